#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"

class Material;
class ShaderPropertySheet;
class Transform;

// Link of a renderer in one of the two lists of renderers waiting for a scene update (circular,
// with a head node).
struct RendererListNode
{
    RendererListNode* prev = nullptr;
    RendererListNode* next = nullptr;
    class Renderer* owner = nullptr;

    bool IsInList() const { return next != nullptr; }
    void RemoveFromList();
    void InsertBefore(RendererListNode& where);
};

// The component that makes a game object drawable: its materials, the sub-mesh table of static
// batching, the stored lightmap, probe, shadow and sorting settings, and its place in the
// renderer scene. Concrete renderers add their bounds and drawing.
class Renderer : public Palvo::Component, public BaseRenderer
{
    PALVO_DECLARE_ABSTRACT_CLASS(Renderer, Palvo::Component, 25)
    PALVO_DECLARE_TRANSFERS()

public:
    Renderer(uint8_t kind, int32_t memoryLabel, ObjectCreationMode mode);
    ~Renderer() override;
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;
    // A renderer made from code starts with one empty material slot.
    void ResetFromContext() override;
    void SetMessageMask(int mask) override;
    void OnGameObjectDeactivated(int mode) override;

    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void SendWillRenderObject() override;
    int32_t GetLayer() const override;
    void UpdateTransformInfo() override;
    // Subclasses compute the local bounds here.
    void UpdateLocalAABB() override {}
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    void PrefetchMaterials() const override { __builtin_prefetch(&m_Materials); }
    void PrefetchMaterialEntries() const override
    {
        if (!m_Materials.empty())
            __builtin_prefetch(m_Materials.data());
    }
    int32_t GetMaterialID(int index) const override;
    PPtr<Material> GetMaterial(int index) const { return m_Materials[static_cast<size_t>(index)]; }
    int GetSubsetIndex(int materialIndex) const override;
    virtual void SetSubsetIndex(int materialIndex, int subMeshIndex);
    virtual void UpdateSceneMembership();
    virtual void AddToScene();
    virtual void RemoveFromScene();

    // "OnTransformChanged": the matrix is taken again and the bounds refreshed.
    void MarkTransformDirty();
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled != 0; }
    bool ShouldBeInScene() const;
    void SetMaterialCount(int count);
    void SetMaterial(PPtr<Material> material, int index) { m_Materials[static_cast<size_t>(index)] = material; }
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void ClearSubsetIndices();
    void SetLocalAABBDirty();
    // This renderer's own copy of the slot's material (the default material's past the list),
    // stored in the slot, the list grown to reach it.
    Material* GetInstantiatedMaterial(int index, bool allowInEditMode);
    // The renderer's own property sheet, copied first when shared; callers recompute its hash
    // after changing it.
    ShaderPropertySheet* GetWritablePropertySheet();
    void ClearPropertySheet() { SetCustomProperties(nullptr); }
    int32_t GetSceneIndex() const { return GetSceneHandle(); }
    void SetSceneIndex(int32_t index) { SetSceneHandle(index); }
    bool IsVisible() const { return m_Visible != 0; }
    int32_t GetLightProbeUsage() const { return m_LightProbeUsage; }
    void SetProbeAnchor(int32_t transformID) { m_ProbeAnchorID = transformID; }
    void SetCastShadows(uint8_t mode) { m_CastShadows = mode; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive ? 1 : 0; }
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    // The layer's order value follows from the tag manager, as after loading.
    void SetSortingLayerID(int32_t id);
    void SetSorting(int16_t layerValue, int16_t order)
    {
        m_SortingLayerValue = layerValue;
        m_SortingOrder = order;
        UpdateSortingKey();
    }

    // Renderers waiting for the scene join or refresh their entries; the deferred ones (linked
    // again during a walk) only when taken.
    static void UpdateDirtyRenderers(bool takeDeferred);

protected:
    void UpdateSceneBounds();
    void EvaluateSceneMembership();
    // Links the renderer for the next scene update (while a walk runs: the one after).
    void QueueSceneUpdate();
    void UpdateSortingKey();
    // The transform whose matrix the renderer draws with.
    Transform* GetRenderTransform() const;

    std::vector<PPtr<Material>> m_Materials;
    PPtr<Transform> m_StaticBatchRoot;
    RendererListNode m_PendingNode;
    uint8_t m_Enabled = 1;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerValue = 0;
    // Last, so a subclass's own fields that a bounds refresh reads follow in the same line (the
    // table and one word after it never straddle two).
    alignas(32) std::vector<uint32_t> m_SubsetIndices;
};

// The bounds of the game object's renderer in the game object's own space (what a box collider
// sizes itself from). False and a zero box without a renderer or when its local bounds are empty.
bool CalculateRendererBoundsInLocalSpace(const Palvo::GameObject& go, AABB& result);

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    bool enabled = m_Enabled != 0;
    transfer.Transfer(enabled, "m_Enabled", 1);
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    bool receiveShadows = m_ReceiveShadows != 0;
    transfer.Transfer(receiveShadows, "m_ReceiveShadows");
    transfer.Align();
    if (transfer.IsReading())
    {
        m_Enabled = enabled ? 1 : 0;
        m_ReceiveShadows = receiveShadows ? 1 : 0;
    }
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", 0x800001);
    transfer.Transfer(m_LightmapST, "m_LightmapTilingOffset", 0x800001 | 0x200000);
    transfer.Transfer(m_LightmapSTDynamic, "m_LightmapTilingOffsetDynamic", 0x800001 | 0x200000);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    // Stored as a flag: blend probes or nothing.
    bool useLightProbes = m_LightProbeUsage == 1;
    transfer.Transfer(useLightProbes, "m_UseLightProbes");
    if (transfer.IsReading())
        m_LightProbeUsage = useLightProbes ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    // The anchor lives in the base as an instance ID.
    PPtr<Transform> probeAnchor;
    probeAnchor.SetInstanceID(m_ProbeAnchorID);
    transfer.Transfer(probeAnchor, "m_ProbeAnchor");
    m_ProbeAnchorID = probeAnchor.GetInstanceID();
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
}
