/*
 * Runs the GLES graphics device against a headless GL context and judges it by pixels read back,
 * GL state queries, call counts and captured log text. The device tests get a new device from the
 * fixture, which also destroys the surfaces they register before the device goes away. The usual
 * path is to request a target, let the device bind it before a draw or capture, and then compare
 * bytes exactly. Expectations depend on the name of the shared test context (gles2, glcore or the
 * ES 3.2 default). Graphics caps are reached through a global accessor, and some tests change them
 * to force a particular path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/ContextGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ShadersGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/GfxDeviceGLES/TextureBlitterGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/GfxDeviceGLES/GLCallCounter.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"

namespace
{
constexpr int kARGB32 = 0;  // render-texture format

// A failed ASSERT in SetUp skips the test body but still runs TearDown, so the members start as
// null and teardown has to cope with a device that was not made.
class GLESDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\" (EGL surfaceless platform on Mesa): "
                                     << context.error;
        // The log text is kept in a member because it is written during creation, before a test
        // body could start capturing anything.
        device = CreateTestDeviceGLES(context.level, &creationLog);
        ASSERT_NE(device, nullptr);
        api = &device->GetApi();
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            // Taken by reference so that the device gets the vector's own element. The test that
            // destroys surfaces[0] early passes the same element, so that entry comes through here
            // a second time. Surfaces must go while the device that destroys them still exists.
            for (RenderSurfaceBase*& s : surfaces)
                device->DestroyRenderSurface(s);
        }
        DestroyTestDeviceGLES(device);
    }

    bool IsES2() const { return GetGLESTestContext().name == "gles2"; }
    // glGetError hands back a recorded error and clears it, so one call at the end of a test
    // covers the GL work before it.
    GLenum Error() { return api->glGetError(); }

    // Creates a colour surface and registers it for TearDown. With texture false the id is 0 and
    // the surface has no texture to sample, which is what the multisampled source uses. Surfaces
    // whose creation failed are registered too.
    RenderSurfaceBase* Color(int width, int height, int samples, bool texture)
    {
        RenderSurfaceBase* s = device->CreateRenderColorSurface(texture ? device->CreateTextureID() : 0, width, height, samples, 1,
                                                                kTexDim2D, kARGB32, 0);
        surfaces.push_back(s);
        return s;
    }
    // Uses depth format 2 throughout; a test that needs another format has to call the device
    // itself and push the result to surfaces.
    RenderSurfaceBase* Depth(int width, int height, int samples)
    {
        RenderSurfaceBase* s = device->CreateRenderDepthSurface(0, width, height, samples, kTexDim2D, 2, 0);
        surfaces.push_back(s);
        return s;
    }
    static RenderSurfaceSetup Setup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        RenderSurfaceSetup setup;
        // Clears the unused colour slots, the flags and the other fields, so two setups made from
        // the same surfaces hold the same values. Tests of repeated requests depend on that.
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = color;
        setup.colorCount = color != nullptr ? 1 : 0;
        setup.depth = depth;
        // Has to come after the memset, which would leave 0 here instead.
        setup.cubemapFace = -1;
        return setup;
    }
    // Makes the target current and reads it back.
    std::vector<uint8_t> ReadTarget(RenderSurfaceBase* color, int width, int height)
    {
        device->SetRenderTargets(Setup(color, nullptr));
        // The bind is completed before the capture, so the pixels come from this target and not
        // from the one used before.
        device->BeforeDrawCall();
        // Four bytes per pixel, so 64 x 64 needs 16384. The 0xCD fill matches none of the expected
        // colours, so a capture that writes nothing fails the comparison instead of passing by
        // luck.
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 0xCD);
        device->CaptureScreenshot(0, 0, width, height, pixels.data());
        return pixels;
    }
    // Compares without tolerance, which works because the tests clear with 0.0 and 1.0, and these
    // become exactly 0 and 255 in eight bits. The size must be a multiple of 4, and an empty
    // vector counts as a match.
    static bool AllPixels(const std::vector<uint8_t>& pixels, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            if (pixels[i] != r || pixels[i + 1] != g || pixels[i + 2] != b || pixels[i + 3] != a)
                return false;
        }
        return true;
    }
    // Alpha is fixed at 1, hence the 255 in the expected pixels. There is no BeforeDrawCall here:
    // Clear itself has to act on the target just requested.
    void ClearTo(RenderSurfaceBase* color, float r, float g, float b)
    {
        device->SetRenderTargets(Setup(color, nullptr));
        device->Clear(1, ColorRGBAf(r, g, b, 1.0f), 1.0f, 0);
    }

    GfxDeviceGLES* device = nullptr;
    ApiWrapperGLES* api = nullptr;
    std::string creationLog;
    std::vector<RenderSurfaceBase*> surfaces;
};

TEST_F(GLESDeviceTest, CreationPicksTheLevelRendererAndPrintsTheContext)
{
    struct Expected
    {
        const char* line;
        int renderer;
        int level;
    };
    const std::string& name = GetGLESTestContext().name;
    // Any name other than gles2 and glcore falls through to the ES 3.2 values, so a new kind of
    // context needs its own branch here.
    const Expected e = name == "gles2"    ? Expected{"OPENGL LOG: Creating OpenGL ES 2.0 graphics device\n", 8, 1}
                       : name == "glcore" ? Expected{"OPENGL LOG: Creating OpenGL 4.5 graphics device\n", 17, 13}
                                          : Expected{"OPENGL LOG: Creating OpenGL ES 3.2 graphics device\n", 11, 4};
    // Searches instead of comparing whole strings, since creation may log other lines as well.
    EXPECT_NE(creationLog.find(e.line), std::string::npos) << creationLog;
    EXPECT_EQ(device->GetRenderer(), e.renderer);
    EXPECT_EQ(device->GetContextLevel(), e.level);
    EXPECT_TRUE(device->IsDeviceReady());
    // The headless main context renders into an offscreen default target.
    ASSERT_NE(device->GetBackBufferColorSurface(), nullptr);
    EXPECT_EQ(device->GetBackBufferColorSurface()->backBuffer, 1);
    // Framebuffer 0 belongs to the window system, and a surfaceless context has no window behind
    // it. The default target must therefore be a framebuffer object with a nonzero name.
    EXPECT_NE(device->GetFramebufferManager().GetDefaultFramebuffer(), 0u);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, MultisampledTargetClearedRedResolvesToRed)
{
    RenderSurfaceBase* msaa = Color(64, 64, 4, false);
    RenderSurfaceBase* resolved = Color(64, 64, 1, true);
    const bool multisample = GetGraphicsCaps().hasMultisampleRenderTargets;
    // The surface records the sample count it really got: 4 were asked for, but ES 2.0 is expected
    // to fall back to 1.
    EXPECT_EQ(msaa->samples, GetGLESTestContext().name == "gles2" ? 1 : 4);
    ClearTo(msaa, 1.0f, 0.0f, 0.0f);
    // Called on every context, even where the source has a single sample; there it must at least
    // raise no GL error and leave the source's red intact.
    device->ResolveColorSurface(msaa, resolved);
    // Without multisample render targets there is nothing to resolve: the source holds the frame.
    const std::vector<uint8_t> pixels = ReadTarget(multisample ? resolved : msaa, 64, 64);
    EXPECT_TRUE(AllPixels(pixels, 255, 0, 0, 255)) << int(pixels[0]) << "," << int(pixels[1]) << "," << int(pixels[2]);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, ResolvingADepthSurfaceWarnsAndDoesNothing)
{
    RenderSurfaceBase* color = Color(8, 8, 1, true);
    RenderSurfaceBase* depth = Depth(8, 8, 1);
    // Must exist before the calls whose warnings it collects. Both refused resolves write into the
    // same capture, and the two searches below tell them apart.
    ConsoleCapture capture;
    device->ResolveColorSurface(depth, color);
    device->ResolveColorSurface(color, color);  // the source has no renderbuffer
    EXPECT_NE(capture.Text().find("RenderTexture: Resolving non-color surfaces."), std::string::npos);
    EXPECT_NE(capture.Text().find("RenderTexture: Resolving NULL buffers."), std::string::npos);
}

TEST_F(GLESDeviceTest, BlittedTextureReadsBackUnchanged)
{
    // No two texels are alike, so flipped rows, swapped channels or a sample taken one texel off
    // would show up in the comparison. Alpha is 255 throughout, so this data does not check alpha
    // separately.
    const uint8_t texels[4 * 4 * 4] = {
        255, 0,   0,   255, 0,   255, 0,   255, 0,   0,   255, 255, 255, 255, 255, 255,  //
        10,  20,  30,  255, 40,  50,  60,  255, 70,  80,  90,  255, 100, 110, 120, 255,  //
        1,   2,   3,   255, 4,   5,   6,   255, 7,   8,   9,   255, 11,  12,  13,  255,  //
        200, 150, 100, 255, 50,  25,  0,   255, 128, 64,  32,  255, 16,  8,   4,   255,
    };
    const TextureID source = device->CreateTextureID();
    device->UploadTexture2D(source, kTexDim2D, texels, sizeof(texels), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0);
    device->SetTextureParams(source, kTexDim2D, 0, 1, 0, 0.0f, false, 0, 1);
    // The same 4 x 4 size as the source, so each pixel covers exactly one texel and the bytes can
    // be compared for equality.
    RenderSurfaceBase* target = Color(4, 4, 1, true);
    device->SetRenderTargets(Setup(target, nullptr));
    device->BeforeDrawCall();
    TextureBlitterGLES& blitter = device->GetFramebufferManager().GetTextureBlitter();
    ASSERT_TRUE(blitter.Init(*device, 1, false));
    // Draws into whatever target is current, which is why the target is requested and bound before
    // the blitter is used.
    blitter.Blit(*device, source);
    const std::vector<uint8_t> pixels = ReadTarget(target, 4, 4);
    EXPECT_EQ(std::vector<uint8_t>(texels, texels + sizeof(texels)), pixels);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
    // The source is a bare texture and not a registered surface, so TearDown would not delete it.
    device->DeleteTexture(source);
}

TEST_F(GLESDeviceTest, BlitRectScalesTheSourceAndRestoresViewportAndScissor)
{
    RenderSurfaceBase* target = Color(16, 16, 1, true);
    device->SetRenderTargets(Setup(target, nullptr));
    device->BeforeDrawCall();
    // The viewport and the scissor get eight different numbers, so restoring one from the other,
    // or swapping two fields, would be noticed.
    device->SetViewport(RectInt{1, 2, 3, 4});
    device->SetScissorRect(RectInt{5, 6, 7, 8});
    TextureBlitterGLES& blitter = device->GetFramebufferManager().GetTextureBlitter();
    ASSERT_TRUE(blitter.Init(*device, 0, false));
    // The source rectangle is divided by the texture size to give the UV scale: 256 / 512 = 0.5
    // and 128 / 512 = 0.25, with an offset of 0. The source texture is 0 because only the UVs and
    // the restored state are checked, not pixels.
    blitter.BlitRect(*device, 512, 512, 0, RectInt{0, 0, 256, 128}, RectInt{0, 0, 16, 16});
    const float* uv = blitter.GetLastUV();
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 0.0f);
    EXPECT_EQ(uv[2], 0.5f);
    EXPECT_EQ(uv[3], 0.25f);
    EXPECT_EQ(device->GetViewport(), (RectInt{1, 2, 3, 4}));
    EXPECT_TRUE(device->IsScissorEnabled());
    EXPECT_EQ(device->GetScissorRect(), (RectInt{5, 6, 7, 8}));
    GLint viewport[4] = {};
    // The getters above report the device's own record, so GL is asked as well to show that the
    // restored viewport really reached it.
    api->glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 3);
    EXPECT_EQ(viewport[3], 4);
}

// A plain TEST without the fixture: the sources are built as strings from the level and options,
// so no device or context is needed.
TEST(GLESBlitterSources, LevelsGiveTheirVersionAndDefines)
{
    const std::string es2 = TextureBlitterFragmentSourceGLES(1, 0, false);
    // rfind with position 0 can only match at the start, which makes it a prefix test. Level 1
    // must begin with the defines and carry no version line, and its attribute and varying
    // keywords are those of the older shading language.
    EXPECT_EQ(es2.rfind("\n#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n", 0), 0u);
    EXPECT_NE(es2.find("\n\nprecision mediump float;\n"), std::string::npos);
    // With the second argument 0 the blit writes alpha as 1.0, whatever the source holds; with 1,
    // as in the next checks, it passes the source alpha through.
    EXPECT_NE(es2.find("FRAG_COLOR = vec4(c.rgb, 1.0);"), std::string::npos);
    EXPECT_EQ(TextureBlitterFragmentSourceGLES(2, 1, false).rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(TextureBlitterFragmentSourceGLES(2, 1, false).find("FRAG_COLOR = c;"), std::string::npos);
    // The last argument adds the conversion to sRGB, which applies to the colour channels only;
    // alpha stays linear.
    EXPECT_NE(TextureBlitterFragmentSourceGLES(6, 1, true).find("FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"), std::string::npos);
    EXPECT_EQ(TextureBlitterVertexSourceGLES(13).rfind("#version 150\n", 0), 0u);
}

TEST_F(GLESDeviceTest, StateObjectsAreMadeOncePerDescription)
{
    const GfxBlendStateDesc blend{15, 5, 6, 1, 0, 0, 0, {0, 0}};
    GfxBlendStateDesc other = blend;
    // Changes only the last element of the description, so a lookup that ignored the tail would
    // wrongly hand back the same object for both.
    other.extra[1] = 1;
    EXPECT_EQ(device->CreateBlendState(blend), device->CreateBlendState(blend));
    EXPECT_NE(device->CreateBlendState(blend), device->CreateBlendState(other));
    EXPECT_EQ(device->CreateDepthState(GfxDepthStateDesc{1, 4}), device->CreateDepthState(GfxDepthStateDesc{1, 4}));
    EXPECT_NE(device->CreateDepthState(GfxDepthStateDesc{1, 4}), device->CreateDepthState(GfxDepthStateDesc{0, 4}));
    const GfxStencilStateDesc stencil{1, 0xFF, 0xFF, 3, 2, 0, 0, 3, 2, 0, 0, 0};
    EXPECT_EQ(device->CreateStencilState(stencil), device->CreateStencilState(stencil));
    EXPECT_EQ(device->CreateRasterState(GfxRasterStateDesc{1, 2, 0.5f}), device->CreateRasterState(GfxRasterStateDesc{1, 2, 0.5f}));
}

TEST_F(GLESDeviceTest, AppliedStatesReachGL)
{
    RenderSurfaceBase* target = Color(8, 8, 1, true);
    device->SetRenderTargets(Setup(target, nullptr));
    // A write mask of 0 makes the no-colour state current: nothing written, no blending.
    device->SetBlendState(device->CreateBlendState(GfxBlendStateDesc{0, 5, 6, 1, 0, 0, 0, {0, 0}}));
    // GL answers each mask channel with 0 or 1. Starting from 9 means a query that wrote nothing
    // cannot give the sum of 0 that stands for all four channels being off.
    GLint mask[4] = {9, 9, 9, 9};
    api->glGetIntegerv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0] + mask[1] + mask[2] + mask[3], 0);
    EXPECT_FALSE(api->glIsEnabled(GL_BLEND));
    device->SetBlendState(device->CreateBlendState(GfxBlendStateDesc{15, 5, 6, 1, 0, 0, 0, {0, 0}}));
    EXPECT_TRUE(api->glIsEnabled(GL_BLEND));

    device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{1, 4}));
    EXPECT_TRUE(api->glIsEnabled(GL_DEPTH_TEST));
    // The comparison value 4 of the depth description has to arrive in GL as less-or-equal.
    EXPECT_EQ(GetIntegerGLES(*api, GL_DEPTH_FUNC), GL_LEQUAL);

    // Depth bias 1 with a global bias of 0.5 gives units 1.
    device->SetGlobalDepthBias(0.5f, 0.0f);
    device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{2, 1, 0.0f}));
    EXPECT_EQ(GetIntegerGLES(*api, GL_POLYGON_OFFSET_UNITS), 1);
    EXPECT_TRUE(api->glIsEnabled(GL_POLYGON_OFFSET_FILL));
    // A forced cull mode of 0 turns culling off until it is set back; the bias stays.
    device->SetForceCullMode(0);
    EXPECT_FALSE(api->glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetIntegerGLES(*api, GL_POLYGON_OFFSET_UNITS), 1);
    device->SetForceCullMode(-1);
    EXPECT_TRUE(api->glIsEnabled(GL_CULL_FACE));

    // The device's base winding is clockwise, the reverse of GL's initial value. Negative scale
    // and the user backface mode each flip it, so with both on the flips cancel: CW, then CCW,
    // then CW again.
    EXPECT_EQ(GetIntegerGLES(*api, GL_FRONT_FACE), GL_CW);
    device->SetNegativeScaleWinding(true);
    EXPECT_EQ(GetIntegerGLES(*api, GL_FRONT_FACE), GL_CCW);
    device->SetUserBackfaceMode(true);
    EXPECT_EQ(GetIntegerGLES(*api, GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

// Load action 2 on the target being left makes the next bind clear when the context clears on
// bind; otherwise the contents stay.
TEST_F(GLESDeviceTest, TargetSwitchesKeepOrDiscardContentsByLoadAction)
{
    RenderSurfaceBase* a = Color(8, 8, 1, true);
    RenderSurfaceBase* b = Color(8, 8, 1, true);
    ClearTo(b, 0.0f, 1.0f, 0.0f);
    ClearTo(a, 1.0f, 0.0f, 0.0f);
    // Target a is current at this point, so reading b forces a switch away from a, and reading a
    // next forces one back. Each must still hold its own colour.
    EXPECT_TRUE(AllPixels(ReadTarget(b, 8, 8), 0, 255, 0, 255));
    EXPECT_TRUE(AllPixels(ReadTarget(a, 8, 8), 255, 0, 0, 255));

    // Load action 0: switching back and forth keeps both.
    EXPECT_TRUE(AllPixels(ReadTarget(b, 8, 8), 0, 255, 0, 255));

    // Set by hand so that the clearing path runs on any context. The checks before the reset below
    // are all EXPECTs, which do not leave the test, so the flag is put back even when one fails.
    GetGraphicsCaps().gles.clearOnTargetBind = true;
    device->SetRenderTargets(Setup(a, nullptr));
    device->BeforeDrawCall();
    // Discarding the bound target only marks it; the marks are acted on at the next switch. The
    // store action is set only where the context can invalidate framebuffers, while the load
    // action is set in either case.
    device->DiscardContents(a);
    EXPECT_EQ(a->loadAction, 2);
    EXPECT_EQ(a->storeAction, GetGraphicsCaps().gles.hasInvalidateFramebuffer ? 1 : 0);
    // Leaving a with load action 2 makes the bind of b clear it, so b's green is replaced by black
    // with alpha 255.
    const std::vector<uint8_t> cleared = ReadTarget(b, 8, 8);
    EXPECT_TRUE(AllPixels(cleared, 0, 0, 0, 255)) << int(cleared[0]) << "," << int(cleared[1]);
    // The switch uses up both marks. If they stayed, later switches away from a would go on
    // clearing targets whose contents are wanted.
    EXPECT_EQ(a->loadAction, 0);
    EXPECT_EQ(a->storeAction, 0);
    GetGraphicsCaps().gles.clearOnTargetBind = false;
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, RequestingTheSameSetupTwiceCountsOnce)
{
    RenderSurfaceBase* a = Color(8, 8, 1, true);
    // A reference to the live counters, so the checks below see new values without fetching it
    // again. They compare with the count taken beforehand because earlier work may already have
    // changed targets.
    GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDrawStats();
    const int before = stats.renderTargetChanges;
    RenderSurfaceSetup setup = Setup(a, nullptr);
    device->SetRenderTargets(setup);
    device->SetRenderTargets(setup);
    EXPECT_EQ(stats.renderTargetChanges, before + 1);
    // The surfaces are unchanged, but a different flag alone makes this a new request that has to
    // be counted.
    setup.flags = 0x10;
    device->SetRenderTargets(setup);
    EXPECT_EQ(stats.renderTargetChanges, before + 2);
}

TEST_F(GLESDeviceTest, DestroyingTheActiveTargetWarnsAndReturnsToTheBackBuffer)
{
    RenderSurfaceBase* a = Color(8, 8, 1, true);
    ClearTo(a, 1.0f, 0.0f, 0.0f);
    // Taken after the clear, so the count includes the framebuffer made for this target.
    // Destroying the surface must drop exactly that one entry.
    const size_t cached = device->GetFramebufferManager().GetFramebufferCount();
    ConsoleCapture capture;
    // This is the same surface as a, the only one registered so far. The vector element is passed
    // so that TearDown later meets whatever the call leaves there.
    device->DestroyRenderSurface(surfaces[0]);
    EXPECT_NE(capture.Text().find("RenderTexture warning: Destroying active render texture. Switching to main context."),
              std::string::npos);
    FramebufferManagerGLES& manager = device->GetFramebufferManager();
    EXPECT_EQ(manager.GetFramebufferCount(), cached - 1);
    EXPECT_EQ(manager.GetBoundFramebuffer(), manager.GetDefaultFramebuffer());
    // The check before this one reads the manager's record; this one asks GL, since the two could
    // disagree after a deletion.
    EXPECT_EQ(GetBoundFramebufferGLES(*api, 0), manager.GetDefaultFramebuffer());
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, BackBufferFrameIsPresented)
{
    // No target is requested in this test, so the clear must land in the back buffer, which the
    // present step then hands over.
    device->BeginFrame();
    device->Clear(1, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    device->EndFrame();
    device->PresentFrame();
    int width = 0, height = 0;
    // The call also fills in the size, which has to match the 640 x 480 default target before the
    // pixels mean anything.
    const std::vector<uint8_t>& frame = GetPresentedFrameGLES(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_TRUE(AllPixels(frame, 0, 0, 255, 255));
}

TEST_F(GLESDeviceTest, BadSurfacesFailWithAMessageAndNoGLError)
{
    const int maxSize = GetGraphicsCaps().maxRenderTextureSize;
    ConsoleCapture capture;
    // One pixel past the limit in width alone, so the size check is tested right at its boundary
    // and without a large allocation.
    RenderSurfaceBase* large = Color(maxSize + 1, 4, 1, true);
    RenderSurfaceBase* empty = Color(0, 0, 1, true);
    // Made directly because the Depth helper cannot pass a format; it is then registered by hand
    // so that TearDown destroys it.
    RenderSurfaceBase* depth = device->CreateRenderDepthSurface(0, 4, 4, 1, kTexDim2D, 7, 0);
    surfaces.push_back(depth);
    // A failed creation still returns a surface object, marked by the 0x40 flag, and not a null
    // pointer. Callers therefore have to look at the flag.
    for (RenderSurfaceBase* s : {large, empty, depth})
        EXPECT_NE(s->flags & 0x40u, 0u);
    const std::string& log = capture.Text();
    EXPECT_NE(log.find("is larger than the maximum"), std::string::npos) << log;
    EXPECT_NE(log.find("width and height must be larger than 0 (0x0)"), std::string::npos) << log;
    EXPECT_NE(log.find("depth format unsupported - 7."), std::string::npos) << log;
    EXPECT_FALSE(device->CheckRenderTargetSize(maxSize + 1, 4));
    // A target without storage can still be requested and cleared.
    ClearTo(empty, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, PoolReusesAReleasedBufferOnlyAfterItsFramesPass)
{
    const std::vector<uint8_t> data(1000, 7);
    GfxBuffer* first = device->CreateVertexBuffer();
    device->UpdateBuffer(first, 0, 0, data.size(), data.data(), 0);
    DataBufferGLES* drawn = static_cast<DrawBufferGLES*>(first)->GetDataBuffer();
    ASSERT_NE(drawn, nullptr);
    // Records a use in the current frame. Without it the pool would have no reason to hold the
    // buffer back after its release.
    drawn->MarkDrawn();
    device->DeleteBuffer(first);
    // Each round asks for the same size and must get a different buffer while the first may still
    // be in use. The round's own buffer is marked drawn as well, so it is held back in turn.
    for (int frame = 0; frame < 4; ++frame)
    {
        GfxBuffer* again = device->CreateVertexBuffer();
        device->UpdateBuffer(again, 0, 0, data.size(), data.data(), 0);
        EXPECT_NE(static_cast<DrawBufferGLES*>(again)->GetDataBuffer(), drawn) << "frame " << frame;
        static_cast<DrawBufferGLES*>(again)->GetDataBuffer()->MarkDrawn();
        device->DeleteBuffer(again);
        device->EndFrame();
    }
    GfxBuffer* later = device->CreateVertexBuffer();
    device->UpdateBuffer(later, 0, 0, data.size(), data.data(), 0);
    // Four frame ends have passed, so the first buffer may be used again. Round 0's buffer was
    // drawn in the same frame and asked for with the same size, so this also expects the one
    // released first to win.
    EXPECT_EQ(static_cast<DrawBufferGLES*>(later)->GetDataBuffer(), drawn);
    device->DeleteBuffer(later);
}

TEST_F(GLESDeviceTest, PoolPicksTheSmallestFittingBufferBelowTwiceTheSize)
{
    BufferPoolGLES& pool = GetBufferPoolGLES();
    for (int i = 0; i < 4; ++i)
        pool.Update();  // every buffer below is old enough to be free at once
    DataBufferGLES* sizes[3];
    const size_t capacities[3] = {800, 1500, 2500};
    // All three are acquired before any is released, so no request can be answered with a buffer
    // from an earlier one.
    for (int i = 0; i < 3; ++i)
        sizes[i] = pool.Acquire(capacities[i], 7, false);
    for (DataBufferGLES* b : sizes)
        pool.Release(b);
    // For 1000 bytes, 800 is too small and 2500 is not below the limit of 2 x 1000, which leaves
    // 1500.
    EXPECT_EQ(pool.Acquire(1000, 7, false), sizes[1]);
    // The 1500 buffer is now taken, and the other two still do not qualify, so the same request
    // has to produce a new one.
    DataBufferGLES* fresh = pool.Acquire(1000, 7, false);
    EXPECT_NE(fresh, sizes[0]);
    EXPECT_NE(fresh, sizes[2]);
    // Only these two are given back: the 800 and 2500 buffers were never handed out again and are
    // still in the pool.
    pool.Release(sizes[1]);
    pool.Release(fresh);

    // Trimming: 600000 bytes go 9 frames after their last draw, 600 bytes only after 59.
    BufferPoolGLES trimmed;
    DataBufferGLES* big = trimmed.Acquire(600000, 8, false);
    DataBufferGLES* small = trimmed.Acquire(600, 9, false);
    big->MarkDrawn();
    small->MarkDrawn();
    trimmed.Release(big);
    trimmed.Release(small);
    for (int frame = 1; frame <= 10; ++frame)
        trimmed.Update();
    EXPECT_EQ(trimmed.GetFreeCount(8), 0u);
    EXPECT_EQ(trimmed.GetFreeCount(9), 1u);
    // Continues from the first loop, giving 60 updates in all. After 10 the large buffer was gone
    // and the small one was still there; now the small one has passed its 59 frames too.
    for (int frame = 11; frame <= 60; ++frame)
        trimmed.Update();
    EXPECT_EQ(trimmed.GetFreeCount(9), 0u);
}

TEST_F(GLESDeviceTest, StagedWriteLandsAtItsOffset)
{
    // With range mapping reported as absent, the device has to take its other route for the write.
    // Only the cap changes; the GL entry point stays usable for the readback below.
    GetGraphicsCaps().gles.hasMapBufferRange = false;
    GfxBuffer* buffer = device->CreateVertexBuffer();
    const std::vector<uint8_t> zeros(1024, 0);
    // Zeros the whole buffer first, so a byte written outside the 64-byte range would stand out.
    device->UpdateBuffer(buffer, 1, 0, zeros.size(), zeros.data(), 0);
    uint8_t* write = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 256, 64));
    // Values run from 1 to 64, so even the first written byte differs from the zero background.
    for (int i = 0; i < 64; ++i)
        write[i] = static_cast<uint8_t>(i + 1);
    device->EndBufferWrite(buffer, 64);
    if (!IsES2())
    {
        const GLuint name = static_cast<DrawBufferGLES*>(buffer)->GetGLName();
        // The copy-read target is used for the readback so that the vertex buffer binding is left
        // alone.
        BindBufferGLES(*api, kBufferTargetCopyRead, name);
        // Mapping starts 6 bytes before the write offset. Index 5 is byte 255, just before the
        // write; 6 is byte 256, its first; 69 is byte 319, its last; and 70 is byte 320, just
        // after it.
        const uint8_t* mapped = static_cast<const uint8_t*>(api->glMapBufferRange(GL_COPY_READ_BUFFER, 250, 80, GL_MAP_READ_BIT));
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(mapped[5], 0);
        EXPECT_EQ(mapped[6], 1);
        EXPECT_EQ(mapped[6 + 63], 64);
        EXPECT_EQ(mapped[6 + 64], 0);
        api->glUnmapBuffer(GL_COPY_READ_BUFFER);
    }
    device->DeleteBuffer(buffer);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, ConstantBufferDataMarksDirtyOnlyOnChange)
{
    if (IsES2())
    {
        // ES 2.0 has no uniform buffers; the programs keep their values in uniforms.
        EXPECT_FALSE(GetGraphicsCaps().gles.hasUniformBuffers);
        return;
    }
    ConstantBufferTableGLES& table = device->GetState().constantBuffers;
    device->AddConstantBuffer(3, 16);
    // Looks up buffer 3 with its size of 16 and assigns binding point 2, which is the slot
    // examined at the end of the test.
    const int index = table.FindBuffer(3, 2, 16);
    ASSERT_EQ(index, 0);
    // Uploads once so that the dirty flag checked next can only come from SetData and not from the
    // buffer being new.
    table.Apply(*api);
    const float value = 1.5f;
    table.SetData(index, 4, &value, 4);
    EXPECT_TRUE(table.GetRecord(index).dirty);
    table.Apply(*api);
    // The same four bytes at the same offset: SetData has to compare them with its stored copy and
    // leave the record clean, which saves an upload.
    table.SetData(index, 4, &value, 4);
    EXPECT_FALSE(table.GetRecord(index).dirty);
    // Deleting a buffer bound at a uniform binding point unbinds it there first.
    GLuint name = table.GetRecord(index).name;
    EXPECT_EQ(api->state.uniformBuffers[2], name);
    DeleteBufferGLES(*api, name);
    EXPECT_EQ(api->state.uniformBuffers[2], 0u);
    GLint bound = -1;
    // Asks GL for the indexed binding, since the check above reads only the shadow copy. The start
    // value of -1 shows whether the query wrote anything.
    api->glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 2, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(GLESDeviceTest, VertexDeclarationsAreCachedAndBoundToAttributeSlots)
{
    VertexChannelLayout layout;
    std::memset(&layout, 0, sizeof(layout));
    // The fields are stream, byte offset, format and component count. Position takes 12 bytes as
    // three floats, so the colour starts at 12 and the stride is 16.
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, 2, 3};
    layout.channels[kShaderChannelNormal] = ChannelInfo{1, 0, 0, 3};  // past the one stream: missing
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 4, 0, 2};
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
    EXPECT_EQ(declaration, device->GetVertexDeclaration(layout));
    EXPECT_EQ(device->GetVertexDeclarationCache().GetSize(), 1u);

    GfxBuffer* vertices = device->CreateVertexBuffer();
    const std::vector<uint8_t> data(16 * 4, 0);
    device->UpdateBuffer(vertices, 0, 0, data.size(), data.data(), 0);
    VertexStreamSource stream{vertices, 16};
    VertexChannelBindings bindings;
    bindings.Clear();
    bindings.Bind(kShaderChannelVertex, 0);
    bindings.Bind(kShaderChannelColor, 1);
    bindings.Bind(kShaderChannelNormal, 2);
    ConsoleCapture capture;
    SetVertexAttributesGLES(*api, *device, bindings, *static_cast<VertexDeclarationGLES*>(declaration), &stream, 0, 1, 100);
    GLint size = 0, enabled = 0, normalized = 0;
    api->glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    api->glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
    EXPECT_EQ(size, 4);  // unsigned bytes always carry four components
    EXPECT_EQ(normalized, 1);
    api->glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 1);
    GfxBuffer* defaults = device->GetDefaultVertexBuffer(1, 100);
    // The default stream needs at least 8 bytes for each vertex, so 100 vertices require 800.
    EXPECT_GE(defaults->GetBufferSize(), 800u);
    GLint buffer = 0;
    api->glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    // Shows that attribute 2, whose channel is missing from the declaration, reads from the
    // default buffer and not from the vertex buffer passed in.
    EXPECT_EQ(static_cast<GLuint>(buffer), static_cast<DrawBufferGLES*>(defaults)->GetGLName());

    // Nothing to draw: the missing normal is left unbound (and its array disabled); slot 3 warns.
    bindings.Bind(kShaderChannelTexCoord0, 3);
    SetVertexAttributesGLES(*api, *device, bindings, *static_cast<VertexDeclarationGLES*>(declaration), &stream, 0, 1, 0);
    api->glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
    EXPECT_NE(capture.Text().find("Warning: unspecified texcoord bound\n"), std::string::npos);
    device->DeleteBuffer(vertices);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

// Arrays a draw no longer uses are disabled: through the state shadow only those it holds
// enabled; with the shadow lost, every array but the position's.
TEST_F(GLESDeviceTest, UnusedVertexArraysAreDisabledByTheStateShadow)
{
    VertexChannelLayout layout;
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, 2, 4};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, 0, 2};
    layout.channels[kShaderChannelTexCoord0 + 1] = ChannelInfo{0, 24, 0, 2};
    VertexDeclarationGLES& declaration = *static_cast<VertexDeclarationGLES*>(device->GetVertexDeclaration(layout));
    GfxBuffer* vertices = device->CreateVertexBuffer();
    const std::vector<uint8_t> data(32 * 4, 0);
    device->UpdateBuffer(vertices, 0, 0, data.size(), data.data(), 0);
    const VertexStreamSource stream{vertices, 32};
    VertexChannelBindings all;
    all.Clear();
    all.Bind(kShaderChannelVertex, 0);
    all.Bind(kShaderChannelColor, 1);
    // Slots 0 and 1 equal their attribute numbers, but slot 4 feeds attribute 3 and slot 7 feeds
    // attribute 6. That is why the loops below query 0, 1, 3 and 6.
    all.Bind(kShaderChannelTexCoord0, 4);  // attribute 3
    all.Bind(kShaderChannelTexCoord0 + 1, 7);  // attribute 6
    VertexChannelBindings positionOnly;
    positionOnly.Clear();
    positionOnly.Bind(kShaderChannelVertex, 0);
    SetVertexAttributesGLES(*api, *device, all, declaration, &stream, 0, 1, 4);
    for (GLuint attribute : {0u, 1u, 3u, 6u})
    {
        GLint enabled = 0;
        api->glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 1) << attribute;
    }

    // Disabling stops at the smaller of the context's limit and the size of the shadow. With 16
    // arrays, for example, the third case expects 15 disables.
    const int arrays = std::min(GetGraphicsCaps().gles.maxVertexAttributes, kMaxVertexAttribsGLES);
    // The order matters, as each case starts from what the last one left. First, three extra
    // arrays are on; then none are; then the shadow is distrusted, so all but the position's are
    // disabled and the position is enabled again; the last case shows the shadow was rebuilt
    // correctly.
    const struct
    {
        bool shadowValid;
        int disables;
    } cases[] = {{true, 3}, {true, 0}, {false, arrays - 1}, {true, 0}};
    for (const auto& c : cases)
    {
        api->state.cacheValid = c.shadowValid;
        // Created inside the loop, so each case counts only the calls of its own draw setup.
        GLCallCounter calls(*api);
        SetVertexAttributesGLES(*api, *device, positionOnly, declaration, &stream, 0, 1, 4);
        EXPECT_EQ(calls.Count(kEntryDisableVertexAttribArray), c.disables) << c.shadowValid;
        EXPECT_EQ(calls.Count(kEntryEnableVertexAttribArray), c.shadowValid ? 0 : 1);
        api->state.cacheValid = true;
    }
    // Reads the result from GL itself, because call counts alone would not show that the right
    // arrays were turned off.
    for (GLuint attribute : {1u, 3u, 6u})
    {
        GLint enabled = 1;
        api->glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 0) << attribute;
    }
    GLint position = 0;
    api->glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &position);
    EXPECT_EQ(position, 1);
    device->DeleteBuffer(vertices);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, ContextSwitchAndBackKeepsTheFramebufferManager)
{
    RenderSurfaceBase* a = Color(8, 8, 1, true);
    ClearTo(a, 1.0f, 0.0f, 0.0f);
    FramebufferManagerGLES* main = &device->GetFramebufferManager();
    const size_t cached = main->GetFramebufferCount();
    PlatformGLContext* master = PlatformGetCurrentGLContext();
    // The second context is requested by the same name as the first, so the device finds the same
    // kind of context on both sides of the switch.
    PlatformGLContextRequest request;
    ASSERT_TRUE(PlatformParseGLContextName(GetGLESTestContext().name.c_str(), request));
    std::string error;
    PlatformGLContext* second = PlatformCreateHeadlessGLContext(request, error);
    ASSERT_NE(second, nullptr) << error;
    device->SetActiveContext(second);
    // Framebuffer objects are not shared between GL contexts, so the second context needs its own
    // manager and cannot use names cached for the first.
    EXPECT_NE(&device->GetFramebufferManager(), main);
    EXPECT_EQ(device->GetRegistry().records.size(), 2u);
    // The first context must be current in the platform layer before the device turns back to it,
    // because the device's GL calls go to whichever context is current.
    PlatformMakeGLContextCurrent(master);
    // The value 1 is not a real context pointer; it is a key that has to select the main context's
    // existing record instead of adding a third one.
    device->SetActiveContext(reinterpret_cast<const void*>(1));
    EXPECT_EQ(&device->GetFramebufferManager(), main);
    EXPECT_EQ(main->GetFramebufferCount(), cached);
    EXPECT_TRUE(AllPixels(ReadTarget(a, 8, 8), 255, 0, 0, 255));
    // Done last, when the second context is no longer the current one.
    PlatformDestroyGLContext(second);
}

TEST_F(GLESDeviceTest, InvalidStateHandlingRestoresTheDefaultsAndKeepsObjects)
{
    RenderSurfaceBase* a = Color(8, 8, 1, true);
    ClearTo(a, 1.0f, 0.0f, 0.0f);
    // Blending and depth testing are switched on first, so that the checks after the reset see a
    // real change.
    device->SetBlendState(device->CreateBlendState(GfxBlendStateDesc{15, 5, 6, 1, 0, 0, 0, {0, 0}}));
    device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{1, 4}));
    const size_t cached = device->GetFramebufferManager().GetFramebufferCount();
    EXPECT_TRUE(device->IsValidState());
    EXPECT_TRUE(device->HandleInvalidState());
    EXPECT_FALSE(api->glIsEnabled(GL_BLEND));
    EXPECT_FALSE(api->glIsEnabled(GL_DEPTH_TEST));
    // The current blend state must be the default one, which writes all four channels, and not a
    // leftover or null object.
    EXPECT_EQ(device->GetState().blend->sourceState.renderTargetWriteMask, 15u);
    EXPECT_EQ(device->GetFramebufferManager().GetFramebufferCount(), cached);
    // The cached framebuffers survive, but none counts as applied, so the next draw or readback
    // has to bind its target again. The readback below goes through that path and finds the red
    // still there.
    EXPECT_FALSE(device->GetFramebufferManager().IsApplied());
    EXPECT_TRUE(AllPixels(ReadTarget(a, 8, 8), 255, 0, 0, 255));
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}
}
