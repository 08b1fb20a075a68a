// Character controllers: each an upright capsule on a kinematic actor of its own, moved by
// sweeping the capsule through the scene and sliding along what it meets. Other controllers are
// offered to the controller filter; every hit goes to the controller's hit report.

#include <algorithm>
#include <cmath>

#include "Platform/Physics3D/KitInternal.h"

namespace physx
{
namespace kit
{
namespace
{
// A capsule geometry lies along x: turned a quarter about z it stands along y.
const PxQuat kUpright(0.0f, 0.0f, 0.70710678f, 0.70710678f);
// Caps the sweeps of one move. In a corner the remainder can be turned from one surface to the
// next without being used up, and whatever is left after the tenth pass is dropped.
constexpr int kMaxMoveIterations = 10;

PxVec3 MoveAdd(const PxVec3& a, const PxVec3& b) { return PxVec3(a.x + b.x, a.y + b.y, a.z + b.z); }
PxVec3 MoveScale(const PxVec3& a, PxReal s) { return PxVec3(a.x * s, a.y * s, a.z * s); }
PxReal MoveDot(const PxVec3& a, const PxVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
PxReal MoveLength(const PxVec3& a) { return std::sqrt(MoveDot(a, a)); }

class ManagerImpl;

// The position kept here is the one that counts: setPosition and move change it and push it to the
// actor, and nothing reads the actor's pose back.
class ControllerImpl final : public PxController
{
public:
    // The geometry takes half the height of the part between the caps: height 1.0 and radius 0.25
    // give a half height of 0.5 and 1.5 from end to end. createController builds the actor's shape
    // from the same expression, and the two must agree or move would sweep another capsule than
    // the one in the scene.
    ControllerImpl(ManagerImpl& manager, PxRigidDynamic& actor, const PxCapsuleControllerDesc& desc)
        : m_Manager(manager), m_Actor(actor), m_Geometry(desc.radius, desc.height * 0.5f), m_ContactOffset(desc.contactOffset),
          m_Report(desc.reportCallback), m_UserData(desc.userData), m_Position(desc.position)
    {
    }

    void release() override;
    PxU32 move(const PxVec3& displacement, PxReal minDist, PxReal elapsedTime, const PxControllerFilters& filters) override;
    PxExtendedVec3 getPosition() const override { return m_Position; }
    bool setPosition(const PxExtendedVec3& position) override
    {
        // One bad component refuses the whole position, with no report, and leaves the controller
        // where it was.
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
            return false;
        m_Position = position;
        // Placed directly, without a sweep or a hit report, so nothing on the way stops it.
        m_Actor.setGlobalPose(Pose(), false);
        return true;
    }
    PxRigidDynamic* getActor() const override { return &m_Actor; }
    void* getUserData() const override { return m_UserData; }
    void setUserData(void* userData) override { m_UserData = userData; }
    PxReal getContactOffset() const override { return m_ContactOffset; }

    // The actor's pose: the capsule's centre, upright through the shape's local pose.
    PxTransform Pose() const { return PxTransform(PxVec3(PxReal(m_Position.x), PxReal(m_Position.y), PxReal(m_Position.z))); }
    // Frees the record and its actor (the manager's release and purge).
    void Destroy()
    {
        // The actor goes first: the reference to it is a member and can't be read once this object
        // is deleted.
        m_Actor.release();
        Delete(this);
    }

    ~ControllerImpl() override = default;

private:
    ManagerImpl& m_Manager;
    // Held by reference but owned: Destroy releases it.
    PxRigidDynamic& m_Actor;
    PxCapsuleGeometry m_Geometry;
    PxReal m_ContactOffset;
    // May be null; move then skips the reports but still collects its flags.
    PxUserControllerHitReport* m_Report;
    void* m_UserData;
    PxExtendedVec3 m_Position;
};

class ManagerImpl final : public PxControllerManager
{
public:
    explicit ManagerImpl(PxScene& scene) : m_Scene(scene) {}

    void release() override
    {
        // The controllers go first, as their list is a member and each of them refers back to this
        // manager.
        purgeControllers();
        Delete(this);
    }
    PxScene& getScene() const override { return m_Scene; }
    PxU32 getNbControllers() const override { return static_cast<PxU32>(m_Controllers.size()); }
    PxController* getController(PxU32 index) override
    {
        // An index past the end gives null. Indexes follow the order of creation, and those after
        // a released controller drop by one.
        return index < static_cast<PxU32>(m_Controllers.size()) ? m_Controllers[static_cast<int>(index)] : nullptr;
    }
    PxController* createController(const PxCapsuleControllerDesc& desc) override;
    void purgeControllers() override
    {
        // The scene may be gone already (released before its manager): the actors were taken out then.
        while (m_Controllers.size() > 0)
        {
            // Each entry leaves the list before it is freed, so the list never holds a dead
            // pointer. Destroy is called rather than release, which would search the list for an
            // entry already taken out.
            ControllerImpl* last = m_Controllers[m_Controllers.size() - 1];
            m_Controllers.pop_back();
            last->Destroy();
        }
    }

    void Forget(ControllerImpl* controller) { RemoveInOrder(m_Controllers, controller); }
    // Tells a controller's actor from any other by its address; null means an ordinary actor. The
    // search is linear and runs for each candidate the sweep offers the filter.
    ControllerImpl* ControllerOfActor(const PxRigidActor* actor) const
    {
        for (int i = 0; i < m_Controllers.size(); ++i)
            if (m_Controllers[i]->getActor() == actor)
                return m_Controllers[i];
        return nullptr;
    }

    ~ManagerImpl() override = default;

private:
    PxScene& m_Scene;
    btAlignedObjectArray<ControllerImpl*> m_Controllers;
};

// The sweep's pre-filter: never the moving controller itself; another controller only when the
// controller filter lets the pair collide; every other shape through the caller's filter.
class MoveFilter final : public PxQueryFilterCallback
{
public:
    MoveFilter(const ManagerImpl& manager, const ControllerImpl& self, const PxControllerFilters& filters)
        : m_Manager(manager), m_Self(self), m_Filters(filters)
    {
    }

    PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor, PxHitFlags& flags) override
    {
        // The controller's own capsule stands where the sweep starts, so without this test it
        // would block its own move at once.
        if (actor == m_Self.getActor())
            return PxQueryHitType::eNONE;
        if (ControllerImpl* other = m_Manager.ControllerOfActor(actor))
        {
            // Without a controller filter, controllers block each other. The caller's shape filter
            // is not asked about them.
            if (m_Filters.mCCTFilterCallback != nullptr && !m_Filters.mCCTFilterCallback->filter(m_Self, *other))
                return PxQueryHitType::eNONE;
            return PxQueryHitType::eBLOCK;
        }
        if (m_Filters.mFilterCallback != nullptr)
            return m_Filters.mFilterCallback->preFilter(filterData, shape, actor, flags);
        return PxQueryHitType::eBLOCK;
    }

    PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) override
    {
        // Splits hits as preFilter does: a controller was settled there and stays a block. move
        // adds only the pre-filter flag, so a call to this one depends on the caller's own flags.
        if (m_Filters.mFilterCallback != nullptr && m_Manager.ControllerOfActor(hit.actor) == nullptr)
            return m_Filters.mFilterCallback->postFilter(filterData, hit);
        return PxQueryHitType::eBLOCK;
    }

private:
    // These references are good for one move only, where the filter is a local.
    const ManagerImpl& m_Manager;
    const ControllerImpl& m_Self;
    const PxControllerFilters& m_Filters;
};

void ControllerImpl::release()
{
    // Must come before Destroy, which frees this object and with it the way to the manager.
    m_Manager.Forget(this);
    Destroy();
}

PxU32 ControllerImpl::move(const PxVec3& displacement, PxReal minDist, PxReal, const PxControllerFilters& filters)
{
    if (!displacement.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxController::move: the displacement is not finite");
        return 0;
    }
    PxScene* scene = m_Actor.getScene();
    const PxReal asked = MoveLength(displacement);
    // Written as a negated comparison so that a zero length and a NaN both end here, before the
    // division below.
    if (scene == nullptr || !(asked > 0.0f))
        return 0;
    // Direction and length as asked are kept for the hit reports; the remainder changes with every
    // slide.
    const PxVec3 askedDirection = MoveScale(displacement, 1.0f / asked);
    // The floor keeps the division by the remaining length sound when the caller passes a minDist
    // of zero or less.
    const PxReal stopBelow = std::max(minDist, 1e-6f);
    MoveFilter filter(m_Manager, *this, filters);
    // The pre-filter flag is added whatever the caller passed, since the controller's own actor is
    // left out only there.
    PxQueryFilterData queryData(filters.mFilterData != nullptr ? *filters.mFilterData : PxFilterData(), filters.mFilterFlags | PxQueryFlag::ePREFILTER);

    PxVec3 position(PxReal(m_Position.x), PxReal(m_Position.y), PxReal(m_Position.z));
    PxVec3 rest = displacement;
    PxU32 sides = 0;
    for (int i = 0; i < kMaxMoveIterations; ++i)
    {
        const PxReal length = MoveLength(rest);
        // A displacement no longer than minDist ends here on the first pass: no sweep, no move, no
        // flags.
        if (!(length > stopBelow))
            break;
        const PxVec3 direction = MoveScale(rest, 1.0f / length);
        PxSweepBuffer hits;
        // Looked ahead by the contact offset, so the capsule stops that far before what it meets.
        if (!scene->sweep(m_Geometry, PxTransform(position, kUpright), direction, length + m_ContactOffset, hits, PxHitFlag::eDEFAULT, queryData,
                          &filter) ||
            !hits.hasBlock)
        {
            // Nothing blocks within the remainder plus the contact offset, so all of it is
            // travelled and the move is done.
            position = MoveAdd(position, rest);
            break;
        }
        const PxSweepHit& hit = hits.block;
        // With 1.0 left and an offset of 0.1, a hit at 0.5 allows 0.4. A hit at 0.05 is already
        // inside the offset and allows 0, never a step back.
        const PxReal advance = std::min(length, std::max(0.0f, hit.distance - m_ContactOffset));
        position = MoveAdd(position, MoveScale(direction, advance));
        // Called in the middle of the move: getPosition and the actor still give the starting
        // place during the callback. A surface met on several passes is reported each time.
        if (m_Report != nullptr)
        {
            ControllerImpl* other = m_Manager.ControllerOfActor(hit.actor);
            PxControllerHit common;
            common.controller = this;
            common.worldPos = PxExtendedVec3(hit.position.x, hit.position.y, hit.position.z);
            common.worldNormal = hit.normal;
            common.dir = askedDirection;
            common.length = asked;
            if (other != nullptr)
            {
                PxControllersHit report;
                // Assigns only the base part, shared by both kinds of report; the fields of the
                // derived type follow.
                static_cast<PxControllerHit&>(report) = common;
                report.other = other;
                m_Report->onControllerHit(report);
            }
            else
            {
                PxControllerShapeHit report;
                static_cast<PxControllerHit&>(report) = common;
                report.shape = hit.shape;
                report.actor = hit.actor;
                report.triangleIndex = hit.faceIndex;
                m_Report->onShapeHit(report);
            }
        }
        // 0.707 is about the cosine of 45 degrees. A normal with y 0.8, a slope of about 37
        // degrees, counts as down; y 0.6, about 53 degrees, counts as sides. The flags add up over
        // the passes.
        if (hit.normal.y > 0.707f)
            sides |= PxControllerCollisionFlag::eCOLLISION_DOWN;
        else if (hit.normal.y < -0.707f)
            sides |= PxControllerCollisionFlag::eCOLLISION_UP;
        else
            sides |= PxControllerCollisionFlag::eCOLLISION_SIDES;
        // Slide: what is left loses its part into the surface.
        rest = MoveScale(direction, length - advance);
        // Negative when the remainder still points into the surface. With (0.6, -0.3, 0) left and
        // the normal (0, 1, 0) this is -0.3, and adding 0.3 of the normal leaves (0.6, 0, 0). At
        // zero or above the remainder already runs along or away from the surface and is kept.
        const PxReal into = MoveDot(rest, hit.normal);
        if (into < 0.0f)
            rest = MoveAdd(rest, MoveScale(hit.normal, -into));
    }
    // Stored once, after the last pass, and then handed to the actor so that the two agree.
    m_Position = PxExtendedVec3(position.x, position.y, position.z);
    m_Actor.setGlobalPose(Pose(), false);
    return sides;
}

PxController* ManagerImpl::createController(const PxCapsuleControllerDesc& desc)
{
    if (!desc.isValid() || desc.material == nullptr)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxControllerManager::createController: invalid description");
        return nullptr;
    }
    const PxTransform pose(PxVec3(PxReal(desc.position.x), PxReal(desc.position.y), PxReal(desc.position.z)));
    PxRigidDynamic* actor = m_Scene.getPhysics().createRigidDynamic(pose);
    if (actor == nullptr)
        return nullptr;
    actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    // The quarter turn sits in the shape's local pose, so the actor's own rotation stays identity.
    // move sweeps with the same turn; change both together.
    if (actor->createShape(PxCapsuleGeometry(desc.radius, desc.height * 0.5f), *desc.material, PxTransform(PxVec3(), kUpright)) == nullptr)
    {
        // Each failure from here on gives back the actor made above, which no controller owns yet.
        actor->release();
        return nullptr;
    }
    ControllerImpl* controller = New<ControllerImpl>("PxController", *this, *actor, desc);
    if (controller == nullptr)
    {
        actor->release();
        return nullptr;
    }
    // The actor enters the scene only once its controller exists, so no failure path has to take
    // it out again.
    m_Scene.addActor(*actor);
    m_Controllers.push_back(controller);
    return controller;
}
}  // namespace
}  // namespace kit

PxControllerManager* PxCreateControllerManager(PxScene& scene)
{
    // Null when no foundation is live or the host's allocator fails. The manager keeps a reference
    // to the scene.
    return kit::New<kit::ManagerImpl>("PxControllerManager", scene);
}
}  // namespace physx
