// Parsing of the class library's prepared digit text. The process locale may use a decimal comma
// (kovra_init takes LC_NUMERIC from the environment), so the text is read in a "C" locale object.
#include <cstdlib>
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
    }

    // Answers 1 only when the whole text was read; a partial parse leaves its value in the result.
    int32_t ParseDigitText(intptr_t text, double* result)
    {
        *result = 0;
        const char* bytes = reinterpret_cast<const char*>(text);
        if (!bytes || !*bytes) return 0;
        char* end = nullptr;
        *result = strtod_l(bytes, &end, CLocale());
        return *end == 0 ? 1 : 0;
    }
}
