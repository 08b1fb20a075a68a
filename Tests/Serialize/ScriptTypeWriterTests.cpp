// Script components in a written serialized file: one type entry per script (negative type ID and
// the script's hash), the object's script index and the file's script-reference table.
// Edits of the stored trees all apply.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Serialize/MemoryStreams.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/Time/TimeManager.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tools/ContentLib/SerializedFileWriter.h"

namespace
{
class ScriptTypeWriterTest : public ObjectModelTest
{
};

Hash128 HashOfBytes(uint8_t first)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = static_cast<uint8_t>(first + i);
    return hash;
}

TEST_F(ScriptTypeWriterTest, ScriptObjectsTakeOneTypePerScriptAndTheReferenceTable)
{
    // Three objects stand in for script components; the scripts live in another file.
    TimeManager* a = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
    TimeManager* b = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
    TimeManager* c = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
    TimeManager* plain = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
    const int32_t firstScript = 900001, secondScript = 900003;
    SerializedFileWriter writer;
    writer.AddObject(*a, 3);
    writer.AddObject(*b, 4);
    writer.AddObject(*c, 5);
    writer.AddObject(*plain, 6);
    ExternalFileReference scripts;
    scripts.path = "globalgamemanagers.assets";
    writer.AddExternalObject(firstScript, scripts, 2);
    writer.AddExternalObject(secondScript, scripts, 7);
    writer.SetObjectScript(3, firstScript, HashOfBytes(0x10));
    writer.SetObjectScript(4, secondScript, HashOfBytes(0x40));
    writer.SetObjectScript(5, firstScript, HashOfBytes(0x10));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));

    // The first script type: its ID, then the script hash as stored (little-endian words).
    const uint8_t typeMinusOne[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                    0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(typeMinusOne), std::end(typeMinusOne)), bytes.end());
    // The object entry of path 4: ID, start, size, type -2, class, script index 1, not stripped.
    const uint8_t entryTail[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x01, 0x00, 0x00};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(entryTail), std::end(entryTail)), bytes.end());

    // Time managers under script types are stand-ins no player file holds: read as stored.
    SerializedFile* file = new SerializedFile();
    ASSERT_EQ(file->OpenFromReader(std::unique_ptr<CacheReaderBase>(new MemoryCacheReader(bytes.data(), bytes.size())), ResourceImageSlots(),
                                   kSerializedFileAsStored),
              0);
    EXPECT_EQ(file->GetTypes().count(-1), 1u);
    EXPECT_EQ(file->GetTypes().count(-2), 1u);
    EXPECT_EQ(file->GetTypes().at(-2).scriptHash, Hash128Words::FromHash128(HashOfBytes(0x40)));
    struct Expected
    {
        int64_t pathID;
        int32_t typeID;
        int16_t scriptIndex;
    };
    const Expected expected[] = {{3, -1, 0}, {4, -2, 1}, {5, -1, 0}, {6, TimeManager::kClassID, -1}};
    for (const Expected& e : expected)
    {
        const ObjectEntry* entry = file->FindObject(e.pathID);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->typeID, e.typeID) << e.pathID;
        EXPECT_EQ(entry->classID, TimeManager::kClassID) << e.pathID;
        EXPECT_EQ(entry->scriptTypeIndex, e.scriptIndex) << e.pathID;
    }
    EXPECT_EQ(file->GetScriptReferences(), (std::vector<ScriptTypeReference>{{1, 2}, {1, 7}}));
    file->Release();
}

// Two parts of a recipe editing one class's stored tree: both edits reach it, in the order given.
TEST_F(ScriptTypeWriterTest, EveryTreeEditOfAClassRunsInOrder)
{
    TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
    SerializedFileWriterOptions options;
    options.typeTrees = true;
    SerializedFileWriter writer(options);
    writer.AddObject(*time, 1);
    writer.SetTypeTreeEdit(TimeManager::kClassID, [](TypeTree& tree) {
        for (int i = 0; i < tree.NodeCount(); ++i)
            if (tree[i].name == "Fixed Timestep")
                tree[i].name = "fixed";
    });
    writer.SetTypeTreeEdit(TimeManager::kClassID, [](TypeTree& tree) {
        for (int i = 0; i < tree.NodeCount(); ++i)
            if (tree[i].name == "fixed")
                tree[i].name = "fixed step";
            else if (tree[i].name == "Maximum Allowed Timestep")
                tree[i].name = "maximum";
    });
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));

    SerializedFile* file = new SerializedFile();
    ASSERT_EQ(file->OpenFromReader(std::unique_ptr<CacheReaderBase>(new MemoryCacheReader(bytes.data(), bytes.size())), ResourceImageSlots(),
                                   kSerializedFileAsStored),
              0);
    const TypeTree* tree = file->GetTypes().at(TimeManager::kClassID).storedTree.get();
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < tree->NodeCount(); ++i)
        names.push_back((*tree)[i].name);
    EXPECT_NE(std::find(names.begin(), names.end(), "fixed step"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "maximum"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "fixed"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Fixed Timestep"), names.end());
    file->Release();
}
}
