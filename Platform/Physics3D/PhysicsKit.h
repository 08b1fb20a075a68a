#pragma once

// The 3D physics kit: foundation, physics object, scenes, static and dynamic actors with their
// shapes and materials, the pair filter, and stepping through the host's CPU dispatcher. It runs
// on Bullet, whose headers stay inside this module; the host sees only these interfaces.
//
// While a foundation lives, every Bullet allocation of the process goes through the foundation's
// allocator callback, so Bullet objects made outside the kit (a comparison world) must be created
// and destroyed inside that lifetime. One foundation exists at a time.

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace physx
{
typedef uint8_t PxU8;
typedef uint16_t PxU16;
typedef uint32_t PxU32;
typedef int32_t PxI32;
typedef float PxReal;

// The interface version hosts create the foundation and physics object with.
constexpr PxU32 PX_PHYSICS_VERSION = 0x03030100;

struct PxVec3
{
    PxReal x = 0.0f, y = 0.0f, z = 0.0f;
    PxVec3() = default;
    PxVec3(PxReal ax, PxReal ay, PxReal az) : x(ax), y(ay), z(az) {}
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

struct PxQuat
{
    PxReal x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    PxQuat() = default;
    PxQuat(PxReal ax, PxReal ay, PxReal az, PxReal aw) : x(ax), y(ay), z(az), w(aw) {}
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
};

struct PxTransform
{
    PxQuat q;
    PxVec3 p;
    PxTransform() = default;
    explicit PxTransform(const PxVec3& position) : p(position) {}
    PxTransform(const PxVec3& position, const PxQuat& rotation) : q(rotation), p(position) {}
    bool isFinite() const { return q.isFinite() && p.isFinite(); }
};

// Error codes: one bit each, filtered by the foundation's error level.
namespace PxErrorCode
{
enum Enum : PxU32
{
    eNO_ERROR = 0,
    eDEBUG_INFO = 1,
    eDEBUG_WARNING = 2,
    eINVALID_PARAMETER = 4,
    eINVALID_OPERATION = 8,
    eOUT_OF_MEMORY = 16,
    eINTERNAL_ERROR = 32,
    eABORT = 64,
    ePERF_WARNING = 128,
    eMASK_ALL = 0xFFFFFFFFu,
};
}

// The host's memory: blocks of at least 16-byte alignment. Called from any thread that runs a step.
class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() {}
    virtual void* allocate(size_t size, const char* typeName, const char* filename, int line) = 0;
    virtual void deallocate(void* ptr) = 0;
};

// The host's sink of the kit's reports (refusals, failed allocations). Called from any thread.
class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() {}
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

class PxFoundation
{
public:
    virtual void release() = 0;
    virtual PxAllocatorCallback& getAllocatorCallback() = 0;
    virtual PxErrorCallback& getErrorCallback() = 0;
    // Codes whose bit is clear are dropped before they reach the error callback.
    virtual void setErrorLevel(PxU32 mask) = 0;
    virtual PxU32 getErrorLevel() const = 0;
    // Hands a report to the error callback when its code passes the error level.
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;

protected:
    virtual ~PxFoundation() {}
};

// Null for another version, while a foundation exists, or when the test seam refuses.
PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator, PxErrorCallback& errorCallback);
PxFoundation* PxGetFoundation();

// ---------------------------------------------------------------------------------------------
// Tasks. A task runs when its reference count drops to 0: the task manager then hands it to the
// scene's CPU dispatcher, which runs it and then releases it (release passes one reference on to
// the continuation).
class PxTaskManager;

class PxBaseTask
{
public:
    virtual ~PxBaseTask() {}
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual PxI32 getReference() const = 0;
    virtual void release() = 0;
    PxTaskManager* getTaskManager() const { return mTm; }

protected:
    PxTaskManager* mTm = nullptr;
};

class PxLightCpuTask : public PxBaseTask
{
public:
    ~PxLightCpuTask() override { mTm = nullptr; }
    // One reference held by the caller; the continuation (if any) gains one until this task is released.
    void setContinuation(PxTaskManager& tm, PxBaseTask* continuation);
    PxBaseTask* getContinuation() const { return mCont.load(std::memory_order_acquire); }
    void addReference() override;
    void removeReference() override;
    PxI32 getReference() const override { return mRefCount.load(std::memory_order_acquire); }
    void release() override;

protected:
    // Atomic: a task that signals its end from run() is prepared again by its owner while the
    // finishing thread may still be in release().
    std::atomic<PxBaseTask*> mCont{nullptr};
    std::atomic<PxI32> mRefCount{0};
};

class PxCpuDispatcher
{
public:
    virtual ~PxCpuDispatcher() {}
    // Runs the task (run, then release) on some thread.
    virtual void submitTask(PxBaseTask& task) = 0;
    virtual PxU32 getWorkerCount() const = 0;
};

class PxTaskManager
{
public:
    // Without a dispatcher a task runs on the thread that submits it.
    explicit PxTaskManager(PxCpuDispatcher* dispatcher) : mDispatcher(dispatcher) {}
    PxCpuDispatcher* getCpuDispatcher() const { return mDispatcher; }
    void submit(PxBaseTask& task);

private:
    PxCpuDispatcher* mDispatcher;
};

// ---------------------------------------------------------------------------------------------
// Byte streams the kit cooks into and reads cooked meshes from; the host implements them.
class PxOutputStream
{
public:
    virtual ~PxOutputStream() {}
    // Answers how many bytes were taken.
    virtual PxU32 write(const void* src, PxU32 count) = 0;
};

class PxInputStream
{
public:
    virtual ~PxInputStream() {}
    // Answers how many bytes were copied; fewer than asked at the stream's end.
    virtual PxU32 read(void* dest, PxU32 count) = 0;
};

// An input stream that knows how many bytes it holds, so that a reader can check a record's
// counts against the bytes left before allocating.
class PxInputData : public PxInputStream
{
public:
    virtual PxU32 getLength() const = 0;
    virtual PxU32 tell() const = 0;
};

// ---------------------------------------------------------------------------------------------
struct PxTolerancesScale
{
    PxReal length = 1.0f;
    PxReal mass = 1000.0f;
    PxReal speed = 10.0f;
};

namespace PxGeometryType
{
enum Enum : PxI32
{
    eSPHERE = 0,
    ePLANE = 1,
    eCAPSULE = 2,
    eBOX = 3,
    eCONVEXMESH = 4,
    eTRIANGLEMESH = 5,
    eHEIGHTFIELD = 6,
    eINVALID = -1,
};
}

class PxGeometry
{
public:
    PxGeometryType::Enum getType() const { return mType; }

protected:
    explicit PxGeometry(PxGeometryType::Enum type) : mType(type) {}
    PxGeometryType::Enum mType;
};

class PxBoxGeometry : public PxGeometry
{
public:
    explicit PxBoxGeometry(const PxVec3& extents = PxVec3()) : PxGeometry(PxGeometryType::eBOX), halfExtents(extents) {}
    PxVec3 halfExtents;
};

class PxSphereGeometry : public PxGeometry
{
public:
    explicit PxSphereGeometry(PxReal r = 0.0f) : PxGeometry(PxGeometryType::eSPHERE), radius(r) {}
    PxReal radius;
};

// Along the x axis: two hemispheres of the radius, their centres halfHeight from the origin.
class PxCapsuleGeometry : public PxGeometry
{
public:
    PxCapsuleGeometry(PxReal r = 0.0f, PxReal h = 0.0f) : PxGeometry(PxGeometryType::eCAPSULE), radius(r), halfHeight(h) {}
    PxReal radius;
    PxReal halfHeight;
};

// ---------------------------------------------------------------------------------------------
// Collision meshes. A mesh is shared by the shapes made from it: release drops the creator's
// reference, and the mesh goes when its last shape has gone too.
class PxConvexMesh
{
public:
    virtual void release() = 0;
    virtual PxU32 getNbVertices() const = 0;
    // The hull's vertices (at most 256).
    virtual const PxVec3* getVertices() const = 0;
    virtual PxU32 getReferenceCount() const = 0;

protected:
    virtual ~PxConvexMesh() {}
};

class PxTriangleMesh
{
public:
    virtual void release() = 0;
    virtual PxU32 getNbVertices() const = 0;
    virtual const PxVec3* getVertices() const = 0;
    virtual PxU32 getNbTriangles() const = 0;
    // Three 32-bit indices per triangle.
    virtual const PxU32* getTriangles() const = 0;
    // For each triangle the index it had in the description it was cooked from.
    virtual const PxU32* getTrianglesRemap() const = 0;
    virtual PxU32 getReferenceCount() const = 0;

protected:
    virtual ~PxTriangleMesh() {}
};

// A mesh's scale in the shape; only the identity rotation is supported.
struct PxMeshScale
{
    PxVec3 scale = PxVec3(1.0f, 1.0f, 1.0f);
    PxQuat rotation;
    PxMeshScale() = default;
    PxMeshScale(const PxVec3& s, const PxQuat& r) : scale(s), rotation(r) {}
};

class PxConvexMeshGeometry : public PxGeometry
{
public:
    explicit PxConvexMeshGeometry(PxConvexMesh* mesh = nullptr, const PxMeshScale& meshScale = PxMeshScale())
        : PxGeometry(PxGeometryType::eCONVEXMESH), scale(meshScale), convexMesh(mesh)
    {
    }
    PxMeshScale scale;
    PxConvexMesh* convexMesh;
};

class PxTriangleMeshGeometry : public PxGeometry
{
public:
    explicit PxTriangleMeshGeometry(PxTriangleMesh* mesh = nullptr, const PxMeshScale& meshScale = PxMeshScale())
        : PxGeometry(PxGeometryType::eTRIANGLEMESH), scale(meshScale), triangleMesh(mesh)
    {
    }
    PxMeshScale scale;
    PxTriangleMesh* triangleMesh;
};

// Strided arrays handed to the cooking.
struct PxBoundedData
{
    PxU32 count = 0;
    PxU32 stride = 0;
    const void* data = nullptr;
};

namespace PxConvexFlag
{
enum Enum : PxU32
{
    eCOMPUTE_CONVEX = 1,
};
}

// Points only: the cooking computes the hull (eCOMPUTE_CONVEX) of at most vertexLimit vertices.
class PxConvexMeshDesc
{
public:
    PxBoundedData points;
    PxBoundedData polygons;
    PxBoundedData indices;
    PxU32 flags = 0;
    PxU16 vertexLimit = 256;
};

namespace PxMeshFlag
{
enum Enum : PxU32
{
    eFLIPNORMALS = 1,
    e16_BIT_INDICES = 2,
};
}

class PxTriangleMeshDesc
{
public:
    PxBoundedData points;
    // count is the triangle count; three indices of 16 or 32 bits per triangle.
    PxBoundedData triangles;
    PxBoundedData materialIndices;
    PxU32 flags = 0;
    PxReal convexEdgeThreshold = 0.001f;
};

// The cooked form is the same for every target; the platform is only recorded.
namespace PxPlatform
{
enum Enum : PxU32
{
    ePC = 0,
    eARM = 1,
};
}

struct PxCookingParams
{
    explicit PxCookingParams(const PxTolerancesScale& s) : scale(s) {}
    PxPlatform::Enum targetPlatform = PxPlatform::ePC;
    PxTolerancesScale scale;
};

// Cooks mesh descriptions into the kit's own versioned record, which createConvexMesh and
// createTriangleMesh read back (the search structure is rebuilt on reading, never stored).
class PxCooking
{
public:
    virtual void release() = 0;
    virtual void setParams(const PxCookingParams& params) = 0;
    virtual const PxCookingParams& getParams() const = 0;
    // False, with a report, for a description that cannot be cooked.
    virtual bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream) = 0;
    virtual bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) = 0;

protected:
    virtual ~PxCooking() {}
};

// Null for another version or without the foundation given.
PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params);

// ---------------------------------------------------------------------------------------------
// How two materials' values combine at a contact: the larger mode of the two wins.
namespace PxCombineMode
{
enum Enum : PxU32
{
    eAVERAGE = 0,
    eMIN = 1,
    eMULTIPLY = 2,
    eMAX = 3,
};
}

namespace PxMaterialFlag
{
enum Enum : PxU32
{
    eDISABLE_FRICTION = 1,
    eDISABLE_STRONG_FRICTION = 2,
};
}

// Static friction holds contacts that do not slide; dynamic friction acts on sliding ones.
class PxMaterial
{
public:
    virtual void release() = 0;
    virtual void setStaticFriction(PxReal value) = 0;
    virtual PxReal getStaticFriction() const = 0;
    virtual void setDynamicFriction(PxReal value) = 0;
    virtual PxReal getDynamicFriction() const = 0;
    virtual void setRestitution(PxReal value) = 0;
    virtual PxReal getRestitution() const = 0;
    virtual void setFlag(PxMaterialFlag::Enum flag, bool value) = 0;
    virtual PxU32 getFlags() const = 0;
    virtual void setFrictionCombineMode(PxCombineMode::Enum mode) = 0;
    virtual PxCombineMode::Enum getFrictionCombineMode() const = 0;
    virtual void setRestitutionCombineMode(PxCombineMode::Enum mode) = 0;
    virtual PxCombineMode::Enum getRestitutionCombineMode() const = 0;

    void* userData = nullptr;

protected:
    virtual ~PxMaterial() {}
};

// ---------------------------------------------------------------------------------------------
// Pair filtering. Every shape carries two records of four words (simulation and scene queries);
// the scene's filter shader decides each new pair of shapes from their attributes and records.
struct PxFilterData
{
    PxU32 word0 = 0, word1 = 0, word2 = 0, word3 = 0;
    PxFilterData() = default;
    PxFilterData(PxU32 w0, PxU32 w1, PxU32 w2, PxU32 w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}
};

typedef PxU32 PxFilterObjectAttributes;

namespace PxFilterObjectType
{
enum Enum : PxU32
{
    eRIGID_STATIC = 0,
    eRIGID_DYNAMIC = 1,
};
}

namespace PxFilterObjectFlag
{
enum Enum : PxU32
{
    eKINEMATIC = 0x10,
    eTRIGGER = 0x20,
};
}

// A result with eKILL or eSUPPRESS drops the pair: its shapes never touch.
namespace PxFilterFlag
{
enum Enum : PxU16
{
    eDEFAULT = 0,
    eKILL = 1,
    eSUPPRESS = 2,
    eCALLBACK = 4,
};
}
typedef PxU16 PxFilterFlags;

namespace PxPairFlag
{
enum Enum : PxU32
{
    eSOLVE_CONTACT = 0x1,
    eMODIFY_CONTACTS = 0x2,
    eNOTIFY_TOUCH_FOUND = 0x4,
    eNOTIFY_TOUCH_PERSISTS = 0x8,
    eNOTIFY_TOUCH_LOST = 0x10,
    eNOTIFY_CONTACT_POINTS = 0x200,
    eDETECT_DISCRETE_CONTACT = 0x400,
    eDETECT_CCD_CONTACT = 0x800,
};
}
typedef PxU32 PxPairFlags;

typedef PxFilterFlags (*PxSimulationFilterShader)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                   PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                                   PxPairFlags& pairFlags);

// ---------------------------------------------------------------------------------------------
namespace PxShapeFlag
{
enum Enum : PxU32
{
    eSIMULATION_SHAPE = 1,
    eSCENE_QUERY_SHAPE = 2,
    eTRIGGER_SHAPE = 4,
    eVISUALIZATION = 8,
};
}

class PxRigidActor;

// An axis-aligned box in world space.
struct PxBounds3
{
    PxVec3 minimum;
    PxVec3 maximum;
};

class PxShape
{
public:
    virtual PxGeometryType::Enum getGeometryType() const = 0;
    virtual bool getBoxGeometry(PxBoxGeometry& out) const = 0;
    virtual bool getSphereGeometry(PxSphereGeometry& out) const = 0;
    virtual bool getCapsuleGeometry(PxCapsuleGeometry& out) const = 0;
    virtual bool getConvexMeshGeometry(PxConvexMeshGeometry& out) const = 0;
    virtual bool getTriangleMeshGeometry(PxTriangleMeshGeometry& out) const = 0;
    // Replaces the geometry with one of the same type; false (geometry kept) for another type,
    // empty or non-finite geometry, or while the scene steps.
    virtual bool setGeometry(const PxGeometry& geometry) = 0;
    // The bounds of the geometry at the actor's global pose times the shape's local pose.
    virtual PxBounds3 getWorldBounds() const = 0;
    virtual void setRestOffset(PxReal offset) = 0;
    virtual PxReal getRestOffset() const = 0;
    virtual void setLocalPose(const PxTransform& pose) = 0;
    virtual PxTransform getLocalPose() const = 0;
    virtual void setSimulationFilterData(const PxFilterData& data) = 0;
    virtual PxFilterData getSimulationFilterData() const = 0;
    virtual void setQueryFilterData(const PxFilterData& data) = 0;
    virtual PxFilterData getQueryFilterData() const = 0;
    virtual void setFlag(PxShapeFlag::Enum flag, bool value) = 0;
    virtual PxU32 getFlags() const = 0;
    virtual void setContactOffset(PxReal offset) = 0;
    virtual PxReal getContactOffset() const = 0;
    virtual void setMaterial(PxMaterial& material) = 0;
    virtual PxMaterial* getMaterial() const = 0;
    virtual PxRigidActor* getActor() const = 0;

    void* userData = nullptr;

protected:
    virtual ~PxShape() {}
};

namespace PxActorType
{
enum Enum : PxU32
{
    eRIGID_STATIC = 0,
    eRIGID_DYNAMIC = 1,
    eCLOTH = 2,
};
}

namespace PxActorTypeFlag
{
enum Enum : PxU32
{
    eRIGID_STATIC = 1,
    eRIGID_DYNAMIC = 2,
    eCLOTH = 4,
};
}

class PxScene;

class PxActor
{
public:
    // Leaves the actor's scene first; its shapes go with it.
    virtual void release() = 0;
    virtual PxActorType::Enum getType() const = 0;
    virtual PxScene* getScene() const = 0;

    void* userData = nullptr;

protected:
    virtual ~PxActor() {}
};

class PxRigidActor : public PxActor
{
public:
    virtual PxTransform getGlobalPose() const = 0;
    // A pose with a non-finite value is refused.
    virtual void setGlobalPose(const PxTransform& pose, bool autowake = true) = 0;
    // Null for empty or non-finite geometry and a non-finite local pose.
    virtual PxShape* createShape(const PxGeometry& geometry, PxMaterial& material, const PxTransform& localPose = PxTransform()) = 0;
    // Detaching releases the shape.
    virtual void detachShape(PxShape& shape) = 0;
    virtual PxU32 getNbShapes() const = 0;
    virtual PxU32 getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex = 0) const = 0;
};

class PxRigidStatic : public PxRigidActor
{
};

namespace PxRigidBodyFlag
{
enum Enum : PxU32
{
    // Moved only by its kinematic target; pushes dynamic bodies, is not pushed.
    eKINEMATIC = 1,
    // Swept collision against fast motion: a motion threshold and a swept sphere from the shapes.
    eENABLE_CCD = 4,
};
}

namespace PxActorFlag
{
enum Enum : PxU32
{
    eDISABLE_GRAVITY = 2,
};
}

class PxJoint;

class PxRigidDynamic : public PxRigidActor
{
public:
    virtual void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value) = 0;
    virtual PxU32 getRigidBodyFlags() const = 0;
    virtual void setActorFlag(PxActorFlag::Enum flag, bool value) = 0;
    virtual PxU32 getActorFlags() const = 0;
    virtual void setLinearDamping(PxReal damping) = 0;
    virtual PxReal getLinearDamping() const = 0;
    virtual void setAngularDamping(PxReal damping) = 0;
    virtual PxReal getAngularDamping() const = 0;
    // The centre of mass and the principal axes of inertia in the actor's frame.
    virtual void setCMassLocalPose(const PxTransform& pose) = 0;
    virtual PxTransform getCMassLocalPose() const = 0;
    // A kinematic body reaches the target's pose in the next step; false without a pending target.
    virtual void setKinematicTarget(const PxTransform& target) = 0;
    virtual bool getKinematicTarget(PxTransform& target) const = 0;
    virtual void setLinearVelocity(const PxVec3& velocity, bool autowake = true) = 0;
    virtual PxVec3 getLinearVelocity() const = 0;
    virtual void setAngularVelocity(const PxVec3& velocity, bool autowake = true) = 0;
    virtual PxVec3 getAngularVelocity() const = 0;
    virtual void setMass(PxReal mass) = 0;
    virtual PxReal getMass() const = 0;
    virtual void setMassSpaceInertiaTensor(const PxVec3& inertia) = 0;
    virtual PxVec3 getMassSpaceInertiaTensor() const = 0;
    virtual bool isSleeping() const = 0;
    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;
    // Mass-normalised kinetic energy below which the body may fall asleep.
    virtual void setSleepThreshold(PxReal threshold) = 0;
    virtual PxReal getSleepThreshold() const = 0;
    virtual void setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations = 1) = 0;
    virtual void getSolverIterationCounts(PxU32& positionIterations, PxU32& velocityIterations) const = 0;
};

// Mass, centre and inertia from the actor's simulation shapes (trigger shapes count only with
// includeNonSimShapes), their mass shared by volume. With a mass-local pose its position is the
// centre; the inertia tensor then is taken about it.
namespace PxRigidBodyExt
{
bool setMassAndUpdateInertia(PxRigidDynamic& body, PxReal mass, const PxVec3* massLocalPose = nullptr, bool includeNonSimShapes = false);
}

// ---------------------------------------------------------------------------------------------
// A joint holding two actors (the second may be none: the world) at their frames. It breaks when
// the force or the torque it applied in a step passes its thresholds: the kit disables it and the
// step reports the break.
namespace PxConstraintFlag
{
enum Enum : PxU32
{
    eBROKEN = 1,
};
}

class PxConstraint
{
public:
    // What the joint applied to its first actor in the last step.
    virtual void getForce(PxVec3& linear, PxVec3& angular) const = 0;
    virtual PxU32 getFlags() const = 0;
    // The joint that owns the constraint.
    virtual PxJoint* getJoint() const = 0;

protected:
    virtual ~PxConstraint() {}
};

class PxJoint
{
public:
    virtual void release() = 0;
    virtual void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const = 0;
    virtual void setBreakForce(PxReal force, PxReal torque) = 0;
    virtual void getBreakForce(PxReal& force, PxReal& torque) const = 0;
    virtual PxConstraint* getConstraint() const = 0;

    void* userData = nullptr;

protected:
    virtual ~PxJoint() {}
};

class PxPhysics;

// A joint that keeps the two frames together. Null for a non-finite frame, an actor that is not
// dynamic in the first place, or actors of different scenes. Released with either actor.
PxJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                            const PxTransform& localFrame1);

// ---------------------------------------------------------------------------------------------
// Step reports.
struct PxConstraintInfo
{
    PxConstraint* constraint = nullptr;
    // The joint's user data.
    void* externalReference = nullptr;
    PxU32 type = 0;
};

namespace PxContactPairHeaderFlag
{
enum Enum : PxU16
{
    eREMOVED_ACTOR_0 = 1,
    eREMOVED_ACTOR_1 = 2,
};
}

struct PxContactPairHeader
{
    PxRigidActor* actors[2] = {nullptr, nullptr};
    PxU16 flags = 0;
};

namespace PxContactPairFlag
{
enum Enum : PxU16
{
    eREMOVED_SHAPE_0 = 1,
    eREMOVED_SHAPE_1 = 2,
    eINTERNAL_HAS_IMPULSES = 4,
};
}

// A contact point: position, normal pointing from the second shape to the first, the separation
// (negative while they overlap) and the impulse applied at it in the step (normal times amount).
struct PxContactPairPoint
{
    PxVec3 position;
    PxReal separation = 0.0f;
    PxVec3 normal;
    PxU32 internalFaceIndex0 = 0xFFFFFFFFu;
    PxVec3 impulse;
    PxU32 internalFaceIndex1 = 0xFFFFFFFFu;
};

struct PxContactPair
{
    PxShape* shapes[2] = {nullptr, nullptr};
    // What happened to the pair in the step, among the pair flags the filter shader asked for.
    PxPairFlags events = 0;
    PxU16 flags = 0;
    PxU32 contactCount = 0;
    const PxContactPairPoint* points = nullptr;
    // Copies up to bufferSize points; answers how many were written.
    PxU32 extractContacts(PxContactPairPoint* buffer, PxU32 bufferSize) const
    {
        PxU32 n = contactCount < bufferSize ? contactCount : bufferSize;
        for (PxU32 i = 0; i < n; ++i)
            buffer[i] = points[i];
        return n;
    }
};

namespace PxTriggerPairFlag
{
enum Enum : PxU8
{
    eDELETED_SHAPE_TRIGGER = 1,
    eDELETED_SHAPE_OTHER = 2,
};
}

// A trigger shape's touch found (eNOTIFY_TOUCH_FOUND) or lost (eNOTIFY_TOUCH_LOST). A deleted
// shape's pointer is given for matching only.
struct PxTriggerPair
{
    PxShape* triggerShape = nullptr;
    PxRigidActor* triggerActor = nullptr;
    PxShape* otherShape = nullptr;
    PxRigidActor* otherActor = nullptr;
    PxU32 status = 0;
    PxU8 flags = 0;
};

// What a step reports, delivered inside fetchResults on the thread that calls it.
class PxSimulationEventCallback
{
public:
    virtual void onConstraintBreak(PxConstraintInfo* constraints, PxU32 count) = 0;
    virtual void onWake(PxActor** actors, PxU32 count) = 0;
    virtual void onSleep(PxActor** actors, PxU32 count) = 0;
    virtual void onContact(const PxContactPairHeader& pairHeader, const PxContactPair* pairs, PxU32 nbPairs) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, PxU32 count) = 0;
    virtual ~PxSimulationEventCallback() {}
};

namespace PxSceneFlag
{
enum Enum : PxU32
{
    eENABLE_ACTIVETRANSFORMS = 0x1,
    eENABLE_CCD = 0x2,
    eADAPTIVE_FORCE = 0x8,
};
}

class PxSceneDesc
{
public:
    explicit PxSceneDesc(const PxTolerancesScale& scale) : bounceThresholdVelocity(0.2f * scale.speed), tolerancesScale(scale) {}
    // A description needs a filter shader.
    bool isValid() const { return filterShader != nullptr && gravity.isFinite() && bounceThresholdVelocity > 0.0f; }

    PxVec3 gravity;
    PxSimulationFilterShader filterShader = nullptr;
    PxCpuDispatcher* cpuDispatcher = nullptr;
    PxSimulationEventCallback* simulationEventCallback = nullptr;
    PxU32 flags = 0;
    PxReal bounceThresholdVelocity;
    PxTolerancesScale tolerancesScale;
};

// ---------------------------------------------------------------------------------------------
// Scene queries. Every candidate shape with the scene-query flag whose actor kind the query flags
// name may be offered to the pre-filter (actor, shape, filter words), which decides the kind of
// hit; each hit found may be offered to the post-filter. A blocking hit ends the ray there; touches
// are handed to the callback in batches no larger than its touch buffer.
namespace PxHitFlag
{
enum Enum : PxU32
{
    ePOSITION = 1 << 0,
    eNORMAL = 1 << 1,
    eDISTANCE = 1 << 2,
    eUV = 1 << 3,
    eDEFAULT = ePOSITION | eNORMAL | eDISTANCE,
};
}
typedef PxU32 PxHitFlags;

namespace PxQueryFlag
{
enum Enum : PxU32
{
    eSTATIC = 1 << 0,
    eDYNAMIC = 1 << 1,
    ePREFILTER = 1 << 2,
    ePOSTFILTER = 1 << 3,
};
}
typedef PxU32 PxQueryFlags;

namespace PxQueryHitType
{
enum Enum : PxU32
{
    eNONE = 0,
    eTOUCH = 1,
    eBLOCK = 2,
};
}

struct PxQueryFilterData
{
    PxFilterData data;
    PxQueryFlags flags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC;
    PxQueryFilterData() = default;
    PxQueryFilterData(const PxFilterData& d, PxQueryFlags f) : data(d), flags(f) {}
    explicit PxQueryFilterData(PxQueryFlags f) : flags(f) {}
};

struct PxQueryHit
{
    PxRigidActor* actor = nullptr;
    PxShape* shape = nullptr;
    // For a triangle mesh the cooked mesh's triangle; 0xFFFFFFFF for other shapes.
    PxU32 faceIndex = 0xFFFFFFFFu;
};

struct PxLocationHit : PxQueryHit
{
    PxHitFlags flags = 0;
    PxVec3 position;
    PxVec3 normal;
    PxReal distance = 0.0f;
};

// u and v are the barycentric coordinates of the hit on a triangle: position = (1 - u - v) v0 +
// u v1 + v v2 of the cooked triangle; 0 for other shapes.
struct PxRaycastHit : PxLocationHit
{
    PxReal u = 0.0f;
    PxReal v = 0.0f;
};

struct PxOverlapHit : PxQueryHit
{
};

struct PxSweepHit : PxLocationHit
{
};

class PxQueryFilterCallback
{
public:
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor,
                                           PxHitFlags& queryFlags) = 0;
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
    virtual ~PxQueryFilterCallback() {}
};

// The receiver of a query's hits: the closest blocking hit in `block`, touches handed over through
// processTouches whenever the touch buffer is full and once more at the end for the rest;
// answering false stops the query. Touches beyond a blocking hit are dropped while still buffered.
template<class HitType>
class PxHitCallback
{
public:
    PxHitCallback(HitType* touchBuffer, PxU32 touchBufferSize) : touches(touchBuffer), maxNbTouches(touchBufferSize) {}
    virtual ~PxHitCallback() {}
    virtual bool processTouches(const HitType* buffer, PxU32 nbHits) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    HitType block;
    bool hasBlock = false;
    HitType* touches;
    PxU32 maxNbTouches;
    // Touches in the buffer not yet handed over; the last batch is handed over at the query's end.
    PxU32 nbTouches = 0;
};

// A callback that keeps only what fits in its own buffer.
template<class HitType, PxU32 N = 1>
class PxHitBuffer : public PxHitCallback<HitType>
{
public:
    explicit PxHitBuffer(bool withTouches = false) : PxHitCallback<HitType>(m_Touches, withTouches ? N : 0) {}
    bool processTouches(const HitType*, PxU32) override { return false; }

private:
    HitType m_Touches[N];
};

typedef PxHitCallback<PxRaycastHit> PxRaycastCallback;
typedef PxHitCallback<PxOverlapHit> PxOverlapCallback;
typedef PxHitCallback<PxSweepHit> PxSweepCallback;
typedef PxHitBuffer<PxRaycastHit> PxRaycastBuffer;
typedef PxHitBuffer<PxSweepHit> PxSweepBuffer;

// A shape's pose in the world: its actor's global pose times its local pose.
namespace PxShapeExt
{
PxTransform getGlobalPose(const PxShape& shape, const PxRigidActor& actor);
}

// Tests against one geometry at a pose, outside any scene.
class PxGeometryQuery
{
public:
    // At most maxHits (the kit gives 1) hits of the ray within maxDist; a ray that starts inside a
    // convex geometry hits it at distance 0. Answers the number of hits written.
    static PxU32 raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry, const PxTransform& pose, PxReal maxDist,
                         PxHitFlags hitFlags, PxU32 maxHits, PxRaycastHit* rayHits);
};

// ---------------------------------------------------------------------------------------------
// Batch queries: rays queued, then cast together into buffers the host owns. The pre-filter
// shader sees the query's and each shape's query filter data.
typedef PxQueryHitType::Enum (*PxBatchQueryPreFilterShader)(PxFilterData queryFilterData, PxFilterData objectFilterData,
                                                           const void* constantBlock, PxU32 constantBlockSize, PxHitFlags& hitFlags);

struct PxRaycastQueryResult
{
    PxRaycastHit block;
    PxRaycastHit* touches = nullptr;
    PxU32 nbTouches = 0;
    void* userData = nullptr;
    PxU8 queryStatus = 0;
    bool hasBlock = false;
};

struct PxBatchQueryMemory
{
    PxRaycastQueryResult* userRaycastResultBuffer = nullptr;
    PxRaycastHit* userRaycastTouchBuffer = nullptr;
    PxU32 raycastTouchBufferSize = 0;
    PxU32 maxRaycasts = 0;
};

class PxBatchQueryDesc
{
public:
    explicit PxBatchQueryDesc(PxU32 maxRaycastsPerExecute) { queryMemory.maxRaycasts = maxRaycastsPerExecute; }
    PxBatchQueryMemory queryMemory;
    PxBatchQueryPreFilterShader preFilterShader = nullptr;
};

class PxBatchQuery
{
public:
    virtual void release() = 0;
    // Queued; a ray beyond the result buffer is dropped with a report.
    virtual void raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, const PxQueryFilterData& filterData, void* userData = nullptr) = 0;
    // Casts the queued rays (closest blocking hit each) into the result buffer and empties the queue.
    virtual void execute() = 0;
    virtual const PxBatchQueryMemory& getUserMemory() const = 0;

protected:
    virtual ~PxBatchQuery() {}
};

// ---------------------------------------------------------------------------------------------
// Cloth: particles in the cloth's own frame joined by a fabric of stretch and bending links,
// stepped with its scene. What the links alone do not give is projected after each solver pass:
// motion constraints (a sphere per particle it must stay in), separation constraints (a sphere
// it must stay out of), tethers to the fixed particles, collision spheres and capsules, virtual
// particles on the triangles, and swept contact.
struct PxClothParticle
{
    PxVec3 pos;
    // 0 holds the particle where it is.
    PxReal invWeight = 0.0f;
    PxClothParticle() = default;
    PxClothParticle(const PxVec3& p, PxReal w) : pos(p), invWeight(w) {}
};

struct PxClothParticleMotionConstraint
{
    PxVec3 pos;
    PxReal radius = 0.0f;
};

struct PxClothParticleSeparationConstraint
{
    PxVec3 pos;
    PxReal radius = 0.0f;
};

struct PxClothCollisionSphere
{
    PxVec3 pos;
    PxReal radius = 0.0f;
};

namespace PxClothFabricPhaseType
{
enum Enum : PxU32
{
    eINVALID = 0,
    eVERTICAL = 1,
    eHORIZONTAL = 2,
    eBENDING = 3,
    eSHEARING = 4,
};
}

struct PxClothStretchConfig
{
    PxReal stiffness = 1.0f;
};

struct PxClothTetherConfig
{
    PxReal stiffness = 1.0f;
    PxReal stretchLimit = 1.0f;
};

namespace PxClothFlag
{
enum Enum : PxU32
{
    eSWEPT_CONTACT = 2,
};
}

// Points (stride 16: a PxClothParticle each) and 16-bit triangles (stride 6).
struct PxClothMeshDesc
{
    PxBoundedData points;
    PxBoundedData triangles;
};

class PxClothFabric
{
public:
    virtual void release() = 0;
    virtual PxU32 getNbParticles() const = 0;
    virtual PxU32 getNbTriangles() const = 0;

protected:
    virtual ~PxClothFabric() {}
};

// Null, with a report, for a mesh without points or with an index past them.
PxClothFabric* PxClothFabricCreate(PxPhysics& physics, const PxClothMeshDesc& desc, const PxVec3& gravity, bool useGeodesicTether = true);

namespace PxDataAccessFlag
{
enum Enum : PxU32
{
    eREADABLE = 1,
    eWRITABLE = 2,
};
}

// The particles while locked; writes reach the cloth at unlock when locked writable.
class PxClothParticleData
{
public:
    PxClothParticle* particles = nullptr;
    PxClothParticle* previousParticles = nullptr;
    virtual void unlock() = 0;

protected:
    virtual ~PxClothParticleData() {}
};

class PxCloth : public PxActor
{
public:
    virtual PxClothFabric* getFabric() const = 0;
    virtual PxU32 getNbParticles() const = 0;
    // Current and previous particles (either may be null: kept); refused when one is not finite.
    virtual void setParticles(const PxClothParticle* currentParticles, const PxClothParticle* previousParticles) = 0;
    virtual PxClothParticleData* lockParticleData(PxU32 flags) = 0;
    // One per particle, or null to remove them; refused when one is not finite.
    virtual void setMotionConstraints(const PxClothParticleMotionConstraint* constraints) = 0;
    virtual PxU32 getNbMotionConstraints() const = 0;
    virtual void setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints) = 0;
    virtual PxU32 getNbSeparationConstraints() const = 0;
    virtual void setCollisionSpheres(const PxClothCollisionSphere* spheres, PxU32 count) = 0;
    virtual PxU32 getNbCollisionSpheres() const = 0;
    virtual void addCollisionCapsule(PxU32 first, PxU32 second) = 0;
    virtual PxU32 getNbCollisionCapsules() const = 0;
    // The frame the particles live in moves toward the target over the next step.
    virtual void setTargetPose(const PxTransform& pose) = 0;
    virtual void setGlobalPose(const PxTransform& pose) = 0;
    virtual PxTransform getGlobalPose() const = 0;
    virtual void clearInterpolation() = 0;
    virtual void setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config) = 0;
    virtual PxClothStretchConfig getStretchConfig(PxClothFabricPhaseType::Enum type) const = 0;
    virtual void setTetherConfig(const PxClothTetherConfig& config) = 0;
    virtual PxClothTetherConfig getTetherConfig() const = 0;
    virtual void setClothFlag(PxClothFlag::Enum flag, bool value) = 0;
    virtual PxU32 getClothFlags() const = 0;
    virtual void setActorFlag(PxActorFlag::Enum flag, bool value) = 0;
    virtual PxU32 getActorFlags() const = 0;
    virtual void setDampingCoefficient(const PxVec3& damping) = 0;
    virtual void setLinearInertiaScale(const PxVec3& scale) = 0;
    virtual void setAngularInertiaScale(const PxVec3& scale) = 0;
    virtual void setFrictionCoefficient(PxReal friction) = 0;
    virtual void setCollisionMassScale(PxReal scale) = 0;
    // Per virtual particle four indices: three particles and a weight row.
    virtual void setVirtualParticles(PxU32 numParticles, const PxU32* indices, PxU32 numWeights, const PxVec3* weights) = 0;
    virtual PxU32 getNbVirtualParticles() const = 0;
    // Solver passes per second.
    virtual void setSolverFrequency(PxReal frequency) = 0;
    virtual PxReal getSolverFrequency() const = 0;
    // A step in which every particle moved slower than this puts the cloth to sleep (0: never);
    // a sleeping cloth stands still until its particles, pose, constraints, collision shapes or
    // gravity change, or it is woken.
    virtual void setSleepLinearVelocity(PxReal threshold) = 0;
    virtual PxReal getSleepLinearVelocity() const = 0;
    virtual bool isSleeping() const = 0;
    virtual void wakeUp() = 0;
    // The particles' box in the world, its extents scaled by the inflation.
    virtual PxBounds3 getWorldBounds(PxReal inflation = 1.01f) const = 0;

protected:
    ~PxCloth() override {}
};

class PxPhysics;

class PxScene
{
public:
    // Takes its actors out (they stay alive) and frees the scene.
    virtual void release() = 0;
    virtual PxPhysics& getPhysics() = 0;
    virtual void setGravity(const PxVec3& gravity) = 0;
    virtual PxVec3 getGravity() const = 0;
    // Contacts approaching slower than this do not bounce.
    virtual void setBounceThresholdVelocity(PxReal velocity) = 0;
    virtual PxReal getBounceThresholdVelocity() const = 0;
    virtual void setSimulationEventCallback(PxSimulationEventCallback* callback, PxU32 client = 0) = 0;
    virtual PxSimulationEventCallback* getSimulationEventCallback(PxU32 client = 0) const = 0;
    virtual PxU32 getFlags() const = 0;
    virtual PxTaskManager* getTaskManager() const = 0;
    virtual PxCpuDispatcher* getCpuDispatcher() const = 0;

    virtual void addActor(PxActor& actor) = 0;
    virtual void removeActor(PxActor& actor, bool wakeOnLostTouch = true) = 0;
    virtual PxU32 getNbActors(PxU32 types) const = 0;
    virtual PxU32 getActors(PxU32 types, PxActor** buffer, PxU32 bufferSize, PxU32 startIndex = 0) const = 0;

    // Starts one step of elapsedTime seconds as a task of the dispatcher. The completion task,
    // when given, gains a reference that the step drops when it has finished. False (and no step)
    // for a time that is not positive and finite or while a step is running.
    virtual bool simulate(PxReal elapsedTime, PxBaseTask* completionTask = nullptr, void* scratchMemBlock = nullptr,
                          PxU32 scratchMemBlockSize = 0, bool controlSimulation = true) = 0;
    // Whether the running step has finished; with block, waits for it. True without a step.
    virtual bool checkResults(bool block = false) = 0;
    // Ends the step: waits for it when asked and delivers its events. False without a finished step.
    virtual bool fetchResults(bool block = false, PxU32* errorState = nullptr) = 0;

    // The ray from the origin along the direction (made unit length) up to the distance; triangle
    // meshes report front faces only (the side (v2 - v0) x (v1 - v0) points to), and a ray that starts inside a convex shape hits it at
    // distance 0. A non-finite origin or direction, a zero direction or a distance that is not a
    // number is refused with one report. Answers whether anything was reported.
    virtual bool raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall,
                         PxHitFlags hitFlags = PxHitFlag::eDEFAULT, const PxQueryFilterData& filterData = PxQueryFilterData(),
                         PxQueryFilterCallback* filterCall = nullptr, const void* cache = nullptr) const = 0;
    // An axis-aligned box (box geometry at a pose without rotation) against the shapes' world
    // bounds, over the broad phase: the shapes whose bounds meet the box, through the filter.
    virtual bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                         const PxQueryFilterData& filterData = PxQueryFilterData(), PxQueryFilterCallback* filterCall = nullptr) const = 0;
    // A convex geometry (box, sphere, capsule, convex mesh) moved from the pose along the direction
    // up to the distance: the first contact with each shape, through the filter.
    virtual bool sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance, PxSweepCallback& hitCall,
                       PxHitFlags hitFlags = PxHitFlag::eDEFAULT, const PxQueryFilterData& filterData = PxQueryFilterData(),
                       PxQueryFilterCallback* filterCall = nullptr) const = 0;
    // A batch of rays over this scene into the description's buffers; null for a description
    // without them.
    virtual PxBatchQuery* createBatchQuery(const PxBatchQueryDesc& desc) = 0;

protected:
    virtual ~PxScene() {}
};

class PxPhysics
{
public:
    // Frees every scene, actor and material it still has.
    virtual void release() = 0;
    virtual PxFoundation& getFoundation() = 0;
    virtual const PxTolerancesScale& getTolerancesScale() const = 0;
    // Null for an invalid description.
    virtual PxScene* createScene(const PxSceneDesc& desc) = 0;
    // Null for a non-finite pose.
    virtual PxRigidStatic* createRigidStatic(const PxTransform& pose) = 0;
    virtual PxRigidDynamic* createRigidDynamic(const PxTransform& pose) = 0;
    virtual PxMaterial* createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution) = 0;
    // Materials in creation order; the first one is the default material of the host.
    virtual PxU32 getNbMaterials() const = 0;
    virtual PxU32 getMaterials(PxMaterial** buffer, PxU32 bufferSize, PxU32 startIndex = 0) const = 0;
    // A mesh from cooked bytes; null, with one invalid-parameter report, for a bad record.
    virtual PxConvexMesh* createConvexMesh(PxInputData& stream) = 0;
    virtual PxTriangleMesh* createTriangleMesh(PxInputData& stream) = 0;
    virtual PxU32 getNbConvexMeshes() const = 0;
    virtual PxU32 getNbTriangleMeshes() const = 0;
    // A cloth of the fabric's particles at the pose; null, with a report, for a particle count
    // other than the fabric's or a particle that is not finite.
    virtual PxCloth* createCloth(const PxTransform& globalPose, PxClothFabric& fabric, const PxClothParticle* particles, PxU32 flags) = 0;

protected:
    virtual ~PxPhysics() {}
};

// Null for another version, without the foundation given, or when the test seam refuses.
PxPhysics* PxCreatePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale,
                           bool trackOutstandingAllocations = false, void* profileZoneManager = nullptr);

// ---------------------------------------------------------------------------------------------
// Character controllers: upright capsules moved by sweep and slide through a scene. A controller
// has a kinematic actor of its own (one capsule shape) that other queries and bodies meet.
struct PxExtendedVec3
{
    double x = 0.0, y = 0.0, z = 0.0;
    PxExtendedVec3() = default;
    PxExtendedVec3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
};

class PxController;

// What a move met: the controller that moved, where (world), the surface normal there, and the
// direction and length of the move that was asked.
struct PxControllerHit
{
    PxController* controller = nullptr;
    PxExtendedVec3 worldPos;
    PxVec3 worldNormal;
    PxVec3 dir;
    PxReal length = 0.0f;
};

struct PxControllerShapeHit : PxControllerHit
{
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    PxU32 triangleIndex = 0xFFFFFFFFu;
};

struct PxControllersHit : PxControllerHit
{
    PxController* other = nullptr;
};

struct PxControllerObstacleHit : PxControllerHit
{
    const void* userData = nullptr;
};

// Called synchronously from a move, once per hit.
class PxUserControllerHitReport
{
public:
    virtual void onShapeHit(const PxControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const PxControllersHit& hit) = 0;
    virtual void onObstacleHit(const PxControllerObstacleHit& hit) = 0;

protected:
    virtual ~PxUserControllerHitReport() {}
};

// Whether two controllers collide; asked during a move for each other controller met.
class PxControllerFilterCallback
{
public:
    virtual ~PxControllerFilterCallback() {}
    virtual bool filter(const PxController& a, const PxController& b) = 0;
};

struct PxControllerFilters
{
    explicit PxControllerFilters(const PxFilterData* filterData = nullptr, PxQueryFilterCallback* filterCallback = nullptr,
                                 PxControllerFilterCallback* cctFilterCallback = nullptr)
        : mFilterData(filterData), mFilterCallback(filterCallback), mCCTFilterCallback(cctFilterCallback)
    {
    }
    const PxFilterData* mFilterData;
    PxQueryFilterCallback* mFilterCallback;
    PxQueryFlags mFilterFlags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER;
    PxControllerFilterCallback* mCCTFilterCallback;
};

namespace PxControllerCollisionFlag
{
enum Enum : PxU32
{
    eCOLLISION_SIDES = 1,
    eCOLLISION_UP = 2,
    eCOLLISION_DOWN = 4,
};
}

// An upright capsule: the cylinder part `height` tall between two hemispheres of `radius`.
class PxCapsuleControllerDesc
{
public:
    bool isValid() const
    {
        return radius > 0.0f && height >= 0.0f && contactOffset > 0.0f && std::isfinite(radius) && std::isfinite(height) &&
               std::isfinite(contactOffset) && std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
    }
    PxExtendedVec3 position;
    PxReal radius = 0.5f;
    PxReal height = 1.0f;
    PxReal contactOffset = 0.1f;
    PxMaterial* material = nullptr;
    PxUserControllerHitReport* reportCallback = nullptr;
    void* userData = nullptr;
};

class PxController
{
public:
    virtual void release() = 0;
    // Sweeps along the displacement, sliding along what it meets, until less than minDist is
    // left; answers the PxControllerCollisionFlag bits of the sides that were met.
    virtual PxU32 move(const PxVec3& displacement, PxReal minDist, PxReal elapsedTime, const PxControllerFilters& filters) = 0;
    virtual PxExtendedVec3 getPosition() const = 0;
    virtual bool setPosition(const PxExtendedVec3& position) = 0;
    virtual PxRigidDynamic* getActor() const = 0;
    virtual void* getUserData() const = 0;
    virtual void setUserData(void* userData) = 0;
    virtual PxReal getContactOffset() const = 0;

protected:
    virtual ~PxController() {}
};

class PxControllerManager
{
public:
    // Releases every controller (and its actor) too.
    virtual void release() = 0;
    virtual PxScene& getScene() const = 0;
    virtual PxU32 getNbControllers() const = 0;
    virtual PxController* getController(PxU32 index) = 0;
    // Null, with a report, for an invalid description or without the description's material.
    virtual PxController* createController(const PxCapsuleControllerDesc& desc) = 0;
    virtual void purgeControllers() = 0;

protected:
    virtual ~PxControllerManager() {}
};

PxControllerManager* PxCreateControllerManager(PxScene& scene);

// ---------------------------------------------------------------------------------------------
// Wheel vehicles without a drive: wheels with suspension and tires on a dynamic actor, driven by
// the torques and steer angles the host sets. The suspension rays are cast by a batch query
// (PxVehicleSuspensionRaycasts) and the vehicles advanced before each step (PxVehicleUpdates).
bool PxInitVehicleSDK(PxPhysics& physics);
void PxCloseVehicleSDK();

struct PxVehicleWheelData
{
    PxReal mRadius = 0.0f;
    PxReal mWidth = 0.0f;
    PxReal mMass = 20.0f;
    PxReal mMOI = 0.0f;
    PxReal mDampingRate = 0.25f;
    PxReal mMaxBrakeTorque = 1500.0f;
    PxReal mMaxSteer = 0.0f;
};

// A plain spring: a wheel raised by x above its rest position pushes with mSpringStrength * x.
struct PxVehicleSuspensionData
{
    PxReal mSpringStrength = 0.0f;
    PxReal mSpringDamperRate = 0.0f;
    PxReal mMaxCompression = 0.3f;
    PxReal mMaxDroop = 0.1f;
    PxReal mSprungMass = 0.0f;
};

struct PxVehicleTireData
{
    PxReal mLongitudinalStiffnessPerUnitGravity = 1000.0f;
    PxU32 mType = 0;
};

class PxVehicleWheelsSimData
{
public:
    static PxVehicleWheelsSimData* allocate(PxU32 nbWheels);
    void free();
    PxU32 getNbWheels() const { return m_Count; }
    void setWheelData(PxU32 id, const PxVehicleWheelData& data);
    const PxVehicleWheelData& getWheelData(PxU32 id) const;
    void setSuspensionData(PxU32 id, const PxVehicleSuspensionData& data);
    const PxVehicleSuspensionData& getSuspensionData(PxU32 id) const;
    void setTireData(PxU32 id, const PxVehicleTireData& data);
    const PxVehicleTireData& getTireData(PxU32 id) const;
    // Unit direction the wheel moves in as its spring extends, in the actor's frame.
    void setSuspTravelDirection(PxU32 id, const PxVec3& dir);
    const PxVec3& getSuspTravelDirection(PxU32 id) const;
    // The wheel's rest position and the two force points, from the centre of mass, actor frame.
    void setWheelCentreOffset(PxU32 id, const PxVec3& offset);
    const PxVec3& getWheelCentreOffset(PxU32 id) const;
    void setSuspForceAppPointOffset(PxU32 id, const PxVec3& offset);
    const PxVec3& getSuspForceAppPointOffset(PxU32 id) const;
    void setTireForceAppPointOffset(PxU32 id, const PxVec3& offset);
    const PxVec3& getTireForceAppPointOffset(PxU32 id) const;
    void setSceneQueryFilterData(PxU32 id, const PxFilterData& data);
    const PxFilterData& getSceneQueryFilterData(PxU32 id) const;
    void disableWheel(PxU32 id);
    void enableWheel(PxU32 id);
    bool getIsWheelDisabled(PxU32 id) const;

    struct Wheel
    {
        PxVehicleWheelData wheel;
        PxVehicleSuspensionData suspension;
        PxVehicleTireData tire;
        PxVec3 travel = PxVec3(0.0f, -1.0f, 0.0f);
        PxVec3 centre;
        PxVec3 suspensionForcePoint;
        PxVec3 tireForcePoint;
        PxFilterData queryFilter;
        bool disabled = false;
    };

    // Made by allocate or create only.
    PxVehicleWheelsSimData() = default;

private:
    Wheel* m_Wheels = nullptr;
    PxU32 m_Count = 0;
};

// What the last update found for one wheel.
struct PxWheelQueryResult
{
    PxVec3 suspLineStart;
    PxVec3 suspLineDir;
    PxReal suspLineLength = 0.0f;
    bool isInAir = true;
    PxActor* tireContactActor = nullptr;
    PxShape* tireContactShape = nullptr;
    PxU32 tireSurfaceType = 0;
    PxVec3 tireContactPoint;
    PxVec3 tireContactNormal;
    PxReal tireFriction = 0.0f;
    // How far the wheel is raised above its rest position, and its spring's force.
    PxReal suspJounce = 0.0f;
    PxReal suspSpringForce = 0.0f;
};

struct PxVehicleWheelQueryResult
{
    PxWheelQueryResult* wheelQueryResults = nullptr;
    PxU32 nbWheelQueryResults = 0;
};

class PxVehicleNoDrive
{
public:
    // Null for an actor that is not dynamic or has no scene, or for no wheels.
    static PxVehicleNoDrive* create(PxPhysics& physics, PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheelsData);
    void release();
    PxRigidDynamic* getRigidDynamicActor() const { return m_Actor; }
    PxU32 getNbWheels() const;
    PxVehicleWheelsSimData& wheelsSimData() { return *m_SimData; }
    const PxVehicleWheelsSimData& wheelsSimData() const { return *m_SimData; }
    void setDriveTorque(PxU32 id, PxReal torque);
    void setBrakeTorque(PxU32 id, PxReal torque);
    void setSteerAngle(PxU32 id, PxReal angle);
    PxReal getDriveTorque(PxU32 id) const;
    PxReal getBrakeTorque(PxU32 id) const;
    PxReal getSteerAngle(PxU32 id) const;

    struct Internal;
    Internal* internal() const { return m_Internal; }

    // Made by allocate or create only.
    PxVehicleNoDrive() = default;

private:
    PxRigidDynamic* m_Actor = nullptr;
    PxVehicleWheelsSimData* m_SimData = nullptr;
    Internal* m_Internal = nullptr;
};

typedef PxU32 PxVehicleDrivableSurfaceType;

// The friction of each tire type on each surface type; every pair starts at 1.
class PxVehicleDrivableSurfaceToTireFrictionPairs
{
public:
    static PxVehicleDrivableSurfaceToTireFrictionPairs* allocate(PxU32 maxNbTireTypes, PxU32 maxNbSurfaceTypes);
    // The surfaces' materials with their types (a null material stands for any surface).
    void setup(PxU32 nbTireTypes, PxU32 nbSurfaceTypes, const PxMaterial** drivableSurfaceMaterials,
               const PxVehicleDrivableSurfaceType* drivableSurfaceTypes);
    void release();
    void setTypePairFriction(PxU32 surfaceType, PxU32 tireType, PxReal value);
    PxReal getTypePairFriction(PxU32 surfaceType, PxU32 tireType) const;
    PxU32 getNbTireTypes() const { return m_TireTypes; }
    PxU32 getNbSurfaceTypes() const { return m_SurfaceTypes; }
    // The surface type of a material: the type it was set up with, else 0.
    PxU32 surfaceTypeOf(const PxMaterial* material) const;

    // Made by allocate or create only.
    PxVehicleDrivableSurfaceToTireFrictionPairs() = default;

private:
    PxReal* m_Pairs = nullptr;
    const PxMaterial** m_Materials = nullptr;
    PxVehicleDrivableSurfaceType* m_Types = nullptr;
    PxU32 m_MaxTireTypes = 0, m_MaxSurfaceTypes = 0, m_TireTypes = 0, m_SurfaceTypes = 0;
};

// One ray per enabled wheel of every vehicle, in vehicle and wheel order, from the wheel's
// highest position along its travel over compression, droop and radius, filtered by the
// wheel's query filter data; the results go to the batch's buffer (at least that many).
void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, PxU32 nbVehicles, PxVehicleNoDrive** vehicles, PxU32 nbSceneQueryResults,
                                 PxRaycastQueryResult* sceneQueryResults);
// Springs, dampers, tire friction and the torques over dt, from the last suspension rays; the
// per-wheel findings go to the results when given.
void PxVehicleUpdates(PxReal timestep, const PxVec3& gravity, const PxVehicleDrivableSurfaceToTireFrictionPairs& frictionPairs, PxU32 nbVehicles,
                      PxVehicleNoDrive** vehicles, PxVehicleWheelQueryResult* vehicleWheelQueryResults);
// Masses at the coordinates that add up to the total and balance it about the centre of mass,
// gravity along the axis (0 x, 1 y, 2 z). Answers false, leaving the masses, when no such
// distribution exists (fewer than one, or all the points on one line through the centre).
bool PxVehicleComputeSprungMasses(PxU32 nbSprungMasses, const PxVec3* sprungMassCoordinates, const PxVec3& centreOfMass, PxReal totalMass,
                                  PxU32 gravityDirection, PxReal* sprungMasses);

bool PxInitExtensions(PxPhysics& physics);
void PxCloseExtensions();
}  // namespace physx
