#include "Runtime/Serialize/PersistentManager.h"

namespace
{
PersistentManager* s_PersistentManager;
}

void PersistentManager::SetPathRemap(const std::string& pathName, const std::string& target)
{
    if (target.empty())
        m_Remaps.erase(pathName);
    else
        m_Remaps[pathName] = target;
}

std::string PersistentManager::RemapPathName(const std::string& pathName) const
{
    auto it = m_Remaps.find(pathName);
    return it != m_Remaps.end() ? it->second : pathName;
}

void CreatePathNamePersistentManager()
{
    if (s_PersistentManager == nullptr)
        s_PersistentManager = new PathNamePersistentManager();
}

void DestroyPersistentManager()
{
    delete s_PersistentManager;
    s_PersistentManager = nullptr;
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

PersistentManager& GetPersistentManager()
{
    return *s_PersistentManager;
}
