// One frame of a mixer of 8 clip playables, each clip 64 dense float curves, bound to one value
// layout: the preparation traversal (clip times from the frame), the preparation of evaluation
// and the mixer's evaluation, against the same clips sampled directly (EvaluateClip), moved into
// the values (ClipCurvesToValues) and summed (AccumulateValueArray, FinishValueArrayBlend).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Dezedaz/AvatarSteps.h"
#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/ClipSampling.h"
#include "Runtime/Animation/Dezedaz/ValueArrayBlend.h"

namespace
{
constexpr int kClips = 8;
constexpr int kCurves = 64;
constexpr int kFrames = 61;  // 2 s at 30 Hz
constexpr float kStep = 1.0f / 60.0f;

struct Fixture
{
    dezedaz::memory::DezedazAllocator allocator{kMemAnimation};
    std::vector<AnimationClip*> clips;
    AnimationSetBindings* set = nullptr;
    dezedaz::ValueArray* defaults = nullptr;
    AnimationEvaluationConstant constant;

    Fixture()
    {
        BenchStartup::StartObjectModel();
        for (int c = 0; c < kClips; ++c)
        {
            auto* clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
            clip->m_MuscleClipSize = 4096;
            dezedaz::ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
            dezedaz::memory::ChainedAllocator& arena = clip->GetMuscleClipMemory();
            auto* curves = new (arena.Allocate(sizeof(dezedaz::Clip), 16)) dezedaz::Clip();
            auto* samples = static_cast<float*>(arena.Allocate(sizeof(float) * kCurves * kFrames, 16));
            for (int f = 0; f < kFrames; ++f)
                for (int k = 0; k < kCurves; ++k)
                    samples[f * kCurves + k] = std::sin(0.1f * float(f + c) + 0.37f * float(k));
            dezedaz::DenseClip& dense = curves->m_DenseClip;
            dense.m_FrameCount = kFrames;
            dense.m_CurveCount = kCurves;
            dense.m_SampleRate = 30.0f;
            dense.m_BeginTime = 0.0f;
            dense.m_SampleArrayCount = kCurves * kFrames;
            dense.m_SampleArray.Set(samples);
            muscle->m_Clip.Set(curves);
            muscle->m_StopTime = 2.0f;
            muscle->m_LoopTime = true;
            std::vector<GenericBinding> bindings(kCurves);
            for (int k = 0; k < kCurves; ++k)
            {
                bindings[k].attribute = 1000u + uint32_t(k);
                bindings[k].classID = 95;
            }
            clip->m_ClipBindingConstant.genericBindings = bindings;
            FloatCurve range;
            range.attribute = "range";
            range.curve.m_Curve = {Keyframe(0.0f, 0.0f), Keyframe(2.0f, 0.0f)};
            clip->m_FloatCurves.push_back(range);
            clip->OnAfterLoad(0);
            clips.push_back(clip);
        }
        set = CreateAnimationSetBindings(clips.data(), kClips, allocator);
        constant.valueArrayConstant = set->clipSet->valueLayout;
        defaults = dezedaz::CreateValueArray(constant.valueArrayConstant, allocator);
        constant.defaultValues = defaults;
        constant.clipBindings = set->clipSet->clipEntries;
        constant.clipBindingCount = int32_t(set->clipSet->clipCount);
        constant.integerStride = set->clipSet->integerStride;
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_PlayableMixer(benchmark::State& state)
{
    Fixture& f = GetFixture();
    dezedaz::AnimationNodeState* output = CreateNodeStateFor(f.constant, f.allocator);
    AnimationMixerPlayable mixer;
    std::vector<AnimationClipPlayable*> inputs;
    for (int c = 0; c < kClips; ++c)
    {
        auto* p = new AnimationClipPlayable();
        p->SetClip(f.clips[c]);
        ConnectAnimation(p, &mixer, -1, -1);
        Playable::SetInputWeight(&mixer, c, 1.0f / kClips);
        inputs.push_back(p);
    }
    BindTree(mixer, f.constant);
    PlayableFrameInfo info;
    const AnimationEvaluationInput input;
    for (auto _ : state)
    {
        info.updateId += 1;
        info.lastTime = info.time;
        info.time += kStep;
        GraphVisitor visitor = MakePreparationVisitor();
        Traverse(visitor, info, &mixer, nullptr, nullptr, 0, 0, 1.0f);
        mixer.PrepareEvaluation(f.constant, nullptr);
        ClearOutput(f.constant, input, *output);
        mixer.Evaluate(f.constant, input, *output);
        benchmark::DoNotOptimize(output->genericValues->m_FloatValues[0]);
        benchmark::ClobberMemory();
    }
    ReleaseTree(mixer);
    for (AnimationClipPlayable* p : inputs)
    {
        Playable::Detach(p);
        delete p;
    }
    dezedaz::DestroyAnimationNodeState(output, f.allocator);
}

void BM_DirectClipsAndAccumulate(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<dezedaz::ClipMemory*> memories;
    for (AnimationClip* clip : f.clips)
        memories.push_back(dezedaz::CreateClipMemory(*clip->GetMuscleClip()->m_Clip, kCurves, f.allocator));
    dezedaz::ValueArray* sum = dezedaz::CreateValueArray(f.constant.valueArrayConstant, f.allocator);
    dezedaz::ValueArrayMask* written = dezedaz::CreateValueArrayMask(f.constant.valueArrayConstant, f.allocator);
    dezedaz::ValueArrayWeight* weights = dezedaz::CreateValueArrayWeight(f.constant.valueArrayConstant, f.allocator);
    dezedaz::ValueArray* values = dezedaz::CreateValueArray(f.constant.valueArrayConstant, f.allocator);
    dezedaz::ValueArrayMask* mask = dezedaz::CreateValueArrayMask(f.constant.valueArrayConstant, f.allocator);
    std::vector<float> curves(kCurves);
    float time = 0.0f;
    for (auto _ : state)
    {
        time += kStep;
        const float clipTime = std::fmod(time, 2.0f);
        dezedaz::ClearValueArrayMask(*written);
        for (int c = 0; c < kClips; ++c)
        {
            dezedaz::EvaluateClip(*f.clips[c]->GetMuscleClip()->m_Clip, clipTime, *memories[c], curves.data());
            dezedaz::ClipCurvesToValues(*f.defaults, f.set->clipSet->clipEntries[c], curves.data(), kCurves, 0, f.constant.integerStride,
                                        *values, *mask, 0);
            dezedaz::AccumulateValueArray(*sum, *weights, *written, *values, *mask, 1.0f / kClips);
        }
        dezedaz::FinishValueArrayBlend(*sum, *written, *weights, f.defaults);
        benchmark::DoNotOptimize(sum->m_FloatValues[0]);
        benchmark::ClobberMemory();
    }
    for (dezedaz::ClipMemory* m : memories)
        dezedaz::DestroyClipMemory(m, f.allocator);
    dezedaz::DestroyValueArrayMask(mask, f.allocator);
    dezedaz::DestroyValueArray(values, f.allocator);
    dezedaz::DestroyValueArrayWeight(weights, f.allocator);
    dezedaz::DestroyValueArrayMask(written, f.allocator);
    dezedaz::DestroyValueArray(sum, f.allocator);
}
}  // namespace

BENCHMARK(BM_PlayableMixer);
BENCHMARK(BM_DirectClipsAndAccumulate);

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"a mixer of 8 clip playables of 64 curves, prepared and evaluated / the same clips sampled and accumulated directly",
          "BM_PlayableMixer", "BM_DirectClipsAndAccumulate", "<= 1.15"}});
}
