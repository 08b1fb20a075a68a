// Cloth over Bullet's soft bodies: the fabric's triangles give stretch links and bending links
// two apart; the soft body's own solver runs in the cloth's frame, and what it lacks is projected
// after each pass: motion and separation constraints, tethers to the fixed particles, collision
// spheres and capsules, virtual particles on the triangles and swept contact.

#include <BulletSoftBody/btSoftBody.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Physics3D/KitInternal.h"

namespace physx
{
namespace kit
{
namespace
{
bool Finite(const PxVec3& v)
{
    return v.isFinite();
}

btVector3 ClothVector(const PxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

PxVec3 ClothPx(const btVector3& v)
{
    return PxVec3(v.x(), v.y(), v.z());
}

// Pushes p out of the sphere (c, r); answers whether it moved.
bool PushOutOfSphere(btVector3& p, const btVector3& c, btScalar r)
{
    const btVector3 d = p - c;
    const btScalar length2 = d.length2();
    // The negated test also turns a NaN distance away as "not inside". A point exactly on the
    // surface stays where it is, and a radius of zero never moves anything.
    if (!(length2 < r * r))
        return false;
    const btScalar length = btSqrt(length2);
    // The point goes straight out along its own direction from the centre: with c at the origin
    // and r = 2, (0.5, 0, 0) becomes (2, 0, 0). At the centre there is no direction and the
    // division would blow up, so up along y is taken.
    p = c + (length > SIMD_EPSILON ? d / length : btVector3(0, 1, 0)) * r;
    return true;
}

bool SamePoint(const PxVec3& a, const PxVec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Compares the quaternion's components, not the rotation they stand for: q and -q turn a body
// alike but count as different here, which at worst wakes a cloth that could have slept on.
bool SamePose(const PxTransform& a, const PxTransform& b)
{
    return SamePoint(a.p, b.p) && a.q.x == b.q.x && a.q.y == b.q.y && a.q.z == b.q.z && a.q.w == b.q.w;
}

// Whether a list of (pos, radius) records is the one held: a sleeping cloth wakes on a change.
template<class Record>
bool SameConstraints(const btAlignedObjectArray<Record>& held, const Record* given, int count)
{
    // The length is compared first, so the loop never reads past the held list. With a count of
    // zero the given pointer is not read and may be null.
    if (held.size() != count)
        return false;
    // Exact comparison with no tolerance: the smallest change of a position or radius counts as a
    // change.
    for (int i = 0; i < count; ++i)
        if (!SamePoint(held[i].pos, given[i].pos) || held[i].radius != given[i].radius)
            return false;
    return true;
}
}  // namespace

// The mesh data that cloths share, filled once by PxClothFabricCreate and only read afterwards. It
// is counted by reference: the creator holds one and each ClothImpl another, so the fabric may be
// released by its creator while cloths still use it.
class ClothFabricImpl final : public PxClothFabric
{
public:
    explicit ClothFabricImpl(PhysicsImpl& physics) : m_Physics(physics) {}
    ~ClothFabricImpl() override = default;

    void release() override
    {
        // The count starts at 1 and a cloth adds one. With one cloth it stands at 2, the creator's
        // release brings it to 1, and the cloth's destructor brings it to 0 and frees the fabric.
        if (--m_References == 0)
        {
            m_Physics.Forget(this);
            Delete(this);
        }
    }
    PxU32 getNbParticles() const override { return static_cast<PxU32>(restPositions.size()); }
    PxU32 getNbTriangles() const override { return static_cast<PxU32>(triangles.size() / 3); }
    void AddReference() { ++m_References; }
    // The physics object's release frees a fabric whatever its references.
    void Destroy()
    {
        // The count is not consulted, so the cloths on this fabric must be gone before: their
        // destructors call release() on it and would touch freed memory.
        m_Physics.Forget(this);
        Delete(this);
    }

    btAlignedObjectArray<PxVec3> restPositions;
    btAlignedObjectArray<PxReal> invWeights;
    // Three particle indices for each triangle, checked against the particle count before they get
    // here.
    btAlignedObjectArray<PxU16> triangles;
    // Per particle: the nearest fixed particle (-1: none) and its distance at rest.
    btAlignedObjectArray<int> tetherAnchor;
    // Parallel to tetherAnchor and meaningful only where that is not -1. Project multiplies it by
    // the stretch limit to get the longest distance allowed.
    btAlignedObjectArray<PxReal> tetherLength;

private:
    PhysicsImpl& m_Physics;
    PxU32 m_References = 1;
};

// A cloth keeps its state in two particle arrays, current and previous, in the frame of m_Pose.
// Step copies them into the soft body's nodes, solves, projects and copies the positions back;
// velocity is not stored but follows from the difference of the two arrays. A setter that can
// disturb a resting cloth clears m_Sleeping, and several first compare old and new so that
// repeating the same values each frame lets it sleep on.
class ClothImpl final : public PxCloth
{
public:
    ClothImpl(PhysicsImpl& physics, const PxTransform& pose, ClothFabricImpl& fabric, const PxClothParticle* particles);
    ~ClothImpl() override;

    void release() override;
    PxActorType::Enum getType() const override { return PxActorType::eCLOTH; }
    PxScene* getScene() const override { return m_Core.scene; }

    PxClothFabric* getFabric() const override { return &m_Fabric; }
    PxU32 getNbParticles() const override { return static_cast<PxU32>(m_Current.size()); }
    void setParticles(const PxClothParticle* current, const PxClothParticle* previous) override;
    PxClothParticleData* lockParticleData(PxU32 flags) override;
    void setMotionConstraints(const PxClothParticleMotionConstraint* constraints) override;
    PxU32 getNbMotionConstraints() const override { return static_cast<PxU32>(m_Motion.size()); }
    void setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints) override;
    PxU32 getNbSeparationConstraints() const override { return static_cast<PxU32>(m_Separation.size()); }
    void setCollisionSpheres(const PxClothCollisionSphere* spheres, PxU32 count) override;
    PxU32 getNbCollisionSpheres() const override { return static_cast<PxU32>(m_Spheres.size()); }
    void addCollisionCapsule(PxU32 first, PxU32 second) override;
    PxU32 getNbCollisionCapsules() const override { return static_cast<PxU32>(m_Capsules.size() / 2); }
    void setTargetPose(const PxTransform& pose) override;
    void setGlobalPose(const PxTransform& pose) override;
    PxTransform getGlobalPose() const override { return m_Pose; }
    void clearInterpolation() override { m_HasTarget = false; }
    void setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config) override;
    PxClothStretchConfig getStretchConfig(PxClothFabricPhaseType::Enum type) const override;
    void setTetherConfig(const PxClothTetherConfig& config) override { m_Tether = config; }
    PxClothTetherConfig getTetherConfig() const override { return m_Tether; }
    void setClothFlag(PxClothFlag::Enum flag, bool value) override { m_Flags = value ? (m_Flags | flag) : (m_Flags & ~PxU32(flag)); }
    PxU32 getClothFlags() const override { return m_Flags; }
    void setActorFlag(PxActorFlag::Enum flag, bool value) override
    {
        const PxU32 flags = value ? (m_ActorFlags | flag) : (m_ActorFlags & ~PxU32(flag));
        // Setting a flag to the value it already has leaves a sleeping cloth asleep; a real
        // change, such as switching gravity back on, wakes it.
        m_Sleeping = m_Sleeping && flags == m_ActorFlags;
        m_ActorFlags = flags;
    }
    PxU32 getActorFlags() const override { return m_ActorFlags; }
    void setDampingCoefficient(const PxVec3& damping) override { m_Damping = damping; }
    void setLinearInertiaScale(const PxVec3& scale) override { m_LinearInertia = scale; }
    void setAngularInertiaScale(const PxVec3& scale) override { m_AngularInertia = scale; }
    void setFrictionCoefficient(PxReal friction) override { m_Friction = friction; }
    void setCollisionMassScale(PxReal scale) override { m_CollisionMassScale = scale; }
    void setVirtualParticles(PxU32 numParticles, const PxU32* indices, PxU32 numWeights, const PxVec3* weights) override;
    PxU32 getNbVirtualParticles() const override { return static_cast<PxU32>(m_VirtualIndices.size() / 4); }
    // Rates below 1, NaN and infinity all become 1, so Step can convert the product with dt to an
    // integer.
    void setSolverFrequency(PxReal frequency) override { m_SolverFrequency = std::isfinite(frequency) && frequency >= 1.0f ? frequency : 1.0f; }
    PxReal getSolverFrequency() const override { return m_SolverFrequency; }
    void setSleepLinearVelocity(PxReal threshold) override { m_SleepVelocity = threshold; }
    PxReal getSleepLinearVelocity() const override { return m_SleepVelocity; }
    bool isSleeping() const override { return m_Sleeping; }
    void wakeUp() override { m_Sleeping = false; }
    PxBounds3 getWorldBounds(PxReal inflation) const override;

    ActorCore& Core() { return m_Core; }
    // One step of the cloth in its scene, after the rigid bodies.
    void Step(PxReal dt, const PxVec3& gravity);
    // The projections of one pass on the soft body's node positions.
    void Project(PxReal dt);

private:
    // The handle given out by lockParticleData. It is a member of the cloth, so there is one per
    // cloth, nothing is allocated for a lock, and the pointer dies with the cloth. Unlocking has
    // nothing to copy back, since the caller wrote into the cloth's own arrays.
    class Lock final : public PxClothParticleData
    {
    public:
        explicit Lock(ClothImpl& cloth) : m_Cloth(cloth) {}
        void unlock() override { m_Cloth.m_Locked = false; }

    private:
        ClothImpl& m_Cloth;
    };

    void ApplyLinkStiffness();
    // A particle pushed out of a collision shape loses that share of its sliding this step.
    void ApplyContactFriction(btVector3& p, const btVector3& start, const btVector3& normal) const
    {
        // Zero, negative and NaN friction all end here, leaving the point as the push placed it.
        if (!(m_Friction > 0))
            return;
        const btVector3 motion = p - start;
        // Removing the part of the motion along the normal leaves the sliding along the surface.
        // For a motion of (3, -1, 0) and normal (0, 1, 0) the sliding is (3, 0, 0); friction 0.5
        // takes back 1.5 of it, and 1 or more takes back the whole.
        const btVector3 sliding = motion - normal * motion.dot(normal);
        p -= sliding * std::min(m_Friction, 1.0f);
    }
    void WriteNodes(PxReal dt);
    void ReadNodes();

    ActorCore m_Core;
    ClothFabricImpl& m_Fabric;
    // Sized in the constructor and never resized afterwards, so the pointers handed out by a lock
    // stay valid for the life of the cloth.
    btAlignedObjectArray<PxClothParticle> m_Current;
    btAlignedObjectArray<PxClothParticle> m_Previous;
    // Either empty or one record per particle; Project tells the two apart by comparing the size
    // with the node count. The separation list follows the same rule.
    btAlignedObjectArray<PxClothParticleMotionConstraint> m_Motion;
    btAlignedObjectArray<PxClothParticleSeparationConstraint> m_Separation;
    btAlignedObjectArray<PxClothCollisionSphere> m_Spheres;
    // Pairs of indices into m_Spheres. Both must stay below its size, because Project reads the
    // spheres through them without a check.
    btAlignedObjectArray<PxU32> m_Capsules;
    // Groups of four: three particle indices, then the index of a weight triple in
    // m_VirtualWeights.
    btAlignedObjectArray<PxU32> m_VirtualIndices;
    btAlignedObjectArray<PxVec3> m_VirtualWeights;
    PxClothStretchConfig m_Stretch[5];
    PxClothTetherConfig m_Tether;
    PxU32 m_Flags = 0;
    PxU32 m_ActorFlags = 0;
    PxVec3 m_Damping;
    PxVec3 m_LinearInertia = PxVec3(1.0f, 1.0f, 1.0f);
    PxVec3 m_AngularInertia = PxVec3(1.0f, 1.0f, 1.0f);
    PxReal m_Friction = 0.0f;
    PxReal m_CollisionMassScale = 0.0f;
    PxReal m_SolverFrequency = 60.0f;
    PxReal m_SleepVelocity = 0.0f;
    PxTransform m_Pose;
    // Means something only while m_HasTarget is set; the next Step either moves the frame here or,
    // if the cloth sleeps, drops the request.
    PxTransform m_Target;
    bool m_HasTarget = false;
    bool m_Sleeping = false;
    bool m_Locked = false;
    // Tells WriteNodes to copy the weights to the nodes and recompute the link constants. The
    // plain steps in between copy positions only.
    bool m_WeightsChanged = true;
    Lock m_Lock;
    // The soft body keeps a pointer to this, so it must outlive m_Body. The destructor deletes the
    // body in its own text, before the members go.
    btSoftBodyWorldInfo m_Info;
    btSoftBody* m_Body = nullptr;
    btSoftBody::Material* m_BendingMaterial = nullptr;
};

ClothImpl::ClothImpl(PhysicsImpl& physics, const PxTransform& pose, ClothFabricImpl& fabric, const PxClothParticle* particles)
    : m_Core(physics, PxActorType::eCLOTH, pose), m_Fabric(fabric), m_Pose(pose), m_Lock(*this)
{
    // Taken here and given back in the destructor, so the fabric's arrays stay readable by Project
    // even after the creator has released it.
    fabric.AddReference();
    const int count = static_cast<int>(fabric.getNbParticles());
    m_Current.resize(count);
    m_Previous.resize(count);
    for (int i = 0; i < count; ++i)
        m_Current[i] = m_Previous[i] = particles[i];
    m_Info.air_density = 0;
    m_Info.m_gravity.setZero();
    m_Info.m_sparsesdf.Initialize();
    btAlignedObjectArray<btVector3> positions;
    btAlignedObjectArray<btScalar> masses;
    positions.resize(count);
    masses.resize(count);
    for (int i = 0; i < count; ++i)
    {
        positions[i] = ClothVector(particles[i].pos);
        // Bullet wants a mass and turns it back into its inverse: an inverse weight of 0.5 becomes
        // mass 2. Zero stands for a fixed particle on both sides, and negative weights are treated
        // as fixed too.
        masses[i] = particles[i].invWeight > 0 ? 1 / particles[i].invWeight : 0;
    }
    m_Body = new btSoftBody(&m_Info, count, count > 0 ? &positions[0] : nullptr, count > 0 ? &masses[0] : nullptr);
    const btAlignedObjectArray<PxU16>& t = fabric.triangles;
    for (int i = 0; i + 2 < t.size(); i += 3)
    {
        // The last argument asks Bullet to skip a link that exists already, so an edge shared by
        // two triangles gives one link and not a doubly stiff pair. The null material means the
        // body's first one, which ApplyLinkStiffness sets for stretching.
        m_Body->appendLink(t[i], t[i + 1], nullptr, true);
        m_Body->appendLink(t[i + 1], t[i + 2], nullptr, true);
        m_Body->appendLink(t[i + 2], t[i], nullptr, true);
        m_Body->appendFace(t[i], t[i + 1], t[i + 2]);
    }
    m_BendingMaterial = m_Body->appendMaterial();
    // Bullet finds the particles two links apart from the links present at this moment, so the
    // triangles' links must be in place first. Its new links get their own material, which lets
    // bending be tuned apart from stretching.
    m_Body->generateBendingConstraints(2, m_BendingMaterial);
    m_Body->m_cfg.kDP = 0;
    m_Body->m_cfg.kDF = 0;
    // Needs both materials, so it comes after the bending material has been appended.
    ApplyLinkStiffness();
}

ClothImpl::~ClothImpl()
{
    delete m_Body;
    // Last, because this may free the fabric that m_Fabric refers to.
    m_Fabric.release();
}

void ClothImpl::release()
{
    if (!m_Core.MayChange("PxCloth::release"))
        return;
    // The scene has to let go of the cloth before its memory is freed; a cloth in no scene skips
    // this.
    if (m_Core.scene != nullptr)
        m_Core.scene->removeActor(*this, false);
    m_Core.physics.Forget(static_cast<PxActor*>(this));
    Delete(this);
}

void ClothImpl::ApplyLinkStiffness()
{
    // One link kind for stretching: the mean of the vertical and horizontal stiffness.
    const PxReal stretch = 0.5f * (m_Stretch[PxClothFabricPhaseType::eVERTICAL].stiffness + m_Stretch[PxClothFabricPhaseType::eHORIZONTAL].stiffness);
    // Vertical 1 and horizontal 0.5 give 0.75. Bullet's linear stiffness runs from 0 to 1, hence
    // the clamp.
    m_Body->m_materials[0]->m_kLST = std::clamp(stretch, 0.0f, 1.0f);
    m_BendingMaterial->m_kLST = std::clamp(m_Stretch[PxClothFabricPhaseType::eBENDING].stiffness, 0.0f, 1.0f);
    // Bullet solves with constants derived from the stiffness and the masses of each link's ends,
    // so a new stiffness has no effect on the links until these are computed again.
    m_Body->updateConstants();
}

void ClothImpl::setParticles(const PxClothParticle* current, const PxClothParticle* previous)
{
    const int count = m_Current.size();
    // Both lists are checked in full before anything is written, so a rejected call leaves the
    // particles and the sleep state as they were. Either list may be null, which keeps that array.
    for (const PxClothParticle* list : {current, previous})
        if (list != nullptr)
            for (int i = 0; i < count; ++i)
                if (!Finite(list[i].pos) || !std::isfinite(list[i].invWeight))
                {
                    Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCloth::setParticles: particle %d is not finite", i);
                    return;
                }
    m_Sleeping = false;
    for (int i = 0; i < count; ++i)
    {
        if (current != nullptr)
        {
            // The flag is only ever raised here, never lowered, so a change still waiting from an
            // earlier call is not lost.
            m_WeightsChanged = m_WeightsChanged || current[i].invWeight != m_Current[i].invWeight;
            m_Current[i] = current[i];
        }
        if (previous != nullptr)
            m_Previous[i] = previous[i];
    }
}

PxClothParticleData* ClothImpl::lockParticleData(PxU32 flags)
{
    if (m_Locked)
    {
        Report(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__, "PxCloth::lockParticleData: already locked");
        return nullptr;
    }
    m_Locked = true;
    // The particles themselves: writes go straight to them.
    m_Lock.particles = m_Current.size() > 0 ? &m_Current[0] : nullptr;
    m_Lock.previousParticles = m_Previous.size() > 0 ? &m_Previous[0] : nullptr;
    // The cloth cannot see what is written through the pointers, so it takes the weights as
    // changed.
    m_WeightsChanged = true;
    // A lock taken for reading only does not disturb a sleeping cloth.
    if (flags & PxDataAccessFlag::eWRITABLE)
        m_Sleeping = false;
    return &m_Lock;
}

void ClothImpl::setMotionConstraints(const PxClothParticleMotionConstraint* constraints)
{
    if (constraints == nullptr)
    {
        // Clearing a list that is already empty changes nothing and does not wake the cloth.
        m_Sleeping = m_Sleeping && m_Motion.size() == 0;
        m_Motion.clear();
        return;
    }
    const int count = m_Current.size();
    // Only NaN is refused as a radius. An infinite one passes and means no limit, since no
    // distance exceeds it in Project.
    for (int i = 0; i < count; ++i)
        if (!Finite(constraints[i].pos) || std::isnan(constraints[i].radius))
        {
            Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCloth::setMotionConstraints: constraint %d is not finite", i);
            return;
        }
    // Must come before the copy below, which overwrites the list it compares with.
    m_Sleeping = m_Sleeping && SameConstraints(m_Motion, constraints, count);
    m_Motion.resize(count);
    for (int i = 0; i < count; ++i)
        m_Motion[i] = constraints[i];
}

void ClothImpl::setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints)
{
    if (constraints == nullptr)
    {
        m_Sleeping = m_Sleeping && m_Separation.size() == 0;
        m_Separation.clear();
        return;
    }
    const int count = m_Current.size();
    for (int i = 0; i < count; ++i)
        if (!Finite(constraints[i].pos) || std::isnan(constraints[i].radius))
        {
            Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCloth::setSeparationConstraints: constraint %d is not finite", i);
            return;
        }
    m_Sleeping = m_Sleeping && SameConstraints(m_Separation, constraints, count);
    m_Separation.resize(count);
    for (int i = 0; i < count; ++i)
        m_Separation[i] = constraints[i];
}

void ClothImpl::setCollisionSpheres(const PxClothCollisionSphere* spheres, PxU32 count)
{
    // Kept so that the new list can be compared with the old one after it has been filled: the
    // comparison is with the spheres actually kept, not with those passed in.
    const btAlignedObjectArray<PxClothCollisionSphere> before = m_Spheres;
    m_Spheres.resize(0);
    for (PxU32 i = 0; i < count; ++i)
        if (Finite(spheres[i].pos) && std::isfinite(spheres[i].radius))
            m_Spheres.push_back(spheres[i]);
    m_Sleeping = m_Sleeping && SameConstraints(before, m_Spheres.size() > 0 ? &m_Spheres[0] : nullptr, m_Spheres.size());
    // Capsules naming spheres that are gone go too.
    btAlignedObjectArray<PxU32> kept;
    // A capsule stays only if both its ends still exist. With three spheres left, the pair (0, 2)
    // is kept and (1, 3) is dropped, which preserves what Project relies on.
    for (int i = 0; i + 1 < m_Capsules.size(); i += 2)
        if (m_Capsules[i] < static_cast<PxU32>(m_Spheres.size()) && m_Capsules[i + 1] < static_cast<PxU32>(m_Spheres.size()))
        {
            kept.push_back(m_Capsules[i]);
            kept.push_back(m_Capsules[i + 1]);
        }
    m_Capsules = kept;
}

void ClothImpl::addCollisionCapsule(PxU32 first, PxU32 second)
{
    // Spheres must be set before the capsules that join them; an index equal to the count is
    // already past the end.
    if (first >= static_cast<PxU32>(m_Spheres.size()) || second >= static_cast<PxU32>(m_Spheres.size()))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCloth::addCollisionCapsule: sphere %u or %u is not there", first, second);
        return;
    }
    m_Capsules.push_back(first);
    m_Capsules.push_back(second);
    m_Sleeping = false;
}

void ClothImpl::setTargetPose(const PxTransform& pose)
{
    if (!pose.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCloth::setTargetPose: the pose is not finite");
        return;
    }
    // Only recorded here. Step makes the move, because the particles have to be shifted against
    // the frame at the same time. A second call before the next step replaces the first.
    m_Target = pose;
    m_HasTarget = true;
    // Being told each frame to go where it already is does not wake the cloth.
    m_Sleeping = m_Sleeping && SamePose(pose, m_Pose);
}

void ClothImpl::setGlobalPose(const PxTransform& pose)
{
    if (!pose.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCloth::setGlobalPose: the pose is not finite");
        return;
    }
    m_Sleeping = m_Sleeping && SamePose(pose, m_Pose);
    // The particles are held in this frame and are not touched, so the cloth jumps along rigidly,
    // without the inertia that a target pose brings. A target still pending is dropped, or the
    // next step would move the cloth away again.
    m_Pose = pose;
    m_HasTarget = false;
}

void ClothImpl::setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config)
{
    // The type indexes m_Stretch directly, so values outside the array must stop here. What is
    // stored can be read back for each accepted type, while the links take theirs from vertical,
    // horizontal and bending.
    if (type == PxClothFabricPhaseType::eINVALID || type > PxClothFabricPhaseType::eSHEARING)
        return;
    m_Stretch[type] = config;
    ApplyLinkStiffness();
}

PxClothStretchConfig ClothImpl::getStretchConfig(PxClothFabricPhaseType::Enum type) const
{
    return type <= PxClothFabricPhaseType::eSHEARING ? m_Stretch[type] : PxClothStretchConfig();
}

void ClothImpl::setVirtualParticles(PxU32 numParticles, const PxU32* indices, PxU32 numWeights, const PxVec3* weights)
{
    // The old set goes first: a call with no particles or a null list clears it, and a call with a
    // bad index leaves the cloth with no virtual particles rather than the previous ones.
    m_VirtualIndices.resize(0);
    m_VirtualWeights.resize(0);
    if (numParticles == 0 || indices == nullptr || weights == nullptr)
        return;
    const PxU32 count = static_cast<PxU32>(m_Current.size());
    // The whole list is checked before any of it is stored, so Project can follow the indices
    // without looking. The fourth number of a group is measured against the weights, not the
    // particles.
    for (PxU32 v = 0; v < numParticles; ++v)
        if (indices[4 * v] >= count || indices[4 * v + 1] >= count || indices[4 * v + 2] >= count || indices[4 * v + 3] >= numWeights)
        {
            Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCloth::setVirtualParticles: virtual particle %u names what is not there", v);
            return;
        }
    for (PxU32 i = 0; i < 4 * numParticles; ++i)
        m_VirtualIndices.push_back(indices[i]);
    for (PxU32 i = 0; i < numWeights; ++i)
        m_VirtualWeights.push_back(weights[i]);
}

PxBounds3 ClothImpl::getWorldBounds(PxReal inflation) const
{
    PxBounds3 bounds;
    if (m_Current.size() == 0)
    {
        // With no particles the minimum and maximum below would stay inverted, so the bounds
        // shrink to the cloth's origin.
        bounds.minimum = bounds.maximum = m_Pose.p;
        return bounds;
    }
    const btTransform pose = ToBt(m_Pose);
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (int i = 0; i < m_Current.size(); ++i)
    {
        // Each particle is taken to the world before measuring, which gives a tighter box than
        // rotating a box made in the cloth's frame.
        const btVector3 p = pose(ClothVector(m_Current[i].pos));
        lo.setMin(p);
        hi.setMax(p);
    }
    // Inflation is a factor on the size about the centre, not a margin: a box from 0 to 4 with 1.5
    // becomes -1 to 5, and 1 leaves it tight.
    const btVector3 centre = (lo + hi) * 0.5f, extent = (hi - lo) * (0.5f * inflation);
    bounds.minimum = ClothPx(centre - extent);
    bounds.maximum = ClothPx(centre + extent);
    return bounds;
}

void ClothImpl::WriteNodes(PxReal dt)
{
    if (m_WeightsChanged)
    {
        // A negative weight becomes 0, the soft body's mark for a fixed node. The link constants
        // depend on the weights at both ends, so they are recomputed after the loop.
        for (int i = 0; i < m_Current.size(); ++i)
            m_Body->m_nodes[i].m_im = std::max(m_Current[i].invWeight, 0.0f);
        m_Body->updateConstants();
        m_WeightsChanged = false;
    }
    for (int i = 0; i < m_Current.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        node.m_x = ClothVector(m_Current[i].pos);
        node.m_q = ClothVector(m_Previous[i].pos);
        // Velocity comes from the last displacement: 0.02 moved with dt = 0.01 gives 2. Whatever
        // moved a particle last step, a projection included, therefore carries on as motion. Step
        // has made sure that dt is above zero.
        node.m_v = (node.m_x - node.m_q) / dt;
        node.m_f.setZero();
    }
}

void ClothImpl::ReadNodes()
{
    for (int i = 0; i < m_Current.size(); ++i)
    {
        // The old current position must be saved before it is overwritten; swapped, the two would
        // be equal and the cloth would lose its velocity. The weights stay as the user set them.
        m_Previous[i].pos = m_Current[i].pos;
        m_Current[i].pos = ClothPx(m_Body->m_nodes[i].m_x);
    }
}

// Runs once per step, after Bullet's own iterations. By then predictMotion has set each node's m_q
// to its place at the start of the step, which friction and swept contact use as the starting
// point. The corrections act one after another on the same point, so a later one wins: a collision
// sphere may push a particle out of its motion constraint.
void ClothImpl::Project(PxReal dt)
{
    btAlignedObjectArray<btSoftBody::Node>& nodes = m_Body->m_nodes;
    const int count = nodes.size();
    const bool swept = (m_Flags & PxClothFlag::eSWEPT_CONTACT) != 0;
    for (int i = 0; i < count; ++i)
    {
        btSoftBody::Node& node = nodes[i];
        if (node.m_im <= 0)
            continue;
        btVector3 p = node.m_x;
        if (m_Motion.size() == count)
        {
            const btVector3 c = ClothVector(m_Motion[i].pos);
            const btScalar r = std::max(m_Motion[i].radius, 0.0f);
            const btVector3 d = p - c;
            // Inside the sphere the particle is free; outside it goes back to the nearest point of
            // the surface. A radius of 0 pins it to the centre, and a negative one was raised to 0
            // above. The direction is never taken from a zero vector, as d is longer than r here.
            if (d.length2() > r * r)
                p = c + d.normalized() * r;
        }
        if (m_Separation.size() == count)
            PushOutOfSphere(p, ClothVector(m_Separation[i].pos), m_Separation[i].radius);
        const int anchor = i < m_Fabric.tetherAnchor.size() ? m_Fabric.tetherAnchor[i] : -1;
        if (anchor >= 0 && m_Tether.stiffness > 0)
        {
            // The anchor was chosen by the fabric's weights. While it is fixed in this cloth too,
            // the loop leaves it alone, so the result does not depend on which of the two comes
            // first.
            const btVector3 a = nodes[anchor].m_x;
            const btScalar limit = m_Fabric.tetherLength[i] * m_Tether.stretchLimit;
            const btVector3 d = p - a;
            const btScalar length = d.length();
            // Only the excess is taken back, as a tether pulls but never pushes. At length 3,
            // limit 2 and stiffness 0.5 the factor is 1/3 * 0.5 = 1/6, so the particle comes in by
            // 0.5.
            if (length > limit && length > SIMD_EPSILON)
                p -= d * ((length - limit) / length * std::min(m_Tether.stiffness, 1.0f));
        }
        for (int s = 0; s < m_Spheres.size(); ++s)
        {
            const btVector3 c = ClothVector(m_Spheres[s].pos);
            const btScalar r = m_Spheres[s].radius;
            if (PushOutOfSphere(p, c, r))
                ApplyContactFriction(p, node.m_q, (p - c).normalized());
            else if (swept)
            {
                // Passed through within the step: stopped on the near side.
                const btVector3 from = node.m_q, motion = p - from;
                const btScalar length2 = motion.length2();
                if (length2 > SIMD_EPSILON)
                {
                    // The parameter of the point on the step's path nearest the centre, held
                    // between the start and the end. The test on length2 keeps a particle that
                    // hardly moved from dividing by almost nothing.
                    const btScalar t = std::clamp((c - from).dot(motion) / length2, btScalar(0), btScalar(1));
                    btVector3 closest = from + motion * t;
                    // A path that never dips into the sphere leaves p alone. From (-2, 0.5, 0) to
                    // (2, 0.5, 0) past a unit sphere at the origin, t is 0.5, the nearest point is
                    // (0, 0.5, 0), and the particle ends at (0, 1, 0) instead of on the far side.
                    if (PushOutOfSphere(closest, c, r))
                        p = closest;
                }
            }
        }
        for (int k = 0; k + 1 < m_Capsules.size(); k += 2)
        {
            const PxClothCollisionSphere& s0 = m_Spheres[static_cast<int>(m_Capsules[k])];
            const PxClothCollisionSphere& s1 = m_Spheres[static_cast<int>(m_Capsules[k + 1])];
            const btVector3 a = ClothVector(s0.pos), b = ClothVector(s1.pos);
            const btVector3 axis = b - a;
            const btScalar length2 = axis.length2();
            // Nearest point on the segment between the two centres. If the centres coincide there
            // is no axis, and the first sphere stands for the capsule.
            const btScalar t = length2 > SIMD_EPSILON ? std::clamp((p - a).dot(axis) / length2, btScalar(0), btScalar(1)) : 0;
            const btVector3 onAxis = a + axis * t;
            // The radius runs evenly from one end to the other: radii 1 and 3 give 2 halfway
            // along, so the shape is tapered.
            if (PushOutOfSphere(p, onAxis, s0.radius + (s1.radius - s0.radius) * t))
                ApplyContactFriction(p, node.m_q, (p - onAxis).normalized());
        }
        node.m_x = p;
    }
    // A virtual particle on each listed triangle meets the spheres; its correction moves its three.
    for (int v = 0; v + 3 < m_VirtualIndices.size(); v += 4)
    {
        btSoftBody::Node* corner[3] = {&nodes[static_cast<int>(m_VirtualIndices[v])], &nodes[static_cast<int>(m_VirtualIndices[v + 1])],
                                       &nodes[static_cast<int>(m_VirtualIndices[v + 2])]};
        const PxVec3& w = m_VirtualWeights[static_cast<int>(m_VirtualIndices[v + 3])];
        // Taken once, before the spheres. With several spheres in contact each correction is
        // measured from this same place and the corrections add up.
        const btVector3 point = corner[0]->m_x * w.x + corner[1]->m_x * w.y + corner[2]->m_x * w.z;
        for (int s = 0; s < m_Spheres.size(); ++s)
        {
            btVector3 moved = point;
            if (!PushOutOfSphere(moved, ClothVector(m_Spheres[s].pos), m_Spheres[s].radius))
                continue;
            const btVector3 correction = moved - point;
            // Each free corner gets the full correction, not its weighted share. With weights that
            // sum to 1 and three free corners, the virtual particle itself moves by exactly that
            // correction; a fixed corner takes no part and the point moves less.
            for (btSoftBody::Node* n : corner)
                if (n->m_im > 0)
                    n->m_x += correction;
        }
    }
    for (int i = 0; i < count; ++i)
        nodes[i].m_v = (nodes[i].m_x - nodes[i].m_q) / dt;
}

// The order matters: the frame moves first, so that gravity and the particles are expressed in the
// new frame; then nodes are written, predicted, solved, projected and read back; the sleep test
// comes last because it compares the two arrays that ReadNodes has just filled.
void ClothImpl::Step(PxReal dt, const PxVec3& gravity)
{
    if (!(dt > 0) || m_Current.size() == 0)
        return;
    if (m_Sleeping)
    {
        // Still where it fell asleep: the pose it was asked to follow is its own.
        m_HasTarget = false;
        return;
    }
    // The frame moves to its target; the particles keep their world place as far as the inertia asks.
    if (m_HasTarget)
    {
        // Takes old local coordinates to new ones for the same place in the world. If the frame
        // goes from x = 0 to x = 1, a particle at local 0 maps to -1. With inertia 1 it stays at
        // world 0; with 0 it rides along to world 1; with 0.25 it gets local -0.25, which is world
        // 0.75.
        const btTransform relative = ToBt(m_Target).inverse() * ToBt(m_Pose);
        const btScalar inertia = std::clamp(m_LinearInertia.x, 0.0f, 1.0f);
        for (int i = 0; i < m_Current.size(); ++i)
        {
            // Current and previous are mapped alike. Shifting only one would turn the frame's move
            // into a sudden velocity when WriteNodes takes their difference.
            for (PxClothParticle* particle : {&m_Current[i], &m_Previous[i]})
            {
                const btVector3 local = ClothVector(particle->pos);
                particle->pos = ClothPx(local.lerp(relative(local), inertia));
            }
        }
        m_Pose = m_Target;
        m_HasTarget = false;
    }
    const bool noGravity = (m_ActorFlags & PxActorFlag::eDISABLE_GRAVITY) != 0;
    // The solver works in the cloth's frame, so world gravity is turned back by the pose. For a
    // cloth rotated 90 degrees about z, gravity (0, -10, 0) becomes (-10, 0, 0).
    m_Info.m_gravity = noGravity ? btVector3(0, 0, 0) : quatRotate(ToBt(m_Pose.q).inverse(), ClothVector(gravity));
    // The frequency becomes a number of position iterations, rounded up and at least one: 250 at
    // dt = 0.01 is 2.5 and gives 3, while 60 gives 0.6 and so 1.
    m_Body->m_cfg.piterations = std::max(1, static_cast<int>(std::ceil(m_SolverFrequency * dt)));
    m_Body->m_cfg.kDP = std::clamp((m_Damping.x + m_Damping.y + m_Damping.z) / 3.0f, 0.0f, 1.0f);
    m_Body->m_cfg.kDF = std::clamp(m_Friction, 0.0f, 1.0f);
    WriteNodes(dt);
    m_Body->predictMotion(dt);
    m_Body->solveConstraints();
    Project(dt);
    m_Body->integrateMotion();
    ReadNodes();
    // Asleep once every free particle moved slower than the threshold in this step.
    if (m_SleepVelocity > 0)
    {
        // The speed threshold as a distance for this step, compared squared to save the root: 0.1
        // at dt = 0.01 allows 0.001. The movement is measured in the cloth's frame.
        const btScalar limit = m_SleepVelocity * dt;
        bool still = true;
        // One particle at or above the limit ends the search and keeps the cloth awake. Fixed
        // particles do not count, so a cloth made only of those falls asleep after its first step.
        for (int i = 0; i < m_Current.size() && still; ++i)
            still = m_Current[i].invWeight <= 0 || (ClothVector(m_Current[i].pos) - ClothVector(m_Previous[i].pos)).length2() < limit * limit;
        m_Sleeping = still;
    }
}

// ---------------------------------------------------------------------------------------------
void StepCloth(PxActor& actor, PxReal dt, const PxVec3& gravity)
{
    // The cast is not checked at run time: the caller must pass an actor whose type is eCLOTH. The
    // same holds for ClothCoreOf.
    static_cast<ClothImpl&>(actor).Step(dt, gravity);
}

ActorCore& ClothCoreOf(PxActor& actor)
{
    return static_cast<ClothImpl&>(actor).Core();
}

void DestroyFabric(ClothFabricImpl* fabric)
{
    fabric->Destroy();
}

PxCloth* PhysicsImpl::createCloth(const PxTransform& pose, PxClothFabric& fabric, const PxClothParticle* particles, PxU32)
{
    ClothFabricImpl& kitFabric = static_cast<ClothFabricImpl&>(fabric);
    const PxU32 count = kitFabric.getNbParticles();
    // The particle array must hold as many entries as the fabric has particles; its length is not
    // passed, so it cannot be tested here.
    if (!pose.isFinite() || (count > 0 && particles == nullptr))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxPhysics::createCloth: a finite pose and the fabric's particles are needed");
        return nullptr;
    }
    for (PxU32 i = 0; i < count; ++i)
        if (!particles[i].pos.isFinite() || !std::isfinite(particles[i].invWeight))
        {
            Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxPhysics::createCloth: particle %u is not finite", i);
            return nullptr;
        }
    ClothImpl* cloth = New<ClothImpl>("PxCloth", *this, pose, kitFabric, particles);
    if (cloth != nullptr)
        m_Actors.push_back(cloth);
    return cloth;
}
}  // namespace kit

PxClothFabric* PxClothFabricCreate(PxPhysics& physics, const PxClothMeshDesc& desc, const PxVec3&, bool)
{
    const PxU32 count = desc.points.count;
    // A stride of 0 means tightly packed. The default for triangles is 6 bytes, three 16-bit
    // indices.
    const PxU32 pointStride = desc.points.stride != 0 ? desc.points.stride : sizeof(PxClothParticle);
    const PxU32 triangleStride = desc.triangles.stride != 0 ? desc.triangles.stride : 6;
    // The particle count is held to 65535 because the indices are 16 bits wide. A stride smaller
    // than its record would make neighbours overlap. A mesh without triangles is accepted, and its
    // data may then be null.
    if (count == 0 || desc.points.data == nullptr || count > 0xFFFFu || pointStride < sizeof(PxClothParticle) || triangleStride < 6 ||
        (desc.triangles.count > 0 && desc.triangles.data == nullptr))
    {
        kit::Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxClothFabricCreate: the mesh description is not valid");
        return nullptr;
    }
    const auto* points = static_cast<const uint8_t*>(desc.points.data);
    const auto* triangles = static_cast<const uint8_t*>(desc.triangles.data);
    // The indices are checked before the fabric is allocated, so a refusal leaves nothing to free.
    for (PxU32 t = 0; t < desc.triangles.count; ++t)
    {
        PxU16 index[3];
        // Copied byte by byte because a free choice of stride may leave the record unaligned for
        // its type.
        std::memcpy(index, triangles + size_t(t) * triangleStride, sizeof(index));
        if (index[0] >= count || index[1] >= count || index[2] >= count)
        {
            kit::Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxClothFabricCreate: triangle %u names a particle past %u", t, count);
            return nullptr;
        }
    }
    kit::PhysicsImpl& kitPhysics = static_cast<kit::PhysicsImpl&>(physics);
    kit::ClothFabricImpl* fabric = kit::New<kit::ClothFabricImpl>("PxClothFabric", kitPhysics);
    if (fabric == nullptr)
        return nullptr;
    fabric->restPositions.resize(static_cast<int>(count));
    fabric->invWeights.resize(static_cast<int>(count));
    for (PxU32 i = 0; i < count; ++i)
    {
        PxClothParticle particle;
        std::memcpy(&particle, points + size_t(i) * pointStride, sizeof(particle));
        fabric->restPositions[static_cast<int>(i)] = particle.pos;
        fabric->invWeights[static_cast<int>(i)] = particle.invWeight;
    }
    for (PxU32 t = 0; t < desc.triangles.count; ++t)
    {
        PxU16 index[3];
        std::memcpy(index, triangles + size_t(t) * triangleStride, sizeof(index));
        for (PxU16 v : index)
            fabric->triangles.push_back(v);
    }
    // Tethers: each free particle to the nearest fixed one, at their distance at rest.
    fabric->tetherAnchor.resize(static_cast<int>(count), -1);
    fabric->tetherLength.resize(static_cast<int>(count), 0.0f);
    for (int i = 0; i < static_cast<int>(count); ++i)
    {
        // A fixed particle needs no tether and keeps the -1 set above.
        if (fabric->invWeights[i] <= 0)
            continue;
        btScalar best = BT_LARGE_FLOAT;
        // Every free particle is measured against every fixed one, so the cost grows with the
        // product of their numbers. With no fixed particle the anchor stays -1 and Project skips
        // the tether.
        for (int j = 0; j < static_cast<int>(count); ++j)
        {
            if (fabric->invWeights[j] > 0)
                continue;
            const btScalar d = (kit::ToBt(fabric->restPositions[i]) - kit::ToBt(fabric->restPositions[j])).length();
            // The strict comparison keeps the lower index when two fixed particles are equally
            // near. The distance is the straight line, not the way along the cloth.
            if (d < best)
            {
                best = d;
                fabric->tetherAnchor[i] = j;
                fabric->tetherLength[i] = static_cast<PxReal>(d);
            }
        }
    }
    // Handed to the physics object only when complete; the matching Forget is in release() and
    // Destroy().
    kitPhysics.Track(fabric);
    return fabric;
}
}  // namespace physx
