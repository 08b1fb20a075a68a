/*
 * Checks the calls that fill culture records, report time zone rules and read the clock, by
 * running them directly on managed objects. A culture object is first filled by number, name or
 * process locale, and the format calls then derive date and number formats from that same object,
 * so their order matters. Tests that depend on environment variables replace them through
 * ScopedVariable, which puts the old values back before the next case. Expected values are literal
 * data for fixed cultures, zones and years.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "KovraSet/Ids.h"
#include "Tests/Kovra/ClassLibrary/ClassLibraryTestSupport.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace classlib_tests;
using kovra_vm_tests::Raised;
using kovra_vm_tests::RaisedBy;
namespace culture = mscorlib::System::Globalization::CultureInfo;

namespace
{
    using CultureCalls = RuntimeTest;

    // No constructor is called here, so the tests rely on a fill call to set the fields they read.
    System_Globalization_CultureInfo* NewCulture()
    {
        return reinterpret_cast<System_Globalization_CultureInfo*>(
            kovra::vm::Object::New(kovra::vm::translated::ClassOf(kovra::ids::kType_System_Globalization_CultureInfo)));
    }

    // Sets or removes an environment variable for the life of the object.
    class ScopedVariable
    {
    public:
        // A null value removes the variable. The name is kept as a pointer and used again by the
        // destructor, so it must outlive the object; the callers pass literals.
        ScopedVariable(const char* name, const char* value) : m_Name(name)
        {
            // getenv points into the environment, which setenv may overwrite, so the old value is
            // copied before the change. If the variable was absent, m_Old stays without a value
            // and the destructor unsets the name again.
            if (const char* old = std::getenv(name)) m_Old = old;
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
        ~ScopedVariable()
        {
            if (m_Old) ::setenv(m_Name, m_Old->c_str(), 1);
            else ::unsetenv(m_Name);
        }
        // A copy would restore the variable a second time, possibly after another object had
        // changed it.
        ScopedVariable(const ScopedVariable&) = delete;
        ScopedVariable& operator=(const ScopedVariable&) = delete;

    private:
        const char* m_Name;
        std::optional<std::string> m_Old;
    };

    TEST_F(CultureCalls, ByNumberAndName)
    {
        System_Globalization_CultureInfo* c = NewCulture();
        ASSERT_EQ(culture::FillFromCultureNumber(c, 1031), 1);
        EXPECT_EQ(Utf8(c->m_name), "de-DE");
        // 1031 is 0x407, and the parent 7 is its low ten bits. German (Germany) is already a
        // specific culture, so specific_lcid repeats 1031.
        EXPECT_EQ(c->parent_lcid, 7);
        EXPECT_EQ(c->specific_lcid, 1031);
        EXPECT_EQ(Utf8(c->iso2lang), "de");
        EXPECT_EQ(Utf8(c->iso3lang), "deu");
        EXPECT_EQ(Utf8(c->territory), "DE");
        EXPECT_EQ(Utf8(c->win3lang), "DEU");
        EXPECT_EQ(culture::FillFromCultureNumber(c, 0x7F), 0);  // the invariant culture is the class library's own
        EXPECT_EQ(culture::FillFromCultureNumber(c, 12345), 0);

        System_Globalization_CultureInfo* en = NewCulture();
        EXPECT_EQ(culture::FillFromCultureName(en, Text("en-US")), 0);  // the index holds lower-case names
        ASSERT_EQ(culture::FillFromCultureName(en, Text("en-us")), 1);
        EXPECT_EQ(en->cultureID, 1033);
        EXPECT_EQ(Utf8(en->displayname), "English (United States)");
        EXPECT_EQ(Utf8(en->englishname), "English (United States)");
        EXPECT_EQ(Utf8(en->icu_name), "English (United States)");
        EXPECT_EQ(Utf8(en->win3lang), "ENU");
        EXPECT_EQ(Utf8(en->iso3lang), "eng");
        // textinfo_data is a raw address, read here as five consecutive int32_t values; the last
        // one is the character code of the comma, 44.
        const auto* text = reinterpret_cast<const int32_t*>(en->textinfo_data);
        EXPECT_EQ(std::vector<int32_t>(text, text + 5), (std::vector<int32_t>{1252, 37, 10000, 437, ','}));

        System_Globalization_CultureInfo* neutral = NewCulture();
        ASSERT_EQ(culture::FillFromCultureName(neutral, Text("zh-chs")), 1);
        EXPECT_EQ(neutral->cultureID, 4);
        // A neutral culture leads to a specific one: 4 gives 0x804, whose low ten bits are again
        // 4.
        EXPECT_EQ(neutral->specific_lcid, 0x804);
        EXPECT_EQ(Utf8(neutral->territory), "");
    }

    TEST_F(CultureCalls, FormatsOfEnUs)
    {
        System_Globalization_CultureInfo* en = NewCulture();
        ASSERT_EQ(culture::FillFromCultureNumber(en, 1033), 1);
        // Set before the fills, because the date format object is expected to take over the
        // culture's read-only flag.
        en->m_isReadOnly = true;
        culture::FillDateTimeFormat(en);
        culture::FillNumberFormat(en);
        auto* dt = reinterpret_cast<System_Globalization_DateTimeFormatInfo*>(en->dateTimeInfo);
        ASSERT_NE(dt, nullptr);
        EXPECT_TRUE(dt->readOnly);
        EXPECT_EQ(Utf8(dt->fullDateTimePattern), "dddd, MMMM dd, yyyy h:mm:ss tt");
        EXPECT_EQ(Utf8(dt->longDatePattern), "dddd, MMMM dd, yyyy");
        EXPECT_EQ(Utf8(dt->shortDatePattern), "M/d/yyyy");
        EXPECT_EQ(Utf8(dt->longTimePattern), "h:mm:ss tt");
        EXPECT_EQ(Utf8(dt->shortTimePattern), "h:mm tt");
        EXPECT_EQ(Utf8(dt->yearMonthPattern), "MMMM, yyyy");
        EXPECT_EQ(Utf8(dt->monthDayPattern), "MMMM d");
        EXPECT_EQ(Utf8(dt->amDesignator), "AM");
        EXPECT_EQ(Utf8(dt->pmDesignator), "PM");
        EXPECT_EQ(Utf8(dt->dateSeparator), "/");
        EXPECT_EQ(Utf8(dt->timeSeparator), ":");
        EXPECT_EQ(dt->firstDayOfWeek, 0);
        EXPECT_EQ(dt->calendarWeekRule, 0);
        EXPECT_EQ(StringsOf(dt->dayNames), (std::vector<std::string>{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
        const std::vector<std::string> months = StringsOf(dt->monthNames);
        // One entry more than this calendar has months. The size is asserted first so that indexes
        // 11 and 12 are valid.
        ASSERT_EQ(months.size(), 13u);
        EXPECT_EQ(months[0], "January");
        EXPECT_EQ(months[11], "December");
        EXPECT_EQ(months[12], "");
        EXPECT_EQ(StringsOf(dt->abbreviatedMonthNames)[8], "Sep");
        EXPECT_EQ(StringsOf(dt->allShortDatePatterns)[0], "M/d/yyyy");

        auto* nf = reinterpret_cast<System_Globalization_NumberFormatInfo*>(en->numInfo);
        ASSERT_NE(nf, nullptr);
        EXPECT_EQ(Utf8(nf->currencyDecimalSeparator), ".");
        EXPECT_EQ(Utf8(nf->currencyGroupSeparator), ",");
        EXPECT_EQ(Utf8(nf->currencySymbol), "$");
        EXPECT_EQ(Utf8(nf->percentSymbol), "%");
        EXPECT_EQ(Utf8(nf->nanSymbol), "NaN");
        EXPECT_EQ(Utf8(nf->negativeInfinitySymbol), "-Infinity");
        EXPECT_EQ(Utf8(nf->positiveInfinitySymbol), "Infinity");
        EXPECT_EQ(Utf8(nf->negativeSign), "-");
        EXPECT_EQ(Utf8(nf->positiveSign), "+");
        EXPECT_EQ(nf->currencyNegativePattern, 0);
        EXPECT_EQ(nf->currencyPositivePattern, 0);
        EXPECT_EQ(nf->numberNegativePattern, 1);
        EXPECT_EQ(nf->currencyDecimalDigits, 2);
        // The last size repeats for the groups further left, so a single 3 turns 1234567 into
        // 1,234,567.
        EXPECT_EQ(ElementsOf<int32_t>(nf->currencyGroupSizes), (std::vector<int32_t>{3}));
        EXPECT_EQ(ElementsOf<int32_t>(nf->numberGroupSizes), (std::vector<int32_t>{3}));

        // German from ICU: a decimal comma and Monday first.
        System_Globalization_CultureInfo* de = NewCulture();
        ASSERT_EQ(culture::FillFromCultureNumber(de, 1031), 1);
        culture::FillNumberFormat(de);
        culture::FillDateTimeFormat(de);
        EXPECT_EQ(Utf8(reinterpret_cast<System_Globalization_NumberFormatInfo*>(de->numInfo)->numberDecimalSeparator), ",");
        EXPECT_EQ(reinterpret_cast<System_Globalization_DateTimeFormatInfo*>(de->dateTimeInfo)->firstDayOfWeek, 1);
        EXPECT_EQ(StringsOf(reinterpret_cast<System_Globalization_DateTimeFormatInfo*>(de->dateTimeInfo)->monthNames)[2], "März");
        // a negative index fills nothing
        System_Globalization_CultureInfo* none = NewCulture();
        none->datetime_index = -1;
        none->number_index = -1;
        culture::FillDateTimeFormat(none);
        culture::FillNumberFormat(none);
        EXPECT_EQ(none->dateTimeInfo, nullptr);
        EXPECT_EQ(none->numInfo, nullptr);
    }

    TEST_F(CultureCalls, ProcessLocale)
    {
        struct Case
        {
            const char* lcAll;
            const char* lang;
            int32_t answer;
            int32_t lcid;
        };
        // LC_ALL wins over LANG: the sv_SE row gives 1053 although LANG names German. What follows
        // '.' or '@' is ignored, so en_US@euro is 1033, and a language alone is enough, as fr
        // gives 1036.
        const Case cases[] = {
            {nullptr, "de_DE.UTF-8", 1, 1031},
            {nullptr, "fr", 1, 1036},
            {nullptr, "en_US@euro", 1, 1033},
            {nullptr, "pt_BR.ISO-8859-1@x", 1, 1046},
            {"sv_SE.UTF-8", "de_DE.UTF-8", 1, 1053},
            {nullptr, "C", 0, 0},
            {nullptr, "xx_YY", 0, 0},
            {"/etc/locale", nullptr, 0, 0},
        };
        for (const Case& c : cases)
        {
            ScopedVariable all("LC_ALL", c.lcAll);
            ScopedVariable lang("LANG", c.lang);
            // A new object for each case, so flags set by an earlier case can't satisfy the
            // checks.
            System_Globalization_CultureInfo* info = NewCulture();
            EXPECT_EQ(culture::FillFromProcessLocale(info), c.answer) << (c.lang ? c.lang : "");
            EXPECT_EQ(info->cultureID, c.lcid) << (c.lang ? c.lang : "");
            // xx_YY has the form of a locale but matches no culture: the call answers 0 and
            // cultureID stays 0, yet both flags are set. The flags therefore don't tell whether a
            // culture was found.
            if (c.answer || std::string(c.lang ? c.lang : "") == "xx_YY")
            {
                EXPECT_TRUE(info->m_isReadOnly);
                EXPECT_TRUE(info->m_useUserOverride);
            }
            else EXPECT_FALSE(info->m_isReadOnly);  // "C" and names with '/' are no locale: nothing changes
        }
    }

    TEST_F(CultureCalls, TimeZoneRules)
    {
        namespace zone = mscorlib::System::TimeZoneRules;
        struct Case
        {
            const char* tz;
            int32_t year;
            std::vector<int64_t> data;  // empty: not compared
            std::vector<std::string> names;
        };
        // The four numbers are start, end, base offset and change, in ticks of 100 ns. For Berlin
        // in 2015 the start is 29 March 02:00 and the end 25 October 03:00, each in the local time
        // that applied before the switch, and 36000000000 is one hour. Tokyo has no change, so
        // only its nine hours, 324000000000, appear. Sydney's swapped form shows eleven hours and
        // a change of minus one.
        const Case cases[] = {
            {"Europe/Berlin", 2015, {635631912000000000, 635813388000000000, 36000000000, 36000000000}, {"CET", "CEST"}},
            {"Asia/Tokyo", 2015, {0, 0, 324000000000, 0}, {"JST", "JST"}},
            // a southern zone meets the April change first: names and start/end come out swapped
            {"Australia/Sydney", 2015, {635637996000000000, 635795208000000000, 396000000000, -36000000000}, {"AEDT", "AEST"}},
            {"Europe/Berlin", 1969, {0, 0, 0, 0}, {"CET", "CET"}},
            {"Europe/Berlin", 2038, {0, 0, 0, 0}, {"CET", "CET"}},
        };
        for (const Case& c : cases)
        {
            ScopedVariable tz("TZ", c.tz);
            // The C library takes over a new TZ when tzset is called; without it the previous
            // case's zone could stay in effect.
            tzset();
            KovraArray* data = nullptr;
            KovraArray* names = nullptr;
            EXPECT_EQ(zone::GetYearRules(c.year, &data, &names), 1);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(ElementsOf<int64_t>(data), c.data) << c.tz << " " << c.year;
            EXPECT_EQ(StringsOf(names), c.names) << c.tz << " " << c.year;
        }
        // The last ScopedVariable has put TZ back by now, and this makes the C library follow.
        tzset();
        KovraArray* data = nullptr;
        // Each output pointer is null in turn, with data serving as the valid other one, so both
        // need their own check.
        EXPECT_EQ(RaisedBy([&] { zone::GetYearRules(2015, nullptr, &data); }).type, "System.ArgumentNullException");
        EXPECT_EQ(RaisedBy([&] { zone::GetYearRules(2015, &data, nullptr); }).type, "System.ArgumentNullException");
    }

    TEST_F(CultureCalls, Clock)
    {
        const int64_t utc = mscorlib::System::DateTime::GetUtcTicks();
        const int64_t unix = mscorlib::System::DateTime::GetUnixEpochTicks();
        EXPECT_GT(utc, 635000000000000000);  // after 2013
        // 621355968000000000 is the number of ticks from year 1 to 1970. The clock is read twice
        // in a row, so the values may lie up to 10000000 ticks, one second, apart. The subtraction
        // is done in int64_t, before the conversion to double can lose digits.
        EXPECT_NEAR(double(utc - 621355968000000000), double(unix), 10000000.0);
    }
}
