#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>
#include <cmath>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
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

// A primitive shape's mesh from its vertices (positions, normals, uv0) and triangles. Every
// triangle is wound clockwise seen from the side its vertices' normals face, like the cube's.
struct ShapeBuilder
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<float> uv;
    std::vector<uint16_t> triangles;

    uint16_t Vertex(const Vector3f& position, const Vector3f& normal, float u, float v)
    {
        positions.push_back(position);
        normals.push_back(normal);
        uv.push_back(u);
        uv.push_back(v);
        return static_cast<uint16_t>(positions.size() - 1);
    }

    void Triangle(uint16_t a, uint16_t b, uint16_t c)
    {
        const Vector3f ab = positions[b] - positions[a], ac = positions[c] - positions[a];
        const Vector3f cross(ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x);
        const Vector3f facing = normals[a] + normals[b] + normals[c];
        if (cross.x == 0.0f && cross.y == 0.0f && cross.z == 0.0f)
            return;  // the pole of a ring collapses
        if (cross.x * facing.x + cross.y * facing.y + cross.z * facing.z < 0.0f)
            std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
    }

    // Two triangles over the corners a, b, c, d in order around the square.
    void Square(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    Mesh* Make(const char* name) const
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        mesh->SetName(name);
        const uint32_t count = static_cast<uint32_t>(positions.size());
        mesh->SetVertices(positions.data(), count);
        mesh->SetNormals(normals.data(), count);
        mesh->SetUVs(0, uv.data(), 2, count);
        mesh->SetIndices(triangles.data(), static_cast<uint32_t>(triangles.size()), 0, kPrimitiveTriangles, true);
        mesh->RecalculateBounds();
        return mesh;
    }
};

constexpr float kPi = 3.14159265358979323846f;
constexpr int kRoundSegments = 24;

// Rings of latitude, each with the seam's vertex twice (u 0 and 1), joined band by band. A ring
// is (height, radius in x-z, normal's y and its radius in x-z, v).
struct LatitudeRing
{
    float y, radius, normalY, normalRadius, v;
};

void AddLatitudeRings(ShapeBuilder& shape, const std::vector<LatitudeRing>& rings)
{
    std::vector<uint16_t> previous;
    for (const LatitudeRing& ring : rings)
    {
        std::vector<uint16_t> current;
        for (int s = 0; s <= kRoundSegments; ++s)
        {
            const float angle = 2.0f * kPi * static_cast<float>(s) / kRoundSegments;
            const float c = s == kRoundSegments ? 1.0f : std::cos(angle), n = s == kRoundSegments ? 0.0f : std::sin(angle);
            current.push_back(shape.Vertex(Vector3f(ring.radius * c, ring.y, ring.radius * n),
                                           Vector3f(ring.normalRadius * c, ring.normalY, ring.normalRadius * n),
                                           static_cast<float>(s) / kRoundSegments, ring.v));
        }
        if (!previous.empty())
            for (int s = 0; s < kRoundSegments; ++s)
                shape.Square(previous[s], previous[s + 1], current[s + 1], current[s]);
        previous = current;
    }
}

// Radius 0.5 around the origin: 24 segments around y, 16 rings from pole to pole.
Mesh* MakeSphere()
{
    constexpr int kRings = 16;
    std::vector<LatitudeRing> rings;
    for (int k = 0; k <= kRings; ++k)
    {
        const float polar = kPi * static_cast<float>(k) / kRings;
        const float c = k == kRings ? -1.0f : std::cos(polar), s = k == 0 || k == kRings ? 0.0f : std::sin(polar);
        rings.push_back(LatitudeRing{0.5f * c, 0.5f * s, c, s, 1.0f - static_cast<float>(k) / kRings});
    }
    ShapeBuilder shape;
    AddLatitudeRings(shape, rings);
    return shape.Make("New-Sphere");
}

// Radius 0.5, 2 high along y: half spheres around y = 0.5 and y = -0.5 joined by the wall.
Mesh* MakeCapsule()
{
    constexpr int kHalfRings = 8;
    std::vector<LatitudeRing> rings;
    for (int half = 0; half < 2; ++half)
        for (int k = 0; k <= kHalfRings; ++k)
        {
            const int step = half * kHalfRings + k;
            const float polar = kPi * static_cast<float>(step) / (2 * kHalfRings);
            const float c = step == 2 * kHalfRings ? -1.0f : step == kHalfRings ? 0.0f : std::cos(polar);
            const float s = step == 0 || step == 2 * kHalfRings ? 0.0f : step == kHalfRings ? 1.0f : std::sin(polar);
            const float y = (half == 0 ? 0.5f : -0.5f) + 0.5f * c;
            rings.push_back(LatitudeRing{y, 0.5f * s, c, s, (y + 1.0f) * 0.5f});
        }
    ShapeBuilder shape;
    AddLatitudeRings(shape, rings);
    return shape.Make("New-Capsule");
}

// Radius 0.5, from y = -1 to 1: the wall, then a cap at each end with its own normal.
Mesh* MakeCylinder()
{
    ShapeBuilder shape;
    AddLatitudeRings(shape, {LatitudeRing{1.0f, 0.5f, 0.0f, 1.0f, 1.0f}, LatitudeRing{-1.0f, 0.5f, 0.0f, 1.0f, 0.0f}});
    for (const float y : {1.0f, -1.0f})
    {
        const Vector3f normal(0.0f, y, 0.0f);
        const uint16_t centre = shape.Vertex(Vector3f(0.0f, y, 0.0f), normal, 0.5f, 0.5f);
        std::vector<uint16_t> rim;
        for (int s = 0; s < kRoundSegments; ++s)
        {
            const float angle = 2.0f * kPi * static_cast<float>(s) / kRoundSegments;
            const float x = 0.5f * std::cos(angle), z = 0.5f * std::sin(angle);
            rim.push_back(shape.Vertex(Vector3f(x, y, z), normal, x + 0.5f, z + 0.5f));
        }
        for (int s = 0; s < kRoundSegments; ++s)
            shape.Triangle(centre, rim[s], rim[(s + 1) % kRoundSegments]);
    }
    return shape.Make("New-Cylinder");
}

// 10 x 10 in x-z around the origin, facing +y: 11 x 11 vertices one unit apart.
Mesh* MakePlane()
{
    constexpr int kCells = 10;
    ShapeBuilder shape;
    for (int row = 0; row <= kCells; ++row)
        for (int column = 0; column <= kCells; ++column)
            shape.Vertex(Vector3f(static_cast<float>(column) - 5.0f, 0.0f, static_cast<float>(row) - 5.0f), Vector3f(0.0f, 1.0f, 0.0f),
                         static_cast<float>(column) / kCells, static_cast<float>(row) / kCells);
    for (int row = 0; row < kCells; ++row)
        for (int column = 0; column < kCells; ++column)
        {
            const uint16_t corner = static_cast<uint16_t>(row * (kCells + 1) + column);
            shape.Square(corner, static_cast<uint16_t>(corner + 1), static_cast<uint16_t>(corner + kCells + 2),
                         static_cast<uint16_t>(corner + kCells + 1));
        }
    return shape.Make("New-Plane");
}

// 1 x 1 in x-y around the origin, facing -z.
Mesh* MakeQuad()
{
    ShapeBuilder shape;
    const Vector3f normal(0.0f, 0.0f, -1.0f);
    const uint16_t a = shape.Vertex(Vector3f(-0.5f, -0.5f, 0.0f), normal, 0.0f, 0.0f);
    const uint16_t b = shape.Vertex(Vector3f(0.5f, -0.5f, 0.0f), normal, 1.0f, 0.0f);
    const uint16_t c = shape.Vertex(Vector3f(0.5f, 0.5f, 0.0f), normal, 1.0f, 1.0f);
    const uint16_t d = shape.Vertex(Vector3f(-0.5f, 0.5f, 0.0f), normal, 0.0f, 1.0f);
    shape.Square(a, b, c, d);
    return shape.Make("New-Quad");
}

// The deferred lights' volumes. Point lights: an icosahedron and an icosphere (the icosahedron
// subdivided once) of radius 1.27, whose faces stay outside the unit sphere they are scaled to
// the light's range around. Spot lights: a pyramid with its apex at the origin and its base
// (-1..1, -1..1) at z = 1. Normals point away from the centre.
Mesh* MakeVolumeMesh(const char* name, const std::vector<Vector3f>& positions, const std::vector<uint16_t>& triangles)
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    mesh->SetName(name);
    std::vector<Vector3f> normals;
    for (const Vector3f& p : positions)
    {
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        normals.push_back(length > 0.0f ? p * (1.0f / length) : Vector3f(0, 0, -1));
    }
    mesh->SetVertices(positions.data(), static_cast<int>(positions.size()));
    mesh->SetNormals(normals.data(), static_cast<int>(normals.size()));
    mesh->SetIndices(triangles.data(), static_cast<uint32_t>(triangles.size()), 0, kPrimitiveTriangles, true);
    mesh->RecalculateBounds();
    return mesh;
}

void Icosahedron(std::vector<Vector3f>& positions, std::vector<uint16_t>& triangles)
{
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const Vector3f corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    const uint16_t faces[60] = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                                3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (const Vector3f& c : corners)
        positions.push_back(c);
    triangles.assign(faces, faces + 60);
}

void ScaleToRadius(std::vector<Vector3f>& positions, float radius)
{
    for (Vector3f& p : positions)
        p = p * (radius / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
}

void AddLightVolumeMeshes(RecipeFile& file)
{
    std::vector<Vector3f> positions;
    std::vector<uint16_t> triangles;
    Icosahedron(positions, triangles);
    ScaleToRadius(positions, 1.27f);
    file.Add(MakeVolumeMesh("icosahedron", positions, triangles), kIcosahedronMeshFileID);

    // Each edge's midpoint once; every face becomes four.
    std::map<std::pair<uint16_t, uint16_t>, uint16_t> midpoints;
    auto midpoint = [&](uint16_t a, uint16_t b) {
        const std::pair<uint16_t, uint16_t> key(std::min(a, b), std::max(a, b));
        auto found = midpoints.find(key);
        if (found != midpoints.end())
            return found->second;
        positions.push_back((positions[a] + positions[b]) * 0.5f);
        const uint16_t index = static_cast<uint16_t>(positions.size() - 1);
        midpoints.emplace(key, index);
        return index;
    };
    std::vector<uint16_t> finer;
    for (size_t f = 0; f + 2 < triangles.size(); f += 3)
    {
        const uint16_t a = triangles[f], b = triangles[f + 1], c = triangles[f + 2];
        const uint16_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
        finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    ScaleToRadius(positions, 1.27f);
    file.Add(MakeVolumeMesh("icosphere", positions, finer), kIcosphereMeshFileID);

    const std::vector<Vector3f> pyramid = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    const std::vector<uint16_t> sides = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 1, 3, 4};
    file.Add(MakeVolumeMesh("pyramid", pyramid, sides), kPyramidMeshFileID);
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

namespace
{
// "Arial.ttf": a dynamic font of DejaVu Sans's bytes at 16 px, its 256 x 256 Alpha8 texture and its
// material on "Text/Font". Its ascent is left 0, so the face fills it in when the font loads.
Object* AddBuiltinFont(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.Allows(TextRenderingPrivate::Font::kClassName) || !options.Allows(Texture2D::kClassName))
        return nullptr;
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return nullptr;
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    texture->SetName("Font Texture");
    if (!texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 1, nullptr))
    {
        DestroyObjectLowLevel(texture);
        return nullptr;
    }
    file.Add(texture, kFontTextureFileID);
    auto* font = NewObjectWithInstanceID<TextRenderingPrivate::Font>(kMemFont);
    font->ResetToDefaults();
    font->SetName("Arial");
    font->m_ConvertCase = -2;
    font->m_FontSize = 16;
    font->m_FontNames = {"Arial"};
    font->m_FontData = std::move(bytes);
    font->m_Texture = PPtr<Texture>(texture);
    Shader* shader = AddFontShader(file, options);
    if (shader != nullptr && options.Allows(Material::kClassName))
    {
        Material* material = NewObjectWithInstanceID<Material>(kMemBaseObject);
        material->SetName("Font Material");
        material->SetShader(shader);
        DeclaredShaderDefaults("Text/Font", material->GetSavedPropertiesForWriting());
        material->SetTexture(FastPropertyName::FromString("_MainTex"), texture);
        file.Add(material, kFontMaterialFileID);
        font->m_DefaultMaterial = PPtr<Material>(material);
    }
    file.Add(font, kFontFileID);
    return font;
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
    {
        file.Add(MakeCube(), kCubeMeshFileID);
        file.Add(MakeCylinder(), kCylinderMeshFileID);
        file.Add(MakeSphere(), kSphereMeshFileID);
        file.Add(MakeCapsule(), kCapsuleMeshFileID);
        file.Add(MakePlane(), kPlaneMeshFileID);
        file.Add(MakeQuad(), kQuadMeshFileID);
        AddLightVolumeMeshes(file);
    }
    if (options.Allows(Texture2D::kClassName))
        if (Texture2D* cookie = MakeSoftCookie())
            file.Add(cookie, kSoftCookieFileID);
    Object* font = AddBuiltinFont(file, options);
    AddBuiltinSkin(file, options, font);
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
