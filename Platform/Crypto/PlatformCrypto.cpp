/*
 * Computes MD5 and SHA-1 digests with a libcrypto loaded at run time. The public functions go
 * through a small wrapper per algorithm, which fetches the shared table of bound functions and
 * fails if the library could not be loaded. The text versions answer an empty string on failure,
 * the binary one zeros.
 */
#include "Platform/Crypto/PlatformCrypto.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

#include "Platform/Library/PlatformLibrary.h"

static_assert(OPENSSL_VERSION_MAJOR == 3, "the library name below is OpenSSL 3's");

namespace
{
// libcrypto is opened on the first digest: few runs ask for one.
struct CryptoFunctions
{
    decltype(&::EVP_Digest) digest = nullptr;
    decltype(&::EVP_sha1) sha1 = nullptr;
    decltype(&::EVP_md5) md5 = nullptr;
};

CryptoFunctions s_Crypto;

// Stops at the first name that does not bind; the table is handed out only when opening the
// library with this binder succeeds.
bool BindCrypto(const PlatformLibrary& library, std::string& error)
{
    return library.Bind(s_Crypto.digest, "EVP_Digest", error) && library.Bind(s_Crypto.sha1, "EVP_sha1", error) &&
           library.Bind(s_Crypto.md5, "EVP_md5", error);
}

const CryptoFunctions* Crypto()
{
    static PlatformLibrary library("libcrypto.so.3");
    std::string error;
    if (library.Open(error, &BindCrypto))
        return &s_Crypto;
    // Reported once: the digests answer their failure values from then on.
    static const bool reported = (std::fprintf(stderr, "%s\n", error.c_str()), true);
    (void)reported;
    return nullptr;
}

// EVP_Digest does the whole hash in one call, answers 1 for success and writes the digest's length
// to `size`.
bool DigestSHA1(const void* bytes, size_t length, unsigned char* digest, unsigned int& size)
{
    const CryptoFunctions* crypto = Crypto();
    return crypto != nullptr && crypto->digest(bytes, length, digest, &size, crypto->sha1(), nullptr) == 1;
}

bool DigestMD5(const void* bytes, size_t length, unsigned char* digest, unsigned int& size)
{
    const CryptoFunctions* crypto = Crypto();
    return crypto != nullptr && crypto->digest(bytes, length, digest, &size, crypto->md5(), nullptr) == 1;
}

// Two lowercase digits a byte with the leading zero kept, so 0x0A becomes "0a" and a 16-byte MD5
// gives 32 characters.
std::string Hex(const unsigned char* digest, unsigned int size)
{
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
}

std::string ComputeMD5Hex(const void* bytes, size_t length)
{
    // Stands in for a null pointer so the library gets a real address. It is a single byte, so
    // null goes with length 0, which gives the digest of empty input.
    static const uint8_t kNothing = 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!DigestMD5(bytes != nullptr ? bytes : &kNothing, length, digest, size))
        return std::string();
    return Hex(digest, size);
}

std::string ComputeSHA1Hex(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!DigestSHA1(bytes, length, digest, size))
        return std::string();
    return Hex(digest, size);
}

void PalvoComputeSHA1(const void* bytes, size_t length, uint8_t digest[20])
{
    unsigned int size = 0;
    static const uint8_t kNothing = 0;
    // The output is defined on failure too, but zeros are the only sign of it, as nothing is
    // returned.
    if (!DigestSHA1(bytes != nullptr ? bytes : &kNothing, length, digest, size) || size != 20)
        std::memset(digest, 0, 20);
}
