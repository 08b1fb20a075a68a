// With --procedural: the archive "Stones" and two procedural materials on "Sample/Unlit Texture",
// one RAW output each with point filtering: "Baked Stone" (loading behaviour 3) with 2 x 2 stored
// pixels, rows from v = 0 red, green / blue, white; "Live Stone" (behaviour 1) with none, generated
// at run time. The quad mesh they are shown on lies flat, facing up.
#include <cstring>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
Shader* FindShader(const RecipeFile& file, int64_t pathID)
{
    for (const RecipeFile::Entry& entry : file.objects)
        if (entry.pathID == pathID && entry.object->GetClassID() == Shader::kClassID)
            return static_cast<Shader*>(entry.object);
    return nullptr;
}

Mesh* MakeFlatQuad()
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    mesh->SetName("Procedural Quad");
    const float h = 0.25f;
    const Vector3f corners[4] = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    const Vector3f up(0, 1, 0);
    const Vector3f normals[4] = {up, up, up, up};
    const float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    mesh->SetVertices(corners, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUVs(0, uv, 2, 4);
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, true);
    mesh->RecalculateBounds();
    return mesh;
}

ProceduralMaterial* MakeStone(RecipeFile& file, const char* name, int behavior, Shader& shader, SubstanceArchive& archive, ProceduralTexture*& output,
                              int64_t texturePathID, uint32_t uid)
{
    ProceduralMaterial* material = NewObjectWithInstanceID<ProceduralMaterial>(kMemMaterial);
    material->SetName(name);
    material->SetShader(&shader);
    material->SetCustomRenderQueue(-1);
    DeclaredShaderDefaults("Sample/Unlit Texture", material->GetSavedPropertiesForWriting());
    material->GetSavedPropertiesForWriting().m_Colors[FastPropertyName::FromString("_Color")] = ColorRGBAf(1, 1, 1, 1);
    material->GetArchive() = &archive;
    material->SetLoadingBehavior(behavior);
    material->GetData().prototypeName = "Stone";

    output = NewObjectWithInstanceID<ProceduralTexture>(kMemTexture);
    output->SetName((std::string(name) + " Diffuse").c_str());
    output->GetMaterialReference() = material;
    SubstanceOutput& description = output->GetOutput();
    description.format = 1;
    description.textureUID = (uint64_t(uid) << 32) | uid;
    GLTextureSettings point;
    point.m_FilterMode = 0;
    point.m_WrapMode = 1;
    output->SetSettings(point);
    material->GetTextures().push_back(output);
    material->GetSavedPropertiesForWriting().m_TexEnvs[FastPropertyName::FromString("_MainTex")].m_Texture = PPtr<Texture>(output);
    file.Add(output, texturePathID);
    return material;
}
}  // namespace

void AddProceduralAssets(RecipeFile& file, PreloadData* preload, const RecipeOptions& options)
{
    if (!options.procedural || !options.Allows(ProceduralMaterial::kClassName) || !options.Allows(ProceduralTexture::kClassName) ||
        !options.Allows(SubstanceArchive::kClassName) || !options.Allows(Mesh::kClassName))
        return;
    Shader* shader = FindShader(file, kSampleTextureShaderPathID);
    if (shader == nullptr)
        return;
    SubstanceArchive* archive = NewObjectWithInstanceID<SubstanceArchive>(kMemSubstance);
    archive->SetName("Stones");
    file.Add(archive, kProceduralArchivePathID);

    ProceduralTexture* baked = nullptr;
    ProceduralMaterial* bakedStone = MakeStone(file, "Baked Stone", 3, *shader, *archive, baked, kBakedStoneTexturePathID, 1);
    baked->GetBakedParameters() = TextureParameters{2, 2, 1, kTexFormatRGBA32};
    baked->GetBakedData() = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    file.Add(bakedStone, kBakedStonePathID);

    ProceduralTexture* live = nullptr;
    ProceduralMaterial* liveStone = MakeStone(file, "Live Stone", 1, *shader, *archive, live, kLiveStoneTexturePathID, 2);
    file.Add(liveStone, kLiveStonePathID);

    Mesh* quad = MakeFlatQuad();
    file.Add(quad, kProceduralQuadPathID);
    if (preload != nullptr)
        for (Object* object : {static_cast<Object*>(archive), static_cast<Object*>(baked), static_cast<Object*>(bakedStone), static_cast<Object*>(live),
                               static_cast<Object*>(liveStone), static_cast<Object*>(quad)})
            preload->m_Assets.emplace_back(object);
}
