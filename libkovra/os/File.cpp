/*
 * Implements Windows-style file handles, directory listing and read-only memory maps on POSIX
 * calls. File::Open creates a FileHandle, checks it against the sharing modes of files already
 * open and enters it in a process-wide list and live set. Other handle methods look the pointer up
 * in that set before using it, and File::Close takes it out again. Results are reported through an
 * optional error pointer holding translated codes. Mappings have their own table and lock, so a
 * map can be released by address alone.
 */
#include "libkovra/os/File.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <unordered_set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "libkovra/os/ErrorCodes.h"
#include "libkovra/os/Threading.h"
#include "libkovra/utils/PathUtils.h"
#include "libkovra/utils/StringUtils.h"

namespace kovra::os
{
// One open file or console stream. In access and share, bit 1 stands for reading and bit 2 for
// writing. The path is kept for deletion on close, while device and inode identify the file for
// sharing checks.
struct FileHandle
{
    int descriptor;
    int type;
    std::string path;
    uint32_t options;
    uint32_t share;
    uint32_t access;
    dev_t device;
    ino_t inode;
    // Links of the list of open files, changed only under the OpenFiles mutex. Console records are
    // not in that list and leave both null.
    FileHandle* previous;
    FileHandle* next;
    bool console;
};

// All bits set, and distinct from null. Open returns it on failure, and IsValid rejects both
// values.
FileHandle* const File::kInvalidHandle = reinterpret_cast<FileHandle*>(~uintptr_t(0));

namespace
{
// The mutex guards the list and the live set, which must change together.
struct OpenFiles
{
    FastMutex mutex;
    FileHandle* first = nullptr;
    FileHandle* last = nullptr;
    // Every handle given out and not closed: a closed or made-up value is never dereferenced.
    std::unordered_set<const FileHandle*> live;
};

OpenFiles& Files()
{
    // Allocated once and not deleted, so handles still work while static objects are being
    // destroyed at exit.
    static OpenFiles* files = new OpenFiles();
    return *files;
}

int TypeFromMode(mode_t mode)
{
    if (S_ISCHR(mode))
        return kFileTypeChar;
    if (S_ISFIFO(mode))
        return kFileTypePipe;
    // Anything that is neither a character device nor a FIFO counts as disk, directories included.
    return kFileTypeDisk;
}

void Set(uint32_t* error, uint32_t code)
{
    if (error != nullptr)
        *error = code;
}

// Compares the pointer value without reading through it, so stale handles can be tested. The lock
// is released on return, so the answer holds only until another thread closes the handle.
bool IsValid(FileHandle* handle)
{
    if (handle == nullptr || handle == File::kInvalidHandle)
        return false;
    OpenFiles& files = Files();
    FastMutexLock lock(files.mutex);
    return files.live.count(handle) != 0;
}

// Converts seconds to units of 100 nanoseconds, ten million to the second, and shifts them by the
// offset of the Unix epoch: second 1 gives 10000000 + kFileTimeUnixEpoch.
int64_t ToFileTime(time_t seconds) { return int64_t(seconds) * 10000000 + kFileTimeUnixEpoch; }

// Checks both directions: the new access against what the existing handle shares, then the
// existing access against what the new one shares.
bool SharingAllows(const FileHandle* existing, uint32_t access, uint32_t share)
{
    if (existing->share == 0)
        return false;
    // A handle that shares reading alone admits a pure reader; a request for access 3 is refused
    // because it includes writing.
    if (existing->share == 1 && access != 1)
        return false;
    if (existing->share == 2 && access != 2)
        return false;
    // If the existing handle reads (access 1) and the new open shares only writing (share 2), the
    // open is refused.
    if ((share & 1) == 0 && (existing->access & 1) != 0)
        return false;
    if ((share & 2) == 0 && (existing->access & 2) != 0)
        return false;
    return true;
}

FileHandle* ConsoleHandle(int descriptor, uint32_t access)
{
    FileHandle* handle = new FileHandle();
    handle->descriptor = descriptor;
    handle->type = kFileTypeChar;
    handle->options = 0;
    handle->share = 0xFFFFFFFFu;
    handle->access = access;
    handle->console = true;
    // Entered in the live set so that IsValid accepts it, but left out of the linked list, so
    // sharing checks in Open do not meet it.
    OpenFiles& files = Files();
    FastMutexLock lock(files.mutex);
    files.live.insert(handle);
    return handle;
}

uint32_t AttributesFromStatus(const std::string& path, const struct stat& status, bool isLink)
{
    // A write bit for owner, group or others is enough. This describes the file's mode, not
    // whether the current user may write.
    bool writable = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    bool hidden = utils::PathLastComponent(path).starts_with('.');
    uint32_t attributes;
    if (S_ISDIR(status.st_mode))
    {
        attributes = kAttributeDirectory;
        if (!writable)
            attributes |= kAttributeReadOnly;
        if (hidden)
            attributes |= kAttributeHidden;
    }
    else if (writable)
        attributes = hidden ? kAttributeHidden : kAttributeNormal;
    else
        attributes = hidden ? (kAttributeReadOnly | kAttributeHidden) : kAttributeReadOnly;
    if (isLink)
        attributes |= kAttributeReparsePoint;
    return attributes;
}

// The status of a path, falling back to the link's own status when the target cannot be read.
bool ReadStatus(const std::string& path, struct stat* status, bool* isLink, uint32_t* error)
{
    struct stat linkStatus;
    // The link itself is examined first, so a dangling link still counts as existing. On success
    // the error is left unset for the caller to fill in.
    if (lstat(path.c_str(), &linkStatus) != 0)
    {
        Set(error, TranslatePathError(errno, path));
        return false;
    }
    *isLink = S_ISLNK(linkStatus.st_mode);
    if (stat(path.c_str(), status) != 0)
        *status = linkStatus;
    return true;
}
}

FileHandle* File::Open(const std::string& path, int mode, int access, int share, uint32_t options, uint32_t* error)
{
    int flags;
    switch (access)
    {
        case 2: flags = O_WRONLY; break;
        case 3: flags = O_RDWR; break;
        default: flags = O_RDONLY; break;
    }
    // Mode 1 fails if the file exists, 2 creates or truncates, 3 and 5 need an existing file, and
    // 4 and 6 create it if missing. Mode 6 adds no append flag, so its position starts at zero
    // like the others. An unknown mode falls back to reading.
    switch (mode)
    {
        case 1: flags |= O_CREAT | O_EXCL; break;
        case 2: flags |= O_CREAT | O_TRUNC; break;
        case 3: break;
        case 4: flags |= O_CREAT; break;
        case 5: flags |= O_TRUNC; break;
        case 6: flags |= O_CREAT; break;
        default: flags = O_RDONLY; break;
    }
    // Keeps the descriptor from passing into programs started with exec.
    flags |= O_CLOEXEC;
    // These are upper limits, as the process umask can remove further bits. They matter only when
    // the file is created.
    mode_t permissions = (options & kOptionOwnerOnly) != 0 ? 0600 : 0666;

    const bool regularOnly = (options & kOptionRegularFileOnly) != 0;
    // Non-blocking, so that a FIFO without a writer is refused rather than waited on.
    int fd = open(path.c_str(), regularOnly ? flags | O_NONBLOCK : flags, permissions);
    // Opening a directory for writing fails with EISDIR. Clearing the access bits leaves O_RDONLY,
    // so an existing directory opened with mode 3 and access 2 still gets a descriptor.
    if (fd < 0 && errno == EISDIR)
        fd = open(path.c_str(), flags & ~O_ACCMODE, permissions);
    if (fd < 0)
    {
        Set(error, TranslatePathError(errno, path));
        return kInvalidHandle;
    }
    struct stat status;
    if (fstat(fd, &status) != 0)
    {
        // The error is translated before close, which may overwrite errno.
        Set(error, TranslateFileError(errno));
        close(fd);
        return kInvalidHandle;
    }
    if (regularOnly)
    {
        // Tested on the open descriptor rather than the path, so the file checked is the file that
        // will be used.
        if (!S_ISREG(status.st_mode))
        {
            Set(error, kErrorBadFileType);
            close(fd);
            return kInvalidHandle;
        }
        // The non-blocking flag was needed only for the open, and is removed so that later reads
        // and writes behave normally.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }

    OpenFiles& files = Files();
    // Held from the sharing check until the new record is linked, so two conflicting opens cannot
    // both pass.
    FastMutexLock lock(files.mutex);
    for (FileHandle* h = files.first; h != nullptr; h = h->next)
    {
        // Device and inode name the file itself, so hard links and different spellings of a path
        // are recognised as the same file.
        if (h->device == status.st_dev && h->inode == status.st_ino)
        {
            if (!SharingAllows(h, static_cast<uint32_t>(access), static_cast<uint32_t>(share)))
            {
                Set(error, kErrorSharingViolation);
                close(fd);
                return kInvalidHandle;
            }
            break;
        }
    }
    FileHandle* handle = new FileHandle();
    handle->descriptor = fd;
    handle->type = TypeFromMode(status.st_mode);
    handle->path = path;
    handle->options = options;
    handle->share = static_cast<uint32_t>(share);
    handle->access = static_cast<uint32_t>(access);
    handle->device = status.st_dev;
    handle->inode = status.st_ino;
    handle->previous = files.last;
    handle->next = nullptr;
    handle->console = false;
    if (files.last != nullptr)
        files.last->next = handle;
    else
        files.first = handle;
    files.last = handle;
    files.live.insert(handle);
    Set(error, kErrorSuccess);
    return handle;
}

bool File::Close(FileHandle* handle, uint32_t* error)
{
    if (!IsValid(handle))
    {
        Set(error, kErrorInvalidHandle);
        return false;
    }
    Set(error, kErrorSuccess);
    // The console records are shared by the whole process and stay open.
    if (handle->console)
        return true;
    // Uses the path recorded at open, so a relative one depends on the current directory at this
    // moment. The descriptor stays usable after the name is gone, and is closed next.
    if (handle->type == kFileTypeDisk && (handle->options & kOptionDeleteOnClose) != 0)
        unlink(handle->path.c_str());
    close(handle->descriptor);
    OpenFiles& files = Files();
    {
        FastMutexLock lock(files.mutex);
        if (handle->previous != nullptr)
            handle->previous->next = handle->next;
        else
            files.first = handle->next;
        if (handle->next != nullptr)
            handle->next->previous = handle->previous;
        else
            files.last = handle->previous;
        // Removed from the live set before the record is freed, so IsValid cannot accept a pointer
        // to released memory.
        files.live.erase(handle);
    }
    delete handle;
    return true;
}

namespace
{
// A read or write on a handle opened with the given access bit, retried when a signal cuts it short.
template<class Operation>
int TransferBytes(FileHandle* handle, uint32_t accessBit, uint32_t* error, Operation operation)
{
    if (!IsValid(handle))
    {
        Set(error, kErrorInvalidHandle);
        return 0;
    }
    // Access comes from the open call: writing to the standard input handle, which has access 1,
    // gives kErrorAccessDenied without a system call.
    if ((handle->access & accessBit) == 0)
    {
        Set(error, kErrorAccessDenied);
        return 0;
    }
    ssize_t n;
    do
        n = operation();
    while (n < 0 && errno == EINTR);
    // Failures return 0, as end of file does, so the error code is what tells them apart. A
    // successful transfer may be shorter than requested and is not continued here.
    if (n < 0)
    {
        Set(error, TranslateFileError(errno));
        return 0;
    }
    Set(error, kErrorSuccess);
    return static_cast<int>(n);
}
}

int File::Read(FileHandle* handle, void* buffer, int count, uint32_t* error)
{
    return TransferBytes(handle, 1, error, [&] { return read(handle->descriptor, buffer, static_cast<size_t>(count)); });
}

int File::Write(FileHandle* handle, const void* bytes, int count, uint32_t* error)
{
    return TransferBytes(handle, 2, error, [&] { return write(handle->descriptor, bytes, static_cast<size_t>(count)); });
}

int64_t File::Seek(FileHandle* handle, int64_t offset, int origin, uint32_t* error)
{
    // An unusable handle returns 0, whereas a bad origin or a failed seek returns -1; callers
    // should look at the error code.
    if (!IsValid(handle) || handle->type != kFileTypeDisk)
    {
        Set(error, kErrorInvalidHandle);
        return 0;
    }
    if (origin < 0 || origin > 2)
    {
        Set(error, kErrorInvalidParameter);
        return -1;
    }
    // Indexed by origin: 0 is the start, 1 the current position, 2 the end. The range check above
    // protects this lookup.
    static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t position = lseek(handle->descriptor, offset, kWhence[origin]);
    if (position < 0)
    {
        Set(error, TranslateFileError(errno));
        return -1;
    }
    Set(error, kErrorSuccess);
    return position;
}

int64_t File::GetLength(FileHandle* handle, uint32_t* error)
{
    if (!IsValid(handle) || handle->type != kFileTypeDisk)
    {
        Set(error, kErrorInvalidHandle);
        return 0;
    }
    struct stat status;
    if (fstat(handle->descriptor, &status) != 0)
    {
        Set(error, TranslateFileError(errno));
        return -1;
    }
    Set(error, kErrorSuccess);
    return status.st_size;
}

bool File::SetLength(FileHandle* handle, int64_t length, uint32_t* error)
{
    if (!IsValid(handle) || handle->type != kFileTypeDisk)
    {
        Set(error, kErrorInvalidHandle);
        return false;
    }
    off_t saved = lseek(handle->descriptor, 0, SEEK_CUR);
    // Seeking to the new length first rejects a negative one before the file is changed.
    if (saved < 0 || lseek(handle->descriptor, length, SEEK_SET) < 0)
    {
        Set(error, TranslateFileError(errno));
        return false;
    }
    int result;
    do
        result = ftruncate(handle->descriptor, length);
    while (result != 0 && errno == EINTR);
    // Saved before the next lseek can overwrite errno.
    int truncateError = result != 0 ? errno : 0;
    // The position is restored even if it now lies past the end: at position 10, cutting the file
    // to 4 bytes leaves it at 10.
    lseek(handle->descriptor, saved, SEEK_SET);
    Set(error, TranslateFileError(truncateError));
    return result == 0;
}

int File::GetFileType(FileHandle* handle, uint32_t* error)
{
    if (!IsValid(handle))
    {
        Set(error, kErrorInvalidHandle);
        return 0;
    }
    Set(error, kErrorSuccess);
    return handle->type;
}

int File::GetDescriptor(FileHandle* handle) { return IsValid(handle) ? handle->descriptor : -1; }

FileHandle* File::GetStdInput()
{
    // A function-local static is initialised once, even with several threads, so each call returns
    // the same record.
    static FileHandle* handle = ConsoleHandle(0, 1);
    return handle;
}

FileHandle* File::GetStdOutput()
{
    static FileHandle* handle = ConsoleHandle(1, 3);
    return handle;
}

FileHandle* File::GetStdError()
{
    static FileHandle* handle = ConsoleHandle(2, 3);
    return handle;
}

uint32_t File::GetFileAttributes(const std::string& path, uint32_t* error)
{
    struct stat status;
    bool isLink = false;
    if (!ReadStatus(path, &status, &isLink, error))
        return kAttributeInvalid;
    Set(error, kErrorSuccess);
    return AttributesFromStatus(path, status, isLink);
}

bool File::GetFileStat(const std::string& path, FileStat* out, uint32_t* error)
{
    struct stat status;
    bool isLink = false;
    if (!ReadStatus(path, &status, &isLink, error))
        return false;
    out->name = utils::PathLastComponent(path);
    out->attributes = AttributesFromStatus(path, status, isLink);
    // Directories report zero in place of the size the file system gives them.
    out->length = S_ISDIR(status.st_mode) ? 0 : status.st_size;
    // stat offers no creation time here, so the earlier of the modification and status change
    // times stands in: 100 and 200 give 100.
    out->creationTime = ToFileTime(status.st_mtime < status.st_ctime ? status.st_mtime : status.st_ctime);
    out->lastAccessTime = ToFileTime(status.st_atime);
    out->lastWriteTime = ToFileTime(status.st_mtime);
    Set(error, kErrorSuccess);
    return true;
}

bool File::DeleteFile(const std::string& path, uint32_t* error)
{
    uint32_t attributes = GetFileAttributes(path, error);
    if (attributes == kAttributeInvalid)
        return false;
    // unlink looks at the directory's permissions, not the file's, so without this test a
    // read-only file would be deleted.
    if ((attributes & kAttributeReadOnly) != 0)
    {
        Set(error, kErrorAccessDenied);
        return false;
    }
    if (unlink(path.c_str()) != 0)
    {
        Set(error, TranslatePathError(errno, path));
        return false;
    }
    Set(error, kErrorSuccess);
    return true;
}

// Directories

std::string Directory::GetCurrent(uint32_t* error)
{
    // Room for 1024 characters and the terminator. A longer path makes getcwd fail and comes back
    // as an empty string with an error.
    char buffer[1025];
    if (getcwd(buffer, sizeof(buffer)) == nullptr)
    {
        Set(error, TranslateFileError(errno));
        return std::string();
    }
    Set(error, kErrorSuccess);
    return buffer;
}

bool Directory::Create(const std::string& path, uint32_t* error)
{
    if (mkdir(path.c_str(), 0777) != 0)
    {
        Set(error, TranslatePathError(errno, path));
        return false;
    }
    Set(error, kErrorSuccess);
    return true;
}

namespace
{
// Adds to the names already collected. The set sorts them and drops duplicates, which lets the
// caller run two patterns over one directory.
bool CollectMatches(const std::string& directory, const std::string& pattern, std::set<std::string>& names, uint32_t* error)
{
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr)
    {
        Set(error, TranslatePathError(errno, directory));
        return false;
    }
    // An empty pattern matches nothing, but the directory has been opened by then, so a missing
    // one is still reported.
    if (!pattern.empty())
    {
        std::string collapsed = utils::CollapseWildcardStars(pattern);
        while (dirent* entry = readdir(dir))
        {
            if (utils::WildcardMatch(entry->d_name, collapsed))
                names.insert(entry->d_name);
        }
    }
    closedir(dir);
    return true;
}
}

std::vector<std::string> Directory::GetFileSystemEntries(const std::string& pathWithPattern, uint32_t attributes, uint32_t mask, uint32_t* error)
{
    std::vector<std::string> result;
    std::string directory = utils::PathParent(pathWithPattern);
    std::string pattern = utils::PathLastComponent(pathWithPattern);
    std::set<std::string> names;
    if (!CollectMatches(directory, pattern, names, error))
        return result;
    // A pattern ending in ".*" also matches names without an extension: "foo.*" adds a second pass
    // for "foo", and "*.*" adds one for "*".
    if (utils::HasSuffix(pattern, ".*") && !CollectMatches(directory, pattern.substr(0, pattern.size() - 2), names, error))
        return result;
    for (const std::string& name : names)
    {
        if (name == "." || name == "..")
            continue;
        std::string full = utils::PathJoin(directory, name);
        uint32_t entryError = 0;
        uint32_t entryAttributes = File::GetFileAttributes(full, &entryError);
        // The mask selects the bits to compare: a mask of kAttributeDirectory with attributes 0
        // keeps entries that are not directories. An entry that cannot be read, perhaps deleted
        // since the listing, is left out without failing the call.
        if (entryError == 0 && (entryAttributes & mask) == attributes)
            result.push_back(full);
    }
    Set(error, kErrorSuccess);
    return result;
}

// Memory-mapped files

namespace
{
// Remembers the length of each mapping by its start address, so that Unmap can be called with
// length zero.
struct Mappings
{
    std::mutex mutex;
    std::map<void*, size_t> lengths;
};

Mappings& Maps()
{
    static Mappings* maps = new Mappings();
    return *maps;
}
}

void* MemoryMappedFile::Map(FileHandle* handle, size_t length, int64_t offset)
{
    if (!IsValid(handle))
        return nullptr;
    Mappings& maps = Maps();
    std::lock_guard<std::mutex> lock(maps.mutex);
    // Zero asks for the file's current size. For an empty file the length stays zero, mmap refuses
    // it, and null is returned.
    if (length == 0)
    {
        struct stat status;
        if (fstat(handle->descriptor, &status) != 0)
            return nullptr;
        length = static_cast<size_t>(status.st_size);
    }
    // The offset must be a multiple of the page size or mmap fails. The mapping is read-only and
    // remains valid after the handle is closed.
    void* address = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, handle->descriptor, offset);
    if (address == MAP_FAILED)
        return nullptr;
    maps.lengths[address] = length;
    return address;
}

void MemoryMappedFile::Unmap(void* address, size_t length)
{
    Mappings& maps = Maps();
    // Held through munmap, so Map cannot receive the same address and record it while the old
    // entry is being removed.
    std::lock_guard<std::mutex> lock(maps.mutex);
    auto it = maps.lengths.find(address);
    if (length == 0)
    {
        // Without a recorded length there is nothing to go by, so an unknown address is ignored.
        if (it == maps.lengths.end())
            return;
        length = it->second;
    }
    if (it != maps.lengths.end())
        maps.lengths.erase(it);
    munmap(address, length);
}
}
