/*
 * Hands out slices of a current block by atomic addition and counts the live ones per block, so
 * that a block can be rewound as a whole when its count is zero. Allocate takes m_Mutex only when
 * the current block is full, and ChooseBlock then switches to an idle or new one. If there is
 * none, m_CurrentBlock becomes -1 and requests go to kMemTempOverflow until ReleaseSlice puts a
 * block back. The header before each returned pointer tells Deallocate which way the memory came.
 */
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"

#include <cstring>
#include <new>

#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
constexpr uint32_t kLiveMarker = 0xCACEF00D;
constexpr uint32_t kFreedMarker = 0xCDCDCDCD;
// Must equal sizeof(LinearHeader): 8 + 4 + 4.
constexpr size_t kLinearHeaderSize = 16;

// In front of every slice's returned pointer: the requested size, then
// (offset from the slice start << 9) | (block index << 1) | overflow flag, then the marker.
struct LinearHeader
{
    uint64_t size;
    uint32_t info;
    uint32_t marker;
};

LinearHeader* LinearHeaderOf(const void* block)
{
    return reinterpret_cast<LinearHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(block)) - kLinearHeaderSize);
}

void* PlaceInSlice(uint8_t* slice, size_t size, int alignment, int blockIndex, bool overflow)
{
    const uintptr_t a = static_cast<uintptr_t>(alignment);
    // Adding a + 15 before rounding down leaves at least 16 bytes for the header and uses at most
    // a + 15. A slice at 0x1004 with alignment 16 gives 0x1020, an offset of 28. The alignment
    // must be a power of two.
    uint8_t* user = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(slice) + a + 15) & ~(a - 1));
    LinearHeader* h = LinearHeaderOf(user);
    h->size = size;
    // The offset has 23 bits and the block index 8. Offset 28 in block 3 packs to 28 * 512 + 6 =
    // 14342.
    h->info = (static_cast<uint32_t>(user - slice) << 9) | ((static_cast<uint32_t>(blockIndex) & 0xFF) << 1) | (overflow ? 1u : 0u);
    h->marker = kLiveMarker;
    return user;
}
}

// The cap of 256 keeps block indices within the header's 8 bits. If the table or the first block
// cannot be had, m_CurrentBlock stays -1 and requests go to overflow.
ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlocks(maxBlocks > 256 ? 256 : maxBlocks)
{
    m_Blocks = static_cast<Block*>(LowLevelAllocator::Malloc(sizeof(Block) * static_cast<size_t>(m_MaxBlocks)));
    if (m_Blocks == nullptr)
    {
        m_MaxBlocks = 0;
        return;
    }
    for (int i = 0; i < m_MaxBlocks; ++i)
        new (&m_Blocks[i]) Block{nullptr, {0}, {0}};
    Mutex::AutoLock lock(m_Mutex);
    ChooseBlock(-1);
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    for (int i = 0; i < m_NumBlocks.load(); ++i)
        LowLevelAllocator::Free(m_Blocks[i].start);
    LowLevelAllocator::Free(m_Blocks);
    m_Blocks = nullptr;
    m_NumBlocks = 0;
}

// Under the mutex: reuse an idle block other than the current one, else take a new one.
bool ThreadsafeLinearAllocator::ChooseBlock(int current)
{
    const int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
    {
        if (i != current && m_Blocks[i].live.load() == 0)
        {
            m_Blocks[i].used.store(0);
            m_CurrentBlock.store(i);
            return true;
        }
    }
    if (count >= m_MaxBlocks)
        return false;
    uint8_t* start = static_cast<uint8_t*>(LowLevelAllocator::Malloc(static_cast<size_t>(m_BlockSize)));
    if (start == nullptr)
        return false;
    // The entry is filled before m_NumBlocks rises, because InBlocks reads the table without the
    // mutex.
    m_Blocks[count].start = start;
    m_Blocks[count].used.store(0);
    m_Blocks[count].live.store(0);
    m_NumBlocks.fetch_add(1);
    m_CurrentBlock.store(count);
    return true;
}

void* ThreadsafeLinearAllocator::AllocateOverflow(size_t slice, size_t size, int alignment)
{
    // Counted before the memory exists, so that Deallocate and Contains do not see zero while an
    // overflow block is out.
    m_OverflowAllocations.fetch_add(1);
    uint8_t* mem = static_cast<uint8_t*>(AllocateLabelled(slice, 16, kMemTempOverflow, kAllocateOptionNone, "", __LINE__));
    if (mem == nullptr)
    {
        m_OverflowAllocations.fetch_sub(1);
        return nullptr;
    }
    return PlaceInSlice(mem, size, alignment, 0, true);
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, int alignment)
{
    // Covers the worst-case header and padding: 100 bytes at alignment 16 take 131.
    const size_t slice = size + static_cast<size_t>(alignment) + 15;
    if (slice < size || slice >= static_cast<size_t>(m_BlockSize))
        return AllocateOverflow(slice, size, alignment);
    const int32_t slice32 = static_cast<int32_t>(slice);
    for (;;)
    {
        const int index = m_CurrentBlock.load();
        if (index < 0)
            return AllocateOverflow(slice, size, alignment);
        Block& block = m_Blocks[index];
        // live rises before used, so the block does not look idle while a slice is being cut from
        // it.
        block.live.fetch_add(1);
        const int32_t used = block.used.fetch_add(slice32) + slice32;
        // With a block size of 1000 and 900 used, a slice of 131 reaches 1031 and fails. used
        // stays past the end, so smaller requests then fail too and the tail is given up.
        if (used <= m_BlockSize)
            return PlaceInSlice(block.start + used - slice32, size, alignment, index, false);
        // Comes before the lock, since ReleaseSlice may take m_Mutex itself.
        ReleaseSlice(index);
        Mutex::AutoLock lock(m_Mutex);
        // Another thread may have switched blocks in the meantime; then the loop simply tries the
        // new one.
        if (m_CurrentBlock.load() == index && !ChooseBlock(index))
        {
            int expected = index;
            m_CurrentBlock.compare_exchange_strong(expected, -1);
            return AllocateOverflow(slice, size, alignment);
        }
    }
}

void ThreadsafeLinearAllocator::ReleaseSlice(int index)
{
    if (m_Blocks[index].live.fetch_sub(1) == 1 && m_CurrentBlock.load() == -1)
    {
        // Every block was busy; this one has just emptied, so it takes allocations again.
        Mutex::AutoLock lock(m_Mutex);
        // Both conditions are tested again, as they may have changed before the lock was obtained.
        if (m_CurrentBlock.load() == -1 && m_Blocks[index].live.load() == 0)
        {
            m_Blocks[index].used.store(0);
            m_CurrentBlock.store(index);
        }
    }
}

bool ThreadsafeLinearAllocator::InBlocks(const void* pointer) const
{
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    const int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
    {
        if (p >= m_Blocks[i].start && p < m_Blocks[i].start + m_BlockSize)
            return true;
    }
    return false;
}

void ThreadsafeLinearAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    // With no overflow memory out, a pointer outside the blocks is rejected without reading a
    // header in front of it.
    if (!InBlocks(block) && m_OverflowAllocations.load() == 0)
    {
        ReportAllocatorError("Freeing memory block %p that allocator %s does not hold", block, m_Name);
        return;
    }
    LinearHeader* h = LinearHeaderOf(block);
    if (h->marker != kLiveMarker)
    {
        ReportAllocatorError(h->marker == kFreedMarker ? "Freeing memory block %p twice in allocator %s"
                                                       : "Freeing memory block %p that allocator %s does not hold",
                             block, m_Name);
        return;
    }
    // Marked before the release, after which the slice's memory may be handed out again.
    h->marker = kFreedMarker;
    if ((h->info & 1) != 0)
    {
        FreeLabelled(static_cast<uint8_t*>(block) - (h->info >> 9), kMemTempOverflow);
        m_OverflowAllocations.fetch_sub(1);
        return;
    }
    ReleaseSlice(static_cast<int>((h->info >> 1) & 0xFF));
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* block)
{
    Deallocate(block);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    const LinearHeader* h = LinearHeaderOf(block);
    if (h->marker != kLiveMarker)
    {
        ReportAllocatorError("Reallocating memory block %p that allocator %s does not hold", block, m_Name);
        return nullptr;
    }
    // Shrinking stays in place and keeps the recorded size, so 100 bytes cut to 60 can return to
    // 90 without a move.
    if (h->size >= size && (reinterpret_cast<uintptr_t>(block) & (static_cast<uintptr_t>(alignment) - 1)) == 0)
        return block;
    void* fresh = Allocate(size, alignment);
    // On failure the old block remains valid and with the caller.
    if (fresh == nullptr)
        return nullptr;
    std::memcpy(fresh, block, h->size < size ? h->size : size);
    Deallocate(block);
    return fresh;
}

bool ThreadsafeLinearAllocator::Contains(const void* pointer) const
{
    if (pointer == nullptr)
        return false;
    if (InBlocks(pointer))
        return true;
    if (m_OverflowAllocations.load() > 0)
    {
        BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
        // Comparing with this prevents endless recursion if this allocator itself serves
        // kMemTempOverflow.
        return overflow != nullptr && overflow != this && overflow->Contains(pointer);
    }
    return false;
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* block) const
{
    // Gives the size recorded at allocation, without header or padding; block must be a live
    // pointer from here.
    return static_cast<size_t>(LinearHeaderOf(block)->size);
}

// Counts used in full while a block has any live slice, so freed slices, headers and padding are
// included; overflow memory is not.
size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    const int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
    {
        if (m_Blocks[i].live.load() > 0)
            total += static_cast<size_t>(m_Blocks[i].used.load());
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    // Blocks are kept until destruction, so this figure does not fall before then.
    return static_cast<size_t>(m_BlockSize) * static_cast<size_t>(m_NumBlocks.load());
}

int ThreadsafeLinearAllocator::GetNumberOfAllocations() const
{
    int total = m_OverflowAllocations.load();
    const int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
        total += m_Blocks[i].live.load();
    return total;
}
