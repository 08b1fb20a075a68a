// The kit's moving bodies stepped for real: reports of touching pairs and triggers, removed
// shapes, kinematic targets, gravity, damping, mass from shapes, the centre of mass, swept
// collision and breaking joints; every block taken from the host given back.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Physics3D/PhysicsKit.h"

using namespace physx;

namespace
{
// Hands out the kit's memory and counts the blocks still held. KitBodyTest checks the count once
// everything is released, which makes each test of the fixture a leak check as well.
class BlockCounter : public PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        ++live;
        // The kit's allocator has to return 16-byte aligned blocks, and std::aligned_alloc wants a
        // size that is a multiple of the alignment, so the size is rounded up: 17 becomes 32.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* ptr) override
    {
        // Freeing null is allowed and must not lower the count, as no block goes back.
        if (ptr != nullptr)
            --live;
        std::free(ptr);
    }
    int live = 0;
};

class ErrorList : public PxErrorCallback
{
public:
    // The text is copied into a string, so the list does not depend on how long the kit keeps the
    // message.
    void reportError(PxErrorCode::Enum code, const char* message, const char*, int) override { reports.push_back({code, message}); }
    std::vector<std::pair<PxErrorCode::Enum, std::string>> reports;
};

// Word 0 above its low byte carries the reports a shape asks for, as the engine writes it.
PxFilterFlags ReportingShader(PxFilterObjectAttributes a0, PxFilterData d0, PxFilterObjectAttributes a1, PxFilterData d1, PxPairFlags& flags)
{
    // Either shape may ask: the words are joined, so a floor left with empty filter data still
    // takes part in the reports its box wants. The shift drops the low byte and leaves the bits at
    // their PxPairFlag places.
    const PxU32 asked = (d0.word0 | d1.word0) >> 8;
    // Trigger pairs report entry and exit whether or not a shape asks for it, and are not solved,
    // so they do not push. The other pairs are solved but report just what was asked.
    if ((a0 | a1) & PxFilterObjectFlag::eTRIGGER)
        flags = asked | PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    else
        flags = asked | PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

constexpr PxU32 kAskAll = 0x21C00;       // found, persists, lost, points
// Differs from kAskAll in the bit 0x800, which the shader's shift turns into 0x8, the flag for
// persisting touches.
constexpr PxU32 kAskNoPersist = 0x21400;

// A copy of one callback entry. The arrays handed to a callback belong to the kit and last no
// longer than the call, while the tests look at the events after the step.
struct Event
{
    std::string kind;  // "contact", "trigger", "break"
    PxU32 events = 0;
    // For a trigger event the trigger comes first and the other shape second. A shape may already
    // be gone when its event is read, so these are for comparing addresses.
    PxShape* shapes[2] = {nullptr, nullptr};
    // The meaning follows the kind: pair flags with the header's flags from bit 8 up for a
    // contact, pair flags for a trigger, constraint flags for a break.
    PxU32 flags = 0;
    std::vector<PxContactPairPoint> points;
    void* reference = nullptr;
};

// Turns the kit's callbacks into one list of events in the order they arrive, which KitBodyTest
// empties through Taken.
class EventLog : public PxSimulationEventCallback
{
public:
    void onConstraintBreak(PxConstraintInfo* infos, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            Event e;
            e.kind = "break";
            e.reference = infos[i].externalReference;
            e.flags = infos[i].constraint->getFlags();
            events.push_back(e);
        }
    }
    // Wake and sleep notices have to be overridden because the base declares them pure; the tests
    // do not look at them.
    void onWake(PxActor**, PxU32) override {}
    void onSleep(PxActor**, PxU32) override {}
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            Event e;
            e.kind = "contact";
            e.events = pairs[i].events;
            e.shapes[0] = pairs[i].shapes[0];
            e.shapes[1] = pairs[i].shapes[1];
            // Both sets of flags share one number; a test takes them apart again with & 0xFF and
            // >> 8.
            e.flags = pairs[i].flags | (PxU32(header.flags) << 8);
            e.points.resize(pairs[i].contactCount);
            if (!e.points.empty())
            {
                // Contact points have to be extracted during the callback, as the data behind them
                // is not kept after it. The buffer is sized from contactCount, and the returned
                // number must match it.
                EXPECT_EQ(pairs[i].extractContacts(e.points.data(), pairs[i].contactCount), pairs[i].contactCount);
            }
            events.push_back(e);
        }
    }
    void onTrigger(PxTriggerPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            Event e;
            e.kind = "trigger";
            e.events = pairs[i].status;
            e.shapes[0] = pairs[i].triggerShape;
            e.shapes[1] = pairs[i].otherShape;
            e.flags = pairs[i].flags;
            events.push_back(e);
        }
    }
    std::vector<Event> events;
};

// Builds a foundation, physics object and scene for each test, with small helpers for floors,
// boxes and steps. The allocator, error list and log are members because the kit keeps using them
// until TearDown has released it.
class KitBodyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Foundation = PxCreateFoundation(PX_PHYSICS_VERSION, m_Allocator, m_Errors);
        ASSERT_NE(m_Foundation, nullptr);
        m_Physics = PxCreatePhysics(PX_PHYSICS_VERSION, *m_Foundation, PxTolerancesScale());
        ASSERT_NE(m_Physics, nullptr);
        // Friction of 0.6 and no restitution, so a box that lands stays down instead of bouncing
        // into further found and lost events.
        m_Material = m_Physics->createMaterial(0.6f, 0.6f, 0.0f);
        PxSceneDesc desc(m_Physics->getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &ReportingShader;
        desc.simulationEventCallback = &m_Log;
        m_Scene = m_Physics->createScene(desc);
        ASSERT_NE(m_Scene, nullptr);
    }
    void TearDown() override
    {
        // The physics object goes before the foundation it was made from. The tests leave the
        // scene and nearly all actors to this release, so the count below reaches zero only if it
        // takes them along.
        m_Physics->release();
        m_Foundation->release();
        EXPECT_EQ(m_Allocator.live, 0) << "every block the kit took went back";
    }

    // Advances the scene in steps of 0.02 s. fetchResults(true) waits for the end of the step and
    // delivers the callbacks, so the log is complete on return. A failed assertion leaves this
    // helper, not the test that called it.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_TRUE(m_Scene->simulate(0.02f));
            ASSERT_TRUE(m_Scene->fetchResults(true));
        }
    }

    // With the default arguments the top face is at y = 1, so a unit box rests on it with its
    // centre at 1.5. The shape belongs to the actor; the pointer is returned for comparing with
    // events.
    PxShape* Floor(const PxVec3& centre = PxVec3(0.0f, 0.5f, 0.0f), const PxVec3& half = PxVec3(2.0f, 0.5f, 2.0f), bool trigger = false)
    {
        PxRigidStatic* floor = m_Physics->createRigidStatic(PxTransform(centre));
        PxShape* shape = floor->createShape(PxBoxGeometry(half), *m_Material);
        if (trigger)
        {
            // The simulation flag is cleared first because a shape may not be a simulation shape
            // and a trigger at once.
            shape->setFlag(PxShapeFlag::eSIMULATION_SHAPE, false);
            shape->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
        }
        m_Scene->addActor(*floor);
        return shape;
    }

    // A unit box without damping, so that free fall follows the formulas in the tests. Its mass is
    // left at the default of 1, which lets forces and impulses be read directly as weight and
    // speed. The scene already holds the body when it is returned, so later settings act on a body
    // in the scene.
    PxRigidDynamic* Body(const PxVec3& position, PxU32 asks = kAskAll, PxShape** shapeOut = nullptr)
    {
        PxRigidDynamic* body = m_Physics->createRigidDynamic(PxTransform(position));
        PxShape* shape = body->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), *m_Material);
        shape->setSimulationFilterData(PxFilterData(asks, 0, 0, 0));
        body->setLinearDamping(0.0f);
        body->setAngularDamping(0.0f);
        m_Scene->addActor(*body);
        if (shapeOut != nullptr)
            *shapeOut = shape;
        return body;
    }

    // Swapping with an empty vector hands over the events and clears the log, so each call gives
    // what happened since the last one.
    std::vector<Event> Taken()
    {
        std::vector<Event> out;
        out.swap(m_Log.events);
        return out;
    }

    BlockCounter m_Allocator;
    ErrorList m_Errors;
    EventLog m_Log;
    PxFoundation* m_Foundation = nullptr;
    PxPhysics* m_Physics = nullptr;
    PxMaterial* m_Material = nullptr;
    PxScene* m_Scene = nullptr;
};
}  // namespace

TEST_F(KitBodyTest, ABoxFallsLandsOnceRestsAndIsLostWhenLifted)
{
    PxShape* floor = Floor();
    PxShape* shape = nullptr;
    PxRigidDynamic* box = Body(PxVec3(0.0f, 10.0f, 0.0f), kAskAll, &shape);
    // The speed is updated before the position, so step k moves the box by k g dt^2. The sum over
    // 50 steps is 5.0031, a little more than the 4.905 of exact free fall over one second.
    Step(50);
    // y = 10 - g dt^2 n (n + 1) / 2 with n = 50.
    EXPECT_NEAR(box->getGlobalPose().p.y, 4.9969f, 1e-4f);
    EXPECT_TRUE(Taken().empty()) << "nothing touches in the air";

    // Stepping one at a time finds the very step of the landing. The speed is kept from before
    // that step, because the step itself stops the box. The limit of 100 ends the loop if no
    // contact is ever reported.
    float speed = 0.0f;
    std::vector<Event> found;
    for (int i = 0; i < 100 && found.empty(); ++i)
    {
        speed = -box->getLinearVelocity().y;
        Step();
        found = Taken();
    }
    ASSERT_EQ(found.size(), 1u);
    const Event& landing = found[0];
    EXPECT_EQ(landing.kind, "contact");
    EXPECT_EQ(landing.events, PxU32(PxPairFlag::eNOTIFY_TOUCH_FOUND));
    EXPECT_TRUE((landing.shapes[0] == floor && landing.shapes[1] == shape) || (landing.shapes[0] == shape && landing.shapes[1] == floor));
    ASSERT_FALSE(landing.points.empty());
    // The normal points from the second shape to the first; the impulses stop the box: m v.
    const float up = landing.shapes[0] == shape ? 1.0f : -1.0f;
    PxVec3 impulse;
    for (const PxContactPairPoint& p : landing.points)
    {
        EXPECT_NEAR(p.normal.y, up, 1e-4f);
        impulse = PxVec3(impulse.x + p.impulse.x, impulse.y + p.impulse.y, impulse.z + p.impulse.z);
    }
    // The mass is 1, so the impulse should equal the speed just before. The tolerance leaves room
    // for gravity within the step, which adds about 0.2 to a speed of roughly 13.
    EXPECT_NEAR(std::fabs(impulse.y), speed, 0.1f * speed);

    Step(150);
    std::vector<Event> resting = Taken();
    ASSERT_FALSE(resting.empty());
    // After the landing the touch may only persist: a box that trembled off the floor would bring
    // lost and found events in between.
    for (const Event& e : resting)
        EXPECT_EQ(e.events, PxU32(PxPairFlag::eNOTIFY_TOUCH_PERSISTS));
    EXPECT_NEAR(box->getGlobalPose().p.y, 1.5f, 0.02f);

    // Moving the pose by hand ends the touch without any motion to follow; the next step still has
    // to report it, once and without points.
    box->setGlobalPose(PxTransform(PxVec3(0.0f, 5.0f, 0.0f)));
    Step();
    const std::vector<Event> lifted = Taken();
    ASSERT_EQ(lifted.size(), 1u);
    EXPECT_EQ(lifted[0].events, PxU32(PxPairFlag::eNOTIFY_TOUCH_LOST));
    EXPECT_TRUE(lifted[0].points.empty());
    EXPECT_TRUE(m_Errors.reports.empty());
}

TEST_F(KitBodyTest, PairsReportOnlyWhatTheyAskFor)
{
    // Two floors 10 apart give each box a pair of its own, and both boxes start right on the top
    // face.
    Floor(PxVec3(0.0f, 0.5f, 0.0f));
    Floor(PxVec3(10.0f, 0.5f, 0.0f));
    Body(PxVec3(0.0f, 1.5f, 0.0f), 0);
    Body(PxVec3(10.0f, 1.5f, 0.0f), kAskNoPersist);
    Step(3);
    const std::vector<Event> events = Taken();
    ASSERT_EQ(events.size(), 1u) << "the silent box reports nothing, the other its landing but no stay";
    EXPECT_EQ(events[0].events, PxU32(PxPairFlag::eNOTIFY_TOUCH_FOUND));
    EXPECT_FALSE(events[0].points.empty());
}

TEST_F(KitBodyTest, TriggersReportFoundAndLostAndARemovedShapeIsLostMarked)
{
    // A static trigger the box falls through, and a trigger riding on a body.
    PxShape* gate = Floor(PxVec3(0.0f, 5.0f, 0.0f), PxVec3(2.0f, 0.5f, 2.0f), true);
    PxShape* box = nullptr;
    Body(PxVec3(0.0f, 7.0f, 0.0f), 0, &box);
    std::vector<Event> events;
    for (int i = 0; i < 60; ++i)
    {
        // The events are gathered over all steps. The box starts with its lower face at 6.5, above
        // the gate's 5.5, and 60 steps bring it down by about 7.2, well below the gate's lower
        // face at 4.5.
        Step();
        for (Event& e : Taken())
            events.push_back(e);
    }
    // Exactly two although the box asks for nothing: the shader adds found and lost for triggers,
    // and a trigger has no event for the steps in between.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, "trigger");
    EXPECT_EQ(events[0].events, PxU32(PxPairFlag::eNOTIFY_TOUCH_FOUND));
    EXPECT_EQ(events[0].shapes[0], gate);
    EXPECT_EQ(events[0].shapes[1], box);
    EXPECT_EQ(events[1].events, PxU32(PxPairFlag::eNOTIFY_TOUCH_LOST));
    EXPECT_EQ(events[1].flags, 0u);

    PxShape* wall = Floor(PxVec3(20.0f, 1.0f, 0.0f), PxVec3(1.0f, 1.0f, 1.0f));
    PxRigidDynamic* rider = m_Physics->createRigidDynamic(PxTransform(PxVec3(20.0f, 1.0f, 0.0f)));
    // Without gravity the rider stays inside the wall, so the sensor keeps touching until it is
    // detached. A change in height could then only come from a contact push.
    rider->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    PxShape* sensor = rider->createShape(PxSphereGeometry(0.5f), *m_Material);
    sensor->setFlag(PxShapeFlag::eSIMULATION_SHAPE, false);
    sensor->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
    m_Scene->addActor(*rider);
    Step(2);
    events = Taken();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].shapes[0], sensor);
    EXPECT_EQ(events[0].shapes[1], wall);
    EXPECT_NEAR(rider->getGlobalPose().p.y, 1.0f, 1e-6f) << "triggers carry no weight and get no push";
    // Detaching takes the sensor away while it still overlaps the wall. The next step has to
    // report the loss, and the pointer is merely compared from here on.
    rider->detachShape(*sensor);
    Step();
    events = Taken();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].events, PxU32(PxPairFlag::eNOTIFY_TOUCH_LOST));
    EXPECT_EQ(events[0].shapes[0], sensor) << "for matching only";
    // The flag sets this loss apart from the ordinary one above, where the box left the gate and
    // the flags were 0.
    EXPECT_EQ(events[0].flags, PxU32(PxTriggerPairFlag::eDELETED_SHAPE_TRIGGER));
}

TEST_F(KitBodyTest, StaticPairsReportNothing)
{
    // The floor and the trigger overlap from the start, so a pair of two static shapes exists
    // before anything moves.
    Floor(PxVec3(0.0f, 0.5f, 0.0f), PxVec3(2.0f, 0.5f, 2.0f));
    Floor(PxVec3(0.0f, 1.0f, 0.0f), PxVec3(1.0f, 1.0f, 1.0f), true);
    PxRigidStatic* mover = m_Physics->createRigidStatic(PxTransform(PxVec3(10.0f, 0.0f, 0.0f)));
    PxShape* moverShape = mover->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), *m_Material);
    // The mover asks for every report, so the silence below comes from both sides being static and
    // not from the filter.
    moverShape->setSimulationFilterData(PxFilterData(kAskAll, 0, 0, 0));
    m_Scene->addActor(*mover);
    Step(2);
    mover->setGlobalPose(PxTransform(PxVec3(0.0f, 0.5f, 0.0f)));
    Step(2);
    EXPECT_TRUE(Taken().empty());
}

// Three bodies 10 apart, so that none touches another: one kinematic, one floating and one damped.
// The flags are switched on bodies already in the scene and have to take effect at the next step.
TEST_F(KitBodyTest, KinematicTargetsGravityAndDamping)
{
    PxRigidDynamic* kinematic = Body(PxVec3(0.0f, 3.0f, 0.0f));
    kinematic->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    EXPECT_EQ(kinematic->getRigidBodyFlags(), PxU32(PxRigidBodyFlag::eKINEMATIC));
    Step(5);
    EXPECT_EQ(kinematic->getGlobalPose().p.y, 3.0f) << "no gravity on a kinematic body";
    PxTransform target;
    EXPECT_FALSE(kinematic->getKinematicTarget(target));
    // A target is reached in a single step, however far it is, and is used up by it: the query
    // succeeds before the step and fails after it. The second step shows that no speed is left
    // over to carry the body on.
    kinematic->setKinematicTarget(PxTransform(PxVec3(1.0f, 3.0f, 0.0f)));
    ASSERT_TRUE(kinematic->getKinematicTarget(target));
    EXPECT_EQ(target.p.x, 1.0f);
    Step();
    EXPECT_NEAR(kinematic->getGlobalPose().p.x, 1.0f, 1e-6f);
    EXPECT_FALSE(kinematic->getKinematicTarget(target)) << "reached";
    Step();
    EXPECT_NEAR(kinematic->getGlobalPose().p.x, 1.0f, 1e-6f);

    PxRigidDynamic* floating = Body(PxVec3(10.0f, 3.0f, 0.0f));
    floating->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    PxRigidDynamic* damped = Body(PxVec3(20.0f, 3.0f, 0.0f));
    damped->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    damped->setLinearDamping(2.0f);
    damped->setLinearVelocity(PxVec3(10.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(floating->getGlobalPose().p.y, 3.0f);
    // v (1 - c dt): 10 (1 - 2 * 0.02).
    EXPECT_NEAR(damped->getLinearVelocity().x, 9.6f, 1e-4f);
    floating->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, false);
    Step();
    // One step of gravity from rest, about -0.196; nothing was stored up while gravity was off.
    EXPECT_NEAR(floating->getLinearVelocity().y, -9.81f * 0.02f, 1e-5f);

    kinematic->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, false);
    Step();
    EXPECT_LT(kinematic->getLinearVelocity().y, 0.0f) << "dynamic again, it falls";
}

TEST_F(KitBodyTest, MassAndInertiaComeFromTheSimulationShapesByVolume)
{
    // Built outside the scene, so mass and inertia are computed from the shapes alone; the bodies
    // are added at the end and stepped once with the results.
    PxRigidDynamic* body = m_Physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 5.0f, 0.0f)));
    body->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), *m_Material, PxTransform(PxVec3(-1.0f, 0.0f, 0.0f)));
    body->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), *m_Material, PxTransform(PxVec3(1.0f, 0.0f, 0.0f)));
    ASSERT_TRUE(PxRigidBodyExt::setMassAndUpdateInertia(*body, 2.0f));
    EXPECT_EQ(body->getMass(), 2.0f);
    // Each unit box of mass 1: 1/6 about its centre, plus m d^2 = 1 about the other two axes.
    const PxVec3 inertia = body->getMassSpaceInertiaTensor();
    // Sorted because the axes of mass space may come in any order. The smallest moment is the one
    // about the line through both boxes, where the offset adds nothing.
    std::vector<float> moments = {inertia.x, inertia.y, inertia.z};
    std::sort(moments.begin(), moments.end());
    EXPECT_NEAR(moments[0], 2.0f / 6.0f, 1e-4f);
    EXPECT_NEAR(moments[1], 2.0f / 6.0f + 2.0f, 1e-4f);
    EXPECT_NEAR(moments[2], 2.0f / 6.0f + 2.0f, 1e-4f);
    EXPECT_NEAR(body->getCMassLocalPose().p.x, 0.0f, 1e-6f);

    // A bigger box weighs more: the centre moves toward it; a given centre stays.
    PxRigidDynamic* uneven = m_Physics->createRigidDynamic(PxTransform());
    uneven->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), *m_Material, PxTransform(PxVec3(0.0f, 0.0f, 0.0f)));
    uneven->createShape(PxBoxGeometry(PxVec3(1.0f, 0.5f, 0.5f)), *m_Material, PxTransform(PxVec3(3.0f, 0.0f, 0.0f)));
    // The volumes are 1 and 2, so the mass of 3 splits into 1 at x = 0 and 2 at x = 3, with the
    // centre at 6 / 3 = 2.
    ASSERT_TRUE(PxRigidBodyExt::setMassAndUpdateInertia(*uneven, 3.0f));
    EXPECT_NEAR(uneven->getCMassLocalPose().p.x, 2.0f, 1e-5f);
    const PxVec3 given(0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(PxRigidBodyExt::setMassAndUpdateInertia(*uneven, 3.0f, &given));
    EXPECT_EQ(uneven->getCMassLocalPose().p.y, 1.0f);

    // Triggers weigh nothing: a body of triggers only has no distribution to take.
    PxRigidDynamic* ghost = m_Physics->createRigidDynamic(PxTransform());
    PxShape* sensor = ghost->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), *m_Material, PxTransform(PxVec3(2.0f, 0.0f, 0.0f)));
    sensor->setFlag(PxShapeFlag::eSIMULATION_SHAPE, false);
    sensor->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
    // The call reports failure but still sets the mass. The centre stays at the actor's origin
    // instead of moving to the sensor at x = 2.
    EXPECT_FALSE(PxRigidBodyExt::setMassAndUpdateInertia(*ghost, 4.0f));
    EXPECT_EQ(ghost->getMass(), 4.0f);
    EXPECT_EQ(ghost->getCMassLocalPose().p.x, 0.0f);
    m_Scene->addActor(*body);
    m_Scene->addActor(*uneven);
    m_Scene->addActor(*ghost);
    Step();
}

TEST_F(KitBodyTest, TheCentreOfMassMovesUnderTheActorNotTheActor)
{
    PxShape* shape = nullptr;
    PxRigidDynamic* box = Body(PxVec3(0.0f, 10.0f, 0.0f), 0, &shape);
    box->setCMassLocalPose(PxTransform(PxVec3(0.0f, 0.25f, 0.0f)));
    EXPECT_EQ(box->getGlobalPose().p.y, 10.0f);
    // Gravity pulls at the centre of mass and gives no turn, so the pose falls just like that of a
    // box with its centre in the middle.
    Step(50);
    EXPECT_NEAR(box->getGlobalPose().p.y, 4.9969f, 1e-4f);
    // The shape stays where the actor puts it: a ray's view of it moved with the fall.
    const PxBounds3 bounds = shape->getWorldBounds();
    EXPECT_NEAR(bounds.minimum.y, 4.9969f - 0.5f, 1e-3f);
}

TEST_F(KitBodyTest, SweptCollisionStopsAFastBodyAThinWallLetsThroughOtherwise)
{
    // Two equal walls, one for each body, far enough apart in z that the lanes do not meet. They
    // reach from x = 4.95 to 5.05.
    Floor(PxVec3(5.0f, 0.0f, 0.0f), PxVec3(0.05f, 2.0f, 2.0f));
    Floor(PxVec3(5.0f, 0.0f, 10.0f), PxVec3(0.05f, 2.0f, 2.0f));
    PxRigidDynamic* swept = Body(PxVec3(0.0f, 0.0f, 0.0f), 0);
    PxRigidDynamic* plain = Body(PxVec3(0.0f, 0.0f, 10.0f), 0);
    for (PxRigidDynamic* body : {swept, plain})
    {
        body->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
        // 150 * 0.02 is 3 per step. The plain box stands at 3 and then at 6, reaching from 2.5 to
        // 3.5 and from 5.5 to 6.5, so at no step end does it overlap the wall.
        body->setLinearVelocity(PxVec3(150.0f, 0.0f, 0.0f));
    }
    swept->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_CCD, true);
    Step(3);
    EXPECT_LT(swept->getGlobalPose().p.x, 5.0f);
    EXPECT_GT(plain->getGlobalPose().p.x, 5.0f);
}

TEST_F(KitBodyTest, AJointBreaksPastItsForceOnceAndHoldsBelowIt)
{
    PxRigidDynamic* weak = Body(PxVec3(0.0f, 5.0f, 0.0f), 0);
    PxRigidDynamic* strong = Body(PxVec3(10.0f, 5.0f, 0.0f), 0);
    // The missing second actor stands for the world, and its frame is the body's starting place,
    // so the joint holds the box where it is.
    PxJoint* snapping = PxFixedJointCreate(*m_Physics, weak, PxTransform(), nullptr, PxTransform(PxVec3(0.0f, 5.0f, 0.0f)));
    PxJoint* holding = PxFixedJointCreate(*m_Physics, strong, PxTransform(), nullptr, PxTransform(PxVec3(10.0f, 5.0f, 0.0f)));
    ASSERT_NE(snapping, nullptr);
    ASSERT_NE(holding, nullptr);
    int marker = 0;
    // The break report hands this pointer back as its external reference, which is how a test
    // finds out which joint broke.
    snapping->userData = &marker;
    // A body of mass 1 weighs 9.81, which is above 5 and below 100, so just the first joint gives
    // way. The huge torque limit keeps torque out of the matter.
    snapping->setBreakForce(5.0f, 1e9f);
    holding->setBreakForce(100.0f, 1e9f);
    Step(20);
    const std::vector<Event> events = Taken();
    ASSERT_EQ(events.size(), 1u) << "one break, reported once";
    EXPECT_EQ(events[0].kind, "break");
    EXPECT_EQ(events[0].reference, &marker);
    EXPECT_EQ(events[0].flags, PxU32(PxConstraintFlag::eBROKEN));
    EXPECT_LT(weak->getGlobalPose().p.y, 4.5f) << "it fell once free";
    EXPECT_NEAR(strong->getGlobalPose().p.y, 5.0f, 0.01f);
    PxVec3 linear, angular;
    holding->getConstraint()->getForce(linear, angular);
    EXPECT_NEAR(std::sqrt(linear.x * linear.x + linear.y * linear.y + linear.z * linear.z), 9.81f, 0.5f) << "it carries the weight";
    // The world is accepted as the second actor, not as the first: a null first actor gives no
    // joint.
    EXPECT_EQ(PxFixedJointCreate(*m_Physics, nullptr, PxTransform(), weak, PxTransform()), nullptr);
    snapping->release();
    // The other goes with its actor's release... and the physics object takes what is left.
    strong->release();
}

TEST_F(KitBodyTest, AnActorThatLeavesWhileTouchingIsLostMarkedRemoved)
{
    Floor();
    PxShape* shape = nullptr;
    PxRigidDynamic* box = Body(PxVec3(0.0f, 1.5f, 0.0f), kAskAll, &shape);
    Step(2);
    ASSERT_FALSE(Taken().empty()) << "touching";
    // Takes the actor out of the scene while it touches the floor; it is not released, so its
    // shape can still be compared.
    m_Scene->removeActor(*box);
    Step();
    const std::vector<Event> events = Taken();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].events, PxU32(PxPairFlag::eNOTIFY_TOUCH_LOST));
    // The order of the shapes in a pair is not fixed, so the expected removal flag depends on the
    // side on which the box was reported.
    const bool boxFirst = events[0].shapes[0] == shape;
    EXPECT_EQ(events[0].flags & 0xFF, PxU32(boxFirst ? PxContactPairFlag::eREMOVED_SHAPE_0 : PxContactPairFlag::eREMOVED_SHAPE_1) |
                                           PxU32(PxContactPairFlag::eINTERNAL_HAS_IMPULSES));
    EXPECT_EQ(events[0].flags >> 8, PxU32(boxFirst ? PxContactPairHeaderFlag::eREMOVED_ACTOR_0 : PxContactPairHeaderFlag::eREMOVED_ACTOR_1));
    Step();
    EXPECT_TRUE(Taken().empty()) << "once";
}
