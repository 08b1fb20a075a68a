// Hand-written translated code of the event dispatcher. Every generic operation is one shared body
// reading its receiver interface from the method's generic context; the functors are delegates
// made once in the static constructor.
#include "Managed/PalvoEngine.UI/EventSystem/EventCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

namespace palvo_ui
{
using ObjectList = System_Collections_Generic_List_1_System_Object;
using ReceiverPool = PalvoEngine_UI_ObjectPool_1_System_Object;

// Builds the managed type object from the class's by-value type and asks it for its full name. The
// error texts below use it to say which types did not fit.
System_String* ClassName(KovraClass* klass)
{
    System_Type* type = System_Type_FromTypeRecord(reinterpret_cast<intptr_t>(klass->byvalType), MethodOf(ids::kMethod_System_Type_FromTypeRecord));
    return System_Type_get_FullName(type, MethodOf(ids::kMethod_System_Type_get_FullName));
}

System_String* Concat(System_String* a, System_String* b)
{
    return System_String_Concat_String_String(a, b, MethodOf(ids::kMethod_System_String_Concat_String_String));
}

void LogException(KovraObject* exception)
{
    PalvoEngine_Debug_LogException_Exception(As<System_Exception>(exception), MethodOf(ids::kMethod_PalvoEngine_Debug_LogException_Exception));
}

PalvoEngine_UI_EventDispatch_StaticFields* DispatchStatics()
{
    return StaticFields<PalvoEngine_UI_EventDispatch_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_EventDispatch));
}

// The pool is typed for lists of receivers but is read through the shared object instantiation,
// since its elements are plain references. Pair each take with ReturnReceiverList. A receiver that
// sends events of its own takes another list while the outer one is still out, so nested sends do
// not mix their receivers.
ObjectList* TakeReceiverList()
{
    auto* pool = reinterpret_cast<ReceiverPool*>(DispatchStatics()->s_HandlerListPool);
    return As<ObjectList>(PalvoEngine_UI_ObjectPool_1_System_Object_Get(pool, nullptr));
}

// After this call the list belongs to the pool again and may be cleared or handed out, so callers
// read its count first.
void ReturnReceiverList(ObjectList* list)
{
    auto* pool = reinterpret_cast<ReceiverPool*>(DispatchStatics()->s_HandlerListPool);
    PalvoEngine_UI_ObjectPool_1_System_Object_Release(pool, As<System_Object>(list), nullptr);
}

// A component qualifies when it implements the receiver interface and is not switched off.
// Components that are not behaviours have no enabled state, so for them the interface test alone
// decides.
bool ShouldSend(PalvoEngine_Component* component, KovraClass* receiver)
{
    if (!IsInstance(component, receiver)) return false;
    if (!IsInstance(component, ClassOf(ids::kType_PalvoEngine_Behaviour))) return true;
    return PalvoEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<PalvoEngine_Behaviour*>(component), MethodOf(ids::kMethod_PalvoEngine_Behaviour_get_isActiveAndEnabled));
}

// Appends the qualifying components of one object to results without clearing it first. A null
// results list raises an argument exception before anything else is looked at.
void FillEventList(PalvoEngine_GameObject* go, ObjectList* results, KovraClass* receiver)
{
    if (!results) RaiseArgument(ids::kLiteral_UIDispatchNoList);
    // A target that is not live, or is inactive in the hierarchy, adds nothing and is no error.
    // Callers rely on this: SetSelectedGameObject sends deselect to the previous selection without
    // checking that there is one.
    if (!IsLive(go) || !PalvoEngine_GameObject_get_activeInHierarchy(go, nullptr)) return;
    // This is a borrowed scratch list, handed back by ReleaseComponentList once the loop is done.
    // Nothing may keep a pointer to it after that.
    ObjectList* components = GetComponentList();
    // Asks for the base component type, so every component arrives here and the receiver test is
    // left to ShouldSend.
    PalvoEngine_GameObject_GetComponentsInternal(go, As<System_Type>(TypeObject(ids::kType_PalvoEngine_Component)), false, false, true, false, As<System_Object>(components), nullptr);
    for (int32_t i = 0; i < components->_size; ++i)
    {
        auto* c = reinterpret_cast<PalvoEngine_Component*>(LoadElement<System_Object*>(components->_items, i));
        if (ShouldSend(c, receiver)) System_Collections_Generic_List_1_System_Object_Add(results, As<System_Object>(c), nullptr);
    }
    ReleaseComponentList(components);
}

// Collects the receivers first and then calls them through the functor, so the set is fixed before
// the first one runs. The result says whether a receiver was found, not whether it succeeded: with
// two receivers of which the first throws, the exception is logged, the second is still called and
// the result is true.
bool ExecuteOn(PalvoEngine_GameObject* target, PalvoEngine_UI_EventInfo* eventData, PalvoEngine_UI_EventFunctor_1_System_Object* functor, KovraClass* receiver)
{
    ObjectList* list = TakeReceiverList();
    FillEventList(target, list, receiver);
    // The count is read again each step: a receiver may send events of its own.
    for (int32_t i = 0; i < list->_size; ++i)
    {
        System_Object* entry = LoadElement<System_Object*>(list->_items, i);
        // The list holds plain object references, so the entry is tested against the interface
        // again before the functor gets it.
        KovraObject* handler = IsInstance(entry, receiver);
        // An entry that fails the test is reported and skipped. The invalid cast exception becomes
        // the inner exception of a general one whose text names both types, and the loop goes on
        // with the next receiver.
        if (!handler)
        {
            auto* cast = As<System_Exception>(NewObject(ids::kType_System_InvalidCastException));
            System_InvalidCastException__ctor_0(reinterpret_cast<System_InvalidCastException*>(cast), nullptr);
            // The nested calls join four pieces in reading order: the opening text, the entry's
            // type, the linking text and the receiver's type.
            System_String* text = Concat(Concat(Text(ids::kLiteral_UIDispatchCannotConvert), ClassName(entry->klass)),
                                         Concat(Text(ids::kLiteral_UIDispatchToReceiver), ClassName(receiver)));
            auto* e = As<System_Exception>(NewObject(ids::kType_System_Exception));
            System_Exception__ctor_String_Exception(e, text, cast, nullptr);
            LogException(e);
            continue;
        }
        // The try block stands inside the loop so that a managed exception from one receiver, or
        // from the payload check in its functor, ends that call alone. Other C++ exception types
        // are not caught here and leave the function.
        try
        {
            PalvoEngine_UI_EventFunctor_1_System_Object_Invoke(functor, As<System_Object>(handler), eventData,
                                                               MethodOf(ids::kMethod_PalvoEngine_UI_EventFunctor_1_System_Object_Invoke));
        }
        catch (const KovraExceptionWrapper& e)
        {
            LogException(e.exception());
        }
    }
    // Must be read before the list goes back to the pool, which may empty it.
    int32_t count = list->_size;
    ReturnReceiverList(list);
    return count > 0;
}

// Runs the same collection as ExecuteOn but calls nobody, so it answers whether a send made right
// now would find a receiver. Inactive objects and disabled behaviours therefore count as unable to
// handle the event.
bool CanHandle(PalvoEngine_GameObject* go, KovraClass* receiver)
{
    ObjectList* list = TakeReceiverList();
    FillEventList(go, list, receiver);
    int32_t count = list->_size;
    ReturnReceiverList(list);
    return count != 0;
}

// Takes the object through NullCheck, so the hierarchy walks below test a root with IsLive before
// they come here.
PalvoEngine_Transform* TransformOfObject(PalvoEngine_GameObject* go)
{
    return PalvoEngine_GameObject_get_transform(NullCheck(go), MethodOf(ids::kMethod_PalvoEngine_GameObject_get_transform));
}

// Passes the transform on without a NullCheck. The loops that climb with it test IsLive on each
// transform before asking for its parent, and they end when the parent is not live.
PalvoEngine_Transform* ParentOf(PalvoEngine_Transform* t)
{
    return PalvoEngine_Transform_get_parent(t, MethodOf(ids::kMethod_PalvoEngine_Transform_get_parent));
}

PalvoEngine_GameObject* ObjectOf(PalvoEngine_Component* c)
{
    return PalvoEngine_Component_get_gameObject(NullCheck(c), MethodOf(ids::kMethod_PalvoEngine_Component_get_gameObject));
}
} // namespace palvo_ui

using namespace palvo_ui;

// ---- the functors --------------------------------------------------------------------------------
#define PALVO_FUNCTOR(KIND, INFO)                                                                                                    \
    void PalvoEngine_UI_EventDispatch_Execute_I##KIND##Receiver_EventInfo(KovraObject* handler, PalvoEngine_UI_EventInfo* eventData, \
                                                                          const KovraMethodInfo*)                                  \
    {                                                                                                                                \
        KovraObject* data = INFO;                                                                                                    \
        using F = void (*)(void*, KovraObject*, const KovraMethodInfo*);                                                             \
        auto call = InterfaceCall<F>(handler, ClassOf(ids::kType_PalvoEngine_UI_I##KIND##Receiver), ids::kSlot_PalvoEngine_UI_I##KIND##Receiver_On##KIND); \
        call.function(call.receiver, data, call.method);                                                                             \
    }
// Expands inside a functor body and relies on the parameter name eventData. The method handle
// carries the pointer payload class as generic context, which is how the shared ValidateEventInfo
// body knows what to check for.
#define PALVO_AS_POINTER PalvoEngine_UI_EventDispatch_ValidateEventInfo_Object(eventData, MethodOf(ids::kMethod_PalvoEngine_UI_EventDispatch_ValidateEventInfo_PointerEventInfo))
// Same check with the axis payload class as context; the Move functor uses it.
#define PALVO_AS_AXIS PalvoEngine_UI_EventDispatch_ValidateEventInfo_Object(eventData, MethodOf(ids::kMethod_PalvoEngine_UI_EventDispatch_ValidateEventInfo_AxisEventInfo))
// Each line defines one static method that casts the payload and calls the matching interface
// method on the receiver. The payload is computed first, so a wrong type raises before the
// receiver is touched, and ExecuteOn logs it. Kinds given plain eventData, such as Select and
// Submit, accept whatever payload was sent. A new kind needs a line here, one in the static
// constructor and one among the getters.
PALVO_FUNCTOR(PointerEnter, PALVO_AS_POINTER)
PALVO_FUNCTOR(PointerExit, PALVO_AS_POINTER)
PALVO_FUNCTOR(PointerDown, PALVO_AS_POINTER)
PALVO_FUNCTOR(PointerUp, PALVO_AS_POINTER)
PALVO_FUNCTOR(PointerClick, PALVO_AS_POINTER)
PALVO_FUNCTOR(InitializePotentialDrag, PALVO_AS_POINTER)
PALVO_FUNCTOR(BeginDrag, PALVO_AS_POINTER)
PALVO_FUNCTOR(Drag, PALVO_AS_POINTER)
PALVO_FUNCTOR(EndDrag, PALVO_AS_POINTER)
PALVO_FUNCTOR(Drop, PALVO_AS_POINTER)
PALVO_FUNCTOR(Scroll, PALVO_AS_POINTER)
PALVO_FUNCTOR(UpdateSelected, eventData)
PALVO_FUNCTOR(Select, eventData)
PALVO_FUNCTOR(Deselect, eventData)
PALVO_FUNCTOR(Move, PALVO_AS_AXIS)
PALVO_FUNCTOR(Submit, eventData)
PALVO_FUNCTOR(Cancel, eventData)

#define PALVO_MAKE_FUNCTOR(KIND)                                                                                         \
    s->s_##KIND##Handler = reinterpret_cast<decltype(s->s_##KIND##Handler)>(NewDelegate(                                  \
        ids::kType_PalvoEngine_UI_EventFunctor_1_PalvoEngine_UI_I##KIND##Receiver, nullptr, ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_I##KIND##Receiver_EventInfo));

void PalvoEngine_UI_EventDispatch__cctor(const KovraMethodInfo*)
{
    // The macro lines that follow assign through this local, so it has to be called s.
    auto* s = StaticFields<PalvoEngine_UI_EventDispatch_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_EventDispatch));
    // The delegates have a null target because the functor bodies are static methods. One delegate
    // per kind is made here and shared by every send.
    PALVO_MAKE_FUNCTOR(PointerEnter)
    PALVO_MAKE_FUNCTOR(PointerExit)
    PALVO_MAKE_FUNCTOR(PointerDown)
    PALVO_MAKE_FUNCTOR(PointerUp)
    PALVO_MAKE_FUNCTOR(PointerClick)
    PALVO_MAKE_FUNCTOR(InitializePotentialDrag)
    PALVO_MAKE_FUNCTOR(BeginDrag)
    PALVO_MAKE_FUNCTOR(Drag)
    PALVO_MAKE_FUNCTOR(EndDrag)
    PALVO_MAKE_FUNCTOR(Drop)
    PALVO_MAKE_FUNCTOR(Scroll)
    PALVO_MAKE_FUNCTOR(UpdateSelected)
    PALVO_MAKE_FUNCTOR(Select)
    PALVO_MAKE_FUNCTOR(Deselect)
    PALVO_MAKE_FUNCTOR(Move)
    PALVO_MAKE_FUNCTOR(Submit)
    PALVO_MAKE_FUNCTOR(Cancel)
    auto* clear = NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Collections_Generic_List_1_PalvoEngine_UI_IEventReceiver, nullptr,
                              ids::kMethod_PalvoEngine_UI_EventDispatch_ClearList);
    // The object gets the exact pool class for receiver lists, while the constructor and the later
    // calls are the shared object versions. That works because both store references of the same
    // size.
    auto* pool = As<ReceiverPool>(NewObject(ids::kType_PalvoEngine_UI_ObjectPool_1_System_Collections_Generic_List_1_PalvoEngine_UI_IEventReceiver));
    // The first callback is left null and the second is ClearList, which lets the pool empty a
    // list so that receivers from one send do not show up in another.
    PalvoEngine_UI_ObjectPool_1_System_Object__ctor(pool, nullptr, reinterpret_cast<PalvoEngine_Events_ListenerDelegate_1_System_Object*>(clear),
                                                    MethodOf(ids::kMethod_PalvoEngine_UI_ObjectPool_1_System_Object__ctor));
    s->s_HandlerListPool = reinterpret_cast<decltype(s->s_HandlerListPool)>(pool);
    auto* chain = As<ObjectList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Transform));
    // 30 is the starting capacity and not a limit: a hierarchy 31 levels deep makes the list grow.
    System_Collections_Generic_List_1_System_Object__ctor_Int32(chain, 30, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor_Int32));
    s->s_InternalTransformList = reinterpret_cast<decltype(s->s_InternalTransformList)>(chain);
}

// Takes the name twice because the static field uses the capitalised kind and the getter a
// lower-case first letter, as in PointerEnter and pointerEnter.
#define PALVO_FUNCTOR_GETTER(KIND, NAME)                                                                                         \
    PalvoEngine_UI_EventFunctor_1_PalvoEngine_UI_I##KIND##Receiver* PalvoEngine_UI_EventDispatch_get_##NAME##Handler(const KovraMethodInfo*) \
    {                                                                                                                            \
        return DispatchStatics()->s_##KIND##Handler;                                                                             \
    }
// The getters return the shared delegate itself. Callers in the event system cast it to the object
// functor and must pass ExecuteOn the receiver interface of the same kind.
PALVO_FUNCTOR_GETTER(PointerEnter, pointerEnter)
PALVO_FUNCTOR_GETTER(PointerExit, pointerExit)
PALVO_FUNCTOR_GETTER(PointerDown, pointerDown)
PALVO_FUNCTOR_GETTER(PointerUp, pointerUp)
PALVO_FUNCTOR_GETTER(PointerClick, pointerClick)
PALVO_FUNCTOR_GETTER(InitializePotentialDrag, initializePotentialDrag)
PALVO_FUNCTOR_GETTER(BeginDrag, beginDrag)
PALVO_FUNCTOR_GETTER(Drag, drag)
PALVO_FUNCTOR_GETTER(EndDrag, endDrag)
PALVO_FUNCTOR_GETTER(Drop, drop)
PALVO_FUNCTOR_GETTER(Scroll, scroll)
PALVO_FUNCTOR_GETTER(UpdateSelected, updateSelected)
PALVO_FUNCTOR_GETTER(Select, select)
PALVO_FUNCTOR_GETTER(Deselect, deselect)
PALVO_FUNCTOR_GETTER(Move, move)
PALVO_FUNCTOR_GETTER(Submit, submit)
PALVO_FUNCTOR_GETTER(Cancel, cancel)

// ---- the operations ------------------------------------------------------------------------------
System_Object* PalvoEngine_UI_EventDispatch_ValidateEventInfo_Object(PalvoEngine_UI_EventInfo* data, const KovraMethodInfo* method)
{
    // The wanted payload class is not a parameter; it is read from the generic context of the
    // method handle. A caller has to pass the handle of a concrete instantiation, as the two
    // payload macros do.
    KovraClass* expected = MethodContext<KovraClass>(method, ids::kContext_PalvoEngine_UI_EventDispatch_ValidateEventInfo_Info);
    // Success returns the same object under another pointer type. Null is not accepted and goes on
    // to the error below.
    if (KovraObject* as = data ? IsInstance(data, expected) : nullptr) return As<System_Object>(as);
    // Null has no class to name, so a fixed text takes the place of the type name in the message.
    System_String* actual = data ? ClassName(data->klass) : Text(ids::kLiteral_UINone);
    auto* e = As<System_ArgumentException>(NewObject(ids::kType_System_ArgumentException));
    System_ArgumentException__ctor_String_String(e, Concat(Concat(Text(ids::kLiteral_UIDispatchInvalidType), actual), Concat(Text(ids::kLiteral_UIDispatchPassedTo), ClassName(expected))),
                                                nullptr, MethodOf(ids::kMethod_System_ArgumentException__ctor_String_String));
    // Nothing is returned after this line, so Raise has to leave the function by throwing.
    Raise(e);
}

void PalvoEngine_UI_EventDispatch_ClearList(System_Collections_Generic_List_1_PalvoEngine_UI_IEventReceiver* list, const KovraMethodInfo*)
{
    // Reached through the delegate that the static constructor gave the pool. The cast to the
    // object list is possible because the elements are references.
    System_Collections_Generic_List_1_System_Object_Clear(reinterpret_cast<ObjectList*>(list), MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object_Clear));
}

// Fills the list with the root's own transform first and then its ancestors upwards. For a label
// inside a button inside a panel, starting at the label, the order is label, button, panel.
void PalvoEngine_UI_EventDispatch_GetEventChain(PalvoEngine_GameObject* root, System_Collections_Generic_List_1_PalvoEngine_Transform* eventChain, const KovraMethodInfo*)
{
    auto* chain = reinterpret_cast<ObjectList*>(NullCheck(eventChain));
    // Clearing comes before the root is tested, so a root that is not live leaves an empty list
    // and not the chain of an earlier call.
    System_Collections_Generic_List_1_System_Object_Clear(chain, nullptr);
    if (!IsLive(root)) return;
    for (PalvoEngine_Transform* t = TransformOfObject(root); IsLive(t); t = ParentOf(t))
        System_Collections_Generic_List_1_System_Object_Add(chain, As<System_Object>(t), nullptr);
}

bool PalvoEngine_UI_EventDispatch_Execute_Object(PalvoEngine_GameObject* target, PalvoEngine_UI_EventInfo* eventData, PalvoEngine_UI_EventFunctor_1_System_Object* functor,
                                                 const KovraMethodInfo* method)
{
    KovraClass* receiver = MethodContext<KovraClass>(method, ids::kContext_PalvoEngine_UI_EventDispatch_Execute_GameObject_EventInfo_EventFunctor_1_T__Receiver);
    return ExecuteOn(target, eventData, functor, receiver);
}

PalvoEngine_GameObject* PalvoEngine_UI_EventDispatch_ExecuteHierarchy_Object(PalvoEngine_GameObject* root, PalvoEngine_UI_EventInfo* eventData,
                                                                            PalvoEngine_UI_EventFunctor_1_System_Object* callbackFunction, const KovraMethodInfo* method)
{
    // Events bubble upwards from root: the objects of the chain are tried in order and the first
    // one with a receiver ends the walk and is returned. Null means that no object on the way up
    // had one.
    KovraClass* receiver = MethodContext<KovraClass>(method, ids::kContext_PalvoEngine_UI_EventDispatch_ExecuteHierarchy_Receiver);
    // This list is static and shared by all hierarchy sends, so its contents are good only until
    // the next one.
    auto* chain = DispatchStatics()->s_InternalTransformList;
    PalvoEngine_UI_EventDispatch_GetEventChain(root, chain, nullptr);
    auto* list = reinterpret_cast<ObjectList*>(chain);
    // A send from a receiver refills the shared list: walk it by index, re-reading its count.
    for (int32_t i = 0; i < list->_size; ++i)
    {
        auto* t = reinterpret_cast<PalvoEngine_Transform*>(LoadElement<System_Object*>(list->_items, i));
        // The object is kept in a local before the send, so the returned value does not depend on
        // what a nested send does to the shared list.
        PalvoEngine_GameObject* go = ObjectOf(t);
        if (ExecuteOn(go, eventData, callbackFunction, receiver)) return go;
    }
    return nullptr;
}

bool PalvoEngine_UI_EventDispatch_ShouldSendToComponent_Object(PalvoEngine_Component* component, const KovraMethodInfo* method)
{
    // The shared generic body supplies the interface from its context and leaves the decision to
    // ShouldSend.
    return ShouldSend(component, MethodContext<KovraClass>(method, ids::kContext_PalvoEngine_UI_EventDispatch_ShouldSendToComponent_Receiver));
}

void PalvoEngine_UI_EventDispatch_GetEventList_Object(PalvoEngine_GameObject* go, System_Collections_Generic_List_1_PalvoEngine_UI_IEventReceiver* results, const KovraMethodInfo* method)
{
    // Receivers are added to whatever results already holds; the caller clears the list if it
    // wants a fresh answer.
    FillEventList(go, reinterpret_cast<ObjectList*>(results), MethodContext<KovraClass>(method, ids::kContext_PalvoEngine_UI_EventDispatch_GetEventList_Receiver));
}

bool PalvoEngine_UI_EventDispatch_CanHandleEvent_Object(PalvoEngine_GameObject* go, const KovraMethodInfo* method)
{
    return CanHandle(go, MethodContext<KovraClass>(method, ids::kContext_PalvoEngine_UI_EventDispatch_CanHandleEvent_Receiver));
}

PalvoEngine_GameObject* PalvoEngine_UI_EventDispatch_GetEventHandler_Object(PalvoEngine_GameObject* root, const KovraMethodInfo* method)
{
    // Finds the object that a bubbling send would reach, without sending anything.
    KovraClass* receiver = MethodContext<KovraClass>(method, ids::kContext_PalvoEngine_UI_EventDispatch_GetEventHandler_Receiver);
    if (!IsLive(root)) return nullptr;
    // Climbs the parents directly and does not build the shared chain, so calling this from inside
    // a receiver leaves a running ExecuteHierarchy undisturbed.
    for (PalvoEngine_Transform* t = TransformOfObject(root); IsLive(t); t = ParentOf(t))
    {
        PalvoEngine_GameObject* go = ObjectOf(t);
        if (CanHandle(go, receiver)) return go;
    }
    return nullptr;
}
