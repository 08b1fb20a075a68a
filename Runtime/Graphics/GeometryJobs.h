#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobQueue.h"

class GfxBuffer;

// What a geometry job writes into: filled before the job runs.
struct GeometryJobData
{
    void* vertexData;
    void* indexData;
    uint32_t vertexSize;  // bytes for mapped buffers, vertices for the dynamic variant
    uint32_t indexSize;
};

// A job over mapped vertex and index buffers.
struct GeometryJobInstruction
{
    uint32_t fence;
    GeometryJobData* data;
    JobFence dependency;
    GfxBuffer* vertexBuffer;
    uint32_t vertexOffset;
    uint32_t vertexSize;
    GfxBuffer* indexBuffer;
    uint32_t indexOffset;
    uint32_t indexSize;
};

// A job over a chunk of the dynamic vertex buffer object.
struct DynamicVBOGeometryJobInstruction
{
    uint32_t fence;
    GeometryJobData* data;
    uint32_t vertexStride;
    uint32_t vertexCount;
    uint32_t indexCount;
};

// One slot per geometry-job fence index.
struct GeometryJobSlot
{
    GfxBuffer* vertexBuffer;
    GfxBuffer* indexBuffer;
    uint32_t vertexBytes;
    uint32_t indexBytes;
    JobFence fence;
    uint32_t dynamicVertexCount;
    uint32_t dynamicIndexCount;
};

// A device's bookkeeping of its geometry jobs. The scheduling operations come with dynamic
// batching and immediate mode; until then no job is scheduled and waiting has nothing to do.
class GeometryJobTasks
{
public:
    GeometryJobTasks() = default;
    std::vector<GeometryJobSlot>& GetSlots() { return m_Slots; }
    DynamicVBOChunkHandle& GetChunk() { return m_Chunk; }

private:
    std::vector<GeometryJobSlot> m_Slots;
    DynamicVBOChunkHandle m_Chunk;
};
