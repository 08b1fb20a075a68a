#pragma once

#include <map>
#include <string>

// Keeps the serialized files of the player and the objects loaded from them. For now it holds
// the path remap table; reading objects from files grows here.
class PersistentManager
{
public:
    virtual ~PersistentManager() {}

    // Adds or replaces the remap of a path name to a real path; an empty target removes it.
    void SetPathRemap(const std::string& pathName, const std::string& target);
    // The remapped path, or the path itself.
    std::string RemapPathName(const std::string& pathName) const;

private:
    std::map<std::string, std::string> m_Remaps;
};

class PathNamePersistentManager : public PersistentManager
{
};

void CreatePathNamePersistentManager();
void DestroyPersistentManager();
PersistentManager* GetPersistentManagerPtr();
PersistentManager& GetPersistentManager();
