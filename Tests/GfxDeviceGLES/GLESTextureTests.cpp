// Texture uploads, conversions, software decoding, sparse textures and the texture, buffer and
// naming operations of the GLES device, read back from GL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ProgramsGLES.h"
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"
#include "Runtime/GfxDeviceGLES/TextureBlitterGLES.h"
#include "Runtime/GfxDeviceGLES/TextureUploadGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/GfxDeviceGLES/GLESTestHelpers.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

class GLESTextureTest : public ::testing::Test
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
        api->glGenFramebuffers(1, &readFramebuffer);
        // Entries the device itself never needs.
        isTexture = reinterpret_cast<PFNGLISTEXTUREPROC>(GetGLProcAddressGLES("glIsTexture"));
        framebufferTextureLayer = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURELAYERPROC>(GetGLProcAddressGLES("glFramebufferTextureLayer"));
        ASSERT_NE(isTexture, nullptr);
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            api->glDeleteFramebuffers(1, &readFramebuffer);
            for (RenderSurfaceBase*& s : surfaces)
                device->DestroyRenderSurface(s);
        }
        DestroyTestDeviceGLES(device);
    }

    bool IsES2() const { return GetGLESTestContext().name == "gles2"; }
    GLenum Error() { return api->glGetError(); }
    GLuint Name(TextureID texture) { return static_cast<GLuint>(reinterpret_cast<uintptr_t>(device->GetNativeTexturePointer(texture))); }

    // Reads one level (a cube face, a volume layer) of a texture through a framebuffer attachment.
    Bytes ReadAttached(TextureID texture, GLenum target, int level, int layer, int width, int height)
    {
        api->glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer);
        if (target == GL_TEXTURE_3D)
            framebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, Name(texture), level, layer);
        else
            api->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, Name(texture), level);
        Bytes pixels(static_cast<size_t>(width * height * 4), 0xCD);
        EXPECT_EQ(api->glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        api->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        api->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        device->InvalidateState();  // the framebuffer binding went behind the device's back
        return pixels;
    }
    // Samples a 2D texture level with point filtering: a blit into a target of the level's size
    // selects that level on every context (ES 2.0 cannot attach levels above 0).
    Bytes SampleLevel(TextureID texture, int width, int height, int level, bool hasMips)
    {
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        device->SetTextureParams(texture, kTexDim2D, 0, 1, 0, 0.0f, hasMips, 0, 1);
        RenderSurfaceBase* target = device->CreateRenderColorSurface(device->CreateTextureID(), w, h, 1, 1, kTexDim2D, 0, 0);
        surfaces.push_back(target);
        RenderSurfaceSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = target;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        device->SetRenderTargets(setup);
        device->BeforeDrawCall();
        TextureBlitterGLES& blitter = device->GetFramebufferManager().GetTextureBlitter();
        EXPECT_TRUE(blitter.Init(*device, 1, false));
        blitter.Blit(*device, texture);
        Bytes pixels(static_cast<size_t>(w * h * 4), 0xCD);
        device->CaptureScreenshot(0, 0, w, h, pixels.data());
        return pixels;
    }
    static Bytes Repeat(const Bytes& texel, int count)
    {
        Bytes out;
        for (int i = 0; i < count; ++i)
            out.insert(out.end(), texel.begin(), texel.end());
        return out;
    }

    GfxDeviceGLES* device = nullptr;
    ApiWrapperGLES* api = nullptr;
    GLuint readFramebuffer = 0;
    PFNGLISTEXTUREPROC isTexture = nullptr;
    PFNGLFRAMEBUFFERTEXTURELAYERPROC framebufferTextureLayer = nullptr;
    std::vector<RenderSurfaceBase*> surfaces;
};

TEST_F(GLESTextureTest, MipLevelsOf2DTexturesReadBackAsUploaded)
{
    // 4x2, 2x1 and 1x1 levels of distinct texels, one buffer.
    const Bytes data = {
        10, 20, 30, 255,  40, 50, 60, 255,  70, 80, 90, 255,  100, 110, 120, 255,  // level 0, row 0
        1,  2,  3,  255,  4,  5,  6,  255,  7,  8,  9,  255,  11,  12,  13,  128,  // level 0, row 1
        200, 0, 0, 255,   0, 200, 0, 255,                                          // level 1
        9,  99, 199, 255,                                                          // level 2
    };
    const TextureID texture = device->CreateTextureID();
    device->UploadTexture2D(texture, kTexDim2D, data.data(), data.size(), 4, 2, kTexFormatRGBA32, 3, 0, 0, 0);
    EXPECT_EQ(SampleLevel(texture, 4, 2, 0, true), Bytes(data.begin(), data.begin() + 32));
    EXPECT_EQ(SampleLevel(texture, 4, 2, 1, true), Bytes({200, 0, 0, 255, 0, 200, 0, 255}));
    EXPECT_EQ(SampleLevel(texture, 4, 2, 2, true), Bytes({9, 99, 199, 255}));

    // A rectangle of level 0 replaced in place.
    const Bytes region = {255, 255, 255, 255, 0, 0, 0, 255};
    device->UploadTextureSubData2D(texture, region.data(), region.size(), 0, 1, 1, 2, 1, kTexFormatRGBA32, 0);
    const Bytes expected = {
        10, 20, 30, 255,  40, 50, 60, 255,  70, 80, 90, 255,  100, 110, 120, 255,  //
        1,  2,  3,  255,  255, 255, 255, 255,  0, 0, 0, 255,  11,  12,  13,  128,
    };
    EXPECT_EQ(SampleLevel(texture, 4, 2, 0, true), expected);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
    device->DeleteTexture(texture);
}

TEST_F(GLESTextureTest, CubeFacesAndVolumeLayersReadBackAsUploaded)
{
    // Six 2x2 faces with two levels each: level 0 all (f*40, 255-f*40, f, 255), level 1 (f, f, f, 255).
    std::vector<uint8_t> cube;
    for (int f = 0; f < 6; ++f)
    {
        const Bytes level0 = Repeat({uint8_t(f * 40), uint8_t(255 - f * 40), uint8_t(f), 255}, 4);
        cube.insert(cube.end(), level0.begin(), level0.end());
        cube.insert(cube.end(), {uint8_t(f), uint8_t(f), uint8_t(f), 255});
    }
    const TextureID cubeTexture = device->CreateTextureID();
    device->UploadTextureCube(cubeTexture, cube.data(), 20, 2, kTexFormatRGBA32, 2, 0, 0);
    const Bytes faceLevel0[6] = {Repeat({0, 255, 0, 255}, 4),    Repeat({40, 215, 1, 255}, 4), Repeat({80, 175, 2, 255}, 4),
                                 Repeat({120, 135, 3, 255}, 4), Repeat({160, 95, 4, 255}, 4), Repeat({200, 55, 5, 255}, 4)};
    for (int f = 0; f < 6; ++f)
    {
        EXPECT_EQ(ReadAttached(cubeTexture, GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, 0, 2, 2), faceLevel0[f]) << "face " << f;
        if (!IsES2())  // ES 2.0 attaches level 0 only
        {
            EXPECT_EQ(ReadAttached(cubeTexture, GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 1, 0, 1, 1), Bytes({uint8_t(f), uint8_t(f), uint8_t(f), 255}));
        }
    }
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));

    // A 2x1x2 volume: layer 0 red and green, layer 1 blue and white.
    const Bytes volume = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const TextureID volumeTexture = device->CreateTextureID();
    device->UploadTexture3D(volumeTexture, volume.data(), volume.size(), 2, 1, 2, kTexFormatRGBA32, 1, 0);
    if (GetGraphicsCaps().has3DTextures)
    {
        EXPECT_EQ(ReadAttached(volumeTexture, GL_TEXTURE_3D, 0, 0, 2, 1), Bytes(volume.begin(), volume.begin() + 8));
        EXPECT_EQ(ReadAttached(volumeTexture, GL_TEXTURE_3D, 0, 1, 2, 1), Bytes(volume.begin() + 8, volume.end()));
    }
    else
        EXPECT_TRUE(IsES2()) << "only ES 2.0 lacks volume textures";  // and the upload left no error behind
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
    device->DeleteTexture(cubeTexture);
    device->DeleteTexture(volumeTexture);
}

TEST_F(GLESTextureTest, LayoutsWithoutAGLFormatAreConvertedOnUpload)
{
    struct Case
    {
        int format;
        Bytes texels;  // two texels
        Bytes expected;
    };
    const Case cases[] = {
        {kTexFormatARGB32, {255, 10, 20, 30, 128, 1, 2, 3}, {10, 20, 30, 255, 1, 2, 3, 128}},
        {kTexFormatBGR24, {30, 20, 10, 3, 2, 1}, {10, 20, 30, 255, 1, 2, 3, 255}},
        // 16-bit little-endian ARGB 4444: 0xF0A5 -> a 15, r 0, g 10, b 5; 0x8F00 -> a 8, r 15.
        {kTexFormatARGB4444, {0xA5, 0xF0, 0x00, 0x8F}, {0, 170, 85, 255, 255, 0, 0, 136}},
        {kTexFormatBGRA32, {30, 20, 10, 255, 3, 2, 1, 128}, {10, 20, 30, 255, 1, 2, 3, 128}},
    };
    for (const Case& c : cases)
    {
        const TextureID texture = device->CreateTextureID();
        device->UploadTexture2D(texture, kTexDim2D, c.texels.data(), c.texels.size(), 2, 1, c.format, 1, 0, 0, 0);
        EXPECT_EQ(SampleLevel(texture, 2, 1, 0, false), c.expected) << "format " << c.format;
        device->DeleteTexture(texture);
    }
    EXPECT_EQ(GetUploadFormatGLES(kTexFormatARGB4444), kTexFormatRGBA4444);
    EXPECT_EQ(GetUploadFormatGLES(kTexFormatBGR24), kTexFormatRGB24);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

// Compressed blocks the context is told it cannot sample: decoded in software, uploaded as RGBA.
TEST_F(GLESTextureTest, UnsupportedCompressedFormatsAreDecompressedWithAWarning)
{
    // PVRTC colour words: A opaque red (bit 15, r 31), B opaque blue (bit 31, b 31); bit 0 the modulation mode.
    const uint32_t redBlue = 0x801FFC00u;
    auto pvrtc = [](uint32_t modulation, uint32_t color, int blocks) {
        Bytes out;
        for (int i = 0; i < blocks; ++i)
            for (uint32_t word : {modulation, color})
                for (int b = 0; b < 4; ++b)
                    out.push_back(uint8_t(word >> (8 * b)));
        return out;
    };
    // DXT1 block: colour0 red 0xF800, colour1 blue 0x001F; index 1 everywhere picks colour1.
    const Bytes dxt1Blue = {0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55};
    // DXT5 block: alpha 255/0 with index 1 (alpha1 = 0) everywhere, then a red colour block.
    const Bytes dxt5 = {255, 0, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    // ETC1 individual block: both halves base 8 (-> 136, 0, 0), table 0, every index 3 (-8).
    const Bytes etc1 = {0x88, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    // ETC2 planar block (blue overflows): origin, right and bottom colours all (255, 0, 0).
    const Bytes etc2Planar = {0x7E, 0x00, 0x04, 0x7F, 0x00, 0x07, 0xE0, 0x00};
    // EAC block: base 128, multiplier 0, table 0, every index 4 (+2): 128 * 8 + 4 + 2 = 1030 -> 128 in 8 bits.
    const Bytes eacR = {0x80, 0x00, 0x92, 0x49, 0x24, 0x92, 0x49, 0x24};
    // ETC2 RGBA8: alpha base 200, multiplier 1, table 13, index 4 (+0); then the ETC1 block above.
    Bytes etc2Rgba = {0xC8, 0x1D, 0x92, 0x49, 0x24, 0x92, 0x49, 0x24};
    etc2Rgba.insert(etc2Rgba.end(), etc1.begin(), etc1.end());
    // ATC: colour0 red (5:5:5, interpolating method), colour1 blue (5:6:5), index 1: 2/3 of colour0 and 1/3 of colour1.
    const Bytes atc = {0x00, 0x7C, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55};
    // ASTC 4x4 constant-colour block: 16-bit red 0xFFFF, green 0x8000, blue 0, alpha 0xFFFF.
    const Bytes astc = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF};
    struct Case
    {
        int format;
        int width, height;
        Bytes blocks;
        const char* warning;
        Bytes texel;  // every texel of level 0
    };
    const Case cases[] = {
        {kTexFormatDXT1, 4, 4, dxt1Blue, "WARNING: DXT texture format is not supported, decompressing texture\n", {0, 0, 255, 255}},
        {kTexFormatDXT5, 4, 4, dxt5, "WARNING: DXT texture format is not supported, decompressing texture\n", {255, 0, 0, 0}},
        {kTexFormatETC_RGB4, 4, 4, etc1, "WARNING: ETC texture format is not supported, decompressing texture\n", {128, 0, 0, 255}},
        {kTexFormatETC2_RGB, 4, 4, etc2Planar, "WARNING: ETC2 texture format is not supported, decompressing texture\n", {255, 0, 0, 255}},
        {kTexFormatETC2_RGBA8, 4, 4, etc2Rgba, "WARNING: ETC2 texture format is not supported, decompressing texture\n", {128, 0, 0, 200}},
        {kTexFormatEAC_R, 4, 4, eacR, "WARNING: EAC texture format is not supported, decompressing texture\n", {128, 0, 0, 255}},
        {kTexFormatASTC_RGBA_4x4, 4, 4, astc, "WARNING: ASTC texture format is not supported, decompressing texture\n", {255, 128, 0, 255}},
        {kTexFormatATC_RGB4, 4, 4, atc, "WARNING: ATC texture format is not supported, decompressing texture\n", {170, 0, 85, 255}},
        // 4 bits: modulation 0 -> colour A, 3 -> colour B, 1 -> 5/8 A + 3/8 B.
        {kTexFormatPVRTC_RGB4, 8, 8, pvrtc(0x00000000u, redBlue, 4), "WARNING: PVRTC texture format is not supported, decompressing texture\n",
         {255, 0, 0, 255}},
        {kTexFormatPVRTC_RGB4, 8, 8, pvrtc(0xFFFFFFFFu, redBlue, 4), "WARNING: PVRTC texture format is not supported, decompressing texture\n",
         {0, 0, 255, 255}},
        {kTexFormatPVRTC_RGBA4, 8, 8, pvrtc(0x55555555u, redBlue, 4), "WARNING: PVRTC texture format is not supported, decompressing texture\n",
         {159, 0, 95, 255}},
        // Punch-through mode (colour bit 0): value 2 is half of each with alpha 0.
        {kTexFormatPVRTC_RGBA4, 8, 8, pvrtc(0xAAAAAAAAu, redBlue | 1u, 4), "WARNING: PVRTC texture format is not supported, decompressing texture\n",
         {127, 0, 127, 0}},
        // 2 bits, one bit a texel: 1 -> colour B.
        {kTexFormatPVRTC_RGB2, 16, 8, pvrtc(0xFFFFFFFFu, redBlue, 4), "WARNING: PVRTC texture format is not supported, decompressing texture\n",
         {0, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        GetGraphicsCaps().supportsTextureFormat[c.format] = false;
        ASSERT_EQ(GetUploadFormatGLES(c.format), kTexFormatRGBA32);
        const TextureID texture = device->CreateTextureID();
        ConsoleCapture capture;
        device->UploadTexture2D(texture, kTexDim2D, c.blocks.data(), c.blocks.size(), c.width, c.height, c.format, 1, 0, 0, 0);
        EXPECT_EQ(capture.Text(), c.warning);
        EXPECT_EQ(SampleLevel(texture, c.width, c.height, 0, false), Repeat(c.texel, c.width * c.height));
        device->DeleteTexture(texture);
    }
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

// Where the driver samples a format itself, our decoders must agree with it on varied blocks
// (every ETC2 mode, with and without punch-through alpha, both DXT1 colour modes, all EAC tables, ASTC constant-colour blocks of two
// block sizes). Driver and decoder round alike to within one step.
TEST_F(GLESTextureTest, SoftwareDecodingMatchesTheDriversOwnDecoding)
{
    const int formats[] = {kTexFormatDXT1,  kTexFormatDXT3,   kTexFormatDXT5,          kTexFormatETC_RGB4,          kTexFormatETC2_RGB,
                           kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8, kTexFormatEAC_R, kTexFormatEAC_RG, kTexFormatASTC_RGBA_4x4,
                           kTexFormatASTC_RGBA_4x4 + 3};
    int compared = 0;
    for (int format : formats)
    {
        if (!GetGraphicsCaps().supportsTextureFormat[format])
            continue;
        SCOPED_TRACE(testing::Message() << "format " << format);
        // 16x16 texels of blocks from a fixed sequence.
        Bytes blocks(CalculateImageSize(16, 16, format));
        uint32_t seed = 12345u + static_cast<uint32_t>(format);
        for (uint8_t& byte : blocks)
        {
            seed = seed * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(seed >> 24);
        }
        if (format == kTexFormatETC_RGB4)  // differential blocks that overflow are undefined in ETC1: keep to individual ones
        {
            for (size_t b = 0; b < blocks.size(); b += 8)
                blocks[b + 3] &= 0xFD;
        }
        if (format >= kTexFormatASTC_RGB_4x4)  // most random ASTC blocks are reserved encodings: use constant-colour blocks
        {
            const uint8_t voidExtent[8] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            for (size_t b = 0; b < blocks.size(); b += 16)
                std::memcpy(&blocks[b], voidExtent, sizeof(voidExtent));
        }
        Bytes decoded(16 * 16 * 4, 0);
        ASSERT_TRUE(DecompressTextureImage(format, 16, 16, blocks.data(), 16, 16, decoded.data()));
        const TextureID texture = device->CreateTextureID();
        device->UploadTexture2D(texture, kTexDim2D, blocks.data(), blocks.size(), 16, 16, format, 1, 0, 0, 0);
        const Bytes sampled = SampleLevel(texture, 16, 16, 0, false);
        device->DeleteTexture(texture);
        // Channels the format lacks read 0 (colour) or 255 (alpha) from the driver.
        const bool red = format == kTexFormatEAC_R, redGreen = format == kTexFormatEAC_RG;
        int worst = 0;
        for (size_t i = 0; i < decoded.size(); ++i)
        {
            const int channel = static_cast<int>(i % 4);
            if ((red && channel != 0 && channel != 3) || (redGreen && channel == 2))
                continue;
            worst = std::max(worst, std::abs(int(decoded[i]) - int(sampled[i])));
        }
        EXPECT_LE(worst, 1);
        ++compared;
    }
    EXPECT_GE(compared, 4) << "the driver samples DXT and ETC natively on every context here";
}

TEST_F(GLESTextureTest, PVRTCBlocksFollowMortonOrderAndBlendBetweenCentres)
{
    // 8x8 at 4 bits: four blocks, colour A red in one block and black in the others (modulation 0).
    // The red block's centre texel is pure red, the next block's centre black, and halfway between them
    // (two texels on) half red. Morton order puts block (1, 0) at index 2 and (0, 1) at index 1.
    struct Case
    {
        int redBlock;  // index in the data
        int redX, redY;
    };
    const Case cases[] = {{0, 2, 2}, {2, 6, 2}, {1, 2, 6}};
    GetGraphicsCaps().supportsTextureFormat[kTexFormatPVRTC_RGB4] = false;
    for (const Case& c : cases)
    {
        Bytes data(32, 0);
        for (int block = 0; block < 4; ++block)
        {
            const uint32_t color = block == c.redBlock ? 0x80007C00u | 0x8000u : 0x80008000u;  // both colours opaque
            for (int b = 0; b < 4; ++b)
                data[block * 8 + 4 + b] = uint8_t(color >> (8 * b));
        }
        const TextureID texture = device->CreateTextureID();
        {
            ConsoleCapture quiet;
            device->UploadTexture2D(texture, kTexDim2D, data.data(), data.size(), 8, 8, kTexFormatPVRTC_RGB4, 1, 0, 0, 0);
        }
        const Bytes pixels = SampleLevel(texture, 8, 8, 0, false);
        auto at = [&pixels](int x, int y) { return Bytes(pixels.begin() + (y * 8 + x) * 4, pixels.begin() + (y * 8 + x) * 4 + 4); };
        EXPECT_EQ(at(c.redX, c.redY), Bytes({255, 0, 0, 255})) << "red block " << c.redBlock;
        EXPECT_EQ(at((c.redX + 4) % 8, c.redY), Bytes({0, 0, 0, 255})) << "red block " << c.redBlock;
        EXPECT_EQ(at(c.redX, (c.redY + 4) % 8), Bytes({0, 0, 0, 255})) << "red block " << c.redBlock;
        EXPECT_EQ(at((c.redX + 2) % 8, c.redY), Bytes({127, 0, 0, 255})) << "red block " << c.redBlock;
        device->DeleteTexture(texture);
    }
}

TEST_F(GLESTextureTest, DecompressedMipChainReturnsTheSumOfItsRGBASizes)
{
    // 256x256 DXT5 with 9 levels on a context without S3TC: red blocks with full alpha.
    const Bytes block = {255, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    const size_t blocks = CalculateImageMipMapSize(256, 256, kTexFormatDXT5, 9) / 16;
    Bytes data = Repeat(block, static_cast<int>(blocks));
    GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT5] = false;
    const TextureID texture = device->CreateTextureID();
    device->RegisterNativeTexture(texture, reinterpret_cast<void*>(static_cast<uintptr_t>(GenTextureGLES(*api))), kTexDim2D);
    ConsoleCapture capture;
    // 4 x (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1)
    EXPECT_EQ(UploadTextureGLES(*device, texture, kTexDim2D, kTexFormatDXT5, data.data(), 0, 256, 256, 1, 9, false), 349524u);
    EXPECT_EQ(capture.Text(), "WARNING: DXT texture format is not supported, decompressing texture\n");
    // The 2x2 and 1x1 levels decode from whole blocks through a scratch buffer of at least 4x4.
    EXPECT_EQ(SampleLevel(texture, 256, 256, 7, true), Repeat({255, 0, 0, 255}, 4));
    EXPECT_EQ(SampleLevel(texture, 256, 256, 8, true), Bytes({255, 0, 0, 255}));
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
    device->DeleteTexture(texture);
}

TEST_F(GLESTextureTest, SparseTexturesAreUnsupportedWithoutTheExtension)
{
    ASSERT_FALSE(GetGraphicsCaps().hasSparseTextures) << "the driver grew sparse textures: test the tile paths";
    const TextureID texture = device->CreateTextureID();
    ConsoleCapture capture;
    const SparseTextureInfo info = device->CreateSparseTexture(texture, 256, 256, kTexFormatRGBA32, 1, 0);
    EXPECT_EQ(info.tileWidth, 1);
    EXPECT_EQ(info.tileHeight, 1);
    EXPECT_NE(capture.Text().find("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is 0x0; trying to "
                                  "create texture of size 256x256"),
              std::string::npos)
        << capture.Text();
    EXPECT_EQ(FindSparseTextureGLES(texture), nullptr);
    const Bytes tile(64, 0xFF);
    device->UploadSparseTextureTile(texture, 0, 0, 0, tile.data(), tile.size(), 16);  // no record: nothing happens
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
    device->DeleteTexture(texture);
    EXPECT_EQ(FindTextureRecordGLES(texture), nullptr);
}

TEST_F(GLESTextureTest, BindingParametersRegistrationAndDeletionFollowTheRecords)
{
    // An id without a record binds no texture, as 2D.
    const Bytes texel = {1, 2, 3, 4};
    const TextureID texture = device->CreateTextureID();
    device->UploadTexture2D(texture, kTexDim2D, texel.data(), texel.size(), 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    const GfxTextureBinding bound{3, 0, texture}, unknown{3, 0, device->CreateTextureID()};
    device->SetTextures(0, 1, &bound);
    GLint name = -1;
    api->glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    EXPECT_EQ(static_cast<GLuint>(name), Name(texture));
    device->SetTextures(0, 1, &unknown);
    api->glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    EXPECT_EQ(name, 0);

    // Trilinear filtering without mipmaps becomes bilinear.
    device->SetTextureParams(texture, kTexDim2D, 2, 1, 1, 0.0f, false, 0, 1);
    GLint minFilter = 0;
    api->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);

    // Deleting a texture bound on unit 3 forgets that unit's binding, so the next bind reaches GL.
    device->SetTextures(0, 1, &bound);
    const GLuint deletedName = Name(texture);
    device->DeleteTexture(texture);
    EXPECT_EQ(device->GetState().units[3].texture, kUnknownNameGLES);
    EXPECT_EQ(device->GetNativeTexturePointer(texture), nullptr);
    EXPECT_FALSE(isTexture(deletedName));

    // A registered native texture stays alive after unregistering.
    const GLuint native = GenTextureGLES(*api);
    device->DeviceSetTexture(native, kTexDim2D, 0, 4);
    const TextureID registered = device->CreateTextureID();
    device->RegisterNativeTexture(registered, reinterpret_cast<void*>(static_cast<uintptr_t>(native)), kTexDim2D);
    EXPECT_EQ(Name(registered), native);
    device->UnregisterNativeTexture(registered);
    EXPECT_EQ(device->GetNativeTexturePointer(registered), nullptr);
    EXPECT_TRUE(isTexture(native));
    GLuint doomed = native;
    DeleteTextureGLES(*api, doomed);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESTextureTest, CapabilitiesReportWhatTheCallsDo)
{
    // What each context reports, typed per context, against what the calls then do. Labels are
    // read back through the driver's own KHR_debug query, not through the layer's entries.
    struct Row
    {
        const char* context;
        bool labels, compute, randomWrite;
    };
    const Row rows[] = {{"gles3", true, true, true}, {"gles2", true, false, false}, {"glcore", true, true, true}};
    const std::string& name = GetGLESTestContext().name;
    const Row* row = nullptr;
    for (const Row& r : rows)
        row = name == r.context ? &r : row;
    ASSERT_NE(row, nullptr) << name;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    bool anyRandomWrite = false;
    for (bool format : caps.supportsRandomWriteFormat)
        anyRandomWrite = anyRandomWrite || format;
    EXPECT_EQ(caps.gles.hasDebugLabel, row->labels);
    EXPECT_EQ(caps.hasComputeShaders, row->compute);
    EXPECT_EQ(anyRandomWrite, row->randomWrite);

    // Labels: a texture, a buffer, a program, a texture target and a renderbuffer target.
    const auto getLabel = reinterpret_cast<PFNGLGETOBJECTLABELKHRPROC>(PlatformGetGLProcAddress(IsES2() ? "glGetObjectLabelKHR" : "glGetObjectLabel"));
    ASSERT_NE(getLabel, nullptr);
    auto labelOf = [&](GLenum kind, GLuint object) {
        char text[32] = {};
        GLsizei length = 0;
        getLabel(kind, object, sizeof(text), &length, text);
        return std::string(text, static_cast<size_t>(length));
    };
    auto expected = [&](const char* text) { return std::string(row->labels ? text : ""); };
    const Bytes texel = {1, 2, 3, 4};
    const TextureID texture = device->CreateTextureID();
    device->UploadTexture2D(texture, kTexDim2D, texel.data(), texel.size(), 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    device->SetTextureName(texture, "Palette");
    device->SetTextureName(device->CreateTextureID(), "NoRecord");  // no texture behind it: ignored
    EXPECT_EQ(labelOf(GL_TEXTURE, Name(texture)), expected("Palette"));

    GfxBuffer* buffer = device->CreateVertexBuffer();
    const Bytes vertices(48, 0);
    device->UpdateBuffer(buffer, 0, 0, vertices.size(), vertices.data(), 0);
    device->SetBufferName(buffer, "Quad");
    EXPECT_EQ(labelOf(GL_BUFFER_KHR, static_cast<DrawBufferGLES*>(buffer)->GetGLName()), expected("Quad"));

    const std::string text = TestProgramHeadGLES() +
                             "#ifdef VERTEX\nVIN vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n#endif\n"
                             "#ifdef FRAGMENT\nvoid main() { FRAG_COLOR = vec4(1.0); }\n#endif\n";
    CreateGpuProgramOutput output;
    GpuProgram* program = CreateGpuProgram(TestProgramTypeGLES(), text.c_str(), text.size(), output);
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    device->SetGpuProgramName(program, "Hidden/Labelled");
    EXPECT_EQ(labelOf(GL_PROGRAM_KHR, static_cast<GlslGpuProgramGLES*>(program)->GetGLProgram()), expected("Hidden/Labelled"));

    RenderSurfaceBase* textureTarget = device->CreateRenderColorSurface(device->CreateTextureID(), 4, 4, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceBase* bufferTarget = device->CreateRenderColorSurface(0, 4, 4, 1, 1, kTexDim2D, 0, 0);
    surfaces.push_back(textureTarget);
    surfaces.push_back(bufferTarget);
    for (RenderSurfaceBase* target : {textureTarget, bufferTarget})
    {
        device->SetRenderTargets(TestTargetSetup(target));
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);  // gives the surface its storage
    }
    device->SetRenderSurfaceName(textureTarget, "ColourTexture");
    device->SetRenderSurfaceName(bufferTarget, "ColourBuffer");
    EXPECT_EQ(labelOf(GL_TEXTURE, Name(textureTarget->textureID)), expected("ColourTexture"));
    EXPECT_EQ(labelOf(GL_RENDERBUFFER, AsGLES(bufferTarget)->renderbuffer), expected("ColourBuffer"));

    // Compute and random writes where the context has them.
    static const uint8_t kKernel[] = "#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() {}\n";
    ComputeProgramHandle kernel = device->CreateComputeProgram(kKernel, sizeof(kKernel) - 1);
    EXPECT_EQ(kernel != nullptr, row->compute);
    device->DestroyComputeProgram(kernel);
    device->SetRandomWriteTargetTexture(0, textureTarget->textureID);
    EXPECT_EQ(device->HasRandomWriteTargets(), row->randomWrite);
    device->ClearRandomWriteTargets();

    device->DestroyGpuProgram(program);
    device->DeleteBuffer(buffer);
    device->DeleteTexture(texture);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESTextureTest, DefaultFormatsAndPoseBuffersFollowTheContext)
{
    struct Expected
    {
        const char* context;
        int defaultRT;
        int defaultHDR;
        bool poseBuffers;
    };
    const Expected table[] = {{"gles3", 0, 2, true}, {"gles2", 0, 2, false}, {"glcore", 0, 2, true}};
    for (const Expected& e : table)
    {
        if (GetGLESTestContext().name != e.context)
            continue;
        EXPECT_EQ(device->GetDefaultRTFormat(), e.defaultRT);
        EXPECT_EQ(device->GetDefaultHDRRTFormat(), e.defaultHDR);
        GPUSkinPoseBuffer* pose = device->CreateGPUSkinPoseBuffer();
        EXPECT_EQ(pose != nullptr, e.poseBuffers);
        if (pose != nullptr)
        {
            EXPECT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetBoneCapacity(), 0u);
        }
        device->DeleteGPUSkinPoseBuffer(pose);
    }
    device->DeleteGPUSkinPoseBuffer(nullptr);
}

TEST_F(GLESTextureTest, IndexBufferUsageChangeReleasesItsDataBuffer)
{
    GfxBuffer* buffer = device->CreateIndexBuffer();
    DrawBufferGLES* indices = static_cast<DrawBufferGLES*>(buffer);
    EXPECT_EQ(indices->GetUsageKind(), 4);
    const Bytes data(64, 7);
    device->UpdateBuffer(buffer, 0, 0, data.size(), data.data(), 0);
    const DataBufferGLES* first = indices->GetDataBuffer();
    device->UpdateBuffer(buffer, 2, 0, data.size(), data.data(), 0);
    EXPECT_EQ(indices->GetUsageKind(), 6);
    EXPECT_NE(indices->GetDataBuffer(), first);  // the first is in flight in the pool, not reused
    device->DeleteBuffer(buffer);
}

TEST(GLESSkinningContainers, ProgramCacheLivesFromEngineStartAndKeysAreWide)
{
    RunInitCallbacks();
    ASSERT_NE(GetSkinningProgramCacheGLES(), nullptr);
    EXPECT_TRUE(GetSkinningProgramCacheGLES()->empty());
    EXPECT_TRUE(GetPendingSkinningJobsGLES().empty());
    struct Case
    {
        uint32_t mask;
        int bones;
        int kind;
        uint32_t capacity;
        uint64_t key;
    };
    const Case cases[] = {
        {0x1, 1, 0, 8, 0x10010001ull},            // 1 + 1<<16 + 8<<25
        {0x83, 4, 2, 128, 4296278147ull},         // 0x83 + 4<<16 + 2<<19 + 128<<25: past 32 bits
        {0x3, 2, 1, 1024, 34360393731ull},        // 3 + 2<<16 + 1<<19 + 1024<<25
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinningProgramKeyGLES(c.mask, c.bones, c.kind, c.capacity), c.key);
}
}
