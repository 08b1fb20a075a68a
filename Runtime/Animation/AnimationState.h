#pragma once

// The playing state of one clip in a legacy animation component: time and how it wraps, weight
// and fades, and which of the clip's events are due.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"

class Object;
class Transform;
struct AnimationEvent;

// Wrap modes of legacy states (a clip's or the component's m_WrapMode).
enum AnimationWrapMode : int32_t
{
    kAnimationWrapDefault = 0,
    kAnimationWrapOnce = 1,
    kAnimationWrapLoop = 2,
    kAnimationWrapPingPong = 4,
    kAnimationWrapClampForever = 8,
};

bool IsKnownAnimationWrapMode(int32_t mode);
float WrapTime(float start, float stop, int32_t mode, double t);

// How one event of a legacy state reaches the scripts of the component's game object; installed
// by the module that runs scripts. Without one, events call nothing.
typedef bool (*LegacyAnimationEventFunction)(AnimationEvent& event, Object& component, AnimationState* state);
void SetLegacyAnimationEventFunction(LegacyAnimationEventFunction function);
LegacyAnimationEventFunction GetLegacyAnimationEventFunction();

class AnimationState
{
public:
    enum Flags : uint16_t
    {
        kFading = 0x0001,
        kEnabled = 0x0002,
        kStopWhenFaded = 0x0004,
        kQueuedCopy = 0x0008,
        kOwnsCurves = 0x0010,
        kAutoFadeOutStarted = 0x0020,
        kRemoveAfterStop = 0x0040,
        kHasEvents = 0x0080,
        kInitialFlag = 0x0100,
        kCursorSearch = 0x0200,
        kCursorNoneAhead = 0x0400,
        kCursorStateMask = 0x0600,
    };
    // Bits of the dirty word.
    enum : int32_t
    {
        kDirtyRebind = 1,
        kDirtyResort = 2,
    };
    // Just above the 0.0001 sampling threshold.
    static constexpr float kFinalSampleWeight = 1.001e-4f;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, int32_t wrapMode, bool initialFlag, double globalTime);
    // 1 when the state stopped during this update.
    int UpdateTime(Object* component, double globalTime);
    int UpdateAnimationState(Object* component, double globalTime) { return UpdateTime(component, globalTime); }

    void SetTime(double t);
    void SetWrapMode(int32_t mode);
    void SetEnabled(bool enabled);
    void Stop();
    void FadeTo(float target, float duration, bool stopWhenFaded);
    void SetWeightNow(float weight, bool stopWhenFaded);
    void SetWeight(bool stopWhenFaded, float weight) { SetWeightNow(weight, stopWhenFaded); }
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    void SetSpeed(float speed)
    {
        m_Speed = speed;
        m_PlaybackSpeed = speed;
        SetWrapMode(m_WrapMode);
    }
    void SetPlaybackSpeed(float speed) { m_PlaybackSpeed = speed; }
    void SetLayer(int32_t layer) { m_Layer = layer; }
    void SetBlendMode(int32_t mode) { m_BlendMode = mode; }

    // Curves: one slot per bound curve.
    void AllocateCurves(size_t count);
    void ShareCurves(AnimationState& other);
    void ShareCurvesWith(AnimationState& other) { ShareCurves(other); }
    void FreeCurves();
    void ReleaseCurves() { FreeCurves(); }
    void** GetCurves() const { return m_Curves; }

    // Mixing transforms: when any, the only transforms this state animates.
    void AddMixingTransform(Transform& transform, bool recursive);
    bool IsMixingTransform(const Transform& transform) const;
    bool ShouldMixTransform(const Transform& transform) const { return IsMixingTransform(transform); }

    void BeginFinalSample();
    void EndFinalSample();
    void PrepareFinalSample() { BeginFinalSample(); }
    void RestoreAfterFinalSample() { EndFinalSample(); }

    // Clip-change notification (the clip loaded again, or goes away).
    static void OnClipChanged(AnimationClip* clip, AnimationClipStateList& states);
    static void InstallClipCallback();
    static void RemoveClipCallback();

    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    bool HasFlag(uint16_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint16_t flag, bool on) { m_Flags = on ? static_cast<uint16_t>(m_Flags | flag) : static_cast<uint16_t>(m_Flags & ~flag); }
    uint16_t GetFlags() const { return m_Flags; }
    float GetWeight() const { return m_Weight; }
    float GetWrappedTime() const { return m_WrappedTime; }
    double GetTime() const { return m_Time; }
    double GetLastGlobalTime() const { return m_LastGlobalTime; }
    int32_t GetLayer() const { return m_Layer; }
    float GetSpeed() const { return m_Speed; }
    float GetPlaybackSpeed() const { return m_PlaybackSpeed; }
    float GetEndTime() const { return m_EndTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    float GetFadeTarget() const { return m_FadeTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetStopTime() const { return m_StopTime; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    int32_t GetBlendMode() const { return m_BlendMode; }
    float GetClipStart() const { return m_ClipStart; }
    float GetClipStop() const { return m_ClipStop; }
    AnimationClip* GetClip() const { return m_Clip; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    int32_t GetDirtyBits() const { return m_DirtyBits; }
    void SetDirtyBits(int32_t bits) { m_DirtyBits = bits; }
    int32_t GetEventCursor() const { return m_EventCursor; }

    // The script-visible object's GC handle, kept by the state and freed with it.
    uint64_t GetManagedHandle() const { return m_ManagedHandle; }
    void SetManagedHandle(uint64_t handle) { m_ManagedHandle = handle; }
    // How the script host lets go of a state's managed object (clears its pointer, frees the handle).
    typedef void (*ReleaseManagedFunction)(AnimationState& state, uint64_t handle);
    static void SetReleaseManagedFunction(ReleaseManagedFunction function);

private:
    int FadeStep(bool instant, float dt);
    int UpdateFading(float dt);
    // The event walk to x in a direction; false when a called script set the time.
    bool FireEventsTo(Object* component, float x, bool forward);

    uint64_t m_ManagedHandle = 0;
    void** m_Curves = nullptr;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    int32_t m_Layer = 0;
    float m_Speed = 1.0f;
    float m_PlaybackSpeed = 1.0f;
    float m_EndTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_FadeTarget = 0.0f;
    uint16_t m_Flags = 0;
    int32_t m_EventCursor = -1;
    int32_t m_DirtyBits = 3;
    int32_t m_WrapMode = 0;
    int32_t m_BlendMode = 0;
    float m_FadeSpeed = 0.0f;
    float m_StopTime = 0.0f;
    float m_SavedWeight = 0.0f;
    float m_ClipStart = 0.0f;
    float m_ClipStop = 0.0f;
    AnimationClip* m_Clip = nullptr;
    AnimationClipStateNode m_ClipLink;
    std::string m_Name;
    std::string m_ParentName;
    struct MixingTransform
    {
        int32_t transformID;
        bool recursive;
    };
    std::vector<MixingTransform> m_MixingTransforms;
    // Counts SetTime calls, so an update sees whether a called script set the time.
    uint32_t m_TimeSets = 0;
};
