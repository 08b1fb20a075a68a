#pragma once

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
class GfxBuffer;
class Mesh;
class RenderNodeQueue;
class ShaderPropertySheet;
class SharedMaterialData;
class SharedMeshData;
class SharedMeshRenderingData;
struct BatchRenderRequest;
struct VertexChannelBindings;

typedef void (*RenderNodeCallback)(const RenderNodeQueue& queue, uint32_t nodeIndex, const VertexChannelBindings& channels, int subMeshIndex);
typedef void (*RenderNodeBatchCallback)(const RenderNodeQueue& queue, const BatchRenderRequest& request, const VertexChannelBindings& channels,
                                        bool sharedProperties);
typedef void (*RenderNodeCleanupCallback)(RenderNodeQueue& queue, uint32_t nodeIndex);

enum RenderNodeFlags : uint8_t
{
    kRenderNodeMayBatch = 1 << 0,
    kRenderNodeTwoSidedShadows = 1 << 1,
    kRenderNodeReceiveShadows = 1 << 2,
};

// A flat copy of a renderer's drawing state, drawn later without the renderer. Per-node arrays
// live in the queue's byte buffer and are named by offset, since that buffer moves as it grows.
struct RenderNode
{
    uint32_t sourceList;   // the caller's renderer list; kNoSource outside culling
    uint32_t sourceIndex;  // the renderer's place in that list
    Matrix4x4f worldMatrix;
    uint32_t transformType;
    int32_t materialCount;
    uint32_t customPropertiesHash;  // 0 without custom properties
    int32_t meshSortValue;
    int32_t staticBatchMeshID;  // non-zero: the node draws part of a combined (statically batched) mesh
    Vector4f lightmapST;
    Vector4f lightmapSTDynamic;
    uint16_t lightmapIndex;
    uint16_t lightmapIndexDynamic;
    int32_t reflectionProbeUsage;
    int64_t reflectionProbeOverride;
    int32_t reflectionProbeOverrideIndex;
    AABB worldAABB;  // centred on the probe anchor when the renderer has one
    uint32_t materialsOffset;      // materialCount RenderNodeMaterial entries
    uint32_t subsetIndicesOffset;  // materialCount int32 sub-mesh indices
    uint32_t customDataOffset;     // kNoCustomData when none
    RenderNodeCallback customRender;
    RenderNodeBatchCallback customBatchRender;
    RenderNodeCleanupCallback cleanup;
    uint8_t flags;  // RenderNodeFlags
    int32_t rendererKind;
    int32_t customRenderable;  // 1: renderer points at an object that draws itself
    BaseRenderer* renderer;
    ShaderPropertySheet* customProperties;  // one reference held for the node

    static constexpr uint32_t kNoCustomData = 0xFFFFFFFFu;
    static constexpr uint32_t kNoSource = 0xFFFFFFFFu;
};

// One material slot of a node: the material's shared data (one reference held) and the value its
// tag map gives the fill's tag, -1 without one.
struct RenderNodeMaterial
{
    SharedMaterialData* sharedMaterialData;
    int32_t tagValue;
};
static_assert(sizeof(RenderNodeMaterial) == 16, "material entries are 16 bytes apart");

// The custom data of nodes made by mesh-based renderers; each pointer holds one reference.
struct MeshRenderNodePayload
{
    SharedMeshData* meshData;
    SharedMeshData* additionalMeshData;
    SharedMeshRenderingData* renderingData;
    SharedMeshRenderingData* additionalRenderingData;
    int32_t rendererInstanceID;
    GfxBuffer* replacementStream0;

    // Takes the references of both meshes' data (the mesh module defines it, beside the draws).
    static void Init(MeshRenderNodePayload& payload, Mesh& mesh, Mesh* additionalStreams, int32_t rendererInstanceID, GfxBuffer* replacementStream0);
};

// Nodes and the byte buffer their per-node blocks live in. Both grow by doubling and keep their
// memory until the queue is cleared.
class RenderNodeQueue
{
public:
    RenderNodeQueue() = default;
    ~RenderNodeQueue() { Clear(); }
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // Room for that many nodes and bytes of per-node data without growing.
    void Reserve(uint32_t nodes, uint32_t bytes);
    // Appends a node with every field zero (no custom data, no source) and answers its index.
    uint32_t AddNode();
    RenderNode& GetNode(uint32_t index) { return m_Nodes[index]; }
    const RenderNode& GetNode(uint32_t index) const { return m_Nodes[index]; }
    uint32_t GetNodeCount() const { return static_cast<uint32_t>(m_Nodes.size()); }
    uint32_t GetNodeCapacity() const { return static_cast<uint32_t>(m_Nodes.capacity()); }
    // Takes bytes of per-node data (blocks start 8-byte aligned) and answers their offset.
    uint32_t AllocateNodeData(uint32_t bytes);
    uint32_t GetNodeDataSize() const { return static_cast<uint32_t>(m_Data.size()); }
    uint32_t GetNodeDataCapacity() const { return static_cast<uint32_t>(m_Data.capacity()); }
    void* GetData(uint32_t offset) { return m_Data.data() + offset; }
    const void* GetData(uint32_t offset) const { return m_Data.data() + offset; }
    const RenderNodeMaterial* GetMaterials(uint32_t nodeIndex) const;
    const int32_t* GetSubsetIndices(uint32_t nodeIndex) const;
    // The node's custom data as a mesh payload, or null.
    const MeshRenderNodePayload* GetMeshPayload(uint32_t nodeIndex) const;
    // Runs each node's cleanup and drops its properties and material references, then frees
    // both arrays.
    void Clear();

private:
    dynamic_array<RenderNode> m_Nodes{kMemRenderer};
    dynamic_array<uint8_t, 16> m_Data{kMemRenderer};
};

// The common part of a renderer's node: transform information (recomputed first when dirty),
// bounds (moved to the probe anchor), lightmap, shadow and batching flags, one entry and one
// sub-mesh index per material, the custom properties. Answers the node's index.
uint32_t FillRenderNodeFromRenderer(RenderNodeQueue& queue, BaseRenderer& renderer, uint32_t sourceList, uint32_t sourceIndex, int32_t tagID);
