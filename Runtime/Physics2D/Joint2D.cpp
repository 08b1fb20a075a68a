/*
 * Ties a joint component to a Box2D revolute joint between the ground body and its own body.
 * CreateJoint builds the joint and links the component into the manager's list; DestroyJoint
 * removes the joint but leaves the link. Repeated calls to either are harmless, since m_Joint and
 * the list node are tested first.
 */
#include "Runtime/Physics2D/Joint2D.h"

#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

Joint2D::Joint2D(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode)
{
    m_ListNode.owner = this;
}

Joint2D::~Joint2D()
{
    // The node is a member, so it must leave the manager's list before its memory goes.
    m_ListNode.Unlink();
    DestroyJoint(true);
}

void Joint2D::CreateJoint()
{
    if (m_Joint != nullptr || GetGameObjectPtr() == nullptr || GetGroundBody() == nullptr)
        return;
    Palvo::GameObject& go = GetGameObject();
    Rigidbody2D* rigidbody = nullptr;
    for (int i = 0; i < go.GetComponentCount() && rigidbody == nullptr; ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) == Rigidbody2D::kClassID)
            rigidbody = static_cast<Rigidbody2D*>(go.GetComponentPtrAtIndex(i));
    }
    if (rigidbody == nullptr || rigidbody->GetBody() == nullptr)
        return;
    b2RevoluteJointDef def;
    // Anchoring at the centre of mass leaves the body free to spin but not to travel.
    def.Initialize(GetGroundBody(), rigidbody->GetBody(), rigidbody->GetBody()->GetWorldCenter());
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Joint = rigidbody->GetBody()->GetWorld()->CreateJoint(&def);
    RegisterWithManager();
}

void Joint2D::RegisterWithManager()
{
    if (!m_ListNode.IsLinked())
    {
        if (Physics2DManager* manager = GetPhysics2DManagerForWorld())
            manager->GetJoints().PushBack(m_ListNode);
    }
}

void Joint2D::UnregisterFromManager()
{
    m_ListNode.Unlink();
}

void Joint2D::DestroyJoint(bool)
{
    if (m_Joint == nullptr)
        return;
    // A b2World frees its joints with itself, so without a world just the pointer is cleared.
    if (b2World* world = GetBox2DWorld())
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}
