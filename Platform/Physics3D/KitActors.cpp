// Materials, shapes and the static and dynamic actors that carry them.
#include <algorithm>
#include <cmath>

#include "Platform/Physics3D/KitInternal.h"

namespace physx
{
namespace kit
{
namespace
{
// Bullet's usual convex margin, shrunk to the shape's smallest half size so that a thin shape is
// not inflated: bounds and contacts then lie on the shape's own surface.
constexpr btScalar kKitConvexMargin = btScalar(0.04);

// Zero fails here along with NaN and infinity, so a capsule's half height, which may be zero, has
// its own test in CreateBulletShape.
bool IsPositiveFinite(PxReal v)
{
    return std::isfinite(v) && v > 0.0f;
}

// A mesh scale with a zero axis flattens the mesh to nothing.
bool IsUsableScale(const PxVec3& s)
{
    // A negative factor passes: it mirrors the mesh but leaves it a volume.
    return s.isFinite() && s.x != 0.0f && s.y != 0.0f && s.z != 0.0f;
}

// Mass-normalised kinetic energy e = v^2 / 2 as Bullet's linear and angular speed thresholds.
btScalar SleepSpeedFor(PxReal threshold)
{
    // Solving e = v^2 / 2 for v: a threshold of 0.02 gives sqrt(0.04) = 0.2. The clamp keeps a
    // negative threshold out of the square root, where it would give NaN.
    return std::sqrt(2.0f * std::max(threshold, 0.0f));
}
}  // namespace

// Returns a new shape that the caller owns, or null after a report. A case that finds its sizes
// unusable breaks out of the switch to the shared report at the end; an unsupported type is
// reported in the default case.
btCollisionShape* CreateBulletShape(const PxGeometry& geometry)
{
    switch (geometry.getType())
    {
        case PxGeometryType::eBOX:
        {
            const PxVec3& h = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
            if (!IsPositiveFinite(h.x) || !IsPositiveFinite(h.y) || !IsPositiveFinite(h.z))
                break;
            btBoxShape* box = new btBoxShape(ToBt(h));
            // Half sizes of 0.5, 0.5 and 0.01 give a margin of 0.01 instead of 0.04. Bullet keeps
            // a box's core as half size less margin, so a margin larger than the half size would
            // turn the core negative.
            box->setMargin(std::min(kKitConvexMargin, std::min(h.x, std::min(h.y, h.z))));
            return box;
        }
        case PxGeometryType::eSPHERE:
        {
            const PxReal r = static_cast<const PxSphereGeometry&>(geometry).radius;
            if (!IsPositiveFinite(r))
                break;
            return new btSphereShape(r);
        }
        case PxGeometryType::eCAPSULE:
        {
            const PxCapsuleGeometry& c = static_cast<const PxCapsuleGeometry&>(geometry);
            // A half height of zero is accepted: the two caps meet and the capsule is a sphere.
            // The radius must be above zero.
            if (!IsPositiveFinite(c.radius) || !std::isfinite(c.halfHeight) || c.halfHeight < 0.0f)
                break;
            // Bullet takes the full distance between the cap centres, without the caps: a half
            // height of 1.5 is passed as 3, and getCapsuleGeometry reads 1.5 back. The X variant
            // lays the capsule along its local x axis.
            return new btCapsuleShapeX(c.radius, 2.0f * c.halfHeight);
        }
        case PxGeometryType::eCONVEXMESH:
        {
            const PxConvexMeshGeometry& g = static_cast<const PxConvexMeshGeometry&>(geometry);
            if (g.convexMesh == nullptr || !IsUsableScale(g.scale.scale))
                break;
            return new KitConvexShape(*static_cast<ConvexMeshImpl*>(g.convexMesh), g.scale.scale);
        }
        case PxGeometryType::eTRIANGLEMESH:
        {
            const PxTriangleMeshGeometry& g = static_cast<const PxTriangleMeshGeometry&>(geometry);
            if (g.triangleMesh == nullptr || !IsUsableScale(g.scale.scale))
                break;
            return new KitTriangleShape(*static_cast<TriangleMeshImpl*>(g.triangleMesh), g.scale.scale);
        }
        default:
            Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "createShape: geometry type %d is not supported", geometry.getType());
            return nullptr;
    }
    // Reached only by the breaks above, that is for a supported type with a size, scale or mesh
    // pointer that cannot be used.
    Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "createShape: the geometry is empty or not finite");
    return nullptr;
}

void DestroyBulletShape(btCollisionShape* shape)
{
    delete shape;
}

// ---------------------------------------------------------------------------------------------
void MaterialImpl::release()
{
    m_Physics.Forget(this);
    Destroy();
}

// ---------------------------------------------------------------------------------------------
ShapeImpl::ShapeImpl(ActorCore& actor, PxRigidActor& owner, btCollisionShape* shape, MaterialImpl& material, const PxTransform& localPose)
    : m_Actor(actor), m_Owner(owner), m_Shape(shape), m_LocalPose(localPose), m_Material(&material)
{
    // The way back from a Bullet shape to its record; setGeometry has to set it again on each
    // replacement shape.
    m_Shape->setUserPointer(this);
    // Read once from the Bullet shape. The getters cast m_Shape by this value, which is why
    // setGeometry refuses a geometry of another type.
    m_Type = TypeOf(*m_Shape);
    // Comes last because it uses the shape and, through PlaceOwnObject, the owner's pose. The
    // owner must therefore already be able to answer getGlobalPose when a shape is made for it.
    SyncOwnObject();
}

// The collision object goes before the shape it points to. Neither is taken out of a world here,
// so the owner must have done that already, as detachShape and ActorCore::Leave do.
ShapeImpl::~ShapeImpl()
{
    delete m_OwnObject;
    DestroyBulletShape(m_Shape);
}

// Makes the shape's own collision object exist exactly when the shape is not part of a body, and
// refreshes its flags. The object is deleted without leaving a world, so a dynamic actor calls
// RemoveFromWorld before the rebuild that leads here.
void ShapeImpl::SyncOwnObject()
{
    const bool wanted = !IsBodyPart();
    if (wanted && m_OwnObject == nullptr)
    {
        m_OwnObject = new btCollisionObject();
        m_OwnObject->setCollisionShape(m_Shape);
        m_OwnObject->setUserPointer(this);
        // A trigger of a moving actor is moved by the kit, never by the solver.
        if (m_Actor.type != PxActorType::eRIGID_STATIC)
            m_OwnObject->setActivationState(DISABLE_DEACTIVATION);
        // The new object has no broadphase handle yet, so this sets its transform only. Adding it
        // to the world is left to the actor's createShape or AddToWorld.
        PlaceOwnObject();
    }
    else if (!wanted && m_OwnObject != nullptr)
    {
        delete m_OwnObject;
        m_OwnObject = nullptr;
    }
    // Runs for an object that already existed too, since the trigger flag may have changed while
    // the object stayed.
    if (m_OwnObject != nullptr)
        m_OwnObject->setCollisionFlags(CollisionFlags());
}

bool ShapeImpl::getBoxGeometry(PxBoxGeometry& out) const
{
    if (m_Type != PxGeometryType::eBOX)
        return false;
    // Bullet holds the half extents less the margin: 0.5 with a margin of 0.04 is kept as 0.46.
    // The getter with margin adds it back, so the caller gets the size the box was made with.
    out = PxBoxGeometry(FromBt(static_cast<const btBoxShape*>(m_Shape)->getHalfExtentsWithMargin()));
    return true;
}

bool ShapeImpl::getSphereGeometry(PxSphereGeometry& out) const
{
    if (m_Type != PxGeometryType::eSPHERE)
        return false;
    out = PxSphereGeometry(static_cast<const btSphereShape*>(m_Shape)->getRadius());
    return true;
}

bool ShapeImpl::getCapsuleGeometry(PxCapsuleGeometry& out) const
{
    if (m_Type != PxGeometryType::eCAPSULE)
        return false;
    const btCapsuleShape* capsule = static_cast<const btCapsuleShape*>(m_Shape);
    out = PxCapsuleGeometry(capsule->getRadius(), capsule->getHalfHeight());
    return true;
}

PxGeometryType::Enum ShapeImpl::TypeOf(const btCollisionShape& shape)
{
    switch (shape.getShapeType())
    {
        case BOX_SHAPE_PROXYTYPE:
            return PxGeometryType::eBOX;
        case SPHERE_SHAPE_PROXYTYPE:
            return PxGeometryType::eSPHERE;
        case CONVEX_HULL_SHAPE_PROXYTYPE:
            return PxGeometryType::eCONVEXMESH;
        case SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE:
            return PxGeometryType::eTRIANGLEMESH;
        // The capsule is the one kind left of those CreateBulletShape makes. A new kind of
        // geometry needs its own case here, or it would be taken for a capsule and cast as one by
        // getCapsuleGeometry.
        default:
            return PxGeometryType::eCAPSULE;
    }
}

bool ShapeImpl::getConvexMeshGeometry(PxConvexMeshGeometry& out) const
{
    if (m_Type != PxGeometryType::eCONVEXMESH)
        return false;
    const KitConvexShape* shape = static_cast<const KitConvexShape*>(m_Shape);
    out = PxConvexMeshGeometry(&shape->Mesh(), PxMeshScale(FromBt(shape->getLocalScaling()), PxQuat()));
    return true;
}

bool ShapeImpl::getTriangleMeshGeometry(PxTriangleMeshGeometry& out) const
{
    if (m_Type != PxGeometryType::eTRIANGLEMESH)
        return false;
    const KitTriangleShape* shape = static_cast<const KitTriangleShape*>(m_Shape);
    out = PxTriangleMeshGeometry(&shape->Mesh(), PxMeshScale(FromBt(shape->getLocalScaling()), PxQuat()));
    return true;
}

// Swaps in a new Bullet shape of the same type. The new one is made before anything is touched, so
// a refused geometry leaves the shape as it was and returns false.
bool ShapeImpl::setGeometry(const PxGeometry& geometry)
{
    if (geometry.getType() != m_Type)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxShape::setGeometry: the geometry type cannot change");
        return false;
    }
    if (!m_Actor.MayChange("PxShape::setGeometry"))
        return false;
    btCollisionShape* shape = CreateBulletShape(geometry);
    if (shape == nullptr)
        return false;
    shape->setUserPointer(this);
    btCollisionShape* old = m_Shape;
    m_Shape = shape;
    if (m_OwnObject != nullptr)
    {
        // Out of the world and in again, so that no pair keeps an algorithm made for the old shape.
        const bool inWorld = m_Actor.scene != nullptr && m_OwnObject->getBroadphaseHandle() != nullptr;
        // A broadphase handle shows that the object really is in the world; an object that was
        // outside stays outside.
        if (inWorld)
            m_Actor.scene->World().removeCollisionObject(m_OwnObject);
        m_OwnObject->setCollisionShape(m_Shape);
        if (inWorld)
            m_Actor.scene->World().addCollisionObject(m_OwnObject, 1, -1);
    }
    else
    {
        // With no object of its own the shape belongs to the body, whose compound may hold the old
        // pointer. ShapesChanged takes the body out while the old shape still lives, then rebuilds
        // from m_Shape, which is already the new one.
        static_cast<DynamicActorImpl&>(m_Owner).ShapesChanged();
    }
    // Only now does neither the object nor the body refer to the old shape, so it can be deleted.
    DestroyBulletShape(old);
    return true;
}

// Computed from the current poses, not read from the broadphase, so it also answers for an actor
// that is in no scene.
PxBounds3 ShapeImpl::getWorldBounds() const
{
    const btTransform pose = ToBt(m_Owner.getGlobalPose()) * ToBt(m_LocalPose);
    btVector3 minimum, maximum;
    m_Shape->getAabb(pose, minimum, maximum);
    return PxBounds3{FromBt(minimum), FromBt(maximum)};
}

void ShapeImpl::setLocalPose(const PxTransform& pose)
{
    if (!pose.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxShape::setLocalPose: the pose is not finite");
        return;
    }
    if (!m_Actor.MayChange("PxShape::setLocalPose"))
        return;
    // An equal pose ends here and spares a dynamic actor the trip out of the world and back.
    if (ToBt(pose) == ToBt(m_LocalPose))
        return;
    m_LocalPose = pose;
    // A static shape only has its object moved. In a dynamic actor the local pose is built into
    // the compound's child transforms, so the body has to be rebuilt.
    if (m_Actor.type == PxActorType::eRIGID_STATIC)
        PlaceOwnObject();
    else
        static_cast<DynamicActorImpl&>(m_Owner).ShapesChanged();
}

void ShapeImpl::setFlag(PxShapeFlag::Enum flag, bool value)
{
    const PxU32 old = m_Flags;
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~PxU32(flag));
    if (m_Flags == old)
        return;
    // A dynamic actor's shape that becomes or stops being a trigger or a simulation shape leaves
    // or joins the body.
    const PxU32 bodyBits = PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eSIMULATION_SHAPE;
    // The exclusive or leaves the bits that changed. Turning eTRIGGER_SHAPE on in a dynamic actor
    // changes a body bit and rebuilds the body; the same change in a static actor only rewrites
    // the object's collision flags.
    if (m_Actor.type == PxActorType::eRIGID_DYNAMIC && ((old ^ m_Flags) & bodyBits) != 0)
        static_cast<DynamicActorImpl&>(m_Owner).ShapesChanged();
    else if (m_OwnObject != nullptr)
        m_OwnObject->setCollisionFlags(CollisionFlags());
}

void ShapeImpl::setContactOffset(PxReal offset)
{
    if (!IsPositiveFinite(offset))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxShape::setContactOffset: the offset must be positive");
        return;
    }
    // Kept on the record only; nothing is handed to Bullet at this point.
    m_ContactOffset = offset;
}

PxFilterObjectAttributes ShapeImpl::Attributes() const
{
    PxFilterObjectAttributes attributes =
        m_Actor.type == PxActorType::eRIGID_STATIC ? PxFilterObjectType::eRIGID_STATIC : PxFilterObjectType::eRIGID_DYNAMIC;
    if (m_Flags & PxShapeFlag::eTRIGGER_SHAPE)
        attributes |= PxFilterObjectFlag::eTRIGGER;
    return attributes;
}

// Flags for the shape's own object, not for the body. A trigger on a dynamic actor gets the
// callback, kinematic and no-response bits: Bullet still finds its overlaps but applies no contact
// forces, and expects its transform to be set from outside.
int ShapeImpl::CollisionFlags() const
{
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (m_Actor.type == PxActorType::eRIGID_STATIC)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    else
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (m_Flags & PxShapeFlag::eTRIGGER_SHAPE)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    return flags;
}

// Puts the shape's own object at actor pose times local pose. Does nothing for a shape without
// one, so callers can run it over a whole shape list.
void ShapeImpl::PlaceOwnObject()
{
    if (m_OwnObject == nullptr)
        return;
    m_OwnObject->setWorldTransform(ToBt(m_Owner.getGlobalPose()) * ToBt(m_LocalPose));
    // Bullet's bounds for a moved object are refreshed at once, so that queries before the next
    // step find it in its new place. An object outside the world gets its bounds when it is added.
    if (m_Actor.scene != nullptr && m_OwnObject->getBroadphaseHandle() != nullptr)
        m_Actor.scene->World().updateSingleAabb(m_OwnObject);
}

// The casts rest on getType alone: whatever is neither cloth nor static is taken for a dynamic
// actor, so a new actor type needs a branch of its own before the last line.
ActorCore& CoreOf(PxActor& actor)
{
    if (actor.getType() == PxActorType::eCLOTH)
        return ClothCoreOf(actor);
    if (actor.getType() == PxActorType::eRIGID_STATIC)
        return static_cast<StaticActorImpl&>(actor).Core();
    return static_cast<DynamicActorImpl&>(actor).Core();
}

namespace
{
// A shape for an actor: the refusals of the pose and geometry, then the record.
ShapeImpl* MakeKitShape(ActorCore& core, PxRigidActor& owner, const PxGeometry& geometry, PxMaterial& material, const PxTransform& localPose)
{
    if (!localPose.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "createShape: the local pose is not finite");
        return nullptr;
    }
    // Asked before anything is allocated, so a refusal has nothing to undo.
    if (!core.MayChange("createShape"))
        return nullptr;
    btCollisionShape* shape = CreateBulletShape(geometry);
    if (shape == nullptr)
        return nullptr;
    ShapeImpl* record = New<ShapeImpl>("PxShape", core, owner, shape, static_cast<MaterialImpl&>(material), localPose);
    // The Bullet shape belongs to the record only once the record exists; until then it has to be
    // freed here.
    if (record == nullptr)
    {
        DestroyBulletShape(shape);
        return nullptr;
    }
    // From here the core owns the record. The order of this list carries over to m_Parts, so it
    // decides which simulation shape is the body's first. Adding to the world is the caller's
    // part.
    core.shapes.push_back(record);
    return record;
}

PxU32 ShapesOf(const ActorCore& core, PxShape** buffer, PxU32 bufferSize, PxU32 startIndex)
{
    return CopyOut(core.shapes, buffer, bufferSize, startIndex);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
ActorCore::~ActorCore()
{
    // The core owns its shape records; deleting each also deletes its Bullet shape and its
    // collision object, if it has one.
    for (int i = 0; i < shapes.size(); ++i)
        Delete(shapes[i]);
}

namespace
{
// The actor's joints let go of it.
void ActorGoes(ActorCore& core, PxRigidActor& actor)
{
    // The loop relies on ForgetActor taking the joint out of core.joints, otherwise it would not
    // end. Reading the last entry afresh each time copes with the list shrinking underneath.
    while (core.joints.size() > 0)
        core.joints[core.joints.size() - 1]->ForgetActor(&actor);
}
}  // namespace

// An actor in no scene may be changed at any time; in a scene the scene decides, and is given the
// operation's name.
bool ActorCore::MayChange(const char* operation) const
{
    return scene == nullptr || scene->CheckNotStepping(operation);
}

bool ActorCore::AcceptsPose(const PxTransform& newPose, const char* operation) const
{
    if (!newPose.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "%s: the pose is not finite", operation);
        return false;
    }
    return MayChange(operation);
}

// The shared first half of release: out of the scene, off its joints, out of the physics object's
// records. False means a step is running and nothing has changed, so the caller must not delete
// the actor. The cast below limits it to rigid actors.
bool ActorCore::Leave(PxActor& actor)
{
    if (!MayChange("PxActor::release"))
        return false;
    // Through the scene, so that its list stays right.
    if (scene != nullptr)
        scene->removeActor(actor, false);
    ActorGoes(*this, static_cast<PxRigidActor&>(actor));
    physics.Forget(&actor);
    return true;
}

// ---------------------------------------------------------------------------------------------
StaticActorImpl::~StaticActorImpl() = default;

void StaticActorImpl::release()
{
    // Deleted only after Leave has undone every tie. Nothing of this object may be used after
    // Delete.
    if (m_Core.Leave(*this))
        Delete(this);
}

PxScene* StaticActorImpl::getScene() const
{
    return m_Core.scene;
}

void StaticActorImpl::setGlobalPose(const PxTransform& pose, bool)
{
    if (!m_Core.AcceptsPose(pose, "PxRigidActor::setGlobalPose"))
        return;
    // Stored first, because PlaceOwnObject reads the pose back through the owner. The unnamed flag
    // is the wake request, which means nothing for an actor that does not move.
    m_Core.pose = pose;
    for (int i = 0; i < m_Core.shapes.size(); ++i)
        m_Core.shapes[i]->PlaceOwnObject();
}

PxShape* StaticActorImpl::createShape(const PxGeometry& geometry, PxMaterial& material, const PxTransform& localPose)
{
    ShapeImpl* shape = MakeKitShape(m_Core, *this, geometry, material, localPose);
    // The shape's constructor has already placed the object, so it can enter the world directly.
    // Outside a scene it waits for AddToWorld.
    if (shape != nullptr && m_Core.scene != nullptr)
        m_Core.scene->World().addCollisionObject(shape->OwnObject(), 1, -1);
    return shape;
}

void StaticActorImpl::detachShape(PxShape& shape)
{
    ShapeImpl* record = static_cast<ShapeImpl*>(&shape);
    // Bullet's search returns the array's size when it finds nothing, so a shape of another actor
    // is ignored without a report.
    if (m_Core.shapes.findLinearSearch(record) >= m_Core.shapes.size())
        return;
    if (!m_Core.MayChange("PxRigidActor::detachShape"))
        return;
    if (m_Core.scene != nullptr)
    {
        // The object leaves the world while the record is still alive; only after the scene has
        // been told too is the record deleted.
        m_Core.scene->World().removeCollisionObject(record->OwnObject());
        m_Core.scene->ShapeGone(record, false);
    }
    RemoveInOrder(m_Core.shapes, record);
    Delete(record);
}

PxU32 StaticActorImpl::getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex) const
{
    return ShapesOf(m_Core, buffer, bufferSize, startIndex);
}

void StaticActorImpl::AddToWorld(btDiscreteDynamicsWorld& world)
{
    for (int i = 0; i < m_Core.shapes.size(); ++i)
    {
        // Placed before it is added, so that the broadphase takes the object in with its current
        // bounds.
        m_Core.shapes[i]->PlaceOwnObject();
        world.addCollisionObject(m_Core.shapes[i]->OwnObject(), 1, -1);
    }
}

void StaticActorImpl::RemoveFromWorld(btDiscreteDynamicsWorld& world)
{
    for (int i = 0; i < m_Core.shapes.size(); ++i)
        world.removeCollisionObject(m_Core.shapes[i]->OwnObject());
}

// ---------------------------------------------------------------------------------------------
DynamicActorImpl::DynamicActorImpl(PhysicsImpl& physics, const PxTransform& pose) : m_Core(physics, PxActorType::eRIGID_DYNAMIC, pose)
{
    // Bullet needs some shape on a body at all times. This one serves while the actor has no
    // simulation shape, and it lives as long as the actor so that RebuildBodyShape can return to
    // it.
    m_EmptyShape = new btEmptyShape();
    // The null is the motion state: transforms are read from and written to the body directly.
    btRigidBody::btRigidBodyConstructionInfo info(m_Mass, nullptr, m_EmptyShape, ToBt(m_Inertia));
    info.m_startWorldTransform = ToBt(pose);
    info.m_linearSleepingThreshold = SleepSpeedFor(m_SleepThreshold);
    info.m_angularSleepingThreshold = SleepSpeedFor(m_SleepThreshold);
    // No damping yet: BeforeStep sets it for each step, since Bullet's factor depends on the
    // step's length.
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    m_Body = new btRigidBody(info);
    m_Body->setUserPointer(nullptr);
    m_Body->setCollisionFlags(btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

DynamicActorImpl::~DynamicActorImpl()
{
    // The body goes first, then the compound it may point to. The shapes inside the compound are
    // deleted later still, when m_Core is destroyed after this body has run.
    delete m_Body;
    delete m_Compound;
    delete m_EmptyShape;
}

void DynamicActorImpl::release()
{
    if (m_Core.Leave(*this))
        Delete(this);
}

PxScene* DynamicActorImpl::getScene() const
{
    return m_Core.scene;
}

// The body's transform is the centre-of-mass frame: actor pose times the centre-of-mass pose.
PxTransform DynamicActorImpl::getGlobalPose() const
{
    if (m_CMassAtOrigin)
        return FromBt(m_Body->getWorldTransform());
    // Undoes body = actor * centre. With the centre of mass at (0, 1, 0) and an unrotated body at
    // (0, 5, 0), the actor is at (0, 4, 0). The shortcut above returns the transform without the
    // rounding of an inverse.
    return FromBt(m_Body->getWorldTransform() * ToBt(m_CMassPose).inverse());
}

void DynamicActorImpl::setGlobalPose(const PxTransform& pose, bool autowake)
{
    if (!m_Core.AcceptsPose(pose, "PxRigidActor::setGlobalPose"))
        return;
    m_Core.pose = pose;
    const btTransform t = ToBt(pose) * ToBt(m_CMassPose);
    m_Body->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the difference between these two transforms,
    // so both are set; otherwise the jump would count as motion.
    m_Body->setInterpolationWorldTransform(t);
    if (m_Core.scene != nullptr && m_Body->getBroadphaseHandle() != nullptr)
        m_Core.scene->World().updateSingleAabb(m_Body);
    PlaceTriggerObjects();
    // A kinematic body needs no waking: it is held in a state that does not fall asleep.
    if (autowake && !IsKinematic())
        m_Body->activate(true);
}

// Collects the simulation shapes that belong to the body and gives the body a matching Bullet
// shape. The body and the shapes' own objects must be out of the world, as SyncOwnObject may
// delete objects and the shape is swapped without telling the broadphase.
void DynamicActorImpl::RebuildBodyShape()
{
    btCompoundShape* old = m_Compound;
    m_Compound = nullptr;
    m_Parts.clear();
    for (int i = 0; i < m_Core.shapes.size(); ++i)
    {
        ShapeImpl* shape = m_Core.shapes[i];
        shape->SyncOwnObject();
        if (shape->IsBodyPart() && (shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE))
            m_Parts.push_back(shape);
    }
    // Child shapes are placed relative to the body's frame, which sits at the centre of mass: with
    // the centre at (0, 1, 0), a shape at the actor's origin becomes a child at (0, -1, 0).
    const btTransform toCentre = ToBt(m_CMassPose).inverse();
    btCollisionShape* shape = m_EmptyShape;
    const int count = m_Parts.size();
    // A single shape lying exactly on the body's frame is used directly, which saves the compound.
    // The comparison is exact, so even a tiny offset takes the other branch.
    if (count == 1 && toCentre * ToBt(m_Parts[0]->getLocalPose()) == btTransform::getIdentity())
        shape = m_Parts[0]->BulletShape();
    else if (count > 0)
    {
        // Child i is m_Parts[i]; BodyPart relies on that to turn Bullet's child index into a
        // shape. The false leaves out the compound's bounding tree.
        m_Compound = new btCompoundShape(false, count);
        for (int i = 0; i < count; ++i)
            m_Compound->addChildShape(toCentre * ToBt(m_Parts[i]->getLocalPose()), m_Parts[i]->BulletShape());
        shape = m_Compound;
    }
    // Pairs with the body are filtered by its first simulation shape.
    m_Body->setUserPointer(count > 0 ? m_Parts[0] : nullptr);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (IsKinematic())
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Written whole rather than merged, which also clears the static bit that Bullet sets on a
    // body given zero mass.
    m_Body->setCollisionFlags(flags);
    m_Body->setCollisionShape(shape);
    // Kept until the body has its new shape, so the body does not point to a deleted compound.
    delete old;
    // Comes after the new shape is set, because it measures that shape.
    ApplyCcd();
}

// Without a compound the body is its single part, whatever the index. An index out of range, such
// as -1, falls back to the first part; null comes back only when the body has no parts.
ShapeImpl* DynamicActorImpl::BodyPart(int childIndex) const
{
    if (m_Compound == nullptr)
        return m_Parts.size() > 0 ? m_Parts[0] : nullptr;
    return childIndex >= 0 && childIndex < m_Parts.size() ? m_Parts[childIndex] : (m_Parts.size() > 0 ? m_Parts[0] : nullptr);
}

// Takes everything out first, as the rebuild may delete collision objects the world still lists,
// and then adds whatever objects exist afterwards. The caller must have checked MayChange where a
// step could be running.
void DynamicActorImpl::ShapesChanged()
{
    SceneImpl* scene = m_Core.scene;
    if (scene != nullptr)
        RemoveFromWorld(scene->World());
    RebuildBodyShape();
    if (scene != nullptr)
        AddToWorld(scene->World());
}

PxShape* DynamicActorImpl::createShape(const PxGeometry& geometry, PxMaterial& material, const PxTransform& localPose)
{
    ShapeImpl* shape = MakeKitShape(m_Core, *this, geometry, material, localPose);
    // The mass, inertia and centre of mass stay as they were;
    // PxRigidBodyExt::setMassAndUpdateInertia derives them from the shapes.
    if (shape != nullptr)
        ShapesChanged();
    return shape;
}

void DynamicActorImpl::detachShape(PxShape& shape)
{
    ShapeImpl* record = static_cast<ShapeImpl*>(&shape);
    if (m_Core.shapes.findLinearSearch(record) >= m_Core.shapes.size())
        return;
    if (!m_Core.MayChange("PxRigidActor::detachShape"))
        return;
    SceneImpl* scene = m_Core.scene;
    if (scene != nullptr)
        RemoveFromWorld(scene->World());
    RemoveInOrder(m_Core.shapes, record);
    if (scene != nullptr)
        scene->ShapeGone(record, false);
    // Runs after the record has left the list, so the new body shape is built without it.
    RebuildBodyShape();
    if (scene != nullptr)
        AddToWorld(scene->World());
    // Last of all, since until the rebuild the body or its compound still points to this record's
    // Bullet shape.
    Delete(record);
}

PxU32 DynamicActorImpl::getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex) const
{
    return ShapesOf(m_Core, buffer, bufferSize, startIndex);
}

void DynamicActorImpl::ApplyMassToBody()
{
    if (IsKinematic())
    {
        // To Bullet zero mass means immovable, so contacts cannot push a kinematic body. m_Mass
        // and m_Inertia keep their values and come back when the flag is cleared.
        m_Body->setMassProps(0.0f, btVector3(0, 0, 0));
        m_Body->setLinearVelocity(btVector3(0, 0, 0));
        m_Body->setAngularVelocity(btVector3(0, 0, 0));
    }
    else
        m_Body->setMassProps(m_Mass, ToBt(m_Inertia));
    // Recomputes the inertia in world axes from the local one and the body's present rotation.
    m_Body->updateInertiaTensor();
}

void DynamicActorImpl::ApplyCcd()
{
    // A motion threshold of zero switches Bullet's sweep off. A body without parts has no size to
    // measure, so it is switched off as well.
    if ((m_BodyFlags & PxRigidBodyFlag::eENABLE_CCD) == 0 || m_Parts.size() == 0)
    {
        m_Body->setCcdMotionThreshold(0.0f);
        m_Body->setCcdSweptSphereRadius(0.0f);
        return;
    }
    // A motion longer than the body's smallest half size in a step is swept with the largest
    // sphere that fits inside it.
    btVector3 minimum, maximum;
    m_Body->getCollisionShape()->getAabb(btTransform::getIdentity(), minimum, maximum);
    const btVector3 half = (maximum - minimum) * btScalar(0.5);
    // A centred box with half sizes 0.5, 0.2 and 1 gives 0.2 for both the threshold and the
    // sphere. The lower bound keeps a flat shape from reaching zero, which would turn the sweep
    // off.
    const btScalar r = std::max(btScalar(1e-4), std::min(half.x(), std::min(half.y(), half.z())));
    m_Body->setCcdMotionThreshold(r);
    m_Body->setCcdSweptSphereRadius(r);
}

void DynamicActorImpl::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value)
{
    if (flag != PxRigidBodyFlag::eKINEMATIC && flag != PxRigidBodyFlag::eENABLE_CCD)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxRigidDynamic::setRigidBodyFlag: flag %u is not supported", PxU32(flag));
        return;
    }
    const PxU32 flags = value ? (m_BodyFlags | flag) : (m_BodyFlags & ~PxU32(flag));
    // Setting a flag to the value it already has is accepted even during a step, as nothing
    // changes.
    if (flags == m_BodyFlags)
        return;
    if (!m_Core.MayChange("PxRigidDynamic::setRigidBodyFlag"))
        return;
    SceneImpl* scene = m_Core.scene;
    if (scene != nullptr)
        RemoveFromWorld(scene->World());
    m_BodyFlags = flags;
    if (flag == PxRigidBodyFlag::eKINEMATIC)
    {
        // A target from before the switch is dropped either way, so it cannot take effect after a
        // later switch back.
        m_HasTarget = false;
        m_KinematicMoving = false;
        ApplyMassToBody();
        // The plain setter does not leave DISABLE_DEACTIVATION, so the state is forced. A body
        // turned dynamic again starts awake with its sleep timer at zero.
        if (value)
            m_Body->forceActivationState(DISABLE_DEACTIVATION);
        else
        {
            m_Body->forceActivationState(ACTIVE_TAG);
            m_Body->setDeactivationTime(0.0f);
        }
    }
    // Must follow ApplyMassToBody: the zero mass of a kinematic body makes Bullet mark it static,
    // and the rebuild writes the flags anew with the kinematic bit alone.
    RebuildBodyShape();
    if (scene != nullptr)
        AddToWorld(scene->World());
}

void DynamicActorImpl::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    if (flag != PxActorFlag::eDISABLE_GRAVITY)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxRigidDynamic::setActorFlag: flag %u is not supported", PxU32(flag));
        return;
    }
    if (!m_Core.MayChange("PxRigidDynamic::setActorFlag"))
        return;
    m_ActorFlags = value ? (m_ActorFlags | flag) : (m_ActorFlags & ~PxU32(flag));
    int bodyFlags = m_Body->getFlags();
    if (value)
    {
        // The flag keeps the world from giving the body its gravity when it is added; the line
        // after clears the gravity the body already holds.
        m_Body->setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        m_Body->setFlags(bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
        // Outside a scene there is no gravity to copy; Bullet hands over the world's when the body
        // is added.
        m_Body->setGravity(m_Core.scene != nullptr ? m_Core.scene->World().getGravity() : btVector3(0, 0, 0));
    }
}

namespace
{
bool IsDamping(PxReal damping, const char* operation)
{
    if (std::isfinite(damping) && damping >= 0.0f)
        return true;
    Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "%s: the damping must be finite and not negative", operation);
    return false;
}
}  // namespace

void DynamicActorImpl::setLinearDamping(PxReal damping)
{
    // Takes effect at the next BeforeStep, which turns it into Bullet's factor.
    if (IsDamping(damping, "PxRigidDynamic::setLinearDamping"))
        m_LinearDamping = damping;
}

void DynamicActorImpl::setAngularDamping(PxReal damping)
{
    if (IsDamping(damping, "PxRigidDynamic::setAngularDamping"))
        m_AngularDamping = damping;
}

void DynamicActorImpl::setCMassLocalPose(const PxTransform& pose)
{
    if (!pose.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxRigidDynamic::setCMassLocalPose: the pose is not finite");
        return;
    }
    if (!m_Core.MayChange("PxRigidDynamic::setCMassLocalPose"))
        return;
    // The actor stays where it is; the body's frame moves under it.
    const PxTransform actorPose = getGlobalPose();
    // The actor's pose was read just above with the old centre. From here until the body's
    // transform is set, getGlobalPose would combine the new centre with the old body frame.
    const btQuaternion q = ToBt(pose.q).normalized();
    m_CMassPose = PxTransform(pose.p, FromBt(q));
    m_CMassAtOrigin = ToBt(m_CMassPose) == btTransform::getIdentity();
    SceneImpl* scene = m_Core.scene;
    if (scene != nullptr)
        RemoveFromWorld(scene->World());
    // With the actor at (10, 0, 0) and a new centre at (0, 1, 0), the body's frame moves to (10,
    // 1, 0), and getGlobalPose still answers (10, 0, 0).
    const btTransform t = ToBt(actorPose) * ToBt(m_CMassPose);
    m_Body->setWorldTransform(t);
    m_Body->setInterpolationWorldTransform(t);
    // The children's places are relative to the centre, so they have to be computed again for the
    // shapes to stay where they are in the world.
    RebuildBodyShape();
    if (scene != nullptr)
        AddToWorld(scene->World());
}

void DynamicActorImpl::setKinematicTarget(const PxTransform& target)
{
    if (!IsKinematic())
    {
        Report(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__, "PxRigidDynamic::setKinematicTarget: the body is not kinematic");
        return;
    }
    if (!m_Core.AcceptsPose(target, "PxRigidDynamic::setKinematicTarget"))
        return;
    // Only remembered here: BeforeStep turns it into a velocity and AfterStep into the pose. A
    // second call before the step replaces the first.
    m_Target = target;
    m_HasTarget = true;
}

bool DynamicActorImpl::getKinematicTarget(PxTransform& target) const
{
    if (!m_HasTarget)
        return false;
    target = m_Target;
    return true;
}

namespace
{
// The damping a step of dt seconds applies, as Bullet's factor: v' = v max(0, 1 - c dt) = v (1 - b)^dt.
btScalar BulletDamping(PxReal c, btScalar dt)
{
    // Bullet multiplies the velocity by (1 - b)^dt. For c = 0.5 and dt = 0.02, keep is 0.99 and b
    // = 1 - 0.99^50, about 0.395; raised to 0.02 again that gives back 0.99. dt must be above
    // zero, as it divides.
    if (c <= 0.0f)
        return 0.0f;
    const btScalar keep = std::max(btScalar(0), btScalar(1) - c * dt);
    // Reached when c * dt is 1 or more, for instance 60 at 0.02: the velocity is gone within one
    // step.
    if (keep <= btScalar(0))
        return 1.0f;
    return btScalar(1) - std::pow(keep, btScalar(1) / dt);
}
}  // namespace

// Prepares the body for a step of dt seconds, and pairs with AfterStep: m_KinematicMoving records
// that this step carries a target, so that AfterStep knows to finish the move.
void DynamicActorImpl::BeforeStep(btScalar dt)
{
    if (!IsKinematic())
    {
        m_Body->setDamping(BulletDamping(m_LinearDamping, dt), BulletDamping(m_AngularDamping, dt));
        return;
    }
    // A kinematic body moves to its target in the step: the solver sees the motion as velocity.
    m_KinematicMoving = m_HasTarget;
    // Without a target the body stands still; its velocity from the previous step would otherwise
    // still act on whatever touches it.
    if (!m_HasTarget)
    {
        m_Body->setLinearVelocity(btVector3(0, 0, 0));
        m_Body->setAngularVelocity(btVector3(0, 0, 0));
        return;
    }
    const btTransform from = m_Body->getWorldTransform();
    const btTransform to = ToBt(m_Target) * ToBt(m_CMassPose);
    btVector3 linear, angular;
    // The velocity that covers the way in one step: 0.1 units in 0.02 s gives 5 units per second,
    // which is what contacts then feel.
    btTransformUtil::calculateVelocity(from, to, dt, linear, angular);
    m_Body->setLinearVelocity(linear);
    m_Body->setAngularVelocity(angular);
}

void DynamicActorImpl::AfterStep(btDiscreteDynamicsWorld& world)
{
    if (m_KinematicMoving)
    {
        const btTransform to = ToBt(m_Target) * ToBt(m_CMassPose);
        // Set to the target itself, so that rounding in the velocity does not add up over many
        // steps.
        m_Body->setWorldTransform(to);
        m_Body->setInterpolationWorldTransform(to);
        if (m_Body->getBroadphaseHandle() != nullptr)
            world.updateSingleAabb(m_Body);
        // A target lasts for one step. The body stops in the next one unless setKinematicTarget is
        // called again.
        m_HasTarget = false;
        m_KinematicMoving = false;
    }
    // Trigger objects are not moved by the solver, so they follow the body here, for dynamic and
    // kinematic bodies alike.
    PlaceTriggerObjects();
}

void DynamicActorImpl::PlaceTriggerObjects()
{
    // When every shape is a part of the body, none has an object of its own to move.
    if (m_Parts.size() == m_Core.shapes.size())
        return;
    for (int i = 0; i < m_Core.shapes.size(); ++i)
        m_Core.shapes[i]->PlaceOwnObject();
}

void DynamicActorImpl::setLinearVelocity(const PxVec3& velocity, bool autowake)
{
    if (!velocity.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxRigidDynamic::setLinearVelocity: the velocity is not finite");
        return;
    }
    // Ignored without a report: a kinematic body's velocity is written by BeforeStep from its
    // target.
    if (IsKinematic())
        return;
    m_Body->setLinearVelocity(ToBt(velocity));
    // Without autowake a sleeping body stores the velocity but stays asleep.
    if (autowake)
        m_Body->activate(true);
}

void DynamicActorImpl::setAngularVelocity(const PxVec3& velocity, bool autowake)
{
    if (!velocity.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxRigidDynamic::setAngularVelocity: the velocity is not finite");
        return;
    }
    // The same rule as for the linear velocity: kinematic bodies take theirs from the target.
    if (IsKinematic())
        return;
    m_Body->setAngularVelocity(ToBt(velocity));
    if (autowake)
        m_Body->activate(true);
}

void DynamicActorImpl::setMass(PxReal mass)
{
    if (!IsPositiveFinite(mass))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxRigidDynamic::setMass: the mass must be positive");
        return;
    }
    m_Mass = mass;
    // The inertia is not scaled with the mass. On a kinematic body the new mass is kept and used
    // once the body is dynamic again.
    ApplyMassToBody();
}

void DynamicActorImpl::setMassSpaceInertiaTensor(const PxVec3& inertia)
{
    // A zero is refused because Bullet reads it as an axis the body cannot turn about.
    if (!IsPositiveFinite(inertia.x) || !IsPositiveFinite(inertia.y) || !IsPositiveFinite(inertia.z))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxRigidDynamic::setMassSpaceInertiaTensor: the inertia must be positive");
        return;
    }
    m_Inertia = inertia;
    ApplyMassToBody();
}

void DynamicActorImpl::putToSleep()
{
    if (IsKinematic())
        return;
    // The velocities are cleared so that the body does not resume its old motion when something
    // wakes it.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->setActivationState(ISLAND_SLEEPING);
}

void DynamicActorImpl::setSleepThreshold(PxReal threshold)
{
    if (!std::isfinite(threshold) || threshold < 0.0f)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxRigidDynamic::setSleepThreshold: the threshold must not be negative");
        return;
    }
    m_SleepThreshold = threshold;
    // The same number serves as linear and angular speed limit: 0.5 gives 1 for both.
    m_Body->setSleepingThresholds(SleepSpeedFor(threshold), SleepSpeedFor(threshold));
}

void DynamicActorImpl::setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations)
{
    // Both counts are checked before either is stored, so a refused call changes neither.
    if (positionIterations < 1 || positionIterations > 255 || velocityIterations < 1 || velocityIterations > 255)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxRigidDynamic::setSolverIterationCounts: the counts must be 1 to 255");
        return;
    }
    m_PositionIterations = positionIterations;
    m_VelocityIterations = velocityIterations;
}

void DynamicActorImpl::getSolverIterationCounts(PxU32& positionIterations, PxU32& velocityIterations) const
{
    positionIterations = m_PositionIterations;
    velocityIterations = m_VelocityIterations;
}

void DynamicActorImpl::AddToWorld(btDiscreteDynamicsWorld& world)
{
    world.addRigidBody(m_Body, 1, -1);
    // Keeps the body free of gravity whatever the world's is when it joins.
    if (m_ActorFlags & PxActorFlag::eDISABLE_GRAVITY)
        m_Body->setGravity(btVector3(0, 0, 0));
    if (IsKinematic())
        m_Body->forceActivationState(DISABLE_DEACTIVATION);
    for (int i = 0; i < m_Core.shapes.size(); ++i)
        if (btCollisionObject* object = m_Core.shapes[i]->OwnObject())
        {
            // An object may be new since the last time in the world, or the body may have moved
            // meanwhile, so it is placed before it is added.
            m_Core.shapes[i]->PlaceOwnObject();
            world.addCollisionObject(object, 1, -1);
        }
}

void DynamicActorImpl::RemoveFromWorld(btDiscreteDynamicsWorld& world)
{
    // Must run before any of these objects is deleted or given up by SyncOwnObject, since it finds
    // them through the shapes.
    for (int i = 0; i < m_Core.shapes.size(); ++i)
        if (btCollisionObject* object = m_Core.shapes[i]->OwnObject())
            world.removeCollisionObject(object);
    world.removeRigidBody(m_Body);
}

// ---------------------------------------------------------------------------------------------
namespace
{
// Volume of a simulation shape, for sharing the body's mass among its shapes.
btScalar VolumeOf(const ShapeImpl& shape)
{
    btVector3 minimum, maximum;
    const btCollisionShape& s = *shape.BulletShape();
    switch (shape.getGeometryType())
    {
        case PxGeometryType::eBOX:
        {
            const btVector3 h = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
            // The full box is twice each half size, hence 8: half sizes 0.5, 1 and 2 give 8.
            return 8.0f * h.x() * h.y() * h.z();
        }
        case PxGeometryType::eSPHERE:
        {
            const btScalar r = static_cast<const btSphereShape&>(s).getRadius();
            return btScalar(4.0 / 3.0 * SIMD_PI) * r * r * r;
        }
        case PxGeometryType::eCAPSULE:
        {
            const btCapsuleShape& c = static_cast<const btCapsuleShape&>(s);
            const btScalar r = c.getRadius();
            // A cylinder between the cap centres plus one sphere made of the two caps.
            return SIMD_PI * r * r * (2.0f * c.getHalfHeight()) + btScalar(4.0 / 3.0 * SIMD_PI) * r * r * r;
        }
        default:
            // Other shapes count with the volume of their bounding box in their own frame. That
            // exceeds a hull's true volume, which shifts the mass shares towards hulls in a mixed
            // body.
            s.getAabb(btTransform::getIdentity(), minimum, maximum);
            return (maximum.x() - minimum.x()) * (maximum.y() - minimum.y()) * (maximum.z() - minimum.z());
    }
}
}  // namespace
}  // namespace kit

// Shares the mass among the counted shapes by volume, finds the centre, sums the inertia about it
// and turns the sum into principal axes. The centre and axes become the body's centre-of-mass
// pose. False for unusable input, or when no shape counts.
bool PxRigidBodyExt::setMassAndUpdateInertia(PxRigidDynamic& body, PxReal mass, const PxVec3* massLocalPose, bool includeNonSimShapes)
{
    using namespace kit;
    if (!IsPositiveFinite(mass) || (massLocalPose != nullptr && !massLocalPose->isFinite()))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxRigidBodyExt::setMassAndUpdateInertia: the mass or centre is not finite");
        return false;
    }
    ActorCore& core = CoreOf(body);
    btAlignedObjectArray<ShapeImpl*> counted;
    btAlignedObjectArray<btScalar> volumes;
    btScalar total = 0;
    for (int i = 0; i < core.shapes.size(); ++i)
    {
        ShapeImpl* shape = core.shapes[i];
        const PxU32 flags = shape->getFlags();
        const bool simulated = (flags & PxShapeFlag::eSIMULATION_SHAPE) != 0;
        const bool concave = shape->getGeometryType() == PxGeometryType::eTRIANGLEMESH || shape->getGeometryType() == PxGeometryType::eHEIGHTFIELD;
        // Triangle meshes and height fields are left out, flags or not. A shape that is not
        // simulated counts only if the caller asks for such shapes and it is a trigger.
        if (concave || (!simulated && !(includeNonSimShapes && (flags & PxShapeFlag::eTRIGGER_SHAPE))))
            continue;
        counted.push_back(shape);
        volumes.push_back(std::max(VolumeOf(*shape), btScalar(0)));
        total += volumes[volumes.size() - 1];
    }
    // Set before the next test, so an actor without counted shapes still takes the new mass while
    // its centre and inertia stay as they were.
    body.setMass(mass);
    if (counted.size() == 0)
        return false;
    btVector3 centre(0, 0, 0);
    for (int i = 0; i < counted.size(); ++i)
    {
        // Volumes 1 and 3 with mass 8 give masses 2 and 6, which replace the volumes in the array.
        // If all volumes are zero the mass is split evenly, avoiding a division by zero.
        const btScalar share = total > 0 ? volumes[i] / total : btScalar(1) / counted.size();
        volumes[i] = mass * share;
        centre += volumes[i] * ToBt(counted[i]->getLocalPose().p);
    }
    // Masses 2 at x = 0 and 6 at x = 4 give 24 / 8 = 3. A centre given by the caller then replaces
    // this one, and the inertia below is taken about it.
    centre /= mass;
    if (massLocalPose != nullptr)
        centre = ToBt(*massLocalPose);
    // The shapes' tensors turned into the actor's frame and moved to the centre (parallel axes).
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int i = 0; i < counted.size(); ++i)
    {
        const btScalar m = volumes[i];
        btVector3 local(0, 0, 0);
        counted[i]->BulletShape()->calculateLocalInertia(m, local);
        const btMatrix3x3 r(ToBt(counted[i]->getLocalPose().q));
        const btMatrix3x3 diagonal(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
        // Turns the shape's diagonal tensor from its own axes into the actor's.
        btMatrix3x3 turned = r * diagonal * r.transpose();
        const btVector3 d = ToBt(counted[i]->getLocalPose().p) - centre;
        const btScalar d2 = d.length2();
        // Adds m (d^2 I - d d^T). For m = 6 and d = (1, 0, 0) the x entry gains nothing, while y
        // and z gain 6 each.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                turned[row][column] += m * ((row == column ? d2 : btScalar(0)) - d[row] * d[column]);
        tensor = tensor + turned;
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    // Leaves the principal moments on the tensor's diagonal and their directions in axes, which
    // become the rotation of the centre-of-mass frame.
    tensor.diagonalize(axes, btScalar(1e-9), 32);
    btQuaternion rotation;
    axes.getRotation(rotation);
    // The inertia setter refuses values that are not positive, so moments that come out as zero or
    // slightly negative are raised to a tiny share of the mass.
    const btScalar floor = btScalar(1e-9) * mass;
    // The pose comes before the inertia: the moments are meant along the new frame's axes, and
    // setting them recomputes the world inertia from the body's rotation at that time.
    body.setCMassLocalPose(PxTransform(FromBt(centre), FromBt(rotation.normalized())));
    body.setMassSpaceInertiaTensor(PxVec3(std::max(tensor[0][0], floor), std::max(tensor[1][1], floor), std::max(tensor[2][2], floor)));
    return true;
}

namespace kit
{
}  // namespace kit
}  // namespace physx
