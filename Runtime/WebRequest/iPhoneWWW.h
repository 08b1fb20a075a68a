#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Core/Mutex.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "Runtime/WebRequest/WebRequestTransport.h"

class iPhoneWWW;

// The request body; reports the bytes sent to its download.
class iPhoneWWWUploadHandler : public UploadHandlerRaw
{
public:
    iPhoneWWWUploadHandler(iPhoneWWW* owner, const void* bytes, uint64_t length) : UploadHandlerRaw(bytes, length), m_Owner(owner) {}
    void OnBytesSent(uint32_t totalSent) override;

private:
    iPhoneWWW* m_Owner;
};

// The response body; keeps its download's time estimate and streamed bundle fed as bytes arrive.
class iPhoneWWWDownloadBuffer : public DownloadHandlerBuffer
{
public:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW* owner) : m_Owner(owner) {}

    uint64_t ReceiveData(const void* bytes, uint64_t length) override;
    void OnContentLength(uint64_t length) override;
    void OnCompleteContent() override;
    // The announced length (or the streamed bundle's), not the memory reserved.
    uint64_t GetContentLength() override { return m_ContentLengthHint; }
    // A download read from the cache has its content without a transfer.
    void MarkContentComplete() { SetComplete(); }

private:
    ~iPhoneWWWDownloadBuffer() override = default;

    iPhoneWWW* m_Owner;
    uint64_t m_ContentLengthHint = 0;
};

// The platform's download: one request through a web-request transport over the platform's HTTP
// connection. The connection's callbacks arrive on its own thread and run under the download's
// data lock, which every query takes too.
class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached, const Hash128& cacheHash,
              uint32_t crc);

    const uint8_t* GetPartialData() override { return GetData(); }
    const uint8_t* GetData() override;
    size_t GetPartialSize() override { return GetSize(); }
    size_t GetSize() override;
    float GetProgress() override;
    void LockData() override { m_DataLock.Lock(); }
    void UnlockData() override { m_DataLock.Unlock(); }
    void Cancel() override;
    bool IsDone() override;
    double GetETA() override;
    double GetSecondsRemaining() { return GetETA(); }
    float GetUploadProgress() override;
    const char* GetError() override;
    const char* GetUrl() override { return m_Url.c_str(); }
    std::string GetResponseHeaders() override;
    bool IsDownloadCompleted() override;
    bool IsContentComplete() { return IsDownloadCompleted(); }
    void BlockUntilDone() override;
    int GetStatus() override;
    bool IsDownloadDone() override;
    // The announced length, or the streamed bundle's when none was announced.
    uint64_t GetContentLength();

    size_t GetReservedCapacity();
    // Never started for a download read from the cache.
    WebRequestTransport& GetTransport() { return m_Transport; }

protected:
    ~iPhoneWWW() override;

private:
    friend class iPhoneWWWUploadHandler;
    friend class iPhoneWWWDownloadBuffer;

    // A bundle download whose request ended without its completion step (failed, cancelled,
    // redirected) fails its load.
    void FailUnfinishedBundle();

    Mutex m_DataLock;
    iPhoneWWWUploadHandler* m_UploadHandler = nullptr;
    iPhoneWWWDownloadBuffer* m_DownloadHandler = nullptr;
    ResponseTarget m_ResponseTarget;
    std::string m_Url;
    StatusHelper m_Status;
    HeaderMap m_ResponseHeaderMap;
    WebRequestTransport m_Transport;
    double m_StartTime = 0;
    double m_SecondsRemaining = 0;
    double m_UploadProgress = 0;
    std::atomic<bool> m_ResponseDataBegun{false};
    std::string m_ErrorCopy;
};

// Once per frame, before the preload manager's step: completes the streamed bundles whose data arrived.
void PollWebRequests();
