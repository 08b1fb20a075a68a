/*
 * Keeps the registry of loaded asset bundles, with the compatibility checks and path rules used
 * around loading them. RegisterAssetBundle files a bundle under its name and its scene names,
 * UnregisterAssetBundle takes those entries out again, and the lookups read them; the Locked
 * variants expect m_Lock to be held already. CollectPreloadData follows dependencies through the
 * registry under that lock, then asks the persistent manager where each object lies and sorts by
 * the answer. The compatibility checks and path helpers use no registry state.
 */
#include "Runtime/AssetBundles/AssetBundleManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
StaticObject<AssetBundleManager> s_AssetBundleManager("AssetBundleManager", "AssetBundle", kMemManager, 16, kStaticObjectCreateAtStartup, 1);

// Lets lower_bound compare an entry with a bare C string. Insertion and lookup must share this
// byte order, or the binary search misses entries that exist.
struct NameLess
{
    bool operator()(const std::pair<std::string, AssetBundle*>& entry, const char* name) const
    {
        return std::strcmp(entry.first.c_str(), name) < 0;
    }
};
}

// The two indexes treat duplicates differently: a later bundle takes over an existing name, while
// a level stays with the bundle that registered it first. A bundle with an empty name is filed by
// its levels only.
void AssetBundleManager::RegisterAssetBundle(AssetBundle& bundle)
{
    Mutex::AutoLock lock(m_Lock);
    const char* name = bundle.m_AssetBundleName.c_str();
    if (name[0] != '\0')
    {
        auto it = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess());
        if (it == m_BundlesByName.end() || it->first != name)
            it = m_BundlesByName.insert(it, std::make_pair(std::string(name), nullptr));
        it->second = &bundle;
    }
    std::vector<std::string> levels;
    bundle.CollectSceneNames(levels);
    for (const std::string& level : levels)
    {
        // emplace leaves an existing entry untouched, so the earlier bundle keeps the level and
        // the newcomer only causes a warning.
        if (!m_BundlesByLevel.emplace(level, &bundle).second)
        {
            WarningString(FormatString("Level '%s' is already registered with another AssetBundle", level.c_str()).c_str());
        }
    }
}

// The keys are taken from the bundle again here, so its name and scene names must be the same as
// when it was registered; otherwise an entry pointing to it would stay behind.
void AssetBundleManager::UnregisterAssetBundle(AssetBundle& bundle)
{
    Mutex::AutoLock lock(m_Lock);
    const char* name = bundle.m_AssetBundleName.c_str();
    if (name[0] != '\0')
    {
        // A later bundle of the same name keeps its entry.
        auto it = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess());
        if (it != m_BundlesByName.end() && it->first == name && it->second == &bundle)
            m_BundlesByName.erase(it);
    }
    std::vector<std::string> levels;
    bundle.CollectSceneNames(levels);
    for (const std::string& level : levels)
    {
        auto it = m_BundlesByLevel.find(level);
        // The level may belong to another bundle that registered it first, and that entry has to
        // survive.
        if (it != m_BundlesByLevel.end() && it->second == &bundle)
            m_BundlesByLevel.erase(it);
    }
}

AssetBundle* AssetBundleManager::FindBundleByName(const std::string& name) const
{
    Mutex::AutoLock lock(m_Lock);
    return FindByNameLocked(name);
}

AssetBundle* AssetBundleManager::FindByNameLocked(const std::string& name) const
{
    auto it = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name.c_str(), NameLess());
    if (it == m_BundlesByName.end() || std::strcmp(it->first.c_str(), name.c_str()) != 0)
        return nullptr;
    return it->second;
}

// The lock ends with the call. The pointer is good only as long as the caller knows the bundle
// stays loaded.
AssetBundle* AssetBundleManager::FindBundleByLevel(const std::string& levelName) const
{
    Mutex::AutoLock lock(m_Lock);
    return FindByLevelLocked(levelName);
}

AssetBundle* AssetBundleManager::FindByLevelLocked(const std::string& levelName) const
{
    auto it = m_BundlesByLevel.find(levelName);
    return it == m_BundlesByLevel.end() ? nullptr : it->second;
}

std::string AssetBundleManager::GetLevelPath(const std::string& levelName) const
{
    Mutex::AutoLock lock(m_Lock);
    const AssetBundle* bundle = FindByLevelLocked(levelName);
    if (bundle == nullptr)
        return std::string();
    // UnloadResourceFile unregisters a bundle under this lock before it clears the reader, so a
    // bundle found here has not yet reached that step.
    const ArchiveStorageReader* reader = bundle->m_ArchiveReader;
    if (reader == nullptr || !reader->IsDirectoryComplete() || reader->GetNodes().empty())
        return std::string();
    // With a first node "BuildPlayer-Level1.sharedAssets", level "Level1" is the file
    // "BuildPlayer-Level1" in the mounted folder "archive:/BuildPlayer-Level1/".
    return JoinPath(GetArchiveMountPath(reader->GetNodes().front().path), "BuildPlayer-" + levelName);
}

namespace
{
void AppendRecord(int32_t id, bool scriptsOnly, std::vector<PreloadRecord>& records)
{
    PersistentManager* pm = GetPersistentManagerPtr();
    // Without a persistent manager the class is 0, so nothing counts as a script and a scriptsOnly
    // collection stays empty.
    const int32_t classID = pm != nullptr ? pm->GetStoredClassID(id) : 0;
    const bool script = classID == AssetBundle::kMonoScriptClassID;
    if (scriptsOnly && !script)
        return;
    PreloadRecord record{id, 0, 0, script ? -1 : 0};
    if (pm != nullptr)
    {
        pm->Lock();
        int fileIndex = 0;
        int64_t local = 0;
        // An object with no file identity keeps file index 0 and local identifier 0 and is still
        // listed.
        if (pm->InstanceIDToFileIdentifier(id, fileIndex, local))
        {
            record.fileIndex = fileIndex;
            record.localIdentifier = local;
        }
        pm->Unlock();
    }
    records.push_back(record);
}
}

// Adds the ids and, recursively, what their bundles list for them; m_Lock must be held. The vector
// "seen" is both the result and the visited set, kept ascending: with {3, 9}, id 5 is placed
// before 9 and gives {3, 5, 9}.
void AssetBundleManager::AddDependencyPreloadData(const std::vector<std::string>& dependencies, const std::vector<int32_t>& ids,
                                                  std::vector<int32_t>& seen)
{
    for (int32_t id : ids)
    {
        auto place = std::lower_bound(seen.begin(), seen.end(), id);
        if (place != seen.end() && *place == id)
            continue;
        // Inserted before the recursion, so objects that list each other end it instead of
        // looping. The insertion invalidates "place", which is not used again.
        seen.insert(place, id);
        for (const std::string& name : dependencies)
        {
            AssetBundle* bundle = FindByNameLocked(name);
            std::vector<int32_t> found;
            // A dependency that is not registered, or lists nothing for this object, passes the
            // question to the next name. The first one that answers wins.
            if (bundle == nullptr || !bundle->GetPreloadData(id, found))
                continue;
            // The ids found are looked up in that bundle's own dependencies, not in the caller's.
            AddDependencyPreloadData(bundle->m_Dependencies, found, seen);
            break;
        }
    }
}

// Replaces instanceIDs with the ordered list. Without dependencies the ids are only filtered and
// sorted, so repeats in the input remain; the dependency walk drops them.
void AssetBundleManager::CollectPreloadData(const std::vector<std::string>& dependencies, std::vector<int32_t>& instanceIDs, bool scriptsOnly)
{
    if (instanceIDs.empty())
        return;
    std::vector<int32_t> ids;
    if (dependencies.empty())
    {
        ids = instanceIDs;
    }
    else
    {
        // The persistent manager's lock is taken below, after this one is released.
        Mutex::AutoLock lock(m_Lock);
        AddDependencyPreloadData(dependencies, instanceIDs, ids);   // ascending, without repeats
    }

    std::vector<PreloadRecord> records;
    records.reserve(ids.size());
    for (int32_t id : ids)
        AppendRecord(id, scriptsOnly, records);
    // For example, a script in file 2 comes before a texture in file 1, because the script key is
    // compared before the file index.
    std::sort(records.begin(), records.end());
    instanceIDs.clear();
    for (const PreloadRecord& record : records)
        instanceIDs.push_back(record.instanceID);
}

AssetBundleManager& GetAssetBundleManager()
{
    return *s_AssetBundleManager.Get();
}

AssetBundleManager* GetAssetBundleManagerPtr()
{
    return s_AssetBundleManager.Peek();
}

// A stored compatibility value of 0 refuses the bundle; other values pass with an empty message.
bool CheckAssetBundleRuntimeCompatibility(const AssetBundle& bundle, const std::string& bundlePath, std::string& message)
{
    message.clear();
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    message = FormatString("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of the "
                           "Palvo runtime. Rebuild the AssetBundle to fix this error.",
                           bundlePath.c_str());
    return false;
}

// A file that is not loaded, or that carries type trees, passes unexamined. Otherwise the stored
// types are compared in turn and the first mismatch decides the message. On success the message is
// left as the caller passed it.
bool CheckSerializedFileCompatibility(const std::string& path, const std::string& bundlePath, std::string& message)
{
    SerializedFile* file = GetPersistentManager().GetSerializedFileByPath(path);
    if (file == nullptr || file->HasTypeTrees())
        return true;
    const BuildSettings* settings = GetBuildSettingsPtr();
    for (const auto& [typeID, type] : file->GetTypes())
    {
        const bool script = IsScriptTypeID(typeID);
        // Without build settings this stays default-constructed, so a type passes only if its
        // stored hash equals that default.
        Hash128 expected;
        if (settings != nullptr)
            expected = script ? settings->GetScriptHash(type.scriptHash.ToHash128()) : settings->GetRuntimeClassHash(typeID);
        if (expected == type.typeHash.ToHash128())
            continue;
        message = FormatString(script ? "The AssetBundle '%s' could not be loaded because it references scripts that are not "
                                        "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error."
                                      : "The AssetBundle '%s' could not be loaded because it contains run-time classes of "
                                        "incompatible version. Rebuild the AssetBundle to fix this error.",
                               bundlePath.c_str());
        return false;
    }
    return true;
}

// "CAB-12" gives "CAB-12/", and "BuildPlayer-Level1.sharedAssets" gives "BuildPlayer-Level1/". A
// path with another prefix gives an empty folder, so its files sit directly under "archive:/".
std::string GetArchiveFolderName(const std::string& nodePath)
{
    if (BeginsWith(nodePath.c_str(), "CustomAssetBundle") || BeginsWith(nodePath.c_str(), "CAB"))
        return nodePath + "/";
    if (BeginsWith(nodePath.c_str(), "BuildPlayer"))
        return RemoveFileExtension(GetLastPathComponent(nodePath)) + "/";
    return std::string();
}

std::string GetArchiveMountPath(const std::string& nodePath)
{
    return "archive:/" + GetArchiveFolderName(nodePath);
}

void UnloadSerializedFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        GetPersistentManager().UnloadSerializedFile(path, true);
}

std::vector<std::string> GetArchiveSerializedFilePaths(const ArchiveStorageReader& reader)
{
    const ArchiveNodeList& nodes = reader.GetNodes();
    // The first node names the folder for the whole archive. An empty archive is guarded because
    // front() needs an element.
    const std::string mountPath = GetArchiveMountPath(nodes.empty() ? std::string() : nodes.front().path);
    std::vector<std::string> paths;
    for (const ArchiveNode& node : nodes)
    {
        if (node.flags & kArchiveNodeSerializedFile)
            paths.push_back(JoinPath(mountPath, node.path));
    }
    return paths;
}
