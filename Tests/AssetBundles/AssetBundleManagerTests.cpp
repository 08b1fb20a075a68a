/*
 * Checks how the bundle manager resolves bundle names, level names, archive paths and preload
 * sets. The tests build bundles in memory, register them through manager() and then query it, so
 * an answer can depend on the order of registration: a bundle name goes to the latest bundle, a
 * level name to the first. The path test attaches a real archive reader, since a level's path is
 * derived from the archive's first node. The preload test writes two serialized files, because its
 * references must resolve to stored objects.
 */
#include <gtest/gtest.h>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Tests/AssetBundles/AssetBundleTestSupport.h"

namespace
{
class AssetBundleManagerTest : public AssetBundleTest
{
protected:
    AssetBundle* SceneBundle(std::vector<std::string> keys)
    {
        // The bundle stays unnamed, so registering it adds levels without touching the name
        // lookups. Keys go straight into the container, which is why it is sorted before use.
        AssetBundle* bundle = NewBundle("");
        bundle->m_IsStreamedSceneAssetBundle = true;
        for (const std::string& key : keys)
            bundle->m_Container.push_back(std::make_pair(key, AssetInfo{}));
        bundle->SortContainer();
        return bundle;
    }
    std::vector<std::string> Warnings()
    {
        std::vector<std::string> out;
        // The mode is a set of flags, so a warning is recognised by its bit rather than by
        // equality.
        for (const LoggedLine& line : LoggedLines())
            if (line.mode & kLogScriptingWarning)
                out.push_back(line.message);
        return out;
    }
};
}

TEST_F(AssetBundleManagerTest, BundlesByName)
{
    ASSERT_NE(GetAssetBundleManagerPtr(), nullptr);
    AssetBundle* earlier = NewBundle("shared");
    AssetBundle* later = NewBundle("shared");
    AssetBundle* other = NewBundle("alpha");
    AssetBundle* unnamed = NewBundle("");
    // Registration order decides, not creation order: later is registered after earlier and so
    // takes over the name they share.
    for (AssetBundle* bundle : {earlier, other, later, unnamed})
        manager().RegisterAssetBundle(*bundle);
    EXPECT_EQ(manager().FindBundleByName("shared"), later);
    EXPECT_EQ(manager().FindBundleByName("alpha"), other);
    // Names match by exact case, and the empty name finds nothing even though an unnamed bundle is
    // registered.
    EXPECT_EQ(manager().FindBundleByName("Shared"), nullptr);
    EXPECT_EQ(manager().FindBundleByName(""), nullptr);

    // The earlier bundle's name entry is the later one's now: it stays.
    manager().UnregisterAssetBundle(*earlier);
    EXPECT_EQ(manager().FindBundleByName("shared"), later);
    manager().UnregisterAssetBundle(*later);
    EXPECT_EQ(manager().FindBundleByName("shared"), nullptr);
    EXPECT_EQ(manager().FindBundleByName("alpha"), other);
    // A bundle without a name entry can be unregistered quietly. Taking over a name does not warn
    // either, unlike a clash of levels.
    manager().UnregisterAssetBundle(*unnamed);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(AssetBundleManagerTest, LevelsKeepTheirFirstBundle)
{
    // The level name is the file name without folder and extension, with its case kept:
    // assets/scenes/Level2.level registers as Level2.
    AssetBundle* first = SceneBundle({"assets/scenes/Level2.level"});
    AssetBundle* second = SceneBundle({"assets/scenes/Level2.level", "assets/scenes/Menu.level"});
    manager().RegisterAssetBundle(*first);
    manager().RegisterAssetBundle(*second);
    // The clash costs the second bundle that one level; its Menu level is still registered.
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Level 'Level2' is already registered with another AssetBundle"});
    EXPECT_EQ(manager().FindBundleByLevel("Level2"), first);
    EXPECT_EQ(manager().FindBundleByLevel("Menu"), second);
    EXPECT_EQ(manager().FindBundleByLevel("level2"), nullptr);

    // Unregistering must drop the levels this bundle owns and leave Level2, which it lists but
    // does not own.
    manager().UnregisterAssetBundle(*second);
    EXPECT_EQ(manager().FindBundleByLevel("Level2"), first);
    EXPECT_EQ(manager().FindBundleByLevel("Menu"), nullptr);
    EXPECT_EQ(manager().GetLevelPath("Level2"), "") << "the bundle has no archive";
    EXPECT_EQ(manager().GetLevelPath("Unknown"), "");
}

TEST_F(AssetBundleManagerTest, ArchiveFolderNames)
{
    // A known prefix, matched with its case, gives a folder named after the node without its
    // extension. Other names give an empty folder, so their mount path is the bare archive:/ root.
    const struct
    {
        const char* node;
        const char* folder;
    } cases[] = {
        {"CAB-1234", "CAB-1234/"},
        {"CustomAssetBundle-77", "CustomAssetBundle-77/"},
        {"BuildPlayer-Menu.sharedAssets", "BuildPlayer-Menu/"},
        {"BuildPlayer-Level2", "BuildPlayer-Level2/"},
        {"sharedassets0.assets", ""},
        {"cab-lower", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.node);
        EXPECT_EQ(GetArchiveFolderName(c.node), c.folder);
        EXPECT_EQ(GetArchiveMountPath(c.node), std::string("archive:/") + c.folder);
    }

    // A scene bundle's level lies beside its first node's folder.
    for (const auto& [node, expected] : {std::make_pair("BuildPlayer-Menu.sharedAssets", "archive:/BuildPlayer-Menu/BuildPlayer-Level2"),
                                         std::make_pair("CAB-1234", "archive:/CAB-1234/BuildPlayer-Level2"),
                                         std::make_pair("other", "archive:/BuildPlayer-Level2")})
    {
        SCOPED_TRACE(node);
        // The level path depends on the node's name; its four bytes play no part.
        const std::string path = WriteArchive("scenes", {Node{node, {1, 2, 3, 4}}});
        AssetBundle* bundle = SceneBundle({"assets/Level2.level"});
        ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
        ASSERT_EQ(reader->Open(path.c_str()), 0);
        bundle->m_ArchiveReader = reader;
        manager().RegisterAssetBundle(*bundle);
        EXPECT_EQ(manager().GetLevelPath("Level2"), expected);
        // Without this the first round's bundle would keep Level2, and later rounds would be
        // answered from its archive.
        manager().UnregisterAssetBundle(*bundle);
        // The pointer is cleared before the release so that the bundle does not keep a reader this
        // test has given up.
        bundle->m_ArchiveReader = nullptr;
        reader->Release();
    }
}

TEST_F(AssetBundleManagerTest, PreloadSetsFollowDependenciesAcrossACycle)
{
    TestScript* script = NewObjectWithInstanceID<TestScript>(kMemBaseObject);
    WriteFile("fileA", {{NewAsset("a1", 1), 1}, {NewAsset("a2", 2), 2}, {script, 3}});
    WriteFile("fileB", {{NewAsset("b1", 3), 1}, {NewAsset("b2", 4), 2}});
    const int32_t a1 = pm().LookupInstanceIDByPath("fileA", 1);
    const int32_t a2 = pm().LookupInstanceIDByPath("fileA", 2);
    const int32_t s = pm().LookupInstanceIDByPath("fileA", 3);
    const int32_t b1 = pm().LookupInstanceIDByPath("fileB", 1);
    const int32_t b2 = pm().LookupInstanceIDByPath("fileB", 2);
    ASSERT_EQ(pm().GetStoredClassID(s), 115);

    // Builds a reference from an ID alone, so the object need not be in memory.
    auto reference = [](int32_t id) {
        PPtr<Object> p;
        p.SetInstanceID(id);
        return p;
    };
    // a1 needs the script, a2 and b1; b1 needs b2 and a1 back again.
    AssetBundle* bundleA = NewBundle("a");
    // No bundle called missing is registered; the walk has to pass over it and still reach b.
    bundleA->m_Dependencies = {"missing", "b"};
    bundleA->m_PreloadTable = {reference(s), reference(a2), reference(b1)};
    bundleA->m_Container = {{"a1", AssetInfo{0, 3, reference(a1)}}};
    AssetBundle* bundleB = NewBundle("b");
    bundleB->m_Dependencies = {"a"};
    bundleB->m_PreloadTable = {reference(b2), reference(a1)};
    bundleB->m_Container = {{"b1", AssetInfo{0, 2, reference(b1)}}};
    manager().RegisterAssetBundle(*bundleA);
    manager().RegisterAssetBundle(*bundleB);

    // In the first case a1 brings s, a2 and b1, then b1 brings b2 and a1 again, which is already
    // collected, so the walk ends. The script comes first although its local ID 3 is the highest
    // in fileA. With no bundle to follow, the input is still put in the same order.
    const struct
    {
        const char* name;
        std::vector<std::string> dependencies;
        std::vector<int32_t> input;
        bool scriptsOnly;
        std::vector<int32_t> expected;
    } cases[] = {
        {"through the bundles", {"a"}, {a1}, false, {s, a1, a2, b1, b2}},
        {"scripts only", {"a"}, {a1}, true, {s}},
        {"no dependencies: sorted", {}, {b2, a2, s, b1, a1}, false, {s, a1, a2, b1, b2}},
        {"no dependencies, scripts only", {}, {b2, a2, s}, true, {s}},
        {"unknown bundle", {"none"}, {b1, a2}, false, {a2, b1}},
        {"nothing", {"a"}, {}, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The call rewrites the list in place, so each case works on a copy.
        std::vector<int32_t> ids = c.input;
        manager().CollectPreloadData(c.dependencies, ids, c.scriptsOnly);
        EXPECT_EQ(ids, c.expected);
    }

    // Loading the asset's preload set brings every object it names into memory.
    EXPECT_EQ(Object::IDToPointer(b2), nullptr);
    // b2 is absent from bundleA's own table and comes in through b1's entry in bundleB.
    bundleA->LoadPreloadSet(bundleA->m_Container[0].second, false);
    for (int32_t id : {s, a2, b1, b2, a1})
        EXPECT_NE(Object::IDToPointer(id), nullptr) << id;
}
