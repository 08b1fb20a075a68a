#pragma once

#include <cstdint>

// Name text shared between objects. Text equal to one of the built-in type-tree names points
// into that buffer and costs nothing; other text lives in a reference-counted heap block whose
// 4-byte header holds the count (low 16 bits) and the block's memory label (high 16 bits).
class SharedString
{
public:
    SharedString();
    ~SharedString();
    SharedString(const SharedString&) = delete;
    SharedString& operator=(const SharedString&) = delete;

    void Assign(const char* text, int32_t memoryLabel);
    void AssignShared(const SharedString& other);
    void Clear();

    const char* c_str() const { return m_Text != nullptr ? m_Text : EmptyText(); }
    bool IsBuiltin() const;
    // The reference count of a heap text, 0 for built-in or empty text.
    int GetRefCount() const;

    // The built-in names (the type-tree common-string buffer): [begin, end) holds NUL-separated
    // names and its last byte is the NUL used as the empty string; `find` answers the buffer's
    // copy of a text or null. Installed by the type-tree module; without it every name is copied.
    struct BuiltinStrings
    {
        const char* begin;
        const char* end;
        const char* (*find)(const char* text);
    };
    static void SetBuiltinStrings(const BuiltinStrings* strings);

private:
    static const char* EmptyText();
    static bool InBuiltinRange(const char* text);
    void Release();

    const char* m_Text;
};
