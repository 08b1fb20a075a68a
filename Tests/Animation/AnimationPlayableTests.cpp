// The animation playables over the director's graph: rebind requests, clip information under
// weights, clip time from the frame, clips without data, mixers and layer mixers over clips whose
// one float curve holds a constant (values worked out by hand).
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/MotionOutput.h"
#include "Runtime/Director/DirectorManager.h"
#include "Tests/Animation/AnimationTestSupport.h"

namespace animation_playable_tests
{
using namespace dezedaz;

// Hands its weight on, as a clip would, without needing a clip.
class WeightProbe : public AnimationPlayable
{
public:
    // Evaluation writes nothing to the node state and only counts the call, so a test can tell
    // from the counter whether a mixer reached this input or passed it over.
    void Evaluate(const AnimationEvaluationConstant&, const AnimationEvaluationInput&, AnimationNodeState&) override { ++evaluations; }
    // The weight arrives already multiplied by the parents and is stored as it is, so the record
    // shows exactly the product that the mixers above worked out.
    void CollectClipInfo(std::vector<ClipInfoRecord>& records, float weight) override
    {
        ClipInfoRecord record{};
        record.weight = weight;
        records.push_back(record);
    }
    int evaluations = 0;
};

// Fixture that owns what a test builds. A test that evaluates calls Bound first, which fills
// `constant` and creates the node state, then connects playables from Make or ClipPlayable, then
// calls Evaluated. Evaluated and the tests bind and release the trees themselves; TearDown only
// deletes.
class AnimationPlayables : public AnimationTest
{
protected:
    // Playables go first, newest to oldest, and each is detached before it is deleted so that no
    // link to freed memory stays behind in one still waiting its turn. The node state, defaults
    // and set follow while the allocator they came from is still alive, and the set goes last of
    // these because `constant` points into it. The director is torn down at the very end, after
    // the object model.
    void TearDown() override
    {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        {
            Playable::Detach(*it);
            PALVO_DELETE(*it, kMemDirector);
        }
        owned.clear();
        if (nodeState != nullptr)
            DestroyAnimationNodeState(nodeState, allocator);
        if (defaults != nullptr)
            DestroyValueArray(defaults, allocator);
        if (set != nullptr)
            DestroyAnimationSetBindings(set, allocator);
        AnimationTest::TearDown();
        DirectorManager::Teardown();
    }

    // The fixture owns the result: TearDown deletes it with the same label, so a test must not
    // delete it or hand it to DestroyTree.
    template<class T>
    T* Make()
    {
        T* p = PALVO_NEW(T, kMemDirector);
        owned.push_back(p);
        return p;
    }

    // A clip of length 1 whose one Animator float curve holds `value`; its stored start value
    // (the reference of an additive evaluation) is `start`.
    AnimationClip* ConstantClip(const char* name, float value, float start = 0.0f)
    {
        AnimationClip* clip = NewClip(name);
        // The size is set before the muscle clip is created, because the Clip, the float and the
        // ValueDelta below are all taken from the memory that belongs to it.
        clip->m_MuscleClipSize = 4096;
        ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
        memory::ChainedAllocator& arena = clip->GetMuscleClipMemory();
        // Placement new into the clip's own arena: these objects have no delete of their own and
        // must not be freed one by one.
        Clip* curves = new (arena.Allocate(sizeof(Clip), 16)) Clip();
        float* data = static_cast<float*>(arena.Allocate(sizeof(float), 4));
        *data = value;
        curves->m_ConstantClip.data.Set(data);
        curves->m_ConstantClip.m_DataCount = 1;
        muscle->m_Clip.Set(curves);
        // The start and stop values are what loop blending and additive layers work with. With
        // value 1.0 and start 0.5 the clip runs from 0.5 to 1.0, a difference of 0.5, although its
        // sampled curve stays at 1.0 throughout.
        ValueDelta* delta = new (arena.Allocate(sizeof(ValueDelta), 4)) ValueDelta();
        delta->m_Start = start;
        delta->m_Stop = value;
        muscle->m_ValueArrayDelta.Set(delta);
        muscle->m_ValueArrayDeltaCount = 1;
        // Every clip made here carries the same path, attribute and class, so several clips merge
        // into a single shared float. Bound checks this by expecting a float count of 1 even for
        // two clips.
        GenericBinding binding;
        binding.path = 0;
        binding.attribute = 5;
        binding.classID = 95;
        clip->m_ClipBindingConstant.genericBindings = {binding};
        // Two equal keys at 0 and 1 give the clip its length of 1 without changing the value, so a
        // playable time of 0.25 is also a cycle position of 0.25.
        FloatCurve range;
        range.attribute = "x";
        range.curve.m_Curve.push_back(Keyframe(0.0f, value));
        range.curve.m_Curve.push_back(Keyframe(1.0f, value));
        clip->m_FloatCurves.push_back(range);
        clip->OnAfterLoad(0);  // as loaded: the range is taken from the curves
        return clip;
    }

    // The evaluation constant over the clips' merged set; the one float's default is 0.2.
    void Bound(std::vector<AnimationClip*> clips)
    {
        set = CreateAnimationSetBindings(clips.data(), static_cast<uint32_t>(clips.size()), allocator);
        ASSERT_NE(set->clipSet, nullptr);
        // The layout, clip entries and stride are borrowed from the set, and the defaults from the
        // fixture. Both have to outlive every evaluation that uses `constant`.
        constant.valueArrayConstant = set->clipSet->valueLayout;
        defaults = CreateValueArray(constant.valueArrayConstant, allocator);
        ASSERT_EQ(defaults->m_FloatCount, 1u);
        // The default 0.2 differs from the clip values 0.5 and 1.0, so a result shows whether the
        // defaults took part in it.
        defaults->m_FloatValues[0] = 0.2f;
        constant.defaultValues = defaults;
        constant.clipBindings = set->clipSet->clipEntries;
        constant.clipBindingCount = static_cast<int32_t>(set->clipSet->clipCount);
        constant.integerStride = set->clipSet->integerStride;
        // The node state is created from the finished constant, so this comes last. A test that
        // changes the constant afterwards, as the additive one does with rootMotion, has to
        // destroy it and create it again.
        nodeState = CreateNodeStateFor(constant, allocator);
    }
    // A null clip is accepted; the frame time test uses one to look at the time alone.
    AnimationClipPlayable* ClipPlayable(AnimationClip* clip, float time)
    {
        AnimationClipPlayable* p = Make<AnimationClipPlayable>();
        p->SetClip(clip);
        p->SetTime(time);
        return p;
    }
    // Runs one whole evaluation in the order it needs: bind the tree, prepare it, clear the
    // output, evaluate. FinishOutput is left out on purpose of the checks: a value nobody wrote
    // keeps its cleared mask and is not replaced by the default. The tree stays bound afterwards,
    // so tests call ReleaseTree when they are done.
    float Evaluated(AnimationPlayable& root, const AnimationEvaluationInput& input = {})
    {
        BindTree(root, constant);
        root.PrepareEvaluation(constant, nullptr);
        ClearOutput(constant, input, *nodeState);
        root.Evaluate(constant, input, *nodeState);
        return nodeState->genericValues->m_FloatValues[0];
    }

    // The set, defaults and node state are created and destroyed through this one allocator, so a
    // test that replaces one of them has to use it too.
    memory::DezedazAllocator allocator{kMemAnimation};
    std::vector<Playable*> owned;
    AnimationSetBindings* set = nullptr;
    ValueArray* defaults = nullptr;
    AnimationNodeState* nodeState = nullptr;
    AnimationEvaluationConstant constant;
};

// ConnectAnimation links two animation playables without asking for a rebind, while the general
// Playable::Connect marks the receiving playable and everything above it.
TEST_F(AnimationPlayables, OnlyAGenericConnectionAsksEveryAncestorToRebind)
{
    auto* top = Make<AnimationMixerPlayable>();
    auto* mixer = Make<AnimationMixerPlayable>();
    auto* clip = Make<AnimationClipPlayable>();
    ASSERT_TRUE(ConnectAnimation(mixer, top, -1, -1));
    ASSERT_TRUE(ConnectAnimation(clip, mixer, -1, -1));
    EXPECT_FALSE(top->NeedsRebind());
    EXPECT_FALSE(mixer->NeedsRebind());
    EXPECT_FALSE(clip->NeedsRebind());

    auto* other = Make<AnimationClipPlayable>();
    // The request travels upwards only: the mixer and the top above it are marked, but the newly
    // connected clip is not.
    ASSERT_TRUE(Playable::Connect(other, mixer, -1, -1));
    EXPECT_TRUE(mixer->NeedsRebind());
    EXPECT_TRUE(top->NeedsRebind());
    EXPECT_FALSE(other->NeedsRebind());
    // Preparing from the root clears the request on the whole path, so the mixer is clean as well
    // although it was never prepared directly.
    top->PrepareEvaluation(constant, nullptr);
    EXPECT_FALSE(top->NeedsRebind());
    EXPECT_FALSE(mixer->NeedsRebind());
    EXPECT_FALSE(clip->CanPrepareOnWorker());
}

// Each mixer multiplies the weight it is given by its input weight and passes the result down.
// Asked at the mixer the probe sees 1.0 * 0.25 = 0.25; asked at the top it sees 1.0 * 0.5 * 0.25 =
// 0.125. These are exact in binary, so plain equality is enough.
TEST_F(AnimationPlayables, ClipInformationCarriesTheProductOfTheWeights)
{
    auto* top = Make<AnimationMixerPlayable>();
    auto* mixer = Make<AnimationMixerPlayable>();
    auto* probe = Make<WeightProbe>();
    ASSERT_TRUE(ConnectAnimation(mixer, top, -1, -1));
    ASSERT_TRUE(ConnectAnimation(probe, mixer, -1, -1));
    Playable::SetInputWeight(mixer, 0, 0.25f);
    std::vector<ClipInfoRecord> records;
    mixer->CollectClipInfo(records, 1.0f);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].weight, 0.25f);
    Playable::SetInputWeight(top, 0, 0.5f);
    records.clear();
    top->CollectClipInfo(records, 1.0f);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].weight, 0.125f);
}

TEST_F(AnimationPlayables, AClipWithoutDataWritesNothingOrTheReferenceValues)
{
    Bound({ConstantClip("Walk", 1.0f)});
    // This clip is not among those given to Bound, so binding finds no entry for it and its clip
    // data stays null.
    AnimationClip* empty = NewClip("Empty");
    AnimationClipPlayable* p = ClipPlayable(empty, 0.5f);
    BindTree(*p, constant);
    EXPECT_EQ(p->GetBindingState().clipData, nullptr);
    // 9.0 is neither the default nor a clip value, so finding it again after the evaluation proves
    // that the slot was left alone.
    nodeState->genericValues->m_FloatValues[0] = 9.0f;
    p->Evaluate(constant, {}, *nodeState);
    EXPECT_EQ(nodeState->writtenMask->m_FloatValues[0], 0) << "leave unanimated: nothing";
    EXPECT_EQ(nodeState->genericValues->m_FloatValues[0], 9.0f);

    // With the flag off, a clip without data still marks the value as written. It takes the number
    // from the input's reference values if there are any (0.6 below) and otherwise from the
    // constant's defaults (0.2).
    p->SetLeaveUnanimated(false);
    p->Evaluate(constant, {}, *nodeState);
    EXPECT_EQ(nodeState->writtenMask->m_FloatValues[0], 1);
    EXPECT_EQ(nodeState->genericValues->m_FloatValues[0], 0.2f) << "the defaults without reference values";
    ValueArray* reference = CreateValueArray(constant.valueArrayConstant, allocator);
    reference->m_FloatValues[0] = 0.6f;
    AnimationEvaluationInput input;
    input.referenceValues = reference;
    p->Evaluate(constant, input, *nodeState);
    EXPECT_EQ(nodeState->genericValues->m_FloatValues[0], 0.6f);
    // The input only points at the reference array, so the test frees it itself, after the last
    // evaluation that reads it.
    DestroyValueArray(reference, allocator);
    ReleaseTree(*p);
}

// A frame moves the clip by (time - lastTime) * speed, at most once for each update id. The steps
// below add up: 0 + 0.1 = 0.1, then 0.2, then 0.2 + 2 * 0.1 = 0.4.
TEST_F(AnimationPlayables, TheClipTimeFollowsTheFrameOncePerUpdate)
{
    AnimationClipPlayable* p = ClipPlayable(nullptr, 0.0f);
    PlayableFrameInfo info;
    info.updateId = 1;
    info.lastTime = 0.0;
    info.time = 0.1;
    p->PrepareFrame(info);
    EXPECT_FLOAT_EQ(static_cast<float>(p->GetTime()), 0.1f);
    p->PrepareFrame(info);
    EXPECT_FLOAT_EQ(static_cast<float>(p->GetTime()), 0.1f) << "one update id advances once";
    EXPECT_EQ(p->GetPreviousTime(), 0.0f);

    p->SetPlayState(0);
    info.updateId = 2;
    p->PrepareFrame(info);
    EXPECT_FLOAT_EQ(static_cast<float>(p->GetTime()), 0.1f) << "paused";
    p->SetPlayState(2);
    // The update id is still 2, the one used while paused, and the time moves now. A paused frame
    // therefore does not use up its id.
    p->PrepareFrame(info);
    EXPECT_FLOAT_EQ(static_cast<float>(p->GetTime()), 0.2f) << "any state but 0 advances";

    p->SetSpeed(2.0f);
    info.updateId = 3;
    info.lastTime = 0.1;
    info.time = 0.2;
    p->PrepareFrame(info);
    EXPECT_FLOAT_EQ(static_cast<float>(p->GetTime()), 0.4f);
    // Setting the time by hand also shifts the old time into the previous time, so 0.4 becomes the
    // previous time and 1.5 the current one.
    p->SetTime(1.5);
    EXPECT_FLOAT_EQ(p->GetPreviousTime(), 0.4f);
    EXPECT_EQ(p->GetTime(), 1.5);
}

// At time 0 the current and previous times would be equal. The record instead gives a previous
// time of -1e-6, so the span that ends at the start of the clip is not empty.
TEST_F(AnimationPlayables, AnEnterMessageAtTheStartReportsAPreviousTimeJustBefore)
{
    AnimationClip* clip = ConstantClip("Walk", 1.0f);
    AnimationClipPlayable* p = ClipPlayable(clip, 0.0f);
    p->SetMessageMask(1);
    std::vector<ClipInfoRecord> records;
    p->CollectClipInfo(records, 0.0f);
    ASSERT_EQ(records.size(), 1u) << "an enter message reports even at weight 0";
    EXPECT_EQ(records[0].sampleTime, 0.0f);
    EXPECT_EQ(records[0].previousSampleTime, -1e-6f);
    EXPECT_EQ(records[0].clip, clip);
    EXPECT_EQ(records[0].clipInstanceID, clip->GetInstanceID());
    // Mask 128 does not count as an enter message: at weight 0 the clip reports nothing, and it
    // needs a weight above zero, here 0.5, to appear.
    p->SetMessageMask(128);
    records.clear();
    p->CollectClipInfo(records, 0.0f);
    EXPECT_TRUE(records.empty());
    p->CollectClipInfo(records, 0.5f);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].weight, 0.5f);
}

TEST_F(AnimationPlayables, AClipSamplesItsCurvesIntoTheBoundValues)
{
    AnimationClip* walk = ConstantClip("Walk", 1.0f);
    Bound({walk});
    AnimationClipPlayable* p = ClipPlayable(walk, 0.5f);
    EXPECT_EQ(Evaluated(*p), 1.0f);
    EXPECT_EQ(nodeState->writtenMask->m_FloatValues[0], 1);
    ASSERT_NE(p->GetBindingState().clipData, nullptr);
    // Releasing the tree undoes the binding but leaves the playable itself alive; TearDown deletes
    // it later.
    ReleaseTree(*p);
    EXPECT_FALSE(p->IsBound());
}

TEST_F(AnimationPlayables, AMixerBlendsByWeightAndLeavesTheRestToTheDefaults)
{
    AnimationClip* walk = ConstantClip("Walk", 1.0f);
    AnimationClip* hold = ConstantClip("Hold", 0.5f);
    Bound({walk, hold});
    auto* mixer = Make<AnimationMixerPlayable>();
    auto* a = ClipPlayable(walk, 0.5f);
    auto* b = ClipPlayable(hold, 0.5f);
    ASSERT_TRUE(ConnectAnimation(a, mixer, -1, -1));
    ASSERT_TRUE(ConnectAnimation(b, mixer, -1, -1));
    Playable::SetInputWeight(mixer, 0, 0.75f);
    Playable::SetInputWeight(mixer, 1, 0.25f);
    EXPECT_FLOAT_EQ(Evaluated(*mixer), 0.875f);  // 0.75 * 1.0 + 0.25 * 0.5

    // (1.0, 0.0): the first evaluates directly into the output.
    Playable::SetInputWeight(mixer, 0, 1.0f);
    Playable::SetInputWeight(mixer, 1, 0.0f);
    EXPECT_EQ(Evaluated(*mixer), 1.0f);

    // One input of 0.5: half way to the default 0.2.
    Playable::SetInputWeight(mixer, 0, 0.5f);
    // The weights add up to 0.5, so the missing half is taken from the default: 0.5 * 1.0 + 0.5 *
    // 0.2 = 0.6.
    EXPECT_FLOAT_EQ(Evaluated(*mixer), 0.6f);

    // Nothing selected: every value unwritten.
    Playable::SetInputWeight(mixer, 0, 0.0f);
    // The returned float means nothing here, because the value is unwritten; the mask is what gets
    // checked. FinishOutput then replaces values whose mask is 0 by the defaults.
    Evaluated(*mixer);
    EXPECT_EQ(nodeState->writtenMask->m_FloatValues[0], 0);
    FinishOutput(constant, {}, *nodeState);
    EXPECT_EQ(nodeState->genericValues->m_FloatValues[0], 0.2f) << "the finish fills the defaults";
    ReleaseTree(*mixer);
}

TEST_F(AnimationPlayables, LayersOverrideByWeightAndSkipWeightZero)
{
    AnimationClip* walk = ConstantClip("Walk", 1.0f);
    AnimationClip* hold = ConstantClip("Hold", 0.5f);
    Bound({walk, hold});
    auto* layers = Make<AnimationLayerMixerPlayable>();
    auto* base = Make<WeightProbe>();
    // Each connected input gets its own layer info, so the count follows the connections: 1 here,
    // 3 once two more inputs have been added.
    ASSERT_TRUE(ConnectAnimation(base, layers, -1, -1));
    Playable::SetInputWeight(layers, 0, 0.3f);
    ASSERT_EQ(layers->GetLayerInfoCount(), 1u);

    // A single layer: its weight is not applied.
    layers->SetUseLayerStates(false);
    Playable::Disconnect(layers, 0);
    auto* h = ClipPlayable(hold, 0.5f);
    // The last argument picks the input: 0 reuses the one just freed, while -1 elsewhere adds a
    // new one. The clip thus remains the single layer.
    ASSERT_TRUE(ConnectAnimation(h, layers, -1, 0));
    EXPECT_EQ(Evaluated(*layers), 0.5f);

    auto* w = ClipPlayable(walk, 0.5f);
    ASSERT_TRUE(ConnectAnimation(w, layers, -1, -1));
    Playable::SetInputWeight(layers, 0, 1.0f);
    Playable::SetInputWeight(layers, 1, 0.5f);
    EXPECT_FLOAT_EQ(Evaluated(*layers), 0.75f);  // 0.5 + 0.5 (1.0 - 0.5)
    EXPECT_EQ(nodeState->writtenMask->m_FloatValues[0], 1) << "the inverted mask marks what a layer wrote";

    // A layer of weight 0 is not evaluated.
    auto* skipped = Make<WeightProbe>();
    ASSERT_TRUE(ConnectAnimation(skipped, layers, -1, -1));
    // The result must stay at the 0.75 of the two lower layers, and the probe's counter must stay
    // at 0, which shows the layer was skipped and not merely blended in with no effect.
    Playable::SetInputWeight(layers, 2, 0.0f);
    ASSERT_EQ(layers->GetLayerInfoCount(), 3u);
    const LayerInfo* third = layers->GetLayerInfo(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->rootMotion, 0);
    EXPECT_EQ(third->additive, 0);
    EXPECT_EQ(third->valueMask, nullptr);
    EXPECT_EQ(third->humanPoseMask, nullptr);
    // Valid indices are 0 to 2 here; one past the last gives null.
    EXPECT_EQ(layers->GetLayerInfo(3), nullptr);
    EXPECT_FLOAT_EQ(Evaluated(*layers), 0.75f);
    EXPECT_EQ(skipped->evaluations, 0);
    ReleaseTree(*layers);
}

// An additive layer contributes its value minus the clip's stored start, scaled by the weight, and
// must leave the motion output as the base layer made it.
TEST_F(AnimationPlayables, AnAdditiveLayerAddsItsDifferenceAndLeavesTheRootMotion)
{
    AnimationClip* walk = ConstantClip("Walk", 1.0f, 0.5f);
    AnimationClip* hold = ConstantClip("Hold", 0.5f);
    Bound({walk, hold});
    constant.rootMotion = 1;
    // The node state made by Bound came from a constant without root motion, so it is replaced by
    // one created after the change.
    DestroyAnimationNodeState(nodeState, allocator);
    nodeState = CreateNodeStateFor(constant, allocator);
    auto* layers = Make<AnimationLayerMixerPlayable>();
    auto* h = ClipPlayable(hold, 0.5f);
    auto* w = ClipPlayable(walk, 0.5f);
    ASSERT_TRUE(ConnectAnimation(h, layers, -1, -1));
    ASSERT_TRUE(ConnectAnimation(w, layers, -1, -1));
    layers->GetLayerInfo(1)->additive = 1;
    // The first run with the additive layer at weight 0 records the base layer's motion alone, as
    // the reference for the second run.
    Playable::SetInputWeight(layers, 1, 0.0f);
    Evaluated(*layers);
    // A copy, not a reference: the next Evaluated writes into the same node state.
    const MotionOutput base = *nodeState->motion;
    Playable::SetInputWeight(layers, 1, 0.5f);
    EXPECT_FLOAT_EQ(Evaluated(*layers), 0.75f);  // 0.5 + 0.5 (1.0 - 0.5)
    EXPECT_EQ(nodeState->motion->m_GravityWeight, base.m_GravityWeight);
    EXPECT_EQ(nodeState->motion->m_Velocity.x, base.m_Velocity.x);
    EXPECT_EQ(nodeState->motion->m_MotionX.t.x, base.m_MotionX.t.x);
    ReleaseTree(*layers);
}
// Loop blending adds the start-to-stop difference by the cycle position: 1.0 + 0.25 (0.5 - 1.0).
TEST_F(AnimationPlayables, ALoopBlendedClipAddsTheSeamDifferenceByTheCycle)
{
    AnimationClip* walk = ConstantClip("Walk", 1.0f, 0.5f);
    walk->GetMuscleClip()->m_LoopTime = true;
    walk->GetMuscleClip()->m_LoopBlend = true;
    Bound({walk});
    AnimationClipPlayable* p = ClipPlayable(walk, 0.25f);
    EXPECT_FLOAT_EQ(Evaluated(*p), 0.875f);
    // The flag is changed on the clip's own data, and the next evaluation shows it: without loop
    // blending the plain sampled 1.0 comes back.
    walk->GetMuscleClip()->m_LoopBlend = false;
    EXPECT_EQ(Evaluated(*p), 1.0f);
    ReleaseTree(*p);
}

// A capture happens in PrepareEvaluation, only after RequestCapture, and once per request.
// Evaluate then writes the stored values out again.
TEST_F(AnimationPlayables, APosePlayableHoldsTheStateItCaptured)
{
    Bound({ConstantClip("Walk", 1.0f)});
    auto* pose = Make<AnimationPosePlayable>();
    BindTree(*pose, constant);
    ASSERT_NE(pose->GetStoredState(), nullptr);
    nodeState->genericValues->m_FloatValues[0] = 0.875f;
    // Marks the value as written, as a real evaluation would have done, before the state is
    // offered for capture.
    FillValueArrayMask(*nodeState->writtenMask, true);
    pose->PrepareEvaluation(constant, nodeState);
    EXPECT_NE(pose->GetStoredState()->genericValues->m_FloatValues[0], 0.875f) << "nothing asked for";
    pose->RequestCapture();
    pose->PrepareEvaluation(constant, nodeState);
    // Overwriting the source shows that the pose keeps its own copy. The prepare that follows
    // would store this 0.0 if the request were still pending.
    nodeState->genericValues->m_FloatValues[0] = 0.0f;
    pose->PrepareEvaluation(constant, nodeState);  // the request was used up
    pose->Evaluate(constant, {}, *nodeState);
    EXPECT_EQ(nodeState->genericValues->m_FloatValues[0], 0.875f);
    ReleaseTree(*pose);
    EXPECT_EQ(pose->GetStoredState(), nullptr);
}

// Hands out memory and notes what comes back, in order.
class RecordingAllocator : public memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override { return inner.Allocate(size, alignment); }
    // The address is noted before the memory goes back. Later it is only compared, never read
    // through.
    void Deallocate(void* pointer) override
    {
        freed.push_back(pointer);
        inner.Deallocate(pointer);
    }
    std::vector<void*> freed;
    memory::DezedazAllocator inner{kMemAnimation};
};

TEST_F(AnimationPlayables, DestroyingATreeFreesEveryNodeLeavesFirst)
{
    RecordingAllocator recording;
    // The argument is a typed null pointer that serves only to name the class, since the lambda
    // has no explicit template parameter.
    auto make = [&](auto* type) {
        using T = std::remove_pointer_t<decltype(type)>;
        // These nodes bypass Make, so they are not in `owned`. DestroyTree frees them through the
        // same allocator, and TearDown must not delete them a second time.
        return new (recording.Allocate(sizeof(T), alignof(T))) T();
    };
    auto* root = make(static_cast<AnimationMixerPlayable*>(nullptr));
    auto* a = make(static_cast<AnimationMixerPlayable*>(nullptr));
    auto* b = make(static_cast<AnimationClipPlayable*>(nullptr));
    auto* c = make(static_cast<AnimationClipPlayable*>(nullptr));
    ASSERT_TRUE(ConnectAnimation(a, root, -1, -1));
    ASSERT_TRUE(ConnectAnimation(b, root, -1, -1));
    ASSERT_TRUE(ConnectAnimation(c, a, -1, -1));
    root->DestroyTree(recording);
    // Children come before their parent and inputs go in order: a's child c, then a, then b, and
    // the root last. Freeing a parent earlier would lose the links to its children.
    EXPECT_EQ(recording.freed, (std::vector<void*>{c, a, b, root}));
}
}  // namespace animation_playable_tests
