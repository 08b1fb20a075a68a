// The level of 10,000 cubes ("palvo-content build --cubes 10000") loaded as a scene through the
// persistent manager and the preload path (read, awake, activation, the renderer scene's joins),
// against the same objects' stored bytes read by their transfers alone (the stored type trees
// compared as a load does, references resolved, nothing activated), into fresh objects.
// Each load goes into a scene of its own beside an empty one and is unloaded outside the timing;
// the read's objects are made and destroyed outside it too, and the placeholders its references
// leave are dropped outside the load's timing, so that every load starts from the same state.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Transform/RuntimeScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/GlobalManagerLoading.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/palvo-content/Commands.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
constexpr int kCubes = 10000;

struct Level
{
    std::string folder;  // the written bundle, removed at exit
    std::string scenePath;
    std::string failure;  // why nothing can be measured
    std::vector<std::pair<int64_t, int32_t>> stored;  // path ID and class of every stored object
};

size_t CountTransforms(const Transform& transform)
{
    size_t count = 1;
    for (int i = 0; i < transform.GetChildCount(); ++i)
        count += CountTransforms(transform.GetChild(i));
    return count;
}

// The transforms of a scene's hierarchies.
size_t CountSceneTransforms(const RuntimeScene& scene)
{
    size_t count = 0;
    const SceneRootNode& sentinel = scene.GetRootListSentinel();
    for (const SceneRootNode* node = sentinel.next; node != nullptr && node != &sentinel; node = node->next)
        count += CountTransforms(*node->owner);
    return count;
}

RuntimeScene* LoadLevelCopy(const Level& level)
{
    static const uint8_t kNoIdentifier[16] = {};
    return GetRuntimeSceneManager()->LoadSceneSynchronously(level.scenePath, "level0", "sharedassets0.assets", kNoIdentifier, 0,
                                                            LoadSceneOperation::kLoadAdditive);
}

Level& GetLevel()
{
    static Level level;
    static bool started = false;
    if (started)
        return level;
    started = true;
    // The sample's scripts are missing without the script host: each load would say so per object.
    SetConsoleLogCallback([](int, const char*, va_list) { return 0; });
    CreateFileSystem();
    BenchStartup::StartObjectModel();
    char folder[] = "/tmp/palvo-scene-load-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        level.failure = "no temporary folder";
        return level;
    }
    level.folder = folder;
    RecipeOptions options;
    options.cubes = kCubes;
    if (!BuildBundleWithOptions(level.folder, true, options))
    {
        level.failure = "the content tool could not write the level";
        return level;
    }
    const std::string data = JoinPath(level.folder, "Data");
    SetPlayerDataFolder(data);
    CreatePathNamePersistentManager();
    MountPlayerDataArchive(GetFileSystem(), data, JoinPath(data, "data.palvo3d"));
    GetPersistentManager().SetPathRemap("library/palvo default resources", JoinPath(data, "palvo default resources"));
    static const ResourcePersistenceHooks kResourceHooks = {
        [](const std::string& path, int64_t fileID) { return GetPersistentManager().LookupInstanceIDByPath(path, fileID); },
        [](int32_t instanceID) { return GetPersistentManager().GetStoredClassID(instanceID); },
    };
    SetResourcePersistenceHooks(&kResourceHooks);
    if (!LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu).empty() || GetBuildSettingsPtr() == nullptr ||
        GetBuildSettingsPtr()->scenes.empty())
    {
        level.failure = "the global managers did not load";
        return level;
    }
    level.scenePath = GetBuildSettingsPtr()->scenes[0];
    GetPersistentManager().ReserveInstanceIDSpace();
    GetBuiltinResources().Build();
    // An empty scene stays loaded, so that every loaded copy can be unloaded again.
    GetRuntimeSceneManager()->CreateInitialScene();
    // The first load opens the files and loads the shared assets, which later loads find loaded.
    RuntimeScene* first = LoadLevelCopy(level);
    if (first == nullptr || first->GetLoadingState() != 2)
    {
        level.failure = "the level did not load";
        return level;
    }
    GetRuntimeSceneManager()->UnloadScene(first);
    SerializedFile* file = GetPersistentManager().GetSerializedFileByPath("level0");
    if (file == nullptr)
    {
        level.failure = "the level's file is not open after its load";
        return level;
    }
    for (const ObjectEntry& entry : file->GetObjects())
        level.stored.emplace_back(entry.pathID, entry.classID);
    if (level.stored.size() < static_cast<size_t>(4 * kCubes))
        level.failure = "the level holds fewer objects than its cubes need";
    return level;
}

// The reads resolve the copies' references to the level's objects, which are not loaded, as
// placeholders of the manager's table (later reads find them there); a load after them would read
// and wake those as objects of its own. Before each load they are dropped, with the identifiers
// that named them, and deleted unwoken.
void DropPlaceholders(PersistentManager& manager)
{
    std::vector<int32_t> pending;
    manager.PublishLoadingInstanceIDs(pending);
    std::vector<Object*> placeholders;
    for (int32_t id : pending)
        if (Object* object = manager.FindLoadingObject(id))
            placeholders.push_back(object);
    AwakeFromLoadQueue dropped(kMemTempAlloc);
    manager.MoveObjectsToAwakeQueue(pending.data(), static_cast<int>(pending.size()), dropped);
    // Without their identifiers the deletions record nothing as destroyed in the level's file.
    manager.ForgetFileIdentifiers("level0");
    for (Object* object : placeholders)
        DestroyObjectLowLevel(object);
}

// The load and the read take turns inside one run, so both meet the same machine; what each
// leaves is checked and undone before the next sample, untimed.
void BM_LoadBesideRead(benchmark::State& state)
{
    Level& level = GetLevel();
    if (!level.failure.empty())
    {
        state.SkipWithError(level.failure.c_str());
        return;
    }
    PersistentManager& manager = GetPersistentManager();
    std::vector<Object*> copies(level.stored.size(), nullptr);
    RuntimeScene* scene = nullptr;
    bool loaded = false, read = false, whole = true;
    size_t readWhole = 0;
    const auto undo = [&] {
        if (loaded)
        {
            // Every cube is in the new scene's hierarchies.
            whole = whole && scene != nullptr && scene->GetLoadingState() == 2 && CountSceneTransforms(*scene) >= static_cast<size_t>(kCubes);
            if (scene != nullptr)
                GetRuntimeSceneManager()->UnloadScene(scene);
            scene = nullptr;
            loaded = false;
        }
        if (read)
        {
            whole = whole && readWhole == copies.size();
            for (Object*& copy : copies)
            {
                if (copy != nullptr)
                    DestroyObjectLowLevel(copy);
                copy = nullptr;
            }
            read = false;
        }
    };
    std::vector<double> wall[2];
    BenchRatios::TakeTurns(
        state, wall, nullptr,
        [&](int side) {
            undo();
            if (side == 0)
                DropPlaceholders(manager);
            else
                for (size_t i = 0; i < copies.size(); ++i)
                    copies[i] = Object::Produce(level.stored[i].second, 0, kMemBaseObject, kCreateObjectDefault);
        },
        [&](int side) {
            if (side == 0)
            {
                scene = LoadLevelCopy(level);
                loaded = true;
            }
            else
            {
                readWhole = 0;
                for (size_t i = 0; i < copies.size(); ++i)
                    readWhole += copies[i] != nullptr && manager.ReadStoredBytesInto("level0", level.stored[i].first, *copies[i]) ? 1 : 0;
                read = true;
            }
        });
    undo();
    if (!whole)
        state.SkipWithError("the level did not load whole, or an object's bytes were not read whole");
    static const char* const kSides[2] = {"load", "read"};
    BenchRatios::SetSideCounters(state, wall, nullptr, kSides, "ms", 1e3);
    state.counters["objects"] = static_cast<double>(level.stored.size());
}

// A load and a read take about 0.15 s: six pairs a repetition, whatever the minimum time asked.
BENCHMARK(BM_LoadBesideRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
}

int main(int argc, char** argv)
{
    const int result = BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"the level of 10,000 cubes loaded through the persistent manager and the preload path / its objects' bytes read by their transfers",
          "BM_LoadBesideRead", "BM_LoadBesideRead", "<= 2", "load_ms", "read_ms"}});
    std::error_code ignored;
    if (!GetLevel().folder.empty())
        std::filesystem::remove_all(GetLevel().folder, ignored);
    return result;
}
