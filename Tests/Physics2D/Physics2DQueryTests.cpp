// The 2D scene queries over test boxes on the ground body: rays, points, circle casts, the 3D
// picking ray and the batch of circle casts. Values are worked by hand from unit boxes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace
{
// Used as a cast distance for an endless query and, with both signs, as a depth range that leaves
// no depth out.
constexpr float kEndless = std::numeric_limits<float>::infinity();
constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
// In two's complement -1 has all 32 bits set, so this mask names each of the layers 0 to 31.
constexpr int kAllLayers = -1;

// The helpers fix the arguments that the tests rarely vary, so a test shows just the geometry it
// is about. A box reaches 0.5 to each side of its position, which is where the expected faces come
// from: a box at x 3 has its left face at 2.5.
class Query2DTest : public Collider2DTestBase
{
protected:
    // A static unit test box at `position` (its z is the depth), a trigger when asked.
    TestBoxCollider2D* Box(const Vector3f& position, bool trigger = false) { return AddCollider(MakeObject(position), trigger); }

    // With `flags` left at 0, the settings object alone decides whether a collider around the
    // origin counts. The default distance of 10 makes a fraction the hit distance divided by 10.
    static int All(const Vector2f& origin, const Vector2f& direction, dynamic_array<RaycastHit2D>& hits, float distance = 10.0f, int flags = 0,
                   float minDepth = -kEndless, float maxDepth = kEndless)
    {
        return Physics2DQueries::RaycastAll(origin, direction, kAllLayers, flags, hits, distance, minDepth, maxDepth);
    }
    // The array holds one result, so the return value is 0 or 1 and `hit` can be relied on only
    // after a 1. The parameter order differs from the query's own, which takes the layer mask and
    // the array before the radius.
    static int Circle(const Vector2f& origin, const Vector2f& direction, float radius, RaycastHit2D& hit, float distance = 10.0f)
    {
        return Physics2DQueries::CircleCast(origin, direction, kAllLayers, &hit, 1, radius, distance, -kEndless, kEndless);
    }
};
}  // namespace

// Both the setting and the query flag can let the surrounding collider in, and either one is
// enough. The three casts cover setting on, setting off, and setting off with the flag.
TEST_F(Query2DTest, ARayStartingInsideReportsThatColliderFirstOnlyWhenStartInsideIsAsked)
{
    TestBoxCollider2D* inside = Box(Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider2D* ahead = Box(Vector3f(3.0f, 0.0f, 0.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // The direction has length 2 while the results below are measured along 10 units, so the
    // direction gives only the heading. If its length counted, the second hit would not lie at
    // 2.3.
    ASSERT_EQ(All(Vector2f(0.2f, 0.1f), Vector2f(2.0f, 0.0f), hits), 2);
    EXPECT_EQ(hits[0].collider, inside);
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point, Vector2f(0.2f, 0.1f));
    EXPECT_EQ(hits[0].centroid, Vector2f(0.2f, 0.1f));
    EXPECT_EQ(hits[0].normal, Vector2f(-1.0f, 0.0f)) << "opposite to the ray";
    EXPECT_EQ(hits[1].collider, ahead);
    EXPECT_NEAR(hits[1].fraction, 0.23f, 1e-6f);  // (2.5 - 0.2) / 10
    EXPECT_NEAR(hits[1].distance, 2.3f, 1e-5f);
    EXPECT_EQ(hits[1].normal, Vector2f(-1.0f, 0.0f));

    // With the setting off and no flag, the box around the origin drops out and the one ahead
    // becomes the first and only hit. The next call adds the flag and the surrounding box returns
    // to index 0.
    settings->m_QueriesStartInColliders = false;
    ASSERT_EQ(All(Vector2f(0.2f, 0.1f), Vector2f(1.0f, 0.0f), hits), 1);
    EXPECT_EQ(hits[0].collider, ahead);
    ASSERT_EQ(All(Vector2f(0.2f, 0.1f), Vector2f(1.0f, 0.0f), hits, 10.0f, kQueryIncludeStartInside), 2) << "flags bit 0";
    EXPECT_EQ(hits[0].collider, inside);

    // A zero direction: only the start can be inside anything, and that normal is zero.
    settings->m_QueriesStartInColliders = true;
    // The setting has to be on again here, since this call passes no flag. There is no direction
    // to be opposite to, which is why the normal cannot be a unit vector.
    ASSERT_EQ(All(Vector2f(0.2f, 0.1f), Vector2f(0.0f, 0.0f), hits), 1);
    EXPECT_EQ(hits[0].normal, Vector2f(0.0f, 0.0f));
}

// A query meets fixtures, and one collider may own several, so hits have to be merged per collider
// and the nearest kept. Casting from both ends makes a different fixture the nearest each time, so
// keeping simply the first or last fixture would fail one of the two.
TEST_F(Query2DTest, AColliderCrossedTwiceIsReportedOnceAtItsNearestCrossing)
{
    // One collider of two boxes, at x 0 and x 3.
    Palvo::GameObject* go = MakeObject(Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider2D* twin = AddCollider(go);
    b2PolygonShape second;
    second.SetAsBox(0.5f, 0.5f, b2Vec2(3.0f, 0.0f), 0.0f);
    b2FixtureDef def;
    def.shape = &second;
    // The user data ties the fixture to its collider, so that a hit on either box names `twin`.
    // Box2D clones the shape in CreateFixture, so the local shape and definition may go out of
    // scope afterwards.
    def.userData.pointer = reinterpret_cast<uintptr_t>(twin);
    twin->m_Shapes.push_back(GetGroundBody()->CreateFixture(&def));

    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    for (float x : {-5.0f, 8.0f})
    {
        const float direction = x < 0.0f ? 1.0f : -1.0f;
        // The length of 20 reaches through both boxes: from x 8 the faces met are at 3.5 and 0.5,
        // distances 4.5 and 7.5. The count must still be 1, with the 4.5.
        ASSERT_EQ(All(Vector2f(x, 0.0f), Vector2f(direction, 0.0f), hits, 20.0f), 1) << x;
        EXPECT_EQ(hits[0].collider, twin);
        // From -5 the box at 0 is met first at -0.5; from 8, the box at 3 at 3.5.
        EXPECT_NEAR(hits[0].distance, 4.5f, 1e-5f) << x;
        EXPECT_NEAR(hits[0].fraction, 4.5f / 20.0f, 1e-6f) << x;
    }
}

// The same three queries run twice over the same box. The second round, with the setting on,
// proves that the zeros of the first come from the trigger rule and not from a query that misses
// the box.
TEST_F(Query2DTest, TriggersAreSkippedByEveryQueryWhenQueriesHitTriggersIsClear)
{
    Box(Vector3f(0.0f, 0.0f, 0.0f), true);
    settings->m_QueriesHitTriggers = false;
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    RaycastHit2D hit;
    EXPECT_EQ(All(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), hits), 0);
    EXPECT_EQ(Physics2DQueries::OverlapPointAll(Vector2f(0.0f, 0.0f), kAllLayers, colliders, -kEndless, kEndless), 0);
    EXPECT_EQ(Circle(Vector2f(0.0f, 5.0f), Vector2f(0.0f, -1.0f), 0.5f, hit), 0);
    settings->m_QueriesHitTriggers = true;
    EXPECT_EQ(All(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), hits), 1);
    EXPECT_EQ(Physics2DQueries::OverlapPointAll(Vector2f(0.0f, 0.0f), kAllLayers, colliders, -kEndless, kEndless), 1);
    EXPECT_EQ(Circle(Vector2f(0.0f, 5.0f), Vector2f(0.0f, -1.0f), 0.5f, hit), 1);
}

TEST_F(Query2DTest, AnInfiniteDistanceReportsFractionsAlongA100000LongSegmentScaledBack)
{
    Box(Vector3f(0.0f, 0.0f, 0.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    ASSERT_EQ(All(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, kEndless), 1);
    // An endless ray has no finite length to take a share of. The face at x -0.5 lies 4.5 along a
    // segment of 100000, a share of 0.000045, and scaling by 100000 gives 4.5 again, so fraction
    // and distance agree. The tolerance is wider than elsewhere because that small share loses
    // float precision.
    EXPECT_NEAR(hits[0].fraction, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
    RaycastHit2D hit;
    ASSERT_EQ(Circle(Vector2f(0.0f, 5.0f), Vector2f(0.0f, -1.0f), 0.5f, hit, kEndless), 1);
    // The circle stops with its centre at y 0.99, which is 5 - 0.99 = 4.01 units of travel, scaled
    // back in the same way.
    EXPECT_NEAR(hit.fraction, 4.01f, 0.01f);
}

TEST_F(Query2DTest, DepthAndLayerFilterTheColliders)
{
    TestBoxCollider2D* deep = Box(Vector3f(0.0f, 0.0f, 5.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // The box lies at depth 5. The rows show that a range given backwards works like the same
    // range the right way round (10 to 0 finds it, 10 to 6 does not), that both ends are inclusive
    // (5 to 5 finds it), and that an open lower end still respects the upper one.
    const struct
    {
        float minDepth, maxDepth;
        int expected;
    } cases[] = {{0.0f, 10.0f, 1}, {10.0f, 0.0f, 1}, {6.0f, 10.0f, 0}, {10.0f, 6.0f, 0}, {5.0f, 5.0f, 1}, {-kEndless, 4.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(All(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 10.0f, 0, c.minDepth, c.maxDepth), c.expected) << c.minDepth << " " << c.maxDepth;

    // Layer 4 is bit 4 of the mask. The first mask has every bit but that one and finds nothing;
    // the second has that bit alone and finds the box, with the depth range open in both.
    deep->GetGameObject().SetLayer(4);
    EXPECT_EQ(Physics2DQueries::RaycastAll(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), ~(1 << 4), 0, hits, 10.0f, -kEndless, kEndless), 0);
    EXPECT_EQ(Physics2DQueries::RaycastAll(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 1 << 4, 0, hits, 10.0f, -kEndless, kEndless), 1);
}

TEST_F(Query2DTest, RaycastCopiesAtMostTheLimitNearestFirst)
{
    Box(Vector3f(0.0f, 0.0f, 0.0f));
    // Created second but met first, so creation order cannot give the expected result. Its left
    // face is at x -3.5, 1.5 units from the origin of the ray, hence the fraction 1.5 / 10 = 0.15
    // below.
    TestBoxCollider2D* near = Box(Vector3f(-3.0f, 0.0f, 0.0f));
    RaycastHit2D out[2];
    // A limit of 0 returns 0 even though two boxes lie on the ray: the return value counts the
    // copied hits, not the found ones.
    EXPECT_EQ(Physics2DQueries::Raycast(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), kAllLayers, 0, out, 0, 10.0f, -kEndless, kEndless), 0);
    ASSERT_EQ(Physics2DQueries::Raycast(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), kAllLayers, 0, out, 1, 10.0f, -kEndless, kEndless), 1);
    EXPECT_EQ(out[0].collider, near);
    EXPECT_NEAR(out[0].fraction, 0.15f, 1e-6f);
    EXPECT_EQ(Physics2DQueries::Raycast(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), kAllLayers, 0, out, 2, 10.0f, -kEndless, kEndless), 2);
}

// Colliders come back by ascending z. They are created in the order 3, -2, 1, which matches
// neither the ascending nor the descending order, so the list must really be sorted.
TEST_F(Query2DTest, OverlapPointAllListsNearestNegativeZFirst)
{
    TestBoxCollider2D* far = Box(Vector3f(0.0f, 0.0f, 3.0f));
    TestBoxCollider2D* nearest = Box(Vector3f(0.2f, 0.0f, -2.0f));
    TestBoxCollider2D* middle = Box(Vector3f(-0.2f, 0.0f, 1.0f));
    // This box has the lowest z of all but does not contain the point, so it must not appear at
    // the front of the list.
    Box(Vector3f(5.0f, 0.0f, -9.0f));
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    ASSERT_EQ(Physics2DQueries::OverlapPointAll(Vector2f(0.0f, 0.1f), kAllLayers, colliders, -kEndless, kEndless), 3);
    EXPECT_EQ(colliders[0], nearest);
    EXPECT_EQ(colliders[1], middle);
    EXPECT_EQ(colliders[2], far);
    // The range 0 to 2 leaves out z -2 and z 3, and the array is refilled rather than appended to:
    // index 0 is now the middle box.
    EXPECT_EQ(Physics2DQueries::OverlapPointAll(Vector2f(0.0f, 0.1f), kAllLayers, colliders, 0.0f, 2.0f), 1);
    EXPECT_EQ(colliders[0], middle);
}

// Each collider is treated as a flat shape in the plane of its own z. The ray is cut with that
// plane and the x and y of the crossing are tested against the shape, so a ray running inside the
// plane has no crossing to test.
TEST_F(Query2DTest, ACameraRayFindsTheColliderItCrossesAndNothingWhenParallel)
{
    TestBoxCollider2D* back = Box(Vector3f(0.0f, 0.0f, 4.0f));
    TestBoxCollider2D* front = Box(Vector3f(0.3f, 0.0f, 2.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // Straight into the screen from z -10: the near plane first, distances along the ray.
    ASSERT_EQ(Physics2DQueries::GetRayIntersectionAll(Vector3f(0.1f, 0.1f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f), kAllLayers, hits, 100.0f), 2);
    EXPECT_EQ(hits[0].collider, front);
    EXPECT_EQ(hits[1].collider, back);
    EXPECT_NEAR(hits[0].fraction, 0.12f, 1e-6f);  // 12 of 100
    // The plane at z 4 is 14 units from z -10. For this ray of length 100 the distance holds 14 /
    // 100 = 0.14, the same share that the fraction holds.
    EXPECT_NEAR(hits[1].distance, 0.14f, 1e-6f);
    EXPECT_EQ(hits[0].point, Vector2f(0.1f, 0.1f));
    // From behind: the far side comes first.
    ASSERT_EQ(Physics2DQueries::GetRayIntersectionAll(Vector3f(0.1f, 0.1f, 10.0f), Vector3f(0.0f, 0.0f, -1.0f), kAllLayers, hits, kEndless), 2);
    EXPECT_EQ(hits[0].collider, back);
    // On an endless ray the distance is in units: from z 10 down to the plane at z 4 is 6.
    EXPECT_NEAR(hits[0].distance, 6.0f, 1e-5f);

    // This ray runs through the front box at z 2, yet its direction has no z part, so it never
    // crosses the plane from one side to the other.
    EXPECT_EQ(Physics2DQueries::GetRayIntersectionAll(Vector3f(-5.0f, 0.0f, 2.0f), Vector3f(1.0f, 0.0f, 0.0f), kAllLayers, hits, 100.0f), 0);
    RaycastHit2D hit;
    EXPECT_FALSE(Manager().RaycastIntersection(Vector3f(-5.0f, 0.0f, 2.0f), Vector3f(1.0f, 0.0f, 0.0f), kAllLayers, hit, 100.0f));
    ASSERT_TRUE(Manager().RaycastIntersection(Vector3f(0.1f, 0.1f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f), kAllLayers, hit, 100.0f));
    EXPECT_EQ(hit.collider, front);
    // Nothing here has a rigidbody, so the hit object falls back to the collider's own.
    EXPECT_EQ(Manager().GetHitGameObject(hit), &front->GetGameObject());
}

TEST_F(Query2DTest, TheHitObjectIsTheBodysWhenTheColliderHasOne)
{
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 0.0f, 0.0f), b2_kinematicBody);
    Palvo::GameObject* child = MakeObject(Vector3f(0.0f, 0.0f, 0.0f));
    // The child goes under the body before its collider is added, so the collider belongs to that
    // body. The hit then reports the body's object, not the child that carries the collider.
    TransformOf(child).SetParent(&TransformOf(&body->GetGameObject()));
    RaycastHit2D hit;
    hit.collider = AddCollider(child);
    EXPECT_EQ(Manager().GetHitGameObject(hit), &body->GetGameObject());
    // A hit without a collider, as a missed query leaves it, gives a null object instead of being
    // followed.
    hit.collider = nullptr;
    EXPECT_EQ(Manager().GetHitGameObject(hit), nullptr);
}

TEST_F(Query2DTest, ACircleCastStopsAtTheBoxWithTheNormalTowardTheCaster)
{
    TestBoxCollider2D* box = Box(Vector3f(0.0f, 0.0f, 0.0f));
    RaycastHit2D hit;
    EXPECT_EQ(Circle(Vector2f(0.0f, 5.0f), Vector2f(0.0f, -1.0f), 0.0001f, hit), 0) << "radius 0.0001 casts nothing";
    // The direction has length 3, yet the distance below is 4.01 units out of 10: the direction is
    // normalised before the cast.
    ASSERT_EQ(Circle(Vector2f(0.0f, 5.0f), Vector2f(0.0f, -3.0f), 0.5f, hit), 1);
    EXPECT_EQ(hit.collider, box);
    // The impact leaves the circle's core 0.5 + 0.02 (polygon skin) - 3 x 0.01 (slop) = 0.49 off the
    // top face at y 0.5, within a quarter slop: the centre stops at y 0.99 after 4.01 of 10.
    EXPECT_NEAR(hit.centroid.x, 0.0f, 1e-5f);
    EXPECT_NEAR(hit.centroid.y, 0.99f, 0.0025f);
    EXPECT_NEAR(hit.distance, 4.01f, 0.0025f);
    EXPECT_NEAR(hit.fraction, 0.401f, 0.00025f);
    EXPECT_NEAR(hit.normal.x, 0.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    // Midway between the box's skin (0.52) and the circle's surface (0.49).
    EXPECT_NEAR(hit.point.x, 0.0f, 1e-5f);
    EXPECT_NEAR(hit.point.y, 0.505f, 0.0025f);

    // Sideways onto the left face: the normal faces back along -x.
    ASSERT_EQ(Circle(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 0.25f, hit), 1);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
    // The same sum with radius 0.25: 0.25 + 0.02 - 0.03 = 0.24 off the left face at x -0.5, which
    // puts the centre at -0.74.
    EXPECT_NEAR(hit.centroid.x, -0.74f, 0.0025f);
    EXPECT_EQ(Circle(Vector2f(-5.0f, 0.0f), Vector2f(-1.0f, 0.0f), 0.25f, hit), 0) << "away from it";
}

TEST_F(Query2DTest, ACircleCastStartingInsideHitsAtZero)
{
    TestBoxCollider2D* box = Box(Vector3f(0.0f, 0.0f, 0.0f));
    RaycastHit2D hit;
    // The centre at y 0.6 is outside the box, whose top is at 0.5, but the circle reaches down to
    // 0.1 and overlaps it. That counts as starting inside, and the centroid stays exactly at the
    // origin of the cast.
    ASSERT_EQ(Circle(Vector2f(0.0f, 0.6f), Vector2f(0.0f, -1.0f), 0.5f, hit), 1);
    EXPECT_EQ(hit.collider, box);
    EXPECT_EQ(hit.fraction, 0.0f);
    EXPECT_EQ(hit.centroid, Vector2f(0.0f, 0.6f));
}

TEST_F(Query2DTest, CircleCastBatchWritesLimitPlusOneResultsJustOffTheSurface)
{
    TestBoxCollider2D* box = Box(Vector3f(0.0f, 0.0f, 0.0f));
    // Each entry is an identifier, a start, an end and a radius. The cast uses x and y; the z of
    // the end differs from the z of the start so that the results show which of the two they
    // carry.
    const CircleCastCommand2D commands[] = {
        {1.0f, Vector3f(-0.3f, 5.0f, 1.0f), Vector3f(-0.3f, -5.0f, 7.0f), 0.25f},
        {2.0f, Vector3f(9.0f, 5.0f, 1.0f), Vector3f(9.0f, -5.0f, 7.0f), 0.25f},  // misses
        {3.0f, Vector3f(0.0f, 5.0f, 1.0f), Vector3f(0.0f, -5.0f, 8.0f), 0.25f},
        {4.0f, Vector3f(0.3f, 5.0f, 1.0f), Vector3f(0.3f, -5.0f, 9.0f), 0.25f},
    };
    CircleCastResult2D results[4];
    // A marker that no command uses, to reveal a write beyond the second result.
    results[2].identifier = -1.0f;
    // A limit of 1 allows results at index 0 and 1. Command 1 hits, 2 misses and takes no slot, 3
    // hits and fills the last slot, so 4 adds nothing although the array has room for it.
    ASSERT_EQ(Manager().CircleCastBatch(commands, 4, results, 4, kAllLayers, 1), 2);
    EXPECT_EQ(results[0].identifier, 1.0f);
    EXPECT_EQ(results[1].identifier, 3.0f);
    EXPECT_EQ(results[2].identifier, -1.0f) << "nothing after the result at index limit";
    // Centre at y 0.25 + 0.02 - 0.03 = 0.24 above the face at 0.5, then 0.01 out along the normal.
    EXPECT_NEAR(results[0].point.x, -0.3f, 1e-5f);
    EXPECT_NEAR(results[0].point.y, 0.75f, 0.0025f);
    EXPECT_EQ(results[0].point.z, 7.0f);
    EXPECT_EQ(results[1].point.z, 8.0f);
    EXPECT_NEAR(results[1].normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(results[1].normal.z, 0.0f);
    EXPECT_EQ(results[0].colliderInstanceID, box->GetInstanceID());
    EXPECT_EQ(results[0].bodyInstanceID, box->GetInstanceID()) << "no body: the collider's";

    // With the limit above the number of hits, each hit is returned: commands 1, 3 and 4.
    EXPECT_EQ(Manager().CircleCastBatch(commands, 4, results, 4, kAllLayers, 5), 3);
}

TEST_F(Query2DTest, CircleCastBatchNeverWritesPastTheArrayItIsGiven)
{
    Box(Vector3f(0.0f, 0.0f, 0.0f));
    const CircleCastCommand2D commands[] = {
        {1.0f, Vector3f(-0.3f, 5.0f, 0.0f), Vector3f(-0.3f, -5.0f, 0.0f), 0.25f},
        {2.0f, Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f), 0.25f},
        {3.0f, Vector3f(0.3f, 5.0f, 0.0f), Vector3f(0.3f, -5.0f, 0.0f), 0.25f},
    };
    // Exactly `limit` entries on the heap, where a write past them is caught.
    std::unique_ptr<CircleCastResult2D[]> results(new CircleCastResult2D[1]);
    // The limit alone would allow two results, and all three commands hit, so the array size has
    // to stop the batch after one.
    EXPECT_EQ(Manager().CircleCastBatch(commands, 3, results.get(), 1, kAllLayers, 1), 1);
    EXPECT_EQ(results[0].identifier, 1.0f);
    EXPECT_EQ(Manager().CircleCastBatch(commands, 3, results.get(), 0, kAllLayers, 1), 0);
    EXPECT_EQ(Manager().CircleCastBatch(commands, 3, nullptr, 1, kAllLayers, 1), 0);
}

TEST_F(Query2DTest, NotFiniteOriginsAndDirectionsHitNothing)
{
    Box(Vector3f(0.0f, 0.0f, 0.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    RaycastHit2D hit;
    // NaN fails every ordered comparison, so it can slip through range tests written as
    // rejections; infinity is tried as well. Each value is put in turn into an origin and into a
    // direction, with the other argument valid.
    const Vector2f bad[] = {Vector2f(kNotANumber, 0.0f), Vector2f(0.0f, kNotANumber), Vector2f(kEndless, 0.0f)};
    for (const Vector2f& v : bad)
    {
        EXPECT_EQ(All(v, Vector2f(1.0f, 0.0f), hits), 0);
        EXPECT_EQ(All(Vector2f(-5.0f, 0.0f), v, hits), 0);
        EXPECT_EQ(Circle(v, Vector2f(1.0f, 0.0f), 0.5f, hit), 0);
        EXPECT_EQ(Circle(Vector2f(-5.0f, 0.0f), v, 0.5f, hit), 0);
        EXPECT_EQ(Physics2DQueries::OverlapPointAll(v, kAllLayers, colliders, -kEndless, kEndless), 0);
        EXPECT_FALSE(Manager().RaycastIntersection(Vector3f(v.x, v.y, -10.0f), Vector3f(0.0f, 0.0f, 1.0f), kAllLayers, hit, 100.0f));
        // The z of the direction is valid here, so it is x or y alone that must cause the refusal.
        EXPECT_FALSE(Manager().RaycastIntersection(Vector3f(0.0f, 0.0f, -10.0f), Vector3f(v.x, v.y, 1.0f), kAllLayers, hit, 100.0f));
    }
    EXPECT_EQ(Circle(Vector2f(0.0f, 5.0f), Vector2f(0.0f, -1.0f), kNotANumber, hit), 0);
    const CircleCastCommand2D command{1.0f, Vector3f(kNotANumber, 5.0f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f), 0.25f};
    CircleCastResult2D result;
    EXPECT_EQ(Manager().CircleCastBatch(&command, 1, &result, 1, kAllLayers, 1), 0);
}

TEST_F(Query2DTest, HitsSortByFractionWhateverOrderTheyCameIn)
{
    // The lists cover one element, an ordered run, a fully reversed one, and equal fractions. The
    // last alternates between high and low values to break the input into many short runs.
    const std::vector<std::vector<float>> cases = {
        {0.5f},
        {0.1f, 0.2f, 0.3f, 0.4f},
        {0.4f, 0.3f, 0.2f, 0.1f, 0.0f},
        {0.3f, 0.1f, 0.1f, 0.2f, 0.0f, 0.5f, 0.5f, 0.4f},
        // More runs than are merged: sorted by keys.
        {0.9f, 0.1f, 0.8f, 0.2f, 0.7f, 0.3f, 0.6f, 0.4f, 0.5f, 0.05f, 0.95f, 0.15f, 0.85f, 0.25f, 0.75f, 0.35f, 0.65f, 0.45f, 0.55f, 0.0f},
    };
    for (const std::vector<float>& fractions : cases)
    {
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        for (float f : fractions)
        {
            RaycastHit2D hit;
            hit.fraction = f;
            // It is computed from the fraction, so a sort that moved the fractions without the
            // rest of their records would show up as a mismatch. Repeating the same multiplication
            // below allows an exact comparison.
            hit.distance = f * 10.0f;  // travels with its record
            hits.push_back(hit);
        }
        Physics2DQueries::SortHitsByFraction(hits);
        std::vector<float> expected = fractions;
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(hits.size(), expected.size());
        for (size_t i = 0; i < hits.size(); ++i)
        {
            EXPECT_EQ(hits[i].fraction, expected[i]) << fractions.size() << " at " << i;
            EXPECT_EQ(hits[i].distance, expected[i] * 10.0f);
        }
    }
}
