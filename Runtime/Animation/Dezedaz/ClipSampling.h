#pragma once

// Sampling a clip's curves: streamed cubic segments through a per-user cache that forward
// playback advances frame by frame, evenly spaced dense samples, and constants. Clip data comes
// from files, so every read stays inside the clip's arrays whatever they claim.

#include <cstdint>
#include <limits>

#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/Memory.h"

namespace dezedaz
{
// The segment a streamed curve is in: its start time and cubic c0 t^3 + c1 t^2 + c2 t + c3.
struct StreamedCurveKey
{
    float time = 0.0f;
    float coeff[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(StreamedCurveKey) == 20);

struct ClipMemory
{
    OffsetPtr<StreamedCurveKey> m_StreamedCache;
    uint32_t m_CacheCount = 0;
    // Minus infinity while nothing is cached.
    float m_CachedTime = -std::numeric_limits<float>::infinity();
    // Byte offset of the first frame not yet applied.
    uint32_t m_ReadPosition = 0;
    uint32_t m_ConstantCount = 0;
};

struct ClipOutput
{
    float* m_Values = nullptr;
    uint32_t m_Count = 0;
};

// Curves 0..s-1 streamed, s..s+d-1 dense, then the constants.
inline uint32_t StreamedCurveCount(const Clip& clip) { return clip.m_StreamedClip.curveCount; }
inline uint32_t DenseCurveCount(const Clip& clip) { return clip.m_DenseClip.m_CurveCount; }
inline uint32_t ConstantCurveCount(const Clip& clip) { return clip.m_ConstantClip.m_DataCount; }

// curveCount: how many curves the user evaluates; beyond s + d they are constants (at most the
// clip's own).
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t curveCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& allocator);
ClipOutput* CreateClipOutputForClip(const Clip& clip, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

// Applies the frames between the cached time and time (from the first frame when time is
// earlier). Keys naming a curve the clip does not have are skipped; a frame cut short ends the
// stream.
void SeekStreamedClip(const StreamedClip& stream, ClipMemory& memory, float time);
// Streamed curves into values 0..s-1, dense into the next d, then the memory's constants.
void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, float* values);
float EvaluateClipCurve(const Clip& clip, float time, ClipMemory& memory, uint32_t index);

// The two frames a dense time falls between, and how far past the first; a clip whose samples
// hold no frame has none.
struct DenseFrames
{
    const float* a = nullptr;
    const float* b = nullptr;
    float f = 0.0f;
};
// Frames the sample array does not hold do not exist.
int32_t DenseFramesHeld(const DenseClip& dense);
DenseFrames DenseClipFrames(const DenseClip& dense, float time);
void SampleDenseClip(const DenseClip& dense, float time, float* values);
float SampleDenseClipCurve(const DenseClip& dense, float time, uint32_t curve);
}  // namespace dezedaz
