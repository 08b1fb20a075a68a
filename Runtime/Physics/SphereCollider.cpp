/*
 * Turns a local centre and radius into a world sphere and keeps the kit's shape in step with it.
 * Creating and rescaling share one radius function, so both give the same size.
 */
#include "Runtime/Physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Transform/Transform.h"

namespace
{
Transform& SphereTransform(const SphereCollider& sphere)
{
    return *static_cast<Transform*>(sphere.GetGameObject().FindTransform());
}
}  // namespace

Vector3f SphereColliderWorldCenter(const SphereCollider& sphere)
{
    return SphereTransform(sphere).TransformPointToWorld(sphere.m_Center);
}

float SphereColliderWorldRadius(const SphereCollider& sphere)
{
    const Vector3f s = SphereTransform(sphere).GetLossyScale();
    const float scale = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    // The floor keeps the radius positive at zero scale. A radius of 0.5 under scale (1, -3, 2)
    // gives 1.5.
    return std::max(std::fabs(sphere.m_Radius * scale), 1e-5f);
}

void SphereCollider::CreateShape(Palvo::Component* excludedBody)
{
    if (m_Shape != nullptr)
        ReleaseShape();
    CreateShapeOnActor(physx::PxSphereGeometry(SphereColliderWorldRadius(*this)), excludedBody);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->setGeometry(physx::PxSphereGeometry(SphereColliderWorldRadius(*this)));
}

Matrix4x4f SphereCollider::GetWorldMatrix(const Transform& transform) const
{
    Matrix4x4f m;
    // The matrix carries no scale, as the radius already contains it.
    m.SetTranslationRotation(transform.TransformPointToWorld(m_Center), transform.GetWorldRotation());
    return m;
}

void SphereCollider::TransformChanged(int flags)
{
    Collider::TransformChanged(flags);
    ApplyTransformChange(flags);
}
