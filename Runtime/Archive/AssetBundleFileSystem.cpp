#include "Runtime/Archive/AssetBundleFileSystem.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

namespace
{
AssetBundleFileSystem* s_AssetBundleFileSystem;

void DestroyAssetBundleFileSystem(void*)
{
    PALVO_DELETE(s_AssetBundleFileSystem, kMemFile);
    s_AssetBundleFileSystem = nullptr;
}

InitCleanupRegistrar s_AssetBundleFileSystemCleanup(nullptr, DestroyAssetBundleFileSystem);
}

AssetBundleFileSystem::AssetBundleFileSystem(const char* root) : m_Root(root)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    // The front end is gone by the time this runs: nothing to unmount.
    PALVO_DELETE(m_ArchiveFileSystem, kMemFile);
}

bool AssetBundleFileSystem::IsPathHandled(const char* path)
{
    return std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

std::string AssetBundleFileSystem::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return path;
    return JoinPath(m_Root, path);
}

void AssetBundleFileSystem::AttachEntry(FileEntry& entry)
{
    // No redirect is ever registered, so every remainder misses the redirect table and the entry
    // goes to the archive file system with its path unchanged.
    if (m_ArchiveFileSystem != nullptr)
        m_ArchiveFileSystem->AttachEntry(entry);
    else
        GetFileSystem().GetLocalFileSystem().AttachEntry(entry);
}

bool AssetBundleFileSystem::Lock(FileEntry& entry, FileLockMode)
{
    entry.SetError(kFileNotSupported);
    return false;
}

bool AssetBundleFileSystem::MountArchive(ArchiveStorageReader* reader)
{
    if (!m_Mounted)
    {
        GetFileSystem().Mount(this);
        m_Mounted = true;
    }
    if (m_ArchiveFileSystem == nullptr)
        m_ArchiveFileSystem = PALVO_NEW(ArchiveFileSystem, kMemFile, m_Root.c_str());
    const bool added = m_ArchiveFileSystem->AddReader(reader);
    if (!added)
        UnmountIfUnused();
    return added;
}

void AssetBundleFileSystem::UnmountArchive(ArchiveStorageReader* reader)
{
    if (m_ArchiveFileSystem == nullptr)
        return;
    m_ArchiveFileSystem->RemoveReader(reader);
    UnmountIfUnused();
}

void AssetBundleFileSystem::UnmountIfUnused()
{
    if (m_Mounted && m_ArchiveFileSystem != nullptr && !m_ArchiveFileSystem->HasReaders())
    {
        GetFileSystem().Unmount(this);
        m_Mounted = false;
    }
}

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    if (s_AssetBundleFileSystem == nullptr)
    {
        s_AssetBundleFileSystem = PALVO_NEW(AssetBundleFileSystem, kMemFile, "archive:/");
    }
    return s_AssetBundleFileSystem;
}
