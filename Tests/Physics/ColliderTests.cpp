// The collider base and the box collider over the kit: the shape's life cycle, its flags and
// filter words, the ignore list, poses and bounds, the box's sizes and stored forms, and the
// capsule rules.
#include <cmath>
#include <limits>

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/Physics/PhysicsTestSupport.h"

using namespace physx;

namespace
{
// A component whose kind asks for the value-2 message bit only.
class MaskComponent : public Palvo::Component
{
    PALVO_DECLARE_CLASS(MaskComponent, Palvo::Component, 319)

public:
    MaskComponent(int32_t label, ObjectCreationMode mode) : Palvo::Component(label, mode) {}
    // A fixed answer with no state behind it: adding one of these to a game object is enough to
    // change which contact reports its colliders ask for.
    int GetMessageMask() const override { return 2; }
};

// Fixture that puts real game objects and box colliders into the physics scene. The tests hold raw
// pointers and release nothing themselves, apart from the one that destroys a collider on purpose.
class ColliderTest : public PhysicsTest
{
protected:
    // MaskComponent exists only in this test program, so its class has to be registered before
    // NewObjectWithInstanceID can be used on it.
    void RegisterTestClasses() override { RegisterClassIDFor<MaskComponent>(); }

    void SetUp() override
    {
        PhysicsTest::SetUp();
        // Made after the base set-up. The tests read the default contact offset and the ignore
        // decision from this manager.
        MakeManager();
    }

    // Builds a game object whose Transform is in place before anything else is attached. The
    // position is applied last and in world space, so it is the final one whatever pose the parent
    // has.
    Palvo::GameObject* MakeObject(const char* name, const Vector3f& position, Transform* parent = nullptr, bool active = true)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        if (parent != nullptr)
            t->SetParent(parent);
        if (active)
            go->Activate();
        t->SetWorldPosition(position);
        return go;
    }

    // The cast and the dereference are unchecked: the object must already own a Transform, as
    // those from MakeObject do.
    static Transform& TransformOf(Palvo::GameObject* go) { return *static_cast<Transform*>(go->FindTransform()); }

    // Size and trigger state are written before the component is added, because adding it to an
    // active object creates the shape at once. The shape is therefore born with these values and
    // no later update is involved.
    BoxCollider* AddBox(Palvo::GameObject* go, const Vector3f& size = Vector3f(1.0f, 1.0f, 1.0f), bool trigger = false)
    {
        BoxCollider* box = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
        box->m_Size = size;
        box->SetIsTrigger(trigger);
        go->AddComponentInternal(box);
        return box;
    }

    // Counts the static actors of the whole scene, so a test that compares the number must account
    // for each static collider it has made.
    static int StaticActors() { return static_cast<int>(GetPhysicsScene()->getNbActors(PxActorTypeFlag::eRIGID_STATIC)); }

    // Keeps the four lowest PhysX shape flags: simulation 1, scene query 2, trigger 4 and
    // visualisation 8. The collider must have a shape, since the pointer is not checked.
    static PxU32 ShapeFlags(const Collider* c) { return c->GetShape()->getFlags() & 0xF; }
};
}  // namespace

// A shape needs two things at once, an enabled collider and an active game object. The test takes
// them away in turn and counts the scene's static actors to see that nothing is left over or made
// twice.
TEST_F(ColliderTest, EnablingAndActivationDecideWhetherTheShapeExists)
{
    Palvo::GameObject* go = MakeObject("Crate", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider* box = AddBox(go);
    ASSERT_NE(box->GetShape(), nullptr);
    // The back pointer is how code that is handed a PxShape finds the collider it belongs to.
    EXPECT_EQ(box->GetShape()->userData, box);
    EXPECT_EQ(box->GetShape()->getActor()->userData, nullptr) << "an own static actor carries no body";
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
    EXPECT_EQ(StaticActors(), 1);
    EXPECT_EQ(box->GetShape()->getRestOffset(), 0.0f);
    // PhysX wants the contact offset above the rest offset, so with a rest offset of 0 the
    // manager's default has to be positive.
    EXPECT_EQ(box->GetShape()->getContactOffset(), GetPhysicsManager().GetDefaultContactOffset());

    box->SetEnabled(false);
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_EQ(StaticActors(), 0) << "the own actor goes with the shape";
    // Disabling again finds no shape and no actor, and must not try to release them a second time.
    box->SetEnabled(false);
    EXPECT_EQ(StaticActors(), 0);

    // The collider is already disabled here, so both conditions are off. Enabling it restores only
    // one of them, and the shape has to wait for Activate.
    go->Deactivate(kDefaultAwakeFromLoad);
    box->SetEnabled(true);
    EXPECT_EQ(box->GetShape(), nullptr) << "inactive game objects get no shape";
    go->Activate();
    ASSERT_NE(box->GetShape(), nullptr) << "activation's load step creates it";
    // Kept to compare addresses: a redundant SetEnabled(true) must leave this very shape in place,
    // not build a replacement.
    PxShape* first = box->GetShape();
    box->SetEnabled(true);
    EXPECT_EQ(box->GetShape(), first) << "the same value twice does nothing";
    EXPECT_EQ(StaticActors(), 1);
}

// Word 0 holds the layer in its low byte with the report bits above it, bit 0 of word 2 marks a
// static actor, and words 1 and 3 carry the collider's address, which FromFilterData turns back
// into a pointer.
TEST_F(ColliderTest, ShapeFlagsAndFilterWordsFollowTriggerLayerAndMessageMask)
{
    Palvo::GameObject* go = MakeObject("Crate", Vector3f(0.0f, 0.0f, 0.0f));
    // Set before the box is added, so the first filter words must already carry layer 5 without a
    // LayersChanged call.
    go->SetLayer(5);
    BoxCollider* box = AddBox(go);
    // Static non-trigger: simulation, scene query, visualisation.
    EXPECT_EQ(ShapeFlags(box), 1u | 2u | 8u);
    PxFilterData simulation = box->GetShape()->getSimulationFilterData();
    PxFilterData query = box->GetShape()->getQueryFilterData();
    EXPECT_EQ(simulation.word0, 5u);
    EXPECT_EQ(simulation.word2, 1u) << "a static actor";
    EXPECT_EQ(query.word2, 0u);
    EXPECT_EQ(Collider::FromFilterData(simulation), box);
    EXPECT_EQ(Collider::FromFilterData(query), box);

    // Becoming a trigger swaps bit 1 for bit 4, so the flags go from 11 to 14. PhysX does not
    // accept a shape that is both simulated and a trigger, so the old flag has to be cleared
    // before the new one is set.
    box->SetIsTrigger(true);
    EXPECT_EQ(ShapeFlags(box), 2u | 4u | 8u);
    box->SetIsTrigger(false);
    EXPECT_EQ(ShapeFlags(box), 1u | 2u | 8u);

    // A component asking for the value-2 bit only: touch found, lost and contact points, no persist.
    go->AddComponentInternal(NewObjectWithInstanceID<MaskComponent>(kMemBaseObject));
    // 0x21400 sets bits 10, 12 and 17, all clear of the low byte, so layer 5 gives 0x21405. The
    // shape already existed, which means that adding a component must refresh the words of
    // colliders beside it.
    EXPECT_EQ(box->GetShape()->getSimulationFilterData().word0, 0x21400u + 5u);

    // A layer change keeps word 2 and the report bits, and rewrites the address words.
    PxFilterData stale = box->GetShape()->getSimulationFilterData();
    // Wiping both address words cuts the way back to the collider, and the extra bit in word 2 is
    // one the collider did not put there. After the layer change the address must be back and that
    // bit must still be set.
    stale.word1 = stale.word3 = 0;
    stale.word2 |= 4;
    // The getter returns a copy, so the edits reach the shape only through this call.
    box->GetShape()->setSimulationFilterData(stale);
    go->SetLayer(9);
    box->LayersChanged();
    simulation = box->GetShape()->getSimulationFilterData();
    EXPECT_EQ(simulation.word0, 0x21400u + 9u);
    EXPECT_EQ(simulation.word2, 1u | 4u);
    EXPECT_EQ(Collider::FromFilterData(simulation), box);
    // Masked to the low byte, so only the layer is compared and whatever else the query word holds
    // is left open.
    EXPECT_EQ(box->GetShape()->getQueryFilterData().word0 & 0xFF, 9u);

    // A trigger created as one.
    BoxCollider* gate = AddBox(MakeObject("Gate", Vector3f(5.0f, 0.0f, 0.0f)), Vector3f(1.0f, 1.0f, 1.0f), true);
    // Being created as a trigger must lead to the same 14 as switching an existing shape over.
    EXPECT_EQ(ShapeFlags(gate), 2u | 4u | 8u);
}

// Three boxes at one point, with a ignoring b and c. Deactivating a has to clear its own list and
// also its entry in the two lists of colliders that stay active.
TEST_F(ColliderTest, DeactivationEmptiesTheIgnoreListsBothWaysAndTheManagerReadsThem)
{
    BoxCollider* a = AddBox(MakeObject("A", Vector3f(0.0f, 0.0f, 0.0f)));
    BoxCollider* b = AddBox(MakeObject("B", Vector3f(0.0f, 0.0f, 0.0f)));
    BoxCollider* c = AddBox(MakeObject("C", Vector3f(0.0f, 0.0f, 0.0f)));
    a->SetIgnoring(*b, true);
    a->SetIgnoring(*c, true);
    // This pair and the next were already recorded from a's side. Naming them again from the other
    // end must do no harm.
    b->SetIgnoring(*a, true);
    c->SetIgnoring(*a, true);
    EXPECT_TRUE(a->IsIgnoring(b));
    // The list keeps its entries in order, so an insertion has to find its place and not simply
    // append.
    EXPECT_TRUE(std::is_sorted(a->GetIgnoreList().begin(), a->GetIgnoreList().end()));
    // The manager is given nothing but filter words, so it has to recover both colliders from the
    // address words. Asking with b first shows that the order of the pair does not matter.
    EXPECT_TRUE(GetPhysicsManager().GetIgnoreCollision(b->GetShape()->getSimulationFilterData(), a->GetShape()->getSimulationFilterData()));
    // Both ignore a, but that does not make b and c ignore each other.
    EXPECT_FALSE(GetPhysicsManager().GetIgnoreCollision(b->GetShape()->getSimulationFilterData(), c->GetShape()->getSimulationFilterData()));

    a->GetGameObject().Deactivate(kDefaultAwakeFromLoad);
    EXPECT_EQ(a->GetShape(), nullptr);
    EXPECT_TRUE(a->GetIgnoreList().empty());
    EXPECT_FALSE(b->IsIgnoring(a));
    EXPECT_FALSE(c->IsIgnoring(a));
}

TEST_F(ColliderTest, AnIgnoreEntryIsMutualSoAColliderThatGoesLeavesNoneBehind)
{
    BoxCollider* a = AddBox(MakeObject("A", Vector3f(0.0f, 0.0f, 0.0f)));
    BoxCollider* b = AddBox(MakeObject("B", Vector3f(0.0f, 0.0f, 0.0f)));
    // The only call made. The entry that b holds for a is written by SetIgnoring itself, and b
    // needs it later to know whose list to leave.
    a->SetIgnoring(*b, true);
    EXPECT_TRUE(b->IsIgnoring(a));
    // Destroyed first, the ignored one takes itself out of the other's list.
    DestroyObjectLowLevel(b);
    // The pointer b is dead by now, so the check goes through a alone. An entry left here would
    // refer to a destroyed collider.
    EXPECT_TRUE(a->GetIgnoreList().empty());
}

TEST_F(ColliderTest, AMovedStaticColliderFollowsItsTransformAndAnInfinitePoseIsRefusedWithThePath)
{
    Palvo::GameObject* go = MakeObject("Crate", Vector3f(1.0f, 2.0f, 3.0f));
    BoxCollider* box = AddBox(go, Vector3f(2.0f, 4.0f, 6.0f));
    // Extents are half sizes: a size of (2, 4, 6) at scale 1 gives (1, 2, 3) around the object's
    // position.
    AABB bounds = box->GetBounds();
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 2.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 3.0f);
    // The test runs no simulation step before reading the bounds again, so the move has to reach
    // the static actor at once.
    TransformOf(go).SetWorldPosition(Vector3f(-4.0f, 0.0f, 0.0f));
    bounds = box->GetBounds();
    EXPECT_FLOAT_EQ(bounds.m_Center.x, -4.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 2.0f);
    // The centre is an offset in the object's space: 10 on top of the Transform's y of 0 gives 10.
    box->SetCenter(Vector3f(0.0f, 10.0f, 0.0f));
    EXPECT_FLOAT_EQ(box->GetBounds().m_Center.y, 10.0f) << "the centre moves the static actor";

    // Without a shape: the Transform's position and no extent.
    box->SetEnabled(false);
    EXPECT_EQ(box->GetBounds().m_Center, Vector3f(-4.0f, 0.0f, 0.0f));
    EXPECT_EQ(box->GetBounds().m_Extent, Vector3f(0.0f, 0.0f, 0.0f));

    Palvo::GameObject* world = MakeObject("World", Vector3f(0.0f, 0.0f, 0.0f));
    Palvo::GameObject* lost = MakeObject("Lost", Vector3f(0.0f, 0.0f, 0.0f), &TransformOf(world));
    BoxCollider* far = AddBox(lost);
    // Cleared before the move, so anything the move itself reports is in the log too. That is why
    // only the last error is compared below.
    PhysicsLog().clear();
    TransformOf(lost).SetLocalPosition(Vector3f(std::numeric_limits<float>::infinity(), 0.0f, 0.0f));
    Matrix4x4f relative;
    // The failure comes back as false along with a report, so a caller must test the result before
    // it uses the matrix.
    EXPECT_FALSE(far->ComputePoseRelativeToBody(TransformOf(world), relative));
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(),
              "Infinity or NaN floating point numbers appear when calculating the transform matrix for a Collider. Scene hierarchy path "
              "\"World/Lost\"");
    EXPECT_EQ(PhysicsLog().back().instanceID, far->GetInstanceID());
}

TEST_F(ColliderTest, BoxHalfExtentsAreAbsoluteAndNeverBelowTheFloatEpsilon)
{
    BoxCollider* flat = AddBox(MakeObject("Flat", Vector3f(0.0f, 0.0f, 0.0f)), Vector3f(2.0f, 0.0f, 4.0f));
    // Half of (2, 0, 4) is (1, 0, 2), and the 0 is raised to the float epsilon because PhysX takes
    // only positive half extents for a box.
    EXPECT_EQ(flat->GetHalfExtents(), Vector3f(1.0f, 1.1920929e-7f, 2.0f));
    AABB bounds = flat->GetBounds();
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 1.1920929e-7f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 2.0f);

    Palvo::GameObject* go = MakeObject("Mirrored", Vector3f(0.0f, 0.0f, 0.0f));
    // Scaled before the box is added. The x half extent would come out as -1, which PhysX refuses,
    // so the sign must be dropped for a shape to exist at all.
    TransformOf(go).SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    BoxCollider* mirrored = AddBox(go, Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(mirrored->GetHalfExtents(), Vector3f(1.0f, 1.0f, 1.0f));
    ASSERT_NE(mirrored->GetShape(), nullptr);

    // A scale change rewrites the geometry in place.
    PxShape* shape = mirrored->GetShape();
    TransformOf(go).SetLocalScale(Vector3f(3.0f, 1.0f, 1.0f));
    EXPECT_EQ(mirrored->GetShape(), shape);
    PxBoxGeometry geometry;
    ASSERT_TRUE(shape->getBoxGeometry(geometry));
    // Size 2 times scale 3, halved, is 3.
    EXPECT_FLOAT_EQ(geometry.halfExtents.x, 3.0f);
    // Read back through the pointer taken before both changes, so SetSize too has to keep the
    // shape. Size 8 at scale 1 gives 4.
    mirrored->SetSize(Vector3f(1.0f, 1.0f, 8.0f));
    ASSERT_TRUE(shape->getBoxGeometry(geometry));
    EXPECT_FLOAT_EQ(geometry.halfExtents.z, 4.0f);
}

TEST_F(ColliderTest, BoxColliderBytesAndTheOldExtentsRecord)
{
    // Never attached to a game object and given no material, so both references are stored as 0.
    BoxCollider* box = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
    box->m_Size = Vector3f(1.0f, 2.0f, 4.0f);
    box->m_Center = Vector3f(0.5f, 0.0f, -1.0f);
    box->SetIsTrigger(true);
    // m_GameObject, m_Material, m_IsTrigger, m_Enabled, align, m_Size, m_Center.
    const Bytes bytes = ByteFixture()
                            .Ref(0)
                            .Ref(0)
                            .Bool(true)
                            .Bool(true)
                            .Align()
                            .Float(1.0f).Float(2.0f).Float(4.0f)
                            .Float(0.5f).Float(0.0f).Float(-1.0f)
                            .bytes;
    EXPECT_EQ(WriteObject(*box), bytes);

    BoxCollider* read = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
    // A second object reads the same bytes, so a field written and read in a different order would
    // show up here.
    ReadObjectStreamed(*read, bytes);
    EXPECT_EQ(read->m_Size, Vector3f(1.0f, 2.0f, 4.0f));
    EXPECT_EQ(read->m_Center, Vector3f(0.5f, 0.0f, -1.0f));
    EXPECT_TRUE(read->GetIsTrigger());

    const TypeTree tree = TreeOf(*box);
    EXPECT_EQ(tree[FindNode(tree, "m_Enabled")].metaFlags & 0x101u, 0x101u);
    // Names and types belong to the stored form: renaming a member changes how older data is
    // matched, as the version 1 case below shows.
    EXPECT_EQ(tree[FindNode(tree, "m_Size")].type, "Vector3f");
    EXPECT_EQ(tree[FindNode(tree, "m_Material")].type, "PPtr<PhysicMaterial>");

    // Version 1 stored half the size as "m_Extents".
    TypeTree version1 = tree;
    // Only the version and one name differ from today's tree, so the layout stays the same and the
    // result depends on the conversion alone.
    version1[0].version = 1;
    version1[FindNode(version1, "m_Size")].name = "m_Extents";
    const Bytes old = ByteFixture()
                          .Ref(0)
                          .Ref(0)
                          .Bool(false)
                          .Bool(true)
                          .Align()
                          .Float(0.5f).Float(1.0f).Float(2.0f)
                          .Float(0.0f).Float(0.0f).Float(0.0f)
                          .bytes;
    BoxCollider* older = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
    ReadObjectAgainstTree(*older, version1, old);
    // The stored halves (0.5, 1, 2) must be doubled on reading. Without the version check the box
    // would load at half its size.
    EXPECT_EQ(older->m_Size, Vector3f(1.0f, 2.0f, 4.0f));
}

TEST_F(ColliderTest, CapsuleRules)
{
    Palvo::GameObject* go = MakeObject("Pill", Vector3f(0.0f, 0.0f, 0.0f));
    CapsuleData capsule;
    capsule.radius = 0.5f;
    capsule.height = 1.0f;
    capsule.direction = 1;
    CapsuleShapeSize size = CapsuleGeometry(capsule, TransformOf(go), 1.0f);
    EXPECT_EQ(size.radius, 0.5f);
    // 1 - 2 * 0.5 leaves no cylinder, and the result is held at a small positive length, as a
    // capsule of zero length is not valid in PhysX.
    EXPECT_EQ(size.cylinder, 1e-5f) << "height minus twice the radius is 0";

    // Scale across the axis widens the radius, along it lengthens the cylinder.
    TransformOf(go).SetLocalScale(Vector3f(2.0f, -3.0f, 1.0f));
    capsule.height = 4.0f;
    size = CapsuleGeometry(capsule, TransformOf(go), 1.0f);
    // The axis is Y, so the radius takes the larger of the x and z scales: 0.5 * 2 = 1.
    EXPECT_EQ(size.radius, 1.0f);
    // The sign of the axis scale is dropped: 4 * 3 = 12, less twice the radius of 1, leaves 10.
    EXPECT_EQ(size.cylinder, 10.0f);

    struct Row
    {
        int direction;
        Quaternionf rotation;
    };
    // PhysX lays a capsule along X, so direction 0 needs no turn, 1 turns by -90 degrees about Z,
    // and 2 by 90 degrees about Y.
    const Row rows[] = {{0, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)},
                        {1, Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f)},
                        {2, Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f)}};
    for (const Row& row : rows)
    {
        const Quaternionf q = CapsuleDirectionRotation(row.direction);
        // Compared as vectors so that a failure prints all four components. The match is exact, so
        // a different rounding of the constants fails too.
        EXPECT_EQ((std::vector<float>{q.x, q.y, q.z, q.w}), (std::vector<float>{row.rotation.x, row.rotation.y, row.rotation.z, row.rotation.w}))
            << row.direction;
    }
    // Direction Y turns the kit's X axis onto Y.
    TransformOf(go).SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    TransformOf(go).SetWorldPosition(Vector3f(1.0f, 0.0f, 0.0f));
    capsule.center = Vector3f(0.0f, 2.0f, 0.0f);
    const Matrix4x4f m = CapsuleWorldMatrix(capsule, TransformOf(go));
    EXPECT_EQ(m.GetPosition(), Vector3f(1.0f, 2.0f, 0.0f));
    // The turn takes X to negative Y. A capsule is the same from both ends, so the sign does not
    // alter the shape.
    EXPECT_NEAR(m.GetAxisX().y, -1.0f, 1e-6f);
}
