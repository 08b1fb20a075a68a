/*
 * Copies what is needed to draw a renderer into flat nodes, so drawing can happen later without
 * going back to the renderer. FillRenderNodeFromRenderer appends a node, reserves its material and
 * sub-mesh arrays in the shared byte buffer and fills both; the caller can then add custom data
 * and callbacks through the returned index. Pointers into the byte buffer hold only until the next
 * allocation, which may move it. References taken while filling belong to the node until Clear
 * gives them back.
 */
#include "Runtime/Camera/RenderNodeQueue.h"

#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/ProbeAnchor.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

void RenderNodeQueue::Reserve(uint32_t nodes, uint32_t bytes)
{
    m_Nodes.reserve(nodes);
    m_Data.reserve(bytes);
}

uint32_t RenderNodeQueue::AddNode()
{
    RenderNode node = {};
    node.customDataOffset = RenderNode::kNoCustomData;
    m_Nodes.push_back(node);
    return static_cast<uint32_t>(m_Nodes.size() - 1);
}

uint32_t RenderNodeQueue::AllocateNodeData(uint32_t bytes)
{
    // Blocks hold pointers: each starts on 8 bytes.
    const size_t offset = m_Data.size();
    // Rounds up to a multiple of 8: the 12 bytes of three sub-mesh indices take 16. The buffer's
    // size thus stays a multiple of 8, which is what aligns the next block.
    const size_t needed = offset + ((static_cast<size_t>(bytes) + 7u) & ~size_t(7));
    // At least doubles, so that many small blocks do not reallocate each time: at capacity 64,
    // needing 72 reserves 128, while needing 200 reserves exactly 200.
    if (needed > m_Data.capacity())
        m_Data.reserve(needed > m_Data.capacity() * 2 ? needed : m_Data.capacity() * 2);
    // The new bytes are not cleared; the caller has to write the block before anything reads it.
    m_Data.resize_uninitialized(needed);
    return static_cast<uint32_t>(offset);
}

const RenderNodeMaterial* RenderNodeQueue::GetMaterials(uint32_t nodeIndex) const
{
    return static_cast<const RenderNodeMaterial*>(GetData(m_Nodes[nodeIndex].materialsOffset));
}

const int32_t* RenderNodeQueue::GetSubsetIndices(uint32_t nodeIndex) const
{
    return static_cast<const int32_t*>(GetData(m_Nodes[nodeIndex].subsetIndicesOffset));
}

const MeshRenderNodePayload* RenderNodeQueue::GetMeshPayload(uint32_t nodeIndex) const
{
    const RenderNode& node = m_Nodes[nodeIndex];
    // Offset 0 is a valid block, so absence has its own marker value. The cast below is right only
    // for nodes whose custom data was written as a mesh payload.
    if (node.customDataOffset == RenderNode::kNoCustomData)
        return nullptr;
    return static_cast<const MeshRenderNodePayload*>(GetData(node.customDataOffset));
}

void RenderNodeQueue::Clear()
{
    for (uint32_t i = 0; i < m_Nodes.size(); ++i)
    {
        RenderNode& node = m_Nodes[i];
        // The cleanup runs first, while the node's properties, materials and custom data are still
        // there for it to read.
        if (node.cleanup != nullptr)
            node.cleanup(*this, i);
        if (node.customProperties != nullptr)
            node.customProperties->Release();
        node.customProperties = nullptr;
        if (node.materialCount > 0)
        {
            RenderNodeMaterial* materials = static_cast<RenderNodeMaterial*>(GetData(node.materialsOffset));
            for (int32_t m = 0; m < node.materialCount; ++m)
            {
                if (materials[m].sharedMaterialData != nullptr)
                    materials[m].sharedMaterialData->Release();
            }
        }
        node.materialCount = 0;
    }
    m_Nodes.clear_dealloc();
    m_Data.clear_dealloc();
}

uint32_t FillRenderNodeFromRenderer(RenderNodeQueue& queue, BaseRenderer& renderer, uint32_t sourceList, uint32_t sourceIndex, int32_t tagID)
{
    const uint32_t index = queue.AddNode();
    // The matrix and bounds are copied further down, so a stale renderer has to be refreshed
    // before that.
    if ((renderer.m_TransformDirty | renderer.m_BoundsDirty) != 0)
        renderer.RefreshTransformInfo();
    const int count = renderer.GetMaterialCount();
    // Taken before the node is written: growing the byte buffer leaves the node array alone, but
    // the entries are written through the buffer's final address.
    const uint32_t materialsOffset = queue.AllocateNodeData(static_cast<uint32_t>(count) * sizeof(RenderNodeMaterial));
    const uint32_t subsetOffset = queue.AllocateNodeData(static_cast<uint32_t>(count) * sizeof(int32_t));

    RenderNode& node = queue.GetNode(index);
    node.customRenderable = 0;
    node.rendererKind = renderer.GetRendererKind();
    node.renderer = &renderer;
    node.materialCount = count;
    node.sourceList = sourceList;
    node.sourceIndex = sourceIndex;
    node.meshSortValue = 0;
    node.staticBatchMeshID = 0;
    const RendererTransformData& transformData = renderer.TransformData();
    node.worldMatrix = transformData.worldMatrix;
    node.transformType = transformData.transformType;
    node.worldAABB = renderer.WorldAABB();
    node.reflectionProbeUsage = renderer.m_ReflectionProbeUsage;

    PPtr<Transform> anchor;
    anchor.SetInstanceID(renderer.m_ProbeAnchorID);
    if (Transform* transform = anchor)
        ResolveProbeAnchor(*transform, node.worldAABB);
    node.reflectionProbeOverride = -1;
    node.reflectionProbeOverrideIndex = -1;

    node.lightmapST = renderer.m_LightmapST;
    node.lightmapSTDynamic = renderer.m_LightmapSTDynamic;
    node.lightmapIndex = renderer.m_LightmapIndex;
    node.lightmapIndexDynamic = renderer.m_LightmapIndexDynamic;

    uint8_t flags = renderer.GetRenderNodeFlag() ? kRenderNodeMayBatch : 0;
    if (renderer.m_CastShadows == 2)
        flags |= kRenderNodeTwoSidedShadows;
    if (renderer.m_ReceiveShadows != 0)
        flags |= kRenderNodeReceiveShadows;
    node.flags = flags;

    node.materialsOffset = materialsOffset;
    node.subsetIndicesOffset = subsetOffset;
    RenderNodeMaterial* materials = static_cast<RenderNodeMaterial*>(queue.GetData(materialsOffset));
    int32_t* subsets = static_cast<int32_t*>(queue.GetData(subsetOffset));
    for (int i = 0; i < count; ++i)
    {
        PPtr<Material> slot;
        slot.SetInstanceID(renderer.GetMaterialID(i));
        // A slot without a material still gets an entry, with the empty material's data and tag
        // -1, so entries and sub-mesh indices stay paired by slot.
        if (Material* material = slot)
        {
            materials[i].sharedMaterialData = material->AcquireSharedMaterialData();
            materials[i].tagValue = material->GetTag(tagID);
        }
        else
        {
            materials[i].sharedMaterialData = Material::GetEmptyMaterial()->AcquireSharedMaterialData();
            materials[i].tagValue = -1;
        }
        subsets[i] = renderer.GetSubsetIndex(i);
    }

    node.customDataOffset = RenderNode::kNoCustomData;
    node.customRender = nullptr;
    node.customBatchRender = nullptr;
    node.cleanup = nullptr;
    if (ShaderPropertySheet* properties = renderer.m_CustomProperties)
    {
        node.customPropertiesHash = properties->GetHash();
        // The node's own reference keeps the sheet alive until Clear. It also makes
        // Renderer::GetWritablePropertySheet see a count above 1 and copy the sheet, so edits made
        // that way leave the queued node and its hash as they were.
        properties->AddRef();
        node.customProperties = properties;
    }
    else
    {
        node.customPropertiesHash = 0;
        node.customProperties = nullptr;
    }
    return index;
}
