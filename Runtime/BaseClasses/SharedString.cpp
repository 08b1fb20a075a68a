/*
 * Holds a text either as a pointer into a fixed buffer or as a pointer four bytes into a heap
 * block that several strings can share. Assign drops the old reference and then picks the empty
 * text, a built-in match or a new block, while AssignShared only adds a reference to a block that
 * exists. The address alone tells the two kinds apart, so an installed built-in table must stay in
 * place while strings point into it.
 */
#include "Runtime/BaseClasses/SharedString.h"

#include <atomic>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
const SharedString::BuiltinStrings* s_Builtin;
const char s_EmptyText[1] = {'\0'};

uint32_t* HeaderOf(const char* text)
{
    // Only valid for heap texts; built-in and empty texts have no header in front of them.
    return reinterpret_cast<uint32_t*>(const_cast<char*>(text) - 4);
}
}

void SharedString::SetBuiltinStrings(const BuiltinStrings* strings) { s_Builtin = strings; }

const char* SharedString::EmptyText()
{
    return s_Builtin != nullptr ? s_Builtin->end - 1 : s_EmptyText;
}

bool SharedString::InBuiltinRange(const char* text)
{
    if (text == s_EmptyText)
        return true;
    return s_Builtin != nullptr && text >= s_Builtin->begin && text < s_Builtin->end;
}

SharedString::SharedString() : m_Text(EmptyText()) {}

SharedString::~SharedString() { Release(); }

bool SharedString::IsBuiltin() const { return m_Text == nullptr || InBuiltinRange(m_Text); }

int SharedString::GetRefCount() const
{
    if (IsBuiltin())
        return 0;
    return static_cast<int>(std::atomic_ref<uint32_t>(*HeaderOf(m_Text)).load() & 0xFFFFu);
}

void SharedString::Release()
{
    if (m_Text != nullptr && !InBuiltinRange(m_Text))
    {
        std::atomic_ref<uint32_t> header(*HeaderOf(m_Text));
        const uint32_t before = header.fetch_sub(1, std::memory_order_acq_rel);
        // fetch_sub returns the value before the decrement, so a count of 1 here means the last
        // reference just went.
        if ((before & 0xFFFFu) == 1)
            FreeLabelled(HeaderOf(m_Text), static_cast<int32_t>(before >> 16));
    }
    m_Text = nullptr;
}

void SharedString::Assign(const char* text, int32_t memoryLabel)
{
    Release();
    if (text == nullptr || text[0] == '\0')
    {
        m_Text = EmptyText();
        return;
    }
    if (s_Builtin != nullptr && s_Builtin->find != nullptr)
    {
        if (const char* builtin = s_Builtin->find(text))
        {
            m_Text = builtin;
            return;
        }
    }
    const size_t length = std::strlen(text);
    // Five extra bytes hold the header and the closing NUL: "Tree" needs 4 + 4 + 1 = 9.
    char* block = static_cast<char*>(AllocateLabelled(length + 5, 16, memoryLabel, kAllocateOptionNone, __FILE__, __LINE__));
    *reinterpret_cast<uint32_t*>(block) = 1u | (static_cast<uint32_t>(memoryLabel) << 16);
    std::memcpy(block + 4, text, length + 1);
    m_Text = block + 4;
}

void SharedString::AssignShared(const SharedString& other)
{
    if (&other == this)
        return;
    // Take the other's reference first: releasing ours may free the block both point at.
    const char* text = other.m_Text;
    if (text != nullptr && !InBuiltinRange(text))
        std::atomic_ref<uint32_t>(*HeaderOf(text)).fetch_add(1, std::memory_order_acq_rel);
    Release();
    m_Text = text != nullptr ? text : EmptyText();
}

void SharedString::Clear()
{
    Release();
    m_Text = EmptyText();
}
