/*
 * Serves paths under a root prefix as read-only files backed by the platform's data assets. Open
 * turns the path into an asset name, looks the asset up and hangs an OpenAsset on the entry;
 * reads, Seek and Tell then work on that handle until Close deletes it. Size and Exists also
 * answer for an entry that is not open, by a fresh lookup. A single handler is mounted at a time.
 */
#include "Runtime/AppBridge/AssetCatalogFileSystem.h"

#include <cstring>
#include <memory>

#include "Platform/Application/DataAsset.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
struct OpenAsset
{
    std::unique_ptr<PlatformDataAsset> asset;
    uint64_t length = 0;
    uint64_t position = 0;
};

OpenAsset* HandleOf(FileEntry& entry)
{
    return static_cast<OpenAsset*>(entry.GetHandle());
}

std::unique_ptr<PlatformDataAsset> LookUp(const std::string& name)
{
    if (!PlatformDataAsset::ClassExists())
    {
        ConsolePrintf("Asset catalog file system is since iOS9 (path: \"%s\")\n", name.c_str());
        return nullptr;
    }
    return PlatformDataAsset::Named(name);
}

AssetCatalogFileSystemHandler* s_Handler;
}

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* root) : m_Root(root)
{
}

AssetCatalogFileSystemHandler::~AssetCatalogFileSystemHandler() = default;

std::string AssetCatalogFileSystemHandler::AssetName(const char* path) const
{
    // With the root "res:", the path "res:/ui/logo" matches four characters, loses the slash and
    // gives "ui/logo". A path that shares no prefix with the root and has no leading slash comes
    // back unchanged.
    size_t i = 0;
    while (path[i] != '\0' && i < m_Root.size() && path[i] == m_Root[i])
        ++i;
    while (path[i] == '/')
        ++i;
    return path + i;
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, FilePermission permission, uint32_t)
{
    if (permission != kReadPermission)
        return false;
    std::unique_ptr<PlatformDataAsset> asset = LookUp(AssetName(entry.Path()));
    if (asset == nullptr)
        return false;
    OpenAsset* handle = PALVO_NEW(OpenAsset, kMemFile);
    // The length is taken before the move below leaves the local pointer empty.
    handle->length = asset->Length();
    handle->asset = std::move(asset);
    entry.SetHandlers(this, this);
    entry.SetHandle(handle);
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead)
{
    OpenAsset* handle = HandleOf(entry);
    if (handle == nullptr || handle->asset == nullptr)
        return false;
    // Testing the position first keeps the unsigned subtraction from wrapping. With length 100,
    // position 90 and count 20 this gives 10; at or past the end it gives 0, and the read succeeds
    // with no bytes.
    const uint64_t wanted = position >= handle->length ? 0 : std::min(count, handle->length - position);
    uint64_t n = 0;
    if (wanted > 0 && !handle->asset->ReadAt(position, buffer, wanted, n))
        return false;
    if (bytesRead != nullptr)
        *bytesRead = n;
    // A positioned read moves the current position too, so a following Read goes on from its end.
    // A failed read leaves it alone.
    handle->position = position + n;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t* bytesRead)
{
    OpenAsset* handle = HandleOf(entry);
    if (handle == nullptr)
        return false;
    return ReadAt(entry, handle->position, count, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Close(FileEntry& entry)
{
    OpenAsset* handle = HandleOf(entry);
    if (handle == nullptr)
        return false;
    PALVO_DELETE(handle, kMemFile);
    entry.SetError(kFileOK);
    // With the handle cleared, a second Close returns false and Tell answers 0.
    entry.SetHandle(nullptr);
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, FileOrigin origin)
{
    OpenAsset* handle = HandleOf(entry);
    if (handle == nullptr || handle->asset == nullptr)
        return false;
    // Unsigned arithmetic: a negative offset wraps beyond the length and is refused.
    uint64_t position;
    // At position 10 of length 100, kCurrent with -4 wraps round to 6 and is accepted. kEnd counts
    // backwards, so an offset of 10 gives 90. An unknown origin rewinds to the start.
    switch (origin)
    {
        case kBeginning: position = static_cast<uint64_t>(offset); break;
        case kCurrent: position = handle->position + static_cast<uint64_t>(offset); break;
        case kEnd: position = handle->length - static_cast<uint64_t>(offset); break;
        default: handle->position = 0; return true;
    }
    if (position > handle->length)
        return false;
    handle->position = position;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Tell(FileEntry& entry)
{
    OpenAsset* handle = HandleOf(entry);
    return handle != nullptr ? handle->position : 0;
}

uint64_t AssetCatalogFileSystemHandler::Size(FileEntry& entry)
{
    if (OpenAsset* handle = HandleOf(entry))
        return handle->length;
    std::unique_ptr<PlatformDataAsset> asset = LookUp(AssetName(entry.Path()));
    return asset != nullptr ? asset->Length() : 0;
}

bool AssetCatalogFileSystemHandler::IsPathHandled(const char* path)
{
    return std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

std::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    return JoinPath(m_Root, path);
}

bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry)
{
    return LookUp(AssetName(entry.Path())) != nullptr;
}

void PalvoMountAssetCatalogFileSystem()
{
    if (s_Handler != nullptr)
        return;
    s_Handler = PALVO_NEW(AssetCatalogFileSystemHandler, kMemFile, "res:");
    GetFileSystem().Mount(s_Handler);
}

void PalvoUnmountAssetCatalogFileSystem()
{
    if (s_Handler == nullptr)
        return;
    // Unmounted before it is deleted, so the file system keeps no pointer to a dead handler; the
    // file system itself may already be gone.
    if (FileSystem* fileSystem = GetFileSystemPtr())
        fileSystem->Unmount(s_Handler);
    PALVO_DELETE(s_Handler, kMemFile);
    s_Handler = nullptr;
}

AssetCatalogFileSystemHandler* PalvoGetAssetCatalogFileSystem()
{
    return s_Handler;
}
