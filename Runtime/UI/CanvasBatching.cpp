#include "Runtime/UI/CanvasBatching.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
bool SubMeshInsideData(const SharedMeshData& data, const BatchElement& e)
{
    const uint64_t vertexEnd = uint64_t(e.firstVertex) + e.vertexCount;
    const uint64_t indexEnd = uint64_t(e.firstIndexByte) + uint64_t(e.indexCount) * 2;
    return vertexEnd <= data.m_VertexData.GetVertexCount() && indexEnd <= data.m_IndexBuffer.size() &&
           data.m_VertexData.HasChannel(kShaderChannelVertex) && data.m_VertexData.GetChannel(kShaderChannelVertex).format == kChannelFormatFloat &&
           data.m_VertexData.GetChannel(kShaderChannelVertex).dimension >= 3;
}

void MakeElement(const CanvasRenderRecord& record, int slot, const CanvasBatchBuild& build, BatchElement& e)
{
    const bool inSlots = slot < record.slotCount;
    e.record = &record;
    e.materialID = inSlots ? record.materialIDs[slot] : 0;
    e.textureID = record.textureID;
    e.meshData = record.meshData;
    if (inSlots)
    {
        const SubMesh& subMesh = record.subMeshes[slot];
        e.firstIndexByte = subMesh.firstByte;
        e.indexCount = subMesh.indexCount;
        e.firstVertex = subMesh.firstVertex;
        e.vertexCount = subMesh.vertexCount;
    }
    else
        e.firstIndexByte = e.indexCount = e.firstVertex = e.vertexCount = 0;
    e.elementIndex = 0;
    e.overlapA = record.overlapA;
    e.overlapB = record.overlapB;
    e.clipRect = record.clipRect;
    e.color = record.color;
    e.groupAlpha = record.groupAlpha;
    e.canvasBounds = record.canvasBounds;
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
    valid = valid && e.meshData != nullptr && e.vertexCount != 0 && e.indexCount != 0;
    valid = valid && !e.cull && record.groupAlpha > 0.0f && record.color.a > 0.0f;
    valid = valid && SubMeshInsideData(*e.meshData, e);
    valid = valid && IsLiveMaterial(build, e.materialID);
    e.valid = valid ? 1 : 0;
    if (valid)
        e.meshData->AddRef();
    else
        e.meshData = nullptr;
}

// The cells of 120 x 120 units the sort job keeps its entries in: an open-addressed table of
// cells, each a list of chunks of entries in insertion order (a chunk's entries side by side, so a
// cell is read in runs). Emptying it is a new generation.
class CanvasGrid
{
public:
    struct Entry
    {
        Vector4f a;  // the overlap rectangle's A: tested against a newcomer's B
        int32_t element;
        int32_t depth;
    };

    ~CanvasGrid()
    {
        FreeJobArray(m_Cells);
        FreeJobArray(m_Chunks);
    }

    // Room for about this many entries, so that a build rarely grows the arrays.
    void Reserve(uint32_t entries)
    {
        const uint32_t chunks = entries / kChunkEntries * 2 + 16;
        if (chunks > m_ChunkCapacity)
            GrowChunks(chunks);
    }

    void Clear()
    {
        ++m_Generation;
        m_CellCount = 0;
        m_ChunkCount = 0;
    }

    // The cells an element covers: x from x0 up to x1, y likewise.
    struct Range
    {
        int32_t x0, x1, y0, y1;
    };

    // False when the element covers too many cells, or its bounds are not finite (the caller
    // orders it as a barrier).
    static bool CellRange(const BatchElement& e, Range& r) { return CellRange(e, r.x0, r.x1, r.y0, r.y1); }

    // The depth the element gets among the entries of the cells it covers, its entry then added
    // to each.
    int32_t Place(const BatchElement* elements, const BatchElement& e, const Range& r)
    {
        const int32_t x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
        const uint32_t covered = static_cast<uint32_t>(x1 - x0) * static_cast<uint32_t>(y1 - y0);
        while ((m_CellCount + covered) * 2 > m_Capacity)
            Grow();
        int32_t best = 0;
        const Vector4f& b = e.overlapB;
        // The cells found are kept for the appends (the table does not move while they are
        // made; only the chunks do), for the few cells an element usually covers.
        constexpr uint32_t kKept = 16;
        Cell* kept[kKept];
        uint32_t keptCount = 0;
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y)
            {
                Cell* cell = &FindOrAdd(x, y);
                if (covered <= kKept)
                    kept[keptCount++] = cell;
                int32_t m = -1, first = -1;
                for (int32_t c = cell->head; c >= 0; c = m_Chunks[c].next)
                {
                    const Chunk& chunk = m_Chunks[c];
                    if (!Overlaps(b, chunk.lowest))
                        continue;
                    for (int32_t i = 0; i < chunk.count; ++i)
                    {
                        // Overlap is symmetric: one comparison of e's B with the entry's A, four
                        // components at once (most entries miss: no branch to mispredict).
                        const Entry& entry = chunk.entries[i];
                        if (Overlaps(b, entry.a) && entry.depth > m)
                        {
                            m = entry.depth;
                            first = entry.element;
                        }
                    }
                }
                if (m < 0)
                    continue;
                const int32_t answer = SameBatchState(elements[first], e) ? m : m + 1;
                best = std::max(best, answer);
            }
        const Entry entry{e.overlapA, e.elementIndex, best};
        if (covered <= kKept)
            for (uint32_t i = 0; i < keptCount; ++i)
                Append(*kept[i], entry);
        else
            for (int32_t x = x0; x < x1; ++x)
                for (int32_t y = y0; y < y1; ++y)
                    Append(FindOrAdd(x, y), entry);
        return best;
    }

private:
    static bool Overlaps(const Vector4f& b, const Vector4f& a)
    {
#if defined(__SSE2__)
        return _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(&b.x), _mm_loadu_ps(&a.x))) == 0xF;
#else
        return CanvasRectsOverlap(b, a);
#endif
    }

    static constexpr int32_t kChunkEntries = 16;
    struct Chunk
    {
        Entry entries[kChunkEntries];
        // The least of the entries' A, component by component: a B not above it overlaps none.
        Vector4f lowest;
        int32_t count;
        int32_t next;
    };
    struct Cell
    {
        int32_t x, y;
        int32_t head, tail;  // chunks
        uint32_t generation;
    };

    static bool CellRange(const BatchElement& e, int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1)
    {
        const double minX = e.overlapA.x, minY = e.overlapA.y, maxX = e.overlapB.x, maxY = e.overlapB.y;
        if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY))
            return false;
        constexpr double kInverse = 1.0 / kGridCellSize;
        const double qx0 = minX * kInverse, qx1 = maxX * kInverse, qy0 = minY * kInverse, qy1 = maxY * kInverse;
        if (qx0 < -1e9 || qx1 > 1e9 || qy0 < -1e9 || qy1 > 1e9 || qx1 < -1e9 || qx0 > 1e9 || qy1 < -1e9 || qy0 > 1e9)
            return false;
        // Floor and ceiling of v / 120 from the product's, set right by exact multiples (a cell
        // index times 120 is exact in a double): the same cells as dividing would give.
        auto floorOf = [](double q, double v) {
            int64_t t = static_cast<int64_t>(q);
            if (static_cast<double>(t) > q)
                --t;
            if (static_cast<double>(t) * kGridCellSize > v)
                --t;
            else if (static_cast<double>(t + 1) * kGridCellSize <= v)
                ++t;
            return t;
        };
        auto ceilOf = [](double q, double v) {
            int64_t t = static_cast<int64_t>(q);
            if (static_cast<double>(t) < q)
                ++t;
            if (static_cast<double>(t) * kGridCellSize < v)
                ++t;
            else if (static_cast<double>(t - 1) * kGridCellSize >= v)
                --t;
            return t;
        };
        const int64_t fx0 = floorOf(qx0, minX), fx1 = ceilOf(qx1, maxX), fy0 = floorOf(qy0, minY), fy1 = ceilOf(qy1, maxY);
        const double nx = static_cast<double>(std::max<int64_t>(0, fx1 - fx0)), ny = static_cast<double>(std::max<int64_t>(0, fy1 - fy0));
        if (nx * ny > kMaxGridCellsPerElement)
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

    // The table has room: Place grew it for every cell it covers.
    Cell& FindOrAdd(int32_t x, int32_t y)
    {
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
        m_Cells = cells;
        m_Capacity = capacity;
        m_CellCount = 0;
        for (uint32_t i = 0; i < oldCapacity; ++i)
            if (old[i].generation == m_Generation)
            {
                Cell& moved = Slot(old[i].x, old[i].y);
                moved = old[i];
                ++m_CellCount;
            }
        FreeJobArray(old);
    }

    // A free slot for a cell known to be missing (the table is being rebuilt).
    Cell& Slot(int32_t x, int32_t y)
    {
        for (uint32_t i = Hash(x, y) & (m_Capacity - 1);; i = (i + 1) & (m_Capacity - 1))
            if (m_Cells[i].generation != m_Generation)
                return m_Cells[i];
    }

    void GrowChunks(uint32_t capacity)
    {
        Chunk* chunks = AllocateJobArray<Chunk>(capacity);
        if (m_ChunkCount != 0)
            std::memcpy(static_cast<void*>(chunks), m_Chunks, sizeof(Chunk) * m_ChunkCount);
        FreeJobArray(m_Chunks);
        m_Chunks = chunks;
        m_ChunkCapacity = capacity;
    }

    void Append(Cell& cell, const Entry& entry)
    {
        if (cell.tail < 0 || m_Chunks[cell.tail].count == kChunkEntries)
        {
            if (m_ChunkCount == m_ChunkCapacity)
                GrowChunks(m_ChunkCapacity == 0 ? 64 : m_ChunkCapacity * 2);
            const int32_t index = static_cast<int32_t>(m_ChunkCount++);
            m_Chunks[index].count = 0;
            m_Chunks[index].lowest = entry.a;
            m_Chunks[index].next = -1;
            if (cell.tail >= 0)
                m_Chunks[cell.tail].next = index;
            else
                cell.head = index;
            cell.tail = index;
        }
        Chunk& chunk = m_Chunks[cell.tail];
        chunk.entries[chunk.count++] = entry;
        for (int i = 0; i < 4; ++i)
            chunk.lowest[i] = std::min(chunk.lowest[i], entry.a[i]);
    }

    Cell* m_Cells = nullptr;
    uint32_t m_Capacity = 0;
    uint32_t m_CellCount = 0;
    uint32_t m_Generation = 1;  // 0 is never current: a fresh table is empty
    Chunk* m_Chunks = nullptr;
    uint32_t m_ChunkCount = 0;
    uint32_t m_ChunkCapacity = 0;
};

// The drawing order: depth, material (signed), texture (unsigned), element. The records come in
// element order, so a stable sort on the first three keeps the fourth: a least-significant-byte
// radix sort over their twelve bytes, passing over the bytes every record shares (a canvas has few
// depths, materials and textures, so most bytes are alike).
uint32_t SortKeyWord(const BatchSortRecord& r, int word)
{
    switch (word)
    {
        case 0: return r.textureID;
        case 1: return uint32_t(r.materialID) ^ 0x80000000u;
        default: return uint32_t(r.depth) ^ 0x80000000u;
    }
}

void RadixSortRecords(BatchSortRecord* records, uint32_t n)
{
    constexpr int kBytes = 12;
    // The bits in which some record differs from the first: only those bytes are sorted on.
    uint32_t differ[3] = {0, 0, 0};
    for (uint32_t i = 1; i < n; ++i)
        for (int w = 0; w < 3; ++w)
            differ[w] |= SortKeyWord(records[i], w) ^ SortKeyWord(records[0], w);
    BatchSortRecord* scratch = nullptr;
    BatchSortRecord* from = records;
    uint32_t count[256];
    for (int b = 0; b < kBytes; ++b)
    {
        const int word = b / 4;
        const uint32_t shift = 8 * (b % 4);
        if (((differ[word] >> shift) & 0xFF) == 0)
            continue;
        if (scratch == nullptr)
            scratch = AllocateJobArray<BatchSortRecord>(n);
        BatchSortRecord* to = from == records ? scratch : records;
        std::memset(count, 0, sizeof(count));
        for (uint32_t i = 0; i < n; ++i)
            ++count[(SortKeyWord(from[i], word) >> shift) & 0xFF];
        uint32_t offset = 0;
        for (uint32_t& c : count)
        {
            const uint32_t here = c;
            c = offset;
            offset += here;
        }
        for (uint32_t i = 0; i < n; ++i)
            to[count[(SortKeyWord(from[i], word) >> shift) & 0xFF]++] = from[i];
        from = to;
    }
    if (from != records)
        std::memcpy(static_cast<void*>(records), from, sizeof(BatchSortRecord) * n);
    FreeJobArray(scratch);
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

// A mesh's channel streams from its vertex 0, each when the mesh has it in a format read here
// (position always: an element is valid only with float positions).
struct MeshStreams
{
    const SharedMeshData* mesh = nullptr;
    const uint8_t *positions = nullptr, *normals = nullptr, *colors = nullptr, *uv0 = nullptr, *uv1 = nullptr, *tangents = nullptr;
    uint32_t positionStride = 0, normalStride = 0, colorStride = 0, uv0Stride = 0, uv1Stride = 0, tangentStride = 0;

    void Resolve(const SharedMeshData& data);
};

// A channel's stream from the item's first vertex, when the mesh has it in a format read here.
const uint8_t* ChannelStream(const VertexData& data, int channel, uint8_t format, uint8_t minDimension, uint32_t firstVertex, uint32_t& stride)
{
    if (!data.HasChannel(channel))
        return nullptr;
    const ChannelInfo& info = data.GetChannel(channel);
    if (info.format != format || info.dimension < minDimension)
        return nullptr;
    if (data.GetDataPtr() == nullptr)
        return nullptr;
    const StreamInfo& stream = data.GetStream(info.stream);
    stride = stream.stride;
    return data.GetDataPtr() + stream.offset + size_t(firstVertex) * stream.stride + info.offset;
}
void MeshStreams::Resolve(const SharedMeshData& data)
{
    mesh = &data;
    const VertexData& v = data.m_VertexData;
    positions = ChannelStream(v, kShaderChannelVertex, kChannelFormatFloat, 3, 0, positionStride);
    normals = ChannelStream(v, kShaderChannelNormal, kChannelFormatFloat, 3, 0, normalStride);
    colors = ChannelStream(v, kShaderChannelColor, kChannelFormatColor, 4, 0, colorStride);
    uv0 = ChannelStream(v, kShaderChannelTexCoord0, kChannelFormatFloat, 2, 0, uv0Stride);
    uv1 = ChannelStream(v, kShaderChannelTexCoord0 + 1, kChannelFormatFloat, 2, 0, uv1Stride);
    tangents = ChannelStream(v, kShaderChannelTangent, kChannelFormatFloat, 4, 0, tangentStride);
}

// An item's vertex streams (from its first vertex) and what its missing channels give.
struct ItemVertexSource
{
    const uint8_t *positions, *normals, *colors, *uv0, *uv1, *tangents;
    uint32_t positionStride, normalStride, colorStride, uv0Stride, uv1Stride, tangentStride;
};
struct ItemVertexValues
{
    const float* m;  // 16, the item's matrix
    const float* n;  // 9, its axes normalised by the first one's length
    Vector3f defaultNormal, defaultTangent;
    ColorRGBA32 itemColor;
    ColorRGBAf tint;
    bool linear;
};

// One loop for each set of channels a mesh has (bit 0 normals, 1 colours, 2 uv0, 3 uv1, 4
// tangents): no test per vertex for what the whole item shares.
template<unsigned kChannels>
void WriteItemVertices(UIVertex* out, uint32_t vertexCount, const ItemVertexSource& s, const ItemVertexValues& c)
{
    const float* const m = c.m;
    const float* const n = c.n;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        UIVertex& o = out[v];
        float p[3];
        std::memcpy(p, s.positions + size_t(v) * s.positionStride, sizeof(p));
        o.position = Vector3f(m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                              m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]);
        if constexpr ((kChannels & 1) != 0)
        {
            Vector3f normal;
            std::memcpy(&normal, s.normals + size_t(v) * s.normalStride, sizeof(normal));
            o.normal = TransformNormal(n, normal);
        }
        else
            o.normal = c.defaultNormal;
        if constexpr ((kChannels & 2) != 0)
        {
            const uint8_t* b = s.colors + size_t(v) * s.colorStride;
            float rgba[4] = {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
            if (c.linear)
                for (int i = 0; i < 3; ++i)
                    rgba[i] = CanvasGammaToLinear(rgba[i]);
            for (int i = 0; i < 4; ++i)
                o.color[i] = ColorByte(rgba[i] * c.tint[i]);
        }
        else
            std::memcpy(o.color, &c.itemColor, sizeof(o.color));
        if constexpr ((kChannels & 4) != 0)
            std::memcpy(&o.uv0, s.uv0 + size_t(v) * s.uv0Stride, sizeof(o.uv0));
        else
            o.uv0 = Vector2f(0.0f, 0.0f);
        if constexpr ((kChannels & 8) != 0)
            std::memcpy(&o.uv1, s.uv1 + size_t(v) * s.uv1Stride, sizeof(o.uv1));
        else
            o.uv1 = Vector2f(0.0f, 0.0f);
        if constexpr ((kChannels & 16) != 0)
        {
            Vector4f tangent;
            std::memcpy(&tangent, s.tangents + size_t(v) * s.tangentStride, sizeof(tangent));
            const Vector3f t = TransformNormal(n, Vector3f(tangent.x, tangent.y, tangent.z));
            o.tangent = Vector4f(t.x, t.y, t.z, tangent.w);
        }
        else
            o.tangent = Vector4f(c.defaultTangent.x, c.defaultTangent.y, c.defaultTangent.z, -1.0f);
    }
}

using WriteItemVerticesFunc = void (*)(UIVertex*, uint32_t, const ItemVertexSource&, const ItemVertexValues&);
template<unsigned... kAll>
constexpr std::array<WriteItemVerticesFunc, sizeof...(kAll)> MakeVertexWriters(std::integer_sequence<unsigned, kAll...>)
{
    return {&WriteItemVertices<kAll>...};
}
constexpr std::array<WriteItemVerticesFunc, 32> kWriteItemVertices = MakeVertexWriters(std::make_integer_sequence<unsigned, 32>());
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
    BatchElement* out = build.elements + block.first;
    // Counted here and stored once: the blocks' records share cache lines.
    uint32_t count = 0, vertices = 0, indices = 0;
    for (uint32_t r = first; r < last; ++r)
    {
        // The mesh records are spread over the heap: asked for a few records ahead.
        if (r + 4 < last && build.records[r + 4].meshData != nullptr)
            __builtin_prefetch(build.records[r + 4].meshData);
        const CanvasRenderRecord& record = build.records[r];
        const int slots = std::clamp(record.slotCount, 1, kCanvasMaxSlots);
        for (int k = 0; k < slots; ++k)
        {
            BatchElement& e = out[count];
            MakeElement(record, k, build, e);
            if (!e.valid)
                continue;
            ++count;
            vertices += e.vertexCount;
            indices += e.indexCount;
        }
    }
    block.count = count;
    block.vertices = vertices;
    block.indices = indices;
}

void CanvasBatchBuild::CombineJob(void* data)
{
    CanvasBatchBuild& build = *static_cast<CanvasBatchBuild*>(data);
    uint32_t count = 0;
    for (uint32_t b = 0; b < build.blockCount; ++b)
    {
        const Block& block = build.blocks[b];
        if (block.count != 0 && block.first != count)
            std::memmove(static_cast<void*>(build.elements + count), build.elements + block.first, sizeof(BatchElement) * block.count);
        count += block.count;
    }
    build.elementCount = count;
    build.combined = true;
    for (uint32_t i = 0; i < count; ++i)
        build.elements[i].elementIndex = static_cast<int32_t>(i);
}

void SortBatchElements(const BatchElement* elements, uint32_t n, BatchSortRecord* sorted)
{
    CanvasGrid grid;
    grid.Reserve(n);
    int32_t base = 0, j = 0;
    bool inBarrierRun = false;
    for (uint32_t i = 0; i < n; ++i)
    {
        const BatchElement& e = elements[i];
        int32_t depth = 0;
        CanvasGrid::Range cells;
        const bool barrier = !e.flat || e.nestedCanvasMarker || !CanvasGrid::CellRange(e, cells);
        if (!barrier)
        {
            if (inBarrierRun)
            {
                grid.Clear();
                base = j + 1;
                j = base;
                inBarrierRun = false;
            }
            depth = base + grid.Place(elements, e, cells);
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
    if (n != 0)
        RadixSortRecords(sorted, n);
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
    auto elementAt = [&build](uint32_t i) -> BatchElement& { return build.elements[build.sortRecords[i].elementIndex]; };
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
                if (!firstOfSub && subVertices + g.vertexCount > kMaxSubBatchVertices)
                    break;
                firstOfSub = false;
                ++i;
                // What the buffers were sized for bounds what is written.
                if (uint64_t(verticesWritten) + g.vertexCount > build.vertexCapacity || uint64_t(indicesWritten) + g.indexCount > build.indexCapacity)
                    continue;
                BatchDrawItem& item = build.items[build.itemCount++];
                item.meshData = g.meshData;
                elementAt(i - 1).meshData = nullptr;
                item.firstVertex = g.firstVertex;
                item.vertexCount = g.vertexCount;
                item.firstIndexByte = g.firstIndexByte;
                item.indexCount = g.indexCount;
                item.matrix = &g.record->matrix;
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
                subVertices += g.vertexCount;
                subIndices += g.indexCount;
                verticesWritten += g.vertexCount;
                indicesWritten += g.indexCount;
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
        MeshStreams streams;
        for (uint32_t k = 0; k < build.itemCount; ++k)
        {
            BatchDrawItem& item = build.items[k];
            if (!item.valid)
                continue;
            // Each element usually has a mesh of its own: the mesh records of the items four
            // ahead, and the vertices of those two ahead, are asked for while this one's are written.
            if (k + 4 < build.itemCount && build.items[k + 4].valid)
            {
                __builtin_prefetch(build.items[k + 4].meshData);
                __builtin_prefetch(build.items[k + 4].matrix);
            }
            if (k + 2 < build.itemCount && build.items[k + 2].valid)
            {
                const BatchDrawItem& next = build.items[k + 2];
                const VertexData& data = next.meshData->m_VertexData;
                if (data.GetDataPtr() != nullptr)
                    __builtin_prefetch(data.GetDataPtr() + size_t(next.firstVertex) * data.GetStream(0).stride);
                __builtin_prefetch(next.meshData->m_IndexBuffer.data() + next.firstIndexByte);
            }
            // Held locally: the vertex writes could alias the record's matrix and the item.
            float m[16];
            std::memcpy(m, item.matrix->GetPtr(), sizeof(m));
            const uint32_t vertexCount = item.vertexCount;
            float n[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
            const float axisLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            if (axisLength > 0.000001f)
            {
                const float inverse = 1.0f / axisLength;
                for (float& value : n)
                    value *= inverse;
            }
            // The mesh's streams, from its first vertex (resolved once for a run of items of one mesh).
            if (item.meshData != streams.mesh)
                streams.Resolve(*item.meshData);
            const size_t first = item.firstVertex;
            const uint8_t* positions = streams.positions + first * streams.positionStride;
            const uint8_t* normals = streams.normals != nullptr ? streams.normals + first * streams.normalStride : nullptr;
            const uint8_t* colors = streams.colors != nullptr ? streams.colors + first * streams.colorStride : nullptr;
            const uint8_t* uv0 = streams.uv0 != nullptr ? streams.uv0 + first * streams.uv0Stride : nullptr;
            const uint8_t* uv1 = streams.uv1 != nullptr ? streams.uv1 + first * streams.uv1Stride : nullptr;
            const uint8_t* tangents = streams.tangents != nullptr ? streams.tangents + first * streams.tangentStride : nullptr;
            const uint32_t positionStride = streams.positionStride, normalStride = streams.normalStride, colorStride = streams.colorStride;
            const uint32_t uv0Stride = streams.uv0Stride, uv1Stride = streams.uv1Stride, tangentStride = streams.tangentStride;
            // What a missing channel gives every vertex, worked out once: the item's colour, the
            // default normal and tangent turned.
            const ColorRGBA32 itemColor = ColorRGBAfToColorRGBA32(item.color);
            const Vector3f defaultNormal = TransformNormal(n, Vector3f(0.0f, 0.0f, -1.0f));
            const Vector3f defaultTangent = TransformNormal(n, Vector3f(1.0f, 0.0f, 0.0f));
            const ItemVertexSource source{positions, normals, colors, uv0, uv1, tangents, positionStride, normalStride, colorStride, uv0Stride,
                                          uv1Stride, tangentStride};
            const ItemVertexValues values{m, n, defaultNormal, defaultTangent, itemColor, item.color, build.linear};
            const unsigned channels = (normals != nullptr ? 1u : 0u) | (colors != nullptr ? 2u : 0u) | (uv0 != nullptr ? 4u : 0u) |
                                      (uv1 != nullptr ? 8u : 0u) | (tangents != nullptr ? 16u : 0u);
            kWriteItemVertices[channels](vertices + vertexCursor, vertexCount, source, values);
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
            // Released while its record is still in the cache, not in a pass of its own.
            item.meshData->Release();
            item.meshData = nullptr;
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
    auto release = [](BatchElement* elements, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            if (elements[i].meshData != nullptr)
                elements[i].meshData->Release();
    };
    if (build->combined)
        release(build->elements, build->elementCount);
    else
        for (uint32_t b = 0; b < build->blockCount; ++b)
            release(build->elements + build->blocks[b].first, build->blocks[b].count);
    // The items' references that were not written (no device, or a build stopped early).
    for (uint32_t k = 0; k < build->itemCount; ++k)
        if (build->items[k].meshData != nullptr)
            build->items[k].meshData->Release();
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

void CanvasDrawData::PrepareBuild(const CanvasRenderRecord* records, int32_t recordCount, CanvasBatchBuild& build)
{
    // The distinct ids (a short list searched in place, sorted once it grows) and room for every
    // slot of each block's records in one array, in one pass over the records.
    m_MaterialIDs.clear();
    int32_t lastID = 0;
    uint32_t capacity = 0;
    for (uint32_t b = 0; b < build.blockCount; ++b)
    {
        build.blocks[b] = CanvasBatchBuild::Block{capacity, 0, 0, 0};
        const uint32_t first = b * build.recordsPerBlock;
        const uint32_t last = b + 1 == build.blockCount ? static_cast<uint32_t>(recordCount) : std::min<uint32_t>(first + build.recordsPerBlock, static_cast<uint32_t>(recordCount));
        for (uint32_t r = first; r < last; ++r)
        {
            const int32_t slotCount = records[r].slotCount;
            capacity += static_cast<uint32_t>(std::clamp(slotCount, 1, kCanvasMaxSlots));
            const int slots = std::clamp(slotCount, 0, kCanvasMaxSlots);
            for (int k = 0; k < slots; ++k)
            {
                const int32_t id = records[r].materialIDs[k];
                if (id == 0 || id == lastID)
                    continue;
                lastID = id;
                if (m_MaterialIDs.size() < 32 && std::find(m_MaterialIDs.begin(), m_MaterialIDs.end(), id) != m_MaterialIDs.end())
                    continue;
                m_MaterialIDs.push_back(id);
            }
        }
    }
    build.elementCapacity = capacity;
    build.elements = AllocateJobArray<BatchElement>(capacity);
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
    build->blockCount = std::max<uint32_t>(1, ComputeJobBlockCount(static_cast<uint64_t>(recordCount), 1024));
    build->blockCount = std::min<uint32_t>(build->blockCount, 16);
    build->recordsPerBlock = (static_cast<uint32_t>(recordCount) + build->blockCount - 1) / build->blockCount;
    PrepareBuild(records, recordCount, *build);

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
