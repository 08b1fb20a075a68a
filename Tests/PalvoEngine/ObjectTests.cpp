// Object, Component and GameObject as scripts use them: the null rules of destroyed objects,
// equality of wrappers, generic component queries, the components query's flags and the checks
// made before the engine is called.
#include <gtest/gtest.h>

#include <vector>

#include "KovraSet/InternalCalls.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/InternalCalls.h"

namespace
{
using namespace kovra::vm::translated;
using EngineObjects = EngineApiTest;

// The bodies ending in _Object are shared between type arguments; the method record passed as
// their last argument says which T is meant. Passing the record for GetComponent of Transform, for
// instance, makes PalvoEngine_GameObject_GetComponent_Object look for a Transform.
const KovraMethodInfo* Generic(uint32_t usage)
{
    return MethodOf(usage);
}

TEST_F(EngineObjects, ADestroyedObjectEqualsNullIsFalseKeepsItsIdAndRefusesItsName)
{
    Palvo::GameObject* go = NewGameObject("Doomed");
    auto* doomed = Wrapper<PalvoEngine_Object>(go);
    auto* live = Wrapper<PalvoEngine_Object>(NewGameObject("Doomed"));
    // Read while the engine object still exists; after the destroy call go must not be
    // dereferenced, and only the managed wrapper remains usable.
    const int32_t id = go->GetInstanceID();
    DestroyObjectImmediate(go);

    EXPECT_TRUE(PalvoEngine_Object_op_Equality(doomed, nullptr, nullptr));
    EXPECT_TRUE(PalvoEngine_Object_op_Equality(nullptr, doomed, nullptr));
    EXPECT_FALSE(PalvoEngine_Object_op_Inequality(doomed, nullptr, nullptr));
    EXPECT_FALSE(PalvoEngine_Object_op_Implicit(doomed, nullptr));
    EXPECT_FALSE(PalvoEngine_Object_op_Implicit(nullptr, nullptr));
    EXPECT_TRUE(PalvoEngine_Object_op_Implicit(live, nullptr));
    EXPECT_EQ(PalvoEngine_Object_GetInstanceID(doomed, nullptr), id);
    EXPECT_EQ(PalvoEngine_Object_GetHashCode(doomed, nullptr), id);
    // Both objects are named "Doomed", and the live one is not null, so neither the name nor the
    // null rule makes them equal.
    EXPECT_FALSE(PalvoEngine_Object_op_Equality(doomed, live, nullptr));
    EXPECT_TRUE(PalvoEngine_Object_op_Equality(nullptr, nullptr, nullptr));
    // The ID can still be answered for a destroyed object, but the name cannot, so the same
    // wrapper gives a value above and an exception here.
    const Raised name = RaisedBy([&] { PalvoEngine_Object_get_name(doomed, nullptr); });
    EXPECT_EQ(name.className, "NullReferenceException");
    // A reference that is really null differs from a destroyed object: there is no wrapper to take
    // an ID from, so even this call raises.
    EXPECT_EQ(RaisedBy([] { PalvoEngine_Object_GetInstanceID(nullptr, nullptr); }).className, "NullReferenceException");
}

TEST_F(EngineObjects, TwoWrappersOfOneObjectAreEqualAndHashAlike)
{
    Palvo::GameObject* go = NewGameObject("Twin");
    auto* first = Wrapper<PalvoEngine_Object>(go);
    // A second managed object bound to the same engine object.
    auto* second = As<PalvoEngine_Object>(NewObject(kovra::ids::kType_PalvoEngine_GameObject));
    // ID and engine pointer are copied by hand, giving two distinct managed references for one
    // engine object. Comparing references alone would call them different.
    second->m_InstanceID = first->m_InstanceID;
    second->m_CachedPtr = first->m_CachedPtr;
    // Shares the name "Twin" but is a separate engine object, so equality by name would show up as
    // a failure.
    auto* other = Wrapper<PalvoEngine_Object>(NewGameObject("Twin"));

    EXPECT_TRUE(PalvoEngine_Object_op_Equality(first, second, nullptr));
    EXPECT_TRUE(PalvoEngine_Object_Equals(first, reinterpret_cast<System_Object*>(second), nullptr));
    EXPECT_EQ(PalvoEngine_Object_GetHashCode(first, nullptr), PalvoEngine_Object_GetHashCode(second, nullptr));
    EXPECT_FALSE(PalvoEngine_Object_op_Equality(first, other, nullptr));
    // Anything that is not an engine object counts as null.
    System_Object* text = reinterpret_cast<System_Object*>(Str("Twin"));
    EXPECT_FALSE(PalvoEngine_Object_Equals(first, text, nullptr));
    DestroyObjectImmediate(go);
    // The same call as before the destruction now gives the opposite answer: the text still counts
    // as null, and now first does too.
    EXPECT_TRUE(PalvoEngine_Object_Equals(first, text, nullptr));
}

TEST_F(EngineObjects, GenericGetComponentFindsTheComponentAndRaisesOnADestroyedObject)
{
    Palvo::GameObject* go = NewGameObject("Holder");
    auto* wrapper = Wrapper<PalvoEngine_GameObject>(go);
    System_Object* found = PalvoEngine_GameObject_GetComponent_Object(wrapper, Generic(kovra::ids::kMethod_PalvoEngine_GameObject_GetComponent_Transform));
    // Compares references, so the query has to return the very wrapper already bound to the
    // transform, not a second one for it.
    EXPECT_EQ(found, reinterpret_cast<System_Object*>(Wrapper<PalvoEngine_Transform>(go->FindTransform())));
    auto* transform = Wrapper<PalvoEngine_Component>(go->FindTransform());
    EXPECT_EQ(PalvoEngine_Component_GetComponent_Object(transform, Generic(kovra::ids::kMethod_PalvoEngine_Component_GetComponent_Transform)), found);

    DestroyObjectImmediate(go);
    EXPECT_EQ(RaisedBy([&] {
                  PalvoEngine_GameObject_GetComponent_Object(wrapper, Generic(kovra::ids::kMethod_PalvoEngine_GameObject_GetComponent_Transform));
              }).className,
              "NullReferenceException");
    // The engine's fast path, given a record of this frame: the result slot stays null.
    auto fastPath = reinterpret_cast<kovra::icalls::PalvoEngine_GameObject_GetComponentFastPath_ftn>(
        kovra::vm::InternalCalls::Resolve("PalvoEngine.GameObject::GetComponentFastPath"));
    ASSERT_NE(fastPath, nullptr);
    // The field order matters. The call receives the address of slot, and the result belongs one
    // pointer before that address, which is where result lies.
    struct
    {
        System_Object* result;
        void* slot;
    } record = {nullptr, nullptr};
    System_Type* type = reinterpret_cast<System_Type*>(ScriptingClassGetTypeObject(FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "Transform")));
    EXPECT_EQ(RaisedBy([&] { fastPath(wrapper, type, reinterpret_cast<intptr_t>(&record.slot)); }).className, "NullReferenceException");
    EXPECT_EQ(record.result, nullptr);
}

// Root (active) > Child (inactive): what each query of the flag table sees.
TEST_F(EngineObjects, ComponentQueriesFollowTheirFlags)
{
    Palvo::GameObject* root = NewGameObject("Root");
    Palvo::GameObject* child = NewGameObject("Child");
    static_cast<Transform*>(child->FindTransform())->SetParent(static_cast<Transform*>(root->FindTransform()));
    // Done after parenting and on the child alone, so the root stays active and the two objects
    // differ in just this state.
    child->SetActive(false);
    auto* rootWrapper = Wrapper<PalvoEngine_GameObject>(root);
    auto* childWrapper = Wrapper<PalvoEngine_GameObject>(child);
    auto* rootTransform = Wrapper<KovraObject>(root->FindTransform());
    auto* childTransform = Wrapper<KovraObject>(child->FindTransform());
    System_Type* type = reinterpret_cast<System_Type*>(ScriptingClassGetTypeObject(FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "Transform")));
    KovraClass* transformClass = ClassOf(kovra::ids::kType_PalvoEngine_Transform);
    KovraClass* componentClass = ClassOf(kovra::ids::kType_PalvoEngine_Component);

    // A null array comes out as an empty list, so this helper cannot tell the two apart; the loop
    // below checks for null separately.
    auto items = [](KovraArray* array) {
        std::vector<KovraObject*> out;
        for (uint32_t i = 0; array && i < array->length; ++i) out.push_back(LoadElement<KovraObject*>(array, i));
        return out;
    };
    using List = std::vector<KovraObject*>;
    // The element field holds the expected element class of the returned array: Component for
    // queries given a System.Type, even when that type is Transform, and Transform itself for the
    // generic ones.
    struct Case
    {
        const char* what;
        KovraArray* result;
        List expected;
        KovraClass* element;
    };
    // The queries run while this table is built, before the first check. Lists are compared in
    // order: downwards the root comes before the child, upwards the child comes before the root.
    // With active only, the upward query from the inactive child drops the child and keeps the
    // root, leaving one entry.
    const Case cases[] = {
        {"components of the inactive child", PalvoEngine_GameObject_GetComponents_Type(childWrapper, type, nullptr), {childTransform}, componentClass},
        {"in children, active only", PalvoEngine_GameObject_GetComponentsInChildren_Type_Boolean(rootWrapper, type, false, nullptr), {rootTransform}, componentClass},
        {"in children, inactive too", PalvoEngine_GameObject_GetComponentsInChildren_Type_Boolean(rootWrapper, type, true, nullptr),
         {rootTransform, childTransform}, componentClass},
        {"in parents, active only", PalvoEngine_GameObject_GetComponentsInParent_Type_Boolean(childWrapper, type, false, nullptr), {rootTransform}, componentClass},
        {"in parents, inactive too", PalvoEngine_GameObject_GetComponentsInParent_Type_Boolean(childWrapper, type, true, nullptr), {childTransform, rootTransform},
         componentClass},
        {"generic, array of T", PalvoEngine_GameObject_GetComponents_0_Object(childWrapper, Generic(kovra::ids::kMethod_PalvoEngine_GameObject_GetComponents_0_Transform)),
         {childTransform}, transformClass},
        {"generic in children, inactive too",
         PalvoEngine_GameObject_GetComponentsInChildren_Boolean_Object(rootWrapper, true, Generic(kovra::ids::kMethod_PalvoEngine_GameObject_GetComponentsInChildren_Boolean_Transform)),
         {rootTransform, childTransform}, transformClass},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(items(c.result), c.expected) << c.what;
        // Has to precede the next line, which reads the array's class through the pointer.
        ASSERT_NE(c.result, nullptr) << c.what;
        EXPECT_EQ(c.result->klass, kovra::vm::Class::GetArrayClass(c.element, 1)) << c.what;
    }
    // The single lookup upwards skips the inactive child itself.
    EXPECT_EQ(reinterpret_cast<KovraObject*>(PalvoEngine_GameObject_GetComponentInParent(childWrapper, type, nullptr)), rootTransform);
}

TEST_F(EngineObjects, InstantiateRefusesNullBeforeTheEngineButPassesADestroyedObjectOn)
{
    // Three overloads are tried with null, and the later two are compared with this first text, so
    // they must raise the same exception with the same message.
    const Raised plain = RaisedBy([] { PalvoEngine_Object_Instantiate_Object_2(nullptr, nullptr); });
    EXPECT_EQ(plain.Text(), "ArgumentException: The Object you want to instantiate is null.");
    const Raised placed = RaisedBy([] { PalvoEngine_Object_Instantiate_Object_Vector3_Quaternion(nullptr, {1, 2, 3}, {0, 0, 0, 1}, nullptr); });
    EXPECT_EQ(placed.Text(), plain.Text());
    const Raised generic = RaisedBy([] { PalvoEngine_Object_Instantiate_Object(nullptr, Generic(kovra::ids::kMethod_PalvoEngine_Object_Instantiate_GameObject)); });
    EXPECT_EQ(generic.Text(), plain.Text());

    // A destroyed source passes the check; the engine's own call refuses it.
    Palvo::GameObject* go = NewGameObject("Gone");
    auto* wrapper = Wrapper<PalvoEngine_Object>(go);
    DestroyObjectImmediate(go);
    // The wrapper is a non-null reference, so the exception class tells who refused:
    // ArgumentException would come from the null check, NullReferenceException comes from the
    // engine call behind it.
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Object_Instantiate_Object_2(wrapper, nullptr); }).className, "NullReferenceException");

    // A live one is cloned at the given place.
    auto* source = Wrapper<PalvoEngine_Object>(NewGameObject("Cube"));
    // The rotation is the identity, and the coordinates are exact in binary floating point, which
    // lets the position be compared below without a tolerance.
    auto* clone = PalvoEngine_Object_Instantiate_Object_Vector3_Quaternion(source, {1.5f, 0.5f, -1.5f}, {0, 0, 0, 1}, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Text(PalvoEngine_Object_get_name(clone, nullptr)), "Cube(Clone)");
    PalvoEngine_Vector3 at = PalvoEngine_Transform_get_position(
        PalvoEngine_GameObject_get_transform(As<PalvoEngine_GameObject>(clone), nullptr), nullptr);
    EXPECT_EQ(at.x, 1.5f);
    EXPECT_EQ(at.y, 0.5f);
    EXPECT_EQ(at.z, -1.5f);
}

// The type argument, Probe, is not a component. The call reports this through the log and a null
// result, not through an exception.
TEST_F(EngineObjects, AddComponentOfATypeThatIsNoComponentGivesNull)
{
    auto* wrapper = Wrapper<PalvoEngine_GameObject>(NewGameObject("Host"));
    System_Object* added = PalvoEngine_GameObject_AddComponent_Object(wrapper, Generic(kovra::ids::kMethod_PalvoEngine_GameObject_AddComponent_Probe));
    EXPECT_EQ(added, nullptr);
    EXPECT_TRUE(Logged("AddComponent asking for"));
}

TEST_F(EngineObjects, FindersAndTheTypeListConstructor)
{
    NewGameObject("Found");
    KovraArray* transforms = PalvoEngine_Object_FindObjectsOfType_Object(Generic(kovra::ids::kMethod_PalvoEngine_Object_FindObjectsOfType_Transform));
    ASSERT_NE(transforms, nullptr);
    EXPECT_EQ(transforms->klass, kovra::vm::Class::GetArrayClass(ClassOf(kovra::ids::kType_PalvoEngine_Transform), 1));
    // A lower bound, because the search is not limited to the object made here and may find other
    // transforms.
    EXPECT_GE(transforms->length, 1u);
    // No camera exists: null, not an exception.
    EXPECT_EQ(PalvoEngine_Object_FindObjectOfType_Object(Generic(kovra::ids::kMethod_PalvoEngine_Object_FindObjectOfType_Camera)), nullptr);

    // A null type list raises after the object exists.
    auto* made = As<PalvoEngine_GameObject>(NewObject(kovra::ids::kType_PalvoEngine_GameObject));
    // The constructor is called by hand on an object that NewObject made, with null as its type
    // list. The two checks after it show how far it got before raising: the wrapper already counts
    // as a live engine object and carries the name "Listed", so the exception does not undo the
    // creation.
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_GameObject__ctor_String_Type__(made, Str("Listed"), nullptr, nullptr); }).className, "NullReferenceException");
    EXPECT_TRUE(PalvoEngine_Object_op_Implicit(made, nullptr));
    EXPECT_EQ(Text(PalvoEngine_Object_get_name(made, nullptr)), "Listed");
}
}
