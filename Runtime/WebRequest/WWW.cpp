#include "Runtime/WebRequest/WWW.h"

#include "Platform/WWW/WWWConnection.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/WebRequest/StreamedBundleDownload.h"
#include "Runtime/WebRequest/iPhoneWWW.h"

namespace
{
// The delayed-call mode of a download wait: after Update, from the next frame on.
constexpr int kCallWhenDoneMode = kRunDynamicFrameRate | kWaitForNextFrame;

struct CallWhenDoneRecord
{
    WWW* www;
    WWW::DoneCallback callback;
    Object* behaviour;
    void* userData;
    WWW::CleanupCallback cleanup;
};

bool IsRecord(void* userData, void* record)
{
    return userData == record;
}

void CallWhenDoneCleanup(void* userData)
{
    CallWhenDoneRecord* record = static_cast<CallWhenDoneRecord*>(userData);
    record->www->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    delete record;
}

void CallWhenDoneStep(Object* object, void* userData)
{
    CallWhenDoneRecord* record = static_cast<CallWhenDoneRecord*>(userData);
    if (!record->www->IsDone())
        return;
    record->callback(object, record->userData);
    if (DelayedCallManager* manager = GetDelayedCallManagerInstance())
        manager->CancelCalls(object != nullptr ? object->GetInstanceID() : 0, &CallWhenDoneStep, &IsRecord, record);
}
}

WWWHeaders WWW::HeadersForRequest(const char* url, const WWWHeaders& headers)
{
    WWWHeaders result = headers;
    const std::string text = url != nullptr ? url : "";
    if (text.size() >= 4 && text.compare(0, 4, "http") == 0)
        result[kVersionHeader] = kVersion;
    return result;
}

WWW* WWW::Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached, const Hash128& cacheHash,
                 uint32_t crc)
{
    return new iPhoneWWW(url, postData, postLength, HeadersForRequest(url, headers), cached, cacheHash, crc);
}

WWW::WWW(bool cached, const Hash128& cacheHash, uint32_t crc) : m_Cached(cached), m_CacheHash(cacheHash), m_CRC(crc)
{
}

WWW::~WWW()
{
    // Null once shutdown dropped this download's reference.
    if (StreamedBundleDownload* download = m_AssetBundleDownload.exchange(nullptr, std::memory_order_acq_rel))
        download->Release();
}

void WWW::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void WWW::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

bool WWW::IsDone()
{
    if (AssetBundleStreamDownload* download = GetAssetBundleDownload())
        return download->IsDone();
    return IsDownloadDone();
}

const char* WWW::GetError()
{
    if (!m_Error.empty())
        return m_Error.c_str();
    AssetBundleStreamDownload* download = GetAssetBundleDownload();
    if (download == nullptr || !download->HasFailed())
        return nullptr;
    m_Error = download->GetError() + " URL: " + GetUrlForMessages();
    return m_Error.c_str();
}

void WWW::SetError(const std::string& error)
{
    m_Error = error;
}

std::string WWW::GetResponseHeaders()
{
    return m_ResponseHeaders;
}

std::string WWW::GetUrlForMessages()
{
    return PalvoWWWRemoveCredentials(GetUrl());
}

bool WWW::IsCached()
{
    if (AssetBundleStreamDownload* download = GetAssetBundleDownload())
        return download->IsCached();
    return m_Cached;
}

void WWW::SetPriority(int priority)
{
    m_Priority = priority;
    if (AssetBundleStreamDownload* download = GetAssetBundleDownload())
        download->SetPriority(priority);
}

uint64_t WWW::GetAssetBundleStreamSize()
{
    AssetBundleStreamDownload* download = GetAssetBundleDownload();
    return download != nullptr ? download->GetExpectedSize() : 0;
}

void WWW::FeedStreamedBundle(bool final)
{
    FeedAssetBundleStream(final);
}

void WWW::FeedAssetBundleStream(bool lastChunk)
{
    if (!m_AssetBundleChecked)
    {
        LockData();
        const uint8_t* data = GetData();
        const size_t size = GetSize();
        bool isBundle = false;
        if (data != nullptr && size != 0)
        {
            // The received bytes, read in place through a memory file that does not own them.
            // The platform delivers data on threads of its own, so no per-thread allocator is used.
            SingleBlockMemoryFileData* block = PALVO_NEW(SingleBlockMemoryFileData, kMemFile, kMemFile, const_cast<uint8_t*>(data), size, false);
            MemoryFile* file = PALVO_NEW(MemoryFile, kMemFile, kMemFile, block, kReadPermission);
            block->Release();
            FileAccessor accessor;
            if (accessor.Open(CreateFileEntryForFile(kMemFile, file, true), kReadPermission))
            {
                accessor.Seek(0, kBeginning);
                isBundle = IsArchiveSignature(accessor);
            }
            accessor.Close();
        }
        UnlockData();
        if (isBundle)
        {
            StreamedBundleDownload* download = StreamedBundleDownload::Create(GetUrl(), m_CacheHash.GetHalf(0), m_CacheHash.GetHalf(1), m_CRC, m_Cached);
            download->SetPriority(m_Priority);
            AdoptStreamedBundle(download);
        }
        // Only the data present at the first call is examined.
        m_AssetBundleChecked = true;
    }
    LockData();
    // Read under the data lock: shutdown detaches the record under it.
    if (StreamedBundleDownload* download = GetAssetBundleDownload())
    {
        const size_t size = GetSize();
        const uint8_t* data = GetData();
        download->Feed(data + m_AssetBundleBytesFed, static_cast<int32_t>(size - static_cast<size_t>(m_AssetBundleBytesFed)), lastChunk);
        m_AssetBundleBytesFed = static_cast<int32_t>(size);
    }
    UnlockData();
}

void WWW::AdoptStreamedBundle(StreamedBundleDownload* download)
{
    download->Retain();
    download->SetHolder(this);
    m_AssetBundleDownload.store(download, std::memory_order_release);
}

void WWW::DetachStreamedBundle(StreamedBundleDownload* download)
{
    LockData();
    StreamedBundleDownload* expected = download;
    m_AssetBundleDownload.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    UnlockData();
}

void WWW::CallWhenDone(DoneCallback callback, Object* behaviour, void* userData, CleanupCallback cleanup)
{
    CallWhenDoneRecord* record = new CallWhenDoneRecord{this, callback, behaviour, userData, cleanup};
    Retain();
    GetDelayedCallManager().ScheduleCall(&CallWhenDoneStep, behaviour != nullptr ? behaviour->GetInstanceID() : 0, record,
                                         &CallWhenDoneCleanup, kCallWhenDoneMode, 0.0f, -1.0f);
}
