/*
 * Merges many small meshes into one streamed chunk so that a single draw covers them. Vertices are
 * transformed on the CPU as they are appended, and indices are shifted to where their vertices
 * land in the batch, so one identity world matrix serves the whole draw. The three device methods
 * share m_DynamicBatch and run in the order begin, meshes, end; when begin gets no chunk, the
 * active flag is false and the other two return at once. The sprite routine keeps no state and
 * works on the caller's own cursors.
 */
#include "Runtime/Graphics/DynamicBatching.h"

#include <cstdio>
#include <cstring>

#include "Platform/Threads/PlatformThreads.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/TransformVertices.h"
#include "Runtime/Graphics/VertexData.h"

namespace
{
// Adds delta to both 16-bit halves of a word, each half wrapping on its own.
inline uint32_t AddToHalves(uint32_t word, uint32_t delta)
{
    // The mask drops the carry out of the lower half, so it cannot spill into the upper index.
    // With word 0x0001FFFF and delta 2, low is 0x0001 and high is 0x00030000, giving 0x00030001.
    const uint32_t low = (word + delta) & 0x0000FFFFu;
    const uint32_t high = (word & 0xFFFF0000u) + (delta << 16);
    return low | high;
}

int64_t NowTicks()
{
    return static_cast<int64_t>(PalvoGetAbsoluteTime());
}
}

namespace
{
// Join is separate from strip because it reads destination[-1], which must then be an index
// already written to the same batch. The result counts join and padding entries too, so a caller
// can advance its cursor by it.
uint32_t RebaseIndices(uint16_t* destination, const uint16_t* source, size_t sourceByteOffset, uint32_t count, uint32_t firstVertex,
                       uint32_t batchBase, bool strip, bool join)
{
    const uint16_t* from = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(source) + sourceByteOffset);
    // The difference is kept modulo 65536, so a batch base below firstVertex works as well. With
    // batchBase 10 and firstVertex 100 the delta is 65446, and source index 103 becomes 65549,
    // which wraps to 13, the fourth vertex of this mesh in the batch.
    const uint32_t delta = (batchBase - firstVertex) & 0xFFFFu;
    uint16_t* out = destination;
    if (count == 0)
        return 0;
    // The repeated indices make triangles without area between the two strips. Earlier strips are
    // padded to an even length and the join adds two, so the new strip starts at an even position
    // and keeps its winding.
    if (join)
    {
        out[0] = destination[-1];
        out[1] = static_cast<uint16_t>(from[0] + delta);
        out += 2;
    }
    uint32_t i = 0;
    for (; i + 2 <= count; i += 2)
    {
        // Two indices are handled per step. Both halves get the same delta, so the result does not
        // depend on byte order, and memcpy keeps the access valid when the source is not aligned
        // to four bytes.
        uint32_t word;
        std::memcpy(&word, from + i, 4);
        word = AddToHalves(word, delta);
        std::memcpy(out, &word, 4);
        out += 2;
    }
    if (i < count)
        *out++ = static_cast<uint16_t>(from[i] + delta);
    // A joined strip of 5 indices takes 2 + 5 + 1 = 8 entries, which is why the room check for
    // strips allows 3 beyond the index count.
    if (strip && (count & 1u) != 0)
    {
        *out = out[-1];
        ++out;
    }
    return static_cast<uint32_t>(out - destination);
}
}

uint32_t StripIndicesRebase(uint16_t* destination, const uint16_t* source, size_t sourceByteOffset, uint32_t count, uint32_t firstVertex,
                            uint32_t batchBase, bool strip)
{
    return RebaseIndices(destination, source, sourceByteOffset, count, firstVertex, batchBase, strip, strip && batchBase != 0);
}

uint32_t TransformVerticesForBatch(void* destination, const Matrix4x4f& matrix, const VertexData& source, uint32_t firstVertex,
                                   uint32_t vertexCount, uint32_t channelMask, uint32_t transformFlags)
{
    const ChannelInfo& position = source.GetChannel(kShaderChannelVertex);
    const StreamInfo& positionStream = source.GetStream(position.stream);
    const uint32_t stride = positionStream.stride;
    const uint8_t* positionSource = source.GetDataPtr() + positionStream.offset + static_cast<size_t>(stride) * firstVertex + position.offset;
    // Normal and tangent are given as byte offsets from the position and share its stride, so they
    // need to lie in the same stream as the position. A channel missing from the mask is passed as
    // -1.
    const int normalOffset = (channelMask >> kShaderChannelNormal) & 1u ? source.GetChannel(kShaderChannelNormal).offset - position.offset : -1;
    const int tangentOffset = (channelMask >> kShaderChannelTangent) & 1u ? source.GetChannel(kShaderChannelTangent).offset - position.offset : -1;

    uint32_t copySize = 0;
    const uint8_t* copySource = nullptr;
    uint32_t copyStride = 0;
    // Colour and texture coordinates are copied as one block: the sizes are summed, but the
    // address and stride come from the first channel present. The channels in the mask therefore
    // have to lie back to back in one stream.
    for (int channel = kShaderChannelColor; channel < kShaderChannelTangent; ++channel)
    {
        if (((channelMask >> channel) & 1u) == 0)
            continue;
        const ChannelInfo& info = source.GetChannel(channel);
        copySize += GetChannelFormatSize(info.format) * info.dimension;
        if (copySource == nullptr)
        {
            const StreamInfo& stream = source.GetStream(info.stream);
            copySource = source.GetDataPtr() + stream.offset + static_cast<size_t>(stream.stride) * firstVertex + info.offset;
            copyStride = stream.stride;
        }
    }
    TransformVerticesStrided(destination, matrix, vertexCount, positionSource, normalOffset, tangentOffset, stride,
                             copySize >= 1 ? copySource : nullptr, copySize, copyStride, transformFlags);
    return vertexCount;
}

// No capacity is passed in, so the caller must have reserved room for all vertices and indices
// behind both cursors.
void AppendSpriteBatchMesh(uint8_t*& vertexCursor, uint16_t*& indexCursor, uint32_t channelFlags, const Matrix4x4f& matrix,
                           const void* sourceVertices, uint32_t vertexCount, const uint16_t* sourceIndices, uint32_t indexCount,
                           uint32_t color, uint32_t indexBase)
{
    const bool normals = (channelFlags & (1u << kShaderChannelNormal)) != 0;
    // Tangents count only together with normals; a tangent flag alone gives the 24-byte layout.
    const bool tangents = normals && (channelFlags & (1u << kShaderChannelTangent)) != 0;
    TransformSpriteVertices(vertexCursor, matrix, sourceVertices, vertexCount, color, normals, tangents);
    // The step must match the layout just written: 4 vertices with normals but no tangents move
    // the cursor by 144 bytes.
    vertexCursor += static_cast<size_t>(vertexCount) * (tangents ? 52 : normals ? 36 : 24);
    if (indexBase != 0)
    {
        for (uint32_t i = 0; i < indexCount; ++i)
            indexCursor[i] = static_cast<uint16_t>(sourceIndices[i] + indexBase);
    }
    else if (indexCount != 0)
    {
        std::memcpy(indexCursor, sourceIndices, indexCount * sizeof(uint16_t));
    }
    indexCursor += indexCount;
}

// --- The device operations ---

void GfxDevice::BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride,
                                     VertexDeclaration* declaration, size_t vertexCount, size_t indexCount, int topology)
{
    DynamicBatchState& batch = m_DynamicBatch;
    batch.startTime = NowTicks();
    batch.bindings = bindings;
    batch.channelMask = channelMask;
    batch.vertexCapacity = vertexCount;
    batch.stride = stride;
    batch.vertexDeclaration = declaration;
    batch.topology = topology;
    // A quad's 4 indices become 6 for two triangles, so 8 quad indices reserve 12.
    batch.indexCapacity = topology == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
    batch.verticesWritten = 0;
    batch.indicesWritten = 0;
    batch.meshes = 0;
    batch.chunk = DynamicVBOChunkHandle{};
    // The chunk is requested as triangles because DynamicBatchMesh splits the quads itself; the
    // buffer must not convert them a second time on release.
    const int32_t chunkTopology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    batch.active = GetDynamicVBO().GetChunk(stride, static_cast<uint32_t>(batch.vertexCapacity), static_cast<uint32_t>(batch.indexCapacity),
                                            chunkTopology, batch.chunk);
    batch.vertexCursor = static_cast<uint8_t*>(batch.chunk.vbPtr);
    batch.indexCursor = static_cast<uint16_t*>(batch.chunk.ibPtr);
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                 const uint16_t* indices, uint32_t indexCount, int transformFlags)
{
    DynamicBatchState& batch = m_DynamicBatch;
    if (!batch.active)
        return;
    // A mesh that would not fit what the chunk reserved is left out rather than written past it.
    const bool quads = batch.topology == kPrimitiveQuads;
    // Worst case for this mesh: a strip may need two join indices and one for padding, whether or
    // not they end up written.
    const uint64_t indexRoom = quads ? indexCount / 4 * 6 : indexCount + (batch.topology == kPrimitiveTriangleStrip ? 3 : 0);
    if (batch.verticesWritten + static_cast<uint64_t>(vertexCount) > batch.vertexCapacity ||
        batch.indicesWritten + indexRoom > batch.indexCapacity || (batch.indexCursor == nullptr && indexCount != 0))
    {
#if PALVO_DEVELOPMENT
        // The caller sized the batch wrongly; said once per mesh, since it repeats every frame.
        char message[192];
        std::snprintf(message, sizeof(message),
                      "Dynamic batching left out a mesh that does not fit what the batch reserved (vertex data %p, %u vertices); "
                      "it is not drawn",
                      static_cast<const void*>(&vertices), vertices.GetVertexCount());
        LogMessageOnce(message, kLogScriptingWarning, 0);
#endif
        // Nothing has been written or counted yet, so a smaller mesh that follows can still fit.
        return;
    }

    uint32_t written;
    if (quads)
    {
        const uint32_t quadIndices = indexCount / 4 * 6;
        // The spare element keeps the request above zero bytes when there is no complete quad.
        uint16_t* list = static_cast<uint16_t*>(PALVO_MALLOC(kMemTempAlloc, sizeof(uint16_t) * (quadIndices + 1)));
        uint16_t* out = list;
        for (uint32_t q = 0; q + 4 <= indexCount; q += 4)
        {
            const uint16_t* v = indices + q;
            // Both triangles share the diagonal from v[0] to v[2] and keep the quad's winding.
            const uint16_t triangles[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
            std::memcpy(out, triangles, sizeof(triangles));
            out += 6;
        }
        // The base is the vertex count before this mesh is added, so the counters may be advanced
        // only after the indices are rebased.
        written = StripIndicesRebase(batch.indexCursor, list, 0, quadIndices, firstVertex, batch.verticesWritten, false);
        PALVO_FREE(kMemTempAlloc, list);
    }
    else
    {
        // A join needs an index before it: a strip after meshes without indices starts unjoined.
        const bool strip = batch.topology == kPrimitiveTriangleStrip;
        written = RebaseIndices(batch.indexCursor, indices, 0, indexCount, firstVertex, batch.verticesWritten, strip,
                                strip && batch.verticesWritten != 0 && batch.indicesWritten != 0);
    }
    TransformVerticesForBatch(batch.vertexCursor, matrix, vertices, firstVertex, vertexCount, batch.channelMask,
                              static_cast<uint32_t>(transformFlags));
    batch.indicesWritten += written;
    batch.indexCursor += written;
    // The cursor moves by the stride given at begin, while the vertices are laid out by the
    // channel mask and transform flags; the two must describe the same vertex size.
    batch.vertexCursor += static_cast<size_t>(vertexCount) * batch.stride;
    batch.verticesWritten += vertexCount;
    batch.meshes += 1;
}

// Releasing comes before drawing because it replaces the reserved counts with the written ones,
// which DrawChunk then reads.
void GfxDevice::EndDynamicBatching(int transformType)
{
    DynamicBatchState& batch = m_DynamicBatch;
    if (!batch.active)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.ReleaseChunk(batch.chunk, batch.verticesWritten, batch.indicesWritten);
    // The positions already include their mesh matrices, so a world matrix left from an earlier
    // draw would transform them twice.
    Matrix4x4f identity;
    identity.SetIdentity();
    SetWorldMatrixAndType(identity, transformType);
    vbo.DrawChunk(batch.chunk, batch.bindings, batch.channelMask, batch.vertexDeclaration, nullptr);
    batch.chunk = DynamicVBOChunkHandle{};

    // The time runs from begin to here, so it includes whatever the caller did between the
    // batching calls.
    m_Stats.GetDrawStats().dynamicBatchingTicks += NowTicks() - batch.startTime;
    // Quads were written as triangle lists, so their indices count as triangles.
    const int32_t countedTopology = batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : batch.topology;
    AddDrawCallStats(static_cast<int>(GetPrimitiveCount(countedTopology, batch.indicesWritten)), static_cast<int>(batch.verticesWritten),
                     static_cast<int>(batch.meshes));
    batch.active = false;
}
