#include "Runtime/Physics/BoxCollider.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Transform/Transform.h"

PALVO_IMPLEMENT_CLASS(BoxCollider)
PALVO_IMPLEMENT_TRANSFERS(BoxCollider)

namespace
{
float HalfExtent(float size, float scale)
{
    const float h = std::fabs(size * scale * 0.5f);
    const float epsilon = std::numeric_limits<float>::epsilon();
    return h > epsilon ? h : epsilon;
}
}  // namespace

void BoxCollider::OnAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Collider::OnAfterLoad(mode);
}

void BoxCollider::ResetToDefaults()
{
    Collider::ResetToDefaults();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

void BoxCollider::ResetFromContext()
{
    // Fitted to what the game object's renderer draws, in the game object's own space.
    AABB bounds;
    const Palvo::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && CalculateRendererBoundsInLocalSpace(*go, bounds))
    {
        m_Center = bounds.m_Center;
        m_Size = bounds.m_Extent * 2.0f;
        return;
    }
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

Vector3f BoxCollider::GetHalfExtents() const
{
    const Vector3f scale = GetTransform().GetLossyScale();
    return Vector3f(HalfExtent(m_Size.x, scale.x), HalfExtent(m_Size.y, scale.y), HalfExtent(m_Size.z, scale.z));
}

void BoxCollider::CreateShape(Palvo::Component* excludedBody)
{
    if (m_Shape != nullptr)
        ReleaseShape();
    const Vector3f h = GetHalfExtents();
    CreateShapeOnActor(physx::PxBoxGeometry(physx::PxVec3(h.x, h.y, h.z)), excludedBody);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    physx::PxBoxGeometry box;
    if (!m_Shape->getBoxGeometry(box))
        return;
    const Vector3f h = GetHalfExtents();
    box.halfExtents = physx::PxVec3(h.x, h.y, h.z);
    m_Shape->setGeometry(box);
}

Matrix4x4f BoxCollider::GetWorldMatrix(const Transform& transform) const
{
    Matrix4x4f m;
    m.SetTranslationRotation(transform.TransformPointToWorld(m_Center), transform.GetWorldRotation());
    return m;
}

void BoxCollider::TransformChanged(int flags)
{
    Collider::TransformChanged(flags);
    ApplyTransformChange(flags);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    ScaleChanged();
    UpdateBodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    TransformChanged(static_cast<int>(0x80000003u));
}
