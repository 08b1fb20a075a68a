/*
 * Ties a body component to its Box2D body: creation at the Transform's pose, tear-down, position
 * and rotation locks, and velocities queued in the record. The body's user data points back at the
 * component, and Box2D's mass hooks use it to reach the component on a mass reset. CreateBody and
 * SetConstraints therefore only call ResetMassData, and the hook leads to OnMassReset, which
 * rebuilds the locks. Setters for velocity write to the record, and the ApplyPending methods later
 * move the values to the body. Most methods accept a component that has no body yet.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Transform/Transform.h"

namespace Rigidbody2DDetail
{
constexpr float kRadiansToDegrees = 57.29578f;

Rigidbody2D* OwnerOf(b2Body* body)
{
    // Box2D starts user data at zero, so a body created without an owner gives null, and both
    // hooks below test for that.
    return reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
}

// Hands out a pointer into the component, not a copy, so edits to m_MassSettings take effect at
// the next mass reset.
b2BodyMassSettings* MassSettingsOf(b2Body* body)
{
    Rigidbody2D* owner = OwnerOf(body);
    return owner != nullptr ? &owner->m_MassSettings : nullptr;
}

void MassResetOf(b2Body* body)
{
    if (Rigidbody2D* owner = OwnerOf(body))
        owner->OnMassReset(false);
}

// A joint that holds the body's centre on a line through it along `axis`.
b2Joint* CreateLockJoint(b2Body* body, const b2Vec2& axis)
{
    b2WheelJointDef def;
    def.Initialize(GetGroundBody(), body, body->GetWorldCenter(), axis);
    // With false, Box2D would drop contacts between this body and fixtures on the ground body.
    def.collideConnected = true;
    def.enableMotor = false;
    // No spring: the body moves freely along the axis.
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    return body->GetWorld()->CreateJoint(&def);
}
}

using namespace Rigidbody2DDetail;

void InstallRigidbody2DMassHooks()
{
    // Must run before bodies are created or constraints change, since without the hooks a mass
    // reset does not reach OnMassReset and no lock joints appear.
    b2SetBodyMassHooks(&MassSettingsOf, &MassResetOf);
}

Rigidbody2D::Rigidbody2D(int32_t memoryLabel, ObjectCreationMode mode) : Component(memoryLabel, mode)
{
    // The record holds the address of this component and of itself, so copying it into another
    // component would carry over pointers to this one.
    m_Record.owner = this;
    m_Record.links.owner = &m_Record;
    m_BodyListNode.owner = this;
}

Rigidbody2D::~Rigidbody2D()
{
    DestroyBody();
}

void Rigidbody2D::CreateBody(b2BodyType type, int listIndex)
{
    b2World* world = GetBox2DWorld();
    // A second call while a body exists does nothing; changing the body type through here needs
    // DestroyBody first.
    if (world == nullptr || m_Body != nullptr)
        return;
    b2BodyDef def;
    def.type = type;
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    Palvo::GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    // Without a Transform the body keeps Box2D's default pose, the origin at angle 0, and the
    // record's poses are left alone.
    if (transform != nullptr)
    {
        const Vector3f position = transform->GetWorldPosition();
        Quaternionf q = transform->GetWorldRotation();
        // q and -q are the same rotation, but the sign decides the angle. For a quarter turn
        // stored as z = w = -0.7071, atan2 would give -2.356 and an angle of -4.712; negated, it
        // gives 0.785 and 1.571. With w at least 0 the angle stays within -pi to pi.
        if (q.w < 0.0f)
            q = -q;
        def.position.Set(position.x, position.y);
        def.angle = 2.0f * std::atan2(q.z, q.w);
        // All three poses start equal, so a blend between them cannot start from an unset pose.
        // They keep the full 3D position and rotation, of which the body takes only x, y and the
        // angle about z.
        m_Record.current = m_Record.previous = m_Record.lastPhysics = Rigidbody2DPose{position, transform->GetWorldRotation()};
    }
    // Set in the definition so that the mass hooks can find this component from the body's first
    // mass reset on.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Body = world->CreateBody(&def);
    // Has to follow the assignment to m_Body: OnMassReset returns early while it is null, and the
    // initial constraints would not be applied.
    m_Body->ResetMassData();
    if (Physics2DManager* manager = GetPhysics2DManagerForWorld())
    {
        // An index outside 0 to 63 falls back to list 0, so 64 and -1 both land there.
        manager->GetBodyList(listIndex < 0 || listIndex >= kBodyListCount ? 0 : listIndex).PushBack(m_BodyListNode);
        manager->SetInterpolatedListDirty();
    }
}

void Rigidbody2D::DestroyBody()
{
    // Both nodes leave their lists even when there is no body, so the destructor never leaves a
    // list pointing at a dead component.
    m_BodyListNode.Unlink();
    m_Record.links.Unlink();
    if (m_Body == nullptr)
        return;
    // Colliders let go of their fixtures first (one collider may hold several).
    std::vector<Collider2D*> colliders;
    // Gathered before anything is destroyed, because releasing shapes changes the fixture list
    // being walked. A collider with three fixtures is entered once.
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (collider != nullptr && std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
            colliders.push_back(collider);
    }
    for (Collider2D* collider : colliders)
        collider->DestroyShapes(false);
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->ForgetBody(this);
    // Joint components let go of their joints first; the lock joints go with the body.
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr;)
    {
        // The edge is stored inside the joint, so next must be read before the joint is destroyed.
        b2JointEdge* next = edge->next;
        if (Joint2D* joint = reinterpret_cast<Joint2D*>(edge->joint->GetUserData().pointer))
            joint->DestroyJoint(false);
        edge = next;
    }
    if (b2World* world = GetBox2DWorld())
        world->DestroyBody(m_Body);
    m_Body = nullptr;
    // Box2D destroys the joints still attached to a body along with it, so the lock pointers are
    // only cleared here, not destroyed again.
    m_XLockJoint = m_YLockJoint = nullptr;
}

void Rigidbody2D::OnMassReset(bool removeOnly)
{
    if (m_Body == nullptr)
        return;
    // When the flag changes, Box2D resets the mass again, which can enter this method a second
    // time. The flag then already matches, so the nesting ends there. The lock pointers are read
    // only after this call, so locks made by the nested call are found and replaced.
    m_Body->SetFixedRotation((m_Constraints & kFreezeRotation) != 0);
    b2World* world = m_Body->GetWorld();
    if (m_XLockJoint != nullptr)
    {
        // Locks are rebuilt rather than kept because they are anchored at the centre of mass,
        // which a mass reset may have moved.
        world->DestroyJoint(m_XLockJoint);
        m_XLockJoint = nullptr;
    }
    if (m_YLockJoint != nullptr)
    {
        world->DestroyJoint(m_YLockJoint);
        m_YLockJoint = nullptr;
    }
    if (removeOnly || GetGroundBody() == nullptr)
        return;
    // The axis is the direction left free: freezing X needs the vertical axis. Constraints of 5 (1
    // + 4) give fixed rotation and this joint, but no Y lock.
    if (m_Constraints & kFreezePositionX)
        m_XLockJoint = CreateLockJoint(m_Body, b2Vec2(0.0f, 1.0f));
    if (m_Constraints & kFreezePositionY)
        m_YLockJoint = CreateLockJoint(m_Body, b2Vec2(1.0f, 0.0f));
}

void Rigidbody2D::SetConstraints(int32_t constraints)
{
    m_Constraints = constraints;
    if (m_Body != nullptr)
        m_Body->ResetMassData();
}

void Rigidbody2D::SetInterpolation(uint8_t mode)
{
    m_Interpolation = mode;
    if (Physics2DManager* manager = GetPhysics2DManagerForWorld())
        manager->SetInterpolatedListDirty();
}

void Rigidbody2D::SetLinearVelocity(const Vector2f& velocity)
{
    // A later call before the value is applied overwrites the earlier one; velocities do not add
    // up.
    m_Record.pendingLinearVelocity = velocity;
    m_Record.linearVelocityPending = 1;
}

void Rigidbody2D::SetAngularVelocityDegrees(float degreesPerSecond)
{
    // Queued in radians: 90 degrees per second is stored as about 1.571, and the getter turns it
    // back into 90.
    m_Record.pendingAngularVelocity = degreesPerSecond / kRadiansToDegrees;
    m_Record.angularVelocityPending = 1;
}

void Rigidbody2D::ApplyPendingLinearVelocity()
{
    if (!m_Record.linearVelocityPending)
        return;
    // Lowered before the body test, so a velocity queued without a body is dropped here instead of
    // waiting for one.
    m_Record.linearVelocityPending = 0;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody)
    {
        const Vector2f v = m_Record.pendingLinearVelocity;
        // A zero velocity does not wake a sleeping body.
        if (v.x != 0.0f || v.y != 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetLinearVelocity(b2Vec2(v.x, v.y));
    }
    m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::ApplyPendingAngularVelocity()
{
    if (!m_Record.angularVelocityPending)
        return;
    m_Record.angularVelocityPending = 0;
    if (m_Body == nullptr)
        return;
    // With fixed rotation the queued value is discarded, though the getter reports it until this
    // point.
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
    {
        if (m_Record.pendingAngularVelocity != 0.0f && !m_Body->IsAwake())
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(m_Record.pendingAngularVelocity);
    }
    m_Body->SetAngularDamping(m_AngularDrag);
}

Vector2f Rigidbody2D::GetLinearVelocity() const
{
    // The queued value wins, so a script reads back what it has just set even though the body has
    // not changed yet.
    if (m_Record.linearVelocityPending)
        return m_Record.pendingLinearVelocity;
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    const b2Vec2& v = m_Body->GetLinearVelocity();
    return Vector2f(v.x, v.y);
}

float Rigidbody2D::GetAngularVelocityDegrees() const
{
    if (m_Record.angularVelocityPending)
        return m_Record.pendingAngularVelocity * kRadiansToDegrees;
    if (m_Body == nullptr)
        return 0.0f;
    return m_Body->GetAngularVelocity() * kRadiansToDegrees;
}

void Rigidbody2D::ResetNonFinitePose()
{
    if (m_Body == nullptr)
        return;
    // Nothing here tests the pose; the caller decides that it is not finite, and any call with a
    // body moves it.
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (!m_Body->IsFixedRotation())
            m_Body->SetAngularVelocity(0.0f);
    }
    RecreateAttachedJoints();
}

void Rigidbody2D::RecreateAttachedJoints()
{
    if (m_Body == nullptr)
        return;
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr;)
    {
        // Read first because DestroyJoint frees the edge. Box2D puts new joints at the head of the
        // list, so recreated ones are not visited again.
        b2JointEdge* next = edge->next;
        Joint2D* joint = reinterpret_cast<Joint2D*>(edge->joint->GetUserData().pointer);
        // Lock joints carry no user data and are passed over.
        if (joint != nullptr)
        {
            joint->DestroyJoint(false);
            if (joint->GetGameObjectPtr() != nullptr && joint->GetGameObject().IsActive() && joint->GetEnabled())
                joint->CreateJoint();
        }
        edge = next;
    }
}

void Rigidbody2D::KeepPreviousPose()
{
    m_Record.previous = m_Record.lastPhysics;
    m_Record.valid = 1;
}

void Rigidbody2D::InvalidateRecord(bool reset)
{
    m_Record.valid = 0;
    // Making the three poses equal leaves no movement to interpolate.
    if (reset)
        m_Record.previous = m_Record.lastPhysics = m_Record.current;
}
