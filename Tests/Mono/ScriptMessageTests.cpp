// Calls by name, engine messages, messages by name over a hierarchy, component queries by managed
// type and the enabled-state animation binding, on the script tests' probes.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Serialize/GenericBinding.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

namespace
{
using Lines = std::vector<std::string>;

// Shared by the console callback, which appends, and the tests, which search it. The string is
// built on the first call, so it exists whenever the callback first runs.
std::string& ConsoleText()
{
    static std::string text;
    return text;
}

// Appends each formatted message to ConsoleText, whatever its level. A message longer than 4095
// characters is cut there, and vsnprintf still terminates it.
int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[4096];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    ConsoleText() += buffer;
    return 0;
}

// Loads both assemblies before anything else, because Class and AddScript can only find script
// classes after that. Fixtures derived from this one must run its SetUp before they use either.
class ScriptMessageTest : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        SetConsoleLogCallback(&CaptureConsole);
        // Starts the test with empty buffers, so text from loading or from an earlier test cannot
        // satisfy or spoil a check.
        ConsoleText().clear();
        ProbeLines().clear();
    }

    ScriptingClass* Class(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }

    MonoBehaviour* AddScript(Palvo::GameObject& go, const char* className)
    {
        std::string error;
        return static_cast<MonoBehaviour*>(AddComponentWithScriptClass(go, MonoBehaviour::kClassID, Class(className), &error));
    }

    Palvo::GameObject* Child(const char* name, Palvo::GameObject& parent)
    {
        Palvo::GameObject* go = CreateGameObjectWithName(name);
        // The order of these calls is the order of the siblings, and the broadcast and query tests
        // expect their results in that order.
        static_cast<Transform*>(go->FindTransform())->SetParent(static_cast<Transform*>(parent.FindTransform()));
        return go;
    }


    // The value is read through its address as the named type, and nothing checks that the two
    // agree: T must have the size and format of typeName, as int16_t has for "Int16".
    template<class T>
    ScriptingObject* Box(const char* typeName, T value)
    {
        return ScriptingValueBox(ScriptingClassFromName(ScriptingGetCorlib(), "System", typeName), &value);
    }
};

TEST_F(ScriptMessageTest, CallsByNameConvertTheArgumentOrRefuseTheCall)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* probe = AddScript(*go, "CallProbe");
    // The int 3 and the double 2.5 are both converted to the float parameter. A method without
    // parameters is still called when an argument comes along; the 7 is dropped.
    probe->CallMethodOrCoroutine(probe->FindMethod("TakeFloat"), Box<int32_t>("Int32", 3));
    probe->CallMethodOrCoroutine(probe->FindMethod("TakeFloat"), Box<double>("Double", 2.5));
    probe->CallMethodOrCoroutine(probe->FindMethod("NoArguments"), Box<int32_t>("Int32", 7));
    EXPECT_EQ(TakeProbeLines(), (Lines{"TakeFloat 3", "TakeFloat 2.5", "NoArguments"}));

    // Too few arguments is the case that is refused: the method does not run and the log gives
    // both counts.
    probe->CallMethodOrCoroutine(probe->FindMethod("TwoArguments"), Box<int32_t>("Int32", 1));
    EXPECT_TRUE(Logged("Failed to call function TwoArguments of class CallProbe\nCalling function TwoArguments with 1 parameter but the function "
                       "requires 2."));
    // A null argument means that none was passed, so a method with one parameter is refused too.
    probe->CallMethodOrCoroutine(probe->FindMethod("TakeFloat"), nullptr);
    EXPECT_TRUE(Logged("Failed to call function TakeFloat of class CallProbe\nCalling function TakeFloat with no parameters but the function "
                       "requires 1."));
    EXPECT_TRUE(TakeProbeLines().empty());

    // Arguments the host does not convert go to managed reflection: a short or an int for a long
    // is widened there; a string for a float fits nothing, and the reflection's error is logged.
    probe->CallMethodOrCoroutine(probe->FindMethod("TakeLong"), Box<int32_t>("Int32", 4));
    probe->CallMethodOrCoroutine(probe->FindMethod("TakeLong"), Box<int16_t>("Int16", -5));
    EXPECT_EQ(TakeProbeLines(), (Lines{"TakeLong 4", "TakeLong -5"}));
    // The refusals above are matched as whole log messages. This one is the text of a managed
    // exception, so it is searched for within the captured console output and may have other text
    // around it.
    probe->CallMethodOrCoroutine(probe->FindMethod("TakeFloat"), reinterpret_cast<ScriptingObject*>(ScriptingStringNew("4")));
    EXPECT_NE(ConsoleText().find("MissingMethodException: Method 'ScriptTests.CallProbe.TakeFloat' not found."), std::string::npos)
        << ConsoleText();
    EXPECT_TRUE(TakeProbeLines().empty());

    // CallMethod passes no argument. It returns false both for a method that needs one and for an
    // unknown name, and in neither case does anything run.
    EXPECT_TRUE(probe->CallMethod("NoArguments"));
    EXPECT_FALSE(probe->CallMethod("TakeFloat"));
    EXPECT_FALSE(probe->CallMethod("Missing"));
    EXPECT_EQ(TakeProbeLines(), (Lines{"NoArguments"}));
}

TEST_F(ScriptMessageTest, InvokeMemberFindsAnInstanceMethodByNameAndConvertsItsArgument)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    ScriptingObject* callProbe = AddScript(*go, "CallProbe")->GetInstance();
    // A plain managed object, not a script on a game object: InvokeMember works on either.
    ScriptingObject* probe = ScriptingObjectNew(FindScriptingClass("ScriptTests.dll", "ScriptTests", "Probe"));
    const ScriptingMethod* invokeMember = GetCommonScriptingClasses().Method("SetupCoroutine", "InvokeMember");
    ASSERT_NE(invokeMember, nullptr);
    struct Case
    {
        ScriptingObject* target;
        const char* name;
        ScriptingObject* argument;
        Lines printed;
        const char* raised;  // the exception's text, "" for none
    };
    // An argument may be widened but not narrowed: the byte 200 is taken for a long, the double
    // 1.0 is not, although its value would fit. A wrong number of arguments raises the same
    // exception as an unknown name. The Instance row prints nothing, so only the missing exception
    // shows that the method was found.
    const Case cases[] = {
        {callProbe, "NoArguments", nullptr, {"NoArguments"}, ""},
        {callProbe, "TakeFloat", Box<int32_t>("Int32", 3), {"TakeFloat 3"}, ""},
        {callProbe, "TakeLong", Box<uint8_t>("Byte", 200), {"TakeLong 200"}, ""},
        {callProbe, "TakeLong", Box<double>("Double", 1.0), {}, "MissingMethodException: Method 'ScriptTests.CallProbe.TakeLong' not found."},
        {callProbe, "TwoArguments", Box<int32_t>("Int32", 1), {}, "MissingMethodException: Method 'ScriptTests.CallProbe.TwoArguments' not found."},
        // Instance methods only: a static method of the class is not found.
        {probe, "Instance", nullptr, {}, ""},
        {probe, "Count", nullptr, {}, "MissingMethodException: Method 'ScriptTests.Probe.Count' not found."},
        {nullptr, "Instance", nullptr, {}, "NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        ScriptingInvocation invocation(invokeMember);
        // The exception is read from the invocation below, so it does not need to be logged.
        invocation.logException = false;
        // The order is that of InvokeMember's parameters: target, method name, argument. Null
        // targets and arguments are added as well, since leaving one out would shift the rest.
        invocation.arguments.AddObject(c.target);
        invocation.arguments.AddString(c.name);
        invocation.arguments.AddObject(c.argument);
        invocation.Invoke();
        std::string raised;
        if (invocation.exception != nullptr)
        {
            ManagedExceptionInfo info;
            ExtractManagedExceptionInfo(invocation.exception, info);
            raised = info.message;
        }
        // Only as many characters are compared as the expected text has, so whatever follows
        // "NullReferenceException", 22 characters long, is ignored. For an expected "" this check
        // passes with any text; the next one covers that case by demanding that both are empty or
        // neither is.
        EXPECT_EQ(raised.substr(0, std::strlen(c.raised)), c.raised) << c.name;
        EXPECT_EQ(raised.empty(), c.raised[0] == '\0') << c.name << ": " << raised;
        EXPECT_EQ(TakeProbeLines(), c.printed) << c.name;
    }
}

TEST_F(ScriptMessageTest, EngineMessagesAndTheMessageMask)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* probe = AddScript(*go, "CallProbe");
    // The script's mask has to be exactly 0x12. The game object's mask is compared in those two
    // bits only, since its other components may add bits of their own.
    EXPECT_EQ(probe->GetMessageMask(), 0x2 | 0x10);
    EXPECT_EQ(go->GetMessageMask() & (0x2 | 0x10), 0x2 | 0x10);

    // Disabled: collisions still arrive, render messages (option bit 4) do not.
    probe->SetEnabled(false);
    MessageData collision(kMessageDataCollision, nullptr);
    go->SendEngineMessage(kOnCollisionEnter, collision);
    MessageData none;
    go->SendEngineMessage(kOnWillRenderObject, none);
    // The render message is sent twice and printed once: the one sent while the script was
    // disabled is lost, not kept for later.
    probe->SetEnabled(true);
    go->SendEngineMessage(kOnWillRenderObject, none);
    EXPECT_EQ(TakeProbeLines(), (Lines{"OnCollisionEnter", "OnWillRenderObject"}));

    // A persistent state-machine template gets no engine messages.
    MonoBehaviour* state = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
    // Built by hand and not added to a game object, so the message below goes to
    // HandleEngineMessage directly. The persistent flag is set before the class, so the script is
    // already persistent when it gets one.
    state->ResetToDefaults();
    Object::SetIsPersistent(state, true);
    state->SetClassAndInstance(Class("StateProbe"), nullptr);
    state->HandleEngineMessage(kOnCollisionEnter.messageID, collision);
    EXPECT_TRUE(TakeProbeLines().empty());
    Object::SetIsPersistent(state, false);

    // Without a GUI module an OnGUI script says so when it joins.
    Palvo::GameObject* gui = CreateGameObjectWithName("gui");
    AddScript(*gui, "MessageProbe");
    EXPECT_TRUE(Logged("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n"));
}

TEST_F(ScriptMessageTest, SendMessageToOneGameObject)
{
    Palvo::GameObject* inactive = CreateGameObjectWithName("inactive");
    AddScript(*inactive, "CallProbe");
    // Deactivated only after the script was added: a receiver exists, and the result is false
    // because its game object is inactive.
    inactive->SetActive(false);
    EXPECT_FALSE(SendMessageToGameObject(*inactive, "Ping", nullptr));

    // The first receiver destroys the game object: the second is not called, the result is true.
    Palvo::GameObject* go = CreateGameObjectWithName("doomed");
    AddScript(*go, "CallProbe");
    AddScript(*go, "CallProbe");
    // The game object and both scripts are gone after this call, so the pointer must not be used
    // below it.
    EXPECT_TRUE(SendMessageToGameObject(*go, "DestroySelf", nullptr));
    EXPECT_FALSE(SendMessageToGameObject(*CreateGameObjectWithName("empty"), "Ping", nullptr));
    // Read once for the whole test, so a Ping that reached the inactive object would show up here
    // too.
    EXPECT_EQ(TakeProbeLines(), (Lines{"DestroySelf doomed"}));
}

// The tree is root with the children a and b, and grandchild under a. Each object carries one
// probe that prints its own name, so the lines give the order of the visits.
TEST_F(ScriptMessageTest, UpwardsAndBroadcast)
{
    Palvo::GameObject* root = CreateGameObjectWithName("root");
    Palvo::GameObject* a = Child("a", *root);
    Palvo::GameObject* grandchild = Child("grandchild", *a);
    Palvo::GameObject* b = Child("b", *root);
    for (Palvo::GameObject* go : {root, a, grandchild, b})
        AddScript(*go, "CallProbe");

    // Starts with the object itself and then climbs to the root. The sibling branch b is not
    // visited, and sending from the root reaches the root alone.
    EXPECT_TRUE(SendMessageUpwardsFromGameObject(*grandchild, "Ping", nullptr));
    EXPECT_EQ(TakeProbeLines(), (Lines{"Ping grandchild", "Ping a", "Ping root"}));
    EXPECT_TRUE(SendMessageUpwardsFromGameObject(*root, "Ping", nullptr));
    EXPECT_EQ(TakeProbeLines(), (Lines{"Ping root"}));

    // Depth first, a parent before its children: grandchild comes before b, although b is closer
    // to the root.
    EXPECT_TRUE(BroadcastMessageToGameObject(*root, "Ping", nullptr));
    EXPECT_EQ(TakeProbeLines(), (Lines{"Ping root", "Ping a", "Ping grandchild", "Ping b"}));
    // "a" destroys its next sibling "b" on the way: "b" is skipped.
    const int32_t bID = b->GetInstanceID();
    // The pointer b is stale after this call, which is why its ID was taken beforehand. The walk
    // has to cope with a tree that changes under it, and still returns true for the receivers it
    // reached.
    EXPECT_TRUE(BroadcastMessageToGameObject(*root, "Crowd", nullptr));
    EXPECT_EQ(TakeProbeLines(), (Lines{"Crowd root", "Crowd a", "Crowd grandchild"}));
    EXPECT_EQ(Object::IDToPointer(bID), nullptr);
    // False means that no script in the whole tree has the method.
    EXPECT_FALSE(BroadcastMessageToGameObject(*root, "Missing", nullptr));
}

// Fixture for component queries on a fixed tree: root holds a MessageProbe, its first child an
// InterfaceProbe and its second child a CallProbe, with the first child inactive. The expected
// results depend on this order and on which probe derives from MessageBase or has the interface.
class ComponentQueryTest : public ScriptMessageTest
{
protected:
    void SetUp() override
    {
        ScriptMessageTest::SetUp();
        MonoScript::CreateForClass(Class("MessageProbe"));
        root = CreateGameObjectWithName("root");
        inactiveChild = Child("inactive", *root);
        activeChild = Child("active", *root);
        rootProbe = AddScript(*root, "MessageProbe");
        interfaceProbe = AddScript(*inactiveChild, "InterfaceProbe");
        callProbe = AddScript(*activeChild, "CallProbe");
        // Comes last, so the InterfaceProbe was added while its game object was still active.
        inactiveChild->SetActive(false);
    }

    ScriptingObject* Type(ScriptingClass* klass) { return ScriptingClassGetTypeObject(klass); }

    // Asks for one component, so the result is that component's managed object, or null if none
    // matches. upwards stays a number and is not reduced to 0 or 1, because the tests also pass 2.
    ScriptingObject* Single(Palvo::GameObject& go, ScriptingClass* klass, bool recursive, int upwards, bool includeInactive)
    {
        ComponentQuery query;
        query.gameObject = &go;
        query.type = Type(klass);
        query.recursive = recursive ? 1 : 0;
        query.singleResult = 1;
        query.upwards = upwards;
        query.includeInactive = includeInactive ? 1 : 0;
        return RunComponentQuery(query);
    }

    Palvo::GameObject* root = nullptr;
    Palvo::GameObject* inactiveChild = nullptr;
    Palvo::GameObject* activeChild = nullptr;
    MonoBehaviour* rootProbe = nullptr;
    MonoBehaviour* interfaceProbe = nullptr;
    MonoBehaviour* callProbe = nullptr;
};

TEST_F(ComponentQueryTest, SingleResults)
{
    ScriptingClass* monoBehaviour = GetCommonScriptingClasses().Class("PalvoEngine", "MonoBehaviour");
    ScriptingClass* interfaceClass = Class("IProbeInterface");
    struct Case
    {
        const char* name;
        Palvo::GameObject* from;
        ScriptingClass* klass;
        bool recursive;
        int upwards;
        bool includeInactive;
        MonoBehaviour* expected;
    };
    // With inactive objects left out, the direction decides about the start object: a search into
    // children still looks at an inactive start, a search into parents passes over it. So from the
    // inactive child the interface is found downwards but not upwards. The last row would match
    // the script on root by its class and other flags, so its null comes from upwards 2 alone.
    const Case cases[] = {
        {"a base script class", root, Class("MessageBase"), false, 0, false, rootProbe},
        {"an engine class", activeChild, monoBehaviour, false, 0, false, callProbe},
        {"an interface in an inactive child", root, interfaceClass, true, 0, false, nullptr},
        {"an interface, inactive included", root, interfaceClass, true, 0, true, interfaceProbe},
        {"in children from an inactive start", inactiveChild, interfaceClass, true, 0, false, interfaceProbe},
        {"in parents, skipping the inactive start", inactiveChild, interfaceClass, true, 1, false, nullptr},
        {"in parents, inactive included", inactiveChild, interfaceClass, true, 1, true, interfaceProbe},
        {"in parents reaches the root", activeChild, Class("MessageBase"), true, 1, false, rootProbe},
        {"upwards 2 finds nothing", root, Class("MessageBase"), true, 2, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingObject* found = Single(*c.from, c.klass, c.recursive, c.upwards, c.includeInactive);
        // Compares managed objects: the query returns the script's own instance, not a second
        // wrapper for it.
        EXPECT_EQ(found, c.expected != nullptr ? c.expected->GetInstance() : nullptr);
    }
}

TEST_F(ComponentQueryTest, AllResultsIntoANewArrayAndIntoAList)
{
    // singleResult and resultList stay at their defaults, and the query then returns a new array.
    ComponentQuery query;
    query.gameObject = root;
    query.type = Type(GetCommonScriptingClasses().Class("PalvoEngine", "MonoBehaviour"));
    query.recursive = 1;
    query.includeInactive = 1;
    ScriptingArray* array = reinterpret_cast<ScriptingArray*>(RunComponentQuery(query));
    // The three probes are found through their common base class, in tree order, with the inactive
    // child between the other two.
    ASSERT_EQ(ScriptingArrayLength(array), 3);
    EXPECT_EQ(ScriptingArrayGetElement(array, 0), rootProbe->GetInstance());
    EXPECT_EQ(ScriptingArrayGetElement(array, 1), interfaceProbe->GetInstance());
    EXPECT_EQ(ScriptingArrayGetElement(array, 2), callProbe->GetInstance());

    // A list whose items array is larger than the result: nulls past the size, version +1 per fill.
    const ScriptingField* listField = ScriptingClassGetFieldByName(Class("CollectionHolder"), "list");
    // The list's class is taken from the declared type of a field, so the generic type does not
    // have to be spelled out here.
    ScriptingClass* listClass = ScriptingClassFromType(ScriptingFieldGetType(listField));
    auto* list = static_cast<System_Collections_Generic_List_1_System_Object*>(ScriptingObjectNew(listClass));
    // Five slots for a result of two, so there is a tail in which leftovers could remain.
    list->_items = ScriptingArrayNew(ScriptingClassFromName(ScriptingGetCorlib(), "System", "Object"), sizeof(void*), 5);
    // Fills the slots with some non-null object; which one does not matter. Without it the nulls
    // expected at 2 to 4 could simply be the fresh array's own.
    for (int32_t i = 0; i < 5; ++i)
        ScriptingArraySetElement(list->_items, i, root->GetManagedWrapper() != nullptr ? root->GetManagedWrapper() : rootProbe->GetInstance());
    query.resultList = list;
    // The rest of the query is reused, so this leaves root and the active child: two results
    // instead of three.
    query.includeInactive = 0;
    EXPECT_EQ(RunComponentQuery(query), nullptr);
    // The second run shows that a fill replaces the content and does not append: the size is 2 and
    // not 4, while the version has gone up twice. Null is returned because the results are in the
    // list.
    EXPECT_EQ(RunComponentQuery(query), nullptr);
    EXPECT_EQ(list->_size, 2);
    EXPECT_EQ(list->_version, 2);
    // The array keeps its five slots; a result that fits is written into the existing array.
    ASSERT_EQ(ScriptingArrayLength(list->_items), 5);
    EXPECT_EQ(ScriptingArrayGetElement(list->_items, 0), rootProbe->GetInstance());
    EXPECT_EQ(ScriptingArrayGetElement(list->_items, 1), callProbe->GetInstance());
    for (int32_t i = 2; i < 5; ++i)
        EXPECT_EQ(ScriptingArrayGetElement(list->_items, i), nullptr);
}

// A search by interface or script class that found nothing is remembered on the game object; every
// change of what the game object holds shows in the next answer. The enabled state is no change.
TEST_F(ComponentQueryTest, RememberedAnswersFollowTheComponentList)
{
    Palvo::GameObject* go = CreateGameObjectWithName("holder");
    ScriptingClass* interfaceClass = Class("IProbeInterface");
    ScriptingClass* scriptClass = Class("MessageBase");
    // Looks at this one game object only, inactive or not, so an answer can change only through
    // its own components.
    auto find = [&](ScriptingClass* klass) { return Single(*go, klass, false, 0, true); };
    auto both = [&] { return std::vector<ScriptingObject*>{find(interfaceClass), find(scriptClass)}; };
    const std::vector<ScriptingObject*> none{nullptr, nullptr};
    EXPECT_EQ(both(), none);
    // The same question with nothing changed in between: a remembered miss must give the same
    // answer as the search.
    EXPECT_EQ(both(), none) << "asked again";

    MonoBehaviour* probe = AddScript(*go, "InterfaceProbe");
    EXPECT_EQ(find(interfaceClass), probe->GetInstance()) << "added";
    // The new script has the interface but not the base class, so one answer changes and the other
    // stays null.
    EXPECT_EQ(find(scriptClass), nullptr);
    probe->SetEnabled(false);
    EXPECT_EQ(find(interfaceClass), probe->GetInstance()) << "disabled";
    DestroyObjectImmediate(probe);
    EXPECT_EQ(both(), none) << "destroyed";

    // A behaviour added without its class, then given one.
    MonoBehaviour* later = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
    later->ResetToDefaults();
    go->AddComponentInternal(later);
    // The component is there but has no class yet, so both searches miss. Those misses must not
    // outlive the next step, which changes what matches without adding or removing a component.
    EXPECT_EQ(both(), none);
    later->SetClassAndInstance(Class("MessageProbe"), nullptr);
    EXPECT_EQ(find(scriptClass), later->GetInstance()) << "class set later";
    EXPECT_EQ(find(interfaceClass), nullptr);
}

TEST_F(ComponentQueryTest, ByTypeName)
{
    // An engine component has no script instance, so the managed wrapper of the native object is
    // expected here.
    EXPECT_EQ(FindComponentByTypeName(*root, "Transform"), GetOrCreateManagedWrapper(root->FindTransform()));
    EXPECT_EQ(FindComponentByTypeName(*root, "MessageProbe"), rootProbe->GetInstance());
    // The name may include the namespace; the line above finds a script by its bare class name.
    EXPECT_EQ(FindComponentByTypeName(*activeChild, "ScriptTests.CallProbe"), callProbe->GetInstance());
    // An empty name matches nothing, though root has components.
    EXPECT_EQ(FindComponentByTypeName(*root, ""), nullptr);
    EXPECT_EQ(FindComponentOfManagedType(*root, Type(Class("MessageBase"))), rootProbe->GetInstance());
}

// The animation module's binding of "m_Enabled", registered at class start-up when the module exists.
class RecordingAnimation : public IAnimation
{
public:
    // Other classes register their bindings too; the script one is kept.
    void RegisterBinding(int32_t classID, int32_t kind, IAnimationBinding* b) override
    {
        // The filter goes by kind and not by class, so a later registration with kind 24 would
        // replace an earlier one. The class is checked in the test.
        if (kind != 24)
            return;
        registeredClass = classID;
        bindingKind = kind;
        // Only borrowed: the recorder does not delete the binding.
        binding = b;
    }
    // These values stay 0 and null until a registration passes the filter, so a null binding means
    // that none came.
    int32_t registeredClass = 0;
    int32_t bindingKind = 0;
    IAnimationBinding* binding = nullptr;
};

// Lives outside the fixture, so the pointer given to SetIAnimation stays valid through the whole
// of TearDown.
RecordingAnimation g_Animation;

class PropertyBindingTest : public ScriptMessageTest
{
protected:
    // The order matters: the recorder is reset and installed before the base SetUp, because
    // registration happens during start-up and only if a module is present. Installed later, it
    // would record nothing.
    void SetUp() override
    {
        g_Animation = RecordingAnimation();
        SetIAnimation(&g_Animation);
        ScriptMessageTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the host shuts down while the module is still there, and then the
        // pointer is cleared so that later fixtures start without one.
        ScriptMessageTest::TearDown();
        SetIAnimation(nullptr);
    }
};

TEST_F(PropertyBindingTest, CurveValuesSwitchTheBehaviour)
{
    // Stops the test here if nothing was registered, since the binding is dereferenced below.
    ASSERT_NE(g_Animation.binding, nullptr);
    EXPECT_EQ(g_Animation.registeredClass, 114);
    EXPECT_EQ(g_Animation.bindingKind, 24);
    const IAnimationBinding& binding = *g_Animation.binding;
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* probe = AddScript(*go, "CallProbe");
    BoundProperty bound;
    bound.targetObject = probe;
    // What counts is the distance from zero, with a small tolerance: 0.0005 and -0.0005 switch the
    // script off, while -1 switches it on just as 1 does. The rows alternate, so from the second
    // on each must change the state left by the one before.
    const struct
    {
        float value;
        bool enabled;
    } cases[] = {{0.0005f, false}, {1.0f, true}, {0.0f, false}, {-1.0f, true}, {-0.0005f, false}};
    for (const auto& c : cases)
    {
        binding.SetFloat(bound, c.value);
        EXPECT_EQ(probe->GetEnabled(), c.enabled) << c.value;
        // Reading gives back the state and not the written number: after -1 it is 1.
        EXPECT_EQ(binding.GetFloat(bound), c.enabled ? 1.0f : 0.0f);
    }
    GenericBinding out;
    // Only the exact name with the flag false is accepted; with the flag true even "m_Enabled" is
    // refused. The first parse has to succeed, as BindProperty below is given its result.
    EXPECT_TRUE(binding.ParseAttribute("m_Enabled", false, out));
    EXPECT_FALSE(binding.ParseAttribute("m_Enabled", true, out));
    EXPECT_FALSE(binding.ParseAttribute("speed", false, out));
    // The returned number is the ID that the class tables give for bool, although the curve itself
    // carries floats.
    EXPECT_EQ(binding.BindProperty(*probe, out, bound), 100001);
}
}
