#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/UI/CanvasRenderRecords.h"

class Material;
class Texture;

namespace UI
{
class Canvas;

// What changed since the renderer's last sync into its records.
enum CanvasRendererDirtyFlags : uint16_t
{
    kRendererRecalcBounds = 0x001,
    kRendererMatrix = 0x002,
    kRendererLocalBounds = 0x004,
    kRendererMaterials = 0x008,
    kRendererClipping = 0x010,
    kRendererMeshData = 0x020,
    kRendererColor = 0x040,
    kRendererGroupAlpha = 0x080,
    kRendererRecordIndex = 0x100,
    kRendererCull = 0x200,
    kRendererCleared = 0x400,
    kRendererRebuild = 0x800,
    // Set on every binding: RecalcBounds to Cull.
    kRendererAllRecordFlags = 0x3FF,
};

// How one UI element hands its geometry to the canvas that draws it. It never draws: it keeps
// what it was given, notes what changed and joins its canvas's dirty set; the canvas copies the
// changes into the element's records at its batch update.
class CanvasRenderer : public Palvo::Component
{
    PALVO_DECLARE_CLASS(CanvasRenderer, Palvo::Component, 222)

public:
    CanvasRenderer(int32_t memoryLabel, ObjectCreationMode mode);
    ~CanvasRenderer() override;

    // The engine messages the renderer handles.
    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetMesh(Mesh* mesh);
    void SetMaterialCount(int count);
    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    void SetMaterial(Material* material, int index);
    int32_t GetMaterialID(int index) const { return m_Materials[static_cast<size_t>(index)]; }
    void SetPopMaterialCount(int count);
    int GetPopMaterialCount() const { return static_cast<int>(m_PopMaterials.size()); }
    void SetPopMaterial(Material* material, int index);
    void SetTexture(Texture* texture);
    uint32_t GetTextureID() const { return m_TextureID; }
    bool IsAlphaOnlyTexture() const { return m_AlphaOnlyTexture; }
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    bool IsClipping() const { return m_ClipEnabled; }
    const Rectf& GetClipRect() const { return m_ClipRect; }
    void SetCull(bool cull);
    bool GetCull() const { return m_Cull; }
    void SetHasPopInstruction(bool value);
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    void Clear();
    int GetAbsoluteDepth() const { return m_MainHandle.IsAttached() ? m_MainHandle.absoluteDepth : -1; }
    bool HasMoved() const { return (m_DirtyFlags & (kRendererRecalcBounds | kRendererMatrix | kRendererLocalBounds | kRendererCleared)) != 0; }
    void SyncToCanvas();

    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }
    // The canvas this renderer draws through; null when it has none or it is gone.
    Canvas* GetCanvas() const;
    const SharedMeshData* GetMeshData() const { return m_MeshData; }
    const std::vector<SubMesh>& GetSubMeshes() const { return m_SubMeshes; }
    const MinMaxAABB& GetLocalBounds() const { return m_LocalBounds; }
    RenderRecordHandle& GetMainHandle() { return m_MainHandle; }
    RenderRecordHandle& GetPopHandle() { return m_PopHandle; }
    int32_t GetVertexContribution() const { return m_VertexContribution; }
    int32_t GetIndexContribution() const { return m_IndexContribution; }
    void MarkMovedWithCanvas() { m_MovedWithCanvas = true; }

    // Attaches the main or pop slot to the canvas's records with every flag set.
    static void BindToCanvas(CanvasRenderer& renderer, Canvas* canvas, bool pop);
    void OnTransformChanged(int mask);
    void OnCanvasGroupChanged();
    void OnCanvasHierarchyChanged();
    // Finds the canvas above anew; answers whether a full refresh is still needed.
    bool FindCanvas();

private:
    void SetFlags(uint16_t flags) { m_DirtyFlags = static_cast<uint16_t>(m_DirtyFlags | flags); }
    void MarkDirty();
    void SetCanvas(Canvas* canvas);
    void ReleaseMeshData();
    void UpdateTotals();
    float ComputeGroupAlpha() const;
    void SetMaterialSlot(std::vector<int32_t>& slots, Material* material, int index);

    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    SharedMeshData* m_MeshData = nullptr;  // one reference held
    MinMaxAABB m_LocalBounds;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<int32_t> m_Materials;
    std::vector<int32_t> m_PopMaterials;
    uint32_t m_TextureID = 0;
    bool m_AlphaOnlyTexture = false;
    uint16_t m_DirtyFlags = 0;
    bool m_Cull = false;
    bool m_ClipEnabled = false;
    Rectf m_ClipRect;
    bool m_HasPopInstruction = false;
    // The canvas by pointer and instance ID: a canvas destroyed without telling its renderers
    // then reads as none.
    Canvas* m_Canvas = nullptr;
    int32_t m_CanvasInstanceID = 0;
    int32_t m_VertexContribution = 0;
    int32_t m_IndexContribution = 0;
    bool m_MovedWithCanvas = false;
    RenderRecordHandle m_MainHandle;
    RenderRecordHandle m_PopHandle;
};

// The renderer's element alpha: the enabled groups from its game object up to, not including,
// its canvas's.
float ComputeElementGroupAlpha(Palvo::GameObject& go, Canvas* canvas);
}  // namespace UI
