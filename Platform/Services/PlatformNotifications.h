#pragma once

// The system's notifications, as the stand-in keeps them: a local notification's fields, the
// record of a received remote one, and what the application was told (received notifications, the
// device token, the registration error), kept for the life of the process. Nothing is scheduled
// or presented.

#include <atomic>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Services/PlatformSystemValue.h"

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
    std::optional<PlatformSystemValue> userInfo;  // a dictionary

    // A copy, as a received notification is kept.
    std::unique_ptr<PlatformLocalNotification> Copy() const;
};

struct PlatformRemoteNotification
{
    std::string alertBody;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    std::string soundName;
    std::optional<PlatformSystemValue> userInfo;  // every top-level entry but "aps"
};

// A payload dictionary as its record: "aps" gives the alert ("alert" a text, or a dictionary with
// "body" and "show-view"), the badge and the sound; every other top-level entry goes unchanged
// into the user information.
PlatformRemoteNotification ParseRemoteNotification(const PlatformSystemValue& payload);

// A local notification as a file describes it: a dictionary of any of "alertBody", "alertAction",
// "alertLaunchImage", "soundName", "timeZone", "repeatCalendar" (texts), "hasAction" (a boolean),
// "applicationIconBadgeNumber", "repeatInterval" (integers), "fireDate" (a date) and "userInfo" (a
// dictionary). False with a message naming the key of another type, or an unknown key.
bool PlatformLocalNotificationFromValue(const PlatformSystemValue& value, PlatformLocalNotification& notification, std::string& error);

// What the application delegate is told, in order of arrival.
void PalvoReceiveLocalNotification(const PlatformLocalNotification& notification);
void PalvoReceiveRemoteNotification(const PlatformSystemValue& payload);
void PalvoSetDeviceToken(const std::string& token);
// No description is stored as "unknown error".
void PalvoSetRemoteNotificationError(const char* description);
const std::vector<std::unique_ptr<PlatformLocalNotification>>& PlatformReceivedLocalNotifications();
const std::vector<PlatformRemoteNotification>& PlatformReceivedRemoteNotifications();
// Null before a registration succeeded.
const std::string* PlatformRemoteNotificationDeviceToken();
const std::string& PlatformRemoteNotificationRegistrationError();
// Tests start from nothing received.
void PlatformForgetReceivedNotifications();

// Local notifications alive now (tests see each released once).
int PlatformLiveLocalNotifications();

// The system's default sound name.
const char* PlatformDefaultNotificationSoundName();

// The calendar table: numbers 0 to 10 and their identifiers; null for a number outside it, -1 for
// an identifier outside it. Numbers 7 to 10 have identifiers only on system 4.0 and later. The
// user's current calendar is the Gregorian one, number 0.
constexpr int kPlatformCalendarCount = 11;
const char* PlatformCalendarIdentifier(int number);
int PlatformCalendarNumber(const std::string& identifier);
int PlatformCurrentCalendarNumber();

// A time zone name the system knows: a name of the zone database or "UTC".
bool PlatformIsKnownTimeZone(const std::string& name);
