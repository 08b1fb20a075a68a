// 128-bit decimal arithmetic: a 96-bit mantissa, a power-of-ten scale of 0 to 28 and a sign.
// Results go through status codes; nothing raises and nothing allocates.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/ManagedText.h"

namespace kovra::icalls::mscorlib::System::Decimal
{
    namespace
    {
        using U128 = unsigned __int128;

        enum Status : int32_t
        {
            kOk = 0,
            kZeroDividend = 1,
            kOverflow = 2,
            kScaleRange = 3,
            kDivideByZero = 5,
        };

        constexpr int kMaxScale = 28;
        constexpr U128 kMax96 = (U128(1) << 96) - 1;
        constexpr uint32_t kTens32[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

        struct Value
        {
            U128 mantissa;
            int scale;
            bool negative;
        };

        Value Load(const System_Decimal* d)
        {
            uint32_t flags, hi;
            uint64_t lo;
            std::memcpy(&flags, reinterpret_cast<const uint8_t*>(d), 4);
            std::memcpy(&hi, reinterpret_cast<const uint8_t*>(d) + 4, 4);
            std::memcpy(&lo, reinterpret_cast<const uint8_t*>(d) + 8, 8);
            return {(U128(hi) << 64) | lo, int((flags >> 16) & 0xFF), (flags >> 31) != 0};
        }

        void Store(System_Decimal* d, const Value& v)
        {
            const uint32_t flags = (uint32_t(v.scale) << 16) | (v.negative ? 0x80000000u : 0u);
            const uint32_t hi = uint32_t(v.mantissa >> 64);
            const uint64_t lo = uint64_t(v.mantissa);
            std::memcpy(reinterpret_cast<uint8_t*>(d), &flags, 4);
            std::memcpy(reinterpret_cast<uint8_t*>(d) + 4, &hi, 4);
            std::memcpy(reinterpret_cast<uint8_t*>(d) + 8, &lo, 8);
        }

        U128 Pow10(int n)
        {
            U128 p = 1;
            while (n-- > 0) p *= 10;
            return p;
        }

        int BitLength(U128 m)
        {
            const uint64_t hi = uint64_t(m >> 64), lo = uint64_t(m);
            if (hi) return 128 - __builtin_clzll(hi);
            return lo ? 64 - __builtin_clzll(lo) : 0;
        }

        int DecimalDigits(uint32_t x)
        {
            int k = 1;
            while (k < 10 && x >= kTens32[k]) ++k;
            return k;
        }

        // Brings the mantissa under 2^96 by lowering the scale, then applies the pending round bit.
        Status Normalise(U128& m, int& scale, bool rounding, bool roundBit)
        {
            bool force = false;
            while ((m >> 96) || force)
            {
                force = false;
                int k = DecimalDigits(uint32_t(m >> 96));
                if (k > 9) k = 9;
                if (!(m >> 96)) k = 1;
                scale -= k;
                if (scale < 0) return kOverflow;
                const uint32_t divisor = kTens32[k];
                const uint32_t remainder = uint32_t(m % divisor);
                m /= divisor;
                roundBit = uint64_t(remainder) * 2 >= divisor;
                // An increment of an all-ones mantissa would carry out of 96 bits: one more step first.
                if (rounding && roundBit && (m & kMax96) == kMax96) force = true;
            }
            if (rounding && roundBit) ++m;
            return m >> 96 ? kOverflow : kOk;
        }

        // Divides the mantissa by 2^texp while bringing the scale into 0..maxScale, keeping as many
        // digits as fit.
        Status Rescale(U128& m, int& scale, int texp, int maxScale, bool rounding)
        {
            bool roundBit = false;
            while (texp > 0 && scale <= maxScale)
            {
                const uint32_t top = uint32_t(m >> 96);
                if (top)
                {
                    int shift = (31 - __builtin_clz(top)) - 11;
                    if (shift > texp - 1) shift = texp - 1;
                    if (shift >= 1)
                    {
                        m >>= shift;
                        texp -= shift;
                    }
                }
                while (texp > 0 && ((m >> 96) > 1024 || !(m & 1)))
                {
                    roundBit = m & 1;
                    m >>= 1;
                    --texp;
                }
                int k = texp < 9 ? texp : 9;
                if (scale + k > maxScale) k = maxScale - scale;
                if (k <= 0) break;
                U128 five = 1;
                for (int i = 0; i < k; ++i) five *= 5;
                m *= five;
                scale += k;
                texp -= k;
                roundBit = false;
            }
            while (texp > 0)
            {
                roundBit = m & 1;
                m >>= 1;
                --texp;
            }
            while (scale > maxScale)
            {
                const int k = scale - maxScale < 9 ? scale - maxScale : 9;
                const uint32_t divisor = kTens32[k];
                const uint32_t remainder = uint32_t(m % divisor);
                m /= divisor;
                scale -= k;
                roundBit = uint64_t(remainder) * 2 >= divisor;
            }
            while (scale < 0)
            {
                const int k = -scale < 9 ? -scale : 9;
                const uint32_t factor = kTens32[k];
                const U128 add = rounding && roundBit ? factor / 2 : 0;
                if (m > (~U128(0) - add) / factor) return kOverflow;
                m = m * factor + add;
                scale += k;
                roundBit = false;
            }
            return Normalise(m, scale, rounding, roundBit);
        }

        // Changes the scale of a 96-bit mantissa to t: up by multiplying (failing past 96 bits),
        // down by truncating division.
        Status ToScale(U128& m, int from, int to)
        {
            if (to - from > kMaxScale || from - to > kMaxScale) return kScaleRange;
            while (from < to)
            {
                const int k = to - from < 9 ? to - from : 9;
                m *= kTens32[k];
                if (m >> 96) return kOverflow;
                from += k;
            }
            while (from > to)
            {
                const int k = from - to < 9 ? from - to : 9;
                m /= kTens32[k];
                from -= k;
            }
            return kOk;
        }

        Status Add(const Value& a, const Value& b, Value& out)
        {
            const bool sameSign = a.negative == b.negative;
            U128 ma = a.mantissa, mb = b.mantissa;
            int scale = a.scale;
            bool different = a.scale != b.scale;
            if (different)
            {
                const int ea = BitLength(ma) - a.scale * 33219 / 10000;
                const int eb = BitLength(mb) - b.scale * 33219 / 10000;
                const int d = ((ea > eb ? ea : eb) + (sameSign ? 1 : 0)) * 1000 / 3322;
                int t = a.scale > b.scale ? a.scale : b.scale;
                if (d + t >= 35) t = 34 - d;
                if (Status s = ToScale(ma, a.scale, t)) return s;
                if (Status s = ToScale(mb, b.scale, t)) return s;
                scale = t;
            }
            bool negative = a.negative;
            U128 m;
            if (sameSign) m = ma + mb;
            else if (ma >= mb) m = ma - mb;
            else
            {
                m = mb - ma;
                negative = !negative;
            }
            Status s = different ? Rescale(m, scale, 0, kMaxScale, true) : Normalise(m, scale, true, false);
            if (s) return s;
            if (scale < 0 || scale > kMaxScale) return kOverflow;
            out = {m, scale, negative};
            return kOk;
        }

        int Compare(const Value& a, const Value& b)
        {
            if (a.negative != b.negative)
            {
                if (a.mantissa == 0 && b.mantissa == 0) return 0;
                return a.negative ? -1 : 1;
            }
            // log2(10) in 2^-45 units.
            constexpr int64_t kLog2Of10 = 0x6A4D013AA1CBLL;
            auto estimate = [](const Value& v) -> int64_t {
                if (v.mantissa == 0) return -1000LL << 45;
                return (int64_t(BitLength(v.mantissa)) << 45) - v.scale * kLog2Of10;
            };
            const int64_t ea = estimate(a), eb = estimate(b);
            const int flip = a.negative ? -1 : 1;
            if (ea < eb - (1LL << 45)) return -flip;
            if (ea > eb + (1LL << 45)) return flip;
            Value negA = a;
            negA.negative = !a.negative;
            Value difference;
            if (Add(b, negA, difference) != kOk) return ea < eb ? -flip : (ea > eb ? flip : 0);
            if (difference.mantissa == 0) return 0;
            return difference.negative ? 1 : -1;
        }

        // Rounds to an integer, ties away from zero.
        U128 RoundToInteger(const Value& v)
        {
            if (v.scale == 0) return v.mantissa;
            const U128 divisor = Pow10(v.scale);
            U128 q = v.mantissa / divisor;
            if ((v.mantissa % divisor) * 2 >= divisor) ++q;
            return q;
        }
    }

    int32_t AddValues(System_Decimal* a, System_Decimal* b)
    {
        Value result;
        if (Status s = Add(Load(a), Load(b), result)) return s;
        Store(a, result);
        return kOk;
    }

    int32_t MultiplyValues(System_Decimal* a, System_Decimal* b)
    {
        const Value va = Load(a), vb = Load(b);
        const uint64_t alo = uint64_t(va.mantissa), ahi = uint64_t(va.mantissa >> 64);
        const uint64_t blo = uint64_t(vb.mantissa), bhi = uint64_t(vb.mantissa >> 64);
        // 192-bit product in three 64-bit words.
        const U128 low = U128(alo) * blo;
        const U128 middle = U128(alo) * bhi + U128(ahi) * blo;  // below 2^97
        const U128 high = U128(ahi) * bhi;                       // below 2^64
        uint64_t p[3];
        p[0] = uint64_t(low);
        U128 carry = (low >> 64) + uint64_t(middle);
        p[1] = uint64_t(carry);
        p[2] = uint64_t((carry >> 64) + (middle >> 64) + high);
        int scale = va.scale + vb.scale;
        auto divide = [&p](uint32_t divisor) {
            U128 remainder = 0;
            for (int i = 2; i >= 0; --i)
            {
                for (int half = 1; half >= 0; --half)
                {
                    const U128 part = (remainder << 32) | ((p[i] >> (32 * half)) & 0xFFFFFFFFu);
                    const uint64_t q = uint64_t(part / divisor);
                    remainder = part % divisor;
                    p[i] = half ? (p[i] & 0xFFFFFFFFull) | (q << 32) : (p[i] & ~0xFFFFFFFFull) | q;
                }
            }
        };
        while (p[2] != 0 || (p[1] >> 32) >= 1000000000u)
        {
            if (p[2] >= 100)
            {
                divide(1000000000u);
                scale -= 9;
            }
            else
            {
                divide(1000000u);
                scale -= 6;
            }
        }
        U128 m = (U128(p[1]) << 64) | p[0];
        if (Rescale(m, scale, 0, kMaxScale, true) != kOk || scale > kMaxScale || scale < 0) return kOverflow;
        Store(a, {m, scale, va.negative != vb.negative});
        return kOk;
    }

    int32_t DivideValues(System_Decimal* result, System_Decimal* a, System_Decimal* b)
    {
        const Value va = Load(a), vb = Load(b);
        // A zero divisor is refused before the equality shortcut, which would call 0 / 0 one.
        if (vb.mantissa == 0) return kDivideByZero;
        if (Compare(va, vb) == 0)
        {
            Store(result, {1, 0, false});
            return kOk;
        }
        Value negA = va;
        negA.negative = !va.negative;
        if (Compare(negA, vb) == 0)
        {
            Store(result, {1, 0, true});
            return kOk;
        }
        if (va.mantissa == 0) return kOk;  // the caller's zeroed result stands
        // A 128-bit quotient with its top bit set, as quotient / 2^texp.
        U128 q = va.mantissa / vb.mantissa;
        U128 r = va.mantissa % vb.mantissa;
        int texp = 0;
        while (!(q >> 127))
        {
            q <<= 1;
            r <<= 1;
            if (r >= vb.mantissa)
            {
                r -= vb.mantissa;
                q |= 1;
            }
            ++texp;
        }
        while (texp > 0 && !(q & 1))
        {
            q >>= 1;
            --texp;
        }
        int scale = va.scale - vb.scale;
        if (Rescale(q, scale, texp, kMaxScale, true) != kOk || scale > kMaxScale || scale < 0) return kOverflow;
        Store(result, {q, scale, va.negative != vb.negative});
        return kOk;
    }

    int32_t CompareValues(System_Decimal* a, System_Decimal* b) { return Compare(Load(a), Load(b)); }

    void TakeIntegerPart(System_Decimal* a, int32_t floor)
    {
        Value v = Load(a);
        if (v.scale == 0) return;
        const U128 divisor = Pow10(v.scale);
        U128 m = v.mantissa / divisor;
        const bool fraction = v.mantissa % divisor != 0;
        if (floor && v.negative && fraction)
        {
            if (m + 1 > kMax96) return;
            ++m;
        }
        Store(a, {m, 0, v.negative});
    }

    int32_t ConvertToUnsigned64(System_Decimal* a, uint64_t* result)
    {
        const Value v = Load(a);
        const U128 q = RoundToInteger(v);
        if (q >> 64 || (v.negative && q != 0)) return kOverflow;
        *result = uint64_t(q);
        return kOk;
    }

    int32_t ConvertToSigned64(System_Decimal* a, int64_t* result)
    {
        const Value v = Load(a);
        const U128 q = RoundToInteger(v);
        const U128 limit = U128(1) << 63;
        if (q > limit || (q == limit && !v.negative)) return kOverflow;
        *result = v.negative ? int64_t(0 - uint64_t(q)) : int64_t(uint64_t(q));
        return kOk;
    }

    // The nearest double: the exact decimal text through the C library's correctly rounded parser.
    double ConvertToDouble(System_Decimal* a)
    {
        const Value v = Load(a);
        if (v.mantissa == 0) return 0.0;
        char text[64];
        char digits[40];
        int n = 0;
        for (U128 m = v.mantissa; m; m /= 10) digits[n++] = char('0' + int(m % 10));
        int at = 0;
        if (v.negative) text[at++] = '-';
        while (n > 0) text[at++] = digits[--n];
        text[at++] = 'e';
        text[at++] = '-';
        text[at++] = char('0' + v.scale / 10);
        text[at++] = char('0' + v.scale % 10);
        text[at] = 0;
        static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        return strtod_l(text, nullptr, c);
    }

    int32_t FromDigitString(System_Decimal* result, System_String* digits, int32_t integerDigits, int32_t negative)
    {
        const int32_t length = digits ? digits->length : 0;
        if (length == 0)
        {
            Store(result, {0, 0, false});
            return kOk;
        }
        const char16_t* text = CharsOf(digits);
        for (int32_t i = 0; i < length; ++i)
            if (text[i] < u'0' || text[i] > u'9') return kOverflow;
        int32_t first = 0;
        while (first < length && text[first] == u'0') ++first;
        const int32_t end = length < first + 29 ? length : first + 29;
        if (end + 1 < integerDigits) return kOverflow;
        U128 m = 0;
        for (int32_t i = first; i < end; ++i) m = m * 10 + uint32_t(text[i] - u'0');
        int scale = end - integerDigits;
        bool roundBit = false;
        if (end < length)
        {
            const int next = text[end] - u'0';
            if (next > 5) roundBit = true;
            else if (next == 5)
            {
                bool later = false;
                for (int32_t i = end + 1; i < length && !later; ++i) later = text[i] != u'0';
                roundBit = later || (end > first && ((text[end - 1] - u'0') & 1));
            }
        }
        if (Normalise(m, scale, true, roundBit) != kOk) return kOverflow;
        if (m == 0)
        {
            Store(result, {0, 0, false});
            return kOk;
        }
        if (scale < 0 || scale > kMaxScale) return kOverflow;
        Store(result, {m, scale, negative != 0});
        return kOk;
    }

    int32_t ScaleByPowerOfTen(System_Decimal* a, int32_t exponent)
    {
        Value v = Load(a);
        int64_t s = int64_t(v.scale) - exponent;
        if (s >= 0 && s <= kMaxScale)
        {
            v.scale = int(s);
            Store(a, v);
            return kOk;
        }
        // Far outside any decimal's range: the rescale below could not bring it back.
        if (s < -64 || s > 64 + kMaxScale)
        {
            if (s > 0)
            {
                Store(a, {0, 0, v.negative});
                return kOk;
            }
            return kOverflow;
        }
        int scale = int(s);
        U128 m = v.mantissa;
        if (Rescale(m, scale, 0, kMaxScale, true) != kOk || scale < 0 || scale > kMaxScale) return kOverflow;
        Store(a, {m, scale, v.negative});
        return kOk;
    }
}
