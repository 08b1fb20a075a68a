/*
 * Builds three quads and a two-bone skinned arm in memory and adds them to the recipe file under
 * fixed path IDs. MakeQuad and MakeArm return finished meshes, and AddSampleMeshes decides whether
 * they are made and where they go. It lists them in the PreloadData it finds at path ID 1, so that
 * object must already be in the file; without one the meshes are added but not listed.
 */
#include <cstring>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Utilities/Hashes.h"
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
        // The strip's two triangles share the edge from vertex 1 to vertex 3, whereas the list
        // below splits the quad from 0 to 2.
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

// The CRC-32 of the name's characters, without the terminating zero.
uint32_t NameHash(const char* name)
{
    return CRC32End(CRC32Update(CRC32Begin(), name, std::strlen(name)));
}

// The arm: vertices at x -1, -0.5, 0.5, 1 and y -0.25, 0.25; x < 0 on bone "Shoulder", x > 0 on
// "Elbow", both with identity bind poses; blend shape "Bulge" (full weight 100) lifts the top four
// by 0.25.
Mesh* MakeArm()
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    mesh->SetName("ArmMesh");
    Vector3f positions[8];
    BoneInfluence skin[8];
    const float xs[4] = {-1.0f, -0.5f, 0.5f, 1.0f};
    // Vertices 0 to 3 are the bottom row and 4 to 7 the top, both from left to right: vertex 5 is
    // (-0.5, 0.25). Each follows one bone with full weight.
    for (int i = 0; i < 8; ++i)
    {
        const float x = xs[i % 4];
        positions[i] = Vector3f(x, i < 4 ? -0.25f : 0.25f, 0.0f);
        skin[i] = BoneInfluence{{1, 0, 0, 0}, {x < 0 ? 0 : 1, 0, 0, 0}};
    }
    mesh->SetVertices(positions, 8);
    // Two triangles for each of the three columns; the first column uses 0, 4, 1 and 1, 4, 5.
    const uint16_t indices[18] = {0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7};
    mesh->SetIndices(indices, 18, 0, kPrimitiveTriangles, true);
    mesh->SetBoneWeights(skin, 8);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    mesh->SetBindPoses(poses, 2);
    // The order must match the bone indices in the skin: 0 is the shoulder, 1 the elbow.
    mesh->m_BoneNameHashes = {NameHash("Shoulder"), NameHash("Elbow")};
    mesh->m_RootBoneNameHash = NameHash("Shoulder");
    for (uint32_t v = 4; v < 8; ++v)
    {
        BlendShapeVertex lift;
        lift.index = v;
        lift.vertex = Vector3f(0, 0.25f, 0);
        mesh->m_Shapes.vertices.push_back(lift);
    }
    // The 4 equals the number of vertices lifted above, so the two must change together.
    mesh->m_Shapes.shapes.push_back(MeshBlendShape{0, 4, false, false});
    mesh->m_Shapes.channels.push_back(MeshBlendShapeChannel{"Bulge", NameHash("Bulge"), 0, 1});
    mesh->m_Shapes.fullWeights.push_back(100.0f);
    mesh->RecalculateBounds();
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
    // Path IDs follow the table's order, starting at kSampleMeshFirstPathID.
    for (size_t i = 0; i < sizeof(kMeshes) / sizeof(kMeshes[0]); ++i)
    {
        Mesh* mesh = MakeQuad(kMeshes[i].name, kMeshes[i].topology, kMeshes[i].compression);
        file.Add(mesh, kSampleMeshFirstPathID + static_cast<int64_t>(i));
        if (preload != nullptr)
            preload->m_Assets.emplace_back(mesh);
    }
    Mesh* arm = MakeArm();
    file.Add(arm, kArmMeshPathID);
    if (preload != nullptr)
        preload->m_Assets.emplace_back(arm);
}
