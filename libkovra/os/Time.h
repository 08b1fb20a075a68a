#pragma once
// Clocks (100-nanosecond ticks) and the local time-zone description.
#include <cstdint>
#include <string>

namespace kovra::os
{
constexpr int64_t kTicksPerSecond = 10000000;
// Ticks from 1 January of the year 1 to the Unix epoch.
constexpr int64_t kUnixEpochCalendarTicks = 621355968000000000LL;

class Time
{
public:
    // Milliseconds of a clock that never jumps, truncated to 32 bits; only differences matter.
    static uint32_t GetMonotonicMilliseconds();
    // Ticks since the year 1.
    static int64_t GetCalendarTicks();
    // Ticks since the Unix epoch; 0 when the clock cannot be read.
    static int64_t GetMonotonicTicks();
};

class TimeZone
{
public:
    // values: 0 daylight start, 1 daylight end (calendar ticks of local clock time), 2 standard
    // offset, 3 daylight delta (ticks); names: 0 standard, 1 daylight. Gives 1.
    static int GetTimeZoneData(int year, int64_t values[4], std::string names[2]);
};
}
