// The number formatter's lookup tables: generated binary-to-decimal tables and fixed digit tables.
#include "KovraSet/InternalCalls.h"
#include "libkovra/utils/NumberFormatTables.h"

namespace kovra::icalls::mscorlib::System::NumberTables
{
    namespace
    {
        const char16_t kLowerDigits[16] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u'a', u'b', u'c', u'd', u'e', u'f'};
        const char16_t kUpperDigits[16] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u'A', u'B', u'C', u'D', u'E', u'F'};
        constexpr uint64_t kTens[19] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull,
                                        1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
                                        100000000000000ull, 1000000000000000ull, 10000000000000000ull, 100000000000000000ull,
                                        1000000000000000000ull};
        // Two decimal digits as two nibbles.
        struct TwoDigits
        {
            int32_t entries[100];
            constexpr TwoDigits() : entries()
            {
                for (int n = 0; n < 100; ++n) entries[n] = (n / 10) * 16 + n % 10;
            }
        };
        constexpr TwoDigits kTwoDigits;
    }

    void GetTableAddresses(intptr_t* mantissas, intptr_t* exponents, intptr_t* lowerDigits, intptr_t* upperDigits, intptr_t* tens, intptr_t* twoDigits)
    {
        *mantissas = reinterpret_cast<intptr_t>(utils::kDoubleMantissaDigits);
        *exponents = reinterpret_cast<intptr_t>(utils::kDoubleMantissaExponents);
        *lowerDigits = reinterpret_cast<intptr_t>(kLowerDigits);
        *upperDigits = reinterpret_cast<intptr_t>(kUpperDigits);
        *tens = reinterpret_cast<intptr_t>(kTens);
        *twoDigits = reinterpret_cast<intptr_t>(kTwoDigits.entries);
    }
}
