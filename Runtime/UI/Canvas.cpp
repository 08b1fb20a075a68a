/*
 * Keeps canvases in a tree and in an ordered list, and marks what must be rebuilt when either
 * changes. A canvas with no parent, or one that overrides sorting, stands in the manager's list;
 * other nested canvases stand in their parent's m_NestedCanvases. Transform and hierarchy messages
 * lead to UpdateParentCanvas, which searches for the parent again and moves the canvas between
 * those lists. Render mode, camera, scale factor and pixels per unit belong to the topmost canvas.
 * Changed renderers wait in a set per canvas until SyncDirtyRenderers runs.
 */
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/CanvasFrame.h"
#include "Runtime/UI/CanvasRenderer.h"

using UI::Canvas;

PALVO_IMPLEMENT_CLASS(Canvas)
PALVO_IMPLEMENT_TRANSFERS(Canvas)

namespace
{
constexpr int32_t kRectTransformClassID = 224;

// Created in InitializeClass and null again after CleanupClass, so the canvas methods test it
// before use.
UI::CanvasManager* s_CanvasManager = nullptr;

Canvas& CanvasOf(void* receiver)
{
    // The void pointer goes back through Component first: casting it straight to Canvas would skip
    // any pointer adjustment between the base and the derived class.
    return *static_cast<Canvas*>(static_cast<Palvo::Component*>(receiver));
}

void CanvasTransformChangedMessage(void* receiver, int, MessageData& data)
{
    // A message without data counts as mask 0: no parent or sibling work, but the renderers are
    // still marked and the root matrix is still refreshed.
    CanvasOf(receiver).OnTransformChanged(data.data != nullptr ? *static_cast<const int*>(data.data) : 0);
}

void CanvasHierarchyChangedMessage(void* receiver, int, MessageData&)
{
    CanvasOf(receiver).OnCanvasHierarchyChanged();
}

// Null when the component has no game object or the object has no transform; callers skip their
// work then.
Transform* TransformOf(const Palvo::Component& component)
{
    Palvo::GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
}

void BroadcastToSubtree(const Palvo::Component& component, const MessageIdentifier& message)
{
    if (Transform* transform = TransformOf(component))
    {
        MessageData data;
        transform->BroadcastEngineMessage(message, data);
    }
}

// Keeps the order of the remaining canvases, and leaves the list as it was when the canvas is not
// in it.
void EraseCanvas(std::vector<Canvas*>& list, const Canvas* canvas)
{
    list.erase(std::remove(list.begin(), list.end(), canvas), list.end());
}
}  // namespace

namespace UI
{
CanvasManager* GetCanvasManagerPtr()
{
    return s_CanvasManager;
}

// --- Life cycle -------------------------------------------------------------------------------------

Canvas::Canvas(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode), m_CachedBounds(EmptyCanvasBounds())
{
    m_OverlayProjection.SetIdentity();
    // The records point into this object, so a canvas must stay at its address for as long as they
    // are used.
    m_Records.drawData = &m_DrawData;
    m_Records.SetFlags(kCanvasHierarchyDirty | kCanvasBatchesDirty);
}

Canvas::~Canvas() = default;

void Canvas::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnTransformChanged, &CanvasTransformChangedMessage, kMessageDataInt);
    RegisterClassMessage(kClassID, kOnCanvasHierarchyChanged, &CanvasHierarchyChangedMessage, 0);
    // A class initialised again without its clean-up keeps its one manager.
    if (s_CanvasManager == nullptr)
        s_CanvasManager = new CanvasManager();
    InstallCanvasFrameWork();
}

void Canvas::CleanupClass()
{
    // Undone in the reverse order of InitializeClass: the frame work is removed while the manager
    // still exists.
    RemoveCanvasFrameWork();
    delete s_CanvasManager;
    s_CanvasManager = nullptr;
}

void Canvas::CleanupBeforeDestroy()
{
    // Nothing here reaches the game object: it may already be gone. Every link to this canvas goes.
    if (s_CanvasManager != nullptr)
    {
        // Children that override sorting are missing from m_NestedCanvases, so their links to this
        // canvas can only be found through the manager's list.
        for (Canvas* other : s_CanvasManager->GetCanvases())
            if (other->m_ParentCanvas == this)
                other->m_ParentCanvas = nullptr;
        s_CanvasManager->RemoveCanvas(*this);
    }
    // The remaining children are cut loose without being listed anywhere; a later
    // UpdateParentCanvas that finds a parent puts them in a list again.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_ParentCanvas = nullptr;
    m_NestedCanvases.clear();
    if (m_ParentCanvas != nullptr)
    {
        EraseCanvas(m_ParentCanvas->m_NestedCanvases, this);
        m_ParentCanvas->SetListDirty(kCanvasHierarchyDirty);
        m_ParentCanvas = nullptr;
    }
    m_Records.Clear();
    m_DrawData.Free();
    Super::CleanupBeforeDestroy();
}

void Canvas::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    SetListDirty(kCanvasHierarchyDirty | kCanvasBatchesDirty);
    // Mode 0 announces new dimensions but skips the sorting layer below, mode 4 does both, and
    // modes 1 and 8 only refresh the layer.
    if ((mode == 0 || mode == 4) && IsAddedToManager())
    {
        m_SizeDirty = 1;
        BroadcastDimensionsChanged();
    }
    if ((mode & (0x1 | 0x4 | 0x8)) != 0)
        RecomputeSortingLayerValue();
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_ScaleFactor < 0.001f)
        m_ScaleFactor = 0.001f;
    // Restores the rule that a nested canvas is in exactly one list, in case m_OverrideSorting was
    // set without SetOverrideSorting. With the flag on it belongs in the manager's list, with it
    // off in the parent's.
    if (m_ParentCanvas != nullptr && s_CanvasManager != nullptr)
    {
        const bool listed = s_CanvasManager->Contains(*this);
        const bool nested = std::find(m_ParentCanvas->m_NestedCanvases.begin(), m_ParentCanvas->m_NestedCanvases.end(), this) !=
                            m_ParentCanvas->m_NestedCanvases.end();
        if (m_OverrideSorting)
        {
            if (nested)
                EraseCanvas(m_ParentCanvas->m_NestedCanvases, this);
            if (!listed)
                s_CanvasManager->AddCanvas(*this);
        }
        else
        {
            if (listed)
                s_CanvasManager->RemoveCanvas(*this);
            if (!nested)
                m_ParentCanvas->m_NestedCanvases.push_back(this);
        }
    }
    // The sorting order may also have been written directly, without the sort that SetSortingOrder
    // does.
    if (GetRenderMode() == kCanvasOverlay && s_CanvasManager != nullptr)
        s_CanvasManager->SortCanvases();
    if (Palvo::GameObject* go = GetGameObjectPtr())
        if (go->FindComponentOfExactClass(kRectTransformClassID) == nullptr)
            AddComponentWithScriptClass(*go, kRectTransformClassID, nullptr, nullptr);
    BroadcastHierarchyChanged();
    SetListDirty(kCanvasHierarchyDirty | kCanvasBatchesDirty);
}

void Canvas::RegisterWithManager()
{
    // The canvas enters the manager's list even if it will turn out to be nested. When the
    // broadcast below reaches its own OnCanvasHierarchyChanged, UpdateParentCanvas finds the
    // parent and moves it to that parent's list.
    if (s_CanvasManager != nullptr)
        s_CanvasManager->AddCanvas(*this);
    BroadcastHierarchyChanged();
    RefreshRootMatrix();
    SetListDirty(kCanvasHierarchyDirty | kCanvasBatchesDirty);
    // The parent tested here is the one found during the broadcast above.
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetListDirty(kCanvasHierarchyDirty | kCanvasBatchesDirty);
}

void Canvas::UnregisterFromManager()
{
    // The same condition that chose the list on the way in must choose it on the way out, so the
    // parent link is cleared only after this.
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
    {
        EraseCanvas(m_ParentCanvas->m_NestedCanvases, this);
        m_ParentCanvas->SetListDirty(kCanvasHierarchyDirty);
    }
    else if (s_CanvasManager != nullptr)
        s_CanvasManager->RemoveCanvas(*this);
    BroadcastHierarchyChanged();
    m_ParentCanvas = nullptr;
    m_Records.Release();
}

void Canvas::ReleaseGeometry()
{
    m_DrawData.Free();
    SetListDirty(kCanvasHierarchyDirty | kCanvasBatchesDirty);
}

void Canvas::BroadcastHierarchyChanged()
{
    BroadcastToSubtree(*this, kOnCanvasHierarchyChanged);
}

void Canvas::BroadcastDimensionsChanged()
{
    BroadcastToSubtree(*this, kOnRectTransformDimensionsChange);
}

// --- Derived values -----------------------------------------------------------------------------

Canvas& Canvas::GetTopRoot()
{
    Canvas* c = this;
    while (c->m_ParentCanvas != nullptr)
        c = c->m_ParentCanvas;
    return *c;
}

const Canvas& Canvas::GetTopRoot() const
{
    return const_cast<Canvas*>(this)->GetTopRoot();
}

// Stops at the nearest canvas that sorts for itself. With A above B above C and B overriding
// sorting, C gets B here but A from GetTopRoot.
Canvas& Canvas::GetSortingRoot()
{
    Canvas* c = this;
    while (c->m_ParentCanvas != nullptr && !c->m_OverrideSorting)
        c = c->m_ParentCanvas;
    return *c;
}

const Canvas& Canvas::GetSortingRoot() const
{
    return const_cast<Canvas*>(this)->GetSortingRoot();
}

const Canvas& Canvas::GetPixelPerfectRoot() const
{
    const Canvas* c = this;
    while (c->m_ParentCanvas != nullptr && !c->m_OverridePixelPerfect)
        c = c->m_ParentCanvas;
    return *c;
}

int Canvas::GetRenderMode() const
{
    const Canvas& root = GetTopRoot();
    // A canvas meant for a camera acts as an overlay while it has no camera; the stored mode
    // stays, so assigning one brings it back.
    if (root.m_RenderMode == kCanvasInFrontOfCamera && static_cast<Camera*>(root.m_Camera) == nullptr)
        return kCanvasOverlay;
    return root.m_RenderMode;
}

Camera* Canvas::GetWorldCamera() const
{
    return GetTopRoot().m_Camera;
}

// --- Properties ---------------------------------------------------------------------------------

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetTopRoot();
    // NaN has to be refused here: it compares false with everything, so it would pass both the
    // lower limit and the equality test and be stored.
    if (std::isnan(value))
        return;
    value = value < 0.0001f ? 0.0001f : value;
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    // Placement is updated before the broadcast, so that receivers of the dimension message run
    // after it.
    root.UpdateScreenPlacement(true);
    root.BroadcastDimensionsChanged();
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetTopRoot();
    value = value < 0.0001f ? 0.0001f : value;
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    root.BroadcastDimensionsChanged();
}

int Canvas::GetRenderOrder() const
{
    if (s_CanvasManager == nullptr)
        return 0;
    const std::vector<Canvas*>& list = s_CanvasManager->GetCanvases();
    // The position in the manager's list. A canvas that is not listed, such as a nested one
    // without its own sorting, gets the list's size: 3 when three canvases are listed.
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Canvas::SetOverrideSorting(bool value)
{
    // A topmost canvas is in the manager's list anyway, so the flag can't be changed on it here.
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    if (value)
    {
        EraseCanvas(m_ParentCanvas->m_NestedCanvases, this);
        if (s_CanvasManager != nullptr)
            s_CanvasManager->AddCanvas(*this);
    }
    else
    {
        if (s_CanvasManager != nullptr)
            s_CanvasManager->RemoveCanvas(*this);
        m_ParentCanvas->m_NestedCanvases.push_back(this);
    }
    BroadcastHierarchyChanged();
    RefreshRootMatrix();
}

void Canvas::SetSortingOrder(int value)
{
    // Without its own sorting a nested canvas follows its sorting root, so the value is ignored
    // rather than kept for later.
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    m_SortingOrder = static_cast<int16_t>(value);
    if (GetRenderMode() == kCanvasOverlay && s_CanvasManager != nullptr)
        s_CanvasManager->SortCanvases();
}

void Canvas::SetSortingLayerID(int id)
{
    if (GetRenderMode() == kCanvasOverlay || (m_ParentCanvas != nullptr && !m_OverrideSorting))
        return;
    const TagManager* tags = GetTagManagerInstance();
    // An ID the tag manager does not know falls back to layer 0, as does any nonzero ID while
    // there is no tag manager.
    if (id != 0 && (tags == nullptr || !tags->IsSortingLayerIDValid(static_cast<uint32_t>(id))))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RecomputeSortingLayerValue();
}

// The ID is what is stored for the layer; the value is looked up from it and has to be recomputed
// whenever the ID changes.
void Canvas::RecomputeSortingLayerValue()
{
    const TagManager* tags = GetTagManagerInstance();
    m_SortingLayerValue = static_cast<int16_t>(tags != nullptr ? tags->SortingLayerValueFromID(static_cast<uint32_t>(m_SortingLayerID)) : 0);
}

// --- The tree of canvases ---------------------------------------------------------------------------

void Canvas::UpdateParentCanvas()
{
    // The search starts at the parent object, so a canvas can't find itself. A candidate that is
    // not added to the manager is passed over and the search goes on above it: with A above B
    // above C and B not added, C gets A.
    Canvas* found = nullptr;
    Palvo::GameObject* start = GetGameObjectPtr();
    while (start != nullptr)
    {
        Transform* transform = static_cast<Transform*>(start->FindTransform());
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        Palvo::GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        if (parentObject == nullptr)
            break;
        Canvas* candidate = static_cast<Canvas*>(FindComponentOfClassInParents(*parentObject, kClassID));
        if (candidate == nullptr)
            break;
        if (candidate->IsAddedToManager())
        {
            found = candidate;
            break;
        }
        start = candidate->GetGameObjectPtr();
    }
    if (found == m_ParentCanvas)
        return;
    // Both the old and the new chain of parents lose their cached bounds, since one loses this
    // canvas's box and the other gains it.
    m_BoundsDirty = 1;
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetBoundsDirtyUpward();
    if (found != nullptr)
        found->SetBoundsDirtyUpward();

    // Leaves the old list first, chosen by the old parent; the new list is then chosen by the
    // parent just found.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (s_CanvasManager != nullptr)
            s_CanvasManager->RemoveCanvas(*this);
    }
    else
    {
        EraseCanvas(m_ParentCanvas->m_NestedCanvases, this);
        m_ParentCanvas->SetListDirty(kCanvasHierarchyDirty);
    }
    if (found == nullptr || m_OverrideSorting)
    {
        // The list's order reads the parent link: it is set first.
        m_ParentCanvas = found;
        if (s_CanvasManager != nullptr)
            s_CanvasManager->AddCanvas(*this);
    }
    else
    {
        found->m_NestedCanvases.push_back(this);
        found->SetListDirty(kCanvasHierarchyDirty);
    }
    m_ParentCanvas = found;
    RefreshRootMatrix();
}

void Canvas::RefreshRootMatrix()
{
    // The matrix comes from the topmost canvas, not this one, so it must be refreshed when the
    // parent changes as well as when the transform moves.
    if (Transform* transform = TransformOf(GetTopRoot()))
        m_Records.rootMatrix = transform->ComputeWorldToLocalMatrix();
    if (m_ParentCanvas != nullptr)
        SetListDirty(kCanvasHierarchyDirty | kCanvasBatchesDirty);
}

void Canvas::OnTransformChanged(int mask)
{
    if (!IsAddedToManager())
        return;
    // The parent is settled first, so that the sibling test below marks the new one. A mask of
    // 0x2B contains 0x20 and searches for the parent, but lacks 0x80 and skips the sibling step.
    if (mask & kParentChanged)
        UpdateParentCanvas();
    if ((mask & kSiblingOrderChanged) && m_ParentCanvas != nullptr)
        m_ParentCanvas->SetListDirty(kCanvasHierarchyDirty);
    // The renderers of this canvas's part of the hierarchy moved with it.
    struct Marker
    {
        static void Visit(Transform& node, bool isRoot)
        {
            Palvo::GameObject* go = node.GetGameObjectPtr();
            if (go == nullptr)
                return;
            // A canvas further down has its own renderers, so the walk stops there; the starting
            // object is exempt because it holds this canvas.
            if (!isRoot && go->FindComponentOfExactClass(Canvas::kClassID) != nullptr)
                return;
            if (auto* renderer = static_cast<CanvasRenderer*>(go->FindComponentOfExactClass(CanvasRenderer::kClassID)))
                renderer->MarkMovedWithCanvas();
            for (int i = 0; i < node.GetChildCount(); ++i)
                Visit(node.GetChild(i), false);
        }
    };
    if (Transform* transform = TransformOf(*this))
        Marker::Visit(*transform, true);
    RefreshRootMatrix();
}

void Canvas::OnCanvasHierarchyChanged()
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->MarkAllHierarchiesDirty();
    if (IsAddedToManager())
        UpdateParentCanvas();
}

// Nested canvases that override sorting are not reached from here; MarkAllHierarchiesDirty gets to
// them through the manager's list.
void Canvas::MarkHierarchyDirtyRecursively()
{
    SetListDirty(kCanvasHierarchyDirty);
    for (Canvas* nested : m_NestedCanvases)
        nested->MarkHierarchyDirtyRecursively();
}

// Follows parent links, so it also passes through canvases that override sorting.
void Canvas::SetBoundsDirtyUpward()
{
    for (Canvas* c = this; c != nullptr; c = c->m_ParentCanvas)
        c->m_BoundsDirty = 1;
}

const MinMaxAABB& Canvas::GetCachedBounds()
{
    if (m_BoundsDirty)
    {
        // The jobs working on the draw data must be done before its bounds are read.
        m_DrawData.WaitForJobs();
        MinMaxAABB bounds = m_DrawData.GetBounds();
        for (Canvas* nested : m_NestedCanvases)
        {
            const MinMaxAABB& inner = nested->GetCachedBounds();
            // An empty box is left out, so that its corner values can't distort the minimum and
            // maximum.
            if (IsEmptyCanvasBounds(inner))
                continue;
            for (int i = 0; i < 3; ++i)
            {
                bounds.m_Min[i] = std::min(bounds.m_Min[i], inner.m_Min[i]);
                bounds.m_Max[i] = std::max(bounds.m_Max[i], inner.m_Max[i]);
            }
        }
        m_CachedBounds = bounds;
        m_BoundsDirty = 0;
    }
    return m_CachedBounds;
}

// --- The canvas manager -----------------------------------------------------------------------------

bool CanvasManager::Contains(const Canvas& canvas) const
{
    return std::find(m_Canvases.begin(), m_Canvases.end(), &canvas) != m_Canvases.end();
}

void CanvasManager::AddCanvas(Canvas& canvas)
{
    if (Contains(canvas))
        return;
    if (canvas.GetRenderMode() == kCanvasOverlay)
    {
        const int order = canvas.GetSortingOrder();
        // Goes in before the first canvas with a higher order, hence after those with an equal
        // one: adding order 2 to overlays with 0, 2, 5 gives 0, 2, 2, 5, with the new one third.
        auto at = std::find_if(m_Canvases.begin(), m_Canvases.end(), [order](const Canvas* c) { return c->GetSortingOrder() > order; });
        m_Canvases.insert(at, &canvas);
    }
    else
        m_Canvases.push_back(&canvas);
}

void CanvasManager::RemoveCanvas(Canvas& canvas)
{
    EraseCanvas(m_Canvases, &canvas);
    // The set of waiting renderers is keyed by the canvas's address, so it must not outlive the
    // listing.
    m_DirtyRenderers.erase(&canvas);
}

// An insertion sort: the order is not a strict weak ordering across render modes (canvases of
// different modes never move past each other), which a library sort may not be given.
void CanvasManager::SortCanvases()
{
    const auto before = [](const Canvas& a, const Canvas& b) {
        const int mode = a.GetRenderMode();
        if (mode != b.GetRenderMode())
            return false;
        if (mode == kCanvasInFrontOfCamera)
            return a.m_PlaneDistance > b.m_PlaneDistance;
        if (mode == kCanvasOverlay)
            return a.GetSortingOrder() < b.GetSortingOrder();
        return false;
    };
    // Overlay orders 3, 1, 2 become 1, 3, 2 and then 1, 2, 3. Only a strict "before" swaps, so
    // equal canvases keep their order.
    for (size_t i = 1; i < m_Canvases.size(); ++i)
        for (size_t j = i; j > 0 && before(*m_Canvases[j], *m_Canvases[j - 1]); --j)
            std::swap(m_Canvases[j], m_Canvases[j - 1]);
}

void CanvasManager::MarkAllHierarchiesDirty()
{
    for (Canvas* canvas : m_Canvases)
        canvas->MarkHierarchyDirtyRecursively();
}

void CanvasManager::MarkRendererDirty(Canvas* canvas, CanvasRenderer& renderer)
{
    // The first mark for a canvas creates its set; further marks of the same renderer change
    // nothing.
    if (canvas != nullptr)
        m_DirtyRenderers[canvas].insert(&renderer);
}

void CanvasManager::UnmarkRenderer(Canvas* canvas, CanvasRenderer& renderer)
{
    if (canvas == nullptr)
        return;
    auto it = m_DirtyRenderers.find(canvas);
    if (it != m_DirtyRenderers.end())
        it->second.erase(&renderer);
}

bool CanvasManager::IsRendererDirty(Canvas* canvas, const CanvasRenderer& renderer) const
{
    auto it = m_DirtyRenderers.find(canvas);
    // The cast only matches the set's key type; the renderer is not modified.
    return it != m_DirtyRenderers.end() && it->second.count(const_cast<CanvasRenderer*>(&renderer)) != 0;
}

void CanvasManager::SyncDirtyRenderers(Canvas& canvas)
{
    auto it = m_DirtyRenderers.find(&canvas);
    if (it == m_DirtyRenderers.end())
        return;
    // A sync may mark renderers again (none of this canvas's): take the set first.
    std::unordered_set<CanvasRenderer*> renderers;
    // The emptied set stays in the map, so IsRendererDirty already answers false for these
    // renderers while they are being synced.
    renderers.swap(it->second);
    for (CanvasRenderer* renderer : renderers)
        renderer->SyncToCanvas();
}
}  // namespace UI
