#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Utilities/Hash128.h"

class AssetBundleLoadFromStreamAsyncOperation;
class WWW;

// The links of the process-wide list of records; the list's head is a bare node.
struct StreamedBundleListLinks
{
    StreamedBundleListLinks* previous = nullptr;
    StreamedBundleListLinks* next = nullptr;
};

// What feeds a download's bytes into a bundle stream operation while they arrive. Records sit in
// one list until the per-frame update sees that all their data arrived: it then marks them
// completed, queues their operation with the preload manager and unlinks them. Reference counts
// and the list change under one lock. A record starts with no reference: its download takes one.
class StreamedBundleDownload : private StreamedBundleListLinks
{
public:
    // The URL names the bundle in messages and, with the version hash, its cache entry.
    StreamedBundleDownload(const std::string& url, uint64_t hashLow, uint64_t hashHigh, uint32_t crc, bool useCache);
    // Created in file memory; released with Release.
    static StreamedBundleDownload* Create(const std::string& url, uint64_t hashLow, uint64_t hashHigh, uint32_t crc, bool useCache);
    // A record that reads a cached bundle: its data is already complete. Null when the cache has
    // no usable entry for (URL, version).
    static StreamedBundleDownload* CreateFromCache(const std::string& url, const Hash128& version, uint32_t crc);

    void Retain();
    // The last reference unlinks, destroys and frees the record.
    void Release();
    int32_t GetRetainCount() const;

    // count < 0 is taken as 0.
    void Feed(const void* bytes, int32_t count, bool final);
    // The download ended without its final feed (failed, cancelled, redirected): the load fails
    // with the result and the record's data counts as complete.
    void Fail(int32_t result, const std::string& error);
    void CompleteOnMainThread();
    // Blocks until the data is complete, then completes the record.
    void WaitForData();

    bool IsDone() const { return HasFailed() || (IsDataComplete() && IsCompleted()); }
    bool IsCached() const { return m_Cached.load(std::memory_order_acquire); }
    uint64_t GetExpectedSize();
    void SetPriority(int32_t priority);

    bool HasFailed() const { return m_Error.load(std::memory_order_acquire); }
    bool IsDataComplete() const { return m_DataComplete.load(std::memory_order_acquire); }
    bool IsCompleted() const { return m_Completed.load(std::memory_order_acquire); }
    bool IsListed() const;
    // Empty unless failed.
    std::string GetError() const;
    uint32_t GetBytesFed() const { return m_BytesFed.load(std::memory_order_acquire); }
    AssetBundleLoadFromStreamAsyncOperation* GetOperation() const { return m_Operation; }

    // The download that holds this record: shutdown drops the download's reference and detaches
    // the record from it, so the download does not release the record again.
    void SetHolder(WWW* holder) { m_Holder = holder; }

    // Names the download object used first.
    bool IsLastChunkSeen() const { return IsDataComplete(); }
    bool IsFinished() const { return IsCompleted(); }
    uint64_t GetTotalFed() const { return GetBytesFed(); }
    void FinishIfComplete() { CompleteOnMainThread(); }
    static void UpdateAll();
    static size_t GetLiveCount();

private:
    friend void DestroyStreamedBundleList(void*);
    friend void UpdateStreamedBundleDownloads();

    StreamedBundleDownload(const std::string& url, AssetBundleLoadFromStreamAsyncOperation* operation);
    ~StreamedBundleDownload();
    void Link();
    void UnlinkLocked();

    int32_t m_RefCount = 0;
    std::atomic<uint32_t> m_BytesFed{0};
    std::atomic<bool> m_Completed{false};
    std::atomic<bool> m_DataComplete{false};
    std::atomic<bool> m_Error{false};
    std::atomic<bool> m_Cached{false};
    std::string m_ErrorText;
    WWW* m_Download = nullptr;
    AssetBundleLoadFromStreamAsyncOperation* m_Operation = nullptr;
    std::string m_Url;
    WWW* m_Holder = nullptr;
};

// Start-up and shutdown of the record list (registered at start-up; safe to call again).
void CreateStreamedBundleList(void* userData = nullptr);
void DestroyStreamedBundleList(void* userData = nullptr);
// Once per frame, before the preload manager's step: completes the records whose data arrived.
void UpdateStreamedBundleDownloads();
