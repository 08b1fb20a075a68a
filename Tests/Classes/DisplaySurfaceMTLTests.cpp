// The Metal display surface's textures and frames on the real layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Classes/Palvo/CVTextureCache.h"
#include "Classes/Palvo/DisplaySurfaceGLES.h"
#include "Classes/Palvo/DisplaySurfaceMTL.h"
#include "Classes/PalvoAppController.h"
#include "Platform/Application/PlatformRendering.h"
#include "Platform/GLContext/PlatformGLContext.h"
#include "Platform/Media/PlatformMedia.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Tests/Common/FreshProcess.h"

using namespace plat::mtl;

namespace
{
// Calls the Metal surface functions directly on one surface struct, so each test picks its own
// create, frame and destroy steps. The device is created first because the command queue, and
// through the struct the textures, come from it.
class DisplaySurfaceMTLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = Device::CreateSystemDefaultDevice();
        // A fatal assertion in SetUp keeps the test body from running, so the bodies may use the
        // device and the queue without checking them again.
        ASSERT_TRUE(device) << "no Metal layer device on this machine";
        s.device = device;
        s.metalLayer = MetalLayer::layer();
        s.commandQueue = device->newCommandQueue();
        s.api = apiMetal;
    }
    // The frame state is global and outlives the fixture. A command buffer that a test left open
    // is taken out and released here, and the borrowed queue pointer is cleared before the surface
    // that holds the queue goes away. Otherwise the next test would start with a stale buffer or a
    // dangling queue.
    void TearDown() override
    {
        MetalFrameState& state = GetMetalFrameState();
        Ref<CommandBuffer> left = MetalTakeFrameCommandBuffer();
        state.queue = nullptr;
    }
    // The system size is fixed at 32 x 48, so the caller's target size decides the configuration:
    // 32 x 48 needs no target texture of its own, while 16 x 24 does. Tests call this repeatedly
    // on the same struct, so each create step also has to replace or drop what the previous
    // configuration left behind.
    void Build(int32_t msaa, uint32_t targetW, uint32_t targetH, int32_t srgb = 0)
    {
        s.systemWidth = 32, s.systemHeight = 48;
        s.targetWidth = targetW, s.targetHeight = targetH;
        s.msaaSamples = msaa;
        s.srgb = srgb;
        CreateSystemSurfaceMTL(s);
        CreateTargetSurfaceMTL(s);
        CreateDepthSurfaceMTL(s);
    }
    Ref<Device> device;
    PalvoDisplaySurfaceMTL s;
};
}  // namespace

TEST_F(DisplaySurfaceMTLTest, ConfigurationsBuildTheirTextures)
{
    struct Case
    {
        int32_t msaa;
        bool target;
    };
    // A sample count of 1 is listed beside 0 because both mean no multisampling: neither may
    // produce a multisample texture. The order also makes the builds switch targets on and off, so
    // a texture left over from the case before would be caught.
    const Case cases[] = {{0, false}, {0, true}, {4, false}, {4, true}, {1, false}, {1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "msaa " << c.msaa << " target " << c.target);
        Build(c.msaa, c.target ? 16 : 32, c.target ? 24 : 48);
        const bool multisample = c.msaa > 1;
        const uint32_t w = c.target ? 16 : 32, h = c.target ? 24 : 48;
        // The target exists exactly when its size differs from the system size, whatever the
        // sample count. The assertion is fatal because the block below dereferences the texture.
        ASSERT_EQ(c.target, static_cast<bool>(s.targetColorRT));
        if (c.target)
        {
            EXPECT_EQ(w, s.targetColorRT->width());
            EXPECT_EQ(h, s.targetColorRT->height());
            EXPECT_EQ(PixelFormatBGRA8Unorm, s.targetColorRT->pixelFormat());
            // Even with 4 samples the target itself stays single-sampled, since it is what the
            // multisample texture resolves into.
            EXPECT_EQ(1u, s.targetColorRT->sampleCount());
            EXPECT_EQ("targetColorRT", s.targetColorRT->label());
        }
        ASSERT_EQ(multisample, static_cast<bool>(s.targetAAColorRT));
        if (multisample)
        {
            EXPECT_EQ(TextureType2DMultisample, s.targetAAColorRT->textureType());
            EXPECT_EQ(4u, s.targetAAColorRT->sampleCount());
            // The multisample texture follows the target size, so it is 16 wide with a target and
            // 32 without one.
            EXPECT_EQ(w, s.targetAAColorRT->width());
            EXPECT_EQ("targetAAColorRT", s.targetAAColorRT->label());
        }
        // Depth and stencil are two separate textures. Both must match the colour attachment's
        // sample count, because Metal requires one sample count across a render pass.
        ASSERT_TRUE(s.depthTexture && s.stencilTexture);
        EXPECT_EQ(PixelFormatDepth32Float, s.depthTexture->pixelFormat());
        EXPECT_EQ(PixelFormatStencil8, s.stencilTexture->pixelFormat());
        EXPECT_EQ(multisample ? 4u : 1u, s.depthTexture->sampleCount());
        EXPECT_EQ(multisample ? 4u : 1u, s.stencilTexture->sampleCount());
        EXPECT_EQ(w, s.depthTexture->width());
        EXPECT_EQ(h, s.stencilTexture->height());
        // The surface keeps its colour format as a plain number: 80 here, and 81 in the sRGB test
        // below. It does not depend on the sample count or on the target.
        EXPECT_EQ(80u, s.colorFormat);
        EXPECT_EQ(0u, s.depthFormat);
    }
}

TEST_F(DisplaySurfaceMTLTest, SRGBDepthSwitchAndTextureCacheEdgeCases)
{
    // One build with samples, a target and sRGB together shows that the sRGB choice reaches the
    // layer, the target and the multisample texture alike. If one of them kept the linear format,
    // the resolve or the copy would mix two formats.
    Build(4, 16, 24, 1);
    EXPECT_EQ(81u, s.colorFormat);
    EXPECT_EQ(PixelFormatBGRA8Unorm_sRGB, s.metalLayer->pixelFormat());
    EXPECT_EQ(PixelFormatBGRA8Unorm_sRGB, s.targetColorRT->pixelFormat());
    EXPECT_EQ(PixelFormatBGRA8Unorm_sRGB, s.targetAAColorRT->pixelFormat());
    EXPECT_FALSE(s.metalLayer->framebufferOnly());
    EXPECT_TRUE(s.metalLayer->drawsAsynchronously());
    // The depth switch does not stop the depth and stencil textures.
    s.disableDepthAndStencil = 1;
    // Only the depth step is run again, so the textures checked next come from a call that already
    // saw the switch set.
    CreateDepthSurfaceMTL(s);
    EXPECT_TRUE(s.depthTexture && s.stencilTexture);
    // A texture-cache request at native size gets a target: the cache texture's Metal texture,
    // whose pixel buffer holds what was drawn into it once locked.
    PalvoSetSelectedRenderingAPIForTests(apiMetal);
    // This has to be set before Build, because the target step reads it. At 32 x 48 the size alone
    // would give no target, so the one found below is due to this request.
    s.useCVTextureCache = 1;
    Build(0, 32, 48);
    ASSERT_TRUE(s.targetColorRT);
    ASSERT_NE(nullptr, s.cvTextureCacheTexture);
    // Both sides name the same Metal texture, so drawing into the target also fills the cache's
    // pixel buffer without a copy.
    EXPECT_EQ(GetMetalTextureFromCVTextureCache(s.cvTextureCacheTexture), s.targetColorRT.get());
    EXPECT_FALSE(IsCVTextureFlipped(s.cvTextureCacheTexture));
    // 32 x 48 pixels of 4 bytes make 6144 bytes, written with rows of 128. The read-back compares
    // one contiguous run of that length, which holds only while the pixel buffer's rows carry no
    // padding.
    const std::vector<uint8_t> drawn(32 * 48 * 4, 0x5a);
    s.targetColorRT->replaceRegion(Region::Make2D(0, 0, 32, 48), 0, drawn.data(), 32 * 4);
    PlatformPixelBuffer* buffer = static_cast<PlatformPixelBuffer*>(s.cvPixelBuffer);
    ASSERT_NE(nullptr, buffer);
    // The base address is read between Lock and Unlock, since a pixel buffer's memory may be read
    // by the CPU only while it is locked.
    buffer->Lock();
    EXPECT_EQ(drawn, std::vector<uint8_t>(buffer->BaseAddress(), buffer->BaseAddress() + drawn.size()));
    buffer->Unlock();
    // Destroying the target also has to clear the cache, its texture and the pixel buffer. A
    // pointer left set would look like a live cache to the next build.
    DestroyTargetSurfaceMTL(s);
    EXPECT_TRUE(s.cvTextureCache == nullptr && s.cvTextureCacheTexture == nullptr && s.cvPixelBuffer == nullptr);
    // The selected API is global, so it is put back to 0 before other tests run.
    PalvoSetSelectedRenderingAPIForTests(0);
    DestroyDepthSurfaceMTL(s);
    EXPECT_FALSE(s.targetColorRT || s.targetAAColorRT || s.depthTexture || s.stencilTexture);
}

TEST_F(DisplaySurfaceMTLTest, EachFrameTakesADrawableAndPresentsIt)
{
    Build(0, 32, 48);
    MetalFrameState& state = GetMetalFrameState();
    // The queue is lent as a raw pointer while the surface keeps ownership; TearDown takes it
    // back.
    state.queue = s.commandQueue.get();
    Texture* previous = nullptr;
    for (int frame = 0; frame < 4; ++frame)
    {
        ASSERT_TRUE(StartFrameMTL(s));
        ASSERT_TRUE(s.systemColorTexture);
        EXPECT_TRUE(s.hasSystemPart);
        EXPECT_EQ(32u, s.systemColorTexture->width());
        EXPECT_EQ(48u, s.systemColorTexture->height());
        // Only addresses are compared, so it does not matter that the surface gives up its
        // reference to the earlier texture at the end of each frame.
        EXPECT_NE(previous, s.systemColorTexture.get());  // a new drawable each frame (three in turn)
        previous = s.systemColorTexture.get();
        // The present has to come before EndFrameMTL, which releases the drawable and the system
        // texture.
        PresentSurfaceMTL(s);
        EndFrameMTL(s);
        EXPECT_FALSE(s.drawable || s.systemColorTexture);
        EXPECT_FALSE(s.hasSystemPart);
        // Ending the frame does not commit anything: the command buffer stays in the frame state
        // until someone takes it. The layer reports this frame's texture as presented once the
        // buffer has been committed and completed, hence the wait before the last check.
        Ref<CommandBuffer> frameBuffer = MetalTakeFrameCommandBuffer();
        ASSERT_TRUE(frameBuffer);
        frameBuffer->commit();
        frameBuffer->waitUntilCompleted();
        EXPECT_EQ(previous, s.metalLayer->lastPresentedTexture().get());
    }
}

TEST_F(DisplaySurfaceMTLTest, NoDrawableMeansNoFrame)
{
    Build(0, 32, 48);
    // With no drawable free, nextDrawable waits for its timeout. 20 ms keeps the failing call
    // short.
    s.metalLayer->setNextDrawableTimeoutMs(20);
    // The layer hands out three drawables, so holding three references leaves none for
    // StartFrameMTL.
    Ref<Drawable> held[3] = {s.metalLayer->nextDrawable(), s.metalLayer->nextDrawable(), s.metalLayer->nextDrawable()};
    EXPECT_FALSE(StartFrameMTL(s));
    EXPECT_FALSE(s.systemColorTexture);
    PresentSurfaceMTL(s);  // nothing to present
    // Neither the failed start nor the empty present may open a command buffer, or a later frame
    // would inherit one that belongs to no drawable.
    EXPECT_EQ(nullptr, GetMetalFrameState().commandBuffer);
}

namespace
{
// The casts are unchecked, so these helpers suit only surfaces made by the Metal device. A null
// surface gives a null texture.
Texture* EngineTexture(RenderSurfaceBase* surface) { return surface != nullptr ? static_cast<RenderSurfaceMetal*>(surface)->texture : nullptr; }
// The second texture has two roles: the stencil texture of a depth surface, and the resolve
// destination of a multisampled colour surface.
Texture* SecondTexture(RenderSurfaceBase* surface) { return surface != nullptr ? static_cast<RenderSurfaceMetal*>(surface)->secondTexture : nullptr; }
}

// The engine surfaces of the four configurations, after the build and at a frame.
TEST_F(DisplaySurfaceMTLTest, EngineSurfacesFollowTheConfigurationTable)
{
    // The map turns texture IDs into Metal textures, so it exists before the device and the
    // surfaces and is destroyed after them.
    CreateGfxTextureMap();
    GfxDeviceMetal* gfx = PALVO_NEW(GfxDeviceMetal, kMemGfxDevice, device.get());
    SetRealGfxDevice(gfx);
    GetMetalFrameState().queue = s.commandQueue.get();
    struct Case
    {
        int32_t msaa;
        bool target;
    };
    const Case cases[] = {{0, false}, {0, true}, {4, false}, {4, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "msaa " << c.msaa << " target " << c.target);
        Build(c.msaa, c.target ? 16 : 32, c.target ? 24 : 48);
        // Engine surfaces wrap the textures Build has just made, so they are created after it and
        // destroyed before the next case replaces those textures.
        CreateEngineSurfacesMTL(s);
        ASSERT_NE(nullptr, s.engineColorBuffer);
        ASSERT_NE(nullptr, s.engineDepthBuffer);
        EXPECT_EQ(s.depthTexture.get(), EngineTexture(s.engineDepthBuffer));
        EXPECT_EQ(s.stencilTexture.get(), SecondTexture(s.engineDepthBuffer));
        // A separate system colour and depth buffer exists only beside a target. Without one, the
        // engine's own buffers stand for the screen.
        EXPECT_EQ(c.target, s.systemColorBuffer != nullptr);
        EXPECT_EQ(c.target, s.systemDepthBuffer != nullptr);
        if (c.target)
        {
            // The system buffer keeps the layer's width of 32 while the engine buffer below is 16
            // wide, so the two sizes must not be mixed up.
            EXPECT_EQ(kSurfaceNoDeviceObject, s.systemColorBuffer->flags);
            EXPECT_EQ(32, s.systemColorBuffer->width);
        }
        ASSERT_TRUE(StartFrameMTL(s));
        Texture* drawable = s.systemColorTexture.get();
        // What the engine draws into: the multisample texture if there is one, else the target,
        // else the drawable. With 4 samples and a target it draws into targetAAColorRT and
        // resolves into targetColorRT; with 4 samples and no target it resolves straight into the
        // drawable; with 0 samples nothing is resolved.
        Texture* color = c.msaa > 1 ? s.targetAAColorRT.get() : c.target ? s.targetColorRT.get() : drawable;
        Texture* resolve = c.msaa > 1 ? (c.target ? s.targetColorRT.get() : drawable) : nullptr;
        EXPECT_EQ(color, EngineTexture(s.engineColorBuffer));
        EXPECT_EQ(resolve, SecondTexture(s.engineColorBuffer));
        EXPECT_EQ(c.target ? 16 : 32, s.engineColorBuffer->width);
        EXPECT_EQ(c.msaa > 1 ? 4 : 1, s.engineColorBuffer->samples);
        EXPECT_NE(0, s.engineColorBuffer->textureID);
        // The ID must lead to this frame's texture. Without samples or a target that is the
        // drawable, which is known only after StartFrameMTL, so starting the frame has to update
        // the mapping as well.
        EXPECT_EQ(color, GetMetalTexture(s.engineColorBuffer->textureID));
        if (c.target)
        {
            EXPECT_EQ(drawable, EngineTexture(s.systemColorBuffer));
        }
        EndFrameMTL(s);
        DestroyEngineSurfacesMTL(s);
        EXPECT_EQ(nullptr, s.engineColorBuffer);
    }
    // The global pointer is cleared before the device is deleted, so nothing can reach it in
    // between.
    SetRealGfxDevice(nullptr);
    PALVO_DELETE(gfx, kMemGfxDevice);
    DestroyGfxTextureMap();
}

// API 4's context is the layer's device, found by its C name among the program's symbols.
TEST(MetalRenderingContext, TheCreatorLoadsTheBundleAndMakesTheDevice)
{
    RegisterMetalRenderingContextCreator();
    void* context = PlatformCreateRenderingContext(apiMetal);
    ASSERT_NE(nullptr, context);
    auto* bundle = static_cast<Bundle*>(PalvoGetMetalBundle());
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ("/System/Library/Frameworks/Metal.framework", bundle->bundlePath());
    EXPECT_TRUE(bundle->isLoaded());
    // The context comes back as a void pointer; making a texture through the cast shows that it
    // really is a working device.
    Ref<Texture> t = static_cast<Device*>(context)->newTextureWithDescriptor(
        TextureDescriptor::texture2DDescriptor(PixelFormatRGBA8Unorm, 2, 2, false));
    EXPECT_TRUE(t);
    // The texture is released before the device it came from is destroyed.
    t = Ref<Texture>();
    PlatformDestroyRenderingContext(apiMetal, context);
}

// The driver reads the override when the process first opens its display, and the bundle is loaded
// once: a fresh process's.
TEST(MetalRenderingContext, UnderTheES2OverrideThereIsNoDeviceButTheBundleStaysRecorded)
{
    // The variable is set as the first step inside the fresh process, ahead of anything that opens
    // the display; set later it would have no effect.
    PALVO_EXPECT_IN_FRESH_PROCESS({
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
        RegisterMetalRenderingContextCreator();
        EXPECT_EQ(nullptr, PlatformCreateRenderingContext(apiMetal));
        auto* bundle = static_cast<Bundle*>(PalvoGetMetalBundle());
        ASSERT_NE(nullptr, bundle);
        EXPECT_FALSE(bundle->isLoaded());
    });
}

// The version of the GL context current on this thread.
std::string CurrentGLVersion()
{
    using GetString = const unsigned char* (*)(unsigned);
    // The function is looked up at run time. A missing function or a null version gives an empty
    // string, which then fails the prefix checks instead of crashing them.
    auto getString = reinterpret_cast<GetString>(PlatformGetGLProcAddress("glGetString"));
    const unsigned char* version = getString != nullptr ? getString(0x1F02 /* GL_VERSION */) : nullptr;
    return version != nullptr ? reinterpret_cast<const char*>(version) : "";
}

// Metal and ES 3 cannot be made on an ES 2.0 driver: the list falls through to ES 2, whose context is
// current for the GLES device to take, and the Metal bundle stays recorded.
// The override is read when the process first opens its display: a fresh process's.
TEST(RenderingAPIChoice, TheListFourThreeTwoUnderTheES2OverrideSelectsTwo)
{
    // The list order is the preference order. Metal and ES 3 fail in turn, and their failures must
    // leave neither a device nor a current context to confuse the ES 2 attempt.
    PALVO_EXPECT_IN_FRESH_PROCESS({
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
        RegisterMetalRenderingContextCreator();
        RegisterGLESRenderingContextCreators();
        const int apis[] = {apiMetal, apiOpenGLES3, apiOpenGLES2};
        EXPECT_EQ(apiOpenGLES2, PalvoSelectFirstRenderingAPI(apis, 3));
        EXPECT_EQ(apiOpenGLES2, PalvoSelectedRenderingAPI());
        EXPECT_EQ(nullptr, PalvoGetMetalDevice());
        auto* bundle = static_cast<Bundle*>(PalvoGetMetalBundle());
        ASSERT_NE(nullptr, bundle);
        EXPECT_EQ("/System/Library/Frameworks/Metal.framework", bundle->bundlePath());
        EXPECT_FALSE(bundle->isLoaded());
        auto* context = static_cast<PlatformGLContext*>(PalvoGetEAGLContext());
        ASSERT_NE(nullptr, context);
        EXPECT_EQ(context, PlatformGetCurrentGLContext());
        EXPECT_EQ(0u, CurrentGLVersion().rfind("OpenGL ES 2.0", 0)) << CurrentGLVersion();
        EXPECT_EQ(nullptr, PlatformCreateRenderingContext(apiOpenGLES3));
        PlatformMakeGLContextCurrent(nullptr);
        PlatformDestroyRenderingContext(apiOpenGLES2, context);
    });
}

TEST(RenderingAPIChoice, WithoutTheOverrideESThreeIsMadeWhereListedFirst)
{
    RegisterGLESRenderingContextCreators();
    const int apis[] = {apiOpenGLES3, apiOpenGLES2};
    EXPECT_EQ(apiOpenGLES3, PalvoSelectFirstRenderingAPI(apis, 2));
    auto* context = static_cast<PlatformGLContext*>(PalvoGetEAGLContext());
    ASSERT_NE(nullptr, context);
    // Selecting an API also leaves its context current on the calling thread.
    EXPECT_EQ(context, PlatformGetCurrentGLContext());
    // rfind with position 0 can match only at the start, so a result of 0 means the string begins
    // with this text.
    EXPECT_EQ(0u, CurrentGLVersion().rfind("OpenGL ES 3.2", 0)) << CurrentGLVersion();
    // The context is taken off the thread before it is destroyed, so no destroyed context stays
    // current.
    PlatformMakeGLContextCurrent(nullptr);
    PlatformDestroyRenderingContext(apiOpenGLES3, context);
    // An API nothing can make, and an empty list, select none.
    const int none[] = {7};
    // A failed selection also clears the earlier one: ES 3 was selected above, yet the selected
    // API ends at 0 and the context at null.
    EXPECT_EQ(0, PalvoSelectFirstRenderingAPI(none, 1));
    EXPECT_EQ(0, PalvoSelectFirstRenderingAPI(apis, 0));
    EXPECT_EQ(0, PalvoSelectedRenderingAPI());
    EXPECT_EQ(nullptr, PalvoGetEAGLContext());
}
