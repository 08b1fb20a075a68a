#pragma once
// The runtime's own allocation entry points, region pools, tagged lock-free stacks and start-up callbacks.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kovra::utils
{
void* RuntimeMalloc(size_t size);
void RuntimeFree(void* block);
void* RuntimeCalloc(size_t count, size_t size);
void* RuntimeRealloc(void* block, size_t size);

// Hands out blocks that live until the pool is destroyed; nothing is freed one by one.
class RegionPool
{
public:
    RegionPool();
    explicit RegionPool(size_t initialSize);
    ~RegionPool();
    RegionPool(const RegionPool&) = delete;
    RegionPool& operator=(const RegionPool&) = delete;

    void* Allocate(size_t size);
    void* AllocateZeroed(size_t count, size_t size);

    // Region size for a request: a multiple of 4 KiB, at least 16 KiB.
    static size_t RegionSizeFor(size_t request);

    struct Region
    {
        uint8_t* start;
        uint8_t* next;
        size_t size;
        size_t free;
    };
    const std::vector<Region*>& Regions() const { return m_Regions; }

private:
    void AddRegion(size_t request);
    std::vector<Region*> m_Regions;
};

// Every node starts with its next pointer; the stack never allocates or frees nodes.
struct TaggedStackNode
{
    TaggedStackNode* next;
};

// Lock-free stack whose head carries a change counter, so a node popped and pushed back
// between another thread's read and its swap makes that swap fail.
class alignas(16) TaggedStack
{
public:
    void Init();
    void Push(TaggedStackNode* node);
    TaggedStackNode* Pop();

    TaggedStackNode* Top() const { return m_Top; }
    uint64_t Tag() const { return m_Tag; }

private:
    TaggedStackNode* m_Top;
    uint64_t m_Tag;
};

// Functions the translated code registers from static initialisers, run once at start-up.
class StartupCallbackSet
{
public:
    using Callback = void (*)();
    static const void* Register(const void* registration, Callback callback);
    static void RunAll();
};
}
