// Hand-written translated code of the notification probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

namespace
{
namespace ids = kovra::ids;
}

void ScriptTests_NotificationProbe__ctor(ScriptTests_NotificationProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// if (++m_Updates != 10) return;
// for (int i = 0; i < RemoteCount(); ++i) { RemoteNotification n = new RemoteNotification(); BindRemote(n, i);
//     PrintRemote(i + 1, n.alertBody, n.hasAction, n.applicationIconBadgeNumber, n.soundName, n.userInfo); }
// for (int i = 0; i < LocalCount(); ++i) { LocalNotification n = new LocalNotification(); BindLocal(n, i);
//     PrintLocal(i + 1, n.alertBody, n.applicationIconBadgeNumber, n.userInfo); }
// PrintToken(DeviceToken(), RegistrationError());
void ScriptTests_NotificationProbe_Update(ScriptTests_NotificationProbe* __this, const KovraMethodInfo*)
{
    if (++NullCheck(__this)->m_Updates != 10)
        return;
    const int32_t remotes = ScriptTests_NotificationProbe_RemoteCount(MethodOf(ids::kMethod_ScriptTests_NotificationProbe_RemoteCount));
    for (int32_t i = 0; i < remotes; ++i)
    {
        auto* n = As<PalvoEngine_iOS_RemoteNotification>(NewObject(ids::kType_PalvoEngine_iOS_RemoteNotification));
        PalvoEngine_iOS_RemoteNotification__ctor(n, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification__ctor));
        ScriptTests_NotificationProbe_BindRemote(n, i, MethodOf(ids::kMethod_ScriptTests_NotificationProbe_BindRemote));
        System_String* alert = PalvoEngine_iOS_RemoteNotification_get_alertBody(n, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification_get_alertBody));
        const bool action = PalvoEngine_iOS_RemoteNotification_get_hasAction(n, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification_get_hasAction));
        const int32_t badge = PalvoEngine_iOS_RemoteNotification_get_applicationIconBadgeNumber(
            n, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification_get_applicationIconBadgeNumber));
        System_String* sound = PalvoEngine_iOS_RemoteNotification_get_soundName(n, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification_get_soundName));
        KovraObject* info = PalvoEngine_iOS_RemoteNotification_get_userInfo(n, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification_get_userInfo));
        ScriptTests_NotificationProbe_PrintRemote(i + 1, alert, action, badge, sound, info, MethodOf(ids::kMethod_ScriptTests_NotificationProbe_PrintRemote));
    }
    const int32_t locals = ScriptTests_NotificationProbe_LocalCount(MethodOf(ids::kMethod_ScriptTests_NotificationProbe_LocalCount));
    for (int32_t i = 0; i < locals; ++i)
    {
        auto* n = As<PalvoEngine_iOS_LocalNotification>(NewObject(ids::kType_PalvoEngine_iOS_LocalNotification));
        PalvoEngine_iOS_LocalNotification__ctor(n, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification__ctor));
        ScriptTests_NotificationProbe_BindLocal(n, i, MethodOf(ids::kMethod_ScriptTests_NotificationProbe_BindLocal));
        System_String* alert = PalvoEngine_iOS_LocalNotification_get_alertBody(n, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_get_alertBody));
        const int32_t badge = PalvoEngine_iOS_LocalNotification_get_applicationIconBadgeNumber(
            n, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_get_applicationIconBadgeNumber));
        KovraObject* info = PalvoEngine_iOS_LocalNotification_get_userInfo(n, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_get_userInfo));
        ScriptTests_NotificationProbe_PrintLocal(i + 1, alert, badge, info, MethodOf(ids::kMethod_ScriptTests_NotificationProbe_PrintLocal));
    }
    KovraArray* token = ScriptTests_NotificationProbe_DeviceToken(MethodOf(ids::kMethod_ScriptTests_NotificationProbe_DeviceToken));
    System_String* error = ScriptTests_NotificationProbe_RegistrationError(MethodOf(ids::kMethod_ScriptTests_NotificationProbe_RegistrationError));
    ScriptTests_NotificationProbe_PrintToken(token, error, MethodOf(ids::kMethod_ScriptTests_NotificationProbe_PrintToken));
}

void ScriptTests_URLProbe__ctor(ScriptTests_URLProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// if (m_Opened) return; m_Opened = true; Application.OpenURL("http://127.0.0.1:9/a;touch out/palvo-url-ran"); PrintOpened();
void ScriptTests_URLProbe_Update(ScriptTests_URLProbe* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Opened)
        return;
    __this->m_Opened = true;
    PalvoEngine_Application_OpenURL(As<System_String>(Literal(ids::kLiteral_URLProbeAddress)), MethodOf(ids::kMethod_PalvoEngine_Application_OpenURL));
    ScriptTests_URLProbe_PrintOpened(MethodOf(ids::kMethod_ScriptTests_URLProbe_PrintOpened));
}

void ScriptTests_AdProbe__ctor(ScriptTests_AdProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// ADBannerView.onBannerWasClicked = OnBannerClicked; ... (the five handlers); CreateAds();
void ScriptTests_AdProbe_Start(ScriptTests_AdProbe*, const KovraMethodInfo*)
{
    auto* banners = StaticFields<PalvoEngine_iOS_ADBannerView_StaticFields>(ClassOf(ids::kType_PalvoEngine_iOS_ADBannerView));
    banners->onBannerWasClicked = As<PalvoEngine_iOS_ADBannerView_BannerWasClickedDelegate>(
        NewDelegate(ids::kType_PalvoEngine_iOS_ADBannerView_BannerWasClickedDelegate, nullptr, ids::kMethod_ScriptTests_AdProbe_OnBannerClicked));
    banners->onBannerWasLoaded = As<PalvoEngine_iOS_ADBannerView_BannerWasLoadedDelegate>(
        NewDelegate(ids::kType_PalvoEngine_iOS_ADBannerView_BannerWasLoadedDelegate, nullptr, ids::kMethod_ScriptTests_AdProbe_OnBannerLoaded));
    banners->onBannerFailedToLoad = As<PalvoEngine_iOS_ADBannerView_BannerFailedToLoadDelegate>(
        NewDelegate(ids::kType_PalvoEngine_iOS_ADBannerView_BannerFailedToLoadDelegate, nullptr, ids::kMethod_ScriptTests_AdProbe_OnBannerFailed));
    auto* interstitials = StaticFields<PalvoEngine_iOS_ADInterstitialAd_StaticFields>(ClassOf(ids::kType_PalvoEngine_iOS_ADInterstitialAd));
    interstitials->onInterstitialWasLoaded = As<PalvoEngine_iOS_ADInterstitialAd_InterstitialWasLoadedDelegate>(NewDelegate(
        ids::kType_PalvoEngine_iOS_ADInterstitialAd_InterstitialWasLoadedDelegate, nullptr, ids::kMethod_ScriptTests_AdProbe_OnInterstitialLoaded));
    interstitials->onInterstitialWasViewed = As<PalvoEngine_iOS_ADInterstitialAd_InterstitialWasViewedDelegate>(NewDelegate(
        ids::kType_PalvoEngine_iOS_ADInterstitialAd_InterstitialWasViewedDelegate, nullptr, ids::kMethod_ScriptTests_AdProbe_OnInterstitialViewed));
    ScriptTests_AdProbe_CreateAds(MethodOf(ids::kMethod_ScriptTests_AdProbe_CreateAds));
}

// ++m_Updates; if (m_Updates == 1) ShowBanner(); else if (m_Updates == 6) ShowInterstitial();
void ScriptTests_AdProbe_Update(ScriptTests_AdProbe* __this, const KovraMethodInfo*)
{
    const int32_t updates = ++NullCheck(__this)->m_Updates;
    if (updates == 1)
        ScriptTests_AdProbe_ShowBanner(MethodOf(ids::kMethod_ScriptTests_AdProbe_ShowBanner));
    else if (updates == 6)
        ScriptTests_AdProbe_ShowInterstitial(MethodOf(ids::kMethod_ScriptTests_AdProbe_ShowInterstitial));
}

// DestroyAds();
void ScriptTests_AdProbe_OnDestroy(ScriptTests_AdProbe*, const KovraMethodInfo*)
{
    ScriptTests_AdProbe_DestroyAds(MethodOf(ids::kMethod_ScriptTests_AdProbe_DestroyAds));
}

// PrintEvent(0) .. PrintEvent(4): clicked, loaded, failed, interstitial loaded, interstitial viewed.
void ScriptTests_AdProbe_OnBannerClicked(const KovraMethodInfo*)
{
    ScriptTests_AdProbe_PrintEvent(0, MethodOf(ids::kMethod_ScriptTests_AdProbe_PrintEvent));
}

void ScriptTests_AdProbe_OnBannerLoaded(const KovraMethodInfo*)
{
    ScriptTests_AdProbe_PrintEvent(1, MethodOf(ids::kMethod_ScriptTests_AdProbe_PrintEvent));
}

void ScriptTests_AdProbe_OnBannerFailed(const KovraMethodInfo*)
{
    ScriptTests_AdProbe_PrintEvent(2, MethodOf(ids::kMethod_ScriptTests_AdProbe_PrintEvent));
}

void ScriptTests_AdProbe_OnInterstitialLoaded(const KovraMethodInfo*)
{
    ScriptTests_AdProbe_PrintEvent(3, MethodOf(ids::kMethod_ScriptTests_AdProbe_PrintEvent));
}

void ScriptTests_AdProbe_OnInterstitialViewed(const KovraMethodInfo*)
{
    ScriptTests_AdProbe_PrintEvent(4, MethodOf(ids::kMethod_ScriptTests_AdProbe_PrintEvent));
}
