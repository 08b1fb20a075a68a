/*
 * Steps a live Box2D world through the 2D physics manager and checks what reaches the bodies,
 * joints, transforms and settings. A typical test builds components with the fixture's helpers,
 * calls StepFixed, then reads both the Box2D object and the component that owns it. The break
 * listener keeps its record in static storage that outlasts a test, so tests that use it clear or
 * restore that state themselves. Objects that a step may destroy are followed by instance ID, not
 * by pointer.
 */
#include <cmath>
#include <limits>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_common.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_wheel_joint.h>

#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace
{
// Hears "OnJointBreak2D"; destroys the joint itself when asked to.
class JointBreakListener : public Palvo::Component
{
    PALVO_DECLARE_CLASS(JointBreakListener, Palvo::Component, 316)

public:
    JointBreakListener(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass() { RegisterClassMessage(kClassID, kOnJointBreak2D, &OnBreak, Joint2D::kClassID); }

    // Static because the message callback gets no typed listener. The entries are addresses to
    // compare and not to dereference: the joint behind one may be gone once the step returns.
    static std::vector<const void*>& Broken()
    {
        static std::vector<const void*> joints;
        return joints;
    }
    static bool& DestroysJoint()
    {
        static bool destroys = false;
        return destroys;
    }
    static void OnBreak(void*, int, MessageData& data)
    {
        Broken().push_back(data.data);
        EXPECT_NE(IsImmediateDestroyDisallowed(), 0) << "scripts may not destroy synchronously here";
        if (DestroysJoint())
        {
            // The expectation above shows the step delivers this message with the guard up. It is
            // lowered just for this one destruction and raised again, so the rest of the step
            // still runs guarded.
            SetDisallowImmediateDestroy(0);
            DestroyObjectImmediate(const_cast<Object*>(static_cast<const Object*>(data.data)));
            SetDisallowImmediateDestroy(1);
        }
    }
};

class Physics2DSimulationTest : public Physics2DTest
{
protected:
    void RegisterTestClasses() override
    {
        // The base goes first because it runs the module startup callbacks, which must precede
        // class registration.
        Physics2DTest::RegisterTestClasses();
        RegisterClassIDFor<JointBreakListener>();
    }

    b2World& World() { return *GetBox2DWorld(); }

    // A body pinned to the world at its centre by a joint component with these limits.
    Joint2D* MakePinnedBody(float breakForce, float breakTorque, bool listen)
    {
        // Half extents of 0.5 at density 1 give a 1 x 1 box, so the body weighs 1 kg and a joint
        // holding it still carries about 9.81 N.
        Rigidbody2D* body = MakeBody(Vector3f(0.0f, 5.0f, 0.0f));
        AddBox(body->GetBody(), 0.5f, 0.5f, 1.0f);
        Palvo::GameObject& go = body->GetGameObject();
        if (listen)
            go.AddComponentInternal(NewObjectWithInstanceID<JointBreakListener>(kMemBaseObject));
        Joint2D* joint = NewObjectWithInstanceID<Joint2D>(kMemBaseObject);
        go.AddComponentInternal(joint);
        // Both limits are set before CreateJoint, so the joint has them from its first step.
        joint->m_BreakForce = breakForce;
        joint->m_BreakTorque = breakTorque;
        joint->CreateJoint();
        return joint;
    }
};

// As a break limit, a value that no finite force or torque exceeds.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
}

TEST_F(Physics2DSimulationTest, TheWorldStartsWithItsGroundBodyAndTheHooksRunTheManager)
{
    ASSERT_NE(GetBox2DWorld(), nullptr);
    // The ground counts as a body, so an otherwise empty world reports 1, not 0.
    EXPECT_EQ(World().GetBodyCount(), 1);
    b2Body* ground = GetGroundBody();
    EXPECT_EQ(ground->GetType(), b2_staticBody);
    EXPECT_EQ(ground->GetPosition(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(ground->GetUserData().pointer, 0u);
    EXPECT_EQ(World().GetGravity(), b2Vec2(0.0f, -9.81f));
    EXPECT_EQ(GetPhysics2DManagerForWorld(), GetIPhysics2D());
    EXPECT_NE(GetPlayerLoopHooks().hooks[8], nullptr);
    EXPECT_NE(GetPlayerLoopHooks().hooks[7], nullptr);

    // Nothing but the ground: every step runs, and nothing moves or is delivered.
    for (int i = 0; i < 3; ++i)
        GetPlayerLoopHooks().Call(8);
    EXPECT_EQ(World().GetBodyCount(), 1);
    EXPECT_EQ(World().GetContactCount(), 0);
    EXPECT_EQ(IsImmediateDestroyDisallowed(), 0);
    // Called with nothing to move; the check is simply that the hook returns.
    GetPlayerLoopHooks().Call(7);
}

TEST_F(Physics2DSimulationTest, TuningValuesComeFromTheSettingsAtLoad)
{
    // Before any settings apply, the engine's values hold: 100 per step, 8 degrees.
    EXPECT_EQ(b2_tuning.maxTranslation, 100.0f);
    const struct
    {
        // At 200 units a second, a 0.02 s step wants to move 200 * 0.02 = 4. A cap of 100 leaves
        // that alone; a cap of 2 cuts it to 2.
        float maxTranslationSpeed, expectedMove;
    } cases[] = {{100.0f, 4.0f}, {2.0f, 2.0f}};
    for (const auto& c : cases)
    {
        // Resetting first means the cases differ in one setting only.
        settings->ResetToDefaults();
        settings->m_MaxTranslationSpeed = c.maxTranslationSpeed;
        settings->OnAfterLoad(0);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.gravityScale = 0.0f;
        def.linearVelocity.Set(200.0f, 0.0f);
        b2Body* body = World().CreateBody(&def);
        World().Step(0.02f, 8, 3);
        EXPECT_NEAR(body->GetPosition().x, c.expectedMove, 1e-5f) << c.maxTranslationSpeed;
        World().DestroyBody(body);
    }
    // The settings hold degrees and the tuning radians: 8 degrees is 0.1396, 360 is 6.2832 and 2
    // is 0.0349.
    EXPECT_NEAR(b2_tuning.maxAngularCorrection, 0.13962635f, 1e-7f);
    EXPECT_NEAR(b2_tuning.maxRotation, 6.2831855f, 1e-6f);
    EXPECT_NEAR(b2_tuning.angularSleepTolerance, 0.034906585f, 1e-8f);
    EXPECT_EQ(b2_tuning.linearSlop, 0.01f);
    // The square is stored beside the limit and must follow it: the last case set 2, so 2 * 2 = 4.
    EXPECT_EQ(b2_tuning.maxTranslationSquared, 4.0f);
}

TEST_F(Physics2DSimulationTest, GravityAtLoadWakesBodiesUnlessItIsZero)
{
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D* weightless = MakeBody(Vector3f(3.0f, 0.0f, 0.0f));
    // With a gravity scale of zero, no change of gravity can move this body, so it should stay
    // asleep in both cases.
    weightless->GetBody()->SetGravityScale(0.0f);
    const struct
    {
        Vector2f gravity;
        bool wakes;
    } cases[] = {{Vector2f(0.0f, 0.0f), false}, {Vector2f(0.0f, -3.0f), true}};
    for (const auto& c : cases)
    {
        // Both bodies are put to sleep again for each case, so being awake afterwards can only
        // come from this load.
        body->GetBody()->SetAwake(false);
        weightless->GetBody()->SetAwake(false);
        settings->m_Gravity = c.gravity;
        settings->OnAfterLoad(0);
        EXPECT_EQ(World().GetGravity(), b2Vec2(c.gravity.x, c.gravity.y));
        EXPECT_EQ(body->GetBody()->IsAwake(), c.wakes);
        EXPECT_FALSE(weightless->GetBody()->IsAwake());
    }
}

TEST_F(Physics2DSimulationTest, FreeFallWritesTheBodyIntoItsTransform)
{
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 10.0f, 2.5f));
    AddBox(body->GetBody(), 0.5f, 0.5f, 1.0f);
    for (int i = 0; i < 50; ++i)
        Manager().StepFixed();
    // y = 10 - 9.81 * 0.02^2 * (1 + 2 + ... + 50)
    const Vector3f p = TransformOf(&body->GetGameObject()).GetWorldPosition();
    // Velocity is updated before position, so the first step already falls by one unit of 9.81 *
    // 0.0004 = 0.003924. The sum to 50 is 1275, giving a drop of 5.0031 from 10.
    EXPECT_NEAR(p.y, 4.9969f, 1e-4f);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.z, 2.5f) << "the simulation leaves z alone";
}

TEST_F(Physics2DSimulationTest, WriteBackKeepsATiltAboutXAndTakesTheBodyAngle)
{
    const float tilt = 0.6f;
    const Quaternionf aboutX(std::sin(tilt / 2), 0.0f, 0.0f, std::cos(tilt / 2));
    Rigidbody2D* body = MakeBody(Vector3f(1.0f, 2.0f, 0.0f), b2_dynamicBody, aboutX);
    body->GetBody()->SetGravityScale(0.0f);
    // Turns only the Box2D body, so the transform still holds the bare tilt until the step writes
    // the angle back.
    body->GetBody()->SetTransform(b2Vec2(1.0f, 2.0f), 1.0f);
    Manager().StepFixed();
    // Expected: the rotation about z by 1 radian applied after the tilt, rz * rx.
    const Quaternionf r = TransformOf(&body->GetGameObject()).GetWorldRotation();
    const float cz = std::cos(0.5f), sz = std::sin(0.5f), cx = std::cos(tilt / 2), sx = std::sin(tilt / 2);
    const Quaternionf expected(cz * sx, sz * sx, sz * cx, cz * cx);
    // A quaternion and its negation are the same rotation. The expected w is positive, so the
    // result is flipped to match before comparing.
    const float sign = r.w < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * r.x, expected.x, 1e-5f);
    EXPECT_NEAR(sign * r.y, expected.y, 1e-5f);
    EXPECT_NEAR(sign * r.z, expected.z, 1e-5f);
    EXPECT_NEAR(sign * r.w, expected.w, 1e-5f);
}

TEST_F(Physics2DSimulationTest, ANonFiniteBodyIsMovedToTheOriginAtRest)
{
    Rigidbody2D* body = MakeBody(Vector3f(4.0f, 4.0f, 0.0f));
    AddBox(body->GetBody(), 0.5f, 0.5f, 1.0f);
    Joint2D* joint = NewObjectWithInstanceID<Joint2D>(kMemBaseObject);
    body->GetGameObject().AddComponentInternal(joint);
    joint->CreateJoint();
    b2Joint* before = joint->GetJoint();
    ASSERT_NE(before, nullptr);
    body->GetBody()->SetGravityScale(0.0f);
    // Only the x velocity is bad. The finite y and angular velocities must be cleared too, as the
    // checks below require.
    body->GetBody()->SetLinearVelocity(b2Vec2(std::nanf(""), 1.0f));
    body->GetBody()->SetAngularVelocity(3.0f);
    Manager().StepFixed();
    b2Body* b = body->GetBody();
    EXPECT_EQ(b->GetPosition(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(b->GetAngle(), 0.0f);
    EXPECT_EQ(b->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(b->GetAngularVelocity(), 0.0f);
    const Vector3f p = TransformOf(&body->GetGameObject()).GetWorldPosition();
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    ASSERT_NE(joint->GetJoint(), nullptr) << "its joints are made again";
    EXPECT_EQ(World().GetJointCount(), 1);
    // The body began at (4, 4), so an anchor at the origin shows the joint was built against the
    // moved body. The count of 1 shows no old joint stayed behind.
    EXPECT_EQ(joint->GetJoint()->GetAnchorB(), b2Vec2(0.0f, 0.0f));
}

TEST_F(Physics2DSimulationTest, JointsBreakPastTheirLimitsOnly)
{
    JointBreakListener::Broken().clear();
    Joint2D* unbreakable = MakePinnedBody(kInfinity, kInfinity, true);
    Joint2D* strong = MakePinnedBody(100.0f, kInfinity, true);
    // IDs are taken while the joints surely exist. Looking one up later gives null for a destroyed
    // object, where the raw pointer would dangle.
    const int32_t unbreakableID = unbreakable->GetInstanceID();
    const int32_t strongID = strong->GetInstanceID();
    // Drive the unbreakable one hard as well.
    unbreakable->GetJoint()->GetBodyB()->SetLinearVelocity(b2Vec2(1000.0f, 1000.0f));
    for (int i = 0; i < 5; ++i)
        Manager().StepFixed();
    // The strong joint carries about 9.81 N against a limit of 100, and the other has no finite
    // limit to pass.
    EXPECT_TRUE(JointBreakListener::Broken().empty());
    EXPECT_NE(Object::IDToPointer(unbreakableID), nullptr);
    EXPECT_NE(Object::IDToPointer(strongID), nullptr);

    // 1 kg held against gravity pulls with 9.81 N.
    Joint2D* weak = MakePinnedBody(5.0f, kInfinity, true);
    const int32_t weakID = weak->GetInstanceID();
    Manager().StepFixed();
    ASSERT_EQ(JointBreakListener::Broken().size(), 1u);
    // Compares addresses only; by now the joint itself has been destroyed.
    EXPECT_EQ(JointBreakListener::Broken()[0], weak);
    EXPECT_EQ(Object::IDToPointer(weakID), nullptr) << "a broken joint is destroyed";
    EXPECT_EQ(IsImmediateDestroyDisallowed(), 0);
    // The unbreakable and strong joints remain, so the broken one has left the Box2D world along
    // with its component.
    EXPECT_EQ(World().GetJointCount(), 2);
}

TEST_F(Physics2DSimulationTest, AJointItsScriptDestroyedIsNotDestroyedAgain)
{
    JointBreakListener::Broken().clear();
    JointBreakListener::DestroysJoint() = true;
    Joint2D* weak = MakePinnedBody(5.0f, kInfinity, true);
    const int32_t weakID = weak->GetInstanceID();
    Manager().StepFixed();
    // The flag is static and would otherwise make the listener destroy joints in later tests.
    JointBreakListener::DestroysJoint() = false;
    // One message and a null lookup: after the listener returns, the step must cope with a joint
    // that no longer exists.
    EXPECT_EQ(JointBreakListener::Broken().size(), 1u);
    EXPECT_EQ(Object::IDToPointer(weakID), nullptr);
    EXPECT_EQ(World().GetJointCount(), 0);
}

TEST_F(Physics2DSimulationTest, AnUnloadLeavingNothingGivesANewWorldWithTheCurrentGravity)
{
    // Only the field changes and OnAfterLoad is not called, so the running world keeps its old
    // gravity until a new one is created from the settings.
    settings->m_Gravity = Vector2f(1.0f, -2.0f);
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 0.0f, 0.0f));
    b2World* first = GetBox2DWorld();
    GetGlobalCallbacks().didUnloadLevel.Invoke();
    EXPECT_EQ(GetBox2DWorld(), first) << "one extra body keeps the world";
    EXPECT_EQ(World().GetGravity(), b2Vec2(0.0f, -9.81f));

    // Leaves the ground as the only body, which is the condition for replacing the world.
    body->DestroyBody();
    GetGlobalCallbacks().didUnloadLevel.Invoke();
    ASSERT_NE(GetBox2DWorld(), nullptr);
    // The new gravity is the evidence of a new world. Comparing pointers would prove little, since
    // an allocation may reuse the old address.
    EXPECT_EQ(World().GetGravity(), b2Vec2(1.0f, -2.0f));
    EXPECT_EQ(World().GetBodyCount(), 1);
    EXPECT_EQ(GetGroundBody()->GetType(), b2_staticBody);
}

TEST_F(Physics2DSimulationTest, InterpolationWithNothingToMoveLeavesTheMessageTableAlone)
{
    EngineMessageTable* table = GetEngineMessageTable();
    ASSERT_NE(table, nullptr);
    const int changed = kOnTransformChanged.messageID;
    // One entry per class index, taken before the call, so a bit left switched on or off shows up
    // with its class.
    std::vector<bool> before;
    for (int c = 0; c < table->GetClassCount(); ++c)
        before.push_back(table->HasMessageBit(c, changed));
    Manager().Interpolate();
    for (int c = 0; c < table->GetClassCount(); ++c)
        EXPECT_EQ(table->HasMessageBit(c, changed), before[static_cast<size_t>(c)]) << c;
}

TEST_F(Physics2DSimulationTest, InterpolationFractionIsClampedToOneAndZero)
{
    const struct
    {
        // The fraction is (current - fixed) / dt: 0.01 / 0.02 = 0.5, while 0.5 / 0.02 = 25 clamps
        // to 1 and -0.02 / 0.02 = -1 clamps to 0.
        double current, fixed;
        float dt, expected;
    } cases[] = {{1.05, 1.04, 0.02f, 0.5f}, {1.5, 1.0, 0.02f, 1.0f}, {1.0, 1.02, 0.02f, 0.0f}, {1.0, 1.0, 0.02f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(Physics2DManager::InterpolationFraction(c.current, c.fixed, c.dt), c.expected, 1e-4f) << c.current << " " << c.fixed;
}

TEST_F(Physics2DSimulationTest, MassFollowsTheOwnersRules)
{
    const struct
    {
        bool sensor;
        float density;  // a 1 x 1 box
        bool autoMass;
        // The box has an area of 1, so its computed mass equals its density. The third case falls
        // below the smallest mass allowed and is raised to 0.0001.
        float expectedMass;
    } cases[] = {
        {true, 1.0f, true, 1.0f},       // sensors carry no mass: 1
        {true, 1.0f, false, 3.0f},      // the component's own mass
        {false, 0.00001f, true, 0.0001f},
        {false, 2.0f, true, 2.0f},
        {false, 2.0f, false, 3.0f},
    };
    for (const auto& c : cases)
    {
        Rigidbody2D* body = MakeBody(Vector3f(0.0f, 0.0f, 0.0f));
        body->m_MassSettings.mass = 3.0f;
        body->m_MassSettings.useAutoMass = c.autoMass;
        AddBox(body->GetBody(), 0.5f, 0.5f, c.density, c.sensor);
        body->GetBody()->ResetMassData();
        EXPECT_NEAR(body->GetBody()->GetMass(), c.expectedMass, 1e-7f) << c.density << " " << c.sensor << " " << c.autoMass;
        if (c.autoMass)
        {
            // An automatic mass is also written back to the component, replacing the 3 set above.
            EXPECT_NEAR(body->m_MassSettings.mass, c.expectedMass, 1e-7f);
        }
    }
}

TEST_F(Physics2DSimulationTest, FreezingXHoldsTheBodyOnALineAlongY)
{
    Rigidbody2D* body = MakeBody(Vector3f(2.0f, 3.0f, 0.0f));
    AddBox(body->GetBody(), 0.5f, 0.5f, 1.0f);
    body->SetConstraints(kFreezePositionX);
    EXPECT_EQ(World().GetJointCount(), 1);
    ASSERT_NE(body->m_XLockJoint, nullptr);
    EXPECT_EQ(body->m_YLockJoint, nullptr);
    EXPECT_EQ(body->m_XLockJoint->GetType(), e_wheelJoint);
    auto* wheel = static_cast<b2WheelJoint*>(body->m_XLockJoint);
    // A wheel joint lets its body slide along the axis and holds it across it, so freezing x needs
    // an axis along y.
    EXPECT_EQ(wheel->GetLocalAxisA(), b2Vec2(0.0f, 1.0f));
    EXPECT_EQ(wheel->GetAnchorA(), b2Vec2(2.0f, 3.0f));
    EXPECT_EQ(wheel->GetBodyA(), GetGroundBody());
    EXPECT_TRUE(wheel->GetCollideConnected());

    // Another fixture moves the centre: the joint is made again there.
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    // The circle sits 2 to the right and weighs about 0.785 against the box's 1, moving the centre
    // of mass from x = 2 to about 2.88.
    circle.m_p.Set(2.0f, 0.0f);
    body->GetBody()->CreateFixture(&circle, 1.0f);
    EXPECT_EQ(World().GetJointCount(), 1);
    const b2Vec2 centre = body->GetBody()->GetWorldCenter();
    EXPECT_GT(centre.x, 2.0f);
    EXPECT_EQ(body->m_XLockJoint->GetAnchorA(), centre);

    // Falling under gravity, x stays.
    for (int i = 0; i < 20; ++i)
        Manager().StepFixed();
    EXPECT_NEAR(body->GetBody()->GetWorldCenter().x, centre.x, 1e-3f);
    // Undamped free fall over 20 steps is 0.003924 * 210, about 0.82, comfortably past the 0.5
    // asked for.
    EXPECT_LT(body->GetBody()->GetWorldCenter().y, centre.y - 0.5f);
}

TEST_F(Physics2DSimulationTest, PendingVelocitiesReadBackAndApplyAtTheStep)
{
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 0.0f, 0.0f));
    AddBox(body->GetBody(), 0.5f, 0.5f, 1.0f);
    body->m_LinearDrag = 0.5f;
    body->m_AngularDrag = 0.25f;
    body->SetLinearVelocity(Vector2f(3.0f, -1.0f));
    body->SetAngularVelocityDegrees(90.0f);
    // No step has run yet, so the getters must answer with the pending values.
    EXPECT_EQ(body->GetLinearVelocity(), Vector2f(3.0f, -1.0f));
    EXPECT_NEAR(body->GetAngularVelocityDegrees(), 90.0f, 1e-4f);
    Manager().StepFixed();
    // Exact equality means the solver has not acted on the value: gravity alone would have added
    // 9.81 * 0.02 = 0.196 downwards.
    EXPECT_EQ(body->GetBody()->GetLinearVelocity(), b2Vec2(3.0f, -1.0f));
    EXPECT_NEAR(body->GetBody()->GetAngularVelocity(), 1.5707964f, 1e-6f);
    EXPECT_EQ(body->GetBody()->GetLinearDamping(), 0.5f);
    EXPECT_EQ(body->GetBody()->GetAngularDamping(), 0.25f);

    // Fixed rotation: the angular velocity is dropped, the drag still applies.
    Rigidbody2D* fixed = MakeBody(Vector3f(5.0f, 0.0f, 0.0f));
    fixed->SetConstraints(kFreezeRotation);
    fixed->m_AngularDrag = 0.75f;
    fixed->SetAngularVelocityDegrees(45.0f);
    Manager().StepFixed();
    EXPECT_EQ(fixed->GetBody()->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(fixed->GetBody()->GetAngularDamping(), 0.75f);
    // The pending 45 degrees must be discarded as well, not just withheld from the body.
    EXPECT_EQ(fixed->GetAngularVelocityDegrees(), 0.0f);
}

TEST_F(Physics2DSimulationTest, Box2DMemoryRisesWithBodiesAndIsReturnedWithTheWorld)
{
    // Drops the world made in SetUp, so the baseline is measured with none alive.
    DestroyPhysics2DWorld();
    const size_t start = GetPhysics2DAllocatedBytes();
    CreatePhysics2DWorld();
    const size_t empty = GetPhysics2DAllocatedBytes();
    std::vector<Rigidbody2D*> bodies;
    for (int i = 0; i < 200; ++i)
    {
        bodies.push_back(MakeBody(Vector3f(static_cast<float>(i), 0.0f, 0.0f)));
        AddBox(bodies.back()->GetBody(), 0.5f, 0.5f, 1.0f);
    }
    EXPECT_GT(GetPhysics2DAllocatedBytes(), empty);
    for (Rigidbody2D* body : bodies)
        body->DestroyBody();
    // Box2D's block allocator keeps freed blocks for reuse until the world goes, so the total is
    // compared with the baseline only after this.
    DestroyPhysics2DWorld();
    EXPECT_EQ(GetPhysics2DAllocatedBytes(), start);
    // Puts a world back, so teardown finds the state that SetUp left.
    CreatePhysics2DWorld();
}
