/*
 * Keeps the notifications, device token and registration error that the application receives, and
 * turns dictionaries into notification records. Incoming local notifications are copied and remote
 * payloads are parsed on arrival; both then wait in file-wide lists until they are forgotten. The
 * lists, token and error have no lock and belong to the main thread, while the count of live local
 * notifications is atomic. The rest maps calendar numbers to identifiers, depending on the phone's
 * system version, and checks time zone names.
 */
#include "Platform/Services/PlatformNotifications.h"

#include <algorithm>
#include <cstdint>
#include <sys/stat.h>

#include "Platform/Application/SystemVersion.h"

namespace
{
// Relaxed order is enough because the number guards no other data. Received copies count as live
// too.
std::atomic<int> s_LiveLocalNotifications{0};

// Main thread only, like the delegate calls that fill them.
std::vector<std::unique_ptr<PlatformLocalNotification>> s_ReceivedLocal;
std::vector<PlatformRemoteNotification> s_ReceivedRemote;
// Null means no token has arrived, which an empty string couldn't tell from an empty token.
std::unique_ptr<std::string> s_DeviceToken;
std::string s_RegistrationError;

// Identifiers the running system has: the last four came with 4.0.
bool HasCalendar(int number)
{
    // Numbers 0 to 6 exist in every version; 7 to 10 need 4.0. On 3.2, number 7 ("roc") is
    // refused. The range test also protects the index into kCalendars.
    return number >= 0 && number < kPlatformCalendarCount && (number < 7 || PlatformCompareSystemVersions(PlatformGetPhoneSystemVersion(), "4.0") >= 0);
}

// The position is the calendar's number, so the order must not change and version-bound entries
// stay at the end.
const char* const kCalendars[kPlatformCalendarCount] = {
    "gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil", "japanese", "roc", "persian", "indian", "iso8601",
};
}

PlatformLocalNotification::PlatformLocalNotification()
{
    s_LiveLocalNotifications.fetch_add(1, std::memory_order_relaxed);
}

PlatformLocalNotification::~PlatformLocalNotification()
{
    s_LiveLocalNotifications.fetch_sub(1, std::memory_order_relaxed);
}

// Builds a new object through the constructor, so the copy is counted, then sets the fields one by
// one. A field added to the class must be added here as well, or received notifications lose it.
std::unique_ptr<PlatformLocalNotification> PlatformLocalNotification::Copy() const
{
    auto copy = std::make_unique<PlatformLocalNotification>();
    copy->fireDate = fireDate;
    copy->timeZone = timeZone;
    copy->repeatInterval = repeatInterval;
    copy->repeatCalendar = repeatCalendar;
    copy->alertBody = alertBody;
    copy->alertAction = alertAction;
    copy->alertLaunchImage = alertLaunchImage;
    copy->soundName = soundName;
    copy->hasAction = hasAction;
    copy->applicationIconBadgeNumber = applicationIconBadgeNumber;
    copy->userInfo = userInfo;
    return copy;
}

// Lenient: parts of an unexpected kind are skipped and leave the record's defaults. For {"aps":
// {"alert": "Hi"}, "id": 7} the body is "Hi" and the user info holds only "id".
PlatformRemoteNotification ParseRemoteNotification(const PlatformSystemValue& payload)
{
    PlatformRemoteNotification record;
    if (payload.kind != PlatformSystemValue::kDictionary)
        return record;
    // Keys and values are parallel lists; stopping at the shorter one avoids reading past either.
    for (size_t i = 0; i < payload.keys.size() && i < payload.items.size(); ++i)
    {
        const PlatformSystemValue& value = payload.items[i];
        if (payload.keys[i] != "aps")
        {
            // Created at the first key of the sender's own, so a payload with nothing but "aps"
            // has no user info at all, not an empty dictionary.
            if (!record.userInfo)
                record.userInfo = PlatformSystemValue::Dictionary();
            record.userInfo->Set(payload.keys[i], value);
            continue;
        }
        if (value.kind != PlatformSystemValue::kDictionary)
            continue;
        if (const PlatformSystemValue* alert = value.Find("alert"))
        {
            // An alert is either the text itself or a dictionary with the text under "body".
            if (alert->kind == PlatformSystemValue::kString)
                record.alertBody = alert->text;
            else if (alert->kind == PlatformSystemValue::kDictionary)
            {
                const PlatformSystemValue* body = alert->Find("body");
                if (body != nullptr && body->kind == PlatformSystemValue::kString)
                    record.alertBody = body->text;
                const PlatformSystemValue* showView = alert->Find("show-view");
                // Without a usable "show-view" the record keeps its default for hasAction.
                if (showView != nullptr && (showView->kind == PlatformSystemValue::kNumber || showView->kind == PlatformSystemValue::kString))
                    record.hasAction = showView->BoolValue();
            }
        }
        if (const PlatformSystemValue* badge = value.Find("badge"))
            record.applicationIconBadgeNumber = static_cast<int32_t>(badge->IntegerValue());
        const PlatformSystemValue* sound = value.Find("sound");
        if (sound != nullptr && sound->kind == PlatformSystemValue::kString)
            record.soundName = sound->text;
    }
    return record;
}

// Strict, unlike the remote parser: the first unknown key or wrong type ends it with an error.
// Earlier keys are already stored by then, so use the notification only when the result is true.
// Keys that are absent leave their fields as they were.
bool PlatformLocalNotificationFromValue(const PlatformSystemValue& value, PlatformLocalNotification& notification, std::string& error)
{
    if (value.kind != PlatformSystemValue::kDictionary)
    {
        error = "a local notification is a dictionary";
        return false;
    }
    // Pairs a key with the member it fills, so the six text keys share one branch and another
    // needs just a new row.
    struct Text
    {
        const char* key;
        std::optional<std::string> PlatformLocalNotification::*field;
    };
    static const Text kTexts[] = {
        {"alertBody", &PlatformLocalNotification::alertBody},         {"alertAction", &PlatformLocalNotification::alertAction},
        {"alertLaunchImage", &PlatformLocalNotification::alertLaunchImage}, {"soundName", &PlatformLocalNotification::soundName},
        {"timeZone", &PlatformLocalNotification::timeZone},           {"repeatCalendar", &PlatformLocalNotification::repeatCalendar},
    };
    for (size_t i = 0; i < value.keys.size() && i < value.items.size(); ++i)
    {
        const std::string& key = value.keys[i];
        const PlatformSystemValue& item = value.items[i];
        const auto text = std::find_if(std::begin(kTexts), std::end(kTexts), [&](const Text& t) { return key == t.key; });
        // A number with any other encoding is refused where an integer is expected, even if its
        // value is whole.
        const bool isInteger = item.kind == PlatformSystemValue::kNumber && item.encoding == "q";
        bool ok = true;
        if (text != std::end(kTexts))
        {
            ok = item.kind == PlatformSystemValue::kString;
            if (ok)
                notification.*(text->field) = item.text;
        }
        else if (key == "hasAction")
        {
            // Takes only numbers encoded as "c"; a 1 encoded as "q" is another type here.
            ok = item.kind == PlatformSystemValue::kNumber && item.encoding == "c";
            notification.hasAction = item.integer != 0;
        }
        else if (key == "applicationIconBadgeNumber")
        {
            // The range is tested on the wide value because the cast would alter it: 2147483648
            // doesn't fit and is reported as an error.
            ok = isInteger && item.integer >= INT32_MIN && item.integer <= INT32_MAX;
            notification.applicationIconBadgeNumber = static_cast<int32_t>(item.integer);
        }
        else if (key == "repeatInterval")
        {
            // Without the lower bound, -1 would turn into 4294967295.
            ok = isInteger && item.integer >= 0 && item.integer <= UINT32_MAX;
            notification.repeatInterval = static_cast<uint32_t>(item.integer);
        }
        else if (key == "fireDate")
        {
            ok = item.kind == PlatformSystemValue::kDate;
            notification.fireDate = item.real;
        }
        else if (key == "userInfo")
        {
            ok = item.kind == PlatformSystemValue::kDictionary;
            notification.userInfo = item;
        }
        else
        {
            // Refused, so that a misspelt key is noticed and not silently dropped.
            error = "unknown key '" + key + "'";
            return false;
        }
        if (!ok)
        {
            error = "'" + key + "' holds another type";
            return false;
        }
    }
    return true;
}

void PalvoReceiveLocalNotification(const PlatformLocalNotification& notification)
{
    // Stores a copy of its own, so the caller keeps its object and may change or destroy it
    // afterwards.
    s_ReceivedLocal.push_back(notification.Copy());
}

void PalvoReceiveRemoteNotification(const PlatformSystemValue& payload)
{
    s_ReceivedRemote.push_back(ParseRemoteNotification(payload));
}

void PalvoSetDeviceToken(const std::string& token)
{
    s_DeviceToken = std::make_unique<std::string>(token);
}

void PalvoSetRemoteNotificationError(const char* description)
{
    s_RegistrationError = description != nullptr ? description : "unknown error";
}

// Refers to the live list: later arrivals show up in it and forgetting empties it, so don't hold
// on to its elements across either.
const std::vector<std::unique_ptr<PlatformLocalNotification>>& PlatformReceivedLocalNotifications()
{
    return s_ReceivedLocal;
}

const std::vector<PlatformRemoteNotification>& PlatformReceivedRemoteNotifications()
{
    return s_ReceivedRemote;
}

const std::string* PlatformRemoteNotificationDeviceToken()
{
    // Null until a token arrives. The pointer dies when a new token is set or the received data is
    // forgotten.
    return s_DeviceToken.get();
}

const std::string& PlatformRemoteNotificationRegistrationError()
{
    return s_RegistrationError;
}

// Returns all four to their starting state. Destroying the stored copies also lowers the live
// count.
void PlatformForgetReceivedNotifications()
{
    s_ReceivedLocal.clear();
    s_ReceivedRemote.clear();
    s_DeviceToken.reset();
    s_RegistrationError.clear();
}

int PlatformLiveLocalNotifications()
{
    return s_LiveLocalNotifications.load(std::memory_order_relaxed);
}

const char* PlatformDefaultNotificationSoundName()
{
    return "default";
}

const char* PlatformCalendarIdentifier(int number)
{
    // Null for a number out of range and for a calendar the phone's version lacks.
    return HasCalendar(number) ? kCalendars[number] : nullptr;
}

int PlatformCalendarNumber(const std::string& identifier)
{
    // The inverse of PlatformCalendarIdentifier, with the same version test, so both agree on what
    // exists: before 4.0 "persian" gives -1, from 4.0 on it gives 8.
    for (int i = 0; i < kPlatformCalendarCount; ++i)
        if (HasCalendar(i) && identifier == kCalendars[i])
            return i;
    return -1;
}

int PlatformCurrentCalendarNumber()
{
    // The number of "gregorian" in kCalendars.
    return 0;
}

// Names are looked up in the zone database, never opened as paths of their own.
bool PlatformIsKnownTimeZone(const std::string& name)
{
    // Accepted without looking at the disk, so these two work even where no zone database is
    // installed.
    if (name == "UTC" || name == "GMT")
        return true;
    // The name is appended to a folder path below, so anything that could lead out of that folder
    // is refused before the disk is touched.
    if (name.empty() || name.size() > 64 || name[0] == '/' || name.find("..") != std::string::npos)
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_' || c == '-' || c == '+'))
            return false;
    struct stat st;
    const std::string path = "/usr/share/zoneinfo/" + name;
    // Folders such as "America" exist in the database but are not zones, hence the test for a
    // regular file. stat follows links, so a zone that is a link to another one counts.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
