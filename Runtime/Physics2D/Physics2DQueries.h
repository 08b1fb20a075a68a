#pragma once

#include <cstdint>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_world_callbacks.h>

#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Utilities/dynamic_array.h"

class Collider2D;

// Flags bit 0: colliders containing the start count even when the settings say they do not.
constexpr int kQueryIncludeStartInside = 1;

// Gathers every collider along a segment, once each at its nearest crossing.
class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(const b2Vec2& start, const b2Vec2& end, int layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits);
    ~Raycast2DQuery() override {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
    // Fills the hit list, sorted by fraction; answers how many.
    int Run(int flags);

private:
    int m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    b2Vec2 m_Start;
    b2Vec2 m_End;
    dynamic_array<RaycastHit2D>& m_Hits;
    uint32_t m_Stamp = 0;
};

class OverlapPointQuery2D : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const b2Vec2& point, int layerMask, float minDepth, float maxDepth, dynamic_array<Collider2D*>& colliders);
    ~OverlapPointQuery2D() override {}
    bool ReportFixture(b2Fixture* fixture) override;
    int Run();

private:
    b2Vec2 m_Point;
    int m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    dynamic_array<Collider2D*>& m_Colliders;
};

// A fixture the swept shape may reach, and where it reached it first.
struct CastCandidate2D
{
    b2Fixture* fixture = nullptr;
    int32_t childIndex = -1;
    float t = 0.0f;
    float distance = 0.0f;
    b2Vec2 position;
    b2Rot rotation;
    b2Transform target;
};

// A shape swept from start to end at a fixed angle.
class Cast2DQueryBase : public b2QueryCallback
{
public:
    Cast2DQueryBase(const b2Vec2& start, const b2Vec2& end, float angle, int layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits);
    ~Cast2DQueryBase() override {}
    bool ReportFixture(b2Fixture* fixture) override;
    virtual const b2Shape* GetCastShape() = 0;
    int Run(int flags);

private:
    bool ComputeHit(const CastCandidate2D& candidate, RaycastHit2D& hit) const;

    b2Vec2 m_Start;
    b2Vec2 m_End;
    float m_Angle;
    int m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    const b2Shape* m_CastShape = nullptr;
    b2AABB m_SweptBox;
    b2TOIInput m_Input;
    dynamic_array<RaycastHit2D>& m_Hits;
    dynamic_array<CastCandidate2D> m_Candidates;
    bool m_Initialised = false;
};

class CircleCast2DQuery : public Cast2DQueryBase
{
public:
    CircleCast2DQuery(const b2Vec2& start, const b2Vec2& end, int layerMask, float minDepth, float maxDepth, float radius, const b2Vec2& offset,
                      dynamic_array<RaycastHit2D>& hits);
    ~CircleCast2DQuery() override {}
    const b2Shape* GetCastShape() override;

private:
    b2CircleShape m_Circle;
    b2Vec2 m_Offset;
};

namespace Physics2DQueries
{
// -inf and +inf become the float limits; a minimum not below the maximum swaps with it.
void NormaliseDepthRange(float& minDepth, float& maxDepth);
// Ascending fraction; the order of equal fractions is not kept.
void SortHitsByFraction(dynamic_array<RaycastHit2D>& hits);

int Raycast(const Vector2f& origin, const Vector2f& direction, int layerMask, int flags, RaycastHit2D* hits, int limit, float distance, float minDepth,
            float maxDepth);
int RaycastAll(const Vector2f& origin, const Vector2f& direction, int layerMask, int flags, dynamic_array<RaycastHit2D>& hits, float distance,
               float minDepth, float maxDepth);
// Sorted by ascending world z.
int OverlapPointAll(const Vector2f& point, int layerMask, dynamic_array<Collider2D*>& colliders, float minDepth, float maxDepth);
// A 3D ray (unit direction) against the colliders where it crosses their depth, nearest first.
int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, int layerMask, dynamic_array<RaycastHit2D>& hits, float distance);
int CircleCast(const Vector2f& origin, const Vector2f& direction, int layerMask, RaycastHit2D* hits, int limit, float radius, float distance,
               float minDepth, float maxDepth);
}  // namespace Physics2DQueries
