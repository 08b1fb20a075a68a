/*
 * Checks the bundle object by itself: its defaults, its stored form in three versions, lookup of
 * assets by name, preload slices and the remapping of references. BundleBytes writes the expected
 * stream by hand, and kUnsorted and kSorted hold the same entries before and after a read, so the
 * serialization tests compare against those rather than against the code's own output.
 * ExpectContainer compares a container with such a list entry by entry. The lookup tests fill the
 * container directly instead and sort it themselves where the order matters.
 */
#include <gtest/gtest.h>

#include "Runtime/Misc/PreloadData.h"
#include "Tests/AssetBundles/AssetBundleTestSupport.h"
#include "Tests/Misc/SettingsTestSupport.h"

PALVO_IMPLEMENT_TRANSFERS(StoredAsset)
PALVO_IMPLEMENT_TRANSFERS(UnproducibleAsset)
PALVO_IMPLEMENT_TRANSFERS(TestScript)

namespace
{
// Plain IDs with no object behind them: the serialization tests compare the numbers and do not
// load anything.
constexpr int32_t kA = 1234;
constexpr int32_t kB = 5678;

// One container entry in flat form. The index and size select a slice of the preload table, and
// asset is an instance ID.
struct StoredEntry
{
    const char* key;
    int32_t index;
    int32_t size;
    int32_t asset;
};

// The streamed form of a bundle, field by field (references outside files: ID, then 0).
Bytes BundleBytes(const std::vector<StoredEntry>& entries, bool withCompatibility)
{
    // The order of these writes is the order of the fields in the type tree. A field added or
    // moved in the bundle's transfer has to be added or moved here too.
    ByteFixture f;
    f.String("props");
    f.Int(2).Ref(kA).Ref(kB);
    f.Int(static_cast<int32_t>(entries.size()));
    for (const StoredEntry& e : entries)
        f.String(e.key).Int(e.index).Int(e.size).Ref(e.asset);
    // The main asset has the layout of a container value without a key: index 0, size 1, then the
    // reference to kA.
    f.Int(0).Int(1).Ref(kA);
    if (withCompatibility)
        f.UInt(7);
    f.String("props");
    f.Int(1).String("shared");
    // The flag takes one byte, and the alignment pads the stream after it. Without the padding the
    // written bytes would not compare equal.
    f.Bool(true).Align();
    return f.bytes;
}

// The key a/one.prefab occurs twice on purpose. Sorting has to keep the stored order of equal
// keys, so the kA entry stays ahead of the kB one.
const std::vector<StoredEntry> kUnsorted = {{"b/two.prefab", 1, 1, kB}, {"a/one.prefab", 0, 1, kA}, {"a/one.prefab", 0, 2, kB}};
const std::vector<StoredEntry> kSorted = {{"a/one.prefab", 0, 1, kA}, {"a/one.prefab", 0, 2, kB}, {"b/two.prefab", 1, 1, kB}};

void ExpectContainer(const AssetBundle& bundle, const std::vector<StoredEntry>& expected)
{
    // A failed ASSERT leaves this helper before the loop can index past the shorter list, but the
    // calling test carries on.
    ASSERT_EQ(bundle.m_Container.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(bundle.m_Container[i].first, expected[i].key);
        EXPECT_EQ(bundle.m_Container[i].second.preloadIndex, expected[i].index);
        EXPECT_EQ(bundle.m_Container[i].second.preloadSize, expected[i].size);
        EXPECT_EQ(bundle.m_Container[i].second.asset.GetInstanceID(), expected[i].asset);
    }
}

// The layout a first-version bundle was stored with.
struct BundleVersion1
{
    static constexpr const char* kTransferTypeName = "AssetBundle";
    std::string m_Name;
    // A value is a bare reference here, without a preload slice, so an entry read from this layout
    // ends up with index 0 and size 0.
    vector_map<std::string, PPtr<Object>> m_Container;
    PPtr<Object> m_MainAsset;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.SetVersion(1);
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }
};

using AssetBundleObjectTest = AssetBundleTest;
}

TEST_F(AssetBundleObjectTest, AFreshBundleIsHiddenAndCompatible)
{
    AssetBundle* bundle = NewBundle("");
    EXPECT_EQ(bundle->GetClassID(), 142);
    EXPECT_TRUE(bundle->IsDerivedFromClassID(NamedObject::kClassID));
    EXPECT_EQ(bundle->GetHideFlags(), 61);
    // A new bundle starts at 1, whereas one read from data without this field ends at 0, as the
    // version tests below show.
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 0);
    EXPECT_TRUE(bundle->m_Container.empty());
    EXPECT_TRUE(bundle->m_PreloadTable.empty());
    EXPECT_EQ(bundle->m_ArchiveReader, nullptr);
    EXPECT_FALSE(bundle->m_IsStreamedSceneAssetBundle);
    EXPECT_TRUE(bundle->HasNoObjectReferences());
}

TEST_F(AssetBundleObjectTest, TheStreamedFormReadsIntoKeyOrderAndWritesBackByteForByte)
{
    AssetBundle* bundle = NewBundle("");
    // The entries go in unsorted. Lookups need key order, so reading has to sort them and not
    // trust the order in the stream.
    ReadObjectStreamed(*bundle, BundleBytes(kUnsorted, true));
    EXPECT_STREQ(bundle->GetName(), "props");
    ASSERT_EQ(bundle->m_PreloadTable.size(), 2u);
    EXPECT_EQ(bundle->m_PreloadTable[1].GetInstanceID(), kB);
    ExpectContainer(*bundle, kSorted);
    EXPECT_EQ(bundle->m_MainAsset.preloadSize, 1);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), kA);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 7u);
    EXPECT_STREQ(bundle->m_AssetBundleName.c_str(), "props");
    EXPECT_EQ(bundle->m_Dependencies, std::vector<std::string>{"shared"});
    EXPECT_TRUE(bundle->m_IsStreamedSceneAssetBundle);

    // The container was sorted by the read, so the output equals the sorted bytes and not the ones
    // that were read.
    EXPECT_EQ(WriteObject(*bundle), BundleBytes(kSorted, true));

    const TypeTree tree = TreeOf(*bundle);
    EXPECT_EQ(tree[0].type, "AssetBundle");
    EXPECT_EQ(tree[0].version, 3);
    std::vector<std::string> fields;
    // Walking the siblings of the root's first child lists the top-level fields in stored order
    // and skips what is nested inside them.
    for (int child = tree.FirstChild(0); child >= 0; child = tree.NextSibling(child))
        fields.push_back(tree[child].name + ":" + tree[child].type);
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name:string", "m_PreloadTable:vector", "m_Container:map", "m_MainAsset:AssetInfo",
                                                "m_RuntimeCompatibility:unsigned int", "m_AssetBundleName:string",
                                                "m_Dependencies:vector", "m_IsStreamedSceneAssetBundle:bool"}));
}

TEST_F(AssetBundleObjectTest, CheckedReadsFollowTheStoredVersion)
{
    {
        SCOPED_TRACE("version 3");
        AssetBundle* bundle = NewBundle("");
        ReadObjectAgainstTree(*bundle, TreeOf(*bundle), BundleBytes(kSorted, true));
        ExpectContainer(*bundle, kSorted);
        EXPECT_EQ(bundle->m_RuntimeCompatibility, 7u);
        EXPECT_EQ(bundle->m_Dependencies, std::vector<std::string>{"shared"});
    }
    {
        SCOPED_TRACE("version 2: no stamp stored");
        AssetBundle* bundle = NewBundle("");
        // The tree has to describe the bytes exactly. They are written without the number 7, so
        // its node goes as well; otherwise the fields behind it would be read from the wrong
        // offset.
        TypeTree tree = WithoutNode(TreeOf(*bundle), FindNode(TreeOf(*bundle), "m_RuntimeCompatibility"));
        tree[0].version = 2;
        ReadObjectAgainstTree(*bundle, tree, BundleBytes(kUnsorted, false));
        ExpectContainer(*bundle, kSorted);
        EXPECT_EQ(bundle->m_PreloadTable.size(), 2u);
        EXPECT_EQ(bundle->m_Dependencies, std::vector<std::string>{"shared"});
        EXPECT_TRUE(bundle->m_IsStreamedSceneAssetBundle);
        // The read replaces the constructor's 1 with 0, which marks that the data carried no
        // value.
        EXPECT_EQ(bundle->m_RuntimeCompatibility, 0u);
    }
    {
        SCOPED_TRACE("version 1: plain references");
        TypeTree tree;
        BundleVersion1 shape;
        TypeTreeTransfer generate(0, tree);
        // Running the old layout through the tree generator yields the tree that such a bundle
        // would have been stored with.
        generate.Transfer(shape, "Base");
        ASSERT_EQ(tree[0].version, 1);
        ByteFixture f;
        // This spells out the name old, two entries (b/x.prefab with 11, a/y.prefab with 22) and
        // the main asset 22. The entries are out of key order, so this path has to sort too.
        f.String("old").Int(2).String("b/x.prefab").Ref(11).String("a/y.prefab").Ref(22).Ref(22);
        AssetBundle* bundle = NewBundle("");
        ReadObjectAgainstTree(*bundle, tree, f.bytes);
        EXPECT_STREQ(bundle->GetName(), "old");
        ExpectContainer(*bundle, {{"a/y.prefab", 0, 0, 22}, {"b/x.prefab", 0, 0, 11}});
        EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 22);
        EXPECT_EQ(bundle->m_MainAsset.preloadSize, 0);
        EXPECT_TRUE(bundle->m_PreloadTable.empty());
        EXPECT_EQ(bundle->m_RuntimeCompatibility, 0u);
    }
}

TEST_F(AssetBundleObjectTest, NamesFindTheirEntries)
{
    AssetBundle* bundle = NewBundle("");
    StoredAsset* model = NewAsset("model", 1);
    // This object shares its key with prefabPart but has another type, which lets the type filter
    // choose between the two.
    PreloadData* prefabRoot = NewObjectWithInstanceID<PreloadData>(kMemBaseObject);
    StoredAsset* prefabPart = NewAsset("part", 2);
    StoredAsset* barrel = NewAsset("barrel", 3);
    bundle->m_Container = {
        {"assets/prefabs/crate.prefab", AssetInfo{0, 0, PPtr<Object>(prefabRoot)}},
        {"assets/prefabs/barrel.prefab", AssetInfo{0, 0, PPtr<Object>(barrel)}},
        {"assets/models/crate.fbx", AssetInfo{0, 0, PPtr<Object>(model)}},
        {"assets/prefabs/crate.prefab", AssetInfo{0, 0, PPtr<Object>(prefabPart)}},
    };
    // The order is now models/crate.fbx, prefabs/barrel.prefab, then the two crate.prefab entries
    // with the root still first. The expectations below rely on it.
    bundle->SortContainer();

    // A full path matches whatever its case, with backslashes read as slashes. A name without a
    // slash also matches a file name, with or without its extension, but not a part of one:
    // crate.pre finds nothing.
    const struct
    {
        const char* name;
        const char* key;   // null: no entry
    } cases[] = {
        {"Assets/Prefabs/Crate.prefab", "assets/prefabs/crate.prefab"},
        {"assets\\prefabs\\barrel.prefab", "assets/prefabs/barrel.prefab"},
        {"barrel", "assets/prefabs/barrel.prefab"},
        {"Barrel.PREFAB", "assets/prefabs/barrel.prefab"},
        {"crate", "assets/models/crate.fbx"},   // the path that sorts first
        {"crate.prefab", "assets/prefabs/crate.prefab"},
        {"crate.fbx", "assets/models/crate.fbx"},
        {"prefabs/barrel.prefab", nullptr},      // with a slash: the exact key only
        {"barrel.fbx", nullptr},
        {"crate.pre", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AssetBundle::Range range = bundle->GetPathRange(c.name);
        if (c.key == nullptr)
        {
            EXPECT_TRUE(range.first == range.second);
            continue;
        }
        ASSERT_FALSE(range.first == range.second);
        // A range covers one key, which several entries may share, so the whole range is checked.
        for (auto it = range.first; it != range.second; ++it)
            EXPECT_EQ(it->first, c.key);
    }
    EXPECT_EQ(std::distance(bundle->GetPathRange("crate.prefab").first, bundle->GetPathRange("crate.prefab").second), 2);

    // A shared key: the first entry that passes the type test, or all of them.
    EXPECT_EQ(bundle->LoadAsset("crate.prefab", AssetTypeFilter{StoredAsset::kClassID}), prefabPart);
    EXPECT_EQ(bundle->LoadAsset("crate.prefab", AssetTypeFilter{NamedObject::kClassID}), prefabRoot);
    EXPECT_EQ(bundle->LoadAsset("unknown", AssetTypeFilter{0}), nullptr);
    EXPECT_EQ(bundle->LoadAsset("barrel", AssetTypeFilter{PreloadData::kClassID}), nullptr);
    std::vector<Object*> found;
    bundle->LoadAssetWithSubAssets("crate.prefab", AssetTypeFilter{0}, found);
    EXPECT_EQ(found, (std::vector<Object*>{prefabRoot, prefabPart}));
    found.clear();
    // Here an empty name means the whole container, although GetPathRange gives an empty range for
    // it. The results follow key order, and the root is filtered out by type.
    bundle->LoadAssetWithSubAssets("", AssetTypeFilter{StoredAsset::kClassID}, found);
    EXPECT_EQ(found, (std::vector<Object*>{model, barrel, prefabPart}));

    // An entry whose object is gone is skipped.
    DestroyObjectLowLevel(prefabPart);
    // The container still lists the destroyed part, and the root that remains under the key fails
    // the type test, so nothing is left to return.
    EXPECT_EQ(bundle->LoadAsset("crate.prefab", AssetTypeFilter{StoredAsset::kClassID}), nullptr);
}

TEST_F(AssetBundleObjectTest, PreloadDataAndSceneNames)
{
    AssetBundle* bundle = NewBundle("");
    bundle->m_PreloadTable = {PPtr<Object>(), PPtr<Object>(), PPtr<Object>()};
    for (int i = 0; i < 3; ++i)
        bundle->m_PreloadTable[i].SetInstanceID(100 + i);
    bundle->m_Container = {
        {"assets/scenes/level1.level", AssetInfo{0, 2, {}}},
        {"assets/scenes/menu.level", AssetInfo{2, 1, {}}},
        {"broken", AssetInfo{1, 50, {}}},   // a stored slice that claims more than the table holds
    };
    bundle->m_Container[0].second.asset.SetInstanceID(7);
    bundle->m_Container[1].second.asset.SetInstanceID(8);
    // Asset 7 now has two entries, so its preload data has to be gathered from both slices.
    bundle->m_Container[2].second.asset.SetInstanceID(7);

    std::vector<int32_t> ids;
    EXPECT_TRUE(bundle->GetPreloadData(7, ids));
    // The first slice starts at 0 with size 2 and gives 100 and 101. The broken one starts at 1
    // and claims 50, is cut at the end of the table and gives 101 and 102. The repeated 101 is
    // kept.
    EXPECT_EQ(ids, (std::vector<int32_t>{100, 101, 101, 102}));
    ids.clear();
    // An asset without an entry is reported by false, and the list is left as it was.
    EXPECT_FALSE(bundle->GetPreloadData(9, ids));
    EXPECT_TRUE(ids.empty());

    std::vector<std::string> names;
    bundle->CollectSceneNames(names);
    EXPECT_TRUE(names.empty()) << "not a scene bundle";
    bundle->m_IsStreamedSceneAssetBundle = true;
    bundle->CollectSceneNames(names);
    // Names come in container order, which was not sorted here. A key without folder or extension,
    // such as broken, is returned whole.
    EXPECT_EQ(names, (std::vector<std::string>{"level1", "menu", "broken"}));
}

namespace
{
// Records the IDs it is asked about in order and answers with the ID plus 1000, so a remapped
// reference is easy to tell from an untouched one.
struct OffsetIDs : GenerateIDFunctor
{
    std::vector<int32_t> seen;
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override
    {
        seen.push_back(oldInstanceID);
        return oldInstanceID + 1000;
    }
};
}

TEST_F(AssetBundleObjectTest, RemappingVisitsEveryReference)
{
    AssetBundle* bundle = NewBundle("");
    ReadObjectStreamed(*bundle, BundleBytes(kSorted, true));
    OffsetIDs functor;
    RemapTransfer visit(0, false, &functor);
    bundle->TransferRemap(visit);
    // The preload table gives kA and kB, the three entries give kA, kB and kB, and the main asset
    // gives kA. Repeats are not merged. This check has to come before the second pass, which
    // appends to the same list.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{kA, kB, kA, kB, kB, kA}));
    EXPECT_EQ(bundle->m_PreloadTable[0].GetInstanceID(), kA) << "not written back";

    // With true as the second argument the functor's answers are stored in the bundle, so kB
    // becomes 6678.
    RemapTransfer remap(0, true, &functor);
    bundle->TransferRemap(remap);
    EXPECT_EQ(bundle->m_PreloadTable[1].GetInstanceID(), kB + 1000);
    EXPECT_EQ(bundle->m_Container[2].second.asset.GetInstanceID(), kB + 1000);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), kA + 1000);
    EXPECT_STREQ(bundle->m_AssetBundleName.c_str(), "props");
}
