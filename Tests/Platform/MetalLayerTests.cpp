// The Metal-like layer on the real ES 3.2 context: every check reads pixels back from the GPU.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Platform/Metal/PlatformMetal.h"
#include "Tests/Common/FreshProcess.h"

using namespace plat::mtl;

namespace
{
// Guards the list below. The message callback and the test thread both touch it, so the append and
// the size read each take this lock. The list is never emptied between tests, which is why tests
// compare a count taken before a step with one taken after it and never use absolute numbers.
std::mutex g_LayerMessagesMutex;
std::vector<std::string> g_LayerMessages;

// Copies the text into a std::string, so the pointer needs to stay valid only for the duration of
// the call.
void CollectLayerMessage(const char* text)
{
    std::lock_guard<std::mutex> lock(g_LayerMessagesMutex);
    g_LayerMessages.emplace_back(text);
}

class MetalLayerTest : public ::testing::Test
{
protected:
    // The handler goes in before the device is created, so messages from creation are collected
    // too. A failed ASSERT here makes GoogleTest skip the test body, so tests may use device
    // without checking it again.
    void SetUp() override
    {
        SetMessageHandler(&CollectLayerMessage);
        device = Device::CreateSystemDefaultDevice();
        ASSERT_TRUE(device) << "no Metal layer device on this machine";
        queue = device->newCommandQueue();
    }
    // Runs before the fixture's members are destroyed, so anything reported while device and queue
    // are being released no longer reaches the collector.
    void TearDown() override { SetMessageHandler(nullptr); }

    size_t MessageCount()
    {
        std::lock_guard<std::mutex> lock(g_LayerMessagesMutex);
        return g_LayerMessages.size();
    }

    // Hands back the device's result unchecked, because an empty Ref is the expected answer in the
    // PVRTC test. Callers that need a texture assert on it themselves.
    Ref<Texture> Make2D(PixelFormat format, uint32_t w, uint32_t h, bool mips = false)
    {
        return device->newTextureWithDescriptor(TextureDescriptor::texture2DDescriptor(format, w, h, mips));
    }

    // One pass with the given attachments, committed and waited for.
    void RunPass(const RenderPassDescriptor& pass)
    {
        // Nothing is drawn: the pass has its effect through its load and store actions alone.
        // ASSERT_TRUE returns from this helper only, not from the calling test. Even a pass the
        // layer refuses has to yield an encoder to get through here, and the stencil refusal test
        // depends on that.
        Ref<CommandBuffer> cb = queue->commandBuffer();
        Ref<RenderCommandEncoder> enc = cb->renderCommandEncoderWithDescriptor(pass);
        ASSERT_TRUE(enc);
        enc->endEncoding();
        cb->commit();
        cb->waitUntilCompleted();
    }

    // The colour goes into the descriptor even when load is LoadActionLoad. Tests use this by
    // passing a colour that must not show up in the texture.
    void ClearColorPass(Texture* texture, ClearColor color, LoadAction load = LoadActionClear)
    {
        RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = Ref<Texture>::retained(texture);
        pass.colorAttachments[0].loadAction = load;
        pass.colorAttachments[0].clearColor = color;
        pass.colorAttachments[0].storeAction = StoreActionStore;
        RunPass(pass);
    }

    // Returns one level tightly packed. The 0xEE fill makes bytes that were not written stand out
    // from cleared zeros. The level size halves with a floor of 1: a 4 x 4 texture gives 2 x 2 at
    // level 1 and 1 x 1 at level 2. EXPECT is used because GoogleTest's ASSERT macros need a
    // function returning void.
    std::vector<uint8_t> Read(Texture* texture, uint32_t bytesPerPixel, uint32_t level = 0)
    {
        const uint32_t w = std::max(1u, texture->width() >> level), h = std::max(1u, texture->height() >> level);
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * bytesPerPixel, 0xEE);
        EXPECT_TRUE(texture->getBytes(out.data(), w * bytesPerPixel, Region::Make2D(0, 0, w, h), level));
        return out;
    }

    Ref<Device> device;
    Ref<CommandQueue> queue;
};

// Bytes of a pixel the format stores unchanged (floats and halves are exact values).
std::vector<uint8_t> Pattern(PixelFormat format, uint32_t bytesPerPixel, size_t pixels)
{
    static const uint16_t halves[] = {0x3C00, 0x3800, 0xC000, 0x0000, 0x3555, 0x7BFF, 0x0001, 0x4248};
    static const float floats[] = {1.0f, -0.5f, 3.25f, 0.0f, 1024.5f, -7.0f, 0.125f, 100.0f};
    std::vector<uint8_t> out(pixels * bytesPerPixel);
    // A float format added to the round-trip table has to be named in one of these two tests as
    // well. Otherwise it falls through to the arbitrary byte pattern, which can form NaNs, and
    // their bits need not survive a float path.
    const bool half = format == PixelFormatR16Float || format == PixelFormatRG16Float || format == PixelFormatRGBA16Float;
    const bool single = format == PixelFormatR32Float || format == PixelFormatRG32Float || format == PixelFormatRGBA32Float;
    // The steps 3 and 5 share no factor with 8, so each run of eight values uses the whole table
    // and neighbours differ: the half indices go 1, 4, 7, 2, 5, 0, 3, 6. The plain byte pattern
    // starts 11, 48, 85 and, as 37 is odd, repeats only after 256 bytes. A shifted row or swapped
    // channel therefore shows up in the comparison.
    if (half)
        for (size_t i = 0; i < out.size() / 2; ++i)
            std::memcpy(&out[2 * i], &halves[(i * 3 + 1) % 8], 2);
    else if (single)
        for (size_t i = 0; i < out.size() / 4; ++i)
            std::memcpy(&out[4 * i], &floats[(i * 5 + 2) % 8], 4);
    else
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<uint8_t>(i * 37 + 11);
    return out;
}

// The byte count sizes the buffers and gives the row pitch, so it must equal the format's real
// storage size per pixel.
struct RoundTripFormat
{
    PixelFormat format;
    uint32_t bytesPerPixel;
};
// The sRGB formats belong here because upload and read back are expected to move bytes unchanged,
// with no colour conversion on either side.
const RoundTripFormat kRoundTripFormats[] = {
    {PixelFormatA8Unorm, 1},      {PixelFormatR8Unorm, 1},        {PixelFormatR16Unorm, 2},
    {PixelFormatR16Float, 2},     {PixelFormatRG8Unorm, 2},       {PixelFormatB5G6R5Unorm, 2},
    {PixelFormatA1BGR5Unorm, 2},  {PixelFormatABGR4Unorm, 2},     {PixelFormatR32Uint, 4},
    {PixelFormatR32Float, 4},     {PixelFormatRG16Float, 4},      {PixelFormatRGBA8Unorm, 4},
    {PixelFormatRGBA8Unorm_sRGB, 4}, {PixelFormatBGRA8Unorm, 4},  {PixelFormatBGRA8Unorm_sRGB, 4},
    {PixelFormatRGB10A2Unorm, 4}, {PixelFormatRG32Uint, 8},       {PixelFormatRG32Float, 8},
    {PixelFormatRGBA16Float, 8},  {PixelFormatRGBA32Uint, 16},    {PixelFormatRGBA32Float, 16},
};

enum class Shape { Plain2D, CubeFace3, Slice2Of3D, Mip1, SubRegion };
const Shape kShapes[] = {Shape::Plain2D, Shape::CubeFace3, Shape::Slice2Of3D, Shape::Mip1, Shape::SubRegion};
const char* ShapeName(Shape s)
{
    // SubRegion is named by the default branch, so a shape added to the enum without its own case
    // would be traced as "sub-region".
    switch (s)
    {
        case Shape::Plain2D: return "2D";
        case Shape::CubeFace3: return "cube face 3";
        case Shape::Slice2Of3D: return "3D slice 2";
        case Shape::Mip1: return "mip 1";
        default: return "sub-region";
    }
}
}  // namespace

TEST_F(MetalLayerTest, ReplaceThenGetBytesRoundTripsEveryUncompressedFormat)
{
    for (const RoundTripFormat& f : kRoundTripFormats)
        for (Shape shape : kShapes)
        {
            SCOPED_TRACE(testing::Message() << "format " << f.format << ", " << ShapeName(shape));
            // Only the mip shape asks for a mip chain; the others write level 0.
            TextureDescriptor d = TextureDescriptor::texture2DDescriptor(f.format, 8, 8, shape == Shape::Mip1);
            uint32_t slice = 0, level = 0;
            Region region = Region::Make2D(0, 0, 8, 8);
            // A cube face is chosen by the slice argument, while a 3D slice is chosen by the
            // region's z origin with slice left at 0. The 3D region starts at z = 2 and is one
            // slice deep, inside a depth of 4.
            if (shape == Shape::CubeFace3)
                d.textureType = TextureTypeCube, slice = 3;
            if (shape == Shape::Slice2Of3D)
                d.textureType = TextureType3D, d.depth = 4, region = Region::Make3D(0, 0, 2, 8, 8, 1);
            if (shape == Shape::Mip1)
                level = 1, region = Region::Make2D(0, 0, 4, 4);
            // Covers columns 3 to 6 and rows 2 to 6 of the 8 x 8 level, so it touches no corner
            // and has unequal width and height, which exposes swapped axes.
            if (shape == Shape::SubRegion)
                region = Region::Make2D(3, 2, 4, 5);
            Ref<Texture> t = device->newTextureWithDescriptor(d);
            ASSERT_TRUE(t);
            const uint32_t bpp = f.bytesPerPixel;
            // Under the sub-region a known background, to see that only the region changes.
            std::vector<uint8_t> background(8 * 8 * bpp, 0);
            if (shape == Shape::SubRegion)
            {
                ASSERT_TRUE(t->replaceRegion(Region::Make2D(0, 0, 8, 8), 0, background.data(), 8 * bpp));
            }
            // Counts the texels of the region rather than the texture: 64 for the full shapes, 16
            // for mip 1 and 20 for the 4 x 5 sub-region. Both the upload and the read use a
            // tightly packed row of region width times bpp.
            const size_t pixels = static_cast<size_t>(region.size.width) * region.size.height;
            const std::vector<uint8_t> in = Pattern(f.format, bpp, pixels);
            ASSERT_TRUE(t->replaceRegion(region, level, slice, in.data(), region.size.width * bpp, 0));
            std::vector<uint8_t> out(in.size(), 0xEE);
            // The argument order differs from replaceRegion: here the row pitch and the 0 come
            // straight after the pointer, before region, level and slice.
            ASSERT_TRUE(t->getBytes(out.data(), region.size.width * bpp, 0, region, level, slice));
            EXPECT_EQ(in, out);
            if (shape == Shape::SubRegion)
            {
                // Reads the whole level again and checks the first and last texels, both outside
                // the region, for the zero background.
                std::vector<uint8_t> whole(8 * 8 * bpp, 0xEE);
                ASSERT_TRUE(t->getBytes(whole.data(), 8 * bpp, Region::Make2D(0, 0, 8, 8), 0));
                EXPECT_EQ(std::vector<uint8_t>(bpp, 0), std::vector<uint8_t>(whole.begin(), whole.begin() + bpp));
                const size_t last = (8 * 8 - 1) * bpp;
                EXPECT_EQ(std::vector<uint8_t>(bpp, 0), std::vector<uint8_t>(whole.begin() + last, whole.end()));
            }
            // Checked inside the loop so that the scoped trace names the format and shape that
            // raised the error, and so that no error carries over into the next round.
            EXPECT_EQ(0u, device->takeGLError());
        }
}

TEST_F(MetalLayerTest, ClearsStoreTheFormatsBytes)
{
    struct Case
    {
        PixelFormat format;
        ClearColor color;
        std::vector<uint8_t> expected;  // one pixel, memory order
    };
    // The bytes are in memory order, so BGRA8 holds red in its third byte and the multi-byte
    // values appear low byte first. In the sRGB row the linear 0.25 is encoded on write: 1.055 *
    // 0.25^(1/2.4) - 0.055 is about 0.537, and times 255 that rounds to 137. Alpha is not encoded
    // and stays 0xFF.
    const Case cases[] = {
        {PixelFormatRGBA8Unorm, {1, 0, 0, 1}, {0xFF, 0x00, 0x00, 0xFF}},
        {PixelFormatBGRA8Unorm, {1, 0, 0, 1}, {0x00, 0x00, 0xFF, 0xFF}},
        {PixelFormatB5G6R5Unorm, {1, 0, 0, 1}, {0x00, 0xF8}},                               // 0xF800
        {PixelFormatRGBA16Float, {1, 0, 0, 1}, {0x00, 0x3C, 0, 0, 0, 0, 0x00, 0x3C}},       // 3C00 0000 0000 3C00
        {PixelFormatR32Float, {1, 0, 0, 1}, {0x00, 0x00, 0x80, 0x3F}},                      // 1.0f
        {PixelFormatBGRA8Unorm_sRGB, {0.25, 0.25, 0.25, 1}, {137, 137, 137, 0xFF}},         // sRGB of 0.25
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        Ref<Texture> t = Make2D(c.format, 4, 4);
        ASSERT_TRUE(t);
        ClearColorPass(t.get(), c.color);
        // The length of the expected pixel doubles as the format's bytes per pixel, so a case must
        // list every byte of one pixel.
        const uint32_t bpp = static_cast<uint32_t>(c.expected.size());
        const std::vector<uint8_t> pixels = Read(t.get(), bpp);
        for (size_t p = 0; p < 16; ++p)
            ASSERT_EQ(c.expected, std::vector<uint8_t>(pixels.begin() + p * bpp, pixels.begin() + (p + 1) * bpp)) << "pixel " << p;
    }
}

TEST_F(MetalLayerTest, DepthAndStencilPairClearsReadBack)
{
    Ref<Texture> color = Make2D(PixelFormatRGBA8Unorm, 4, 4);
    Ref<Texture> depth = Make2D(PixelFormatDepth32Float, 4, 4);
    Ref<Texture> stencil = Make2D(PixelFormatStencil8, 4, 4);
    ASSERT_TRUE(color && depth && stencil);
    RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = color;
    pass.colorAttachments[0].loadAction = LoadActionClear;
    // The depth and stencil store actions stay at the descriptor's defaults, and the reads below
    // rely on those defaults keeping the contents.
    pass.depthAttachment.texture = depth;
    pass.depthAttachment.loadAction = LoadActionClear;
    pass.depthAttachment.clearDepth = 0.25;
    pass.stencilAttachment.texture = stencil;
    pass.stencilAttachment.loadAction = LoadActionClear;
    pass.stencilAttachment.clearStencil = 7;
    RunPass(pass);
    float depths[16] = {};
    // The row pitch is 4 texels of 4 bytes, so 16; the stencil read below needs only 4. The depth
    // can be compared exactly because 0.25 has an exact float representation.
    ASSERT_TRUE(depth->getBytes(depths, 16, Region::Make2D(0, 0, 4, 4), 0));
    for (float d : depths)
        EXPECT_EQ(0.25f, d);
    uint8_t stencils[16] = {};
    ASSERT_TRUE(stencil->getBytes(stencils, 4, Region::Make2D(0, 0, 4, 4), 0));
    for (uint8_t s : stencils)
        EXPECT_EQ(7, s);
    // A second pass with Load keeps both.
    pass.depthAttachment.loadAction = LoadActionLoad;
    pass.stencilAttachment.loadAction = LoadActionLoad;
    pass.colorAttachments[0].loadAction = LoadActionLoad;
    RunPass(pass);
    ASSERT_TRUE(depth->getBytes(depths, 16, Region::Make2D(0, 0, 4, 4), 0));
    EXPECT_EQ(0.25f, depths[5]);
    ASSERT_TRUE(stencil->getBytes(stencils, 4, Region::Make2D(0, 0, 4, 4), 0));
    EXPECT_EQ(7, stencils[10]);
    EXPECT_EQ(0u, device->takeGLError());
}

// The first pass pairs the stencil texture with depthA and clears it to 3. The second offers the
// same stencil with depthB and asks for 9. The layer has to report exactly one message and leave
// the stencil at 3.
TEST_F(MetalLayerTest, StencilBesideAnotherDepthTextureIsRefused)
{
    Ref<Texture> depthA = Make2D(PixelFormatDepth32Float, 4, 4);
    Ref<Texture> depthB = Make2D(PixelFormatDepth32Float, 4, 4);
    Ref<Texture> stencil = Make2D(PixelFormatStencil8, 4, 4);
    RenderPassDescriptor pass;
    pass.depthAttachment.texture = depthA;
    pass.stencilAttachment.texture = stencil;
    pass.stencilAttachment.loadAction = LoadActionClear;
    pass.stencilAttachment.clearStencil = 3;
    RunPass(pass);
    // Counted after the accepted pass, so the difference below belongs to the refused one alone.
    const size_t before = MessageCount();
    pass.depthAttachment.texture = depthB;
    pass.stencilAttachment.clearStencil = 9;
    RunPass(pass);
    EXPECT_EQ(before + 1, MessageCount());
    uint8_t s = 0;
    ASSERT_TRUE(stencil->getBytes(&s, 1, Region::Make2D(1, 1, 1, 1), 0));
    EXPECT_EQ(3, s);  // the refused pass did not touch it
}

TEST_F(MetalLayerTest, LoadKeepsContentsAndClearReplacesThem)
{
    Ref<Texture> t = Make2D(PixelFormatRGBA8Unorm, 4, 4);
    ClearColorPass(t.get(), {1, 0, 0, 1});
    // Green is passed along with Load, so a pass that cleared anyway would turn the last texel
    // green instead of leaving it red.
    ClearColorPass(t.get(), {0, 1, 0, 1}, LoadActionLoad);
    const std::vector<uint8_t> kept = Read(t.get(), 4);
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0, 0, 0xFF}), std::vector<uint8_t>(kept.end() - 4, kept.end()));
    ClearColorPass(t.get(), {0, 0, 1, 1});
    const std::vector<uint8_t> px = Read(t.get(), 4);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0xFF, 0xFF}), std::vector<uint8_t>(px.end() - 4, px.end()));
}

TEST_F(MetalLayerTest, MultisampleResolveWritesTheResolveTextureStoreAloneDoesNot)
{
    struct Case
    {
        StoreAction store;
        std::vector<uint8_t> expected;
    };
    // The resolve texture starts out blue and the multisample texture is cleared to red, so the
    // colour read back tells whether a resolve took place. In the last case a resolve texture is
    // attached as well, which must not trigger a resolve without a resolving store action.
    const Case cases[] = {
        {StoreActionMultisampleResolve, {0xFF, 0x00, 0x00, 0xFF}},
        {StoreActionStoreAndMultisampleResolve, {0xFF, 0x00, 0x00, 0xFF}},
        {StoreActionStore, {0x00, 0x00, 0xFF, 0xFF}},  // the blue it was filled with
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "store action " << c.store);
        TextureDescriptor d = TextureDescriptor::texture2DDescriptor(PixelFormatRGBA8Unorm, 4, 4, false);
        d.textureType = TextureType2DMultisample;
        d.sampleCount = 4;
        Ref<Texture> ms = device->newTextureWithDescriptor(d);
        Ref<Texture> resolve = Make2D(PixelFormatRGBA8Unorm, 4, 4);
        ASSERT_TRUE(ms && resolve);
        // The vector starts zeroed, so setting bytes 2 and 3 of each pixel gives opaque blue.
        std::vector<uint8_t> blue(16 * 4);
        for (size_t i = 0; i < blue.size(); i += 4)
            blue[i + 2] = 0xFF, blue[i + 3] = 0xFF;
        ASSERT_TRUE(resolve->replaceRegion(Region::Make2D(0, 0, 4, 4), 0, blue.data(), 16));
        RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = ms;
        pass.colorAttachments[0].loadAction = LoadActionClear;
        pass.colorAttachments[0].clearColor = {1, 0, 0, 1};
        pass.colorAttachments[0].storeAction = c.store;
        pass.colorAttachments[0].resolveTexture = resolve;
        RunPass(pass);
        const std::vector<uint8_t> px = Read(resolve.get(), 4);
        EXPECT_EQ(c.expected, std::vector<uint8_t>(px.begin(), px.begin() + 4));
        EXPECT_EQ(c.expected, std::vector<uint8_t>(px.end() - 4, px.end()));
    }
}

TEST_F(MetalLayerTest, BlitsCopyTexturesAndMakeMipmaps)
{
    Ref<Texture> src = Make2D(PixelFormatRGBA8Unorm, 4, 4);
    Ref<Texture> dst = Make2D(PixelFormatRGBA8Unorm, 4, 4);
    ClearColorPass(src.get(), {0, 1, 0, 1});
    ClearColorPass(dst.get(), {0, 0, 0, 0});
    // The zeros checked below, before and after the copied rows, rely on the new buffer starting
    // out zero-filled.
    Ref<Buffer> buffer = device->newBufferWithLength(64);
    ASSERT_TRUE(buffer);
    // A 4 x 4 black and white checker with its mips.
    Ref<Texture> checker = Make2D(PixelFormatRGBA8Unorm, 4, 4, true);
    // The levels are 4 x 4, 2 x 2 and 1 x 1.
    ASSERT_EQ(3u, checker->mipmapLevelCount());
    std::vector<uint8_t> cells(16 * 4);
    for (uint32_t i = 0; i < 16; ++i)
    {
        // Texel 1 (column 1, row 0) sums to 1 and is white; texel 5 (column 1, row 1) sums to 2
        // and is black. Each aligned 2 x 2 block thus holds two white and two black texels.
        const uint8_t v = ((i % 4) + (i / 4)) % 2 ? 0xFF : 0x00;
        cells[4 * i] = cells[4 * i + 1] = cells[4 * i + 2] = v;
        cells[4 * i + 3] = 0xFF;
    }
    ASSERT_TRUE(checker->replaceRegion(Region::Make2D(0, 0, 4, 4), 0, cells.data(), 16));

    Ref<CommandBuffer> cb = queue->commandBuffer();
    Ref<BlitCommandEncoder> blit = cb->blitCommandEncoder();
    // Copies a 2 x 2 block from (1, 1) in src to (2, 2) in dst, so only the lower right quarter of
    // dst turns green.
    blit->copyFromTexture(src.get(), 0, 0, {1, 1, 0}, {2, 2, 1}, dst.get(), 0, 0, {2, 2, 0});
    // The destination offset is 16 and the row pitch is 8 bytes, exactly two RGBA8 texels, so the
    // rows land in bytes 16 to 23 and 24 to 31.
    blit->copyFromTexture(src.get(), 0, 0, {0, 0, 0}, {2, 2, 1}, buffer.get(), 16, 8, 0);
    blit->generateMipmapsForTexture(checker.get());
    blit->endEncoding();
    cb->commit();
    cb->waitUntilCompleted();

    const std::vector<uint8_t> px = Read(dst.get(), 4);
    // Texel (2, 2) is the first one copied and starts at byte (2 * 4 + 2) * 4 = 40. The check
    // after it shows that texel (0, 0) kept its clear.
    EXPECT_EQ((std::vector<uint8_t>{0, 0xFF, 0, 0xFF}), std::vector<uint8_t>(px.begin() + (2 * 4 + 2) * 4, px.begin() + (2 * 4 + 3) * 4));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), std::vector<uint8_t>(px.begin(), px.begin() + 4));
    // The buffer memory is read only after waitUntilCompleted, when the blit has finished writing
    // it.
    const uint8_t* b = static_cast<const uint8_t*>(buffer->contents());
    EXPECT_EQ((std::vector<uint8_t>(16, 0)), std::vector<uint8_t>(b, b + 16));
    EXPECT_EQ((std::vector<uint8_t>{0, 0xFF, 0, 0xFF}), std::vector<uint8_t>(b + 16, b + 20));
    // Two rows of 8 bytes from offset 16: the second row's last pixel ends at 32, nothing after.
    EXPECT_EQ((std::vector<uint8_t>{0, 0xFF, 0, 0xFF}), std::vector<uint8_t>(b + 28, b + 32));
    EXPECT_EQ((std::vector<uint8_t>(32, 0)), std::vector<uint8_t>(b + 32, b + 64));
    // Level 1 averages two white and two black texels per channel, 127.5, so the tolerance of 1
    // accepts rounding either way. Alpha is left out because it is 0xFF throughout.
    const std::vector<uint8_t> mip = Read(checker.get(), 4, 1);
    ASSERT_EQ(16u, mip.size());
    for (size_t p = 0; p < 4; ++p)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(128, mip[p * 4 + c], 1) << "pixel " << p;
}

TEST_F(MetalLayerTest, CompletedHandlersRunOnceOffTheCommittingThreadInCommitOrder)
{
    Ref<Texture> t = Make2D(PixelFormatRGBA8Unorm, 2, 2);
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<CommandBufferStatus> statuses;
    std::vector<uint8_t> seenRed;
    Ref<CommandBuffer> last;
    constexpr int kBuffers = 6;
    for (int i = 0; i < kBuffers; ++i)
    {
        Ref<CommandBuffer> cb = queue->commandBuffer();
        RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = t;
        pass.colorAttachments[0].loadAction = LoadActionClear;
        pass.colorAttachments[0].clearColor = {i / 10.0 + 0.1, 0, 0, 1};
        cb->renderCommandEncoderWithDescriptor(pass)->endEncoding();
        // The handler gets a plain pointer and holds no reference of its own. That works because t
        // lives until the end of the test, after the wait on the last buffer.
        Texture* texture = t.get();
        // The lambda refers to the test's local vectors and mutex, so every handler must have
        // finished before the test returns. The pixel is read before the lock is taken, which
        // keeps the GPU read out of the critical section.
        cb->addCompletedHandler([&, i, texture](CommandBuffer* done) {
            uint8_t px[4] = {};
            texture->getBytes(px, 8, Region::Make2D(0, 0, 1, 1), 0);
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            statuses.push_back(done->status());
            seenRed.push_back(px[0]);
        });
        cb->commit();
        last = cb;
    }
    // Waiting on the last buffer alone is enough only because handlers run in commit order and
    // before the wait returns; the check on order fails if either stops holding.
    last->waitUntilCompleted();
    std::lock_guard<std::mutex> lock(mutex);
    // An ASSERT, because the loop indexes threads, statuses and seenRed, which are as long as
    // order. Each index appearing exactly once also proves that no handler ran twice.
    ASSERT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), order);
    for (int i = 0; i < kBuffers; ++i)
    {
        EXPECT_NE(std::this_thread::get_id(), threads[i]);
        EXPECT_EQ(CommandBufferStatusCompleted, statuses[i]);
        // The frame's work is done when its handler runs: the texture holds at least its clear.
        EXPECT_GE(seenRed[i], static_cast<uint8_t>((i / 10.0 + 0.1) * 255.0 - 1));
    }
}

TEST_F(MetalLayerTest, ThreeDrawablesHeldLeaveNoFourth)
{
    Ref<MetalLayer> layer = MetalLayer::layer();
    layer->setDevice(device.get());
    layer->setPixelFormat(PixelFormatBGRA8Unorm);
    layer->setDrawableSize(8, 6);
    // Keeps the fourth request short: with all three drawables held, it has to give up and return
    // an empty Ref.
    layer->setNextDrawableTimeoutMs(50);
    // These references keep the drawables from going back to the layer while the fourth is
    // requested.
    Ref<Drawable> held[3];
    for (auto& d : held)
    {
        d = layer->nextDrawable();
        ASSERT_TRUE(d);
        EXPECT_EQ(8u, d->texture()->width());
        EXPECT_EQ(PixelFormatBGRA8Unorm, d->texture()->pixelFormat());
    }
    EXPECT_FALSE(layer->nextDrawable());
    // A presented drawable comes back once its command buffer completed and it is dropped.
    Ref<CommandBuffer> cb = queue->commandBuffer();
    cb->presentDrawable(held[1].get());
    // Drops the test's own reference before the commit; while it was held, the drawable could not
    // come back and the request below would wait out its timeout.
    held[1] = Ref<Drawable>();
    layer->setNextDrawableTimeoutMs(60000);  // a hang guard only
    cb->commit();
    cb->waitUntilCompleted();
    Ref<Drawable> again = layer->nextDrawable();
    EXPECT_TRUE(again);
    EXPECT_TRUE(layer->lastPresentedTexture());
}

TEST_F(MetalLayerTest, BadInputWritesNothingAndLeavesNoGLError)
{
    struct SizeCase
    {
        TextureType type;
        uint32_t w, h, d;
    };
    // Each entry has at least one zero dimension: width, height, depth of a 3D texture, or both
    // sides of a cube. Each must give an empty Ref and exactly one message.
    const SizeCase sizes[] = {{TextureType2D, 0, 4, 1}, {TextureType2D, 4, 0, 1}, {TextureType3D, 4, 4, 0}, {TextureTypeCube, 0, 0, 1}};
    for (const SizeCase& s : sizes)
    {
        TextureDescriptor d = TextureDescriptor::texture2DDescriptor(PixelFormatRGBA8Unorm, s.w, s.h, false);
        d.textureType = s.type;
        d.depth = s.d;
        const size_t before = MessageCount();
        EXPECT_FALSE(device->newTextureWithDescriptor(d)) << s.w << "x" << s.h << "x" << s.d;
        EXPECT_EQ(before + 1, MessageCount());
    }
    Ref<Texture> t = Make2D(PixelFormatRGBA8Unorm, 4, 4, true);
    ClearColorPass(t.get(), {0, 0, 1, 1});
    // Holds 256 bytes, more than the 64 that the largest region here would take, so a call that
    // wrongly went ahead would still stay inside the buffer and show up as red texels.
    std::vector<uint8_t> red(64 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4)
        red[i] = red[i + 3] = 0xFF;
    struct RegionCase
    {
        const char* what;
        Region region;
        uint32_t level;
        size_t bytesPerRow;
    };
    // The texture is 4 x 4 with levels 0 to 2. The first case covers columns 2 to 4 where 3 is the
    // last, and level 3 does not exist. In the final case a row of four RGBA8 texels needs 16
    // bytes and is given 15.
    const RegionCase regions[] = {
        {"past the right edge", Region::Make2D(2, 0, 3, 1), 0, 16},
        {"past the bottom", Region::Make2D(0, 3, 1, 2), 0, 16},
        {"origin outside", Region::Make2D(4, 0, 1, 1), 0, 16},
        {"level 1 is 2 x 2", Region::Make2D(0, 0, 4, 4), 1, 16},
        {"no such level", Region::Make2D(0, 0, 1, 1), 3, 16},
        {"empty region", Region::Make2D(0, 0, 0, 1), 0, 16},
        {"depth outside a 2D texture", Region::Make3D(0, 0, 1, 1, 1, 1), 0, 16},
        {"short bytes per row", Region::Make2D(0, 0, 4, 4), 0, 15},
    };
    for (const RegionCase& r : regions)
    {
        SCOPED_TRACE(r.what);
        const size_t before = MessageCount();
        EXPECT_FALSE(t->replaceRegion(r.region, r.level, red.data(), r.bytesPerRow));
        EXPECT_EQ(before + 1, MessageCount());
        // The same bad arguments go through the read path, where the caller's buffer must keep its
        // 0xEE fill to the last byte.
        std::vector<uint8_t> out(64 * 4, 0xEE);
        EXPECT_FALSE(t->getBytes(out.data(), r.bytesPerRow, r.region, r.level));
        EXPECT_EQ(std::vector<uint8_t>(64 * 4, 0xEE), out);
    }
    const std::vector<uint8_t> px = Read(t.get(), 4);
    for (size_t i = 0; i < 16; ++i)
        ASSERT_EQ((std::vector<uint8_t>{0, 0, 0xFF, 0xFF}), std::vector<uint8_t>(px.begin() + i * 4, px.begin() + i * 4 + 4));
    EXPECT_EQ(0u, device->takeGLError());
}

// A second pass over the same attachments takes the first one's framebuffer and loads what it
// wrote; textures made after others were dropped are the ones their passes write.
TEST_F(MetalLayerTest, PassesOverTheSameAttachmentsShareAFramebufferAndNewTexturesGetTheirOwn)
{
    // The texture is released at the end of each round, and GL may give its name to the next one.
    // A framebuffer kept from an earlier round must not be taken for the new texture's.
    for (int round = 0; round < 4; ++round)
    {
        Ref<Texture> t = Make2D(PixelFormatRGBA8Unorm, 4, 4, false);
        ASSERT_TRUE(t);
        // Gives 15, 75, 135 and 195, a different red each round, so contents left from an earlier
        // texture cannot pass as this round's result. Dividing by 255.0 makes the stored byte come
        // back as exactly this value.
        const uint8_t channel = static_cast<uint8_t>(round * 60 + 15);
        ClearColorPass(t.get(), {channel / 255.0, 0, 0, 1});
        ClearColorPass(t.get(), {0, 0, 0, 0}, LoadActionLoad);  // the same attachments: loads what the first wrote
        const std::vector<uint8_t> px = Read(t.get(), 4);
        EXPECT_EQ((std::vector<uint8_t>{channel, 0, 0, 0xFF}), std::vector<uint8_t>(px.begin(), px.begin() + 4)) << round;
        EXPECT_EQ((std::vector<uint8_t>{channel, 0, 0, 0xFF}), std::vector<uint8_t>(px.end() - 4, px.end())) << round;
    }
    EXPECT_EQ(0u, device->takeGLError());
}

TEST_F(MetalLayerTest, SamplerStatesCarryTheirFiltersAndAddressModesIntoGL)
{
    using GetSamplerParameter = void (*)(unsigned, unsigned, int*);
    // The entry point is looked up by name and called through a signature of plain integer types,
    // as this file includes no GL header.
    auto getParameter = reinterpret_cast<GetSamplerParameter>(PlatformGetGLProcAddress("glGetSamplerParameteriv"));
    ASSERT_NE(nullptr, getParameter);
    constexpr int kNearest = 0x2600, kLinear = 0x2601, kLinearMipLinear = 0x2703, kNearestMipNearest = 0x2700, kRepeat = 0x2901,
                  kClamp = 0x812F;
    struct Case
    {
        SamplerMinMagFilter filter;
        SamplerMipFilter mip;
        SamplerAddressMode address;
        int minFilter, magFilter, wrap;
    };
    // The first row shows that without mipmapping the GL minification filter is the plain one; the
    // other two combine the filter and the mip filter into a single GL value. The magnification
    // filter never carries a mip part.
    const Case cases[] = {
        {SamplerMinMagFilterNearest, SamplerMipFilterNotMipmapped, SamplerAddressModeRepeat, kNearest, kNearest, kRepeat},
        {SamplerMinMagFilterNearest, SamplerMipFilterNearest, SamplerAddressModeClampToEdge, kNearestMipNearest, kNearest, kClamp},
        {SamplerMinMagFilterLinear, SamplerMipFilterLinear, SamplerAddressModeClampToEdge, kLinearMipLinear, kLinear, kClamp},
    };
    for (const Case& c : cases)
    {
        SamplerDescriptor d;
        d.minFilter = d.magFilter = c.filter;
        d.mipFilter = c.mip;
        d.sAddressMode = d.tAddressMode = d.rAddressMode = c.address;
        d.maxAnisotropy = 4;
        d.label = "sampler";
        Ref<SamplerState> state = device->newSamplerStateWithDescriptor(d);
        ASSERT_TRUE(state);
        EXPECT_EQ("sampler", state->label());
        int minFilter = 0, magFilter = 0, wrapS = 0, wrapR = 0;
        // The GL query has to run where the layer's context is current. The lambda writes to
        // locals by reference and they are compared right after, so runOnDevice must not return
        // before the lambda is done.
        device->runOnDevice([&]() {
            getParameter(state->glName(), 0x2801, &minFilter);  // GL_TEXTURE_MIN_FILTER
            getParameter(state->glName(), 0x2800, &magFilter);
            getParameter(state->glName(), 0x2802, &wrapS);
            getParameter(state->glName(), 0x8072, &wrapR);
        });
        EXPECT_EQ(c.minFilter, minFilter);
        EXPECT_EQ(c.magFilter, magFilter);
        EXPECT_EQ(c.wrap, wrapS);
        EXPECT_EQ(c.wrap, wrapR);
    }
    // These values lie just outside the accepted range of 1 to 16. Each is refused with one
    // message and an empty Ref.
    for (uint32_t anisotropy : {0u, 17u})
    {
        SamplerDescriptor d;
        d.maxAnisotropy = anisotropy;
        const size_t before = MessageCount();
        EXPECT_FALSE(device->newSamplerStateWithDescriptor(d)) << anisotropy;
        EXPECT_EQ(before + 1, MessageCount());
    }
    EXPECT_EQ(0u, device->takeGLError());
}

TEST_F(MetalLayerTest, CompressedFormatsUploadButDoNotReadBack)
{
    // One ETC2 block of solid colour (individual mode, both sub-blocks the same base colour).
    Ref<Texture> etc = Make2D(PixelFormatETC2_RGB8, 4, 4);
    ASSERT_TRUE(etc);
    const uint8_t block[8] = {0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // An ETC2 RGB8 block packs 4 x 4 texels into 8 bytes, so the row pitch counts a row of blocks:
    // one block, 8 bytes.
    EXPECT_TRUE(etc->replaceRegion(Region::Make2D(0, 0, 4, 4), 0, block, 8));
    uint8_t out[8] = {};
    const size_t before = MessageCount();
    EXPECT_FALSE(etc->getBytes(out, 8, Region::Make2D(0, 0, 4, 4), 0));
    EXPECT_EQ(before + 1, MessageCount());
    // PVRTC needs the decoder the device registers.
    SetDecompressTextureImage(nullptr);
    EXPECT_FALSE(Make2D(PixelFormatPVRTC_RGBA_4BPP, 8, 8));
    // Stands in for a real decoder by filling w * h RGBA8 texels with a constant. It captures
    // nothing, so it converts to a plain function pointer, and it must be registered before the
    // texture is created.
    SetDecompressTextureImage([](PixelFormat, const void*, uint32_t w, uint32_t h, uint8_t* rgba) {
        std::memset(rgba, 0x40, static_cast<size_t>(w) * h * 4);
        return true;
    });
    Ref<Texture> pvr = Make2D(PixelFormatPVRTC_RGBA_4BPP, 8, 8);
    ASSERT_TRUE(pvr);
    // At 4 bits per pixel, 8 x 8 texels take 64 * 4 / 8 = 32 bytes. The upload passes 0 as the row
    // pitch.
    std::vector<uint8_t> data(32, 0);
    EXPECT_TRUE(pvr->replaceRegion(Region::Make2D(0, 0, 8, 8), 0, 0, data.data(), 0, 0));
    // The decoder is process-wide state, so it is removed again to keep later tests from seeing
    // it.
    SetDecompressTextureImage(nullptr);
    EXPECT_EQ(0u, device->takeGLError());
}

// Mesa's version override makes the only context ES 2.0: the layer has no device then.
// The driver reads the override when the process first opens its display: a fresh process's.
TEST(MetalLayerES2, NoDeviceUnderTheES2Override)
{
    // Uses a plain TEST because the fixture's SetUp demands a device, which is just what must be
    // missing here. The variable is set before the first device request, and both ways of asking
    // for a device have to come back empty.
    PALVO_EXPECT_IN_FRESH_PROCESS({
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
        SetMessageHandler(&CollectLayerMessage);
        EXPECT_FALSE(Device::CreateSystemDefaultDevice());
        Ref<Device> byName(static_cast<Device*>(MTLCreateSystemDefaultDevice()));
        EXPECT_FALSE(byName);
        SetMessageHandler(nullptr);
    });
}
