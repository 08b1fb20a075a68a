/*
 * Checks wrapper creation and thread attachment when several threads take part. Each thread enters
 * an attach scope on the current domain before it touches managed objects and leaves it on the
 * same thread, since scopes are counted per thread. Atomics line the threads up so that the
 * contested moment really happens, and results are compared after the joins.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/GameCode/GameCodeTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

// Threads binding wrappers and entering attach scopes; these also run under ThreadSanitizer.
namespace
{
class ManagedWrapperThreads : public ScriptingHostTestOn<GameCodeTest>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn<GameCodeTest>::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        LoggedLines().clear();
    }
};

TEST_F(ManagedWrapperThreads, TwoThreadsBindingOneObjectGetTheSameWrapper)
{
    TestBehaviour* behaviour = AddBehaviour(*MakeGameObject("a"));
    std::atomic<int> ready{0};
    ScriptingObject* seen[2] = {nullptr, nullptr};
    auto bind = [&](int i) {
        ASSERT_NE(ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain()), nullptr);
        // A small barrier: both threads spin until the count is 2, so the two wrapper requests
        // start as close together as possible.
        ready.fetch_add(1);
        while (ready.load() < 2)
            std::this_thread::yield();
        seen[i] = GetOrCreateManagedWrapper(behaviour);
        EXPECT_TRUE(ScriptingThreadAttachScopeLeave());
    };
    std::thread first(bind, 0), second(bind, 1);
    first.join();
    second.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(behaviour->GetManagedWrapper(), seen[0]);
}

TEST_F(ManagedWrapperThreads, AttachScopesNestPerThreadAndHoldFourThreads)
{
    std::thread nested([] {
        KovraObject* thread = ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain());
        ASSERT_NE(thread, nullptr);
        // Entering again returns the same thread object and needs its own leave: after the first
        // leave the thread is still attached, after the second it is not, and a third returns
        // false.
        EXPECT_EQ(ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain()), thread);
        EXPECT_TRUE(ScriptingThreadAttachScopeLeave());
        EXPECT_EQ(ScriptingGetCurrentThread(), thread);
        EXPECT_TRUE(ScriptingThreadAttachScopeLeave());
        EXPECT_EQ(ScriptingGetCurrentThread(), nullptr);
        EXPECT_FALSE(ScriptingThreadAttachScopeLeave());
    });
    nested.join();

    std::atomic<int> entered{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i)
        holders.emplace_back([&] {
            EXPECT_NE(ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain()), nullptr);
            entered.fetch_add(1);
            while (!release.load())
                std::this_thread::yield();
            EXPECT_TRUE(ScriptingThreadAttachScopeLeave());
        });
    // The fifth thread may start only when four scopes are held at once; a holder that left early
    // would free a place.
    while (entered.load() < 4)
        std::this_thread::yield();
    std::thread fifth([] {
        // A refused enter must leave nothing behind: no current thread, and no scope to leave.
        EXPECT_EQ(ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain()), nullptr);
        EXPECT_EQ(ScriptingGetCurrentThread(), nullptr);
        EXPECT_FALSE(ScriptingThreadAttachScopeLeave());
    });
    fifth.join();
    release.store(true);
    for (std::thread& t : holders)
        t.join();
}

}
