/*
 * Keeps a PhysX dynamic actor in step with a Rigidbody component, and a fixed joint with a Joint
 * component. The settings live in the component's members and are pushed to the actor when there
 * is one, so the actor can be dropped and built again from them. CreateActor and ReleaseActor
 * bracket that lifetime and carry the colliders' shapes and the wheels along. Changes to mass,
 * centre, constraints or the kinematic state run through UpdateMassDistribution, which ends by
 * applying the constraints for a dynamic body. Calls that need an actor return quietly or give a
 * neutral value without one.
 */
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Physics/WheelVehicles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsWorld.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The mass range is inclusive, so a mass of 0 or below is stored as 1e-7. The inertia floor is
// exclusive: a component equal to it is refused.
constexpr float kMinMass = 1e-7f;
constexpr float kMaxMass = 1e9f;
constexpr float kInertiaFloor = 1.1920929e-7f;

physx::PxVec3 BodyPx(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}

physx::PxQuat BodyPx(const Quaternionf& q)
{
    return physx::PxQuat(q.x, q.y, q.z, q.w);
}

Vector3f BodyValue(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf BodyValue(const physx::PxQuat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

void OnBodyTransformChanged(void* receiver, int, MessageData& data)
{
    // A message without data counts as no flags, which OnTransformMessage ignores. The receiver is
    // cast to Component first, because a void pointer has to return to the type it was made from
    // before it can be narrowed.
    const int flags = data.data != nullptr ? *static_cast<const int*>(data.data) : 0;
    static_cast<Rigidbody*>(static_cast<Palvo::Component*>(receiver))->OnTransformMessage(flags);
}

// The shapes on an actor, read once: creating and releasing shapes changes the actor's list.
std::vector<physx::PxShape*> ShapesOf(physx::PxRigidActor& actor)
{
    // PhysX fills at most as many entries as the buffer holds, so the vector gets its full size
    // before the call.
    std::vector<physx::PxShape*> shapes(actor.getNbShapes());
    if (!shapes.empty())
        actor.getShapes(shapes.data(), static_cast<physx::PxU32>(shapes.size()), 0);
    return shapes;
}

// May give null for a shape with no collider attached, so callers test the result.
Collider* ColliderOf(physx::PxShape* shape)
{
    return static_cast<Collider*>(shape->userData);
}

// The body list a body joins: its Transform's depth, so parents are written back first.
int BodyListFor(const Transform& transform)
{
    int depth = 0;
    // A root Transform gives 0, its child 1, and so on. The count stops at kBodyListCount - 1, so
    // deeper bodies share the last list and have no parent-first order among themselves.
    for (const Transform* t = transform.GetParent(); t != nullptr && depth < PhysicsManager::kBodyListCount - 1; t = t->GetParent())
        ++depth;
    return depth;
}
}  // namespace

Rigidbody::Rigidbody(int32_t memoryLabel, ObjectCreationMode mode) : Palvo::Component(memoryLabel, mode)
{
    // The node finds its way back to the body through this pointer once CreateActor links it into
    // one of the manager's lists.
    m_ListNode.body = this;
}

Rigidbody::~Rigidbody()
{
    ReleaseActor(false);
}

void Rigidbody::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnTransformChanged, &OnBodyTransformChanged, kMessageDataInt);
}

// Matches the exact class ID, so null and objects of another class both give null.
Rigidbody* Rigidbody::Of(Object* object)
{
    return object != nullptr && object->GetClassID() == kClassID ? static_cast<Rigidbody*>(object) : nullptr;
}

// Needs a GameObject with a Transform: the result is dereferenced without a test.
Transform& Rigidbody::GetBodyTransform() const
{
    return *static_cast<Transform*>(GetGameObject().FindTransform());
}

void Rigidbody::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy())
        return;
    // Remembered before CreateActor, because a repeated load finds the actor in place and must not
    // rebuild the shapes again.
    const bool hadActor = m_Actor != nullptr;
    CreateActor(true);
    // Colliders already standing here or below move their shapes onto the new actor.
    if (!hadActor && m_Actor != nullptr)
        BroadcastRecreateCollider();
}

void Rigidbody::CleanupBeforeDestroy()
{
    // Done before the base clean-up, since recreating shapes still asks the colliders for their
    // GameObjects.
    ReleaseActor(true);
    Super::CleanupBeforeDestroy();
}

void Rigidbody::OnGameObjectDeactivated(int)
{
    // No shapes are made again here, because the object has just gone inactive.
    ReleaseActor(false);
}

void Rigidbody::BroadcastRecreateCollider()
{
    MessageData none;
    GetBodyTransform().BroadcastEngineMessage(kForceRecreateCollider, none);
}

// A script moved the Transform: the actor follows.
void Rigidbody::OnTransformMessage(int flags)
{
    // Bit 1 stands for a moved position and bit 2 for a changed rotation: flags of 3 update both,
    // while 4 gives 4 & 3 = 0 and returns.
    if (m_Actor == nullptr || (flags & 3) == 0)
        return;
    const Transform& transform = GetBodyTransform();
    if ((flags & 1) != 0)
        SetPosition(transform.GetWorldPosition());
    if ((flags & 2) != 0)
        SetRotation(transform.GetWorldRotation());
}

// ---------------------------------------------------------------------------------------------
void Rigidbody::CreateActor(bool inScene)
{
    physx::PxPhysics* physics = GetPhysicsSdk();
    physx::PxScene* scene = GetPhysicsScene();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (physics == nullptr || scene == nullptr)
        return;
    // An actor that is already in the wanted state is kept. One whose scene state differs is
    // replaced by a new actor that takes over its settings.
    if (m_Actor != nullptr && m_InScene == inScene)
        return;
    physx::PxRigidDynamic* actor = physics->createRigidDynamic(physx::PxTransform());
    if (actor == nullptr)
        return;
    const int iterations = manager != nullptr ? manager->m_SolverIterationCount : 6;
    // PhysX accepts 1 to 255 position iterations, so a setting of 0 becomes 1 and 300 becomes 255.
    actor->setSolverIterationCounts(static_cast<physx::PxU32>(std::clamp(iterations, 1, 255)), 1);
    actor->setSleepThreshold(manager != nullptr ? manager->GetSleepThreshold() : 0.005f);
    // Stored as a Component pointer, so whoever reads userData must cast the void pointer back to
    // Component before narrowing it.
    actor->userData = static_cast<Palvo::Component*>(this);
    const Transform& transform = GetBodyTransform();
    // Placed before it joins the scene, so it is never seen at another pose. The false asks for no
    // waking, which has no meaning outside a scene.
    actor->setGlobalPose(physx::PxTransform(BodyPx(transform.GetWorldPosition()), BodyPx(transform.GetWorldRotation())), false);

    if (physx::PxRigidDynamic* old = m_Actor)
    {
        // Copied out now because ReleaseActor frees the old actor. These values exist only on the
        // actor, unlike mass, drag and the flags, which the members hold.
        const physx::PxTransform centre = old->getCMassLocalPose();
        const physx::PxVec3 inertia = old->getMassSpaceInertiaTensor();
        const physx::PxVec3 linear = old->getLinearVelocity();
        const physx::PxVec3 angular = old->getAngularVelocity();
        physx::PxU32 position = 1, velocity = 1;
        old->getSolverIterationCounts(position, velocity);
        const float sleep = old->getSleepThreshold();
        ReleaseActor(true);
        m_Actor = actor;
        // Only values that were set explicitly are carried over. The inertia tensor and the
        // rotation of the mass frame belong together, so they move as a pair, while the centre's
        // position has a flag of its own.
        if (!m_InertiaAutomatic)
        {
            actor->setCMassLocalPose(physx::PxTransform(actor->getCMassLocalPose().p, centre.q));
            actor->setMassSpaceInertiaTensor(inertia);
        }
        if (!m_CentreAutomatic)
            actor->setCMassLocalPose(physx::PxTransform(centre.p, actor->getCMassLocalPose().q));
        actor->setLinearVelocity(linear, false);
        actor->setAngularVelocity(angular, false);
        actor->setSolverIterationCounts(position, velocity);
        actor->setSleepThreshold(sleep);
        const bool kinematic = m_IsKinematic;
        m_IsKinematic = !kinematic;
        SetIsKinematic(kinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        const bool gravity = m_UseGravity;
        SetUseGravity(gravity);
        const int constraints = m_Constraints;
        // Set to -1 so that SetConstraints sees a difference; with the old value still stored it
        // would return early and the new actor would stay unconstrained.
        m_Constraints = -1;
        SetConstraints(constraints);
    }
    else
    {
        m_Actor = actor;
        // The new actor has no shapes yet, so it gets the same unit tensor that
        // UpdateMassDistribution uses for a body without simulated shapes.
        actor->setMassSpaceInertiaTensor(physx::PxVec3(1.0f, 1.0f, 1.0f));
        actor->setMass(m_Mass);
        actor->setLinearDamping(m_Drag);
        actor->setAngularDamping(m_AngularDrag);
        actor->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
        actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eKINEMATIC, m_IsKinematic);
    }
    m_InScene = inScene;
    if (inScene)
    {
        scene->addActor(*actor);
        if (manager != nullptr)
            manager->GetBodyList(BodyListFor(transform)).PushBack(m_ListNode);
        // Report bits live on the shapes, so shapes already on the actor are brought in line with
        // what the GameObject listens to.
        SetMessageMask(GetGameObject().GetMessageMask());
    }
    UpdateInterpolationNode();
}

// Takes the shapes off, frees the actor and drops the state tied to it. With recreateColliders the
// affected colliders get shapes again afterwards, so it suits a body that goes away while its
// colliders stay.
void Rigidbody::ReleaseActor(bool recreateColliders)
{
    physx::PxRigidDynamic* actor = m_Actor;
    if (actor == nullptr)
        return;
    // Gathered before anything is released, because the shapes are the only link from the actor to
    // its colliders.
    std::vector<Collider*> colliders;
    for (physx::PxShape* shape : ShapesOf(*actor))
        if (Collider* collider = ColliderOf(shape))
            colliders.push_back(collider);
    const std::vector<WheelCollider*> wheels = WheelsOfBody(*this);
    for (WheelCollider* wheel : wheels)
        wheel->ReleaseShape();
    for (Collider* collider : colliders)
        collider->ReleaseShape();
    // The true wakes bodies that were touching this one, so that something resting on it starts to
    // fall instead of sleeping in mid-air.
    if (m_InScene && actor->getScene() != nullptr)
        actor->getScene()->removeActor(*actor, true);
    actor->release();
    // Cleared before the colliders build their shapes, so nothing they call can reach the freed
    // actor.
    m_Actor = nullptr;
    m_InScene = false;
    if (recreateColliders)
        for (Collider* collider : colliders)
        {
            Palvo::GameObject* go = collider->GetGameObjectPtr();
            // Colliders that are disabled, inactive or on their way out stay without a shape.
            if (go != nullptr && !go->IsBeingDestroyed() && go->IsActiveInHierarchy() && collider->GetEnabled())
                collider->CreateShape(this);
        }
    // Wheels are attached again only if the body has an actor once more at this point.
    if (recreateColliders && m_Actor != nullptr)
        for (WheelCollider* wheel : wheels)
            ReattachWheel(*wheel, *this);
    delete m_InterpolationNode;
    m_InterpolationNode = nullptr;
    // The applied copies are what the setters compare against. Matching them to the stored
    // settings makes a later call with the same value return early.
    m_AppliedCollisionDetectionMode = m_CollisionDetectionMode;
    m_AppliedDetectCollisions = m_DetectCollisions;
    // Leaves the manager's body list, which is meant for bodies with an actor in the scene.
    m_ListNode.Unlink();
}

void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // The node exists only while interpolation is on, the actor is in the scene and there is a
    // manager. Callers just run this after changing one of these, and calling it again changes
    // nothing.
    if (m_Interpolation != 0 && m_InScene && manager != nullptr)
    {
        if (m_InterpolationNode == nullptr)
        {
            m_InterpolationNode = new PhysicsInterpolationNode();
            m_InterpolationNode->body = this;
            m_InterpolationNode->previousRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
            // previousRotation is merely the identity at this point, not a pose the body had. The
            // mark is the same one SetPosition and SetRotation set when the body jumps.
            m_InterpolationNode->skip = true;
            manager->AddInterpolationNode(*m_InterpolationNode);
        }
        return;
    }
    delete m_InterpolationNode;
    m_InterpolationNode = nullptr;
}

// ---------------------------------------------------------------------------------------------
void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    // A kinematic body is moved by its targets and not by forces, so its inertia is left alone and
    // only the mass is recorded.
    if (m_IsKinematic)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    // One non-trigger shape is enough. A body with no shapes, or with triggers only, has no volume
    // to compute inertia from and takes the fixed values in the else branch.
    bool simulated = false;
    for (physx::PxShape* shape : ShapesOf(*m_Actor))
        simulated = simulated || (shape->getFlags() & physx::PxShapeFlag::eTRIGGER_SHAPE) == 0;
    if (simulated)
    {
        // Saved first because setMassAndUpdateInertia overwrites the tensor and the mass frame. A
        // centre set by hand is passed in, so the inertia is computed about it; inertia set by
        // hand is put back afterwards along with the frame.
        const physx::PxTransform centre = m_Actor->getCMassLocalPose();
        const physx::PxVec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        physx::PxRigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass, m_CentreAutomatic ? nullptr : &centre.p, false);
        if (!m_InertiaAutomatic)
        {
            m_Actor->setMassSpaceInertiaTensor(inertia);
            m_Actor->setCMassLocalPose(centre);
        }
    }
    else
    {
        m_Actor->setMass(m_Mass);
        m_Actor->setCMassLocalPose(physx::PxTransform());
        m_Actor->setMassSpaceInertiaTensor(physx::PxVec3(1.0f, 1.0f, 1.0f));
    }
    UpdateVehicleMasses();
    // The constraints hold the centre of mass, which may just have moved, so they are applied
    // again.
    if (m_Constraints != 0)
        ApplyConstraints();
}

void Rigidbody::SetMass(float mass)
{
    // A NaN is no mass: the kit refuses it and the stored value stays.
    if (std::isnan(mass))
    {
        if (m_Actor != nullptr)
            m_Actor->setMass(mass);
        return;
    }
    // The clamp comes after the NaN test because a NaN compares false with both limits and would
    // pass through it.
    m_Mass = std::clamp(mass, kMinMass, kMaxMass);
    if (m_Actor == nullptr)
        return;
    // With inertia set by hand only the mass changes; otherwise the tensor is computed anew to
    // match it.
    if (m_InertiaAutomatic)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
    UpdateVehicleMasses();
}

// Stored even without an actor; CreateActor hands the value to the next one. SetAngularDrag works
// the same way.
void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_InertiaAutomatic = false;
    // Written as a negated comparison so that a NaN fails it too. A tensor of (1, 0, 1) is
    // reported and the actor keeps the one it has.
    if (!(tensor.x > kInertiaFloor && tensor.y > kInertiaFloor && tensor.z > kInertiaFloor))
    {
        ErrorStringObject("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(BodyPx(tensor));
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? BodyValue(m_Actor->getMassSpaceInertiaTensor()) : Vector3f(1.0f, 1.0f, 1.0f);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_InertiaAutomatic = false;
    if (m_Actor == nullptr)
        return;
    // PhysX keeps the tensor's rotation in the centre of mass pose, so only the q part changes and
    // the centre stays put.
    m_Actor->setCMassLocalPose(physx::PxTransform(m_Actor->getCMassLocalPose().p, BodyPx(rotation)));
}

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    m_CentreAutomatic = false;
    if (m_Actor == nullptr)
        return;
    // Must come before UpdateMassDistribution, which reads the centre back from the actor and
    // computes the inertia about it.
    m_Actor->setCMassLocalPose(physx::PxTransform(BodyPx(centre), m_Actor->getCMassLocalPose().q));
    UpdateMassDistribution();
    UpdateVehicleMasses();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? BodyValue(m_Actor->getCMassLocalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------------
void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr)
        return;
    // Compares with the actor's own flag, not the member, which was overwritten just above.
    const bool flag = (m_Actor->getRigidBodyFlags() & physx::PxRigidBodyFlag::eKINEMATIC) != 0;
    if (flag == kinematic)
        return;
    if (kinematic)
    {
        // The flag goes on before the colliders rebuild, so they find a body that is already
        // kinematic.
        m_Actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eKINEMATIC, true);
        if (m_InScene)
            BroadcastRecreateCollider();
    }
    else
    {
        // The reverse order on purpose: PhysX does not support simulated triangle mesh shapes on a
        // non-kinematic dynamic actor, so the colliders rebuild, with the member already false,
        // before the flag is cleared.
        BroadcastRecreateCollider();
        m_Actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eKINEMATIC, false);
    }
    UpdateInterpolationNode();
    UpdateMassDistribution();
    // Read back from the actor, so the member reflects what PhysX accepted. WakeUp tests this
    // member and would do nothing if it were still true.
    m_IsKinematic = (m_Actor->getRigidBodyFlags() & physx::PxRigidBodyFlag::eKINEMATIC) != 0;
    if (!m_IsKinematic)
        WakeUp();
}

void Rigidbody::SetUseGravity(bool gravity)
{
    if (m_Actor != nullptr)
    {
        // A sleeping body would not notice that gravity is back, so it is woken. Turning gravity
        // off needs no waking.
        if (gravity)
            WakeUp();
        m_Actor->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, !gravity);
    }
    m_UseGravity = gravity;
}

void Rigidbody::SetConstraints(int constraints)
{
    if (constraints == m_Constraints)
        return;
    // Wakes only when a freeze is lifted. Going from 6 to 2 gives 6 & ~2 = 4, so the body wakes;
    // going from 2 to 6 gives 0 and it may sleep on.
    if ((m_Constraints & ~constraints) != 0)
        WakeUp();
    m_Constraints = constraints;
    UpdateMassDistribution();
}

void Rigidbody::RecreateCollidersOnActor()
{
    if (m_Actor == nullptr)
        return;
    std::vector<Collider*> colliders;
    for (physx::PxShape* shape : ShapesOf(*m_Actor))
        if (Collider* collider = ColliderOf(shape))
            colliders.push_back(collider);
    // A separate pass, because RecreateShape changes the very list the first loop reads.
    for (Collider* collider : colliders)
        collider->RecreateShape();
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    if (mode == m_AppliedCollisionDetectionMode)
        return;
    // Stored even without an actor. With one, rebuilding the colliders' shapes is how the new mode
    // reaches PhysX, and SetDetectCollisions follows the same path.
    m_CollisionDetectionMode = m_AppliedCollisionDetectionMode = mode;
    RecreateCollidersOnActor();
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (detect == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = m_AppliedDetectCollisions = detect;
    RecreateCollidersOnActor();
}

void Rigidbody::SetInterpolation(int mode)
{
    m_Interpolation = mode;
    UpdateInterpolationNode();
}

namespace
{
// The velocity with the axes the constraints freeze set to 0.
Vector3f WithoutFrozenAxes(Vector3f v, int constraints, int x, int y, int z)
{
    // x, y and z are constraint bits, not indices, which lets the linear and the angular setter
    // share this function.
    if (constraints & x)
        v.x = 0.0f;
    if (constraints & y)
        v.y = 0.0f;
    if (constraints & z)
        v.z = 0.0f;
    return v;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    // The velocity is not kept in a member, so a call without an actor is lost. The true wakes a
    // sleeping body.
    m_Actor->setLinearVelocity(BodyPx(WithoutFrozenAxes(velocity, m_Constraints, kFreezePositionX, kFreezePositionY, kFreezePositionZ)), true);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    m_Actor->setAngularVelocity(BodyPx(WithoutFrozenAxes(velocity, m_Constraints, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ)), true);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? BodyValue(m_Actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? BodyValue(m_Actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    physx::PxTransform pose = m_Actor->getGlobalPose();
    pose.p = BodyPx(position);
    if (!pose.isFinite())
    {
        // The kit refuses it with its one report; the body stays where it is.
        m_Actor->setGlobalPose(pose, true);
        return;
    }
    if (m_IsKinematic)
    {
        physx::PxTransform target;
        // A target already pending for this step is kept and only its position replaced, so that
        // SetPosition followed by SetRotation ends with both. Without a pending target the current
        // pose is the start.
        if (m_InScene && !m_Actor->getKinematicTarget(target))
            target = m_Actor->getGlobalPose();
        target.p = pose.p;
        m_Actor->setKinematicTarget(target);
    }
    else if (m_InterpolationNode != nullptr)
        m_InterpolationNode->skip = true;
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::SetRotation(const Quaternionf& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Allows a length within 0.01 of 1: (0, 0, 0, 1.005) passes, while (0, 0, 0, 1.02) and the
    // zero quaternion are refused. The check precedes the actor test, so a bad value is reported
    // even without an actor.
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w) || !(std::fabs(length - 1.0f) <= 0.01f))
    {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    if (m_Actor == nullptr)
        return;
    physx::PxTransform pose = m_Actor->getGlobalPose();
    pose.q = BodyPx(q);
    if (m_IsKinematic)
    {
        physx::PxTransform target;
        if (m_InScene && !m_Actor->getKinematicTarget(target))
            target = m_Actor->getGlobalPose();
        target.q = pose.q;
        m_Actor->setKinematicTarget(target);
    }
    else if (m_InterpolationNode != nullptr)
        m_InterpolationNode->skip = true;
    m_Actor->setGlobalPose(pose, true);
}

Vector3f Rigidbody::GetPosition() const
{
    // Without an actor this is the origin, not the Transform's position; GetRotation likewise
    // gives the identity.
    return m_Actor != nullptr ? BodyValue(m_Actor->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? BodyValue(m_Actor->getGlobalPose().q) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor == nullptr || m_Actor->isSleeping();
}

void Rigidbody::WakeUp()
{
    // PhysX allows wakeUp only on a non-kinematic actor that is in a scene.
    if (m_Actor != nullptr && !m_IsKinematic && m_InScene)
        m_Actor->wakeUp();
}

void Rigidbody::ApplyConstraints()
{
    if (m_Actor == nullptr)
        return;
    physx::PxTransform pose = m_Actor->getGlobalPose();
    const physx::PxTransform centre = m_Actor->getCMassLocalPose();
    if (m_Constraints & kFreezePosition)
    {
        // The centre of mass keeps the frozen coordinates it had at the Transform's pose.
        const Transform& transform = GetBodyTransform();
        const Quaternionf before = transform.GetWorldRotation();
        const Vector3f at = transform.GetWorldPosition() + RotateVectorByQuat(before, BodyValue(centre.p));
        const Vector3f offset = RotateVectorByQuat(BodyValue(pose.q), BodyValue(centre.p));
        // Works on the centre of mass, then subtracts the offset, since the actor's pose is its
        // origin. Say the Transform is at (0, 0, 0), the centre at (0, 1, 0) and the unrotated
        // actor has drifted to (2, 0, 0): now is (2, 1, 0), freezing X makes it (0, 1, 0), and the
        // pose returns to (0, 0, 0).
        Vector3f now = BodyValue(pose.p) + offset;
        Vector3f v = BodyValue(m_Actor->getLinearVelocity());
        if (m_Constraints & kFreezePositionX)
            now.x = at.x, v.x = 0.0f;
        if (m_Constraints & kFreezePositionY)
            now.y = at.y, v.y = 0.0f;
        if (m_Constraints & kFreezePositionZ)
            now.z = at.z, v.z = 0.0f;
        pose.p = BodyPx(now - offset);
        if (!m_IsKinematic)
            m_Actor->setLinearVelocity(BodyPx(v), false);
    }
    if ((m_Constraints & kFreezeRotation) && !m_IsKinematic)
    {
        // In the body's mass frame.
        const Quaternionf frame = BodyValue(pose.q) * BodyValue(centre.q);
        // Turned into the mass frame, zeroed there and turned back. If the frame is rotated 90
        // degrees about Z, a world spin of (0, 3, 0) becomes (3, 0, 0), so freezing X stops it.
        // The conjugate serves as the inverse because the quaternions have unit length.
        Vector3f w = RotateVectorByQuat(Conjugate(frame), BodyValue(m_Actor->getAngularVelocity()));
        if (m_Constraints & kFreezeRotationX)
            w.x = 0.0f;
        if (m_Constraints & kFreezeRotationY)
            w.y = 0.0f;
        if (m_Constraints & kFreezeRotationZ)
            w.z = 0.0f;
        m_Actor->setAngularVelocity(BodyPx(RotateVectorByQuat(frame, w)), false);
    }
    // Written without waking, so that applying constraints does not disturb a sleeping body.
    m_Actor->setGlobalPose(pose, false);
}

// ---------------------------------------------------------------------------------------------
void Rigidbody::SetMessageMask(int mask)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    for (physx::PxShape* shape : ShapesOf(*m_Actor))
    {
        Collider* collider = ColliderOf(shape);
        if (collider == nullptr)
            continue;
        // Existing trigger pairs are promoted before the collider's report bits are rewritten from
        // the new mask.
        if ((mask & 0x200) != 0 && manager != nullptr)
            manager->PromoteTriggerPairsToStay(collider);
        collider->UpdateReportBits(mask);
    }
}

// ---------------------------------------------------------------------------------------------
Joint::Joint(int32_t memoryLabel, ObjectCreationMode mode) : Palvo::Component(memoryLabel, mode)
{
}

Joint::~Joint()
{
    Release();
}

void Joint::CleanupBeforeDestroy()
{
    Release();
    Super::CleanupBeforeDestroy();
}

// Clears the pointer at the end, so the destructor may call it again after CleanupBeforeDestroy.
// Once the physics object is gone, the pointer is dropped without a call into PhysX.
void Joint::Release()
{
    if (m_Joint == nullptr)
        return;
    if (GetPhysicsSdk() != nullptr)
        m_Joint->release();
    m_Joint = nullptr;
}

bool Joint::Connect(Rigidbody* connected)
{
    // The old joint goes first, so a failed connection leaves none at all rather than the previous
    // one.
    Release();
    physx::PxPhysics* physics = GetPhysicsSdk();
    Rigidbody* body = GetGameObjectPtr() != nullptr ? Rigidbody::Of(GetGameObject().FindComponentOfExactClass(Rigidbody::kClassID)) : nullptr;
    if (physics == nullptr || body == nullptr || body->GetActor() == nullptr)
        return false;
    // The frames meet where the first body stands now.
    physx::PxRigidActor* other = connected != nullptr ? connected->GetActor() : nullptr;
    const physx::PxTransform here = body->GetActor()->getGlobalPose();
    // A null second actor means the world to PhysX, so the frame on that side is simply the first
    // body's world pose. This also applies when the connected body has no actor.
    physx::PxTransform otherFrame = here;
    if (other != nullptr)
    {
        const physx::PxTransform there = other->getGlobalPose();
        const Quaternionf inverse = Conjugate(BodyValue(there.q));
        // The first body's pose as seen from the second. With the second at (5, 0, 0), the first
        // at (2, 0, 0) and no rotations, the frame sits at (-3, 0, 0).
        otherFrame = physx::PxTransform(BodyPx(RotateVectorByQuat(inverse, BodyValue(here.p) - BodyValue(there.p))), BodyPx(inverse * BodyValue(here.q)));
    }
    m_Joint = physx::PxFixedJointCreate(*physics, body->GetActor(), physx::PxTransform(), other, otherFrame);
    if (m_Joint == nullptr)
        return false;
    m_Joint->userData = static_cast<Object*>(this);
    m_Joint->setBreakForce(m_BreakForce, m_BreakTorque);
    return true;
}

void Joint::SetBreakForce(float force, float torque)
{
    // Kept in the members as well, because Connect applies them to each joint it makes.
    m_BreakForce = force;
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
        m_Joint->setBreakForce(force, torque);
}

void Joint::GetConstraintForce(const Joint& joint, Vector3f& linear, Vector3f& angular)
{
    physx::PxVec3 l, a;
    if (joint.m_Joint != nullptr)
        joint.m_Joint->getConstraint()->getForce(l, a);
    linear = BodyValue(l);
    angular = BodyValue(a);
}

void Rigidbody::MarkVehicleDirty()
{
    // An index of -1 means the body has no vehicle. The leading :: is needed because the member
    // function of the same name hides the free one.
    if (m_VehicleIndex != -1)
        ::MarkVehicleDirty(m_VehicleIndex);
}

void Rigidbody::UpdateVehicleMasses()
{
    // Hands over the stored mass, so m_Mass has to be up to date before this is called.
    if (m_Vehicle != nullptr)
        UpdateVehicleSprungMasses(*this, *m_Vehicle, m_Mass);
}
