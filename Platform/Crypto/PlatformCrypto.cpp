#include "Platform/Crypto/PlatformCrypto.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

std::string ComputeSHA1Hex(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes, length, digest, &size, EVP_sha1(), nullptr) != 1)
        return std::string();
    std::string text;
    text.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i)
    {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}

void PalvoComputeSHA1(const void* bytes, size_t length, uint8_t digest[20])
{
    unsigned int size = 0;
    static const uint8_t kNothing = 0;
    if (EVP_Digest(bytes != nullptr ? bytes : &kNothing, length, digest, &size, EVP_sha1(), nullptr) != 1 || size != 20)
        std::memset(digest, 0, 20);
}
