// One frame of 200 Animators, each playing a one-state test controller whose clip has 32 dense
// float curves: the controllers' preparation traversal (state machines), then the Animators'
// prepare and process callbacks with their evaluate and write batches on the job workers, against
// the same clips sampled directly (EvaluateClip), moved into the values (ClipCurvesToValues) and
// written through each Animator's bound set, in one main-thread loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Managed/ScriptTests/TestAnimatorController.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Dezedaz/AvatarSteps.h"
#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/ClipSampling.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// 61 frames rather than 60, because both ends of the 2 s are stored: the last frame, number 60,
// lies at 60 / 30 = 2.0 s. With 32 curves that makes 1952 samples.
constexpr int kAnimators = 200;
constexpr int kCurves = 32;
constexpr int kFrames = 61;  // 2 s at 30 Hz
constexpr float kStep = 1.0f / 60.0f;

struct Fixture
{
    // Serves the clip memories, value arrays and masks of the direct loop, which gives them back
    // here when it ends.
    dezedaz::memory::DezedazAllocator allocator{kMemAnimation};
    AnimationClip* clip = nullptr;
    TestAnimatorController* controller = nullptr;
    std::vector<Animator*> animators;

    Fixture()
    {
        // The order matters: the object model is up before any object is produced, the scene is
        // there before game objects are created, and the job queue exists before the first frame
        // runs batches.
        BenchStartup::StartObjectModel();
        GetRuntimeSceneManager()->CreateInitialScene();
        CreateJobQueue();
        clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        Object::AssignNewInstanceID(clip);
        clip->m_MuscleClipSize = 8192;
        dezedaz::ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
        dezedaz::memory::ChainedAllocator& arena = clip->GetMuscleClipMemory();
        auto* curves = new (arena.Allocate(sizeof(dezedaz::Clip), 16)) dezedaz::Clip();
        // The clip record and its samples come from the clip's own arena, so the fixture never
        // frees them itself. The samples take 32 * 61 * 4 = 7808 bytes.
        auto* samples = static_cast<float*>(arena.Allocate(sizeof(float) * kCurves * kFrames, 16));
        // Samples lie frame after frame: curve 3 of frame 2 is at 2 * 32 + 3 = 67. The phase of
        // 0.37 per curve gives the curves of one frame different values.
        for (int f = 0; f < kFrames; ++f)
            for (int k = 0; k < kCurves; ++k)
                samples[f * kCurves + k] = std::sin(0.1f * float(f) + 0.37f * float(k));
        // The counts must agree with the array just filled, since the clip holds only a pointer to
        // it.
        dezedaz::DenseClip& dense = curves->m_DenseClip;
        dense.m_FrameCount = kFrames;
        dense.m_CurveCount = kCurves;
        dense.m_SampleRate = 30.0f;
        dense.m_BeginTime = 0.0f;
        dense.m_SampleArrayCount = kCurves * kFrames;
        dense.m_SampleArray.Set(samples);
        muscle->m_Clip.Set(curves);
        muscle->m_StopTime = 2.0f;
        // The Animators' time grows past 2 s without being wrapped by the benchmark, so the clip
        // has to loop; the direct loop wraps its time itself.
        muscle->m_LoopTime = true;
        std::vector<GenericBinding> bindings(kCurves);
        // One binding per dense curve, in curve order: curve 5 gets attribute 1005.
        for (int k = 0; k < kCurves; ++k)
        {
            bindings[k].attribute = 1000u + uint32_t(k);
            bindings[k].classID = 95;
        }
        clip->m_ClipBindingConstant.genericBindings = bindings;
        // An ordinary curve that is zero at 0 s and at 2 s, the same span as the dense samples. It
        // is added before OnAfterLoad, like the muscle clip and the bindings.
        FloatCurve range;
        range.attribute = "range";
        range.curve.m_Curve = {Keyframe(0.0f, 0.0f), Keyframe(2.0f, 0.0f)};
        clip->m_FloatCurves.push_back(range);
        clip->OnAfterLoad(0);

        test_controller::Description d;
        // With a single state there is no other state to move to, so every frame does the same
        // kind of work.
        test_controller::Machine m;
        m.states = {{"Play", 0}};
        d.machines = {m};
        d.layers = {{0, 0, 1.0f}};
        controller = TestAnimatorController::Create(d, {clip});
        // All the Animators share one controller and so one clip. The direct loop depends on this:
        // it takes the binding set from the controller and the evaluation constant from the first
        // Animator, and uses them for all 200.
        for (int i = 0; i < kAnimators; ++i)
        {
            Palvo::GameObject* go = CreateGameObjectWithName(("Walker" + std::to_string(i)).c_str());
            std::string error;
            auto* animator = static_cast<Animator*>(AddComponentWithRequirements(*go, Animator::kClassID, nullptr, &error));
            animator->SetRuntimeAnimatorController(controller);
            animators.push_back(animator);
        }
    }
};

Fixture& GetFixture()
{
    // Built on the first call, by whichever benchmark runs first, and before that benchmark's
    // timed loop. Later calls get the same Animators in the state the last run left them.
    static Fixture fixture;
    return fixture;
}

void BM_AnimatorFrame(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // The records are made once, outside the timing, and the same vector goes through both
    // callbacks in every frame.
    std::vector<EvaluateRecord> records;
    for (Animator* a : f.animators)
        records.push_back(EvaluateRecord{a->GetBinding(), a, -1, a->GetOwnControllerPlayable()});
    for (auto _ : state)
    {
        for (EvaluateRecord& record : records)
        {
            // The frame info belongs to the Animator's binding, so time carries on from frame to
            // frame. lastTime must be taken before time moves on; the other way round the two
            // would be equal and the step would be 0 instead of 1/60 s.
            PlayableFrameInfo& info = record.binding->frameInfo;
            info.updateId += 1;
            info.lastTime = info.time;
            info.time += kStep;
            GraphVisitor visitor = MakePreparationVisitor();
            Traverse(visitor, info, record.root, nullptr, record.player, -1, 0, 1.0f);
        }
        // Both callbacks take the whole vector, after the traversal has been through every
        // Animator: state machines first, then evaluation, then writes.
        Animator::PrepareCallback(records);
        Animator::ProcessCallback(records);
        benchmark::ClobberMemory();
    }
}

void BM_DirectClipsAndWrites(benchmark::State& state)
{
    Fixture& f = GetFixture();
    const AnimationSetBindings& set = *f.controller->GetAnimationSetBindings()->bindings;
    const AnimationEvaluationConstant& constant = f.animators[0]->GetEvaluationConstant();
    std::vector<dezedaz::ClipMemory*> memories;
    std::vector<dezedaz::ValueArray*> values;
    std::vector<dezedaz::ValueArrayMask*> masks;
    // Each Animator has its own clip memory, values and mask, so the loop walks through 200
    // separate sets of data instead of reusing one that stays in the cache. They are created
    // before the timing starts.
    for (int i = 0; i < kAnimators; ++i)
    {
        memories.push_back(dezedaz::CreateClipMemory(*f.clip->GetMuscleClip()->m_Clip, kCurves, f.allocator));
        values.push_back(dezedaz::CreateValueArray(set.clipSet->valueLayout, f.allocator));
        masks.push_back(dezedaz::CreateValueArrayMask(set.clipSet->valueLayout, f.allocator));
    }
    // Scratch space for the 32 sampled floats, overwritten by each Animator in turn.
    std::vector<float> curves(kCurves);
    float time = 0.0f;
    for (auto _ : state)
    {
        time += kStep;
        // Wraps at the clip's length: 2.5 s samples the clip at 0.5 s.
        const float clipTime = std::fmod(time, 2.0f);
        for (int i = 0; i < kAnimators; ++i)
        {
            dezedaz::EvaluateClip(*f.clip->GetMuscleClip()->m_Clip, clipTime, *memories[i], curves.data());
            dezedaz::ClipCurvesToValues(*constant.defaultValues, set.clipSet->clipEntries[0], curves.data(), kCurves, 0, constant.integerStride,
                                        *values[i], *masks[i], 0);
            // An Animator without a bound set is still sampled, but nothing is written for it.
            if (const AnimatorBoundSet* bound = f.animators[i]->GetGenericBindings())
            {
                WriteBoundTransforms(*bound, *values[i], nullptr);
                WriteBoundFloats(*bound, *values[i]);
            }
        }
        benchmark::DoNotOptimize(values[0]->m_FloatValues[0]);
        benchmark::ClobberMemory();
    }
    // Google Benchmark may call this function several times while it looks for an iteration count,
    // so without this each call would leave another 200 sets in the static fixture's allocator.
    for (int i = 0; i < kAnimators; ++i)
    {
        dezedaz::DestroyClipMemory(memories[i], f.allocator);
        dezedaz::DestroyValueArray(values[i], f.allocator);
        dezedaz::DestroyValueArrayMask(masks[i], f.allocator);
    }
}
}  // namespace

// Wall-clock time, because much of the frame runs on job workers and the main thread's CPU time
// would leave that out. The direct loop is measured the same way so that the ratio compares like
// with like.
BENCHMARK(BM_AnimatorFrame)->UseRealTime();
BENCHMARK(BM_DirectClipsAndWrites)->UseRealTime();

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"one frame of 200 Animators of a one-state controller (a clip of 32 curves) through the state machines and job batches / "
          "the same clips sampled and written in one main-thread loop",
          "BM_AnimatorFrame", "BM_DirectClipsAndWrites",
          "<= 1.0; prescribed: each Animator advances its state machines and evaluates its playable tree (controller, layer mixer, "
          "state mixer, clip, each level clearing and blending a value array) in two job batches the main thread waits for, "
          "where the loop samples one clip (sampling and writes are 7% of the profile)"}});
}
