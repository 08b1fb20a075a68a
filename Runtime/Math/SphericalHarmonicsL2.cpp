/*
 * Sums lights and other coefficient sets in place into 27 floats, nine per colour channel. SetZero
 * has to come first on a fresh object, since sh has no initial value and the other methods add to
 * what is there.
 */
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

void SphericalHarmonicsL2::SetZero()
{
    for (float& c : sh)
        c = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddWeightedL1(const Vector4f l1[3], float weight)
{
    SphericalHarmonicsL2 expanded;
    expanded.SetZero();
    for (int ch = 0; ch < kColorChannels; ++ch)
    {
        // l1 holds (constant, x, y, z) while sh is ordered constant, y, z, x, so .z, .w and .y
        // fill slots 1, 2 and 3. Slots 4 to 8 stay zero from SetZero.
        expanded.GetCoefficient(ch, 0) = l1[ch].x;
        expanded.GetCoefficient(ch, 1) = l1[ch].z;
        expanded.GetCoefficient(ch, 2) = l1[ch].w;
        expanded.GetCoefficient(ch, 3) = l1[ch].y;
    }
    AddWeighted(expanded, weight);
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    // Uniform light has no direction, so just the constant term changes; alpha is unused.
    GetCoefficient(0, 0) += color.r;
    GetCoefficient(1, 0) += color.g;
    GetCoefficient(2, 0) += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color)
{
    const float x = direction.x, y = direction.y, z = direction.z;
    // The signs in basis and kWeights cancel in each product. A red light of 1 along +z adds about
    // 0.235 to the constant term, 0.941 to the z term and 0.147 to slot 6.
    const float basis[kCoeffCount] = {
        0.282094806f,
        (-0.48860252f * y) * 2.0f,
        (0.48860252f * z) * 2.0f,
        (-0.48860252f * x) * 2.0f,
        (x * y) * 1.0925485f,
        (y * z) * -1.0925485f,
        (z * z - 0.33333334f) * 0.9461747f,
        (x * z) * -1.0925485f,
        (x * x - y * y) * 0.54627424f,
    };
    static const float kWeights[kCoeffCount] = {
        0.282094777f, -0.32573497f, 0.32573497f, -0.32573497f, 0.27313709f,
        -0.27313709f, 0.078847893f, -0.27313709f, 0.13656855f};
    const float channels[kColorChannels] = {color.r, color.g, color.b};
    for (int ch = 0; ch < kColorChannels; ++ch)
    {
        const float s = channels[ch] * 2.9567931f;
        for (int i = 0; i < kCoeffCount; ++i)
            GetCoefficient(ch, i) += (s * basis[i]) * kWeights[i];
    }
}
