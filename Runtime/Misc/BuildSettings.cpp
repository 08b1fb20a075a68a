#include "Runtime/Misc/BuildSettings.h"

#include <cstdio>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(BuildSettings)
PALVO_IMPLEMENT_TRANSFERS(BuildSettings)

BuildSettings::BuildSettings(int32_t memoryLabel, ObjectCreationMode mode)
    : GlobalGameManager(memoryLabel, mode), m_NumericVersion(VersionStringToNumber("1.6.0"))
{
}

void BuildSettings::OnAfterLoad(int)
{
    levelNames.clear();
    char name[32];
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        std::snprintf(name, sizeof(name), "level%d", static_cast<int>(i));
        levelNames.emplace_back(name);
    }
    m_NumericVersion = VersionStringToNumber(m_Version.c_str());
}

BuildSettings& GetBuildSettings()
{
    return *GetBuildSettingsPtr();
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(kBuildSettings));
}
