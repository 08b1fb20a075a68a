/*
 * Builds the "globalgamemanagers.assets" recipe that the managers' script and resource references
 * point into, starting from a file that already holds the preload data. Script objects are added
 * under fixed or index-based path IDs, and other files refer to them by those numbers alone, so
 * changing an ID means changing it for every user. The two helpers at the end split a full script
 * name and hash a script's identity, and are also used when a level gets its script components.
 */
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

// Local ID 1 belongs to the preload data. The other four sample scripts sit at offsets from this
// value, so moving it moves all five.
const int64_t kLifecycleProbeScriptPathID = 2;

// The assets the global managers need, listed by the preload data at local ID 1, the scripts the
// script manager lists, the resources scripts load by path and a scriptable object beside its script.
RecipeFile BuildGlobalGameManagersAssets(const RecipeOptions& options)
{
    RecipeFile file = BuildPreloadDataFile("globalgamemanagers.assets", options);
    if (options.Allows(MonoScript::kClassName))
    {
        // Names the object after the class without its namespace: "ScriptTests.Mover" gives
        // namespace "ScriptTests" and name "Mover". The assembly is fixed, so scripts of another
        // assembly need their own code, as the UI scripts have below.
        auto addScript = [&file](const std::string& fullName, int64_t pathID) {
            MonoScript* script = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
            SplitScriptClassName(fullName, script->m_Namespace, script->m_ClassName);
            script->SetName(script->m_ClassName.c_str());
            script->m_AssemblyName = "ScriptTests.dll";
            file.Add(script, pathID);
        };
        addScript("ScriptTests.LifecycleProbe", kLifecycleProbeScriptPathID);
        addScript("ScriptTests.FieldProbe", kLifecycleProbeScriptPathID + kFieldProbeScriptPathIDOffset);
        addScript("ScriptTests.ValueProbe", kLifecycleProbeScriptPathID + kValueProbeScriptPathIDOffset);
        addScript("ScriptTests.SceneProbe", kLifecycleProbeScriptPathID + kSceneProbeScriptPathIDOffset);
        addScript("ScriptTests.Mover", kLifecycleProbeScriptPathID + kMoverScriptPathIDOffset);
        for (size_t i = 0; i < options.with.size(); ++i)
            addScript(options.with[i], WithScriptPathID(i));
        if (BuildsAnimationClips(options))
            addScript("ScriptTests.AnimatorProbe", kAnimatorProbeScriptPathID);
        if (BuildsUICore(options))
            AddUICoreScripts(file, [](RecipeFile& f, const char* name, int64_t pathID) {
                MonoScript* script = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
                SplitScriptClassName(name, script->m_Namespace, script->m_ClassName);
                script->SetName(script->m_ClassName.c_str());
                // The namespace must match exactly; a deeper one such as "PalvoEngine.UI.X" would
                // go to ScriptTests.dll.
                script->m_AssemblyName = script->m_Namespace == "PalvoEngine.UI" ? "PalvoEngine.UI.dll" : "ScriptTests.dll";
                f.Add(script, pathID);
            });
        if (BuildsHumProbe(options))
        {
            addScript("ScriptTests.HalvingFilter", kHalvingFilterScriptPathID);
            addScript("ScriptTests.HumGenerator", kHumGeneratorScriptPathID);
        }
        if (options.legacyAnimation && BuildsAnimationClips(options))
            addScript("ScriptTests.AnimationProbe", kAnimationProbeScriptPathID);
        if (options.app)
            AddAppScripts(file);
        if (BuildsNetProbe(options))
        {
            addScript("ScriptTests.NetBeacon", kNetBeaconScriptPathID);
            AddNetBallPrefab(file, options);
        }
        if (BuildsProbeAsset(options))
        {
            addScript("ScriptTests.ProbeAsset", kProbeAssetScriptPathID);
            MonoBehaviour* asset = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            asset->ResetToDefaults();
            asset->SetName("probe asset");
            // Takes the last object added as the script, so nothing may be added between the
            // addScript call above and this line.
            asset->SetScriptReference(file.objects.back().object->GetInstanceID());
            file.Add(asset, kProbeAssetPathID);
            file.scripts.push_back(RecipeFile::Script{kProbeAssetPathID, ComputeScriptClassHash("ScriptTests.dll", "ScriptTests", "ProbeAsset")});
        }
    }
    if (options.Allows(TextAsset::kClassName))
        for (const SampleResource& resource : kSampleResources)
        {
            TextAsset* text = NewObjectWithInstanceID<TextAsset>(kMemBaseObject);
            text->SetName(resource.name);
            text->SetScriptText(resource.path);
            file.Add(text, resource.pathID);
        }
    return file;
}

// Cuts at the last dot: "A.B.C" gives "A.B" and "C", and a name without a dot gives an empty
// namespace. The outputs must not be the input string, which is read again after the first is
// written.
void SplitScriptClassName(const std::string& fullName, std::string& namespaze, std::string& className)
{
    const size_t dot = fullName.rfind('.');
    namespaze = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    className = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
}

// Hashes a key such as "ScriptTests.dll:ScriptTests:Mover". An empty namespace keeps both colons.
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
