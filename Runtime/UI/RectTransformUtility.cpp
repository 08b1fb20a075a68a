// The managed UI's hit tests and pixel snapping over rect transforms.
#include "Runtime/UI/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"

namespace UI
{
namespace
{
// M times (p, 1), divided by w unless w is about 0, which gives the origin.
Vector3f SnapProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    // The elements are stored by column, so a row is read in steps of four and the translation
    // sits at 12 to 14.
    const float* d = m.GetPtr();
    const float x = d[0] * p.x + d[4] * p.y + d[8] * p.z + d[12];
    const float y = d[1] * p.x + d[5] * p.y + d[9] * p.z + d[13];
    const float z = d[2] * p.x + d[6] * p.y + d[10] * p.z + d[14];
    const float w = d[3] * p.x + d[7] * p.y + d[11] * p.z + d[15];
    if (std::fabs(w) > 1.0e-7f)
        return Vector3f(x / w, y / w, z / w);
    return Vector3f(0.0f, 0.0f, 0.0f);
}

// Projects p onto the line and clamps to the segment's ends. From (0, 0) to (10, 0), the point
// (13, 4) gives t = 1.3, clamped to 1, and distance 5. A segment of no length keeps t at 0 and
// measures to a.
float SnapSegmentDistance(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    const float lengthSq = Dot(ab, ab);
    float t = lengthSq > 0.0f ? Dot(p - a, ab) / lengthSq : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return Magnitude(p - (a + ab * t));
}

// What both adjustments share: the element-to-canvas matrix and its inverse, the canvas rectangle's
// corner and the scale; false when the input is to be kept.
struct PixelSnapSpace
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    float rx = 0.0f;
    float ry = 0.0f;
    float scale = 0.0f;
    RectTransform* canvasRect = nullptr;
};

bool MakePixelSnapSpace(Transform* transform, Canvas* canvas, PixelSnapSpace& space)
{
    if (transform == nullptr || canvas == nullptr || canvas->GetRenderMode() == kCanvasInWorld)
        return false;
    space.scale = canvas->GetScaleFactor();
    // The scale is a divisor in SnapInCanvas and ParentSnapOffset, so zero has to stop here.
    if (space.scale == 0.0f)
        return false;
    auto* canvasTransform = static_cast<Transform*>(canvas->GetGameObject().FindTransform());
    if (canvasTransform == nullptr || !canvasTransform->IsDerivedFrom<RectTransform>())
        return false;
    space.canvasRect = static_cast<RectTransform*>(canvasTransform);
    // Element to world first, then world to canvas: the product takes points of the element
    // straight into the canvas's space.
    space.toCanvas = space.canvasRect->ComputeWorldToLocalMatrix();
    space.toCanvas *= transform->GetLocalToWorldMatrix();
    // An element scaled to zero has no inverse. With the zero matrix w becomes 0, and
    // SnapProjectPoint then answers the origin instead of dividing by it.
    if (!Matrix4x4f::InvertGeneral(space.toCanvas, space.fromCanvas))
        space.fromCanvas.SetZero();
    const Rectf& r = space.canvasRect->GetCachedRect();
    space.rx = r.x;
    space.ry = r.y;
    return true;
}

// A point of the element's space (offset already added) snapped in canvas space, and brought back.
Vector2f SnapInCanvas(const PixelSnapSpace& space, const Vector3f& point)
{
    const Vector3f q = SnapProjectPoint(space.toCanvas, point);
    const float s = space.scale;
    // Rounds to whole pixels counted from the rectangle's corner. With scale 2, rx -50 and q.x
    // 10.3 it takes floor(20.6 + 50 + 0.5) = 71, then (-50 + 71) / 2 = 10.5. The depth is kept for
    // the way back.
    const Vector3f snapped((space.rx + std::floor(s * q.x - space.rx + 0.5f)) / s, (space.ry + std::floor(s * q.y - space.ry + 0.5f)) / s, q.z);
    const Vector3f back = SnapProjectPoint(space.fromCanvas, snapped);
    return Vector2f(back.x, back.y);
}
}  // namespace

namespace RectTransformUtility
{
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera)
{
    if (rect == nullptr)
        return false;
    const Rectf& r = rect->GetCachedRect();
    const Matrix4x4f toWorld = rect->GetLocalToWorldMatrix();
    // The corners go round the rectangle, so neighbours in the array share an edge; both the two
    // triangles and the edge loop below depend on this order.
    const Vector3f c[4] = {
        toWorld.MultiplyPoint3(Vector3f(r.x, r.y, 0.0f)),
        toWorld.MultiplyPoint3(Vector3f(r.x, r.y + r.height, 0.0f)),
        toWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y + r.height, 0.0f)),
        toWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y, 0.0f)),
    };
    // With a camera the point becomes a ray, tested against the two triangles that meet at the
    // diagonal c0 to c2. Without one, the corners' world x and y are compared directly with the
    // screen point.
    if (camera != nullptr)
    {
        const CameraRay ray = camera->ScreenPointToRay(screenPoint.x, screenPoint.y);
        return IntersectRayTriangle(ray.origin, ray.direction, c[0], c[1], c[2]) || IntersectRayTriangle(ray.origin, ray.direction, c[0], c[2], c[3]);
    }
    // Edges (c1, c0), (c2, c1), (c3, c2), (c0, c3): each from a to b.
    const float px = screenPoint.x, py = screenPoint.y;
    bool inside = false;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& a = c[(i + 1) % 4];
        const Vector3f& b = c[i];
        // True only for an edge that crosses the point's height, so a.y and b.y differ and the
        // division below cannot be by zero. Counting just one end as above makes a shared corner
        // count once.
        if ((a.y > py) != (b.y > py))
        {
            const float edgeX = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
            if (px < edgeX)
                inside = !inside;
        }
    }
    if (inside)
        return true;
    // The crossing count leaves out part of the border: for a square from 0 to 10, (0, 5) counts
    // as inside but (10, 5) does not. An exact distance of zero to an edge adds such points.
    const Vector3f p(px, py, 0.0f);
    float nearest = SnapSegmentDistance(p, c[1], c[0]);
    for (int i = 1; i < 4; ++i)
        nearest = std::min(nearest, SnapSegmentDistance(p, c[(i + 1) % 4], c[i]));
    return nearest == 0.0f;
}

Vector3f ParentSnapOffset(Transform* transform, Transform* stop, float scale)
{
    Vector3f offset(0.0f, 0.0f, 0.0f);
    if (transform == nullptr)
        return offset;
    // Sums how far rounding would move each ancestor, from the parent up to but not including
    // stop. The transform's own position is not part of it.
    for (Transform* a = transform->GetParent(); a != nullptr && a != stop; a = a->GetParent())
    {
        const Vector3f& p = a->GetLocalPosition();
        // With 0.4999 an exact half goes down: 10.5 pixels become 10, an offset of -0.5, while
        // 10.6 become 11, an offset of +0.4.
        offset.x += std::floor(p.x * scale + 0.4999f) - p.x * scale;
        offset.y += std::floor(p.y * scale + 0.4999f) - p.y * scale;
    }
    // Back from pixels to units. The caller must pass a scale other than zero, which
    // MakePixelSnapSpace has checked for both users here.
    return Vector3f(offset.x / scale, offset.y / scale, offset.z / scale);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* transform, Canvas* canvas)
{
    PixelSnapSpace space;
    if (!MakePixelSnapSpace(transform, canvas, space))
        return point;
    const Vector3f o = ParentSnapOffset(transform, space.canvasRect, space.scale);
    return SnapInCanvas(space, Vector3f(point.x + o.x, point.y + o.y, o.z));
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Rectf r = rect->GetCachedRect();
    PixelSnapSpace space;
    if (!MakePixelSnapSpace(rect, canvas, space))
        return r;
    const Vector3f o = ParentSnapOffset(rect, space.canvasRect, space.scale);
    // Snaps the middle of each side and takes x from left and right, y from bottom and top. The
    // size follows from the snapped sides: at scale 1, on an aligned canvas with its corner at 0,
    // x 10.4 and width 20.4 give sides 10 and 31, so width 21.
    const Vector2f left = SnapInCanvas(space, Vector3f(r.x + o.x, r.y + r.height / 2.0f + o.y, o.z));
    const Vector2f bottom = SnapInCanvas(space, Vector3f(r.x + r.width / 2.0f + o.x, r.y + o.y, o.z));
    const Vector2f right = SnapInCanvas(space, Vector3f(r.x + r.width + o.x, r.y + r.height / 2.0f + o.y, o.z));
    const Vector2f top = SnapInCanvas(space, Vector3f(r.x + r.width / 2.0f + o.x, r.y + r.height + o.y, o.z));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
}  // namespace RectTransformUtility
}  // namespace UI
