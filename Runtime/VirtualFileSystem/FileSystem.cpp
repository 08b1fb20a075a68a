#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
FileSystem* s_FileSystem;

FileError ErrorFromErrno(int e)
{
    switch (e)
    {
        case ENOENT:
        case ENOTDIR:
            return kFileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return kFileAccessDenied;
        case EXDEV:
            return kFileCrossDevice;
        default:
            return kFileIOError;
    }
}
}

FileEntry::FileEntry(const char* path)
{
    std::strncpy(m_Path, path != nullptr ? path : "", kMaxPath - 1);
    m_Path[kMaxPath - 1] = '\0';
    for (char* p = m_Path; *p != '\0'; ++p)
        if (*p == '\\')
            *p = '/';
}

bool FileEntry::Exists()
{
    struct stat st;
    const bool ok = ::stat(m_Path, &st) == 0;
    m_Error = ok ? kFileOK : ErrorFromErrno(errno);
    return ok;
}

bool FileEntry::IsDir()
{
    struct stat st;
    const bool ok = ::stat(m_Path, &st) == 0;
    m_Error = ok ? kFileOK : ErrorFromErrno(errno);
    return ok && S_ISDIR(st.st_mode);
}

bool FileEntry::CreateAsDirectory()
{
    const bool ok = ::mkdir(m_Path, 0755) == 0;
    m_Error = ok ? kFileOK : ErrorFromErrno(errno);
    return ok;
}

uint64_t FileEntry::Size()
{
    struct stat st;
    if (::stat(m_Path, &st) != 0)
    {
        m_Error = ErrorFromErrno(errno);
        return 0;
    }
    m_Error = kFileOK;
    return static_cast<uint64_t>(st.st_size);
}

std::string FileSystem::GetApplicationContentsPath() const
{
    // The data folder is "<application>/Data"; without one, the executable's folder.
    if (!m_DataFolder.empty())
        return GetParentPath(m_DataFolder);
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::string();
    buffer[n] = '\0';
    return GetParentPath(buffer);
}

void CreateFileSystem()
{
    if (s_FileSystem == nullptr)
        s_FileSystem = new FileSystem();
}

void DestroyFileSystem()
{
    delete s_FileSystem;
    s_FileSystem = nullptr;
}

FileSystem* GetFileSystemPtr()
{
    return s_FileSystem;
}

FileSystem& GetFileSystem()
{
    CreateFileSystem();
    return *s_FileSystem;
}

void SetPlayerDataFolder(const std::string& path)
{
    GetFileSystem().SetPlayerDataFolder(path);
}

void ClearPlayerDataFolder()
{
    if (s_FileSystem != nullptr)
        s_FileSystem->ClearPlayerDataFolder();
}

bool FileExists(const std::string& path)
{
    FileEntry e(path.c_str());
    return e.Exists() && !e.IsDir();
}

bool IsDirectory(const std::string& path)
{
    FileEntry e(path.c_str());
    return e.IsDir();
}

bool PathIsDirectory(const std::string& path)
{
    return IsDirectory(path);
}

bool CreateFolder(const std::string& path)
{
    FileEntry e(path.c_str());
    if (e.Exists())
        return e.IsDir();
    return e.CreateAsDirectory();
}

bool DeleteFileOrDirectory(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::remove_all(path, ec) > 0 && !ec;
}

int64_t GetFileLength(const std::string& path)
{
    FileEntry e(path.c_str());
    return static_cast<int64_t>(e.Size());
}

bool GetDirectoryContents(const std::string& path, std::set<std::string>& names)
{
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr)
        return true;
    while (dirent* d = ::readdir(dir))
    {
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
            names.insert(d->d_name);
    }
    ::closedir(dir);
    return true;
}

void MountPlayerDataArchive(FileSystem&, const std::string&, const std::string&)
{
    // No archive format is readable yet, so no path is an archive: nothing to mount.
}
