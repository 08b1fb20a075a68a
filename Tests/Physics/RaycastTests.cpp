// The scene queries through the registered raycast interface: rays from inside colliders, layers,
// the trigger rule, mesh faces, many hits, endless rays, bad input and segment intersection.
#include <cmath>
#include <limits>
#include <set>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysXRaycast.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Physics/PhysicsTestSupport.h"

using namespace physx;

namespace
{
// Bit n of a mask admits layer n, so 32 set bits let through the layers 0 to 31.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Registers a recording device and a physics module that live inside the fixture itself, so both
// are known to the engine by address. They have to be unregistered before the fixture is
// destroyed.
class RaycastTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        SetGfxDevice(&device);
        SetIPhysics(&module);
        // The manager comes last, once the device and the module can be found through their global
        // getters.
        manager = MakeManager();
    }

    void TearDown() override
    {
        // The base tear-down runs while the device and the module are still registered. The
        // globals are cleared after it, since they point at members that die with the fixture.
        PhysicsTest::TearDown();
        SetIPhysics(nullptr);
        SetGfxDevice(nullptr);
    }

    // The Transform joins before the object is activated, and the position is written after that.
    // The layer is an index and not a mask: layer 31 answers to mask 0x80000000.
    Palvo::GameObject* MakeObject(const char* name, const Vector3f& position, int layer = 0)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        go->SetLayer(static_cast<uint32_t>(layer));
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        go->Activate();
        t->SetWorldPosition(position);
        return go;
    }

    // The size is left at its default, a unit cube: a box at z 5 spans 4.5 to 5.5, which is where
    // the expected distances come from. The trigger flag is set before the collider joins the
    // object, so it is attached as a trigger from the start.
    BoxCollider* AddBox(Palvo::GameObject* go, bool trigger = false)
    {
        BoxCollider* box = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
        box->SetIsTrigger(trigger);
        go->AddComponentInternal(box);
        return box;
    }

    // A unit quad in the plane z = 0, from four shared corners and the caller's triangle list.
    // With the order 0, 1, 2 the front face looks towards -z, so rays have to come from negative z
    // to hit it.
    MeshCollider* AddMesh(Palvo::GameObject* go, const std::vector<uint16_t>& indices)
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        mesh->SetVertices(positions, 4);
        mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, true);
        MeshCollider* c = NewObjectWithInstanceID<MeshCollider>(kMemBaseObject);
        // The mesh is assigned before the collider joins the object, so the shape can be built at
        // that moment; a test asks for it straight after this helper returns.
        c->m_Mesh = PPtr<Mesh>(mesh);
        go->AddComponentInternal(c);
        return c;
    }

    static IRaycast& Queries() { return *GetIRaycast(); }

    // Clears the hit first, so values left by an earlier cast can't pass for a new result. The
    // default interaction 0 follows the manager's own trigger setting.
    static bool Cast(const Vector3f& origin, const Vector3f& direction, RaycastHit& hit, uint32_t mask = kAllLayers, int triggers = 0,
                     float distance = 100.0f)
    {
        hit = RaycastHit{};
        return Queries().Raycast(Ray(origin, direction), hit, distance, mask, triggers);
    }

    // Returns a fresh array for each query. The trigger interaction is fixed at 0 here, so the
    // trigger test calls RaycastAll itself.
    static dynamic_array<RaycastHit> CastAll(const Vector3f& origin, const Vector3f& direction, float distance = 100.0f, uint32_t mask = kAllLayers)
    {
        dynamic_array<RaycastHit> hits;
        Queries().RaycastAll(Ray(origin, direction), hits, distance, mask, 0);
        return hits;
    }

    RecordingGfxDevice device;
    PhysicsModule module;
    // Kept so that a test can change the manager's query settings between casts.
    PhysicsManager* manager = nullptr;
};

TEST_F(RaycastTest, TheInterfaceIsRegisteredWithTheWorld)
{
    ASSERT_NE(GetIRaycast(), nullptr);
    // The fixture registers no raycast interface by hand, so finding this class shows that it came
    // with the rest of the set-up.
    EXPECT_NE(dynamic_cast<PhysXRaycast*>(GetIRaycast()), nullptr);
}

// The origin lies in the middle of the first box, which spans z -0.5 to 0.5, so the ray would
// leave through its far face at 0.5. That exit is no hit, and the first face met is the second
// box's at 5 - 0.5 = 4.5.
TEST_F(RaycastTest, ARayStartingInsideABoxSkipsItAndHitsTheBoxBehind)
{
    BoxCollider* inside = AddBox(MakeObject("Inside", Vector3f(0, 0, 0)));
    BoxCollider* behind = AddBox(MakeObject("Behind", Vector3f(0, 0, 5)));
    RaycastHit hit;
    ASSERT_TRUE(Cast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), hit));
    EXPECT_EQ(hit.collider, behind);
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    EXPECT_FLOAT_EQ(hit.point.z, 4.5f);
    EXPECT_EQ(hit.normal, Vector3f(0, 0, -1));
    // A box has no triangles to name: the face is -1 and the coordinates stay zero.
    EXPECT_EQ(hit.faceID, -1);
    EXPECT_EQ(hit.uv, Vector2f(0, 0));
    EXPECT_EQ(Queries().GetHitGameObject(hit), behind->GetGameObjectPtr());

    // The query for all hits keeps the same rule and leaves out the box around the origin.
    const dynamic_array<RaycastHit> all = CastAll(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].collider, behind);
    // From outside both are met.
    EXPECT_EQ(CastAll(Vector3f(0, 0, -5), Vector3f(0, 0, 1)).size(), 2u);
    // From z -5 the first box is met from outside, at -0.5, which is again 4.5 away.
    ASSERT_TRUE(Cast(Vector3f(0, 0, -5), Vector3f(0, 0, 1), hit));
    EXPECT_EQ(hit.collider, inside);
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    // Too short to reach.
    EXPECT_FALSE(Cast(Vector3f(0, 0, -5), Vector3f(0, 0, 1), hit, kAllLayers, 0, 4.0f));
}

TEST_F(RaycastTest, TheLayerMaskDecides)
{
    AddBox(MakeObject("Low", Vector3f(0, 0, 5)));
    BoxCollider* high = AddBox(MakeObject("High", Vector3f(3, 0, 5), 31));
    RaycastHit hit;
    // A mask of 0 admits no layer, so even the box straight ahead is missed, by the single query
    // and by the one for all hits.
    EXPECT_FALSE(Cast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), hit, 0));
    EXPECT_EQ(CastAll(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, 0).size(), 0u);
    EXPECT_TRUE(Cast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), hit, 1));
    // This mask holds each bit but 31, so the box on layer 31 is refused. The next cast has bit 31
    // alone, the sign bit of a signed integer, and must find it.
    EXPECT_FALSE(Cast(Vector3f(3, 0, 0), Vector3f(0, 0, 1), hit, 0x7FFFFFFFu));
    ASSERT_TRUE(Cast(Vector3f(3, 0, 0), Vector3f(0, 0, 1), hit, 0x80000000u));
    EXPECT_EQ(hit.collider, high);
}

// Interaction 0 follows the manager's setting, 1 leaves triggers out and 2 takes them in whatever
// the setting says. The table crosses these with both settings.
TEST_F(RaycastTest, TriggerInteraction)
{
    BoxCollider* gate = AddBox(MakeObject("Gate", Vector3f(0, 0, 5)), true);
    ASSERT_TRUE(gate->GetIsTrigger());
    struct Case
    {
        bool settings;
        int interaction;
        bool hits;
    };
    const Case cases[] = {
        {true, 0, true}, {false, 0, false}, {true, 1, false}, {false, 1, false}, {true, 2, true}, {false, 2, true},
        // Values the managed callers never pass act as 0.
        {false, 7, false}, {true, -1, true},
    };
    for (const Case& c : cases)
    {
        // The setting is written before each pair of queries because it is read when a query runs.
        // The manager is made anew for each test, so nothing has to be put back.
        manager->m_QueriesHitTriggers = c.settings;
        RaycastHit hit;
        EXPECT_EQ(Cast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), hit, kAllLayers, c.interaction), c.hits) << c.settings << " " << c.interaction;
        // The query for all hits takes its own path to the filter, so it is held to the same
        // table.
        dynamic_array<RaycastHit> all;
        Queries().RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), all, 100.0f, kAllLayers, c.interaction);
        EXPECT_EQ(all.size(), c.hits ? 1u : 0u) << c.settings << " " << c.interaction;
    }
}

// The coordinates weigh the second and third corner of the triangle hit: point = A + u (B - A) + v
// (C - A). The tests work from corner 0, at (-0.5, -0.5), which is the first corner of both
// triangles.
TEST_F(RaycastTest, MeshHitsReportTheTriangleBeforeCookingAndItsBarycentricCoordinates)
{
    MeshCollider* quad = AddMesh(MakeObject("Quad", Vector3f(0, 0, 0)), {0, 1, 2, 0, 2, 3});
    ASSERT_NE(quad->GetShape(), nullptr);
    // (-0.25, 0.25) lies in the second triangle (0, 2, 3): (0.25, 0.75) = u (1, 1) + v (0, 1).
    RaycastHit hit;
    ASSERT_TRUE(Cast(Vector3f(-0.25f, 0.25f, -5), Vector3f(0, 0, 1), hit));
    EXPECT_EQ(hit.collider, quad);
    EXPECT_EQ(hit.faceID, 1);
    // The x part gives u = 0.25 at once, and the y part 0.75 = u + v leaves v = 0.5.
    EXPECT_FLOAT_EQ(hit.uv.x, 0.25f);
    EXPECT_FLOAT_EQ(hit.uv.y, 0.5f);
    EXPECT_FLOAT_EQ(hit.distance, 5.0f);
    EXPECT_EQ(hit.normal, Vector3f(0, 0, -1));
    // The first triangle (0, 1, 2) at (0.25, -0.25): (0.75, 0.25) = u (1, 0) + v (1, 1).
    ASSERT_TRUE(Cast(Vector3f(0.25f, -0.25f, -5), Vector3f(0, 0, 1), hit));
    EXPECT_EQ(hit.faceID, 0);
    // Here y gives v = 0.25, and x gives 0.75 = u + v, so u = 0.5.
    EXPECT_FLOAT_EQ(hit.uv.x, 0.5f);
    EXPECT_FLOAT_EQ(hit.uv.y, 0.25f);
    // The back face is not reported.
    EXPECT_FALSE(Cast(Vector3f(-0.25f, 0.25f, 5), Vector3f(0, 0, -1), hit));

    // A degenerate first triangle is dropped by cooking: the hit names the mesh's own index.
    AddMesh(MakeObject("Holed", Vector3f(5, 0, 0)), {0, 0, 1, 0, 1, 2, 0, 2, 3});
    // 4.75 is 0.25 left of this quad's centre, the same spot as in the first cast. The triangle
    // (0, 2, 3) is number 2 in the mesh's list but would be number 1 once the empty one is
    // dropped, so 2 shows that the index is mapped back.
    ASSERT_TRUE(Cast(Vector3f(4.75f, 0.25f, -5), Vector3f(0, 0, 1), hit));
    EXPECT_EQ(hit.faceID, 2);
    EXPECT_FLOAT_EQ(hit.uv.x, 0.25f);
    EXPECT_FLOAT_EQ(hit.uv.y, 0.5f);
}

TEST_F(RaycastTest, RaycastAllThroughTwoHundredBoxesReportsEveryOneInTheKitsOrder)
{
    // The colliders are held as a set, since this first check is about which boxes are reported
    // and not in what order.
    std::set<const Collider*> boxes;
    for (int i = 0; i < 200; ++i)
        boxes.insert(AddBox(MakeObject("Box", Vector3f(2.0f * static_cast<float>(i), 0, 0))));
    // The boxes stand 2 apart with gaps of 1 between them, so the ray enters each one from
    // outside. The last is centred at 398 and is met 402.5 from the origin.
    const dynamic_array<RaycastHit> all = CastAll(Vector3f(-5, 0, 0), Vector3f(1, 0, 0), std::numeric_limits<float>::infinity());
    ASSERT_EQ(all.size(), 200u);
    std::set<const Collider*> seen;
    for (const RaycastHit& hit : all)
    {
        // With 200 hits counted above, a set equal to the boxes also rules out a box that was
        // reported twice while another was left out.
        seen.insert(hit.collider);
        // Box i spans 2i - 0.5 to 2i + 0.5.
        const float x = hit.collider->GetBounds().m_Center.x;
        EXPECT_FLOAT_EQ(hit.distance, x - 0.5f + 5.0f);
        EXPECT_FLOAT_EQ(hit.point.x, x - 0.5f);
    }
    EXPECT_EQ(seen, boxes);

    // The order is the kit's own, kept across its batches of 128.
    struct Recorder : PxRaycastCallback
    {
        // The buffer holds 128 hits, so the 200 touches can't arrive in one call.
        Recorder() : PxRaycastCallback(buffer, 128) {}
        // Appends each batch in the order given. Returning true lets the query go on; false would
        // end it after the first batch.
        bool processTouches(const PxRaycastHit* hits, PxU32 count) override
        {
            for (PxU32 i = 0; i < count; ++i)
                order.push_back(static_cast<const Collider*>(hits[i].shape->userData));
            return true;
        }
        PxRaycastHit buffer[128];
        std::vector<const Collider*> order;
    } recorder;
    // The prefilter flag makes the scene ask the filter below about each shape; without it the
    // filter would not be called.
    const PxQueryFilterData touches(PxFilterData(), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER);
    // Touch hits let the ray pass on to what lies behind, where a blocking hit would end it at the
    // first box.
    CastFilter filter(PxQueryHitType::eTOUCH, kAllLayers, true);
    // The same ray as above, put straight to the scene. A length of 1000 is enough, as the last
    // face is 402.5 away.
    GetPhysicsScene()->raycast(PxVec3(-5, 0, 0), PxVec3(1, 0, 0), 1000.0f, recorder, PxHitFlag::eDEFAULT, touches, &filter);
    ASSERT_EQ(recorder.order.size(), 200u);
    for (size_t i = 0; i < 200; ++i)
        EXPECT_EQ(all[i].collider, recorder.order[i]) << i;
}

TEST_F(RaycastTest, AnEndlessRayFindsAColliderAMillionUnitsAway)
{
    BoxCollider* far = AddBox(MakeObject("Far", Vector3f(0, 0, 1e6f)));
    RaycastHit hit;
    ASSERT_TRUE(Cast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), hit, kAllLayers, 0, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(hit.collider, far);
    // Exact comparison works here: floats just below a million are 0.0625 apart, so 999999.5 can
    // be represented.
    EXPECT_EQ(hit.distance, 999999.5f);
    EXPECT_EQ(CastAll(Vector3f(0, 0, 0), Vector3f(0, 0, 1), std::numeric_limits<float>::infinity()).size(), 1u);
}

TEST_F(RaycastTest, AHitWithoutAColliderHasNoGameObject)
{
    RaycastHit hit{};
    EXPECT_EQ(Queries().GetHitGameObject(hit), nullptr);
}

TEST_F(RaycastTest, BadRaysHitNothingWithOneErrorAtMost)
{
    AddBox(MakeObject("Crate", Vector3f(0, 0, 5)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One fault in each ray: an origin that is not a number, an infinite origin, the same two for
    // the direction, and a direction of length zero, which can't be normalised.
    const Ray rays[] = {
        Ray(Vector3f(nan, 0, 0), Vector3f(0, 0, 1)), Ray(Vector3f(0, inf, 0), Vector3f(0, 0, 1)), Ray(Vector3f(0, 0, 0), Vector3f(0, nan, 1)),
        Ray(Vector3f(0, 0, 0), Vector3f(0, 0, inf)), Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 0)),
    };
    for (const Ray& ray : rays)
    {
        // Cleared for each ray, so the count below belongs to this ray's two queries. It is an
        // upper limit: refusing a ray without a message passes too.
        PhysicsLog().clear();
        RaycastHit hit{};
        EXPECT_FALSE(Queries().Raycast(ray, hit, 100.0f, kAllLayers, 0));
        dynamic_array<RaycastHit> all;
        Queries().RaycastAll(ray, all, 100.0f, kAllLayers, 0);
        EXPECT_EQ(all.size(), 0u);
        EXPECT_LE(Errors().size(), 2u) << "one for each of the two queries";
    }
    PhysicsLog().clear();
    RaycastHit hit{};
    // The ray is good and the distance is not a number. Such a value makes each ordered comparison
    // false, so a plain test for a distance of zero or less would let it through.
    EXPECT_FALSE(Queries().Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), hit, nan, kAllLayers, 0));
    EXPECT_LE(Errors().size(), 1u);
}

TEST_F(RaycastTest, IntersectSegments)
{
    BoxCollider* crate = AddBox(MakeObject("Crate", Vector3f(0, 0, 5)));
    AddBox(MakeObject("Gate", Vector3f(3, 0, 5)), true);
    // The third segment also starts inside the crate, but it is about a millionth long. It stays
    // out even when zero distances are accepted, which shows that its length alone rules it out.
    RaycastSegment segments[] = {
        {99, Vector3f(0, 0, 0), Vector3f(0, 0, 10)},          // through the crate
        {0, Vector3f(3, 0, 0), Vector3f(3, 0, 10)},           // through the trigger only
        {0, Vector3f(0, 0, 4.6f), Vector3f(0, 0, 4.6f + 1e-6f)},  // too short
        {0, Vector3f(0, 0, 5), Vector3f(0, 0, 8)},            // starts inside the crate
    };
    SegmentHit hits[4] = {};
    // A limit of zero or less gives no hits, although the first segment crosses the crate.
    EXPECT_EQ(Queries().IntersectSegments(segments, 4, hits, kAllLayers, true, 0, 2, false), 0);
    EXPECT_EQ(Queries().IntersectSegments(segments, 4, hits, kAllLayers, true, -3, 2, false), 0);

    ASSERT_EQ(Queries().IntersectSegments(segments, 4, hits, kAllLayers, true, 8, 2, false), 1) << "triggers never hit, even with 2";
    // Hits are packed from the front of the array in segment order. The first segment enters the
    // crate at 5 - 0.5 = 4.5.
    EXPECT_EQ(hits[0].point, Vector3f(0, 0, 4.5f));
    EXPECT_EQ(hits[0].normal, Vector3f(0, 0, -1));
    EXPECT_EQ(hits[0].colliderInstanceID, crate->GetInstanceID());
    EXPECT_EQ(hits[0].bodyInstanceID, crate->GetInstanceID()) << "without a body, the collider's own";

    // With the accept-zero-distance flag the segment that starts inside counts at its start.
    ASSERT_EQ(Queries().IntersectSegments(segments, 4, hits, kAllLayers, true, 8, 2, true), 2);
    // The second entry belongs to the fourth segment, as the two between leave no gap. So an index
    // into the hits is not an index into the segments.
    EXPECT_EQ(hits[1].point, Vector3f(0, 0, 5));
    EXPECT_EQ(hits[1].colliderInstanceID, crate->GetInstanceID());

    EXPECT_EQ(Queries().IntersectSegments(segments, 4, hits, 0, true, 8, 2, false), 0) << "layer mask 0";
}

// The kit's convex sweep: the first contact of a moving sphere, and 0 for one that starts inside.
TEST_F(RaycastTest, ASweptSphereStopsAtTheFirstBoxItMeets)
{
    BoxCollider* crate = AddBox(MakeObject("Crate", Vector3f(0, 0, 5)));
    PxSweepBuffer buffer;
    ASSERT_TRUE(GetPhysicsScene()->sweep(PxSphereGeometry(0.5f), PxTransform(PxVec3(0, 0, 0)), PxVec3(0, 0, 1), 100.0f, buffer));
    ASSERT_TRUE(buffer.hasBlock);
    EXPECT_EQ(buffer.block.shape, crate->GetShape());
    // The face at z 4.5 less the radius.
    EXPECT_NEAR(buffer.block.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(buffer.block.normal.z, -1.0f, 1e-3f);
    // At z 4.8 the sphere already overlaps the crate, which begins at 4.5. The sweep still reports
    // a hit, with distance 0.
    ASSERT_TRUE(GetPhysicsScene()->sweep(PxSphereGeometry(0.5f), PxTransform(PxVec3(0, 0, 4.8f)), PxVec3(0, 0, 1), 100.0f, buffer));
    EXPECT_EQ(buffer.block.distance, 0.0f);
    // At x 3 the sphere covers 2.5 to 3.5 while the crate ends at 0.5, so it passes by.
    EXPECT_FALSE(GetPhysicsScene()->sweep(PxSphereGeometry(0.5f), PxTransform(PxVec3(3, 0, 0)), PxVec3(0, 0, 1), 100.0f, buffer));
}

// A shape that is only a height field: the candidate collection must take it whatever the rules.
class HeightFieldShape : public PxShape
{
public:
    // The type is what marks this shape as a height field. The geometry getters all refuse, so
    // code that asks for another kind of geometry gets nothing.
    PxGeometryType::Enum getGeometryType() const override { return PxGeometryType::eHEIGHTFIELD; }
    bool getBoxGeometry(PxBoxGeometry&) const override { return false; }
    bool getSphereGeometry(PxSphereGeometry&) const override { return false; }
    bool getCapsuleGeometry(PxCapsuleGeometry&) const override { return false; }
    bool getConvexMeshGeometry(PxConvexMeshGeometry&) const override { return false; }
    bool getTriangleMeshGeometry(PxTriangleMeshGeometry&) const override { return false; }
    bool setGeometry(const PxGeometry&) override { return false; }
    PxBounds3 getWorldBounds() const override { return PxBounds3{}; }
    void setRestOffset(PxReal) override {}
    PxReal getRestOffset() const override { return 0; }
    void setLocalPose(const PxTransform&) override {}
    PxTransform getLocalPose() const override { return PxTransform(); }
    void setSimulationFilterData(const PxFilterData&) override {}
    PxFilterData getSimulationFilterData() const override { return PxFilterData(); }
    void setQueryFilterData(const PxFilterData&) override {}
    // Layer 5, a trigger: the cast filter would refuse it for mask 1 without triggers.
    PxFilterData getQueryFilterData() const override { return PxFilterData(5, 0, 0, 0); }
    void setFlag(PxShapeFlag::Enum, bool) override {}
    PxU32 getFlags() const override { return PxShapeFlag::eTRIGGER_SHAPE; }
    void setContactOffset(PxReal) override {}
    PxReal getContactOffset() const override { return 0; }
    void setMaterial(PxMaterial&) override {}
    PxMaterial* getMaterial() const override { return nullptr; }
    // There is no actor behind this shape, so the test below hands the collector a box's actor in
    // its place.
    PxRigidActor* getActor() const override { return nullptr; }
};

// Boxes keep the order in which they were offered and height fields come after them, last offered
// first. When space runs out a box gives way before a height field does.
TEST_F(RaycastTest, BroadphaseCandidatesPutHeightFieldsAtTheEnd)
{
    BoxCollider* a = AddBox(MakeObject("A", Vector3f(0, 0, 0)));
    BoxCollider* b = AddBox(MakeObject("B", Vector3f(2, 0, 0)));
    BoxCollider* c = AddBox(MakeObject("C", Vector3f(4, 0, 0)));
    HeightFieldShape terrain[2];
    PxHitFlags flags = 0;
    struct Case
    {
        int capacity;
        std::vector<const void*> expected;
    };
    // Offered are A, terrain 0, B, C, terrain 1. With 4 places the two height fields leave room
    // for A and B, so C is lost; with 1 place the first height field offered keeps it.
    const Case cases[] = {
        {8, {a->GetShape(), b->GetShape(), c->GetShape(), &terrain[1], &terrain[0]}},
        // Both lists do not fit: the height fields take the last places.
        {4, {a->GetShape(), b->GetShape(), &terrain[1], &terrain[0]}},
        {2, {&terrain[1], &terrain[0]}},
        {1, {&terrain[0]}},
    };
    for (const Case& test : cases)
    {
        std::vector<BroadphaseCandidate> out(static_cast<size_t>(test.capacity));
        // Mask 1 without triggers admits the boxes on layer 0. The terrain, on layer 5 and flagged
        // as a trigger, fails both rules and has to be taken all the same.
        CollectBroadphaseTerrain collector(1u, false, out.data(), test.capacity);
        // The two kinds are offered mixed, so the grouping in the result has to be the collector's
        // work.
        const PxShape* offered[] = {a->GetShape(), &terrain[0], b->GetShape(), c->GetShape(), &terrain[1]};
        for (const PxShape* shape : offered)
            EXPECT_EQ(collector.preFilter(PxFilterData(), shape, shape->getActor() != nullptr ? shape->getActor() : a->GetShape()->getActor(), flags),
                      PxQueryHitType::eNONE);
        // Called after the last shape: it returns how many entries at the front of the array are
        // valid.
        const int count = collector.Finish();
        std::vector<const void*> got;
        for (int i = 0; i < count; ++i)
            got.push_back(out[static_cast<size_t>(i)].shape);
        EXPECT_EQ(got, test.expected) << test.capacity;
    }
}
}  // namespace
