#pragma once

// Drawing a shadow map's casters: one sort item per drawable part, sorted on the job system by a
// 64-bit key that groups equal materials and render nodes and orders by depth, then walked so
// that a pass is set up only when the material, the batch key or the LOD fade step changes.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class RenderNodeQueue;
struct ShaderKeywordSet;
struct ShadowCasterData;
struct ShadowCasterPartData;
struct ShadowCullData;

// One part of one caster. Keys compare as unsigned numbers: bits 0-13 the caster's depth, 16-31
// the render node's sort group, 32-62 the material's sort key, 63 two-sided casters (last).
struct ShadowCasterSortData
{
    uint64_t key;
    int32_t casterIndex;
    int64_t partIndex;
};
static_assert(sizeof(ShadowCasterSortData) == 24, "sort items are 24 bytes");

// depth01 is z / w of the caster's centre under the camera's shadow world-to-clip, kept in 0..1.
uint64_t MakeShadowCasterSortKey(float depth01, uint16_t sortGroup, uint32_t materialSortKey, bool twoSided);
// z / w of a point under the matrix, for the key's depth.
float CalculateShadowCasterDepth(const Matrix4x4f& worldToClip, const Vector3f& point);

struct ShadowCasterSortContext;
struct ShadowCasterSortSlot
{
    ShadowCasterSortContext* context;
    ShadowCasterSortData* first;
    ShadowCasterSortData* last;
    int64_t budget;
    JobFence fence;
};

// One sort's sub-jobs: at most four ranges handed to job-system workers.
struct ShadowCasterSortContext
{
    ShadowCasterSortSlot slots[4];
    std::atomic<int32_t> jobCounter{-1};
    int32_t maxSubJobs = 0;
    std::atomic<int32_t> partitions{0};  // partition steps taken
    int32_t* partitionsOut = nullptr;  // receives them once every sub-job is done
};

// 0 below 32 items, floor(log2(count)) - 5 up to 4 from 512.
int CalculateShadowCasterSortJobs(size_t count);
// An introspective quicksort of [first, last) by key; parts go to sub-jobs while slots last.
void ParallelSortShadowCasterKeys(ShadowCasterSortContext& context, ShadowCasterSortData* first, ShadowCasterSortData* last, int64_t budget);
void ShadowCasterSplitJobFunc(void* slot);
// Waits for every sub-job, then frees the context.
void ShadowCasterSortCleanupFunc(void* context);
// The whole sort: a context, the sort with the count as budget, the clean-up job waited for.
// partitions, when given, receives the partition steps.
void SortShadowCasterItems(ShadowCasterSortData* items, size_t count, int32_t* partitions = nullptr);

// Draws every part of the casters whose mask has the bit into the active target with their
// shadow-caster passes, over the given keywords. Main thread, inside the map's device command.
void RenderShadowCasters(int bit, const ShadowCullData& camera, ShaderKeywordSet& keywords, const ShadowCasterData* casters, size_t casterCount,
                         const ShadowCasterPartData* parts, const RenderNodeQueue& nodes);

// Two LOD fades share a pass set-up: the same sign and, when not negative, the same sixteenth;
// negative fades equal within 1e-6.
bool IsSameLODFadeStep(float a, float b);
