#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mesh/Mesh.h"

namespace UI
{
class CanvasDrawData;
struct CanvasRenderRecordList;

constexpr int kCanvasMaxSlots = 8;

// The empty box of the canvas records: minimum +infinity, maximum -infinity.
MinMaxAABB EmptyCanvasBounds();
inline bool IsEmptyCanvasBounds(const MinMaxAABB& box)
{
    return !(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z);
}

// A renderer's link to one of its records: the list, the record's and its own position there, and
// (main handle) the renderer's place in its sorting root's drawing order.
struct RenderRecordHandle
{
    CanvasRenderRecordList* list = nullptr;
    int32_t recordIndex = -1;
    int32_t handleIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsAttached() const { return list != nullptr; }
    void Empty() { *this = RenderRecordHandle(); }
};

// The canvas-side copy of one drawing slot of a renderer (or the marker of a nested canvas). What
// the batch build reads for every record comes first, in the first lines; the other slots'
// sub-meshes, the local bounds and the matrix (read by the geometry job alone) after.
struct CanvasRenderRecord
{
    int32_t slotCount;
    uint32_t textureID;
    SharedMeshData* meshData;  // one reference held
    int32_t materialIDs[kCanvasMaxSlots];
    int32_t recordIndex;
    uint8_t alphaOnlyTexture;
    uint8_t clipEnabled;
    uint8_t nestedCanvasMarker;
    uint8_t flat;
    uint8_t cull;
    ColorRGBAf color;
    float groupAlpha;
    // A = (min x, min y, -max x, -max y) and B = (max x, max y, -min x, -min y) of the canvas bounds.
    Vector4f overlapA;
    Vector4f overlapB;
    Rectf clipRect;
    MinMaxAABB canvasBounds;
    SubMesh subMeshes[kCanvasMaxSlots];
    MinMaxAABB localBounds;
    Matrix4x4f matrix;  // element to top-root-canvas space

    void SetInitial(int32_t index);
    void ReleaseMeshData();
    // Canvas bounds from the local bounds and the matrix, then the overlap rectangle and flatness.
    void RecalculateBounds();
    void SetOverlapFrom(const MinMaxAABB& box);
};

// P overlaps Q strictly: every component of P's B above the matching one of Q's A.
inline bool CanvasRectsOverlap(const Vector4f& pB, const Vector4f& qA)
{
    return pB.x > qA.x && pB.y > qA.y && pB.z > qA.z && pB.w > qA.w;
}

enum CanvasRecordListFlags : uint16_t
{
    kCanvasBatchesDirty = 2,
    kCanvasHierarchyDirty = 4,
};

// One canvas's records in drawing order and the handles of the renderers attached to them.
struct CanvasRenderRecordList
{
    Matrix4x4f rootMatrix;
    std::vector<RenderRecordHandle*> handles;
    std::vector<CanvasRenderRecord> records;
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    uint16_t flags = 0;
    // The owner's draw data: its jobs read the records, so it is waited for before a record goes.
    CanvasDrawData* drawData = nullptr;

    CanvasRenderRecordList();
    ~CanvasRenderRecordList();
    CanvasRenderRecordList(const CanvasRenderRecordList&) = delete;
    CanvasRenderRecordList& operator=(const CanvasRenderRecordList&) = delete;

    bool HasFlags(uint16_t f) const { return (flags & f) != 0; }
    void SetFlags(uint16_t f) { flags = static_cast<uint16_t>(flags | f); }
    void ClearFlags(uint16_t f) { flags = static_cast<uint16_t>(flags & ~f); }

    // A handle attached to another list leaves that list's handle entries first.
    void Attach(RenderRecordHandle& handle);
    void Detach(RenderRecordHandle& handle);
    // Every attached handle emptied, every record's mesh data released, the totals 0.
    void Clear();
    // As Clear (totals kept), and the arrays' storage freed.
    void Release();
    CanvasRenderRecord* RecordOf(const RenderRecordHandle& handle)
    {
        return handle.list == this && handle.recordIndex >= 0 && static_cast<size_t>(handle.recordIndex) < records.size()
                   ? &records[static_cast<size_t>(handle.recordIndex)]
                   : nullptr;
    }

private:
    void EmptyHandles();
};
}  // namespace UI
