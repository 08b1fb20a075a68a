/*
 * Keeps one atomic flag per platform event and turns raised flags into script calls or pause
 * messages when the delivery runs. The event's number indexes both the flags and the target table,
 * so the two stay in step through the enum. Banner, interstitial and display events go through the
 * installed invoker, while the two activity events become an application pause message.
 */
#include "Runtime/Player/DeferredPlatformEvents.h"

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

namespace
{
// The order here must match the rows of kTargets; a new event needs both an entry before
// kEventCount and a row at the same position.
enum Event
{
    kDisplaysUpdated,
    kBannerWasClicked,
    kBannerWasLoaded,
    kBannerFailedToLoad,
    kInterstitialWasLoaded,
    kInterstitialWasViewed,
    kWillResignActive,
    kDidBecomeActive,
    kEventCount,
};

struct Target
{
    const char* nameSpace;
    const char* className;
    const char* method;
};

// Delivery order is this table's, whatever order the events were raised in.
const Target kTargets[kEventCount] = {
    {"PalvoEngine", "Display", "FireDisplaysUpdated"},
    {"PalvoEngine.iOS", "ADBannerView", "FireBannerWasClicked"},
    {"PalvoEngine.iOS", "ADBannerView", "FireBannerWasLoaded"},
    {"PalvoEngine.iOS", "ADBannerView", "FireBannerFailedToLoad"},
    {"PalvoEngine.iOS", "ADInterstitialAd", "FireInterstitialWasLoaded"},
    {"PalvoEngine.iOS", "ADInterstitialAd", "FireInterstitialWasViewed"},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};

// Raised from any thread; lowered by the delivery on the main thread.
std::atomic<uint8_t> s_Raised[kEventCount];
DeferredStaticMethodInvoker s_Invoker;

void SendPause(bool paused)
{
    int32_t value = paused ? 1 : 0;
    MessageData data(kMessageDataBool, &value);
    Palvo::SendMessageToEveryActiveGameObject(kOnApplicationPause, data);
}
}

// The default atomic ordering also makes whatever the raising thread wrote beforehand visible to a
// delivery that sees the flag.
void RaiseDisplaysUpdatedEvent() { s_Raised[kDisplaysUpdated] = 1; }
void RaiseBannerWasClickedEvent() { s_Raised[kBannerWasClicked] = 1; }
void RaiseBannerWasLoadedEvent() { s_Raised[kBannerWasLoaded] = 1; }
void RaiseBannerFailedToLoadEvent() { s_Raised[kBannerFailedToLoad] = 1; }
void RaiseInterstitialWasLoadedEvent() { s_Raised[kInterstitialWasLoaded] = 1; }
void RaiseInterstitialWasViewedEvent() { s_Raised[kInterstitialWasViewed] = 1; }
void RaiseWillResignActiveEvent() { s_Raised[kWillResignActive] = 1; }
void RaiseDidBecomeActiveEvent() { s_Raised[kDidBecomeActive] = 1; }

void SetDeferredStaticMethodInvoker(DeferredStaticMethodInvoker invoker)
{
    // Null is accepted and switches the script calls off again.
    s_Invoker = invoker;
}

void DeliverDeferredPlatformEvents()
{
    for (int e = 0; e < kEventCount; ++e)
    {
        // Reading and lowering are one step, so a raise from another thread is never wiped unseen.
        // One that arrives during the loop is delivered in this pass if its number is still ahead,
        // otherwise in the next call.
        if (s_Raised[e].exchange(0) == 0)
            continue;
        // Tested first because these two have null names in the table and must not reach the
        // invoker. If both flags are up, scripts get pause true and then pause false.
        if (e == kWillResignActive || e == kDidBecomeActive)
            SendPause(e == kWillResignActive);
        else if (s_Invoker != nullptr)
            s_Invoker(kTargets[e].nameSpace, kTargets[e].className, kTargets[e].method);
    }
}
