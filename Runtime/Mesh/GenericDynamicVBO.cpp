/*
 * Streams short-lived geometry through device buffers that are kept and reused from frame to
 * frame. A chunk first gets vertex and index space through Allocate, which records the chosen
 * buffers in its chunk state. FinishChunkWrite then stores where the chunk starts and moves the
 * offsets past it, and DrawChunkBuffers turns those starts into a draw range. The chunk states lie
 * in file-wide lists, while offsets and cursors belong to the object, so one chunk must be
 * finished before the next is allocated.
 */
#include "Runtime/Mesh/GenericDynamicVBO.h"

#include <algorithm>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxResources.h"

namespace
{
// Chunk states of main-thread objects by frame parity, and of objects made off the main thread.
std::vector<DynamicVBOChunkState> s_FrameStates[2];
std::vector<DynamicVBOChunkState> s_OffMainThreadStates;

// Doubles from 1 until the value is covered: 65 gives 128, 64 stays 64 and 0 gives 1.
uint64_t NextPowerOfTwo(uint64_t value)
{
    uint64_t p = 1;
    while (p < value)
        p <<= 1;
    return p;
}
}

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, uint32_t mode, uint64_t minVertexBytes, uint64_t minIndexBytes)
    : m_Device(device), m_Mode(mode), m_MinVertexBytes(minVertexBytes), m_MinIndexBytes(minIndexBytes)
{
    m_VertexBuffers.reserve(8);
    m_IndexBuffers.reserve(8);
    for (std::vector<DynamicVBOChunkState>* states : {&s_FrameStates[0], &s_FrameStates[1], &s_OffMainThreadStates})
        states->reserve(64);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (GfxBuffer* buffer : m_VertexBuffers)
        m_Device.DeleteBuffer(buffer);
    for (GfxBuffer* buffer : m_IndexBuffers)
        m_Device.DeleteBuffer(buffer);
    for (std::vector<DynamicVBOChunkState>* states : {&s_FrameStates[0], &s_FrameStates[1], &s_OffMainThreadStates})
        std::vector<DynamicVBOChunkState>().swap(*states);
}

// The top bit of the handle's frame picks the off-main-thread list, otherwise its lowest bit picks
// one of the two frame lists. A negative id yields null, and so does an id past the end unless
// create is set. The pointer goes into a vector, so a later call that grows the same list
// invalidates it.
DynamicVBOChunkState* GenericDynamicVBO::GetChunkState(const DynamicVBOChunkHandle& handle, bool create)
{
    if (handle.id < 0)
        return nullptr;
    std::vector<DynamicVBOChunkState>& states =
        (handle.frame & 0x80000000u) != 0 ? s_OffMainThreadStates : s_FrameStates[handle.frame & 1u];
    const size_t index = static_cast<size_t>(handle.id);
    if (index >= states.size())
    {
        if (!create)
            return nullptr;
        states.resize(index + 1);
    }
    return &states[index];
}

// Drops the states of the given frame's parity, so handles of the other parity keep theirs. The
// buffers stay allocated, and a cursor of -1 is left alone because it marks a space that was never
// used.
void GenericDynamicVBO::EndFrame(uint32_t frame)
{
    DynamicVBO::EndFrame(frame);
    s_FrameStates[frame & 1u].clear();
    s_OffMainThreadStates.clear();
    if (m_VertexCursor != -1)
        m_VertexCursor = 0;
    if (m_IndexCursor != -1)
        m_IndexCursor = 0;
    m_VertexOffset = 0;
    m_IndexOffset = 0;
}

void* GenericDynamicVBO::Allocate(const Space& space, uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    DynamicVBOChunkState* state = GetChunkState(handle, true);
    if (state == nullptr)
        return nullptr;
    std::vector<GfxBuffer*>& buffers = *space.buffers;
    uint32_t& offset = *space.offset;
    int64_t& cursor = *space.cursor;
    if (m_Mode != 2)
    {
        ++cursor;
        offset = 0;
    }
    else if (cursor == -1)
    {
        cursor = 0;
    }
    else
    {
        // Packed chunks start on a whole vertex of their own stride (index space too).
        const uint32_t stride = state->stride;
        // The stride comes from the chunk's state, so it must be set before space is asked for.
        // With offset 100 and stride 24 the chunk starts at 120, which is vertex 5.
        if (offset != 0 && stride != 0)
            offset = (offset + stride - 1) / stride * stride;
        // A chunk that would reach or pass the end of the current buffer goes to the start of the
        // next one, so no chunk is split between buffers.
        if (static_cast<size_t>(cursor) < buffers.size() && offset + static_cast<uint64_t>(bytes) >= buffers[static_cast<size_t>(cursor)]->GetBufferSize())
        {
            ++cursor;
            offset = 0;
        }
    }
    if (static_cast<size_t>(cursor) >= buffers.size())
    {
        GfxBuffer* created = space.index ? m_Device.CreateIndexBuffer() : m_Device.CreateVertexBuffer();
        if (created == nullptr)
            return nullptr;
        buffers.push_back(created);
        cursor = static_cast<int64_t>(buffers.size()) - 1;
    }
    GfxBuffer* buffer = buffers[static_cast<size_t>(cursor)];
    const uint64_t needed = std::max<uint64_t>(bytes, space.minimum);
    // Outside mode 2 the buffer is resized whenever its size differs, even to shrink it. In mode 2
    // it only grows: a need of 5000 bytes makes it 8192.
    if (m_Mode != 2 && buffer->GetBufferSize() != needed)
        m_Device.UpdateBuffer(buffer, static_cast<int>(m_Mode), 0, static_cast<size_t>(needed), nullptr, 0);
    else if (m_Mode == 2 && buffer->GetBufferSize() < needed)
        m_Device.UpdateBuffer(buffer, static_cast<int>(m_Mode), 0, static_cast<size_t>(NextPowerOfTwo(needed)), nullptr, 0);
    // The size is read again after the update, so a buffer that did not reach the needed size ends
    // in null instead of a write past its end.
    if (buffer->GetBufferSize() < needed)
        return nullptr;
    if (space.index)
        state->indexBuffer = buffer;
    else
        state->vertexBuffer = buffer;
    return m_Device.BeginBufferWrite(buffer, offset, bytes);
}

void* GenericDynamicVBO::AllocateVertexSpace(uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    return Allocate(Space{&m_VertexBuffers, &m_VertexOffset, &m_VertexCursor, m_MinVertexBytes, false}, bytes, handle);
}

void* GenericDynamicVBO::AllocateIndexSpace(uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    return Allocate(Space{&m_IndexBuffers, &m_IndexOffset, &m_IndexCursor, m_MinIndexBytes, true}, bytes, handle);
}

void GenericDynamicVBO::FinishChunkWrite(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount)
{
    DynamicVBOChunkState* state = GetChunkState(handle, false);
    if (state == nullptr)
        return;
    // The starts are stored before the offsets advance, since drawing needs the chunk's beginning.
    // The byte counts come from what was really written, which may be less than was allocated.
    state->vertexOffset = m_VertexOffset;
    state->indexOffset = m_IndexOffset;
    const uint32_t vertexBytes = state->stride * vertexCount;
    const uint32_t indexBytes = 2 * indexCount;
    m_VertexOffset += vertexBytes;
    m_IndexOffset += indexBytes;
    if (state->vertexBuffer != nullptr)
        m_Device.EndBufferWrite(state->vertexBuffer, vertexBytes);
    if (state->indexBuffer != nullptr)
        m_Device.EndBufferWrite(state->indexBuffer, indexBytes);
}

void GenericDynamicVBO::DrawChunkBuffers(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings, uint32_t,
                                         VertexDeclaration* declaration, const DrawBuffersRange& range, uint32_t stride)
{
    DynamicVBOChunkState* state = GetChunkState(handle, false);
    if (state == nullptr)
        return;
    const VertexStreamSource stream = {state->vertexBuffer, stride};
    DrawBuffersRange draw = range;
    if (state->hasIndices)
    {
        // The range counts from the chunk's own first index, so the chunk's byte offset in the
        // shared buffer is added to it.
        draw.firstIndexByte += state->indexOffset;
        draw.baseVertex = stride != 0 ? (state->vertexOffset + draw.baseVertex + stride - 1) / stride : 0;
    }
    else
    {
        draw.firstVertex = stride != 0 ? (state->vertexOffset + draw.firstVertex + stride - 1) / stride : 0;
    }
    m_Device.DrawBuffers(state->hasIndices ? state->indexBuffer : nullptr, &stream, 1, &draw, 1, declaration, bindings);
}
