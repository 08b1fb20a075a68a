#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Physics2D/Physics2DList.h"

class b2Joint;
class Rigidbody2D;

// The 2D joint component's side of the simulation: its Box2D joint and the limits past which it
// breaks. Without a kind of its own it pins its body's centre to the world.
class Joint2D : public Behaviour
{
    PALVO_DECLARE_CLASS(Joint2D, Behaviour, 230)

public:
    Joint2D(int32_t memoryLabel, ObjectCreationMode mode);
    ~Joint2D() override;

    // Creates the Box2D joint when the game object has a body and none exists yet.
    virtual void CreateJoint();
    // `outOfPlayMode` is true when the engine has left play mode (nothing is re-created then).
    virtual void DestroyJoint(bool outOfPlayMode);
    b2Joint* GetJoint() const { return m_Joint; }

    // An enabled joint is checked for breaking each step.
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    float m_BreakForce = std::numeric_limits<float>::infinity();
    float m_BreakTorque = std::numeric_limits<float>::infinity();
    b2Joint* m_Joint = nullptr;
    Physics2DListNode<Joint2D> m_ListNode;
};

class b2Contact;
class b2Fixture;
class Collider2D;

// One Box2D contact as a contact handler keeps it, seen from one of its colliders.
struct ContactHandlerEntry2D
{
    Rigidbody2D* body = nullptr;
    Collider2D* collider = nullptr;
    b2Fixture* fixture = nullptr;
    int32_t childIndex = 0;
    Rigidbody2D* otherBody = nullptr;
    Collider2D* otherCollider = nullptr;
    b2Fixture* otherFixture = nullptr;
    int32_t otherChildIndex = 0;
    b2Contact* contact = nullptr;
    bool isFixtureA = false;
};

// A component that handles the contacts of its body each step. The contact listener and filter
// ask it through the four hooks; the component itself ships outside the engine.
class ContactHandler2D
{
public:
    virtual ~ContactHandler2D() {}
    virtual void StepContacts(float fixedDeltaTime) = 0;
    virtual bool AcceptContact(const ContactHandlerEntry2D&) { return true; }
    virtual void ContactBegun(const ContactHandlerEntry2D&) {}
    virtual void PreSolve(b2Contact*, bool isFixtureA) { (void)isFixtureA; }
    // True when contacts with `other` are refused.
    virtual bool IsExcluded(const Collider2D* other) const
    {
        (void)other;
        return false;
    }

    int32_t m_ContactCount = 0;
    Physics2DListNode<ContactHandler2D> m_ListNode;
    uint8_t m_Enabled = 1;
    uint8_t m_UseColliderMask = 0;
    int32_t m_ColliderMask = -1;
    std::vector<ContactHandlerEntry2D> m_Entries;
};
