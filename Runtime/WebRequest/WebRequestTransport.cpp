#include "Runtime/WebRequest/WebRequestTransport.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "Platform/WWW/WWWConnection.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Mutex.h"

namespace
{
uint32_t ClampToUInt32(uint64_t value)
{
    return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

// The connection's callback table, filled with the entry points below.
void TransportResponseThunk(void* udata, int status, uint64_t expectedLength, const char* headerText)
{
    PalvoWWWOnResponse(udata, status, ClampToUInt32(expectedLength), headerText);
}

void TransportErrorThunk(void* udata, int code, const char* text)
{
    PalvoWWWReportError(udata, code, text);
}

void TransportUploadThunk(void* udata, uint64_t written, uint64_t)
{
    PalvoWWWOnUploadProgress(udata, ClampToUInt32(written));
}

void InstallTransportCallbacks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        PalvoWWWCallbacks callbacks;
        callbacks.onResponse = &TransportResponseThunk;
        callbacks.reportError = &TransportErrorThunk;
        callbacks.onReceiveData = &PalvoWWWOnReceiveData;
        callbacks.onFinished = &PalvoWWWOnFinished;
        callbacks.onUploadProgress = &TransportUploadThunk;
        PalvoWWWSetCallbacks(callbacks);
    });
}

// Runs a callback under the owner's lock when it gave one.
class TransportCallbackScope
{
public:
    explicit TransportCallbackScope(WebRequestTransport* transport) : m_Lock(transport->GetCallbackLock())
    {
        if (m_Lock != nullptr)
            m_Lock->Lock();
    }
    ~TransportCallbackScope()
    {
        if (m_Lock != nullptr)
            m_Lock->Unlock();
    }
    TransportCallbackScope(const TransportCallbackScope&) = delete;
    TransportCallbackScope& operator=(const TransportCallbackScope&) = delete;

private:
    Mutex* m_Lock;
};
}  // namespace

WebRequestTransport::~WebRequestTransport()
{
    DestroyConnection();
}

void WebRequestTransport::DestroyConnection()
{
    if (m_Delegate != nullptr)
        PalvoWWWDestroyConnection(m_Delegate);
    m_Delegate = nullptr;
}

const char* WebRequestTransport::VerbText(uint32_t verb, const std::string& customVerb)
{
    switch (verb)
    {
        case kVerbGet: return "GET";
        case kVerbPost: return "POST";
        case kVerbPut: return "PUT";
        case kVerbHead: return "HEAD";
        case kVerbCustom: return customVerb.c_str();
        default: return "unknown";
    }
}

int WebRequestTransport::Start(const std::string& url, int64_t option, uint32_t verb, const std::string& customVerb, const HeaderMap* requestHeaders,
                               UploadHandler* uploadHandler, DownloadHandler* downloadHandler, ResponseTarget* responseTarget, bool waitUntilDone)
{
    if (IsAborted())
        return kStartFailed;
    const char* verbText = VerbText(verb, customVerb);
    PalvoWWWHeaders dictionary;
    if (requestHeaders != nullptr)
    {
        dictionary.reserve(requestHeaders->size());
        for (const auto& entry : requestHeaders->GetEntries())
            dictionary.emplace_back(entry.first, entry.second);
    }
    Attach(option, uploadHandler, downloadHandler, responseTarget);

    InstallTransportCallbacks();
    m_Delegate = PalvoWWWCreateConnection(this, verbText, requestHeaders != nullptr ? &dictionary : nullptr, url.c_str());

    dynamic_array<uint8_t> body(kMemWebRequest);
    if (uploadHandler != nullptr)
    {
        const uint64_t wanted = uploadHandler->GetRemaining();
        // The bridge takes a 32-bit length.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(wanted, std::numeric_limits<uint32_t>::max()));
        body.reserve(n);
        body.resize_uninitialized(n);
        size_t read = 0;
        // One read even for an empty body: a source without bytes reports the failure marker.
        for (bool first = true; first || read < n; first = false)
        {
            const uint64_t got = uploadHandler->Read(body.data() + read, 1, n - read);
            if (got == UploadHandler::kReadFailed)
                return kStartFailed;
            if (got == 0)
                break;
            read += static_cast<size_t>(got);
        }
        body.resize_uninitialized(read);
    }
    PalvoWWWStartConnection(m_Delegate, body.data(), static_cast<uint32_t>(body.size()), waitUntilDone);
    return 0;
}

void WebRequestTransport::Attach(int64_t option, UploadHandler* uploadHandler, DownloadHandler* downloadHandler, ResponseTarget* responseTarget)
{
    m_UploadHandler = uploadHandler;
    m_DownloadHandler = downloadHandler;
    m_ResponseTarget = responseTarget;
    m_CompletionPending = option == -1 && downloadHandler != nullptr;
}

void WebRequestTransport::Abort()
{
    if (m_Delegate == nullptr)
        return;
    PalvoWWWAbortConnection(m_Delegate);
    m_Aborted.store(true, std::memory_order_release);
}

void WebRequestTransport::WaitUntilDone()
{
    if (m_Delegate != nullptr)
        PalvoWWWWaitUntilDone(m_Delegate);
}

bool WebRequestTransport::IsRequestReleased()
{
    // A transport that never started has nothing running.
    return m_Delegate == nullptr || PalvoWWWRequestReleased(m_Delegate);
}

void WebRequestTransport::OnResponse(int64_t status, uint64_t expectedLength, const char* headerText)
{
    if (m_ResponseTarget != nullptr)
    {
        if (m_ResponseTarget->status != nullptr)
            m_ResponseTarget->status->SetStatusCode(status);
        if (headerText != nullptr && m_ResponseTarget->headers != nullptr)
            ParseHeaderText(*m_ResponseTarget->headers, headerText);
    }
    if (expectedLength != 0 && m_DownloadHandler != nullptr)
        m_DownloadHandler->OnContentLength(expectedLength);
}

void WebRequestTransport::OnError(int64_t code, const char* text)
{
    if (m_ResponseTarget != nullptr && m_ResponseTarget->status != nullptr)
        m_ResponseTarget->status->SetStatusCode(code);
    if (text != nullptr)
        m_ErrorText = text;
}

uint64_t WebRequestTransport::OnReceiveData(const void* bytes, uint32_t length, uint32_t expectedLength)
{
    if (IsAborted())
        return 0;
    const int64_t status = m_ResponseTarget != nullptr && m_ResponseTarget->status != nullptr ? m_ResponseTarget->status->GetStatusCode() : -1;
    // The body of a redirect is not the resource's.
    if (StatusHelper::IsRedirectStatus(status))
        return 0;
    if (m_DownloadHandler == nullptr)
        return 0;
    m_DownloadHandler->OnContentLength(expectedLength);
    return m_DownloadHandler->ReceiveData(bytes, length);
}

void WebRequestTransport::OnFinished()
{
    if (m_CompletionPending)
    {
        m_CompletionPending = false;
        if (m_DownloadHandler != nullptr)
            m_DownloadHandler->OnCompleteContent();
    }
    m_DownloadHandler = nullptr;
}

void WebRequestTransport::OnUploadProgress(uint32_t totalSent)
{
    if (m_UploadHandler != nullptr)
        m_UploadHandler->OnBytesSent(totalSent);
}

extern "C" {
void PalvoWWWOnResponse(void* transport, int32_t status, uint32_t expectedLength, const char* headerText)
{
    WebRequestTransport* self = static_cast<WebRequestTransport*>(transport);
    TransportCallbackScope scope(self);
    self->OnResponse(status, expectedLength, headerText);
}

void PalvoWWWReportError(void* transport, int32_t code, const char* text)
{
    WebRequestTransport* self = static_cast<WebRequestTransport*>(transport);
    TransportCallbackScope scope(self);
    self->OnError(code, text);
}

void PalvoWWWOnReceiveData(void* transport, const void* bytes, uint32_t length, uint32_t expectedLength)
{
    WebRequestTransport* self = static_cast<WebRequestTransport*>(transport);
    TransportCallbackScope scope(self);
    self->OnReceiveData(bytes, length, expectedLength);
}

void PalvoWWWOnFinished(void* transport)
{
    WebRequestTransport* self = static_cast<WebRequestTransport*>(transport);
    TransportCallbackScope scope(self);
    self->OnFinished();
}

void PalvoWWWOnUploadProgress(void* transport, uint32_t totalSent)
{
    WebRequestTransport* self = static_cast<WebRequestTransport*>(transport);
    TransportCallbackScope scope(self);
    self->OnUploadProgress(totalSent);
}
}
