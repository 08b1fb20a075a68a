/*
 * Evaluates a tree of animation playables into a node state: generic values with a mask of those
 * written, plus motion and human poses when the evaluation constant asks for them. A tree is bound
 * parent first and evaluated by recursion, in which clips sample curves, a stored pose copies
 * itself out and mixers combine their inputs through scratch states. FinishOutput then gives
 * unwritten values their defaults. Buffers belong to the playable that made them and go at release
 * or destruction. New connections raise a flag and a shared counter, so that owners can tell when
 * to bind again.
 */
#include "Runtime/Animation/AnimationPlayables.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Dezedaz/AvatarSteps.h"
#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/ClipMuscle.h"
#include "Runtime/Animation/Dezedaz/ClipSampling.h"
#include "Runtime/Animation/Dezedaz/HumanClip.h"
#include "Runtime/Animation/Dezedaz/HumanPoseOps.h"
#include "Runtime/Animation/Dezedaz/MotionOutput.h"
#include "Runtime/Animation/Dezedaz/Skeleton.h"
#include "Runtime/Animation/Dezedaz/ValueArrayBlend.h"
#include "Runtime/Animation/Dezedaz/XformMath.h"

using namespace dezedaz;
using namespace dezedaz::math;

namespace
{
bool RootMotionOrHuman(const AnimationEvaluationConstant& constant)
{
    return constant.rootMotion != 0 || constant.humanoid != 0;
}

// A null mask means the whole body. The result is a reference to the caller's mask or to one
// shared full mask, built on first use, so no mask is copied per evaluation.
const HumanPoseMask& MaskOf(const HumanPoseMask* mask)
{
    static const HumanPoseMask full = FullHumanPoseMask();
    return mask != nullptr ? *mask : full;
}

// Either pose may be absent, so each is tested by itself.
void ResetPoses(AnimationNodeState& state)
{
    if (state.finalPose != nullptr)
        ResetHumanPose(*state.finalPose);
    if (state.extraPose != nullptr)
        ResetHumanPose(*state.extraPose);
}

// Leaves the generic values and their mask alone; callers decide separately whether those count as
// written.
void ResetOutput(const AnimationEvaluationConstant& constant, AnimationNodeState& output)
{
    if (RootMotionOrHuman(constant) && output.motion != nullptr)
        ResetMotionOutput(*output.motion);
    if (constant.humanoid)
        ResetPoses(output);
}
}  // namespace

// Keeps allocation in step with the constant's layout and its motion and human flags. The caller
// owns the state and must destroy it with the same allocator.
AnimationNodeState* CreateNodeStateFor(const AnimationEvaluationConstant& constant, memory::Allocator& allocator)
{
    return CreateAnimationNodeState(constant.valueArrayConstant, constant.rootMotion ? 1u : 0u, constant.humanoid != 0,
                                    constant.oneHumanPoseOnly ? 1u : 0u, allocator);
}

// ---- the base ----

void AnimationPlayable::Release()
{
    SetBound(false);
    Playable::Release();
}

namespace
{
// One counter for all trees, so a change in one tree is seen by the watchers of the others too. It
// can wrap, so compare a remembered value for inequality, not for order.
std::atomic<uint32_t> s_TreeChanges{0};
}

uint32_t AnimationTreeChanges()
{
    return s_TreeChanges.load(std::memory_order_acquire);
}

void NoteAnimationTreeChange()
{
    s_TreeChanges.fetch_add(1, std::memory_order_acq_rel);
}

// The change is counted and the flag raised even if the connection fails, which at worst costs a
// needless rebind. The flag stays up until PrepareEvaluation or ClearInputChanged lowers it.
bool AnimationPlayable::SetInputConnection(Playable* source, int32_t index)
{
    NoteAnimationTreeChange();
    const bool connected = Playable::SetInputConnection(source, index);
    m_InputChanged = 1;
    return connected;
}

void AnimationPlayable::Bind(const AnimationEvaluationConstant&)
{
    SetBound(true);
}

// Walks the tree depth first without removing duplicates: a clip played by two playables is listed
// twice.
void AnimationPlayable::CollectClips(std::vector<AnimationClip*>& clips)
{
    for (size_t i = 0; i < GetInputs().size(); ++i)
        if (AnimationPlayable* input = AnimationInput(i))
            input->CollectClips(clips);
}

// Lowers the changed flag on the way down, so NeedsRebind has to be asked before this runs or the
// news of a new input is lost.
void AnimationPlayable::PrepareEvaluation(const AnimationEvaluationConstant& constant, AnimationNodeState* state)
{
    m_InputChanged = 0;
    for (size_t i = 0; i < GetInputs().size(); ++i)
        if (AnimationPlayable* input = AnimationInput(i))
            input->PrepareEvaluation(constant, state);
}

// Weights multiply on the way down: an input of weight 0.5 below a mixer that itself has weight
// 0.4 reports its clips with 0.2.
void AnimationPlayable::CollectClipInfo(std::vector<ClipInfoRecord>& records, float weight)
{
    for (size_t i = 0; i < GetInputs().size(); ++i)
        if (AnimationPlayable* input = AnimationInput(i))
            input->CollectClipInfo(records, GetInputs()[i].weight * weight);
}

void AnimationPlayable::CollectControllerPlayables(std::vector<AnimationPlayable*>& playables)
{
    for (size_t i = 0; i < GetInputs().size(); ++i)
        if (AnimationPlayable* input = AnimationInput(i))
            input->CollectControllerPlayables(playables);
}

void AnimationPlayable::CreateStateMachineBehaviours(Object* owner)
{
    for (size_t i = 0; i < GetInputs().size(); ++i)
        if (AnimationPlayable* input = AnimationInput(i))
            input->CreateStateMachineBehaviours(owner);
}

void AnimationPlayable::DestroyStateMachineBehaviours()
{
    for (size_t i = 0; i < GetInputs().size(); ++i)
        if (AnimationPlayable* input = AnimationInput(i))
            input->DestroyStateMachineBehaviours();
}

// The base passes the call on and keeps its own bound flag; a subclass with data to drop, such as
// the clip, overrides this.
void AnimationPlayable::Unbind()
{
    for (size_t i = 0; i < GetInputs().size(); ++i)
        if (AnimationPlayable* input = AnimationInput(i))
            input->Unbind();
}

void AnimationPlayable::CollectDependencies(std::vector<Object*>& dependencies)
{
    for (size_t i = 0; i < GetInputs().size(); ++i)
        if (AnimationPlayable* input = AnimationInput(i))
            input->CollectDependencies(dependencies);
}

// Every input is asked, whatever an earlier one answered.
bool AnimationPlayable::NeedsRebind() const
{
    bool needs = m_InputChanged != 0;
    for (size_t i = 0; i < GetInputs().size(); ++i)
        if (AnimationPlayable* input = AnimationInput(i))
            needs = input->NeedsRebind() || needs;
    return needs;
}

// Inputs are destroyed before their parent, while the parent's input list still exists to find
// them. DestroySelf must come last because the object is gone when it returns.
void AnimationPlayable::DestroyTree(memory::Allocator& allocator)
{
    for (size_t i = 0; i < GetInputs().size(); ++i)
        if (AnimationPlayable* input = AnimationInput(i))
            input->DestroyTree(allocator);
    DestroySelf(allocator);
}

// The inputs went first (leaves first), so only the parent's slot still points here.
void AnimationPlayable::DestroySelf(memory::Allocator& allocator)
{
    Playable::Detach(this);
    this->~AnimationPlayable();
    allocator.Deallocate(this);
}

// Lowers the changed flag on both ends after connecting, so a link made this way does not by
// itself make NeedsRebind answer true. Each end is tested first, as it may be empty or a playable
// of another kind.
bool ConnectAnimation(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    const bool connected = Playable::Connect(source, target, sourceOutputPort, targetInputPort);
    if (HoldsPlayable(source) && source->IsAnimationPlayable())
        static_cast<AnimationPlayable*>(source)->ClearInputChanged();
    if (HoldsPlayable(target) && target->IsAnimationPlayable())
        static_cast<AnimationPlayable*>(target)->ClearInputChanged();
    return connected;
}

// As with connecting, the change is not left behind as a reason to bind again.
void DisconnectAnimation(AnimationPlayable* target, int32_t inputIndex)
{
    Playable::Disconnect(target, inputIndex);
    if (target != nullptr)
        target->ClearInputChanged();
}

// Parent first, then the inputs in slot order. A playable reachable by two paths is bound twice,
// which the clip, pose and layer versions of Bind absorb by testing whether they are bound
// already.
void BindTree(AnimationPlayable& playable, const AnimationEvaluationConstant& context)
{
    playable.Bind(context);
    for (size_t i = 0; i < playable.GetInputs().size(); ++i)
        if (AnimationPlayable* input = playable.AnimationInput(i))
            BindTree(*input, context);
}

// The reverse order of BindTree: inputs are released while their parent can still reach them.
void ReleaseTree(AnimationPlayable& playable)
{
    for (size_t i = 0; i < playable.GetInputs().size(); ++i)
        if (AnimationPlayable* input = playable.AnimationInput(i))
            ReleaseTree(*input);
    playable.Release();
}

// The inputs write to the same output one after another without blending, so where two of them
// write the same value, the later slot wins.
void EvaluateInputs(AnimationPlayable& playable, const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                    AnimationNodeState& output)
{
    for (size_t i = 0; i < playable.GetInputs().size(); ++i)
        if (AnimationPlayable* p = playable.AnimationInput(i))
            p->Evaluate(constant, input, output);
}

// Clears the mask but not the generic values. Stale numbers may remain there, and they mean
// nothing until the mask marks them or FinishOutput overwrites them.
void ClearOutput(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput&, AnimationNodeState& output)
{
    if (output.writtenMask != nullptr)
        ClearValueArrayMask(*output.writtenMask);
    ResetOutput(constant, output);
}

// Runs after the whole tree has been evaluated. It completes the values and turns the motion
// summed over the step back into velocities.
void FinishOutput(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input, AnimationNodeState& output)
{
    if (output.writtenMask != nullptr && output.genericValues != nullptr && constant.defaultValues != nullptr)
    {
        // Unwritten values take the defaults; the mask then marks every value.
        InvertValueArrayMask(*output.writtenMask);
        CopyValueArrayMasked(*constant.defaultValues, *output.genericValues, *output.writtenMask);
        FillValueArrayMask(*output.writtenMask, true);
    }
    if (RootMotionOrHuman(constant) && output.motion != nullptr && input.avatarInput != nullptr)
    {
        MotionOutput& motion = *output.motion;
        motion.m_DeltaTime = input.avatarInput->timeStep;
        // Without linear velocity blending the clips deliver velocity times their delta time, so
        // it is divided by the step here: 0.04 over a step of 0.02 becomes 2. A zero step yields
        // zero velocity instead of a division by zero. With linear blending the values are
        // velocities already.
        if (!input.avatarInput->linearVelocityBlend)
        {
            if (motion.m_DeltaTime != 0.0f)
            {
                const float inverse = 1.0f / motion.m_DeltaTime;
                motion.m_Velocity = motion.m_Velocity * inverse;
                motion.m_AngularVelocity = motion.m_AngularVelocity * inverse;
            }
            else
            {
                motion.m_Velocity = float4(0, 0, 0, 0);
                motion.m_AngularVelocity = float4(0, 0, 0, 0);
            }
        }
    }
}

// ---- mixer ----

void AnimationMixerPlayable::Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                      AnimationNodeState& output)
{
    struct Selected
    {
        AnimationPlayable* playable;
        float weight;
    };
    // Up to 16 active inputs are held on the stack, so the usual blend allocates nothing here; the
    // rest spill into the vector.
    Selected selected[16];
    std::vector<Selected> more;
    size_t count = 0;
    const std::vector<PlayableInput>& inputs = GetInputs();
    const size_t inputCount = inputs.size();
    for (size_t i = 0; i < inputCount; ++i)
    {
        const PlayableInput& slot = inputs[i];
        Playable* p = slot.playable;
        const float w = slot.weight;
        // Written as a negated comparison so that a NaN weight is skipped along with zero and
        // negative ones.
        if (!HoldsPlayable(p) || !p->IsAnimationPlayable() || !(w > 0.0f))
            continue;
        if (count < 16) [[likely]]
            selected[count] = Selected{static_cast<AnimationPlayable*>(p), w};
        else
            more.push_back(Selected{static_cast<AnimationPlayable*>(p), w});
        ++count;
    }
    // Joins the two stores under one index: with 18 active inputs, k = 17 reads more[1].
    auto at = [&](size_t k) -> const Selected& { return k < 16 ? selected[k] : more[k - 16]; };

    // A sole input at full weight writes straight to the output and needs no scratch. The test is
    // exact: a sole input of weight 0.5 takes the blending path below.
    if (count == 1 && at(0).weight == 1.0f)
    {
        at(0).playable->Evaluate(constant, input, output);
        return;
    }
    // With no active input nothing is marked as written, so a parent mixer or FinishOutput can
    // supply other values, and motion and poses take their reset state.
    if (count == 0)
    {
        if (output.writtenMask != nullptr)
            FillValueArrayMask(*output.writtenMask, false);
        ResetOutput(constant, output);
        return;
    }

    if (output.writtenMask != nullptr)
        ClearValueArrayMask(*output.writtenMask);
    // Motion and poses are cleared for summing, unlike the reset used for an empty mixer, because
    // the accumulation below adds onto them.
    if (RootMotionOrHuman(constant) && output.motion != nullptr)
        ClearMotionOutputForBlend(*output.motion);
    if (constant.humanoid)
    {
        if (output.finalPose != nullptr)
            ClearHumanPoseForBlend(*output.finalPose);
        if (output.extraPose != nullptr)
            ClearHumanPoseForBlend(*output.extraPose);
    }
    // Packs the settings that decide which parts a scratch state has: root motion with a human
    // pose gives 1 + 2 = 3, and 7 if one pose suffices.
    const uint32_t flags = (constant.rootMotion ? 1u : 0u) | (constant.humanoid ? 2u : 0u) | (constant.oneHumanPoseOnly ? 4u : 0u);
    // The scratch is kept between evaluations and rebuilt when the layout pointer or the flags
    // differ. Reusing it across layouts would let inputs write into arrays of the wrong size.
    if (m_Scratch == nullptr || m_ScratchLayout != constant.valueArrayConstant || m_ScratchFlags != flags)
    {
        DestroyScratch();
        m_Weights = CreateValueArrayWeight(constant.valueArrayConstant, m_Allocator);
        m_Scratch = CreateNodeStateFor(constant, m_Allocator);
        m_ScratchLayout = constant.valueArrayConstant;
        m_ScratchFlags = flags;
    }
    // No reset needed: a value's first accumulation sets its weight.
    ValueArrayWeight* weights = m_Weights;
    AnimationNodeState* state = m_Scratch;
    const HumanPoseMask& mask = MaskOf(input.humanPoseMask);
    const bool blendValues =
        output.genericValues != nullptr && output.writtenMask != nullptr && state->genericValues != nullptr && state->writtenMask != nullptr;
    if (!RootMotionOrHuman(constant))
    {
        // Generic values alone: no motion or pose to clear, sum or finish.
        for (size_t k = 0; k < count; ++k)
        {
            const Selected& s = at(k);
            s.playable->Evaluate(constant, input, *state);
            if (!blendValues)
                continue;
            ValueArray& values = *output.genericValues;
            ValueArrayMask& written = *output.writtenMask;
            if (k == 0)
                AccumulateFirstValueArray(values, *weights, written, *state->genericValues, *state->writtenMask, s.weight);
            else
                AccumulateValueArray(values, *weights, written, *state->genericValues, *state->writtenMask, s.weight);
        }
        if (output.genericValues != nullptr && output.writtenMask != nullptr)
            FinishValueArrayBlend(*output.genericValues, *output.writtenMask, *weights, constant.defaultValues);
        return;
    }
    // Motion and poses are finished with this one sum, for example 0.75 for weights 0.5 and 0.25.
    // Generic values have weights of their own, since an input may leave some of them unwritten.
    float sum = 0.0f;
    for (size_t k = 0; k < count; ++k)
    {
        const Selected& s = at(k);
        sum += s.weight;
        s.playable->Evaluate(constant, input, *state);
        if (blendValues)
        {
            // The mask was cleared above: the first input needs no earlier sums.
            if (k == 0)
                AccumulateFirstValueArray(*output.genericValues, *weights, *output.writtenMask, *state->genericValues, *state->writtenMask,
                                          s.weight);
            else
                AccumulateValueArray(*output.genericValues, *weights, *output.writtenMask, *state->genericValues, *state->writtenMask, s.weight);
        }
        if (RootMotionOrHuman(constant) && output.motion != nullptr && state->motion != nullptr)
            AccumulateMotionOutput(*output.motion, *state->motion, constant.rootMotion != 0, constant.humanoid != 0, mask, s.weight);
        if (constant.humanoid)
        {
            if (output.finalPose != nullptr && state->finalPose != nullptr)
                AccumulateHumanPose(*output.finalPose, *state->finalPose, s.weight);
            if (output.extraPose != nullptr && state->extraPose != nullptr)
                AccumulateHumanPose(*output.extraPose, *state->extraPose, s.weight);
        }
    }
    // Runs even if no values were blended; the defaults are passed in for the finishing step.
    if (output.genericValues != nullptr && output.writtenMask != nullptr)
        FinishValueArrayBlend(*output.genericValues, *output.writtenMask, *weights, constant.defaultValues);
    if (RootMotionOrHuman(constant) && output.motion != nullptr)
        FinishMotionOutputBlend(*output.motion, constant.rootMotion != 0, constant.humanoid != 0, mask, sum);
    if (constant.humanoid)
    {
        if (output.finalPose != nullptr)
            FinishHumanPoseBlend(*output.finalPose, sum);
        if (output.extraPose != nullptr)
            FinishHumanPoseBlend(*output.extraPose, sum);
    }
}

AnimationMixerPlayable::~AnimationMixerPlayable()
{
    DestroyScratch();
}

void AnimationMixerPlayable::Release()
{
    DestroyScratch();
    AnimationPlayable::Release();
}

// Clears the pointers after freeing, so it may run again, as when Release is followed by the
// destructor. The null m_Scratch is also what forces a rebuild at the next blend.
void AnimationMixerPlayable::DestroyScratch()
{
    if (m_Scratch != nullptr)
        DestroyAnimationNodeState(m_Scratch, m_Allocator);
    if (m_Weights != nullptr)
        DestroyValueArrayWeight(m_Weights, m_Allocator);
    m_Scratch = nullptr;
    m_Weights = nullptr;
    m_ScratchLayout = nullptr;
}

// ---- pose ----

AnimationPosePlayable::~AnimationPosePlayable()
{
    if (m_Stored != nullptr)
        DestroyAnimationNodeState(m_Stored, m_Allocator);
}

// The stored pose is dropped only from a bound playable, and before the base clears that flag. An
// unbound one keeps its pose until destruction.
void AnimationPosePlayable::Release()
{
    if (IsBound() && m_Stored != nullptr)
    {
        DestroyAnimationNodeState(m_Stored, m_Allocator);
        m_Stored = nullptr;
    }
    AnimationPlayable::Release();
}

void AnimationPosePlayable::Bind(const AnimationEvaluationConstant& context)
{
    // An existing stored state survives a new Bind, so a captured pose is not lost. It also keeps
    // the layout it was created with until it is freed.
    if (!IsBound() && m_Stored == nullptr)
        m_Stored = CreateNodeStateFor(context, m_Allocator);
    SetBound(true);
}

void AnimationPosePlayable::Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                     AnimationNodeState& output)
{
    if (m_Stored == nullptr)
        return;
    // The first argument is the source. The mask is applied on the way out, whereas the capture
    // below stores the full pose, so one capture can serve different masks.
    CopyAnimationNodeState(*m_Stored, output, constant.rootMotion ? 1u : 0u, constant.humanoid != 0, MaskOf(input.humanPoseMask));
}

void AnimationPosePlayable::PrepareEvaluation(const AnimationEvaluationConstant& constant, AnimationNodeState* state)
{
    // The request stays pending until there is both a state to copy and a place to put it. It is
    // then lowered, so one request captures one pose.
    if (m_CaptureRequested && state != nullptr && m_Stored != nullptr)
    {
        CopyAnimationNodeState(*state, *m_Stored, constant.rootMotion ? 1u : 0u, constant.humanoid != 0, FullHumanPoseMask());
        m_CaptureRequested = 0;
    }
    AnimationPlayable::PrepareEvaluation(constant, state);
}

// ---- clip ----

namespace
{
// The root-motion bone's values re-expressed against the motion transform x: the chain from the
// values (the default pose where a value is unbound), node 0 set to x, the bone's global placement
// kept, then turned back into values with node 0 the identity.
void RootMotionBoneToValues(const AvatarConstant& avatar, const TransformValueBinding* bindings, const xform& x, ValueArray& values,
                            SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton* chain = avatar.motionChainSkeleton.Get();
    // The avatar's explicit default pose is preferred, and the skeleton's own pose stands in when
    // there is none.
    const SkeletonPose* defaults = !avatar.defaultPose.IsNull() ? avatar.defaultPose.Get() : avatar.m_AvatarSkeletonPose.Get();
    const int32_t* chainToAvatar = avatar.motionChainToAvatarNode.Get();
    // Both scratch poses must hold at least the chain's nodes, since the steps below index them up
    // to the last one.
    if (chain == nullptr || defaults == nullptr || chainToAvatar == nullptr || bindings == nullptr || chain->nodeCount == 0 ||
        local.nodeCount < chain->nodeCount || global.nodeCount < chain->nodeCount)
        return;
    const int32_t last = static_cast<int32_t>(chain->nodeCount) - 1;
    ChainValuesToPose(*chain, *defaults, values, bindings, chainToAvatar, local, last, -1);
    ComputeGlobalPose(*chain, local, global);
    // Node 0 takes the motion transform and the globals are recomputed up to last - 1, so the last
    // node keeps its earlier global placement. Its local transform is then solved against the
    // moved parent. With two nodes, motionNodeIndex above 0 and pure shifts, a bone at global 5
    // and a motion of 3 leave a local shift of 2. Recomputing the last global as well would move
    // the bone with the motion.
    local.transforms[0] = x;
    if (avatar.motionNodeIndex > 0 && last >= 1)
        ComputeGlobalChain(*chain, local, global, last - 1, 0);
    ComputeLocalChain(*chain, global, local, last, last);
    // The motion has its own output, so node 0 goes back as the identity; otherwise the shift
    // would be applied twice.
    local.transforms[0] = xform();
    PoseToChainValues(*chain, local, bindings, chainToAvatar, values, last, -1);
}
}  // namespace

AnimationClipPlayable::~AnimationClipPlayable()
{
    DestroyClipMemory();
}

// Moves the clip time by the frame's elapsed time times the speed: at speed 2, a step from 1.0 to
// 1.1 adds 0.2. The update id lets a playable reached more than once in an update advance just
// once, and a stopped one keeps both of its times.
void AnimationClipPlayable::PrepareFrame(const PlayableFrameInfo& info)
{
    if (GetPlayState() == 0 || m_LastUpdateId == info.updateId)
        return;
    m_PreviousTime = m_Time;
    m_Time = m_Time + static_cast<float>(static_cast<double>(m_Speed) * (info.time - info.lastTime));
    m_LastUpdateId = info.updateId;
}

// The old time becomes the previous time, so the next evaluation and clip report see the jump as
// one interval.
void AnimationClipPlayable::SetTime(double time)
{
    m_PreviousTime = m_Time;
    m_Time = static_cast<float>(time);
}

// Frees the sampling buffers but leaves clipData and clipBinding as they are. Null clipMemory and
// curves are therefore what tells the evaluation that the binding cannot be used.
void AnimationClipPlayable::DestroyClipMemory()
{
    if (m_Binding.clipMemory != nullptr)
        dezedaz::DestroyClipMemory(m_Binding.clipMemory, m_Allocator);
    if (m_Binding.curves != nullptr)
        DestroyClipOutput(m_Binding.curves, m_Allocator);
    m_Binding.clipMemory = nullptr;
    m_Binding.curves = nullptr;
}

void AnimationClipPlayable::Release()
{
    if (IsBound())
        DestroyClipMemory();
    AnimationPlayable::Release();
}

// Unlike Release, this does not call the base versions; it readies the clip for another Bind,
// which would return at once if the flag were still set.
void AnimationClipPlayable::Unbind()
{
    if (IsBound())
        DestroyClipMemory();
    SetBound(false);
}

// Looks up this clip among the context's bindings and allocates sampling buffers for it. The first
// match is taken. Without a match the playable still counts as bound, and evaluation writes the
// reference values instead of curves.
void AnimationClipPlayable::Bind(const AnimationEvaluationConstant& context)
{
    if (IsBound())
        return;
    ClipMuscleConstant* muscle = m_Clip != nullptr ? m_Clip->GetMuscleClip() : nullptr;
    for (int32_t i = 0; muscle != nullptr && i < context.clipBindingCount; ++i)
    {
        const ControllerClipEntry& entry = context.clipBindings[i];
        if (entry.clip != m_Clip || entry.clip == nullptr || muscle->m_Clip.IsNull())
            continue;
        m_Binding.clipBinding = &entry;
        // The count comes from the entry if the context supplies counts, otherwise from the muscle
        // clip. It sizes the clip memory and later limits how many curves are turned into values.
        m_Binding.curveCount = context.curveCountsGiven ? static_cast<uint32_t>(entry.curveCount) : ClipCurveCount(*muscle);
        m_Binding.clipData = muscle;
        DestroyClipMemory();
        m_Binding.clipMemory = CreateClipMemory(*muscle->m_Clip, m_Binding.curveCount, m_Allocator);
        m_Binding.curves = CreateClipOutputForClip(*muscle->m_Clip, m_Allocator);
        break;
    }
    SetBound(true);
}

// The clip's range: its curves span its muscle clip.
float AnimationClipPlayable::ClipLength() const
{
    if (m_Clip == nullptr)
        return 0.0f;
    const std::pair<float, float> range = m_Clip->GetRange();
    return range.second > range.first ? range.second - range.first : 0.0f;
}

// The clip's curves at the time, written into the generic values over the reference (the defaults
// when unanimated values are left alone or no reference is given).
void AnimationClipPlayable::WriteCurveValues(const ClipMuscleConstant& muscle, float time, const AnimationEvaluationConstant& constant,
                                             const AnimationEvaluationInput& input, AnimationNodeState& output)
{
    ClipOutput* curves = m_Binding.curves;
    EvaluateClip(*muscle.m_Clip, time, *m_Binding.clipMemory, curves->m_Values);
    const bool useDefaults = m_LeaveUnanimated || input.referenceValues == nullptr;
    const ValueArray* reference = useDefaults ? constant.defaultValues : input.referenceValues;
    // Takes the smaller of the two counts, so neither the sampled curves nor the binding's share
    // of them is overrun.
    if (reference != nullptr && output.genericValues != nullptr && output.writtenMask != nullptr && m_Binding.clipBinding != nullptr)
        ClipCurvesToValues(*reference, *m_Binding.clipBinding, curves->m_Values, std::min(curves->m_Count, m_Binding.curveCount), 0,
                           constant.integerStride, *output.genericValues, *output.writtenMask, m_LeaveUnanimated ? 0 : 1);
}

void AnimationClipPlayable::Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                     AnimationNodeState& output)
{
    const ClipMuscleConstant* muscle = m_Binding.clipData;
    // Generic values alone (no motion, no human pose, no additive or loop-blend differences): the
    // clip time, the curves and their values, with nothing else to set up.
    if (IsBound() && muscle != nullptr && !muscle->m_Clip.IsNull() && m_Binding.clipMemory != nullptr && m_Binding.curves != nullptr &&
        !constant.humanoid && !constant.rootMotion && !input.additive && !(muscle->m_LoopTime && muscle->m_LoopBlend) &&
        (constant.avatarConstant == nullptr || output.motion == nullptr))
    {
        const float length = ClipLength();
        // Time in clip lengths: 3 seconds of a 2 second clip is 1.5. A clip without length stays
        // at 0.
        const float normalised = length != 0.0f ? m_Time / length : 0.0f;
        float cycle = 0.0f, whole = 0.0f;
        const ClipTime clipTime = ComputeClipTime(muscle->m_LoopTime, cycle, whole, normalised < 0.0f, normalised, muscle->m_StartTime,
                                                  muscle->m_StopTime, muscle->m_CycleOffset + m_CycleOffset, m_SamplingSpeed);
        WriteCurveValues(*muscle, clipTime.time, constant, input, output);
        return;
    }
    EvaluateWhole(constant, input, output);
}

// The full evaluation. The order matters: motion is sampled first, then the curves, then the human
// pose that reads both, and last come the corrections for additive use and loop blending.
void AnimationClipPlayable::EvaluateWhole(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                          AnimationNodeState& output)
{
    const ClipMuscleConstant* muscle = m_Binding.clipData;
    if (!IsBound() || muscle == nullptr || muscle->m_Clip.IsNull() || m_Binding.clipMemory == nullptr || m_Binding.curves == nullptr)
    {
        if (output.writtenMask != nullptr)
        {
            // With no usable binding there are two answers: write nothing, so that other inputs
            // show through, or write the whole reference and mark it all as written.
            if (m_LeaveUnanimated)
            {
                FillValueArrayMask(*output.writtenMask, false);
            }
            else
            {
                FillValueArrayMask(*output.writtenMask, true);
                const ValueArray* reference = input.referenceValues != nullptr ? input.referenceValues : constant.defaultValues;
                if (reference != nullptr && output.genericValues != nullptr)
                    CopyValueArrayMasked(*reference, *output.genericValues, *output.writtenMask);
            }
        }
        ResetOutput(constant, output);
        return;
    }
    const float length = ClipLength();
    const float normalised = length != 0.0f ? m_Time / length : 0.0f;
    const float previousNormalised = length != 0.0f ? m_PreviousTime / length : 0.0f;
    ClipEvalInput evalInput;
    evalInput.m_Time = normalised;
    evalInput.m_PreviousTime = previousNormalised;
    // The target index is held to 0 through 5. Without avatar input the target defaults to index 0
    // at time 1.
    evalInput.m_TargetIndex = input.avatarInput != nullptr ? std::clamp(input.avatarInput->matchTargetIndex, 0, 5) : 0;
    evalInput.m_TargetTime = input.avatarInput != nullptr ? input.avatarInput->matchTargetTime : 1.0f;
    evalInput.m_Speed = m_SamplingSpeed;
    evalInput.m_Mirror = m_Mirror != 0;
    evalInput.m_CycleOffset = m_CycleOffset;
    float cycle = 0.0f, whole = 0.0f;
    const ClipTime clipTime = ComputeClipTime(muscle->m_LoopTime, cycle, whole, normalised < 0.0f, normalised, muscle->m_StartTime,
                                              muscle->m_StopTime, muscle->m_CycleOffset + m_CycleOffset, m_SamplingSpeed);

    if (constant.humanoid && output.motion != nullptr)
        SampleHumanMotionTransforms(*muscle, evalInput, *output.motion, *m_Binding.clipMemory);
    else if (constant.rootMotion && output.motion != nullptr)
        EvaluateClipRootMotion(*muscle, evalInput, *output.motion, *m_Binding.clipMemory);

    memory::DezedazAllocator temporary(kMemTempAlloc);
    WriteCurveValues(*muscle, clipTime.time, constant, input, output);

    const bool loopBlend = muscle->m_LoopTime && muscle->m_LoopBlend;
    ValueArray* start = nullptr;
    ValueArray* stop = nullptr;
    ValueArray* referencePose = nullptr;
    // The three arrays are needed for additive or looping clips and are created together, which is
    // why testing start is enough when they are freed. They are filled through the written mask,
    // so this has to follow WriteCurveValues.
    if ((input.additive || loopBlend) && output.writtenMask != nullptr && m_Binding.clipBinding != nullptr)
    {
        start = CreateValueArray(constant.valueArrayConstant, temporary);
        stop = CreateValueArray(constant.valueArrayConstant, temporary);
        referencePose = CreateValueArray(constant.valueArrayConstant, temporary);
        ClipDeltaToValues(*muscle, *m_Binding.clipBinding, *output.writtenMask, *start, *stop, *referencePose);
    }

    if (constant.humanoid && output.finalPose != nullptr && output.motion != nullptr)
    {
        EvaluateHumanClip(*muscle, evalInput, m_Binding.curves->m_Values, m_Binding.curves->m_Count, *output.motion, *output.finalPose,
                          *m_Binding.clipMemory);
        if (input.additive)
        {
            // The difference from the clip's reference pose, its root placed by the motion.
            HumanPose reference;
            if (muscle->m_ValueArrayReferencePoseCount > 0 && !muscle->m_ValueArrayReferencePose.IsNull())
                HumanPoseFromCurveValues(*muscle, muscle->m_ValueArrayReferencePose.Get(), muscle->m_ValueArrayReferencePoseCount, reference);
            else
                HumanPoseFromDeltaStart(*muscle, muscle->m_ValueArrayDelta.Get(), muscle->m_ValueArrayDeltaCount, reference);
            if (muscle->m_Mirror)
                MirrorHumanPose(reference);
            // The motion is copied and folded into the root before it is reset below: scale,
            // rotate, then shift. With no rotation, a motion at 4 with scale 2 and a root at 3
            // places the root at 4 + 3 * 2 = 10.
            const xform current = output.motion->m_MotionX;
            xform& root = output.finalPose->m_RootX;
            xform placed;
            placed.t = current.t + QuatRotate(current.q, root.t * current.s);
            placed.q = QuatNormalize(QuatMul(current.q, root.q));
            placed.s = root.s * current.s;
            root = placed;
            SubtractHumanPoses(*output.finalPose, *output.finalPose, reference);
            // Goals and motion carry no difference from the reference, so an additive clip leaves
            // both neutral.
            for (HumanGoal& goal : output.finalPose->m_GoalArray)
                goal.m_X = xform();
            ResetMotionOutput(*output.motion);
        }
        if (output.extraPose != nullptr)
            CopyHumanPose(*output.extraPose, *output.finalPose);
    }
    else if (constant.avatarConstant != nullptr && constant.avatarConstant->motionNodeIndex >= 0 && output.motion != nullptr &&
             !constant.avatarConstant->motionChainSkeleton.IsNull())
    {
        if (input.additive)
        {
            ResetMotionOutput(*output.motion);
        }
        else if (output.genericValues != nullptr)
        {
            const AvatarConstant& avatar = *constant.avatarConstant;
            const auto* bindings = static_cast<const TransformValueBinding*>(constant.transformBindings);
            SkeletonPose* local = CreateSkeletonPose(*avatar.motionChainSkeleton, temporary);
            SkeletonPose* global = CreateSkeletonPose(*avatar.motionChainSkeleton, temporary);
            RootMotionBoneToValues(avatar, bindings, output.motion->m_MotionX, *output.genericValues, *local, *global);
            // The loop's start and stop values get the same treatment against their own motion
            // transforms; otherwise the loop correction would mix values with and without the
            // motion. The two scratch poses are overwritten by each call.
            if (loopBlend && start != nullptr)
            {
                RootMotionBoneToValues(avatar, bindings, output.motion->m_MotionStartX, *start, *local, *global);
                RootMotionBoneToValues(avatar, bindings, output.motion->m_MotionStopX, *stop, *local, *global);
            }
            DestroySkeletonPose(local, temporary);
            DestroySkeletonPose(global, temporary);
        }
    }

    if (RootMotionOrHuman(constant) && output.motion != nullptr)
    {
        MotionOutput& motion = *output.motion;
        const int32_t index = constant.gravityWeightIndex;
        // The curve counts only if its index lies within both arrays and it was written in this
        // evaluation; the fallback is full weight. It is read here, before the additive and loop
        // steps below alter the values.
        if (index >= 0 && output.genericValues != nullptr && output.writtenMask != nullptr &&
            static_cast<uint32_t>(index) < output.genericValues->m_FloatCount && static_cast<uint32_t>(index) < output.writtenMask->m_FloatCount &&
            output.writtenMask->m_FloatValues[index])
            motion.m_GravityWeight = output.genericValues->m_FloatValues[index];
        else
            motion.m_GravityWeight = 1.0f;
        // Turns velocity into movement over the step, so that mixers add up distances.
        // FinishOutput performs the opposite division.
        if (input.avatarInput == nullptr || !input.avatarInput->linearVelocityBlend)
        {
            motion.m_Velocity = motion.m_Velocity * motion.m_DeltaTime;
            motion.m_AngularVelocity = motion.m_AngularVelocity * motion.m_DeltaTime;
        }
    }

    if (output.genericValues != nullptr && output.writtenMask != nullptr)
    {
        // The reference is subtracted to leave a difference, and then the start and stop
        // difference is added, scaled by the cycle that ComputeClipTime returned. Both steps touch
        // written values.
        if (input.additive && referencePose != nullptr)
            SubtractValueArray(*referencePose, *output.genericValues, *output.writtenMask);
        if (loopBlend && start != nullptr)
            AddWeightedValueArrayDifference(*start, *stop, *output.genericValues, *output.writtenMask, cycle);
    }
    // These came from the temporary allocator and must go back to it, not to m_Allocator.
    if (start != nullptr)
    {
        DestroyValueArray(start, temporary);
        DestroyValueArray(stop, temporary);
        DestroyValueArray(referencePose, temporary);
    }
}

// A clip is usually a leaf: nothing to walk below it.
void AnimationClipPlayable::PrepareEvaluation(const AnimationEvaluationConstant& constant, AnimationNodeState* state)
{
    // The leaf case lowers the flag as the base would, but ignores the state, having no input to
    // hand it to.
    if (GetInputs().empty())
        m_InputChanged = 0;
    else
        AnimationPlayable::PrepareEvaluation(constant, state);
}

void AnimationClipPlayable::CollectClips(std::vector<AnimationClip*>& clips)
{
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::CollectClips(clips);
}

Object* AnimationClipPlayable::GetAsset() const
{
    return m_Clip;
}

// Adds a record of the interval the clip played since its previous time, together with its weight
// and state fields, and then continues with the inputs.
void AnimationClipPlayable::CollectClipInfo(std::vector<ClipInfoRecord>& records, float weight)
{
    const ClipMuscleConstant* muscle = m_Clip != nullptr ? m_Clip->GetMuscleClip() : nullptr;
    // With mask 1 or 2 a clip is reported even at zero weight; otherwise a positive weight is
    // needed.
    const bool message = (m_MessageMask == 1 || m_MessageMask == 2);
    if (muscle != nullptr && !muscle->m_Clip.IsNull() && (weight > 0.0f || message))
    {
        float length = ClipLength();
        // Prevents a division by zero; the clip time then counts directly as the normalised time.
        if (length == 0.0f)
            length = 1.0f;
        float cycle = 0.0f, whole = 0.0f;
        const float start = muscle->m_StartTime, stop = muscle->m_StopTime, offset = muscle->m_CycleOffset + m_CycleOffset;
        const float previousNormalised = m_PreviousTime / length;
        const float normalised = m_Time / length;
        float previous = ComputeClipTime(muscle->m_LoopTime, cycle, whole, previousNormalised < 0.0f, previousNormalised, start, stop, offset, 1.0f).time;
        float sample = ComputeClipTime(muscle->m_LoopTime, cycle, whole, normalised < 0.0f, normalised, start, stop, offset, m_SamplingSpeed).time;
        // For example, a previous time of 0 and a sample of 0.3 are reported as -0.000001 to 0.3,
        // and a previous time of 1 moves just above 1.
        if (m_MessageMask == 1)
        {
            // A clip boundary stays inside the reported interval.
            if (sample == 0.0f || previous == 0.0f)
                previous = -1e-6f;
            else if (sample == 1.0f || previous == 1.0f)
                previous = 1.00000095f;
        }
        ClipInfoRecord record{};
        record.clip = m_Clip;
        record.sampleTime = sample;
        record.previousSampleTime = previous;
        // The nine fields are split as 0 to 3, 4 to 7 and 8. Field 6 appears in the second group
        // and is also used for the speed below.
        std::copy(m_StateFields, m_StateFields + 4, record.stateFieldsA);
        std::copy(m_StateFields + 4, m_StateFields + 8, record.stateFieldsB);
        record.stateFieldC = m_StateFields[8];
        record.clipInstanceID = m_Clip->GetInstanceID();
        record.weight = weight;
        float third;
        // Reinterprets the field's bits as a float; a cast would convert the number instead.
        std::memcpy(&third, &m_StateFields[6], sizeof third);
        record.speed = m_SamplingSpeed * third;
        records.push_back(record);
    }
    AnimationPlayable::CollectClipInfo(records, weight);
}

// ---- layer mixer ----

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    DestroyLayerStates();
}

// The list is emptied after freeing, so the destructor may follow Release without freeing a state
// twice.
void AnimationLayerMixerPlayable::DestroyLayerStates()
{
    for (AnimationNodeState* state : m_LayerStates)
        DestroyAnimationNodeState(state, m_Allocator);
    m_LayerStates.clear();
}

void AnimationLayerMixerPlayable::Release()
{
    if (IsBound())
        DestroyLayerStates();
    AnimationPlayable::Release();
}

// Layer infos run parallel to the inputs. They grow with the input count when a connection
// succeeds, and existing entries keep their settings.
bool AnimationLayerMixerPlayable::SetInputConnection(Playable* source, int32_t index)
{
    if (!AnimationPlayable::SetInputConnection(source, index))
        return false;
    m_LayerInfos.resize(static_cast<size_t>(GetInputCount()));
    return true;
}

// Returns null outside the range. The pointer leads into the array itself, so do not keep it
// across a new connection, which can resize the array.
LayerInfo* AnimationLayerMixerPlayable::GetLayerInfo(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_LayerInfos.size())
        return nullptr;
    return &m_LayerInfos[static_cast<size_t>(index)];
}

void AnimationLayerMixerPlayable::Bind(const AnimationEvaluationConstant& context)
{
    if (m_UseLayerStates && !IsBound())
    {
        // States are rebuilt when their number no longer matches the inputs. The values are then
        // seeded with defaults in either case, since layer 0's values serve as a reference before
        // its first evaluation.
        if (m_LayerStates.size() != static_cast<size_t>(GetInputCount()))
        {
            DestroyLayerStates();
            for (int32_t i = 0; i < GetInputCount(); ++i)
                m_LayerStates.push_back(CreateNodeStateFor(context, m_Allocator));
        }
        for (AnimationNodeState* state : m_LayerStates)
            if (state->genericValues != nullptr && context.defaultValues != nullptr)
                CopyValueArray(*context.defaultValues, *state->genericValues);
    }
    SetBound(true);
}

void AnimationLayerMixerPlayable::Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                           AnimationNodeState& output)
{
    // If the number of states does not match the inputs, evaluation falls back to a shared
    // temporary state, so no index can run past m_LayerStates.
    const bool useStates = m_UseLayerStates && m_LayerStates.size() == static_cast<size_t>(GetInputCount());
    m_LayerInfos.resize(static_cast<size_t>(GetInputCount()));
    auto layerInput = [&](const LayerInfo& info) {
        AnimationEvaluationInput layer;
        layer.avatarInput = input.avatarInput;
        layer.additive = info.additive != 0;
        layer.humanPoseMask = info.humanPoseMask != nullptr ? info.humanPoseMask : input.humanPoseMask;
        // Layer 0's stored values are the reference for the layers, so a higher layer's unanimated
        // values follow the base layer. Layer 0 refers to its own array and so sees what it left
        // there last time. Without stored states the clips fall back to the defaults.
        layer.referenceValues = useStates && !m_LayerStates.empty() ? m_LayerStates[0]->genericValues : nullptr;
        return layer;
    };

    // A sole layer writes straight to the output, and its weight is not consulted. Its masks are
    // applied afterwards.
    if (GetInputCount() == 1)
    {
        const LayerInfo& info = m_LayerInfos[0];
        const AnimationEvaluationInput layer = layerInput(info);
        if (AnimationPlayable* p = AnimationInput(0))
            p->Evaluate(constant, layer, output);
        if (info.valueMask != nullptr && output.writtenMask != nullptr)
            AndValueArrayMask(*output.writtenMask, *info.valueMask);
        if (constant.humanoid && output.finalPose != nullptr)
            ApplyHumanPoseMask(*output.finalPose, MaskOf(layer.humanPoseMask));
        // Keeps layer 0's stored values current, as the reference for the next evaluation.
        if (useStates)
            CopyAnimationNodeState(output, *m_LayerStates[0], constant.rootMotion ? 1u : 0u, constant.humanoid != 0, MaskOf(layer.humanPoseMask));
        return;
    }

    if (output.writtenMask != nullptr)
        FillValueArrayMask(*output.writtenMask, true);
    ResetOutput(constant, output);
    memory::DezedazAllocator temporary(kMemTempAlloc);
    // One temporary state serves the layers in turn when none are stored, so each layer must be
    // blended before the next is evaluated.
    AnimationNodeState* shared = !useStates && GetInputCount() > 0 ? CreateNodeStateFor(constant, temporary) : nullptr;
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const float w = GetInputs()[static_cast<size_t>(i)].weight;
        AnimationPlayable* p = AnimationInput(static_cast<size_t>(i));
        // Skipped layers are not evaluated, and a stored state then keeps its earlier values. NaN
        // weights are skipped too.
        if (!(w > 0.0f) || p == nullptr)
            continue;
        const LayerInfo& info = m_LayerInfos[static_cast<size_t>(i)];
        AnimationNodeState& state = useStates ? *m_LayerStates[static_cast<size_t>(i)] : *shared;
        const AnimationEvaluationInput layer = layerInput(info);
        p->Evaluate(constant, layer, state);
        if (info.valueMask != nullptr && state.writtenMask != nullptr)
            AndValueArrayMask(*state.writtenMask, *info.valueMask);
        if (constant.defaultValues != nullptr && state.genericValues != nullptr && state.writtenMask != nullptr &&
            output.genericValues != nullptr && output.writtenMask != nullptr)
            BlendValueArrayLayer(*constant.defaultValues, *state.genericValues, *state.writtenMask, info.additive != 0, *output.genericValues,
                                 *output.writtenMask, w);
        const HumanPoseMask& mask = MaskOf(layer.humanPoseMask);
        // Additive layers add no motion. The others add root motion if their own flag allows it as
        // well as the constant.
        if (RootMotionOrHuman(constant) && !info.additive && output.motion != nullptr && state.motion != nullptr)
            BlendMotionOutput(*output.motion, *state.motion, constant.rootMotion != 0 && info.rootMotion != 0, constant.humanoid != 0, mask, w);
        if (constant.humanoid && output.finalPose != nullptr && state.finalPose != nullptr)
        {
            // A copy, since the hand entries are cleared for this avatar alone and the layer's
            // mask may be shared. Entry 57 goes with the left hand and 58 with the right; without
            // human data both are off.
            HumanPoseMask handMask = mask;
            const Human* human = constant.avatarConstant != nullptr ? constant.avatarConstant->humanInfo.Get() : nullptr;
            if (human == nullptr || !human->leftHandPresent)
                handMask.Set(57, false);
            if (human == nullptr || !human->rightHandPresent)
                handMask.Set(58, false);
            if (info.additive)
                BlendHumanPoseAdditive(*output.finalPose, *state.finalPose, handMask, w);
            else
                BlendHumanPoseOverride(*output.finalPose, *state.finalPose, handMask, w);
            if (output.extraPose != nullptr && state.extraPose != nullptr && handMask.Test(0))
            {
                if (info.additive)
                    BlendHumanPoseAdditive(*output.extraPose, *state.extraPose, handMask, w);
                else
                    BlendHumanPoseOverride(*output.extraPose, *state.extraPose, handMask, w);
            }
        }
    }
    // Non-null exactly when it was created above, so stored layer states are not freed here.
    if (shared != nullptr)
        DestroyAnimationNodeState(shared, temporary);
    if (output.writtenMask != nullptr)
        InvertValueArrayMask(*output.writtenMask);
}
