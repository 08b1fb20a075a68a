#pragma once

// The engine's ad objects over the system's ad framework: a banner placed over a parent view at
// one of the layout codes' places or at a point the script chose, and an interstitial loaded and
// presented from a view controller, loading the next after each is dismissed when asked to. Both
// pause the engine while an ad covers it and report their events as deferred events. Main thread.

#include <memory>

#include "Classes/PalvoAppController.h"
#include "Platform/Services/PlatformAds.h"

// Layout code: -1 manual (the script's centre); else bits 0-1 the vertical place (0 top, 1
// bottom, 2 centre, 3 the script's y) and bits 2-3 the horizontal one (0 left, 1 right, 2
// centre, 3 the script's x). A standard banner uses bit 0 only and is always centred across.
double PalvoBannerLayoutX(int code, int adType, double parentWidth, double bannerWidth, double userX);
// A banner not wanted visible sits just below the parent's bottom edge.
double PalvoBannerLayoutY(int code, int adType, bool showing, double parentHeight, double bannerHeight, double userY);

class PalvoADBanner : public PlatformAdBannerDelegate
{
public:
    PalvoADBanner(PlatformView* parent, int layout, int adType = PlatformAdBannerView::kStandard);
    ~PalvoADBanner() override;
    PalvoADBanner(const PalvoADBanner&) = delete;
    PalvoADBanner& operator=(const PalvoADBanner&) = delete;

    PlatformAdBannerView* View() const { return m_View.get(); }
    bool AdVisible() const { return m_ShowingBanner; }
    void LayoutBanner(int code);
    void PositionForUserLayout(PlatformPoint center);
    void ShowBanner(bool show);

    bool BannerActionShouldBegin(PlatformAdBannerView*, bool willLeaveApplication) override;
    void BannerActionDidFinish(PlatformAdBannerView*) override;
    void BannerDidLoadAd(PlatformAdBannerView*) override;
    void BannerDidFailToReceiveAd(PlatformAdBannerView*, const std::string& description) override;

private:
    void LayoutBannerImpl();

    std::unique_ptr<PlatformAdBannerView> m_View;
    PlatformPoint m_UserLayoutCenter{0, 0};
    int m_BannerLayout = 0;
    bool m_ShowingBanner = false;
    PalvoViewControllerListener m_Listener;
};

class PalvoInterstitialAd : public PlatformInterstitialAdDelegate
{
public:
    PalvoInterstitialAd(PlatformViewController* controller, bool autoReload);
    ~PalvoInterstitialAd() override;
    PalvoInterstitialAd(const PalvoInterstitialAd&) = delete;
    PalvoInterstitialAd& operator=(const PalvoInterstitialAd&) = delete;

    PlatformInterstitialAd* Interstitial() const { return m_Interstitial.get(); }
    void Show();

    void InterstitialAdDidLoad(PlatformInterstitialAd*) override;
    bool InterstitialAdActionShouldBegin(PlatformInterstitialAd*, bool willLeaveApplication) override;
    void InterstitialAdDidFail(PlatformInterstitialAd*, const std::string& description) override;
    void InterstitialAdDidUnload(PlatformInterstitialAd*) override;
    void InterstitialAdActionDidFinish(PlatformInterstitialAd*) override;

private:
    void LoadAD();
    void UnloadAD();
    void ReloadAD();
    void HandleReloadAD();

    std::unique_ptr<PlatformInterstitialAd> m_Interstitial;
    PlatformViewController* m_PresentController;
    bool m_AutoReload;
    bool m_DidShowAd = false;
    bool m_Listening = false;
    PalvoViewControllerListener m_Listener;
    // Cleared at destruction, so a reload queued for the main thread finds nothing to do.
    std::shared_ptr<PalvoInterstitialAd*> m_Self;
};

// How the ads pause and resume the engine: PalvoPause unless another is set (null restores it).
void PalvoSetAdPauseHandler(void (*pause)(bool paused));

// The engine's releases of the ad objects its scripts destroyed.
void PalvoDestroyADBanner(PalvoADBanner* banner);
void PalvoDestroyInterstitialAd(PalvoInterstitialAd* ad);

// Ad events: each raises its deferred event's flag.
void PalvoBannerWasClicked();
void PalvoBannerWasLoaded();
void PalvoBannerFailedToLoad();
void PalvoInterstitialWasLoaded();
void PalvoInterstitialWasViewed();
