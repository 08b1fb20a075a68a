/*
 * Carves blocks out of one region and files the free ones in lists by size class, with two levels
 * of bitmaps telling which lists hold something. An allocation maps its size to a class, unlinks a
 * block from there or higher up, splits off the surplus and marks the block used. Free marks a
 * block free, merges it with free neighbours and files the result. The control state and the
 * headers live inside the region itself. Nothing here locks, so calls on one control must be
 * serialised by the caller.
 */
#include "Runtime/Core/Allocator/TLSF.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tlsf
{
namespace
{
constexpr int kSLIndexCountLog2 = 5;
constexpr int kAlignSizeLog2 = 3;
constexpr size_t kAlignSize = size_t(1) << kAlignSizeLog2;
constexpr int kFLIndexMax = 32;
constexpr int kSLIndexCount = 1 << kSLIndexCountLog2;
// Sizes below 2^(5 + 3) = 256 share first level 0, where 32 lists step by 8 bytes. From there each
// level covers one power of two, which gives 32 - 8 + 1 = 25 levels.
constexpr int kFLIndexShift = kSLIndexCountLog2 + kAlignSizeLog2;
constexpr int kFLIndexCount = kFLIndexMax - kFLIndexShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFLIndexShift;
static_assert(kFLIndexCount == 25, "first-level count");

// Block sizes are multiples of 8, so the low bits of the size word can carry these flags.
constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;

// nextFree and prevFree overlay the start of the user memory, so they are links only while the
// block is free.
struct BlockHeader
{
    BlockHeader* prevPhysical;  // valid only while the previous block is free
    size_t size;                // bit 0: this block free, bit 1: previous block free
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

// A used block costs only its size word: prevPhysical lies in the last 8 bytes of the previous
// block's memory, which that block's user may overwrite.
constexpr size_t kBlockHeaderOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
constexpr size_t kBlockSizeMax = size_t(1) << kFLIndexMax;
static_assert(sizeof(BlockHeader) - sizeof(BlockHeader*) == kBlockSizeMin, "smallest block");
}

// Sits at the start of the region. blockNull ends the free lists in place of a null pointer, so
// linking and unlinking can write through a neighbour without testing for one.
struct Control
{
    BlockHeader blockNull;
    uint32_t flBitmap;
    uint32_t slBitmap[kFLIndexCount];
    BlockHeader* blocks[kFLIndexCount][kSLIndexCount];
};

namespace
{
// Index of the highest set bit, so Fls(1000) is 9. Zero is handled apart because the builtin is
// undefined for it.
int Fls(size_t value)
{
    return value == 0 ? -1 : 63 - __builtin_clzll(value);
}

int Ffs(uint32_t value)
{
    return value == 0 ? -1 : __builtin_ctz(value);
}

size_t SizeOf(const BlockHeader* b) { return b->size & ~(kFreeBit | kPrevFreeBit); }
// Keeps the flag bits already there, so a new header needs its size word zeroed first.
void SetSize(BlockHeader* b, size_t size) { b->size = size | (b->size & (kFreeBit | kPrevFreeBit)); }
bool IsLast(const BlockHeader* b) { return SizeOf(b) == 0; }
bool IsFree(const BlockHeader* b) { return (b->size & kFreeBit) != 0; }
void SetFree(BlockHeader* b) { b->size |= kFreeBit; }
void SetUsed(BlockHeader* b) { b->size &= ~kFreeBit; }
bool IsPrevFree(const BlockHeader* b) { return (b->size & kPrevFreeBit) != 0; }
void SetPrevFree(BlockHeader* b) { b->size |= kPrevFreeBit; }
void SetPrevUsed(BlockHeader* b) { b->size &= ~kPrevFreeBit; }

BlockHeader* FromPtr(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(ptr)) - kBlockStartOffset);
}
void* ToPtr(const BlockHeader* b)
{
    return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(b)) + kBlockStartOffset;
}
BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(ptr)) + offset);
}
BlockHeader* Prev(const BlockHeader* b) { return b->prevPhysical; }
// Steps back 8 bytes because the next header begins in this block's tail. Not for the closing
// header, whose size of 0 would give an address inside itself.
BlockHeader* Next(const BlockHeader* b)
{
    return OffsetToBlock(ToPtr(b), static_cast<ptrdiff_t>(SizeOf(b) - kBlockHeaderOverhead));
}
BlockHeader* LinkNext(BlockHeader* b)
{
    BlockHeader* next = Next(b);
    next->prevPhysical = b;
    return next;
}
// Writes the back link along with the flag, because the next block may follow prevPhysical as soon
// as the flag is set.
void MarkAsFree(BlockHeader* b)
{
    BlockHeader* next = LinkNext(b);
    SetPrevFree(next);
    SetFree(b);
}
void MarkAsUsed(BlockHeader* b)
{
    BlockHeader* next = Next(b);
    SetPrevUsed(next);
    SetUsed(b);
}

// The mask arithmetic needs align to be a power of two.
size_t AlignUp(size_t x, size_t align) { return (x + (align - 1)) & ~(align - 1); }
size_t AlignDown(size_t x, size_t align) { return x - (x & (align - 1)); }
void* AlignPtr(const void* ptr, size_t align)
{
    return reinterpret_cast<void*>(AlignUp(reinterpret_cast<uintptr_t>(ptr), align));
}

// Rounds a request up to the alignment with the smallest block as floor; 0 when it cannot be served.
size_t AdjustRequestSize(size_t size, size_t align)
{
    if (size == 0)
        return 0;
    // With an alignment of 8, 100 becomes 104, while 1 becomes 24: room for two list links and the
    // next header's prevPhysical once the block is free.
    const size_t aligned = AlignUp(size, align);
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

// Size 200 goes to list 200 / 8 = 25 of level 0. For 1000, Fls gives 9, 1000 >> 4 is 62, the XOR
// strips the leading bit to leave 30, and the level is 9 - 7 = 2. That list holds sizes 992 to
// 1007.
void MappingInsert(size_t size, int* fli, int* sli)
{
    if (size < kSmallBlockSize)
    {
        *fli = 0;
        *sli = static_cast<int>(size) / static_cast<int>(kAlignSize);
    }
    else
    {
        const int fl = Fls(size);
        *sli = static_cast<int>(size >> (fl - kSLIndexCountLog2)) ^ (1 << kSLIndexCountLog2);
        *fli = fl - (kFLIndexShift - 1);
    }
}

void MappingSearch(size_t size, int* fli, int* sli)
{
    if (size >= (size_t(1) << kSLIndexCountLog2))
    {
        // Rounds up to the next list boundary so that whichever block heads the list is large
        // enough. 1000 + 15 = 1015 maps to list 31 (1008 to 1023), whereas list 30 might offer
        // only 992 bytes.
        const size_t round = (size_t(1) << (Fls(size) - kSLIndexCountLog2)) - 1;
        size += round;
    }
    MappingInsert(size, fli, sli);
}

BlockHeader* SearchSuitableBlock(Control* control, int* fli, int* sli)
{
    int fl = *fli;
    int sl = *sli;
    // The rounding in MappingSearch can push a size just below 2^32 into level 25, which has no
    // lists.
    if (fl >= kFLIndexCount)
        return nullptr;
    uint32_t slMap = control->slBitmap[fl] & (~0u << sl);
    if (slMap == 0)
    {
        // No list of this level is large enough, so any higher level will do, and the lowest
        // non-empty one is taken.
        const uint32_t flMap = fl + 1 >= 32 ? 0 : control->flBitmap & (~0u << (fl + 1));
        if (flMap == 0)
            return nullptr;
        fl = Ffs(flMap);
        *fli = fl;
        slMap = control->slBitmap[fl];
    }
    sl = Ffs(slMap);
    *sli = sl;
    return control->blocks[fl][sl];
}

// fl and sl must name the list the block was filed under.
void RemoveFreeBlock(Control* control, BlockHeader* b, int fl, int sl)
{
    BlockHeader* prev = b->prevFree;
    BlockHeader* next = b->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == b)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->blockNull)
        {
            // The bits go with the last block; a stale one would steer the search to an empty list
            // although a larger block was available.
            control->slBitmap[fl] &= ~(1u << sl);
            if (control->slBitmap[fl] == 0)
                control->flBitmap &= ~(1u << fl);
        }
    }
}

void InsertFreeBlock(Control* control, BlockHeader* b, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    b->nextFree = current;
    b->prevFree = &control->blockNull;
    current->prevFree = b;
    control->blocks[fl][sl] = b;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

// Derives the list from the block's present size, so it has to run before that size changes.
void BlockRemove(Control* control, BlockHeader* b)
{
    int fl, sl;
    MappingInsert(SizeOf(b), &fl, &sl);
    RemoveFreeBlock(control, b, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* b)
{
    int fl, sl;
    MappingInsert(SizeOf(b), &fl, &sl);
    InsertFreeBlock(control, b, fl, sl);
}

// The rest must hold its own 8-byte size word and the 24-byte minimum, hence 32 bytes beyond size.
bool CanSplit(const BlockHeader* b, size_t size)
{
    return SizeOf(b) >= sizeof(BlockHeader) + size;
}

// Splitting a 1000-byte block at 200 leaves 1000 - 208 = 792 bytes. The remainder comes back
// marked free but in no list and with its previous-block flag clear; the callers settle both.
BlockHeader* Split(BlockHeader* b, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(ToPtr(b), static_cast<ptrdiff_t>(size - kBlockHeaderOverhead));
    const size_t remainSize = SizeOf(b) - (size + kBlockHeaderOverhead);
    remaining->size = 0;
    SetSize(remaining, remainSize);
    SetSize(b, size);
    MarkAsFree(remaining);
    return remaining;
}

// Merges the block that follows into this one; the absorbed header is marked free so that a
// stale pointer to it still reads as not in use.
BlockHeader* Absorb(BlockHeader* prev, BlockHeader* b)
{
    // The flags of prev survive the sum, since the added amount is a multiple of 8.
    prev->size += SizeOf(b) + kBlockHeaderOverhead;
    SetFree(b);
    LinkNext(prev);
    return prev;
}

BlockHeader* MergePrev(Control* control, BlockHeader* b)
{
    if (IsPrevFree(b))
    {
        BlockHeader* prev = Prev(b);
        // prev leaves its list before Absorb enlarges it, or it would be looked up under the wrong
        // class.
        BlockRemove(control, prev);
        b = Absorb(prev, b);
    }
    return b;
}

BlockHeader* MergeNext(Control* control, BlockHeader* b)
{
    // The region's closing header is marked used, so merging stops there.
    BlockHeader* next = Next(b);
    if (IsFree(next))
    {
        BlockRemove(control, next);
        b = Absorb(b, next);
    }
    return b;
}

// b still counts as free here, so the remainder records a free predecessor; MarkAsUsed in
// PrepareUsed clears that again.
void TrimFree(Control* control, BlockHeader* b, size_t size)
{
    if (CanSplit(b, size))
    {
        BlockHeader* remaining = Split(b, size);
        LinkNext(b);
        SetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

void TrimUsed(Control* control, BlockHeader* b, size_t size)
{
    if (CanSplit(b, size))
    {
        BlockHeader* remaining = Split(b, size);
        SetPrevUsed(remaining);
        // The remainder may touch a free block, and free neighbours must not stay apart.
        remaining = MergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

BlockHeader* TrimFreeLeading(Control* control, BlockHeader* b, size_t size)
{
    BlockHeader* remaining = b;
    if (CanSplit(b, size))
    {
        // Cutting 8 bytes short makes the second block's user memory begin exactly size bytes in:
        // for a gap of 80, the front block keeps 72 and the new size word takes 8.
        remaining = Split(b, size - kBlockHeaderOverhead);
        SetPrevFree(remaining);
        LinkNext(b);
        BlockInsert(control, b);
    }
    return remaining;
}

BlockHeader* LocateFree(Control* control, size_t size)
{
    int fl = 0, sl = 0;
    BlockHeader* b = nullptr;
    if (size != 0)
    {
        MappingSearch(size, &fl, &sl);
        if (fl < kFLIndexCount)
            b = SearchSuitableBlock(control, &fl, &sl);
    }
    if (b != nullptr && b != &control->blockNull)
    {
        RemoveFreeBlock(control, b, fl, sl);
        return b;
    }
    return nullptr;
}

// Expects a block already taken out of its free list; a null one passes through as a failed
// allocation.
void* PrepareUsed(Control* control, BlockHeader* b, size_t size)
{
    if (b == nullptr)
        return nullptr;
    TrimFree(control, b, size);
    MarkAsUsed(b);
    return ToPtr(b);
}

void PrintBlock(void* ptr, size_t size, int used, void*)
{
    std::printf("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", static_cast<unsigned int>(size), static_cast<void*>(FromPtr(ptr)));
}
}

size_t PoolOverhead()
{
    return sizeof(Control) + 2 * kBlockHeaderOverhead;
}

size_t MinimumRegionSize()
{
    return PoolOverhead() + kBlockSizeMin;
}

Control* Create(void* region, size_t bytes)
{
    // Tested before subtracting, because the unsigned difference would wrap for a region smaller
    // than the overhead.
    const size_t poolBytes = bytes >= PoolOverhead() ? AlignDown(bytes - PoolOverhead(), kAlignSize) : 0;
    if (poolBytes < kBlockSizeMin || poolBytes >= kBlockSizeMax)
    {
        std::printf("tlsf_create: Pool size must be at least %d bytes.\n", static_cast<int>(MinimumRegionSize()));
        return nullptr;
    }
    // Returned pointers inherit their 8-byte alignment from the region, so the region must be
    // aligned to 8 itself.
    Control* control = static_cast<Control*>(region);
    control->blockNull.nextFree = &control->blockNull;
    control->blockNull.prevFree = &control->blockNull;
    control->flBitmap = 0;
    for (int i = 0; i < kFLIndexCount; ++i)
    {
        control->slBitmap[i] = 0;
        for (int j = 0; j < kSLIndexCount; ++j)
            control->blocks[i][j] = &control->blockNull;
    }
    // The first header starts inside the control's tail: its previous-block field is never read.
    void* mem = reinterpret_cast<uint8_t*>(region) + sizeof(Control);
    BlockHeader* b = OffsetToBlock(mem, -static_cast<ptrdiff_t>(kBlockHeaderOverhead));
    b->size = 0;
    SetSize(b, poolBytes);
    SetFree(b);
    SetPrevUsed(b);
    BlockInsert(control, b);
    // A used header of size 0 closes the region and ends both merging and WalkPool.
    BlockHeader* last = LinkNext(b);
    last->size = 0;
    SetUsed(last);
    SetPrevFree(last);
    return control;
}

void* Malloc(Control* control, size_t size)
{
    const size_t adjust = AdjustRequestSize(size, kAlignSize);
    return PrepareUsed(control, LocateFree(control, adjust), adjust);
}

void* MemAlign(Control* control, size_t alignment, size_t size)
{
    const size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (adjust == 0)
        return nullptr;
    if (alignment <= kAlignSize)
        return Malloc(control, size);
    // A gap in front of the aligned address becomes a free block of its own, so it needs at least
    // 32 bytes; the search size includes that and the alignment slack.
    const size_t gapMinimum = sizeof(BlockHeader);
    const size_t sizeWithGap = AdjustRequestSize(adjust + alignment + gapMinimum - 1, alignment);
    if (sizeWithGap == 0)
        return nullptr;
    BlockHeader* b = LocateFree(control, sizeWithGap);
    if (b == nullptr)
        return nullptr;
    void* ptr = ToPtr(b);
    void* aligned = AlignPtr(ptr, alignment);
    size_t gap = static_cast<size_t>(static_cast<uint8_t*>(aligned) - static_cast<uint8_t*>(ptr));
    // A gap too small for a block moves on to a later boundary. With alignment 64 and ptr at
    // 0x1070, the first gap is 16, offset is 64, aligned becomes 0x10C0 and the gap 80.
    if (gap != 0 && gap < gapMinimum)
    {
        const size_t gapRemain = gapMinimum - gap;
        const size_t offset = gapRemain > alignment ? gapRemain : alignment;
        aligned = AlignPtr(static_cast<uint8_t*>(aligned) + offset, alignment);
        gap = static_cast<size_t>(static_cast<uint8_t*>(aligned) - static_cast<uint8_t*>(ptr));
    }
    if (gap + adjust > SizeOf(b))
    {
        // Cannot happen with the search size above; give the block back rather than overrun it.
        BlockInsert(control, b);
        return nullptr;
    }
    if (gap != 0)
        b = TrimFreeLeading(control, b, gap);
    return PrepareUsed(control, b, adjust);
}

// ptr must be a used block of this control. Filing comes last, when merging has settled the final
// size.
void Free(Control* control, void* ptr)
{
    if (ptr == nullptr)
        return;
    BlockHeader* b = FromPtr(ptr);
    MarkAsFree(b);
    b = MergePrev(control, b);
    b = MergeNext(control, b);
    BlockInsert(control, b);
}

void* Realloc(Control* control, void* ptr, size_t alignment, size_t size)
{
    if (ptr == nullptr)
        return MemAlign(control, alignment, size);
    if (size == 0)
    {
        Free(control, ptr);
        return nullptr;
    }
    BlockHeader* b = FromPtr(ptr);
    BlockHeader* next = Next(b);
    const size_t current = SizeOf(b);
    // Counts only if next is free: 104 bytes beside a free 200 can grow in place to 104 + 200 + 8
    // = 312.
    const size_t combined = current + SizeOf(next) + kBlockHeaderOverhead;
    const size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (adjust == 0)
        return nullptr;
    const bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0;
    if (!aligned || (adjust > current && (!IsFree(next) || adjust > combined)))
    {
        // The old block is freed only after the copy, so when no new block is found the caller
        // still owns the old one unchanged.
        void* fresh = MemAlign(control, alignment, size);
        if (fresh != nullptr)
        {
            std::memcpy(fresh, ptr, current < size ? current : size);
            Free(control, ptr);
        }
        return fresh;
    }
    if (adjust > current)
    {
        MergeNext(control, b);
        // After the merge, the following block still says its predecessor is free. Without
        // clearing that, freeing it later would merge it into this used block.
        MarkAsUsed(b);
    }
    TrimUsed(control, b, adjust);
    return ptr;
}

size_t BlockSize(const void* ptr)
{
    return ptr != nullptr ? SizeOf(FromPtr(ptr)) : 0;
}

bool IsUsedBlock(const void* ptr)
{
    return ptr != nullptr && !IsFree(FromPtr(ptr));
}

// Walks the free lists only, so damage to used blocks shows up just where they border a free one.
int Check(Control* control)
{
    int faults = 0;
    for (int i = 0; i < kFLIndexCount; ++i)
    {
        for (int j = 0; j < kSLIndexCount; ++j)
        {
            const bool flBit = (control->flBitmap & (1u << i)) != 0;
            const bool slBit = (control->slBitmap[i] & (1u << j)) != 0;
            const BlockHeader* b = control->blocks[i][j];
            faults += (!flBit && control->slBitmap[i] != 0) ? 1 : 0;
            if (!slBit)
            {
                faults += b != &control->blockNull ? 1 : 0;
                continue;
            }
            faults += (control->slBitmap[i] == 0 || b == &control->blockNull) ? 1 : 0;
            while (b != &control->blockNull)
            {
                int fli, sli;
                faults += IsFree(b) ? 0 : 1;
                faults += IsPrevFree(b) ? 1 : 0;  // neighbours are always merged
                faults += IsFree(Next(b)) ? 1 : 0;
                faults += IsPrevFree(Next(b)) ? 0 : 1;
                faults += SizeOf(b) >= kBlockSizeMin ? 0 : 1;
                MappingInsert(SizeOf(b), &fli, &sli);
                faults += (fli == i && sli == j) ? 0 : 1;
                b = b->nextFree;
            }
        }
    }
    return faults;
}

void WalkPool(Control* control, Walker walker, void* user)
{
    if (walker == nullptr)
        walker = &PrintBlock;
    BlockHeader* b = OffsetToBlock(reinterpret_cast<uint8_t*>(control) + sizeof(Control), -static_cast<ptrdiff_t>(kBlockHeaderOverhead));
    while (b != nullptr && !IsLast(b))
    {
        walker(ToPtr(b), SizeOf(b), !IsFree(b), user);
        // Reads the size after the walker has returned, so a walker that resizes blocks alters the
        // rest of the walk.
        b = Next(b);
    }
}
}
