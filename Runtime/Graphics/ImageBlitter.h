#pragma once

#include <cstdint>

#include "Runtime/Math/Half.h"
#include "Runtime/Graphics/TextureFormat.h"

class ImageReference;

// The software pixel engine behind ImageReference: converting copies (mode 0), point (1) and
// bilinear (2) scaling, clears on selected channels, vertical flips and copies at an offset.
void BlitImageInternal(const ImageReference& source, const ImageReference& destination, int mode);
// The float and half path of BlitImageInternal.
void BlitFloatImage(const ImageReference& source, const ImageReference& destination, int mode);
// Bilinear scaling between two images of one 16-byte float format.
void BlitFloatImageBilinear(const ImageReference& source, const ImageReference& destination);
void BlitImageAtOffset(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y);
// channelFlags: bit 0 the colour channels, bit 1 alpha.
void ClearImagePixels(const ImageReference& image, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t channelFlags);
void FlipImageRows(const ImageReference& image);
// Whether the blitter reads and writes this format.
bool IsBlitterFormat(int32_t format);

// Half floats as the blitter converts them: rounding to nearest, ties up; overflow gives infinity,
// values below the smallest denormal give +0.
uint16_t BlitterFloatToHalf(float value);
