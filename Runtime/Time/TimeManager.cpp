/*
 * Turns a clock into game time that is scaled, clamped and smoothed, in variable frames and fixed
 * steps. Update advances the dynamic time once a frame; StepFixedTime must then be called until it
 * returns false, each true standing for one fixed step to run. m_ActiveTime is a copy of whichever
 * time is current, so it holds fixed time inside a step and frame time again after the false. With
 * a fixed-rate clock, a frame that moves game time lasts one tick times the scale, however many
 * ticks went by. The clock sources are shared by all managers.
 */
#include "Runtime/Time/TimeManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Platform/System/PlatformSystem.h"

PALVO_IMPLEMENT_CLASS(TimeManager)
PALVO_IMPLEMENT_TRANSFERS(TimeManager)

namespace
{
TimeManager::RealtimeSource s_RealtimeSource = &PalvoGetTimeSinceStartup;
TimeManager::TickSource s_TickSource = nullptr;
int32_t s_TicksPerSecond = 0;

bool FixedRate()
{
    return s_TickSource != nullptr && s_TicksPerSecond > 0;
}

int64_t Ticks()
{
    return FixedRate() ? s_TickSource() : 0;
}

// Whole ticks as seconds, divided once: a count of N ticks at N a second is exactly 1.
double TickSeconds(int64_t ticks)
{
    return static_cast<double>(ticks) / static_cast<double>(s_TicksPerSecond);
}

double Now()
{
    return FixedRate() ? TickSeconds(s_TickSource()) : s_RealtimeSource();
}

constexpr float kMinimumFixedTimestep = 0.0001f;
constexpr float kMaximumFixedTimestep = 10.0f;
constexpr float kShortestStep = 0.00001f;
}

void TimeManager::SetRealtimeSource(RealtimeSource source)
{
    s_RealtimeSource = source != nullptr ? source : &PalvoGetTimeSinceStartup;
}

void TimeManager::SetFixedRateClock(TickSource ticks, int32_t ticksPerSecond)
{
    // The clock needs both a source and a positive rate; with either missing, Now falls back to
    // the realtime source. Start values are taken in ResetTime, so set the clock before that runs.
    s_TickSource = ticksPerSecond > 0 ? ticks : nullptr;
    s_TicksPerSecond = ticks != nullptr && ticksPerSecond > 0 ? ticksPerSecond : 0;
}

TimeManager::TimeManager(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode)
{
    std::memset(&m_FixedTime, 0, sizeof(m_FixedTime));
    std::memset(&m_DynamicTime, 0, sizeof(m_DynamicTime));
    std::memset(&m_ActiveTime, 0, sizeof(m_ActiveTime));
    m_InsideFixedStep = false;
    // Must come before ResetTime, which divides by it.
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    m_FrameRateLimit = -1;
    // ResetToDefaults or loading give these their values; start from the defaults, not garbage.
    m_TimeScale = 1.0f;
    m_MaximumTimestep = kDefaultMaximumTimestep;
    ResetTime(IsPlayMode());
}

void TimeManager::OnAfterLoad(int mode)
{
    (void)mode;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
}

void TimeManager::CheckConsistency()
{
    float& fixed = m_FixedTime.m_DeltaTime;
    // Written as negated comparisons so that a NaN in the data also ends up in range.
    if (!(fixed >= kMinimumFixedTimestep))
        fixed = kMinimumFixedTimestep;
    if (fixed > kMaximumFixedTimestep)
        fixed = kMaximumFixedTimestep;
    // Keeps the longest frame at least one fixed step long: a step of 0.5 lifts a maximum of 0.3
    // to 0.5.
    if (m_MaximumTimestep < fixed)
        m_MaximumTimestep = fixed;
}

void TimeManager::ResetToDefaults()
{
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    m_TimeScale = 1.0f;
    m_MaximumTimestep = kDefaultMaximumTimestep;
}

void TimeManager::SetFixedDeltaTime(float timestep)
{
    m_FixedTime.m_DeltaTime = timestep;
    // Range first, inverse second: a timestep of 0 becomes 0.0001 here, so the inverse is about
    // 10000 and not infinite.
    CheckConsistency();
    OnAfterLoad(kDefaultAwakeFromLoad);
}

void TimeManager::ResetTime(bool playMode)
{
    m_FixedTime.m_CurFrameTime = 0.0;
    m_FixedTime.m_LastFrameTime = 0.0;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;

    m_DynamicTime.m_CurFrameTime = 0.0;
    m_DynamicTime.m_LastFrameTime = 0.0;
    m_DynamicTime.m_DeltaTime = playMode ? 0.02f : 0.0f;
    m_DynamicTime.m_SmoothDeltaTime = 0.0f;
    m_DynamicTime.m_SmoothingWeight = 0.0f;
    m_DynamicTime.m_InvDeltaTime = playMode ? 50.0f : 0.0f;
    // At a fixed rate a frame is known to last one tick, the first one too.
    if (FixedRate() && playMode)
    {
        m_DynamicTime.m_DeltaTime = static_cast<float>(TickSeconds(1));
        m_DynamicTime.m_InvDeltaTime = static_cast<float>(s_TicksPerSecond);
    }

    m_ActiveTime = m_DynamicTime;
    m_FirstFrame = true;
    m_FirstFrameAfterReset = true;
    m_FirstFixedFrame = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_ZeroTime = m_StartTime = Now();
    m_StartTicks = m_FrameStartTicks = Ticks();
    m_FixedRateBase = 0.0;
    m_FixedRateSteps = 0;
    m_RealtimeStartOfFrame = 0.0;
    m_UnscaledDeltaTime = 0.0;
    m_LevelLoadOffset = 0.0;
}

double TimeManager::GetRealtime() const
{
    return FixedRate() ? TickSeconds(Ticks() - m_StartTicks) : Now() - m_StartTime;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    const double now = Now();
    if (FixedRate())
    {
        const int64_t ticks = Ticks();
        m_UnscaledDeltaTime = TickSeconds(ticks - m_FrameStartTicks);
        m_RealtimeStartOfFrame = TickSeconds(ticks - m_StartTicks);
        m_FrameStartTicks = ticks;
    }
    else
    {
        const double realtime = now - m_StartTime;
        m_UnscaledDeltaTime = realtime - m_RealtimeStartOfFrame;
        m_RealtimeStartOfFrame = realtime;
    }

    // No game time passes in the very first frame.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    const double last = m_DynamicTime.m_CurFrameTime;
    double current;
    float delta = 0.0f;
    const bool fixedRate = FixedRate();
    if (fixedRate)
    {
        // Whole steps from a base while the scale is 1, so k frames read k steps exactly.
        if (m_TimeScale == 1.0f)
            current = m_FixedRateBase + TickSeconds(++m_FixedRateSteps);
        else
        {
            // Time at another scale does not add up in whole ticks, so the base follows it and
            // counting starts afresh once the scale is 1 again.
            current = last + static_cast<double>(m_TimeScale) / static_cast<double>(s_TicksPerSecond);
            m_FixedRateBase = current;
            m_FixedRateSteps = 0;
        }
        delta = static_cast<float>(static_cast<double>(m_TimeScale) / static_cast<double>(s_TicksPerSecond));
    }
    else if (m_FirstFrameAfterReset)
        current = last + static_cast<double>(m_TimeScale * 0.02f);
    else
    {
        // m_ZeroTime is the clock reading at which game time would be 0, so step is the real time
        // since the last frame. At scale 1 with last 1, m_ZeroTime 10, now 13 and a maximum of
        // 0.5, step is 2 and current becomes 1.5. m_ZeroTime then moves to 11.5, and a frame at
        // 13.016 sees a step of 0.016.
        const double elapsed = now - m_ZeroTime;
        const double step = elapsed - last;
        if (step > m_MaximumTimestep)
            current = last + static_cast<double>(m_TimeScale * m_MaximumTimestep);
        else if (step < kShortestStep)
            current = last + static_cast<double>(m_TimeScale * kShortestStep);
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            current = elapsed;
        else
            current = last + static_cast<double>(m_TimeScale * static_cast<float>(step));
    }

    m_DynamicTime.m_LastFrameTime = last;
    m_DynamicTime.m_CurFrameTime = current;
    m_DynamicTime.m_DeltaTime = fixedRate ? delta : static_cast<float>(current - last);
    // At a scale of 0 the delta is 0, and the inverse falls back to 1 instead of dividing by zero.
    m_DynamicTime.m_InvDeltaTime = m_DynamicTime.m_DeltaTime > kShortestStep ? 1.0f / m_DynamicTime.m_DeltaTime : 1.0f;

    TimeHolder& t = m_DynamicTime;
    // From 0 the weight rises through 0.2, 0.36 and 0.488 towards 1, so share falls from 1 through
    // 0.56 and 0.41 towards 0.2. The first frame thus replaces the old average outright.
    t.m_SmoothingWeight = t.m_SmoothingWeight * 0.8f + 0.2f;
    const float share = 0.2f / t.m_SmoothingWeight;
    t.m_SmoothDeltaTime = (1.0f - share) * t.m_SmoothDeltaTime + share * t.m_DeltaTime;

    m_ActiveTime = m_DynamicTime;
    // A clamped frame shifts game time against realtime for good: there is no catching up.
    m_ZeroTime = now - current;

    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        // Gives the next frame a share of 1, so the assumed first step drops out of the average.
        m_DynamicTime.m_SmoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    // With a step of 0.02 and a frame time of 0.05, the first three calls run steps at 0, 0.02 and
    // 0.04; the fourth returns false because 0.06 lies beyond. The remaining 0.01 counts towards
    // the next frame. The very first step runs at 0 even when no game time has passed.
    if (m_FixedTime.m_CurFrameTime + m_FixedTime.m_DeltaTime > m_DynamicTime.m_CurFrameTime)
    {
        if (!m_FirstFixedFrame)
        {
            m_ActiveTime = m_DynamicTime;
            m_InsideFixedStep = false;
            return false;
        }
        m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
    }
    else
    {
        m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
        if (!m_FirstFixedFrame)
            m_FixedTime.m_CurFrameTime += m_FixedTime.m_DeltaTime;
    }
    m_ActiveTime = m_FixedTime;
    m_InsideFixedStep = true;
    m_FirstFixedFrame = false;
    return true;
}

void TimeManager::ResetLevelLoadTime()
{
    // Added to the current frame time, this offset gives 0. The flags make the next Update pass no
    // game time and the one after take a preset step, so time spent loading is not counted.
    m_LevelLoadOffset = -m_DynamicTime.m_CurFrameTime;
    m_FirstFrame = true;
    m_FirstFrameAfterReset = true;
}

TimeManager& GetTimeManager()
{
    return *GetTimeManagerPtr();
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(kTimeManager));
}
