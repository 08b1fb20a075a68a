#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Shaders/ShaderParserTypes.h"

// Stored sub-programs: one little-endian blob per compiled variant, with the program bytes and
// the description of its inputs. Read in place; never past end.
constexpr uint32_t kGpuProgramBlobMagic = 0x0C02C8A6u;

// The program type of a blob that starts with the magic and holds 8 bytes; else 0.
uint32_t PeekGpuProgramBinaryType(const uint8_t* begin, const uint8_t* end);
// A new record, or null when the blob is malformed or cut short. Target slots other than none
// or 0-27 and source channels above 31 are malformed: no record could hold them.
GpuProgramBinaryData* ReadGpuProgramBinaryData(const uint8_t* begin, const uint8_t* end);
// A length word, the bytes, padding to 4; false with nothing assigned when it does not fit.
bool ReadPaddedBlobString(const uint8_t*& cursor, const uint8_t* end, std::string& text);

inline uint32_t GetBinarySubProgramType(const uint8_t* bytes, size_t length)
{
    return PeekGpuProgramBinaryType(bytes, bytes + length);
}
inline ParserSubProgram* ReadBinarySubProgram(const uint8_t* bytes, const uint8_t* end)
{
    return ReadGpuProgramBinaryData(bytes, end);
}
