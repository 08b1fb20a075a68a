// The player on the Metal layer, in this process, on the content tool's sample bundle: every
// presented frame is resolved once for the render delegate, and the screenshot holds the frame
// the display shows.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Classes/PalvoAppController.h"
#include "Classes/Palvo/DisplaySurfaceMTL.h"
#include "Classes/RenderPluginDelegate.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Tests/Classes/PlayerRunSupport.h"
#include "Tests/VirtualFileSystem/TestFolder.h"
#include "Tools/palvo-content/Commands.h"

#if defined(PALVO_ASAN)
// This program links enough libraries with thread-local storage that the driver's, loaded later,
// makes the C library move a thread's dynamic TLS table; the leak checker's view of dynamic TLS then
// points at freed memory and its exit-time scan faults. Static TLS and the stacks are still scanned.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace
{
std::vector<std::string> g_Calls;
std::atomic<int> g_Presented{0};
plat::mtl::MetalLayer* g_Layer = nullptr;  // the main display's, retained

class RecordingDelegate : public RenderPluginDelegateProtocol
{
public:
    bool RespondsTo(RenderPluginMessage m) const override { return m == kRenderPluginOnFrameResolved || m == kRenderPluginMainDisplayInited; }
    void MainDisplayInited(PalvoDisplaySurfaceBase* surface) override
    {
        g_Calls.push_back(surface != nullptr && surface->api == apiMetal ? "inited Metal" : "inited");
        // Counts the drawables the layer shows (on the completion thread).
        if (surface != nullptr && surface->api == apiMetal)
        {
            g_Layer = static_cast<PalvoDisplaySurfaceMTL*>(surface)->metalLayer.get();
            g_Layer->retain();
            g_Layer->setPresentHandler([](plat::mtl::Texture*) { ++g_Presented; });
        }
    }
    void OnFrameResolved() override { g_Calls.push_back("resolved"); }
};

class MetalAppController : public PalvoAppController
{
public:
    void ShouldAttachRenderDelegate() override { renderDelegate = std::make_shared<RecordingDelegate>(); }
};

// What the delegate heard and the player's settings are the process's: each test starts from none
// and puts back what it set.
class PlayerMetal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        g_Presented = 0;
    }
    void TearDown() override
    {
        GetPlayerLoopHooks().hooks[13] = nullptr;
        PalvoSetScreenshotRequest(0, "");
        PalvoSetRequestedRenderingSize(0, 0);
        PalvoSetForcedRenderingAPI(0);
        if (g_Layer != nullptr)
            g_Layer->release();
        g_Layer = nullptr;
    }
};
}

TEST_F(PlayerMetal, EveryFrameIsResolvedOnceAndTheScreenshotHoldsTheClear)
{
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(BuildSampleInChild(folder.Path()));
    PlatformRegisterDelegateClass("MetalAppController", [] { return static_cast<PlatformApplicationDelegate*>(new MetalAppController()); });
    GetPlayerLoopHooks().hooks[kTestDisplayHook] = &ClearDisplay;

    const char* argv[] = {"palvo-player", nullptr};
    PalvoParseCommandLine(1, argv);
    PalvoSetPlayerDataFolder(folder / "Data");
    PalvoSetForcedRenderingAPI(apiMetal);
    const std::string path = folder / "shot.png";
    PalvoSetScreenshotRequest(2, path);
    PlatformLaunchConfig config;
    config.screenSize = PlatformSize{160, 284};
    config.scale = 2.0;
    config.frames = 3;
    std::string error;
    EXPECT_EQ(PlatformApplicationMain("MetalAppController", config, error), 0);
    EXPECT_EQ(error, "");
    GetPlayerLoopHooks().hooks[kTestDisplayHook] = nullptr;

    // The last frames' drawables are shown once the GPU completes them: waited for, with a generous
    // hang guard (a minute) for a loaded machine.
    const int resolvedFrames = static_cast<int>(std::count(g_Calls.begin(), g_Calls.end(), std::string("resolved")));
    for (int i = 0; i < 60000 && g_Presented.load() < resolvedFrames; ++i)
        ::usleep(1000);
    ASSERT_FALSE(g_Calls.empty());
    EXPECT_EQ("inited Metal", g_Calls[0]);
    const int resolved = static_cast<int>(std::count(g_Calls.begin(), g_Calls.end(), std::string("resolved")));
    EXPECT_EQ(resolved, g_Presented.load());
    EXPECT_GE(resolved, 3);
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = ReadPNG(path, width, height);
    EXPECT_EQ(320, width);
    EXPECT_EQ(568, height);
    ASSERT_FALSE(pixels.empty());
    for (size_t i = 0; i < pixels.size(); i += 3)
        ASSERT_EQ((std::vector<uint8_t>{51, 102, 153}), std::vector<uint8_t>(pixels.begin() + long(i), pixels.begin() + long(i) + 3)) << i / 3;
    if (g_Layer != nullptr)
        g_Layer->release();
    g_Layer = nullptr;
}

TEST_F(PlayerMetal, ALowerRenderingSizeIsBlittedOverTheWholeDrawable)
{
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(BuildSampleInChild(folder.Path()));
    PlatformRegisterDelegateClass("MetalAppController", [] { return static_cast<PlatformApplicationDelegate*>(new MetalAppController()); });
    GetPlayerLoopHooks().hooks[kTestDisplayHook] = &ClearDisplay;
    const char* argv[] = {"palvo-player", nullptr};
    PalvoParseCommandLine(1, argv);
    PalvoSetPlayerDataFolder(folder / "Data");
    PalvoSetForcedRenderingAPI(apiMetal);
    PalvoSetRequestedRenderingSize(80, 142);
    PlatformLaunchConfig config;
    config.screenSize = PlatformSize{160, 284};
    config.scale = 2.0;
    config.frames = 3;
    std::string error;
    EXPECT_EQ(PlatformApplicationMain("MetalAppController", config, error), 0);
    EXPECT_EQ(error, "");
    GetPlayerLoopHooks().hooks[kTestDisplayHook] = nullptr;
    ASSERT_NE(nullptr, g_Layer);
    const int resolved = static_cast<int>(std::count(g_Calls.begin(), g_Calls.end(), std::string("resolved")));
    for (int i = 0; i < 60000 && g_Presented.load() < resolved; ++i)
        ::usleep(1000);
    // The frame was drawn at 80 x 142; the drawable the display shows is the screen's, every pixel
    // the clear (BGRA bytes).
    plat::mtl::Ref<plat::mtl::Texture> shown = g_Layer->lastPresentedTexture();
    ASSERT_TRUE(shown);
    ASSERT_EQ(320u, shown->width());
    ASSERT_EQ(568u, shown->height());
    std::vector<uint8_t> bytes(320 * 568 * 4);
    ASSERT_TRUE(shown->getBytes(bytes.data(), 320 * 4, plat::mtl::Region::Make2D(0, 0, 320, 568), 0));
    for (size_t i = 0; i < bytes.size(); i += 4)
        ASSERT_EQ((std::vector<uint8_t>{153, 102, 51, 255}), std::vector<uint8_t>(bytes.begin() + long(i), bytes.begin() + long(i) + 4)) << i / 4;
    shown = plat::mtl::Ref<plat::mtl::Texture>();
    g_Layer->release();
    g_Layer = nullptr;
}
