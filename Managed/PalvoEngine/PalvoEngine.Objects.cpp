// Hand-written translated code of Object, Component and GameObject: null and equality rules that
// read the two managed fields only, creation, cloning, finding and component queries. Generic
// queries have one shared body for every reference type; T comes from the generic context.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

namespace palvo_objects
{
// typeof(T): the type object of the generic context's type record.
System_Type* ContextTypeObject(const KovraMethodInfo* method, int32_t entry)
{
    // The entry index selects a type record in the method's generic context, so it must be one of
    // the kContext ids made for that same method. The record travels as an integer handle, and the
    // runtime turns it into the type object.
    return System_Type_FromTypeRecord(reinterpret_cast<intptr_t>(MethodContext<const KovraType>(method, entry)),
                                      MethodOf(kovra::ids::kMethod_System_Type_FromTypeRecord));
}

// Used when one generic method calls another. The callee needs a method info that carries its own
// T, and that comes from an entry in the caller's context. MethodOf with a plain id is used here
// for the non-generic callees.
const KovraMethodInfo* ContextMethod(const KovraMethodInfo* method, int32_t entry)
{
    return MethodContext<const KovraMethodInfo>(method, entry);
}

// Shared first step of the Component methods that forward to their game object. Both the component
// and the game object it returns are null-checked, so a caller can pass the result straight on
// without a test of its own.
PalvoEngine_GameObject* GameObjectOf(PalvoEngine_Component* component)
{
    // NullCheck has to wrap the component before the getter runs, otherwise a null reference would
    // reach the getter.
    PalvoEngine_GameObject* go = PalvoEngine_Component_get_gameObject(NullCheck(component), MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_gameObject));
    return NullCheck(go);
}

// The components query: flags 1-4 (typed result, recursive, include inactive, upwards), then the
// list to fill (null: a new array is the result).
KovraArray* Query(PalvoEngine_GameObject* go, System_Type* type, bool typed, bool recursive, bool includeInactive, bool upwards,
                  System_Object* list = nullptr)
{
    // The four flags are positional bools, so a swapped pair still compiles and silently asks a
    // different question. For example (false, true, x, true) is an untyped search up the parents,
    // while (false, true, x, false) searches the children.
    System_Object* found = PalvoEngine_GameObject_GetComponentsInternal(NullCheck(go), type, typed, recursive, includeInactive, upwards, list,
                                                                        MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_GetComponentsInternal));
    // This reinterpretation checks nothing. Callers that return the array pass it through
    // CastClass first, and callers that supplied a list drop the return value.
    return reinterpret_cast<KovraArray*>(found);
}

// The untyped results are arrays of components.
KovraArray* AsComponentArray(KovraArray* found)
{
    // The class asked for is the array class of Component, not the element class, so one check
    // covers the whole array and nothing is copied.
    return CastClass<KovraArray>(reinterpret_cast<KovraObject*>(found), ClassOf(kovra::ids::kType_PalvoEngine_Component_Array));
}

System_Object* AsList(System_Collections_Generic_List_1_System_Object* list)
{
    // The pointer stays the same and no list is created, so what the engine writes lands in the
    // list the caller holds.
    return reinterpret_cast<System_Object*>(list);
}

// Two slots in the caller's frame: the result, then the slot whose address the engine steps back from.
template<class Owner, class FastPath>
System_Object* FastGetComponent(Owner* self, System_Type* type, FastPath fastPath, uint32_t methodUsage)
{
    // The field order is part of the contract. With 8-byte pointers result is at offset 0 and slot
    // at offset 8, so one pointer back from the address of slot is result. Reordering the fields
    // or putting another between them would send the write to the wrong place.
    struct
    {
        System_Object* result;
        void* slot;
    } record = {nullptr, nullptr};
    // The address handed over is that of slot, not of result. The null check on self runs here,
    // after the caller has already resolved the type object.
    fastPath(NullCheck(self), type, reinterpret_cast<intptr_t>(&record.slot), MethodOf(methodUsage));
    // Nothing here writes result after its initialisation, so it is still null if the fast path
    // stores no component. The value is returned without a class check, unlike the lookups that
    // end in CastClass.
    return record.result;
}
}

using namespace palvo_objects;

// ---- Object ---------------------------------------------------------------------------------------

bool PalvoEngine_Object_Equals(PalvoEngine_Object* __this, System_Object* other, const KovraMethodInfo*)
{
    // IsInstance gives null for an object of another class as well as for a null reference, so
    // both cases reach the comparison as null.
    auto* that = reinterpret_cast<PalvoEngine_Object*>(IsInstance(reinterpret_cast<KovraObject*>(other), ClassOf(kovra::ids::kType_PalvoEngine_Object)));
    return PalvoEngine_Object_CompareBaseObjects(NullCheck(__this), that, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_CompareBaseObjects));
}

// The hash is the instance id itself, the same number GetInstanceID returns. Reading it takes one
// managed field and no engine call, so it does not depend on the native side still existing.
int32_t PalvoEngine_Object_GetHashCode(PalvoEngine_Object* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_InstanceID;
}

int32_t PalvoEngine_Object_GetInstanceID(PalvoEngine_Object* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_InstanceID;
}

// Returns the native address as a plain integer. Zero is the value IsNativeObjectAlive takes to
// mean that no native object stands behind the wrapper.
intptr_t PalvoEngine_Object_GetCachedPtr(PalvoEngine_Object* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_CachedPtr;
}

// Null is not an accepted argument here, because NullCheck raises on it. Code that may hold a null
// reference has to test that first, as op_Implicit does.
bool PalvoEngine_Object_IsNativeObjectAlive(PalvoEngine_Object* o, const KovraMethodInfo*)
{
    return PalvoEngine_Object_GetCachedPtr(NullCheck(o), MethodOf(kovra::ids::kMethod_PalvoEngine_Object_GetCachedPtr)) != 0;
}

bool PalvoEngine_Object_CompareBaseObjects_OutOfLine(PalvoEngine_Object* lhs, PalvoEngine_Object* rhs, const KovraMethodInfo*)
{
    // This function and the two operators below share SameObject, so the equality rule lives in
    // one place and a change there affects all three together.
    return palvo_objects::SameObject(lhs, rhs);
}

bool PalvoEngine_Object_op_Equality_OutOfLine(PalvoEngine_Object* x, PalvoEngine_Object* y, const KovraMethodInfo*)
{
    return palvo_objects::SameObject(x, y);
}

bool PalvoEngine_Object_op_Inequality_OutOfLine(PalvoEngine_Object* x, PalvoEngine_Object* y, const KovraMethodInfo*)
{
    // Written as the exact negation of the equality helper, so for one pair of arguments the two
    // operators cannot both be true or both be false.
    return !palvo_objects::SameObject(x, y);
}

bool PalvoEngine_Object_op_Implicit(PalvoEngine_Object* exists, const KovraMethodInfo*)
{
    // The order of the two tests matters, since the alive test raises on null. A null reference
    // gives false by short circuit, a wrapper with cached pointer 0 gives false from the second
    // test, and one with a non-zero pointer gives true.
    return exists && PalvoEngine_Object_IsNativeObjectAlive(exists, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_IsNativeObjectAlive));
}

// A destroyed object passes: only a null reference is refused.
void PalvoEngine_Object_CheckNullArgument(System_Object* arg, System_String* message, const KovraMethodInfo*)
{
    // The normal path ends here, before anything is allocated. The exception object is built for a
    // null argument alone.
    if (arg) return;
    auto* e = As<System_ArgumentException>(NewObject(kovra::ids::kType_System_ArgumentException));
    // The second string of this ArgumentException constructor is the parameter name. It is passed
    // as null, so the exception carries the message without naming a parameter.
    System_ArgumentException__ctor_String_String(e, message, nullptr, MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_String_String));
    // The Instantiate methods go on to use their original right after this check, so they rely on
    // Raise leaving by exception and not returning for a null argument.
    Raise(reinterpret_cast<KovraObject*>(e));
}

PalvoEngine_Object* PalvoEngine_Object_Instantiate_Object_Vector3_Quaternion(PalvoEngine_Object* original, PalvoEngine_Vector3 position,
                                                                            PalvoEngine_Quaternion rotation, const KovraMethodInfo*)
{
    // The check has to come before the engine call. A null original then surfaces as an
    // ArgumentException with the literal's message, and does not get as far as the instantiate
    // call.
    PalvoEngine_Object_CheckNullArgument(original, As<System_String>(Literal(kovra::ids::kLiteral_InstantiateNull)),
                                         MethodOf(kovra::ids::kMethod_PalvoEngine_Object_CheckNullArgument));
    // The clone is returned as the base Object type with no cast, so a caller that wants a more
    // specific type has to convert it.
    return PalvoEngine_Object_Internal_InstantiateSingle(original, position, rotation, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_Internal_InstantiateSingle));
}

PalvoEngine_Object* PalvoEngine_Object_Instantiate_Object_2(PalvoEngine_Object* original, const KovraMethodInfo*)
{
    PalvoEngine_Object_CheckNullArgument(original, As<System_String>(Literal(kovra::ids::kLiteral_InstantiateNull)),
                                         MethodOf(kovra::ids::kMethod_PalvoEngine_Object_CheckNullArgument));
    // With no position or rotation to hand over, this form uses the clone call that takes the
    // original alone, not a default pose with Internal_InstantiateSingle.
    return PalvoEngine_Object_Internal_CloneSingle(original, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_Internal_CloneSingle));
}

void PalvoEngine_Object_Destroy_Object(PalvoEngine_Object* obj, const KovraMethodInfo*)
{
    // No null test is made here. A null obj is passed on as it is, and the overload with the float
    // argument decides what to do with it.
    PalvoEngine_Object_Destroy_Object_Single(obj, 0.0f, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_Destroy_Object_Single));
}

void PalvoEngine_Object_DestroyImmediate_Object(PalvoEngine_Object* obj, const KovraMethodInfo*)
{
    // The explicit false selects the default of the two-argument form. Code that needs true has to
    // call that form directly.
    PalvoEngine_Object_DestroyImmediate_Object_Boolean(obj, false, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_DestroyImmediate_Object_Boolean));
}

void PalvoEngine_Object_DestroyObject_Object(PalvoEngine_Object* obj, const KovraMethodInfo*)
{
    // DestroyObject keeps its own chain to its own two-argument overload and does not go through
    // Destroy, so a change to one does not carry over to the other.
    PalvoEngine_Object_DestroyObject_Object_Single(obj, 0.0f, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_DestroyObject_Object_Single));
}

// Runs the full search for the type and keeps the first entry, so it costs as much as
// FindObjectsOfType. Which object comes first depends on the order of that array, and nothing here
// sorts it.
PalvoEngine_Object* PalvoEngine_Object_FindObjectOfType_Type(System_Type* type, const KovraMethodInfo*)
{
    KovraArray* found = PalvoEngine_Object_FindObjectsOfType_Type(type, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_FindObjectsOfType_Type));
    // Both a null array and an empty one give null. The length test must come before LoadElement,
    // because index 0 does not exist in an empty array. With three matches, element 0 is returned
    // and the other two are ignored.
    return found && found->length > 0 ? LoadElement<PalvoEngine_Object*>(found, 0) : nullptr;
}

// The generic form takes and returns System_Object because one body serves all reference types.
// The real T shows up only in the final cast, through the method's context.
System_Object* PalvoEngine_Object_Instantiate_Object(System_Object* original, const KovraMethodInfo* method)
{
    PalvoEngine_Object_CheckNullArgument(original, As<System_String>(Literal(kovra::ids::kLiteral_InstantiateNull)),
                                         MethodOf(kovra::ids::kMethod_PalvoEngine_Object_CheckNullArgument));
    // The original is reinterpreted as an engine object without a class check, so T has to be a
    // type derived from PalvoEngine_Object for this call to be valid.
    PalvoEngine_Object* clone = PalvoEngine_Object_Internal_CloneSingle(reinterpret_cast<PalvoEngine_Object*>(original),
                                                                        MethodOf(kovra::ids::kMethod_PalvoEngine_Object_Internal_CloneSingle));
    // The clone comes back typed as the base Object, and this cast checks it against the class
    // recorded for T before it is handed out.
    return CastClass<System_Object>(reinterpret_cast<KovraObject*>(clone), MethodContext(method, kovra::ids::kContext_PalvoEngine_Object_Instantiate_T_Result));
}

// Works in two steps: an untyped search by type object, then a copy into an array whose element
// class is T. The method's context supplies one entry for each step.
KovraArray* PalvoEngine_Object_FindObjectsOfType_Object(const KovraMethodInfo* method)
{
    System_Type* type = ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_Object_FindObjectsOfType_0_Searched);
    KovraArray* found = PalvoEngine_Object_FindObjectsOfType_Type(type, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_FindObjectsOfType_Type));
    // The cast helper reads its element class from the method info it receives, so it must be
    // given the entry prepared for it. Passing this method's own info would make it look up its
    // entry in the wrong context.
    return PalvoEngine_Object_CastObjectArray_Object(found, MethodContext<const KovraMethodInfo>(method, kovra::ids::kContext_PalvoEngine_Object_FindObjectsOfType_0_Cast));
}

System_Object* PalvoEngine_Object_FindObjectOfType_Object(const KovraMethodInfo* method)
{
    // The searched type and the result class are separate context entries, because one becomes a
    // type object for the search and the other a class for the cast.
    System_Type* type = ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_Object_FindObjectOfType_0_Searched);
    PalvoEngine_Object* found = PalvoEngine_Object_FindObjectOfType_Type(type, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_FindObjectOfType_Type));
    return CastClass<System_Object>(reinterpret_cast<KovraObject*>(found), MethodContext(method, kovra::ids::kContext_PalvoEngine_Object_FindObjectOfType_0_Result));
}

// Builds a new array of the same length and order and leaves the input array untouched. The result
// holds the same object references, not clones. An empty input gives a new empty array, while a
// null input gives null.
KovraArray* PalvoEngine_Object_CastObjectArray_Object(KovraArray* objects, const KovraMethodInfo* method)
{
    if (!objects) return nullptr;
    KovraClass* element = MethodContext(method, kovra::ids::kContext_PalvoEngine_Object_CastObjectArray_Element);
    // The array length is unsigned while NewArray takes a signed count, hence the conversion. The
    // class passed is that of one element, not of the array.
    KovraArray* result = NewArray(element, int32_t(objects->length));
    // Elements are cast one at a time, so a wrong one stops the copy at its index. With the bad
    // object at index 2, entries 0 and 1 are already stored, but the partial array never reaches
    // the caller.
    for (uint32_t i = 0; i < objects->length; ++i)
        StoreReference(result, i, CastClass(LoadElement<KovraObject*>(objects, i), element));
    return result;
}

// ---- Component ------------------------------------------------------------------------------------

PalvoEngine_Component* PalvoEngine_Component_GetComponent_Type(PalvoEngine_Component* __this, System_Type* type, const KovraMethodInfo*)
{
    // A null component raises inside GameObjectOf, before the lookup by type starts.
    return PalvoEngine_GameObject_GetComponent_Type(GameObjectOf(__this), type, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_GetComponent_Type));
}

System_Object* PalvoEngine_Component_GetComponent_Object(PalvoEngine_Component* __this, const KovraMethodInfo* method)
{
    // Unlike the overload that takes a type, this one hands the component itself to its own fast
    // path and does not fetch the game object first. The type object is resolved before the
    // component is null-checked.
    return FastGetComponent(__this, ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_Component_GetComponent_0_Searched),
                            &PalvoEngine_Component_GetComponentFastPath, kovra::ids::kMethod_PalvoEngine_Component_GetComponentFastPath);
}

PalvoEngine_Component* PalvoEngine_Component_GetComponentInChildren_Type(PalvoEngine_Component* __this, System_Type* t, const KovraMethodInfo*)
{
    // The short form leaves inactive objects out by passing false. It goes through the Component
    // overload, which does the null check on the way to the game object.
    return PalvoEngine_Component_GetComponentInChildren_Type_Boolean(__this, t, false, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponentInChildren_Type_Boolean));
}

PalvoEngine_Component* PalvoEngine_Component_GetComponentInChildren_Type_Boolean(PalvoEngine_Component* __this, System_Type* t, bool includeInactive, const KovraMethodInfo*)
{
    return PalvoEngine_GameObject_GetComponentInChildren_Type_Boolean(GameObjectOf(__this), t, includeInactive,
                                                                  MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_GetComponentInChildren_Type_Boolean));
}

PalvoEngine_Component* PalvoEngine_Component_GetComponentInParent_Type(PalvoEngine_Component* __this, System_Type* t, const KovraMethodInfo*)
{
    // There is no includeInactive choice on this path, unlike the plural GetComponentsInParent,
    // which has an overload for it.
    return PalvoEngine_GameObject_GetComponentInParent(GameObjectOf(__this), t, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_GetComponentInParent));
}

KovraArray* PalvoEngine_Component_GetComponents_Type(PalvoEngine_Component* __this, System_Type* type, const KovraMethodInfo*)
{
    // This ends in a query that passes true for include inactive. The short children and parent
    // forms below pass false, so the default differs between the families.
    return PalvoEngine_GameObject_GetComponents_Type(GameObjectOf(__this), type, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_GetComponents_Type));
}

KovraArray* PalvoEngine_Component_GetComponentsInChildren_Type(PalvoEngine_Component* __this, System_Type* t, const KovraMethodInfo*)
{
    return PalvoEngine_Component_GetComponentsInChildren_Type_Boolean(__this, t, false, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponentsInChildren_Type_Boolean));
}

KovraArray* PalvoEngine_Component_GetComponentsInChildren_Type_Boolean(PalvoEngine_Component* __this, System_Type* t, bool includeInactive, const KovraMethodInfo*)
{
    // The flag is passed through unchanged. The search direction is fixed by the GameObject
    // method, which asks for a recursive search that does not go upwards.
    return PalvoEngine_GameObject_GetComponentsInChildren_Type_Boolean(GameObjectOf(__this), t, includeInactive,
                                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_GetComponentsInChildren_Type_Boolean));
}

KovraArray* PalvoEngine_Component_GetComponentsInParent_Type(PalvoEngine_Component* __this, System_Type* t, const KovraMethodInfo*)
{
    return PalvoEngine_Component_GetComponentsInParent_Type_Boolean(__this, t, false, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponentsInParent_Type_Boolean));
}

KovraArray* PalvoEngine_Component_GetComponentsInParent_Type_Boolean(PalvoEngine_Component* __this, System_Type* t, bool includeInactive, const KovraMethodInfo*)
{
    // Same shape as the children form, and the difference lies in the GameObject method chosen,
    // which sets the upwards flag as well as the recursive one.
    return PalvoEngine_GameObject_GetComponentsInParent_Type_Boolean(GameObjectOf(__this), t, includeInactive,
                                                                     MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_GetComponentsInParent_Type_Boolean));
}

System_String* PalvoEngine_Component_get_tag(PalvoEngine_Component* __this, const KovraMethodInfo*)
{
    // The tag is read from the game object and not from the component, so two components on one
    // game object report the same tag.
    return PalvoEngine_GameObject_get_tag(GameObjectOf(__this), MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_get_tag));
}

void PalvoEngine_Component_set_tag(PalvoEngine_Component* __this, System_String* value, const KovraMethodInfo*)
{
    // This writes the game object's tag. Setting it through one component therefore changes what
    // the other components on that object return from get_tag.
    PalvoEngine_GameObject_set_tag(GameObjectOf(__this), value, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_set_tag));
}

void PalvoEngine_Component_SendMessage_String_Object(PalvoEngine_Component* __this, System_String* methodName, System_Object* value, const KovraMethodInfo*)
{
    // The message forms do not fetch the game object or null-check the component here. They fill
    // in the missing arguments and leave the rest to the overload with all three.
    PalvoEngine_Component_SendMessage_String_Object_SendMessageOptions(__this, methodName, value, 0,
                                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Component_SendMessage_String_Object_SendMessageOptions));
}

void PalvoEngine_Component_SendMessage_String(PalvoEngine_Component* __this, System_String* methodName, const KovraMethodInfo*)
{
    // A call without a value arrives exactly like a call with an explicit null value, both as
    // (name, null, 0), so the receiving overload cannot tell them apart.
    PalvoEngine_Component_SendMessage_String_Object_SendMessageOptions(__this, methodName, nullptr, 0,
                                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Component_SendMessage_String_Object_SendMessageOptions));
}

void PalvoEngine_Component_SendMessage_String_SendMessageOptions(PalvoEngine_Component* __this, System_String* methodName, int32_t options, const KovraMethodInfo*)
{
    // The options travel as a plain integer and no range check is made on them here.
    PalvoEngine_Component_SendMessage_String_Object_SendMessageOptions(__this, methodName, nullptr, options,
                                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Component_SendMessage_String_Object_SendMessageOptions));
}

// ---- GameObject -----------------------------------------------------------------------------------

// `new GameObject()` and `new GameObject(name)` make the engine object the wrapper stands for.
void PalvoEngine_GameObject__ctor_0(PalvoEngine_GameObject* __this, const KovraMethodInfo*)
{
    // The managed base constructor runs first, and then the engine object is created for the
    // wrapper. All three GameObject constructors keep this order.
    PalvoEngine_Object__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Object__ctor));
    // A missing name is passed as a null reference and not as an empty string, so the engine call
    // has to choose the name.
    PalvoEngine_GameObject_Internal_CreateGameObject(__this, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_Internal_CreateGameObject));
}

void PalvoEngine_GameObject__ctor_String(PalvoEngine_GameObject* __this, System_String* name, const KovraMethodInfo*)
{
    PalvoEngine_Object__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Object__ctor));
    PalvoEngine_GameObject_Internal_CreateGameObject(__this, name, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_Internal_CreateGameObject));
}

// The object exists before a null list raises.
void PalvoEngine_GameObject__ctor_String_Type__(PalvoEngine_GameObject* __this, System_String* name, KovraArray* components, const KovraMethodInfo*)
{
    PalvoEngine_Object__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Object__ctor));
    PalvoEngine_GameObject_Internal_CreateGameObject(__this, name, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_Internal_CreateGameObject));
    // The place of this check is deliberate in its effect: with a null list the named engine
    // object has already been created when the exception leaves. Moving the check up would change
    // what is left behind after the failure.
    NullCheck(components);
    // Components are added in array order. If adding the one at index 2 raises, those at 0 and 1
    // stay on the object, since nothing here undoes them. A null or repeated type is not filtered
    // out and goes to the engine call as it stands.
    for (uint32_t i = 0; i < components->length; ++i)
        PalvoEngine_GameObject_Internal_AddComponentWithType(__this, LoadElement<System_Type*>(components, i),
                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_Internal_AddComponentWithType));
}

PalvoEngine_Component* PalvoEngine_GameObject_AddComponent_Type(PalvoEngine_GameObject* __this, System_Type* componentType, const KovraMethodInfo*)
{
    // The engine's answer is returned untouched, so a null result is not turned into an exception
    // here.
    return PalvoEngine_GameObject_Internal_AddComponentWithType(NullCheck(__this), componentType, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_Internal_AddComponentWithType));
}

// "as T": a component that is not a T gives null.
System_Object* PalvoEngine_GameObject_AddComponent_Object(PalvoEngine_GameObject* __this, const KovraMethodInfo* method)
{
    // The context holds two entries for T: this one gives the type object for the engine, and the
    // result entry gives the class for the test at the end.
    System_Type* type = ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_GameObject_AddComponent_0_Added);
    PalvoEngine_Component* added = PalvoEngine_GameObject_AddComponent_Type(__this, type, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_AddComponent_Type));
    KovraClass* result = MethodContext(method, kovra::ids::kContext_PalvoEngine_GameObject_AddComponent_0_Result);
    // The component has already been added when this test runs, so a null result does not prove
    // that the object was left unchanged.
    return reinterpret_cast<System_Object*>(IsInstance(reinterpret_cast<KovraObject*>(added), result));
}

System_Object* PalvoEngine_GameObject_GetComponent_Object(PalvoEngine_GameObject* __this, const KovraMethodInfo* method)
{
    // Uses the GameObject fast path with the same two-slot record as the Component version. The
    // function pointer and the method id must name the same method, since the id supplies the
    // method info for the call.
    return FastGetComponent(__this, ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponent_0_Searched),
                            &PalvoEngine_GameObject_GetComponentFastPath, kovra::ids::kMethod_PalvoEngine_GameObject_GetComponentFastPath);
}

KovraArray* PalvoEngine_GameObject_GetComponents_Type(PalvoEngine_GameObject* __this, System_Type* type, const KovraMethodInfo*)
{
    // Flags in order: untyped, this object alone, inactive included, not upwards. The untyped
    // result is then checked as an array of components.
    return AsComponentArray(Query(__this, type, false, false, true, false));
}

KovraArray* PalvoEngine_GameObject_GetComponentsInChildren_Type_Boolean(PalvoEngine_GameObject* __this, System_Type* type, bool includeInactive, const KovraMethodInfo*)
{
    // Recursive without upwards means a walk down through the children. The caller's flag decides
    // about inactive ones.
    return AsComponentArray(Query(__this, type, false, true, includeInactive, false));
}

KovraArray* PalvoEngine_GameObject_GetComponentsInParent_Type_Boolean(PalvoEngine_GameObject* __this, System_Type* type, bool includeInactive, const KovraMethodInfo*)
{
    // Upwards is combined with recursive here, so the two flags together describe the walk through
    // the parents.
    return AsComponentArray(Query(__this, type, false, true, includeInactive, true));
}

KovraArray* PalvoEngine_GameObject_GetComponents_0_Object(PalvoEngine_GameObject* __this, const KovraMethodInfo* method)
{
    // With typed set, the engine is asked for an array of the searched type itself, so no
    // element-by-element copy like the one in CastObjectArray is needed.
    KovraArray* found = Query(__this, ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponents_0_Searched), true, false, true, false);
    // The context entry is the array class for T, so the array is checked as a whole and the same
    // array is returned.
    return CastClass<KovraArray>(reinterpret_cast<KovraObject*>(found), MethodContext(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponents_0_Result));
}

KovraArray* PalvoEngine_GameObject_GetComponentsInChildren_Boolean_Object(PalvoEngine_GameObject* __this, bool includeInactive, const KovraMethodInfo* method)
{
    // Differs from the type overload in the typed flag and in the cast target, which comes from
    // the context and not from the fixed component array class.
    KovraArray* found = Query(__this, ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponentsInChildren_Boolean_Searched), true, true,
                              includeInactive, false);
    return CastClass<KovraArray>(reinterpret_cast<KovraObject*>(found),
                                 MethodContext(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponentsInChildren_Boolean_Result));
}

// ---- Component: list, generic and message forms ---------------------------------------------------

// The engine clears the list and fills it.
void PalvoEngine_Component_GetComponents_Type_List_1_PalvoEngine_Component_(PalvoEngine_Component* __this, System_Type* type,
                                                                           System_Collections_Generic_List_1_PalvoEngine_Component* results, const KovraMethodInfo*)
{
    // The list form calls the engine with the component itself and does not go through the game
    // object. The list is not null-checked here.
    PalvoEngine_Component_GetComponentsForListInternal(NullCheck(__this), type, reinterpret_cast<System_Object*>(results),
                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponentsForListInternal));
}

System_Object* PalvoEngine_Component_GetComponentInChildren_0_Object(PalvoEngine_Component* __this, const KovraMethodInfo* method)
{
    // The short form needs the method info of the Boolean form for the same T, because that method
    // reads its type and class entries from its own context.
    return PalvoEngine_Component_GetComponentInChildren_Boolean_Object(
        __this, false, ContextMethod(method, kovra::ids::kContext_PalvoEngine_Component_GetComponentInChildren_0_WithInactive));
}

// (T)GetComponentInChildren(typeof(T), includeInactive)
System_Object* PalvoEngine_Component_GetComponentInChildren_Boolean_Object(PalvoEngine_Component* __this, bool includeInactive, const KovraMethodInfo* method)
{
    System_Type* type = ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_Component_GetComponentInChildren_Boolean_Searched);
    // The lookup itself is not generic, so a plain method id is enough. T matters before it, to
    // name the type, and after it, to check the result.
    PalvoEngine_Component* found = PalvoEngine_Component_GetComponentInChildren_Type_Boolean(
        __this, type, includeInactive, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponentInChildren_Type_Boolean));
    return CastClass<System_Object>(reinterpret_cast<KovraObject*>(found),
                                    MethodContext(method, kovra::ids::kContext_PalvoEngine_Component_GetComponentInChildren_Boolean_Result));
}

KovraArray* PalvoEngine_Component_GetComponentsInChildren_0_Object(PalvoEngine_Component* __this, const KovraMethodInfo* method)
{
    return PalvoEngine_Component_GetComponentsInChildren_Boolean_Object(
        __this, false, ContextMethod(method, kovra::ids::kContext_PalvoEngine_Component_GetComponentsInChildren_0_WithInactive));
}

KovraArray* PalvoEngine_Component_GetComponentsInChildren_Boolean_Object(PalvoEngine_Component* __this, bool includeInactive, const KovraMethodInfo* method)
{
    // The context entry used here is the method info of the GameObject version. The call changes
    // both the object and the generic context, and the two have to match.
    return PalvoEngine_GameObject_GetComponentsInChildren_Boolean_Object(
        GameObjectOf(__this), includeInactive, ContextMethod(method, kovra::ids::kContext_PalvoEngine_Component_GetComponentsInChildren_Boolean_Owner));
}

void PalvoEngine_Component_GetComponentsInChildren_Boolean_List_1_T__Object(PalvoEngine_Component* __this, bool includeInactive,
                                                                            System_Collections_Generic_List_1_System_Object* result, const KovraMethodInfo* method)
{
    // Nothing is returned, because the caller's list is the output. It is handed through unchanged
    // until the GameObject method gives it to the query.
    PalvoEngine_GameObject_GetComponentsInChildren_Boolean_List_1_T__Object(
        GameObjectOf(__this), includeInactive, result,
        ContextMethod(method, kovra::ids::kContext_PalvoEngine_Component_GetComponentsInChildren_Boolean_List_1_T__Owner));
}

void PalvoEngine_Component_GetComponentsInChildren_List_1_T__Object(PalvoEngine_Component* __this, System_Collections_Generic_List_1_System_Object* results,
                                                                    const KovraMethodInfo* method)
{
    // A call here passes through three generic methods: this one, the Boolean form and the
    // GameObject form. Each hop takes the next method info from the current context, so skipping a
    // hop would need a different entry.
    PalvoEngine_Component_GetComponentsInChildren_Boolean_List_1_T__Object(
        __this, false, results, ContextMethod(method, kovra::ids::kContext_PalvoEngine_Component_GetComponentsInChildren_List_1_T__WithInactive));
}

// (T)GetComponentInParent(typeof(T))
System_Object* PalvoEngine_Component_GetComponentInParent_Object(PalvoEngine_Component* __this, const KovraMethodInfo* method)
{
    System_Type* type = ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_Component_GetComponentInParent_0_Searched);
    // Reuses the non-generic Component overload, which also does the null check, so no separate
    // check of the component is needed here.
    PalvoEngine_Component* found =
        PalvoEngine_Component_GetComponentInParent_Type(__this, type, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponentInParent_Type));
    return CastClass<System_Object>(reinterpret_cast<KovraObject*>(found),
                                    MethodContext(method, kovra::ids::kContext_PalvoEngine_Component_GetComponentInParent_0_Result));
}

KovraArray* PalvoEngine_Component_GetComponentsInParent_0_Object(PalvoEngine_Component* __this, const KovraMethodInfo* method)
{
    // Inactive objects are left out by the explicit false, while the generic GetComponents below
    // offers no such choice and its query includes them.
    return PalvoEngine_Component_GetComponentsInParent_Boolean_Object(
        __this, false, ContextMethod(method, kovra::ids::kContext_PalvoEngine_Component_GetComponentsInParent_0_WithInactive));
}

KovraArray* PalvoEngine_Component_GetComponentsInParent_Boolean_Object(PalvoEngine_Component* __this, bool includeInactive, const KovraMethodInfo* method)
{
    return PalvoEngine_GameObject_GetComponentsInParent_Boolean_Object(
        GameObjectOf(__this), includeInactive, ContextMethod(method, kovra::ids::kContext_PalvoEngine_Component_GetComponentsInParent_Boolean_Owner));
}

void PalvoEngine_Component_GetComponentsInParent_Boolean_List_1_T__Object(PalvoEngine_Component* __this, bool includeInactive,
                                                                          System_Collections_Generic_List_1_System_Object* results, const KovraMethodInfo* method)
{
    // Mirrors the children list form. The method chosen and its matching context entry are what
    // turn the search upwards.
    PalvoEngine_GameObject_GetComponentsInParent_Boolean_List_1_T__Object(
        GameObjectOf(__this), includeInactive, results,
        ContextMethod(method, kovra::ids::kContext_PalvoEngine_Component_GetComponentsInParent_Boolean_List_1_T__Owner));
}

KovraArray* PalvoEngine_Component_GetComponents_0_Object(PalvoEngine_Component* __this, const KovraMethodInfo* method)
{
    // No flag is passed because the GameObject method fixes them: typed, not recursive, inactive
    // included.
    return PalvoEngine_GameObject_GetComponents_0_Object(GameObjectOf(__this), ContextMethod(method, kovra::ids::kContext_PalvoEngine_Component_GetComponents_0_Owner));
}

void PalvoEngine_Component_GetComponents_List_1_T__Object(PalvoEngine_Component* __this, System_Collections_Generic_List_1_System_Object* results,
                                                          const KovraMethodInfo* method)
{
    System_Type* type = ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_Component_GetComponents_List_1_T__Searched);
    // The engine call is not generic, so T reaches it as the type object resolved above, and the
    // list goes in without its element type.
    PalvoEngine_Component_GetComponentsForListInternal(NullCheck(__this), type, AsList(results),
                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponentsForListInternal));
}

// (name, value) with options 0; (name) with value null; (name, options) with value null.
void PalvoEngine_Component_SendMessageUpwards_String_Object(PalvoEngine_Component* __this, System_String* methodName, System_Object* value, const KovraMethodInfo*)
{
    PalvoEngine_Component_SendMessageUpwards_String_Object_SendMessageOptions(
        __this, methodName, value, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_SendMessageUpwards_String_Object_SendMessageOptions));
}

void PalvoEngine_Component_SendMessageUpwards_String(PalvoEngine_Component* __this, System_String* methodName, const KovraMethodInfo*)
{
    PalvoEngine_Component_SendMessageUpwards_String_Object_SendMessageOptions(
        __this, methodName, nullptr, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_SendMessageUpwards_String_Object_SendMessageOptions));
}

void PalvoEngine_Component_SendMessageUpwards_String_SendMessageOptions(PalvoEngine_Component* __this, System_String* methodName, int32_t options,
                                                                        const KovraMethodInfo*)
{
    // The name and options are forwarded unchecked. Upwards, broadcast and plain sending differ in
    // the target overload, not in how the arguments are filled in.
    PalvoEngine_Component_SendMessageUpwards_String_Object_SendMessageOptions(
        __this, methodName, nullptr, options, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_SendMessageUpwards_String_Object_SendMessageOptions));
}

void PalvoEngine_Component_BroadcastMessage_String_Object(PalvoEngine_Component* __this, System_String* methodName, System_Object* parameter,
                                                          const KovraMethodInfo*)
{
    // The argument is called parameter here but takes the same position as value in the other
    // message forms.
    PalvoEngine_Component_BroadcastMessage_String_Object_SendMessageOptions(
        __this, methodName, parameter, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_BroadcastMessage_String_Object_SendMessageOptions));
}

void PalvoEngine_Component_BroadcastMessage_String(PalvoEngine_Component* __this, System_String* methodName, const KovraMethodInfo*)
{
    PalvoEngine_Component_BroadcastMessage_String_Object_SendMessageOptions(
        __this, methodName, nullptr, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_BroadcastMessage_String_Object_SendMessageOptions));
}

void PalvoEngine_Component_BroadcastMessage_String_SendMessageOptions(PalvoEngine_Component* __this, System_String* methodName, int32_t options,
                                                                      const KovraMethodInfo*)
{
    PalvoEngine_Component_BroadcastMessage_String_Object_SendMessageOptions(
        __this, methodName, nullptr, options, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_BroadcastMessage_String_Object_SendMessageOptions));
}

// ---- GameObject: generic, list and message forms --------------------------------------------------

System_Object* PalvoEngine_GameObject_GetComponentInChildren_0_Object(PalvoEngine_GameObject* __this, const KovraMethodInfo* method)
{
    // The object is not checked for null in this step. The Boolean form does that just before its
    // lookup.
    return PalvoEngine_GameObject_GetComponentInChildren_Boolean_Object(
        __this, false, ContextMethod(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponentInChildren_0_WithInactive));
}

// (T)GetComponentInChildren(typeof(T), includeInactive)
System_Object* PalvoEngine_GameObject_GetComponentInChildren_Boolean_Object(PalvoEngine_GameObject* __this, bool includeInactive, const KovraMethodInfo* method)
{
    System_Type* type = ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponentInChildren_Boolean_Searched);
    // The type object has been resolved by the time this null check runs, so a null object raises
    // after that step and before the search.
    PalvoEngine_Component* found = PalvoEngine_GameObject_GetComponentInChildren_Type_Boolean(
        NullCheck(__this), type, includeInactive, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_GetComponentInChildren_Type_Boolean));
    return CastClass<System_Object>(reinterpret_cast<KovraObject*>(found),
                                    MethodContext(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponentInChildren_Boolean_Result));
}

void PalvoEngine_GameObject_GetComponents_List_1_T__Object(PalvoEngine_GameObject* __this, System_Collections_Generic_List_1_System_Object* results,
                                                           const KovraMethodInfo* method)
{
    // The typed flag is false here, while the children and parent list forms pass true. The
    // returned value is dropped in all of them, because the list is the output.
    Query(__this, ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponents_List_1_T__Searched), false, false, true, false,
          AsList(results));
}

KovraArray* PalvoEngine_GameObject_GetComponentsInChildren_0_Object(PalvoEngine_GameObject* __this, const KovraMethodInfo* method)
{
    // Both methods belong to GameObject, but they still have separate generic contexts, so the
    // callee's method info has to be fetched.
    return PalvoEngine_GameObject_GetComponentsInChildren_Boolean_Object(
        __this, false, ContextMethod(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponentsInChildren_0_WithInactive));
}

void PalvoEngine_GameObject_GetComponentsInChildren_Boolean_List_1_T__Object(PalvoEngine_GameObject* __this, bool includeInactive,
                                                                             System_Collections_Generic_List_1_System_Object* results, const KovraMethodInfo* method)
{
    // The null check on the object happens inside Query. A null list would not raise here: Query
    // treats it as a request for a new array, and that array would be dropped.
    Query(__this, ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponentsInChildren_Boolean_List_1_T__Searched), true, true,
          includeInactive, false, AsList(results));
}

KovraArray* PalvoEngine_GameObject_GetComponentsInParent_Boolean_Object(PalvoEngine_GameObject* __this, bool includeInactive, const KovraMethodInfo* method)
{
    // The last true turns the walk towards the parents. Without it, this would be the same query
    // as the children form.
    KovraArray* found = Query(__this, ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponentsInParent_Boolean_Searched), true,
                              true, includeInactive, true);
    return CastClass<KovraArray>(reinterpret_cast<KovraObject*>(found),
                                 MethodContext(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponentsInParent_Boolean_Result));
}

void PalvoEngine_GameObject_GetComponentsInParent_Boolean_List_1_T__Object(PalvoEngine_GameObject* __this, bool includeInactive,
                                                                           System_Collections_Generic_List_1_System_Object* results, const KovraMethodInfo* method)
{
    // Same flags as the array form above, with the list added. No cast follows, because no array
    // is handed back to the caller.
    Query(__this, ContextTypeObject(method, kovra::ids::kContext_PalvoEngine_GameObject_GetComponentsInParent_Boolean_List_1_T__Searched), true, true,
          includeInactive, true, AsList(results));
}

void PalvoEngine_GameObject_SendMessage_String_Object(PalvoEngine_GameObject* __this, System_String* methodName, System_Object* value, const KovraMethodInfo*)
{
    // The GameObject message forms have their own three-argument target and do not share the
    // Component one. The object is passed on without a null check.
    PalvoEngine_GameObject_SendMessage_String_Object_SendMessageOptions(
        __this, methodName, value, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_SendMessage_String_Object_SendMessageOptions));
}

void PalvoEngine_GameObject_SendMessage_String(PalvoEngine_GameObject* __this, System_String* methodName, const KovraMethodInfo*)
{
    PalvoEngine_GameObject_SendMessage_String_Object_SendMessageOptions(
        __this, methodName, nullptr, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_SendMessage_String_Object_SendMessageOptions));
}

void PalvoEngine_GameObject_SendMessage_String_SendMessageOptions(PalvoEngine_GameObject* __this, System_String* methodName, int32_t options,
                                                                  const KovraMethodInfo*)
{
    // The value is fixed to null, so a caller that needs both a value and options has to use the
    // three-argument form directly.
    PalvoEngine_GameObject_SendMessage_String_Object_SendMessageOptions(
        __this, methodName, nullptr, options, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_SendMessage_String_Object_SendMessageOptions));
}
