#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Core/Mutex.h"

class ArchiveStorageReader;
class AssetBundle;

enum AssetBundleLoadResult : int32_t
{
    kAssetBundleLoadSuccess = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadInvalidCRC = 2,
    kAssetBundleLoadCacheFailed = 3,
    kAssetBundleLoadNotValid = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadIncompatible = 6,
    kAssetBundleLoadAlreadyLoaded = 7,
    kAssetBundleLoadReadFailed = 8,
    kAssetBundleLoadDecompressFailed = 9,
};

// Turns an opened bundle archive into a loaded AssetBundle: the preload thread has nothing to do;
// the main-thread step mounts the archive, loads its serialized files and creates and registers
// the bundle object. The first result set is final.
class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    // Starts with two references: its creator gives both back.
    explicit AssetBundleLoadFromAsyncOperation(const std::string& path);
    ~AssetBundleLoadFromAsyncOperation() override;

    void Perform() override {}
    void IntegrationFinished() override;

    void SetResult(int32_t result, const char* message = nullptr);
    int32_t GetResult() const { return m_Result.load(std::memory_order_acquire); }
    std::string GetResultMessage(int32_t result) const;
    // Null when no message is stored.
    const char* GetErrorMessage();
    // 0 opened, 1 not usable as a bundle, -1 failure.
    int OpenArchive(const std::string& archivePath, bool adoptFolder);
    bool VerifyCRC();
    bool CreateAssetBundle(const std::vector<std::string>& paths);

    void SetCRC(uint32_t crc) { m_CRC = crc; }
    void DisableCompatibilityChecks() { m_CheckCompatibility = false; }
    int32_t GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID.load(std::memory_order_acquire); }
    AssetBundle* GetAssetBundle() const;
    const std::string& GetPath() const { return m_Path; }
    ArchiveStorageReader* GetArchiveReader() const { return m_ArchiveReader; }

protected:
    void DestroyArchiveReader();

    ArchiveStorageReader* m_ArchiveReader = nullptr;
    std::string m_OwnedFolderPath;
    std::atomic<int32_t> m_AssetBundleInstanceID{0};
    uint32_t m_CRC = 0;
    std::atomic<int32_t> m_Result{0};
    std::string m_ErrorMessage;
    Mutex m_ErrorMutex;
    std::string m_Path;
    bool m_CheckCompatibility = true;
};

// Opens a bundle archive file and queues its loading with the preload manager. The caller holds
// one reference to the answer and releases it when done; a failure to open is already recorded
// in the operation's result.
AssetBundleLoadFromAsyncOperation* LoadAssetBundleFromFileAsync(const std::string& path, uint32_t crc);
