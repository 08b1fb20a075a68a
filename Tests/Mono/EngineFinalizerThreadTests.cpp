// Engine API objects whose finaliser runs on the finalizer thread (also run under ThreadSanitizer): a
// culling group that was never disposed is reported there and released on the main thread, and a
// text generator never disposed gives back its native generator there without stopping the run.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Lighting/CullingGroup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Threads/MainThreadCallQueue.h"
#include "Tests/GameCode/GameCodeTestSupport.h"
#include "Tests/Mono/FinalizerTestSupport.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

namespace engine_finalizer_thread_tests
{
using namespace kovra::vm::translated;

class EngineFinalizers : public ScriptingHostTestOn<GameCodeTest>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn<GameCodeTest>::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        kovra::gc::GarbageCollector::Disable();
    }
    void TearDown() override
    {
        kovra::gc::GarbageCollector::Enable();
        ScriptingHostTestOn<GameCodeTest>::TearDown();
    }
};

bool Listed(const CullingGroup* group)
{
    for (const CullingGroup* g : *GetCullingGroupList())
        if (g == group)
            return true;
    return false;
}

// In a frame of its own, so that no word of the caller's frame still points at the script object.
__attribute__((noinline)) CullingGroup* DropGroupNotDisposed()
{
    auto* managed = As<PalvoEngine_CullingGroup>(NewObject(kovra::ids::kType_PalvoEngine_CullingGroup));
    CullingGroup* group = PALVO_NEW(CullingGroup, kMemCulling);
    AddCullingGroupToList(*group);
    managed->m_Ptr = reinterpret_cast<intptr_t>(group);
    return group;
}

size_t NotDisposedErrors()
{
    size_t count = 0;
    for (const LoggedLine& line : LoggedLines())
        count += (line.mode & kLogError) && line.message.rfind("Culling group was not disposed.", 0) == 0;
    return count;
}

// The finaliser logs the error once and hands the group to the main thread: it is still listed
// until the main thread's calls run, then it is gone.
TEST_F(EngineFinalizers, AGroupNeverDisposedIsReportedAndDestroyedOnTheMainThread)
{
    CullingGroup* group = DropGroupNotDisposed();
    // A word the collector scans conservatively may keep the object a round longer.
    for (int round = 0; round < 100 && NotDisposedErrors() == 0; ++round)
        CollectAndFinalize();
    ASSERT_EQ(NotDisposedErrors(), 1u);
    EXPECT_TRUE(Listed(group)) << "destroyed off the main thread";
    RunMainThreadCalls(*GetMainThreadCallQueue());
    EXPECT_FALSE(Listed(group));
    CollectAndFinalize();
    EXPECT_EQ(NotDisposedErrors(), 1u);
}

// The runtime's finaliser runner for text generators, watched: the thread it runs on and what the
// finaliser raised (the runtime drops it); every other object as the runtime runs it.
struct GeneratorFinalizers
{
    std::atomic<int> runs{0};
    std::string thread;
    std::string raised;
};
GeneratorFinalizers s_Watched;
void (*s_RuntimeRunner)(void*) = nullptr;

void WatchingRunner(void* object)
{
    auto* managed = static_cast<KovraObject*>(object);
    if (managed->klass != ClassOf(kovra::ids::kType_PalvoEngine_TextGenerator))
    {
        s_RuntimeRunner(object);
        return;
    }
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    s_Watched.thread = name;
    const KovraMethodInfo* finalizer = kovra::vm::Class::GetFinalizer(managed->klass);
    try
    {
        finalizer->invoker(finalizer, managed, nullptr);
    }
    catch (const KovraExceptionWrapper& wrapper)
    {
        s_Watched.raised = kovra_name_of_class(kovra_class_of_object(wrapper.exception()));
    }
    s_Watched.runs.fetch_add(1);
}

// `new TextGenerator()` made and dropped in a frame of its own: nothing raised.
__attribute__((noinline)) std::string ConstructDroppedGenerator()
{
    return RaisedBy([] {
               auto* generator = As<PalvoEngine_TextGenerator>(NewObject(kovra::ids::kType_PalvoEngine_TextGenerator));
               PalvoEngine_TextGenerator__ctor_0(generator, nullptr);
           })
        .className;
}

TEST_F(EngineFinalizers, ATextGeneratorNeverDisposedIsFinalisedOnTheFinalizerThreadAndTheRunGoesOn)
{
    s_Watched.runs = 0;
    s_Watched.thread.clear();
    s_Watched.raised.clear();
    kovra::gc::RuntimeHooks hooks = kovra::gc::GetRuntimeHooks();
    s_RuntimeRunner = hooks.runFinalizer;
    hooks.runFinalizer = &WatchingRunner;
    kovra::gc::SetRuntimeHooks(hooks);

    EXPECT_EQ(ConstructDroppedGenerator(), "");
    for (int round = 0; round < 100 && s_Watched.runs.load() == 0; ++round)
        CollectAndFinalize();
    CollectAndFinalize();
    EXPECT_EQ(s_Watched.runs.load(), 1);
    EXPECT_EQ(s_Watched.thread, "GC Finalizer");
    EXPECT_EQ(s_Watched.raised, "") << "its dispose gives the native generator back";

    hooks.runFinalizer = s_RuntimeRunner;
    kovra::gc::SetRuntimeHooks(hooks);
    // The runtime goes on: managed code still runs, and another such generator is collected.
    EXPECT_EQ(ConstructDroppedGenerator(), "");
    CollectAndFinalize();
    EXPECT_EQ(PalvoEngine_Mathf_Max_Int32_Int32(2, 5, nullptr), 5);
}
}
