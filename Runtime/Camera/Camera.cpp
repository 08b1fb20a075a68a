/*
 * Implements the camera: its view and projection matrices, viewport and aspect, point and ray
 * conversions, render target and the checks before rendering. Setters store a value and raise
 * dirty flags; the const getters rebuild a cached matrix on demand, and the combined matrix pulls
 * in the other two. The view and the projection are each either implicit, derived from the
 * transform or the lens fields, or explicit, set by the caller and kept until reset. An implicit
 * aspect follows the viewport, target and screen size. A registered camera is taken out of the
 * camera registry and added again when its target changes.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroupManager.h"

#include <cmath>

#include "Platform/Application/PlatformServices.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

PALVO_IMPLEMENT_CLASS(Camera)
PALVO_IMPLEMENT_TRANSFERS(Camera)

namespace
{
void OnTransformChangedMessage(void* receiver, int, MessageData&)
{
    static_cast<Camera*>(static_cast<Palvo::Component*>(receiver))->MarkTransformDirty();
}

bool IsFinite(const Matrix4x4f& m)
{
    for (int i = 0; i < 16; ++i)
    {
        if (!std::isfinite(m[i]))
            return false;
    }
    return true;
}

bool IsFinite(const Rectf& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// The rectangle held inside (0, 0, width, height): the origin raised to the bound, the size
// shrunk to stay inside and never below 0.
Rectf ClampRect(Rectf r, float width, float height)
{
    // The far edges are taken before the origin moves. With x -10, width 50 and a bound of 100,
    // xMax is 40, x becomes 0 and the width 40.
    const float xMax = std::fmin(r.x + r.width, width);
    const float yMax = std::fmin(r.y + r.height, height);
    r.x = std::fmax(r.x, 0.0f);
    r.y = std::fmax(r.y, 0.0f);
    r.width = std::fmax(xMax - r.x, 0.0f);
    r.height = std::fmax(yMax - r.y, 0.0f);
    return r;
}

Transform* FindCameraTransform(const Camera& camera)
{
    Palvo::GameObject* go = camera.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
}
}

// Sets what ResetToDefaults leaves alone, such as the culling mask and stereo values, and then
// calls it for the rest. The command buffer lists, render loop and shadow cache are owned here and
// freed in the destructor.
Camera::Camera(int32_t memoryLabel, ObjectCreationMode mode)
    : Behaviour(memoryLabel, mode), m_CommandBuffers(new CommandBufferEventLists(kCameraEventCount)), m_RenderLoop(CreateRenderLoop(*this)), m_ShadowCache(new CameraShadowCache())
{
    m_WorldToCamera.SetIdentity();
    m_Projection.SetIdentity();
    m_WorldToClip.SetIdentity();
    m_NonObliqueProjection.SetIdentity();
    for (int eye = 0; eye < 2; ++eye)
    {
        m_StereoView[eye].SetIdentity();
        m_StereoProjection[eye].SetIdentity();
    }
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_OcclusionCulling = true;
    m_StereoConvergence = 10.0f;
    m_StereoSeparation = 0.022f;
    m_StereoMirrorMode = false;
    ResetToDefaults();
}

Camera::~Camera()
{
    ClearIntermediateRenderers(0);
    DeleteRenderLoop(m_RenderLoop);
    delete m_ShadowCache;
    delete m_CommandBuffers;
}

void Camera::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnTransformChanged, &OnTransformChangedMessage, kMessageDataInt);
    // Older data names the projection kind "is ortho graphic".
    RegisterRenamedField("Camera", "is ortho graphic", "orthographic");
    InstallCameraBuiltinRenderTextures();
}

// Resets the lens, viewport, target and sorting fields and marks the projection dirty, but does
// not touch explicit matrices or the aspect. A rendering path of -1 defers to the player settings
// in CalculateRenderingPath.
void Camera::ResetToDefaults()
{
    m_ClearFlags = kClearSkybox;
    m_BackGroundColor = ColorRGBAf{49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f};
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = -1;
    m_TargetTexture = PPtr<RenderTexture>();
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = false;
    m_OpaqueSortMode = 0;
    m_TransparencySortMode = 0;
    MarkProjectionDirty();
}

// Puts fields back in range. The near plane is raised first because the far plane is then tested
// against it: near 5 with far 2 gives far 5.01. An orthographic camera may keep a near plane of
// zero or below.
void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_RenderingPath < -1)
        m_RenderingPath = -1;
    else if (m_RenderingPath > 3)
        m_RenderingPath = 3;
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    if ((mode & 1) == 0 && IsAddedToManager())
    {
        GetCameraRegistry().RemoveCamera(this);
        GetCameraRegistry().AddCamera(this);
    }
    m_WorldToClipDirty = m_WorldToCameraDirty = m_ProjectionDirty = true;
    if (m_AspectImplicit)
        ResetAspect();
}

void Camera::RegisterWithManager()
{
    GetCameraRegistry().AddCamera(this);
    if (m_AspectImplicit)
        ResetAspect();
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // A negative display is as missing as one past the last.
    if (m_TargetDisplay < 0 || m_TargetDisplay >= PalvoGetDisplayCount())
        SetEnabled(false);
}

void Camera::UnregisterFromManager()
{
    GetCameraRegistry().RemoveCamera(this);
}

void Camera::CleanupBeforeDestroy()
{
    m_CommandBuffers->RemoveAll();
    if (RenderTexture* texture = GetTargetTexture())
        texture->Release();
    ClearIntermediateRenderers(0);
    RemoveCameraFromLODGroupManagers(this);
    Super::CleanupBeforeDestroy();
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    GetRenderLoopImageFilters(*m_RenderLoop)->AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    GetRenderLoopImageFilters(*m_RenderLoop)->RemoveImageFilter(filter);
}

// Deletes the owned renderers from startIndex on and keeps those before it; 0 clears the list. The
// size test means resize can only shrink: startIndex 5 with 3 entries changes nothing.
void Camera::ClearIntermediateRenderers(size_t startIndex)
{
    for (size_t i = startIndex; i < m_IntermediateRenderers.size(); ++i)
        delete m_IntermediateRenderers[i];
    if (startIndex < m_IntermediateRenderers.size())
        m_IntermediateRenderers.resize(startIndex);
}

// The projection, the combined matrix and the non-oblique copy all derive from the lens fields, so
// they go stale together. An explicit projection is unaffected, since its getter tests the
// implicit flag first.
void Camera::MarkProjectionDirty()
{
    m_ProjectionDirty = true;
    m_WorldToClipDirty = true;
    m_NonObliqueDirty = true;
}

// An explicit view matrix survives this: GetWorldToCameraMatrix rebuilds only while the view is
// implicit.
void Camera::MarkTransformDirty()
{
    m_WorldToCameraDirty = true;
    m_WorldToClipDirty = true;
}

void Camera::SetFov(float degrees)
{
    m_FieldOfView = degrees;
    m_FovImplicit = false;
    MarkProjectionDirty();
}

void Camera::SetNearClipPlane(float value)
{
    m_NearClip = value;
    MarkProjectionDirty();
}

void Camera::SetFarClipPlane(float value)
{
    m_FarClip = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    MarkProjectionDirty();
}

// Fixes the aspect: later viewport, target or screen changes leave it alone until ResetAspect
// makes it implicit again.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_AspectImplicit = false;
    MarkProjectionDirty();
}

void Camera::ResetAspect()
{
    // Uses the clamped pixel viewport, so the left half of a 1920 by 1080 screen gives 960 / 1080,
    // about 0.89. A zero height gives 1 rather than a division by zero.
    const Rectf r = GetScreenViewportRect();
    m_Aspect = r.height != 0.0f ? r.width / r.height : 1.0f;
    m_AspectImplicit = true;
    MarkProjectionDirty();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_AspectImplicit)
        ResetAspect();
}

// Picks the size from the target texture, then from the first colour surface unless it is a back
// buffer, then from the screen. Returns true for the first two cases; without a screen manager the
// size is 0 by 0.
bool Camera::TargetSize(float& width, float& height) const
{
    if (RenderTexture* texture = GetTargetTexture())
    {
        width = static_cast<float>(texture->GetDataWidth());
        height = static_cast<float>(texture->GetDataHeight());
        return true;
    }
    if (m_TargetColorSurfaces[0] != nullptr && m_TargetColorSurfaces[0]->backBuffer == 0)
    {
        width = static_cast<float>(m_TargetColorSurfaces[0]->width);
        height = static_cast<float>(m_TargetColorSurfaces[0]->height);
        return true;
    }
    // Display 0 is the screen; no other display exists.
    ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    return false;
}

Rectf Camera::GetScreenViewportRect() const
{
    float w = 0.0f, h = 0.0f;
    TargetSize(w, h);
    const Rectf& n = m_NormalizedViewPortRect;
    // A rect that runs past the edge loses the overhang: x 0.5 with width 1 on a 1920-wide target
    // gives x 960 and width 960.
    return ClampRect(Rectf(n.x * w, n.y * h, n.width * w, n.height * h), w, h);
}

void Camera::SetScreenViewportRect(const Rectf& pixels)
{
    float w = 0.0f, h = 0.0f;
    TargetSize(w, h);
    // A target without a size gives an empty rect, which IsValidToRender later refuses.
    if (w > 0.0f && h > 0.0f)
        m_NormalizedViewPortRect = Rectf(pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h);
    else
        m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_AspectImplicit)
        ResetAspect();
}

Rectf Camera::GetCameraPixelRect() const
{
    if (RenderTexture* texture = GetTargetTexture())
        return Rectf(0.0f, 0.0f, static_cast<float>(texture->GetDataWidth()), static_cast<float>(texture->GetDataHeight()));
    return GetScreenViewportRect();
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_WorldToCameraImplicit && m_WorldToCameraDirty)
    {
        // Camera space looks down negative Z while the transform's forward is positive Z, so a
        // point 5 units ahead ends up at z -5. The transform's scale is left out, and a camera
        // without a transform gets the flip alone.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Transform* t = FindCameraTransform(*this);
        if (t != nullptr)
        {
            const Matrix4x4f worldToLocal = t->GetUnscaledWorldToLocal();
            flip *= worldToLocal;
        }
        m_WorldToCamera = flip;
        m_WorldToCameraDirty = false;
    }
    return m_WorldToCamera;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCamera = matrix;
    m_WorldToCameraImplicit = false;
    m_WorldToClipDirty = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_WorldToCameraImplicit = true;
    m_WorldToCameraDirty = true;
    m_WorldToClipDirty = true;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral(GetWorldToCameraMatrix(), inverse);
    return inverse;
}

Matrix4x4f Camera::BuildImplicitProjection(float nearPlane, float farPlane) const
{
    Matrix4x4f m;
    // The orthographic size is half the view height: size 5 with aspect 2 spans -10 to 10 across
    // and -5 to 5 up.
    if (m_Orthographic)
        m.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize, nearPlane, farPlane);
    else
        m.SetPerspective(GetFov(), GetAspect(), nearPlane, farPlane);
    return m;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_ProjectionImplicit && m_ProjectionDirty)
    {
        m_Projection = BuildImplicitProjection(m_NearClip, m_FarClip);
        m_ProjectionDirty = false;
    }
    return m_Projection;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_ProjectionImplicit = false;
    m_WorldToClipDirty = true;
    // Zeros here mean the clip planes are not tilted, so the matrix also serves as the non-oblique
    // one. A tilted matrix leaves the previous non-oblique projection in place for
    // CalculateProjectionWithNear.
    if (matrix[2] == 0.0f && matrix[6] == 0.0f)
    {
        m_NonObliqueProjection = matrix;
        m_NonObliqueImplicit = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ProjectionImplicit = true;
    m_NonObliqueImplicit = true;
    MarkProjectionDirty();
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_WorldToClipDirty)
    {
        // Going through the getters refreshes both inputs first. A change to either must set
        // m_WorldToClipDirty, because a clean flag returns the cache without looking at them.
        m_WorldToClip = GetProjectionMatrix();
        m_WorldToClip *= GetWorldToCameraMatrix();
        m_WorldToClipDirty = false;
    }
    return m_WorldToClip;
}

// For an explicit matrix, recovers the near distance from its third and fourth rows. With near 1
// and far 3 a perspective matrix has m[10] = -2, m[11] = -1, m[14] = -3 and m[15] = 0, which gives
// 3 / 3 = 1. Off-centre, sheared or tilted matrices fall back to the field.
float Camera::GetProjectionNear() const
{
    if (m_ProjectionImplicit)
        return m_NearClip;
    const Matrix4x4f& m = m_Projection;
    if (m[4] != 0.0f || m[8] != 0.0f || m[1] != 0.0f || m[9] != 0.0f || m[2] != 0.0f || m[6] != 0.0f)
        return m_NearClip;
    const Vector3f r2(m[2], m[6], m[10]), r3(m[3], m[7], m[11]);
    return -(m[15] + m[14]) / Magnitude(r3 + r2);
}

float Camera::GetProjectionFar() const
{
    if (m_ProjectionImplicit)
        return m_FarClip;
    const Matrix4x4f& m = m_Projection;
    if (m[4] != 0.0f || m[8] != 0.0f || m[1] != 0.0f || m[9] != 0.0f || m[2] != 0.0f || m[6] != 0.0f)
        return m_FarClip;
    // Subtracting the rows picks the far plane where adding them picks the near one: near 1 and
    // far 3 give 3 / |-1 + 2| = 3.
    const Vector3f r2(m[2], m[6], m[10]), r3(m[3], m[7], m[11]);
    return (m[15] - m[14]) / Magnitude(r3 - r2);
}

Matrix4x4f Camera::CalculateProjectionWithNear(float nearPlane) const
{
    if (m_NonObliqueImplicit)
    {
        if (m_NonObliqueDirty)
        {
            m_NonObliqueProjection = BuildImplicitProjection(m_NearClip, m_FarClip);
            m_NonObliqueDirty = false;
        }
        return BuildImplicitProjection(nearPlane, m_FarClip);
    }
    const Matrix4x4f& m = m_NonObliqueProjection;
    // Scaling the edges with the near distance keeps the view angles. With m_NearClip 0.3,
    // nearPlane 0.6, m[0] = 1 and m[8] = 0, left goes from -0.3 to -0.6.
    const float s = nearPlane / m_NearClip;
    const float left = m_NearClip * (m[8] - 1.0f) / m[0];
    const float right = m_NearClip * (m[8] + 1.0f) / m[0];
    const float bottom = m_NearClip * (m[9] - 1.0f) / m[5];
    const float top = m_NearClip * (m[9] + 1.0f) / m[5];
    Matrix4x4f result;
    result.SetFrustum(left * s, right * s, bottom * s, top * s, nearPlane, m_FarClip);
    return result;
}

Matrix4x4f Camera::CalculateProjection(float nearPlane, float farPlane) const
{
    return BuildImplicitProjection(nearPlane, farPlane);
}

CameraMatrixState Camera::SaveMatrixState() const
{
    return CameraMatrixState{m_WorldToCamera, m_Projection, m_NonObliqueProjection, m_WorldToCameraImplicit, m_ProjectionImplicit, m_NonObliqueImplicit};
}

void Camera::RestoreMatrixState(const CameraMatrixState& state)
{
    m_WorldToCamera = state.worldToCamera;
    m_Projection = state.projection;
    m_NonObliqueProjection = state.nonObliqueProjection;
    m_WorldToCameraImplicit = state.worldToCameraImplicit;
    m_ProjectionImplicit = state.projectionImplicit;
    m_NonObliqueImplicit = state.nonObliqueImplicit;
    // Implicit matrices are rebuilt on the next read, explicit ones are returned as restored, and
    // the combined matrix, which is not part of the state, is recomputed.
    m_WorldToCameraDirty = m_ProjectionDirty = m_WorldToClipDirty = m_NonObliqueDirty = true;
}

void Camera::SetStereoProjectionMatrices(const Matrix4x4f& left, const Matrix4x4f& right)
{
    m_StereoProjection[0] = left;
    m_StereoProjection[1] = right;
    m_StereoProjectionsImplicit = false;
}

Vector3f Camera::GetPosition() const
{
    Transform* t = FindCameraTransform(*this);
    return t != nullptr ? t->GetWorldPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

CameraMatrices Camera::GetMatrices() const
{
    return CameraMatrices{GetWorldToCameraMatrix(), GetProjectionMatrix(), GetPosition()};
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok) const
{
    Vector3f out;
    const bool done = ProjectPointToViewport(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), GetScreenViewportRect(), out);
    if (ok != nullptr)
        *ok = done;
    return out;
}

// x and y are pixels and z is a distance in front of the camera, as ScreenPointToRay relies on. ok
// is optional and reports whether the conversion worked.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, bool* ok) const
{
    Matrix4x4f clipToWorld;
    Matrix4x4f::InvertGeneral(GetWorldToClipMatrix(), clipToWorld);
    Vector3f out;
    const bool done = UnprojectPointFromViewport(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), clipToWorld, GetScreenViewportRect(), out);
    if (ok != nullptr)
        *ok = done;
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf r = GetScreenViewportRect();
    // Relative to the clamped viewport: x 150 in a viewport starting at 100 and 200 wide gives
    // 0.25. Depth passes through.
    return Vector3f((point.x - r.x) / r.width, (point.y - r.y) / r.height, point.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    const Rectf r = GetScreenViewportRect();
    return ScreenToWorldPoint(Vector3f(r.x + point.x * r.width, r.y + point.y * r.height, point.z));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral(GetProjectionMatrix(), inverse);
    const Vector3f ndc(2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f, 2.0f * ((point.z - m_NearClip) / m_FarClip) - 1.0f);
    // This is the fourth row of the inverse applied to the point, needed for the perspective
    // divide. Near zero the divide is skipped and the point is put on the view axis; the returned
    // z is the input depth either way.
    const float w = inverse[3] * ndc.x + inverse[7] * ndc.y + inverse[11] * ndc.z + inverse[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, point.z);
    const Vector3f p = inverse.MultiplyPoint3(ndc);
    return Vector3f(p.x / w, p.y / w, point.z);
}

CameraRay Camera::ScreenPointToRay(float x, float y) const
{
    bool ok = false;
    // The ray starts on the near plane. If the point cannot be unprojected, the ray falls back to
    // the camera position and world +Z.
    const Vector3f origin = ScreenToWorldPoint(Vector3f(x, y, m_NearClip), &ok);
    if (!ok)
        return CameraRay{GetPosition(), Vector3f(0.0f, 0.0f, 1.0f)};
    // Orthographic rays are parallel, so one view direction serves for every pixel; the minus sign
    // turns the camera's Z axis, which points backwards, to face forwards.
    if (m_Orthographic)
        return CameraRay{origin, Normalize(-GetCameraToWorldMatrix().GetAxisZ())};
    const Vector3f far = ScreenToWorldPoint(Vector3f(x, y, m_NearClip + 1000.0f), &ok);
    if (!ok)
        return CameraRay{GetPosition(), Vector3f(0.0f, 0.0f, 1.0f)};
    return CameraRay{origin, Normalize(far - origin)};
}

bool Camera::HasNonFiniteValues() const
{
    if (!std::isfinite(m_NearClip) || !std::isfinite(m_FarClip) || !std::isfinite(m_FieldOfView) || !std::isfinite(m_OrthographicSize) ||
        !std::isfinite(m_Aspect) || !IsFinite(m_NormalizedViewPortRect))
        return true;
    // Only explicit matrices are tested, since implicit ones come from the lens fields tested
    // above and the transform tested below.
    if (!m_WorldToCameraImplicit && !IsFinite(m_WorldToCamera))
        return true;
    if (!m_ProjectionImplicit && !IsFinite(m_Projection))
        return true;
    Transform* t = FindCameraTransform(*this);
    return t != nullptr && !IsFinite(t->GetLocalToWorldMatrix());
}

bool Camera::IsValidToRender() const
{
    if (HasNonFiniteValues())
    {
        // The flag is not cleared here, so a bad camera logs once rather than on each check.
        if (!m_NonFiniteLogged)
        {
            m_NonFiniteLogged = true;
            ErrorStringObject("Camera has a value that is not a finite number and is not rendered.", GetInstanceID());
        }
        return false;
    }
    const Rectf& r = m_NormalizedViewPortRect;
    if (r.width <= 0.00001f || r.height <= 0.00001f)
        return false;
    if (r.x >= 1.0f || r.x + r.width <= 0.0f || r.y >= 1.0f || r.y + r.height <= 0.0f)
        return false;
    if (m_FarClip <= m_NearClip)
        return false;
    // The size and field of view may be negative, only not near zero; a perspective view also
    // needs a near plane above zero.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 0.000001f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
}

float Camera::GetShadowDistance() const
{
    return std::fmin(m_FarClip, GetCurrentShadowDistance());
}

int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == -1)
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetMobileRenderingPath() : 1;
    }
    // Paths 2 and 3 need device support, render to texture and a perspective projection without
    // tilted clip planes; otherwise path 1 is used. Other values are returned as they are.
    if (path != 2 && path != 3)
        return path;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const bool supported = path == 2 ? caps.hasPrePassRenderLoop : caps.hasDeferredShading;
    const Matrix4x4f& projection = GetProjectionMatrix();
    if (!supported || m_Orthographic || !caps.hasRenderToTexture || projection[2] != 0.0f || projection[6] != 0.0f)
        return 1;
    return path;
}

bool Camera::GetStereoEnabled() const
{
    // No stereo device is registered; only a stereoscopic screen renders in stereo.
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsStereoscopic();
}

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

// Null selects the device's back buffer surfaces; without a device both surfaces stay null.
void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (texture != nullptr)
    {
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
    }
    else if (GfxDevice* device = GetGfxDevicePtr())
    {
        color = device->GetBackBufferColorSurface();
        depth = device->GetBackBufferDepthSurface();
    }
    SetTargetBuffers(texture, 1, &color, depth, &texture);
}

void Camera::SetTargetBuffers(RenderTexture* texture, int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, RenderTexture* const* owners)
{
    count = count < 0 ? 0 : (count > kMaxColorSurfaces ? kMaxColorSurfaces : count);
    const int32_t id = texture != nullptr ? texture->GetInstanceID() : 0;
    // Id 0 stands for no texture, which different surface sets can share, so only then do the
    // surfaces decide; a matching texture id alone ends the call.
    if (id == m_TargetTexture.GetInstanceID())
    {
        bool same = count == m_TargetColorSurfaceCount && depth == m_TargetDepthSurface;
        for (int i = 0; same && i < count; ++i)
            same = colors[i] == m_TargetColorSurfaces[i];
        if (texture != nullptr || same)
            return;
    }
    const bool wasScreen = m_TargetTexture.GetInstanceID() == 0 && m_TargetColorOwners[0] == nullptr;
    m_TargetTexture.SetInstanceID(id);
    for (int i = 0; i < kMaxColorSurfaces; ++i)
    {
        m_TargetColorSurfaces[i] = i < count ? colors[i] : nullptr;
        m_TargetColorOwners[i] = i < count ? owners[i] : nullptr;
    }
    m_TargetColorSurfaceCount = count;
    m_TargetDepthSurface = depth;
    if (m_AspectImplicit)
        ResetAspect();
    if (IsAddedToManager())
    {
        CameraRegistry& registry = GetCameraRegistry();
        const bool wasCurrent = registry.GetCurrentCamera() == this;
        // Done after the fields are updated, so the registry sees the new target. A current camera
        // that moves from the screen to a texture is made current again.
        registry.RemoveCamera(this);
        registry.AddCamera(this);
        if (wasCurrent && wasScreen && (texture != nullptr || m_TargetColorOwners[0] != nullptr))
            registry.SetCurrentCamera(this);
    }
}

void Camera::OnRenderTextureReleased(RenderSurfaceBase* surface, RenderTexture* texture, bool destroying)
{
    const bool isTarget = texture != nullptr && texture->GetInstanceID() == m_TargetTexture.GetInstanceID();
    // The texture is going away, so its surface pointers are dropped without touching the registry
    // or the target reference.
    if (isTarget && destroying)
    {
        m_TargetColorSurfaces[0] = nullptr;
        m_TargetDepthSurface = nullptr;
        m_TargetColorSurfaceCount = 1;
        return;
    }
    if (isTarget || (surface != nullptr && (surface == m_TargetColorSurfaces[0] || surface == m_TargetDepthSurface)))
    {
        // Moves the camera to the back buffer before reporting. The match by surface covers
        // targets set through SetTargetBuffers without a texture.
        SetTargetTexture(nullptr);
        ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", GetInstanceID());
    }
}

void Camera::OnScreenSizeChanged()
{
    // The counter rises on each call, even when an explicit aspect is kept across the resize.
    ++m_ScreenSizeChanges;
    if (m_AspectImplicit)
        ResetAspect();
}
