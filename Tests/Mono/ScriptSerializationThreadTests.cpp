#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

// Two loading threads building one class's command table; also run under ThreadSanitizer.
namespace
{
class ScriptFieldThreads : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        LoggedLines().clear();
    }
};

TEST_F(ScriptFieldThreads, TwoThreadsBuildingOneTableBothUseThePublishedOne)
{
    ScriptingClass* klass = FindScriptingClass("ScriptTests.dll", "ScriptTests", "CallbackProbe");
    ASSERT_NE(klass, nullptr);
    // Repeated, so that both threads often build and one of them loses the publication; the loser
    // frees its table (a leak would show under the address sanitizer).
    for (int round = 0; round < 20; ++round)
    {
        auto* cache = new MonoScriptCache();
        cache->klass = klass;
        std::atomic<int> ready{0};
        const FieldTransferCommandList* seen[2] = {nullptr, nullptr};
        auto build = [&](int i) {
            ASSERT_NE(ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain()), nullptr);
            ready.fetch_add(1);
            while (ready.load() < 2)
                std::this_thread::yield();
            uint8_t logged = 0;
            seen[i] = GetScriptTransferCommands(*cache, ScriptFieldTransferKey{kScriptTransferStreamedRead, 0}, logged);
            EXPECT_TRUE(ScriptingThreadAttachScopeLeave());
        };
        std::thread first(build, 0), second(build, 1);
        first.join();
        second.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        // value, the nested inner (its two fields and two callbacks), last, and the two callbacks.
        EXPECT_EQ(seen[0]->size, 9);
        cache->Release();
    }
}
}  // namespace
