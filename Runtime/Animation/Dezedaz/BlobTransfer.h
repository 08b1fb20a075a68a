#pragma once

// How the transfer streams see the runtime's relocatable records: blob arrays (a count and an
// OffsetPtr) read as a "vector", fixed arrays as a "staticvector", and OffsetPtr fields whose
// target's fields stand in the stream in their place. Readers allocate from the allocator the
// stream carries as its user data.

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "Runtime/Animation/Dezedaz/Memory.h"
#include "Runtime/BaseClasses/TransferStreams.h"

namespace dezedaz
{
namespace transfer
{
template<class T>
constexpr bool kIsTypeTree = std::is_same_v<T, TypeTreeTransfer>;
template<class T>
constexpr bool kIsChecked = std::is_same_v<T, CheckedReadTransfer>;
template<class T>
constexpr bool kIsStreamedRead = std::is_base_of_v<StreamedReadTransferBase<false>, T> || std::is_base_of_v<StreamedReadTransferBase<true>, T>;
template<class T>
constexpr bool kIsWrite = std::is_same_v<T, StreamedWriteTransfer>;
template<class T>
constexpr bool kIsRemap = std::is_same_v<T, RemapTransfer>;

// The allocator a reader carves the records from; null when the stream has none.
inline memory::Allocator* StreamAllocator(const TransferBase& transfer)
{
    return static_cast<memory::Allocator*>(transfer.GetUserData());
}
// What to hand SetUserData so that StreamAllocator finds it again.
inline void* AsUserData(memory::Allocator& allocator)
{
    return static_cast<void*>(&allocator);
}

// The bytes one element takes in the streamed kinds (records state theirs).
template<class T>
constexpr size_t StreamedSize()
{
    if constexpr (std::is_arithmetic_v<T>)
        return sizeof(T);
    else
        return T::kStreamedSize;
}
// Elements whose memory is their streamed bytes: read as one run in the native byte order.
template<class T>
constexpr bool kReadsAsRun = !std::is_same_v<T, bool> && std::is_trivially_copyable_v<T> && StreamedSize<T>() == sizeof(T);

// count default elements (zeros, or the record's defaults) in the allocator, or null. With
// `overwritten` the caller fills every byte itself (a run read gives zeros where it fails).
template<class T>
T* AllocateElements(memory::Allocator* allocator, size_t count, bool overwritten = false)
{
    if (allocator == nullptr || count == 0 || count > SIZE_MAX / sizeof(T))
        return nullptr;
    void* memory = allocator->Allocate(count * sizeof(T), alignof(T));
    if (memory == nullptr)
        return nullptr;
    T* elements = static_cast<T*>(memory);
    if (!overwritten)
        for (size_t i = 0; i < count; ++i)
            new (elements + i) T();
    return elements;
}

template<class TransferFunction, class T>
void ReadElements(TransferFunction& transfer, T* elements, size_t count)
{
    if (count == 0)
        return;
    if constexpr (kReadsAsRun<T>)
    {
        if (!transfer.IsByteSwapped())
        {
            transfer.ReadRaw(elements, count * sizeof(T));
            return;
        }
    }
    for (size_t i = 0; i < count; ++i)
        transfer.Transfer(elements[i], "data");
}

// A blob array: "vector" in the type tree, count and elements in the streams. A stored count that
// the bytes left cannot hold is refused before anything is allocated (a truncated read); when the
// allocator cannot give the storage, the elements are skipped and the array stays empty. Earlier
// storage is not given back: the owner frees its whole arena.
template<class TransferFunction, class T>
void TransferBlobArray(TransferFunction& transfer, OffsetPtr<T>& data, uint32_t& count, const char* name)
{
    if constexpr (kIsTypeTree<TransferFunction>)
    {
        std::vector<T> element;
        transfer.Transfer(element, name);
    }
    else if constexpr (kIsWrite<TransferFunction>)
    {
        T* elements = data.Get();
        const int32_t n = elements != nullptr ? static_cast<int32_t>(count) : 0;
        transfer.Write(n);
        for (int32_t i = 0; i < n; ++i)
            transfer.Transfer(elements[i], "data");
    }
    else if constexpr (kIsStreamedRead<TransferFunction>)
    {
        const int32_t n = transfer.ReadCount(StreamedSize<T>());
        T* elements = AllocateElements<T>(StreamAllocator(transfer), static_cast<size_t>(n), kReadsAsRun<T> && !transfer.IsByteSwapped());
        if (elements == nullptr)
        {
            if (n != 0)
                transfer.GetCache().Skip(static_cast<size_t>(n) * StreamedSize<T>());
            count = 0;
            data.Set(nullptr);
            return;
        }
        ReadElements(transfer, elements, static_cast<size_t>(n));
        count = static_cast<uint32_t>(n);
        data.Set(elements);
    }
    else if constexpr (kIsChecked<TransferFunction>)
    {
        std::vector<T> stored;
        transfer.Transfer(stored, name);
        if (!transfer.DidReadLastField())
            return;
        T* elements = AllocateElements<T>(StreamAllocator(transfer), stored.size());
        if (elements != nullptr)
            std::copy(stored.begin(), stored.end(), elements);
        count = elements != nullptr ? static_cast<uint32_t>(stored.size()) : 0;
        data.Set(elements);
    }
    else
        (void)data, (void)count, (void)name;
}

// A fixed array: "staticvector" in the type tree; the write stores the capacity as the count and
// every element; readers keep at most the capacity and leave the entries past the stored count.
template<class TransferFunction, class T, size_t N>
void TransferStaticArray(TransferFunction& transfer, T (&data)[N], const char* name)
{
    if constexpr (kIsTypeTree<TransferFunction>)
    {
        transfer.BeginNode(name, "staticvector", data, 0);
        transfer.BeginArray("Array", "Array", nullptr, 0);
        T element{};
        transfer.Transfer(element, "data");
        transfer.EndArray();
        transfer.EndNode();
    }
    else if constexpr (kIsWrite<TransferFunction>)
    {
        const int32_t n = static_cast<int32_t>(N);
        transfer.Write(n);
        for (size_t i = 0; i < N; ++i)
            transfer.Transfer(data[i], "data");
    }
    else if constexpr (kIsStreamedRead<TransferFunction>)
    {
        const int32_t n = transfer.ReadCount(StreamedSize<T>());
        ReadElements(transfer, data, std::min(static_cast<size_t>(n), N));
    }
    else if constexpr (kIsChecked<TransferFunction>)
    {
        std::vector<T> stored;
        transfer.Transfer(stored, name);
        if (transfer.DidReadLastField())
            std::copy(stored.begin(), stored.begin() + static_cast<ptrdiff_t>(std::min(stored.size(), N)), data);
    }
    else
        (void)data, (void)name;
}

// An OffsetPtr field: "OffsetPtr" with one child "data" in the type tree, the target's fields in
// its place in the streams. A null pointer gets a default target from the stream's allocator
// first (in the checked read only when the field is stored); when none can be had, the fields
// are read into a temporary and dropped.
template<class T>
struct OffsetPtrField
{
    static constexpr const char* kTransferTypeName = "OffsetPtr";
    OffsetPtr<T>& pointer;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (kIsTypeTree<TransferFunction>)
        {
            T element{};
            transfer.Transfer(element, "data");
        }
        else if constexpr (kIsRemap<TransferFunction>)
            return;
        else
        {
            T* target = pointer.Get();
            if (target == nullptr)
            {
                target = AllocateElements<T>(StreamAllocator(transfer), 1);
                pointer.Set(target);
            }
            if (target != nullptr)
                transfer.Transfer(*target, "data");
            else
            {
                T scratch{};
                transfer.Transfer(scratch, "data");
            }
        }
    }
};

template<class TransferFunction, class T>
void TransferOffsetPtr(TransferFunction& transfer, OffsetPtr<T>& pointer, const char* name)
{
    OffsetPtrField<T> field{pointer};
    transfer.Transfer(field, name);
}
}  // namespace transfer
}  // namespace dezedaz
