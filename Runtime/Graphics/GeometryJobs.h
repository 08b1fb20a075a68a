#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobQueue.h"

class GfxBuffer;
class GfxDevice;

typedef void (*GeometryJobFunc)(void* jobData);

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
    uint32_t indexCount;  // 16-bit indices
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

// A device's bookkeeping of the geometry jobs that fill its buffers on job threads: the device
// maps the target memory, hands each job its write pointers, and ending a slot waits for the job
// before it closes the writes. Scheduling and ending run on the thread that owns the device.
class GeometryJobTasks
{
public:
    static constexpr uint32_t kMinimumSlots = 128;
    // Jobs of one dynamic call whose (function, argument) list stays off the heap.
    static constexpr uint32_t kStackJobs = 124;

    GeometryJobTasks() = default;

    // threaded: the buffers are proxies of the threaded device; their real buffers are mapped.
    void ScheduleJobs(GfxDevice& device, GeometryJobFunc function, const GeometryJobInstruction* jobs, uint32_t count, bool threaded);
    // One chunk for all records, laid out at the common stride; all share the first record's slot.
    void ScheduleDynamicVBOJobs(GfxDevice& device, GeometryJobFunc function, const DynamicVBOGeometryJobInstruction* jobs, uint32_t count,
                                int topology, DynamicVBOChunkHandle* chunk);
    void EndJob(GfxDevice& device, uint32_t slotIndex);
    void EndAllJobs(GfxDevice& device);

    std::vector<GeometryJobSlot>& GetSlots() { return m_Slots; }
    DynamicVBOChunkHandle& GetChunk() { return m_Chunk; }

private:
    GeometryJobSlot& Slot(uint32_t fence);

    std::vector<GeometryJobSlot> m_Slots;
    DynamicVBOChunkHandle m_Chunk;
};

// How a batch of dynamic geometry jobs lays out its vertices: each record starts at the running
// end rounded up to its own stride; the chunk holds ceil(end / commonStride) vertices.
struct DynamicGeometryLayout
{
    uint32_t commonStride;   // least common multiple of the strides; 0 when any stride is 0
    uint32_t totalBytes;
    uint32_t vertexCount;    // of the chunk, in common strides
    uint32_t indexCount;
};
DynamicGeometryLayout ComputeDynamicGeometryLayout(const DynamicVBOGeometryJobInstruction* jobs, uint32_t count, uint32_t* byteOffsets);
