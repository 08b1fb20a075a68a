// The managed surface of time, input, scenes, resources and behaviours: what it computes itself and
// what it hands the engine. Engine calls are doubles registered before their first call here, so
// each test sees exactly what the managed side passed on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"
#include "libkovra/vm/EmbeddingApi.h"

namespace
{
using namespace kovra::vm::translated;
using Services = EngineApiTest;

// The touch is built from raw words instead of through its fields, so a getter that read a
// neighbouring word would return the filler pattern and fail here.
TEST_F(Services, TouchesAreSupportedAndTheGettersReadTheirOwnWords)
{
    EXPECT_TRUE(PalvoEngine_Input_get_touchSupported(nullptr));

    // 17 words typed by hand: finger 5, position (12.5, -3), phase 3, kind 1; every other word 0xEEEEEEEE.
    uint32_t words[17];
    std::fill(std::begin(words), std::end(words), 0xEEEEEEEEu);
    words[0] = 5;
    // 0x41480000 has exponent bits 130, so 2^3, and mantissa 1.5625: 1.5625 * 8 = 12.5.
    words[1] = 0x41480000u;  // 12.5f
    words[2] = 0xC0400000u;  // -3.0f
    words[9] = 3;
    words[10] = 1;
    // 17 words of 4 bytes are 68 bytes. The copy below takes sizeof touch bytes out of words, so a
    // larger struct would read past the array; this stops the build first.
    static_assert(sizeof(PalvoEngine_Touch) == 68);
    PalvoEngine_Touch touch;
    std::memcpy(&touch, words, sizeof touch);
    EXPECT_EQ(PalvoEngine_Touch_get_fingerId(&touch, nullptr), 5);
    const PalvoEngine_Vector2 position = PalvoEngine_Touch_get_position(&touch, nullptr);
    // The bits are copied, not computed, and 12.5 and -3 have exact float forms, so plain equality
    // holds.
    EXPECT_EQ(position.x, 12.5f);
    EXPECT_EQ(position.y, -3.0f);
    EXPECT_EQ(PalvoEngine_Touch_get_phase(&touch, nullptr), 3);
    EXPECT_EQ(PalvoEngine_Touch_get_type(&touch, nullptr), 1);
}

// One scene load as the managed side passed it on. Of the name it keeps just whether there was
// one, so no managed string is held after the call.
struct SceneLoad
{
    bool named;
    int32_t index;
    bool additive;
    bool nextFrame;
};
// The doubles are plain functions without state of their own, so what they record and return lives
// in globals. These outlive a test, which is why the test resets them before its first load.
std::vector<SceneLoad> g_SceneLoads;
// What the double returns for scene index 1. The test sets it back to null at its end, so no
// pointer to a managed object stays in a global.
PalvoEngine_AsyncOperation* g_Operation = nullptr;
int g_Destroyed = 0;

// Plays an engine whose build has a single scene, index 1: every other index is recorded too, but
// gets null instead of an operation. The flags arrive as 32-bit integers and are turned into bools
// here.
PalvoEngine_AsyncOperation* RecordSceneLoad(System_String* name, int32_t index, int32_t additive, int32_t nextFrame)
{
    g_SceneLoads.push_back({name != nullptr, index, additive != 0, nextFrame != 0});
    return index == 1 ? g_Operation : nullptr;
}

// Counts and releases nothing, so the one operation object can be handed out again by the next
// load.
void CountDestroy(PalvoEngine_AsyncOperation*)
{
    ++g_Destroyed;
}

// Keeps the operation pending for the whole test, whatever was loaded.
bool NotDone(PalvoEngine_AsyncOperation*)
{
    return false;
}

TEST_F(Services, LevelLoadsAreSceneLoadsByIndexInSingleMode)
{
    // The cast to a plain pointer drops the signature, so the compiler can't check a double
    // against the managed declaration: parameters, their order and the return type have to be kept
    // in step by hand.
    kovra_add_internal_call("PalvoEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal", reinterpret_cast<const void*>(&RecordSceneLoad));
    kovra_add_internal_call("PalvoEngine.AsyncOperation::InternalDestroy", reinterpret_cast<const void*>(&CountDestroy));
    kovra_add_internal_call("PalvoEngine.AsyncOperation::get_isDone", reinterpret_cast<const void*>(&NotDone));
    g_Operation = As<PalvoEngine_AsyncOperation>(NewObject(kovra::ids::kType_PalvoEngine_AsyncOperation));
    g_SceneLoads.clear();
    g_Destroyed = 0;

    // Completed at the next frame; nobody holds the operation, so it goes back at once.
    PalvoEngine_Application_LoadLevel(1, nullptr);
    // An assertion that ends the test, because the next lines index the vector and would read past
    // its end if no load had been recorded.
    ASSERT_EQ(g_SceneLoads.size(), 1u);
    EXPECT_FALSE(g_SceneLoads[0].named);
    EXPECT_EQ(g_SceneLoads[0].index, 1);
    EXPECT_FALSE(g_SceneLoads[0].additive);
    EXPECT_TRUE(g_SceneLoads[0].nextFrame);
    EXPECT_EQ(g_Destroyed, 1);

    // Here the operation goes to the caller, so it must not be destroyed: g_Destroyed stays 1 from
    // the first load to the last check of the test.
    PalvoEngine_AsyncOperation* operation = PalvoEngine_Application_LoadLevelAsync(1, nullptr);
    EXPECT_EQ(operation, g_Operation);
    EXPECT_FALSE(PalvoEngine_AsyncOperation_get_isDone(operation, nullptr));
    ASSERT_EQ(g_SceneLoads.size(), 2u);
    EXPECT_FALSE(g_SceneLoads[1].additive);
    EXPECT_FALSE(g_SceneLoads[1].nextFrame);

    // The second argument is the load mode: 1 arrives at the double as additive, while both
    // LoadLevel forms above arrive as not additive.
    PalvoEngine_SceneManagement_SceneManager_LoadSceneAsync(1, 1, nullptr);
    EXPECT_TRUE(g_SceneLoads.back().additive);
    // An index the build lacks: no operation, and the plain load has nothing to give back.
    EXPECT_EQ(PalvoEngine_Application_LoadLevelAsync(9, nullptr), nullptr);
    // The double returns null for index 9. The count below is still 1, so the plain load doesn't
    // pass a null operation on to be destroyed.
    PalvoEngine_Application_LoadLevel(9, nullptr);
    EXPECT_EQ(g_Destroyed, 1);
    g_Operation = nullptr;
}

int g_ResourceLoads = 0;
PalvoEngine_Object* g_Loaded = nullptr;

// Ignores path and type and returns the same object each time, so the counter alone tells whether
// a read reached the engine.
PalvoEngine_Object* CountResourceLoad(System_String*, System_Type*)
{
    ++g_ResourceLoads;
    return g_Loaded;
}

// Two reads give the same object but two loads: the request keeps its path, not the asset, so each
// read costs an engine call.
TEST_F(Services, AResourceRequestLoadsAtEveryRead)
{
    kovra_add_internal_call("PalvoEngine.Resources::Load", reinterpret_cast<const void*>(&CountResourceLoad));
    g_Loaded = Wrapper<PalvoEngine_Object>(NewGameObject("Loaded"));
    g_ResourceLoads = 0;
    auto* request = As<PalvoEngine_ResourceRequest>(NewObject(kovra::ids::kType_PalvoEngine_ResourceRequest));
    request->m_Path = Str("Things/Loaded");
    EXPECT_EQ(PalvoEngine_ResourceRequest_get_asset(request, nullptr), g_Loaded);
    EXPECT_EQ(PalvoEngine_ResourceRequest_get_asset(request, nullptr), g_Loaded);
    EXPECT_EQ(g_ResourceLoads, 2);
    g_Loaded = nullptr;
}

int g_BundleLoads = 0;

// Returns null, so the test judges by the count of calls and by the exceptions, not by a loaded
// asset.
PalvoEngine_Object* CountBundleLoad(PalvoEngine_AssetBundle*, System_String*, System_Type*)
{
    ++g_BundleLoads;
    return nullptr;
}

// The counter is the proof of the order: it is still 0 after the four refused calls, and the first
// complete call takes it to 1.
TEST_F(Services, BundleAssetNamesAndTypesAreCheckedBeforeTheEngineIsAsked)
{
    kovra_add_internal_call("PalvoEngine.AssetBundle::LoadAsset_Internal", reinterpret_cast<const void*>(&CountBundleLoad));
    g_BundleLoads = 0;
    auto* bundle = As<PalvoEngine_AssetBundle>(NewObject(kovra::ids::kType_PalvoEngine_AssetBundle));
    System_Type* type = As<System_Type>(TypeObject(kovra::ids::kType_PalvoEngine_Object));
    // An empty name and a null name are told apart: the first raises ArgumentException, the second
    // NullReferenceException.
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_AssetBundle_LoadAsset(bundle, Str(""), type, nullptr); }).className, "ArgumentException");
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_AssetBundle_LoadAsset(bundle, nullptr, type, nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_AssetBundle_LoadAsset(bundle, Str("Cube"), nullptr, nullptr); }).className, "NullReferenceException");
    // A null name is named first, before the type.
    EXPECT_NE(RaisedBy([&] { PalvoEngine_AssetBundle_LoadAsset(bundle, nullptr, nullptr, nullptr); }).message.find("name"), std::string::npos);
    EXPECT_EQ(g_BundleLoads, 0);
    PalvoEngine_AssetBundle_LoadAsset(bundle, Str("Cube"), type, nullptr);
    EXPECT_EQ(g_BundleLoads, 1);

    // A request without its bundle.
    auto* request = As<PalvoEngine_AssetBundleRequest>(NewObject(kovra::ids::kType_PalvoEngine_AssetBundleRequest));
    // Path and type are filled in, so the missing bundle is the one thing left that can raise. The
    // count stays 1 because the exception comes before the engine call.
    request->m_Path = Str("Cube");
    request->m_Type = type;
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_AssetBundleRequest_get_asset(request, nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(g_BundleLoads, 1);
}

TEST_F(Services, CoroutinesStartOnlyOnScriptsAndPrintLogsTheNullText)
{
    auto* transform = Wrapper<PalvoEngine_Transform>(NewGameObject("Plain")->GetComponentPtrAtIndex(0));
    // A real enumerator, so that the refusal below is about the object the coroutine starts on and
    // not about a missing routine.
    KovraObject* routine = PalvoEngine_Transform_GetEnumerator(transform, nullptr);
    const Raised raised = RaisedBy([&] {
        // reinterpret_cast checks nothing, so a transform arrives as the behaviour and the refusal
        // has to come from a check made at run time.
        PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator(reinterpret_cast<PalvoEngine_MonoBehaviour*>(transform), routine, nullptr);
    });
    EXPECT_EQ(raised.Text(), "ArgumentException: Coroutines can only be started from a MonoBehaviour");

    LoggedLines().clear();
    PalvoEngine_MonoBehaviour_print(nullptr, nullptr);
    ASSERT_EQ(LoggedLines().size(), 1u);
    // Compares the first four characters, so whatever follows "Null" in the message is left open.
    EXPECT_EQ(LoggedLines()[0].message.substr(0, 4), "Null");
}

TEST_F(Services, AudioConfigurationChangesReachEveryChainedHandlerInOrder)
{
    auto* statics = StaticFields<PalvoEngine_AudioSettings_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_AudioSettings));
    // The handler is a static field and outlives the test, so it is cleared here and again at the
    // end. With none set, invoking must do nothing.
    statics->OnAudioConfigurationChanged = nullptr;
    TakeProbeLines();
    PalvoEngine_AudioSettings_InvokeOnAudioConfigurationChanged(true, nullptr);
    EXPECT_TRUE(TakeProbeLines().empty());

    auto handler = [](uint32_t method) {
        return reinterpret_cast<System_Delegate*>(NewDelegate(kovra::ids::kType_PalvoEngine_AudioSettings_AudioConfigurationChangeHandler, nullptr, method));
    };
    System_Delegate* second = handler(kovra::ids::kMethod_ScriptTests_AudioRecorder_Second);
    // Combine appends its second argument, so the chain runs First, then Second.
    System_Delegate* chain = System_Delegate_Combine(handler(kovra::ids::kMethod_ScriptTests_AudioRecorder_First), second, nullptr);
    statics->OnAudioConfigurationChanged = reinterpret_cast<PalvoEngine_AudioSettings_AudioConfigurationChangeHandler*>(chain);
    PalvoEngine_AudioSettings_InvokeOnAudioConfigurationChanged(false, nullptr);
    EXPECT_EQ(TakeProbeLines(), (std::vector<std::string>{"first False", "second False"}));

    // Removing takes the last occurrence: first, second, first less first is first, second.
    System_Delegate* again = System_Delegate_Combine(chain, handler(kovra::ids::kMethod_ScriptTests_AudioRecorder_First), nullptr);
    // The delegate given to Remove is a new object over the same method, so entries are matched by
    // what they call and not by identity.
    statics->OnAudioConfigurationChanged = reinterpret_cast<PalvoEngine_AudioSettings_AudioConfigurationChangeHandler*>(
        System_Delegate_Remove(again, handler(kovra::ids::kMethod_ScriptTests_AudioRecorder_First), nullptr));
    PalvoEngine_AudioSettings_InvokeOnAudioConfigurationChanged(true, nullptr);
    EXPECT_EQ(TakeProbeLines(), (std::vector<std::string>{"first True", "second True"}));
    statics->OnAudioConfigurationChanged = nullptr;
}

TEST_F(Services, AClipsSampleCallbacksRunOnlyWhenSet)
{
    auto* clip = As<PalvoEngine_AudioClip>(NewObject(kovra::ids::kType_PalvoEngine_AudioClip));
    KovraArray* samples = NewArray(ClassOf(kovra::ids::kType_System_Single), 4);
    TakeProbeLines();
    // With no callback set both calls must simply return: the new array keeps its zeros and no
    // probe line appears.
    PalvoEngine_AudioClip_InvokePCMReaderCallback_Internal(clip, samples, nullptr);
    PalvoEngine_AudioClip_InvokePCMSetPositionCallback_Internal(clip, 7, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LoadElement<float>(samples, i), 0.0f) << i;
    EXPECT_TRUE(TakeProbeLines().empty());

    clip->m_PCMReaderCallback = reinterpret_cast<PalvoEngine_AudioClip_PCMReaderCallback*>(
        NewDelegate(kovra::ids::kType_PalvoEngine_AudioClip_PCMReaderCallback, nullptr, kovra::ids::kMethod_ScriptTests_AudioRecorder_FillSamples));
    clip->m_PCMSetPositionCallback = reinterpret_cast<PalvoEngine_AudioClip_PCMSetPositionCallback*>(
        NewDelegate(kovra::ids::kType_PalvoEngine_AudioClip_PCMSetPositionCallback, nullptr, kovra::ids::kMethod_ScriptTests_AudioRecorder_MoveTo));
    PalvoEngine_AudioClip_InvokePCMReaderCallback_Internal(clip, samples, nullptr);
    // Multiples of a quarter are exact in a float, so the comparison needs no tolerance.
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LoadElement<float>(samples, i), expected[i]) << i;
    PalvoEngine_AudioClip_InvokePCMSetPositionCallback_Internal(clip, 7, nullptr);
    EXPECT_EQ(TakeProbeLines(), std::vector<std::string>{"position 7"});
}

PalvoEngine_ScriptableObject* g_Created = nullptr;

// Returns g_Created whatever type is asked for. The test first puts the right class there and then
// another, so the name fits just the second half.
PalvoEngine_ScriptableObject* CreateWrongKind(System_Type*)
{
    return g_Created;
}

TEST_F(Services, CreateInstanceOfTCastsWhatTheEngineMade)
{
    kovra_add_internal_call("PalvoEngine.ScriptableObject::CreateInstanceFromType", reinterpret_cast<const void*>(&CreateWrongKind));
    // The call takes its T from this method info: the same function is called in both halves, and
    // createNote makes it expect a NoteAsset.
    const KovraMethodInfo* createNote = MethodOf(kovra::ids::kMethod_PalvoEngine_ScriptableObject_CreateInstance_NoteAsset);
    g_Created = As<PalvoEngine_ScriptableObject>(NewObject(kovra::ids::kType_ScriptTests_NoteAsset));
    // Compares pointers: the cast must return the object the engine made, not a copy.
    EXPECT_EQ(PalvoEngine_ScriptableObject_CreateInstance_Object(createNote), reinterpret_cast<System_Object*>(g_Created));
    // Not a NoteAsset.
    g_Created = As<PalvoEngine_ScriptableObject>(NewObject(kovra::ids::kType_PalvoEngine_StateMachineBehaviour));
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_ScriptableObject_CreateInstance_Object(createNote); }).className, "InvalidCastException");
    g_Created = nullptr;
}
}
