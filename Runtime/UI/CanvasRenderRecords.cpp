/*
 * Holds the per-canvas arrays of drawing records and the handles that tie renderers to them.
 * Attach appends a record and a handle entry; Detach blanks the entry but leaves the record, so
 * the indices of the others hold until the next hierarchy rebuild clears the list. Records own a
 * counted reference to mesh data that must be given back by hand, and draw jobs are waited for
 * before that happens.
 */
#include "Runtime/UI/CanvasRenderRecords.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/UI/CanvasBatching.h"

namespace UI
{
MinMaxAABB EmptyCanvasBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
}

void CanvasRenderRecord::SetInitial(int32_t index)
{
    // Overwrites meshData without releasing it, so the record must be new or already released.
    // Fields not set below start at 0.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    recordIndex = index;
    matrix.SetIdentity();
    localBounds = EmptyCanvasBounds();
    canvasBounds = EmptyCanvasBounds();
    color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    groupAlpha = 1.0f;
    flat = 1;
}

void CanvasRenderRecord::ReleaseMeshData()
{
    if (meshData != nullptr)
        meshData->Release();
    meshData = nullptr;
}

// Negating half the values lets one test use "greater" four times. Box (0,0)-(10,5) has B = (10,
// 5, 0, 0); a neighbour starting at x = 10 has A.x = 10, and 10 > 10 fails, so touching boxes
// don't overlap.
void CanvasRenderRecord::SetOverlapFrom(const MinMaxAABB& box)
{
    overlapA = Vector4f(box.m_Min.x, box.m_Min.y, -box.m_Max.x, -box.m_Max.y);
    overlapB = Vector4f(box.m_Max.x, box.m_Max.y, -box.m_Min.x, -box.m_Min.y);
}

void CanvasRenderRecord::RecalculateBounds()
{
    // An empty box stays empty (its infinite corners would turn into NaN through the matrix).
    if (IsEmptyCanvasBounds(localBounds))
        canvasBounds = EmptyCanvasBounds();
    else
        TransformAABBSlow(localBounds, matrix, canvasBounds);
    SetOverlapFrom(canvasBounds);
    // Flat means lying within 0.001 of the canvas plane z = 0. An empty box has infinite corners
    // and comes out as not flat.
    flat = std::fabs(canvasBounds.m_Min.z) <= 0.001f && std::fabs(canvasBounds.m_Max.z) <= 0.001f ? 1 : 0;
}

CanvasRenderRecordList::CanvasRenderRecordList()
{
    rootMatrix.SetIdentity();
}

CanvasRenderRecordList::~CanvasRenderRecordList()
{
    Release();
}

void CanvasRenderRecordList::Attach(RenderRecordHandle& handle)
{
    if (handle.list != nullptr && handle.list != this)
    {
        CanvasRenderRecordList& old = *handle.list;
        // The old entry is blanked rather than erased, since erasing would shift the handleIndex
        // of the handles behind it.
        if (handle.handleIndex >= 0 && static_cast<size_t>(handle.handleIndex) < old.handles.size() &&
            old.handles[static_cast<size_t>(handle.handleIndex)] == &handle)
            old.handles[static_cast<size_t>(handle.handleIndex)] = nullptr;
        old.SetFlags(kCanvasHierarchyDirty | kCanvasBatchesDirty);
    }
    handle.list = this;
    // Both indices are taken before the append. Growing the vector can move the records, so a
    // pointer from RecordOf must not be kept across this call.
    handle.recordIndex = static_cast<int32_t>(records.size());
    handle.handleIndex = static_cast<int32_t>(handles.size());
    records.emplace_back();
    records.back().SetInitial(handle.recordIndex);
    handles.push_back(&handle);
    SetFlags(kCanvasHierarchyDirty | kCanvasBatchesDirty);
}

void CanvasRenderRecordList::Detach(RenderRecordHandle& handle)
{
    if (handle.list != this)
        return;
    // Jobs may still be reading the record whose mesh data is about to go.
    if (drawData != nullptr)
        drawData->WaitForJobs();
    if (CanvasRenderRecord* record = RecordOf(handle))
        record->ReleaseMeshData();
    if (handle.handleIndex >= 0 && static_cast<size_t>(handle.handleIndex) < handles.size() &&
        handles[static_cast<size_t>(handle.handleIndex)] == &handle)
        handles[static_cast<size_t>(handle.handleIndex)] = nullptr;
    handle.Empty();
    SetFlags(kCanvasHierarchyDirty | kCanvasBatchesDirty);
}

void CanvasRenderRecordList::EmptyHandles()
{
    // Handles are emptied first, so no renderer keeps an index into records that are gone.
    for (RenderRecordHandle* handle : handles)
        if (handle != nullptr && handle->list == this)
            handle->Empty();
    handles.clear();
    if (drawData != nullptr)
        drawData->WaitForJobs();
    // A record has no destructor that would do this; clearing the array alone would leak the
    // references.
    for (CanvasRenderRecord& record : records)
        record.ReleaseMeshData();
    records.clear();
}

void CanvasRenderRecordList::Clear()
{
    EmptyHandles();
    vertexTotal = 0;
    indexTotal = 0;
}

void CanvasRenderRecordList::Release()
{
    EmptyHandles();
    // Swapping with a temporary frees the storage, which clear() would keep.
    std::vector<RenderRecordHandle*>().swap(handles);
    std::vector<CanvasRenderRecord>().swap(records);
}
}  // namespace UI
