#pragma once
// Reads constant values (field and parameter defaults) stored in the metadata blob area.
#include <cstdint>

namespace kovra::utils
{
enum ElementTypeCode : uint8_t
{
    kElementBoolean = 0x02,
    kElementChar = 0x03,
    kElementI1 = 0x04,
    kElementU1 = 0x05,
    kElementI2 = 0x06,
    kElementU2 = 0x07,
    kElementI4 = 0x08,
    kElementU4 = 0x09,
    kElementI8 = 0x0A,
    kElementU8 = 0x0B,
    kElementR4 = 0x0C,
    kElementR8 = 0x0D,
    kElementString = 0x0E,
    kElementClass = 0x12,
    kElementGenericInst = 0x15,
    kElementObject = 0x1C,
    kElementSzArray = 0x1D,
};

// Creates a managed string from UTF-8 bytes; the object layer installs it.
using NewStringFromUtf8Fn = void* (*)(const char* bytes, uint32_t count);
void SetBlobStringFactory(NewStringFromUtf8Fn factory);

// 0 on success, -1 for an element type without a constant form.
int ReadConstantFromBlob(uint8_t elementType, const void* blob, void* destination);
}
