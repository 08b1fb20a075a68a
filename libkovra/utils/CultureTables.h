#pragma once
// The runtime's built-in culture data, generated at build time from ICU: a pool of UTF-8 strings
// addressed by 16-bit offsets (0 is the empty string), 167 culture records sorted by culture
// number, a name index sorted by lower-case name, and one date-time and one number format record
// per culture. Record layouts are the class library's.
#include <cstdint>

namespace kovra::utils
{
constexpr int kCultureCount = 167;

struct CultureRecord
{
    int16_t lcid;
    int16_t parentLcid;
    int16_t specificLcid;
    int16_t regionIndex;
    // name, display name, English name, third name, native name, Windows three-letter name,
    // ISO 639-2 name, ISO 639-1 name, territory
    uint16_t names[9];
    uint16_t reserved;
    int32_t calendarData[5];
    int16_t dateTimeFormatIndex;
    int16_t numberFormatIndex;
    // ANSI, EBCDIC, Mac and OEM code pages, list separator
    int32_t textData[5];
};
static_assert(sizeof(CultureRecord) == 72);

struct CultureNameEntry
{
    uint16_t name;
    uint16_t recordIndex;
};

struct DateTimeFormatRecord
{
    uint16_t fullDateTimePattern, longDatePattern, shortDatePattern, longTimePattern, shortTimePattern;
    uint16_t yearMonthPattern, monthDayPattern, amDesignator, pmDesignator;
    uint16_t dayNames[7], abbreviatedDayNames[7], monthNames[13], abbreviatedMonthNames[13];
    uint8_t calendarWeekRule, firstDayOfWeek;
    uint16_t dateSeparator, timeSeparator;
    uint16_t shortDatePatterns[14], longDatePatterns[8], shortTimePatterns[11], longTimePatterns[10];
};
static_assert(sizeof(DateTimeFormatRecord) == 190);

struct NumberFormatRecord
{
    uint16_t currencyDecimalSeparator, currencyGroupSeparator, percentDecimalSeparator, percentGroupSeparator;
    uint16_t numberDecimalSeparator, numberGroupSeparator, currencySymbol, percentSymbol, nanSymbol, perMilleSymbol;
    uint16_t negativeInfinitySymbol, positiveInfinitySymbol, negativeSign, positiveSign;
    int8_t currencyNegativePattern, currencyPositivePattern, percentNegativePattern, percentPositivePattern, numberNegativePattern;
    uint8_t currencyDecimalDigits, percentDecimalDigits, numberDecimalDigits;
    int32_t currencyGroupSizes[5], percentGroupSizes[5], numberGroupSizes[5];
};
static_assert(sizeof(NumberFormatRecord) == 96);

extern const char kCultureStrings[];
extern const CultureRecord kCultureRecords[kCultureCount];
extern const CultureNameEntry kCultureNameIndex[kCultureCount];
extern const DateTimeFormatRecord kDateTimeFormatRecords[kCultureCount];
extern const NumberFormatRecord kNumberFormatRecords[kCultureCount];
}
