// Joints: a Bullet constraint between an actor's body and another body or the world, with the
// force it applied read back after each step and a break past its thresholds.
#include <cmath>

#include "Platform/Physics3D/KitInternal.h"

namespace physx
{
namespace kit
{
namespace
{
// A null actor stands for the world and a static actor passes whatever its scene, because Rebuild
// ties both to the scene's fixed body. Only other actors must already be in this scene.
bool IsInScene(PxRigidActor* actor, SceneImpl* scene)
{
    return actor == nullptr || actor->getType() == PxActorType::eRIGID_STATIC || CoreOf(*actor).scene == scene;
}

PxReal Length(const PxVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
}  // namespace

void ConstraintImpl::getForce(PxVec3& linear, PxVec3& angular) const
{
    linear = m_Joint.Force();
    angular = m_Joint.Torque();
}

PxU32 ConstraintImpl::getFlags() const
{
    return m_Joint.IsBroken() ? PxConstraintFlag::eBROKEN : 0u;
}

PxJoint* ConstraintImpl::getJoint() const
{
    return &m_Joint;
}

JointImpl::JointImpl(PhysicsImpl& physics, PxRigidActor* actor0, const PxTransform& frame0, PxRigidActor* actor1, const PxTransform& frame1)
    : m_Physics(physics), m_Actors{actor0, actor1}, m_Frames{frame0, frame1}, m_Constraint(*this)
{
    // The back pointers stored here must be removed again, which the destructor and ForgetActor
    // do.
    for (PxRigidActor* actor : m_Actors)
        if (actor != nullptr)
            CoreOf(*actor).joints.push_back(this);
    m_Physics.Remember(this);
}

JointImpl::~JointImpl()
{
    // The constraint must leave the world before it is deleted below, since the world holds a
    // pointer to it.
    Detach();
    for (PxRigidActor*& actor : m_Actors)
        if (actor != nullptr)
        {
            RemoveInOrder(CoreOf(*actor).joints, this);
            actor = nullptr;
        }
    delete m_Bullet;
}

void JointImpl::release()
{
    m_Physics.Forget(this);
    Delete(this);
}

void JointImpl::setBreakForce(PxReal force, PxReal torque)
{
    // The negated comparisons also reject NaN, which a plain "< 0" test would let through.
    // Infinity is accepted and can never be exceeded.
    if (!(force >= 0.0f) || !(torque >= 0.0f))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxJoint::setBreakForce: the thresholds must not be negative");
        return;
    }
    m_BreakForce = force;
    m_BreakTorque = torque;
}

// Requires a detached joint, because the old constraint is deleted outright, and a dynamic first
// actor, because of the unchecked cast. Attach and PxFixedJointCreate ensure these.
void JointImpl::Rebuild(SceneImpl& scene)
{
    delete m_Bullet;
    m_Bullet = nullptr;
    DynamicActorImpl& first = static_cast<DynamicActorImpl&>(*m_Actors[0]);
    // Bullet's frames are relative to each body's centre of mass; the world's frame is the world.
    const btTransform frameA = ToBt(first.getCMassLocalPose()).inverse() * ToBt(m_Frames[0]);
    // For a static actor the global pose is folded into the frame once, here: unrotated at (5,0,0)
    // with a local frame at (1,0,0), it gives (6,0,0).
    btRigidBody* bodyB = &scene.FixedBody();
    btTransform frameB = ToBt(m_Frames[1]);
    if (m_Actors[1] != nullptr && m_Actors[1]->getType() == PxActorType::eRIGID_DYNAMIC)
    {
        DynamicActorImpl& second = static_cast<DynamicActorImpl&>(*m_Actors[1]);
        bodyB = &second.Body();
        frameB = ToBt(second.getCMassLocalPose()).inverse() * frameB;
    }
    else if (m_Actors[1] != nullptr)
        frameB = ToBt(m_Actors[1]->getGlobalPose()) * frameB;
    m_Bullet = new btFixedConstraint(first.Body(), *bodyB, frameA, frameB);
    // Each rebuild makes a new constraint, so the feedback has to be hooked up again or CheckBreak
    // would have no forces to read.
    m_Bullet->setJointFeedback(&m_Feedback);
    m_Bullet->enableFeedback(true);
}

// Does nothing while a condition is unmet, so a joint may be created before its actors enter a
// scene and attached by a later call.
void JointImpl::Attach()
{
    if (m_InWorld != nullptr || m_Broken || m_Actors[0] == nullptr)
        return;
    SceneImpl* scene = CoreOf(*m_Actors[0]).scene;
    if (scene == nullptr || !IsInScene(m_Actors[1], scene))
        return;
    Rebuild(*scene);
    // The second argument turns off collision between the two linked bodies.
    scene->World().addConstraint(m_Bullet, true);
    scene->JointAdded(this);
    m_InWorld = scene;
}

// The constraint object itself is kept; the next Rebuild or the destructor frees it.
void JointImpl::Detach()
{
    if (m_InWorld == nullptr)
        return;
    m_InWorld->World().removeConstraint(m_Bullet);
    m_InWorld->JointGone(this);
    m_InWorld = nullptr;
}

// Returns true just once, on the check that breaks the joint. The last force and torque stay
// readable afterwards.
bool JointImpl::CheckBreak(btScalar)
{
    if (m_InWorld == nullptr || m_Broken)
        return false;
    m_Force = FromBt(m_Feedback.m_appliedForceBodyA);
    m_Torque = FromBt(m_Feedback.m_appliedTorqueBodyA);
    // Either limit is enough, and it must be exceeded: with a break force of 100, (60,80,0) has
    // length 100 and holds, while (60,81,0), about 100.8, breaks.
    if (!(Length(m_Force) > m_BreakForce) && !(Length(m_Torque) > m_BreakTorque))
        return false;
    m_Broken = true;
    // The constraint is disabled but stays in the world until Detach, and m_Broken keeps Attach
    // from building it again.
    m_Bullet->setEnabled(false);
    return true;
}

void JointImpl::ForgetActor(PxRigidActor* actor)
{
    // Detaching comes first because the constraint refers to the body of the departing actor.
    Detach();
    for (PxRigidActor*& held : m_Actors)
        if (held == actor && held != nullptr)
        {
            RemoveInOrder(CoreOf(*held).joints, this);
            held = nullptr;
        }
    // Without its first actor the joint holds nothing.
    if (m_Actors[0] == nullptr && m_Actors[1] != nullptr)
    {
        RemoveInOrder(CoreOf(*m_Actors[1]).joints, this);
        m_Actors[1] = nullptr;
    }
}
}  // namespace kit

PxJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                            const PxTransform& localFrame1)
{
    using namespace kit;
    if (!localFrame0.isFinite() || !localFrame1.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxFixedJointCreate: a frame is not finite");
        return nullptr;
    }
    if (actor0 == nullptr || actor0->getType() != PxActorType::eRIGID_DYNAMIC || actor0 == actor1)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxFixedJointCreate: the first actor must be another dynamic actor");
        return nullptr;
    }
    SceneImpl* scene0 = CoreOf(*actor0).scene;
    // Scenes conflict only if both are set and differ; a dynamic actor without a scene is accepted
    // and the joint stays unattached for now.
    if (actor1 != nullptr && actor1->getType() == PxActorType::eRIGID_DYNAMIC && CoreOf(*actor1).scene != scene0 && CoreOf(*actor1).scene != nullptr &&
        scene0 != nullptr)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxFixedJointCreate: the actors are in different scenes");
        return nullptr;
    }
    if (scene0 != nullptr && !scene0->CheckNotStepping("PxFixedJointCreate"))
        return nullptr;
    JointImpl* joint = New<JointImpl>("PxJoint", static_cast<PhysicsImpl&>(physics), actor0, localFrame0, actor1, localFrame1);
    if (joint != nullptr)
        joint->Attach();
    return joint;
}
}  // namespace physx
