// kovra-culturegen OUT.cpp: writes the runtime's culture tables (libkovra/utils/CultureTables.h)
// from ICU's locale data. Names, ISO codes, day and month names, patterns, separators and symbols
// come from ICU (patterns turned into the class library's letters); culture numbers, Windows
// three-letter names and code pages are typed here; en-US keeps the class library's own values.
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/decimfmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libkovra/utils/CultureTables.h"

using kovra::utils::CultureRecord;
using kovra::utils::DateTimeFormatRecord;
using kovra::utils::NumberFormatRecord;

namespace
{
    struct Culture
    {
        const char* name;
        int lcid;
        const char* windowsName;
    };

    // In culture-number order.
    const Culture kCultures[] = {
        {"ar", 0x01, "ARA"}, {"bg", 0x02, "BGR"}, {"ca", 0x03, "CAT"}, {"zh-CHS", 0x04, "CHS"}, {"cs", 0x05, "CSY"}, {"da", 0x06, "DAN"},
        {"de", 0x07, "DEU"}, {"el", 0x08, "ELL"}, {"en", 0x09, "ENU"}, {"es", 0x0A, "ESP"}, {"fi", 0x0B, "FIN"}, {"fr", 0x0C, "FRA"},
        {"he", 0x0D, "HEB"}, {"hu", 0x0E, "HUN"}, {"is", 0x0F, "ISL"}, {"it", 0x10, "ITA"}, {"ja", 0x11, "JPN"}, {"ko", 0x12, "KOR"},
        {"nl", 0x13, "NLD"}, {"no", 0x14, "NOR"}, {"pl", 0x15, "PLK"}, {"pt", 0x16, "PTB"}, {"ro", 0x18, "ROM"}, {"ru", 0x19, "RUS"},
        {"hr", 0x1A, "HRV"}, {"sk", 0x1B, "SKY"}, {"sq", 0x1C, "SQI"}, {"sv", 0x1D, "SVE"}, {"th", 0x1E, "THA"}, {"tr", 0x1F, "TRK"},
        {"id", 0x21, "IND"}, {"uk", 0x22, "UKR"}, {"be", 0x23, "BEL"}, {"sl", 0x24, "SLV"}, {"et", 0x25, "ETI"}, {"lv", 0x26, "LVI"},
        {"lt", 0x27, "LTH"}, {"fa", 0x29, "FAR"}, {"vi", 0x2A, "VIT"}, {"hy", 0x2B, "HYE"}, {"eu", 0x2D, "EUQ"}, {"mk", 0x2F, "MKI"},
        {"af", 0x36, "AFK"}, {"ka", 0x37, "KAT"}, {"fo", 0x38, "FOS"}, {"hi", 0x39, "HIN"}, {"sw", 0x41, "SWK"}, {"gu", 0x47, "GUJ"},
        {"ta", 0x49, "TAM"}, {"te", 0x4A, "TEL"}, {"kn", 0x4B, "KAN"}, {"mr", 0x4E, "MAR"}, {"gl", 0x56, "GLC"}, {"kok", 0x57, "KNK"},
        {"ar-SA", 0x401, "ARA"}, {"bg-BG", 0x402, "BGR"}, {"ca-ES", 0x403, "CAT"}, {"zh-TW", 0x404, "CHT"}, {"cs-CZ", 0x405, "CSY"},
        {"da-DK", 0x406, "DAN"}, {"de-DE", 0x407, "DEU"}, {"el-GR", 0x408, "ELL"}, {"en-US", 0x409, "ENU"}, {"fi-FI", 0x40B, "FIN"},
        {"fr-FR", 0x40C, "FRA"}, {"he-IL", 0x40D, "HEB"}, {"hu-HU", 0x40E, "HUN"}, {"is-IS", 0x40F, "ISL"}, {"it-IT", 0x410, "ITA"},
        {"ja-JP", 0x411, "JPN"}, {"ko-KR", 0x412, "KOR"}, {"nl-NL", 0x413, "NLD"}, {"nb-NO", 0x414, "NOR"}, {"pl-PL", 0x415, "PLK"},
        {"pt-BR", 0x416, "PTB"}, {"ro-RO", 0x418, "ROM"}, {"ru-RU", 0x419, "RUS"}, {"hr-HR", 0x41A, "HRV"}, {"sk-SK", 0x41B, "SKY"},
        {"sq-AL", 0x41C, "SQI"}, {"sv-SE", 0x41D, "SVE"}, {"th-TH", 0x41E, "THA"}, {"tr-TR", 0x41F, "TRK"}, {"id-ID", 0x421, "IND"},
        {"uk-UA", 0x422, "UKR"}, {"be-BY", 0x423, "BEL"}, {"sl-SI", 0x424, "SLV"}, {"et-EE", 0x425, "ETI"}, {"lv-LV", 0x426, "LVI"},
        {"lt-LT", 0x427, "LTH"}, {"fa-IR", 0x429, "FAR"}, {"vi-VN", 0x42A, "VIT"}, {"hy-AM", 0x42B, "HYE"}, {"eu-ES", 0x42D, "EUQ"},
        {"mk-MK", 0x42F, "MKI"}, {"af-ZA", 0x436, "AFK"}, {"ka-GE", 0x437, "KAT"}, {"fo-FO", 0x438, "FOS"}, {"hi-IN", 0x439, "HIN"},
        {"sw-KE", 0x441, "SWK"}, {"gu-IN", 0x447, "GUJ"}, {"ta-IN", 0x449, "TAM"}, {"te-IN", 0x44A, "TEL"}, {"kn-IN", 0x44B, "KAN"},
        {"mr-IN", 0x44E, "MAR"}, {"gl-ES", 0x456, "GLC"}, {"kok-IN", 0x457, "KNK"}, {"ar-IQ", 0x801, "ARI"}, {"zh-CN", 0x804, "CHS"},
        {"de-CH", 0x807, "DES"}, {"en-GB", 0x809, "ENG"}, {"es-MX", 0x80A, "ESM"}, {"fr-BE", 0x80C, "FRB"}, {"it-CH", 0x810, "ITS"},
        {"nl-BE", 0x813, "NLB"}, {"nn-NO", 0x814, "NON"}, {"pt-PT", 0x816, "PTG"}, {"sv-FI", 0x81D, "SVF"}, {"ar-EG", 0xC01, "ARE"},
        {"zh-HK", 0xC04, "ZHH"}, {"de-AT", 0xC07, "DEA"}, {"en-AU", 0xC09, "ENA"}, {"es-ES", 0xC0A, "ESN"}, {"fr-CA", 0xC0C, "FRC"},
        {"ar-LY", 0x1001, "ARL"}, {"zh-SG", 0x1004, "ZHI"}, {"de-LU", 0x1007, "DEL"}, {"en-CA", 0x1009, "ENC"}, {"es-GT", 0x100A, "ESG"},
        {"fr-CH", 0x100C, "FRS"}, {"ar-DZ", 0x1401, "ARG"}, {"zh-MO", 0x1404, "ZHM"}, {"en-NZ", 0x1409, "ENZ"}, {"es-CR", 0x140A, "ESC"},
        {"fr-LU", 0x140C, "FRL"}, {"ar-MA", 0x1801, "ARM"}, {"en-IE", 0x1809, "ENI"}, {"es-PA", 0x180A, "ESA"}, {"ar-TN", 0x1C01, "ART"},
        {"en-ZA", 0x1C09, "ENS"}, {"es-DO", 0x1C0A, "ESD"}, {"ar-OM", 0x2001, "ARO"}, {"es-VE", 0x200A, "ESV"}, {"ar-YE", 0x2401, "ARY"},
        {"es-CO", 0x240A, "ESO"}, {"ar-SY", 0x2801, "ARS"}, {"es-PE", 0x280A, "ESR"}, {"ar-JO", 0x2C01, "ARJ"}, {"en-TT", 0x2C09, "ENT"},
        {"es-AR", 0x2C0A, "ESS"}, {"ar-LB", 0x3001, "ARB"}, {"en-ZW", 0x3009, "ENW"}, {"es-EC", 0x300A, "ESF"}, {"ar-KW", 0x3401, "ARK"},
        {"en-PH", 0x3409, "ENP"}, {"es-CL", 0x340A, "ESL"}, {"ar-AE", 0x3801, "ARU"}, {"es-UY", 0x380A, "ESY"}, {"ar-BH", 0x3C01, "ARH"},
        {"es-PY", 0x3C0A, "ESZ"}, {"ar-QA", 0x4001, "ARQ"}, {"es-BO", 0x400A, "ESB"}, {"es-SV", 0x440A, "ESE"}, {"es-HN", 0x480A, "ESH"},
        {"es-NI", 0x4C0A, "ESI"}, {"es-PR", 0x500A, "ESU"}, {"zh-CHT", 0x7C04, "CHT"},
    };
    static_assert(sizeof kCultures / sizeof kCultures[0] == kovra::utils::kCultureCount);

    // ANSI, EBCDIC, Mac, OEM code pages by language (0 for languages without an ANSI page).
    struct CodePages
    {
        const char* language;
        int ansi, ebcdic, mac, oem;
    };
    const CodePages kCodePages[] = {
        {"ar", 1256, 20420, 10004, 720}, {"bg", 1251, 20880, 10007, 866}, {"ca", 1252, 500, 10000, 850}, {"cs", 1250, 500, 10029, 852},
        {"da", 1252, 20277, 10000, 850}, {"de", 1252, 20273, 10000, 850}, {"el", 1253, 20423, 10006, 737}, {"en", 1252, 37, 10000, 437},
        {"es", 1252, 20284, 10000, 850}, {"fi", 1252, 20278, 10000, 850}, {"fr", 1252, 20297, 10000, 850}, {"he", 1255, 500, 10005, 862},
        {"hu", 1250, 500, 10029, 852}, {"is", 1252, 20871, 10079, 850}, {"it", 1252, 20280, 10000, 850}, {"ja", 932, 20290, 10001, 932},
        {"ko", 949, 20833, 10003, 949}, {"nl", 1252, 500, 10000, 850}, {"no", 1252, 20277, 10000, 850}, {"nb", 1252, 20277, 10000, 850},
        {"nn", 1252, 20277, 10000, 850}, {"pl", 1250, 20880, 10029, 852}, {"pt", 1252, 500, 10000, 850}, {"ro", 1250, 20880, 10029, 852},
        {"ru", 1251, 20880, 10007, 866}, {"hr", 1250, 500, 10082, 852}, {"sk", 1250, 20880, 10029, 852}, {"sq", 1250, 20880, 10029, 852},
        {"sv", 1252, 20278, 10000, 850}, {"th", 874, 20838, 10021, 874}, {"tr", 1254, 20905, 10081, 857}, {"id", 1252, 500, 10000, 850},
        {"uk", 1251, 500, 10017, 866}, {"be", 1251, 500, 10007, 866}, {"sl", 1250, 20880, 10029, 852}, {"et", 1257, 500, 10029, 775},
        {"lv", 1257, 500, 10029, 775}, {"lt", 1257, 500, 10029, 775}, {"fa", 1256, 20420, 10004, 720}, {"vi", 1258, 500, 10000, 1258},
        {"eu", 1252, 500, 10000, 850}, {"mk", 1251, 500, 10007, 866}, {"af", 1252, 500, 10000, 850}, {"fo", 1252, 20277, 10079, 850},
        {"sw", 1252, 500, 10000, 437}, {"gl", 1252, 500, 10000, 850},
    };

    std::string IcuName(const std::string& name)
    {
        if (name == "zh-CHS") return "zh_Hans";
        if (name == "zh-CHT") return "zh_Hant";
        if (name == "zh-TW" || name == "zh-HK" || name == "zh-MO") return "zh_Hant_" + name.substr(3);
        if (name == "zh-CN" || name == "zh-SG") return "zh_Hans_" + name.substr(3);
        if (name == "no") return "nb";
        std::string s = name;
        std::replace(s.begin(), s.end(), '-', '_');
        return s;
    }

    std::string Utf8(const icu::UnicodeString& s)
    {
        std::string out;
        s.toUTF8String(out);
        return out;
    }

    // ICU pattern letters to the class library's: weekday names, full years, designators; eras,
    // zones and ICU-only fields dropped.
    std::string ConvertPattern(const icu::UnicodeString& pattern)
    {
        const std::string p = Utf8(pattern);
        std::string out;
        for (size_t i = 0; i < p.size();)
        {
            const char c = p[i];
            if (c == '\'')
            {
                const size_t close = p.find('\'', i + 1);
                const size_t end = close == std::string::npos ? p.size() : close + 1;
                out += p.substr(i, end - i);
                i = end;
                continue;
            }
            size_t run = 1;
            while (i + run < p.size() && p[i + run] == c) ++run;
            switch (c)
            {
                case 'E': case 'c': case 'e': out += run >= 4 ? "dddd" : "ddd"; break;
                case 'y': out += run == 2 ? "yy" : "yyyy"; break;
                case 'a': case 'b': case 'B': out += "tt"; break;
                case 'L': out += std::string(run, 'M'); break;
                case 'G': out += "g"; break;
                case 'z': case 'Z': case 'v': case 'V': case 'O': case 'X': case 'x':
                    while (!out.empty() && out.back() == ' ') out.pop_back();
                    break;
                case 'K': out += std::string(run, 'h'); break;
                case 'k': out += std::string(run, 'H'); break;
                default: out += p.substr(i, run); break;
            }
            i += run;
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }

    class Pool
    {
    public:
        Pool() { m_Bytes.push_back(0); }
        uint16_t Add(const std::string& s)
        {
            if (s.empty()) return 0;
            auto found = m_Offsets.find(s);
            if (found != m_Offsets.end()) return found->second;
            const size_t at = m_Bytes.size();
            if (at + s.size() + 1 > 0xFFFF)
            {
                std::fprintf(stderr, "kovra-culturegen: the string pool outgrew 16-bit offsets\n");
                std::exit(1);
            }
            m_Bytes.insert(m_Bytes.end(), s.begin(), s.end());
            m_Bytes.push_back(0);
            m_Offsets[s] = uint16_t(at);
            return uint16_t(at);
        }
        const std::vector<char>& Bytes() const { return m_Bytes; }

    private:
        std::vector<char> m_Bytes;
        std::map<std::string, uint16_t> m_Offsets;
    };

    std::string SeparatorIn(const std::string& pattern, const char* letters)
    {
        // The text between the first two fields made of the given letters.
        size_t i = pattern.find_first_of(letters);
        if (i == std::string::npos) return "";
        while (i < pattern.size() && std::strchr(letters, pattern[i])) ++i;
        size_t j = i;
        while (j < pattern.size() && !std::strchr(letters, pattern[j])) ++j;
        std::string s = pattern.substr(i, j - i);
        s.erase(std::remove(s.begin(), s.end(), '\''), s.end());
        return s;
    }

    void FillGroups(int32_t* groups, int primary, int secondary)
    {
        for (int i = 0; i < 5; ++i) groups[i] = -1;
        if (primary <= 0) return;
        groups[0] = primary;
        if (secondary > 0 && secondary != primary) groups[1] = secondary;
    }

    void Fill(const Culture& c, Pool& pool, CultureRecord& record, DateTimeFormatRecord& dt, NumberFormatRecord& nf)
    {
        UErrorCode status = U_ZERO_ERROR;
        const std::string icuName = IcuName(c.name);
        icu::Locale locale(icuName.c_str());
        icu::UnicodeString text;
        const std::string english = Utf8(locale.getDisplayName(icu::Locale::getEnglish(), text));
        text.remove();
        const std::string native = Utf8(locale.getDisplayName(locale, text));
        record.names[0] = pool.Add(c.name);
        record.names[1] = record.names[2] = record.names[3] = pool.Add(english);
        record.names[4] = pool.Add(native);
        record.names[5] = pool.Add(c.windowsName);
        record.names[6] = pool.Add(locale.getISO3Language());
        const std::string language = std::string(c.name).substr(0, std::string(c.name).find('-'));
        record.names[7] = pool.Add(language == "zh" ? "zh" : language);
        const char* dash = std::strchr(c.name, '-');
        const bool neutral = !dash || !std::strcmp(c.name, "zh-CHS") || !std::strcmp(c.name, "zh-CHT");
        record.names[8] = neutral ? 0 : pool.Add(dash + 1);
        record.calendarData[0] = 1;  // the Gregorian calendar
        const std::string codeLanguage = language;
        record.textData[0] = 0;
        record.textData[1] = 500;
        record.textData[2] = 2;
        record.textData[3] = 1;
        for (const CodePages& pages : kCodePages)
            if (codeLanguage == pages.language)
            {
                record.textData[0] = pages.ansi;
                record.textData[1] = pages.ebcdic;
                record.textData[2] = pages.mac;
                record.textData[3] = pages.oem;
            }
        if (!std::strncmp(c.name, "zh", 2))
        {
            const bool traditional = !std::strcmp(c.name, "zh-CHT") || !std::strcmp(c.name, "zh-TW") || !std::strcmp(c.name, "zh-HK") ||
                                     !std::strcmp(c.name, "zh-MO");
            record.textData[0] = record.textData[3] = traditional ? 950 : 936;
            record.textData[1] = 500;
            record.textData[2] = traditional ? 10002 : 10008;
        }

        // Dates and times.
        std::unique_ptr<icu::DateFormat> fullDate(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale));
        std::unique_ptr<icu::DateFormat> longDate(icu::DateFormat::createDateInstance(icu::DateFormat::kLong, locale));
        std::unique_ptr<icu::DateFormat> shortDate(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
        std::unique_ptr<icu::DateFormat> longTime(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
        std::unique_ptr<icu::DateFormat> shortTime(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
        auto pattern = [](icu::DateFormat* f) {
            icu::UnicodeString p;
            if (auto* s = dynamic_cast<icu::SimpleDateFormat*>(f)) s->toPattern(p);
            return ConvertPattern(p);
        };
        const std::string ld = pattern(fullDate.get()), ld2 = pattern(longDate.get()), sd = pattern(shortDate.get());
        const std::string lt = pattern(longTime.get()), st = pattern(shortTime.get());
        std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
        std::string yearMonth, monthDay;
        if (U_SUCCESS(status))
        {
            yearMonth = ConvertPattern(generator->getBestPattern(icu::UnicodeString("yMMMM"), status));
            monthDay = ConvertPattern(generator->getBestPattern(icu::UnicodeString("MMMMd"), status));
        }
        dt.fullDateTimePattern = pool.Add(ld + " " + lt);
        dt.longDatePattern = pool.Add(ld);
        dt.shortDatePattern = pool.Add(sd);
        dt.longTimePattern = pool.Add(lt);
        dt.shortTimePattern = pool.Add(st);
        dt.yearMonthPattern = pool.Add(yearMonth);
        dt.monthDayPattern = pool.Add(monthDay);
        status = U_ZERO_ERROR;
        icu::DateFormatSymbols symbols(locale, status);
        int32_t count = 0;
        const icu::UnicodeString* amPm = symbols.getAmPmStrings(count);
        if (count >= 2)
        {
            dt.amDesignator = pool.Add(Utf8(amPm[0]));
            dt.pmDesignator = pool.Add(Utf8(amPm[1]));
        }
        const icu::UnicodeString* days = symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        for (int i = 0; i < 7 && i + 1 < count; ++i) dt.dayNames[i] = pool.Add(Utf8(days[i + 1]));
        days = symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
        for (int i = 0; i < 7 && i + 1 < count; ++i) dt.abbreviatedDayNames[i] = pool.Add(Utf8(days[i + 1]));
        const icu::UnicodeString* months = symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        for (int i = 0; i < 12 && i < count; ++i) dt.monthNames[i] = pool.Add(Utf8(months[i]));
        months = symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
        for (int i = 0; i < 12 && i < count; ++i) dt.abbreviatedMonthNames[i] = pool.Add(Utf8(months[i]));
        status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
        dt.calendarWeekRule = 0;
        dt.firstDayOfWeek = U_SUCCESS(status) ? uint8_t(calendar->getFirstDayOfWeek(status) - 1) : 0;
        std::string dateSeparator = SeparatorIn(sd, "dMy");
        std::string timeSeparator = SeparatorIn(lt, "Hhms");
        dt.dateSeparator = pool.Add(dateSeparator.empty() ? "/" : dateSeparator);
        dt.timeSeparator = pool.Add(timeSeparator.empty() ? ":" : timeSeparator);
        auto list = [&pool](uint16_t* out, std::initializer_list<std::string> entries) {
            int n = 0;
            std::vector<std::string> seen;
            for (const std::string& e : entries)
                if (!e.empty() && std::find(seen.begin(), seen.end(), e) == seen.end())
                {
                    seen.push_back(e);
                    out[n++] = pool.Add(e);
                }
        };
        list(dt.shortDatePatterns, {sd});
        list(dt.longDatePatterns, {ld, ld2});
        list(dt.shortTimePatterns, {st});
        list(dt.longTimePatterns, {lt});

        // Numbers.
        status = U_ZERO_ERROR;
        icu::DecimalFormatSymbols numbers(locale, status);
        auto symbol = [&numbers](icu::DecimalFormatSymbols::ENumberFormatSymbol which) { return Utf8(numbers.getSymbol(which)); };
        nf.numberDecimalSeparator = nf.percentDecimalSeparator = pool.Add(symbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
        nf.numberGroupSeparator = nf.percentGroupSeparator = pool.Add(symbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
        nf.currencyDecimalSeparator = pool.Add(symbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol));
        nf.currencyGroupSeparator = pool.Add(symbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol));
        nf.currencySymbol = pool.Add(neutral ? "\xC2\xA4" : symbol(icu::DecimalFormatSymbols::kCurrencySymbol));
        nf.percentSymbol = pool.Add(symbol(icu::DecimalFormatSymbols::kPercentSymbol));
        nf.perMilleSymbol = pool.Add(symbol(icu::DecimalFormatSymbols::kPerMillSymbol));
        const std::string minus = symbol(icu::DecimalFormatSymbols::kMinusSignSymbol);
        nf.nanSymbol = pool.Add("NaN");
        nf.positiveInfinitySymbol = pool.Add("Infinity");
        nf.negativeInfinitySymbol = pool.Add(minus + "Infinity");
        nf.negativeSign = pool.Add(minus);
        nf.positiveSign = pool.Add(symbol(icu::DecimalFormatSymbols::kPlusSignSymbol));
        // Currency patterns from ICU's: symbol before or after, with or without a space.
        status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> currency(icu::NumberFormat::createCurrencyInstance(locale, status));
        icu::UnicodeString currencyPattern;
        if (auto* d = dynamic_cast<icu::DecimalFormat*>(currency.get())) d->toPattern(currencyPattern);
        const std::string cp = Utf8(currencyPattern.tempSubString(0, currencyPattern.indexOf(u';') < 0 ? currencyPattern.length() : currencyPattern.indexOf(u';')));
        const size_t sign = cp.find("\xC2\xA4");
        const size_t digit = cp.find_first_of("#0");
        const bool symbolFirst = sign != std::string::npos && sign < digit;
        const bool spaced = cp.find(' ') != std::string::npos || cp.find("\xC2\xA0") != std::string::npos;
        nf.currencyPositivePattern = int8_t(symbolFirst ? (spaced ? 2 : 0) : (spaced ? 3 : 1));
        nf.currencyNegativePattern = int8_t(symbolFirst ? (spaced ? 12 : 1) : (spaced ? 8 : 5));
        nf.percentNegativePattern = 0;
        nf.percentPositivePattern = 0;
        nf.numberNegativePattern = 1;
        nf.currencyDecimalDigits = uint8_t(currency ? currency->getMaximumFractionDigits() : 2);
        nf.percentDecimalDigits = 2;
        nf.numberDecimalDigits = 2;
        status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> plain(icu::NumberFormat::createInstance(locale, status));
        int primary = 3, secondary = 0;
        if (auto* d = dynamic_cast<icu::DecimalFormat*>(plain.get()))
        {
            primary = d->getGroupingSize();
            secondary = d->getSecondaryGroupingSize();
        }
        FillGroups(nf.numberGroupSizes, primary, secondary);
        FillGroups(nf.percentGroupSizes, primary, secondary);
        FillGroups(nf.currencyGroupSizes, primary, secondary);
        record.textData[4] = symbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol) == "," ? ';' : ',';

        if (!std::strcmp(c.name, "en-US"))
        {
            // The class library's own en-US values.
            dt.fullDateTimePattern = pool.Add("dddd, MMMM dd, yyyy h:mm:ss tt");
            dt.longDatePattern = pool.Add("dddd, MMMM dd, yyyy");
            dt.shortDatePattern = pool.Add("M/d/yyyy");
            dt.longTimePattern = pool.Add("h:mm:ss tt");
            dt.shortTimePattern = pool.Add("h:mm tt");
            dt.yearMonthPattern = pool.Add("MMMM, yyyy");
            dt.monthDayPattern = pool.Add("MMMM d");
            dt.amDesignator = pool.Add("AM");
            dt.pmDesignator = pool.Add("PM");
            dt.dateSeparator = pool.Add("/");
            dt.timeSeparator = pool.Add(":");
            dt.firstDayOfWeek = 0;
            std::fill(std::begin(dt.shortDatePatterns), std::end(dt.shortDatePatterns), 0);
            std::fill(std::begin(dt.longDatePatterns), std::end(dt.longDatePatterns), 0);
            std::fill(std::begin(dt.shortTimePatterns), std::end(dt.shortTimePatterns), 0);
            std::fill(std::begin(dt.longTimePatterns), std::end(dt.longTimePatterns), 0);
            list(dt.shortDatePatterns, {"M/d/yyyy", "M/d/yy", "MM/dd/yy", "MM/dd/yyyy", "yy/MM/dd", "yyyy-MM-dd", "dd-MMM-yy"});
            list(dt.longDatePatterns, {"dddd, MMMM dd, yyyy", "MMMM dd, yyyy", "dddd, dd MMMM, yyyy", "dd MMMM, yyyy"});
            list(dt.shortTimePatterns, {"h:mm tt", "hh:mm tt", "H:mm", "HH:mm"});
            list(dt.longTimePatterns, {"h:mm:ss tt", "hh:mm:ss tt", "H:mm:ss", "HH:mm:ss"});
            nf.currencyDecimalSeparator = nf.numberDecimalSeparator = nf.percentDecimalSeparator = pool.Add(".");
            nf.currencyGroupSeparator = nf.numberGroupSeparator = nf.percentGroupSeparator = pool.Add(",");
            nf.currencySymbol = pool.Add("$");
            nf.percentSymbol = pool.Add("%");
            nf.negativeSign = pool.Add("-");
            nf.positiveSign = pool.Add("+");
            nf.negativeInfinitySymbol = pool.Add("-Infinity");
            nf.currencyNegativePattern = 0;
            nf.currencyPositivePattern = 0;
            nf.percentNegativePattern = 0;
            nf.percentPositivePattern = 0;
            nf.numberNegativePattern = 1;
            nf.currencyDecimalDigits = nf.percentDecimalDigits = nf.numberDecimalDigits = 2;
            FillGroups(nf.currencyGroupSizes, 3, 0);
            FillGroups(nf.percentGroupSizes, 3, 0);
            FillGroups(nf.numberGroupSizes, 3, 0);
            record.textData[0] = 1252;
            record.textData[1] = 37;
            record.textData[2] = 10000;
            record.textData[3] = 437;
            record.textData[4] = ',';
        }
    }

    std::string Lower(const char* s)
    {
        std::string out = s;
        for (char& ch : out) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return out;
    }
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: kovra-culturegen OUT.cpp\n");
        return 2;
    }
    const int n = kovra::utils::kCultureCount;
    Pool pool;
    std::vector<CultureRecord> records(n);
    std::vector<DateTimeFormatRecord> dates(n);
    std::vector<NumberFormatRecord> numbers(n);
    std::map<int, int> indexOfLcid;
    for (int i = 0; i < n; ++i)
    {
        if (i > 0 && kCultures[i].lcid <= kCultures[i - 1].lcid)
        {
            std::fprintf(stderr, "kovra-culturegen: %s is out of culture-number order\n", kCultures[i].name);
            return 1;
        }
        indexOfLcid[kCultures[i].lcid] = i;
    }
    for (int i = 0; i < n; ++i)
    {
        const Culture& c = kCultures[i];
        CultureRecord& r = records[size_t(i)];
        std::memset(&r, 0, sizeof r);
        std::memset(&dates[size_t(i)], 0, sizeof dates[0]);
        std::memset(&numbers[size_t(i)], 0, sizeof numbers[0]);
        r.lcid = int16_t(c.lcid);
        const bool neutral = c.lcid < 0x400 || c.lcid == 0x7C04;
        if (neutral)
        {
            r.parentLcid = 0x7F;  // the invariant culture
            int specific = c.lcid == 0x04 ? 0x804 : c.lcid == 0x7C04 ? 0x404 : c.lcid | 0x400;
            if (!indexOfLcid.count(specific)) specific = c.lcid;
            r.specificLcid = int16_t(specific);
            r.regionIndex = -1;
        }
        else
        {
            int parent = c.lcid & 0x3FF;
            const std::string name = c.name;
            if (name == "zh-TW" || name == "zh-HK" || name == "zh-MO") parent = 0x7C04;
            if (name == "zh-CN" || name == "zh-SG") parent = 0x04;
            if (name == "nb-NO" || name == "nn-NO") parent = 0x14;
            r.parentLcid = int16_t(parent);
            r.specificLcid = int16_t(c.lcid);
            r.regionIndex = int16_t(i);
        }
        r.dateTimeFormatIndex = int16_t(i);
        r.numberFormatIndex = int16_t(i);
        Fill(c, pool, r, dates[size_t(i)], numbers[size_t(i)]);
    }
    std::vector<std::pair<std::string, int>> names;
    for (int i = 0; i < n; ++i) names.emplace_back(Lower(kCultures[i].name), i);
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
    std::vector<uint16_t> nameOffsets;
    for (auto& entry : names) nameOffsets.push_back(pool.Add(entry.first));

    std::ofstream out(argv[1]);
    out << "// Generated by kovra-culturegen from ICU. Do not edit.\n#include \"libkovra/utils/CultureTables.h\"\n\nnamespace kovra::utils\n{\n";
    out << "const char kCultureStrings[] = {";
    const std::vector<char>& bytes = pool.Bytes();
    for (size_t i = 0; i < bytes.size(); ++i) out << (i % 24 == 0 ? "\n    " : " ") << int(static_cast<signed char>(bytes[i])) << ",";
    out << "\n};\n\n";
    auto ints = [&out](const auto* values, size_t count) {
        out << "{";
        for (size_t i = 0; i < count; ++i) out << (i ? ", " : "") << int(values[i]);
        out << "}";
    };
    out << "const CultureRecord kCultureRecords[kCultureCount] = {\n";
    for (const CultureRecord& r : records)
    {
        out << "    {" << r.lcid << ", " << r.parentLcid << ", " << r.specificLcid << ", " << r.regionIndex << ", ";
        ints(r.names, 9);
        out << ", 0, ";
        ints(r.calendarData, 5);
        out << ", " << r.dateTimeFormatIndex << ", " << r.numberFormatIndex << ", ";
        ints(r.textData, 5);
        out << "},\n";
    }
    out << "};\n\nconst CultureNameEntry kCultureNameIndex[kCultureCount] = {\n";
    for (size_t i = 0; i < names.size(); ++i) out << "    {" << nameOffsets[i] << ", " << names[i].second << "},\n";
    out << "};\n\nconst DateTimeFormatRecord kDateTimeFormatRecords[kCultureCount] = {\n";
    for (const DateTimeFormatRecord& d : dates)
    {
        out << "    {" << d.fullDateTimePattern << ", " << d.longDatePattern << ", " << d.shortDatePattern << ", " << d.longTimePattern << ", "
            << d.shortTimePattern << ", " << d.yearMonthPattern << ", " << d.monthDayPattern << ", " << d.amDesignator << ", " << d.pmDesignator << ", ";
        ints(d.dayNames, 7);
        out << ", ";
        ints(d.abbreviatedDayNames, 7);
        out << ", ";
        ints(d.monthNames, 13);
        out << ", ";
        ints(d.abbreviatedMonthNames, 13);
        out << ", " << int(d.calendarWeekRule) << ", " << int(d.firstDayOfWeek) << ", " << d.dateSeparator << ", " << d.timeSeparator << ", ";
        ints(d.shortDatePatterns, 14);
        out << ", ";
        ints(d.longDatePatterns, 8);
        out << ", ";
        ints(d.shortTimePatterns, 11);
        out << ", ";
        ints(d.longTimePatterns, 10);
        out << "},\n";
    }
    out << "};\n\nconst NumberFormatRecord kNumberFormatRecords[kCultureCount] = {\n";
    for (const NumberFormatRecord& f : numbers)
    {
        out << "    {" << f.currencyDecimalSeparator << ", " << f.currencyGroupSeparator << ", " << f.percentDecimalSeparator << ", "
            << f.percentGroupSeparator << ", " << f.numberDecimalSeparator << ", " << f.numberGroupSeparator << ", " << f.currencySymbol << ", "
            << f.percentSymbol << ", " << f.nanSymbol << ", " << f.perMilleSymbol << ", " << f.negativeInfinitySymbol << ", "
            << f.positiveInfinitySymbol << ", " << f.negativeSign << ", " << f.positiveSign << ", " << int(f.currencyNegativePattern) << ", "
            << int(f.currencyPositivePattern) << ", " << int(f.percentNegativePattern) << ", " << int(f.percentPositivePattern) << ", "
            << int(f.numberNegativePattern) << ", " << int(f.currencyDecimalDigits) << ", " << int(f.percentDecimalDigits) << ", "
            << int(f.numberDecimalDigits) << ", ";
        ints(f.currencyGroupSizes, 5);
        out << ", ";
        ints(f.percentGroupSizes, 5);
        out << ", ";
        ints(f.numberGroupSizes, 5);
        out << "},\n";
    }
    out << "};\n}\n";
    std::fprintf(stderr, "kovra-culturegen: %d cultures, %zu bytes of strings\n", n, bytes.size());
    return 0;
}
