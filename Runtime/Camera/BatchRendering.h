#pragma once

#include <cstdint>

class Mesh;
class RenderNodeQueue;
class SharedMeshData;
struct BatchRenderRequest;
struct VertexChannelBindings;

// Limits of batched drawing.
constexpr uint32_t kStaticBatchIndexLimit = 49152;
constexpr uint32_t kDynamicBatchMaxMeshVertices = 300;
constexpr uint32_t kDynamicBatchMaxVertexAttributes = 900;
constexpr uint32_t kDynamicBatchMaxIndices = 32000;
constexpr uint32_t kDynamicBatchMaxVertices = 65535;  // 16-bit indices

inline uint32_t GetStaticBatchIndexLimit()
{
    return kStaticBatchIndexLimit;
}

// Whether a mesh with indices and vertexCount vertices is small enough to transform on the CPU
// for the channels of the mask.
bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount);
bool CanDynamicBatchSharedMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount);

// Draws a run of renderers that share one material pass: members of one static batch merged
// into one draw with several ranges, small meshes merged by dynamic batching (when the request
// allows it), the rest one by one. sharedProperties applies the first renderer's custom
// properties as shared ones.
void DrawMeshRendererBatch(const BatchRenderRequest& request, const VertexChannelBindings& channels, bool sharedProperties);
// The same over the nodes of a render-node queue (entries name nodes by index).
void DrawRenderNodeBatch(const RenderNodeQueue& queue, const BatchRenderRequest& request, const VertexChannelBindings& channels,
                         bool sharedProperties);
