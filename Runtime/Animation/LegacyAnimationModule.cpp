// The legacy animation module: the frame and fixed-step lists of components with their loop
// hook, and the provider through which network views read and write the states.

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
LegacyAnimationList* s_Lists = nullptr;

void InitHead(LegacyAnimationNode& head)
{
    head.prev = head.next = &head;
    head.owner = nullptr;
}

void UpdateLegacyAnimationsHook(int)
{
    if (s_Lists != nullptr)
        LegacyAnimationList::Update(*s_Lists);
}

Animation* AsAnimation(Object& object) { return object.IsDerivedFrom<Animation>() ? static_cast<Animation*>(&object) : nullptr; }

// Peers send the count; more than the states there are is cut to them.
int ClampCount(Animation& animation, int count)
{
    animation.BuildAnimationStates();
    return std::min(count, static_cast<int>(animation.GetStates().size()));
}

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkStateCount(Object& object) override
    {
        Animation* animation = AsAnimation(object);
        if (animation == nullptr)
            return 0;
        animation->BuildAnimationStates();
        return static_cast<int>(animation->GetStates().size());
    }

    void GetNetworkStates(Object& object, AnimationStateNetworkData* records, int count) override
    {
        Animation* animation = AsAnimation(object);
        if (animation == nullptr || count <= 0)
            return;
        count = ClampCount(*animation, count);
        for (int i = 0; i < count; ++i)
        {
            const AnimationState& state = *animation->GetStates()[static_cast<size_t>(i)];
            records[i].enabled = state.IsEnabled() ? 1 : 0;
            records[i].weight = state.GetWeight();
            records[i].time = static_cast<float>(state.GetTime());
        }
    }

    void SetNetworkStates(Object& object, const AnimationStateNetworkData* records, int count) override
    {
        Animation* animation = AsAnimation(object);
        if (animation == nullptr || count <= 0)
            return;
        count = ClampCount(*animation, count);
        for (int i = 0; i < count; ++i)
        {
            AnimationState& state = *animation->GetStates()[static_cast<size_t>(i)];
            state.SetEnabled((records[i].enabled & 1) != 0);
            state.SetWeightNow(records[i].weight, false);
            state.SetTime(records[i].time);
        }
    }

    int GetStateCount(Object& object) { return GetNetworkStateCount(object); }
    void WriteStates(Object& object, AnimationStateNetworkData* records, int count) { GetNetworkStates(object, records, count); }
    void ReadStates(Object& object, const AnimationStateNetworkData* records, int count) { SetNetworkStates(object, records, count); }
};

AnimationStateNetworkProvider* s_Provider = nullptr;
}  // namespace

LegacyAnimationList* LegacyAnimationList::Get() { return s_Lists; }

void LegacyAnimationList::Update(LegacyAnimationList& list)
{
    TimeManager* time = GetTimeManagerPtr();
    const double t = time != nullptr ? time->GetCurTime() : 0.0;
    LegacyAnimationNode& head = time != nullptr && time->IsInsideFixedStep() ? list.fixedStep : list.frame;
    if (head.next == &head)
        return;
    // Moved aside first: a component that leaves its list in the walk is skipped, one that joins
    // waits for the next update.
    LegacyAnimationNode local;
    local.next = head.next;
    local.prev = head.prev;
    local.next->prev = &local;
    local.prev->next = &local;
    InitHead(head);
    while (local.next != &local)
    {
        LegacyAnimationNode* node = local.next;
        node->InsertBefore(head);
        node->owner->UpdateAnimation(t);
    }
}

void AnimationHooks::Initialize()
{
    // A second initialisation without a clean-up keeps what the first made.
    if (s_Lists == nullptr)
    {
        s_Lists = PALVO_NEW(LegacyAnimationList, kMemAnimation);
        InitHead(s_Lists->frame);
        InitHead(s_Lists->fixedStep);
    }
    // The loop calls hook 10 in each fixed step and once a frame; hook 9 is the same update.
    GetPlayerLoopHooks().hooks[9] = &UpdateLegacyAnimationsHook;
    GetPlayerLoopHooks().hooks[10] = &UpdateLegacyAnimationsHook;
    if (s_Provider == nullptr)
        s_Provider = PALVO_NEW(AnimationStateNetworkProvider, kMemAnimation);
    SetIAnimationStateNetworkProvider(s_Provider);
}

void AnimationHooks::Cleanup()
{
    if (s_Lists != nullptr)
    {
        // Components still linked are let go.
        for (LegacyAnimationNode* head : {&s_Lists->frame, &s_Lists->fixedStep})
            while (head->next != head)
                head->next->Unlink();
        PALVO_DELETE(s_Lists, kMemAnimation);
        s_Lists = nullptr;
    }
    if (GetPlayerLoopHooks().hooks[9] == &UpdateLegacyAnimationsHook)
        GetPlayerLoopHooks().hooks[9] = nullptr;
    if (GetPlayerLoopHooks().hooks[10] == &UpdateLegacyAnimationsHook)
        GetPlayerLoopHooks().hooks[10] = nullptr;
    if (GetIAnimationStateNetworkProvider() == s_Provider)
        SetIAnimationStateNetworkProvider(nullptr);
    if (s_Provider != nullptr)
        PALVO_DELETE(s_Provider, kMemAnimation);
    s_Provider = nullptr;
}
