/*
 * Builds, copies, borrows and frees 16-bit strings. The owns flag decides whether Release frees
 * the units or merely forgets them, and a copy gets its own block even when the source only
 * borrows.
 */
#include "Runtime/Utilities/UTF16String.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Utilities/UTF8.h"

UTF16String::UTF16String(const char* utf8)
{
    const size_t bytes = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (bytes == 0)
        return;
    // One unit per source byte is enough, since no character yields more units than it has bytes:
    // C3 A9 gets 4 bytes of room and fills one unit.
    text = static_cast<uint16_t*>(AllocateLabelled(bytes * 2, 16, kMemUTF16String, kAllocateOptionNone, __FILE__, __LINE__));
    owns = true;
    int count = 0;
    ConvertUTF8toUTF16(utf8, static_cast<int>(bytes), text, count);
    length = count;  // 0 for illegal input; the buffer stays ours
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyFrom(other);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
    {
        // CopyFrom returns early for an empty source and frees nothing, so the old units must be
        // released and the fields reset first.
        Release();
        CopyFrom(other);
    }
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

void UTF16String::BorrowFrom(uint16_t* units, int32_t count)
{
    Release();
    if (units != nullptr && count > 0)
    {
        text = units;
        length = count;
    }
}

void UTF16String::Release()
{
    if (owns)
        FreeLabelled(text, kMemUTF16String);
    text = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::CopyFrom(const UTF16String& other)
{
    if (other.length <= 0 || other.text == nullptr)
        return;
    text = static_cast<uint16_t*>(AllocateLabelled(static_cast<size_t>(other.length) * 2, 16, kMemUTF16String, kAllocateOptionNone, __FILE__, __LINE__));
    std::memcpy(text, other.text, static_cast<size_t>(other.length) * 2);
    length = other.length;
    owns = true;
}
