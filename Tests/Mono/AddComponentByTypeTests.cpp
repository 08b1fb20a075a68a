/*
 * Tests adding script components to a game object by managed type, including the other scripts
 * that a class's attributes require. The first test reads the requirement arrays directly; the
 * others go through AddComponentByManagedType and compare the resulting component order, log lines
 * and query counters. A required script is added only if a MonoScript exists for its class, so
 * tests create one for CallProbe first. Class pointers belong to one run of the scripting runtime
 * and are looked up by name again after a restart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

// Components added by managed type, with the components a script class requires.
namespace
{
class AddComponentByType : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        // Loading may log lines of its own; clearing them lets tests compare the log exactly.
        LoggedLines().clear();
    }

    static ScriptingClass* Script(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }
    static KovraObject* TypeOf(ScriptingClass* klass) { return ScriptingClassGetTypeObject(klass); }

    // The managed class names of the game object's components, in order ("Transform" for it).
    static std::vector<std::string> Components(Palvo::GameObject& go)
    {
        std::vector<std::string> names;
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            Palvo::Component* component = go.GetComponentPtrAtIndex(i);
            // The class ID check is what makes the cast to MonoBehaviour valid. Scripts share that
            // one native class, so their names come from the managed class instead.
            if (component->GetClassIDFromHeader() == MonoBehaviour::kClassID)
                names.push_back(ScriptingClassGetName(static_cast<MonoBehaviour*>(component)->GetClass()));
            else
                names.push_back(Object::GetClassNameByID(component->GetClassIDFromHeader()));
        }
        return names;
    }
};

TEST_F(AddComponentByType, RequiredComponentsComeFromTheAttributesOfTheClassChain)
{
    struct Case
    {
        const char* className;
        std::vector<const char*> required;  // null entries are empty slots
        // True when the call must return a null array, as opposed to an array whose slots are
        // empty.
        bool none;
    };
    const Case cases[] = {
        // Directly below the behaviour base with one attribute: all three slots.
        {"NeedsCallProbe", {"CallProbe", nullptr, nullptr}, false},
        // Two levels down: the set types only, the most derived class's first.
        {"NeedsTwoProbes", {"StartOnlyProbe", "CallProbe"}, false},
        {"CallProbe", {}, true},
    };
    for (const Case& c : cases)
    {
        ScriptingArray* types = ScriptingGetRequiredComponents(Script(c.className));
        EXPECT_EQ(types == nullptr, c.none) << c.className;
        std::vector<const char*> names;
        // For CallProbe the array is null, and its size must come back as 0 to match the empty
        // expected list.
        for (int32_t i = 0; i < GetScriptingArraySize(types); ++i)
        {
            ScriptingClass* klass = ScriptingTypeObjectGetClass(ScriptingArrayGetElement(types, i));
            // An empty slot is kept as a null name, so its position counts; EXPECT_STREQ takes two
            // null pointers as equal.
            names.push_back(klass != nullptr ? ScriptingClassGetName(klass) : nullptr);
        }
        // Fatal on a mismatch, since the loop below indexes both lists with the same i.
        ASSERT_EQ(names.size(), c.required.size()) << c.className;
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_STREQ(names[i], c.required[i]) << c.className << " " << i;
    }
}

TEST_F(AddComponentByType, AScriptBringsTheScriptsItRequiresAndGetsAScriptObject)
{
    MonoScript::CreateForClass(Script("CallProbe"));
    // The requested class has no script object yet. Adding the component must create one, which is
    // found again further down.
    EXPECT_EQ(FindMonoScriptForClass(Script("NeedsTwoProbes")), nullptr);
    Palvo::GameObject* go = CreateGameObjectWithName("holder");
    ScriptingObject* added = AddComponentByManagedType(*go, TypeOf(Script("NeedsTwoProbes")));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(added), Script("NeedsTwoProbes"));
    // StartOnlyProbe has no script object: it is left out without a word.
    EXPECT_EQ(Components(*go), (std::vector<std::string>{"Transform", "CallProbe", "NeedsTwoProbes"}));
    MonoScript* made = FindMonoScriptForClass(Script("NeedsTwoProbes"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPtr(added))->GetScriptInstanceID(), made->GetInstanceID());
    EXPECT_TRUE(LoggedLines().empty());

    // Already there: nothing more is added for it.
    ASSERT_NE(AddComponentByManagedType(*go, TypeOf(Script("NeedsCallProbe"))), nullptr);
    EXPECT_EQ(Components(*go), (std::vector<std::string>{"Transform", "CallProbe", "NeedsTwoProbes", "NeedsCallProbe"}));
}

// A class's requirements are asked once; a runtime started again holds other class records (maybe
// at the same addresses), so it asks afresh and still adds what they require.
TEST_F(AddComponentByType, RequirementsAreAskedOncePerClassAndAfreshAfterARestart)
{
    const std::vector<std::string> expected{"Transform", "CallProbe", "NeedsCallProbe"};
    MonoScript::CreateForClass(Script("CallProbe"));
    // The counter is not reset between tests, so the checks below use differences from this value.
    const int before = GetScriptRequirementQueryCount();
    Palvo::GameObject* first = CreateGameObjectWithName("first");
    ASSERT_NE(AddComponentByManagedType(*first, TypeOf(Script("NeedsCallProbe"))), nullptr);
    // NeedsCallProbe and the CallProbe it brings.
    EXPECT_EQ(GetScriptRequirementQueryCount(), before + 2);
    Palvo::GameObject* second = CreateGameObjectWithName("second");
    ASSERT_NE(AddComponentByManagedType(*second, TypeOf(Script("NeedsCallProbe"))), nullptr);
    // The second object gets the same components without a new query, from the answers held for
    // both classes.
    EXPECT_EQ(GetScriptRequirementQueryCount(), before + 2);
    EXPECT_EQ(Components(*second), expected);
    // CallProbe requires nothing, yet its empty answer is held too; otherwise it would be asked
    // again each time.
    EXPECT_EQ(GetHeldScriptRequirementCount(), 2);
    // The script components belong to the runtime that is about to be shut down, so their objects
    // go first.
    DestroyObjectImmediate(first);
    DestroyObjectImmediate(second);

    CleanupScriptingRuntime();
    // Held answers are keyed to class records of the old runtime and must not outlive it, because
    // a new class could get the same address.
    EXPECT_EQ(GetHeldScriptRequirementCount(), 0);
    const char* argv[] = {""};
    ASSERT_TRUE(InitializeScriptingRuntime(PALVO_PRODUCT_DATA, PALVO_PRODUCT_DATA, 1, argv));
    // The new runtime starts without the script assemblies, and the script object for CallProbe
    // has to be made again for the new class record.
    LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
    LoggedLines().clear();
    MonoScript::CreateForClass(Script("CallProbe"));
    Palvo::GameObject* third = CreateGameObjectWithName("third");
    ScriptingObject* added = AddComponentByManagedType(*third, TypeOf(Script("NeedsCallProbe")));
    ASSERT_NE(added, nullptr);
    // Two queries before the restart and two after it, one for each class.
    EXPECT_EQ(GetScriptRequirementQueryCount(), before + 4);
    EXPECT_EQ(GetHeldScriptRequirementCount(), 2);
    EXPECT_EQ(Components(*third), expected);
    ASSERT_EQ(third->GetComponentCount(), 3);
    // Compares class records, not names: the component must use the class of the runtime running
    // now. The count was asserted first so that index 1 exists.
    EXPECT_EQ(static_cast<MonoBehaviour*>(third->GetComponentPtrAtIndex(1))->GetClass(), Script("CallProbe"));
    EXPECT_EQ(ScriptingObjectGetClass(added), Script("NeedsCallProbe"));
    EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(AddComponentByType, TypesThatAreNoComponentWarnAndRefusalsAreLogged)
{
    Palvo::GameObject* go = CreateGameObjectWithName("holder");
    struct Case
    {
        KovraObject* type;
        const char* message;
        int mode;
        // Whether the log line carries the game object's instance ID; otherwise it must carry 0.
        bool onObject;
    };
    const Case cases[] = {
        {nullptr, "AddComponent asking for invalid type", kLogScriptingWarning, false},
        {TypeOf(Script("Probe")), "AddComponent asking for \"Probe\" which is not a Palvo engine type.", kLogScriptingWarning, false},
        {TypeOf(FindScriptingClass("", "PalvoEngine", "Transform")),
         "Can't add component 'Transform' to holder because such a component is already added to the game object!", kLogLog, true},
    };
    for (const Case& c : cases)
    {
        LoggedLines().clear();
        EXPECT_EQ(AddComponentByManagedType(*go, c.type), nullptr) << c.message;
        ASSERT_EQ(LoggedLines().size(), 1u) << c.message;
        EXPECT_EQ(LoggedLines()[0].message, c.message);
        // Masked to three bits, so other mode bits may be set without failing the test.
        EXPECT_EQ(LoggedLines()[0].mode & (kLogScriptingWarning | kLogLog | kLogError), c.mode) << c.message;
        EXPECT_EQ(LoggedLines()[0].instanceID, c.onObject ? go->GetInstanceID() : 0) << c.message;
    }
    // Just the original Transform: none of the refused calls left a component behind.
    EXPECT_EQ(go->GetComponentCount(), 1);
}
}
