/*
 * Schedules jobs that fill vertex and index memory on job threads, and checks when that memory is
 * handed back to the device. Scheduling maps the memory, stores its pointers in each job's
 * GeometryJobData and files the work in a slot chosen by the fence. Waiting on the fence finishes
 * the jobs first and then closes the buffer writes or releases the shared dynamic chunk. The tests
 * hold a job back with atomics, or advance the frame, to look at the state between those two
 * steps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Graphics/GeometryJobs.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// Owns a job queue and a recording device for each test. The queue is created before the device
// and destroyed after it.
class GeometryJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        CreateJobQueue(2);
        m_Device = std::make_unique<RecordingGfxDevice>();
    }
    void TearDown() override
    {
        // The device is held by pointer so that it can go before the queue; as a plain member it
        // would outlive TearDown.
        m_Device.reset();
        DestroyJobQueue();
    }

    GfxBuffer* NewVertexBuffer(size_t size)
    {
        GfxBuffer* buffer = m_Device->CreateVertexBuffer();
        // Gives the buffer its size without any contents, which is enough for a later job to map a
        // range of it.
        m_Device->UpdateBuffer(buffer, GfxBuffer::kUsageDynamic, 1, size, nullptr, 0);
        return buffer;
    }

    std::unique_ptr<RecordingGfxDevice> m_Device;
};

// A job that says where it ran, then waits for the test's go before it writes its pattern.
struct HeldJob : GeometryJobData
{
    // Vertex bytes are filled with this value and index bytes with one more, so the two ranges can
    // be told apart.
    uint8_t pattern = 0;
    // Set after the thread id is stored, so a test that has seen true may read the id without a
    // race.
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::thread::id thread;
};

void HeldJobFunction(void* argument)
{
    // The void pointer was made from a GeometryJobData pointer, so it is cast back to that base
    // first and then down to the held job.
    HeldJob& job = static_cast<HeldJob&>(*static_cast<GeometryJobData*>(argument));
    job.thread = std::this_thread::get_id();
    job.started.store(true);
    // Spins until released. A test that waits on the fence without setting release would hang
    // here.
    while (!job.release.load())
        std::this_thread::yield();
    // The pointer is null when the range could not be mapped, while the size is still set, so the
    // pointer is what must be tested.
    if (job.vertexData != nullptr)
        std::memset(job.vertexData, job.pattern, job.vertexSize);
    if (job.indexData != nullptr)
        std::memset(job.indexData, job.pattern + 1, job.indexSize);
}

// Dynamic-buffer jobs: each record fills its vertices with its own byte.
void FillVerticesJob(void* argument)
{
    GeometryJobData& data = *static_cast<GeometryJobData*>(argument);
    // For dynamic-buffer jobs vertexSize holds the number of vertices, not bytes. The stride is
    // not passed along, so it is told from the count: 3 vertices use 12 bytes each, 2 use 16.
    const uint32_t stride = data.vertexSize == 3 ? 12 : 16;
    if (data.vertexData != nullptr)
        std::memset(data.vertexData, data.vertexSize == 3 ? 0xA1 : 0xB2, data.vertexSize * stride);
}

std::vector<uint8_t> Bytes(size_t count, uint8_t value)
{
    return std::vector<uint8_t>(count, value);
}
}

TEST_F(GeometryJobTest, DynamicJobsShareOneChunkLaidOutAtTheCommonStride)
{
    // Strides 12 and 16: common stride 48; 3 and 2 vertices start at 0 and 48, 80 bytes in all.
    GeometryJobData outputs[2] = {};
    const uint32_t fence = m_Device->GetGeometryJobFences().Allocate();
    // Both jobs share one fence, so a single wait finishes them together. The fields after the
    // output are stride, vertex count and index count.
    const DynamicVBOGeometryJobInstruction jobs[2] = {{fence, &outputs[0], 12, 3, 0}, {fence, &outputs[1], 16, 2, 0}};
    uint32_t offsets[2];
    // The first job needs 3 * 12 = 36 bytes, rounded up to the common stride gives offset 48. The
    // second adds 2 * 16 = 32, for 80 in all, which rounds up to 2 vertices of 48 bytes. Starting
    // on a multiple of the common stride keeps each offset a whole number of vertices for either
    // stride.
    const DynamicGeometryLayout layout = ComputeDynamicGeometryLayout(jobs, 2, offsets);
    EXPECT_EQ(layout.commonStride, 48u);
    EXPECT_EQ(offsets[0], 0u);
    EXPECT_EQ(offsets[1], 48u);
    EXPECT_EQ(layout.totalBytes, 80u);
    EXPECT_EQ(layout.vertexCount, 2u);

    DynamicVBOChunkHandle chunk;
    m_Device->ScheduleDynamicVBOGeometryJobs(&FillVerticesJob, jobs, 2, kPrimitiveTriangles, &chunk);
    EXPECT_EQ(static_cast<uint8_t*>(outputs[1].vertexData) - static_cast<uint8_t*>(outputs[0].vertexData), 48);
    EXPECT_EQ(outputs[0].vertexSize, 3u);
    EXPECT_EQ(outputs[1].vertexSize, 2u);
    EXPECT_EQ(outputs[0].indexData, nullptr);
    EXPECT_TRUE(m_Device->chunkWrites.empty()) << "the chunk stays open while the jobs may write";

    m_Device->WaitOnGeometryJobFence(fence);
    ASSERT_EQ(m_Device->chunkWrites.size(), 1u);
    // 36 bytes from the first job, zeros up to 48, 32 bytes from the second, then zeros up to 96.
    // The zeros are gaps that no job writes.
    std::vector<uint8_t> expected = Bytes(36, 0xA1);
    expected.resize(48, 0);
    const std::vector<uint8_t> second = Bytes(32, 0xB2);
    expected.insert(expected.end(), second.begin(), second.end());
    expected.resize(96, 0);
    EXPECT_EQ(m_Device->chunkWrites[0].vertexBytes, expected) << "released with the chunk's 2 vertices of 48 bytes";
    // The low 24 bits of a fence select its slot.
    const GeometryJobSlot& slot = m_Device->GetGeometryJobTasks()->GetSlots()[fence & 0xFFFFFF];
    EXPECT_EQ(slot.dynamicVertexCount, 0u);
    EXPECT_FALSE(m_Device->GetGeometryJobFences().IsValid(fence));
}

TEST_F(GeometryJobTest, MappedBuffersAreWrittenOnJobThreadsAndClosedAfterTheJob)
{
    GfxBuffer* vertices = NewVertexBuffer(64);
    GfxBuffer* indices = m_Device->CreateIndexBuffer();
    m_Device->UpdateBuffer(indices, GfxBuffer::kUsageDynamic, 1, 32, nullptr, 0);
    HeldJob job;
    job.pattern = 0x5A;
    const uint32_t fence = m_Device->GetGeometryJobFences().Allocate();
    // The ranges are an offset and a size: 24 bytes at 8 in the vertex buffer, 12 bytes at 4 in
    // the index buffer.
    const GeometryJobInstruction instruction = {fence, &job, JobFence(), vertices, 8, 24, indices, 4, 12};
    m_Device->ClearCalls();
    m_Device->ScheduleGeometryJobs(&HeldJobFunction, &instruction, 1);
    // Wait until the job is really running, so the checks below see a write in progress.
    while (!job.started.load())
        std::this_thread::yield();
    EXPECT_NE(job.thread, std::this_thread::get_id()) << "the job runs on a job thread";
    EXPECT_EQ(job.vertexSize, 24u);
    EXPECT_EQ(job.indexSize, 12u);
    EXPECT_TRUE(m_Device->CallsOf(kGfxOpEndBufferWrite).empty());

    // Must come before the wait, which blocks until the job has returned.
    job.release.store(true);
    m_Device->WaitOnGeometryJobFence(fence);
    const std::vector<GfxCall> closes = m_Device->CallsOf(kGfxOpEndBufferWrite);
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[0].Address(0), vertices);
    EXPECT_EQ(closes[0].Int(1), 24) << "closed with the mapped size";
    EXPECT_EQ(closes[0].Bytes(2), Bytes(24, 0x5A)) << "the job's writes are complete when the write is closed";
    EXPECT_EQ(closes[1].Address(0), indices);
    EXPECT_EQ(closes[1].Int(1), 12);
    EXPECT_EQ(closes[1].Bytes(2), Bytes(12, 0x5B));
    // The fence is spent: waiting again closes nothing more.
    m_Device->WaitOnGeometryJobFence(fence);
    EXPECT_EQ(m_Device->CallsOf(kGfxOpEndBufferWrite).size(), 2u);
}

TEST_F(GeometryJobTest, AFenceBeyondTheSlotsGrowsThemAndAFailedMappingEndsNothing)
{
    // A range past the buffer's end cannot be mapped.
    GfxBuffer* vertices = NewVertexBuffer(16);
    HeldJob job;
    // Released in advance, since this test has no later point at which to let the job go.
    job.release.store(true);
    // Picked by hand rather than allocated, to land beyond the existing slots; slot 300 needs at
    // least 301 of them.
    const uint32_t fence = 300;
    // The range ends at 8 + 24 = 32, past the 16 bytes of the buffer.
    const GeometryJobInstruction instruction = {fence, &job, JobFence(), vertices, 8, 24, nullptr, 0, 0};
    m_Device->ScheduleGeometryJobs(&HeldJobFunction, &instruction, 1);
    GeometryJobTasks& tasks = *m_Device->GetGeometryJobTasks();
    EXPECT_GE(tasks.GetSlots().size(), 301u);
    EXPECT_EQ(tasks.GetSlots()[299].vertexBuffer, nullptr) << "new slots are zero";
    EXPECT_EQ(job.vertexData, nullptr);
    EXPECT_EQ(job.vertexSize, 24u) << "the size is handed over either way";
    m_Device->ClearCalls();
    // Ends the job through the slots directly, because this fence number did not come from the
    // fence allocator.
    tasks.EndJob(*m_Device, fence);
    EXPECT_TRUE(m_Device->CallsOf(kGfxOpEndBufferWrite).empty());
    EXPECT_TRUE(job.started.load()) << "ending still waits for the job";
}

TEST_F(GeometryJobTest, AChunkInvalidatedByANewFrameReleasesNothingButClearsTheCounts)
{
    GeometryJobData output = {};
    const uint32_t fence = m_Device->GetGeometryJobFences().Allocate();
    const DynamicVBOGeometryJobInstruction job = {fence, &output, 12, 3, 0};
    // The chunk handle is optional; a caller that does not need it passes null.
    m_Device->ScheduleDynamicVBOGeometryJobs(&FillVerticesJob, &job, 1, kPrimitiveTriangles, nullptr);
    const GeometryJobSlot& slot = m_Device->GetGeometryJobTasks()->GetSlots()[fence & 0xFFFFFF];
    EXPECT_EQ(slot.dynamicVertexCount, 3u);
    // Makes the chunk belong to an earlier frame while its fence is still pending.
    DynamicVBO::NextFrame();
    m_Device->WaitOnAllGeometryJobs();
    EXPECT_TRUE(m_Device->chunkWrites.empty()) << "the chunk of an earlier frame is not released";
    // The counts are cleared even without a release, so the slot's next use does not see the old
    // chunk's numbers.
    EXPECT_EQ(slot.dynamicVertexCount, 0u);
    EXPECT_EQ(slot.dynamicIndexCount, 0u);
    EXPECT_FALSE(m_Device->GetGeometryJobFences().IsValid(fence));
}
