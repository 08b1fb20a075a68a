#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>
#include <sparsehash/dense_hash_map>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DContacts.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"

class Collider2D;

// One hit of a 2D query; the managed RaycastHit2D has this layout with the collider's wrapper.
struct RaycastHit2D
{
    Vector2f centroid;  // where the cast shape's origin was at the hit (a ray's: the point)
    Vector2f point;
    Vector2f normal;
    float distance = 0.0f;
    float fraction = 0.0f;
    Collider2D* collider = nullptr;
};

// One circle cast of a batch.
struct CircleCastCommand2D
{
    float identifier = 0.0f;
    Vector3f start;
    Vector3f end;
    float radius = 0.0f;
};

// The answer to a batch command that hit: the point is just off the surface, at the command's end z.
struct CircleCastResult2D
{
    float identifier = 0.0f;
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID = 0;
    int32_t bodyInstanceID = 0;  // the collider's own when it has no body
};

// The managed Collision2D of a delivered contact, made by the script host.
using Collision2DConverter = KovraObject* (*)(const ContactRecord2D& entry);
void SetCollision2DConverter(Collision2DConverter converter);

// An ordered pair of colliders, lower instance ID first.
struct Collider2DPair
{
    const Collider2D* first;
    const Collider2D* second;
    bool operator==(const Collider2DPair& o) const { return first == o.first && second == o.second; }
};

struct Collider2DPairHash
{
    size_t operator()(const Collider2DPair& p) const
    {
        return reinterpret_cast<size_t>(p.first) * 31u ^ reinterpret_cast<size_t>(p.second);
    }
};

// The 2D module object: runs the fixed step and the per-frame interpolation of the one 2D world.
class Physics2DManager : public IPhysics2D
{
public:
    Physics2DManager();
    ~Physics2DManager() override;

    void StepFixed() override;
    void Interpolate() override;
    KovraObject* CreateCollision2D(const void* contact) override;
    bool RaycastIntersection(const Vector3f& origin, const Vector3f& direction, int layerMask, RaycastHit2D& hit, float distance) override;
    Palvo::GameObject* GetHitGameObject(const RaycastHit2D& hit) override;
    int CircleCastBatch(const CircleCastCommand2D* commands, int commandCount, CircleCastResult2D* results, int resultCapacity, int layerMask,
                        int limit) override;

    Physics2DList<Rigidbody2D>& GetBodyList(int index) { return m_BodyLists[index]; }
    Physics2DList<ContactHandler2D>& GetContactHandlers() { return m_ContactHandlers; }
    Physics2DList<Joint2D>& GetJoints() { return m_Joints; }
    Physics2DList<Rigidbody2DRecord>& GetInterpolatedBodies() { return m_InterpolatedBodies; }
    void SetInterpolatedListDirty() { m_InterpolatedListDirty = 1; }
    bool AreColliderTransformMessagesEnabled() const { return m_ColliderTransformMessagesEnabled != 0; }
    const std::vector<int32_t>& GetColliderClasses() const { return m_ColliderClasses; }
    // Colliders registered after the manager was made (test classes) join here.
    void AddColliderClass(int32_t classID) { m_ColliderClasses.push_back(classID); }

    // How far the frame is past the last fixed step, in steps: at most 1, never below 0.
    static float InterpolationFraction(double currentTime, double fixedTime, float fixedDeltaTime);

    // Writes a simulated body's pose into its Transform, repairing a non-finite pose first.
    static void WriteBackPose(Rigidbody2D& body);

    google::dense_hash_map<Collider2DPair, uint64_t, Collider2DPairHash> m_IgnoredPairs;

private:
    void SetColliderTransformMessages(bool enabled);
    void CheckJointBreaks(float dt);

    Physics2DList<Rigidbody2D> m_BodyLists[Rigidbody2D::kBodyListCount];
    Physics2DList<ContactHandler2D> m_ContactHandlers;
    Physics2DList<Joint2D> m_Joints;
    Physics2DList<Rigidbody2DRecord> m_InterpolatedBodies;
    std::vector<int32_t> m_ColliderClasses;
    uint8_t m_ColliderTransformMessagesEnabled = 1;
    uint8_t m_InterpolatedListDirty = 1;
};

// The process-wide 2D simulation: the module object, the Box2D world and its ground body.
struct Physics2DWorld
{
    Physics2DManager* manager = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    CollisionListener2D listener;
    ContactFilter2D filter;
};

void CreatePhysics2DWorld();
void DestroyPhysics2DWorld();
// Null outside CreatePhysics2DWorld .. DestroyPhysics2DWorld.
b2World* GetBox2DWorld();
b2Body* GetGroundBody();
Physics2DManager* GetPhysics2DManagerForWorld();
// Null outside the world's life.
CollisionListener2D* GetCollisionListener2D();
// After a scene unload: a world left with nothing but its bare ground body starts afresh.
void ResetEmptyWorld();

// Bytes Box2D holds under the "Physics2D" label.
size_t GetPhysics2DAllocatedBytes();
