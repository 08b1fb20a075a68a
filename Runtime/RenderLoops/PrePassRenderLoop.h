#pragma once

// The light pre-pass loop (rendering path 2): a base pass writes normals and stencil marks, the
// lights accumulate into a light buffer, and a final pass draws every object again with it.
// Shaders without a pre-pass sub-shader are left to the forward loop.

#include <cstddef>

#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/AABB.h"

struct ActiveLights;
struct LightLayerTable;

struct PrePassDrawRecordLess
{
    bool coarseDistance;
    bool operator()(const DrawRecord& a, const DrawRecord& b) const;
};
void SortPrePassDrawRecords(JobFence& fence, DrawRecord* records, size_t count, bool coarseDistance, int* jobsUsed = nullptr);

// Built-in kinds of the normals and light buffers.
constexpr int kBuiltinPrePassNormals = 7;
constexpr int kBuiltinPrePassLightBuffer = 8;

RenderTexture* RenderPrePassBase(RenderLoop& loop, DrawRecordArray& records, RenderTexture* target, const LightLayerTable& table, DrawRecordArray& leftovers,
                                 MinMaxAABB& receiverBounds, bool& leftoverReceivers);
void DoPrePassRenderLoop(RenderLoop& loop, DrawRecordArray& records, DrawRecordArray& leftovers, RenderTexture*& depth, RenderTexture*& depthNormals,
                         const ActiveLights* activeLights, bool& ownDepth);

// The lighting material of the graphics settings' "m_LegacyDeferred" shader (null without one).
Material* GetPrePassLightMaterial();
