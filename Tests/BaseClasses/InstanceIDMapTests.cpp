/*
 * Checks the map from instance IDs to objects and the code that resolves references through it.
 * Some tests drive the table directly with large ranges of IDs to force it to grow, shrink and
 * rebuild. Others create real objects, also from several threads, and look them up by ID or class.
 * For IDs that are not in the map, the fixture installs persistent manager hooks that count their
 * calls, so a test can tell whether a lookup went beyond the map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

namespace
{
// The hooks are plain function pointers and cannot reach the fixture, so their counters and
// answers live at file level.
int s_LoadCalls;
int s_LoadableCalls;
Object* s_BeingLoaded;

// Every load fails, so the counter shows that a load was tried while the reference stays null.
Object* CountingLoad(int32_t) { ++s_LoadCalls; return nullptr; }
bool LoadableAnswer(int32_t id) { ++s_LoadableCalls; return id == 4242; }
Object* BeingLoaded(int32_t id) { return id == 5000 ? s_BeingLoaded : nullptr; }
// Inverse of FromLocal for one ID: 600 becomes file 2, path 9, and that pair becomes 600 again.
// Other IDs give an empty pair.
LocalSerializedObjectIdentifier ToLocal(int32_t id) { return LocalSerializedObjectIdentifier{id == 600 ? 2 : 0, id == 600 ? 9 : 0}; }
int32_t FromLocal(LocalSerializedObjectIdentifier l) { return l.fileID == 2 && l.pathID == 9 ? 600 : 0; }

class InstanceIDMapTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        s_LoadCalls = s_LoadableCalls = 0;
        hooks.loadObject = &CountingLoad;
        hooks.isObjectLoadable = &LoadableAnswer;
        hooks.findObjectBeingLoaded = &BeingLoaded;
        hooks.instanceIDToLocalIdentifier = &ToLocal;
        hooks.localIdentifierToInstanceID = &FromLocal;
        // Passes the address of a fixture member, so TearDown has to withdraw it before the
        // fixture is destroyed.
        SetPersistentManagerHooks(&hooks);
    }
    void TearDown() override
    {
        SetPersistentManagerHooks(nullptr);
        ObjectModelTest::TearDown();
    }
    PersistentManagerHooks hooks{};
};

TEST_F(InstanceIDMapTest, StartsLargeAndNeverHoldsTheReservedKeys)
{
    EXPECT_EQ(InstanceIDMapBucketCount(), 131072u);
    EXPECT_EQ(InstanceIDMapFind(-1), nullptr);
    EXPECT_EQ(InstanceIDMapFind(-2), nullptr);
    EXPECT_EQ(InstanceIDMapFind(0), nullptr);
}

// The first table lies on a large page of a longer block; the tables the map grows into and
// shrinks back to are freed through the same path without losing an entry.
TEST_F(InstanceIDMapTest, GrowsPastItsFirstTableAndShrinksBackKeepingEveryEntry)
{
    // Remembers the objects that exist before the test, to prove that rebuilding the table keeps
    // them.
    std::vector<int32_t> live;
    CollectAllLiveInstanceIDs(live);
    // Stand-in pointers: the map never looks through them, and every one is erased below.
    static int stand;
    Object* const fake = reinterpret_cast<Object*>(&stand);
    constexpr int32_t kFirst = 1000000, kCount = 70000;
    for (int32_t id = kFirst; id < kFirst + kCount; ++id)
        InstanceIDMapInsert(id, fake);
    // 70000 entries exceed half of 131072 buckets, which is 65536, so the table has doubled once.
    EXPECT_EQ(InstanceIDMapBucketCount(), 262144u);
    for (int32_t id = kFirst; id < kFirst + kCount; ++id)
        ASSERT_EQ(InstanceIDMapFind(id), fake) << id;
    // Keeps the first ten entries, which must survive the shrinking below. Erasing alone does not
    // resize the table.
    for (int32_t id = kFirst + 10; id < kFirst + kCount; ++id)
        InstanceIDMapErase(id);
    InstanceIDMapInsert(kFirst + kCount, fake);  // the insert after erasing shrinks the table
    EXPECT_LT(InstanceIDMapBucketCount(), 131072u);
    for (int32_t id : live)
        EXPECT_NE(InstanceIDMapFind(id), nullptr) << id;
    for (int32_t id = kFirst; id < kFirst + 10; ++id)
        EXPECT_EQ(InstanceIDMapFind(id), fake) << id;
    EXPECT_EQ(InstanceIDMapFind(kFirst + kCount), fake);
    for (int32_t id = kFirst; id <= kFirst + kCount; ++id)
        InstanceIDMapErase(id);
    // The inserted pointers refer to no real object, so all of them have to be gone before
    // anything walks the map again.
    EXPECT_EQ(InstanceIDMapSize(), live.size());
}

// 131072 buckets filled to exactly half, live and deleted entries together: the next insert
// rebuilds. The size it rebuilds to counts only the live entries, doubled when they would sit
// within a fifth of the doubled size anyway (262144 / 5 = 52428).
TEST_F(InstanceIDMapTest, AnInsertPastHalfFullRebuildsForTheLiveEntriesOnly)
{
    struct Case
    {
        int32_t erased;
        size_t bucketsAfter;
    };
    // With 30000 erased, 35536 live entries remain, below 52428, so the size stays. With 5000
    // erased, 60536 remain and the table doubles. The order matters: the first case leaves 131072
    // buckets behind, which the next one asserts at its start.
    const Case cases[] = {{30000, 131072u}, {5000, 262144u}};
    static int stand;
    Object* const fake = reinterpret_cast<Object*>(&stand);
    constexpr int32_t kFirst = 2000000;
    for (const Case& c : cases)
    {
        ASSERT_EQ(InstanceIDMapBucketCount(), 131072u);
        const size_t before = InstanceIDMapSize();
        // Counts the entries already in the map, so that exactly 65536 buckets are in use after
        // filling.
        const int32_t fill = static_cast<int32_t>(65536 - before);
        for (int32_t id = kFirst; id < kFirst + fill; ++id)
            InstanceIDMapInsert(id, fake);
        for (int32_t id = kFirst; id < kFirst + c.erased; ++id)
            InstanceIDMapErase(id);
        // Erased entries still occupy their buckets, so the table is as full as before and has not
        // been rebuilt.
        EXPECT_EQ(InstanceIDMapBucketCount(), 131072u) << c.erased;
        InstanceIDMapInsert(kFirst + fill, fake);
        EXPECT_EQ(InstanceIDMapBucketCount(), c.bucketsAfter) << c.erased;
        EXPECT_EQ(InstanceIDMapSize(), 65536u - static_cast<size_t>(c.erased) + 1) << c.erased;
        // Checks both sides of the border: the last erased ID stays gone, and the first one not
        // erased survives the rebuild.
        EXPECT_EQ(InstanceIDMapFind(kFirst + c.erased - 1), nullptr) << c.erased;
        EXPECT_EQ(InstanceIDMapFind(kFirst + c.erased), fake) << c.erased;
        EXPECT_EQ(InstanceIDMapFind(kFirst + fill), fake) << c.erased;
        // The next case's first insert shrinks the table (few live entries left), its fill grows
        // it back to 131072 buckets without deleted entries.
        for (int32_t id = kFirst; id <= kFirst + fill; ++id)
            InstanceIDMapErase(id);
        ASSERT_EQ(InstanceIDMapSize(), before);
    }
}

TEST_F(InstanceIDMapTest, ADestroyedIDIsGoneAndItsBucketCanBeReused)
{
    Object* a = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);
    const int32_t id = a->GetInstanceID();
    const size_t before = InstanceIDMapSize();
    DestroyObjectLowLevel(a);
    EXPECT_EQ(InstanceIDMapFind(id), nullptr);
    EXPECT_EQ(InstanceIDMapSize(), before - 1);
    Object* b = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);
    // Asking for ID 0 lets the object get a new one, and the ID just released is not handed out
    // again.
    EXPECT_NE(b->GetInstanceID(), id);
    EXPECT_EQ(InstanceIDMapFind(b->GetInstanceID()), b);
    // A nonzero ID is taken as given, so a released ID can be used again on request.
    EXPECT_EQ(Object::Produce(18, id, kMemBaseObject, kCreateObjectDefault)->GetInstanceID(), id);
}

// Objects made and destroyed from several threads at once: every ID is unique, even and run-time.
TEST_F(InstanceIDMapTest, ObjectsAreMadeAndDestroyedFromSeveralThreadsUnderTheRegistryLock)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 400;
    std::vector<std::vector<int32_t>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // Each thread writes only to its own vector. The outer vector was sized beforehand and
        // never changes while the threads run, so it needs no lock.
        threads.emplace_back([t, &kept] {
            for (int i = 0; i < kPerThread; ++i)
            {
                Object* o;
                if (i % 3 == 0)
                {
                    // Every third object is made with the lock held by the caller, which requires
                    // the mode that does not take it again. The lock is released at the end of
                    // this block, before the object is destroyed or its ID is read.
                    ObjectRegistryLock lock;
                    o = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
                }
                else
                {
                    o = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);
                }
                if (i % 2 == 0)
                    DestroyObjectLowLevel(o);
                else
                    kept[t].push_back(o->GetInstanceID());
            }
        });
    }
    // All threads must have ended before the vectors and the map are read without a lock.
    for (std::thread& th : threads)
        th.join();

    std::set<int32_t> unique;
    for (const auto& ids : kept)
    {
        for (int32_t id : ids)
        {
            EXPECT_LE(id, -12);
            EXPECT_EQ(id % 2, 0);
            EXPECT_NE(InstanceIDMapFind(id), nullptr);
            unique.insert(id);
        }
    }
    // Each thread keeps the objects with an odd index, 200 of 400, so 800 IDs must remain. A
    // duplicate would make the set smaller.
    EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kPerThread / 2));
    std::vector<int32_t> live;
    CollectAllLiveInstanceIDs(live);
    EXPECT_EQ(live.size(), unique.size());
}

TEST_F(InstanceIDMapTest, CollectingByClassFindsDerivedObjectsAndSortsRuntimeBeforePersistent)
{
    Object* persistent = Object::Produce(1, 900, kMemBaseObject, kCreateObjectDefault);
    Object* go = Object::Produce(1, 0, kMemBaseObject, kCreateObjectDefault);
    Object* plain = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);
    std::vector<int32_t> all, gameObjects;
    Object::CollectObjectIDsOfClass(0, all, true);
    Object::CollectObjectIDsOfClass(1, gameObjects, true);
    // The order is ascending by ID. Run-time IDs are negative and count downwards, so the object
    // made last comes first and the persistent 900 ends the list.
    EXPECT_EQ(all, (std::vector<int32_t>{plain->GetInstanceID(), go->GetInstanceID(), 900}));
    EXPECT_EQ(gameObjects, (std::vector<int32_t>{go->GetInstanceID(), 900}));
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(18, objects, true);
    EXPECT_EQ(objects, (std::vector<Object*>{plain, go, persistent}));
}

TEST_F(InstanceIDMapTest, ReferencesResolveThroughTheMapAndAskThePersistentManagerOnlyForFileIDs)
{
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Object* plain = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);

    EXPECT_EQ(static_cast<Palvo::GameObject*>(PPtr<Palvo::GameObject>(go)), go);
    PPtr<Palvo::GameObject> wrongClass;
    wrongClass.SetInstanceID(plain->GetInstanceID());
    // The object exists, but it is not a GameObject, so the typed reference gives null.
    EXPECT_EQ(static_cast<Palvo::GameObject*>(wrongClass), nullptr);
    EXPECT_EQ(PPtr<Palvo::GameObject>::GetTypeString(), "PPtr<GameObject>");

    PPtr<Object> none, missingRuntime, missingFile;
    missingRuntime.SetInstanceID(-4000);
    missingFile.SetInstanceID(4000);
    EXPECT_EQ(static_cast<Object*>(none), nullptr);
    EXPECT_EQ(static_cast<Object*>(missingRuntime), nullptr);
    // Neither the null reference nor the negative run-time ID may cause a load. Only the positive
    // ID 4000 below does.
    EXPECT_EQ(s_LoadCalls, 0);
    EXPECT_EQ(static_cast<Object*>(missingFile), nullptr);
    EXPECT_EQ(s_LoadCalls, 1);

    EXPECT_TRUE(IsObjectAvailable(go->GetInstanceID()));
    // An object in the map is available without asking the manager. For 4242 and 4243 the hook
    // decides.
    EXPECT_EQ(s_LoadableCalls, 0);
    EXPECT_TRUE(IsObjectAvailable(4242));
    EXPECT_FALSE(IsObjectAvailable(4243));

    // The thread-safe form looks at the map under the lock, then at the running load; it never loads.
    s_BeingLoaded = plain;
    s_LoadCalls = 0;
    EXPECT_EQ(InstanceIDToObjectThreadSafe(go->GetInstanceID(), kTransferSerializedFile), go);
    EXPECT_EQ(InstanceIDToObjectThreadSafe(5000, kTransferSerializedFile), plain);
    EXPECT_EQ(InstanceIDToObjectThreadSafe(5002, kTransferSerializedFile), nullptr);
    EXPECT_EQ(s_LoadCalls, 0);
}

TEST_F(InstanceIDMapTest, ReferencePairsAreFileLocalOnlyInSerializedFiles)
{
    struct Case
    {
        int32_t id;
        unsigned options;
        int32_t fileID;
        int64_t pathID;
    };
    // Without the flag the ID itself is stored with a path of 0, even for 600. With the flag the
    // hooks translate it, so 600 is stored as file 2, path 9. Each pair must lead back to the ID
    // it came from.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{-12, 0, -12, 0}, Case{600, 0, 600, 0}, Case{600, kTransferSerializedFile, 2, 9},
                          Case{0, kTransferSerializedFile, 0, 0}})
    {
        const LocalSerializedObjectIdentifier pair = ReferenceToSerializedPair(c.id, c.options);
        EXPECT_EQ(pair.fileID, c.fileID) << c.id;
        EXPECT_EQ(pair.pathID, c.pathID) << c.id;
        EXPECT_EQ(SerializedPairToInstanceID(pair, c.options), c.id) << c.id;
    }
    // A null immediate reference read back from a memory stream stays null.
    ImmediatePtr<Palvo::GameObject> read;
    read.SetFromInstanceID(SerializedPairToInstanceID(LocalSerializedObjectIdentifier{0, 0}, 0), 0);
    EXPECT_EQ(read.Get(), nullptr);
}

TEST_F(InstanceIDMapTest, ClearingLoadedIDsZeroesOnlyThoseInTheMap)
{
    Object* loaded = Object::Produce(18, 700, kMemBaseObject, kCreateObjectDefault);
    int32_t ids[2] = {loaded->GetInstanceID(), 702};
    // 700 is in the map and becomes 0, while 702 is unknown and keeps its value.
    ClearIDsOfLoadedObjects(ids, 2);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 702);
    ClearIDsOfLoadedObjects(ids, 0);
}
}  // namespace
