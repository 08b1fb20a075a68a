#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

RecipeFile BuildPreloadDataFile(const char* fileName, const RecipeOptions& options)
{
    RecipeFile file;
    file.name = fileName;
    if (options.Allows(PreloadData::kClassName))
    {
        Object* preload = Object::Produce(PreloadData::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        preload->SetName("");
        file.Add(preload, 1);
    }
    return file;
}

void AddTextureKinds(RecipeFile& file, PreloadData* preload, int64_t& pathID);

// Level0's shared assets hold the sample shader (loaded first through the preload list), meshes
// and textures; the texture-kinds probe adds its own after them. Level1's preload list is empty.
RecipeFile BuildSharedAssets0(const RecipeOptions& options)
{
    RecipeFile file = BuildPreloadDataFile("sharedassets0.assets", options);
    // Taken before anything else joins the file: the preload data is its first object when it has one.
    PreloadData* preload = file.objects.empty() ? nullptr : static_cast<PreloadData*>(file.objects.front().object);
    Shader* shader = AddSampleShader(file, options, kSampleShaderPathID);
    if (shader != nullptr && preload != nullptr)
        preload->m_Assets.push_back(PPtr<Object>(shader));
    Shader* textureShader = AddSampleTextureShader(file, options, kSampleTextureShaderPathID);
    if (textureShader != nullptr && preload != nullptr)
        preload->m_Assets.push_back(PPtr<Object>(textureShader));
    AddSampleMeshes(file, options);
    if (preload != nullptr && options.Allows("Texture2D"))
        AddSampleTextures(file, *preload, 10);
    if (preload != nullptr && options.Allows("AudioClip"))
        AddSampleAudio(file, *preload, kSampleAudioFirstPathID, options);
    // After the textures: the checker material and the badge's sprite name "Checker".
    AddSampleMaterials(file, preload, shader, textureShader, options);
    if (options.app)
        AddAppMaterials(file, shader, textureShader, options);
    AddLightingMaterials(file, preload, options);
    AddBakedLightingAssets(file, preload, options);
    AddRealtimeGIAssets(file, preload, options);
    AddProceduralAssets(file, preload, options);
    AddBadgeSprite(file, options);
    AddSampleAnimationClips(file, preload, options);
    AddUIMonoFont(file, preload, options);
    bool textures = false;
    for (const std::string& script : options.with)
        textures = textures || script == "ScriptTests.TextureKindsProbe";
    if (textures)
    {
        int64_t pathID = 100;
        AddTextureKinds(file, preload, pathID);
    }
    return file;
}

RecipeFile BuildSharedAssets1(const RecipeOptions& options)
{
    return BuildPreloadDataFile("sharedassets1.assets", options);
}
