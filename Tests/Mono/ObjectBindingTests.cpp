// The object model's internal calls, called through the functions registered under their managed
// names, with expected values typed from their documentation.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "KovraSet/InternalCalls.h"
#include "KovraSet/Layouts.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ObjectBindings.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Tests/Mono/EngineCallTable.h"
#include "Tests/Mono/EngineObjectsTestSupport.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "Tests/Serialize/PersistentManagerTestSupport.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/InternalCalls.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

PALVO_IMPLEMENT_TRANSFERS(StoredAsset)
PALVO_IMPLEMENT_TRANSFERS(UnproducibleAsset)

namespace
{
// The registered function of a call, typed by the signature kovragen derived for it.
#define ICALL(CxxName, ManagedName) reinterpret_cast<kovra::icalls::CxxName##_ftn>(kovra::vm::InternalCalls::Resolve(ManagedName))

// The generated string type and the scripting API's type are two views of one managed string, so a
// cast is enough and no conversion happens before the UTF-8 copy.
std::string Utf8(System_String* text)
{
    return ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(text));
}

// Adds the receivers and types that the tests below share. A null receiver and a destroyed one are
// different inputs for a call: the first has no managed object at all, the second is a live
// managed object whose native pointer is null.
class ObjectBindingTest : public EngineObjectsTest
{
protected:
    // A wrapper whose engine object is gone.
    template<class T>
    T* DestroyedWrapper()
    {
        // The wrapper has to be made while the transform is alive. It belongs to the transform,
        // not to the game object, so it can stand for an Object or a Component receiver.
        Palvo::GameObject* go = NewGameObject("Doomed");
        T* wrapper = Wrapper<T>(go->FindTransform());
        DestroyObjectImmediate(go);
        EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), nullptr);
        return wrapper;
    }
    // Gives the managed type object, which is what calls with a System_Type parameter receive,
    // rather than the class handle.
    KovraObject* TypeOf(const char* namespaze, const char* name)
    {
        return ScriptingClassGetTypeObject(FindScriptingClass("PalvoEngine.dll", namespaze, name));
    }

};

TEST_F(ObjectBindingTest, NullAndDestroyedObjectsDescribeThemselvesAsNullAndAreNotKept)
{
    auto toString = ICALL(PalvoEngine_Object_ToString, "PalvoEngine.Object::ToString");
    auto keep = ICALL(PalvoEngine_Object_DontDestroyOnLoad, "PalvoEngine.Object::DontDestroyOnLoad");
    ASSERT_NE(toString, nullptr);
    ASSERT_NE(keep, nullptr);
    auto* destroyed = DestroyedWrapper<PalvoEngine_Object>();
    for (PalvoEngine_Object* receiver : {static_cast<PalvoEngine_Object*>(nullptr), destroyed})
    {
        // Reset for each receiver, so the text must come from this call. The answer is a real
        // string that reads "null", not a null reference, and an empty class name from RaisedBy
        // means that nothing was raised.
        System_String* text = nullptr;
        EXPECT_EQ(RaisedBy([&] { text = toString(receiver); }).className, "");
        EXPECT_EQ(Utf8(text), "null");
        EXPECT_EQ(RaisedBy([&] { keep(receiver); }).className, "");
    }
    EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(ObjectBindingTest, ObjectExistenceByInstanceID)
{
    auto exists = ICALL(PalvoEngine_Object_DoesObjectWithInstanceIDExist, "PalvoEngine.Object::DoesObjectWithInstanceIDExist");
    ASSERT_NE(exists, nullptr);
    Palvo::GameObject* live = NewGameObject("Live");
    Palvo::GameObject* gone = NewGameObject("Gone");
    // Read before the destroy, because the object can't be asked for it afterwards.
    const int32_t goneID = gone->GetInstanceID();
    DestroyObjectImmediate(gone);
    // ID 0 stands for no object, so the answer is no without anything having been created or
    // destroyed under it.
    EXPECT_EQ(exists(0), 0);
    EXPECT_EQ(exists(live->GetInstanceID()), 1);
    EXPECT_EQ(exists(goneID), 0);
}

TEST_F(ObjectBindingTest, NullNameIsEmptyAndComponentsAnswerTheirGameObjectsName)
{
    auto getName = ICALL(PalvoEngine_Object_get_name, "PalvoEngine.Object::get_name");
    auto setName = ICALL(PalvoEngine_Object_set_name, "PalvoEngine.Object::set_name");
    Palvo::GameObject* go = NewGameObject("Named");
    auto* wrapper = Wrapper<PalvoEngine_Object>(go);
    // A transform has no name of its own to show; asking its wrapper gives the name of the game
    // object it sits on.
    EXPECT_EQ(Utf8(getName(Wrapper<PalvoEngine_Object>(go->FindTransform()))), "Named");
    // A null string is accepted and stored as an empty name; it doesn't raise and doesn't leave
    // the old name in place.
    setName(wrapper, nullptr);
    EXPECT_STREQ(go->GetName(), "");
    setName(wrapper, Str("Renamed"));
    EXPECT_STREQ(go->GetName(), "Renamed");
    // Unlike ToString, reading the name of a destroyed object raises, and the exception carries an
    // empty message.
    const Raised raised = RaisedBy([&] { getName(DestroyedWrapper<PalvoEngine_Object>()); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "");
}

TEST_F(ObjectBindingTest, TagsAreConvertedBeforeTheReceiverIsResolved)
{
    auto compare = ICALL(PalvoEngine_Component_CompareTag, "PalvoEngine.Component::CompareTag");
    auto setTag = ICALL(PalvoEngine_GameObject_set_tag, "PalvoEngine.GameObject::set_tag");
    auto getTag = ICALL(PalvoEngine_GameObject_get_tag, "PalvoEngine.GameObject::get_tag");
    Palvo::GameObject* go = NewGameObject("Tagged");
    auto* transform = Wrapper<PalvoEngine_Component>(go->FindTransform());
    auto* destroyed = DestroyedWrapper<PalvoEngine_Component>();
    // A name longer than the short-string buffer: the call's own copy must go on unwinding.
    const std::string unknown(64, 'q');
    struct Case
    {
        PalvoEngine_Component* receiver;
        const char* tag;
        const char* exception;
        std::string message;
    };
    // The destroyed receiver shows the order of the checks. With a null or unknown tag the tag's
    // own error comes out, so the tag was looked at first; with the valid tag "Player" the
    // receiver's exception, which has an empty message, finally appears.
    const Case cases[] = {
        {destroyed, nullptr, "NullReferenceException", "Tag: tag name is null."},
        {transform, nullptr, "NullReferenceException", "Tag: tag name is null."},
        {transform, unknown.c_str(), "PalvoException", "Tag: " + unknown + " is not defined."},
        {destroyed, unknown.c_str(), "PalvoException", "Tag: " + unknown + " is not defined."},
        {destroyed, "Player", "NullReferenceException", ""},
    };
    for (const Case& c : cases)
    {
        // The managed string is built inside the callback, just before the call that uses it, and
        // a null tag is passed on as a null reference.
        const Raised raised = RaisedBy([&] { compare(c.receiver, c.tag != nullptr ? Str(c.tag) : nullptr); });
        EXPECT_EQ(raised.className, c.exception) << (c.tag != nullptr ? c.tag : "null");
        EXPECT_EQ(raised.message, c.message) << (c.tag != nullptr ? c.tag : "null");
    }
    EXPECT_EQ(compare(transform, Str("Untagged")), 1);
    setTag(Wrapper<PalvoEngine_GameObject>(go), Str("Player"));
    // Setting by name stores the number, and the native side then reports 6 for "Player". The
    // comparisons that follow go back from the name to that number.
    EXPECT_EQ(go->GetTag(), 6);
    EXPECT_EQ(compare(transform, Str("Player")), 1);
    EXPECT_EQ(compare(transform, Str("Untagged")), 0);
    EXPECT_EQ(Utf8(getTag(Wrapper<PalvoEngine_GameObject>(go))), "Player");
    // Set natively to get past the name check. No name is defined for 40, so reading the tag back
    // as text has to raise instead of returning an empty string.
    go->SetTag(40);
    const Raised undefined = RaisedBy([&] { getTag(Wrapper<PalvoEngine_GameObject>(go)); });
    EXPECT_EQ(undefined.className, "PalvoException");
    EXPECT_EQ(undefined.message, "GameObject has undefined tag!");
#if defined(__SANITIZE_ADDRESS__)
    // The raising rows above leave the call while it holds a heap copy of the 64-character tag. If
    // unwinding skipped that copy's destructor, the leak would show here. The recoverable form
    // reports leaks through its result and lets the process go on.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST_F(ObjectBindingTest, FastPathWritesIntoTheCallersSlotAndNullBeforeRaising)
{
    auto componentFastPath = ICALL(PalvoEngine_Component_GetComponentFastPath, "PalvoEngine.Component::GetComponentFastPath");
    auto gameObjectFastPath = ICALL(PalvoEngine_GameObject_GetComponentFastPath, "PalvoEngine.GameObject::GetComponentFastPath");
    Palvo::GameObject* go = NewGameObject("Holder");
    auto* transformType = reinterpret_cast<System_Type*>(TypeOf("PalvoEngine", "Transform"));
    // Slot 0 takes the result and slot 1 is a guard. The value 0x1 is just a non-null marker: it
    // is compared, never dereferenced.
    ScriptingObject* slot[2] = {nullptr, reinterpret_cast<ScriptingObject*>(0x1)};
    // The calls are given the address just past the slot and write one pointer below it, so
    // passing the address of slot 0 would make them write in front of the array.
    const intptr_t pastSlot = reinterpret_cast<intptr_t>(&slot[1]);

    gameObjectFastPath(Wrapper<PalvoEngine_GameObject>(go), transformType, pastSlot);
    EXPECT_EQ(slot[0], GetOrCreateManagedWrapper(go->FindTransform()));
    // Put back to the marker so that the component version has to write the wrapper itself and
    // can't pass on the game object version's result.
    slot[0] = reinterpret_cast<ScriptingObject*>(0x1);
    componentFastPath(Wrapper<PalvoEngine_Component>(go->FindTransform()), transformType, pastSlot);
    EXPECT_EQ(slot[0], GetOrCreateManagedWrapper(go->FindTransform()));

    // A caller that catches the exception may still read the slot. Starting from the marker proves
    // that the call stored null in it before raising.
    slot[0] = reinterpret_cast<ScriptingObject*>(0x1);
    Raised raised = RaisedBy([&] { componentFastPath(DestroyedWrapper<PalvoEngine_Component>(), transformType, pastSlot); });
    EXPECT_EQ(slot[0], nullptr);
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "");
    slot[0] = reinterpret_cast<ScriptingObject*>(0x1);
    raised = RaisedBy([&] { gameObjectFastPath(nullptr, transformType, pastSlot); });
    EXPECT_EQ(slot[0], nullptr);
    EXPECT_EQ(raised.className, "NullReferenceException");
    // The guard is checked once at the end and so covers the four calls together, the two that
    // raised included.
    EXPECT_EQ(slot[1], reinterpret_cast<ScriptingObject*>(0x1));
}

TEST_F(ObjectBindingTest, CoroutineCallsCheckTheirArgumentsThenTheReceiver)
{
    auto startByName = ICALL(PalvoEngine_MonoBehaviour_StartCoroutine_String_Object, "PalvoEngine.MonoBehaviour::StartCoroutine");
    auto start = ICALL(PalvoEngine_MonoBehaviour_StartCoroutine_Auto, "PalvoEngine.MonoBehaviour::StartCoroutine_Auto");
    auto stop = ICALL(PalvoEngine_MonoBehaviour_StopCoroutine_Auto, "PalvoEngine.MonoBehaviour::StopCoroutine_Auto");
    Palvo::GameObject* go = NewGameObject("NotAScript");
    // A receiver whose engine object is not a script behaviour (a transform).
    auto* notBehaviour = reinterpret_cast<PalvoEngine_MonoBehaviour*>(GetOrCreateManagedWrapper(go->FindTransform()));
    // A real enumerator object, so that the row using it gets past the null check and fails on the
    // receiver.
    KovraObject* enumerator = ScriptingObjectNew(FindScriptingClass("ScriptTests.dll", "ScriptTests", "YieldList"));
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* exception;
        const char* message;
    };
    // Arguments are checked before the receiver: the first row has both null and still gets the
    // argument's exception, with the message "(null)". A receiver of the wrong kind is noticed
    // once the argument is good, and that is an ArgumentException instead. StopCoroutine_Auto is
    // tried with a null coroutine alone.
    const Case cases[] = {
        {"null name, null receiver", [&] { startByName(nullptr, nullptr, nullptr); }, "NullReferenceException", "(null)"},
        {"null name", [&] { startByName(notBehaviour, nullptr, nullptr); }, "NullReferenceException", "(null)"},
        {"name on a transform", [&] { startByName(notBehaviour, Str("Run"), nullptr); }, "ArgumentException",
         "Coroutines can only be started from a MonoBehaviour"},
        {"null enumerator", [&] { start(notBehaviour, nullptr); }, "NullReferenceException", "(null)"},
        {"enumerator on a transform", [&] { start(notBehaviour, enumerator); }, "ArgumentException",
         "Coroutines can only be started from a MonoBehaviour"},
        {"null coroutine", [&] { stop(notBehaviour, nullptr); }, "NullReferenceException", "(null)"},
    };
    for (const Case& c : cases)
    {
        const Raised raised = RaisedBy(c.call);
        EXPECT_EQ(raised.className, c.exception) << c.what;
        EXPECT_EQ(raised.message, c.message) << c.what;
    }
}

TEST_F(ObjectBindingTest, LogTypesBecomeLogModes)
{
    auto log = ICALL(PalvoEngine_DebugLogHandler_Internal_Log, "PalvoEngine.DebugLogHandler::Internal_Log");
    ASSERT_NE(log, nullptr);
    Palvo::GameObject* context = NewGameObject("Context");
    // Type 7 lies outside the types 0 to 4 and comes out with the same mode as type 1, so an
    // unknown type is still logged.
    const struct
    {
        int32_t type;
        int mode;
    } cases[] = {{0, 0x4100}, {1, 0x204000}, {2, 0x4200}, {3, 0x4400}, {4, 0x24000}, {7, 0x204000}};
    for (const auto& c : cases)
    {
        // Emptied in each pass so that the size check means exactly one line per call, and index 0
        // is the line of this type.
        LoggedLines().clear();
        log(c.type, Str("logged"), Wrapper<PalvoEngine_Object>(context));
        ASSERT_EQ(LoggedLines().size(), 1u) << c.type;
        EXPECT_EQ(LoggedLines()[0].message, "logged");
        EXPECT_EQ(LoggedLines()[0].mode, c.mode) << c.type;
        // The log line identifies its context object by instance ID; without a context the ID is
        // 0, as the call after the loop shows.
        EXPECT_EQ(LoggedLines()[0].instanceID, context->GetInstanceID());
    }
    LoggedLines().clear();
    log(3, Str("no context"), nullptr);
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].instanceID, 0);
}

TEST_F(ObjectBindingTest, ResourcesLoadByPathAndType)
{
    auto load = ICALL(PalvoEngine_Resources_Load, "PalvoEngine.Resources::Load");
    ASSERT_NE(load, nullptr);
    // The test makes the manager itself and installs it in its slot, because the call looks
    // resources up through the manager and not through an argument.
    auto* resources = static_cast<ResourceManager*>(Object::Produce(ResourceManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerByIndex(kResourceManager, resources);
    Palvo::GameObject* crate = NewGameObject("Crate");
    // The key is in lower case with forward slashes. A request for "Prefabs\Crate" has to be
    // brought to that form before it can match.
    resources->GetContainer().push_back(std::make_pair(std::string("prefabs/crate"), PPtr<Object>(crate)));
    resources->SortAfterRead();
    auto* gameObjectType = reinterpret_cast<System_Type*>(TypeOf("PalvoEngine", "GameObject"));
    auto* transformType = reinterpret_cast<System_Type*>(TypeOf("PalvoEngine", "Transform"));
    auto* behaviourType = reinterpret_cast<System_Type*>(TypeOf("PalvoEngine", "MonoBehaviour"));
    EXPECT_EQ(load(Str("Prefabs\\Crate"), gameObjectType), Wrapper<PalvoEngine_Object>(crate));
    // The stored object is a game object. Asking for a component type returns that component from
    // it, and the next line shows that a type it doesn't have gives null, not the game object.
    EXPECT_EQ(load(Str("prefabs/crate"), transformType), Wrapper<PalvoEngine_Object>(crate->FindTransform()));
    EXPECT_EQ(load(Str("prefabs/crate"), behaviourType), nullptr);
    EXPECT_EQ(load(Str("prefabs/barrel"), gameObjectType), nullptr);
    // The path is valid here, so the exception comes from the null type alone.
    const Raised raised = RaisedBy([&] { load(Str("prefabs/crate"), nullptr); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "(null)");
}

TEST_F(ObjectBindingTest, TransformOfAComponentAndTheScriptableObjectsOfTypeAndName)
{
    auto transformOf = ICALL(PalvoEngine_Component_get_transform, "PalvoEngine.Component::get_transform");
    auto createByName = ICALL(PalvoEngine_ScriptableObject_CreateInstance_String, "PalvoEngine.ScriptableObject::CreateInstance");
    Palvo::GameObject* go = NewGameObject("Owner");
    // A transform's transform is itself. Comparing pointers also shows that the call hands back
    // the existing wrapper and doesn't make a second one.
    EXPECT_EQ(transformOf(Wrapper<PalvoEngine_Component>(go->FindTransform())), Wrapper<PalvoEngine_Transform>(go->FindTransform()));
    // An unknown script name is not an exception: the caller gets null and the reason goes to the
    // log.
    EXPECT_EQ(createByName(Str("NoSuchScript")), nullptr);
    EXPECT_TRUE(Logged("Instance of NoSuchScript couldn't be created because there is no script with that name."));
}

// A null name gives the default name; an empty one stays empty.
TEST_F(ObjectBindingTest, ManagedConstructorsMakeAGameObjectWithATransform)
{
    auto create = ICALL(PalvoEngine_GameObject_Internal_CreateGameObject, "PalvoEngine.GameObject::Internal_CreateGameObject");
    ASSERT_NE(create, nullptr);
    ScriptingClass* gameObjectClass = FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "GameObject");
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {{nullptr, "New Game Object"}, {"", ""}, {"Made", "Made"}};
    for (const auto& c : cases)
    {
        // The managed object exists first and the call then binds a new native object to it, the
        // reverse of asking for a wrapper. This is the work a managed constructor leaves to the
        // engine.
        auto* managed = static_cast<PalvoEngine_GameObject*>(ScriptingObjectNew(gameObjectClass));
        create(managed, c.name != nullptr ? Str(c.name) : nullptr);
        auto* go = static_cast<Palvo::GameObject*>(ScriptingObjectGetCachedPtr(managed));
        ASSERT_NE(go, nullptr) << c.expected;
        EXPECT_STREQ(go->GetName(), c.expected);
        // The game object must take the object passed in as its wrapper. If it made another, the
        // script would hold one object and the engine would hand out a different one.
        EXPECT_EQ(go->GetManagedWrapper(), managed);
        EXPECT_EQ(ScriptingObjectGetInstanceID(managed), go->GetInstanceID());
        EXPECT_NE(go->FindTransform(), nullptr);
    }
}

TEST_F(ObjectBindingTest, PrimitiveKindsOutsideTheTableGiveNull)
{
    auto primitive = ICALL(PalvoEngine_GameObject_CreatePrimitive, "PalvoEngine.GameObject::CreatePrimitive");
    ASSERT_NE(primitive, nullptr);
    // Both sides are tried, a kind past the end and a negative one, since either would index
    // outside a table. Null is returned without a log line.
    EXPECT_EQ(primitive(6), nullptr);
    EXPECT_EQ(primitive(-1), nullptr);
    EXPECT_TRUE(LoggedLines().empty());
}

// The hook is a plain function pointer and can't carry state, so the count has to be a global. It
// needs no lock, because the other thread is joined before the count is read.
int g_Breaks;
void CountBreak() { ++g_Breaks; }

// The handler asks the application to break only on the main thread.
TEST_F(ObjectBindingTest, UnhandledExceptionsBreakOnlyOnTheMainThread)
{
    auto handler = ICALL(PalvoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler,
                         "PalvoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler");
    ASSERT_NE(handler, nullptr);
    ApplicationHooks& hooks = GetApplicationHooks();
    // The hooks are shared by whatever runs in this process, so the old one is kept and put back
    // at the end; otherwise later tests would still call the counter.
    void (*saved)() = hooks.breakOnUnhandledException;
    hooks.breakOnUnhandledException = &CountBreak;
    g_Breaks = 0;
    // The registered function takes no arguments and can be the thread's entry point itself. This
    // thread never attaches to the managed runtime, so the handler has to cope with that.
    std::thread other(handler);
    other.join();
    EXPECT_EQ(g_Breaks, 0);
    // The same function on the test's own thread, which counts as the main thread, adds exactly
    // one break.
    handler();
    EXPECT_EQ(g_Breaks, 1);
    hooks.breakOnUnhandledException = saved;
}

// The object model's table of calls, typed from its documentation.
TEST_F(ObjectBindingTest, EveryObjectModelCallIsDeclaredAndRegistered)
{
    // Names are given without parameter lists, so an overloaded method appears under the one name
    // it is registered with: "StartCoroutine" is the form that takes a string and an object, and
    // the enumerator form has the name ending in _Auto.
    ExpectEngineCallsDeclaredAndRegistered({
        "PalvoEngine.Object::Internal_CloneSingle",
        "PalvoEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
        "PalvoEngine.Object::Destroy",
        "PalvoEngine.Object::DestroyObject",
        "PalvoEngine.Object::DestroyImmediate",
        "PalvoEngine.Object::FindObjectsOfType",
        "PalvoEngine.Object::FindSceneObjectsOfType",
        "PalvoEngine.Object::FindObjectsOfTypeIncludingAssets",
        "PalvoEngine.Object::get_name",
        "PalvoEngine.Object::set_name",
        "PalvoEngine.Object::DontDestroyOnLoad",
        "PalvoEngine.Object::get_hideFlags",
        "PalvoEngine.Object::set_hideFlags",
        "PalvoEngine.Object::ToString",
        "PalvoEngine.Object::DoesObjectWithInstanceIDExist",
        "PalvoEngine.Component::get_transform",
        "PalvoEngine.Component::get_gameObject",
        "PalvoEngine.Component::GetComponentFastPath",
        "PalvoEngine.Component::GetComponent",
        "PalvoEngine.Component::GetComponentsForListInternal",
        "PalvoEngine.Component::CompareTag",
        "PalvoEngine.Component::SendMessage",
        "PalvoEngine.Component::SendMessageUpwards",
        "PalvoEngine.Component::BroadcastMessage",
        "PalvoEngine.GameObject::Internal_CreateGameObject",
        "PalvoEngine.GameObject::CreatePrimitive",
        "PalvoEngine.GameObject::Internal_AddComponentWithType",
        "PalvoEngine.GameObject::GetComponent",
        "PalvoEngine.GameObject::GetComponentFastPath",
        "PalvoEngine.GameObject::GetComponentInChildren",
        "PalvoEngine.GameObject::GetComponentInParent",
        "PalvoEngine.GameObject::GetComponentsInternal",
        "PalvoEngine.GameObject::get_transform",
        "PalvoEngine.GameObject::get_layer",
        "PalvoEngine.GameObject::set_layer",
        "PalvoEngine.GameObject::SetActive",
        "PalvoEngine.GameObject::get_activeSelf",
        "PalvoEngine.GameObject::get_activeInHierarchy",
        "PalvoEngine.GameObject::get_tag",
        "PalvoEngine.GameObject::set_tag",
        "PalvoEngine.GameObject::SendMessage",
        "PalvoEngine.Behaviour::get_enabled",
        "PalvoEngine.Behaviour::set_enabled",
        "PalvoEngine.Behaviour::get_isActiveAndEnabled",
        "PalvoEngine.MonoBehaviour::Invoke",
        "PalvoEngine.MonoBehaviour::InvokeRepeating",
        "PalvoEngine.MonoBehaviour::CancelInvoke",
        "PalvoEngine.MonoBehaviour::IsInvoking",
        "PalvoEngine.MonoBehaviour::Internal_CancelInvokeAll",
        "PalvoEngine.MonoBehaviour::Internal_IsInvokingAll",
        "PalvoEngine.MonoBehaviour::StartCoroutine_Auto",
        "PalvoEngine.MonoBehaviour::StartCoroutine",
        "PalvoEngine.MonoBehaviour::StopCoroutine",
        "PalvoEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
        "PalvoEngine.MonoBehaviour::StopCoroutine_Auto",
        "PalvoEngine.MonoBehaviour::StopAllCoroutines",
        "PalvoEngine.MonoBehaviour::get_useGUILayout",
        "PalvoEngine.MonoBehaviour::set_useGUILayout",
        "PalvoEngine.ScriptableObject::Internal_CreateScriptableObject",
        "PalvoEngine.ScriptableObject::CreateInstance",
        "PalvoEngine.ScriptableObject::CreateInstanceFromType",
        "PalvoEngine.Resources::Load",
        "PalvoEngine.Coroutine::ReleaseCoroutine",
        "PalvoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
        "PalvoEngine.DebugLogHandler::Internal_Log",
        "PalvoEngine.DebugLogHandler::Internal_LogException",
    });
}

// Declared calls whose engine module is not built yet: (name, module). A listed name that gets
// registered must leave the table.
struct WaitingCall
{
    // Null in the placeholder row, so code that walks the table has to test it before building or
    // comparing a string from it.
    const char* name;
    const char* module;
};
// The row of nulls keeps the array from being empty, which C++ doesn't allow for an array sized by
// its initializer. It can go once a real row is added.
const WaitingCall kWaitingCalls[] = {
    {nullptr, nullptr},
};

// Every engine call the set declares has a registration after the engine's call list ran, except
// the waiting ones, which must not have one. The class library's calls are bound directly, not by
// name, and the binding tests register their own fixtures' calls.
TEST_F(ObjectBindingTest, EveryDeclaredEngineCallIsRegistered)
{
    // Has to run before any name is resolved below, since this is what puts the engine's calls
    // into the table being checked.
    RegisterEngineCallList();
    std::set<std::string> waiting;
    for (const WaitingCall& call : kWaitingCalls)
        if (call.name != nullptr)
            waiting.insert(call.name);
    // Names are gathered and compared with an empty string at the end, so one run lists each name
    // that failed instead of stopping at the first.
    std::string missing, registeredWhileWaiting;
    for (const std::string& name : DeclaredInternalCallNames())
    {
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test: "System.Math::Sin" is skipped, while a name with "System." further in is not.
        if (name.rfind("System.", 0) == 0 || name.rfind("ScriptTests.BindingFixtures::", 0) == 0)
            continue;
        const bool registered = kovra::vm::InternalCalls::Resolve(name.c_str()) != nullptr;
        // A waiting name is judged the other way round: having a registration is the failure. That
        // forces the row out of the table as soon as the call exists.
        if (waiting.count(name) != 0)
        {
            if (registered)
                registeredWhileWaiting += name + '\n';
        }
        else if (!registered)
        {
            std::printf("not registered: %s\n", name.c_str());
            missing += name;
            missing += '\n';
        }
    }
    EXPECT_EQ(missing, "");
    EXPECT_EQ(registeredWhileWaiting, "");
}
}

// Placed outside the unnamed namespace so that other files can link to it, while the table itself
// stays private to this one. With just the placeholder row in the table the answer is false for
// any name.
bool IsWaitingEngineCall(const std::string& name)
{
    for (const WaitingCall& call : kWaitingCalls)
        if (call.name != nullptr && name == call.name)
            return true;
    return false;
}

namespace
{
using ObjectBindingFileTest = ScriptingHostTestOn<PersistentManagerTest>;

// An object that only a loaded file knows (not loaded itself) exists; an identifier the file does
// not hold does not.
TEST_F(ObjectBindingFileTest, ObjectsKnownOnlyToALoadedFileExist)
{
    auto exists = ICALL(PalvoEngine_Object_DoesObjectWithInstanceIDExist, "PalvoEngine.Object::DoesObjectWithInstanceIDExist");
    ASSERT_NE(exists, nullptr);
    // Writes two assets to one file under the identifiers 1 and 2. Nothing is loaded by this step.
    WriteFile("assets", {{NewAsset("first", 1), 1}, {NewAsset("second", 2), 2}});
    // Looked up before the file has been opened, so the ID names nothing yet and the call must
    // answer no.
    const int32_t unopened = pm().LookupInstanceIDByPath("assets", 2);
    EXPECT_EQ(exists(unopened), 0);
    // Loading the first asset opens the file, and with that the manager learns of the second
    // identifier as well.
    ASSERT_NE(Deref("assets", 1), nullptr);
    // Asked for again because the earlier answer was given before the file was loaded.
    const int32_t second = pm().LookupInstanceIDByPath("assets", 2);
    // Makes sure the second asset is not in memory; otherwise the yes that follows could come from
    // a live object and would prove nothing about the file.
    EXPECT_EQ(Object::IDToPointer(second), nullptr);
    EXPECT_EQ(exists(second), 1);
    // The file is loaded but has no identifier 9, so being in an open file is not enough: the
    // identifier has to be in it.
    EXPECT_EQ(exists(pm().LookupInstanceIDByPath("assets", 9)), 0);
}
}
