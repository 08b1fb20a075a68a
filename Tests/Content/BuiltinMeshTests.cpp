// The primitive shapes' meshes of the engine's resource file: their file IDs, sizes, vertex
// counts, and that every vertex has a normal and uv0 and every triangle faces the way its
// normals do (clockwise seen from that side, as the cube's faces are).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Mesh/Mesh.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
class BuiltinMeshTest : public ObjectModelTest
{
};

Vector3f NormalAt(const Mesh& mesh, uint32_t vertex)
{
    const float* n = reinterpret_cast<const float*>(mesh.GetVertexData().GetChannelPointer(kShaderChannelNormal, vertex));
    return Vector3f(n[0], n[1], n[2]);
}
}  // namespace

TEST_F(BuiltinMeshTest, ThePrimitiveMeshesHaveTheirSizeNormalsUVsAndOutwardTriangles)
{
    RecipeOptions options;
    options.without = {"Shader", "Texture2D", "Material"};
    RecipeFile file = BuildBuiltinResources(options);
    std::map<int64_t, Mesh*> meshes;
    for (const RecipeFile::Entry& entry : file.objects)
        if (entry.object->GetClassID() == Mesh::kClassID)
            meshes[entry.pathID] = static_cast<Mesh*>(entry.object);

    const struct
    {
        int64_t fileID;
        const char* name;
        uint32_t vertices, triangles;
        Vector3f center, extent;
    } cases[] = {
        {10202, "Cube", 24, 12, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
        // 17 rings of 25 (the seam twice); the two pole bands lose one triangle per segment.
        {10207, "New-Sphere", 17 * 25, 24 * 14 * 2 + 24 * 2, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
        // Two half spheres of 9 rings each.
        {10208, "New-Capsule", 18 * 25, 24 * 15 * 2 + 24 * 2, {0, 0, 0}, {0.5f, 1.0f, 0.5f}},
        // The wall's two rings of 25, then each cap's centre and 24 rim vertices.
        {10206, "New-Cylinder", 2 * 25 + 2 * 25, 24 * 2 + 24 * 2, {0, 0, 0}, {0.5f, 1.0f, 0.5f}},
        {10209, "New-Plane", 11 * 11, 10 * 10 * 2, {0, 0, 0}, {5.0f, 0.0f, 5.0f}},
        {10210, "New-Quad", 4, 2, {0, 0, 0}, {0.5f, 0.5f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(meshes.count(c.fileID), 1u);
        const Mesh& mesh = *meshes[c.fileID];
        EXPECT_STREQ(mesh.GetName(), c.name);
        EXPECT_TRUE(mesh.GetIsReadable());
        ASSERT_EQ(mesh.GetVertexCount(), c.vertices);
        const uint32_t channels = mesh.GetChannelMask();
        EXPECT_NE(channels & (1u << kShaderChannelNormal), 0u);
        EXPECT_NE(channels & (1u << kShaderChannelTexCoord0), 0u);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(mesh.GetLocalAABB().m_Center[axis], c.center[axis], 1e-5f) << axis;
            EXPECT_NEAR(mesh.GetLocalAABB().m_Extent[axis], c.extent[axis], 1e-5f) << axis;
        }

        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.GetVertices(positions.data());
        std::vector<float> uv(mesh.GetVertexCount() * 2);
        mesh.GetUVs(0, uv.data(), 2);
        for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        {
            const Vector3f n = NormalAt(mesh, v);
            EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-5f) << v;
            EXPECT_TRUE(uv[v * 2] >= 0.0f && uv[v * 2] <= 1.0f && uv[v * 2 + 1] >= 0.0f && uv[v * 2 + 1] <= 1.0f) << v;
        }
        std::vector<uint32_t> triangles;
        mesh.GetTriangles(triangles);
        ASSERT_EQ(triangles.size(), c.triangles * 3);
        int inward = 0;
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const Vector3f a = positions[triangles[t]], b = positions[triangles[t + 1]], d = positions[triangles[t + 2]];
            const Vector3f ab = b - a, ad = d - a;
            const Vector3f cross(ab.y * ad.z - ab.z * ad.y, ab.z * ad.x - ab.x * ad.z, ab.x * ad.y - ab.y * ad.x);
            const Vector3f n = NormalAt(mesh, triangles[t]) + NormalAt(mesh, triangles[t + 1]) + NormalAt(mesh, triangles[t + 2]);
            inward += cross.x * n.x + cross.y * n.y + cross.z * n.z > 0.0f ? 0 : 1;
        }
        EXPECT_EQ(inward, 0);
    }
    // The quad faces -z, the plane +y.
    EXPECT_FLOAT_EQ(NormalAt(*meshes[10210], 0).z, -1.0f);
    EXPECT_FLOAT_EQ(NormalAt(*meshes[10209], 0).y, 1.0f);
    for (const RecipeFile::Entry& entry : file.objects)
        DestroyObjectLowLevel(entry.object);
}
