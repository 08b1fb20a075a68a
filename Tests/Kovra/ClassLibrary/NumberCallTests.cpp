/*
 * Checks the decimal, floating-point text, math and number-table calls, mostly by running tables
 * of inputs with known answers. Decimals are built from raw parts by Dec and compared as Parts, so
 * scale and sign count along with the digits. Most decimal calls return a status beside the value
 * they write, and several tables also state what the operand holds after a failure. The locale
 * test works in a child process that reports through its exit code. The math and table tests need
 * no runtime and use plain TEST.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Tests/Kovra/ClassLibrary/ClassLibraryTestSupport.h"

using namespace classlib_tests;
namespace decimal = mscorlib::System::Decimal;
namespace math = mscorlib::System::MathFunctions;

namespace
{
    // flags, hi32, lo64 as the class library stores a decimal.
    System_Decimal Dec(uint64_t lo, uint32_t hi = 0, int scale = 0, bool negative = false)
    {
        // The bytes are placed by position, not through field names: flags at 0, hi at 4, lo at 8.
        // The scale starts at bit 16 and the sign is bit 31, so Dec(225, 0, 2) is 2.25 with flags
        // 0x20000.
        System_Decimal d{};
        const uint32_t flags = (uint32_t(scale) << 16) | (negative ? 0x80000000u : 0u);
        std::memcpy(reinterpret_cast<uint8_t*>(&d), &flags, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&d) + 4, &hi, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&d) + 8, &lo, 8);
        return d;
    }

    struct Parts
    {
        uint32_t flags, hi;
        uint64_t lo;
        // Compares the stored form, so 1.0 and 1, or 0 and -0, count as different although their
        // values are equal.
        bool operator==(const Parts&) const = default;
    };
    // Takes the value apart at the same byte positions that Dec uses; the two must change
    // together.
    Parts PartsOf(const System_Decimal& d)
    {
        Parts p;
        std::memcpy(&p.flags, reinterpret_cast<const uint8_t*>(&d), 4);
        std::memcpy(&p.hi, reinterpret_cast<const uint8_t*>(&d) + 4, 4);
        std::memcpy(&p.lo, reinterpret_cast<const uint8_t*>(&d) + 8, 8);
        return p;
    }
    // GoogleTest finds this through argument-dependent lookup and prints failed comparisons with
    // it, so it has to stay in the namespace of Parts.
    void PrintTo(const Parts& p, std::ostream* os) { *os << std::hex << "{flags " << p.flags << ", hi " << p.hi << ", lo " << p.lo << "}"; }

    constexpr uint32_t kNeg = 0x80000000u;
    uint32_t Scale(int s) { return uint32_t(s) << 16; }

    struct DecimalCalls : RuntimeTest
    {
    };

    constexpr uint64_t kAll64 = ~0ull;

    TEST_F(DecimalCalls, Arithmetic)
    {
        struct Case
        {
            const char* what;
            char op;  // + * /
            System_Decimal a, b;
            int32_t status;
            Parts result;  // of a (add, multiply) or of the zeroed result (divide)
        };
        // Status 0 is success, 2 overflow and 5 division by zero. Unequal scales are aligned
        // first: 1.5 becomes 150 at scale 2, and 150 + 225 = 375. For max + 0.4 a rounded sum
        // would fit, but max * 10 does not fit in 96 bits, so the call reports overflow. 1e-28 *
        // 1e-28 would need scale 56, beyond the limit of 28, and becomes zero at scale 28.
        // Quotients drop needless zeros, so 1 / 4 is 25 at scale 2, while 1 / 3 uses all 28
        // places.
        const Case cases[] = {
            {"1.5 + 2.25", '+', Dec(15, 0, 1), Dec(225, 0, 2), 0, {Scale(2), 0, 375}},
            {"1 + -3", '+', Dec(1), Dec(3, 0, 0, true), 0, {kNeg, 0, 2}},
            {"2 + -2 keeps a's sign", '+', Dec(2), Dec(2, 0, 0, true), 0, {0, 0, 0}},
            {"max + 1", '+', Dec(kAll64, 0xFFFFFFFFu), Dec(1), 2, {0, 0xFFFFFFFFu, kAll64}},
            {"max + 0.4 overflows aligning the scales", '+', Dec(kAll64, 0xFFFFFFFFu), Dec(4, 0, 1), 2, {0, 0xFFFFFFFFu, kAll64}},
            {"1e-28 + 1", '+', Dec(1, 0, 28), Dec(1), 0, {Scale(28), 0x204FCE5Eu, 0x3E25026110000001ull}},
            {"1.1 * 1.1", '*', Dec(11, 0, 1), Dec(11, 0, 1), 0, {Scale(2), 0, 121}},
            {"-2 * 3", '*', Dec(2, 0, 0, true), Dec(3), 0, {kNeg, 0, 6}},
            {"max * 2", '*', Dec(kAll64, 0xFFFFFFFFu), Dec(2), 2, {0, 0xFFFFFFFFu, kAll64}},
            {"1e-28 * 1e-28 underflows to zero", '*', Dec(1, 0, 28), Dec(1, 0, 28), 0, {Scale(28), 0, 0}},
            {"1.0 / 1 is exactly 1", '/', Dec(10, 0, 1), Dec(1), 0, {0, 0, 1}},
            {"-1 / 1", '/', Dec(1, 0, 0, true), Dec(1), 0, {kNeg, 0, 1}},
            {"1 / 4", '/', Dec(1), Dec(4), 0, {Scale(2), 0, 25}},
            {"1 / 3", '/', Dec(1), Dec(3), 0, {Scale(28), 0x0AC544CAu, 0x14B700CB05555555ull}},
            {"-2 / 3 rounds the last digit", '/', Dec(2, 0, 0, true), Dec(3), 0, {kNeg | Scale(28), 0x158A8994u, 0x296E01960AAAAAABull}},
            {"1 / 0", '/', Dec(1), Dec(0), 5, {}},
            {"0 / 0", '/', Dec(0), Dec(0), 5, {}},
            {"0 / 2 leaves the zeroed result", '/', Dec(0), Dec(2), 0, {}},
            {"max / 0.1", '/', Dec(kAll64, 0xFFFFFFFFu), Dec(1, 0, 1), 2, {}},
        };
        for (const Case& c : cases)
        {
            // The calls get copies because add and multiply write their answer into a, and the
            // table is const. A failed add or multiply must leave a as it was. Divide writes to
            // result, which starts zeroed and must still be zero after a failure.
            System_Decimal a = c.a, b = c.b, result{};
            int32_t status = c.op == '+'   ? decimal::AddValues(&a, &b)
                             : c.op == '*' ? decimal::MultiplyValues(&a, &b)
                                           : decimal::DivideValues(&result, &a, &b);
            EXPECT_EQ(status, c.status) << c.what;
            EXPECT_EQ(PartsOf(c.op == '/' ? result : a), c.result) << c.what;
        }
    }

    TEST_F(DecimalCalls, Compare)
    {
        struct Case
        {
            System_Decimal a, b;
            int32_t expected;
        };
        // Here the value counts and not the stored form: 1.10 equals 1.1, and -0 equals 0.
        // Bringing max to the scale of 1e-28 would take max * 10^28, far beyond 96 bits, and the
        // call must still answer 1.
        const Case cases[] = {
            {Dec(110, 0, 2), Dec(11, 0, 1), 0},
            {Dec(0, 0, 0, true), Dec(0), 0},
            {Dec(1), Dec(2), -1},
            {Dec(1, 0, 0, true), Dec(2, 0, 0, true), 1},
            {Dec(1, 0, 28), Dec(0), 1},
            {Dec(1, 0, 0, true), Dec(1), -1},
            {Dec(kAll64, 0xFFFFFFFFu), Dec(1, 0, 28), 1},
            {Dec(1000001, 0, 6), Dec(1), 1},
        };
        for (const Case& c : cases)
        {
            System_Decimal a = c.a, b = c.b;
            EXPECT_EQ(decimal::CompareValues(&a, &b), c.expected) << PartsOf(a).lo << " vs " << PartsOf(b).lo;
        }
    }

    TEST_F(DecimalCalls, IntegerPartAndConversions)
    {
        struct Truncation
        {
            System_Decimal value;
            int32_t floor;
            Parts expected;
        };
        // With floor 1, -1.5 goes down to -2; with 0 the fraction is just dropped. 2.7 gives 2
        // either way, and the scale ends at 0.
        const Truncation truncations[] = {
            {Dec(5, 0, 1, true), 0, {kNeg, 0, 0}},  // -0.5 truncates to a negative zero
            {Dec(15, 0, 1, true), 1, {kNeg, 0, 2}},
            {Dec(27, 0, 1), 1, {0, 0, 2}},
            {Dec(27, 0, 1), 0, {0, 0, 2}},
            {Dec(7), 1, {0, 0, 7}},
        };
        for (const Truncation& t : truncations)
        {
            System_Decimal d = t.value;
            decimal::TakeIntegerPart(&d, t.floor);
            EXPECT_EQ(PartsOf(d), t.expected);
        }

        struct Signed
        {
            System_Decimal value;
            int32_t status;
            int64_t result;
        };
        // 2^63 fits only as a negative number, so the same digits with a plus sign give status 2.
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        const Signed signedCases[] = {
            {Dec(0x8000000000000000ull, 0, 0, true), 0, INT64_MIN},
            {Dec(0x8000000000000000ull), 2, 0},
            {Dec(25, 0, 1), 0, 3},
            {Dec(25, 0, 1, true), 0, -3},
            {Dec(24, 0, 1), 0, 2},
        };
        for (const Signed& c : signedCases)
        {
            System_Decimal d = c.value;
            int64_t result = 0;
            EXPECT_EQ(decimal::ConvertToSigned64(&d, &result), c.status) << c.result;
            if (c.status == 0) { EXPECT_EQ(result, c.result); }
        }
        struct Unsigned
        {
            System_Decimal value;
            int32_t status;
            uint64_t result;
        };
        // Dec(0, 1) is 2^64, one more than the largest uint64_t, so it overflows just as -1 does.
        const Unsigned unsignedCases[] = {
            {Dec(kAll64), 0, kAll64},
            {Dec(0, 1), 2, 0},
            {Dec(1, 0, 0, true), 2, 0},
            {Dec(4, 0, 1, true), 0, 0},  // -0.4 rounds to zero, which is not negative
            {Dec(15, 0, 1), 0, 2},
        };
        for (const Unsigned& c : unsignedCases)
        {
            System_Decimal d = c.value;
            // 99 is not among the expected results, so a call that reports success without writing
            // is noticed, even where 0 is expected.
            uint64_t result = 99;
            EXPECT_EQ(decimal::ConvertToUnsigned64(&d, &result), c.status) << c.result;
            if (c.status == 0) { EXPECT_EQ(result, c.result); }
        }
        struct ToDouble
        {
            System_Decimal value;
            double expected;
        };
        // The largest decimal, 2^96 - 1, has no exact double, and the literal rounds to 2^96. The
        // comparison below has no tolerance, so the call must round to the very same double.
        const ToDouble doubles[] = {
            {Dec(0), 0.0}, {Dec(15, 0, 1), 1.5}, {Dec(1, 0, 1), 0.1}, {Dec(1, 0, 0, true), -1.0},
            {Dec(kAll64, 0xFFFFFFFFu), 79228162514264337593543950335.0}, {Dec(1, 0, 28), 1e-28},
        };
        for (const ToDouble& c : doubles)
        {
            System_Decimal d = c.value;
            EXPECT_EQ(decimal::ConvertToDouble(&d), c.expected);
        }
    }

    TEST_F(DecimalCalls, DigitStringsAndPowersOfTen)
    {
        struct Case
        {
            const char* digits;
            int32_t integerDigits;
            bool negative;
            int32_t status;
            Parts expected;
        };
        // integerDigits places the point: the scale is the number of digits used minus
        // integerDigits, so "25" with 1 is 2.5 at scale 1 and "125" with 0 is 0.125 at scale 3. In
        // the last three cases the 29 digits used end in 788 before a 5, which stays at the even
        // 8; in 787 before a 5, which goes up to 788; and in 787 before 51, which is above half
        // and also gives 788.
        const Case cases[] = {
            {"", 0, false, 0, {0, 0, 0}},
            {"25", 1, false, 0, {Scale(1), 0, 25}},
            {"125", 0, false, 0, {Scale(3), 0, 125}},
            {"125", 3, true, 0, {kNeg, 0, 125}},
            {"000", 3, true, 0, {0, 0, 0}},  // zero is stored positive
            {"12x", 3, false, 2, {}},
            {"1234567890123456789012345678901", 31, false, 2, {}},  // too many integer digits
            {"123456789012345678901234567890", 30, false, 2, {}},   // scale would be -1
            {"01234567891234567891234567891", 0, false, 2, {}},     // scale would be 30
            // 29 digits used, the 30th decides: an exact half rounds to even
            {"123456789012345678901234567885", 1, false, 0, {Scale(28), 0x27E41B32u, 0x46BEC9B16E398114ull}},
            {"123456789012345678901234567875", 1, false, 0, {Scale(28), 0x27E41B32u, 0x46BEC9B16E398114ull}},
            {"1234567890123456789012345678751", 1, false, 0, {Scale(28), 0x27E41B32u, 0x46BEC9B16E398114ull}},
        };
        for (const Case& c : cases)
        {
            // Starts from a recognisable value, so that a failed call can be seen to have left d
            // alone.
            System_Decimal d = Dec(0xDEAD);
            EXPECT_EQ(decimal::FromDigitString(&d, Text(c.digits), c.integerDigits, c.negative), c.status) << c.digits;
            if (c.status == 0) EXPECT_EQ(PartsOf(d), c.expected) << c.digits;
            else EXPECT_EQ(PartsOf(d), (Parts{0, 0, 0xDEAD})) << c.digits << " (left untouched)";
        }

        struct Power
        {
            System_Decimal value;
            int32_t exponent;
            int32_t status;
            Parts expected;
        };
        // A power of ten moves the scale: 1.5 at scale 1 times ten is 15 at scale 0. Where the
        // scale would fall below 0 the digits grow, 1 * 10^2 = 100; 10^30 is too large and leaves
        // the value unchanged. Where it would pass 28, digits are rounded away.
        const Power powers[] = {
            {Dec(15, 0, 1), 1, 0, {0, 0, 15}},
            {Dec(1), -28, 0, {Scale(28), 0, 1}},
            {Dec(1), 2, 0, {0, 0, 100}},
            {Dec(1), 30, 2, {0, 0, 1}},
            {Dec(15), -29, 0, {Scale(28), 0, 2}},  // 1.5e-28 rounds to 2e-28
        };
        for (const Power& p : powers)
        {
            System_Decimal d = p.value;
            EXPECT_EQ(decimal::ScaleByPowerOfTen(&d, p.exponent), p.status) << p.exponent;
            EXPECT_EQ(PartsOf(d), p.expected) << p.exponent;
        }
    }

    using DoubleCalls = RuntimeTest;

    TEST_F(DoubleCalls, ParseDigitText)
    {
        struct Case
        {
            const char* text;
            int32_t whole;
            double value;
        };
        // whole tells whether the entire text was used: a leading blank is accepted, a trailing
        // blank or x is not, yet the value read up to there is still stored. "1e" gives 1 because
        // an exponent without digits is no part of the number. 9007199254740993 is 2^53 + 1,
        // halfway between two doubles, and goes to the even one, 2^53. Too large a number becomes
        // infinity and too small a one 0, both with whole still 1.
        const Case cases[] = {
            {"", 0, 0.0}, {"1.5", 1, 1.5}, {"1.5x", 0, 1.5}, {" 1.5", 1, 1.5}, {"-2.25e2", 1, -225.0},
            {"1e400", 1, HUGE_VAL}, {"4.9e-324", 1, 4.9e-324}, {"0x1p3", 1, 8.0}, {"x", 0, 0.0},
            // Rounding past 17 digits, underflow, the halfway case, and the forms around plain digits.
            {"0.30000000000000004", 1, 0.30000000000000004}, {"123456789012345678901234567890", 1, 1.2345678901234568e29},
            {"9007199254740993", 1, 9007199254740992.0}, {"2.2250738585072011e-308", 1, 2.2250738585072011e-308},
            {"1e-400", 1, 0.0}, {"-1e400", 1, -HUGE_VAL}, {"+7", 1, 7.0}, {".5", 1, 0.5}, {"5.", 1, 5.0}, {"1E+02", 1, 100.0},
            {"1e", 0, 1.0}, {"-", 0, 0.0}, {".", 0, 0.0}, {"-.25x", 0, -0.25}, {"inf", 1, HUGE_VAL}, {"1.5 ", 0, 1.5},
        };
        for (const Case& c : cases)
        {
            // No case expects -1, so each one shows that result was written, even when the text
            // holds no number.
            double result = -1;
            EXPECT_EQ(mscorlib::System::Double::ParseDigitText(reinterpret_cast<intptr_t>(c.text), &result), c.whole) << c.text;
            EXPECT_EQ(result, c.value) << c.text;
        }
    }

    // A locale with a decimal comma, made with localedef into a temporary folder, does not change
    // how the class library's digit text is read. The locale is loaded in a child process: the C
    // library keeps a few bytes of a locale loaded from LOCPATH for the life of the process.
    TEST_F(DoubleCalls, ParseDigitTextIgnoresTheProcessLocale)
    {
        const std::string dir = kovra_vm_tests::TempDir("classlib-locale");
        const std::string command = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << "localedef (Debian locales) must be installed";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit on each path, so it neither runs the parent's exit
        // handlers nor returns into the test runner. Its exit code carries the outcome, which the
        // last line of the test explains.
        if (child == 0)
        {
            ::setenv("LOCPATH", dir.c_str(), 1);
            locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", nullptr);
            if (!german) _exit(1);
            // Applies the locale to this thread only; it changes number formatting and nothing
            // else, as the mask above selects LC_NUMERIC.
            uselocale(german);
            char* end = nullptr;
            // With a comma as the decimal sign strtod stops at the point and gives 1. Without this
            // check, a locale that changed nothing would let the test pass without proving
            // anything.
            if (std::strtod("1.5", &end) != 1.0) _exit(2);  // the locale really reads a comma
            double result = 0;
            if (mscorlib::System::Double::ParseDigitText(reinterpret_cast<intptr_t>("1.5"), &result) != 1) _exit(3);
            _exit(result == 1.5 ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit code, so this has to hold before WEXITSTATUS is
        // used.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1 no locale, 2 the locale reads a point, 3 not whole, 4 wrong value";
    }

    // Doubles compare -0 equal to 0 and a NaN unequal to itself, so a check for the sign of zero
    // or for one exact NaN needs the bits.
    uint64_t Bits(double d)
    {
        uint64_t b;
        std::memcpy(&b, &d, 8);
        return b;
    }

    TEST(MathCalls, SpecialValues)
    {
        // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4.
        EXPECT_EQ(math::RoundHalfEven(2.5), 2.0);
        EXPECT_EQ(math::RoundHalfEven(3.5), 4.0);
        EXPECT_EQ(math::RoundHalfEven(-2.5), -2.0);
        EXPECT_EQ(math::RoundHalfEven(2.6), 3.0);
        EXPECT_EQ(math::RoundHalfEven(-0.4), -0.0);
        EXPECT_TRUE(std::isnan(math::RoundHalfEven(NAN)));
        // All exponent bits set with a non-zero fraction make this a NaN, and the call must return
        // exactly this pattern.
        EXPECT_EQ(Bits(math::NaturalLog(-1)), 0x7FF4000000000000ull);
        EXPECT_EQ(math::NaturalLog(0), -HUGE_VAL);
        EXPECT_EQ(math::NaturalLog(1), 0.0);
        EXPECT_TRUE(std::isnan(math::NaturalLog(NAN)));
        EXPECT_EQ(math::RaiseToPower(-2, 3), -8.0);
        EXPECT_EQ(Bits(math::RaiseToPower(0, 3)), 0u);
        EXPECT_EQ(Bits(math::RaiseToPower(-0.0, 3)), 0u);  // the C library gives -0
        EXPECT_TRUE(std::isnan(math::RaiseToPower(-2, 0.5)));
        EXPECT_EQ(math::SquareRoot(16), 4.0);
        // Rounds toward minus infinity; dropping the fraction would give -1.
        EXPECT_EQ(math::RoundDown(-1.5), -2.0);
        EXPECT_EQ(math::ArcCosine(1), 0.0);
        EXPECT_EQ(math::Cosine(0), 1.0);
        EXPECT_EQ(math::Sine(0), 0.0);
        EXPECT_EQ(math::Tangent(0), 0.0);
    }

    TEST(NumberTables, Entries)
    {
        intptr_t addresses[6] = {};
        mscorlib::System::NumberTables::GetTableAddresses(&addresses[0], &addresses[1], &addresses[2], &addresses[3], &addresses[4], &addresses[5]);
        // Entry i stands for 2^(i - 1011), stored as a mantissa times a power of ten. Index 1074
        // is 2^63 with exponent 0. Index 1075 is 2^64, too large for 64 bits, so its last digit is
        // dropped and it is kept as 1844674407370955161 * 10^1. Index 1023 is 2^12 = 4096, kept as
        // 4096000000000000000 * 10^-15.
        const auto* mantissas = reinterpret_cast<const uint64_t*>(addresses[0]);
        const auto* exponents = reinterpret_cast<const int32_t*>(addresses[1]);
        EXPECT_EQ(mantissas[1074], 9223372036854775808ull);
        EXPECT_EQ(exponents[1074], 0);
        EXPECT_EQ(mantissas[1075], 1844674407370955161ull);
        EXPECT_EQ(exponents[1075], 1);
        EXPECT_EQ(mantissas[1023], 4096000000000000000ull);
        EXPECT_EQ(exponents[1023], -15);
        EXPECT_EQ(exponents[0], -323);
        EXPECT_EQ(mantissas[0], 4556951262222748432ull);  // 2^-1011 = 4.556951262222748432...e-305
        EXPECT_EQ(exponents[2047], 293);
        // The length of 16 is given, so the table needs no terminator after its digits.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(addresses[2]), 16), u"0123456789abcdef");
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(addresses[3]), 16), u"0123456789ABCDEF");
        // Entry i is 10^i, checked at both 1 and 10^18.
        const auto* tens = reinterpret_cast<const uint64_t*>(addresses[4]);
        EXPECT_EQ(tens[0], 1u);
        EXPECT_EQ(tens[18], 1000000000000000000ull);
        // Entry n holds the two decimal digits of n as one hex digit each: 99 is 0x99 = 153 and 10
        // is 0x10 = 16, while numbers below ten stand for themselves.
        const auto* twoDigits = reinterpret_cast<const int32_t*>(addresses[5]);
        EXPECT_EQ(twoDigits[99], 153);
        EXPECT_EQ(twoDigits[10], 16);
        EXPECT_EQ(twoDigits[7], 7);
    }
}
