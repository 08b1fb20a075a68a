// The hierarchy rebuild: the records of a canvas laid out in drawing order, markers where nested
// canvases draw, and the absolute depths over the sorting root's tree.
#include <algorithm>

#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace UI
{
namespace
{
// One marker counter per rebuild.
int32_t s_CanvasMarkerCounter = 0;

// Sorts by sorting layer (skipped when the first canvas is an overlay), then sorting order, then
// the index of the marker found in the walk.
bool NestedCanvasBefore(const Canvas* a, const Canvas* b)
{
    if (a->GetRenderMode() != kCanvasOverlay)
    {
        const int la = a->GetSortingLayerValue(), lb = b->GetSortingLayerValue();
        if (la != lb)
            return la < lb;
    }
    const int oa = a->GetSortingOrder(), ob = b->GetSortingOrder();
    if (oa != ob)
        return oa < ob;
    const float ia = a->GetOrderIndex(), ib = b->GetOrderIndex();
    // An index of -1 means the walk left no marker, and such canvases go last: 2, -1, 0 sorts as
    // 0, 2, -1. Two unmarked ones must compare equal, hence the early false.
    if (ia == -1.0f)
        return false;
    return ia < ib || ib == -1.0f;
}
}  // namespace

void Canvas::RebuildHierarchy()
{
    if (!m_Records.HasFlags(kCanvasHierarchyDirty))
        return;
    s_CanvasMarkerCounter = 0;
    m_Records.Clear();
    // CollectRenderers adds a marker just for a canvas still at -1, so an index left from the last
    // rebuild would suppress it.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_OrderIndex = -1.0f;
    Palvo::GameObject* go = GetGameObjectPtr();
    if (Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr)
        CollectRenderers(*transform);
    // Has to follow the walk, which hands out the order indices compared here.
    std::stable_sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &NestedCanvasBefore);
    int32_t counter = 0;
    // Numbered from the sorting root, because a change in this canvas's element count shifts the
    // depths of whatever draws after it.
    GetSortingRoot().AssignAbsoluteDepths(counter);
    // Cleared after the walk, since each Attach during it raises this flag again.
    m_Records.ClearFlags(kCanvasHierarchyDirty);
    m_Records.SetFlags(kCanvasBatchesDirty);
}

// Depth-first walk that binds a renderer before its children, so parents draw beneath them. An
// object without a renderer adds no record, but its children are still visited.
void Canvas::CollectRenderers(Transform& transform)
{
    Palvo::GameObject* go = transform.GetGameObjectPtr();
    if (go == nullptr)
        return;
    auto* renderer = static_cast<CanvasRenderer*>(go->FindComponentOfExactClass(CanvasRenderer::kClassID));
    bool bound = false;
    if (renderer != nullptr)
    {
        Canvas* owner = static_cast<Canvas*>(FindComponentOfClassInParents(*go, kClassID));
        if (owner == this)
        {
            CanvasRenderer::BindToCanvas(*renderer, this, false);
            bound = true;
        }
        else
        {
            // Climbs from the owner to the canvas directly below this one: with this > A > B and a
            // renderer of B, the marker belongs to A.
            Canvas* nested = owner;
            while (nested != nullptr && nested->m_ParentCanvas != nullptr && nested->m_ParentCanvas != this)
                nested = nested->m_ParentCanvas;
            if (nested != nullptr && nested->m_OrderIndex == -1.0f)
            {
                CanvasRenderRecord marker;
                marker.SetInitial(static_cast<int32_t>(m_Records.records.size()));
                marker.matrix = m_Records.rootMatrix;
                Rectf rect;
                if (Palvo::GameObject* nestedObject = nested->GetGameObjectPtr())
                    if (Transform* nestedTransform = static_cast<Transform*>(nestedObject->FindTransform()))
                    {
                        marker.matrix *= nestedTransform->GetLocalToWorldMatrix();
                        if (nestedTransform->IsDerivedFrom<RectTransform>())
                            rect = static_cast<RectTransform*>(nestedTransform)->GetCachedRect();
                    }
                // Width or height may be negative; taking min and max keeps the box from reading
                // as empty. With x 5 and width -10 it spans -5 to 5.
                marker.localBounds = MinMaxAABB(Vector3f(std::min(rect.x, rect.x + rect.width), std::min(rect.y, rect.y + rect.height), 0.0f),
                                                Vector3f(std::max(rect.x, rect.x + rect.width), std::max(rect.y, rect.y + rect.height), 0.0f));
                marker.RecalculateBounds();
                marker.nestedCanvasMarker = 1;
                // A marker gets a record but no handle. AssignAbsoluteDepths finds nested canvases
                // by that gap in the record indices.
                m_Records.records.push_back(marker);
                nested->m_OrderIndex = static_cast<float>(s_CanvasMarkerCounter++);
            }
            return;
        }
    }
    for (int i = 0; i < transform.GetChildCount(); ++i)
        CollectRenderers(transform.GetChild(i));
    // The pop record comes after the whole subtree: P with children A and B gives P, A, B, P
    // again.
    if (bound && renderer->GetHasPopInstruction())
        CanvasRenderer::BindToCanvas(*renderer, this, true);
}

// Gives this canvas's handles and its nested canvases consecutive depths from the shared counter.
// j counts records passed, markers included. With a marker at record 1 and handles on records 0
// and 2, the first handle gets depth 0, the nested canvas numbers its own from 1, and the second
// handle continues after them.
void Canvas::AssignAbsoluteDepths(int32_t& counter)
{
    int32_t j = -1;
    size_t i = 0;
    size_t h = 0;
    const std::vector<RenderRecordHandle*>& handles = m_Records.handles;
    while (h < handles.size())
    {
        ++j;
        RenderRecordHandle* handle = handles[h];
        // A detached renderer leaves a null entry while its record stays, so it still uses up one
        // j.
        if (handle == nullptr)
        {
            ++h;
            continue;
        }
        if (handle->recordIndex > j && i < m_NestedCanvases.size())
        {
            m_NestedCanvases[i++]->AssignAbsoluteDepths(counter);
            continue;
        }
        handle->absoluteDepth = counter++;
        ++h;
    }
    // Nested canvases that no marker accounted for are numbered last.
    for (; i < m_NestedCanvases.size(); ++i)
        m_NestedCanvases[i]->AssignAbsoluteDepths(counter);
}
}  // namespace UI
