#pragma once
// The proleptic Gregorian calendar in days since 0001-01-01, shared by the dates and their text.
#include <cstdint>

namespace class_library_calendar
{
// Days since 0001-01-01 of a civil date of the years 1 to 9999.
inline int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Day 0 of era 0 is 0000-03-01, 306 days before 0001-01-01.
    return era * 146097 + dayOfEra - 306;
}

inline void CivilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day)
{
    const int64_t z = days + 306;
    const int64_t era = z / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = int32_t(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = int32_t(mp < 10 ? mp + 3 : mp - 9);
    year = int32_t(yearOfEra + era * 400 + (month <= 2));
}
}
