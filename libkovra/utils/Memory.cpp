/*
 * Supplies the runtime's memory, a lock-free stack and a set of start-up callbacks. Each region of
 * a pool, and its descriptor, comes from RuntimeMalloc and goes back through RuntimeFree when the
 * pool is destroyed. Stack updates swap the top pointer and the tag as one 16-byte value, retrying
 * until no other thread has intervened. Callbacks are collected first and run later by RunAll.
 */
#include "libkovra/utils/Memory.h"

#include <cstdlib>
#include <cstring>
#include <set>

namespace kovra::utils
{
namespace
{
struct AllocationTable
{
    void* (*malloc)(size_t);
    void (*free)(void*);
    void* (*calloc)(size_t, size_t);
    void* (*realloc)(void*, size_t);
};

const AllocationTable kAllocation = {std::malloc, std::free, std::calloc, std::realloc};

constexpr size_t kDefaultRegionSize = 16384;
}

void* RuntimeMalloc(size_t size) { return kAllocation.malloc(size); }
void RuntimeFree(void* block) { kAllocation.free(block); }
void* RuntimeCalloc(size_t count, size_t size) { return kAllocation.calloc(count, size); }
void* RuntimeRealloc(void* block, size_t size) { return kAllocation.realloc(block, size); }

size_t RegionPool::RegionSizeFor(size_t request)
{
    // Rounds up to a multiple of 4096: 100 gives 4096 and so the 16384 default, while 16385 gives
    // 20480 and keeps it.
    size_t rounded = (request + 4095) & ~size_t(4095);
    return rounded < 20480 ? kDefaultRegionSize : rounded;
}

RegionPool::RegionPool() : RegionPool(kDefaultRegionSize) {}

RegionPool::RegionPool(size_t initialSize) { AddRegion(initialSize); }

RegionPool::~RegionPool()
{
    for (Region* region : m_Regions)
    {
        RuntimeFree(region->start);
        RuntimeFree(region);
    }
}

void RegionPool::AddRegion(size_t request)
{
    size_t size = RegionSizeFor(request);
    Region* region = static_cast<Region*>(RuntimeMalloc(sizeof(Region)));
    uint8_t* memory = static_cast<uint8_t*>(RuntimeMalloc(size));
    if (region == nullptr || memory == nullptr)
        abort(); // metadata records cannot be placed anywhere else
    region->start = memory;
    region->next = memory;
    region->size = size;
    region->free = size;
    m_Regions.push_back(region);
}

void* RegionPool::Allocate(size_t size)
{
    // Sizes round up to 8, so 13 takes 16 bytes and the next block stays 8-byte aligned.
    size_t aligned = (size + 7) & ~size_t(7);
    // Only the newest region is used, so when a request does not fit, the tail of the previous
    // region stays unused.
    if (m_Regions.back()->free < aligned)
        AddRegion(aligned);
    Region* region = m_Regions.back();
    void* block = region->next;
    region->next += aligned;
    region->free -= aligned;
    return block;
}

void* RegionPool::AllocateZeroed(size_t count, size_t size)
{
    void* block = Allocate(count * size);
    memset(block, 0, count * size);
    return block;
}

// The head's two words are read and replaced together with a 16-byte compare-and-swap.
namespace
{
using HeadWord = unsigned __int128;

HeadWord Pack(TaggedStackNode* top, uint64_t tag)
{
    return (static_cast<HeadWord>(tag) << 64) | reinterpret_cast<uintptr_t>(top);
}
TaggedStackNode* TopOf(HeadWord h) { return reinterpret_cast<TaggedStackNode*>(static_cast<uintptr_t>(h)); }
uint64_t TagOf(HeadWord h) { return static_cast<uint64_t>(h >> 64); }

HeadWord* HeadOf(TaggedStack* stack) { return reinterpret_cast<HeadWord*>(stack); }

HeadWord AtomicLoad(HeadWord* head)
{
    // Two plain atomic words: a torn pair only makes the following 16-byte swap fail and retry
    // with the value it observed, and costs far less than a swap that reads.
    auto* words = reinterpret_cast<uint64_t*>(head);
    uint64_t tag = __atomic_load_n(&words[1], __ATOMIC_ACQUIRE);
    uint64_t top = __atomic_load_n(&words[0], __ATOMIC_ACQUIRE);
    return (static_cast<HeadWord>(tag) << 64) | top;
}
}

void TaggedStack::Init()
{
    m_Top = nullptr;
    m_Tag = 0;
}

void TaggedStack::Push(TaggedStackNode* node)
{
    HeadWord* head = HeadOf(this);
    HeadWord seen = AtomicLoad(head);
    for (;;)
    {
        // Pop reads the link of a node another thread may be pushing: both sides are atomic.
        __atomic_store_n(&node->next, TopOf(seen), __ATOMIC_RELAXED);
        HeadWord observed = __sync_val_compare_and_swap(head, seen, Pack(node, TagOf(seen) + 1));
        if (observed == seen)
            return;
        seen = observed;
    }
}

TaggedStackNode* TaggedStack::Pop()
{
    HeadWord* head = HeadOf(this);
    HeadWord seen = AtomicLoad(head);
    for (;;)
    {
        TaggedStackNode* top = TopOf(seen);
        // The top word is loaded atomically, so null means the stack was empty at that moment,
        // even if the tag was read earlier.
        if (top == nullptr)
            return nullptr;
        // Another thread may already have popped this node, so its memory must stay readable; a
        // stale link is discarded when the swap fails.
        TaggedStackNode* next = __atomic_load_n(&top->next, __ATOMIC_RELAXED);
        // With A on top at tag 5, a thread that pauses here while others pop A and push it back
        // finds tag 7 and retries.
        HeadWord observed = __sync_val_compare_and_swap(head, seen, Pack(next, TagOf(seen) + 1));
        if (observed == seen)
            return top;
        seen = observed;
    }
}

namespace
{
// A pointer and not a set object: it is null before any static initialiser runs, so registration
// works whatever order they run in.
std::set<StartupCallbackSet::Callback>* g_StartupCallbacks;
}

const void* StartupCallbackSet::Register(const void* registration, Callback callback)
{
    if (g_StartupCallbacks == nullptr)
        g_StartupCallbacks = new std::set<Callback>();
    // The set drops duplicates, so a callback registered twice runs once per RunAll, and the order
    // is not that of registration.
    g_StartupCallbacks->insert(callback);
    return registration;
}

void StartupCallbackSet::RunAll()
{
    if (g_StartupCallbacks == nullptr)
        return;
    for (Callback callback : *g_StartupCallbacks)
        callback();
}
}
