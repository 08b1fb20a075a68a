/*
 * Implements the file system on POSIX calls: C streams for open files, and path calls such as
 * stat, unlink and rename for the rest. Open stores a LocalFile as the entry's handle, the
 * transfer and positioning methods reach its stream through StreamOf, and Close frees it.
 * Positional reads of read-only files bypass the stream and leave a pending position for StreamOf
 * to apply. Many failures are translated from errno into a FileError kept on the entry. The last
 * methods build the application, data, cache and config paths, with iPhone variants that ask the
 * platform.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Folders/PlatformFolders.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Shared by the whole process and empty until SetApplicationPath fills it; the contents, data and
// managed paths are derived from it.
char s_ApplicationPath[FileEntry::kMaxPath];

// An open file. A positional read of a read-only file goes to the descriptor (one system call,
// where a seek of the stream costs a seek and a read to the buffer's boundary); the stream's
// own position is moved after it only when the stream is used next.
struct LocalFile
{
    FILE* stream = nullptr;
    bool readOnly = false;
    // Where the stream should stand after a positional read, or -1 when the stream's own position
    // is already right.
    off_t pendingPosition = -1;
    LocalFile* previous = nullptr;
    LocalFile* next = nullptr;
};

// Every open file is listed, as the C library lists its streams: a file left open (a lock held
// to the end of the process) stays reachable, like the stream inside it.
std::mutex s_OpenFilesMutex;
// Head of a doubly linked list. The mutex guards the links only, not the streams or the pending
// positions.
LocalFile* s_OpenFiles = nullptr;

LocalFile* NewLocalFile(FILE* stream, bool readOnly)
{
    // The new record goes in at the head, so its previous link stays null; DeleteLocalFile
    // recognises the head by that.
    LocalFile* file = new LocalFile{stream, readOnly, -1, nullptr, nullptr};
    std::lock_guard<std::mutex> lock(s_OpenFilesMutex);
    file->next = s_OpenFiles;
    if (s_OpenFiles != nullptr)
        s_OpenFiles->previous = file;
    s_OpenFiles = file;
    return file;
}

// Unlinks and frees the record but leaves its stream open, so the caller must keep the stream
// pointer and close it.
void DeleteLocalFile(LocalFile* file)
{
    {
        std::lock_guard<std::mutex> lock(s_OpenFilesMutex);
        if (file->previous != nullptr)
            file->previous->next = file->next;
        else
            s_OpenFiles = file->next;
        if (file->next != nullptr)
            file->next->previous = file->previous;
    }
    delete file;
}

LocalFile* FileOf(FileEntry& entry)
{
    return static_cast<LocalFile*>(entry.GetHandle());
}

// Every use of the stream should come through here, because this is where a position left by
// ReadAt is applied. After a read of 50 bytes at 100, the stream is moved to 150 before it is
// handed out. Gives null when the entry is not open.
FILE* StreamOf(FileEntry& entry)
{
    LocalFile* file = FileOf(entry);
    if (file == nullptr)
        return nullptr;
    if (file->pendingPosition >= 0)
    {
        fseeko(file->stream, file->pendingPosition, SEEK_SET);
        file->pendingPosition = -1;
    }
    return file->stream;
}

// After a transfer: the stream's error indicator decides whether errno is the reason.
FileError TransferError(FILE* stream)
{
    return std::ferror(stream) ? FileErrorFromErrno(errno) : kFileOK;
}

bool StatPath(const char* path, struct stat& st)
{
    return ::stat(path, &st) == 0;
}
}

// Codes without a case of their own end as kFileIOError, for example EEXIST from mkdir or
// ENOTEMPTY from rmdir.
FileError FileErrorFromErrno(int error)
{
    switch (error)
    {
        case 0:
            return kFileOK;
        case EPERM:
        case EACCES:
            return kFileAccessDenied;
        case ENOENT:
            return kFileNotFound;
        case EXDEV:
            return kFileCrossDevice;
        default:
            return kFileIOError;
    }
}

// ---------------------------------------------------------------------------------------------
// Open files

bool LocalFileSystemPosix::Open(FileEntry& entry, FilePermission permission, uint32_t)
{
    // Indexed by the permission, which is why the range check comes before any use. "wb" empties
    // an existing file, "r+b" needs the file to exist, and "ab" sends every write to the end
    // wherever the stream was moved.
    static const char* const kModes[] = {"rb", "wb", "r+b", "ab"};
    entry.SetHandlers(this, this);
    if (permission < kReadPermission || permission > kAppendPermission)
    {
        entry.SetHandle(nullptr);
        entry.SetError(kFileIOError);
        return false;
    }
    errno = 0;
    FILE* stream = nullptr;
    if (permission == kReadPermission)
    {
        // Non-blocking, so that a FIFO without a writer cannot hold the reader for ever; the type
        // is checked on the open descriptor. Folders open as before (reads then fail).
        const int fd = ::open(entry.Path(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        {
            ::close(fd);
            ErrorString(("'" + std::string(entry.Path()) + "' is not a regular file").c_str());
            entry.SetHandle(nullptr);
            entry.SetError(kFileNotRegular);
            return false;
        }
        // O_NONBLOCK was wanted for the open alone; it is cleared so that the stream reads in the
        // ordinary blocking way. When fdopen fails, the descriptor has no owner yet and must be
        // closed here.
        if (fd >= 0)
        {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            stream = ::fdopen(fd, "rb");
            if (stream == nullptr)
                ::close(fd);
        }
    }
    else
        stream = std::fopen(entry.Path(), kModes[permission]);
    // "r+b" does not create a file, so a second attempt with "w+b" makes the missing one.
    if (stream == nullptr && permission == kReadWritePermission)
        stream = std::fopen(entry.Path(), "w+b");
    // Where an append stream first stands is up to the C library; seeking to the end makes Tell
    // start at the file's size.
    if (stream != nullptr && permission == kAppendPermission)
        fseeko(stream, 0, SEEK_END);
    // Saved now because NewLocalFile allocates memory, which may change errno.
    const int error = errno;
    entry.SetHandle(stream != nullptr ? NewLocalFile(stream, permission == kReadPermission) : nullptr);
    entry.SetError(stream != nullptr ? kFileOK : FileErrorFromErrno(error));
    return entry.GetError() == kFileOK;
}

// Reaching the end of the file is a success with a smaller count. In a 100-byte file, 20 bytes
// asked at 90 give one pread of 10 and one of 0, so bytesRead is 10, the result is true and the
// pending position is 100.
bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead)
{
    LocalFile* file = FileOf(entry);
    if (file == nullptr)
        return false;
    if (bytesRead != nullptr)
        *bytesRead = 0;
    // A writable file may have bytes in the stream's buffer that the descriptor does not show yet,
    // and a position beyond off_t cannot be given to pread; both cases take the stream path below.
    if (file->readOnly && position <= static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
    {
        const int fd = ::fileno(file->stream);
        uint64_t done = 0;
        // pread may return less than was asked, so the loop goes on from what is done until the
        // count is met or a read gives 0.
        while (done < count)
        {
            const ssize_t n = ::pread(fd, static_cast<uint8_t*>(buffer) + done, count - done, static_cast<off_t>(position + done));
            // A signal interrupted the call before any byte was read; the same range is asked for
            // again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                entry.SetError(FileErrorFromErrno(errno));
                // Bytes read before the error still count: the position moves past them and
                // bytesRead reports them.
                file->pendingPosition = static_cast<off_t>(position + done);
                if (bytesRead != nullptr)
                    *bytesRead = done;
                return false;
            }
            if (n == 0)
                break;
            done += static_cast<uint64_t>(n);
        }
        file->pendingPosition = static_cast<off_t>(position + done);
        if (bytesRead != nullptr)
            *bytesRead = done;
        entry.SetError(kFileOK);
        return true;
    }
    FILE* stream = StreamOf(entry);
    // The seek also lets a read follow a write on the same stream, which C requires for files open
    // in both directions.
    if (fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        entry.SetError(FileErrorFromErrno(errno));
        return false;
    }
    // The error indicator stays set until it is cleared, so without this an old failure would be
    // reported for this transfer.
    std::clearerr(stream);
    const size_t n = std::fread(buffer, 1, count, stream);
    if (bytesRead != nullptr)
        *bytesRead = n;
    entry.SetError(TransferError(stream));
    return entry.GetError() == kFileOK;
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t* bytesRead)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    std::clearerr(stream);
    const size_t n = std::fread(buffer, 1, count, stream);
    if (bytesRead != nullptr)
        *bytesRead = n;
    entry.SetError(TransferError(stream));
    // Unlike ReadAt, a read that gets no bytes returns false, even at the end of the file, where
    // the entry's error is kFileOK. A count of 0 therefore returns false too.
    return entry.GetError() == kFileOK && n > 0;
}

bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t position, uint64_t count, const void* data, uint64_t* bytesWritten)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    if (fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        entry.SetError(FileErrorFromErrno(errno));
        if (bytesWritten != nullptr)
            *bytesWritten = 0;
        return false;
    }
    // Write asks StreamOf again, but the pending position was cleared by the call above, so the
    // seek just made stands.
    return Write(entry, count, data, bytesWritten);
}

// Success means that the stream took the bytes. They may still be in its buffer, and a failure to
// store them can show up only at a later flush or in Close.
bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t count, const void* data, uint64_t* bytesWritten)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    std::clearerr(stream);
    const size_t n = std::fwrite(data, 1, count, stream);
    if (bytesWritten != nullptr)
        *bytesWritten = n;
    entry.SetError(TransferError(stream));
    return entry.GetError() == kFileOK;
}

bool LocalFileSystemPosix::Close(FileEntry& entry)
{
    LocalFile* file = FileOf(entry);
    // An entry that is not open counts as closed, so a second Close returns true.
    if (file == nullptr)
        return true;
    // Taken out first, because DeleteLocalFile frees the record that holds it.
    FILE* stream = file->stream;
    DeleteLocalFile(file);
    entry.SetError(kFileOK);
    entry.SetHandle(nullptr);
    // fclose writes out what is still buffered, so a full disk can be reported here. The handle is
    // gone by then either way, and the close cannot be tried again.
    if (std::fclose(stream) == 0)
        return true;
    entry.SetError(FileErrorFromErrno(errno));
    return false;
}

bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, FileOrigin origin)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    // With kCurrent the pending position matters: after a positional read that ended at 150, an
    // offset of 10 lands at 160. An origin other than kCurrent or kEnd counts from the start.
    const int whence = origin == kCurrent ? SEEK_CUR : origin == kEnd ? SEEK_END : SEEK_SET;
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::Tell(FileEntry& entry)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return 0;
    const off_t position = ftello(stream);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::SetLength(FileEntry& entry, uint64_t length)
{
    if (FILE* stream = StreamOf(entry))
        std::fflush(stream);   // buffered bytes must land before the length changes under them
    return ::truncate(entry.Path(), static_cast<off_t>(length)) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileEntry& entry)
{
    // The size comes from the path, not the stream, so buffered bytes are flushed first to be
    // counted. An entry that is not open can be asked as well; a failed stat gives 0.
    if (FILE* stream = StreamOf(entry))
        std::fflush(stream);
    struct stat st;
    return StatPath(entry.Path(), st) ? static_cast<uint64_t>(st.st_size) : 0;
}

// ---------------------------------------------------------------------------------------------
// Paths

std::string LocalFileSystemPosix::GetHomeFolder()
{
    // The first folder found is kept for later calls. If none is found the member stays empty and
    // the next call looks again.
    if (!m_HomeFolder.empty())
        return m_HomeFolder;
    const char* home = std::getenv("HOME");
    if (home == nullptr)
    {
        struct passwd pw;
        struct passwd* result = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &pw, buffer, sizeof(buffer), &result) == 0 && result != nullptr)
            home = result->pw_dir;
        // pw_dir points into the local buffer, so the text must be copied into the member before
        // this block ends.
        if (home != nullptr)
            m_HomeFolder = home;
        return m_HomeFolder;
    }
    m_HomeFolder = home;
    return m_HomeFolder;
}

std::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return path;
    // Only the tilde is replaced: with a home of "/home/u", "~/saves" becomes "/home/u/saves".
    if (path != nullptr && path[0] == '~')
        return GetHomeFolder() + (path + 1);
    return JoinPath(GetFileSystem().GetCurrentDirectory(), path != nullptr ? path : "");
}

bool LocalFileSystemPosix::GetParentDirectory(const char* path, std::string& parent)
{
    std::string copy(path != nullptr ? path : "");
    for (char& c : copy)
        if (c == '\\')
            c = '/';
    // Trailing slashes go first, so "a/b/" gives "a" just as "a/b" does. "/a" gives an empty
    // parent and true; "a" has no slash, so the result is false and the output is left as it was.
    while (!copy.empty() && (copy.back() == '/' || copy.back() == '\\'))
        copy.pop_back();
    const size_t slash = copy.find_last_of('/');
    if (slash == std::string::npos)
        return false;
    parent = copy.substr(0, slash);
    return true;
}

const char* LocalFileSystemPosix::GetLastPathComponent(const char* path)
{
    // A forward slash wins over a backslash wherever it stands: "a\b/c" gives "c", and "a/b\c"
    // gives "b\c". The result points into the argument and lives no longer than it; after a
    // trailing slash it is an empty string.
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = std::strrchr(path, '\\');
    return backslash != nullptr ? backslash + 1 : path;
}

// ---------------------------------------------------------------------------------------------
// Attributes

bool LocalFileSystemPosix::IsDirectory(FileEntry& entry)
{
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder here, while IsSymLink looks at
    // the link itself.
    return StatPath(entry.Path(), st) && S_ISDIR(st.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(FileEntry& entry)
{
    struct stat st;
    return ::lstat(entry.Path(), &st) == 0 && S_ISLNK(st.st_mode);
}

FileTime LocalFileSystemPosix::GetLastModified(FileEntry& entry)
{
    FileTime time;
    struct stat st;
    if (StatPath(entry.Path(), st))
        FileTimeFromSeconds(st.st_mtime, time);
    // Stays all zero when the path cannot be read.
    return time;
}

// A folder is in use when one of its listed items is. A missing file is not in use, and a file
// that exists but cannot be opened for reading is taken to be in use.
bool LocalFileSystemPosix::IsInUse(FileEntry& entry)
{
    if (IsDirectoryCreated(entry.Path()))
    {
        std::set<std::string> items;
        GetFolderContentsAtPath(entry.Path(), items);
        for (const std::string& item : items)
            if (IsFileInUse(item))
                return true;
        return false;
    }
    if (!FileExists(entry.Path()))
        return false;
    // The test needs an open of its own: flock locks belong to the open file, so a lock held
    // through another open, even in this process, makes the attempt below fail.
    FileEntry probe(entry);
    if (!Open(probe, kReadPermission, 0))
        return true;
    const int fd = ::fileno(StreamOf(probe));
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (locked)
        ::flock(fd, LOCK_UN);
    Close(probe);
    return !locked;
}

bool LocalFileSystemPosix::Exists(FileEntry& entry)
{
    // access follows links, so a link whose target is missing does not exist for this call.
    return ::access(entry.Path(), F_OK) == 0;
}

bool LocalFileSystemPosix::IsAccessible(FileEntry& entry, FilePermission permission)
{
    if ((permission & 1) != 0)
        return false;
    return Exists(entry);
}

// ---------------------------------------------------------------------------------------------
// Changes

bool LocalFileSystemPosix::CreateFile(FileEntry& entry)
{
    // Mode "w" empties a file that is already there.
    FILE* stream = std::fopen(entry.Path(), "w");
    if (stream == nullptr)
    {
        entry.SetError(FileErrorFromErrno(errno));
        return false;
    }
    std::fclose(stream);
    return true;
}

bool LocalFileSystemPosix::CreateDirectory(FileEntry& entry)
{
    if (::mkdir(entry.Path(), 0755) == 0)
        return true;
    entry.SetError(FileErrorFromErrno(errno));
    return false;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive)
{
    if (IsDirectory(entry))
    {
        // IsDirectory is also true for a link to a folder. Removing just the link keeps the target
        // and its contents.
        if (IsSymLink(entry))
            return ::unlink(entry.Path()) == 0;
        if (recursive)
        {
            FileSystemEntryArray items;
            uint32_t counter = 0;
            // Lists the direct children only, since each child folder empties itself through its
            // own recursive Delete. The list is complete before the first removal, so the folder
            // does not change while it is being read.
            Enumerate(entry, items, 0, counter, 0);
            for (FileSystemEntry& item : items)
                GetFileSystem().Delete(item.Path(), true);
        }
        // The results for the children are not checked one by one: a child left behind makes rmdir
        // fail, and the caller learns of it here.
        if (::rmdir(entry.Path()) == 0)
            return true;
        entry.SetError(FileErrorFromErrno(errno));
        return false;
    }
    if (::unlink(entry.Path()) == 0)
        return true;
    entry.SetError(FileErrorFromErrno(errno));
    return false;
}

bool LocalFileSystemPosix::ResolveSymLink(FileEntry& entry, FileEntry& target)
{
    if (!IsSymLink(entry))
    {
        target.Set(entry.Path());
        return true;
    }
    char buffer[1024];
    const ssize_t n = ::readlink(entry.Path(), buffer, sizeof(buffer));
    // readlink adds no terminator and cuts long targets without saying so. A result of 1024 bytes
    // may be cut and leaves no room for the zero, so 1023 is the longest target accepted.
    if (n < 0 || n >= static_cast<ssize_t>(sizeof(buffer)))
        return false;
    buffer[n] = '\0';
    target.Set(buffer);
    return true;
}

// Unlocking also closes the entry, and a lock that cannot be had closes it too, even if the caller
// had opened it. Locking an entry that is not open opens it for reading and writing, which creates
// a missing file.
bool LocalFileSystemPosix::Lock(FileEntry& entry, FileLockMode mode)
{
    if (mode == kFileLockUnlock)
    {
        FILE* stream = StreamOf(entry);
        if (stream == nullptr || ::flock(::fileno(stream), LOCK_UN) != 0)
            return false;
        return Close(entry);
    }
    if (StreamOf(entry) == nullptr && !Open(entry, kReadWritePermission, 1))
        return false;
    // The mode is handed to flock as it is, so its values must match the LOCK_ constants. LOCK_NB
    // makes a lock held elsewhere fail at once instead of waiting.
    if (::flock(::fileno(StreamOf(entry)), static_cast<int>(mode) | LOCK_NB) == 0)
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::CopyFile(FileEntry& source, FileEntry& destination)
{
    return CopyFileByStreaming(source, destination);
}

// The outcome is recorded on the source entry. rename cannot cross file systems: EXDEV then
// becomes kFileCrossDevice, and the source stays where it was. An existing destination file is
// replaced.
bool LocalFileSystemPosix::MoveFile(FileEntry& source, FileEntry& destination)
{
    const std::string from = ToAbsolutePath(source.Path());
    const std::string to = ToAbsolutePath(destination.Path());
    errno = 0;
    const int result = std::rename(from.c_str(), to.c_str());
    source.SetError(result == 0 ? kFileOK : FileErrorFromErrno(errno));
    return source.GetError() == kFileOK;
}

// Appends to the output, with a folder before its contents, and leaves the counter unchanged.
bool LocalFileSystemPosix::Enumerate(FileEntry& entry, FileSystemEntryArray& out, uint32_t recursive, uint32_t& counter, uint32_t flags)
{
    DIR* dir = ::opendir(entry.Path());
    if (dir == nullptr)
        return false;
    std::string prefix = entry.Path();
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    bool ok = true;
    while (dirent* d = ::readdir(dir))
    {
        const char* name = d->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        FileSystemEntry record;
        std::snprintf(record.entry.PathBuffer(), FileEntry::kMaxPath, "%s%s", prefix.c_str(), name);
        struct stat st;
        // Fails for a link whose target is missing; the entry is still listed, with the record's
        // default type and time.
        if (StatPath(record.Path(), st))
        {
            record.isDirectory = S_ISDIR(st.st_mode);
            FileTimeFromSeconds(st.st_mtime, record.lastModified);
        }
        struct stat lst;
        record.isSymLink = ::lstat(record.Path(), &lst) == 0 && S_ISLNK(lst.st_mode);
        record.isHidden = name[0] == '.';
        if (flags != 0)
        {
            // An entry has exactly one kind, so hidden items are governed by the hidden flags and
            // not by the plain ones. A skipped folder is not entered either, because the loop
            // continues before the descent.
            const uint32_t kind = record.isDirectory ? (record.isHidden ? kSkipHiddenDirectories : kSkipDirectories)
                                                     : (record.isHidden ? kSkipHiddenFiles : kSkipFiles);
            if ((flags & kind) != 0 || ((flags & kSkipDotNames) != 0 && record.isHidden))
                continue;
        }
        const bool descend = (recursive & 1) != 0 && record.isDirectory;
        out.push_back(record);
        if (descend)
        {
            FileEntry child;
            std::memcpy(child.PathBuffer(), record.Path(), FileEntry::kMaxPath);
            // A subfolder that cannot be opened ends the whole walk with false, and what was
            // gathered so far stays in the output. The loop is left by break so that the directory
            // is still closed.
            if (!Enumerate(child, out, recursive, counter, flags))
            {
                ok = false;
                break;
            }
        }
    }
    ::closedir(dir);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Folders

void LocalFileSystemPosix::SetApplicationPath(const std::string& path)
{
    std::strncpy(s_ApplicationPath, path.c_str(), FileEntry::kMaxPath - 1);
    // strncpy writes no terminator when the path fills the buffer, so the last byte is set by hand
    // and longer paths are cut.
    s_ApplicationPath[FileEntry::kMaxPath - 1] = '\0';
}

std::string LocalFileSystemPosix::GetApplicationPath()
{
    return s_ApplicationPath;
}

std::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    // An application path of "/opt/game/player" gives "/opt/game" here, "/opt/game/Data" from
    // GetDataPath and "/opt/game/Data/Managed" from GetManagedPath.
    return GetParentPath(GetApplicationPath());
}

std::string LocalFileSystemPosix::GetManagedPath()
{
    return JoinPath(GetDataPath(), "Managed");
}

std::string LocalFileSystemPosix::GetDataPath()
{
    return JoinPath(GetApplicationContentsPath(), "Data");
}

std::string LocalFileSystemPosix::GetCachesPath()
{
    const std::string appData = GetUserAppDataPath();
    // Without a config folder there is no place for caches; returning empty avoids creating
    // "Caches" relative to the current directory.
    if (appData.empty())
        return std::string();
    const std::string caches = JoinPath(appData, "Caches");
    ::CreateDirectory(caches);
    return caches;
}

std::string LocalFileSystemPosix::GetUserAppDataPath()
{
    return GetUserConfigPath();
}

std::string LocalFileSystemPosix::GetUserConfigPath()
{
    const char* home = std::getenv("HOME");
    // Depends on HOME alone, without the user database that GetHomeFolder falls back on. An unset
    // or empty HOME gives an empty path, which callers have to check for.
    if (home == nullptr || home[0] == '\0')
        return std::string();
    const std::string folder = JoinPath(home, ".config/palvo3d");
    if (!IsDirectoryCreated(folder))
    {
        ConsolePrintf("Creating user config folder: %s\n", folder.c_str());
        ::mkdir(folder.c_str(), 0700);
    }
    return folder;
}

// The two backup flags act as one switch: the mask says whether to touch it and the bits say which
// way. One of them in the mask with bits of 0 clears the attribute; a mask with neither succeeds
// without doing anything.
bool LocalFileSystemiPhone::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t bits)
{
    const uint32_t kBackupBits = kFileFlagDontBackup | kFileFlagExcludeFromBackup;
    if ((mask & kBackupBits) == 0)
        return true;
    return PalvoSetSkipBackupAttribute(entry.Path(), (bits & kBackupBits) != 0);
}

std::string LocalFileSystemiPhone::GetApplicationPath()
{
    return PalvoGetBundlePath();
}

std::string LocalFileSystemiPhone::GetApplicationContentsPath()
{
    // Here the contents folder is the bundle itself, not the parent of the application path as in
    // LocalFileSystemPosix.
    return GetApplicationPath();
}

std::string LocalFileSystemiPhone::GetCachesPath()
{
    return PalvoGetCachesPath();
}
