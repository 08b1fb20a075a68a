/*
 * Routes file operations from a path to the handler that serves it. A FileEntry asks the
 * FileSystem for a handler: mounted ones first, newest first, then the root, which is the local
 * file system or a chain with the player data archive in front of it. FileAccessor and File add an
 * open handle and a position to an entry, and the free functions wrap both. A move tries the
 * handler's own operation, then copies and deletes with rollback. Entries keep raw handler
 * pointers, so they must be gone before the FileSystem is destroyed.
 */
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Platform/Folders/PlatformFolders.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

namespace
{
FileSystem* s_FileSystem;
char s_CurrentDirectory[FileEntry::kMaxPath];

constexpr uint64_t kCopyChunkSize = 65536;

// Returns a pointer into path, valid only as long as path is. Backslashes count only when there is
// no slash at all, and a path that ends in a slash gives an empty string.
const char* LastComponentOf(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = std::strrchr(path, '\\');
    return backslash != nullptr ? backslash + 1 : path;
}

// Both handlers must match before one handler may be given the two entries of a copy or move, as
// it could not make sense of an entry that belongs to another.
bool SameHandlers(const FileEntry& a, const FileEntry& b)
{
    return a.GetFileSystemHandler() == b.GetFileSystemHandler() && a.GetAccessorHandler() == b.GetAccessorHandler();
}

// Has to be set before MountPlayerDataArchive runs; while it is null, mounting an archive ends
// with the failure message.
PlayerDataArchiveFactory s_PlayerDataArchiveFactory;
}

void SetPlayerDataArchiveFactory(PlayerDataArchiveFactory factory)
{
    s_PlayerDataArchiveFactory = factory;
}

// ---------------------------------------------------------------------------------------------
// FileEntry

FileEntry::FileEntry()
{
    m_Path[0] = '\0';
}

FileEntry::FileEntry(const char* path)
{
    m_Path[0] = '\0';
    Set(path);
}

FileEntry::FileEntry(const FileEntry& other)
{
    m_Path[0] = '\0';
    *this = other;
}

// Copies the path and the handlers but not the open handle or the error, so two entries do not end
// up sharing one handle. AttachEntry then lets the handler set up its part for the new entry.
FileEntry& FileEntry::operator=(const FileEntry& other)
{
    if (this == &other)
        return *this;
    std::memcpy(m_Path, other.m_Path, kMaxPath);
    m_FileSystemHandler = other.m_FileSystemHandler;
    m_AccessorHandler = other.m_AccessorHandler;
    m_Handle = nullptr;
    m_Error = kFileOK;
    if (m_FileSystemHandler != nullptr)
        m_FileSystemHandler->AttachEntry(*this);
    return *this;
}

FileEntry::~FileEntry()
{
    if (m_FileSystemHandler != nullptr)
        m_FileSystemHandler->DetachEntry(*this);
}

// A null path becomes an empty one, and a path of kMaxPath characters or more is cut. Backslashes
// are turned into slashes here, so code that works on m_Path has one separator to deal with.
void FileEntry::CopyPath(const char* path)
{
    std::strncpy(m_Path, path != nullptr ? path : "", kMaxPath - 1);
    m_Path[kMaxPath - 1] = '\0';
    ConvertBackslashesToSlashes(m_Path);
}

// The handler is looked up with the converted path, so CopyPath has to come first. Set does not
// store the handler itself: AttachEntry has to fill in the handler fields, and while they are null
// the entry's queries return false or 0.
void FileEntry::Set(const char* path)
{
    m_FileSystemHandler = nullptr;
    m_AccessorHandler = nullptr;
    m_Handle = nullptr;
    m_Error = kFileOK;
    CopyPath(path);
    FileSystemHandler* handler = GetFileSystem().GetHandlerForPath(m_Path);
    if (handler != nullptr)
        handler->AttachEntry(*this);
}

bool FileEntry::Exists()
{
    return m_FileSystemHandler != nullptr && m_FileSystemHandler->Exists(*this);
}

bool FileEntry::IsDirectory()
{
    return m_FileSystemHandler != nullptr && m_FileSystemHandler->IsDirectory(*this);
}

bool FileEntry::DirectoryExists()
{
    return IsDirectory() && Exists();
}

bool FileEntry::CreateDirectory()
{
    return m_FileSystemHandler != nullptr && m_FileSystemHandler->CreateDirectory(*this);
}

bool FileEntry::SetFileFlags(uint32_t mask, uint32_t bits)
{
    return m_FileSystemHandler != nullptr && m_FileSystemHandler->SetFileFlags(*this, mask, bits);
}

bool FileEntry::IsInUse()
{
    return m_FileSystemHandler != nullptr && m_FileSystemHandler->IsInUse(*this);
}

// Goes through the accessor handler without opening the file. 0 stands both for an empty file and
// for an entry with no handler.
uint64_t FileEntry::GetFileLength()
{
    return m_AccessorHandler != nullptr ? m_AccessorHandler->Size(*this) : 0;
}

const char* FileEntry::GetLastPathComponent() const
{
    return LastComponentOf(m_Path);
}

// When the lock is taken and an accessor is given, the accessor receives the entry together with
// its handle, so that it can work on the locked file. Unlocking has nothing to hand over.
bool FileEntry::Lock(FileLockMode mode, FileAccessor* accessor)
{
    if (m_FileSystemHandler == nullptr)
        return false;
    const bool locked = m_FileSystemHandler->Lock(*this, mode);
    if (locked && accessor != nullptr && mode != kFileLockUnlock)
        accessor->TakeLockedEntry(*this);
    return locked;
}

// ---------------------------------------------------------------------------------------------
// FileSystemHandler defaults

bool FileSystemHandler::GetParentDirectory(const char*, std::string&) { return false; }
// Null means "no opinion": HandlerChain goes on to its next member when it gets it.
const char* FileSystemHandler::GetLastPathComponent(const char*) { return nullptr; }

// Pattern for optional operations: a handler that does not override one reports kFileNotSupported
// on the entry and returns false, which lets a caller tell "cannot" from "failed".
bool FileSystemHandler::QueryExtraAttribute(FileEntry& entry)
{
    entry.SetError(kFileNotSupported);
    return false;
}

bool FileSystemHandler::IsSymLink(FileEntry& entry)
{
    entry.SetError(kFileNotSupported);
    return false;
}

FileTime FileSystemHandler::GetLastModified(FileEntry& entry)
{
    entry.SetError(kFileNotSupported);
    return FileTime();
}

bool FileSystemHandler::IsInUse(FileEntry& entry)
{
    entry.SetError(kFileNotSupported);
    return false;
}

// These three refuse without touching the entry's error, so an older error may still be in place
// afterwards.
bool FileSystemHandler::QueryExtraState(FileEntry&, uint32_t) { return false; }
bool FileSystemHandler::SetFileFlags(FileEntry&, uint32_t, uint32_t) { return false; }
bool FileSystemHandler::CreateFile(FileEntry&) { return false; }

bool FileSystemHandler::DeleteTree(FileEntry& entry)
{
    Delete(entry, true);
    return true;
}

bool FileSystemHandler::ResolveSymLink(FileEntry& entry, FileEntry&)
{
    entry.SetError(kFileNotSupported);
    return false;
}

bool FileSystemHandler::CopyFile(FileEntry& source, FileEntry&)
{
    source.SetError(kFileNotSupported);
    return false;
}

// The error code matters here: MoveFileOrDirectory takes kFileNotSupported on the source as leave
// to copy and delete instead.
bool FileSystemHandler::MoveFile(FileEntry& source, FileEntry&)
{
    source.SetError(kFileNotSupported);
    return false;
}

FileExtraInfo FileSystemHandler::QueryExtraInfo(FileEntry&) { return FileExtraInfo(); }

bool FileSystemHandler::IsAccessible(FileEntry& entry, FilePermission)
{
    entry.SetError(kFileNotSupported);
    return false;
}

bool FileSystemHandler::ExtraOperation(FileEntry& entry)
{
    entry.SetError(kFileNotSupported);
    return false;
}

// ---------------------------------------------------------------------------------------------
// HandlerChain

void HandlerChain::AddHandler(FileSystemHandler* handler)
{
    if (handler != nullptr)
        m_Handlers.push_back(handler);
}

// Asks the members from the last added to the first and stops at the first true, so a later
// handler hides an earlier one. For operations that change something, this means that just one
// member carries them out successfully; the members before it were asked and refused.
template<class F>
bool HandlerChain::AnyMember(F f)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        if (f(**it))
            return true;
    return false;
}

// Used for queries where false or 0 is a valid answer. Asking until some member says true would
// let a file hidden behind the first match answer in its place.
FileSystemHandler* HandlerChain::FirstExisting(FileEntry& entry)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        if ((*it)->Exists(entry))
            return *it;
    return nullptr;
}

bool HandlerChain::Open(FileEntry& entry, FilePermission permission, uint32_t behaviour)
{
    return AnyMember([&](FileSystemHandler& h) { return h.Open(entry, permission, behaviour); });
}

uint64_t HandlerChain::Size(FileEntry& entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h != nullptr ? h->Size(entry) : 0;
}

bool HandlerChain::IsPathHandled(const char* path)
{
    return AnyMember([&](FileSystemHandler& h) { return h.IsPathHandled(path); });
}

// A member that returns the path unchanged is taken to have nothing to add, so the next one is
// asked; if none changes it, the input comes back as it was.
std::string HandlerChain::ToAbsolutePath(const char* path)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        std::string result = (*it)->ToAbsolutePath(path);
        if (result != path)
            return result;
    }
    return path;
}

bool HandlerChain::IsAbsolutePath(const char* path)
{
    return AnyMember([&](FileSystemHandler& h) { return h.IsAbsolutePath(path); });
}

bool HandlerChain::GetParentDirectory(const char* path, std::string& parent)
{
    return AnyMember([&](FileSystemHandler& h) { return h.GetParentDirectory(path, parent); });
}

const char* HandlerChain::GetLastPathComponent(const char* path)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        if (const char* result = (*it)->GetLastPathComponent(path))
            return result;
    return nullptr;
}

bool HandlerChain::IsDirectory(FileEntry& entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h != nullptr && h->IsDirectory(entry);
}

bool HandlerChain::QueryExtraAttribute(FileEntry& entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h != nullptr && h->QueryExtraAttribute(entry);
}

bool HandlerChain::IsSymLink(FileEntry& entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h != nullptr && h->IsSymLink(entry);
}

FileTime HandlerChain::GetLastModified(FileEntry& entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h != nullptr ? h->GetLastModified(entry) : FileTime();
}

bool HandlerChain::IsInUse(FileEntry& entry)
{
    return AnyMember([&](FileSystemHandler& h) { return h.IsInUse(entry); });
}

bool HandlerChain::QueryExtraState(FileEntry& entry, uint32_t value)
{
    return AnyMember([&](FileSystemHandler& h) { return h.QueryExtraState(entry, value); });
}

bool HandlerChain::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t bits)
{
    return AnyMember([&](FileSystemHandler& h) { return h.SetFileFlags(entry, mask, bits); });
}

bool HandlerChain::CreateFile(FileEntry& entry)
{
    return AnyMember([&](FileSystemHandler& h) { return h.CreateFile(entry); });
}

bool HandlerChain::CreateDirectory(FileEntry& entry)
{
    return AnyMember([&](FileSystemHandler& h) { return h.CreateDirectory(entry); });
}

bool HandlerChain::Delete(FileEntry& entry, bool recursive)
{
    return AnyMember([&](FileSystemHandler& h) { return h.Delete(entry, recursive); });
}

bool HandlerChain::ResolveSymLink(FileEntry& entry, FileEntry& target)
{
    return AnyMember([&](FileSystemHandler& h) { return h.ResolveSymLink(entry, target); });
}

bool HandlerChain::Lock(FileEntry& entry, FileLockMode mode)
{
    return AnyMember([&](FileSystemHandler& h) { return h.Lock(entry, mode); });
}

bool HandlerChain::CopyFile(FileEntry& source, FileEntry& destination)
{
    return AnyMember([&](FileSystemHandler& h) { return h.CopyFile(source, destination); });
}

bool HandlerChain::MoveFile(FileEntry& source, FileEntry& destination)
{
    return AnyMember([&](FileSystemHandler& h) { return h.MoveFile(source, destination); });
}

// An all-zero result counts as "unknown" and passes the question on to the next member.
FileExtraInfo HandlerChain::QueryExtraInfo(FileEntry& entry)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        const FileExtraInfo info = (*it)->QueryExtraInfo(entry);
        if (!info.IsZero())
            return info;
    }
    return FileExtraInfo();
}

bool HandlerChain::IsAccessible(FileEntry& entry, FilePermission permission)
{
    return AnyMember([&](FileSystemHandler& h) { return h.IsAccessible(entry, permission); });
}

// Unlike the other operations this one asks every member, and they share out and counter. Nothing
// is merged here, so callers that need unique names have to collect them in a set, as
// GetDirectoryContents does.
bool HandlerChain::Enumerate(FileEntry& entry, FileSystemEntryArray& out, uint32_t recursive, uint32_t& counter, uint32_t flags)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        (*it)->Enumerate(entry, out, recursive, counter, flags);
    return false;
}

bool HandlerChain::Exists(FileEntry& entry)
{
    return AnyMember([&](FileSystemHandler& h) { return h.Exists(entry); });
}

// ---------------------------------------------------------------------------------------------
// FileAccessor

FileAccessor::~FileAccessor()
{
    if (m_Open)
        Close();
}

// Works on its own copy of the entry, so the caller's entry does not receive the handle and may go
// out of scope while the file is open.
bool FileAccessor::Open(const FileEntry& entry, FilePermission permission, uint32_t behaviour)
{
    m_Entry = entry;
    m_Entry.SetHandle(nullptr);
    m_Open = true;
    if (m_Entry.GetAccessorHandler() == nullptr)
        return false;
    return m_Entry.GetAccessorHandler()->Open(m_Entry, permission, behaviour);
}

bool FileAccessor::Open(const char* path, FilePermission permission, uint32_t behaviour)
{
    return Open(FileEntry(path), permission, behaviour);
}

bool FileAccessor::Close()
{
    if (!m_Open)
        return true;
    FileAccessorHandler* h = m_Entry.GetAccessorHandler();
    return h != nullptr ? h->Close(m_Entry) : true;
}

// Assigning an entry drops the handle, so it is carried over separately; without the second line
// the accessor would hold the path but not the locked file.
void FileAccessor::TakeLockedEntry(const FileEntry& entry)
{
    m_Entry = entry;
    m_Entry.SetHandle(entry.GetHandle());
}

// Read and Write carry no position and so continue from where the handle stands; ReadAt and
// WriteAt name theirs. With no handler they all return false, and the byte count is left as the
// caller set it.
bool FileAccessor::Read(uint64_t count, void* buffer, uint64_t* bytesRead)
{
    FileAccessorHandler* h = m_Entry.GetAccessorHandler();
    return h != nullptr && h->Read(m_Entry, count, buffer, bytesRead);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead)
{
    FileAccessorHandler* h = m_Entry.GetAccessorHandler();
    return h != nullptr && h->ReadAt(m_Entry, position, count, buffer, bytesRead);
}

bool FileAccessor::Write(uint64_t count, const void* data, uint64_t* bytesWritten)
{
    FileAccessorHandler* h = m_Entry.GetAccessorHandler();
    return h != nullptr && h->Write(m_Entry, count, data, bytesWritten);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t count, const void* data, uint64_t* bytesWritten)
{
    FileAccessorHandler* h = m_Entry.GetAccessorHandler();
    return h != nullptr && h->WriteAt(m_Entry, position, count, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, FileOrigin origin)
{
    FileAccessorHandler* h = m_Entry.GetAccessorHandler();
    return h != nullptr && h->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Tell()
{
    FileAccessorHandler* h = m_Entry.GetAccessorHandler();
    return h != nullptr ? h->Tell(m_Entry) : 0;
}

bool FileAccessor::SetLength(uint64_t length)
{
    FileAccessorHandler* h = m_Entry.GetAccessorHandler();
    return h != nullptr && h->SetLength(m_Entry, length);
}

uint64_t FileAccessor::Size()
{
    FileAccessorHandler* h = m_Entry.GetAccessorHandler();
    return h != nullptr ? h->Size(m_Entry) : 0;
}

// ---------------------------------------------------------------------------------------------
// File

File::File() {}

File::~File()
{
    if (m_Entry != nullptr || m_Accessor != nullptr)
        Close();
}

// Deletes both objects and clears the pointers, which is how the other methods recognise a closed
// file: they test for null before use.
void File::Release()
{
    PALVO_DELETE(m_Accessor, kMemResource);
    PALVO_DELETE(m_Entry, kMemResource);
    m_Accessor = nullptr;
    m_Entry = nullptr;
    m_Word = 0;
}

bool File::Open(const std::string& path, FilePermission permission, uint32_t flags)
{
    return Open(FileEntry(path.c_str()), permission, flags);
}

// Whatever was open before is closed first, so one File can be used for several files in turn. The
// entry is copied, and reading and writing start at position 0.
bool File::Open(const FileEntry& entry, FilePermission permission, uint32_t flags)
{
    if (m_Accessor != nullptr)
        m_Accessor->Close();
    Release();
    m_Entry = PALVO_NEW(FileEntry, kMemResource, entry);
    m_Accessor = PALVO_NEW(FileAccessor, kMemResource);
    m_Position = 0;
    m_Path = entry.Path();
    // With kRetryOpen there are five tries and a 200 ms pause before each but the first, so a file
    // that stays unavailable blocks the calling thread for at least 800 ms.
    const int attempts = (flags & kRetryOpen) != 0 ? 5 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (m_Accessor->Open(*m_Entry, permission, 0))
            return true;
    }
    Close();
    return false;
}

// The message is put together before Release, which deletes the entry that holds the path. The
// File ends up closed and empty even when the handler reports a failure, so there is nothing to
// try again.
bool File::Close()
{
    bool ok = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        ok = false;
        const std::string message = std::string("Closing file ") + (m_Entry != nullptr ? m_Entry->Path() : "");
        LogDebugMessage(message.c_str(), 0, __FILE__, __LINE__, kLogError, 0, 0);
    }
    Release();
    return ok;
}

// The byte count is the only sign of a short or failed read. The position follows what was really
// read: 40 bytes from position 100 leave it at 140, where the overload without a position
// continues.
uint64_t File::Read(uint64_t position, void* buffer, uint64_t size)
{
    uint64_t bytesRead = 0;
    if (m_Accessor == nullptr)
        return 0;
    m_Accessor->ReadAt(position, size, buffer, &bytesRead);
    m_Position = position + bytesRead;
    return bytesRead;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    return Read(m_Position, buffer, size);
}

// The position moves on by what was written even if that is less than size, in which case the
// result is false.
bool File::Write(const void* buffer, uint64_t size)
{
    uint64_t written = 0;
    if (m_Accessor == nullptr)
        return false;
    m_Accessor->WriteAt(m_Position, size, buffer, &written);
    m_Position += written;
    return written == size;
}

uint64_t File::GetFileLength()
{
    return m_Accessor != nullptr ? m_Accessor->Size() : 0;
}

bool File::Lock(FileLockMode mode)
{
    return m_Entry != nullptr && m_Entry->Lock(mode);
}

// ---------------------------------------------------------------------------------------------
// FileSystem

FileSystem::FileSystem()
{
    m_LocalFileSystem = PALVO_NEW(LocalFileSystemiPhone, kMemFile);
    m_MemoryFileSystem = PALVO_NEW(MemoryFileSystem, kMemFile, "mem:/");
    m_RootHandler = m_LocalFileSystem;
}

// The archive is deleted under kMemFile, so the factory must allocate it with that label. Handlers
// added through Mount are not deleted here and remain the caller's to free.
FileSystem::~FileSystem()
{
    PALVO_DELETE(m_MemoryFileSystem, kMemFile);
    PALVO_DELETE(m_PlayerDataArchive, kMemFile);
    PALVO_DELETE(m_RootChain, kMemFile);
    PALVO_DELETE(m_LocalFileSystem, kMemFile);
}

// Searching from the back lets the newest mount win where two handlers accept the same path. The
// lock is shared, so lookups on several threads do not hold each other up while mounting waits for
// them.
FileSystemHandler* FileSystem::GetHandlerForPath(const char* path)
{
    std::shared_lock<std::shared_mutex> lock(m_MountedLock);
    for (auto it = m_Mounted.rbegin(); it != m_Mounted.rend(); ++it)
        if ((*it)->IsPathHandled(path))
            return *it;
    return m_RootHandler;
}

void FileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return;
    std::unique_lock<std::shared_mutex> lock(m_MountedLock);
    m_Mounted.push_back(handler);
}

// Mount does not look for duplicates, and this removes every occurrence of the handler, so one
// call undoes several mounts. Entries already attached to the handler keep their pointer to it.
void FileSystem::Unmount(FileSystemHandler* handler)
{
    std::unique_lock<std::shared_mutex> lock(m_MountedLock);
    std::erase(m_Mounted, handler);
}

// Hands out a copy of the list, so the caller can walk it without the lock while others mount and
// unmount.
FileSystemHandlerArray FileSystem::GetMountedHandlers() const
{
    std::shared_lock<std::shared_mutex> lock(m_MountedLock);
    return m_Mounted;
}

// Does nothing, without a message, when the archive file is not there. A second archive is
// refused, and a failed factory leaves the root as it was.
void FileSystem::MountPlayerDataArchive(const std::string& dataFolder, const std::string& archivePath)
{
    FileEntry archive(archivePath.c_str());
    if (archive.GetFileSystemHandler() == nullptr || !archive.Exists())
        return;
    if (m_PlayerDataArchive != nullptr)
    {
        ConsolePrintf("Player data archive is already mounted!\n");
        return;
    }
    FileSystemHandler* archiveFileSystem =
        s_PlayerDataArchiveFactory != nullptr ? s_PlayerDataArchiveFactory(dataFolder, archivePath) : nullptr;
    if (archiveFileSystem == nullptr)
    {
        ConsolePrintf("Failed to install Player data archive: %s!\n", archivePath.c_str());  // a line of its own
        return;
    }
    // The chain asks its last member first, so the archive goes in after the local file system and
    // its files take precedence. The chain becomes the root only once both are in it; entries made
    // earlier keep the handler they had.
    m_RootChain = PALVO_NEW(HandlerChain, kMemFile);
    m_RootChain->AddHandler(m_LocalFileSystem);
    m_RootChain->AddHandler(archiveFileSystem);
    m_PlayerDataArchive = archiveFileSystem;
    m_RootHandler = m_RootChain;
}

// Can be called repeatedly, as the handler is added only if it is not in the list. Delete takes it
// out again once it holds only its root, so call this before each new use and do not rely on an
// earlier call.
MemoryFileSystem* FileSystem::MountMemoryFileSystem()
{
    std::unique_lock<std::shared_mutex> lock(m_MountedLock);
    if (std::find(m_Mounted.begin(), m_Mounted.end(), m_MemoryFileSystem) == m_Mounted.end())
        m_Mounted.push_back(m_MemoryFileSystem);
    return m_MemoryFileSystem;
}

std::string FileSystem::GetCurrentDirectory() const
{
    return s_CurrentDirectory;
}

// Returns the previous directory so that the caller can put it back later. A path of kMaxPath
// characters or more is cut.
std::string FileSystem::SetCurrentDirectory(const std::string& path)
{
    std::string previous = s_CurrentDirectory;
    std::strncpy(s_CurrentDirectory, path.c_str(), FileEntry::kMaxPath - 1);
    s_CurrentDirectory[FileEntry::kMaxPath - 1] = '\0';
    return previous;
}

// A path that some mounted handler calls absolute is returned as it is; otherwise the local file
// system completes it. The inner block gives up the lock before that call.
std::string FileSystem::ToAbsolutePath(const char* path)
{
    {
        std::shared_lock<std::shared_mutex> lock(m_MountedLock);
        for (auto it = m_Mounted.rbegin(); it != m_Mounted.rend(); ++it)
            if ((*it)->IsAbsolutePath(path))
                return path;
    }
    return m_LocalFileSystem->ToAbsolutePath(path);
}

bool FileSystem::IsAbsolutePath(const char* path)
{
    {
        std::shared_lock<std::shared_mutex> lock(m_MountedLock);
        for (auto it = m_Mounted.rbegin(); it != m_Mounted.rend(); ++it)
            if ((*it)->IsAbsolutePath(path))
                return true;
    }
    return m_LocalFileSystem->IsAbsolutePath(path);
}

bool FileSystem::Enumerate(const char* path, FileSystemEntryArray& out, uint32_t recursive, uint32_t flags)
{
    FileEntry entry(path);
    if (entry.GetFileSystemHandler() == nullptr)
        return false;
    uint32_t counter = 0;
    return entry.GetFileSystemHandler()->Enumerate(entry, out, recursive, counter, flags);
}

bool FileSystem::Delete(const char* path, bool recursive)
{
    FileEntry entry(path);
    return Delete(entry, recursive);
}

// Unmount takes the list lock exclusively, so this must not be called with that lock held.
// Emptying the memory file system also takes it out of the path lookup.
bool FileSystem::Delete(FileEntry& entry, bool recursive)
{
    FileSystemHandler* handler = entry.GetFileSystemHandler();
    if (handler == nullptr)
        return false;
    const bool ok = handler->Delete(entry, recursive);
    if (handler == m_MemoryFileSystem && m_MemoryFileSystem->HoldsOnlyRoot())
        Unmount(m_MemoryFileSystem);
    return ok;
}

std::string FileSystem::GetApplicationContentsPath()
{
    return m_LocalFileSystem->GetApplicationContentsPath();
}

std::string FileSystem::GetLastErrorText()
{
    return m_LocalFileSystem->GetLastErrorText();
}

void FileSystem::SetPlayerDataFolder(const std::string& path)
{
    // Kept in normal form: "./Data", "x//Data" and "x/../y/Data" must name the folder that the
    // data archive is mounted on and that paths are checked against.
    m_DataFolder = path.empty() ? path : NormalizePathName(path);
    // The bundle path is the parent of the data folder and is set along with it, so the two change
    // together; an empty folder clears both.
    PalvoSetBundlePath(m_DataFolder.empty() ? std::string() : GetParentPath(m_DataFolder));
}

void FileSystem::ClearPlayerDataFolder()
{
    m_DataFolder.clear();
    PalvoSetBundlePath(std::string());
}

void CreateFileSystem()
{
    if (s_FileSystem == nullptr)
        s_FileSystem = PALVO_NEW(FileSystem, kMemFile);
}

// The next GetFileSystem call after this creates a fresh FileSystem, without the mounts, the
// archive or the data folder of the old one.
void DestroyFileSystem()
{
    PALVO_DELETE(s_FileSystem, kMemFile);
    s_FileSystem = nullptr;
}

FileSystem* GetFileSystemPtr()
{
    return s_FileSystem;
}

// Creates the FileSystem on first use, so an entry can be made from a path before CreateFileSystem
// has been called. GetFileSystemPtr is the way to look without creating.
FileSystem& GetFileSystem()
{
    CreateFileSystem();
    return *s_FileSystem;
}

void SetPlayerDataFolder(const std::string& path)
{
    GetFileSystem().SetPlayerDataFolder(path);
}

// Does not go through GetFileSystem, which would create a FileSystem just to clear an empty
// folder.
void ClearPlayerDataFolder()
{
    if (s_FileSystem != nullptr)
        s_FileSystem->ClearPlayerDataFolder();
}

void MountPlayerDataArchive(FileSystem& fileSystem, const std::string& dataFolder, const std::string& archivePath)
{
    fileSystem.MountPlayerDataArchive(dataFolder, archivePath);
}

// ---------------------------------------------------------------------------------------------
// Free functions

bool FileExists(const std::string& path)
{
    FileEntry entry(ResolveAbsolutePath(path).c_str());
    return entry.Exists() && !entry.IsDirectory();
}

bool IsDirectoryCreated(const std::string& path)
{
    FileEntry entry(ResolveAbsolutePath(path).c_str());
    return entry.DirectoryExists();
}

bool IsAbsoluteFilePath(const std::string& path)
{
    return GetFileSystem().IsAbsolutePath(path.c_str());
}

std::string ResolveAbsolutePath(const std::string& path)
{
    return GetFileSystem().ToAbsolutePath(path.c_str());
}

// True means that the folder exists afterwards, whoever made it. If a file already has that name
// the result is false and nothing is logged; the message is kept for a create that failed.
bool CreateDirectory(const std::string& path)
{
    const std::string absolute = ResolveAbsolutePath(path);
    FileEntry entry(absolute.c_str());
    if (entry.Exists())
        return entry.IsDirectory();
    // Another process or thread may make the folder between the look and the create.
    if (entry.CreateDirectory() || entry.IsDirectory())
        return true;
    ConsolePrintf("CreateDirectory '%s' failed: %s\n", absolute.c_str(), GetFileSystem().GetLastErrorText().c_str());
    return false;
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return GetFileSystem().Delete(path.c_str(), true);
}

int64_t GetFileLength(const std::string& path)
{
    FileEntry entry(path.c_str());
    return static_cast<int64_t>(entry.GetFileLength());
}

bool SetFileFlags(const std::string& path, uint32_t mask, uint32_t bits)
{
    FileEntry entry(path.c_str());
    return entry.SetFileFlags(mask, bits);
}

bool IsFileInUse(const std::string& path)
{
    FileEntry entry(path.c_str());
    return entry.IsInUse();
}

// Adds full paths to the set without clearing it. The result is true even if the folder is missing
// or empty, so callers have to look at the set.
bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& paths)
{
    FileSystemEntryArray items;
    GetFileSystem().Enumerate(path.c_str(), items, 0, 0);
    for (const FileSystemEntry& item : items)
        paths.insert(item.Path());
    return true;
}

// On failure out is left empty, never with part of the file. An empty file is a success and also
// leaves it empty, so only the result tells the two apart.
bool ReadStringFromFile(std::string* out, const std::string& path)
{
    FileEntry entry(path.c_str());
    const uint64_t size = entry.GetFileLength();
    FileAccessor accessor;
    if (!accessor.Open(entry, kReadPermission))
    {
        out->clear();
        return false;
    }
    out->resize(size);
    if (size == 0)
        return true;
    uint64_t bytesRead = 0;
    if (!accessor.ReadAt(0, size, out->data(), &bytesRead) || bytesRead != size)
    {
        out->clear();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, uint64_t size, const std::string& path)
{
    FileAccessor accessor;
    if (!accessor.Open(path.c_str(), kWritePermission))
        return false;
    uint64_t written = 0;
    const bool ok = accessor.Write(size, data, &written);
    accessor.Close();
    return ok;
}

bool ReadFromFile(const std::string& path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor accessor;
    if (!accessor.Open(path.c_str(), kReadPermission))
        return false;
    uint64_t bytesRead = 0;
    const bool ok = accessor.ReadAt(position, size, buffer, &bytesRead);
    accessor.Close();
    return ok;
}

void SetCurrentDirectory(const std::string& path)
{
    GetFileSystem().SetCurrentDirectory(path);
}

void ResetCurrentDirectory()
{
    GetFileSystem().SetCurrentDirectory(std::string());
}

bool IsDirectory(const std::string& path)
{
    FileEntry entry(path.c_str());
    return entry.IsDirectory();
}

bool PathIsDirectory(const std::string& path)
{
    return IsDirectory(path);
}

bool CreateFolder(const std::string& path)
{
    FileEntry entry(ResolveAbsolutePath(path).c_str());
    if (entry.Exists())
        return entry.IsDirectory();
    // True when the folder exists afterwards, also when someone else made it meanwhile.
    return entry.CreateDirectory() || entry.IsDirectory();
}

// Like GetFolderContentsAtPath, but collects just the last component of each path.
bool GetDirectoryContents(const std::string& path, std::set<std::string>& names)
{
    FileSystemEntryArray items;
    GetFileSystem().Enumerate(path.c_str(), items, 0, 0);
    for (const FileSystemEntry& item : items)
        names.insert(item.entry.GetLastPathComponent());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Copy and the guarded move

bool CopyFileByStreaming(FileEntry& source, FileEntry& destination)
{
    FileAccessor in;
    FileAccessor out;
    if (!in.Open(source, kReadPermission) || !out.Open(destination, kWritePermission))
        return false;
    const uint64_t size = in.Size();
    // Opening the destination for writing was all an empty file needs, and a chunk of 0 bytes
    // would be no use to the loop.
    if (size == 0)
        return out.Close();
    const uint64_t chunk = size < kCopyChunkSize ? size : kCopyChunkSize;
    void* buffer = PALVO_MALLOC(kMemTempAlloc, chunk);
    uint64_t total = 0;
    bool ok = true;
    while (total < size)
    {
        uint64_t bytesRead = 0;
        // Reading nothing before size is reached means the source ended early. Counting that as a
        // failure also keeps the loop from running forever. Normally 150,000 bytes arrive as
        // 65,536, 65,536 and 18,928.
        if (!in.Read(chunk, buffer, &bytesRead) || bytesRead == 0)
        {
            ok = false;
            break;
        }
        uint64_t written = 0;
        if (!out.Write(bytesRead, buffer, &written))
        {
            ok = false;
            break;
        }
        total += written;
    }
    PALVO_FREE(kMemTempAlloc, buffer);
    // A close that fails makes the whole copy fail, since a caller that moves a file deletes the
    // source on the strength of this result.
    const bool closed = out.Close();
    return ok && closed;
}

namespace
{
// Copies a file or, by recursion, a folder tree. It stops at the first failure and leaves what it
// has copied so far, so cleaning up is the caller's task, as in MoveByCopy.
bool CopyEntries(FileEntry& source, FileEntry& destination, uint32_t flags)
{
    if ((flags & kCopyReplaceExisting) != 0)
        GetFileSystem().Delete(destination, true);
    if (source.GetFileSystemHandler() == nullptr || destination.GetFileSystemHandler() == nullptr)
        return false;
    if (source.IsDirectory())
    {
        // The result is not looked at, because the folder may already be there when nothing was
        // deleted first; if it is really missing, copying the items into it fails.
        destination.CreateDirectory();
        FileSystemEntryArray items;
        uint32_t counter = 0;
        source.GetFileSystemHandler()->Enumerate(source, items, 0, counter, 0);
        for (FileSystemEntry& item : items)
        {
            FileEntry from(item.Path());
            FileEntry to(JoinPath(destination.Path(), item.entry.GetLastPathComponent()).c_str());
            // Items replace what is in their way whatever flags the caller gave: those apply to
            // the top level only. Without kCopyReplaceExisting a folder is therefore merged into
            // an existing one, file by file.
            if (!CopyEntries(from, to, kCopyReplaceExisting))
                return false;
        }
        return true;
    }
    // One handler for both ends can copy in its own way; two different ones can only meet through
    // a buffer.
    if (SameHandlers(source, destination))
        return source.GetFileSystemHandler()->CopyFile(source, destination);
    return CopyFileByStreaming(source, destination);
}

// The outcome is reported on the source entry, so callers look at its error to decide whether a
// copy is worth trying.
bool TryMoveFile(FileEntry& source, FileEntry& destination)
{
    if (!SameHandlers(source, destination))
    {
        source.SetError(kFileCrossDevice);
        return false;
    }
    return source.GetFileSystemHandler()->MoveFile(source, destination);
}

// These two errors say that moving in place is impossible, not that something went wrong with the
// files, so a copy may still succeed. Any other error ends the move.
bool MayCopyInstead(FileError error)
{
    return error == kFileCrossDevice || error == kFileNotSupported;
}

// All three strings are passed on whatever the format holds; printf ignores surplus arguments, so
// c may stay null for formats with two %s. kRollbackMessage has three and needs it.
void LogMoveError(const char* format, int mode, const char* a, const char* b, const char* c = nullptr)
{
    const std::string message = FormatString(format, a, b, c);
    LogDebugMessage(message.c_str(), 0, __FILE__, __LINE__, mode, 0, 0);
}

const char* const kCleanupMessage = "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.";
const char* const kRollbackMessage = "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'";

// Copies first and deletes the source last, so that until the copy is complete the source is
// untouched. A failed copy is removed from the destination again.
bool MoveByCopy(FileEntry& source, FileEntry& destination, uint32_t flags)
{
    if (!CopyEntries(source, destination, flags))
    {
        if (!GetFileSystem().Delete(destination, true))
            LogMoveError(kCleanupMessage, kLogError, source.Path(), destination.Path());
        return false;
    }
    if (!source.IsDirectory())
    {
        // If the source file cannot be deleted, the copy is removed instead, so the failed move
        // does not leave the file in both places.
        if (GetFileSystem().Delete(source, false))
            return true;
        if (!GetFileSystem().Delete(destination, false))
            LogMoveError(kCleanupMessage, kLogError, source.Path(), destination.Path());
        return false;
    }

    // Deleting a tree can fail halfway. Renaming it first makes the source path disappear in one
    // step and leaves the deletion to work on the renamed tree.
    FileEntry aside(AppendFileExtension(source.Path(), "tmp").c_str());
    bool setAside = TryMoveFile(source, aside);
    if (!setAside && !MayCopyInstead(source.GetError()))
    {
        if (!GetFileSystem().Delete(destination, true))
            LogMoveError(kCleanupMessage, kLogError, source.Path(), destination.Path());
        return false;
    }
    // When the handler cannot rename, the source is deleted where it stands. An error of another
    // kind has already ended the move above, with the source still complete.
    FileEntry& toDelete = setAside ? aside : source;
    if (GetFileSystem().Delete(toDelete, true))
        return true;
    // By now part of the source may be gone, so it is filled up again from the finished copy. The
    // deletion's error goes onto source first, as toDelete may be the renamed entry. If even this
    // fails, the destination is the full copy left, and the message names it as the backup.
    source.SetError(toDelete.GetError());
    if (!CopyEntries(destination, source, 0))
        LogMoveError(kRollbackMessage, kLogError | kLogFatal, source.Path(), destination.Path(), destination.Path());
    return false;
}
}

bool CopyFileOrDirectory(const std::string& source, const std::string& destination, uint32_t flags)
{
    FileEntry from(source.c_str());
    FileEntry to(destination.c_str());
    return CopyEntries(from, to, flags);
}

// Tries a plain move first and copies only if the error allows it. With kMoveKeepBackup an
// existing destination is put aside before the copy and brought back if the copy fails.
bool MoveFileOrDirectory(const std::string& sourcePath, const std::string& destinationPath, uint32_t flags)
{
    FileEntry source(sourcePath.c_str());
    FileEntry destination(destinationPath.c_str());
    if (TryMoveFile(source, destination))
        return true;
    if (!MayCopyInstead(source.GetError()))
        return false;

    FileEntry backup(AppendFileExtension(destination.Path(), "bak").c_str());
    bool haveBackup = false;
    // The low two bits of flags are compared as one value, so kMoveKeepBackup must be the whole of
    // it; higher bits do not matter here.
    if ((flags & 3u) == kMoveKeepBackup && destination.Exists())
    {
        // Without a backup nothing has been changed yet, so the move can simply stop here.
        if (!TryMoveFile(destination, backup))
            return false;
        haveBackup = true;
        backup.SetFileFlags(kFileFlagDontBackup | kFileFlagTemporary | kFileFlagExcludeFromBackup, kFileFlagDontBackup | kFileFlagTemporary);
    }

    if (MoveByCopy(source, destination, flags))
    {
        // The files have arrived at this point, so a backup that cannot be deleted is logged and
        // the move still counts as done.
        if (haveBackup && !GetFileSystem().Delete(backup, true))
            LogMoveError("Unable to delete backup after file move operation from '%s' to '%s'.", kLogError, source.Path(), destination.Path());
        return true;
    }
    // The old destination returns to its place under its own name. If that fails, the message
    // tells where the backup is, since it is then the remaining copy of the old data.
    if (haveBackup && !TryMoveFile(backup, destination))
        LogMoveError(kRollbackMessage, kLogError | kLogFatal, source.Path(), destination.Path(), backup.Path());
    return false;
}
