// The local time zone's rules for one year.
#include <string>

#include "KovraSet/InternalCalls.h"
#include "libkovra/os/Time.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"

namespace kovra::icalls::mscorlib::System::TimeZoneRules
{
    // data: daylight start, daylight end (local ticks), UTC offset, daylight delta; names: standard,
    // daylight. The arrays are stored before the layer is asked, so a failure leaves them zeroed.
    int32_t GetYearRules(int32_t year, KovraArray** data, KovraArray** names)
    {
        if (!data) vm::Exception::Raise(vm::Exception::GetArgumentNullException("data"));
        if (!names) vm::Exception::Raise(vm::Exception::GetArgumentNullException("names"));
        *data = vm::Array::New(vm::g_CoreClasses.int64Class, 4);
        *names = vm::Array::New(vm::g_CoreClasses.stringClass, 2);
        int64_t values[4] = {0, 0, 0, 0};
        std::string zoneNames[2];
        if (!os::TimeZone::GetTimeZoneData(year, values, zoneNames)) return 0;
        int64_t* out = reinterpret_cast<int64_t*>((*data)->elements);
        for (int i = 0; i < 4; ++i) out[i] = values[i];
        KovraString** text = reinterpret_cast<KovraString**>((*names)->elements);
        text[0] = vm::String::New(zoneNames[0].c_str());
        text[1] = vm::String::New(zoneNames[1].c_str());
        return 1;
    }
}
