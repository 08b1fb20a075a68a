/*
 * Loads asset bundles from archives through the asynchronous load operation and checks the result
 * code, the message and what stays loaded afterwards. The fixture serializes a tiny bundle, wraps
 * it in an archive and reduces a finished operation to a plain Loaded record. Around that the
 * tests cover refusals, duplicates, CRC checks, unloading and a bundle made by the content tool.
 * The last test is about the background job queue, whose main-thread jobs wait until
 * ExecuteMainThreadJobs is called.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/Archive/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/AssetBundleUnload.h"
#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Hashes.h"
#include "Tests/AssetBundles/AssetBundleTestSupport.h"
#include "Tools/palvo-content/Commands.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// Adds to AssetBundleTest the making of bundle files and a one-call load. Tests can compare what
// is left behind because NothingLoaded looks at both the serialized file and the mounted archive.
class AssetBundleLoadTest : public AssetBundleTest
{
protected:
    void TearDown() override
    {
        // The props test installs its own build settings. Taking them out here, which also happens
        // when an ASSERT ends the test early, keeps its class hashes from deciding loads in the
        // next test.
        SetManagerByIndex(kBuildSettings, nullptr);
        AssetBundleTest::TearDown();
    }

    // The bytes of a bundle file: the index at local ID 1 (unless left out) naming one stored
    // asset "assets/data/item.asset" at local ID 2.
    std::vector<uint8_t> BundleFile(bool typeTrees, bool withIndex = true)
    {
        StoredAsset* asset = NewAsset("item", 42);
        std::vector<Entry> entries{{asset, 2}};
        if (withIndex)
        {
            // The preload table and the container both point at the asset, and the container key
            // is the full path that LoadAsset matches names against.
            AssetBundle* bundle = NewBundle("items");
            bundle->SetName("items");
            bundle->m_PreloadTable = {PPtr<Object>(asset)};
            bundle->m_Container = {{"assets/data/item.asset", AssetInfo{0, 1, PPtr<Object>(asset)}}};
            // Put in front so that the bundle object is the first entry of the file as well as
            // local ID 1.
            entries.insert(entries.begin(), Entry{bundle, 1});
        }
        return SerializedBytes(entries, typeTrees);
    }

    // The format must hold exactly one %s and no other conversion. Text beyond 1023 characters
    // would be cut, and comparisons with the real message would then fail.
    static std::string ResultMessage(const char* format, const std::string& path)
    {
        char text[1024];
        std::snprintf(text, sizeof(text), format, path.c_str());
        return text;
    }

    // The outcome of a load, kept after its operation is released. The error is a copy, empty when
    // there was none; the bundle is a plain pointer that becomes invalid once the bundle is
    // unloaded with its objects.
    struct Loaded
    {
        int32_t result;
        std::string error;
        AssetBundle* bundle;
    };
    // A crc of 0 asks for no CRC check, and checks = false turns off the compatibility checks.
    Loaded Load(const std::string& path, uint32_t crc = 0, bool checks = true)
    {
        AssetBundleLoadFromAsyncOperation* operation = LoadBundle(path, crc, checks);
        const char* error = operation->GetErrorMessage();
        // The message is copied before Release, since the pointer comes from the operation. It can
        // be null, which a std::string must not be built from.
        Loaded loaded{operation->GetResult(), error != nullptr ? error : "", operation->GetAssetBundle()};
        operation->Release();
        return loaded;
    }

    // A refused or unloaded bundle has to give up both: the serialized file in the persistent
    // manager and the mount of its archive.
    bool NothingLoaded(const std::string& file)
    {
        return !pm().IsStreamLoaded(file) && !GetAssetBundleFileSystem()->IsMounted();
    }
};

const char* const kIncompatibleClasses =
    "The AssetBundle '%s' could not be loaded because it contains run-time classes of incompatible version. Rebuild the AssetBundle "
    "to fix this error.";
const char* const kOlderRuntime =
    "The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of the Palvo runtime. Rebuild "
    "the AssetBundle to fix this error.";
}

// The load runs with the checks on and this test sets up no class hashes, so the type trees alone
// must get the file through; the same file without them is refused in the next test.
TEST_F(AssetBundleLoadTest, FilesWithTypeTreesLoadWhateverTheHashes)
{
    const std::string path = WriteArchive("items", {Node{"CAB-items", BundleFile(true)}});
    const Loaded loaded = Load(path);
    ASSERT_EQ(loaded.result, 0) << loaded.error;
    ASSERT_NE(loaded.bundle, nullptr);
    EXPECT_EQ(manager().FindBundleByName("items"), loaded.bundle);
    // The mount is named after the node, not after the archive file "items", which is why the name
    // appears twice.
    EXPECT_TRUE(pm().IsStreamLoaded("archive:/CAB-items/CAB-items"));
    // Found by file name without folder or extension, and with different case: "Item" matches
    // "assets/data/item.asset".
    StoredAsset* item = dynamic_cast<StoredAsset*>(loaded.bundle->LoadAsset("Item", AssetTypeFilter{StoredAsset::kClassID}));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_Value, 42);
    EXPECT_TRUE(LoggedErrors().empty());
}

// Each case stops the load at a different point, and all must undo what was done before it. Three
// of them share result 6, so the message is what tells them apart.
TEST_F(AssetBundleLoadTest, RefusalsLeaveNothingLoaded)
{
    const std::string untyped = WriteArchive("untyped", {Node{"CAB-untyped", BundleFile(false)}});
    const std::string indexless = WriteArchive("indexless", {Node{"CAB-indexless", BundleFile(true, false)}});
    // The same four bytes as "corrupt" below, but with node flags 0: the node does not count as a
    // serialized file, so the load ends with 5 before anything tries to parse it. With the default
    // flags the parse is tried and fails with 6.
    const std::string dataless = WriteArchive("dataless", {Node{"CAB-dataless", {1, 2, 3, 4}, 0}});
    const std::string corrupt = WriteArchive("corrupt", {Node{"CAB-corrupt", {1, 2, 3, 4}}});
    const struct
    {
        const char* name;
        std::string path;
        std::string file;
        int32_t result;
        std::string message;
    } cases[] = {
        {"class hashes differ", untyped, "archive:/CAB-untyped/CAB-untyped", 6, ResultMessage(kIncompatibleClasses, untyped)},
        {"no bundle object", indexless, "archive:/CAB-indexless/CAB-indexless", 6, ResultMessage(kOlderRuntime, indexless)},
        {"no serialized file", dataless, "archive:/CAB-dataless/CAB-dataless", 5,
         ResultMessage("The AssetBundle '%s' can't be loaded because it doesn't have serialized data.", dataless)},
        {"unreadable serialized file", corrupt, "archive:/CAB-corrupt/CAB-corrupt", 6,
         ResultMessage("The AssetBundle '%s' can't be loaded because it was not built with the right version or build target.", corrupt)},
        {"not an archive", JoinPath(data, "missing"), "", 8,
         ResultMessage("Failed to read data for the AssetBundle '%s'.", JoinPath(data, "missing"))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptied per case, so that the last logged error can only come from this load.
        LoggedLines().clear();
        const Loaded loaded = Load(c.path);
        EXPECT_EQ(loaded.result, c.result);
        EXPECT_EQ(loaded.error, c.message);
        ASSERT_FALSE(LoggedErrors().empty());
        // The message is both logged and kept in the operation, and the two must be the same.
        EXPECT_EQ(LoggedErrors().back(), c.message);
        EXPECT_EQ(loaded.bundle, nullptr);
        EXPECT_TRUE(NothingLoaded(c.file));
    }

    // Without the checks both load; the made-up index of the second carries a stamp of 0.
    for (const std::string& path : {untyped, indexless})
    {
        // The files that were refused above load here, which also shows that the refusals left
        // nothing in the way.
        const Loaded loaded = Load(path, 0, false);
        ASSERT_EQ(loaded.result, 0) << loaded.error;
        ASSERT_NE(loaded.bundle, nullptr);
        // The stamp tells a bundle object read from the file (1) from one made up during loading
        // (0).
        EXPECT_EQ(loaded.bundle->m_RuntimeCompatibility, path == indexless ? 0u : 1u);
    }
}

// What counts is the name of the file inside, not the archive's path: the copy lies at another
// path but holds a CAB-items too.
TEST_F(AssetBundleLoadTest, TheSameFilesLoadOnlyOnce)
{
    const std::string path = WriteArchive("items", {Node{"CAB-items", BundleFile(true)}});
    const Loaded first = Load(path);
    ASSERT_EQ(first.result, 0);
    const std::string copy = WriteArchive("copy", {Node{"CAB-items", BundleFile(true)}});
    const Loaded second = Load(copy);
    EXPECT_EQ(second.result, 7);
    EXPECT_EQ(second.error,
              ResultMessage("The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already loaded.", copy));
    EXPECT_EQ(manager().FindBundleByName("items"), first.bundle);
    // The refused load must not unmount or unload the files that the first bundle is using.
    EXPECT_NE(first.bundle->LoadAsset("item", AssetTypeFilter{}), nullptr) << "the first stays usable";
}

TEST_F(AssetBundleLoadTest, CrcChecks)
{
    const std::vector<uint8_t> bytes = BundleFile(true);
    const std::string path = WriteArchive("items", {Node{"CAB-items", bytes}});
    // Taken over the serialized file's bytes, not over the archive file around them.
    const uint32_t actual = CRC32End(CRC32Update(CRC32Begin(), bytes.data(), bytes.size()));
    char mismatch[512];
    // The message prints both values as lower-case hex without leading zeros, so the expected text
    // is built with %x as well.
    std::snprintf(mismatch, sizeof(mismatch), "CRC Mismatch. Provided 1234abcd, calculated %x from data. Will not load AssetBundle '%s'",
                  actual, path.c_str());
    const struct
    {
        uint32_t crc;
        int32_t result;
        // 0 means no check, the true value passes, and any other value ends with 2 before a bundle
        // exists.
        std::string message;
    } cases[] = {{0, 0, ""}, {actual, 0, ""}, {0x1234abcd, 2, mismatch}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.crc);
        const Loaded loaded = Load(path, c.crc);
        EXPECT_EQ(loaded.result, c.result);
        EXPECT_EQ(loaded.error, c.message);
        // Without this the next case would be refused with 7, as the same files would still be
        // loaded.
        if (loaded.bundle != nullptr)
            UnloadResourceFile(*loaded.bundle, true);
        EXPECT_TRUE(NothingLoaded("archive:/CAB-items/CAB-items"));
    }
}

TEST_F(AssetBundleLoadTest, UnloadingKeepsOrDestroysTheLoadedObjects)
{
    const std::string path = WriteArchive("items", {Node{"CAB-items", BundleFile(true)}});
    // The second round loads the same archive while the item kept by the first is still alive, so
    // keeping objects must not block a new load.
    for (bool destroy : {false, true})
    {
        SCOPED_TRACE(destroy ? "destroy" : "keep");
        const Loaded loaded = Load(path);
        ASSERT_EQ(loaded.result, 0) << loaded.error;
        Object* item = loaded.bundle->LoadAsset("item", AssetTypeFilter{});
        ASSERT_NE(item, nullptr);
        // Both IDs are taken before unloading; afterwards the bundle, and with destroy the item,
        // can only be asked for by ID.
        const int32_t itemID = item->GetInstanceID();
        const int32_t bundleID = loaded.bundle->GetInstanceID();
        UnloadResourceFile(*loaded.bundle, destroy);
        EXPECT_EQ(Object::IDToPointer(bundleID), nullptr);
        EXPECT_EQ(manager().FindBundleByName("items"), nullptr);
        EXPECT_TRUE(NothingLoaded("archive:/CAB-items/CAB-items"));
        if (destroy)
            EXPECT_EQ(Object::IDToPointer(itemID), nullptr);
        else
        {
            ASSERT_EQ(Object::IDToPointer(itemID), item);
            // A kept object is cut loose from its file: it stays at the same address under the
            // same ID, but is no longer persistent and has no file identifier to be loaded from
            // again.
            EXPECT_FALSE(item->IsPersistent());
            int fileIndex = 0;
            int64_t local = 0;
            EXPECT_FALSE(pm().InstanceIDToFileIdentifier(itemID, fileIndex, local));
        }
    }
    // Checked before the orphan part below, which logs an error on purpose.
    EXPECT_TRUE(LoggedErrors().empty());

    // A bundle whose archive is gone already: only the message, and it leaves the registry.
    AssetBundle* orphan = NewBundle("orphan");
    // Registered by hand without a file behind it, so the registry is the one place that knows
    // this bundle.
    manager().RegisterAssetBundle(*orphan);
    UnloadResourceFile(*orphan, true);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Resource file has already been unloaded."});
    // The object survives even though destroy is true: with no file to unload, the call ends after
    // the message and the removal from the registry.
    EXPECT_EQ(Object::IDToPointer(orphan->GetInstanceID()), orphan);
    EXPECT_EQ(manager().FindBundleByName("orphan"), nullptr);
}

TEST_F(AssetBundleLoadTest, TheContentToolsPropsBundle)
{
    ASSERT_TRUE(BuildBundle(root, false, {}));
    const std::string path = JoinPath(data, kPropsBundlePath);
    const std::string message = ResultMessage(kIncompatibleClasses, path);
    // No build settings are installed yet, so there are no hashes to match and the bundle is
    // refused.
    EXPECT_EQ(Load(path).error, message) << "no type trees: the build's class hashes decide";

    // With the hashes of the bundle's classes in place, the same file passes the same check.
    BuildSettings* build = NewObjectWithInstanceID<BuildSettings>(kMemBaseObject);
    FillBundleClassHashes(*build);
    SetManagerByIndex(kBuildSettings, build);
    const Loaded loaded = Load(path);
    ASSERT_EQ(loaded.result, 0) << loaded.error;
    AssetBundle& props = *loaded.bundle;
    EXPECT_EQ(manager().FindBundleByName("props"), &props);
    EXPECT_EQ(props.m_RuntimeCompatibility, 1u);
    EXPECT_TRUE(pm().IsStreamLoaded(std::string("archive:/") + kPropsBundleFileName + "/" + kPropsBundleFileName));

    Object* crate = props.LoadAsset("crate", AssetTypeFilter{Palvo::GameObject::kClassID});
    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(crate->GetName(), "Crate");
    // Full path and type filter together: the crate's entry also lists its Transform, and the
    // filter picks that instead of the game object.
    Transform* crateTransform = dynamic_cast<Transform*>(props.LoadAsset("Assets/Prefabs/Crate.prefab", AssetTypeFilter{Transform::kClassID}));
    ASSERT_NE(crateTransform, nullptr);
    EXPECT_EQ(crateTransform->GetGameObjectPtr(), crate);
    EXPECT_EQ(props.LoadAsset("barrel", AssetTypeFilter{Transform::kClassID}), nullptr) << "the barrel lists no sub-asset";
    // A file name with its extension works too, beside the bare name and the full path used above.
    Object* barrel = props.LoadAsset("barrel.prefab", AssetTypeFilter{});
    ASSERT_NE(barrel, nullptr);
    EXPECT_STREQ(barrel->GetName(), "Barrel");
    std::vector<Object*> all;
    // An empty name asks for everything. The order is that of the container paths, barrel before
    // crate, with a sub-asset behind its main asset.
    props.LoadAssetWithSubAssets("", AssetTypeFilter{}, all);
    EXPECT_EQ(all, (std::vector<Object*>{barrel, crate, crateTransform}));
}

namespace
{
// Shared by the jobs below. The counter is atomic because the worker raises it while the test
// polls it; the list needs no lock, as just the main-thread jobs write to it.
struct MainThreadRecord
{
    std::atomic<int> backgroundRuns{0};
    std::vector<std::string> mainRuns;
};

void Again(void* userData)
{
    static_cast<MainThreadRecord*>(userData)->mainRuns.push_back("again");
}

// Runs inside ExecuteMainThreadJobs and queues a further job from there, to show that the running
// pass does not pick it up.
void OnMainThread(void* userData)
{
    MainThreadRecord& record = *static_cast<MainThreadRecord*>(userData);
    record.mainRuns.push_back("queued by the worker");
    // Queued while the list runs: waits for the next frame.
    GetBackgroundJobQueue().ScheduleMainThreadJob(&Again, userData);
}

void OnWorker(void* userData)
{
    MainThreadRecord& record = *static_cast<MainThreadRecord*>(userData);
    // Queued before the counter goes up. The other way round, the test could see the count and run
    // the main-thread jobs before this one was in the list.
    GetBackgroundJobQueue().ScheduleMainThreadJob(&OnMainThread, userData);
    record.backgroundRuns.fetch_add(1);
}
}

TEST_F(AssetBundleLoadTest, MainThreadJobsRunOnTheFrameAfterTheyAreQueued)
{
    // Has to come before the first GetBackgroundJobQueue call, which makes the queue and starts
    // it.
    EXPECT_EQ(GetBackgroundJobQueuePtr(), nullptr) << "made on first use";
    BackgroundJobQueue& queue = GetBackgroundJobQueue();
    EXPECT_TRUE(queue.IsStarted());
    EXPECT_GE(queue.GetWorkerCount(), 1u);
    EXPECT_FALSE(queue.Start()) << "already started";

    MainThreadRecord record;
    // The job gets a plain pointer to a local, so the record must outlive every job that uses it.
    ASSERT_TRUE(queue.ScheduleJob(&OnWorker, &record));
    while (record.backgroundRuns.load() == 0)
        Thread::Sleep(0.001);
    // The worker is past its queueing by now, yet nothing has run: main-thread jobs wait for an
    // explicit call.
    EXPECT_TRUE(record.mainRuns.empty());
    // Each call stands for one frame. The first runs the worker's job, which queues "again"; the
    // second runs that one.
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(record.mainRuns, std::vector<std::string>{"queued by the worker"});
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(record.mainRuns, (std::vector<std::string>{"queued by the worker", "again"}));

    queue.Stop();
    EXPECT_FALSE(queue.IsStarted());
    // A stopped queue refuses the job and is not started again by it.
    EXPECT_FALSE(queue.ScheduleJob(&OnWorker, &record));
}
