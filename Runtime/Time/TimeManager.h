#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"

// One time state: the frame times in seconds of game time and the deltas derived from them.
struct TimeHolder
{
    double m_CurFrameTime;
    double m_LastFrameTime;
    float m_DeltaTime;
    float m_SmoothDeltaTime;
    float m_SmoothingWeight;
    float m_InvDeltaTime;
};

// The engine's clocks: the dynamic time advanced once per frame, the fixed time advanced in fixed
// steps, and the active time every reader sees (the fixed state inside a fixed step).
class TimeManager : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(TimeManager, GlobalGameManager, 5)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr float kDefaultFixedTimestep = 0.02f;
    static constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;

    TimeManager(int32_t memoryLabel, ObjectCreationMode mode);
    ~TimeManager() override = default;

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep");
        transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
        transfer.Transfer(m_TimeScale, "m_TimeScale");
    }

    // The slot after the manager slots: once per frame, from UpdateTime.
    virtual void Update();

    void ResetTime(bool playMode);
    // The loop condition of the player loop's fixed-step loop.
    bool StepFixedTime();
    void MarkFirstFrameAfterReset() { m_FirstFrameAfterReset = true; }
    void ResetLevelLoadTime();
    // Realtime seconds since the last reset.
    double GetRealtime() const;

    // Readers.
    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }
    const TimeHolder& GetFixedTime() const { return m_FixedTime; }
    double GetCurTime() const { return m_ActiveTime.m_CurFrameTime; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    void SetFixedDeltaTime(float timestep);
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    void SetMaximumDeltaTime(float maximum) { m_MaximumTimestep = maximum; }
    float GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetRealtimeAtFrameStart() const { return m_RealtimeStartOfFrame; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    double GetLevelLoadOffset() const { return m_LevelLoadOffset; }
    bool IsInsideFixedStep() const { return m_InsideFixedStep; }
    int GetFrameRateLimit() const { return m_FrameRateLimit; }
    void SetFrameRateLimit(int rate) { m_FrameRateLimit = rate; }

    // Where realtime comes from: seconds since the platform clock's first call by default.
    typedef double (*RealtimeSource)();
    static void SetRealtimeSource(RealtimeSource source);
    // A clock of whole ticks at a fixed rate (the headless player's frames at a fixed frame
    // rate), which takes the place of the realtime source while set: realtime is counted in
    // ticks, and every frame but the very first after a reset or a level load advances game time
    // by exactly the time scale over the rate, however long the frame took. With the time scale
    // at 1 the frame whose count is k (from the reset) reads (k - 1) / rate, divided in double
    // from the whole count. Null or a rate below 1 turns it off.
    typedef int64_t (*TickSource)();
    static void SetFixedRateClock(TickSource ticks, int32_t ticksPerSecond);

private:
    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrame;
    bool m_FirstFrameAfterReset;
    bool m_FirstFixedFrame;
    int32_t m_FrameCount;
    int32_t m_RenderFrameCount;
    double m_ZeroTime;
    double m_StartTime;
    double m_LevelLoadOffset;
    double m_RealtimeStartOfFrame;
    double m_UnscaledDeltaTime;
    bool m_InsideFixedStep;
    // The fixed-rate clock's state: ticks at the reset and at the frame's start, and game time as
    // a base plus whole steps.
    int64_t m_StartTicks;
    int64_t m_FrameStartTicks;
    double m_FixedRateBase;
    int64_t m_FixedRateSteps;
    float m_TimeScale;
    float m_MaximumTimestep;
    int32_t m_FrameRateLimit;
};

TimeManager& GetTimeManager();
// Null while the global managers are not loaded.
TimeManager* GetTimeManagerPtr();
