#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/InitCleanup.h"

namespace
{
RuntimeSceneManager* s_SceneManager;

void CreateSceneManager(void*)
{
    s_SceneManager = PalvoNewObject<RuntimeSceneManager>(kMemSceneManager, 16, __FILE__, __LINE__);
}

void DestroySceneManager(void*)
{
    if (s_SceneManager != nullptr)
        PalvoDeleteObject(s_SceneManager, kMemSceneManager);
    s_SceneManager = nullptr;
}

InitCleanupRegistrar s_SceneManagerRegistration(&CreateSceneManager, &DestroySceneManager, 0, nullptr);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    ClearScenes();
}

RuntimeScene* RuntimeSceneManager::CreateInitialScene()
{
    static const uint8_t kNoIdentifier[16] = {};
    LockObjectRegistry();
    const int32_t handle = Object::NextRuntimeInstanceIDNoLock();
    UnlockObjectRegistry();
    RuntimeScene* scene = new RuntimeScene(handle, std::string(), std::string(), kNoIdentifier, -1);
    m_Scenes.push_back(scene);
    m_ActiveScene = scene;
    return scene;
}

RuntimeScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_Scenes.empty() ? nullptr : m_Scenes.back();
}

void RuntimeSceneManager::ClearScenes()
{
    for (RuntimeScene* scene : m_Scenes)
        delete scene;
    m_Scenes.clear();
    m_ScenesToUnload.clear();
    m_ActiveScene = nullptr;
}

RuntimeSceneManager* GetRuntimeSceneManager()
{
    return s_SceneManager;
}
