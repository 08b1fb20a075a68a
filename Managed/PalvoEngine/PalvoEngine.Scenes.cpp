// Hand-written translated code of the scene-loading classes.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

void PalvoEngine_SceneManagement_SceneManager__ctor(PalvoEngine_SceneManagement_SceneManager* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// A script's load waits for nothing: the scene is complete in the next frame. Nobody sees the
// operation, so its reference goes back now rather than whenever the collector finalizes it.
void PalvoEngine_SceneManagement_SceneManager_LoadScene_String_LoadSceneMode(System_String* sceneName, int32_t mode, const KovraMethodInfo*)
{
    // The load is asked for by name, with -1 in the place of the build index. Only mode 1 is
    // additive; any other value loads as a single scene. The final true asks for completion in the
    // next frame.
    PalvoEngine_AsyncOperation* operation = PalvoEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(
        sceneName, -1, mode == 1, true, MethodOf(kovra::ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal));
    // The call can come back without an operation, and then there is nothing to give back.
    if (operation != nullptr)
        PalvoEngine_AsyncOperation_InternalDestroy(operation, MethodOf(kovra::ids::kMethod_PalvoEngine_AsyncOperation_InternalDestroy));
}

// LoadSceneAsyncNameIndexInternal(null, sceneBuildIndex, mode == LoadSceneMode.Additive, true);
void PalvoEngine_SceneManagement_SceneManager_LoadScene_Int32_LoadSceneMode(int32_t sceneBuildIndex, int32_t mode, const KovraMethodInfo*)
{
    // The counterpart by index: the name is null, so the build index alone selects the scene. The
    // operation is released below just as in the form that takes a name.
    PalvoEngine_AsyncOperation* operation = PalvoEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(
        nullptr, sceneBuildIndex, mode == 1, true, MethodOf(kovra::ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal));
    if (operation != nullptr)
        PalvoEngine_AsyncOperation_InternalDestroy(operation, MethodOf(kovra::ids::kMethod_PalvoEngine_AsyncOperation_InternalDestroy));
}

// return LoadSceneAsyncNameIndexInternal(null, sceneBuildIndex, mode == LoadSceneMode.Additive, false);
PalvoEngine_AsyncOperation* PalvoEngine_SceneManagement_SceneManager_LoadSceneAsync(int32_t sceneBuildIndex, int32_t mode, const KovraMethodInfo*)
{
    // Passes false where the LoadScene forms pass true, so completion is not forced. The operation
    // goes to the caller and must not be destroyed here; it may be null.
    return PalvoEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(
        nullptr, sceneBuildIndex, mode == 1, false, MethodOf(kovra::ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal));
}

namespace
{
// Marked noreturn because LoadAsset goes straight on after its checks: if this came back, the next
// line would read the length of a null name.
[[noreturn]] void RaiseNullReference(int32_t message)
{
    auto* e = As<System_NullReferenceException>(NewObject(kovra::ids::kType_System_NullReferenceException));
    System_NullReferenceException__ctor_String(e, As<System_String>(Literal(message)), MethodOf(kovra::ids::kMethod_System_NullReferenceException__ctor_String));
    Raise(reinterpret_cast<KovraObject*>(e));
}
}

// Checked here, before the engine is asked: a null name, an empty one, a null type.
PalvoEngine_Object* PalvoEngine_AssetBundle_LoadAsset(PalvoEngine_AssetBundle* __this, System_String* name, System_Type* type, const KovraMethodInfo*)
{
    // Has to precede the length test, which reads through the pointer. It also means that a call
    // with both name and type null reports the name.
    if (name == nullptr)
        RaiseNullReference(kovra::ids::kLiteral_AssetNameNull);
    if (name->length == 0)
    {
        auto* e = As<System_ArgumentException>(NewObject(kovra::ids::kType_System_ArgumentException));
        // The message comes first and the parameter's name second, the order in which
        // ArgumentException takes them.
        System_ArgumentException__ctor_String_String(e, As<System_String>(Literal(kovra::ids::kLiteral_AssetNameEmpty)),
                                                     As<System_String>(Literal(kovra::ids::kLiteral_AssetNameParameter)),
                                                     MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_String_String));
        Raise(reinterpret_cast<KovraObject*>(e));
    }
    // Tested last, so a missing type is reported only once the name has passed both of its checks.
    if (type == nullptr)
        RaiseNullReference(kovra::ids::kLiteral_AssetTypeNull);
    // The engine's answer is handed back as it is, so a caller has to be ready for null.
    return PalvoEngine_AssetBundle_LoadAsset_Internal(__this, name, type, MethodOf(kovra::ids::kMethod_PalvoEngine_AssetBundle_LoadAsset_Internal));
}
