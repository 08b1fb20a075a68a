// The Metal device's tables, constant ring and texture entries, on the real layer.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/GfxDeviceMetal/ConstantBufferRingMetal.h"
#include "Runtime/GfxDeviceMetal/MetalFormats.h"
#include "Runtime/GfxDeviceMetal/MetalFrameState.h"
#include "Runtime/GfxDeviceMetal/MetalTextureEntryPool.h"

using namespace plat::mtl;

// The size is rounded up to a power of two and divided by four: 1000 becomes 1024 and gives 256,
// 1025 becomes 2048 and gives 512. An exact power is not raised further.
TEST(GfxDeviceMetalCaps, VideoMemoryIsAQuarterOfTheNextPowerOfTwo)
{
    struct Case
    {
        uint32_t physicalMiB;
        float expected;
    };
    // The largest input rounds up to 2^32, which no longer fits 32 bits, and must still give 2^30
    // instead of wrapping to 0. The results are whole and exact as floats, so EXPECT_EQ can
    // compare them.
    const Case cases[] = {{1024, 256.0f}, {1000, 256.0f}, {1025, 512.0f}, {2048, 512.0f}, {3000, 1024.0f},
                          {2, 0.0f} /* 2 / 4 in integers */, {1, 0.0f}, {0, 0.0f}, {4294967295u, 1073741824.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CalculateMetalVideoMemoryMB(c.physicalMiB)) << c.physicalMiB << " MiB";
}

// The upload format is the one the pixels must be in when they are handed over. Mostly it is the
// format itself, but 3, 5 and 8 go up as 4, and 2 goes up as 13. Asking for sRGB changes nothing
// where the format has no such variant, as with 20.
TEST(GfxDeviceMetalFormats, TextureFormatsMapAsTheTableSays)
{
    struct Case
    {
        int32_t format;
        bool srgb;
        PixelFormat expected;
        int32_t upload;
    };
    const Case cases[] = {
        {1, false, PixelFormatA8Unorm, 1},          {2, false, PixelFormatABGR4Unorm, 13},
        {3, false, PixelFormatRGBA8Unorm, 4},       {3, true, PixelFormatRGBA8Unorm_sRGB, 4},
        {5, false, PixelFormatRGBA8Unorm, 4},       {8, true, PixelFormatRGBA8Unorm_sRGB, 4},
        {4, true, PixelFormatRGBA8Unorm_sRGB, 4},   {6, false, PixelFormatRGBA32Float, 6},
        {20, true, PixelFormatRGBA32Float, 20},     {7, false, PixelFormatB5G6R5Unorm, 7},
        {9, false, PixelFormatR16Unorm, 9},         {13, false, PixelFormatABGR4Unorm, 13},
        {14, false, PixelFormatBGRA8Unorm, 14},     {14, true, PixelFormatBGRA8Unorm_sRGB, 14},
        {17, false, PixelFormatRGBA16Float, 17},    {19, false, PixelFormatRG32Float, 19},
        {30, false, PixelFormatPVRTC_RGB_2BPP, 30}, {33, true, PixelFormatPVRTC_RGBA_4BPP_sRGB, 33},
        {41, false, PixelFormatEAC_R11Unorm, 41},   {44, false, PixelFormatEAC_RG11Snorm, 44},
        {45, true, PixelFormatETC2_RGB8_sRGB, 45},  {47, false, PixelFormatEAC_RGBA8, 47},
        {48, false, PixelFormatASTC_4x4_LDR, 48},   {54, true, PixelFormatASTC_4x4_sRGB, 54},
        {53, false, PixelFormatASTC_12x12_LDR, 53}, {59, true, PixelFormatASTC_12x12_sRGB, 59},
        {0, false, PixelFormatInvalid, 0},          {10, false, PixelFormatInvalid, 10},
        {23, false, PixelFormatInvalid, 23},        {34, false, PixelFormatInvalid, 34},
        {40, false, PixelFormatInvalid, 40},        {60, false, PixelFormatInvalid, 60},
    };
    for (const Case& c : cases)
    {
        // Starting from -1 shows that the output is written in each case. An unsupported format
        // such as 10 still reports its own number.
        int32_t upload = -1;
        EXPECT_EQ(c.expected, GetMetalTextureFormat(c.format, c.srgb, &upload)) << "format " << c.format << " srgb " << c.srgb;
        EXPECT_EQ(c.upload, upload) << "format " << c.format;
    }
}

// Formats with no sRGB counterpart, such as the float ones, answer the same in both columns, and
// unsupported ones are invalid in both.
TEST(GfxDeviceMetalFormats, RenderTextureFormatsMapAsTheTableSays)
{
    struct Case
    {
        int32_t format;
        PixelFormat linear, srgb;
    };
    const Case cases[] = {
        {0, PixelFormatBGRA8Unorm, PixelFormatBGRA8Unorm_sRGB}, {1, PixelFormatInvalid, PixelFormatInvalid},
        {2, PixelFormatRGBA16Float, PixelFormatRGBA16Float},   {3, PixelFormatInvalid, PixelFormatInvalid},
        {4, PixelFormatB5G6R5Unorm, PixelFormatB5G6R5Unorm},   {5, PixelFormatABGR4Unorm, PixelFormatABGR4Unorm},
        {6, PixelFormatA1BGR5Unorm, PixelFormatA1BGR5Unorm},   {7, PixelFormatRGBA8Unorm, PixelFormatRGBA8Unorm_sRGB},
        {8, PixelFormatRGB10A2Unorm, PixelFormatRGB10A2Unorm}, {9, PixelFormatRG11B10Float, PixelFormatRG11B10Float},
        {10, PixelFormatInvalid, PixelFormatInvalid},          {11, PixelFormatRGBA32Float, PixelFormatRGBA32Float},
        {14, PixelFormatR32Float, PixelFormatR32Float},        {16, PixelFormatR8Unorm, PixelFormatR8Unorm_sRGB},
        {19, PixelFormatR32Uint, PixelFormatR32Uint},          {20, PixelFormatBGRA8Unorm, PixelFormatBGRA8Unorm_sRGB},
        {21, PixelFormatInvalid, PixelFormatInvalid},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.linear, GetMetalRenderTextureFormat(c.format, false)) << "format " << c.format;
        EXPECT_EQ(c.srgb, GetMetalRenderTextureFormat(c.format, true)) << "format " << c.format;
    }
}

// Only the level count is passed in, so a fixed number of levels is dropped from the end. A 256 x
// 256 texture has nine; 4 bpp PVRTC drops three (4, 2 and 1) and keeps six. With three levels the
// subtraction gives 0, which is raised to one so that something is uploaded.
TEST(GfxDeviceMetalFormats, UploadsDropTheLevelsBelowTheSmallestEdge)
{
    struct Case
    {
        int dimension;
        int32_t uploadFormat;
        int mips;
        int expected;
    };
    const Case cases[] = {
        {2, 33, 9, 6},   // 4 bpp PVRTC 256 x 256: levels down to 8 x 8
        {4, 33, 9, 5},   // as a cube: down to 16 x 16
        {4, 32, 9, 5},
        {2, 31, 9, 5},   // 2 bpp PVRTC: down to 16 x 16
        {2, 45, 9, 7},   // ETC2: down to 4 x 4
        {2, 4, 9, 9},    // uncompressed: every level
        {2, 33, 3, 1},   // fewer levels than are dropped: one
        {2, 33, 4, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, MetalUploadLevelCount(c.dimension, c.uploadFormat, c.mips))
            << "dimension " << c.dimension << " format " << c.uploadFormat << " mips " << c.mips;
}

TEST(GfxDeviceMetalTextures, EntriesComeFromChunksOf255)
{
    MetalTextureEntryPool pool;
    std::vector<MetalTextureEntry*> taken;
    // Exactly enough to fill the first chunk; the set below proves that no entry was handed out
    // twice.
    for (int i = 0; i < 255; ++i)
        taken.push_back(pool.Take());
    MetalTextureEntryChunk* first = pool.FirstChunk();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, first->next);
    EXPECT_EQ(0, first->freeCount);
    EXPECT_EQ(255u, std::set<MetalTextureEntry*>(taken.begin(), taken.end()).size());
    // The 256th entry opens a second chunk.
    MetalTextureEntry* second = pool.Take();
    // Stops the test before the new chunk is dereferenced. That chunk is linked behind the first
    // and has already given out one of its 255 entries.
    ASSERT_NE(nullptr, first->next);
    EXPECT_EQ(first->next, pool.ChunkOf(second));
    EXPECT_EQ(254, first->next->freeCount);
    // An entry given back to the first chunk is the next one taken there once the second is full.
    pool.GiveBack(taken[17]);
    EXPECT_EQ(1, first->freeCount);
    // Uses up the 254 entries left in the second chunk. If the pool went back to the first chunk
    // earlier, the next Take could not return taken[17].
    for (int i = 0; i < 254; ++i)
        pool.Take();
    MetalTextureEntry* reused = pool.Take();
    EXPECT_EQ(taken[17], reused);
    EXPECT_EQ(nullptr, reused->texture);
    EXPECT_EQ(0, reused->key.filter);
}

// Gives each ring test a real device and a known frame state. That state is global, so SetUp
// resets both frame counters, which other tests change.
class GfxDeviceMetalRingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = Device::CreateSystemDefaultDevice();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(device);
        MetalFrameState& state = GetMetalFrameState();
        // The state gets a plain pointer. The fixture's Ref keeps the device alive, so TearDown
        // must clear the pointer before the fixture goes away.
        state.device = device.get();
        state.frameNumber = 1;
        // Frame 1 is running and none has been completed.
        state.completedFrame = 0;
    }
    void TearDown() override
    {
        // The ring lets go of its buffers while the device still exists.
        ring.Release();
        GetMetalFrameState().device = nullptr;
    }
    // Declared before the ring because members are destroyed in reverse order: the ring goes
    // first, then the device.
    Ref<Device> device;
    ConstantBufferRingMetal ring;
};

// Each stage starts at a multiple of 256. 20 bytes take 256, so stage 2 starts at 256; its 300
// bytes take 512, which makes the block 256 + 512 = 768 bytes.
TEST_F(GfxDeviceMetalRingTest, StageBuffersAreLaidOutOn256ByteBoundaries)
{
    ring.BeginFrame();
    ASSERT_NE(nullptr, ring.contents);
    ring.CloseBlock();
    ring.AddStageBuffer(1, 20);
    EXPECT_EQ(0, ring.stageOffsets[1]);
    EXPECT_EQ(256, ring.blockSize);
    ring.AddStageBuffer(2, 300);
    EXPECT_EQ(256, ring.stageOffsets[2]);
    EXPECT_EQ(768, ring.blockSize);
    ring.FinishLayout();
    EXPECT_EQ(0, ring.used);
    // The next draw gets a copy of the block to change.
    ring.StageData(2)[5] = 0x5A;
    ring.CopyBlockForward();
    EXPECT_EQ(768, ring.used);
    EXPECT_EQ(0x5A, ring.StageData(2)[5]);
    EXPECT_EQ("ConstBuffer_1", ring.CurrentBuffer()->label());
}

TEST_F(GfxDeviceMetalRingTest, ABlockThatDoesNotFitMovesToTheNextBuffer)
{
    ring.BeginFrame();
    Buffer* first = ring.CurrentBuffer();
    const int32_t firstIndex = ring.current;
    // A 256-byte block placed here would end at 524416, past the end of the buffer, so
    // FinishLayout has to move on.
    ring.used = 524160;
    ring.AddStageBuffer(1, 256);
    ring.FinishLayout();
    // Index and address are both compared: the ring must go to another slot, not just replace the
    // buffer in the current one. The block then starts over at 0 with its size unchanged.
    EXPECT_NE(firstIndex, ring.current);
    EXPECT_NE(first, ring.CurrentBuffer());
    EXPECT_EQ(0, ring.used);
    EXPECT_EQ(0, ring.stageOffsets[1]);
    EXPECT_EQ(256, ring.blockSize);
}

TEST_F(GfxDeviceMetalRingTest, RotationOntoAFrameTheGPUHasNotCompletedTakesANewBuffer)
{
    MetalFrameState& state = GetMetalFrameState();
    Buffer* used[ConstantBufferRingMetal::kBufferCount] = {};
    // One frame per slot, so used[] is filled completely. The loop at the end relies on this, as
    // it releases each pointer without a null check.
    for (int i = 0; i < ConstantBufferRingMetal::kBufferCount; ++i)
    {
        state.frameNumber = 1 + i;
        ring.BeginFrame();
        used[ring.current] = ring.CurrentBuffer();
        used[ring.current]->retain();  // keep the address from being reused
    }
    // Frame 5 comes back to the buffer of frame 1: completed, so it is reused.
    state.completedFrame = 1;
    state.frameNumber = 5;
    ring.BeginFrame();
    EXPECT_EQ(used[ring.current], ring.CurrentBuffer());
    // Frame 6 comes back to the buffer of frame 2, which the GPU has not completed.
    state.frameNumber = 6;
    ring.BeginFrame();
    EXPECT_NE(used[ring.current], ring.CurrentBuffer());
    EXPECT_EQ("ConstBuffer_6", ring.CurrentBuffer()->label());
    // Balances the retain taken for each slot in the first loop.
    for (Buffer* b : used)
        b->release();
}

TEST_F(GfxDeviceMetalRingTest, TakingTheFrameCommandBufferLeavesNoneAndItsCompletionMarksTheFrame)
{
    Ref<CommandQueue> queue = device->newCommandQueue();
    MetalFrameState& state = GetMetalFrameState();
    // Another plain pointer in the global state. The local Ref owns the queue, so the pointer is
    // cleared before the test returns.
    state.queue = queue.get();
    state.frameNumber = 7;
    CommandBuffer* first = MetalAcquireCommandBuffer();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, MetalCurrentCommandBuffer());
    // Ownership passes to the caller and the state is left empty, so a later acquire starts a new
    // command buffer.
    Ref<CommandBuffer> taken = MetalTakeFrameCommandBuffer();
    EXPECT_EQ(first, taken.get());
    EXPECT_EQ(nullptr, state.commandBuffer);
    state.frameNumber = 8;  // the next frame starts before the GPU is done
    taken->commit();
    // Returns only after the completion handlers have run, so completedFrame can be read at once.
    // It must be 7, the frame the buffer belonged to, and not 8, the number current when the GPU
    // finished.
    taken->waitUntilCompleted();
    EXPECT_EQ(7, state.completedFrame.load());
    // With nothing acquired since the last take, the result is an empty Ref and not the old buffer
    // again.
    EXPECT_FALSE(MetalTakeFrameCommandBuffer());
    CommandBuffer* next = MetalAcquireCommandBuffer();
    ASSERT_NE(nullptr, next);
    Ref<CommandBuffer> last = MetalTakeFrameCommandBuffer();  // released unused
    state.queue = nullptr;
}
