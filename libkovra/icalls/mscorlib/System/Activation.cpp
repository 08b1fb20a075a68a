// Objects made without running a constructor (the serializers' path).
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Reflection.h"

namespace kovra::icalls::mscorlib::System::Activation
{
    // A failure answers null: kovra_object_new swallows a raising static constructor.
    System_Object* CreateObjectWithoutConstructor(System_Type* type)
    {
        if (!type) return nullptr;
        const KovraType* record = vm::Reflection::TypeOf(reinterpret_cast<KovraObject*>(type));
        KovraClass* klass = record ? vm::Class::FromType(record) : nullptr;
        if (!klass) return nullptr;
        vm::Class::Init(klass);
        return reinterpret_cast<System_Object*>(kovra_object_new(klass));
    }
}
