#include "Platform/Services/PlatformNotifications.h"

#include <sys/stat.h>

namespace
{
std::atomic<int> s_LiveLocalNotifications{0};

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
    return number >= 0 && number < kPlatformCalendarCount ? kCalendars[number] : nullptr;
}

int PlatformCalendarNumber(const std::string& identifier)
{
    for (int i = 0; i < kPlatformCalendarCount; ++i)
        if (identifier == kCalendars[i])
            return i;
    return -1;
}

int PlatformCurrentCalendarNumber()
{
    return 0;
}

// Names are looked up in the zone database, never opened as paths of their own.
bool PlatformIsKnownTimeZone(const std::string& name)
{
    if (name == "UTC" || name == "GMT")
        return true;
    if (name.empty() || name.size() > 64 || name[0] == '/' || name.find("..") != std::string::npos)
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_' || c == '-' || c == '+'))
            return false;
    struct stat st;
    const std::string path = "/usr/share/zoneinfo/" + name;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
