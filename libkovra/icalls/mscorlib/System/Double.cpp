// Parsing of the class library's prepared digit text. The process locale may use a decimal comma
// (kovra_init takes LC_NUMERIC from the environment), so the text is read in a "C" locale object.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "KovraSet/InternalCalls.h"

namespace kovra::icalls::mscorlib::System::Double
{
    namespace
    {
        locale_t CLocale()
        {
            static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
            return c;
        }

        // Plain decimal text: an optional minus, then a digit or a point. Everything else (blanks,
        // a plus, hexadecimal, infinities, NaNs) goes to strtod_l as it is.
        bool IsPlainDecimal(const char* bytes)
        {
            const unsigned char c = static_cast<unsigned char>(bytes[0] == '-' ? bytes[1] : bytes[0]);
            return (c >= '0' && c <= '9') || c == '.';
        }
    }

    // Answers 1 only when the whole text was read; a partial parse leaves its value in the result.
    // Plain decimal text that from_chars reads whole and in range gets the same correctly rounded
    // double strtod_l gives, several times faster; any other text, a partial read or a value out of
    // range is read by strtod_l, which decides the value, the overflow and where the read stops.
    int32_t ParseDigitText(intptr_t text, double* result)
    {
        *result = 0;
        const char* bytes = reinterpret_cast<const char*>(text);
        if (!bytes || !*bytes) return 0;
        if (IsPlainDecimal(bytes))
        {
            const char* last = bytes + std::strlen(bytes);
            double value;
            const std::from_chars_result read = std::from_chars(bytes, last, value);
            if (read.ec == std::errc() && read.ptr == last)
            {
                *result = value;
                return 1;
            }
        }
        char* end = nullptr;
        *result = strtod_l(bytes, &end, CLocale());
        return *end == 0 ? 1 : 0;
    }
}
