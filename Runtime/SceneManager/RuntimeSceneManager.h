#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/RuntimeScene.h"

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

private:
    std::vector<RuntimeScene*> m_Scenes;
    std::vector<RuntimeScene*> m_ScenesToUnload;
    RuntimeScene* m_ActiveScene = nullptr;
};

// The process-wide scene manager: exists from engine static start to static clean-up.
RuntimeSceneManager* GetRuntimeSceneManager();
