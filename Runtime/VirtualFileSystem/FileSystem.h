#pragma once

#include <cstdint>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

// The file-system front end. Every path operation goes through a FileEntry, which finds the
// handler that serves its path once, when it is built: the newest mounted handler that claims
// the path, else the root handler (the local file system, or a chain of it and the player data
// archive).

enum FileError : int32_t
{
    kFileOK = 0,
    kFileNotFound = 1,
    kFileAccessDenied = 9,
    kFileCrossDevice = 10,
    kFileIOError = 14,
    kFileNotSupported = 15,
    kFileNotRegular = 16,  // a FIFO, device or socket where a data file belongs
};

enum FilePermission : int32_t
{
    kReadPermission = 0,
    kWritePermission = 1,       // create or truncate
    kReadWritePermission = 2,   // open an existing file, create it when missing
    kAppendPermission = 3,      // create when missing; position at the end
};

enum FileOrigin : int32_t
{
    kBeginning = 1,
    kCurrent = 2,
    kEnd = 3,
};

enum FileLockMode : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

// Bits 0 and 3 both mean "excluded from device backups".
enum FileFlags : uint32_t
{
    kFileFlagDontBackup = 1 << 0,
    kFileFlagTemporary = 1 << 1,
    kFileFlagExcludeFromBackup = 1 << 3,
};

enum EnumerationFlags : uint32_t
{
    kEnumerateAll = 0,
    kSkipHiddenFiles = 0x02,
    kSkipHiddenDirectories = 0x04,
    kSkipFiles = 0x08,
    kSkipDirectories = 0x10,
    kSkipDotNames = 0x20,
};

enum CopyMoveFlags : uint32_t
{
    kCopyReplaceExisting = 1,
    kMoveKeepBackup = 2,   // bits 0-1 equal to 2
};

class FileAccessorHandler;
class FileSystemHandler;
class FileAccessor;
class LocalFileSystemHandler;
class MemoryFileSystem;

class FileEntry
{
public:
    static constexpr size_t kMaxPath = 1040;

    FileEntry();
    explicit FileEntry(const char* path);
    explicit FileEntry(const std::string& path) : FileEntry(path.c_str()) {}
    FileEntry(const FileEntry& other);
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    // Clears the entry, takes the path (cut at 1039 bytes, backslashes made '/') and attaches it
    // to the handler that serves it.
    void Set(const char* path);

    const char* Path() const { return m_Path; }
    char* PathBuffer() { return m_Path; }

    bool Exists();
    bool IsDirectory();
    bool DirectoryExists();
    bool CreateDirectory();
    bool SetFileFlags(uint32_t mask, uint32_t bits);
    bool IsInUse();
    uint64_t GetFileLength();
    const char* GetLastPathComponent() const;
    // With an accessor, a taken lock hands it a copy of the entry with the open handle.
    bool Lock(FileLockMode mode, FileAccessor* accessor = nullptr);

    // Older names kept for their callers.
    bool IsDir() { return IsDirectory(); }
    bool CreateAsDirectory() { return CreateDirectory(); }
    uint64_t Size() { return GetFileLength(); }

    FileSystemHandler* GetFileSystemHandler() const { return m_FileSystemHandler; }
    FileAccessorHandler* GetAccessorHandler() const { return m_AccessorHandler; }
    void SetHandlers(FileSystemHandler* fileSystem, FileAccessorHandler* accessor)
    {
        m_FileSystemHandler = fileSystem;
        m_AccessorHandler = accessor;
    }
    void* GetHandle() const { return m_Handle; }
    void SetHandle(void* handle) { m_Handle = handle; }
    FileError GetError() const { return m_Error; }
    FileError LastError() const { return m_Error; }
    void SetError(FileError error) { m_Error = error; }

private:
    void CopyPath(const char* path);

    char m_Path[kMaxPath];
    FileSystemHandler* m_FileSystemHandler = nullptr;
    FileAccessorHandler* m_AccessorHandler = nullptr;
    void* m_Handle = nullptr;
    FileError m_Error = kFileOK;
};

struct FileSystemEntry
{
    FileEntry entry;   // only the path is filled
    FileTime lastModified;
    bool isDirectory = false;
    bool isSymLink = false;
    bool isHidden = false;

    const char* Path() const { return entry.Path(); }
};

typedef std::vector<FileSystemEntry, stl_allocator<FileSystemEntry, kMemDynamicArray>> FileSystemEntryArray;

// A further 16-byte answer that no handler gives.
struct FileExtraInfo
{
    uint64_t words[2] = {0, 0};
    bool IsZero() const { return words[0] == 0 && words[1] == 0; }
};

// Operations on an open entry.
class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() {}
    virtual bool Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) = 0;
    virtual bool ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(FileEntry& entry, uint64_t position, uint64_t count, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(FileEntry& entry, uint64_t count, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Close(FileEntry& entry) = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) = 0;
    virtual uint64_t Tell(FileEntry& entry) = 0;
    virtual bool SetLength(FileEntry& entry, uint64_t length) = 0;
    virtual uint64_t Size(FileEntry& entry) = 0;
};

// Operations on paths. The defaults are the answers of a handler that does not offer them.
class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool IsPathHandled(const char* path) = 0;
    virtual std::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    virtual void AttachEntry(FileEntry& entry) = 0;
    virtual void DetachEntry(FileEntry& entry) = 0;
    virtual const char* GetName() const = 0;
    virtual bool GetParentDirectory(const char* path, std::string& parent);
    virtual const char* GetLastPathComponent(const char* path);
    virtual bool IsDirectory(FileEntry& entry) = 0;
    virtual bool QueryExtraAttribute(FileEntry& entry);
    virtual bool IsSymLink(FileEntry& entry);
    virtual FileTime GetLastModified(FileEntry& entry);
    virtual bool IsInUse(FileEntry& entry);
    virtual bool QueryExtraState(FileEntry& entry, uint32_t value);
    virtual bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t bits);
    virtual bool CreateFile(FileEntry& entry);
    virtual bool CreateDirectory(FileEntry& entry) = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    virtual bool DeleteTree(FileEntry& entry);
    virtual bool ResolveSymLink(FileEntry& entry, FileEntry& target);
    virtual bool Lock(FileEntry& entry, FileLockMode mode) = 0;
    virtual bool CopyFile(FileEntry& source, FileEntry& destination);
    virtual bool MoveFile(FileEntry& source, FileEntry& destination);
    virtual FileExtraInfo QueryExtraInfo(FileEntry& entry);
    virtual bool IsAccessible(FileEntry& entry, FilePermission permission);
    virtual bool Enumerate(FileEntry& entry, FileSystemEntryArray& out, uint32_t recursive, uint32_t& counter, uint32_t flags) = 0;
    virtual bool ExtraOperation(FileEntry& entry);
    virtual bool Exists(FileEntry& entry) = 0;
};

// Tries its members from the last added to the first; owns none of them.
class HandlerChain : public FileSystemHandler
{
public:
    void AddHandler(FileSystemHandler* handler);
    const std::vector<FileSystemHandler*>& GetHandlers() const { return m_Handlers; }

    bool Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) override;
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry&) override { return true; }
    bool Seek(FileEntry&, int64_t, FileOrigin) override { return false; }
    uint64_t Tell(FileEntry&) override { return 0; }
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry& entry) override;

    bool IsPathHandled(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override { entry.SetHandlers(this, this); }
    void DetachEntry(FileEntry&) override {}
    const char* GetName() const override { return "Chain"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool QueryExtraAttribute(FileEntry& entry) override;
    bool IsSymLink(FileEntry& entry) override;
    FileTime GetLastModified(FileEntry& entry) override;
    bool IsInUse(FileEntry& entry) override;
    bool QueryExtraState(FileEntry& entry, uint32_t value) override;
    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t bits) override;
    bool CreateFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteTree(FileEntry& entry) override { return Delete(entry, true); }
    bool ResolveSymLink(FileEntry& entry, FileEntry& target) override;
    bool Lock(FileEntry& entry, FileLockMode mode) override;
    bool CopyFile(FileEntry& source, FileEntry& destination) override;
    bool MoveFile(FileEntry& source, FileEntry& destination) override;
    FileExtraInfo QueryExtraInfo(FileEntry& entry) override;
    bool IsAccessible(FileEntry& entry, FilePermission permission) override;
    bool Enumerate(FileEntry& entry, FileSystemEntryArray& out, uint32_t recursive, uint32_t& counter, uint32_t flags) override;
    bool ExtraOperation(FileEntry&) override { return false; }
    bool Exists(FileEntry& entry) override;

private:
    FileSystemHandler* FirstExisting(FileEntry& entry);
    template<class F>
    bool AnyMember(F f);

    std::vector<FileSystemHandler*> m_Handlers;
};

// An open entry: what a caller holds while it reads or writes one file.
class FileAccessor
{
public:
    FileAccessor() {}
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    bool Open(const FileEntry& entry, FilePermission permission, uint32_t behaviour = 0);
    bool Open(const char* path, FilePermission permission, uint32_t behaviour = 0);
    bool Close();
    bool Read(uint64_t count, void* buffer, uint64_t* bytesRead);
    bool ReadAt(uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t count, const void* data, uint64_t* bytesWritten);
    bool WriteAt(uint64_t position, uint64_t count, const void* data, uint64_t* bytesWritten);
    bool Seek(int64_t offset, FileOrigin origin);
    uint64_t Tell();
    bool SetLength(uint64_t length);
    uint64_t Size();

    FileEntry& GetEntry() { return m_Entry; }
    bool IsOpen() const { return m_Open; }
    // The entry's lock hands over a copy of itself without marking the accessor open.
    void TakeLockedEntry(const FileEntry& entry);

private:
    FileEntry m_Entry;
    bool m_Open = false;
};

// The engine's file handle with a running position.
class File
{
public:
    enum OpenFlags : uint32_t
    {
        kRetryOpen = 2,   // up to five attempts, 0.2 s apart
    };

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, FilePermission permission, uint32_t flags = 0);
    bool Open(const FileEntry& entry, FilePermission permission, uint32_t flags = 0);
    bool Close();
    uint64_t Read(uint64_t position, void* buffer, uint64_t size);
    uint64_t Read(void* buffer, uint64_t size);
    bool Write(const void* buffer, uint64_t size);
    uint64_t GetFileLength();
    bool Lock(FileLockMode mode);
    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }
    uint64_t GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }

private:
    void Release();

    FileEntry* m_Entry = nullptr;
    FileAccessor* m_Accessor = nullptr;
    uint64_t m_Position = 0;
    std::string m_Path;
    uint32_t m_Word = 0;
};

typedef std::vector<FileSystemHandler*, stl_allocator<FileSystemHandler*, kMemFile>> FileSystemHandlerArray;

class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    FileSystemHandler* GetHandlerForPath(const char* path);
    FileSystemHandler* GetRootHandler() const { return m_RootHandler; }
    void Mount(FileSystemHandler* handler);
    void Unmount(FileSystemHandler* handler);
    FileSystemHandlerArray GetMountedHandlers() const;

    void MountPlayerDataArchive(const std::string& dataFolder, const std::string& archivePath);
    bool IsPlayerDataArchiveMounted() const { return m_PlayerDataArchive != nullptr; }
    MemoryFileSystem* MountMemoryFileSystem();
    MemoryFileSystem* GetMemoryFileSystem() const { return m_MemoryFileSystem; }

    std::string GetCurrentDirectory() const;
    std::string SetCurrentDirectory(const std::string& path);

    std::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);
    bool Enumerate(const char* path, FileSystemEntryArray& out, uint32_t recursive, uint32_t flags);
    bool Delete(const char* path, bool recursive);
    bool Delete(FileEntry& entry, bool recursive);

    LocalFileSystemHandler& GetLocalFileSystem() { return *m_LocalFileSystem; }
    std::string GetApplicationContentsPath();
    std::string GetLastErrorText();

    // The player's "Data" folder; the application contents folder is the one that holds it.
    void SetPlayerDataFolder(const std::string& path);
    void ClearPlayerDataFolder();
    const std::string& GetPlayerDataFolder() const { return m_DataFolder; }

private:
    FileSystemHandler* m_RootHandler = nullptr;
    LocalFileSystemHandler* m_LocalFileSystem = nullptr;
    FileSystemHandler* m_PlayerDataArchive = nullptr;
    HandlerChain* m_RootChain = nullptr;
    MemoryFileSystem* m_MemoryFileSystem = nullptr;
    // Paths resolve on loading threads while the memory file system mounts and unmounts on demand.
    mutable std::shared_mutex m_MountedLock;
    FileSystemHandlerArray m_Mounted;
    std::string m_DataFolder;
};

void CreateFileSystem();
void DestroyFileSystem();
FileSystem* GetFileSystemPtr();
FileSystem& GetFileSystem();

void SetPlayerDataFolder(const std::string& path);
void ClearPlayerDataFolder();

bool FileExists(const std::string& path);   // exists and is not a folder
bool IsDirectoryCreated(const std::string& path);
bool IsAbsoluteFilePath(const std::string& path);
std::string ResolveAbsolutePath(const std::string& path);
bool CreateDirectory(const std::string& path);
bool DeleteFileOrDirectory(const std::string& path);
int64_t GetFileLength(const std::string& path);
bool SetFileFlags(const std::string& path, uint32_t mask, uint32_t bits);
bool IsFileInUse(const std::string& path);
bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& paths);
bool ReadStringFromFile(std::string* out, const std::string& path);
bool WriteBytesToFile(const void* data, uint64_t size, const std::string& path);
bool ReadFromFile(const std::string& path, void* buffer, uint64_t position, uint64_t size);
void SetCurrentDirectory(const std::string& path);
void ResetCurrentDirectory();
bool CopyFileOrDirectory(const std::string& source, const std::string& destination, uint32_t flags = 0);
// Copies the bytes of one file into another through one buffer of at most 64 KiB.
bool CopyFileByStreaming(FileEntry& source, FileEntry& destination);
bool MoveFileOrDirectory(const std::string& source, const std::string& destination, uint32_t flags = 0);

// Older names kept for their callers.
bool IsDirectory(const std::string& path);
bool PathIsDirectory(const std::string& path);
bool CreateFolder(const std::string& path);   // as CreateDirectory, without the console message
// Item names (not full paths) of a folder.
bool GetDirectoryContents(const std::string& path, std::set<std::string>& names);

// Mounts the player data archive at archivePath when the path is an archive and none is
// mounted; a missing file changes nothing.
void MountPlayerDataArchive(FileSystem& fileSystem, const std::string& dataFolder, const std::string& archivePath);

// Makes the handler of a player data archive, or answers null after saying why; the archive
// module fills it when the program is loaded.
typedef FileSystemHandler* (*PlayerDataArchiveFactory)(const std::string& dataFolder, const std::string& archivePath);
void SetPlayerDataArchiveFactory(PlayerDataArchiveFactory factory);
