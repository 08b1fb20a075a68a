/*
 * Keeps the rules for chunks of per-frame geometry, while derived classes supply the memory, the
 * chunk records and the actual draw. A chunk goes through GetChunk, writing, ReleaseChunk and
 * DrawChunk, and its state record carries the counts and topology from one step to the next. Quads
 * on hardware without native support are collected in m_QuadIndices and become triangle indices on
 * release. Handles are numbered from static counters shared by all instances, with separate
 * counters for buffers created on and off the main thread.
 */
#include "Runtime/Graphics/DynamicVBO.h"

#include <atomic>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/MainThread.h"

namespace
{
std::atomic<uint32_t> s_Frame{0};
std::atomic<int32_t> s_MainThreadChunks{0};
std::atomic<int32_t> s_OffMainThreadChunks{0};

// GetChunk and ReleaseChunk both ask this about the same chunk and rely on getting the same
// answer.
bool QuadsNeedIndices(int32_t topology)
{
    return topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad;
}
}

// The thread that constructs the object decides which counter and validity rule it uses from then
// on.
DynamicVBO::DynamicVBO() : m_OffMainThread(!CurrentThreadIsMainThread()) {}

DynamicVBOChunkHandle DynamicVBO::NewChunkHandle(const DynamicVBO& vbo)
{
    DynamicVBOChunkHandle handle;
    if (vbo.m_OffMainThread)
    {
        handle.id = s_OffMainThreadChunks.fetch_add(1);
        // The top bit marks a handle that belongs to no frame; main-thread handles keep their
        // frame number in the lower 31 bits.
        handle.frame = 0x80000000u;
    }
    else
    {
        handle.id = s_MainThreadChunks.fetch_add(1);
        handle.frame = s_Frame.load() & 0x7FFFFFFFu;
    }
    return handle;
}

bool DynamicVBO::IsChunkHandleValid(const DynamicVBO& vbo, const DynamicVBOChunkHandle& handle)
{
    if (handle.id == -1)
        return false;
    if (vbo.m_OffMainThread)
        return true;
    // A main-thread handle made in frame 7 stops being valid once NextFrame moves the counter to
    // 8, so GetChunk then replaces it instead of reusing the old chunk.
    return (handle.frame & 0x80000000u) != 0 || (handle.frame & 0x7FFFFFFFu) == (s_Frame.load() & 0x7FFFFFFFu);
}

uint32_t DynamicVBO::NextFrame()
{
    s_MainThreadChunks.store(0);
    return s_Frame.fetch_add(1);
}

uint32_t DynamicVBO::GetCurrentFrame()
{
    return s_Frame.load();
}

bool DynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle& handle)
{
    if (!IsChunkHandleValid(*this, handle))
        handle = NewChunkHandle(*this);
    DynamicVBOChunkState* state = GetChunkState(handle, true);
    if (state != nullptr)
    {
        state->stride = stride;
        state->vertexCount = vertexCount;
        state->indexCount = indexCount;
        state->topology = topology;
        state->hasIndices = indexCount != 0;
    }
    const uint32_t vertexBytes = stride * vertexCount;
    uint32_t indexBytes = 2 * indexCount;
    bool ok = true;
    handle.ibPtr = nullptr;
    if (QuadsNeedIndices(topology))
    {
        // Quad indices are collected here and turned into triangles on release.
        m_QuadIndices.resize(indexCount);
        handle.ibPtr = indexCount != 0 ? m_QuadIndices.data() : nullptr;
        // Index space is taken on release instead, when the number of complete quads is known.
        indexBytes = 0;
    }
    handle.vbPtr = nullptr;
    if (vertexBytes != 0)
    {
        handle.vbPtr = AllocateVertexSpace(vertexBytes, handle);
        ok = handle.vbPtr != nullptr;
    }
    if (ok && indexBytes != 0)
    {
        handle.ibPtr = AllocateIndexSpace(indexBytes, handle);
        ok = handle.ibPtr != nullptr;
    }
    // A failed request is still closed, with zero counts, and both pointers are cleared so that no
    // half-reserved chunk is left to write to. A request for zero vertices is no failure, although
    // vbPtr is null.
    if (!ok)
    {
        FinishChunkWrite(handle, 0, 0);
        handle.vbPtr = nullptr;
        handle.ibPtr = nullptr;
    }
    m_LastChunkSucceeded = ok;
    return ok;
}

void DynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t writtenVertices, uint32_t writtenIndices)
{
    DynamicVBOChunkState* state = GetChunkState(handle, false);
    if (state == nullptr)
        return;
    state->vertexCount = writtenVertices;
    state->indexCount = writtenIndices;
    if (QuadsNeedIndices(state->topology))
    {
        // Quads without indices use their vertices in order, so the vertex count takes the place
        // of the index count. With n = 10 two quads give 12 indices and the last two entries are
        // dropped.
        const uint32_t n = state->hasIndices ? state->indexCount : state->vertexCount;
        const uint32_t triangleIndices = (n / 4) * 6;
        uint16_t* out = nullptr;
        if (n >= 4)
            out = static_cast<uint16_t*>(AllocateIndexSpace(triangleIndices * 2, handle));
        if (out != nullptr)
        {
            for (uint32_t q = 0; q + 4 <= n; q += 4)
            {
                uint16_t v[4];
                for (uint32_t k = 0; k < 4; ++k)
                    v[k] = state->hasIndices ? m_QuadIndices[q + k] : static_cast<uint16_t>(q + k);
                const uint16_t tri[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
                for (uint16_t i : tri)
                    *out++ = i;
            }
        }
        state->indexCount = triangleIndices;
        if (n != 0)
        {
            // With 1 to 3 entries this leaves an indexed chunk of zero indices, which DrawChunk
            // skips.
            state->hasIndices = true;
            state->topology = kPrimitiveTriangles;
        }
        // Swapping with a temporary frees the memory, which clear() need not do; the index pointer
        // handed out for these quads must not be used afterwards.
        std::vector<uint16_t>().swap(m_QuadIndices);
    }
    FinishChunkWrite(handle, state->vertexCount, state->indexCount);
}

void DynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings, uint32_t presentChannels,
                           VertexDeclaration* declaration, const DynamicVBOChunkRange* range)
{
    DynamicVBOChunkState* state = GetChunkState(handle, false);
    if (state == nullptr || (state->hasIndices && state->indexCount == 0) || state->vertexCount == 0)
        return;
    DrawBuffersRange draw = {};
    draw.topology = state->topology;
    uint32_t stride = state->stride;
    if (range == nullptr)
    {
        draw.indexCount = state->hasIndices ? state->indexCount : 0;
        draw.vertexCount = state->vertexCount;
    }
    else
    {
        // A range brings its own stride and counts; the topology still comes from the chunk.
        stride = range->stride;
        if (state->hasIndices)
        {
            draw.firstIndexByte = range->indexByteOffset;
            draw.indexCount = range->indexCount;
            draw.baseVertex = range->vertexByteOffset;
        }
        else
        {
            draw.firstVertex = range->vertexByteOffset;
        }
        draw.vertexCount = range->vertexCount;
    }
    DrawChunkBuffers(handle, bindings, presentChannels, declaration, draw, stride);
}

void DynamicVBO::EndFrame(uint32_t)
{
    s_OffMainThreadChunks.store(0);
}

// Without an override there is no record, and ReleaseChunk and DrawChunk then do nothing.
DynamicVBOChunkState* DynamicVBO::GetChunkState(const DynamicVBOChunkHandle&, bool)
{
    return nullptr;
}
