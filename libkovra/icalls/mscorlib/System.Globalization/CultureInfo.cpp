// Culture objects filled from the runtime's built-in culture tables.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/ManagedText.h"
#include "libkovra/os/Environment.h"
#include "libkovra/utils/CultureTables.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/TranslatedCode.h"

namespace kovra::icalls::mscorlib::System::Globalization::CultureInfo
{
    namespace
    {
        using utils::CultureRecord;

        // Table texts are named by their offset into one shared pool. An offset of 0 is converted
        // like the others here; only StringList reads it as an end mark.
        System_String* PoolString(uint16_t offset)
        {
            return reinterpret_cast<System_String*>(vm::String::New(utils::kCultureStrings + offset));
        }

        // The binary search needs the records in ascending lcid order. It stops at the first
        // record that is not smaller, so equality is tested afterwards: among 5, 9 and 12, a
        // search for 10 stops at 12 and gives null.
        const CultureRecord* ByNumber(int32_t lcid)
        {
            const CultureRecord* first = utils::kCultureRecords;
            const CultureRecord* last = first + utils::kCultureCount;
            const CultureRecord* found = std::lower_bound(first, last, lcid, [](const CultureRecord& r, int32_t n) { return r.lcid < n; });
            return found != last && found->lcid == lcid ? found : nullptr;
        }

        // Names have an index of their own, which must be sorted in strcmp order, and each entry
        // leads to its record by recordIndex. The match is exact, so a difference in case alone
        // gives null.
        const CultureRecord* ByName(const char* name)
        {
            const utils::CultureNameEntry* first = utils::kCultureNameIndex;
            const utils::CultureNameEntry* last = first + utils::kCultureCount;
            const utils::CultureNameEntry* found = std::lower_bound(
                first, last, name, [](const utils::CultureNameEntry& e, const char* n) { return std::strcmp(utils::kCultureStrings + e.name, n) < 0; });
            if (found == last || std::strcmp(utils::kCultureStrings + found->name, name) != 0) return nullptr;
            return &utils::kCultureRecords[found->recordIndex];
        }

        // The position in names[] decides which field a text goes to, so the table and this list
        // must keep the same order. Of the date and number formats only the indexes are stored;
        // FillDateTimeFormat and FillNumberFormat read them later.
        void Fill(System_Globalization_CultureInfo* culture, const CultureRecord* r)
        {
            culture->cultureID = r->lcid;
            culture->parent_lcid = r->parentLcid;
            culture->specific_lcid = r->specificLcid;
            culture->m_name = PoolString(r->names[0]);
            culture->displayname = PoolString(r->names[1]);
            culture->englishname = PoolString(r->names[2]);
            culture->icu_name = PoolString(r->names[3]);
            culture->nativename = PoolString(r->names[4]);
            culture->win3lang = PoolString(r->names[5]);
            culture->iso3lang = PoolString(r->names[6]);
            culture->iso2lang = PoolString(r->names[7]);
            culture->territory = PoolString(r->names[8]);
            culture->datetime_index = r->dateTimeFormatIndex;
            culture->number_index = r->numberFormatIndex;
            // These two go in as pointer-sized integers, not as managed objects.
            culture->calendar_data = reinterpret_cast<intptr_t>(r->calendarData);
            culture->textinfo_data = reinterpret_cast<intptr_t>(r->textData);
        }

        // The list ends at the first zero offset or at the capacity, whichever comes first.
        // Offsets 40, 52, 0 give two strings. The capacity is tested before the entry is read, so
        // a full list needs no end mark.
        KovraArray* StringList(const uint16_t* offsets, int capacity)
        {
            int n = 0;
            while (n < capacity && offsets[n]) ++n;
            KovraArray* list = vm::Array::New(vm::g_CoreClasses.stringClass, n);
            for (int i = 0; i < n; ++i) reinterpret_cast<System_String**>(list->elements)[i] = PoolString(offsets[i]);
            return list;
        }

        // Every entry up to the count, empty ones included (the thirteenth month).
        KovraArray* NameList(const uint16_t* offsets, int count)
        {
            KovraArray* list = vm::Array::New(vm::g_CoreClasses.stringClass, count);
            for (int i = 0; i < count; ++i) reinterpret_cast<System_String**>(list->elements)[i] = PoolString(offsets[i]);
            return list;
        }

        // At most five sizes are taken, and -1 ends the list early: 3, 2, -1 gives an array of 3
        // and 2. A size of 0 is kept, and a leading -1 gives an empty array.
        KovraArray* GroupSizes(const int32_t* sizes)
        {
            int n = 0;
            while (n < 5 && sizes[n] != -1) ++n;
            KovraArray* list = vm::Array::New(vm::g_CoreClasses.int32Class, n);
            std::memcpy(list->elements, sizes, size_t(n) * 4);
            return list;
        }
    }

    // Gives 1 when the culture is known. An unknown number gives 0 and leaves the object as it
    // was.
    int32_t FillFromCultureNumber(System_Globalization_CultureInfo* __this, int32_t culture)
    {
        const CultureRecord* r = ByNumber(culture);
        if (!r) return 0;
        Fill(__this, r);
        return 1;
    }

    // The name is looked up as given; the class library lower-cases it first.
    int32_t FillFromCultureName(System_Globalization_CultureInfo* __this, System_String* name)
    {
        // A null name is answered like an unknown one, with the object untouched.
        if (!name) return 0;
        // The converted text lives until the end of this statement, which is enough: the record
        // found points into the tables, not into that text.
        const CultureRecord* r = ByName(utils::ConvertUtf16ToUtf8(CharsOf(name)).c_str());
        if (!r) return 0;
        Fill(__this, r);
        return 1;
    }

    // Turns the process locale into the form of the table names and looks it up: "en_US.UTF-8"
    // becomes "en_US" and then "en-us".
    int32_t FillFromProcessLocale(System_Globalization_CultureInfo* __this)
    {
        std::string name = os::Locale::GetLocale();
        // Without a locale name the object is left alone, the two flags at the end included.
        if (name.empty()) return 0;
        const size_t dot = name.find('.');
        if (dot != std::string::npos)
        {
            name.erase(dot);
            const size_t at = name.find('@');
            if (at != std::string::npos) name.erase(at);
        }
        else
        {
            const size_t at = name.rfind('@');
            if (at != std::string::npos) name.erase(at);
        }
        const size_t underscore = name.find('_');
        if (underscore != std::string::npos) name[underscore] = '-';
        // ByName compares exactly, so the case must be settled here. The cast matters because
        // tolower is not defined for negative char values.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        const CultureRecord* r = ByName(name.c_str());
        // A culture that names another one as its specific culture is replaced by that one: a
        // record with lcid 7 and specificLcid 1031 gives way to record 1031. If the second lookup
        // fails, r is null and the call gives 0.
        if (r && r->lcid != r->specificLcid) r = ByNumber(r->specificLcid);
        if (r) Fill(__this, r);
        // Both flags are set even when no record was found and the result is 0.
        __this->m_isReadOnly = true;
        __this->m_useUserOverride = true;
        return r ? 1 : 0;
    }

    // Needs the index that Fill stored, so the culture must be filled first. An index outside the
    // table returns without touching the object.
    void FillDateTimeFormat(System_Globalization_CultureInfo* __this)
    {
        const int32_t index = __this->datetime_index;
        if (index < 0 || index >= utils::kCultureCount) return;
        auto* info = reinterpret_cast<System_Globalization_DateTimeFormatInfo*>(__this->dateTimeInfo);
        // An existing format object is reused and its fields are overwritten. A new one is linked
        // to the culture before it is filled, so it is already reachable from there while the
        // strings and arrays below are allocated.
        if (!info)
        {
            info = reinterpret_cast<System_Globalization_DateTimeFormatInfo*>(
                vm::Object::New(vm::translated::ClassOf(ids::kType_System_Globalization_DateTimeFormatInfo)));
            __this->dateTimeInfo = reinterpret_cast<System_Object*>(info);
        }
        const utils::DateTimeFormatRecord& r = utils::kDateTimeFormatRecords[index];
        // The flag is copied at this moment; a later change to the culture's own flag does not
        // reach the format object.
        info->readOnly = __this->m_isReadOnly;
        info->fullDateTimePattern = PoolString(r.fullDateTimePattern);
        info->longDatePattern = PoolString(r.longDatePattern);
        info->shortDatePattern = PoolString(r.shortDatePattern);
        info->longTimePattern = PoolString(r.longTimePattern);
        info->shortTimePattern = PoolString(r.shortTimePattern);
        info->yearMonthPattern = PoolString(r.yearMonthPattern);
        info->monthDayPattern = PoolString(r.monthDayPattern);
        info->amDesignator = PoolString(r.amDesignator);
        info->pmDesignator = PoolString(r.pmDesignator);
        // Day and month names are found by position, so these lists have a fixed length and keep
        // their gaps. The pattern lists further down hold alternatives and stop at the first
        // unused entry.
        info->dayNames = NameList(r.dayNames, 7);
        info->abbreviatedDayNames = NameList(r.abbreviatedDayNames, 7);
        info->monthNames = NameList(r.monthNames, 13);
        info->abbreviatedMonthNames = NameList(r.abbreviatedMonthNames, 13);
        info->calendarWeekRule = r.calendarWeekRule;
        info->firstDayOfWeek = r.firstDayOfWeek;
        info->dateSeparator = PoolString(r.dateSeparator);
        info->timeSeparator = PoolString(r.timeSeparator);
        info->allShortDatePatterns = StringList(r.shortDatePatterns, 14);
        info->allLongDatePatterns = StringList(r.longDatePatterns, 8);
        info->allShortTimePatterns = StringList(r.shortTimePatterns, 11);
        info->allLongTimePatterns = StringList(r.longTimePatterns, 10);
    }

    // Works as FillDateTimeFormat does, with number_index and numInfo: Fill must have run, an
    // index out of range changes nothing, and an existing object is filled again.
    void FillNumberFormat(System_Globalization_CultureInfo* __this)
    {
        const int32_t index = __this->number_index;
        if (index < 0 || index >= utils::kCultureCount) return;
        auto* info = reinterpret_cast<System_Globalization_NumberFormatInfo*>(__this->numInfo);
        if (!info)
        {
            info = reinterpret_cast<System_Globalization_NumberFormatInfo*>(
                vm::Object::New(vm::translated::ClassOf(ids::kType_System_Globalization_NumberFormatInfo)));
            __this->numInfo = reinterpret_cast<System_Object*>(info);
        }
        const utils::NumberFormatRecord& r = utils::kNumberFormatRecords[index];
        info->readOnly = __this->m_isReadOnly;
        info->currencyDecimalSeparator = PoolString(r.currencyDecimalSeparator);
        info->currencyGroupSeparator = PoolString(r.currencyGroupSeparator);
        info->percentDecimalSeparator = PoolString(r.percentDecimalSeparator);
        info->percentGroupSeparator = PoolString(r.percentGroupSeparator);
        info->numberDecimalSeparator = PoolString(r.numberDecimalSeparator);
        info->numberGroupSeparator = PoolString(r.numberGroupSeparator);
        info->currencySymbol = PoolString(r.currencySymbol);
        info->percentSymbol = PoolString(r.percentSymbol);
        info->nanSymbol = PoolString(r.nanSymbol);
        info->perMilleSymbol = PoolString(r.perMilleSymbol);
        info->negativeInfinitySymbol = PoolString(r.negativeInfinitySymbol);
        info->positiveInfinitySymbol = PoolString(r.positiveInfinitySymbol);
        info->negativeSign = PoolString(r.negativeSign);
        info->positiveSign = PoolString(r.positiveSign);
        info->currencyNegativePattern = r.currencyNegativePattern;
        info->currencyPositivePattern = r.currencyPositivePattern;
        info->percentNegativePattern = r.percentNegativePattern;
        info->percentPositivePattern = r.percentPositivePattern;
        info->numberNegativePattern = r.numberNegativePattern;
        info->currencyDecimalDigits = r.currencyDecimalDigits;
        info->percentDecimalDigits = r.percentDecimalDigits;
        info->numberDecimalDigits = r.numberDecimalDigits;
        // Each of the three gets an array of its own, so a change to one affects neither the
        // others nor the built-in table.
        info->currencyGroupSizes = GroupSizes(r.currencyGroupSizes);
        info->percentGroupSizes = GroupSizes(r.percentGroupSizes);
        info->numberGroupSizes = GroupSizes(r.numberGroupSizes);
    }
}
