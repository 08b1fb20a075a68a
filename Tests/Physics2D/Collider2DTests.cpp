/*
 * Checks when a 2D collider rebuilds its Box2D fixtures and which body they end up on. Each test
 * builds objects with the base fixture's helpers, changes a Transform, parent, layer or enabled
 * state, then reads the build count and the fixtures. A collider without a body sits on the shared
 * ground body, so moving it has to rebuild; one on a body's own object moves with that body and
 * keeps its fixtures. Moves written back by the simulation must not be mistaken for moves by the
 * user.
 */
#include <cmath>

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace
{
class Collider2DTest : public Collider2DTestBase
{
protected:
    // Reads the first shape only and casts it unchecked, so the collider needs at least one shape
    // and it must be a polygon. The centroid is in the space of the body that holds the fixture.
    static b2Vec2 ShapeCentre(const Collider2D* c)
    {
        const b2PolygonShape* box = static_cast<const b2PolygonShape*>(c->m_Shapes[0]->GetShape());
        return box->m_centroid;
    }
};
}

TEST_F(Collider2DTest, AStaticColliderRebuildsWhenMovedAndABodysColliderDoesNot)
{
    Palvo::GameObject* wall = MakeObject(Vector3f(1.0f, 2.0f, 0.0f));
    TestBoxCollider2D* fixed = AddCollider(wall);
    ASSERT_EQ(fixed->m_Shapes.size(), 1u);
    EXPECT_EQ(fixed->GetShapeBody(), GetGroundBody());
    EXPECT_EQ(ShapeCentre(fixed), b2Vec2(1.0f, 2.0f));
    EXPECT_EQ(fixed->GetAttachedRigidbody(true), nullptr);

    TransformOf(wall).SetWorldPosition(Vector3f(4.0f, 2.0f, 0.0f));
    // The count covers the move alone; the shape AddCollider had already made is not in it.
    EXPECT_EQ(TestBoxCollider2D::Builds(), 1);
    ASSERT_EQ(fixed->m_Shapes.size(), 1u);
    EXPECT_EQ(ShapeCentre(fixed), b2Vec2(4.0f, 2.0f));
    // The point is 0.2 from the new centre on each axis, while the next one is the old centre,
    // where no fixture may be left.
    EXPECT_TRUE(fixed->OverlapPoint(Vector2f(4.2f, 2.2f)));
    EXPECT_FALSE(fixed->OverlapPoint(Vector2f(1.0f, 2.0f)));

    // On the body's own game object the pose relative to the body does not change.
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 5.0f, 0.0f));
    TestBoxCollider2D* carried = AddCollider(&body->GetGameObject());
    EXPECT_EQ(carried->GetShapeBody(), body->GetBody());
    EXPECT_EQ(carried->GetAttachedRigidbody(false), body);
    TransformOf(&body->GetGameObject()).SetWorldPosition(Vector3f(3.0f, 5.0f, 0.0f));
    EXPECT_EQ(TestBoxCollider2D::Builds(), 0);

    // Scaling the body's Transform rebuilds even though the relative pose matrix follows.
    TransformOf(&body->GetGameObject()).SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    EXPECT_EQ(TestBoxCollider2D::Builds(), 1);
    EXPECT_EQ(carried->m_BodyScale, Vector3f(2.0f, 2.0f, 1.0f));
}

TEST_F(Collider2DTest, TheWriteBackNeverRebuilds)
{
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 5.0f, 0.0f));
    TestBoxCollider2D* carried = AddCollider(&body->GetGameObject());
    // A stale stored pose: any message that reached the collider would rebuild it.
    carried->m_PoseMatrix[12] = 7.0f;
    for (int i = 0; i < 5; ++i)
        Manager().StepFixed();
    EXPECT_EQ(TestBoxCollider2D::Builds(), 0);
    // The body really fell and its Transform followed, so the zero builds above are not just the
    // result of nothing moving.
    EXPECT_LT(TransformOf(&body->GetGameObject()).GetWorldPosition().y, 5.0f);
    // Messages must be on again after stepping, or the user's move below would go unnoticed.
    EXPECT_TRUE(Manager().AreColliderTransformMessagesEnabled());
    EXPECT_TRUE(GetEngineMessageTable()->HasMessageBit(TestBoxCollider2D::kClassID, kOnTransformChanged.messageID));
    // The same stale pose with a move by the user does rebuild.
    TransformOf(&body->GetGameObject()).SetWorldPosition(Vector3f(0.0f, 9.0f, 0.0f));
    EXPECT_EQ(TestBoxCollider2D::Builds(), 1);
}

TEST_F(Collider2DTest, ReparentingUnderABodyMovesTheFixturesOntoIt)
{
    Rigidbody2D* body = MakeBody(Vector3f(10.0f, 0.0f, 0.0f));
    Palvo::GameObject* loose = MakeObject(Vector3f(11.0f, 1.0f, 0.0f));
    TestBoxCollider2D* c = AddCollider(loose);
    EXPECT_EQ(c->GetShapeBody(), GetGroundBody());
    TransformOf(loose).SetParent(&TransformOf(&body->GetGameObject()));
    // Only a lower bound, as reparenting may rebuild more than once; the checks that follow look
    // at the final state.
    EXPECT_GE(TestBoxCollider2D::Builds(), 1);
    ASSERT_EQ(c->m_Shapes.size(), 1u);
    EXPECT_EQ(c->GetShapeBody(), body->GetBody());
    EXPECT_EQ(c->GetAttachedRigidbody(false), body);
    // (11, 1) - (10, 0) = (1, 1).
    EXPECT_EQ(ShapeCentre(c), b2Vec2(1.0f, 1.0f)) << "placed relative to the body";
    EXPECT_EQ(Collider2D::FindBodyToAttach(*loose, nullptr), body);
    // The second argument is a body to leave out of the search. No other body is above this
    // object, so nothing is found.
    EXPECT_EQ(Collider2D::FindBodyToAttach(*loose, body), nullptr);
}

TEST_F(Collider2DTest, ALayerChangeRefiltersAndWakesTheBody)
{
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider2D* c = AddCollider(&body->GetGameObject());
    // Put to sleep first, so that being awake afterwards can only come from the layer change.
    body->GetBody()->SetAwake(false);
    c->LayersChanged();
    EXPECT_TRUE(body->GetBody()->IsAwake());
    EXPECT_EQ(c->m_Shapes.size(), 1u);
    EXPECT_EQ(TestBoxCollider2D::Builds(), 0);
}

TEST_F(Collider2DTest, ADisabledColliderEndsWithoutFixtures)
{
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider2D* c = AddCollider(&body->GetGameObject());
    const float massWithBox = body->GetBody()->GetMass();
    body->m_MassSettings.useAutoMass = true;
    c->SetEnabled(false);
    // Called directly on the disabled collider: the rebuild must clear the old fixtures without
    // making new ones.
    c->RecreateShapes(true, 0);
    EXPECT_TRUE(c->m_Shapes.empty());
    EXPECT_EQ(c->GetShapeBody(), nullptr);
    EXPECT_EQ(body->GetBody()->GetFixtureList(), nullptr);
    EXPECT_EQ(TestBoxCollider2D::Builds(), 0);
    EXPECT_EQ(body->GetBody()->GetMass(), 1.0f) << "the mass is reset once, without fixtures";
    EXPECT_EQ(massWithBox, 1.0f);
    EXPECT_FALSE(c->OverlapPoint(Vector2f(0.0f, 0.0f)));
    Matrix4x4f identity;
    identity.SetIdentity();
    // The stored pose returns to identity, so no stale pose outlives the fixtures.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(c->m_PoseMatrix[i], identity[i]);
}
