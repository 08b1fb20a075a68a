#pragma once

struct Vector3f;
struct Vector4f;
struct ColorRGBAf;

// Third-order spherical harmonics per colour channel: 9 coefficients each for red, green, blue.
// Basis order within a channel: constant, y, z, x, xy, yz, 3z²-1, xz, x²-y².
struct SphericalHarmonicsL2
{
    enum
    {
        kCoeffCount = 9,
        kColorChannels = 3,
        kFloatCount = kCoeffCount * kColorChannels,
    };

    float sh[kFloatCount];

    float& GetCoefficient(int channel, int index) { return sh[channel * kCoeffCount + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kCoeffCount + index]; }

    void SetZero();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // l1: one (constant, x, y, z) vector per channel.
    void AddWeightedL1(const Vector4f l1[3], float weight);
    void AddAmbient(const ColorRGBAf& color);
    // direction assumed unit length.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);
};
