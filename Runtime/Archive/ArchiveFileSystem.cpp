/*
 * Serves the nodes of mounted archives as read-only files below a root path. Mounting opens a
 * reader and copies its nodes into one sorted table, keyed by mount prefix plus node path. Lookups
 * strip the root from a path and search that table. Opening an entry creates an ArchiveReadFile
 * with its own copy of the node and its own reference on the reader, so reads go to the reader
 * without the table. The mutex guards the tables, and the root is fixed once the constructor ends.
 * A static initialiser registers the factory for the player data archive.
 */
#include "Runtime/Archive/ArchiveFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The cast is unchecked, so the handle has to be one that Open stored. It is null after Close.
ArchiveReadFile* FileOf(FileEntry& entry)
{
    return static_cast<ArchiveReadFile*>(entry.GetHandle());
}

// An empty prefix matches every text, which Enumerate relies on to walk the whole table from the
// root.
bool Starts(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The caller owns the returned file system. On failure it is deleted again and the result is null.
FileSystemHandler* CreatePlayerDataArchiveFileSystem(const std::string& dataFolder, const std::string& archivePath)
{
    ArchiveFileSystem* archive = PALVO_NEW(ArchiveFileSystem, kMemFile, dataFolder.c_str());
    std::string failure;
    if (!archive->MountWholeArchive(archivePath.c_str(), failure))
    {
        // Said here, naming the archive: the files it holds are only missed later.
        ConsolePrintf("The player data archive '%s' cannot be used: %s.\n", archivePath.c_str(), failure.c_str());
        PALVO_DELETE(archive, kMemFile);
        return nullptr;
    }
    return archive;
}

// The file system below mounts the player data archive through this; a plain pointer, so it is
// set before any initialiser that could mount one runs.
const bool s_PlayerDataArchiveFactorySet = (SetPlayerDataArchiveFactory(&CreatePlayerDataArchiveFileSystem), true);
}

// ---------------------------------------------------------------------------------------------
// ArchiveReadFile

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode& node) : m_Reader(reader), m_Node(node)
{
    // Keeps the reader for as long as the file is open, whatever happens to the mount; the
    // destructor gives the reference back.
    m_Reader->AddRef();
}

ArchiveReadFile::~ArchiveReadFile()
{
    ArchiveStorageReader::Cursor cursor = m_Cursor.exchange({});
    // The cursor belongs to the reader, so it is ended before the reference is released.
    m_Reader->EndCursor(cursor);
    m_Reader->Release();
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    // Also keeps the subtraction below from wrapping. A position equal to the size passes and asks
    // for zero bytes.
    if (position > m_Node.size)
        return false;
    uint64_t count = 0;
    ArchiveStorageReader::Cursor cursor = m_Cursor.exchange({});
    // The request is clipped to the node: with a size of 100, reading 50 bytes at 90 asks for 10,
    // so the bytes of the next node in the data space are not returned.
    const bool ok = m_Reader->Read(m_Node.offset + position, std::min(size, m_Node.size - position), buffer, &count, &cursor);
    // One left by another thread's read meanwhile is given back.
    cursor = m_Cursor.exchange(cursor);
    m_Reader->EndCursor(cursor);
    // Positioned reads move the file position too, which is how Read advances. After a failure it
    // stays at the start of the attempted read.
    m_Position = ok ? position + count : position;
    if (bytesRead != nullptr)
        *bytesRead = count;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

// An offset from the end counts backwards: in a node of 100 bytes, 10 from kEnd is position 90. A
// negative offset from the current position works through unsigned wrap-around, so 50 with -20
// gives 30. Going below zero wraps to a huge value, which the range check refuses along with the
// end position itself. A refused seek leaves the position unchanged.
bool ArchiveReadFile::Seek(int64_t offset, FileOrigin origin)
{
    uint64_t target;
    if (origin == kEnd)
        target = m_Node.size - static_cast<uint64_t>(offset);
    else if (origin == kCurrent)
        target = m_Position + static_cast<uint64_t>(offset);
    else
        target = static_cast<uint64_t>(offset);
    if (target >= m_Node.size)
        return false;
    m_Position = target;
    return true;
}

// ---------------------------------------------------------------------------------------------
// ArchiveFileSystem

ArchiveFileSystem::ArchiveFileSystem(const char* root) : m_Root(root != nullptr ? root : "")
{
    // The root is kept in normal form ("Data", not "x/../Data/" or "./Data"): paths that reach
    // it are compared in that form too.
    if (!m_Root.empty())
        m_Root = NormalizePathName(m_Root);
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // Releases the readers that were mounted by path. Those from AddReader are not in this table
    // and stay with their caller.
    for (auto& mounted : m_ArchivePaths)
        mounted.second->Release();
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountPrefix)
{
    ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
    if (reader->Open(archivePath) != kArchiveReadOK)
    {
        reader->Release();
        return false;
    }
    return MountOpenedReader(archivePath, mountPrefix, reader);
}

// Checks in stages: the reader must open the file, the file must be as long as its header
// declares, and the blocks must end within that declared size. Every failing path sets the reason
// and leaves nothing mounted.
bool ArchiveFileSystem::MountWholeArchive(const char* archivePath, std::string& failure)
{
    FileEntry entry(archivePath);
    const unsigned long long length = entry.Exists() ? static_cast<unsigned long long>(entry.GetFileLength()) : 0ull;
    ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
    const int result = reader->Open(archivePath);
    if (result != kArchiveReadOK)
    {
        struct stat st;
        // Causes are tried from the most basic up, so an unreadable file is not reported as a
        // damaged one. The errno used in the message is the one access has just set.
        if (::access(archivePath, R_OK) != 0)
            failure = FormatString("it cannot be read: %s", std::strerror(errno));
        else if (::stat(archivePath, &st) == 0 && !S_ISREG(st.st_mode))
            failure = "it is not a regular file";  // a FIFO or device has no length to tell
        else if (result == kArchiveReadTruncated)
            failure = FormatString("it is truncated: its header and directory do not fit in its %llu bytes", length);
        else
            failure = FormatString("it is no archive this player reads (%llu bytes)", length);
        reader->Release();
        return false;
    }
    // The header gives the whole archive's size: the nodes past the cut would read as damaged
    // files, blamed on themselves.
    const unsigned long long declared = reader->GetHeader().totalSize;
    if (declared > length)
    {
        failure = FormatString("it is truncated: its header gives %llu bytes, %llu are there", declared, length);
        reader->Release();
        return false;
    }
    // A declared size short of where the blocks end is a damaged header as much as a long one.
    uint64_t blocksEnd = reader->GetDataOffset();
    // With data starting at byte 100 and blocks of 50 and 70 compressed bytes, the blocks end at
    // 220, so a declared size of 200 is refused. Bytes left over after the last block are
    // accepted.
    for (const ArchiveBlockInfo& block : reader->GetBlocks())
        blocksEnd += block.compressedSize;
    if (blocksEnd > declared)
    {
        failure = FormatString("its header gives %llu bytes, yet its blocks end at byte %llu", declared,
                               static_cast<unsigned long long>(blocksEnd));
        reader->Release();
        return false;
    }
    // A refused mount has already released the reader, so releasing it here as well would drop one
    // reference too many.
    if (!MountOpenedReader(archivePath, nullptr, reader))
    {
        failure = "it is mounted already";
        return false;
    }
    return true;
}

bool ArchiveFileSystem::MountOpenedReader(const char* archivePath, const char* mountPrefix, ArchiveStorageReader* reader)
{
    // Set before the nodes are added, since the prefix becomes part of their keys.
    reader->SetMountPrefix(mountPrefix != nullptr ? mountPrefix : "");
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Archive paths are compared as they are spelled. The insertion fails for a path already
    // present and leaves the earlier mount untouched.
    if (!m_ArchivePaths.emplace(archivePath, reader).second)
    {
        reader->Release();
        return false;
    }
    AddReaderLocked(reader);
    return true;
}

bool ArchiveFileSystem::AddReader(ArchiveStorageReader* reader)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    AddReaderLocked(reader);
    return true;
}

// The caller must hold m_Mutex, which is not recursive. When two readers give the same key, the
// one added later replaces the earlier node.
void ArchiveFileSystem::AddReaderLocked(ArchiveStorageReader* reader)
{
    m_Readers.push_back(reader);
    for (const ArchiveNode& node : reader->GetNodes())
        m_Nodes[reader->GetMountPrefix() + node.path] = MountedNode{reader, node};
}

// Succeeds for a reader that was not added, too. It does not release the reader, and files already
// open go on reading through their own reference.
bool ArchiveFileSystem::RemoveReader(ArchiveStorageReader* reader)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = std::find(m_Readers.begin(), m_Readers.end(), reader);
    if (it == m_Readers.end())
        return true;
    for (const ArchiveNode& node : reader->GetNodes())
        m_Nodes.erase(reader->GetMountPrefix() + node.path);
    m_Readers.erase(it);
    return true;
}

bool ArchiveFileSystem::HasReaders()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return !m_Readers.empty();
}

// Matches at a folder boundary: the root "Data" accepts "Data" and "Data/level0" but not
// "Database". The last test serves a root that itself ends in a slash.
bool ArchiveFileSystem::StartsWithRoot(const std::string& path) const
{
    return !m_Root.empty() && path.compare(0, m_Root.size(), m_Root) == 0 &&
           (path.size() == m_Root.size() || path[m_Root.size()] == '/' || m_Root.back() == '/');
}

// With the root "Data", "Data/level0" gives "level0", and a path that does not begin with the root
// comes back whole. At most one slash is removed, so "Data//level0" gives "/level0", which Find
// then retries in normal form.
std::string ArchiveFileSystem::RelativePath(const char* path) const
{
    const char* rest = path;
    if (std::strncmp(rest, m_Root.c_str(), m_Root.size()) == 0)
        rest += m_Root.size();
    if (*rest == '/')
        ++rest;
    return rest;
}

// The caller must hold m_Mutex. The result points into the node table, so it must not be used once
// the lock is released.
const ArchiveFileSystem::MountedNode* ArchiveFileSystem::Find(const char* path) const
{
    // Node paths match exactly; a path that spells the root or its folders another way
    // ("Data//level0", "x/../Data/level0") is looked up in normal form.
    auto it = m_Nodes.find(RelativePath(path));
    if (it == m_Nodes.end())
    {
        const std::string normal = NormalizePathName(path);
        if (StartsWithRoot(normal))
            it = m_Nodes.find(RelativePath(normal.c_str()));
    }
    return it != m_Nodes.end() ? &it->second : nullptr;
}

bool ArchiveFileSystem::Open(FileEntry& entry, FilePermission permission, uint32_t)
{
    if (permission != kReadPermission)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    const MountedNode* mounted = Find(entry.Path());
    if (mounted == nullptr)
        return false;
    // The node is copied and the reader referenced while the lock is held, so a removal on another
    // thread cannot come in between.
    entry.SetHandle(PALVO_NEW(ArchiveReadFile, kMemFile, mounted->reader, mounted->node));
    entry.SetHandlers(this, this);
    return true;
}





bool ArchiveFileSystem::Close(FileEntry& entry)
{
    ArchiveReadFile* file = FileOf(entry);
    if (file == nullptr)
        return false;
    // Deleting the file ends its cursor and drops its reference on the reader.
    PALVO_DELETE(file, kMemFile);
    entry.SetError(kFileOK);
    entry.SetHandle(nullptr);
    return true;
}



// An open file answers from its own node, without a lock or a lookup. A missing path gives 0, just
// as an empty node does.
uint64_t ArchiveFileSystem::Size(FileEntry& entry)
{
    if (ArchiveReadFile* file = FileOf(entry))
        return file->Size();
    std::lock_guard<std::mutex> lock(m_Mutex);
    const MountedNode* mounted = Find(entry.Path());
    return mounted != nullptr ? mounted->node.size : 0;
}

// Looser than IsAbsolutePath: the root may stand anywhere in the path, so "/x/Data/level0" is
// handled for the root "Data".
bool ArchiveFileSystem::IsPathHandled(const char* path)
{
    return std::strstr(path, m_Root.c_str()) != nullptr || NormalizePathName(path).find(m_Root) != std::string::npos;
}

std::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    return m_Root + "/" + path;
}

// Absolute here means beginning with this file system's root, not with a slash.
bool ArchiveFileSystem::IsAbsolutePath(const char* path)
{
    return std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0 || StartsWithRoot(NormalizePathName(path));
}

// The parent is filled in even when the answer is false, which means that the parent is not a
// mounted node itself.
bool ArchiveFileSystem::GetParentDirectory(const char* path, std::string& parent)
{
    parent = GetParentPath(path);
    std::lock_guard<std::mutex> lock(m_Mutex);
    return Find(parent.c_str()) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FileEntry& entry)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const MountedNode* mounted = Find(entry.Path());
    return mounted != nullptr && (mounted->node.flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystem::MoveFile(FileEntry& source, FileEntry&)
{
    source.SetError(kFileNotSupported);
    return false;
}

bool ArchiveFileSystem::Exists(FileEntry& entry)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return Find(entry.Path()) != nullptr;
}

// Relies on the table's sorted order, in which keys sharing a prefix are adjacent. The walk starts
// at the folder's own node and ends at the first key without the prefix. An unknown folder gives
// false, while a known one with no children gives true and adds nothing.
bool ArchiveFileSystem::Enumerate(FileEntry& entry, FileSystemEntryArray& out, uint32_t recursive, uint32_t&, uint32_t flags)
{
    std::string relative = RelativePath(entry.Path());
    const bool absolute = IsAbsolutePath(entry.Path());
    if (!relative.empty() && relative.back() == '/')
        relative.pop_back();

    std::lock_guard<std::mutex> lock(m_Mutex);
    NodeTable::const_iterator it = m_Nodes.begin();
    size_t childStart = 0;
    if (!relative.empty())
    {
        it = m_Nodes.find(relative);
        if (it == m_Nodes.end())
            return false;
        ++it;
        // The index where a child's name begins: for "dir" it is 4, just past the slash in
        // "dir/a".
        childStart = relative.size() + 1;
    }
    for (; it != m_Nodes.end() && Starts(it->first, relative); ++it)
    {
        const std::string& key = it->first;
        // "dir-x" sorts between "dir" and "dir/a" but is no child of "dir".
        if (childStart != 0 && key[relative.size()] != '/')
            continue;
        // Without recursion, a further slash marks a deeper node: "dir/a" is kept and "dir/a/b" is
        // passed over.
        if (!recursive && key.find('/', childStart) != std::string::npos)
            continue;
        const bool isDirectory = (it->second.node.flags & kArchiveNodeDirectory) != 0;
        if ((flags & kSkipDirectories) && isDirectory)
            continue;
        if ((flags & kSkipFiles) && !isDirectory)
            continue;
        if (flags & kSkipDotNames)
        {
            const size_t slash = key.rfind('/');
            // Tests the last component alone, so a recursive walk still lists "dir/.x/a" although
            // it passes over "dir/.x".
            if (key[slash == std::string::npos ? 0 : slash + 1] == '.')
                continue;
        }
        FileSystemEntry record;
        // Results are spelled as the request was: with the root if the entry's path had it,
        // otherwise relative to it.
        const std::string path = absolute ? m_Root + "/" + key : key;
        std::strncpy(record.entry.PathBuffer(), path.c_str(), FileEntry::kMaxPath - 1);
        // strncpy writes no terminator when the path fills the buffer, so one is set here; longer
        // paths are cut.
        record.entry.PathBuffer()[FileEntry::kMaxPath - 1] = '\0';
        record.isDirectory = isDirectory;
        out.push_back(record);
    }
    return true;
}
