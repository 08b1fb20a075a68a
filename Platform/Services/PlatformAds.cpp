/*
 * Keeps a registry of the banners and another of the interstitials that exist, and turns a named
 * event into calls on their delegates. Constructors enter each object in its registry and
 * destructors take it out, so an event reaches what is alive when it is reported. An action spans
 * two events: the delegate's consent sets the ad's in-action flag, and the end is passed on only
 * while that flag is set. The registries are plain statics without a lock.
 */
#include "Platform/Services/PlatformAds.h"

#include <algorithm>

namespace
{
std::vector<PlatformAdBannerView*> s_Banners;
std::vector<PlatformInterstitialAd*> s_Interstitials;
int s_Loads;

template <typename T>
void Forget(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Delegates may destroy ads while they are told: each is looked up again before it is told.
template <typename T, typename F>
void TellEach(const std::vector<T*>& list, F tell)
{
    // The list passed in is the live registry, which a delegate can change by creating or
    // destroying ads. Walking a copy keeps the iteration valid, and an ad created meanwhile is not
    // told of this event.
    const std::vector<T*> snapshot = list;
    for (T* item : snapshot)
        if (std::find(list.begin(), list.end(), item) != list.end() && item->Delegate() != nullptr)
            tell(item);
}

// PlatformReportAdEvent branches on these same strings and its final else handles dismiss, so a
// kind added here without a branch there would dismiss the interstitials.
const char* const kKinds[] = {"banner-loaded", "banner-failed", "banner-action", "banner-action-done", "banner-clicked",
                              "interstitial-loaded", "interstitial-failed", "interstitial-action", "interstitial-action-done",
                              "interstitial-viewed", "interstitial-unloaded", "dismiss"};
}

// Any value but kMediumRectangle becomes kStandard: 7 is stored as 0.
PlatformAdBannerView::PlatformAdBannerView(int type) : m_Type(type == kMediumRectangle ? kMediumRectangle : kStandard)
{
    s_Banners.push_back(this);
}

PlatformAdBannerView::~PlatformAdBannerView()
{
    Forget(s_Banners, this);
}

PlatformSize PlatformAdBannerView::SizeThatFits(PlatformSize size) const
{
    // The offered height is ignored: 320 by 480 gives a standard banner 320 by 50.
    return m_Type == kMediumRectangle ? PlatformSize{300, 250} : PlatformSize{size.width, 50};
}

const std::vector<PlatformAdBannerView*>& PlatformAdBannerView::Live()
{
    return s_Banners;
}

PlatformInterstitialAd::PlatformInterstitialAd()
{
    m_Controller.SetView(&m_View);
    s_Interstitials.push_back(this);
    // Never lowered, so it also counts ads since destroyed.
    ++s_Loads;
}

PlatformInterstitialAd::~PlatformInterstitialAd()
{
    // Leaves the registry first, so events reported during the dismissal no longer reach this ad.
    // The dismissal runs here in the body, while the controller member still exists.
    Forget(s_Interstitials, this);
    Dismiss();
}

void PlatformInterstitialAd::PresentFromViewController(PlatformViewController* controller)
{
    if (controller != nullptr)
        controller->PresentViewController(&m_Controller);
}

void PlatformInterstitialAd::Dismiss()
{
    // Does nothing when the ad is not presented.
    if (PlatformViewController* presenting = m_Controller.PresentingViewController())
        presenting->DismissViewController();
}

const std::vector<PlatformInterstitialAd*>& PlatformInterstitialAd::Live()
{
    return s_Interstitials;
}

int PlatformInterstitialAd::LoadsStarted()
{
    return s_Loads;
}

bool PlatformIsAdEventKind(const std::string& kind)
{
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

bool PlatformReportAdEvent(const std::string& kind, const std::string& text, bool leaves)
{
    if (!PlatformIsAdEventKind(kind))
        return false;
    const std::string description = text.empty() ? kPlatformAdDefaultError : text;
    auto beginBanner = [&](PlatformAdBannerView* b) {
        if (b->Delegate()->BannerActionShouldBegin(b, leaves))
            b->SetInAction(true);
    };
    auto endBanner = [](PlatformAdBannerView* b) {
        if (!b->InAction())
            return;
        // Cleared before the delegate is told, so a repeated end event from inside the callback
        // finds no action and is not passed on twice.
        b->SetInAction(false);
        b->Delegate()->BannerActionDidFinish(b);
    };
    auto beginInterstitial = [&](PlatformInterstitialAd* ad) {
        if (ad->Delegate()->InterstitialAdActionShouldBegin(ad, leaves))
            ad->SetInAction(true);
    };
    auto endInterstitial = [](PlatformInterstitialAd* ad) {
        if (!ad->InAction())
            return;
        ad->SetInAction(false);
        ad->Delegate()->InterstitialAdActionDidFinish(ad);
    };
    const auto& banners = PlatformAdBannerView::Live();
    const auto& ads = PlatformInterstitialAd::Live();
    if (kind == "banner-loaded")
        TellEach(banners, [](PlatformAdBannerView* b) { b->Delegate()->BannerDidLoadAd(b); });
    else if (kind == "banner-failed")
        TellEach(banners, [&](PlatformAdBannerView* b) { b->Delegate()->BannerDidFailToReceiveAd(b, description); });
    else if (kind == "banner-action")
        TellEach(banners, beginBanner);
    else if (kind == "banner-action-done")
        TellEach(banners, endBanner);
    else if (kind == "banner-clicked")
    {
        // Two full passes: with two banners, one consenting and one refusing, both are asked
        // first, then only the consenting one is told of the end.
        TellEach(banners, beginBanner);
        TellEach(banners, endBanner);
    }
    else if (kind == "interstitial-loaded")
        TellEach(ads, [](PlatformInterstitialAd* ad) { ad->Delegate()->InterstitialAdDidLoad(ad); });
    else if (kind == "interstitial-failed")
        TellEach(ads, [&](PlatformInterstitialAd* ad) { ad->Delegate()->InterstitialAdDidFail(ad, description); });
    else if (kind == "interstitial-action")
        TellEach(ads, beginInterstitial);
    else if (kind == "interstitial-action-done")
        TellEach(ads, endInterstitial);
    else if (kind == "interstitial-viewed")
    {
        TellEach(ads, beginInterstitial);
        TellEach(ads, endInterstitial);
    }
    else if (kind == "interstitial-unloaded")
        TellEach(ads, [](PlatformInterstitialAd* ad) { ad->Delegate()->InterstitialAdDidUnload(ad); });
    else
        TellEach(ads, [](PlatformInterstitialAd* ad) { ad->Dismiss(); });
    // True means the kind was known, even if no ad was there to be told.
    return true;
}
