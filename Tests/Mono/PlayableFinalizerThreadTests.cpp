// Playables released from another thread (as a finaliser releases them on "GC Finalizer") while the
// main thread connects others (also run under ThreadSanitizer): the release only queues the node,
// the main thread destroys the queued nodes at its next step.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Runtime/Director/DirectorManager.h"
#include "Tests/GameCode/GameCodeTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/vm/TranslatedCode.h"

namespace playable_finalizer_thread_tests
{
using namespace kovra::vm::translated;
using ManagedPlayable = PalvoEngine_Experimental_Director_Playable;

// Each test gets a fresh script host on top of the game code fixture. The engine assembly must be
// loaded before New() runs, as the class it creates comes from there.
class PlayableFinalizers : public ScriptingHostTestOn<GameCodeTest>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn<GameCodeTest>::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
    }
    static ManagedPlayable* New()
    {
        // Creating the object runs no constructor, so it is called by hand. After it the wrapper
        // owns one live native node, which is what the counts below rely on.
        auto* p = As<ManagedPlayable>(NewObject(kovra::ids::kType_PalvoEngine_Experimental_Director_Playable));
        PalvoEngine_Experimental_Director_Playable__ctor_0(p, nullptr);
        return p;
    }
};

TEST_F(PlayableFinalizers, AFinaliserReleasingWhileTheMainThreadConnects)
{
    DirectorManager& director = DirectorManager::Get();
    // Nodes still queued from earlier would fall out of the count at the next flush, so they are
    // flushed before the baseline is taken.
    director.DestroyReleasedPlayables();
    const size_t live = director.GetLivePlayableCount();
    constexpr int kCount = 64;
    std::vector<ManagedPlayable*> doomed, kept;
    for (int i = 0; i < kCount; ++i)
    {
        doomed.push_back(New());
        kept.push_back(New());
    }
    ManagedPlayable* root = New();
    std::atomic<bool> go{false};
    std::thread finalizer([&] {
        // The thread has to be attached to the scripting domain before it touches managed objects.
        // It detaches only if this scope did the attaching, which a non-null result tells.
        KovraObject* attached = ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain());
        // Waiting on the flag keeps thread start-up out of the race, so the releases and the
        // connects below overlap.
        while (!go.load())
            std::this_thread::yield();
        for (ManagedPlayable* p : doomed)
            PalvoEngine_Experimental_Director_Playable_Finalize(p, nullptr);
        if (attached != nullptr)
            ScriptingThreadAttachScopeLeave();
    });
    go.store(true);
    for (ManagedPlayable* p : kept)
        PalvoEngine_Experimental_Director_Playable_Connect_Playable_Playable(p, root, nullptr);
    // The plain m_Ptr fields are read only after the join, which orders the finaliser's writes
    // before these reads.
    finalizer.join();
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_get_inputCount(root, nullptr), kCount);
    for (ManagedPlayable* p : doomed)
        EXPECT_EQ(p->m_Ptr, 0);
    // 64 doomed, 64 kept and the root make 129 above the baseline, although 64 wrappers have
    // already let go. The flush then leaves 65.
    EXPECT_EQ(director.GetLivePlayableCount(), live + 2 * kCount + 1) << "nothing destroyed off the main thread";
    director.DestroyReleasedPlayables();
    EXPECT_EQ(director.GetLivePlayableCount(), live + kCount + 1);
    for (ManagedPlayable* p : kept)
        PalvoEngine_Experimental_Director_Playable_Dispose(p, nullptr);
    PalvoEngine_Experimental_Director_Playable_Dispose(root, nullptr);
    director.DestroyReleasedPlayables();
    EXPECT_EQ(director.GetLivePlayableCount(), live);
}
}
