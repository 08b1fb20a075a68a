#pragma once

#include "Runtime/Math/Vector4.h"

// What shaders multiply a texture's samples by to decode its data (the "_HDR" companion of a
// texture property): encoding is the texture's data encoding, linear whether rendering is linear.
Vector4f GetTextureDecodeValues(int encoding, bool linearColorSpace);
Vector4f GetTextureDecodeValuesWithIntensity(int encoding, bool linearColorSpace, float intensity);
