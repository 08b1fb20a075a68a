#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Allocator/MemoryLabels.h"

// The animation runtime's memory: an allocator interface its create and destroy functions are
// handed, the two allocators it uses, self-relative pointers and the shared value types.
namespace dezedaz
{
namespace memory
{
// No virtual destructor: allocators live by value in their owners or on the stack.
class Allocator
{
public:
    // size bytes at a multiple of alignment (a power of two, at most 16), or null.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // Null is accepted and ignored.
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~Allocator() = default;
};

// The engine's labelled allocation under one label.
class DezedazAllocator : public Allocator
{
public:
    explicit DezedazAllocator(int32_t label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    int32_t GetLabel() const { return m_Label; }

private:
    int32_t m_Label;
};

// Bump allocation in a chain of blocks that grows by whole blocks; memory comes back only when
// every block is freed at once.
class ChainedAllocator : public Allocator
{
public:
    // Each block starts with this header; its data area starts at the first 16-byte boundary
    // after it.
    struct Block
    {
        Block* next;
        uint8_t* data;
        size_t capacity;
    };
    // Header and alignment slack requested with every block beyond its capacity.
    static constexpr size_t kBlockOverhead = 39;

    explicit ChainedAllocator(size_t blockSize) : m_BlockSize(blockSize) {}
    ~ChainedAllocator() { Release(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    // Room for that many bytes in one new block the next allocations are carved from; nothing
    // for 0 or when the block cannot be had.
    void Reserve(size_t size);
    // Frees every block.
    void Release();

    size_t GetBlockSize() const { return m_BlockSize; }
    const Block* GetFirstBlock() const { return m_First; }
    const Block* GetLastBlock() const { return m_Last; }
    const uint8_t* GetCursor() const { return m_Cursor; }

private:
    Block* NewBlock(size_t capacity);

    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_BlockSize;
};
}  // namespace memory

// A signed byte offset from the field's own address to its target; 0 is null. Copying one would
// point the copy elsewhere, so it cannot be copied: records are moved as whole blocks.
template<class T>
class OffsetPtr
{
public:
    typedef T value_type;
    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + static_cast<intptr_t>(m_Offset));
    }
    void Set(T* target) { m_Offset = target == nullptr ? 0 : static_cast<int64_t>(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this)); }
    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t i) const { return Get()[i]; }

private:
    int64_t m_Offset = 0;
};

// A streamed reader in the native byte order takes a record whose memory is its streamed floats
// as one run; answers whether it did.
template<class TransferFunction, class Record>
bool ReadAsRun(TransferFunction& transfer, Record& record)
{
    if constexpr (requires { transfer.ReadRaw(nullptr, size_t(0)); })
    {
        if (!transfer.IsByteSwapped())
        {
            transfer.ReadRaw(&record, sizeof(Record));
            return true;
        }
    }
    (void)transfer, (void)record;
    return false;
}

struct alignas(16) float4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    float4() = default;
    float4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    bool operator==(const float4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    static constexpr const char* kTransferTypeName = "float4";
    static constexpr size_t kStreamedSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if (ReadAsRun(transfer, *this))
            return;
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// A rigid transform: translation, rotation quaternion (x, y, z, w), scale. Identity when made.
struct xform
{
    float4 t{0.0f, 0.0f, 0.0f, 0.0f};
    float4 q{0.0f, 0.0f, 0.0f, 1.0f};
    float4 s{1.0f, 1.0f, 1.0f, 1.0f};

    bool operator==(const xform& o) const { return t == o.t && q == o.q && s == o.s; }

    static constexpr const char* kTransferTypeName = "xform";
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if (ReadAsRun(transfer, *this))
            return;
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};
// Their memory is their streamed floats.
static_assert(sizeof(float4) == 16 && sizeof(xform) == 48);
}  // namespace dezedaz

// The clip side's name for the same runtime.
namespace dravon = dezedaz;
