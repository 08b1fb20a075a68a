#include "Runtime/Serialize/GlobalManagerLoading.h"

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PreloadAssetList.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The object of local identifier `localIdentifier` in `file`, loaded when it is not in memory.
Object* ResolveStoredObject(const std::string& file, int64_t localIdentifier)
{
    PPtr<Object> reference;
    reference.SetInstanceID(GetPersistentManager().LookupInstanceIDByPath(file, localIdentifier));
    return reference;
}

// The manager of slot s is the object of local identifier s + 1. A manager whose stored data
// could not be read whole stays out of its slot: half its fields would hold whatever the damage
// left there. False for such a manager, after saying which one it is.
bool LoadGlobalManagerSlot(const std::string& managersFile, int slot)
{
    Object* manager = ResolveStoredObject(managersFile, slot + 1);
    if (manager != nullptr && GetPersistentManager().WasReadIncomplete(manager->GetInstanceID()))
    {
        ErrorString(FormatString("The global game manager #%i (%s) in '%s' is damaged: its stored data could not be read whole.", slot,
                                 Object::GetClassNameByID(manager->GetClassID()), managersFile.c_str())
                        .c_str());
        SetManagerByIndex(slot, nullptr);
        return false;
    }
    SetManagerByIndex(slot, manager);
    return true;
}
}

std::string LoadGlobalManagersNoGraphics(const std::string& managersFile)
{
    static const int kSlots[6] = {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings, kQualitySettings,
                                  kRuntimeInitializeOnLoadManager};
    for (int i = 0; i < 6; ++i)
    {
        const int slot = kSlots[i];
        const bool whole = LoadGlobalManagerSlot(managersFile, slot);
        Object* manager = GetManagerPtrFromContext(slot);
        const int32_t expected = GetManagerContext().classIDs[slot];
        if (!whole || manager == nullptr || expected < 0 || !manager->IsDerivedFromClassID(expected))
            return FormatString("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return std::string();
}

std::string LoadGlobalManagers(const std::string& managersFile, const std::string& preloadFile, uint32_t slotMask)
{
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        if ((slotMask & (1u << slot)) != 0 && GetManagerContext().classIDs[slot] >= 0 && !LoadGlobalManagerSlot(managersFile, slot))
            return FormatString("Global game manager #%i could not be loaded.", slot);
    }

    Object* preload = ResolveStoredObject(preloadFile, 1);
    IPreloadAssetList* assets = preload != nullptr && preload->IsDerivedFromClassID(kPreloadDataClassID)
                                    ? dynamic_cast<IPreloadAssetList*>(preload)
                                    : nullptr;
    if (assets == nullptr || GetPersistentManager().WasReadIncomplete(preload->GetInstanceID()))
    {
        // The file that should hold it is named: missing, unreadable, or holding something else.
        std::string problem = GetPersistentManager().DescribeMissingFile(preloadFile);
        if (problem.empty() && GetPersistentManager().HasFailedToOpen(preloadFile))
            problem = FormatString("The file '%s' could not be loaded.", preloadFile.c_str());
        else if (problem.empty())
            problem = FormatString("The file '%s' holds no readable PreloadData at local identifier 1.", preloadFile.c_str());
        return "PreloadData is missing. It should always be there. " + problem;
    }

    std::vector<int32_t> ids;
    assets->GetPreloadAssets(ids);
    LoadProgress progress;
    GetPersistentManager().LoadObjects(ids.data(), static_cast<int>(ids.size()), &progress);

    if (GetPersistentManager().LoadFileCompletely(preloadFile) != 0)
        return "PlayerInitEngineGraphics: Loading game manager assets failed";
    GetPersistentManager().ReserveInstanceIDs();
    return std::string();
}
