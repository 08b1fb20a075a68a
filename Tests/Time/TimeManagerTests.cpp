#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Time/TimeManager.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

namespace
{
double g_Now;
double FakeClock() { return g_Now; }

class TimeManagerTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        g_Now = 0.0;
        TimeManager::SetRealtimeSource(&FakeClock);
        time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        time->OnAfterLoad(kDefaultAwakeFromLoad);
        time->ResetTime(true);
    }
    void TearDown() override
    {
        TimeManager::SetRealtimeSource(nullptr);
        TimeManager::SetFixedRateClock(nullptr, 0);
        ObjectModelTest::TearDown();
    }

    // One frame at realtime `now`: the update, then the fixed-step loop; answers the steps run.
    int Frame(double now)
    {
        g_Now = now;
        time->Update();
        int steps = 0;
        while (time->StepFixedTime())
        {
            EXPECT_TRUE(time->IsInsideFixedStep());
            EXPECT_EQ(time->GetCurTime(), time->GetFixedTime().m_CurFrameTime);
            ++steps;
        }
        EXPECT_FALSE(time->IsInsideFixedStep());
        EXPECT_EQ(time->GetCurTime(), time->GetDynamicTime().m_CurFrameTime);
        return steps;
    }

    TimeManager* time = nullptr;
};
}

TEST_F(TimeManagerTest, FirstFrameAfterResetKeepsGameTimeAtZeroWhileRealtimeRuns)
{
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);  // play mode starts with one nominal step
    EXPECT_FLOAT_EQ(time->GetActiveTime().m_InvDeltaTime, 50.0f);

    g_Now = 1.25;
    time->Update();
    EXPECT_EQ(time->GetFrameCount(), 1);
    EXPECT_EQ(time->GetRenderFrameCount(), 1);
    EXPECT_DOUBLE_EQ(time->GetRealtimeAtFrameStart(), 1.25);
    EXPECT_DOUBLE_EQ(time->GetUnscaledDeltaTime(), 1.25);
    EXPECT_EQ(time->GetCurTime(), 0.0);

    // The next frame advances by one scaled nominal step, however long it took.
    g_Now = 3.0;
    time->Update();
    EXPECT_DOUBLE_EQ(time->GetCurTime(), static_cast<double>(0.02f));
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_DOUBLE_EQ(time->GetUnscaledDeltaTime(), 1.75);
}

TEST_F(TimeManagerTest, FixedStepsPerFrameFollowScaleClampAndResets)
{
    struct Case
    {
        const char* name;
        float timeScale;
        std::vector<double> frames;  // realtime of each frame
        std::vector<int> steps;      // fixed steps run in each frame
    };
    const Case cases[] = {
        // first frame: the immediate step at fixed time 0; then one nominal step; then 0.09 s of
        // game time; then a 2 s hitch clamped to 1/3 s; then 0.1 s measured from the shifted zero
        {"scale 1 with a hitch", 1.0f, {0.0, 0.5, 0.59, 2.59, 2.69}, {1, 1, 4, 17, 5}},
        {"scale 0 runs only the first step", 0.0f, {0.0, 0.5, 1.0, 5.0}, {1, 0, 0, 0}},
        {"scale 2 doubles game time", 2.0f, {0.0, 0.5, 0.555}, {1, 2, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        time->SetTimeScale(c.timeScale);
        time->ResetTime(true);
        std::vector<int> steps;
        for (double now : c.frames)
            steps.push_back(Frame(now));
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(TimeManagerTest, AClampedFrameShiftsGameTimeForGood)
{
    Frame(0.0);
    Frame(0.5);
    Frame(0.6);
    const double before = time->GetCurTime();
    Frame(2.6);
    EXPECT_NEAR(time->GetCurTime() - before, 1.0 / 3.0, 1e-6);
    Frame(2.7);  // no catching up on the 5/3 s lost
    EXPECT_NEAR(time->GetCurTime() - before, 1.0 / 3.0 + 0.1, 1e-6);
}

TEST_F(TimeManagerTest, StepSizesAtTheEdges)
{
    Frame(0.0);
    Frame(0.5);
    // Scale 1: exactly the elapsed realtime, without rounding through 32 bits.
    Frame(0.5 + 0.123456789012345);
    EXPECT_EQ(time->GetCurTime(), 0.5 + 0.123456789012345 - (0.5 - static_cast<double>(0.02f)));
    // A frame no longer than the shortest step advances by the shortest step.
    const double before = time->GetCurTime();
    Frame(g_Now);
    EXPECT_DOUBLE_EQ(time->GetCurTime() - before, static_cast<double>(0.00001f));
}

TEST_F(TimeManagerTest, SmoothedDeltaStartsAtTheFirstMeasuredDelta)
{
    Frame(0.0);
    Frame(0.5);
    Frame(0.6);
    EXPECT_FLOAT_EQ(time->GetSmoothDeltaTime(), time->GetDeltaTime());
    Frame(0.9);
    // weight 0.36: the new delta weighs 0.2 / 0.36
    const float share = 0.2f / 0.36f;
    EXPECT_NEAR(time->GetSmoothDeltaTime(), (1.0f - share) * 0.1f + share * 0.3f, 1e-5f);
}

TEST_F(TimeManagerTest, AfterAPauseTheNextFrameAdvancesOneScaledNominalStep)
{
    time->SetTimeScale(0.5f);
    Frame(0.0);
    Frame(0.5);
    Frame(0.6);
    const double before = time->GetCurTime();
    time->MarkFirstFrameAfterReset();
    Frame(60.6);  // a minute paused
    EXPECT_DOUBLE_EQ(time->GetCurTime() - before, static_cast<double>(0.5f * 0.02f));
    Frame(60.7);
    EXPECT_NEAR(time->GetCurTime() - before, 0.01 + 0.05, 1e-6);
}

TEST_F(TimeManagerTest, LevelLoadResetSkipsOneFrameAndRemembersTheOffset)
{
    Frame(0.0);
    Frame(0.5);
    Frame(0.7);
    const double t = time->GetCurTime();
    time->ResetLevelLoadTime();
    EXPECT_EQ(time->GetLevelLoadOffset(), -t);
    Frame(5.0);
    EXPECT_EQ(time->GetCurTime(), t);
    Frame(6.0);
    EXPECT_DOUBLE_EQ(time->GetCurTime(), t + static_cast<double>(0.02f));
}

TEST_F(TimeManagerTest, ConsistencyKeepsTheTimestepsInRange)
{
    struct Case
    {
        float fixed, maximum;
        float expectedFixed, expectedMaximum;
    };
    const Case cases[] = {
        {0.0f, 0.3f, 0.0001f, 0.3f},
        {100.0f, 0.3f, 10.0f, 10.0f},
        {0.05f, 0.01f, 0.05f, 0.05f},
        {0.02f, 0.25f, 0.02f, 0.25f},
    };
    for (const Case& c : cases)
    {
        time->SetFixedDeltaTime(c.fixed);
        time->SetMaximumDeltaTime(c.maximum);
        time->CheckConsistency();
        EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), c.expectedMaximum);
    }
    time->SetFixedDeltaTime(0.04f);
    EXPECT_FLOAT_EQ(time->GetFixedTime().m_InvDeltaTime, 25.0f);
    EXPECT_FLOAT_EQ(time->GetFixedTime().m_SmoothDeltaTime, 0.04f);
}

TEST_F(TimeManagerTest, SerializesItsThreeSettingsInOrder)
{
    FieldRecorder recorder;
    time->Transfer(recorder);
    EXPECT_EQ(recorder.fields, (std::vector<std::string>{"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"}));

    time->SetTimeScale(3.0f);
    time->ResetToDefaults();
    EXPECT_FLOAT_EQ(time->GetTimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), 0.33333334f);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.02f);
}

namespace
{
std::vector<int> g_Hooks;
template<int Slot>
void Record(int) { g_Hooks.push_back(Slot); }
}

TEST_F(TimeManagerTest, ThePlayerLoopRunsTheFixedStepsAndReportsTheirCount)
{
    SetManagerByIndex(kTimeManager, time);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.hooks[4] = &Record<4>;
    hooks.hooks[6] = &Record<6>;
    hooks.hooks[31] = &Record<31>;
    time->ResetTime(true);

    g_Now = 0.0;
    PlayerLoop(false, false, nullptr);  // the immediate first step
    g_Now = 0.5;
    PlayerLoop(false, false, nullptr);  // one nominal step
    g_Now = 0.59;
    g_Hooks.clear();
    PlayerLoop(false, false, nullptr);
    EXPECT_EQ(GetPlayerLoopTimings().fixedUpdateCount, 4);
    EXPECT_EQ(std::count(g_Hooks.begin(), g_Hooks.end(), 31), 4);
    EXPECT_EQ(std::count(g_Hooks.begin(), g_Hooks.end(), 6), 1) << "only the frame's first step";
    EXPECT_EQ(std::count(g_Hooks.begin(), g_Hooks.end(), 4), 0);
    EXPECT_EQ(time->GetFrameRateLimit(), 0);  // no vSync: the manager stores 0

    time->SetTimeScale(0.0f);
    g_Hooks.clear();
    g_Now = 0.7;
    PlayerLoop(false, false, nullptr);
    EXPECT_EQ(GetPlayerLoopTimings().fixedUpdateCount, 0);
    EXPECT_EQ(g_Hooks, std::vector<int>{4});

    hooks.hooks[4] = hooks.hooks[6] = hooks.hooks[31] = nullptr;
    SetManagerByIndex(kTimeManager, nullptr);
}

namespace
{
int64_t g_Ticks;
int64_t FakeTicks() { return g_Ticks; }
}

// At a fixed rate every frame is one tick: game time is (frame count - 1) / rate divided from the
// whole count, however the double clock jumps, past the maximum timestep too; realtime counts
// ticks. A scale change steps by the scaled tick and counts whole ticks again from there.
TEST_F(TimeManagerTest, AFixedRateClockStepsEveryFrameByExactlyOneTick)
{
    for (const int rate : {50, 60, 7, 2})
    {
        TimeManager::SetFixedRateClock(&FakeTicks, rate);
        g_Ticks = 0;
        time->SetTimeScale(1.0f);
        time->ResetTime(true);
        const float tick = static_cast<float>(1.0 / rate);
        EXPECT_EQ(time->GetDeltaTime(), tick) << rate << ": the first frame is one tick long too";
        for (int64_t k = 1; k <= 200000; ++k)
        {
            g_Ticks = k - 1;
            g_Now = (k % 3 == 0) ? 1000.0 * k : 0.5;  // a clock no frame may follow
            time->Update();
            ASSERT_EQ(time->GetFrameCount(), k);
            ASSERT_EQ(time->GetCurTime(), static_cast<double>(k - 1) / rate) << rate << " frame " << k;
            ASSERT_EQ(time->GetDeltaTime(), tick) << rate << " frame " << k;
            ASSERT_EQ(time->GetRealtimeAtFrameStart(), static_cast<double>(k - 1) / rate);
            ASSERT_EQ(time->GetUnscaledDeltaTime(), k == 1 ? 0.0 : 1.0 / rate);
        }
        EXPECT_EQ(time->GetRealtime(), static_cast<double>(199999) / rate);

        const double before = time->GetCurTime();
        time->SetTimeScale(0.5f);
        ++g_Ticks;
        time->Update();
        EXPECT_EQ(time->GetCurTime(), before + 0.5 / rate);
        EXPECT_EQ(time->GetDeltaTime(), static_cast<float>(0.5 / rate));
        time->SetTimeScale(1.0f);
        for (int k = 1; k <= 3; ++k)
        {
            ++g_Ticks;
            time->Update();
            EXPECT_EQ(time->GetCurTime(), (before + 0.5 / rate) + static_cast<double>(k) / rate);
            EXPECT_EQ(time->GetDeltaTime(), tick);
        }
    }
    TimeManager::SetFixedRateClock(nullptr, 0);
    time->ResetTime(true);
    EXPECT_EQ(time->GetDeltaTime(), 0.02f) << "off again: the nominal step";
}

// 50 frames a second with the default fixed timestep: one fixed step in every frame but the first
// (which takes the first step at time 0), at fixed times k x 0.02 in single-precision steps.
TEST_F(TimeManagerTest, AtFiftyFramesASecondEachFrameRunsOneFixedStep)
{
    TimeManager::SetFixedRateClock(&FakeTicks, 50);
    g_Ticks = 0;
    time->ResetTime(true);
    std::vector<int> steps;
    for (int k = 1; k <= 500; ++k)
    {
        g_Ticks = k - 1;
        steps.push_back(Frame(0.0));
    }
    TimeManager::SetFixedRateClock(nullptr, 0);
    EXPECT_EQ(steps, std::vector<int>(500, 1));
}
