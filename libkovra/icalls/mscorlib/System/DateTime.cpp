// The wall clock in ticks.
#include "KovraSet/InternalCalls.h"
#include "libkovra/os/Time.h"

namespace kovra::icalls::mscorlib::System::DateTime
{
    int64_t GetUtcTicks() { return os::Time::GetCalendarTicks(); }
    int64_t GetUnixEpochTicks() { return os::Time::GetMonotonicTicks(); }
}
