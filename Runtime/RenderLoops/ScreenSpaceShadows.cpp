/*
 * Draws a full-screen quad that turns a shadow map into a screen-sized mask, using a collector
 * material made on demand. The collection sets the shadow keywords, binds and clears a temporary
 * target, picks a sub-shader by shadow type and device, and gives each corner a view-space ray for
 * the shader. The material, held by instance ID, and the cached property name are the state kept
 * between calls. Each has its own reset, after which the next use builds it again.
 */
#include "Runtime/RenderLoops/ScreenSpaceShadows.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/ShadowSupport.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Made on first use for the life of the process; held by instance ID so that a material
// destroyed with every object is made again.
int32_t s_CollectorMaterialID = 0;

Material* GetCollectorMaterial()
{
    PPtr<Material> held;
    held.SetInstanceID(s_CollectorMaterialID);
    Material* material = held;
    // Null both before the first use, when the ID is 0, and after the material was destroyed;
    // either way a new one is made and its ID replaces the old.
    if (material == nullptr)
    {
        // Without the shader the material takes the default one; without that, there is no mask.
        Shader* shader = ScriptMapper::FindShader("Hidden/Internal-PrePassCollectShadows");
        if (shader == nullptr)
            shader = Shader::GetDefaultShader();
        if (shader == nullptr)
            return nullptr;
        material = Material::CreateMaterial(shader, 61);
        s_CollectorMaterialID = material->GetInstanceID();
    }
    return material;
}

// Looked up on first use after each start: a later start numbers the property names afresh.
FastPropertyName s_ShadowMapTexture;
void ForgetShadowMapTextureName(void*)
{
    s_ShadowMapTexture = FastPropertyName();
}
InitCleanupRegistrar s_ShadowMapTextureNameCleanup(nullptr, &ForgetShadowMapTextureName);
}  // namespace

int32_t ShadowMapTextureName()
{
    // An index of -1 marks a name not yet looked up.
    if (s_ShadowMapTexture.index == -1)
        s_ShadowMapTexture.index = FastPropertyName::FromString("_ShadowMapTexture");
    return s_ShadowMapTexture.index;
}

int ChooseShadowCollectorSubShader(const Shader* shader, int shadowType)
{
    if (shader == nullptr || shadowType != 2 || !GetSoftShadowsEnabled() || GetGraphicsCaps().shaderLevel < 30)
        return 0;
    const int index = shader->FindSubShaderWithTagValue(VozoreVar::GetShaderTagID("ShadowmapFilter"), VozoreVar::GetShaderTagID("PCF_5x5"));
    // A failed search and index 0 both end as sub-shader 0, so callers always get an index they
    // can pass on.
    return index > 0 ? index : 0;
}

RenderTexture* CollectScreenSpaceShadows(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap, int shadowType,
                                         GlobalShaderState& state)
{
    (void)light;  // its command buffers around the mask are not part of this system
    Material* material = GetCollectorMaterial();
    TempBufferPool* pool = GetTempBufferPool();
    if (material == nullptr || pool == nullptr)
        return nullptr;
    // Has to come before SetPass, which receives this state.
    SetShadowKeywords(state.keywords, 1, shadowType, false, false);
    RenderTexture* mask = pool->GetTempBuffer(-1, -1, 0, 0, 0, 1, 1);
    if (mask == nullptr)
        return nullptr;
    mask->SetName("Screenspace ShadowMap");
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(mask, 0, -1, 0);
    // If the pass cannot be set, no quad is drawn and the mask keeps this colour.
    GraphicsHelper::Clear(1, ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);
    LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
    // Bound before SetPass so that the pass is applied with this shadow map.
    material->SetTexture(ShadowMapTextureName(), shadowMap);

    const int subShader = ChooseShadowCollectorSubShader(material->GetShader(), shadowType);
    const VertexChannelBindings* channels = material->SetPass(0, state, subShader);
    if (channels != nullptr)
    {
        // Each corner's ray to the far plane in the camera's space (looking down +z).
        Matrix4x4f view;
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        // The scale is applied after the camera's matrix, so it flips view-space z: with a far
        // plane at 1000 every corner's ray ends at z = +1000 instead of -1000.
        view *= camera.GetWorldToCameraMatrix();
        const float farPlane = camera.GetProjectionFar();
        static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        device.ImmediateBegin(2, channels);
        for (const float* c : kCorners)
        {
            const Vector3f ray = view.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(c[0], c[1], farPlane)));
            device.ImmediateTexCoord(0, c[0], c[1], 0.0f);
            // The ray travels in the normal and is interpolated across the quad, giving each pixel
            // its own ray.
            device.ImmediateNormal(ray.x, ray.y, ray.z);
            device.ImmediateVertex(c[0], c[1], 0.1f);
        }
        device.ImmediateEnd();
    }
    // Released only after the quad that samples it has been issued. A stereo camera keeps the map
    // out of the pool here.
    if (!camera.GetStereoEnabled())
        pool->ReleaseTempBuffer(shadowMap);
    SetShadowKeywords(state.keywords, 1, shadowType, true, true);
    return mask;
}

// Can be called when no material was made or it is already gone. Resetting the ID lets a later
// collection create a fresh one.
void ReleaseShadowResources()
{
    PPtr<Material> held;
    held.SetInstanceID(s_CollectorMaterialID);
    if (Material* material = held)
        DestroyObjectLowLevel(material);
    s_CollectorMaterialID = 0;
}
