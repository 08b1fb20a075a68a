#pragma once

#include <cstdint>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
struct ActiveLights;

// One light of a renderer's list: an index into the active lights and how much it matters.
struct ObjectLightEntry
{
    int32_t lightIndex;
    float importance;
};

// What the lists read of one visible renderer; the flag is written.
struct ObjectLightNode
{
    Matrix4x4f localToWorld;
    AABB worldAABB;
    AABB localAABB;
    uint32_t transformType;
    BaseRenderer* renderer;
    int32_t layer;
    uint16_t lightmapIndex;
    // The renderer's global-illumination test with the scene's flags, taken when scheduled.
    uint8_t probeLitWithoutLightmap;
    // 1 when a light without an on-screen area entered the renderer's list.
    uint8_t lightListFlag;
};

// Rendering paths.
enum : int32_t
{
    kRenderPathVertexLit = 0,
    kRenderPathForwardLit = 1,
    kRenderPathLightPrePass = 2,
    kRenderPathDeferredShading = 3,
};

// Whether the render loop of a path lights the renderer itself: always for vertex-lit and
// forward; for the other paths when a material draws after the opaque queues or its shader has
// no subshader for the path.
bool RendererNeedsObjectLights(const BaseRenderer& renderer, int32_t renderingPath);

// Schedules the lists of every visible renderer on the fence; the caller waits on it before
// reading the outputs. Without renderers or lights nothing is scheduled. The nodes and the
// active lights must stay alive until the fence is done.
void ScheduleObjectLightLists(JobFence& fence, int32_t renderingPath, ObjectLightNode* nodes, uint32_t nodeCount,
                              const ActiveLights& lights, dynamic_array<ObjectLightEntry>& lightList,
                              dynamic_array<int32_t>& lightOffsets);
