/*
 * Picks a vector of decode constants by encoding number, one function giving the plain values and
 * one that also scales them by an intensity. An encoding without a case of its own gets the
 * multiplier 1.
 */
#include "Runtime/Graphics/TextureDecodeValues.h"

#include "Runtime/Math/ColorSpaceConversion.h"

namespace
{
// 2 and 5 raised to 2.2, the linear counterparts of the encodings' ranges.
constexpr float kTwoToLinear = 4.594794f;
constexpr float kFiveToLinear = 34.493244f;
}

Vector4f GetTextureDecodeValues(int encoding, bool linearColorSpace)
{
    switch (encoding)
    {
        case 1:
        case 7: return Vector4f(linearColorSpace ? kTwoToLinear : 2.0f, 0.01f, 0.0f, 0.0f);
        case 2:
        case 5: return linearColorSpace ? Vector4f(kFiveToLinear, 2.2f, 0.0f, 0.0f) : Vector4f(5.0f, 1.0f, 0.0f, 0.0f);
        case 4: return Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
        default: return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    }
}

// Intensity reaches the first component for encodings 0, 1, 2, 5 and 7 only; 4 and the default
// ignore it. Encoding 1 with intensity 1.5 gives 3 in gamma space, and in linear space that
// product is converted as a whole.
Vector4f GetTextureDecodeValuesWithIntensity(int encoding, bool linearColorSpace, float intensity)
{
    switch (encoding)
    {
        case 0: return Vector4f(linearColorSpace ? GammaToLinearSpace(intensity) : intensity, 0.01f, 0.0f, 0.0f);
        case 1:
        case 7: return Vector4f(linearColorSpace ? GammaToLinearSpace(2.0f * intensity) : 2.0f * intensity, 0.01f, 0.0f, 0.0f);
        case 2:
        case 5:
            return linearColorSpace ? Vector4f(GammaToLinearSpace(intensity) * kFiveToLinear, 2.2f, 0.0f, 0.0f)
                                    : Vector4f(5.0f * intensity, 1.0f, 0.0f, 0.0f);
        case 4: return Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
        default: return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    }
}
