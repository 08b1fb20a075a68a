// The math class's functions that map to the C library.
#include <cmath>
#include <cstring>

#include "KovraSet/InternalCalls.h"

namespace kovra::icalls::mscorlib::System::MathFunctions
{
    double ArcCosine(double x) { return std::acos(x); }
    double Cosine(double x) { return std::cos(x); }
    double Sine(double x) { return std::sin(x); }
    double Tangent(double x) { return std::tan(x); }
    double SquareRoot(double x) { return __builtin_sqrt(x); }
    double RoundDown(double x) { return std::floor(x); }

    // The class library expects this particular NaN for a negative argument.
    double NaturalLog(double x)
    {
        if (x == 0) return -HUGE_VAL;
        if (x < 0)
        {
            const uint64_t bits = 0x7FF4000000000000ull;
            double nan;
            std::memcpy(&nan, &bits, 8);
            return nan;
        }
        return std::log(x);
    }

    // A NaN stays a NaN: (-2) ^ 0.5 has no real value.
    double RaiseToPower(double x, double y)
    {
        const double r = std::pow(x, y);
        return r == 0 ? 0.0 : r;
    }

    double RoundHalfEven(double x)
    {
        if (std::isnan(x)) return x;
        const double f = std::floor(x);
        const double d = x - f;
        if (d == 0.5) return std::fmod(f, 2.0) != 0 ? f + 1 : f;
        return d > 0.5 ? f + 1 : f;
    }
}
