// Hand-written translated code of the phone's ads and notifications beyond their internal calls:
// the Fire methods the engine calls by name, the finalisers that release the native objects, and
// the fire date's conversion to and from seconds since 2001-01-01 00:00:00 UTC.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"

using namespace kovra::vm::translated;

namespace
{
namespace ids = kovra::ids;

// Connects the ad and notification classes to their native side. The Fire functions read a
// delegate from the class's static fields and call it if one is set. The finalisers release the
// native object and then run the base finaliser, also when the release raises. The fire date is
// kept natively as seconds from a reference date, whose tick count the LocalNotification class
// constructor stores and both conversions read.
PalvoEngine_iOS_ADBannerView_StaticFields* BannerHandlers()
{
    return StaticFields<PalvoEngine_iOS_ADBannerView_StaticFields>(ClassOf(ids::kType_PalvoEngine_iOS_ADBannerView));
}

PalvoEngine_iOS_ADInterstitialAd_StaticFields* InterstitialHandlers()
{
    return StaticFields<PalvoEngine_iOS_ADInterstitialAd_StaticFields>(ClassOf(ids::kType_PalvoEngine_iOS_ADInterstitialAd));
}

// Valid only once the LocalNotification class constructor has stored the value. Both fire date
// conversions must use this same origin, or a date would not survive being set and read back.
int64_t ReferenceTicks()
{
    return StaticFields<PalvoEngine_iOS_LocalNotification_StaticFields>(ClassOf(ids::kType_PalvoEngine_iOS_LocalNotification))->m_NSReferenceDateTicks;
}

// Takes an untyped pointer so that the finalisers of the four unrelated classes can share it.
void BaseFinalize(void* object)
{
    System_Object_Finalize(As<System_Object>(object), MethodOf(ids::kMethod_System_Object_Finalize));
}
}

// ---- ADBannerView --------------------------------------------------------------------------------
// The base finaliser runs even when the release raises; the exception then goes on.
void PalvoEngine_iOS_ADBannerView_Finalize(PalvoEngine_iOS_ADBannerView* __this, const KovraMethodInfo*)
{
    try
    {
        // The native handle is read from the object, so the release must come before the base
        // finaliser.
        PalvoEngine_iOS_ADBannerView_Native_DestroyBanner(NullCheck(__this)->_bannerView, MethodOf(ids::kMethod_PalvoEngine_iOS_ADBannerView_Native_DestroyBanner));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        // Raise does not return here, so the base finaliser must be called first. The call after
        // the try block covers the path without an exception, so it runs once either way.
        BaseFinalize(__this);
        Raise(raised.exception());
    }
    BaseFinalize(__this);
}

void PalvoEngine_iOS_ADBannerView_FireBannerWasClicked(const KovraMethodInfo*)
{
    // Reading the field into a local within the condition means that the delegate tested is the
    // delegate called. No subscriber means no action. The other Fire functions here follow the
    // same pattern.
    if (PalvoEngine_iOS_ADBannerView_BannerWasClickedDelegate* handler = BannerHandlers()->onBannerWasClicked)
        PalvoEngine_iOS_ADBannerView_BannerWasClickedDelegate_Invoke(handler, MethodOf(ids::kMethod_PalvoEngine_iOS_ADBannerView_BannerWasClickedDelegate_Invoke));
}

void PalvoEngine_iOS_ADBannerView_FireBannerWasLoaded(const KovraMethodInfo*)
{
    if (PalvoEngine_iOS_ADBannerView_BannerWasLoadedDelegate* handler = BannerHandlers()->onBannerWasLoaded)
        PalvoEngine_iOS_ADBannerView_BannerWasLoadedDelegate_Invoke(handler, MethodOf(ids::kMethod_PalvoEngine_iOS_ADBannerView_BannerWasLoadedDelegate_Invoke));
}

void PalvoEngine_iOS_ADBannerView_FireBannerFailedToLoad(const KovraMethodInfo*)
{
    if (PalvoEngine_iOS_ADBannerView_BannerFailedToLoadDelegate* handler = BannerHandlers()->onBannerFailedToLoad)
        PalvoEngine_iOS_ADBannerView_BannerFailedToLoadDelegate_Invoke(handler,
                                                                       MethodOf(ids::kMethod_PalvoEngine_iOS_ADBannerView_BannerFailedToLoadDelegate_Invoke));
}

// ---- ADInterstitialAd ----------------------------------------------------------------------------
// The base finaliser runs even when the release raises; the exception then goes on.
void PalvoEngine_iOS_ADInterstitialAd_Finalize(PalvoEngine_iOS_ADInterstitialAd* __this, const KovraMethodInfo*)
{
    try
    {
        // Same order as for the banner: the native view goes first, then the base part.
        PalvoEngine_iOS_ADInterstitialAd_Native_DestroyInterstitial(NullCheck(__this)->interstitialView, MethodOf(ids::kMethod_PalvoEngine_iOS_ADInterstitialAd_Native_DestroyInterstitial));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        BaseFinalize(__this);
        Raise(raised.exception());
    }
    BaseFinalize(__this);
}

void PalvoEngine_iOS_ADInterstitialAd_FireInterstitialWasLoaded(const KovraMethodInfo*)
{
    if (PalvoEngine_iOS_ADInterstitialAd_InterstitialWasLoadedDelegate* handler = InterstitialHandlers()->onInterstitialWasLoaded)
        PalvoEngine_iOS_ADInterstitialAd_InterstitialWasLoadedDelegate_Invoke(
            handler, MethodOf(ids::kMethod_PalvoEngine_iOS_ADInterstitialAd_InterstitialWasLoadedDelegate_Invoke));
}

void PalvoEngine_iOS_ADInterstitialAd_FireInterstitialWasViewed(const KovraMethodInfo*)
{
    if (PalvoEngine_iOS_ADInterstitialAd_InterstitialWasViewedDelegate* handler = InterstitialHandlers()->onInterstitialWasViewed)
        PalvoEngine_iOS_ADInterstitialAd_InterstitialWasViewedDelegate_Invoke(
            handler, MethodOf(ids::kMethod_PalvoEngine_iOS_ADInterstitialAd_InterstitialWasViewedDelegate_Invoke));
}

// ---- LocalNotification ---------------------------------------------------------------------------
// m_NSReferenceDateTicks = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc).Ticks;
void PalvoEngine_iOS_LocalNotification__cctor(const KovraMethodInfo*)
{
    System_DateTime reference;
    // The arguments are year, month, day, hour, minute, second, millisecond and kind; the final 1
    // is DateTimeKind.Utc. The resulting tick count is 631139040000000000, with a tick being 100
    // nanoseconds.
    System_DateTime__ctor_Int32_Int32_Int32_Int32_Int32_Int32_Int32_DateTimeKind(
        &reference, 2001, 1, 1, 0, 0, 0, 0, 1, MethodOf(ids::kMethod_System_DateTime__ctor_Int32_Int32_Int32_Int32_Int32_Int32_Int32_DateTimeKind));
    // This is the class constructor itself, so it takes the static block through StaticFieldData,
    // where ReferenceTicks goes through StaticFields.
    auto* statics = static_cast<PalvoEngine_iOS_LocalNotification_StaticFields*>(StaticFieldData(ClassOf(ids::kType_PalvoEngine_iOS_LocalNotification)));
    statics->m_NSReferenceDateTicks = System_DateTime_get_Ticks(&reference, MethodOf(ids::kMethod_System_DateTime_get_Ticks));
}

void PalvoEngine_iOS_LocalNotification__ctor(PalvoEngine_iOS_LocalNotification* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
    // The native counterpart is set up after the base constructor; the finaliser below gives it
    // back through Destroy.
    PalvoEngine_iOS_LocalNotification_InitWrapper(NullCheck(__this), MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_InitWrapper));
}

// The base finaliser runs even when the release raises; the exception then goes on.
void PalvoEngine_iOS_LocalNotification_Finalize(PalvoEngine_iOS_LocalNotification* __this, const KovraMethodInfo*)
{
    try
    {
        PalvoEngine_iOS_LocalNotification_Destroy(__this, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_Destroy));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        BaseFinalize(__this);
        Raise(raised.exception());
    }
    BaseFinalize(__this);
}

// new DateTime(m_NSReferenceDateTicks + (long)(GetFireDate() * 10000000.0))
System_DateTime PalvoEngine_iOS_LocalNotification_get_fireDate(PalvoEngine_iOS_LocalNotification* __this, const KovraMethodInfo*)
{
    const double seconds = PalvoEngine_iOS_LocalNotification_GetFireDate(NullCheck(__this), MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_GetFireDate));
    System_DateTime date;
    // One second is 10000000 ticks. A stored 86400.5 becomes 864005000000 ticks after the
    // reference, which is 2001-01-02 00:00:00.5. Negative seconds give dates before 2001, and a
    // fraction of a tick is dropped.
    System_DateTime__ctor_Int64(&date, ReferenceTicks() + FloatToInt<int64_t>(seconds * 10000000.0), MethodOf(ids::kMethod_System_DateTime__ctor_Int64));
    return date;
}

// SetFireDate((double)(value.ToUniversalTime().Ticks - m_NSReferenceDateTicks) / 10000000.0)
void PalvoEngine_iOS_LocalNotification_set_fireDate(PalvoEngine_iOS_LocalNotification* __this, System_DateTime value, const KovraMethodInfo*)
{
    // The reference is in UTC, so the value is converted first; otherwise a local time would be
    // off by its zone offset.
    System_DateTime universal = System_DateTime_ToUniversalTime(&value, MethodOf(ids::kMethod_System_DateTime_ToUniversalTime));
    const int64_t ticks = System_DateTime_get_Ticks(&universal, MethodOf(ids::kMethod_System_DateTime_get_Ticks));
    // The subtraction is done on 64-bit integers before the change to double. Full tick counts are
    // near 6.3e17, beyond the 2^53 up to which a double holds every integer, so converting them
    // first would lose the low digits. For 2001-01-02 00:00:00 UTC the difference is 864000000000
    // and the stored value 86400.0.
    PalvoEngine_iOS_LocalNotification_SetFireDate(NullCheck(__this), double(ticks - ReferenceTicks()) / 10000000.0,
                                                  MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_SetFireDate));
}

// ---- RemoteNotification --------------------------------------------------------------------------
void PalvoEngine_iOS_RemoteNotification__ctor(PalvoEngine_iOS_RemoteNotification* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

// The base finaliser runs even when the release raises; the exception then goes on.
void PalvoEngine_iOS_RemoteNotification_Finalize(PalvoEngine_iOS_RemoteNotification* __this, const KovraMethodInfo*)
{
    try
    {
        // As with LocalNotification, Destroy receives the whole object rather than a handle, so it
        // must run while the object is still intact, before the base finaliser.
        PalvoEngine_iOS_RemoteNotification_Destroy(__this, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification_Destroy));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        BaseFinalize(__this);
        Raise(raised.exception());
    }
    BaseFinalize(__this);
}
