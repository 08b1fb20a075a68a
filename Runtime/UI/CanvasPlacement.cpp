// Screen-space placement: root overlay and camera canvases drive their own rectangle to cover the
// screen (or the camera's viewport) and follow their camera.
#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"

namespace UI
{
namespace
{
constexpr double kPlacementPi = 3.14159265358979323846;

// Null when the component has no game object or its transform is a plain Transform without a
// rectangle.
RectTransform* RectTransformOf(const Palvo::Component& component)
{
    Palvo::GameObject* go = component.GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    return transform != nullptr && transform->IsDerivedFrom<RectTransform>() ? static_cast<RectTransform*>(transform) : nullptr;
}

Transform* CameraTransform(Camera& camera)
{
    Palvo::GameObject* go = camera.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Exact on purpose of change detection: an unchanged rotation raises no change bit. The
// quaternions q and -q count as different although they turn alike.
bool DiffersExactly(const Quaternionf& a, const Quaternionf& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}
}  // namespace

// Sizes, scales and positions a root canvas, gathering the kinds of change in bits so that one
// notification covers them. With followCamera false, a camera canvas gets its size and scale here
// but keeps its position and rotation.
void Canvas::UpdateScreenPlacement(bool followCamera)
{
    RectTransform* rect = RectTransformOf(*this);
    // The stored mode decides whether the canvas is placed at all; GetRenderMode() below decides
    // how.
    const bool qualifies = m_ParentCanvas == nullptr && (m_RenderMode == kCanvasOverlay || m_RenderMode == kCanvasInFrontOfCamera) && rect != nullptr;
    if (qualifies)
    {
        const float s = GetScaleFactor();
        const int mode = GetRenderMode();
        float w = 0.0f, h = 0.0f, scale = s;
        bool sized = false;
        Camera* camera = mode == kCanvasInFrontOfCamera ? GetWorldCamera() : nullptr;
        if (camera != nullptr)
        {
            const Rectf viewport = camera->GetScreenViewportRect();
            w = viewport.width;
            h = viewport.height;
            // World units per pixel at the canvas plane. Orthographic size 5 over 1000 pixels
            // gives 0.01; a 60 degree field of view at distance 100 gives 2 * 100 * 0.577 / 1000,
            // about 0.115. A zero or NaN height keeps 1, which avoids the division.
            double k = 1.0;
            if (h != 0.0f && !std::isnan(h))
            {
                if (camera->GetOrthographic())
                    k = 2.0 * camera->GetOrthographicSize() / h;
                else
                    k = 2.0 * m_PlaneDistance * std::tan(static_cast<double>(camera->GetFov()) * 0.5 * kPlacementPi / 180.0) / h;
            }
            // The scale is multiplied by s and the size divided by it, so together they still
            // cover the view: 1920 pixels at s = 2 become 960 units drawn twice as large.
            scale = static_cast<float>(k * s);
            sized = true;
        }
        else if (ScreenManager* screen = GetScreenManagerPtr())
        {
            w = static_cast<float>(screen->GetWidth());
            h = static_cast<float>(screen->GetHeight());
            sized = true;
        }
        // A non-finite plane distance or scale factor leaves the canvas where it is: nothing it
        // would compute reaches its transform (or, through its bounds, culling).
        const Vector2f size(w / s, h / s);
        // A scale factor of 0 is caught here as well, since dividing by it gives infinity or NaN.
        sized = sized && std::isfinite(scale) && std::isfinite(size.x) && std::isfinite(size.y);
        if (sized)
        {
            // With both anchors on one point the size delta is the full size, whatever the
            // parent's size. The centre pivot makes the position set below the middle of the
            // screen.
            rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
            rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
            rect->SetPivot(Vector2f(0.5f, 0.5f));
            int bits = 0;
            const Vector2f& current = rect->GetSizeDelta();
            if (size.x != current.x || size.y != current.y)
                rect->SetSizeDelta(size);
            const Vector3f& localScale = rect->GetLocalScale();
            if (localScale.x != scale || localScale.y != scale || localScale.z != scale)
            {
                rect->SetLocalScaleWithoutNotification(Vector3f(scale, scale, scale));
                rect->ClassifyScale();
                bits |= kScaleChanged;
            }
            if (mode == kCanvasOverlay)
            {
                // In pixels, not divided by s: a 1920 by 1080 screen puts the centre at (960,
                // 540).
                rect->SetAnchoredPosition(Vector2f(w / 2.0f, h / 2.0f));
                if (DiffersExactly(rect->GetWorldRotation(), Quaternionf::Identity()))
                {
                    rect->SetWorldRotationWithoutNotification(Quaternionf::Identity());
                    bits |= kRotationChanged;
                }
            }
            else if (followCamera)
                bits |= PlaceInFrontOfCamera();
            if (bits != 0)
                rect->NotifyTransformChanged(bits);
        }
    }
    // Iterates over a copy, so a change to the member list during the calls can't invalidate the
    // loop.
    const std::vector<Canvas*> nested = m_NestedCanvases;
    for (Canvas* canvas : nested)
        canvas->UpdateScreenPlacement(true);
}

// Moves the canvas to m_PlaneDistance along the camera's forward axis and gives it the camera's
// rotation. It sends no notification itself: the caller must pass the returned bits on, where 0
// means nothing moved.
int Canvas::PlaceInFrontOfCamera()
{
    if (GetRenderMode() != kCanvasInFrontOfCamera || m_ParentCanvas != nullptr)
        return 0;
    Camera* camera = GetWorldCamera();
    Palvo::GameObject* go = GetGameObjectPtr();
    Transform* own = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    Transform* cameraTransform = camera != nullptr ? CameraTransform(*camera) : nullptr;
    // If the camera sat below the canvas, moving the canvas would carry the camera along and the
    // target would run away on each update.
    if (own == nullptr || cameraTransform == nullptr || cameraTransform->IsDescendantOf(*own))
        return 0;
    Vector3f cameraPosition;
    Quaternionf cameraRotation;
    cameraTransform->GetWorldPositionAndRotation(cameraPosition, cameraRotation);
    // Forward is +z: an unrotated camera at (0, 0, -10) with distance 100 puts the canvas at (0,
    // 0, 90).
    const Vector3f target = cameraPosition + RotateVectorByQuat(cameraRotation, Vector3f(0.0f, 0.0f, m_PlaneDistance));
    if (!Finite(target))
        return 0;
    int bits = 0;
    const Vector3f position = own->GetWorldPosition();
    // Compared exactly, so a camera at rest yields no bits and no messages to the subtree.
    if (position.x != target.x || position.y != target.y || position.z != target.z)
    {
        own->SetWorldPositionWithoutNotification(target);
        bits |= kPositionChanged;
    }
    if (DiffersExactly(own->GetWorldRotation(), cameraRotation))
    {
        own->SetWorldRotationWithoutNotification(cameraRotation);
        bits |= kRotationChanged;
    }
    return bits;
}

void CanvasManager::UpdateCanvasPlacement()
{
    // Works on a copy and checks membership again per canvas, because updating one canvas may take
    // another out of the manager.
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (Contains(*canvas))
            canvas->UpdateScreenPlacement(false);
}

// The position half of the work for camera canvases, which UpdateCanvasPlacement leaves out by
// passing false.
void CanvasManager::PlaceCameraCanvases()
{
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
    {
        if (!Contains(*canvas) || canvas->GetRenderMode() != kCanvasInFrontOfCamera)
            continue;
        const int bits = canvas->PlaceInFrontOfCamera();
        if (bits == 0)
            continue;
        if (Palvo::GameObject* go = canvas->GetGameObjectPtr())
            if (Transform* transform = static_cast<Transform*>(go->FindTransform()))
                transform->NotifyTransformChanged(bits);
    }
}
}  // namespace UI
