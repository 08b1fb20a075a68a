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

bool IsPositiveFinite(PxReal v)
{
    return std::isfinite(v) && v > 0.0f;
}

// A mesh scale with a zero axis flattens the mesh to nothing.
bool IsUsableScale(const PxVec3& s)
{
    return s.isFinite() && s.x != 0.0f && s.y != 0.0f && s.z != 0.0f;
}

// Mass-normalised kinetic energy e = v^2 / 2 as Bullet's linear and angular speed thresholds.
btScalar SleepSpeedFor(PxReal threshold)
{
    return std::sqrt(2.0f * std::max(threshold, 0.0f));
}
}  // namespace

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
            if (!IsPositiveFinite(c.radius) || !std::isfinite(c.halfHeight) || c.halfHeight < 0.0f)
                break;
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
    m_Shape->setUserPointer(this);
    m_Type = TypeOf(*m_Shape);
    if (actor.type == PxActorType::eRIGID_STATIC)
    {
        m_StaticObject = new btCollisionObject();
        m_StaticObject->setCollisionShape(m_Shape);
        m_StaticObject->setUserPointer(this);
        m_StaticObject->setCollisionFlags(CollisionFlags());
        PlaceStaticObject();
    }
}

ShapeImpl::~ShapeImpl()
{
    delete m_StaticObject;
    DestroyBulletShape(m_Shape);
}

bool ShapeImpl::getBoxGeometry(PxBoxGeometry& out) const
{
    if (m_Type != PxGeometryType::eBOX)
        return false;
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
    if (m_StaticObject != nullptr)
    {
        // Out of the world and in again, so that no pair keeps an algorithm made for the old shape.
        const bool inWorld = m_Actor.scene != nullptr && m_StaticObject->getBroadphaseHandle() != nullptr;
        if (inWorld)
            m_Actor.scene->World().removeCollisionObject(m_StaticObject);
        m_StaticObject->setCollisionShape(m_Shape);
        if (inWorld)
            m_Actor.scene->World().addCollisionObject(m_StaticObject, 1, -1);
    }
    else
    {
        static_cast<DynamicActorImpl&>(m_Owner).ShapesChanged();
    }
    DestroyBulletShape(old);
    return true;
}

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
    m_LocalPose = pose;
    if (m_StaticObject != nullptr)
        PlaceStaticObject();
    else
        static_cast<DynamicActorImpl&>(m_Owner).ShapesChanged();
}

void ShapeImpl::setFlag(PxShapeFlag::Enum flag, bool value)
{
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~PxU32(flag));
    if (m_StaticObject != nullptr)
        m_StaticObject->setCollisionFlags(CollisionFlags());
}

void ShapeImpl::setContactOffset(PxReal offset)
{
    if (!IsPositiveFinite(offset))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxShape::setContactOffset: the offset must be positive");
        return;
    }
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

int ShapeImpl::CollisionFlags() const
{
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (m_Actor.type == PxActorType::eRIGID_STATIC)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (m_Flags & PxShapeFlag::eTRIGGER_SHAPE)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    return flags;
}

void ShapeImpl::PlaceStaticObject()
{
    m_StaticObject->setWorldTransform(ToBt(m_Actor.pose) * ToBt(m_LocalPose));
    if (m_Actor.scene != nullptr && m_StaticObject->getBroadphaseHandle() != nullptr)
        m_Actor.scene->World().updateSingleAabb(m_StaticObject);
}

ActorCore& CoreOf(PxActor& actor)
{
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
    if (!core.MayChange("createShape"))
        return nullptr;
    btCollisionShape* shape = CreateBulletShape(geometry);
    if (shape == nullptr)
        return nullptr;
    ShapeImpl* record = New<ShapeImpl>("PxShape", core, owner, shape, static_cast<MaterialImpl&>(material), localPose);
    if (record == nullptr)
    {
        DestroyBulletShape(shape);
        return nullptr;
    }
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
    for (int i = 0; i < shapes.size(); ++i)
        Delete(shapes[i]);
}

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

bool ActorCore::Leave(PxActor& actor)
{
    if (!MayChange("PxActor::release"))
        return false;
    // Through the scene, so that its list stays right.
    if (scene != nullptr)
        scene->removeActor(actor, false);
    physics.Forget(&actor);
    return true;
}

// ---------------------------------------------------------------------------------------------
StaticActorImpl::~StaticActorImpl() = default;

void StaticActorImpl::release()
{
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
    m_Core.pose = pose;
    for (int i = 0; i < m_Core.shapes.size(); ++i)
        m_Core.shapes[i]->PlaceStaticObject();
}

PxShape* StaticActorImpl::createShape(const PxGeometry& geometry, PxMaterial& material, const PxTransform& localPose)
{
    ShapeImpl* shape = MakeKitShape(m_Core, *this, geometry, material, localPose);
    if (shape != nullptr && m_Core.scene != nullptr)
        m_Core.scene->World().addCollisionObject(shape->StaticObject(), 1, -1);
    return shape;
}

void StaticActorImpl::detachShape(PxShape& shape)
{
    ShapeImpl* record = static_cast<ShapeImpl*>(&shape);
    if (m_Core.shapes.findLinearSearch(record) >= m_Core.shapes.size())
        return;
    if (!m_Core.MayChange("PxRigidActor::detachShape"))
        return;
    if (m_Core.scene != nullptr)
        m_Core.scene->World().removeCollisionObject(record->StaticObject());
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
        m_Core.shapes[i]->PlaceStaticObject();
        world.addCollisionObject(m_Core.shapes[i]->StaticObject(), 1, -1);
    }
}

void StaticActorImpl::RemoveFromWorld(btDiscreteDynamicsWorld& world)
{
    for (int i = 0; i < m_Core.shapes.size(); ++i)
        world.removeCollisionObject(m_Core.shapes[i]->StaticObject());
}

// ---------------------------------------------------------------------------------------------
DynamicActorImpl::DynamicActorImpl(PhysicsImpl& physics, const PxTransform& pose) : m_Core(physics, PxActorType::eRIGID_DYNAMIC, pose)
{
    m_EmptyShape = new btEmptyShape();
    btRigidBody::btRigidBodyConstructionInfo info(m_Mass, nullptr, m_EmptyShape, ToBt(m_Inertia));
    info.m_startWorldTransform = ToBt(pose);
    info.m_linearSleepingThreshold = SleepSpeedFor(m_SleepThreshold);
    info.m_angularSleepingThreshold = SleepSpeedFor(m_SleepThreshold);
    m_Body = new btRigidBody(info);
    m_Body->setUserPointer(nullptr);
    m_Body->setCollisionFlags(btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

DynamicActorImpl::~DynamicActorImpl()
{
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

PxTransform DynamicActorImpl::getGlobalPose() const
{
    return FromBt(m_Body->getWorldTransform());
}

void DynamicActorImpl::setGlobalPose(const PxTransform& pose, bool autowake)
{
    if (!m_Core.AcceptsPose(pose, "PxRigidActor::setGlobalPose"))
        return;
    m_Core.pose = pose;
    const btTransform t = ToBt(pose);
    m_Body->setWorldTransform(t);
    m_Body->setInterpolationWorldTransform(t);
    if (m_Core.scene != nullptr && m_Body->getBroadphaseHandle() != nullptr)
        m_Core.scene->World().updateSingleAabb(m_Body);
    if (autowake)
        m_Body->activate(true);
}

void DynamicActorImpl::RebuildBodyShape()
{
    btCompoundShape* old = m_Compound;
    m_Compound = nullptr;
    btCollisionShape* shape = m_EmptyShape;
    const int count = m_Core.shapes.size();
    if (count == 1 && ToBt(m_Core.shapes[0]->getLocalPose()) == btTransform::getIdentity())
        shape = m_Core.shapes[0]->BulletShape();
    else if (count > 0)
    {
        m_Compound = new btCompoundShape(false, count);
        for (int i = 0; i < count; ++i)
            m_Compound->addChildShape(ToBt(m_Core.shapes[i]->getLocalPose()), m_Core.shapes[i]->BulletShape());
        shape = m_Compound;
    }
    // Pairs are filtered by the body's first shape until bodies filter shape by shape.
    ShapeImpl* filterShape = count > 0 ? m_Core.shapes[0] : nullptr;
    m_Body->setUserPointer(filterShape);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (filterShape != nullptr && (filterShape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE))
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    m_Body->setCollisionFlags(flags);
    m_Body->setCollisionShape(shape);
    delete old;
}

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
    RemoveInOrder(m_Core.shapes, record);
    ShapesChanged();
    Delete(record);
}

PxU32 DynamicActorImpl::getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex) const
{
    return ShapesOf(m_Core, buffer, bufferSize, startIndex);
}

void DynamicActorImpl::setLinearVelocity(const PxVec3& velocity, bool autowake)
{
    if (!velocity.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxRigidDynamic::setLinearVelocity: the velocity is not finite");
        return;
    }
    m_Body->setLinearVelocity(ToBt(velocity));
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
    m_Body->setMassProps(m_Mass, ToBt(m_Inertia));
    m_Body->updateInertiaTensor();
}

void DynamicActorImpl::setMassSpaceInertiaTensor(const PxVec3& inertia)
{
    if (!IsPositiveFinite(inertia.x) || !IsPositiveFinite(inertia.y) || !IsPositiveFinite(inertia.z))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxRigidDynamic::setMassSpaceInertiaTensor: the inertia must be positive");
        return;
    }
    m_Inertia = inertia;
    m_Body->setMassProps(m_Mass, ToBt(m_Inertia));
    m_Body->updateInertiaTensor();
}

void DynamicActorImpl::putToSleep()
{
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
    m_Body->setSleepingThresholds(SleepSpeedFor(threshold), SleepSpeedFor(threshold));
}

void DynamicActorImpl::setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations)
{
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
}

void DynamicActorImpl::RemoveFromWorld(btDiscreteDynamicsWorld& world)
{
    world.removeRigidBody(m_Body);
}
}  // namespace kit
}  // namespace physx
