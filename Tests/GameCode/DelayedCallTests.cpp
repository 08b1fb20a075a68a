#include <string>
#include <vector>

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Tests/GameCode/GameCodeTestSupport.h"

namespace
{
double g_DelayedCallNow;
double DelayedCallClock() { return g_DelayedCallNow; }

std::vector<std::string> g_Log;
DelayedCallManager* g_Manager;

void Call(Object*, void* userData) { g_Log.push_back(static_cast<const char*>(userData)); }
void Cleanup(void* userData) { g_Log.push_back(std::string("cleanup ") + static_cast<const char*>(userData)); }

class DelayedCallTest : public GameCodeTest
{
protected:
    void SetUp() override
    {
        GameCodeTest::SetUp();
        g_Log.clear();
        g_DelayedCallNow = 0.0;
        TimeManager::SetRealtimeSource(&DelayedCallClock);
        time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        time->OnAfterLoad(kDefaultAwakeFromLoad);
        SetManagerByIndex(kTimeManager, time);
        time->ResetTime(true);
        g_Manager = NewObjectWithInstanceID<DelayedCallManager>(kMemBaseObject);
        SetManagerByIndex(kDelayedCallManager, g_Manager);
        target = MakeGameObject("target");
        // Two frames so that game time follows realtime from here on.
        Frame(0.0);
        Frame(0.02);
    }
    void TearDown() override
    {
        SetManagerByIndex(kTimeManager, nullptr);
        TimeManager::SetRealtimeSource(nullptr);
        GameCodeTest::TearDown();
    }

    void Frame(double now)
    {
        g_DelayedCallNow = now;
        time->Update();
    }
    DelayedCallManager::Callback* Schedule(const char* name, int mode, float delay, float repeat = 0.0f)
    {
        return g_Manager->ScheduleCall(&Call, target->GetInstanceID(), const_cast<char*>(name), &Cleanup, mode, delay, repeat);
    }

    TimeManager* time = nullptr;
    Palvo::GameObject* target = nullptr;
};
}

TEST_F(DelayedCallTest, RunsDueCallsOfTheMaskInDueOrderThenCleansUp)
{
    Schedule("late", kRunDynamicFrameRate, 0.5f);
    Schedule("first", kRunDynamicFrameRate, 0.1f);
    Schedule("second", kRunDynamicFrameRate, 0.1f);
    Schedule("fixed", kRunFixedFrameRate, 0.0f);

    g_Manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(g_Log.empty()) << "nothing is due yet, and the fixed call waits for its own pass";
    Frame(0.2);
    g_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"first", "cleanup first", "second", "cleanup second"}));
    g_Manager->Update(kRunFixedFrameRate);
    EXPECT_EQ(g_Log.back(), "cleanup fixed");
    EXPECT_EQ(g_Manager->GetCallCount(), 1u);
}

TEST_F(DelayedCallTest, ACallScheduledDuringAnUpdateWaitsForTheNextOne)
{
    static const char* kInner = "inner";
    g_Manager->ScheduleCall(
        [](Object* o, void*) {
            g_Log.push_back("outer");
            g_Manager->ScheduleCall(&Call, o->GetInstanceID(), const_cast<char*>(kInner), nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
        },
        target->GetInstanceID(), nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    g_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"outer"}));
    g_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(DelayedCallTest, ANextFrameCallWaitsForTheNextFrameEvenWhenDue)
{
    Schedule("next", kRunDynamicFrameRate | kWaitForNextFrame, 0.0f);
    g_Manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(g_Log.empty());
    Frame(0.04);
    g_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"next", "cleanup next"}));
}

TEST_F(DelayedCallTest, CancellingTheRecordVisitedNextContinuesAfterIt)
{
    static const char* kCancelled = "cancelled";
    g_Manager->ScheduleCall(
        [](Object* o, void*) {
            g_Log.push_back("canceller");
            g_Manager->CancelCalls(o->GetInstanceID(), &Call,
                                   [](void* userData, void*) { return std::string(static_cast<const char*>(userData)) == kCancelled; },
                                   nullptr);
        },
        target->GetInstanceID(), nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    Schedule(kCancelled, kRunDynamicFrameRate, 0.0f);
    Schedule("after", kRunDynamicFrameRate, 0.0f);
    EXPECT_TRUE(g_Manager->HasDelayedCall(target->GetInstanceID(), &Call));
    g_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"canceller", "cleanup cancelled", "after", "cleanup after"}));
    EXPECT_FALSE(g_Manager->HasDelayedCall(target->GetInstanceID(), &Call));
}

TEST_F(DelayedCallTest, ARepeatingCallRunsOncePerUpdateAndCatchesUpLater)
{
    const double start = time->GetCurTime();
    Schedule("tick", kRunDynamicFrameRate, 0.0f, 0.1f);
    Frame(0.52);  // five repeat periods later
    for (int i = 0; i < 3; ++i)
        g_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string>(3, "tick"))) << "once per update, no clean-up while repeating";
    double due = 0.0;
    g_Manager->ForEachCall([&](const DelayedCallManager::Callback& c) { due = c.time; });
    EXPECT_NEAR(due, start + 0.3, 1e-6);
}

TEST_F(DelayedCallTest, ACallOfAGoneObjectOnlyCleansUpAndCancellingCleansUp)
{
    Schedule("gone", kRunDynamicFrameRate, 0.0f);
    Palvo::GameObject* other = MakeGameObject("other");
    g_Manager->ScheduleCall(&Call, other->GetInstanceID(), const_cast<char*>("a"), &Cleanup, kRunDynamicFrameRate, 5.0f, 0.0f);
    g_Manager->ScheduleCall(&Call, other->GetInstanceID(), const_cast<char*>("b"), &Cleanup, kRunDynamicFrameRate, 5.0f, 0.0f);
    DestroyObjectImmediate(target);
    g_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"cleanup gone"}));
    g_Manager->CancelCallsOfObject(other->GetInstanceID(), &Call, nullptr);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"cleanup gone", "cleanup a", "cleanup b"}));
    EXPECT_EQ(g_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, ClearingRunsOnlyTheClearAllCallsOfLiveObjects)
{
    Schedule("kept", kRunDynamicFrameRate | kRunOnClearAll, 10.0f);
    Schedule("plain", kRunDynamicFrameRate, 10.0f);
    g_Manager->CleanupBeforeDestroy();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"kept", "cleanup kept", "cleanup plain"}));
    EXPECT_EQ(g_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, DestroyObjectDelayedDestroysAfterTheDelay)
{
    const int32_t id = target->GetInstanceID();
    DestroyObjectDelayed(target, 0.1f);
    g_Manager->ForEachCall([](const DelayedCallManager::Callback& c) { EXPECT_EQ(c.mode, 67); });
    g_Manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(IsAlive(id));
    Frame(0.2);
    g_Manager->Update(kRunDynamicFrameRate);
    EXPECT_FALSE(IsAlive(id));
}
