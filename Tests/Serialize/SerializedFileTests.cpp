#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/TypeTreeStorage.h"
#include "Tests/Allocator/AllocationProbe.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Serialize/SerializedFileFixture.h"

namespace
{
class SerializedFileTest : public ObjectModelTest
{
};

struct ExpectedObject
{
    int64_t pathID;
    uint32_t byteStart;
    uint32_t byteSize;
    int32_t typeID;
    uint16_t classID;
    int16_t scriptIndex;
    uint8_t stripped;
};

struct VersionCase
{
    const char* file;
    int version;
    bool swapped;
    uint32_t dataOffset;
    const char* engineVersion;
    int buildTarget;
    bool typeTrees;
    std::vector<ExpectedObject> objects;
    std::vector<ScriptTypeReference> scripts;
    const char* externalPath;
    uint32_t externalGuid0;
    int32_t externalType;
};

const VersionCase kVersions[] = {
    {"v15.bin", 15, false, 392, "5.3.1f1", 9, true,
     {{-5, 392, 12, 5, 5, -1, 0}, {1, 408, 12, 5, 5, -1, 0}, {0x100000000LL, 424, 12, 5, 5, -1, 1}}, {{1, 11500}},
     "library/palvo extra resources", 0x11111111u, 3},
    {"v14.bin", 14, false, 376, "5.3.1f1", 9, true,
     {{-5, 376, 12, 5, 5, -1, 0}, {1, 392, 12, 5, 5, -1, 0}, {0x100000000LL, 408, 12, 5, 5, -1, 0}}, {{1, 11500}},
     "library/palvo extra resources", 0x11111111u, 3},
    {"v13.bin", 13, false, 368, "5.3.1f1", 9, true,
     {{-5, 368, 12, 5, 5, -1, 0}, {-1, 400, 12, 5, 5, -1, 0}, {1, 384, 12, 5, 5, -1, 0}}, {{1, 11500}},
     "library/palvo extra resources", 0x11111111u, 3},
    {"v11.bin", 11, false, 360, "5.3.1f1", 9, true,
     {{-5, 360, 12, 5, 5, -1, 0}, {-1, 392, 12, 5, 5, -1, 0}, {1, 376, 12, 5, 5, -1, 0}}, {{1, 11500}},
     "library/palvo extra resources", 0x11111111u, 3},
    // The script behaviour's reference is found in its data; it names the built-in script.
    {"v10.bin", 10, false, 208, "5.3.1f1", 9, true, {{3, 208, 12, 114, 218, -1, 0}}, {{1, 12000}}, "library/palvo default resources", 0,
     0},
    {"v9.bin", 9, false, 352, "5.3.1f1", 9, true,
     {{-5, 352, 12, 5, 5, -1, 0}, {-1, 384, 12, 5, 5, -1, 0}, {1, 368, 12, 5, 5, -1, 0}}, {}, "library/palvo extra resources",
     0x11111111u, 3},
    {"v8-big-endian.bin", 8, true, 0, "5.3.1f1", 9, true, {{7, 24, 12, 5, 5, -1, 0}}, {}, "library/palvo extra resources", 0x11111111u,
     3},
    {"v5.bin", 5, false, 0, "", -2, true, {{7, 24, 12, 5, 5, -1, 0}}, {}, "library/palvo extra resources", 0x11111111u, 3},
};
}

TEST_F(SerializedFileTest, EveryVersionReadsItsTables)
{
    for (const VersionCase& c : kVersions)
    {
        SCOPED_TRACE(c.file);
        OpenedFixture opened(c.file);
        ASSERT_EQ(opened.result, kSerializedFileOpened);
        const SerializedFile& file = *opened.file;
        EXPECT_EQ(file.GetVersion(), c.version);
        EXPECT_EQ(file.IsSwapped(), c.swapped);
        EXPECT_EQ(file.GetDataOffset(), c.dataOffset);
        EXPECT_EQ(file.GetEngineVersion(), c.engineVersion);
        EXPECT_EQ(file.GetBuildTarget(), c.buildTarget);
        EXPECT_EQ(file.HasTypeTrees(), c.typeTrees);
        EXPECT_EQ(file.GetOptions(), 0x100u);
        ASSERT_EQ(file.GetObjects().size(), c.objects.size());
        for (size_t i = 0; i < c.objects.size(); ++i)
        {
            const ObjectEntry& got = file.GetObjects()[i];
            const ExpectedObject& want = c.objects[i];
            EXPECT_EQ(got.pathID, want.pathID) << i;
            EXPECT_EQ(got.byteStart, want.byteStart) << i;
            EXPECT_EQ(got.byteSize, want.byteSize) << i;
            EXPECT_EQ(got.typeID, want.typeID) << i;
            EXPECT_EQ(got.classID, want.classID) << i;
            EXPECT_EQ(got.scriptTypeIndex, want.scriptIndex) << i;
            EXPECT_EQ(got.stripped, want.stripped) << i;
            EXPECT_TRUE(file.HasObject(want.pathID));
        }
        // Out of stored order the lookups still find each object.
        for (size_t i = c.objects.size(); i-- > 0;)
            EXPECT_TRUE(file.HasObject(c.objects[i].pathID)) << i;
        EXPECT_EQ(file.GetScriptReferences(), c.scripts);
        ASSERT_EQ(file.GetExternals().size(), 1u);
        EXPECT_EQ(file.GetExternals()[0].path, c.externalPath);
        EXPECT_EQ(file.GetExternals()[0].guid[0], c.externalGuid0);
        EXPECT_EQ(file.GetExternals()[0].type, c.externalType);
        EXPECT_FALSE(file.HasObject(2));
    }
}

TEST_F(SerializedFileTest, StoredTreesOfBothFormsAndTheTypeRecord)
{
    for (const char* name : {"v15.bin", "v13.bin", "v11.bin", "v9.bin", "v8-big-endian.bin", "v5.bin"})
    {
        SCOPED_TRACE(name);
        OpenedFixture opened(name);
        ASSERT_NE(opened.file, nullptr);
        const TypeTree* tree = opened.file->GetStoredTypeTree(opened.file->GetObjects()[0].pathID);
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->NodeCount(), 4);
        EXPECT_EQ((*tree)[0].type, "TimeManager");
        EXPECT_EQ((*tree)[0].name, "Base");
        EXPECT_EQ((*tree)[0].byteSize, 12);
        const char* fields[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
        for (int i = 1; i < 4; ++i)
        {
            EXPECT_EQ((*tree)[i].type, "float");
            EXPECT_EQ((*tree)[i].name, fields[i - 1]);
            EXPECT_EQ((*tree)[i].level, 1);
            EXPECT_EQ((*tree)[i].byteSize, 4);
            EXPECT_EQ((*tree)[i].index, i);
        }
        EXPECT_EQ(opened.file->GetTypes().at(5).layoutState, -1);
    }
    OpenedFixture v15("v15.bin");
    const Hash128Words hash{{1, 2, 3, 4}};
    EXPECT_EQ(v15.file->GetTypes().at(5).typeHash, hash);
}

TEST_F(SerializedFileTest, LookupsAndInformation)
{
    OpenedFixture opened("v15.bin");
    SerializedFile& file = *opened.file;
    EXPECT_EQ(file.GetHighestPathID(), 0x100000000LL);
    EXPECT_EQ(file.GetClassIDOfObject(1), 5);
    int32_t classID = 0, label = 0;
    ScriptTypeReference script{9, 9};
    EXPECT_TRUE(file.GetObjectInfo(-5, classID, script, label));
    EXPECT_EQ(classID, 5);
    EXPECT_EQ(script, (ScriptTypeReference{-1, 0}));
    EXPECT_EQ(label, 49);
    EXPECT_FALSE(file.GetObjectInfo(6, classID, script, label));
    EXPECT_EQ(file.GetStoredTypeTree(6), nullptr);

    std::vector<int64_t> loadable;
    file.ListLoadableObjects(loadable);
    EXPECT_EQ(loadable, (std::vector<int64_t>{-5, 1, 0x100000000LL}));
    OpenedFixture v10("v10.bin");
    loadable.clear();
    v10.file->ListLoadableObjects(loadable);   // class 218 has no factory here
    EXPECT_TRUE(loadable.empty());

    EXPECT_EQ(file.GetOrCreateType(-3).layoutState, -1);
    EXPECT_EQ(file.GetOrCreateType(-3).storedTree, nullptr);
    file.AddExternal(ExternalFileReference{"x", 0, {}});
    EXPECT_EQ(file.GetExternals().size(), 2u);
}

TEST_F(SerializedFileTest, RefusalsWithTheirResultsAndMessages)
{
    const std::string buildTarget =
        "The file can not be loaded because it was created for another build target that is not compatible with this platform.\nPlease "
        "make sure to build AssetBundles using the build target platform that it is used by.\nFile's Build target is: 13\n";
    struct Case
    {
        const char* file;
        int result;
        std::string message;
        std::string reason;
    };
    const std::string damaged = "its metadata is damaged or cut short";
    const Case cases[] = {
        {"fail-short.bin", -1, "", "it holds 19 bytes, fewer than a serialized file header"},
        {"fail-metadata-size.bin", -1, "", "it does not begin with a serialized file header"},
        {"fail-version-1.bin", -1, "", "it does not begin with a serialized file header"},
        {"fail-version-16.bin", 1, "", "its format version 16 is newer than this player reads"},
        {"fail-data-offset.bin", -1, "", "its header places its metadata or data beyond its end"},
        {"fail-file-end.bin", -1, "", "it is truncated: its header gives 437 bytes, 436 are there"},
        {"fail-old-metadata-zero.bin", -1, "", "its header places its metadata beyond its end"},
        {"fail-old-metadata-large.bin", -1, "", "its header places its metadata beyond its end"},
        {"fail-old-file-end.bin", -1, "", "it is truncated: its header gives 328 bytes, 324 are there"},
        {"fail-endianness.bin", -1, "", "its byte-order flag is neither 0 nor 1"},
        {"fail-build-target.bin", -1, buildTarget, "it was built for another build target (13)"},
        {"fail-children-5001.bin", -1, "Fatal error while reading file. Header is invalid!", damaged},
        {"fail-depth-50.bin", -1, "Fatal error while reading file. Header is invalid!", damaged},
        {"fail-object-range.bin", -1, "", damaged},
        {"fail-object-end.bin", -1, "", damaged},
        {"fail-engine-version.bin", -1,
         "Invalid serialized file version. File: \"" + FixturePath("fail-engine-version.bin") +
             "\". Expected version: 5.3.1f1. Actual version: 4.0.0.",
         "its engine version 4.0.0 is not one this player reads"},
        {"fail-script-extraction.bin", -1, "Script extraction failure", "the script reference of a script behaviour cannot be located"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        LoggedLines().clear();
        OpenedFixture opened(c.file);
        EXPECT_EQ(opened.result, c.result);
        EXPECT_EQ(opened.failure, c.reason);
        std::vector<std::string> errors = LoggedErrors();
        if (c.message.empty())
            EXPECT_TRUE(errors.empty());
        else
            EXPECT_EQ(errors, std::vector<std::string>{c.message});
    }
}

// v15.bin: metadata size 368 at 0 (big-endian), data offset 392 at 12. A metadata size that runs
// past the data offset, still inside the file, is refused; one that grows into the padding is not.
TEST_F(SerializedFileTest, AMetadataSizeRunningIntoTheDataIsRefused)
{
    std::ifstream in(FixturePath("v15.bin"), std::ios::binary);
    const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(original.size(), 436u);
    const struct
    {
        uint8_t lowByte;   // of the metadata size 0x0170
        int result;
        const char* failure;
    } cases[] = {
        {0x74, kSerializedFileOpened, ""},                                                        // 372: 20 + 372 = 392
        {0x75, kSerializedFileInvalid, "its header places its metadata over its data"},          // 373
        {0xA0, kSerializedFileInvalid, "its header places its metadata over its data"},          // 416: 20 + 416 = 436
        {0xA1, kSerializedFileInvalid, "its header places its metadata or data beyond its end"}, // 417
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.lowByte));
        std::vector<uint8_t> bytes = original;
        bytes[3] = c.lowByte;
        SerializedFile* file = new SerializedFile();
        EXPECT_EQ(file->OpenFromReader(std::make_unique<MemoryCacheReader>(bytes.data(), bytes.size()), ResourceImageSlots(), 0), c.result);
        EXPECT_EQ(file->GetOpenFailure(), c.failure);
        file->Release();
    }
}

// v15.bin's object table: path IDs -5, 1 and 0x100000000 at 232, 260 and 288. Lookups bisect the
// table, so one out of ascending order (or twice the same) is refused with the entry; a tool that
// asks for the file as stored gets the table as it is.
TEST_F(SerializedFileTest, AnObjectTableOutOfPathIDOrderIsRefused)
{
    std::ifstream in(FixturePath("v15.bin"), std::ios::binary);
    const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(original.size(), 436u);
    const struct
    {
        size_t at;
        int64_t pathID;
        const char* failure;
    } cases[] = {
        {260, -6, "its object table is not in ascending path-ID order: entry 1 has path ID -6 after -5"},
        {288, 1, "its object table is not in ascending path-ID order: entry 2 has path ID 1 after 1"},
        {288, 0, "its object table is not in ascending path-ID order: entry 2 has path ID 0 after 1"},
        {288, 2, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pathID);
        std::vector<uint8_t> bytes = original;
        std::memcpy(bytes.data() + c.at, &c.pathID, 8);
        SerializedFile* file = new SerializedFile();
        const int result = file->OpenFromReader(std::make_unique<MemoryCacheReader>(bytes.data(), bytes.size()), ResourceImageSlots(), 0);
        EXPECT_EQ(result, c.failure[0] == '\0' ? kSerializedFileOpened : kSerializedFileInvalid);
        EXPECT_EQ(file->GetOpenFailure(), c.failure);
        file->Release();
        file = new SerializedFile();
        ASSERT_EQ(file->OpenFromReader(std::make_unique<MemoryCacheReader>(bytes.data(), bytes.size()), ResourceImageSlots(),
                                       kSerializedFileAsStored),
                  kSerializedFileOpened);
        EXPECT_EQ(file->GetObjects()[c.at == 260 ? 1 : 2].pathID, c.pathID) << "kept as stored";
        EXPECT_EQ(file->GetClassIDOfObject(12345), -1) << "an absent object has no class";
        file->Release();
    }
}

// v15.bin's entries are of type 5 and class 5 (class IDs at 252, 280, 308): a class that is not its
// type's would produce another kind of object from the type's data.
TEST_F(SerializedFileTest, AnEntryWhoseClassIsNotItsTypesIsRefused)
{
    std::ifstream in(FixturePath("v15.bin"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 436u);
    bytes[280] = 108;
    SerializedFile* file = new SerializedFile();
    EXPECT_EQ(file->OpenFromReader(std::make_unique<MemoryCacheReader>(bytes.data(), bytes.size()), ResourceImageSlots(), 0),
              kSerializedFileInvalid);
    EXPECT_EQ(file->GetOpenFailure(), "object entry 1 (path ID 1) has class ID 108, which is not that of its type 5");
    file->Release();
}

// v15.bin's tree: TimeManager with three floats, their sizes at 101, 125 and 149. A plain node
// stored with another size is said and read with its type's size; as stored, it keeps it.
TEST_F(SerializedFileTest, APlainNodeOfAnotherSizeIsSaidAndMended)
{
    std::ifstream in(FixturePath("v15.bin"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 436u);
    bytes[125] = 251;
    LoggedLines().clear();
    SerializedFile* file = new SerializedFile();
    ASSERT_EQ(file->OpenFromReader(std::make_unique<MemoryCacheReader>(bytes.data(), bytes.size()), ResourceImageSlots(), 0),
              kSerializedFileOpened);
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].message, "The serialized file 'MemoryStream' is damaged: the stored type tree of type 5 gives the float "
                                        "Maximum Allowed Timestep a size of 251; 4 is used.");
    EXPECT_EQ((*file->GetTypes().at(5).storedTree)[2].byteSize, 4);
    file->Release();
    LoggedLines().clear();
    file = new SerializedFile();
    ASSERT_EQ(file->OpenFromReader(std::make_unique<MemoryCacheReader>(bytes.data(), bytes.size()), ResourceImageSlots(),
                                   kSerializedFileAsStored),
              kSerializedFileOpened);
    EXPECT_TRUE(LoggedLines().empty());
    EXPECT_EQ((*file->GetTypes().at(5).storedTree)[2].byteSize, 251);
    file->Release();
}

// A count stored in the metadata that its remaining bytes cannot hold fails the file before
// anything is allocated for it (v15.bin: type count at 33, node and string sizes of its tree at
// 57 and 61, object count at 225, script references at 313, externals at 332).
TEST_F(SerializedFileTest, DamagedCountsFailWithoutLargeAllocations)
{
    std::ifstream in(FixturePath("v15.bin"), std::ios::binary);
    const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(original.size(), 436u);
    for (size_t offset : {33u, 57u, 61u, 225u, 313u, 332u})
    {
        for (uint32_t count : {0x7FFFFFFFu, 0x00100000u})
        {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", count " << count);
            std::vector<uint8_t> bytes = original;
            for (int i = 0; i < 4; ++i)
                bytes[offset + i] = static_cast<uint8_t>(count >> (8 * i));
            AllocationProbe probe;
            SerializedFile* file = new SerializedFile();
            EXPECT_EQ(file->OpenFromReader(std::make_unique<MemoryCacheReader>(bytes.data(), bytes.size()), ResourceImageSlots(), 0),
                      kSerializedFileInvalid);
            EXPECT_EQ(file->GetOpenFailure(), "its metadata is damaged or cut short");
            file->Release();
            EXPECT_LE(probe.LargestAllocation(), 64u * 1024u);
        }
    }
}

TEST_F(SerializedFileTest, LimitsThatStillRead)
{
    for (const char* name : {"limit-children-5000.bin", "limit-depth-49.bin", "limit-object-end.bin"})
    {
        OpenedFixture opened(name);
        EXPECT_EQ(opened.result, 0) << name;
        EXPECT_TRUE(LoggedErrors().empty()) << name;
    }
    OpenedFixture children("limit-children-5000.bin");
    EXPECT_EQ(children.file->GetTypes().at(5).storedTree->NodeCount(), 5001);
    OpenedFixture depth("limit-depth-49.bin");
    const TypeTree& chain = *depth.file->GetTypes().at(5).storedTree;
    ASSERT_EQ(chain.NodeCount(), 50);
    EXPECT_EQ(chain[49].level, 49);
}

TEST_F(SerializedFileTest, BuiltinResourceFilesSkipTheEngineVersionCheck)
{
    OpenedFixture opened("fail-engine-version.bin", kSerializedFileBuiltinResources);
    EXPECT_EQ(opened.result, 0);
    EXPECT_EQ(opened.file->GetOptions(), 0x1000100u);
}

TEST_F(SerializedFileTest, AFileInsideALargerFileAndItsLength)
{
    // Opened at a start offset with a size smaller than the file: the file end lies past it.
    SerializedFile* file = new SerializedFile();
    EXPECT_EQ(file->Open(FixturePath("v15.bin"), ResourceImageSlots(), 7168, 0, 0, 0, 435), -1);
    file->Release();
}

TEST_F(SerializedFileTest, ReleaseDestroysAtTheLastReference)
{
    OpenedFixture opened("v15.bin");
    opened.file->Retain();
    EXPECT_EQ(opened.file->GetRefCount(), 2);
    opened.file->Release();
    EXPECT_EQ(opened.file->GetRefCount(), 1);
}
