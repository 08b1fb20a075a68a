/*
 * Decides whether two character controllers may touch, collects the hits of moving controllers and
 * holds the one PhysX controller manager. During a move PhysX calls the filter and the hit report,
 * and both find the component through the controller's user data. Hits are appended to one growing
 * array that is kept until ClearHits. The manager is bound to a single scene, so it is released
 * and made again when the main scene changes.
 */
#include "Runtime/Physics/CharacterControllerCallbacks.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsWorld.h"

namespace
{
physx::PxControllerManager* s_ControllerManager = nullptr;

Palvo::Component* ComponentOf(const physx::PxController& controller)
{
    return static_cast<Palvo::Component*>(controller.getUserData());
}

// The query filter data of the controller's first shape.
physx::PxFilterData FirstShapeQueryData(const physx::PxController& controller)
{
    physx::PxShape* shape = nullptr;
    // With no actor or no shape the caller gets default filter data, whose words are all 0, so the
    // controller counts as layer 0.
    if (controller.getActor() != nullptr && controller.getActor()->getShapes(&shape, 1, 0) == 1 && shape != nullptr)
        return shape->getQueryFilterData();
    return physx::PxFilterData();
}

Vector3f HitVector(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
}  // namespace

bool ControllerFilterCallback::filter(const physx::PxController& a, const physx::PxController& b)
{
    Palvo::Component* first = ComponentOf(a);
    Palvo::Component* second = ComponentOf(b);
    // PhysX reads true as "let them collide", so controllers without a component or game object
    // are not filtered out.
    if (first == nullptr || second == nullptr || first->GetGameObjectPtr() == nullptr || second->GetGameObjectPtr() == nullptr)
        return true;
    const int la = static_cast<int>(first->GetGameObjectPtr()->GetLayer());
    const int lb = static_cast<int>(second->GetGameObjectPtr()->GetLayer());
    PhysicsManager& manager = GetPhysicsManager();
    // Bit lb of la's mask decides: for lb = 9 the test looks at 1u << 9, or 0x200. The & 31 keeps
    // the shift within the 32 bits.
    if ((manager.GetLayerCollisionMask(la) & (1u << (lb & 31))) == 0)
        return false;
    const physx::PxFilterData da = FirstShapeQueryData(a);
    const physx::PxFilterData db = FirstShapeQueryData(b);
    // The low byte of word0 serves as the layer, so 0x305 gives layer 5. This tests the shapes'
    // own filter data, after the game objects' layers above.
    return !manager.GetIgnoreLayerCollision(static_cast<int>(da.word0 & 0xFF), static_cast<int>(db.word0 & 0xFF)) &&
           !manager.GetIgnoreCollision(da, db);
}

ControllerHitReport::~ControllerHitReport()
{
    if (m_Hits != nullptr)
        PALVO_FREE(kMemPhysics, m_Hits);
    m_Hits = nullptr;
    m_Count = m_Capacity = 0;
}

void ControllerHitReport::Record(const physx::PxControllerHit& hit, Palvo::Component* objectHit)
{
    Palvo::Component* mover = hit.controller != nullptr ? ComponentOf(*hit.controller) : nullptr;
    Palvo::GameObject* go = mover != nullptr ? mover->GetGameObjectPtr() : nullptr;
    if (go == nullptr || !go->HasComponentWantingMessage(kOnControllerColliderHit))
        return;
    if (m_Count == m_Capacity)
    {
        // The capacity goes 0, 1, 2, 4, 8. ClearHits resets only the count, so later moves fill
        // the same memory again.
        const int32_t grown = std::max(1, m_Capacity * 2);
        auto* fresh = static_cast<ControllerColliderHitRecord*>(PALVO_MALLOC(kMemPhysics, sizeof(ControllerColliderHitRecord) * static_cast<size_t>(grown)));
        if (m_Count > 0)
            std::memcpy(static_cast<void*>(fresh), m_Hits, sizeof(ControllerColliderHitRecord) * static_cast<size_t>(m_Count));
        if (m_Hits != nullptr)
            PALVO_FREE(kMemPhysics, m_Hits);
        m_Hits = fresh;
        m_Capacity = grown;
    }
    // Taken after the growth, which moves the array. Pointers from GetHits likewise hold only
    // until the array grows again.
    ControllerColliderHitRecord& record = m_Hits[m_Count++];
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.objectHit = objectHit;
    record.point = Vector3f(static_cast<float>(hit.worldPos.x), static_cast<float>(hit.worldPos.y), static_cast<float>(hit.worldPos.z));
    record.normal = HitVector(hit.worldNormal);
    record.direction = HitVector(hit.dir);
    record.length = hit.length;
}

void ControllerHitReport::onShapeHit(const physx::PxControllerShapeHit& hit)
{
    Record(hit, hit.shape != nullptr ? static_cast<Palvo::Component*>(hit.shape->userData) : nullptr);
}

void ControllerHitReport::onControllerHit(const physx::PxControllersHit& hit)
{
    Record(hit, hit.other != nullptr ? ComponentOf(*hit.other) : nullptr);
}

namespace
{
// Made by the unit's static initialisation; the hit report's array is freed at exit.
ControllerFilterCallback s_ControllerFilter;
ControllerHitReport s_ControllerHitReport;
}  // namespace

ControllerFilterCallback& GetControllerFilterCallback()
{
    return s_ControllerFilter;
}

ControllerHitReport& GetControllerHitReport()
{
    return s_ControllerHitReport;
}

physx::PxControllerManager* GetControllerManager()
{
    return s_ControllerManager;
}

void CreateControllerManager()
{
    if (physx::PxScene* scene = GetPhysicsScene())
        s_ControllerManager = physx::PxCreateControllerManager(*scene);
}

void ReleaseControllerManager()
{
    if (s_ControllerManager != nullptr)
        s_ControllerManager->release();
    s_ControllerManager = nullptr;
    // Records of controllers that are gone point at nothing.
    s_ControllerHitReport.ClearHits();
}

void RecreateControllerManager()
{
    if (s_ControllerManager == nullptr)
        return;
    // The release comes first because CreateControllerManager overwrites the pointer without
    // looking at it.
    ReleaseControllerManager();
    CreateControllerManager();
}
