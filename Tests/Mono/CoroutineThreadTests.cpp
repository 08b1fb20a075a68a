#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Threads/MainThreadCallQueue.h"
#include "Runtime/Time/TimeManager.h"
#include "Tests/GameCode/GameCodeTestSupport.h"
#include "Tests/Mono/FinalizerTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/gc/GarbageCollector.h"

// Managed Coroutine objects are finalised on the finalizer thread; the record they held is freed on
// the main thread a frame later (also run under ThreadSanitizer).
namespace
{
class CoroutineRelease : public ScriptingHostTestOn<GameCodeTest>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn<GameCodeTest>::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        managers.Install();
        Frame();
        Frame();
    }
    void TearDown() override
    {
        managers.Uninstall();
        ScriptingHostTestOn<GameCodeTest>::TearDown();
    }

    // The frame's coroutine pass, then the calls other threads queued for the main thread.
    void Frame()
    {
        managers.Tick();
        managers.calls->Update(kRunDynamicFrameRate);
        RunMainThreadCalls(*GetMainThreadCallQueue());
    }

    ScriptFrameManagers managers;
};

// In a frame of its own, so that no word of the caller's frame still points at a started coroutine.
__attribute__((noinline)) int StartAndDrop(MonoBehaviour& behaviour, int count)
{
    ScriptingClass* yieldOnce = FindScriptingClass("ScriptTests.dll", "ScriptTests", "YieldOnce");
    int started = 0;
    for (int i = 0; i < count; ++i)
        started += behaviour.StartCoroutineManaged(ScriptingObjectNew(yieldOnce)) != nullptr;
    return started;
}

TEST_F(CoroutineRelease, TenThousandDroppedCoroutinesAreFreedAfterACollectionAndAFrame)
{
    std::string error;
    auto* behaviour = static_cast<MonoBehaviour*>(AddComponentWithScriptClass(*MakeGameObject("world"), MonoBehaviour::kClassID,
                                                                              FindScriptingClass("", "ScriptTests", "CallProbe"), &error));
    ASSERT_NE(behaviour, nullptr) << error;
    kovra::gc::GarbageCollector::Disable();
    const int before = GetLiveCoroutineCount();
    // One managed Coroutine stays referenced: its record outlives the coroutine.
    const uint32_t kept =
        ScriptingGCHandleNewPinned(behaviour->StartCoroutineManaged(ScriptingObjectNew(FindScriptingClass("", "ScriptTests", "YieldOnce"))));
    ASSERT_EQ(StartAndDrop(*behaviour, 10000), 10000);
    EXPECT_EQ(GetLiveCoroutineCount(), before + 10001);

    // Each coroutine ends at its second step, in the next frame; its managed object still holds
    // the record until the object is finalised.
    Frame();
    EXPECT_TRUE(behaviour->GetCoroutineList().IsEmptyHead());
    EXPECT_EQ(GetLiveCoroutineCount(), before + 10001);

    // The finaliser queues the release to the main thread; the next frame makes it. The collector
    // scans every thread's stack and registers word by word: a stale word there (left by whatever
    // ran before, on any thread) may hold one object for good, so a couple may stay; a leak would
    // keep thousands.
    constexpr int kHeldByStaleWords = 2;
    auto collectAndFrameUntil = [this](int count) {
        for (int round = 0; round < 100 && GetLiveCoroutineCount() != count; ++round)
        {
            CollectAndFinalize();
            Frame();
        }
    };
    collectAndFrameUntil(before + 1);
    EXPECT_GE(GetLiveCoroutineCount(), before + 1) << "the kept coroutine's record outlives it";
    EXPECT_LE(GetLiveCoroutineCount(), before + 1 + kHeldByStaleWords);

    ScriptingGCHandleFree(kept);
    collectAndFrameUntil(before);
    EXPECT_LE(GetLiveCoroutineCount(), before + kHeldByStaleWords);
    kovra::gc::GarbageCollector::Enable();
}
}
