/*
 * Keeps the drawing state of one UI element and copies it into the records of its canvas. Setters
 * store a value, raise dirty flags and queue the renderer with the canvas manager; SyncToCanvas
 * later writes the flagged parts to the main record and, if there is one, the pop record. Changes
 * of place in the hierarchy take another path: they mark record lists for a rebuild, which calls
 * BindToCanvas and so raises all the record flags again. The canvas pointer is a cache and is read
 * through GetCanvas, which checks that the canvas still exists.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"

using UI::CanvasRenderer;

PALVO_IMPLEMENT_CLASS(CanvasRenderer)

namespace
{
constexpr int32_t kTexture2DClassID = 28;
constexpr int32_t kAlpha8Format = 1;
constexpr const char kMaterialIndexOutOfBounds[] = "Failed setting material. Index is out of bounds.";

CanvasRenderer& RendererOf(void* receiver)
{
    // The pointer is turned back into a Component first and then cast down; going straight from
    // void* would skip any pointer adjustment between the two classes.
    return *static_cast<CanvasRenderer*>(static_cast<Palvo::Component*>(receiver));
}

void CanvasRendererTransformChangedMessage(void* receiver, int, MessageData& data)
{
    // A message without data counts as mask 0, which OnTransformChanged normally answers with a
    // full update.
    RendererOf(receiver).OnTransformChanged(data.data != nullptr ? *static_cast<const int*>(data.data) : 0);
}

void CanvasRendererGroupChangedMessage(void* receiver, int, MessageData&)
{
    RendererOf(receiver).OnCanvasGroupChanged();
}

void CanvasRendererHierarchyChangedMessage(void* receiver, int, MessageData&)
{
    RendererOf(receiver).OnCanvasHierarchyChanged();
}

// HierarchyDirty on each canvas from `from` upward, stopping after the first whose list holds
// records.
void MarkAncestorsHierarchyDirty(UI::Canvas* from)
{
    // With an empty list on P below a filled one on R, both P and R are marked and the canvases
    // above R are left alone.
    for (UI::Canvas* c = from; c != nullptr; c = c->GetParentCanvas())
    {
        UI::CanvasRenderRecordList& list = c->GetRenderRecords();
        list.SetFlags(UI::kCanvasHierarchyDirty);
        if (!list.records.empty())
            break;
    }
}

UI::Canvas* FindCanvasAbove(Palvo::GameObject& go)
{
    return static_cast<UI::Canvas*>(FindComponentOfClassInParents(go, UI::Canvas::kClassID));
}

MinMaxAABB BoundsOfMesh(const Mesh& mesh)
{
    const AABB& box = mesh.GetLocalAABB();
    return MinMaxAABB(box.GetMin(), box.GetMax());
}
}  // namespace

namespace UI
{
CanvasRenderer::CanvasRenderer(int32_t memoryLabel, ObjectCreationMode mode) : Component(memoryLabel, mode), m_LocalBounds(EmptyCanvasBounds())
{
}

CanvasRenderer::~CanvasRenderer()
{
    ReleaseMeshData();
}

void CanvasRenderer::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnTransformChanged, &CanvasRendererTransformChangedMessage, kMessageDataInt);
    RegisterClassMessage(kClassID, kOnCanvasGroupChanged, &CanvasRendererGroupChangedMessage, 0);
    RegisterClassMessage(kClassID, kOnCanvasHierarchyChanged, &CanvasRendererHierarchyChangedMessage, 0);
}

void CanvasRenderer::CleanupClass()
{
}

// The canvas may be destroyed while its address is still cached. Looking up the instance ID and
// comparing addresses detects this without reading through the stale pointer.
Canvas* CanvasRenderer::GetCanvas() const
{
    if (m_Canvas == nullptr || InstanceIDMapFind(m_CanvasInstanceID) != m_Canvas)
        return nullptr;
    return m_Canvas;
}

// Pointer and ID must change together, or GetCanvas would reject a live canvas.
void CanvasRenderer::SetCanvas(Canvas* canvas)
{
    m_Canvas = canvas;
    m_CanvasInstanceID = canvas != nullptr ? canvas->GetInstanceID() : 0;
}

// Callers raise their flags first. Without a canvas nothing is queued, but the flags stay up until
// a later bind queues the renderer.
void CanvasRenderer::MarkDirty()
{
    if (Canvas* canvas = GetCanvas())
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->MarkRendererDirty(canvas, *this);
}

void CanvasRenderer::ReleaseMeshData()
{
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    m_MeshData = nullptr;
}

void CanvasRenderer::CleanupBeforeDestroy()
{
    // Both lists hold raw pointers to these handles, which are members of this renderer, so they
    // must be detached before it goes.
    if (m_MainHandle.list != nullptr)
        m_MainHandle.list->Detach(m_MainHandle);
    if (m_PopHandle.list != nullptr)
        m_PopHandle.list->Detach(m_PopHandle);
    // The order matters: Clear queues the renderer again through MarkDirty, so unmarking follows
    // it, and unmarking needs the canvas that SetCanvas(nullptr) then drops.
    Clear();
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->UnmarkRenderer(GetCanvas(), *this);
    SetCanvas(nullptr);
    Super::CleanupBeforeDestroy();
}

// Finds the canvas but attaches nothing. The flags set here make the next hierarchy rebuild walk
// the tree and bind the renderer in its drawing position.
void CanvasRenderer::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    Palvo::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy() || (mode & 0x1) != 0 || m_MainHandle.IsAttached())
        return;
    SetCanvas(FindCanvasAbove(*go));
    if (Canvas* canvas = GetCanvas())
    {
        canvas->GetRenderRecords().SetFlags(kCanvasHierarchyDirty);
        MarkAncestorsHierarchyDirty(canvas->GetParentCanvas());
    }
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The rebuild binds the renderer again, so every loaded value reaches its record without
    // comparing old and new.
    if (m_MainHandle.list != nullptr)
        m_MainHandle.list->SetFlags(kCanvasHierarchyDirty);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    SetFlags(kRendererColor | kRendererRebuild);
    MarkDirty();
}

// Takes its own reference to the mesh's shared data and copies the sub-mesh ranges. A null mesh
// leaves no data, no sub-meshes and an empty box.
void CanvasRenderer::SetMesh(Mesh* mesh)
{
    ReleaseMeshData();
    m_SubMeshes.clear();
    m_LocalBounds = EmptyCanvasBounds();
    if (mesh != nullptr)
    {
        m_MeshData = mesh->AcquireSharedMeshData();
        m_LocalBounds = BoundsOfMesh(*mesh);
        const int count = mesh->GetSubMeshCount();
        // This just warns. The loop below still stores every sub-mesh, and UpdateTotals and
        // SyncToCanvas apply the limit: of 10 stored, 8 reach the record.
        if (count > kCanvasMaxSlots)
        {
            char message[96];
            std::snprintf(message, sizeof(message), "Mesh has more than the %d submeshes. Extra submeshes will be ignored.", kCanvasMaxSlots);
            LogDebugMessage(message, 0, __FILE__, __LINE__, kLogScriptingWarning, GetInstanceID(), 0);
        }
        for (int i = 0; i < count; ++i)
            m_SubMeshes.push_back(mesh->GetSubMesh(i));
    }
    SetFlags(kRendererMeshData | kRendererLocalBounds | kRendererRecalcBounds | kRendererRebuild);
    MarkDirty();
}

// Sets how many slots SetMaterial accepts. A negative count becomes 0 and new slots start at 0,
// meaning no material. The count also limits how many sub-meshes are drawn.
void CanvasRenderer::SetMaterialCount(int count)
{
    count = std::max(count, 0);
    if (static_cast<size_t>(count) == m_Materials.size())
        return;
    m_Materials.resize(static_cast<size_t>(count), 0);
    SetFlags(kRendererMaterials | kRendererRebuild);
    MarkDirty();
}

void CanvasRenderer::SetPopMaterialCount(int count)
{
    count = std::max(count, 0);
    if (static_cast<size_t>(count) == m_PopMaterials.size())
        return;
    m_PopMaterials.resize(static_cast<size_t>(count), 0);
    SetFlags(kRendererMaterials | kRendererRebuild);
    MarkDirty();
}

// Shared by the main and the pop materials. The slots must have been created by the matching count
// setter: after a count of 2, indices 0 and 1 work, and others log an error and change nothing.
// Instance IDs are stored rather than pointers.
void CanvasRenderer::SetMaterialSlot(std::vector<int32_t>& slots, Material* material, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= slots.size())
    {
        LogDebugMessage(kMaterialIndexOutOfBounds, 0, __FILE__, __LINE__, kLogError, GetInstanceID(), 0);
        return;
    }
    const int32_t id = material != nullptr ? material->GetInstanceID() : 0;
    if (slots[static_cast<size_t>(index)] == id)
        return;
    slots[static_cast<size_t>(index)] = id;
    SetFlags(kRendererMaterials | kRendererRebuild);
    MarkDirty();
}

void CanvasRenderer::SetMaterial(Material* material, int index)
{
    SetMaterialSlot(m_Materials, material, index);
}

void CanvasRenderer::SetPopMaterial(Material* material, int index)
{
    SetMaterialSlot(m_PopMaterials, material, index);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    const uint32_t id = texture != nullptr ? static_cast<uint32_t>(texture->GetTextureID()) : 0;
    // The class ID is tested before the cast, since other texture classes have no Texture2D part
    // to read the format from.
    const bool alphaOnly = texture != nullptr && texture->GetClassID() == kTexture2DClassID &&
                           static_cast<Texture2D*>(texture)->GetTextureFormat() == kAlpha8Format;
    if (id == m_TextureID && alphaOnly == m_AlphaOnlyTexture)
        return;
    m_TextureID = id;
    m_AlphaOnlyTexture = alphaOnly;
    // Texture and materials share a flag because SyncToCanvas writes them in the same step.
    SetFlags(kRendererMaterials | kRendererRebuild);
    MarkDirty();
}

void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    // The rectangle counts as unchanged just while clipping is on. DisableRectClipping leaves the
    // old one stored, so enabling again with the same rectangle must still raise the flags.
    if (m_ClipEnabled && m_ClipRect == rect)
        return;
    m_ClipRect = rect;
    m_ClipEnabled = true;
    SetFlags(kRendererClipping | kRendererRebuild);
    MarkDirty();
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_ClipEnabled)
        return;
    m_ClipEnabled = false;
    SetFlags(kRendererClipping | kRendererRebuild);
    MarkDirty();
}

void CanvasRenderer::SetCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    // Culling also changes the canvas totals, as a culled element counts no vertices; SyncToCanvas
    // updates them under this flag.
    SetFlags(kRendererCull | kRendererRebuild);
    MarkDirty();
}

void CanvasRenderer::SetHasPopInstruction(bool value)
{
    if (value == m_HasPopInstruction)
        return;
    m_HasPopInstruction = value;
    // The pop record is created or left out by the hierarchy walk, so this needs a rebuild of the
    // list and not a write to existing records.
    if (Canvas* canvas = GetCanvas())
        canvas->GetRenderRecords().SetFlags(kCanvasHierarchyDirty);
}

// Back to no mesh, white, no materials and no texture. With no sub-meshes the slot count becomes
// 0, so nothing is drawn.
void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    SetMaterialCount(0);
    SetTexture(nullptr);
    // The cleared flag lets SyncToCanvas write even while the game object is inactive; otherwise
    // the old content would stay in the record.
    SetFlags(kRendererRecalcBounds | kRendererLocalBounds | kRendererMaterials | kRendererMeshData | kRendererColor | kRendererCleared |
             kRendererRebuild);
    MarkDirty();
}

// Called by the hierarchy walk, once for the main handle and, for renderers with a pop
// instruction, once more after the children.
void CanvasRenderer::BindToCanvas(CanvasRenderer& renderer, Canvas* canvas, bool pop)
{
    if (canvas == nullptr)
        return;
    renderer.SetCanvas(canvas);
    canvas->GetRenderRecords().Attach(pop ? renderer.m_PopHandle : renderer.m_MainHandle);
    // The rebuild has just set the list's totals to 0. Keeping the old contribution would make
    // UpdateTotals subtract vertices that the new total doesn't contain.
    renderer.m_VertexContribution = 0;
    renderer.m_IndexContribution = 0;
    // A fresh record holds initial values, so every part has to be written.
    renderer.SetFlags(kRendererAllRecordFlags | kRendererRebuild);
    renderer.MarkDirty();
}

// Picks the cheapest update that covers the change: matrix, bounds and clipping without forcing
// new batches, a hierarchy rebuild, or the full update at the end.
void CanvasRenderer::OnTransformChanged(int mask)
{
    Canvas* canvas = GetCanvas();
    if (m_MovedWithCanvas)
    {
        // The mark is good for one message, so a later move is judged anew.
        m_MovedWithCanvas = false;
        const bool pixelPerfect = canvas != nullptr && canvas->GetRenderMode() != kCanvasInWorld && canvas->GetPixelPerfect();
        if ((mask & kChangedByAncestor) != 0 && !pixelPerfect)
        {
            // No rebuild flag here: SyncToCanvas then writes these parts without marking the
            // batches dirty. Pixel-perfect canvases are excluded and go through the full path.
            SetFlags(kRendererRecalcBounds | kRendererMatrix | kRendererClipping);
            MarkDirty();
            return;
        }
    }
    bool full = true;
    // After a change of parent the rebuild usually takes over, and full is then false. It stays
    // true when FindCanvas finds neither a canvas nor an attached handle.
    if ((mask & kParentChanged) != 0)
    {
        full = FindCanvas();
        canvas = GetCanvas();
    }
    // A new sibling order changes the record order. The rebuild binds the renderer again with all
    // its flags, so the update below can be skipped.
    if ((mask & kSiblingOrderChanged) != 0 && m_MainHandle.IsAttached())
    {
        m_MainHandle.list->SetFlags(kCanvasHierarchyDirty);
        full = false;
    }
    if ((mask & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0 && canvas != nullptr && canvas->GetRenderMode() != kCanvasInWorld &&
        canvas->GetPixelPerfect())
    {
        if (Palvo::GameObject* go = GetGameObjectPtr())
        {
            MessageData data;
            go->SendEngineMessage(kOnRectTransformDimensionsChange, data);
        }
    }
    if (full)
    {
        SetFlags(kRendererRecalcBounds | kRendererMatrix | kRendererClipping | kRendererRebuild);
        MarkDirty();
    }
}

// Looks up the canvas after a change of parent and marks the lists concerned. Returns true when no
// rebuild was requested, so that the caller does the update itself.
bool CanvasRenderer::FindCanvas()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager != nullptr)
        manager->UnmarkRenderer(GetCanvas(), *this);
    Palvo::GameObject* go = GetGameObjectPtr();
    Canvas* found = go != nullptr ? FindCanvasAbove(*go) : nullptr;
    if (found == nullptr)
    {
        if (m_MainHandle.IsAttached())
        {
            // No canvas above any more: rebuilding the old list drops this renderer's record, as
            // the walk no longer reaches it.
            m_MainHandle.list->SetFlags(kCanvasHierarchyDirty);
            return false;
        }
        return true;
    }
    SetCanvas(found);
    found->GetRenderRecords().SetFlags(kCanvasHierarchyDirty);
    // On a move between canvases both lists are laid out again, the old one to lose the record and
    // the new one to gain it.
    if (m_MainHandle.IsAttached() && m_MainHandle.list != &found->GetRenderRecords())
        m_MainHandle.list->SetFlags(kCanvasHierarchyDirty);
    MarkAncestorsHierarchyDirty(found->GetParentCanvas());
    return false;
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    // The alpha itself is computed in SyncToCanvas, so several group messages before a sync cost
    // one climb up the hierarchy.
    SetFlags(kRendererGroupAlpha | kRendererRebuild);
    MarkDirty();
}

void CanvasRenderer::OnCanvasHierarchyChanged()
{
    Canvas* canvas = GetCanvas();
    // Has to run while the old canvas is still known, since the ancestors are reached through it.
    if (canvas != nullptr)
        MarkAncestorsHierarchyDirty(canvas->GetParentCanvas());
    // Out of the old canvas's set too: a set never holds a renderer of another canvas.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->UnmarkRenderer(canvas, *this);
    // The renderer stays without a canvas until a rebuild binds it or FindCanvas finds one.
    SetCanvas(nullptr);
}

// Product of the groups from the element up to its canvas, leaving out those on the canvas's own
// object: 0.5 and 0.8 on the way give 0.4. Without a canvas the climb goes to the top.
float ComputeElementGroupAlpha(Palvo::GameObject& go, Canvas* canvas)
{
    Transform* start = static_cast<Transform*>(go.FindTransform());
    Transform* stop = nullptr;
    if (canvas != nullptr && canvas->GetGameObjectPtr() != nullptr)
        stop = static_cast<Transform*>(canvas->GetGameObjectPtr()->FindTransform());
    return CanvasGroup::GroupAlphaBetween(start, stop, 1.0f);
}

float CanvasRenderer::ComputeGroupAlpha() const
{
    Palvo::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? ComputeElementGroupAlpha(*go, GetCanvas()) : 1.0f;
}

// Keeps the canvas totals by difference: the new count is added and this renderer's last
// contribution taken off. With a total of 500 and a contribution of 100, a mesh of 150 vertices
// gives 550 and culling gives 400. A second call without a change adds nothing, so SyncToCanvas
// may call it twice.
void CanvasRenderer::UpdateTotals()
{
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    int64_t vertices = 0, indices = 0;
    if (!m_Cull)
    {
        const size_t count = std::min<size_t>(m_SubMeshes.size(), kCanvasMaxSlots);
        for (size_t i = 0; i < count; ++i)
        {
            vertices += m_SubMeshes[i].vertexCount;
            indices += m_SubMeshes[i].indexCount;
        }
    }
    // The mesh is drawn a second time by the pop record.
    if (m_HasPopInstruction)
    {
        vertices *= 2;
        indices *= 2;
    }
    // Bounded so that the totals (and the buffers they size) stay within 32 bits.
    vertices = std::min<int64_t>(vertices, 0x3FFFFFFF);
    indices = std::min<int64_t>(indices, 0x3FFFFFFF);
    CanvasRenderRecordList& list = canvas->GetRenderRecords();
    // Computed in 64 bits and clamped, so the sum can't wrap or fall below 0.
    list.vertexTotal = static_cast<int32_t>(std::clamp<int64_t>(int64_t(list.vertexTotal) + vertices - m_VertexContribution, 0, 0x7FFFFFFF));
    list.indexTotal = static_cast<int32_t>(std::clamp<int64_t>(int64_t(list.indexTotal) + indices - m_IndexContribution, 0, 0x7FFFFFFF));
    m_VertexContribution = static_cast<int32_t>(vertices);
    m_IndexContribution = static_cast<int32_t>(indices);
}

// Copies the flagged parts of the renderer into its records. The order of the steps matters:
// matrix and local bounds come before the bounds computed from them.
void CanvasRenderer::SyncToCanvas()
{
    if (!m_MainHandle.IsAttached() || m_DirtyFlags == 0)
        return;
    Palvo::GameObject* go = GetGameObjectPtr();
    // An inactive object is not written and keeps its flags for later, unless it was cleared.
    if ((go == nullptr || !go->IsActiveInHierarchy()) && (m_DirtyFlags & kRendererCleared) == 0)
        return;
    // Decides whether a change of matrix, bounds or clipping also asks for new batches; the other
    // steps do so regardless.
    const bool rebuild = (m_DirtyFlags & kRendererRebuild) != 0;
    RenderRecordHandle* slots[2] = {&m_MainHandle, m_PopHandle.IsAttached() ? &m_PopHandle : nullptr};
    // Runs a write on the main record and, if attached, the pop record, telling it which one it
    // has. A handle whose index no longer fits its list is skipped.
    auto forEach = [&slots](bool setsBatches, auto&& write) {
        for (RenderRecordHandle* handle : slots)
        {
            if (handle == nullptr || handle->list == nullptr)
                continue;
            if (CanvasRenderRecord* record = handle->list->RecordOf(*handle))
            {
                write(*record, handle == slots[1]);
                if (setsBatches)
                    handle->list->SetFlags(kCanvasBatchesDirty);
            }
        }
    };
    // Each drawn slot needs both a sub-mesh and a material: 3 sub-meshes with 2 materials give 2
    // slots.
    const auto slotCount = [this](bool pop) {
        const size_t materials = pop ? m_PopMaterials.size() : m_Materials.size();
        return static_cast<int32_t>(std::min<size_t>({m_SubMeshes.size(), materials, size_t(kCanvasMaxSlots)}));
    };
    const uint16_t flags = m_DirtyFlags;
    if (flags & kRendererRecordIndex)
        forEach(true, [&](CanvasRenderRecord& r, bool pop) { r.recordIndex = pop ? m_PopHandle.recordIndex : m_MainHandle.recordIndex; });
    if (flags & kRendererMatrix)
    {
        const Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
        const Matrix4x4f localToWorld = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f().SetIdentity();
        forEach(rebuild, [&](CanvasRenderRecord& r, bool pop) {
            RenderRecordHandle& handle = pop ? m_PopHandle : m_MainHandle;
            // The element's transform is applied first, then the list's root matrix.
            r.matrix = handle.list->rootMatrix;
            r.matrix *= localToWorld;
        });
    }
    if (flags & kRendererCull)
    {
        UpdateTotals();
        forEach(true, [&](CanvasRenderRecord& r, bool) { r.cull = m_Cull ? 1 : 0; });
    }
    if (flags & kRendererMeshData)
    {
        UpdateTotals();
        forEach(true, [&](CanvasRenderRecord& r, bool pop) {
            // The record gives up its old reference before taking a new one. This is safe for
            // unchanged data too, because the renderer holds a reference of its own.
            r.ReleaseMeshData();
            if (m_MeshData != nullptr)
            {
                // One reference per record, so main and pop each release their own.
                m_MeshData->AddRef();
                r.meshData = m_MeshData;
            }
            const size_t copied = std::min<size_t>(m_SubMeshes.size(), kCanvasMaxSlots);
            for (size_t i = 0; i < copied; ++i)
                r.subMeshes[i] = m_SubMeshes[i];
            // Set here and in the materials step, because it depends on both and either may change
            // alone.
            r.slotCount = slotCount(pop);
        });
    }
    if (flags & kRendererLocalBounds)
        forEach(true, [&](CanvasRenderRecord& r, bool) { r.localBounds = m_LocalBounds; });
    if (flags & kRendererRecalcBounds)
        forEach(rebuild, [&](CanvasRenderRecord& r, bool) { r.RecalculateBounds(); });
    if (flags & kRendererClipping)
        forEach(rebuild, [&](CanvasRenderRecord& r, bool) {
            r.clipEnabled = m_ClipEnabled ? 1 : 0;
            r.clipRect = m_ClipRect;
        });
    if (flags & kRendererColor)
        forEach(true, [&](CanvasRenderRecord& r, bool) { r.color = m_Color; });
    if (flags & kRendererGroupAlpha)
    {
        // Computed once and shared, since both records belong to the same element.
        const float alpha = ComputeGroupAlpha();
        forEach(true, [&](CanvasRenderRecord& r, bool) { r.groupAlpha = alpha; });
    }
    if (flags & kRendererMaterials)
        forEach(true, [&](CanvasRenderRecord& r, bool pop) {
            const std::vector<int32_t>& source = pop ? m_PopMaterials : m_Materials;
            const size_t copied = std::min<size_t>(source.size(), kCanvasMaxSlots);
            // Runs over all slots, so IDs left from a longer material list are reset to 0.
            for (size_t i = 0; i < kCanvasMaxSlots; ++i)
                r.materialIDs[i] = i < copied ? source[i] : 0;
            r.slotCount = slotCount(pop);
            r.textureID = m_TextureID;
            r.alphaOnlyTexture = m_AlphaOnlyTexture ? 1 : 0;
        });
    m_DirtyFlags = 0;
}
}  // namespace UI
