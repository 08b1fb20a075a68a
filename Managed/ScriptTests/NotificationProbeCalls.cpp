// The notification probe's internal calls: what the application was told, bound to managed
// notifications, and their values printed as probe lines.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Platform/Services/PlatformNotifications.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlatformServiceScripting.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

namespace
{
void Emit(const std::string& text)
{
    ProbeLines().push_back("NotificationProbe " + text);
    std::printf("probe: NotificationProbe %s\n", text.c_str());
    std::fflush(stdout);
}

std::string Text(System_String* string)
{
    return string != nullptr ? ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(string)) : std::string("null");
}

const ScriptingCoreTypes& Types()
{
    return GetMonoManager().GetCoreTypes();
}

// A managed value as the probe prints it: texts quoted, lists in brackets, tables in braces with
// their keys sorted, a date as its ticks.
std::string Describe(KovraObject* object, int depth);

std::string DescribeTable(System_Collections_Hashtable* table, int depth)
{
    std::vector<std::pair<std::string, std::string>> entries;
    auto* keys = reinterpret_cast<ScriptingArray*>(table->keys);
    auto* values = reinterpret_cast<ScriptingArray*>(table->values);
    for (int32_t i = 0; keys != nullptr && values != nullptr && i < table->count && i < ScriptingArrayLength(keys); ++i)
    {
        KovraObject* key = ScriptingArrayGetElement(keys, i);
        entries.emplace_back(key != nullptr && ScriptingObjectGetClass(key) == Types().string ? Text(reinterpret_cast<System_String*>(key)) : Describe(key, depth + 1),
                             Describe(ScriptingArrayGetElement(values, i), depth + 1));
    }
    std::sort(entries.begin(), entries.end());
    std::string text;
    for (const auto& entry : entries)
        text += (text.empty() ? "" : " ") + entry.first + "=" + entry.second;
    return text;
}

std::string Describe(KovraObject* object, int depth)
{
    if (object == nullptr)
        return "null";
    if (depth > 8)
        return "...";
    const ScriptingCoreTypes& types = Types();
    ScriptingClass* klass = ScriptingObjectGetClass(object);
    void* value = klass != types.string ? ScriptingObjectUnbox(object) : nullptr;
    if (klass == types.string)
        return "'" + Text(reinterpret_cast<System_String*>(object)) + "'";
    if (klass == types.hashtable)
        return "{" + DescribeTable(reinterpret_cast<System_Collections_Hashtable*>(object), depth) + "}";
    if (klass == types.arrayList)
    {
        auto* list = reinterpret_cast<System_Collections_ArrayList*>(object);
        auto* items = reinterpret_cast<ScriptingArray*>(list->_items);
        std::string text = "[";
        for (int32_t i = 0; items != nullptr && i < list->_size && i < ScriptingArrayLength(items); ++i)
            text += (i > 0 ? "," : "") + Describe(ScriptingArrayGetElement(items, i), depth + 1);
        return text + "]";
    }
    if (klass == types.byteClass)
        return std::to_string(*static_cast<uint8_t*>(value));
    if (klass == types.int32)
        return std::to_string(*static_cast<int32_t*>(value));
    if (klass == types.int64)
        return std::to_string(*static_cast<int64_t*>(value));
    if (klass == types.boolean)
        return *static_cast<uint8_t*>(value) != 0 ? "True" : "False";
    if (klass == types.dateTime)
        return std::to_string(static_cast<System_DateTime*>(value)->ticks & 0x3FFFFFFFFFFFFFFFull);
    char number[32];
    if (klass == types.single)
        std::snprintf(number, sizeof(number), "%.9g", static_cast<double>(*static_cast<float*>(value)));
    else if (klass == types.doubleClass)
        std::snprintf(number, sizeof(number), "%.17g", *static_cast<double*>(value));
    else
        return ScriptingClassGetName(klass);
    return number;
}

int32_t RemoteCount()
{
    return static_cast<int32_t>(PlatformReceivedRemoteNotifications().size());
}

int32_t LocalCount()
{
    return static_cast<int32_t>(PlatformReceivedLocalNotifications().size());
}

void BindRemote(PalvoEngine_iOS_RemoteNotification* notification, int32_t index)
{
    const auto& received = PlatformReceivedRemoteNotifications();
    if (notification == nullptr || index < 0 || static_cast<size_t>(index) >= received.size() || notification->notificationWrapper != 0)
        return;
    auto* holder = new PlatformRemoteNotification(received[static_cast<size_t>(index)]);
    notification->notificationWrapper = reinterpret_cast<intptr_t>(holder);
    HoldRemoteNotification(holder);
}

// The object's own notification takes the received one's values.
void BindLocal(PalvoEngine_iOS_LocalNotification* notification, int32_t index)
{
    const auto& received = PlatformReceivedLocalNotifications();
    if (notification == nullptr || index < 0 || static_cast<size_t>(index) >= received.size() || notification->notificationWrapper == 0)
        return;
    const NotificationHooks& hooks = GetNotificationHooks();
    PlatformLocalNotification* own = hooks.localNotification != nullptr ? hooks.localNotification(reinterpret_cast<void*>(notification->notificationWrapper)) : nullptr;
    if (own == nullptr)
        return;
    const PlatformLocalNotification& from = *received[static_cast<size_t>(index)];
    own->alertBody = from.alertBody;
    own->applicationIconBadgeNumber = from.applicationIconBadgeNumber;
    own->userInfo = from.userInfo;
}

KovraArray* DeviceToken()
{
    const std::string* token = PlatformRemoteNotificationDeviceToken();
    if (token == nullptr)
        return nullptr;
    ScriptingArray* array = ScriptingArrayNew(Types().byteClass, 1, static_cast<int32_t>(token->size()));
    for (size_t i = 0; i < token->size(); ++i)
        *static_cast<uint8_t*>(ScriptingArrayElementAddress(array, static_cast<int32_t>(i), 1)) = static_cast<uint8_t>((*token)[i]);
    return reinterpret_cast<KovraArray*>(array);
}

System_String* RegistrationError()
{
    const std::string& error = PlatformRemoteNotificationRegistrationError();
    return reinterpret_cast<System_String*>(ScriptingStringNewWithLength(error.data(), static_cast<int32_t>(error.size())));
}

std::string Info(KovraObject* info)
{
    if (info == nullptr || ScriptingObjectGetClass(info) != Types().hashtable)
        return Describe(info, 0);
    return DescribeTable(reinterpret_cast<System_Collections_Hashtable*>(info), 0);
}

void PrintRemote(int32_t number, System_String* alert, int32_t hasAction, int32_t badge, System_String* sound, KovraObject* info)
{
    Emit("remote " + std::to_string(number) + ": alert '" + Text(alert) + "' action " + (hasAction != 0 ? "True" : "False") + " badge " +
         std::to_string(badge) + " sound '" + Text(sound) + "' info " + Info(info));
}

void PrintLocal(int32_t number, System_String* alert, int32_t badge, KovraObject* info)
{
    Emit("local " + std::to_string(number) + ": alert '" + Text(alert) + "' badge " + std::to_string(badge) + " info " + Info(info));
}

void PrintToken(KovraArray* token, System_String* error)
{
    std::string hex;
    auto* array = reinterpret_cast<ScriptingArray*>(token);
    static const char kDigits[] = "0123456789abcdef";
    for (int32_t i = 0; array != nullptr && i < ScriptingArrayLength(array); ++i)
    {
        const uint8_t byte = *static_cast<uint8_t*>(ScriptingArrayElementAddress(array, i, 1));
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    Emit("token " + (array != nullptr ? hex : std::string("null")) + " error '" + Text(error) + "'");
}

void PrintOpened()
{
    ProbeLines().push_back("URLProbe opened");
    std::printf("probe: URLProbe opened\n");
    std::fflush(stdout);
}

// The probe's ads, made and released through the application layer's hooks.
void* s_Banner;
void* s_Interstitial;

void EmitAd(const std::string& text)
{
    ProbeLines().push_back("AdProbe " + text);
    std::printf("probe: AdProbe %s\n", text.c_str());
    std::fflush(stdout);
}

void CreateAds()
{
    const NotificationHooks& hooks = GetNotificationHooks();
    if (hooks.createBanner == nullptr || hooks.createInterstitial == nullptr || s_Banner != nullptr)
        return;
    s_Banner = hooks.createBanner(1, 0);
    s_Interstitial = hooks.createInterstitial(false);
}

void ShowBanner()
{
    if (s_Banner != nullptr && GetNotificationHooks().showBanner != nullptr)
        GetNotificationHooks().showBanner(s_Banner, true);
    EmitAd(s_Banner != nullptr ? "banner shown" : "no banner");
}

void ShowInterstitial()
{
    if (s_Interstitial != nullptr && GetNotificationHooks().showInterstitial != nullptr)
        GetNotificationHooks().showInterstitial(s_Interstitial);
    EmitAd(s_Interstitial != nullptr ? "interstitial shown" : "no interstitial");
}

void DestroyAds()
{
    const NotificationHooks& hooks = GetNotificationHooks();
    if (s_Banner != nullptr && hooks.destroyBanner != nullptr)
        hooks.destroyBanner(s_Banner);
    if (s_Interstitial != nullptr && hooks.destroyInterstitial != nullptr)
        hooks.destroyInterstitial(s_Interstitial);
    s_Banner = s_Interstitial = nullptr;
}

void PrintAdEvent(int32_t kind)
{
    static const char* const kNames[] = {"banner clicked", "banner loaded", "banner failed", "interstitial loaded", "interstitial viewed"};
    EmitAd(kind >= 0 && kind < 5 ? kNames[kind] : "unknown event");
}

void RegisterNotificationProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.AdProbe::CreateAds", ScriptTests_AdProbe_CreateAds, &CreateAds);
    ScriptingAddInternalCall("ScriptTests.AdProbe::ShowBanner", ScriptTests_AdProbe_ShowBanner, &ShowBanner);
    ScriptingAddInternalCall("ScriptTests.AdProbe::ShowInterstitial", ScriptTests_AdProbe_ShowInterstitial, &ShowInterstitial);
    ScriptingAddInternalCall("ScriptTests.AdProbe::DestroyAds", ScriptTests_AdProbe_DestroyAds, &DestroyAds);
    ScriptingAddInternalCall("ScriptTests.AdProbe::PrintEvent", ScriptTests_AdProbe_PrintEvent, &PrintAdEvent);
    ScriptingAddInternalCall("ScriptTests.URLProbe::PrintOpened", ScriptTests_URLProbe_PrintOpened, &PrintOpened);
#define PROBE_CALL(name, function) ScriptingAddInternalCall("ScriptTests.NotificationProbe::" #name, ScriptTests_NotificationProbe_##name, &function)
    PROBE_CALL(RemoteCount, RemoteCount);
    PROBE_CALL(LocalCount, LocalCount);
    PROBE_CALL(BindRemote, BindRemote);
    PROBE_CALL(BindLocal, BindLocal);
    PROBE_CALL(DeviceToken, DeviceToken);
    PROBE_CALL(RegistrationError, RegistrationError);
    PROBE_CALL(PrintRemote, PrintRemote);
    PROBE_CALL(PrintLocal, PrintLocal);
    PROBE_CALL(PrintToken, PrintToken);
#undef PROBE_CALL
}

EngineCallRegistrar s_NotificationProbeCalls(&RegisterNotificationProbeCalls);
}  // namespace
