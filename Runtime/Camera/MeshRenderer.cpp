/*
 * Draws meshes, either directly from a renderer or later through nodes in a render queue. A
 * renderer stores a mesh ID, resolves it to a cached pointer and links itself into that mesh's
 * users list, so that a change or deletion of the mesh reaches it. FillRenderNode takes references
 * to the mesh's shared data; the node callbacks draw from those references instead of from the
 * renderer, and the cleanup callback must run to give them back. The free functions draw a mesh or
 * bufferless geometry at once on the current device.
 */
#include "Runtime/Camera/MeshRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/BatchRendering.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"

#include <algorithm>
#include <limits>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

PALVO_IMPLEMENT_CLASS(MeshRenderer)
PALVO_IMPLEMENT_TRANSFERS(MeshRenderer)

namespace
{
MeshRenderer* AsMeshRenderer(void* receiver)
{
    return static_cast<MeshRenderer*>(static_cast<Palvo::Component*>(receiver));
}

void OnMeshModified(void* receiver, int, MessageData&)
{
    AsMeshRenderer(receiver)->MarkTransformDirty();
}

void OnMeshDeletedMessage(void* receiver, int, MessageData&)
{
    AsMeshRenderer(receiver)->OnMeshDeleted();
}
}

MeshRenderer::MeshRenderer(int32_t memoryLabel, ObjectCreationMode mode) : Renderer(kRendererKindMesh, memoryLabel, mode)
{
    // The user node is a member and needs the way back to its renderer before the first AddUser,
    // since HandleMeshMessage calls through owner without a null test.
    m_MeshUser.owner = this;
}

void MeshRendererUserNode::HandleMeshMessage(Mesh&, MeshMessage message)
{
    // Deletion must drop the cached pointer, which would otherwise dangle. Other messages leave
    // the pointer alone and only mark the transform dirty.
    if (message == kMeshDidModifyDelete)
        owner->OnMeshDeleted();
    else
        owner->MarkTransformDirty();
}

void MeshRenderer::CleanupBeforeDestroy()
{
    // The users list refers to a node that lives inside this renderer, so it has to leave the list
    // before the renderer's memory goes away.
    m_MeshUser.Unlink();
    Renderer::CleanupBeforeDestroy();
}

void MeshRenderer::InitializeClass()
{
    // A change of the mesh and a change of only its bounds share one handler, with the same effect
    // as a non-delete message arriving through the user node.
    RegisterClassMessage(kClassID, kOnDidModifyMesh, &OnMeshModified, 0);
    RegisterClassMessage(kClassID, kOnDidModifyMeshBounds, &OnMeshModified, 0);
    RegisterClassMessage(kClassID, kOnDidModifyMeshDelete, &OnMeshDeletedMessage, kOnDidModifyMeshDelete.parameterType);
}

void MeshRenderer::OnAfterLoad(int mode)
{
    Renderer::OnAfterLoad(mode);
    // The reference is resolved after the base class has loaded. The cached pointer of a newly
    // loaded renderer is still null then, so UpdateCachedMesh keeps a sub-mesh table that came
    // with the data.
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(int32_t meshID)
{
    m_MeshID = meshID;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    PPtr<Mesh> reference;
    reference.SetInstanceID(m_MeshID);
    Mesh* mesh = reference;
    // An unchanged mesh, or null both times, keeps the sub-mesh table and the place in the users
    // list.
    if (mesh == m_Mesh)
        return;
    // A static batch's sub-mesh table belongs to the mesh it was made for.
    if (m_Mesh != nullptr)
        ClearSubsetIndices();
    m_Mesh = mesh;
    MarkTransformDirty();
    // The node leaves the old mesh's list before it joins the new one's, as it can stand in one
    // list at a time. With a null mesh it stays unlinked.
    m_MeshUser.Unlink();
    if (mesh != nullptr)
        mesh->AddUser(m_MeshUser);
}

Mesh* MeshRenderer::GetAdditionalVertexStreams() const
{
    // A mesh set at run time wins over the serialized reference. The result is null when neither
    // names a mesh.
    return m_AdditionalStreams != nullptr ? m_AdditionalStreams : static_cast<Mesh*>(m_AdditionalVertexStreams);
}

void MeshRenderer::UpdateLocalAABB()
{
    if (m_Mesh == nullptr)
    {
        SetLocalAABB(AABB::zero);
        return;
    }
    const int subMeshCount = m_Mesh->GetSubMeshCount();
    // Without a sub-mesh table the renderer covers the whole mesh, so the mesh's own bounds serve.
    // With a table it draws only some sub-meshes, and the bounds are built from those.
    if (m_SubsetIndices.empty() || subMeshCount == 0)
    {
        SetLocalAABB(m_Mesh->GetLocalAABB());
        return;
    }
    // Stored tables may name sub-meshes the mesh lacks: the last one stands in, as when drawing.
    auto subMeshBounds = [&](int materialIndex) -> const AABB& {
        // With three sub-meshes, a stored index of 5 becomes 2; the max below turns a negative
        // index into 0.
        const int index = std::min(GetSubsetIndex(materialIndex), subMeshCount - 1);
        return m_Mesh->GetSubMesh(std::max(index, 0)).localAABB;
    };
    const int materials = GetMaterialCount();
    if (materials == 1)
    {
        SetLocalAABB(subMeshBounds(0));
        return;
    }
    // The box starts inside out, with lo at plus and hi at minus infinity, so the first sub-mesh
    // box replaces both on each axis.
    Vector3f lo(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    Vector3f hi = -lo;
    for (int i = 0; i < materials; ++i)
    {
        const AABB& box = subMeshBounds(i);
        const Vector3f bmin = box.GetMin(), bmax = box.GetMax();
        for (int axis = 0; axis < 3; ++axis)
        {
            lo[axis] = std::min(lo[axis], bmin[axis]);
            hi[axis] = std::max(hi[axis], bmax[axis]);
        }
    }
    // AABB takes a centre and half sizes. Two boxes spanning 0 to 1 and 2 to 3 on x give lo 0 and
    // hi 3, so centre 1.5 and half size 1.5; the gap between them is included.
    SetLocalAABB(AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f));
}

void MeshRenderer::RenderBatch(const BatchRenderRequest& request, const VertexChannelBindings& channels)
{
    DrawMeshRendererBatch(request, channels, false);
}

void MeshRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    if (m_Mesh == nullptr)
        return;
    // The renderer's own properties go to the device before the draw that reads them. No world
    // matrix is set here, so the caller has to have set it.
    if (ShaderPropertySheet* properties = GetCustomProperties())
        GetGfxDevice().ApplySharedShaderProperties(*properties);
    DrawMeshRaw(channels, *m_Mesh, subsetIndex, GetAdditionalVertexStreams());
}

void DrawMeshRaw(const VertexChannelBindings& channels, Mesh& mesh, int subMeshIndex, const Mesh* additionalStreams)
{
    MeshBuffers buffers;
    buffers.Clear();
    // Only the channels named by the bindings' source mask are requested. If the mesh cannot
    // supply buffers, the draw is skipped without an error.
    if (mesh.GetMeshBuffers(buffers, channels.sourceMask, additionalStreams))
        DrawMeshBuffersRaw(buffers, mesh, channels, subMeshIndex);
}

void DrawMeshNow(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex, int transformType)
{
    GfxDevice& device = GetGfxDevice();
    // Both matrices are copied by value, because the device's own are overwritten below and must
    // be put back at the end.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    if (CameraRegistry* registry = GetCameraRegistryPtr())
    {
        // With no registry or no current camera, the view matrix already on the device stays in
        // use.
        if (const Camera* camera = registry->GetCurrentCamera())
            device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    }
    device.SetWorldMatrixAndType(matrix, transformType);
    if (subMeshIndex == -1)
    {
        const int count = mesh.GetSubMeshCount();
        for (int i = 0; i < count; ++i)
            DrawMeshRaw(channels, mesh, i, nullptr);
    }
    else
    {
        DrawMeshRaw(channels, mesh, subMeshIndex, nullptr);
    }
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void DrawMeshNowUniform(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex)
{
    DrawMeshNow(channels, mesh, matrix, subMeshIndex, 1);
}

void DrawGUIMesh(const VertexChannelBindings& channels, Mesh& mesh, uint32_t)
{
    DrawMeshRaw(channels, mesh, 0, nullptr);
}

void DrawProceduralNow(int topology, int vertexCount, int instanceCount)
{
    GfxDevice& device = GetGfxDevice();
    // A single instance needs no instancing support, so only counts above 1 can be refused.
    if (instanceCount > 1 && !GetGraphicsCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    // The statistics count vertices over all instances: 100 vertices drawn 3 times add 300
    // vertices but one draw call.
    device.AddDrawCallStats(0, instanceCount * vertexCount, 1);
}

void DrawProceduralIndirectNow(int topology, int32_t computeBufferID, uint32_t argumentsOffset)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (!caps.hasInstancing || !caps.hasComputeShaders)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (computeBufferID == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, computeBufferID, argumentsOffset);
    // The counts are in the argument buffer and are not known here, so only the draw call itself
    // is counted.
    device.AddDrawCallStats(0, 0, 1);
}

Mesh* MeshRenderer::GetMeshForBatch(uint32_t& staticBatchID, uint32_t& staticBatchVertexOffset, Mesh*& additionalStreams)
{
    // The outputs are written even when the returned mesh is null, so a caller has to test the
    // return value before drawing.
    staticBatchID = m_StaticBatchIndex;
    staticBatchVertexOffset = m_StaticBatchVertexOffset;
    additionalStreams = m_AdditionalStreams;
    return m_Mesh;
}

int MeshRenderer::GetStaticBatchMeshID() const
{
    // A non-empty sub-mesh table is what marks a renderer as drawing part of a combined mesh; the
    // static batch index is not consulted.
    return m_Mesh != nullptr && !m_SubsetIndices.empty() ? m_Mesh->GetInstanceID() : 0;
}

uint32_t MeshRenderer::FillRenderNode(RenderNodeQueue& queue, uint32_t sourceList, uint32_t sourceIndex, int32_t tagID)
{
    if (m_Mesh == nullptr)
        return kNoRenderNode;
    // Upload first, so the payload's rendering data holds buffers.
    if ((m_Mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty)) != 0)
        m_Mesh->CreateMeshBuffers();
    const uint32_t index = FillRenderNodeFromRenderer(queue, *this, sourceList, sourceIndex, tagID);
    // The payload lives in the queue's own storage and the node refers to it by offset, not by
    // pointer.
    const uint32_t offset = queue.AllocateNodeData(sizeof(MeshRenderNodePayload));
    RenderNode& node = queue.GetNode(index);
    node.rendererKind = kRendererKindMesh;
    node.meshSortValue = static_cast<int32_t>(m_Mesh->GetMeshID());
    // The same rule as GetStaticBatchMeshID; the mesh is known to exist here.
    node.staticBatchMeshID = m_SubsetIndices.empty() ? 0 : m_Mesh->GetInstanceID();
    MeshRenderNodePayload::Init(*static_cast<MeshRenderNodePayload*>(queue.GetData(offset)), *m_Mesh, GetAdditionalVertexStreams(),
                                GetInstanceID(), nullptr);
    node.customDataOffset = offset;
    node.customRender = &DrawMeshRenderNode;
    node.customBatchRender = &DrawMeshRenderNodeBatch;
    // This callback pairs with the references Init has just taken. Without it the shared mesh data
    // would never be released for this node.
    node.cleanup = &CleanupMeshRenderNode;
    return index;
}

void MeshRenderNodePayload::Init(MeshRenderNodePayload& payload, Mesh& mesh, Mesh* additionalStreams, int32_t rendererInstanceID,
                                 GfxBuffer* replacementStream0)
{
    // Takes two references, or four with an additional mesh, which CleanupMeshRenderNode releases
    // one for one. The additional pointers are set to null explicitly, because drawing and cleanup
    // test them.
    payload.meshData = mesh.AcquireSharedMeshData();
    payload.renderingData = mesh.AcquireSharedMeshRenderingData();
    payload.additionalMeshData = additionalStreams != nullptr ? additionalStreams->AcquireSharedMeshData() : nullptr;
    payload.additionalRenderingData = additionalStreams != nullptr ? additionalStreams->AcquireSharedMeshRenderingData() : nullptr;
    payload.rendererInstanceID = rendererInstanceID;
    payload.replacementStream0 = replacementStream0;
}

bool GetMeshRenderNodeBuffers(const MeshRenderNodePayload& payload, uint32_t wantedChannels, MeshBuffers& out)
{
    // Channels and vertex count come from the data the payload holds, not from the mesh, so the
    // buffers match what was acquired when the node was filled. A mask of 0 means there are no
    // additional streams.
    const VertexData& vertices = payload.meshData->m_VertexData;
    const uint32_t additionalMask = payload.additionalMeshData != nullptr ? payload.additionalMeshData->m_VertexData.GetChannelMask() : 0;
    return payload.renderingData->GetMeshBuffers(out, wantedChannels, vertices.GetChannelMask(), vertices.GetVertexCount(),
                                                 payload.additionalRenderingData, additionalMask, payload.replacementStream0);
}

void DrawMeshRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, const VertexChannelBindings& channels, int subMeshIndex)
{
    const MeshRenderNodePayload* payload = queue.GetMeshPayload(nodeIndex);
    if (payload == nullptr)
        return;
    MeshBuffers buffers;
    if (!GetMeshRenderNodeBuffers(*payload, channels.sourceMask, buffers))
        return;
    GfxDevice& device = GetGfxDevice();
    // The range is worked out before any device state is set, so an empty sub-mesh returns without
    // touching the world matrix or the shared properties.
    const DrawBuffersRange range = GetSubMeshDrawRange(payload->meshData->m_SubMeshes, subMeshIndex, IsTessellationActive(device));
    // A mesh without sub-meshes (or an empty one) draws nothing.
    if (range.vertexCount == 0 && range.indexCount == 0)
        return;
    const RenderNode& node = queue.GetNode(nodeIndex);
    // Matrix, transform type and properties come from the node, which carries what the draw needs
    // without going back to the renderer.
    device.SetWorldMatrixAndType(node.worldMatrix, static_cast<int>(node.transformType));
    if (node.customProperties != nullptr)
        device.ApplySharedShaderProperties(*node.customProperties);
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.vertexDeclaration, channels);
}

void DrawMeshRenderNodeBatch(const RenderNodeQueue& queue, const BatchRenderRequest& request, const VertexChannelBindings& channels,
                             bool sharedProperties)
{
    // Only forwards: the batch itself is built by the render node batching code, and this function
    // gives it the form of a node callback.
    DrawRenderNodeBatch(queue, request, channels, sharedProperties);
}

void CleanupMeshRenderNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    const MeshRenderNodePayload* payload = queue.GetMeshPayload(nodeIndex);
    if (payload == nullptr)
        return;
    // The main data and rendering data are always held, while the additional pair exists only if
    // the renderer had additional streams. Releases use the memory label kMemVertexData
    // throughout.
    payload->meshData->Release(kMemVertexData);
    if (payload->additionalMeshData != nullptr)
        payload->additionalMeshData->Release(kMemVertexData);
    payload->renderingData->Release(kMemVertexData);
    if (payload->additionalRenderingData != nullptr)
        payload->additionalRenderingData->Release(kMemVertexData);
    // The node stops naming a payload whose references have been given back, so nothing can reach
    // it through the node and release it twice.
    queue.GetNode(nodeIndex).customDataOffset = RenderNode::kNoCustomData;
}
