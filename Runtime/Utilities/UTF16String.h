#pragma once

#include <cstdint>

// A 16-bit string for text that goes to the font and GUI code. Owns its units when it
// allocated them (label UTF16String); otherwise borrows them.
struct UTF16String
{
    uint16_t* text = nullptr;
    int32_t length = 0;
    bool owns = false;

    UTF16String() = default;
    explicit UTF16String(const char* utf8);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // Points at units owned by someone else, who keeps them alive and unmoved while this is used.
    void BorrowFrom(uint16_t* units, int32_t count);

private:
    void Release();
    void CopyFrom(const UTF16String& other);
};
