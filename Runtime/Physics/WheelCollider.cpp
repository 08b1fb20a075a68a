/*
 * Passes a wheel's collider events on to the vehicle code: creating a shape means joining a body's
 * vehicle, releasing it means leaving, and m_AttachedBody tells the two states apart.
 */
#include "Runtime/Physics/WheelCollider.h"

#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelVehicles.h"

void WheelCollider::CreateShape(Palvo::Component* excludedBody)
{
    if (m_AttachedBody != nullptr)
        return;
    if (Rigidbody* body = FindBodyToAttach(excludedBody))
        AttachWheelToBody(*this, *body);
}

void WheelCollider::CreateShapeIfNeeded()
{
    if (m_AttachedBody == nullptr && IsActiveInHierarchy() && m_Enabled)
        CreateShape(nullptr);
}

void WheelCollider::ScaleChanged()
{
    if (m_AttachedBody != nullptr)
        UpdateWheelGeometry(*this);
}

void WheelCollider::TransformChanged(int)
{
    if (m_AttachedBody != nullptr)
        UpdateWheelGeometry(*this);
}

void WheelCollider::ReleaseShape()
{
    DetachWheel(*this);
}

physx::PxFilterData WheelCollider::QueryFilterData() const
{
    physx::PxFilterData data;
    data.word0 = GetGameObject().GetLayer() & 0xFF;
    // The pointer is converted to Collider before its bits are split, low half in word 1, high
    // half in word 3. Word 2 gets its vehicle mark later.
    const uint64_t address = reinterpret_cast<uintptr_t>(static_cast<const Collider*>(this));
    data.word1 = static_cast<physx::PxU32>(address);
    data.word3 = static_cast<physx::PxU32>(address >> 32);
    return data;
}
