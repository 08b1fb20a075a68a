#pragma once

#include <string>
#include <vector>

// A scene known to the scene manager.
class RuntimeScene
{
public:
    RuntimeScene(int handle, const std::string& path) : m_Handle(handle), m_Path(path) {}
    int GetHandle() const { return m_Handle; }
    const std::string& GetPath() const { return m_Path; }

private:
    int m_Handle;
    std::string m_Path;
};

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
    int m_NextHandle = 1;
};

// The process-wide scene manager: exists from engine static start to static clean-up.
RuntimeSceneManager* GetRuntimeSceneManager();
