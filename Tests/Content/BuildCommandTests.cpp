#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Transform/Transform.h"
#include <unistd.h>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tools/palvo-content/Commands.h"

namespace
{
std::vector<char> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under the folder, by relative name.
std::map<std::string, std::vector<char>> ReadFolder(const std::string& folder)
{
    std::map<std::string, std::vector<char>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).generic_string()] = ReadAll(entry.path());
    return files;
}

// The engine's classes, the file system and the persistent manager, reading `root`/Data, where
// the bundle is built.
class BuildCommandTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        ObjectModelTest::SetUp();
        const char* base = std::getenv("PALVO_TEST_TMP");
        root = std::string(base != nullptr ? base : "/tmp") + "/content-" + std::to_string(::getpid());
        DeleteFileOrDirectory(root);
        CreateDirectoryRecursive(root);
        SetPlayerDataFolder(root + "/Data");
        CreatePathNamePersistentManager();
    }
    void TearDown() override
    {
        DestroyPersistentManager();
        ObjectModelTest::TearDown();
        DeleteFileOrDirectory(root);
        DestroyFileSystem();
    }

    PersistentManager& pm() { return GetPersistentManager(); }

    template<class T>
    T* Load(const std::string& file, int64_t local)
    {
        PPtr<Object> reference;
        reference.SetInstanceID(pm().LookupInstanceIDByPath(file, local));
        return dynamic_cast<T*>(reference.operator Object*());
    }

    std::string root;
};
}

TEST_F(BuildCommandTest, TwoBuildsGiveIdenticalBytes)
{
    for (bool pack : {false, true})
    {
        SCOPED_TRACE(pack ? "packed" : "loose");
        ASSERT_TRUE(BuildBundle(root + "/a", pack, {}));
        ASSERT_TRUE(BuildBundle(root + "/b", pack, {}));
        const auto first = ReadFolder(root + "/a/Data");
        const auto second = ReadFolder(root + "/b/Data");
        // The bundles and the managed metadata always lie beside the player's files.
        if (pack)
            EXPECT_EQ(first.size(), 4u) << "the archive, the two bundles and the metadata";
        else
            EXPECT_EQ(first.size(), 12u);
        // Encoded textures, the resource images and the clips' bytes come out the same each time too.
        EXPECT_EQ(first.count("sharedassets0.assets.resG"), pack ? 0u : 1u);
        EXPECT_EQ(first.count("sharedassets0.resource"), pack ? 0u : 1u);
        EXPECT_EQ(first.count("Managed/Metadata/global-metadata.dat"), 1u);
        EXPECT_EQ(first.count("Bundles/props"), 1u);
        EXPECT_EQ(first.count("Bundles/scenes"), 1u);
        EXPECT_TRUE(first == second);
        for (const auto& file : first)
            EXPECT_FALSE(file.second.empty()) << file.first;
    }
}

TEST_F(BuildCommandTest, ManagersSitAtTheirSlotAndPreloadDataAtOne)
{
    ASSERT_TRUE(BuildBundle(root, false, {}));
    const struct
    {
        int slot;
        int32_t classID;
    } kManagers[] = {{kPlayerSettings, 129}, {kInputManager, 13},    {kTagManager, 78},      {kGraphicsSettings, 30},
                     {kTimeManager, 5},      {kDelayedCallManager, 98}, {kBuildSettings, 141}, {kQualitySettings, 47},
                     {kResourceManager, 147}, {kRuntimeInitializeOnLoadManager, 300}, {kAudioManager, 11}};
    for (const auto& m : kManagers)
    {
        Object* manager = Load<Object>("globalgamemanagers", m.slot + 1);
        ASSERT_NE(manager, nullptr) << "slot " << m.slot;
        EXPECT_EQ(manager->GetClassID(), m.classID) << "slot " << m.slot;
    }
    BuildSettings* build = Load<BuildSettings>("globalgamemanagers", kBuildSettings + 1);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->scenes, (std::vector<std::string>{"Assets/Scenes/Main.level", "Assets/Scenes/Gallery.level"}));
    for (const char* file : {"globalgamemanagers.assets", "sharedassets0.assets", "sharedassets1.assets"})
        EXPECT_NE(Load<PreloadData>(file, 1), nullptr) << file;
}

TEST_F(BuildCommandTest, LeftOutClassesAreNotWritten)
{
    ASSERT_TRUE(BuildBundle(root, false, {"QualitySettings", "PreloadData"}));
    EXPECT_EQ(Load<Object>("globalgamemanagers", kQualitySettings + 1), nullptr);
    EXPECT_NE(Load<Object>("globalgamemanagers", kTimeManager + 1), nullptr);
    EXPECT_EQ(Load<Object>("globalgamemanagers.assets", 1), nullptr);
}

TEST_F(BuildCommandTest, TheFirstLevelHoldsAHierarchy)
{
    ASSERT_TRUE(BuildBundle(root, false, {}));
    ASSERT_EQ(pm().LoadFileCompletely("level0"), 0);
    std::map<std::string, Transform*> byName;
    for (int64_t id = 1; id <= 14; id += 2)
    {
        Palvo::GameObject* go = Load<Palvo::GameObject>("level0", id);
        ASSERT_NE(go, nullptr) << id;
        Transform* transform = dynamic_cast<Transform*>(go->FindTransform());
        ASSERT_NE(transform, nullptr) << go->GetName();
        EXPECT_EQ(transform, Load<Transform>("level0", id + 1));
        byName[go->GetName()] = transform;
    }
    ASSERT_EQ(byName.size(), 7u);
    EXPECT_EQ(byName["World"]->GetParent(), nullptr);
    EXPECT_EQ(byName["Light Anchor"]->GetParent(), nullptr);
    EXPECT_EQ(byName["Main Camera"]->GetParent(), byName["Camera Rig"]);
    EXPECT_EQ(byName["Crate"]->GetParent(), byName["Props"]);
    EXPECT_EQ(byName["Props"]->GetParent(), byName["World"]);
    EXPECT_EQ(byName["Props"]->GetChildCount(), 2);
    EXPECT_EQ(byName["World"]->GetChildCount(), 2);
}
