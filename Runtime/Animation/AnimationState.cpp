/*
 * Plays one legacy animation clip: keeps its time, wraps it into the clip's range, fires the
 * events it passes and fades its weight. Init ties the state to a clip and resets playback, after
 * which UpdateTime does one step, firing events through FireEventsTo before UpdateFading moves the
 * weight. When a fade ends in a stop, the step returns 1 and the last pose time is kept for
 * BeginFinalSample and EndFinalSample. Scripts called by events can change the state in the middle
 * of a step, which m_TimeSets reveals. The state is also linked into its clip's list so that
 * OnClipChanged can reach it.
 */
#include "Runtime/Animation/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Both functions are shared by all states; while one is null, its call is skipped.
LegacyAnimationEventFunction s_EventFunction = nullptr;
AnimationState::ReleaseManagedFunction s_ReleaseManaged = nullptr;

// Falls back to 0 when there is no time manager.
double StateTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}
}  // namespace

void SetLegacyAnimationEventFunction(LegacyAnimationEventFunction function) { s_EventFunction = function; }
LegacyAnimationEventFunction GetLegacyAnimationEventFunction() { return s_EventFunction; }
void AnimationState::SetReleaseManagedFunction(ReleaseManagedFunction function) { s_ReleaseManaged = function; }

bool IsKnownAnimationWrapMode(int32_t mode)
{
    return mode == kAnimationWrapDefault || mode == kAnimationWrapOnce || mode == kAnimationWrapLoop || mode == kAnimationWrapPingPong ||
           mode == kAnimationWrapClampForever;
}

// Maps an unbounded time into the clip's range. Default and unknown modes return the time
// unwrapped.
float WrapTime(float start, float stop, int32_t mode, double t)
{
    if (mode != kAnimationWrapOnce && mode != kAnimationWrapClampForever && mode != kAnimationWrapLoop && mode != kAnimationWrapPingPong)
        return static_cast<float>(t);
    // The stop time itself is excluded, so a loop at exactly stop goes back to start.
    if (t >= start && t < stop)
        return static_cast<float>(t);
    if (mode == kAnimationWrapOnce || mode == kAnimationWrapClampForever)
        return t >= stop ? stop : start;
    const double length = static_cast<double>(stop) - start;
    // Catches empty and reversed ranges, and NaN lengths, before the divisions below.
    if (!(length > 0.0))
        return start;
    const double x = t - start;
    // For a clip from 1 to 3 at time 6, x is 5 and two whole lengths are removed, giving 2. The
    // floor makes times before the start wrap as well: time 0 also gives 2.
    if (mode == kAnimationWrapLoop)
        return static_cast<float>(start + (x - length * std::floor(x / length)));
    // One period is two lengths, there and back. For a clip from 0 to 2, time 3 gives 1 on the way
    // back and time 5 gives 1 on the way forward again.
    return static_cast<float>(start + length - std::fabs(x - 2.0 * length * std::floor(x / (2.0 * length)) - length));
}

// The list node points back to its state, which is how OnClipChanged gets from the clip's list to
// the states.
AnimationState::AnimationState() { m_ClipLink.state = this; }

AnimationState::~AnimationState()
{
    m_MixingTransforms.clear();
    m_Name.clear();
    FreeCurves();
    // Unlinks the node before its memory goes away, or the clip's list would keep a dangling
    // entry.
    AnimationClipStateList::Remove(m_ClipLink);
    if (m_ManagedHandle != 0)
    {
        const uint64_t handle = m_ManagedHandle;
        // Cleared before the callback, so code that it runs finds no handle left to release.
        m_ManagedHandle = 0;
        if (s_ReleaseManaged != nullptr)
            s_ReleaseManaged(*this, handle);
    }
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, int32_t wrapMode, bool initialFlag, double globalTime)
{
    m_Clip = clip;
    if (clip != nullptr)
    {
        const std::pair<float, float> range = clip->GetRange();
        m_ClipStart = range.first;
        m_ClipStop = range.second;
        clip->GetLegacyStates().PushBack(m_ClipLink);
        m_Name = name;
        SetFlag(kHasEvents, !clip->m_Events.empty());
    }
    m_BlendMode = 0;
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_WrappedTime = 0.0f;
    m_EventCursor = -1;
    m_Time = 0.0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    // The speed must be set before SetWrapMode below, which picks the end time from its sign.
    m_Speed = 1.0f;
    m_PlaybackSpeed = 1.0f;
    m_Flags &= static_cast<uint16_t>(~(kFading | kEnabled | kStopWhenFaded | kQueuedCopy | kAutoFadeOutStarted | kRemoveAfterStop | kCursorStateMask));
    // Makes the first event pass look up its starting event from the wrapped time.
    m_Flags |= kCursorSearch;
    SetFlag(kInitialFlag, initialFlag);
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, 0.0);
    m_DirtyBits = 3;
}

// Modes above once never reach an end, so their end time is infinite in the direction of play.
// Otherwise it is the far end of the clip: for a range of 0 to 2, 2 when playing forward and 0
// when playing backward.
void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, mode, m_Time);
    const float infinity = std::numeric_limits<float>::infinity();
    if (mode > kAnimationWrapOnce)
        m_EndTime = m_Speed >= 0.0f ? infinity : -infinity;
    else
        m_EndTime = m_Speed >= 0.0f ? m_ClipStop : m_ClipStart;
}

// Besides moving the time, this makes the event cursor be searched again and raises m_TimeSets, by
// which a running step notices that a script has moved the state.
void AnimationState::SetTime(double t)
{
    m_Time = t;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, t);
    m_Flags = static_cast<uint16_t>((m_Flags & ~kCursorStateMask) | kCursorSearch);
    ++m_TimeSets;
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock on enabling, so that the time spent disabled does not count as one large
    // step. Enabling an enabled state leaves the clock alone.
    if (enabled && !IsEnabled())
        m_LastGlobalTime = StateTime();
    SetFlag(kEnabled, enabled);
}

// Rewinds to time 0 and ends any fade, leaving the weight as it is.
void AnimationState::Stop()
{
    // Has to be tested before the enabled flag is cleared below: only a queued copy that was
    // running is marked for removal.
    if (IsEnabled() && HasFlag(kQueuedCopy))
        m_Flags |= kRemoveAfterStop;
    m_Flags &= static_cast<uint16_t>(~(kEnabled | kFading | kStopWhenFaded | kCursorStateMask));
    m_Time = 0.0;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, 0.0);
    m_Flags |= kCursorSearch;
}

// Sets up a linear fade that FadeStep carries out. From weight 0.25 to 1 over 0.5 seconds the
// speed is 1.5 per second; a duration of 0.001 or less uses a very high speed instead of a
// division by almost zero.
void AnimationState::FadeTo(float target, float duration, bool stopWhenFaded)
{
    float speed = duration <= 0.001f ? (target - m_Weight) * 100000.0f : (target - m_Weight) / duration;
    // A faster fade already running toward (nearly) the same weight is kept.
    if (IsFading() && std::fabs(m_FadeTarget - target) < 1e-4f && std::fabs(m_FadeSpeed) > std::fabs(speed))
        speed = m_FadeSpeed;
    // A weight already at its target would give speed 0. The high positive speed makes the next
    // step end the fade at once, so that stopWhenFaded still takes effect.
    if (std::fabs(speed) <= 1e-4f)
        speed = 100000.0f;
    m_FadeSpeed = speed;
    m_FadeTarget = target;
    // Dropping the auto fade-out mark lets UpdateFading start the fade at the clip's end afresh
    // after this one.
    m_Flags &= static_cast<uint16_t>(~(kFading | kStopWhenFaded | kAutoFadeOutStarted));
    m_Flags |= kFading;
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

// Cancels a running fade. The stop flag is only stored here; FadeStep acts on it when a later fade
// ends, and FadeTo overwrites it.
void AnimationState::SetWeightNow(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    m_Flags &= static_cast<uint16_t>(~(kFading | kStopWhenFaded | kAutoFadeOutStarted));
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

// Returns 1 only if the fade ended and stopped the state. The sign of the speed tells which side
// of the target counts as arrived.
int AnimationState::FadeStep(bool instant, float dt)
{
    m_Weight += m_FadeSpeed * dt;
    const bool ended = instant || (m_FadeSpeed > 0.0f && m_Weight >= m_FadeTarget) || (m_FadeSpeed <= 0.0f && m_Weight <= m_FadeTarget);
    if (!ended)
        return 0;
    // Removes the overshoot: weight 0.9 at speed 2 for 0.1 seconds reaches 1.1 and is set back to
    // a target of 1.
    m_Weight = m_FadeTarget;
    m_Flags &= static_cast<uint16_t>(~(kFading | kAutoFadeOutStarted));
    if (!HasFlag(kStopWhenFaded))
        return 0;
    // Saved before Stop rewinds the wrapped time, because the final sample needs the pose at which
    // the state stopped.
    m_StopTime = m_WrappedTime;
    Stop();
    return 1;
}

// Starts the fade-out at the clip's end for default and once modes, or else continues a running
// fade. The automatic fade replaces any other that is under way.
int AnimationState::UpdateFading(float dt)
{
    if (!HasFlag(kAutoFadeOutStarted) && m_WrapMode <= kAnimationWrapOnce)
    {
        const float f = m_FadeOutLength;
        // How far the time has passed the fade's start. With end 2, fade length 0.5 and time 1.6,
        // the start is 1.5 and p is 0.1; from weight 1 the first step then leaves 0.8.
        const double p = m_Speed >= 0.0f ? m_Time - (static_cast<double>(m_EndTime) - f) : static_cast<double>(m_EndTime) + f - m_Time;
        if (p > 0.0)
        {
            FadeTo(0.0f, f, true);
            // Must follow FadeTo, which clears this mark; without it the fade would restart on
            // each step.
            m_Flags |= kAutoFadeOutStarted;
            // The part of this step that lies past the fade's start; the fade begins there.
            return FadeStep(f == 0.0f, static_cast<float>(p));
        }
    }
    if (IsFading())
        return FadeStep(false, dt);
    return 0;
}

// Fires the events from the cursor up to and including x. Returns false when the pass was cut
// short because a script set the time or the clip went away; callers then skip the rest of their
// step. The search relies on events sorted by ascending time.
bool AnimationState::FireEventsTo(Object* component, float x, bool forward)
{
    if (m_Clip == nullptr || !HasFlag(kHasEvents))
        return true;
    const std::vector<AnimationEvent>& events = m_Clip->m_Events;
    const int count = static_cast<int>(events.size());
    if ((m_Flags & kCursorStateMask) == kCursorSearch)
    {
        // Forward play starts at the first event at or after the wrapped time, backward play at
        // the last one at or before it. That is why UpdateTime stores the new wrapped time only
        // after firing.
        m_EventCursor = -1;
        if (forward)
        {
            for (int i = 0; i < count && m_EventCursor < 0; ++i)
                if (events[i].time >= m_WrappedTime)
                    m_EventCursor = i;
        }
        else
        {
            for (int i = count - 1; i >= 0 && m_EventCursor < 0; --i)
                if (events[i].time <= m_WrappedTime)
                    m_EventCursor = i;
        }
        m_Flags &= static_cast<uint16_t>(~kCursorStateMask);
        if (m_EventCursor < 0)
            m_Flags |= kCursorNoneAhead;
    }
    // The size is read again each time round, since a called script may have added or removed
    // events.
    while (m_EventCursor >= 0 && m_EventCursor < static_cast<int>(m_Clip->m_Events.size()))
    {
        const float eventTime = m_Clip->m_Events[m_EventCursor].time;
        if (forward ? x < eventTime : eventTime < x)
            break;
        const uint32_t timeSets = m_TimeSets;
        const float speedBefore = m_PlaybackSpeed;
        const float wrappedBefore = m_WrappedTime;
        // A copy: the called script may change the clip's events.
        AnimationEvent event = m_Clip->m_Events[m_EventCursor];
        if (s_EventFunction != nullptr && component != nullptr)
            s_EventFunction(event, *component, this);
        event.stateSender = nullptr;
        // The call may have reached OnClipChanged, which clears m_Clip when the clip goes away.
        if (m_Clip == nullptr)
            return false;
        // A changed count means that the script took over the time, so the remaining events of
        // this step no longer apply.
        if (m_TimeSets != timeSets)
        {
            const bool reversed = (speedBefore >= 0.0f) != (m_PlaybackSpeed >= 0.0f);
            if (reversed && m_WrappedTime == wrappedBefore)
            {
                // The script turned the state round on the event: carry on from there the other way.
                m_WrappedTime = eventTime;
                if (m_PlaybackSpeed == 0.0f)
                    m_Flags = static_cast<uint16_t>((m_Flags & ~kCursorStateMask) | kCursorStateMask);
                else
                {
                    // Steps past the event just fired so that it does not fire again: after event
                    // 3 going forward, a negative speed continues with event 2.
                    m_EventCursor += m_PlaybackSpeed > 0.0f ? 1 : -1;
                    m_Flags &= static_cast<uint16_t>(~kCursorStateMask);
                }
            }
            return false;
        }
        m_EventCursor += forward ? 1 : -1;
    }
    return true;
}

// Advances the state to globalTime and returns UpdateFading's result, 1 if the state stopped. The
// clip time scales with the playback speed, but fades use the plain time difference and so go on
// at speed 0.
int AnimationState::UpdateTime(Object* component, double globalTime)
{
    const float dt = static_cast<float>(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float advance = m_PlaybackSpeed * dt;
    if (advance != 0.0f)
    {
        const double oldTime = m_Time;
        m_Time += advance;
        const float newWrapped = m_WrappedTime + advance;
        const float start = m_ClipStart, stop = m_ClipStop;
        const bool forward = m_PlaybackSpeed >= 0.0f;
        const uint32_t timeSets = m_TimeSets;
        float result = m_WrappedTime;
        switch (m_WrapMode)
        {
            case kAnimationWrapDefault:
                FireEventsTo(component, newWrapped, forward);
                result = newWrapped;
                break;
            case kAnimationWrapOnce:
            case kAnimationWrapClampForever:
                result = static_cast<float>(std::clamp(m_Time, static_cast<double>(start), static_cast<double>(stop)));
                // Events are tested against the unclamped time, while the pose time stays within
                // the clip.
                FireEventsTo(component, static_cast<float>(m_Time), forward);
                break;
            case kAnimationWrapLoop:
                if (newWrapped >= stop)
                {
                    // A step over the end makes two passes. For a clip from 0 to 2 at 1.8
                    // advancing by 0.5, events up to 2 fire, then those from the start to 0.3. A
                    // step spanning several loops still makes just two.
                    result = WrapTime(start, stop, m_WrapMode, m_Time);
                    if (FireEventsTo(component, stop, true))
                    {
                        // The first pass may have run off the list or found nothing ahead, so the
                        // cursor is put on the first event and its state cleared before the second
                        // pass.
                        m_EventCursor = 0;
                        m_Flags &= static_cast<uint16_t>(~kCursorStateMask);
                        FireEventsTo(component, result, true);
                    }
                }
                else if (newWrapped < start)
                {
                    result = WrapTime(start, stop, m_WrapMode, m_Time);
                    if (FireEventsTo(component, start, false))
                    {
                        m_EventCursor = m_Clip != nullptr ? static_cast<int>(m_Clip->m_Events.size()) - 1 : -1;
                        m_Flags &= static_cast<uint16_t>(~kCursorStateMask);
                        FireEventsTo(component, result, false);
                    }
                }
                else
                {
                    result = newWrapped;
                    FireEventsTo(component, newWrapped, forward);
                }
                break;
            case kAnimationWrapPingPong:
            {
                result = WrapTime(start, stop, m_WrapMode, m_Time);
                const double length = static_cast<double>(stop) - start;
                // Numbers the legs of the back-and-forth path; an odd leg runs against the
                // playback direction. For a clip from 0 to 2, going from 1.5 to 2.5 changes leg 0
                // to 1, so events fire forward to 2 and then back to 1.5.
                const double c0 = length > 0.0 ? std::floor((oldTime - start) / length) : 0.0;
                const double c1 = length > 0.0 ? std::floor((m_Time - start) / length) : 0.0;
                const bool oldDirection = forward != (std::fmod(std::fabs(c0), 2.0) == 1.0);
                const bool newDirection = forward != (std::fmod(std::fabs(c1), 2.0) == 1.0);
                if (c0 == c1)
                    FireEventsTo(component, result, newDirection);
                else
                {
                    const float turn = oldDirection ? stop : start;
                    if (FireEventsTo(component, turn, oldDirection))
                    {
                        m_Flags &= static_cast<uint16_t>(~kCursorStateMask);
                        const int count = m_Clip != nullptr ? static_cast<int>(m_Clip->m_Events.size()) : 0;
                        // The event on the turning end has fired already.
                        if (newDirection)
                        {
                            m_EventCursor = 0;
                            if (count > 0 && m_Clip->m_Events[0].time == turn)
                                m_EventCursor = 1;
                        }
                        else
                        {
                            m_EventCursor = count - 1;
                            if (count > 0 && m_Clip->m_Events[count - 1].time == turn)
                                m_EventCursor = count - 2;
                        }
                        FireEventsTo(component, result, newDirection);
                    }
                }
                break;
            }
            default:
                LogDebugMessage("Unknown wrapMode", 0, __FILE__, __LINE__, kLogError, 0, 0);
                result = WrapTime(start, stop, m_WrapMode, m_Time);
                break;
        }
        // A time set by a script during the events wins over the computed one.
        if (m_TimeSets == timeSets)
            m_WrappedTime = result;
    }
    else if (!IsKnownAnimationWrapMode(m_WrapMode))
        LogDebugMessage("Unknown wrapMode", 0, __FILE__, __LINE__, kLogError, 0, 0);
    return UpdateFading(dt);
}

// Replaces any earlier array with null entries that this state owns. At least one element is
// requested, so a count of 0 still gives a real allocation.
void AnimationState::AllocateCurves(size_t count)
{
    FreeCurves();
    m_Curves = static_cast<void**>(PALVO_MALLOC_ALIGNED(kMemAnimation, std::max<size_t>(count, 1) * sizeof(void*), alignof(void*)));
    std::fill(m_Curves, m_Curves + count, nullptr);
    m_Flags |= kOwnsCurves;
}

// Borrows the other state's array without owning it, so that state must keep the array for as long
// as it is used here. Passing the state itself would free its own array first.
void AnimationState::ShareCurves(AnimationState& other)
{
    FreeCurves();
    m_Curves = other.m_Curves;
    m_Flags &= static_cast<uint16_t>(~kOwnsCurves);
}

// Frees the pointer array only if it is owned, not what the entries point to. Calling it twice is
// harmless, as the pointer and flag are reset.
void AnimationState::FreeCurves()
{
    if (m_Curves != nullptr && HasFlag(kOwnsCurves))
        PALVO_FREE(kMemAnimation, m_Curves);
    m_Curves = nullptr;
    m_Flags &= static_cast<uint16_t>(~kOwnsCurves);
}

// Keeps one entry per transform: adding it again only updates the recursive flag.
void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    for (MixingTransform& entry : m_MixingTransforms)
        if (entry.transformID == transform.GetInstanceID())
        {
            entry.recursive = recursive;
            return;
        }
    m_MixingTransforms.push_back(MixingTransform{transform.GetInstanceID(), recursive});
    m_DirtyBits |= kDirtyRebind;
}

// An empty list means no restriction, so every transform matches. Otherwise the transform itself
// must be listed or have a recursive entry among its parents; a non-recursive entry covers only
// its own transform.
bool AnimationState::IsMixingTransform(const Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const MixingTransform& entry : m_MixingTransforms)
    {
        if (entry.transformID == transform.GetInstanceID())
            return true;
        if (!entry.recursive)
            continue;
        for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
            if (parent->GetInstanceID() == entry.transformID)
                return true;
    }
    return false;
}

// Brings a stopped state back for one last sample at the time it stopped. Must be paired with
// EndFinalSample and not nested, as there is one saved weight and the times are swapped.
void AnimationState::BeginFinalSample()
{
    m_SavedWeight = m_Weight;
    m_Weight = kFinalSampleWeight;
    std::swap(m_WrappedTime, m_StopTime);
    // Sets the flag directly, since SetEnabled would also restart the clock.
    m_Flags |= kEnabled;
}

// The second swap restores both times, and the state is disabled again.
void AnimationState::EndFinalSample()
{
    std::swap(m_WrappedTime, m_StopTime);
    m_Weight = m_SavedWeight;
    m_Flags &= static_cast<uint16_t>(~kEnabled);
}

// Refreshes the range and event flag of the states linked to a changed clip, or cuts them loose
// when clip is null. Either way they are marked for rebinding.
void AnimationState::OnClipChanged(AnimationClip* clip, AnimationClipStateList& states)
{
    for (AnimationClipStateNode* node = states.First(); node != nullptr; node = states.Next(*node))
    {
        if (node->state == nullptr)
            continue;
        AnimationState& state = *node->state;
        if (clip != nullptr)
        {
            const std::pair<float, float> range = clip->GetRange();
            state.m_ClipStart = range.first;
            state.m_ClipStop = range.second;
            state.SetFlag(kHasEvents, !clip->m_Events.empty());
        }
        else
        {
            state.m_Clip = nullptr;
            state.SetFlag(kHasEvents, false);
        }
        state.m_DirtyBits |= kDirtyRebind;
    }
    // Detaching waits until the loop is done, because the loop walks the same links.
    if (clip == nullptr)
        states.DetachAll();
}

// The hook is a single function that serves all states through each clip's list.
void AnimationState::InstallClipCallback() { SetAnimationClipStateHook(&AnimationState::OnClipChanged); }
void AnimationState::RemoveClipCallback() { SetAnimationClipStateHook(nullptr); }
