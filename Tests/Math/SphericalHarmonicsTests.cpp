/*
 * Checks how light is accumulated into nine coefficients per colour channel, and how floats
 * convert to 16-bit halves. The directional light is compared with hand-worked fractions and with
 * a separate double-precision sum; the other accumulators use small values whose results are exact
 * in float. The half conversion is compared bit by bit with a table of edge cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// The accumulators add to what is already stored, so a light's own contribution can be read only
// from a zeroed start.
SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}

TEST(SphericalHarmonicsL2, DirectionalLightFromAbove)
{
    // For a white light along +y the products reduce to fractions of 17:
    // constant 4/17, y 16/17, 3z²-1 -1.25/17, x²-y² -3.75/17.
    SphericalHarmonicsL2 sh = Zero();
    sh.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(1, 1, 1, 1));
    // For the y entry, basis times weight is 0.97721 * 0.32573, about 1/pi, and the scale pi *
    // 16/17 turns that into 16/17.
    const float expected[9] = {4.0f / 17, 16.0f / 17, 0, 0, 0, 0, -1.25f / 17, 0, -3.75f / 17};
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(sh.GetCoefficient(ch, i), expected[i], 2e-6f) << ch << " " << i;
}

// The light's contribution summed directly from the basis and weights, in double precision.
void ExpectDirectSum(const Vector3f& d, const ColorRGBAf& c)
{
    const double x = d.x, y = d.y, z = d.z;
    // Index order is constant, y, z, x, xy, yz, 3z²-1, xz, x²-y². The negative signs at 1, 3, 5
    // and 7 meet negative weights and cancel, so a light from +y gives a positive y coefficient.
    // The formulas assume a unit direction.
    const double basis[9] = {0.282094806, -0.48860252 * 2 * y, 0.48860252 * 2 * z, -0.48860252 * 2 * x, 1.0925485 * x * y,
        -1.0925485 * y * z, 0.9461747 * (z * z - 1.0 / 3.0), -1.0925485 * x * z, 0.54627424 * (x * x - y * y)};
    const double weights[9] = {0.282094777, -0.32573497, 0.32573497, -0.32573497, 0.27313709, -0.27313709, 0.078847893, -0.27313709, 0.13656855};
    const double scale = 3.14159265358979 * 16.0 / 17.0;
    SphericalHarmonicsL2 sh = Zero();
    sh.AddDirectionalLight(d, c);
    const double channel[3] = {c.r, c.g, c.b};
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(sh.GetCoefficient(ch, i), channel[ch] * scale * basis[i] * weights[i], 1e-5) << ch << " " << i;
}

TEST(SphericalHarmonicsL2, DirectionalLightMatchesADirectSum)
{
    ExpectDirectSum(Vector3f(0.6f, 0.0f, 0.8f), ColorRGBAf(1, 0.5f, 0.25f, 1));
    // Channel values above 1 must pass unclamped, and the zero green channel must leave its nine
    // coefficients at 0. Unequal channels also reveal a mix-up between them.
    ExpectDirectSum(Normalize(Vector3f(-1, 2, 3)), ColorRGBAf(2, 0, 3, 1));
    ExpectDirectSum(Vector3f(0, 0, -1), ColorRGBAf(0.1f, 0.2f, 0.3f, 1));
}

TEST(SphericalHarmonicsL2, AccumulationIsCoefficientWise)
{
    SphericalHarmonicsL2 a = Zero(), b = Zero();
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
    {
        // Small whole numbers keep the results exact, so plain equality works: at i = 10 the sum
        // is 10 + 90 = 100 and the weighted result 10 + 45 = 55.
        a.sh[i] = float(i);
        b.sh[i] = 100.0f - i;
    }
    SphericalHarmonicsL2 sum = a;
    sum.Add(b);
    SphericalHarmonicsL2 weighted = a;
    weighted.AddWeighted(b, 0.5f);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
    {
        EXPECT_EQ(sum.sh[i], 100.0f);
        EXPECT_EQ(weighted.sh[i], i + (100.0f - i) * 0.5f);
    }

    SphericalHarmonicsL2 ambient = Zero();
    // Ambient light goes into the constant coefficient alone, and its alpha has no channel to land
    // in.
    ambient.AddAmbient(ColorRGBAf(0.25f, 0.5f, 0.75f, 9.0f));
    EXPECT_EQ(ambient.GetCoefficient(0, 0), 0.25f);
    EXPECT_EQ(ambient.GetCoefficient(1, 0), 0.5f);
    EXPECT_EQ(ambient.GetCoefficient(2, 0), 0.75f);
    EXPECT_EQ(ambient.GetCoefficient(0, 1), 0.0f);
}

TEST(SphericalHarmonicsL2, WeightedL1ExpandsIntoTheFirstFourCoefficients)
{
    SphericalHarmonicsL2 sh;
    // Starting from 1 tells adding from overwriting: red becomes 1 + 2 * 1 = 3 for the constant,
    // then 1 + 2 * 3 = 7 for y, 9 for z and 5 for x.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        sh.sh[i] = 1.0f;
    // (constant, x, y, z) per channel.
    const Vector4f l1[3] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12)};
    sh.AddWeightedL1(l1, 2.0f);
    // Coefficient order constant, y, z, x.
    const float expected[3][4] = {{3, 7, 9, 5}, {11, 15, 17, 13}, {19, 23, 25, 21}};
    for (int ch = 0; ch < 3; ++ch)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sh.GetCoefficient(ch, i), expected[ch][i]) << ch << " " << i;
        for (int i = 4; i < 9; ++i)
            EXPECT_EQ(sh.GetCoefficient(ch, i), 1.0f);
    }
}

// Copies the bits because many table inputs, such as subnormals and NaNs with a given mantissa,
// are clearest as bit patterns. 0x38800000 is 2^-14.
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

TEST(Half, ConvertsByTableWithTruncation)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Truncation decides several rows: 65520 would round to infinity under round-to-nearest but
    // stays at the largest finite half, 65504. Infinity starts at 65536.
    const Case cases[] = {
        {1.0f, 0x3C00}, {-2.0f, 0xC000}, {0.5f, 0x3800}, {65504.0f, 0x7BFF}, {65520.0f, 0x7BFF},
        {1e6f, 0x7C00}, {-1e6f, 0xFC00}, {65536.0f, 0x7C00}, {0.0f, 0x0000}, {-0.0f, 0x8000}, {1e-10f, 0x0000},
        {1.0009765625f, 0x3C01}, {1.00048828125f, 0x3C00},     // one half step, half a step (truncated)
        // smallest normal half and the subnormal halves
        {FromBits(0x38800000), 0x0400},                        // 2^-14
        {FromBits(0x387FC000), 0x03FF},                        // largest subnormal half
        {FromBits(0x38000000), 0x0200},                        // 2^-15
        {FromBits(0x33800000), 0x0001},                        // 2^-24
        {FromBits(0x34400000), 0x0003},                        // 3 * 2^-24
        {FromBits(0x33000000), 0x0000},                        // 2^-25: too small
        {FromBits(0xB3800000), 0x8001},                        // -2^-24
        {FromBits(0x00000001), 0x0000},                        // float subnormal
        // infinities and NaN
        {inf, 0x7C00}, {-inf, 0xFC00},
        {FromBits(0x7FC00000), 0x7E00},                        // quiet NaN keeps its top mantissa bits
        {FromBits(0xFFC00001), 0xFE00},
        {FromBits(0x7F800001), 0x7C00},                        // NaN with only low mantissa bits becomes infinity
    };
    // Comparing the 16-bit patterns also separates -0 (0x8000) from +0, which a float comparison
    // would treat as equal.
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << std::hexfloat << c.value;
}
}
