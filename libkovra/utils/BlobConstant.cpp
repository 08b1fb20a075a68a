/*
 * Copies a constant from a metadata blob into a caller's slot, with the element type deciding how
 * many bytes are read. Strings are built through the factory held in g_NewString, so it must be
 * installed before the first string constant with a non-null blob is read.
 */
#include "libkovra/utils/BlobConstant.h"

#include <cstring>

namespace kovra::utils
{
namespace
{
NewStringFromUtf8Fn g_NewString;
}

void SetBlobStringFactory(NewStringFromUtf8Fn factory) { g_NewString = factory; }

int ReadConstantFromBlob(uint8_t elementType, const void* blob, void* destination)
{
    size_t size = 0;
    switch (elementType)
    {
        case kElementBoolean:
        case kElementI1:
        case kElementU1: size = 1; break;
        case kElementChar:
        case kElementI2:
        case kElementU2: size = 2; break;
        case kElementI4:
        case kElementU4:
        case kElementR4: size = 4; break;
        case kElementI8:
        case kElementU8:
        case kElementR8: size = 8; break;
        // A null blob is a null string and needs no factory; otherwise a four-byte length precedes
        // the UTF-8 bytes.
        case kElementString:
        {
            void* string = nullptr;
            if (blob != nullptr)
            {
                if (g_NewString == nullptr)
                    return -1;
                uint32_t length;
                memcpy(&length, blob, sizeof(length));
                string = g_NewString(static_cast<const char*>(blob) + sizeof(length), length);
            }
            memcpy(destination, &string, sizeof(string));
            return 0;
        }
        // These reference types store null without reading the blob.
        case kElementClass:
        case kElementGenericInst:
        case kElementObject:
        case kElementSzArray:
        {
            void* none = nullptr;
            memcpy(destination, &none, sizeof(none));
            return 0;
        }
        default: return -1;
    }
    memcpy(destination, blob, size);
    return 0;
}
}
