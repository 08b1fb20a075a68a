// Render textures and the texture unit's graphics helpers on the GLES device of a real headless
// context: creation with its checks and messages, activation, clears read back, release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/VideoTexture.h"
#include "Platform/Capture/PlatformCapture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"

namespace
{
// Gives each test its own GLES device on the headless context, with the object model on top. The
// device is made before the object model and destroyed after it and the surface map, so GL objects
// owned by textures can still be released through a live device.
class RenderTextureGLESTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        // A fatal failure here makes gtest skip the test body, so the tests can use the device
        // without checking it.
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        ObjectModelTest::SetUp();
        // Lines logged during set-up must not count as results of the test.
        LoggedLines().clear();
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        RenderTextureSurfaceMap::Destroy();
        DestroyTestDeviceGLES(device);
    }
    // Sets only the size and leaves the rest at its defaults. Nothing exists on the device until
    // Create, or until SetActive, which creates a texture that has not been created yet.
    RenderTexture* Make(int width, int height)
    {
        RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
        texture->SetWidth(width);
        texture->SetHeight(height);
        return texture;
    }
    // Reads from the render target that is active at the time, as tightly packed RGBA32. The 0xCD
    // filling keeps texels the readback never wrote from passing as black or as a cleared colour.
    std::vector<uint8_t> Read(int width, int height)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 0xCD);
        ImageReference image(width, height, width * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, width, height, 0, 0));
        return pixels;
    }
    // The count is in texels, so the result has four times as many bytes.
    static std::vector<uint8_t> Fill(int count, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        std::vector<uint8_t> out;
        for (int i = 0; i < count; ++i)
            out.insert(out.end(), {r, g, b, a});
        return out;
    }
    // The text must match exactly, while one shared mode bit is enough. The search covers every
    // line since the last clear, whatever its order or number, so a test that expects a message to
    // be absent, or expects it a second time, has to clear the log first.
    bool Logged(const std::string& text, int mode)
    {
        for (const LoggedLine& l : LoggedLines())
            if (l.message == text && (l.mode & mode) != 0)
                return true;
        return false;
    }

    GfxDeviceGLES* device = nullptr;
};
}

TEST_F(RenderTextureGLESTest, ActiveTextureIsClearedOnlyForAWholeViewportAndReadsBack)
{
    RenderTexture* texture = Make(16, 8);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_EQ(RenderTexture::GetActive(0), texture);
    // Activation sets the viewport to the texture's size. The clear below relies on that, because
    // it works only when the viewport covers the whole target.
    EXPECT_EQ(device->GetViewport().width, 16);
    EXPECT_EQ(device->GetViewport().height, 8);
    GraphicsHelper::Clear(1, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_EQ(Read(16, 8), Fill(16 * 8, 255, 0, 0, 255));

    // A partial viewport needs the clear shader, which the player lacks: nothing is touched.
    device->SetViewport(RectInt{0, 0, 8, 8});
    GraphicsHelper::Clear(1, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    // The viewport goes back to full size before reading. Had the partial clear worked, the left 8
    // columns would now be blue.
    device->SetViewport(RectInt{0, 0, 16, 8});
    EXPECT_EQ(Read(16, 8), Fill(16 * 8, 255, 0, 0, 255));
    // GL keeps an error flag until it is read, so one check at the end covers the calls before it.
    EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderTextureGLESTest, PendingActionsGoToTheDeviceAndAreReset)
{
    RenderTexture* texture = Make(8, 8);
    ASSERT_TRUE(texture->Create());
    RenderSurfaceBase* color = texture->GetColorSurface();
    RenderSurfaceBase* depth = texture->GetDepthSurface();
    // Values other than 0 make the reset visible: after the targets are set the actions must be 0
    // again, so they apply to one activation and do not leak into the next.
    color->loadAction = 1;
    color->storeAction = 1;
    depth->loadAction = 1;
    SetRenderTargetsOnDevice(*device, 1, &color, depth, 0, -1, 0);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), depth);
    EXPECT_EQ(color->loadAction, 0);
    EXPECT_EQ(color->storeAction, 0);
    EXPECT_EQ(depth->loadAction, 0);
    // The targets were set through their surfaces, without SetActive, yet the active texture is
    // still found from them.
    EXPECT_EQ(RenderTexture::GetActive(0), texture);
}

TEST_F(RenderTextureGLESTest, CreationRefusalsEachWithTheirMessage)
{
    struct Case
    {
        int width, height, dimension, colorFormat;
        const char* message;
    };
    // The two cube cases fail different halves of one check: 64x32 is not square, 48x48 is not a
    // power of two. 3000x200 is over the limit of 2048 and not a power of two, so it is refused
    // instead of halved. Format 21 is switched off below. Format 40 is already reported by its
    // setter, but still reaches the check in Create.
    const Case cases[] = {
        {0, 16, kTexDim2D, 0, "RenderTexture.Create failed: width & height must be larger than 0"},
        {64, 32, kTexDimCube, 0, "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {48, 48, kTexDimCube, 0, "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {3000, 200, kTexDim2D, 0, "RenderTexture.Create failed: requested size is too large."},
        {16, 16, kTexDim2D, 21, "RenderTexture.Create failed: format unsupported."},
        {16, 16, kTexDim2D, 40, "RenderTexture.Create failed: format unsupported."},
    };
    // Set by hand so that the size and format cases do not depend on what the context happens to
    // support.
    GetGraphicsCaps().maxRenderTextureSize = 2048;
    GetGraphicsCaps().supportsRenderTextureFormat[21] = false;
    for (const Case& c : cases)
    {
        // Several cases share a text, so a line left from the previous case could make this one
        // pass.
        LoggedLines().clear();
        RenderTexture* texture = Make(c.width, c.height);
        texture->SetDimension(c.dimension);
        texture->SetColorFormat(c.colorFormat);
        EXPECT_FALSE(texture->Create()) << c.message;
        EXPECT_FALSE(texture->IsCreated());
        EXPECT_TRUE(Logged(c.message, kLogError)) << c.message;
        DestroyObjectLowLevel(texture);
    }
    // A power-of-two size beyond the device's limit is halved until it fits.
    RenderTexture* big = Make(4096, 4096);
    EXPECT_TRUE(big->Create());
    // The halved size, 4096 / 2 = 2048, is written back to the texture's own width and height as
    // well as used for the surface.
    EXPECT_EQ(big->GetWidth(), 2048);
    EXPECT_EQ(big->GetHeight(), 2048);
    EXPECT_EQ(big->GetColorSurface()->width, 2048);
}

TEST_F(RenderTextureGLESTest, AntiAliasingMemoryAndDepthWarning)
{
    // 3 samples pass no setter but can come from data: created single-sampled.
    RenderTexture* texture = Make(32, 32);
    texture->SetAntiAliasing(3);
    EXPECT_TRUE(Logged("Invalid antiAliasing value (must be 1, 2, 4 or 8)", kLogError));
    // The refused value leaves the previous setting in place.
    EXPECT_EQ(texture->GetAntiAliasing(), 1);

    // 256x256 ARGB32 with a 4-byte depth buffer and 4 samples; a context without multisampled
    // targets makes one sample (the description, and so the memory, keeps four).
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    RenderTexture* msaa = Make(256, 256);
    msaa->SetAntiAliasing(4);
    // 65536 texels * (4 colour + 4 depth bytes) * 4 samples = 2097152. The figure is available
    // before Create, and a resolve surface is not part of it.
    EXPECT_EQ(msaa->GetAllocatedMemorySize(), 2097152u);
    ASSERT_TRUE(msaa->Create());
    EXPECT_EQ(msaa->GetCountedMemory(), 2097152);
    EXPECT_EQ(device->GetFrameStats().GetScreenStats().renderTextureBytes, 2097152);
    const bool multisampled = caps.hasMultisampleRenderTargets && caps.gles.maxSamples >= 4;
    EXPECT_EQ(msaa->GetColorSurface()->samples, multisampled ? 4 : 1);
    // A separate surface to resolve into is needed only when the colour surface itself is
    // multisampled and the context cannot render multisampled straight into a texture.
    EXPECT_EQ(msaa->GetResolveSurface() != nullptr, multisampled && !caps.hasMultisampledRenderToTexture);
    msaa->Release();
    // Release has to take back exactly what Create added to the device's count, or the total would
    // drift over time.
    EXPECT_EQ(device->GetFrameStats().GetScreenStats().renderTextureBytes, 0);

    // A depth texture without a depth buffer gets a 16-bit one where the device has native depth
    // textures; elsewhere the format itself is refused or kept as described.
    LoggedLines().clear();
    RenderTexture* depth = Make(16, 16);
    depth->SetColorFormat(1);
    depth->SetDepthFormat(0);
    const bool formatSupported = caps.supportsRenderTextureFormat[1];
    EXPECT_EQ(depth->Create(), formatSupported);
    // There are three outcomes. With native depth textures the depth format is raised to 1 with a
    // warning; with the format supported in another way it stays 0 and nothing is logged; without
    // the format Create fails.
    const bool native = formatSupported && caps.hasDepthRenderTextures;
    EXPECT_EQ(Logged("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth "
                     "buffer.",
                     kLogScriptingWarning),
              native);
    EXPECT_EQ(depth->GetDepthFormat(), native ? 1 : 0);
    EXPECT_EQ(Logged("RenderTexture.Create failed: format unsupported.", kLogError), !formatSupported);
}

TEST_F(RenderTextureGLESTest, AntiAliasingOfThreeFromDataBecomesOneAtCreation)
{
    // Stored bytes (empty name, 32, 32, then 2 samples) with the sample count changed to 3.
    RenderTexture* source = Make(32, 32);
    source->SetAntiAliasing(2);
    Bytes bytes = WriteObjectStream(*source);
    // Pins the start of the stream before it is patched: a 4-byte name length, then width, height
    // and sample count, low byte first. That puts the count at byte 12. If a field were added in
    // front, the comparison below would fail instead of the wrong byte being changed.
    const uint8_t stored[] = {0, 0, 0, 0, 32, 0, 0, 0, 32, 0, 0, 0, 2, 0, 0, 0};
    ASSERT_GE(bytes.size(), sizeof(stored));
    ASSERT_TRUE(std::equal(stored, stored + sizeof(stored), bytes.begin()));
    bytes[12] = 3;
    RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    ReadObjectStream<StreamedReadTransfer>(*texture, bytes);
    texture->OnAfterLoad(0);
    // Loading keeps the 3 as it was stored; the correction comes only when the surfaces are made.
    EXPECT_EQ(texture->GetAntiAliasing(), 3);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(texture->GetColorSurface()->samples, 1);
    // With one sample there is nothing to resolve.
    EXPECT_EQ(texture->GetResolveSurface(), nullptr);
}

TEST_F(RenderTextureGLESTest, ReleasingTheActiveTextureReturnsToTheBackBuffer)
{
    RenderTexture* texture = Make(8, 8);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    // Releasing an active texture is reported as an error but still carried out: the target
    // returns to the back buffer and both its surfaces leave the map.
    texture->Release();
    EXPECT_TRUE(Logged("Releasing render texture that is set to be RenderTexture.active!", kLogError));
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(RenderTextureSurfaceMap::Get().GetLiveCount(), 0u);
    // Setters work again after the release; refused while created.
    texture->SetWidth(16);
    EXPECT_EQ(texture->GetWidth(), 16);
    ASSERT_TRUE(texture->Create());
    LoggedLines().clear();
    texture->SetWidth(32);
    EXPECT_TRUE(Logged("Setting width of already created render texture is not supported!", kLogError));
    // A refused setter changes nothing, so the description keeps matching the surfaces that exist.
    EXPECT_EQ(texture->GetWidth(), 16);
}

TEST_F(RenderTextureGLESTest, VolumeTextureCannotBeActivated)
{
    // Without volume support the texture is refused at creation, with a different message, so
    // activation cannot be reached.
    if (!GetGraphicsCaps().has3DTextures || !GetGraphicsCaps().hasVolumeRenderTextures)
    {
        RenderTexture* texture = Make(8, 8);
        texture->SetDimension(kTexDim3D);
        EXPECT_FALSE(texture->Create());
        EXPECT_TRUE(Logged("RenderTexture.Create failed: volume texture not supported.", kLogError));
        return;
    }
    RenderTexture* texture = Make(8, 8);
    texture->SetDimension(kTexDim3D);
    texture->SetVolumeDepth(4);
    EXPECT_FALSE(RenderTexture::SetActive(texture));
    EXPECT_TRUE(Logged("3D RenderTexture cannot be set as active render target", kLogError));
}

TEST_F(RenderTextureGLESTest, ReadPixelsClipsTheRectangleAndTakesOnlyReadableFormats)
{
    RenderTexture* target = Make(128, 4);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    GraphicsHelper::Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);

    Texture2D* rgb = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    ASSERT_TRUE(rgb->InitTexture(128, 1, kTexFormatRGB24, 0, 1, -1, nullptr));
    ImageReference level;
    ASSERT_TRUE(rgb->GetWriteImageReference(level, 0, 0));
    // A filling that differs from the green target shows which columns ReadPixels wrote.
    std::memset(level.GetData(), 0xCD, 128 * 3);
    // x -10, width 100: 90 columns from x 0.
    rgb->ReadPixels(0, -10, 0, 100, 1, 0, 0, 0);
    EXPECT_TRUE(LoggedErrors().empty());
    ASSERT_TRUE(rgb->GetWriteImageReference(level, 0, 0));
    for (int x = 0; x < 128; ++x)
    {
        const uint8_t* p = level.GetData() + x * 3;
        // The source range -10..90 is cut to 0..90, and the destination still begins at column 0.
        // Were it moved along by the 10 columns cut off, green would start at column 10.
        const std::vector<uint8_t> expected = x < 90 ? std::vector<uint8_t>{0, 255, 0} : std::vector<uint8_t>{0xCD, 0xCD, 0xCD};
        ASSERT_EQ(std::vector<uint8_t>(p, p + 3), expected) << "column " << x;
    }

    Texture2D* rgba = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    ASSERT_TRUE(rgba->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, nullptr));
    rgba->ReadPixels(0, 0, 0, 4, 4, 0, 0, 0);
    // The whole list of errors is compared, so a second message would fail the test too.
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf"});

    LoggedLines().clear();
    Texture2D* floats = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    ASSERT_TRUE(floats->InitTexture(4, 4, kTexFormatARGBFloat, 0, 1, -1, nullptr));
    floats->ReadPixels(0, 0, 0, 200, 200, 2, 1, 0);  // cut at the texture's edge
    EXPECT_TRUE(LoggedErrors().empty());
    ASSERT_TRUE(floats->GetWriteImageReference(level, 0, 0));
    // The destination (2, 1) in a 4x4 texture leaves room for 2 columns and 3 rows. These two
    // texels are the first and last of that area.
    EXPECT_EQ(level.GetPixel(2, 1), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(level.GetPixel(3, 3), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));

    // Column 4 is just past the last one, so nothing is left after clipping, and this is an error
    // instead of a smaller copy.
    floats->ReadPixels(0, 0, 0, 1, 1, 4, 0, 0);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Trying to read pixels out of bounds"});
}

TEST_F(RenderTextureGLESTest, WebCamFramesAreGLTexturesBoundToTheTextureID)
{
    // The capture layer's state lives outside the fixture, so the test resets it here and again at
    // the end.
    PalvoCaptureReset();
    WebCamTexture* texture = NewObjectWithInstanceID<WebCamTexture>(kMemTexture);
    texture->SetRequestedWidth(8);
    texture->SetRequestedHeight(4);
    texture->SetRequestedFPS(60);
    texture->Play();
    // The texture counts as created as soon as it plays, before the first frame has arrived.
    ASSERT_TRUE(texture->IsCreated());

    // The capture layer puts back what it binds: the engine's shadow of the GL state stays true.
    ApiWrapperGLES& api = device->GetApi();
    GLuint marker = 0;
    api.glGenTextures(1, &marker);
    // A marker on unit 1 makes both kinds of disturbance visible: a changed active unit and a
    // changed 2D binding.
    api.glActiveTexture(GL_TEXTURE0 + 1);
    api.glBindTexture(GL_TEXTURE_2D, marker);
    PalvoCaptureDisplayLinkTick();
    GLint unit = 0, bound = 0;
    // The active unit has to be read before the next line sets it. Setting it again makes the
    // binding query look at unit 1 even if the tick had left another unit active.
    api.glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    api.glActiveTexture(GL_TEXTURE0 + 1);
    api.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(unit, static_cast<GLint>(GL_TEXTURE0 + 1));
    EXPECT_EQ(static_cast<GLuint>(bound), marker);
    api.glBindTexture(GL_TEXTURE_2D, 0);
    api.glActiveTexture(GL_TEXTURE0);
    api.glDeleteTextures(1, &marker);
    // The raw GL calls above bypass the device, so its cached state may no longer match the
    // context and has to be dropped before the engine binds anything.
    device->InvalidateState();

    // The tick only delivered the frame; this call makes the texture take it over and sets the
    // updated flag.
    BaseVideoTexture::UpdateVideoTextures();
    ASSERT_TRUE(texture->GetDidUpdateThisFrame());
    EXPECT_EQ(texture->GetDataWidth(), 8);
    // The native pointer is the GL texture name cast to a pointer, not an address.
    const GLuint name = static_cast<GLuint>(reinterpret_cast<uintptr_t>(device->GetNativeTexturePointer(texture->GetTextureID())));
    ASSERT_NE(name, 0u);

    // Frame 1: (40, 0, 215), read through a framebuffer attachment.
    GLuint framebuffer = 0;
    // GLES has no call that reads a texture back directly, so it is attached to a temporary
    // framebuffer and read from there.
    api.glGenFramebuffers(1, &framebuffer);
    api.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    ASSERT_EQ(api.glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    std::vector<uint8_t> pixels(8 * 4 * 4, 0xCD);
    api.glReadPixels(0, 0, 8, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    api.glDeleteFramebuffers(1, &framebuffer);
    device->InvalidateState();
    EXPECT_EQ(pixels, Fill(32, 40, 0, 215, 255));
    EXPECT_EQ(api.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    texture->Stop();
    PalvoCaptureReset();
}

TEST_F(RenderTextureGLESTest, SettersAndReleasingEverything)
{
    RenderTexture* a = Make(16, 16);
    RenderTexture* b = Make(8, 8);
    a->SetMipMap(true);
    // The setter takes effect only where the device has mipmapped render textures; elsewhere the
    // flag stays off, and the warning below cannot appear either.
    EXPECT_EQ(a->GetMipMap(), GetGraphicsCaps().hasMipmappedRenderTextures);
    LoggedLines().clear();
    a->SetGenerateMips(false);
    EXPECT_EQ(Logged("Mipmapped RenderTextures with manual mip generation can't have depth buffer", kLogScriptingWarning),
              GetGraphicsCaps().hasMipmappedRenderTextures);
    a->SetSRGBReadWrite(true);  // gamma colour space: stays off
    EXPECT_FALSE(a->GetSRGB());
    LoggedLines().clear();
    a->SetDepthFormat(3);
    a->SetColorFormat(40);
    EXPECT_TRUE(Logged("Invalid DepthBufferFormat!", kLogError));
    EXPECT_TRUE(Logged("Invalid RenderTextureFormat!", kLogError));
    // Valid formats again, because an unsupported one would make the Create below fail.
    a->SetDepthFormat(2);
    a->SetColorFormat(0);

    ASSERT_TRUE(a->Create());
    // One texture is created but not active, the other is created by being activated. ReleaseAll
    // must cover both and leave no active texture behind.
    ASSERT_TRUE(RenderTexture::SetActive(b));
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
    EXPECT_EQ(device->GetFrameStats().GetScreenStats().renderTextureBytes, 0);
    EXPECT_EQ(RenderTextureSurfaceMap::Get().GetLiveCount(), 0u);
}

// The sample count a render texture gets is one that both its colour format and its depth format
// take (bit n of their masks = n samples), halved until it is; the probe fills the masks from the
// context: ES 3 renders every colour format it has, and the depth formats, at 4 samples.
TEST_F(RenderTextureGLESTest, SamplesComeFromTheColourAndDepthFormatsMasks)
{
    GraphicsCapabilities& caps = GetGraphicsCaps();
    // Bit 1 has to be set in every mask in use: the halving ends at one sample, and without that
    // bit it would find no match.
    EXPECT_NE(caps.renderTextureSampleMasks[0] & (1u << 1), 0u);
    EXPECT_NE(caps.depthSampleMasks[2] & (1u << 1), 0u);
    if (!caps.hasMultisampleRenderTargets || GetCurrentRendererKind() == kRendererOpenGLES2)
    {
        EXPECT_EQ(caps.renderTextureSampleMasks[0], 1u << 1) << "no multisampled targets: one sample";
        return;
    }
    EXPECT_NE(caps.renderTextureSampleMasks[0] & (1u << 4), 0u);
    EXPECT_NE(caps.depthSampleMasks[2] & (1u << 4), 0u);
    struct Case
    {
        uint32_t color, depth;
        int depthFormat, asked, made;
    };
    // In the first case 4 is missing from the depth mask, so it is halved to 2, which both masks
    // have. In the last, 8 is missing from the colour mask and 4 is in both; ~1u allows every
    // count from 1 up.
    const Case cases[] = {
        {(1u << 1) | (1u << 2) | (1u << 4), (1u << 1) | (1u << 2), 2, 4, 2},  // the depth format takes only 2
        {(1u << 1) | (1u << 2) | (1u << 4), (1u << 1), 2, 4, 1},
        {(1u << 1) | (1u << 2), (1u << 1) | (1u << 4), 0, 4, 2},  // no depth buffer: the colour format alone
        {(1u << 1) | (1u << 4), ~1u, 2, 8, 4},
    };
    // The masks belong to the shared capabilities, so they are kept here and put back after the
    // loop.
    const uint32_t savedColor = caps.renderTextureSampleMasks[0];
    const uint32_t savedDepth[3] = {caps.depthSampleMasks[0], caps.depthSampleMasks[1], caps.depthSampleMasks[2]};
    for (const Case& c : cases)
    {
        caps.renderTextureSampleMasks[0] = c.color;
        // With no depth buffer, entry 0 allows every count and must be the one consulted. The
        // third case proves it: its mask in entry 2 lacks 2 samples, so using that one would give
        // 1 instead of 2.
        caps.depthSampleMasks[0] = c.depthFormat == 0 ? ~1u : savedDepth[0];
        caps.depthSampleMasks[2] = c.depth;
        RenderTexture* texture = Make(16, 16);
        texture->SetDepthFormat(c.depthFormat);
        texture->SetAntiAliasing(c.asked);
        ASSERT_TRUE(texture->Create());
        EXPECT_EQ(texture->GetColorSurface()->samples, c.made) << "asked " << c.asked << ", colour mask " << c.color << ", depth mask " << c.depth;
        texture->Release();
    }
    caps.renderTextureSampleMasks[0] = savedColor;
    for (int i = 0; i < 3; ++i)
        caps.depthSampleMasks[i] = savedDepth[i];
}

// A device that rules separate depth textures out gives a colour render texture's depth buffer no
// texture.
TEST_F(RenderTextureGLESTest, ADeviceCanRuleSeparateDepthTexturesOut)
{
    GraphicsCapabilities& caps = GetGraphicsCaps();
    // Without depth textures there is no depth texture to rule out, so the flag would make no
    // difference to see.
    if (!caps.hasDepthRenderTextures)
        return;
    for (bool ruledOut : {false, true})
    {
        // The flag is set before Create because the depth surface gets its texture there, or goes
        // without one. A new texture is made for each value.
        caps.noSeparateDepthTextures = ruledOut;
        RenderTexture* texture = Make(16, 16);
        ASSERT_TRUE(texture->Create());
        // The depth surface itself exists either way; only its texture is missing when ruled out.
        EXPECT_EQ(texture->GetDepthSurface()->textureID != 0, !ruledOut) << "ruled out " << ruledOut;
        texture->Release();
    }
    caps.noSeparateDepthTextures = false;
}
