/*
 * Declares a file system whose whole content is one map from path keys to nodes, guarded by one
 * mutex. Open() gives an entry a memory file as its handle, and Close() must be called to delete
 * that file, as the destructor frees the nodes and their data references alone. Operations that
 * are not supported here, such as symbolic links, copying and extra attributes, report false or an
 * empty result.
 */
#pragma once

#include "Runtime/VirtualFileSystem/IFileHandleFileSystem.h"

#include <map>
#include <mutex>
#include <string>

#include "Runtime/VirtualFileSystem/FileSystem.h"

class MemoryFileData;

// Files held in memory under paths containing the root name ("mem:"). Keys are case-insensitive
// and flat: a record never needs its parent.
class MemoryFileSystem : public IFileHandleFileSystem<MemoryFile>
{
public:
    explicit MemoryFileSystem(const char* root);
    ~MemoryFileSystem() override;

    bool Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) override;
    bool Close(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

    bool IsPathHandled(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override { entry.SetHandlers(this, this); }
    void DetachEntry(FileEntry&) override {}
    const char* GetName() const override { return "Memory"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool QueryExtraAttribute(FileEntry&) override { return false; }
    bool IsSymLink(FileEntry&) override { return false; }
    FileTime GetLastModified(FileEntry& entry) override;
    bool IsInUse(FileEntry& entry) override;
    bool QueryExtraState(FileEntry&, uint32_t) override { return false; }
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteTree(FileEntry&) override { return false; }
    bool ResolveSymLink(FileEntry&, FileEntry&) override { return false; }
    bool Lock(FileEntry& entry, FileLockMode mode) override;
    bool CopyFile(FileEntry&, FileEntry&) override { return false; }
    bool MoveFile(FileEntry& source, FileEntry& destination) override;
    FileExtraInfo QueryExtraInfo(FileEntry&) override { return FileExtraInfo(); }
    bool IsAccessible(FileEntry&, FilePermission) override { return false; }
    bool Enumerate(FileEntry& entry, FileSystemEntryArray& out, uint32_t recursive, uint32_t& counter, uint32_t flags) override;
    bool ExtraOperation(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;

    const std::string& GetRootName() const { return m_Root; }
    // The record key of a path: after the root name, without leading '/', lower case.
    std::string MakeKey(const char* path) const;
    bool HoldsOnlyRoot();

private:
    // Kept per node, not per handle: a writer bars further opens, whereas several readers can
    // share a file.
    enum OpenState
    {
        kOpenForReading = 1,
        kOpenForWriting = 2,
        kClosed = 8,
    };
    // The map owns its nodes, and a file's node holds one reference to its data.
    struct Node
    {
        MemoryFileData* data = nullptr;   // null for a directory
        FileTime time;
        int state = kClosed;
    };
    // Must stay sorted: the contents of a directory form one run of neighbouring keys, which
    // Delete() and Enumerate() walk.
    typedef std::map<std::string, Node*> NodeMap;

    // These three leave locking to the caller, who must hold m_Mutex. A node returned here is
    // usable only while its entry stays in the map.
    Node* Find(const std::string& key);
    Node* CreateFileNode(const std::string& key);
    void FreeNode(NodeMap::iterator it);

    // Guards m_Nodes and the nodes in it; m_Root is set in the constructor and read without the
    // lock.
    std::recursive_mutex m_Mutex;
    NodeMap m_Nodes;
    std::string m_Root;
};
