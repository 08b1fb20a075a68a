#include "Runtime/UI/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Graphics/GeometryJobs.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Jobs/JobSplit.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Mesh/MeshVertexFormat.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/CanvasRenderRecords.h"

namespace UI
{
namespace
{
constexpr int32_t kCanvasJobLabel = kMemTempJobAlloc;
constexpr float kClipTolerance = 0.000001f;
constexpr uint32_t kMaxSubBatchVertices = 65535;
constexpr float kGridCellSize = 120.0f;
// An element spanning more cells than this (or with bounds that are not finite) is ordered as a
// barrier: the grid never grows with the size of one element.
constexpr double kMaxGridCellsPerElement = 65536.0;

template<class T>
T* AllocateJobArray(size_t count)
{
    if (count == 0)
        return nullptr;
    return static_cast<T*>(PALVO_MALLOC_ALIGNED(kCanvasJobLabel, sizeof(T) * count, alignof(T) < 16 ? 16 : alignof(T)));
}

void FreeJobArray(void* array)
{
    if (array != nullptr)
        PALVO_FREE(kCanvasJobLabel, array);
}

bool ClipValuesClose(float a, float b)
{
    const float d = std::fabs(a - b);
    return d <= kClipTolerance;  // false for NaN
}

void GrowBounds(MinMaxAABB& bounds, const MinMaxAABB& box)
{
    if (IsEmptyCanvasBounds(box) || !std::isfinite(box.m_Min.x) || !std::isfinite(box.m_Min.y) || !std::isfinite(box.m_Min.z) ||
        !std::isfinite(box.m_Max.x) || !std::isfinite(box.m_Max.y) || !std::isfinite(box.m_Max.z))
        return;
    for (int i = 0; i < 3; ++i)
    {
        bounds.m_Min[i] = std::min(bounds.m_Min[i], box.m_Min[i]);
        bounds.m_Max[i] = std::max(bounds.m_Max[i], box.m_Max[i]);
    }
}

// Whether a material id names a live object: the main thread looked every id of the build up
// before the jobs ran (a job may not read the id map, nor wait for the registry's lock, which the
// main thread holds while an object is destroyed and waits for the jobs).
bool IsLiveMaterial(const CanvasBatchBuild& build, int32_t id)
{
    return id != 0 && std::binary_search(build.liveMaterials, build.liveMaterials + build.liveMaterialCount, id);
}

// The sub-mesh's vertices and indices lie inside the mesh data.
bool SubMeshInsideData(const SharedMeshData& data, const SubMesh& subMesh)
{
    const uint64_t vertexEnd = uint64_t(subMesh.firstVertex) + subMesh.vertexCount;
    const uint64_t indexEnd = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2;
    return vertexEnd <= data.m_VertexData.GetVertexCount() && indexEnd <= data.m_IndexBuffer.size() &&
           data.m_VertexData.HasChannel(kShaderChannelVertex) && data.m_VertexData.GetChannel(kShaderChannelVertex).format == kChannelFormatFloat &&
           data.m_VertexData.GetChannel(kShaderChannelVertex).dimension >= 3;
}

void MakeElement(const CanvasRenderRecord& record, int slot, const CanvasBatchBuild& build, BatchElement& e)
{
    const bool inSlots = slot < record.slotCount;
    e.materialID = inSlots ? record.materialIDs[slot] : 0;
    e.textureID = record.textureID;
    e.meshData = record.meshData;
    if (inSlots)
        e.subMesh = record.subMeshes[slot];
    else
        std::memset(static_cast<void*>(&e.subMesh), 0, sizeof(e.subMesh));
    e.elementIndex = 0;
    e.matrix = record.matrix;
    e.overlapA = record.overlapA;
    e.overlapB = record.overlapB;
    e.canvasBounds = record.canvasBounds;
    e.color = record.color;
    e.groupAlpha = record.groupAlpha;
    e.clipRect = record.clipRect;
    e.alphaOnlyTexture = record.alphaOnlyTexture;
    e.clipEnabled = record.clipEnabled;
    e.nestedCanvasMarker = record.nestedCanvasMarker;
    e.flat = record.flat;
    e.cull = record.cull;
    if (e.nestedCanvasMarker)
    {
        e.valid = 1;
        e.meshData = nullptr;
        return;
    }
    // Width: B.x > A.x is max x > min x; height likewise.
    bool valid = !build.notInWorld || (e.overlapB.x > e.overlapA.x && e.overlapB.y > e.overlapA.y);
    valid = valid && e.meshData != nullptr && e.subMesh.vertexCount != 0 && e.subMesh.indexCount != 0;
    valid = valid && !e.cull && e.groupAlpha > 0.0f && e.color.a > 0.0f;
    valid = valid && SubMeshInsideData(*e.meshData, e.subMesh);
    valid = valid && IsLiveMaterial(build, e.materialID);
    e.valid = valid ? 1 : 0;
    if (valid)
        e.meshData->AddRef();
    else
        e.meshData = nullptr;
}

// The cells of 120 x 120 units the sort job keeps its entries in: an open-addressed table of
// cells, each a list of entries in insertion order. Emptying it is a new generation.
class CanvasGrid
{
public:
    struct Entry
    {
        Vector4f a, b;
        int32_t element;
        int32_t depth;
        int32_t next;
    };

    ~CanvasGrid()
    {
        FreeJobArray(m_Cells);
        FreeJobArray(m_Entries);
    }

    void Clear()
    {
        ++m_Generation;
        m_CellCount = 0;
        m_EntryCount = 0;
    }

    // Whether the element's cells are few enough to be kept.
    static bool Fits(const BatchElement& e)
    {
        int32_t x0, x1, y0, y1;
        return CellRange(e, x0, x1, y0, y1);
    }

    // The depth the element gets among the entries of the cells it covers, its entry then added
    // to each. False when the element covers too many cells (the caller orders it as a barrier).
    bool Place(const BatchElement* elements, const BatchElement& e, int32_t& depth)
    {
        int32_t x0, x1, y0, y1;
        if (!CellRange(e, x0, x1, y0, y1))
            return false;
        int32_t best = 0;
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y)
            {
                const Cell* cell = Find(x, y);
                if (cell == nullptr)
                    continue;
                int32_t m = -1, first = -1;
                for (int32_t i = cell->head; i >= 0; i = m_Entries[i].next)
                {
                    const Entry& entry = m_Entries[i];
                    if (CanvasRectsOverlap(entry.b, e.overlapA) && CanvasRectsOverlap(e.overlapB, entry.a) && entry.depth > m)
                    {
                        m = entry.depth;
                        first = entry.element;
                    }
                }
                if (m < 0)
                    continue;
                const int32_t answer = SameBatchState(elements[first], e) ? m : m + 1;
                best = std::max(best, answer);
            }
        depth = best;
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y)
                Append(FindOrAdd(x, y), e, best);
        return true;
    }

private:
    struct Cell
    {
        int32_t x, y;
        int32_t head, tail;
        uint32_t generation;
    };

    static bool CellRange(const BatchElement& e, int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1)
    {
        const double minX = e.overlapA.x, minY = e.overlapA.y, maxX = e.overlapB.x, maxY = e.overlapB.y;
        if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY))
            return false;
        const double fx0 = std::floor(minX / kGridCellSize), fx1 = std::ceil(maxX / kGridCellSize);
        const double fy0 = std::floor(minY / kGridCellSize), fy1 = std::ceil(maxY / kGridCellSize);
        const double nx = std::max(0.0, fx1 - fx0), ny = std::max(0.0, fy1 - fy0);
        if (nx * ny > kMaxGridCellsPerElement || fx0 < -1e9 || fx1 > 1e9 || fy0 < -1e9 || fy1 > 1e9)
            return false;
        x0 = static_cast<int32_t>(fx0);
        x1 = static_cast<int32_t>(fx1);
        y0 = static_cast<int32_t>(fy0);
        y1 = static_cast<int32_t>(fy1);
        return true;
    }

    static uint32_t Hash(int32_t x, int32_t y)
    {
        uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ (static_cast<uint32_t>(y) * 0x85EBCA77u);
        h ^= h >> 15;
        return h * 0x2C1B3C6Du;
    }

    const Cell* Find(int32_t x, int32_t y) const
    {
        if (m_Capacity == 0)
            return nullptr;
        for (uint32_t i = Hash(x, y) & (m_Capacity - 1);; i = (i + 1) & (m_Capacity - 1))
        {
            const Cell& cell = m_Cells[i];
            if (cell.generation != m_Generation)
                return nullptr;
            if (cell.x == x && cell.y == y)
                return &cell;
        }
    }

    Cell& FindOrAdd(int32_t x, int32_t y)
    {
        if ((m_CellCount + 1) * 2 > m_Capacity)
            Grow();
        for (uint32_t i = Hash(x, y) & (m_Capacity - 1);; i = (i + 1) & (m_Capacity - 1))
        {
            Cell& cell = m_Cells[i];
            if (cell.generation != m_Generation)
            {
                cell = Cell{x, y, -1, -1, m_Generation};
                ++m_CellCount;
                return cell;
            }
            if (cell.x == x && cell.y == y)
                return cell;
        }
    }

    void Grow()
    {
        const uint32_t capacity = m_Capacity == 0 ? 64 : m_Capacity * 2;
        Cell* cells = AllocateJobArray<Cell>(capacity);
        for (uint32_t i = 0; i < capacity; ++i)
            cells[i].generation = 0;
        Cell* old = m_Cells;
        const uint32_t oldCapacity = m_Capacity;
        const uint32_t generation = m_Generation;
        m_Cells = cells;
        m_Capacity = capacity;
        m_CellCount = 0;
        // Generation 0 is never current: the fresh table is empty.
        if (m_Generation == 0)
            m_Generation = 1;
        for (uint32_t i = 0; i < oldCapacity; ++i)
            if (old[i].generation == generation && generation != 0)
            {
                Cell& moved = FindOrAdd(old[i].x, old[i].y);
                moved.head = old[i].head;
                moved.tail = old[i].tail;
            }
        FreeJobArray(old);
    }

    void Append(Cell& cell, const BatchElement& e, int32_t depth)
    {
        if (m_EntryCount == m_EntryCapacity)
        {
            const uint32_t capacity = m_EntryCapacity == 0 ? 256 : m_EntryCapacity * 2;
            Entry* entries = AllocateJobArray<Entry>(capacity);
            if (m_EntryCount != 0)
                std::memcpy(static_cast<void*>(entries), m_Entries, sizeof(Entry) * m_EntryCount);
            FreeJobArray(m_Entries);
            m_Entries = entries;
            m_EntryCapacity = capacity;
        }
        const int32_t index = static_cast<int32_t>(m_EntryCount++);
        m_Entries[index] = Entry{e.overlapA, e.overlapB, e.elementIndex, depth, -1};
        if (cell.tail >= 0)
            m_Entries[cell.tail].next = index;
        else
            cell.head = index;
        cell.tail = index;
    }

    Cell* m_Cells = nullptr;
    uint32_t m_Capacity = 0;
    uint32_t m_CellCount = 0;
    uint32_t m_Generation = 1;
    Entry* m_Entries = nullptr;
    uint32_t m_EntryCount = 0;
    uint32_t m_EntryCapacity = 0;
};

bool SortRecordLess(const BatchSortRecord& a, const BatchSortRecord& b)
{
    if (a.depth != b.depth)
        return a.depth < b.depth;
    if (a.materialID != b.materialID)
        return a.materialID < b.materialID;
    if (a.textureID != b.textureID)
        return a.textureID < b.textureID;
    return a.elementIndex < b.elementIndex;
}

Vector3f TransformNormal(const float n[9], const Vector3f& v)
{
    return Vector3f(n[0] * v.x + n[3] * v.y + n[6] * v.z, n[1] * v.x + n[4] * v.y + n[7] * v.z, n[2] * v.x + n[5] * v.y + n[8] * v.z);
}

uint8_t ColorByte(float v)
{
    const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);  // NaN stays NaN: below
    if (!(c >= 0.0f))
        return 0;
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

// A channel's stream from the item's first vertex, when the mesh has it in a format read here.
const uint8_t* ChannelStream(const VertexData& data, int channel, uint8_t format, uint8_t minDimension, uint32_t firstVertex, uint32_t& stride)
{
    if (!data.HasChannel(channel))
        return nullptr;
    const ChannelInfo& info = data.GetChannel(channel);
    if (info.format != format || info.dimension < minDimension)
        return nullptr;
    stride = data.GetStream(info.stream).stride;
    return data.GetChannelPointer(channel, firstVertex);
}
}  // namespace

bool SameBatchState(const BatchElement& a, const BatchElement& b)
{
    if (a.materialID != b.materialID || a.textureID != b.textureID || a.alphaOnlyTexture != b.alphaOnlyTexture || a.clipEnabled != b.clipEnabled)
        return false;
    if (!a.clipEnabled)
        return true;
    return ClipValuesClose(a.clipRect.x, b.clipRect.x) && ClipValuesClose(a.clipRect.y, b.clipRect.y) &&
           ClipValuesClose(a.clipRect.width, b.clipRect.width) && ClipValuesClose(a.clipRect.height, b.clipRect.height);
}

float CanvasGammaToLinear(float x)
{
    if (x <= 0.04045f)
        return x / 12.92f;
    if (x < 1.0f)
        return std::pow((x + 0.055f) / 1.055f, 2.4f);
    if (x == 1.0f)
        return 1.0f;
    return std::pow(x, 2.2f);
}

// --- The jobs ------------------------------------------------------------------------------------

void CanvasBatchBuild::ElementJob(void* data, uint32_t blockIndex)
{
    CanvasBatchBuild& build = *static_cast<CanvasBatchBuild*>(data);
    const uint32_t first = blockIndex * build.recordsPerBlock;
    const uint32_t last = blockIndex + 1 == build.blockCount ? static_cast<uint32_t>(build.recordCount)
                                                              : std::min<uint32_t>(first + build.recordsPerBlock, static_cast<uint32_t>(build.recordCount));
    Block& block = build.blocks[blockIndex];
    block = Block{nullptr, 0, 0, 0};
    if (first >= last)
        return;
    size_t capacity = 0;
    for (uint32_t r = first; r < last; ++r)
        capacity += static_cast<size_t>(std::clamp(build.records[r].slotCount, 1, kCanvasMaxSlots));
    block.elements = AllocateJobArray<BatchElement>(capacity);
    for (uint32_t r = first; r < last; ++r)
    {
        const CanvasRenderRecord& record = build.records[r];
        const int slots = std::clamp(record.slotCount, 1, kCanvasMaxSlots);
        for (int k = 0; k < slots; ++k)
        {
            BatchElement& e = block.elements[block.count];
            MakeElement(record, k, build, e);
            if (!e.valid)
                continue;
            ++block.count;
            block.vertices += e.subMesh.vertexCount;
            block.indices += e.subMesh.indexCount;
        }
    }
}

void CanvasBatchBuild::CombineJob(void* data)
{
    CanvasBatchBuild& build = *static_cast<CanvasBatchBuild*>(data);
    uint32_t total = 0;
    for (uint32_t b = 0; b < build.blockCount; ++b)
        total += build.blocks[b].count;
    build.elements = AllocateJobArray<BatchElement>(total);
    build.elementCount = 0;
    for (uint32_t b = 0; b < build.blockCount; ++b)
    {
        Block& block = build.blocks[b];
        if (block.count != 0)
            std::memcpy(static_cast<void*>(build.elements + build.elementCount), block.elements, sizeof(BatchElement) * block.count);
        build.elementCount += block.count;
        FreeJobArray(block.elements);
        block.elements = nullptr;
        block.count = 0;
    }
    for (uint32_t i = 0; i < build.elementCount; ++i)
        build.elements[i].elementIndex = static_cast<int32_t>(i);
}

void SortBatchElements(const BatchElement* elements, uint32_t n, BatchSortRecord* sorted)
{
    CanvasGrid grid;
    int32_t base = 0, j = 0;
    bool inBarrierRun = false;
    for (uint32_t i = 0; i < n; ++i)
    {
        const BatchElement& e = elements[i];
        int32_t depth = 0;
        bool barrier = !e.flat || e.nestedCanvasMarker || !CanvasGrid::Fits(e);
        if (!barrier)
        {
            if (inBarrierRun)
            {
                grid.Clear();
                base = j + 1;
                j = base;
                inBarrierRun = false;
            }
            int32_t gridDepth = 0;
            grid.Place(elements, e, gridDepth);
            depth = base + gridDepth;
            j = std::max(j, depth);
        }
        if (barrier)
        {
            depth = j + 1;
            j = depth;
            inBarrierRun = true;
        }
        sorted[i] = BatchSortRecord{e.elementIndex, depth, e.materialID, e.textureID};
    }
    std::sort(sorted, sorted + n, &SortRecordLess);
}

void CanvasBatchBuild::SortJob(void* data)
{
    CanvasBatchBuild& build = *static_cast<CanvasBatchBuild*>(data);
    build.sortRecords = AllocateJobArray<BatchSortRecord>(build.elementCount);
    SortBatchElements(build.elements, build.elementCount, build.sortRecords);
}

void CanvasBatchBuild::BatchJob(void* data)
{
    CanvasBatchBuild& build = *static_cast<CanvasBatchBuild*>(data);
    CanvasDrawData& out = *build.owner;
    const uint32_t n = build.elementCount;
    build.items = AllocateJobArray<BatchDrawItem>(n);
    build.itemCount = 0;
    uint32_t verticesWritten = 0, indicesWritten = 0;
    auto elementAt = [&build](uint32_t i) -> const BatchElement& { return build.elements[build.sortRecords[i].elementIndex]; };
    uint32_t i = 0;
    while (i < n)
    {
        const BatchElement& s = elementAt(i);
        if (s.nestedCanvasMarker)
        {
            out.m_DrawGroups.push_back(CanvasDrawGroup{1, 0, 0, 0});
            BatchDrawItem& placeholder = build.items[build.itemCount++];
            std::memset(static_cast<void*>(&placeholder), 0, sizeof(placeholder));
            ++i;
            continue;
        }
        CanvasDrawGroup group{0, s.materialID, out.m_SubBatchesInUse, 0};
        while (i < n && !elementAt(i).nestedCanvasMarker && elementAt(i).materialID == group.materialID)
        {
            const BatchElement& f = elementAt(i);
            if (static_cast<size_t>(out.m_SubBatchesInUse) == out.m_SubBatches.size())
            {
                ShaderPropertySheet* sheet = PALVO_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial);
                sheet->ReserveProperties(4);
                out.m_SubBatches.push_back(CanvasSubBatch{sheet, DrawBuffersRange{}});
            }
            CanvasSubBatch& sub = out.m_SubBatches[static_cast<size_t>(out.m_SubBatchesInUse++)];
            ShaderPropertySheet& sheet = *sub.properties;
            sheet.SetTextureFromID(build.mainTexName, static_cast<int32_t>(f.textureID), kTexDim2D);
            const float add = f.alphaOnlyTexture ? 1.0f : 0.0f;
            sheet.SetVector(build.textureSampleAddName, Vector4f(add, add, add, 0.0f));
            sheet.SetFloat(build.useClipRectName, f.clipEnabled ? 1.0f : 0.0f);
            const float inf = std::numeric_limits<float>::infinity();
            sheet.SetVector(build.clipRectName, f.clipEnabled ? Vector4f(f.clipRect.x, f.clipRect.y, f.clipRect.x + f.clipRect.width, f.clipRect.y + f.clipRect.height)
                                                              : Vector4f(-inf, -inf, inf, inf));
            DrawBuffersRange range{};
            range.topology = kPrimitiveTriangles;
            range.firstIndexByte = 2 * indicesWritten;
            range.baseVertex = verticesWritten;
            range.firstVertex = 0;
            uint32_t subVertices = 0, subIndices = 0;
            bool firstOfSub = true;
            while (i < n)
            {
                const BatchElement& g = elementAt(i);
                if (!firstOfSub && (g.nestedCanvasMarker || g.materialID != f.materialID || g.clipEnabled != f.clipEnabled || g.textureID != f.textureID ||
                                    g.alphaOnlyTexture != f.alphaOnlyTexture ||
                                    (f.clipEnabled && !(ClipValuesClose(g.clipRect.x, f.clipRect.x) && ClipValuesClose(g.clipRect.y, f.clipRect.y) &&
                                                        ClipValuesClose(g.clipRect.width, f.clipRect.width) &&
                                                        ClipValuesClose(g.clipRect.height, f.clipRect.height)))))
                    break;
                if (!firstOfSub && subVertices + g.subMesh.vertexCount > kMaxSubBatchVertices)
                    break;
                firstOfSub = false;
                ++i;
                // What the buffers were sized for bounds what is written.
                if (uint64_t(verticesWritten) + g.subMesh.vertexCount > build.vertexCapacity ||
                    uint64_t(indicesWritten) + g.subMesh.indexCount > build.indexCapacity)
                    continue;
                BatchDrawItem& item = build.items[build.itemCount++];
                item.meshData = g.meshData;
                item.firstVertex = g.subMesh.firstVertex;
                item.vertexCount = g.subMesh.vertexCount;
                item.firstIndexByte = g.subMesh.firstByte;
                item.indexCount = g.subMesh.indexCount;
                item.matrix = g.matrix;
                ColorRGBAf canvas = build.canvasColor, element = g.color;
                if (build.linear)
                {
                    for (int c = 0; c < 3; ++c)
                    {
                        canvas[c] = CanvasGammaToLinear(canvas[c]);
                        element[c] = CanvasGammaToLinear(element[c]);
                    }
                }
                item.color = ColorRGBAf(canvas.r * element.r, canvas.g * element.g, canvas.b * element.b, canvas.a * element.a * g.groupAlpha);
                item.subBatchBaseVertex = range.baseVertex;
                item.valid = 1;
                subVertices += g.subMesh.vertexCount;
                subIndices += g.subMesh.indexCount;
                verticesWritten += g.subMesh.vertexCount;
                indicesWritten += g.subMesh.indexCount;
                GrowBounds(out.m_Bounds, g.canvasBounds);
            }
            range.vertexCount = subVertices;
            range.indexCount = subIndices;
            sub.range = range;
            ++group.subBatchCount;
        }
        out.m_DrawGroups.push_back(group);
    }
}

void CanvasBatchBuild::Generate(CanvasBatchBuild& build, void* vertexData, void* indexData)
{
    if (vertexData != nullptr && indexData != nullptr)
    {
        UIVertex* vertices = static_cast<UIVertex*>(vertexData);
        uint16_t* indices = static_cast<uint16_t*>(indexData);
        uint32_t vertexCursor = 0, indexCursor = 0;
        for (uint32_t k = 0; k < build.itemCount; ++k)
        {
            const BatchDrawItem& item = build.items[k];
            if (!item.valid)
                continue;
            const Matrix4x4f& m = item.matrix;
            float n[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
            const float axisLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            if (axisLength > 0.000001f)
                for (float& value : n)
                    value /= axisLength;
            const VertexData& data = item.meshData->m_VertexData;
            uint32_t positionStride = 0, normalStride = 0, colorStride = 0, uv0Stride = 0, uv1Stride = 0, tangentStride = 0;
            const uint8_t* positions = ChannelStream(data, kShaderChannelVertex, kChannelFormatFloat, 3, item.firstVertex, positionStride);
            const uint8_t* normals = ChannelStream(data, kShaderChannelNormal, kChannelFormatFloat, 3, item.firstVertex, normalStride);
            const uint8_t* colors = ChannelStream(data, kShaderChannelColor, kChannelFormatColor, 4, item.firstVertex, colorStride);
            const uint8_t* uv0 = ChannelStream(data, kShaderChannelTexCoord0, kChannelFormatFloat, 2, item.firstVertex, uv0Stride);
            const uint8_t* uv1 = ChannelStream(data, kShaderChannelTexCoord0 + 1, kChannelFormatFloat, 2, item.firstVertex, uv1Stride);
            const uint8_t* tangents = ChannelStream(data, kShaderChannelTangent, kChannelFormatFloat, 4, item.firstVertex, tangentStride);
            // Without colours every vertex has the item's colour.
            const ColorRGBA32 itemColor = ColorRGBAfToColorRGBA32(item.color);
            for (uint32_t v = 0; v < item.vertexCount; ++v)
            {
                UIVertex& out = vertices[vertexCursor + v];
                Vector3f p;
                std::memcpy(&p, positions + size_t(v) * positionStride, sizeof(p));
                out.position = m.MultiplyPoint3(p);
                Vector3f normal(0.0f, 0.0f, -1.0f);
                if (normals != nullptr)
                    std::memcpy(&normal, normals + size_t(v) * normalStride, sizeof(normal));
                out.normal = TransformNormal(n, normal);
                if (colors != nullptr)
                {
                    const uint8_t* c = colors + size_t(v) * colorStride;
                    float rgba[4] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
                    if (build.linear)
                        for (int i = 0; i < 3; ++i)
                            rgba[i] = CanvasGammaToLinear(rgba[i]);
                    for (int i = 0; i < 4; ++i)
                        out.color[i] = ColorByte(rgba[i] * item.color[i]);
                }
                else
                {
                    out.color[0] = itemColor.r;
                    out.color[1] = itemColor.g;
                    out.color[2] = itemColor.b;
                    out.color[3] = itemColor.a;
                }
                out.uv0 = Vector2f(0.0f, 0.0f);
                if (uv0 != nullptr)
                    std::memcpy(&out.uv0, uv0 + size_t(v) * uv0Stride, sizeof(out.uv0));
                out.uv1 = Vector2f(0.0f, 0.0f);
                if (uv1 != nullptr)
                    std::memcpy(&out.uv1, uv1 + size_t(v) * uv1Stride, sizeof(out.uv1));
                Vector4f tangent(1.0f, 0.0f, 0.0f, -1.0f);
                if (tangents != nullptr)
                    std::memcpy(&tangent, tangents + size_t(v) * tangentStride, sizeof(tangent));
                const Vector3f t = TransformNormal(n, Vector3f(tangent.x, tangent.y, tangent.z));
                out.tangent = Vector4f(t.x, t.y, t.z, tangent.w);
            }
            // Indices count from the sub-batch's first vertex; one outside the item's vertices
            // points at its first, so nothing reads past what was written.
            const uint8_t* sourceBytes = item.meshData->m_IndexBuffer.data() + item.firstIndexByte;
            const uint32_t offset = vertexCursor - item.subBatchBaseVertex;
            for (uint32_t i = 0; i < item.indexCount; ++i)
            {
                uint16_t s;
                std::memcpy(&s, sourceBytes + size_t(i) * 2, sizeof(s));
                const uint32_t local = s >= item.firstVertex && s - item.firstVertex < item.vertexCount ? s - item.firstVertex : 0;
                indices[indexCursor + i] = static_cast<uint16_t>(offset + local);
            }
            vertexCursor += item.vertexCount;
            indexCursor += item.indexCount;
        }
    }
    Destroy(&build);
}

void CanvasBatchBuild::GeometryJob(void* data)
{
    // The device hands the job its own record, first in the build.
    CanvasBatchBuild& build = *static_cast<CanvasBatchBuild*>(data);
    Generate(build, build.geometry.vertexData, build.geometry.indexData);
}

void CanvasBatchBuild::ReleaseJob(void* data)
{
    CanvasBatchBuild& build = *static_cast<CanvasBatchBuild*>(data);
    Generate(build, nullptr, nullptr);
}

void CanvasBatchBuild::Destroy(CanvasBatchBuild* build)
{
    if (build == nullptr)
        return;
    for (uint32_t b = 0; b < build->blockCount; ++b)
    {
        Block& block = build->blocks[b];
        for (uint32_t i = 0; i < block.count; ++i)
            if (block.elements[i].meshData != nullptr)
                block.elements[i].meshData->Release();
        FreeJobArray(block.elements);
    }
    for (uint32_t i = 0; i < build->elementCount; ++i)
        if (build->elements[i].meshData != nullptr)
            build->elements[i].meshData->Release();
    FreeJobArray(build->elements);
    FreeJobArray(build->sortRecords);
    FreeJobArray(build->items);
    FreeJobArray(build->liveMaterials);
    build->~CanvasBatchBuild();
    PALVO_FREE(kCanvasJobLabel, build);
}

// --- The draw data ----------------------------------------------------------------------------------

CanvasDrawData::~CanvasDrawData()
{
    Free();
}

void CanvasDrawData::PrepareBuffers(int32_t vertexTotal, int32_t indexTotal)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_VertexDeclaration == nullptr)
        m_VertexDeclaration = GetMeshVertexFormatManager().GetMeshVertexFormatForChannels(kUIVertexChannelMask).GetVertexDeclaration(kUIVertexChannelMask);
    const size_t vertexBytes = size_t(std::max(vertexTotal, 0)) * sizeof(UIVertex);
    const size_t indexBytes = size_t(std::max(indexTotal, 0)) * 2;
    if (m_VertexBuffer == nullptr)
        m_VertexBuffer = device.CreateVertexBuffer();
    if (m_VertexBuffer != nullptr && m_VertexBuffer->GetBufferSize() < vertexBytes)
        device.UpdateBuffer(m_VertexBuffer, GfxBuffer::kUsageDynamic, 0, vertexBytes, nullptr, 0);
    if (m_IndexBuffer == nullptr)
        m_IndexBuffer = device.CreateIndexBuffer();
    if (m_IndexBuffer != nullptr && m_IndexBuffer->GetBufferSize() < indexBytes)
        device.UpdateBuffer(m_IndexBuffer, GfxBuffer::kUsageDynamic, 0, indexBytes, nullptr, 0);
}

void CanvasDrawData::CollectLiveMaterials(const CanvasRenderRecord* records, int32_t recordCount, CanvasBatchBuild& build)
{
    // The distinct ids: a short list searched in place, sorted once it grows.
    m_MaterialIDs.clear();
    int32_t last = 0;
    for (int32_t r = 0; r < recordCount; ++r)
    {
        const int slots = std::clamp(records[r].slotCount, 0, kCanvasMaxSlots);
        for (int k = 0; k < slots; ++k)
        {
            const int32_t id = records[r].materialIDs[k];
            if (id == 0 || id == last)
                continue;
            last = id;
            if (m_MaterialIDs.size() < 32 && std::find(m_MaterialIDs.begin(), m_MaterialIDs.end(), id) != m_MaterialIDs.end())
                continue;
            m_MaterialIDs.push_back(id);
        }
    }
    std::sort(m_MaterialIDs.begin(), m_MaterialIDs.end());
    m_MaterialIDs.erase(std::unique(m_MaterialIDs.begin(), m_MaterialIDs.end()), m_MaterialIDs.end());
    build.liveMaterials = AllocateJobArray<int32_t>(m_MaterialIDs.size());
    build.liveMaterialCount = 0;
    for (int32_t id : m_MaterialIDs)
        if (InstanceIDMapFind(id) != nullptr)
            build.liveMaterials[build.liveMaterialCount++] = id;
}

void CanvasDrawData::BuildBatches(const CanvasRenderRecord* records, int32_t recordCount, int32_t vertexTotal, int32_t indexTotal, bool notInWorld,
                                  float canvasAlpha)
{
    WaitForJobs();
    m_DrawGroups.clear();
    m_SubBatchesInUse = 0;
    m_Bounds = EmptyCanvasBounds();
    PrepareBuffers(vertexTotal, indexTotal);
    if (recordCount <= 0 || vertexTotal <= 0 || indexTotal <= 0 || records == nullptr)
        return;

    void* memory = PALVO_MALLOC_ALIGNED(kCanvasJobLabel, sizeof(CanvasBatchBuild), alignof(CanvasBatchBuild));
    CanvasBatchBuild* build = new (memory) CanvasBatchBuild();
    build->owner = this;
    build->records = records;
    build->recordCount = recordCount;
    build->notInWorld = notInWorld;
    build->linear = GetActiveColorSpace() == 1;
    const float alphaByte = std::floor(canvasAlpha * 255.0f + 0.5f);
    build->canvasColor = ColorRGBAf(1.0f, 1.0f, 1.0f, alphaByte / 255.0f);
    build->vertexCapacity = static_cast<uint32_t>(vertexTotal);
    build->indexCapacity = static_cast<uint32_t>(indexTotal);
    build->mainTexName = FastPropertyName::FromString("_MainTex");
    build->textureSampleAddName = FastPropertyName::FromString("_TextureSampleAdd");
    build->useClipRectName = FastPropertyName::FromString("_UseClipRect");
    build->clipRectName = FastPropertyName::FromString("_ClipRect");
    CollectLiveMaterials(records, recordCount, *build);
    build->blockCount = std::max<uint32_t>(1, ComputeJobBlockCount(static_cast<uint64_t>(recordCount), 1024));
    build->blockCount = std::min<uint32_t>(build->blockCount, 16);
    build->recordsPerBlock = (static_cast<uint32_t>(recordCount) + build->blockCount - 1) / build->blockCount;

    JobFence elementFence, sortFence;
    ScheduleJobForEach(elementFence, &CanvasBatchBuild::ElementJob, build, build->blockCount, &CanvasBatchBuild::CombineJob);
    ScheduleJobWithDependency(sortFence, &CanvasBatchBuild::SortJob, build, elementFence);
    ScheduleJobWithDependency(m_BatchFence, &CanvasBatchBuild::BatchJob, build, sortFence);
    elementFence.Clear();
    sortFence.Clear();

    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    if (device != nullptr && m_VertexBuffer != nullptr && m_IndexBuffer != nullptr)
    {
        m_GeometryFence = device->GetGeometryJobFences().Allocate();
        GeometryJobInstruction job{};
        job.fence = m_GeometryFence;
        job.data = &build->geometry;
        job.dependency = m_BatchFence;
        job.vertexBuffer = m_VertexBuffer;
        job.vertexOffset = 0;
        job.vertexSize = static_cast<uint32_t>(size_t(vertexTotal) * sizeof(UIVertex));
        job.indexBuffer = m_IndexBuffer;
        job.indexOffset = 0;
        job.indexSize = static_cast<uint32_t>(size_t(indexTotal) * 2);
        device->ScheduleGeometryJobs(&CanvasBatchBuild::GeometryJob, &job, 1);
    }
    else
        ScheduleJobWithDependency(m_ReleaseFence, &CanvasBatchBuild::ReleaseJob, build, m_BatchFence);
}

void CanvasDrawData::WaitForJobs()
{
    if (!m_BatchFence.IsEmpty())
        SyncJobFence(m_BatchFence);
    if (m_GeometryFence != 0)
    {
        if (IsGfxDevice())
            GetGfxDevice().WaitOnGeometryJobFence(m_GeometryFence);
        m_GeometryFence = 0;
    }
    if (!m_ReleaseFence.IsEmpty())
        SyncJobFence(m_ReleaseFence);
}

void CanvasDrawData::Free()
{
    WaitForJobs();
    for (CanvasSubBatch& sub : m_SubBatches)
        if (sub.properties != nullptr)
            sub.properties->Release();
    std::vector<CanvasSubBatch>().swap(m_SubBatches);
    std::vector<CanvasDrawGroup>().swap(m_DrawGroups);
    m_SubBatchesInUse = 0;
    m_Bounds = EmptyCanvasBounds();
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_VertexBuffer != nullptr)
            device.DeleteBuffer(m_VertexBuffer);
        if (m_IndexBuffer != nullptr)
            device.DeleteBuffer(m_IndexBuffer);
    }
    m_VertexBuffer = nullptr;
    m_IndexBuffer = nullptr;
    m_VertexDeclaration = nullptr;
}
}  // namespace UI
