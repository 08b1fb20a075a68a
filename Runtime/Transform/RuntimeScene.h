#pragma once

#include <cstdint>
#include <string>

class AwakeFromLoadQueue;
class RuntimeScene;
class Transform;

// A root transform's link in its scene's root list (circular, the scene holds the sentinel).
struct SceneRootNode
{
    SceneRootNode* prev = nullptr;
    SceneRootNode* next = nullptr;
    Transform* owner = nullptr;

    bool IsInList() const { return next != nullptr; }
};

// The record of one loaded scene, as far as the object model keeps it: its identity and the
// instance IDs of its level managers (manager slots 23-26), and the list of its root transforms.
class RuntimeScene
{
public:
    static constexpr int kLevelManagerCount = 4;
    static constexpr int kFirstLevelManagerSlot = 23;

    RuntimeScene(int32_t handle, const std::string& path, const std::string& assetPath, const uint8_t identifier[16], int32_t buildIndex);
    ~RuntimeScene();
    RuntimeScene(const RuntimeScene&) = delete;
    RuntimeScene& operator=(const RuntimeScene&) = delete;

    void SetPath(const std::string& path, const uint8_t identifier[16]);
    void SetLoadingState(int32_t state) { m_LoadingState = state; }
    // A scene loaded by name keeps the name it was asked for.
    void SetName(const std::string& name) { m_Name = name; }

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

    // Root transforms. A transform already in a root list stays where it is.
    void AddRoot(Transform& transform);
    static void RemoveRoot(Transform& transform);
    void DetachAllRoots();
    // The roots, first to last (the most recently added first).
    const SceneRootNode& GetRootListSentinel() const { return m_Roots; }

private:
    int32_t m_Handle;
    std::string m_Path;
    std::string m_Name;
    std::string m_AssetPath;
    uint8_t m_Identifier[16];
    int32_t m_BuildIndex;
    int32_t m_LoadingState = 0;
    int32_t m_LevelManagers[kLevelManagerCount] = {0, 0, 0, 0};
    SceneRootNode m_Roots;
};
