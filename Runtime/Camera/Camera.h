#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BitField.h"

class RenderTexture;
class Texture;
class IntermediateRenderer;
class Shader;
class CommandBufferEventLists;
struct ImageFilter;
struct CameraShadowCache;
struct GlobalShaderState;
struct RenderLoop;
struct CullResults;
struct CullRequest;
struct CullingParameters;
struct Plane;
struct RendererCullList;
typedef uint32_t (*CullingCallbackFunction)(void* userData, const RendererCullList& list, int32_t* indices, uint32_t count);

// Where the camera is and how it projects, as the shadow code takes it.
struct CameraMatrices
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
};

// The matrices a temporary change saves and restores, with their implicit flags.
struct CameraMatrixState
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f nonObliqueProjection;
    bool worldToCameraImplicit;
    bool projectionImplicit;
    bool nonObliqueImplicit;
};

// Render flags of Camera::Render, SetupRender and DoRender.
enum CameraRenderFlags : uint32_t
{
    kRenderFlagExplicit = 1,  // run the after-steps even for a disabled camera
    kRenderFlagSetupTarget = 2,  // set up the target and viewport
    kRenderFlagPrepareImageFilters = 4,
    kRenderFlagDontSaveState = 8,  // explicit render: no save and restore of the render state
    kRenderFlagUseLastFilterTarget = 16,
    kRenderFlagReplacement = 32,  // no scripts' render notifications, no GUI layer
    kRenderFlagKeepIntermediateRenderers = 64,
    kRenderFlagDontCopyTarget = 128,
};

// The render state an explicit render leaves as it found it.
struct SavedRenderState
{
    RectInt viewport;
    int32_t activeTexture = 0;
    bool sRGBWrite = false;
    int32_t currentCamera = 0;
    Matrix4x4f view;
    Matrix4x4f world;
    Matrix4x4f projection;
    bool hasDepthTexture = false;
    bool hasDepthNormalsTexture = false;
    int32_t depthTexture = 0;
    int32_t depthNormalsTexture = 0;

    void Save(const GlobalShaderState& state);
    void Restore(GlobalShaderState& state) const;
};

// A ray from an origin along a direction.
struct CameraRay
{
    Vector3f origin;
    Vector3f direction;
};

// The component that turns the scene into an image: view settings, the matrices derived from
// them and its transform, point conversions, and the per-camera rendering resources.
class Camera : public Behaviour
{
    PALVO_DECLARE_CLASS(Camera, Behaviour, 20)
    PALVO_DECLARE_TRANSFERS()

public:
    enum ClearFlags
    {
        kClearSkybox = 1,
        kClearSolidColor = 2,
        kClearDepthOnly = 3,
        kClearNothing = 4,
    };
    static constexpr int kMaxColorSurfaces = 8;

    Camera(int32_t memoryLabel, ObjectCreationMode mode);
    ~Camera() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // View settings.
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float degrees);
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetNearClipPlane(float value);
    void SetFarClipPlane(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    int GetClearFlags() const { return static_cast<int>(m_ClearFlags); }
    void SetClearFlags(int flags) { m_ClearFlags = static_cast<uint32_t>(flags); }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    int GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int display) { m_TargetDisplay = display; }
    int GetTargetEye() const { return m_TargetEye; }
    bool GetUsesHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool value) { m_OcclusionCulling = value; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    bool GetStereoEnabled() const;

    // Culling distances per layer (0 = the far plane) and whether they are radii.
    float GetLayerCullDistance(int layer) const { return m_LayerCullDistances[layer]; }
    void SetLayerCullDistance(int layer, float distance) { m_LayerCullDistances[layer] = distance; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool value) { m_LayerCullSpherical = value; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    int GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    int GetStereoDeviceMode() const { return m_StereoDeviceMode; }

    // Viewport in target pixels, clipped to the target.
    Rectf GetScreenViewportRect() const;
    RectInt GetScreenViewportRectInt() const { return RectfToRectInt(GetScreenViewportRect()); }
    void SetScreenViewportRect(const Rectf& pixels);
    // The pixel rectangle rendered to: the whole target texture, else the screen viewport.
    Rectf GetCameraPixelRect() const;

    // Matrices.
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    const Matrix4x4f& GetWorldToClipMatrix() const;
    bool IsProjectionImplicit() const { return m_ProjectionImplicit; }
    bool IsWorldToCameraImplicit() const { return m_WorldToCameraImplicit; }
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    Matrix4x4f CalculateProjectionWithNear(float nearPlane) const;
    Matrix4x4f CalculateProjection(float nearPlane, float farPlane) const;
    CameraMatrixState SaveMatrixState() const;
    void RestoreMatrixState(const CameraMatrixState& state);
    void SetStereoProjectionMatrices(const Matrix4x4f& left, const Matrix4x4f& right);
    Vector3f GetPosition() const;
    CameraMatrices GetMatrices() const;
    // The transform moved: the view matrices are taken again.
    void MarkTransformDirty();

    // Points: pixel coordinates with the origin at the target's lower left.
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point, bool* ok = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    CameraRay ScreenPointToRay(float x, float y) const;

    // False for degenerate viewports or clip ranges, and for any value that is not finite
    // (logged once per camera).
    bool IsValidToRender() const;
    bool GetIsRendering() const { return m_IsRendering; }
    bool GetIsCulling() const { return m_IsCulling; }
    float GetShadowDistance() const;
    // The path the camera renders with: its own, else the player settings'; forward (1) when the
    // device or the projection cannot have the asked one.
    int CalculateRenderingPath() const;

    // Target.
    RenderTexture* GetTargetTexture() const;
    int32_t GetTargetTextureID() const { return m_TargetTexture.GetInstanceID(); }
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetBuffers(RenderTexture* texture, int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, RenderTexture* const* owners);
    RenderSurfaceBase* GetTargetColorSurface(int index) const { return m_TargetColorSurfaces[index]; }
    RenderSurfaceBase* GetTargetDepthSurface() const { return m_TargetDepthSurface; }
    int GetTargetColorSurfaceCount() const { return m_TargetColorSurfaceCount; }
    void OnRenderTextureReleased(RenderSurfaceBase* surface, RenderTexture* texture, bool destroying);
    void OnScreenSizeChanged();
    // How many screen size changes the camera has heard of.
    int GetScreenSizeChangeCount() const { return m_ScreenSizeChanges; }

    // Culling (the renderer scene's side lives beside the scene).
    void Cull(CullResults& results);
    void CustomCull(const CullRequest& request, CullResults& results);
    // Culls for a render asked for by a script: also when disabled, with an optional replacement
    // shader and tag.
    void CullForStandaloneRender(int32_t replacementShaderID, const std::string& replacementTag, CullResults& results);
    void CalculateCullingParameters(CullingParameters& parameters) const;
    void CalculateCullingPlanes(const Matrix4x4f& worldToClip, Plane planes[6], float& farBase, bool force, float farDistance) const;

    // Rendering.
    typedef void (*CustomRenderFunction)(Camera& camera, RenderLoop& loop, CullResults& results, uint32_t flags);
    void Render(CullResults& results, GlobalShaderState& state, const CameraMatrices* matrices, uint32_t flags);
    void RenderWithCullResults(CullResults& results, GlobalShaderState& state, uint32_t flags) { Render(results, state, nullptr, flags); }
    // The render a script asks for: culled here, drawn also when disabled; the render state is
    // given back afterwards unless flags has kRenderFlagDontSaveState.
    void StandaloneRender(uint32_t flags, Shader* replacement, const std::string& replacementTag);
    void DoRender(CullResults& results, CustomRenderFunction custom, uint32_t flags);
    // The scene from the camera's position into the faces of the mask (bit i for face i: +X, -X,
    // +Y, -Y, +Z, -Z) of a readable ARGB32 or RGB24 cubemap or a cube render texture; the
    // callback and its data reach each face's culling. False, with an error for a texture that
    // cannot take it, or silently without cube render textures. The camera is as it was after.
    bool RenderToCubemap(Texture* texture, int faceMask, CullingCallbackFunction callback, void* userData);
    void SetupRender(GlobalShaderState& state, const CameraMatrices& matrices, uint32_t flags);
    void SetupRender(GlobalShaderState& state, uint32_t flags) { SetupRender(state, GetMatrices(), flags); }
    void SetupShaderGlobals(GlobalShaderState& state, const CameraMatrices& matrices);
    // Clears the render rectangle as the clear flags say (only colour with colorOnly).
    void Clear(bool colorOnly);
    void RenderSkybox();
    void StereoRender(uint32_t flags);
    bool CalculateUsingHDR() const;
    bool GetUsingHDR() const { return m_UsingHDR; }
    bool NeedsIntermediateTarget() const;
    bool RendersDirectlyToBackBuffer(bool intermediate) const;
    int GetImageFilterAntiAliasing() const;
    bool ShadowsUseDepthTexture() const;
    // 2: the current target; others: the render loop's built-in textures (1 the active one).
    RenderTexture* GetBuiltinRenderTexture(int index) const;
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    // The pixel viewport within a target texture, the whole of an intermediate target.
    Rectf GetRenderRectangle() const;
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    void SetOpaqueSortMode(int mode) { m_OpaqueSortMode = mode; }
    // The deferred loop clears the stencil after its lights when set.
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    // Resources.
    RenderLoop* GetRenderLoop() const { return m_RenderLoop; }
    CameraShadowCache* GetShadowCache() const { return m_ShadowCache; }
    CommandBufferEventLists& GetCommandBuffers() const { return *m_CommandBuffers; }
    // The image filters of the scripts beside the camera, kept in its render loop.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    std::vector<IntermediateRenderer*>& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers(size_t startIndex = 0);
    int32_t GetReplacementShaderID() const { return m_ReplacementShader.GetInstanceID(); }
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }

private:
    void UpdateDepthTextures(const CullResults& results, GlobalShaderState& state);
    void RenderDepthTexture(const CullResults& results, GlobalShaderState& state);
    void RenderDepthNormalsTexture(const CullResults& results, GlobalShaderState& state);
    void SetActiveTarget();
    void RenderFlaresAndRenderObjects();
    void RenderGUILayer();
    void CleanupAfterRender(const CullResults* results);
    bool HasNonFiniteValues() const;
    void MarkProjectionDirty();
    Matrix4x4f BuildImplicitProjection(float nearPlane, float farPlane) const;
    bool TargetSize(float& width, float& height) const;

    // Serialized.
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    BitField m_CullingMask;
    int32_t m_RenderingPath;
    PPtr<RenderTexture> m_TargetTexture;
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    bool m_HDR;
    bool m_OcclusionCulling;
    float m_StereoConvergence;
    float m_StereoSeparation;
    bool m_StereoMirrorMode;

    // Derived; rebuilt lazily.
    mutable Matrix4x4f m_WorldToCamera;
    mutable Matrix4x4f m_Projection;
    mutable Matrix4x4f m_WorldToClip;
    mutable Matrix4x4f m_NonObliqueProjection;
    Matrix4x4f m_StereoView[2];
    Matrix4x4f m_StereoProjection[2];
    mutable bool m_WorldToCameraDirty = true;
    mutable bool m_ProjectionDirty = true;
    mutable bool m_WorldToClipDirty = true;
    mutable bool m_NonObliqueDirty = true;
    bool m_WorldToCameraImplicit = true;
    bool m_ProjectionImplicit = true;
    bool m_NonObliqueImplicit = true;
    bool m_StereoViewsImplicit = true;
    bool m_StereoProjectionsImplicit = true;
    bool m_AspectImplicit = true;
    bool m_FovImplicit = true;
    bool m_IsRendering = false;
    bool m_IsCulling = false;
    bool m_InsideStereoRender = false;
    bool m_UsingHDR = false;
    mutable bool m_NonFiniteLogged = false;
    int m_ScreenSizeChanges = 0;
    float m_Aspect = 1.0f;
    float m_LayerCullDistances[32] = {};
    bool m_LayerCullSpherical = false;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    int m_DepthTextureMode = 0;
    bool m_ClearStencilAfterLightingPass = false;
    int m_OpaqueSortMode = 0;
    int m_TransparencySortMode = 0;
    int m_StereoDeviceMode = 1;
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};

    RenderSurfaceBase* m_TargetColorSurfaces[kMaxColorSurfaces] = {};
    RenderTexture* m_TargetColorOwners[kMaxColorSurfaces] = {};
    int m_TargetColorSurfaceCount = 1;
    RenderSurfaceBase* m_TargetDepthSurface = nullptr;

    RenderTexture* m_CurrentTargetTexture = nullptr;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;

    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    CommandBufferEventLists* m_CommandBuffers;
    RenderLoop* m_RenderLoop;
    CameraShadowCache* m_ShadowCache;
    std::vector<IntermediateRenderer*> m_IntermediateRenderers;
};

// "Hidden/Camera-DepthNormalTexture" when found and supported.
Shader* GetDepthNormalsShader();
// Command buffers resolve built-in render textures through the current camera.
void InstallCameraBuiltinRenderTextures();

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", 0x800);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", 0x800);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 0x800);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask", 0x400001);
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}
