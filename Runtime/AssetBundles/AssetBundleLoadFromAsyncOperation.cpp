/*
 * Loads an asset bundle from an archive file in two stages: OpenArchive opens and checks the
 * archive and leaves its reader in the operation, then IntegrationFinished mounts it, loads its
 * serialized files and hands over to CreateAssetBundle. The reader and the owned folder are held
 * by the operation until a bundle object exists and then pass to that object. Failures go through
 * SetResult, and IntegrationFinished drops the reader if one was recorded before it ran.
 * OpenArchive has to succeed first, or there is nothing to mount.
 */
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUnload.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Hashes.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
constexpr uint32_t kLoadExternalStreamOptions = 256;
constexpr size_t kCRCBufferSize = 32768;

// Each text holds exactly one %s, because GetResultMessage passes the path and nothing else; a new
// text has to keep to that.
const char* DefaultResultFormat(int32_t result)
{
    switch (result)
    {
        case kAssetBundleLoadCancelled: return "Cancelled loading AssetBundle '%s'.";
        case kAssetBundleLoadInvalidCRC: return "AssetBundle '%s' has invalid crc!";
        case kAssetBundleLoadCacheFailed: return "Failed to initialize cache for the AssetBundle '%s'.";
        case kAssetBundleLoadNotValid: return "The '%s' file is not a valid AssetBundle.";
        case kAssetBundleLoadNoSerializedData: return "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
        case kAssetBundleLoadIncompatible:
            return "The AssetBundle '%s' can't be loaded because it was not built with the right version or build target.";
        case kAssetBundleLoadAlreadyLoaded:
            return "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already loaded.";
        case kAssetBundleLoadReadFailed: return "Failed to read data for the AssetBundle '%s'.";
        case kAssetBundleLoadDecompressFailed: return "Failed to decompress data for the AssetBundle '%s'.";
        default: return "The AssetBundle '%s' can't be loaded because of internal error.";
    }
}
}

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const std::string& path) : m_Path(path)
{
    Retain();
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    DestroyArchiveReader();
    // The path is set only between adoption in OpenArchive and the handover in CreateAssetBundle,
    // so a folder that already belongs to a bundle is not deleted here.
    if (!m_OwnedFolderPath.empty())
        DeleteFileOrDirectory(m_OwnedFolderPath);
}

void AssetBundleLoadFromAsyncOperation::DestroyArchiveReader()
{
    if (m_ArchiveReader != nullptr)
        m_ArchiveReader->Release();
    m_ArchiveReader = nullptr;
}

AssetBundle* AssetBundleLoadFromAsyncOperation::GetAssetBundle() const
{
    PPtr<AssetBundle> bundle;
    bundle.SetInstanceID(GetAssetBundleInstanceID());
    return bundle;
}

std::string AssetBundleLoadFromAsyncOperation::GetResultMessage(int32_t result) const
{
    if (result == kAssetBundleLoadSuccess)
        return std::string();
    return FormatString(DefaultResultFormat(result), m_Path.c_str());
}

void AssetBundleLoadFromAsyncOperation::SetResult(int32_t result, const char* message)
{
    // The exchange succeeds only while the result is still 0, so of several threads one wins and
    // it alone writes the message. After result 2, for example, a call with 8 changes nothing and
    // logs nothing.
    int32_t expected = 0;
    if (result == 0 || !m_Result.compare_exchange_strong(expected, result, std::memory_order_seq_cst))
        return;
    std::string text = message != nullptr ? std::string(message) : GetResultMessage(result);
    {
        Mutex::AutoLock lock(m_ErrorMutex);
        m_ErrorMessage = text;
    }
    if (result != kAssetBundleLoadCancelled)
        ErrorString(text.c_str());
}

const char* AssetBundleLoadFromAsyncOperation::GetErrorMessage()
{
    Mutex::AutoLock lock(m_ErrorMutex);
    // The pointer stays usable after the lock is gone because the message is written at most once,
    // by the call that won in SetResult. It must not be kept longer than the operation.
    return m_ErrorMessage.empty() ? nullptr : m_ErrorMessage.c_str();
}

bool AssetBundleLoadFromAsyncOperation::VerifyCRC()
{
    if (m_ArchiveReader == nullptr)
        return false;
    // Zero means that no checksum was asked for, so the data is not read at all.
    if (m_CRC == 0)
        return true;
    uint64_t total = 0;
    for (const ArchiveBlockInfo& block : m_ArchiveReader->GetBlocks())
        total += block.uncompressedSize;
    std::vector<uint8_t> buffer(kCRCBufferSize);
    uint32_t crc = CRC32Begin();
    uint64_t offset = 0;
    while (offset < total)
    {
        // With 70000 bytes and full reads the pieces are 32768, 32768 and 4464. A short read is
        // fine too, since the offset advances by what was really read.
        const uint64_t piece = std::min<uint64_t>(kCRCBufferSize, total - offset);
        uint64_t read = 0;
        // A failed or empty read ends the loop, which could not advance otherwise; the checksum of
        // the part read so far then goes into the comparison.
        if (!m_ArchiveReader->Read(offset, piece, buffer.data(), &read) || read == 0)
            break;
        crc = CRC32Update(crc, buffer.data(), static_cast<size_t>(read));
        offset += read;
    }
    const uint32_t computed = CRC32End(crc);
    if (computed == m_CRC)
        return true;
    const std::string message =
        FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", m_CRC, computed, m_Path.c_str());
    SetResult(kAssetBundleLoadInvalidCRC, message.c_str());
    return false;
}

int AssetBundleLoadFromAsyncOperation::OpenArchive(const std::string& archivePath, bool adoptFolder)
{
    DestroyArchiveReader();
    m_ArchiveReader = PALVO_NEW(ArchiveStorageReader, kMemFile);
    if (m_ArchiveReader->Open(archivePath.c_str()) != 0)
    {
        DestroyArchiveReader();
        return -1;
    }
    // The answer 1 keeps an archive of the wrong kind apart from a failure, so the caller can
    // record a different result for it.
    if (!m_ArchiveReader->IsDirectoryComplete() || m_ArchiveReader->HasCompressedStreamedBlocks())
    {
        DestroyArchiveReader();
        return 1;
    }
    // VerifyCRC has recorded the mismatch itself by now, so whatever result the caller sets for -1
    // comes too late to replace it.
    if (!VerifyCRC())
    {
        DestroyArchiveReader();
        return -1;
    }
    // Adoption comes after the last check, so a failed open does not claim the folder.
    if (adoptFolder)
        m_OwnedFolderPath = GetParentPath(archivePath);
    return 0;
}

void AssetBundleLoadFromAsyncOperation::IntegrationFinished()
{
    if (GetResult() != kAssetBundleLoadSuccess)
    {
        DestroyArchiveReader();
        return;
    }
    if (m_ArchiveReader == nullptr)
        return;

    const ArchiveNodeList& nodes = m_ArchiveReader->GetNodes();
    // An archive without nodes passes an empty string, as front() must not be called on an empty
    // list.
    m_ArchiveReader->SetMountPrefix(GetArchiveFolderName(nodes.empty() ? std::string() : nodes.front().path));
    const std::vector<std::string> paths = GetArchiveSerializedFilePaths(*m_ArchiveReader);
    if (paths.empty())
    {
        SetResult(kAssetBundleLoadNoSerializedData);
        return;
    }

    PersistentManager& pm = GetPersistentManager();
    pm.Lock();
    // All paths are tested before anything is mounted or loaded, so this exit has only the lock to
    // undo.
    for (const std::string& path : paths)
    {
        if (pm.IsStreamLoaded(path))
        {
            pm.Unlock();
            SetResult(kAssetBundleLoadAlreadyLoaded);
            return;
        }
    }
    AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();
    fileSystem->MountArchive(m_ArchiveReader);
    // Undoes the mount and the loads together, whichever file failed. The files are unloaded while
    // their archive is still mounted. The reader stays with the operation, whose destructor
    // releases it.
    auto fail = [&](const char* message) {
        pm.Unlock();
        SetResult(kAssetBundleLoadIncompatible, message);
        UnloadSerializedFiles(paths);
        fileSystem->UnmountArchive(m_ArchiveReader);
    };
    for (const std::string& path : paths)
    {
        if (!pm.LoadExternalStream(path, path, kLoadExternalStreamOptions, 0, -1))
        {
            fail(nullptr);
            return;
        }
    }
    if (m_CheckCompatibility)
    {
        for (const std::string& path : paths)
        {
            std::string message;
            if (!CheckSerializedFileCompatibility(path, m_Path, message))
            {
                fail(message.c_str());
                return;
            }
        }
    }
    pm.Unlock();
    CreateAssetBundle(paths);
}

bool AssetBundleLoadFromAsyncOperation::CreateAssetBundle(const std::vector<std::string>& paths)
{
    PersistentManager& pm = GetPersistentManager();
    AssetBundle* bundle = nullptr;
    // The first of the two local ids that holds this class decides: if its object does not load,
    // the other is not tried and a blank bundle is made below.
    for (int64_t local : {int64_t(1), int64_t(2)})
    {
        if (pm.GetClassIDByPath(paths.front(), local) != AssetBundle::kClassID)
            continue;
        PPtr<Object> reference;
        reference.SetInstanceID(pm.LookupInstanceIDByPath(paths.front(), local));
        Object* object = reference;
        if (object != nullptr && object->IsDerivedFromClassID(AssetBundle::kClassID))
            bundle = static_cast<AssetBundle*>(object);
        break;
    }
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(ProduceObjectOfClass<AssetBundle>(kMemBaseObject, kCreateObjectDefault));
        Object::AssignNewInstanceID(bundle);
        bundle->ResetToDefaults();
        bundle->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // The member starts as 1; 0 is what TransferRead leaves when the data has no stamp, so a
        // blank bundle looks the same to the compatibility check.
        bundle->m_RuntimeCompatibility = 0;
    }
    // Ownership moves before the compatibility check, so a failure there is undone through the
    // bundle, and the operation's destructor neither releases the reader nor deletes the folder.
    bundle->m_ArchiveReader = m_ArchiveReader;
    m_ArchiveReader = nullptr;
    bundle->m_OwnedFolderPath.swap(m_OwnedFolderPath);
    m_OwnedFolderPath.clear();

    std::string message;
    if (m_CheckCompatibility && !CheckAssetBundleRuntimeCompatibility(*bundle, m_Path, message))
    {
        SetResult(kAssetBundleLoadIncompatible, message.c_str());
        UnloadResourceFile(*bundle, true);
        return false;
    }
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    // Published last, so a thread that reads a non-zero id finds the bundle already registered.
    m_AssetBundleInstanceID.store(bundle->GetInstanceID(), std::memory_order_seq_cst);
    return true;
}

AssetBundleLoadFromAsyncOperation* LoadAssetBundleFromFileAsync(const std::string& path, uint32_t crc)
{
    AssetBundleLoadFromAsyncOperation* operation = new AssetBundleLoadFromAsyncOperation(path);
    operation->SetCRC(crc);
    // The folder is not adopted: it is the caller's own and must outlive the bundle.
    const int opened = operation->OpenArchive(path, false);
    if (opened == 1)
        operation->SetResult(kAssetBundleLoadNotValid);
    else if (opened != 0)
        operation->SetResult(kAssetBundleLoadReadFailed);
    // A failed operation is queued as well; its IntegrationFinished then only drops the reader.
    GetPreloadManager().AddToQueue(operation);
    operation->Release();
    return operation;
}
