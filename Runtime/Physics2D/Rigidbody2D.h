#pragma once

#include <cstdint>

#include <box2d/b2_body.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/Physics2DList.h"

class Rigidbody2D;
class b2Joint;

struct Rigidbody2DPose
{
    Vector3f position;
    Quaternionf rotation;
};

// What the manager keeps per body between steps: poses for interpolation and the velocity
// changes queued until the next step.
struct Rigidbody2DRecord
{
    Physics2DListNode<Rigidbody2DRecord> links;
    Rigidbody2D* owner = nullptr;
    Rigidbody2DPose previous;
    Rigidbody2DPose current;
    Rigidbody2DPose lastPhysics;
    Vector2f pendingLinearVelocity;
    float pendingAngularVelocity = 0.0f;  // radians per second
    uint8_t movedByPhysics = 0;
    uint8_t valid = 0;
    uint8_t linearVelocityPending = 0;
    uint8_t angularVelocityPending = 0;
};

enum Rigidbody2DConstraints : int32_t
{
    kFreezePositionX = 1,
    kFreezePositionY = 2,
    kFreezeRotation = 4,
};

enum Rigidbody2DInterpolation : uint8_t
{
    kInterpolateNone = 0,
    kInterpolate = 1,
    kExtrapolate = 2,
};

// The 2D body component's side of the simulation: its Box2D body, the mass rules Box2D asks it
// about, the velocity changes it queues, and its pose records. The component's stored fields and
// its place in the class list belong to the module that ships it.
class Rigidbody2D : public Palvo::Component
{
    PALVO_DECLARE_CLASS(Rigidbody2D, Palvo::Component, 50)

public:
    static constexpr int kBodyListCount = 64;

    Rigidbody2D(int32_t memoryLabel, ObjectCreationMode mode);
    ~Rigidbody2D() override;

    // Creates the Box2D body at the Transform's pose and joins body list `listIndex`.
    void CreateBody(b2BodyType type, int listIndex = 0);
    void DestroyBody();
    b2Body* GetBody() const { return m_Body; }

    bool IsSimulated() const { return m_Body != nullptr && m_Body->IsEnabled(); }
    bool IsSleeping() const { return m_Body != nullptr && !m_Body->IsAwake(); }

    // Runs after every mass reset of the dynamic body: fixed rotation and the lock joints.
    void OnMassReset(bool removeOnly);
    void ApplyPendingLinearVelocity();
    void ApplyPendingAngularVelocity();
    void SetLinearVelocity(const Vector2f& velocity);
    void SetAngularVelocityDegrees(float degreesPerSecond);
    Vector2f GetLinearVelocity() const;
    float GetAngularVelocityDegrees() const;
    // Moves a body whose pose is not finite to the origin at rest.
    void ResetNonFinitePose();
    void RecreateAttachedJoints();

    void KeepPreviousPose();
    void InvalidateRecord(bool reset);

    void SetConstraints(int32_t constraints);
    void SetInterpolation(uint8_t mode);

    // The owner's mass decisions, read by Box2D during mass resets.
    b2BodyMassSettings m_MassSettings{1.0f, false, false, b2Vec2(0.0f, 0.0f), false, 1.0f};
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.05f;
    int32_t m_Constraints = 0;
    uint8_t m_Interpolation = kInterpolateNone;
    b2Body* m_Body = nullptr;
    b2Joint* m_XLockJoint = nullptr;
    b2Joint* m_YLockJoint = nullptr;
    Rigidbody2DRecord m_Record;
    Physics2DListNode<Rigidbody2D> m_BodyListNode;
};

// The Box2D hooks that route mass resets to the owning component.
void InstallRigidbody2DMassHooks();
