/*
 * Keeps one scene's identity, its list of root transforms and the instance IDs of its level
 * managers. Roots are linked through nodes stored inside the transforms, in a ring closed by the
 * scene's own sentinel, so adding and removing need no allocation or search. Level managers are
 * first collected or created, then installed into the global manager slots, and finally destroyed.
 * They are held by ID and looked up at each use, so one that is gone reads as missing.
 */
#include "Runtime/Transform/RuntimeScene.h"

#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

namespace
{
std::string SceneNameFromPath(const std::string& path)
{
    // The directory is cut off before the dot is searched, so a dot in a folder name has no
    // effect: "a.b/Level.v2.scene" gives "Level.v2".
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}
}

RuntimeScene::RuntimeScene(int32_t handle, const std::string& path, const std::string& assetPath, const uint8_t identifier[16],
                           int32_t buildIndex)
    : m_Handle(handle), m_AssetPath(assetPath), m_BuildIndex(buildIndex)
{
    SetPath(path, identifier);
    // An empty ring is a sentinel linked to itself; AddRoot and DetachAllRoots both rely on these
    // links being non-null.
    m_Roots.prev = m_Roots.next = &m_Roots;
}

RuntimeScene::~RuntimeScene()
{
    // Transforms may outlive the scene, and their nodes would otherwise still point to this
    // sentinel and this scene.
    DetachAllRoots();
}

void RuntimeScene::AddRoot(Transform& transform)
{
    SceneRootNode& node = transform.GetRootNode();
    if (node.IsInList())
        return;
    // Inserted right after the sentinel: adding A and then B gives the order B, A.
    node.prev = &m_Roots;
    node.next = m_Roots.next;
    m_Roots.next->prev = &node;
    m_Roots.next = &node;
    transform.SetScene(this);
}

void RuntimeScene::RemoveRoot(Transform& transform)
{
    SceneRootNode& node = transform.GetRootNode();
    if (!node.IsInList())
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    // The null next is what IsInList tests, so a second removal does nothing and the transform can
    // join a list again.
    node.prev = node.next = nullptr;
    transform.SetScene(nullptr);
}

void RuntimeScene::DetachAllRoots()
{
    // Each removal unlinks the first node, so the loop ends when the sentinel points to itself
    // again.
    while (m_Roots.next != &m_Roots)
    {
        RemoveRoot(*m_Roots.next->owner);
    }
}

void RuntimeScene::SetPath(const std::string& path, const uint8_t identifier[16])
{
    m_Path = path;
    m_Name = SceneNameFromPath(path);
    if (identifier != nullptr)
        std::memcpy(m_Identifier, identifier, sizeof(m_Identifier));
    else
        std::memset(m_Identifier, 0, sizeof(m_Identifier));
}

void RuntimeScene::CollectLevelManagers(AwakeFromLoadQueue& loadedObjects)
{
    const ManagerContext& context = GetManagerContext();
    // Only the IDs are cleared here; objects they named before are not destroyed, which is the
    // work of DestroyLevelManagers.
    for (int i = 0; i < kLevelManagerCount; ++i)
        m_LevelManagers[i] = 0;

    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        const int32_t classID = context.classIDs[kFirstLevelManagerSlot + i];
        if (classID == -1 || Object::GetClassInfo(classID) == nullptr)
            continue;
        for (int b = 0; b < AwakeFromLoadQueue::kBucketCount; ++b)
        {
            for (const AwakeFromLoadQueue::Item& item : loadedObjects.GetBucket(b))
            {
                if (item.classID != classID)
                    continue;
                // The first manager found for a slot is kept, and later ones of the same class are
                // only reported.
                if (Object::IDToPointer(m_LevelManagers[i]) != nullptr)
                {
                    char buffer[256];
                    std::snprintf(buffer, sizeof(buffer), "Multiple managers are loaded of type: %s", Object::GetClassNameByID(classID));
                    ErrorString(buffer);
                    continue;
                }
                Object* object = item.object;
                const bool isLevelManager = object != nullptr && object->IsDerivedFromClassID(LevelGameManager::kClassID);
                // An object that does not derive from LevelGameManager leaves the slot at 0, and
                // the loop below then creates a manager for it.
                m_LevelManagers[i] = isLevelManager ? object->GetInstanceID() : 0;
            }
        }
    }

    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        const int32_t classID = context.classIDs[kFirstLevelManagerSlot + i];
        if (classID == -1 || Object::IDToPointer(m_LevelManagers[i]) != nullptr)
            continue;
        Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (manager == nullptr)
            continue;
        // Defaults are set before the after-load step, so that step sees initialised fields.
        manager->ResetToDefaults();
        manager->OnAfterLoad(kDefaultAwakeFromLoad);
        manager->SetName(Object::GetClassNameByID(classID));
        m_LevelManagers[i] = manager->GetInstanceID();
    }
}

void RuntimeScene::CollectLevelManagers()
{
    // With no loaded objects to search, every slot with a class goes straight to the creation
    // step.
    AwakeFromLoadQueue queue(kMemTempAlloc);
    CollectLevelManagers(queue);
}

void RuntimeScene::MakeLevelManagersCurrent()
{
    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        // A slot whose ID no longer resolves is skipped and leaves the global manager in place.
        // Index 0 maps to slot 23, index 3 to slot 26.
        if (Object* manager = Object::IDToPointer(m_LevelManagers[i]))
            SetManagerByIndex(kFirstLevelManagerSlot + i, manager);
    }
}

void RuntimeScene::DestroyLevelManagers()
{
    const GameObjectOperationHooks* ops = GetGameObjectOperationHooks();
    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        Object* manager = Object::IDToPointer(m_LevelManagers[i]);
        if (manager != nullptr)
        {
            if (ops != nullptr && ops->destroyObjectImmediate != nullptr)
                ops->destroyObjectImmediate(manager);
            else
                DestroyObjectLowLevel(manager);
        }
        // Clearing the ID makes a second call harmless.
        m_LevelManagers[i] = 0;
    }
}
