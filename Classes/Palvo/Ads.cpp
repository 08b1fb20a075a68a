/*
 * Places banners inside a parent view, presents full-screen ads, and turns what the platform
 * reports about both into engine events and pause calls. Banner changes store their new state and
 * then go through LayoutBannerImpl, which computes the frame from the layout code, the ad type and
 * whether the banner is showing. The interstitial listens to its view controller from Show until
 * the view returns, pausing in between, and replaces its ad object when an ad is used up or fails.
 * Both classes detach their listener and delegate on destruction, since these point back at the
 * object.
 */
#include "Classes/Palvo/Ads.h"

#include <cstdio>

#include "Classes/Palvo/TouchInput.h"
#include "Platform/Application/PlatformApplication.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/Player/DeferredPlatformEvents.h"

namespace
{
// Holds a callable function at all times: PalvoSetAdPauseHandler puts the default back when given
// null.
void (*s_Pause)(bool) = &PalvoPause;

void Pause(bool paused)
{
    s_Pause(paused);
}
}

void PalvoSetAdPauseHandler(void (*pause)(bool paused))
{
    s_Pause = pause != nullptr ? pause : &PalvoPause;
}

// Gives the banner's centre, not its left edge. Bits 2 and 3 of the code choose the side, and they
// count for medium rectangles alone; other types are centred whatever the code. Code 5 has 1 in
// those bits, so a banner 300 wide in a parent 1000 wide is centred at 850.
double PalvoBannerLayoutX(int code, int adType, double parentWidth, double bannerWidth, double userX)
{
    if (adType != PlatformAdBannerView::kMediumRectangle)
        return parentWidth / 2;
    if (code == -1)
        return userX;
    switch ((code >> 2) & 3)
    {
        case 0: return bannerWidth / 2;
        case 1: return parentWidth - bannerWidth / 2;
        case 2: return parentWidth / 2;
        default: return userX;
    }
}

double PalvoBannerLayoutY(int code, int adType, bool showing, double parentHeight, double bannerHeight, double userY)
{
    // Comes before every layout code, so a banner that is not showing lies wholly outside its
    // parent: with heights 800 and 50 the centre is 850 and the near edge 825.
    if (!showing)
        return parentHeight + bannerHeight;
    // Must precede the switch: the lowest bit of -1 is set, so for other types than the medium
    // rectangle it would select the far edge instead of the user's position.
    if (code == -1)
        return userY;
    // Medium rectangles use two bits, other types one, so code 2 centres the former and puts the
    // latter at the near edge.
    switch (adType == PlatformAdBannerView::kMediumRectangle ? code & 3 : code & 1)
    {
        case 0: return bannerHeight / 2;
        case 1: return parentHeight - bannerHeight / 2;
        case 2: return parentHeight / 2;
        default: return userY;
    }
}

PalvoADBanner::PalvoADBanner(PlatformView* parent, int layout, int adType)
{
    m_Listener.interfaceWillChangeOrientation = [this](const PlatformNotification&) { m_View->SetHidden(true); };
    // A banner that was not showing stays hidden after the rotation, but is still laid out for the
    // new bounds.
    m_Listener.interfaceDidChangeOrientation = [this](const PlatformNotification&) {
        if (m_ShowingBanner)
            m_View->SetHidden(false);
        LayoutBannerImpl();
    };
    PalvoRegisterViewControllerListener(&m_Listener);
    m_View = std::make_unique<PlatformAdBannerView>(adType);
    PlatformApplication* app = PlatformApplication::Shared();
    if (app != nullptr && app->MainScreen() != nullptr)
        m_View->SetContentScaleFactor(app->MainScreen()->Scale());
    if (parent != nullptr)
        m_View->SetFrame(parent->Bounds());
    m_View->SetResizesWithParent(true);
    m_View->SetDelegate(this);
    m_BannerLayout = layout;
    m_ShowingBanner = false;
    if (parent != nullptr)
        parent->AddSubview(m_View.get());
    // Has to follow AddSubview, since layout does nothing without a superview. As m_ShowingBanner
    // is false, the banner starts outside the parent.
    LayoutBannerImpl();
    PalvoSetViewTouchProcessing(m_View.get(), 1);
}

// The engine releases its ads on the main thread, so the view leaves its parent at once rather
// than on a later turn.
PalvoADBanner::~PalvoADBanner()
{
    // The listener is a member whose callbacks use this object, so it is unregistered before
    // anything is taken down.
    PalvoUnregisterViewControllerListener(&m_Listener);
    PalvoDropViewTouchProcessing(m_View.get());
    m_View->SetDelegate(nullptr);
    m_View->RemoveFromSuperview();
}

void PalvoADBanner::LayoutBanner(int code)
{
    m_BannerLayout = code;
    LayoutBannerImpl();
}

// The centre is kept even if the current layout code does not use it, and applies once a code such
// as -1 asks for it.
void PalvoADBanner::PositionForUserLayout(PlatformPoint center)
{
    m_UserLayoutCenter = center;
    LayoutBannerImpl();
}

// Hiding works by moving the banner out of the parent, not by the view's hidden flag, which is
// cleared in both cases because a rotation may have set it.
void PalvoADBanner::ShowBanner(bool show)
{
    m_View->SetHidden(false);
    m_ShowingBanner = show;
    LayoutBannerImpl();
}

void PalvoADBanner::LayoutBannerImpl()
{
    PlatformView* parent = m_View->Superview();
    if (parent == nullptr)
        return;
    const PlatformRect bounds = parent->Bounds();
    const PlatformSize size = m_View->SizeThatFits(PlatformSize{bounds.width, bounds.height});
    const float x = static_cast<float>(PalvoBannerLayoutX(m_BannerLayout, m_View->AdType(), bounds.width, size.width, m_UserLayoutCenter.x));
    const float y = static_cast<float>(
        PalvoBannerLayoutY(m_BannerLayout, m_View->AdType(), m_ShowingBanner, bounds.height, size.height, m_UserLayoutCenter.y));
    // Turns the centre into the frame's origin. A 320 by 50 banner with code 1 in a 320 by 480
    // parent has its centre at 160, 455 and its origin at 0, 430.
    m_View->SetFrame(PlatformRect{x - size.width / 2, y - size.height / 2, size.width, size.height});
    parent->LayoutSubviews();
}

bool PalvoADBanner::BannerActionShouldBegin(PlatformAdBannerView*, bool willLeaveApplication)
{
    // Pauses for actions shown inside the application; when the user is about to leave it, no
    // pause is requested here.
    if (!willLeaveApplication)
        Pause(true);
    return true;
}

void PalvoADBanner::BannerActionDidFinish(PlatformAdBannerView*)
{
    Pause(false);
    PalvoBannerWasClicked();
}

void PalvoADBanner::BannerDidLoadAd(PlatformAdBannerView*)
{
    PalvoBannerWasLoaded();
}

void PalvoADBanner::BannerDidFailToReceiveAd(PlatformAdBannerView*, const std::string& description)
{
    std::printf("ADBannerView error: %s\n", description.c_str());
    std::fflush(stdout);
    // Cleared before the layout below, which then moves the failed banner out of view.
    m_ShowingBanner = false;
    PalvoBannerFailedToLoad();
    LayoutBannerImpl();
}

// m_Self is a shared cell holding this object's address. The destructor sets it to null, so a
// delayed reload can tell that the ad is gone.
PalvoInterstitialAd::PalvoInterstitialAd(PlatformViewController* controller, bool autoReload)
    : m_PresentController(controller), m_AutoReload(autoReload), m_Self(std::make_shared<PalvoInterstitialAd*>(this))
{
    m_Listener.viewDidDisappear = [](const PlatformNotification&) { Pause(true); };
    // Ends the listening that Show began, so each showing needs its own registration.
    m_Listener.viewWillAppear = [this](const PlatformNotification&) {
        Pause(false);
        PalvoUnregisterViewControllerListener(&m_Listener);
        m_Listening = false;
    };
    LoadAD();
}

PalvoInterstitialAd::~PalvoInterstitialAd()
{
    *m_Self = nullptr;
    PalvoUnregisterViewControllerListener(&m_Listener);
    UnloadAD();
}

void PalvoInterstitialAd::LoadAD()
{
    m_Interstitial = std::make_unique<PlatformInterstitialAd>();
    m_Interstitial->SetDelegate(this);
}

// The delegate is cleared first, so the ad being destroyed can no longer call back into this
// object.
void PalvoInterstitialAd::UnloadAD()
{
    if (m_Interstitial != nullptr)
        m_Interstitial->SetDelegate(nullptr);
    m_Interstitial.reset();
}

void PalvoInterstitialAd::ReloadAD()
{
    UnloadAD();
    LoadAD();
}

// Without automatic reload m_Interstitial stays null afterwards, which is why Show tests it.
// ReloadAD, used after a failure, loads again regardless of m_AutoReload.
void PalvoInterstitialAd::HandleReloadAD()
{
    UnloadAD();
    if (m_AutoReload)
        LoadAD();
}

void PalvoInterstitialAd::Show()
{
    // Repeated calls before the view returns must not register the same listener twice.
    if (!m_Listening)
        PalvoRegisterViewControllerListener(&m_Listener);
    m_Listening = true;
    m_DidShowAd = true;
    if (m_Interstitial != nullptr)
        m_Interstitial->PresentFromViewController(m_PresentController);
}

void PalvoInterstitialAd::InterstitialAdDidLoad(PlatformInterstitialAd*)
{
    PalvoInterstitialWasLoaded();
}

bool PalvoInterstitialAd::InterstitialAdActionShouldBegin(PlatformInterstitialAd*, bool)
{
    // The viewed event is raised when the user acts on the ad, not when Show presents it.
    PalvoInterstitialWasViewed();
    return true;
}

void PalvoInterstitialAd::InterstitialAdDidFail(PlatformInterstitialAd*, const std::string& description)
{
    std::printf("ADInterstitialAd error: %s\n", description.c_str());
    std::fflush(stdout);
    ReloadAD();
}

void PalvoInterstitialAd::InterstitialAdDidUnload(PlatformInterstitialAd*)
{
    HandleReloadAD();
}

// The ad is still telling its delegate: the reload waits for a later turn of the main run loop.
void PalvoInterstitialAd::InterstitialAdActionDidFinish(PlatformInterstitialAd*)
{
    // Lets one finish through per Show; a further one finds the flag cleared and does not queue a
    // second reload.
    if (!m_DidShowAd)
        return;
    m_DidShowAd = false;
    // The queued task holds a weak reference, so it neither keeps the cell alive nor touches an ad
    // destroyed before its turn.
    std::weak_ptr<PalvoInterstitialAd*> self = m_Self;
    auto reload = [self]() {
        if (auto alive = self.lock(); alive != nullptr && *alive != nullptr)
            (*alive)->HandleReloadAD();
    };
    // With no application there is no run loop to wait for, so the reload happens at once.
    if (PlatformApplication* app = PlatformApplication::Shared())
        app->PerformAfterDelay(reload, 0.0);
    else
        reload();
}

void PalvoDestroyADBanner(PalvoADBanner* banner)
{
    delete banner;
}

void PalvoDestroyInterstitialAd(PalvoInterstitialAd* ad)
{
    delete ad;
}

// This and the functions below are the single points where ad callbacks become engine events.
void PalvoBannerWasClicked()
{
    RaiseBannerWasClickedEvent();
}

void PalvoBannerWasLoaded()
{
    RaiseBannerWasLoadedEvent();
}

void PalvoBannerFailedToLoad()
{
    RaiseBannerFailedToLoadEvent();
}

void PalvoInterstitialWasLoaded()
{
    RaiseInterstitialWasLoadedEvent();
}

void PalvoInterstitialWasViewed()
{
    RaiseInterstitialWasViewedEvent();
}
