/*
 * Opens buffer memory for geometry jobs, starts the jobs, and later waits for them and closes the
 * writes. Scheduling finds a slot from the index bits of a fence, records there what was opened
 * and starts the work on the slot's JobFence; EndJob reads the same slot to learn what it must
 * close. A dynamic batch takes one chunk, kept in m_Chunk, and one slot for all its records. The
 * GfxDevice methods at the end forward to this bookkeeping, and the waiting ones also free the
 * fence handles once the slots have ended.
 */
#include "Runtime/Graphics/GeometryJobs.h"

#include <numeric>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Graphics/DynamicVBO.h"

namespace
{
// Works for multiples that are not powers of two, as strides may be: RoundUp(100, 12) is 111 / 12
// * 12 = 108. A multiple of 0 returns value unchanged instead of dividing by zero.
uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

// A list that lives on the stack for small counts.
template<class T, uint32_t N>
class SmallList
{
public:
    // Heap elements are raw memory on which no constructor runs, so T must be a plain type and
    // each entry must be written before it is read.
    explicit SmallList(uint32_t count) : m_Data(count <= N ? m_Local : static_cast<T*>(PALVO_MALLOC(kMemTempAlloc, sizeof(T) * count))) {}
    ~SmallList()
    {
        if (m_Data != m_Local)
            PALVO_FREE(kMemTempAlloc, m_Data);
    }
    // A copy would carry a pointer into the other list's m_Local, or free the same heap block
    // twice.
    SmallList(const SmallList&) = delete;
    SmallList& operator=(const SmallList&) = delete;
    T& operator[](uint32_t i) { return m_Data[i]; }
    T* Data() { return m_Data; }

private:
    T m_Local[N];
    T* m_Data;
};
}

// Strides 12 and 16 with 3 and 2 vertices: the common stride is 48, the first record covers bytes
// 0 to 36, the second starts at 48 (36 rounded up to 16) and ends at 80, so the chunk needs (80 +
// 47) / 48 = 2 vertices of 48 bytes.
DynamicGeometryLayout ComputeDynamicGeometryLayout(const DynamicVBOGeometryJobInstruction* jobs, uint32_t count, uint32_t* byteOffsets)
{
    DynamicGeometryLayout layout = {0, 0, 0, 0};
    if (count == 0)
        return layout;
    uint32_t common = jobs[0].vertexStride;
    for (uint32_t i = 1; i < count && common != 0; ++i)
        common = jobs[i].vertexStride == 0 ? 0 : std::lcm(common, jobs[i].vertexStride);
    uint32_t end = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Starting on a multiple of the record's own stride makes start / stride a whole vertex
        // number within the chunk.
        const uint32_t start = RoundUp(end, jobs[i].vertexStride);
        if (byteOffsets != nullptr)
            byteOffsets[i] = start;
        end = start + jobs[i].vertexStride * jobs[i].vertexCount;
        layout.indexCount += jobs[i].indexCount;
    }
    layout.commonStride = common;
    layout.totalBytes = end;
    layout.vertexCount = common != 0 ? (end + common - 1) / common : 0;
    return layout;
}

// The reference points into m_Slots, so a later call that grows the vector makes it dangle. Fetch
// the slot again for each fence.
GeometryJobSlot& GeometryJobTasks::Slot(uint32_t fence)
{
    // The low 24 bits are the slot index: fence 0x02000005 uses slot 5. WaitOnGeometryJobFence
    // takes the index with HandleAllocator::kIndexMask, and both masks must select the same slot.
    const uint32_t index = fence & 0xFFFFFFu;
    if (m_Slots.size() <= index)
        m_Slots.resize(index + 1, GeometryJobSlot{});
    return m_Slots[index];
}

void GeometryJobTasks::ScheduleJobs(GfxDevice& device, GeometryJobFunc function, const GeometryJobInstruction* jobs, uint32_t count, bool threaded)
{
    JobBatch batch;
    if (m_Slots.size() < kMinimumSlots)
        m_Slots.resize(kMinimumSlots, GeometryJobSlot{});
    for (uint32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& job = jobs[i];
        GeometryJobSlot& slot = Slot(job.fence);
        GeometryJobData& data = *job.data;
        data.vertexData = nullptr;
        data.indexData = nullptr;
        if (job.vertexBuffer != nullptr)
        {
            GfxBuffer* buffer = threaded ? job.vertexBuffer->GetRealBuffer() : job.vertexBuffer;
            void* pointer = device.BeginBufferWrite(buffer, job.vertexOffset, job.vertexSize);
            // Only a mapping that succeeded is noted in the slot, so EndJob closes just the writes
            // that were opened. The job is scheduled either way and must cope with a null pointer.
            if (pointer != nullptr)
            {
                slot.vertexBuffer = buffer;
                slot.vertexBytes = job.vertexSize;
            }
            data.vertexData = pointer;
        }
        data.vertexSize = job.vertexSize;
        if (job.indexBuffer != nullptr)
        {
            GfxBuffer* buffer = threaded ? job.indexBuffer->GetRealBuffer() : job.indexBuffer;
            void* pointer = device.BeginBufferWrite(buffer, job.indexOffset, job.indexSize);
            if (pointer != nullptr)
            {
                slot.indexBuffer = buffer;
                slot.indexBytes = job.indexSize;
            }
            data.indexData = pointer;
        }
        data.indexSize = job.indexSize;
        batch.ScheduleJob(slot.fence, function, &data, job.dependency);
    }
    // Ending the batch starts the jobs.
}

void GeometryJobTasks::ScheduleDynamicVBOJobs(GfxDevice& device, GeometryJobFunc function, const DynamicVBOGeometryJobInstruction* jobs,
                                              uint32_t count, int topology, DynamicVBOChunkHandle* chunk)
{
    if (count == 0)
        return;
    SmallList<JobFunctionPair, kStackJobs> pairs(count);
    SmallList<uint32_t, kStackJobs> offsets(count);
    if (m_Slots.size() < kMinimumSlots)
        m_Slots.resize(kMinimumSlots, GeometryJobSlot{});

    const DynamicGeometryLayout layout = ComputeDynamicGeometryLayout(jobs, count, offsets.Data());
    DynamicVBOChunkHandle local;
    DynamicVBOChunkHandle& handle = chunk != nullptr ? *chunk : local;
    if (layout.vertexCount != 0 || layout.indexCount != 0)
    {
        device.GetDynamicVBO().GetChunk(layout.commonStride, layout.vertexCount, layout.indexCount, topology, handle);
        // EndJob releases the chunk from this copy, since the caller's handle may be gone by then.
        m_Chunk = handle;
    }
    GeometryJobSlot& slot = Slot(jobs[0].fence);
    if (handle.vbPtr != nullptr || handle.ibPtr != nullptr)
    {
        slot.dynamicVertexCount = layout.vertexCount;
        slot.dynamicIndexCount = layout.indexCount;
    }
    uint8_t* vertices = static_cast<uint8_t*>(handle.vbPtr);
    uint16_t* indices = static_cast<uint16_t*>(handle.ibPtr);
    // Index ranges follow each other without padding, counted in 16-bit indices: with counts 6 and
    // 9 the second record starts at index 6, which is byte 12.
    uint32_t indicesBefore = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const DynamicVBOGeometryJobInstruction& job = jobs[i];
        GeometryJobData& data = *job.data;
        data.vertexData = vertices != nullptr && job.vertexCount != 0 ? vertices + offsets[i] : nullptr;
        data.indexData = indices != nullptr && job.indexCount != 0 ? indices + indicesBefore : nullptr;
        data.vertexSize = job.vertexCount;
        data.indexSize = job.indexCount;
        indicesBefore += job.indexCount;
        pairs[i] = JobFunctionPair{function, &data};
    }
    ScheduleJobMultiple(slot.fence, pairs.Data(), count);
}

void GeometryJobTasks::EndJob(GfxDevice& device, uint32_t slotIndex)
{
    if (slotIndex >= m_Slots.size())
        return;
    GeometryJobSlot& slot = m_Slots[slotIndex];
    if (slot.vertexBuffer != nullptr || slot.indexBuffer != nullptr)
    {
        // The job may still be writing into the mapped memory, so the wait has to come before the
        // writes are closed.
        SyncJobFence(slot.fence);
        if (slot.vertexBuffer != nullptr)
            device.EndBufferWrite(slot.vertexBuffer, slot.vertexBytes);
        if (slot.indexBuffer != nullptr)
            device.EndBufferWrite(slot.indexBuffer, slot.indexBytes);
        // Clearing the slot keeps a second EndJob, for example from EndAllJobs, from closing the
        // same write twice.
        slot.vertexBuffer = nullptr;
        slot.indexBuffer = nullptr;
    }
    else if (slot.dynamicVertexCount != 0 || slot.dynamicIndexCount != 0)
    {
        SyncJobFence(slot.fence);
        // HasDynamicVBO is asked first because GetDynamicVBO creates the object when there is
        // none.
        if (device.HasDynamicVBO() && DynamicVBO::IsChunkHandleValid(device.GetDynamicVBO(), m_Chunk))
        {
            device.GetDynamicVBO().ReleaseChunk(m_Chunk, slot.dynamicVertexCount, slot.dynamicIndexCount);
            m_Chunk = DynamicVBOChunkHandle{nullptr, nullptr, -1, 0};
        }
        slot.dynamicVertexCount = 0;
        slot.dynamicIndexCount = 0;
    }
    else
    {
        // Nothing to close (a failed mapping), but the job still reads its output record: it
        // must not outlive the wait.
        SyncJobFence(slot.fence);
    }
}

void GeometryJobTasks::EndAllJobs(GfxDevice& device)
{
    for (uint32_t i = 0; i < m_Slots.size(); ++i)
        EndJob(device, i);
}

// --- The device operations ---

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs, uint32_t count)
{
    m_GeometryJobs->ScheduleJobs(*this, function, jobs, count, false);
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const DynamicVBOGeometryJobInstruction* jobs, uint32_t count,
                                               int topology, DynamicVBOChunkHandle* chunk)
{
    m_GeometryJobs->ScheduleDynamicVBOJobs(*this, function, jobs, count, topology, chunk);
}

void GfxDevice::WaitOnGeometryJobFence(uint32_t fence)
{
    if (!m_GeometryJobFences.IsValid(fence))
        return;
    // The slot ends before the handle is freed; the other way round, its index could be given out
    // again while the old job still used the slot.
    m_GeometryJobs->EndJob(*this, fence & HandleAllocator::kIndexMask);
    m_GeometryJobFences.Free(fence);
}

void GfxDevice::WaitOnAllGeometryJobs()
{
    m_GeometryJobs->EndAllJobs(*this);
    m_GeometryJobFences.FreeAll();
}
