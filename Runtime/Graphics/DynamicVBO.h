#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/GfxDeviceTypes.h"

class GfxBuffer;
class VertexDeclaration;

// Bookkeeping of one chunk.
struct DynamicVBOChunkState
{
    bool hasIndices = false;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t topology = -1;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t indexOffset = 0;
};

// An explicit draw range relative to a chunk.
struct DynamicVBOChunkRange
{
    uint32_t stride;
    uint32_t vertexByteOffset;
    uint32_t vertexCount;
    uint32_t indexByteOffset;
    uint32_t indexCount;
};

// The device-owned streaming buffer for geometry built anew every frame: a producer gets a
// chunk, writes through its pointers, releases it with the counts written and draws it, all in
// one frame. Devices derive the buffer space; the chunk rules live here.
class DynamicVBO
{
public:
    DynamicVBO();
    virtual ~DynamicVBO() {}
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle& handle);
    virtual void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t writtenVertices, uint32_t writtenIndices);
    virtual void DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings, uint32_t presentChannels,
                           VertexDeclaration* declaration, const DynamicVBOChunkRange* range);
    virtual void EndFrame(uint32_t frame);
    virtual DynamicVBOChunkState* GetChunkState(const DynamicVBOChunkHandle& handle, bool create);
    virtual void* AllocateVertexSpace(uint32_t bytes, const DynamicVBOChunkHandle& handle) = 0;
    virtual void* AllocateIndexSpace(uint32_t bytes, const DynamicVBOChunkHandle& handle) = 0;
    virtual void DrawChunkBuffers(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings, uint32_t presentChannels,
                                  VertexDeclaration* declaration, const DrawBuffersRange& range, uint32_t stride) = 0;
    virtual void FinishChunkWrite(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) = 0;

    // Other names callers use for the same operations.
    void SetFrame(uint32_t frame) { EndFrame(frame); }
    DynamicVBOChunkState* GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create) { return GetChunkState(handle, create); }

    static DynamicVBOChunkHandle NewChunkHandle(const DynamicVBO& vbo);
    static bool IsChunkHandleValid(const DynamicVBO& vbo, const DynamicVBOChunkHandle& handle);
    // Ends the frame: the main-thread chunk counter starts over; returns the frame that ends.
    static uint32_t NextFrame();
    static uint32_t GetCurrentFrame();

    bool IsCreatedOffMainThread() const { return m_OffMainThread; }
    bool LastChunkRequestSucceeded() const { return m_LastChunkSucceeded; }

protected:
    std::vector<uint16_t> m_QuadIndices;
    bool m_LastChunkSucceeded = false;
    bool m_OffMainThread;
};
