#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/CanvasRenderRecords.h"

class Camera;
class Material;
class Transform;

namespace UI
{
class CanvasRenderer;
class RectTransform;

enum CanvasRenderMode : int32_t
{
    kCanvasOverlay = 0,
    kCanvasInFrontOfCamera = 1,
    kCanvasInWorld = 2,
};

// The component that makes a game object and everything below it one UI drawing surface: its
// settings, its place in the tree of canvases, and the records and draw data its batching fills.
class Canvas : public Behaviour
{
    PALVO_DECLARE_CLASS(Canvas, Behaviour, 223)
    PALVO_DECLARE_TRANSFERS()

public:
    Canvas(int32_t memoryLabel, ObjectCreationMode mode);
    ~Canvas() override;

    // The messages, the canvas manager, the frame hooks and the device callback.
    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    // Frees the draw data; the next batch update rebuilds hierarchy and batches.
    virtual void ReleaseGeometry();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_RenderMode, "m_RenderMode");
        transfer.Transfer(m_Camera, "m_Camera", 2048);
        transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
        transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
        transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
        transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
        transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
        transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
        transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", 1);
    }

    // --- derived values (walking the parent links) ---
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    Canvas& GetTopRoot();
    const Canvas& GetTopRoot() const;
    Canvas& GetSortingRoot();
    const Canvas& GetSortingRoot() const;
    const Canvas& GetPixelPerfectRoot() const;
    // The top root's mode; a camera mode whose camera is missing counts as the overlay.
    int GetRenderMode() const;
    Camera* GetWorldCamera() const;
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }

    // --- properties ---
    float GetScaleFactor() const { return GetTopRoot().m_ScaleFactor; }
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() const { return GetTopRoot().m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfect() const { return GetPixelPerfectRoot().m_PixelPerfect; }
    int GetRenderOrder() const;
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    int GetSortingOrder() const { return GetSortingRoot().m_SortingOrder; }
    void SetSortingOrder(int value);
    int GetTargetDisplay() const { return GetTopRoot().m_TargetDisplay; }
    int GetSortingLayerID() const { return GetSortingRoot().m_SortingLayerID; }
    void SetSortingLayerID(int id);
    // The sorting root's layer value (its place relative to the default layer).
    int GetSortingLayerValue() const { return GetSortingRoot().m_SortingLayerValue; }
    static Material* GetDefaultCanvasMaterial();

    // --- stored settings as they stand (what tools write and tests set) ---
    int GetStoredRenderMode() const { return m_RenderMode; }
    void SetStoredRenderMode(int mode) { m_RenderMode = mode; }
    const PPtr<Camera>& GetCameraReference() const { return m_Camera; }
    void SetCameraReference(const PPtr<Camera>& camera) { m_Camera = camera; }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
    void SetStoredPixelPerfect(bool value) { m_PixelPerfect = value; }
    void SetStoredOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    bool GetStoredReceivesEvents() const { return m_ReceivesEvents; }
    void SetStoredReceivesEvents(bool value) { m_ReceivesEvents = value; }
    void SetStoredSortingOrder(int16_t order) { m_SortingOrder = order; }
    void SetStoredSortingLayerID(int32_t id) { m_SortingLayerID = id; }
    void SetStoredTargetDisplay(int8_t display) { m_TargetDisplay = display; }
    void SetStoredOverrideSorting(bool value) { m_OverrideSorting = value; }

    // --- the tree of canvases ---
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    void UpdateParentCanvas();
    void RefreshRootMatrix();
    void OnTransformChanged(int mask);
    void OnCanvasHierarchyChanged();
    // Sets HierarchyDirty on this canvas and, recursively, its nested canvases.
    void MarkHierarchyDirtyRecursively();
    void SetBoundsDirtyUpward();

    // --- records, batches and drawing (the frame work) ---
    CanvasRenderRecordList& GetRenderRecords() { return m_Records; }
    CanvasDrawData& GetDrawData() { return m_DrawData; }
    float GetOrderIndex() const { return m_OrderIndex; }
    void RebuildHierarchy();
    void UpdateBatches(bool parentPlaced);
    void DrawOverlay();
    void EmitBatches(Camera* camera, uint16_t& counter, bool forced);
    // Draw data bounds united with the nested canvases', cached until marked dirty.
    const MinMaxAABB& GetCachedBounds();
    const Matrix4x4f& GetOverlayProjection() const { return m_OverlayProjection; }

    // --- placement on the screen ---
    void UpdateScreenPlacement(bool followCamera);
    int PlaceInFrontOfCamera();
    void SetSizeDirty() { m_SizeDirty = 1; }

private:
    void CollectRenderers(Transform& transform);
    void AssignAbsoluteDepths(int32_t& counter);
    void DrawGroupOverlay(const CanvasDrawGroup& group);
    void EmitGroup(const CanvasDrawGroup& group, const Matrix4x4f& matrix, uint32_t layer, Camera* camera, uint16_t counter);
    void RecomputeSortingLayerValue();
    void BroadcastHierarchyChanged();
    void BroadcastDimensionsChanged();
    void SetListDirty(uint16_t flags) { m_Records.SetFlags(flags); }
    friend class CanvasManager;

    // Stored.
    int32_t m_RenderMode = kCanvasInWorld;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance = 100.0f;
    bool m_PixelPerfect = false;
    bool m_ReceivesEvents = true;
    bool m_OverrideSorting = false;
    bool m_OverridePixelPerfect = false;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int8_t m_TargetDisplay = 0;

    // Run time.
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    Canvas* m_ParentCanvas = nullptr;
    std::vector<Canvas*> m_NestedCanvases;
    float m_OrderIndex = 0.0f;
    int16_t m_SortingLayerValue = 0;
    uint8_t m_BoundsDirty = 1;
    uint8_t m_SizeDirty = 0;
    MinMaxAABB m_CachedBounds;
    Matrix4x4f m_OverlayProjection;
    CanvasRenderRecordList m_Records;
    CanvasDrawData m_DrawData;
};

// The canvases drawn on their own (roots and those that override sorting), in render order, and
// the renderers whose changes still have to reach each canvas's records.
class CanvasManager
{
public:
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void SortCanvases();
    void MarkAllHierarchiesDirty();
    bool Contains(const Canvas& canvas) const;
    const std::vector<Canvas*>& GetCanvases() const { return m_Canvases; }

    void MarkRendererDirty(Canvas* canvas, CanvasRenderer& renderer);
    void UnmarkRenderer(Canvas* canvas, CanvasRenderer& renderer);
    void SyncDirtyRenderers(Canvas& canvas);
    bool IsRendererDirty(Canvas* canvas, const CanvasRenderer& renderer) const;

    // The frame work.
    void UpdateCanvasPlacement();
    void PlaceCameraCanvases();
    void WillRenderCanvases();
    void DrawOverlayCanvases(int display);
    void EmitWorldCanvases();
    void EmitCameraCanvases();
    void EmitCanvasesForCamera(Camera& camera);

private:
    std::vector<Canvas*> m_Canvases;
    std::unordered_map<const Canvas*, std::unordered_set<CanvasRenderer*>> m_DirtyRenderers;
};

// Null outside the canvas class's life (its initialisation to its clean-up).
CanvasManager* GetCanvasManagerPtr();

// The global shader value the UI shader's depth test reads: 8 (always) over the screen, 4 (less
// or equal) among a camera's renderers.
void SetGUIZTestMode(float mode);
}  // namespace UI
