#pragma once

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Mesh;
class ShaderPropertySheet;
struct VertexChannelBindings;
struct BatchRenderRequest;

// Renderer kinds; the byte is also the batch key of the draw-call batcher.
enum RendererKind : uint8_t
{
    kRendererKindMesh = 1,
    kRendererKindSkinnedMesh = 2,
    kRendererKindSprite = 4,
    kRendererKindIntermediate = 10,
};

// Transform-type bits as the transform reports them: 0 no scale, 1 uniform, 2 non-uniform; bit
// value 4 marks a mirroring negative scale (the triangle winding flips).
constexpr uint32_t kTransformTypeNonUniformScale = 2;
constexpr uint32_t kTransformTypeNegativeScale = 4;

class RenderNodeQueue;
class RendererScene;

// A line the next transform refresh reads, as the renderer last found it (for a component: the
// game object's front-transform slot, the transform's two lines, the subset table): a walk over
// many renderers fetches it ahead. Only ever prefetched, never read through, so a stale address
// costs nothing; one word (the line's address in the low 48 bits, the write flag in the top bit)
// to keep the scene's entries at two lines and the walk's fetches a few instructions each.
struct RendererRefreshHint
{
    static constexpr uint64_t kAddressMask = ((uint64_t(1) << 48) - 1) & ~uint64_t(63);

    uint64_t bits = 0;

    RendererRefreshHint() = default;
    // The line holding the address; written: the refresh writes there too (fetch it for writing).
    RendererRefreshHint(const void* address, bool written)
        : bits((reinterpret_cast<uintptr_t>(address) & kAddressMask) | (uint64_t(written ? 1 : 0) << 63))
    {
    }
    const char* Line() const { return reinterpret_cast<const char*>(static_cast<uintptr_t>(bits & kAddressMask)); }
    bool Written() const { return (bits >> 63) != 0; }
};

// What a transform refresh writes besides the transform and the world bounds, and its hints. A
// renderer in the process-wide renderer scene keeps it in the scene's array at its handle (and its
// world bounds in the scene's bounds entry), so a walk over many renderers writes dense arrays
// instead of lines scattered over the renderers; outside the scene, in the renderer.
struct RendererTransformData
{
    static constexpr int kHintCount = 4;

    Matrix4x4f worldMatrix;
    AABB localAABB;
    uint32_t transformType;
    uint32_t padding;
    RendererRefreshHint hints[kHintCount];
};
static_assert(sizeof(RendererTransformData) == 128, "the scene's array holds two lines per entry");

// Everything a camera can draw: what culling, sorting, lighting and drawing read (world matrix
// and bounds, lightmap and probe settings, shadow flags, the sorting key, custom shader
// properties with one reference held) and the operations the render loops reach it through.
class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t kind);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws the sub-mesh of one material slot with the pass's channels; the world matrix is
    // already set.
    virtual void Render(int subsetIndex, const VertexChannelBindings& channels) = 0;
    // Appends this renderer's render node; answers its index, or kNoRenderNode when nothing is
    // drawn. The base makes the common node (FillRenderNodeFromRenderer).
    virtual uint32_t FillRenderNode(RenderNodeQueue& queue, uint32_t sourceList, uint32_t sourceIndex, int32_t tagID);
    // True when the renderer's nodes may be batched.
    virtual bool GetRenderNodeFlag() const { return false; }
    // Draws several renderers of this kind sharing one material pass; the base draws nothing.
    virtual void RenderBatch(const BatchRenderRequest& request, const VertexChannelBindings& channels);
    virtual void RendererBecameVisible() { m_Visible = 1; }
    virtual void RendererBecameInvisible() { m_Visible = 0; }
    virtual int32_t GetLayer() const { return 0; }
    virtual float GetSortingDistanceBias() const { return 0.0f; }
    virtual int GetMaterialCount() const { return 0; }
    // Instance ID of the material in the slot; 0 for an empty slot.
    virtual int32_t GetMaterialID(int index) const
    {
        (void)index;
        return 0;
    }
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int GetStaticBatchMeshID() const { return 0; }
    // Groups draws of one mesh when sorting: the mesh's small sort number; 0 for renderers without one.
    virtual int GetMeshSortValue() const { return 0; }
    virtual uint16_t GetCustomSortKey() const { return 0; }
    // Takes the world matrix and type and the world bounds (from the local bounds) afresh.
    virtual void UpdateTransformInfo() {}
    // Takes the local bounds afresh (renderers that compute their own). Declared here so a refresh
    // reaches it through the table pointer it already read.
    virtual void UpdateLocalAABB() {}

    // The mesh a batch draws for this renderer, with its static-batch id (0 when not statically
    // batched), static-batch vertex offset and additional-stream mesh; null when none.
    virtual Mesh* GetMeshForBatch(uint32_t& staticBatchID, uint32_t& staticBatchVertexOffset, Mesh*& additionalStreams);
    // Fetches ahead what GetMeshForBatch reads: a batch drawn one by one reaches its renderers
    // between draws, after the driver's work has pushed them out of the cache.
    virtual void PrefetchForBatch() const {}
    // Fetches ahead the renderer's material list (where its entries are), which building draw
    // records reads.
    virtual void PrefetchMaterials() const {}
    // Once the list is in: fetches ahead its entries (the material IDs).
    virtual void PrefetchMaterialEntries() const {}
    // World bounds, refreshing the transform information first when either dirty byte is set
    // (both are cleared then).
    void GetWorldAABB(AABB& result)
    {
        if ((m_TransformDirty | m_BoundsDirty) != 0)
            RefreshTransformInfo();
        result = WorldAABB();
    }
    // A camera is about to draw it: renderers on game objects send "OnWillRenderObject" there.
    virtual void SendWillRenderObject() {}

    static constexpr uint32_t kNoRenderNode = 0xFFFFFFFFu;

    // The entry index the renderer holds in the renderer scene (-1 when outside).
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    // A renderer leaving its entry takes its transform data back first.
    void SetSceneHandle(int32_t handle)
    {
        if (handle < 0)
            TakeTransformDataBack();
        m_SceneHandle = handle;
    }

    using RefreshHint = RendererRefreshHint;
    static constexpr int kRefreshHintCount = RendererTransformData::kHintCount;
    const RefreshHint* GetRefreshHints() const { return TransformData().hints; }
    // The bytes of this part a transform refresh reads and writes, from its start: the table
    // pointer, the dirty bytes and the scene handle.
    static constexpr uint32_t GetRefreshBytes() { return 16; }

    // Fetches ahead what the render loops read of this part per draw: the table pointer and
    // kind, the lightmap, probe, shadow and sorting settings, the custom properties.
    void PrefetchForDraw() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_LightmapST);
        __builtin_prefetch(&m_CustomProperties);
    }

    uint8_t GetRendererKind() const { return m_RendererKind; }
    const Matrix4x4f& GetWorldMatrix() const { return TransformData().worldMatrix; }
    uint32_t GetTransformType() const { return TransformData().transformType; }
    void SetWorldMatrix(const Matrix4x4f& matrix, uint32_t transformType)
    {
        RendererTransformData& data = TransformData();
        data.worldMatrix = matrix;
        data.transformType = transformType;
    }
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    // Takes a reference on the sheet and drops the one held before.
    void SetCustomProperties(ShaderPropertySheet* properties);

    const AABB& GetLocalAABB() const { return TransformData().localAABB; }
    void SetLocalAABB(const AABB& bounds) { TransformData().localAABB = bounds; }
    // The world bounds as last computed, without a refresh.
    const AABB& GetStoredWorldAABB() const { return WorldAABB(); }
    void SetWorldAABB(const AABB& bounds) { WorldAABB() = bounds; }
    uint8_t IsVisibleByte() const { return m_Visible; }
    uint32_t GetSortingKey() const { return m_SortingKey; }
    uint8_t GetCastShadows() const { return m_CastShadows; }
    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }
    uint16_t GetLightmapIndexDynamic() const { return m_LightmapIndexDynamic; }
    void SetLightmapIndices(uint16_t lightmapIndex, uint16_t dynamicIndex)
    {
        m_LightmapIndex = lightmapIndex;
        m_LightmapIndexDynamic = dynamicIndex;
    }
    // Light-probe mode 1: the cell the last interpolation ended in; mode 2: the probe's index.
    int32_t& GetLightProbeCellHint() { return m_LightProbeIndex; }
    const Vector4f& GetLightmapST() const { return m_LightmapST; }
    const Vector4f& GetLightmapSTDynamic() const { return m_LightmapSTDynamic; }
    void SetLightmapSTDynamic(const Vector4f& st) { m_LightmapSTDynamic = st; }
    int32_t GetLightProbeUsage() const { return m_LightProbeUsage; }
    int32_t GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    void SetProbeUsages(int32_t lightProbes, int32_t reflectionProbes)
    {
        m_LightProbeUsage = lightProbes;
        m_ReflectionProbeUsage = reflectionProbes;
    }
    uint8_t GetReceiveShadows() const { return m_ReceiveShadows; }
    int32_t GetProbeAnchorID() const { return m_ProbeAnchorID; }

protected:
    void RefreshTransformInfo()
    {
        UpdateTransformInfo();
        m_TransformDirty = 0;
        m_BoundsDirty = 0;
    }
    RendererTransformData& TransformData() { return m_InSceneStore ? s_SceneTransformData[m_SceneHandle] : m_OwnTransformData; }
    const RendererTransformData& TransformData() const
    {
        return m_InSceneStore ? s_SceneTransformData[m_SceneHandle] : m_OwnTransformData;
    }
    AABB& WorldAABB() { return m_InSceneStore ? s_SceneBounds[m_SceneHandle] : m_OwnWorldAABB; }
    const AABB& WorldAABB() const { return m_InSceneStore ? s_SceneBounds[m_SceneHandle] : m_OwnWorldAABB; }

    // What the scene update reads here comes first, beside the table pointer.
    uint8_t m_TransformDirty = 1;
    uint8_t m_BoundsDirty = 1;
    uint8_t m_Visible = 0;

private:
    uint8_t m_InSceneStore = 0;  // the transform data sits in the scene's array at the handle
    int32_t m_SceneHandle = -1;

protected:
    uint8_t m_RendererKind;
    Vector4f m_LightmapST{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f m_LightmapSTDynamic{1.0f, 1.0f, 0.0f, 0.0f};
    uint16_t m_LightmapIndex = 0xFFFF;
    uint16_t m_LightmapIndexDynamic = 0xFFFF;
    uint8_t m_CastShadows = 1;
    uint8_t m_ReceiveShadows = 1;
    int32_t m_ReflectionProbeUsage = 0;
    uint32_t m_SortingKey = 0x80008000u;
    int32_t m_LightProbeUsage = 0;
    int32_t m_LightProbeIndex = -1;
    int32_t m_ProbeAnchorID = 0;  // a Transform's instance ID

private:
    friend uint32_t FillRenderNodeFromRenderer(RenderNodeQueue&, BaseRenderer&, uint32_t, uint32_t, int32_t);
    friend class RendererScene;

    // Where every renderer in the process-wide scene finds its data and its world bounds, set
    // again whenever the scene's arrays change.
    static RendererTransformData* s_SceneTransformData;
    static AABB* s_SceneBounds;
    // Called by the scene once the entry holds a copy of the renderer's data.
    void UseSceneTransformData(int32_t handle)
    {
        m_SceneHandle = handle;
        m_InSceneStore = 1;
    }
    void TakeTransformDataBack()
    {
        if (!m_InSceneStore)
            return;
        m_OwnTransformData = s_SceneTransformData[m_SceneHandle];
        m_OwnWorldAABB = s_SceneBounds[m_SceneHandle];
        m_InSceneStore = 0;
    }

    ShaderPropertySheet* m_CustomProperties;
    RendererTransformData m_OwnTransformData = {};
    AABB m_OwnWorldAABB;
};

// One renderer of a batch, in drawing order.
struct BatchInstanceData
{
    Matrix4x4f matrix;
    BaseRenderer* renderer;
    int32_t nodeIndex;  // the render-node variant names its node here
    int32_t subMeshIndex;
    uint32_t transformType;
    int32_t reserved;
};

// A run of renderers that share one material pass.
struct BatchRenderRequest
{
    const BatchInstanceData* entries;
    uint32_t count;
    uint8_t allowDynamicBatching;
};
