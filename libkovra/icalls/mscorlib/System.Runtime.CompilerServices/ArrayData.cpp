// Array initialisers: the constant bytes a field holds in the translated program's data.
#include <cstring>

#include "KovraSet/InternalCalls.h"
#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Members.h"
#include "libkovra/vm/MetadataCache.h"

namespace kovra::icalls::mscorlib::System::Runtime::CompilerServices::ArrayData
{
    namespace
    {
        // Copies a field's constant data straight into an array's elements. The array is checked
        // first, then the field handle is turned into a field record, and the raw copy comes last,
        // once both have passed.
        constexpr uint32_t kHasFieldData = 0x0100;
    }

    void FillFromFieldData(System_Array* array, System_RuntimeFieldHandle field)
    {
        KovraArray* target = reinterpret_cast<KovraArray*>(array);
        KovraClass* element = target->klass->elementClass;
        // A raw byte copy would write meaningless pointers into reference slots, so only value
        // types free of references are accepted.
        if (!element || !vm::Class::IsValueType(element) || vm::Class::HasReferences(element))
            vm::Exception::Raise(vm::Exception::GetArgumentException("array", "Cannot initialize array containing references"));
        const KovraFieldInfo* info;
        static_assert(sizeof field == sizeof info);
        // The handle is a struct of pointer size that holds the field record's address; copying
        // its bytes avoids a cast between unrelated types.
        std::memcpy(&info, &field, sizeof info);
        if (!info || !(info->type->Attributes() & kHasFieldData))
            vm::Exception::Raise(vm::Exception::GetArgumentException("field_handle", "Field doesn't have an RVA"));
        const uint8_t* data = vm::Field::DefaultValueData(info);
        if (!data) vm::Exception::Raise(vm::Exception::GetArgumentException("field_handle", "Field doesn't have an RVA"));
        // The array decides the size: 3 elements of 4 bytes copy 12 bytes. The product is formed
        // in 64 bits so that it cannot wrap at 32.
        std::memcpy(target->elements, data, uint64_t(target->klass->elementSize) * target->length);
    }
}
