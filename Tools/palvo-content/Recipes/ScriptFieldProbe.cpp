// The scripting runtime inside the content tool: started on the tool's own linked managed set with
// a script manager over the sample's assemblies, so that script components get instances whose
// fields are set through the generated layouts and written by the engine's transfers.
#include <filesystem>
#include <string>

#include "KovraSet/Layouts.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// Set by StartContentScripting and cleared by StopContentScripting, which uses it to tell whether
// there is a manager to unregister and destroy. It stays null when the runtime fails to
// initialize, since that return comes before the manager is produced.
MonoManager* s_Manager = nullptr;

// Allocates an instance and runs its constructor as two separate calls. The cast to T is
// unchecked, so klass must be the class whose generated layout T is; a mismatch would write fields
// at wrong offsets.
template<class T>
T* NewConstructed(ScriptingClass* klass)
{
    KovraObject* object = ScriptingObjectNew(klass);
    ScriptingObjectConstruct(object);
    return reinterpret_cast<T*>(object);
}

// The class named is that of the elements, not of the array: "System", "Int32", 3 gives an array
// of three ints.
KovraArray* NewArray(const char* namespaze, const char* name, int32_t length)
{
    return ScriptingArrayNew(FindScriptingClass("", namespaze, name), 0, length);
}
}

bool StartContentScripting()
{
    // A repeated start reports success and leaves the existing runtime and manager in place.
    if (IsScriptingRuntimeInitialized())
        return true;
    // The metadata file sits in "<data>/Metadata/global-metadata.dat".
    const std::string data = std::filesystem::path(PALVO_PRODUCT_METADATA).parent_path().parent_path().string();
    const char* argv[] = {""};
    if (!InitializeScriptingRuntime(data, data, 1, argv))
        return false;
    InitializeManagerContext();
    s_Manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Every assembly of the product, so that the application's scripts have instances too.
    s_Manager->m_AssemblyNames = AppAssemblyNames();
    SetManagerByIndex(kMonoManager, s_Manager);
    // The assembly names and the manager's slot are both set before this call, so loading finds
    // the full list and a registered manager.
    s_Manager->OnAfterLoad(0);
    // Script components given instances on active game objects join the frame lists.
    CreateBehaviourManagers();
    return true;
}

void StopContentScripting()
{
    // Stopping without a running runtime does nothing, so a second stop is harmless.
    if (!IsScriptingRuntimeInitialized())
        return;
    if (s_Manager != nullptr)
    {
        // The slot is emptied before the object is destroyed, so it does not keep a pointer to a
        // dead manager.
        SetManagerByIndex(kMonoManager, nullptr);
        DestroyObjectLowLevel(s_Manager);
        s_Manager = nullptr;
    }
    CleanupScriptingRuntime();
    DestroyBehaviourManagers();
}

// Returns null when the FieldProbe class is not found. The instance is only allocated here,
// without a constructor call, so the fields that matter are assigned one by one. A null target
// gives a null reference in the script field.
ScriptingObject* NewFieldProbeInstance(Object* target)
{
    ScriptingClass* klass = FindScriptingClass("ScriptTests.dll", "ScriptTests", "FieldProbe");
    if (klass == nullptr)
        return nullptr;
    auto* probe = reinterpret_cast<ScriptTests_FieldProbe*>(ScriptingObjectNew(klass));
    probe->count = 7;
    probe->speed = 2.5f;
    probe->label = reinterpret_cast<System_String*>(ScriptingStringNew("hi"));
    probe->mode = 1;
    // The list's class is taken from the declared type of the "list" field, which yields the exact
    // generic instantiation without spelling out its name.
    auto* list = NewConstructed<System_Collections_Generic_List_1_System_Int32>(ScriptingClassFromType(ScriptingFieldGetType(
        ScriptingClassGetFieldByName(klass, "list"))));
    list->_items = NewArray("System", "Int32", 3);
    for (int32_t i = 0; i < 3; ++i)
        *static_cast<int32_t*>(ScriptingArrayElementAddress(list->_items, i, sizeof(int32_t))) = i + 1;
    // The backing array and the size are separate fields: without this the list would not count
    // the elements 1, 2, 3 written straight into _items.
    list->_size = 3;
    probe->list = list;
    auto* inner = NewConstructed<ScriptTests_ProbeInner>(FindScriptingClass("ScriptTests.dll", "ScriptTests", "ProbeInner"));
    inner->n = 4;
    inner->name = reinterpret_cast<System_String*>(ScriptingStringNew("x"));
    probe->inner = inner;
    probe->target = reinterpret_cast<PalvoEngine_Transform*>(target != nullptr ? GetOrCreateManagedWrapper(target) : nullptr);
    probe->values = NewArray("System", "Single", 2);
    *static_cast<float*>(ScriptingArrayElementAddress(probe->values, 0, sizeof(float))) = 0.5f;
    *static_cast<float*>(ScriptingArrayElementAddress(probe->values, 1, sizeof(float))) = 1.5f;
    return reinterpret_cast<ScriptingObject*>(probe);
}

ScriptingObject* NewValueProbeInstance()
{
    ScriptingClass* klass = FindScriptingClass("ScriptTests.dll", "ScriptTests", "ValueProbe");
    ScriptingClass* itemClass = FindScriptingClass("ScriptTests.dll", "ScriptTests", "Item");
    // Both classes are checked before anything is allocated, as itemClass is needed for the array
    // and for each of its elements.
    if (klass == nullptr || itemClass == nullptr)
        return nullptr;
    auto* probe = reinterpret_cast<ScriptTests_ValueProbe*>(ScriptingObjectNew(klass));
    probe->offset = NewConstructed<PalvoEngine_RectOffset>(FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "RectOffset"));
    // The managed object wraps a native one, and the values go into that native side. If there is
    // none, the offset stays as its constructor left it.
    if (RectOffset* offset = ScriptValueObjectGet<RectOffset>(reinterpret_cast<ScriptingObject*>(probe->offset)))
        *offset = RectOffset{1, 2, 3, 4};
    probe->curve = NewConstructed<PalvoEngine_AnimationCurve>(FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "AnimationCurve"));
    if (AnimationCurve* curve = ScriptValueObjectGet<AnimationCurve>(reinterpret_cast<ScriptingObject*>(probe->curve)))
    {
        curve->m_Curve.assign({Keyframe(0.0f, 0.0f), Keyframe(1.0f, 2.0f)});
        // The keys were assigned directly to m_Curve, so anything cached from the earlier keys has
        // to be dropped.
        curve->InvalidateCaches();
    }
    probe->items = ScriptingArrayNew(itemClass, 0, 2);
    const char* const names[] = {"a", "b"};
    for (int32_t i = 0; i < 2; ++i)
    {
        // Array elements are references, so each needs its own object: the result is {"a", 1} and
        // {"b", 2}.
        auto* item = NewConstructed<ScriptTests_Item>(itemClass);
        item->name = reinterpret_cast<System_String*>(ScriptingStringNew(names[i]));
        item->count = i + 1;
        ScriptingArraySetElement(probe->items, i, reinterpret_cast<KovraObject*>(item));
    }
    return reinterpret_cast<ScriptingObject*>(probe);
}

namespace
{
using StoredList = System_Collections_Generic_List_1_PalvoEngine_Events_StoredListener;

// One row of the listener table in SetEventProbeInstance, copied field by field into a managed
// StoredListener.
struct StoredCall
{
    PalvoEngine_Object* target;
    const char* method;
    int32_t mode;
    int32_t state;
};
}

// Gives the behaviour an EventProbe instance whose intEvent holds prepared listeners. A missing
// class, crate or cube returns false before the behaviour is touched.
bool SetEventProbeInstance(MonoBehaviour& behaviour, Object* crate, Palvo::GameObject* cube)
{
    ScriptingClass* klass = FindScriptingClass("ScriptTests.dll", "ScriptTests", "EventProbe");
    ScriptingClass* eventClass = FindScriptingClass("ScriptTests.dll", "ScriptTests", "IntEvent");
    ScriptingClass* listenerClass = FindScriptingClass("PalvoEngine.dll", "PalvoEngine.Events", "StoredListener");
    if (klass == nullptr || eventClass == nullptr || listenerClass == nullptr || cube == nullptr || crate == nullptr)
        return false;
    auto* probe = reinterpret_cast<ScriptTests_EventProbe*>(ScriptingObjectNew(klass));
    behaviour.SetClassAndInstance(klass, reinterpret_cast<ScriptingObject*>(probe));
    auto* event = NewConstructed<ScriptTests_IntEvent>(eventClass);
    probe->intEvent = event;
    auto* self = reinterpret_cast<PalvoEngine_Object*>(probe);
    auto* cubeObject = reinterpret_cast<PalvoEngine_Object*>(GetOrCreateManagedWrapper(cube));
    // Modes: 0 event arguments, 1 void, 2 object, 3 int, 4 float, 6 bool.
    const StoredCall calls[] = {
        {self, "Print", 3, 2}, {self, "Ping", 1, 2}, {self, "Never", 1, 0}, {self, "PrintFloat", 4, 2},
        {self, "PrintObject", 2, 2}, {self, "PrintInt", 0, 2}, {cubeObject, "SetActive", 6, 2},
    };
    const int32_t count = static_cast<int32_t>(sizeof(calls) / sizeof(calls[0]));
    // This relies on the constructors run by NewConstructed having created the nested call group
    // and its list, as neither is allocated here.
    StoredList* list = event->m_StoredCalls->m_StoredListeners;
    list->_items = ScriptingArrayNew(listenerClass, sizeof(void*), count);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* stored = NewConstructed<PalvoEngine_Events_StoredListener>(listenerClass);
        stored->m_Target = calls[i].target;
        stored->m_MethodName = reinterpret_cast<System_String*>(ScriptingStringNew(calls[i].method));
        stored->m_Mode = calls[i].mode;
        stored->m_CallState = calls[i].state;
        PalvoEngine_Events_StoredArgument* arguments = stored->m_Arguments;
        // Each listener gets the same three values, and its mode decides which one counts: "Print"
        // (3) takes 7, "PrintFloat" (4) takes 0.5 and "SetActive" (6) takes false, while
        // "PrintInt" (0) takes the event's own argument instead.
        arguments->m_IntArgument = 7;
        arguments->m_FloatArgument = 0.5f;
        arguments->m_BoolArgument = false;
        // Just the "PrintObject" row has mode 2. It needs the argument's type name beside the
        // reference, and that name must match the crate's wrapper type.
        if (calls[i].mode == 2)
        {
            arguments->m_ObjectArgument = reinterpret_cast<PalvoEngine_Object*>(GetOrCreateManagedWrapper(crate));
            arguments->m_ObjectArgumentAssemblyTypeName =
                reinterpret_cast<System_String*>(ScriptingStringNew("PalvoEngine.Transform, PalvoEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"));
        }
        ScriptingArraySetElement(list->_items, i, reinterpret_cast<KovraObject*>(stored));
    }
    list->_size = count;
    return true;
}
