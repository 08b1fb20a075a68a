// With --realtime-gi: "GI Floor", a 2 x 2 quad facing up centred on (-2, 0, 4), white, and "GI
// Wall", 2 x 1.5 standing on the floor's far edge (z = 5, x -3 to -1) facing -z, black and
// emitting (1, 0, 0), both in "Sample/Realtime GI"; each is one system (8 x 8 and 8 x 6 texels)
// of one atlas of 16, the floor at (0, 0) and the wall at (8, 0). The precompute's blocks go where
// the runtime looks for level0's: "Assets/Scenes/GI/Main" inside "Data".
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Platform/Radiosity/RadiosityPrecompute.h"
#include "Runtime/GI/Enlighten/PalvoGPUTexture.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
Hash128 Halves(uint64_t a, uint64_t b)
{
    Hash128 h;
    h.SetHalves(a, b);
    return h;
}

// The realtime-lightmap coordinates (uv set 2) run over the system's texels: u along the first
// edge, v along the second.
Mesh* MakeGIQuad(const char* name, const Vector3f corners[4], const Vector3f& normal)
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    mesh->SetName(name);
    const Vector3f normals[4] = {normal, normal, normal, normal};
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    mesh->SetVertices(corners, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUVs(0, uv, 2, 4);
    mesh->SetUVs(2, uv, 2, 4);
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, true);
    mesh->RecalculateBounds();
    return mesh;
}

Material* MakeGIMaterial(const char* name, Shader& shader, const ColorRGBAf& color, const ColorRGBAf& emission)
{
    Material* material = NewObjectWithInstanceID<Material>(kMemBaseObject);
    material->SetName(name);
    material->SetShader(&shader);
    material->SetCustomRenderQueue(-1);
    DeclaredShaderDefaults("Sample/Realtime GI", material->GetSavedPropertiesForWriting());
    material->GetSavedPropertiesForWriting().m_Colors[FastPropertyName::FromString("_Color")] = color;
    material->GetSavedPropertiesForWriting().m_Colors[FastPropertyName::FromString("_EmissionColor")] = emission;
    // Realtime emissive when it emits (flag 1), else emission black (flag 4): what the meta pass
    // hands realtime GI.
    const bool emits = emission.r > 0.0f || emission.g > 0.0f || emission.b > 0.0f;
    material->SetLightmapFlags(emits ? 1u : 4u);
    return material;
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "palvo-content build: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}
}  // namespace

const RealtimeGISystem kRealtimeGISystems[2] = {
    {"GI Floor", Halves(0x6769466c6f6f7201ull, 1), Halves(0x3fa0c1a55e5f0001ull, 11), 8, 8, 0},
    {"GI Wall", Halves(0x676957616c6c0002ull, 2), Halves(0x0a11c1a55e5f0002ull, 12), 8, 6, 8},
};
const Hash128 kRealtimeGIAtlasHash = Halves(0x61746c6173000001ull, 1);

void AddRealtimeGIAssets(RecipeFile& file, PreloadData* preload, const RecipeOptions& options)
{
    if (!options.realtimeGI || !options.Allows(Material::kClassName) || !options.Allows(Mesh::kClassName))
        return;
    Shader* shader = AddBakedSampleShader(file, options, "Sample/Realtime GI", kRealtimeGIShaderPathID);
    if (shader == nullptr)
        return;
    Material* floor = MakeGIMaterial("GI Floor Material", *shader, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1));
    Material* wall = MakeGIMaterial("GI Wall Material", *shader, ColorRGBAf(0, 0, 0, 1), ColorRGBAf(1, 0, 0, 1));
    // Local to each object: the floor's centre, the wall's bottom edge centre.
    const Vector3f floorCorners[4] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
    const Vector3f wallCorners[4] = {{1, 0, 0}, {-1, 0, 0}, {-1, 1.5f, 0}, {1, 1.5f, 0}};
    Mesh* floorMesh = MakeGIQuad("GI Floor Quad", floorCorners, Vector3f(0, 1, 0));
    Mesh* wallMesh = MakeGIQuad("GI Wall Quad", wallCorners, Vector3f(0, 0, -1));
    file.Add(floor, kRealtimeGIFloorMaterialPathID);
    file.Add(wall, kRealtimeGIWallMaterialPathID);
    file.Add(floorMesh, kRealtimeGIFloorMeshPathID);
    file.Add(wallMesh, kRealtimeGIWallMeshPathID);
    if (preload != nullptr)
        for (Object* object : {static_cast<Object*>(shader), static_cast<Object*>(floor), static_cast<Object*>(wall),
                               static_cast<Object*>(floorMesh), static_cast<Object*>(wallMesh)})
            preload->m_Assets.emplace_back(object);
}

bool WriteRealtimeGIData(const RecipeOptions& options, const std::string& dataFolder)
{
    if (!options.realtimeGI)
        return true;
    Radiosity::PrecomputeScene scene;
    // The same corners as the meshes, in the world: u runs along edgeU as the mesh's first edge.
    Radiosity::PrecomputeSystem floor, wall;
    floor.guid = ToGuid(kRealtimeGISystems[0].inputHash);
    floor.outputWidth = kRealtimeGISystems[0].width;
    floor.outputHeight = kRealtimeGISystems[0].height;
    Radiosity::PrecomputeQuad f;
    f.origin = {-3, 0, 3};
    f.edgeU = {0, 0, 2};
    f.edgeV = {2, 0, 0};
    f.albedo[0] = f.albedo[1] = f.albedo[2] = 1;
    f.texelWidth = 8;
    f.texelHeight = 8;
    floor.quads.push_back(f);
    wall.guid = ToGuid(kRealtimeGISystems[1].inputHash);
    wall.outputWidth = kRealtimeGISystems[1].width;
    wall.outputHeight = kRealtimeGISystems[1].height;
    Radiosity::PrecomputeQuad w;
    // edgeU x edgeV faces -z, towards the floor.
    w.origin = {-1, 0, 5};
    w.edgeU = {-2, 0, 0};
    w.edgeV = {0, 1.5f, 0};
    w.emission[0] = 1;
    w.texelWidth = 8;
    w.texelHeight = 6;
    wall.quads.push_back(w);
    scene.systems = {floor, wall};
    Radiosity::PrecomputedScene blocks;
    std::string error;
    if (!Radiosity::Precompute(scene, blocks, error))
    {
        std::fprintf(stderr, "palvo-content build: the realtime GI precompute failed: %s\n", error.c_str());
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(dataFolder) / "Assets/Scenes/GI/Main";
    for (size_t i = 0; i < 2; ++i)
    {
        const Radiosity::PrecomputedSystem& b = blocks.systems[i];
        const Hash128& h = kRealtimeGISystems[i].radiosityHash;
        // No environment yet: an "ecm" of width 0.
        if (!WriteBytes(folder / GIDataFileName(h, "iws"), b.inputWorkspace) || !WriteBytes(folder / GIDataFileName(h, "vis"), b.visibility) ||
            !WriteBytes(folder / GIDataFileName(h, "rsc"), b.core) || !WriteBytes(folder / GIDataFileName(h, "caw"), b.materials) ||
            !WriteBytes(folder / GIDataFileName(h, "rgb"), b.directionality) ||
            !WriteBytes(folder / GIDataFileName(h, "ecm"), std::vector<uint8_t>(8, 0)))
            return false;
    }
    return true;
}
