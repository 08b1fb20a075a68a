#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"

class BaseRenderer;
class GfxBuffer;
class RenderNodeQueue;
class ShaderPropertySheet;
class SharedMeshData;
class SharedMeshRenderingData;
struct BatchRenderRequest;
struct VertexChannelBindings;

typedef void (*RenderNodeCallback)(const RenderNodeQueue& queue, uint32_t nodeIndex, const VertexChannelBindings& channels, int subMeshIndex);
typedef void (*RenderNodeBatchCallback)(const RenderNodeQueue& queue, const BatchRenderRequest& request, const VertexChannelBindings& channels,
                                        bool sharedProperties);
typedef void (*RenderNodeCleanupCallback)(RenderNodeQueue& queue, uint32_t nodeIndex);

// A flat copy of a renderer's drawing state, drawn later without the renderer.
struct RenderNode
{
    Matrix4x4f worldMatrix;
    uint32_t transformType;
    int32_t staticBatchMeshID;  // non-zero: the node draws part of a combined (statically batched) mesh
    uint32_t customDataOffset;  // into the queue's per-node data; kNoCustomData when none
    RenderNodeCallback customRender;
    RenderNodeBatchCallback customBatchRender;
    RenderNodeCleanupCallback cleanup;
    uint8_t flags;  // bit 0: may batch
    int32_t rendererKind;
    BaseRenderer* renderer;
    ShaderPropertySheet* customProperties;  // one reference held for the node

    static constexpr uint32_t kNoCustomData = 0xFFFFFFFFu;
};

// The custom data of nodes made by mesh-based renderers; each pointer holds one reference.
struct MeshRenderNodePayload
{
    SharedMeshData* meshData;
    SharedMeshData* additionalMeshData;
    SharedMeshRenderingData* renderingData;
    SharedMeshRenderingData* additionalRenderingData;
    int32_t rendererInstanceID;
    GfxBuffer* replacementStream0;
};

// Nodes and the byte buffer their per-node blocks live in (addressed by offset, since it moves).
class RenderNodeQueue
{
public:
    RenderNodeQueue() = default;
    ~RenderNodeQueue() { Clear(); }
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // Appends a node with every field cleared (no custom data) and answers its index.
    uint32_t AddNode();
    RenderNode& GetNode(uint32_t index) { return m_Nodes[index]; }
    const RenderNode& GetNode(uint32_t index) const { return m_Nodes[index]; }
    uint32_t GetNodeCount() const { return static_cast<uint32_t>(m_Nodes.size()); }
    // Takes bytes of per-node data (8-byte aligned) and answers their offset.
    uint32_t AllocateData(uint32_t bytes);
    void* GetData(uint32_t offset) { return reinterpret_cast<uint8_t*>(m_Data.data()) + offset; }
    const void* GetData(uint32_t offset) const { return reinterpret_cast<const uint8_t*>(m_Data.data()) + offset; }
    // The node's custom data as a mesh payload, or null.
    const MeshRenderNodePayload* GetMeshPayload(uint32_t nodeIndex) const;
    // Runs each node's cleanup, drops its properties reference and empties the queue.
    void Clear();

private:
    std::vector<RenderNode> m_Nodes;
    std::vector<uint64_t> m_Data;
};
