#pragma once

// The engine's side of one HTTP request: where the body comes from, where the response goes, the
// status code and the response headers.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Utilities/CaseInsensitiveLess.h"
#include "Runtime/Utilities/dynamic_array.h"

// A body source. Created with one reference, owned by the request's owner.
class UploadHandler
{
public:
    // What Read answers for a source with no bytes at all.
    static constexpr uint64_t kReadFailed = 0xFFFFFFFFu;

    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    // Drops the one reference; the last frees the handler.
    void Release();

    virtual void Rewind() = 0;
    virtual uint64_t Read(void* destination, size_t size, size_t count) = 0;
    virtual uint64_t GetRemaining() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetPosition() = 0;
    virtual float GetProgress() = 0;
    // The connection's running total of body bytes sent.
    virtual void OnBytesSent(uint32_t) {}

protected:
    UploadHandler() = default;
    virtual ~UploadHandler();

private:
    std::atomic<int32_t> m_RefCount{1};
    uint32_t m_GCHandle = 0;
    std::string m_Text;
};

// A body held in memory: a copy of the bytes given.
class UploadHandlerRaw : public UploadHandler
{
public:
    // Handlers live under the web-request label: create them with PALVO_NEW(.., kMemWebRequest, ..).
    UploadHandlerRaw(const void* bytes, uint64_t length);

    void Rewind() override { m_Position = 0; }
    uint64_t Read(void* destination, size_t size, size_t count) override;
    uint64_t GetRemaining() override { return m_Position > m_Length ? 0 : m_Length - m_Position; }
    const uint8_t* GetData() override { return m_Data; }
    uint64_t GetPosition() override { return m_Position; }
    float GetProgress() override;

protected:
    ~UploadHandlerRaw() override;

    uint8_t* m_Data = nullptr;
    uint64_t m_Length = 0;
    uint64_t m_Position = 0;
};

// A response sink. Created with one reference, owned by the request's owner.
class DownloadHandler
{
public:
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void Release();
    bool IsComplete() const { return m_Complete.load(std::memory_order_acquire); }
    uint64_t GetReceivedByteCount() const { return m_ReceivedBytes; }

    virtual uint64_t ReceiveData(const void* bytes, uint64_t length) = 0;
    // The length the response announces (a hint: 0 when unknown).
    virtual void OnContentLength(uint64_t length) = 0;
    virtual void OnCompleteContent() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetContentLength() = 0;
    virtual uint64_t GetSize() = 0;
    virtual float GetProgress() = 0;

protected:
    DownloadHandler() = default;
    virtual ~DownloadHandler();
    void SetComplete() { m_Complete.store(true, std::memory_order_release); }

    uint64_t m_ReceivedBytes = 0;

private:
    uint32_t m_GCHandle = 0;
    std::atomic<bool> m_Complete{false};
    std::atomic<int32_t> m_RefCount{1};
};

// The response body in one growing byte array. A reservation from an announced length is bounded:
// the length is the server's word, the bytes are what arrived.
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    static constexpr uint64_t kLargestReservation = 16 * 1024 * 1024;

    DownloadHandlerBuffer();

    uint64_t ReceiveData(const void* bytes, uint64_t length) override;
    void OnContentLength(uint64_t length) override;
    void OnCompleteContent() override { SetComplete(); }
    const uint8_t* GetData() override { return m_Bytes.data(); }
    uint64_t GetContentLength() override { return m_Bytes.capacity(); }
    uint64_t GetSize() override { return m_Bytes.size(); }
    float GetProgress() override;
    uint64_t GetCapacity() const { return m_Bytes.capacity(); }

protected:
    ~DownloadHandlerBuffer() override = default;

    dynamic_array<uint8_t> m_Bytes;
};

// The status code of a response; 0 before one arrived.
class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual int64_t GetStatusCode() { return m_StatusCode; }
    virtual int SetStatusCode(int64_t code)
    {
        m_StatusCode = code;
        return 0;
    }
    virtual bool IsError() { return m_StatusCode >= 400; }
    // False while another response or a redirect target is to follow.
    virtual bool IsFinalResponse() { return !(m_StatusCode == 100 || m_StatusCode == 101 || IsRedirect()); }
    virtual bool IsRedirect() { return IsRedirectStatus(m_StatusCode); }

    // 300-307 except 304 (not modified) and 306 (unused).
    static bool IsRedirectStatus(int64_t code) { return code >= 300 && code <= 307 && code != 304 && code != 306; }

private:
    int64_t m_StatusCode = 0;
};

// Response or request headers; a name keeps the letter case it was first inserted with.
class HeaderMap
{
public:
    typedef std::map<std::string, std::string, CaseInsensitiveLess> Entries;

    int SetHeader(const std::string& name, const std::string& value);
    const std::string* GetHeader(const std::string& name) const;
    const Entries& GetEntries() const { return m_Entries; }
    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }

private:
    Entries m_Entries;
};

// Fills the map from a response's header text ("Name: value" lines ended by CR or LF). Lines
// without a colon are skipped; the name is kept as written, the value loses its leading white space.
int ParseHeaderText(HeaderMap& map, const char* text);
int ParseHeaderText(HeaderMap& map, const char* text, size_t length);
// "Name: value\r\n" for every entry in map order.
std::string BuildHeaderText(const HeaderMap& map);

// Where a transport writes its response; the request's owner owns both.
struct ResponseTarget
{
    StatusHelper* status = nullptr;
    HeaderMap* headers = nullptr;
};
