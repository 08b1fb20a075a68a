#pragma once

#include <cstdint>

#include "Runtime/Camera/ObjectLightRecords.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
struct ActiveLights;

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
