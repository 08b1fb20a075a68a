#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Utilities/Hash128.h"

class AssetBundleLoadFromStreamAsyncOperation;

// What feeds a download's bytes into a bundle stream operation. Live downloads sit in the web
// layer's list until the per-frame update sees their last chunk: it then marks them finished,
// queues their operation with the preload manager and unlinks them. Reference counts and the list
// change under the web layer's lock.
class AssetBundleStreamDownload
{
public:
    // The URL names the bundle in messages and, with the version hash, its cache entry.
    AssetBundleStreamDownload(const std::string& url, uint64_t hashFirst, uint64_t hashSecond, uint32_t crc, bool cached);
    // A download that reads a cached bundle: its last chunk is already seen. Null when the cache
    // has no usable entry for (URL, version).
    static AssetBundleStreamDownload* CreateFromCache(const std::string& url, const Hash128& version, uint32_t crc);

    void Feed(const void* bytes, size_t count, bool lastChunk);
    // The transfer ended without its last chunk (failed or cancelled): the load fails with the result.
    void Fail(int32_t result, const std::string& error);

    bool IsDone() const;
    bool HasFailed() const { return m_Failed.load(std::memory_order_acquire); }
    bool IsLastChunkSeen() const { return m_LastChunkSeen.load(std::memory_order_acquire); }
    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }
    // Empty unless failed.
    std::string GetError() const;
    uint64_t GetExpectedSize();
    uint64_t GetTotalFed() const { return m_Total; }
    void SetPriority(int priority);
    bool IsCached() const { return m_IsCached.load(std::memory_order_acquire); }
    AssetBundleLoadFromStreamAsyncOperation* GetOperation() const { return m_Operation; }

    void Retain();
    void Release();

    // The per-frame update (and the blocking wait): finishes the downloads whose last chunk was seen.
    static void UpdateAll();
    // Finishes this one when its last chunk was seen.
    void FinishIfComplete();
    static size_t GetLiveCount();

private:
    AssetBundleStreamDownload(const std::string& url, AssetBundleLoadFromStreamAsyncOperation* operation);
    ~AssetBundleStreamDownload();
    void Link();
    void MarkFinishedLocked();
    void UnlinkLocked();

    AssetBundleLoadFromStreamAsyncOperation* m_Operation = nullptr;
    std::string m_Url;
    uint64_t m_Total = 0;
    std::string m_Error;
    std::atomic<bool> m_Failed{false};
    std::atomic<bool> m_LastChunkSeen{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_IsCached{false};
    int32_t m_RefCount = 1;
    bool m_Linked = false;
    AssetBundleStreamDownload* m_Previous = nullptr;
    AssetBundleStreamDownload* m_Next = nullptr;
};
