/*
 * Checks how native engine objects and their managed wrappers are tied together, and how requests
 * that arrive from scripts act on the native side. A wrapper and its object point at each other
 * until the object is destroyed, when the wrapper stays behind with an empty native pointer.
 * Destroy requests go through the delayed call manager, so the tests that make them install one
 * first and then count its calls. Searches and class lookups start from a managed type and come
 * back to native class IDs. Log lines are captured by the fixture and emptied before each test
 * body, so exact counts and empty lists can be asserted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/GameCode/GameCodeTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/vm/EmbeddingApi.h"

// Stands in for the script component, which is built with the script life cycle. Its own
// namespace keeps it apart from the engine's class of the same name.
namespace wrapper_stand_in
{
// The ID 114 is the one that managed script types are expected to map to further down. Both
// manager hooks do nothing, so an instance can be created without any script manager being set up.
class MonoBehaviour : public Behaviour
{
    PALVO_DECLARE_CLASS(MonoBehaviour, Behaviour, 114)
public:
    MonoBehaviour(int32_t label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}
};
}

namespace
{

class ManagedWrappers : public ScriptingHostTestOn<GameCodeTest>
{
protected:
    void RegisterTestClasses() override
    {
        GameCodeTest::RegisterTestClasses();
        RegisterClassIDFor<wrapper_stand_in::MonoBehaviour>();
    }
    // The order matters: the host has to be up before the assemblies load, and the log is emptied
    // last so that lines written while loading can't upset the tests that count lines.
    void SetUp() override
    {
        ScriptingHostTestOn<GameCodeTest>::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        LoggedLines().clear();
    }
    static ScriptingClass* Engine(const char* name) { return FindScriptingClass("", "PalvoEngine", name); }
};

TEST_F(ManagedWrappers, AnObjectHasOneWrapperUntilItIsDestroyed)
{
    Palvo::GameObject* go = MakeGameObject("a");
    TestBehaviour* behaviour = AddBehaviour(*go);
    ScriptingObject* wrapper = GetOrCreateManagedWrapper(behaviour);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(GetOrCreateManagedWrapper(behaviour), wrapper);
    EXPECT_EQ(GetManagedWrapperForInstanceID(behaviour->GetInstanceID()), wrapper);
    // No managed class of its own: the nearest engine ancestor's.
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), Engine("Behaviour"));
    // The link is checked from both ends: the wrapper carries the ID and the native pointer, and
    // the native object carries a GC handle whose target is that same wrapper.
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), behaviour->GetInstanceID());
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), behaviour);
    EXPECT_NE(behaviour->GetGCHandle(), 0u);
    EXPECT_EQ(ScriptingGCHandleGetTarget(behaviour->GetGCHandle()), wrapper);

    EXPECT_EQ(GetOrCreateManagedWrapper(nullptr), nullptr);
    EXPECT_EQ(GetManagedWrapperForInstanceID(0), nullptr);
    // A script component's managed instance is made by the script system, never here.
    EXPECT_EQ(GetOrCreateManagedWrapper(NewObjectWithInstanceID<wrapper_stand_in::MonoBehaviour>(kMemBaseObject)), nullptr);

    // Destroying the game object takes its behaviour along. The managed object can't be deleted
    // with it, so its native pointer is cleared instead and the wrapper no longer leads to freed
    // memory.
    DestroyObjectImmediate(go);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), nullptr);
}

TEST_F(ManagedWrappers, AScriptDestroyWithoutDelayDisablesBehavioursOnTheObjectAndItsChildren)
{
    DelayedCallManager* calls = NewObjectWithInstanceID<DelayedCallManager>(kMemBaseObject);
    SetManagerByIndex(kDelayedCallManager, calls);
    struct Case
    {
        float delay;
        bool disabledAtOnce;
    };
    // With delay 0 the behaviours go off inside the request itself; with delay 2 they stay on
    // until the queued call runs.
    for (const Case& c : {Case{0.0f, true}, Case{2.0f, false}})
    {
        Palvo::GameObject* root = MakeGameObject("root");
        Palvo::GameObject* child = MakeGameObject("child", root);
        Palvo::GameObject* grandchild = MakeGameObject("grandchild", child);
        TestBehaviour* behaviours[3] = {AddBehaviour(*root), AddBehaviour(*child), AddBehaviour(*grandchild)};
        TestBehaviour* lone = AddBehaviour(*MakeGameObject("lone"));
        // Taken again in each pass because nothing runs the queue in between: the first pass goes
        // from 0 to 2 calls, the second from 2 to 4.
        const size_t before = calls->GetCallCount();

        DestroyObjectOnScriptRequest(root->GetInstanceID(), c.delay);
        // This request names the behaviour itself, not its game object, so the component case is
        // covered as well.
        DestroyObjectOnScriptRequest(lone->GetInstanceID(), c.delay);
        EXPECT_EQ(behaviours[0]->GetEnabled(), !c.disabledAtOnce) << c.delay;
        EXPECT_EQ(behaviours[1]->GetEnabled(), !c.disabledAtOnce) << c.delay;
        // Disabling reaches one level down: the grandchild's behaviour stays enabled even with
        // delay 0, although its root is going to be destroyed.
        EXPECT_TRUE(behaviours[2]->GetEnabled()) << c.delay;
        EXPECT_EQ(lone->GetEnabled(), !c.disabledAtOnce) << c.delay;
        // Destroyed later, through the delayed calls.
        EXPECT_EQ(calls->GetCallCount(), before + 2) << c.delay;
        EXPECT_TRUE(IsAlive(root->GetInstanceID()));
    }
    // Nothing behind the ID: nothing happens.
    const size_t before = calls->GetCallCount();
    DestroyObjectOnScriptRequest(123456, 0.0f);
    EXPECT_EQ(calls->GetCallCount(), before);
    EXPECT_TRUE(LoggedLines().empty());
    // Clearing the calls destroys what they were to destroy.
    DestroyObjectLowLevel(calls);
}

TEST_F(ManagedWrappers, FindObjectsOfTypeLeavesOutAssetsAndInactiveObjectsInSceneMode)
{
    Palvo::GameObject* active = MakeGameObject("active");
    Palvo::GameObject* inactive = MakeGameObject("inactive");
    TestBehaviour* shown = AddBehaviour(*active);
    TestBehaviour* underInactive = AddBehaviour(*inactive);
    inactive->Deactivate(0);
    TestBehaviour* asset = AddBehaviour(*MakeGameObject("asset"));
    Object::SetIsPersistent(asset, true);
    TestBehaviour* hidden = AddBehaviour(*MakeGameObject("hidden"));
    hidden->SetHideFlags(kHideFlagsDontSave);

    KovraObject* behaviourType = ScriptingClassGetTypeObject(Engine("Behaviour"));
    ASSERT_NE(behaviourType, nullptr);
    // Mode 0 takes in the behaviour under the inactive object and the persistent one, but the
    // object flagged as not saved is missing from both modes. The IDs are sorted because whole
    // vectors are compared.
    std::vector<int32_t> all = {shown->GetInstanceID(), underInactive->GetInstanceID(), asset->GetInstanceID()};
    std::sort(all.begin(), all.end());
    std::vector<int32_t> scene = InstanceIDsOf(FindObjectsOfTypeImplementation(behaviourType, 1));
    EXPECT_EQ(scene, std::vector<int32_t>{shown->GetInstanceID()});
    EXPECT_EQ(InstanceIDsOf(FindObjectsOfTypeImplementation(behaviourType, 0)), all);
    EXPECT_TRUE(LoggedLines().empty());

    // A bad type gives a null array, not an empty one, and one log line per call, so the two lines
    // stand in call order.
    EXPECT_EQ(FindObjectsOfTypeImplementation(nullptr, 1), nullptr);
    EXPECT_EQ(FindObjectsOfTypeImplementation(ScriptingClassGetTypeObject(GetScriptingManager().GetCoreTypes().string), 1), nullptr);
    ASSERT_EQ(LoggedLines().size(), 2u);
    EXPECT_EQ(LoggedLines()[0].message, "FindAllObjectsOfType: Invalid Type");
    EXPECT_EQ(LoggedLines()[1].message, "FindAllObjectsOfType: The type has to be derived from PalvoEngine.Object. Type is String.");
    EXPECT_EQ(LoggedLines()[1].mode, kLogError);
}

TEST_F(ManagedWrappers, ManagedTypesMapToTheEngineClassTheirObjectsHave)
{
    struct Case
    {
        ScriptingClass* klass;
        int32_t classID;
    };
    // The root Object maps to 0, which is a valid answer, so "no engine class" has to be -1 and
    // callers can't test for zero.
    const Case cases[] = {
        {Engine("Object"), 0},
        {Engine("Component"), 2},
        {Engine("Behaviour"), 8},
        {Engine("Camera"), 20},
        {Engine("MonoBehaviour"), 114},
        {Engine("ScriptableObject"), 114},
        {FindScriptingClass("", "ScriptTests", "LifecycleProbe"), 114},
        // Named like an engine class but a script: the walk goes on to MonoBehaviour.
        {FindScriptingClass("", "ScriptTests", "Camera"), 114},
        {FindScriptingClass("", "ScriptTests", "Probe"), -1},
        {GetScriptingManager().GetCoreTypes().string, -1},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.klass, nullptr);
        EXPECT_EQ(GetClassIDForManagedType(c.klass), c.classID) << ScriptingClassGetNamespace(c.klass) << "." << ScriptingClassGetName(c.klass);
    }
}

TEST_F(ManagedWrappers, TheObjectCallsAreRegisteredWithTheirCheckedSignatures)
{
    // Destroy through the managed entry point, as a script calls it.
    DelayedCallManager* calls = NewObjectWithInstanceID<DelayedCallManager>(kMemBaseObject);
    SetManagerByIndex(kDelayedCallManager, calls);
    TestBehaviour* behaviour = AddBehaviour(*MakeGameObject("a"));
    // Saved now because the behaviour is gone by the time its ID is checked at the end.
    const int32_t behaviourID = behaviour->GetInstanceID();
    ScriptingObject* wrapper = GetOrCreateManagedWrapper(behaviour);
    const ScriptingMethod* destroy = ScriptingFindMethod(Engine("Object"), "Destroy", 2);
    ASSERT_NE(destroy, nullptr);
    float delay = 0.0f;
    // The wrapper is passed as the reference itself, the float by its address. The receiver in the
    // invoke is null because Destroy is called as a static method.
    void* arguments[2] = {wrapper, &delay};
    KovraObject* exception = nullptr;
    kovra_runtime_invoke(destroy, nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(calls->GetCallCount(), 1u);
    DestroyObjectLowLevel(calls);
    EXPECT_FALSE(IsAlive(behaviourID));
}
}
