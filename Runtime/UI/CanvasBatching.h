#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Graphics/GeometryJobs.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mesh/Mesh.h"

class GfxBuffer;
class ShaderPropertySheet;
class VertexDeclaration;

namespace UI
{
struct CanvasRenderRecord;

// The vertex of the canvas buffers and of the managed UI vertex lists.
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    uint8_t color[4];  // r, g, b, a
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(UIVertex) == 60, "the canvas vertex is 60 bytes");

// Position, normal, colour, both texture coordinates and tangent.
constexpr uint32_t kUIVertexChannelMask = 0x9F;

// Where a nested canvas is drawn (marker), or the sub-batches of one material.
struct CanvasDrawGroup
{
    int32_t nestedCanvasMarker;
    int32_t materialID;
    int32_t firstSubBatch;
    int32_t subBatchCount;
};

// One draw call: its values and its range of the canvas buffers.
struct CanvasSubBatch
{
    ShaderPropertySheet* properties;  // one reference held; reused from build to build
    DrawBuffersRange range;
};

// The grid cells of 120 units an element covers: x from x0 up to x1, y likewise.
struct BatchCellRange
{
    int32_t x0, x1, y0, y1;
};

// One drawing slot of a record, as the batch build sees it: the slot's material and sub-mesh, and
// what sorting and merging compare; the matrix, colour, group alpha and canvas bounds are read
// from the record, which stays as it is while the build's jobs run. What the sort job reads fills
// the first cache line (all but the squares, last in the second); what the batch job adds, the next.
struct alignas(64) BatchElement
{
    Vector4f overlapA;
    Vector4f overlapB;
    // Found by the element job: the element's cells, and whether the sort places it in the grid
    // (flat, not a marker, with cells found).
    BatchCellRange cells;
    int32_t materialID;
    uint32_t textureID;
    int32_t elementIndex;
    uint8_t flat;
    uint8_t nestedCanvasMarker;
    uint8_t gridded;
    uint8_t clipEnabled;

    const CanvasRenderRecord* record;
    SharedMeshData* meshData;  // a reference is held while the element is valid and not a marker, until the batch job hands it on
    uint32_t firstIndexByte, indexCount, firstVertex, vertexCount;  // of the slot's sub-mesh
    Rectf clipRect;
    uint8_t alphaOnlyTexture;
    uint8_t cull;
    uint8_t valid;
    // Of a grid element: BatchSubCellMask, found by the element job.
    uint64_t subCells;
};
static_assert(offsetof(BatchElement, record) == 64 && sizeof(BatchElement) == 128, "the sort job's fields fill the first line, the rest the second");

// What the element job last found for one slot's place in the element array: the cells and
// squares follow from the overlap corners' x and y alone, so a rebuild of an element that did not
// move takes them from here. Kept by the draw data between builds.
struct BatchCellMemo
{
    uint32_t key[4];  // the bits of overlapA.x, overlapA.y, overlapB.x, overlapB.y
    BatchCellRange cells;
    uint64_t subCells;
    uint32_t state;  // 0 nothing kept, 1 in the grid, 2 not
};

struct BatchSortRecord
{
    int32_t elementIndex;
    int32_t depth;
    int32_t materialID;
    uint32_t textureID;
};

// What the geometry job writes for one element (a placeholder for a marker).
struct BatchDrawItem
{
    SharedMeshData* meshData;  // the element's reference, handed on: released once written
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t firstIndexByte;
    uint32_t indexCount;
    const Matrix4x4f* matrix;  // the record's
    ColorRGBAf color;
    uint32_t subBatchBaseVertex;
    uint8_t valid;
};

// Equal material, texture, alpha-only and clip flags, and clip rectangles within 0.000001 when
// clipping (a NaN difference is never equal).
bool SameBatchState(const BatchElement& a, const BatchElement& b);

// The cells of the element's overlap rectangle; false when its bounds are not finite or it covers
// more than 65536 cells (it is then ordered as a barrier).
bool BatchCellRangeOf(const BatchElement& e, BatchCellRange& r);
// A flat element that is not a marker, with its cells found.
bool IsGridElement(const BatchElement& e, BatchCellRange& r);
// The 8 x 8 squares of 15 units (bit 8 y + x, from the cell's low corner) of the element's one
// cell that the inside of its overlap rectangle touches. Every bit when it covers no cell or
// several, or has no inside (zero or negative width or height): the squares then prove nothing.
uint64_t BatchSubCellMask(const BatchElement& e);

// The sort job's depth assignment over elements numbered 0..count-1 in record order, then the
// drawing order: depth, material, texture, element. A non-flat element or a marker is a barrier.
void SortBatchElements(const BatchElement* elements, uint32_t count, BatchSortRecord* sorted);

// x <= 0.04045: x / 12.92; below 1: ((x + 0.055) / 1.055)^2.4; 1: 1; above: x^2.2.
float CanvasGammaToLinear(float x);

struct CanvasBatchBuild;

// A canvas's draw groups, sub-batches and buffers, built on the job system: an element job per
// block of records, then a sort job, a batch job and the geometry job that writes the buffers.
// The results may be read only after WaitForJobs.
class CanvasDrawData
{
public:
    CanvasDrawData() = default;
    ~CanvasDrawData();
    CanvasDrawData(const CanvasDrawData&) = delete;
    CanvasDrawData& operator=(const CanvasDrawData&) = delete;

    // records: the canvas's records (count 0 when the canvas alpha is not above 0).
    void BuildBatches(const CanvasRenderRecord* records, int32_t recordCount, int32_t vertexTotal, int32_t indexTotal, bool notInWorld,
                      float canvasAlpha);
    void WaitForJobs();
    // Waits, drops the sheets and buffers and frees the arrays.
    void Free();

    const std::vector<CanvasDrawGroup>& GetDrawGroups() const { return m_DrawGroups; }
    const CanvasSubBatch& GetSubBatch(int index) const { return m_SubBatches[static_cast<size_t>(index)]; }
    int32_t GetSubBatchesInUse() const { return m_SubBatchesInUse; }
    const MinMaxAABB& GetBounds() const { return m_Bounds; }
    GfxBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
    GfxBuffer* GetIndexBuffer() const { return m_IndexBuffer; }
    VertexDeclaration* GetVertexDeclaration() const { return m_VertexDeclaration; }
    static constexpr int32_t kVertexStride = sizeof(UIVertex);
    bool HasPendingJobs() const { return !m_BatchFence.IsEmpty() || m_GeometryFence != 0 || !m_ReleaseFence.IsEmpty(); }

private:
    friend struct CanvasBatchBuild;
    void PrepareBuffers(int32_t vertexTotal, int32_t indexTotal);
    // The element array with each block's room, and the live materials of the records (main thread).
    void PrepareBuild(const CanvasRenderRecord* records, int32_t recordCount, CanvasBatchBuild& build);
    // The geometry job's instruction: the build's record, both buffers from their start.
    GeometryJobInstruction GeometryInstruction(CanvasBatchBuild& build, int32_t vertexTotal, int32_t indexTotal, const JobFence& dependency);

    std::vector<CanvasDrawGroup> m_DrawGroups;
    std::vector<CanvasSubBatch> m_SubBatches;
    std::vector<int32_t> m_MaterialIDs;  // the last build's, kept for its storage
    std::vector<BatchCellMemo> m_CellMemo;  // by place in the element array; the jobs write it, and no two builds run at once
    int32_t m_SubBatchesInUse = 0;
    MinMaxAABB m_Bounds;
    GfxBuffer* m_VertexBuffer = nullptr;
    GfxBuffer* m_IndexBuffer = nullptr;
    GfxDevice* m_BufferDevice = nullptr;  // the device the buffers were made on
    VertexDeclaration* m_VertexDeclaration = nullptr;
    JobFence m_BatchFence;
    JobFence m_ReleaseFence;  // without a device: the job that drops the elements' references
    uint32_t m_GeometryFence = 0;
};

// The job memory of one build, freed by its last job. The device's geometry-job record comes
// first: the device hands the geometry job that address.
struct CanvasBatchBuild
{
    GeometryJobData geometry;
    CanvasDrawData* owner;
    const CanvasRenderRecord* records;
    int32_t recordCount;
    bool notInWorld;
    bool linear;
    ColorRGBAf canvasColor;
    uint32_t vertexCapacity;  // what the buffers were sized for
    uint32_t indexCapacity;
    int32_t mainTexName, textureSampleAddName, useClipRectName, clipRectName;
    int32_t* liveMaterials;  // ascending
    uint32_t liveMaterialCount;
    bool allMaterialsLive;  // every id the records name is among them
    uint32_t blockCount;
    uint32_t recordsPerBlock;
    // Each block writes its valid elements from its first place on in the one element array (room
    // for every slot of its records); the combine step closes the gaps.
    struct Block
    {
        uint32_t first;
        uint32_t count;
        uint32_t vertices;
        uint32_t indices;
    } blocks[16];
    BatchElement* elements;
    uint32_t elementCapacity;
    BatchCellMemo* cellMemo;  // elementCapacity entries, the owner's
    uint32_t elementCount;
    bool combined;
    BatchSortRecord* sortRecords;  // in drawing order
    BatchDrawItem* items;
    uint32_t itemCount;
    bool holdsMeshReferences = true;  // the elements and items hold mesh references: the jobs may outlive the caller's frame
    bool batched;        // the batch job ran: the elements' references went to the items or were dropped
    bool itemsReleased;  // the geometry job wrote the items and dropped their references

    static void ElementJob(void* data, uint32_t block);
    static void CombineJob(void* data);
    static void SortJob(void* data);
    static void BatchJob(void* data);
    static void GeometryJob(void* data);
    // Without a device: the elements' references go and the memory is freed.
    static void ReleaseJob(void* data);
    // Writes the vertices and indices when both addresses are there, then frees the build.
    static void Generate(CanvasBatchBuild& build, void* vertexData, void* indexData);
    static void Destroy(CanvasBatchBuild* build);
};
static_assert(offsetof(CanvasBatchBuild, geometry) == 0, "the geometry record starts the build");
}  // namespace UI
