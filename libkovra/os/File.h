#pragma once
// The Windows file model (modes, access, sharing, attribute bits, file times in 100-ns units
// since 1601, Windows error codes) over POSIX files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kovra::os
{
struct FileHandle;

enum FileType : int
{
    kFileTypeDisk = 1,
    kFileTypeChar = 2,
    kFileTypePipe = 3,
};

enum FileAttributes : uint32_t
{
    kAttributeReadOnly = 0x1,
    kAttributeHidden = 0x2,
    kAttributeDirectory = 0x10,
    kAttributeNormal = 0x80,
    kAttributeReparsePoint = 0x400,
    kAttributeInvalid = 0xFFFFFFFFu,
};

enum FileOptions : uint32_t
{
    kOptionOwnerOnly = 0x1,
    // Data files: anything but a regular file (a FIFO would block the open) is refused with
    // kErrorBadFileType.
    kOptionRegularFileOnly = 0x2,
    kOptionDeleteOnClose = 0x4000000,
};

constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;

struct FileStat
{
    std::string name;
    uint32_t attributes;
    int64_t length;
    int64_t creationTime;
    int64_t lastAccessTime;
    int64_t lastWriteTime;
};

class File
{
public:
    static FileHandle* const kInvalidHandle;

    // mode: 1 create new, 2 create, 3 open, 4 open or create, 5 truncate, 6 append.
    // access: 1 read, 2 write, 3 both. share: 0 none, 1 read, 2 write, 3 both.
    static FileHandle* Open(const std::string& path, int mode, int access, int share, uint32_t options, uint32_t* error);
    static bool Close(FileHandle* handle, uint32_t* error);
    static int Read(FileHandle* handle, void* buffer, int count, uint32_t* error);
    static int Write(FileHandle* handle, const void* bytes, int count, uint32_t* error);
    // origin: 0 begin, 1 current, 2 end.
    static int64_t Seek(FileHandle* handle, int64_t offset, int origin, uint32_t* error);
    static int64_t GetLength(FileHandle* handle, uint32_t* error);
    static bool SetLength(FileHandle* handle, int64_t length, uint32_t* error);
    static int GetFileType(FileHandle* handle, uint32_t* error);
    static int GetDescriptor(FileHandle* handle);

    static FileHandle* GetStdInput();
    static FileHandle* GetStdOutput();
    static FileHandle* GetStdError();

    static uint32_t GetFileAttributes(const std::string& path, uint32_t* error);
    static bool GetFileStat(const std::string& path, FileStat* stat, uint32_t* error);
    static bool DeleteFile(const std::string& path, uint32_t* error);
};

class Directory
{
public:
    static std::string GetCurrent(uint32_t* error);
    static bool Create(const std::string& path, uint32_t* error);
    // Full paths of the entries matching the pattern whose (attributes & mask) == attributes.
    static std::vector<std::string> GetFileSystemEntries(const std::string& pathWithPattern, uint32_t attributes, uint32_t mask, uint32_t* error);
};

class MemoryMappedFile
{
public:
    // A length of 0 maps the whole file; read-only, private.
    static void* Map(FileHandle* handle, size_t length, int64_t offset);
    // A length of 0 unmaps the length recorded when the address was mapped.
    static void Unmap(void* address, size_t length);
};
}
