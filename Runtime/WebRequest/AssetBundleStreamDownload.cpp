/*
 * Passes the bytes of a downloading asset bundle to a stream operation and hands that operation to
 * the preload manager once the data is complete. Each record links itself into a global list on
 * construction. Feed() and Fail() leave their outcome in atomic flags; UpdateAll() or
 * FinishIfComplete() later picks up records whose last chunk was seen, finishes them and takes
 * them off the list. Reference counts and list links share one lock.
 */
#include "Runtime/WebRequest/AssetBundleStreamDownload.h"

#include "Platform/WWW/WWWConnection.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Misc/BundleCache.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// The web layer's lock: the list of live bundle downloads and their reference counts.
Mutex s_WebLock;
// Newest record first. The list holds no references: a record leaves it when it is finished or
// when its last reference goes.
AssetBundleStreamDownload* s_First = nullptr;
}

AssetBundleStreamDownload::AssetBundleStreamDownload(const std::string& url, uint64_t hashFirst, uint64_t hashSecond, uint32_t crc, bool cached)
    : m_Url(PalvoWWWRemoveCredentials(url))
{
    m_Operation = new AssetBundleLoadFromStreamAsyncOperation(m_Url);
    if (cached)
    {
        Hash128 version;
        version.SetHalves(hashFirst, hashSecond);
        // Created here rather than on the converter's thread.
        GetBundleCacheManager();
        m_Operation->SetCacheName(BundleCache::GetEntryName(m_Url, version));
    }
    m_Operation->SetCRC(crc);
    m_Operation->SetUseConversionThread(1);
    Link();
}

AssetBundleStreamDownload::AssetBundleStreamDownload(const std::string& url, AssetBundleLoadFromStreamAsyncOperation* operation)
    : m_Operation(operation), m_Url(url)
{
    // Nothing will be fed to a bundle from the cache, so its data counts as complete and the next
    // update finishes it.
    m_LastChunkSeen.store(true, std::memory_order_release);
    m_IsCached.store(true, std::memory_order_release);
    Link();
}

AssetBundleStreamDownload* AssetBundleStreamDownload::CreateFromCache(const std::string& url, const Hash128& version, uint32_t crc)
{
    const std::string path = PalvoWWWRemoveCredentials(url);
    GetBundleCacheManager();
    AssetBundleLoadFromStreamAsyncOperation* operation =
        AssetBundleLoadFromStreamAsyncOperation::OpenFromCache(path, BundleCache::GetEntryName(path, version), crc);
    return operation != nullptr ? new AssetBundleStreamDownload(path, operation) : nullptr;
}

AssetBundleStreamDownload::~AssetBundleStreamDownload()
{
    // The operation's two references: its creation and ours.
    m_Operation->Release();
    m_Operation->Release();
}

void AssetBundleStreamDownload::Link()
{
    Mutex::AutoLock lock(s_WebLock);
    m_Next = s_First;
    if (s_First != nullptr)
        s_First->m_Previous = this;
    s_First = this;
    m_Linked = true;
}

void AssetBundleStreamDownload::Retain()
{
    Mutex::AutoLock lock(s_WebLock);
    ++m_RefCount;
}

void AssetBundleStreamDownload::Release()
{
    {
        Mutex::AutoLock lock(s_WebLock);
        // Count and unlinking share one locked section, so UpdateAll() cannot meet a record whose
        // count is 0. The deletion, which releases the operation, runs after the lock is free.
        if (--m_RefCount > 0)
            return;
        UnlinkLocked();
    }
    delete this;
}

void AssetBundleStreamDownload::Feed(const void* bytes, size_t count, bool lastChunk)
{
    m_Total += count;
    if (!HasFailed() && !m_Operation->FeedStream(bytes, count))
    {
        const char* error = m_Operation->GetErrorMessage();
        if (error != nullptr)
        {
            // The text is stored before the flag, so that a thread which sees the flag also finds
            // the text.
            m_Error = error;
            m_Failed.store(true, std::memory_order_release);
        }
    }
    if (lastChunk && !HasFailed())
    {
        if (m_Operation->FinishStream())
            m_IsCached.store(!m_Operation->GetCacheName().empty(), std::memory_order_release);
        else
        {
            const char* error = m_Operation->GetErrorMessage();
            m_Error = error != nullptr ? error : "";
            m_Failed.store(true, std::memory_order_release);
        }
    }
    // Set last: UpdateAll() may queue the operation as soon as it sees this, so the stream must be
    // finished and its failure recorded by then.
    if (lastChunk)
        m_LastChunkSeen.store(true, std::memory_order_release);
}

void AssetBundleStreamDownload::Fail(int32_t result, const std::string& error)
{
    if (HasFailed() || IsLastChunkSeen())
        return;
    m_Operation->SetResult(result);
    m_Operation->CleanUp();
    const char* message = m_Operation->GetErrorMessage();
    // Both texts are kept unless they are equal: the message "Aborted" with the error "timeout"
    // gives "Aborted timeout".
    m_Error = message != nullptr ? message : error;
    if (!error.empty() && m_Error != error)
        m_Error += " " + error;
    m_Failed.store(true, std::memory_order_release);
}

bool AssetBundleStreamDownload::IsDone() const
{
    return HasFailed() || IsFinished();
}

std::string AssetBundleStreamDownload::GetError() const
{
    return HasFailed() ? m_Error : std::string();
}

uint64_t AssetBundleStreamDownload::GetExpectedSize()
{
    return m_Operation->GetExpectedSize();
}

void AssetBundleStreamDownload::SetPriority(int priority)
{
    m_Operation->SetPriority(priority);
}

// The caller holds s_WebLock and has checked IsFinished(), so an operation is queued once. A
// failed record is finished too, but its operation is not queued.
void AssetBundleStreamDownload::MarkFinishedLocked()
{
    m_Finished.store(true, std::memory_order_release);
    if (!HasFailed())
        GetPreloadManager().AddToQueue(m_Operation);
    UnlinkLocked();
}

void AssetBundleStreamDownload::UnlinkLocked()
{
    // A finished record comes here a second time from its last Release().
    if (!m_Linked)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_First = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
}

void AssetBundleStreamDownload::FinishIfComplete()
{
    Mutex::AutoLock lock(s_WebLock);
    if (!IsFinished() && IsLastChunkSeen())
        MarkFinishedLocked();
}

void AssetBundleStreamDownload::UpdateAll()
{
    Mutex::AutoLock lock(s_WebLock);
    for (AssetBundleStreamDownload* download = s_First; download != nullptr;)
    {
        // Read first, since finishing a record clears its m_Next.
        AssetBundleStreamDownload* next = download->m_Next;
        if (!download->IsFinished() && download->IsLastChunkSeen())
            download->MarkFinishedLocked();
        download = next;
    }
}

size_t AssetBundleStreamDownload::GetLiveCount()
{
    Mutex::AutoLock lock(s_WebLock);
    size_t count = 0;
    for (AssetBundleStreamDownload* download = s_First; download != nullptr; download = download->m_Next)
        ++count;
    return count;
}
