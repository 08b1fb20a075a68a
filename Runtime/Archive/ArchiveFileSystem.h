#pragma once

#include "Runtime/VirtualFileSystem/IFileHandleFileSystem.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

// A read-only file whose bytes are one node of an archive's data space.
class ArchiveReadFile : public IFile
{
public:
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode& node);
    ~ArchiveReadFile() override;

    bool IsOpen() override { return true; }
    bool Close() override { return true; }
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Tell() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() override { return m_Node.size; }

private:
    ArchiveStorageReader* m_Reader;
    ArchiveNode m_Node;
    uint64_t m_Position = 0;
    // Reads of a node are mostly sequential: they walk the archive's blocks with a cursor. A read
    // takes it for its own (a second thread reading the same file meanwhile reads without one).
    std::atomic<ArchiveStorageReader::Cursor> m_Cursor{ArchiveStorageReader::Cursor{}};
};

// Serves the nodes of mounted archives as files under a root prefix.
class ArchiveFileSystem : public IFileHandleFileSystem<ArchiveReadFile>
{
public:
    explicit ArchiveFileSystem(const char* root);
    ~ArchiveFileSystem() override;

    // Opens the archive at the path and mounts its reader (owned by this file system); the same
    // path is mounted once.
    bool MountArchive(const char* archivePath, const char* mountPrefix = nullptr);
    // The same for an archive that must be there whole (the player's data): one cut short, or
    // no archive at all, is not mounted, and `failure` says why ("it is truncated: ...").
    bool MountWholeArchive(const char* archivePath, std::string& failure);
    // Readers added here stay owned by the caller, who removes them before releasing them.
    bool AddReader(ArchiveStorageReader* reader);
    bool RemoveReader(ArchiveStorageReader* reader);
    bool HasReaders();
    const std::string& GetRoot() const { return m_Root; }

    bool Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) override;
    bool Close(FileEntry& entry) override;
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry& entry) override;

    bool IsPathHandled(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override { entry.SetHandlers(this, this); }
    void DetachEntry(FileEntry&) override {}
    const char* GetName() const override { return "Archive"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetLastPathComponent(const char* path) override { return path; }
    bool IsDirectory(FileEntry& entry) override;
    bool QueryExtraAttribute(FileEntry&) override { return false; }
    bool IsSymLink(FileEntry&) override { return false; }
    FileTime GetLastModified(FileEntry&) override { return FileTime(); }
    bool IsInUse(FileEntry&) override { return false; }
    bool QueryExtraState(FileEntry&, uint32_t) override { return false; }
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateFile(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool DeleteTree(FileEntry&) override { return false; }
    bool ResolveSymLink(FileEntry&, FileEntry&) override { return false; }
    bool Lock(FileEntry&, FileLockMode) override { return false; }
    bool CopyFile(FileEntry&, FileEntry&) override { return false; }
    bool MoveFile(FileEntry& source, FileEntry& destination) override;
    FileExtraInfo QueryExtraInfo(FileEntry&) override { return FileExtraInfo(); }
    bool IsAccessible(FileEntry&, FilePermission) override { return false; }
    bool Enumerate(FileEntry& entry, FileSystemEntryArray& out, uint32_t recursive, uint32_t& counter, uint32_t flags) override;
    bool ExtraOperation(FileEntry&) override { return false; }
    bool Exists(FileEntry& entry) override;

private:
    struct MountedNode
    {
        ArchiveStorageReader* reader;
        ArchiveNode node;
    };
    typedef std::map<std::string, MountedNode> NodeTable;

    std::string RelativePath(const char* path) const;
    bool StartsWithRoot(const std::string& normalPath) const;
    const MountedNode* Find(const char* path) const;
    void AddReaderLocked(ArchiveStorageReader* reader);
    // Mounts a reader opened here; released when the path is mounted already.
    bool MountOpenedReader(const char* archivePath, const char* mountPrefix, ArchiveStorageReader* reader);

    std::string m_Root;
    std::vector<ArchiveStorageReader*> m_Readers;
    std::unordered_map<std::string, ArchiveStorageReader*> m_ArchivePaths;
    NodeTable m_Nodes;
    std::mutex m_Mutex;
};
