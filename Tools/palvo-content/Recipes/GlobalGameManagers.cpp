#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tools/ContentLib/SerializedFileWriter.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

const char* const kFirstScenePath = "Assets/Scenes/Main.level";

namespace
{
// Settings that differ from a class's defaults.
void Configure(Object& manager)
{
    if (BuildSettings* build = dynamic_cast<BuildSettings*>(&manager))
    {
        build->scenes = {kFirstScenePath, kSecondScenePath};
        // The data carries the version it was built with; version checks of the player read it.
        build->m_Version = SerializedFileWriterOptions().engineVersion;
        build->isDebugBuild = false;
        FillBundleClassHashes(*build);
    }
    if (MonoManager* mono = dynamic_cast<MonoManager*>(&manager))
        mono->m_AssemblyNames = SampleAssemblyNames();
}

// The manager's script lives in the managers' assets file: an instance ID no live object has
// stands for it while the file is written.
void ListScripts(Object& manager, RecipeFile& file)
{
    MonoManager* mono = dynamic_cast<MonoManager*>(&manager);
    if (mono == nullptr)
        return;
    PPtr<MonoScript> script;
    script.SetInstanceID(Object::NextRuntimeInstanceIDNoLock());
    mono->m_Scripts.push_back(script);
    file.externals.push_back(RecipeFile::External{script.GetInstanceID(), "globalgamemanagers.assets", kLifecycleProbeScriptPathID});
}
}

// Every global manager whose class this build has, at local ID slot + 1, with its class's
// defaults. Slots whose class does not exist yet stay empty.
RecipeFile BuildGlobalGameManagers(const RecipeOptions& options)
{
    RecipeFile file;
    file.name = "globalgamemanagers";
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const char* className = ManagerSlotNames[slot];
        const int32_t classID = Object::GetClassIDByName(className);
        if (classID < 0 || !options.Allows(className))
            continue;
        Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (manager == nullptr)
            continue;
        manager->ResetToDefaults();
        Configure(*manager);
        ListScripts(*manager, file);
        file.Add(manager, slot + 1);
    }
    return file;
}
