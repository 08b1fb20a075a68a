#pragma once

// Stateless geometry on boxes, spheres, planes, rays, triangles, polygons and frustum corners
// for culling, light rectangles and shadow caster volumes. The packed-plane forms answer as the
// scalar ones do.

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// A point p is on the inner side when Dot(normal, p) + distance >= 0.
struct Plane
{
    Vector3f normal;
    float distance;

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

typedef MinMaxAABB MinMaxBox;

// Four planes as their four x, four y, four z and four distances.
struct alignas(16) PackedPlanes4
{
    float x[4];
    float y[4];
    float z[4];
    float d[4];
};

// Room for the packed form of n planes.
constexpr int PackedPlaneGroupCount(int planeCount) { return planeCount <= 0 ? 0 : (planeCount + 3) / 4; }

bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBStrict(const AABB& a, const AABB& b);
bool IntersectMinMaxBoxes(const MinMaxBox& a, const MinMaxBox& b);
bool IntersectMinMaxBoxesWithResult(const MinMaxBox& a, const MinMaxBox& b, MinMaxBox& out);
bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius);
bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& matrix, uint32_t transformType, const Vector3f& center, float radius);
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
inline bool IntersectAABBSixPlanes(const AABB& box, const Plane* planes) { return IntersectAABBPlanes(box, planes, 6); }
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t planeMask);
// paddedCount is what PackPlanesForSimd returned.
bool IntersectAABBPackedPlanes(const AABB& box, const PackedPlanes4* packed, int paddedCount);
bool IntersectSpherePackedPlanes(const Vector3f& center, float radius, const PackedPlanes4* packed, int paddedCount);
// out holds PackedPlaneGroupCount(count) groups; the count rounded up to a multiple of 4.
int PackPlanesForSimd(const Plane* planes, int count, PackedPlanes4* out);

bool IntersectRayPlane(const Vector3f& origin, const Vector3f& direction, const Plane& plane, float& t);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& out);
bool IntersectRayTriangle(const Vector3f& origin, const Vector3f& direction, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool IntersectRayTriangle(const Vector3f& origin, const Vector3f& direction, const Vector3f& a, const Vector3f& b, const Vector3f& c);

float PointOutsidePlanesDistance(const Vector3f& point, const Plane* planes, int count);

// Near quad 0-3 (-,-), (+,-), (+,+), (-,+), far quad 4-7 behind it.
void GetFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8]);
void GetFrustumSlice(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8]);
void CalculateFrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
void CalculateSphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius);
void CalculateSpotLightPyramid(const Matrix4x4f& lightMatrix, float range, float divisor, Vector3f out[5]);

// Clips one polygon. out must hold 2 x count points; cap points beyond capCapacity are dropped.
bool ClipPolygonByPlane(int count, const Vector3f* vertices, const Plane& plane, int& outCount, Vector3f* outVertices, int& capCount, Vector3f* capPoints, int capCapacity);
// counts[i] vertices of polygon i, back to back in vertices.
void ProjectClippedPolygonsBounds(const uint8_t* counts, const Vector3f* vertices, int polygonCount, const Plane& plane, const Matrix4x4f& matrix, MinMaxBox& bounds);
// The slice's part inside the box, each point followed by where a ray against the light leaves
// the box; empty when nothing of the slice is inside.
void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxBox& box, dynamic_array<Vector3f>& out);
