/*
 * Stages dynamic vertex and index data on the client and sends it as commands while the client
 * serialises; otherwise the calls go to the real device's buffer. GetChunk hands out staging
 * memory, ReleaseChunk sends what was written and frees it, and DrawChunk names the chunk by its
 * handle. Stride, topology and released counts are kept for one chunk at a time, so a draw without
 * a range must come before the next chunk is started.
 */
#include "Runtime/Graphics/Threaded/ThreadedDynamicVBO.h"

#include "Runtime/Graphics/Threaded/GfxCommands.h"
#include "Runtime/Graphics/Threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Threaded/ThreadedResources.h"

DynamicVBO* ThreadedDynamicVBO::RealVBO()
{
    GfxDevice* real = m_Client.GetRealDevice();
    return real != nullptr ? &real->GetDynamicVBO() : nullptr;
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle& handle)
{
    if (!m_Client.IsSerializing())
    {
        DynamicVBO* real = RealVBO();
        return real != nullptr && real->GetChunk(stride, vertexCount, indexCount, topology, handle);
    }
    m_Stride = stride;
    m_RenderMode = static_cast<uint32_t>(topology);
    handle = NewChunkHandle(*this);
    bool ok = true;
    if (vertexCount != 0)
    {
        // Widened before multiplying so that large chunks do not wrap at 32 bits; 100 vertices of
        // 24 bytes take 2400.
        m_VertexStaging.resize(static_cast<size_t>(stride) * vertexCount);
        handle.vbPtr = m_VertexStaging.data();
        ok = handle.vbPtr != nullptr;
    }
    // A chunk without indices leaves the index staging empty, which ReleaseChunk relies on to
    // recognise it.
    if (indexCount != 0)
    {
        m_IndexStaging.resize(indexCount);
        handle.ibPtr = m_IndexStaging.data();
        ok = ok && handle.ibPtr != nullptr;
    }
    m_ChunkValid = ok;
    m_LastChunkSucceeded = ok;
    return ok;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t writtenVertices, uint32_t writtenIndices)
{
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->ReleaseChunk(handle, writtenVertices, writtenIndices);
        return;
    }
    m_ReleasedVertices = writtenVertices;
    m_ReleasedIndices = writtenIndices;
    m_ChunkValid = false;
    // A chunk that reserved indices but wrote none is not sent; one without index staging needs
    // only vertices.
    if (writtenVertices != 0 && (writtenIndices != 0 || m_IndexStaging.empty()))
    {
        CommandStreamBuffer& stream = m_Client.GetCommandStream();
        WriteGfxCommand<kGfxCmdDynVBOChunkData>(stream, GfxCmdDynVBOChunk{m_Stride, writtenVertices, writtenIndices, m_RenderMode, handle});
        stream.WriteChunked(m_VertexStaging.data(), static_cast<size_t>(m_Stride) * writtenVertices);
        // Indices are 16-bit, so 6 of them follow the vertices as 12 bytes.
        if (writtenIndices != 0)
            stream.WriteChunked(m_IndexStaging.data(), static_cast<size_t>(writtenIndices) * 2);
        stream.WriteSubmitData();
    }
    // Swapping with an empty vector gives up the memory as well, which clear() would not.
    std::vector<uint8_t>().swap(m_VertexStaging);
    std::vector<uint16_t>().swap(m_IndexStaging);
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings, uint32_t presentChannels,
                                   VertexDeclaration* declaration, const DynamicVBOChunkRange* range)
{
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->DrawChunk(handle, bindings, presentChannels, RealDeclaration(declaration), range);
        return;
    }
    m_Client.BeforeDrawCall();
    // Without a range the whole chunk released last is drawn, from the stride and counts that
    // GetChunk and ReleaseChunk left behind.
    const DynamicVBOChunkRange counts = range != nullptr ? *range : DynamicVBOChunkRange{m_Stride, 0, m_ReleasedVertices, 0, m_ReleasedIndices};
    if (counts.vertexCount == 0)
        return;
    CommandStreamBuffer& stream = m_Client.GetCommandStream();
    // The declaration travels as the client's proxy, while the direct path above has to pass the
    // real one.
    WriteGfxCommand<kGfxCmdDynVBODrawChunk>(stream, GfxCmdDynVBODraw{bindings, presentChannels, declaration, handle, counts.stride, counts.vertexByteOffset,
                                                                     counts.vertexCount, counts.indexByteOffset, counts.indexCount,
                                                                     static_cast<uint8_t>(range != nullptr ? 1 : 0), {0, 0, 0}});
    stream.WriteSubmitData();
}
