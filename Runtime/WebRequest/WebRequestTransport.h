#pragma once

// Hands one request to the platform's URL connection and takes its callbacks into the request's
// handlers and response target.

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/WebRequest/WebRequestHandlers.h"

class Mutex;
class PalvoWWWConnectionDelegate;

class WebRequestTransport
{
public:
    // What Start answers when it started no connection.
    static constexpr int kStartFailed = 17;

    enum Verb : uint32_t
    {
        kVerbGet = 0,
        kVerbPost = 1,
        kVerbPut = 2,
        kVerbHead = 3,
        kVerbCustom = 4,
    };

    WebRequestTransport() = default;
    ~WebRequestTransport();
    WebRequestTransport(const WebRequestTransport&) = delete;
    WebRequestTransport& operator=(const WebRequestTransport&) = delete;

    // option -1 arms the completion step when there is a download handler.
    int Start(const std::string& url, int64_t option, uint32_t verb, const std::string& customVerb, const HeaderMap* requestHeaders,
              UploadHandler* uploadHandler, DownloadHandler* downloadHandler, ResponseTarget* responseTarget, bool waitUntilDone);
    // What Start stores before it creates the connection: the handlers, the target, and whether
    // the completion step is armed (option -1 with a download handler).
    void Attach(int64_t option, UploadHandler* uploadHandler, DownloadHandler* downloadHandler, ResponseTarget* responseTarget);
    void Abort();
    // Destroys the connection now (its thread is gone on return); nothing is delivered afterwards.
    void DestroyConnection();
    void WaitUntilDone();
    bool IsRequestReleased();
    const std::string& GetErrorText() const { return m_ErrorText; }
    bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire); }
    bool IsStarted() const { return m_Delegate != nullptr; }

    // The connection's callbacks run on the connection's thread: when the owner gives a lock, every
    // callback runs under it, so the owner reads handlers and target under the same lock.
    void SetCallbackLock(Mutex* lock) { m_CallbackLock = lock; }
    Mutex* GetCallbackLock() const { return m_CallbackLock; }

    void OnResponse(int64_t status, uint64_t expectedLength, const char* headerText);
    void OnError(int64_t code, const char* text);
    uint64_t OnReceiveData(const void* bytes, uint32_t length, uint32_t expectedLength);
    void OnFinished();
    void OnUploadProgress(uint32_t totalSent);

    static const char* VerbText(uint32_t verb, const std::string& customVerb);

private:
    UploadHandler* m_UploadHandler = nullptr;
    DownloadHandler* m_DownloadHandler = nullptr;
    ResponseTarget* m_ResponseTarget = nullptr;
    std::string m_ErrorText;
    PalvoWWWConnectionDelegate* m_Delegate = nullptr;
    std::atomic<bool> m_Aborted{false};
    bool m_CompletionPending = false;
    Mutex* m_CallbackLock = nullptr;
};

// What the platform's connection calls, with the transport as its user data.
extern "C" {
void PalvoWWWOnResponse(void* transport, int32_t status, uint32_t expectedLength, const char* headerText);
void PalvoWWWReportError(void* transport, int32_t code, const char* text);
void PalvoWWWOnReceiveData(void* transport, const void* bytes, uint32_t length, uint32_t expectedLength);
void PalvoWWWOnFinished(void* transport);
void PalvoWWWOnUploadProgress(void* transport, uint32_t totalSent);
}
