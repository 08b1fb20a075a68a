#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/WebRequest/WWW.h"

class PalvoWWWConnectionDelegate;

// The bytes of a response body, appended as they arrive. A reservation from the announced length
// is bounded: the length is the server's word, the bytes are what arrived.
class DownloadHandlerBuffer
{
public:
    static constexpr size_t kLargestReservation = 16 * 1024 * 1024;

    void Reserve(uint64_t length);
    void Append(const void* bytes, size_t length);
    // True the first time only.
    bool Complete();
    bool IsCompleted() const { return m_Completed; }
    const uint8_t* GetData() const { return m_Data.empty() ? nullptr : m_Data.data(); }
    size_t GetSize() const { return m_Data.size(); }
    size_t GetCapacity() const { return m_Data.capacity(); }

private:
    std::vector<uint8_t> m_Data;
    bool m_Completed = false;
};

// The platform's download: a request over the platform's HTTP connection. Its callbacks arrive
// on the connection's thread and fill the download under its data lock.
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
    float GetUploadProgress() override;
    const char* GetError() override;
    const char* GetUrl() override { return m_Url.c_str(); }
    std::string GetResponseHeaders() override;
    bool IsDownloadCompleted() override;
    void BlockUntilDone() override;
    int GetStatus() override;
    bool IsDownloadDone() override;

    // What the connection reports.
    void OnResponse(int status, uint64_t expectedLength, const char* headerText);
    void OnError(int code, const char* text);
    void OnReceiveData(const void* bytes, uint32_t length, uint32_t expectedLength);
    void OnFinished();
    void OnUploadProgress(uint64_t written, uint64_t expected);

    size_t GetReservedCapacity();

protected:
    ~iPhoneWWW() override;

private:
    // A bundle download whose transfer ended without completing (aborted, redirected) fails.
    void FailUnfinishedBundle();

    std::string m_Url;
    PalvoWWWConnectionDelegate* m_Connection = nullptr;
    Mutex m_DataLock;
    DownloadHandlerBuffer m_Buffer;
    uint64_t m_ExpectedLength = 0;
    int m_Status = -1;
    bool m_HasResponse = false;
    std::string m_ConnectionError;
    std::string m_HeaderText;
    double m_StartTime = 0;
    double m_ETA = 0;
    float m_UploadProgress = 0;
    std::atomic<bool> m_Completed{false};
    std::atomic<bool> m_ReceivedData{false};
    std::string m_ErrorCopy;
};

// Once per frame: finishes the bundle downloads whose last chunk arrived.
void PollWebRequests();
