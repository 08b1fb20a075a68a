#include "Runtime/WebRequest/iPhoneWWW.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Platform/System/PlatformSystem.h"
#include "Platform/WWW/WWWConnection.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/WebRequest/AssetBundleStreamDownload.h"
#include "Runtime/WebRequest/DownloadTimeEstimate.h"

namespace
{
bool IsRedirectStatus(int status)
{
    return (status >= 300 && status <= 303) || status == 305 || status == 307;
}

void OnResponseThunk(void* udata, int status, uint64_t expected, const char* text)
{
    static_cast<iPhoneWWW*>(udata)->OnResponse(status, expected, text);
}

void OnErrorThunk(void* udata, int code, const char* text)
{
    static_cast<iPhoneWWW*>(udata)->OnError(code, text);
}

void OnReceiveDataThunk(void* udata, const void* bytes, uint32_t length, uint32_t expected)
{
    static_cast<iPhoneWWW*>(udata)->OnReceiveData(bytes, length, expected);
}

void OnFinishedThunk(void* udata)
{
    static_cast<iPhoneWWW*>(udata)->OnFinished();
}

void OnUploadProgressThunk(void* udata, uint64_t written, uint64_t expected)
{
    static_cast<iPhoneWWW*>(udata)->OnUploadProgress(written, expected);
}

void InstallCallbacks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        PalvoWWWCallbacks callbacks;
        callbacks.onResponse = &OnResponseThunk;
        callbacks.reportError = &OnErrorThunk;
        callbacks.onReceiveData = &OnReceiveDataThunk;
        callbacks.onFinished = &OnFinishedThunk;
        callbacks.onUploadProgress = &OnUploadProgressThunk;
        PalvoWWWSetCallbacks(callbacks);
    });
}
}

// ---------------------------------------------------------------------------------------------
// DownloadHandlerBuffer

void DownloadHandlerBuffer::Reserve(uint64_t length)
{
    m_Data.reserve(static_cast<size_t>(std::min<uint64_t>(length, kLargestReservation)));
}

void DownloadHandlerBuffer::Append(const void* bytes, size_t length)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    m_Data.insert(m_Data.end(), data, data + length);
}

bool DownloadHandlerBuffer::Complete()
{
    if (m_Completed)
        return false;
    m_Completed = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// iPhoneWWW

iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached, const Hash128& cacheHash,
                     uint32_t crc)
    : WWW(cached, cacheHash, crc), m_Url(url != nullptr ? url : "")
{
    m_Priority = 2;
    m_StartTime = PalvoGetTimeSinceStartup();
    if (cached)
    {
        if (AssetBundleStreamDownload* download = AssetBundleStreamDownload::CreateFromCache(m_Url, cacheHash, crc))
        {
            m_AssetBundleDownload.store(download, std::memory_order_release);
            m_AssetBundleChecked = true;
            m_Completed.store(true, std::memory_order_release);
            return;
        }
    }
    InstallCallbacks();
    PalvoWWWHeaders list(headers.begin(), headers.end());
    m_Connection = PalvoWWWCreateConnection(this, postData != nullptr ? "POST" : "GET", &list, m_Url.c_str());
    PalvoWWWStartConnection(m_Connection, postData, postLength > 0 ? static_cast<uint32_t>(postLength) : 0, false);
}

iPhoneWWW::~iPhoneWWW()
{
    // Releasing a download cancels its transfer; it never waits for a server.
    if (m_Connection != nullptr)
        PalvoWWWDestroyConnection(m_Connection);
    m_Connection = nullptr;
    FailUnfinishedBundle();
}

const uint8_t* iPhoneWWW::GetData()
{
    Mutex::AutoLock lock(m_DataLock);
    return m_Buffer.GetData();
}

size_t iPhoneWWW::GetSize()
{
    Mutex::AutoLock lock(m_DataLock);
    return m_Buffer.GetSize();
}

size_t iPhoneWWW::GetReservedCapacity()
{
    Mutex::AutoLock lock(m_DataLock);
    return m_Buffer.GetCapacity();
}

float iPhoneWWW::GetProgress()
{
    if (IsDone())
        return 1.0f;
    Mutex::AutoLock lock(m_DataLock);
    uint64_t expected = m_ExpectedLength;
    if (expected == 0)
        expected = GetAssetBundleStreamSize();
    if (expected == 0)
        return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(m_Buffer.GetSize()) / static_cast<double>(expected)));
}

double iPhoneWWW::GetETA()
{
    Mutex::AutoLock lock(m_DataLock);
    return m_ETA;
}

float iPhoneWWW::GetUploadProgress()
{
    Mutex::AutoLock lock(m_DataLock);
    return m_UploadProgress;
}

void iPhoneWWW::Cancel()
{
    if (m_Connection != nullptr)
        PalvoWWWAbortConnection(m_Connection);
}

bool iPhoneWWW::IsDownloadDone()
{
    return m_Connection == nullptr || PalvoWWWRequestReleased(m_Connection);
}

bool iPhoneWWW::IsDownloadCompleted()
{
    return m_Completed.load(std::memory_order_acquire);
}

void iPhoneWWW::FailUnfinishedBundle()
{
    AssetBundleStreamDownload* download = GetAssetBundleDownload();
    if (download != nullptr && !download->IsLastChunkSeen() && !download->HasFailed())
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
    if (m_Connection != nullptr)
        PalvoWWWWaitUntilDone(m_Connection);
    AssetBundleStreamDownload* download = GetAssetBundleDownload();
    if (download == nullptr)
        return;
    FailUnfinishedBundle();
    while (!download->IsLastChunkSeen() && !download->HasFailed())
        Thread::Sleep(0.001);
    download->FinishIfComplete();
}

const char* iPhoneWWW::GetError()
{
    {
        Mutex::AutoLock lock(m_DataLock);
        if (!m_ConnectionError.empty())
        {
            m_ErrorCopy = m_ConnectionError;
            return m_ErrorCopy.c_str();
        }
    }
    // A bundle that failed after the transfer succeeded says so too.
    return WWW::GetError();
}

std::string iPhoneWWW::GetResponseHeaders()
{
    Mutex::AutoLock lock(m_DataLock);
    return m_HeaderText;
}

int iPhoneWWW::GetStatus()
{
    Mutex::AutoLock lock(m_DataLock);
    return m_Status;
}

void iPhoneWWW::OnResponse(int status, uint64_t expectedLength, const char* headerText)
{
    Mutex::AutoLock lock(m_DataLock);
    m_Status = status;
    m_HasResponse = true;
    m_ExpectedLength = expectedLength;
    m_HeaderText = headerText != nullptr ? headerText : "";
    if (expectedLength != 0)
        m_Buffer.Reserve(expectedLength);
}

void iPhoneWWW::OnError(int, const char* text)
{
    {
        Mutex::AutoLock lock(m_DataLock);
        m_ConnectionError = text != nullptr ? text : "";
    }
    // A transfer that fails never delivers its last chunk: the bundle load ends here.
    AssetBundleStreamDownload* download = GetAssetBundleDownload();
    if (download != nullptr && !download->IsLastChunkSeen())
        download->Fail(kAssetBundleLoadReadFailed, text != nullptr ? text : "");
}

void iPhoneWWW::OnReceiveData(const void* bytes, uint32_t length, uint32_t expectedLength)
{
    {
        Mutex::AutoLock lock(m_DataLock);
        if (m_Buffer.IsCompleted())
            return;
        const int status = m_HasResponse ? m_Status : -1;
        if (IsRedirectStatus(status))
            return;
        m_ReceivedData.store(true, std::memory_order_release);
        uint64_t expected = expectedLength;
        if (expected == 0)
            expected = GetAssetBundleStreamSize();
        if (expected != 0)
            m_Buffer.Reserve(expected);
        m_Buffer.Append(bytes, length);
        m_ETA = EstimateDownloadTimeLeft(static_cast<int32_t>(m_Buffer.GetSize()), static_cast<int32_t>(expected), m_StartTime);
    }
    FeedAssetBundleStream(false);
}

void iPhoneWWW::OnFinished()
{
    {
        Mutex::AutoLock lock(m_DataLock);
        if (!m_Buffer.Complete())
            return;
    }
    FeedAssetBundleStream(true);
    m_Completed.store(true, std::memory_order_release);
}

void iPhoneWWW::OnUploadProgress(uint64_t written, uint64_t expected)
{
    Mutex::AutoLock lock(m_DataLock);
    m_UploadProgress = expected != 0 ? static_cast<float>(static_cast<double>(written) / static_cast<double>(expected)) : 0.0f;
}

void PollWebRequests()
{
    AssetBundleStreamDownload::UpdateAll();
}
