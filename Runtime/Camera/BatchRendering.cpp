/*
 * Draws a run of renderers or render nodes that share one material pass, merging neighbours where
 * they match. DrawBatch holds the grouping rules for both kinds and reaches the entries through a
 * variant, which loads an entry into a BatchItem and reads its buffers. From entry p it extends a
 * group up to q: static-batched entries become one draw with a range each, small meshes are copied
 * into one dynamic chunk, and what finds no partner is drawn singly. An item may be read only
 * after Load succeeded for its index. The first entry's property sheet serves the whole batch.
 */
#include "Runtime/Camera/BatchRendering.h"

#include <bit>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Graphics/MeshVertexFormat.h"
#include "Runtime/Graphics/TransformVertices.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"

namespace
{
// Ranges of a static group live on the stack up to this many bytes (70 ranges).
constexpr size_t kStackRangeBytes = 1999;
// How many draws ahead of the entry being drawn the batch fetches, in stages: the entry array,
// then an entry's renderer, then what reading its mesh touches in the renderer.
constexpr uint32_t kEntriesAhead = 3;
// Each stage is one step closer than the one before, so it reads memory that was fetched a step
// earlier. At entry 0 the walk fetches entry 3, the renderer of entry 2 and what entry 1's
// renderer reads for its mesh.
constexpr uint32_t kRenderersAhead = 2;
constexpr uint32_t kBatchReadsAhead = 1;

// What one batch entry draws, read the same way by both variants.
struct BatchItem
{
    // The pointers in an item are borrowed from the mesh, the node or the request and hold no
    // reference. The sub-mesh pointer leads into the mesh's own list, so that list must not change
    // while the batch is being drawn.
    const SharedMeshData* data = nullptr;
    const SharedMeshRenderingData* rendering = nullptr;
    // Both variants set this flag, while the additional pointer below is filled for mesh renderers
    // only. An entry with it set stays out of dynamic groups.
    bool hasAdditional = false;
    // 0 means not statically batched; such an entry may still join a dynamic group.
    uint32_t staticBatchID = 0;
    // Filled for mesh renderers only, and added to the base vertex when the entry is drawn singly.
    uint32_t vertexOffset = 0;
    const Matrix4x4f* matrix = nullptr;
    uint32_t transformType = 0;
    int subMesh = 0;  // clamped
    const SubMesh* sub = nullptr;
    Mesh* mesh = nullptr;  // mesh renderers
    Mesh* additional = nullptr;
    const MeshRenderNodePayload* payload = nullptr;  // render nodes

    uint32_t ChannelMask() const { return data->m_VertexData.GetChannelMask(); }
    // Indices the entry adds to a group: strips count one more for the first entry, three for later ones.
    uint32_t IndexCost(bool first) const
    {
        // Two triangle strips of 10 indices each count 11 + 13 = 24 in a group, while two triangle
        // lists of that length count 20. DrawBatch sums these costs against the index limits.
        return sub->indexCount + (sub->topology == kPrimitiveTriangleStrip ? (first ? 1u : 3u) : 0u);
    }
};

// Items in temporary memory are freed without running destructors, and Reset writes a new item
// over an old one without destroying it. Both need a type that owns nothing.
static_assert(std::is_trivially_copyable_v<BatchItem> && std::is_trivially_destructible_v<BatchItem>);

// A batch's items: small batches stay off the heap; a large one's come from temporary memory
// left unwritten, as every item is read only after its entry was loaded into it.
class BatchItems
{
public:
    // Four entries fit inline and a fifth moves the whole array to temporary memory. A null heap
    // pointer is what marks the inline case, for Slot as well as for the destructor.
    explicit BatchItems(uint32_t count)
        : m_Heap(count > kInline ? static_cast<BatchItem*>(PALVO_MALLOC(kMemTempAlloc, sizeof(BatchItem) * count)) : nullptr)
    {
    }
    ~BatchItems()
    {
        if (m_Heap != nullptr)
            PALVO_FREE(kMemTempAlloc, m_Heap);
    }
    // A copy would share the heap block, and both destructors would then free it.
    BatchItems(const BatchItems&) = delete;
    BatchItems& operator=(const BatchItems&) = delete;
    // The item i, emptied.
    BatchItem& Reset(uint32_t i) { return *new (&Slot(i)) BatchItem{}; }
    BatchItem& operator[](uint32_t i) { return Slot(i); }
    const BatchItem& operator[](uint32_t i) const { return m_Heap != nullptr ? m_Heap[i] : m_Inline[i]; }

private:
    BatchItem& Slot(uint32_t i) { return m_Heap != nullptr ? m_Heap[i] : m_Inline[i]; }

    static constexpr uint32_t kInline = 4;
    BatchItem m_Inline[kInline];
    BatchItem* m_Heap;
};

// Filled mask: a wanted colour or texture coordinate pulls in those between it and the lowest.
uint32_t FillChannelMask(uint32_t wanted)
{
    const uint32_t middle = wanted & 0x7Cu;
    // Without this exit the bit counts below would be 32 for an empty middle part, and shifting a
    // 32-bit value by that much is undefined.
    if (middle == 0)
        return wanted;
    const uint32_t low = static_cast<uint32_t>(std::countr_zero(middle));
    const uint32_t high = 31u - static_cast<uint32_t>(std::countl_zero(middle));
    // For a wanted mask of 0x49 the middle part is 0x48, so low is 3 and high is 6. The run is
    // 0x7F without its lowest three bits, 0x78, and the result 0x79 has gained bits 4 and 5.
    return wanted | (((2u << high) - 1u) & ~((1u << low) - 1u));
}

bool CanDynamicBatch(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    // The index buffer is measured in bytes, so a size below 2 holds not even one 16-bit index.
    // The vertex count is that of the sub-mesh drawn, not of the whole mesh.
    if (vertexCount > kDynamicBatchMaxMeshVertices || mesh.m_IndexBuffer.size() < 2)
        return false;
    // The budget counts vertices times channels: 100 vertices with 3 channels use 300 attributes.
    // More channels in the pass therefore lower the vertex count that may still be merged.
    return vertexCount * static_cast<uint32_t>(std::popcount(channelMask)) <= kDynamicBatchMaxVertexAttributes;
}

bool SameMiddleFormats(const BatchItem& a, const BatchItem& b, uint32_t mask)
{
    // The vertex layout of a dynamic group is computed from its first entry's formats, so an entry
    // that stores one of these channels differently can't share the chunk. Channels outside the
    // mask are passed over.
    for (int channel = kShaderChannelColor; channel < kShaderChannelTangent; ++channel)
    {
        if (((mask >> channel) & 1u) == 0)
            continue;
        const ChannelInfo& x = a.data->m_VertexData.GetChannel(channel);
        const ChannelInfo& y = b.data->m_VertexData.GetChannel(channel);
        if (x.format != y.format || x.dimension != y.dimension)
            return false;
    }
    return true;
}

void ApplyProperties(GfxDevice& device, const ShaderPropertySheet* sheet, bool shared)
{
    // With no sheet nothing is sent to the device, so properties applied earlier are not reset
    // here.
    if (sheet == nullptr)
        return;
    if (shared)
        device.ApplySharedShaderProperties(*sheet);
    else
        device.ApplyShaderProperties(*sheet);
}

// Draw ranges on the stack for small groups, in temporary memory for large ones.
class RangeList
{
public:
    // The 15 bytes added to the size make the switch to temporary memory come no later than the
    // point where the local array is full, so a count that passes the test fits in it. The ranges
    // are for the caller to fill before Data is handed to a draw.
    explicit RangeList(uint32_t count)
        : m_Ranges(count * sizeof(DrawBuffersRange) + 15 <= kStackRangeBytes
                       ? m_Local
                       : static_cast<DrawBuffersRange*>(PALVO_MALLOC(kMemTempAlloc, count * sizeof(DrawBuffersRange))))
    {
    }
    ~RangeList()
    {
        // The pointer itself tells the two cases apart; freeing the local array would hand stack
        // memory to the allocator.
        if (m_Ranges != m_Local)
            PALVO_FREE(kMemTempAlloc, m_Ranges);
    }
    RangeList(const RangeList&) = delete;
    RangeList& operator=(const RangeList&) = delete;
    DrawBuffersRange& operator[](uint32_t i) { return m_Ranges[i]; }
    const DrawBuffersRange* Data() const { return m_Ranges; }

private:
    DrawBuffersRange m_Local[kStackRangeBytes / sizeof(DrawBuffersRange)];
    DrawBuffersRange* m_Ranges;
};

// Draws the static group [p, q) as one draw with a range per entry.
template<class Variant>
void DrawStaticGroup(GfxDevice& device, Variant& variant, const MeshBuffers& buffers, uint32_t p, uint32_t q,
                     const VertexChannelBindings& channels)
{
    const BatchItem& first = variant.Item(p);
    // One matrix holds for the entire draw. The matrices of later entries are neither compared
    // when the group is formed nor set here.
    device.SetWorldMatrixAndType(*first.matrix, 0);
    const bool tessellation = IsTessellationActive(device);
    const uint32_t count = q - p;
    RangeList ranges(count);
    uint32_t primitives = 0;
    uint32_t vertices = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BatchItem& item = variant.Item(p + i);
        // Each entry keeps its own range in the shared index buffer, so the group needs no index
        // copying. The tessellation state is read once, before the loop, so the ranges agree on
        // their topology.
        ranges[i] = GetSubMeshDrawRange(item.data->m_SubMeshes, item.subMesh, tessellation);
        primitives += GetPrimitiveCount(ranges[i].topology, ranges[i].indexCount);
        vertices += ranges[i].vertexCount;
    }
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, ranges.Data(), static_cast<int>(count),
                       buffers.vertexDeclaration, channels);
    // Only the mesh renderer variant reports these totals; the render node variant answers false.
    if (variant.AddsStaticStats())
        device.AddBatchedDrawStats(static_cast<int>(primitives), static_cast<int>(vertices), static_cast<int>(count));
}

// Draws the dynamic group [p, q) as one chunk of the dynamic vertex buffer.
template<class Variant>
void DrawDynamicGroup(GfxDevice& device, Variant& variant, uint32_t p, uint32_t q, uint32_t wanted, uint32_t filled,
                      uint32_t totalVertices, uint32_t totalIndices, const VertexChannelBindings& channels)
{
    const BatchItem& first = variant.Item(p);
    // The first entry can speak for the group because DrawBatch admits only entries with the same
    // set of filled channels and the same middle formats. A channel the pass wants but the mesh
    // lacks is left out here and may come back as a default below.
    const uint32_t batchMask = filled & first.ChannelMask();
    // Only what the batch transform can write by itself may be defaulted.
    const uint32_t defaultable = (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                                 (1u << kShaderChannelTangent);
    // A default is written only for a channel that the pass wants, the meshes do not have and the
    // graphics device requires. If the device does not require it, the channel stays out of the
    // layout.
    const uint32_t missing = wanted & ~batchMask & GetGraphicsCaps().requiredVertexChannels & defaultable;
    uint32_t flags = 0;
    if (missing & (1u << kShaderChannelNormal))
        flags |= kTransformDefaultNormal;
    if (missing & (1u << kShaderChannelColor))
        flags |= kTransformDefaultColor;
    if (missing & (1u << kShaderChannelTexCoord0))
        flags |= kTransformDefaultUV0;
    if (missing & (1u << kShaderChannelTangent))
        flags |= kTransformDefaultTangent;

    ChannelFormatDimension meshFormats[kShaderChannelCount];
    first.data->m_VertexData.GetChannelFormats(meshFormats);
    VertexChannelLayout layout;
    // The stride covers the channels copied from the meshes together with the defaulted ones. The
    // declaration is made from the same layout, so the vertices written below and the way they are
    // read match.
    const uint32_t stride = ComputeBatchChannelLayout(batchMask, meshFormats, missing, kDefaultChannelFormats, layout);
    VertexDeclaration* declaration = GetMeshVertexFormatManager().GetMeshVertexFormat(layout).GetVertexDeclaration(wanted);

    // The totals are announced before any mesh is written, so they have to cover what the loop
    // below appends. DrawBatch summed them over exactly the entries p to q - 1, with the extra
    // indices of strips included.
    device.BeginDynamicBatching(channels, batchMask, stride, declaration, totalVertices, totalIndices, first.sub->topology);
    for (uint32_t i = p; i < q; ++i)
    {
        const BatchItem& item = variant.Item(i);
        const SharedMeshData& data = *item.data;
        // A sub-mesh whose first byte lies at or past the end of the index buffer gets a null
        // pointer instead of an address outside the buffer.
        const uint16_t* indices = data.m_IndexBuffer.size() > item.sub->firstByte
                                      ? reinterpret_cast<const uint16_t*>(data.m_IndexBuffer.data() + item.sub->firstByte)
                                      : nullptr;
        uint32_t entryFlags = flags;
        // The test is made per entry, as scales differ within a group. Under a non-uniform scale a
        // normal turned by the plain matrix would no longer stand at right angles to its surface.
        // A transform type of 2 sets the flag, 1 (uniform) does not.
        if ((item.transformType & kTransformTypeNonUniformScale) != 0 && (wanted & (1u << kShaderChannelNormal)) != 0)
            entryFlags |= kTransformNormalsInverseTranspose;
        device.DynamicBatchMesh(*item.matrix, data.m_VertexData, item.sub->firstVertex, item.sub->vertexCount, indices, item.sub->indexCount,
                                static_cast<int>(entryFlags));
        // The device may draw later: the mesh data stays alive until it lets go.
        const_cast<SharedMeshData&>(data).AddRef();
        device.ReleaseSharedMeshData(const_cast<SharedMeshData*>(&data));
    }
    device.EndDynamicBatching(0);
}

template<class Variant>
void DrawBatch(Variant& variant, const BatchRenderRequest& request, const VertexChannelBindings& channels)
{
    GfxDevice& device = GetGfxDevice();
    const uint32_t count = request.count;
    // This must come before ApplyFirstProperties, which reads entry 0 without checking the count.
    if (count == 0)
        return;
    variant.ApplyFirstProperties();
    const uint32_t wanted = channels.sourceMask;
    const uint32_t filled = FillChannelMask(wanted);

    uint32_t p = 0;
    while (p < count)
    {
        // Entries name objects scattered in memory, and each draw's driver work pushes them out of
        // the cache: fetch later entries' while drawing this one.
        variant.Prefetch(p);
        MeshBuffers buffers;
        // An entry without a mesh or without usable buffers is skipped alone and the walk goes on.
        // Load has to run first, since Buffers reads the item it fills.
        if (!variant.Load(p) || !variant.Buffers(p, wanted, buffers))
        {
            ++p;
            continue;
        }
        const BatchItem& first = variant.Item(p);
        const int32_t topology = first.sub->topology;
        uint32_t q = p + 1;

        // A static entry takes this path even when no neighbour joins it, as a group of one range.
        if (first.staticBatchID != 0)
        {
            uint32_t indices = first.IndexCost(true);
            // An entry that fails to load ends the group but is not lost track of: q stays on it,
            // and the outer loop loads it again and steps over it.
            while (q < count && variant.Load(q))
            {
                const BatchItem& next = variant.Item(q);
                const uint32_t cost = next.IndexCost(false);
                // The draw uses the first entry's buffers and topology for all its ranges, so each
                // later entry has to agree on them. The exclusive or leaves the channels that only
                // one of the two meshes has, and those matter only where the pass wants them.
                if (next.staticBatchID != first.staticBatchID || next.sub->topology != topology ||
                    next.rendering->indexBuffer != first.rendering->indexBuffer || ((next.ChannelMask() ^ first.ChannelMask()) & wanted) != 0 ||
                    indices + cost > kStaticBatchIndexLimit)
                    break;
                indices += cost;
                ++q;
            }
            DrawStaticGroup(device, variant, buffers, p, q, channels);
            variant.ForgetBuffers();
            p = q;
            continue;
        }

        // A negative scale flips the winding, which one draw can't change halfway. Additional
        // streams are not copied by the dynamic path, and joined line strips would show a line
        // from one mesh to the next. The first entry also has to stay below the index limit by at
        // least one.
        if (request.allowDynamicBatching && (first.transformType & kTransformTypeNegativeScale) == 0 && !first.hasAdditional &&
            topology != kPrimitiveLineStrip && first.sub->indexCount + (topology == kPrimitiveTriangleStrip ? 1u : 0u) <= kDynamicBatchMaxIndices - 1 &&
            CanDynamicBatch(*first.data, filled, first.sub->vertexCount))
        {
            uint32_t vertices = first.sub->vertexCount;
            uint32_t indices = first.IndexCost(true);
            while (q < count && variant.Load(q))
            {
                const BatchItem& next = variant.Item(q);
                // The same conditions apply to a later entry, and the running totals must still
                // fit with it included. The totals grow only after the entry has passed the tests
                // below too, so they never count one that was turned away.
                if ((next.transformType & kTransformTypeNegativeScale) != 0 || next.staticBatchID != 0 || next.hasAdditional ||
                    next.sub->topology != topology || !CanDynamicBatch(*next.data, filled, next.sub->vertexCount) ||
                    vertices + next.sub->vertexCount > kDynamicBatchMaxVertices || indices + next.IndexCost(false) > kDynamicBatchMaxIndices)
                    break;
                MeshBuffers nextBuffers;
                // Only the answer of Buffers matters here, as the vertices are copied from the
                // mesh data. An entry that fails one of these tests ends the group and becomes the
                // start of the next round.
                if (!variant.Buffers(q, wanted, nextBuffers) || !SameMiddleFormats(first, next, filled) ||
                    (next.ChannelMask() & filled) != (first.ChannelMask() & filled))
                    break;
                vertices += next.sub->vertexCount;
                indices += next.IndexCost(false);
                ++q;
            }
            // Copying a single mesh would save no draw. With no partner q is still p + 1, and the
            // entry falls through to the single draw with the buffers already read for it.
            if (q - p >= 2)
            {
                DrawDynamicGroup(device, variant, p, q, wanted, filled, vertices, indices, channels);
                variant.ForgetBuffers();
                p = q;
                continue;
            }
        }

        // One by one: what could not be merged (the first with the buffers read above).
        for (uint32_t i = p; i < q; ++i)
            variant.DrawSingle(device, i, wanted, channels, i == p ? &buffers : nullptr);
        p = q;
    }
}

// Mesh renderers: entries name renderers; meshes come through the renderer.
class MeshRendererVariant
{
public:
    // The request is kept by reference and the loaded items point into its entries, so it must
    // outlive the variant.
    MeshRendererVariant(const BatchRenderRequest& request, bool sharedProperties)
        : m_Request(request), m_Shared(sharedProperties), m_Items(request.count)
    {
    }

    bool AddsStaticStats() const { return true; }
    const BatchItem& Item(uint32_t i) const { return m_Items[i]; }
    void Prefetch(uint32_t i) const
    {
        const uint32_t count = m_Request.count;
        if (i + kEntriesAhead < count)
        {
            const char* entry = reinterpret_cast<const char*>(&m_Request.entries[i + kEntriesAhead]);
            __builtin_prefetch(entry);
            // An entry is 88 bytes with 8-byte pointers, more than a 64-byte cache line, so its
            // last byte is fetched as well as its first.
            __builtin_prefetch(entry + sizeof(BatchInstanceData) - 1);
        }
        if (i + kRenderersAhead < count)
        {
            if (const BaseRenderer* renderer = m_Request.entries[i + kRenderersAhead].renderer)
                __builtin_prefetch(renderer);
            __builtin_prefetch(&m_Items[i + kRenderersAhead], 1);
        }
        // Its table pointer came in with the stage before.
        if (i + kBatchReadsAhead < count)
        {
            if (const BaseRenderer* renderer = m_Request.entries[i + kBatchReadsAhead].renderer)
                renderer->PrefetchForBatch();
        }
    }

    void ApplyFirstProperties()
    {
        // The other renderers' sheets are not looked at, so entries with different properties must
        // not be put in one batch. No reference is taken: the first renderer has to keep its sheet
        // until the batch is drawn.
        m_FirstProperties = m_Request.entries[0].renderer != nullptr ? m_Request.entries[0].renderer->GetCustomProperties() : nullptr;
        ApplyProperties(GetGfxDevice(), m_FirstProperties, m_Shared);
    }

    // Reads entry i into its item; false when it has no mesh.
    bool Load(uint32_t i)
    {
        const BatchInstanceData& entry = m_Request.entries[i];
        // Emptying the item first keeps pointers from an earlier load of the same index from
        // surviving a failed one.
        BatchItem& item = m_Items.Reset(i);
        if (entry.renderer == nullptr)
            return false;
        const uint8_t kind = entry.renderer->GetRendererKind();
        // Kind 1 and kinds from 10 upwards pass; skinned meshes (2) and sprites (4) are turned
        // away.
        if (kind != kRendererKindMesh && kind < kRendererKindIntermediate)
            return false;
        item.mesh = entry.renderer->GetMeshForBatch(item.staticBatchID, item.vertexOffset, item.additional);
        if (item.mesh == nullptr || item.mesh->GetSubMeshCount() == 0)
            return false;
        item.data = &item.mesh->GetSharedMeshData();
        item.rendering = &item.mesh->GetRenderingData();
        item.hasAdditional = item.additional != nullptr;
        item.matrix = &entry.matrix;
        item.transformType = entry.transformType;
        item.subMesh = item.mesh->GetClampedSubMeshIndex(entry.subMeshIndex);
        item.sub = &item.mesh->GetSubMesh(item.subMesh);
        return true;
    }

    bool Buffers(uint32_t i, uint32_t wanted, MeshBuffers& out)
    {
        const BatchItem& item = m_Items[i];
        // This check also protects the cache test below: after ForgetBuffers the cached mesh is
        // null, and a null mesh could match it and be given old buffers.
        if (item.mesh == nullptr)
            return false;
        // Entries of one mesh draw the same buffers: they are read once.
        if (item.mesh == m_BuffersMesh && item.additional == m_BuffersAdditional && wanted == m_BuffersWanted)
        {
            out = m_Buffers;
            return true;
        }
        // A non-null cached mesh promises that the stored buffers belong to it. The key is cleared
        // before the read and set again only on success, so a failed read leaves nothing to match.
        m_BuffersMesh = nullptr;
        if (!item.mesh->GetMeshBuffers(out, wanted, item.additional))
            return false;
        m_BuffersMesh = item.mesh;
        m_BuffersAdditional = item.additional;
        m_BuffersWanted = wanted;
        m_Buffers = out;
        return true;
    }

    // A group drawn in between may have changed what the device hands out (its default streams).
    void ForgetBuffers()
    {
        m_BuffersMesh = nullptr;
        m_RangeMesh = nullptr;
    }

    void DrawSingle(GfxDevice& device, uint32_t i, uint32_t wanted, const VertexChannelBindings& channels, const MeshBuffers* loaded)
    {
        MeshBuffers buffers;
        // Buffers passed in mean that item i is already loaded; otherwise both steps are made up
        // for here.
        if (loaded != nullptr)
            buffers = *loaded;
        else if (!Load(i) || !Buffers(i, wanted, buffers))
            return;
        const BatchInstanceData& entry = m_Request.entries[i];
        const BatchItem& item = m_Items[i];
        ApplyProperties(device, m_FirstProperties, m_Shared);
        device.SetWorldMatrixAndType(entry.matrix, static_cast<int>(entry.transformType));
        // As a mesh's raw draw: the sub-mesh's range (strips kept unless tessellating) moved by the
        // static-batch offset. The batch's pass stays applied, so one sub-mesh keeps its range.
        if (item.mesh != m_RangeMesh || item.subMesh != m_RangeSubMesh || item.vertexOffset != m_RangeOffset)
        {
            m_Range = item.mesh->GetSubMeshDrawRange(item.subMesh, IsTessellationActive(device));
            // The offset is added only when the range is read anew. Added on each draw, an offset
            // of 100 would have moved the cached range by 200 the second time.
            m_Range.baseVertex += item.vertexOffset;
            m_RangeMesh = item.mesh;
            m_RangeSubMesh = item.subMesh;
            m_RangeOffset = item.vertexOffset;
        }
        if (m_Range.vertexCount == 0 && m_Range.indexCount == 0)
            return;
        device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &m_Range, 1, buffers.vertexDeclaration, channels);
    }

private:
    const BatchRenderRequest& m_Request;
    bool m_Shared;
    const ShaderPropertySheet* m_FirstProperties = nullptr;
    BatchItems m_Items;
    const Mesh* m_BuffersMesh = nullptr;
    const Mesh* m_BuffersAdditional = nullptr;
    uint32_t m_BuffersWanted = 0;
    MeshBuffers m_Buffers;
    const Mesh* m_RangeMesh = nullptr;
    int m_RangeSubMesh = 0;
    uint32_t m_RangeOffset = 0;
    DrawBuffersRange m_Range = {};
};

// Render nodes: entries name nodes; meshes come from the nodes' payloads.
class RenderNodeVariant
{
public:
    RenderNodeVariant(const RenderNodeQueue& queue, const BatchRenderRequest& request, bool sharedProperties)
        : m_Queue(queue), m_Request(request), m_Shared(sharedProperties), m_Items(request.count)
    {
    }

    bool AddsStaticStats() const { return false; }
    const BatchItem& Item(uint32_t i) const { return m_Items[i]; }
    // Nodes lie together in the queue: nothing to fetch ahead.
    void Prefetch(uint32_t) const {}
    // Buffers are read from the payload on each call, so there is nothing to drop.
    void ForgetBuffers() {}

    void ApplyFirstProperties()
    {
        const uint32_t first = static_cast<uint32_t>(m_Request.entries[0].nodeIndex);
        // The node is borrowed from the queue, so the queue must not grow or move its nodes during
        // the batch. It stays null for an index outside the queue, and DrawSingle then draws
        // nothing.
        m_FirstNode = first < m_Queue.GetNodeCount() ? &m_Queue.GetNode(first) : nullptr;
        if (m_FirstNode != nullptr)
            ApplyProperties(GetGfxDevice(), m_FirstNode->customProperties, m_Shared);
    }

    bool Load(uint32_t i)
    {
        const BatchInstanceData& entry = m_Request.entries[i];
        BatchItem& item = m_Items.Reset(i);
        // A negative index turns into a very large unsigned one (-1 becomes 0xFFFFFFFF), so the
        // single comparison below rejects both ends.
        const uint32_t nodeIndex = static_cast<uint32_t>(entry.nodeIndex);
        if (nodeIndex >= m_Queue.GetNodeCount())
            return false;
        const RenderNode& node = m_Queue.GetNode(nodeIndex);
        item.payload = m_Queue.GetMeshPayload(nodeIndex);
        // The empty list has to be ruled out before the clamp below, whose last index would
        // otherwise be -1.
        if (item.payload == nullptr || item.payload->meshData->m_SubMeshes.empty())
            return false;
        const std::vector<SubMesh>& subMeshes = item.payload->meshData->m_SubMeshes;
        const int last = static_cast<int>(subMeshes.size()) - 1;
        item.data = item.payload->meshData;
        item.rendering = item.payload->renderingData;
        item.hasAdditional = item.payload->additionalRenderingData != nullptr;
        item.staticBatchID = static_cast<uint32_t>(node.staticBatchMeshID);
        // Matrix and transform type come from the node; the copies in the request's entry are not
        // used by this variant.
        item.matrix = &node.worldMatrix;
        item.transformType = node.transformType;
        // An index outside the list falls back to the last sub-mesh: with three sub-meshes, -1 and
        // 5 both become 2, while 1 stays 1.
        item.subMesh = entry.subMeshIndex < 0 || entry.subMeshIndex > last ? last : entry.subMeshIndex;
        item.sub = &subMeshes[static_cast<size_t>(item.subMesh)];
        return true;
    }

    bool Buffers(uint32_t i, uint32_t wanted, MeshBuffers& out)
    {
        const BatchItem& item = m_Items[i];
        return item.payload != nullptr && GetMeshRenderNodeBuffers(*item.payload, wanted, out);
    }

    void DrawSingle(GfxDevice& device, uint32_t i, uint32_t, const VertexChannelBindings& channels, const MeshBuffers*)
    {
        const BatchInstanceData& entry = m_Request.entries[i];
        if (m_FirstNode == nullptr || m_FirstNode->customRender == nullptr)
            return;
        ApplyProperties(device, m_FirstNode->customProperties, m_Shared);
        // The first node's callback draws the entry, whichever node it names, so nodes in one
        // batch must suit the same callback. It receives the sub-mesh index as stored in the
        // entry, before any clamping.
        m_FirstNode->customRender(m_Queue, static_cast<uint32_t>(entry.nodeIndex), channels, entry.subMeshIndex);
    }

private:
    const RenderNodeQueue& m_Queue;
    const BatchRenderRequest& m_Request;
    bool m_Shared;
    const RenderNode* m_FirstNode = nullptr;
    BatchItems m_Items;
};
}

bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    // The bits of the mask are counted as given. DrawBatch passes its filled mask, which can hold
    // more channels than the pass wants and so reach the limit sooner.
    return CanDynamicBatch(mesh.GetSharedMeshData(), channelMask, vertexCount);
}

bool CanDynamicBatchSharedMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    return CanDynamicBatch(mesh, channelMask, vertexCount);
}

void DrawMeshRendererBatch(const BatchRenderRequest& request, const VertexChannelBindings& channels, bool sharedProperties)
{
    // The variant and its items live for this one call; temporary memory taken for a large batch
    // is returned when it goes out of scope.
    MeshRendererVariant variant(request, sharedProperties);
    DrawBatch(variant, request, channels);
}

void DrawRenderNodeBatch(const RenderNodeQueue& queue, const BatchRenderRequest& request, const VertexChannelBindings& channels,
                         bool sharedProperties)
{
    RenderNodeVariant variant(queue, request, sharedProperties);
    DrawBatch(variant, request, channels);
}
