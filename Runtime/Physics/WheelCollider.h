#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

// A wheel of a body's vehicle: no shape of its own, but a wheel with suspension and tire on the
// vehicle of the body it stands on. Only tests register the class; its serialized fields and
// script interface are not part of this build.
class WheelCollider : public Collider
{
    PALVO_DECLARE_CLASS(WheelCollider, Collider, 146)

public:
    WheelCollider(int32_t memoryLabel, ObjectCreationMode mode) : Collider(memoryLabel, mode) {}
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

    bool SupportsMaterial() const override { return false; }
    bool SupportsIsTrigger() const override { return false; }
    // Attaches the wheel to the body found up the hierarchy; without one it stays detached.
    void CreateShape(Palvo::Component* excludedBody) override;
    void ScaleChanged() override;
    void ReleaseShape() override;
    void CreateShapeIfNeeded() override;
    void TransformChanged(int flags) override;

    struct Spring
    {
        float spring = 35000.0f;
        float damper = 4500.0f;
        float targetPosition = 0.5f;
    };

    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Radius = 0.5f;
    float m_SuspensionDistance = 0.1f;
    float m_ForceAppPointDistance = 0.0f;
    Spring m_SuspensionSpring;
    float m_Mass = 20.0f;
    float m_WheelDampingRate = 0.25f;

    // Set while attached: the body and the wheel's index in its vehicle.
    Rigidbody* m_AttachedBody = nullptr;
    int m_WheelIndex = -1;

    // The suspension ray's filter record: the layer, the wheel's address, no vehicle yet.
    physx::PxFilterData QueryFilterData() const;
};
