#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Tests/Common/WaitFor.h"
#include "Tests/Kovra/Gc/GcTestSupport.h"

using namespace kovra::gc;
using kovra::os::Event;
using kovra::os::kWaitSignaled;

namespace
{
struct NullArgument
{
    std::string parameter;
};

[[noreturn]] void ThrowNullArgument(const char* parameter) { throw NullArgument{parameter}; }

class Collector : public testing::Test
{
protected:
    void SetUp() override
    {
        GarbageCollector::Initialize();
        {
            std::lock_guard<std::mutex> lock(s_Mutex);
            s_Finalized.clear();
        }
        RuntimeHooks hooks = GetRuntimeHooks();
        hooks.raiseArgumentNull = ThrowNullArgument;
        hooks.runFinalizer = &Collector::Finalize;
        SetRuntimeHooks(hooks);
    }
    void TearDown() override { GarbageCollector::UninitializeFinalizers(); }

    // Finalizable objects carry a tag in their first word.
    static void Finalize(void* object)
    {
        uintptr_t tag = *static_cast<uintptr_t*>(object);
        {
            std::lock_guard<std::mutex> lock(s_Mutex);
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            s_ThreadName = name;
            s_FinalizerThread = kovra::os::Thread::GetCurrentThread();
            s_Finalized.insert(tag);
        }
        if (s_Entered != nullptr)
            s_Entered->Set();
        if (s_Release != nullptr && tag == 100)
            s_Release->Wait(false);
        if (tag == 1)
            throw std::runtime_error("finalizer failed");
    }

    // The collector is conservative: any stray word that looks like an object's address keeps that
    // object (a dead stack slot of an earlier test, say). So each tag goes to a batch of objects,
    // and a tag counts as finalized once any of them was.
    static void MakeFinalizable(std::initializer_list<uintptr_t> tags, uintptr_t suppressedTag = 0)
    {
        constexpr int kObjectsPerTag = 16;
        OnCollectorThread([&] {
            for (uintptr_t tag : tags)
            {
                for (int i = 0; i < kObjectsPerTag; ++i)
                {
                    uintptr_t* object = static_cast<uintptr_t*>(GC_MALLOC(32));
                    *object = tag;
                    GarbageCollector::RegisterFinalizer(object);
                    if (tag == suppressedTag)
                        GarbageCollector::SuppressFinalizer(object);
                }
            }
        });
    }

    static std::set<uintptr_t> Finalized()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Finalized;
    }

    static inline std::mutex s_Mutex;
    static inline std::set<uintptr_t> s_Finalized;
    static inline std::string s_ThreadName;
    static inline void* s_FinalizerThread = nullptr;
    static inline Event* s_Entered = nullptr;
    static inline Event* s_Release = nullptr;
};
}

TEST_F(Collector, FinalizersRunOnTheFinalizerThread)
{
    Event entered(true, false);
    s_Entered = &entered;
    GarbageCollector::InitializeFinalizer();
    MakeFinalizable({7});
    GarbageCollector::Collect();
    ASSERT_EQ(entered.Wait(palvo_test::kHangGuardMs, false), kWaitSignaled);
    EXPECT_EQ(Finalized(), std::set<uintptr_t>{7});
    EXPECT_EQ(s_ThreadName, "GC Finalizer");
    EXPECT_TRUE(GarbageCollector::IsFinalizerThread(s_FinalizerThread));
    EXPECT_FALSE(GarbageCollector::IsFinalizerThread(kovra::os::Thread::GetCurrentThread()));
    EXPECT_FALSE(GarbageCollector::IsFinalizerThread(nullptr));
    s_Entered = nullptr;
}

TEST_F(Collector, SuppressedAndFailingFinalizers)
{
    GarbageCollector::InitializeFinalizer();
    MakeFinalizable({1, 2, 3}, 2);
    GarbageCollector::Collect();
    // One pass runs everything the collection queued; a thread still on its way into its loop
    // when shutdown comes runs none, so the pass is waited for.
    ASSERT_TRUE(palvo_test::WaitFor("the finalizers of objects 1 and 3", [] { return Finalized().size() >= 2; }));
    GarbageCollector::UninitializeFinalizers();
    EXPECT_EQ(Finalized(), (std::set<uintptr_t>{1, 3}));
}

TEST_F(Collector, ObjectsRegisteredBeforeARestartAreNeverFinalized)
{
    // Their classes went with the runtime that registered them.
    GarbageCollector::InitializeFinalizer();
    MakeFinalizable({41});
    GarbageCollector::UninitializeFinalizers();
    GarbageCollector::InitializeFinalizer();
    MakeFinalizable({42});
    GarbageCollector::Collect();
    // Object 41 was queued by the same collection, so the pass that finalizes 42 would have run it.
    ASSERT_TRUE(palvo_test::WaitFor("the finalizer of object 42", [] { return Finalized().count(42) == 1; }));
    GarbageCollector::UninitializeFinalizers();
    EXPECT_EQ(Finalized().count(41), 0u);
}

TEST_F(Collector, TwoNotificationsGiveOnePass)
{
    Event entered(true, false), release(true, false);
    s_Entered = &entered;
    s_Release = &release;
    // The count is the process's: earlier finalizer threads' passes are in it.
    const uint32_t before = GarbageCollector::FinalizerPassCount();
    GarbageCollector::InitializeFinalizer();
    MakeFinalizable({100});
    GarbageCollector::Collect();
    // The finalizer thread is now busy in its first pass, inside the finalizer of object 100.
    ASSERT_EQ(entered.Wait(palvo_test::kHangGuardMs, false), kWaitSignaled);
    EXPECT_EQ(GarbageCollector::FinalizerPassCount(), before);
    GarbageCollector::NotifyFinalizers();
    GarbageCollector::NotifyFinalizers();
    release.Set();
    ASSERT_TRUE(palvo_test::WaitFor("the second finalizer pass", [&] { return GarbageCollector::FinalizerPassCount() >= before + 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(GarbageCollector::FinalizerPassCount(), before + 2);
    s_Entered = nullptr;
    s_Release = nullptr;
}

TEST_F(Collector, NullObjectsRaiseArgumentNull)
{
    for (auto call : {&GarbageCollector::RegisterFinalizer, &GarbageCollector::SuppressFinalizer})
    {
        try
        {
            call(nullptr);
            ADD_FAILURE() << "no exception";
        }
        catch (const NullArgument& e)
        {
            EXPECT_EQ(e.parameter, "obj");
        }
    }
}

// The collector is conservative: it promises that what fixed memory references survives, not
// that a given unreferenced object goes at a given collection (any stray word that looks like
// its address keeps it). So the objects come in a batch, and only some must go.
TEST_F(Collector, FixedMemoryIsZeroedScannedAndNeverCollected)
{
    constexpr int kObjects = 64;
    void** fixed = nullptr;
    void** links = static_cast<void**>(calloc(kObjects, sizeof(void*)));
    OnCollectorThread([&] {
        fixed = static_cast<void**>(AllocateFixed(kObjects * sizeof(void*), 0));
        for (int i = 0; i < kObjects; ++i)
            EXPECT_EQ(fixed[i], nullptr);
        for (int i = 0; i < kObjects; ++i)
        {
            void* object = GC_MALLOC(40);
            StoreObjectReference(&fixed[i], object);
            // The links live in memory the collector does not scan, and hold the address inverted.
            GarbageCollector::AddWeakLink(&links[i], object);
        }
    });
    GarbageCollector::Collect();
    OnCollectorThread([&] {
        for (int i = 0; i < kObjects; ++i)
        {
            EXPECT_NE(GarbageCollector::GetWeakLink(&links[i]), nullptr) << i;
            EXPECT_EQ(GarbageCollector::GetWeakLink(&links[i]), fixed[i]) << i;
            fixed[i] = nullptr;
        }
    });
    GarbageCollector::Collect();
    int cleared = 0;
    for (int i = 0; i < kObjects; ++i)
    {
        if (GarbageCollector::GetWeakLink(&links[i]) == nullptr)
        {
            EXPECT_EQ(links[i], nullptr) << i;
            ++cleared;
        }
        GarbageCollector::RemoveWeakLink(&links[i]);
    }
    EXPECT_GT(cleared, kObjects / 2) << "objects that fixed memory no longer references are collected";
    free(links);
    FreeFixed(fixed);
    FreeFixed(nullptr);
}

TEST_F(Collector, WeakLinksOutsideTheHeap)
{
    int local = 5;
    void* link = nullptr;
    GarbageCollector::AddWeakLink(&link, &local);
    EXPECT_NE(link, &local); // stored inverted
    EXPECT_EQ(GarbageCollector::GetWeakLink(&link), &local);
    GarbageCollector::Collect();
    EXPECT_EQ(GarbageCollector::GetWeakLink(&link), &local);
    GarbageCollector::RemoveWeakLink(&link);
    EXPECT_EQ(link, nullptr);
    EXPECT_EQ(GarbageCollector::GetWeakLink(&link), nullptr);
}

TEST_F(Collector, TypedDescriptors)
{
    const uintptr_t bitmap[1] = {0x5};
    EXPECT_NE(GarbageCollector::BuildTypedDescriptor(bitmap, 3), 0u);
    EXPECT_EQ(GarbageCollector::BuildTypedDescriptor(bitmap, 30), 0u);
    EXPECT_EQ(GarbageCollector::BuildTypedDescriptor(bitmap, 64), 0u);
}

// A stopped runtime's class record: word 1 is the mark descriptor (32 bytes, scanned
// conservatively), as a class gives it to typed objects.
uintptr_t s_StoppedClass[2] = {0, 32};

// Typed objects of one block: every other one kept, the rest dropped. The dropped ones' addresses
// are kept hidden (complemented), so that no word the collector scans reaches them.
__attribute__((noinline)) void MakeTypedBlock(void** kept, uintptr_t* hidden, int pairs)
{
    for (int i = 0; i < pairs; ++i)
    {
        kept[i] = GarbageCollector::AllocateTyped(32, s_StoppedClass);
        hidden[i] = ~reinterpret_cast<uintptr_t>(GarbageCollector::AllocateTyped(32, s_StoppedClass));
    }
}

TEST_F(Collector, AfterForgettingTypedObjectsNoneKeepsItsClassDeadOrAlive)
{
    // A dead object left unswept would be marked through its class again once a stale word on a
    // stack reached it: after the runtime stopped, that class is released memory.
    constexpr int kPairs = 64;
    void** kept = static_cast<void**>(AllocateFixed(kPairs * sizeof(void*), 0));
    uintptr_t hidden[kPairs];
    // Made on a thread that has ended: its free lists hold no object of the block, so at most half
    // the block is live. (A block the collector finds nearly full it does not sweep at all; see the
    // runtime's notes.)
    OnCollectorThread([&] { MakeTypedBlock(kept, hidden, kPairs); });
    GarbageCollector::ForgetTypedObjects();
    int keepingClass = 0;
    for (int i = 0; i < kPairs; ++i)
    {
        keepingClass += *static_cast<void**>(kept[i]) == s_StoppedClass;
        keepingClass += *reinterpret_cast<void**>(~hidden[i]) == s_StoppedClass;
    }
    EXPECT_EQ(keepingClass, 0);
    FreeFixed(kept);
}

TEST_F(Collector, StopWorldSuspendsRegisteredThreads)
{
    std::atomic<uint64_t> counter{0};
    std::atomic<bool> done{false};
    std::atomic<bool> registered{false};
    auto spin = [&] {
        GarbageCollector::RegisterThread(nullptr);
        registered = true;
        while (!done.load())
            counter.fetch_add(1);
        GarbageCollector::UnregisterThread();
    };
    kovra::os::Thread thread;
    thread.Run([](void* f) { (*static_cast<decltype(spin)*>(f))(); }, &spin);
    ASSERT_TRUE(palvo_test::WaitFor("the thread to register and count", [&] { return registered.load() && counter.load() > 1000; }));

    GarbageCollector::StopWorld();
    uint64_t before = counter.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    uint64_t after = counter.load();
    GarbageCollector::StartWorld();
    EXPECT_EQ(before, after);
    EXPECT_TRUE(palvo_test::WaitFor("the thread to count on", [&] { return counter.load() > after; }));
    done = true;
    thread.Join();
}

TEST_F(Collector, DisableSuppressesCollection)
{
    GarbageCollector::Disable();
    size_t before = GC_get_gc_no();
    GarbageCollector::Collect();
    EXPECT_EQ(GC_get_gc_no(), before);
    GarbageCollector::Enable();
    GarbageCollector::Collect();
    EXPECT_GT(GC_get_gc_no(), before);
}

// Small pointer-free and typed objects come from lists each thread keeps. A collection must keep
// every listed object allocated (nothing else traces the lists), so no object is handed out twice,
// even when the collector's own allocation of the same size competes for the swept memory.
namespace
{
const GC_word kNoReferencesRecord[2] = {0, 0};

struct Allocation
{
    bool typed;
    size_t size;
};
constexpr Allocation kAllocations[] = {{false, 24}, {false, 32}, {false, 58}, {false, 100}, {true, 32}, {true, 48}, {true, 120}};

void* AllocateListed(const Allocation& allocation)
{
    return allocation.typed ? GarbageCollector::AllocateTyped(allocation.size, kNoReferencesRecord) : GarbageCollector::AllocatePointerFree(allocation.size);
}

void* AllocateByCollector(const Allocation& allocation)
{
    return allocation.typed ? GC_gcj_malloc(allocation.size, const_cast<GC_word*>(kNoReferencesRecord)) : GC_malloc_atomic(allocation.size);
}

// Fills slots [begin, end) of the fixed array, every object tagged with its slot in its third word.
void AllocateTagged(void** fixed, size_t begin, size_t end, bool listed)
{
    for (size_t i = begin; i < end; ++i)
    {
        const Allocation& allocation = kAllocations[i % std::size(kAllocations)];
        auto* object = static_cast<uintptr_t*>(listed ? AllocateListed(allocation) : AllocateByCollector(allocation));
        ASSERT_NE(object, nullptr);
        object[2] = i;
        fixed[i] = object;
    }
}

::testing::AssertionResult TagsIntactAndDistinct(void* const* fixed, size_t count)
{
    std::set<const void*> seen;
    for (size_t i = 0; i < count; ++i)
    {
        if (!seen.insert(fixed[i]).second)
            return ::testing::AssertionFailure() << "object " << i << " was handed out twice";
        if (static_cast<const uintptr_t*>(fixed[i])[2] != i)
            return ::testing::AssertionFailure() << "object " << i << " was overwritten";
    }
    return ::testing::AssertionSuccess();
}
}

TEST_F(Collector, ListedObjectsSurviveCollectionsAndAreHandedOutOnce)
{
    constexpr size_t kRounds = 6, kPerRound = 4000, kObjects = kRounds * kPerRound;
    auto** fixed = static_cast<void**>(AllocateFixed(kObjects * sizeof(void*), 0));
    OnCollectorThread([&] {
        for (size_t round = 0; round < kRounds; ++round)
        {
            const size_t begin = round * kPerRound, middle = begin + kPerRound / 2;
            AllocateTagged(fixed, begin, middle, true);
            // Garbage of the same sizes, so that the sweep has memory to give back.
            for (size_t i = 0; i < kPerRound; ++i)
            {
                const Allocation& allocation = kAllocations[i % std::size(kAllocations)];
                std::memset(AllocateListed(allocation), 0xab, allocation.size);
                std::memset(AllocateByCollector(allocation), 0xab, allocation.size);
            }
            GC_gcollect();
            AllocateTagged(fixed, middle, middle + kPerRound / 4, false);
            AllocateTagged(fixed, middle + kPerRound / 4, begin + kPerRound, true);
        }
    });
    GarbageCollector::Collect();
    EXPECT_TRUE(TagsIntactAndDistinct(fixed, kObjects));
    FreeFixed(fixed);
}

// Typed memory comes back cleared with the record in its first word, also when it is memory
// that garbage filled before a collection swept it.
TEST_F(Collector, ListedTypedObjectsAreClearedAndCarryTheirRecord)
{
    constexpr size_t kSize = 64, kObjects = 3000;
    OnCollectorThread([&] {
        for (size_t i = 0; i < kObjects; ++i)
            std::memset(static_cast<char*>(GarbageCollector::AllocateTyped(kSize, kNoReferencesRecord)) + sizeof(void*), 0xab, kSize - sizeof(void*));
    });
    GarbageCollector::Collect();
    OnCollectorThread([&] {
        size_t dirty = 0;
        for (size_t i = 0; i < kObjects; ++i)
        {
            auto* words = static_cast<const uintptr_t*>(GarbageCollector::AllocateTyped(kSize, kNoReferencesRecord));
            ASSERT_EQ(words[0], reinterpret_cast<uintptr_t>(kNoReferencesRecord)) << i;
            for (size_t w = 1; w < kSize / sizeof(void*); ++w)
                dirty += words[w] != 0;
        }
        EXPECT_EQ(dirty, 0u);
    });
}

// An object handed out is no longer held by the list: once nothing references it, it goes.
TEST_F(Collector, ObjectsTakenFromTheListsAreCollected)
{
    constexpr int kObjects = 64;
    void** links = static_cast<void**>(calloc(kObjects, sizeof(void*)));
    OnCollectorThread([&] {
        for (int i = 0; i < kObjects; ++i)
            GarbageCollector::AddWeakLink(&links[i], i % 2 ? GarbageCollector::AllocatePointerFree(40) : GarbageCollector::AllocateTyped(40, kNoReferencesRecord));
    });
    GarbageCollector::Collect();
    int cleared = 0;
    for (int i = 0; i < kObjects; ++i)
    {
        cleared += GarbageCollector::GetWeakLink(&links[i]) == nullptr;
        GarbageCollector::RemoveWeakLink(&links[i]);
    }
    EXPECT_GT(cleared, kObjects / 2);
    free(links);
}

// Threads that allocate from their lists, and threads that end and drop theirs, while the others
// collect: a collection may stop a thread in the middle of taking an object.
TEST_F(Collector, ListsStaySoundWhileOtherThreadsCollect)
{
    constexpr size_t kThreads = 4, kWaves = 2, kRounds = 6, kPerRound = 1500;
    std::atomic<size_t> faults{0};
    auto work = [&] {
        GarbageCollector::RegisterThread(nullptr);
        auto** fixed = static_cast<void**>(AllocateFixed(kPerRound * sizeof(void*), 0));
        for (size_t round = 0; round < kRounds; ++round)
        {
            AllocateTagged(fixed, 0, kPerRound / 2, true);
            GarbageCollector::Collect();
            AllocateTagged(fixed, kPerRound / 2, kPerRound, true);
            if (!TagsIntactAndDistinct(fixed, kPerRound))
                faults.fetch_add(1);
        }
        FreeFixed(fixed);
        GarbageCollector::UnregisterThread();
    };
    for (size_t wave = 0; wave < kWaves; ++wave)
    {
        std::vector<std::unique_ptr<kovra::os::Thread>> threads;
        for (size_t t = 0; t < kThreads; ++t)
        {
            threads.push_back(std::make_unique<kovra::os::Thread>());
            threads.back()->Run([](void* f) { (*static_cast<decltype(work)*>(f))(); }, &work);
        }
        for (auto& thread : threads)
            thread->Join();
    }
    EXPECT_EQ(faults.load(), 0u);
}
