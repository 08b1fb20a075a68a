#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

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
    MakeTypedBlock(kept, hidden, kPairs);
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
