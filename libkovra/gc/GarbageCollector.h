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
    static void* AllocatePointerFree(size_t size) { return GC_malloc_atomic(size); }
    static void* AllocateTyped(size_t size, const void* descriptorRecord) { return GC_gcj_malloc(size, const_cast<void*>(descriptorRecord)); }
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
