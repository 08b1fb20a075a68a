#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Physics3D/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Physics/PhysicsManager.h"

class Transform;
class Rigidbody;

// Shape flags and filter words written on every collider shape.
namespace ColliderFilter
{
// Word 0 above the layer byte: the contact reports a message mask asks for.
constexpr physx::PxU32 kReportsWithPersist = 0x21C00;
constexpr physx::PxU32 kReportsWithoutPersist = 0x21400;
// Word 2 of the simulation record.
constexpr physx::PxU32 kStaticActor = 1;
constexpr physx::PxU32 kDynamicActor = 2;
constexpr physx::PxU32 kCollisionsOff = 0x10;
}  // namespace ColliderFilter

// The base of every 3D collider: owns at most one kit shape, on the body found up its hierarchy
// or else on a static actor of its own in the main scene, and keeps that shape's flags, filter
// words and pose in step with the collider's settings, layer and Transform.
class Collider : public Palvo::Component
{
    PALVO_DECLARE_ABSTRACT_CLASS(Collider, Palvo::Component, 56)
    PALVO_DECLARE_TRANSFERS()

public:
    Collider(int32_t memoryLabel, ObjectCreationMode mode);
    ~Collider() override;

    // Registers the messages every collider class answers.
    static void InitializeClass();
    static void CleanupClass() {}

    void OnAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void SetMessageMask(int mask) override;
    void OnGameObjectDeactivated(int mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsIsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    // The body whose actor carries the shape; none without a shape or on an own static actor.
    virtual Palvo::Component* GetAttachedRigidbody() const;
    virtual AABB GetBounds() const;
    // Builds the geometry and attaches a shape (through CreateShapeOnActor).
    virtual void CreateShape(Palvo::Component* excludedBody) = 0;
    // Re-applies the Transform's scale to the shape's geometry.
    virtual void ScaleChanged() = 0;
    virtual void ReleaseShape();
    virtual void RecreateShape();
    virtual void CreateShapeIfNeeded();
    virtual Matrix4x4f GetWorldMatrix(const Transform& transform) const;
    virtual void TransformChanged(int flags);
    virtual void UpdateStaticActorPose();

    bool GetEnabled() const { return m_Enabled; }
    void SetMaterial(const PPtr<PhysicMaterial>& material);
    const PPtr<PhysicMaterial>& GetMaterial() const { return m_Material; }
    void LayersChanged();
    void UpdateBodyMass();
    // Word 0's reports from this game object's mask and another (the body's).
    void UpdateReportBits(int otherMask);

    physx::PxShape* GetShape() const { return m_Shape; }
    float GetContactOffset() const { return m_ContactOffset; }

    // The ignore list: colliders this one never collides with, sorted by address; an entry is
    // made and removed on both colliders' lists.
    bool IsIgnoring(const Collider* other) const;
    void SetIgnoring(Collider& other, bool ignore);
    const std::vector<Collider*>& GetIgnoreList() const { return m_IgnoreList; }
    // The collider a shape's filter record names (words 1 and 3).
    static Collider* FromFilterData(const physx::PxFilterData& data);

    // The collider's world pose relative to the body's Transform without scale; false (with the
    // error logged) when a rotation or translation element comes out infinite or NaN.
    bool ComputePoseRelativeToBody(const Transform& bodyTransform, Matrix4x4f& out) const;
    static void SetShapeLocalPose(physx::PxShape& shape, physx::PxRigidActor& actor, const Matrix4x4f& matrix);

protected:
    Transform& GetTransform() const;
    bool IsActiveInHierarchy() const;
    // The body component (class 54) of the game object or its nearest ancestor, other than the
    // excluded one; none while no body class is registered.
    Rigidbody* FindBodyToAttach(Palvo::Component* excludedBody) const;
    // Attaches a shape of the geometry to the body's actor or to a new static actor of its own.
    void CreateShapeOnActor(const physx::PxGeometry& geometry, Palvo::Component* excludedBody);
    // The concrete classes' common Transform steps after the base one: scale, then the pose.
    void ApplyTransformChange(int flags);

    PPtr<PhysicMaterial> m_Material;
    physx::PxShape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;

private:
    void CreateShapeOnBodyActor(const physx::PxGeometry& geometry, physx::PxRigidActor& actor, int mode, bool collisionsOff);
    physx::PxMaterial* ResolveSdkMaterial() const;
    physx::PxU32 ShapeFlagsFor(bool trigger) const;
    physx::PxU32 ReportBitsFor(int mask) const;
    void SetSuppressCollisions(bool suppress);
    void LeaveIgnoreLists();
    void SetIgnoringOneSide(Collider& other, bool ignore);

    std::vector<Collider*> m_IgnoreList;
    float m_ContactOffset = 0.0f;
};

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", 0x800);
    if (SupportsIsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", 0x800);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}

// The capsule's data as the capsule rules read it.
struct CapsuleData
{
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 X, 1 Y, 2 Z
    Vector3f center;
};

struct CapsuleShapeSize
{
    float radius;
    float cylinder;  // the kit capsule's half height is half of this
};

// Radius and cylinder length of a capsule at the Transform's world scale times `scaleFactor`.
CapsuleShapeSize CapsuleGeometry(const CapsuleData& capsule, const Transform& transform, float scaleFactor);
// The rotation that turns the kit's X-axis capsule onto the capsule's direction.
Quaternionf CapsuleDirectionRotation(int direction);
Matrix4x4f CapsuleWorldMatrix(const CapsuleData& capsule, const Transform& transform);
// Stores the height; with a shape, the shape's capsule takes the new half height.
void SetCapsuleHeight(CapsuleData& capsule, Collider& collider, float height);
