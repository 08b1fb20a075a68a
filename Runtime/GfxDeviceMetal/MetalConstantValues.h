#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Graphics/GpuProgramParameters.h"

// Element types of the values in a Metal constant buffer.
enum MetalValueType
{
    kMetalValueFloat = 0,
    kMetalValueInt = 1,
    kMetalValueBool = 2,
    kMetalValueHalf = 3,
    kMetalValueShort = 4,
};

// GL's uniform block limit: larger constant buffers cannot be read in place.
constexpr int kMetalMaxConstantBufferSize = 65536;

// Mantissas are truncated, not rounded.
void ConvertFloatsToHalves(size_t count, const float* source, uint16_t* destination);
// `count` elements of a vector parameter at base + offset, converted to `type`.
void WriteMetalVectorValue(uint8_t* base, int type, int offset, const float* source, int count);
// A matrix parameter, always 4 x 4.
void WriteMetalMatrixValue(uint8_t* base, int type, int offset, const float* source);
// Bytes a parameter of the buffer occupies when written.
size_t MetalValueByteSize(const GpuProgramParameters::ValueParameter& parameter);
// False, with the reason, when a parameter runs past the buffer or the buffer is larger than GL reads.
bool CheckMetalConstantBuffer(const GpuProgramParameters::ConstantBuffer& buffer, std::string& reason);
// Writes the first constant buffer's entries of a value block at `base` (a block of the buffer's
// size); answers the position of the texture count, or null for an entry naming no parameter.
const uint8_t* WriteMetalConstantValues(uint8_t* base, const GpuProgramParameters& parameters, const uint8_t* values);
