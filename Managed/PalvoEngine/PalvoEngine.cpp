// Hand-written translated code of the engine's managed assembly. The methods whose subsystems are
// not built yet raise System.NotSupportedException naming themselves.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"

using namespace kovra::vm::translated;

namespace
{
// Implements managed engine API methods as free functions that take the object first and a method
// record last. The attribute helpers walk a script type's base chain up to MonoBehaviour,
// comparing type objects and reading the attributes declared at each level. The camera and audio
// functions read a delegate from their class's static fields and call it if one is set. The
// finalisers hand native state back before running the base finaliser. Much of the rest forwards
// to another engine method, filling in a default argument or checking for null first.
System_Type* BaseTypeOf(System_Type* type)
{
    return System_MonoType_GetParentType(As<System_MonoType>(type), MethodOf(kovra::ids::kMethod_System_MonoType_GetParentType));
}

// The end marker of the three base-chain walks below. They compare it with == on pointers, so they
// rely on a type being represented by one and the same type object, whether it comes from here or
// from BaseTypeOf.
System_Type* BehaviourType()
{
    return As<System_Type>(TypeObject(kovra::ids::kType_PalvoEngine_MonoBehaviour));
}
}

// This constructor and the other empty ones in this file write no field and call no base
// constructor, so constructing through them leaves the object's memory as it was allocated. The
// YieldInstruction and WaitForSeconds constructors further down do chain to their base.
void PalvoEngine_Object__ctor(PalvoEngine_Object*, const KovraMethodInfo*)
{
}

void PalvoEngine_Component__ctor(PalvoEngine_Component*, const KovraMethodInfo*)
{
}

void PalvoEngine_Behaviour__ctor(PalvoEngine_Behaviour*, const KovraMethodInfo*)
{
}

void PalvoEngine_MonoBehaviour__ctor(PalvoEngine_MonoBehaviour*, const KovraMethodInfo*)
{
}

void PalvoEngine_ScriptableObject__ctor(PalvoEngine_ScriptableObject*, const KovraMethodInfo*)
{
}

void PalvoEngine_Camera__ctor(PalvoEngine_Camera*, const KovraMethodInfo*)
{
}

void PalvoEngine_Texture__ctor(PalvoEngine_Texture*, const KovraMethodInfo*)
{
}

void PalvoEngine_RenderTexture__ctor(PalvoEngine_RenderTexture*, const KovraMethodInfo*)
{
}

namespace
{
// if (callback != null) callback(cam);
void FireCameraCallback(PalvoEngine_Camera_CameraCallback* callback, PalvoEngine_Camera* cam)
{
    // A static delegate field is null while nobody has subscribed, so firing without subscribers
    // does nothing. The caller has already read the field, so a handler that changes the
    // subscription during the call affects the next firing, not this one.
    if (callback != nullptr)
        PalvoEngine_Camera_CameraCallback_Invoke(callback, cam, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_CameraCallback_Invoke));
}

// The three Fire functions call this on each firing instead of keeping the pointer, so they see
// the delegate that is set at that moment.
PalvoEngine_Camera_StaticFields* CameraStatics()
{
    return StaticFields<PalvoEngine_Camera_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Camera));
}
}

void PalvoEngine_Camera_FireOnPreCull(PalvoEngine_Camera* cam, const KovraMethodInfo*)
{
    // The camera is passed on unchecked, so a handler receives whatever the caller gave, null
    // included.
    FireCameraCallback(CameraStatics()->onPreCull, cam);
}

void PalvoEngine_Camera_FireOnPreRender(PalvoEngine_Camera* cam, const KovraMethodInfo*)
{
    FireCameraCallback(CameraStatics()->onPreRender, cam);
}

void PalvoEngine_Camera_FireOnPostRender(PalvoEngine_Camera* cam, const KovraMethodInfo*)
{
    FireCameraCallback(CameraStatics()->onPostRender, cam);
}

void PalvoEngine_TextAsset__ctor(PalvoEngine_TextAsset*, const KovraMethodInfo*)
{
}

void PalvoEngine_MonoScript__ctor(PalvoEngine_MonoScript*, const KovraMethodInfo*)
{
}

namespace
{
// t.IsDefined(attribute, false): declared on the class itself, the attribute class or a subclass.
bool DeclaresAttribute(System_Type* type, int32_t attributeType)
{
    // The attribute type also acts as a filter, so the returned array holds just the matching
    // attributes declared on this one type. Inherited attributes are not looked up here, which is
    // why callers that care about base classes walk the chain themselves.
    KovraArray* attributes = System_CustomAttributes_CreateAttributeObjects(type, As<System_Type>(TypeObject(attributeType)),
                                                                            MethodOf(kovra::ids::kMethod_System_CustomAttributes_CreateAttributeObjects));
    // A null array and an empty one both mean that the attribute is not declared.
    return attributes != nullptr && attributes->length != 0;
}
}

// Stack stack = new Stack();
// for (Type t = type; t != null && t != typeof(MonoBehaviour); t = t.BaseType) stack.Push(t);
// while (stack.Count > 0) { Type t = (Type)stack.Pop(); if (t.IsDefined(typeof(DisallowMultipleInclusionAttribute), false)) return t; }
// return null;
System_Type* PalvoEngine_AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion(System_Type* type, const KovraMethodInfo*)
{
    // The walk goes from the derived class to its bases, but the answer must be the ancestor
    // nearest MonoBehaviour, so the stack reverses the order. For C : B : A : MonoBehaviour it
    // pushes C, B, A and pops A, B, C; if both A and C carry the attribute, A is returned.
    auto* stack = As<System_Collections_Stack>(NewObject(kovra::ids::kType_System_Collections_Stack));
    // NewObject only allocates, so the constructor has to run before the first Push.
    System_Collections_Stack__ctor_0(stack, MethodOf(kovra::ids::kMethod_System_Collections_Stack__ctor_0));
    // MonoBehaviour itself is never pushed. A null type, or MonoBehaviour as the argument, leaves
    // the stack empty and the result null. A type that does not derive from MonoBehaviour is
    // followed until its base type is null, so its whole chain is examined.
    for (System_Type* t = type; t != nullptr && t != BehaviourType(); t = BaseTypeOf(t))
        System_Collections_Stack_Push(stack, t, MethodOf(kovra::ids::kMethod_System_Collections_Stack_Push));
    while (System_Collections_Stack_get_Count(stack, MethodOf(kovra::ids::kMethod_System_Collections_Stack_get_Count)) > 0)
    {
        // The stack holds plain objects, so the popped value is cast back to a type before use.
        auto* t = CastClass<System_Type>(reinterpret_cast<KovraObject*>(System_Collections_Stack_Pop(stack, MethodOf(kovra::ids::kMethod_System_Collections_Stack_Pop))),
                                         ClassOf(kovra::ids::kType_System_Type));
        if (DeclaresAttribute(t, kovra::ids::kType_PalvoEngine_DisallowMultipleInclusionAttribute))
            return t;
    }
    return nullptr;
}

void PalvoEngine_RequiredComponentsAttribute__ctor(PalvoEngine_RequiredComponentsAttribute* __this, System_Type* requiredComponent,
                                                  const KovraMethodInfo*)
{
    // The base constructor runs first, then the one given type is stored. m_Type1 and m_Type2 are
    // not written here and stay null on a newly allocated attribute, so GetRequiredComponents has
    // to cope with empty slots.
    System_Attribute__ctor(__this, MethodOf(kovra::ids::kMethod_System_Attribute__ctor));
    __this->m_Type0 = requiredComponent;
}

// List<Type> list = null;
// for (Type t = klass; t != null && t != typeof(MonoBehaviour); t = t.BaseType) {
//     var attributes = (RequiredComponentsAttribute[])t.GetCustomAttributes(typeof(RequiredComponentsAttribute), false);
//     Type baseType = t.BaseType;
//     foreach (RequiredComponentsAttribute a in attributes) {
//         if (list == null && attributes.Length == 1 && baseType == typeof(MonoBehaviour))
//             return new Type[] { a.m_Type0, a.m_Type1, a.m_Type2 };
//         if (list == null) list = new List<Type>();
//         if (a.m_Type0 != null) list.Add(a.m_Type0); ... m_Type1, m_Type2
//     }
// }
// return list == null ? null : list.ToArray();
KovraArray* PalvoEngine_AttributeHelperEngine_GetRequiredComponents(System_Type* klass, const KovraMethodInfo*)
{
    // Collects required types from the most derived class towards its bases. Two result shapes are
    // possible: a fixed array of three whose slots may be null, or a compact array without nulls.
    // Null means that no attribute was found on the way. Duplicates are kept, so a type required
    // by both a class and its base appears twice.
    System_Type* attributeType = As<System_Type>(TypeObject(kovra::ids::kType_PalvoEngine_RequiredComponentsAttribute));
    System_Collections_Generic_List_1_System_Object* list = nullptr;
    for (System_Type* t = klass; t != nullptr && t != BehaviourType();)
    {
        KovraArray* attributes = System_CustomAttributes_CreateAttributeObjects(t, attributeType,
                                                                                MethodOf(kovra::ids::kMethod_System_CustomAttributes_CreateAttributeObjects));
        // Read once and used twice: to recognise the last class before MonoBehaviour, and to
        // advance the loop at the end of the body. That is why the for statement has no step of
        // its own; a continue added to the outer loop would skip the advance and never end.
        System_Type* baseType = BaseTypeOf(t);
        // A null array counts as no attributes, so the walk simply moves on to the base type.
        const uint32_t count = attributes != nullptr ? attributes->length : 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            auto* attribute = CastClass<PalvoEngine_RequiredComponentsAttribute>(LoadElement<KovraObject*>(attributes, static_cast<int32_t>(i)),
                                                                                 ClassOf(kovra::ids::kType_PalvoEngine_RequiredComponentsAttribute));
            // The shortcut applies when the class directly below MonoBehaviour has exactly one
            // attribute and nothing was collected from the classes under it. With B :
            // MonoBehaviour requiring X, the result is {X, null, null}. With C : B where C
            // requires Y as well, the list already exists when B is reached, so the result is {Y,
            // X}.
            if (list == nullptr && count == 1 && baseType == BehaviourType())
            {
                // The three slots are copied as they are, so callers must skip null entries in an
                // array that came from this path.
                KovraArray* three = NewArray(ClassOf(kovra::ids::kType_System_Type), 3);
                StoreReference(three, 0, attribute->m_Type0);
                StoreReference(three, 1, attribute->m_Type1);
                StoreReference(three, 2, attribute->m_Type2);
                return three;
            }
            // The list is created on the first attribute, before its slots are looked at. An
            // attribute with three null slots therefore gives an empty array at the end rather
            // than null.
            if (list == nullptr)
            {
                // The object is allocated as a list of System.Type, while its methods are the ones
                // shared by lists of object references. The class given here decides the list's
                // runtime type, and the function names decide only which code runs.
                list = As<System_Collections_Generic_List_1_System_Object>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_System_Type));
                System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
            }
            System_Type* slots[3] = {attribute->m_Type0, attribute->m_Type1, attribute->m_Type2};
            for (System_Type* slot : slots)
                if (slot != nullptr)
                    System_Collections_Generic_List_1_System_Object_Add(list, slot, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
        }
        t = baseType;
    }
    // No list here means that no class on the chain had the attribute, which callers can tell
    // apart from an empty array.
    if (list == nullptr)
        return nullptr;
    // list.ToArray()
    KovraArray* result = NewArray(ClassOf(kovra::ids::kType_System_Type),
                                  System_Collections_Generic_List_1_System_Object_get_Count(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Count)));
    // The result was sized from the list's Count, so the copy from index 0 fills it exactly.
    System_Collections_Generic_List_1_System_Object_CopyTo(list, result, 0, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_CopyTo));
    return result;
}

// for (Type t = klass; t != null && t != typeof(MonoBehaviour); t = t.BaseType)
//     if (t.IsDefined(typeof(EditModeScriptAttribute), false)) return true;
// return false;
bool PalvoEngine_AttributeHelperEngine_CheckIsEditorScript(System_Type* klass, const KovraMethodInfo*)
{
    // The nearest class is tested first, but the order does not matter for a yes or no answer. One
    // marked ancestor below MonoBehaviour is enough, so a subclass counts even when it does not
    // declare the attribute itself.
    for (System_Type* t = klass; t != nullptr && t != BehaviourType(); t = BaseTypeOf(t))
        if (DeclaresAttribute(t, kovra::ids::kType_PalvoEngine_EditModeScriptAttribute))
            return true;
    return false;
}

// if (OnAudioConfigurationChanged != null) OnAudioConfigurationChanged(deviceWasChanged);
void PalvoEngine_AudioSettings_InvokeOnAudioConfigurationChanged(bool deviceWasChanged, const KovraMethodInfo*)
{
    auto* statics = StaticFields<PalvoEngine_AudioSettings_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_AudioSettings));
    // The delegate is held in a local so that the one tested for null is also the one invoked.
    PalvoEngine_AudioSettings_AudioConfigurationChangeHandler* handler = statics->OnAudioConfigurationChanged;
    if (handler != nullptr)
        PalvoEngine_AudioSettings_AudioConfigurationChangeHandler_Invoke(
            handler, deviceWasChanged, MethodOf(kovra::ids::kMethod_PalvoEngine_AudioSettings_AudioConfigurationChangeHandler_Invoke));
}

// object[] args = variable != null ? new object[] { variable } : null;
// return behaviour.GetType().InvokeMember(name, BindingFlags.InvokeMethod | BindingFlags.NonPublic | BindingFlags.Public |
//                                         BindingFlags.Instance, null, behaviour, args, null, null, null);
System_Object* PalvoEngine_SetupCoroutine_InvokeMember(System_Object* behaviour, System_String* name, System_Object* variable, const KovraMethodInfo*)
{
    // The values are the .NET BindingFlags: InvokeMethod 256, NonPublic 32, Public 16 and Instance
    // 4, together 308. Non-public methods are included so that a private coroutine method can be
    // found by name; static ones are not searched.
    constexpr int32_t kInvokeMethodNonPublicPublicInstance = 256 | 32 | 16 | 4;
    // Stays null when there is no variable, so the method is then called without arguments. A null
    // variable can therefore not be passed on as an explicit null argument.
    KovraArray* arguments = nullptr;
    if (variable != nullptr)
    {
        arguments = NewArray(ClassOf(kovra::ids::kType_System_Object), 1);
        StoreReference(arguments, 0, reinterpret_cast<KovraObject*>(variable));
    }
    System_Type* type = System_Object_GetTypeObject(NullCheck(behaviour), MethodOf(kovra::ids::kMethod_System_Object_GetTypeObject));
    using InvokeMember = System_Object* (*)(void*, System_String*, int32_t, System_Reflection_Binder*, System_Object*, KovraArray*, KovraArray*,
                                            System_Globalization_CultureInfo*, KovraArray*, const KovraMethodInfo*);
    // InvokeMember is virtual on System.Type, so the implementation is looked up by slot on the
    // actual type object. The call must use the receiver and method record that come with the
    // looked-up function.
    auto call = VirtualCall<InvokeMember>(reinterpret_cast<KovraObject*>(type), kovra::ids::kSlot_System_Type_InvokeMember);
    return call.function(call.receiver, name, kInvokeMethodNonPublicPublicInstance, nullptr, behaviour, arguments, nullptr, nullptr, nullptr, call.method);
}

// The managed side's reference to the engine operation goes with the object. An object whose
// operation was already given back has nothing to release.
void PalvoEngine_AsyncOperation_Finalize(PalvoEngine_AsyncOperation* __this, const KovraMethodInfo*)
{
    // Zero marks an operation with no native side to release, and the native destroy call is then
    // skipped. The base finaliser runs in either case.
    if (__this->m_Ptr != 0)
    {
        try
        {
            PalvoEngine_AsyncOperation_InternalDestroy(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_AsyncOperation_InternalDestroy));
        }
        catch (const KovraExceptionWrapper& raised)
        {
            // Raise leaves the function, so the base finaliser has to run before it. The call
            // after the if block serves the normal path, and each path runs it once.
            System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
            Raise(raised.exception());
        }
    }
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

// ~Coroutine() { ReleaseCoroutine(); }
void PalvoEngine_Coroutine_Finalize(PalvoEngine_Coroutine* __this, const KovraMethodInfo*)
{
    try
    {
        // Released without a test of the object's state, unlike AsyncOperation above. If the
        // release raises, the base finaliser still runs before the exception is passed on.
        PalvoEngine_Coroutine_ReleaseCoroutine(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Coroutine_ReleaseCoroutine));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
        Raise(raised.exception());
    }
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

// ---- Scenes, requests and waits ------------------------------------------------------------------

// SceneManager.LoadScene(index, LoadSceneMode.Single)
void PalvoEngine_Application_LoadLevel(int32_t index, const KovraMethodInfo*)
{
    PalvoEngine_SceneManagement_SceneManager_LoadScene_Int32_LoadSceneMode(
        index, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadScene_Int32_LoadSceneMode));
}

// return SceneManager.LoadSceneAsync(index, LoadSceneMode.Single);
PalvoEngine_AsyncOperation* PalvoEngine_Application_LoadLevelAsync(int32_t index, const KovraMethodInfo*)
{
    return PalvoEngine_SceneManagement_SceneManager_LoadSceneAsync(index, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadSceneAsync));
}

// Loaded at every read: the answer is the engine's state at that moment.
PalvoEngine_Object* PalvoEngine_ResourceRequest_get_asset(PalvoEngine_ResourceRequest* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    // Nothing is cached in the request; path and type are the stored inputs of a fresh load, so
    // two reads are two loads.
    return PalvoEngine_Resources_Load(__this->m_Path, __this->m_Type, MethodOf(kovra::ids::kMethod_PalvoEngine_Resources_Load));
}

PalvoEngine_Object* PalvoEngine_AssetBundleRequest_get_asset(PalvoEngine_AssetBundleRequest* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    // The request and then its bundle are checked for null before the load starts. As with
    // ResourceRequest, each read performs the load again.
    return PalvoEngine_AssetBundle_LoadAsset(NullCheck(__this->m_AssetBundle), __this->m_Path, __this->m_Type,
                                            MethodOf(kovra::ids::kMethod_PalvoEngine_AssetBundle_LoadAsset));
}

KovraArray* PalvoEngine_AssetBundleRequest_get_allAssets(PalvoEngine_AssetBundleRequest* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    return PalvoEngine_AssetBundle_LoadAssetWithSubAssets_Internal(NullCheck(__this->m_AssetBundle), __this->m_Path, __this->m_Type,
                                                                  MethodOf(kovra::ids::kMethod_PalvoEngine_AssetBundle_LoadAssetWithSubAssets_Internal));
}

void PalvoEngine_YieldInstruction__ctor(PalvoEngine_YieldInstruction* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

void PalvoEngine_WaitForSeconds__ctor(PalvoEngine_WaitForSeconds* __this, float seconds, const KovraMethodInfo*)
{
    // The base part is constructed first; the seconds are then stored as given, with no range
    // check.
    PalvoEngine_YieldInstruction__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_YieldInstruction__ctor));
    __this->m_Seconds = seconds;
}

// ---- Behaviours ----------------------------------------------------------------------------------

void PalvoEngine_MonoBehaviour_CancelInvoke_0(PalvoEngine_MonoBehaviour* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour_Internal_CancelInvokeAll(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_Internal_CancelInvokeAll));
}

bool PalvoEngine_MonoBehaviour_IsInvoking_0(PalvoEngine_MonoBehaviour* __this, const KovraMethodInfo*)
{
    return PalvoEngine_MonoBehaviour_Internal_IsInvokingAll(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_Internal_IsInvokingAll));
}

PalvoEngine_Coroutine* PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator(PalvoEngine_MonoBehaviour* __this, KovraObject* routine, const KovraMethodInfo*)
{
    return PalvoEngine_MonoBehaviour_StartCoroutine_Auto(__this, routine, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_StartCoroutine_Auto));
}

PalvoEngine_Coroutine* PalvoEngine_MonoBehaviour_StartCoroutine_String(PalvoEngine_MonoBehaviour* __this, System_String* methodName, const KovraMethodInfo*)
{
    // Starting by name alone is the two-argument form with a null value.
    return PalvoEngine_MonoBehaviour_StartCoroutine_String_Object(__this, methodName, nullptr,
                                                                 MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_StartCoroutine_String_Object));
}

void PalvoEngine_MonoBehaviour_StopCoroutine_IEnumerator(PalvoEngine_MonoBehaviour* __this, KovraObject* routine, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour_StopCoroutineViaEnumerator_Auto(__this, routine, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_StopCoroutineViaEnumerator_Auto));
}

void PalvoEngine_MonoBehaviour_StopCoroutine_Coroutine(PalvoEngine_MonoBehaviour* __this, PalvoEngine_Coroutine* routine, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour_StopCoroutine_Auto(__this, routine, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_StopCoroutine_Auto));
}

// Debug.Log(message)
void PalvoEngine_MonoBehaviour_print(System_Object* message, const KovraMethodInfo*)
{
    PalvoEngine_Debug_Log(message, MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_Log));
}

PalvoEngine_ScriptableObject* PalvoEngine_ScriptableObject_CreateInstance_Type(System_Type* type, const KovraMethodInfo*)
{
    return PalvoEngine_ScriptableObject_CreateInstanceFromType(type, MethodOf(kovra::ids::kMethod_PalvoEngine_ScriptableObject_CreateInstanceFromType));
}

// return (T)CreateInstance(typeof(T));
System_Object* PalvoEngine_ScriptableObject_CreateInstance_Object(const KovraMethodInfo* method)
{
    // One body serves every T, so the type cannot be named in the code. It comes from the generic
    // context of the method record, which is why this function uses that parameter and a caller
    // must pass the record of the right instantiation.
    System_Type* type = System_Type_FromTypeRecord(
        reinterpret_cast<intptr_t>(MethodContext<const KovraType>(method, kovra::ids::kContext_PalvoEngine_ScriptableObject_CreateInstance_0_Created)),
        MethodOf(kovra::ids::kMethod_System_Type_FromTypeRecord));
    PalvoEngine_ScriptableObject* created =
        PalvoEngine_ScriptableObject_CreateInstance_Type(type, MethodOf(kovra::ids::kMethod_PalvoEngine_ScriptableObject_CreateInstance_Type));
    // The cast target is a second entry of the same context, so the new object is checked against
    // the T the caller asked for.
    return CastClass<System_Object>(reinterpret_cast<KovraObject*>(created),
                                    MethodContext(method, kovra::ids::kContext_PalvoEngine_ScriptableObject_CreateInstance_0_Result));
}
