/*
 * Answers 2D ray, point, circle-sweep and 3D-ray queries against the Box2D world, filtering by
 * trigger setting, layer and depth. A free function builds a finite segment, then a query object's
 * Run hands itself to Box2D as the callback; ReportFixture collects and Run orders the results.
 * Ray and sweep hits are merged to one per collider through a stamp and list index stored on the
 * collider itself, so one gathering must finish before the next begins. Sweeps work in two phases:
 * a box query gathers candidates, then distance and time-of-impact tests find where each is first
 * reached.
 */
#include "Runtime/Physics2D/Physics2DQueries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Transform/Transform.h"

namespace Physics2DQueriesDetail
{
// Stands in for an infinite distance, since infinity times a zero direction component would be
// NaN. ScaleInfiniteFractions multiplies by the same constant.
constexpr float kInfiniteLength = 100000.0f;
// The square root is 2^-23, about 1.2e-7 units. Segments no longer than this are treated as
// points, because Box2D's ray cast asserts on a zero-length ray.
constexpr float kMinSegmentLengthSquared = 1.4210855e-14f;  // 2^-46
// Largest gap between surfaces at the start of a sweep that still counts as starting inside.
constexpr float kStartInsideDistance = 0.000025f;


bool HitsTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->m_QueriesHitTriggers;
}

bool StartsInColliders()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->m_QueriesStartInColliders;
}

float WorldZ(const Collider2D& collider)
{
    const Transform* transform = static_cast<const Transform*>(collider.GetGameObject().FindTransform());
    return transform != nullptr ? transform->GetWorldPosition().z : 0.0f;
}

// The filter every query applies: triggers, a collider on a game object, its layer, its depth.
Collider2D* PassesFilter(const b2Fixture* fixture, int layerMask, float minDepth, float maxDepth)
{
    if (fixture->IsSensor() && !HitsTriggers())
        return nullptr;
    Collider2D* collider = reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return nullptr;
    // A layer passes when its bit is set in the mask: mask 12 (8 + 4) accepts layers 2 and 3 only.
    if ((layerMask & (1 << collider->GetGameObject().GetLayer())) == 0)
        return nullptr;
    const float z = WorldZ(*collider);
    // Both bounds are inclusive, and nothing passes if minDepth exceeds maxDepth, so the query
    // classes run NormaliseDepthRange first.
    return z >= minDepth && z <= maxDepth ? collider : nullptr;
}

// Each gathering of hits has its own stamp; a collider carrying it already has a hit in the list,
// at its index, so a query of many colliders looks each up at once rather than by a walk.
uint32_t NextQueryStamp()
{
    static uint32_t stamp = 0;
    // Zero is skipped when the counter wraps, so no gathering gets the value m_Stamp starts with.
    if (++stamp == 0)
        ++stamp;
    return stamp;
}

// Returns null when the collider has no hit in this gathering. The stored index holds only while
// the list keeps its order, and the pointer is stale once an append grows the list.
RaycastHit2D* FindHit(dynamic_array<RaycastHit2D>& hits, const Collider2D* collider, uint32_t stamp)
{
    return collider->m_QueryStamp == stamp ? &hits[static_cast<size_t>(collider->m_QueryHitIndex)] : nullptr;
}

// The index is taken before push_back, so it is the slot the new record will occupy. Call it once
// per collider and stamp; a second call would add a duplicate.
void AppendHit(dynamic_array<RaycastHit2D>& hits, const RaycastHit2D& hit, uint32_t stamp)
{
    hit.collider->m_QueryStamp = stamp;
    hit.collider->m_QueryHitIndex = static_cast<int32_t>(hits.size());
    hits.push_back(hit);
}

// (3, 4) has length 5 and becomes (0.6, 0.8). A zero vector stays zero instead of dividing by
// zero, which leaves the query with start equal to end.
b2Vec2 UnitOrZero(const Vector2f& v)
{
    b2Vec2 d(v.x, v.y);
    const float length = d.Length();
    return length > 0.0f ? b2Vec2(d.x / length, d.y / length) : b2Vec2(0.0f, 0.0f);
}

// The segment of a query from origin along the direction; false when the input is not finite.
bool BuildSegment(const Vector2f& origin, const Vector2f& direction, float distance, bool ray, b2Vec2& start, b2Vec2& end)
{
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(direction.x) || !std::isfinite(direction.y))
        return false;
    const b2Vec2 unit = UnitOrZero(direction);
    const float length = distance == std::numeric_limits<float>::infinity() ? kInfiniteLength : distance;
    start.Set(origin.x, origin.y);
    end = start + length * unit;
    // Squaring can overflow for a very long ray: at distance 1e30 along x, Length gives infinity
    // although the end point is finite. The ray then falls back to kInfiniteLength.
    if (ray && !std::isfinite((end - start).Length()))
        end = start + kInfiniteLength * unit;
    return std::isfinite(end.x) && std::isfinite(end.y);
}

// For an infinite distance, turns fractions of the substitute segment into units travelled:
// 0.00005 * 100000 = 5.
void ScaleInfiniteFractions(RaycastHit2D* hits, int count, float distance)
{
    if (distance != std::numeric_limits<float>::infinity())
        return;
    for (int i = 0; i < count; ++i)
        hits[i].fraction *= kInfiniteLength;
}

// The manifold of the cast shape against one child of a target, with the normal turned from the
// target toward the cast shape. Box2D's contact puts the shape of the lower type first (the
// polygon before the circle, an edge before either); the same order is kept here.
bool CastManifold(const b2Shape* cast, const b2Transform& castXf, const b2Shape* target, int32 child, const b2Transform& targetXf, b2WorldManifold& world)
{
    b2Manifold manifold;
    // Zeroed because shape pairs with no branch below leave the manifold untouched, and the count
    // decides the result.
    manifold.pointCount = 0;
    bool castIsA = false;
    const b2Shape* shapeA = nullptr;
    const b2Shape* shapeB = nullptr;
    b2EdgeShape edge;
    const b2Shape::Type targetType = target->GetType();
    const b2Shape* targetChild = target;
    if (targetType == b2Shape::e_chain)
    {
        // Box2D collides a chain one edge at a time, so the child is unpacked into an edge shape,
        // which must outlive its use through targetChild.
        static_cast<const b2ChainShape*>(target)->GetChildEdge(&edge, child);
        targetChild = &edge;
    }
    const b2Shape::Type childType = targetChild->GetType();
    if (cast->GetType() == b2Shape::e_circle)
    {
        const b2CircleShape* circle = static_cast<const b2CircleShape*>(cast);
        if (childType == b2Shape::e_circle)
        {
            b2CollideCircles(&manifold, circle, castXf, static_cast<const b2CircleShape*>(targetChild), targetXf);
            // Records which shape was passed first; the transforms, radii and normal sign below
            // must match that order.
            castIsA = true;
        }
        else if (childType == b2Shape::e_polygon)
            b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(targetChild), targetXf, circle, castXf);
        else if (childType == b2Shape::e_edge)
            b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(targetChild), targetXf, circle, castXf);
    }
    else if (cast->GetType() == b2Shape::e_polygon)
    {
        const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(cast);
        if (childType == b2Shape::e_circle)
        {
            b2CollidePolygonAndCircle(&manifold, polygon, castXf, static_cast<const b2CircleShape*>(targetChild), targetXf);
            castIsA = true;
        }
        else if (childType == b2Shape::e_polygon)
        {
            b2CollidePolygons(&manifold, polygon, castXf, static_cast<const b2PolygonShape*>(targetChild), targetXf);
            castIsA = true;
        }
        else if (childType == b2Shape::e_edge)
            b2CollideEdgeAndPolygon(&manifold, static_cast<const b2EdgeShape*>(targetChild), targetXf, polygon, castXf);
    }
    if (manifold.pointCount < 1)
        return false;
    shapeA = castIsA ? cast : targetChild;
    shapeB = castIsA ? targetChild : cast;
    world.Initialize(&manifold, castIsA ? castXf : targetXf, shapeA->m_radius, castIsA ? targetXf : castXf, shapeB->m_radius);
    // Box2D's normal runs from A to B. With the target as A it already points to the cast shape;
    // otherwise it is reversed.
    if (castIsA)
        world.normal = -world.normal;
    return true;
}
}  // namespace Physics2DQueriesDetail

using namespace Physics2DQueriesDetail;

// ---------------------------------------------------------------------------------------------
Raycast2DQuery::Raycast2DQuery(const b2Vec2& start, const b2Vec2& end, int layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits)
    : m_LayerMask(layerMask), m_MinDepth(minDepth), m_MaxDepth(maxDepth), m_Start(start), m_End(end), m_Hits(hits)
{
    Physics2DQueries::NormaliseDepthRange(m_MinDepth, m_MaxDepth);
}

// Box2D calls this for each shape child the ray crosses, not necessarily nearest first. Returning
// -1 skips the fixture and leaves the ray at its current length.
float Raycast2DQuery::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction)
{
    Collider2D* collider = PassesFilter(fixture, m_LayerMask, m_MinDepth, m_MaxDepth);
    if (collider == nullptr)
        return -1.0f;
    const float distance = fraction > 0.0f ? (point - m_Start).Length() : 0.0f;
    RaycastHit2D hit;
    hit.centroid = hit.point = Vector2f(point.x, point.y);
    hit.normal = Vector2f(normal.x, normal.y);
    hit.distance = distance;
    hit.fraction = fraction;
    hit.collider = collider;
    // A collider with several fixtures, or a chain crossed several times, is reported repeatedly.
    // A nearer crossing overwrites the record in place, so its index stays valid; an equal
    // fraction keeps the earlier record.
    if (RaycastHit2D* known = FindHit(m_Hits, collider, m_Stamp))
    {
        if (fraction < known->fraction)
            *known = hit;
    }
    else
    {
        AppendHit(m_Hits, hit, m_Stamp);
    }
    // Never shorten the ray: every collider along it is wanted.
    return 1.0f;
}

int Raycast2DQuery::Run(int flags)
{
    m_Hits.clear();
    // Taken before the first append, so hits found at the start and hits from the ray share one
    // stamp and merge.
    m_Stamp = NextQueryStamp();
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return 0;
    const b2Vec2 segment = m_End - m_Start;
    const float lengthSquared = segment.LengthSquared();
    // Box2D's ray cast reports nothing for a convex shape that contains the start, so those
    // colliders come from a separate point query.
    if ((flags & kQueryIncludeStartInside) != 0 || StartsInColliders())
    {
        dynamic_array<Collider2D*> inside(kMemTempAlloc);
        // This query does not touch stamps and lists each collider once, so its results can be
        // appended without a FindHit lookup.
        OverlapPointQuery2D(m_Start, m_LayerMask, m_MinDepth, m_MaxDepth, inside).Run();
        // With no surface crossed, the normal points back along the ray: a segment of (5, 0) gives
        // (-1, 0). For a point-like segment it stays zero.
        b2Vec2 back(0.0f, 0.0f);
        if (lengthSquared > kMinSegmentLengthSquared)
        {
            const float length = std::sqrt(lengthSquared);
            back.Set(-segment.x / length, -segment.y / length);
        }
        for (Collider2D* collider : inside)
        {
            RaycastHit2D hit;
            hit.centroid = hit.point = Vector2f(m_Start.x, m_Start.y);
            hit.normal = Vector2f(back.x, back.y);
            hit.collider = collider;
            AppendHit(m_Hits, hit, m_Stamp);
        }
    }
    if (lengthSquared > kMinSegmentLengthSquared)
    {
        world->RayCast(this, m_Start, m_End);
        // Must follow the ray cast, because sorting moves records and makes the indices stored on
        // the colliders stale.
        Physics2DQueries::SortHitsByFraction(m_Hits);
    }
    return static_cast<int>(m_Hits.size());
}

// ---------------------------------------------------------------------------------------------
OverlapPointQuery2D::OverlapPointQuery2D(const b2Vec2& point, int layerMask, float minDepth, float maxDepth, dynamic_array<Collider2D*>& colliders)
    : m_Point(point), m_LayerMask(layerMask), m_MinDepth(minDepth), m_MaxDepth(maxDepth), m_Colliders(colliders)
{
    Physics2DQueries::NormaliseDepthRange(m_MinDepth, m_MaxDepth);
}

// Returns true in every case, since false would end Box2D's query early.
bool OverlapPointQuery2D::ReportFixture(b2Fixture* fixture)
{
    Collider2D* collider = PassesFilter(fixture, m_LayerMask, m_MinDepth, m_MaxDepth);
    if (collider == nullptr || std::find(m_Colliders.begin(), m_Colliders.end(), collider) != m_Colliders.end())
        return true;
    // The box query only matches bounding boxes, so the shape itself is tested here. Edge and
    // chain shapes have no interior and fail it.
    if (fixture->TestPoint(m_Point))
        m_Colliders.push_back(collider);
    return true;
}

int OverlapPointQuery2D::Run()
{
    // Cleared before the checks, so a missing world or a non-finite point leaves an empty list.
    m_Colliders.clear();
    b2World* world = GetBox2DWorld();
    if (world == nullptr || !std::isfinite(m_Point.x) || !std::isfinite(m_Point.y))
        return 0;
    b2AABB box;
    box.lowerBound = box.upperBound = m_Point;
    world->QueryAABB(this, box);
    std::sort(m_Colliders.begin(), m_Colliders.end(), [](const Collider2D* a, const Collider2D* b) { return WorldZ(*a) < WorldZ(*b); });
    return static_cast<int>(m_Colliders.size());
}

// ---------------------------------------------------------------------------------------------
Cast2DQueryBase::Cast2DQueryBase(const b2Vec2& start, const b2Vec2& end, float angle, int layerMask, float minDepth, float maxDepth,
                                 dynamic_array<RaycastHit2D>& hits)
    : m_Start(start), m_End(end), m_Angle(angle), m_LayerMask(layerMask), m_MinDepth(minDepth), m_MaxDepth(maxDepth), m_Hits(hits),
      m_Candidates(kMemTempAlloc)
{
}

// Only collects; the costly tests wait for Run. A chain has one tree entry per child, so its
// fixture may be collected more than once, and the stamp merge in Run folds the repeats.
bool Cast2DQueryBase::ReportFixture(b2Fixture* fixture)
{
    if (PassesFilter(fixture, m_LayerMask, m_MinDepth, m_MaxDepth) != nullptr)
    {
        CastCandidate2D candidate;
        candidate.fixture = fixture;
        m_Candidates.push_back(candidate);
    }
    return true;
}

int Cast2DQueryBase::Run(int flags)
{
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return 0;
    if (!m_Initialised)
    {
        // A virtual call in the base constructor could not reach the derived class, so set-up
        // waits for the first Run. The shape must then stay alive and in place, because proxyA
        // keeps pointers into it.
        m_CastShape = GetCastShape();
        Physics2DQueries::NormaliseDepthRange(m_MinDepth, m_MaxDepth);
        b2AABB atStart, atEnd;
        m_CastShape->ComputeAABB(&atStart, b2Transform(m_Start, b2Rot(m_Angle)), 0);
        m_CastShape->ComputeAABB(&atEnd, b2Transform(m_End, b2Rot(m_Angle)), 0);
        // The angle is fixed, so the union of the two end boxes covers the whole path. A circle of
        // radius 1 going from (0, 0) to (10, 0) gives (-1, -1) to (11, 1).
        m_SweptBox.Combine(atStart, atEnd);
        m_Input.proxyA.Set(m_CastShape, 0);
        // With a zero local centre the sweep follows the shape's origin, so GetTransform later
        // yields that origin directly.
        m_Input.sweepA.localCenter.SetZero();
        m_Input.sweepA.c0 = m_Start;
        m_Input.sweepA.c = m_End;
        m_Input.sweepA.a0 = m_Input.sweepA.a = m_Angle;
        m_Input.sweepA.alpha0 = 0.0f;
        m_Initialised = true;
    }
    m_Hits.clear();
    m_Candidates.clear();
    world->QueryAABB(this, m_SweptBox);

    const bool startInside = (flags & kQueryIncludeStartInside) != 0 || StartsInColliders();
    const float travel = (m_End - m_Start).Length();
    // Survivors are packed to the front of the same array; kept never passes i, so no unread
    // candidate is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < m_Candidates.size(); ++i)
    {
        CastCandidate2D candidate = m_Candidates[i];
        const b2Body* body = candidate.fixture->GetBody();
        candidate.target = body->GetTransform();
        m_Input.sweepB.localCenter = body->GetLocalCenter();
        // Equal start and end poses hold the target still; only the cast shape moves.
        m_Input.sweepB.c0 = m_Input.sweepB.c = body->GetWorldCenter();
        m_Input.sweepB.a0 = m_Input.sweepB.a = body->GetAngle();
        m_Input.sweepB.alpha0 = 0.0f;
        m_Input.tMax = 1.0f;
        const b2Shape* shape = candidate.fixture->GetShape();
        for (int32 child = 0; child < shape->GetChildCount(); ++child)
        {
            m_Input.proxyB.Set(shape, child);
            bool hit = false;
            float t = 0.0f;
            if (startInside)
            {
                b2DistanceInput input;
                input.proxyA = m_Input.proxyA;
                input.proxyB = m_Input.proxyB;
                input.transformA = b2Transform(m_Start, b2Rot(m_Angle));
                input.transformB = candidate.target;
                // With radii included the distance is the gap between surfaces, and 0 for
                // overlapping shapes.
                input.useRadii = true;
                b2SimplexCache cache;
                cache.count = 0;
                b2DistanceOutput output;
                b2Distance(&output, &cache, &input);
                // A hit here leaves t at 0 and skips the time-of-impact solve.
                hit = output.distance <= kStartInsideDistance;
            }
            if (!hit)
            {
                b2TOIOutput output;
                b2TimeOfImpact(&output, &m_Input);
                // Shapes already overlapping at the start count only when starting inside is
                // allowed. Staying separated or failing to converge is no hit.
                hit = output.state == b2TOIOutput::e_touching || (startInside && output.state == b2TOIOutput::e_overlapped);
                t = output.t;
            }
            // childIndex is -1 until a child is hit. After that only a strictly earlier time
            // replaces the stored one.
            if (!hit || (candidate.childIndex >= 0 && !(t < candidate.t)))
                continue;
            b2Transform at;
            // Pose of the cast shape at contact: going from (0, 0) to (10, 0) with t = 0.25 it is
            // at (2.5, 0), and the distance is 2.5.
            m_Input.sweepA.GetTransform(&at, t);
            candidate.t = t;
            candidate.childIndex = child;
            candidate.position = at.p;
            candidate.rotation = at.q;
            candidate.distance = t * travel;
            // Later children need searching only up to the best time so far; the next fixture
            // starts again from 1.
            m_Input.tMax = t;
        }
        if (candidate.childIndex >= 0)
            m_Candidates[kept++] = candidate;
    }
    m_Candidates.resize_uninitialized(kept);
    // Makes the first usable candidate of a collider its earliest, and leaves the hits in
    // ascending fraction, so callers need no further sort.
    std::sort(m_Candidates.begin(), m_Candidates.end(), [](const CastCandidate2D& a, const CastCandidate2D& b) { return a.t < b.t; });

    const uint32_t stamp = NextQueryStamp();
    for (const CastCandidate2D& candidate : m_Candidates)
    {
        const Collider2D* collider = reinterpret_cast<const Collider2D*>(candidate.fixture->GetUserData().pointer);
        RaycastHit2D* known = FindHit(m_Hits, collider, stamp);
        if (known != nullptr)
        {
            if (candidate.t < known->fraction)
                ComputeHit(candidate, *known);
            continue;
        }
        RaycastHit2D hit;
        // A candidate without contact points leaves its collider unstamped, so a later fixture of
        // the same collider can still supply the hit.
        if (ComputeHit(candidate, hit))
            AppendHit(m_Hits, hit, stamp);
    }
    return static_cast<int>(m_Hits.size());
}

// Rebuilds the contact at the recorded pose. The hit is written only after the manifold succeeds,
// so a false result leaves it unchanged.
bool Cast2DQueryBase::ComputeHit(const CastCandidate2D& candidate, RaycastHit2D& hit) const
{
    b2Transform castXf;
    castXf.p = candidate.position;
    castXf.q = candidate.rotation;
    b2WorldManifold world;
    if (!CastManifold(m_CastShape, castXf, candidate.fixture->GetShape(), candidate.childIndex, candidate.target, world))
        return false;
    hit.point = Vector2f(world.points[0].x, world.points[0].y);
    hit.normal = Vector2f(world.normal.x, world.normal.y);
    hit.fraction = candidate.t;
    hit.distance = candidate.distance;
    hit.centroid = Vector2f(candidate.position.x, candidate.position.y);
    hit.collider = reinterpret_cast<Collider2D*>(candidate.fixture->GetUserData().pointer);
    return true;
}

CircleCast2DQuery::CircleCast2DQuery(const b2Vec2& start, const b2Vec2& end, int layerMask, float minDepth, float maxDepth, float radius,
                                     const b2Vec2& offset, dynamic_array<RaycastHit2D>& hits)
    : Cast2DQueryBase(start, end, 0.0f, layerMask, minDepth, maxDepth, hits), m_Offset(offset)
{
    m_Circle.m_radius = radius;
}

// Points to a member, so the query object must not be moved or copied once Run has stored the
// result.
const b2Shape* CircleCast2DQuery::GetCastShape()
{
    m_Circle.m_p = m_Offset;
    return &m_Circle;
}

// ---------------------------------------------------------------------------------------------
namespace Physics2DQueries
{
// Ascending fraction. Box2D's tree hands a ray's fixtures over in long runs (often all in one,
// nearest last), so a list of few monotonic runs is reversed where it falls and merged; any other
// sorts (fraction, index) keys and then moves each record once.
void SortHitsByFraction(dynamic_array<RaycastHit2D>& hits)
{
    // Fractions 0.9 0.6 0.2 0.3 0.7 form a falling run of three, reversed to 0.2 0.6 0.9, and a
    // rising run 0.3 0.7. One merge gives 0.2 0.3 0.6 0.7 0.9.
    const size_t count = hits.size();
    if (count < 2)
        return;
    constexpr size_t kMaxRuns = 8;
    size_t starts[kMaxRuns + 1];
    size_t runs = 0;
    // Stops as soon as a ninth run is counted. Reversals done by then only reorder the list, so
    // the key sort can take over.
    for (size_t begin = 0; begin < count && runs <= kMaxRuns;)
    {
        size_t end = begin + 1;
        if (end < count && hits[end].fraction < hits[begin].fraction)
        {
            while (end < count && hits[end].fraction < hits[end - 1].fraction)
                ++end;
            std::reverse(hits.begin() + begin, hits.begin() + end);
        }
        else
        {
            while (end < count && !(hits[end].fraction < hits[end - 1].fraction))
                ++end;
        }
        if (runs < kMaxRuns)
            starts[runs] = begin;
        ++runs;
        begin = end;
    }
    const auto byFraction = [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; };
    if (runs <= kMaxRuns)
    {
        starts[runs] = count;
        // Merges neighbours in doubling widths. Five runs become 2+2+1, then 4+1, then one; a run
        // without a partner waits for a later pass.
        for (size_t width = 1; width < runs; width *= 2)
        {
            for (size_t i = 0; i + width < runs; i += 2 * width)
            {
                const size_t last = std::min(i + 2 * width, runs);
                std::inplace_merge(hits.begin() + starts[i], hits.begin() + starts[i + width], hits.begin() + starts[last], byFraction);
            }
        }
        return;
    }
    struct Key
    {
        float fraction;
        uint32_t index;
    };
    dynamic_array<Key> keys(kMemTempAlloc);
    keys.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = Key{hits[i].fraction, static_cast<uint32_t>(i)};
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.fraction < b.fraction; });
    dynamic_array<RaycastHit2D> ordered(kMemTempAlloc);
    ordered.resize_uninitialized(count);
    // Gathers into a second array, since writing in place would overwrite records still to be
    // read.
    for (size_t i = 0; i < count; ++i)
        ordered[i] = hits[keys[i].index];
    std::copy(ordered.begin(), ordered.end(), hits.begin());
}

void NormaliseDepthRange(float& minDepth, float& maxDepth)
{
    if (minDepth == -std::numeric_limits<float>::infinity())
        minDepth = -FLT_MAX;
    if (maxDepth == std::numeric_limits<float>::infinity())
        maxDepth = FLT_MAX;
    // (5, 2) becomes (2, 5); equal bounds swap without effect.
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
}

int RaycastAll(const Vector2f& origin, const Vector2f& direction, int layerMask, int flags, dynamic_array<RaycastHit2D>& hits, float distance,
               float minDepth, float maxDepth)
{
    hits.clear();
    b2Vec2 start, end;
    if (!BuildSegment(origin, direction, distance, true, start, end))
        return 0;
    const int count = Raycast2DQuery(start, end, layerMask, minDepth, maxDepth, hits).Run(flags);
    ScaleInfiniteFractions(hits.data(), count, distance);
    return count;
}

int Raycast(const Vector2f& origin, const Vector2f& direction, int layerMask, int flags, RaycastHit2D* hits, int limit, float distance, float minDepth,
            float maxDepth)
{
    if (limit <= 0)
        return 0;
    // All hits are gathered and sorted before cutting to the limit, so the caller gets the nearest
    // ones. The output array must have room for limit records.
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    const int count = std::min(limit, RaycastAll(origin, direction, layerMask, flags, all, distance, minDepth, maxDepth));
    std::copy(all.begin(), all.begin() + count, hits);
    return count;
}

int OverlapPointAll(const Vector2f& point, int layerMask, dynamic_array<Collider2D*>& colliders, float minDepth, float maxDepth)
{
    return OverlapPointQuery2D(b2Vec2(point.x, point.y), layerMask, minDepth, maxDepth, colliders).Run();
}

// Flattens the ray to xy, gathers the colliders under it within its depth span, then checks each
// at the point where the ray meets its plane.
int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, int layerMask, dynamic_array<RaycastHit2D>& hits, float distance)
{
    hits.clear();
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z) || !std::isfinite(direction.x) || !std::isfinite(direction.y) ||
        !std::isfinite(direction.z))
        return 0;
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    const float length = infinite ? kInfiniteLength : distance;
    const float z0 = origin.z;
    const float z1 = origin.z + length * direction.z;
    // A ray that hardly changes depth crosses no plane, and a zero direction.z would divide by
    // zero below.
    if (!(std::fabs(z0 - z1) > 0.000001f))
        return 0;
    const b2Vec2 start(origin.x, origin.y);
    const b2Vec2 end(origin.x + length * direction.x, origin.y + length * direction.y);
    dynamic_array<RaycastHit2D> crossed(kMemTempAlloc);
    // The start must count whatever the settings say: a ray straight along z flattens to a point
    // and can only find colliders containing it.
    Raycast2DQuery(start, end, layerMask, std::min(z0, z1), std::max(z0, z1), crossed).Run(kQueryIncludeStartInside);
    const bool ascending = z1 > z0;
    std::sort(crossed.begin(), crossed.end(), [ascending](const RaycastHit2D& a, const RaycastHit2D& b) {
        return ascending ? WorldZ(*a.collider) < WorldZ(*b.collider) : WorldZ(*a.collider) > WorldZ(*b.collider);
    });
    for (const RaycastHit2D& candidate : crossed)
    {
        // Where the ray crosses the collider's plane, when that lies ahead.
        const float t = (WorldZ(*candidate.collider) - origin.z) / direction.z;
        if (!(t >= 0.0f))
            continue;
        // Origin (0, 0, -10) with direction (0.6, 0, 0.8) meets the plane z = -2 at t = 8 / 0.8 =
        // 10, so the crossing is (6, 0).
        const Vector2f crossing(origin.x + t * direction.x, origin.y + t * direction.y);
        // The flattened ray may cross the collider's outline at another depth, so the crossing
        // itself must lie inside.
        if (!candidate.collider->OverlapPoint(crossing))
            continue;
        RaycastHit2D hit = candidate;
        hit.point = crossing;
        hit.distance = hit.fraction = infinite ? t : t / distance;
        hits.push_back(hit);
    }
    return static_cast<int>(hits.size());
}

int CircleCast(const Vector2f& origin, const Vector2f& direction, int layerMask, RaycastHit2D* hits, int limit, float radius, float distance,
               float minDepth, float maxDepth)
{
    // Written as a negated comparison so that a NaN radius is rejected too.
    if (!(radius > 0.0001f) || limit <= 0)
        return 0;
    b2Vec2 start, end;
    if (!BuildSegment(origin, direction, distance, false, start, end))
        return 0;
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    CircleCast2DQuery query(start, end, layerMask, minDepth, maxDepth, radius, b2Vec2(0.0f, 0.0f), all);
    const int count = std::min(limit, query.Run(0));
    std::copy(all.begin(), all.begin() + count, hits);
    // Runs after the copy, so only the records handed to the caller are scaled.
    ScaleInfiniteFractions(hits, count, distance);
    return count;
}
}  // namespace Physics2DQueries
