// Byte-level access to the element storage of arrays of primitives.
#include <cstring>

#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Exception.h"

namespace kovra::icalls::mscorlib::System::ByteBuffer
{
    int32_t GetElementByteLength(System_Array* array)
    {
        if (!array) vm::Exception::Raise(vm::Exception::GetArgumentNullException("array"));
        return int32_t(vm::Array::GetByteLength(reinterpret_cast<KovraArray*>(array)));
    }

    // Nothing is written unless both ranges lie inside their arrays (sums in 64 bits).
    int32_t CopyElementBytes(System_Array* src, int32_t srcOffset, System_Array* dest, int32_t destOffset, int32_t count)
    {
        if (!src) vm::Exception::Raise(vm::Exception::GetArgumentNullException("src"));
        if (!dest) vm::Exception::Raise(vm::Exception::GetArgumentNullException("dest"));
        KovraArray* source = reinterpret_cast<KovraArray*>(src);
        KovraArray* destination = reinterpret_cast<KovraArray*>(dest);
        if (srcOffset < 0 || destOffset < 0 || count < 0) return 0;
        if (int64_t(srcOffset) + count > int64_t(vm::Array::GetByteLength(source))) return 0;
        if (int64_t(destOffset) + count > int64_t(vm::Array::GetByteLength(destination))) return 0;
        if (source == destination) std::memmove(destination->elements + destOffset, source->elements + srcOffset, size_t(count));
        else std::memcpy(destination->elements + destOffset, source->elements + srcOffset, size_t(count));
        return 1;
    }
}
