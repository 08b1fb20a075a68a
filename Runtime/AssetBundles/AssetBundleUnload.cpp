/*
 * Takes a loaded bundle apart in an order that keeps each step's inputs alive. The registry entry
 * goes first so that lookups stop finding the bundle, then the objects of its serialized files,
 * then the bundle object, the files themselves, and last the archive and its folder. After the
 * bundle object is destroyed, only the local copies made beforehand may be used.
 */
#include "Runtime/AssetBundles/AssetBundleUnload.h"

#include <set>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

void UnloadResourceFile(AssetBundle& bundle, bool destroyObjects)
{
    if (AssetBundleManager* manager = GetAssetBundleManagerPtr())
        manager->UnregisterAssetBundle(bundle);
    if (bundle.m_ArchiveReader == nullptr)
    {
        LogDebugMessage("Resource file has already been unloaded.", 0, __FILE__, __LINE__, kLogError, 0, 0);
        return;
    }

    // Everything the later steps need is taken now: the bundle object itself goes in between.
    ArchiveStorageReader* reader = bundle.m_ArchiveReader;
    bundle.m_ArchiveReader = nullptr;
    const std::string ownedFolder = bundle.m_OwnedFolderPath;
    const int32_t bundleID = bundle.GetInstanceID();
    const std::vector<std::string> paths = GetArchiveSerializedFilePaths(*reader);

    PersistentManager& pm = GetPersistentManager();
    for (const std::string& path : paths)
    {
        if (destroyObjects)
        {
            // The ids are copied into a set of their own, so destroying objects does not disturb
            // the loop.
            std::set<int32_t> ids;
            pm.GetInstanceIDsOfPath(path, ids);
            for (int32_t id : ids)
            {
                // The bundle object goes last, once nothing refers to it any more.
                if (id == bundleID)
                    continue;
                // An id whose object is not loaded gives null and is skipped.
                if (Object* object = Object::IDToPointer(id))
                    DestroyObjectLowLevel(object);
            }
        }
        pm.MakeFileObjectsUnpersistent(path);
    }
    // The bundle object is destroyed even when destroyObjects is false. The "bundle" reference is
    // dangling from here on.
    UnloadObjectByInstanceID(bundleID);
    UnloadSerializedFiles(paths);
    // The file system must let go of the reader before this function gives up its reference.
    GetAssetBundleFileSystem()->UnmountArchive(reader);
    reader->Release();
    if (!ownedFolder.empty())
        DeleteFileOrDirectory(ownedFolder);
}
