#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/Preload/LoadOperation.h"

class RuntimeScene;

// Loads a scene's shared assets and level file on the loading thread, integrates the loaded
// assets on the main thread and activates the scene one frame after they are all integrated.
class LoadSceneOperation : public LoadOperation
{
public:
    enum LoadMode : int32_t
    {
        kLoadSingle = 0,
        kLoadAdditive = 1,
        kLoadFirstScene = 2,
        kLoadAssetsOnly = 3,
        kLoadAdditiveNoPlayerStep = 5,
    };

    LoadSceneOperation(RuntimeScene* scene, const std::string& levelPath, int32_t mode, bool mustCompleteNextFrame);

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    void Perform() override;
    bool IntegrateMainThread(int budgetMilliseconds) override;
    void IntegrationFinished() override;
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    RuntimeScene* GetScene() const { return m_Scene; }
    int32_t GetLoadMode() const { return m_Mode; }

private:
    void AwakeScene();
    void ActivateSingle();

    RuntimeScene* m_Scene;
    std::string m_LevelPath;
    int32_t m_Mode;
    bool m_AllowSceneActivation = true;
    bool m_ActivationDelayTaken = false;
    bool m_MustCompleteNextFrame;
    AwakeFromLoadQueue m_AwakeQueue;
    // The scene objects' path IDs in the level file by instance ID, for messages about them.
    std::vector<std::pair<int32_t, int64_t>> m_SceneObjectPathIDs;
};
