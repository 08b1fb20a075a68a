// Hand-written translated code of the serialized events: the call objects and their list, the
// stored listeners and the events themselves. The generic call and event classes exist once per
// shared form; their run-time types come from the generic-sharing data of the class at their own
// level of the receiver's hierarchy (a subclass's own data names other things).
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <type_traits>

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace palvo_event_calls
{
// Takes the index of a string literal, not a string. The index constants such as the event
// messages are resolved here at the moment of use.
System_String* Text(int32_t literal)
{
    return As<System_String>(Literal(literal));
}

// The parameter is the literal index of the argument's name, which becomes the text given to the
// exception. Since this never returns, callers can continue as if the checked value were present.
[[noreturn]] void RaiseArgumentNull(int32_t parameter)
{
    auto* e = As<System_ArgumentNullException>(NewObject(kovra::ids::kType_System_ArgumentNullException));
    System_ArgumentNullException__ctor_String(e, Text(parameter), MethodOf(kovra::ids::kMethod_System_ArgumentNullException__ctor_String));
    Raise(e);
}

// Only the message is filled in; the second string of the exception stays null. The count check
// and the type check both end here.
[[noreturn]] void RaiseArgument(System_String* message)
{
    auto* e = As<System_ArgumentException>(NewObject(kovra::ids::kType_System_ArgumentException));
    System_ArgumentException__ctor_String_String(e, message, nullptr, MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_String_String));
    Raise(e);
}

// Starts from a run-time type record, such as one found in generic-sharing data. TypeOfIndex
// serves types known by a fixed index and TypeOfObject the type of an existing object.
System_Type* TypeOfRecord(const KovraType* type)
{
    return System_Type_FromTypeRecord(reinterpret_cast<intptr_t>(type), MethodOf(kovra::ids::kMethod_System_Type_FromTypeRecord));
}

// Gives the run-time type of the object, which may be more derived than the pointer suggests. A
// null object raises.
System_Type* TypeOfObject(System_Object* o)
{
    return System_Object_GetTypeObject(NullCheck(o), MethodOf(kovra::ids::kMethod_System_Object_GetTypeObject));
}

System_Type* TypeOfIndex(int32_t typeIndex)
{
    return As<System_Type>(TypeObject(typeIndex));
}

// Uses the engine's inequality with null, so a destroyed engine object is not live although its
// pointer is set. The cast is unchecked: the argument must be null or an engine object, which is
// why CanInvoke asks IsEngineObject first.
bool IsLive(System_Object* o)
{
    return PalvoEngine_Object_op_Inequality(reinterpret_cast<PalvoEngine_Object*>(o), nullptr, nullptr);
}

// isinst of a plain class (no interface, array or nullable): its place in the object's hierarchy,
// read inline as the translator writes it; a hierarchy not set up yet asks the runtime.
bool IsInstanceOfPlainClass(KovraObject* o, const KovraClass* klass)
{
    // The object is read without a check, so it must not be null; IsEngineObject tests that before
    // calling.
    const KovraClass* own = o->klass;
    if (own == klass) return true;
    // Loaded with acquire order so that a table seen as present is also seen with its entries
    // filled in.
    KovraClass** hierarchy = __atomic_load_n(&own->typeHierarchy, __ATOMIC_ACQUIRE);
    const uint8_t depth = klass->typeHierarchyDepth;
    // Without a table, or with a target class whose depth is not set, the inline test has nothing
    // to go by and the full runtime check decides.
    if (!hierarchy || depth == 0) return IsInstance(o, const_cast<KovraClass*>(klass)) != nullptr;
    // Depths count from 1 while the table counts from 0: a class of depth 3 stands at index 2 in
    // the table of everything derived from it. The depth comparison comes first, since an object
    // of depth 2 cannot derive from that class and its table has no index 2 to read.
    return own->typeHierarchyDepth >= depth && hierarchy[depth - 1] == klass;
}

// Null gives false, so CanInvoke and similar callers need no test of their own for it.
bool IsEngineObject(System_Object* o)
{
    return o && IsInstanceOfPlainClass(o, ClassOf(kovra::ids::kType_PalvoEngine_Object));
}

// The receiver's class at the level of a class `levels` below the given base.
KovraClass* ClassAtLevel(KovraObject* self, int32_t baseType, int32_t levels)
{
    // The base stands at its depth minus 1, and adding levels moves toward the object's own class.
    // For a base of depth 2, one level below is index 2 and two levels below is index 3. The table
    // is read directly, so the receiver must really reach that deep.
    const KovraClass* base = ClassOf(baseType);
    return NullCheck(self)->klass->typeHierarchy[base->typeHierarchyDepth - 1 + levels];
}

// One level below ListenerCallBase is the ListenerCall form whose sharing data names the handler
// and argument types. For a FixedArgumentCall, which sits one level deeper, this still finds the
// ListenerCall part.
KovraClass* CallClass(KovraObject* self)
{
    return ClassAtLevel(self, kovra::ids::kType_PalvoEngine_Events_ListenerCallBase, 1);
}

// One level below SerializedEventBase is the event form itself. A class derived from it has
// sharing data of its own with other entries, so the object's own class would be the wrong place
// to look.
KovraClass* EventClass(KovraObject* self)
{
    return ClassAtLevel(self, kovra::ids::kType_PalvoEngine_Events_SerializedEventBase, 1);
}

// CheckArgumentType<T>(arg): null, T and what derives from T pass. The class, when known, answers
// without building type objects; they are made for the message only.
void CheckArgument(System_Object* arg, const KovraType* expected, KovraClass* expectedClass = nullptr)
{
    // The cheap exits: null, the exact class, or a class the runtime confirms as an instance. When
    // no class was given, as in the CheckArgumentType forms, a value that is not null goes on to
    // the type objects below.
    if (!arg || (expectedClass && (arg->klass == expectedClass || IsInstance(arg, expectedClass)))) return;
    System_Type* actual = TypeOfObject(arg);
    System_Type* wanted = TypeOfRecord(expected);
    // The question is whether the wanted type can hold the actual one, so the wanted type is the
    // receiver. A refusal by the class test above is not final; this answer is.
    if (System_Type_IsAssignableFrom(wanted, actual, MethodOf(kovra::ids::kMethod_System_Type_IsAssignableFrom))) return;
    KovraArray* parts = NewArray(ClassOf(kovra::ids::kType_System_Object), 2);
    // The order is fixed by the message: the actual type fills the first place and the wanted type
    // the second.
    StoreReference(parts, 0, actual);
    StoreReference(parts, 1, wanted);
    RaiseArgument(PalvoEngine_EngineString_Format(Text(kovra::ids::kLiteral_EventsWrongType), parts, MethodOf(kovra::ids::kMethod_PalvoEngine_EngineString_Format)));
}

// Calls of the invoke path pass no method record where the callee is not shared code.
bool CanInvoke(System_Delegate* handler)
{
    return PalvoEngine_Events_ListenerCallBase_CanInvoke(handler, nullptr);
}

// Runs the base checks, which raise for a null target or function. The receiver is untyped so that
// the different generic call structs can all use it.
void BaseConstruct(void* self, System_Object* target, System_Reflection_MethodInfo* function)
{
    PalvoEngine_Events_ListenerCallBase__ctor_Object_MethodInfo(static_cast<PalvoEngine_Events_ListenerCallBase*>(self), target, function,
                                                              MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCallBase__ctor_Object_MethodInfo));
}

// The variant for calls built from a finished delegate. It checks nothing, since there is no
// separate target or function to look at.
void BaseConstruct(void* self)
{
    PalvoEngine_Events_ListenerCallBase__ctor_0(static_cast<PalvoEngine_Events_ListenerCallBase*>(self),
                                                MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCallBase__ctor_0));
}

// Delegate = (Handler)Delegate.Combine(Delegate, added)
template <typename Handler>
void CombineInto(Handler** field, System_Delegate* added, KovraClass* handlerClass)
{
    // Combining with an empty field gives the added delegate itself, which is the usual case
    // because the constructors call this on a new object. The cast afterwards makes sure that the
    // result has the handler type of the field.
    System_Delegate* combined = System_Delegate_Combine(reinterpret_cast<System_Delegate*>(*field), added, MethodOf(kovra::ids::kMethod_System_Delegate_Combine));
    *field = CastClass<Handler>(reinterpret_cast<KovraObject*>(combined), handlerClass);
}

// Binds the method to the target as a delegate of the handler class. The reflection call wants a
// type object, which is made from the type record stored in that class.
System_Delegate* CreateHandler(System_Reflection_MethodInfo* method_, KovraClass* handlerClass, System_Object* target)
{
    System_Type* type = TypeOfRecord(handlerClass->byvalType);
    return PalvoEngine_Events_CallbackFactory_CreateDelegate(method_, type, target, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_CallbackFactory_CreateDelegate));
}

bool FindIn(System_Delegate* handler, System_Object* target, System_Reflection_MethodInfo* method_)
{
    // A call without a delegate raises here and is not treated as a mismatch.
    NullCheck(handler);
    // Target and method must both match, and both are compared by identity. A delegate for the
    // same method on another object is therefore left alone, and a handler without a target is
    // found only when null is asked for.
    return System_Delegate_get_Target(handler, MethodOf(kovra::ids::kMethod_System_Delegate_get_Target)) == target &&
           PalvoEngine_Events_CallbackFactory_GetMethodInfo(handler, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_CallbackFactory_GetMethodInfo)) == method_;
}

// The count must match exactly: two arguments for a call that takes one raise just as none would.
// A null array raises at the null check, before any comparison.
void CheckCount(KovraArray* args, uint32_t count)
{
    if (NullCheck(args)->length != count) RaiseArgument(Text(kovra::ids::kLiteral_EventsArgumentCount));
}

// (T)args[i]: references by a checked cast (null stays null; the exact class passes at once), values
// unboxed from exactly their class.
template <typename T>
T Converted(KovraArray* args, int64_t i, KovraClass* klass)
{
    // Callers check the count first, so the index is within the array. The class given here has to
    // match T, because the reference branch casts to it and the value branch unboxes by it.
    System_Object* element = LoadElement<System_Object*>(args, i);
    if constexpr (std::is_pointer_v<T>)
    {
        if (!element || element->klass == klass) return reinterpret_cast<T>(element);
        return CastClass<std::remove_pointer_t<T>>(element, klass);
    }
    else
        return UnboxValue<T>(element, klass);
}

// A reference is passed through and klass is not looked at, so callers may give null for it. A
// value is copied into a new object of klass, which must then be the class of T.
template <typename T>
System_Object* Boxed(T value, KovraClass* klass)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<System_Object*>(value);
    else
        return As<System_Object>(BoxValue<T>(klass, value));
}

// Shared entry to the method search, with the argument order of target, name, types. The result is
// null when nothing suitable is found.
System_Reflection_MethodInfo* MatchingMethod(System_Object* target, System_String* name, KovraArray* types)
{
    return PalvoEngine_Events_SerializedEventBase_FindMatchingMethod(target, name, types, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEventBase_FindMatchingMethod));
}

// An array of type objects with empty places. A count of 0 is meaningful: it asks the method
// search for a method without parameters.
KovraArray* TypeList(int32_t count)
{
    return NewArray(ClassOf(kovra::ids::kType_System_Type), count);
}

// Turns the sharing entries of an event into its actual parameter types, in order. The shared code
// cannot name these types itself: an event on some class and an event on string both run the
// System_Object form, and only the class data tells them apart.
KovraArray* EventTypes(KovraObject* self, const int32_t* entries, int32_t count)
{
    KovraClass* klass = EventClass(self);
    KovraArray* types = TypeList(count);
    for (int32_t i = 0; i < count; ++i) StoreReference(types, i, TypeOfRecord(ClassContext<const KovraType>(klass, entries[i])));
    return types;
}
}

using namespace palvo_event_calls;

// ---- ListenerCallBase ----------------------------------------------------------------------------
void PalvoEngine_Events_ListenerCallBase__ctor_0(PalvoEngine_Events_ListenerCallBase*, const KovraMethodInfo*)
{
}

// The target is checked before the function, so with both missing the exception names the target.
// Nothing is stored here; the derived constructor creates the delegate afterwards and relies on
// these checks having passed.
void PalvoEngine_Events_ListenerCallBase__ctor_Object_MethodInfo(PalvoEngine_Events_ListenerCallBase*, System_Object* target,
                                                                System_Reflection_MethodInfo* function, const KovraMethodInfo*)
{
    if (!target) RaiseArgumentNull(kovra::ids::kLiteral_EventsTargetName);
    if (!function) RaiseArgumentNull(kovra::ids::kLiteral_EventsFunctionName);
}

bool PalvoEngine_Events_ListenerCallBase_CanInvoke(System_Delegate* delegate, const KovraMethodInfo*)
{
    System_Object* target = System_Delegate_get_Target(NullCheck(delegate), nullptr);
    // A delegate without a target, as for a static method, has nothing that could have been
    // destroyed and can be called.
    if (!target) return true;
    // Objects from outside the engine can be called at any time, engine objects only while they
    // are live. The Invoke methods skip the call quietly when this is false, so a listener on a
    // destroyed object does not raise.
    return !IsEngineObject(target) || IsLive(target);
}

// These forms are generic methods, so the expected type comes from the method's own record and not
// from the class of a receiver. No class is handed to CheckArgument, which means that values other
// than null are compared through type objects.
#define PALVO_CHECK_ARGUMENT_TYPE(SUFFIX)                                                                                          \
    void PalvoEngine_Events_ListenerCallBase_CheckArgumentType_##SUFFIX(System_Object* arg, const KovraMethodInfo* method)         \
    {                                                                                                                            \
        CheckArgument(arg, MethodContext<const KovraType>(method, kovra::ids::kContext_PalvoEngine_Events_ListenerCallBase_CheckArgumentType_Checked)); \
    }
// One body for each shared form. The Object form serves the reference types, with the method
// record telling which one is meant.
PALVO_CHECK_ARGUMENT_TYPE(Object)
PALVO_CHECK_ARGUMENT_TYPE(Single)
PALVO_CHECK_ARGUMENT_TYPE(Int32)
PALVO_CHECK_ARGUMENT_TYPE(Boolean)

// ---- ListenerCall --------------------------------------------------------------------------------
void PalvoEngine_Events_ListenerCall__ctor_Object_MethodInfo(PalvoEngine_Events_ListenerCall* __this, System_Object* target, System_Reflection_MethodInfo* theFunction,
                                                             const KovraMethodInfo*)
{
    // The base checks must run first: they raise a named argument exception before a null target
    // or method reaches the reflection call below.
    BaseConstruct(__this, target, theFunction);
    KovraClass* handlerClass = ClassOf(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate);
    // The handler class is used twice: to create a delegate of that type, and to check the
    // combined result before it goes into the field.
    CombineInto(&__this->Delegate, CreateHandler(theFunction, handlerClass, target), handlerClass);
}

void PalvoEngine_Events_ListenerCall__ctor_ListenerDelegate(PalvoEngine_Events_ListenerCall* __this, PalvoEngine_Events_ListenerDelegate* action, const KovraMethodInfo*)
{
    // A finished delegate already holds its target and method, so the checking base constructor
    // and the reflection step are both left out.
    BaseConstruct(__this);
    CombineInto(&__this->Delegate, reinterpret_cast<System_Delegate*>(action), ClassOf(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate));
}

// The argument array is ignored, because this handler takes no parameters. A stored listener
// without arguments can therefore be raised from an event that has some. If the target is no
// longer live, nothing is called.
void PalvoEngine_Events_ListenerCall_Invoke(PalvoEngine_Events_ListenerCall* __this, KovraArray*, const KovraMethodInfo*)
{
    if (CanInvoke(reinterpret_cast<System_Delegate*>(NullCheck(__this)->Delegate)))
        PalvoEngine_Events_ListenerDelegate_Invoke(__this->Delegate, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerDelegate_Invoke));
}

// Answers by the delegate's target and method, not by the identity of this call object, so
// RemoveListener can find a call without holding a reference to it.
bool PalvoEngine_Events_ListenerCall_Find(PalvoEngine_Events_ListenerCall* __this, System_Object* targetObj, System_Reflection_MethodInfo* method_, const KovraMethodInfo*)
{
    return FindIn(reinterpret_cast<System_Delegate*>(NullCheck(__this)->Delegate), targetObj, method_);
}

// The generic calls: N argument types checked in order before the target's life is asked, then
// the delegate invoked with the converted arguments.
#define PALVO_LISTENER_CALL_COMMON(C, ARITY, HANDLER)                                                                             \
    void PalvoEngine_Events_ListenerCall_##C##__ctor(PalvoEngine_Events_ListenerCall_##C* __this, System_Object* target,          \
                                                     System_Reflection_MethodInfo* theFunction, const KovraMethodInfo*)           \
    {                                                                                                                            \
        BaseConstruct(__this, target, theFunction);                                                                              \
        KovraClass* handlerClass = ClassContext(CallClass(__this), kovra::ids::kContext_PalvoEngine_Events_ListenerCall_##ARITY##_Handler); \
        CombineInto(&__this->Delegate, CreateHandler(theFunction, handlerClass, target), handlerClass);                         \
    }                                                                                                                            \
    void PalvoEngine_Events_ListenerCall_##C##__ctor_ListenerDelegate_##C##_(PalvoEngine_Events_ListenerCall_##C* __this,       \
                                                                              PalvoEngine_Events_ListenerDelegate_##C* action,   \
                                                                              const KovraMethodInfo*)                            \
    {                                                                                                                            \
        BaseConstruct(__this);                                                                                                   \
        CombineInto(&__this->Delegate, reinterpret_cast<System_Delegate*>(action),                                               \
                    ClassContext(CallClass(__this), kovra::ids::kContext_PalvoEngine_Events_ListenerCall_##ARITY##_Handler));    \
    }                                                                                                                            \
    bool PalvoEngine_Events_ListenerCall_##C##_Find(PalvoEngine_Events_ListenerCall_##C* __this, System_Object* targetObj,       \
                                                    System_Reflection_MethodInfo* method_, const KovraMethodInfo*)               \
    {                                                                                                                            \
        return FindIn(reinterpret_cast<System_Delegate*>(NullCheck(__this)->Delegate), targetObj, method_);                     \
    }

// Invoke for one argument. The order matters: count, then type, then the target's life, then
// conversion and call. A wrong argument therefore raises even when the target is gone and the call
// would have been skipped. The A0 entry gives the type for the check and its message, C0 the class
// used for the quick test and the conversion.
#define PALVO_LISTENER_CALL_1(C, T)                                                                                               \
    PALVO_LISTENER_CALL_COMMON(C, 1, _)                                                                                          \
    void PalvoEngine_Events_ListenerCall_##C##_Invoke(PalvoEngine_Events_ListenerCall_##C* __this, KovraArray* args, const KovraMethodInfo*) \
    {                                                                                                                            \
        CheckCount(args, 1);                                                                                                     \
        KovraClass* klass = CallClass(NullCheck(__this));                                                                        \
        CheckArgument(LoadElement<System_Object*>(args, 0), ClassContext<const KovraType>(klass, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_1_A0), \
                      ClassContext(klass, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_1_C0));                   \
        if (CanInvoke(reinterpret_cast<System_Delegate*>(__this->Delegate)))                                                    \
            PalvoEngine_Events_ListenerDelegate_##C##_Invoke(                                                                    \
                __this->Delegate, Converted<T>(args, 0, ClassContext(klass, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_1_C0)), \
                MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerDelegate_##C##_Invoke));                                 \
    }

// The System_Object form covers the reference types, while each value type needs a body of its own
// because the argument has a different size and is passed unboxed to the handler.
PALVO_LISTENER_CALL_1(1_System_Object, System_Object*)
PALVO_LISTENER_CALL_1(1_System_Single, float)
PALVO_LISTENER_CALL_1(1_System_Int32, int32_t)
PALVO_LISTENER_CALL_1(1_System_Boolean, bool)
PALVO_LISTENER_CALL_1(1_PalvoEngine_Color, PalvoEngine_Color)
PALVO_LISTENER_CALL_1(1_PalvoEngine_Vector2, PalvoEngine_Vector2)

namespace palvo_event_calls
{
// Checks args[0..count) against the A entries of the call's class; the C entries convert them.
// The C entries follow the A entries, one per argument.
KovraClass* CheckArguments(KovraObject* self, KovraArray* args, uint32_t count, const int32_t* typeEntries)
{
    // The count is settled before any element is read, so the loop stays within the array.
    // Arguments are then checked from the first on, and the first wrong one raises.
    CheckCount(args, count);
    KovraClass* klass = CallClass(self);
    // The class entry is found by offset, which ties this loop to the order of the ids. With two
    // arguments and A0 at n, the entries are A0 = n, A1 = n + 1, C0 = n + 2 and C1 = n + 3, so
    // argument 1 uses n + 1 for its type and n + 3 for its class.
    for (uint32_t i = 0; i < count; ++i)
        CheckArgument(LoadElement<System_Object*>(args, i), ClassContext<const KovraType>(klass, typeEntries[i]),
                      ClassContext(klass, typeEntries[i] + int32_t(count)));
    // Handed back so that the caller can fetch the C entries for the conversion without finding
    // the class again.
    return klass;
}
}

// The constructors and Find come from the common macro. Invoke is written out because the
// one-argument macro converts a single value; from two arguments on, the checks go through
// CheckArguments.
PALVO_LISTENER_CALL_COMMON(2_System_Object_System_Object, 2, _)
void PalvoEngine_Events_ListenerCall_2_System_Object_System_Object_Invoke(PalvoEngine_Events_ListenerCall_2_System_Object_System_Object* __this, KovraArray* args,
                                                                          const KovraMethodInfo*)
{
    // Only the A entries are listed. CheckArguments derives the matching C entries from them and
    // from the count passed along, so the list length and the count must agree.
    const int32_t types[] = {kovra::ids::kContext_PalvoEngine_Events_ListenerCall_2_A0, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_2_A1};
    KovraClass* klass = CheckArguments(NullCheck(__this), args, 2, types);
    // Asked only after all arguments have passed their checks, as in the one-argument form.
    // Conversion happens inside the branch, so a skipped call converts nothing.
    if (CanInvoke(reinterpret_cast<System_Delegate*>(__this->Delegate)))
        PalvoEngine_Events_ListenerDelegate_2_System_Object_System_Object_Invoke(
            __this->Delegate, Converted<System_Object*>(args, 0, ClassContext(klass, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_2_C0)),
            Converted<System_Object*>(args, 1, ClassContext(klass, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_2_C1)),
            MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerDelegate_2_System_Object_System_Object_Invoke));
}

// The three-argument form follows the same steps as the two-argument one; the id offset between an
// A entry and its C entry is 3 here.
PALVO_LISTENER_CALL_COMMON(3_System_Object_System_Object_System_Object, 3, _)
void PalvoEngine_Events_ListenerCall_3_System_Object_System_Object_System_Object_Invoke(
    PalvoEngine_Events_ListenerCall_3_System_Object_System_Object_System_Object* __this, KovraArray* args, const KovraMethodInfo*)
{
    const int32_t types[] = {kovra::ids::kContext_PalvoEngine_Events_ListenerCall_3_A0, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_3_A1,
                             kovra::ids::kContext_PalvoEngine_Events_ListenerCall_3_A2};
    // The receiver is checked for null in this line, before the delegate field is read below. The
    // returned class belongs to the ListenerCall level, so it also holds for receivers of a
    // derived class.
    KovraClass* klass = CheckArguments(NullCheck(__this), args, 3, types);
    if (CanInvoke(reinterpret_cast<System_Delegate*>(__this->Delegate)))
        PalvoEngine_Events_ListenerDelegate_3_System_Object_System_Object_System_Object_Invoke(
            __this->Delegate, Converted<System_Object*>(args, 0, ClassContext(klass, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_3_C0)),
            Converted<System_Object*>(args, 1, ClassContext(klass, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_3_C1)),
            Converted<System_Object*>(args, 2, ClassContext(klass, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_3_C2)),
            MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerDelegate_3_System_Object_System_Object_System_Object_Invoke));
}

// The largest form, with four arguments and an id offset of 4 between type and class entries. A
// form with more arguments would need its own list, count and conversions in the same pattern.
PALVO_LISTENER_CALL_COMMON(4_System_Object_System_Object_System_Object_System_Object, 4, _)
void PalvoEngine_Events_ListenerCall_4_System_Object_System_Object_System_Object_System_Object_Invoke(
    PalvoEngine_Events_ListenerCall_4_System_Object_System_Object_System_Object_System_Object* __this, KovraArray* args, const KovraMethodInfo*)
{
    const int32_t types[] = {kovra::ids::kContext_PalvoEngine_Events_ListenerCall_4_A0, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_4_A1,
                             kovra::ids::kContext_PalvoEngine_Events_ListenerCall_4_A2, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_4_A3};
    // The list above has four entries to match the count given here. A smaller count would pair
    // each type with the wrong class entry, because the count is also the offset.
    KovraClass* klass = CheckArguments(NullCheck(__this), args, 4, types);
    if (CanInvoke(reinterpret_cast<System_Delegate*>(__this->Delegate)))
        PalvoEngine_Events_ListenerDelegate_4_System_Object_System_Object_System_Object_System_Object_Invoke(
            __this->Delegate, Converted<System_Object*>(args, 0, ClassContext(klass, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_4_C0)),
            Converted<System_Object*>(args, 1, ClassContext(klass, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_4_C1)),
            Converted<System_Object*>(args, 2, ClassContext(klass, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_4_C2)),
            Converted<System_Object*>(args, 3, ClassContext(klass, kovra::ids::kContext_PalvoEngine_Events_ListenerCall_4_C3)),
            MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerDelegate_4_System_Object_System_Object_System_Object_System_Object_Invoke));
}

// ---- FixedArgumentCall ---------------------------------------------------------------------------
// m_FixedArguments = new object[1]; base(target, theFunction); m_FixedArguments[0] = argument;
#define PALVO_FIXED_ARGUMENT_CALL(C, T)                                                                                           \
    void PalvoEngine_Events_FixedArgumentCall_##C##__ctor(PalvoEngine_Events_FixedArgumentCall_##C* __this, PalvoEngine_Object* target, \
                                                          System_Reflection_MethodInfo* theFunction, T argument, const KovraMethodInfo*) \
    {                                                                                                                            \
        __this->m_FixedArguments = NewArray(ClassOf(kovra::ids::kType_System_Object), 1);                                       \
        PalvoEngine_Events_ListenerCall_##C##__ctor(__this, reinterpret_cast<System_Object*>(target), theFunction,               \
                                                    MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCall_##C##__ctor));  \
        KovraClass* own = ClassAtLevel(__this, kovra::ids::kType_PalvoEngine_Events_ListenerCallBase, 2);                       \
        StoreReference(__this->m_FixedArguments, 0,                                                                             \
                       Boxed<T>(argument, ClassContext(own, kovra::ids::kContext_PalvoEngine_Events_FixedArgumentCall_1_Argument))); \
    }                                                                                                                            \
    void PalvoEngine_Events_FixedArgumentCall_##C##_Invoke(PalvoEngine_Events_FixedArgumentCall_##C* __this, KovraArray*,       \
                                                           const KovraMethodInfo*)                                               \
    {                                                                                                                            \
        PalvoEngine_Events_ListenerCall_##C##_Invoke(__this, NullCheck(__this)->m_FixedArguments,                               \
                                                     MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCall_##C##_Invoke)); \
    }

// The fixed argument is boxed once in the constructor and kept in a one-element array. Invoke
// drops the caller's arguments and hands that array to the ListenerCall form, so the stored value
// passes the same count and type checks as a passed one. The boxing class comes from two levels
// below the base, the FixedArgumentCall's own data, since the entry for it does not belong to the
// ListenerCall level.
PALVO_FIXED_ARGUMENT_CALL(1_System_Object, System_Object*)
PALVO_FIXED_ARGUMENT_CALL(1_System_Single, float)
PALVO_FIXED_ARGUMENT_CALL(1_System_Int32, int32_t)
PALVO_FIXED_ARGUMENT_CALL(1_System_Boolean, bool)

// ---- ListenerCallList ----------------------------------------------------------------------------
namespace palvo_event_calls
{
using CallList = System_Collections_Generic_List_1_System_Object;

// The object gets the type of a list of ListenerCallBase, while the code that runs on it is the
// shared one for lists of references. Type and method ids therefore differ on purpose.
CallList* NewCallList()
{
    auto* list = As<CallList>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Events_ListenerCallBase));
    System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    return list;
}

// The list fields are declared with other struct types than the shared list code expects. This
// cast bridges them and checks nothing, so it may be given only lists of references.
CallList* Calls(void* list)
{
    return static_cast<CallList*>(list);
}

// Adds at the end, without looking for duplicates. The order of adding is therefore the order of
// calling, and a listener added twice is called twice.
void Append(void* list, PalvoEngine_Events_ListenerCallBase* call)
{
    System_Collections_Generic_List_1_System_Object_Add(Calls(list), call, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
}

int32_t CountOf(void* list)
{
    return System_Collections_Generic_List_1_System_Object_get_Count(Calls(list), MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Count));
}

// The element comes back from the shared code as a plain object and is treated as a call here.
// Callers that use it for a virtual call check it for null themselves.
PalvoEngine_Events_ListenerCallBase* CallAt(void* list, int32_t index)
{
    return As<PalvoEngine_Events_ListenerCallBase>(
        System_Collections_Generic_List_1_System_Object_get_Item(Calls(list), index, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Item)));
}

// Empties the list but keeps the list object, so the field that refers to it need not change.
void Clear(void* list)
{
    System_Collections_Generic_List_1_System_Object_Clear(Calls(list), MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Clear));
}

using InvokeFunction = void (*)(void*, KovraArray*, const KovraMethodInfo*);
using FindFunction = bool (*)(void*, System_Object*, System_Reflection_MethodInfo*, const KovraMethodInfo*);
}

// Three separate lists: calls made from stored listeners, calls added by code, and the merged list
// that Invoke walks. They are kept apart so that the stored calls can be dropped and rebuilt
// without losing those added at run time. The update flag starts as true, so the first Invoke does
// the merge.
void PalvoEngine_Events_ListenerCallList__ctor(PalvoEngine_Events_ListenerCallList* __this, const KovraMethodInfo*)
{
    __this->m_StoredCalls = reinterpret_cast<decltype(__this->m_StoredCalls)>(NewCallList());
    __this->m_RuntimeCalls = reinterpret_cast<decltype(__this->m_RuntimeCalls)>(NewCallList());
    __this->m_ExecutingCalls = reinterpret_cast<decltype(__this->m_ExecutingCalls)>(NewCallList());
    __this->m_NeedsUpdate = true;
}

void PalvoEngine_Events_ListenerCallList_AddStoredCall(PalvoEngine_Events_ListenerCallList* __this, PalvoEngine_Events_ListenerCallBase* call, const KovraMethodInfo*)
{
    Append(NullCheck(__this)->m_StoredCalls, call);
    // Any change to a source list must set this flag. Without it Invoke would go on with the old
    // merged list and the new call would not run.
    __this->m_NeedsUpdate = true;
}

// Calls added by code go into the runtime list, which ClearStoredCalls leaves alone. They
// therefore survive a rebuild of the stored listeners.
void PalvoEngine_Events_ListenerCallList_AddListener(PalvoEngine_Events_ListenerCallList* __this, PalvoEngine_Events_ListenerCallBase* call, const KovraMethodInfo*)
{
    Append(NullCheck(__this)->m_RuntimeCalls, call);
    __this->m_NeedsUpdate = true;
}

// The matching runtime calls are collected, then every one of them is taken out by the predicate.
void PalvoEngine_Events_ListenerCallList_RemoveListener(PalvoEngine_Events_ListenerCallList* __this, System_Object* targetObj, System_Reflection_MethodInfo* method_,
                                                        const KovraMethodInfo*)
{
    // This object carries the collected calls into the predicate, much as a closure would. It gets
    // its own list, so the runtime list is not changed while it is being searched.
    auto* removed = As<PalvoEngine_Events_RemovedCalls>(NewObject(kovra::ids::kType_PalvoEngine_Events_RemovedCalls));
    PalvoEngine_Events_RemovedCalls__ctor(removed, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_RemovedCalls__ctor));
    removed->calls = reinterpret_cast<decltype(removed->calls)>(NewCallList());
    auto* runtime = NullCheck(__this)->m_RuntimeCalls;
    for (int32_t i = 0; i < CountOf(runtime); ++i)
    {
        PalvoEngine_Events_ListenerCallBase* call = CallAt(runtime, i);
        // Find is looked up through the virtual slot, because the list mixes calls with and
        // without arguments and each form reads its own delegate field.
        auto find = VirtualCall<FindFunction>(NullCheck(call), kovra::ids::kSlot_PalvoEngine_Events_ListenerCallBase_Find);
        // The search does not stop at the first hit. If the same target and method were added
        // twice, both calls are collected and both are removed.
        if (find.function(find.receiver, targetObj, method_, find.method)) Append(removed->calls, call);
    }
    // The delegate binds Contains to the collected list, so RemoveAll asks for each runtime call
    // whether it was found above. With runtime calls A, B, C and matches A and C, only B remains.
    auto* match = As<System_Predicate_1_System_Object>(
        NewDelegate(kovra::ids::kType_System_Predicate_1_PalvoEngine_Events_ListenerCallBase, removed, kovra::ids::kMethod_PalvoEngine_Events_RemovedCalls_Contains));
    System_Collections_Generic_List_1_System_Object_RemoveAll(Calls(runtime), match, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_RemoveAll));
    // Set even if nothing matched; the cost is one needless merge at the next Invoke. Stored calls
    // are not searched, so a listener that came from serialized data cannot be removed this way.
    __this->m_NeedsUpdate = true;
}

// Drops the calls built from stored listeners and keeps those added by code. The merged list still
// holds the dropped ones until the next Invoke sees the flag.
void PalvoEngine_Events_ListenerCallList_ClearStoredCalls(PalvoEngine_Events_ListenerCallList* __this, const KovraMethodInfo*)
{
    Clear(NullCheck(__this)->m_StoredCalls);
    __this->m_NeedsUpdate = true;
}

// The snapshot is rebuilt only after a change; the walk reads the count again before each step.
void PalvoEngine_Events_ListenerCallList_Invoke(PalvoEngine_Events_ListenerCallList* __this, KovraArray* parameters, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (__this->m_NeedsUpdate)
    {
        // Cleared before refilling, since the same list object is reused and the previous calls
        // would otherwise be invoked again.
        Clear(__this->m_ExecutingCalls);
        // Stored calls are copied first and runtime calls after them, which fixes the order of
        // invocation: stored S1 and S2 with runtime R1 run as S1, S2, R1.
        for (int32_t i = 0; i < CountOf(__this->m_StoredCalls); ++i) Append(__this->m_ExecutingCalls, CallAt(__this->m_StoredCalls, i));
        for (int32_t i = 0; i < CountOf(__this->m_RuntimeCalls); ++i) Append(__this->m_ExecutingCalls, CallAt(__this->m_RuntimeCalls, i));
        // Lowered only after both copies are complete, so the merged list is not taken for current
        // while it is half filled.
        __this->m_NeedsUpdate = false;
    }
    // The list's records once for the walk.
    const KovraMethodInfo* count = MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Count);
    const KovraMethodInfo* item = MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Item);
    // The walk uses the merged list and not the source lists. A listener that adds or removes
    // listeners changes the sources and the flag, so its change takes effect at the next Invoke: a
    // call removed during the walk can still run in it.
    CallList* executing = Calls(__this->m_ExecutingCalls);
    // The count is not cached, because a listener may invoke the same event again, and that inner
    // Invoke can clear and refill this very list.
    for (int32_t i = 0; i < System_Collections_Generic_List_1_System_Object_get_Count(executing, count); ++i)
    {
        auto* call = As<PalvoEngine_Events_ListenerCallBase>(System_Collections_Generic_List_1_System_Object_get_Item(executing, i, item));
        // The virtual slot selects the right form: with arguments, without, or with a fixed one.
        // An exception from a listener is not caught here, so it ends the walk and the remaining
        // listeners are not called.
        auto invoke = VirtualCall<InvokeFunction>(NullCheck(call), kovra::ids::kSlot_PalvoEngine_Events_ListenerCallBase_Invoke);
        invoke.function(invoke.receiver, parameters, invoke.method);
    }
}

void PalvoEngine_Events_RemovedCalls__ctor(PalvoEngine_Events_RemovedCalls*, const KovraMethodInfo*)
{
}

// Used as the predicate in RemoveListener. It searches the collected calls from the start each
// time, so the cost of a removal grows with the runtime calls times the matches.
bool PalvoEngine_Events_RemovedCalls_Contains(PalvoEngine_Events_RemovedCalls* __this, PalvoEngine_Events_ListenerCallBase* call, const KovraMethodInfo*)
{
    return System_Collections_Generic_List_1_System_Object_Contains(Calls(NullCheck(__this)->calls), call,
                                                                    MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Contains));
}

// ---- CallbackFactory -----------------------------------------------------------------------------
System_Delegate* PalvoEngine_Events_CallbackFactory_CreateDelegate(System_Reflection_MethodInfo* method_, System_Type* type, System_Object* target, const KovraMethodInfo*)
{
    // The argument order changes here: this method takes the handler method first, the system call
    // takes type, target and method. All callers in the event code go through this one place.
    return System_Delegate_CreateDelegate(type, target, method_, MethodOf(kovra::ids::kMethod_System_Delegate_CreateDelegate));
}

// Gives the reflection object that FindIn compares by identity and that RemoveListener passes on.
// Both sides obtain it in the same way, so that they can match.
System_Reflection_MethodInfo* PalvoEngine_Events_CallbackFactory_GetMethodInfo(System_Delegate* d, const KovraMethodInfo*)
{
    return System_Delegate_get_Method(NullCheck(d), MethodOf(kovra::ids::kMethod_System_Delegate_get_Method));
}

// ---- StoredArgument ------------------------------------------------------------------------------
void PalvoEngine_Events_StoredArgument__ctor(PalvoEngine_Events_StoredArgument*, const KovraMethodInfo*)
{
}

PalvoEngine_Object* PalvoEngine_Events_StoredArgument_get_objectArgument(PalvoEngine_Events_StoredArgument* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_ObjectArgument;
}

// May be null or empty when no type was stored. ArgumentType treats both alike and falls back to
// PalvoEngine.Object.
System_String* PalvoEngine_Events_StoredArgument_get_objectArgumentAssemblyTypeName(PalvoEngine_Events_StoredArgument* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_ObjectArgumentAssemblyTypeName;
}

int32_t PalvoEngine_Events_StoredArgument_get_intArgument(PalvoEngine_Events_StoredArgument* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_IntArgument;
}

float PalvoEngine_Events_StoredArgument_get_floatArgument(PalvoEngine_Events_StoredArgument* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_FloatArgument;
}

System_String* PalvoEngine_Events_StoredArgument_get_stringArgument(PalvoEngine_Events_StoredArgument* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_StringArgument;
}

bool PalvoEngine_Events_StoredArgument_get_boolArgument(PalvoEngine_Events_StoredArgument* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_BoolArgument;
}

void PalvoEngine_Events_StoredArgument_TrimAssemblyTypeName(PalvoEngine_Events_StoredArgument* __this, const KovraMethodInfo*)
{
    // Without a stored name there is nothing to trim. Leaving early also keeps a null from
    // reaching the regular expression call.
    if (System_String_IsNullOrEmpty(NullCheck(__this)->m_ObjectArgumentAssemblyTypeName, MethodOf(kovra::ids::kMethod_System_String_IsNullOrEmpty))) return;
    // The version, culture and token patterns are applied one after the other, each to the result
    // of the one before, and the field is written after each step.
    const int32_t patterns[] = {kovra::ids::kLiteral_EventsVersionPattern, kovra::ids::kLiteral_EventsCulturePattern, kovra::ids::kLiteral_EventsTokenPattern};
    const char16_t none = 0;
    // The replacement has length 0, so whatever a pattern matches is cut out and the rest of the
    // name closes up. The same string serves all three patterns.
    System_String* empty = As<System_String>(NewStringUtf16(&none, 0));
    for (int32_t pattern : patterns)
        __this->m_ObjectArgumentAssemblyTypeName = System_Text_RegularExpressions_Regex_Replace(
            __this->m_ObjectArgumentAssemblyTypeName, Text(pattern), empty, MethodOf(kovra::ids::kMethod_System_Text_RegularExpressions_Regex_Replace));
}

// Trims before saving, so that the details of one particular assembly build do not go into the
// stored data.
void PalvoEngine_Events_StoredArgument_OnBeforeSerialize(PalvoEngine_Events_StoredArgument* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_StoredArgument_TrimAssemblyTypeName(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_StoredArgument_TrimAssemblyTypeName));
}

// Trims after loading as well, because loaded data may still hold the long form of the name. The
// type search then works on the short form in either case.
void PalvoEngine_Events_StoredArgument_OnAfterDeserialize(PalvoEngine_Events_StoredArgument* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_StoredArgument_TrimAssemblyTypeName(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_StoredArgument_TrimAssemblyTypeName));
}

// ---- StoredListener ------------------------------------------------------------------------------
void PalvoEngine_Events_StoredListener__ctor(PalvoEngine_Events_StoredListener* __this, const KovraMethodInfo*)
{
    // The argument object is created together with the listener, so code that reads the arguments
    // of a newly constructed listener finds one even if the mode uses none.
    auto* arguments = As<PalvoEngine_Events_StoredArgument>(NewObject(kovra::ids::kType_PalvoEngine_Events_StoredArgument));
    PalvoEngine_Events_StoredArgument__ctor(arguments, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_StoredArgument__ctor));
    __this->m_Arguments = arguments;
    // CreateRuntimeCall compares this state with 0 alone, so a new listener starts in a state that
    // allows calls.
    __this->m_CallState = 2;
}

PalvoEngine_Object* PalvoEngine_Events_StoredListener_get_target(PalvoEngine_Events_StoredListener* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Target;
}

System_String* PalvoEngine_Events_StoredListener_get_methodName(PalvoEngine_Events_StoredListener* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_MethodName;
}

int32_t PalvoEngine_Events_StoredListener_get_mode(PalvoEngine_Events_StoredListener* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Mode;
}

PalvoEngine_Events_StoredArgument* PalvoEngine_Events_StoredListener_get_arguments(PalvoEngine_Events_StoredListener* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Arguments;
}

// The target must be live and the method name present. The target is asked first, and the name is
// not read if that fails. Initialize skips listeners that fail this test without raising, so an
// incomplete entry does not stop the others.
bool PalvoEngine_Events_StoredListener_IsValid(PalvoEngine_Events_StoredListener* __this, const KovraMethodInfo*)
{
    return IsLive(reinterpret_cast<System_Object*>(NullCheck(__this)->m_Target)) &&
           !System_String_IsNullOrEmpty(__this->m_MethodName, MethodOf(kovra::ids::kMethod_System_String_IsNullOrEmpty));
}

// A bare type name is first qualified with the engine's assembly; a name naming nothing gives
// PalvoEngine.Object.
System_Type* PalvoEngine_Events_StoredListener_ArgumentType(PalvoEngine_Events_StoredArgument* arguments, const KovraMethodInfo*)
{
    // The fallback is fixed first because it answers two cases: no name stored, and a name that
    // leads to no type.
    System_Type* fallback = TypeOfIndex(kovra::ids::kType_PalvoEngine_Object);
    System_String* name = NullCheck(arguments)->m_ObjectArgumentAssemblyTypeName;
    if (System_String_IsNullOrEmpty(name, MethodOf(kovra::ids::kMethod_System_String_IsNullOrEmpty))) return fallback;
    System_String* qualified = As<System_String>(QualifyTypeName(reinterpret_cast<KovraString*>(name), Literal(kovra::ids::kLiteral_EventsEngineAssembly)));
    // Called with false so that an unknown name gives null instead of an exception, which lets the
    // next attempt run.
    System_Type* found = System_Type_GetType(qualified, false, MethodOf(kovra::ids::kMethod_System_Type_GetType));
    // The second attempt uses the name exactly as stored, for a type that the qualified form does
    // not find. The qualified form is tried first, so it wins if both would succeed.
    if (!found) found = System_Type_GetType(name, false, MethodOf(kovra::ids::kMethod_System_Type_GetType));
    return found ? found : fallback;
}

// FixedArgumentCall<argument type>(target, method, argument) through reflection; a live argument
// that is not of that type is passed as null, a destroyed one as it is.
PalvoEngine_Events_ListenerCallBase* PalvoEngine_Events_StoredListener_CreateObjectArgumentCall(PalvoEngine_Object* target, System_Reflection_MethodInfo* method_,
                                                                                               PalvoEngine_Events_StoredArgument* arguments, const KovraMethodInfo*)
{
    // The argument type is known only from the stored name, so the call class cannot be chosen at
    // compile time and the closed generic type has to be put together by reflection below.
    System_Type* argumentType = PalvoEngine_Events_StoredListener_ArgumentType(arguments, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_StoredListener_ArgumentType));
    KovraArray* typeArguments = TypeList(1);
    StoreReference(typeArguments, 0, argumentType);
    System_Type* definition = TypeOfIndex(kovra::ids::kType_PalvoEngine_Events_FixedArgumentCall_1);
    System_Type* callType = System_Type_MakeGenericType(definition, typeArguments, MethodOf(kovra::ids::kMethod_System_Type_MakeGenericType));
    // These must be the constructor's parameters in order: target, method and argument. The last
    // one is the type argument itself, because the fixed call takes its argument as that type.
    KovraArray* parameterTypes = TypeList(3);
    StoreReference(parameterTypes, 0, TypeOfIndex(kovra::ids::kType_PalvoEngine_Object));
    StoreReference(parameterTypes, 1, TypeOfIndex(kovra::ids::kType_System_Reflection_MethodInfo));
    StoreReference(parameterTypes, 2, argumentType);
    System_Reflection_ConstructorInfo* constructor = System_Type_GetConstructor(callType, parameterTypes, MethodOf(kovra::ids::kMethod_System_Type_GetConstructor));
    System_Object* argument = reinterpret_cast<System_Object*>(NullCheck(arguments)->m_ObjectArgument);
    // An argument of the wrong type is replaced before the constructor sees it. If the stored name
    // says one component type and a live object of an unrelated type is stored, the listener
    // receives null. A destroyed object is excluded from the type test by the life check in the
    // middle.
    if (argument && IsLive(argument) &&
        !System_Type_IsAssignableFrom(argumentType, TypeOfObject(argument), MethodOf(kovra::ids::kMethod_System_Type_IsAssignableFrom)))
        argument = nullptr;
    // The same order as the parameter types above. Reflection takes the arguments as an object
    // array, so nothing but the order links a value to its parameter.
    KovraArray* values = NewArray(ClassOf(kovra::ids::kType_System_Object), 3);
    StoreReference(values, 0, target);
    StoreReference(values, 1, method_);
    StoreReference(values, 2, argument);
    // A missing constructor raises here, at the null check, and does not produce a null call.
    System_Object* made = System_Reflection_ConstructorInfo_Invoke(NullCheck(constructor), values, MethodOf(kovra::ids::kMethod_System_Reflection_ConstructorInfo_Invoke));
    return As<PalvoEngine_Events_ListenerCallBase>(IsInstance(made, ClassOf(kovra::ids::kType_PalvoEngine_Events_ListenerCallBase)));
}

namespace palvo_event_calls
{
// Type index and constructor are given separately because they need not name the same form. The
// string call creates an object of the string type but runs the constructor shared by the
// reference types. The caller has to pass a Construct that fits Call and T.
template <typename Call, typename T, typename Construct>
PalvoEngine_Events_ListenerCallBase* NewFixedCall(int32_t typeIndex, Construct construct, uint32_t ctorMethod, PalvoEngine_Object* target,
                                                 System_Reflection_MethodInfo* method_, T argument)
{
    auto* call = As<Call>(NewObject(typeIndex));
    construct(call, target, method_, argument, MethodOf(ctorMethod));
    return reinterpret_cast<PalvoEngine_Events_ListenerCallBase*>(call);
}
}

PalvoEngine_Events_ListenerCallBase* PalvoEngine_Events_StoredListener_CreateRuntimeCall(PalvoEngine_Events_StoredListener* __this, PalvoEngine_Events_SerializedEventBase* theEvent,
                                                                                        const KovraMethodInfo*)
{
    // State 0 switches a listener off, and without an event there is nothing to search the method
    // with. Null means that there is no call, and Initialize then adds nothing.
    if (NullCheck(__this)->m_CallState == 0 || !theEvent) return nullptr;
    System_Reflection_MethodInfo* method_ =
        PalvoEngine_Events_SerializedEventBase_FindMethod_StoredListener(theEvent, __this, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEventBase_FindMethod_StoredListener));
    // A method that was renamed or removed since the data was stored ends here: the listener drops
    // out quietly.
    if (!method_) return nullptr;
    PalvoEngine_Object* target = __this->m_Target;
    PalvoEngine_Events_StoredArgument* arguments = __this->m_Arguments;
    // The mode values must mean the same here as in FindMethod, which picks the parameter type for
    // the search. If the two disagreed, a method found for one type would be bound to a call that
    // passes another.
    switch (__this->m_Mode)
    {
    // The event's own arguments are passed on. Only the event's class knows how many there are and
    // of which types, so it creates the call through its virtual GetDelegate. The event was tested
    // for null above.
    case 0:
    {
        using GetDelegate = PalvoEngine_Events_ListenerCallBase* (*)(void*, System_Object*, System_Reflection_MethodInfo*, const KovraMethodInfo*);
        auto get = VirtualCall<GetDelegate>(theEvent, kovra::ids::kSlot_PalvoEngine_Events_SerializedEventBase_GetDelegate);
        return get.function(get.receiver, reinterpret_cast<System_Object*>(target), method_, get.method);
    }
    // No arguments: the method found takes none, and the plain call ignores whatever the event
    // passes.
    case 1:
    {
        auto* call = As<PalvoEngine_Events_ListenerCall>(NewObject(kovra::ids::kType_PalvoEngine_Events_ListenerCall));
        PalvoEngine_Events_ListenerCall__ctor_Object_MethodInfo(call, reinterpret_cast<System_Object*>(target), method_,
                                                                MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCall__ctor_Object_MethodInfo));
        return call;
    }
    // An engine object as the fixed argument. Its type is known only at run time, which is why
    // this case goes through reflection while the ones below use fixed classes.
    case 2:
        return PalvoEngine_Events_StoredListener_CreateObjectArgumentCall(target, method_, arguments,
                                                                          MethodOf(kovra::ids::kMethod_PalvoEngine_Events_StoredListener_CreateObjectArgumentCall));
    // A fixed integer. From here on each case takes its value from the stored arguments once, when
    // the call is built; a later change of the stored value has no effect until the calls are
    // rebuilt.
    case 3:
        return NewFixedCall<PalvoEngine_Events_FixedArgumentCall_1_System_Int32>(
            kovra::ids::kType_PalvoEngine_Events_FixedArgumentCall_1_System_Int32, &PalvoEngine_Events_FixedArgumentCall_1_System_Int32__ctor,
            kovra::ids::kMethod_PalvoEngine_Events_FixedArgumentCall_1_System_Int32__ctor, target, method_, NullCheck(arguments)->m_IntArgument);
    // A fixed float, matching the single-precision parameter type that FindMethod searches with
    // for this mode.
    case 4:
        return NewFixedCall<PalvoEngine_Events_FixedArgumentCall_1_System_Single>(
            kovra::ids::kType_PalvoEngine_Events_FixedArgumentCall_1_System_Single, &PalvoEngine_Events_FixedArgumentCall_1_System_Single__ctor,
            kovra::ids::kMethod_PalvoEngine_Events_FixedArgumentCall_1_System_Single__ctor, target, method_, NullCheck(arguments)->m_FloatArgument);
    // A fixed string. The type index names the string form while struct and constructor are the
    // shared object ones, so the argument checks still test for a string.
    case 5:
        return NewFixedCall<PalvoEngine_Events_FixedArgumentCall_1_System_Object>(
            kovra::ids::kType_PalvoEngine_Events_FixedArgumentCall_1_System_String, &PalvoEngine_Events_FixedArgumentCall_1_System_Object__ctor,
            kovra::ids::kMethod_PalvoEngine_Events_FixedArgumentCall_1_System_Object__ctor, target, method_,
            reinterpret_cast<System_Object*>(NullCheck(arguments)->m_StringArgument));
    // A fixed boolean, the last of the modes with a value of their own.
    case 6:
        return NewFixedCall<PalvoEngine_Events_FixedArgumentCall_1_System_Boolean>(
            kovra::ids::kType_PalvoEngine_Events_FixedArgumentCall_1_System_Boolean, &PalvoEngine_Events_FixedArgumentCall_1_System_Boolean__ctor,
            kovra::ids::kMethod_PalvoEngine_Events_FixedArgumentCall_1_System_Boolean__ctor, target, method_, NullCheck(arguments)->m_BoolArgument);
    // FindMethod gives null for modes it does not know, so such a listener has normally left at
    // the method test above. This keeps both switches in agreement.
    default:
        return nullptr;
    }
}

// ---- StoredListenerList --------------------------------------------------------------------------
void PalvoEngine_Events_StoredListenerList__ctor(PalvoEngine_Events_StoredListenerList* __this, const KovraMethodInfo*)
{
    // As with the call lists, the object has the specific list type and runs the code shared by
    // lists of references.
    auto* list = As<CallList>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Events_StoredListener));
    System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    __this->m_StoredListeners = reinterpret_cast<decltype(__this->m_StoredListeners)>(list);
}

// foreach (StoredListener call in m_StoredListeners) { if (call.IsValid()) { call = ...; add } }
void PalvoEngine_Events_StoredListenerList_Initialize(PalvoEngine_Events_StoredListenerList* __this, PalvoEngine_Events_ListenerCallList* invokableList,
                                                     PalvoEngine_Events_SerializedEventBase* owner, const KovraMethodInfo*)
{
    using Enumerator = System_Collections_Generic_List_1_Enumerator_1_System_Object;
    // The enumerator is a value on this stack frame and is advanced through its address, so the
    // same variable must be used for each step and for the disposal.
    Enumerator e = System_Collections_Generic_List_1_System_Object_GetEnumerator(Calls(NullCheck(__this)->m_StoredListeners),
                                                                                MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_GetEnumerator));
    try
    {
        while (System_Collections_Generic_List_1_Enumerator_1_System_Object_MoveNext(&e, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_Enumerator_1_System_Object_MoveNext)))
        {
            auto* stored = As<PalvoEngine_Events_StoredListener>(
                System_Collections_Generic_List_1_Enumerator_1_System_Object_get_Current(&e, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_Enumerator_1_System_Object_get_Current)));
            // An entry that is null raises, while one that is merely incomplete is passed over.
            // The remaining listeners are still set up in the second case.
            if (!PalvoEngine_Events_StoredListener_IsValid(NullCheck(stored), MethodOf(kovra::ids::kMethod_PalvoEngine_Events_StoredListener_IsValid))) continue;
            PalvoEngine_Events_ListenerCallBase* call =
                PalvoEngine_Events_StoredListener_CreateRuntimeCall(stored, owner, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_StoredListener_CreateRuntimeCall));
            // A null call means that the listener is switched off or its method was not found.
            // Adding it anyway would raise later, when the list is invoked.
            if (call)
                PalvoEngine_Events_ListenerCallList_AddStoredCall(NullCheck(invokableList), call, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCallList_AddStoredCall));
        }
    }
    catch (const KovraExceptionWrapper& raised)
    {
        // The enumerator is disposed on both ways out: here before the exception is raised again,
        // and after the try block when the loop ends normally. Only one of the two runs.
        System_Collections_Generic_List_1_Enumerator_1_System_Object_Dispose(&e, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_Enumerator_1_System_Object_Dispose));
        Raise(raised.exception());
    }
    System_Collections_Generic_List_1_Enumerator_1_System_Object_Dispose(&e, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_Enumerator_1_System_Object_Dispose));
}

// ---- SerializedEventBase -------------------------------------------------------------------------
void PalvoEngine_Events_SerializedEventBase__ctor(PalvoEngine_Events_SerializedEventBase* __this, const KovraMethodInfo*)
{
    // Starts as true so that the first Invoke turns the stored listeners into calls. The
    // constructor does not build them itself.
    __this->m_StoredCallsDirty = true;
    auto* calls = As<PalvoEngine_Events_ListenerCallList>(NewObject(kovra::ids::kType_PalvoEngine_Events_ListenerCallList));
    PalvoEngine_Events_ListenerCallList__ctor(calls, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCallList__ctor));
    __this->m_CallList = calls;
    // Two different containers: this one holds the serialized descriptions, the call list above
    // holds what can be invoked. Initialize leads from the first to the second.
    auto* stored = As<PalvoEngine_Events_StoredListenerList>(NewObject(kovra::ids::kType_PalvoEngine_Events_StoredListenerList));
    PalvoEngine_Events_StoredListenerList__ctor(stored, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_StoredListenerList__ctor));
    __this->m_StoredCalls = stored;
    // Taken from the object's run-time type, so a derived event records its own name and not that
    // of this base.
    __this->m_EventTypeName = System_Type_get_AssemblyQualifiedName(TypeOfObject(__this), MethodOf(kovra::ids::kMethod_System_Type_get_AssemblyQualifiedName));
}

void PalvoEngine_Events_SerializedEventBase_OnBeforeSerialize(PalvoEngine_Events_SerializedEventBase*, const KovraMethodInfo*)
{
}

void PalvoEngine_Events_SerializedEventBase_OnAfterDeserialize(PalvoEngine_Events_SerializedEventBase* __this, const KovraMethodInfo*)
{
    // Calls built before loading may describe listeners that the new data no longer has, so they
    // are dropped. New ones are not made here but at the next Invoke, which keeps loading free of
    // method searches.
    PalvoEngine_Events_SerializedEventBase_MarkStoredCallsDirty(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEventBase_MarkStoredCallsDirty));
    // The name is computed again from the actual type, so it replaces whatever the loaded data
    // held for it.
    __this->m_EventTypeName = System_Type_get_AssemblyQualifiedName(TypeOfObject(__this), MethodOf(kovra::ids::kMethod_System_Type_get_AssemblyQualifiedName));
}

System_Reflection_MethodInfo* PalvoEngine_Events_SerializedEventBase_FindMethod_StoredListener(PalvoEngine_Events_SerializedEventBase* __this, PalvoEngine_Events_StoredListener* call,
                                                                                              const KovraMethodInfo*)
{
    // The listener is checked once here and its fields are read directly afterwards.
    NullCheck(call);
    System_Type* argumentType = TypeOfIndex(kovra::ids::kType_PalvoEngine_Object);
    System_String* typeName = NullCheck(call->m_Arguments)->m_ObjectArgumentAssemblyTypeName;
    // With no stored name the type stays PalvoEngine.Object. The type is worked out for each mode,
    // but only mode 2 in the search below makes use of it.
    if (!System_String_IsNullOrEmpty(typeName, MethodOf(kovra::ids::kMethod_System_String_IsNullOrEmpty)))
        argumentType = PalvoEngine_Events_StoredListener_ArgumentType(call->m_Arguments, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_StoredListener_ArgumentType));
    return PalvoEngine_Events_SerializedEventBase_FindMethod_String_Object_StoredListenerMode_Type(
        __this, call->m_MethodName, reinterpret_cast<System_Object*>(call->m_Target), call->m_Mode, argumentType,
        MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEventBase_FindMethod_String_Object_StoredListenerMode_Type));
}

System_Reflection_MethodInfo* PalvoEngine_Events_SerializedEventBase_FindMethod_String_Object_StoredListenerMode_Type(
    PalvoEngine_Events_SerializedEventBase* __this, System_String* name, System_Object* listener, int32_t mode, System_Type* argumentType, const KovraMethodInfo*)
{
    // The start value is not used as an index: each case that leaves the switch sets a real type,
    // and all others return from within it.
    int32_t parameterType = -1;
    switch (mode)
    {
    // The event's own parameter types decide, and only its class knows them, so the search is
    // passed to the virtual FindMethodInType.
    case 0:
    {
        using FindInType = System_Reflection_MethodInfo* (*)(void*, System_String*, System_Object*, const KovraMethodInfo*);
        auto find = VirtualCall<FindInType>(NullCheck(__this), kovra::ids::kSlot_PalvoEngine_Events_SerializedEventBase_FindMethodInType);
        return find.function(find.receiver, name, listener, find.method);
    }
    // An empty type list asks for a method without parameters, whatever arguments the event itself
    // has.
    case 1:
        return MatchingMethod(listener, name, TypeList(0));
    case 2:
    {
        KovraArray* types = TypeList(1);
        // A null type is replaced by the engine's base object, so the search is not given a list
        // with an empty place.
        StoreReference(types, 0, argumentType ? argumentType : TypeOfIndex(kovra::ids::kType_PalvoEngine_Object));
        return MatchingMethod(listener, name, types);
    }
    // Modes 3 to 6 differ only in the type of their single parameter, so they set it here and
    // share the search at the end. The pairing must follow the cases in CreateRuntimeCall.
    case 3: parameterType = kovra::ids::kType_System_Int32; break;
    case 4: parameterType = kovra::ids::kType_System_Single; break;
    case 5: parameterType = kovra::ids::kType_System_String; break;
    case 6: parameterType = kovra::ids::kType_System_Boolean; break;
    // An unknown mode finds no method, and the listener then gets no call.
    default: return nullptr;
    }
    KovraArray* types = TypeList(1);
    StoreReference(types, 0, TypeOfIndex(parameterType));
    return MatchingMethod(listener, name, types);
}

// Clears the calls and then marks them for rebuilding. Both are needed: without the clearing, the
// rebuild would add the same listeners a second time. Listeners added by code are kept.
void PalvoEngine_Events_SerializedEventBase_MarkStoredCallsDirty(PalvoEngine_Events_SerializedEventBase* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_ListenerCallList_ClearStoredCalls(NullCheck(__this)->m_CallList, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCallList_ClearStoredCalls));
    __this->m_StoredCallsDirty = true;
}

// Does the work at most once after each change, so an event that is raised often pays only for
// testing the flag.
void PalvoEngine_Events_SerializedEventBase_RebuildStoredCallsWhenDirty(PalvoEngine_Events_SerializedEventBase* __this, const KovraMethodInfo*)
{
    if (!NullCheck(__this)->m_StoredCallsDirty) return;
    PalvoEngine_Events_StoredListenerList_Initialize(NullCheck(__this->m_StoredCalls), __this->m_CallList, __this,
                                                    MethodOf(kovra::ids::kMethod_PalvoEngine_Events_StoredListenerList_Initialize));
    // Lowered only after Initialize has returned. If it raises, the event stays marked and the
    // next Invoke goes through the stored listeners again.
    __this->m_StoredCallsDirty = false;
}

// Adds to the runtime calls only. The dirty flag is left alone, because the stored listeners have
// not changed.
void PalvoEngine_Events_SerializedEventBase_AddCall(PalvoEngine_Events_SerializedEventBase* __this, PalvoEngine_Events_ListenerCallBase* call, const KovraMethodInfo*)
{
    PalvoEngine_Events_ListenerCallList_AddListener(NullCheck(__this)->m_CallList, call, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCallList_AddListener));
}

// Searches only the calls added by code. The pair of target and method identifies the listener, so
// the caller needs no reference to the call object made in AddListener.
void PalvoEngine_Events_SerializedEventBase_RemoveListener(PalvoEngine_Events_SerializedEventBase* __this, System_Object* targetObj, System_Reflection_MethodInfo* method_,
                                                           const KovraMethodInfo*)
{
    PalvoEngine_Events_ListenerCallList_RemoveListener(NullCheck(__this)->m_CallList, targetObj, method_,
                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCallList_RemoveListener));
}

void PalvoEngine_Events_SerializedEventBase_Invoke(PalvoEngine_Events_SerializedEventBase* __this, KovraArray* parameters, const KovraMethodInfo*)
{
    // Must come before the list is invoked: adding stored calls sets the list's own update flag,
    // and the list then merges them into the walk of this same Invoke. In the other order the
    // stored listeners would miss the first call. The null check of the receiver happens inside.
    PalvoEngine_Events_SerializedEventBase_RebuildStoredCallsWhenDirty(__this, nullptr);
    PalvoEngine_Events_ListenerCallList_Invoke(__this->m_CallList, parameters, nullptr);
}

System_String* PalvoEngine_Events_SerializedEventBase_ToString(PalvoEngine_Events_SerializedEventBase* __this, const KovraMethodInfo*)
{
    // Calls the base text directly and not through the virtual slot, which would lead back into
    // this method.
    System_String* own = System_Object_ToString(NullCheck(__this), MethodOf(kovra::ids::kMethod_System_Object_ToString));
    System_String* typeName = System_Type_get_FullName(TypeOfObject(__this), MethodOf(kovra::ids::kMethod_System_Type_get_FullName));
    // The result is built from left to right: the base text, then the separator, then the full
    // name of the run-time type.
    return System_String_Concat_String_String(System_String_Concat_String_String(own, Text(kovra::ids::kLiteral_EventsToStringSeparator), MethodOf(kovra::ids::kMethod_System_String_Concat_String_String)),
                                typeName, MethodOf(kovra::ids::kMethod_System_String_Concat_String_String));
}

// The default binder also takes methods whose parameter merely accepts the type (an object
// parameter for a float): a match must agree with each requested type on being primitive.
System_Reflection_MethodInfo* PalvoEngine_Events_SerializedEventBase_FindMatchingMethod(System_Object* obj, System_String* functionName, KovraArray* argumentTypes,
                                                                                       const KovraMethodInfo*)
{
    System_Type* objectType = TypeOfIndex(kovra::ids::kType_System_Object);
    // The search starts at the object's own class and climbs, so the most derived match wins. It
    // ends before System.Object or when there is no further base. A null target raises before the
    // first step.
    for (System_Type* type = TypeOfObject(obj); type && type != objectType;
         type = System_Type_get_BaseType(type, MethodOf(kovra::ids::kMethod_System_Type_get_BaseType)))
    {
        System_Reflection_MethodInfo* found = System_Type_GetMethod(type, functionName, 4 | 16 | 32, nullptr, argumentTypes, nullptr,
                                                                    MethodOf(kovra::ids::kMethod_System_Type_GetMethod));
        // Nothing in this class: go on with its base.
        if (!found) continue;
        // found.GetParameters()
        using GetParameters = KovraArray* (*)(void*, const KovraMethodInfo*);
        auto getParameters = VirtualCall<GetParameters>(reinterpret_cast<KovraObject*>(found), kovra::ids::kSlot_System_Reflection_MethodBase_GetParameters);
        KovraArray* parameters = NullCheck(getParameters.function(getParameters.receiver, getParameters.method));
        // Stays true when there is nothing to compare, so a method without parameters is accepted
        // as soon as it is found.
        bool agree = true;
        // The shorter of the two lists bounds the loop, and it ends at the first disagreement.
        // Pairs are compared by position.
        for (uint32_t i = 0; i < NullCheck(argumentTypes)->length && i < parameters->length && agree; ++i)
        {
            System_Type* wanted = LoadElement<System_Type*>(argumentTypes, i);
            System_Type* declared = System_Reflection_ParameterInfo_get_ParameterType(LoadElement<System_Reflection_ParameterInfo*>(parameters, i),
                                                                                      MethodOf(kovra::ids::kMethod_System_Reflection_ParameterInfo_get_ParameterType));
            // Only the primitive property is compared, since the binder has already settled
            // whether the types are compatible. Wanting a float and finding an object parameter
            // gives true against false and is refused. Wanting a string and finding an object
            // parameter gives false on both sides and is accepted.
            agree = System_Type_get_IsPrimitive(NullCheck(wanted), MethodOf(kovra::ids::kMethod_System_Type_get_IsPrimitive)) ==
                    System_Type_get_IsPrimitive(NullCheck(declared), MethodOf(kovra::ids::kMethod_System_Type_get_IsPrimitive));
        }
        // A refused match does not end the search: the loop moves on to the base class, which may
        // declare a fitting method of the same name.
        if (agree) return found;
    }
    return nullptr;
}

// ---- SerializedEvent -----------------------------------------------------------------------------
void PalvoEngine_Events_SerializedEvent__ctor(PalvoEngine_Events_SerializedEvent* __this, const KovraMethodInfo*)
{
    // An empty array made once and reused at each Invoke, so raising the event allocates nothing
    // for its arguments.
    __this->m_ArgumentArray = NewArray(ClassOf(kovra::ids::kType_System_Object), 0);
    PalvoEngine_Events_SerializedEventBase__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEventBase__ctor));
}

void PalvoEngine_Events_SerializedEvent_AddListener(PalvoEngine_Events_SerializedEvent* __this, PalvoEngine_Events_ListenerDelegate* call, const KovraMethodInfo*)
{
    // The delegate is wrapped in a new call object each time. Adding the same delegate twice thus
    // gives two calls, and both run.
    auto* wrapped = As<PalvoEngine_Events_ListenerCall>(NewObject(kovra::ids::kType_PalvoEngine_Events_ListenerCall));
    PalvoEngine_Events_ListenerCall__ctor_ListenerDelegate(wrapped, call, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCall__ctor_ListenerDelegate));
    PalvoEngine_Events_SerializedEventBase_AddCall(__this, wrapped, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEventBase_AddCall));
}

// The empty array still has to be passed on, because a stored call with arguments checks the count
// and raises on a null array.
void PalvoEngine_Events_SerializedEvent_Invoke(PalvoEngine_Events_SerializedEvent* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEventBase_Invoke(__this, NullCheck(__this)->m_ArgumentArray, nullptr);
}

// Used for mode 0 on an event without arguments. The types are fixed, so the receiver's sharing
// data is not needed, in contrast to the generic events.
System_Reflection_MethodInfo* PalvoEngine_Events_SerializedEvent_FindMethodInType(PalvoEngine_Events_SerializedEvent*, System_String* name, System_Object* targetObj,
                                                                                 const KovraMethodInfo*)
{
    return MatchingMethod(targetObj, name, TypeList(0));
}

// Creates the call for a stored listener in mode 0. The counterpart in AddListener starts from a
// delegate; here target and method are separate, and the call constructor binds them.
PalvoEngine_Events_ListenerCallBase* PalvoEngine_Events_SerializedEvent_GetDelegate(PalvoEngine_Events_SerializedEvent*, System_Object* target, System_Reflection_MethodInfo* theFunction,
                                                                                   const KovraMethodInfo*)
{
    auto* call = As<PalvoEngine_Events_ListenerCall>(NewObject(kovra::ids::kType_PalvoEngine_Events_ListenerCall));
    PalvoEngine_Events_ListenerCall__ctor_Object_MethodInfo(call, target, theFunction, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCall__ctor_Object_MethodInfo));
    return call;
}

// The generic events: one argument array per event, its elements replaced at every Invoke.
#define PALVO_SERIALIZED_EVENT_COMMON(E, C, ARITY, ...)                                                                            \
    void PalvoEngine_Events_SerializedEvent_##E##__ctor(PalvoEngine_Events_SerializedEvent_##E* __this, const KovraMethodInfo*)     \
    {                                                                                                                            \
        __this->m_ArgumentArray = NewArray(ClassOf(kovra::ids::kType_System_Object), ARITY);                                    \
        PalvoEngine_Events_SerializedEventBase__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEventBase__ctor)); \
    }                                                                                                                            \
    void PalvoEngine_Events_SerializedEvent_##E##_AddListener(PalvoEngine_Events_SerializedEvent_##E* __this,                   \
                                                             PalvoEngine_Events_ListenerDelegate_##E* call, const KovraMethodInfo*) \
    {                                                                                                                            \
        KovraClass* callClass = ClassContext(EventClass(NullCheck(__this)), kovra::ids::kContext_PalvoEngine_Events_SerializedEvent_##ARITY##_Call); \
        auto* wrapped = As<PalvoEngine_Events_ListenerCall_##C>(NewObjectOfClass(callClass));                                   \
        PalvoEngine_Events_ListenerCall_##C##__ctor_ListenerDelegate_##C##_(                                                     \
            wrapped, call, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCall_##C##__ctor_ListenerDelegate_##C##_));    \
        PalvoEngine_Events_SerializedEventBase_AddCall(__this, reinterpret_cast<PalvoEngine_Events_ListenerCallBase*>(wrapped),  \
                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEventBase_AddCall)); \
    }                                                                                                                            \
    void PalvoEngine_Events_SerializedEvent_##E##_RemoveListener(PalvoEngine_Events_SerializedEvent_##E* __this,                \
                                                                PalvoEngine_Events_ListenerDelegate_##E* call, const KovraMethodInfo*) \
    {                                                                                                                            \
        auto* d = reinterpret_cast<System_Delegate*>(NullCheck(call));                                                          \
        PalvoEngine_Events_SerializedEventBase_RemoveListener(                                                                   \
            __this, System_Delegate_get_Target(d, MethodOf(kovra::ids::kMethod_System_Delegate_get_Target)),                     \
            PalvoEngine_Events_CallbackFactory_GetMethodInfo(d, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_CallbackFactory_GetMethodInfo)), \
            MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEventBase_RemoveListener));                                \
    }                                                                                                                            \
    System_Reflection_MethodInfo* PalvoEngine_Events_SerializedEvent_##E##_FindMethodInType(                                      \
        PalvoEngine_Events_SerializedEvent_##E* __this, System_String* name, System_Object* targetObj, const KovraMethodInfo*)  \
    {                                                                                                                            \
        const int32_t entries[] = {__VA_ARGS__};                                                                                 \
        return MatchingMethod(targetObj, name, EventTypes(NullCheck(__this), entries, ARITY));                                   \
    }                                                                                                                            \
    PalvoEngine_Events_ListenerCallBase* PalvoEngine_Events_SerializedEvent_##E##_GetDelegate(                                   \
        PalvoEngine_Events_SerializedEvent_##E* __this, System_Object* target, System_Reflection_MethodInfo* theFunction, const KovraMethodInfo*) \
    {                                                                                                                            \
        KovraClass* callClass = ClassContext(EventClass(NullCheck(__this)), kovra::ids::kContext_PalvoEngine_Events_SerializedEvent_##ARITY##_Call); \
        auto* call = As<PalvoEngine_Events_ListenerCall_##C>(NewObjectOfClass(callClass));                                      \
        PalvoEngine_Events_ListenerCall_##C##__ctor(call, target, theFunction, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerCall_##C##__ctor)); \
        return reinterpret_cast<PalvoEngine_Events_ListenerCallBase*>(call);                                                     \
    }

// One argument means that the event and its call share the name suffix, so E is given twice to the
// common part. Invoke writes the argument into the event's own array, boxed if it is a value, and
// then runs the base Invoke. The array keeps the last argument reachable until the next Invoke
// replaces it.
#define PALVO_SERIALIZED_EVENT_1(E, T, BOXED)                                                                                     \
    PALVO_SERIALIZED_EVENT_COMMON(E, E, 1, kovra::ids::kContext_PalvoEngine_Events_SerializedEvent_1_A0)                         \
    void PalvoEngine_Events_SerializedEvent_##E##_Invoke(PalvoEngine_Events_SerializedEvent_##E* __this, T arg0, const KovraMethodInfo*) \
    {                                                                                                                            \
        StoreReference(NullCheck(__this)->m_ArgumentArray, 0, Boxed<T>(arg0, BOXED));                                            \
        PalvoEngine_Events_SerializedEventBase_Invoke(__this, __this->m_ArgumentArray, nullptr); \
    }

// The object form passes no class, because Boxed does not look at it for references. Each value
// form names its exact class, since the call later unboxes from exactly that class.
PALVO_SERIALIZED_EVENT_1(1_System_Object, System_Object*, nullptr)
PALVO_SERIALIZED_EVENT_1(1_System_Single, float, ClassOf(kovra::ids::kType_System_Single))
PALVO_SERIALIZED_EVENT_1(1_System_Int32, int32_t, ClassOf(kovra::ids::kType_System_Int32))
PALVO_SERIALIZED_EVENT_1(1_System_Boolean, bool, ClassOf(kovra::ids::kType_System_Boolean))
PALVO_SERIALIZED_EVENT_1(1_PalvoEngine_Color, PalvoEngine_Color, ClassOf(kovra::ids::kType_PalvoEngine_Color))
PALVO_SERIALIZED_EVENT_1(1_PalvoEngine_Vector2, PalvoEngine_Vector2, ClassOf(kovra::ids::kType_PalvoEngine_Vector2))

PALVO_SERIALIZED_EVENT_COMMON(2_System_Object_System_Object, 2_System_Object_System_Object, 2, kovra::ids::kContext_PalvoEngine_Events_SerializedEvent_2_A0,
                              kovra::ids::kContext_PalvoEngine_Events_SerializedEvent_2_A1)
void PalvoEngine_Events_SerializedEvent_2_System_Object_System_Object_Invoke(PalvoEngine_Events_SerializedEvent_2_System_Object_System_Object* __this, System_Object* arg0,
                                                                            System_Object* arg1, const KovraMethodInfo*)
{
    // Only the first access checks the receiver; the lines below rely on it. References go into
    // the array as they are, so no boxing is involved.
    StoreReference(NullCheck(__this)->m_ArgumentArray, 0, arg0);
    StoreReference(__this->m_ArgumentArray, 1, arg1);
    PalvoEngine_Events_SerializedEventBase_Invoke(__this, __this->m_ArgumentArray, nullptr);
}

// The entries after the count are the sharing entries for the parameter types. Their number and
// order must match the count, because FindMethodInType builds its type list from them by position.
PALVO_SERIALIZED_EVENT_COMMON(3_System_Object_System_Object_System_Object, 3_System_Object_System_Object_System_Object, 3,
                              kovra::ids::kContext_PalvoEngine_Events_SerializedEvent_3_A0, kovra::ids::kContext_PalvoEngine_Events_SerializedEvent_3_A1,
                              kovra::ids::kContext_PalvoEngine_Events_SerializedEvent_3_A2)
void PalvoEngine_Events_SerializedEvent_3_System_Object_System_Object_System_Object_Invoke(PalvoEngine_Events_SerializedEvent_3_System_Object_System_Object_System_Object* __this,
                                                                                          System_Object* arg0, System_Object* arg1, System_Object* arg2, const KovraMethodInfo*)
{
    // Each argument goes to the index at which the three-argument call reads it back, so the
    // positions here and the conversions there must stay in step.
    StoreReference(NullCheck(__this)->m_ArgumentArray, 0, arg0);
    StoreReference(__this->m_ArgumentArray, 1, arg1);
    StoreReference(__this->m_ArgumentArray, 2, arg2);
    // Passes no method record, as elsewhere on the invoke path. The arguments are all in place by
    // now, since the listeners read them from this same array.
    PalvoEngine_Events_SerializedEventBase_Invoke(__this, __this->m_ArgumentArray, nullptr);
}

// The four-argument event follows the same pattern. Its array has four places, which is the exact
// count that the matching call demands.
PALVO_SERIALIZED_EVENT_COMMON(4_System_Object_System_Object_System_Object_System_Object, 4_System_Object_System_Object_System_Object_System_Object, 4,
                              kovra::ids::kContext_PalvoEngine_Events_SerializedEvent_4_A0, kovra::ids::kContext_PalvoEngine_Events_SerializedEvent_4_A1,
                              kovra::ids::kContext_PalvoEngine_Events_SerializedEvent_4_A2, kovra::ids::kContext_PalvoEngine_Events_SerializedEvent_4_A3)
void PalvoEngine_Events_SerializedEvent_4_System_Object_System_Object_System_Object_System_Object_Invoke(
    PalvoEngine_Events_SerializedEvent_4_System_Object_System_Object_System_Object_System_Object* __this, System_Object* arg0, System_Object* arg1, System_Object* arg2,
    System_Object* arg3, const KovraMethodInfo*)
{
    // All four places are overwritten at each Invoke, so no argument from an earlier call can
    // reach a listener.
    StoreReference(NullCheck(__this)->m_ArgumentArray, 0, arg0);
    StoreReference(__this->m_ArgumentArray, 1, arg1);
    StoreReference(__this->m_ArgumentArray, 2, arg2);
    StoreReference(__this->m_ArgumentArray, 3, arg3);
    PalvoEngine_Events_SerializedEventBase_Invoke(__this, __this->m_ArgumentArray, nullptr);
}
