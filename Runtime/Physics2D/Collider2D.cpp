/*
 * Keeps a collider's Box2D fixtures matched to its place in the scene. Engine messages reach the
 * static handlers registered in InitializeClass, which forward to the member handlers: a transform
 * change that moves the collider relative to its body ends in RecreateShapes, while a layer change
 * refilters the fixtures it has. RecreateShapes wakes touching bodies, calls DestroyShapes and
 * then, for an active and enabled collider, the virtual CreateShapes. The collision listener must
 * hear of the loss before the fixtures go, since destroying them ends their contacts. Code here
 * takes the first fixture's body as the body of the whole collider.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"

PALVO_IMPLEMENT_CLASS(Collider2D)

namespace Collider2DDetail
{
constexpr int32_t kContactHandler2DClassID = 248;

Collider2D* ColliderOf(void* receiver)
{
    // The void pointer is read as a Component first, so that the downcast can adjust the address
    // if the base does not sit at offset zero.
    return static_cast<Collider2D*>(static_cast<Palvo::Component*>(receiver));
}

void OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    // A message without data counts as an empty mask, with which TransformChanged rebuilds
    // nothing.
    const int mask = data.data != nullptr ? *static_cast<const int*>(data.data) : 0;
    ColliderOf(receiver)->TransformChanged(mask);
}

void OnLayersChangedMessage(void* receiver, int, MessageData&)
{
    ColliderOf(receiver)->LayersChanged();
}

void OnDidAddComponentMessage(void* receiver, int, MessageData& data)
{
    ColliderOf(receiver)->ComponentAdded(static_cast<Palvo::Component*>(const_cast<void*>(data.data)));
}

void OnDidRemoveComponentMessage(void* receiver, int, MessageData& data)
{
    ColliderOf(receiver)->ComponentRemoved(static_cast<Palvo::Component*>(const_cast<void*>(data.data)));
}

Transform* TransformOf(const Palvo::GameObject& go)
{
    return static_cast<Transform*>(go.FindTransform());
}

// The body component exactly of class 50 on `go`, or null.
Rigidbody2D* BodyComponentOn(const Palvo::GameObject& go)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) == Rigidbody2D::kClassID)
            return static_cast<Rigidbody2D*>(go.GetComponentPtrAtIndex(i));
    }
    return nullptr;
}

// A body component that can take fixtures: not excluded, on an active game object, with a body.
bool CanAttach(const Rigidbody2D* body, const Rigidbody2D* excluded)
{
    return body != nullptr && body != excluded && body->GetGameObject().IsActiveInHierarchy() && body->GetBody() != nullptr;
}

// Twice atan2(z, w) is the turn about z. q and -q are the same rotation, so w is made non-negative
// first, which keeps the result within -pi to pi: z = w = -0.707 would give -270 degrees, but
// flipped it gives 90.
float ZAngleOf(const Transform& transform)
{
    Quaternionf q = transform.GetWorldRotation();
    if (q.w < 0.0f)
        q = -q;
    return 2.0f * std::atan2(q.z, q.w);
}

Matrix4x4f RotationMatrixAboutZ(float angle)
{
    Matrix4x4f m;
    m.SetTranslationRotation(Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)));
    return m;
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}
}

using namespace Collider2DDetail;

void Collider2D::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnTransformChanged, &OnTransformChangedMessage, kMessageDataInt);
    RegisterClassMessage(kClassID, kOnLayersChanged, &OnLayersChangedMessage, 0);
    RegisterClassMessage(kClassID, kOnDidAddComponent, &OnDidAddComponentMessage, 2);
    RegisterClassMessage(kClassID, kOnDidRemoveComponent, &OnDidRemoveComponentMessage, 2);
}

Collider2D::Collider2D(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode)
{
    // Identity is also what DestroyShapes leaves behind, so a collider without fixtures has the
    // same pose whether new or torn down.
    m_PoseMatrix.SetIdentity();
}

Collider2D::~Collider2D()
{
    DestroyShapes(false);
    // Records left in removed state from an earlier rebuild must not outlive the collider.
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->MarkColliderContacts(this, kContactNone);
}

bool Collider2D::IsActiveAndEnabled() const
{
    return GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy();
}

Rigidbody2D* Collider2D::GetAttachedRigidbody(bool search) const
{
    // The user data is read as a Rigidbody2D just for non-static bodies; fixtures on a static
    // body, such as colliders with no body component, fall through to the search or to null.
    if (b2Body* body = GetShapeBody(); body != nullptr && body->GetType() != b2_staticBody)
        return reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
    if (!search || GetGameObjectPtr() == nullptr)
        return nullptr;
    for (Transform* t = TransformOf(GetGameObject()); t != nullptr; t = t->GetParent())
    {
        if (Rigidbody2D* body = BodyComponentOn(t->GetGameObject()))
            return body;
    }
    return nullptr;
}

Rigidbody2D* Collider2D::FindBodyToAttach(Palvo::GameObject& go, const Rigidbody2D* excluded)
{
    // Unlike CanAttach, this walk does not ask for an existing b2Body, so it can name a component
    // whose body has not been made yet.
    for (Transform* t = TransformOf(go); t != nullptr; t = t->GetParent())
    {
        Rigidbody2D* body = BodyComponentOn(t->GetGameObject());
        if (body != nullptr && body != excluded && body->GetGameObject().IsActiveInHierarchy())
            return body;
    }
    return nullptr;
}

// Picks the collider's own body, then the nearest usable ancestor's, then the ground body. The
// pose removes the body's position and z rotation but not its scale: with an unrotated body at
// (10, 0) and a collider at (12, 0), the pose's translation is (2, 0).
void Collider2D::ComputePoseRelativeToBody(b2Body*& body, Matrix4x4f& pose, const Rigidbody2D* excluded) const
{
    Transform* own = TransformOf(GetGameObject());
    const Matrix4x4f world = own->GetLocalToWorldMatrix();
    Rigidbody2D* onSelf = BodyComponentOn(GetGameObject());
    if (CanAttach(onSelf, excluded))
    {
        Matrix4x4f m = world;
        // Elements 12 to 14 hold the translation. The body shares this Transform, so the offset
        // between them is zero and just scale and any tilt out of the plane remain.
        m[12] = m[13] = m[14] = 0.0f;
        pose = Multiply(RotationMatrixAboutZ(-ZAngleOf(*own)), m);
        body = onSelf->GetBody();
        return;
    }
    for (Transform* t = own->GetParent(); t != nullptr; t = t->GetParent())
    {
        Rigidbody2D* ancestor = BodyComponentOn(t->GetGameObject());
        if (!CanAttach(ancestor, excluded))
            continue;
        const float angle = ZAngleOf(*t);
        Matrix4x4f inverse;
        inverse.SetInverseTranslationRotation(t->GetWorldPosition(), Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)));
        pose = Multiply(inverse, world);
        body = ancestor->GetBody();
        return;
    }
    // Without a usable body the fixtures go on the ground body, and the world matrix itself serves
    // as the pose.
    pose = world;
    body = GetGroundBody();
}

b2Body* Collider2D::GetShapeBody() const
{
    return m_Shapes.empty() ? nullptr : m_Shapes[0]->GetBody();
}

Vector3f Collider2D::BodyScaleOf(b2Body* body)
{
    Rigidbody2D* owner = body != nullptr ? reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer) : nullptr;
    if (owner == nullptr || owner->GetGameObjectPtr() == nullptr)
        return Vector3f(1.0f, 1.0f, 1.0f);
    return TransformOf(owner->GetGameObject())->GetLocalScale();
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy() || m_Shapes.empty())
        return false;
    for (b2Fixture* fixture : m_Shapes)
    {
        // The point is in world space. Box2D edge and chain shapes contain no points, so a
        // collider made of those does not report an overlap.
        if (fixture->TestPoint(b2Vec2(point.x, point.y)))
            return true;
    }
    return false;
}

void Collider2D::TransformChanged(int mask)
{
    Physics2DManager* manager = GetPhysics2DManagerForWorld();
    if (!IsActiveAndEnabled() || (manager != nullptr && !manager->AreColliderTransformMessagesEnabled()))
        return;
    // A new parent matters at once when it leads to a different body. Under the same body the pose
    // comparison below decides.
    if (mask & kParentChanged)
    {
        if (GetAttachedRigidbody(false) != FindBodyToAttach(GetGameObject(), nullptr))
        {
            RecreateShapes(true, 0);
            return;
        }
    }
    // A body and collider that move together leave the relative pose as it was, so the fixtures
    // are kept. The scale test uses squared length: 1e-10 is a difference of 0.00001, so a scale
    // change of 0.001 (squared 1e-6) counts as a change.
    b2Body* body = nullptr;
    Matrix4x4f pose;
    ComputePoseRelativeToBody(body, pose, nullptr);
    const Vector3f scale = BodyScaleOf(body);
    const Vector3f d = scale - m_BodyScale;
    bool same = d.x * d.x + d.y * d.y + d.z * d.z <= 1e-10f;
    for (int i = 0; i < 16 && same; ++i)
        same = std::fabs(pose[i] - m_PoseMatrix[i]) <= 0.00001f;
    if (same)
        return;
    if (mask & (kScaleChanged | kPositionChanged | kRotationChanged))
        RecreateShapes(true, 0);
}

void Collider2D::LayersChanged()
{
    if (m_Shapes.empty())
        return;
    // Refilter makes Box2D put the fixture's pairs to the contact filter again, and that filter
    // reads the game object's current layer.
    for (b2Fixture* fixture : m_Shapes)
        fixture->Refilter();
    b2Body* body = m_Shapes[0]->GetBody();
    if (!body->IsAwake())
        body->SetAwake(true);  // also restarts its sleep time
}

void Collider2D::ComponentAdded(Palvo::Component* component)
{
    if (component != nullptr && Object::IsDerivedFrom(component->GetClassID(), kContactHandler2DClassID))
        m_ContactHandler = dynamic_cast<ContactHandler2D*>(component);
}

void Collider2D::ComponentRemoved(Palvo::Component* component)
{
    if (component != nullptr && m_ContactHandler != nullptr && Object::IsDerivedFrom(component->GetClassID(), kContactHandler2DClassID))
        m_ContactHandler = nullptr;
}

void Collider2D::RecreateShapes(bool notify, int argument)
{
    if (b2Body* body = GetShapeBody())
    {
        // Bodies resting against this one may be asleep and would not notice that their support
        // has changed. The list belongs to the whole body, so contacts of its other colliders wake
        // their bodies too. Contacts disabled until they end are passed over.
        for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
        {
            b2Contact* contact = edge->contact;
            if (contact->IsDisabledUntilEnd())
                continue;
            contact->GetFixtureA()->GetBody()->SetAwake(true);
            contact->GetFixtureB()->GetBody()->SetAwake(true);
        }
    }
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy())
    {
        // On an inactive game object the contacts are dropped without an exit message, whatever
        // `notify` says.
        DestroyShapes(false);
        return;
    }
    DestroyShapes(notify && GetEnabled());
    if (GetEnabled())
        CreateShapes(argument);
}

void Collider2D::DestroyShapes(bool notify)
{
    if (m_Shapes.empty())
        return;
    // Touching pairs get their exit at the next delivery, or none at all.
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->MarkColliderContacts(this, notify ? kContactRemoved : kContactNone);
    // Fetched before the loop, because afterwards the fixtures that lead to the body are gone.
    b2Body* body = m_Shapes[0]->GetBody();
    for (b2Fixture* fixture : m_Shapes)
        body->DestroyFixture(fixture, false);
    // Mass, centre and inertia derive from the fixtures still on the body, so they are recomputed
    // after the last one has been removed. A static body has no mass to update.
    if (body->GetType() != b2_staticBody)
        body->ResetMassData();
    m_Shapes.clear();
    m_PoseMatrix.SetIdentity();
}
