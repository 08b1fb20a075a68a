/*
 * Checks which parts of a display surface are rebuilt, and in which order, by replacing the
 * graphics API with callbacks that note their names in a shared list. DisplayConnection compares
 * new parameters with the surface it holds and calls the callbacks for what changed, and each test
 * reads and empties the list between steps. The steps build on one another, because the connection
 * keeps its surface. The last test covers misuse that raises exceptions and the life of
 * DisplayManager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/PalvoAssert.h"
#include "Classes/Palvo/DisplayManager.h"
#include "Platform/Application/PlatformViews.h"

namespace
{
std::vector<std::string> g_Built;

// The entries are positional, so a callback's place decides when it runs. The system callback also
// sets hasSystemPart, since no real surface is made here to do so.
const DisplaySurfaceOps kCounting = {
    nullptr,
    [](PalvoDisplaySurfaceBase& s) { s.hasSystemPart = true; g_Built.push_back("system"); },
    [](PalvoDisplaySurfaceBase&) { g_Built.push_back("target"); },
    [](PalvoDisplaySurfaceBase&) { g_Built.push_back("depth"); },
    [](PalvoDisplaySurfaceBase&) { g_Built.push_back("engine"); },
    nullptr,
    nullptr,
    nullptr,
    [](PalvoDisplaySurfaceBase&) { g_Built.push_back("present"); },
    nullptr,
};

// A width and height of -1 ask for the system size.
RenderingSurfaceParams Params(int samples, int w, int h, int depthOff)
{
    RenderingSurfaceParams p;
    p.msaaSampleCount = samples;
    p.renderW = w;
    p.renderH = h;
    p.disableDepthAndStencil = depthOff;
    return p;
}

class DisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table is registered for apiNone, the API in force while none is selected. It and the
        // multisample flag are global, so TearDown resets both.
        RegisterDisplaySurfaceOps(apiNone, &kCounting);
        g_MultisampleSupported = true;
        g_Built.clear();
    }
    void TearDown() override
    {
        RegisterDisplaySurfaceOps(apiNone, nullptr);
        g_MultisampleSupported = false;
    }
    // The window takes the screen's address, so the screen is declared first and destroyed last.
    PlatformScreen screen{PlatformSize{320, 568}, 2.0, true};
    PlatformWindow window{&screen};
    PlatformView view{PlatformRect{0, 0, 320, 568}};
};

// Swapping empties the shared list, so each call returns what was built since the one before.
std::vector<std::string> Built()
{
    std::vector<std::string> built;
    built.swap(g_Built);
    return built;
}
}

TEST_F(DisplayTest, SurfacePartsAreRebuiltOnlyWhenTheirParametersChange)
{
    // The scale turns 320 x 568 points into 640 x 1136 pixels.
    view.SetContentScaleFactor(2.0);
    DisplayConnection display(&screen);
    EXPECT_EQ(display.ScreenSize(), (PlatformSize{640, 1136}));  // the screen's mode until a view is given
    display.CreateWithWindow(&window, &view);
    const struct
    {
        RenderingSurfaceParams params;
        std::vector<std::string> built;
        uint32_t targetWidth;
    } steps[] = {
        {Params(0, -1, -1, 0), {"system", "target", "depth", "engine"}, 640},
        {Params(0, -1, -1, 0), {}, 640},
        {Params(4, -1, -1, 0), {"target", "depth", "engine"}, 640},
        {Params(4, -1, -1, 1), {"depth"}, 640},
        {Params(4, 320, 568, 1), {"target", "depth", "engine"}, 320},
        {Params(4, 320, 568, 1), {}, 320},
    };
    // Going from 0 to 4 samples rebuilds everything but the system part, while changing only the
    // depth switch rebuilds depth alone. Equal parameters rebuild nothing.
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        display.RecreateSurface(steps[i].params);
        EXPECT_EQ(Built(), steps[i].built) << "step " << i;
        EXPECT_EQ(display.Surface()->targetWidth, steps[i].targetWidth) << "step " << i;
        EXPECT_EQ(display.Surface()->systemWidth, 640u);
    }
    // A new size of the view rebuilds the system part too.
    view.SetFrame(PlatformRect{0, 0, 568, 320});
    display.RecreateSurface(Params(4, -1, -1, 1));
    EXPECT_EQ(Built(), (std::vector<std::string>{"system", "target", "depth", "engine"}));
    EXPECT_EQ(display.Surface()->systemWidth, 1136u);
    EXPECT_EQ(display.Surface()->msaaSamples, 4);

    // Without multisampling support the sample count is never kept.
    g_MultisampleSupported = false;
    display.RecreateSurface(Params(4, -1, -1, 1));
    EXPECT_EQ(display.Surface()->msaaSamples, 0);
}

TEST_F(DisplayTest, TheLastRequestedResolutionIsAppliedAfterThePresent)
{
    view.SetContentScaleFactor(2.0);
    DisplayConnection display(&screen);
    display.CreateWithWindow(&window, &view);
    RenderingSurfaceParams p = Params(4, -1, -1, 1);
    p.srgb = 1;
    display.RecreateSurface(p);
    Built();
    // The first request is replaced before any present, so 100 x 200 is never built. The second is
    // cut to whole pixels: 300.7 becomes 300, where rounding would give 301.
    display.RequestRenderingResolution(PlatformSize{100, 200});
    display.RequestRenderingResolution(PlatformSize{300.7, 400.2});
    display.Present();
    EXPECT_EQ(Built(), (std::vector<std::string>{"present", "target", "depth", "engine"}));
    const PalvoDisplaySurfaceBase& s = *display.Surface();
    EXPECT_EQ(s.targetWidth, 300u);
    EXPECT_EQ(s.targetHeight, 400u);
    // A resolution request changes the size alone; samples, sRGB and the depth switch carry over
    // from the last parameters.
    EXPECT_EQ(s.msaaSamples, 4);
    EXPECT_EQ(s.srgb, 1);
    EXPECT_EQ(s.disableDepthAndStencil, 1);
    EXPECT_EQ(display.RequestedRenderingSize(), (PlatformSize{300, 400}));
    // The request was used up by the first present, so this one rebuilds nothing.
    display.Present();
    EXPECT_EQ(Built(), std::vector<std::string>{"present"});
}

TEST_F(DisplayTest, ProgrammingErrorsRaiseTheirTexts)
{
    DisplayConnection main(&screen);
    try
    {
        main.CreateView(true);
        FAIL() << "no exception";
    }
    catch (const PalvoInternalInconsistency& e)
    {
        EXPECT_STREQ(e.what(), "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    }
    DisplayManager::Initialize();
    EXPECT_THROW(DisplayManager::Initialize(), PalvoInternalInconsistency);
    DisplayManager::Destroy();
    // Instance still hands out a manager after Destroy, so a second Destroy clears that one too.
    EXPECT_EQ(DisplayManager::Instance().DisplayCount(), 0);  // no application runs: no screens
    DisplayManager::Destroy();
}
