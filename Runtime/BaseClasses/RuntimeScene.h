#pragma once

#include <cstdint>
#include <string>

class AwakeFromLoadQueue;

// The record of one loaded scene, as far as the object model keeps it: its identity and the
// instance IDs of its level managers (manager slots 23-26).
class RuntimeScene
{
public:
    static constexpr int kLevelManagerCount = 4;
    static constexpr int kFirstLevelManagerSlot = 23;

    RuntimeScene(int32_t handle, const std::string& path, const std::string& assetPath, const uint8_t identifier[16], int32_t buildIndex);

    void SetPath(const std::string& path, const uint8_t identifier[16]);
    void SetLoadingState(int32_t state) { m_LoadingState = state; }

    int32_t GetHandle() const { return m_Handle; }
    const std::string& GetPath() const { return m_Path; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetAssetPath() const { return m_AssetPath; }
    const uint8_t* GetIdentifier() const { return m_Identifier; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    int32_t GetLoadingState() const { return m_LoadingState; }
    int32_t GetLevelManagerID(int index) const { return m_LevelManagers[index]; }

    // Takes the scene's level managers from its loaded objects and creates the missing ones.
    void CollectLevelManagers(AwakeFromLoadQueue& loadedObjects);
    void CollectLevelManagers();
    void MakeLevelManagersCurrent();
    void DestroyLevelManagers();

private:
    int32_t m_Handle;
    std::string m_Path;
    std::string m_Name;
    std::string m_AssetPath;
    uint8_t m_Identifier[16];
    int32_t m_BuildIndex;
    int32_t m_LoadingState = 0;
    int32_t m_LevelManagers[kLevelManagerCount] = {0, 0, 0, 0};
};
