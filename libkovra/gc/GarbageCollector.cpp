#include "libkovra/gc/GarbageCollector.h"

#define GC_THREADS 1
#include <gc/gc.h>
#include <gc/gc_gcj.h>
#include <gc/gc_inline.h>
#include <gc/gc_mark.h>
#include <gc/gc_typed.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "libkovra/os/Threading.h"

namespace kovra::gc
{
namespace
{
[[noreturn]] void DefaultRaiseArgumentNull(const char* parameterName)
{
    throw std::invalid_argument(parameterName);
}

void* DefaultAttachThread()
{
    GarbageCollector::RegisterThread(nullptr);
    return os::Thread::GetCurrentThread();
}

void DefaultDetachThread(void*) { GarbageCollector::UnregisterThread(); }

RuntimeHooks g_Hooks = {DefaultRaiseArgumentNull, nullptr, DefaultAttachThread, DefaultDetachThread, nullptr, nullptr};

void OnCollectionEvent(GC_EventType event)
{
    if (g_Hooks.gcEvent != nullptr)
        g_Hooks.gcEvent(static_cast<int>(event));
}

void OnHeapResize(GC_word newSize)
{
    if (g_Hooks.heapResize != nullptr)
        g_Hooks.heapResize(static_cast<size_t>(newSize));
}

std::once_flag g_InitializeOnce;
// The collector's kind of typed objects, found from a probe allocated at set-up.
int g_TypedKind = -1;

void GC_CALLBACK ForgetClassOfTypedObject(void* object, size_t, void*)
{
    if (GC_get_kind_and_size(object, nullptr) == g_TypedKind)
        *static_cast<void**>(object) = nullptr;
}

void* ForgetClassesOfTypedObjects(void*)
{
    GC_enumerate_reachable_objects_inner(ForgetClassOfTypedObject, nullptr);
    return nullptr;
}
// Any stop function but the collector's own never-stop one makes a collection sweep every block a
// lazy sweep left before it marks; this one never stops it.
int GC_CALLBACK SweepFirst() { return 0; }

constexpr size_t kInitialHeapBytes = size_t(32) << 20;

// The threads' free lists, changed and read only under the allocation lock.
ThreadFreeLists* g_ListedFreeLists = nullptr;
// Set at set-up when the collector is not incremental (the lists take no dirty-page notes).
bool g_FreeListsUsable = false;
GC_push_other_roots_proc g_PreviousPushOtherRoots = nullptr;
constexpr uint8_t kDirectObjects = 8;

// Other threads' lists are read while the collector holds them stopped, which the thread checker
// cannot see as an order.
__attribute__((no_sanitize("thread"))) void MarkList(void* object)
{
    for (; object != nullptr; object = *static_cast<void**>(object))
        GC_set_mark_bit(object);
}

// Runs while the collector pushes its roots, the world stopped and the allocation lock held: the
// listed objects stay allocated, and their contents (links) are never scanned.
__attribute__((no_sanitize("thread"))) void GC_CALLBACK MarkThreadFreeLists()
{
    for (ThreadFreeLists* lists = g_ListedFreeLists; lists != nullptr; lists = lists->next)
        for (size_t sizeClass = 0; sizeClass < ThreadFreeLists::kClasses; ++sizeClass)
        {
            MarkList(lists->pointerFree[sizeClass]);
            MarkList(lists->typed[sizeClass]);
        }
    if (g_PreviousPushOtherRoots != nullptr)
        g_PreviousPushOtherRoots();
}

void* ListFreeLists(void* data)
{
    auto* lists = static_cast<ThreadFreeLists*>(data);
    lists->next = g_ListedFreeLists;
    g_ListedFreeLists = lists;
    lists->listed = true;
    return nullptr;
}

// A thread that ends drops its lists; the collector takes their objects back at its next sweep.
void* UnlistFreeLists(void* data)
{
    auto* lists = static_cast<ThreadFreeLists*>(data);
    for (ThreadFreeLists** link = &g_ListedFreeLists; *link != nullptr; link = &(*link)->next)
        if (*link == lists)
        {
            *link = lists->next;
            break;
        }
    for (size_t sizeClass = 0; sizeClass < ThreadFreeLists::kClasses; ++sizeClass)
        lists->pointerFree[sizeClass] = lists->typed[sizeClass] = nullptr;
    lists->listed = false;
    lists->ending = true;
    return nullptr;
}

struct FreeListsOwner
{
    bool armed = false;
    ~FreeListsOwner()
    {
        if (armed)
            GC_call_with_alloc_lock(UnlistFreeLists, &t_FreeLists);
    }
};
thread_local FreeListsOwner t_FreeListsOwner;

// The class's list refilled with a block of objects (the collector stores the list under its lock,
// so a collection always finds it) and its first object taken; null when the collector has none.
void* RefillAndTake(void** list, size_t sizeClass, int kind)
{
    ThreadFreeLists& lists = t_FreeLists;
    if (!lists.listed)
    {
        t_FreeListsOwner.armed = true;
        GC_call_with_alloc_lock(ListFreeLists, &lists);
    }
    GC_generic_malloc_many(sizeClass * ThreadFreeLists::kGranuleBytes, kind, list);
    return TakeFromList(list);
}

// True when this request should take a whole block into the thread's list.
bool UsesFreeList(size_t sizeClass, int listIndex)
{
    ThreadFreeLists& lists = t_FreeLists;
    if (!g_FreeListsUsable || sizeClass == 0 || sizeClass >= ThreadFreeLists::kClasses || lists.ending)
        return false;
    if (lists.direct[listIndex][sizeClass] < kDirectObjects)
    {
        ++lists.direct[listIndex][sizeClass];
        return false;
    }
    return true;
}

// Finalizer thread state; created once and kept for the life of the process.
struct FinalizerState
{
    os::Thread* thread = nullptr;
    os::Semaphore* workPending = nullptr;
    os::Event* started = nullptr;
    std::atomic<bool> shutdown{false};
    std::atomic<void*> managedThread{nullptr};
    std::atomic<uint32_t> passes{0};
};
FinalizerState g_Finalizer;

// Objects registered while an earlier runtime ran (one process may start the runtime again) belong
// to classes that runtime has released: their finalizers never run.
std::atomic<uintptr_t> g_FinalizerGeneration{1};

void RunFinalizer(void* object, void* generation)
{
    if (g_Hooks.runFinalizer == nullptr || reinterpret_cast<uintptr_t>(generation) != g_FinalizerGeneration.load())
        return;
    try
    {
        g_Hooks.runFinalizer(object);
    }
    catch (...)
    {
        // A finalizer's exception is dropped; the next object is finalized as usual.
    }
}

void FinalizerThreadMain(void*)
{
    void* managedThread = g_Hooks.attachThread();
    g_Finalizer.managedThread.store(managedThread);
    os::Thread::GetCurrentThread()->SetName("GC Finalizer");
    g_Finalizer.started->Set();
    while (!g_Finalizer.shutdown.load())
    {
        g_Finalizer.workPending->Wait(false);
        GarbageCollector::InvokeFinalizers();
        g_Finalizer.passes.fetch_add(1);
    }
    g_Hooks.detachThread(managedThread);
}

void* RevealLink(void* link)
{
    uintptr_t word = *static_cast<uintptr_t*>(link);
    return reinterpret_cast<void*>(~word);
}
}

__thread ThreadFreeLists t_FreeLists;
size_t g_ExtraBytes = 1;

void* AllocatePointerFreeSlow(size_t size)
{
    const size_t sizeClass = SizeClassOf(size);
    if (!UsesFreeList(sizeClass, 0))
        return GC_malloc_atomic(size);
    return RefillAndTake(&t_FreeLists.pointerFree[sizeClass], sizeClass, GC_I_PTRFREE);
}

void* AllocateTypedSlow(size_t size, const void* descriptorRecord)
{
    const size_t sizeClass = SizeClassOf(size);
    if (!UsesFreeList(sizeClass, 1))
        return GC_gcj_malloc(size, const_cast<void*>(descriptorRecord));
    void* object = RefillAndTake(&t_FreeLists.typed[sizeClass], sizeClass, g_TypedKind);
    if (object != nullptr)
        *static_cast<const void**>(object) = descriptorRecord;
    return object;
}

void SetRuntimeHooks(const RuntimeHooks& hooks) { g_Hooks = hooks; }
const RuntimeHooks& GetRuntimeHooks() { return g_Hooks; }

void* AllocateFixed(size_t size, Descriptor) { return GC_MALLOC_UNCOLLECTABLE(size); }

void FreeFixed(void* pointer)
{
    if (pointer != nullptr)
        GC_FREE(pointer);
}

void GarbageCollector::Initialize()
{
    std::call_once(g_InitializeOnce, [] {
        GC_set_no_dls(1);
        GC_set_on_collection_event(OnCollectionEvent);
        GC_set_on_heap_resize(OnHeapResize);
        // Marking on the collecting thread alone: helper markers compete with the engine's own
        // threads for cores, and a collection waits for the last of them to be scheduled.
        GC_set_markers_count(1);
        GC_INIT();
        // The collector collects once a share of its heap has been allocated since the last
        // collection; from a small first heap that is every megabyte or so of young garbage.
        if (GC_get_heap_size() < kInitialHeapBytes)
            GC_expand_hp(kInitialHeapBytes - GC_get_heap_size());
        GC_set_finalize_on_demand(1);
        GC_set_finalizer_notifier(&GarbageCollector::NotifyFinalizers);
        GC_allow_register_threads();
        GC_init_gcj_malloc(0, nullptr);
        // A record whose descriptor is 0 (nothing to scan): the probe only names the kind.
        static const GC_word kProbeRecord[2] = {0, 0};
        g_TypedKind = GC_get_kind_and_size(GC_gcj_malloc(2 * sizeof(void*), const_cast<GC_word*>(kProbeRecord)), nullptr);
        g_ExtraBytes = GC_get_all_interior_pointers() ? 1 : 0;
        g_PreviousPushOtherRoots = GC_get_push_other_roots();
        GC_set_push_other_roots(MarkThreadFreeLists);
        g_FreeListsUsable = !GC_is_incremental_mode();
    });
}

void GarbageCollector::Collect() { GC_gcollect(); }
void GarbageCollector::Disable() { GC_disable(); }
void GarbageCollector::Enable() { GC_enable(); }
void GarbageCollector::StopWorld() { GC_stop_world_external(); }
void GarbageCollector::StartWorld() { GC_start_world_external(); }

bool GarbageCollector::RegisterThread(void* stackBaseHint)
{
    GC_stack_base base;
    if (GC_get_stack_base(&base) != GC_SUCCESS)
        base.mem_base = stackBaseHint;
    int result = GC_register_my_thread(&base);
    return result == GC_SUCCESS || result == GC_DUPLICATE;
}

bool GarbageCollector::UnregisterThread() { return GC_unregister_my_thread() == GC_SUCCESS; }

Descriptor GarbageCollector::BuildTypedDescriptor(const uintptr_t* bitmap, size_t bitCount)
{
    if (bitCount >= 30)
        return 0;
    return GC_make_descriptor(reinterpret_cast<const GC_word*>(bitmap), bitCount);
}

void GarbageCollector::AddWeakLink(void** link, void* object)
{
    *reinterpret_cast<uintptr_t*>(link) = ~reinterpret_cast<uintptr_t>(object);
    if (GC_base(object) != nullptr)
        GC_general_register_disappearing_link(link, object);
}

void GarbageCollector::RemoveWeakLink(void** link)
{
    void* target = GetWeakLink(link);
    if (target != nullptr && GC_base(target) != nullptr)
        GC_unregister_disappearing_link(link);
    *link = nullptr;
}

void* GarbageCollector::GetWeakLink(void** link)
{
    // Under the allocation lock a collection cannot clear the link half-way through the read.
    void* object = GC_call_with_alloc_lock(RevealLink, link);
    return object == reinterpret_cast<void*>(~uintptr_t(0)) ? nullptr : object;
}

void GarbageCollector::RegisterFinalizer(void* object)
{
    if (object == nullptr)
    {
        g_Hooks.raiseArgumentNull("obj");
        return;
    }
    GC_register_finalizer_no_order(object, RunFinalizer, reinterpret_cast<void*>(g_FinalizerGeneration.load()), nullptr, nullptr);
}

void GarbageCollector::SuppressFinalizer(void* object)
{
    if (object == nullptr)
    {
        g_Hooks.raiseArgumentNull("obj");
        return;
    }
    GC_register_finalizer_no_order(object, nullptr, nullptr, nullptr, nullptr);
}

void GarbageCollector::InitializeFinalizer()
{
    Initialize();
    g_Finalizer.shutdown.store(false);
    g_Finalizer.workPending = new os::Semaphore(0, 1);
    g_Finalizer.started = new os::Event(false, false);
    g_Finalizer.thread = new os::Thread();
    g_Finalizer.thread->Run(FinalizerThreadMain, nullptr);
    g_Finalizer.started->Wait(false);
}

void GarbageCollector::UninitializeFinalizers()
{
    if (g_Finalizer.thread == nullptr)
        return;
    g_Finalizer.shutdown.store(true);
    g_Finalizer.workPending->Post(1);
    g_Finalizer.thread->Join();
    g_FinalizerGeneration.fetch_add(1);
    delete g_Finalizer.thread;
    delete g_Finalizer.started;
    delete g_Finalizer.workPending;
    g_Finalizer.thread = nullptr;
    g_Finalizer.started = nullptr;
    g_Finalizer.workPending = nullptr;
    g_Finalizer.managedThread.store(nullptr);
}

int GarbageCollector::InvokeFinalizers() { return GC_invoke_finalizers(); }

void GarbageCollector::ForgetTypedObjects()
{
    if (g_TypedKind < 0)
        return;
    // The first collection marks what is still reachable (the classes are still there to read)
    // and leaves the rest to be swept; the queued finalizers are dropped (their runtime is gone,
    // see RunFinalizer). The collector sweeps lazily, and a plain collection does not finish the
    // sweep before it marks: a dead, unswept typed object that a stale word reaches again would be
    // marked through its released class. So the second collection sweeps every block first
    // (swept typed objects are cleared), and the reachable objects it marks are all the typed
    // objects there are.
    GC_gcollect();
    GC_invoke_finalizers();
    GC_try_to_collect(SweepFirst);
    GC_call_with_alloc_lock(ForgetClassesOfTypedObjects, nullptr);
    // The third sweeps what the second found dead, again before it marks: no typed object of the
    // stopped runtime keeps its class pointer after it.
    GC_try_to_collect(SweepFirst);
}

bool GarbageCollector::IsFinalizerThread(void* managedThread)
{
    return managedThread != nullptr && managedThread == g_Finalizer.managedThread.load();
}

uint32_t GarbageCollector::FinalizerPassCount() { return g_Finalizer.passes.load(); }

void GarbageCollector::NotifyFinalizers()
{
    // The semaphore holds at most one pending wake-up: notifications that arrive while one is
    // pending collapse into it, and that one pass runs every queued finalizer.
    if (os::Semaphore* pending = g_Finalizer.workPending)
        pending->Post(1);
}
}
