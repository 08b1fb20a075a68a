/*
 * Reads build settings from a hand-made byte image and checks the stored fields, the values
 * derived from them and the lookup of scenes by name. The image goes through a plain streamed
 * reader and through one that follows a type tree, and both have to give the same object. Level
 * names and the numeric version are derived in OnAfterLoad, so the tests call it after reading.
 * Scene lookup works on the scene list alone and is tested without reading anything.
 */
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Misc/SettingsTestSupport.h"

namespace
{
class BuildSettingsTest : public ObjectModelTest
{
protected:
    BuildSettings* Make() { return NewObjectWithInstanceID<BuildSettings>(kMemBaseObject); }
};

// Builds a hash from two 64-bit halves, for comparison with the byte-wise hashes in the stored
// image.
Hash128 HashOf(uint64_t first, uint64_t second)
{
    Hash128 h;
    h.SetHalves(first, second);
    return h;
}

// Three scenes, one plug-in, switches false/true/false/true, version "5.1", token "tok",
// two class hashes (ClassIDs 4 and 141), one script hash pair, graphics APIs 16 and 8.
ByteFixture StoredBuild()
{
    // The calls follow the stored order of the fields. There are no names in the image, so a value
    // left out or moved here would shift everything after it.
    ByteFixture f;
    f.Int(3).String("Levels/Intro/Start.lvl").String("Levels/Other/Start.lvl").String("Menu");
    f.Int(1).String("Vuforia");
    // Four one-byte switches, then alignment, because a string length follows.
    f.Bool(false).Bool(true).Bool(false).Bool(true).Align();
    f.String("5.1").String("tok");
    f.Int(2);
    f.Int(4);
    for (int i = 0; i < 16; ++i)
        f.Byte(static_cast<uint8_t>(i + 1));
    // The bytes run from 0xA0 to 0xAF, so the last byte alone tells whether this hash was read
    // from the right place.
    f.Int(141);
    for (int i = 0; i < 16; ++i)
        f.Byte(static_cast<uint8_t>(0xA0 + i));
    f.Int(1);
    for (int i = 0; i < 16; ++i)
        f.Byte(i == 0 ? 7 : 0);  // script hash: first half 7
    // Byte 8 is the first byte of the second half. Storing 9 there matches HashOf(0, 9), since a
    // half is laid out with its low byte first.
    for (int i = 0; i < 16; ++i)
        f.Byte(i == 8 ? 9 : 0);  // layout hash: second half 9
    f.Int(2).Int(16).Int(8);
    return f;
}
}

// Runs the same checks on both objects, so a difference between the two readers shows up as a
// failure for one of them.
TEST_F(BuildSettingsTest, StoredFieldsReadWithBothReadersAndDeriveLevelNames)
{
    const Bytes bytes = StoredBuild().bytes;
    BuildSettings* streamed = Make();
    ReadObjectStreamed(*streamed, bytes);
    BuildSettings* checked = Make();
    ReadObjectAgainstTree(*checked, TreeOf(*checked), bytes);

    for (BuildSettings* settings : {streamed, checked})
    {
        // Has to come before the checks on the numeric version and the level names, which are
        // derived here.
        settings->OnAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(settings->scenes.size(), 3u);
        EXPECT_EQ(settings->preloadedPlugins, std::vector<std::string>{"Vuforia"});
        EXPECT_FALSE(settings->enableDynamicBatching);
        EXPECT_TRUE(settings->isDebugBuild);
        EXPECT_FALSE(settings->usesOnMouseEvents);
        EXPECT_TRUE(settings->hasClusterRendering);
        EXPECT_EQ(settings->m_Version, "5.1");
        EXPECT_EQ(settings->m_AuthToken, "tok");
        EXPECT_EQ(settings->m_GraphicsAPIs, (std::vector<int32_t>{16, 8}));
        EXPECT_EQ(settings->GetNumericVersion(), VersionStringToNumber("5.1"));
        // The names come from the position in the scene list, not from the scene paths.
        EXPECT_EQ(settings->GetLevelNames(), (std::vector<std::string>{"level0", "level1", "level2"}));
        EXPECT_EQ(settings->GetLevelName(2), "level2");
        // An index past the end or below zero gives an empty name instead of reading outside the
        // list.
        EXPECT_EQ(settings->GetLevelName(3), "");
        EXPECT_EQ(settings->GetLevelName(-1), "");

        Hash128 classHash;
        for (int i = 0; i < 16; ++i)
            classHash.bytes[i] = static_cast<uint8_t>(i + 1);
        EXPECT_EQ(settings->GetRuntimeClassHash(4), classHash);
        EXPECT_EQ(settings->GetRuntimeClassHash(141).bytes[15], 0xAF);
        // ClassID 5 lies between the two stored IDs and 1000 lies beyond both; either way an
        // unknown ID gives an invalid hash.
        EXPECT_FALSE(settings->GetRuntimeClassHash(5).IsValid());
        EXPECT_FALSE(settings->GetRuntimeClassHash(1000).IsValid());
        EXPECT_EQ(settings->GetScriptHash(HashOf(7, 0)), HashOf(0, 9));
        // Has the stored value 7 in the wrong half, so the lookup must compare both halves.
        EXPECT_FALSE(settings->GetScriptHash(HashOf(0, 7)).IsValid());
    }
    // The writer gives the stored form back.
    EXPECT_EQ(WriteObject(*streamed), bytes);
}

TEST_F(BuildSettingsTest, ACheckedReadOfDataWithoutTheVersionKeepsTheDefault)
{
    BuildSettings* settings = Make();
    const TypeTree full = TreeOf(*settings);
    // Removing the node describes data stored without that field. The reader then leaves m_Version
    // as the constructor set it.
    const TypeTree stored = WithoutNode(full, FindNode(full, "m_Version"));
    ByteFixture f;
    // Same order as the full image, but no version string stands between the switches and the
    // token.
    f.Int(1).String("a").Int(0).Bool(true).Bool(true).Bool(true).Bool(false).Align().String("").Int(0).Int(0).Int(0);
    ReadObjectAgainstTree(*settings, stored, f.bytes);
    settings->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(settings->scenes, std::vector<std::string>{"a"});
    EXPECT_EQ(settings->m_Version, "1.6.0");
    EXPECT_EQ(settings->GetNumericVersion(), VersionStringToNumber("1.6.0"));
}

TEST_F(BuildSettingsTest, SceneNamesMatchTheFileNameOrThePathAfterTheFirstFolder)
{
    BuildSettings* settings = Make();
    // Set directly, as the lookup needs no loading step. The fourth path has a dot in a folder
    // name, which must not be taken for the start of an extension.
    settings->scenes = {"Levels/Intro/Start.lvl", "Levels/Other/Start.lvl", "Menu", "Dir/No.Dot/Plain", "Über.lvl"};
    const struct
    {
        const char* name;
        int index;
    } cases[] = {
        {"Start", 0},          // the first of two equal file names wins
        {"Intro/Start", 0},    // the path without its first folder
        {"Other/Start", 1},
        {"START", 0},          // ASCII case is ignored
        {"intro/start", 0},
        {"Menu", 2},           // no folder: only the file name can match
        {"Plain", 3},          // no extension: the whole last component
        {"No.Dot/Plain", 3},
        {"Über", 4},
        {"üBER", -1},          // letters outside A-Z must match exactly
        {"Levels/Intro/Start", -1},
        {"Start.lvl", -1},
        {"Missing", -1},
    };
    // A scene matches by its file name or by its path without the first folder, both without
    // extension. The complete path and a name with its extension are therefore refused with -1.
    for (const auto& c : cases)
        EXPECT_EQ(settings->GetSceneIndex(c.name), c.index) << c.name;
}
