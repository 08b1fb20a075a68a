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
        MonoScript* fieldProbe = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
        fieldProbe->SetName("FieldProbe");
        fieldProbe->m_ClassName = "FieldProbe";
        fieldProbe->m_Namespace = "ScriptTests";
        fieldProbe->m_AssemblyName = "ScriptTests.dll";
        file.Add(fieldProbe, kLifecycleProbeScriptPathID + kFieldProbeScriptPathIDOffset);
        MonoScript* sceneProbe = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
        sceneProbe->SetName("SceneProbe");
        sceneProbe->m_ClassName = "SceneProbe";
        sceneProbe->m_Namespace = "ScriptTests";
        sceneProbe->m_AssemblyName = "ScriptTests.dll";
        file.Add(sceneProbe, kLifecycleProbeScriptPathID + kSceneProbeScriptPathIDOffset);
        MonoScript* mover = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
        mover->SetName("Mover");
        mover->m_ClassName = "Mover";
        mover->m_Namespace = "ScriptTests";
        mover->m_AssemblyName = "ScriptTests.dll";
        file.Add(mover, kLifecycleProbeScriptPathID + kMoverScriptPathIDOffset);
        for (size_t i = 0; i < options.with.size(); ++i)
        {
            MonoScript* extra = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
            SplitScriptClassName(options.with[i], extra->m_Namespace, extra->m_ClassName);
            extra->SetName(extra->m_ClassName.c_str());
            extra->m_AssemblyName = "ScriptTests.dll";
            file.Add(extra, WithScriptPathID(i));
        }
    }
    return file;
}

void SplitScriptClassName(const std::string& fullName, std::string& namespaze, std::string& className)
{
    const size_t dot = fullName.rfind('.');
    namespaze = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    className = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
}

Hash128 ComputeScriptClassHash(const std::string& assembly, const std::string& namespaze, const std::string& className)
{
    std::string key = assembly;
    key += ':';
    key += namespaze;
    key += ':';
    key += className;
    Hash128 hash;
    SpookyHashInto(hash, key.data(), key.size());
    return hash;
}
