// Reading a stored clip of 64 float curves of 256 keys and a 16 KiB muscle clip with the streamed
// reader, against a hand-written reader of the same bytes into vectors already of the right
// size; and decompressing 64 rotation curves of 256 keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"

namespace
{
// 64 curves of 256 keys make 16384 keys; 4096 words of 4 bytes make the 16 KiB.
constexpr int kClipReadCurves = 64;
constexpr int kClipReadKeys = 256;
constexpr uint32_t kClipReadStreamedWords = 4096;  // 16 KiB

struct StoredClipFixture
{
    // Both readers work from these same bytes; the clip they were written from is gone once the
    // constructor ends.
    std::vector<uint8_t> stream;
    std::vector<CompressedAnimationCurve> compressedRotations;

    StoredClipFixture()
    {
        AnimationClip clip(kMemAnimation, kCreateObjectDefault);
        for (int c = 0; c < kClipReadCurves; ++c)
        {
            FloatCurve curve;
            curve.attribute = "m_Value" + std::to_string(c);
            curve.path = "Root/Child";
            curve.classID = 114;
            // Key 20 has time 20 / 30 s and value 20 % 17 = 3. The last key's time, 255 / 30 =
            // 8.5, is what the hand reader's check looks for.
            for (int k = 0; k < kClipReadKeys; ++k)
                curve.curve.m_Curve.push_back(Keyframe(static_cast<float>(k) / 30.0f, static_cast<float>(k % 17), 0.5f, 0.5f));
            clip.m_FloatCurves.push_back(curve);
        }
        clip.m_MuscleClipSize = 24 * 1024;
        dezedaz::ClipMuscleConstant* muscle = clip.GetOrCreateMuscleClip();
        dezedaz::memory::ChainedAllocator& arena = clip.GetMuscleClipMemory();
        dezedaz::Clip* curves = new (arena.Allocate(sizeof(dezedaz::Clip), 8)) dezedaz::Clip();
        muscle->m_Clip.Set(curves);
        uint32_t* words = static_cast<uint32_t*>(arena.Allocate(4 * kClipReadStreamedWords, 4));
        // Filler that is stored and read back but not evaluated here. The unsigned product wraps
        // at 32 bits, so word 2 is 5308871522 - 4294967296 = 1013904226.
        for (uint32_t i = 0; i < kClipReadStreamedWords; ++i)
            words[i] = i * 2654435761u;
        curves->m_StreamedClip.data.Set(words);
        curves->m_StreamedClip.m_DataCount = kClipReadStreamedWords;
        curves->m_StreamedClip.curveCount = 64;
        MemoryCacheWriter sink(stream, 1 << 16);
        StreamedWriteTransfer writer(0);
        writer.GetCache().InitWrite(sink);
        clip.TransferStreamedWrite(writer);
        // Writing must be completed before anyone takes the stream's data or size.
        writer.GetCache().CompleteWriting();

        AnimationClip rotations(kMemAnimation, kCreateObjectDefault);
        for (int c = 0; c < kClipReadCurves; ++c)
        {
            QuaternionCurve curve;
            for (int k = 0; k < kClipReadKeys; ++k)
            {
                // A turn of 2a about the y axis, of unit length because sin² + cos² = 1. Key 10 of
                // curve 5 has a = 0.15, a turn of 0.3 radians.
                const float a = 0.01f * static_cast<float>(k + c);
                curve.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(static_cast<float>(k) / 30.0f, Quaternionf(0, std::sin(a), 0, std::cos(a)),
                                                                       Quaternionf(0, 0.5f, 0, 0), Quaternionf(0, 0.5f, 0, 0)));
            }
            rotations.m_RotationCurves.push_back(curve);
        }
        // Only the compressed curves are kept, ready as input for the decompression benchmark.
        rotations.CompressRotationCurves(compressedRotations);
    }
};

const StoredClipFixture& GetStoredClipFixture()
{
    static const StoredClipFixture fixture;
    return fixture;
}

// The reader a person would write for exactly this layout: counts checked against the bytes,
// strings and key runs copied into what is already there.
struct HandReadClip
{
    struct Curve
    {
        // Sized in advance, here and below, so that reading the fixture's clip allocates nothing
        // for keys, curves or words.
        std::vector<Keyframe> keys = std::vector<Keyframe>(kClipReadKeys);
        int32_t infinity[3];
        std::string attribute, path;
        int32_t classID;
        uint8_t script[12];
    };
    std::string name;
    std::vector<Curve> curves = std::vector<Curve>(kClipReadCurves);
    uint8_t muscleFixed[2048];
    std::vector<uint32_t> streamedWords = std::vector<uint32_t>(kClipReadStreamedWords);
    std::vector<int32_t> indexArray = std::vector<int32_t>(155);
    uint8_t tail[256];
};

struct HandCursor
{
    const uint8_t* p;
    const uint8_t* end;
    // Nothing sets this back to true, so one look at the end of the read covers every step before
    // it.
    bool ok = true;
    void Copy(void* out, size_t n)
    {
        // Compares with the bytes that are left instead of forming p + n, which could run past the
        // buffer for a large n. On failure neither the output nor the position changes.
        if (static_cast<size_t>(end - p) < n)
        {
            ok = false;
            return;
        }
        std::memcpy(out, p, n);
        p += n;
    }
    uint32_t Count(size_t elementSize)
    {
        uint32_t n = 0;
        Copy(&n, 4);
        // Dividing the remaining bytes avoids a product that could overflow: with 100 bytes left
        // and elements of 4, a count of up to 25 passes. After any failure the result is 0, so
        // callers loop and copy over nothing.
        if (elementSize != 0 && n > static_cast<size_t>(end - p) / elementSize)
            ok = false;
        return ok ? n : 0;
    }
    void String(std::string& out)
    {
        const uint32_t n = Count(1);
        if (!ok)
            return;
        out.assign(reinterpret_cast<const char*>(p), n);
        p += n;
        Align(n);
    }
    // Takes the length just read, not the position, and steps over the padding to a multiple of 4:
    // 9 characters are followed by 3 bytes, 10 by 2, and 8 by none thanks to the outer remainder.
    void Align(size_t n) { p += (4 - n % 4) % 4; }
    // The comma makes ok settle first; the position then moves only if the bytes are there.
    void Skip(size_t n) { ok = ok && static_cast<size_t>(end - p) >= n, p += ok ? n : 0; }
};

bool HandRead(const std::vector<uint8_t>& bytes, HandReadClip& clip)
{
    HandCursor c{bytes.data(), bytes.data() + bytes.size()};
    c.String(clip.name);
    c.Skip(4 + 4 + 4 + 4 * 3);  // flags, the two rotation forms, three transform curve kinds
    // A curve has no fixed size, so the count is only checked against one byte per curve. The
    // loop's own conditions stop it at the 64 prepared curves or at the first failure.
    const uint32_t curves = c.Count(1);
    for (uint32_t i = 0; i < curves && i < clip.curves.size() && c.ok; ++i)
    {
        HandReadClip::Curve& curve = clip.curves[i];
        const uint32_t keys = c.Count(sizeof(Keyframe));
        // Not taken for the fixture, whose curves all have 256 keys; for any other count it makes
        // the copy below fit.
        if (keys != curve.keys.size())
            curve.keys.resize(keys);
        c.Copy(curve.keys.data(), keys * sizeof(Keyframe));
        c.Copy(curve.infinity, sizeof(curve.infinity));
        c.String(curve.attribute);
        c.String(curve.path);
        c.Copy(&curve.classID, 4);
        c.Copy(curve.script, 12);
    }
    c.Skip(4 + 4 + 4 + 24 + 4);  // object-reference curves, rate, wrap mode, bounds, muscle clip size
    // The muscle clip: its pose and start transforms with their fixed arrays, then the curve record.
    c.Copy(clip.muscleFixed, 1172);
    const uint32_t words = c.Count(4);
    if (words != clip.streamedWords.size())
        clip.streamedWords.resize(words);
    c.Copy(clip.streamedWords.data(), 4ull * words);
    c.Skip(4 + 16);
    // Count reads the length and Skip then passes over that many elements: a count of 3 skips 12
    // bytes. The same pattern repeats below with other element sizes.
    c.Skip(4ull * c.Count(4));   // dense samples
    c.Skip(4ull * c.Count(4));   // constants
    c.Skip(16ull * c.Count(16)); // value binding
    c.Skip(24);
    const uint32_t indices = c.Count(4);
    // The minimum keeps the copy inside the 155 prepared entries.
    c.Copy(clip.indexArray.data(), 4ull * std::min<uint32_t>(indices, 155));
    c.Skip(8ull * c.Count(8));
    c.Skip(4ull * c.Count(4));
    // Takes what is left, up to 256 bytes, so this last copy cannot fail for lack of input.
    c.Copy(clip.tail, static_cast<size_t>(c.end - c.p) < sizeof(clip.tail) ? static_cast<size_t>(c.end - c.p) : sizeof(clip.tail));
    return c.ok;
}

void BM_ClipStreamedRead(benchmark::State& state)
{
    const StoredClipFixture& fixture = GetStoredClipFixture();
    AnimationClip clip(kMemAnimation, kCreateObjectDefault);
    for (auto _ : state)
    {
        // The arena is freed for every read, as a reload does.
        clip.ReleaseMuscleClip();
        MemoryCacheReader source(fixture.stream.data(), fixture.stream.size(), 1 << 16);
        StreamedReadTransfer reader(0, kMemAnimation);
        reader.GetCache().InitRead(source, 0, fixture.stream.size());
        clip.TransferStreamedRead(reader);
        benchmark::DoNotOptimize(clip.m_MuscleClip);
        benchmark::ClobberMemory();
    }
    // Looks at the result once, after the timing, so that a read that produced the wrong counts is
    // reported as an error and not as a time.
    if (clip.m_FloatCurves.size() != kClipReadCurves || clip.m_MuscleClip->m_Clip->m_StreamedClip.m_DataCount != kClipReadStreamedWords)
        state.SkipWithError("the clip did not read back");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.stream.size()));
}

void BM_ClipHandRead(benchmark::State& state)
{
    const StoredClipFixture& fixture = GetStoredClipFixture();
    HandReadClip clip;
    bool ok = true;
    for (auto _ : state)
    {
        // The call stands before the && so that every iteration really reads; with ok first, one
        // failure would turn the remaining iterations into empty ones.
        ok = HandRead(fixture.stream, clip) && ok;
        benchmark::DoNotOptimize(clip.streamedWords.data());
        benchmark::ClobberMemory();
    }
    // The last key of the last curve is right only if everything before it was stepped over
    // correctly. Exact comparison works because the writer computed the time with the same float
    // division.
    if (!ok || clip.curves[63].keys[255].time != 255.0f / 30.0f)
        state.SkipWithError("the hand reader did not read the clip");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.stream.size()));
}

void BM_ClipDecompressRotations(benchmark::State& state)
{
    const StoredClipFixture& fixture = GetStoredClipFixture();
    AnimationClip clip(kMemAnimation, kCreateObjectDefault);
    for (auto _ : state)
    {
        // The input is const and the same clip receives the result each time, so every iteration
        // does the same work.
        clip.DecompressRotationCurves(fixture.compressedRotations);
        benchmark::DoNotOptimize(clip.m_RotationCurves.data());
        benchmark::ClobberMemory();
    }
    // Counted in keys: 64 * 256 = 16384 per iteration.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kClipReadCurves * kClipReadKeys);
}
}  // namespace

BENCHMARK(BM_ClipStreamedRead);
BENCHMARK(BM_ClipHandRead);
BENCHMARK(BM_ClipDecompressRotations);

int main(int argc, char** argv)
{
    // Only the two readers form a ratio; decompression has no counterpart here and is measured on
    // its own.
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"streamed read of a clip of 64 x 256 float keys and a 16 KiB muscle clip / a hand-written reader", "BM_ClipStreamedRead", "BM_ClipHandRead",
          "<= 1.5"}});
}
