#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Hash128.h"

// The on-disk cache of downloaded asset bundles. Under its root (the library folder joined with
// "PalvoCache") the cache "Shared" holds one folder per entry, named by a digest of the URL and
// version, with "__info" and "__data"; "Temp" holds the working folders of downloads in progress,
// each with a "__lock" held while it is written. An index of the entries, least recently used
// first, decides what to evict; the "ReadCacheIndex" thread builds it when the cache opens.

struct BundleCacheIndexRecord
{
    std::string folder;
    uint64_t size = 0;
    uint64_t time = 0;
};

class BundleCache
{
public:
    static constexpr int64_t kUnlimitedBytes = 0x7fffffffffffffffLL;
    static constexpr int32_t kDefaultExpirationDelay = 12960000;   // 150 days

    BundleCache() = default;
    ~BundleCache();
    BundleCache(const BundleCache&) = delete;
    BundleCache& operator=(const BundleCache&) = delete;

    // Opens the cache folder root/name and starts building the index.
    void Open(const std::string& root, const std::string& name, int64_t maximumBytes);
    // Stops the index thread and forgets the index.
    void Close();

    // root/name/folder; with create set, the folder is made when missing and the empty path
    // answers a failure. An empty folder name names the cache folder itself.
    std::string GetFolderPath(const std::string& folder, bool create) const;
    static std::string GetEntryName(const std::string& url, const Hash128& version);

    // Evicts least recently used entries that are not in use until the bytes are free.
    bool FreeSpace(int64_t bytes);
    // Indexes an entry folder, or deletes it when its last use is older than the expiry delay.
    void AddEntryToIndex(const std::string& folder, int32_t size);
    void AddCachedFolder(const std::string& folder, int32_t size) { AddEntryToIndex(folder, size); }
    void TouchEntry(const std::string& folder, uint64_t time);
    void TouchFolder(const std::string& folder, uint64_t time) { TouchEntry(folder, time); }
    // Drops an entry that was found broken: deletes the folder and its record.
    void RemoveEntry(const std::string& folder);

    const std::string& GetName() const { return m_Name; }
    const std::string& GetRoot() const { return m_Root; }
    int64_t GetMaximumBytes() const { return m_MaximumBytes; }
    int64_t GetUsedBytes();
    uint64_t GetExpirationTime() const { return m_ExpirationTime; }
    int32_t GetExpirationDelay() const { return m_ExpirationDelay; }
    bool IsIndexComplete() const { return m_IndexComplete.load(std::memory_order_acquire); }
    // Blocks until the index thread has finished.
    void WaitForIndex();
    // The index in eviction order.
    std::vector<BundleCacheIndexRecord> GetIndex();

private:
    static void* IndexThreadEntry(void* cache);
    void BuildIndex();
    void WriteCacheInformationFileLocked();
    uint64_t OldestTimeLocked() const;

    std::string m_Root;
    std::string m_Name;
    uint64_t m_ExpirationTime = 0;
    int64_t m_UsedBytes = 0;
    int64_t m_MaximumBytes = kUnlimitedBytes;
    int32_t m_ExpirationDelay = kDefaultExpirationDelay;
    Thread m_IndexThread;
    bool m_IndexThreadStarted = false;
    Mutex m_Mutex;
    std::atomic<bool> m_IndexComplete{false};
    // By last-use time; an insert goes after the records of an equal time.
    std::multimap<uint64_t, BundleCacheIndexRecord> m_Index;
};

class BundleCacheManager
{
public:
    BundleCacheManager();
    ~BundleCacheManager();
    BundleCacheManager(const BundleCacheManager&) = delete;
    BundleCacheManager& operator=(const BundleCacheManager&) = delete;

    void OpenCache(const std::string& name, int64_t maximumBytes);
    void CloseCache();
    BundleCache& GetCurrentCache() { return *m_CurrentCache; }
    // Whether streamed bundles are re-compressed with LZ4 when written to the cache.
    bool GetCompression() const { return m_WriteOption != 0; }
    void SetCompression(bool compress) { m_WriteOption = compress ? 1 : 0; }

private:
    BundleCache* m_CurrentCache = nullptr;
    uint8_t m_WriteOption = 1;
};

// Created on first use: opens the default cache and deletes the working folders that no download
// holds.
BundleCacheManager& GetBundleCacheManager();
// Closes the cache and waits for its index thread (engine shutdown; tests).
void CleanupBundleCacheManager();

// The library folder joined with "PalvoCache", or the empty path.
std::string GetBundleCacheRoot();
// A new working folder under root/"Temp", or empty.
std::string GetCachingTempFolder();
// Deletes every folder of root/"Temp" whose "__lock" is missing or not locked.
void CleanCachingTempFolders();
bool MoveCacheFolder(const std::string& source, const std::string& destination);
// Writes folder/"__info" stamped with the current time; the bytes written, 0 on failure.
int32_t WriteBundleCacheInfoFile(const std::string& folder, const std::vector<std::string>& names);
// The same, stamped with the given time (seconds since 1970).
int32_t WriteBundleCacheInfoFileAt(const std::string& folder, const std::vector<std::string>& names, uint64_t time);
bool ReadBundleCacheInfoFile(const std::string& folder, int32_t* time, std::vector<std::string>* names);
void WriteCacheInformationFile(const std::string& folder, uint64_t expiration, uint64_t oldest);
bool ReadCacheInformationFile(const std::string& folder, int32_t* expiration, int32_t* oldest);
// The two readers above on a file's text.
bool ParseBundleCacheInfoText(const std::string& text, int32_t* time, std::vector<std::string>* names);
bool ParseCacheInformationText(const std::string& text, int32_t* expiration, int32_t* oldest);
int64_t GetFolderSize(const std::string& path);
// Seconds since 1970.
uint64_t GetCurrentTime();
