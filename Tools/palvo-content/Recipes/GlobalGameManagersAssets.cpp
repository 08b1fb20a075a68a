#include "Runtime/Mono/MonoScript.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

const int64_t kLifecycleProbeScriptPathID = 2;

// The assets the global managers need, listed by the preload data at local ID 1, and the script
// the script manager lists.
RecipeFile BuildGlobalGameManagersAssets(const RecipeOptions& options)
{
    RecipeFile file = BuildPreloadDataFile("globalgamemanagers.assets", options);
    if (options.Allows(MonoScript::kClassName))
    {
        MonoScript* script = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
        script->SetName("LifecycleProbe");
        script->m_ClassName = "LifecycleProbe";
        script->m_Namespace = "ScriptTests";
        script->m_AssemblyName = "ScriptTests.dll";
        file.Add(script, kLifecycleProbeScriptPathID);
    }
    return file;
}
