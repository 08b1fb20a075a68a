// A culled camera drawing its frame: script notifications, depth textures, the render loop,
// image filters and command-buffer events, the per-camera shader values, the clear and the
// skybox, and the explicit render scripts ask for.
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Lighting/LensFlare.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Lighting/ShadowSupport.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mesh/BillboardParameters.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Shaders/BuiltinTimeParams.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarPassState.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// Slots in the device's built-in parameter tables, and shader keyword indices. Vectors, matrices
// and keywords are numbered separately. The clip planes take six vector slots in a row, 88 to 93.
enum
{
    kBuiltinVectorWorldSpaceCameraPos = 36,
    kBuiltinVectorScreenParams = 39,
    kBuiltinVectorZBufferParams = 40,
    kBuiltinVectorOrthoParams = 41,
    kBuiltinVectorClipPlanes0 = 88,
    kBuiltinMatrixWorldToCamera = 3,
    kBuiltinMatrixCameraToWorld = 4,
    kBuiltinMatrixCameraProjection = 15,
    kBuiltinMatrixCameraInvProjection = 16,
    kKeywordSoftParticles = 25,
    kKeywordHDR = 28,
};

constexpr int kCanvasCameraPlacementHook = 15;
constexpr int kCanvasWillRenderHook = 16;

const char kReentrantRenderWarning[] =
    "Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camera.CopyFrom) if you wish to do this.";

int GammaKeyword()
{
    return GetShaderKeywordIndex("PALVO_COLORSPACE_GAMMA");
}

int32_t PropertyName(const char* name)
{
    return FastPropertyName::FromString(name);
}

void FireCameraEvent(Camera& camera, int event)
{
    const ScriptingHooks* scripting = GetScriptingHooks();
    if (scripting != nullptr && scripting->fireCameraEvent != nullptr)
        scripting->fireCameraEvent(&camera, event);
}

void SendToGameObject(Camera& camera, const MessageIdentifier& message)
{
    if (Palvo::GameObject* go = camera.GetGameObjectPtr())
    {
        MessageData data;
        go->SendEngineMessage(message, data);
    }
}

// The sRGB curve up to 1, with its straight part near black, then a plain 2.2 power for brighter
// values: 0.5 gives about 0.214 and 2 gives about 4.59. A negative input takes the straight part
// and stays negative.
float GammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

// Null when there are no quality settings. The callers then act as if anti-aliasing were 0 and
// soft particles were off.
const QualitySetting* CurrentQuality()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrentPtr() : nullptr;
}

// Takes the pointer by reference and clears it even when the pool is gone, so releasing the same
// member twice does nothing the second time.
void ReleaseToPool(RenderTexture*& texture)
{
    if (texture != nullptr)
        if (TempBufferPool* pool = GetTempBufferPool())
            pool->ReleaseTempBuffer(texture);
    texture = nullptr;
}

Shader* ResolveShaderID(int32_t id)
{
    PPtr<Shader> reference;
    reference.SetInstanceID(id);
    return reference;
}

bool IsOpenGLFamily(int32_t renderer)
{
    return renderer == kRendererOpenGLES2 || renderer == kRendererOpenGLES3 || renderer == kRendererOpenGLCore;
}
}  // namespace

// Null when the shader is missing or the device cannot run it; RenderDepthNormalsTexture then
// draws nothing.
Shader* GetDepthNormalsShader()
{
    Shader* shader = ScriptMapper::FindShader("Hidden/Camera-DepthNormalTexture");
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

// --- Path, HDR, targets ---

bool Camera::CalculateUsingHDR() const
{
    if (!m_HDR)
        return false;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return false;
    const int format = device->GetDefaultHDRRTFormat();
    // The range check comes first because the format is used as an index into the capability
    // table.
    if (format < 0 || format >= GraphicsCapabilities::kRenderTextureFormatCount || !caps.supportsRenderTextureFormat[format])
        return false;
    const int path = CalculateRenderingPath();
    if (path == 3 && !caps.hdrWithRenderingPath3)
        return false;
    const QualitySetting* quality = CurrentQuality();
    const int antiAliasing = quality != nullptr ? quality->antiAliasing : 0;
    // Quality anti-aliasing rules HDR out except on the deferred paths, whose targets are not
    // multisampled. With antiAliasing 4, path 3 still gives HDR while a forward path does not.
    return antiAliasing == 0 || path == 2 || path == 3;
}

bool Camera::NeedsIntermediateTarget() const
{
    const int path = CalculateRenderingPath();
    if (path == 2 || path == 3)
        return true;
    const QualitySetting* quality = CurrentQuality();
    if (GetGraphicsCaps().hasMultisampleRenderTargets && quality != nullptr && quality->antiAliasing >= 2)
        return false;
    const ImageFilters* filters = FindCameraImageFilters(GetInstanceID());
    return filters != nullptr && !filters->IsEmpty();
}

int Camera::GetImageFilterAntiAliasing() const
{
    // The deferred paths draw their own buffers beside the target's depth: it cannot be multisampled.
    const int path = CalculateRenderingPath();
    if (path == 2 || path == 3)
        return 1;
    const QualitySetting* quality = CurrentQuality();
    const int antiAliasing = quality != nullptr ? quality->antiAliasing : 0;
    // A result of 1 means no multisampling. A quality value of 4 gives 4 on a device with
    // multisampled render targets and 1 on a device without them.
    return GetGraphicsCaps().hasMultisampleRenderTargets && antiAliasing >= 2 ? antiAliasing : 1;
}

bool Camera::RendersDirectlyToBackBuffer(bool intermediate) const
{
    if (intermediate || GetTargetTexture() != nullptr)
        return false;
    // A colour surface set on the camera counts as the screen only if it is a back-buffer surface.
    // SetActiveTarget may itself have stored the back buffer in this slot.
    if (m_TargetColorSurfaces[0] != nullptr && m_TargetColorSurfaces[0]->backBuffer == 0)
        return false;
    const QualitySetting* quality = CurrentQuality();
    if (GetGraphicsCaps().hasMultisampleRenderTargets && quality != nullptr && quality->antiAliasing >= 2)
        return true;
    // A camera that keeps the colour already present has to draw over the back buffer itself,
    // because a separate texture would not hold that picture.
    return m_ClearFlags == kClearDepthOnly || m_ClearFlags == kClearNothing;
}

bool Camera::ShadowsUseDepthTexture() const
{
    // Shadows the device and the quality level allow, a shadow distance and a projection that is
    // not oblique.
    const Matrix4x4f& projection = GetProjectionMatrix();
    // Matrices are stored by column, so elements 2 and 6 are the x and y terms of the depth row.
    // An ordinary projection has zeros there; an oblique near plane puts values in them.
    return GetShadowsEnabled(true) && GetShadowDistance() > 0.0f && projection[2] == 0.0f && projection[6] == 0.0f;
}

Rectf Camera::GetRenderRectangle() const
{
    // An intermediate texture is used whole, from its corner. In the camera's own target or on the
    // screen, the camera covers only its viewport.
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != GetTargetTexture())
        return Rectf(0.0f, 0.0f, static_cast<float>(m_CurrentTargetTexture->GetWidth()), static_cast<float>(m_CurrentTargetTexture->GetHeight()));
    return GetScreenViewportRect();
}

void Camera::SetActiveTarget()
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color0 = nullptr;
    // If the texture cannot be created, drawing falls back to the surfaces set on the camera, and
    // from there to the back buffer.
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture->Create())
    {
        RenderTexture::SetActive(m_CurrentTargetTexture, 0, -1, 0);
        color0 = m_CurrentTargetTexture->GetColorSurface();
    }
    else
    {
        // The back buffer is stored in the camera's first slot and so stays there for later calls.
        if (m_TargetColorSurfaces[0] == nullptr)
            m_TargetColorSurfaces[0] = device.GetBackBufferColorSurface();
        RenderSurfaceBase* depth = m_TargetDepthSurface != nullptr ? m_TargetDepthSurface : device.GetBackBufferDepthSurface();
        // A count of 0 means no surfaces were set, and the slot filled above still has to be
        // bound.
        const int count = m_TargetColorSurfaceCount < 1 ? 1 : m_TargetColorSurfaceCount;
        RenderTexture::SetRenderTargets(count, m_TargetColorSurfaces, depth, m_TargetColorOwners[0], 0, -1, 0);
        // Null when the first surface has no owning texture. GetRenderRectangle reads this member,
        // so it has to follow what was really bound.
        m_CurrentTargetTexture = m_TargetColorOwners[0];
        color0 = m_TargetColorSurfaces[0];
    }
    const bool backBuffer = color0 == nullptr || color0->backBuffer != 0;
    device.SetViewport(RectfToRectInt(backBuffer ? GetScreenViewportRect() : GetRenderRectangle()));
}

// --- Set-up ---

void Camera::SetupShaderGlobals(GlobalShaderState& state, const CameraMatrices& matrices)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const Vector3f& p = matrices.position;
    values.GetVector(kBuiltinVectorWorldSpaceCameraPos) = Vector4f(p.x, p.y, p.z, 0.0f);

    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    const float inverseFar = farPlane != 0.0f ? 1.0f / farPlane : 1.0f;
    // x is -1 when the device flips the projection, y and z are the near and far distances, and w
    // is 1 / far. A far distance of 0 gives 1 in w instead of a division by zero.
    values.GetVector(kBuiltinVectorProjectionParams) = Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane, inverseFar);

    const Rectf viewport = GetScreenViewportRect();
    // z and w hold 1 plus the size of one pixel: a 1920 by 1080 viewport gives about 1.00052 and
    // 1.00093.
    values.GetVector(kBuiltinVectorScreenParams) = Vector4f(viewport.width, viewport.height, 1.0f + 1.0f / viewport.width, 1.0f + 1.0f / viewport.height);

    const float r = nearPlane != 0.0f ? farPlane / nearPlane : farPlane;
    // Lets a shader turn a depth value d into linear depth as 1 / (x * d + y). With near 1 and far
    // 100 this is (-99, 100, -0.99, 1), so d = 0 gives 0.01 and d = 1 gives 1. z and w are x and y
    // divided by the far distance.
    values.GetVector(kBuiltinVectorZBufferParams) = Vector4f(1.0f - r, r, (1.0f - r) * inverseFar, r * inverseFar);

    const Matrix4x4f& projection = matrices.projection;
    // The bottom row of an orthographic projection is 0, 0, 0, 1, while a perspective one has a
    // non-zero z term there.
    const bool orthographic = projection[3] == 0.0f && projection[7] == 0.0f && projection[11] == 0.0f && projection[15] == 1.0f;
    values.GetVector(kBuiltinVectorOrthoParams) = Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, orthographic ? 1.0f : 0.0f);

    Matrix4x4f worldToCamera;
    // Shaders get a view matrix with z negated, unlike the one SetupRender gives the device. The
    // inverse below is made from the negated matrix, so the pair stays consistent.
    worldToCamera.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    worldToCamera *= matrices.worldToCamera;
    values.GetMatrix(kBuiltinMatrixWorldToCamera) = worldToCamera;
    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertAffine3D(worldToCamera, cameraToWorld);
    values.GetMatrix(kBuiltinMatrixCameraToWorld) = cameraToWorld;
    values.GetMatrix(kBuiltinMatrixCameraProjection) = projection;
    Matrix4x4f inverseProjection;
    // A perspective projection is not affine, so it needs the general inverse and not the cheaper
    // one used for the view.
    Matrix4x4f::InvertGeneral(projection, inverseProjection);
    values.GetMatrix(kBuiltinMatrixCameraInvProjection) = inverseProjection;

    // Built from the matrices held by the device, so the caller must set both there before this
    // method runs.
    Matrix4x4f viewProjection = device.GetProjectionMatrix();
    viewProjection *= device.GetViewMatrix();
    Plane planes[6];
    ExtractFrustumPlanes(viewProjection, planes);
    for (int i = 0; i < 6; ++i)
        values.GetVector(kBuiltinVectorClipPlanes0 + i) = Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance);

    Matrix4x4f reflection = worldToCamera;
    // Only directions go through this matrix, so the translation is cleared. The flip is
    // multiplied on the right and therefore negates y before the rotation applies.
    reflection[12] = reflection[13] = reflection[14] = 0.0f;
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    reflection *= flipY;
    state.properties.SetMatrix(PropertyName("_Reflection"), reflection);

    SetBuiltinTimeAndColorSpaceParams(-1.0f);
}

void Camera::SetupRender(GlobalShaderState& state, const CameraMatrices& matrices, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    // Stored on the camera because later steps need the same answer. Each keyword is set or
    // cleared explicitly, since the state is shared and the last camera's choice would otherwise
    // remain.
    m_UsingHDR = CalculateUsingHDR();
    if (m_UsingHDR)
        state.keywords.Enable(kKeywordHDR);
    else
        state.keywords.Disable(kKeywordHDR);
    if (GetActiveColorSpace() == 1)
        state.keywords.Disable(GammaKeyword());
    else
        state.keywords.Enable(GammaKeyword());

    const bool intermediate = NeedsIntermediateTarget();
    ImageFilters* filters = FindCameraImageFilters(GetInstanceID());
    // Prepare has to run before the first target is asked for below. The depth passes and
    // SavedRenderState::Restore call this method without the flag and leave the filters as they
    // are.
    if ((flags & kRenderFlagPrepareImageFilters) != 0 && filters != nullptr)
        filters->Prepare(intermediate, m_UsingHDR, GetImageFilterAntiAliasing());

    // Null stands for the surfaces set on the camera or the back buffer, which SetActiveTarget
    // resolves.
    m_CurrentTargetTexture = nullptr;
    if (!RendersDirectlyToBackBuffer(intermediate))
    {
        if ((flags & kRenderFlagUseLastFilterTarget) != 0)
            m_CurrentTargetTexture = filters != nullptr ? filters->GetLastTarget() : nullptr;
        else
        {
            RenderTexture* first = filters != nullptr ? filters->GetFirstTarget() : nullptr;
            RenderTexture* target = GetTargetTexture();
            // The filters' first texture starts without the target's picture. A camera that clears
            // only depth, or nothing, draws over that picture, so it is copied in first unless the
            // caller forbids it.
            if (first != nullptr && target != nullptr && (m_ClearFlags == kClearDepthOnly || m_ClearFlags == kClearNothing) &&
                (flags & kRenderFlagDontCopyTarget) == 0)
                Graphics::Blit(target, first);
            m_CurrentTargetTexture = first;
        }
        if (m_CurrentTargetTexture == nullptr)
            m_CurrentTargetTexture = GetTargetTexture();
    }
    // Without this flag only matrices, keywords and shader values change. The depth passes depend
    // on that, having already bound their own texture.
    if ((flags & kRenderFlagSetupTarget) != 0)
        SetActiveTarget();

    // Both matrices go to the device before SetupShaderGlobals, which reads them back to work out
    // the clip planes.
    device.SetProjectionMatrix(matrices.projection);
    device.SetViewMatrix(matrices.worldToCamera);
    SetupShaderGlobals(state, matrices);
    const QualitySetting* quality = CurrentQuality();
    SetBillboardShaderParameters(state.keywords, device.GetBuiltinParamValues(), quality != nullptr && quality->billboardsFaceCameraPosition,
                                 matrices.worldToCamera, matrices.position);
}

// --- Clear and skybox ---

void Camera::Clear(bool colorOnly)
{
    // Bit 1 is colour and the remaining bits, 6 together, are depth and stencil. An unknown clear
    // setting clears everything.
    uint32_t mask = 7;
    switch (m_ClearFlags)
    {
        case kClearSkybox:
        case kClearSolidColor: mask = 7; break;
        case kClearDepthOnly: mask = 6; break;
        case kClearNothing: mask = 0; break;
        default: mask = 7; break;
    }
    // For a depth-only camera this gives 6 & 1 = 0, so a colour-only clear does nothing at all.
    if (colorOnly)
        mask &= 1;
    if (mask == 0)
        return;
    ColorRGBAf color = m_BackGroundColor;
    // In linear colour space the stored background is converted before it is written; alpha is not
    // a colour and is passed through.
    if (GetActiveColorSpace() == 1)
        color = ColorRGBAf(GammaToLinear(color.r), GammaToLinear(color.g), GammaToLinear(color.b), color.a);
    GfxDevice& device = GetGfxDevice();
    // The scissor keeps the clear inside this camera's rectangle, so cameras sharing a target do
    // not wipe each other's part. It is switched off again for the drawing that follows.
    device.SetScissorRect(RectfToRectInt(GetRenderRectangle()));
    GraphicsHelper::Clear(mask, color, 1.0f, 0);
    device.DisableScissor();
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kClearSkybox)
        return;
    Material* material = GetSkyboxComponentMaterial();
    // Without a material neither skybox event runs, so command buffers attached to them are
    // skipped too.
    if (material == nullptr)
        return;
    GlobalShaderState& state = GetGlobalShaderState();
    m_CommandBuffers->Execute(kCameraEventBeforeSkybox, state);
    DrawSkybox(material, *this);
    m_CommandBuffers->Execute(kCameraEventAfterSkybox, state);
}

// --- Depth textures ---

void Camera::UpdateDepthTextures(const CullResults& results, GlobalShaderState& state)
{
    // Starts from off, because the keyword may be left over from another camera, and is enabled
    // below only where a depth texture is to be had.
    state.keywords.Disable(kKeywordSoftParticles);
    const QualitySetting* quality = CurrentQuality();
    const bool soft = quality != nullptr && quality->softParticles && !m_Orthographic;
    const int path = results.parameters.renderPath;
    const bool deferred = path == 2 || path == 3;
    if (soft && deferred)
        state.keywords.Enable(kKeywordSoftParticles);
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    // Bit 1 asks for the depth texture and bit 2 for the depth-normals texture. The steps below
    // add what rendering needs to what the camera requested.
    int mode = m_DepthTextureMode;
    if (!caps.hasDepthRenderTextures && deferred)
        mode |= 1;
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    // On the forward paths screen-space shadows read the depth texture, so a visible shadowed
    // directional light adds it even if no script asked. Renders with a replacement shader do not.
    if (!deferred && graphics != nullptr && graphics->m_ShaderSettings.useScreenSpaceShadows && results.replacementShaderID == 0)
    {
        const ActiveLights* lights = results.activeLights.get();
        if (lights != nullptr && lights->hasDirectionalShadows != 0 && ShadowsUseDepthTexture())
            mode |= 1;
    }
    // A requested mode of 3 on a deferred path becomes 0 when the device has depth render
    // textures, and 1 when it does not. The depth-normals pass is not drawn there in either case.
    if (deferred)
    {
        if (caps.hasDepthRenderTextures)
            mode &= ~1;
        mode &= ~2;
    }
    if (mode == 0 || !caps.supportsRenderTextureFormat[1] || !IsValidToRender() || !caps.hasRenderToTexture)
        return;
    // On a forward path soft particles need the depth texture, so without bit 1 they are drawn
    // with hard edges.
    if ((mode & 1) != 0 && soft)
        state.keywords.Enable(kKeywordSoftParticles);
    bool rendered = false;
    if ((mode & 1) != 0)
    {
        RenderDepthTexture(results, state);
        rendered = true;
    }
    if ((mode & 2) != 0)
    {
        RenderDepthNormalsTexture(results, state);
        rendered = true;
    }
    if (rendered && IsOpenGLFamily(GetCurrentRendererKind()))
        RenderTexture::SetActive(m_CurrentTargetTexture, 0, -1, 0);
}

void Camera::RenderDepthTexture(const CullResults& results, GlobalShaderState& state)
{
    // The old buffer goes back to the pool before the member is overwritten; otherwise the pool
    // would not get it back.
    ReleaseToPool(m_DepthTexture);
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(0, 0, 2, 1, 0, 1, 1) : nullptr;
    if (texture == nullptr)
        return;
    m_DepthTexture = texture;
    texture->SetName("Camera DepthTexture");
    texture->SetFilterMode(0);
    RenderTexture::SetActive(texture, 0, -1, 0);
    // Cleared to the farthest depth, so pixels that nothing covers read as background.
    GraphicsHelper::Clear(7, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    // Flags of 0 leave the texture bound above as the active target, while matrices and shader
    // values are set for this camera.
    SetupRender(state, GetMatrices(), 0);
    m_CommandBuffers->Execute(kCameraEventBeforeDepthTexture, state);
    ReplacementData replacement;
    // The shader is looked up by ID at this point. If it no longer resolves, the tag is dropped as
    // well and the pass runs without a replacement.
    replacement.shader = results.replacementShaderID != 0 ? ResolveShaderID(results.replacementShaderID) : nullptr;
    replacement.tag = replacement.shader != nullptr ? results.replacementTag : -1;
    RenderDepthPass(results.visibleNodes.data(), results.visibleNodes.size(), replacement, false, state);
    // Turns reversed winding off, in case a mirrored object left it on, before the command buffers
    // run.
    GetGfxDevice().SetNegativeScaleWinding(false);
    // One texture under two names. SavedRenderState puts back the first after an explicit render
    // but does not touch the second.
    state.properties.SetTexture(PropertyName("_CameraDepthTexture"), texture);
    state.properties.SetTexture(PropertyName("_LastCameraDepthTexture"), texture);
    m_CommandBuffers->Execute(kCameraEventAfterDepthTexture, state);
}

void Camera::RenderDepthNormalsTexture(const CullResults& results, GlobalShaderState& state)
{
    // Checked before anything is released or allocated, so an unsupported shader costs no buffer.
    Shader* shader = GetDepthNormalsShader();
    if (shader == nullptr)
        return;
    ReleaseToPool(m_DepthNormalsTexture);
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(0, 0, 1, 0, 0, 1, 1) : nullptr;
    if (texture == nullptr)
        return;
    m_DepthNormalsTexture = texture;
    texture->SetName("Camera DepthNormalsTexture");
    texture->SetFilterMode(0);
    RenderTexture::SetActive(texture, 0, -1, 0);
    GraphicsHelper::Clear(7, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    SetupRender(state, GetMatrices(), 0);
    m_CommandBuffers->Execute(kCameraEventBeforeDepthNormalsTexture, state);
    // Objects are matched to the shader's variants by their RenderType tag.
    RenderReplacementPass(results.visibleNodes.data(), results.visibleNodes.size(), shader, "RenderType", state);
    GetGfxDevice().SetNegativeScaleWinding(false);
    state.properties.SetTexture(PropertyName("_CameraDepthNormalsTexture"), texture);
    state.properties.SetTexture(PropertyName("_LastCameraDepthNormalsTexture"), texture);
    m_CommandBuffers->Execute(kCameraEventAfterDepthNormalsTexture, state);
}

// --- Rendering ---

void Camera::Render(CullResults& results, GlobalShaderState& state, const CameraMatrices* matrices, uint32_t flags)
{
    // Without a device (headless) cameras only cull.
    if (!IsValidToRender() || !results.valid || !IsGfxDevice())
        return;
    // A script called during this render could ask for the same camera again. The inner render
    // would replace the target and depth textures still in use here, so it is refused with a
    // warning.
    if (m_IsRendering)
    {
        WarningStringObject(kReentrantRenderWarning, GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_IsRendering = true;

    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Distance moved since the last render over the frame time: 0.5 units in 0.02 seconds gives
    // 25. A zero frame time gives zero velocity instead of a division by zero.
    m_Velocity = (position - m_LastPosition) * (delta > 0.0f ? 1.0f / delta : 0.0f);
    m_LastPosition = position;

    GetCameraRegistry().SetCurrentCamera(this);
    GetGlobalCallbacks().beforeCameraRender.Invoke(this);
    // Replacement renders skip both the message and the event here, and the matching pair in
    // DoRender.
    if ((flags & kRenderFlagReplacement) == 0)
    {
        SendToGameObject(*this, kOnPreRender);
        FireCameraEvent(*this, 1);
    }
    // Scripts may have moved the camera.
    const CameraMatrices own = matrices != nullptr ? *matrices : GetMatrices();
    // Comes before the main set-up because the depth passes call SetupRender themselves and bind
    // their own textures. The call after it brings back the state for the main picture.
    UpdateDepthTextures(results, state);
    SetupRender(state, own, flags | kRenderFlagPrepareImageFilters);
    DoRender(results, nullptr, flags);

    // A script may have disabled the camera during the calls above, and the remaining stages are
    // then skipped. An explicit render goes on regardless, since it may be made on a disabled
    // camera.
    const bool after = (flags & kRenderFlagExplicit) != 0 || GetEnabled();
    if (after)
    {
        if (results.replacementShaderID == 0)
            RenderFlaresAndRenderObjects();
        RenderLoop::RenderImageFilters(*m_RenderLoop, GetTargetTexture(), false);
    }
    // The filters are done, so from here the camera's own target is current again and
    // GetRenderRectangle returns its viewport.
    m_CurrentTargetTexture = GetTargetTexture();
    // The re-entry guard ends here: the GUI layer and the last command-buffer event run outside
    // it.
    m_IsRendering = false;
    if (after)
    {
        if ((flags & kRenderFlagReplacement) == 0)
            RenderGUILayer();
        m_CommandBuffers->Execute(kCameraEventAfterEverything, state);
        if (HasGIPerCameraHook())
            RunGIPerCameraHook(*this);
    }
    // Empties the results but does not delete them; the object still belongs to the caller.
    results.Clear();
    if ((flags & kRenderFlagKeepIntermediateRenderers) == 0)
        ClearIntermediateRenderers(0);
    CleanupAfterRender(&results);
}

void Camera::DoRender(CullResults& results, CustomRenderFunction custom, uint32_t flags)
{
    if (!IsValidToRender())
        return;
    // A custom function stands in for the render loop only. The notifications and device reset
    // below happen either way.
    if (custom != nullptr)
        custom(*this, *m_RenderLoop, results, flags);
    else
        DoRenderLoop(*m_RenderLoop, results.parameters.renderPath, results, m_ShadowCache);
    if ((flags & kRenderFlagReplacement) == 0)
    {
        SendToGameObject(*this, kOnPostRender);
        FireCameraEvent(*this, 2);
    }
    // No global-illumination subsystem registers a per-camera step.
    GfxDevice& device = GetGfxDevice();
    device.SetNegativeScaleWinding(false);
    Shader::UpdatePendingShaders();
}

void Camera::RenderFlaresAndRenderObjects()
{
    Palvo::GameObject* go = GetGameObjectPtr();
    const Behaviour* layer = go != nullptr ? static_cast<const Behaviour*>(go->FindComponentOfExactClass(FlareLayer::kClassID)) : nullptr;
    // Flares need an enabled flare layer on the same game object, while the render-object
    // callbacks below run without one.
    if (layer != nullptr && layer->GetEnabled())
        GetFlareManager().RenderFlares();
    GetCameraRegistry().InvokeOnRenderObject();
}

void Camera::RenderGUILayer()
{
    Palvo::GameObject* go = GetGameObjectPtr();
    GUILayer* layer = go != nullptr ? static_cast<GUILayer*>(go->FindComponentOfExactClass(GUILayer::kClassID)) : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        layer->Render();
}

void Camera::CleanupAfterRender(const CullResults* results)
{
    (void)results;
    // Runs after the last camera event, so command buffers can use their temporary textures and
    // the depth textures right up to the end of the render.
    m_CommandBuffers->ReleaseTemporaryRenderTextures();
    RenderLoop::ReleaseBuiltinTextures(*m_RenderLoop);
    ReleaseToPool(m_DepthTexture);
    ReleaseToPool(m_DepthNormalsTexture);
    // A camera with stereo enabled keeps its shadow cache past this render.
    if (!GetStereoEnabled())
        CameraShadowCache::Clear(*m_ShadowCache);
    // A named grab pass grabs once per camera: the next camera, or frame, grabs its own picture.
    VozoreVar::ReleaseGrabPassTextures();
}

void Camera::StereoRender(uint32_t flags)
{
    // No stereo device interface is registered: nothing renders and the camera stays as it was.
    (void)flags;
}

// --- Explicit renders ---

void SavedRenderState::Save(const GlobalShaderState& state)
{
    // Objects are kept as instance IDs and not pointers, so one destroyed during the explicit
    // render is looked up again on restore and not reached through a dangling pointer.
    GfxDevice& device = GetGfxDevice();
    viewport = device.GetViewport();
    RenderTexture* active = RenderTexture::GetActive(0);
    activeTexture = active != nullptr ? active->GetInstanceID() : 0;
    sRGBWrite = device.GetSRGBWrite();
    Camera* current = GetCameraRegistry().GetCurrentCamera();
    currentCamera = current != nullptr ? current->GetInstanceID() : 0;
    view = device.GetViewMatrix();
    world = device.GetWorldMatrix();
    projection = device.GetProjectionMatrix();
    const int depthOffset = state.properties.FindTextureOffset(PropertyName("_CameraDepthTexture"));
    // Records whether the property existed at all, which a texture ID of 0 alone could not tell.
    // Restore leaves the property alone when it did not.
    hasDepthTexture = depthOffset >= 0;
    depthTexture = hasDepthTexture ? state.properties.GetTextureAt(depthOffset).textureID : 0;
    const int normalsOffset = state.properties.FindTextureOffset(PropertyName("_CameraDepthNormalsTexture"));
    hasDepthNormalsTexture = normalsOffset >= 0;
    depthNormalsTexture = hasDepthNormalsTexture ? state.properties.GetTextureAt(normalsOffset).textureID : 0;
}

void SavedRenderState::Restore(GlobalShaderState& state) const
{
    GfxDevice& device = GetGfxDevice();
    PPtr<Camera> saved;
    saved.SetInstanceID(currentCamera);
    Camera* camera = saved;
    GetCameraRegistry().SetCurrentCamera(camera);
    // Rebuilds the keywords and shader values of the interrupted camera. It also sets the device's
    // matrices from that camera, so the exact saved values have to be written after it.
    if (camera != nullptr)
        camera->SetupRender(state, 0);
    PPtr<RenderTexture> texture;
    texture.SetInstanceID(activeTexture);
    // The target is bound before the saved viewport is set, so the viewport is the last word on
    // where drawing goes.
    RenderTexture::SetActive(texture, 0, -1, 0);
    device.SetSRGBWrite(sRGBWrite);
    device.SetViewport(viewport);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    if (hasDepthTexture)
        state.properties.SetTextureFromID(PropertyName("_CameraDepthTexture"), depthTexture, kTexDim2D);
    if (hasDepthNormalsTexture)
        state.properties.SetTextureFromID(PropertyName("_CameraDepthNormalsTexture"), depthNormalsTexture, kTexDim2D);
}

void Camera::StandaloneRender(uint32_t flags, Shader* replacement, const std::string& replacementTag)
{
    if (!IsGfxDevice())
        return;
    // A script can ask for a render at any point in the frame, so renderers and canvases are
    // brought up to date first and culling sees their present state.
    UpdateAllRenderers();
    // The canvas module's camera placement, then its will-render step and batches (hooks 15, 16).
    GetPlayerLoopHooks().Call(kCanvasCameraPlacementHook);
    GetPlayerLoopHooks().Call(kCanvasWillRenderHook);
    GetGlobalCallbacks().beforeExplicitRender.Invoke(this);
    GlobalShaderState& state = GetGlobalShaderState();
    SavedRenderState saved;
    // Has to come before this camera is made current, or the saved camera would be this one.
    if ((flags & kRenderFlagDontSaveState) == 0)
        saved.Save(state);
    GetCameraRegistry().SetCurrentCamera(this);
    // An aspect that was not set by hand is worked out again before culling, because the target's
    // shape may have changed.
    if (m_AspectImplicit)
        ResetAspect();
    CullResults* results = new CullResults();
    // A shader ID of 0 means no replacement, the same value the depth and flare steps test for.
    CullForStandaloneRender(replacement != nullptr ? replacement->GetInstanceID() : 0, replacementTag, *results);
    GfxDevice& device = GetGfxDevice();
    // Remembers whether this call opened the device frame. A render requested inside a running
    // frame must leave that frame open for its owner.
    bool began = false;
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        began = true;
        if (!device.IsValidState())
        {
            results->Clear();
            device.EndFrame();
            delete results;
            return;
        }
    }
    Render(*results, state, nullptr, flags | (replacement != nullptr ? 0x21u : 0x1u));
    // Restoring issues device calls, so it is done before a frame opened here is closed.
    if ((flags & kRenderFlagDontSaveState) == 0)
        saved.Restore(state);
    results->Clear();
    if (began)
        device.EndFrame();
    delete results;
}
