// Internal calls of the phone's ads and local and remote notifications, over the holders the
// application layer keeps: every getter of an object without a notification answers 0, false or
// null and every setter does nothing. User information crosses as a managed hash table of strings
// and numbers.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "KovraSet/Layouts.h"
#include "Platform/Services/PlatformNotifications.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlatformServiceScripting.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/Player/DeferredPlatformEvents.h"

namespace
{
NotificationHooks s_Hooks;

// Holders of managed notifications not yet destroyed (finalisers may run on another thread): no
// finaliser runs after the runtime shut down, so those left are released then. True: local.
std::mutex s_HeldLock;
std::unordered_map<void*, bool> s_Held;

void Hold(void* holder, bool local)
{
    if (holder == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_HeldLock);
    s_Held[holder] = local;
}

// False when the holder was released already.
bool Unhold(void* holder)
{
    std::lock_guard<std::mutex> lock(s_HeldLock);
    return s_Held.erase(holder) != 0;
}

const char kInvalidUserInfo[] = "Invalid key/value type.";

System_String* NewStringOrNull(const std::optional<std::string>& text)
{
    return text ? reinterpret_cast<System_String*>(ScriptingStringNewWithLength(text->data(), static_cast<int32_t>(text->size()))) : nullptr;
}

std::optional<std::string> Utf8OrNone(System_String* string)
{
    if (string == nullptr)
        return std::nullopt;
    return ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(string));
}

const ScriptingCoreTypes* CoreTypes()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCoreTypes() : nullptr;
}

PlatformLocalNotification* Local(PalvoEngine_iOS_LocalNotification* self)
{
    if (self == nullptr || self->notificationWrapper == 0 || s_Hooks.localNotification == nullptr)
        return nullptr;
    return s_Hooks.localNotification(reinterpret_cast<void*>(self->notificationWrapper));
}

const PlatformRemoteNotification* Remote(PalvoEngine_iOS_RemoteNotification* self)
{
    if (self == nullptr || self->notificationWrapper == 0 || s_Hooks.remoteNotification == nullptr)
        return nullptr;
    return s_Hooks.remoteNotification(reinterpret_cast<void*>(self->notificationWrapper));
}

// ---- user information
KovraObject* BoxedValue(const PlatformUserInfoValue& value)
{
    const ScriptingCoreTypes* types = CoreTypes();
    if (types == nullptr)
        return nullptr;
    switch (value.kind)
    {
        case PlatformUserInfoValue::kString:
            return reinterpret_cast<KovraObject*>(ScriptingStringNewWithLength(value.text.data(), static_cast<int32_t>(value.text.size())));
        case PlatformUserInfoValue::kBool:
        {
            uint8_t b = value.integer != 0 ? 1 : 0;
            return ScriptingValueBox(types->boolean, &b);
        }
        case PlatformUserInfoValue::kInt32:
        {
            int32_t i = static_cast<int32_t>(value.integer);
            return ScriptingValueBox(types->int32, &i);
        }
        case PlatformUserInfoValue::kInt64:
        {
            int64_t i = value.integer;
            return ScriptingValueBox(types->int64, &i);
        }
        case PlatformUserInfoValue::kFloat:
        {
            float f = static_cast<float>(value.real);
            return ScriptingValueBox(types->single, &f);
        }
        case PlatformUserInfoValue::kDouble:
        {
            double d = value.real;
            return ScriptingValueBox(types->doubleClass, &d);
        }
    }
    return nullptr;
}

// A new table (its default constructor), each entry added through its Add.
KovraObject* DictionaryToManaged(const std::optional<PlatformUserInfo>& info)
{
    const ScriptingCoreTypes* types = CoreTypes();
    if (types == nullptr || types->hashtable == nullptr)
        return nullptr;
    KovraObject* table = ScriptingObjectNew(types->hashtable);
    ScriptingObjectRunDefaultConstructor(table);
    if (!info)
        return table;
    for (const auto& entry : *info)
    {
        KovraObject* value = BoxedValue(entry.second);
        if (value == nullptr)
            continue;
        ScriptingInvocation add(types->hashtable, "Add");
        add.object = table;
        add.arguments.AddString(entry.first.c_str());
        add.arguments.AddObject(value);
        add.Invoke();
    }
    return table;
}

bool ValueFromManaged(KovraObject* object, PlatformUserInfoValue& value)
{
    const ScriptingCoreTypes* types = CoreTypes();
    ScriptingClass* klass = ScriptingObjectGetClass(object);
    void* unboxed = klass != types->string ? ScriptingObjectUnbox(object) : nullptr;
    if (klass == types->string)
    {
        value.kind = PlatformUserInfoValue::kString;
        value.text = ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(object));
    }
    else if (klass == types->int32)
    {
        value.kind = PlatformUserInfoValue::kInt32;
        value.integer = *static_cast<int32_t*>(unboxed);
    }
    else if (klass == types->int64)
    {
        value.kind = PlatformUserInfoValue::kInt64;
        value.integer = *static_cast<int64_t*>(unboxed);
    }
    else if (klass == types->single)
    {
        value.kind = PlatformUserInfoValue::kFloat;
        value.real = *static_cast<float*>(unboxed);
    }
    else if (klass == types->doubleClass)
    {
        value.kind = PlatformUserInfoValue::kDouble;
        value.real = *static_cast<double*>(unboxed);
    }
    else if (klass == types->boolean)
    {
        value.kind = PlatformUserInfoValue::kBool;
        value.integer = *static_cast<uint8_t*>(unboxed) != 0 ? 1 : 0;
    }
    else
        return false;
    return true;
}

// The table's entries in order; text keys only, strings and numbers only, null values left out.
PlatformUserInfo ManagedToDictionary(KovraObject* dictionary)
{
    const ScriptingCoreTypes* types = CoreTypes();
    if (types == nullptr || ScriptingObjectGetClass(dictionary) != types->hashtable)
        ScriptingRaisePalvoException("%s", kInvalidUserInfo);
    auto* table = reinterpret_cast<System_Collections_Hashtable*>(dictionary);
    PlatformUserInfo info;
    auto* keys = reinterpret_cast<ScriptingArray*>(table->keys);
    auto* values = reinterpret_cast<ScriptingArray*>(table->values);
    const int32_t count = keys != nullptr && values != nullptr ? table->count : 0;
    for (int32_t i = 0; i < count && i < ScriptingArrayLength(keys) && i < ScriptingArrayLength(values); ++i)
    {
        KovraObject* key = ScriptingArrayGetElement(keys, i);
        KovraObject* value = ScriptingArrayGetElement(values, i);
        if (key == nullptr || ScriptingObjectGetClass(key) != types->string)
            ScriptingRaisePalvoException("%s", kInvalidUserInfo);
        if (value == nullptr)
            continue;
        PlatformUserInfoValue converted;
        if (!ValueFromManaged(value, converted))
            ScriptingRaisePalvoException("%s", kInvalidUserInfo);
        info.emplace_back(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(key)), converted);
    }
    return info;
}

// ---- ads
void ADBannerView_DestroyBanner(intptr_t view)
{
    if (view != 0 && s_Hooks.destroyBanner != nullptr)
        s_Hooks.destroyBanner(reinterpret_cast<void*>(view));
}

void ADInterstitialAd_DestroyInterstitial(intptr_t view)
{
    if (view != 0 && s_Hooks.destroyInterstitial != nullptr)
        s_Hooks.destroyInterstitial(reinterpret_cast<void*>(view));
}

// ---- LocalNotification
void LocalNotification_InitWrapper(PalvoEngine_iOS_LocalNotification* self)
{
    PalvoEngine_iOS_LocalNotification* receiver = ScriptingCheckNotNull(self);
    void* holder = s_Hooks.createLocalHolder != nullptr ? s_Hooks.createLocalHolder() : nullptr;
    Hold(holder, true);
    receiver->notificationWrapper = reinterpret_cast<intptr_t>(holder);
}

void LocalNotification_Destroy(PalvoEngine_iOS_LocalNotification* self)
{
    if (self == nullptr || self->notificationWrapper == 0)
        return;
    void* holder = reinterpret_cast<void*>(self->notificationWrapper);
    self->notificationWrapper = 0;
    if (Unhold(holder) && s_Hooks.destroyLocalHolder != nullptr)
        s_Hooks.destroyLocalHolder(holder);
}

double LocalNotification_GetFireDate(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    return n != nullptr ? n->fireDate : 0.0;
}

void LocalNotification_SetFireDate(PalvoEngine_iOS_LocalNotification* self, double seconds)
{
    if (PlatformLocalNotification* n = Local(self))
        n->fireDate = seconds;
}

System_String* LocalNotification_GetTimeZone(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    return n != nullptr ? NewStringOrNull(n->timeZone) : nullptr;
}

// A null name, or one the system does not know, sets none.
void LocalNotification_SetTimeZone(PalvoEngine_iOS_LocalNotification* self, System_String* name)
{
    PlatformLocalNotification* n = Local(self);
    if (n == nullptr)
        return;
    const std::optional<std::string> zone = Utf8OrNone(name);
    n->timeZone = zone && PlatformIsKnownTimeZone(*zone) ? zone : std::nullopt;
}

int32_t LocalNotification_GetRepeatInterval(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    return n != nullptr ? static_cast<int32_t>(n->repeatInterval) : 0;
}

void LocalNotification_SetRepeatInterval(PalvoEngine_iOS_LocalNotification* self, int32_t interval)
{
    if (PlatformLocalNotification* n = Local(self))
        n->repeatInterval = static_cast<uint32_t>(interval);
}

// Without a repeat calendar, the user's current calendar; 0 for an identifier outside the table.
int32_t LocalNotification_GetRepeatCalendar(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    if (n == nullptr || !n->repeatCalendar)
        return PlatformCurrentCalendarNumber();
    const int number = PlatformCalendarNumber(*n->repeatCalendar);
    return number >= 0 ? number : 0;
}

void LocalNotification_SetRepeatCalendar(PalvoEngine_iOS_LocalNotification* self, int32_t calendar)
{
    PlatformLocalNotification* n = Local(self);
    const char* identifier = PlatformCalendarIdentifier(calendar);
    if (n != nullptr && identifier != nullptr)
        n->repeatCalendar = std::string(identifier);
}

#define NOTIFICATION_TEXT(Name, field)                                                            \
    System_String* LocalNotification_Get##Name(PalvoEngine_iOS_LocalNotification* self)           \
    {                                                                                             \
        const PlatformLocalNotification* n = Local(self);                                         \
        return n != nullptr ? NewStringOrNull(n->field) : nullptr;                                \
    }                                                                                             \
    void LocalNotification_Set##Name(PalvoEngine_iOS_LocalNotification* self, System_String* text) \
    {                                                                                             \
        if (PlatformLocalNotification* n = Local(self))                                           \
            n->field = Utf8OrNone(text);                                                          \
    }
NOTIFICATION_TEXT(AlertBody, alertBody)
NOTIFICATION_TEXT(AlertAction, alertAction)
NOTIFICATION_TEXT(AlertLaunchImage, alertLaunchImage)
NOTIFICATION_TEXT(SoundName, soundName)
#undef NOTIFICATION_TEXT

int32_t LocalNotification_GetHasAction(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    return n != nullptr && n->hasAction ? 1 : 0;
}

void LocalNotification_SetHasAction(PalvoEngine_iOS_LocalNotification* self, int32_t hasAction)
{
    if (PlatformLocalNotification* n = Local(self))
        n->hasAction = hasAction != 0;
}

int32_t LocalNotification_GetBadgeNumber(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    return n != nullptr ? n->applicationIconBadgeNumber : 0;
}

void LocalNotification_SetBadgeNumber(PalvoEngine_iOS_LocalNotification* self, int32_t badge)
{
    if (PlatformLocalNotification* n = Local(self))
        n->applicationIconBadgeNumber = badge;
}

System_String* LocalNotification_GetDefaultSoundName()
{
    const char* name = s_Hooks.defaultSoundName != nullptr ? s_Hooks.defaultSoundName() : nullptr;
    return name != nullptr ? reinterpret_cast<System_String*>(ScriptingStringNew(name)) : nullptr;
}

KovraObject* LocalNotification_GetUserInfo(PalvoEngine_iOS_LocalNotification* self)
{
    const PlatformLocalNotification* n = Local(self);
    return n != nullptr ? DictionaryToManaged(n->userInfo) : nullptr;
}

void LocalNotification_SetUserInfo(PalvoEngine_iOS_LocalNotification* self, KovraObject* dictionary)
{
    PlatformLocalNotification* n = Local(self);
    if (n == nullptr)
        return;
    if (dictionary == nullptr)
    {
        n->userInfo.reset();
        return;
    }
    n->userInfo = ManagedToDictionary(dictionary);
}

// ---- RemoteNotification
void RemoteNotification_Destroy(PalvoEngine_iOS_RemoteNotification* self)
{
    if (self == nullptr || self->notificationWrapper == 0)
        return;
    void* holder = reinterpret_cast<void*>(self->notificationWrapper);
    self->notificationWrapper = 0;
    if (Unhold(holder) && s_Hooks.destroyRemoteHolder != nullptr)
        s_Hooks.destroyRemoteHolder(holder);
}

System_String* RemoteNotification_GetAlertBody(PalvoEngine_iOS_RemoteNotification* self)
{
    const PlatformRemoteNotification* n = Remote(self);
    return n != nullptr ? NewStringOrNull(n->alertBody) : nullptr;
}

int32_t RemoteNotification_GetHasAction(PalvoEngine_iOS_RemoteNotification* self)
{
    const PlatformRemoteNotification* n = Remote(self);
    return n != nullptr && n->hasAction ? 1 : 0;
}

int32_t RemoteNotification_GetBadgeNumber(PalvoEngine_iOS_RemoteNotification* self)
{
    const PlatformRemoteNotification* n = Remote(self);
    return n != nullptr ? n->applicationIconBadgeNumber : 0;
}

System_String* RemoteNotification_GetSoundName(PalvoEngine_iOS_RemoteNotification* self)
{
    const PlatformRemoteNotification* n = Remote(self);
    return n != nullptr ? NewStringOrNull(n->soundName) : nullptr;
}

KovraObject* RemoteNotification_GetUserInfo(PalvoEngine_iOS_RemoteNotification* self)
{
    const PlatformRemoteNotification* n = Remote(self);
    return n != nullptr ? DictionaryToManaged(n->userInfo) : nullptr;
}
}

NotificationHooks& GetNotificationHooks()
{
    return s_Hooks;
}

void HoldRemoteNotification(void* holder)
{
    Hold(holder, false);
}

void ReleaseNotificationsHeldByScripts()
{
    std::unordered_map<void*, bool> held;
    {
        std::lock_guard<std::mutex> lock(s_HeldLock);
        held.swap(s_Held);
    }
    for (const auto& entry : held)
    {
        if (entry.second && s_Hooks.destroyLocalHolder != nullptr)
            s_Hooks.destroyLocalHolder(entry.first);
        else if (!entry.second && s_Hooks.destroyRemoteHolder != nullptr)
            s_Hooks.destroyRemoteHolder(entry.first);
    }
}

void RegisterNotificationBindings()
{
    ScriptingAddInternalCall("PalvoEngine.iOS.ADBannerView::Native_DestroyBanner", PalvoEngine_iOS_ADBannerView_Native_DestroyBanner,
                             &ADBannerView_DestroyBanner);
    ScriptingAddInternalCall("PalvoEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial", PalvoEngine_iOS_ADInterstitialAd_Native_DestroyInterstitial,
                             &ADInterstitialAd_DestroyInterstitial);
#define LOCAL_CALL(name, cxx, function) ScriptingAddInternalCall("PalvoEngine.iOS.LocalNotification::" name, PalvoEngine_iOS_LocalNotification_##cxx, function)
    LOCAL_CALL("InitWrapper", InitWrapper, &LocalNotification_InitWrapper);
    LOCAL_CALL("Destroy", Destroy, &LocalNotification_Destroy);
    LOCAL_CALL("GetFireDate", GetFireDate, &LocalNotification_GetFireDate);
    LOCAL_CALL("SetFireDate", SetFireDate, &LocalNotification_SetFireDate);
    LOCAL_CALL("get_timeZone", get_timeZone, &LocalNotification_GetTimeZone);
    LOCAL_CALL("set_timeZone", set_timeZone, &LocalNotification_SetTimeZone);
    LOCAL_CALL("get_repeatInterval", get_repeatInterval, &LocalNotification_GetRepeatInterval);
    LOCAL_CALL("set_repeatInterval", set_repeatInterval, &LocalNotification_SetRepeatInterval);
    LOCAL_CALL("get_repeatCalendar", get_repeatCalendar, &LocalNotification_GetRepeatCalendar);
    LOCAL_CALL("set_repeatCalendar", set_repeatCalendar, &LocalNotification_SetRepeatCalendar);
    LOCAL_CALL("get_alertBody", get_alertBody, &LocalNotification_GetAlertBody);
    LOCAL_CALL("set_alertBody", set_alertBody, &LocalNotification_SetAlertBody);
    LOCAL_CALL("get_alertAction", get_alertAction, &LocalNotification_GetAlertAction);
    LOCAL_CALL("set_alertAction", set_alertAction, &LocalNotification_SetAlertAction);
    LOCAL_CALL("get_hasAction", get_hasAction, &LocalNotification_GetHasAction);
    LOCAL_CALL("set_hasAction", set_hasAction, &LocalNotification_SetHasAction);
    LOCAL_CALL("get_alertLaunchImage", get_alertLaunchImage, &LocalNotification_GetAlertLaunchImage);
    LOCAL_CALL("set_alertLaunchImage", set_alertLaunchImage, &LocalNotification_SetAlertLaunchImage);
    LOCAL_CALL("get_applicationIconBadgeNumber", get_applicationIconBadgeNumber, &LocalNotification_GetBadgeNumber);
    LOCAL_CALL("set_applicationIconBadgeNumber", set_applicationIconBadgeNumber, &LocalNotification_SetBadgeNumber);
    LOCAL_CALL("get_soundName", get_soundName, &LocalNotification_GetSoundName);
    LOCAL_CALL("set_soundName", set_soundName, &LocalNotification_SetSoundName);
    LOCAL_CALL("get_defaultSoundName", get_defaultSoundName, &LocalNotification_GetDefaultSoundName);
    LOCAL_CALL("get_userInfo", get_userInfo, &LocalNotification_GetUserInfo);
    LOCAL_CALL("set_userInfo", set_userInfo, &LocalNotification_SetUserInfo);
#undef LOCAL_CALL
#define REMOTE_CALL(name, cxx, function) \
    ScriptingAddInternalCall("PalvoEngine.iOS.RemoteNotification::" name, PalvoEngine_iOS_RemoteNotification_##cxx, function)
    REMOTE_CALL("Destroy", Destroy, &RemoteNotification_Destroy);
    REMOTE_CALL("get_alertBody", get_alertBody, &RemoteNotification_GetAlertBody);
    REMOTE_CALL("get_hasAction", get_hasAction, &RemoteNotification_GetHasAction);
    REMOTE_CALL("get_applicationIconBadgeNumber", get_applicationIconBadgeNumber, &RemoteNotification_GetBadgeNumber);
    REMOTE_CALL("get_soundName", get_soundName, &RemoteNotification_GetSoundName);
    REMOTE_CALL("get_userInfo", get_userInfo, &RemoteNotification_GetUserInfo);
#undef REMOTE_CALL
}

// ---- events the engine delivers by name: the display list and the ad events
namespace
{
void InvokeDeferredStaticMethod(const char*, const char* className, const char* method)
{
    const ScriptingMethod* target = GetCommonScriptingClasses().Method(className, method);
    if (target == nullptr)
        return;
    ScriptingInvocation invocation(target);
    invocation.Invoke();
}

// A managed array of the handles, handed to Display.RecreateDisplayList at once.
void RebuildDisplayList(const intptr_t* handles, int count)
{
    const ScriptingCoreTypes* types = CoreTypes();
    const ScriptingMethod* target = GetCommonScriptingClasses().Method("Display", "RecreateDisplayList");
    if (types == nullptr || types->intPtr == nullptr || target == nullptr)
        return;
    ScriptingArray* array = ScriptingArrayNew(types->intPtr, static_cast<int32_t>(sizeof(intptr_t)), count);
    for (int i = 0; i < count; ++i)
        *static_cast<intptr_t*>(ScriptingArrayElementAddress(array, i, static_cast<int32_t>(sizeof(intptr_t)))) = handles[i];
    ScriptingInvocation invocation(target);
    invocation.arguments.AddArray(array);
    invocation.Invoke();
}
}

void InstallPlatformEventScripting()
{
    SetDeferredStaticMethodInvoker(&InvokeDeferredStaticMethod);
    PalvoSetDisplayListRebuilder(&RebuildDisplayList);
}

void UninstallPlatformEventScripting()
{
    PalvoSetDisplayListRebuilder(nullptr);
    SetDeferredStaticMethodInvoker(nullptr);
}
