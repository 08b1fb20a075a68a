#pragma once

// "res:" paths: read-only files that are the data assets of the application's asset catalog,
// each read whole. Mounted by the player's start and unmounted at its shutdown.

#include <string>

#include "Runtime/VirtualFileSystem/FileSystem.h"

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* root = "res:");
    ~AssetCatalogFileSystemHandler() override;

    // The asset a path names: after the longest common prefix of path and root, then after
    // any '/' that follow.
    std::string AssetName(const char* path) const;

    bool Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Tell(FileEntry& entry) override;
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry& entry) override;

    bool IsPathHandled(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return IsPathHandled(path); }
    void AttachEntry(FileEntry& entry) override { entry.SetHandlers(this, this); }
    void DetachEntry(FileEntry&) override {}
    const char* GetName() const override { return "AssetCatalog"; }
    bool GetParentDirectory(const char*, std::string&) override { return false; }
    const char* GetLastPathComponent(const char*) override { return nullptr; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateFile(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Lock(FileEntry&, FileLockMode) override { return true; }
    bool Enumerate(FileEntry&, FileSystemEntryArray&, uint32_t, uint32_t&, uint32_t) override { return false; }
    bool Exists(FileEntry& entry) override;

private:
    std::string m_Root;
};

// The process-wide handler the player's start mounts on the engine's file system; none before
// that and after shutdown.
void PalvoMountAssetCatalogFileSystem();
void PalvoUnmountAssetCatalogFileSystem();
AssetCatalogFileSystemHandler* PalvoGetAssetCatalogFileSystem();
