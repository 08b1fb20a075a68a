#pragma once

struct Vector3f;
struct Vector4f;
struct ColorRGBAf;

// Third-order spherical harmonics per colour channel: 9 coefficients each for red, green, blue.
// Basis order within a channel: constant, y, z, x, xy, yz, 3z²-1, xz, x²-y².
struct SphericalHarmonicsL2
{
    static constexpr const char* kTransferTypeName = "SphericalHarmonicsL2";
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

    // Stored as 27 floats named "sh[ 0]" .. "sh[26]".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kFloatCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < kFloatCount; ++i)
            transfer.Transfer(sh[i], kNames[i]);
    }
};
