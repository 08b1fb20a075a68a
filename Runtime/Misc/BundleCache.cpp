/*
 * Keeps downloaded bundles in folders on disk and evicts the oldest when space runs short. The
 * manager, created once under its own mutex, opens a cache; opening launches a thread that scans
 * the folders and feeds each one to the index. Small text files carry the last-use times from one
 * run to the next, while the index and the byte total live in memory and change together under the
 * cache's mutex. Closing stops and joins that thread before the index is dropped, so a cache can
 * be reopened under another name.
 */
#include "Runtime/Misc/BundleCache.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <set>

#include "Platform/Crypto/PlatformCrypto.h"
#include "Platform/Folders/PlatformFolders.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
constexpr int kTemporaryFolderAttempts = 100;
const char kInfoFileName[] = "__info";
const char kLockFileName[] = "__lock";

BundleCacheManager* s_Manager = nullptr;
Mutex s_ManagerMutex;

// The text's non-empty lines.
std::vector<std::string> InfoLines(const std::string& text)
{
    // Dropping empty lines keeps the trailing newline from counting as a line. It also means that
    // a stored name must be neither empty nor contain a newline, or the names after it would
    // shift.
    std::vector<std::string> lines;
    for (const std::string& line : Split(text.data(), text.size(), '\n'))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

int32_t ParseInfoNumber(const std::string& line)
{
    // Text that does not start with a number reads as 0, and trailing characters are ignored:
    // "12x" gives 12.
    return static_cast<int32_t>(std::strtol(line.c_str(), nullptr, 10));
}

// Writes the text to path and marks the file excluded from backups; the bytes written, or 0.
int32_t WriteInfoText(const std::string& path, const std::string& text)
{
    File file;
    if (!file.Open(path, kWritePermission))
        return 0;
    // The flags are set once Open has succeeded, when the file is there to carry them.
    SetFileFlags(path, kFileFlagTemporary | kFileFlagExcludeFromBackup, kFileFlagTemporary | kFileFlagExcludeFromBackup);
    const bool written = file.Write(text.data(), text.size());
    // Close runs even after a failed write, and its own result counts too, since buffered bytes
    // may fail only then.
    const bool closed = file.Close();
    return written && closed ? static_cast<int32_t>(text.size()) : 0;
}
}

uint64_t GetCurrentTime()
{
    return static_cast<uint64_t>(std::time(nullptr));
}

std::string GetBundleCacheRoot()
{
    const std::string library = PalvoGetLibraryPath();
    return library.empty() ? std::string() : JoinPath(library, "PalvoCache");
}

int64_t GetFolderSize(const std::string& path)
{
    FileSystemEntryArray items;
    if (!GetFileSystem().Enumerate(path.c_str(), items, 1, 0))
        return 0;
    // Only files directly in the folder count; subfolders are skipped and add nothing.
    int64_t total = 0;
    for (const FileSystemEntry& item : items)
    {
        if (item.isDirectory)
            continue;
        FileEntry file(item.Path());
        total += static_cast<int64_t>(file.GetFileLength());
    }
    return total;
}

// ---------------------------------------------------------------------------------------------
// Information files

int32_t WriteBundleCacheInfoFile(const std::string& folder, const std::vector<std::string>& names)
{
    return WriteBundleCacheInfoFileAt(folder, names, GetCurrentTime());
}

int32_t WriteBundleCacheInfoFileAt(const std::string& folder, const std::vector<std::string>& names, uint64_t time)
{
    // The leading -1 marks an entry's file, as the parser rejects a first number of 0 or more.
    // Time 1700 with names A and B gives the lines -1, 1700, 2, A, B.
    std::string text = FormatString("%i\n%i\n%i\n", -1, static_cast<int32_t>(time), static_cast<int32_t>(names.size()));
    for (const std::string& name : names)
        text += name + "\n";
    return WriteInfoText(JoinPath(folder, kInfoFileName), text);
}

bool ReadBundleCacheInfoFile(const std::string& folder, int32_t* time, std::vector<std::string>* names)
{
    std::string text;
    return ReadStringFromFile(&text, JoinPath(folder, kInfoFileName)) && ParseBundleCacheInfoText(text, time, names);
}

bool ParseBundleCacheInfoText(const std::string& text, int32_t* time, std::vector<std::string>* names)
{
    const std::vector<std::string> lines = InfoLines(text);
    if (lines.empty() || ParseInfoNumber(lines[0]) >= 0)
        return false;
    if (lines.size() < 2)
        return false;
    // The time is handed out before the later checks, so it can be set even when the result is
    // false. A caller that wants only the time passes null names and needs just three lines.
    if (time != nullptr)
        *time = ParseInfoNumber(lines[1]);
    if (lines.size() < 3)
        return false;
    if (names == nullptr)
        return true;
    const int32_t count = ParseInfoNumber(lines[2]);
    // A damaged count asks for no more names than the file holds.
    const size_t present = lines.size() - 3;
    // With a count of 5 and 2 names present, both names are returned but the result is false. With
    // a count of 2 and 3 present, the first two are read and the result is true.
    names->resize(count > 0 ? std::min<size_t>(static_cast<size_t>(count), present) : 0);
    if (lines.size() < 4)
        return false;
    if (count < 1)
        return true;
    for (size_t i = 0; i < names->size(); ++i)
        (*names)[i] = lines[3 + i];
    return present >= static_cast<size_t>(count);
}

void WriteCacheInformationFile(const std::string& folder, uint64_t expiration, uint64_t oldest)
{
    WriteInfoText(JoinPath(folder, kInfoFileName),
                  FormatString("%llu\n%d\n%llu\n", static_cast<unsigned long long>(expiration), 1, static_cast<unsigned long long>(oldest)));
}

bool ReadCacheInformationFile(const std::string& folder, int32_t* expiration, int32_t* oldest)
{
    std::string text;
    return ReadStringFromFile(&text, JoinPath(folder, kInfoFileName)) && ParseCacheInformationText(text, expiration, oldest);
}

// Both pointers must be valid here, unlike in the entry parser. A file with one line succeeds and
// leaves oldest untouched, so the caller has to initialise it.
bool ParseCacheInformationText(const std::string& text, int32_t* expiration, int32_t* oldest)
{
    const std::vector<std::string> lines = InfoLines(text);
    if (lines.empty())
        return false;
    *expiration = ParseInfoNumber(lines[0]);
    if (lines.size() < 2)
        return true;
    if (ParseInfoNumber(lines[1]) < 1 || lines.size() < 3)
        return false;
    *oldest = ParseInfoNumber(lines[2]);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Folders

std::string GetCachingTempFolder()
{
    const std::string temp = JoinPath(GetBundleCacheRoot(), "Temp");
    std::string folder;
    if (CreateDirectoryRecursive(temp))
        folder = CreateTemporaryCacheFolder(temp + "/", kTemporaryFolderAttempts);
    if (folder.empty())
        ErrorString("Failed to get Caching Temp directory!");
    return folder;
}

void CleanCachingTempFolders()
{
    const std::string temp = JoinPath(GetBundleCacheRoot(), "Temp");
    if (!IsDirectoryCreated(temp))
        return;
    std::set<std::string> entries;
    GetFolderContentsAtPath(temp, entries);
    for (const std::string& entry : entries)
    {
        if (!FileExists(JoinPath(entry, kLockFileName)) || !IsFileInUse(entry))
            DeleteFileOrDirectory(entry);
    }
}

bool MoveCacheFolder(const std::string& source, const std::string& destination)
{
    FileEntry from(source.c_str());
    FileEntry to(destination.c_str());
    // An existing destination is refused before anything is moved, so a finished folder is never
    // replaced.
    if (to.Exists())
    {
        ErrorString(FormatString("Unable to move cache folder '%s' to '%s': destination exists", source.c_str(), destination.c_str()).c_str());
        return false;
    }
    // The move is tried only when both paths belong to the same file system handler, because that
    // one handler is given both ends.
    const bool moved = from.GetFileSystemHandler() != nullptr && from.GetFileSystemHandler() == to.GetFileSystemHandler() &&
                       from.GetFileSystemHandler()->MoveFile(from, to);
    if (!moved)
    {
        ErrorString(FormatString("Unable to move cache folder '%s' to '%s': error code - %d", source.c_str(), destination.c_str(),
                                 static_cast<int>(from.GetError()))
                        .c_str());
        return false;
    }
    SetFileFlags(destination, kFileFlagDontBackup, 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// BundleCache

BundleCache::~BundleCache()
{
    Close();
}

std::string BundleCache::GetFolderPath(const std::string& folder, bool create) const
{
    std::string path = JoinPath(m_Root, m_Name);
    if (!folder.empty())
        path = JoinPath(path, folder);
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

std::string BundleCache::GetEntryName(const std::string& url, const Hash128& version)
{
    // The query is cut off, so "maps/a.bundle?k=1" and "maps/a.bundle?k=2" share an entry; without
    // a '?' the whole text is kept. A valid version is appended before hashing, which gives each
    // version its own folder.
    std::string text = url.substr(0, url.find('?'));
    if (version.IsValid())
        text += Hash128ToString(version);
    return ComputeSHA1Hex(text.data(), text.size());
}

void BundleCache::Open(const std::string& root, const std::string& name, int64_t maximumBytes)
{
    // The previous index thread reads the root, name and delay without a lock, so it must have
    // ended before they change.
    Close();
    m_Root = root;
    m_Name = name;
    m_ExpirationDelay = kDefaultExpirationDelay;
    const std::string folder = GetFolderPath(std::string(), false);
    if (IsDirectoryCreated(folder))
        WriteCacheInformationFile(folder, GetCurrentTime() + static_cast<uint64_t>(m_ExpirationDelay), 0);
    m_MaximumBytes = maximumBytes;
    m_ExpirationTime = GetCurrentTime() + static_cast<uint64_t>(m_ExpirationDelay);
    // The first line counts even when the rest of the file does not read.
    const int32_t kUnread = INT32_MIN;
    // The sentinel tells a first line that was read, even as 0, from one that was not; the
    // reader's result alone cannot, as it may fail after setting the expiration.
    int32_t expiration = kUnread;
    int32_t oldest = 0;
    ReadCacheInformationFile(folder, &expiration, &oldest);
    if (expiration != kUnread)
        m_ExpirationTime = static_cast<uint64_t>(static_cast<int64_t>(expiration));
    m_IndexComplete.store(false, std::memory_order_release);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Index.clear();
        m_UsedBytes = 0;
    }
    m_IndexThread.SetName("ReadCacheIndex");
    // Launched last, so the thread starts with the paths, the limits and the emptied index already
    // in place.
    m_IndexThread.Launch(&BundleCache::IndexThreadEntry, this);
    m_IndexThreadStarted = true;
}

void BundleCache::Close()
{
    if (!m_IndexThreadStarted)
        return;
    // The flag doubles as a stop request: the scan tests it before each folder, so closing waits
    // for at most the folder in hand and the final steps.
    m_IndexComplete.store(true, std::memory_order_release);
    // Wait without holding m_Mutex: the thread locks it to add records and again at its end, so
    // holding it here would deadlock.
    m_IndexThread.WaitForExit(true);
    m_IndexThreadStarted = false;
    Mutex::AutoLock lock(m_Mutex);
    m_Index.clear();
}

void BundleCache::WaitForIndex()
{
    // The started flag stays set, so a later Close still does its own cleanup.
    if (m_IndexThreadStarted)
        m_IndexThread.WaitForExit(false);
}

void* BundleCache::IndexThreadEntry(void* cache)
{
    static_cast<BundleCache*>(cache)->BuildIndex();
    return nullptr;
}

void BundleCache::BuildIndex()
{
    const std::string folder = GetFolderPath(std::string(), false);
    std::set<std::string> entries;
    if (IsDirectoryCreated(folder))
        GetFolderContentsAtPath(folder, entries);
    for (const std::string& entry : entries)
    {
        if (m_IndexComplete.load(std::memory_order_acquire) || m_IndexThread.IsQuitSignaled())
            break;
        // AddEntryToIndex takes the mutex itself, so it is called unlocked, and the slow size
        // count blocks nobody. Sizes are capped to fit 32 bits: a folder of 3000000000 bytes
        // counts as 2147483647.
        if (IsDirectoryCreated(entry))
            AddEntryToIndex(entry, static_cast<int32_t>(std::min<int64_t>(GetFolderSize(entry), 0x7fffffff)));
    }
    Mutex::AutoLock lock(m_Mutex);
    if (IsDirectoryCreated(folder))
        WriteCacheInformationFileLocked();
    // Set after the information file is written, so a full scan reports completion only when its
    // results are in place.
    m_IndexComplete.store(true, std::memory_order_release);
}

uint64_t BundleCache::OldestTimeLocked() const
{
    // The map is ordered by time, so its first key is the oldest. The caller must hold m_Mutex.
    return m_Index.empty() ? 0 : m_Index.begin()->first;
}

void BundleCache::WriteCacheInformationFileLocked()
{
    WriteCacheInformationFile(GetFolderPath(std::string(), false), m_ExpirationTime, OldestTimeLocked());
}

void BundleCache::AddEntryToIndex(const std::string& folder, int32_t size)
{
    int32_t time = 0;
    // An unreadable file may have set the time already, so it is reset. Time 0 means unknown: such
    // an entry does not expire here but sorts first for eviction.
    if (!ReadBundleCacheInfoFile(folder, &time, nullptr))
        time = 0;
    const int64_t now = static_cast<int64_t>(GetCurrentTime());
    // With the default delay of 12960000 and now at 20000000, the limit is 7040000: an entry last
    // used at 7000000 is deleted, one at exactly 7040000 is kept.
    if (time > 0 && time < now - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    // The scan and a download that finishes meanwhile may both offer one folder: count it once.
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->second.folder == folder)
        {
            m_UsedBytes -= static_cast<int64_t>(it->second.size);
            m_Index.erase(it);
            break;
        }
    }
    m_UsedBytes += size;
    BundleCacheIndexRecord record;
    record.folder = folder;
    record.size = static_cast<uint64_t>(static_cast<int64_t>(size));
    record.time = static_cast<uint64_t>(static_cast<int64_t>(time));
    m_Index.emplace(record.time, record);
}

bool BundleCache::FreeSpace(int64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_MaximumBytes - m_UsedBytes >= bytes)
        return true;
    // Walks from the oldest record and stops once enough is free. With a maximum of 100, 90 used
    // and 30 wanted, evicting 15 leaves 25 free, and evicting 10 more leaves 35, which ends the
    // loop.
    for (auto it = m_Index.begin(); it != m_Index.end() && m_MaximumBytes - m_UsedBytes < bytes;)
    {
        const std::string& folder = it->second.folder;
        if (IsDirectoryCreated(folder) && !IsFileInUse(folder) && DeleteFileOrDirectory(folder))
        {
            // The total and the record change only after the folder is really gone; a folder in
            // use or not deletable stays counted and is passed over. The result can therefore be
            // false although some entries were evicted.
            m_UsedBytes -= static_cast<int64_t>(it->second.size);
            it = m_Index.erase(it);
        }
        else
            ++it;
    }
    return m_MaximumBytes - m_UsedBytes >= bytes;
}

void BundleCache::TouchEntry(const std::string& folder, uint64_t time)
{
    Mutex::AutoLock lock(m_Mutex);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->second.folder == folder)
        {
            // The time is the map's key and cannot be edited in place, so the record is copied
            // before the erase and inserted again under the new time. The byte total is
            // unaffected, and an unknown folder changes nothing.
            BundleCacheIndexRecord record = it->second;
            m_Index.erase(it);
            record.time = time;
            m_Index.emplace(time, record);
            return;
        }
    }
}

void BundleCache::RemoveEntry(const std::string& folder)
{
    Mutex::AutoLock lock(m_Mutex);
    // The folder is deleted even when the index holds no record of it; the byte total drops only
    // for an indexed one.
    DeleteFileOrDirectory(folder);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->second.folder == folder)
        {
            m_UsedBytes -= static_cast<int64_t>(it->second.size);
            m_Index.erase(it);
            return;
        }
    }
}

int64_t BundleCache::GetUsedBytes()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_UsedBytes;
}

std::vector<BundleCacheIndexRecord> BundleCache::GetIndex()
{
    Mutex::AutoLock lock(m_Mutex);
    // Returns copies made under the lock, so the caller can walk them while other threads change
    // the index.
    std::vector<BundleCacheIndexRecord> records;
    for (const auto& entry : m_Index)
        records.push_back(entry.second);
    return records;
}

// ---------------------------------------------------------------------------------------------
// BundleCacheManager

BundleCacheManager::BundleCacheManager() = default;

BundleCacheManager::~BundleCacheManager()
{
    CloseCache();
    PALVO_DELETE(m_CurrentCache, kMemFile);
}

void BundleCacheManager::OpenCache(const std::string& name, int64_t maximumBytes)
{
    if (m_CurrentCache == nullptr)
        m_CurrentCache = PALVO_NEW(BundleCache, kMemFile);
    m_CurrentCache->Open(GetBundleCacheRoot(), name, maximumBytes);
}

void BundleCacheManager::CloseCache()
{
    // The cache object is kept, so a later OpenCache reuses it and references to it stay valid.
    if (m_CurrentCache != nullptr)
        m_CurrentCache->Close();
}

BundleCacheManager& GetBundleCacheManager()
{
    Mutex::AutoLock lock(s_ManagerMutex);
    // Tested under the mutex, so threads that ask at the same time get one manager. The temporary
    // folders are cleaned only on this first creation.
    if (s_Manager == nullptr)
    {
        s_Manager = PALVO_NEW(BundleCacheManager, kMemFile);
        s_Manager->CloseCache();
        s_Manager->OpenCache(GetDefaultCacheName(), BundleCache::kUnlimitedBytes);
        CleanCachingTempFolders();
    }
    return *s_Manager;
}

void CleanupBundleCacheManager()
{
    Mutex::AutoLock lock(s_ManagerMutex);
    if (s_Manager == nullptr)
        return;
    s_Manager->CloseCache();
    PALVO_DELETE(s_Manager, kMemFile);
    // Clearing the pointer lets the next request build a new manager; references handed out
    // earlier are dead by now.
    s_Manager = nullptr;
}
