#include "Runtime/Lighting/ShadowCasterDrawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

uint64_t MakeShadowCasterSortKey(float depth01, uint16_t sortGroup, uint32_t materialSortKey, bool twoSided)
{
    const float clamped = depth01 >= 0.0f ? (depth01 <= 1.0f ? depth01 : 1.0f) : 0.0f;  // NaN gives 0
    const uint64_t depth = static_cast<uint64_t>(clamped * 16383.0f) & 0x3FFFu;
    return depth | (static_cast<uint64_t>(sortGroup) << 16) | (static_cast<uint64_t>(materialSortKey & 0x7FFFFFFFu) << 32) |
           (twoSided ? (uint64_t{1} << 63) : 0u);
}

float CalculateShadowCasterDepth(const Matrix4x4f& m, const Vector3f& p)
{
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return w != 0.0f ? z / w : 0.0f;
}

int CalculateShadowCasterSortJobs(size_t count)
{
    if (count < 2)
        return 0;
    int log = 0;
    while ((count >> (log + 1)) != 0)
        ++log;
    return std::clamp(log - 5, 0, 4);
}

namespace
{
typedef ShadowCasterSortData Item;

inline bool KeyLess(const Item& a, const Item& b) { return a.key < b.key; }

// The index of the median of three items by key.
Item* MedianOf(Item* a, Item* b, Item* c)
{
    if (KeyLess(*a, *b))
    {
        if (KeyLess(*b, *c))
            return b;
        return KeyLess(*a, *c) ? c : a;
    }
    if (KeyLess(*a, *c))
        return a;
    return KeyLess(*b, *c) ? c : b;
}

void InsertionSortItems(Item* first, Item* last)
{
    for (Item* i = first + 1; i < last; ++i)
    {
        Item value = *i;
        Item* j = i;
        for (; j > first && value.key < (j - 1)->key; --j)
            *j = *(j - 1);
        *j = value;
    }
}

void SiftDown(Item* base, ptrdiff_t start, ptrdiff_t count)
{
    ptrdiff_t root = start;
    for (;;)
    {
        ptrdiff_t child = root * 2 + 1;
        if (child >= count)
            return;
        if (child + 1 < count && KeyLess(base[child], base[child + 1]))
            ++child;
        if (!KeyLess(base[root], base[child]))
            return;
        std::swap(base[root], base[child]);
        root = child;
    }
}

void HeapSortItems(Item* first, Item* last)
{
    const ptrdiff_t count = last - first;
    for (ptrdiff_t start = count / 2 - 1; start >= 0; --start)
        SiftDown(first, start, count);
    for (ptrdiff_t end = count - 1; end > 0; --end)
    {
        std::swap(first[0], first[end]);
        SiftDown(first, 0, end);
    }
}

// Moves the pivot (a median) to the first item and partitions the rest around its key: [first,
// cut) holds keys up to the pivot's, [cut, last) keys from it on; both parts are non-empty.
Item* PartitionItems(Item* first, Item* last)
{
    const ptrdiff_t count = last - first;
    Item* middle = first + count / 2;
    Item* pivot;
    if (count > 64)
    {
        const ptrdiff_t step = count / 8;
        Item* a = MedianOf(first, first + step, first + 2 * step);
        Item* b = MedianOf(middle - step, middle, middle + step);
        Item* c = MedianOf(last - 1 - 2 * step, last - 1 - step, last - 1);
        pivot = MedianOf(a, b, c);
    }
    else
        pivot = MedianOf(first, middle, last - 1);
    std::swap(*first, *pivot);
    const uint64_t key = first->key;
    // A median leaves an item of at least the pivot's key on the right and the pivot itself on
    // the left, so neither scan runs off the range.
    Item* lo = first + 1;
    Item* hi = last;
    for (;;)
    {
        while (lo->key < key)
            ++lo;
        --hi;
        while (key < hi->key)
            --hi;
        if (!(lo < hi))
            return lo;
        std::swap(*lo, *hi);
        ++lo;
    }
}
}

void ParallelSortShadowCasterKeys(ShadowCasterSortContext& context, ShadowCasterSortData* first, ShadowCasterSortData* last, int64_t budget)
{
    while (last - first > 31 && budget >= 1)
    {
        Item* cut = PartitionItems(first, last);
        context.partitions.fetch_add(1, std::memory_order_relaxed);
        budget = budget / 4 + budget / 2;
        Item* smallFirst;
        Item* smallLast;
        // The smaller part now (the right one on a tie), the loop goes on with the larger.
        if (cut - first < last - cut)
        {
            smallFirst = first;
            smallLast = cut;
            first = cut;
        }
        else
        {
            smallFirst = cut;
            smallLast = last;
            last = cut;
        }
        const ptrdiff_t smallCount = smallLast - smallFirst;
        if (smallCount < 32)
        {
            ParallelSortShadowCasterKeys(context, smallFirst, smallLast, budget);
            continue;
        }
        const int32_t slot = context.jobCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
        if (slot < context.maxSubJobs)
        {
            ShadowCasterSortSlot& s = context.slots[slot];
            s.context = &context;
            s.first = smallFirst;
            s.last = smallLast;
            s.budget = smallCount;
            ScheduleJob(s.fence, &ShadowCasterSplitJobFunc, &s);
        }
        else
        {
            context.jobCounter.store(context.maxSubJobs, std::memory_order_seq_cst);
            ParallelSortShadowCasterKeys(context, smallFirst, smallLast, budget);
        }
    }
    if (last - first > 31)
        HeapSortItems(first, last);
    else if (last - first >= 2)
        InsertionSortItems(first, last);
}

void ShadowCasterSplitJobFunc(void* slot)
{
    ShadowCasterSortSlot& s = *static_cast<ShadowCasterSortSlot*>(slot);
    ParallelSortShadowCasterKeys(*s.context, s.first, s.last, s.budget);
}

void ShadowCasterSortCleanupFunc(void* context)
{
    ShadowCasterSortContext* c = static_cast<ShadowCasterSortContext*>(context);
    // In slot order: a slot is filled only by the main sort or by an earlier slot's job, which
    // has finished by the time its own fence is waited for.
    for (ShadowCasterSortSlot& slot : c->slots)
        SyncJobFence(slot.fence);
    if (c->partitionsOut != nullptr)
        *c->partitionsOut = c->partitions.load();
    c->~ShadowCasterSortContext();
    FreeLabelled(c, kMemTempJobAlloc);
}

void SortShadowCasterItems(ShadowCasterSortData* items, size_t count, int32_t* partitions)
{
    void* memory = AllocateLabelled(sizeof(ShadowCasterSortContext), alignof(ShadowCasterSortContext), kMemTempJobAlloc, 0, __FILE__, __LINE__);
    ShadowCasterSortContext* context = new (memory) ShadowCasterSortContext();
    context->maxSubJobs = CalculateShadowCasterSortJobs(count);
    for (ShadowCasterSortSlot& slot : context->slots)
        slot.fence.Clear();
    context->partitionsOut = partitions;
    ParallelSortShadowCasterKeys(*context, items, items + count, static_cast<int64_t>(count));
    JobFence cleanup;
    ScheduleJob(cleanup, &ShadowCasterSortCleanupFunc, context);
    SyncJobFence(cleanup);
}

bool IsSameLODFadeStep(float a, float b)
{
    if ((a < 0.0f) != (b < 0.0f))
        return false;
    if (a >= 0.0f)
        return std::floor(a * 16.0f) == std::floor(b * 16.0f);
    return std::fabs(a - b) <= 1e-6f;
}
