// Sampling 256 curves played forward at 60 Hz for 10 s: the animation runtime's streamed clip
// (each key frame applied once, then a cubic per curve four at a time) against the same curves
// as the math module's float curves, each keeping its cached segment.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cfloat>
#include <cstring>
#include <map>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Animation/Dezedaz/ClipSampling.h"
#include "Runtime/Math/AnimationCurve.h"

namespace
{
// Builds 256 keyed curves once, writes their segments out a second time as a word stream for the
// runtime clip, and times both forms over the same 600 frame times. The static fixture does the
// building and compares the two results before a timed loop starts; a mismatch ends the process.
// Both benchmarks then read that shared data, the stream side through a clip memory of its own,
// the curve side through the caches held in the shared curves. main sets the two times against
// each other as one ratio.
constexpr int kSamplingCurves = 256;
constexpr int kSamplingFrames = 600;  // 10 s at 60 Hz
constexpr float kSamplingLength = 10.0f;

// Copies the bits unchanged, so 1.0f becomes 0x3F800000. The stream holds times and coefficients
// this way, beside plain integer counts and curve numbers.
uint32_t FloatWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Curve c has a key every 0.2 + 0.05 (c % 7) s with varied values and slopes, clamped outside.
struct SamplingFixture
{
    std::vector<AnimationCurve> curves;
    std::vector<uint32_t> words;
    dezedaz::Clip clip;

    SamplingFixture()
    {
        curves.resize(kSamplingCurves);
        // Segment starts by time: (curve, c0..c3).
        std::map<float, std::vector<std::pair<uint32_t, std::array<float, 4>>>> frames;
        for (int c = 0; c < kSamplingCurves; ++c)
        {
            AnimationCurve& curve = curves[c];
            curve.m_PreInfinity = curve.m_PostInfinity = kWrapClamp;
            const float step = 0.2f + 0.05f * float(c % 7);
            // The bound runs one step past the end: with a step of 0.3 the last key is at 10.2.
            // The last sampled time is 599 / 60, about 9.98 s, so sampling stays inside the keyed
            // range.
            for (int k = 0; float(k) * step <= kSamplingLength + step; ++k)
            {
                const float value = float((c * 31 + k * 17) % 23) * 0.25f;
                const float slope = float((c + k) % 5) - 2.0f;
                curve.m_Curve.push_back(Keyframe(float(k) * step, value, slope, slope));
            }
            curve.InvalidateCaches();
            // The same cubics as the curve's cached segments.
            for (size_t k = 0; k + 1 < curve.m_Curve.size(); ++k)
            {
                const Keyframe& l = curve.m_Curve[k];
                const Keyframe& r = curve.m_Curve[k + 1];
                const float dx = r.time - l.time, dy = r.value - l.value, q = 1.0f / (dx * dx);
                // The segment is c0 t^3 + c1 t^2 + outSlope t + value, with t counted from the
                // left key. Curve 0 goes from value 0, slope -2 to value 4.25, slope -1 in 0.2 s,
                // which gives c0 = -1137.5 and c1 = 343.75; at t = 0.2 the sum is -9.1 + 13.75 -
                // 0.4 = 4.25.
                const float c0 = q * (dx * l.outSlope + dx * r.inSlope - dy - dy) / dx;
                const float c1 = q * (dy + 2.0f * dy - dx * l.outSlope - dx * l.outSlope - dx * r.inSlope);
                // The map sorts by start time, and segments that start at the same float time
                // share one frame; at time 0 that is all 256 curves.
                frames[l.time].push_back({uint32_t(c), {c0, c1, l.outSlope, l.value}});
            }
            // No segment follows the last key, so a constant cubic holds its value from there on,
            // matching the clamp.
            frames[curve.m_Curve.back().time].push_back({uint32_t(c), {0.0f, 0.0f, 0.0f, curve.m_Curve.back().value}});
        }
        // The closing frame sorts behind the real ones, and no sampled time reaches it.
        frames[FLT_MAX].push_back({0u, {0.0f, 0.0f, 0.0f, 0.0f}});
        for (const auto& [time, keys] : frames)
        {
            // A frame of n keys takes 2 + 5n words: time, n, then for each key the curve number
            // and four coefficients, highest power first.
            words.push_back(FloatWord(time));
            words.push_back(uint32_t(keys.size()));
            for (const auto& [curve, c] : keys)
            {
                words.push_back(curve);
                for (float coefficient : c)
                    words.push_back(FloatWord(coefficient));
            }
        }
        // Done after the last push_back, because growing the vector can move its storage. words is
        // a member, so the storage lasts as long as the clip.
        clip.m_StreamedClip.data.Set(words.data());
        clip.m_StreamedClip.m_DataCount = uint32_t(words.size());
        clip.m_StreamedClip.curveCount = kSamplingCurves;
        CheckBothAgree();
    }

    // Both sides give the same values, or the comparison measures different work.
    void CheckBothAgree()
    {
        dezedaz::memory::DezedazAllocator allocator(kMemAnimation);
        dezedaz::ClipMemory* memory = dezedaz::CreateClipMemory(clip, kSamplingCurves, allocator);
        std::vector<float> values(kSamplingCurves);
        // Every seventh frame is compared, 86 in all, in rising order as in playback.
        for (int frame = 0; frame < kSamplingFrames; frame += 7)
        {
            const float time = float(frame) / 60.0f;
            dezedaz::EvaluateClip(clip, time, *memory, values.data());
            for (int c = 0; c < kSamplingCurves; ++c)
            {
                if (std::fabs(values[c] - curves[c].Evaluate(time)) > 1e-3f)
                {
                    std::fprintf(stderr, "curve %d differs at %g: %g, %g\n", c, double(time), double(values[c]), double(curves[c].Evaluate(time)));
                    std::abort();
                }
            }
        }
        dezedaz::DestroyClipMemory(memory, allocator);
        // The check has moved the curves' caches along; clearing them keeps its last segments out
        // of the timed loop.
        for (AnimationCurve& curve : curves)
            curve.InvalidateCaches();
    }
};

// Built on the first call, which both benchmarks make before their loop, so building and checking
// stay out of the times.
SamplingFixture& GetSamplingFixture()
{
    static SamplingFixture fixture;
    return fixture;
}

// One iteration is the whole 10 s, and the clip memory is kept from one iteration to the next.
void BM_ClipStreamedForward(benchmark::State& state)
{
    SamplingFixture& f = GetSamplingFixture();
    dezedaz::memory::DezedazAllocator allocator(kMemAnimation);
    dezedaz::ClipMemory* memory = dezedaz::CreateClipMemory(f.clip, kSamplingCurves, allocator);
    std::vector<float> values(kSamplingCurves);
    for (auto _ : state)
    {
        // Back at 0 the stream starts again, as a looping playback does.
        for (int frame = 0; frame < kSamplingFrames; ++frame)
        {
            dezedaz::EvaluateClip(f.clip, float(frame) / 60.0f, *memory, values.data());
            benchmark::DoNotOptimize(values.data());
        }
        benchmark::ClobberMemory();
    }
    dezedaz::DestroyClipMemory(memory, allocator);
}

void BM_ClipCurvesForward(benchmark::State& state)
{
    SamplingFixture& f = GetSamplingFixture();
    std::vector<float> values(kSamplingCurves);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kSamplingFrames; ++frame)
        {
            const float time = float(frame) / 60.0f;
            // Going from frame 599 back to 0 leaves the cached segments behind, so an iteration
            // also pays for finding the first ones again.
            for (int c = 0; c < kSamplingCurves; ++c)
                values[c] = f.curves[c].Evaluate(time);
            benchmark::DoNotOptimize(values.data());
        }
        benchmark::ClobberMemory();
    }
}
}  // namespace

BENCHMARK(BM_ClipStreamedForward);
BENCHMARK(BM_ClipCurvesForward);

int main(int argc, char** argv)
{
    // The names are the ones BENCHMARK takes from the functions above, so a renamed function must
    // be renamed here too.
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"streamed clip of 256 curves played forward at 60 Hz for 10 s / the same float curves with cached segments",
                                            "BM_ClipStreamedForward", "BM_ClipCurvesForward", "<= 1.0"}});
}
