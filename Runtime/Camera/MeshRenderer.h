#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/Renderer.h"

class Mesh;
class RenderNodeQueue;
struct VertexChannelBindings;

// A renderer that draws a mesh (renderer kind 1). Holds the mesh it draws (the cached mesh, as
// the game object's mesh filter names it), an optional mesh of additional vertex streams and its
// place in a static batch.
class MeshRenderer;

// The mesh renderer's entry in the users list of the mesh it draws.
class MeshRendererUserNode : public MeshUserNode
{
public:
    MeshRenderer* owner = nullptr;
    void HandleMeshMessage(Mesh& mesh, MeshMessage message) override;
};

class MeshRenderer : public Renderer
{
    PALVO_DECLARE_CLASS(MeshRenderer, Renderer, 23)
    PALVO_DECLARE_TRANSFERS()

public:
    MeshRenderer(int32_t memoryLabel = kMemBaseObject, ObjectCreationMode mode = kCreateObjectDefault);
    static void InitializeClass();
    static void PostInitializeClass() = delete;
    static void CleanupClass() = delete;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 1);
    }

    void OnAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void UpdateLocalAABB() override;
    // Stores the reference the mesh filter passes and caches the mesh it names.
    void SetSharedMesh(int32_t meshID);
    int32_t GetSharedMesh() const { return m_MeshID; }
    void UpdateCachedMesh();
    // A mesh deleted under the renderer: nothing draws until the reference resolves again.
    void OnMeshDeleted()
    {
        m_MeshUser.Unlink();
        m_Mesh = nullptr;
    }

    void RenderBatch(const BatchRenderRequest& request, const VertexChannelBindings& channels) override;
    // Nothing without a mesh; the custom properties as shared values, then the sub-mesh.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    // The mesh's instance ID while the renderer draws sub-meshes of a combined mesh, else 0.
    int GetStaticBatchMeshID() const override;
    // The cached mesh's sort number (not its instance ID); 0 without a mesh.
    int GetMeshSortValue() const override { return m_Mesh != nullptr ? static_cast<int>(m_Mesh->GetMeshID()) : 0; }
    Mesh* GetMeshForBatch(uint32_t& staticBatchID, uint32_t& staticBatchVertexOffset, Mesh*& additionalStreams) override;
    void PrefetchForBatch() const override
    {
        __builtin_prefetch(&m_Mesh);
        __builtin_prefetch(&m_StaticBatchVertexOffset);
    }

    Mesh* GetCachedMesh() const { return m_Mesh; }
    void SetMesh(Mesh* mesh) { m_Mesh = mesh; }
    Mesh* GetAdditionalVertexStreams() const;
    void SetAdditionalVertexStreams(Mesh* mesh) { m_AdditionalStreams = mesh; }
    // 0 when not statically batched; renderers with the same index draw parts of one combined mesh.
    uint32_t GetStaticBatchIndex() const { return m_StaticBatchIndex; }
    void SetStaticBatchInfo(uint32_t index, uint32_t vertexOffset)
    {
        m_StaticBatchIndex = index;
        m_StaticBatchVertexOffset = vertexOffset;
    }

    // The common node completed with the mesh's sort value, the static-batch mesh, a mesh payload
    // (references taken) and the mesh draw, batch and cleanup callbacks; no node without a mesh.
    uint32_t FillRenderNode(RenderNodeQueue& queue, uint32_t sourceList, uint32_t sourceIndex, int32_t tagID) override;
    bool GetRenderNodeFlag() const override { return true; }

private:
    // Beside the subset table: the local bounds read both, a batched draw all four.
    Mesh* m_Mesh = nullptr;
    Mesh* m_AdditionalStreams = nullptr;
    uint32_t m_StaticBatchIndex = 0;
    uint32_t m_StaticBatchVertexOffset = 0;
    MeshRendererUserNode m_MeshUser;
    int32_t m_MeshID = 0;
    PPtr<Mesh> m_AdditionalVertexStreams;
};

// Draws one sub-mesh of the mesh (uploading it first when its data changed) with the streams of
// the additional mesh added; nothing when the mesh has no buffers.
void DrawMeshRaw(const VertexChannelBindings& channels, Mesh& mesh, int subMeshIndex, const Mesh* additionalStreams);

// Draws the mesh now with the given world matrix (sub-mesh -1: every sub-mesh in order); the
// device's view and world matrices are as before afterwards.
void DrawMeshNow(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex, int transformType);
void DrawMeshNowUniform(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex);
// A GUI text mesh: its first sub-mesh, as the pass's bindings read it. The channel mask is what
// the text mesh was built with; the bindings decide what is fetched.
void DrawGUIMesh(const VertexChannelBindings& channels, Mesh& mesh, uint32_t channelMask);
// Geometry without buffers; the errors refuse the draw.
void DrawProceduralNow(int topology, int vertexCount, int instanceCount);
void DrawProceduralIndirectNow(int topology, int32_t computeBufferID, uint32_t argumentsOffset);

struct MeshBuffers;
struct MeshRenderNodePayload;
// The draw buffers of a mesh node's payload for the wanted channels; false when it has none.
bool GetMeshRenderNodeBuffers(const MeshRenderNodePayload& payload, uint32_t wantedChannels, MeshBuffers& out);

// The callbacks of mesh render nodes.
void DrawMeshRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, const VertexChannelBindings& channels, int subMeshIndex);
void DrawMeshRenderNodeBatch(const RenderNodeQueue& queue, const BatchRenderRequest& request, const VertexChannelBindings& channels,
                             bool sharedProperties);
void CleanupMeshRenderNode(RenderNodeQueue& queue, uint32_t nodeIndex);
