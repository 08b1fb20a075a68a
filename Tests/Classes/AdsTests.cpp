// The engine's ad objects over the stand-in ad framework: banner placement by layout code, the
// events the ad network reports through the live objects, pausing while an ad covers the engine,
// and interstitial reloads; the system string bridges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Palvo/Ads.h"
#include "Classes/Palvo/SystemStrings.h"
#include "Runtime/Player/DeferredPlatformEvents.h"

namespace
{
std::vector<std::string> s_Delivered;
bool s_Paused;

void RecordPause(bool paused)
{
    s_Paused = paused;
}

bool Paused()
{
    return s_Paused;
}

void Record(const char*, const char* className, const char* method)
{
    s_Delivered.push_back(std::string(className) + "." + method);
}

std::vector<std::string> Deliver()
{
    s_Delivered.clear();
    DeliverDeferredPlatformEvents();
    return s_Delivered;
}

class Ads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDeferredStaticMethodInvoker(&Record);
        Deliver();
        s_Paused = false;
        PalvoSetAdPauseHandler(&RecordPause);
    }
    void TearDown() override
    {
        PalvoSetAdPauseHandler(nullptr);
        Deliver();
        SetDeferredStaticMethodInvoker(nullptr);
    }
};

// The engine's view controller tells the ads when its view goes away and comes back.
class EngineController : public PlatformViewController
{
public:
    void ViewDidDisappear(bool) override { PlatformNotificationCenter::Default().Post("kPalvoViewDidDisappear", this); }
    void ViewWillAppear(bool) override { PlatformNotificationCenter::Default().Post("kPalvoViewWillAppear", this); }
};

double CentreX(const PlatformView* view)
{
    return view->Frame().x + view->Frame().width / 2;
}
double CentreY(const PlatformView* view)
{
    return view->Frame().y + view->Frame().height / 2;
}
}

TEST(BannerLayout, CodesPlaceTheBanner)
{
    struct Case
    {
        int code, type;
        bool showing;
        double W, H, w, b, x, y;
    };
    const double user = 100;  // the script's centre, both axes
    const Case cases[] = {
        {1, 0, true, 768, 1024, 768, 66, 384, 991},          // standard, bottom
        {5, 1, true, 768, 1024, 300, 250, 618, 899},         // medium rectangle, bottom right
        {1, 0, false, 768, 1024, 768, 66, 384, 1090},        // not showing: below the bottom edge
        {-1, 0, true, 768, 1024, 768, 66, 384, user},        // manual standard: centred across
        {-1, 1, true, 768, 1024, 300, 250, user, user},      // manual medium rectangle
        {0, 1, true, 768, 1024, 300, 250, 150, 125},         // top left
        {10, 1, true, 768, 1024, 300, 250, 384, 512},        // centre, centre
        {15, 1, true, 768, 1024, 300, 250, user, user},      // both the script's
        {2, 0, true, 768, 1024, 768, 66, 384, 33},           // a standard banner reads bit 0 only
        {4, 0, true, 768, 1024, 768, 66, 384, 33},           // and is always centred across
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PalvoBannerLayoutX(c.code, c.type, c.W, c.w, user), c.x) << c.code << " " << c.type;
        EXPECT_EQ(PalvoBannerLayoutY(c.code, c.type, c.showing, c.H, c.b, user), c.y) << c.code << " " << c.type;
    }
}

TEST_F(Ads, ABannerShowsFailsAndActsThroughItsEvents)
{
    PlatformView parent(PlatformRect{0, 0, 320, 480});
    auto* banner = new PalvoADBanner(&parent, 1);
    ASSERT_EQ(banner->View()->Superview(), &parent);
    EXPECT_EQ(banner->View()->Frame().width, 320.0);
    EXPECT_EQ(banner->View()->Frame().height, 50.0);
    EXPECT_EQ(CentreY(banner->View()), 480.0 + 50.0);  // made off-screen
    banner->ShowBanner(true);
    EXPECT_EQ(CentreX(banner->View()), 160.0);
    EXPECT_EQ(CentreY(banner->View()), 455.0);
    banner->PositionForUserLayout(PlatformPoint{10, 20});
    banner->LayoutBanner(-1);
    EXPECT_EQ(CentreX(banner->View()), 160.0);
    EXPECT_EQ(CentreY(banner->View()), 20.0);
    banner->LayoutBanner(1);

    // A failure says so, hides the banner below the edge and raises its event.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(PlatformReportAdEvent("banner-failed", "no fill", false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADBannerView error: no fill\n");
    EXPECT_FALSE(banner->AdVisible());
    EXPECT_EQ(CentreY(banner->View()), 530.0);
    EXPECT_EQ(Deliver(), std::vector<std::string>{"ADBannerView.FireBannerFailedToLoad"});

    // An action inside the application pauses the engine; its end resumes it and is the click.
    PlatformReportAdEvent("banner-action", "", false);
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(Deliver().empty());
    PlatformReportAdEvent("banner-action-done", "", false);
    EXPECT_FALSE(Paused());
    // One leaving the application does not pause; a load and a click of one frame arrive click
    // first.
    PlatformReportAdEvent("banner-loaded", "", false);
    PlatformReportAdEvent("banner-action", "", true);
    EXPECT_FALSE(Paused());
    PlatformReportAdEvent("banner-action-done", "", false);
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"ADBannerView.FireBannerWasClicked", "ADBannerView.FireBannerWasLoaded"}));
    // The earlier event name is an action and its end.
    PlatformReportAdEvent("banner-clicked", "", false);
    EXPECT_FALSE(Paused());
    EXPECT_EQ(Deliver(), std::vector<std::string>{"ADBannerView.FireBannerWasClicked"});

    // Destroyed, it leaves its parent and hears no more events.
    PalvoDestroyADBanner(banner);
    EXPECT_TRUE(parent.Subviews().empty());
    PlatformReportAdEvent("banner-loaded", "", false);
    EXPECT_TRUE(Deliver().empty());
}

TEST_F(Ads, AMediumRectangleFitsItsOwnSize)
{
    PlatformView parent(PlatformRect{0, 0, 768, 1024});
    PalvoADBanner banner(&parent, 5, PlatformAdBannerView::kMediumRectangle);
    banner.ShowBanner(true);
    EXPECT_EQ(banner.View()->Frame().width, 300.0);
    EXPECT_EQ(banner.View()->Frame().height, 250.0);
    EXPECT_EQ(CentreX(banner.View()), 768.0 - 150.0);
    EXPECT_EQ(CentreY(banner.View()), 1024.0 - 125.0);
    banner.ShowBanner(false);
    EXPECT_EQ(CentreY(banner.View()), 1024.0 + 250.0);
}

TEST_F(Ads, AnInterstitialPausesWhileShownAndReloadsOnlyWhenAsked)
{
    PlatformView root(PlatformRect{0, 0, 320, 480});
    PlatformView engineView(PlatformRect{0, 0, 320, 480});
    root.AddSubview(&engineView);
    EngineController controller;
    controller.SetView(&engineView);

    for (const bool autoReload : {false, true})
    {
        const int loads = PlatformInterstitialAd::LoadsStarted();
        auto* ad = new PalvoInterstitialAd(&controller, autoReload);
        EXPECT_EQ(PlatformInterstitialAd::LoadsStarted(), loads + 1);
        PlatformReportAdEvent("interstitial-loaded", "", false);
        EXPECT_EQ(Deliver(), std::vector<std::string>{"ADInterstitialAd.FireInterstitialWasLoaded"});

        ad->Show();
        ASSERT_NE(ad->Interstitial(), nullptr);
        EXPECT_TRUE(ad->Interstitial()->Presented());
        EXPECT_EQ(controller.PresentedViewController() != nullptr, true);
        EXPECT_TRUE(Paused());
        PlatformReportAdEvent("interstitial-action", "", false);
        EXPECT_EQ(Deliver(), std::vector<std::string>{"ADInterstitialAd.FireInterstitialWasViewed"});
        // Dismissed after the action: the engine runs again, a new ad only with auto-reload.
        PlatformReportAdEvent("dismiss", "", false);
        EXPECT_FALSE(Paused());
        EXPECT_EQ(controller.PresentedViewController(), nullptr);
        PlatformReportAdEvent("interstitial-action-done", "", false);
        EXPECT_EQ(PlatformInterstitialAd::LoadsStarted(), loads + (autoReload ? 2 : 1));
        EXPECT_EQ(ad->Interstitial() != nullptr, autoReload);

        // A failure reloads whatever the setting.
        testing::internal::CaptureStdout();
        PlatformReportAdEvent("interstitial-failed", "", false);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (autoReload)
        {
            EXPECT_EQ(printed, std::string("ADInterstitialAd error: ") + kPlatformAdDefaultError + "\n");
            EXPECT_EQ(PlatformInterstitialAd::LoadsStarted(), loads + 3);
        }
        else
        {
            // The unloaded object hears nothing.
            EXPECT_EQ(printed, "");
        }
        PalvoDestroyInterstitialAd(ad);
    }
    // An unloaded ad is replaced only with auto-reload.
    const int loads = PlatformInterstitialAd::LoadsStarted();
    PalvoInterstitialAd plain(&controller, false);
    PlatformReportAdEvent("interstitial-failed", "gone", false);
    EXPECT_EQ(PlatformInterstitialAd::LoadsStarted(), loads + 2);
    PlatformReportAdEvent("interstitial-unloaded", "", false);
    EXPECT_EQ(plain.Interstitial(), nullptr);
    EXPECT_EQ(PlatformInterstitialAd::LoadsStarted(), loads + 2);
    Deliver();
}

TEST(SystemStrings, TextsThatAreNotUTF8BecomeTheEmptyString)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},
        {"caf\xc3\xa9", true},
        {"\xe2\x82\xac", true},                 // U+20AC
        {"\xf0\x9f\x98\x80", true},             // U+1F600
        {"\xc3", false},                        // cut short
        {"\xc0\xaf", false},                    // overlong slash
        {"\xed\xa0\x80", false},                // a surrogate
        {"\xf4\x90\x80\x80", false},            // above U+10FFFF
        {"\x80", false},                        // a lone continuation byte
        {std::string("a\0b", 3), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsValidUTF8(c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;
        EXPECT_EQ(EngineStringToNSString(c.bytes).text, c.valid ? c.bytes : std::string()) << c.bytes;
    }
    EXPECT_EQ(EngineStringToNSString(static_cast<const char*>(nullptr)).kind, PlatformSystemValue::kString);
    EXPECT_EQ(NSStringToEngineString(nullptr), "");
    const PlatformSystemValue number = PlatformSystemValue::Integer("i", 1);
    EXPECT_EQ(NSStringToEngineString(&number), "");

    PlatformSystemValue headers = MakeMutableDictionary(2);
    SetDictionaryString(headers, "Content-Type", "text/plain");
    SetDictionaryString(headers, "X-Bad", "\xff");
    SetDictionaryString(headers, "Content-Type", "text/html");
    EXPECT_EQ(headers.keys, (std::vector<std::string>{"Content-Type", "X-Bad"}));
    EXPECT_EQ(NSStringToEngineString(headers.Find("Content-Type")), "text/html");
    EXPECT_EQ(NSStringToEngineString(headers.Find("X-Bad")), "");
}
