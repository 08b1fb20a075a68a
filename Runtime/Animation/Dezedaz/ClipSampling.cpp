/*
 * Evaluates a clip's streamed, dense and constant curves at a time, either all into one array or a
 * single curve. Streamed curves depend on ClipMemory, which caches the current cubic segment of
 * each curve with the read position in the stream; SeekStreamedClip must bring it to the wanted
 * time before the cache is evaluated. Dense and constant curves need no such state. Playing
 * forward reads just the new frames, while stepping back replays the stream from its start. Memory
 * and output objects are freed with the allocator that made them.
 */
#include "Runtime/Animation/Dezedaz/ClipSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dezedaz
{
namespace
{
// Frame header: time, key count; each key: curve, c0..c3.
constexpr uint64_t kFrameHeaderWords = 2;
// A frame with 3 keys therefore takes 2 + 15 = 17 words.
constexpr uint64_t kKeyWords = 5;
// Read positions are byte offsets in 32 bits: words past this cannot be addressed.
constexpr uint64_t kAddressableWords = 0x3FFFFFFFu;

// Copying the bytes avoids reading an integer through a float pointer, which the aliasing rules
// forbid.
float WordAsFloat(uint32_t word)
{
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}

// Coefficients run from the cubic term down to the constant, and time counts from the key. With
// (0, 0, 2, 5) at key time 1, time 1.5 gives 2 * 0.5 + 5 = 6.
float Cubic(const StreamedCurveKey& key, float time)
{
    const float dt = time - key.time;
    return ((key.coeff[0] * dt + key.coeff[1]) * dt + key.coeff[2]) * dt + key.coeff[3];
}

uint32_t CachedCurves(const Clip& clip, const ClipMemory& memory)
{
    return std::min(clip.m_StreamedClip.curveCount, memory.m_CacheCount);
}

// The vector path walks the cache as plain floats and relies on StreamedCurveKey being exactly
// five of them, time first. A field added or moved there breaks the strides below.
void EvaluateStreamedCurves(const StreamedCurveKey* cache, uint32_t count, float time, float* values)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 t = _mm_set1_ps(time);
    for (; i + 4 <= count; i += 4)
    {
        // Four keys' (time, c0, c1, c2) rows turned into columns; c3 gathered apart.
        const float* k = &cache[i].time;
        __m128 r0 = _mm_loadu_ps(k), r1 = _mm_loadu_ps(k + 5), r2 = _mm_loadu_ps(k + 10), r3 = _mm_loadu_ps(k + 15);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        const __m128 c3 = _mm_setr_ps(k[4], k[9], k[14], k[19]);
        const __m128 dt = _mm_sub_ps(t, r0);
        // The same nested form as Cubic, for four curves at once.
        __m128 v = _mm_add_ps(_mm_mul_ps(r1, dt), r2);
        v = _mm_add_ps(_mm_mul_ps(v, dt), r3);
        v = _mm_add_ps(_mm_mul_ps(v, dt), c3);
        _mm_storeu_ps(values + i, v);
    }
#endif
    // Finishes what the groups of four leave over, such as the last 2 of 10, or does everything
    // without SSE2.
    for (; i < count; ++i)
        values[i] = Cubic(cache[i], time);
}

float DenseValue(const DenseFrames& frames, uint32_t curve)
{
    const float a = frames.a[curve];
    return a + frames.f * (frames.b[curve] - a);
}
}  // namespace

// curveCount is the number of values the caller wants in total. What remains after streamed and
// dense curves goes to constants: 20 wanted with 12 streamed and 5 dense leaves 3, or fewer if the
// clip has fewer.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t curveCount, memory::Allocator& allocator)
{
    ClipMemory* memory = new (allocator.Allocate(sizeof(ClipMemory), alignof(ClipMemory))) ClipMemory();
    const uint32_t s = StreamedCurveCount(clip);
    memory->m_CacheCount = s;
    if (s != 0)
    {
        StreamedCurveKey* cache = static_cast<StreamedCurveKey*>(allocator.Allocate(sizeof(StreamedCurveKey) * s, alignof(StreamedCurveKey)));
        for (uint32_t i = 0; i < s; ++i)
            new (cache + i) StreamedCurveKey();
        memory->m_StreamedCache.Set(cache);
    }
    // Signed, because a caller may want fewer curves than are streamed and dense; the clamp turns
    // the negative rest into 0.
    const int64_t constants = int64_t(curveCount) - int64_t(s) - int64_t(DenseCurveCount(clip));
    memory->m_ConstantCount = static_cast<uint32_t>(std::clamp<int64_t>(constants, 0, ConstantCurveCount(clip)));
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The cache goes first, as its pointer lives inside the block freed next.
    if (!memory->m_StreamedCache.IsNull())
        allocator.Deallocate(memory->m_StreamedCache.Get());
    allocator.Deallocate(memory);
}

ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& allocator)
{
    ClipOutput* output = new (allocator.Allocate(sizeof(ClipOutput), alignof(ClipOutput))) ClipOutput();
    output->m_Count = count;
    if (count != 0)
    {
        output->m_Values = static_cast<float*>(allocator.Allocate(sizeof(float) * count, alignof(float)));
        std::fill(output->m_Values, output->m_Values + count, 0.0f);
    }
    return output;
}

ClipOutput* CreateClipOutputForClip(const Clip& clip, memory::Allocator& allocator)
{
    const uint64_t count = uint64_t(StreamedCurveCount(clip)) + DenseCurveCount(clip) + ConstantCurveCount(clip);
    return CreateClipOutput(static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX)), allocator);
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

// Leaves in the cache, for each curve, its last key at or before time. With frames at 0, 1 and 2,
// seeking to 1.5 applies the first two and stops at the third; a later seek to 1.8 changes no key.
void SeekStreamedClip(const StreamedClip& stream, ClipMemory& memory, float time)
{
    if (time == memory.m_CachedTime)
        return;
    // The position is kept in bytes and the stream is walked in words.
    uint64_t w = memory.m_ReadPosition / 4;
    StreamedCurveKey* cache = memory.m_StreamedCache.Get();
    const uint32_t curves = std::min(stream.curveCount, memory.m_CacheCount);
    if (time < memory.m_CachedTime)
    {
        // From the first frame again, as a fresh memory would: a curve the earlier frames do not
        // list holds its initial zeros, not a later segment.
        w = 0;
        for (uint32_t i = 0; i < memory.m_CacheCount; ++i)
            cache[i] = StreamedCurveKey();
    }
    const uint32_t* words = stream.data.Get();
    const uint64_t count = std::min<uint64_t>(stream.m_DataCount, kAddressableWords);
    while (w + kFrameHeaderWords <= count)
    {
        const float frameTime = WordAsFloat(words[w]);
        // Written as a negation so that a NaN on either side also stops the walk.
        if (!(frameTime <= time))
            break;
        const uint64_t keys = words[w + 1];
        const uint64_t first = w + kFrameHeaderWords;
        // Dividing the remaining words avoids trusting the stored key count. If 3 keys are
        // announced and 12 words remain, 2 whole keys are applied and the stream then counts as
        // finished.
        const uint64_t whole = std::min(keys, (count - first) / kKeyWords);
        for (uint64_t k = 0; k < whole; ++k)
        {
            const uint32_t* key = words + first + k * kKeyWords;
            // The curve number comes from the data and would otherwise index past the cache.
            if (key[0] >= curves)
                continue;
            StreamedCurveKey& entry = cache[key[0]];
            entry.time = frameTime;
            for (int c = 0; c < 4; ++c)
                entry.coeff[c] = WordAsFloat(key[1 + c]);
        }
        if (whole < keys)
        {
            // The frame runs past the data: the stream ends here.
            w = count;
            break;
        }
        w = first + keys * kKeyWords;
    }
    memory.m_CachedTime = time;
    // Fits 32 bits because w is at most kAddressableWords, whose byte offset is 0xFFFFFFFC.
    memory.m_ReadPosition = static_cast<uint32_t>(w * 4);
}

// Counts whole frames only: 100 samples over 8 curves hold 12, even if 15 are declared.
int32_t DenseFramesHeld(const DenseClip& dense)
{
    if (dense.m_CurveCount == 0 || dense.m_FrameCount <= 0)
        return 0;
    const uint64_t held = dense.m_SampleArrayCount / dense.m_CurveCount;
    return static_cast<int32_t>(std::min<uint64_t>(held, uint64_t(dense.m_FrameCount)));
}

// Finds the two frames around time and the fraction between them. With no frames held the result
// stays at its defaults, and callers test a before using it.
DenseFrames DenseClipFrames(const DenseClip& dense, float time)
{
    DenseFrames frames;
    const int32_t held = DenseFramesHeld(dense);
    if (held == 0)
        return frames;
    // The position in frames: rate 30 and time 0.55 from the begin time give 16.5, so frames 16
    // and 17 with fraction 0.5.
    const float p = (time - dense.m_BeginTime) * dense.m_SampleRate;
    const float i = std::trunc(p);
    frames.f = p - i;
    const float last = static_cast<float>(held - 1);
    // In floats, so that far times clamp instead of overflowing; NaN falls to frame 0.
    const float a = std::fmin(std::fmax(i, 0.0f), last);
    // Past the end both pointers land on the last frame, so their difference is 0 and a finite
    // fraction drops out.
    const float b = std::fmin(i + 1.0f > 0.0f ? i + 1.0f : 0.0f, last);
    const float* samples = dense.m_SampleArray.Get();
    frames.a = samples + static_cast<uint64_t>(a) * dense.m_CurveCount;
    frames.b = samples + static_cast<uint64_t>(b) * dense.m_CurveCount;
    return frames;
}

// Writes every curve even when no frame is held, so values keeps nothing from an earlier
// evaluation.
void SampleDenseClip(const DenseClip& dense, float time, float* values)
{
    const DenseFrames frames = DenseClipFrames(dense, time);
    for (uint32_t c = 0; c < dense.m_CurveCount; ++c)
        values[c] = frames.a != nullptr ? DenseValue(frames, c) : 0.0f;
}

float SampleDenseClipCurve(const DenseClip& dense, float time, uint32_t curve)
{
    if (curve >= dense.m_CurveCount)
        return 0.0f;
    const DenseFrames frames = DenseClipFrames(dense, time);
    return frames.a != nullptr ? DenseValue(frames, curve) : 0.0f;
}

// values needs room for all streamed and dense curves, even if the memory was made for fewer, plus
// the constants that memory allows.
void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, float* values)
{
    const uint32_t s = StreamedCurveCount(clip);
    const uint32_t d = DenseCurveCount(clip);
    if (s != 0)
    {
        SeekStreamedClip(clip.m_StreamedClip, memory, time);
        const uint32_t cached = CachedCurves(clip, memory);
        EvaluateStreamedCurves(memory.m_StreamedCache.Get(), cached, time, values);
        // Streamed curves without a cache entry read as 0, and the dense block still starts at s.
        std::fill(values + cached, values + s, 0.0f);
    }
    if (d != 0)
        SampleDenseClip(clip.m_DenseClip, time, values + s);
    const uint32_t constants = std::min(memory.m_ConstantCount, ConstantCurveCount(clip));
    const float* data = clip.m_ConstantClip.data.Get();
    std::copy(data, data + constants, values + s + d);
}

// Agrees with the layout EvaluateClip writes, but constants are bounded by the clip alone, not by
// m_ConstantCount. An index past the last curve gives 0. For a streamed curve the call moves the
// shared memory to time.
float EvaluateClipCurve(const Clip& clip, float time, ClipMemory& memory, uint32_t index)
{
    const uint32_t s = StreamedCurveCount(clip);
    if (index < s)
    {
        SeekStreamedClip(clip.m_StreamedClip, memory, time);
        return index < CachedCurves(clip, memory) ? Cubic(memory.m_StreamedCache[index], time) : 0.0f;
    }
    const uint32_t d = DenseCurveCount(clip);
    // index is at least s here, so the unsigned subtraction cannot wrap.
    if (index - s < d)
        return SampleDenseClipCurve(clip.m_DenseClip, time, index - s);
    const uint64_t k = uint64_t(index) - s - d;
    return k < ConstantCurveCount(clip) ? clip.m_ConstantClip.data[k] : 0.0f;
}
}  // namespace dezedaz
