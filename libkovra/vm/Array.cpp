/*
 * Creates managed arrays and computes their size in bytes. Each creation path initialises the
 * array class, rejects negative lengths, sizes the block in 64 bits, allocates it and fills in the
 * length. The profiler is told last, once length and bounds are in place. Plain one-dimensional
 * arrays leave the bounds pointer null, and GetByteLength relies on that to tell the two layouts
 * apart.
 */
#include "libkovra/vm/Array.h"

#include <cstring>
#include <limits>

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Object.h"

namespace kovra::vm::Array
{
    namespace
    {
        constexpr uint64_t kHeaderSize = 32;

        [[noreturn]] void RaiseOverflow() { Exception::Raise(Exception::GetOverflowException(kOverflowMessage)); }

        // Elements and header in 64 bits; a size no collector could provide raises at once.
        uint64_t ElementBytes(uint64_t count, uint32_t elementSize)
        {
            // Callers add kHeaderSize to the result; the cap of 2^62 leaves room for that and for
            // the bounds without wrapping. Ten 4-byte elements give 40 here and a block of 72
            // bytes.
            uint64_t bytes;
            if (__builtin_mul_overflow(count, uint64_t(elementSize), &bytes) || bytes > (uint64_t(1) << 62))
                Exception::RaiseOutOfMemoryException();
            return bytes;
        }

        KovraArray* Allocate(KovraClass* klass, uint64_t size)
        {
            KovraObject* object;
            if (Class::HasReferences(klass))
                object = klass->gcDescriptor ? Object::AllocateTyped(size_t(size), klass) : Object::AllocateScanned(size_t(size), klass);
            else
            {
                object = Object::AllocatePointerFree(size_t(size), klass);
                // Clearing starts after the object header, so the bounds pointer stays null unless
                // NewWithBounds sets it.
                std::memset(object + 1, 0, size_t(size) - sizeof(KovraObject));
            }
            return reinterpret_cast<KovraArray*>(object);
        }

        void Report(KovraArray* array, KovraClass* klass)
        {
            if (__builtin_expect(Profiler::AllocationsWatched(), 0)) Profiler::Allocation(array, klass);
        }
    }

    KovraArray* New(KovraClass* elementClass, int32_t length) { return NewOfClass(Class::GetArrayClass(elementClass, 1), length); }

    KovraArray* NewOfClass(KovraClass* klass, int32_t length)
    {
        Class::Init(klass);
        if (length < 0) RaiseOverflow();
        KovraArray* array = Allocate(klass, ElementBytes(uint64_t(length), klass->elementSize) + kHeaderSize);
        array->length = uint32_t(length);
        Report(array, klass);
        return array;
    }

    KovraArray* NewWithBounds(KovraClass* klass, const int32_t* lengths, const int32_t* lowerBounds)
    {
        Class::Init(klass);
        uint32_t rank = klass->rank;
        for (uint32_t i = 0; i < rank; ++i)
            if (lengths[i] < 0) RaiseOverflow();
        // A rank-one class of the general form still gets a bounds record when lowerBounds is
        // null.
        bool plain = rank == 1 && (klass->byvalType->ElementType() == kovra::metadata::kElementSzArray ||
                                   (lowerBounds && lowerBounds[0] == 0));
        // The limit is tested after every factor, so the next product stays below 2^63 and cannot
        // wrap. Lengths 65536 and 65536 reach 2^32 and raise.
        uint64_t total = 1;
        for (uint32_t i = 0; i < rank; ++i)
        {
            total *= uint64_t(lengths[i]);
            // The length word holds the total.
            if (total > std::numeric_limits<uint32_t>::max()) Exception::RaiseOutOfMemoryException();
        }
        uint64_t boundsBytes = plain ? 0 : 8 * uint64_t(rank);
        uint64_t size = ElementBytes(total, klass->elementSize) + kHeaderSize;
        // Rounding up to 4 aligns the 32-bit bounds fields. A 3 by 5 array of bytes needs 47,
        // padded to 48, plus 16 for two records: 64 in all, with the records at byte 48.
        if (!plain) size = (size + 3) / 4 * 4 + boundsBytes;
        KovraArray* array = Allocate(klass, size);
        array->length = uint32_t(total);
        if (!plain)
        {
            auto* bounds = reinterpret_cast<KovraArrayBounds*>(reinterpret_cast<uint8_t*>(array) + size - boundsBytes);
            for (uint32_t i = 0; i < rank; ++i) bounds[i] = {uint32_t(lengths[i]), lowerBounds ? lowerBounds[i] : 0};
            array->bounds = bounds;
        }
        Report(array, klass);
        return array;
    }

    KovraArray* NewRankTwo(KovraClass* klass, int32_t length1, int32_t length2)
    {
        const int32_t lengths[2] = {length1, length2};
        return NewWithBounds(klass, lengths, nullptr);
    }

    uint64_t GetByteLength(const KovraArray* array)
    {
        const KovraClass* klass = array->klass;
        if (!array->bounds) return uint64_t(array->length) * klass->elementSize;
        uint64_t total = 1;
        for (uint32_t i = 0; i < klass->rank; ++i) total *= array->bounds[i].length;
        return total * klass->elementSize;
    }
}
