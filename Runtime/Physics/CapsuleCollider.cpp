/*
 * Turns a capsule collider's data and its Transform into a PhysX capsule shape and into the two
 * end spheres that cloth collides with. Both take their size from CapsuleGeometry at the
 * Transform's scale, so shape and spheres agree.
 */
#include "Runtime/Physics/CapsuleCollider.h"

#include "Runtime/Transform/Transform.h"

namespace
{
physx::PxCapsuleGeometry Geometry(const CapsuleCollider& capsule)
{
    const CapsuleShapeSize size = CapsuleGeometry(capsule.m_Capsule, *static_cast<Transform*>(capsule.GetGameObject().FindTransform()), 1.0f);
    // PhysX wants half the length between the end-sphere centres, caps left out: a cylinder of 2
    // gives a half height of 1.
    return physx::PxCapsuleGeometry(size.radius, size.cylinder * 0.5f);
}
}  // namespace

void CapsuleColliderWorldSpheres(const CapsuleCollider& capsule, Vector3f& first, Vector3f& second, float& radius)
{
    const Transform& transform = *static_cast<Transform*>(capsule.GetGameObject().FindTransform());
    const CapsuleShapeSize size = CapsuleGeometry(capsule.m_Capsule, transform, 1.0f);
    const Matrix4x4f world = CapsuleWorldMatrix(capsule.m_Capsule, transform);
    // The kit's capsule lies along its frame's X axis.
    const Vector3f half = world.MultiplyVector3(Vector3f(size.cylinder * 0.5f, 0.0f, 0.0f));
    const Vector3f centre = world.GetPosition();
    first = centre - half;
    second = centre + half;
    radius = size.radius;
}

void CapsuleCollider::CreateShape(Palvo::Component* excludedBody)
{
    // The old shape goes first, so a second call replaces it instead of adding another.
    if (m_Shape != nullptr)
        ReleaseShape();
    CreateShapeOnActor(Geometry(*this), excludedBody);
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->setGeometry(Geometry(*this));
}

Matrix4x4f CapsuleCollider::GetWorldMatrix(const Transform& transform) const
{
    return CapsuleWorldMatrix(m_Capsule, transform);
}

void CapsuleCollider::TransformChanged(int flags)
{
    Collider::TransformChanged(flags);
    ApplyTransformChange(flags);
}
