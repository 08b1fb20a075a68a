#pragma once

// Our stand-in for the phone's digest services, over OpenSSL's libcrypto.

#include <cstddef>
#include <cstdint>
#include <string>

// The SHA-1 digest of the bytes as 40 lower-case hex digits.
std::string ComputeSHA1Hex(const void* bytes, size_t length);
// The 20 bytes of the SHA-1 digest of the bytes (zeros if the library fails).
void PalvoComputeSHA1(const void* bytes, size_t length, uint8_t digest[20]);
// The MD5 digest of the bytes as 32 lower-case hex digits (empty if the library fails).
std::string ComputeMD5Hex(const void* bytes, size_t length);
