#pragma once

// The system's ad framework as the stand-in has it: banner views that size themselves (a standard
// banner the parent's width by 50 points, a medium rectangle 300 by 250) and full-screen
// interstitial ads presented modally from a view controller. No ad is fetched: what the ad
// network does (an ad loaded, a failure, the person acting on it, an ad unloaded) is reported
// through PlatformReportAdEvent, which tells every live banner or interstitial's delegate.
// Main thread only.

#include <string>
#include <vector>

#include "Platform/Application/PlatformViews.h"

class PlatformAdBannerView;
class PlatformInterstitialAd;

struct PlatformAdBannerDelegate
{
    virtual ~PlatformAdBannerDelegate() {}
    // The person acts on the ad; its answer says whether the action may begin.
    virtual bool BannerActionShouldBegin(PlatformAdBannerView*, bool willLeaveApplication) = 0;
    virtual void BannerActionDidFinish(PlatformAdBannerView*) = 0;
    virtual void BannerDidLoadAd(PlatformAdBannerView*) = 0;
    virtual void BannerDidFailToReceiveAd(PlatformAdBannerView*, const std::string& description) = 0;
};

class PlatformAdBannerView : public PlatformView
{
public:
    enum Type
    {
        kStandard = 0,
        kMediumRectangle = 1,
    };
    explicit PlatformAdBannerView(int type);
    ~PlatformAdBannerView() override;
    int AdType() const { return m_Type; }
    PlatformSize SizeThatFits(PlatformSize size) const;
    void SetDelegate(PlatformAdBannerDelegate* delegate) { m_Delegate = delegate; }
    PlatformAdBannerDelegate* Delegate() const { return m_Delegate; }
    bool InAction() const { return m_InAction; }
    void SetInAction(bool inAction) { m_InAction = inAction; }
    static const std::vector<PlatformAdBannerView*>& Live();

private:
    int m_Type;
    PlatformAdBannerDelegate* m_Delegate = nullptr;
    bool m_InAction = false;
};

struct PlatformInterstitialAdDelegate
{
    virtual ~PlatformInterstitialAdDelegate() {}
    virtual void InterstitialAdDidLoad(PlatformInterstitialAd*) = 0;
    virtual bool InterstitialAdActionShouldBegin(PlatformInterstitialAd*, bool willLeaveApplication) = 0;
    virtual void InterstitialAdDidFail(PlatformInterstitialAd*, const std::string& description) = 0;
    virtual void InterstitialAdDidUnload(PlatformInterstitialAd*) = 0;
    virtual void InterstitialAdActionDidFinish(PlatformInterstitialAd*) = 0;
};

// Each one is a load of one ad; the stand-in counts them.
class PlatformInterstitialAd
{
public:
    PlatformInterstitialAd();
    ~PlatformInterstitialAd();
    PlatformInterstitialAd(const PlatformInterstitialAd&) = delete;
    PlatformInterstitialAd& operator=(const PlatformInterstitialAd&) = delete;
    void SetDelegate(PlatformInterstitialAdDelegate* delegate) { m_Delegate = delegate; }
    PlatformInterstitialAdDelegate* Delegate() const { return m_Delegate; }
    // Shows the ad's full-screen controller over the given one.
    void PresentFromViewController(PlatformViewController* controller);
    // The ad's own controller goes away (the person closed it).
    void Dismiss();
    bool Presented() const { return m_Controller.PresentingViewController() != nullptr; }
    bool InAction() const { return m_InAction; }
    void SetInAction(bool inAction) { m_InAction = inAction; }
    static const std::vector<PlatformInterstitialAd*>& Live();
    static int LoadsStarted();

private:
    PlatformInterstitialAdDelegate* m_Delegate = nullptr;
    PlatformView m_View;
    PlatformViewController m_Controller;
    bool m_InAction = false;
};

// The ad network's events of the event script: banner-loaded, banner-failed [TEXT],
// banner-action [leaves], banner-action-done, banner-clicked (an action and its end),
// interstitial-loaded, interstitial-failed [TEXT], interstitial-action [leaves],
// interstitial-action-done, interstitial-viewed (an action and its end), interstitial-unloaded;
// dismiss closes the presented interstitial. False for another kind.
bool PlatformIsAdEventKind(const std::string& kind);
bool PlatformReportAdEvent(const std::string& kind, const std::string& text, bool leaves);
// A failure without a text is described so.
constexpr const char* kPlatformAdDefaultError = "The operation couldn't be completed.";
