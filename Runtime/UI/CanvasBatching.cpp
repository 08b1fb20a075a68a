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
#include "Runtime/Graphics/MeshVertexFormat.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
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
constexpr uint32_t kMaxGridSlots = 1u << 22;
// A build up to these sizes runs its jobs on the caller.
constexpr uint32_t kInlineBuildRecords = 4096;
constexpr uint32_t kInlineBuildVertices = 16384;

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

[[gnu::always_inline]] inline bool CellsOf(const BatchElement& e, BatchCellRange& r, uint64_t& squares);

bool ClipValuesClose(float a, float b)
{
    const float d = std::fabs(a - b);
    return d <= kClipTolerance;  // false for NaN
}

[[maybe_unused]] void GrowBounds(MinMaxAABB& bounds, const MinMaxAABB& box);

#if defined(__SSE2__)
// The draw data's bounds grown by finite, non-empty boxes, kept in two registers (x, y, z and a
// lane of no meaning): the same values as GrowBounds.
struct BoundsGrowth
{
    __m128 min, max;

    explicit BoundsGrowth(const MinMaxAABB& bounds)
        : min(_mm_setr_ps(bounds.m_Min.x, bounds.m_Min.y, bounds.m_Min.z, 0.0f)), max(_mm_setr_ps(bounds.m_Max.x, bounds.m_Max.y, bounds.m_Max.z, 0.0f))
    {
    }

    void Grow(const MinMaxAABB& box)
    {
        static_assert(sizeof(MinMaxAABB) == 24, "two corners of three floats");
        const float* f = &box.m_Min.x;
        const __m128 low = _mm_loadu_ps(f);                                    // min x, y, z, max x
        const __m128 high = _mm_loadu_ps(f + 2);                               // min z, max x, y, z
        const __m128 top = _mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 2, 1));  // max x, y, z, z
        // Finite: v - v is 0 (NaN for infinities and NaN); not empty: min <= max on each axis.
        const __m128 zero = _mm_setzero_ps();
        const int finite = _mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(low, low), zero), _mm_cmpeq_ps(_mm_sub_ps(high, high), zero)));
        const int ordered = _mm_movemask_ps(_mm_cmple_ps(low, top));
        if (finite != 0xF || (ordered & 7) != 7)
            return;
        // std::min(bound, v) keeps the bound unless v is below it (so for equal zeros too).
        min = _mm_min_ps(low, min);
        max = _mm_max_ps(top, max);
    }

    void Store(MinMaxAABB& bounds) const
    {
        alignas(16) float lo[4], hi[4];
        _mm_store_ps(lo, min);
        _mm_store_ps(hi, max);
        bounds.m_Min = Vector3f(lo[0], lo[1], lo[2]);
        bounds.m_Max = Vector3f(hi[0], hi[1], hi[2]);
    }
};
#else
struct BoundsGrowth
{
    MinMaxAABB bounds;
    explicit BoundsGrowth(const MinMaxAABB& b) : bounds(b) {}
    void Grow(const MinMaxAABB& box) { GrowBounds(bounds, box); }
    void Store(MinMaxAABB& b) const { b = bounds; }
};
#endif

[[maybe_unused]] void GrowBounds(MinMaxAABB& bounds, const MinMaxAABB& box)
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
    // When every id the records name is live, any id but 0 is.
    return id != 0 && (build.allMaterialsLive || std::binary_search(build.liveMaterials, build.liveMaterials + build.liveMaterialCount, id));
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

void PrefetchRecordHead(const CanvasRenderRecord& record)
{
    const char* head = reinterpret_cast<const char*>(&record);
    const char* end = reinterpret_cast<const char*>(&record.subMeshes[1]);
    for (const char* p = head; p < end; p += 64)
        __builtin_prefetch(p);
    __builtin_prefetch(end - 1);
}

// CellsOf, or what the memo kept for the same corners.
[[gnu::always_inline]] inline bool MemoCellsOf(BatchElement& e, BatchCellMemo& memo)
{
    uint32_t key[4];
    std::memcpy(key, &e.overlapA.x, 8);
    std::memcpy(key + 2, &e.overlapB.x, 8);
    if (memo.state != 0 && std::memcmp(key, memo.key, sizeof(key)) == 0)
    {
        if (memo.state != 1)
            return false;
        e.cells = memo.cells;
        e.subCells = memo.subCells;
        return true;
    }
    const bool gridded = CellsOf(e, e.cells, e.subCells);
    std::memcpy(memo.key, key, sizeof(key));
    memo.cells = gridded ? e.cells : BatchCellRange{0, 0, 0, 0};
    memo.subCells = e.subCells;
    memo.state = gridded ? 1 : 2;
    return gridded;
}

void MakeElement(const CanvasRenderRecord& record, int slot, const CanvasBatchBuild& build, BatchElement& e, BatchCellMemo& memo)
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
    e.alphaOnlyTexture = record.alphaOnlyTexture;
    e.clipEnabled = record.clipEnabled;
    e.nestedCanvasMarker = record.nestedCanvasMarker;
    e.flat = record.flat;
    e.cull = record.cull;
    if (e.nestedCanvasMarker)
    {
        e.valid = 1;
        e.gridded = 0;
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
    {
        if (build.holdsMeshReferences)
            e.meshData->AddRef();
        e.subCells = ~uint64_t(0);
        e.gridded = e.flat && !e.nestedCanvasMarker && MemoCellsOf(e, memo) ? 1 : 0;
    }
    else
        e.meshData = nullptr;
}

#if !defined(__SSE2__)
// floor(v / 120) and ceil(v / 120) for |v| <= 1.2e11: the product by the reciprocal, corrected by
// one where it rounded across a multiple of 120 (the multiples are exact in double). No division.
constexpr double kInverseGridCellSize = 1.0 / 120.0;

int32_t FloorToCell(double v)
{
    const double q = v * kInverseGridCellSize;
    int32_t t = static_cast<int32_t>(q);
    if (static_cast<double>(t) > q)
        --t;
    if (static_cast<double>(t) * 120.0 > v)
        --t;
    else if (static_cast<double>(t + 1) * 120.0 <= v)
        ++t;
    return t;
}

int32_t CeilToCell(double v)
{
    const double q = v * kInverseGridCellSize;
    int32_t t = static_cast<int32_t>(q);
    if (static_cast<double>(t) < q)
        ++t;
    if (static_cast<double>(t - 1) * 120.0 >= v)
        --t;
    else if (static_cast<double>(t) * 120.0 < v)
        ++t;
    return t;
}

#endif

// The cells of 120 x 120 units the sort job keeps its entries in. A first pass finds the cells of
// every grid element and counts what each cell will hold; each cell then has its own run of slots,
// so its entries lie side by side in insertion order, four to a block (their overlap corners a
// register each: a newcomer is tested against four entries at once). Emptying the grid starts a
// new generation: a cell of an older one is empty when next visited.
class CanvasGrid
{
public:
    using Range = BatchCellRange;

    ~CanvasGrid()
    {
        FreeJobArray(m_Keys);
        FreeJobArray(m_Cells);
        FreeJobArray(m_Blocks);
    }

    static uint32_t CoveredCells(const Range& r) { return static_cast<uint32_t>(r.x1 - r.x0) * static_cast<uint32_t>(r.y1 - r.y0); }

    // First pass: the cell (x, y) will take one more entry. Returns the cell's number.
    uint32_t Count(int32_t x, int32_t y)
    {
        if (x == m_LastX && y == m_LastY && m_LastCell != kNone)
        {
            ++m_Cells[m_LastCell].count;
            return m_LastCell;
        }
        if ((m_CellCount + 1) * 2 > m_KeyCapacity)
            GrowKeys();
        Key* key = nullptr;
        for (uint32_t i = Hash(x, y) & (m_KeyCapacity - 1);; i = (i + 1) & (m_KeyCapacity - 1))
        {
            key = &m_Keys[i];
            if (key->cell == kNone)
            {
                if (m_CellCount == m_CellCapacity)
                    GrowCells();
                *key = Key{x, y, m_CellCount};
                m_Cells[m_CellCount] = Cell{0, 0, 0, 0, 0};
                ++m_CellCount;
                break;
            }
            if (key->x == x && key->y == y)
                break;
        }
        m_LastX = x;
        m_LastY = y;
        m_LastCell = key->cell;
        ++m_Cells[key->cell].count;
        return key->cell;
    }

    // After the first pass: each cell's run of slots, starting a block of four.
    void Lay()
    {
        uint32_t slot = 0;
        for (uint32_t c = 0; c < m_CellCount; ++c)
        {
            Cell& cell = m_Cells[c];
            cell.begin = cell.end = slot;
            slot += (cell.count + 3) & ~3u;
        }
        m_BlockCount = slot / 4;
        // Lanes past a cell's last entry are never written; the scan masks them off.
        m_Blocks = AllocateJobArray<EntryBlock>(m_BlockCount);
    }

    // A cell counted in the first pass.
    uint32_t Find(int32_t x, int32_t y) const
    {
        for (uint32_t i = Hash(x, y) & (m_KeyCapacity - 1);; i = (i + 1) & (m_KeyCapacity - 1))
            if (m_Keys[i].x == x && m_Keys[i].y == y && m_Keys[i].cell != kNone)
                return m_Keys[i].cell;
    }

    void Clear() { ++m_Generation; }

    // The cell's answer for a newcomer with corner B: the greatest depth among its entries that
    // overlap B and the first entry with it (depth -1 when none does).
    void Query(uint32_t c, const Vector4f& b, int32_t& depth, int32_t& element)
    {
        const Cell& cell = Current(c);
        int32_t m = -1, first = -1;
        const uint32_t end = cell.end;
#if defined(__SSE2__)
        const __m128 bx = _mm_set1_ps(b.x), by = _mm_set1_ps(b.y), bz = _mm_set1_ps(b.z), bw = _mm_set1_ps(b.w);
        // The cell's first block may start with entries of an older generation.
        uint32_t lanes = (0xFu << (cell.begin & 3u)) & 0xFu;
        for (uint32_t k = cell.begin & ~3u; k < end; k += 4, lanes = 0xFu)
        {
            // Overlap is symmetric: one comparison of the newcomer's B with each entry's A, four
            // entries at once; most miss, and a block that misses costs one branch.
            const EntryBlock& block = m_Blocks[k >> 2];
            const __m128 hit = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(bx, _mm_load_ps(block.ax)), _mm_cmpgt_ps(by, _mm_load_ps(block.ay))),
                                          _mm_and_ps(_mm_cmpgt_ps(bz, _mm_load_ps(block.az)), _mm_cmpgt_ps(bw, _mm_load_ps(block.aw))));
            uint32_t mask = static_cast<uint32_t>(_mm_movemask_ps(hit)) & lanes;
            if (mask == 0)
                continue;
            if (end - k < 4)
                mask &= (1u << (end - k)) - 1u;
            while (mask != 0)
            {
                const uint32_t lane = static_cast<uint32_t>(__builtin_ctz(mask));
                mask &= mask - 1u;
                if (block.depth[lane] > m)
                {
                    m = block.depth[lane];
                    first = block.element[lane];
                }
            }
        }
#else
        for (uint32_t k = cell.begin; k < end; ++k)
        {
            const EntryBlock& block = m_Blocks[k >> 2];
            const uint32_t lane = k & 3u;
            if (b.x > block.ax[lane] && b.y > block.ay[lane] && b.z > block.az[lane] && b.w > block.aw[lane] && block.depth[lane] > m)
            {
                m = block.depth[lane];
                first = block.element[lane];
            }
        }
#endif
        depth = m;
        element = first;
    }

    // Whether an entry may overlap a newcomer with the given sub-cell mask: two rectangles with
    // insides that overlap share a point inside both, and so a sub-cell of both masks.
    bool MayOverlap(uint32_t c, uint64_t subCells) { return (Current(c).occupied & subCells) != 0; }

    // An entry appended to the cell (it was counted for it in the first pass, and the cell
    // queried in this generation).
    void Append(uint32_t c, const Vector4f& a, int32_t element, int32_t depth, uint64_t subCells)
    {
        Cell& cell = m_Cells[c];
        cell.occupied |= subCells;
        const uint32_t slot = cell.end++;
        EntryBlock& block = m_Blocks[slot >> 2];
        const uint32_t lane = slot & 3u;
        block.ax[lane] = a.x;
        block.ay[lane] = a.y;
        block.az[lane] = a.z;
        block.aw[lane] = a.w;
        block.depth[lane] = depth;
        block.element[lane] = element;
    }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    struct Key
    {
        int32_t x, y;
        uint32_t cell;
    };
    struct Cell
    {
        uint32_t begin, end;  // the slots of the current generation's entries
        uint32_t count;       // counted in the first pass
        uint32_t generation;
        uint64_t occupied;    // the sub-cells the entries' masks name
    };

    // A cell of an older generation is emptied when first visited.
    Cell& Current(uint32_t c)
    {
        Cell& cell = m_Cells[c];
        if (cell.generation != m_Generation)
        {
            cell.begin = cell.end;
            cell.generation = m_Generation;
            cell.occupied = 0;
        }
        return cell;
    }

    static uint32_t Hash(int32_t x, int32_t y)
    {
        uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ (static_cast<uint32_t>(y) * 0x85EBCA77u);
        h ^= h >> 15;
        return h * 0x2C1B3C6Du;
    }

    void GrowKeys()
    {
        const uint32_t capacity = m_KeyCapacity == 0 ? 256 : m_KeyCapacity * 2;
        Key* keys = AllocateJobArray<Key>(capacity);
        for (uint32_t i = 0; i < capacity; ++i)
            keys[i] = Key{0, 0, kNone};
        for (uint32_t i = 0; i < m_KeyCapacity; ++i)
            if (m_Keys[i].cell != kNone)
                for (uint32_t k = Hash(m_Keys[i].x, m_Keys[i].y) & (capacity - 1);; k = (k + 1) & (capacity - 1))
                    if (keys[k].cell == kNone)
                    {
                        keys[k] = m_Keys[i];
                        break;
                    }
        FreeJobArray(m_Keys);
        m_Keys = keys;
        m_KeyCapacity = capacity;
    }

    void GrowCells()
    {
        const uint32_t capacity = m_CellCapacity == 0 ? 128 : m_CellCapacity * 2;
        Cell* cells = AllocateJobArray<Cell>(capacity);
        if (m_CellCount != 0)
            std::memcpy(static_cast<void*>(cells), m_Cells, sizeof(Cell) * m_CellCount);
        FreeJobArray(m_Cells);
        m_Cells = cells;
        m_CellCapacity = capacity;
    }

    Key* m_Keys = nullptr;
    uint32_t m_KeyCapacity = 0;
    Cell* m_Cells = nullptr;
    uint32_t m_CellCount = 0;
    uint32_t m_CellCapacity = 0;
    int32_t m_LastX = 0, m_LastY = 0;
    uint32_t m_LastCell = kNone;
    uint32_t m_Generation = 0;
    // Four entries side by side: the x, y, z and w of their A, their depths and elements.
    struct alignas(16) EntryBlock
    {
        float ax[4], ay[4], az[4], aw[4];
        int32_t depth[4];
        int32_t element[4];
    };
    EntryBlock* m_Blocks = nullptr;
    uint32_t m_BlockCount = 0;
};

// The drawing order: depth, material (signed), texture (unsigned), element. The records come in
// element order, so a stable sort on the first three keeps the fourth: a least-significant-byte
// radix sort over their twelve bytes, passing over the bytes every record shares (a canvas has few
// depths, materials and textures, so most bytes are alike).
template<int kWord>
uint32_t SortKeyWord(const BatchSortRecord& r)
{
    if constexpr (kWord == 0)
        return r.textureID;
    else if constexpr (kWord == 1)
        return uint32_t(r.materialID) ^ 0x80000000u;
    else
        return uint32_t(r.depth) ^ 0x80000000u;
}

// The bits in which some record's key words differ from the first record's: kept up while the
// records are made, so the sort needs no pass of its own to find them.
struct SortKeyDifference
{
    uint32_t words[3] = {0, 0, 0};
    uint32_t first[3] = {0, 0, 0};

    void Add(const BatchSortRecord& r, bool isFirst)
    {
        const uint32_t w[3] = {SortKeyWord<0>(r), SortKeyWord<1>(r), SortKeyWord<2>(r)};
        for (int k = 0; k < 3; ++k)
        {
            if (isFirst)
                first[k] = w[k];
            words[k] |= w[k] ^ first[k];
        }
    }
};

template<int kWord>
void RadixPass(const BatchSortRecord* from, BatchSortRecord* to, uint32_t n, uint32_t shift)
{
    uint32_t count[256];
    std::memset(count, 0, sizeof(count));
    for (uint32_t i = 0; i < n; ++i)
        ++count[(SortKeyWord<kWord>(from[i]) >> shift) & 0xFF];
    uint32_t offset = 0;
    for (uint32_t& c : count)
    {
        const uint32_t here = c;
        c = offset;
        offset += here;
    }
    for (uint32_t i = 0; i < n; ++i)
        to[count[(SortKeyWord<kWord>(from[i]) >> shift) & 0xFF]++] = from[i];
}

void RadixSortRecords(BatchSortRecord* records, uint32_t n, const SortKeyDifference& difference)
{
    constexpr int kBytes = 12;
    BatchSortRecord* scratch = nullptr;
    BatchSortRecord* from = records;
    for (int b = 0; b < kBytes; ++b)
    {
        const int word = b / 4;
        const uint32_t shift = 8 * (b % 4);
        if (((difference.words[word] >> shift) & 0xFF) == 0)
            continue;
        if (scratch == nullptr)
            scratch = AllocateJobArray<BatchSortRecord>(n);
        BatchSortRecord* to = from == records ? scratch : records;
        if (word == 0)
            RadixPass<0>(from, to, n, shift);
        else if (word == 1)
            RadixPass<1>(from, to, n, shift);
        else
            RadixPass<2>(from, to, n, shift);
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
    unsigned channels = 0;  // bit 0 normals, 1 colours, 2 uv0, 3 uv1, 4 tangents

    void Resolve(const SharedMeshData& data);

private:
    // The layout the streams were last found in, and each stream's distance from the data's start:
    // meshes of one layout (each element's own quad, say) only move the streams to their data.
    struct Layout
    {
        ChannelInfo channels[kShaderChannelCount];
        uint32_t streamOffsets[4];
        uint8_t streamStrides[4];
        uint32_t channelMask;
    };
    static void Take(const VertexData& v, Layout& layout);
    static bool SameLayout(const VertexData& v, const Layout& layout);
    void FindStreams(const VertexData& v);
    bool m_HaveLayout = false;
    Layout m_Layout{};
    const uint8_t* m_Data = nullptr;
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
void MeshStreams::Take(const VertexData& v, Layout& layout)
{
    std::memcpy(layout.channels, v.GetChannels(), sizeof(layout.channels));
    for (int i = 0; i < 4; ++i)
    {
        layout.streamOffsets[i] = v.GetStream(i).offset;
        layout.streamStrides[i] = v.GetStream(i).stride;
    }
    layout.channelMask = v.GetChannelMask();
}

// Compared where the mesh keeps it: no copy of the layout first.
bool MeshStreams::SameLayout(const VertexData& v, const Layout& layout)
{
    if (v.GetChannelMask() != layout.channelMask || std::memcmp(v.GetChannels(), layout.channels, sizeof(layout.channels)) != 0)
        return false;
    for (int i = 0; i < 4; ++i)
        if (v.GetStream(i).offset != layout.streamOffsets[i] || v.GetStream(i).stride != layout.streamStrides[i])
            return false;
    return true;
}

void MeshStreams::Resolve(const SharedMeshData& data)
{
    mesh = &data;
    const VertexData& v = data.m_VertexData;
    const uint8_t* start = v.GetDataPtr();
    if (m_HaveLayout && start != nullptr && SameLayout(v, m_Layout))
    {
        // The streams present are those the channel bits name (and positions in a valid mesh):
        // one test for the streams UI meshes lack.
        const uint8_t* const from = m_Data;
        const auto move = [start, from](const uint8_t*& stream) { stream = start + (stream - from); };
        if (positions != nullptr)
            move(positions);
        if ((channels & ~12u) != 0)
        {
            if ((channels & 1) != 0)
                move(normals);
            if ((channels & 2) != 0)
                move(colors);
            if ((channels & 16) != 0)
                move(tangents);
        }
        if ((channels & 4) != 0)
            move(uv0);
        if ((channels & 8) != 0)
            move(uv1);
        m_Data = start;
        return;
    }
    FindStreams(v);
    m_HaveLayout = start != nullptr;
    if (m_HaveLayout)
    {
        Take(v, m_Layout);
        m_Data = start;
    }
}

void MeshStreams::FindStreams(const VertexData& v)
{
    positions = ChannelStream(v, kShaderChannelVertex, kChannelFormatFloat, 3, 0, positionStride);
    normals = ChannelStream(v, kShaderChannelNormal, kChannelFormatFloat, 3, 0, normalStride);
    colors = ChannelStream(v, kShaderChannelColor, kChannelFormatColor, 4, 0, colorStride);
    uv0 = ChannelStream(v, kShaderChannelTexCoord0, kChannelFormatFloat, 2, 0, uv0Stride);
    uv1 = ChannelStream(v, kShaderChannelTexCoord0 + 1, kChannelFormatFloat, 2, 0, uv1Stride);
    tangents = ChannelStream(v, kShaderChannelTangent, kChannelFormatFloat, 4, 0, tangentStride);
    channels = (normals != nullptr ? 1u : 0u) | (colors != nullptr ? 2u : 0u) | (uv0 != nullptr ? 4u : 0u) | (uv1 != nullptr ? 8u : 0u) |
               (tangents != nullptr ? 16u : 0u);
}

// What an item's missing channels give.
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
void WriteItemVertices(UIVertex* out, uint32_t vertexCount, const MeshStreams& s, size_t first, const ItemVertexValues& c)
{
    const float* const m = c.m;
    const float* const n = c.n;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        UIVertex& o = out[v];
        float p[3];
        std::memcpy(p, s.positions + (first + v) * s.positionStride, sizeof(p));
        o.position = Vector3f(m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                              m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]);
        if constexpr ((kChannels & 1) != 0)
        {
            Vector3f normal;
            std::memcpy(&normal, s.normals + (first + v) * s.normalStride, sizeof(normal));
            o.normal = TransformNormal(n, normal);
        }
        else
            o.normal = c.defaultNormal;
        if constexpr ((kChannels & 2) != 0)
        {
            const uint8_t* b = s.colors + (first + v) * s.colorStride;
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
            std::memcpy(&o.uv0, s.uv0 + (first + v) * s.uv0Stride, sizeof(o.uv0));
        else
            o.uv0 = Vector2f(0.0f, 0.0f);
        if constexpr ((kChannels & 8) != 0)
            std::memcpy(&o.uv1, s.uv1 + (first + v) * s.uv1Stride, sizeof(o.uv1));
        else
            o.uv1 = Vector2f(0.0f, 0.0f);
        if constexpr ((kChannels & 16) != 0)
        {
            Vector4f tangent;
            std::memcpy(&tangent, s.tangents + (first + v) * s.tangentStride, sizeof(tangent));
            const Vector3f t = TransformNormal(n, Vector3f(tangent.x, tangent.y, tangent.z));
            o.tangent = Vector4f(t.x, t.y, t.z, tangent.w);
        }
        else
            o.tangent = Vector4f(c.defaultTangent.x, c.defaultTangent.y, c.defaultTangent.z, -1.0f);
    }
}

#if defined(__SSE2__)
// Meshes without normals, colours and tangents (what UI elements hand over): each vertex put
// together in four registers and written in four stores. The position is summed in the scalar
// loop's order, so the values are the same.
template<unsigned kChannels>
__attribute__((always_inline)) inline void WriteFlatItemVertices(UIVertex* out, uint32_t vertexCount, const MeshStreams& s, size_t first, const ItemVertexValues& c)
{
    static_assert((kChannels & (1u | 2u | 16u)) == 0, "no normals, colours or tangents");
    const float* const m = c.m;
    // Whole columns: the sum's fourth lane is never stored.
    const __m128 c0 = _mm_loadu_ps(m), c1 = _mm_loadu_ps(m + 4), c2 = _mm_loadu_ps(m + 8), c3 = _mm_loadu_ps(m + 12);
    float colorBits;
    std::memcpy(&colorBits, &c.itemColor, sizeof(colorBits));
    // Floats 3-5 (normal), 6 (colour), 11-14 (tangent) are the same for every vertex.
    const __m128 normalX = _mm_set1_ps(c.defaultNormal.x);
    const __m128 middle = _mm_setr_ps(c.defaultNormal.y, c.defaultNormal.z, colorBits, 0.0f);
    const __m128 tangentX = _mm_setr_ps(0.0f, 0.0f, 0.0f, c.defaultTangent.x);
    const __m128 tangentRest = _mm_setr_ps(c.defaultTangent.y, c.defaultTangent.z, -1.0f, 0.0f);
    // Held locally: the vector stores may alias anything.
    const size_t positionStride = s.positionStride, uv0Stride = s.uv0Stride, uv1Stride = s.uv1Stride;
    const uint8_t* positions = s.positions + first * positionStride;
    const uint8_t* uv0Stream = (kChannels & 4) != 0 ? s.uv0 + first * uv0Stride : nullptr;
    const uint8_t* uv1Stream = (kChannels & 8) != 0 ? s.uv1 + first * uv1Stride : nullptr;
    float* o = reinterpret_cast<float*>(out);
    for (uint32_t v = 0; v < vertexCount; ++v, positions += positionStride, o += 15)
    {
        float px, py, pz;
        std::memcpy(&px, positions, 4);
        std::memcpy(&py, positions + 4, 4);
        std::memcpy(&pz, positions + 8, 4);
        __m128 r = _mm_mul_ps(c0, _mm_set1_ps(px));
        r = _mm_add_ps(r, _mm_mul_ps(c1, _mm_set1_ps(py)));
        r = _mm_add_ps(r, _mm_mul_ps(c2, _mm_set1_ps(pz)));
        r = _mm_add_ps(r, c3);
        // [x y z nx]
        const __m128 zn = _mm_shuffle_ps(r, normalX, _MM_SHUFFLE(0, 0, 2, 2));
        const __m128 v0 = _mm_shuffle_ps(r, zn, _MM_SHUFFLE(2, 0, 1, 0));
        __m128 uv0 = _mm_setzero_ps(), uv1 = _mm_setzero_ps();
        if constexpr ((kChannels & 4) != 0)
        {
            double pair;
            std::memcpy(&pair, uv0Stream + size_t(v) * uv0Stride, sizeof(pair));
            uv0 = _mm_castpd_ps(_mm_set_sd(pair));
        }
        if constexpr ((kChannels & 8) != 0)
        {
            double pair;
            std::memcpy(&pair, uv1Stream + size_t(v) * uv1Stride, sizeof(pair));
            uv1 = _mm_castpd_ps(_mm_set_sd(pair));
        }
        // [ny nz colour u0x]
        const __m128 cu = _mm_shuffle_ps(middle, uv0, _MM_SHUFFLE(0, 0, 2, 2));
        const __m128 v1 = _mm_shuffle_ps(middle, cu, _MM_SHUFFLE(2, 0, 1, 0));
        // [u0y u1x u1y tx]
        const __m128 yx = _mm_shuffle_ps(uv0, uv1, _MM_SHUFFLE(0, 0, 1, 1));
        const __m128 ty = _mm_shuffle_ps(uv1, tangentX, _MM_SHUFFLE(3, 3, 1, 1));
        const __m128 v2 = _mm_shuffle_ps(yx, ty, _MM_SHUFFLE(2, 0, 2, 0));
        _mm_storeu_ps(o, v0);
        _mm_storeu_ps(o + 4, v1);
        _mm_storeu_ps(o + 8, v2);
        _mm_storel_pi(reinterpret_cast<__m64*>(o + 12), tangentRest);
        _mm_store_ss(o + 14, _mm_movehl_ps(tangentRest, tangentRest));
    }
}
#endif

using WriteItemVerticesFunc = void (*)(UIVertex*, uint32_t, const MeshStreams&, size_t, const ItemVertexValues&);
template<unsigned... kAll>
constexpr std::array<WriteItemVerticesFunc, sizeof...(kAll)> MakeVertexWriters(std::integer_sequence<unsigned, kAll...>)
{
    return {&WriteItemVertices<kAll>...};
}
constexpr std::array<WriteItemVerticesFunc, 32> kWriteItemVerticesScalar = MakeVertexWriters(std::make_integer_sequence<unsigned, 32>());
#if defined(__SSE2__)
constexpr std::array<WriteItemVerticesFunc, 32> WithFlatWriters()
{
    std::array<WriteItemVerticesFunc, 32> writers = kWriteItemVerticesScalar;
    writers[0] = &WriteFlatItemVertices<0>;
    writers[4] = &WriteFlatItemVertices<4>;
    writers[8] = &WriteFlatItemVertices<8>;
    writers[12] = &WriteFlatItemVertices<12>;
    return writers;
}
constexpr std::array<WriteItemVerticesFunc, 32> kWriteItemVertices = WithFlatWriters();
#else
constexpr std::array<WriteItemVerticesFunc, 32> kWriteItemVertices = kWriteItemVerticesScalar;
#endif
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

bool IsGridElement(const BatchElement& e, BatchCellRange& r)
{
    uint64_t squares;
    return e.flat && !e.nestedCanvasMarker && CellsOf(e, r, squares);
}

bool BatchCellRangeOf(const BatchElement& e, BatchCellRange& r)
{
    uint64_t squares;
    return CellsOf(e, r, squares);
}

uint64_t BatchSubCellMask(const BatchElement& e)
{
    BatchCellRange r;
    uint64_t squares = ~uint64_t(0);
    return CellsOf(e, r, squares) ? squares : ~uint64_t(0);
}

namespace
{
// Bits below k of a row of squares, and the bytes below row k.
constexpr uint64_t kColumnsBelow[9] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};
constexpr uint64_t kRowsBelow[9] = {0x0ull, 0xFFull, 0xFFFFull, 0xFFFFFFull, 0xFFFFFFFFull, 0xFFFFFFFFFFull, 0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFull,
                                    ~0ull};

// Columns lo[0] up to hi[0] of rows lo[1] up to hi[1], each within 0..8.
uint64_t SquaresOf(const int32_t lo[2], const int32_t hi[2])
{
    const uint64_t columns = kColumnsBelow[hi[0]] & ~kColumnsBelow[lo[0]];
    const uint64_t rows = kRowsBelow[hi[1]] & ~kRowsBelow[lo[1]];
    return (columns * 0x0101010101010101ull) & rows;
}

[[gnu::always_inline]] inline bool CellsOf(const BatchElement& e, BatchCellRange& r, uint64_t& squares)
{
#if defined(__SSE2__)
    const __m128d a = _mm_cvtps_pd(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&e.overlapA.x)));
    const __m128d b = _mm_cvtps_pd(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&e.overlapB.x)));
    const __m128d limit = _mm_set1_pd(1e9 * kGridCellSize), sign = _mm_set1_pd(-0.0);
    // Infinities and NaN fail too.
    const __m128d inRange = _mm_and_pd(_mm_cmple_pd(_mm_andnot_pd(sign, a), limit), _mm_cmple_pd(_mm_andnot_pd(sign, b), limit));
    if (_mm_movemask_pd(inRange) != 3)
        return false;
    // x and y side by side. A float's quotient by 15 in double is whole only when the float is a
    // multiple of 15, so rounding the quotient to a whole number (adding and taking away
    // 1.5 * 2^52, for magnitudes below 2^51) and stepping back past it floors or ceils exactly.
    const __m128d round = _mm_set1_pd(6755399441055744.0), one = _mm_set1_pd(1.0);
    const __m128d qa = _mm_div_pd(a, _mm_set1_pd(15.0)), qb = _mm_div_pd(b, _mm_set1_pd(15.0));
    __m128d squareA = _mm_sub_pd(_mm_add_pd(qa, round), round);
    squareA = _mm_sub_pd(squareA, _mm_and_pd(_mm_cmpgt_pd(squareA, qa), one));
    __m128d squareB = _mm_sub_pd(_mm_add_pd(qb, round), round);
    squareB = _mm_add_pd(squareB, _mm_and_pd(_mm_cmplt_pd(squareB, qb), one));
    // The cells of 120: those square numbers over 8 (exact), floored and ceiled again.
    const __m128d eighthA = _mm_mul_pd(squareA, _mm_set1_pd(0.125)), eighthB = _mm_mul_pd(squareB, _mm_set1_pd(0.125));
    __m128d cellA = _mm_sub_pd(_mm_add_pd(eighthA, round), round);
    cellA = _mm_sub_pd(cellA, _mm_and_pd(_mm_cmpgt_pd(cellA, eighthA), one));
    __m128d cellB = _mm_sub_pd(_mm_add_pd(eighthB, round), round);
    cellB = _mm_add_pd(cellB, _mm_and_pd(_mm_cmplt_pd(cellB, eighthB), one));
    alignas(16) int32_t lo[4], hi[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lo), _mm_cvttpd_epi32(cellA));
    _mm_store_si128(reinterpret_cast<__m128i*>(hi), _mm_cvttpd_epi32(cellB));
    const int32_t x0 = lo[0], y0 = lo[1];
    const int32_t x1 = std::max(x0, hi[0]), y1 = std::max(y0, hi[1]);
    // Both spans are below 2^31: their product fits in 64 bits.
    if (int64_t(x1 - x0) * int64_t(y1 - y0) > int64_t(kMaxGridCellsPerElement))
        return false;
    r = BatchCellRange{x0, x1, y0, y1};
    squares = ~uint64_t(0);
    // In one cell, with an inside: its squares from the cell's first, clamped to the cell (the
    // rectangle lies in it).
    if (x1 - x0 != 1 || y1 - y0 != 1 || _mm_movemask_pd(_mm_cmplt_pd(a, b)) != 3)
        return true;
    const __m128d base = _mm_mul_pd(cellA, _mm_set1_pd(8.0)), zero = _mm_setzero_pd(), eight = _mm_set1_pd(8.0);
    alignas(16) int32_t l[4], h[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(l), _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_sub_pd(squareA, base), zero), eight)));
    _mm_store_si128(reinterpret_cast<__m128i*>(h), _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_sub_pd(squareB, base), zero), eight)));
    squares = SquaresOf(l, h);
    return true;
#else
    // Coordinates up to 1.2e11 (cells up to 1e9) keep the cells in 32 bits; infinities and NaN
    // are turned away.
    const double ax = e.overlapA.x, ay = e.overlapA.y, bx = e.overlapB.x, by = e.overlapB.y;
    constexpr double kLimit = 1e9 * kGridCellSize;
    if (!(std::fabs(ax) <= kLimit && std::fabs(ay) <= kLimit && std::fabs(bx) <= kLimit && std::fabs(by) <= kLimit))
        return false;
    const int32_t x0 = FloorToCell(ax), y0 = FloorToCell(ay);
    const int32_t x1 = std::max(x0, CeilToCell(bx)), y1 = std::max(y0, CeilToCell(by));
    if (static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0) > kMaxGridCellsPerElement)
        return false;
    r = BatchCellRange{x0, x1, y0, y1};
    squares = ~uint64_t(0);
    if (x1 - x0 != 1 || y1 - y0 != 1 || !(ax < bx) || !(ay < by))
        return true;
    // The squares: floor(min / 15) and ceil(max / 15) (whole quotients only for multiples of
    // 15), less the cell's first square, clamped to the cell (the rectangle lies in it).
    const double mins[2] = {ax, ay}, maxs[2] = {bx, by};
    const int64_t bases[2] = {int64_t(x0) * 8, int64_t(y0) * 8};
    int32_t lo[2], hi[2];
    for (int k = 0; k < 2; ++k)
    {
        const double qa = mins[k] / 15.0, qb = maxs[k] / 15.0;
        int64_t f = static_cast<int64_t>(qa), c = static_cast<int64_t>(qb);
        f -= static_cast<double>(f) > qa ? 1 : 0;
        c += static_cast<double>(c) < qb ? 1 : 0;
        lo[k] = static_cast<int32_t>(std::clamp<int64_t>(f - bases[k], 0, 8));
        hi[k] = static_cast<int32_t>(std::clamp<int64_t>(c - bases[k], 0, 8));
    }
    squares = SquaresOf(lo, hi);
    return true;
#endif
}
}  // namespace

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
    // Each slot's own place, valid or not: the places stay while the records do.
    BatchCellMemo* memo = build.cellMemo + block.first;
    for (uint32_t r = first; r < last; ++r)
    {
        // The mesh records are spread over the heap: asked for a few records ahead, the line of
        // the reference count for writing (the geometry job, likely on another thread, last
        // released it there).
        if (r + 6 < last && build.records[r + 6].meshData != nullptr)
        {
            const char* mesh = reinterpret_cast<const char*>(build.records[r + 6].meshData);
            __builtin_prefetch(mesh, 1);
            __builtin_prefetch(mesh + 64);
            __builtin_prefetch(mesh + 128);
        }
        // The records lie far apart (their eight sub-meshes): what is read here, up to the first
        // sub-mesh, asked for a few records ahead too (the mesh address above comes from there).
        if (r + 10 < last)
            PrefetchRecordHead(build.records[r + 10]);
        const CanvasRenderRecord& record = build.records[r];
        const int slots = std::clamp(record.slotCount, 1, kCanvasMaxSlots);
        for (int k = 0; k < slots; ++k)
        {
            BatchElement& e = out[count];
            MakeElement(record, k, build, e, *memo++);
            if (!e.valid)
                continue;
            // Its place in the array: the combine step renumbers only the blocks it moves.
            e.elementIndex = static_cast<int32_t>(block.first + count);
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
        {
            std::memmove(static_cast<void*>(build.elements + count), build.elements + block.first, sizeof(BatchElement) * block.count);
            for (uint32_t i = count; i < count + block.count; ++i)
                build.elements[i].elementIndex = static_cast<int32_t>(i);
        }
        count += block.count;
    }
    build.elementCount = count;
    build.combined = true;
}

namespace
{
// cellsOf(i): the cells of element i, or null for an element ordered as a barrier.
// subCellsOf(i): element i's BatchSubCellMask.
template<class CellsOf, class SubCellsOf>
void SortWithCells(const BatchElement* elements, uint32_t n, BatchSortRecord* sorted, CellsOf cellsOf, SubCellsOf subCellsOf)
{
    // First pass: each grid element's cells, counted; the cell of one that covers just one.
    CanvasGrid grid;
    uint32_t* onlyCell = AllocateJobArray<uint32_t>(n);
    constexpr uint32_t kBarrier = 0xFFFFFFFFu, kSeveral = 0xFFFFFFFEu;
    uint32_t slots = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const BatchCellRange* cells = cellsOf(i);
        if (cells == nullptr)
        {
            onlyCell[i] = kBarrier;
            continue;
        }
        const BatchCellRange& r = *cells;
        // The grid's slots stay bounded: an element that would take it past them is a barrier too.
        const uint32_t covered = CanvasGrid::CoveredCells(r);
        if (slots + covered > kMaxGridSlots)
        {
            onlyCell[i] = kBarrier;
            continue;
        }
        slots += covered;
        onlyCell[i] = kSeveral;
        for (int32_t x = r.x0; x < r.x1; ++x)
            for (int32_t y = r.y0; y < r.y1; ++y)
            {
                const uint32_t cell = grid.Count(x, y);
                if (covered == 1)
                    onlyCell[i] = cell;
            }
    }
    grid.Lay();

    int32_t base = 0, j = 0;
    SortKeyDifference difference;
    bool inBarrierRun = false;
    // The cells found are kept for the appends, for the few cells an element usually covers.
    constexpr uint32_t kKept = 16;
    uint32_t kept[kKept];
    for (uint32_t i = 0; i < n; ++i)
    {
        const BatchElement& e = elements[i];
        int32_t depth = 0;
        if (onlyCell[i] == kBarrier)
        {
            depth = j + 1;
            j = depth;
            inBarrierRun = true;
        }
        else
        {
            if (inBarrierRun)
            {
                grid.Clear();
                base = j + 1;
                j = base;
                inBarrierRun = false;
            }
            // The greatest answer over the covered cells (x outer, y inner): 0 where nothing
            // overlaps, the entry's depth when its element has e's batch state, else one more.
            int32_t best = 0;
            const BatchCellRange& r = *cellsOf(i);
            const uint32_t covered = CanvasGrid::CoveredCells(r);
            auto answer = [&](uint32_t cell) {
                int32_t m, first;
                grid.Query(cell, e.overlapB, m, first);
                if (m >= 0)
                    best = std::max(best, SameBatchState(elements[first], e) ? m : m + 1);
            };
            if (covered == 1)
            {
                // Most newcomers share no sub-cell with the entries before them: no scan.
                const uint64_t subCells = subCellsOf(i);
                if (grid.MayOverlap(onlyCell[i], subCells))
                    answer(onlyCell[i]);
                grid.Append(onlyCell[i], e.overlapA, e.elementIndex, best, subCells);
            }
            else
            {
                uint32_t keptCount = 0;
                for (int32_t x = r.x0; x < r.x1; ++x)
                    for (int32_t y = r.y0; y < r.y1; ++y)
                    {
                        const uint32_t cell = grid.Find(x, y);
                        if (keptCount < kKept)
                            kept[keptCount++] = cell;
                        answer(cell);
                    }
                if (covered <= kKept)
                    for (uint32_t k = 0; k < keptCount; ++k)
                        grid.Append(kept[k], e.overlapA, e.elementIndex, best, ~uint64_t(0));
                else
                    for (int32_t x = r.x0; x < r.x1; ++x)
                        for (int32_t y = r.y0; y < r.y1; ++y)
                            grid.Append(grid.Find(x, y), e.overlapA, e.elementIndex, best, ~uint64_t(0));
            }
            depth = base + best;
            j = std::max(j, depth);
        }
        sorted[i] = BatchSortRecord{e.elementIndex, depth, e.materialID, e.textureID};
        difference.Add(sorted[i], i == 0);
    }
    FreeJobArray(onlyCell);
    RadixSortRecords(sorted, n, difference);
}
}  // namespace

void SortBatchElements(const BatchElement* elements, uint32_t n, BatchSortRecord* sorted)
{
    if (n == 0)
        return;
    BatchCellRange* ranges = AllocateJobArray<BatchCellRange>(n);
    uint64_t* squares = AllocateJobArray<uint64_t>(n);
    uint8_t* barrier = AllocateJobArray<uint8_t>(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        barrier[i] = IsGridElement(elements[i], ranges[i]) ? 0 : 1;
        squares[i] = BatchSubCellMask(elements[i]);
    }
    SortWithCells(
        elements, n, sorted, [ranges, barrier](uint32_t i) { return barrier[i] ? nullptr : ranges + i; },
        [squares](uint32_t i) { return squares[i]; });
    FreeJobArray(ranges);
    FreeJobArray(squares);
    FreeJobArray(barrier);
}

void CanvasBatchBuild::SortJob(void* data)
{
    CanvasBatchBuild& build = *static_cast<CanvasBatchBuild*>(data);
    build.sortRecords = AllocateJobArray<BatchSortRecord>(build.elementCount);
    // The element jobs found the cells.
    const BatchElement* elements = build.elements;
    if (build.elementCount != 0)
        SortWithCells(
            elements, build.elementCount, build.sortRecords, [elements](uint32_t i) { return elements[i].gridded ? &elements[i].cells : nullptr; },
            [elements](uint32_t i) { return elements[i].subCells; });
}

void CanvasBatchBuild::BatchJob(void* data)
{
    CanvasBatchBuild& build = *static_cast<CanvasBatchBuild*>(data);
    CanvasDrawData& out = *build.owner;
    const uint32_t n = build.elementCount;
    build.items = AllocateJobArray<BatchDrawItem>(n);
    build.itemCount = 0;
    // Held locally: the item stores could alias the build's fields and the bounds.
    BatchDrawItem* const items = build.items;
    uint32_t itemCount = 0;
    BatchElement* const elements = build.elements;
    const BatchSortRecord* const sortRecords = build.sortRecords;
    const uint64_t vertexCapacity = build.vertexCapacity, indexCapacity = build.indexCapacity;
    const bool linear = build.linear;
    // The canvas colour turned linear once, not per element.
    ColorRGBAf canvas = build.canvasColor;
    if (linear)
        for (int c = 0; c < 3; ++c)
            canvas[c] = CanvasGammaToLinear(canvas[c]);
    BoundsGrowth bounds(out.m_Bounds);
    uint32_t verticesWritten = 0, indicesWritten = 0;
    auto elementAt = [elements, sortRecords](uint32_t i) -> BatchElement& { return elements[sortRecords[i].elementIndex]; };
    uint32_t i = 0;
    while (i < n)
    {
        const BatchElement& s = elementAt(i);
        if (s.nestedCanvasMarker)
        {
            out.m_DrawGroups.push_back(CanvasDrawGroup{1, 0, 0, 0});
            BatchDrawItem& placeholder = items[itemCount++];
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
                if (uint64_t(verticesWritten) + g.vertexCount > vertexCapacity || uint64_t(indicesWritten) + g.indexCount > indexCapacity)
                {
                    if (build.holdsMeshReferences)
                        g.meshData->Release();
                    continue;
                }
                // The element's reference goes to the item.
                BatchDrawItem& item = items[itemCount++];
                item.meshData = g.meshData;
                item.firstVertex = g.firstVertex;
                item.vertexCount = g.vertexCount;
                item.firstIndexByte = g.firstIndexByte;
                item.indexCount = g.indexCount;
                item.matrix = &g.record->matrix;
                const CanvasRenderRecord& record = *g.record;
                ColorRGBAf element = record.color;
                if (linear)
                    for (int c = 0; c < 3; ++c)
                        element[c] = CanvasGammaToLinear(element[c]);
                item.color = ColorRGBAf(canvas.r * element.r, canvas.g * element.g, canvas.b * element.b, canvas.a * element.a * record.groupAlpha);
                item.subBatchBaseVertex = range.baseVertex;
                item.valid = 1;
                subVertices += g.vertexCount;
                subIndices += g.indexCount;
                verticesWritten += g.vertexCount;
                indicesWritten += g.indexCount;
                bounds.Grow(record.canvasBounds);
            }
            range.vertexCount = subVertices;
            range.indexCount = subIndices;
            sub.range = range;
            ++group.subBatchCount;
        }
        out.m_DrawGroups.push_back(group);
    }
    build.itemCount = itemCount;
    bounds.Store(out.m_Bounds);
    build.batched = true;
}

void CanvasBatchBuild::Generate(CanvasBatchBuild& build, void* vertexData, void* indexData)
{
    if (vertexData != nullptr && indexData != nullptr)
    {
        UIVertex* vertices = static_cast<UIVertex*>(vertexData);
        uint16_t* indices = static_cast<uint16_t*>(indexData);
        uint32_t vertexCursor = 0, indexCursor = 0;
        MeshStreams streams;
        bool haveDerived = false;
        float derivedAxes[12] = {};  // the matrix's first three columns the values below came from
        float n[9] = {};        // its axes normalised by the first one's length
        Vector3f defaultNormal(0.0f, 0.0f, 0.0f), defaultTangent(0.0f, 0.0f, 0.0f);
        ColorRGBAf derivedColor(0.0f, 0.0f, 0.0f, 0.0f);
        ColorRGBA32 itemColor;
        for (uint32_t k = 0; k < build.itemCount; ++k)
        {
            BatchDrawItem& item = build.items[k];
            if (!item.valid)
                continue;
            // Each element usually has a mesh of its own, spread over the heap: the mesh records
            // and matrices of the items eight ahead, and the vertices and indices of those four
            // ahead, are asked for while this one's are written.
            if (k + 8 < build.itemCount && build.items[k + 8].valid)
            {
                const char* mesh = reinterpret_cast<const char*>(build.items[k + 8].meshData);
                const char* matrix = reinterpret_cast<const char*>(build.items[k + 8].matrix);
                __builtin_prefetch(mesh, 1);  // the reference count, released here
                __builtin_prefetch(mesh + 64);
                __builtin_prefetch(mesh + 128);
                __builtin_prefetch(matrix);
                __builtin_prefetch(matrix + sizeof(Matrix4x4f) - 1);
            }
            if (k + 4 < build.itemCount && build.items[k + 4].valid)
            {
                const BatchDrawItem& next = build.items[k + 4];
                const VertexData& data = next.meshData->m_VertexData;
                if (data.GetDataPtr() != nullptr)
                    __builtin_prefetch(data.GetDataPtr() + size_t(next.firstVertex) * data.GetStream(0).stride);
                __builtin_prefetch(next.meshData->m_IndexBuffer.data() + next.firstIndexByte);
            }
            // Held locally: the vertex writes could alias the record's matrix and the item.
            float m[16];
            std::memcpy(m, item.matrix->GetPtr(), sizeof(m));
            const uint32_t vertexCount = item.vertexCount;
            // Axes and colour usually repeat from item to item (unrotated elements of one tint):
            // what follows from them is worked out again only when their bits change.
            if (!haveDerived || std::memcmp(m, derivedAxes, sizeof(derivedAxes)) != 0)
            {
                std::memcpy(derivedAxes, m, sizeof(derivedAxes));
                const float values[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
                std::memcpy(n, values, sizeof(n));
                const float axisLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
                if (axisLength > 0.000001f)
                {
                    const float inverse = 1.0f / axisLength;
                    for (float& value : n)
                        value *= inverse;
                }
                // What a missing normal or tangent gives every vertex: the default one turned.
                defaultNormal = TransformNormal(n, Vector3f(0.0f, 0.0f, -1.0f));
                defaultTangent = TransformNormal(n, Vector3f(1.0f, 0.0f, 0.0f));
            }
            if (!haveDerived || std::memcmp(&item.color, &derivedColor, sizeof(derivedColor)) != 0)
            {
                derivedColor = item.color;
                itemColor = ColorRGBAfToColorRGBA32(item.color);
            }
            haveDerived = true;
            // The mesh's streams, from its first vertex (resolved once for a run of items of one mesh).
            if (item.meshData != streams.mesh)
                streams.Resolve(*item.meshData);
            const ItemVertexValues values{m, n, defaultNormal, defaultTangent, itemColor, item.color, build.linear};
#if defined(__SSE2__)
            // What UI elements hand over (positions and uv0), written in place: no call per item.
            if (streams.channels == 4)
                WriteFlatItemVertices<4>(vertices + vertexCursor, vertexCount, streams, item.firstVertex, values);
            else
#endif
                kWriteItemVertices[streams.channels](vertices + vertexCursor, vertexCount, streams, item.firstVertex, values);
            // Indices count from the sub-batch's first vertex; one outside the item's vertices
            // points at its first, so nothing reads past what was written.
            const uint8_t* sourceBytes = item.meshData->m_IndexBuffer.data() + item.firstIndexByte;
            const uint32_t offset = vertexCursor - item.subBatchBaseVertex;
            // Held locally: the index writes could alias the item.
            const uint32_t firstVertex = item.firstVertex, indexCount = item.indexCount;
            uint16_t* const indexOut = indices + indexCursor;
            for (uint32_t i = 0; i < indexCount; ++i)
            {
                uint16_t s;
                std::memcpy(&s, sourceBytes + size_t(i) * 2, sizeof(s));
                // Below the first vertex wraps to a large value: out of range too.
                const uint32_t local = static_cast<uint32_t>(s) - firstVertex;
                indexOut[i] = static_cast<uint16_t>(offset + (local < vertexCount ? local : 0u));
            }
            vertexCursor += vertexCount;
            indexCursor += indexCount;
            // Released while its record is still in the cache, not in a pass of its own.
            if (build.holdsMeshReferences)
                item.meshData->Release();
        }
        build.itemsReleased = true;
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
    // Once batched, the elements' references belong to the items (or were dropped).
    if (build->holdsMeshReferences && !build->batched)
    {
        if (build->combined)
            release(build->elements, build->elementCount);
        else
            for (uint32_t b = 0; b < build->blockCount; ++b)
                release(build->elements + build->blocks[b].first, build->blocks[b].count);
    }
    // The items' references when nothing was written (no device).
    if (build->holdsMeshReferences && !build->itemsReleased)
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
    // The ids already listed, by their low bits: most records repeat one of a few materials.
    int32_t listed[64] = {};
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
                int32_t& slot = listed[static_cast<uint32_t>(id) & 63u];
                if (slot == id)
                    continue;
                slot = id;
                if (m_MaterialIDs.size() < 32 && std::find(m_MaterialIDs.begin(), m_MaterialIDs.end(), id) != m_MaterialIDs.end())
                    continue;
                m_MaterialIDs.push_back(id);
            }
        }
    }
    build.elementCapacity = capacity;
    build.elements = AllocateJobArray<BatchElement>(capacity);
    // What is kept stays right for any element (it is keyed by the corners), so growing keeps it.
    if (m_CellMemo.size() < capacity)
        m_CellMemo.resize(capacity);
    build.cellMemo = m_CellMemo.data();
    std::sort(m_MaterialIDs.begin(), m_MaterialIDs.end());
    m_MaterialIDs.erase(std::unique(m_MaterialIDs.begin(), m_MaterialIDs.end()), m_MaterialIDs.end());
    build.liveMaterials = AllocateJobArray<int32_t>(m_MaterialIDs.size());
    build.liveMaterialCount = 0;
    for (int32_t id : m_MaterialIDs)
        if (InstanceIDMapFind(id) != nullptr)
            build.liveMaterials[build.liveMaterialCount++] = id;
    build.allMaterialsLive = build.liveMaterialCount == m_MaterialIDs.size();
}

GeometryJobInstruction CanvasDrawData::GeometryInstruction(CanvasBatchBuild& build, int32_t vertexTotal, int32_t indexTotal, const JobFence& dependency)
{
    GeometryJobInstruction job{};
    job.fence = GetGfxDevice().GetGeometryJobFences().Allocate();
    job.data = &build.geometry;
    job.dependency = dependency;
    job.vertexBuffer = m_VertexBuffer;
    job.vertexOffset = 0;
    job.vertexSize = static_cast<uint32_t>(size_t(vertexTotal) * sizeof(UIVertex));
    job.indexBuffer = m_IndexBuffer;
    job.indexOffset = 0;
    job.indexSize = static_cast<uint32_t>(size_t(indexTotal) * 2);
    return job;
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
    const bool runHere = static_cast<uint32_t>(recordCount) <= kInlineBuildRecords && static_cast<uint32_t>(vertexTotal) <= kInlineBuildVertices;
    build->blockCount = runHere ? 1 : std::max<uint32_t>(1, ComputeJobBlockCount(static_cast<uint64_t>(recordCount), 1024));
    build->blockCount = std::min<uint32_t>(build->blockCount, 16);
    build->recordsPerBlock = (static_cast<uint32_t>(recordCount) + build->blockCount - 1) / build->blockCount;
    PrepareBuild(records, recordCount, *build);

    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    const bool writesBuffers = device != nullptr && m_VertexBuffer != nullptr && m_IndexBuffer != nullptr;
    if (runHere)
    {
        // A small build runs its jobs right here: handing them to workers costs more than they
        // save, and on a busy machine a worker that is put aside holds the caller up. The
        // records' own mesh references cover it: nothing changes a record before it returns.
        build->holdsMeshReferences = false;
        CanvasBatchBuild::ElementJob(build, 0);
        CanvasBatchBuild::CombineJob(build);
        CanvasBatchBuild::SortJob(build);
        CanvasBatchBuild::BatchJob(build);
        if (!writesBuffers)
        {
            CanvasBatchBuild::ReleaseJob(build);
            return;
        }
        // Through the device, which maps the buffers (a threaded device does so on its own
        // thread), and waited for at once: the caller or a worker, whichever takes it first, writes.
        const GeometryJobInstruction job = GeometryInstruction(*build, vertexTotal, indexTotal, JobFence());
        device->ScheduleGeometryJobs(&CanvasBatchBuild::GeometryJob, &job, 1);
        device->WaitOnGeometryJobFence(job.fence);
        return;
    }

    JobFence elementFence, sortFence;
    // Started at once: the element blocks go to the ready stack, and the sort and batch jobs wait
    // on their dependency's list instead of waking a worker only to be put there.
    ScheduleJobForEach(elementFence, &CanvasBatchBuild::ElementJob, build, build->blockCount, &CanvasBatchBuild::CombineJob, kJobStartNow);
    ScheduleJobWithDependency(sortFence, &CanvasBatchBuild::SortJob, build, elementFence, kJobStartNow);
    ScheduleJobWithDependency(m_BatchFence, &CanvasBatchBuild::BatchJob, build, sortFence, kJobStartNow);
    elementFence.Clear();
    sortFence.Clear();

    if (writesBuffers)
    {
        GeometryJobInstruction job = GeometryInstruction(*build, vertexTotal, indexTotal, m_BatchFence);
        m_GeometryFence = job.fence;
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
    std::vector<BatchCellMemo>().swap(m_CellMemo);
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
