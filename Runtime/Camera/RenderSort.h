#pragma once

// The render loops' sort: an introspective quicksort whose larger partitions go to up to four
// worker jobs. Every index stays inside the range whatever the comparator answers, so an
// inconsistent key (a NaN) can misorder records but never reach outside the array.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"

namespace RenderSort
{
constexpr ptrdiff_t kInsertionSortLimit = 31;
constexpr ptrdiff_t kNintherThreshold = 64;
constexpr int kMaxJobs = 4;

// Partition jobs for a count: floor(log2(count)) - 5, clamped to 0..4.
inline int GetJobCount(size_t count)
{
    int log2 = -1;
    for (size_t c = count; c != 0; c >>= 1)
        ++log2;
    const int n = log2 - 5;
    return n < 0 ? 0 : (n > kMaxJobs ? kMaxJobs : n);
}

template<class T, class Less>
void InsertionSort(T* first, T* last, const Less& less)
{
    for (T* i = first + 1; i < last; ++i)
    {
        T value = *i;
        T* j = i;
        while (j > first && less(value, *(j - 1)))
        {
            *j = *(j - 1);
            --j;
        }
        *j = value;
    }
}

template<class T, class Less>
void SiftDown(T* first, ptrdiff_t root, ptrdiff_t count, const Less& less)
{
    for (;;)
    {
        ptrdiff_t child = 2 * root + 1;
        if (child >= count)
            return;
        if (child + 1 < count && less(first[child], first[child + 1]))
            ++child;
        if (!less(first[root], first[child]))
            return;
        std::swap(first[root], first[child]);
        root = child;
    }
}

template<class T, class Less>
void HeapSort(T* first, T* last, const Less& less)
{
    const ptrdiff_t count = last - first;
    for (ptrdiff_t i = count / 2 - 1; i >= 0; --i)
        SiftDown(first, i, count, less);
    for (ptrdiff_t end = count - 1; end > 0; --end)
    {
        std::swap(first[0], first[end]);
        SiftDown(first, 0, end, less);
    }
}

template<class T, class Less>
const T* MedianOfThree(const T* a, const T* b, const T* c, const Less& less)
{
    if (less(*a, *b))
        return less(*b, *c) ? b : (less(*a, *c) ? c : a);
    return less(*a, *c) ? a : (less(*b, *c) ? c : b);
}

template<class T, class Less>
T ChoosePivot(const T* first, const T* last, const Less& less)
{
    const ptrdiff_t count = last - first;
    const T* mid = first + count / 2;
    if (count <= kNintherThreshold)
        return *MedianOfThree(first, mid, last - 1, less);
    const ptrdiff_t step = count / 8;
    const T* a = MedianOfThree(first, first + step, first + 2 * step, less);
    const T* b = MedianOfThree(mid - step, mid, mid + step, less);
    const T* c = MedianOfThree(last - 1 - 2 * step, last - 1 - step, last - 1, less);
    return *MedianOfThree(a, b, c, less);
}

// Hoare partition around a copy of the pivot, its scans bounded by the range. Answers the split:
// everything in [first, split) orders before everything in [split, last); both are non-empty.
template<class T, class Less>
T* Partition(T* first, T* last, const Less& less)
{
    const T pivot = ChoosePivot(first, last, less);
    const ptrdiff_t count = last - first;
    ptrdiff_t i = -1;
    ptrdiff_t j = count;
    for (;;)
    {
        do
            ++i;
        while (i < count - 1 && less(first[i], pivot));
        do
            --j;
        while (j > 0 && less(pivot, first[j]));
        if (i >= j)
            break;
        std::swap(first[i], first[j]);
    }
    // j ends at count - 1 only when that element is the largest, at 0 only when it is the
    // smallest; either alone is a correct part.
    return first + (j + 1 < count ? j + 1 : count - 1);
}

template<class T, class Less>
struct SortState
{
    Less less;
    std::atomic<int> nextSlot{-1};
    int maxJobs = 0;
    JobFence fences[kMaxJobs];
    struct Range
    {
        SortState* state;
        T* first;
        T* last;
        ptrdiff_t budget;
    } ranges[kMaxJobs];
    int* jobsUsed = nullptr;

    explicit SortState(const Less& l) : less(l) {}
};

template<class T, class Less>
void Sort(SortState<T, Less>& state, T* first, T* last, ptrdiff_t budget);

template<class T, class Less>
void SortRangeJob(void* userData)
{
    auto* range = static_cast<typename SortState<T, Less>::Range*>(userData);
    Sort(*range->state, range->first, range->last, range->budget);
}

// Takes a job slot for the range; false when none is free.
template<class T, class Less>
bool HandToJob(SortState<T, Less>& state, T* first, T* last, ptrdiff_t budget)
{
    if (state.maxJobs == 0 || state.nextSlot.load(std::memory_order_relaxed) + 1 >= state.maxJobs)
        return false;
    const int slot = state.nextSlot.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (slot >= state.maxJobs)
        return false;
    state.ranges[slot] = typename SortState<T, Less>::Range{&state, first, last, budget};
    ScheduleJob(state.fences[slot], &SortRangeJob<T, Less>, &state.ranges[slot]);
    return true;
}

template<class T, class Less>
void Sort(SortState<T, Less>& state, T* first, T* last, ptrdiff_t budget)
{
    while (last - first > kInsertionSortLimit)
    {
        if (budget <= 0)
        {
            HeapSort(first, last, state.less);
            return;
        }
        budget = budget * 3 / 4;
        T* split = Partition(first, last, state.less);
        const bool leftToJob = split - first > kInsertionSortLimit && HandToJob(state, first, split, budget);
        const bool rightToJob = last - split > kInsertionSortLimit && HandToJob(state, split, last, budget);
        if (leftToJob && rightToJob)
            return;
        if (leftToJob)
        {
            first = split;
            continue;
        }
        if (!rightToJob)
            Sort(state, split, last, budget);
        last = split;
    }
    InsertionSort(first, last, state.less);
}

template<class T, class Less>
struct RootJob
{
    SortState<T, Less>* state;
    T* data;
    size_t count;
};

template<class T, class Less>
void RootSortJob(void* userData)
{
    auto* root = static_cast<RootJob<T, Less>*>(userData);
    Sort(*root->state, root->data, root->data + root->count, static_cast<ptrdiff_t>(root->count));
}

template<class T, class Less>
struct FinalJob
{
    SortState<T, Less>* state;
    RootJob<T, Less>* root;
};

// Waits for every partition job, then frees the sort's state. A job's slot is always taken by
// the root or by a job of a lower slot, so waiting in slot order sees every fence written.
template<class T, class Less>
void FinalSortJob(void* userData)
{
    auto* final = static_cast<FinalJob<T, Less>*>(userData);
    SortState<T, Less>* state = final->state;
    int waited = 0;
    for (;;)
    {
        const int taken = state->nextSlot.load(std::memory_order_acquire) + 1;
        const int used = taken < state->maxJobs ? taken : state->maxJobs;
        if (waited >= used)
            break;
        SyncJobFence(state->fences[waited]);
        ++waited;
    }
    if (state->jobsUsed != nullptr)
        *state->jobsUsed = waited;
    state->~SortState<T, Less>();
    PALVO_FREE(kMemTempJobAlloc, state);
    PALVO_FREE(kMemTempJobAlloc, final->root);
    PALVO_FREE(kMemTempJobAlloc, final);
}

// Sorts data[0, count) on the job system; the fence is done when the range is sorted. The data
// must stay in place until then. jobsUsed, when given, receives the number of partition jobs.
template<class T, class Less>
void ScheduleSort(JobFence& fence, T* data, size_t count, const Less& less, int* jobsUsed = nullptr)
{
    auto* state = new (PALVO_MALLOC(kMemTempJobAlloc, sizeof(SortState<T, Less>))) SortState<T, Less>(less);
    state->maxJobs = GetJobQueue() != nullptr ? GetJobCount(count) : 0;
    state->jobsUsed = jobsUsed;
    auto* root = new (PALVO_MALLOC(kMemTempJobAlloc, sizeof(RootJob<T, Less>))) RootJob<T, Less>{state, data, count};
    auto* final = new (PALVO_MALLOC(kMemTempJobAlloc, sizeof(FinalJob<T, Less>))) FinalJob<T, Less>{state, root};
    JobFence rootFence;
    ScheduleJob(rootFence, &RootSortJob<T, Less>, root);
    ScheduleJobWithDependency(fence, &FinalSortJob<T, Less>, final, rootFence);
}
}  // namespace RenderSort
