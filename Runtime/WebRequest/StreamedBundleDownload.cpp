/*
 * Feeds the downloaded bytes of an asset bundle into a load operation and queues that operation on
 * the preload manager when the data is complete. Feed() and Fail() record progress in atomic
 * flags; the update walk or WaitForData() then calls CompleteOnMainThread(), which queues the
 * operation once and unlinks the record. Records sit in a circular list around a sentinel, and one
 * lock guards both the links and the reference counts. The list is made on demand and taken apart
 * by DestroyStreamedBundleList(), after which surviving records live on unlisted.
 */
#include "Runtime/WebRequest/StreamedBundleDownload.h"

#include "Platform/WWW/WWWConnection.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Misc/BundleCache.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/WebRequest/WWW.h"

#include <utility>
#include <vector>

namespace
{
// Guards the list links and every record's reference count. Recursive: the update holds it while
// completing a record unlinks it.
Mutex s_StreamedBundleListLock;
// Null until the list is first created and again after shutdown. The sentinel carries links only
// and is not a record, so walks must stop at it before casting.
StreamedBundleListLinks* s_StreamedBundleList = nullptr;

InitCleanupRegistrar s_StreamedBundleListRegistration(&CreateStreamedBundleList, &DestroyStreamedBundleList, 0, nullptr);

// The caller holds the list lock. A sentinel linked to itself is the empty list, so inserting and
// removing need no special case at the ends.
void CreateStreamedBundleListLocked()
{
    if (s_StreamedBundleList != nullptr)
        return;
    s_StreamedBundleList = PALVO_NEW(StreamedBundleListLinks, kMemFile);
    s_StreamedBundleList->previous = s_StreamedBundleList->next = s_StreamedBundleList;
}
}  // namespace

void CreateStreamedBundleList(void*)
{
    Mutex::AutoLock lock(s_StreamedBundleListLock);
    CreateStreamedBundleListLocked();
}

void DestroyStreamedBundleList(void*)
{
    // A download makes its record while holding its data lock, and making a record takes the list
    // lock; detaching takes the data lock, so it runs with the list lock released. Each record is
    // held meanwhile so that it outlives a download released during shutdown.
    std::vector<std::pair<StreamedBundleDownload*, WWW*>> records;
    {
        Mutex::AutoLock lock(s_StreamedBundleListLock);
        if (s_StreamedBundleList == nullptr)
            return;
        StreamedBundleListLinks* sentinel = s_StreamedBundleList;
        for (StreamedBundleListLinks* node = sentinel->next; node != sentinel; node = node->next)
        {
            StreamedBundleDownload* record = static_cast<StreamedBundleDownload*>(node);
            ++record->m_RefCount;
            records.emplace_back(record, record->m_Holder);
            record->m_Holder = nullptr;
        }
    }
    for (const auto& [record, holder] : records)
    {
        // The reference dropped here is the download's: it must not drop it again.
        if (holder != nullptr)
            holder->DetachStreamedBundle(record);
        record->Release();
    }
    {
        Mutex::AutoLock lock(s_StreamedBundleListLock);
        StreamedBundleListLinks* sentinel = s_StreamedBundleList;
        // Walked afresh, because the list may have changed while the lock was free.
        for (StreamedBundleListLinks* node = sentinel->next; node != sentinel;)
        {
            StreamedBundleListLinks* next = node->next;
            // Null links mark a record as unlisted. Without this, its last Release() would unlink
            // it through the sentinel deleted below.
            node->previous = node->next = nullptr;
            node = next;
        }
        sentinel->previous = sentinel->next = sentinel;
        PALVO_DELETE(sentinel, kMemFile);
        s_StreamedBundleList = nullptr;
    }
    for (const auto& entry : records)
        entry.first->Release();
}

void UpdateStreamedBundleDownloads()
{
    Mutex::AutoLock lock(s_StreamedBundleListLock);
    if (s_StreamedBundleList == nullptr)
        return;
    StreamedBundleListLinks* sentinel = s_StreamedBundleList;
    for (StreamedBundleListLinks* node = sentinel->next; node != sentinel;)
    {
        // Read first, since completing a record clears its links.
        StreamedBundleListLinks* next = node->next;
        static_cast<StreamedBundleDownload*>(node)->CompleteOnMainThread();
        node = next;
    }
}

StreamedBundleDownload::StreamedBundleDownload(const std::string& url, uint64_t hashLow, uint64_t hashHigh, uint32_t crc, bool useCache)
    : m_Url(PalvoWWWRemoveCredentials(url))
{
    m_Operation = new AssetBundleLoadFromStreamAsyncOperation(m_Url);
    if (useCache)
    {
        Hash128 version;
        version.SetHalves(hashLow, hashHigh);
        // Created here rather than on the converter's thread.
        GetBundleCacheManager();
        m_Operation->SetCacheName(BundleCache::GetEntryName(m_Url, version));
    }
    m_Operation->SetCRC(crc);
    m_Operation->SetUseConversionThread(1);
    Link();
}

StreamedBundleDownload::StreamedBundleDownload(const std::string& url, AssetBundleLoadFromStreamAsyncOperation* operation)
    : m_Operation(operation), m_Url(url)
{
    // No Feed() is needed for a bundle from the cache, so its data counts as complete at once and
    // the next update queues the operation.
    m_DataComplete.store(true, std::memory_order_release);
    m_Cached.store(true, std::memory_order_release);
    Link();
}

StreamedBundleDownload* StreamedBundleDownload::Create(const std::string& url, uint64_t hashLow, uint64_t hashHigh, uint32_t crc, bool useCache)
{
    return PALVO_NEW(StreamedBundleDownload, kMemFile, url, hashLow, hashHigh, crc, useCache);
}

StreamedBundleDownload* StreamedBundleDownload::CreateFromCache(const std::string& url, const Hash128& version, uint32_t crc)
{
    // The operation, the cache entry name and the record all use this form without credentials;
    // the constructor called below does not strip them itself.
    const std::string path = PalvoWWWRemoveCredentials(url);
    GetBundleCacheManager();
    AssetBundleLoadFromStreamAsyncOperation* operation =
        AssetBundleLoadFromStreamAsyncOperation::OpenFromCache(path, BundleCache::GetEntryName(path, version), crc);
    if (operation == nullptr)
        return nullptr;
    // Release() destroys the record by hand and frees it with DeleteLabelled under kMemFile, so
    // the memory is taken under that label here.
    void* memory = NewLabelled(sizeof(StreamedBundleDownload), kMemFile, alignof(StreamedBundleDownload), __FILE__, __LINE__);
    return new (memory) StreamedBundleDownload(path, operation);
}

StreamedBundleDownload::~StreamedBundleDownload()
{
    // The operation's two references: its creation and ours.
    if (m_Operation != nullptr)
    {
        m_Operation->Release();
        m_Operation->Release();
    }
    m_Operation = nullptr;
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = nullptr;
}

void StreamedBundleDownload::Link()
{
    Mutex::AutoLock lock(s_StreamedBundleListLock);
    // Records made before start-up (or after shutdown) still find a list.
    CreateStreamedBundleListLocked();
    // Leaves the old place first, so that a second call cannot corrupt the links. The record then
    // goes in just before the sentinel, at the end, and updates run in the order of linking.
    UnlinkLocked();
    StreamedBundleListLinks* sentinel = s_StreamedBundleList;
    previous = sentinel->previous;
    next = sentinel;
    sentinel->previous->next = this;
    sentinel->previous = this;
}

void StreamedBundleDownload::UnlinkLocked()
{
    // Makes a repeated call do nothing: a completed record has already left the list when its last
    // Release() comes.
    if (previous == nullptr || next == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    previous = next = nullptr;
}

bool StreamedBundleDownload::IsListed() const
{
    Mutex::AutoLock lock(s_StreamedBundleListLock);
    return previous != nullptr;
}

void StreamedBundleDownload::Retain()
{
    Mutex::AutoLock lock(s_StreamedBundleListLock);
    ++m_RefCount;
}

int32_t StreamedBundleDownload::GetRetainCount() const
{
    Mutex::AutoLock lock(s_StreamedBundleListLock);
    return m_RefCount;
}

void StreamedBundleDownload::Release()
{
    {
        Mutex::AutoLock lock(s_StreamedBundleListLock);
        // Dropping the count and unlinking under one lock keeps an update from reaching a record
        // that is about to be destroyed. The destructor, which releases the operation and the
        // download, then runs without the lock.
        if (--m_RefCount > 0)
            return;
        UnlinkLocked();
    }
    this->~StreamedBundleDownload();
    DeleteLabelled(this, kMemFile);
}

void StreamedBundleDownload::Feed(const void* bytes, int32_t count, bool final)
{
    if (m_Operation == nullptr)
        return;
    // A negative count is taken as 0: -1 would otherwise turn into 4294967295 bytes.
    const uint32_t length = count > 0 ? static_cast<uint32_t>(count) : 0;
    m_BytesFed.fetch_add(length, std::memory_order_acq_rel);
    // Blocks after an error still go to the operation, which refuses them.
    if (!m_Operation->FeedStream(bytes, length))
    {
        // Keeps the text of the first failure, and stores it before the flag so that a reader who
        // sees the flag finds the text in place.
        if (!HasFailed())
        {
            const char* error = m_Operation->GetErrorMessage();
            m_ErrorText = error != nullptr ? error : "";
        }
        m_Error.store(true, std::memory_order_release);
    }
    if (!HasFailed() && final)
    {
        if (m_Operation->FinishStream())
            m_Cached.store(!m_Operation->GetCacheName().empty(), std::memory_order_release);
        else
        {
            const char* error = m_Operation->GetErrorMessage();
            m_ErrorText = error != nullptr ? error : "";
            m_Error.store(true, std::memory_order_release);
        }
    }
    // Set last, and after a failure too: it ends WaitForData() and lets a good operation be
    // queued, so FinishStream() must have run by then.
    if (final)
        m_DataComplete.store(true, std::memory_order_release);
}

void StreamedBundleDownload::Fail(int32_t result, const std::string& error)
{
    if (IsDataComplete())
        return;
    // A record that failed on a block keeps that failure; its data now counts as complete too,
    // so a wait for it ends.
    if (!HasFailed() && m_Operation != nullptr)
    {
        m_Operation->SetResult(result);
        m_Operation->CleanUp();
        const char* message = m_Operation->GetErrorMessage();
        // The operation's message leads and the caller's text follows if it differs: "Cancelled"
        // and "no route" give "Cancelled no route". Without a message, the caller's text stands
        // alone.
        m_ErrorText = message != nullptr ? message : error;
        if (!error.empty() && m_ErrorText != error)
            m_ErrorText += " " + error;
        m_Error.store(true, std::memory_order_release);
    }
    m_DataComplete.store(true, std::memory_order_release);
}

void StreamedBundleDownload::CompleteOnMainThread()
{
    // A failed record is not queued, and this call leaves it in the list.
    if (HasFailed() || m_Operation == nullptr || !IsDataComplete())
        return;
    Mutex::AutoLock lock(s_StreamedBundleListLock);
    // Checked under the lock, because the update and WaitForData() can both get here and the
    // operation must be queued only once.
    if (!IsCompleted())
    {
        m_Completed.store(true, std::memory_order_release);
        GetPreloadManager().AddToQueue(m_Operation);
    }
    UnlinkLocked();
}

void StreamedBundleDownload::WaitForData()
{
    // Needs another thread to call Feed() or Fail(); on the delivering thread itself this loop
    // would not end. A record from the cache passes straight through.
    while (!IsDataComplete())
        Thread::Sleep(0.001);
    CompleteOnMainThread();
}

std::string StreamedBundleDownload::GetError() const
{
    return HasFailed() ? m_ErrorText : std::string();
}

uint64_t StreamedBundleDownload::GetExpectedSize()
{
    return m_Operation != nullptr ? m_Operation->GetExpectedSize() : 0;
}

void StreamedBundleDownload::SetPriority(int32_t priority)
{
    if (m_Operation != nullptr)
        m_Operation->SetPriority(priority);
}

void StreamedBundleDownload::UpdateAll()
{
    UpdateStreamedBundleDownloads();
}

// Completed records have left the list and are not counted, while failed ones still in it are.
// Without a list the count is 0.
size_t StreamedBundleDownload::GetLiveCount()
{
    Mutex::AutoLock lock(s_StreamedBundleListLock);
    size_t count = 0;
    if (s_StreamedBundleList != nullptr)
        for (StreamedBundleListLinks* node = s_StreamedBundleList->next; node != s_StreamedBundleList; node = node->next)
            ++count;
    return count;
}
