/*
 * Lights the deferred G-buffer by drawing a mesh or a screen quad per light into the light buffer.
 * A list is built first: it drops off-screen lights, keeps the main light apart and gives each
 * entry a cached shadow map or a shadow job where one applies. Drawing then takes the entries in
 * order and the main light last; per light it sets parameters, readies the shadow map, binds the
 * light buffer again if needed and runs one or two stencil-tested passes. Entries point into the
 * active lights and the shadow cache, so both must outlive the list. The list is released after
 * drawing, which ends its jobs.
 */
#include "Runtime/RenderLoops/DeferredLights.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/ForwardLightParams.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/RenderLoopHelpers.h"
#include "Runtime/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/Lighting/ShadowCascades.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/ShadowSupport.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
int32_t LightPropertyName(const char* name)
{
    return FastPropertyName::FromString(name);
}

constexpr int kMeshClassID = 43;
// Indexed by the enum below, so the two must keep the same order. The size 3 is repeated in the
// slots, the loader and the getter.
const char* const kLightMeshNames[3] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
enum
{
    kLightMeshIcosahedron = 0,
    kLightMeshIcosphere = 1,
    kLightMeshPyramid = 2,
};

PPtr<Mesh>& LightMeshSlot(int index)
{
    static PPtr<Mesh> s_Meshes[3];
    return s_Meshes[index];
}

// Hands out a reference into the device's own parameter block, so assigning to the result sets the
// parameter.
Matrix4x4f& BuiltinMatrix(GfxDevice& device, const char* name)
{
    InitBuiltinParamNames();
    int index = -1;
    FindBuiltinMatrixParam(name, &index);
    return device.GetBuiltinParamValues().GetMatrix(index < 0 ? 0 : index);
}

// A name that is not among the built-in vectors is ignored.
void SetBuiltinVectorByName(GfxDevice& device, const char* name, const Vector4f& value)
{
    InitBuiltinParamNames();
    int index = -1;
    if (FindBuiltinVectorParam(name, &index))
        device.GetBuiltinParamValues().GetVector(index) = value;
}

// Takes the left matrix by value as its working copy, so the caller's matrix stays as it was. In
// the products below the rightmost factor acts on a point first.
Matrix4x4f MatrixProduct(Matrix4x4f a, const Matrix4x4f& b)
{
    a *= b;
    return a;
}

Matrix4x4f Scaling(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Spot and point lights have a closed mesh to draw; the other types are drawn as a screen quad.
bool IsVolumeLight(const ActiveLight& light)
{
    return light.type == kLightSpot || light.type == kLightPoint;
}

}  // namespace

int CurrentShadowQuality()
{
    // Missing settings or a missing level count as quality 0, which turns shadows off for all
    // lights.
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentPtr() : nullptr;
    return level != nullptr ? level->shadows : 0;
}

namespace
{
void InitDeferredLightEntry(DeferredLightEntry& entry, const ActiveLight& light, CullResults* results, CameraShadowCache* cache,
                            const MinMaxAABB& receiverBounds)
{
    entry.light = &light;
    // The cache is keyed by the light's owner. A hit rules out a job below, so a map that already
    // exists is not drawn a second time.
    entry.cached = cache != nullptr ? CameraShadowCache::Find(*cache, light.light->m_OwnerInstanceID) : nullptr;
    entry.shadowCasterCulling = nullptr;
    // The job answers none for empty receiver bounds or a light without casters.
    if (entry.cached == nullptr && results != nullptr && light.shadowCasterEntry != nullptr && light.light->m_Shadows.m_Type != 0 &&
        CurrentShadowQuality() != 0)
        entry.shadowCasterCulling = PrepareShadowMapJob(*results, light, receiverBounds);
}


bool ScreenSpaceShadowsOn()
{
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    return graphics != nullptr && graphics->m_ShaderSettings.useScreenSpaceShadows;
}

// A shadowed light's map (or collected mask) as its passes bind it.
struct DeferredLightShadow
{
    // Null means the light is drawn unshadowed, with the shadow keywords cleared.
    RenderTexture* texture = nullptr;
    // Set when the map was drawn for this light alone and goes back to the pool after its last
    // pass. Otherwise the texture belongs to the cache.
    bool releaseAfterLight = false;
};

// The light's shadow map from the cache or drawn now, bound for the light's passes; keywords off
// and no texture when there is none.
DeferredLightShadow PrepareDeferredLightShadow(Camera& camera, const DeferredLightEntry& entry, int shadowQuality, bool leftoverReceivers,
                                               CameraShadowCache* cache, GlobalShaderState& state, Material& material)
{
    DeferredLightShadow shadow;
    const SharedLightData& data = *entry.light->light;
    // The keyword state is shared by all lights, so the keywords of the previous light must be
    // cleared even when this one has nothing to bind.
    if (shadowQuality == 0 || (entry.shadowCasterCulling == nullptr && entry.cached == nullptr))
    {
        ClearShadowKeywords(state.keywords);
        return shadow;
    }
    GfxDevice& device = GetGfxDevice();
    // Drawing and collecting the map change the device matrices. They are saved here and restored
    // at the end, since the light volume is drawn with them.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    // Quality 1 reduces any shadow type to 1: a light of type 2 gets 1 at quality 1 but keeps 2 at
    // quality 2.
    const int shadowType = shadowQuality == 1 ? (data.m_Shadows.m_Type != 0 ? 1 : 0) : data.m_Shadows.m_Type;
    const bool soft = AreSoftShadowsEnabled();
    SetShadowKeywords(state.keywords, data.m_Type, shadowType, false, soft);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    // Stencil testing is switched off, because the state left by the previous light's passes would
    // otherwise also apply to the shadow map.
    GfxStencilStateDesc disabled{};
    disabled.readMask = disabled.writeMask = 0xFF;
    disabled.stencilFuncFront = disabled.stencilFuncBack = 8;
    device.SetStencilState(device.CreateStencilState(disabled), 0);

    CachedShadowMap record;
    const bool drawnNow = entry.cached == nullptr;
    if (!drawnNow)
    {
        // Works on a copy, so storing a collected mask in the record below does not alter the
        // cached entry.
        record = *entry.cached;
    }
    else
    {
        ShadowMapJobHeader& h = *entry.shadowCasterCulling;
        record.shadowMap = RenderShadowMap(h, state);
        // The wait comes before the copy: the matrices and cascades are read from the job's header
        // once its work is finished.
        SyncJobFence(h.fence);
        CopyShadowCascades(h.shadowMatrices, h, record);
        record.matrix = h.shadowMatrices[0];
    }
    if (data.m_Type == kLightPoint)
    {
        const Vector3f p = data.m_LocalToWorld.GetPosition();
        // The w part is the inverse range: range 10 gives 0.1, so a distance of 5 scales to 0.5
        // and the edge of the light to 1.
        SetBuiltinVectorByName(device, "_LightPositionRange", Vector4f(p.x, p.y, p.z, 1.0f / data.m_Range));
    }
    shadow.texture = record.shadowMap;
    if (shadow.texture != nullptr)
    {
        // Holds the light that is left in full shadow: strength 0.75 gives 0.25. The pass loop
        // writes this vector again, then with the fade values added.
        SetBuiltinVectorByName(device, "_LightShadowData", Vector4f(1.0f - data.m_Shadows.m_Strength, 0, 0, 0));
        const bool directional = data.m_Type == kLightDirectional;
        if (data.m_Type == kLightSpot || directional)
            BuiltinMatrix(device, "_World2Shadow") = record.matrices[0];
        if (directional)
        {
            SetCascadedShadowShaderParams(device, record.matrices, record.cascadeCount, record.splitDistances, record.splitSpheres, state.keywords);
            // A map is turned into a screen-space mask at most once. Without stereo this happens
            // just for a map drawn now; a cached map that was never collected is then used as it
            // is.
            if (ScreenSpaceShadowsOn() && !record.collected && (camera.GetStereoEnabled() || drawnNow))
            {
                // The collector reads the map as a receiver would, and gives it back for the mask.
                SetShadowKeywords(state.keywords, data.m_Type, shadowType, true, soft);
                camera.SetupRender(state, 0);
                shadow.texture->BindToProperty(state.properties, LightPropertyName("_ShadowMapTexture"));
                RenderTexture* mask = CollectScreenSpaceShadowTexture(camera, data, shadow.texture, shadowType, state);
                // From here on the mask takes the map's place, in the record too, so a later user
                // of the cached record sees collected and does not collect again. If no mask was
                // made, the texture is null and the light falls through to the unshadowed branch.
                shadow.texture = mask;
                record.shadowMap = mask;
                record.collected = mask != nullptr;
            }
            else if (record.collected)
                SetShadowKeywords(state.keywords, data.m_Type, shadowType, true, soft);
        }
        // Decides who owns a map drawn now; one that came from the cache stays there.
        if (drawnNow && shadow.texture != nullptr)
        {
            const bool directionalWithoutScreenSpace = !ScreenSpaceShadowsOn() && directional;
            // Without a cache the map is always released after the light. With one, a non-stereo
            // camera still releases it if there are no leftover receivers, or if the light is
            // directional and screen-space shadows are off. In the remaining cases it is cached,
            // for example a spot light's map while leftover receivers exist.
            if (((directionalWithoutScreenSpace || !leftoverReceivers) && !camera.GetStereoEnabled()) || cache == nullptr)
                shadow.releaseAfterLight = true;
            else
                CameraShadowCache::Insert(*cache, data.m_OwnerInstanceID, record);
        }
    }
    if (shadow.texture != nullptr)
    {
        // Half a texel in each direction: a map 1024 wide gives about 0.00049. The four offsets
        // below are the corners around the sample point.
        const float u = 0.5f / static_cast<float>(shadow.texture->GetWidth());
        const float v = 0.5f / static_cast<float>(shadow.texture->GetHeight());
        SetBuiltinVectorByName(device, "_ShadowOffsets0", Vector4f(-u, -v, 0, 0));
        SetBuiltinVectorByName(device, "_ShadowOffsets1", Vector4f(u, -v, 0, 0));
        SetBuiltinVectorByName(device, "_ShadowOffsets2", Vector4f(-u, v, 0, 0));
        SetBuiltinVectorByName(device, "_ShadowOffsets3", Vector4f(u, v, 0, 0));
        material.SetTexture(LightPropertyName("_ShadowMapTexture"), shadow.texture);
    }
    else
        ClearShadowKeywords(state.keywords);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    // Derived from the projection, so it has to follow the restore above.
    UpdateDeviceClipPlanes(device);
    device.SetNegativeScaleWinding(false);
    return shadow;
}

}  // namespace

// Draws one light from start to end. The order matters: the shadow step can change the render
// target, matrices and stencil state, so the target check and the pass states come after it.
void RenderDeferredLightEntry(Camera& camera, const DeferredLightEntry& entry, int shadowQuality, RenderTexture* lightBuffer, RenderTexture* target,
                              const Vector4f& fade, const LightLayerTable& table, GlobalShaderState& state, Material& material, int materialPass,
                              int blendMode, bool leftoverReceivers, CameraShadowCache* cache)
{
    GfxDevice& device = GetGfxDevice();
    const ActiveLight& light = *entry.light;
    const SharedLightData& data = *light.light;
    SetLightKeywords(data, state.keywords);
    SetDeferredLightMatrix(light, device);
    // A volume that cuts both the near and the far plane has neither its front nor its back faces
    // whole on screen, so it is drawn as a quad over its screen rectangle. The shader parameters
    // and the draws below must use the same decision.
    const bool asQuad = light.type == kLightDirectional || (light.intersectsNearPlane && light.intersectsFarPlane);
    SetDeferredLightParameters(light, state, material, asQuad);

    const DeferredLightShadow shadow = PrepareDeferredLightShadow(camera, entry, shadowQuality, leftoverReceivers, cache, state, material);
    const float shadowStrength = data.m_Shadows.m_Strength;

    RenderSurfaceBase* color = lightBuffer != nullptr ? lightBuffer->GetColorSurface() : nullptr;
    RenderSurfaceBase* depth = target != nullptr ? target->GetDepthSurface() : nullptr;
    // Rebinding is skipped when the light buffer and depth are still active, as they are after a
    // light that drew no shadow map.
    if (device.GetActiveRenderColorSurface(0) != color || device.GetActiveRenderDepthSurface() != depth || color == nullptr)
        RenderTexture::SetActiveMultiple(1, &color, depth, &lightBuffer, 0, -1, 0);

    const int variant = GetDeferredLightVariant(light);
    const int layerBits = ComputeLightLayerStencilBits(light.cullingMask, table);
    const DeferredLightPasses passes = GetDeferredLightPasses(light, layerBits);
    const Vector3f position = data.m_LocalToWorld.GetPosition();
    const Matrix4x4f& lightMatrix = data.m_LocalToWorld;
    // A marked light is drawn twice: first into the stencil alone, to find the pixels its volume
    // covers, then with colour on those pixels.
    if (passes.marked)
    {
        const VertexChannelBindings* channels = MarkLightVolumeStencil(device, state, layerBits, kGBufferStencilWritten | kGBufferStencilNoLightmap);
        DrawLightVolume(camera, light, position, lightMatrix, asQuad, channels);
        // Marking switched colour writes off; they have to be on again before the light itself is
        // drawn.
        GfxBlendStateDesc blend{};
        blend.renderTargetWriteMask = 15;
        blend.srcBlend = blend.srcBlendAlpha = 1;
        blend.dstBlend = blend.dstBlendAlpha = 0;
        device.SetBlendState(device.CreateBlendState(blend));
    }
    const int32_t srcBlend = LightPropertyName("_SrcBlend");
    const int32_t dstBlend = LightPropertyName("_DstBlend");
    for (int i = 0; i < passes.count; ++i)
    {
        // Can be true for variant 2 alone, as the other variants have a single pass.
        const bool second = variant != 0 && i == 1;
        // The z and w parts of the fade go to one of the two vectors. A first pass gets them in
        // _LightShadowData and zeros here; a second pass gets them here and zeros there.
        SetBuiltinVectorByName(device, "palvo_LightmapFade", second ? fade : Vector4f(fade.x, fade.y, 0, 0));
        SetBuiltinVectorByName(device, "_LightShadowData",
                               second ? Vector4f(1.0f - shadowStrength, fade.y, 0, 0) : Vector4f(1.0f - shadowStrength, fade.y, fade.z, fade.w));
        // These floats must be on the material before SetPass, which applies its blend state. With
        // kLightBlendFromPass the factors the material already has are kept.
        if (blendMode != kLightBlendFromPass)
        {
            material.SetFloat(srcBlend, blendMode == kLightBlendAdd ? 1.0f : 2.0f);
            material.SetFloat(dstBlend, blendMode == kLightBlendAdd ? 1.0f : 0.0f);
        }
        const VertexChannelBindings* channels = material.SetPass(materialPass, state);

        // Stencil, raster and depth state are set after SetPass, because applying the pass brings
        // its own states and would replace them.
        GfxStencilStateDesc stencil{};
        stencil.stencilEnable = 1;
        // The layer bits join the read mask but not the reference, so the test compares those bits
        // of a pixel with zero.
        stencil.readMask = static_cast<uint8_t>(passes.readMask | layerBits);
        stencil.writeMask = 0xFF;
        stencil.stencilFuncFront = stencil.stencilFuncBack = 3;
        int reference = passes.references[i];
        if (passes.marked)
        {
            // A marked light also tests the volume bit. The same operation is set for all three
            // outcomes, so the bit is treated alike whether the tests pass or fail, and the write
            // mask keeps the G-buffer's own bits unchanged.
            stencil.readMask |= kLightVolumeStencilBit;
            stencil.writeMask = kLightVolumeStencilBit;
            stencil.stencilPassOpFront = stencil.stencilFailOpFront = stencil.stencilZFailOpFront = 1;
            stencil.stencilPassOpBack = stencil.stencilFailOpBack = stencil.stencilZFailOpBack = 1;
            reference |= kLightVolumeStencilBit;
        }
        device.SetStencilState(device.CreateStencilState(stencil), reference);
        GfxRasterStateDesc raster{};
        // Cull mode and depth comparison switch together: the side of the volume that is drawn
        // decides which comparison finds the surfaces inside it.
        raster.cullMode = passes.frontFaces ? 1 : 2;
        device.SetRasterState(device.CreateRasterState(raster));
        GfxDepthStateDesc depthState{};
        // The scene depth is bound for testing and must stay as it is for the lights that follow.
        depthState.depthWrite = 0;
        depthState.depthFunc = passes.frontFaces ? 5 : 4;
        device.SetDepthState(device.CreateDepthState(depthState));
        DrawLightVolume(camera, light, position, lightMatrix, asQuad, channels);
    }
    // The map is sampled in all passes of the light, so it can go back to the pool no earlier than
    // here.
    if (shadow.releaseAfterLight)
        if (TempBufferPool* pool = GetTempBufferPool())
            pool->ReleaseTempBuffer(shadow.texture);
}

int GetDeferredLightVariant(const ActiveLight& light)
{
    const SharedLightData& data = *light.light;
    // Checked before the lightmap flag, so an area light is variant 2 even when it is not
    // lightmapped. Otherwise an unmapped light is 0, and a lightmapped one is 1 or 2 depending on
    // its mode.
    if (data.m_Type == kLightArea)
        return 2;
    if (data.m_ActuallyLightmapped == 0)
        return 0;
    return data.m_Lightmapping == 1 ? 1 : 2;
}

DeferredLightPasses GetDeferredLightPasses(const ActiveLight& light, int layerBits)
{
    (void)layerBits;
    DeferredLightPasses passes;
    const int variant = GetDeferredLightVariant(light);
    switch (variant)
    {
        case 0: passes.count = 1; passes.references[0] = kGBufferStencilWritten; break;
        case 1: passes.count = 1; passes.references[0] = kGBufferStencilWritten | kGBufferStencilNoLightmap; break;
        default:
            passes.count = 2;
            passes.references[0] = kGBufferStencilWritten | kGBufferStencilNoLightmap;
            passes.references[1] = kGBufferStencilWritten;
            break;
    }
    passes.readMask = variant == 1 ? kGBufferStencilWritten | kGBufferStencilNoLightmap : kGBufferStencilWritten;
    // Marking needs a volume whose faces are all present, so a light that cuts the near or far
    // plane is drawn unmarked.
    passes.marked = variant == 0 && IsVolumeLight(light) && !light.intersectsNearPlane && !light.intersectsFarPlane;
    // Worked cases for a point light of variant 0: clear of both planes it is marked; cutting just
    // the near plane it sets frontFaces; cutting just the far plane it sets neither; cutting both
    // it is drawn as a quad.
    passes.frontFaces = IsVolumeLight(light) && light.intersectsNearPlane && !light.intersectsFarPlane;
    return passes;
}

// Clears the entries without ending their jobs, so a list that was used before has to go through
// ReleaseDeferredLightList first. Null or empty lights give an empty list without a main light.
void BuildDeferredLightList(DeferredLightList& list, const ActiveLights* lights, CullResults* results, CameraShadowCache* cache,
                            const MinMaxAABB& receiverBounds)
{
    list.entries.clear();
    list.hasMain = false;
    if (lights == nullptr || lights->lights.empty())
        return;
    const bool hasMain = lights->hasMainLight != 0;
    list.entries.reserve(lights->lights.size() - (hasMain ? 1 : 0));
    // The main light, if there is one, is element 0 and is added separately below. With five
    // lights and a main one, the loop visits 1 to 4.
    for (size_t i = hasMain ? 1 : 0; i < lights->lights.size(); ++i)
    {
        const ActiveLight& light = lights->lights[i];
        // Tested before the entry is set up, so no shadow job is started for a light that will not
        // be drawn.
        if (light.offScreen != 0)
            continue;
        DeferredLightEntry entry;
        InitDeferredLightEntry(entry, light, results, cache, receiverBounds);
        list.entries.push_back(entry);
    }
    if (hasMain)
    {
        InitDeferredLightEntry(list.main, lights->lights[0], results, cache, receiverBounds);
        list.hasMain = true;
    }
}

// Ends the jobs of all entries, the main one included, and resets the list so it can be built
// again. Call it after the lights are drawn, since drawing reads the jobs.
void ReleaseDeferredLightList(DeferredLightList& list)
{
    for (DeferredLightEntry& entry : list.entries)
        ReleaseShadowMapJob(entry.shadowCasterCulling);
    ReleaseShadowMapJob(list.main.shadowCasterCulling);
    list.entries.clear();
    list.hasMain = false;
    list.main = DeferredLightEntry();
}

// The camera's command buffers before and after lighting run even when there is no shading
// material; just the lights are left out then.
void RenderDeferredLights(RenderLoop& loop, DeferredLightList& list, RenderTexture* target, RenderTexture* lightBuffer, const Vector4f& fade,
                          const LightLayerTable& table, bool leftoverReceivers)
{
    Camera& camera = *loop.context.camera;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();
    Material* material = GetDeferredShadingMaterial();
    const int shadowQuality = CurrentShadowQuality();
    // Must run before the lights are drawn, because GetBuiltinLightMesh looks meshes up but does
    // not load them.
    LoadBuiltinLightMeshes();
    if (RenderTexture* normals = RenderLoop::GetBuiltinTexture(loop, kBuiltinGBufferFirst + 2))
    {
        state.properties.SetTexture(LightPropertyName("_CameraNormalsTexture"), normals);
        state.properties.SetTexture(LightPropertyName("_LastCameraNormalsTexture"), normals);
    }
    const bool wireframe = device.GetWireframe();
    // Light volumes have to be filled to cover their pixels. The old setting returns at the very
    // end, so the command buffers of both events also run with wireframe off.
    device.SetWireframe(false);
    device.SetNegativeScaleWinding(false);
    GfxStencilStateDesc disabled{};
    disabled.readMask = disabled.writeMask = 0xFF;
    disabled.stencilFuncFront = disabled.stencilFuncBack = 8;
    const DeviceStencilState* disabledState = device.CreateStencilState(disabled);
    {
        // Ends before the after-lighting command buffers, which therefore run with the matrices
        // that were set on entry.
        GfxDeviceMatricesScope matrices(device);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetWorldMatrix(identity);
        camera.GetCommandBuffers().Execute(kCameraEventBeforeLighting, state);
        if (material != nullptr)
        {
            // The blend mode follows the camera's HDR setting and holds for all lights of the
            // list, as they add up in one buffer.
            const int blend = camera.GetUsingHDR() ? kLightBlendAdd : kLightBlendMultiply;
            for (const DeferredLightEntry& entry : list.entries)
                RenderDeferredLightEntry(camera, entry, shadowQuality, lightBuffer, target, fade, table, state, *material, 0, blend, leftoverReceivers,
                                         loop.context.shadowCache);
            if (list.hasMain)
                RenderDeferredLightEntry(camera, list.main, shadowQuality, lightBuffer, target, fade, table, state, *material, 0, blend, leftoverReceivers,
                                         loop.context.shadowCache);
        }
    }
    // The last light can leave its shadow keywords and stencil test active; both are cleared
    // before the command buffers below draw anything.
    ClearShadowKeywords(state.keywords);
    device.SetStencilState(disabledState, 0);
    camera.GetCommandBuffers().Execute(kCameraEventAfterLighting, state);
    device.SetWireframe(wireframe);
}

// Sets up the marking state but draws nothing: the caller draws the volume with the returned
// channels, which are null when there is no empty material.
const VertexChannelBindings* MarkLightVolumeStencil(GfxDevice& device, GlobalShaderState& state, int layerBits, int reference)
{
    Material* empty = Material::GetEmptyMaterial();
    const VertexChannelBindings* channels = empty != nullptr && empty->GetShader() != nullptr ? empty->SetPass(0, state) : nullptr;
    GfxBlendStateDesc blend{};
    // No colour is written while marking; the caller has to switch writing on again.
    blend.renderTargetWriteMask = 0;
    blend.srcBlend = blend.srcBlendAlpha = 1;
    device.SetBlendState(device.CreateBlendState(blend));
    GfxRasterStateDesc raster{};
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthStateDesc depth{};
    depth.depthFunc = 4;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxStencilStateDesc stencil{};
    stencil.stencilEnable = 1;
    stencil.readMask = 0xFF;
    // Writes are limited to the volume bit, so the marks left by the G-buffer pass survive.
    stencil.writeMask = kLightVolumeStencilBit;
    stencil.stencilFuncFront = stencil.stencilFuncBack = layerBits != 0 ? 6 : 8;
    // Just the depth-fail operations are set, so the mark depends on where faces of the volume lie
    // behind the scene's depth. Pass and stencil-fail stay at their zero value.
    stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = 5;
    device.SetStencilState(device.CreateStencilState(stencil), layerBits | reference);
    return channels;
}

// Sends the camera-space point of each corner as its normal. Interpolated over the quad, it gives
// the shader a view ray per pixel.
void DrawScreenQuadWithRays(float x0, float x1, float y0, float y1, float depth, const Camera& camera, const VertexChannelBindings* channels)
{
    GfxDevice& device = GetGfxDevice();
    // Puts back the view and projection that the orthographic matrix below replaces.
    GfxDeviceViewProjectionScope scope(device);
    const Vector3f corners[4] = {camera.ViewportToCameraPoint(Vector3f(x0, y0, depth)), camera.ViewportToCameraPoint(Vector3f(x0, y1, depth)),
                                 camera.ViewportToCameraPoint(Vector3f(x1, y1, depth)), camera.ViewportToCameraPoint(Vector3f(x1, y0, depth))};
    // Same corner order as above; the loop pairs position and ray by index.
    const float xy[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    LoadFullScreenOrthoMatrix(true, device, 0.0f, camera.GetFar());
    device.ImmediateBegin(2, channels);
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateNormal(corners[i].x, corners[i].y, corners[i].z);
        device.ImmediateVertex(xy[i][0], xy[i][1], 0.0f);
    }
    device.ImmediateEnd();
}

// The passed channels serve the quad alone; the mesh path binds its own.
void DrawLightVolume(const Camera& camera, const ActiveLight& light, const Vector3f& position, const Matrix4x4f& lightMatrix, bool asQuad,
                     const VertexChannelBindings* channels)
{
    const Rectf& r = light.screenRect;
    if (asQuad || !IsVolumeLight(light))
    {
        // The depth goes into the rays, not into the vertices, which are sent at z 0. A near plane
        // of 0.3 gives rays that end at 0.3003.
        DrawScreenQuadWithRays(r.x, r.x + r.width, r.y, r.y + r.height, camera.GetProjectionNear() * 1.001f, camera, channels);
        return;
    }
    const SharedLightData& data = *light.light;
    Matrix4x4f world;
    Mesh* mesh = nullptr;
    if (light.type == kLightSpot)
    {
        // Width of the pyramid at full range: range 10 and cotangent 2 give 5, so the mesh is
        // scaled by 5, 5 and 10. The scaling acts first, then the light's own matrix places it.
        const float side = data.m_Range / data.m_SpotCotangent;
        world = MatrixProduct(lightMatrix, Scaling(side, side, data.m_Range));
        mesh = GetBuiltinLightMesh(kLightMeshPyramid);
    }
    else
    {
        // A sphere needs no rotation, so position and range are enough. The diagonal is written
        // after SetTranslate, which fills the whole matrix.
        world.SetTranslate(position);
        world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = data.m_Range;
        // The height is a fraction of the viewport: a light of 0.3 gets the icosphere, one of
        // exactly 0.25 still the icosahedron.
        mesh = GetBuiltinLightMesh(r.height > 0.25f ? kLightMeshIcosphere : kLightMeshIcosahedron);
    }
    // A mesh that could not be loaded leaves the light undrawn.
    if (mesh == nullptr)
        return;
    DrawVolumeMesh(*mesh, world);
}

void DrawVolumeMesh(Mesh& mesh, const Matrix4x4f& world)
{
    VertexChannelBindings bindings;
    bindings.Clear();
    // Devices with generic vertex inputs take the same two channels in other slots.
    const bool generic = GetGraphicsCaps().genericVertexInputSlots;
    bindings.Bind(0, generic ? 12 : 0);
    bindings.Bind(1, generic ? 13 : 2);
    DrawMeshNowUniform(bindings, mesh, world, -1);
}

void LoadBuiltinLightMeshes()
{
    for (int i = 0; i < 3; ++i)
    {
        PPtr<Mesh>& slot = LightMeshSlot(i);
        // Slots that still resolve are skipped, so the call is cheap enough to make for every
        // lighting pass.
        if (static_cast<Mesh*>(slot) != nullptr)
            continue;
        Object* object = GetBuiltinResources().GetResource(kMeshClassID, kLightMeshNames[i]);
        // A missing resource stores ID 0, which resolves to null, so the next call looks for it
        // again.
        slot.SetInstanceID(object != nullptr ? object->GetInstanceID() : 0);
    }
}

Mesh* GetBuiltinLightMesh(int index)
{
    // Null for an index out of range as well as for a mesh that is not loaded.
    return index >= 0 && index < 3 ? static_cast<Mesh*>(LightMeshSlot(index)) : nullptr;
}

void SetLightCookie(const ActiveLight& light, Material& material)
{
    Texture* cookie = nullptr;
    // The light stores its cookie as an instance ID, with 0 for none. An ID that no longer
    // resolves gives null and takes the fallback below.
    if (light.light->m_Cookie != 0)
    {
        PPtr<Texture> reference;
        reference.SetInstanceID(light.light->m_Cookie);
        cookie = reference;
    }
    if (cookie == nullptr)
        cookie = GetDefaultSpotCookie();
    // Without render settings there is no default cookie: an unbound one would leave the light dark.
    if (cookie == nullptr)
        cookie = GetBuiltinWhiteTexture();
    material.SetTexture(LightPropertyName("_LightTexture0"), cookie);
}

void SetDeferredLightMatrix(const ActiveLight& light, GfxDevice& device)
{
    const SharedLightData& data = *light.light;
    const Matrix4x4f& w = data.m_WorldToLocal;
    switch (data.m_Type)
    {
        case kLightPoint: BuiltinMatrix(device, "_LightMatrix0") = w; break;
        case kLightDirectional:
        {
            // A cookie size of 10 gives 0.1: a point 5 units to the side of the light maps to 5 *
            // 0.1 + 0.5 = 1, the edge of the texture. The zero z scale drops the distance along
            // the light.
            const float inverse = 1.0f / data.m_CookieSize;
            BuiltinMatrix(device, "_LightMatrix0") = MatrixProduct(MatrixProduct(Translation(0.5f, 0.5f, 0.0f), Scaling(inverse, inverse, 0.0f)), w);
            break;
        }
        case kLightSpot:
        {
            Matrix4x4f perspective;
            perspective.SetPerspectiveFromCotangent(data.m_SpotCotangent, 0.0f, data.m_Range);
            // Read from the right: world to light space, scale, perspective, then the offset. The
            // offset is multiplied by w here, so it becomes 0.5 after the divide by w, and a point
            // on the light's axis lands in the middle of the cookie.
            BuiltinMatrix(device, "_LightMatrix0") =
                MatrixProduct(MatrixProduct(MatrixProduct(Translation(0.5f, 0.5f, 0.0f), perspective), Scaling(-0.5f, -0.5f, 1.0f)), w);
            break;
        }
        // Other light types leave _LightMatrix0 as the previous light set it.
        default: break;
    }
}

void SetDeferredLightParameters(const ActiveLight& light, GlobalShaderState& state, Material& material, bool asQuad)
{
    const SharedLightData& data = *light.light;
    SetLightCookie(light, material);
    const Vector3f position = data.m_LocalToWorld.GetPosition();
    const Vector3f direction = data.m_LocalToWorld.GetAxisZ();
    state.properties.SetFloat(LightPropertyName("_LightAsQuad"), asQuad ? 1.0f : 0.0f);
    // The w part is the inverse squared range: range 5 gives 0.04, so the squared distance at the
    // edge, 25, scales to 1 without a square root.
    state.properties.SetVector(LightPropertyName("_LightPos"), Vector4f(position.x, position.y, position.z, 1.0f / (data.m_Range * data.m_Range)));
    state.properties.SetVector(LightPropertyName("_LightDir"), Vector4f(direction.x, direction.y, direction.z, 0.0f));
    const ColorRGBAf& c = data.m_FinalColor;
    state.properties.SetVector(LightPropertyName("_LightColor"), Vector4f(c.r, c.g, c.b, c.a));
    material.SetTexture(LightPropertyName("_LightTextureB0"), GetBuiltinAttenuationTexture());
}
