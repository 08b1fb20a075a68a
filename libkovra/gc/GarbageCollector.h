#pragma once
// The runtime's layer over the conservative collector: set-up, fixed (scanned, never collected)
// memory, collection control, thread registration, weak links, finalizers and their thread.
#include <cstddef>
#include <cstdint>

// The collector's allocation entry points, declared here so that object creation calls them
// directly (the allocation path is the runtime's hottest).
extern "C" {
void* GC_malloc(size_t size);
void* GC_malloc_atomic(size_t size);
void* GC_gcj_malloc(size_t size, void* descriptorRecord);
}

namespace kovra::gc
{
using Descriptor = uintptr_t;

// What the collector layer needs of the object and thread layers; they install these at start-up.
struct RuntimeHooks
{
    // Raises System.ArgumentNullException for the parameter; does not return.
    void (*raiseArgumentNull)(const char* parameterName);
    // Runs the object's Finalize through the managed invoke path.
    void (*runFinalizer)(void* object);
    // Attaches the calling thread to the current domain; gives its managed thread object.
    void* (*attachThread)();
    void (*detachThread)(void* managedThread);
    void (*gcEvent)(int eventCode);
    void (*heapResize)(size_t newSize);
};
void SetRuntimeHooks(const RuntimeHooks& hooks);
const RuntimeHooks& GetRuntimeHooks();

// Scanned for references, never collected, zero-filled. The descriptor is not used.
void* AllocateFixed(size_t size, Descriptor descriptor);
void FreeFixed(void* pointer);

// Small pointer-free and typed objects come from free lists of the calling thread, taken inline.
// Each list holds objects of one collector size class, linked through their first word and handed
// out by the collector a block at a time; a collection marks every object on them (the lists are
// not otherwise traced). An empty list, a larger size or a thread that is ending goes out of line.
struct ThreadFreeLists
{
    static constexpr size_t kGranuleBytes = 16;
    // Size classes up to 24 granules (384 bytes), as the collector keeps for its own threads.
    static constexpr size_t kClasses = 25;
    void* pointerFree[kClasses];
    void* typed[kClasses];
    // Objects handed out one at a time before a class gets a whole block: rare sizes reserve none.
    uint8_t direct[2][kClasses];
    ThreadFreeLists* next;
    bool listed;
    bool ending;
};
extern __thread ThreadFreeLists t_FreeLists;
// The bytes the collector adds to every request (one when interior pointers count).
extern size_t g_ExtraBytes;

void* AllocatePointerFreeSlow(size_t size);
void* AllocateTypedSlow(size_t size, const void* descriptorRecord);

inline size_t SizeClassOf(size_t size) { return (size + g_ExtraBytes + ThreadFreeLists::kGranuleBytes - 1) / ThreadFreeLists::kGranuleBytes; }

// The first object of the list, or null; the list moves on before the object is written, so that a
// collection stopping the thread in between never reads a class word as a link.
inline void* TakeFromList(void** list)
{
    void* object = *list;
    if (__builtin_expect(object == nullptr, 0))
        return nullptr;
    void* next = *static_cast<void**>(object);
    *list = next;
    asm volatile("" ::: "memory");
    // The next object is written soon: its line is fetched while this one is used.
    __builtin_prefetch(next, 1);
    return object;
}

// With this collector a reference store needs no barrier.
inline void** StoreObjectReference(void** slot, void* object)
{
    *slot = object;
    return slot;
}

class GarbageCollector
{
public:
    static void Initialize();
    // Managed memory, null when the collector cannot provide it. Normal memory is scanned and
    // cleared; pointer-free memory is neither; typed memory is cleared, its first word set to the
    // record whose second word is the object's mark descriptor.
    static void* AllocateNormal(size_t size) { return GC_malloc(size); }
    static void* AllocatePointerFree(size_t size)
    {
        const size_t sizeClass = SizeClassOf(size);
        if (__builtin_expect(sizeClass < ThreadFreeLists::kClasses, 1))
            if (void* object = TakeFromList(&t_FreeLists.pointerFree[sizeClass]))
                return object;
        return AllocatePointerFreeSlow(size);
    }
    static void* AllocateTyped(size_t size, const void* descriptorRecord)
    {
        const size_t sizeClass = SizeClassOf(size);
        if (__builtin_expect(sizeClass < ThreadFreeLists::kClasses, 1))
            if (void* object = TakeFromList(&t_FreeLists.typed[sizeClass]))
            {
                // The rest is cleared: the collector clears typed memory before it lists it.
                *static_cast<const void**>(object) = descriptorRecord;
                return object;
            }
        return AllocateTypedSlow(size, descriptorRecord);
    }
    static void Collect();
    static void Disable();
    static void Enable();
    // Suspend every registered thread but the caller, holding the allocation lock until StartWorld.
    static void StopWorld();
    static void StartWorld();
    static bool RegisterThread(void* stackBaseHint);
    static bool UnregisterThread();
    // One bit per pointer-sized word, set for words holding references; 0 when bitCount >= 30.
    static Descriptor BuildTypedDescriptor(const uintptr_t* bitmap, size_t bitCount);

    static void AddWeakLink(void** link, void* object);
    static void RemoveWeakLink(void** link);
    static void* GetWeakLink(void** link);

    static void RegisterFinalizer(void* object);
    static void SuppressFinalizer(void* object);
    static void InitializeFinalizer();
    static void UninitializeFinalizers();
    static int InvokeFinalizers();
    static bool IsFinalizerThread(void* managedThread);
    // Wake-ups of the finalizer thread that ran a pass.
    static uint32_t FinalizerPassCount();
    // The collector's notifier: wakes the finalizer thread.
    static void NotifyFinalizers();
    // Runtime shutdown, after its threads and finalizers stopped and before its classes go. Its
    // objects may stay in the heap (a conservative root such as a dead stack slot keeps one
    // reachable), and a later collection must never read the released class of a typed object:
    // the garbage is swept, and every typed object still reachable loses its class pointer, so
    // that the collector scans it as holding no references.
    static void ForgetTypedObjects();
};
}
