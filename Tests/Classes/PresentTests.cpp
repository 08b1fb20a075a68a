/*
 * Clears frames to one known colour, presents them and reads them back, so wrong sizes, channel
 * orders or missed blits show as differing pixels. One fixture calls the surface functions
 * directly on a headless context, in the order create, start frame, prepare, present, destroy. The
 * other runs the whole player through PlatformApplicationMain on a bundle built beforehand, with
 * app controllers chosen by registered name. Those controllers, their delegates and the hooks
 * report into global lists, which have to be cleared before each run and are compared afterwards.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Classes/PalvoAppController.h"
#include "Classes/Palvo/DisplayManager.h"
#include "Classes/Palvo/CVTextureCache.h"
#include "Classes/Palvo/DisplaySurfaceGLES.h"
#include "Platform/Media/PlatformMedia.h"
#include "Classes/Palvo/PresentBridge.h"
#include "Classes/RenderPluginDelegate.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceGLES/ContextGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LowerResBlitTexture.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Player/DeferredPlatformEvents.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Classes/PlayerRunSupport.h"
#include "Tests/VirtualFileSystem/TestFolder.h"
#include "Tools/palvo-content/Commands.h"

// The OpenGL ES display surface and the present path on the real driver: every configuration of
// buffers presents the engine's frame at the shown size, and the player presents, resolves and
// writes screenshots of what it shows.

namespace
{
// Compares the first bytes of each stride-sized group with the wanted ones. The wanted bytes must
// not outnumber the stride, or the last group would be read past the end. An empty buffer passes,
// so callers check the size or emptiness separately. The tests' clear of 0.2, 0.4, 0.6 becomes 51,
// 102, 153, each value times 255.
bool AllPixels(const std::vector<uint8_t>& pixels, size_t stride, std::vector<uint8_t> want)
{
    for (size_t i = 0; i + stride <= pixels.size(); i += stride)
        if (std::vector<uint8_t>(pixels.begin() + long(i), pixels.begin() + long(i + want.size())) != want)
            return false;
    return true;
}

class DisplaySurfaceGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here leaves SetUp at once with the device still null. GoogleTest
        // calls TearDown even then, which is why the device is tested there before it is used.
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        SetupArgv(0, nullptr);
        GetGraphicsCaps() = GraphicsCapabilities();
        CreateGfxTextureMap();
        {
            ConsoleCapture quiet;
            device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(context.level));
        }
        ASSERT_NE(device, nullptr);
        // Both device pointers name the same object, and TearDown clears both before deleting it,
        // so neither is left pointing at a freed device.
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        CreateScreenManager();
        // This flag decides the three capabilities set below and later the expected sample counts:
        // on "gles2" all three are off, on other contexts they are on.
        es2 = context.name == "gles2";
        // What InitRenderingGLES sets for the context's API.
        g_MultisampleSupported = g_DiscardSupportedGLES = g_PackedDepthStencilSupportedGLES = !es2;
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            // The order matters: the blit texture is released while the screen manager and the
            // device still exist, then the screen manager goes, and the device is deleted last,
            // after the global pointers to it are cleared.
            PalvoReleaseLowerResBlitTexture();
            DestroyScreenManager();
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            PALVO_DELETE(device, kMemGfxDevice);
        }
        DestroyGfxTextureMap();
        DisplayManager::Destroy();
    }

    // Null until SetUp has created it; TearDown takes null to mean that there is nothing on the
    // device to release.
    GfxDeviceGLES* device = nullptr;
    bool es2 = false;
};
}

TEST_F(DisplaySurfaceGLESTest, EveryBufferConfigurationPresentsTheEngineFrameAtTheShownSize)
{
    struct Case
    {
        const char* what;
        uint32_t targetWidth, targetHeight;
        int32_t samples;
        int32_t disableDepth;
        bool target;  // the rendering size differs from the shown one
    };
    // The shown size is 48 x 32 in every row. The 24 x 16 rows render at half of it in each
    // direction, so they need a separate target and a scaling blit. The sample counts 0 and 1 both
    // stand for no multisampling.
    const Case cases[] = {
        {"native size", 48, 32, 0, 0, false},
        {"native size, one sample", 48, 32, 1, 0, false},
        {"native size, no depth", 48, 32, 0, 1, false},
        {"lower resolution", 24, 16, 0, 0, true},
        {"multisampled (ES 2.0 has no multisample buffers here)", 48, 32, 4, 0, false},
        {"multisampled at a lower resolution", 24, 16, 4, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A count of 4 takes effect only outside ES 2.0. There the same row expects one sample and
        // the buffers of the plain case, so the table needs no rows of its own for each API.
        const bool multisampled = c.samples > 1 && !es2;
        PalvoDisplaySurfaceGLES s;
        s.api = es2 ? apiOpenGLES2 : apiOpenGLES3;
        s.systemWidth = 48;
        s.systemHeight = 32;
        s.targetWidth = c.targetWidth;
        s.targetHeight = c.targetHeight;
        s.msaaSamples = c.samples;
        s.disableDepthAndStencil = c.disableDepth;
        testing::internal::CaptureStdout();
        // The four create calls come before anything reads the engine buffers, since the back
        // buffer registration below takes their pointers. A new record is used for each row, so no
        // handle of an earlier row is carried over.
        CreateSystemSurfaceGLES(s);
        CreateTargetSurfaceGLES(s);
        CreateDepthSurfaceGLES(s);
        CreateEngineSurfacesGLES(s);
        PalvoSetBackBufferSurfaces(s.engineColorBuffer, s.engineDepthBuffer);
        std::string printed = testing::internal::GetCapturedStdout();

        // System surfaces when the engine renders elsewhere; a resolved surface when both exist.
        EXPECT_EQ(s.systemColorBuffer != nullptr, c.target || multisampled);
        // Resolving and scaling are separate steps, so the intermediate buffer is expected only
        // when both are needed. With 4 samples, 48 x 32 resolves without it, while 24 x 16 has to
        // be resolved at 24 x 16 before it is scaled to 48 x 32.
        EXPECT_EQ(s.resolvedColorBuffer != nullptr, c.target && multisampled);
        EXPECT_EQ(s.targetColorRT != 0, c.target);
        EXPECT_EQ(s.depthRenderbuffer != 0, c.disableDepth == 0);
        // The engine depth buffer is read in every row, so it has to exist even when depth is
        // disabled and there is no renderbuffer; bit 0x40 then tells the two kinds apart.
        EXPECT_EQ((s.engineDepthBuffer->flags & 0x40) != 0, c.disableDepth != 0);  // a placeholder without depth
        EXPECT_EQ(s.engineColorBuffer->width, int32_t(c.targetWidth));
        EXPECT_EQ(s.engineColorBuffer->samples, multisampled ? 4 : 1);

        // A second capture, because the first was ended to let the checks above report normally.
        // Its text is appended to the first, so the search for driver errors covers creation,
        // drawing, presenting and destruction.
        testing::internal::CaptureStdout();
        PalvoStartFrame(s.engineColorBuffer, s.engineDepthBuffer);
        device->Clear(3, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        // The counter runs on across rows and tests, so only its growth is compared: one present
        // must raise it by exactly one.
        const int presentsBefore = GetPresentedFrameCountGLES();
        PreparePresentGLES(s);
        PresentSurfaceGLES(s);
        DestroySystemSurfaceGLES(s);
        DestroyTargetSurfaceGLES(s);
        DestroyDepthSurfaceGLES(s);
        DestroyEngineSurfacesGLES(s);
        printed += testing::internal::GetCapturedStdout();

        EXPECT_EQ(GetPresentedFrameCountGLES(), presentsBefore + 1);
        int width = 0, height = 0;
        // Read after the surfaces are destroyed, so this depends on the presented pixels being
        // kept apart from the surface's own buffers.
        const std::vector<uint8_t>& frame = GetPresentedFrameGLES(width, height);
        EXPECT_EQ(width, 48);
        EXPECT_EQ(height, 32);
        EXPECT_TRUE(AllPixels(frame, 4, {51, 102, 153, 255}));
        EXPECT_EQ(printed.find("OpenGLES error"), std::string::npos) << printed;
        if (c.target)
        {
            // The reduced frame reached the system surface through the screen's blit texture.
            const LowerResBlitTexture* blit = GetScreenManager().GetLowerResBlitTexturePtr();
            // Stops the test on null, because the lines below dereference the pointer. The blit
            // texture must have the reduced size, 24 x 16, and not the 48 x 32 that is shown.
            ASSERT_NE(blit, nullptr);
            EXPECT_EQ(blit->GetGLWidth(), int(c.targetWidth));
            EXPECT_EQ(blit->GetGLHeight(), int(c.targetHeight));
            EXPECT_EQ(PalvoLowerResBlitTextureID(), int32_t(blit->GetTextureID()));
        }
        // One sum checks five handles: it is 0 when the destroy calls have reset each of them in
        // the record, and a name left behind makes it nonzero.
        EXPECT_EQ(s.systemFramebuffer + s.targetFramebuffer + s.msaaFramebuffer + s.depthRenderbuffer + s.targetColorRT, 0u);
    }
}

TEST_F(DisplaySurfaceGLESTest, TextureCacheTargetIsBlittedAndItsPixelBufferHoldsTheFrame)
{
    PalvoDisplaySurfaceGLES s;
    s.api = es2 ? apiOpenGLES2 : apiOpenGLES3;
    PalvoSetSelectedRenderingAPIForTests(s.api);
    s.systemWidth = 48;
    s.systemHeight = 32;
    // The target is as large as the screen and no multisampling is asked for, so the texture cache
    // flag alone is what makes the engine render into a separate target here.
    s.targetWidth = 48;
    s.targetHeight = 32;
    s.useCVTextureCache = 1;
    testing::internal::CaptureStdout();
    CreateSystemSurfaceGLES(s);
    CreateTargetSurfaceGLES(s);
    CreateDepthSurfaceGLES(s);
    CreateEngineSurfacesGLES(s);
    PalvoSetBackBufferSurfaces(s.engineColorBuffer, s.engineDepthBuffer);
    ASSERT_NE(nullptr, s.cvTextureCacheTexture);
    ASSERT_NE(nullptr, s.cvPixelBuffer);
    // The cache's texture must itself be the render target. That is what lets the pixel buffer
    // show the engine's frame without a copy made by the test.
    EXPECT_EQ(GetGLTextureFromCVTextureCache(s.cvTextureCacheTexture), s.targetColorRT);
    PalvoStartFrame(s.engineColorBuffer, s.engineDepthBuffer);
    device->Clear(3, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    PreparePresentGLES(s);
    PresentSurfaceGLES(s);
    PlatformPixelBuffer* buffer = static_cast<PlatformPixelBuffer*>(s.cvPixelBuffer);
    // The bytes are copied out between Lock and Unlock, and before the destroy calls below let the
    // surface go. The size comes from the buffer's own row length times 32 rows; tightly packed
    // rows would be 48 x 4 = 192 bytes, 6144 in all.
    buffer->Lock();
    const std::vector<uint8_t> bgra(buffer->BaseAddress(), buffer->BaseAddress() + size_t(buffer->BytesPerRow()) * 32);
    buffer->Unlock();
    DestroySystemSurfaceGLES(s);
    DestroyTargetSurfaceGLES(s);
    DestroyDepthSurfaceGLES(s);
    DestroyEngineSurfacesGLES(s);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The selected API is process-wide, so it is set back to 0 for the tests that follow.
    PalvoSetSelectedRenderingAPIForTests(0);
    // The shown frame came from the target by the blit; the buffer holds it as BGRA.
    int width = 0, height = 0;
    EXPECT_TRUE(AllPixels(GetPresentedFrameGLES(width, height), 4, {51, 102, 153, 255}));
    EXPECT_TRUE(AllPixels(bgra, 4, {153, 102, 51, 255}));
    EXPECT_EQ(printed.find("OpenGLES error"), std::string::npos) << printed;
    EXPECT_EQ(nullptr, s.cvTextureCache);
}

// ---- The player, in this process, on the content tool's sample bundle ----

namespace
{
// Global because the application creates the controller and its delegates itself, which leaves the
// test no object to ask. The player fixture empties it before each test.
std::vector<std::string> g_Calls;

// Writes each message it hears into the shared list, prefixed with its name, so that the order
// between two delegates can be checked. With everything false it answers only for resolved frames;
// the other handlers then must not be called, and an entry from them would break the expected
// list.
class RecordingDelegate : public RenderPluginDelegateProtocol
{
public:
    RecordingDelegate(std::string name, bool everything) : m_Name(std::move(name)), m_Everything(everything) {}
    bool RespondsTo(RenderPluginMessage m) const override { return m_Everything || m == kRenderPluginOnFrameResolved; }
    void MainDisplayInited(PalvoDisplaySurfaceBase* surface) override
    {
        g_Calls.push_back(m_Name + " inited " + (surface != nullptr ? "with a record" : "without"));
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* p) override
    {
        g_Calls.push_back(m_Name + " before " + std::to_string(p->renderW) + "x" + std::to_string(p->renderH));
    }
    void OnAfterMainDisplaySurfaceRecreate() override { g_Calls.push_back(m_Name + " after"); }
    void OnFrameResolved() override { g_Calls.push_back(m_Name + " resolved"); }

private:
    std::string m_Name;
    bool m_Everything;
};

class PresentingAppController : public PalvoAppController
{
public:
    void ShouldAttachRenderDelegate() override
    {
        // Two delegates behind one array show that a message is passed on in array order and only
        // to those that respond to it. A comes first, so each frame must give "A resolved" and
        // then "B resolved".
        auto array = std::make_shared<RenderPluginArrayDelegate>();
        array->SetDelegateArray({std::make_shared<RecordingDelegate>("A", true), std::make_shared<RecordingDelegate>("B", false)});
        renderDelegate = array;
    }
};

class PlayerPresent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        // The assertions inside the helper return only from the helper. This wrapper makes SetUp
        // stop too, so no test runs the player on a bundle that was not written.
        ASSERT_NO_FATAL_FAILURE(BuildSampleInChild(folder.Path()));
        PlatformRegisterDelegateClass("PresentingAppController", [] { return static_cast<PlatformApplicationDelegate*>(new PresentingAppController()); });
        GetPlayerLoopHooks().hooks[kTestDisplayHook] = &ClearDisplay;
    }
    // The player's settings are the process's: what a test set is put back for the next run.
    void TearDown() override
    {
        GetPlayerLoopHooks().hooks[kTestDisplayHook] = nullptr;
        PalvoSetScreenshotRequest(0, "");
        PalvoSetRequestedRenderingSize(0, 0);
        PalvoSetForcedRenderingAPI(0);
    }

    // Runs the player to its end and returns the exit code for the caller to check. Rendering size
    // and screenshot request have to be set before the call. The screen is 160 x 284 points at
    // scale 2, which gives the 320 x 568 pixels the tests expect.
    int Run(long frames, const std::vector<ScriptedEvent>& events = {})
    {
        const char* argv[] = {"palvo-player", nullptr};
        PalvoParseCommandLine(1, argv);
        PalvoSetPlayerDataFolder(folder / "Data");
        // Forces the API that matches the shared test context, so one build of these tests serves
        // both ES 2.0 and ES 3.0.
        PalvoSetForcedRenderingAPI(GetGLESTestContext().name == "gles2" ? apiOpenGLES2 : apiOpenGLES3);
        PlatformLaunchConfig config;
        config.screenSize = PlatformSize{160, 284};
        config.scale = 2.0;
        config.frames = frames;
        config.events = events;
        std::string error;
        const int code = PlatformApplicationMain("PresentingAppController", config, error);
        EXPECT_EQ(error, "");
        return code;
    }

    // A member and not a local of Run, so the bundle and a screenshot written beside it can still
    // be read after the player has ended.
    TestFolder folder;
};
}

TEST_F(PlayerPresent, TheRenderDelegateHearsTheSurfaceItsRebuildAndEveryResolvedFrame)
{
    const int presentsBefore = GetPresentedFrameCountGLES();
    ASSERT_EQ(Run(3), 0);
    const int presented = GetPresentedFrameCountGLES() - presentsBefore;
    // Graphics start builds the surface at the screen's size (0x0 asks for it), the first frame
    // once more at the size the view then reports; B answers only resolved frames.
    std::vector<std::string> want = {"A inited with a record", "A before 0x0", "A after", "A before 320x568", "A after"};
    // Two entries are added for each frame actually presented, so a wrong frame count is reported
    // by its own check below and does not spoil this comparison. With 4 frames the list has 5 + 2
    // x 4 = 13 entries.
    for (int i = 0; i < presented; ++i)
    {
        want.push_back("A resolved");
        want.push_back("B resolved");
    }
    EXPECT_EQ(g_Calls, want);
    // The start's presented frame and the three of the display link.
    EXPECT_EQ(presented, 4);
    int width = 0, height = 0;
    EXPECT_TRUE(AllPixels(GetPresentedFrameGLES(width, height), 4, {51, 102, 153, 255}));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 568);
}

namespace
{
// What each screen camera has heard of the screen's size, at each frame's display rendering.
std::vector<std::map<std::string, int>> g_ScreenSizeChanges;

// Takes the place of the plain clearing hook, so it must still clear the display itself. Each call
// adds one snapshot of camera name to change count. Ids that no longer resolve to a camera are
// skipped.
void RecordScreenSizeChanges(int display)
{
    ClearDisplay(display);
    std::map<std::string, int> heard;
    for (int32_t id : GetCameraRegistry().GetOnscreenCameras())
    {
        PPtr<Camera> reference;
        reference.SetInstanceID(id);
        if (Camera* camera = reference)
            heard[camera->GetGameObject().GetName()] = camera->GetScreenSizeChangeCount();
    }
    g_ScreenSizeChanges.push_back(heard);
}
}

TEST_F(PlayerPresent, TheFirstSurfaceAndATurnedScreenEachResizeEveryScreenCameraOnce)
{
    g_ScreenSizeChanges.clear();
    GetPlayerLoopHooks().hooks[kTestDisplayHook] = &RecordScreenSizeChanges;
    ScriptedEvent turn;
    // The turn comes at frame 2 of 4, so there are snapshots from both before and after it.
    turn.frame = 2;
    turn.kind = ScriptedEvent::kOrient;
    turn.orientation = 3;
    ASSERT_EQ(Run(4, {turn}), 0);
    ASSERT_FALSE(g_ScreenSizeChanges.empty());
    const std::map<std::string, int> once = {{"Inset Camera", 1}, {"Main Camera", 1}};
    const std::map<std::string, int> twice = {{"Inset Camera", 2}, {"Main Camera", 2}};
    EXPECT_EQ(g_ScreenSizeChanges.front(), once) << "the surface the first frame builds";
    EXPECT_EQ(g_ScreenSizeChanges.back(), twice) << "and the turned screen's";
    // Whole maps are compared, so both cameras have to move from 1 to 2 between the same two
    // snapshots. A camera that is missing, lags behind or is resized a third time fails here.
    for (const std::map<std::string, int>& heard : g_ScreenSizeChanges)
        EXPECT_TRUE(heard == once || heard == twice);
}

struct ScreenshotCase
{
    int renderWidth, renderHeight;  // 0: the screen's
    int pngWidth, pngHeight;
};

// The player fixture already derives from the GoogleTest base class, so only the parameter
// interface is added; a second full test base would make that base ambiguous.
class PlayerScreenshot : public PlayerPresent, public ::testing::WithParamInterface<ScreenshotCase>
{
};

TEST_P(PlayerScreenshot, HoldsThePresentedFrameAtTheRenderingSize)
{
    const ScreenshotCase& c = GetParam();
    const std::string path = folder / "shot.png";
    // Both settings must be in place before Run starts the player. They belong to the process, and
    // the inherited TearDown puts them back.
    PalvoSetRequestedRenderingSize(c.renderWidth, c.renderHeight);
    PalvoSetScreenshotRequest(2, path);
    ASSERT_EQ(Run(2), 0);
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = ReadPNG(path, width, height);
    EXPECT_EQ(width, c.pngWidth);
    EXPECT_EQ(height, c.pngHeight);
    // Needed before the pixel check, which would accept an empty buffer from a screenshot that
    // could not be read. The PNG has three bytes a pixel, the presented frame four.
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(AllPixels(pixels, 3, {51, 102, 153}));
    // The shown frame is the screen's size either way.
    int shownWidth = 0, shownHeight = 0;
    EXPECT_TRUE(AllPixels(GetPresentedFrameGLES(shownWidth, shownHeight), 4, {51, 102, 153, 255}));
    EXPECT_EQ(shownWidth, 320);
    EXPECT_EQ(shownHeight, 568);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayerScreenshot, ::testing::Values(ScreenshotCase{0, 0, 320, 568}, ScreenshotCase{160, 284, 160, 284}),
                         [](const ::testing::TestParamInfo<ScreenshotCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants them unique. The two cases become "ScreenSize" and
                             // "Render160x284".
                             return info.param.renderWidth == 0 ? std::string("ScreenSize")
                                                                : "Render" + std::to_string(info.param.renderWidth) + "x" +
                                                                      std::to_string(info.param.renderHeight);
                         });

// ---- Screens that come and go while the player runs ----

namespace
{
// One list for both the deferred engine events and the controller's answers, so the final
// comparison also proves in which order they came.
std::vector<std::string> g_ScreenFacts;

void RecordDeferredCall(const char* nameSpace, const char* className, const char* method)
{
    g_ScreenFacts.push_back(std::string("event ") + nameSpace + "." + className + "." + method);
}

// The event script's messages stand for the questions scripts ask between two frames.
class ScreensAppController : public PalvoAppController
{
public:
    // The object name of the message selects the step, and other names do nothing. The script has
    // to send "attached", "aim" and "gone" in that order, since the last step uses the cameras and
    // the texture that "aim" stored.
    void ReceiveScriptedMessage(const ScriptedEvent& event) override
    {
        PlatformApplication* app = PlatformApplication::Shared();
        if (event.objectName == "attached")
        {
            PlatformScreen* screen = app->Screens().at(1);
            int width = 0, height = 0;
            PalvoGetDisplaySystemSize(screen, &width, &height);
            DisplayConnection* display = DisplayManager::Instance().Display(screen);
            PalvoDisplaySurfaceBase* s = display != nullptr ? display->Surface() : nullptr;
            g_ScreenFacts.push_back("system " + std::to_string(width) + "x" + std::to_string(height));
            // Without a surface the remaining facts cannot be read. The size recorded above still
            // stands, so the failed comparison shows how far the step came.
            if (s == nullptr)
                return;
            g_ScreenFacts.push_back("window " + std::string(display->Window() != nullptr && display->Window()->Screen() == screen ? "on it" : "none") +
                                    (display->Window() != nullptr && !display->Window()->IsHidden() ? ", shown" : ", hidden"));
            g_ScreenFacts.push_back("surface " + std::to_string(s->systemWidth) + "x" + std::to_string(s->systemHeight) + " target " +
                                    std::to_string(s->targetWidth) + "x" + std::to_string(s->targetHeight) + " samples " +
                                    std::to_string(s->msaaSamples) + " srgb " + std::to_string(s->srgb));
            if (s->engineColorBuffer != nullptr)
                g_ScreenFacts.push_back("engine colour " + std::to_string(s->engineColorBuffer->width) + "x" +
                                        std::to_string(s->engineColorBuffer->height) + ", " + std::to_string(s->engineColorBuffer->samples) +
                                        " sample");
            int* record = PalvoRefreshDisplayRecord(1);
            g_ScreenFacts.push_back(record != nullptr ? "record 1: " + std::to_string(record[6]) + "x" + std::to_string(record[7]) : "record 1: none");
        }
        else if (event.objectName == "aim")
            AimCameras(*app);
        else if (event.objectName == "gone")
        {
            g_ScreenFacts.push_back("screens " + std::to_string(app->Screens().size()) + ", displays " +
                                    std::to_string(DisplayManager::Instance().DisplayCount()));
            g_ScreenFacts.push_back(PalvoRefreshDisplayRecord(1) == nullptr ? "record 1: none" : "record 1: still");
            g_ScreenFacts.push_back(PalvoRefreshDisplayRecord(8) == nullptr ? "record 8: none" : "record 8: some");
            // All three are described before the cleanup below changes them. The inset camera then
            // lets go of the texture before it is destroyed, so it never refers to a dead object,
            // and the two objects made by "aim" are destroyed while the player is still running.
            for (Camera* camera : {m_Main, m_DepthOnly, m_Inset})
                g_ScreenFacts.push_back(Describe(camera));
            m_Inset->SetTargetTexture(nullptr);
            DestroyObjectImmediate(m_Texture);
            DestroyObjectImmediate(m_DepthOnly);
        }
    }

private:
    // The level's main camera renders into the attached screen's surfaces, a camera of no game
    // object into the back buffer's colour and that screen's depth, and the inset camera into a
    // texture: the screen leaving must detach the first two only.
    void AimCameras(PlatformApplication& app)
    {
        // Needs the second screen to be connected and to have its surface, so this step must run
        // before the disconnect.
        PalvoDisplaySurfaceBase* s = DisplayManager::Instance().Display(app.Screens().at(1))->Surface();
        std::vector<Object*> cameras;
        Object::CollectObjectsOfClass(Camera::kClassID, cameras, true);
        for (Object* object : cameras)
        {
            const std::string name = object->GetName();
            if (name == "Main Camera")
                m_Main = static_cast<Camera*>(object);
            else if (name == "Inset Camera")
                m_Inset = static_cast<Camera*>(object);
        }
        ASSERT_NE(m_Main, nullptr);
        ASSERT_NE(m_Inset, nullptr);
        RenderTexture* none = nullptr;
        m_Main->SetTargetBuffers(nullptr, 1, &s->engineColorBuffer, s->engineDepthBuffer, &none);
        m_DepthOnly = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        RenderSurfaceBase* backColor = GetGfxDevice().GetBackBufferColorSurface();
        m_DepthOnly->SetTargetBuffers(nullptr, 1, &backColor, s->engineDepthBuffer, &none);
        m_Texture = NewObjectWithInstanceID<RenderTexture>(kMemBaseObject);
        m_Inset->SetTargetTexture(m_Texture);
        // Recorded while the screen is still attached, to show that the camera really had left the
        // back buffer; otherwise the later "back buffer" would prove nothing.
        g_ScreenFacts.push_back(Describe(m_Main));
    }

    // Valid only after "aim" has run: with a null texture, a camera without one would match the
    // first test. "Back buffer" needs both colour and depth to match, so a camera with the back
    // buffer's colour and another screen's depth counts as "other surfaces" until its depth is
    // replaced too. The camera without a game object gets a fixed name here.
    std::string Describe(Camera* camera) const
    {
        GfxDevice& device = GetGfxDevice();
        const std::string name = camera == m_DepthOnly ? "camera of no object" : camera->GetName();
        if (camera->GetTargetTexture() == m_Texture)
            return name + ": its texture";
        if (camera->GetTargetTexture() == nullptr && camera->GetTargetColorSurface(0) == device.GetBackBufferColorSurface() &&
            camera->GetTargetDepthSurface() == device.GetBackBufferDepthSurface())
            return name + ": back buffer";
        return name + ": other surfaces";
    }

    Camera* m_Main = nullptr;
    Camera* m_Inset = nullptr;
    Camera* m_DepthOnly = nullptr;
    RenderTexture* m_Texture = nullptr;
};
}

TEST_F(PlayerPresent, AnAttachedScreenGetsItsSurfaceAndLetsItGoWhenItLeaves)
{
    g_ScreenFacts.clear();
    // The invoker is process-wide and is removed right after the run. This test does not use Run
    // because it needs its own controller class.
    SetDeferredStaticMethodInvoker(&RecordDeferredCall);
    PlatformRegisterDelegateClass("ScreensAppController", [] { return static_cast<PlatformApplicationDelegate*>(new ScreensAppController()); });
    const char* argv[] = {"palvo-player", nullptr};
    PalvoParseCommandLine(1, argv);
    PalvoSetPlayerDataFolder(folder / "Data");
    PalvoSetForcedRenderingAPI(GetGLESTestContext().name == "gles2" ? apiOpenGLES2 : apiOpenGLES3);
    PlatformLaunchConfig config;
    config.screenSize = PlatformSize{160, 284};
    config.scale = 2.0;
    config.frames = 4;
    std::string error;
    // The leading number is the frame, and events of one frame run in the order written. So the
    // connect event is delivered at frame 2, ahead of "aim", and the disconnect event only after
    // "gone" has already seen one screen left.
    ASSERT_TRUE(ParseScriptedEvents("1 display-connect 800x600\n1 message attached x\n2 message aim x\n2 display-disconnect 1\n2 message gone x\n",
                                    config.events, error));
    const int code = PlatformApplicationMain("ScreensAppController", config, error);
    SetDeferredStaticMethodInvoker(nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(code, 0);
    // Graphics start and each screen that comes or goes raise the display event once, delivered
    // at the next frame.
    EXPECT_EQ(g_ScreenFacts, (std::vector<std::string>{
                                 "event PalvoEngine.Display.FireDisplaysUpdated",
                                 "system 800x600",
                                 "window on it, shown",
                                 "surface 800x600 target 800x600 samples 0 srgb 0",
                                 "engine colour 800x600, 1 sample",
                                 "record 1: 800x600",
                                 "event PalvoEngine.Display.FireDisplaysUpdated",
                                 "Main Camera: other surfaces",
                                 "screens 1, displays 1",
                                 "record 1: none",
                                 "record 8: none",
                                 "Main Camera: back buffer",
                                 "camera of no object: back buffer",
                                 "Inset Camera: its texture",
                                 "event PalvoEngine.Display.FireDisplaysUpdated",
                             }));
}
