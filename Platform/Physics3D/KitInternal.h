#pragma once

// The kit's own records over Bullet. Only the kit's sources include this header.

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "Platform/Physics3D/PhysicsKit.h"

namespace physx
{
namespace kit
{
// Reports through the live foundation (nothing without one), formatted printf-style.
void Report(PxErrorCode::Enum code, const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));

// The kit's own records live in the host's memory, like Bullet's.
void* Allocate(size_t size, const char* typeName);
void Free(void* block);

template<class T, class... Args>
T* New(const char* typeName, Args&&... args)
{
    void* block = Allocate(sizeof(T), typeName);
    if (block == nullptr)
        return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}

template<class T>
void Delete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    Free(object);
}

inline btVector3 ToBt(const PxVec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const PxQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(const PxTransform& t) { return btTransform(ToBt(t.q), ToBt(t.p)); }
inline PxVec3 FromBt(const btVector3& v) { return PxVec3(v.x(), v.y(), v.z()); }
inline PxQuat FromBt(const btQuaternion& q) { return PxQuat(q.x(), q.y(), q.z(), q.w()); }
inline PxTransform FromBt(const btTransform& t) { return PxTransform(FromBt(t.getOrigin()), FromBt(t.getRotation())); }

// Removes one entry, keeping the order of the others (Bullet's own removal swaps in the last).
template<class T>
void RemoveInOrder(btAlignedObjectArray<T>& list, const T& key)
{
    const int index = list.findLinearSearch(key);
    if (index >= list.size())
        return;
    for (int i = index + 1; i < list.size(); ++i)
        list[i - 1] = list[i];
    list.pop_back();
}

class PhysicsImpl;
class SceneImpl;
class ShapeImpl;
class ClothFabricImpl;

// A cooked convex hull; shapes hold references to it.
class ConvexMeshImpl final : public PxConvexMesh
{
public:
    ConvexMeshImpl(PhysicsImpl& physics, btAlignedObjectArray<PxVec3>& vertices);
    void release() override { RemoveReference(); }
    PxU32 getNbVertices() const override { return static_cast<PxU32>(m_Vertices.size()); }
    const PxVec3* getVertices() const override { return m_Vertices.size() > 0 ? &m_Vertices[0] : nullptr; }
    PxU32 getReferenceCount() const override { return m_References; }

    void AddReference() { ++m_References; }
    void RemoveReference();
    // Frees the record whatever its references (the physics object's release).
    void Destroy();
    const btAlignedObjectArray<PxVec3>& Vertices() const { return m_Vertices; }

private:
    PhysicsImpl& m_Physics;
    btAlignedObjectArray<PxVec3> m_Vertices;
    PxU32 m_References = 1;
};

// A cooked triangle mesh with the search structure Bullet builds over it when it is read.
class TriangleMeshImpl final : public PxTriangleMesh
{
public:
    TriangleMeshImpl(PhysicsImpl& physics, btAlignedObjectArray<PxVec3>& vertices, btAlignedObjectArray<PxU32>& indices,
                     btAlignedObjectArray<PxU32>& remap);
    ~TriangleMeshImpl() override;
    void release() override { RemoveReference(); }
    PxU32 getNbVertices() const override { return static_cast<PxU32>(m_Vertices.size()); }
    const PxVec3* getVertices() const override { return &m_Vertices[0]; }
    PxU32 getNbTriangles() const override { return static_cast<PxU32>(m_Indices.size() / 3); }
    const PxU32* getTriangles() const override { return &m_Indices[0]; }
    const PxU32* getTrianglesRemap() const override { return &m_Remap[0]; }
    PxU32 getReferenceCount() const override { return m_References; }

    void AddReference() { ++m_References; }
    void RemoveReference();
    void Destroy();
    btBvhTriangleMeshShape& Bvh() { return *m_Bvh; }
    const btAlignedObjectArray<PxVec3>& Vertices() const { return m_Vertices; }
    const btAlignedObjectArray<PxU32>& Indices() const { return m_Indices; }

private:
    PhysicsImpl& m_Physics;
    btAlignedObjectArray<PxVec3> m_Vertices;
    btAlignedObjectArray<PxU32> m_Indices;
    btAlignedObjectArray<PxU32> m_Remap;
    btTriangleIndexVertexArray* m_Array = nullptr;
    btBvhTriangleMeshShape* m_Bvh = nullptr;
    PxU32 m_References = 1;
};

// Bullet shapes over a kit mesh hold a reference to it for their lifetime.
ATTRIBUTE_ALIGNED16(class) KitConvexShape : public btConvexHullShape
{
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();
    KitConvexShape(ConvexMeshImpl& mesh, const PxVec3& scale);
    ~KitConvexShape() override { m_Mesh.RemoveReference(); }
    ConvexMeshImpl& Mesh() const { return m_Mesh; }

private:
    ConvexMeshImpl& m_Mesh;
};

ATTRIBUTE_ALIGNED16(class) KitTriangleShape : public btScaledBvhTriangleMeshShape
{
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();
    KitTriangleShape(TriangleMeshImpl& mesh, const PxVec3& scale);
    ~KitTriangleShape() override { m_Mesh.RemoveReference(); }
    TriangleMeshImpl& Mesh() const { return m_Mesh; }

private:
    TriangleMeshImpl& m_Mesh;
};

class CookingImpl final : public PxCooking
{
public:
    explicit CookingImpl(const PxCookingParams& params) : m_Params(params) {}
    void release() override { Delete(this); }
    void setParams(const PxCookingParams& params) override { m_Params = params; }
    const PxCookingParams& getParams() const override { return m_Params; }
    bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream) override;
    bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) override;

private:
    PxCookingParams m_Params;
};

// Reads a cooked record of that kind; null, with one report, for a bad one.
ConvexMeshImpl* ReadConvexMesh(PhysicsImpl& physics, PxInputData& stream);
TriangleMeshImpl* ReadTriangleMesh(PhysicsImpl& physics, PxInputData& stream);

class MaterialImpl final : public PxMaterial
{
public:
    MaterialImpl(PhysicsImpl& physics, PxReal staticFriction, PxReal dynamicFriction, PxReal restitution)
        : m_Physics(physics), m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction), m_Restitution(restitution)
    {
    }
    void release() override;
    void setStaticFriction(PxReal value) override { m_StaticFriction = value; }
    PxReal getStaticFriction() const override { return m_StaticFriction; }
    void setDynamicFriction(PxReal value) override { m_DynamicFriction = value; }
    PxReal getDynamicFriction() const override { return m_DynamicFriction; }
    void setRestitution(PxReal value) override { m_Restitution = value; }
    PxReal getRestitution() const override { return m_Restitution; }
    void setFlag(PxMaterialFlag::Enum flag, bool value) override { m_Flags = value ? (m_Flags | flag) : (m_Flags & ~PxU32(flag)); }
    PxU32 getFlags() const override { return m_Flags; }
    void setFrictionCombineMode(PxCombineMode::Enum mode) override { m_FrictionCombine = mode; }
    PxCombineMode::Enum getFrictionCombineMode() const override { return m_FrictionCombine; }
    void setRestitutionCombineMode(PxCombineMode::Enum mode) override { m_RestitutionCombine = mode; }
    PxCombineMode::Enum getRestitutionCombineMode() const override { return m_RestitutionCombine; }

    // Frees the record; the physics object has already forgotten it.
    void Destroy() { Delete(this); }

private:
    PhysicsImpl& m_Physics;
    PxReal m_StaticFriction;
    PxReal m_DynamicFriction;
    PxReal m_Restitution;
    PxU32 m_Flags = 0;
    PxCombineMode::Enum m_FrictionCombine = PxCombineMode::eAVERAGE;
    PxCombineMode::Enum m_RestitutionCombine = PxCombineMode::eAVERAGE;
};

// The common part of static and dynamic actors: pose, shapes, scene membership.
class ActorCore
{
public:
    ActorCore(PhysicsImpl& physics, PxActorType::Enum type, const PxTransform& pose) : physics(physics), type(type), pose(pose) {}
    // The shapes go with the actor.
    ~ActorCore();

    // Whether the actor may change now (not while its scene steps); reports the refusal.
    bool MayChange(const char* operation) const;
    // A new pose must be finite, and the actor free to change.
    bool AcceptsPose(const PxTransform& newPose, const char* operation) const;
    // Leaves the scene and the physics object's list; false (and nothing done) while stepping.
    bool Leave(PxActor& actor);

    PhysicsImpl& physics;
    PxActorType::Enum type;
    PxTransform pose;
    SceneImpl* scene = nullptr;
    btAlignedObjectArray<ShapeImpl*> shapes;
    // Joints that hold this actor; they go with it.
    btAlignedObjectArray<class JointImpl*> joints;
};

class ShapeImpl final : public PxShape
{
public:
    ShapeImpl(ActorCore& actor, PxRigidActor& owner, btCollisionShape* shape, MaterialImpl& material, const PxTransform& localPose);
    ~ShapeImpl() override;

    PxGeometryType::Enum getGeometryType() const override { return m_Type; }
    bool getBoxGeometry(PxBoxGeometry& out) const override;
    bool getSphereGeometry(PxSphereGeometry& out) const override;
    bool getCapsuleGeometry(PxCapsuleGeometry& out) const override;
    bool getConvexMeshGeometry(PxConvexMeshGeometry& out) const override;
    bool getTriangleMeshGeometry(PxTriangleMeshGeometry& out) const override;
    bool setGeometry(const PxGeometry& geometry) override;
    PxBounds3 getWorldBounds() const override;
    void setRestOffset(PxReal offset) override { m_RestOffset = offset; }
    PxReal getRestOffset() const override { return m_RestOffset; }
    void setLocalPose(const PxTransform& pose) override;
    PxTransform getLocalPose() const override { return m_LocalPose; }
    void setSimulationFilterData(const PxFilterData& data) override { m_SimulationFilter = data; }
    PxFilterData getSimulationFilterData() const override { return m_SimulationFilter; }
    void setQueryFilterData(const PxFilterData& data) override { m_QueryFilter = data; }
    PxFilterData getQueryFilterData() const override { return m_QueryFilter; }
    void setFlag(PxShapeFlag::Enum flag, bool value) override;
    PxU32 getFlags() const override { return m_Flags; }
    void setContactOffset(PxReal offset) override;
    PxReal getContactOffset() const override { return m_ContactOffset; }
    void setMaterial(PxMaterial& material) override { m_Material = static_cast<MaterialImpl*>(&material); }
    PxMaterial* getMaterial() const override { return m_Material; }
    PxRigidActor* getActor() const override { return &m_Owner; }

    // Whether the shape takes part in pairs at all, and its attributes for the filter shader.
    bool TakesPart() const { return (m_Flags & (PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eTRIGGER_SHAPE)) != 0; }
    bool IsTrigger() const { return (m_Flags & PxShapeFlag::eTRIGGER_SHAPE) != 0; }
    // A simulation shape of a dynamic actor is a child of the actor's body.
    bool IsBodyPart() const { return m_Actor.type == PxActorType::eRIGID_DYNAMIC && !IsTrigger(); }
    PxFilterObjectAttributes Attributes() const;
    const ActorCore& Actor() const { return m_Actor; }
    MaterialImpl* Material() const { return m_Material; }
    btCollisionShape* BulletShape() const { return m_Shape; }
    // Static shapes, and trigger shapes of dynamic actors, are collision objects of their own at
    // actor pose * local pose; a trigger takes part in pairs without a contact response.
    btCollisionObject* OwnObject() const { return m_OwnObject; }
    // Makes or drops the own object as the shape's kind asks; the object must be out of the world.
    void SyncOwnObject();
    void PlaceOwnObject();
    int CollisionFlags() const;

private:
    static PxGeometryType::Enum TypeOf(const btCollisionShape& shape);

    ActorCore& m_Actor;
    PxRigidActor& m_Owner;
    btCollisionShape* m_Shape;
    btCollisionObject* m_OwnObject = nullptr;
    PxGeometryType::Enum m_Type;
    PxTransform m_LocalPose;
    PxFilterData m_SimulationFilter;
    PxFilterData m_QueryFilter;
    PxU32 m_Flags = PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eVISUALIZATION;
    PxReal m_ContactOffset = 0.02f;
    PxReal m_RestOffset = 0.0f;
    MaterialImpl* m_Material;
};

// Bullet's shape for a geometry, or null with the refusal reported.
btCollisionShape* CreateBulletShape(const PxGeometry& geometry);
// Frees a shape made by CreateBulletShape, with what it holds of a mesh.
void DestroyBulletShape(btCollisionShape* shape);

class StaticActorImpl final : public PxRigidStatic
{
public:
    StaticActorImpl(PhysicsImpl& physics, const PxTransform& pose) : m_Core(physics, PxActorType::eRIGID_STATIC, pose) {}
    ~StaticActorImpl() override;

    void release() override;
    PxActorType::Enum getType() const override { return PxActorType::eRIGID_STATIC; }
    PxScene* getScene() const override;
    PxTransform getGlobalPose() const override { return m_Core.pose; }
    void setGlobalPose(const PxTransform& pose, bool autowake) override;
    PxShape* createShape(const PxGeometry& geometry, PxMaterial& material, const PxTransform& localPose) override;
    void detachShape(PxShape& shape) override;
    PxU32 getNbShapes() const override { return static_cast<PxU32>(m_Core.shapes.size()); }
    PxU32 getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex) const override;

    ActorCore& Core() { return m_Core; }
    // Scene membership: every shape's collision object enters or leaves the world.
    void AddToWorld(btDiscreteDynamicsWorld& world);
    void RemoveFromWorld(btDiscreteDynamicsWorld& world);

private:
    ActorCore m_Core;
};

class DynamicActorImpl final : public PxRigidDynamic
{
public:
    DynamicActorImpl(PhysicsImpl& physics, const PxTransform& pose);
    ~DynamicActorImpl() override;

    void release() override;
    PxActorType::Enum getType() const override { return PxActorType::eRIGID_DYNAMIC; }
    PxScene* getScene() const override;
    PxTransform getGlobalPose() const override;
    void setGlobalPose(const PxTransform& pose, bool autowake) override;
    PxShape* createShape(const PxGeometry& geometry, PxMaterial& material, const PxTransform& localPose) override;
    void detachShape(PxShape& shape) override;
    PxU32 getNbShapes() const override { return static_cast<PxU32>(m_Core.shapes.size()); }
    PxU32 getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex) const override;

    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value) override;
    PxU32 getRigidBodyFlags() const override { return m_BodyFlags; }
    void setActorFlag(PxActorFlag::Enum flag, bool value) override;
    PxU32 getActorFlags() const override { return m_ActorFlags; }
    void setLinearDamping(PxReal damping) override;
    PxReal getLinearDamping() const override { return m_LinearDamping; }
    void setAngularDamping(PxReal damping) override;
    PxReal getAngularDamping() const override { return m_AngularDamping; }
    void setCMassLocalPose(const PxTransform& pose) override;
    PxTransform getCMassLocalPose() const override { return m_CMassPose; }
    void setKinematicTarget(const PxTransform& target) override;
    bool getKinematicTarget(PxTransform& target) const override;

    void setLinearVelocity(const PxVec3& velocity, bool autowake) override;
    PxVec3 getLinearVelocity() const override { return FromBt(m_Body->getLinearVelocity()); }
    void setAngularVelocity(const PxVec3& velocity, bool autowake) override;
    PxVec3 getAngularVelocity() const override { return FromBt(m_Body->getAngularVelocity()); }
    void setMass(PxReal mass) override;
    PxReal getMass() const override { return m_Mass; }
    void setMassSpaceInertiaTensor(const PxVec3& inertia) override;
    PxVec3 getMassSpaceInertiaTensor() const override { return m_Inertia; }
    bool isSleeping() const override { return !m_Body->isActive(); }
    void wakeUp() override { m_Body->activate(true); }
    void putToSleep() override;
    void setSleepThreshold(PxReal threshold) override;
    PxReal getSleepThreshold() const override { return m_SleepThreshold; }
    void setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations) override;
    void getSolverIterationCounts(PxU32& positionIterations, PxU32& velocityIterations) const override;

    ActorCore& Core() { return m_Core; }
    btRigidBody& Body() { return *m_Body; }
    bool IsKinematic() const { return (m_BodyFlags & PxRigidBodyFlag::eKINEMATIC) != 0; }
    // Rebuilds the body's shape after its shapes changed, leaving and re-entering the world.
    void ShapesChanged();
    void AddToWorld(btDiscreteDynamicsWorld& world);
    void RemoveFromWorld(btDiscreteDynamicsWorld& world);
    // The kit shape of a child of the body's shape (Bullet's child index), null for none.
    ShapeImpl* BodyPart(int childIndex) const;
    // Around a step: kinematic motion toward the target, damping for the step time; then the
    // target reached and the trigger objects moved with the actor.
    void BeforeStep(btScalar dt);
    void AfterStep(btDiscreteDynamicsWorld& world);
    void PlaceTriggerObjects();

private:
    // One body part at the centre of mass is the body's shape; any other set becomes a compound.
    void RebuildBodyShape();
    void ApplyMassToBody();
    void ApplyCcd();

    ActorCore m_Core;
    btRigidBody* m_Body = nullptr;
    btEmptyShape* m_EmptyShape = nullptr;
    btCompoundShape* m_Compound = nullptr;
    btAlignedObjectArray<ShapeImpl*> m_Parts;
    PxTransform m_CMassPose;
    bool m_CMassAtOrigin = true;
    PxTransform m_Target;
    bool m_HasTarget = false;
    bool m_KinematicMoving = false;
    PxU32 m_BodyFlags = 0;
    PxU32 m_ActorFlags = 0;
    PxReal m_LinearDamping = 0.0f;
    PxReal m_AngularDamping = 0.05f;
    PxReal m_Mass = 1.0f;
    PxVec3 m_Inertia = PxVec3(1.0f, 1.0f, 1.0f);
    PxReal m_SleepThreshold = 0.005f;
    PxU32 m_PositionIterations = 4;
    PxU32 m_VelocityIterations = 1;
};

ActorCore& CoreOf(PxActor& actor);

class JointImpl;

class ConstraintImpl final : public PxConstraint
{
public:
    explicit ConstraintImpl(JointImpl& joint) : m_Joint(joint) {}
    void getForce(PxVec3& linear, PxVec3& angular) const override;
    PxU32 getFlags() const override;
    PxJoint* getJoint() const override;

private:
    JointImpl& m_Joint;
};

class JointImpl final : public PxJoint
{
public:
    JointImpl(PhysicsImpl& physics, PxRigidActor* actor0, const PxTransform& frame0, PxRigidActor* actor1, const PxTransform& frame1);
    ~JointImpl() override;
    void release() override;
    void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const override
    {
        actor0 = m_Actors[0];
        actor1 = m_Actors[1];
    }
    void setBreakForce(PxReal force, PxReal torque) override;
    void getBreakForce(PxReal& force, PxReal& torque) const override
    {
        force = m_BreakForce;
        torque = m_BreakTorque;
    }
    PxConstraint* getConstraint() const override { return const_cast<ConstraintImpl*>(&m_Constraint); }

    bool IsBroken() const { return m_Broken; }
    const PxVec3& Force() const { return m_Force; }
    const PxVec3& Torque() const { return m_Torque; }
    // Into and out of the world of the actors' scene (nothing while an actor is not in one).
    void Attach();
    void Detach();
    // After a step: reads what the joint applied and breaks it past a threshold; true on a break.
    bool CheckBreak(btScalar dt);
    // An actor goes: the joint lets go of it and can hold nothing any more.
    void ForgetActor(PxRigidActor* actor);

private:
    void Rebuild(SceneImpl& scene);

    PhysicsImpl& m_Physics;
    PxRigidActor* m_Actors[2];
    PxTransform m_Frames[2];
    btTypedConstraint* m_Bullet = nullptr;
    btJointFeedback m_Feedback;
    SceneImpl* m_InWorld = nullptr;
    ConstraintImpl m_Constraint;
    PxReal m_BreakForce = 3.4028235e38f;
    PxReal m_BreakTorque = 3.4028235e38f;
    PxVec3 m_Force;
    PxVec3 m_Torque;
    bool m_Broken = false;
};

// The pair cache that runs the scene's filter shader once per new pair; the pair keeps the
// shader's pair flags for the contact reports.
ATTRIBUTE_ALIGNED16(class) PairFilterCache : public btHashedOverlappingPairCache
{
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();
    explicit PairFilterCache(PxSimulationFilterShader shader) : m_Shader(shader) {}
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    static PxPairFlags PairFlagsOf(const btBroadphasePair& pair) { return static_cast<PxPairFlags>(pair.m_internalTmpValue); }

private:
    PxSimulationFilterShader m_Shader;
};

class SceneImpl;

// The task that runs one Bullet step; its continuation is the caller's completion task.
class StepTask final : public PxLightCpuTask
{
public:
    explicit StepTask(SceneImpl& scene) : m_Scene(scene) {}
    void run() override;
    const char* getName() const override { return "Simulation Step"; }
    void release() override;

private:
    SceneImpl& m_Scene;
};

class SceneImpl final : public PxScene
{
public:
    SceneImpl(PhysicsImpl& physics, const PxSceneDesc& desc);
    ~SceneImpl() override;

    void release() override;
    PxPhysics& getPhysics() override;
    void setGravity(const PxVec3& gravity) override;
    PxVec3 getGravity() const override { return m_Gravity; }
    void setBounceThresholdVelocity(PxReal velocity) override;
    PxReal getBounceThresholdVelocity() const override { return m_BounceThreshold; }
    void setSimulationEventCallback(PxSimulationEventCallback* callback, PxU32 client) override;
    PxSimulationEventCallback* getSimulationEventCallback(PxU32 client) const override { return client == 0 ? m_EventCallback : nullptr; }
    PxU32 getFlags() const override { return m_Flags; }
    PxTaskManager* getTaskManager() const override { return const_cast<PxTaskManager*>(&m_TaskManager); }
    PxCpuDispatcher* getCpuDispatcher() const override { return m_TaskManager.getCpuDispatcher(); }

    void addActor(PxActor& actor) override;
    void removeActor(PxActor& actor, bool wakeOnLostTouch) override;
    PxU32 getNbActors(PxU32 types) const override;
    PxU32 getActors(PxU32 types, PxActor** buffer, PxU32 bufferSize, PxU32 startIndex) const override;

    bool simulate(PxReal elapsedTime, PxBaseTask* completionTask, void* scratchMemBlock, PxU32 scratchMemBlockSize,
                  bool controlSimulation) override;
    bool checkResults(bool block) override;
    bool fetchResults(bool block, PxU32* errorState) override;

    bool raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall, PxHitFlags hitFlags,
                 const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall, const void* cache) const override;
    bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall, const PxQueryFilterData& filterData,
                 PxQueryFilterCallback* filterCall) const override;
    bool sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance, PxSweepCallback& hitCall,
               PxHitFlags hitFlags, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const override;
    PxBatchQuery* createBatchQuery(const PxBatchQueryDesc& desc) override;

    btDiscreteDynamicsWorld& World() { return *m_World; }
    // A shape or an actor leaves the scene: its touching pairs are reported lost at the next
    // results, marked removed.
    void ShapeGone(ShapeImpl* shape, bool actorGone);
    void JointAdded(JointImpl* joint) { m_Joints.push_back(joint); }
    // What joints to the world hold on to: a body of no mass outside the world.
    btRigidBody& FixedBody() { return *m_FixedBody; }
    void JointGone(JointImpl* joint) { RemoveInOrder(m_Joints, joint); }
    const btDbvtBroadphase& Broadphase() const { return *m_Broadphase; }
    bool StepRunning() const { return m_StepPending; }
    // Run by the step task on whichever thread runs it.
    void RunStep();
    void MarkStepDone() { m_StepDone.store(true, std::memory_order_release); }
    // Whether the caller may change the world now; reports the refusal when not.
    bool CheckNotStepping(const char* operation) const;

private:
    void WaitForStep();
    void RemoveAllActors();
    // After a step, on the thread that fetches: the touching pairs compared with the last step's,
    // the broken joints, and the callbacks.
    void ReportStep();
    struct Touch;
    void SendTouchEvents(Touch& touch, PxPairFlags events, const btPersistentManifold* manifold);

    PhysicsImpl& m_Physics;
    PxTaskManager m_TaskManager;
    StepTask m_StepTask;
    btDefaultCollisionConfiguration* m_Configuration = nullptr;
    btCollisionDispatcher* m_Dispatcher = nullptr;
    PairFilterCache* m_PairCache = nullptr;
    btDbvtBroadphase* m_Broadphase = nullptr;
    btSequentialImpulseConstraintSolver* m_Solver = nullptr;
    btDiscreteDynamicsWorld* m_World = nullptr;
    btAlignedObjectArray<PxActor*> m_Actors;
    PxSimulationEventCallback* m_EventCallback = nullptr;
    PxVec3 m_Gravity;
    PxReal m_BounceThreshold;
    PxU32 m_Flags;
    btAlignedObjectArray<JointImpl*> m_Joints;
    btAlignedObjectArray<JointImpl*> m_Broken;
    btEmptyShape* m_FixedShape = nullptr;
    btRigidBody* m_FixedBody = nullptr;
    // Touching pairs by their two shapes (the lower address first).
    struct PairKey
    {
        const void* a;
        const void* b;
        unsigned int getHash() const
        {
            const uintptr_t x = reinterpret_cast<uintptr_t>(a) * 0x9E3779B97F4A7C15ull ^ (reinterpret_cast<uintptr_t>(b) + 0x632BE59BD9B4E019ull);
            return static_cast<unsigned int>(x ^ (x >> 32));
        }
        bool equals(const PairKey& other) const { return a == other.a && b == other.b; }
    };
    struct Touch
    {
        ShapeImpl* shapes[2];
        PxRigidActor* actors[2];
        PxPairFlags pairFlags;
        PxU16 removed;     // eREMOVED_SHAPE_0/1
        PxU16 actorGone;   // eREMOVED_ACTOR_0/1
        PxU32 seen;        // the step that last saw it touch
        int triggerSide;   // the trigger shape of a trigger pair, -1 for a contact pair
    };
    btHashMap<PairKey, int> m_TouchIndex;
    btAlignedObjectArray<Touch> m_Touches;
    btAlignedObjectArray<Touch> m_Gone;
    btAlignedObjectArray<PxContactPairPoint> m_Points;
    PxU32 m_StepCount = 0;
    PxReal m_StepTime = 0.0f;
    bool m_StepPending = false;
    std::atomic<bool> m_StepDone{false};
};

class PhysicsImpl final : public PxPhysics
{
public:
    PhysicsImpl(PxFoundation& foundation, const PxTolerancesScale& scale);
    ~PhysicsImpl() override;

    void release() override;
    PxFoundation& getFoundation() override { return m_Foundation; }
    const PxTolerancesScale& getTolerancesScale() const override { return m_Scale; }
    PxScene* createScene(const PxSceneDesc& desc) override;
    PxRigidStatic* createRigidStatic(const PxTransform& pose) override;
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose) override;
    PxMaterial* createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution) override;
    PxU32 getNbMaterials() const override { return static_cast<PxU32>(m_Materials.size()); }
    PxU32 getMaterials(PxMaterial** buffer, PxU32 bufferSize, PxU32 startIndex) const override;
    PxConvexMesh* createConvexMesh(PxInputData& stream) override;
    PxTriangleMesh* createTriangleMesh(PxInputData& stream) override;
    PxU32 getNbConvexMeshes() const override { return static_cast<PxU32>(m_ConvexMeshes.size()); }
    PxU32 getNbTriangleMeshes() const override { return static_cast<PxU32>(m_TriangleMeshes.size()); }
    PxCloth* createCloth(const PxTransform& globalPose, PxClothFabric& fabric, const PxClothParticle* particles, PxU32 flags) override;

    // The objects forget their records when released one by one.
    void Forget(ConvexMeshImpl* mesh) { RemoveInOrder(m_ConvexMeshes, mesh); }
    void Forget(TriangleMeshImpl* mesh) { RemoveInOrder(m_TriangleMeshes, mesh); }
    void Forget(MaterialImpl* material) { RemoveInOrder(m_Materials, material); }
    void Forget(SceneImpl* scene) { RemoveInOrder(m_Scenes, scene); }
    void Forget(PxActor* actor) { RemoveInOrder(m_Actors, actor); }
    void Remember(JointImpl* joint) { m_Joints.push_back(joint); }
    void Forget(JointImpl* joint) { RemoveInOrder(m_Joints, joint); }
    void Forget(ClothFabricImpl* fabric) { RemoveInOrder(m_Fabrics, fabric); }
    void Track(ClothFabricImpl* fabric) { m_Fabrics.push_back(fabric); }

private:
    template<class Impl>
    Impl* CreateActor(const PxTransform& pose, const char* typeName);

    PxFoundation& m_Foundation;
    PxTolerancesScale m_Scale;
    btAlignedObjectArray<MaterialImpl*> m_Materials;
    btAlignedObjectArray<ConvexMeshImpl*> m_ConvexMeshes;
    btAlignedObjectArray<TriangleMeshImpl*> m_TriangleMeshes;
    btAlignedObjectArray<SceneImpl*> m_Scenes;
    btAlignedObjectArray<PxActor*> m_Actors;
    btAlignedObjectArray<JointImpl*> m_Joints;
    btAlignedObjectArray<ClothFabricImpl*> m_Fabrics;
};

// Cloth actors (KitCloth.cpp): their core, their step in a scene, and a fabric freed with the
// physics object whatever its references.
ActorCore& ClothCoreOf(PxActor& actor);
void StepCloth(PxActor& actor, PxReal dt, const PxVec3& gravity);
void DestroyFabric(ClothFabricImpl* fabric);

// Copies up to bufferSize entries of a list from startIndex; answers how many were written.
template<class Out, class In>
PxU32 CopyOut(const btAlignedObjectArray<In>& list, Out** buffer, PxU32 bufferSize, PxU32 startIndex)
{
    PxU32 written = 0;
    for (int i = static_cast<int>(startIndex); i < list.size() && written < bufferSize; ++i)
        buffer[written++] = list[i];
    return written;
}
}  // namespace kit
}  // namespace physx
