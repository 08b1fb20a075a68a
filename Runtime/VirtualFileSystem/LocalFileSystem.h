#pragma once

#include "Runtime/VirtualFileSystem/FileSystem.h"

// The device's own file system: every path no other handler claims ends up here. It also
// answers where the application's and the user's folders are.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual std::string GetApplicationPath() = 0;
    virtual std::string GetApplicationContentsPath() = 0;
    virtual std::string GetManagedPath() = 0;
    virtual std::string GetDataPath() = 0;
    virtual std::string GetCachesPath() = 0;
    virtual std::string GetUserAppDataPath() = 0;
    virtual std::string GetUserConfigPath() = 0;
    virtual std::string GetLastErrorText() = 0;
    virtual int QueryLocalOption() = 0;
};

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    bool Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t count, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t count, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Tell(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

    bool IsPathHandled(const char*) override { return true; }
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return path != nullptr && path[0] == '/'; }
    void AttachEntry(FileEntry& entry) override { entry.SetHandlers(this, this); }
    void DetachEntry(FileEntry&) override {}
    const char* GetName() const override { return "Local"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool QueryExtraAttribute(FileEntry&) override { return false; }
    bool IsSymLink(FileEntry& entry) override;
    FileTime GetLastModified(FileEntry& entry) override;
    bool IsInUse(FileEntry& entry) override;
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return true; }
    bool CreateFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool ResolveSymLink(FileEntry& entry, FileEntry& target) override;
    bool Lock(FileEntry& entry, FileLockMode mode) override;
    bool CopyFile(FileEntry& source, FileEntry& destination) override;
    bool MoveFile(FileEntry& source, FileEntry& destination) override;
    bool IsAccessible(FileEntry& entry, FilePermission permission) override;
    bool Enumerate(FileEntry& entry, FileSystemEntryArray& out, uint32_t recursive, uint32_t& counter, uint32_t flags) override;
    bool Exists(FileEntry& entry) override;

    std::string GetApplicationPath() override;
    std::string GetApplicationContentsPath() override;
    std::string GetManagedPath() override;
    std::string GetDataPath() override;
    std::string GetCachesPath() override;
    std::string GetUserAppDataPath() override;
    std::string GetUserConfigPath() override;
    std::string GetLastErrorText() override { return std::string(); }
    int QueryLocalOption() override { return 0; }

    // The process-wide application path, filled by the platform when it has one.
    static void SetApplicationPath(const std::string& path);

    // "HOME", else the user database's home folder; cached once known.
    std::string GetHomeFolder();

private:
    std::string m_HomeFolder;
};

// The platform's local file system: the bundle and caches folders come from the platform layer,
// and the backup exclusion is an attribute on the file.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t bits) override;
    std::string GetApplicationPath() override;
    std::string GetApplicationContentsPath() override;
    std::string GetCachesPath() override;
};

// The system error number as a FileError.
FileError FileErrorFromErrno(int error);
