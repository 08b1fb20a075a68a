// The mesh's cache of cooked collision meshes: when it cooks, what marks it changed, and that
// each cooked mesh is released once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// True for an exact identity matrix. CookingLog uses it to tell a plain cooking from one given a
// scale, so a matrix with the slightest rounding error is logged as scaled.
bool IsIdentity(const Matrix4x4f& m)
{
    // Elements 0, 5, 10 and 15 are the diagonal whether rows or columns are stored first; the
    // other twelve must be 0.
    for (int i = 0; i < 16; ++i)
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f))
            return false;
    return true;
}

// Records the cooking and releases; handles are addresses inside its own array.
class CookingLog : public IPhysics
{
public:
    void SetRigidbodyState(Object*, const RigidbodyState&) override {}
    void GetRigidbodyState(Object*, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(Object*) override { return Vector3f(0, 0, 0); }
    Vector3f GetGravity() override { return Vector3f(0, 0, 0); }
    void SetCapsuleHeight(Object*, float) override {}
    KovraObject* CreateManagedCollision(const void*) override { return nullptr; }
    int32_t GetColliderMaterialID(Object*) override { return 0; }
    int32_t GetMeshColliderMeshID(Object*) override { return 0; }
    void* CreateMeshFromMesh(Mesh*, bool convex, const Matrix4x4f& m, int flags) override
    {
        // Logged before the failure check, so a failed cooking shows up as well. A matrix other
        // than identity, or nonzero flags, adds " scaled"; a test that expects the bare text
        // therefore also proves that the cache asked with identity and flags 0.
        calls.push_back(std::string(convex ? "cook convex" : "cook triangle") + (IsIdentity(m) && flags == 0 ? "" : " scaled"));
        if (fail)
            return nullptr;
        // The counter moves on success alone, so a handle's index is its place among the
        // successful cookings. After sixteen of them the addresses repeat and the indices no
        // longer tell meshes apart.
        return &handles[next++ % 16];
    }
    void CookMeshToBytes(Mesh*, int, std::vector<uint8_t>&) override {}
    void UpdateClothFromSkin(Object*, void*, void*, void*, void*, bool) override {}
    void ReleaseHeightField(void*) override {}
    void* CreateHeightField(const void*) override { return nullptr; }
    // Subtracting the start of the array turns the address back into its index, so the log says
    // which cooked mesh was released.
    void ReleaseTriangleMesh(void* m) override { calls.push_back("release triangle " + std::to_string(static_cast<char*>(m) - handles)); }
    void ReleaseConvexMesh(void* m) override { calls.push_back("release convex " + std::to_string(static_cast<char*>(m) - handles)); }
    void* CreateMeshFromCookedData(bool, const void*, int32_t) override { return nullptr; }
    void FreeCookedData(void*) override {}

    std::vector<std::string> calls;
    char handles[16] = {};
    int next = 0;
    bool fail = false;
};

class CollisionMeshDataTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetGfxDevice(&device);
        SetIPhysics(&physics);
    }
    void TearDown() override
    {
        // The base tears down first, while the physics and device recorders are still installed,
        // so a release made on the way still has somewhere to go.
        ObjectModelTest::TearDown();
        SetIPhysics(nullptr);
        SetGfxDevice(nullptr);
    }

    // A square in the plane z = 0, cut into two triangles along the diagonal from vertex 0 to
    // vertex 2.
    Mesh* MakeQuad()
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        mesh->SetVertices(positions, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
        return mesh;
    }

    RecordingGfxDevice device;
    CookingLog physics;
};
}  // namespace

TEST_F(CollisionMeshDataTest, UsageFlagsCookAfterLoadTriangleMeshFirst)
{
    Mesh* both = MakeQuad();
    // Usage 6 is bits 2 and 4 together, which asks for both kinds of collision mesh; usage 0 below
    // asks for neither.
    both->m_MeshUsageFlags = 6;
    both->PrepareAfterLoad();
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"cook triangle", "cook convex"}));
    EXPECT_NE(both->GetTriangleCollisionMesh(), nullptr);
    EXPECT_NE(both->GetConvexCollisionMesh(), nullptr);

    physics.calls.clear();
    Mesh* none = MakeQuad();
    none->m_MeshUsageFlags = 0;
    none->PrepareAfterLoad();
    EXPECT_TRUE(physics.calls.empty());
    // GetConvexCollisionMesh just reads the cache and answers null while it is empty.
    // GetCollisionConvexMesh, the same words in another order, cooks on demand.
    EXPECT_EQ(none->GetConvexCollisionMesh(), nullptr);
    // Two requests cook once and answer the same mesh.
    void* convex = none->GetCollisionConvexMesh();
    EXPECT_EQ(none->GetCollisionConvexMesh(), convex);
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"cook convex"}));
}

TEST_F(CollisionMeshDataTest, AGeometryChangeMarksTheCacheOnlyOnceSomethingWasCooked)
{
    Mesh* mesh = MakeQuad();
    const Vector3f moved[4] = {{-2, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh->SetVertices(moved, 4);
    // MakeQuad and this move both changed the geometry, but with nothing cooked there is nothing
    // out of date, so the mark stays clear.
    EXPECT_FALSE(mesh->CollisionNeedsRebuild());
    mesh->GetCollisionTriangleMesh();
    const uint16_t indices[3] = {0, 1, 2};
    // The triangle mesh now exists, so a change of the indices alone is enough to set the mark.
    mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, true);
    EXPECT_TRUE(mesh->CollisionNeedsRebuild());
    mesh->SetVertices(moved, 4);
    EXPECT_TRUE(mesh->CollisionNeedsRebuild()) << "it stays set";
    EXPECT_NE(mesh->GetTriangleCollisionMesh(), nullptr) << "the cooked mesh is kept";
}

TEST_F(CollisionMeshDataTest, CleanupReleasesEachMeshOnceAndALaterRequestCooksAgain)
{
    Mesh* mesh = MakeQuad();
    mesh->GetCollisionConvexMesh();
    mesh->GetCollisionTriangleMesh();
    physics.calls.clear();
    CollisionMeshData& cache = mesh->GetCollisionMeshData();
    cache.Cleanup();
    cache.Cleanup();
    // The convex mesh was cooked first and holds handle 0, the triangle mesh handle 1, yet the
    // triangle mesh is released first. The second Cleanup adds no entry.
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"release triangle 1", "release convex 0"}));

    physics.calls.clear();
    // This cooking takes handle 2. The failed one below takes none, so the convex retry gets
    // handle 3, which is what the destruction at the end releases.
    EXPECT_NE(cache.GetSharedTriangleMesh(*mesh), nullptr);
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"cook triangle"}));

    // A failed cooking answers null and is tried again at the next request.
    physics.calls.clear();
    physics.fail = true;
    EXPECT_EQ(cache.GetSharedConvexMesh(*mesh), nullptr);
    physics.fail = false;
    EXPECT_NE(cache.GetSharedConvexMesh(*mesh), nullptr);
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"cook convex", "cook convex"}));

    // The mesh's destruction releases what is left, once.
    physics.calls.clear();
    DestroyObjectLowLevel(mesh);
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"release triangle 2", "release convex 3"}));
}
