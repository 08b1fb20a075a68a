// With --procedural: the archive "Stones" and three procedural materials on "Sample/Unlit Texture",
// one RAW output each with point filtering: "Baked Stone" (loading behaviour 3) with 2 x 2 stored
// pixels, rows from v = 0 red, green / blue, white; "Live Stone" (behaviour 1) with none, generated
// at run time from the archive's graph "Stone": output 2, a 2 x 2 checker of the inputs "colorA"
// (1, 1, 0, 1) and "colorB" (0, 1, 1, 1), cells from v = 0 A, B / B, A; "Cached Stone" (behaviour 4,
// the same graph) kept in the generated-texture cache. The quad mesh lies flat, facing up.
#include <cstring>

#include "Platform/ProceduralGraphs/ProceduralGraphAssembly.h"
#include "Platform/ProceduralGraphs/ProceduralGraphs.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// The file holds objects of many classes, so the class ID is checked before the cast. An entry
// with the right path ID but another class is passed over, and null comes back when nothing fits.
Shader* FindShader(const RecipeFile& file, int64_t pathID)
{
    for (const RecipeFile::Entry& entry : file.objects)
        if (entry.pathID == pathID && entry.object->GetClassID() == Shader::kClassID)
            return static_cast<Shader*>(entry.object);
    return nullptr;
}

// The graph's two colour inputs on a material, both altering output 2.
void AddStoneInputs(ProceduralMaterial& material)
{
    const struct
    {
        const char* name;
        uint32_t uid;
        float rgb[3];
    } colours[2] = {{"colorA", 3, {1, 1, 0}}, {"colorB", 4, {0, 1, 1}}};
    for (uint32_t i = 0; i < 2; ++i)
    {
        SubstanceInput input;
        input.name = input.label = colours[i].name;
        input.type = 4;
        input.internalType = 3;
        input.internalIndex = i;
        // The identifiers are 3 for "colorA" and 4 for "colorB", while the index above is just the
        // position, 0 or 1.
        input.internalIdentifier = colours[i].uid;
        for (int c = 0; c < 3; ++c)
            input.value.scalar[c] = colours[i].rgb[c];
        // The table holds only red, green and blue. Alpha is set here, which makes "colorA" (1, 1,
        // 0, 1).
        input.value.scalar[3] = 1;
        // This is the uid that "Live Stone" and "Cached Stone" pass to MakeStone for their output.
        // Changing one without the other would break the link between input and texture.
        input.alteredTexturesUID = {2};
        material.GetData().inputs.push_back(input);
    }
}

Mesh* MakeFlatQuad()
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    mesh->SetName("Procedural Quad");
    // Half the side: the quad spans -0.25 to 0.25 on x and z, 0.5 x 0.5 in all.
    const float h = 0.25f;
    const Vector3f corners[4] = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    const Vector3f up(0, 1, 0);
    const Vector3f normals[4] = {up, up, up, up};
    // One pair per corner, in the order of the corners above: u grows with x and v with z, so (-h,
    // 0, h) gets (0, 1).
    const float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    mesh->SetVertices(corners, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUVs(0, uv, 2, 4);
    // Two triangles sharing the diagonal from corner 0 to corner 2. For the first, edge 0-1
    // crossed with edge 0-2 points along +y, in line with the normals; reversing the order would
    // turn the face over.
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, true);
    mesh->RecalculateBounds();
    return mesh;
}

// Makes a material and its single output, linked both ways: the texture refers to its material,
// and the material lists the texture and shows it as "_MainTex". Only the texture is added to the
// file here. The material is returned so that the caller can add inputs or a hash, and then must
// add it itself. The shader and archive are shared by reference among the materials.
ProceduralMaterial* MakeStone(RecipeFile& file, const char* name, int behavior, Shader& shader, SubstanceArchive& archive, ProceduralTexture*& output,
                              int64_t texturePathID, uint32_t uid)
{
    ProceduralMaterial* material = NewObjectWithInstanceID<ProceduralMaterial>(kMemMaterial);
    material->SetName(name);
    material->SetShader(&shader);
    material->SetCustomRenderQueue(-1);
    // Fills in every property the shader's text declares, so it comes before "_Color" and
    // "_MainTex" are given their own values.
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
    description.alphaSourceIsGrayscale = false;
    // The uid goes into both halves: 2 gives 0x0000000200000002. The widening must come before the
    // shift, since shifting a 32-bit value by 32 is undefined.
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

// Adds nothing when the option is off, when one of the four classes is left out, or when the
// texture shader is not yet in the file. The shader therefore has to be added before this call.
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
    archive->SetAssembly(ProceduralGraphs::WriteAssembly({ProceduralGraphs::StoneGraph()}));
    file.Add(archive, kProceduralArchivePathID);

    ProceduralTexture* baked = nullptr;
    ProceduralMaterial* bakedStone = MakeStone(file, "Baked Stone", 3, *shader, *archive, baked, kBakedStoneTexturePathID, 1);
    // The size and format must agree with the bytes below: 2 x 2 pixels of 4 bytes are 16.
    baked->GetBakedParameters() = TextureParameters{2, 2, 1, kTexFormatRGBA32};
    baked->GetBakedData() = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    file.Add(bakedStone, kBakedStonePathID);

    ProceduralTexture* live = nullptr;
    ProceduralMaterial* liveStone = MakeStone(file, "Live Stone", 1, *shader, *archive, live, kLiveStoneTexturePathID, 2);
    // Only the two materials made from output 2 get colour inputs; "Baked Stone" has its pixels
    // stored and gets none.
    AddStoneInputs(*liveStone);
    file.Add(liveStone, kLiveStonePathID);

    ProceduralTexture* cached = nullptr;
    ProceduralMaterial* cachedStone = MakeStone(file, "Cached Stone", 4, *shader, *archive, cached, kCachedStoneTexturePathID, 2);
    AddStoneInputs(*cachedStone);
    // The cache folder's name comes from these bytes.
    const uint8_t hash[16] = {0xC5, 0x70, 0x0E, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4};
    // Copies all 16 bytes, so the array has to stay as long as the hash.
    std::memcpy(cachedStone->GetData().hash.bytes, hash, sizeof(hash));
    file.Add(cachedStone, kCachedStonePathID);

    Mesh* quad = MakeFlatQuad();
    file.Add(quad, kProceduralQuadPathID);
    // Without preload data the eight objects are still stored in the file, just not listed. In the
    // list the archive comes first and each texture stands before its material.
    if (preload != nullptr)
        for (Object* object : {static_cast<Object*>(archive), static_cast<Object*>(baked), static_cast<Object*>(bakedStone), static_cast<Object*>(live),
                               static_cast<Object*>(liveStone), static_cast<Object*>(cached), static_cast<Object*>(cachedStone), static_cast<Object*>(quad)})
            preload->m_Assets.emplace_back(object);
}
