/*
 * Keeps files and directories as nodes in one sorted map from path key to node; a directory is a
 * node without data, and its contents are the keys that begin with its own key plus '/'. Path
 * operations turn the entry's path into a key with MakeKey() and use the map under m_Mutex. Open()
 * ties a MemoryFile to the node's data and stores it as the entry's handle, which SetLength() and
 * Size() use until Close() deletes it. The node's state tells whether a writer is active, and it
 * bars further opens and moves onto that file.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

namespace
{
MemoryFile* MemoryFileOf(FileEntry& entry)
{
    return static_cast<MemoryFile*>(entry.GetHandle());
}

// A backslash counts only when there is no '/': "a\b/c" gives "c", but "a/b\c" gives "b\c". The
// result points into path, which must not be null, and is empty when path ends in the separator.
const char* LastComponent(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = std::strrchr(path, '\\');
    return backslash != nullptr ? backslash + 1 : path;
}
}

MemoryFileSystem::MemoryFileSystem(const char* root) : m_Root(root != nullptr ? root : "")
{
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
    // The root directory has the empty key. HoldsOnlyRoot() counts on this node being present, so
    // Delete() and MoveFile() refuse that key.
    m_Nodes[std::string()] = PALVO_NEW(Node, kMemFile);
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& item : m_Nodes)
    {
        if (item.second->data != nullptr)
            item.second->data->Release();
        PALVO_DELETE(item.second, kMemFile);
    }
}

// Brings different spellings of a path to one key: when the prefix skip leaves "Data/A.TXT/", the
// key is "data/a.txt". One trailing '/' goes, and just the letters A to Z are lowered. It reads
// only m_Root, so callers may use it before taking the lock.
std::string MemoryFileSystem::MakeKey(const char* path) const
{
    const char* rest = SkipPathPrefix(path, m_Root.c_str(), m_Root.size(), false);
    std::string key(rest);
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& key)
{
    auto it = m_Nodes.find(key);
    return it != m_Nodes.end() ? it->second : nullptr;
}

// The caller holds m_Mutex and has checked that the key is free, as an existing node would be
// replaced in the map without being freed. Parent directories are not created.
MemoryFileSystem::Node* MemoryFileSystem::CreateFileNode(const std::string& key)
{
    Node* node = PALVO_NEW(Node, kMemFile);
    node->data = PALVO_NEW(MultiBlocksMemoryFileData, kMemFile, kMemFile, MultiBlocksMemoryFileData::kDefaultBlockSize);
    m_Nodes[key] = node;
    return node;
}

// The caller holds m_Mutex. The iterator is dead afterwards, while iterators to other entries stay
// valid, which the loop in Delete() needs.
void MemoryFileSystem::FreeNode(NodeMap::iterator it)
{
    if (it->second->data != nullptr)
        it->second->data->Release();
    PALVO_DELETE(it->second, kMemFile);
    m_Nodes.erase(it);
}

bool MemoryFileSystem::HoldsOnlyRoot()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Nodes.size() == 1;
}

// ---------------------------------------------------------------------------------------------
// Open files

bool MemoryFileSystem::Open(FileEntry& entry, FilePermission permission, uint32_t)
{
    MemoryFile* file = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        const std::string key = MakeKey(entry.Path());
        Node* node = Find(key);
        if (permission == kReadPermission)
        {
            // Reading is refused while the file is open for writing. A directory passes this test
            // with null data, and the IsOpen() check below settles the result.
            if (node != nullptr && !(node->data != nullptr && node->state == kOpenForWriting))
            {
                node->state = kOpenForReading;
                file = PALVO_NEW(MemoryFile, kMemFile, kMemFile, node->data, kReadPermission);
            }
        }
        else
        {
            if (node == nullptr)
                node = CreateFileNode(key);
            // A directory, or a file that already has a writer, leaves file null, and Open() then
            // returns false without setting an error.
            if (node->data != nullptr && node->state != kOpenForWriting)
            {
                node->state = kOpenForWriting;
                file = PALVO_NEW(MemoryFile, kMemFile, kMemFile, node->data, permission);
                bool ok = true;
                // Plain writing empties the file and appending starts at its end; other
                // permissions leave the contents alone.
                if (permission == kWritePermission)
                    ok = file->SetLength(0);
                else if (permission == kAppendPermission)
                    ok = file->Seek(0, kEnd);
                if (!ok)
                    file->Close();
            }
        }
    }
    if (file == nullptr)
        return false;
    // Also catches a file closed above after a failed SetLength() or Seek(). The entry receives
    // the handle only after this check.
    if (!file->IsOpen())
    {
        PALVO_DELETE(file, kMemFile);
        entry.SetError(kFileIOError);
        return false;
    }
    entry.SetHandle(file);
    entry.SetHandlers(this, this);
    return true;
}





bool MemoryFileSystem::Close(FileEntry& entry)
{
    MemoryFile* file = MemoryFileOf(entry);
    if (file == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The file is deleted first, so that its reference to the data is gone when the count is read
    // below. A count of 1 then means that the node is the last holder and no other open file
    // remains.
    PALVO_DELETE(file, kMemFile);
    entry.SetHandle(nullptr);
    entry.SetError(kFileOK);
    if (Node* node = Find(MakeKey(entry.Path())))
        if (node->data == nullptr || node->data->GetRefCount() == 1)
            node->state = kClosed;
    return true;
}



bool MemoryFileSystem::SetLength(FileEntry& entry, uint64_t length)
{
    MemoryFile* file = MemoryFileOf(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t MemoryFileSystem::Size(FileEntry& entry)
{
    if (MemoryFile* file = MemoryFileOf(entry))
        return file->Size();
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Node* node = Find(MakeKey(entry.Path()));
    return node != nullptr && node->data != nullptr ? node->data->GetSize() : 0;
}

// ---------------------------------------------------------------------------------------------
// Paths

bool MemoryFileSystem::IsPathHandled(const char* path)
{
    return path != nullptr && std::strstr(path, m_Root.c_str()) != nullptr;
}

std::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    return JoinPath(m_Root, path != nullptr ? path : "");
}

bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

bool MemoryFileSystem::GetParentDirectory(const char* path, std::string& parent)
{
    parent = GetParentPath(path);
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return Find(MakeKey(parent.c_str())) != nullptr;
}

const char* MemoryFileSystem::GetLastPathComponent(const char* path)
{
    return LastComponent(path);
}

bool MemoryFileSystem::IsDirectory(FileEntry& entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Node* node = Find(MakeKey(entry.Path()));
    return node != nullptr && node->data == nullptr;
}

FileTime MemoryFileSystem::GetLastModified(FileEntry& entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Node* node = Find(MakeKey(entry.Path()));
    return node != nullptr ? node->time : FileTime();
}

bool MemoryFileSystem::IsInUse(FileEntry& entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Node* node = Find(MakeKey(entry.Path()));
    return node != nullptr && node->data != nullptr && node->state == kOpenForWriting;
}

bool MemoryFileSystem::Exists(FileEntry& entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return Find(MakeKey(entry.Path())) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Changes

bool MemoryFileSystem::CreateFile(FileEntry& entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const std::string key = MakeKey(entry.Path());
    if (Find(key) != nullptr)
        return false;
    CreateFileNode(key);
    return true;
}

bool MemoryFileSystem::CreateDirectory(FileEntry& entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const std::string key = MakeKey(entry.Path());
    if (Find(key) != nullptr)
        return false;
    m_Nodes[key] = PALVO_NEW(Node, kMemFile);
    return true;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive)
{
    const std::string key = MakeKey(entry.Path());
    if (key.empty())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    auto it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;
    if (it->second->data != nullptr)
    {
        FreeNode(it);
        return true;
    }
    // The contents of a directory are neighbours in the sorted map. For "data", the range takes
    // "data/a" and "data/b/c" but not "data.txt" or "data0", which sort before and after it.
    const std::string prefix = key + "/";
    auto first = m_Nodes.lower_bound(prefix);
    auto last = first;
    while (last != m_Nodes.end() && last->first.compare(0, prefix.size(), prefix) == 0)
        ++last;
    if (first != last && !recursive)
        return false;
    // The iterator steps on before FreeNode() erases the entry it pointed to.
    while (first != last)
        FreeNode(first++);
    FreeNode(m_Nodes.find(key));
    return true;
}

bool MemoryFileSystem::Lock(FileEntry&, FileLockMode)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::ExtraOperation(FileEntry&)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::MoveFile(FileEntry& source, FileEntry& destination)
{
    const std::string sourceKey = MakeKey(source.Path());
    if (sourceKey.empty())
        return false;
    const std::string destinationKey = MakeKey(destination.Path());
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    auto from = m_Nodes.find(sourceKey);
    if (from == m_Nodes.end() || from->second->data == nullptr)
        return false;
    Node* target = Find(destinationKey);
    if (target != nullptr)
    {
        // Only a file without a writer is replaced. Moving a file onto itself is refused, since
        // releasing the target's data would release what is about to be moved.
        if (target->data == nullptr || target->state == kOpenForWriting || target == from->second)
            return false;
        target->data->Release();
    }
    else
    {
        target = PALVO_NEW(Node, kMemFile);
        m_Nodes[destinationKey] = target;
    }
    target->data = from->second->data;
    // The reference now belongs to the target; cleared so that FreeNode() does not release it as
    // well.
    from->second->data = nullptr;
    FreeNode(m_Nodes.find(sourceKey));
    return true;
}

bool MemoryFileSystem::Enumerate(FileEntry& entry, FileSystemEntryArray& out, uint32_t recursive, uint32_t&, uint32_t flags)
{
    // Results take the form of the request: with the root in front if the given path began with
    // it, otherwise as bare keys.
    const bool absolute = IsAbsolutePath(entry.Path());
    std::string key = MakeKey(entry.Path());
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    NodeMap::iterator it;
    std::string prefix;
    if (!key.empty())
    {
        if (Find(key) == nullptr)
            return false;
        prefix = key + "/";
        it = m_Nodes.lower_bound(prefix);
    }
    else
    {
        it = m_Nodes.upper_bound(std::string());
    }
    for (; it != m_Nodes.end(); ++it)
    {
        const std::string& itemKey = it->first;
        if (itemKey.compare(0, prefix.size(), prefix) != 0)
            break;
        // Only bit 0 of recursive counts. Without it, another '/' after the prefix marks a deeper
        // entry: listing "data" gives "data/sub" but skips "data/sub/x".
        if ((recursive & 1) == 0 && itemKey.find('/', prefix.size()) != std::string::npos)
            continue;
        FileSystemEntry record;
        const std::string path = absolute ? m_Root + "/" + itemKey : itemKey;
        std::strncpy(record.entry.PathBuffer(), path.c_str(), FileEntry::kMaxPath - 1);
        // strncpy adds no terminator when the path fills the buffer; longer paths are cut to
        // kMaxPath - 1 characters.
        record.entry.PathBuffer()[FileEntry::kMaxPath - 1] = '\0';
        record.isDirectory = it->second->data == nullptr;
        record.lastModified = it->second->time;
        if (flags != 0)
        {
            const uint32_t kind = record.isDirectory ? kSkipDirectories : kSkipFiles;
            if ((flags & kind) != 0 || ((flags & kSkipDotNames) != 0 && LastComponent(record.Path())[0] == '.'))
                continue;
        }
        out.push_back(record);
    }
    return true;
}
