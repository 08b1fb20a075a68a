/*
 * Tests the object core from class registration to destruction: registry lookups, creation by
 * class ID, the instance ID map, event callbacks, header bits and the hooks to outside services.
 * Test classes and callbacks append lines to a shared trace, so a whole sequence can be compared
 * at once. Hook functions keep a second list of the same kind. Tests that expect exact run-time
 * IDs run in a fresh process, because the ID counter carries on from test to test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Common/FreshProcess.h"

namespace
{
std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

class TestAbstractThing : public EditorExtension
{
    PALVO_DECLARE_ABSTRACT_CLASS(TestAbstractThing, EditorExtension, 310)
public:
    TestAbstractThing(int32_t label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

class TestThing : public TestAbstractThing
{
    PALVO_DECLARE_CLASS(TestThing, TestAbstractThing, 311)
public:
    TestThing(int32_t label, ObjectCreationMode mode) : TestAbstractThing(label, mode) {}
    // Has its own entry, so the trace shows that cleanup comes before the destructor.
    ~TestThing() override { Trace().push_back("destructor"); }
    // Looks its own ID up in the map while being destroyed; the expected answer is unmapped,
    // although GetInstanceID still works at that point.
    void CleanupBeforeDestroy() override
    {
        Trace().push_back("cleanup id=" + std::to_string(GetInstanceID()) + (IDToPointer(GetInstanceID()) ? " mapped" : " unmapped"));
    }
};

class TestOtherThing : public EditorExtension
{
    PALVO_DECLARE_CLASS(TestOtherThing, EditorExtension, 312)
public:
    TestOtherThing(int32_t label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    // Reached through the callback stored when the class is registered; InitializeAllClasses runs
    // it during the base SetUp.
    static void InitializeClass() { Trace().push_back("init other"); }
};

// The user data must be a null-terminated string. It labels the entry, so two registrations of
// this same function can be told apart.
void RecordEvent(void* userData, Object* object, int kind)
{
    Trace().push_back(std::string(static_cast<const char*>(userData)) + " kind=" + std::to_string(kind) +
                      " id=" + std::to_string(object->GetInstanceID()));
}

class ObjectTest : public ObjectModelTest
{
protected:
    // TestAbstractThing is not registered by name. Registering TestThing brings its base along,
    // which is why the tests can look up 310.
    void RegisterTestClasses() override
    {
        RegisterClassIDFor<TestThing>();
        RegisterClassIDFor<TestOtherThing>();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Cleared after the base SetUp, since class initialisation has by then added "init other"
        // to the trace.
        Trace().clear();
        LoggedLines().clear();
    }
};

TEST_F(ObjectTest, ClassRegistryAnswersNamesBasesAndDerivation)
{
    struct NameCase
    {
        const char* name;
        int32_t classID;
    };
    // An unknown name gives -1. Lookup is case-sensitive, so gameobject fails where GameObject
    // gives 1, and the two overloads must agree.
    for (const NameCase& c : {NameCase{"Object", 0}, NameCase{"GameObject", 1}, NameCase{"Component", 2}, NameCase{"EditorExtension", 18},
                              NameCase{"NamedObject", 130}, NameCase{"GameManager", 9}, NameCase{"GlobalGameManager", 6},
                              NameCase{"LevelGameManager", 3}, NameCase{"TestAbstractThing", 310}, NameCase{"NavMeshSettings", -1},
                              NameCase{"gameobject", -1}})
    {
        EXPECT_EQ(Object::GetClassIDByName(c.name), c.classID) << c.name;
        EXPECT_EQ(Object::GetClassIDByName(std::string(c.name)), c.classID) << c.name;
    }
    EXPECT_STREQ(Object::GetClassNameByID(311), "TestThing");
    EXPECT_STREQ(Object::GetClassNameByID(7), "");
    EXPECT_EQ(Object::GetSuperClassID(311), 310);
    // The root and an unknown ID both answer 0, so a result of 0 does not prove that the class
    // exists.
    EXPECT_EQ(Object::GetSuperClassID(0), 0);
    EXPECT_EQ(Object::GetSuperClassID(7), 0);

    struct DerivedCase
    {
        int32_t derived, base;
        bool expected;
    };
    // A class counts as derived from itself only if it is registered: 7 from 7 is false. The IDs
    // -1 and 400 have no class either, and must give false even against the root.
    for (const DerivedCase& c : {DerivedCase{311, 310, true}, DerivedCase{311, 18, true}, DerivedCase{311, 0, true},
                                 DerivedCase{310, 311, false}, DerivedCase{1, 2, false}, DerivedCase{6, 9, true},
                                 DerivedCase{3, 6, false}, DerivedCase{312, 310, false}, DerivedCase{7, 7, false},
                                 DerivedCase{-1, 0, false}, DerivedCase{400, 0, false}})
        EXPECT_EQ(Object::IsDerivedFrom(c.derived, c.base), c.expected) << c.derived << " from " << c.base;

    std::vector<int32_t> registered;
    // Starting at the root collects the whole registry, the root included. The IDs come back in
    // ascending order, so 0 is at the front.
    Object::CollectDerivedClasses(0, registered, false);
    for (int32_t id : registered)
        EXPECT_TRUE(Object::IsDerivedFrom(id, id)) << id;
    EXPECT_EQ(registered.front(), 0);
    EXPECT_TRUE(std::is_sorted(registered.begin(), registered.end()));
}

TEST_F(ObjectTest, CollectDerivedClassesLeavesAbstractOnesOutWhenAsked)
{
    std::vector<int32_t> all, concrete;
    Object::CollectDerivedClasses(310, all, false);
    Object::CollectDerivedClasses(310, concrete, true);
    // The starting class is part of its own result; with abstract classes left out, 310 drops away
    // and 311 remains.
    EXPECT_EQ(all, (std::vector<int32_t>{310, 311}));
    EXPECT_EQ(concrete, (std::vector<int32_t>{311}));
}

// Run-time IDs count from -12 in a fresh process (the counter is the process's).
TEST_F(ObjectTest, ProduceMakesObjectsByClassIDAndRefusesAbstractOrUnknownClasses)
{
    // Run-time IDs go down in steps of two, so the second object gets -14. Of the refused IDs, the
    // first six belong to registered classes, while 7 and 400 have none. Refusal is a plain null
    // result with no log line, so callers have to check the pointer.
    PALVO_EXPECT_IN_FRESH_PROCESS({
        Object* first = Object::Produce(311, 0, kMemBaseObject, kCreateObjectDefault);
        Object* second = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->GetInstanceID(), -12);
        EXPECT_EQ(second->GetInstanceID(), -14);
        EXPECT_EQ(first->GetClassIDFromHeader(), 311);
        EXPECT_EQ(second->GetClassIDFromHeader(), 18);
        EXPECT_STREQ(Object::GetTypeName(first), "TestThing");
        EXPECT_EQ(Object::IDToPointer(-12), first);
        EXPECT_TRUE(first->IsDerivedFrom<EditorExtension>());
        EXPECT_EQ(first->GetMemoryLabel(), kMemBaseObject);

        for (int32_t refused : {0, 310, 130, 9, 6, 3, 7, 400})
            EXPECT_EQ(Object::Produce(refused, 0, kMemBaseObject, kCreateObjectDefault), nullptr) << refused;
        EXPECT_TRUE(LoggedLines().empty());
    });
}

TEST_F(ObjectTest, ProduceWithAGivenInstanceIDEntersTheMapOnlyOutsideTheLoadingThreadMode)
{
    Object* plain = Object::Produce(311, 1001, kMemBaseObject, kCreateObjectDefault);
    // In this mode the object gets its ID and its class in the header, but the map does not know
    // it yet.
    Object* loading = Object::Produce(311, 1003, kMemBaseObject, kCreateObjectFromNonMainThread);
    Object* locked;
    {
        // The NoLock mode leaves locking to the caller, so the registry lock is held around the
        // call. The inner scope releases it before the lookups that follow.
        ObjectRegistryLock lock;
        locked = Object::Produce(311, 1005, kMemBaseObject, kCreateObjectDefaultNoLock);
    }
    EXPECT_EQ(Object::IDToPointer(1001), plain);
    EXPECT_EQ(Object::IDToPointer(1003), nullptr);
    EXPECT_EQ(loading->GetInstanceID(), 1003);
    EXPECT_EQ(loading->GetClassIDFromHeader(), 311);
    EXPECT_EQ(Object::IDToPointer(1005), locked);
    // The second half of creation for an object made in loading mode. The fixture's TearDown
    // reaches objects through IDToPointer, so one left out of the map could not be destroyed
    // there.
    Object::RegisterInstanceIDLocked(loading);
    EXPECT_EQ(Object::IDToPointer(1003), loading);
}

// The counter is the process's: from -12 in a fresh one.
TEST_F(ObjectTest, RuntimeIDsContinueBelowTheReservedRangeAfterTheGlobalManagersLoad)
{
    // Without the reservation the ID after -12 would be -14; with it the counter jumps and gives
    // -10002. The second reservation changes nothing, so the next ID is one ordinary step lower,
    // -10004. Raising the counter back would hand out -10002 twice.
    PALVO_EXPECT_IN_FRESH_PROCESS({
        EXPECT_EQ(NewObjectWithInstanceID<TestThing>(kMemBaseObject)->GetInstanceID(), -12);
        Object::ReserveRuntimeInstanceIDs();
        EXPECT_EQ(NewObjectWithInstanceID<TestThing>(kMemBaseObject)->GetInstanceID(), -10002);
        // Already below: the counter is not raised back.
        Object::ReserveRuntimeInstanceIDs();
        EXPECT_EQ(NewObjectWithInstanceID<TestThing>(kMemBaseObject)->GetInstanceID(), -10004);
    });
}

TEST_F(ObjectTest, DuplicateRegistrationIsLoggedOnceAndTheLaterOneWins)
{
    LoggedLines().clear();
    // The fixture has already registered 312 with its callbacks; this call passes null for them.
    RegisterClassID(312, &RegisterClassInfoFor<TestOtherThing>, nullptr, nullptr, nullptr);
    ASSERT_EQ(LoggedErrors(), std::vector<std::string>{"ClassID: 312 is already registered. ClassID's have to be unique"});
    // Runs the callbacks a second time. An "init other" entry would mean that the replaced
    // registration was still in use.
    InitializeAllClasses();
    EXPECT_TRUE(Trace().empty()) << "the second registration has no initialise callback";

    LoggedLines().clear();
    RegisterClassID(327, &RegisterClassInfoFor<TestOtherThing>, nullptr, nullptr, nullptr);
    RegisterClassID(-3, &RegisterClassInfoFor<TestOtherThing>, nullptr, nullptr, nullptr);
    // Two calls and two errors: neither ID is accepted silently.
    EXPECT_EQ(LoggedErrors().size(), 2u);
}

TEST_F(ObjectTest, RegisterClassInfoKeepsTheFirstEntry)
{
    const ClassInfo* first = Object::GetClassInfo(311);
    // Base, name, size and abstract flag all differ from the existing entry, and none of them may
    // take effect. The existing entry is returned, unlike RegisterClassID above, where the later
    // registration replaces the earlier one.
    const ClassInfo* again = Object::RegisterClassInfo(311, 0, "Other", 1, nullptr, true);
    EXPECT_EQ(again, first);
    EXPECT_STREQ(again->name, "TestThing");
    EXPECT_EQ(again->base, Object::GetClassInfo(310));
    EXPECT_EQ(again->size, static_cast<int32_t>(sizeof(TestThing)));
    EXPECT_FALSE(again->isAbstract);
}

TEST_F(ObjectTest, DestructionRunsEventCallbacksNewestFirstThenCleanupThenDestructor)
{
    Object* thing = Object::Produce(311, 0, kMemBaseObject, kCreateObjectDefault);
    const int32_t id = thing->GetInstanceID();
    // Arrays and not literals, because the callback's user data is a pointer to non-const.
    static char first[] = "first", second[] = "second";
    Object::AddEventCallback(thing, &RecordEvent, first);
    Object::AddEventCallback(thing, &RecordEvent, second);
    EXPECT_TRUE(Object::HasEventCallback(thing, &RecordEvent, first));
    DestroyObjectLowLevel(thing);
    const std::string idText = std::to_string(id);
    // Kind 2 is the event sent on destruction. Callbacks see the object while it is still whole;
    // cleanup follows once the ID has left the map, and the destructor comes last.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"second kind=2 id=" + idText, "first kind=2 id=" + idText,
                                                 "cleanup id=" + idText + " unmapped", "destructor"}));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    // Null is an accepted argument, so callers need not test for it first.
    DestroyObjectLowLevel(nullptr);
}

TEST_F(ObjectTest, RemovingAnEventCallbackKeepsTheOthersInOrder)
{
    Object* thing = Object::Produce(311, 0, kMemBaseObject, kCreateObjectDefault);
    static char a[] = "a", b[] = "b", c[] = "c";
    Object::AddEventCallback(thing, &RecordEvent, a);
    Object::AddEventCallback(thing, &RecordEvent, b);
    Object::AddEventCallback(thing, &RecordEvent, c);
    // The function and the user data must both match. All three entries use the same function, so
    // matching on that alone could remove the wrong one.
    Object::RemoveEventCallback(thing, &RecordEvent, b);
    Object::RemoveEventCallback(thing, &RecordEvent, b);  // no match: nothing changes
    EXPECT_FALSE(Object::HasEventCallback(thing, &RecordEvent, b));
    Object::InvokeEventCallbacks(thing, kObjectEventBecameVisible);
    const std::string id = std::to_string(thing->GetInstanceID());
    // The newest callback still runs first, so c comes before a once b is gone.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"c kind=0 id=" + id, "a kind=0 id=" + id}));
}

TEST_F(ObjectTest, HideFlagsKeepSixBitsAndLeaveTheRestOfTheHeader)
{
    Object* thing = Object::Produce(311, 0, kMemDefault, kCreateObjectDefault);
    thing->SetHideFlags(0xFF);
    // 0xFF has eight bits set and six are kept, leaving 0x3F. The two dropped bits must not spill
    // into the label or class ID that share the header.
    EXPECT_EQ(thing->GetHideFlags(), 0x3F);
    EXPECT_EQ(thing->GetMemoryLabel(), kMemDefault);
    EXPECT_EQ(thing->GetClassIDFromHeader(), 311);
    EXPECT_FALSE(thing->IsPersistent());
    Object::SetIsPersistent(thing, true);
    // Clearing the hide flags must not clear the persistent bit set just before.
    thing->SetHideFlags(0);
    EXPECT_TRUE(thing->IsPersistent());
    EXPECT_EQ(thing->GetHideFlags(), 0);
}

// A stand-in for the script host and the persistent manager, recording what the object core asks.
std::vector<std::string>& ServiceCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
// The fixed handle 77 lets a later "free 77" be matched to this pin.
uint32_t PinHandle(ScriptingObject*) { ServiceCalls().push_back("pin"); return 77; }
void FreeHandle(uint32_t handle) { ServiceCalls().push_back("free " + std::to_string(handle)); }
void SetCachedPtr(ScriptingObject*, Object* native) { ServiceCalls().push_back(native == nullptr ? "cached null" : "cached object"); }
void MakeUnpersistent(int32_t id, bool record) { ServiceCalls().push_back("unpersistent " + std::to_string(id) + (record ? " recorded" : "")); }

TEST_F(ObjectTest, DestructionReleasesTheManagedWrapperAndTellsThePersistentManager)
{
    ServiceCalls().clear();
    // The braces leave no member with an indeterminate value, so hooks that this test does not
    // fill hold no garbage addresses.
    ScriptingHooks scripting{};
    scripting.gcHandleNewPinned = &PinHandle;
    scripting.gcHandleFree = &FreeHandle;
    scripting.setCachedPtr = &SetCachedPtr;
    PersistentManagerHooks persistent{};
    persistent.makeObjectUnpersistent = &MakeUnpersistent;
    SetScriptingHooks(&scripting);
    SetPersistentManagerHooks(&persistent);

    Object* thing = Object::Produce(311, 2001, kMemBaseObject, kCreateObjectDefault);
    Object::SetIsPersistent(thing, true);
    // The fake hooks ignore the wrapper pointer, so an aligned buffer is enough to supply an
    // address.
    alignas(8) char wrapperStorage[8];
    thing->SetManagedWrapper(reinterpret_cast<ScriptingObject*>(wrapperStorage));
    EXPECT_EQ(thing->GetGCHandle(), 77u);
    DestroyObjectLowLevel(thing);
    // The persistent manager is told first. The wrapper's cached pointer is then cleared before
    // the handle is freed, since the handle is what keeps the wrapper pinned until then.
    EXPECT_EQ(ServiceCalls(), (std::vector<std::string>{"pin", "unpersistent 2001 recorded", "cached null", "free 77"}));

    ServiceCalls().clear();
    Object::Produce(311, 2003, kMemBaseObject, kCreateObjectDefault);
    UnloadObjectByInstanceID(2003);
    UnloadObjectByInstanceID(2005);  // unknown: only the persistent manager hears of it
    // Unloading passes false for the record argument, so the entries lack "recorded". Object 2003
    // was neither persistent nor wrapped, so its destruction adds no further calls.
    EXPECT_EQ(ServiceCalls(), (std::vector<std::string>{"unpersistent 2003", "unpersistent 2005"}));
    EXPECT_EQ(Object::IDToPointer(2003), nullptr);

    // Both hook tables are locals of this test. They must be detached before it returns, because
    // TearDown still destroys objects afterwards.
    SetScriptingHooks(nullptr);
    SetPersistentManagerHooks(nullptr);
}

TEST_F(ObjectTest, ImmediateDestroyFlagReadsBackWhatWasSet)
{
    EXPECT_EQ(IsImmediateDestroyDisallowed(), 0);
    SetDisallowImmediateDestroy(1);
    EXPECT_EQ(IsImmediateDestroyDisallowed(), 1);
    // The flag is global state, so it is put back to 0 for the tests that follow.
    SetDisallowImmediateDestroy(0);
    EXPECT_EQ(IsImmediateDestroyDisallowed(), 0);
}
}  // namespace
