// Scene loading, asset-bundle and operation calls, called through the generated wrappers on the
// content tool's sample.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleUnload.h"
#include "Tests/Mono/EngineCallTable.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "Tests/SceneManager/SampleSceneTestSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/String.h"

using kovra::vm::translated::MethodOf;
namespace ids = kovra::ids;

namespace
{
// Runs the script host over the loaded sample scene, so the engine calls act on real scenes, files
// and operations. The helpers wrap the generated calls, each of which takes its method record as
// the last argument.
class SceneLoadingBindings : public ScriptingHostTestOn<SampleSceneTest>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn<SampleSceneTest>::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so it has to be
        // checked here before more is built on it.
        if (HasFatalFailure())
            return;
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        // Lines logged during set-up are dropped, because the tests compare the logged errors
        // exactly.
        LoggedLines().clear();
    }

    // The tests pass -1 as the index to load by name. The fourth argument stays false, and the
    // operation then reports that it need not complete in the next frame.
    PalvoEngine_AsyncOperation* LoadScene(const char* name, int32_t index, bool additive)
    {
        return PalvoEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(
            Str(name), index, additive, false,
            MethodOf(ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal));
    }

    // Static, like Destroy below, so that lambdas without captures can call it. It raises instead
    // of returning when the managed object has no record.
    static bool IsDone(PalvoEngine_AsyncOperation* operation)
    {
        return PalvoEngine_AsyncOperation_get_isDone(operation, MethodOf(ids::kMethod_PalvoEngine_AsyncOperation_get_isDone));
    }

    // Gives back the managed object's reference and sets its m_Ptr to zero. A second call on the
    // same object therefore raises.
    static void Destroy(PalvoEngine_AsyncOperation* operation)
    {
        PalvoEngine_AsyncOperation_InternalDestroy(operation, MethodOf(ids::kMethod_PalvoEngine_AsyncOperation_InternalDestroy));
    }

    // Finds the engine's image through a class the common table already holds, so a test needs
    // only the class name.
    static ScriptingClass* EngineClass(const char* name)
    {
        return ScriptingClassFromName(ScriptingClassGetImage(GetCommonScriptingClasses().Class("PalvoEngine", "Object")), "PalvoEngine", name);
    }

    // Type object of an engine class, in the form the asset calls take as their type filter.
    static KovraObject* TypeOf(const char* name)
    {
        return ScriptingClassGetTypeObject(EngineClass(name));
    }

    // A managed object of the class whose record is `operation` (one reference taken).
    template<class Managed>
    static Managed* Hold(const char* className, AsyncOperation* operation)
    {
        auto* managed = reinterpret_cast<Managed*>(ScriptingObjectNew(EngineClass(className)));
        // The managed object needs a reference of its own, since InternalDestroy later gives one
        // back. With a null operation m_Ptr stays zero, which stands for an object whose record is
        // gone.
        if (operation != nullptr)
            operation->Retain();
        managed->m_Ptr = reinterpret_cast<intptr_t>(operation);
        return managed;
    }
};

TEST_F(SceneLoadingBindings, CallsAreDeclaredAndRegistered)
{
    // Names have the form Namespace.Class::Method without parameters and must match the registered
    // strings exactly.
    ExpectEngineCallsDeclaredAndRegistered({
        "PalvoEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
        "PalvoEngine.AssetBundle::LoadAsset_Internal",
        "PalvoEngine.AssetBundle::LoadAssetWithSubAssets_Internal",
        "PalvoEngine.AssetBundleCreateRequest::get_assetBundle",
        "PalvoEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
        "PalvoEngine.AsyncOperation::InternalDestroy",
        "PalvoEngine.AsyncOperation::get_isDone",
        "PalvoEngine.AsyncOperation::get_progress",
        "PalvoEngine.AsyncOperation::get_priority",
        "PalvoEngine.AsyncOperation::set_priority",
        "PalvoEngine.AsyncOperation::get_allowSceneActivation",
        "PalvoEngine.AsyncOperation::set_allowSceneActivation",
        "PalvoEngine.Resources::UnloadUnusedAssets",
    });
}

TEST_F(SceneLoadingBindings, UnknownSceneGivesNullAndTheResolverMessage)
{
    EXPECT_EQ(LoadScene("Nowhere", -1, true), nullptr);
    // The size is asserted before errors[0] is read, so a missing message fails the test instead
    // of reading past the end.
    const std::vector<std::string> errors = LoggedErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "Scene 'Nowhere' (-1) couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded.\n"
              "To add a scene to the build settings use the menu File->Build Settings...");
    EXPECT_EQ(scenes().GetSceneCount(), 1) << "no scene record for an unknown scene";
}

// An additive load by name: not done at first, done after frames, named as asked; once given
// back, every call raises.
TEST_F(SceneLoadingBindings, KnownSceneLoadsThroughItsOperation)
{
    PalvoEngine_AsyncOperation* operation = LoadScene("Gallery", -1, true);
    ASSERT_NE(operation, nullptr);
    // The call only starts the load. It makes progress in the frames that are run below.
    EXPECT_FALSE(IsDone(operation));
    ASSERT_EQ(scenes().GetSceneCount(), 2);
    // The scene record exists as soon as the load is requested, before its objects do. Index 0 is
    // the scene that was loaded at set-up.
    RuntimeScene* gallery = scenes().GetSceneAt(1);
    EXPECT_EQ(gallery->GetName(), "Gallery");
    // The native operation sits behind m_Ptr and must be fetched before Destroy clears that field.
    auto* native = reinterpret_cast<LoadSceneOperation*>(operation->m_Ptr);
    EXPECT_EQ(native->GetLoadMode(), LoadSceneOperation::kLoadAdditive);
    EXPECT_FALSE(native->MustCompleteNextFrame());
    // The load has to finish before the operation is given back, as its completion is read through
    // the managed object just after.
    RunFramesUntilDone(native);
    EXPECT_TRUE(IsDone(operation));
    EXPECT_NE(FindGameObject("Gallery"), nullptr);
    EXPECT_NE(FindGameObject("World"), nullptr) << "the first scene stays";

    Destroy(operation);
    EXPECT_EQ(operation->m_Ptr, 0);
    // The managed object outlives its record. The call must then surface as a managed
    // NullReferenceException, which arrives here in the C++ wrapper type.
    try
    {
        IsDone(operation);
        FAIL() << "no exception";
    }
    catch (const KovraExceptionWrapper& wrapper)
    {
        EXPECT_STREQ(kovra_name_of_class(kovra_class_of_object(wrapper.exception())), "NullReferenceException");
        EXPECT_EQ(MessageOf(wrapper), "GetRef");
    }
}

// The scripts' plain load: additive by name, complete in the next frame, nothing left held.
TEST_F(SceneLoadingBindings, LoadSceneLoadsAdditivelyByName)
{
    // The mode is passed as the plain integer 1. That World is still found at the end shows it
    // loaded additively.
    PalvoEngine_SceneManagement_SceneManager_LoadScene_String_LoadSceneMode(Str("Gallery"), 1, MethodOf(ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadScene_String_LoadSceneMode));
    ASSERT_EQ(scenes().GetSceneCount(), 2);
    EXPECT_EQ(scenes().GetSceneAt(1)->GetName(), "Gallery");
    // The call hands back no operation to wait on, so the scene's own game object marks
    // completion. The frame limit turns a load that never ends into a failure, and the sleep
    // leaves time for other threads to work.
    for (int frame = 0; frame < 100000 && FindGameObject("Gallery") == nullptr; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    EXPECT_NE(FindGameObject("Gallery"), nullptr);
    EXPECT_NE(FindGameObject("World"), nullptr);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(SceneLoadingBindings, EveryOperationCallOnAMissingRecordRaisesGetRef)
{
    // A managed operation with a zero m_Ptr, the same state that Destroy leaves behind.
    auto* released = Hold<PalvoEngine_AsyncOperation>("AsyncOperation", nullptr);
    struct Case
    {
        const char* call;
        // A plain function pointer is enough, because the lambdas capture nothing and call only
        // static helpers or generated wrappers.
        void (*run)(PalvoEngine_AsyncOperation*);
    };
    const Case cases[] = {
        {"InternalDestroy", [](PalvoEngine_AsyncOperation* o) { Destroy(o); }},
        {"get_isDone", [](PalvoEngine_AsyncOperation* o) { IsDone(o); }},
        {"get_progress", [](PalvoEngine_AsyncOperation* o) { PalvoEngine_AsyncOperation_get_progress(o, MethodOf(ids::kMethod_PalvoEngine_AsyncOperation_get_progress)); }},
        {"get_priority", [](PalvoEngine_AsyncOperation* o) { PalvoEngine_AsyncOperation_get_priority(o, MethodOf(ids::kMethod_PalvoEngine_AsyncOperation_get_priority)); }},
        {"set_priority", [](PalvoEngine_AsyncOperation* o) { PalvoEngine_AsyncOperation_set_priority(o, 1, MethodOf(ids::kMethod_PalvoEngine_AsyncOperation_set_priority)); }},
        {"get_allowSceneActivation",
         [](PalvoEngine_AsyncOperation* o) { PalvoEngine_AsyncOperation_get_allowSceneActivation(o, MethodOf(ids::kMethod_PalvoEngine_AsyncOperation_get_allowSceneActivation)); }},
        {"set_allowSceneActivation",
         [](PalvoEngine_AsyncOperation* o) { PalvoEngine_AsyncOperation_set_allowSceneActivation(o, true, MethodOf(ids::kMethod_PalvoEngine_AsyncOperation_set_allowSceneActivation)); }},
    };
    for (const Case& c : cases)
    {
        // The try block sits inside the loop, and ADD_FAILURE is used because FAIL would return.
        // One call that does not raise thus leaves the remaining cases to run.
        try
        {
            c.run(released);
            ADD_FAILURE() << c.call << ": no exception";
        }
        catch (const KovraExceptionWrapper& wrapper)
        {
            EXPECT_STREQ(kovra_name_of_class(kovra_class_of_object(wrapper.exception())), "NullReferenceException") << c.call;
            EXPECT_EQ(MessageOf(wrapper), "GetRef") << c.call;
        }
    }
}

TEST_F(SceneLoadingBindings, NegativePriorityIsLoggedAndSetToZero)
{
    // Unloading unused assets serves here as a simple way to get a real operation that needs no
    // scene or bundle.
    PalvoEngine_AsyncOperation* operation = PalvoEngine_Resources_UnloadUnusedAssets(MethodOf(ids::kMethod_PalvoEngine_Resources_UnloadUnusedAssets));
    ASSERT_NE(operation, nullptr);
    ASSERT_NE(operation->m_Ptr, 0);
    auto setPriority = [&](int32_t value) { PalvoEngine_AsyncOperation_set_priority(operation, value, MethodOf(ids::kMethod_PalvoEngine_AsyncOperation_set_priority)); };
    auto priority = [&] { return PalvoEngine_AsyncOperation_get_priority(operation, MethodOf(ids::kMethod_PalvoEngine_AsyncOperation_get_priority)); };
    // A valid value goes first. It shows that the setter works without logging, and that the 0
    // read after -5 was written by the second call and is not a starting value.
    setPriority(3);
    EXPECT_EQ(priority(), 3);
    EXPECT_TRUE(LoggedErrors().empty());
    setPriority(-5);
    EXPECT_EQ(priority(), 0);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Priority can't be set to negative value"});
    // The operation runs to its end before the reference is dropped, so the test leaves no pending
    // work behind.
    RunFramesUntilDone(reinterpret_cast<AsyncOperation*>(operation->m_Ptr));
    EXPECT_TRUE(IsDone(operation));
    Destroy(operation);
}

// The content tool's props bundle: a Barrel and a Crate game object and the Crate's Transform.
TEST_F(SceneLoadingBindings, BundleCallsAndTheirCreateRequest)
{
    // The native load is driven directly, and its operation is then wrapped by hand in a managed
    // request.
    AssetBundleLoadFromAsyncOperation* loading = LoadAssetBundleFromFileAsync(JoinPath(root + "/Data", kPropsBundlePath), 0);
    RunFramesUntilDone(loading);
    ASSERT_EQ(loading->GetErrorMessage(), nullptr);
    auto* request = Hold<PalvoEngine_AssetBundleCreateRequest>("AssetBundleCreateRequest", loading);
    // Hold took a reference for the managed request, so the creator's is given back. From here the
    // request alone keeps the operation, and the loading pointer must not be used after
    // Destroy(request).
    loading->Release();
    PalvoEngine_AssetBundle* bundle =
        PalvoEngine_AssetBundleCreateRequest_get_assetBundle(request, MethodOf(ids::kMethod_PalvoEngine_AssetBundleCreateRequest_get_assetBundle));
    ASSERT_NE(bundle, nullptr);
    // Kept because m_CachedPtr is cleared further down, while the unload at the end still needs
    // the native bundle.
    AssetBundle* native = reinterpret_cast<AssetBundle*>(bundle->m_CachedPtr);

    // Collects the names of the assets found, in the order the call returns them. The comparisons
    // below depend on that order. The bundle variable is captured by reference, so later changes
    // to it are seen too.
    auto withSubAssets = [&](const char* name, const char* type) {
        KovraArray* found = PalvoEngine_AssetBundle_LoadAssetWithSubAssets_Internal(
            bundle, Str(name), reinterpret_cast<System_Type*>(TypeOf(type)),
            MethodOf(ids::kMethod_PalvoEngine_AssetBundle_LoadAssetWithSubAssets_Internal));
        std::vector<std::string> names;
        for (int32_t i = 0; i < GetScriptingArraySize(found); ++i)
            names.push_back(ScriptingObjectGetCachedPtr(ScriptingArrayGetElement(found, i))->GetName());
        return names;
    };
    // An empty name means all assets of the type. A Transform reports its game object's name,
    // hence "Crate" on the next line. Lookup by name ignores case, as "crate" finds "Crate", and
    // an unknown name gives no elements and no exception.
    EXPECT_EQ(withSubAssets("", "GameObject"), (std::vector<std::string>{"Barrel", "Crate"}));
    EXPECT_EQ(withSubAssets("", "Transform"), (std::vector<std::string>{"Crate"}));
    EXPECT_EQ(withSubAssets("crate", "GameObject"), (std::vector<std::string>{"Crate"}));
    EXPECT_TRUE(withSubAssets("nothing", "GameObject").empty());

    PalvoEngine_Object* crate = PalvoEngine_AssetBundle_LoadAsset_Internal(bundle, Str("crate"), reinterpret_cast<System_Type*>(TypeOf("GameObject")),
                                                                          MethodOf(ids::kMethod_PalvoEngine_AssetBundle_LoadAsset_Internal));
    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(ScriptingObjectGetCachedPtr(crate)->GetName(), "Crate");

    // Called once with a live record and again after Destroy. Unlike the AsyncOperation calls, the
    // request's own two calls accept a missing record: the getter gives null and this one does
    // nothing visible.
    PalvoEngine_AssetBundleCreateRequest_DisableCompatibilityChecks(request, MethodOf(ids::kMethod_PalvoEngine_AssetBundleCreateRequest_DisableCompatibilityChecks));
    Destroy(request);
    EXPECT_EQ(PalvoEngine_AssetBundleCreateRequest_get_assetBundle(request, MethodOf(ids::kMethod_PalvoEngine_AssetBundleCreateRequest_get_assetBundle)), nullptr)
        << "the operation is gone";
    PalvoEngine_AssetBundleCreateRequest_DisableCompatibilityChecks(request, MethodOf(ids::kMethod_PalvoEngine_AssetBundleCreateRequest_DisableCompatibilityChecks));

    // A destroyed bundle is a null receiver.
    bundle->m_CachedPtr = 0;
    // The lambda reaches the same managed object, now without a native bundle, so the engine call
    // raises before any lookup.
    EXPECT_THROW(withSubAssets("", "GameObject"), KovraExceptionWrapper);
    // The managed side can no longer reach the bundle, so it is unloaded through the native
    // pointer saved earlier.
    UnloadResourceFile(*native, true);
}
}
