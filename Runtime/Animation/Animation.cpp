/*
 * Turns the component's clip list into AnimationState objects on demand and advances them while
 * its node is linked into an update list. Play and cross-fade calls change weights, flags and the
 * queue; UpdateAnimation later advances the states, starts queued clones that are due and calls
 * Sample. m_States owns the states, clones included, while m_Queue borrows pointers to them.
 * Renderer events feed m_Visible, which together with the culling type decides whether the node
 * may be linked. Pending work is gathered in m_ChangeFlags.
 */
#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

PALVO_IMPLEMENT_CLASS(Animation)
PALVO_IMPLEMENT_TRANSFERS(Animation)

namespace
{
constexpr float kSampleThreshold = 0.0001f;

double ComponentTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// Remaining play time of an enabled state; +infinity for wrap modes that never end.
double RemainingTime(const AnimationState& state)
{
    // The default wrap mode counts as playing once. The result can drop to zero or below at the
    // clip's end, which the maximum in ProcessQueue, starting at 0, absorbs.
    if (state.GetWrapMode() == kAnimationWrapDefault || state.GetWrapMode() == kAnimationWrapOnce)
        return static_cast<double>(state.GetClipStop()) - state.GetTime();
    return std::numeric_limits<double>::infinity();
}

void NotCloneableError(const AnimationState* state, int32_t instanceID)
{
    const std::string name = state != nullptr ? state->GetName() : std::string();
    const std::string message = "The animation state " + name +
                                " could not be played because it is not attached to the animation component!\nYou have to provide an "
                                "animation state that is attached to the same animation component.";
    ErrorStringObject(message.c_str(), instanceID);
}
}  // namespace

void LegacyAnimationNode::Unlink()
{
    // A null next marks an unlinked node, so repeated calls do nothing and callers need not ask
    // first.
    if (next == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

void LegacyAnimationNode::InsertBefore(LegacyAnimationNode& where)
{
    // Unlinking must come before where.prev is read: if this node already stood ahead of where,
    // that pointer has just changed.
    Unlink();
    prev = where.prev;
    next = &where;
    where.prev->next = this;
    where.prev = this;
}

Animation::Animation(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode) { m_Node.owner = this; }

Animation::~Animation()
{
    // The update list and the renderer callbacks both hold pointers to this component, so they are
    // released before the states go.
    m_Node.Unlink();
    ClearRendererList();
    DestroyStates();
    m_BoundCurves.clear();
}

void Animation::DestroyStates()
{
    for (AnimationState* state : m_States)
        PALVO_DELETE(state, kMemAnimation);
    m_States.clear();
    m_Queue.clear();
    m_ActiveCount = 0;
}

void Animation::InitializeClass()
{
    AnimationHooks::Initialize();
    AnimationState::InstallClipCallback();
    RegisterRenamedField("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterRenamedField("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    AnimationHooks::Cleanup();
    AnimationState::RemoveClipCallback();
    CleanupAnimationTypeTreeCache();
}

void Animation::CleanupBeforeDestroy()
{
    m_Node.Unlink();
    Super::CleanupBeforeDestroy();
}

void Animation::RegisterWithManager()
{
    // Starting from the unlinked state means a failed condition takes the component out of
    // updates, and a changed m_AnimatePhysics moves it to the other list. A component without
    // states stays out until BuildAnimationStates registers it.
    m_Node.Unlink();
    LegacyAnimationList* lists = LegacyAnimationList::Get();
    Palvo::GameObject* go = GetGameObjectPtr();
    if (lists == nullptr || !GetEnabled() || !(m_Visible || m_CullingType == kCullingAlwaysAnimate) || go == nullptr ||
        !go->IsActiveInHierarchy() || m_States.empty())
        return;
    m_Node.InsertBefore(m_AnimatePhysics ? lists->fixedStep : lists->frame);
}

void Animation::UnregisterFromManager() { m_Node.Unlink(); }

void Animation::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    ClearRendererList();
    if (m_CullingType == kCullingBasedOnRenderers && !m_States.empty())
        RebuildRendererList();
    Palvo::GameObject* go = GetGameObjectPtr();
    if ((mode & (0x1 | 0x4 | 0x8)) != 0 && m_PlayAutomatically && go != nullptr && go->IsActiveInHierarchy())
        PlayDefaultClip(kStopAll);
}

void Animation::OnGameObjectDeactivated(int mode)
{
    Super::OnGameObjectDeactivated(mode);
    StopAllAndClearQueue();
    ClearBoundCurves();
}

// Builds the states once: a non-empty m_States ends the call early, so the lookup methods can call
// this freely. Null and non-legacy clips are skipped, so there may be fewer states than clips. If
// all are skipped, the next call walks the list again.
void Animation::BuildAnimationStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    m_States.reserve(m_Animations.size());
    const double now = ComponentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (clip == nullptr)
            continue;
        if (!clip->IsLegacy())
        {
            const std::string message = std::string("The AnimationClip '") + clip->GetName() + "' used by the Animation component '" + GetName() +
                                        "' must be marked as Legacy.";
            WarningStringObject(message.c_str(), clip->GetInstanceID());
            continue;
        }
        AnimationState* state = PALVO_NEW(AnimationState, kMemAnimation);
        // A clip's own wrap mode wins; 0 makes the state take the component's m_WrapMode.
        state->Init(clip->GetName(), clip, clip->m_WrapMode != 0 ? clip->m_WrapMode : m_WrapMode, false, now);
        m_States.push_back(state);
    }
    if (m_CullingType == kCullingBasedOnRenderers)
        RebuildRendererList();
    m_ChangeFlags |= kRebuildCurves;
    // Registration needs at least one state, so it has to follow the loop.
    RegisterWithManager();
}

AnimationState* Animation::FindStateWithClip(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

bool Animation::PlayDefaultClip(int32_t playMode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    AnimationState* state = FindStateWithClip(clip);
    if (state == nullptr)
    {
        LogDebugMessage("Default clip could not be found in attached animations list.", 0, __FILE__, __LINE__, kLogLog, GetInstanceID(), 0);
        return false;
    }
    Play(state, playMode);
    return true;
}

void Animation::Play(AnimationState* state, int32_t playMode)
{
    // This mode asks for queuing and is not passed on as a stop mode: the clone waits with
    // kStopSameLayer and no fade, and starts when its layer has no time left to play.
    if (playMode == kPlayQueuedWhenFree)
        QueueCrossFade(state, false, kStopSameLayer, 0.0f);
    else
        CrossFade(state, playMode, true, 0.0f);
}

// Brings the target to full weight and the other states in scope to zero. The scope is every layer
// with kStopAll, otherwise the target's layer, or layer 0 for a null target. Fades of 0.001 or
// less switch at once. Whether the target belongs to m_States is found out during the loop, so the
// error comes after the other states have been changed.
void Animation::CrossFade(AnimationState* target, int32_t playMode, bool clearQueue, float fadeLength)
{
    bool found = false;
    const bool allLayers = (playMode & kStopAll) != 0;
    const int32_t layer = target != nullptr ? target->GetLayer() : 0;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != layer)
            continue;
        if (state == target)
        {
            found = true;
            state->SetEnabled(true);
            if (fadeLength > 0.001f)
                state->FadeTo(1.0f, fadeLength, false);
            else
                state->SetWeightNow(1.0f, false);
            state->SetFadeOutLength(fadeLength);
        }
        else if (fadeLength > 0.001f)
            state->FadeTo(0.0f, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeightNow(0.0f, false);
        }
    }
    if (clearQueue)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* clone = m_Queue[i].state;
            if (allLayers || clone->GetLayer() == layer)
            {
                // The cancelled clone is still in m_States. It is flagged for UpdateAnimation to
                // delete, since deleting it here would leave a dangling pointer there.
                clone->Stop();
                clone->SetFlag(AnimationState::kRemoveAfterStop, true);
                m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
                ++i;
        }
    }
    if (!found)
        NotCloneableError(target, GetInstanceID());
}

// Copies a state so its clip can be queued while the original still plays. A source that is null
// or not in m_States yields null. The clone belongs to m_States; callers borrow it.
AnimationState* Animation::CloneStateForQueue(AnimationState* state)
{
    BuildAnimationStates();
    if (state == nullptr || std::find(m_States.begin(), m_States.end(), state) == m_States.end())
        return nullptr;
    AnimationState* clone = PALVO_NEW(AnimationState, kMemAnimation);
    clone->Init(state->GetName() + " - Queued Clone", state->GetClip(), state->GetWrapMode(), true, ComponentTime());
    clone->SetParentName(state->GetName());
    clone->SetLayer(state->GetLayer());
    clone->ShareCurves(*state);
    clone->SetDirtyBits(0);
    m_States.push_back(clone);
    m_ChangeFlags |= kResortStates;
    return clone;
}

AnimationState* Animation::QueueCrossFade(AnimationState* state, bool playNow, int32_t playMode, float fadeLength)
{
    AnimationState* clone = CloneStateForQueue(state);
    if (clone == nullptr)
    {
        NotCloneableError(state, GetInstanceID());
        return nullptr;
    }
    clone->SetFlag(AnimationState::kQueuedCopy, true);
    // The clone is not in m_Queue at this point, so the clearing inside CrossFade cancels older
    // entries and leaves it alone.
    if (playNow)
        CrossFade(clone, playMode, true, fadeLength);
    else
        m_Queue.push_back(QueuedAnimation{playMode, fadeLength, clone});
    return clone;
}

void Animation::StopAllAndClearQueue()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
}

void Animation::ClearBoundCurves()
{
    if (m_BoundCurves.empty())
        return;
    // Swapping with a temporary also releases the storage, which clear() need not do.
    std::vector<BoundCurve>().swap(m_BoundCurves);
    m_ChangeFlags |= kRebuildCurves;
}

// Starts entries whose fade is at least as long as the longest play time left in their scope. With
// a stop of 2.0 and a time of 1.75, 0.25 is left: a 0.3 fade starts and a 0.1 fade waits. If
// nothing is enabled, 0 is left and the entry starts at once; a state that never ends holds it
// back.
void Animation::ProcessQueue(bool& needsSample)
{
    bool allKnown = false, layerKnown = false;
    double all = 0.0, layerTime = 0.0;
    int32_t knownLayer = 0;
    const auto longest = [&](bool anyLayer, int32_t layer) {
        double best = 0.0;
        for (AnimationState* state : m_States)
            if (state->IsEnabled() && (anyLayer || state->GetLayer() == layer))
                best = std::max(best, RemainingTime(*state));
        return best;
    };
    for (size_t i = 0; i < m_Queue.size();)
    {
        // This has to be a copy, because the entry is erased before its fields are used.
        const QueuedAnimation entry = m_Queue[i];
        double reference;
        if (entry.playMode == kStopAll)
        {
            if (!allKnown)
                all = longest(true, 0), allKnown = true;
            reference = all;
        }
        else
        {
            const int32_t layer = entry.state->GetLayer();
            if (!layerKnown || layer != knownLayer)
                layerTime = longest(false, layer), layerKnown = true, knownLayer = layer;
            reference = layerTime;
        }
        if (entry.fadeLength >= reference)
        {
            m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
            CrossFade(entry.state, entry.playMode, false, entry.fadeLength);
            needsSample = true;
            // The started clone is now enabled with play time of its own, so the cached maxima are
            // stale. The index stays put because the next entry has moved into this slot.
            allKnown = layerKnown = false;
        }
        else
            ++i;
    }
}

void Animation::UpdateAnimation(double time)
{
    // Synchronised layers run in step, by weight.
    for (int32_t layer : m_SyncLayers)
    {
        // Speed and time are averaged as fractions of clip length, then scaled back. Two states of
        // weight 1 and speed 1 with stops 2 and 4 give (0.5 + 0.25) / 2 = 0.375 passes per second,
        // so they play at 0.75 and 1.5 and finish together.
        double total = 0.0, speed = 0.0, normalised = 0.0;
        for (AnimationState* s : m_States)
        {
            if (!s->IsEnabled() || s->GetLayer() != layer)
                continue;
            const double w = std::max(s->GetWeight(), 0.0f);
            const double d = s->GetClipStop();
            total += w;
            if (d != 0.0)
            {
                speed += w * (s->GetSpeed() / d);
                normalised += w * (s->GetTime() / d);
            }
        }
        if (total > 0.0001)
            for (AnimationState* s : m_States)
                if (s->IsEnabled() && s->GetLayer() == layer)
                {
                    const double d = s->GetClipStop();
                    s->SetPlaybackSpeed(static_cast<float>(speed / total * d));
                    s->SetTime(normalised / total * d);
                }
    }

    // Up to 32 stopped states stay on the stack and the rest spill over, so index 32 is
    // stoppedLarge[0].
    AnimationState* stoppedSmall[32];
    std::vector<AnimationState*> stoppedLarge;
    int stoppedCount = 0;
    bool needsSample = false;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        // States flagged for removal stay out of the stopped list: they are deleted below, and
        // that list is read again after the loop.
        if (state->IsEnabled() && state->UpdateAnimationState(this, time) != 0 && !state->HasFlag(AnimationState::kRemoveAfterStop))
        {
            if (stoppedCount < 32)
                stoppedSmall[stoppedCount] = state;
            else
                stoppedLarge.push_back(state);
            ++stoppedCount;
        }
        if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > kSampleThreshold)
            needsSample = true;
        // Dirty bits share their numbering with m_ChangeFlags, so they can be merged directly.
        m_ChangeFlags |= static_cast<uint32_t>(state->GetDirtyBits());
        state->SetDirtyBits(0);
        if (state->HasFlag(AnimationState::kRemoveAfterStop))
        {
            PALVO_DELETE(state, kMemAnimation);
            m_States.erase(m_States.begin() + static_cast<std::ptrdiff_t>(i));
            m_ChangeFlags |= kResortStates;
            // A zero count keeps a pointer to the deleted state in m_ActiveStates from being taken
            // as active.
            m_ActiveCount = 0;
            continue;
        }
        ++i;
    }
    ProcessQueue(needsSample);
    const auto stopped = [&](int k) { return k < 32 ? stoppedSmall[k] : stoppedLarge[static_cast<size_t>(k - 32)]; };
    // States that stopped in this pass get one last sample, even if no other state asks for one.
    for (int k = 0; k < stoppedCount; ++k)
        stopped(k)->BeginFinalSample();
    if (stoppedCount == 0 && !needsSample)
        return;
    Sample();
    for (int k = 0; k < stoppedCount; ++k)
        stopped(k)->EndFinalSample();
}

// Puts higher layers first and, within a layer, names in descending order: "run" on 0, "aim" on 1
// and "walk" on 0 become aim, walk, run.
void Animation::SortStates()
{
    std::sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return b->GetName() < a->GetName();
    });
}

// Renderer culling.
void Animation::CollectRenderers(Transform& transform)
{
    Palvo::GameObject& go = transform.GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Palvo::Component* component = go.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom<Renderer>())
        {
            Renderer* renderer = static_cast<Renderer*>(component);
            m_Renderers.push_back(renderer);
            // The callback carries this component as user data, so ClearRendererList must remove
            // it with the same arguments before the component is gone.
            Object::AddEventCallback(renderer, &Animation::OnRendererEvent, this);
            break;
        }
    }
    for (int i = 0; i < transform.GetChildCount(); ++i)
        CollectRenderers(transform.GetChild(i));
}

void Animation::RebuildRendererList()
{
    // Clearing first avoids registering a callback twice. If no renderer is found, the component
    // counts as not visible.
    ClearRendererList();
    Palvo::GameObject* go = GetGameObjectPtr();
    if (go != nullptr)
        if (Transform* root = static_cast<Transform*>(go->FindTransform()))
            CollectRenderers(*root);
    RecomputeVisibility();
}

void Animation::ClearRendererList()
{
    for (Renderer* renderer : m_Renderers)
        Object::RemoveEventCallback(renderer, &Animation::OnRendererEvent, this);
    m_Renderers.clear();
}

void Animation::RecomputeVisibility()
{
    bool visible = false;
    for (Renderer* renderer : m_Renderers)
        visible = visible || renderer->IsVisible();
    SetVisible(visible);
}

void Animation::OnRendererEvent(void* userData, Object* sender, int kind)
{
    Animation& self = *static_cast<Animation*>(userData);
    // Kind 0 needs no scan, as one visible renderer is enough. Kind 1 rescans because another
    // renderer may still be visible. Kind 2 drops the sender first, so the rescan does not touch
    // it.
    switch (kind)
    {
        case 0:
            self.SetVisible(true);
            break;
        case 1:
            self.RecomputeVisibility();
            break;
        case 2:
        {
            auto found = std::find(self.m_Renderers.begin(), self.m_Renderers.end(), sender);
            if (found != self.m_Renderers.end())
            {
                *found = self.m_Renderers.back();
                // The order of m_Renderers has no meaning, so the last element fills the gap.
                self.m_Renderers.pop_back();
            }
            self.RecomputeVisibility();
            break;
        }
        default:
            break;
    }
}

void Animation::SetVisible(bool visible)
{
    // Read before RegisterWithManager, which unlinks the node in any case. A component that has
    // just become linked is updated at once, so it does not show an old pose until the next
    // update.
    const bool wasLinked = m_Node.IsLinked();
    m_Visible = visible;
    RegisterWithManager();
    if (!wasLinked && m_Node.IsLinked())
        UpdateAnimation(ComponentTime());
}
