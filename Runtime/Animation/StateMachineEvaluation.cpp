/*
 * Advances one state machine by one update and shapes the playables that show it. Each motion set
 * has a transition mixer with the current state on input 0 and the destination on input 1; each
 * side normally holds a mixer of clip playables, one per blend tree leaf. EvaluateStateMachine
 * moves the current state's time, looks for a goto request or a transition that fires, then
 * advances the destination and the blend between the two. What must last between updates is kept
 * in StateMachineMemory. Messages sent on the way can lose the sender, so its validity is tested
 * again after them.
 */
#include "Runtime/Animation/StateMachineEvaluation.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/Animation/Dezedaz/BlendTree.h"

using namespace dezedaz;

namespace
{
// The duration of a state whose speed is 0; time divided by it gives no advance.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Says that no state matches. It is not a usable index, so callers compare with it before they
// index stateList.
constexpr uint32_t kNoState = 0xFFFFFFFFu;

const ValueConstant* FindParameter(const ValueArrayConstant* parameters, uint32_t id)
{
    const int32_t i = FindValueIndex(parameters, id);
    return i < 0 ? nullptr : &parameters->m_ValueArray[static_cast<uint32_t>(i)];
}

// On false, value is left as it was, so callers set their default first. Id 0 stands for no
// parameter and is refused before the search, because an unnamed entry also carries id 0. m_Index
// counts within the value's kind, hence the check against the float count.
bool ReadFloat(const StateMachineInput& input, uint32_t id, float& value)
{
    const ValueConstant* p = id != 0 && input.values != nullptr ? FindParameter(input.parameters, id) : nullptr;
    if (p == nullptr || p->m_Type != kFloatType || p->m_Index >= input.values->m_FloatCount)
        return false;
    value = input.values->m_FloatValues[p->m_Index];
    return true;
}

// Triggers are stored among the bools, so both kinds are read from the same array. As in
// ReadFloat, a failed read leaves value unchanged.
bool ReadBool(const StateMachineInput& input, uint32_t id, bool& value)
{
    const ValueConstant* p = id != 0 && input.values != nullptr ? FindParameter(input.parameters, id) : nullptr;
    if (p == nullptr || (p->m_Type != kBoolType && p->m_Type != kTriggerType) || p->m_Index >= input.values->m_BoolCount)
        return false;
    value = input.values->m_BoolValues[p->m_Index] != 0;
    return true;
}


void DestroyPlayableTree(AnimationPlayable* playable, memory::Allocator& allocator)
{
    if (playable == nullptr)
        return;
    // The release pass needs the whole tree, so it runs before the playables are destroyed.
    ReleaseTree(*playable);
    playable->DestroyTree(allocator);
}

// The entries of statePlayables must be mixers, one for each motion set, as the cast does not
// check them. Null means that the machine has no playables to drive.
AnimationMixerPlayable* TransitionMixer(const StateMachineOutput& output, uint32_t motionSet)
{
    return output.statePlayables != nullptr ? static_cast<AnimationMixerPlayable*>(output.statePlayables[motionSet]) : nullptr;
}

// The state mixer on one side of a transition mixer (0 current, 1 destination), or null.
AnimationMixerPlayable* SideMixer(const StateMachineOutput& output, uint32_t motionSet, int side)
{
    AnimationMixerPlayable* transition = TransitionMixer(output, motionSet);
    if (transition == nullptr || transition->GetInputCount() <= side)
        return nullptr;
    // The side need not hold a mixer: after an interruption, side 0 holds a pose playable.
    AnimationPlayable* input = transition->AnimationInput(static_cast<size_t>(side));
    return input != nullptr ? input->AsMixer() : nullptr;
}

// Destroys what the side held and puts the replacement there; a null replacement leaves the side
// empty. The old tree is disconnected first, so that the transition mixer has no link to it while
// it is destroyed.
void ReplaceSide(AnimationMixerPlayable& transition, int side, AnimationPlayable* replacement, memory::Allocator& allocator)
{
    AnimationPlayable* old = transition.AnimationInput(static_cast<size_t>(side));
    if (old != nullptr)
    {
        DisconnectAnimation(&transition, side);
        DestroyPlayableTree(old, allocator);
    }
    if (replacement != nullptr)
        ConnectAnimation(replacement, &transition, 0, side);
}

// Calls f with each clip playable and its input number, which callers need to look up the clip's
// weight. Empty inputs and playables that are not clips are passed over, and a null mixer has no
// clips.
template<class F>
void ForEachClip(AnimationMixerPlayable* mixer, F&& f)
{
    if (mixer == nullptr)
        return;
    for (int32_t i = 0; i < mixer->GetInputCount(); ++i)
        if (AnimationPlayable* input = mixer->AnimationInput(static_cast<size_t>(i)))
            if (AnimationClipPlayable* clip = input->AsClip())
                f(*clip, i);
}

void SetSideMasks(const StateMachineConstant& constant, const StateMachineOutput& output, int side, uint32_t mask)
{
    for (uint32_t m = 0; m < constant.motionSlotCount; ++m)
        ForEachClip(SideMixer(output, m, side), [mask](AnimationClipPlayable& clip, int32_t) { clip.SetMessageMask(mask); });
}

// Compares with exactly 0, so a very small or a negative weight counts as playing. A null mixer
// plays nothing.
bool HasWeightedInput(const Playable* mixer)
{
    if (mixer == nullptr)
        return false;
    for (const PlayableInput& in : mixer->GetInputs())
        if (in.weight != 0.0f)
            return true;
    return false;
}

// A state stores its trees once and maps motion sets to them through treeSlots: with treeSlots {0,
// -1, 0}, sets 0 and 2 share tree 0 and set 1 has none. Null means that the state has no motion in
// this set.
const BlendTreeConstant* StateTree(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.treeSlotCount)
        return nullptr;
    const int32_t slot = state.treeSlots[motionSet];
    if (slot < 0 || static_cast<uint32_t>(slot) >= state.treeCount)
        return nullptr;
    return state.treeList[static_cast<uint32_t>(slot)].Get();
}

// Overrides are matched by the instance id of the controller's own clip, and the first match with
// a replacement wins. A match without a replacement does not hide the original clip.
AnimationClip* LeafClip(const StateMachineInput& input, int32_t clipIndex)
{
    if (input.clips == nullptr || clipIndex < 0 || static_cast<uint32_t>(clipIndex) >= input.clips->clipCount)
        return nullptr;
    AnimationClip* clip = input.clips->clipEntries[clipIndex].clip;
    if (clip != nullptr && input.overrides != nullptr)
        for (const ClipOverride& o : *input.overrides)
            if (o.clipInstanceID == clip->GetInstanceID() && o.replacement != nullptr)
                return o.replacement;
    return clip;
}

// Makes a new mixer for one side of every motion set, with a clip playable for each tree node that
// names a clip, and drops what the side held before. Times, speeds and weights are left for
// EvaluateState to set.
void BuildStatePlayables(const StateMachineConstant& constant, const StateConstant& state, const StateMachineInput& input,
                         const StateMachineOutput& output, int side)
{
    for (uint32_t m = 0; m < constant.motionSlotCount; ++m)
    {
        AnimationMixerPlayable* transition = TransitionMixer(output, m);
        if (transition == nullptr || transition->GetInputCount() <= side)
            continue;
        AnimationMixerPlayable* mixer = NewAnimationPlayable<AnimationMixerPlayable>(*input.allocator);
        if (const BlendTreeConstant* tree = StateTree(state, m))
        {
            for (uint32_t n = 0; n < tree->nodeCount; ++n)
            {
                const BlendTreeNodeConstant& node = *tree->nodeList[n];
                // Nodes without a clip get no input, so clip indices -1, 4, 7 make inputs 0 and 1.
                // EvaluateState uses a leaf's leafIndex as the input number, so the blend tree
                // must count its leaves in the same way.
                if (node.clipIndex == -1)
                    continue;
                AnimationClipPlayable* clip = NewAnimationPlayable<AnimationClipPlayable>(*input.allocator);
                clip->SetClip(LeafClip(input, node.clipIndex));
                clip->SetPlayState(0);
                ConnectAnimation(clip, mixer, 0, -1);
            }
        }
        // A set without a tree still gets an empty mixer. The side then counts as built, and
        // EvaluateState can give it a pose to hold.
        ReplaceSide(*transition, side, mixer, *input.allocator);
    }
}

// Points into StateMachineMemory, so that EvaluateState can update the current state or the
// destination with the same code.
struct SideTimes
{
    float* previousTime;
    float* duration;
    float* speedModifier;
};

SideTimes TimesOf(StateMachineMemory& memory, int side)
{
    if (side == 0)
        return {&memory.m_CurrentStatePreviousTime, &memory.m_CurrentStateDuration, &memory.m_CurrentStateSpeedModifier};
    return {&memory.m_NextStatePreviousTime, &memory.m_NextStateDuration, &memory.m_NextStateSpeedModifier};
}

// A missing clip and an empty or reversed range give length 0, which pins the clip's times to 0.
float ClipLength(AnimationClip* clip)
{
    if (clip == nullptr)
        return 0.0f;
    const std::pair<float, float> range = clip->GetRange();
    return range.second > range.first ? range.second - range.first : 0.0f;
}

// Advances one state on one side: blend tree weights, duration, speed, normalised time, and the
// times handed to its clips. The side's playables must be built beforehand, since a motion set
// without a mixer adds nothing to the duration.
void EvaluateState(const StateMachineConstant& constant, const StateConstant& state, int side, bool enteredByGoto, const StateMachineInput& input,
                   StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    // 1. the weighted duration of the motion sets, and the leaves' weights.
    bool mirrored = state.mirrored != 0;
    // A bool parameter replaces the constant's mirror flag; when it cannot be read, the flag
    // stands.
    if (state.mirrorParameter != 0)
        ReadBool(input, state.mirrorParameter, mirrored);
    float cycleOffset = state.startOffset;
    if (state.cycleOffsetParameter != 0)
        ReadFloat(input, state.cycleOffsetParameter, cycleOffset);
    // A mirrored state plays half a cycle later, and the offset is limited to 0 to 1: mirrored
    // with offset 0.25 gives 0.75.
    const float stateCycle = (mirrored ? 0.5f : 0.0f) + std::fmin(std::fmax(cycleOffset, 0.0f), 1.0f);
    StateInfoRecord info = MakeStateInfo(state, 0.0f, 0.0f, 0.0f);
    // Holds the nine four-byte fields of StateInfoRecord that MakeStateInfo fills; the copy in
    // step 4 takes 36 bytes. A field added to the record needs this size changed too.
    uint32_t fields[9];

    float duration = 0.0f, later = 1.0f;
    // Runs from the last motion set to the first, because a later set covers the earlier ones by
    // its weight. With set 1 of duration 2 and weight 0.25 over set 0 of duration 1 and weight 1,
    // the result is 0.5 + 0.75 * 1 = 1.25. Sets that are skipped leave later unchanged.
    for (uint32_t m = constant.motionSlotCount; m-- > 0;)
    {
        const BlendTreeConstant* tree = StateTree(state, m);
        AnimationMixerPlayable* mixer = SideMixer(output, m, side);
        if (tree == nullptr || mixer == nullptr || workspace.slotScratch == nullptr || m >= workspace.slotScratch->motionSetCount)
            continue;
        // The loop below sets weights just for the leaves in this update's blend, so a leaf that
        // dropped out would otherwise keep its old weight.
        for (int32_t i = 0; i < mixer->GetInputCount(); ++i)
            Playable::SetInputWeight(mixer, i, 0.0f);
        BlendTreeInput& treeInput = *workspace.slotScratch->inputs[m];
        treeInput.parameters = input.parameters;
        treeInput.values = input.values;
        BlendTreeOutput& treeOutput = *workspace.slotScratch->outputs[m];
        EvaluateBlendTree(*tree, treeInput, treeOutput, *workspace.slotScratch->workspaces[m], input.clips);
        // The clip list ends at the first clipIndex of -1, or at capacity when it is full.
        for (uint32_t l = 0; l < treeOutput.capacity && treeOutput.clips[l].clipIndex != -1; ++l)
        {
            const BlendingClip& leaf = treeOutput.clips[l];
            if (static_cast<int32_t>(leaf.leafIndex) >= mixer->GetInputCount())
                continue;
            Playable::SetInputWeight(mixer, static_cast<int32_t>(leaf.leafIndex), leaf.weight);
            AnimationPlayable* input = mixer->AnimationInput(leaf.leafIndex);
            if (AnimationClipPlayable* clip = input != nullptr ? input->AsClip() : nullptr)
            {
                clip->SetSpeed(state.playSpeed * leaf.timeScale);
                // Two mirrorings cancel out: a mirrored leaf inside a mirrored state plays
                // unmirrored.
                clip->SetMirror(mirrored != (leaf.mirror != 0));
                clip->SetCycleOffset(stateCycle + leaf.cycleOffset);
            }
        }
        // Without given weights, set 0 counts fully and the others not at all.
        const float weight = input.motionSetWeights != nullptr ? input.motionSetWeights[m] : (m == 0 ? 1.0f : 0.0f);
        duration += later * treeOutput.blendedDuration * weight;
        later *= 1.0f - weight;
    }
    // The duration is a divisor below, so a state with nothing to play is treated as one second
    // long.
    if (duration == 0.0f)
        duration = 1.0f;

    // 2. speed.
    float modifier = 1.0f;
    if (state.speedParameter == 0 || !ReadFloat(input, state.speedParameter, modifier))
        modifier = 1.0f;
    // Only the size of playSpeed counts here; its sign reaches the clips through SetSpeed above.
    // The parameter and the machine's speed keep their signs, so either of them can run the
    // state's time backwards.
    const float h = modifier * std::fabs(state.playSpeed) * input.speed;
    // The stored duration is in seconds at the actual speed: a blended duration of 2 at h = 0.5
    // takes 4 seconds. At h = 0 it is infinite, which later divisions by it turn into a step of 0.
    SideTimes times = TimesOf(memory, side);
    *times.speedModifier = modifier;
    *times.duration = h == 0.0f ? kInfinity : duration / std::fabs(h);
    // Normalised time, where 1 is one pass through the state: h = 0.5 over 0.1 seconds of a
    // duration of 2 gives 0.025.
    const float advance = h * input.deltaTime / duration;

    // 3. the new normalised time.
    float m = *times.previousTime + advance;
    // Two requests replace the normal advance. With stateId 0 the state is placed at the requested
    // time, which is also how CheckList starts a destination. With enteredByGoto, step 7 has
    // already stored the start time, and the seconds in fixedTime are added to it.
    GotoStateRequest* request = input.gotoRequest;
    if (memory.m_ActiveGotoState && request != nullptr && request->stateId == 0)
    {
        // fixedTime is in seconds and is divided by the duration: start 0.25 plus 0.1 seconds of a
        // 2 second state gives 0.3. The flag and fixedTime are cleared so that the request acts
        // once.
        m = request->normalizedTime + request->fixedTime / *times.duration;
        memory.m_ActiveGotoState = 0;
        request->fixedTime = 0.0f;
    }
    else if (enteredByGoto && request != nullptr)
    {
        m = memory.m_NextStatePreviousTime + request->fixedTime / *times.duration;
        request->fixedTime = 0.0f;
    }
    // Read before the new time is stored, since the clips are given both ends of the step.
    const float previous = *times.previousTime;
    *times.previousTime = m;

    // 4. the clips' times and reported fields.
    info.normalizedTime = m;
    info.duration = *times.duration;
    info.speedModifier = modifier;
    std::memcpy(fields, &info, sizeof fields);
    for (uint32_t s = 0; s < constant.motionSlotCount; ++s)
    {
        AnimationMixerPlayable* mixer = SideMixer(output, s, side);
        ForEachClip(mixer, [&](AnimationClipPlayable& clip, int32_t index) {
            const float length = ClipLength(clip.GetClip());
            // Clip times are in seconds and are not wrapped here: normalised time 1.25 on a clip
            // of 2 seconds is passed on as 2.5.
            clip.SetStateTimes(m * length, previous * length);
            clip.SetStateFields(fields);
            clip.SetStateRecord(&memory);
            clip.SetLeaveUnanimated(state.leaveUnanimated != 0);
            // Clips that play and have no mask yet in this update get the update messages, or the
            // enter messages in the first evaluation. A mask set earlier is kept.
            if (clip.GetMessageMask() == kNoMessages && Playable::GetInputWeight(mixer, index) > 0.0f)
                clip.SetMessageMask(input.firstEvaluation == 1 ? kEnterMessages : kUpdateMessages);
        });
        // 5. nothing to play: hold the pose.
        if (mixer != nullptr && mixer->GetInputCount() == 0 && !state.leaveUnanimated)
        {
            // The pose becomes the mixer's first input, so the count is no longer 0 and later
            // updates do not add another.
            AnimationPosePlayable* pose = NewAnimationPlayable<AnimationPosePlayable>(*input.allocator);
            pose->RequestCapture();
            ConnectAnimation(pose, mixer, 0, -1);
        }
    }
}

// What the transition checks share during one EvaluateStateMachine call. currentT0 is the current
// state's time before this update's step, and overshoot is how far the last tested transition ran
// past its leave time, in normalised time.
struct MachineContext
{
    const StateMachineConstant& constant;
    const StateMachineInput& input;
    StateMachineOutput& output;
    StateMachineMemory& memory;
    StateMachineWorkspace& workspace;
    float currentT0 = 0.0f;
    float overshoot = 0.0f;
};

// Handlers of state machine messages may destroy the sender, so this is asked again after each
// message and not remembered.
bool SenderValid(const StateMachineInput& input)
{
    return input.dispatcher != nullptr && input.dispatcher->sender != nullptr && input.dispatcher->sender->IsValid();
}

// Marks the triggers that a taken transition or branch relied on. The trigger's value is not
// cleared here, so conditions tested later in the same update still see it set. IfNot conditions
// consume nothing.
void ConsumeTriggers(MachineContext& c, const OffsetPtr<OffsetPtr<ConditionConstant>>& list, uint32_t count)
{
    if (c.workspace.triggersToReset == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ConditionConstant& condition = *list[i];
        if (condition.test != kConditionIf)
            continue;
        const ValueConstant* p = FindParameter(c.input.parameters, condition.parameterHash);
        if (p != nullptr && p->m_Type == kTriggerType && c.input.values != nullptr && p->m_Index < c.input.values->m_BoolCount)
            c.workspace.triggersToReset[p->m_Index] = 1;
    }
}

// An empty list holds, which makes its branch unconditional. Without values or parameters, any
// condition counts as failed.
bool AllHold(const MachineContext& c, const OffsetPtr<OffsetPtr<ConditionConstant>>& list, uint32_t count)
{
    if (c.input.values == nullptr || c.input.parameters == nullptr)
        return count == 0;
    for (uint32_t i = 0; i < count; ++i)
        if (!TestCondition(*list[i], *c.input.values, *c.input.parameters))
            return false;
    return true;
}

// The state index a destination code leads to, through entry and exit nodes.
uint32_t ResolveDestination(MachineContext& c, uint32_t code, int depth = 0)
{
    // The result 0 is also a real state index, so callers ask SenderValid to tell a lost sender
    // from state 0.
    if (!SenderValid(c.input) || code == kNoState)
        return 0;
    if (code < kSubMachineNodeCodeBase)
        return code;
    // Codes from the base upwards name sub-machine nodes: base + 2 is node 2. The depth limit ends
    // chains of nodes that lead back to one another.
    const uint32_t s = code - kSubMachineNodeCodeBase;
    if (s >= c.constant.subMachineNodeCount || depth > 64)
        return 0;
    const SubMachineNodeConstant& node = *c.constant.subMachineNodes[s];
    // Adds to the 1 that CheckList has set: passing an exit node and then an entry node gives 1 |
    // 4 | 2 = 7.
    c.memory.m_TransitionType |= node.isEntryNode ? 2u : 4u;
    if (c.input.dispatcher->sender->HasBehaviours())
    {
        SendStateMachineMessage(*c.input.dispatcher, node.machinePathHash, c.input.layerIndex, node.isEntryNode ? kOnStateMachineEnter : kOnStateMachineExit);
        if (!SenderValid(c.input))
            return 0;
    }
    // The first branch whose conditions hold decides, so order matters. Its target may be another
    // node, which is resolved in turn; when no branch holds, the machine goes to state 0.
    for (uint32_t b = 0; b < node.branchCount; ++b)
    {
        const SubMachineBranchConstant& branch = *node.branches[b];
        if (AllHold(c, branch.conditionList, branch.conditionCount))
        {
            ConsumeTriggers(c, branch.conditionList, branch.conditionCount);
            return ResolveDestination(c, branch.targetCode, depth + 1);
        }
    }
    return 0;
}

struct TransitionList
{
    const OffsetPtr<OffsetPtr<TransitionConstant>>* list;
    uint32_t count;
    int32_t source;  // -1: the any-state list
    bool destination;
};

// A negative source selects the any-state list. A state index outside the machine gives a null
// list, which CheckList treats as having nothing to fire.
TransitionList ListOf(const StateMachineConstant& constant, int32_t source, bool destination)
{
    if (source < 0)
        return {&constant.globalTransitions, constant.globalTransitionCount, -1, false};
    if (static_cast<uint32_t>(source) >= constant.stateCount)
        return {nullptr, 0, source, destination};
    const StateConstant& state = *constant.stateList[static_cast<uint32_t>(source)];
    return {&state.transitionList, state.transitionCount, source, destination};
}

// Finds the constant of the transition in progress again from the stored source and index. It is
// null outside a transition and also during one started by a goto, which stores index -1.
const TransitionConstant* RunningTransition(const StateMachineConstant& constant, const StateMachineMemory& memory)
{
    if (!memory.m_InTransition || memory.m_TransitionIndex < 0)
        return nullptr;
    const TransitionList list = ListOf(constant, memory.m_TransitionSourceStateIndex, false);
    if (list.list == nullptr || static_cast<uint32_t>(memory.m_TransitionIndex) >= list.count)
        return nullptr;
    return (*list.list)[static_cast<uint32_t>(memory.m_TransitionIndex)].Get();
}

// kSenderLost makes EvaluateStateMachine return at once.
enum class CheckResult
{
    kNone,
    kFired,
    kSenderLost,
};

// Tests the first testable transitions of a list in order and starts the first that fires, writing
// its whole state to memory. The destination's playables are built later, in step 11.
CheckResult CheckList(MachineContext& c, const TransitionList& list, uint32_t testable)
{
    if (list.list == nullptr)
        return CheckResult::kNone;
    StateMachineMemory& memory = c.memory;
    float t0, t1;
    if (list.destination)
    {
        // The destination has not been advanced yet in this update, so its last step is worked out
        // backwards: at time 0.5, with 0.1 seconds at speed 1 and a duration of 2, t0 is 0.45.
        t1 = memory.m_NextStatePreviousTime;
        t0 = t1 - c.input.deltaTime * c.input.speed / memory.m_NextStateDuration;
    }
    else
    {
        // Step 5 has already advanced the current state, so this is the step just made. In an
        // interrupted transition that advance is skipped, both times are equal, and no leave time
        // can fall between them.
        t1 = memory.m_CurrentStatePreviousTime;
        t0 = c.currentT0;
    }
    for (uint32_t i = 0; i < std::min(testable, list.count); ++i)
    {
        const TransitionConstant& transition = *(*list.list)[i];
        const TransitionTest test = c.input.values != nullptr && c.input.parameters != nullptr
                                        ? TestTransition(transition, t0, t1, *c.input.values, *c.input.parameters)
                                        : TransitionTest{false, 0.0f};
        c.overshoot = test.overshoot;
        if (!test.fired)
            continue;
        // Outside a transition, a target that is the current state itself needs allowSelf.
        if (!transition.allowSelf && !memory.m_InTransition && transition.targetCode == memory.m_CurrentStateIndex)
            continue;

        ConsumeTriggers(c, transition.conditionList, transition.conditionCount);
        // Must be read before the next line sets m_InTransition, or every transition would look
        // like an interruption.
        memory.m_InInterruptedTransition = memory.m_InTransition;
        memory.m_InTransition = 1;
        // Set before ResolveDestination, which adds the bits of the nodes it passes.
        memory.m_TransitionType = 1;
        memory.m_NextStateIndex = ResolveDestination(c, transition.targetCode);
        if (!SenderValid(c.input))
            return CheckResult::kSenderLost;
        memory.m_TransitionIndex = static_cast<int32_t>(i);
        memory.m_TransitionSourceStateIndex = list.source;
        memory.m_TransitionDuration = transition.blendDuration;
        memory.m_TransitionOffset = transition.targetStartTime;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionStartTime = transition.waitsForLeaveTime ? transition.leaveTime : t1;
        // Together with stateId 0 in the request, this flag makes EvaluateState place the
        // destination at the transition's offset instead of advancing it from an old time.
        memory.m_ActiveGotoState = 1;
        memory.m_FixedTransition = transition.durationInSeconds;
        if (GotoStateRequest* request = c.input.gotoRequest)
        {
            request->stateId = 0;
            request->normalizedTime = memory.m_TransitionOffset;
            // Turns the overshoot into seconds: 0.05 of a 2 second state is 0.1. An infinite
            // duration is handled apart, because 0 times infinity is NaN.
            request->fixedTime = std::isinf(memory.m_CurrentStateDuration) ? 0.0f : test.overshoot * memory.m_CurrentStateDuration;
        }
        c.output.enterMessages = kEnterMessages;
        return CheckResult::kFired;
    }
    return CheckResult::kNone;
}

// The order value that limits which lists an interruption may come from (-1: no limit).
int32_t InterruptionOrder(uint32_t source, int kind)
{
    // Gives the place that the running transition's own list has in the order CheckTransitions
    // tests. Kind 0 came from any state, which is list 0; kind 1 from the current state; kind 2
    // from another. With source 4 the lists are any state, next, current, so kind 1 gives 2.
    if (kind == 0)
        return 0;
    switch (source)
    {
        case 1: return kind == 1 ? 1 : -1;
        case 2: return kind == 2 ? 1 : -1;
        case 3: return kind == 1 ? 1 : (kind == 2 ? 2 : -1);
        case 4: return kind == 2 ? 1 : (kind == 1 ? 2 : -1);
        default: return -1;
    }
}

// Chooses which lists may fire now and in which order, then stops at the first result. The
// any-state list comes first, ahead of the current state's and the destination's.
CheckResult CheckTransitions(MachineContext& c)
{
    const StateMachineConstant& constant = c.constant;
    StateMachineMemory& memory = c.memory;
    const TransitionConstant* running = RunningTransition(constant, memory);
    const int32_t current = static_cast<int32_t>(memory.m_CurrentStateIndex);
    const int32_t next = static_cast<int32_t>(memory.m_NextStateIndex);

    TransitionList lists[3];
    uint32_t listCount;
    lists[0] = ListOf(constant, -1, false);
    uint32_t source = 0;
    if (!memory.m_InTransition)
    {
        listCount = 2;
        lists[1] = ListOf(constant, current, false);
    }
    else
    {
        source = running != nullptr ? running->interruptBy : 0;
        // Indexed by interruptBy: 0 tests no list, so that transition cannot be interrupted here;
        // 1 and 2 add one state's list to the any-state list, 3 and 4 add both.
        static const uint32_t kListCounts[5] = {0, 2, 2, 3, 3};
        listCount = source <= 4 ? kListCounts[source] : 0;
        // A dynamic transition has no constant: it may be interrupted as a plain state would be.
        if (running == nullptr)
        {
            listCount = 2;
            source = 1;
        }
        const TransitionList currentList = ListOf(constant, current, false);
        const TransitionList nextList = ListOf(constant, next, true);
        switch (source)
        {
            case 1: lists[1] = currentList; break;
            case 2: lists[1] = nextList; break;
            case 3: lists[1] = currentList; lists[2] = nextList; break;
            case 4: lists[1] = nextList; lists[2] = currentList; break;
            default: break;
        }
    }

    int32_t order = -1;
    int kind = 0;
    if (running != nullptr)
    {
        kind = memory.m_TransitionSourceStateIndex == -1 ? 0 : (memory.m_TransitionSourceStateIndex == current ? 1 : 2);
        if (running->interruptOnlyEarlier)
            order = InterruptionOrder(source, kind);
    }
    for (uint32_t i = 0; i < listCount; ++i)
    {
        uint32_t testable = lists[i].count;
        // Lists before the running transition's own are tested in full and later ones not at all.
        // In its own list, unless kind is 2, just the transitions ahead of it are tested: if
        // transition 2 runs, 0 and 1 may interrupt. An order of -1 becomes the largest unsigned
        // value and so limits nothing.
        if (running != nullptr && running->interruptOnlyEarlier)
        {
            if (static_cast<uint32_t>(order) < i)
                testable = 0;
            else if (static_cast<uint32_t>(order) == i && kind != 2)
                testable = static_cast<uint32_t>(std::max(memory.m_TransitionIndex, 0));
        }
        const CheckResult result = CheckList(c, lists[i], testable);
        if (result != CheckResult::kNone)
            return result;
        if (!SenderValid(c.input))
            return CheckResult::kSenderLost;
    }
    return CheckResult::kNone;
}

// A state answers to any of its three hashes, and the first state that matches wins.
uint32_t FindStateById(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t s = 0; s < constant.stateCount; ++s)
    {
        const StateConstant& state = *constant.stateList[s];
        if (state.hashC == id || state.hashB == id || state.hashA == id)
            return s;
    }
    return kNoState;
}
}  // namespace

StateInfoRecord MakeStateInfo(const StateConstant& state, float normalizedTime, float duration, float speedModifier)
{
    StateInfoRecord info;
    info.hashA = state.hashA;
    info.hashB = state.hashB;
    info.hashC = state.hashC;
    info.normalizedTime = normalizedTime;
    info.duration = duration;
    info.speed = state.playSpeed;
    info.speedModifier = speedModifier;
    info.hashD = state.hashD;
    info.flag = state.clipFlag;
    return info;
}

// A condition fails when its parameter is missing, its index lies outside the values, or its test
// does not suit the parameter's kind, such as Equals on a float.
bool TestCondition(const ConditionConstant& condition, const ValueArray& values, const ValueArrayConstant& parameters)
{
    const ValueConstant* p = FindParameter(&parameters, condition.parameterHash);
    if (p == nullptr)
        return false;
    switch (p->m_Type)
    {
        case kBoolType:
        case kTriggerType:
        {
            if (p->m_Index >= values.m_BoolCount)
                return false;
            const bool value = values.m_BoolValues[p->m_Index] != 0;
            if (condition.test == kConditionIf)
                return value;
            if (condition.test == kConditionIfNot)
                return !value;
            return false;
        }
        case kInt32Type:
        {
            if (p->m_Index >= values.m_IntCount)
                return false;
            const int32_t value = values.m_IntValues[p->m_Index];
            int32_t threshold;
            // Equality takes the bits of compareValue as an integer, while Greater and Less take
            // the same field as a float and convert the value: 3 is greater than 2.5.
            std::memcpy(&threshold, &condition.compareValue, sizeof threshold);
            if (condition.test == kConditionEquals)
                return value == threshold;
            if (condition.test == kConditionNotEqual)
                return value != threshold;
            if (condition.test == kConditionGreater)
                return static_cast<float>(value) > condition.compareValue;
            if (condition.test == kConditionLess)
                return static_cast<float>(value) < condition.compareValue;
            return false;
        }
        case kFloatType:
        {
            if (p->m_Index >= values.m_FloatCount)
                return false;
            const float value = values.m_FloatValues[p->m_Index];
            if (condition.test == kConditionGreater)
                return value > condition.compareValue;
            if (condition.test == kConditionLess)
                return value < condition.compareValue;
            return false;
        }
        default:
            return false;
    }
}

// t0 and t1 are the state's normalised times before and after the step. A leave time fires when it
// lies after t0 and not after t1, so a step that ends exactly on it fires and the next one does
// not fire again. With neither a leave time nor conditions, the transition does not fire.
TransitionTest TestTransition(const TransitionConstant& transition, float t0, float t1, const ValueArray& values, const ValueArrayConstant& parameters)
{
    TransitionTest result{transition.conditionCount != 0, 0.0f};
    if (transition.waitsForLeaveTime)
    {
        result.fired = false;
        const float e = transition.leaveTime;
        // A leave time up to 1 comes round in every loop, so just the fractions are compared: 0.9
        // fires between 2.85 and 2.95 with overshoot 0.05. Above 1 it is met once, on the full
        // time: 1.5 fires between 1.4 and 1.6.
        if (e <= 1.0f)
        {
            const float f0 = t0 - std::trunc(t0), f1 = t1 - std::trunc(t1);
            // f0 above f1 means that the step crossed a loop end, and the leave time may lie on
            // either side of it. From 2.95 to 3.05, leave time 0.02 gives overshoot 0.03 and 0.98
            // gives 0.07.
            if (f0 <= f1)
            {
                if (f0 < e && e <= f1)
                    result = {true, f1 - e};
            }
            else if (f0 - 1.0f < e && e <= f1)
                result = {true, f1 - e};
            else if (f0 < e && e <= f1 + 1.0f)
                result = {true, f1 + 1.0f - e};
        }
        else if (t0 < e && e <= t1)
            result = {true, t1 - e};
        if (!result.fired)
            return result;
    }
    else if (transition.conditionCount == 0)
        return {false, 0.0f};
    // With a leave time, conditions count just in the step that crosses it; all of them must hold.
    for (uint32_t i = 0; i < transition.conditionCount; ++i)
        if (!TestCondition(*transition.conditionList[i], values, parameters))
            return {false, result.overshoot};
    return result;
}

// Runs the numbered steps once per update. Their order matters: the current state advances before
// transitions are tested against its step, and the destination's playables must exist before it is
// evaluated.
void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineWorkspace& workspace)
{
    // 1.
    output.wasInterrupted = 0;
    if (constant.stateCount == 0)
    {
        for (uint32_t m = 0; m < memory.m_MotionSetCount; ++m)
            memory.m_MotionSetAutoWeightArray[m] = 0.0f;
        return;
    }
    // A stored index may not fit this constant; state 0 replaces it before stateList is read.
    if (memory.m_CurrentStateIndex >= constant.stateCount)
        memory.m_CurrentStateIndex = 0;
    // 2.
    output.leaveMessages = kNoMessages;
    output.enterMessages = kNoMessages;
    // Clearing the masks lets EvaluateState tell the clips that have no messages yet from those
    // already given some.
    SetSideMasks(constant, output, 0, kNoMessages);
    SetSideMasks(constant, output, 1, kNoMessages);
    // 3.
    if (memory.swapPlayablesPending)
    {
        // The previous update finished a transition but left the playables in place. The
        // destination's tree now moves to side 0, where ReplaceSide destroys the old state's tree.
        // It is disconnected from input 1 first, so that it is not an input twice.
        for (uint32_t m = 0; m < constant.motionSlotCount; ++m)
        {
            AnimationMixerPlayable* transition = TransitionMixer(output, m);
            if (transition == nullptr || transition->GetInputCount() < 2)
                continue;
            AnimationPlayable* destination = transition->AnimationInput(1);
            if (destination != nullptr)
                DisconnectAnimation(transition, 1);
            ReplaceSide(*transition, 0, destination, *input.allocator);
        }
        memory.swapPlayablesPending = 0;
    }
    // Builds the current state for all motion sets when side 0 of set 0 is empty, as it is before
    // the first update.
    if (TransitionMixer(output, 0) != nullptr && TransitionMixer(output, 0)->AnimationInput(0) == nullptr)
        BuildStatePlayables(constant, *constant.stateList[memory.m_CurrentStateIndex], input, output, 0);
    // 4.
    for (uint32_t m = 0; m < constant.motionSlotCount; ++m)
        if (AnimationMixerPlayable* transition = TransitionMixer(output, m))
            Playable::SetInputWeight(transition, 0, 1.0f);
    // 5.
    MachineContext c{constant, input, output, memory, workspace};
    // Saved before EvaluateState overwrites it, as CheckList needs the start of the step.
    c.currentT0 = memory.m_CurrentStatePreviousTime;
    const StateConstant& current = *constant.stateList[memory.m_CurrentStateIndex];
    // After an interruption side 0 shows a captured pose, so the state behind it is not advanced.
    if (!memory.m_InInterruptedTransition)
        EvaluateState(constant, current, 0, false, input, output, memory, workspace);
    output.footGoals = current.footGoals;
    // 6.
    for (uint32_t m = 0; m < memory.m_MotionSetCount; ++m)
        memory.m_MotionSetAutoWeightArray[m] = (memory.m_InInterruptedTransition || HasWeightedInput(SideMixer(output, m, 0))) ? 1.0f : 0.0f;
    // 7.
    bool fired = false, enteredByGoto = false;
    // Saved now because a transition that fires sets m_InTransition itself.
    const bool wasInTransition = memory.m_InTransition != 0;
    GotoStateRequest* request = input.gotoRequest;
    if (memory.m_ActiveGotoState && request != nullptr && request->stateId != 0)
    {
        // A request that names a state starts a transition without a constant, hence the index of
        // -1. An id that no state has starts nothing and leaves the request's flag set.
        const uint32_t state = FindStateById(constant, request->stateId);
        if (state != kNoState)
        {
            memory.m_ActiveGotoState = 0;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_NextStateIndex = state;
            // This and the next line read m_InTransition before it is set to 1.
            memory.m_InInterruptedTransition = memory.m_InTransition;
            output.wasInterrupted = memory.m_InTransition;
            memory.m_InTransition = 1;
            memory.m_InDynamicTransition = 1;
            memory.m_TransitionIndex = -1;
            memory.m_TransitionDuration = request->transitionDuration;
            memory.m_TransitionOffset = request->normalizedTime;
            memory.m_FixedTransition = request->fixedDuration;
            memory.m_TransitionStartTime = memory.m_CurrentStatePreviousTime;
            memory.m_TransitionTime = request->transitionTime;
            memory.m_NextStatePreviousTime = request->normalizedTime + request->transitionTime;
            output.enterMessages = kEnterMessages;
            fired = enteredByGoto = true;
        }
    }
    // 8.
    if (input.dispatcher == nullptr)
        return;
    // While a transition started by a goto runs, the constant's transitions are not tested;
    // another goto can still replace it.
    if (!fired && !memory.m_InDynamicTransition)
    {
        const CheckResult result = CheckTransitions(c);
        if (result == CheckResult::kSenderLost)
            return;
        fired = result == CheckResult::kFired;
        if (fired)
            output.wasInterrupted = wasInTransition ? 1 : 0;
    }
    // 9.
    if (output.wasInterrupted)
    {
        // Two states were being blended, and the mixer has no third input for the new destination.
        // A captured pose replaces side 0, so the new blend starts from there.
        for (uint32_t m = 0; m < constant.motionSlotCount; ++m)
        {
            AnimationMixerPlayable* transition = TransitionMixer(output, m);
            if (transition == nullptr)
                continue;
            AnimationPosePlayable* pose = NewAnimationPlayable<AnimationPosePlayable>(*input.allocator);
            pose->RequestCapture();
            ReplaceSide(*transition, 0, pose, *input.allocator);
        }
    }
    // 10.
    if (!memory.m_InTransition)
        return;
    if (memory.m_NextStateIndex >= constant.stateCount)
        memory.m_NextStateIndex = 0;
    // 11.
    if (fired || SideMixer(output, 0, 1) == nullptr)
        BuildStatePlayables(constant, *constant.stateList[memory.m_NextStateIndex], input, output, 1);
    // 12.
    const TransitionConstant* running = RunningTransition(constant, memory);
    const bool fixed = memory.m_FixedTransition || (running != nullptr && running->durationInSeconds);
    // A transition lasts either seconds or a share of the current state's duration. For a share of
    // 0.25 with a 2 second state, a step of 0.1 seconds advances 0.05, which is a progress of 0.2.
    float unit = fixed ? 1.0f : memory.m_CurrentStateDuration;
    if (unit == 0.0f)
        unit = 1.0f;
    // In the update that fires, the blend starts from the overshoot alone, as the rest of the step
    // came before the transition.
    const float advance = fired ? 0.0f : input.deltaTime * input.speed / unit;
    // The overshoot is normalised, so for a transition in seconds it is multiplied by the state's
    // duration: 0.05 of 2 seconds is 0.1.
    const float s = fixed ? (std::isinf(memory.m_CurrentStateDuration) ? 1.0f : memory.m_CurrentStateDuration) : 1.0f;
    // A transition without duration is complete at once.
    const float progress = memory.m_TransitionDuration == 0.0f ? 1.0f : (advance + c.overshoot * s) / memory.m_TransitionDuration;
    memory.m_TransitionTime += progress;
    const float w = std::fmin(std::fmax(memory.m_TransitionTime, 0.0f), 1.0f);
    // 13.
    const StateConstant& next = *constant.stateList[memory.m_NextStateIndex];
    EvaluateState(constant, next, 1, enteredByGoto, input, output, memory, workspace);
    output.footGoals |= next.footGoals;
    // Replaces the update mask that EvaluateState gave the clips with weight, so that all the new
    // state's clips send enter messages.
    if (fired)
        SetSideMasks(constant, output, 1, kEnterMessages);
    // 14.
    for (uint32_t m = 0; m < constant.motionSlotCount; ++m)
    {
        AnimationMixerPlayable* transition = TransitionMixer(output, m);
        if (transition == nullptr)
            continue;
        const bool a = HasWeightedInput(transition->AnimationInput(0));
        const bool b = HasWeightedInput(transition->AnimationInput(1));
        // When just one side plays in a motion set, that side gets the full mixer weight and the
        // set's own weight carries the fade. At w = 0.3, a set played by the destination alone
        // gets 0.3, and one played by the current state alone gets 0.7.
        float u = w;
        if (!a && b)
        {
            memory.m_MotionSetAutoWeightArray[m] = w;
            u = 1.0f;
        }
        else if (!b && a)
        {
            memory.m_MotionSetAutoWeightArray[m] = 1.0f - w;
            u = 0.0f;
        }
        Playable::SetInputWeight(transition, 0, 1.0f - u);
        Playable::SetInputWeight(transition, 1, u);
    }
    // 15.
    if (memory.m_TransitionTime >= 1.0f)
    {
        // The state being left is recorded before the destination's values overwrite the current
        // ones below.
        memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
        memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
        memory.m_ExitStateSpeedModifier = memory.m_CurrentStateSpeedModifier;
        output.leaveMessages = kExitMessages;
        // Side 0 still holds the state being left, so its clips get the exit messages.
        SetSideMasks(constant, output, 0, kExitMessages);
        memory.m_InTransition = 0;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionOffset = 0.0f;
        memory.m_InInterruptedTransition = 0;
        memory.m_InDynamicTransition = 0;
        memory.m_TransitionIndex = -1;
        memory.m_TransitionSourceStateIndex = -1;
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
        // The playables change sides at the start of the next update, which leaves this update's
        // blend and exit messages in place until then.
        memory.swapPlayablesPending = 1;
    }
}
