/*
 * Turns a bundle archive that arrives in pieces into a data file in a working folder and opens
 * that file through the base class. FeedStream passes the pieces to a converter, and FinishStream
 * ends the conversion, moves the folder into the cache if a cache name is set, and opens the
 * result; OpenFromCache skips all this for an entry that is already stored. The folder path, the
 * cache name and the stored flag together decide who owns the folder and how CleanUp removes it.
 * The converter pointer is guarded by a mutex, because progress, size and priority may be asked
 * for during feeding.
 */
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/BundleCache.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kTemporaryFolderAttempts = 100;
constexpr size_t kLongestFolderName = 64;
const char kDataFileName[] = "__data";
const char kLockFileName[] = "__lock";

// A folder name from a node path of the archive: the path comes from the downloaded data, so
// only plain characters are kept and nothing can name a parent or another folder.
std::string FolderNameFromNodePath(const std::string& path)
{
    // Each byte gives one character, so "CAB-1/a.b" becomes "CAB-1_a_b" and ".." becomes "__". A
    // character of several bytes gives several underscores, and the name is empty only for an
    // empty path.
    std::string name;
    for (char c : path)
    {
        if (name.size() >= kLongestFolderName)
            break;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    return name.empty() ? std::string("PalvoAssetBundle") : name;
}
}

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const std::string& path)
    : AssetBundleLoadFromAsyncOperation(path)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    // A stream that never finished leaves no working folder behind.
    bool unfinished;
    {
        Mutex::AutoLock lock(m_ConverterMutex);
        unfinished = m_Converter != nullptr;
    }
    // The lock is given up before this call, since CleanUp takes the same mutex through
    // TakeConverter.
    if (unfinished)
        CleanUp();
    // A bundle kept in the memory folder holds its lock file until here; StoreInCache closes it
    // earlier for a cached one.
    m_LockFile.Close();
}

// Hands the converter to exactly one caller, which then has to delete it. The getters see null
// from that moment, so they cannot touch a converter that is being deleted.
ArchiveStorageConverter* AssetBundleLoadFromStreamAsyncOperation::TakeConverter()
{
    Mutex::AutoLock lock(m_ConverterMutex);
    ArchiveStorageConverter* converter = m_Converter;
    m_Converter = nullptr;
    return converter;
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    Mutex::AutoLock lock(m_ConverterMutex);
    // The call is made under the lock, so the converter cannot be taken and deleted meanwhile. The
    // answer is 0 before the first piece and again once the converter has been taken.
    return m_Converter != nullptr ? m_Converter->GetProgress(nullptr) : 0.0f;
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int priority)
{
    // The base class keeps the value, and FeedStream gives it to a converter created later.
    AssetBundleLoadFromAsyncOperation::SetPriority(priority);
    Mutex::AutoLock lock(m_ConverterMutex);
    if (m_Converter != nullptr)
        m_Converter->SetThreadPriority(priority);
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetExpectedSize()
{
    Mutex::AutoLock lock(m_ConverterMutex);
    return m_Converter != nullptr ? m_Converter->GetArchiveSize() : 0;
}

// ---------------------------------------------------------------------------------------------
// Feeding

bool AssetBundleLoadFromStreamAsyncOperation::AcceptsStream()
{
    // After the end of the stream nothing changes, whatever the outcome.
    if (m_StreamFinished)
        return false;
    // A failure recorded since the last call is cleaned up here, on the thread that feeds.
    if (GetResult() != kAssetBundleLoadSuccess)
    {
        CleanUp();
        return false;
    }
    // An operation that already has an open archive takes no stream.
    return m_ArchiveReader == nullptr;
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedStream(const void* bytes, uint64_t count)
{
    if (!AcceptsStream())
        return false;
    ArchiveStorageConverter* converter;
    {
        Mutex::AutoLock lock(m_ConverterMutex);
        if (m_Converter == nullptr)
        {
            // Created by the first call, even one without bytes, so an empty stream still reaches
            // Finish.
            m_Converter = PALVO_NEW(ArchiveStorageConverter, kMemFile, this, m_UseConversionThread != 0);
            m_Converter->SetThreadPriority(GetPriority());
        }
        // Feed runs outside the lock so that the getters need not wait for it. The pointer stays
        // good only if no other thread finishes or cleans up the stream during this call.
        converter = m_Converter;
    }
    // The converter's callbacks only record a failure; it is cleaned up here, on the feeding thread.
    if (bytes != nullptr && count != 0 && converter->Feed(bytes, count) < 0)
    {
        // This is the fallback reason; one that a callback recorded during Feed came first and
        // stands.
        SetResult(kAssetBundleLoadDecompressFailed);
        CleanUp();
        return false;
    }
    if (GetResult() != kAssetBundleLoadSuccess)
    {
        CleanUp();
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishStream()
{
    if (!AcceptsStream())
        return false;
    // Set before the conversion, so no later call can feed or finish again, even after a failure.
    m_StreamFinished = true;
    if (FinishConversion())
        return true;
    // Has an effect only if FinishConversion gave no reason of its own: after a checksum mismatch,
    // result 2 stays and 9 is dropped.
    SetResult(kAssetBundleLoadDecompressFailed);
    CleanUp();
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishConversion()
{
    ArchiveStorageConverter* converter = TakeConverter();
    if (converter == nullptr)
        return false;
    uint32_t crc = 0;
    const bool finished = converter->Finish(&crc);
    PALVO_DELETE(converter, kMemFile);
    if (!finished)
        return false;
    // When both checksums are known they are compared here, and m_CRC is cleared so that
    // OpenArchive does not read the whole file again. If the converter reports 0, m_CRC stays and
    // OpenArchive does the check.
    if (m_CRC != 0 && crc != 0)
    {
        if (crc != m_CRC)
        {
            const std::string message = FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                                                     m_CRC, crc, m_Path.c_str());
            SetResult(kAssetBundleLoadInvalidCRC, message.c_str());
            return false;
        }
        m_CRC = 0;
    }
    const std::string dataPath = JoinPath(m_FolderPath, kDataFileName);
    // A copied archive is checked before it is cached, so a bad one never becomes an entry.
    if (!m_CacheName.empty() && m_CRC != 0)
    {
        if (OpenArchive(dataPath, false) != 0)
            return false;
        // The reader was needed for the check alone and is closed before StoreInCache moves the
        // folder.
        DestroyArchiveReader();
        m_CRC = 0;
    }
    if (!StoreInCache())
        return false;
    // The path is built anew because StoreInCache may have changed m_FolderPath. Only a folder
    // outside the cache is adopted and goes away with the bundle; a cache entry has to outlive it.
    return OpenArchive(JoinPath(m_FolderPath, kDataFileName), m_CacheName.empty()) == 0;
}

void AssetBundleLoadFromStreamAsyncOperation::CleanUp()
{
    // The converter goes first and the lock file is closed next, as both work on files in the
    // folder that is deleted below.
    ArchiveStorageConverter* converter = TakeConverter();
    PALVO_DELETE(converter, kMemFile);
    m_LockFile.Close();
    if (m_FolderPath.empty())
        return;
    if (m_StoredInCache)
        GetBundleCacheManager().GetCurrentCache().RemoveEntry(m_FolderPath);
    else
        DeleteFileOrDirectory(m_FolderPath);
    // With the path cleared, a second call finds no folder to remove.
    m_FolderPath.clear();
    m_StoredInCache = false;
}

// ---------------------------------------------------------------------------------------------
// Working folders

bool AssetBundleLoadFromStreamAsyncOperation::PrepareOutput(ArchiveStorageConverter& converter)
{
    int32_t result = kAssetBundleLoadCacheFailed;
    // Memory is tried only if the cache folder cannot be used. If both fail, the result is a cache
    // failure; once a folder exists, a failure to open the output counts as a decompression
    // failure. The folder is left for CleanUp on the feeding thread.
    if (PrepareCacheFolder(converter) || PrepareMemoryFolder(converter))
    {
        SetFileFlags(m_FolderPath, kFileFlagDontBackup | kFileFlagTemporary, kFileFlagDontBackup | kFileFlagTemporary);
        if (m_LockFile.Open(JoinPath(m_FolderPath, kLockFileName), kWritePermission))
            m_LockFile.Lock(kFileLockExclusive);
        const uint32_t compression = GetBundleCacheManager().GetCompression() ? kCompressionLz4 : kCompressionNone;
        if (converter.OpenOutput(JoinPath(m_FolderPath, kDataFileName).c_str(), compression, kOutputBlockSize))
            return true;
        result = kAssetBundleLoadDecompressFailed;
    }
    SetResult(result);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheFolder(ArchiveStorageConverter& converter)
{
    if (m_CacheName.empty())
        return false;
    BundleCache& cache = GetBundleCacheManager().GetCurrentCache();
    const std::string final = cache.GetFolderPath(m_CacheName, false);
    if (IsDirectoryCreated(final))
    {
        // An old entry of the same name has to go, because the finished folder is moved to this
        // very path later.
        cache.RemoveEntry(final);
        if (IsDirectoryCreated(final))
        {
            WarningString(FormatString("Couldn't remove existing cached file '%s'.", final.c_str()).c_str());
            return false;
        }
    }
    const int64_t needed = static_cast<int64_t>(converter.GetExpectedOutputSize());
    const int64_t used = cache.GetUsedBytes();
    // Usage above the maximum counts as no room, not as a negative amount. With a maximum of 1000,
    // 900 used and 300 needed, 100 is available and FreeSpace(300) is asked for.
    const int64_t available = used < cache.GetMaximumBytes() ? cache.GetMaximumBytes() - used : 0;
    if (available < needed && !cache.FreeSpace(needed))
    {
        WarningString("Not enough space in cache to write file.");
        return false;
    }
    const std::string folder = GetCachingTempFolder();
    if (folder.empty() || !IsDirectoryCreated(folder))
    {
        WarningString(FormatString("Couldn't create temporary cache directory '%s'!", folder.c_str()).c_str());
        return false;
    }
    // Set only after every check has passed, so a refusal leaves no path behind for the memory
    // attempt.
    m_FolderPath = folder;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryFolder(ArchiveStorageConverter& converter)
{
    // Without a cache name StoreInCache has nothing to do and FinishConversion lets the bundle
    // adopt the folder, so this load is treated as uncached from here on.
    m_CacheName.clear();
    GetFileSystem().MountMemoryFileSystem();
    m_FolderPath = MakeTemporaryFolder(converter, "mem:/");
    return !m_FolderPath.empty();
}

std::string AssetBundleLoadFromStreamAsyncOperation::MakeTemporaryFolder(ArchiveStorageConverter& converter, const std::string& base)
{
    const ArchiveNodeList* nodes = converter.GetNodes();
    const std::string name = nodes != nullptr && !nodes->empty() ? FolderNameFromNodePath(nodes->front().path) : "PalvoAssetBundle";
    return CreateTemporaryCacheFolder(JoinPath(base, name), kTemporaryFolderAttempts);
}

// One serialized file among the nodes is enough; a null or empty list is recorded as not valid.
bool AssetBundleLoadFromStreamAsyncOperation::ValidateDirectory(ArchiveStorageConverter& converter)
{
    const ArchiveNodeList* nodes = converter.GetNodes();
    if (nodes != nullptr)
        for (const ArchiveNode& node : *nodes)
            if ((node.flags & kArchiveNodeSerializedFile) != 0)
                return true;
    SetResult(kAssetBundleLoadNotValid);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::StoreInCache()
{
    if (m_CacheName.empty())
        return true;
    // The info file is written before the move, so the folder arrives in the cache complete.
    const int32_t infoSize = WriteBundleCacheInfoFile(m_FolderPath, {kDataFileName});
    if (infoSize == 0)
    {
        SetResult(kAssetBundleLoadCacheFailed,
                  FormatString("Couldn't write cache header file when caching AssetBundle '%s'.", m_Path.c_str()).c_str());
        return false;
    }
    const int64_t dataSize = GetFileLength(JoinPath(m_FolderPath, kDataFileName));
    // The lock file is closed and deleted before the move, so it does not become part of the
    // entry.
    m_LockFile.Close();
    DeleteFileOrDirectory(JoinPath(m_FolderPath, kLockFileName));
    BundleCache& cache = GetBundleCacheManager().GetCurrentCache();
    if (cache.GetFolderPath(std::string(), true).empty())
    {
        SetResult(kAssetBundleLoadCacheFailed, FormatString("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                                                            m_FolderPath.c_str(), m_Path.c_str())
                                                   .c_str());
        return false;
    }
    const std::string final = cache.GetFolderPath(m_CacheName, false);
    if (!MoveCacheFolder(m_FolderPath, final))
    {
        SetResult(kAssetBundleLoadCacheFailed, FormatString("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                                                            m_FolderPath.c_str(), final.c_str(), m_Path.c_str())
                                                   .c_str());
        return false;
    }
    m_FolderPath = final;
    // From here on CleanUp removes the folder through the cache and no longer as a plain folder.
    m_StoredInCache = true;
    SetFileFlags(JoinPath(final, kDataFileName), kFileFlagExcludeFromBackup, kFileFlagExcludeFromBackup);
    // The sum is made in 64 bits and capped to fit the index: 3000000000 bytes are entered as
    // 2147483647.
    cache.AddEntryToIndex(final, static_cast<int32_t>(std::min<int64_t>(infoSize + dataSize, 0x7fffffff)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Loads from the cache

AssetBundleLoadFromStreamAsyncOperation* AssetBundleLoadFromStreamAsyncOperation::OpenFromCache(const std::string& path,
                                                                                                const std::string& cacheName, uint32_t crc)
{
    if (cacheName.empty())
        return nullptr;
    BundleCache& cache = GetBundleCacheManager().GetCurrentCache();
    const std::string folder = cache.GetFolderPath(cacheName, false);
    if (!IsDirectoryCreated(folder))
        return nullptr;
    int32_t time = 0;
    std::vector<std::string> names;
    AssetBundleLoadFromStreamAsyncOperation* operation = nullptr;
    // An entry counts only if its info file can be read and lists the data file.
    if (ReadBundleCacheInfoFile(folder, &time, &names) && std::find(names.begin(), names.end(), kDataFileName) != names.end())
    {
        operation = new AssetBundleLoadFromStreamAsyncOperation(path);
        operation->SetCRC(crc);
        operation->m_CacheName = cacheName;
        operation->m_FolderPath = folder;
        if (operation->OpenArchive(JoinPath(folder, kDataFileName), false) != 0)
        {
            // Both references from the constructor are given back, which ends the operation. It
            // has no converter, so its destructor leaves the folder to RemoveEntry below.
            operation->Release();
            operation->Release();
            operation = nullptr;
        }
    }
    if (operation == nullptr)
    {
        // An entry that cannot be opened or fails its checksum is dropped, and null tells the
        // caller that nothing usable is cached.
        cache.RemoveEntry(folder);
        return nullptr;
    }
    // Marks the stream as over, so FeedStream and FinishStream refuse and cannot clean up a valid
    // entry.
    operation->m_StreamFinished = true;
    operation->m_StoredInCache = true;
    // A bundle in use keeps a fresh stamp, so the expiry only takes bundles nobody loads.
    const uint64_t now = GetCurrentTime();
    WriteBundleCacheInfoFile(folder, {kDataFileName});
    cache.TouchEntry(folder, now);
    return operation;
}
