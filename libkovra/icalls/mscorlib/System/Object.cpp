// System.Object's native half: its type object, identity hash and shallow copy.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Object
{
    System_Type* GetTypeObject(System_Object* object) { return As<System_Type>(TypeObjectOf(object->klass)); }
    // Objects never move, so the address-derived hash holds for the object's life.
    int32_t GetIdentityHash(System_Object* object) { return int32_t(vm::Object::GetHash(object)); }
    System_Object* CopyShallow(System_Object* object) { return static_cast<System_Object*>(vm::Object::Clone(object)); }
}
