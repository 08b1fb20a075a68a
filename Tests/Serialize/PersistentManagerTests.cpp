/*
 * Runs the persistent manager against real files in a temporary data folder. A path and a local
 * identifier become an instance ID through LookupInstanceIDByPath; dereferencing that ID opens the
 * file, reads the object, registers it and wakes it, and the object notes this in Events().
 * WriteFile destroys the objects it stores, so an object found later under a stored ID was read
 * from disk. Threaded loads take another path: their objects stay apart until they are integrated
 * on the main thread. The event list, the logged lines and the switches of StoredAsset are shared
 * by all tests and reset in SetUp.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Tests/Serialize/PersistentManagerTestSupport.h"

PALVO_IMPLEMENT_TRANSFERS(StoredAsset)
PALVO_IMPLEMENT_TRANSFERS(UnproducibleAsset)

namespace
{
// At file scope because the console callback is a plain function that gets no user data. A test
// clears it before installing the callback.
std::vector<std::string> g_Console;
int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[512];
    // Longer lines are cut to 511 characters and still end in a zero.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_Console.push_back(buffer);
    return 0;
}

void WriteRaw(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file can be read as soon as the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

const char* kRecursiveMessage =
    "Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of C# classes may not load "
    "objects either eg. EditorGUIUtility.TextContent should be moved to OnEnable. See stacktrace.)";
}

TEST_F(PersistentManagerTest, PathsIgnoreTheCaseOfAsciiLettersAndKeepTheFirstSpelling)
{
    // The second argument says whether an unknown path is added. Without it the lookup gives -1
    // and leaves no entry behind.
    EXPECT_EQ(pm().InsertPathName("Level0", false), -1);
    const int index = pm().InsertPathName("Level0", true);
    EXPECT_EQ(pm().InsertPathName("LEVEL0", true), index);
    EXPECT_EQ(pm().InsertPathName("level0", false), index);
    EXPECT_EQ(pm().GetPathName(index), "Level0");
    // The UTF-8 bytes of a capital and a small a with umlaut. They stay two paths with two
    // indices.
    EXPECT_NE(pm().InsertPathName("Level\xC3\x84", true), pm().InsertPathName("level\xC3\xA4", true)) << "only A-Z fold";

    pm().SetPathRemap("Library/Palvo Default Resources", "builtin");
    EXPECT_EQ(pm().RemapPathName("library/palvo default resources"), "builtin");
    // An empty target removes the remap, and the key is matched without regard to case, so the
    // path comes back as it was asked for.
    pm().SetPathRemap("LIBRARY/palvo default resources", "");
    EXPECT_EQ(pm().RemapPathName("library/palvo default resources"), "library/palvo default resources");
}

TEST_F(PersistentManagerTest, StoredObjectsGetEvenIDsFromTwoAndAbove10000AfterTheReservation)
{
    // An ID is handed out on first lookup even though no such file exists. The counter starts at 2
    // and steps by 2; asking again for the same pair gives the same ID.
    EXPECT_EQ(pm().LookupInstanceIDByPath("a.assets", 7), 2);
    EXPECT_EQ(pm().LookupInstanceIDByPath("b.assets", 7), 4);
    EXPECT_EQ(pm().LookupInstanceIDByPath("A.ASSETS", 7), 2);
    int file = -1;
    int64_t local = 0;
    ASSERT_TRUE(pm().InstanceIDToFileIdentifier(4, file, local));
    EXPECT_EQ(pm().GetPathName(file), "b.assets");
    EXPECT_EQ(local, 7);
    // 6 would be the next ID but has not been given out. A failed lookup also sets the file index
    // to -1.
    EXPECT_FALSE(pm().InstanceIDToFileIdentifier(6, file, local));
    EXPECT_EQ(file, -1);

    pm().ReserveInstanceIDs();
    // The first even number above 10000. Objects made at run time count downwards from -10002, so
    // the two kinds cannot meet.
    EXPECT_EQ(pm().LookupInstanceIDByPath("a.assets", 8), 10002);
    EXPECT_LE(NewAsset("run-time", 0)->GetInstanceID(), -10002);
    pm().ReserveInstanceIDs();   // never lowers a counter past the reservation
    EXPECT_EQ(pm().LookupInstanceIDByPath("a.assets", 9), 10004);
}

TEST_F(PersistentManagerTest, DereferencingLoadsRegistersAndWakesTheObjectOnce)
{
    StoredAsset* target = NewAsset("target", 5);
    StoredAsset* immediate = NewAsset("immediate", 6);
    // Both targets must exist before "first" is made, since it holds references to them, and all
    // three must be in this one file for the references to be stored as local ones.
    WriteFile("shared.assets", {{NewAsset("first", 7, target, immediate), 1}, {target, 2}, {immediate, 3}});

    StoredAsset* first = Deref("shared.assets", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Value, 7);
    EXPECT_TRUE(first->IsPersistent());
    EXPECT_EQ(Object::IDToPointer(first->GetInstanceID()), first);
    // The kept reference is only an ID; the resolved one was read and woken with it.
    EXPECT_EQ(first->m_Ref.GetInstanceID(), pm().LookupInstanceIDByPath("shared.assets", 2));
    // Reading an object does not load what a plain reference points to; that waits until the
    // reference is dereferenced.
    EXPECT_EQ(Object::IDToPointer(first->m_Ref.GetInstanceID()), nullptr);
    ASSERT_NE(first->m_Immediate.Get(), nullptr);
    EXPECT_EQ(static_cast<StoredAsset*>(first->m_Immediate.Get())->m_Value, 6);
    EXPECT_EQ(Object::IDToPointer(first->m_Immediate.GetInstanceID()), first->m_Immediate.Get());
    // One dereference woke two objects, because the immediate reference pulled its target in.
    // "target" is missing from the list, as nobody has asked for it yet.
    EXPECT_EQ(Events(), (std::vector<std::string>{"awake first 3", "awake immediate 3"}));

    EXPECT_EQ(Deref("shared.assets", 1), first);
    StoredAsset* second = first->m_Ref.operator Object*() ? static_cast<StoredAsset*>(first->m_Ref.operator Object*()) : nullptr;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Value, 5);
    // One more event, for "target". Dereferencing "first" again and converting the same reference
    // twice woke nothing.
    EXPECT_EQ(Events().size(), 3u);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(PersistentManagerTest, ReferencesIntoOtherFilesResolveThroughTheirExternalEntries)
{
    WriteFile("a.assets", {{NewAsset("in-a", 11), 4}});
    StoredAsset* referrer = NewAsset("in-b", 12);
    // The number only links the reference to the external entry passed to WriteFile. After
    // reading, the reference holds the ID that the manager gives to identifier 4 of the other
    // file.
    referrer->m_Ref.SetInstanceID(777);
    WriteFile("b.assets", {{referrer, 1}}, {{777, "a.assets", 4}});

    StoredAsset* b = Deref("b.assets", 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_Ref.GetInstanceID(), pm().LookupInstanceIDByPath("a.assets", 4));
    StoredAsset* a = static_cast<StoredAsset*>(b->m_Ref.operator Object*());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Value, 11);
    EXPECT_EQ(pm().GetStoredClassID(a->GetInstanceID()), StoredAsset::kClassID);
    // An identifier the file does not contain has no class.
    EXPECT_EQ(pm().GetClassIDByPath("a.assets", 99), -1);
}

TEST_F(PersistentManagerTest, WhatCannotBeReadResolvesToNull)
{
    UnproducibleAsset* stripped = NewObjectWithInstanceID<UnproducibleAsset>(kMemBaseObject);
    // The second object can be written but not made again on reading, because its class is
    // registered without a factory.
    WriteFile("a.assets", {{NewAsset("fine", 1), 1}, {stripped, 2}});
    EXPECT_EQ(Deref("missing.assets", 1), nullptr);
    EXPECT_EQ(Deref("a.assets", 3), nullptr);
    EXPECT_TRUE(LoggedErrors().empty()) << "missing files and objects are quiet";

    // The base type is used here because the object is not a StoredAsset, which Deref would
    // return.
    PPtr<Object> reference;
    reference.SetInstanceID(pm().LookupInstanceIDByPath("a.assets", 2));
    EXPECT_EQ(reference.operator Object*(), nullptr);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Could not produce class with ID 312.\nThis could be caused by a class being "
                                                       "stripped from the build even though it is needed. Try disabling 'Strip Engine "
                                                       "Code' in Player Settings."});
    EXPECT_NE(Deref("a.assets", 1), nullptr) << "the file's other objects still load";
}

TEST_F(PersistentManagerTest, DereferencingWhileAFileIsReadIsRefusedButAwakesMayLoad)
{
    StoredAsset* target = NewAsset("target", 2);
    WriteFile("a.assets", {{NewAsset("reader", 1, target), 1}, {target, 2}});
    StoredAsset::s_DereferenceWhileReading = true;
    StoredAsset* reader = Deref("a.assets", 1);
    ASSERT_NE(reader, nullptr) << "the read under way goes on";
    EXPECT_EQ(reader->m_Value, 1);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{kRecursiveMessage});
    // This comes before the awake event, as the dereference happens inside the object's Transfer.
    // It gets null and logs the message, and the read then carries on.
    EXPECT_EQ(Events().front(), "deref reader null");

    StoredAsset::s_DereferenceWhileReading = false;
    StoredAsset::s_DereferenceOnAwake = true;
    // The object and its file are dropped so that the next dereference reads again with the other
    // switch. Unloading, unlike destroying, lets the object be loaded once more.
    pm().UnloadSerializedFile("a.assets", true);
    UnloadObjectByInstanceID(reader->GetInstanceID());
    Events().clear();
    ASSERT_NE(Deref("a.assets", 1), nullptr);
    // The events are nested: the reader notes its own awake, its dereference then loads and wakes
    // the target, and only after that is the result noted.
    EXPECT_EQ(Events(), (std::vector<std::string>{"awake reader 3", "awake target 3", "deref reader target"}));
}

TEST_F(PersistentManagerTest, LoadingAWholeFileWakesItsObjectsInIDOrder)
{
    WriteFile("level.assets", {{NewAsset("c", 3), 30}, {NewAsset("a", 1), 10}, {NewAsset("b", 2), 20}});
    // A missing file gives 1 and a successful load 0.
    EXPECT_EQ(pm().LoadFileCompletely("missing.assets"), 1);
    // Looking this one up first gives "b" the lowest ID, 2. The others are numbered during the
    // load, so "b" wakes before "a" although its local identifier is higher.
    EXPECT_EQ(pm().LookupInstanceIDByPath("level.assets", 20), 2);
    EXPECT_EQ(pm().LoadFileCompletely("level.assets"), 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"awake b 3", "awake a 3", "awake c 3"}));
    std::set<int32_t> live;
    pm().GetInstanceIDsOfPath("level.assets", live);
    EXPECT_EQ(live.size(), 3u);
    std::vector<int64_t> locals;
    std::vector<int32_t> classes;
    pm().GetLocalIDsAndClassIDsOfFile("level.assets", locals, classes);
    // The identifiers come out in ascending order, not in the order 30, 10, 20 in which they were
    // added.
    EXPECT_EQ(locals, (std::vector<int64_t>{10, 20, 30}));
    EXPECT_EQ(classes, (std::vector<int32_t>{311, 311, 311}));
    EXPECT_EQ(pm().LoadFileCompletely("level.assets"), 0);
    EXPECT_EQ(Events().size(), 3u) << "loaded objects are not read again";
}

TEST_F(PersistentManagerTest, PreallocatedLoadsNumberObjectsFromTheirLocalIdentifiers)
{
    WriteFile("scene", {{NewAsset("one", 1), 1}, {NewAsset("five", 5), 5}, {NewAsset("nine", 9), 9}});
    pm().ReserveInstanceIDs();
    const int64_t locals[3] = {1, 5, 9};
    int32_t ids[3] = {0, 0, 0};
    EXPECT_EQ(pm().LoadFileCompletelyThreaded("scene", locals, ids, 3, 1, nullptr), 0);
    // Each ID is 10002 plus twice the local identifier: 1 gives 10004, 5 gives 10012 and 9 gives
    // 10020. Identifiers without an object leave gaps in the range.
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 3), (std::vector<int32_t>{10004, 10012, 10020}));
    ASSERT_NE(pm().FindLoadingObject(10012), nullptr);
    EXPECT_FALSE(pm().FindLoadingObject(10012)->IsPersistent()) << "scene objects";
    EXPECT_EQ(Object::IDToPointer(10012), nullptr) << "not registered before integration";
    int file = 0;
    int64_t local = 0;
    EXPECT_FALSE(pm().InstanceIDToFileIdentifier(10012, file, local)) << "the range ends with the load";
    // Once the range has ended, the pair gets an ordinary new ID, the first one past 10020, and
    // not its old 10012.
    EXPECT_EQ(pm().LookupInstanceIDByPath("scene", 5), 10022);

    AwakeFromLoadQueue queue(kMemTempAlloc);
    // The order matters: the objects leave the loading set, are registered so that IDs resolve to
    // them, and are woken last. An object that follows a reference while waking can then find the
    // others.
    pm().MoveObjectsToAwakeQueue(ids, 3, queue);
    EXPECT_EQ(pm().FindLoadingObject(10012), nullptr);
    queue.RegisterAll();
    queue.AwakeAll(kDidLoadFromDisk);
    EXPECT_EQ(static_cast<StoredAsset*>(Object::IDToPointer(10020))->m_Value, 9);
}

TEST_F(PersistentManagerTest, PreallocatedLoadsOfIdentifiersOutsideTheRangeStayUnique)
{
    struct Case
    {
        int64_t locals[2];
    };
    // Doubling the identifier does not work for these: -5 would land below the start of the range,
    // and 2 to the power of 40 does not fit into a 32-bit ID.
    const Case cases[] = {{{-5, 1}}, {{1, int64_t(1) << 40}}};
    for (const Case& c : cases)
    {
        const std::string name = "scene" + std::to_string(c.locals[0]);
        WriteFile(name, {{NewAsset("x", 1), c.locals[0]}, {NewAsset("y", 2), c.locals[1]}});
        // The probe path takes the next free ID. All IDs of the load must lie above it, so they
        // cannot collide with any given out earlier, and they must be even like those of other
        // stored objects.
        const int32_t before = pm().LookupInstanceIDByPath("probe" + name, 1);
        int32_t ids[2] = {0, 0};
        EXPECT_EQ(pm().LoadFileCompletelyThreaded(name, c.locals, ids, 2, 1, nullptr), 0);
        EXPECT_NE(ids[0], ids[1]);
        for (int32_t id : ids)
        {
            EXPECT_GT(id, before);
            EXPECT_EQ(id % 2, 0);
        }
        // Takes the loaded objects over before the next case starts, so that nothing is left in
        // the loading set.
        pm().IntegrateAllThreadedObjects();
    }
}

TEST_F(PersistentManagerTest, AnObjectDestroyedWithItsFileRecordIsNeverReadAgain)
{
    StoredAsset* gone = NewAsset("gone", 2);
    WriteFile("a.assets", {{gone, 2}, {NewAsset("keep", 1), 1}});
    StoredAsset* loaded = Deref("a.assets", 2);
    ASSERT_NE(loaded, nullptr);
    const int32_t oldID = loaded->GetInstanceID();
    // Destroying, unlike unloading, cuts the tie between the ID and the file and makes the open
    // file forget the stored object.
    DestroyObjectLowLevel(loaded);
    int file = 0;
    int64_t local = 0;
    EXPECT_FALSE(pm().InstanceIDToFileIdentifier(oldID, file, local));
    EXPECT_EQ(Deref("a.assets", 2), nullptr) << "a new reference to it finds nothing";
    EXPECT_EQ(pm().LoadFileCompletely("a.assets"), 0);
    std::vector<int64_t> locals;
    pm().GetLocalIDsOfFile("a.assets", locals);
    // Only "keep" is left: the destroyed object is gone from the file's list as well as from the
    // load.
    EXPECT_EQ(locals, std::vector<int64_t>{1});
    EXPECT_EQ(Events(), (std::vector<std::string>{"awake gone 3", "awake keep 3"}));

    // An unloaded object (record clear) may come back.
    WriteFile("b.assets", {{NewAsset("back", 3), 1}});
    StoredAsset* back = Deref("b.assets", 1);
    ASSERT_NE(back, nullptr);
    UnloadObjectByInstanceID(back->GetInstanceID());
    ASSERT_NE(Deref("b.assets", 1), nullptr);

    // Closing unused files keeps the one that remembers a destroyed object.
    WriteFile("c.assets", {{NewAsset("c", 4), 1}});
    // Opens the file without loading an object from it.
    ASSERT_NE(pm().GetSerializedFileByPath("c.assets"), nullptr);
    g_Console.clear();
    SetConsoleLogCallback(&CaptureConsole);
    pm().UnloadStreams();
    SetConsoleLogCallback(&QuietConsole);
    // Three files are open. The second and third are closed, although the object read from the
    // second is still alive; the first stays because of its destroyed object.
    EXPECT_EQ(g_Console, std::vector<std::string>{"Unloading 2 Unused Serialized files (Serialized files now loaded: 1)\n"});
    EXPECT_TRUE(pm().IsStreamLoaded("a.assets"));
    EXPECT_FALSE(pm().IsStreamLoaded("b.assets"));
    // Had the first file been closed and opened again, its contents would have been read afresh
    // and the destroyed object would be back.
    EXPECT_EQ(Deref("a.assets", 2), nullptr);
}

TEST_F(PersistentManagerTest, LoadErrorsTellVersionAndDamage)
{
    WriteFile("good.assets", {{NewAsset("g", 1), 1}});
    // The header numbers have the high byte first, so setting byte 7 alone gives the size 64 and
    // byte 11 alone the version 99. The size matches the real length, which leaves the version as
    // the only thing to object to.
    std::vector<uint8_t> tooNew(64, 0);
    tooNew[7] = 64;    // file size 64
    tooNew[11] = 99;   // version 99
    WriteRaw(data + "/new.assets", tooNew);
    WriteRaw(data + "/bad.assets", std::vector<uint8_t>(40, 0xFF));
    struct Case
    {
        const char* path;
        std::string error;
    };
    // A missing file gives no error text, just like a good one; only a file that exists and cannot
    // be used is reported.
    const Case cases[] = {
        {"good.assets", ""},
        {"missing.assets", ""},
        {"new.assets", "Failed to load 'new.assets' because its serialized file version is higher than what this version of Palvo supports."},
        {"bad.assets", "Unknown error occurred while loading 'bad.assets'."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pm().GetLoadError(c.path), c.error) << c.path;
    // Asking for the error opens the file, and a good one stays open afterwards.
    EXPECT_TRUE(pm().IsStreamLoaded("good.assets"));
    EXPECT_FALSE(pm().IsStreamLoaded("bad.assets"));
}

TEST_F(PersistentManagerTest, CompanionResourceFilesAreAttachedByExtension)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> companions;
        bool image0, image1;
    };
    // The companion's name is the full file name plus its extension, as in "g.assets.resG". That
    // extension fills image 0 and "res" fills image 1, each on its own; "streamed" fills neither.
    const Case cases[] = {
        {"s.assets", {"streamed"}, false, false},
        {"g.assets", {"resG"}, true, false},
        {"r.assets", {"res"}, false, true},
        {"both.assets", {"resG", "res", "streamed"}, true, true},
    };
    for (const Case& c : cases)
    {
        WriteFile(c.name, {{NewAsset("x", 1), 1}});
        for (const char* extension : c.companions)
            WriteRaw(data + "/" + c.name + "." + extension, {1, 2, 3});
        SerializedFile* file = pm().GetSerializedFileByPath(c.name);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetResourceImages().images[0] != nullptr, c.image0) << c.name;
        EXPECT_EQ(file->GetResourceImages().images[1] != nullptr, c.image1) << c.name;
        EXPECT_EQ(file->GetResourceImages().images[2], nullptr);
    }
}

TEST_F(PersistentManagerTest, StoredPathsStayInsideTheDataAndUserFolders)
{
    struct Case
    {
        std::string path;
        std::string resolved;
    };
    // Dots are resolved before the check, so a path may step up as long as it ends inside the
    // folder. The last case begins with the data folder's name and still leaves it, so comparing
    // the start of the raw text would not do. An empty result means the path is refused.
    const Case cases[] = {
        {"level0", data + "/level0"},
        {"sub/./../level0", data + "/level0"},
        {data + "/sub/level1", data + "/sub/level1"},
        {"../outside.assets", ""},
        {"sub/../../outside.assets", ""},
        {root + "/outside.assets", ""},
        {"/etc/passwd", ""},
        {data + "/../Data2/x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveSerializedFilePath(c.path), c.resolved) << c.path;

    // A file outside the data folder is not opened though it exists, whether a stored external
    // or a remap names it.
    WriteFile("../outside.assets", {{NewAsset("secret", 1), 1}});
    StoredAsset* referrer = NewAsset("referrer", 2);
    referrer->m_Ref.SetInstanceID(777);
    WriteFile("in.assets", {{referrer, 1}}, {{777, "../outside.assets", 1}});
    StoredAsset* in = Deref("in.assets", 1);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->m_Ref.operator Object*(), nullptr);
    pm().SetPathRemap("remapped", root + "/outside.assets");
    // The message names the path that was asked for, not the target of the remap. The second
    // attempt fails too but logs nothing new.
    EXPECT_EQ(Deref("remapped", 1), nullptr);
    EXPECT_EQ(Deref("remapped", 1), nullptr);
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{
                                  "Refusing to open '../outside.assets': the path leads outside the data and user folders.",
                                  "Refusing to open 'remapped': the path leads outside the data and user folders.",
                              })) << "once per file";
    EXPECT_FALSE(pm().LoadExternalStream("bundle", root + "/outside.assets", 0));
}

TEST_F(PersistentManagerTest, ExternalStreamsOpenAtAnOffsetAndStayLoaded)
{
    WriteFile("inner.assets", {{NewAsset("inner", 42), 1}});
    // Sixteen filler bytes push the serialized file away from the start, so it can be read only if
    // the offset is honoured.
    std::vector<uint8_t> bytes(16, 0xAB);
    std::string inner;
    ASSERT_TRUE(ReadStringFromFile(&inner, data + "/inner.assets"));
    bytes.insert(bytes.end(), inner.begin(), inner.end());
    WriteRaw(data + "/bundle.bin", bytes);

    // A failed attempt leaves the name free, which is why the next call can use it.
    EXPECT_FALSE(pm().LoadExternalStream("archive:/cab/cab", data + "/nothing.bin", 256));
    ASSERT_TRUE(pm().LoadExternalStream("archive:/cab/cab", data + "/bundle.bin", 256, 16, int64_t(inner.size())));
    // The name is taken now. The stream already loaded is kept and goes on serving the dereference
    // below.
    EXPECT_FALSE(pm().LoadExternalStream("archive:/cab/cab", data + "/bundle.bin", 256, 16));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Tryng to load a stream which is already loaded."});
    EXPECT_TRUE(pm().IsExternalStream("archive:/CAB/cab"));
    StoredAsset* asset = Deref("archive:/cab/cab", 1);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 42);

    // Closing unused files passes over external streams. An explicit unload closes this one and
    // also makes the manager forget that the name was external.
    pm().UnloadStreams();
    EXPECT_TRUE(pm().IsStreamLoaded("archive:/cab/cab"));
    pm().UnloadSerializedFile("archive:/cab/cab", true);
    EXPECT_FALSE(pm().IsStreamLoaded("archive:/cab/cab"));
    EXPECT_FALSE(pm().IsExternalStream("archive:/cab/cab"));
}

TEST_F(PersistentManagerTest, ReloadingReadsTheStoredDataAgain)
{
    WriteFile("a.assets", {{NewAsset("a", 8), 1}});
    StoredAsset* a = Deref("a.assets", 1);
    ASSERT_NE(a, nullptr);
    a->m_Value = 100;
    // Reads into the existing object, replacing the changed value, and wakes it again; the second
    // event comes from here.
    EXPECT_TRUE(pm().ReloadObjectFromDisk(*a));
    EXPECT_EQ(a->m_Value, 8);
    EXPECT_EQ(Events(), (std::vector<std::string>{"awake a 3", "awake a 3"}));

    StoredAsset* runtime = NewAsset("runtime", 1);
    EXPECT_FALSE(pm().ReloadObjectFromDisk(*runtime));
    // The file is closed before it is deleted, since an open file can still be read after its name
    // is gone.
    pm().UnloadSerializedFile("a.assets", true);
    DeleteFileOrDirectory(data + "/a.assets");
    EXPECT_FALSE(pm().ReloadObjectFromDisk(*a));
    // The first message is for an object that never came from a file, the second for one whose
    // file can no longer be opened.
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Trying to reload asset from disk that is not stored on disk",
                                                        "Trying to reload asset but can't find object on disk"}));
}

TEST_F(PersistentManagerTest, TheObjectModelReachesTheManagerThroughItsHooks)
{
    WriteFile("a.assets", {{NewAsset("a", 1), 1}});
    // The lookup gives an ID but does not open the file. An object counts as available once its
    // file is open and contains it, even before it is loaded.
    const int32_t id = pm().LookupInstanceIDByPath("a.assets", 1);
    EXPECT_FALSE(IsObjectAvailable(id)) << "its file is not open yet";
    ASSERT_NE(pm().GetSerializedFileByPath("a.assets"), nullptr);
    EXPECT_TRUE(IsObjectAvailable(id));
    EXPECT_FALSE(IsObjectAvailable(pm().LookupInstanceIDByPath("a.assets", 2)));

    // A thread-safe resolution only produces the object; the next dereference reads it.
    Object* produced = ResolveReferenceForLoading(id, true);
    ASSERT_NE(produced, nullptr);
    // The second request returns the object already produced. Its value is still the initial 0, as
    // nothing has been read into it.
    EXPECT_EQ(InstanceIDToObjectThreadSafe(id, kTransferSerializedFile), produced);
    EXPECT_EQ(static_cast<StoredAsset*>(produced)->m_Value, 0);
    // Fills the same object instead of making another, so pointers taken before the read stay
    // valid, and registers it under its ID.
    EXPECT_EQ(LoadObjectByInstanceID(id), produced);
    EXPECT_EQ(static_cast<StoredAsset*>(produced)->m_Value, 1);
    EXPECT_EQ(Object::IDToPointer(id), produced);
}

TEST_F(PersistentManagerTest, ALoadingThreadAndTheMainThreadLoadTogether)
{
    std::vector<Entry> level, shared;
    for (int i = 1; i <= 200; ++i)
    {
        level.push_back({NewAsset("level", i), i});
        shared.push_back({NewAsset("shared", 1000 + i), i});
    }
    WriteFile("level", level);
    WriteFile("shared", shared);

    // No list and a count of -1 ask for the whole file. The passes after the first must recognise
    // the objects already loaded and leave them alone.
    std::thread loader([&] {
        for (int pass = 0; pass < 4; ++pass)
            pm().LoadFileCompletelyThreaded("level", nullptr, nullptr, -1, 0, nullptr);
    });
    // Dereferences a different file while the loader is at work, so both threads use the manager
    // at once but wait for different objects.
    for (int i = 1; i <= 200; ++i)
    {
        StoredAsset* asset = Deref("shared", i);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->m_Value, 1000 + i);
    }
    // Joined first, so every object of the last pass is in the loading set before it is
    // integrated.
    loader.join();
    std::vector<int32_t> loading;
    pm().PublishLoadingInstanceIDs(loading);
    pm().IntegrateAllThreadedObjects();
    for (int i = 1; i <= 200; ++i)
    {
        StoredAsset* asset = Deref("level", i);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->m_Value, i);
    }
    // 200 shared objects woken by dereferencing and 200 level objects woken by integration. A
    // larger count would mean that one of the four passes had loaded something twice.
    EXPECT_EQ(Events().size(), 400u) << "every object woken once";
    EXPECT_TRUE(LoggedErrors().empty());
}
