// Serialized events and their call objects through the runtime: the order of stored and runtime
// listeners, targets' life, argument checks, removal, call states, method lookup by primitiveness,
// rebuilding after deserialization, stored type names, and invocation without allocation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

// Each test builds an event or a call list by hand, invokes it and compares the text its listeners
// leave behind. Listeners get in by two routes: records appended straight to the event's stored
// list, and delegates or call objects handed to AddListener. Script-side listeners append to one
// static log string, so a single comparison checks which calls ran, in what order and with what
// arguments. The log grows until a test sets it to null, and later expectations therefore include
// earlier output. The allocation counter declared here serves the last test, which counts calls in
// a static tally instead.
extern "C" size_t GC_get_total_bytes(void);

namespace event_tests
{
using namespace kovra::vm::translated;
using Call = PalvoEngine_Events_ListenerCallBase;
using CallList = PalvoEngine_Events_ListenerCallList;
using Stored = PalvoEngine_Events_StoredListener;
using StoredList = System_Collections_Generic_List_1_System_Object;

// The values go into m_Mode as plain integers, so they must stay equal to the numbers the runtime
// reads there. The enum is unscoped so that it converts to NewStored's int32_t parameter without a
// cast. The same parameter lets a test pass 7, which is outside the range.
enum Mode : int32_t
{
    // The method is looked up by the event's own parameter types and gets the values passed to
    // Invoke. The modes from kInt to kBool use the value held in the stored record instead.
    kEventArguments = 0,
    kVoid = 1,
    // The parameter type used for the lookup comes from the type name stored beside the object, so
    // the two argument fields are set together.
    kObject = 2,
    kInt = 3,
    kFloat = 4,
    kString = 5,
    kBool = 6,
};

// Gives each test a live script component as listener, plus builders for calls, stored records,
// events, delegates and argument arrays.
class ManagedEvents : public EngineApiTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: everything below looks up script classes or makes
        // engine objects, which needs the running host.
        EngineApiTest::SetUp();
        // Both fields are static in the script class, so they belong to no one listener and have
        // to be cleared here rather than by making a new component.
        Statics()->log = nullptr;
        Statics()->tally = 0;
        go = NewGameObject("Listener");
        std::string error;
        behaviour = static_cast<MonoBehaviour*>(AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, Class("EventTarget"), &error));
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // a null target.
        ASSERT_NE(behaviour, nullptr) << error;
        target = behaviour->GetInstance();
    }

    // Returns the static storage itself, not a copy: assigning null to log through it empties the
    // log that the script code appends to.
    static ScriptTests_EventTarget_StaticFields* Statics()
    {
        return StaticFields<ScriptTests_EventTarget_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_EventTarget));
    }
    // A log nobody has written to is null. It is turned into an empty string here because Text
    // would give "<null>" for it.
    static std::string Log()
    {
        System_String* log = Statics()->log;
        return log != nullptr ? Text(log) : "";
    }
    static ScriptingClass* Class(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }

    static System_Type* TypeOf(KovraObject* o) { return System_Object_GetTypeObject(reinterpret_cast<System_Object*>(o), nullptr); }
    static System_Type* TypeAt(int32_t typeIndex) { return As<System_Type>(TypeObject(typeIndex)); }
    // An empty list gives an array of length zero, not null. That is how Method asks for a method
    // without parameters.
    static KovraArray* Types(std::initializer_list<int32_t> indices)
    {
        KovraArray* types = NewArray(ClassOf(kovra::ids::kType_System_Type), int32_t(indices.size()));
        int32_t i = 0;
        for (int32_t index : indices)
            StoreReference(types, i++, TypeAt(index));
        return types;
    }
    // The method of the target's type with that name and parameter types, or null.
    static System_Reflection_MethodInfo* Method(KovraObject* on, const char* name, std::initializer_list<int32_t> types = {})
    {
        // Uses the events' own lookup, so tests bind methods by the same rules as stored calls. An
        // unknown method gives null, but a null object raises NullReferenceException because its
        // type is needed.
        return PalvoEngine_Events_SerializedEventBase_FindMatchingMethod(reinterpret_cast<System_Object*>(on), Str(name), Types(types), nullptr);
    }

    Call* VoidCall(KovraObject* on, const char* name)
    {
        auto* call = As<PalvoEngine_Events_ListenerCall>(NewObject(kovra::ids::kType_PalvoEngine_Events_ListenerCall));
        // Method runs while the arguments are being evaluated, before the constructor. With a null
        // object the exception therefore comes from the lookup, not from the constructor's own
        // argument check.
        PalvoEngine_Events_ListenerCall__ctor_Object_MethodInfo(call, reinterpret_cast<System_Object*>(on), Method(on, name), nullptr);
        return call;
    }

    static CallList* NewCallList()
    {
        auto* list = As<CallList>(NewObject(kovra::ids::kType_PalvoEngine_Events_ListenerCallList));
        PalvoEngine_Events_ListenerCallList__ctor(list, nullptr);
        return list;
    }
    static void Invoke(CallList* list, KovraArray* args = nullptr)
    {
        // Calls without parameters still get a real array of length zero; null is replaced here
        // and never reaches the list.
        PalvoEngine_Events_ListenerCallList_Invoke(list, args ? args : NewArray(ClassOf(kovra::ids::kType_System_Object), 0), nullptr);
    }

    // State 2 is the default because it is one of the states that run; only the call state test
    // passes others.
    static Stored* NewStored(KovraObject* on, const char* method, int32_t mode, int32_t state = 2)
    {
        auto* stored = As<Stored>(NewObject(kovra::ids::kType_PalvoEngine_Events_StoredListener));
        // The constructor also creates m_Arguments, which tests write through right after this
        // helper returns. Without this call they would follow a null pointer.
        PalvoEngine_Events_StoredListener__ctor(stored, nullptr);
        // The cast checks nothing, so the object passed must be an engine object's wrapper or
        // null.
        stored->m_Target = reinterpret_cast<PalvoEngine_Object*>(on);
        stored->m_MethodName = Str(method);
        stored->m_Mode = mode;
        stored->m_CallState = state;
        return stored;
    }
    static void AddStored(PalvoEngine_Events_SerializedEventBase* event, Stored* stored)
    {
        // Generic code over reference types is shared, so the list of stored listeners is handled
        // as a list of System.Object, and Add is given the method record of that same shared form.
        auto* list = reinterpret_cast<StoredList*>(event->m_StoredCalls->m_StoredListeners);
        // The record goes into the data behind the event's back. An event that has already built
        // its calls does not notice it until OnAfterDeserialize is called, which the
        // deserialization test relies on.
        System_Collections_Generic_List_1_System_Object_Add(list, stored, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
    }
    // Makes an event from a script class that derives from a generic event. The cast to Event is
    // unchecked, so the name and the template argument must agree: "IntEvent" goes with the Int32
    // event, "FloatEvent" with the Single one.
    template<class Event>
    static Event* NewEvent(const char* className)
    {
        KovraObject* event = ScriptingObjectNew(Class(className));
        ScriptingObjectConstruct(event);
        return reinterpret_cast<Event*>(event);
    }
    static PalvoEngine_Events_SerializedEvent* NewVoidEvent()
    {
        auto* event = As<PalvoEngine_Events_SerializedEvent>(NewObject(kovra::ids::kType_PalvoEngine_Events_SerializedEvent));
        PalvoEngine_Events_SerializedEvent__ctor(event, nullptr);
        return event;
    }
    // The delegate is bound to the fixture's target, so the method id must name an instance method
    // of EventTarget.
    PalvoEngine_Events_ListenerDelegate* VoidDelegate(uint32_t method) const
    {
        return As<PalvoEngine_Events_ListenerDelegate>(NewDelegate(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate, target, method));
    }
    // A null value still takes a slot: Args({nullptr}) is an array of length one holding null,
    // while Args({}) has length zero. The argument checks treat the two differently.
    static KovraArray* Args(std::initializer_list<System_Object*> values)
    {
        KovraArray* args = NewArray(ClassOf(kovra::ids::kType_System_Object), int32_t(values.size()));
        int32_t i = 0;
        for (System_Object* value : values)
            StoreReference(args, i++, value);
        return args;
    }
    // T is deduced from the value and must have exactly the layout of the class behind the type
    // index. For System.Single write 0.25f: a plain 0.25 would be a double, and boxing would read
    // the wrong bytes.
    template<class T>
    static System_Object* Boxed(int32_t type, T value)
    {
        return As<System_Object>(Box(ClassOf(type), &value));
    }

    Palvo::GameObject* go = nullptr;
    MonoBehaviour* behaviour = nullptr;
    // The managed half of behaviour. Destroying go ends the engine object, but this pointer stays
    // non-null, which is how tests get a listener whose target is gone.
    KovraObject* target = nullptr;
};

// Stored A and B before runtime C and D, each group in the order added; a second event invocation
// runs them again in the same order.
TEST_F(ManagedEvents, StoredCallsRunBeforeRuntimeCallsInTheirOrder)
{
    PalvoEngine_Events_SerializedEvent* event = NewVoidEvent();
    AddStored(event, NewStored(target, "A", kVoid));
    AddStored(event, NewStored(target, "B", kVoid));
    PalvoEngine_Events_SerializedEvent_AddListener(event, VoidDelegate(kovra::ids::kMethod_ScriptTests_EventTarget_C), nullptr);
    PalvoEngine_Events_SerializedEvent_AddListener(event, VoidDelegate(kovra::ids::kMethod_ScriptTests_EventTarget_D), nullptr);
    PalvoEngine_Events_SerializedEvent_Invoke(event, nullptr);
    EXPECT_EQ(Log(), "A;B;C;D;");
    PalvoEngine_Events_SerializedEvent_Invoke(event, nullptr);
    // The log was not cleared, so the first four entries are from the first invocation and the
    // last four from the second.
    EXPECT_EQ(Log(), "A;B;C;D;A;B;C;D;");
}

// A destroyed engine object's call stays and is skipped; plain objects and static methods are called.
TEST_F(ManagedEvents, ADestroyedTargetIsSkippedWhilePlainAndStaticListenersRun)
{
    // The list is driven directly, without an event around it, so call objects of different kinds
    // can be mixed in it.
    CallList* list = NewCallList();
    PalvoEngine_Events_ListenerCallList_AddListener(list, VoidCall(target, "A"), nullptr);
    // This object does not come from the engine, so it has no destroyed state that could make the
    // list skip it.
    KovraObject* plain = NewObject(kovra::ids::kType_ScriptTests_PlainTarget);
    PalvoEngine_Events_ListenerCallList_AddListener(list, VoidCall(plain, "Hit"), nullptr);
    // A static listener's delegate has a null target. That must not be taken for a destroyed one,
    // or the call would be skipped.
    auto* staticCall = As<PalvoEngine_Events_ListenerCall>(NewObject(kovra::ids::kType_PalvoEngine_Events_ListenerCall));
    PalvoEngine_Events_ListenerCall__ctor_ListenerDelegate(
        staticCall, As<PalvoEngine_Events_ListenerDelegate>(NewDelegate(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate, nullptr, kovra::ids::kMethod_ScriptTests_PlainTarget_StaticHit)),
        nullptr);
    PalvoEngine_Events_ListenerCallList_AddListener(list, staticCall, nullptr);
    Invoke(list);
    EXPECT_EQ(Log(), "A;plain;static;");
    DestroyObjectImmediate(go);
    Invoke(list);
    // The first walk left "A;plain;static;" and the second added "plain;static;". Another A
    // between them would mean the destroyed component had been called.
    EXPECT_EQ(Log(), "A;plain;static;plain;static;");
}

// Arguments are checked before the target's life: wrong types and counts are refused with the
// documented messages, a null float argument cannot be unboxed, a null string passes.
TEST_F(ManagedEvents, TypedCallsCheckTheirArguments)
{
    auto* floatCall = As<PalvoEngine_Events_ListenerCall_1_System_Single>(NewObject(kovra::ids::kType_PalvoEngine_Events_ListenerCall_1_System_Single));
    PalvoEngine_Events_ListenerCall_1_System_Single__ctor(floatCall, reinterpret_cast<System_Object*>(target), Method(target, "Float", {kovra::ids::kType_System_Single}),
                                                          MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCall_1_System_Single__ctor));
    // Gives the exception as "Class: message", or an empty string when nothing was raised, so
    // success and failure are compared in the same way.
    auto invoke = [&](KovraArray* args) {
        return RaisedText([&] { PalvoEngine_Events_ListenerCall_1_System_Single_Invoke(floatCall, args, nullptr); });
    };
    // The boxed type must match exactly: the integer 3 is refused, not widened to 3.0.
    EXPECT_EQ(invoke(Args({Boxed(kovra::ids::kType_System_Int32, 3)})),
              "ArgumentException: Passed argument 'args' is of the wrong type. Type:System.Int32 Expected:System.Single");
    // Null has no type to refuse, so it gets past the type check and fails only when the float is
    // unboxed. That is why the class differs from the line above.
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Events_ListenerCall_1_System_Single_Invoke(floatCall, Args({nullptr}), nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(invoke(Args({})), "ArgumentException: Passed argument 'args' is invalid size. Expected size is a fixed length");
    // Here the array itself is null, which is a different failure from an array of the wrong
    // length.
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Events_ListenerCall_1_System_Single_Invoke(floatCall, nullptr, nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(invoke(Args({Boxed(kovra::ids::kType_System_Single, 0.25f)})), "");
    EXPECT_EQ(Log(), "float 0.25;");

    // The object is allocated with the String class but constructed and invoked through the code
    // shared by reference types. The argument type is thus known from the object's class, not from
    // the function's name.
    auto* textCall = As<PalvoEngine_Events_ListenerCall_1_System_Object>(NewObject(kovra::ids::kType_PalvoEngine_Events_ListenerCall_1_System_String));
    PalvoEngine_Events_ListenerCall_1_System_Object__ctor(textCall, reinterpret_cast<System_Object*>(target), Method(target, "Text", {kovra::ids::kType_System_String}),
                                                          MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCall_1_System_Object__ctor));
    PalvoEngine_Events_ListenerCall_1_System_Object_Invoke(textCall, Args({nullptr}), nullptr);
    EXPECT_EQ(Log(), "float 0.25;text null;");

    // Checked even when the target is gone.
    DestroyObjectImmediate(go);
    // The first 17 characters are exactly the length of "ArgumentException", so only the class is
    // compared here and not the message.
    EXPECT_EQ(invoke(Args({Boxed(kovra::ids::kType_System_Int32, 3)})).substr(0, 17), "ArgumentException");
    // A correct argument raises nothing even with the target gone; the unchanged log below shows
    // that the call was skipped.
    EXPECT_EQ(invoke(Args({Boxed(kovra::ids::kType_System_Single, 1.0f)})), "");
    EXPECT_EQ(Log(), "float 0.25;text null;");

    EXPECT_EQ(RaisedBy([&] { VoidCall(nullptr, "A"); }).className, "NullReferenceException") << "the lookup needs the target's type";
    // The target is checked first, then the method.
    auto* unbound = As<PalvoEngine_Events_ListenerCall>(NewObject(kovra::ids::kType_PalvoEngine_Events_ListenerCall));
    // Both rounds pass a null method. With a null target the target is reported, and only with a
    // valid one does the check get as far as the method. The same object serves twice because the
    // constructor raises each time.
    for (KovraObject* on : {static_cast<KovraObject*>(nullptr), target})
    {
        // Reset in each round: if the constructor did not raise, Text would give "<null>" and the
        // comparison would fail instead of seeing the previous name.
        System_String* parameter = nullptr;
        try
        {
            PalvoEngine_Events_ListenerCall__ctor_Object_MethodInfo(unbound, reinterpret_cast<System_Object*>(on), nullptr, nullptr);
        }
        catch (const KovraExceptionWrapper& raised)
        {
            // The parameter name is read from the exception's own field, so the check does not
            // depend on the wording of the message.
            parameter = As<System_ArgumentNullException>(raised.exception())->param_name;
        }
        EXPECT_EQ(Text(parameter), on == nullptr ? "target" : "function");
    }
}

// Removing by target and method takes every matching runtime call and no stored one.
TEST_F(ManagedEvents, RemoveListenerDropsRuntimeCallsOnly)
{
    PalvoEngine_Events_SerializedEvent* event = NewVoidEvent();
    AddStored(event, NewStored(target, "A", kVoid));
    for (uint32_t method : {kovra::ids::kMethod_ScriptTests_EventTarget_A, kovra::ids::kMethod_ScriptTests_EventTarget_B, kovra::ids::kMethod_ScriptTests_EventTarget_A})
        PalvoEngine_Events_SerializedEvent_AddListener(event, VoidDelegate(method), nullptr);
    PalvoEngine_Events_SerializedEvent_Invoke(event, nullptr);
    // The first A is the stored call; the A, B and A after it are the runtime listeners in the
    // order they were added.
    EXPECT_EQ(Log(), "A;A;B;A;");
    Statics()->log = nullptr;
    // The method comes from a lookup by name while the listeners were added by method id, so
    // removal has to recognise the same method reached by both ways.
    PalvoEngine_Events_SerializedEventBase_RemoveListener(event, reinterpret_cast<System_Object*>(target), Method(target, "A"), nullptr);
    PalvoEngine_Events_SerializedEvent_Invoke(event, nullptr);
    // Both runtime copies of A are gone, not just the first. The A that remains is the stored one.
    EXPECT_EQ(Log(), "A;B;");
}

// State 0 is off; 1 and 2 both run. A call whose method the target lacks, or whose target is gone,
// is skipped quietly when the calls are built.
TEST_F(ManagedEvents, CallStatesAndUnbuildableStoredCalls)
{
    PalvoEngine_Events_SerializedEvent* event = NewVoidEvent();
    AddStored(event, NewStored(target, "A", kVoid, 0));
    AddStored(event, NewStored(target, "B", kVoid, 1));
    AddStored(event, NewStored(target, "C", kVoid, 2));
    AddStored(event, NewStored(target, "NoSuchMethod", kVoid));
    AddStored(event, NewStored(target, "", kVoid));
    AddStored(event, NewStored(nullptr, "D", kVoid));
    // D exists on the target and the state is on, but 7 is not a known mode, so no call is built
    // from this record.
    AddStored(event, NewStored(target, "D", 7));
    PalvoEngine_Events_SerializedEvent_Invoke(event, nullptr);
    // Seven records go in and two run. The others raise nothing and leave no trace in the log.
    EXPECT_EQ(Log(), "B;C;");
}

// The default binder would take Take(object) for a float; the primitive test refuses it, while the
// object mode binds it with the stored object. A private method of a base class is found.
TEST_F(ManagedEvents, MethodsAreBoundByPrimitivenessAndFoundInBaseClasses)
{
    // A float could be boxed to fit an object parameter. It is refused because one type is
    // primitive and the other is not.
    EXPECT_EQ(Method(target, "Take", {kovra::ids::kType_System_Single}), nullptr);
    EXPECT_NE(Method(target, "Take", {kovra::ids::kType_PalvoEngine_Object}), nullptr);

    auto* floatEvent = NewEvent<PalvoEngine_Events_SerializedEvent_1_System_Single>("FloatEvent");
    // This record produces no call: its mode asks for Take with a float, the lookup refused above.
    // The log below therefore starts with the object record.
    AddStored(floatEvent, NewStored(target, "Take", kFloat));
    Stored* byObject = NewStored(target, "Take", kObject);
    byObject->m_Arguments->m_ObjectArgument = Wrapper<PalvoEngine_Object>(go->FindTransform());
    // The name makes the lookup ask for Take with a Transform, which fits the object parameter
    // since neither type is primitive.
    byObject->m_Arguments->m_ObjectArgumentAssemblyTypeName = Str("PalvoEngine.Transform");
    AddStored(floatEvent, byObject);
    Stored* fixed = NewStored(target, "Float", kFloat);
    fixed->m_Arguments->m_FloatArgument = 0.5f;
    AddStored(floatEvent, fixed);
    PalvoEngine_Events_SerializedEvent_1_System_Single_Invoke(floatEvent, 3.0f, nullptr);
    EXPECT_EQ(Log(), "take Transform;float 0.5;") << "the stored 0.5, not the event's 3";

    std::string error;
    auto* derived = static_cast<MonoBehaviour*>(AddComponentWithScriptClass(*NewGameObject("Derived"), MonoBehaviour::kClassID, Class("DerivedTarget"), &error));
    ASSERT_NE(derived, nullptr) << error;
    // Reflection on a derived type does not list private methods of its bases, so finding this one
    // means the lookup goes up through the base classes.
    EXPECT_NE(Method(derived->GetInstance(), "Secret"), nullptr);
}

// Event arguments: the event's own types find the method and make the call, through the slots a
// subclass of the generic event inherits from it.
TEST_F(ManagedEvents, StoredCallsTakeTheEventsArgumentsThroughASubclass)
{
    auto* event = NewEvent<PalvoEngine_Events_SerializedEvent_1_System_Int32>("IntEvent");
    AddStored(event, NewStored(target, "Int", kEventArguments));
    // The lookup uses the event's type, Int32. Float takes a Single, so this record builds no call
    // and the 5 is not converted for it.
    AddStored(event, NewStored(target, "Float", kEventArguments));
    PalvoEngine_Events_SerializedEvent_1_System_Int32_Invoke(event, 5, nullptr);
    EXPECT_EQ(Log(), "int 5;") << "no Float(int) exists";
}

// Deserialization drops the built stored calls and rebuilds them from the data at the next Invoke;
// runtime listeners stay. Without it the data is read once.
TEST_F(ManagedEvents, AfterDeserializationTheStoredCallsAreRebuilt)
{
    PalvoEngine_Events_SerializedEvent* event = NewVoidEvent();
    AddStored(event, NewStored(target, "A", kVoid));
    PalvoEngine_Events_SerializedEvent_AddListener(event, VoidDelegate(kovra::ids::kMethod_ScriptTests_EventTarget_C), nullptr);
    PalvoEngine_Events_SerializedEvent_Invoke(event, nullptr);
    // Added after the first Invoke has built its calls, so the second one still runs only A and C.
    AddStored(event, NewStored(target, "B", kVoid));
    PalvoEngine_Events_SerializedEvent_Invoke(event, nullptr);
    EXPECT_EQ(Log(), "A;C;A;C;");
    Statics()->log = nullptr;
    // Called by hand in place of the serializer; it is what makes the event read its stored list
    // again.
    PalvoEngine_Events_SerializedEventBase_OnAfterDeserialize(event, nullptr);
    PalvoEngine_Events_SerializedEvent_Invoke(event, nullptr);
    // B was added last of all but runs before C, because rebuilt stored calls still go ahead of
    // the runtime listeners.
    EXPECT_EQ(Log(), "A;B;C;");
    EXPECT_EQ(Text(event->m_EventTypeName), "PalvoEngine.Events.SerializedEvent, PalvoEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
}

// Stored type names: a bare name is qualified with the engine's assembly; a name naming nothing
// gives PalvoEngine.Object; tidying strips version, culture and key token.
TEST_F(ManagedEvents, StoredTypeNamesAreQualifiedTidiedAndFallBack)
{
    EXPECT_EQ(Text(As<System_String>(QualifyTypeName(reinterpret_cast<KovraString*>(Str("PalvoEngine.Transform")), Literal(kovra::ids::kLiteral_EventsEngineAssembly)))),
              "PalvoEngine.Transform, PalvoEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // A type name as it might be stored, and the index of the type it must lead to.
    struct Case
    {
        const char* stored;
        int32_t type;
    };
    // The names cover a bare engine type, one with its assembly, a type from outside the engine,
    // and names that lead nowhere. The malformed "Bad[,Name" must fall back like an unknown one
    // rather than raise a parse error.
    const Case cases[] = {
        {"PalvoEngine.Transform", kovra::ids::kType_PalvoEngine_Transform},
        {"PalvoEngine.Camera, PalvoEngine", kovra::ids::kType_PalvoEngine_Camera},
        {"System.String", kovra::ids::kType_System_String},
        {"NoSuch.Type", kovra::ids::kType_PalvoEngine_Object},
        {"Bad[,Name", kovra::ids::kType_PalvoEngine_Object},
        {"", kovra::ids::kType_PalvoEngine_Object},
    };
    for (const Case& c : cases)
    {
        auto* arguments = As<PalvoEngine_Events_StoredArgument>(NewObject(kovra::ids::kType_PalvoEngine_Events_StoredArgument));
        arguments->m_ObjectArgumentAssemblyTypeName = Str(c.stored);
        // Type objects are compared by pointer, which works because the runtime keeps one object
        // for each type. The stored name is printed to show which case failed.
        EXPECT_EQ(PalvoEngine_Events_StoredListener_ArgumentType(arguments, nullptr), TypeAt(c.type)) << c.stored;
    }
    auto* tidied = As<PalvoEngine_Events_StoredArgument>(NewObject(kovra::ids::kType_PalvoEngine_Events_StoredArgument));
    tidied->m_ObjectArgumentAssemblyTypeName = Str("PalvoEngine.Transform, PalvoEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    PalvoEngine_Events_StoredArgument_OnAfterDeserialize(tidied, nullptr);
    EXPECT_EQ(Text(tidied->m_ObjectArgumentAssemblyTypeName), "PalvoEngine.Transform, PalvoEngine");
}

// A stored call without its argument record stops the build with a null reference; a null
// delegate added from code raises when the walk reaches it, after the listeners before it ran.
TEST_F(ManagedEvents, BrokenListenersRaiseWhereTheyAreReached)
{
    PalvoEngine_Events_SerializedEvent* event = NewVoidEvent();
    Stored* bare = NewStored(target, "A", kVoid);
    // The constructor has filled this field, so it has to be cleared by hand to get a record
    // without arguments.
    bare->m_Arguments = nullptr;
    AddStored(event, bare);
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Events_SerializedEvent_Invoke(event, nullptr); }).className, "NullReferenceException");

    PalvoEngine_Events_SerializedEvent* later = NewVoidEvent();
    PalvoEngine_Events_SerializedEvent_AddListener(later, VoidDelegate(kovra::ids::kMethod_ScriptTests_EventTarget_A), nullptr);
    // Adding the null delegate raises nothing; the failure shows only on Invoke.
    PalvoEngine_Events_SerializedEvent_AddListener(later, nullptr, nullptr);
    PalvoEngine_Events_SerializedEvent_AddListener(later, VoidDelegate(kovra::ids::kMethod_ScriptTests_EventTarget_B), nullptr);
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Events_SerializedEvent_Invoke(later, nullptr); }).className, "NullReferenceException");
    // A ran, the null entry raised, and B was never reached: the exception ends the walk instead
    // of skipping one listener.
    EXPECT_EQ(Log(), "A;");
}

// The argument array and the snapshot are reused: a thousand invocations allocate nothing.
TEST_F(ManagedEvents, AStringEventInvokesWithoutAllocating)
{
    // String is a reference type, so the event and its listeners run through the code shared for
    // System.Object, though the delegates are created with the String class.
    auto* event = NewEvent<PalvoEngine_Events_SerializedEvent_1_System_Object>("StringEvent");
    for (int i = 0; i < 2; ++i)
        PalvoEngine_Events_SerializedEvent_1_System_Object_AddListener(
            event, As<PalvoEngine_Events_ListenerDelegate_1_System_Object>(NewDelegate(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_String, target,
                                                                                     kovra::ids::kMethod_ScriptTests_EventTarget_Tally)),
            nullptr);
    // Made before counting starts, so the string's own allocation is not measured.
    System_String* text = Str("tick");
    // The first invocation may allocate, since it sets up what later ones reuse. It must stay
    // ahead of the first reading of the counter.
    PalvoEngine_Events_SerializedEvent_1_System_Object_Invoke(event, text, nullptr);
    // The collector's counter adds up all bytes ever allocated and does not fall when memory is
    // freed, so a collection during the loop cannot hide an allocation.
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 1000; ++i)
        PalvoEngine_Events_SerializedEvent_1_System_Object_Invoke(event, text, nullptr);
    EXPECT_EQ(GC_get_total_bytes(), before);
    // Two listeners times 1001 invocations, the warm-up included, make 2002. This shows that the
    // loop really called them and did not stay free of allocations by doing nothing.
    EXPECT_EQ(Statics()->tally, 2002);
}
}
