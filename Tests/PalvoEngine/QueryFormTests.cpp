// The generic, list and message forms of Component and GameObject, each through its shared body:
// what each form finds in a small hierarchy, the element type of what it returns or fills, and
// the receivers each message form reaches.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace query_form_tests
{
using namespace kovra::vm::translated;
using List = std::vector<KovraObject*>;
using Lines = std::vector<std::string>;
using ObjectList = System_Collections_Generic_List_1_System_Object;

// Tests build a few objects with Under and AddProbe, call the shared bodies with the method
// instance that carries T, and compare managed wrappers by address. That comparison relies on
// Wrapper giving the same managed object for the same native component. CallProbe records the
// messages it receives as text lines in a common store, which TakeProbeLines reads and empties;
// tests drain it after setting up, so that it holds nothing but the lines they mean to check.
class QueryForms : public EngineApiTest
{
protected:
    void SetUp() override
    {
        // The base class must set up first, as the lines are drained through it ready for use.
        EngineApiTest::SetUp();
        // Drops lines left over from an earlier test.
        TakeProbeLines();
    }

    // Parenting is done between the native transforms. The name matters where probes are used,
    // since a probe's Ping line includes it.
    static Palvo::GameObject* Under(const char* name, Palvo::GameObject& parent)
    {
        Palvo::GameObject* go = NewGameObject(name);
        static_cast<Transform*>(go->FindTransform())->SetParent(static_cast<Transform*>(parent.FindTransform()));
        return go;
    }

    // The native component is a MonoBehaviour whatever the script, so the script class is passed
    // beside the class id. The wrapper is returned because the queries hand back managed objects.
    static KovraObject* AddProbe(Palvo::GameObject& go)
    {
        std::string error;
        Palvo::Component* added =
            AddComponentWithScriptClass(go, MonoBehaviour::kClassID, ClassOf(kovra::ids::kType_ScriptTests_CallProbe), &error);
        EXPECT_NE(added, nullptr) << error;
        return Wrapper<KovraObject>(added);
    }

    static KovraObject* TransformOf(Palvo::GameObject* go) { return Wrapper<KovraObject>(go->FindTransform()); }

    // A new, empty List<T> of the listed instance, with one stale entry the query must clear.
    static ObjectList* NewList(int32_t listType, KovraObject* stale)
    {
        auto* list = As<ObjectList>(NewObject(listType));
        System_Collections_Generic_List_1_System_Object__ctor(list, nullptr);
        // The entry goes in through the list's own Add, which gives the list an items array. With
        // null the list stays empty and has no room yet.
        if (stale != nullptr)
            System_Collections_Generic_List_1_System_Object_Add(list, reinterpret_cast<System_Object*>(stale), nullptr);
        return list;
    }

    // A null array reads as an empty list, so callers that must tell null from empty check for it
    // beforehand.
    static List Items(KovraArray* array)
    {
        List out;
        for (uint32_t i = 0; array != nullptr && i < array->length; ++i)
            out.push_back(LoadElement<KovraObject*>(array, i));
        return out;
    }

    // Stops at _size, not at the length of the items array: a list may have spare slots behind its
    // last entry.
    static List Items(ObjectList* list)
    {
        List out;
        for (int32_t i = 0; i < list->_size; ++i)
            out.push_back(LoadElement<KovraObject*>(list->_items, i));
        return out;
    }
};

// The shared bodies are compiled once for Object and learn the real T from this method argument.
// Calling one with the instance for CallProbe searches for probes; with the one for Transform, for
// transforms.
inline const KovraMethodInfo* Instance(uint32_t usage)
{
    return MethodOf(usage);
}

// Root (active) > Child (inactive, with a CallProbe). The forms with a bool take inactive objects
// when it is true; the forms without one never; parents are walked up from the object itself.
TEST_F(QueryForms, EveryGenericAndListFormFindsWhatItsFlagsSelect)
{
    Palvo::GameObject* root = NewGameObject("Root");
    Palvo::GameObject* child = Under("Child", *root);
    KovraObject* probe = AddProbe(*child);
    // The probe is added first and the object deactivated afterwards, so the queries meet a
    // component that exists but sits on an inactive object.
    child->SetActive(false);
    // Adding the probe and switching its object off may have left lines behind.
    TakeProbeLines();
    auto* rootGo = Wrapper<PalvoEngine_GameObject>(root);
    auto* childGo = Wrapper<PalvoEngine_GameObject>(child);
    // Every game object has a transform, so it serves as the receiver for the Component forms.
    auto* rootT = Wrapper<PalvoEngine_Component>(root->FindTransform());
    auto* childT = Wrapper<PalvoEngine_Component>(child->FindTransform());
    KovraObject* r = TransformOf(root);
    KovraObject* c = TransformOf(child);
    // This is the class of Transform[], while probes below is the class of a single CallProbe; the
    // list check further down therefore takes elementClass of the one and the other as it is.
    KovraClass* transforms = ClassOf(kovra::ids::kType_PalvoEngine_Transform_Array);
    KovraClass* probes = ClassOf(kovra::ids::kType_ScriptTests_CallProbe);
    namespace ids = kovra::ids;

    // The query runs while the table is built, so found already holds the result when the loop
    // starts.
    struct ArrayCase
    {
        const char* what;
        KovraArray* found;
        List expected;
    };
    // Order is part of the expectation: searches in children give the parent first, as in {r, c},
    // and searches in parents start at the object, as in {c, r}. From the inactive Child without
    // the flag, the object itself is skipped but the walk goes on to Root, giving {r}.
    const ArrayCase arrays[] = {
        {"Component.GetComponentsInChildren<T>()", PalvoEngine_Component_GetComponentsInChildren_0_Object(rootT, Instance(ids::kMethod_PalvoEngine_Component_GetComponentsInChildren_0_Transform)), {r}},
        {"Component.GetComponentsInChildren<T>(true)",
         PalvoEngine_Component_GetComponentsInChildren_Boolean_Object(rootT, true, Instance(ids::kMethod_PalvoEngine_Component_GetComponentsInChildren_Boolean_Transform)), {r, c}},
        {"Component.GetComponentsInParent<T>()", PalvoEngine_Component_GetComponentsInParent_0_Object(childT, Instance(ids::kMethod_PalvoEngine_Component_GetComponentsInParent_0_Transform)), {r}},
        {"Component.GetComponentsInParent<T>(true)",
         PalvoEngine_Component_GetComponentsInParent_Boolean_Object(childT, true, Instance(ids::kMethod_PalvoEngine_Component_GetComponentsInParent_Boolean_Transform)), {c, r}},
        {"Component.GetComponents<T>() of an inactive object", PalvoEngine_Component_GetComponents_0_Object(childT, Instance(ids::kMethod_PalvoEngine_Component_GetComponents_0_Transform)), {c}},
        {"GameObject.GetComponentsInChildren<T>()", PalvoEngine_GameObject_GetComponentsInChildren_0_Object(rootGo, Instance(ids::kMethod_PalvoEngine_GameObject_GetComponentsInChildren_0_Transform)), {r}},
        {"GameObject.GetComponentsInParent<T>(false)",
         PalvoEngine_GameObject_GetComponentsInParent_Boolean_Object(childGo, false, Instance(ids::kMethod_PalvoEngine_GameObject_GetComponentsInParent_Boolean_Transform)), {r}},
        {"GameObject.GetComponentsInParent<T>(true)",
         PalvoEngine_GameObject_GetComponentsInParent_Boolean_Object(childGo, true, Instance(ids::kMethod_PalvoEngine_GameObject_GetComponentsInParent_Boolean_Transform)), {c, r}},
    };
    for (const ArrayCase& a : arrays)
    {
        // Checked first because Items turns null into an empty list, and the class is read through
        // the pointer below.
        ASSERT_NE(a.found, nullptr) << a.what;
        EXPECT_EQ(Items(a.found), a.expected) << a.what;
        // The body is shared for Object, yet the array must be a Transform[]; an Object[] with the
        // same elements would fail here.
        EXPECT_EQ(a.found->klass, transforms) << a.what << ": an array of T";
    }

    // The list forms clear the list first and fill it; a list grown for them stays a list of T.
    const int32_t ofTransforms = ids::kType_System_Collections_Generic_List_1_PalvoEngine_Transform;
    const int32_t ofProbes = ids::kType_System_Collections_Generic_List_1_ScriptTests_CallProbe;
    // Here the query is kept as a function instead of a result, since each case runs twice: on a
    // new list and on a used one.
    struct ListCase
    {
        const char* what;
        int32_t listType;
        std::function<void(ObjectList*)> fill;
        List expected;
    };
    const ListCase lists[] = {
        {"Component.GetComponentsInChildren<T>(true, list)", ofTransforms,
         [&](ObjectList* l) {
             PalvoEngine_Component_GetComponentsInChildren_Boolean_List_1_T__Object(
                 rootT, true, l, Instance(ids::kMethod_PalvoEngine_Component_GetComponentsInChildren_Boolean_List_1_T__Transform));
         },
         {r, c}},
        {"Component.GetComponentsInChildren<T>(list)", ofTransforms,
         [&](ObjectList* l) {
             PalvoEngine_Component_GetComponentsInChildren_List_1_T__Object(rootT, l, Instance(ids::kMethod_PalvoEngine_Component_GetComponentsInChildren_List_1_T__Transform));
         },
         {r}},
        {"Component.GetComponentsInParent<T>(false, list)", ofTransforms,
         [&](ObjectList* l) {
             PalvoEngine_Component_GetComponentsInParent_Boolean_List_1_T__Object(
                 childT, false, l, Instance(ids::kMethod_PalvoEngine_Component_GetComponentsInParent_Boolean_List_1_T__Transform));
         },
         {r}},
        {"GameObject.GetComponentsInParent<T>(true, list)", ofTransforms,
         [&](ObjectList* l) {
             PalvoEngine_GameObject_GetComponentsInParent_Boolean_List_1_T__Object(
                 childGo, true, l, Instance(ids::kMethod_PalvoEngine_GameObject_GetComponentsInParent_Boolean_List_1_T__Transform));
         },
         {c, r}},
        {"GameObject.GetComponents<T>(list)", ofTransforms,
         [&](ObjectList* l) {
             // Looking at the object's own components ignores whether it is active: Child is
             // inactive and its transform is found without any flag.
             PalvoEngine_GameObject_GetComponents_List_1_T__Object(childGo, l, Instance(ids::kMethod_PalvoEngine_GameObject_GetComponents_List_1_T__Transform));
         },
         {c}},
        {"Component.GetComponents<T>(list) of a script class", ofProbes,
         [&](ObjectList* l) {
             // With a script class the search has to match the managed class, as every script is a
             // MonoBehaviour on the native side.
             PalvoEngine_Component_GetComponents_List_1_T__Object(childT, l, Instance(ids::kMethod_PalvoEngine_Component_GetComponents_List_1_T__CallProbe));
         },
         {probe}},
        {"GameObject.GetComponentsInChildren<T>(true, list) of a script class", ofProbes,
         [&](ObjectList* l) {
             // Root has no probe; the one found sits on inactive Child and is reached because the
             // flag is true.
             PalvoEngine_GameObject_GetComponentsInChildren_Boolean_List_1_T__Object(
                 rootGo, true, l, Instance(ids::kMethod_PalvoEngine_GameObject_GetComponentsInChildren_Boolean_List_1_T__CallProbe));
         },
         {probe}},
    };
    for (const ListCase& l : lists)
    {
        // A new list has no room: the query grows its items array.
        ObjectList* fresh = NewList(l.listType, nullptr);
        l.fill(fresh);
        EXPECT_EQ(Items(fresh), l.expected) << l.what;
        // The new array must get its element type from the list, not from the shared body. For a
        // list of CallProbe the element class is CallProbe, for the others Transform.
        EXPECT_EQ(fresh->_items->klass->elementClass, l.listType == ofProbes ? probes : transforms->elementClass)
            << l.what << ": the list's items stay an array of T";
        // The stale entry is of the list's own type, so it is a legal element. Where the expected
        // result is {r}, a list that wasn't cleared would hold r twice, so the leftover shows even
        // when it equals the result.
        ObjectList* used = NewList(l.listType, l.listType == ofProbes ? probe : r);
        l.fill(used);
        EXPECT_EQ(Items(used), l.expected) << l.what << ": an entry from before is gone";
    }

    // Component.GetComponents(Type, List<Component>): every component of the object, in a list of components.
    auto* components = As<System_Collections_Generic_List_1_PalvoEngine_Component>(
        NewList(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Component, nullptr));
    // This form isn't generic: what to look for comes as a Type object, and no method instance is
    // needed.
    auto* componentType = As<System_Type>(TypeObject(ids::kType_PalvoEngine_Component));
    PalvoEngine_Component_GetComponents_Type_List_1_PalvoEngine_Component_(childT, componentType, components, nullptr);
    // Components come in the order they were added: the transform, which the object has from the
    // start, and then the probe.
    EXPECT_EQ(Items(As<ObjectList>(components)), (List{c, probe}));
    // Growing kept the array a Component[], although its elements are a transform and a script.
    EXPECT_EQ(components->_items->klass, ClassOf(ids::kType_PalvoEngine_Component_Array));

    // The single lookups: in children only active objects unless asked; in parents only active ones.
    EXPECT_EQ(PalvoEngine_Component_GetComponentInChildren_0_Object(rootT, Instance(ids::kMethod_PalvoEngine_Component_GetComponentInChildren_0_CallProbe)), nullptr);
    // The same search with the flag set reaches inactive Child, so the null above came from the
    // object being inactive, not from a missing probe.
    EXPECT_EQ(reinterpret_cast<KovraObject*>(PalvoEngine_Component_GetComponentInChildren_Boolean_Object(
                  rootT, true, Instance(ids::kMethod_PalvoEngine_Component_GetComponentInChildren_Boolean_CallProbe))),
              probe);
    EXPECT_EQ(PalvoEngine_GameObject_GetComponentInChildren_0_Object(rootGo, Instance(ids::kMethod_PalvoEngine_GameObject_GetComponentInChildren_0_CallProbe)), nullptr);
    EXPECT_EQ(reinterpret_cast<KovraObject*>(PalvoEngine_GameObject_GetComponentInChildren_Boolean_Object(
                  rootGo, true, Instance(ids::kMethod_PalvoEngine_GameObject_GetComponentInChildren_Boolean_CallProbe))),
              probe);
    // The receiver's own object has the probe, but it is inactive and this form has no flag to
    // include it.
    EXPECT_EQ(PalvoEngine_Component_GetComponentInParent_Object(childT, Instance(ids::kMethod_PalvoEngine_Component_GetComponentInParent_CallProbe)), nullptr);
    // Nothing but the active state changes before the same call is repeated, and now the probe is
    // found.
    child->SetActive(true);
    EXPECT_EQ(reinterpret_cast<KovraObject*>(
                  PalvoEngine_Component_GetComponentInParent_Object(childT, Instance(ids::kMethod_PalvoEngine_Component_GetComponentInParent_CallProbe))),
              probe);
}

// Every form reads the game object first: a destroyed one raises before anything is searched.
TEST_F(QueryForms, FormsOnADestroyedObjectRaiseANullReference)
{
    Palvo::GameObject* go = NewGameObject("Gone");
    // Wrappers and list are made while the object is alive. After the destruction go must not be
    // touched any more; the wrappers remain as managed objects without a native one behind them.
    auto* transform = Wrapper<PalvoEngine_Component>(go->FindTransform());
    auto* wrapper = Wrapper<PalvoEngine_GameObject>(go);
    ObjectList* list = NewList(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Transform, nullptr);
    DestroyObjectImmediate(go);
    namespace ids = kovra::ids;
    // The calls are stored as functions so that each runs inside RaisedBy, which catches its
    // exception. Queries returning arrays, filling lists or finding one component are mixed with
    // message forms, on both kinds of receiver.
    const std::function<void()> calls[] = {
        [&] { PalvoEngine_Component_GetComponentsInChildren_0_Object(transform, Instance(ids::kMethod_PalvoEngine_Component_GetComponentsInChildren_0_Transform)); },
        [&] { PalvoEngine_Component_GetComponentsInChildren_List_1_T__Object(transform, list, Instance(ids::kMethod_PalvoEngine_Component_GetComponentsInChildren_List_1_T__Transform)); },
        [&] { PalvoEngine_Component_GetComponents_List_1_T__Object(transform, list, Instance(ids::kMethod_PalvoEngine_Component_GetComponents_List_1_T__CallProbe)); },
        [&] { PalvoEngine_Component_GetComponentInParent_Object(transform, Instance(ids::kMethod_PalvoEngine_Component_GetComponentInParent_CallProbe)); },
        [&] { PalvoEngine_GameObject_GetComponents_List_1_T__Object(wrapper, list, Instance(ids::kMethod_PalvoEngine_GameObject_GetComponents_List_1_T__Transform)); },
        [&] { PalvoEngine_GameObject_GetComponentInChildren_0_Object(wrapper, Instance(ids::kMethod_PalvoEngine_GameObject_GetComponentInChildren_0_CallProbe)); },
        [&] { PalvoEngine_Component_SendMessageUpwards_String(transform, Str("Ping"), nullptr); },
        [&] { PalvoEngine_GameObject_SendMessage_String(wrapper, Str("Ping"), nullptr); },
    };
    // The number in the failure text counts from 0 in the order of the table.
    for (size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ(RaisedBy(calls[i]).className, "NullReferenceException") << "call " << i;
}

// Root > Mid > Leaf, each with a CallProbe, messages sent from Mid: upwards reaches Mid and Root,
// a broadcast Mid and Leaf, the game object's own message Mid alone. Without a value the method
// is called without one; without options a receiver is required.
TEST_F(QueryForms, MessageFormsReachTheirReceiversWithTheirValueAndOptions)
{
    Palvo::GameObject* root = NewGameObject("Root");
    Palvo::GameObject* mid = Under("Mid", *root);
    Palvo::GameObject* leaf = Under("Leaf", *mid);
    AddProbe(*root);
    // The sender is the probe's own component on Mid, so the Component forms start from Mid, and
    // Mid itself is among the receivers.
    auto* from = As<PalvoEngine_Component>(AddProbe(*mid));
    AddProbe(*leaf);
    auto* midGo = Wrapper<PalvoEngine_GameObject>(mid);
    // Lines written while the probes were added would otherwise appear in the first case.
    TakeProbeLines();
    auto* ping = Str("Ping");
    auto* takeFloat = Str("TakeFloat");
    auto* nobody = Str("Nobody");
    // The value parameter is an Object, so the float has to be boxed. 2.5 is exact in binary and
    // prints without rounding.
    System_Object* half = reinterpret_cast<System_Object*>(BoxValue(ClassOf(kovra::ids::kType_System_Single), 2.5f));
    // The heard lines are compared in order: upwards from Mid to Root, and downwards from Mid to
    // Leaf.
    struct Case
    {
        const char* what;
        std::function<void()> send;
        Lines heard;
    };
    // The option 1 is DontRequireReceiver and 0 requires one. TakeFloat's line holds the value but
    // no object name, so those cases show how many receivers were reached, while the Ping cases
    // show which ones.
    const Case cases[] = {
        {"SendMessageUpwards(name)", [&] { PalvoEngine_Component_SendMessageUpwards_String(from, ping, nullptr); }, {"Ping Mid", "Ping Root"}},
        {"SendMessageUpwards(name, value)", [&] { PalvoEngine_Component_SendMessageUpwards_String_Object(from, takeFloat, half, nullptr); },
         {"TakeFloat 2.5", "TakeFloat 2.5"}},
        {"SendMessageUpwards(name, options)", [&] { PalvoEngine_Component_SendMessageUpwards_String_SendMessageOptions(from, ping, 1, nullptr); },
         {"Ping Mid", "Ping Root"}},
        {"BroadcastMessage(name)", [&] { PalvoEngine_Component_BroadcastMessage_String(from, ping, nullptr); }, {"Ping Mid", "Ping Leaf"}},
        {"BroadcastMessage(name, value)", [&] { PalvoEngine_Component_BroadcastMessage_String_Object(from, takeFloat, half, nullptr); },
         {"TakeFloat 2.5", "TakeFloat 2.5"}},
        {"BroadcastMessage(name, options)", [&] { PalvoEngine_Component_BroadcastMessage_String_SendMessageOptions(from, ping, 0, nullptr); },
         {"Ping Mid", "Ping Leaf"}},
        {"GameObject.SendMessage(name)", [&] { PalvoEngine_GameObject_SendMessage_String(midGo, ping, nullptr); }, {"Ping Mid"}},
        {"GameObject.SendMessage(name, value)", [&] { PalvoEngine_GameObject_SendMessage_String_Object(midGo, takeFloat, half, nullptr); }, {"TakeFloat 2.5"}},
        {"GameObject.SendMessage(name, options)", [&] { PalvoEngine_GameObject_SendMessage_String_SendMessageOptions(midGo, ping, 1, nullptr); }, {"Ping Mid"}},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so that a logged line is blamed on the case that caused it.
        LoggedLines().clear();
        c.send();
        EXPECT_EQ(TakeProbeLines(), c.heard) << c.what;
        // Probes are present, so requiring a receiver must log nothing; the same goes for a method
        // whose parameter matches the value.
        EXPECT_TRUE(LoggedLines().empty()) << c.what;
    }

    // No receiver: the forms without options require one and log it; DontRequireReceiver is quiet.
    struct Missing
    {
        const char* what;
        std::function<void()> send;
        bool logged;
    };
    const Missing missing[] = {
        {"SendMessageUpwards(name)", [&] { PalvoEngine_Component_SendMessageUpwards_String(from, nobody, nullptr); }, true},
        {"SendMessageUpwards(name, value)", [&] { PalvoEngine_Component_SendMessageUpwards_String_Object(from, nobody, half, nullptr); }, true},
        {"SendMessageUpwards(name, DontRequireReceiver)", [&] { PalvoEngine_Component_SendMessageUpwards_String_SendMessageOptions(from, nobody, 1, nullptr); }, false},
        {"BroadcastMessage(name)", [&] { PalvoEngine_Component_BroadcastMessage_String(from, nobody, nullptr); }, true},
        {"BroadcastMessage(name, DontRequireReceiver)", [&] { PalvoEngine_Component_BroadcastMessage_String_SendMessageOptions(from, nobody, 1, nullptr); }, false},
        {"GameObject.SendMessage(name, value)", [&] { PalvoEngine_GameObject_SendMessage_String_Object(midGo, nobody, half, nullptr); }, true},
        {"GameObject.SendMessage(name, DontRequireReceiver)", [&] { PalvoEngine_GameObject_SendMessage_String_SendMessageOptions(midGo, nobody, 1, nullptr); }, false},
    };
    for (const Missing& m : missing)
    {
        LoggedLines().clear();
        m.send();
        // Neither probe may react to the unknown name, whichever direction the message takes.
        EXPECT_TRUE(TakeProbeLines().empty()) << m.what;
        // Works in both directions: the message must be there where logged is true and must be
        // absent where it is false.
        EXPECT_EQ(Logged("SendMessage Nobody has no receiver!"), m.logged) << m.what;
    }
}
}
