#pragma once

#include <cstdint>
#include <set>
#include <string>

// The file-system front end. Every path operation goes through it; for now it serves the
// local file system only (the handler chain with memory files and archives grows here).

enum FileError : int32_t
{
    kFileOK = 0,
    kFileNotFound = 1,
    kFileAccessDenied = 9,
    kFileCrossDevice = 10,
    kFileIOError = 14,
    kFileNotSupported = 15,
};

class FileEntry
{
public:
    static constexpr size_t kMaxPath = 1040;

    FileEntry() { m_Path[0] = '\0'; }
    explicit FileEntry(const char* path);

    const char* Path() const { return m_Path; }
    bool Exists();
    bool IsDir();
    bool CreateAsDirectory();
    uint64_t Size();
    FileError LastError() const { return m_Error; }

private:
    char m_Path[kMaxPath];
    FileError m_Error = kFileOK;
};

class FileSystem
{
public:
    // The folder that holds the player's "Data" folder.
    std::string GetApplicationContentsPath() const;

    void SetPlayerDataFolder(const std::string& path) { m_DataFolder = path; }
    void ClearPlayerDataFolder() { m_DataFolder.clear(); }
    const std::string& GetPlayerDataFolder() const { return m_DataFolder; }

    // The player data archive; none can be mounted until the archive reader exists.
    bool IsPlayerDataArchiveMounted() const { return false; }

private:
    std::string m_DataFolder;
};

void CreateFileSystem();
void DestroyFileSystem();
FileSystem* GetFileSystemPtr();
FileSystem& GetFileSystem();

void SetPlayerDataFolder(const std::string& path);
void ClearPlayerDataFolder();

bool FileExists(const std::string& path);   // exists and is not a folder
bool IsDirectory(const std::string& path);
bool PathIsDirectory(const std::string& path);
bool CreateFolder(const std::string& path);
bool DeleteFileOrDirectory(const std::string& path);
int64_t GetFileLength(const std::string& path);
bool GetDirectoryContents(const std::string& path, std::set<std::string>& names);

// Mounts the player data archive at archivePath when the path is an archive and none is
// mounted; a path that is no archive changes nothing.
void MountPlayerDataArchive(FileSystem& fileSystem, const std::string& dataFolder, const std::string& archivePath);
