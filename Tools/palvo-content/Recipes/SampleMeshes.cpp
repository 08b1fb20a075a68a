#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Misc/PreloadData.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// The quad (-1, -1, 0)-(1, 1, 0) facing the default camera, uv (0, 0)-(1, 1) at its corners,
// made through the editing operations as a script would.
Mesh* MakeQuad(const char* name, int32_t topology, uint8_t compression)
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    mesh->SetName(name);
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUVs(0, uv, 2, 4);
    if (topology == kPrimitiveTriangleStrip)
    {
        const uint16_t strip[4] = {0, 1, 3, 2};
        mesh->SetIndices(strip, 4, 0, kPrimitiveTriangleStrip, true);
    }
    else
    {
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, true);
    }
    mesh->RecalculateBounds();
    mesh->m_MeshCompression = compression;
    return mesh;
}
}

void AddSampleMeshes(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.Allows(Mesh::kClassName))
        return;
    PreloadData* preload = nullptr;
    for (const RecipeFile::Entry& entry : file.objects)
        if (entry.pathID == 1 && entry.object->GetClassID() == PreloadData::kClassID)
            preload = static_cast<PreloadData*>(entry.object);
    const struct
    {
        const char* name;
        int32_t topology;
        uint8_t compression;
    } kMeshes[] = {
        {"Quad", kPrimitiveTriangles, 0},
        {"QuadStrip", kPrimitiveTriangleStrip, 0},
        {"QuadCompressed", kPrimitiveTriangles, 3},
    };
    for (size_t i = 0; i < sizeof(kMeshes) / sizeof(kMeshes[0]); ++i)
    {
        Mesh* mesh = MakeQuad(kMeshes[i].name, kMeshes[i].topology, kMeshes[i].compression);
        file.Add(mesh, kSampleMeshFirstPathID + static_cast<int64_t>(i));
        if (preload != nullptr)
            preload->m_Assets.emplace_back(mesh);
    }
}
