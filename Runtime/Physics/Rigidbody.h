#pragma once

#include <cstdint>

#include "Platform/Physics3D/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/PhysicsManager.h"

class Transform;
class Collider;

// A moving body: the kit's dynamic actor that the colliders on its game object and below put
// their shapes on. The build's class list leaves it out (its serialized form and script interface
// are not part of the product); whoever registers class 54 gets bodies.
class Rigidbody : public Palvo::Component, public PhysicsBody
{
    PALVO_DECLARE_CLASS(Rigidbody, Palvo::Component, 54)

public:
    // Constraint bits: frozen position x, y, z, frozen rotation x, y, z.
    enum : int
    {
        kFreezePositionX = 2,
        kFreezePositionY = 4,
        kFreezePositionZ = 8,
        kFreezeRotationX = 16,
        kFreezeRotationY = 32,
        kFreezeRotationZ = 64,
        kFreezePosition = 14,
        kFreezeRotation = 112,
    };

    Rigidbody(int32_t memoryLabel, ObjectCreationMode mode);
    ~Rigidbody() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void OnAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void OnGameObjectDeactivated(int mode) override;
    void SetMessageMask(int mask) override;

    void CreateActor(bool inScene);
    void ReleaseActor(bool recreateColliders);
    void UpdateMassDistribution();

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    void SetAngularDrag(float drag);
    void SetCenterOfMass(const Vector3f& centre);
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensor(const Vector3f& tensor);
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Vector3f GetInertiaTensor() const;
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetUseGravity(bool gravity);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetectionMode; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetInterpolation(int mode);
    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    bool IsSleeping() const;
    void WakeUp();
    void UpdateInterpolationNode();

    bool IsInScene() const { return m_InScene; }
    bool HasAutomaticInertia() const { return m_InertiaAutomatic; }
    physx::PxRigidDynamic* GetActor() const { return m_Actor; }
    PhysicsInterpolationNode* GetInterpolationNode() const { return m_InterpolationNode; }
    // The body's vehicle refreshes its filter data before the next step.
    void MarkVehicleDirty();
    // With a vehicle, its sprung masses follow the body's mass and centre.
    void UpdateVehicleMasses();
    physx::PxVehicleNoDrive* GetVehicle() const { return m_Vehicle; }
    int GetVehicleIndex() const { return m_VehicleIndex; }
    void SetVehicle(physx::PxVehicleNoDrive* vehicle, int index)
    {
        m_Vehicle = vehicle;
        m_VehicleIndex = index;
    }

    // What the manager's step asks of a body.
    physx::PxRigidDynamic* GetDynamicActor() const override { return m_Actor; }
    Transform& GetBodyTransform() const override;
    Palvo::GameObject& GetBodyGameObject() const override { return GetGameObject(); }
    uint32_t GetConstraintFlags() const override { return static_cast<uint32_t>(m_Constraints); }
    void ApplyConstraints() override;
    int GetInterpolationMode() const override { return m_Interpolation; }

    // The body of a component, or null when it is not one.
    static Rigidbody* Of(Object* object);
    // "OnTransformChanged": a script moved the Transform and the actor follows.
    void OnTransformMessage(int flags);

private:
    void RecreateCollidersOnActor();
    void BroadcastRecreateCollider();
    float FrozenMass() const;

    PhysicsBodyNode m_ListNode;
    physx::PxRigidDynamic* m_Actor = nullptr;
    physx::PxVehicleNoDrive* m_Vehicle = nullptr;
    int m_VehicleIndex = -1;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InScene = false;
    bool m_InertiaAutomatic = true;
    bool m_CentreAutomatic = true;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int m_Constraints = 0;
    int m_CollisionDetectionMode = 0;
    int m_AppliedCollisionDetectionMode = 0;
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;
    int m_Interpolation = 0;
    PhysicsInterpolationNode* m_InterpolationNode = nullptr;
};

// A joint holding its game object's body to another body or to the world. The build's class list
// leaves it out like the body; the break reports reach it.
class Joint : public Palvo::Component
{
    PALVO_DECLARE_CLASS(Joint, Palvo::Component, 57)

public:
    Joint(int32_t memoryLabel, ObjectCreationMode mode);
    ~Joint() override;

    void CleanupBeforeDestroy() override;
    // Holds the body of the game object where it stands (to the connected body, or the world).
    bool Connect(Rigidbody* connected);
    void SetBreakForce(float force, float torque);
    physx::PxJoint* GetKitJoint() const { return m_Joint; }

    // The linear and angular force the joint's constraint applied in the last step.
    static void GetConstraintForce(const Joint& joint, Vector3f& linear, Vector3f& angular);

private:
    void Release();

    physx::PxJoint* m_Joint = nullptr;
    float m_BreakForce = 3.4028235e38f;
    float m_BreakTorque = 3.4028235e38f;
};
