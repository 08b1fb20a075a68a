// The camera registry's frame: each list's enabled cameras culled and rendered, off-screen cameras
// first, then the realtime probes' queued step, then each display's cameras.
#include "Platform/Application/PlatformServices.h"
#include "Platform/System/PlatformSystem.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Camera/RendererScene.h"

namespace
{
Camera* Resolve(int32_t id)
{
    PPtr<Camera> camera;
    camera.SetInstanceID(id);
    return camera;
}

// Culls an enabled camera and, when it is still enabled, renders it.
void CullAndRenderCamera(Camera& camera)
{
    if (camera.GetEnabled() && camera.GetStereoEnabled())
    {
        camera.StereoRender(kRenderFlagSetupTarget);
        return;
    }
    CullResults results;
    if (camera.GetEnabled())
    {
        camera.Cull(results);
        if (camera.GetEnabled())
            camera.RenderWithCullResults(results, GetGlobalShaderState(), kRenderFlagSetupTarget);
    }
    results.Clear();
}
}

void CameraRegistry::RenderWithoutPresent()
{
    RenderOffscreenCameras();
    const int displays = PalvoGetDisplayCount();
    for (int display = 0; display < displays; ++display)
        if (PalvoIsDisplayActive(display))
            RenderCamerasForDisplay(display);
}

void CameraRegistry::RenderOffscreenCameras()
{
    m_Rendering = true;
    for (size_t i = 0; i < m_Offscreen.size(); ++i)
    {
        Camera* camera = Resolve(m_Offscreen[i]);
        m_CurrentCamera = camera != nullptr ? m_Offscreen[i] : 0;
        if (camera != nullptr)
            CullAndRenderCamera(*camera);
    }
    // Realtime probes render between the off-screen cameras and the display cameras, one queued
    // step a frame.
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->Update();
    m_Rendering = false;
    ApplyPendingChanges();
}

void CameraRegistry::RenderCamerasForDisplay(int display)
{
    m_Rendering = true;
    RendererScene& scene = GetRendererScene();
    for (size_t i = 0; i < m_Onscreen.size(); ++i)
    {
        Camera* camera = Resolve(m_Onscreen[i]);
        if (camera == nullptr || camera->GetTargetDisplay() != display || !PalvoIsDisplayActive(display))
            continue;
        scene.RebuildStaticPartIfDirty();
        m_CurrentCamera = m_Onscreen[i];
        CullAndRenderCamera(*camera);
        scene.ApplyPendingRemovals();
    }
    m_Rendering = false;
    ApplyPendingChanges();
}

