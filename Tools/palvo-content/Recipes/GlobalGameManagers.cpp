/*
 * Builds the "globalgamemanagers" recipe by producing one object for each usable manager slot and
 * passing it through a chain of steps. The steps defined here cast the manager to the class they
 * serve and leave other managers alone, so each manager can go through the whole chain. A link
 * into another file is a fresh instance ID in the pointer plus an entry in file.externals tying
 * that ID to a file name and local ID. The path IDs listed here have to agree with those
 * BuildGlobalGameManagersAssets hands out under the same options.
 */
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/SensorInput.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Tools/ContentLib/SerializedFileWriter.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

const char* const kFirstScenePath = "Assets/Scenes/Main.level";

namespace
{
// Each call takes a new instance ID and adds its own external entry, even for a file ID used
// before. The caller must store the returned ID in a pointer, or the entry serves nothing.
int32_t DefaultResourcesReference(RecipeFile& file, int64_t fileID)
{
    const int32_t id = Object::NextRuntimeInstanceIDNoLock();
    file.externals.push_back(RecipeFile::External{id, "Library/palvo default resources", fileID});
    return id;
}

// Settings that differ from a class's defaults.
void Configure(Object& manager, RecipeFile& file, const RecipeOptions& options)
{
    if (AudioManager* audio = dynamic_cast<AudioManager*>(&manager))
        audio->m_DisableAudio = options.audioDisabled;
    if (BuildSettings* build = dynamic_cast<BuildSettings*>(&manager))
    {
        build->scenes = {kFirstScenePath, kSecondScenePath};
        // The application replaces the whole list, so the scene count stays two and index 0 is
        // still the first scene.
        if (options.app)
            build->scenes = {kAppFirstScenePath, kAppSecondScenePath};
        // The data carries the version it was built with; version checks of the player read it.
        build->m_Version = SerializedFileWriterOptions().engineVersion;
        build->isDebugBuild = false;
        FillBundleClassHashes(*build);
    }
    // This assignment replaces the whole list, so it has to run before the insertion below. That
    // one needs at least one name present, as it inserts at index 1: {A, B} becomes {A,
    // PalvoEngine.UI.dll, B}.
    if (MonoManager* mono = dynamic_cast<MonoManager*>(&manager))
        mono->m_AssemblyNames = options.app ? AppAssemblyNames() : SampleAssemblyNames();
    // The UI sample's images and masks are the UI assembly's own components.
    if (auto* mono = dynamic_cast<MonoManager*>(&manager); mono != nullptr && options.ui && !options.app)
        mono->m_AssemblyNames.insert(mono->m_AssemblyNames.begin() + 1, "PalvoEngine.UI.dll");
    // The application's back button: "escape".
    if (InputManager* input = dynamic_cast<InputManager*>(&manager); input != nullptr && options.app)
    {
        InputAxis back("Back");
        back.positiveButton = PalvoStringToKeyCode("escape");
        back.gravity = 1000.0f;
        back.sensitivity = 1000.0f;
        // Appended rather than assigned, so axes the manager already holds after its reset stay.
        input->GetAxes().push_back(back);
    }
    // The deferred paths light and reflect with the default resources' shaders.
    if (GraphicsSettings* graphics = dynamic_cast<GraphicsSettings*>(&manager))
    {
        graphics->m_Deferred.m_Shader.SetInstanceID(DefaultResourcesReference(file, kDeferredShadingShaderFileID));
        graphics->m_LegacyDeferred.m_Shader.SetInstanceID(DefaultResourcesReference(file, kPrePassLightingShaderFileID));
        graphics->m_DeferredReflections.m_Shader.SetInstanceID(DefaultResourcesReference(file, kDeferredReflectionsShaderFileID));
        graphics->m_DeferredReflections.m_Mode = 1;
    }
    // Skinned meshes skin on the GPU where the device can.
    if (PlayerSettings* player = dynamic_cast<PlayerSettings*>(&manager))
        player->gpuSkinning = true;
    // The option is stored whether true or false, so the class default never decides here.
    if (GraphicsSettings* graphics = dynamic_cast<GraphicsSettings*>(&manager))
        graphics->m_ShaderSettings.useScreenSpaceShadows = options.screenSpaceShadows;
    // A count of 0 or less keeps the default of each quality level; a count of 4 writes 4 into
    // every level.
    if (QualitySettings* quality = dynamic_cast<QualitySettings*>(&manager); quality != nullptr && options.cascades > 0)
        for (QualitySetting& level : quality->m_QualitySettings)
            level.shadowCascades = options.cascades;
}

// The shader collecting directional shadows in screen space is always shipped.
void ListAlwaysIncludedShaders(Object& manager, RecipeFile& file, const RecipeOptions& options)
{
    GraphicsSettings* graphics = dynamic_cast<GraphicsSettings*>(&manager);
    if (graphics == nullptr || !options.Allows("Shader"))
        return;
    PPtr<ShaderReference> shader;
    shader.SetInstanceID(Object::NextRuntimeInstanceIDNoLock());
    // The entry names the built-in resources path, not the default resources file the deferred
    // shaders come from.
    file.externals.push_back(RecipeFile::External{shader.GetInstanceID(), kBuiltinResourcesPath, kCollectShadowsShaderFileID});
    graphics->m_AlwaysIncludedShaders.push_back(shader);
}

// The scripts and resources live in the managers' assets file: an instance ID no live object has
// stands for each while the file is written.
PPtr<Object> AssetsFileReference(RecipeFile& file, int64_t pathID)
{
    PPtr<Object> reference;
    reference.SetInstanceID(Object::NextRuntimeInstanceIDNoLock());
    // The name must equal the one BuildGlobalGameManagersAssets gives its file. The path ID is not
    // checked here, so a wrong one only shows once the reference is resolved.
    file.externals.push_back(RecipeFile::External{reference.GetInstanceID(), "globalgamemanagers.assets", pathID});
    return reference;
}

// Every script the bundle holds: the sample's scripts and those asked for.
void ListScripts(Object& manager, RecipeFile& file, const RecipeOptions& options)
{
    MonoManager* mono = dynamic_cast<MonoManager*>(&manager);
    if (mono == nullptr)
        return;
    // The IDs are gathered first and turned into references in one loop at the end, so the order
    // of these blocks is the order of m_Scripts.
    std::vector<int64_t> pathIDs;
    // Offset 0 is the lifecycle probe itself. It is written as int64_t(0) because a braced list in
    // a range loop needs a single type, and a plain 0 would be an int.
    for (int64_t offset : {int64_t(0), kFieldProbeScriptPathIDOffset, kValueProbeScriptPathIDOffset, kSceneProbeScriptPathIDOffset,
                           kMoverScriptPathIDOffset})
        pathIDs.push_back(kLifecycleProbeScriptPathID + offset);
    // The ID comes from the position in options.with, not from the name. The assets file and the
    // level's components use the same index, so all of them must walk the same unsorted list.
    for (size_t i = 0; i < options.with.size(); ++i)
        pathIDs.push_back(WithScriptPathID(i));
    if (options.app)
        for (size_t i = 0; i < AppScriptCount(); ++i)
            pathIDs.push_back(kAppScriptFirstPathID + static_cast<int64_t>(i));
    if (BuildsProbeAsset(options))
        pathIDs.push_back(kProbeAssetScriptPathID);
    if (BuildsAnimationClips(options) && options.Allows(MonoScript::kClassName))
        pathIDs.push_back(kAnimatorProbeScriptPathID);
    if (BuildsHumProbe(options))
        for (int64_t pathID : {kHalvingFilterScriptPathID, kHumGeneratorScriptPathID})
            pathIDs.push_back(pathID);
    if (options.legacyAnimation && BuildsAnimationClips(options) && options.Allows(MonoScript::kClassName))
        pathIDs.push_back(kAnimationProbeScriptPathID);
    if (BuildsNetProbe(options))
        for (int64_t pathID : {kNetBeaconScriptPathID, kNetBallScriptPathID})
            pathIDs.push_back(pathID);
    for (int64_t pathID : pathIDs)
    {
        // The helper returns a pointer to Object, so only its instance ID is carried over into the
        // typed script pointer.
        PPtr<MonoScript> script;
        script.SetInstanceID(AssetsFileReference(file, pathID).GetInstanceID());
        mono->m_Scripts.push_back(script);
    }
}

// The network prefab "NetBall" under its GUID.
void ListNetworkPrefabs(Object& manager, RecipeFile& file, const RecipeOptions& options)
{
    NetworkManager* network = dynamic_cast<NetworkManager*>(&manager);
    if (network == nullptr || !BuildsNetProbe(options))
        return;
    NetworkPrefabGUID guid;
    guid.data[0] = 1;
    guid.data[3] = 2;
    PPtr<Palvo::GameObject> prefab;
    prefab.SetInstanceID(AssetsFileReference(file, kNetBallPrefabPathID).GetInstanceID());
    network->GetAssetToPrefabForWrite().push_back({guid, prefab});
}

// Appends pairs of load path and reference, first the sample text assets in table order, then the
// probe asset. The table and the TextAsset test are the same ones the assets file uses, which
// gives each of these text entries a target there. The probe asset hangs on its own condition and
// can be listed without any text asset.
void ListResources(Object& manager, RecipeFile& file, const RecipeOptions& options)
{
    ResourceManager* resources = dynamic_cast<ResourceManager*>(&manager);
    if (resources == nullptr)
        return;
    for (const SampleResource& resource : kSampleResources)
        if (options.Allows(TextAsset::kClassName))
            resources->GetContainer().push_back(std::make_pair(std::string(resource.path), AssetsFileReference(file, resource.pathID)));
    if (BuildsProbeAsset(options))
        resources->GetContainer().push_back(std::make_pair(std::string(kProbeAssetResourcePath), AssetsFileReference(file, kProbeAssetPathID)));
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
        // A skipped slot leaves a gap instead of moving the later ones up: without slot 3, slot 4
        // still gets local ID 5.
        if (classID < 0 || !options.Allows(className))
            continue;
        Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (manager == nullptr)
            continue;
        // The reset comes before the steps below, as it would otherwise wipe what they set.
        manager->ResetToDefaults();
        Configure(*manager, file, options);
        ListScripts(*manager, file, options);
        ListResources(*manager, file, options);
        ListNetworkPrefabs(*manager, file, options);
        AddMapperShaders(*manager, file, options);
        ListAlwaysIncludedShaders(*manager, file, options);
        file.Add(manager, slot + 1);
    }
    return file;
}
