/*
 * Runs one HTTP request, or adopts one cached bundle, as a WWW download. On a cache hit the
 * constructor returns early; otherwise it starts the transport, whose callbacks drive the two
 * handlers on the connection's thread. The handlers write progress and the time estimate into
 * their owner and keep the streamed bundle fed. m_DataLock guards that shared state, and the
 * getters for data, sizes, headers and status take it. If a request ends without its completion
 * step, IsDone, BlockUntilDone or the destructor fails the bundle.
 */
#include "Runtime/WebRequest/iPhoneWWW.h"

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/WebRequest/DownloadTimeEstimate.h"
#include "Runtime/WebRequest/StreamedBundleDownload.h"

// ---------------------------------------------------------------------------------------------
// Handlers (called by the transport, under the download's data lock)

void iPhoneWWWUploadHandler::OnBytesSent(uint32_t totalSent)
{
    // The constructor makes this handler only for a body of at least one byte, so the length is
    // not zero; 512 of 2048 bytes sent gives 0.25.
    m_Owner->m_UploadProgress = static_cast<double>(static_cast<float>(totalSent) / static_cast<float>(m_Length));
}

uint64_t iPhoneWWWDownloadBuffer::ReceiveData(const void* bytes, uint64_t length)
{
    m_Owner->m_ResponseDataBegun.store(true, std::memory_order_release);
    DownloadHandlerBuffer::ReceiveData(bytes, length);
    const uint64_t size = GetSize();
    const uint64_t hint = GetContentLength();
    m_Owner->m_SecondsRemaining = EstimateDownloadTimeLeft(static_cast<int32_t>(size), static_cast<int32_t>(hint), m_Owner->m_StartTime);
    m_Owner->FeedStreamedBundle(false);
    return length;
}

void iPhoneWWWDownloadBuffer::OnContentLength(uint64_t length)
{
    // A zero length counts as not announced, so the bundle's expected size is used: an expected
    // 4000 bytes makes the hint 4000, and without a bundle it stays 0.
    if (length == 0)
    {
        StreamedBundleDownload* record = m_Owner->GetStreamedBundle();
        length = static_cast<uint32_t>(record != nullptr ? record->GetExpectedSize() : 0);
    }
    m_ContentLengthHint = length;
    DownloadHandlerBuffer::OnContentLength(length);
}

void iPhoneWWWDownloadBuffer::OnCompleteContent()
{
    // The bundle gets its final feed before the buffer reports itself complete, so whoever sees
    // completion finds the bundle already fed.
    m_Owner->FeedStreamedBundle(true);
    SetComplete();
}

// ---------------------------------------------------------------------------------------------
// iPhoneWWW

iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached, const Hash128& cacheHash,
                     uint32_t crc)
    : WWW(cached, cacheHash, crc)
{
    m_ResponseTarget.status = &m_Status;
    m_ResponseTarget.headers = &m_ResponseHeaderMap;
    m_StartTime = PalvoGetTimeSinceStartup();
    m_Url = url != nullptr ? url : "";
    m_DownloadHandler = PALVO_NEW(iPhoneWWWDownloadBuffer, kMemWebRequest, this);
    if (cached)
    {
        // On a cache hit the transport is never started and no callback will come, so the handler
        // is marked complete here. On a miss the ordinary request below runs.
        if (StreamedBundleDownload* download = StreamedBundleDownload::CreateFromCache(m_Url, cacheHash, crc))
        {
            AdoptStreamedBundle(download);
            m_AssetBundleChecked = true;
            m_DownloadHandler->MarkContentComplete();
            return;
        }
    }
    uint32_t verb = WebRequestTransport::kVerbGet;
    if (postData != nullptr && postLength >= 1)
    {
        m_UploadHandler = PALVO_NEW(iPhoneWWWUploadHandler, kMemWebRequest, this, postData, static_cast<uint64_t>(postLength));
        verb = WebRequestTransport::kVerbPost;
    }
    HeaderMap requestHeaders;
    // A header already in the map is kept, so for two entries under one name, X=1 then X=2, the
    // request carries X=1.
    for (const auto& header : headers)
        if (requestHeaders.GetHeader(header.first) == nullptr)
            requestHeaders.SetHeader(header.first, header.second);
    // The lock has to be in place before Start, since callbacks may arrive on the connection's
    // thread as soon as the connection exists.
    m_Transport.SetCallbackLock(&m_DataLock);
    m_Transport.Start(m_Url, -1, verb, std::string(), &requestHeaders, m_UploadHandler, m_DownloadHandler, &m_ResponseTarget, false);
}

iPhoneWWW::~iPhoneWWW()
{
    // Releasing a download stops its transfer; it never waits for a server. The connection's
    // thread is gone once the connection is destroyed, so the handlers can go after it.
    if (!m_Transport.IsRequestReleased())
        m_Transport.Abort();
    m_Transport.DestroyConnection();
    // With the connection gone no further byte can arrive, so an incomplete bundle is failed
    // before WaitForData, which would otherwise wait for data that never comes.
    FailUnfinishedBundle();
    if (StreamedBundleDownload* download = GetStreamedBundle())
        download->WaitForData();
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    m_UploadHandler = nullptr;
    m_DownloadHandler->Release();
    m_DownloadHandler = nullptr;
}

const uint8_t* iPhoneWWW::GetData()
{
    Mutex::AutoLock lock(m_DataLock);
    return m_DownloadHandler->GetData();
}

size_t iPhoneWWW::GetSize()
{
    Mutex::AutoLock lock(m_DataLock);
    return static_cast<size_t>(m_DownloadHandler->GetSize());
}

size_t iPhoneWWW::GetReservedCapacity()
{
    Mutex::AutoLock lock(m_DataLock);
    return static_cast<size_t>(m_DownloadHandler->GetCapacity());
}

uint64_t iPhoneWWW::GetContentLength()
{
    Mutex::AutoLock lock(m_DataLock);
    return m_DownloadHandler->GetContentLength();
}

float iPhoneWWW::GetProgress()
{
    Mutex::AutoLock lock(m_DataLock);
    return m_DownloadHandler->GetProgress();
}

double iPhoneWWW::GetETA()
{
    Mutex::AutoLock lock(m_DataLock);
    return m_DownloadHandler->IsComplete() ? 0.0 : m_SecondsRemaining;
}

float iPhoneWWW::GetUploadProgress()
{
    // Once response data has come the upload counts as finished, even if the last OnBytesSent
    // report fell short. The atomic flag lets this path skip the lock.
    if (m_ResponseDataBegun.load(std::memory_order_acquire))
        return 1.0f;
    Mutex::AutoLock lock(m_DataLock);
    return static_cast<float>(m_UploadProgress);
}

void iPhoneWWW::Cancel()
{
    m_Transport.Abort();
}

bool iPhoneWWW::IsDownloadDone()
{
    if (m_Transport.IsAborted())
        return true;
    // A request released without its completion step (failed or redirected) is done too: it
    // never receives anything again.
    return m_Transport.IsRequestReleased();
}

bool iPhoneWWW::IsDownloadCompleted()
{
    return m_DownloadHandler->IsComplete();
}

void iPhoneWWW::FailUnfinishedBundle()
{
    StreamedBundleDownload* download = GetStreamedBundle();
    if (download == nullptr)
        return;
    // Under the data lock: a completion step still running on the connection's thread finishes
    // before the record is looked at.
    Mutex::AutoLock lock(m_DataLock);
    if (download->IsDataComplete())
        return;
    // An abort takes precedence over an error text, so a cancelled download reports cancellation
    // even if the connection also left an error. A redirected request without a text takes the
    // second branch too.
    if (!m_Transport.IsAborted() && !m_Transport.GetErrorText().empty())
        download->Fail(kAssetBundleLoadReadFailed, m_Transport.GetErrorText());
    else
        download->Fail(kAssetBundleLoadCancelled, "The download ended before its last byte.");
}

bool iPhoneWWW::IsDone()
{
    if (IsDownloadDone())
        FailUnfinishedBundle();
    return WWW::IsDone();
}

void iPhoneWWW::BlockUntilDone()
{
    m_Transport.WaitUntilDone();
    StreamedBundleDownload* download = GetStreamedBundle();
    if (download == nullptr)
        return;
    FailUnfinishedBundle();
    download->WaitForData();
}

const char* iPhoneWWW::GetError()
{
    {
        // The text is copied under the lock so that the returned pointer does not refer to a
        // string the connection's thread may change; it lasts until a later GetError call copies
        // again.
        Mutex::AutoLock lock(m_DataLock);
        if (!m_Transport.GetErrorText().empty())
        {
            m_ErrorCopy = m_Transport.GetErrorText();
            return m_ErrorCopy.c_str();
        }
    }
    // A bundle that failed after the transfer succeeded says so too.
    return WWW::GetError();
}

std::string iPhoneWWW::GetResponseHeaders()
{
    Mutex::AutoLock lock(m_DataLock);
    return BuildHeaderText(m_ResponseHeaderMap);
}

int iPhoneWWW::GetStatus()
{
    Mutex::AutoLock lock(m_DataLock);
    return static_cast<int>(m_Status.GetStatusCode());
}

void PollWebRequests()
{
    UpdateStreamedBundleDownloads();
}
