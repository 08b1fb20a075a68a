// Hand-written translated code of KovraTests.ClassLibraryChecks: the class library's internal
// calls as its managed callers reach them, each result printed as one line.
#include <cstdio>
#include <cstring>
#include <string>

#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Methods.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::icalls::mscorlib;
using namespace kovra::vm::translated;

namespace
{
    System_String* Managed(const char* utf8) { return As<System_String>(NewString(utf8)); }

    void Line(const std::string& text) { KovraTests_ClassLibraryChecks_Print(Managed(text.c_str()), nullptr); }

    // The texts printed here are ASCII.
    std::string Text(System_String* s)
    {
        // A null string prints as empty text, so a name that the runtime leaves unset still gives
        // a full output line.
        std::string out;
        if (!s) return out;
        const char16_t* units = As<KovraString>(s)->chars;
        for (int32_t i = 0; i < s->length; ++i) out += char(units[i]);
        return out;
    }

    std::string CheckedMessageOf(const KovraExceptionWrapper& raised) { return Text(As<System_Exception>(raised.exception())->message); }

    // Builds the value by writing its 16 raw bytes: the flags word first, then the high 32 bits,
    // then the low 64. The scale, the count of decimal places, sits in bits 16 to 23 of the flags,
    // so Decimal(110, 0, 2) is 1.10. The sign bit stays clear, so only values from zero up can be
    // made here.
    System_Decimal Decimal(uint64_t lo, uint32_t hi, int scale)
    {
        System_Decimal d{};
        const uint32_t flags = uint32_t(scale) << 16;
        std::memcpy(reinterpret_cast<uint8_t*>(&d), &flags, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&d) + 4, &hi, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&d) + 8, &lo, 8);
        return d;
    }

    std::string Number(double d)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", d);
        return buffer;
    }
}

void KovraTests_ClassLibraryChecks_Run(const KovraMethodInfo*)
{
    Line("runtime: " + Text(System::RuntimeInfo::GetDisplayName()));
    Line("home: " + Text(System::Environment::GetHomeDirectory()));

    // 1.10 and 1.1 are the same number held with different scales, so a comparison of the raw
    // digits 110 and 11 would call them unequal.
    System_Decimal a = Decimal(110, 0, 2), b = Decimal(11, 0, 1);
    const int32_t compared = System::Decimal::CompareValues(&a, &b);
    // All 96 digit bits set with scale 0 is the largest decimal, so the sum with one has no
    // representation. The result printed is the status the call returns, not a number.
    System_Decimal max = Decimal(~0ull, 0xFFFFFFFFu, 0), one = Decimal(1, 0, 0);
    const int32_t overflow = System::Decimal::AddValues(&max, &one);
    Line("decimal: compare 1.10 1.1 = " + std::to_string(compared) + ", max + 1 = " + std::to_string(overflow));

    // The trailing x cannot belong to a number. Both the returned status and the value left in
    // parsed are printed, since either could change alone.
    double parsed = 0;
    const int32_t whole = System::Double::ParseDigitText(reinterpret_cast<intptr_t>("1.5x"), &parsed);
    Line("double: 1.5x " + std::to_string(whole) + " " + Number(parsed));
    // These are ties, where the rounding rule shows: half to even gives 2, 4 and -2, while
    // rounding away from zero would give 3, 4 and -3.
    Line("round half even: " + Number(System::MathFunctions::RoundHalfEven(2.5)) + " " + Number(System::MathFunctions::RoundHalfEven(3.5)) + " " +
         Number(System::MathFunctions::RoundHalfEven(-2.5)));

    KovraArray* decoded = System::Base64::DecodeText(Managed("QUJD"), 0);
    std::string base64 = "base64:";
    for (uint32_t i = 0; i < decoded->length; ++i) base64 += " " + std::to_string(decoded->elements[i]);
    try
    {
        // Padding may stand only at the end of base64 text, so an equals sign in second place is
        // malformed. Both outcomes append to the same string, which keeps the check on one line.
        System::Base64::DecodeText(Managed("Q=JD"), 0);
        base64 += ", Q=JD: decoded";
    }
    catch (const KovraExceptionWrapper& raised)
    {
        base64 += ", Q=JD: " + CheckedMessageOf(raised);
    }
    Line(base64);

    KovraArray* comma = NewArray(ClassOf(kovra::ids::kType_System_Char), 1);
    reinterpret_cast<char16_t*>(comma->elements)[0] = u',';
    // The text splits into a, an empty piece and b. The first call keeps the empty piece and
    // counts 3, the second drops it and counts 2. The largest int32 as limit means the count never
    // cuts the split short.
    KovraArray* all = System::String::SplitAtSeparators(Managed("a,,b"), comma, 0x7FFFFFFF, 0);
    KovraArray* nonEmpty = System::String::SplitAtSeparators(Managed("a,,b"), comma, 0x7FFFFFFF, 1);
    Line("split: " + std::to_string(all->length) + " " + std::to_string(nonEmpty->length));

    int32_t codePage = 0;
    System::Text::GetPlatformCodePage(&codePage);
    Line("code page: " + std::to_string(codePage));

    KovraClass* cultureClass = ClassOf(kovra::ids::kType_System_Globalization_CultureInfo);
    // No constructor is called on this object. The culture number fills it first, and the two
    // format calls then work on that same object before their results are read.
    auto* en = reinterpret_cast<System_Globalization_CultureInfo*>(NewObjectOfClass(cultureClass));
    System::Globalization::CultureInfo::FillFromCultureNumber(en, 1033);
    System::Globalization::CultureInfo::FillDateTimeFormat(en);
    System::Globalization::CultureInfo::FillNumberFormat(en);
    auto* dates = reinterpret_cast<System_Globalization_DateTimeFormatInfo*>(en->dateTimeInfo);
    auto* numbers = reinterpret_cast<System_Globalization_NumberFormatInfo*>(en->numInfo);
    Line("culture 1033: " + Text(en->m_name) + " " + Text(dates->shortDatePattern) + " " +
         std::to_string(reinterpret_cast<int32_t*>(numbers->currencyGroupSizes->elements)[0]));

    auto* process = reinterpret_cast<System_Globalization_CultureInfo*>(NewObjectOfClass(cultureClass));
    // The fields are read only after a true result, as false means there is no culture to print.
    if (System::Globalization::CultureInfo::FillFromProcessLocale(process))
        Line("process culture: " + Text(process->m_name) + " " + std::to_string(process->cultureID));
    else Line("process culture: none");

    KovraArray* zone = nullptr;
    KovraArray* zoneNames = nullptr;
    System::TimeZoneRules::GetYearRules(2015, &zone, &zoneNames);
    const int64_t* rules = reinterpret_cast<const int64_t*>(zone->elements);
    System_String** names = reinterpret_cast<System_String**>(zoneNames->elements);
    Line("zone 2015: " + Text(names[0]) + " " + Text(names[1]) + " " + std::to_string(rules[2]) + " " + std::to_string(rules[3]));

    KovraArray* shorts = NewArray(ClassOf(kovra::ids::kType_System_Int16), 1);
    // The value 7 fits both types, so the outcome depends on the element types and not on the
    // number: UInt16 does not widen to Int16.
    const uint16_t wide = 7;
    try
    {
        System::Array::SetElementAtFlatIndex(reinterpret_cast<System_Array*>(shorts),
                                             reinterpret_cast<System_Object*>(Box(ClassOf(kovra::ids::kType_System_UInt16), &wide)), 0);
        Line("widen: stored");
    }
    catch (const KovraExceptionWrapper& raised)
    {
        Line("widen: " + CheckedMessageOf(raised));
    }

    KovraArray* bytes = NewArray(ClassOf(kovra::ids::kType_System_Byte), 15);
    int32_t error = 0;
    // Offset 10 plus count 10 ends at 20, past the 15 elements, so the request does not fit the
    // array.
    const int32_t read = System::IO::FileCalls::ReadIntoArray(System::IO::FileCalls::GetInputConsoleHandle(), bytes, 10, 10, &error);
    // A separate error variable keeps the first read's code from passing for the bad handle's.
    int32_t badError = 0;
    System::IO::FileCalls::ReadIntoArray(intptr_t(0x1234), bytes, 0, 1, &badError);
    Line("file: " + std::to_string(read) + ", bad handle " + std::to_string(badError));

    try
    {
        System::AppDomain::InternalGetProcessGuid(nullptr);
        Line("unsupported: returned");
    }
    catch (const KovraExceptionWrapper& raised)
    {
        Line("unsupported: " + CheckedMessageOf(raised));
    }
}
