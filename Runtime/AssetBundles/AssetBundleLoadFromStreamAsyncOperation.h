#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Archive/ArchiveStorageConverter.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

// A bundle whose bytes arrive in chunks (a download). The converter rebuilds them into a complete
// archive "__data" in a working folder: a folder under the cache's "Temp" that moves into the
// cache when complete and its CRC checks, or a unique folder of the memory file system. Nothing
// is read as a bundle before the stream is finished and checked. Feed and finish run on the
// download's thread; the converter may call back from its own thread.
class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation, public IArchiveStorageConverterListener
{
public:
    static constexpr uint32_t kOutputBlockSize = 0x20000;

    explicit AssetBundleLoadFromStreamAsyncOperation(const std::string& path);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    float GetProgress() override;
    void SetPriority(int priority) override;

    bool FeedStream(const void* bytes, uint64_t count);
    bool FinishStream();
    // The archive's total size once its header is parsed, else 0.
    uint64_t GetExpectedSize();

    bool PrepareOutput(ArchiveStorageConverter& converter);
    bool PrepareCacheFolder(ArchiveStorageConverter& converter);
    bool PrepareMemoryFolder(ArchiveStorageConverter& converter);
    std::string MakeTemporaryFolder(ArchiveStorageConverter& converter, const std::string& base);
    bool ValidateDirectory(ArchiveStorageConverter& converter);
    bool StoreInCache();
    void CleanUp();

    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override { return PrepareOutput(converter); }
    bool OnNodeListReady(ArchiveStorageConverter& converter, ArchiveStorageReader&) override { return ValidateDirectory(converter); }

    // Opens the cache entry of that name when it holds a bundle that reads (and matches the CRC);
    // else drops the entry and answers null. The answer has its two references, like a new one.
    static AssetBundleLoadFromStreamAsyncOperation* OpenFromCache(const std::string& path, const std::string& cacheName, uint32_t crc);

    void SetCacheName(const std::string& name) { m_CacheName = name; }
    const std::string& GetCacheName() const { return m_CacheName; }
    void SetUseConversionThread(int32_t use) { m_UseConversionThread = use; }
    const std::string& GetFolderPath() const { return m_FolderPath; }
    bool IsStreamFinished() const { return m_StreamFinished; }

private:
    // False once the stream has ended or failed (a failure is cleaned up here).
    bool AcceptsStream();
    bool FinishConversion();
    ArchiveStorageConverter* TakeConverter();

    ArchiveStorageConverter* m_Converter = nullptr;
    // Guards the converter pointer: progress and priority are asked from other threads.
    Mutex m_ConverterMutex;
    std::string m_FolderPath;
    File m_LockFile;
    std::string m_CacheName;
    int32_t m_UseConversionThread = 0;
    bool m_StoredInCache = false;
    bool m_StreamFinished = false;
};
