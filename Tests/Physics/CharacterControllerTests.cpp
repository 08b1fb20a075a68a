// Character controllers over the kit: the manager's life with the main scene, the controller
// filter over the layer matrix, the hit report's rule on receivers, and a capsule moved for real
// into a static box.
#include <string>
#include <vector>

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterControllerCallbacks.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Physics/PhysicsTestSupport.h"

using namespace physx;

namespace
{
// It sits at file scope and so outlives each fixture, which is why SetUp puts it back to zero.
int s_HeardHits = 0;

// The component a controller's user data points to; it handles no message.
class TestController : public Palvo::Component
{
    PALVO_DECLARE_CLASS(TestController, Palvo::Component, 143)

public:
    TestController(int32_t label, ObjectCreationMode mode) : Palvo::Component(label, mode) {}
};

// A receiver of "OnControllerColliderHit" beside a controller.
class HitReceiver : public Palvo::Component
{
    PALVO_DECLARE_CLASS(HitReceiver, Palvo::Component, 326)

public:
    HitReceiver(int32_t label, ObjectCreationMode mode) : Palvo::Component(label, mode) {}
    static void OnHit(void*, int, MessageData&) { ++s_HeardHits; }
    // This registration is what sets the class apart from TestController: a component of this
    // class on a controller's game object makes the hit report record that controller's hits.
    static void InitializeClass() { RegisterClassMessage(kClassID, kOnControllerColliderHit, &OnHit, kMessageDataControllerHit); }
};

// Fixture that steps nothing: the tests move controllers directly or hand hits to the report, then
// read what the report gathered. The report and the filter are reached through global accessors,
// so their state has to be cleaned around each test.
class ControllerTest : public PhysicsTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassIDFor<TestController>();
        RegisterClassIDFor<HitReceiver>();
    }

    void SetUp() override
    {
        PhysicsTest::SetUp();
        s_HeardHits = 0;
        MakeManager();
        GetControllerHitReport().ClearHits();
        ASSERT_NE(GetPhysicsSdk(), nullptr);
        PxPhysics& physics = *GetPhysicsSdk();
        // The fixture makes no material of its own. It borrows the first one the SDK holds and
        // never releases it; a count other than 1 ends the set-up here, since each controller
        // description needs a material.
        ASSERT_EQ(physics.getMaterials(&m_Material, 1, 0), 1u);
    }

    void TearDown() override
    {
        // Tests never release their controllers: the purge does it for all of them, while the
        // manager still exists and before the base class tears the physics down. The check covers
        // a test that ends with no manager.
        if (PxControllerManager* manager = GetControllerManager())
            manager->purgeControllers();
        // Records hold pointers to the objects that were hit, so they go before the base
        // tear-down.
        GetControllerHitReport().ClearHits();
        PhysicsTest::TearDown();
    }

    Palvo::GameObject* Make(const char* name, const Vector3f& position, uint32_t layer = 0)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        go->SetLayer(layer);
        go->Activate();
        t->SetWorldPosition(position);
        return go;
    }

    // A capsule controller (radius 0.5, cylinder 1 tall) whose user data is a component on `go`.
    PxController* Controller(Palvo::GameObject* go, const Vector3f& at, bool receiver)
    {
        // A controller knows its game object only through this component in its user data. That
        // link is how a layer given to Make() can decide what the filter answers.
        TestController* component = NewObjectWithInstanceID<TestController>(kMemBaseObject);
        go->AddComponentInternal(component);
        // The receiver is a sibling of the user data component, so finding it means looking at the
        // whole game object.
        if (receiver)
            go->AddComponentInternal(NewObjectWithInstanceID<HitReceiver>(kMemBaseObject));
        PxCapsuleControllerDesc desc;
        desc.position = PxExtendedVec3(at.x, at.y, at.z);
        desc.radius = 0.5f;
        // This is the distance between the two cap centres; with the caps the capsule is 1 + 2 x
        // 0.5 = 2 tall.
        desc.height = 1.0f;
        // The controller keeps up to this gap from what it meets, so the tests allow a stop 0.05
        // short of contact.
        desc.contactOffset = 0.05f;
        desc.material = m_Material;
        desc.reportCallback = &GetControllerHitReport();
        desc.userData = component;
        PxController* controller = GetControllerManager()->createController(desc);
        // A fatal assertion can't be used in a function that returns a value, so callers must
        // check the result for null themselves.
        EXPECT_NE(controller, nullptr);
        return controller;
    }

    // The third argument is the controller against controller filter. The first two, which concern
    // scene shapes, stay null.
    static PxControllerFilters Filters() { return PxControllerFilters(nullptr, nullptr, &GetControllerFilterCallback()); }

    PxMaterial* m_Material = nullptr;
};
}  // namespace

TEST_F(ControllerTest, TheManagerLivesWithTheMainScene)
{
    PxControllerManager* manager = GetControllerManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(&manager->getScene(), GetPhysicsScene());
    // An unload that leaves the scene empty makes a new scene, and the manager is made again for it.
    GetPhysicsManager().ResetEmptyScene();
    // The manager is fetched again because the pointer taken before the reset belonged to the old
    // scene.
    ASSERT_NE(GetControllerManager(), nullptr);
    EXPECT_EQ(&GetControllerManager()->getScene(), GetPhysicsScene());
    EXPECT_EQ(GetControllerManager()->getNbControllers(), 0u);
}

TEST_F(ControllerTest, ControllersOnLayersTheMatrixSeparatesNeverMeet)
{
    // The mover gets the receiver, because hits are reported for the controller that moves; B is
    // just the thing in its way.
    PxController* a = Controller(Make("A", Vector3f(0, 0, 0), 8), Vector3f(0, 0, 0), true);
    PxController* b = Controller(Make("B", Vector3f(3, 0, 0), 9), Vector3f(3, 0, 0), false);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_TRUE(GetControllerFilterCallback().filter(*a, *b));

    // Row 8 without bit 9; no ignore entry anywhere.
    GetPhysicsManager().m_LayerCollisionMatrix[8] &= ~(1u << 9);
    // Changing row 8 alone is enough to separate the pair when A is passed first.
    EXPECT_FALSE(GetControllerFilterCallback().filter(*a, *b));
    // The displacement is taken as it stands, not scaled by the 0.02 s. Going from 0 to 4 leads
    // straight through B at x = 3.
    a->move(PxVec3(4, 0, 0), 0.001f, 0.02f, Filters());
    EXPECT_NEAR(a->getPosition().x, 4.0, 1e-4) << "passed through";
    EXPECT_EQ(GetControllerHitReport().GetHitCount(), 0);

    // Together again: the second controller stops the first and is what it hit.
    GetPhysicsManager().m_LayerCollisionMatrix[8] = 0xFFFFFFFFu;
    // Setting the position sweeps nothing, so A gets back from x = 4 to its start without meeting
    // B on the way.
    a->setPosition(PxExtendedVec3(0, 0, 0));
    a->move(PxVec3(4, 0, 0), 0.001f, 0.02f, Filters());
    // Two radii of 0.5 keep the centres 1 apart, so A can reach 3 - 1 = 2 at most, and may stop up
    // to the contact offset earlier.
    EXPECT_LT(a->getPosition().x, 2.0 + 1e-3);
    EXPECT_GT(a->getPosition().x, 2.0 - 0.05 - 1e-3);
    ASSERT_EQ(GetControllerHitReport().GetHitCount(), 1);
    EXPECT_EQ(GetControllerHitReport().GetHits()[0].objectHit, b->getUserData());
}

TEST_F(ControllerTest, OnlyHitsOfAReceiversControllerAreRecorded)
{
    PxController* mover = Controller(Make("Mover", Vector3f(0, 0, 0)), Vector3f(0, 0, 0), false);
    ASSERT_NE(mover, nullptr);
    // Hits are filled in by hand and passed straight to the report, so its rule is tested without
    // any sweep.
    PxControllerShapeHit hit;
    hit.controller = mover;
    hit.length = 1.0f;
    GetControllerHitReport().onShapeHit(hit);
    EXPECT_EQ(GetControllerHitReport().GetHitCount(), 0) << "no receiver of the message";

    PxController* listening = Controller(Make("Listening", Vector3f(0, 5, 0)), Vector3f(0, 5, 0), true);
    ASSERT_NE(listening, nullptr);
    PxControllerObstacleHit obstacle;
    obstacle.controller = listening;
    // This controller does have a receiver, so the zero below comes from the kind of hit.
    GetControllerHitReport().onObstacleHit(obstacle);
    EXPECT_EQ(GetControllerHitReport().GetHitCount(), 0) << "obstacle hits are never recorded";
    // The hit is the same one that was ignored above; with just the controller changed, the
    // receiver alone explains the new outcome.
    hit.controller = listening;
    for (int i = 0; i < 3; ++i)
        GetControllerHitReport().onShapeHit(hit);
    ASSERT_EQ(GetControllerHitReport().GetHitCount(), 3) << "the array grows";
    EXPECT_EQ(GetControllerHitReport().GetHits()[2].objectHit, nullptr);
    EXPECT_EQ(GetControllerHitReport().GetHits()[2].length, 1.0f);
}

TEST_F(ControllerTest, ACapsuleMovedIntoABoxStopsThereAndRecordsOneShapeHit)
{
    // The box's near face at x = 1.5: 1 m from the capsule's side at x = 0.5.
    Palvo::GameObject* wall = Make("Wall", Vector3f(2.0f, 0.0f, 0.0f));
    BoxCollider* box = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
    box->m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    wall->AddComponentInternal(box);

    PxController* controller = Controller(Make("Walker", Vector3f(0, 0, 0)), Vector3f(0, 0, 0), true);
    ASSERT_NE(controller, nullptr);
    // A move of 2 is asked for where 1 is free. The result must equal the side flag exactly, so a
    // contact above or below would fail the test too.
    const PxU32 sides = controller->move(PxVec3(2, 0, 0), 0.001f, 0.02f, Filters());
    EXPECT_EQ(sides, PxU32(PxControllerCollisionFlag::eCOLLISION_SIDES));
    // The centre can come no nearer than the face at 1.5 less the radius 0.5.
    EXPECT_LE(controller->getPosition().x, 1.0 + 1e-4);
    EXPECT_GE(controller->getPosition().x, 1.0 - 0.05 - 1e-3) << "within the contact offset";
    // A controller moves just by the displacement it is given, with no gravity added, so y stays
    // exactly 0.
    EXPECT_EQ(controller->getPosition().y, 0.0);

    ASSERT_EQ(GetControllerHitReport().GetHitCount(), 1);
    const ControllerColliderHitRecord& hit = GetControllerHitReport().GetHits()[0];
    // For a shape the record names the collider component, where for another controller it names
    // the user data.
    EXPECT_EQ(hit.objectHit, box);
    // The normal points from the box back towards the capsule.
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, 0.0f, 1e-4f);
    EXPECT_EQ(hit.direction.x, 1.0f);
    EXPECT_EQ(hit.direction.y, 0.0f);
    EXPECT_EQ(hit.direction.z, 0.0f);
    // Direction and length describe the move that was asked for: 2, although the capsule covered
    // only about 1.
    EXPECT_EQ(hit.length, 2.0f);
    EXPECT_NEAR(hit.point.x, 1.5f, 1e-3f);
    EXPECT_TRUE(Errors().empty());
}
