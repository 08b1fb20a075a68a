/*
 * Runs the fixed physics step and turns its outcome into Transform poses and script messages.
 * StepFixed saves the poses interpolation needs, simulates, writes the new body poses to the
 * Transforms and then delivers what onTrigger, onContact and onConstraintBreak buffered during the
 * step. Two maps keyed by shape pairs remember which triggers are touching from one step to the
 * next, and contact points are recycled through a free list. Between steps InterpolateBy moves the
 * Transforms to display poses, and RestoreBodyPoses puts the simulated ones back. LateClothUpdate
 * steps a separate cloth scene.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelVehicles.h"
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

// The flag marks whether a first sample has arrived, because 0 could also be a real smoothed
// value.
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

// The bit belongs to the class, so it affects every instance at once. Calls do not nest: the last
// one decides.
void SetClassTransformMessage(int32_t classID, bool enabled)
{
    EngineMessageTable* table = GetEngineMessageTable();
    if (table != nullptr)
        table->SetMessageBit(classID, kOnTransformChanged.messageID, enabled);
}

// Rotation by angular velocity w over `seconds`: q = (w sin(h t / 2) / h, cos(h t / 2)), h = |w|.
Quaternionf ExtrapolatedRotation(const Vector3f& w, float seconds)
{
    // For w = (0, 2, 0) and 0.01 seconds, h is 2 and s is sin(0.01) / 2, about 0.005. The result
    // is about (0, 0.01, 0, 0.99995), a turn of 0.02 radians about y. Below the threshold the
    // division by h would be meaningless, so the body counts as not turning.
    const float h = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    if (h <= 1e-5f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    const float s = std::sin(seconds * h * 0.5f) / h;
    Quaternionf q(w.x * s, w.y * s, w.z * s, std::cos(seconds * h * 0.5f));
    // The sine and cosine already give a unit quaternion in theory; dividing by the length only
    // takes out rounding error.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 1e-5f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
void PhysicsListNode::Unlink()
{
    // A null next means the node is in no list, which makes a second Unlink harmless. The pointers
    // are set back to null below to keep that rule.
    if (next == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

// The list is a ring closed by its head, so the last node is head.prev and an empty list needs no
// special case. A node sits in one list at a time: pushing it here first takes it out of wherever
// it was.
void PhysicsList::PushBack(PhysicsListNode& node)
{
    node.Unlink();
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

// Nodes are unlinked one by one, not just forgotten, so that a later Unlink on one of them finds
// null and leaves the list alone. The nodes themselves are not deleted.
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
    // Without the kit only the settings above are kept: no callback is registered and no collider
    // classes are collected.
    if (GetPhysicsSdk() == nullptr)
        return;
    UpdateDefaultMaterial();
    if (physx::PxScene* scene = GetPhysicsScene())
        scene->setSimulationEventCallback(this, 0);
    // These derived classes are the ones SetTransformMessagesEnabled switches, so the list has to
    // be filled before the first step.
    Object::CollectDerivedClasses(kColliderClassID, m_ColliderClasses, true);
    m_RigidbodyClassPresent = Object::GetClassInfo(kRigidbodyClassID) != nullptr;
}

PhysicsManager::~PhysicsManager()
{
    // Contact points are plain heap objects held by the records and the free list; this deletes
    // both groups.
    ClearReports();
}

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
    // Bodies can outlive the manager, so their nodes are detached here and do not keep pointers
    // into lists that are about to disappear.
    m_InterpolationList.Clear();
    for (PhysicsList& list : m_BodyLists)
        list.Clear();
    m_BodyListTerminal.Clear();
    physx::PxScene* scene = GetPhysicsScene();
    // The scene holds a raw pointer to the manager. It is withdrawn only if it is still this one,
    // so another manager's registration stays in place.
    if (scene != nullptr && scene->getSimulationEventCallback(0) == this)
        scene->setSimulationEventCallback(nullptr, 0);
    Super::CleanupBeforeDestroy();
}

// Hands the stored settings to the scene, which keeps its own copies. ResetEmptyScene calls this
// too, since a fresh scene knows none of them.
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
    ClearReports();
}

// ---------------------------------------------------------------------------------------------
// Reports: the callbacks only buffer; the delivery follows the write-back.

void PhysicsCollisionRecord::Append(PhysicsContactPoint* point)
{
    // The record's own link pair is the ring's head. With an empty ring contacts.prev is the head
    // itself, so writing its next also sets contacts.next and the first point needs no special
    // case.
    PhysicsContactPoint* head = Head();
    point->next = head;
    point->prev = contacts.prev;
    contacts.prev->next = point;
    contacts.prev = point;
    ++contactCount;
}

// The end points of the ring hold the head's address, which goes stale when the record moves in
// memory, for instance as its container grows. This must run before the ring is walked from a
// record that may have moved. An empty ring points at itself, so both of its links are reset.
void PhysicsCollisionRecord::Relink()
{
    if (contactCount == 0)
        contacts.prev = contacts.next = Head();
    else
        contacts.next->prev = contacts.prev->next = Head();
}

// Expects a relinked record: the loop stops only on meeting the current head. The free list is
// chained through next alone; prev keeps an old value until onContact overwrites the whole point.
void PhysicsCollisionRecord::FreeContacts(PhysicsContactPoint*& freeList)
{
    PhysicsContactPoint* head = Head();
    for (PhysicsContactPoint* p = contacts.next; p != head;)
    {
        PhysicsContactPoint* next = p->next;
        p->next = freeList;
        freeList = p;
        p = next;
    }
    contacts.prev = contacts.next = head;
    contactCount = 0;
}

void PhysicsManager::onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count)
{
    for (physx::PxU32 i = 0; i < count; ++i)
    {
        const physx::PxTriggerPair& pair = pairs[i];
        Collider* trigger = nullptr;
        Collider* other = nullptr;
        if (pair.flags & (physx::PxTriggerPairFlag::eDELETED_SHAPE_TRIGGER | physx::PxTriggerPairFlag::eDELETED_SHAPE_OTHER))
        {
            // The shapes are gone: only the maps still know whose they were.
            const auto key = std::make_pair(static_cast<const physx::PxShape*>(pair.triggerShape), static_cast<const physx::PxShape*>(pair.otherShape));
            bool known = false;
            // A pair can be in both maps, because PromoteTriggerPairsToStay copies entries and
            // does not move them. Both entries are erased, since a later shape could be given the
            // same address and match the old key.
            for (PhysicsTriggerMap* map : {&m_TriggerStayMap, &m_TriggerMap})
            {
                auto it = map->find(key);
                if (it == map->end())
                    continue;
                if (!known)
                {
                    trigger = it->second.trigger;
                    other = it->second.other;
                    known = true;
                }
                map->erase(it);
            }
            // A pair in neither map has no colliders to name, so no record is made.
            if (!known)
                continue;
        }
        else
        {
            trigger = static_cast<Collider*>(pair.triggerShape->userData);
            other = static_cast<Collider*>(pair.otherShape->userData);
        }
        m_TriggerEvents.push_back(PhysicsTriggerRecord{pair.status, trigger, other});
    }
}

void PhysicsManager::onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs, physx::PxU32 count)
{
    // A removed actor may already be released, so its userData cannot be read. The whole header is
    // dropped, including any lost touch it reports.
    if (header.flags & (physx::PxContactPairHeaderFlag::eREMOVED_ACTOR_0 | physx::PxContactPairHeaderFlag::eREMOVED_ACTOR_1))
        return;
    for (physx::PxU32 i = 0; i < count; ++i)
    {
        const physx::PxContactPair& pair = pairs[i];
        if (pair.flags & (physx::PxContactPairFlag::eREMOVED_SHAPE_0 | physx::PxContactPairFlag::eREMOVED_SHAPE_1))
            continue;
        m_CollisionEvents.emplace_back();
        // The reference holds only until the next record is added, so everything is filled in
        // within this pass of the loop.
        PhysicsCollisionRecord& record = m_CollisionEvents.back();
        record.events = pair.events;
        record.side = 0;
        for (int side = 0; side < 2; ++side)
        {
            record.bodies[side] = static_cast<Palvo::Component*>(header.actors[side]->userData);
            record.colliders[side] = static_cast<Collider*>(pair.shapes[side]->userData);
        }
        record.impulse = Vector3f(0.0f, 0.0f, 0.0f);
        record.reserved[0] = record.reserved[1] = record.reserved[2] = 0.0f;
        record.contacts.prev = record.contacts.next = record.Head();
        record.contactCount = 0;
        // Through a fixed buffer, sixteen points at a time.
        physx::PxContactPairPoint buffer[16];
        // With 40 points the passes start at 0, 16 and 32, and the last has 8 left to extract. The
        // pair is const, so a copy is advanced instead.
        for (physx::PxU32 start = 0; start < pair.contactCount; start += 16)
        {
            physx::PxContactPair part = pair;
            part.points = pair.points + start;
            part.contactCount = pair.contactCount - start;
            const physx::PxU32 n = part.extractContacts(buffer, 16);
            for (physx::PxU32 k = 0; k < n; ++k)
            {
                // Recycled points are used first and the heap only when none are left, so
                // allocation dies down once the busiest step has been seen.
                PhysicsContactPoint* point = m_FreeContacts;
                if (point != nullptr)
                    m_FreeContacts = point->next;
                else
                    point = new PhysicsContactPoint;
                *point = PhysicsContactPoint{nullptr, nullptr, record.colliders[0], record.colliders[1], ToVector(buffer[k].position),
                                             ToVector(buffer[k].normal)};
                record.Append(point);
                // Impulses are summed over all points of the pair. Without the flag the points
                // carry none, and the record keeps its zero vector.
                if (pair.flags & physx::PxContactPairFlag::eINTERNAL_HAS_IMPULSES)
                    record.impulse += ToVector(buffer[k].impulse);
            }
        }
        Vector3f velocity[2];
        for (int side = 0; side < 2; ++side)
        {
            const physx::PxRigidActor* actor = header.actors[side];
            velocity[side] = actor->getType() == physx::PxActorType::eRIGID_DYNAMIC
                                 ? ToVector(static_cast<const physx::PxRigidDynamic*>(actor)->getLinearVelocity())
                                 : Vector3f(0.0f, 0.0f, 0.0f);
        }
        // This is the velocity of side 0 as seen from side 1: (3, 0, 0) against (1, 0, 0) gives
        // (2, 0, 0). An actor that is not dynamic counts as standing still.
        record.relativeVelocity = velocity[0] - velocity[1];
    }
}

// Joints are remembered by instance ID and not by pointer, because a message delivered earlier in
// the same step may destroy one before its turn comes.
void PhysicsManager::onConstraintBreak(physx::PxConstraintInfo* constraints, physx::PxU32 count)
{
    for (physx::PxU32 i = 0; i < count; ++i)
    {
        const Object* joint = static_cast<const Object*>(constraints[i].externalReference);
        if (joint == nullptr)
            continue;
        const int32_t id = joint->GetInstanceID();
        if (Object::IDToPointer(id) != nullptr)
            m_BrokenJoints.push_back(id);
    }
}

namespace
{
Palvo::GameObject* GameObjectOf(const Palvo::Component* component)
{
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}

Palvo::Component* TargetOf(Collider& collider)
{
    Palvo::Component* body = collider.GetAttachedRigidbody();
    return body != nullptr ? body : &collider;
}

void SendWithCollider(Palvo::GameObject* go, const MessageIdentifier& message, Collider& parameter)
{
    if (go == nullptr)
        return;
    MessageData data(Collider::kClassID, static_cast<Object*>(&parameter));
    go->SendEngineMessage(message, data);
}

// A collider whose shape was made again has a different shape address, so the stored key no longer
// describes the pair even though both colliders still exist.
bool StillShaped(const PhysicsTriggerPair& pair, const PhysicsTriggerMap::key_type& key)
{
    return pair.trigger != nullptr && pair.other != nullptr && pair.trigger->GetShape() == key.first && pair.other->GetShape() == key.second;
}

// Bit 9 of a message mask: a component wants "OnTriggerStay".
bool WantsTriggerStay(const Palvo::Component* component)
{
    const Palvo::GameObject* go = GameObjectOf(component);
    return go != nullptr && (go->GetMessageMask() & 0x200) != 0;
}
}  // namespace

// For a trigger a without a body and a collider b on a child of a body's object, a's object hears
// of b and the body's object hears of a. The child is told as well only if b is itself a trigger.
// Comparing the game objects keeps one that holds both collider and body from hearing the same
// message twice.
void PhysicsManager::SendTriggerMessage(Collider& a, Collider& b, const MessageIdentifier& message)
{
    Palvo::Component* targetA = TargetOf(a);
    Palvo::Component* targetB = TargetOf(b);
    SendWithCollider(GameObjectOf(&a), message, b);
    SendWithCollider(GameObjectOf(targetB), message, a);
    if (GameObjectOf(targetB) != GameObjectOf(&b) && b.GetIsTrigger())
        SendWithCollider(GameObjectOf(&b), message, a);
    if (GameObjectOf(targetA) != GameObjectOf(&a))
        SendWithCollider(GameObjectOf(targetA), message, b);
}

void PhysicsManager::SendCollisionMessage(PhysicsCollisionRecord& record, const MessageIdentifier& message)
{
    for (uint8_t side = 0; side < 2; ++side)
    {
        Palvo::Component* target = record.bodies[side] != nullptr ? record.bodies[side] : record.colliders[side];
        Palvo::GameObject* go = GameObjectOf(target);
        if (go == nullptr)
            continue;
        // Both sides receive the same record, and side tells the receiver which of the two it is.
        // It is therefore set just before each send, and the record's contents are valid only
        // during the message.
        record.side = side;
        MessageData data(kMessageDataCollision, &record);
        target->SendEngineMessage(message, data);
    }
}

// The order is trigger exits and enters, trigger stays, collisions, then broken joints. Stay keys
// are gathered after the enters, so a pair that has just entered can get its first stay message in
// the same delivery. StepFixed calls this with immediate destruction disallowed.
void PhysicsManager::DeliverPhysicsMessages()
{
    // Scripts may change the arrays' sources (disable colliders, add scripts) while they hear the
    // messages, so every pass works on what was there when it began.
    std::vector<PhysicsTriggerRecord> triggers;
    triggers.swap(m_TriggerEvents);
    for (const PhysicsTriggerRecord& record : triggers)
    {
        // A collider that has lost its shape since the callback, or through an earlier message,
        // gets no message for this record.
        if (record.trigger == nullptr || record.other == nullptr || record.trigger->GetShape() == nullptr || record.other->GetShape() == nullptr)
            continue;
        const auto key = std::make_pair(static_cast<const physx::PxShape*>(record.trigger->GetShape()),
                                        static_cast<const physx::PxShape*>(record.other->GetShape()));
        if (record.event == physx::PxPairFlag::eNOTIFY_TOUCH_LOST)
        {
            // The maps are updated before the message, so a script that changes colliders while
            // hearing it already finds the pair gone. The exit is sent even if neither map held
            // the pair.
            m_TriggerStayMap.erase(key);
            m_TriggerMap.erase(key);
            SendTriggerMessage(*record.trigger, *record.other, kOnTriggerExit);
        }
        else if (record.event == physx::PxPairFlag::eNOTIFY_TOUCH_FOUND)
        {
            // The choice of map is made once, on entering. Any of the two colliders' objects or
            // their bodies' objects wanting stay messages is enough. Pairs in the other map cost
            // nothing per step until PromoteTriggerPairsToStay copies them over.
            const bool stay = WantsTriggerStay(record.trigger) || WantsTriggerStay(record.other) || WantsTriggerStay(TargetOf(*record.other)) ||
                              WantsTriggerStay(TargetOf(*record.trigger));
            (stay ? m_TriggerStayMap : m_TriggerMap)[key] = PhysicsTriggerPair{1, record.trigger, record.other};
            SendTriggerMessage(*record.trigger, *record.other, kOnTriggerEnter);
        }
    }

    // Messages may insert into or erase from the map, which would upset a direct walk over it. The
    // keys are copied and each is looked up again: a pair erased meanwhile is skipped, and one
    // added meanwhile waits for the next step.
    std::vector<PhysicsTriggerMap::key_type> stays;
    stays.reserve(m_TriggerStayMap.size());
    for (const auto& entry : m_TriggerStayMap)
        stays.push_back(entry.first);
    for (const PhysicsTriggerMap::key_type& key : stays)
    {
        auto it = m_TriggerStayMap.find(key);
        if (it == m_TriggerStayMap.end())
            continue;
        it->second.flag = 0;
        if (!StillShaped(it->second, key))
        {
            m_TriggerStayMap.erase(it);
            continue;
        }
        // A copy, because the first of the messages may erase the map entry while the others are
        // still to be sent.
        const PhysicsTriggerPair pair = it->second;
        SendTriggerMessage(*pair.trigger, *pair.other, kOnTriggerStay);
    }

    // Nothing adds records while they are delivered: the callbacks run only inside a step.
    for (PhysicsCollisionRecord& record : m_CollisionEvents)
    {
        // The records no longer move at this point, so the rings can be closed on their final
        // addresses before receivers read the contacts.
        record.Relink();
        // The events are separate bits, not alternatives: a record with several set sends enter,
        // exit and stay in that order.
        if (record.events & physx::PxPairFlag::eNOTIFY_TOUCH_FOUND)
            SendCollisionMessage(record, kOnCollisionEnter);
        if (record.events & physx::PxPairFlag::eNOTIFY_TOUCH_LOST)
            SendCollisionMessage(record, kOnCollisionExit);
        if (record.events & physx::PxPairFlag::eNOTIFY_TOUCH_PERSISTS)
            SendCollisionMessage(record, kOnCollisionStay);
    }
    for (PhysicsCollisionRecord& record : m_CollisionEvents)
        record.FreeContacts(m_FreeContacts);
    m_CollisionEvents.clear();

    std::vector<int32_t> broken;
    broken.swap(m_BrokenJoints);
    for (int32_t id : broken)
    {
        Object* object = Object::IDToPointer(id);
        // The ID may no longer resolve, or may resolve to something that is not a joint; such
        // entries are skipped.
        Joint* joint = object != nullptr && object->GetClassID() == Joint::kClassID ? static_cast<Joint*>(object) : nullptr;
        if (joint == nullptr || joint->GetGameObjectPtr() == nullptr)
            continue;
        // An inactive object gets no message, but its broken joint is still destroyed below.
        if (joint->GetGameObject().IsActiveInHierarchy())
        {
            Vector3f linear, angular;
            Joint::GetConstraintForce(*joint, linear, angular);
            // The message carries the size of the force alone: a linear force of (3, 4, 0) is
            // reported as 5. The data points at this local, so it is valid only during the send.
            const float force = Magnitude(linear);
            MessageData data(kMessageDataFloat, &force);
            joint->GetGameObject().SendEngineMessage(kOnJointBreak, data);
        }
        // A script may have destroyed it while it heard the break.
        object = Object::IDToPointer(id);
        if (object != nullptr && static_cast<Joint*>(object)->GetGameObjectPtr() != nullptr)
        {
            // StepFixed has disallowed immediate destruction for the scripts. The ban is lifted
            // for this one call and restored at once, because the messages for the remaining
            // joints are still to come.
            SetDisallowImmediateDestroy(0);
            DestroyObjectImmediate(object);
            SetDisallowImmediateDestroy(1);
        }
    }
}

// Gives pairs that are already touching stay messages from the next delivery on, where entering
// would have decided it. The entries are copied, so the map being walked does not change; the lost
// and deleted paths erase from both maps.
void PhysicsManager::PromoteTriggerPairsToStay(Collider* collider)
{
    if (collider == nullptr)
        return;
    for (const auto& entry : m_TriggerMap)
        if (entry.second.trigger != nullptr && entry.second.other != nullptr && (entry.second.trigger == collider || entry.second.other == collider))
            m_TriggerStayMap[entry.first] = PhysicsTriggerPair{1, entry.second.trigger, entry.second.other};
}

// Forgets the collider's pairs without sending exit messages. Erasing returns the following
// iterator, which keeps the walk valid.
void PhysicsManager::RemoveColliderTriggerPairs(Collider* collider)
{
    if (collider == nullptr)
        return;
    for (PhysicsTriggerMap* map : {&m_TriggerStayMap, &m_TriggerMap})
        for (auto it = map->begin(); it != map->end();)
            it = it->second.trigger == collider || it->second.other == collider ? map->erase(it) : std::next(it);
}

void PhysicsManager::ClearReports()
{
    m_TriggerEvents.clear();
    m_TriggerStayMap.clear();
    m_TriggerMap.clear();
    // The records' points go to the free list first, so the loop at the end deletes those and the
    // spare ones together. Clearing the records before this would lose their points.
    for (PhysicsCollisionRecord& record : m_CollisionEvents)
    {
        record.Relink();
        record.FreeContacts(m_FreeContacts);
    }
    m_CollisionEvents.clear();
    m_BrokenJoints.clear();
    while (PhysicsContactPoint* point = m_FreeContacts)
    {
        m_FreeContacts = point->next;
        delete point;
    }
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
    // A set bit means the layers collide. With a mask of 0xFFFFFEFF for layerA and layerB 8, the
    // tested bit 0x100 is clear and the pair is ignored. Only layerA's row is read, so swapped
    // arguments give the same answer only while the matrix is symmetric.
    return (GetLayerCollisionMask(layerA) & (1u << layerB)) == 0;
}

bool PhysicsManager::GetIgnoreCollision(const physx::PxFilterData& a, const physx::PxFilterData& b) const
{
    const Collider* first = Collider::FromFilterData(a);
    const Collider* second = Collider::FromFilterData(b);
    // Only the first collider's list is asked, so the result depends on the order unless both
    // lists name each other. Filter data that leads to no collider ignores nothing.
    return first != nullptr && second != nullptr && first->IsIgnoring(second);
}

void PhysicsManager::SetDefaultContactOffset(float value)
{
    if (GetPhysicsSdk() == nullptr)
        return;
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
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
    // The kit's material at index 0 is taken as the default, so it has to be created before any
    // other. It is changed in place, and shapes that already use it follow.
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
    // Bodies follow their Transforms too: not while the step writes them.
    if (m_RigidbodyClassPresent)
        SetClassTransformMessage(kRigidbodyClassID, enabled);
    m_TransformMessagesEnabled = enabled ? 1 : 0;
}

void PhysicsManager::ResetEmptyScene()
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // Waits for any step still running, since the scene cannot be examined or released in the
    // middle of one.
    scene->fetchResults(true);
    // Releasing the scene is acceptable only while no body or static collider actor lives in it.
    if (scene->getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC | physx::PxActorTypeFlag::eRIGID_DYNAMIC) != 0)
        return;
    // The maps are keyed by shapes of the old scene, and buffered reports describe it too, so they
    // go before it does.
    ClearReports();
    // Physic materials would release their kit materials here and make them again below.
    scene->setSimulationEventCallback(nullptr, 0);
    ReleasePhysicsScene();
    CreatePhysicsScene(m_EnableAdaptiveForce);
    if (physx::PxScene* fresh = GetPhysicsScene())
        fresh->setSimulationEventCallback(this, 0);
    // The new scene starts with the kit's own values; this gives it the stored gravity and bounce
    // threshold again.
    OnAfterLoad(kDefaultAwakeFromLoad);
}

// ---------------------------------------------------------------------------------------------
void PhysicsManager::RestoreBodyPoses()
{
    // Replaces the display poses InterpolateBy wrote with the actors' simulated ones. Sleeping
    // bodies are passed over here as they are there.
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
    // Queued warnings are logged before the scene is checked, so they appear even when no step can
    // run.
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

    // These poses must be taken before the simulation overwrites them: mode 1 blends from here to
    // the pose after the step. Clearing skip lets a body that was left out of interpolation take
    // part again.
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
    // Runs ahead of the simulation so that what it does to the bodies counts in this step.
    UpdateVehicles(time->GetFixedDeltaTime());

    // Returns only when the results are fetched, so actor poses and buffered reports are complete
    // for the lines below.
    SimulateAndFetch(*scene, time->GetFixedDeltaTime(), GetPhysicsStepTask());

    // Without this, writing a pose would notify the very colliders and bodies it came from, as if
    // something else had moved their Transforms.
    SetTransformMessagesEnabled(false);
    WriteBackBodyPoses();
    SetTransformMessagesEnabled(true);

    // Scripts that hear them may not destroy components immediately.
    SetDisallowImmediateDestroy(1);
    // Comes after the write-back so that scripts see Transforms that match the contacts they are
    // told about.
    DeliverPhysicsMessages();
    SetDisallowImmediateDestroy(0);
}

void PhysicsManager::WriteBackBodyPoses()
{
    for (PhysicsList& list : m_BodyLists)
    {
        list.ForEach<PhysicsBodyNode>([](PhysicsBodyNode& node) {
            physx::PxRigidDynamic* actor = node.body->GetDynamicActor();
            // A sleeping body has not moved, so its Transform is already right and a needless
            // change is avoided.
            if (actor == nullptr || actor->isSleeping())
                return;
            // Constraints may alter the actor, so they are applied before its pose and velocity
            // are read.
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
    // The times are subtracted before narrowing to float, which keeps small differences exact late
    // in a long session. At time 10.03 with the last fixed step at 10.02, diff is 0.01.
    InterpolateBy(static_cast<float>(time->GetCurTime() - time->GetFixedTime().m_CurFrameTime), time->GetFixedDeltaTime());
}

void PhysicsManager::InterpolateBy(float diff, float fixedDelta)
{
    if (!m_RigidbodyClassPresent || GetPhysicsSdk() == nullptr)
        return;
    SetTransformMessagesEnabled(false);
    SetClassTransformMessage(kRigidbodyClassID, false);
    // With diff 0.005 and a fixed step of 0.02, t is 0.25: a quarter of the newest pose and three
    // quarters of the previous one. The clamp keeps mode 1 from running past the newest pose, and
    // a step of zero shows that pose directly.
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
            // Mode 2 predicts ahead of the newest pose: at 5 units per second and a diff of 0.01
            // the body is drawn 0.05 further on. The angular velocity is in world space, so the
            // turn multiplies the rotation from the left.
            const Vector3f velocity = ToVector(actor->getLinearVelocity());
            const Quaternionf turn = ExtrapolatedRotation(ToVector(actor->getAngularVelocity()), diff);
            transform.SetWorldPositionAndRotation(position + velocity * diff, turn * rotation);
        }
        else if (mode == 1)
        {
            // Mode 1 shows a pose between the last two steps, so it trails the simulation by up to
            // one step but does not overshoot.
            transform.SetWorldPositionAndRotation(position * t + node.previousPosition * (1.0f - t), Slerp(node.previousRotation, rotation, t));
        }
    });
    SetTransformMessagesEnabled(true);
    SetClassTransformMessage(kRigidbodyClassID, true);
}

void PhysicsManager::LateClothUpdate()
{
    PhysicsWorld& world = GetPhysicsWorld();
    if (world.physics == nullptr)
        return;
    std::vector<SkinnedMeshRenderer*> processed;
    if (world.clothScene != nullptr)
    {
        // The cloth renderers' skinning into their CPU arrays, handed to their cloth.
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &processed);
        physx::PxScene& scene = *world.clothScene;
        // The last cloth is gone, so the scene is released. The null pointer makes later calls
        // skip the whole cloth part until a new scene exists.
        if (scene.getNbActors(physx::PxActorTypeFlag::eCLOTH) == 0)
        {
            scene.fetchResults(false);
            scene.release();
            world.clothScene = nullptr;
        }
        else
        {
            const TimeManager* time = GetTimeManagerPtr();
            const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
            // Outside play mode or with no time passed nothing is simulated, but the read-back
            // below still runs for the cloths.
            if (IsPlayMode() && dt > 0.0f)
                SimulateAndFetch(scene, dt, GetClothStepTask());
            else
                scene.fetchResults(true);
            const physx::PxU32 count = scene.getNbActors(physx::PxActorTypeFlag::eCLOTH);
            std::vector<physx::PxActor*> cloths(count);
            scene.getActors(physx::PxActorTypeFlag::eCLOTH, cloths.data(), count, 0);
            // An actor without an owner in userData is passed over.
            for (physx::PxActor* actor : cloths)
                if (Cloth* cloth = static_cast<Cloth*>(static_cast<physx::PxCloth*>(actor)->userData))
                    cloth->ReadBack();
        }
    }
    // Waited for even when there is no cloth scene. It has to come before the cloth results are
    // applied, so that the skinning jobs are finished by then.
    SyncJobFence(m_SkinningFence);
    if (!processed.empty())
        SkinnedMeshRenderer::ApplyClothResults(processed);
}

// ---------------------------------------------------------------------------------------------
PhysicsManager* GetPhysicsManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(kPhysicsManager);
    // The class is compared exactly before the cast, so an object of another class in the
    // manager's place yields null.
    return manager != nullptr && manager->GetClassID() == PhysicsManager::kClassID ? static_cast<PhysicsManager*>(manager) : nullptr;
}

PhysicsManager& GetPhysicsManager()
{
    // The pointer is not checked, so callers must know that the manager exists; others use
    // GetPhysicsManagerPtr.
    return *GetPhysicsManagerPtr();
}

float GetPhysicsSmoothedDeltaTime()
{
    return s_SmoothedDeltaTime;
}

void UpdatePhysicsSmoothedDeltaTime(float activeDeltaTime)
{
    // The first sample is taken whole, so the average does not have to climb from zero. After that
    // each new one weighs a hundredth: 0.02 followed by 0.03 gives 0.0198 + 0.0003 = 0.0201.
    s_SmoothedDeltaTime = s_HasSmoothedDeltaTime ? 0.99f * s_SmoothedDeltaTime + 0.01f * activeDeltaTime : activeDeltaTime;
    s_HasSmoothedDeltaTime = true;
}

void ResetPhysicsSmoothedDeltaTime()
{
    s_SmoothedDeltaTime = 0.0f;
    // Clearing the flag is what makes the next update start from its own sample and not blend with
    // the zero above.
    s_HasSmoothedDeltaTime = false;
}
