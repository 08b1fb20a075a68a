#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// The unit cube centred on the origin: four vertices per face, so each face keeps its own normal
// and its uv square; triangles wound clockwise seen from outside.
Mesh* MakeCube()
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    mesh->SetName("Cube");
    // Per face: the outward normal, then two axes u, v with u x v = normal.
    const Vector3f faces[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    Vector3f positions[24], normals[24];
    float uv[48];
    uint16_t triangles[36];
    for (int f = 0; f < 6; ++f)
    {
        const Vector3f& n = faces[f][0];
        for (int c = 0; c < 4; ++c)
        {
            const int i = f * 4 + c;
            positions[i] = (n + faces[f][1] * corners[c][0] + faces[f][2] * corners[c][1]) * 0.5f;
            normals[i] = n;
            uv[i * 2] = corners[c][0] * 0.5f + 0.5f;
            uv[i * 2 + 1] = corners[c][1] * 0.5f + 0.5f;
        }
        const uint16_t base = static_cast<uint16_t>(f * 4);
        const uint16_t face[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        for (int k = 0; k < 6; ++k)
            triangles[f * 6 + k] = face[k];
    }
    mesh->SetVertices(positions, 24);
    mesh->SetNormals(normals, 24);
    mesh->SetUVs(0, uv, 2, 24);
    mesh->SetIndices(triangles, 36, 0, kPrimitiveTriangles, true);
    mesh->RecalculateBounds();
    return mesh;
}

// The default spot cookie: 64 x 64 Alpha8, each texel max(0, 1 - r / 32) with r its centre's
// distance from the texture's centre.
Texture2D* MakeSoftCookie()
{
    constexpr int kEdge = 64;
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    texture->SetName("Soft.psd");
    if (!texture->InitTexture(kEdge, kEdge, kTexFormatAlpha8, 0, 1, 1, nullptr) || texture->GetSharedData() == nullptr ||
        texture->GetSharedData()->GetDataSize() != static_cast<size_t>(kEdge * kEdge))
    {
        DestroyObjectLowLevel(texture);
        return nullptr;
    }
    uint8_t* texels = texture->GetSharedData()->GetData();
    for (int y = 0; y < kEdge; ++y)
        for (int x = 0; x < kEdge; ++x)
        {
            const float dx = x + 0.5f - kEdge / 2, dy = y + 0.5f - kEdge / 2;
            const float value = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 32.0f);
            texels[y * kEdge + x] = static_cast<uint8_t>(std::lround(value * 255.0f));
        }
    return texture;
}
}

// The engine's own resource file. Its objects (shaders, the default font, primitive meshes,
// GUI skin textures, scripts) are added here, at their fixed file IDs, as their classes are
// built.
RecipeFile BuildBuiltinResources(const RecipeOptions& options)
{
    RecipeFile file;
    file.name = "palvo default resources";
    AddBuiltinShaders(file, options);
    AddEffectShaders(file, options);
    if (options.Allows(Mesh::kClassName))
        file.Add(MakeCube(), kCubeMeshFileID);
    if (options.Allows(Texture2D::kClassName))
        if (Texture2D* cookie = MakeSoftCookie())
            file.Add(cookie, kSoftCookieFileID);
    Shader* sprites = AddSpritesDefaultShader(file, options);
    if (sprites != nullptr && options.Allows(Material::kClassName))
    {
        Material* material = NewObjectWithInstanceID<Material>(kMemBaseObject);
        material->SetName("Sprites-Default");
        material->SetShader(sprites);
        material->SetCustomRenderQueue(-1);
        DeclaredShaderDefaults("Sprites/Default", material->GetSavedPropertiesForWriting());
        file.Add(material, kSpritesDefaultMaterialFileID);
    }
    return file;
}
