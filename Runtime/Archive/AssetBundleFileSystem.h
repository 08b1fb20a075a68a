#pragma once

#include "Runtime/VirtualFileSystem/FileSystem.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

// The handler of "archive:/" paths: files of loaded asset bundles. It serves nothing itself; it
// hands each entry to the archive file system that holds the bundles' readers, and stays mounted
// in the front end only while some bundle archive is mounted.
class AssetBundleFileSystem : public FileSystemHandler
{
public:
    explicit AssetBundleFileSystem(const char* root);
    ~AssetBundleFileSystem() override;

    bool MountArchive(ArchiveStorageReader* reader);
    void UnmountArchive(ArchiveStorageReader* reader);
    bool IsMounted() const { return m_Mounted; }
    ArchiveFileSystem* GetArchiveFileSystem() const { return m_ArchiveFileSystem; }

    bool Open(FileEntry&, FilePermission, uint32_t) override { return false; }
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry&) override { return false; }
    bool Seek(FileEntry&, int64_t, FileOrigin) override { return false; }
    uint64_t Tell(FileEntry&) override { return 0; }
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry&) override { return 0; }

    bool IsPathHandled(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return IsPathHandled(path); }
    void AttachEntry(FileEntry& entry) override;
    void DetachEntry(FileEntry&) override {}
    const char* GetName() const override { return "ArchiveRedirect"; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Lock(FileEntry& entry, FileLockMode) override;
    bool Enumerate(FileEntry&, FileSystemEntryArray&, uint32_t, uint32_t&, uint32_t) override { return false; }
    bool Exists(FileEntry&) override { return false; }

private:
    void UnmountIfUnused();

    std::string m_Root;
    ArchiveFileSystem* m_ArchiveFileSystem = nullptr;
    bool m_Mounted = false;
};

// The process-wide instance for "archive:/", created on first use.
AssetBundleFileSystem* GetAssetBundleFileSystem();
