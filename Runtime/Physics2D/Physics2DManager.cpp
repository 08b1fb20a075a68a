/*
 * Owns the one Box2D world and ties it to the engine's loop. Module start-up makes the manager,
 * and CreatePhysics2DWorld then takes it from GetIPhysics2D and installs two player loop hooks,
 * which do nothing without a manager or outside play mode. The fixed hook steps Box2D, copies
 * awake bodies' poses into their Transforms, breaks overloaded joints and delivers contact
 * messages. The frame hook then moves the Transforms of interpolated bodies between or beyond the
 * stepped poses and leaves the bodies alone. Both share each body's pose record and mute the
 * colliders' transform messages while they write.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include <box2d/b2_contact.h>
#include <box2d/b2_joint.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace Physics2DManagerDetail
{
Physics2DWorld* s_World = nullptr;
std::atomic<size_t> s_AllocatedBytes{0};
Collision2DConverter s_CollisionConverter = nullptr;

// Box2D's allocations under "Physics2D", 16-byte aligned; the size sits in front of the block.
constexpr size_t kHeaderSize = 16;

// A request for 100 bytes takes 116 and returns the address 16 past the start, so the caller's
// block stays 16-byte aligned. The running total grows by 100, leaving the header out.
void* Box2DAlloc(int32 size)
{
    uint8_t* block = static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemPhysics2D, static_cast<size_t>(size) + kHeaderSize, 16));
    if (block == nullptr)
        return nullptr;
    const size_t bytes = static_cast<size_t>(size);
    std::memcpy(block, &bytes, sizeof(bytes));
    s_AllocatedBytes += bytes;
    return block + kHeaderSize;
}

void Box2DFree(void* memory)
{
    // Null has no header to step back to, so it must leave before the subtraction.
    if (memory == nullptr)
        return;
    uint8_t* block = static_cast<uint8_t*>(memory) - kHeaderSize;
    size_t bytes;
    std::memcpy(&bytes, block, sizeof(bytes));
    s_AllocatedBytes -= bytes;
    PALVO_FREE(kMemPhysics2D, block);
}

// An exponent of all ones means infinity or NaN. Testing the bits also works where the compiler
// assumes that floats are finite.
bool IsFinite(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// The rotation by `angle` radians about z.
Quaternionf RotationAboutZ(float angle)
{
    return Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// Needs s_World to exist, because the listener and filter live inside it and the ground body is
// stored there. The caller stores the returned world.
b2World* CreateWorld(const b2Vec2& gravity)
{
    b2World* world = new b2World(gravity);
    world->SetContactListener(&s_World->listener);
    world->SetContactFilter(&s_World->filter);
    b2BodyDef ground;
    ground.type = b2_staticBody;
    ground.position.Set(0.0f, 0.0f);
    ground.angle = 0.0f;
    ground.allowSleep = true;
    ground.awake = true;
    ground.fixedRotation = false;
    ground.bullet = false;
    ground.enabled = true;
    ground.gravityScale = 1.0f;
    s_World->groundBody = world->CreateBody(&ground);
    return world;
}

// Clears both pointers, so a second call returns at once. The caller must make sure s_World itself
// is not null.
void DestroyWorld()
{
    if (s_World->world == nullptr)
        return;
    s_World->world->DestroyBody(s_World->groundBody);
    delete s_World->world;
    s_World->world = nullptr;
    s_World->groundBody = nullptr;
}

void StepFixedHook(int)
{
    if (s_World != nullptr && s_World->manager != nullptr && IsPlayMode())
        s_World->manager->StepFixed();
}

void InterpolateHook(int)
{
    if (s_World != nullptr && s_World->manager != nullptr && IsPlayMode())
        s_World->manager->Interpolate();
}

constexpr int kStepFixedHookSlot = 8;
constexpr int kInterpolateHookSlot = 7;

// The module's start-up and shutdown: the manager exists for the life of the engine.
void StartupPhysics2DModule(ModuleCallbacks&)
{
    // Placement new on labelled memory: shutdown has to run the destructor by hand and free under
    // the same label.
    void* memory = PALVO_MALLOC_ALIGNED(kMemPhysics2D, sizeof(Physics2DManager), alignof(Physics2DManager));
    SetIPhysics2D(new (memory) Physics2DManager());
}

void ShutdownPhysics2DModule(ModuleCallbacks&)
{
    Physics2DManager* manager = static_cast<Physics2DManager*>(GetIPhysics2D());
    if (manager == nullptr)
        return;
    manager->~Physics2DManager();
    PALVO_FREE(kMemPhysics2D, manager);
    SetIPhysics2D(nullptr);
}

void UnusedPhysics2DModuleCallback(ModuleCallbacks&) {}

void RegisterPhysics2DModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.startup.Register(&StartupPhysics2DModule);
    callbacks.shutdown.Register(&ShutdownPhysics2DModule);
    callbacks.unused.Register(&UnusedPhysics2DModuleCallback);
}

StaticModuleRegistrar s_Physics2DModuleRegistrar(&RegisterPhysics2DModule);
}

using namespace Physics2DManagerDetail;

// ---------------------------------------------------------------------------------------------
void CreatePhysics2DWorld()
{
    if (s_World != nullptr)
        return;
    // Must come before the first b2World: Box2DFree looks for the size header in front of each
    // block, and a block from another allocator would have none.
    b2SetAllocFunctions(&Box2DAlloc, &Box2DFree);
    InstallRigidbody2DMassHooks();
    void* memory = PALVO_MALLOC_ALIGNED(kMemPhysics, sizeof(Physics2DWorld), alignof(Physics2DWorld));
    // Assigned before CreateWorld runs, which takes the addresses of the listener and filter
    // through s_World.
    s_World = new (memory) Physics2DWorld();
    s_World->manager = static_cast<Physics2DManager*>(GetIPhysics2D());
    // The settings are not loaded yet: the default gravity until they apply.
    s_World->world = CreateWorld(b2Vec2(0.0f, -9.81f));
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.hooks[kStepFixedHookSlot] = &StepFixedHook;
    hooks.hooks[kInterpolateHookSlot] = &InterpolateHook;
}

void DestroyPhysics2DWorld()
{
    if (s_World == nullptr)
        return;
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // A slot is cleared only while it still holds this module's function, so a hook installed by
    // someone else survives.
    if (hooks.hooks[kStepFixedHookSlot] == &StepFixedHook)
        hooks.hooks[kStepFixedHookSlot] = nullptr;
    if (hooks.hooks[kInterpolateHookSlot] == &InterpolateHook)
        hooks.hooks[kInterpolateHookSlot] = nullptr;
    // The Box2D world goes first: destroying bodies can end contacts, and those reports go to the
    // listener, which dies with s_World.
    DestroyWorld();
    s_World->manager = nullptr;
    s_World->~Physics2DWorld();
    PALVO_FREE(kMemPhysics, s_World);
    s_World = nullptr;
}

b2World* GetBox2DWorld()
{
    return s_World != nullptr ? s_World->world : nullptr;
}

b2Body* GetGroundBody()
{
    return s_World != nullptr ? s_World->groundBody : nullptr;
}

Physics2DManager* GetPhysics2DManagerForWorld()
{
    return s_World != nullptr ? s_World->manager : nullptr;
}

// Replaces the world only when nothing is in it, this time with the gravity from the settings.
// Pointers taken earlier from GetBox2DWorld or GetGroundBody dangle afterwards. The listener and
// its records carry over, since they belong to s_World.
void ResetEmptyWorld()
{
    if (s_World == nullptr || s_World->world == nullptr)
        return;
    b2World* world = s_World->world;
    b2Body* ground = s_World->groundBody;
    // The ground body counts as one, so an empty world reports one body and no joints.
    if (world->GetBodyCount() > 1 || world->GetJointCount() != 0)
        return;
    if (ground->GetFixtureList() != nullptr || ground->GetJointList() != nullptr)
        return;
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const Vector2f gravity = settings != nullptr ? settings->m_Gravity : Vector2f(0.0f, -9.81f);
    DestroyWorld();
    s_World->world = CreateWorld(b2Vec2(gravity.x, gravity.y));
}

size_t GetPhysics2DAllocatedBytes()
{
    return s_AllocatedBytes.load();
}

CollisionListener2D* GetCollisionListener2D()
{
    return s_World != nullptr ? &s_World->listener : nullptr;
}

void SetCollision2DConverter(Collision2DConverter converter)
{
    s_CollisionConverter = converter;
}

// ---------------------------------------------------------------------------------------------
Physics2DManager::Physics2DManager()
{
    // dense_hash_map needs its empty key before the first insertion and its deleted key before the
    // first erase. Neither may ever be stored as a real pair, hence two nulls and two all-ones
    // addresses.
    m_IgnoredPairs.set_empty_key(Collider2DPair{nullptr, nullptr});
    const Collider2D* allOnes = reinterpret_cast<const Collider2D*>(~uintptr_t(0));
    m_IgnoredPairs.set_deleted_key(Collider2DPair{allOnes, allOnes});
    // Every concrete collider class of the build; none ships with the engine itself.
    std::vector<int32_t> derived;
    Object::CollectDerivedClasses(53, derived, true);
    m_ColliderClasses = derived;
}

Physics2DManager::~Physics2DManager() = default;

// Sets the message bit for the collider classes as a whole, not for single objects. Calls do not
// nest: one call with true ends the muting however often false was passed before. With no table or
// no registered message, only the flag changes.
void Physics2DManager::SetColliderTransformMessages(bool enabled)
{
    EngineMessageTable* table = GetEngineMessageTable();
    if (table != nullptr && kOnTransformChanged.messageID >= 0)
    {
        for (int32_t classID : m_ColliderClasses)
            table->SetMessageBit(classID, kOnTransformChanged.messageID, enabled);
    }
    m_ColliderTransformMessagesEnabled = enabled ? 1 : 0;
}

// The order matters: old poses are kept before Box2D moves anything, and contact messages go out
// last, when the Transforms already show the new poses.
void Physics2DManager::StepFixed()
{
    if (s_World == nullptr || s_World->world == nullptr)
        return;
    TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : TimeManager::kDefaultFixedTimestep;

    m_ContactHandlers.ForEach([dt](ContactHandler2D& handler) {
        if (handler.m_ContactCount > 0)
            handler.StepContacts(dt);
    });
    // The start pose for blending has to be kept now, because WriteBackPose overwrites the
    // record's current and lastPhysics poses. Bodies that stopped interpolating stay in this list
    // until the next rebuild, so their records are invalidated instead.
    m_InterpolatedBodies.ForEach([](Rigidbody2DRecord& record) {
        if (!record.owner->IsSimulated())
            return;
        if (record.owner->m_Interpolation != kInterpolateNone)
            record.owner->KeepPreviousPose();
        else
            record.owner->InvalidateRecord(false);
    });

    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const int velocityIterations = settings != nullptr ? settings->m_VelocityIterations : 8;
    const int positionIterations = settings != nullptr ? settings->m_PositionIterations : 3;
    s_World->world->Step(dt, velocityIterations, positionIterations);

    SetColliderTransformMessages(false);
    // Read once so that the whole walk below follows one decision. Clearing the list first drops
    // the bodies that no longer interpolate, and the walk links the others again.
    const bool rebuildInterpolated = m_InterpolatedListDirty != 0;
    if (rebuildInterpolated)
        m_InterpolatedBodies.Clear();
    for (Physics2DList<Rigidbody2D>& list : m_BodyLists)
    {
        list.ForEach([this, rebuildInterpolated](Rigidbody2D& body) {
            if (!body.IsSimulated())
                return;
            body.ApplyPendingLinearVelocity();
            body.ApplyPendingAngularVelocity();
            if (rebuildInterpolated && body.m_Interpolation != kInterpolateNone)
                m_InterpolatedBodies.PushFront(body.m_Record.links);
            // Tested after the pending velocities are applied, so a body they wake is written back
            // too.
            if (body.GetBody()->IsAwake())
                WriteBackPose(body);
        });
    }
    m_InterpolatedListDirty = 0;
    SetColliderTransformMessages(true);

    CheckJointBreaks(dt);

    // The value in force is put back rather than cleared, so delivery leaves the setting as it
    // found it.
    const int disallowed = IsImmediateDestroyDisallowed();
    SetDisallowImmediateDestroy(1);
    s_World->listener.DeliverContacts();
    SetDisallowImmediateDestroy(disallowed);
}

// Box2D knows only x, y and one angle, so the Transform keeps its own z and its tilt out of the
// plane. Only the turn about z is replaced.
void Physics2DManager::WriteBackPose(Rigidbody2D& rigidbody)
{
    b2Body* body = rigidbody.GetBody();
    b2Vec2 position = body->GetTransform().p;
    float angle = body->GetAngle();
    // Caught before it reaches the Transform, where infinity or NaN would spread. The pose is read
    // again because the reset changes the body.
    if (!IsFinite(position.x) || !IsFinite(position.y) || !IsFinite(angle))
    {
        rigidbody.ResetNonFinitePose();
        position = body->GetTransform().p;
        angle = body->GetAngle();
    }
    Palvo::GameObject* go = rigidbody.GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    if (transform == nullptr)
        return;
    Vector3f worldPosition = transform->GetWorldPosition();
    worldPosition.x = position.x;
    worldPosition.y = position.y;
    Quaternionf q = transform->GetWorldRotation();
    // q and -q are the same rotation. Making w non-negative keeps theta between minus pi and pi.
    if (q.w < 0.0f)
        q = -q;
    // Takes out the part of the rotation that turns about z. For a Transform turned 30 degrees, z
    // is sin 15 and w is cos 15, so theta is 30 degrees. With the body at 90 degrees, the
    // remaining 60 are applied from the left, about the world's z axis, which preserves any tilt.
    const float theta = 2.0f * std::atan2(q.z, q.w);
    const Quaternionf rotation = RotationAboutZ(angle - theta) * q;

    // The body component tells its own Transform messages apart by this byte.
    Rigidbody2DRecord& record = rigidbody.m_Record;
    record.movedByPhysics = 1;
    transform->SetWorldPositionAndRotation(worldPosition, rotation);
    record.movedByPhysics = 0;
    // Interpolate later changes current alone, so lastPhysics remains the true result of this
    // step.
    record.current.position = record.lastPhysics.position = worldPosition;
    record.current.rotation = record.lastPhysics.rotation = rotation;
}

void Physics2DManager::CheckJointBreaks(float dt)
{
    // Box2D turns the step's impulse into a force by multiplying by the inverse step: at 0.02 s
    // the factor is 50, so an impulse of 2 reads as 100. For steps under 0.0001 the loads count as
    // zero, since the factor would grow without bound.
    const float inverseDt = dt >= 0.0001f ? 1.0f / dt : 0.0f;
    m_Joints.ForEach([inverseDt, dt](Joint2D& joint) {
        float force = 0.0f;
        float torque = 0.0f;
        if (dt >= 0.0001f && joint.m_Joint != nullptr)
        {
            force = joint.m_Joint->GetReactionForce(inverseDt).Length();
            torque = joint.m_Joint->GetReactionTorque(inverseDt);
        }
        const float kInfinity = std::numeric_limits<float>::infinity();
        // The comparison is strict, so a joint loaded exactly to its limit holds. An infinite
        // limit cannot be exceeded.
        const bool breaks = (joint.m_BreakForce != kInfinity && joint.m_BreakForce < force) ||
                            (joint.m_BreakTorque != kInfinity && joint.m_BreakTorque < torque);
        if (!breaks)
            return;
        // Taken before the message: afterwards the pointer may dangle, while looking up the ID of
        // a destroyed joint gives null.
        const int32_t instanceID = joint.GetInstanceID();
        SetDisallowImmediateDestroy(1);
        if (joint.GetGameObjectPtr() != nullptr)
        {
            MessageData data(Joint2D::kClassID, &joint);
            joint.GetGameObject().SendEngineMessage(kOnJointBreak2D, data);
        }
        SetDisallowImmediateDestroy(0);
        // The script may have destroyed the joint already.
        PPtr<Joint2D> again;
        again.SetInstanceID(instanceID);
        Joint2D* still = again;
        if (still != nullptr && still->GetGameObjectPtr() != nullptr)
            DestroyObjectImmediate(still);
    });
}

// Runs between fixed steps and writes Transforms only, so the simulation never sees the smoothed
// poses. Besides the colliders, the body class is muted too, and its bit comes back only if it was
// set on entry.
void Physics2DManager::Interpolate()
{
    if (m_InterpolatedBodies.IsEmpty())
        return;
    SetColliderTransformMessages(false);
    EngineMessageTable* table = GetEngineMessageTable();
    const int transformChanged = kOnTransformChanged.messageID;
    const bool bodyHeard = table != nullptr && table->HasMessageBit(Rigidbody2D::kClassID, transformChanged);
    if (table != nullptr)
        table->SetMessageBit(Rigidbody2D::kClassID, transformChanged, false);

    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager both stay zero: interpolated bodies show their previous pose and
    // extrapolated ones their last stepped pose.
    float elapsed = 0.0f;
    float t = 0.0f;
    if (time != nullptr)
    {
        const double current = time->GetDynamicTime().m_CurFrameTime;
        const double fixed = time->GetFixedTime().m_CurFrameTime;
        elapsed = static_cast<float>(current) - static_cast<float>(fixed);
        t = InterpolationFraction(current, fixed, time->GetFixedDeltaTime());
    }

    m_InterpolatedBodies.ForEach([elapsed, t](Rigidbody2DRecord& record) {
        Rigidbody2D& rigidbody = *record.owner;
        if (!rigidbody.IsSimulated() || rigidbody.m_Interpolation == kInterpolateNone || !record.valid || !rigidbody.GetBody()->IsAwake())
            return;
        Palvo::GameObject* go = rigidbody.GetGameObjectPtr();
        Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
        if (transform == nullptr)
            return;
        Vector3f position;
        Quaternionf rotation;
        if (rigidbody.m_Interpolation == kExtrapolate)
        {
            // Runs ahead from the last stepped pose: x of 2 at velocity 3 after 0.01 s gives 2.03.
            // Unlike t, elapsed is not clamped, so a late step lets the body run further on.
            const Vector2f velocity = rigidbody.GetLinearVelocity();
            position = record.lastPhysics.position + Vector3f(velocity.x, velocity.y, 0.0f) * elapsed;
            rotation = RotationAboutZ(rigidbody.GetBody()->GetAngularVelocity() * elapsed) * record.lastPhysics.rotation;
        }
        else
        {
            // Blends the last two stepped poses: from x 1 to x 2 at t 0.5 gives 1.5. The body is
            // therefore shown up to one step behind the simulation.
            position = record.previous.position * (1.0f - t) + record.lastPhysics.position * t;
            rotation = Slerp(record.previous.rotation, record.lastPhysics.rotation, t);
        }
        // The live z wins over the recorded one, so a depth set by a script between steps is kept.
        position.z = transform->GetWorldPosition().z;
        record.movedByPhysics = 1;
        transform->SetWorldPositionAndRotation(position, rotation);
        record.movedByPhysics = 0;
        // previous and lastPhysics stay untouched, because later frames before the next step blend
        // between the same two poses.
        record.current.position = position;
        record.current.rotation = rotation;
    });

    if (table != nullptr && bodyHeard)
        table->SetMessageBit(Rigidbody2D::kClassID, transformChanged, true);
    SetColliderTransformMessages(true);
}

// With the last step at 1.00 s, the frame at 1.015 s and a step of 0.02 s, the result is 0.75; at
// 1.03 s, 1.5 is cut to 1. A step length of zero or less gives 1, the newest pose.
float Physics2DManager::InterpolationFraction(double currentTime, double fixedTime, float fixedDeltaTime)
{
    const float elapsed = static_cast<float>(currentTime) - static_cast<float>(fixedTime);
    float fraction = fixedDeltaTime > 0.0f ? elapsed / fixedDeltaTime : 1.0f;
    if (fraction > 1.0f)
        fraction = 1.0f;
    return fraction < 0.0f ? 0.0f : fraction;
}

KovraObject* Physics2DManager::CreateCollision2D(const void* contact)
{
    // The pointer is untyped and must really address a ContactRecord2D, as the cast below cannot
    // check it.
    if (contact == nullptr || s_CollisionConverter == nullptr)
        return nullptr;
    return s_CollisionConverter(*static_cast<const ContactRecord2D*>(contact));
}

bool Physics2DManager::RaycastIntersection(const Vector3f& origin, const Vector3f& direction, int layerMask, RaycastHit2D& hit, float distance)
{
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (Physics2DQueries::GetRayIntersectionAll(origin, direction, layerMask, hits, distance) == 0)
        return false;
    // Takes the first entry, so the choice rests on the order in which the query returns its hits.
    // On a miss the caller's hit is left unchanged.
    hit = hits[0];
    return true;
}

// Prefers the body's object to the collider's, so all colliders attached to one body answer as the
// same object.
Palvo::GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    if (Rigidbody2D* body = hit.collider->GetAttachedRigidbody(false); body != nullptr && body->GetGameObjectPtr() != nullptr)
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

// Results are packed: a cast that misses leaves no entry, so results do not line up with commands
// by index and the identifier must be used to match them. Returns the number of entries written.
int Physics2DManager::CircleCastBatch(const CircleCastCommand2D* commands, int commandCount, CircleCastResult2D* results, int resultCapacity,
                                      int layerMask, int limit)
{
    if (commands == nullptr || results == nullptr)
        return 0;
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const float slop = settings != nullptr ? settings->m_MinPenetrationForPenalty : 0.01f;
    const float infinity = std::numeric_limits<float>::infinity();
    int written = 0;
    for (int i = 0; i < commandCount; ++i)
    {
        const CircleCastCommand2D& command = commands[i];
        const Vector2f direction(command.end.x - command.start.x, command.end.y - command.start.y);
        const float distance = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        RaycastHit2D hit;
        if (Physics2DQueries::CircleCast(Vector2f(command.start.x, command.start.y), direction, layerMask, &hit, 1, command.radius, distance,
                                         -infinity, infinity) == 0)
            continue;
        // The array's length bounds every write, whatever the limit asks.
        if (written >= resultCapacity)
            return written;
        CircleCastResult2D& result = results[written];
        result.identifier = command.identifier;
        // Built from the circle's centre at the hit, not from the contact point, and moved out
        // along the normal by slop. A centre at (2, 1) with normal (0, 1) and slop 0.01 gives (2,
        // 1.01).
        result.point = Vector3f(hit.centroid.x + hit.normal.x * slop, hit.centroid.y + hit.normal.y * slop, command.end.z);
        result.normal = Vector3f(hit.normal.x, hit.normal.y, 0.0f);
        result.colliderInstanceID = hit.collider->GetInstanceID();
        const Rigidbody2D* body = hit.collider->GetAttachedRigidbody(false);
        result.bodyInstanceID = body != nullptr ? body->GetInstanceID() : result.colliderInstanceID;
        // Compared before counting up, so limit acts as the index of the last entry to fill: 0
        // stops after the first hit, 2 after the third. A negative limit never matches, which
        // leaves only the capacity as a bound.
        if (written == limit)
            return written + 1;
        ++written;
    }
    return written;
}
