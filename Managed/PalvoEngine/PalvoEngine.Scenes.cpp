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
void PalvoEngine_SceneManagement_SceneManager_LoadScene(System_String* sceneName, int32_t mode, const KovraMethodInfo*)
{
    PalvoEngine_AsyncOperation* operation = PalvoEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(
        sceneName, -1, mode == 1, true, MethodOf(kovra::ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal));
    if (operation != nullptr)
        PalvoEngine_AsyncOperation_InternalDestroy(operation, MethodOf(kovra::ids::kMethod_PalvoEngine_AsyncOperation_InternalDestroy));
}
