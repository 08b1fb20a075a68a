#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <box2d/b2_world_callbacks.h>
#include <sparsehash/dense_hash_map>

#include "Runtime/Math/Vector2.h"

class Collider2D;
class Physics2DManager;
class Rigidbody2D;

enum ContactState2D : int32_t
{
    kContactNone = 0,  // dropped silently at the next delivery
    kContactEnter = 1,
    kContactExit = 2,
    kContactEnterExit = 3,  // began and ended within one step
    kContactStay = 4,
    kContactRemoved = 5,  // a collider lost its shapes while touching
};

// Everything the pair of colliders has told us since the last delivery; also what a collision
// message carries (type code 100007).
struct ContactRecord2D
{
    Rigidbody2D* bodyA = nullptr;
    Rigidbody2D* bodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int32_t pointCount = 0;
    int32_t touchingCount = 0;
    Vector2f normal;
    Vector2f points[2];
    float separations[2] = {0.0f, 0.0f};
    Vector2f relativeVelocity;
    int32_t state = kContactNone;
    uint8_t swapped = 0;
    uint8_t isTrigger = 0;
    uint8_t delivered = 0;
    uint8_t enabled = 1;
};

// Two colliders, the lower instance ID first. The IDs ride along so that hashing a key never
// reads a collider: a record may outlive its collider until the next delivery drops it.
struct ContactPairKey
{
    const Collider2D* first = nullptr;
    const Collider2D* second = nullptr;
    int32_t firstID = 0;
    int32_t secondID = 0;
    bool operator==(const ContactPairKey& o) const { return first == o.first && second == o.second; }
};

// The first four steps of the 32-bit Jenkins integer hash over `a`, with `b` mixed in at the second.
uint32_t ContactPairHash(uint32_t a, uint32_t b);

struct ContactPairKeyHash
{
    size_t operator()(const ContactPairKey& key) const;
};

using ContactMap2D = google::dense_hash_map<ContactPairKey, ContactRecord2D, ContactPairKeyHash>;

// Collects Box2D's contact reports per pair of colliders during the step and hands them to the
// game objects as collision and trigger messages after it.
class CollisionListener2D : public b2ContactListener
{
public:
    CollisionListener2D();
    ~CollisionListener2D() override;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // Sends the messages of the step; scripts cannot destroy objects immediately meanwhile.
    void DeliverContacts();
    // A collider's shapes are going: its records take `state` (removed, or none for no exit).
    void MarkColliderContacts(const Collider2D* collider, int32_t state);
    // A body is going: records still waiting for their exit no longer name it.
    void ForgetBody(const Rigidbody2D* body);

    const ContactMap2D& GetContacts() const { return m_Contacts; }
    static ContactPairKey KeyOf(const Collider2D* a, const Collider2D* b);

private:
    static void Refill(ContactRecord2D& record, b2Contact* contact, int32_t state);

    ContactMap2D m_Contacts;
    std::vector<ContactRecord2D> m_Pending;
};

// Decides which pairs of fixtures may touch at all.
class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// True when the ordered pair is in the manager's ignored pairs; never for equal or null colliders.
bool IsPairIgnored(const Physics2DManager* manager, const Collider2D* a, const Collider2D* b);
