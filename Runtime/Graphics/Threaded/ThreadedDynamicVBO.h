#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/DynamicVBO.h"

class GfxDeviceClient;

// The client's dynamic vertex buffer: chunks are staged in main-thread memory and shipped
// through the command stream when released; the worker repeats get, fill, release and draw on
// the real device's dynamic vertex buffer. Not serialising, everything goes to the real one.
class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle& handle) override;
    void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t writtenVertices, uint32_t writtenIndices) override;
    void DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings, uint32_t presentChannels,
                   VertexDeclaration* declaration, const DynamicVBOChunkRange* range) override;

    void* AllocateVertexSpace(uint32_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void* AllocateIndexSpace(uint32_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void DrawChunkBuffers(const DynamicVBOChunkHandle&, const VertexChannelBindings&, uint32_t, VertexDeclaration*, const DrawBuffersRange&,
                          uint32_t) override
    {
    }
    void FinishChunkWrite(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

private:
    DynamicVBO* RealVBO();

    GfxDeviceClient& m_Client;
    std::vector<uint8_t> m_VertexStaging;
    std::vector<uint16_t> m_IndexStaging;
    uint32_t m_ReleasedVertices = 0;
    uint32_t m_ReleasedIndices = 0;
    uint32_t m_Stride = 0;
    uint32_t m_RenderMode = 0;
    bool m_ChunkValid = false;
};
