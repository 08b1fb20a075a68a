// Mesh colliders over the kit: shared and own cooked meshes, the refused concave trigger and its
// warning at the next step, rescaling that cannot be applied, mesh messages and the stored form.
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/Physics/PhysicsTestSupport.h"

using namespace physx;

namespace
{
// Fixture with one quad mesh that the colliders share. The recording device and the physics module
// are members installed as globals, so they must stay installed for as long as meshes and
// colliders may call them.
class MeshColliderTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // Device and module are set before the manager and the mesh are made, so both are in place
        // for the first vertex upload and the first collider.
        SetGfxDevice(&device);
        SetIPhysics(&module);
        MakeManager();
        quad = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        quad->SetName("Quad");
        // A unit square centred on the origin, so its half size is 0.5 on x and y. The expected
        // bounds and vertex positions below are worked out from these numbers.
        const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        quad->SetVertices(positions, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        quad->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
    }

    void TearDown() override
    {
        // The base goes first, while device and module are still installed. The globals are then
        // cleared because they point at members that die with the fixture.
        PhysicsTest::TearDown();
        SetIPhysics(nullptr);
        SetGfxDevice(nullptr);
    }

    Palvo::GameObject* MakeObject(const char* name, Transform* parent = nullptr)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        if (parent != nullptr)
            t->SetParent(parent);
        go->Activate();
        return go;
    }

    static Transform& TransformOf(Palvo::GameObject* go) { return *static_cast<Transform*>(go->FindTransform()); }

    // Convexity and mesh are written straight to the fields before the component is added, since
    // adding it builds the shape. A scale meant for that first shape has to be on the Transform
    // before this call.
    MeshCollider* AddMeshCollider(Palvo::GameObject* go, bool convex)
    {
        MeshCollider* c = NewObjectWithInstanceID<MeshCollider>(kMemBaseObject);
        c->m_Convex = convex;
        c->m_Mesh = PPtr<Mesh>(quad);
        go->AddComponentInternal(c);
        return c;
    }

    // Gives the PhysX mesh behind the shape as a bare address, for identity checks. The first
    // query returns false when the shape is not a triangle mesh, and the convex one is then tried.
    // The collider must have a shape.
    static void* MeshOf(const MeshCollider* c)
    {
        PxTriangleMeshGeometry triangles;
        if (c->GetShape()->getTriangleMeshGeometry(triangles))
            return triangles.triangleMesh;
        PxConvexMeshGeometry convex;
        c->GetShape()->getConvexMeshGeometry(convex);
        return convex.convexMesh;
    }

    RecordingGfxDevice device;
    PhysicsModule module;
    Mesh* quad = nullptr;
};
}  // namespace

TEST_F(MeshColliderTest, AtItsOwnScaleAColliderSharesTheMeshsCookedMeshes)
{
    MeshCollider* wall = AddMeshCollider(MakeObject("Wall"), false);
    ASSERT_NE(wall->GetShape(), nullptr);
    EXPECT_EQ(wall->GetShape()->getGeometryType(), PxGeometryType::eTRIANGLEMESH);
    EXPECT_EQ(wall->GetShape()->getFlags() & 0xF, 1u | 2u | 8u) << "a static concave mesh simulates";
    EXPECT_TRUE(wall->UsesSharedMesh());
    EXPECT_EQ(MeshOf(wall), quad->GetTriangleCollisionMesh());
    // The module answers with the engine mesh's ID, not with anything from the cooked mesh.
    EXPECT_EQ(module.GetMeshColliderMeshID(wall), quad->GetInstanceID());

    // A uniform scale is the shape's; the mesh is still the shared one.
    Palvo::GameObject* big = MakeObject("Big");
    TransformOf(big).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    MeshCollider* hull = AddMeshCollider(big, true);
    MeshCollider* other = AddMeshCollider(MakeObject("Other"), true);
    EXPECT_EQ(MeshOf(hull), MeshOf(other));
    EXPECT_EQ(MeshOf(hull), quad->GetConvexCollisionMesh());
    // Two hulls at different scales, yet one cooked convex mesh: the factor 2 sits in the shape's
    // geometry, checked just below.
    EXPECT_EQ(GetPhysicsSdk()->getNbConvexMeshes(), 1u);
    PxConvexMeshGeometry geometry;
    ASSERT_TRUE(hull->GetShape()->getConvexMeshGeometry(geometry));
    EXPECT_EQ(geometry.scale.scale.x, 2.0f);
    // Half the quad's height times the scale: 0.5 * 2 = 1.
    EXPECT_FLOAT_EQ(hull->GetBounds().m_Extent.y, 1.0f);
}

// Sharing needs a scale the shape can carry and a mesh unchanged since it was cooked. Each half of
// the test breaks one of these and looks for a mesh cooked for that collider alone.
TEST_F(MeshColliderTest, AMirroredScaleOrAnEditedMeshCooksAMeshOfTheCollidersOwn)
{
    Palvo::GameObject* go = MakeObject("Mirror");
    TransformOf(go).SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    MeshCollider* mirrored = AddMeshCollider(go, false);
    ASSERT_NE(mirrored->GetShape(), nullptr);
    EXPECT_FALSE(mirrored->UsesSharedMesh());
    PxTriangleMeshGeometry geometry;
    ASSERT_TRUE(mirrored->GetShape()->getTriangleMeshGeometry(geometry));
    EXPECT_EQ(geometry.scale.scale.x, 1.0f) << "the scale is baked into the positions";
    // Vertex 1 is at x = 0.5 in the quad, and -1 times that is -0.5. With a scale left on the
    // geometry as well, it would be applied twice.
    EXPECT_EQ(geometry.triangleMesh->getVertices()[1].x, -0.5f);
    // The negative scale reverses the winding.
    EXPECT_EQ((std::vector<uint32_t>(geometry.triangleMesh->getTriangles(), geometry.triangleMesh->getTriangles() + 6)),
              (std::vector<uint32_t>{0, 2, 1, 0, 3, 2}));
    // The own mesh goes with the shape.
    const PxU32 before = GetPhysicsSdk()->getNbTriangleMeshes();
    // The collider owns this mesh, so disabling it has to release the mesh along with the shape,
    // and the count drops by exactly one. A shared mesh would have to stay.
    mirrored->SetEnabled(false);
    EXPECT_EQ(GetPhysicsSdk()->getNbTriangleMeshes(), before - 1);

    // After an edit of a cooked mesh, colliders no longer share it.
    MeshCollider* first = AddMeshCollider(MakeObject("First"), false);
    EXPECT_TRUE(first->UsesSharedMesh());
    const Vector3f moved[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    quad->SetVertices(moved, 4);
    // The edit reaches a collider that already has its shape and marks its mesh as out of date.
    EXPECT_TRUE(first->IsMeshDirty());
    MeshCollider* later = AddMeshCollider(MakeObject("Later"), false);
    EXPECT_FALSE(later->UsesSharedMesh());
    ASSERT_TRUE(later->GetShape()->getTriangleMeshGeometry(geometry));
    // The new positions put vertex 0 at x = -1, where the mesh cooked before the edit had -0.5.
    // This shows that the collider cooked current data.
    EXPECT_EQ(geometry.triangleMesh->getVertices()[0].x, -1.0f);
}

TEST_F(MeshColliderTest, AConcaveTriggerGetsNoShapeAndItsWarningOnceAtTheNextStep)
{
    // m_GameObject, m_Material, m_IsTrigger, m_Enabled, align, m_Convex, align, m_Mesh.
    const Bytes bytes = ByteFixture().Ref(0).Ref(0).Bool(true).Bool(true).Align().Bool(false).Align().Ref(quad->GetInstanceID()).bytes;
    MeshCollider* gate = NewObjectWithInstanceID<MeshCollider>(kMemBaseObject);
    // The concave trigger has to come from stored data, because SetIsTrigger refuses the
    // combination, as the end of this test shows.
    ReadObjectStreamed(*gate, bytes);
    // Loading keeps the unsupported pair of flags as stored, so saving the object again gives the
    // same bytes.
    EXPECT_EQ(WriteObject(*gate), bytes);
    EXPECT_TRUE(gate->GetIsTrigger());
    EXPECT_EQ(gate->GetMeshID(), quad->GetInstanceID());

    // Three levels deep, so the warning has to name the whole path and not only the object itself.
    Palvo::GameObject* world = MakeObject("World");
    Palvo::GameObject* props = MakeObject("Props", &TransformOf(world));
    Palvo::GameObject* go = MakeObject("Gate", &TransformOf(props));
    PhysicsLog().clear();
    go->AddComponentInternal(gate);
    EXPECT_EQ(gate->GetShape(), nullptr);
    EXPECT_TRUE(PhysicsLog().empty()) << "the warning waits for the step";
    // A move retries the shape: the warning is still queued once.
    TransformOf(go).SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));

    // The first step sends the queued warning. The second shows that the queue was emptied and
    // nothing is reported again.
    GetPhysicsManager().StepFixed();
    GetPhysicsManager().StepFixed();
    EXPECT_EQ(Errors(), std::vector<std::string>{"Non-convex MeshCollider cannot be used as a trigger in Palvo 5.\nIf you want to use this "
                                                 "mesh as a trigger you have to make the MeshCollider convex. Scene hierarchy path "
                                                 "\"World/Props/Gate\", Mesh asset path \"\" Mesh name \"Quad\""});
    EXPECT_EQ(PhysicsLog().back().instanceID, gate->GetInstanceID());

    // A convex trigger cannot be made concave, nor a concave collider a trigger.
    MeshCollider* hull = AddMeshCollider(MakeObject("Hull"), true);
    hull->SetIsTrigger(true);
    // Convex, so the trigger flag is accepted and the shape stays: 2 + 4 + 8, with simulation off.
    EXPECT_EQ(hull->GetShape()->getFlags() & 0xF, 2u | 4u | 8u);
    PhysicsLog().clear();
    hull->SetConvex(false);
    EXPECT_TRUE(hull->GetConvex());
    MeshCollider* solid = AddMeshCollider(MakeObject("Solid"), false);
    solid->SetIsTrigger(true);
    EXPECT_FALSE(solid->GetIsTrigger());
    // One error per refused call, reported at once and without a step. In both cases the old value
    // stays, so the pair never becomes concave and trigger.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Triggers on concave MeshColliders are not supported",
                                                  "Triggers on concave MeshColliders are not supported"}));
}

TEST_F(MeshColliderTest, AZeroScaleAxisKeepsTheGeometryAndAMeshDeletionReleasesTheShape)
{
    Palvo::GameObject* go = MakeObject("Flat");
    MeshCollider* c = AddMeshCollider(go, true);
    ASSERT_NE(c->GetShape(), nullptr);
    // Taken before the scale changes, to show that the refused request did not swap the mesh.
    void* before = MeshOf(c);
    PhysicsLog().clear();
    // PhysX cannot use a mesh scale with a zero axis. The whole request is dropped, so the shape
    // keeps both its mesh and its former scale of 1.
    TransformOf(go).SetLocalScale(Vector3f(1.0f, 0.0f, 1.0f));
    ASSERT_FALSE(PhysicsLog().empty());
    EXPECT_EQ(PhysicsLog().back().message, "Setting scale failed, ignoring request. Please check all scaling axes are non-zero.");
    PxConvexMeshGeometry geometry;
    ASSERT_TRUE(c->GetShape()->getConvexMeshGeometry(geometry));
    EXPECT_EQ(geometry.convexMesh, before);
    EXPECT_EQ(geometry.scale.scale.y, 1.0f);

    // The mesh's deletion message releases the shape.
    DestroyObjectLowLevel(quad);
    // The fixture's pointer is cleared because the mesh behind it is gone.
    quad = nullptr;
    EXPECT_EQ(c->GetShape(), nullptr);
    // Neither the collider nor the deleted mesh may keep the cooked hull alive.
    EXPECT_EQ(GetPhysicsSdk()->getNbConvexMeshes(), 0u);
}
