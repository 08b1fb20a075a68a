#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(PhysicsManager)
PALVO_IMPLEMENT_TRANSFERS(PhysicsManager)

namespace
{
constexpr int32_t kColliderClassID = 56;
constexpr int32_t kRigidbodyClassID = 54;
// Bit 5 of a game object's message mask: a component wants "OnDidVelocityChange".
constexpr int kVelocityChangeMessageBit = 1 << 5;

float s_SmoothedDeltaTime;
bool s_HasSmoothedDeltaTime;

Vector3f ToVector(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToQuaternion(const physx::PxQuat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

void SetClassTransformMessage(int32_t classID, bool enabled)
{
    EngineMessageTable* table = GetEngineMessageTable();
    if (table != nullptr)
        table->SetMessageBit(classID, kOnTransformChanged.messageID, enabled);
}

// Rotation by angular velocity w over `seconds`: q = (w sin(h t / 2) / h, cos(h t / 2)), h = |w|.
Quaternionf ExtrapolatedRotation(const Vector3f& w, float seconds)
{
    const float h = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    if (h <= 1e-5f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    const float s = std::sin(seconds * h * 0.5f) / h;
    Quaternionf q(w.x * s, w.y * s, w.z * s, std::cos(seconds * h * 0.5f));
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 1e-5f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
void PhysicsListNode::Unlink()
{
    if (next == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

void PhysicsList::PushBack(PhysicsListNode& node)
{
    node.Unlink();
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

void PhysicsList::Clear()
{
    while (!IsEmpty())
        head.next->Unlink();
}

// ---------------------------------------------------------------------------------------------
PhysicsManager::PhysicsManager(int32_t memoryLabel, ObjectCreationMode mode)
    : GlobalGameManager(memoryLabel, mode), m_Gravity(0.0f, -9.81f, 0.0f), m_SleepThreshold(0.005f), m_DefaultContactOffset(0.01f),
      m_BounceThreshold(2.0f), m_QueriesHitTriggers(true), m_EnableAdaptiveForce(false), m_SolverIterationCount(6),
      m_LayerCollisionMatrix(kLayerCount, 0xFFFFFFFFu), m_SweepScratch(kQueryScratchSize), m_RaycastScratch(kQueryScratchSize),
      m_OverlapScratch(kQueryScratchSize), m_PointerScratch(kQueryScratchSize), m_RaycastResults(kMemPhysics)
{
    m_RaycastResults.reserve(kQueryScratchSize);
    if (GetPhysicsSdk() == nullptr)
        return;
    UpdateDefaultMaterial();
    if (physx::PxScene* scene = GetPhysicsScene())
        scene->setSimulationEventCallback(this, 0);
    Object::CollectDerivedClasses(kColliderClassID, m_ColliderClasses, true);
    m_RigidbodyClassPresent = Object::GetClassInfo(kRigidbodyClassID) != nullptr;
}

PhysicsManager::~PhysicsManager() = default;

void PhysicsManager::InitializeClass()
{
    StartPhysicsWorld();
}

void PhysicsManager::CleanupClass()
{
    ShutdownPhysicsWorld();
}

void PhysicsManager::CleanupBeforeDestroy()
{
    m_InterpolationList.Clear();
    for (PhysicsList& list : m_BodyLists)
        list.Clear();
    m_BodyListTerminal.Clear();
    physx::PxScene* scene = GetPhysicsScene();
    if (scene != nullptr && scene->getSimulationEventCallback(0) == this)
        scene->setSimulationEventCallback(nullptr, 0);
    Super::CleanupBeforeDestroy();
}

void PhysicsManager::OnAfterLoad(int)
{
    if (physx::PxScene* scene = GetPhysicsScene())
    {
        scene->setGravity(physx::PxVec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
        scene->setBounceThresholdVelocity(m_BounceThreshold);
    }
    if (GetManagerPtrFromContext(kPhysicsManager) != nullptr)
        UpdateDefaultMaterial();
}

void PhysicsManager::ResetToDefaults()
{
    if (GetPhysicsSdk() == nullptr)
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_BounceThreshold = 2.0f;
    m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    m_SolverIterationCount = 6;
}

// Trigger, contact and joint-break events are collected here once colliders report them.
void PhysicsManager::onTrigger(physx::PxTriggerPair*, physx::PxU32)
{
}

void PhysicsManager::onContact(const physx::PxContactPairHeader&, const physx::PxContactPair*, physx::PxU32)
{
}

void PhysicsManager::onConstraintBreak(physx::PxConstraintInfo*, physx::PxU32)
{
}

// ---------------------------------------------------------------------------------------------
uint32_t PhysicsManager::GetLayerCollisionMask(int layer) const
{
    // Stored data may hold fewer rows than layers: a missing row ignores nothing.
    if (layer < 0 || static_cast<size_t>(layer) >= m_LayerCollisionMatrix.size())
        return 0xFFFFFFFFu;
    return m_LayerCollisionMatrix[static_cast<size_t>(layer)];
}

bool PhysicsManager::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        ErrorString(FormatString("layer numbers must be between 0 and %d", kLayerCount - 1).c_str());
        return false;
    }
    return (GetLayerCollisionMask(layerA) & (1u << layerB)) == 0;
}

bool PhysicsManager::GetIgnoreCollision(const physx::PxFilterData& a, const physx::PxFilterData& b) const
{
    const Collider* first = Collider::FromFilterData(a);
    const Collider* second = Collider::FromFilterData(b);
    return first != nullptr && second != nullptr && first->IsIgnoring(second);
}

void PhysicsManager::SetDefaultContactOffset(float value)
{
    if (GetPhysicsSdk() == nullptr)
        return;
    if (!(value > 0.0f))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = value;
}

void PhysicsManager::UpdateDefaultMaterial()
{
    physx::PxPhysics* physics = GetPhysicsSdk();
    if (physics == nullptr)
        return;
    // No physic material class exists in this build, so no reference resolves to one.
    m_DefaultMaterialObject = nullptr;
    physx::PxMaterial* first = nullptr;
    if (physics->getMaterials(&first, 1, 0) == 0)
        return;
    first->setDynamicFriction(0.6f);
    first->setStaticFriction(0.6f);
    first->setRestitution(0.0f);
}

void PhysicsManager::SetTransformMessagesEnabled(bool enabled)
{
    for (int32_t classID : m_ColliderClasses)
        SetClassTransformMessage(classID, enabled);
    m_TransformMessagesEnabled = enabled ? 1 : 0;
}

void PhysicsManager::ResetEmptyScene()
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    scene->fetchResults(true);
    if (scene->getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC | physx::PxActorTypeFlag::eRIGID_DYNAMIC) != 0)
        return;
    // Physic materials would release their kit materials here and make them again below.
    scene->setSimulationEventCallback(nullptr, 0);
    ReleasePhysicsScene();
    CreatePhysicsScene(m_EnableAdaptiveForce);
    if (physx::PxScene* fresh = GetPhysicsScene())
        fresh->setSimulationEventCallback(this, 0);
    OnAfterLoad(kDefaultAwakeFromLoad);
}

// ---------------------------------------------------------------------------------------------
void PhysicsManager::RestoreBodyPoses()
{
    m_InterpolationList.ForEach<PhysicsInterpolationNode>([](PhysicsInterpolationNode& node) {
        physx::PxRigidDynamic* actor = node.body->GetDynamicActor();
        if (actor == nullptr || actor->isSleeping())
            return;
        const physx::PxTransform pose = actor->getGlobalPose();
        node.body->GetBodyTransform().SetWorldPositionAndRotationSilently(ToVector(pose.p), ToQuaternion(pose.q));
    });
}

void PhysicsManager::StepFixed()
{
    m_ColliderWarnings.ForEach<ColliderWarningNode>([](ColliderWarningNode& node) {
        const int32_t instanceID = node.collider != nullptr ? node.collider->GetInstanceID() : 0;
        const std::string message = node.text + " " + DescribeColliderForMessage(node.collider);
        LogDebugMessage(message.c_str(), 0, "", 0, kLogError, instanceID, 0);
    });
    m_ColliderWarnings.Clear();

    physx::PxScene* scene = GetPhysicsScene();
    const TimeManager* time = GetTimeManagerPtr();
    if (scene == nullptr || time == nullptr)
        return;

    m_InterpolationList.ForEach<PhysicsInterpolationNode>([](PhysicsInterpolationNode& node) {
        node.skip = false;
        physx::PxRigidDynamic* actor = node.body->GetDynamicActor();
        if (actor != nullptr && node.body->GetInterpolationMode() == 1)
        {
            const physx::PxTransform pose = actor->getGlobalPose();
            node.previousPosition = ToVector(pose.p);
            node.previousRotation = ToQuaternion(pose.q);
        }
    });
    // Wheel vehicles update here once they exist.

    SimulateAndFetch(*scene, time->GetFixedDeltaTime(), GetPhysicsStepTask());

    SetTransformMessagesEnabled(false);
    WriteBackBodyPoses();
    SetTransformMessagesEnabled(true);

    // Trigger, contact and joint-break messages are delivered here once colliders report them;
    // scripts that get them may not destroy components immediately.
    SetDisallowImmediateDestroy(1);
    SetDisallowImmediateDestroy(0);
}

void PhysicsManager::WriteBackBodyPoses()
{
    for (PhysicsList& list : m_BodyLists)
    {
        list.ForEach<PhysicsBodyNode>([](PhysicsBodyNode& node) {
            physx::PxRigidDynamic* actor = node.body->GetDynamicActor();
            if (actor == nullptr || actor->isSleeping())
                return;
            if (node.body->GetConstraintFlags() != 0)
                node.body->ApplyConstraints();
            const physx::PxTransform pose = actor->getGlobalPose();
            node.body->GetBodyTransform().SetWorldPositionAndRotation(ToVector(pose.p), ToQuaternion(pose.q));
            Palvo::GameObject& go = node.body->GetBodyGameObject();
            if (go.GetMessageMask() & kVelocityChangeMessageBit)
            {
                const Vector3f velocity = ToVector(actor->getLinearVelocity());
                MessageData data(kMessageDataVelocityChange, &velocity);
                go.SendEngineMessage(kOnDidVelocityChange, data);
            }
        });
    }
}

void PhysicsManager::Interpolate()
{
    if (!m_RigidbodyClassPresent || GetPhysicsSdk() == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    SetTransformMessagesEnabled(false);
    SetClassTransformMessage(kRigidbodyClassID, false);
    const float diff = static_cast<float>(time->GetCurTime() - time->GetFixedTime().m_CurFrameTime);
    const float fixedDelta = time->GetFixedDeltaTime();
    const float t = fixedDelta > 0.0f ? std::clamp(diff / fixedDelta, 0.0f, 1.0f) : 1.0f;
    m_InterpolationList.ForEach<PhysicsInterpolationNode>([diff, t](PhysicsInterpolationNode& node) {
        physx::PxRigidDynamic* actor = node.body->GetDynamicActor();
        if (node.skip || actor == nullptr || actor->isSleeping())
            return;
        const physx::PxTransform pose = actor->getGlobalPose();
        const Vector3f position = ToVector(pose.p);
        const Quaternionf rotation = ToQuaternion(pose.q);
        Transform& transform = node.body->GetBodyTransform();
        const int mode = node.body->GetInterpolationMode();
        if (mode == 2)
        {
            const Vector3f velocity = ToVector(actor->getLinearVelocity());
            const Quaternionf turn = ExtrapolatedRotation(ToVector(actor->getAngularVelocity()), diff);
            transform.SetWorldPositionAndRotation(position + velocity * diff, turn * rotation);
        }
        else if (mode == 1)
        {
            transform.SetWorldPositionAndRotation(position * t + node.previousPosition * (1.0f - t), Slerp(node.previousRotation, rotation, t));
        }
    });
    SetTransformMessagesEnabled(true);
    SetClassTransformMessage(kRigidbodyClassID, true);
}

void PhysicsManager::LateClothUpdate()
{
    // Cloth steps here once cloth exists; the skinning jobs it starts are finished below.
    SyncJobFence(m_SkinningFence);
}

// ---------------------------------------------------------------------------------------------
PhysicsManager* GetPhysicsManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(kPhysicsManager);
    return manager != nullptr && manager->GetClassID() == PhysicsManager::kClassID ? static_cast<PhysicsManager*>(manager) : nullptr;
}

PhysicsManager& GetPhysicsManager()
{
    return *GetPhysicsManagerPtr();
}

float GetPhysicsSmoothedDeltaTime()
{
    return s_SmoothedDeltaTime;
}

void UpdatePhysicsSmoothedDeltaTime(float activeDeltaTime)
{
    s_SmoothedDeltaTime = s_HasSmoothedDeltaTime ? 0.99f * s_SmoothedDeltaTime + 0.01f * activeDeltaTime : activeDeltaTime;
    s_HasSmoothedDeltaTime = true;
}

void ResetPhysicsSmoothedDeltaTime()
{
    s_SmoothedDeltaTime = 0.0f;
    s_HasSmoothedDeltaTime = false;
}
