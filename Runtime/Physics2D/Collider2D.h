#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class b2Body;
class b2Fixture;
class ContactHandler2D;
class Rigidbody2D;

// The base of every 2D collider: owns the collider's Box2D fixtures, attaches them to the body
// in its hierarchy (else the ground body) and keeps them in step with its Transform, parent,
// layer and components. A concrete collider builds its fixtures in CreateShapes.
class Collider2D : public Behaviour
{
    PALVO_DECLARE_ABSTRACT_CLASS(Collider2D, Behaviour, 53)

public:
    Collider2D(int32_t memoryLabel, ObjectCreationMode mode);
    ~Collider2D() override;

    // Registers the collider's engine messages.
    static void InitializeClass();
    static void CleanupClass() {}

    // Builds the fixtures; `argument` is passed through from RecreateShapes.
    virtual void CreateShapes(int argument) = 0;

    // The body the fixtures sit on when it is not static; with `search`, else the body component
    // on the game object or the nearest ancestor, active or not.
    Rigidbody2D* GetAttachedRigidbody(bool search) const;
    // The active body component on `go` or its nearest ancestor, other than `excluded`.
    static Rigidbody2D* FindBodyToAttach(Palvo::GameObject& go, const Rigidbody2D* excluded);
    // The body the fixtures belong on and the collider's pose relative to it.
    void ComputePoseRelativeToBody(b2Body*& body, Matrix4x4f& pose, const Rigidbody2D* excluded) const;
    b2Body* GetShapeBody() const;
    bool OverlapPoint(const Vector2f& point) const;

    void RecreateShapes(bool notify, int argument);
    void DestroyShapes(bool notify);

    // Message handlers.
    void TransformChanged(int mask);
    void LayersChanged();
    void ComponentAdded(Palvo::Component* component);
    void ComponentRemoved(Palvo::Component* component);

    bool IsActiveAndEnabled() const;
    // The local scale of the body's Transform ((1, 1, 1) for the ground body).
    static Vector3f BodyScaleOf(b2Body* body);

    uint8_t m_UsesContactHandler = 0;
    std::vector<b2Fixture*> m_Shapes;
    Matrix4x4f m_PoseMatrix;
    Vector3f m_BodyScale{1.0f, 1.0f, 1.0f};
    ContactHandler2D* m_ContactHandler = nullptr;
    // Where the running scene query keeps this collider's hit: valid while the stamp is the query's.
    uint32_t m_QueryStamp = 0;
    int32_t m_QueryHitIndex = -1;
};
