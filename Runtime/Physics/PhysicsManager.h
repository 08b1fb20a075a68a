#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Physics3D/PhysicsKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/PhysicsWorld.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Utilities/dynamic_array.h"

class Transform;
class Collider;
struct MessageIdentifier;
namespace Palvo
{
class GameObject;
class Component;
}

// The physic material asset is not a class of this build; a stored reference to one is kept. Its
// values and what it writes into a kit material are here for whoever registers the class.
struct PhysicMaterial
{
    static constexpr int32_t kClassID = 134;
    static constexpr const char* kClassName = "PhysicMaterial";

    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    int frictionCombine = 0;  // average, minimum, multiply, maximum
    int bounceCombine = 0;
    physx::PxMaterial* sdkMaterial = nullptr;

    // Friction, bounciness (clamped to 0..1 as restitution) and the combine modes, into the given
    // kit material or, for none, the material's own.
    void ApplyToSdkMaterial(physx::PxMaterial* material = nullptr) const;
    // The same into the kit's first material, the default one.
    void ApplyToDefaultSdkMaterial() const;
    void ReleaseSdkMaterial();
};

// A node of the manager's intrusive lists.
struct PhysicsListNode
{
    PhysicsListNode* prev = nullptr;
    PhysicsListNode* next = nullptr;

    PhysicsListNode() = default;
    ~PhysicsListNode() { Unlink(); }
    PhysicsListNode(const PhysicsListNode&) = delete;
    PhysicsListNode& operator=(const PhysicsListNode&) = delete;

    bool IsInList() const { return next != nullptr; }
    void Unlink();
};

// A list head; nodes are walked in the order they were appended.
struct PhysicsList
{
    PhysicsListNode head;

    PhysicsList() { head.prev = head.next = &head; }
    ~PhysicsList() { Clear(); }
    bool IsEmpty() const { return head.next == &head; }
    void PushBack(PhysicsListNode& node);
    // Unlinks every node.
    void Clear();
    template<class Node, class Function>
    void ForEach(Function function)
    {
        for (PhysicsListNode* n = head.next; n != &head;)
        {
            PhysicsListNode* next = n->next;
            function(static_cast<Node&>(*n));
            n = next;
        }
    }
};

// What the step asks of a dynamic body; the body component implements it.
class PhysicsBody
{
public:
    virtual physx::PxRigidDynamic* GetDynamicActor() const = 0;
    virtual Transform& GetBodyTransform() const = 0;
    virtual Palvo::GameObject& GetBodyGameObject() const = 0;
    // Non-zero when the body freezes positions or rotations.
    virtual uint32_t GetConstraintFlags() const = 0;
    virtual void ApplyConstraints() = 0;
    // 0 none, 1 interpolate, 2 extrapolate.
    virtual int GetInterpolationMode() const = 0;

protected:
    ~PhysicsBody() {}
};

struct PhysicsBodyNode : PhysicsListNode
{
    PhysicsBody* body = nullptr;
};

// A body whose poses are interpolated between fixed steps. A new node, and one whose body a
// script moved, is skipped until the next fixed step.
struct PhysicsInterpolationNode : PhysicsListNode
{
    PhysicsBody* body = nullptr;
    bool skip = true;
    Vector3f previousPosition;
    Quaternionf previousRotation;
};

// A collider's queued warning, logged with its description at the next step.
struct ColliderWarningNode : PhysicsListNode
{
    Object* collider = nullptr;
    std::string text;
};

// What a step reported, buffered by the simulation callbacks and delivered after the write-back.
struct PhysicsTriggerRecord
{
    uint32_t event;  // 4 touch found, 16 touch lost
    Collider* trigger;
    Collider* other;
};

struct PhysicsTriggerPair
{
    uint8_t flag;
    Collider* trigger;
    Collider* other;
};

// Trigger pairs by their two kit shapes (trigger first).
typedef std::map<std::pair<const physx::PxShape*, const physx::PxShape*>, PhysicsTriggerPair> PhysicsTriggerMap;

// One contact point, in its record's circular list.
struct PhysicsContactPoint
{
    PhysicsContactPoint* prev;
    PhysicsContactPoint* next;
    Collider* thisCollider;
    Collider* otherCollider;
    Vector3f point;
    Vector3f normal;
};

struct PhysicsContactList
{
    PhysicsContactPoint* prev;
    PhysicsContactPoint* next;
};

// A collision as the collision messages carry it (parameter 100004).
struct PhysicsCollisionRecord
{
    uint32_t events;  // 4 touch found, 8 touch persists, 16 touch lost
    uint8_t side;     // 0 while the first object receives it, 1 the second
    Palvo::Component* bodies[2];
    Collider* colliders[2];
    Vector3f impulse;
    float reserved[3];
    Vector3f relativeVelocity;
    PhysicsContactList contacts;
    uint64_t contactCount;

    // The list's head: the record itself stands for it.
    PhysicsContactPoint* Head() { return reinterpret_cast<PhysicsContactPoint*>(&contacts); }
    const PhysicsContactPoint* Head() const { return reinterpret_cast<const PhysicsContactPoint*>(&contacts); }
    void Append(PhysicsContactPoint* point);
    // After the record has moved (its array grew): the list's ends point at its new place.
    void Relink();
    // The points go to the free list (linked through next), for the next records to reuse.
    void FreeContacts(PhysicsContactPoint*& freeList);
};
static_assert(sizeof(PhysicsContactPoint) == 56 && sizeof(PhysicsCollisionRecord) == 104, "the collision record's layout");

// The project's 3D physics settings and the per-step bookkeeping; the simulation event callback
// of the main scene.
class PhysicsManager : public GlobalGameManager, public physx::PxSimulationEventCallback
{
    PALVO_DECLARE_CLASS(PhysicsManager, GlobalGameManager, 55)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr int kLayerCount = 32;
    static constexpr int kBodyListCount = 64;

    PhysicsManager(int32_t memoryLabel, ObjectCreationMode mode);
    ~PhysicsManager() override;

    // The physics world starts and stops with the class.
    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The simulation events, called inside the fetch of a step's results on the main thread;
    // wake and sleep need nothing.
    void onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count) override;
    void onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs, physx::PxU32 count) override;
    void onConstraintBreak(physx::PxConstraintInfo* constraints, physx::PxU32 count) override;
    void onWake(physx::PxActor**, physx::PxU32) override {}
    void onSleep(physx::PxActor**, physx::PxU32) override {}

    // Layers a and b ignore each other when bit b of row a is clear. Numbers outside 0..31 are
    // an error and count as not ignored; a row the stored matrix lacks lets every layer through.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Row `layer` of the matrix: 0xFFFFFFFF for a row the matrix lacks or a layer outside it.
    uint32_t GetLayerCollisionMask(int layer) const;
    // Whether the first shape's collider ignores the second's (its ignore list).
    bool GetIgnoreCollision(const physx::PxFilterData& a, const physx::PxFilterData& b) const;

    const Vector3f& GetGravity() const { return m_Gravity; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    // Only while the physics object exists; a value that is not above 0 is refused.
    void SetDefaultContactOffset(float value);
    // The first kit material takes the default material's values, or 0.6, 0.6 and 0 without one.
    void UpdateDefaultMaterial();
    // Switches the collider classes' handling of "OnTransformChanged" on or off.
    void SetTransformMessagesEnabled(bool enabled);
    bool AreTransformMessagesEnabled() const { return m_TransformMessagesEnabled != 0; }
    const std::vector<int32_t>& GetColliderClasses() const { return m_ColliderClasses; }

    // After a scene unload: a main scene left without actors is made afresh.
    void ResetEmptyScene();

    // The player-loop operations.
    void RestoreBodyPoses();
    void StepFixed();
    void Interpolate();
    // Interpolation at `diff` seconds past the time the fixed steps reached.
    void InterpolateBy(float diff, float fixedDelta);
    void LateClothUpdate();

    // The scene queries' scratch, sized once: kit hits of sweeps, raycasts and overlaps, pointers,
    // and the raycasts' result array (it grows beyond its first room when needed).
    static constexpr int kQueryScratchSize = 128;
    physx::PxSweepHit* GetSweepScratch() { return m_SweepScratch.data(); }
    physx::PxRaycastHit* GetRaycastScratch() { return m_RaycastScratch.data(); }
    physx::PxOverlapHit* GetOverlapScratch() { return m_OverlapScratch.data(); }
    void** GetPointerScratch() { return m_PointerScratch.data(); }
    dynamic_array<RaycastHit>& GetRaycastResults() { return m_RaycastResults; }

    // Contact reporting: the delivery after the write-back, and the trigger maps' upkeep.
    void DeliverPhysicsMessages();
    void PromoteTriggerPairsToStay(Collider* collider);
    void RemoveColliderTriggerPairs(Collider* collider);
    const PhysicsTriggerMap& GetTriggerStayMap() const { return m_TriggerStayMap; }
    const PhysicsTriggerMap& GetTriggerMap() const { return m_TriggerMap; }

    void AddColliderWarning(ColliderWarningNode& node) { m_ColliderWarnings.PushBack(node); }
    void AddInterpolationNode(PhysicsInterpolationNode& node) { m_InterpolationList.PushBack(node); }
    PhysicsList& GetBodyList(int index) { return m_BodyLists[index]; }

    // Settings.
    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    int32_t m_SolverIterationCount;
    std::vector<uint32_t> m_LayerCollisionMatrix;

private:
    void WriteBackBodyPoses();
    void SendTriggerMessage(Collider& a, Collider& b, const MessageIdentifier& message);
    void SendCollisionMessage(PhysicsCollisionRecord& record, const MessageIdentifier& message);
    void ClearReports();

    uint8_t m_TransformMessagesEnabled = 1;
    Object* m_DefaultMaterialObject = nullptr;
    std::vector<int32_t> m_ColliderClasses;
    PhysicsList m_InterpolationList;
    PhysicsList m_BodyLists[kBodyListCount];
    PhysicsList m_BodyListTerminal;
    PhysicsList m_ColliderWarnings;
    JobFence m_SkinningFence;
    std::vector<physx::PxSweepHit> m_SweepScratch;
    std::vector<physx::PxRaycastHit> m_RaycastScratch;
    std::vector<physx::PxOverlapHit> m_OverlapScratch;
    std::vector<void*> m_PointerScratch;
    dynamic_array<RaycastHit> m_RaycastResults;
    bool m_RigidbodyClassPresent = false;
    std::vector<PhysicsTriggerRecord> m_TriggerEvents;
    PhysicsTriggerMap m_TriggerStayMap;
    PhysicsTriggerMap m_TriggerMap;
    // Kept from step to step; a record that moves takes its list along (Relink).
    std::vector<PhysicsCollisionRecord> m_CollisionEvents;
    // Contact points of earlier steps, kept for reuse.
    PhysicsContactPoint* m_FreeContacts = nullptr;
    std::vector<int32_t> m_BrokenJoints;
};

PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerPtr();

// The frame delta smoothed late in each rendered frame: 0.99 of the old value plus 0.01 of the
// active delta time, the first value taken as it is.
float GetPhysicsSmoothedDeltaTime();
void UpdatePhysicsSmoothedDeltaTime(float activeDeltaTime);
void ResetPhysicsSmoothedDeltaTime();

template<class TransferFunction>
bool PhysicsFieldWasRead(TransferFunction& transfer)
{
    if constexpr (requires { transfer.DidReadLastField(); })
        return transfer.DidReadLastField();
    else
        return transfer.IsReading();
}

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", 0x800 | 0x200000);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 0x800);
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold", 0x800);
    if (transfer.IsReading())
    {
        // These three settings are taken only while the physics object exists.
        const bool sdk = GetPhysicsSdk() != nullptr;
        float sleepThreshold = m_SleepThreshold;
        transfer.Transfer(sleepThreshold, "m_SleepThreshold");
        if (PhysicsFieldWasRead(transfer) && sdk)
            m_SleepThreshold = sleepThreshold;
        float contactOffset = m_DefaultContactOffset;
        transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        if (PhysicsFieldWasRead(transfer))
            SetDefaultContactOffset(contactOffset);
        int32_t iterations = m_SolverIterationCount;
        transfer.Transfer(iterations, "m_SolverIterationCount");
        if (PhysicsFieldWasRead(transfer) && sdk)
            m_SolverIterationCount = iterations < 1 ? 1 : (iterations > 100 ? 100 : iterations);
    }
    else
    {
        transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
        transfer.Transfer(m_DefaultContactOffset, "m_DefaultContactOffset");
        transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
    }
    if (transfer.IsVersionSmallerOrEqual(1))
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    else
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
}
