#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Transform/RuntimeScene.h"

class Object;

// A fixed-size list of callbacks the scene manager runs on scene events.
template<class Function>
struct SceneCallbackList
{
    static constexpr int kMaxCallbacks = 64;
    Function functions[kMaxCallbacks] = {};
    int count = 0;
};
typedef void (*SceneUnloadedCallback)(int32_t sceneHandle);
typedef void (*ActiveSceneChangedCallback)(RuntimeScene* previous, RuntimeScene* next);

// Keeps the scenes in the order they were added; the last one is the most recently started.
class RuntimeSceneManager
{
public:
    ~RuntimeSceneManager();

    RuntimeScene* CreateInitialScene();
    RuntimeScene* GetActiveScene() const;
    // Only a loaded scene that is not already active: installs its level managers; true when it
    // became active.
    bool SetActiveScene(RuntimeScene* scene);
    RuntimeScene* GetSceneByHandle(int32_t handle) const;
    // An empty loaded scene with default level managers, made active.
    RuntimeScene* CreateScene();
    // Refuses scenes still loading and the last loaded scene.
    bool UnloadScene(RuntimeScene* scene);
    // Unloads every loaded scene; scenes still loading stay. No scene is active afterwards.
    void UnloadAllScenes();
    // Moves the source's roots to the end of the destination's root list, then unloads the source.
    void MergeScenes(RuntimeScene* source, RuntimeScene* destination);
    // Fills the level, scene and shared-assets paths of a scene given by name (index -1) or build
    // index; false, with a message, when the build settings do not hold it.
    bool ResolveScenePath(const std::string& nameOrPath, int32_t index, std::string& scenePath, std::string& levelPath,
                          std::string& sharedAssetsPath, int32_t& buildIndex) const;
    int GetSceneCount() const { return static_cast<int>(m_Scenes.size()); }
    RuntimeScene* GetSceneAt(int index) const { return m_Scenes[index]; }
    void ClearScenes();
    std::vector<RuntimeScene*>& GetScenesToUnload() { return m_ScenesToUnload; }

    // Creates the scene record, appends it and queues the operation that loads it. The caller
    // owns one reference to the returned operation (an AsyncOperation).
    class LoadSceneOperation* CreateAndLoadScene(const std::string& scenePath, const std::string& levelPath, const std::string& sharedAssetsPath,
                                                 const uint8_t identifier[16], int32_t buildIndex, int32_t loadMode, bool mustCompleteNextFrame,
                                                 RuntimeScene** outScene = nullptr);
    // Loads and waits for every queued load to finish.
    RuntimeScene* LoadSceneSynchronously(const std::string& scenePath, const std::string& levelPath, const std::string& sharedAssetsPath,
                                         const uint8_t identifier[16], int32_t buildIndex, int32_t loadMode);

    // While a load operation activates a scene, GetActiveScene falls back to it.
    void PushActivatingScene(RuntimeScene* scene) { m_ActivatingScenes.push_back(scene); }
    void PopActivatingScene();

    // After the previous level's objects are gone: drops every scene record but those still
    // loading or being activated, destroying their level managers. No scene is active afterwards
    // unless a kept one was.
    void ClearLoadedScenes();
    // True when a loaded asset bundle holds the scene; `levelPath` receives its level path.
    bool IsSceneInLoadedBundle(const std::string& nameOrPath, std::string* levelPath = nullptr) const;

    template<class Function>
    static bool RegisterCallback(SceneCallbackList<Function>& list, Function function);
    SceneCallbackList<SceneUnloadedCallback>& GetSceneUnloadedCallbacks() { return m_SceneUnloaded; }
    SceneCallbackList<ActiveSceneChangedCallback>& GetActiveSceneChangedCallbacks() { return m_ActiveSceneChanged; }

    bool DontDestroyOnLoad(Object& object);
    void CollectDontDestroyOnLoadObjects(std::set<int32_t>& out);

private:
    std::vector<RuntimeScene*> m_Scenes;
    std::vector<RuntimeScene*> m_ScenesToUnload;
    RuntimeScene* m_ActiveScene = nullptr;
    std::vector<RuntimeScene*> m_ActivatingScenes;
    std::vector<int32_t> m_DontDestroyOnLoad;
    SceneCallbackList<SceneUnloadedCallback> m_SceneUnloaded;
    SceneCallbackList<ActiveSceneChangedCallback> m_ActiveSceneChanged;
};

void LogSceneCallbackRegistrationFailed();

template<class Function>
bool RuntimeSceneManager::RegisterCallback(SceneCallbackList<Function>& list, Function function)
{
    if (list.count >= SceneCallbackList<Function>::kMaxCallbacks)
    {
        LogSceneCallbackRegistrationFailed();
        return false;
    }
    list.functions[list.count++] = function;
    return true;
}

// The process-wide scene manager: exists from engine static start to static clean-up.
RuntimeSceneManager* GetRuntimeSceneManager();
