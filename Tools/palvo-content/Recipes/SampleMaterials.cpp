/*
 * Adds sample materials, solid textures and baked lighting data to a recipe file, and registers
 * shader references with the manager objects that need them. The functions that add assets put
 * each under a fixed path ID and, when given a PreloadData, list it there as well. Materials start
 * from their shader's declared defaults and then receive their own colours and textures.
 * AddSampleMaterials looks for the checker texture among the objects already in the file, so the
 * textures must be added before it runs. Classes that the options do not allow are left out,
 * together with what depends on them.
 */
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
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
    // The defaults go in first, so that the colours and textures callers set afterwards replace
    // them.
    DeclaredShaderDefaults(shaderName, material->GetSavedPropertiesForWriting());
    return material;
}

// Gives the first match in the order of adding, or null. The class is compared before the cast, so
// an object of another class with the same name is passed over.
Texture2D* FindTexture(const RecipeFile& file, const char* name)
{
    for (const RecipeFile::Entry& entry : file.objects)
        if (entry.object->GetClassID() == Texture2D::kClassID && std::strcmp(entry.object->GetName(), name) == 0)
            return static_cast<Texture2D*>(entry.object);
    return nullptr;
}

// Makes a reference to an object in another file without loading it: a fresh instance ID stands
// for the object, and the externals entry ties that ID to a file name and path ID. Earlier entries
// are not searched, so asking twice for one target adds two entries.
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
    // Without a checker texture the material is still added and keeps the default for _MainTex.
    // Only the texture reference is replaced; the rest of the entry stays as declared.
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
    // Both shaders are requested before the check for materials, so disallowing materials alone
    // does not hold them back.
    Shader* lit = AddBakedSampleShader(file, options, "Sample/Lit Color", kLitShaderPathID);
    Shader* sky = AddBakedSampleShader(file, options, "Sample/Skybox", kSkyboxShaderPathID);
    if (!options.Allows(Material::kClassName) || lit == nullptr || sky == nullptr)
        return;
    Material* litMaterial = MakeMaterial("Lit Material", *lit, "Sample/Lit Color");
    litMaterial->GetSavedPropertiesForWriting().m_Colors[FastPropertyName::FromString("_Color")] = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    file.Add(litMaterial, kLitMaterialPathID);
    Material* skyMaterial = MakeMaterial("Sample Skybox", *sky, "Sample/Skybox");
    file.Add(skyMaterial, kSkyboxMaterialPathID);
    // Shaders are listed ahead of the materials that refer to them.
    if (preload != nullptr)
        for (Object* object : {static_cast<Object*>(lit), static_cast<Object*>(sky), static_cast<Object*>(litMaterial), static_cast<Object*>(skyMaterial)})
            preload->m_Assets.emplace_back(object);
}

// Takes any manager and acts on its actual type: graphics settings get the always-included list, a
// script mapper gets the table of names, and another object passes through unchanged.
void AddMapperShaders(Object& manager, RecipeFile& file, const RecipeOptions& options)
{
    // The cube passes' shaders are always included.
    GraphicsSettings* graphics = dynamic_cast<GraphicsSettings*>(&manager);
    if (graphics != nullptr && options.Allows(Shader::kClassName))
        for (int64_t pathID : {kCubeBlendShaderFileID, kCubeCopyShaderFileID, kCubeBlurShaderFileID})
        {
            // The list wants a differently typed pointer, so only the instance ID is carried over
            // from the external reference.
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
        {"Library/palvo default resources", kUIDefaultShaderFileID, "UI/Default"},
        {"Library/palvo default resources", kUnlitColorShaderFileID, "Unlit/Color"},
        {"Library/palvo default resources", kGIDebugTextureUVShaderFileID, "Hidden/GIDebug/TextureUV"},
        {"Library/palvo default resources", kGIDebugUV1sAsPositionsShaderFileID, "Hidden/GIDebug/UV1sAsPositions"},
    };
    // Each row gets its own external entry, and the mapper ties that entry's instance ID to the
    // shader's name. The names must match those the shaders are looked up by.
    for (const auto& shader : kShaders)
        mapper->GetShaders().Add(ExternalReference(file, shader.file, shader.pathID).GetInstanceID(), shader.name);
}

namespace
{
// A texture of one colour (RGBA32, no mip maps), clamped.
template<class T>
T* MakeSolidTexture(const char* name, int edge, int faces, const uint8_t (*colors)[3])
{
    // The array of colours must have a row for each face.
    T* texture = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->ResetToDefaults();
    texture->SetName(name);
    texture->InitTexture(edge, edge, kTexFormatRGBA32, 0, faces, -1, nullptr);
    texture->SetWrapMode(1);
    SharedTextureData* data = texture->GetSharedData();
    for (int face = 0; face < faces; ++face)
    {
        // The faces lie one after another, each GetImageSize() bytes long: with 1x1 faces of 4
        // bytes, face 2 starts at byte 8.
        uint8_t* pixels = data->GetData() + static_cast<size_t>(data->GetImageSize()) * static_cast<size_t>(face);
        for (int32_t i = 0; i < data->GetImageSize() / 4; ++i)
        {
            // Three bytes come from the colour and the fourth, alpha, is always opaque.
            std::memcpy(pixels + i * 4, colors[face], 3);
            pixels[i * 4 + 3] = 255;
        }
    }
    return texture;
}

// The triple product x . (y x z): zero when the three vectors lie in one plane, with a sign that
// tells their orientation.
float Det(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return Dot(x, Cross(y, z));
}

// The outer cell's coefficients at p: the extrusion t at which p lies in the plane of the corners
// moved along their hull rays solves det(a + t ra - p, b + t rb - p, c + t rc - p) = 0, whose
// coefficients are affine in p. Cubic: t^3 + k2/k3 t^2 + k1/k3 t + k0/k3; without a cubic term the
// quadratic k2 t^2 + k1 t + k0.
void OuterCellCoefficients(const Vector3f corners[3], const Vector3f rays[3], const Vector3f& p, bool cubic, float out[3])
{
    // Taking the corners relative to p puts p into all three vectors, yet the determinants stay
    // affine in it: terms with p twice vanish, because p x p is zero.
    const Vector3f a = corners[0] - p, b = corners[1] - p, c = corners[2] - p;
    const Vector3f &ra = rays[0], &rb = rays[1], &rc = rays[2];
    const float k0 = Det(a, b, c);
    // The coefficient of t collects the products with one ray in place of a corner, that of t^2
    // those with two.
    const float k1 = Det(ra, b, c) + Det(a, rb, c) + Det(a, b, rc);
    const float k2 = Det(a, rb, rc) + Det(ra, b, rc) + Det(ra, rb, c);
    // k3 does not depend on p, so dividing by it keeps the results affine. The caller must pass
    // cubic as false when the rays' determinant is near zero; the divisor is then 1.
    const float k3 = cubic ? Det(ra, rb, rc) : 1.0f;
    out[0] = k2 / k3;
    out[1] = k1 / k3;
    out[2] = k0 / k3;
}

// Four probes at the corners of a tetrahedron around "Cube" (0, 0.5, 0): the inner cell first,
// then the outer cell of the hull face opposite each corner, every probe holding only the
// constant terms (0.75, 0.5, 0.25).
LightProbes* MakeBakedLightProbes()
{
    const Vector3f positions[4] = {Vector3f(-2, -1, -2), Vector3f(2, -1, -2), Vector3f(0, -1, 2), Vector3f(0, 3, 0)};
    // The mean of the corners is (0, 0, -0.5). Each hull ray points from there through its probe,
    // away from the tetrahedron.
    const Vector3f centre = (positions[0] + positions[1] + positions[2] + positions[3]) * 0.25f;
    LightProbeData d;
    d.m_Positions.assign(positions, positions + 4);
    for (const Vector3f& p : positions)
        d.m_Tetrahedralization.m_HullRays.push_back(Normalize(p - centre));

    Tetrahedron inner;
    // The columns are the edges from probe 3 to probes 0, 1 and 2. The inverse turns p -
    // positions[3] into the weights of those three, and probe 3 takes what is left to 1. At (0,
    // 0.5, 0) the weights are 0.15625, 0.15625 and 0.3125, which leaves 0.375.
    Matrix3x3f edges;
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f e = positions[k] - positions[3];
        edges.Get(0, k) = e.x, edges.Get(1, k) = e.y, edges.Get(2, k) = e.z;
    }
    edges.Invert();
    for (int k = 0; k < 4; ++k)
    {
        inner.indices[k] = k;
        // The inner cell is number 0 and the outer cells follow in the order of their opposite
        // corner, so 1 + k is the cell across the face without probe k. This holds only while the
        // loop below pushes them in that order.
        inner.neighbors[k] = 1 + k;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inner.matrix.e[r][c] = edges.Get(r, c);
    d.m_Tetrahedralization.m_Tetrahedra.push_back(inner);

    for (int opposite = 0; opposite < 4; ++opposite)
    {
        Tetrahedron outer;
        int corners[3], n = 0;
        for (int k = 0; k < 4; ++k)
            if (k != opposite)
                corners[n++] = k;
        // Wound so that the outside of the face is its positive side.
        const Vector3f &a = positions[corners[0]], &b = positions[corners[1]], &c = positions[corners[2]];
        // For the face opposite probe 3 the corners 0, 1, 2 give the normal (0, 16, 0) and a
        // product of 16 with the centre, so they become 0, 2, 1. The swap must come before the
        // loop below, which copies indices, positions and rays in the final order.
        if (Dot(centre - a, Cross(c - a, b - a)) > 0.0f)
            std::swap(corners[1], corners[2]);
        Vector3f at[3], rays[3];
        for (int k = 0; k < 3; ++k)
        {
            outer.indices[k] = corners[k];
            // Across the edge opposite corner k lies the face without that corner.
            outer.neighbors[k] = 1 + corners[k];
            at[k] = positions[corners[k]];
            rays[k] = d.m_Tetrahedralization.m_HullRays[corners[k]];
        }
        // The fourth neighbour is the inner cell, behind the face.
        outer.neighbors[3] = 0;
        // Rays that lie in one plane have no cubic term, and dividing by it would fail. An outer
        // cell has no fourth probe, so that index records the kind of equation instead: -1 for the
        // cubic, -2 for the quadratic.
        const bool cubic = std::fabs(Det(rays[0], rays[1], rays[2])) > 1e-6f;
        outer.indices[3] = cubic ? -1 : -2;
        // An affine function is fixed by its values at the origin and at the three unit points.
        // The differences from the origin's value become the first three columns and that value
        // itself the fourth, so the matrix times (p, 1) gives the coefficients at p.
        float origin[3], along[3][3];
        OuterCellCoefficients(at, rays, Vector3f(0, 0, 0), cubic, origin);
        for (int axis = 0; axis < 3; ++axis)
        {
            Vector3f unit(0, 0, 0);
            unit[axis] = 1.0f;
            OuterCellCoefficients(at, rays, unit, cubic, along[axis]);
        }
        for (int r = 0; r < 3; ++r)
        {
            for (int axis = 0; axis < 3; ++axis)
                outer.matrix.e[r][axis] = along[axis][r] - origin[r];
            outer.matrix.e[r][3] = origin[r];
        }
        d.m_Tetrahedralization.m_Tetrahedra.push_back(outer);
    }
    std::vector<SphericalHarmonicsL2> sh(4);
    for (SphericalHarmonicsL2& probe : sh)
    {
        probe.SetZero();
        // The coefficients are stored channel after channel, so the constant terms of red, green
        // and blue are kCoeffCount apart.
        probe.sh[0] = 0.75f;
        probe.sh[SphericalHarmonicsL2::kCoeffCount] = 0.5f;
        probe.sh[2 * SphericalHarmonicsL2::kCoeffCount] = 0.25f;
    }
    LightProbes* probes = NewObjectWithInstanceID<LightProbes>(kMemBaseObject);
    probes->SetName("Baked Light Probes");
    probes->SetData(d, sh);
    return probes;
}
}

void AddBakedLightingAssets(RecipeFile& file, PreloadData* preload, const RecipeOptions& options)
{
    if (!options.bakedLighting || !options.Allows(Material::kClassName))
        return;
    // A row's position sets the path IDs of its shader and its material, so rows cannot be
    // reordered without changing the IDs.
    const struct
    {
        const char* shader;
        const char* material;
    } kMaterials[] = {{"Sample/Lightmapped", "Lightmapped Material"},
                      {"Sample/Probe Lit", "Probe Lit Material"},
                      {"Sample/Reflective", "Reflective Material"},
                      {"Sample/Projector Multiply", "Projector Material"}};
    // Objects are gathered here and reach the preload list only at the end.
    std::vector<Object*> listed;
    Material* materials[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        Shader* shader = AddBakedSampleShader(file, options, kMaterials[i].shader, kBakedLightingFirstPathID + i);
        // A missing shader ends the function: rows already added stay in the file, while nothing
        // is listed for preloading.
        if (shader == nullptr)
            return;
        materials[i] = MakeMaterial(kMaterials[i].material, *shader, kMaterials[i].shader);
        file.Add(materials[i], kLightmappedMaterialPathID + i);
        listed.push_back(shader);
        listed.push_back(materials[i]);
    }
    if (options.Allows("Texture2D"))
    {
        const uint8_t lightmapColor[1][3] = {{128, 64, 32}};
        Texture2D* lightmap = MakeSolidTexture<Texture2D>("Lightmap-0", 4, 1, lightmapColor);
        file.Add(lightmap, kBakedLightmapPathID);
        const uint8_t red[1][3] = {{255, 0, 0}};
        Texture2D* projected = MakeSolidTexture<Texture2D>("Projected Red", 1, 1, red);
        file.Add(projected, kProjectorTexturePathID);
        // Index 3 is the projector material, the last row of the table.
        materials[3]->GetSavedPropertiesForWriting().m_TexEnvs[FastPropertyName::FromString("_MainTex")].m_Texture = PPtr<Texture>(projected);
        listed.push_back(lightmap);
        listed.push_back(projected);
    }
    if (options.Allows("Cubemap"))
    {
        // +x, -x, +y, -y, +z, -z.
        const uint8_t faces[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 255, 255}, {255, 0, 255}};
        Cubemap* reflection = MakeSolidTexture<Cubemap>("Custom Reflection", 1, 6, faces);
        file.Add(reflection, kBakedReflectionPathID);
        listed.push_back(reflection);
    }
    if (options.Allows("LightProbes"))
    {
        LightProbes* probes = MakeBakedLightProbes();
        file.Add(probes, kBakedLightProbesPathID);
        listed.push_back(probes);
    }
    if (preload != nullptr)
        for (Object* object : listed)
            preload->m_Assets.emplace_back(object);
}
