/*
 * Reads the system clocks and describes a year's offset changes in the local time zone. The zone
 * data is found by probing: the code compares the offset from UTC day by day and narrows each
 * change to the minute.
 */
#include "libkovra/os/Time.h"

#include <ctime>
#include <sys/time.h>

namespace kovra::os
{
uint32_t Time::GetMonotonicMilliseconds()
{
    // The boot-time clock keeps counting through suspend and is not moved by clock changes.
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    uint64_t ms = uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
    // Wraps to 0 after 2^32 ms, about 49.7 days, so two readings are compared by unsigned
    // subtraction.
    return static_cast<uint32_t>(ms);
}

// Reads the wall clock in 100-ns units since 1970, so a clock change moves it; 0 means the read
// failed.
int64_t Time::GetMonotonicTicks()
{
    timeval now;
    if (gettimeofday(&now, nullptr) != 0)
        return 0;
    return int64_t(now.tv_sec) * kTicksPerSecond + int64_t(now.tv_usec) * 10;
}

int64_t Time::GetCalendarTicks() { return GetMonotonicTicks() + kUnixEpochCalendarTicks; }

namespace
{
std::string Abbreviation(time_t t)
{
    tm local;
    if (localtime_r(&t, &local) == nullptr)
        return std::string();
    char buffer[64];
    size_t n = strftime(buffer, sizeof(buffer), "%Z", &local);
    return std::string(buffer, n);
}

// Seconds east of UTC at t: t minus the instant whose local fields equal t's UTC fields.
long Offset(time_t t)
{
    tm utc, local;
    gmtime_r(&t, &utc);
    localtime_r(&t, &local);
    // Keeps mktime from shifting by the daylight hour. At UTC+2, noon UTC read as local noon is
    // 10:00 UTC, so the result is 7200.
    utc.tm_isdst = local.tm_isdst;
    return static_cast<long>(t - mktime(&utc));
}

int64_t LocalClockTicks(time_t utcSeconds, long offset)
{
    return (int64_t(utcSeconds) + offset) * kTicksPerSecond + kUnixEpochCalendarTicks;
}
}

int TimeZone::GetTimeZoneData(int year, int64_t values[4], std::string names[2])
{
    tzset();
    tm start{};
    start.tm_year = year - 1900;
    start.tm_mon = 0;
    start.tm_mday = 1;
    start.tm_isdst = -1;
    time_t t = (year < 1970 || year > 2037) ? time_t(-1) : mktime(&start);
    if (t == time_t(-1))
    {
        // On this path both names are today's abbreviation and values is not written.
        names[0] = names[1] = Abbreviation(time(nullptr));
        return 1;
    }

    long current = Offset(t);
    int changes = 0;
    for (int day = 0; day < 365 && changes < 2; ++day)
    {
        t += 86400;
        long offset = Offset(t);
        if (offset == current)
            continue;
        // The change lies within the last day: back by hours to the old offset, then forward by minutes.
        time_t probe = t;
        // With a change at 01:00 UTC and t at 23:00, the first loop stops at 00:00 and the second
        // at 01:00, the first minute with the new offset.
        while (Offset(probe) != current)
            probe -= 3600;
        while (Offset(probe) == current)
            probe += 60;
        if (changes == 0)
        {
            names[1] = Abbreviation(t);
            // Given on the local clock as it read before the change: 01:00 UTC at offset 3600 is
            // 02:00.
            values[0] = LocalClockTicks(probe, current);
            values[2] = int64_t(current) * kTicksPerSecond;
            values[3] = int64_t(offset - current) * kTicksPerSecond;
        }
        else
        {
            names[0] = Abbreviation(t);
            values[1] = LocalClockTicks(probe, current);
        }
        current = offset;
        ++changes;
    }
    if (changes == 0)
    {
        names[0] = names[1] = Abbreviation(t);
        values[0] = values[1] = values[3] = 0;
        values[2] = int64_t(current) * kTicksPerSecond;
    }
    return 1;
}
}
