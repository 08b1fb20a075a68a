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
// Builds 8 looping clips of 64 dense curves that share one set of bindings, then times a frame of
// a playable mixer over them against the same work done by direct calls. The static fixture owns
// the clips, the value layout and the defaults; the two side structures borrow these and add their
// own output, sampling state and clock. Both sides step by 1/60 s and weight a clip by 1/8, so
// they blend the same values. The bounded ratio comes from the benchmark that runs the sides in
// turns.
constexpr int kClips = 8;
constexpr int kCurves = 64;
// Two seconds hold 60 intervals, and both ends are stored, hence 61.
constexpr int kFrames = 61;  // 2 s at 30 Hz
// Half the spacing of the samples, so about every other frame falls between two stored ones.
constexpr float kStep = 1.0f / 60.0f;

// Data shared by both sides. The constant holds pointers into set and defaults, so these have to
// stay alive as long as a side uses it.
struct Fixture
{
    dezedaz::memory::DezedazAllocator allocator{kMemAnimation};
    std::vector<AnimationClip*> clips;
    AnimationSetBindings* set = nullptr;
    dezedaz::ValueArray* defaults = nullptr;
    AnimationEvaluationConstant constant;

    Fixture()
    {
        // The object model has to run before the first clip is produced.
        BenchStartup::StartObjectModel();
        for (int c = 0; c < kClips; ++c)
        {
            auto* clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
            clip->m_MuscleClipSize = 4096;
            dezedaz::ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
            dezedaz::memory::ChainedAllocator& arena = clip->GetMuscleClipMemory();
            // The clip and its samples are placed in the animation clip's own arena, so nothing
            // here deletes them; their memory goes with the arena.
            auto* curves = new (arena.Allocate(sizeof(dezedaz::Clip), 16)) dezedaz::Clip();
            auto* samples = static_cast<float*>(arena.Allocate(sizeof(float) * kCurves * kFrames, 16));
            // Samples are stored frame by frame: curve 5 of frame 2 is at 2 * 64 + 5 = 133, in an
            // array of 3,904 floats. Since f and c are added, clip c is clip 0 shifted by c
            // frames, which makes the blended values differ.
            for (int f = 0; f < kFrames; ++f)
                for (int k = 0; k < kCurves; ++k)
                    samples[f * kCurves + k] = std::sin(0.1f * float(f + c) + 0.37f * float(k));
            dezedaz::DenseClip& dense = curves->m_DenseClip;
            dense.m_FrameCount = kFrames;
            dense.m_CurveCount = kCurves;
            // At 30 Hz from time 0 the last frame, number 60, falls on 2.0 s, the stop time set
            // below. Rate, frame count and stop time have to change together.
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
                // Every clip lists the same attributes, 1000 to 1063, in the same order, so the
                // eight clips meet in the same 64 values instead of widening the layout.
                bindings[k].attribute = 1000u + uint32_t(k);
                bindings[k].classID = 95;
            }
            clip->m_ClipBindingConstant.genericBindings = bindings;
            // A flat curve over the same 0 to 2 s as the dense samples, added before OnAfterLoad
            // so that the clip is loaded with it.
            FloatCurve range;
            range.attribute = "range";
            range.curve.m_Curve = {Keyframe(0.0f, 0.0f), Keyframe(2.0f, 0.0f)};
            clip->m_FloatCurves.push_back(range);
            clip->OnAfterLoad(0);
            clips.push_back(clip);
        }
        // The clips go in by index, and the direct side later reads clipEntries with that same
        // index.
        set = CreateAnimationSetBindings(clips.data(), kClips, allocator);
        constant.valueArrayConstant = set->clipSet->valueLayout;
        // Needs the layout assigned on the line above, as do the arrays that both sides create
        // from the constant.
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

// The mixer side: 8 clip playables under one mixer, bound to the fixture's layout.
struct MixerSide
{
    Fixture& f;
    dezedaz::AnimationNodeState* output = nullptr;
    AnimationMixerPlayable mixer;
    std::vector<AnimationClipPlayable*> inputs;
    PlayableFrameInfo info;
    const AnimationEvaluationInput input;

    // Builds the tree completely before binding it. The weight is set on input c right after clip
    // c is connected, so the clips must be connected in order; eight weights of 1/8 add up to 1.
    explicit MixerSide(Fixture& fixture) : f(fixture)
    {
        output = CreateNodeStateFor(f.constant, f.allocator);
        for (int c = 0; c < kClips; ++c)
        {
            auto* p = new AnimationClipPlayable();
            p->SetClip(f.clips[c]);
            ConnectAnimation(p, &mixer, -1, -1);
            Playable::SetInputWeight(&mixer, c, 1.0f / kClips);
            inputs.push_back(p);
        }
        BindTree(mixer, f.constant);
    }

    // The tree is released while its inputs still exist. A playable is then detached before it is
    // deleted, and the mixer, a member, is destroyed after this body has run.
    ~MixerSide()
    {
        ReleaseTree(mixer);
        for (AnimationClipPlayable* p : inputs)
        {
            Playable::Detach(p);
            delete p;
        }
        dezedaz::DestroyAnimationNodeState(output, f.allocator);
    }

    void Frame()
    {
        info.updateId += 1;
        // The old time is saved before the step is added, so the traversal sees the interval from
        // lastTime to time.
        info.lastTime = info.time;
        info.time += kStep;
        GraphVisitor visitor = MakePreparationVisitor();
        // Sets the clip times from info, so it comes before the preparation and the evaluation
        // that use them.
        Traverse(visitor, info, &mixer, nullptr, nullptr, 0, 0, 1.0f);
        mixer.PrepareEvaluation(f.constant, nullptr);
        // The same output serves every frame, so it is cleared before the mixer evaluates into it.
        ClearOutput(f.constant, input, *output);
        mixer.Evaluate(f.constant, input, *output);
        benchmark::DoNotOptimize(output->genericValues->m_FloatValues[0]);
        benchmark::ClobberMemory();
    }
};

// The direct side: the same clips sampled, moved into values and summed by hand.
struct DirectSide
{
    // Members are initialized in the order they are declared, and the arrays below are created
    // from f, so f has to stay first.
    Fixture& f;
    // One memory per clip, so that sampling one clip does not disturb the state kept for another.
    std::vector<dezedaz::ClipMemory*> memories;
    dezedaz::ValueArray* sum;
    dezedaz::ValueArrayMask* written;
    dezedaz::ValueArrayWeight* weights;
    dezedaz::ValueArray* values;
    dezedaz::ValueArrayMask* mask;
    // Scratch space for one clip's 64 curves, overwritten by the next clip once its values have
    // been accumulated.
    std::vector<float> curves;
    float time = 0.0f;

    explicit DirectSide(Fixture& fixture)
        : f(fixture), sum(dezedaz::CreateValueArray(f.constant.valueArrayConstant, f.allocator)),
          written(dezedaz::CreateValueArrayMask(f.constant.valueArrayConstant, f.allocator)),
          weights(dezedaz::CreateValueArrayWeight(f.constant.valueArrayConstant, f.allocator)),
          values(dezedaz::CreateValueArray(f.constant.valueArrayConstant, f.allocator)),
          mask(dezedaz::CreateValueArrayMask(f.constant.valueArrayConstant, f.allocator)), curves(kCurves)
    {
        for (AnimationClip* clip : f.clips)
            memories.push_back(dezedaz::CreateClipMemory(*clip->GetMuscleClip()->m_Clip, kCurves, f.allocator));
    }

    // Gives everything back to the fixture's allocator, which outlives this object because the
    // fixture is static.
    ~DirectSide()
    {
        for (dezedaz::ClipMemory* m : memories)
            dezedaz::DestroyClipMemory(m, f.allocator);
        dezedaz::DestroyValueArrayMask(mask, f.allocator);
        dezedaz::DestroyValueArray(values, f.allocator);
        dezedaz::DestroyValueArrayWeight(weights, f.allocator);
        dezedaz::DestroyValueArrayMask(written, f.allocator);
        dezedaz::DestroyValueArray(sum, f.allocator);
    }

    void Frame()
    {
        time += kStep;
        // Wraps the running time into the 2 s loop: after 121 steps the time is about 2.017 and
        // the clip is sampled near 0.017.
        const float clipTime = std::fmod(time, 2.0f);
        // The sum and weights still hold the last frame, so the mask of written values is reset
        // before the first clip is added.
        dezedaz::ClearValueArrayMask(*written);
        for (int c = 0; c < kClips; ++c)
        {
            dezedaz::EvaluateClip(*f.clips[c]->GetMuscleClip()->m_Clip, clipTime, *memories[c], curves.data());
            dezedaz::ClipCurvesToValues(*f.defaults, f.set->clipSet->clipEntries[c], curves.data(), kCurves, 0, f.constant.integerStride,
                                        *values, *mask, 0);
            // Must equal the input weight on the mixer side, or the two sides blend different
            // values.
            dezedaz::AccumulateValueArray(*sum, *weights, *written, *values, *mask, 1.0f / kClips);
        }
        // Runs once, after the last clip, because it works on the finished sum and the weights
        // gathered for it.
        dezedaz::FinishValueArrayBlend(*sum, *written, *weights, f.defaults);
        benchmark::DoNotOptimize(sum->m_FloatValues[0]);
        benchmark::ClobberMemory();
    }
};

void BM_PlayableMixer(benchmark::State& state)
{
    MixerSide side(GetFixture());
    for (auto _ : state)
        side.Frame();
}

void BM_DirectClipsAndAccumulate(benchmark::State& state)
{
    DirectSide side(GetFixture());
    for (auto _ : state)
        side.Frame();
}

// The two sides taking turns inside one run, a turn being 32 frames (about 0.1 ms) of one side,
// the first of the two alternating: a frame of about 3 us is so short that a repetition of either
// side alone, 50 ms, could meet a loaded stretch of the machine the other side never sees. The
// counters are each side's median turn.
constexpr int kFramesPerTurn = 32;

void BM_PlayableMixerBesideDirect(benchmark::State& state)
{
    // Both sides live through the whole run and keep their own time. A turn moves its side on by
    // 32 frames, about 0.53 s, so after a full pair of turns the two clocks agree again.
    MixerSide mixer(GetFixture());
    DirectSide direct(GetFixture());
    std::vector<double> wall[2], cpu[2];
    BenchRatios::TakeTurns(
        state, wall, cpu, [](int) {},
        [&](int side) {
            for (int frame = 0; frame < kFramesPerTurn; ++frame)
            {
                if (side == 0)
                    mixer.Frame();
                else
                    direct.Frame();
            }
        });
    // Index 0 is the mixer, as in the test above, and the counters read in main start with these
    // names.
    static const char* const kSides[2] = {"mixer", "direct"};
    BenchRatios::SetSideCounters(state, wall, cpu, kSides, "us", 1e6);
}
}  // namespace

BENCHMARK(BM_PlayableMixer);
BENCHMARK(BM_DirectClipsAndAccumulate);
// 1,000 pairs of turns a repetition, whatever the minimum time asked: about 0.2 s.
BENCHMARK(BM_PlayableMixerBesideDirect)->Unit(benchmark::kMillisecond)->Iterations(1000);

int main(int argc, char** argv)
{
    // Both rows compare two counters of the one benchmark that alternates the sides; the two
    // separate benchmarks are registered but take no part in a ratio.
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"a mixer of 8 clip playables of 64 curves, prepared and evaluated / the same clips sampled and accumulated directly",
          "BM_PlayableMixerBesideDirect", "BM_PlayableMixerBesideDirect", "<= 1.15", "mixer_us", "direct_us"},
         {"the same, calling thread's CPU time", "BM_PlayableMixerBesideDirect", "BM_PlayableMixerBesideDirect", "report", "mixer_cpu_us",
          "direct_cpu_us"}});
}
