#pragma once
// Hit tests of UI rectangles and the pixel snapping of pixel-perfect canvases, for the managed UI.
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

namespace RectTransformUtility
{
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera);
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* transform, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
// What the ancestors between transform and stop give up when each is snapped to whole pixels.
Vector3f ParentSnapOffset(Transform* transform, Transform* stop, float scale);
}  // namespace RectTransformUtility
}  // namespace UI
