// Hand-written translated code of the class library's dates: ticks and kinds, the calendar
// arithmetic of the proleptic Gregorian calendar, and the local time zone from the year rules the
// runtime reads from the system.
#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Methods.h"

#include "Managed/mscorlib/Calendar.h"
#include "Managed/mscorlib/Collections.h"

using namespace kovra::vm::translated;

namespace class_library_dates
{
using namespace class_library_calendar;

// One tick is 100 nanoseconds, and tick 0 is the start of 0001-01-01. kMaxTicks is one tick less
// than 3652059 whole days.
constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 864000000000;
constexpr int64_t kMaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
// The low 62 bits hold the ticks and the top two the kind. kMaxTicks is below 2^62, so a valid
// tick count never reaches the kind bits.
constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFF;
constexpr int kKindShift = 62;

int64_t TicksOf(const System_DateTime* date)
{
    return int64_t(date->ticks & kTicksMask);
}

// Kinds are 0 for unspecified, 1 for universal and 2 for local. The shifted field is unsigned, so
// the result is never negative.
int32_t KindOf(const System_DateTime* date)
{
    return int32_t(date->ticks >> kKindShift);
}

// Packs without a range check, so callers must pass ticks from 0 to kMaxTicks. A negative count
// would set the top bits and corrupt the kind.
System_DateTime Make(int64_t ticks, int32_t kind)
{
    System_DateTime date;
    date.ticks = uint64_t(ticks) | (uint64_t(kind & 3) << kKindShift);
    return date;
}

// The division drops the time of day, leaving whole days since 0001-01-01.
int32_t YearOf(int64_t ticks)
{
    int32_t year, month, day;
    CivilFromDays(ticks / kTicksPerDay, year, month, day);
    return year;
}

// The local clock's offset from universal time at a local (or, for `fromUtc`, a universal) time:
// the year's offset at its start, changed by the daylight delta between the year's two changes.
int64_t LocalOffset(int64_t ticks, bool fromUtc)
{
    KovraArray* data = nullptr;
    KovraArray* names = nullptr;
    kovra::icalls::mscorlib::System::TimeZoneRules::GetYearRules(YearOf(ticks), &data, &names);
    // Start and end are compared with local ticks, while base and delta are offsets in ticks.
    const int64_t start = LoadElement<int64_t>(data, 0);
    const int64_t end = LoadElement<int64_t>(data, 1);
    const int64_t base = LoadElement<int64_t>(data, 2);
    const int64_t delta = LoadElement<int64_t>(data, 3);
    // A universal time is shifted by the base offset alone before it is compared with the changes.
    const int64_t local = fromUtc ? ticks + base : ticks;
    // The start is inclusive and the end exclusive. With a base of one hour and a delta of one
    // hour, a time inside the range gets 72000000000 ticks, and one exactly at the end gets
    // 36000000000.
    if (delta != 0 && start != end && local >= start && local < end)
        return base + delta;
    return base;
}

[[noreturn]] void RaiseOutOfRange(int32_t parameter, int32_t message)
{
    kovra::mscorlib::RaiseArgumentOutOfRange(parameter, message);
}

// Returns its argument so that constructors can check and pack in one expression; both 0 and
// kMaxTicks are accepted.
int64_t CheckedTicks(int64_t ticks, int32_t parameter, int32_t message)
{
    if (ticks < 0 || ticks > kMaxTicks) RaiseOutOfRange(parameter, message);
    return ticks;
}
}

using namespace class_library_dates;

void System_DateTime__cctor(const KovraMethodInfo*)
{
    auto* statics = static_cast<System_DateTime_StaticFields*>(StaticFieldData(ClassOf(kovra::ids::kType_System_DateTime)));
    statics->MinValue = Make(0, 0);
    statics->MaxValue = Make(kMaxTicks, 0);
}

void System_DateTime__ctor_Int64(System_DateTime* __this, int64_t ticks, const KovraMethodInfo*)
{
    *__this = Make(CheckedTicks(ticks, kovra::ids::kLiteral_ParameterTicks, kovra::ids::kLiteral_TicksOutOfRange), 0);
}

void System_DateTime__ctor_Int64_DateTimeKind(System_DateTime* __this, int64_t ticks, int32_t kind, const KovraMethodInfo*)
{
    if (kind < 0 || kind > 2) kovra::mscorlib::RaiseArgument(kovra::ids::kLiteral_ParameterKind, kovra::ids::kLiteral_EmptyArgumentMessage);
    *__this = Make(CheckedTicks(ticks, kovra::ids::kLiteral_ParameterTicks, kovra::ids::kLiteral_TicksOutOfRange), kind);
}

void System_DateTime__ctor_Int32_Int32_Int32_Int32_Int32_Int32_Int32_DateTimeKind(System_DateTime* __this, int32_t year, int32_t month, int32_t day,
                                                                                   int32_t hour, int32_t minute, int32_t second, int32_t millisecond,
                                                                                   int32_t kind, const KovraMethodInfo*)
{
    static const int32_t kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes kDaysInMonth below.
    if (year < 1 || year > 9999 || month < 1 || month > 12) RaiseOutOfRange(kovra::mscorlib::kNoText, kovra::ids::kLiteral_DatePartsOutOfRange);
    // Century years are leap only when divisible by 400: 2000 has a 29 February, 1900 does not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int32_t days = kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day < 1 || day > days || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        RaiseOutOfRange(kovra::mscorlib::kNoText, kovra::ids::kLiteral_DatePartsOutOfRange);
    if (kind < 0 || kind > 2) kovra::mscorlib::RaiseArgument(kovra::ids::kLiteral_ParameterKind, kovra::ids::kLiteral_EmptyArgumentMessage);
    // The parts are already bounded, so the sum needs no tick check: the latest input, 9999-12-31
    // 23:59:59.999, is 9999 ticks below kMaxTicks.
    const int64_t ticks = DaysFromCivil(year, month, day) * kTicksPerDay + ((int64_t(hour) * 60 + minute) * 60 + second) * kTicksPerSecond +
                          int64_t(millisecond) * kTicksPerMillisecond;
    *__this = Make(ticks, kind);
}

int64_t System_DateTime_get_Ticks(System_DateTime* __this, const KovraMethodInfo*)
{
    return TicksOf(__this);
}

int32_t System_DateTime_get_Kind(System_DateTime* __this, const KovraMethodInfo*)
{
    return KindOf(__this);
}

System_DateTime System_DateTime_get_UtcNow(const KovraMethodInfo*)
{
    return Make(System_DateTime_GetUtcTicks(MethodOf(kovra::ids::kMethod_System_DateTime_GetUtcTicks)), 1);
}

System_DateTime System_DateTime_get_Now(const KovraMethodInfo*)
{
    // The clock is read once, so the offset is worked out for the same instant it is added to.
    const int64_t utc = System_DateTime_GetUtcTicks(MethodOf(kovra::ids::kMethod_System_DateTime_GetUtcTicks));
    return Make(utc + LocalOffset(utc, true), 2);
}

System_DateTime System_DateTime_AddTicks(System_DateTime* __this, int64_t value, const KovraMethodInfo*)
{
    const int64_t ticks = TicksOf(__this);
    // Comparing against the remaining room on each side avoids overflow, which testing ticks +
    // value could cause for a large value.
    if (value > kMaxTicks - ticks || value < -ticks) RaiseOutOfRange(kovra::ids::kLiteral_ParameterValue, kovra::ids::kLiteral_DateOutOfRange);
    return Make(ticks + value, KindOf(__this));
}

// value * 1000 rounded half away from zero to whole milliseconds, then added as ticks.
System_DateTime System_DateTime_AddSeconds(System_DateTime* __this, double value, const KovraMethodInfo*)
{
    // The later cast truncates toward zero, so adding half with the value's sign rounds: 0.0625
    // seconds gives 62.5, then 63 milliseconds, and -0.0625 gives -63.
    const double milliseconds = value * 1000.0 + (value >= 0 ? 0.5 : -0.5);
    // The bound is 3652059 days in milliseconds, which keeps the cast and the multiplication
    // within int64. The negated form also rejects NaN, since every comparison with it is false.
    if (!(milliseconds > -315537897600000.0 && milliseconds < 315537897600000.0))
        RaiseOutOfRange(kovra::ids::kLiteral_ParameterValue, kovra::ids::kLiteral_DateOutOfRange);
    // AddTicks makes the exact range check against this date and keeps its kind.
    return System_DateTime_AddTicks(__this, int64_t(milliseconds) * kTicksPerMillisecond, MethodOf(kovra::ids::kMethod_System_DateTime_AddTicks));
}

// An unspecified time is treated as local here, whereas ToLocalTime treats it as universal.
System_DateTime System_DateTime_ToUniversalTime(System_DateTime* __this, const KovraMethodInfo*)
{
    if (KindOf(__this) == 1) return *__this;
    const int64_t ticks = TicksOf(__this);
    int64_t utc = ticks - LocalOffset(ticks, false);
    // Near either end of the range the offset can push the result outside it, so it is clamped
    // instead of raising. Midnight on 0001-01-01 at one hour ahead would give -36000000000 and
    // becomes 0.
    if (utc < 0) utc = 0;
    if (utc > kMaxTicks) utc = kMaxTicks;
    return Make(utc, 1);
}

System_DateTime System_DateTime_ToLocalTime(System_DateTime* __this, const KovraMethodInfo*)
{
    // A time already marked local is returned unchanged, so converting twice does not add the
    // offset twice.
    if (KindOf(__this) == 2) return *__this;
    const int64_t ticks = TicksOf(__this);
    int64_t local = ticks + LocalOffset(ticks, true);
    if (local < 0) local = 0;
    if (local > kMaxTicks) local = kMaxTicks;
    return Make(local, 2);
}

// The boxed value lies directly after the object header, hence the + 1. The class is compared
// first so that only a boxed date is read that way. Kinds are ignored: equal ticks are equal even
// if one is universal and the other local.
bool System_DateTime_Equals(System_DateTime* __this, System_Object* obj, const KovraMethodInfo*)
{
    return obj && reinterpret_cast<KovraObject*>(obj)->klass == ClassOf(kovra::ids::kType_System_DateTime) &&
           TicksOf(reinterpret_cast<System_DateTime*>(reinterpret_cast<KovraObject*>(obj) + 1)) == TicksOf(__this);
}

// Hashes the ticks without the kind, to agree with Equals. The low and high halves are combined,
// so 2^32 + 5 ticks gives 5 ^ 1 = 4.
int32_t System_DateTime_GetHashCode(System_DateTime* __this, const KovraMethodInfo*)
{
    const int64_t ticks = TicksOf(__this);
    return int32_t(ticks) ^ int32_t(ticks >> 32);
}
