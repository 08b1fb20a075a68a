#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

// A sphere shape: centre and radius in the game object's space, the radius scaled by the largest
// world scale component. Only tests register the class (cloth collides with its spheres).
class SphereCollider : public Collider
{
    PALVO_DECLARE_CLASS(SphereCollider, Collider, 135)

public:
    SphereCollider(int32_t memoryLabel, ObjectCreationMode mode) : Collider(memoryLabel, mode) {}
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

    void CreateShape(Palvo::Component* excludedBody) override;
    void ScaleChanged() override;
    Matrix4x4f GetWorldMatrix(const Transform& transform) const override;
    void TransformChanged(int flags) override;

    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Radius = 0.5f;
};

// The sphere in the world: its centre, and its radius at the Transform's largest scale.
Vector3f SphereColliderWorldCenter(const SphereCollider& sphere);
float SphereColliderWorldRadius(const SphereCollider& sphere);
