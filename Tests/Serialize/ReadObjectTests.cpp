/*
 * Checks how single engine objects travel between memory and serialized bytes. The file tests open
 * a fixture or the output of SerializedFileWriter, ReadObject a path ID into a fresh object, then
 * compare values, re-serialized bytes and logged errors. ReadObject has two routes, a streamed one
 * and a converting one for a stored layout that differs from the class's; the converted flag and
 * the type's layoutState tell them apart. References go through the hooks the fixture installs, so
 * these must be set before a read. Other tests cover byte vectors, copying and reference
 * collection.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/MemoryStreams.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/Serialize/SerializedFileRead.h"
#include "Runtime/Time/TimeManager.h"
#include "Tests/Serialize/SerializedFileFixture.h"
#include "Tests/Transform/TransformTestSupport.h"
#include "Tools/ContentLib/SerializedFileDump.h"
#include "Tools/ContentLib/SerializedFileWriter.h"

namespace
{
// References read from a file become instance IDs through the persistent manager; here a
// stand-in numbers them by (file, path ID).
int32_t FakeInstanceID(LocalSerializedObjectIdentifier pair) { return int32_t(pair.pathID * 2 + pair.fileID * 100000); }

class ReadObjectTest : public TransformTest
{
protected:
    void SetUp() override
    {
        TransformTest::SetUp();
        m_Hooks = PersistentManagerHooks{};
        m_Hooks.localIdentifierToInstanceID = &FakeInstanceID;
        // The hooks are registered by address, so m_Hooks has to be filled in first and stay alive
        // until TearDown unregisters it.
        SetPersistentManagerHooks(&m_Hooks);
    }
    void TearDown() override
    {
        // Unregistered while the fixture still exists; otherwise the global pointer would outlive
        // m_Hooks.
        SetPersistentManagerHooks(nullptr);
        TransformTest::TearDown();
    }
    TimeManager* NewTime() { return NewObjectWithInstanceID<TimeManager>(kMemBaseObject); }

    struct TimeValues
    {
        float fixed, maximum, scale;
    };
    // Compares through serialization: the object is written to bytes, which must be exactly three
    // 4-byte floats in the order fixed, maximum, scale. Exact equality works because the expected
    // values, such as 0.0625, are sums of powers of two and have no rounding error.
    static void ExpectTime(const TimeManager& time, TimeValues want)
    {
        TimeManager& t = const_cast<TimeManager&>(time);
        std::vector<uint8_t> bytes;
        WriteObjectToVector(t, bytes, 0);
        // Guards the 12-byte copy below. A failed ASSERT leaves just this helper, so the calling
        // test carries on.
        ASSERT_EQ(bytes.size(), 12u);
        float got[3];
        std::memcpy(got, bytes.data(), 12);
        EXPECT_EQ(got[0], want.fixed);
        EXPECT_EQ(got[1], want.maximum);
        EXPECT_EQ(got[2], want.scale);
    }

    PersistentManagerHooks m_Hooks;
};
}

TEST_F(ReadObjectTest, TimeManagersFromEveryVersion)
{
    struct Case
    {
        const char* file;
        int64_t pathID;
        TimeValues values;
    };
    // The path IDs probe the width and sign of the stored field: 0x100000000 is 2^32 and would
    // become 0 if cut to 32 bits, while -5 and -1 must keep their sign.
    const Case cases[] = {
        {"v15.bin", -5, {0.25f, 0.5f, 2.0f}},          {"v15.bin", 1, {0.125f, 1.0f, 0.5f}},
        {"v15.bin", 0x100000000LL, {0.0625f, 0.75f, 1.5f}}, {"v14.bin", 1, {0.125f, 1.0f, 0.5f}},
        {"v13.bin", -1, {0.0625f, 0.75f, 1.5f}},       {"v11.bin", -5, {0.25f, 0.5f, 2.0f}},
        {"v9.bin", 1, {0.125f, 1.0f, 0.5f}},           {"v8-big-endian.bin", 7, {0.25f, 0.5f, 2.0f}},
        {"v5.bin", 7, {0.25f, 0.5f, 2.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        OpenedFixture opened(c.file);
        ASSERT_NE(opened.file, nullptr);
        TimeManager* time = NewTime();
        const TypeTree* stored = nullptr;
        // Starts as the opposite of the expected result, so the check below also proves that
        // ReadObject wrote the flag.
        bool converted = true;
        ReadObject(*opened.file, c.pathID, 1, true, &stored, &converted, *time);
        ExpectTime(*time, c.values);
        EXPECT_FALSE(converted) << "the stored layout equals the class's";
        EXPECT_EQ(opened.file->GetTypes().at(5).layoutState, 0);
        // Pointer equality: the caller gets the tree held by the file's type entry, not a copy, so
        // it must not be used after the file is gone.
        EXPECT_EQ(stored, opened.file->GetTypes().at(5).storedTree.get());
        EXPECT_TRUE(time->IsPersistent());
        EXPECT_EQ(time->GetHideFlags(), 0);
        EXPECT_TRUE(LoggedErrors().empty());
    }
}

TEST_F(ReadObjectTest, AMissingPathIDReadsNothing)
{
    OpenedFixture opened("v15.bin");
    TimeManager* time = NewTime();
    // A marker address that is compared but not dereferenced. It shows that a failed lookup leaves
    // the tree pointer untouched, although the converted flag is still reset to false.
    const TypeTree* stored = reinterpret_cast<const TypeTree*>(0x10);
    bool converted = true;
    ReadObject(*opened.file, 99, 1, true, &stored, &converted, *time);
    EXPECT_FALSE(converted);
    EXPECT_EQ(stored, reinterpret_cast<const TypeTree*>(0x10));
    EXPECT_FALSE(time->IsPersistent());
}

TEST_F(ReadObjectTest, AStoredLayoutWithAnExtraFieldIsConvertedQuietly)
{
    OpenedFixture opened("v15-extra-field.bin");
    // The first pass has to find the layout difference itself; the second starts with layoutState
    // already 1. Both must convert and give the same values.
    for (int i = 0; i < 2; ++i)
    {
        TimeManager* time = NewTime();
        bool converted = false;
        ReadObject(*opened.file, 1, 1, true, nullptr, &converted, *time);
        EXPECT_TRUE(converted);
        EXPECT_EQ(opened.file->GetTypes().at(5).layoutState, 1);
        ExpectTime(*time, {0.25f, 0.5f, 2.0f});
    }
    EXPECT_TRUE(LoggedErrors().empty());
}

// The object's entry holds 16 bytes but the class consumes 12. The streamed reader still keeps the
// three floats it read, and the 4 bytes left over show up only as a logged error.
TEST_F(ReadObjectTest, AStreamedReadShorterThanTheStoredSizeIsReported)
{
    OpenedFixture opened("v15-no-trees-long.bin");
    ASSERT_NE(opened.file, nullptr);
    TimeManager* time = NewTime();
    bool converted = true;
    ReadObject(*opened.file, 1, 1, true, nullptr, &converted, *time);
    EXPECT_FALSE(converted);
    ExpectTime(*time, {0.25f, 0.5f, 2.0f});
    EXPECT_EQ(LoggedErrors(),
              std::vector<std::string>{"Mismatched serialization in the builtin class 'TimeManager'. (Read 12 bytes but expected 16 bytes)"});
}

TEST_F(ReadObjectTest, ObjectsOfBuiltinResourceFilesGetEveryHideFlag)
{
    OpenedFixture opened("v15.bin", kSerializedFileBuiltinResources);
    TimeManager* time = NewTime();
    ReadObject(*opened.file, 1, 1, false, nullptr, nullptr, *time);
    // 63 is 0x3F, the six lowest bits all set. The same object read from an ordinary file has hide
    // flags 0, so the difference comes from the option given on opening.
    EXPECT_EQ(time->GetHideFlags(), 63);
    EXPECT_FALSE(time->IsPersistent());
}

// ---- the writer ----

TEST_F(ReadObjectTest, WriterOutputIsStableAlignedAndSortedByPathID)
{
    Transform* parent = Make("parent");
    Transform* child = Make("child", parent);
    child->SetLocalPosition(Vector3f(1, 2, 3));
    TimeManager* time = NewTime();
    // Each call uses a new writer and adds the objects in descending path order, 40 down to 1, so
    // the ascending order checked later can only come from the writer.
    auto write = [&](SerializedFileWriterOptions options) {
        SerializedFileWriter writer(options);
        writer.AddObject(*time, 40);
        writer.AddObject(*child, 12);
        writer.AddObject(child->GetGameObject(), 11);
        writer.AddObject(*parent, 2);
        writer.AddObject(parent->GetGameObject(), 1);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(writer.Write(bytes));
        return bytes;
    };
    std::vector<uint8_t> first = write({});
    // Two separate writers given the same objects must agree byte for byte, which rules out output
    // that depends on addresses or uninitialized padding.
    EXPECT_EQ(first, write({}));

    SerializedFile* file = new SerializedFile();
    ASSERT_EQ(file->OpenFromReader(std::unique_ptr<CacheReaderBase>(new MemoryCacheReader(first.data(), first.size())),
                                   ResourceImageSlots(), 0),
              0);
    std::vector<int64_t> paths;
    for (const ObjectEntry& entry : file->GetObjects())
    {
        paths.push_back(entry.pathID);
        EXPECT_EQ(entry.byteStart % 8, 0u) << entry.pathID;
    }
    EXPECT_EQ(paths, (std::vector<int64_t>{1, 2, 11, 12, 40}));
    EXPECT_EQ(file->GetVersion(), 15);
    EXPECT_TRUE(file->HasTypeTrees());

    // The child's references come back as (file 0, path ID) pairs.
    Transform* readChild = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    bool converted = true;
    // With FakeInstanceID, the child's game object at path 11 becomes instance ID 11 * 2 + 0 = 22
    // and its parent at path 2 becomes 4.
    ReadObject(*file, 12, 1, true, nullptr, &converted, *readChild);
    EXPECT_FALSE(converted);
    EXPECT_EQ(readChild->GetLocalPosition(), Vector3f(1, 2, 3));
    std::string dump = DumpSerializedFile(*file);
    EXPECT_NE(dump.find("  path 12: class 4 (Transform), type 4"), std::string::npos) << dump;
    file->Release();
    EXPECT_TRUE(LoggedErrors().empty());
}

// Writes each producible class with default values, reads it once by each route and compares the
// two results. Since there is no common equality for objects, both are serialized again and their
// bytes compared, which also works for big-endian files.
TEST_F(ReadObjectTest, StreamedAndConvertingReadsAgreeForEveryClass)
{
    std::vector<int32_t> classes;
    Object::CollectDerivedClasses(0, classes, true);
    ASSERT_FALSE(classes.empty());
    for (bool bigEndian : {false, true})
    {
        for (int32_t classID : classes)
        {
            // Entries without class info or a factory cannot be produced, so they are left out.
            const ClassInfo* info = Object::GetClassInfo(classID);
            // The transform tests' listener is no engine class.
            if (info == nullptr || info->factory == nullptr || classID == TransformListener::kClassID)
                continue;
            SCOPED_TRACE(Object::GetClassNameByID(classID));
            Object* source = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
            source->ResetToDefaults();
            SerializedFileWriterOptions options;
            options.bigEndian = bigEndian;
            SerializedFileWriter writer(options);
            writer.AddObject(*source, 1);
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(writer.Write(bytes));
            SerializedFile* file = new SerializedFile();
            ASSERT_EQ(file->OpenFromReader(std::unique_ptr<CacheReaderBase>(new MemoryCacheReader(bytes.data(), bytes.size())),
                                           ResourceImageSlots(), 0),
                      0);

            Object* streamed = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
            bool converted = true;
            ReadObject(*file, 1, 1, true, nullptr, &converted, *streamed);
            EXPECT_FALSE(converted);

            // Has to come after the streamed read, because ReadObject picks its route from this
            // state. The layouts are in fact equal, so the converting reader must arrive at the
            // same values.
            file->GetOrCreateType(classID).layoutState = 1;   // force the converting reader
            Object* checked = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
            ReadObject(*file, 1, 1, true, nullptr, &converted, *checked);
            EXPECT_TRUE(converted);

            std::vector<uint8_t> a, b;
            WriteObjectToVector(*streamed, a, 0);
            WriteObjectToVector(*checked, b, 0);
            EXPECT_EQ(a, b);
            file->Release();
            // Loose components and managers go one by one, before the object model's tear-down.
            for (Object* object : {source, streamed, checked})
                DestroyObjectLowLevel(object);
        }
    }
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{});
}

// ---- memory streams ----

TEST_F(ReadObjectTest, WritingToAVectorReplacesItsContentsAndTrimsIt)
{
    BuildSettings* settings = NewObjectWithInstanceID<BuildSettings>(kMemBaseObject);
    // The path has 25 characters; with a 4-byte length that is 29, padded to 32. Twenty of them
    // take 640 bytes, hence the bound of 600 below.
    settings->scenes.assign(20, "Assets/Scenes/level.level");   // 20 x 32 bytes
    // Longer than the output and filled with 0xAB, so appended data, leftover bytes or untrimmed
    // capacity would be noticed.
    std::vector<uint8_t> bytes(1000, 0xAB);
    WriteObjectToVector(*settings, bytes, 0);
    EXPECT_GT(bytes.size(), 600u);
    EXPECT_EQ(bytes.capacity(), bytes.size());
    // The low byte of the scene count, which also shows that writing began at the start of the
    // vector.
    EXPECT_EQ(bytes[0], 20);

    BuildSettings* copy = NewObjectWithInstanceID<BuildSettings>(kMemBaseObject);
    ReadObjectFromVector(*copy, bytes, 0);
    EXPECT_EQ(copy->scenes, settings->scenes);
    // Without its last 8 bytes the data ends before the object does, and the read must report
    // that.
    bytes.resize(bytes.size() - 8);
    ReadObjectFromVector(*copy, bytes, 0);
    // Held in a local so that begin and end below belong to the same vector. Searching it allows
    // for further messages beside the expected one.
    std::vector<std::string> errors = LoggedErrors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Error while reading serialized data."), errors.end());
}

TEST_F(ReadObjectTest, CopySerializedNeedsOneClass)
{
    TimeManager* a = NewTime();
    TimeManager* b = NewTime();
    // Three little-endian floats: 0x3E800000 is 0.25, 0x3F000000 is 0.5 and 0x40000000 is 2.0.
    std::vector<uint8_t> bytes = {0, 0, 0x80, 0x3e, 0, 0, 0, 0x3f, 0, 0, 0, 0x40};
    ReadObjectFromVector(*a, bytes, 0);
    CopySerialized(*a, *b);
    ExpectTime(*b, {0.25f, 0.5f, 2.0f});
    EXPECT_TRUE(LoggedErrors().empty());

    BuildSettings* settings = NewObjectWithInstanceID<BuildSettings>(kMemBaseObject);
    // Differing classes are refused with an error in the log, not through a return value.
    CopySerialized(*a, *settings);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Source and Destination Types do not match"});
}

TEST_F(ReadObjectTest, CollectingFollowsOnlyOwnedReferencesAndVisitsEachObjectOnce)
{
    Transform* parent = Make("parent");
    Transform* child = Make("child", parent);
    std::set<int32_t> fromParent;
    // The walk goes from game object to transform, on to the child transform and its game object.
    // The starting object is part of the result, and since a game object and its transform lead to
    // each other, visiting each once is what ends the walk.
    CollectReferencedObjects(parent->GetGameObject(), fromParent);
    EXPECT_EQ(fromParent, (std::set<int32_t>{parent->GetGameObject().GetInstanceID(), parent->GetInstanceID(), child->GetInstanceID(),
                                             child->GetGameObject().GetInstanceID()}));
    std::set<int32_t> fromChild;
    CollectReferencedObjects(*child, fromChild);   // the parent link is not owned
    EXPECT_EQ(fromChild, (std::set<int32_t>{child->GetInstanceID(), child->GetGameObject().GetInstanceID()}));
}

TEST_F(ReadObjectTest, WriterOptionsForOlderVersionsAndBigEndianFilesRead)
{
    TimeManager* time = NewTime();
    std::vector<uint8_t> values = {0, 0, 0x80, 0x3e, 0, 0, 0, 0x3f, 0, 0, 0, 0x40};
    ReadObjectFromVector(*time, values, 0);
    for (int version : {9, 10, 11, 12, 13, 14, 15})
    {
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? " big-endian" : ""));
            SerializedFileWriterOptions options;
            options.version = version;
            options.bigEndian = bigEndian;
            SerializedFileWriter writer(options);
            writer.AddObject(*time, 3);
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(writer.Write(bytes));
            SerializedFile* file = new SerializedFile();
            ASSERT_EQ(file->OpenFromReader(std::unique_ptr<CacheReaderBase>(new MemoryCacheReader(bytes.data(), bytes.size())),
                                           ResourceImageSlots(), 0),
                      0);
            // Holds on a little-endian host, where just the big-endian files need swapping.
            // Swapping alone does not count as conversion, so the flag below stays false.
            EXPECT_EQ(file->IsSwapped(), bigEndian);
            TimeManager* read = NewTime();
            bool converted = true;
            ReadObject(*file, 3, 1, true, nullptr, &converted, *read);
            EXPECT_FALSE(converted);
            ExpectTime(*read, {0.25f, 0.5f, 2.0f});
            file->Release();
        }
    }
    SerializedFileWriterOptions old;
    // One below the oldest version in the loop above. The writer refuses it by returning false,
    // although the reader does open a version 8 fixture.
    old.version = 8;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(SerializedFileWriter(old).Write(bytes));
}
