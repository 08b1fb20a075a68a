// The camera's render-loop record: its lifetime, the context of a render and the built-in
// texture slots (the loops that draw with it live in the render loops' module).
#include "Runtime/Camera/RenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
Shader* ResolveShader(int32_t id)
{
    PPtr<Shader> reference;
    reference.SetInstanceID(id);
    return reference;
}

RenderTexture* CameraBuiltinRenderTexture(Camera& camera, int type)
{
    return camera.GetBuiltinRenderTexture(type);
}
}

RenderLoop::RenderLoop(Camera& camera) : opaqueRecords(kMemRenderer), transparentRecords(kMemRenderer)
{
    context.camera = &camera;
    context.worldToCamera.SetIdentity();
}

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return new RenderLoop(camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    delete loop;
}

ImageFilters* GetRenderLoopImageFilters(RenderLoop& loop)
{
    return &loop.imageFilters;
}

// Only pointers to the cull results and their shadow data are stored, so the results must outlive
// the drawing that reads this context.
void RenderLoop::SetupContext(RenderLoop& loop, const CullResults& results, CameraShadowCache* shadowCache)
{
    RenderLoopContext& context = loop.context;
    Camera& camera = *context.camera;
    context.cullResults = &results;
    context.shadowCullData = results.shadowCullData.get();
    context.shadowCache = shadowCache;
    context.worldToCamera = camera.GetWorldToCameraMatrix();
    context.cameraPosition = camera.GetPosition();
    const int sortMode = camera.GetTransparencySortMode();
    // Mode 2 sorts along the view direction and mode 1 does not; in other modes an orthographic
    // camera does and a perspective one does not.
    context.sortAlongView = sortMode == 2 ? true : (sortMode == 1 ? false : camera.GetOrthographic());
    // A non-zero ID is not enough: if it no longer resolves to a shader, the flag stays false.
    context.hasReplacementShader = results.replacementShaderID != 0 && ResolveShader(results.replacementShaderID) != nullptr;
    context.renderQueueFirst = 0;
    context.renderQueueLast = kRenderQueueTransparentFirst;
    loop.opaqueRecords.clear();
    loop.transparentRecords.clear();
    // The slots are emptied without giving anything back to the pool, so ReleaseBuiltinTextures
    // has to run before the next setup or the textures stay taken.
    for (RenderTexture*& texture : loop.builtinTextures)
        texture = nullptr;
}

void RenderLoop::SetBuiltinTexture(RenderLoop& loop, int kind, RenderTexture* texture)
{
    if (kind >= 0 && kind < kBuiltinRenderTextureCount)
        loop.builtinTextures[kind] = texture;
}

RenderTexture* RenderLoop::GetBuiltinTexture(const RenderLoop& loop, int kind)
{
    // Kind 1 is answered with the active render target, whatever its slot holds; a kind outside
    // the table gives null.
    if (kind == 1)
        return RenderTexture::GetActive(0);
    return kind >= 0 && kind < kBuiltinRenderTextureCount ? loop.builtinTextures[kind] : nullptr;
}

void RenderLoop::ReleaseBuiltinTextures(RenderLoop& loop)
{
    TempBufferPool* pool = GetTempBufferPool();
    for (RenderTexture*& texture : loop.builtinTextures)
    {
        // Without a pool there is nobody to give the texture back to and the slot is just cleared.
        // Clearing also keeps a second call from releasing twice.
        if (texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(texture);
        texture = nullptr;
    }
}

void InstallCameraBuiltinRenderTextures()
{
    SetBuiltinRenderTextureGetter(&CameraBuiltinRenderTexture);
}

RenderTexture* Camera::GetBuiltinRenderTexture(int index) const
{
    // During a render, index 2 is the target in use at that moment, which can differ from the
    // camera's configured one.
    if (index == 2)
        return m_IsRendering ? m_CurrentTargetTexture : GetTargetTexture();
    return RenderLoop::GetBuiltinTexture(*m_RenderLoop, index);
}
