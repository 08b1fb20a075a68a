#include <map>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Tests/Misc/SettingsTestSupport.h"

namespace
{
// The persistent manager as the catalogues see it: objects made by the test stand for the
// resource file's objects; loading records the order of loads.
std::map<int64_t, int32_t> g_FileObjects;     // file ID -> instance ID
std::map<int32_t, int32_t> g_StoredClasses;   // instance ID -> ClassID recorded in a file
std::map<int32_t, Object*> g_Unloaded;        // objects that exist only "in the file"
std::vector<int32_t> g_Loads;

int32_t LookupByPath(const std::string& path, int64_t fileID)
{
    EXPECT_EQ(path, "Library/palvo default resources");
    auto it = g_FileObjects.find(fileID);
    return it != g_FileObjects.end() ? it->second : 0;
}
int32_t StoredClass(int32_t id)
{
    auto it = g_StoredClasses.find(id);
    return it != g_StoredClasses.end() ? it->second : -1;
}
Object* Load(int32_t id)
{
    g_Loads.push_back(id);
    auto it = g_Unloaded.find(id);
    return it != g_Unloaded.end() ? it->second : nullptr;
}

class ResourceTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        g_FileObjects.clear();
        g_StoredClasses.clear();
        g_Unloaded.clear();
        g_Loads.clear();
        m_Persistence = {&LookupByPath, &StoredClass};
        SetResourcePersistenceHooks(&m_Persistence);
        m_Loader = PersistentManagerHooks{};
        m_Loader.loadObject = &Load;
        SetPersistentManagerHooks(&m_Loader);
    }
    void TearDown() override
    {
        SetResourcePersistenceHooks(nullptr);
        SetPersistentManagerHooks(nullptr);
        ObjectModelTest::TearDown();
    }
    ResourcePersistenceHooks m_Persistence{};
    PersistentManagerHooks m_Loader{};
};
}

TEST_F(ResourceTest, BuiltinLookupsNeedTheExactNameAndClass)
{
    // Stand-ins: a PreloadData (150) plays the font (file 10102), a BuildSettings-free named object
    // of another class plays the texture.
    PreloadData* font = NewObjectWithInstanceID<PreloadData>(kMemBaseObject);
    g_FileObjects[10102] = font->GetInstanceID();
    BuiltinResources& builtins = GetBuiltinResources();

    // Before the table is built only the early names are looked up, and they find nothing.
    EXPECT_EQ(builtins.GetResource(48, "Internal-Halo.shader"), nullptr);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"The resource Internal-Halo.shader could not be loaded from the resource file!"});
    LoggedLines().clear();
    EXPECT_EQ(builtins.GetResource(128, "Arial.ttf"), nullptr);
    EXPECT_TRUE(LoggedErrors().empty());

    builtins.Build();
    EXPECT_TRUE(builtins.IsReady());
    EXPECT_EQ(builtins.GetEntries().size(), 67u) << "the table's 66 and the canvas's \"UI/UI-Default.shader\"";
    EXPECT_EQ(builtins.GetInstanceID(128, "Arial.ttf"), font->GetInstanceID());
    EXPECT_EQ(builtins.GetInstanceID(21, "Arial.ttf"), 0);
    EXPECT_EQ(builtins.GetInstanceID(27, "Soft.psd"), 0) << "the key is exact: no base classes";
    // The font's entry resolves, but the object must derive from the class asked for.
    LoggedLines().clear();
    EXPECT_EQ(builtins.GetResource(150, "Arial.ttf"), nullptr);
    EXPECT_EQ(builtins.GetResource(128, "Arial.ttf"), nullptr);
    EXPECT_EQ(LoggedErrors().size(), 2u);
    // Entries are ordered by name bytes, then ClassID.
    const auto& entries = builtins.GetEntries();
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const int order = std::strcmp(entries[i - 1].name, entries[i].name);
        EXPECT_TRUE(order < 0 || (order == 0 && entries[i - 1].classID < entries[i].classID)) << i;
    }
    EXPECT_EQ(builtins.GetInstanceID(28, "GameSkin/slidert humb hover.png"), 0);

    builtins.UnloadAll();
    EXPECT_TRUE(builtins.GetEntries().empty());
    EXPECT_EQ(Object::IDToPointer(g_FileObjects[10102]), nullptr);
}

TEST_F(ResourceTest, ContainerIsReadSortedAndFoundByLowerCasePath)
{
    ResourceManager* manager = NewObjectWithInstanceID<ResourceManager>(kMemBaseObject);
    ByteFixture f;
    f.Int(4).String("ui/icon").Ref(31).String("Textures/Upper").Ref(32).String("ui/icon").Ref(33).String("a").Ref(34);
    f.Int(2).Ref(50).Int(1).Ref(51).Ref(40).Int(0);
    ReadObjectStreamed(*manager, f.bytes);

    const struct
    {
        const char* path;
        std::vector<int32_t> found;
    } cases[] = {{"UI/Icon", {31, 33}}, {"ui/icon", {31, 33}}, {"Textures/Upper", {}}, {"textures/upper", {}}, {"A", {34}}, {"b", {}}};
    for (const auto& c : cases)
    {
        std::vector<int32_t> found;
        for (auto [it, end] = manager->FindResourcesByPath(c.path); it != end; ++it)
            found.push_back(it->second.GetInstanceID());
        EXPECT_EQ(found, c.found) << c.path;
    }
    ASSERT_EQ(manager->GetDependentAssets().size(), 2u);
    EXPECT_EQ(manager->GetDependentAssets()[0].m_Object.GetInstanceID(), 40);
    EXPECT_TRUE(manager->HasNoObjectReferences());
}

TEST_F(ResourceTest, DependenciesLoadScriptsOfTheClosureFirstAndVisitCyclesOnce)
{
    ResourceManager* manager = NewObjectWithInstanceID<ResourceManager>(kMemBaseObject);
    // 100 -> 101 (script), 102; 102 -> 103 (script), 100 (cycle); 103 has no entry.
    auto add = [&](int32_t object, std::vector<int32_t> dependencies) {
        ResourceManager_Dependency d;
        d.m_Object.SetInstanceID(object);
        for (int32_t id : dependencies)
            d.m_Dependencies.emplace_back(), d.m_Dependencies.back().SetInstanceID(id);
        manager->GetDependentAssets().push_back(d);
    };
    add(102, {103, 100});
    add(100, {101, 102});
    manager->SortAfterRead();
    g_StoredClasses = {{101, 115}, {103, 115}, {102, 21}};

    manager->PreloadDependencies(100);
    EXPECT_EQ(g_Loads, (std::vector<int32_t>{101, 103, 101, 102, 103, 100}));

    g_Loads.clear();
    manager->PreloadDependencies(999);
    EXPECT_TRUE(g_Loads.empty());
}

TEST_F(ResourceTest, PreloadDataReadsItsAssetsAndDependencies)
{
    PreloadData* preload = NewObjectWithInstanceID<PreloadData>(kMemBaseObject);
    ByteFixture f;
    f.String("preload").Int(2).Ref(7).Ref(8).Int(1).String("bundle-a");
    ReadObjectStreamed(*preload, f.bytes);
    EXPECT_STREQ(preload->GetName(), "preload");
    ASSERT_EQ(preload->m_Assets.size(), 2u);
    EXPECT_EQ(preload->m_Assets[1].GetInstanceID(), 8);
    EXPECT_EQ(preload->m_Dependencies, std::vector<std::string>{"bundle-a"});

    PreloadData* checked = NewObjectWithInstanceID<PreloadData>(kMemBaseObject);
    ReadObjectAgainstTree(*checked, TreeOf(*checked), f.bytes);
    EXPECT_EQ(checked->m_Assets[0].GetInstanceID(), 7);
    EXPECT_EQ(checked->m_Dependencies, std::vector<std::string>{"bundle-a"});
}
