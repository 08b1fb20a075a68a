#pragma once

// The system's notifications, as the stand-in keeps them: a local notification's fields, and the
// record of a received remote one. Nothing is scheduled or delivered; no remote notification
// arrives (tests make them).

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A user-information value: text or a number of one of the system's encodings.
struct PlatformUserInfoValue
{
    enum Kind
    {
        kString,
        kBool,    // "c"
        kInt32,   // "i"
        kInt64,   // "q"
        kFloat,   // "f"
        kDouble,  // "d"
    };
    Kind kind = kString;
    std::string text;
    int64_t integer = 0;
    double real = 0.0;
};

typedef std::vector<std::pair<std::string, PlatformUserInfoValue>> PlatformUserInfo;

struct PlatformLocalNotification
{
    PlatformLocalNotification();
    ~PlatformLocalNotification();
    PlatformLocalNotification(const PlatformLocalNotification&) = delete;
    PlatformLocalNotification& operator=(const PlatformLocalNotification&) = delete;

    double fireDate = 0.0;  // seconds since 2001-01-01 00:00:00 UTC; 0 is none
    std::optional<std::string> timeZone;
    uint32_t repeatInterval = 0;  // calendar-unit bits
    std::optional<std::string> repeatCalendar;  // a calendar identifier of the table
    std::optional<std::string> alertBody;
    std::optional<std::string> alertAction;
    std::optional<std::string> alertLaunchImage;
    std::optional<std::string> soundName;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    std::optional<PlatformUserInfo> userInfo;
};

struct PlatformRemoteNotification
{
    std::string alertBody;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    std::string soundName;
    std::optional<PlatformUserInfo> userInfo;
};

// Local notifications alive now (tests see each released once).
int PlatformLiveLocalNotifications();

// The system's default sound name.
const char* PlatformDefaultNotificationSoundName();

// The calendar table: numbers 0 to 10 and their identifiers; null for a number outside it, -1 for
// an identifier outside it. The user's current calendar is the Gregorian one, number 0.
constexpr int kPlatformCalendarCount = 11;
const char* PlatformCalendarIdentifier(int number);
int PlatformCalendarNumber(const std::string& identifier);
int PlatformCurrentCalendarNumber();

// A time zone name the system knows: a name of the zone database or "UTC".
bool PlatformIsKnownTimeZone(const std::string& name);
