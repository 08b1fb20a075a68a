/*
 * Allocates by moving a top upward through one block, with headers that chain each allocation to
 * the one before it. m_LastAlloc is the head of that chain, and the top is its address plus its
 * size. Requests that do not fit go to the temp job allocator, and address range alone later tells
 * the two kinds apart. Live and peak overflow are counted so that FrameMaintenance can enlarge the
 * block once everything is freed. The block must not move while allocations are live, because both
 * users and headers hold raw addresses into it.
 */
#include "Runtime/Core/Allocator/StackAllocator.h"

#include <cstring>

#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
constexpr size_t kHeaderSize = 16;
constexpr uint32_t kFreedFlag = 1;

// In front of every block: the previous topmost allocation, then (size << 1) | freed.
struct Header
{
    void* previous;
    // One bit is given to the flag, so sizes must stay below 2^31.
    uint32_t sizeAndFlag;
    uint32_t unused;
};

Header* HeaderOf(const void* block)
{
    return reinterpret_cast<Header*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(block)) - kHeaderSize);
}
size_t SizeOf(const void* block) { return HeaderOf(block)->sizeAndFlag >> 1; }
bool IsFreed(const void* block) { return (HeaderOf(block)->sizeAndFlag & kFreedFlag) != 0; }

// The mask works only for powers of two: 20 with alignment 16 gives 32.
size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
size_t Align16(int alignment) { return AlignUp(static_cast<size_t>(alignment), 16); }

BaseAllocator* TempJobAllocator()
{
    return GetMemoryManager().GetAllocator(kMemTempJobAlloc);
}
}

// If the system gives no memory the size becomes 0, and every request then goes to the overflow
// path.
StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name), m_Block(static_cast<uint8_t*>(LowLevelAllocator::Malloc(blockSize))), m_BlockSize(m_Block != nullptr ? blockSize : 0)
{
    m_TotalReservedBytes = m_BlockSize;
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block);
}

bool StackAllocator::InBlock(const void* pointer) const
{
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    return m_Block != nullptr && p >= m_Block && p < m_Block + m_BlockSize;
}

void* StackAllocator::Allocate(size_t size, int alignment)
{
    const size_t align = static_cast<size_t>(alignment);
    const uintptr_t blockStart = reinterpret_cast<uintptr_t>(m_Block);
    const uintptr_t blockEnd = blockStart + m_BlockSize;
    // The top is derived, not stored, so popping m_LastAlloc is enough to give the space back.
    const uintptr_t top = m_LastAlloc != nullptr ? reinterpret_cast<uintptr_t>(m_LastAlloc) + SizeOf(m_LastAlloc) : blockStart;
    const uintptr_t alignedTop = AlignUp(top, align);
    // The header space is rounded up to keep the user address aligned. With alignment 64 it is 64
    // bytes, and the Header occupies the last 16 of them.
    const size_t header = (align - 1 + kHeaderSize) & ~(align - 1);
    // With size 20 and alignment 16 this is (20 + 15 + 16) rounded down to 48: 16 for the header
    // and 32 for the data. A sum that wraps comes out below size and fails the test.
    const size_t needed = (size + align - 1 + header) & ~(align - 1);
    if (m_Block != nullptr && size < (size_t(1) << 31) && alignedTop < blockEnd && blockEnd - alignedTop >= needed && needed >= size)
    {
        uint8_t* user = reinterpret_cast<uint8_t*>(alignedTop + header);
        Header* h = HeaderOf(user);
        h->previous = m_LastAlloc;
        h->sizeAndFlag = static_cast<uint32_t>(size << 1);
        h->unused = 0;
        m_LastAlloc = user;
        RegisterAllocation(size, kHeaderSize);
        return user;
    }
    BaseAllocator* job = TempJobAllocator();
    void* block = job->Allocate(size, static_cast<int>(Align16(alignment)));
    if (block == nullptr)
        return nullptr;
    // Counted by what the job allocator reports for the block, since the same query is used to
    // subtract it on free.
    m_OverflowBytes += static_cast<int64_t>(job->GetPtrSize(block));
    if (m_OverflowBytes > m_PeakOverflowBytes)
        m_PeakOverflowBytes = m_OverflowBytes;
    return block;
}

void* StackAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (!InBlock(block))
    {
        BaseAllocator* job = TempJobAllocator();
        // Read before the call, as the old block may be gone afterwards.
        const size_t oldSize = job->GetPtrSize(block);
        void* moved = job->Reallocate(block, size, static_cast<int>(Align16(alignment)));
        if (moved != nullptr)
        {
            m_OverflowBytes += static_cast<int64_t>(job->GetPtrSize(moved)) - static_cast<int64_t>(oldSize);
            if (m_OverflowBytes > m_PeakOverflowBytes)
                m_PeakOverflowBytes = m_OverflowBytes;
        }
        return moved;
    }
    if (m_LastAlloc == nullptr || IsFreed(block))
    {
        ReportAllocatorError("Reallocating memory block %p that allocator %s has freed already", block, m_Name);
        return nullptr;
    }
    const size_t oldSize = SizeOf(block);
    const uint8_t* top = static_cast<const uint8_t*>(m_LastAlloc) + SizeOf(m_LastAlloc);
    const size_t freeAfterTop = static_cast<size_t>(m_Block + m_BlockSize - top);
    const bool aligned = (reinterpret_cast<uintptr_t>(block) & (static_cast<uintptr_t>(alignment) - 1)) == 0;
    // Shrinking works anywhere in the stack, growing only at the top. For the top block the sum is
    // the distance from its start to the block's end: with 100 bytes held and 50 free behind them,
    // 149 fits and 150 does not. A stricter alignment than the address meets forces a move.
    if ((size <= oldSize || block == m_LastAlloc) && aligned && freeAfterTop + oldSize > size)
    {
        Header* h = HeaderOf(block);
        h->sizeAndFlag = static_cast<uint32_t>(size << 1) | (h->sizeAndFlag & kFreedFlag);
        m_TotalRequestedBytes = m_TotalRequestedBytes - oldSize + size;
        if (m_TotalRequestedBytes > m_PeakRequestedBytes)
            m_PeakRequestedBytes = m_TotalRequestedBytes;
        return block;
    }
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    std::memcpy(fresh, block, oldSize < size ? oldSize : size);
    // If the copy landed on the stack, it sits above the old block, whose space returns only after
    // the copy is popped.
    Deallocate(block);
    return fresh;
}

void StackAllocator::Deallocate(void* block)
{
    TryDeallocate(block);
}

// Returns true on every path: an address outside the block is taken to be overflow and passed to
// the job allocator without asking whether it owns it.
bool StackAllocator::TryDeallocate(void* block)
{
    if (block == nullptr)
        return true;
    if (!InBlock(block))
    {
        BaseAllocator* job = TempJobAllocator();
        m_OverflowBytes -= static_cast<int64_t>(job->GetPtrSize(block));
        job->Deallocate(block);
        return true;
    }
    if (m_LastAlloc == nullptr || IsFreed(block))
    {
        ReportAllocatorError("Freeing memory block %p twice in allocator %s", block, m_Name);
        return true;
    }
    RegisterDeallocation(SizeOf(block), kHeaderSize);
    HeaderOf(block)->sizeAndFlag |= kFreedFlag;
    // Space comes back only from the top: step down past everything already freed.
    while (m_LastAlloc != nullptr && IsFreed(m_LastAlloc))
        m_LastAlloc = HeaderOf(m_LastAlloc)->previous;
    return true;
}

bool StackAllocator::Contains(const void* pointer) const
{
    // While anything is live, any address inside the block counts as contained, not just the
    // starts of allocations.
    if (pointer != nullptr && (pointer == m_LastAlloc || (m_LastAlloc != nullptr && InBlock(pointer))))
        return true;
    return TempJobAllocator()->Contains(pointer);
}

size_t StackAllocator::GetPtrSize(const void* block) const
{
    return InBlock(block) ? SizeOf(block) : TempJobAllocator()->GetPtrSize(block);
}

void StackAllocator::FrameMaintenance(bool)
{
    // Replacing the block needs an empty stack and no live overflow; without a recorded peak there
    // is no reason to grow.
    if (m_LastAlloc != nullptr || m_OverflowBytes != 0 || m_PeakOverflowBytes <= 0)
        return;
    const size_t target = m_BlockSize + static_cast<size_t>(m_PeakOverflowBytes);
    size_t size = 1;
    // Doubles up to 2 MiB, then adds 1 MiB at a time: a 1 MiB block with a 1.5 MiB peak has a
    // target of 2.5 MiB and becomes 3 MiB.
    while (size < target)
        size = size <= (size_t(1) << 20) ? size * 2 : size + (size_t(1) << 20);
    // Nothing in the block needs keeping, so it is freed first and the two blocks never exist
    // together.
    LowLevelAllocator::Free(m_Block);
    m_Block = static_cast<uint8_t*>(LowLevelAllocator::Malloc(size));
    m_BlockSize = m_Block != nullptr ? size : 0;
    m_TotalReservedBytes = m_BlockSize;
    m_OverflowBytes = 0;
    m_PeakOverflowBytes = 0;
}

void StackAllocator::SetBlockSize(size_t size)
{
    // Realloc may move the block, which would leave live pointers and the header chain dangling.
    // On failure the old block and size stay in force.
    void* resized = LowLevelAllocator::Realloc(m_Block, size);
    if (resized == nullptr)
        return;
    m_Block = static_cast<uint8_t*>(resized);
    m_BlockSize = size;
    m_TotalReservedBytes = size;
}
