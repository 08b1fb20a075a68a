#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Utilities/Hash128.h"

class StreamedBundleDownload;
typedef StreamedBundleDownload AssetBundleStreamDownload;
class Object;

typedef std::map<std::string, std::string> WWWHeaders;

// The engine's reference-counted download: one request with optional post data and headers. The
// platform subclass moves the bytes; the base classifies the download once, on its first data, as
// an ordinary download or an asset bundle, which it then streams into a bundle load as the bytes
// arrive.
class WWW
{
public:
    typedef void (*DoneCallback)(Object* object, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    static constexpr const char* kVersionHeader = "X-Palvo-Version";
    static constexpr const char* kVersion = "5.3.1f1";

    // With caching asked, a bundle already in the cache under (URL, version) loads from there
    // without a request.
    static WWW* Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached = false,
                       const Hash128& cacheHash = Hash128(), uint32_t crc = 0);
    // The headers a request is sent with.
    static WWWHeaders HeadersForRequest(const char* url, const WWWHeaders& headers);

    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    virtual const uint8_t* GetPartialData() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual size_t GetPartialSize() = 0;
    virtual size_t GetSize() = 0;
    virtual float GetProgress() = 0;
    virtual void LockData() = 0;
    virtual void UnlockData() = 0;
    // Asks the platform to stop the transfer.
    virtual void Cancel() = 0;
    virtual bool IsDone();
    virtual double GetETA() = 0;
    virtual float GetUploadProgress() = 0;
    // Null when no error was recorded.
    virtual const char* GetError();
    virtual void SetError(const std::string& error);
    virtual const char* GetUrl() = 0;
    virtual std::string GetResponseHeaders();
    virtual bool IsDownloadCompleted() = 0;
    // Blocks until the transfer has ended and a bundle download has seen its last chunk.
    virtual void BlockUntilDone() = 0;
    virtual bool HasData() { return true; }
    virtual int GetStatus() = 0;
    AssetBundleStreamDownload* GetAssetBundleDownload() const { return m_AssetBundleDownload.load(std::memory_order_acquire); }
    StreamedBundleDownload* GetStreamedBundle() const { return GetAssetBundleDownload(); }
    virtual bool IsCached();
    virtual int GetPriority() { return m_Priority; }
    virtual void SetPriority(int priority);
    virtual void* GetUserData() { return m_UserData; }
    virtual void SetUserData(void* userData) { m_UserData = userData; }
    virtual bool IsDownloadDone() = 0;

    void Retain();
    void Release();
    int GetRetainCount() const { return m_RefCount.load(); }

    // Called by the platform as data arrives (false) and once when the transfer completes (true).
    void FeedAssetBundleStream(bool lastChunk);
    void FeedStreamedBundle(bool final);
    // Forgets the record without releasing it (its reference was dropped elsewhere), under the
    // data lock so that no feed is using it.
    void DetachStreamedBundle(StreamedBundleDownload* download);
    uint64_t GetAssetBundleStreamSize();
    // Runs the callback on the first delayed-call pass after the download is done; the clean-up
    // runs once, when the call is dropped.
    void CallWhenDone(DoneCallback callback, Object* behaviour, void* userData, CleanupCallback cleanup);

protected:
    WWW(bool cached, const Hash128& cacheHash, uint32_t crc);
    virtual ~WWW();
    // Takes the download's one reference to the record.
    void AdoptStreamedBundle(StreamedBundleDownload* download);
    // The URL as messages may show it: without credentials.
    std::string GetUrlForMessages();

    std::atomic<AssetBundleStreamDownload*> m_AssetBundleDownload{nullptr};
    bool m_AssetBundleChecked = false;
    int32_t m_AssetBundleBytesFed = 0;
    void* m_UserData = nullptr;
    std::string m_Error;
    bool m_Cached = false;
    Hash128 m_CacheHash;
    uint32_t m_CRC = 0;
    int32_t m_Priority = 2;
    std::string m_ResponseHeaders;
    std::atomic<int32_t> m_RefCount{1};
};
