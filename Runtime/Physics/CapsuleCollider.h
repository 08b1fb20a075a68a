#pragma once

#include "Runtime/Physics/Collider.h"

// A capsule shape along one axis of the game object, through the capsule rules. Only tests
// register the class (cloth collides with its capsules).
class CapsuleCollider : public Collider
{
    PALVO_DECLARE_CLASS(CapsuleCollider, Collider, 136)

public:
    CapsuleCollider(int32_t memoryLabel, ObjectCreationMode mode) : Collider(memoryLabel, mode) {}
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

    void CreateShape(Palvo::Component* excludedBody) override;
    void ScaleChanged() override;
    Matrix4x4f GetWorldMatrix(const Transform& transform) const override;
    void TransformChanged(int flags) override;

    CapsuleData m_Capsule;
};

// The capsule's two end-sphere centres in the world and their radius, at the Transform's scale.
void CapsuleColliderWorldSpheres(const CapsuleCollider& capsule, Vector3f& first, Vector3f& second, float& radius);
