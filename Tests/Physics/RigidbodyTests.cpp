// Bodies over the kit with the body and joint classes registered: the body operations and their
// refusals, colliders on bodies, interpolation, the fixed step for real, and the delivery of
// collision, trigger and joint-break messages to the game objects involved.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysXRaycast.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Physics/PhysicsTestSupport.h"

using namespace physx;

namespace
{
// What the listeners heard: "<object> <message> <parameter>".
std::vector<std::string>& Heard()
{
    // A local static is built on first use, and the handlers and the tests share this one list.
    static std::vector<std::string> heard;
    return heard;
}

// Kept apart from the other messages, because notices about rebuilt colliders would upset the
// tests that compare the whole list of contact messages.
std::vector<std::string>& Recreated()
{
    static std::vector<std::string> heard;
    return heard;
}

// Copies of the records, in the order of arrival. Taking the heard lines does not empty this list,
// so a test that needs a fresh one clears it.
std::vector<PhysicsCollisionRecord> s_Records;
// The mask for the next listener to be made. Creation passes a label and a mode and nothing else,
// so the constructor picks the mask up from here.
int s_ListenerMask;
// When set, a listener answers a joint break by asking for the joint's destruction.
bool s_DestroyJointOnBreak;

// Records the physics messages its game object receives; its mask is the test's to choose.
class ContactListener : public Palvo::Component
{
    PALVO_DECLARE_CLASS(ContactListener, Palvo::Component, 303)

public:
    // The mask is copied here, so later changes to the static leave listeners that already exist
    // alone.
    ContactListener(int32_t label, ObjectCreationMode mode) : Palvo::Component(label, mode), m_Mask(s_ListenerMask) {}
    // In these tests value 1 asks for collision stay, 0x20 for velocity changes and 0x200 for
    // trigger stay. Enter and exit messages arrive with a mask of 0 as well.
    int GetMessageMask() const override { return m_Mask; }

    static void Collision(void* receiver, const char* what, MessageData& data)
    {
        const PhysicsCollisionRecord& record = *static_cast<const PhysicsCollisionRecord*>(data.data);
        // The record is copied because the message carries just a pointer to it. Its side tells
        // which of the two colliders the receiver stands on.
        s_Records.push_back(record);
        Heard().push_back(Name(receiver) + " " + what + " side " + std::to_string(record.side));
    }
    static void Trigger(void* receiver, const char* what, MessageData& data)
    {
        // The payload is the other collider, so a line reads receiver, message, other object:
        // "Gate OnTriggerEnter Part" was heard by the gate.
        Heard().push_back(Name(receiver) + " " + what + " " + static_cast<Object*>(const_cast<void*>(data.data))->GetName());
    }
    static std::string Name(void* receiver) { return static_cast<Palvo::Component*>(receiver)->GetGameObject().GetName(); }
    static void OnEnter(void* r, int, MessageData& d) { Collision(r, "OnCollisionEnter", d); }
    static void OnExit(void* r, int, MessageData& d) { Collision(r, "OnCollisionExit", d); }
    static void OnStay(void* r, int, MessageData& d) { Collision(r, "OnCollisionStay", d); }
    static void OnTriggerEnter(void* r, int, MessageData& d) { Trigger(r, "OnTriggerEnter", d); }
    static void OnTriggerExit(void* r, int, MessageData& d) { Trigger(r, "OnTriggerExit", d); }
    static void OnTriggerStay(void* r, int, MessageData& d) { Trigger(r, "OnTriggerStay", d); }
    static void OnJointBreak(void* r, int, MessageData& d)
    {
        char force[32];
        // One decimal is enough, as the joint test reads the number back and compares it with the
        // break force.
        std::snprintf(force, sizeof(force), "%.1f", static_cast<double>(*static_cast<const float*>(d.data)));
        Heard().push_back(Name(r) + " OnJointBreak " + force);
        // The request is queued and not carried out inside the handler, so it is still waiting
        // when the break itself destroys the joint. The joint test counts on that overlap.
        if (s_DestroyJointOnBreak)
        {
            Palvo::GameObject& go = static_cast<Palvo::Component*>(r)->GetGameObject();
            // What a script may do: destroy it later.
            DestroyObjectDelayed(go.FindComponentOfExactClass(Joint::kClassID), 0.0f);
        }
    }
    static void OnVelocity(void* r, int, MessageData& d)
    {
        const Vector3f& v = *static_cast<const Vector3f*>(d.data);
        char text[64];
        // Two decimals of the vertical part: one step of free fall gives -9.81 * 0.02 = -0.1962,
        // heard as "-0.20".
        std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(v.y));
        Heard().push_back(Name(r) + " OnDidVelocityChange " + text);
    }
    static void OnRecreate(void* r, int, MessageData&) { Recreated().push_back(Name(r) + " ForceRecreateCollider"); }
    // The last argument names the payload a message carries. It has to agree with the cast in the
    // handler, since the handlers read the data through an untyped pointer; 0 stands for a message
    // whose data is not read.
    static void InitializeClass()
    {
        RegisterClassMessage(kClassID, kOnCollisionEnter, &OnEnter, kMessageDataCollision);
        RegisterClassMessage(kClassID, kOnCollisionExit, &OnExit, kMessageDataCollision);
        RegisterClassMessage(kClassID, kOnCollisionStay, &OnStay, kMessageDataCollision);
        RegisterClassMessage(kClassID, kOnTriggerEnter, &OnTriggerEnter, Collider::kClassID);
        RegisterClassMessage(kClassID, kOnTriggerExit, &OnTriggerExit, Collider::kClassID);
        RegisterClassMessage(kClassID, kOnTriggerStay, &OnTriggerStay, Collider::kClassID);
        RegisterClassMessage(kClassID, kOnJointBreak, &OnJointBreak, kMessageDataFloat);
        RegisterClassMessage(kClassID, kOnDidVelocityChange, &OnVelocity, kMessageDataVelocityChange);
        RegisterClassMessage(kClassID, kForceRecreateCollider, &OnRecreate, 0);
    }

private:
    int m_Mask;
};

// Builds small scenes from bodies, boxes and listeners, steps the physics by hand and compares the
// lines heard. The numbers rest on a fixed step of 0.02 s and gravity of 9.81.
class BodyTest : public PhysicsTest
{
protected:
    // Bodies, joints and the listener join the engine's classes here, so that the helpers can
    // create them by type.
    void RegisterTestClasses() override
    {
        RegisterClassIDFor<Rigidbody>();
        RegisterClassIDFor<Joint>();
        RegisterClassIDFor<ContactListener>();
    }

    void SetUp() override
    {
        PhysicsTest::SetUp();
        // These lists and switches are globals that outlive a test, so each test starts by
        // emptying them.
        Heard().clear();
        Recreated().clear();
        s_Records.clear();
        s_ListenerMask = 0;
        s_DestroyJointOnBreak = false;
        // The time manager is in its slot before the physics manager is made and before anything
        // is stepped.
        TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        SetManagerByIndex(kTimeManager, time);
        MakeManager();
        // The module in use before is remembered and put back in the tear-down, because the one
        // set here is a member of the fixture.
        m_SavedModule = GetIPhysics();
        SetIPhysics(&m_Module);
    }
    void TearDown() override
    {
        SetIPhysics(m_SavedModule);
        // Bodies go first, while the game objects their colliders stand on still live.
        std::vector<int32_t> ids;
        // The ids are gathered first and looked up one by one, so destroying objects does not
        // disturb the walk. The null check covers an object that went together with an earlier
        // one.
        CollectAllLiveInstanceIDs(ids);
        for (int32_t id : ids)
            if (Object* object = Object::IDToPointer(id); object != nullptr && object->GetClassID() == Rigidbody::kClassID)
                DestroyObjectLowLevel(object);
        PhysicsTest::TearDown();
    }

    // The parent is set before the position, which is a world position: a child made at (0, 5, 0)
    // under a root at the same place ends up with no offset from it.
    Palvo::GameObject* Make(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        if (parent != nullptr)
            t->SetParent(parent);
        go->Activate();
        t->SetWorldPosition(position);
        return go;
    }
    static Transform& TransformOf(Palvo::GameObject* go) { return *static_cast<Transform*>(go->FindTransform()); }

    BoxCollider* Box(Palvo::GameObject* go, const Vector3f& size = Vector3f(1.0f, 1.0f, 1.0f), bool trigger = false)
    {
        BoxCollider* box = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
        // Size and trigger flag are set before the box joins the object, so its shape is first
        // built with the right values.
        box->m_Size = size;
        box->SetIsTrigger(trigger);
        go->AddComponentInternal(box);
        return box;
    }
    // A body starts with mass 1. It takes up boxes that are already on its object or on children,
    // and boxes added later find it, so tests use both orders.
    Rigidbody* Body(Palvo::GameObject* go)
    {
        Rigidbody* body = NewObjectWithInstanceID<Rigidbody>(kMemBaseObject);
        go->AddComponentInternal(body);
        return body;
    }
    ContactListener* Listen(Palvo::GameObject* go, int mask = 0)
    {
        // Must come right before the creation, which reads the static. Each listener in these
        // tests is made through this helper, so a value left behind does no harm.
        s_ListenerMask = mask;
        ContactListener* listener = NewObjectWithInstanceID<ContactListener>(kMemBaseObject);
        go->AddComponentInternal(listener);
        return listener;
    }
    // The floor: a static box whose top is at y = 1.
    Palvo::GameObject* Floor(int mask = 0)
    {
        // The centre at 0.5 and a height of 1 put the top at y = 1, so a unit box at rest on it
        // has its centre at 1.5. It reaches 2 units to each side.
        Palvo::GameObject* floor = Make("Floor", Vector3f(0.0f, 0.5f, 0.0f));
        Box(floor, Vector3f(4.0f, 1.0f, 4.0f));
        Listen(floor, mask);
        return floor;
    }
    // A unit box on a body of mass 1 without drag.
    Rigidbody* Crate(const Vector3f& position, int mask = 0, const char* name = "Crate")
    {
        Palvo::GameObject* crate = Make(name, position);
        Listen(crate, mask);
        Box(crate);
        Rigidbody* body = Body(crate);
        // Without drag the fall follows the plain step formula, which lets the tests compute
        // heights and speeds.
        body->SetDrag(0.0f);
        body->SetAngularDrag(0.0f);
        return body;
    }
    // A fixed step both simulates and delivers the messages that come of it, so tests read the
    // lines right after this returns.
    static void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            GetPhysicsManager().StepFixed();
    }
    std::vector<std::string> Taken()
    {
        std::vector<std::string> out;
        // The swap leaves the shared list empty, so the next call returns just what was heard
        // since this one.
        out.swap(Heard());
        return out;
    }
    // A tolerance of 0 asks for equal values; the tests use it where a refused call must have
    // changed nothing.
    static void ExpectVector(const Vector3f& v, float x, float y, float z, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(v.x, x, tolerance);
        EXPECT_NEAR(v.y, y, tolerance);
        EXPECT_NEAR(v.z, z, tolerance);
    }

    PhysicsModule m_Module;
    IPhysics* m_SavedModule = nullptr;
};
}  // namespace

TEST_F(BodyTest, TheBodysValuesAreClampedCheckedAndConstrained)
{
    Rigidbody* body = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    ASSERT_NE(body->GetActor(), nullptr);
    // Masses are held between 1e-7 and 1e9. The actor is asked too, so the limit is known to reach
    // the kit and not just the component.
    body->SetMass(0.0f);
    EXPECT_EQ(body->GetMass(), 1e-7f);
    body->SetMass(1e12f);
    EXPECT_EQ(body->GetMass(), 1e9f);
    EXPECT_EQ(body->GetActor()->getMass(), 1e9f);
    EXPECT_TRUE(Errors().empty()) << "clamped without a message";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        // A small error in length is forgiven: 1.005 passes and 1.02 does not. The third case has
        // a part that is not a number and must be refused as well.
        Quaternionf q;
        bool accepted;
    } rotations[] = {{Quaternionf(0.0f, 0.0f, 0.0f, 1.005f), true}, {Quaternionf(0.0f, 0.0f, 0.0f, 1.02f), false}, {Quaternionf(nan, 0.0f, 0.0f, 1.0f), false}};
    for (const auto& r : rotations)
    {
        PhysicsLog().clear();
        // Starts each case from the identity, so w = 1 after a refusal proves that the old
        // rotation was kept.
        body->SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        body->SetRotation(r.q);
        EXPECT_EQ(Errors().empty(), r.accepted) << r.q.w;
        if (!r.accepted)
        {
            ASSERT_EQ(Errors().size(), 1u);
            EXPECT_EQ(Errors()[0], "Rotation quaternions must be unit length.");
            EXPECT_EQ(PhysicsLog()[0].instanceID, body->GetInstanceID());
            EXPECT_EQ(body->GetRotation().w, 1.0f) << "unchanged";
        }
    }

    // The frozen axis is taken out of a velocity when it is set: of (1, 2, 3) the y part becomes 0
    // and the rest stays.
    body->SetConstraints(Rigidbody::kFreezePositionY);
    body->SetVelocity(Vector3f(1.0f, 2.0f, 3.0f));
    ExpectVector(body->GetVelocity(), 1.0f, 0.0f, 3.0f);

    PhysicsLog().clear();
    const Vector3f before = body->GetInertiaTensor();
    // One coordinate is the smallest float step above 1 (float epsilon), which is still too small.
    // It is enough to refuse the whole tensor, and the other two values are not taken either.
    body->SetInertiaTensor(Vector3f(1.0f, 1.1920929e-7f, 1.0f));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Inertia tensor must be larger then zero in all coordinates.");
    EXPECT_EQ(PhysicsLog()[0].instanceID, body->GetInstanceID());
    ExpectVector(body->GetInertiaTensor(), before.x, before.y, before.z, 0.0f);
}

TEST_F(BodyTest, BadValuesFromACallerGiveOneKitErrorAndLeaveTheActor)
{
    Rigidbody* body = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    body->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct
    {
        const char* what;
        void (*call)(Rigidbody&, float);
        // Lambdas without captures turn into plain function pointers, so one loop can run the four
        // setters with the same checks.
        float value;
    } calls[] = {
        {"velocity", [](Rigidbody& b, float v) { b.SetVelocity(Vector3f(v, 0.0f, 0.0f)); }, nan},
        {"angular velocity", [](Rigidbody& b, float v) { b.SetAngularVelocity(Vector3f(0.0f, v, 0.0f)); }, inf},
        {"position", [](Rigidbody& b, float v) { b.SetPosition(Vector3f(0.0f, v, 0.0f)); }, inf},
        {"mass", [](Rigidbody& b, float v) { b.SetMass(v); }, nan},
    };
    for (const auto& c : calls)
    {
        PhysicsLog().clear();
        c.call(*body, c.value);
        // Counts messages of any kind, so a second complaint about the same value would fail as
        // well.
        ASSERT_EQ(PhysicsLog().size(), 1u) << c.what;
        EXPECT_EQ(PhysicsLog()[0].mode, kLogError) << c.what;
        EXPECT_NE(PhysicsLog()[0].file.find("Platform/Physics3D/"), std::string::npos) << "the kit's own, code 4: " << c.what;
    }
    // Compared without tolerance: a refused value must not have touched the velocity, position or
    // mass set before.
    ExpectVector(body->GetVelocity(), 1.0f, 0.0f, 0.0f, 0.0f);
    ExpectVector(body->GetPosition(), 0.0f, 10.0f, 0.0f, 0.0f);
    EXPECT_EQ(body->GetMass(), 1.0f);
    // One step at speed 1 moves the body by 1 * 0.02 = 0.02, so the bad calls have not upset the
    // simulation.
    Step();
    EXPECT_NEAR(body->GetPosition().x, 0.02f, 1e-6f) << "the step goes on";
}

TEST_F(BodyTest, ShapesOnABodyTheirFlagsMassAndTheKinematicSwitch)
{
    Palvo::GameObject* root = Make("Root", Vector3f(0.0f, 5.0f, 0.0f));
    Palvo::GameObject* child = Make("Child", Vector3f(0.0f, 5.0f, 0.0f), &TransformOf(root));
    // The listener stands on the child and not on the body's own object, so what it hears later
    // shows that the notice travels down the hierarchy.
    Listen(child);
    Rigidbody* body = Body(root);
    // Added after the body and one level below it, so the collider has to look up its parents to
    // find the body it belongs to.
    BoxCollider* sensor = Box(child, Vector3f(1.0f, 1.0f, 1.0f), true);
    ASSERT_NE(sensor->GetShape(), nullptr);
    EXPECT_EQ(sensor->GetShape()->getActor(), body->GetActor()) << "on the parent's body";
    EXPECT_EQ(sensor->GetAttachedRigidbody(), body);
    // 14 is 2 + 4 + 8. The lowest bit, for shapes that take part in collisions, must be clear,
    // because a trigger shape can't have both roles.
    EXPECT_EQ(sensor->GetShape()->getFlags() & 0xF, 14u) << "2, 4 and 8";
    EXPECT_EQ(sensor->GetShape()->getSimulationFilterData().word2 & 3, 2u) << "a dynamic body";
    // Only triggers: an identity centre and a unit tensor.
    ExpectVector(body->GetCenterOfMass(), 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectVector(body->GetInertiaTensor(), 1.0f, 1.0f, 1.0f, 0.0f);
    // The ray's object for a collider whose body sits on its parent is the parent.
    RaycastHit hit{};
    // The hit is filled in by hand, as the lookup of the object needs just the collider.
    hit.collider = sensor;
    PhysXRaycast queries;
    EXPECT_EQ(queries.GetHitGameObject(hit), root);

    // Drops the notices caused by the set-up, so the next list holds what the switch alone sends.
    Recreated().clear();
    body->SetIsKinematic(true);
    EXPECT_EQ(Recreated(), (std::vector<std::string>{"Child ForceRecreateCollider"})) << "to the hierarchy";
    EXPECT_TRUE(body->GetIsKinematic());
    Recreated().clear();
    // Setting the value it already has must not rebuild colliders; the switch back just below is a
    // real change and sends the notice again.
    body->SetIsKinematic(true);
    EXPECT_TRUE(Recreated().empty()) << "unchanged: nothing";
    body->SetIsKinematic(false);
    EXPECT_EQ(Recreated(), (std::vector<std::string>{"Child ForceRecreateCollider"}));
}

TEST_F(BodyTest, AConcaveMeshRidesOnlyAKinematicBody)
{
    Mesh* quad = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    quad->SetVertices(positions, 4);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    quad->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
    struct
    {
        bool kinematic;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases)
    {
        PhysicsLog().clear();
        Palvo::GameObject* go = Make("Barrel", Vector3f(0.0f, 3.0f, 0.0f));
        Rigidbody* body = Body(go);
        // The switch comes before the mesh, because whether a shape may be built depends on it at
        // that moment.
        body->SetIsKinematic(c.kinematic);
        MeshCollider* mesh = NewObjectWithInstanceID<MeshCollider>(kMemBaseObject);
        go->AddComponentInternal(mesh);
        // The mesh is given after the collider has joined, so this call and not the attachment has
        // to build or refuse the shape.
        mesh->SetSharedMesh(quad->GetInstanceID());
        if (c.kinematic)
        {
            ASSERT_NE(mesh->GetShape(), nullptr);
            EXPECT_EQ(mesh->GetShape()->getGeometryType(), PxGeometryType::eTRIANGLEMESH);
            EXPECT_EQ(mesh->GetShape()->getActor(), body->GetActor());
            Step();
            EXPECT_TRUE(Errors().empty());
        }
        else
        {
            // On a moving body no shape is made at once, and the complaint waits for the step. Two
            // steps with one error show that it is not repeated.
            EXPECT_EQ(mesh->GetShape(), nullptr);
            EXPECT_TRUE(Errors().empty()) << "not before the step";
            Step(2);
            ASSERT_EQ(Errors().size(), 1u) << "once";
            EXPECT_EQ(Errors()[0].rfind("Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Palvo 5.\n"
                                        "If you want to use a non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component. ",
                                        0),
                      0u)
                << Errors()[0];
        }
        // Both cases use the same place and the same log, so the first object has to be gone
        // before the second is made.
        DestroyObjectImmediate(go);
    }
}

TEST_F(BodyTest, ABoxDropsLandsOnceOnEachSideRestsAndLeavesWhenLifted)
{
    Palvo::GameObject* floor = Floor(1);
    Rigidbody* crate = Crate(Vector3f(0.0f, 10.0f, 0.0f), 1);
    Transform& transform = crate->GetBodyTransform();
    // Each step first adds gravity to the speed and then moves by the new speed, so n steps fall g
    // dt^2 n (n + 1) / 2. For 50 steps that is 9.81 * 0.0004 * 1275 = 5.0031.
    Step(50);
    // 10 - 9.81 * 0.02^2 * 50 * 51 / 2.
    EXPECT_NEAR(crate->GetPosition().y, 4.9969f, 1e-4f);
    EXPECT_NEAR(transform.GetWorldPosition().y, 4.9969f, 1e-4f) << "the Transform follows";
    EXPECT_TRUE(Taken().empty());

    float speed = 0.0f;
    // The whole fall of 8.5 units takes about 66 steps, so 60 more are ample. The limit ends the
    // loop if no landing is heard.
    for (int i = 0; i < 60 && Heard().empty(); ++i)
    {
        // Read before each step: the landing step itself takes the speed away, so the last value
        // noted is the one at impact.
        speed = -crate->GetVelocity().y;
        Step();
    }
    const std::vector<std::string> landing = Taken();
    ASSERT_EQ(landing.size(), 2u);
    ASSERT_EQ(s_Records.size(), 2u);
    // Side 0 goes to the record's first object, side 1 to its second.
    const bool crateFirst = s_Records[0].colliders[0]->GetGameObjectPtr() == crate->GetGameObjectPtr();
    // Which of the two comes first in a pair is the kit's choice. The test reads it from the
    // record and derives the expected lines and signs from it.
    const std::string first = crateFirst ? "Crate" : "Floor";
    const std::string second = crateFirst ? "Floor" : "Crate";
    EXPECT_EQ(landing, (std::vector<std::string>{first + " OnCollisionEnter side 0", second + " OnCollisionEnter side 1"}));
    const PhysicsCollisionRecord& record = s_Records[0];
    EXPECT_EQ(record.events, 4u);
    EXPECT_EQ(record.bodies[crateFirst ? 0 : 1], crate);
    EXPECT_EQ(record.bodies[crateFirst ? 1 : 0], nullptr) << "a static floor has no body";
    EXPECT_GE(record.contactCount, 1u);
    // Stopping a mass of 1 takes an impulse equal to the speed lost. Ten percent are allowed, as
    // the landing step adds its own gravity too.
    EXPECT_NEAR(std::fabs(record.impulse.y), speed, 0.1f * speed) << "m v at impact, m = 1";
    EXPECT_EQ(record.reserved[0], 0.0f);
    const Vector3f crateVelocity = crate->GetVelocity();
    // The relative velocity is the first object's less the second's, so the sign turns when the
    // floor comes first. It is held against the velocity after the step and not against the impact
    // speed.
    const Vector3f relative = crateFirst ? crateVelocity : -crateVelocity;
    ExpectVector(record.relativeVelocity, relative.x, relative.y, relative.z);
    (void)floor;

    s_Records.clear();
    // Three seconds in which nothing but stay messages may be heard: a bounce would show as an
    // exit and another enter.
    Step(150);
    for (const std::string& line : Taken())
        EXPECT_NE(line.find("OnCollisionStay"), std::string::npos) << line;
    EXPECT_NEAR(crate->GetPosition().y, 1.5f, 0.02f);
    EXPECT_NEAR(transform.GetWorldPosition().y, 1.5f, 0.02f);

    // Moves the crate well clear of the floor, so the next step finds the contact lost. The exit
    // keeps the order of sides that the enter had.
    crate->SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    Step();
    EXPECT_EQ(Taken(), (std::vector<std::string>{first + " OnCollisionExit side 0", second + " OnCollisionExit side 1"}));
    // One step more shows that the exit is not sent twice.
    Step();
    const std::vector<std::string> after = Taken();
    EXPECT_TRUE(after.empty()) << "once: " << (after.empty() ? "" : after[0]);
}

TEST_F(BodyTest, StayNeedsItsMaskBitAndVelocityChangesBitFive)
{
    Floor(2);
    // Both masks lack the value 1, so neither side asks for collision stay. The crate starts 0.1
    // above its resting height and lands within a few steps.
    Rigidbody* crate = Crate(Vector3f(0.0f, 1.6f, 0.0f), 0x20 | 2);
    Step(10);
    std::vector<std::string> heard = Taken();
    ASSERT_FALSE(heard.empty());
    for (const std::string& line : heard)
        EXPECT_EQ(line.find("OnCollisionStay"), std::string::npos) << "nobody asked for stay: " << line;
    // After the first step the speed is -9.81 * 0.02 = -0.1962, which the listener rounds to two
    // decimals.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "Crate OnDidVelocityChange -0.20"), heard.end()) << "bit 5 asks for the velocity";
    (void)crate;

    // This body falls as well, beside the floor, which ends at x = 2. Its velocity changes in the
    // step, but with a mask of 0 no message is sent.
    Rigidbody* quiet = Crate(Vector3f(10.0f, 5.0f, 0.0f), 0, "Quiet");
    Step();
    for (const std::string& line : Taken())
        EXPECT_EQ(line.rfind("Quiet", 0), std::string::npos) << line;
    (void)quiet;
}

TEST_F(BodyTest, InterpolationFollowsTheTimeAndSkipsJustMovedBodies)
{
    Rigidbody* crate = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    crate->SetInterpolation(1);
    ASSERT_NE(crate->GetInterpolationNode(), nullptr);
    Transform& transform = crate->GetBodyTransform();
    PhysicsManager& manager = GetPhysicsManager();
    // The first argument is the time since the last fixed step and the second the length of a
    // step, so 0.01 of 0.02 is half way.
    manager.InterpolateBy(0.01f, 0.02f);
    EXPECT_EQ(transform.GetWorldPosition().y, 10.0f) << "a new node skips until a step";
    crate->SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    Step();
    // The step moved it from 10 by -g dt^2.
    const float previous = 10.0f;
    const float now = crate->GetPosition().y;
    ASSERT_LT(now, previous);
    const struct
    {
        float diff;
        float y;
    } cases[] = {{-0.01f, previous}, {0.01f, 0.5f * (previous + now)}, {0.05f, now}};
    // The share of the step is held between 0 and 1: -0.01 gives the old height, 0.01 the middle
    // and 0.05, which would be 2.5 steps, the new height.
    for (const auto& c : cases)
    {
        manager.InterpolateBy(c.diff, 0.02f);
        EXPECT_NEAR(transform.GetWorldPosition().y, c.y, 1e-5f) << c.diff;
    }
    // A body that was placed by hand must not glide. Blending here would show a height near 15,
    // half way between the old pose and 20.
    crate->SetPosition(Vector3f(0.0f, 20.0f, 0.0f));
    manager.RestoreBodyPoses();
    manager.InterpolateBy(0.01f, 0.02f);
    EXPECT_NEAR(transform.GetWorldPosition().y, 20.0f, 1e-5f) << "just moved: skipped";

    // Extrapolation takes the unclamped time; a slow spin keeps the rotation.
    crate->SetInterpolation(2);
    // Mode 2 goes on from the current pose by velocity times time: 1 * 0.05 = 0.05, although that
    // is more than one step of 0.02.
    crate->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    // Over 0.05 s this spin would turn y of the rotation by about 2.5e-7, more than the tolerance
    // of 1e-7 below, so the test would notice if it were applied.
    crate->SetAngularVelocity(Vector3f(0.0f, 1e-5f, 0.0f));
    // Without gravity the velocity stays at (1, 0, 0) through the step, which keeps the expected
    // position simple.
    crate->GetActor()->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    Step();
    const Vector3f at = crate->GetPosition();
    const Quaternionf turned = crate->GetRotation();
    manager.InterpolateBy(0.05f, 0.02f);
    EXPECT_NEAR(transform.GetWorldPosition().x, at.x + 0.05f, 1e-5f);
    EXPECT_NEAR(transform.GetWorldRotation().y, turned.y, 1e-7f);
    EXPECT_NEAR(transform.GetWorldRotation().w, turned.w, 1e-7f);
}

TEST_F(BodyTest, TriggerPairsEnterStayAndExitAsAskedAndTheTargetsHearThem)
{
    // A static trigger, and a body under whose root a box falls through it.
    Palvo::GameObject* gate = Make("Gate", Vector3f(0.0f, 5.0f, 0.0f));
    // The gate spans y 4.5 to 5.5, so a unit box overlaps it while its centre is between 6 and 4.
    Box(gate, Vector3f(4.0f, 1.0f, 4.0f), true);
    Listen(gate);
    Palvo::GameObject* root = Make("Root", Vector3f(0.0f, 7.0f, 0.0f));
    Listen(root);
    // The box is on the child and the body on its parent, so the object that is hit and the object
    // that owns the body are two different receivers.
    Palvo::GameObject* part = Make("Part", Vector3f(0.0f, 7.0f, 0.0f), &TransformOf(root));
    Listen(part);
    Box(part);
    Body(root);
    std::vector<std::string> heard;
    // Falling from 7 to below 4 takes about 39 steps, so 60 cover the way in and out. Lines are
    // gathered over all steps, which makes the whole sequence the thing compared.
    for (int i = 0; i < 60; ++i)
    {
        Step();
        for (const std::string& line : Taken())
            heard.push_back(line);
    }
    // The gate hears the body's part; the body's root hears the gate; the part is no trigger.
    EXPECT_EQ(heard, (std::vector<std::string>{"Gate OnTriggerEnter Part", "Root OnTriggerEnter Gate", "Gate OnTriggerExit Part",
                                               "Root OnTriggerExit Gate"}));
    // The exit has to remove the pair from the manager's map, or it would stay known after the two
    // have parted.
    EXPECT_TRUE(GetPhysicsManager().GetTriggerMap().empty());
}

TEST_F(BodyTest, StayFromTheStepAfterAReceiverComesAndInTheStepOfEnterWhenAsked)
{
    Palvo::GameObject* gate = Make("Gate", Vector3f(0.0f, 1.0f, 0.0f));
    BoxCollider* gateBox = Box(gate, Vector3f(4.0f, 2.0f, 4.0f), true);
    Listen(gate);
    Palvo::GameObject* ball = Make("Ball", Vector3f(0.0f, 1.0f, 0.0f));
    Box(ball);
    Rigidbody* body = Body(ball);
    // Without gravity the ball stays inside the gate, so later messages come from changed interest
    // and not from movement.
    body->SetUseGravity(false);
    Step();
    EXPECT_EQ(Taken(), (std::vector<std::string>{"Gate OnTriggerEnter Ball"}));
    Step();
    EXPECT_TRUE(Taken().empty()) << "no stay interest";
    Listen(ball, 0x200);
    // The object holds a combined mask of its components, so a listener added later counts after
    // this refresh.
    ball->UpdateMessageMask();
    Step();
    // One side's interest is enough for the pair: the gate's listener has a mask of 0 and hears
    // the stay too.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"Gate OnTriggerStay Ball", "Ball OnTriggerStay Gate"})) << "promoted to stay";

    // A new pair with stay interest hears Enter and Stay in one step.
    Palvo::GameObject* other = Make("Other", Vector3f(1.0f, 1.0f, 0.0f));
    Listen(other, 0x200);
    Box(other);
    Body(other)->SetUseGravity(false);
    Step();
    const std::vector<std::string> heard = Taken();
    // Searched for and not compared as a whole, because the ball's pair is still in the gate and
    // adds its own stay lines in the same step.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "Gate OnTriggerEnter Other"), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), "Gate OnTriggerStay Other"), heard.end());

    // Disabling the trigger drops its pairs without an exit.
    gateBox->SetEnabled(false);
    EXPECT_TRUE(GetPhysicsManager().GetTriggerStayMap().empty());
    EXPECT_TRUE(GetPhysicsManager().GetTriggerMap().empty());
    Step(2);
    EXPECT_TRUE(Taken().empty());
}

TEST_F(BodyTest, ACollisionWithoutBodiesReachesEachColliderOnceEnterThenExit)
{
    Palvo::GameObject* a = Make("A", Vector3f(0.0f, 0.0f, 0.0f));
    Palvo::GameObject* b = Make("B", Vector3f(5.0f, 0.0f, 0.0f));
    Listen(a);
    Listen(b);
    BoxCollider* boxA = Box(a);
    BoxCollider* boxB = Box(b);
    // The report is built by hand, since the scene gives none for two colliders without bodies. It
    // has just the actors, shapes and events.
    PxContactPairHeader header;
    header.actors[0] = boxA->GetShape()->getActor();
    header.actors[1] = boxB->GetShape()->getActor();
    PxContactPair pair;
    pair.shapes[0] = boxA->GetShape();
    pair.shapes[1] = boxB->GetShape();
    // One report with both events: the touch was found and lost within a step, and the enter has
    // to be delivered before the exit.
    pair.events = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    PhysicsManager& manager = GetPhysicsManager();
    // This call just stores the contact. Nothing is heard until the messages are delivered.
    manager.onContact(header, &pair, 1);
    // The switch is global, so it is set back right after the delivery.
    SetDisallowImmediateDestroy(1);
    manager.DeliverPhysicsMessages();
    SetDisallowImmediateDestroy(0);
    EXPECT_EQ(Taken(), (std::vector<std::string>{"A OnCollisionEnter side 0", "B OnCollisionEnter side 1", "A OnCollisionExit side 0",
                                                 "B OnCollisionExit side 1"}));
    // A pair whose shape was removed is dropped.
    pair.flags = PxContactPairFlag::eREMOVED_SHAPE_1;
    // The same pair and events as before, now marked as having lost its second shape. What was
    // heard a moment ago must not be heard again.
    manager.onContact(header, &pair, 1);
    manager.DeliverPhysicsMessages();
    EXPECT_TRUE(Taken().empty());
}

TEST_F(BodyTest, StaticPairsReportNothing)
{
    Palvo::GameObject* floor = Make("Floor", Vector3f(0.0f, 0.5f, 0.0f));
    Box(floor, Vector3f(4.0f, 1.0f, 4.0f));
    // 0x203 includes the values for collision stay and trigger stay, so silence can't be put down
    // to a lack of interest.
    Listen(floor, 0x203);
    Palvo::GameObject* gate = Make("Gate", Vector3f(0.0f, 1.0f, 0.0f));
    Box(gate, Vector3f(1.0f, 1.0f, 1.0f), true);
    Listen(gate, 0x203);
    Palvo::GameObject* mover = Make("Mover", Vector3f(10.0f, 0.5f, 0.0f));
    Box(mover);
    Listen(mover, 0x203);
    Step(2);
    // Moved through its Transform into both the floor and the gate. It has no body, so even a real
    // overlap, solid or trigger, stays unreported.
    TransformOf(mover).SetWorldPosition(Vector3f(0.0f, 0.5f, 0.0f));
    Step(2);
    EXPECT_TRUE(Taken().empty());
}

TEST_F(BodyTest, AJointBreaksOnceAndOneDestroyedInItsOwnBreakIsNotDestroyedAgain)
{
    // The delayed destroy needs this manager in its slot. The test also reads from it how many
    // requests are waiting.
    DelayedCallManager* calls = NewObjectWithInstanceID<DelayedCallManager>(kMemBaseObject);
    SetManagerByIndex(kDelayedCallManager, calls);
    for (bool destroyInScript : {false, true})
    {
        s_DestroyJointOnBreak = destroyInScript;
        Rigidbody* body = Crate(Vector3f(0.0f, 20.0f, 0.0f), 0, "Hanging");
        Joint* joint = NewObjectWithInstanceID<Joint>(kMemBaseObject);
        body->GetGameObject().AddComponentInternal(joint);
        ASSERT_TRUE(joint->Connect(nullptr));
        // The crate weighs 1 * 9.81, more than the 5 the joint can hold, so it breaks in the first
        // step. The torque limit is too high to play a part.
        joint->SetBreakForce(5.0f, 1e9f);
        // The id is kept because the pointer is of no use once the joint is gone, while looking up
        // an id then gives null.
        const int32_t id = joint->GetInstanceID();
        PhysicsLog().clear();
        Step();
        const std::vector<std::string> heard = Taken();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].rfind("Hanging OnJointBreak ", 0), 0u);
        // The number starts at character 21, the length of "Hanging OnJointBreak ".
        EXPECT_GT(std::stof(heard[0].substr(21)), 5.0f) << "the force that broke it";
        EXPECT_EQ(Object::IDToPointer(id), nullptr) << "destroyed with the break";
        EXPECT_EQ(calls->GetCallCount(), destroyInScript ? 1u : 0u);
        // Runs the waiting request after its joint is already gone. It has to be used up without
        // an error and without a second destruction.
        calls->Update(kRunFixedFrameRate | kRunDynamicFrameRate);
        EXPECT_EQ(calls->GetCallCount(), 0u) << "the script's destroy finds nothing left";
        EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
        Step(2);
        EXPECT_TRUE(Taken().empty());
        // The next pass hangs its crate in the same place, so this one has to go first.
        DestroyObjectImmediate(&body->GetGameObject());
    }
}

TEST_F(BodyTest, TheModuleReadsAndWritesTheBodysState)
{
    Rigidbody* body = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    body->SetVelocity(Vector3f(1.0f, 2.0f, 3.0f));
    IPhysics* physics = GetIPhysics();
    ExpectVector(physics->GetRigidbodyVelocity(body), 1.0f, 2.0f, 3.0f, 0.0f);
    // A null body is allowed and reads as standing still.
    ExpectVector(physics->GetRigidbodyVelocity(nullptr), 0.0f, 0.0f, 0.0f, 0.0f);
    RigidbodyState state;
    state.position = Vector3f(1.0f, 2.0f, 3.0f);
    state.rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    state.velocity = Vector3f(0.0f, 1.0f, 0.0f);
    state.angularVelocity = Vector3f(0.0f, 0.0f, 2.0f);
    // Writes position, rotation and both velocities in one call. No step runs before they are read
    // back, so the values must return exactly.
    physics->SetRigidbodyState(body, state);
    RigidbodyState read;
    physics->GetRigidbodyState(body, read);
    ExpectVector(read.position, 1.0f, 2.0f, 3.0f, 0.0f);
    ExpectVector(read.velocity, 0.0f, 1.0f, 0.0f, 0.0f);
    ExpectVector(read.angularVelocity, 0.0f, 0.0f, 2.0f, 0.0f);
    EXPECT_EQ(physics->CreateManagedCollision(nullptr), nullptr);
}

TEST_F(BodyTest, DetectionSettingsReachTheShapesFilterWords)
{
    Rigidbody* body = Crate(Vector3f(0.0f, 5.0f, 0.0f));
    BoxCollider* box = static_cast<BoxCollider*>(body->GetGameObject().FindComponentOfExactClass(BoxCollider::kClassID));
    const struct
    {
        int mode;
        bool detect;
        PxU32 word2;
        // The value 2 is there throughout and marks a dynamic body. Mode 1 adds 4, mode 2 adds 12,
        // and switching detection off adds 0x10, so mode 2 without detection gives 2 + 12 + 16 =
        // 30.
        bool ccd;
    } cases[] = {{0, true, 2, false}, {1, true, 2 | 4, true}, {2, true, 2 | 12, true}, {2, false, 2 | 12 | 0x10, true}, {0, false, 2 | 0x10, false}};
    for (const auto& c : cases)
    {
        body->SetCollisionDetectionMode(c.mode);
        body->SetDetectCollisions(c.detect);
        // The shape is fetched again in each case and not kept, because these setters may have it
        // built anew.
        ASSERT_NE(box->GetShape(), nullptr);
        EXPECT_EQ(box->GetShape()->getSimulationFilterData().word2, c.word2) << c.mode << " " << c.detect;
        EXPECT_EQ(box->GetShape()->getQueryFilterData().word2, 0u);
        // The kit's continuous detection depends on the mode alone: it stays on in mode 2 while
        // detection is off.
        EXPECT_EQ((body->GetActor()->getRigidBodyFlags() & PxRigidBodyFlag::eENABLE_CCD) != 0, c.ccd) << c.mode;
        RaycastHit hit{};
        PhysXRaycast queries;
        EXPECT_EQ(queries.Raycast(Ray(Vector3f(0.0f, 10.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)), hit, 100.0f, 0xFFFFFFFFu, 0), c.detect)
            << "queries skip a body that detects nothing";
    }
}

TEST_F(BodyTest, APhysicMaterialWritesItsValuesIntoAKitMaterial)
{
    PxPhysics& physics = *GetPhysicsSdk();
    PhysicMaterial material;
    material.dynamicFriction = 0.25f;
    material.staticFriction = 0.75f;
    material.bounciness = 1.5f;
    // The combine numbers equal the kit's own values, so 3 is the maximum and 1 the minimum.
    material.frictionCombine = 3;
    material.bounceCombine = 1;
    // The kit material starts at 0.1 throughout, which none of the values above share, so each
    // check proves that something was written.
    material.sdkMaterial = physics.createMaterial(0.1f, 0.1f, 0.1f);
    material.ApplyToSdkMaterial();
    EXPECT_EQ(material.sdkMaterial->getDynamicFriction(), 0.25f);
    EXPECT_EQ(material.sdkMaterial->getStaticFriction(), 0.75f);
    EXPECT_EQ(material.sdkMaterial->getRestitution(), 1.0f) << "bounciness clamped to 0..1";
    EXPECT_EQ(material.sdkMaterial->getFrictionCombineMode(), PxCombineMode::eMAX);
    EXPECT_EQ(material.sdkMaterial->getRestitutionCombineMode(), PxCombineMode::eMIN);
    material.ApplyToDefaultSdkMaterial();
    PxMaterial* first = nullptr;
    // The default material is the first in the kit's list, so asking for one entry from index 0
    // reaches it.
    ASSERT_EQ(physics.getMaterials(&first, 1, 0), 1u);
    EXPECT_EQ(first->getDynamicFriction(), 0.25f);
    // Counted just before the release, so a drop by one shows that the kit's object is gone and
    // not just the pointer to it.
    const PxU32 count = physics.getNbMaterials();
    material.ReleaseSdkMaterial();
    EXPECT_EQ(material.sdkMaterial, nullptr);
    EXPECT_EQ(physics.getNbMaterials(), count - 1);
    // The default material is shared beyond this test and has just been overwritten, so the
    // manager sets it up again.
    GetPhysicsManager().UpdateDefaultMaterial();
}

TEST_F(BodyTest, ATriggerOnABodysChildIsHeardOnItsOwnObjectAndTheBodys)
{
    Palvo::GameObject* wall = Make("Wall", Vector3f(0.0f, 0.0f, 0.0f));
    Box(wall);
    Listen(wall);
    Palvo::GameObject* root = Make("Root", Vector3f(5.0f, 0.0f, 0.0f));
    Listen(root);
    Palvo::GameObject* sensor = Make("Sensor", Vector3f(5.0f, 0.0f, 0.0f), &TransformOf(root));
    Listen(sensor);
    // The trigger is on the child this time and the body on its parent. The root has no collider
    // of its own and can be reached through the body alone.
    Box(sensor, Vector3f(1.0f, 1.0f, 1.0f), true);
    Rigidbody* body = Body(root);
    body->SetUseGravity(false);
    Step();
    EXPECT_TRUE(Taken().empty());
    // The sensor moves along with its body to x 0.5 and spans 0 to 1, which overlaps the wall's
    // -0.5 to 0.5.
    body->SetPosition(Vector3f(0.5f, 0.0f, 0.0f));
    Step();
    // The trigger's own object hears it first, then the other collider's object, then the object
    // with the trigger's body. The wall has no body, but the sensor's is enough for the pair to be
    // reported.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"Sensor OnTriggerEnter Wall", "Wall OnTriggerEnter Sensor", "Root OnTriggerEnter Wall"}));
}
