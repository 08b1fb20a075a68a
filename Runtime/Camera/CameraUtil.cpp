/*
 * Turns float rectangles into viewports and projections, maps points between world and pixels, and
 * derives the shader clip planes from the device matrices. The pixel-ortho helpers build on the
 * same rounding and the same orthographic matrix, so a rectangle gives matching viewport and
 * projection. The Load functions overwrite the device's projection and may overwrite its view; a
 * caller who needs the old ones puts a scope object around them. Half-texel shifts apply only when
 * the graphics caps ask for them and depend on the active colour surface, so the target must be
 * bound first.
 */
#include "Runtime/Camera/CameraUtil.h"

#include <cmath>
#include <cstdint>

#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"

namespace
{
// Truncation toward zero of a value known to be finite, held to the int range.
int32_t TruncateToInt(float v)
{
    // NaN has to be caught here: it fails both range tests below and would reach the cast, which
    // is undefined for it.
    if (!std::isfinite(v))
        return 0;
    // 2147483520 is the largest float below 2^31, so any float above it would overflow the cast.
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t RoundEdge(float v)
{
    // Truncation goes toward zero, so a negative value is first moved down by just under one. For
    // -0.6 the sum is -0.1, then about -1.1, which truncates to -1; without the step it would give
    // 0.
    float shifted = v + 0.5f;
    if (shifted < 0.0f)
        shifted -= 0.99999994f;
    return TruncateToInt(shifted);
}

// The far edge converts as an unsigned value: below zero it is zero.
int32_t FarEdge(float v)
{
    const float shifted = v + 0.5f;
    // Written as a negated test so that NaN also ends up as 0.
    if (!(shifted > 0.0f))
        return 0;
    return TruncateToInt(shifted);
}

bool IsBackBuffer(GfxDevice& device)
{
    RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(0);
    return surface != nullptr && surface->backBuffer != 0;
}

Vector4f Row(const Matrix4x4f& m, int row)
{
    // Matrices are stored column by column, so the elements of one row lie four apart.
    return Vector4f(m[row], m[row + 4], m[row + 8], m[row + 12]);
}

float DotRow(const Matrix4x4f& m, int row, const Vector3f& p)
{
    // Treats p as a point with w = 1, which adds the translation in element row + 12.
    return m[row] * p.x + m[row + 4] * p.y + m[row + 8] * p.z + m[row + 12];
}
}

RectInt RectfToRectInt(const Rectf& rect)
{
    // Edges are rounded separately and the size is their difference, so neighbours that share an
    // edge leave no gap or overlap: 0 to 10.4 and 10.4 to 20 become 0 to 10 and 10 to 20. The
    // subtraction runs in 64 bits because edges at opposite ends of the int range would overflow
    // 32.
    const int32_t x = RoundEdge(rect.x);
    const int32_t y = RoundEdge(rect.y);
    const int64_t width = static_cast<int64_t>(FarEdge(rect.x + rect.width)) - x;
    const int64_t height = static_cast<int64_t>(FarEdge(rect.y + rect.height)) - y;
    return RectInt{x, y, static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

void SetViewportFromRect(const Rectf& rect)
{
    GetGfxDevice().SetViewport(RectfToRectInt(rect));
}

Matrix4x4f MakeOrthoForRect(const Rectf& rect)
{
    Matrix4x4f m;
    m.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return m;
}

Matrix4x4f OrthoMatrixFromRect(const Rectf& rect)
{
    return MakeOrthoForRect(rect);
}

void SetGUIViewport(const Rectf& rect)
{
    SetViewportFromRect(rect);
}

void ApplyHalfTexelOffsetForActiveSurface(GfxDevice& device, Matrix4x4f& projection)
{
    ApplyHalfTexelOffset(false, projection, IsBackBuffer(device));
}

void ApplyHalfTexelOffset(bool flip, Matrix4x4f& projection, bool backBuffer)
{
    if (!GetGraphicsCaps().needsHalfTexelOffset)
        return;
    const float dx = 0.5f;
    float dy = backBuffer ? -0.5f : 0.5f;
    if (flip)
        dy = -dy;
    // Element (0, 0) scales one unit into clip space, so half of it is a shift of half a unit.
    // That is half a pixel only if the projection counts in pixels: for a width of 200 the scale
    // is 0.01 and the shift 0.005, half of one pixel's 0.01.
    projection.Get(0, 3) -= dx * projection.Get(0, 0);
    projection.Get(1, 3) -= dy * projection.Get(1, 1);
}

void LoadPixelOrthoMatrix(const Rectf& rect, GfxDevice& device, bool loadIdentityView, bool flip)
{
    Matrix4x4f m = MakeOrthoForRect(rect);
    ApplyHalfTexelOffset(flip, m, IsBackBuffer(device));
    device.SetProjectionMatrix(m);
    if (loadIdentityView)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
    }
}

void LoadFullScreenOrthoMatrix(bool noOffset, GfxDevice& device, float nearPlane, float farPlane)
{
    float dx = 0.0f;
    float dy = 0.0f;
    if (GetGraphicsCaps().needsHalfTexelOffset && !noOffset)
    {
        // This projection spans 0 to 1, not pixels, so half a pixel is 0.5 / size, and the
        // viewport must be set before the call. A zero size gives no shift instead of a division
        // by zero.
        const RectInt viewport = device.GetViewport();
        dx = viewport.width != 0 ? 0.5f / static_cast<float>(viewport.width) : 0.0f;
        dy = viewport.height != 0 ? 0.5f / static_cast<float>(viewport.height) : 0.0f;
        if (IsBackBuffer(device))
            dy = -dy;
    }
    Matrix4x4f m;
    m.SetOrtho(dx, dx + 1.0f, dy, dy + 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(m);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
}

void LoadScreenPixelOrtho()
{
    ScreenManager& screen = GetScreenManager();
    const Rectf rect(0.0f, 0.0f, static_cast<float>(screen.GetWidth()), static_cast<float>(screen.GetHeight()));
    SetViewportFromRect(rect);
    LoadPixelOrthoMatrix(rect, GetGfxDevice(), true, false);
}

bool ProjectPointToViewport(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Rectf& viewport, Vector3f& out)
{
    // A w near zero means the point lies on the camera plane, where the divide has no usable
    // result.
    const float w = DotRow(worldToClip, 3, p);
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    // Maps -1..1 to the viewport: with x 0 and width 800, a value of 0.5 gives 1.5 * 800 * 0.5 =
    // 600.
    out.x = viewport.x + (DotRow(worldToClip, 0, p) / w + 1.0f) * viewport.width * 0.5f;
    out.y = viewport.y + (DotRow(worldToClip, 1, p) / w + 1.0f) * viewport.height * 0.5f;
    // The camera looks along its negative z axis, hence the minus sign. Points behind the camera
    // give a negative distance and still return true, so callers must check the sign themselves.
    out.z = -Dot(p - cameraToWorld.GetPosition(), cameraToWorld.GetAxisZ());
    return true;
}

bool UnprojectPointFromViewport(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Matrix4x4f& clipToWorld, const Rectf& viewport, Vector3f& out)
{
    (void)worldToClip;
    // Depth 0.95 only picks some point on the pixel's ray; the wanted distance is applied
    // afterwards. The result must not share storage with p, since p.z is read after out has been
    // cleared.
    const Vector3f ndc((p.x - viewport.x) * 2.0f / viewport.width - 1.0f, (p.y - viewport.y) * 2.0f / viewport.height - 1.0f, 0.95f);
    const float w = DotRow(clipToWorld, 3, ndc);
    out = Vector3f(0.0f, 0.0f, 0.0f);
    if (std::fabs(w) <= 1e-7f)
        return false;
    const Vector3f q = Vector3f(DotRow(clipToWorld, 0, ndc), DotRow(clipToWorld, 1, ndc), DotRow(clipToWorld, 2, ndc)) / w;
    const Vector3f eye = cameraToWorld.GetPosition();
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    const float s = Dot(q - eye, forward);
    if (std::fabs(s) < 1e-6f)
        return false;
    // A last row of 0, 0, 0, 1 means there is no perspective and all rays run parallel, so q
    // slides along forward. Otherwise the rays meet at the eye and the offset is scaled. With q at
    // distance 19 and p.z = 10, the first case moves it by -9 and the second scales by 10 / 19.
    if (clipToWorld[3] == 0.0f && clipToWorld[7] == 0.0f && clipToWorld[11] == 0.0f && clipToWorld[15] == 1.0f)
        out = q + forward * (p.z - s);
    else
        out = eye + (q - eye) * (p.z / s);
    return true;
}

void ExtractFrustumPlanes(const Matrix4x4f& m, Plane planes[6])
{
    // A point is inside when -w <= x <= w, and likewise for y and z. Each inequality becomes row 3
    // plus or minus another row, so the normals point into the frustum.
    const Vector4f r0 = Row(m, 0), r1 = Row(m, 1), r2 = Row(m, 2), r3 = Row(m, 3);
    const Vector4f sums[6] = {
        Vector4f(r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w),
        Vector4f(r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w),
        Vector4f(r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w),
        Vector4f(r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w),
        Vector4f(r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w),
        Vector4f(r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w),
    };
    for (int i = 0; i < 6; ++i)
    {
        const Vector3f n(sums[i].x, sums[i].y, sums[i].z);
        // Dividing the distance by the same length keeps the plane in place and makes plane tests
        // yield real distances.
        const float inverseLength = 1.0f / Magnitude(n);
        planes[i].normal = n * inverseLength;
        planes[i].distance = sums[i].w * inverseLength;
    }
}

void UpdateDeviceClipPlanes(GfxDevice& device)
{
    static int first = -1;
    // The index is looked up once and kept; while it stays negative, later calls try again. The
    // six planes are written to consecutive slots from there.
    if (first < 0 && !FindBuiltinVectorParam("palvo_CameraWorldClipPlanes0", &first))
        return;
    Matrix4x4f viewProjection = device.GetDeviceProjectionMatrix();
    viewProjection *= device.GetViewMatrix();
    Plane planes[6];
    ExtractFrustumPlanes(viewProjection, planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
        values.GetVector(first + i) = Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance);
}

GfxDeviceMatricesScope::GfxDeviceMatricesScope(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_World(device.GetWorldMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

GfxDeviceMatricesScope::~GfxDeviceMatricesScope()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    // The planes are computed from the device's current matrices, so this has to follow the
    // restoring calls.
    UpdateDeviceClipPlanes(m_Device);
}

// Does not save the world matrix, so changes made to it inside the scope remain afterwards.
GfxDeviceViewProjectionScope::GfxDeviceViewProjectionScope(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

GfxDeviceViewProjectionScope::~GfxDeviceViewProjectionScope()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    UpdateDeviceClipPlanes(m_Device);
}
