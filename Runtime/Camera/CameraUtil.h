#pragma once

// Placing pixels exactly: rounding rectangles to the pixel grid, pixel and full-screen
// orthographic projections, projecting points through a camera's matrices, frustum planes and
// the device's clip-plane built-ins, and scopes that restore the device's matrices.

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;
struct Plane;

// Each edge to the nearest pixel. A non-finite or out-of-range value rounds as 0 or the nearest
// representable edge instead of reaching an undefined conversion.
RectInt RectfToRectInt(const Rectf& rect);
void SetViewportFromRect(const Rectf& rect);
// Orthographic over the rectangle, near -1, far 100.
Matrix4x4f MakeOrthoForRect(const Rectf& rect);
void ApplyHalfTexelOffset(bool flip, Matrix4x4f& projection, bool backBuffer);
// Orthographic from (left, bottom) = (rect.x, rect.y) to (rect.x + width, rect.y + height), near
// -1, far 100; a negative height gives a projection whose y grows downward.
Matrix4x4f OrthoMatrixFromRect(const Rectf& rect);
// The device viewport from a float rect, each edge rounded to the pixel grid.
void SetGUIViewport(const Rectf& rect);
// The half-texel shift for the device's active colour surface.
void ApplyHalfTexelOffsetForActiveSurface(GfxDevice& device, Matrix4x4f& projection);
void LoadPixelOrthoMatrix(const Rectf& rect, GfxDevice& device, bool loadIdentityView, bool flip);
void LoadFullScreenOrthoMatrix(bool noOffset, GfxDevice& device, float nearPlane, float farPlane);
void LoadScreenPixelOrtho();

// Pixel position and view distance of a world point; false (and zero) on the camera plane.
bool ProjectPointToViewport(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Rectf& viewport, Vector3f& out);
// The world point at a pixel (x, y) and view distance z; false (and zero) when it cannot be
// un-projected.
bool UnprojectPointFromViewport(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Matrix4x4f& clipToWorld, const Rectf& viewport, Vector3f& out);

// Left, right, bottom, top, near, far; normalised.
void ExtractFrustumPlanes(const Matrix4x4f& matrix, Plane planes[6]);
// The world clip planes of the device's current view and projection, as built-in vectors.
void UpdateDeviceClipPlanes(GfxDevice& device);

template<class T>
T PassThroughArgument(T value)
{
    return value;
}

class GfxDeviceMatricesScope
{
public:
    explicit GfxDeviceMatricesScope(GfxDevice& device);
    ~GfxDeviceMatricesScope();
    GfxDeviceMatricesScope(const GfxDeviceMatricesScope&) = delete;
    GfxDeviceMatricesScope& operator=(const GfxDeviceMatricesScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_World;
    Matrix4x4f m_Projection;
};

class GfxDeviceViewProjectionScope
{
public:
    explicit GfxDeviceViewProjectionScope(GfxDevice& device);
    ~GfxDeviceViewProjectionScope();
    GfxDeviceViewProjectionScope(const GfxDeviceViewProjectionScope&) = delete;
    GfxDeviceViewProjectionScope& operator=(const GfxDeviceViewProjectionScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
