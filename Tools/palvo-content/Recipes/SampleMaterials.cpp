#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// A material on a sample shader listing every default the shader declares.
Material* MakeMaterial(const char* name, Shader& shader, const char* shaderName)
{
    Material* material = NewObjectWithInstanceID<Material>(kMemBaseObject);
    material->SetName(name);
    material->SetShader(&shader);
    material->SetCustomRenderQueue(-1);
    DeclaredShaderDefaults(shaderName, material->GetSavedPropertiesForWriting());
    return material;
}

Texture2D* FindTexture(const RecipeFile& file, const char* name)
{
    for (const RecipeFile::Entry& entry : file.objects)
        if (entry.object->GetClassID() == Texture2D::kClassID && std::strcmp(entry.object->GetName(), name) == 0)
            return static_cast<Texture2D*>(entry.object);
    return nullptr;
}

PPtr<Object> ExternalReference(RecipeFile& file, const char* fileName, int64_t pathID)
{
    PPtr<Object> reference;
    reference.SetInstanceID(Object::NextRuntimeInstanceIDNoLock());
    file.externals.push_back(RecipeFile::External{reference.GetInstanceID(), fileName, pathID});
    return reference;
}
}

void AddSampleMaterials(RecipeFile& file, PreloadData* preload, Shader* colorShader, Shader* textureShader, const RecipeOptions& options)
{
    if (!options.Allows(Material::kClassName) || colorShader == nullptr || textureShader == nullptr)
        return;
    Material* sample = MakeMaterial("Sample Material", *colorShader, "Sample/Unlit Color");
    sample->GetSavedPropertiesForWriting().m_Colors[FastPropertyName::FromString("_Color")] = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    file.Add(sample, kSampleMaterialPathID);

    Material* checker = MakeMaterial("Checker Material", *textureShader, "Sample/Unlit Texture");
    checker->GetSavedPropertiesForWriting().m_Colors[FastPropertyName::FromString("_Color")] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    if (Texture2D* texture = FindTexture(file, "Checker"))
        checker->GetSavedPropertiesForWriting().m_TexEnvs[FastPropertyName::FromString("_MainTex")].m_Texture = PPtr<Texture>(texture);
    file.Add(checker, kCheckerMaterialPathID);
    if (preload != nullptr)
    {
        preload->m_Assets.emplace_back(sample);
        preload->m_Assets.emplace_back(checker);
    }
}

void AddLightingMaterials(RecipeFile& file, PreloadData* preload, const RecipeOptions& options)
{
    Shader* lit = AddBakedSampleShader(file, options, "Sample/Lit Color", kLitShaderPathID);
    Shader* sky = AddBakedSampleShader(file, options, "Sample/Skybox", kSkyboxShaderPathID);
    if (!options.Allows(Material::kClassName) || lit == nullptr || sky == nullptr)
        return;
    Material* litMaterial = MakeMaterial("Lit Material", *lit, "Sample/Lit Color");
    litMaterial->GetSavedPropertiesForWriting().m_Colors[FastPropertyName::FromString("_Color")] = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    file.Add(litMaterial, kLitMaterialPathID);
    Material* skyMaterial = MakeMaterial("Sample Skybox", *sky, "Sample/Skybox");
    file.Add(skyMaterial, kSkyboxMaterialPathID);
    if (preload != nullptr)
        for (Object* object : {static_cast<Object*>(lit), static_cast<Object*>(sky), static_cast<Object*>(litMaterial), static_cast<Object*>(skyMaterial)})
            preload->m_Assets.emplace_back(object);
}

void AddMapperShaders(Object& manager, RecipeFile& file, const RecipeOptions& options)
{
    // The cube passes' shaders are always included.
    GraphicsSettings* graphics = dynamic_cast<GraphicsSettings*>(&manager);
    if (graphics != nullptr && options.Allows(Shader::kClassName))
        for (int64_t pathID : {kCubeBlendShaderFileID, kCubeCopyShaderFileID, kCubeBlurShaderFileID})
        {
            PPtr<ShaderReference> shader;
            shader.SetInstanceID(ExternalReference(file, kBuiltinResourcesPath, pathID).GetInstanceID());
            graphics->m_AlwaysIncludedShaders.push_back(shader);
        }
    ScriptMapper* mapper = dynamic_cast<ScriptMapper*>(&manager);
    if (mapper == nullptr || !options.Allows(Shader::kClassName))
        return;
    mapper->SetPreloadShaders(false);
    const struct
    {
        const char* file;
        int64_t pathID;
        const char* name;
    } kShaders[] = {
        {"sharedassets0.assets", kSampleShaderPathID, "Sample/Unlit Color"},
        {"sharedassets0.assets", kSampleTextureShaderPathID, "Sample/Unlit Texture"},
        {"Library/palvo default resources", kErrorShaderFileID, "Hidden/InternalErrorShader"},
        {"Library/palvo default resources", kBlitCopyShaderFileID, "Hidden/BlitCopy"},
        {"Library/palvo default resources", kDepthNormalsShaderFileID, "Hidden/Camera-DepthNormalTexture"},
        {"Library/palvo default resources", kCollectShadowsShaderFileID, "Hidden/Internal-PrePassCollectShadows"},
        {"Library/palvo default resources", kCombineDepthNormalsShaderFileID, "Hidden/Internal-CombineDepthNormals"},
        {"Library/palvo default resources", kHaloShaderFileID, "Hidden/Internal-Halo"},
        {"Library/palvo default resources", kFlareShaderFileID, "Hidden/Internal-Flare"},
        {"Library/palvo default resources", kGUITextureShaderFileID, "Hidden/Internal-GUITexture"},
        {"Library/palvo default resources", kCubeBlendShaderFileID, "Hidden/CubeBlend"},
        {"Library/palvo default resources", kCubeCopyShaderFileID, "Hidden/CubeCopy"},
        {"Library/palvo default resources", kCubeBlurShaderFileID, "Hidden/CubeBlur"},
    };
    for (const auto& shader : kShaders)
        mapper->GetShaders().Add(ExternalReference(file, shader.file, shader.pathID).GetInstanceID(), shader.name);
}
