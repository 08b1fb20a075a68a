/*
 * Renders a camera's surroundings into the faces of a cubemap, which is either a readable Cubemap
 * or a cube render texture. Camera::RenderToCubemap checks the target and borrows a square pooled
 * buffer; for each requested face it turns the camera, culls, renders into the buffer and copies
 * the picture to the face. Camera settings and global state are saved before the loop and put back
 * after it. The registration at the end makes this the renderer for realtime reflection probes.
 */
#include <cstring>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Lighting/ReflectionProbes.h"

namespace
{
// Rows of each face's world-to-camera rotation.
const float kFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}},
    {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Moves the world first, then turns it; each third row is the negated view direction, as the
// camera looks along negative z. For face 0 and a camera at (1, 2, 3), the point (6, 2, 3) moves
// to (5, 0, 0) and turns to (0, 0, -5), which is five units ahead: face 0 looks along +X.
Matrix4x4f FaceWorldToCamera(int face, const Vector3f& position)
{
    Matrix4x4f rotation;
    rotation.SetIdentity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.Get(r, c) = kFaceRows[face][r][c];
    Matrix4x4f translation;
    translation.SetTranslate(position * -1.0f);
    rotation *= translation;
    return rotation;
}
}

bool Camera::RenderToCubemap(Texture* texture, int faceMask, CullingCallbackFunction callback, void* userData)
{
    Cubemap* cubemap = texture != nullptr && texture->IsDerivedFrom<Cubemap>() ? static_cast<Cubemap*>(texture) : nullptr;
    RenderTexture* cube = texture != nullptr && texture->IsDerivedFrom<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
    if (cubemap != nullptr)
    {
        if (!cubemap->IsReadable())
        {
            ErrorString("Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        const int format = cubemap->GetTextureFormat();
        if (format != 0 && format != kTexFormatARGB32 && format != kTexFormatRGB24)
        {
            ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", GetInstanceID());
            return false;
        }
    }
    else if (cube != nullptr)
    {
        if (cube->GetDimension() != kTexDimCube)
        {
            ErrorString("Render texture must be a cubemap");
            return false;
        }
    }
    else
    {
        ErrorString("A valid Cubemap texture or render texture must be provided");
        return false;
    }
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (!IsGfxDevice() || !caps.hasRenderToTexture || !caps.hasRenderToCubemap)
        return false;
    GfxDevice& device = GetGfxDevice();
    // Set only if this call opens the frame. The exits below then end it, while a frame the caller
    // had open stays open.
    bool beganFrame = false;
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        beganFrame = true;
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }
    UpdateAllRenderers();

    const int size = cubemap != nullptr ? cubemap->GetDataWidth() : cube->GetWidth();
    // 7: the device's default render-texture format.
    const int format = cube != nullptr ? cube->GetColorFormat() : 7;
    const int antiAliasing = cube != nullptr ? cube->GetAntiAliasing() : 1;
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* temporary = pool != nullptr ? pool->GetTempBuffer(size, size, 2, format, 0, 0, antiAliasing) : nullptr;
    // Nothing of the camera or the global state has changed yet, so this exit has only the frame
    // to end.
    if (temporary == nullptr)
    {
        ErrorString("Error while rendering to cubemap - failed to get temporary render texture");
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    GlobalShaderState& state = GetGlobalShaderState();
    SavedRenderState saved;
    saved.Save(state);
    GetCameraRegistry().SetCurrentCamera(this);

    const int savedPath = m_RenderingPath;
    const float savedFov = m_FieldOfView;
    const float savedAspect = m_Aspect;
    RenderTexture* savedTarget = GetTargetTexture();
    const bool savedAspectImplicit = m_AspectImplicit;
    const bool savedFovImplicit = m_FovImplicit;
    // Square views of 90 degrees meet edge to edge, so the six faces cover every direction without
    // gaps or overlap.
    SetFov(90.0f);
    SetAspect(1.0f);
    SetTargetTexture(temporary);
    // The deferred paths, 2 and 3, are lowered to 1 while the faces are drawn.
    if (CalculateRenderingPath() > 1)
        m_RenderingPath = 1;
    MarkProjectionDirty();

    device.SetUserBackfaceMode(true);
    const Vector3f position = GetPosition();
    for (int face = 0; face < 6; ++face)
    {
        // Bit n asks for face n: a mask of 5 renders faces 0 and 2, and 63 renders all six.
        if ((faceMask & (1 << face)) == 0)
            continue;
        // Needed on every turn, because the blit for a cube render texture leaves one of its faces
        // active.
        RenderTexture::SetActive(temporary);
        SetWorldToCameraMatrix(FaceWorldToCamera(face, position));
        CullResults* results = new CullResults();
        results->parameters.cullingCallback = callback;
        results->parameters.cullingCallbackUserData = userData;
        CullForStandaloneRender(0, std::string(), *results);
        Render(*results, state, nullptr, kRenderFlagExplicit | kRenderFlagSetupTarget);
        if (cubemap != nullptr)
        {
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix() ? 1u : 0u);
        }
        else
        {
            RenderTexture::SetActive(cube, 0, face);
            Graphics::BlitMaterial(temporary, cube, GetBlitCopyMaterial(), -1, true, face, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        }
        results->Clear();
        delete results;
    }

    // These are direct writes to the fields, so MarkProjectionDirty has to follow to drop the
    // 90-degree projection.
    m_RenderingPath = savedPath;
    m_FieldOfView = savedFov;
    m_Aspect = savedAspect;
    m_AspectImplicit = savedAspectImplicit;
    m_FovImplicit = savedFovImplicit;
    SetTargetTexture(savedTarget);
    ResetWorldToCameraMatrix();
    MarkProjectionDirty();
    saved.Restore(state);
    device.SetUserBackfaceMode(false);
    pool->ReleaseTempBuffer(temporary);

    if (cubemap != nullptr)
    {
        cubemap->SetColorSpace(1);
        // Smaller mip levels are made from the full-size faces, so this waits for the loop to fill
        // them; the upload comes last to send the finished levels.
        cubemap->RebuildMipMaps();
        cubemap->UploadTexture(true);
    }
    if (beganFrame)
        device.EndFrame();
    return true;
}

// A realtime reflection probe renders its hidden camera through these.
namespace
{
// Static initialization runs the registration for its side effect, and the comma operator supplies
// the value true. The first lambda drops the result of RenderToCubemap, so the probe code gets no
// success flag.
const bool s_ReflectionProbeRendererSet = (SetReflectionProbeCameraRenderer({
                                               [](Camera& camera, Texture* target, int faceMask) { camera.RenderToCubemap(target, faceMask, nullptr, nullptr); },
                                               [](Camera& camera) { camera.StandaloneRender(2, nullptr, std::string()); },
                                           }),
                                           true);
}
