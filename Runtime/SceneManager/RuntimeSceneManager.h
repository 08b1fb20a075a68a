#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/RuntimeScene.h"

class Object;

// Keeps the scenes in the order they were added; the last one is the most recently started.
class RuntimeSceneManager
{
public:
    ~RuntimeSceneManager();

    RuntimeScene* CreateInitialScene();
    RuntimeScene* GetActiveScene() const;
    void SetActiveScene(RuntimeScene* scene) { m_ActiveScene = scene; }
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

    // Destroys the root game objects and level managers of every scene but `keep` and removes
    // those scenes; objects hidden with the don't-save flag survive.
    void UnloadScenesExcept(RuntimeScene* keep);

    bool DontDestroyOnLoad(Object& object);
    void CollectDontDestroyOnLoadObjects(std::set<int32_t>& out);

private:
    std::vector<RuntimeScene*> m_Scenes;
    std::vector<RuntimeScene*> m_ScenesToUnload;
    RuntimeScene* m_ActiveScene = nullptr;
    std::vector<RuntimeScene*> m_ActivatingScenes;
    std::vector<int32_t> m_DontDestroyOnLoad;
};

// The process-wide scene manager: exists from engine static start to static clean-up.
RuntimeSceneManager* GetRuntimeSceneManager();
