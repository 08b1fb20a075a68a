/*
 * Gives a collider its physics shape and keeps that shape matching later changes of settings,
 * layer, message mask and Transform, with capsule and physic material helpers at the end. A
 * concrete class's CreateShape hands geometry to CreateShapeOnActor, which finds a body or makes a
 * static actor, attaches the shape, writes its flags and filter words and places it. Later calls
 * test m_Shape, where null means there is nothing to update, and the actor's userData, which is
 * null on the collider's own static actor. A change is either patched into the live shape or
 * handled by ReleaseShape and a new creation.
 */
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/WheelVehicles.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics/PhysicsWorld.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(Collider)
PALVO_IMPLEMENT_TRANSFERS(Collider)

namespace
{
constexpr int32_t kColliderRigidbodyClassID = 54;
constexpr physx::PxU32 kFlagsOnCreation =
    physx::PxShapeFlag::eSIMULATION_SHAPE | physx::PxShapeFlag::eSCENE_QUERY_SHAPE | physx::PxShapeFlag::eVISUALIZATION;
constexpr physx::PxU32 kShapeFlagBits[] = {physx::PxShapeFlag::eSIMULATION_SHAPE, physx::PxShapeFlag::eSCENE_QUERY_SHAPE,
                                           physx::PxShapeFlag::eTRIGGER_SHAPE, physx::PxShapeFlag::eVISUALIZATION};

Collider* ColliderOf(void* receiver)
{
    return static_cast<Collider*>(static_cast<Palvo::Component*>(receiver));
}

void OnLayersChangedMessage(void* receiver, int, MessageData&)
{
    ColliderOf(receiver)->LayersChanged();
}

void OnForceRecreateColliderMessage(void* receiver, int, MessageData&)
{
    Collider* collider = ColliderOf(receiver);
    if (collider->GetGameObjectPtr() != nullptr && collider->GetGameObject().IsActiveInHierarchy() && collider->GetEnabled())
        collider->CreateShape(nullptr);
}

void OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    // Without data the flags are 0, so Collider::TransformChanged finds no 0x20 bit and does
    // nothing.
    const int flags = data.data != nullptr ? *static_cast<const int*>(data.data) : 0;
    ColliderOf(receiver)->TransformChanged(flags);
}

physx::PxVec3 ToPx(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}

physx::PxQuat ToPx(const Quaternionf& q)
{
    return physx::PxQuat(q.x, q.y, q.z, q.w);
}

void WriteShapeFlags(physx::PxShape& shape, physx::PxU32 flags)
{
    for (physx::PxU32 bit : kShapeFlagBits)
        shape.setFlag(static_cast<physx::PxShapeFlag::Enum>(bit), (flags & bit) != 0);
}

// The words of a collider's address: low half in word 1, high half in word 3.
void WriteAddress(physx::PxFilterData& data, const Collider* collider)
{
    // Widening to 64 bits first keeps the shift by 32 defined where a pointer has 32 bits. For
    // example 0x7F1234567890 gives word 1 0x34567890 and word 3 0x7F12.
    const uint64_t address = reinterpret_cast<uintptr_t>(collider);
    data.word1 = static_cast<physx::PxU32>(address);
    data.word3 = static_cast<physx::PxU32>(address >> 32);
}
}  // namespace

void Collider::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnLayersChanged, &OnLayersChangedMessage, 0);
    RegisterClassMessage(kClassID, kForceRecreateCollider, &OnForceRecreateColliderMessage, 0);
    // The int type declared here has to match the cast in OnTransformChangedMessage.
    RegisterClassMessage(kClassID, kOnTransformChanged, &OnTransformChangedMessage, kMessageDataInt);
}

Collider::Collider(int32_t memoryLabel, ObjectCreationMode mode) : Palvo::Component(memoryLabel, mode)
{
    // Without a manager the offset stays 0, and CreateShapeOnBodyActor then leaves the shape's own
    // contact offset alone.
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

Collider::~Collider()
{
    // A collider destroyed without the registry's clean-up still leaves nothing behind.
    Collider::ReleaseShape();
    LeaveIgnoreLists();
}

void Collider::CleanupBeforeDestroy()
{
    ReleaseShape();
    // Other colliders' lists must not keep the address of a collider that is gone.
    LeaveIgnoreLists();
    Super::CleanupBeforeDestroy();
}

Transform& Collider::GetTransform() const
{
    return *static_cast<Transform*>(GetGameObject().FindTransform());
}

bool Collider::IsActiveInHierarchy() const
{
    return GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy();
}

// ---------------------------------------------------------------------------------------------
// Shape life cycle

Rigidbody* Collider::FindBodyToAttach(Palvo::Component* excludedBody) const
{
    if (GetGameObjectPtr() == nullptr)
        return nullptr;
    // Only a registered body class can be found; without one every collider has its own actor.
    if (Object::GetClassInfo(kColliderRigidbodyClassID) == nullptr)
        return nullptr;
    // The walk starts at the collider's own Transform, so a body beside the collider wins over one
    // on a parent. An excluded body or one on an inactive game object does not end the search; the
    // next ancestor is tried.
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->GetParent())
    {
        Palvo::GameObject& go = t->GetGameObject();
        Palvo::Component* body = go.FindComponentOfExactClass(kColliderRigidbodyClassID);
        if (body != nullptr && body != excludedBody && go.IsActiveInHierarchy())
            return static_cast<Rigidbody*>(body);
    }
    return nullptr;
}

// Returns without a new shape when the SDK, the scene, the actor or the material is missing, so a
// caller has to test m_Shape afterwards.
void Collider::CreateShapeOnActor(const physx::PxGeometry& geometry, Palvo::Component* excludedBody)
{
    physx::PxPhysics* physics = GetPhysicsSdk();
    physx::PxScene* scene = GetPhysicsScene();
    if (physics == nullptr || scene == nullptr)
        return;
    if (Rigidbody* body = FindBodyToAttach(excludedBody))
    {
        body->CreateActor(true);
        physx::PxRigidDynamic* dynamic = body->GetActor();
        if (dynamic == nullptr)
        {
            ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", GetInstanceID());
            return;
        }
        const int mode = body->GetCollisionDetectionMode();
        // Modes 1 and 2 both need the CCD flag on the body; which pairs then use it is settled by
        // the bits CreateShapeOnBodyActor puts in word 2.
        dynamic->setRigidBodyFlag(physx::PxRigidBodyFlag::eENABLE_CCD, mode == 1 || mode == 2);
        CreateShapeOnBodyActor(geometry, *dynamic, mode, !body->GetDetectCollisions());
        if (m_Shape == nullptr)
            return;
        // The offset goes into the shape's local pose because the actor belongs to the body and
        // may carry other colliders' shapes. With a non-finite matrix the shape keeps the pose it
        // was created with.
        Matrix4x4f relative;
        if (ComputePoseRelativeToBody(body->GetBodyTransform(), relative))
            SetShapeLocalPose(*m_Shape, *dynamic, relative);
        // This follows the local pose, since the inertia is computed from the shapes where they
        // sit on the actor. A trigger or concave mesh has no simulation flag here and causes no
        // update.
        const bool simulated = (m_Shape->getFlags() & physx::PxShapeFlag::eSIMULATION_SHAPE) != 0;
        if (body->HasAutomaticInertia() && simulated && !body->GetIsKinematic())
            physx::PxRigidBodyExt::setMassAndUpdateInertia(*dynamic, body->GetMass());
        body->MarkVehicleDirty();
        return;
    }
    physx::PxRigidStatic* actor = physics->createRigidStatic(physx::PxTransform());
    if (actor == nullptr)
    {
        ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", GetInstanceID());
        return;
    }
    // A null userData marks the actor as this collider's own; CreateShapeOnBodyActor,
    // ReleaseShape, GetAttachedRigidbody and SetMessageMask read it.
    actor->userData = nullptr;
    CreateShapeOnBodyActor(geometry, *actor, 0, false);
    if (m_Shape == nullptr)
    {
        // ReleaseShape reaches the actor through m_Shape, so an actor left without a shape has to
        // be released here.
        actor->release();
        return;
    }
    // The actor takes its world pose before it joins the scene, so it does not first appear
    // elsewhere and then jump.
    UpdateStaticActorPose();
    scene->addActor(*actor);
    SetMessageMask(GetGameObject().GetMessageMask());
}

physx::PxMaterial* Collider::ResolveSdkMaterial() const
{
    // No physic material class exists in this build, so every shape takes the default material.
    physx::PxPhysics* physics = GetPhysicsSdk();
    physx::PxMaterial* first = nullptr;
    if (physics != nullptr)
        physics->getMaterials(&first, 1, 0);
    // Null when there is no SDK or it holds no material; CreateShapeOnBodyActor then creates
    // nothing and SetMaterial leaves the shape's material as it is.
    return first;
}

// The value 1 is tested first, so a mask of 3 gets the reports with persist. Nothing is lost by
// that, as 0x21C00 contains all the bits of 0x21400.
physx::PxU32 Collider::ReportBitsFor(int mask) const
{
    if (mask & 1)
        return ColliderFilter::kReportsWithPersist;
    if (mask & 2)
        return ColliderFilter::kReportsWithoutPersist;
    return 0;
}

physx::PxU32 Collider::ShapeFlagsFor(bool trigger) const
{
    // Starting from the live shape's flags keeps its query and visualization bits. PhysX does not
    // allow simulation and trigger together, so each branch clears one of them in its result.
    physx::PxU32 flags = m_Shape != nullptr ? m_Shape->getFlags() : kFlagsOnCreation;
    if (trigger)
        return (flags & ~physx::PxU32(physx::PxShapeFlag::eSIMULATION_SHAPE)) | physx::PxShapeFlag::eTRIGGER_SHAPE;
    flags &= ~physx::PxU32(physx::PxShapeFlag::eTRIGGER_SHAPE);
    flags |= physx::PxShapeFlag::eSIMULATION_SHAPE;
    // A triangle mesh or height field on a moving body cannot be simulated.
    if (m_Shape != nullptr)
    {
        physx::PxRigidActor* actor = m_Shape->getActor();
        const physx::PxGeometryType::Enum type = m_Shape->getGeometryType();
        const bool concave = type == physx::PxGeometryType::eTRIANGLEMESH || type == physx::PxGeometryType::eHEIGHTFIELD;
        if (concave && actor != nullptr && actor->getType() == physx::PxActorType::eRIGID_DYNAMIC)
            flags &= ~physx::PxU32(physx::PxShapeFlag::eSIMULATION_SHAPE);
    }
    return flags;
}

void Collider::CreateShapeOnBodyActor(const physx::PxGeometry& geometry, physx::PxRigidActor& actor, int mode, bool collisionsOff)
{
    physx::PxMaterial* material = ResolveSdkMaterial();
    if (material == nullptr)
        return;
    m_Shape = actor.createShape(geometry, *material);
    if (m_Shape == nullptr)
        return;
    m_Shape->userData = this;

    // Asked after m_Shape is set, because the concave test looks at the shape's geometry type and
    // actor.
    const physx::PxU32 flags = ShapeFlagsFor(m_IsTrigger);

    Palvo::GameObject& go = GetGameObject();
    // The body's mask is joined in, so a handler that exists only on the body's game object still
    // makes this shape ask for reports.
    int mask = go.GetMessageMask();
    if (Palvo::Component* body = static_cast<Palvo::Component*>(actor.userData))
        mask |= body->GetGameObject().GetMessageMask();
    physx::PxFilterData data;
    // Layer 5, mask 1 and a body in mode 2 with collisions on give word 0 as 0x21C05 and word 2 as
    // 2 | 12 = 14; with collisions off word 2 is 30. ColliderFilterShader reads the same layout,
    // so the two must change together.
    data.word0 = (go.GetLayer() & 0xFF) | ReportBitsFor(mask);
    WriteAddress(data, this);
    const bool dynamic = actor.getType() == physx::PxActorType::eRIGID_DYNAMIC;
    data.word2 = dynamic ? ColliderFilter::kDynamicActor : ColliderFilter::kStaticActor;
    if (mode == 1)
        data.word2 |= 4;
    else if (mode == 2)
        data.word2 |= 12;
    if (collisionsOff)
        data.word2 |= ColliderFilter::kCollisionsOff;
    m_Shape->setSimulationFilterData(data);
    // The query record shares the layer, reports and address but drops word 2, whose bits describe
    // pairing in the simulation.
    physx::PxFilterData query = data;
    query.word2 = 0;
    m_Shape->setQueryFilterData(query);

    WriteShapeFlags(*m_Shape, flags);
    m_Shape->setRestOffset(0.0f);
    // PhysX wants the contact offset above the rest offset, which was just set to 0, so any
    // positive value fits.
    if (m_ContactOffset > 0.0f)
        m_Shape->setContactOffset(m_ContactOffset);
    SetSuppressCollisions(collisionsOff);
}

// Changes just the 0x10 bit of the simulation record and leaves the query record alone. It needs a
// live shape, since m_Shape is not tested.
void Collider::SetSuppressCollisions(bool suppress)
{
    physx::PxFilterData data = m_Shape->getSimulationFilterData();
    if (suppress)
        data.word2 |= ColliderFilter::kCollisionsOff;
    else
        data.word2 &= ~ColliderFilter::kCollisionsOff;
    m_Shape->setSimulationFilterData(data);
}

void Collider::ReleaseShape()
{
    if (m_Shape == nullptr)
        return;
    ForgetWheelContactsOfCollider(*this);
    physx::PxRigidActor* actor = m_Shape->getActor();
    // On a body's actor just this shape comes off, since the actor still serves the body. The
    // collider's own static actor is released whole and takes the shape with it. Either way the
    // pointer is dead afterwards, hence the null below.
    if (actor->userData != nullptr)
        actor->detachShape(*m_Shape);
    else
        actor->release();
    m_Shape = nullptr;
}

// Does nothing without a shape, so a disabled or inactive collider does not gain one here.
void Collider::RecreateShape()
{
    if (m_Shape == nullptr)
        return;
    ReleaseShape();
    CreateShape(nullptr);
}

void Collider::CreateShapeIfNeeded()
{
    if (m_Shape == nullptr && IsActiveInHierarchy() && m_Enabled)
        CreateShape(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Settings

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Set before CreateShapeIfNeeded, which reads it: on disabling, the shape is released and not
    // built again.
    m_Enabled = enabled;
    if (!enabled)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->RemoveColliderTriggerPairs(this);
    ReleaseShape();
    CreateShapeIfNeeded();
}

// Unlike SetEnabled(false), this also removes the ignore entries on both sides, so ignored pairs
// have to be set again after reactivation.
void Collider::OnGameObjectDeactivated(int)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveColliderTriggerPairs(this);
    ReleaseShape();
    LeaveIgnoreLists();
}

void Collider::LeaveIgnoreLists()
{
    // The one-sided call matters: SetIgnoring would also erase from m_IgnoreList while the loop
    // walks it.
    for (Collider* other : m_IgnoreList)
        other->SetIgnoringOneSide(*this, false);
    m_IgnoreList.clear();
}

// Transfer writes the enabled, trigger and material fields directly, past their setters, so the
// shape is brought in line with them here.
void Collider::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    if (!IsActiveInHierarchy() || !m_Enabled)
    {
        ReleaseShape();
        return;
    }
    if (m_Shape != nullptr)
    {
        // SetMaterial logs an error for a type without material support, so loading skips the call
        // there.
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateShapeIfNeeded();
    UpdateBodyMass();
}

void Collider::SetMaterial(const PPtr<PhysicMaterial>& material)
{
    if (!SupportsMaterial())
    {
        const std::string message =
            FormatString("Setting the Material property is not supported for Colliders of type %s.", Object::GetTypeName(this));
        ErrorStringObject(message.c_str(), GetInstanceID());
    }
    m_Material = material;
    if (m_Shape != nullptr)
        if (physx::PxMaterial* sdkMaterial = ResolveSdkMaterial())
            m_Shape->setMaterial(*sdkMaterial);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape != nullptr)
        WriteShapeFlags(*m_Shape, ShapeFlagsFor(trigger));
    // Switching between trigger and solid changes whether the shape simulates, which can change
    // the body's mass distribution.
    UpdateBodyMass();
}

void Collider::UpdateBodyMass()
{
    if (Rigidbody* body = static_cast<Rigidbody*>(GetAttachedRigidbody()))
        body->UpdateMassDistribution();
}

// Serves shapes on a body, whose reports depend on two masks; SetMessageMask returns early for
// those and handles the collider's own static actor.
void Collider::UpdateReportBits(int otherMask)
{
    if (m_Shape == nullptr)
        return;
    physx::PxFilterData data = m_Shape->getSimulationFilterData();
    data.word0 = (data.word0 & 0xFF) | ReportBitsFor(GetGameObject().GetMessageMask() | otherMask);
    m_Shape->setSimulationFilterData(data);
}

Palvo::Component* Collider::GetAttachedRigidbody() const
{
    if (m_Shape == nullptr)
        return nullptr;
    return static_cast<Palvo::Component*>(m_Shape->getActor()->userData);
}

void Collider::SetMessageMask(int mask)
{
    if (m_Shape == nullptr || m_Shape->getActor()->userData != nullptr)
        return;
    if ((mask & 0x200) != 0)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->PromoteTriggerPairsToStay(this);
    physx::PxFilterData data = m_Shape->getSimulationFilterData();
    data.word0 = (data.word0 & 0xFF) | ReportBitsFor(mask);
    m_Shape->setSimulationFilterData(data);
}

void Collider::LayersChanged()
{
    if (m_Shape == nullptr)
        return;
    const physx::PxU32 layer = GetGameObject().GetLayer() & 0xFF;
    physx::PxFilterData simulation = m_Shape->getSimulationFilterData();
    // The layer byte is swapped and the report bits above it stay: 0x21C05 moved to layer 9
    // becomes 0x21C09.
    simulation.word0 = (simulation.word0 & ~0xFFu) | layer;
    WriteAddress(simulation, this);
    m_Shape->setSimulationFilterData(simulation);
    physx::PxFilterData query = m_Shape->getQueryFilterData();
    query.word0 = (query.word0 & ~0xFFu) | layer;
    WriteAddress(query, this);
    m_Shape->setQueryFilterData(query);
}

// ---------------------------------------------------------------------------------------------
// Ignore list

bool Collider::IsIgnoring(const Collider* other) const
{
    // std::less gives a total order even for pointers to unrelated objects, which plain < does not
    // promise. SetIgnoringOneSide has to insert by the same order or this search misses entries.
    return std::binary_search(m_IgnoreList.begin(), m_IgnoreList.end(), other, std::less<const Collider*>());
}

void Collider::SetIgnoring(Collider& other, bool ignore)
{
    // Both sides, so a collider that goes leaves no pointer to itself in the other's list.
    SetIgnoringOneSide(other, ignore);
    other.SetIgnoringOneSide(*this, ignore);
}

void Collider::SetIgnoringOneSide(Collider& other, bool ignore)
{
    // lower_bound finds both an existing entry and the place for a new one, so the list stays
    // sorted and without duplicates, and repeating a call changes nothing.
    auto at = std::lower_bound(m_IgnoreList.begin(), m_IgnoreList.end(), &other, std::less<const Collider*>());
    const bool present = at != m_IgnoreList.end() && *at == &other;
    if (ignore && !present)
        m_IgnoreList.insert(at, &other);
    else if (!ignore && present)
        m_IgnoreList.erase(at);
}

Collider* Collider::FromFilterData(const physx::PxFilterData& data)
{
    // Undoes WriteAddress without checking anything, so the result is usable just while the
    // collider that wrote the record exists. Two zero words give null.
    return reinterpret_cast<Collider*>(static_cast<uintptr_t>((uint64_t(data.word3) << 32) | data.word1));
}

// ---------------------------------------------------------------------------------------------
// Poses

Matrix4x4f Collider::GetWorldMatrix(const Transform& transform) const
{
    Matrix4x4f m;
    // Scale is left out because a PhysX pose holds just a rotation and a position; scale goes into
    // the geometry through ScaleChanged.
    m.SetTranslationRotation(transform.GetWorldPosition(), transform.GetWorldRotation());
    return m;
}

bool Collider::ComputePoseRelativeToBody(const Transform& bodyTransform, Matrix4x4f& out) const
{
    out = bodyTransform.GetUnscaledWorldToLocal();
    out *= GetWorldMatrix(GetTransform());
    bool finite = true;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            finite = finite && std::isfinite(out.Get(row, column));
    for (int row = 0; row < 4; ++row)
        finite = finite && std::isfinite(out.Get(row, 3));
    // The matrix stays in out even on failure, so callers have to go by the return value.
    if (!finite)
    {
        const std::string message = "Infinity or NaN floating point numbers appear when calculating the transform matrix for a Collider. " +
                                    GetHierarchyPathMessage(const_cast<Collider*>(this));
        ErrorStringObject(message.c_str(), GetInstanceID());
    }
    return finite;
}

void Collider::SetShapeLocalPose(physx::PxShape& shape, physx::PxRigidActor& actor, const Matrix4x4f& matrix)
{
    shape.setLocalPose(physx::PxTransform(ToPx(matrix.GetPosition()), ToPx(MatrixToQuaternion(matrix))));
    // A sleeping body would not react to its shape having moved. PhysX allows wakeUp only on an
    // actor that is in a scene, hence the second test.
    if (actor.getType() == physx::PxActorType::eRIGID_DYNAMIC && actor.getScene() != nullptr)
        static_cast<physx::PxRigidDynamic&>(actor).wakeUp();
}

// The pose goes on the whole actor, so this is for a shape on the collider's own static actor; on
// a body's actor it would move the body.
void Collider::UpdateStaticActorPose()
{
    if (m_Shape == nullptr)
        return;
    const Matrix4x4f world = GetWorldMatrix(GetTransform());
    m_Shape->getActor()->setGlobalPose(physx::PxTransform(ToPx(world.GetPosition()), ToPx(MatrixToQuaternion(world))), true);
}

void Collider::TransformChanged(int flags)
{
    // A new parent may bring another body.
    if ((flags & 0x20) != 0 && m_Shape != nullptr && static_cast<Palvo::Component*>(FindBodyToAttach(nullptr)) != GetAttachedRigidbody())
        RecreateShape();
}

void Collider::ApplyTransformChange(int flags)
{
    if (m_Shape == nullptr)
        return;
    // The geometry is rescaled before the pose and mass steps, so both work with the final size.
    if (flags & 0x8)
        ScaleChanged();
    Rigidbody* body = static_cast<Rigidbody*>(GetAttachedRigidbody());
    if (body == nullptr)
    {
        UpdateStaticActorPose();
        return;
    }
    Matrix4x4f relative;
    if (ComputePoseRelativeToBody(body->GetBodyTransform(), relative))
        SetShapeLocalPose(*m_Shape, *m_Shape->getActor(), relative);
    // When body and collider share a game object, moving it leaves their relative pose alone, so
    // the mass is updated just for 0x8 or the top bit. A collider on another game object can shift
    // against its body, so it updates each time.
    if ((flags & 0x8) != 0 || (static_cast<uint32_t>(flags) & 0x80000000u) != 0 || body->GetGameObjectPtr() != GetGameObjectPtr())
        UpdateBodyMass();
}

AABB Collider::GetBounds() const
{
    if (m_Shape == nullptr)
        return AABB(GetTransform().GetWorldPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    const physx::PxBounds3 b = m_Shape->getWorldBounds();
    const Vector3f minimum(b.minimum.x, b.minimum.y, b.minimum.z);
    const Vector3f maximum(b.maximum.x, b.maximum.y, b.maximum.z);
    // AABB takes a centre and half sizes: minimum (-1, 0, 2) and maximum (3, 2, 4) give centre (1,
    // 1, 3) and extent (2, 1, 1).
    return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Capsule rules

CapsuleShapeSize CapsuleGeometry(const CapsuleData& capsule, const Transform& transform, float scaleFactor)
{
    const Vector3f lossy = transform.GetLossyScale();
    const float s[3] = {std::fabs(lossy.x * scaleFactor), std::fabs(lossy.y * scaleFactor), std::fabs(lossy.z * scaleFactor)};
    const int axis = std::clamp(capsule.direction, 0, 2);
    // The radius follows the larger scale across the axis, the height the scale along it. Radius
    // 0.5, height 2, direction 1 and scale (2, 3, -1) give radius 1, height 6 and cylinder 4.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float radius = std::max(capsule.radius * across, 1e-5f);
    const float height = std::max(std::fabs(capsule.height * s[axis]), 1e-5f);
    // The height includes both round ends, so they come off here. At scale (4, 1, 1) that capsule
    // has radius 2 and height 2, and the cylinder stops at 1e-5, in effect a sphere, because PhysX
    // needs a half height above zero.
    const float cylinder = std::max(height - 2.0f * radius, 1e-5f);
    return CapsuleShapeSize{radius, cylinder};
}

// Direction 1 turns -90 degrees about Z and takes X onto -Y; direction 2 turns 90 degrees about Y
// and takes X onto -Z. The sign does not matter, as a capsule is the same at both ends.
Quaternionf CapsuleDirectionRotation(int direction)
{
    if (direction == 1)
        return Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f);
    if (direction == 2)
        return Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    return Quaternionf::Identity();
}

Matrix4x4f CapsuleWorldMatrix(const CapsuleData& capsule, const Transform& transform)
{
    Matrix4x4f m;
    // The direction rotation stands on the right, so it acts first, in the capsule's own space,
    // and the Transform's rotation follows.
    m.SetTranslationRotation(transform.TransformPointToWorld(capsule.center), transform.GetWorldRotation() * CapsuleDirectionRotation(capsule.direction));
    return m;
}

void SetCapsuleHeight(CapsuleData& capsule, Collider& collider, float height)
{
    if (capsule.height != height)
        capsule.height = height;
    physx::PxShape* shape = collider.GetShape();
    if (shape == nullptr)
        return;
    // Reading the current geometry first keeps the shape's radius. The read fails for a shape that
    // is not a capsule, and then just the stored height changes.
    physx::PxCapsuleGeometry geometry;
    if (!shape->getCapsuleGeometry(geometry))
        return;
    const CapsuleShapeSize size = CapsuleGeometry(capsule, *static_cast<Transform*>(collider.GetGameObject().FindTransform()), 1.0f);
    // Height 2 with radius 0.5 at unit scale leaves a cylinder of 1 and a half height of 0.5.
    geometry.halfHeight = size.cylinder * 0.5f;
    shape->setGeometry(geometry);
    collider.UpdateBodyMass();
}

// ---------------------------------------------------------------------------------------------
// Physic material helpers

void PhysicMaterial::ApplyToSdkMaterial(physx::PxMaterial* material) const
{
    // An argument takes precedence over the material's own sdkMaterial.
    physx::PxMaterial* target = material != nullptr ? material : sdkMaterial;
    if (target == nullptr)
        return;
    target->setDynamicFriction(dynamicFriction);
    target->setStaticFriction(staticFriction);
    // PhysX takes restitution from 0 to 1 and numbers its combine modes 0 to 3, so other values go
    // to the nearest end: 1.5 becomes 1 and mode 7 becomes 3.
    target->setRestitution(std::clamp(bounciness, 0.0f, 1.0f));
    target->setFrictionCombineMode(static_cast<physx::PxCombineMode::Enum>(std::clamp(frictionCombine, 0, 3)));
    target->setRestitutionCombineMode(static_cast<physx::PxCombineMode::Enum>(std::clamp(bounceCombine, 0, 3)));
}

// Writes to the same first material that ResolveSdkMaterial returns, so the values reach the
// collider shapes using it.
void PhysicMaterial::ApplyToDefaultSdkMaterial() const
{
    physx::PxPhysics* physics = GetPhysicsSdk();
    physx::PxMaterial* first = nullptr;
    if (physics != nullptr && physics->getMaterials(&first, 1, 0) == 1)
        ApplyToSdkMaterial(first);
}

void PhysicMaterial::ReleaseSdkMaterial()
{
    // The release needs a live SDK, but the pointer is cleared in any case, so a second call does
    // nothing.
    if (sdkMaterial != nullptr && GetPhysicsSdk() != nullptr)
        sdkMaterial->release();
    sdkMaterial = nullptr;
}
