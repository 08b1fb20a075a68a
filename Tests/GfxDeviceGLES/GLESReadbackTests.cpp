/*
 * The fixture gives each test a fresh device on the process-wide GL context. A test builds
 * surfaces with Color and Depth, clears them to known values with ClearTo, then runs a device path
 * and compares bytes or a depth value. Reads, grabs and resolves take their source from the target
 * set last, so the order of the clears matters. Pixel buffers start out filled with 0xCD so that
 * bytes nobody wrote show up, and each test also checks that GL raised no error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"

// Read-back of render targets into images, and grabs of the current target into render
// textures, on the real driver: every result is read back and compared with typed values.

namespace
{
// Besides going to CreateRenderColorSurface, these values index supportsRenderTextureFormat in the
// grab test.
constexpr int kARGB32 = 0;    // render-texture formats
constexpr int kARGBHalf = 2;

// Surfaces made through Color and Depth belong to the fixture, which destroys them before the
// device, so a test must not destroy one itself.
class GLESReadbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\" (EGL surfaceless platform on Mesa): "
                                     << context.error;
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        api = &device->GetApi();
    }
    void TearDown() override
    {
        // A failed assertion in SetUp skips the test body but still runs TearDown, so the device
        // can be null here.
        if (device != nullptr)
        {
            for (RenderSurfaceBase*& s : surfaces)
                device->DestroyRenderSurface(s);
        }
        // Called for a null device too, because it also destroys the texture map, which
        // CreateTestDeviceGLES makes before the device.
        DestroyTestDeviceGLES(device);
    }

    bool IsES2() const { return GetGLESTestContext().name == "gles2"; }

    RenderSurfaceBase* Color(int width, int height, int samples, bool texture, int format = kARGB32)
    {
        // Texture id 0 gives a surface backed by a renderbuffer, a new id one backed by a texture;
        // the grab test covers both kinds.
        RenderSurfaceBase* s = device->CreateRenderColorSurface(texture ? device->CreateTextureID() : 0, width, height, samples, 1,
                                                                kTexDim2D, format, 0);
        surfaces.push_back(s);
        return s;
    }
    RenderSurfaceBase* Depth(int width, int height, int samples, bool texture)
    {
        RenderSurfaceBase* s = device->CreateRenderDepthSurface(texture ? device->CreateTextureID() : 0, width, height, samples, kTexDim2D, 2, 0);
        surfaces.push_back(s);
        return s;
    }
    static RenderSurfaceSetup Setup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        RenderSurfaceSetup setup;
        // Zeroing empties the colour slots beyond the first. cubemapFace then needs a value of its
        // own, since no face is -1 and not 0.
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = color;
        setup.colorCount = color != nullptr ? 1 : 0;
        setup.depth = depth;
        setup.cubemapFace = -1;
        return setup;
    }
    void ClearTo(RenderSurfaceBase* color, RenderSurfaceBase* depth, float r, float g, float b, float depthValue = 1.0f)
    {
        device->SetRenderTargets(Setup(color, depth));
        // Alpha is fixed at 1, so a clear to (1, 0, 1) reads back as 255, 0, 255, 255. The mask
        // gains its second bit only when a depth surface is attached.
        device->Clear(depth != nullptr ? 3 : 1, ColorRGBAf(r, g, b, 1.0f), depthValue, 0);
    }
    std::vector<uint8_t> ReadTarget(RenderSurfaceBase* color, int width, int height)
    {
        device->SetRenderTargets(Setup(color, nullptr));
        device->BeforeDrawCall();
        // The result of the capture is not checked here: if nothing is written, the 0xCD fill
        // stays and the caller's comparison fails instead.
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 0xCD);
        device->CaptureScreenshot(0, 0, width, height, pixels.data());
        return pixels;
    }
    static bool AllPixels(const std::vector<uint8_t>& pixels, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        // Steps four bytes at a time, so the size must be a multiple of 4; an empty buffer counts
        // as a match.
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            if (pixels[i] != r || pixels[i + 1] != g || pixels[i + 2] != b || pixels[i + 3] != a)
                return false;
        }
        return true;
    }
    // Tests compare this count before and after an operation to see that its temporary surfaces
    // left no record in the map.
    size_t TextureRecords() { return GetGfxTextureMap()->GetLiveCount(); }

    GfxDeviceGLES* device = nullptr;
    // Borrowed from the device, so it is valid only until TearDown destroys that.
    ApiWrapperGLES* api = nullptr;
    std::vector<RenderSurfaceBase*> surfaces;
};
}

TEST_F(GLESReadbackTest, ReadbackWritesTheRectangleInEachImageFormat)
{
    // A magenta target; a 4x2 rectangle read into a 6x4 image at (1, 1). Bytes outside the
    // rectangle keep their fill.
    struct Case
    {
        int format;
        int bytes;
        std::vector<uint8_t> pixel;
    };
    // The bytes are magenta in memory order. ARGB32 puts alpha first, and RGB565 is the word
    // 0xF81F (red 31 << 11 plus blue 31) with its low byte first.
    const Case cases[] = {
        {kTexFormatRGBA32, 4, {255, 0, 255, 255}},
        {kTexFormatRGB24, 3, {255, 0, 255}},
        {kTexFormatARGB32, 4, {255, 255, 0, 255}},
        {kTexFormatAlpha8, 1, {255}},
        {kTexFormatRGB565, 2, {0x1F, 0xF8}},
    };
    RenderSurfaceBase* target = Color(8, 4, 1, true);
    ClearTo(target, nullptr, 1, 0, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        std::vector<uint8_t> data(static_cast<size_t>(6 * 4 * c.bytes), 0xCD);
        // Rows are packed without padding: 18 bytes for RGB24 and 6 for Alpha8. Neither is a
        // multiple of 4, GL's default pack alignment, so padded rows would land on the wrong
        // bytes.
        ImageReference image(6, 4, 6 * c.bytes, c.format, data.data());
        device->SetRenderTargets(Setup(target, nullptr));
        ASSERT_TRUE(device->ReadbackImage(image, 2, 1, 4, 2, 1, 1));
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 6; ++x)
            {
                // Columns 1 to 4 and rows 1 to 2 are inside, 8 of the 24 pixels. In RGB24, pixel
                // (2, 1) starts at byte (1 * 6 + 2) * 3 = 24.
                const bool inside = x >= 1 && x < 5 && y >= 1 && y < 3;
                const uint8_t* p = &data[static_cast<size_t>((y * 6 + x) * c.bytes)];
                for (int b = 0; b < c.bytes; ++b)
                    ASSERT_EQ(p[b], inside ? c.pixel[static_cast<size_t>(b)] : 0xCD) << "pixel " << x << "," << y << " byte " << b;
            }
        }
    }
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESReadbackTest, ReadbackRefusesFormatsItCannotWriteAndRectanglesOutsideTheImage)
{
    RenderSurfaceBase* target = Color(8, 8, 1, true);
    ClearTo(target, nullptr, 0, 1, 0);
    struct Case
    {
        const char* what;
        int format;
        int x, y, width, height, destinationX, destinationY;
    };
    // Every source rectangle fits the 8x8 target, so a refusal can only come from the format or
    // the destination: 3 + 4 = 7 columns or 1 + 4 = 5 rows exceed the 4x4 image.
    const Case cases[] = {
        {"compressed image", kTexFormatDXT1, 0, 0, 4, 4, 0, 0},
        {"past the right edge", kTexFormatRGBA32, 0, 0, 4, 4, 3, 0},
        {"past the last row", kTexFormatRGBA32, 0, 0, 4, 4, 0, 1},
        {"negative destination", kTexFormatRGBA32, 0, 0, 2, 2, -1, 0},
    };
    std::vector<uint8_t> data(4 * 4 * 4, 0xCD);
    for (const Case& c : cases)
    {
        ImageReference image(4, 4, 16, c.format, data.data());
        device->SetRenderTargets(Setup(target, nullptr));
        EXPECT_FALSE(device->ReadbackImage(image, c.x, c.y, c.width, c.height, c.destinationX, c.destinationY)) << c.what;
    }
    // All cases share this buffer, so one comparison shows that no refused call wrote to it, not
    // even a part of its rectangle.
    EXPECT_EQ(data, std::vector<uint8_t>(4 * 4 * 4, 0xCD));
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESReadbackTest, ReadingAMultisampledTargetResolvesIntoATemporarySurfaceFirst)
{
    // GL refuses to read a multisampled framebuffer: the read only succeeds through the resolve.
    RenderSurfaceBase* target = Color(16, 16, 4, false);
    ClearTo(target, nullptr, 0, 1, 0);
    // Counted after the clear, so that anything the target itself needs is already included and
    // only the read can change the number.
    const size_t records = TextureRecords();
    std::vector<uint8_t> data(16 * 16 * 4, 0xCD);
    ImageReference image(16, 16, 64, kTexFormatRGBA32, data.data());
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 16, 16, 0, 0));
    EXPECT_TRUE(AllPixels(data, 0, 255, 0, 255));
    EXPECT_EQ(TextureRecords(), records);  // the temporary surface is gone again
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Shows that the target really was multisampled, as a single-sampled one could be read without
    // a resolve. Core ES 2.0 has no multisampled renderbuffers, so the count is not checked there.
    if (!IsES2())
    {
        EXPECT_EQ(target->samples, 4);
    }
}

// A screenshot read after cameras drew into the multisampled back buffer again (a super-sized
// screenshot): the bound framebuffer is read through a resolved copy, not refused by GL while the
// read says it succeeded.
TEST_F(GLESReadbackTest, CapturingAMultisampledTargetReadsItsResolvedPixels)
{
    RenderSurfaceBase* target = Color(16, 16, 4, false);
    RenderSurfaceBase* depth = Depth(16, 16, 4, false);
    ClearTo(target, depth, 1, 0, 1);
    device->BeforeDrawCall();
    // Taken after BeforeDrawCall, so this is the framebuffer that draws would go to; the capture
    // must leave it bound although it reads through another one.
    const GLuint bound = GetBoundFramebufferGLES(*api, 0);
    const size_t records = TextureRecords();
    std::vector<uint8_t> pixels(16 * 16 * 4, 0xCD);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 16, 16, pixels.data()));
    EXPECT_TRUE(AllPixels(pixels, 255, 0, 255, 255));
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(TextureRecords(), records);
    EXPECT_EQ(GetBoundFramebufferGLES(*api, 0), bound) << "drawing goes on where it was";
}

TEST_F(GLESReadbackTest, GrabsCopyTheRectangleWhateverTheSourceIs)
{
    // Each source is cleared blue, the 8x8 destination red; the grab copies (x, y, 4, 4) to the
    // destination's corner, which then reads blue while the rest stays red.
    struct Case
    {
        const char* what;
        int samples;
        bool texture;
        int format;
        int x, y;
    };
    const Case cases[] = {
        {"renderbuffer of the same format", 1, false, kARGB32, 2, 2},
        {"texture of the same format (drawn by the blitter)", 1, true, kARGB32, 4, 0},
        {"whole multisampled target (resolved straight in)", 4, false, kARGB32, 0, 0},
        {"part of a multisampled target (through a resolve surface)", 4, false, kARGB32, 2, 1},
        {"half-float renderbuffer into bytes", 1, false, kARGBHalf, 1, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An unsupported format skips only its own row, and the check inside keeps a context other
        // than ES 2.0 from skipping it unnoticed.
        if (!GetGraphicsCaps().supportsRenderTextureFormat[c.format])
        {
            EXPECT_TRUE(IsES2()) << "only ES 2.0 lacks half-float targets";
            continue;
        }
        // A grab of the whole target needs source and destination of exactly the grabbed size.
        // Both are then 4x4 instead of 8x8, and no red pixels are expected.
        const bool whole = c.samples > 1 && c.x == 0 && c.y == 0;
        RenderSurfaceBase* source = Color(whole ? 4 : 8, whole ? 4 : 8, c.samples, c.texture, c.format);
        RenderSurfaceBase* destination = Color(whole ? 4 : 8, whole ? 4 : 8, 1, true);
        const int size = whole ? 4 : 8;
        ClearTo(destination, nullptr, 1, 0, 0);
        // The source is cleared last because GrabIntoRenderTexture takes no source argument: it
        // copies from the current target. With the two clears swapped it would grab from the
        // destination.
        ClearTo(source, nullptr, 0, 0, 1);
        device->BeforeDrawCall();
        const size_t records = TextureRecords();
        device->GrabIntoRenderTexture(destination, nullptr, c.x, c.y, 4, 4);
        EXPECT_EQ(TextureRecords(), records);
        const std::vector<uint8_t> pixels = ReadTarget(destination, size, size);
        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                const uint8_t* p = &pixels[static_cast<size_t>((y * size + x) * 4)];
                // The rectangle lands at (0, 0) whatever c.x and c.y are, so a grab from (4, 0)
                // also fills columns 0 to 3.
                const bool grabbed = x < 4 && y < 4;
                ASSERT_EQ(std::vector<uint8_t>(p, p + 4), grabbed ? (std::vector<uint8_t>{0, 0, 255, 255}) : (std::vector<uint8_t>{255, 0, 0, 255}))
                    << "pixel " << x << "," << y;
            }
        }
        EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(GLESReadbackTest, DepthResolvesIntoADepthTextureWhereFramebufferBlitsExist)
{
    // The target's depth is cleared to 0.25 and resolved into a depth texture, which is then
    // read back through a framebuffer of its own. Without blits (ES 2.0) the texture keeps 1.
    RenderSurfaceBase* color = Color(8, 8, 1, false);
    RenderSurfaceBase* depth = Depth(8, 8, 1, false);
    RenderSurfaceBase* depthTexture = Depth(8, 8, 1, true);
    RenderSurfaceBase* otherColor = Color(8, 8, 1, false);
    // The texture starts at 1, so a resolve that does nothing cannot pass for one that copied
    // 0.25. The multisample-free source pair is cleared second to make it the current target for
    // the resolve.
    ClearTo(otherColor, depthTexture, 0, 0, 0, 1.0f);
    ClearTo(color, depth, 0, 0, 0, 0.25f);
    device->ResolveDepthIntoTexture(depthTexture, nullptr);
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    device->SetRenderTargets(Setup(otherColor, depthTexture));
    device->BeforeDrawCall();
    // The driver reads depth on ES as well (its depth-read extensions), as floats, 32-bit
    // integers or packed with stencil depending on the context.
    BindFramebufferGLES(*api, 1, GetBoundFramebufferGLES(*api, 0));
    float value = -1.0f;
    uint32_t word = 0;
    api->glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &value);
    // glGetError also resets the error it returns, so each fallback starts afresh and the
    // assertion below judges only the last attempt.
    if (api->glGetError() != GL_NO_ERROR)
    {
        api->glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &word);
        // Maps the full 32-bit range to 0..1, in double because a float cannot hold 4294967295
        // exactly.
        value = static_cast<float>(static_cast<double>(word) / 4294967295.0);
        if (api->glGetError() != GL_NO_ERROR)
        {
            // The packed form keeps depth in the upper 24 bits and stencil in the lower 8. A depth
            // of 0.25 is about 4194304 after the shift, and 4194304 / 16777215 gives 0.25 again.
            api->glReadPixels(3, 3, 1, 1, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, &word);
            value = static_cast<float>(static_cast<double>(word >> 8) / 16777215.0);
        }
    }
    ASSERT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no depth read on this context";
    // The tolerance allows for the precision of the depth buffer: even 16 bits store 0.25 as 16384
    // / 65535, about 0.250004.
    EXPECT_NEAR(value, GetGraphicsCaps().gles.hasBlitFramebuffer ? 0.25f : 1.0f, 1e-4f);
}
