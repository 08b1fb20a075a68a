/*
 * Tests the functions through which the platform layer asks the player for settings and reports
 * events to it. The settings tests place a manager object in its global slot and read the
 * converted or clamped value back. The event tests raise events, deliver them by hand as a frame
 * would, and check what reached a listening object or the script invoker.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Player/DeferredPlatformEvents.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Tests/AppBridge/AppBridgeTestSupport.h"


namespace
{
class EntryPointTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterClassIDFor<ApplicationListener>(); }
    void TearDown() override
    {
        // Empties the slots before the base class tears down, so no later test finds a manager
        // from this one.
        for (int slot = 0; slot < kGlobalManagerCount; ++slot)
            SetManagerByIndex(slot, nullptr);
        ObjectModelTest::TearDown();
    }
};
}

TEST_F(EntryPointTest, GraphicsAPIsOfTheBuildSettingsInPreferenceOrder)
{
    BuildSettings* build = NewObjectWithInstanceID<BuildSettings>(kMemBaseObject);
    SetManagerByIndex(kBuildSettings, build);
    // The list holds 16, 11 and 8 for the results 4, 3 and 2. The limit counts entries looked at,
    // not entries accepted. If nothing is accepted the answer is 2, even for a limit of 0, so the
    // caller's array needs room for one.
    const struct
    {
        std::vector<int32_t> list;
        int maxCount;
        std::vector<int> expected;
    } cases[] = {
        {{16, 11, 8}, 3, {4, 3, 2}},
        {{8, 16}, 3, {2, 4}},
        {{17, 16}, 1, {2}},  // the unknown first entry used up the count
        {{17, 16}, 3, {4}},
        {{}, 3, {2}},
        {{16, 11, 8}, 0, {2}},
    };
    for (const auto& c : cases)
    {
        build->m_GraphicsAPIs = c.list;
        int apis[4] = {};
        const int n = PalvoGetRenderingAPIs(c.maxCount, apis);
        EXPECT_EQ(std::vector<int>(apis, apis + n), c.expected) << c.list.size() << " " << c.maxCount;
    }
}

TEST_F(EntryPointTest, FrameRateAndSampleCountAreClamped)
{
    // Zero and below become 30, and anything over 60 becomes 60.
    const int rates[][2] = {{0, 30}, {-1, 30}, {120, 60}, {45, 45}, {60, 60}, {1, 1}};
    for (const auto& r : rates)
    {
        SetTargetFrameRate(r[0]);
        EXPECT_EQ(PalvoGetTargetFrameRate(), r[1]) << r[0];
    }
    EXPECT_EQ(PalvoGetDesiredMSAASampleCount(3), 3);  // no quality settings: the default
    QualitySettings* quality = NewObjectWithInstanceID<QualitySettings>(kMemBaseObject);
    quality->ResetToDefaults();
    SetManagerByIndex(kQualitySettings, quality);
    // Now the quality level decides, limited to 0 through 4, and the argument no longer matters.
    const int samples[][2] = {{8, 4}, {-2, 0}, {2, 2}};
    for (const auto& s : samples)
    {
        quality->m_QualitySettings[static_cast<size_t>(quality->GetCurrentIndex())].antiAliasing = s[0];
        EXPECT_EQ(PalvoGetDesiredMSAASampleCount(0), s[1]) << s[0];
    }
}

TEST_F(EntryPointTest, ResignAndBecomeActiveBetweenFramesArriveInOneFrameInOrder)
{
    HeardMessages().clear();
    MakeListeningObject("listener");
    PalvoSetWillResignActive();
    PalvoSetDidBecomeActive();
    PalvoSetWillResignActive();  // raised twice: delivered once
    EXPECT_TRUE(HeardMessages().empty());
    DeliverDeferredPlatformEvents();
    // The last event raised was a resign, yet "resume" comes last: delivery has its own fixed
    // order.
    EXPECT_EQ(HeardMessages(), (std::vector<std::string>{"pause", "resume"}));
    // Delivering uses the events up, so a second call adds nothing.
    DeliverDeferredPlatformEvents();
    EXPECT_EQ(HeardMessages().size(), 2u);
}

TEST_F(EntryPointTest, EventsRaisedOnWorkerThreadsArriveOnTheMainThreadOnceEach)
{
    HeardMessages().clear();
    MakeListeningObject("listener");
    std::vector<std::string> invoked;
    // The invoker is a lambda without captures, so it reaches the local list through this static
    // pointer.
    static std::vector<std::string>* s_Invoked;
    s_Invoked = &invoked;
    SetDeferredStaticMethodInvoker([](const char* ns, const char* cls, const char* method) {
        s_Invoked->push_back(std::string(ns) + "." + cls + "::" + method);
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([] {
            for (int i = 0; i < 100; ++i)
            {
                RaiseBannerWasLoadedEvent();
                RaiseDisplaysUpdatedEvent();
                RaiseBannerWasClickedEvent();
                RaiseWillResignActiveEvent();
            }
        });
    // All raising must be over before delivery. The 400 raises of each event then merge into one.
    for (std::thread& w : workers)
        w.join();
    DeliverDeferredPlatformEvents();
    DeliverDeferredPlatformEvents();
    // Removes the invoker before the list it writes to goes out of scope.
    SetDeferredStaticMethodInvoker(nullptr);
    // Table order, not raising order: the click before the load.
    EXPECT_EQ(invoked, (std::vector<std::string>{"PalvoEngine.Display::FireDisplaysUpdated", "PalvoEngine.iOS.ADBannerView::FireBannerWasClicked",
                                                 "PalvoEngine.iOS.ADBannerView::FireBannerWasLoaded"}));
    EXPECT_EQ(HeardMessages(), std::vector<std::string>{"pause"});
}
