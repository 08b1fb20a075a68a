#include "Runtime/WebRequest/WebRequestHandlers.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"

namespace
{
// The managed wrapper's handle goes through the scripting layer when one is installed.
void FreeHandlerGCHandle(uint32_t& handle)
{
    const ScriptingHooks* scripting = GetScriptingHooks();
    if (handle != 0 && scripting != nullptr && scripting->gcHandleFree != nullptr)
        scripting->gcHandleFree(handle);
    handle = 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Upload handlers

UploadHandler::~UploadHandler()
{
    FreeHandlerGCHandle(m_GCHandle);
}

void UploadHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) - 1 != 0)
        return;
    this->~UploadHandler();
    DeleteLabelled(this, kMemWebRequest);
}

UploadHandlerRaw::UploadHandlerRaw(const void* bytes, uint64_t length)
{
    if (bytes == nullptr || length == 0)
        return;
    m_Data = static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemWebRequest, static_cast<size_t>(length), 16));
    std::memcpy(m_Data, bytes, static_cast<size_t>(length));
    m_Length = length;
}

UploadHandlerRaw::~UploadHandlerRaw()
{
    if (m_Data != nullptr)
        PALVO_FREE(kMemWebRequest, m_Data);
    m_Data = nullptr;
    m_Length = 0;
    m_Position = 0;
}

uint64_t UploadHandlerRaw::Read(void* destination, size_t size, size_t count)
{
    if (m_Data == nullptr || m_Length == 0)
        return kReadFailed;
    if (m_Position >= m_Length)
        return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size) * count, m_Length - m_Position);
    std::memcpy(destination, m_Data + m_Position, static_cast<size_t>(n));
    m_Position += n;
    return n;
}

float UploadHandlerRaw::GetProgress()
{
    if (m_Length == 0)
        return 1.0f;
    return static_cast<float>(m_Position) / static_cast<float>(m_Length);
}

// ---------------------------------------------------------------------------------------------
// Download handlers

DownloadHandler::~DownloadHandler()
{
    FreeHandlerGCHandle(m_GCHandle);
}

void DownloadHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) - 1 != 0)
        return;
    this->~DownloadHandler();
    DeleteLabelled(this, kMemWebRequest);
}

DownloadHandlerBuffer::DownloadHandlerBuffer() : m_Bytes(kMemWebRequest)
{
}

uint64_t DownloadHandlerBuffer::ReceiveData(const void* bytes, uint64_t length)
{
    m_Bytes.append(static_cast<const uint8_t*>(bytes), static_cast<size_t>(length));
    m_ReceivedBytes += length;
    return length;
}

void DownloadHandlerBuffer::OnContentLength(uint64_t length)
{
    m_Bytes.reserve(static_cast<size_t>(std::min(length, kLargestReservation)));
}

float DownloadHandlerBuffer::GetProgress()
{
    if (IsComplete())
        return 1.0f;
    if (m_Bytes.capacity() != 0)
        return static_cast<float>(m_Bytes.size()) / static_cast<float>(m_Bytes.capacity());
    return 0.5f;
}

// ---------------------------------------------------------------------------------------------
// Headers

int HeaderMap::SetHeader(const std::string& name, const std::string& value)
{
    auto found = m_Entries.find(name);
    if (found != m_Entries.end())
        found->second = value;
    else
        m_Entries.emplace(name, value);
    return 0;
}

const std::string* HeaderMap::GetHeader(const std::string& name) const
{
    auto found = m_Entries.find(name);
    return found != m_Entries.end() ? &found->second : nullptr;
}

namespace
{
bool IsHeaderLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool IsHeaderSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
}  // namespace

int ParseHeaderText(HeaderMap& map, const char* text)
{
    return text != nullptr ? ParseHeaderText(map, text, std::strlen(text)) : 0;
}

int ParseHeaderText(HeaderMap& map, const char* text, size_t length)
{
    if (text == nullptr || length == 0 || std::all_of(text, text + length, IsHeaderSpace))
        return 0;
    const char* cursor = text;
    const char* const end = text + length;
    while (cursor < end)
    {
        // The next colon on this line; a line without one is skipped.
        const char* colon = cursor;
        while (colon < end && *colon != ':')
        {
            if (IsHeaderLineEnd(*colon))
                cursor = colon;
            ++colon;
        }
        if (colon == end)
            break;
        while (cursor < colon && IsHeaderLineEnd(*cursor))
            ++cursor;
        const char* lineEnd = colon + 1;
        while (lineEnd < end && !IsHeaderLineEnd(*lineEnd))
            ++lineEnd;
        const char* value = colon + 1;
        while (value < lineEnd && IsHeaderSpace(*value))
            ++value;
        map.SetHeader(std::string(cursor, colon), std::string(value, lineEnd));
        cursor = lineEnd;
        while (cursor < end && IsHeaderLineEnd(*cursor))
            ++cursor;
    }
    return 0;
}

std::string BuildHeaderText(const HeaderMap& map)
{
    std::string text;
    for (const auto& entry : map.GetEntries())
    {
        text += entry.first;
        text += ": ";
        text += entry.second;
        text += "\r\n";
    }
    return text;
}
