/*
 * Draws a camera's objects twice around a lighting step: a base pass fills a normals buffer along
 * with the target's depth and stencil, the lights are accumulated in a light buffer, and a final
 * pass redraws the objects with that buffer bound. DoPrePassRenderLoop fixes the order, and each
 * step uses results of the ones before. The base pass stores the sub-shader index in each record
 * for the final pass and copies records it can't draw to the leftovers. Global shader state is
 * shared by the steps, so shadow keywords and the stencil flag are put back before the final pass.
 * Without a normals buffer the later steps are skipped.
 */
#include "Runtime/RenderLoops/PrePassRenderLoop.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/RenderLoops/DeferredDepthTextures.h"
#include "Runtime/RenderLoops/DeferredLights.h"
#include "Runtime/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/RenderLoops/ObjectShaderParams.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderSort.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/RenderLoopHelpers.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
int32_t PrePassPropertyName(const char* name)
{
    return FastPropertyName::FromString(name);
}

int32_t PrePassObjectID(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

PPtr<Material>& LightMaterialSlot()
{
    static PPtr<Material> s_Slot;
    return s_Slot;
}

// The normals buffer's or light buffer's clear: light multiplies down from white, or adds up from black.
ColorRGBAf LightBufferClearColor(bool hdr)
{
    // Must match the plain textures the final pass falls back to: black with HDR, white without.
    return hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1);
}

int PrePassSubShader(const DrawRecord& record)
{
    if (record.shader == nullptr || record.shader->GetRuntimeShader() == nullptr)
        return -1;
    const int chosen = record.GetSubShaderIndex();
    // An index already stored in the record wins, so the final pass uses the one the base pass
    // wrote. An index at or past the count becomes -1, as 3 of 3 does; a negative index passes
    // through, so callers test for below 0.
    const int index = chosen != kSubShaderNotChosen ? chosen : record.shader->GetPrePassSubShaderIndex();
    return index < record.shader->GetRuntimeShader()->GetSubShaderCount() ? index : -1;
}

RenderTexture* RenderPrePassLighting(RenderLoop& loop, DeferredLightList& lights, RenderTexture* target, RenderTexture* normals, const Vector4f& fade,
                                     const LightLayerTable& table, bool leftoverReceivers)
{
    Camera& camera = *loop.context.camera;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();
    const int shadowQuality = CurrentShadowQuality();
    Material* material = GetPrePassLightMaterial();
    // Leaves before either lighting event runs; the final pass then gets a null buffer and samples
    // a plain texture.
    if (material == nullptr)
        return nullptr;
    LoadBuiltinLightMeshes();
    if (normals != nullptr)
    {
        state.properties.SetTexture(PrePassPropertyName("_CameraNormalsTexture"), normals);
        state.properties.SetTexture(PrePassPropertyName("_LastCameraNormalsTexture"), normals);
    }
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetNegativeScaleWinding(false);
    GfxStencilStateDesc disabled{};
    disabled.readMask = disabled.writeMask = 0xFF;
    disabled.stencilFuncFront = disabled.stencilFuncBack = 8;
    // Made now but set only after the lights, so that no stencil test of theirs carries on into
    // the final pass.
    const DeviceStencilState* disabledState = device.CreateStencilState(disabled);
    const bool hdr = camera.GetUsingHDR();
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* lightBuffer = nullptr;
    {
        GfxDeviceMatricesScope matrices(device);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetWorldMatrix(identity);
        camera.GetCommandBuffers().Execute(kCameraEventBeforeLighting, state);
        // The main light counts as one extra entry at the end: with three entries and a main
        // light, i = 3 picks lights.main, which is drawn last.
        const size_t count = lights.entries.size() + (lights.hasMain ? 1 : 0);
        for (size_t i = 0; i < count; ++i)
        {
            const DeferredLightEntry& entry = i < lights.entries.size() ? lights.entries[i] : lights.main;
            // Taken on the first light and kept for the rest: a frame without lights needs only
            // the small buffer below, and clearing again would drop the light gathered so far.
            if (lightBuffer == nullptr)
            {
                lightBuffer = pool != nullptr ? pool->GetTempBuffer(-1, -1, 0, hdr ? 9 : 7, 0, 1, 1) : nullptr;
                if (lightBuffer == nullptr || !lightBuffer->Create())
                {
                    // The pool refused: no light is drawn this frame.
                    if (lightBuffer != nullptr)
                        pool->ReleaseTempBuffer(lightBuffer);
                    // Null again, so the code after the loop sees that no light was drawn and asks
                    // for the small buffer.
                    lightBuffer = nullptr;
                    break;
                }
                lightBuffer->SetName("Light Buffer");
                lightBuffer->SetFilterMode(0);
                RenderSurfaceBase* color = lightBuffer->GetColorSurface();
                // The target's own depth surface is attached, so the lights meet the depth and
                // stencil values the base pass left there.
                RenderTexture::SetActiveMultiple(1, &color, target != nullptr ? target->GetDepthSurface() : nullptr, &lightBuffer, 0, -1, 0);
                GraphicsHelper::Clear(1, LightBufferClearColor(hdr), 1.0f, 0);
            }
            RenderDeferredLightEntry(camera, entry, shadowQuality, lightBuffer, target, fade, table, state, *material, hdr ? 1 : 0, kLightBlendFromPass,
                                     leftoverReceivers, loop.context.shadowCache);
        }
    }
    // The keywords live in global state; those of a shadowed light could otherwise still be on for
    // the final pass.
    ClearShadowKeywords(state.keywords);
    SetBuiltinVectorValue("palvo_LightmapFade", Vector4f(fade.x, fade.y, 1, 1));
    device.SetStencilState(disabledState, 0);
    if (lightBuffer == nullptr && pool != nullptr)
    {
        // No light drawn: a small buffer of "no light" keeps the final pass's sampling defined.
        lightBuffer = pool->GetTempBuffer(16, 16, 0, hdr ? 9 : 7, 0, 1, 1);
        if (lightBuffer != nullptr)
        {
            lightBuffer->SetName("Fake Light Buffer");
            lightBuffer->SetFilterMode(0);
            RenderTexture::SetActive(lightBuffer, 0, -1, 0);
            GraphicsHelper::Clear(1, LightBufferClearColor(hdr), 1.0f, 0);
        }
    }
    if (lightBuffer != nullptr)
        RenderLoop::SetBuiltinTexture(loop, kBuiltinPrePassLightBuffer, lightBuffer);
    camera.GetCommandBuffers().Execute(kCameraEventAfterLighting, state);
    device.SetWireframe(wireframe);
    return lightBuffer;
}

// Walks the same sorted records as the base pass and batches neighbours: a pass is applied again
// only when the object's state, the harmonics or the pass index differs from the last draw.
void RenderPrePassFinal(RenderLoop& loop, DrawRecordArray& records, RenderTexture* target, RenderTexture* lightBuffer, bool hdr)
{
    RenderLoopContext& context = loop.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();
    device.SetNegativeScaleWinding(false);
    RenderTexture::SetActive(target, 0, -1, 0);
    camera.Clear(true);
    const int32_t lightBufferName = PrePassPropertyName("_LightBuffer");
    if (lightBuffer != nullptr)
        lightBuffer->BindToProperty(state.properties, lightBufferName);
    else
        state.properties.SetTexture(lightBufferName, hdr ? GetBuiltinBlackTexture() : GetBuiltinWhiteTexture());
    camera.GetCommandBuffers().Execute(kCameraEventBeforeFinalPass, state);
    device.SetViewMatrix(context.worldToCamera);

    DrawCallBatcher batcher(&context);
    SetupObjectSH shSetter(batcher);
    SetupObjectLightmapST lightmapSetter(batcher);
    SphericalHarmonicsL2 zeroSH;
    zeroSH.SetZero();
    // Matches the zero coefficients that the constructor of shSetter has just written; another
    // start value would make the first comparison wrong.
    SphericalHarmonicsL2 lastSH = zeroSH;
    const RenderSettings* renderSettings = GetRenderSettings();
    const SphericalHarmonicsL2 ambientSH = renderSettings != nullptr ? renderSettings->GetAmbientProbeInUse() : zeroSH;
    ObjectDrawState previous;
    bool havePrevious = false;
    int previousPass = -1;
    const VertexChannelBindings* channels = nullptr;
    for (DrawRecord& record : records)
    {
        // Records that went to the leftovers give a negative index here again and are skipped; the
        // others repeat the index stored by the base pass.
        const int subShader = PrePassSubShader(record);
        if (subShader < 0)
            continue;
        BaseRenderer& renderer = *record.node->renderer;
        ObjectDrawState current;
        current.Fill(record);
        bool changed = false;
        if (!havePrevious || !ObjectDrawStateBaseEquals(current, previous))
        {
            // Collected objects must be drawn before the fade and the winding sign change under
            // them.
            batcher.Flush();
            previous = current;
            havePrevious = true;
            SetLODFade(device, state.keywords, record.node->lodFade);
            SetWorldTransformSign(device, record.IsMirrored());
            changed = true;
        }
        lightmapSetter.Setup(renderer, record.staticBatchID != 0);
        // SetObjectHarmonics is given lastSH to update, so a copy from before the call is what
        // reveals a change.
        const SphericalHarmonicsL2 before = lastSH;
        SetObjectHarmonics(renderer, record.node->worldAABB, ambientSH, IsRendererProbeLitWithoutLightmap(renderer), shSetter, lastSH);
        if (std::memcmp(before.sh, lastSH.sh, sizeof(lastSH.sh)) != 0)
            changed = true;
        VozoreVar::SubShader& sub = record.shader->GetRuntimeShader()->GetSubShader(subShader);
        const DrawTransform transform{&record.node->worldMatrix, record.node->transformType};
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            VozoreVar::Pass& pass = sub.GetPass(p);
            if (pass.GetState().lightMode != VozoreVar::kLightModePrepassFinal)
                continue;
            bool apply = changed;
            // With one final pass per sub-shader, an equal neighbour joins the batch without a new
            // ApplyPass. With final passes 1 and 2, the next object goes back from 2 to 1, so each
            // switch flushes and applies again.
            if (p != previousPass)
            {
                batcher.Flush();
                apply = true;
            }
            if (apply)
            {
                channels = record.material->ApplyPass(pass, state, record.shader, p);
                previousPass = p;
            }
            // The bindings outlive the object: a neighbour that skips ApplyPass uses the last
            // ones, and if those were null it is not drawn either.
            if (channels != nullptr)
                batcher.AddRenderer(renderer, transform, record.subsetIndex, *channels);
        }
    }
    batcher.Flush();
    camera.GetCommandBuffers().Execute(kCameraEventAfterFinalPass, state);
}
}  // namespace

bool PrePassDrawRecordLess::operator()(const DrawRecord& a, const DrawRecord& b) const
{
    if (const int c = CompareDeferredRecordKeys(a, b, coarseDistance))
        return c < 0;
    if (a.material != b.material)
    {
        // Instance IDs rather than addresses give the order, with 0 for a null material.
        const int32_t ma = PrePassObjectID(a.material);
        const int32_t mb = PrePassObjectID(b.material);
        if (ma != mb)
            return ma < mb;
    }
    // A NaN distance orders as the farthest, so the order stays strict.
    const float da = std::isnan(a.sortDistance) ? -INFINITY : a.sortDistance;
    const float db = std::isnan(b.sortDistance) ? -INFINITY : b.sortDistance;
    // The larger sortDistance goes first: -5 comes before -20, and a NaN, by now minus infinity,
    // goes last. Left as it was, a NaN would tie with every value and break the strict order a
    // sort needs.
    if (da != db)
        return da > db;
    return a.customSortKey > b.customSortKey;
}

void SortPrePassDrawRecords(JobFence& fence, DrawRecord* records, size_t count, bool coarseDistance, int* jobsUsed)
{
    // Only schedules the work: the records must stay in place and untouched until the fence is
    // done.
    RenderSort::ScheduleSort(fence, records, count, PrePassDrawRecordLess{coarseDistance}, jobsUsed);
}

Material* GetPrePassLightMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // Without settings the slot is returned as it stands, possibly null, so callers must test the
    // result.
    if (settings != nullptr)
        settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).CreateMaterial(LightMaterialSlot(), 2);
    return LightMaterialSlot();
}

// Returns the normals buffer, or null before anything is drawn or added to the leftovers. The
// bounds are grown but never reset, and leftoverReceivers is only ever set to true, so the caller
// must pass them in empty and false.
RenderTexture* RenderPrePassBase(RenderLoop& loop, DrawRecordArray& records, RenderTexture* target, const LightLayerTable& table, DrawRecordArray& leftovers,
                                 MinMaxAABB& receiverBounds, bool& leftoverReceivers)
{
    RenderLoopContext& context = loop.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();
    device.SetNegativeScaleWinding(false);
    GfxStencilStateDesc stencilDesc{};
    stencilDesc.stencilEnable = 1;
    stencilDesc.readMask = 0xFF;
    // The mask keeps the marks to their own bits, so the draws leave the other stencil bits of the
    // target alone.
    stencilDesc.writeMask = kGBufferStencilWriteMask;
    stencilDesc.stencilFuncFront = stencilDesc.stencilFuncBack = 8;
    stencilDesc.stencilPassOpFront = stencilDesc.stencilPassOpBack = 2;
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);

    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* normals = pool != nullptr ? pool->GetTempBuffer(-1, -1, 0, 7, 0, 0, 1) : nullptr;
    if (normals == nullptr)
        return nullptr;
    normals->SetName("Deferred NormalsSpec");
    normals->SetFilterMode(0);
    if (!normals->Create())
    {
        pool->ReleaseTempBuffer(normals);
        return nullptr;
    }
    const bool clearNothing = camera.GetClearFlags() == Camera::kClearNothing;
    RenderSurfaceBase* color = normals->GetColorSurface();
    RenderTexture::SetActiveMultiple(1, &color, target != nullptr ? target->GetDepthSurface() : nullptr, &normals, 0, -1, clearNothing ? 4u : 12u);
    RenderLoop::SetBuiltinTexture(loop, kBuiltinPrePassNormals, normals);
    GraphicsHelper::Clear(clearNothing ? 1u : 7u, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);

    device.SetViewMatrix(context.worldToCamera);
    camera.GetCommandBuffers().Execute(kCameraEventBeforeGBuffer, state);
    DrawCallBatcher batcher(&context);
    SetupObjectReflectionProbes probeSetter(batcher);
    const ReflectionProbeBlock defaultProbes = GetDefaultReflectionProbes();
    // Equal to the empty block that the setter's constructor wrote, so an object with empty probes
    // at the start needs no write.
    ReflectionProbeBlock lastProbes = MakeEmptyReflectionProbes();
    leftovers.reserve(records.size() / 16);
    const float shadowDistance = camera.GetShadowDistance();
    ObjectDrawState previous;
    bool havePrevious = false;
    StencilledPassDrawer passes{device, batcher, state, stencil};
    for (DrawRecord& record : records)
    {
        BaseRenderer& renderer = *record.node->renderer;
        // Worked out before the sub-shader test, because leftovers can receive shadows too and
        // must then widen the bounds.
        const bool inRange = IsRecordInShadowRange(record, context.worldToCamera, shadowDistance);
        const bool receiver = inRange && renderer.GetReceiveShadows() != 0;
        const int subShader = PrePassSubShader(record);
        if (subShader < 0)
        {
            leftovers.push_back(record);
            if (receiver)
            {
                GrowReceiverBounds(receiverBounds, record.node->worldAABB);
                leftoverReceivers = true;
            }
            continue;
        }
        // Keeps the mirrored bit and replaces the rest with the index. This has to come before
        // Fill, which copies the value into the state that batching compares.
        record.subShaderAndWinding = static_cast<uint16_t>((record.subShaderAndWinding & kDrawRecordMirrored) | subShader);
        ObjectDrawState current;
        current.Fill(record);
        bool changed = false;
        if (!havePrevious || !ObjectDrawStateBaseEquals(current, previous))
        {
            batcher.Flush();
            previous = current;
            havePrevious = true;
            SetLODFade(device, state.keywords, record.node->lodFade);
            SetWorldTransformSign(device, record.IsMirrored());
            changed = true;
        }
        const ReflectionProbeBlock probes = GetObjectReflectionProbes(*record.node, defaultProbes);
        // The probe values go into the batcher's sheet, so a change flushes inside Set but leaves
        // changed alone: it is no reason to apply the pass again.
        if (probes != lastProbes)
        {
            probeSetter.Set(probes);
            lastProbes = probes;
        }
        const bool lightmapped = record.GetStaticLightmapIndex() < kLightmapIndexNone;
        // Marks the object's pixels with what later steps can test: whether a lightmap or probes
        // light it, its shadow range and its layer. The lighting step must get the same table, or
        // the layer marks would not agree.
        const int reference = GetGBufferStencilRef(lightmapped || IsRendererProbeLitWithoutLightmap(renderer), inRange, renderer.GetLayer(), table);
        VozoreVar::SubShader& sub = record.shader->GetRuntimeShader()->GetSubShader(subShader);
        passes.Draw(record, renderer, sub, VozoreVar::kLightModePrepassBase, reference, changed, receiver ? &receiverBounds : nullptr);
    }
    batcher.Flush();
    camera.GetCommandBuffers().Execute(kCameraEventAfterGBuffer, state);
    return normals;
}

void DoPrePassRenderLoop(RenderLoop& loop, DrawRecordArray& records, DrawRecordArray& leftovers, RenderTexture*& depth, RenderTexture*& depthNormals,
                         const ActiveLights* activeLights, bool& ownDepth)
{
    depth = nullptr;
    depthNormals = nullptr;
    ownDepth = false;
    RenderLoopContext& context = loop.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();

    JobFence sortFence;
    // The sort runs on jobs while the set-up below goes on; nothing may read or change the records
    // until the fence is synced.
    SortPrePassDrawRecords(sortFence, records.data(), records.size(), UseCoarseDistanceSort(camera.GetOpaqueSortMode()));
    // Shadow fading is the shadow system's: until it exists the fade vector is zero.
    const Vector4f fade(0, 0, 0, 0);
    SetBuiltinVectorValue("palvo_LightmapFade", fade);
    SetDeferredAmbient();
    RenderTexture* target = camera.GetCurrentTargetTexture();
    if (target != nullptr)
        target->Create();
    LightLayerTable table;
    BuildLightLayerStencilTable(table, GetLayersExcludedByLights());
    // Stays off for the base pass and the lighting, which are given stencil states of their own,
    // and goes back on before the final pass and on the early return.
    state.applyStencilState = false;
    SyncJobFence(sortFence);

    MinMaxAABB receivers(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
    bool leftoverReceivers = false;
    RenderTexture* normals = RenderPrePassBase(loop, records, target, table, leftovers, receivers, leftoverReceivers);
    if (normals == nullptr)
    {
        // The pool refused the normals buffer: nothing is drawn this frame.
        state.applyStencilState = true;
        leftovers.clear();
        return;
    }
    if (!ReceiverBoundsEmpty(receivers))
    {
        // The margin gives flat receivers some thickness: a floor at y = 0 then spans -0.01 to
        // 0.01.
        receivers.m_Min = receivers.m_Min - Vector3f(0.01f, 0.01f, 0.01f);
        receivers.m_Max = receivers.m_Max + Vector3f(0.01f, 0.01f, 0.01f);
    }
    DeferredLightList lights;
    // Has to wait for the base pass, because the receiver bounds are complete only after it has
    // visited each record.
    BuildDeferredLightList(lights, activeLights, const_cast<CullResults*>(context.cullResults), context.shadowCache, receivers);

    const GraphicsCapabilities& caps = GetGraphicsCaps();
    // OpenGL ES 2 gets its depth by drawing the records again, while other renderers resolve the
    // depth already there. Leftovers are added to the ES 2 depth only when the camera asks for a
    // depth texture or the main light is directional with shadows.
    if (device.GetRenderer() == kRendererOpenGLES2)
    {
        depth = RenderPrePassBaseDepth(loop, records, state);
        ownDepth = depth != nullptr;
        const bool wantsDepth = (camera.GetDepthTextureMode() & 1) != 0;
        const ActiveLight* main = activeLights != nullptr && activeLights->hasMainLight && !activeLights->lights.empty() ? &activeLights->lights[0] : nullptr;
        const bool shadowedSun = main != nullptr && main->type == kLightDirectional && main->light->m_Shadows.m_Type != 0;
        if (depth != nullptr && caps.hasDepthRenderTextures && (wantsDepth || shadowedSun))
            RenderLeftoverDepth(loop, depth, leftovers, depth->GetColorSurface(), depth->GetDepthSurface(), wantsDepth);
    }
    else
    {
        TextureID depthID = 0;
        ResolveDeferredDepth(device, loop, target != nullptr ? target->GetDepthFormat() : 2, depth, depthID, ownDepth);
    }
    if (depth != nullptr && caps.hasDepthRenderTextures)
    {
        state.properties.SetTexture(PrePassPropertyName("_CameraDepthTexture"), depth);
        state.properties.SetTexture(PrePassPropertyName("_LastCameraDepthTexture"), depth);
    }

    RenderTexture* lightBuffer = RenderPrePassLighting(loop, lights, target, normals, fade, table, leftoverReceivers);
    state.applyStencilState = true;
    RenderPrePassFinal(loop, records, target, lightBuffer, camera.GetUsingHDR());

    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        depthNormals = RenderDepthNormalsFromGBuffer(loop);
        // Building the depth-normals texture can leave another target active, so the camera's own
        // is put back.
        RenderTexture::SetActive(target, 0, -1, 0);
    }
    // Command buffers run during the steps above can change the view, so the caller gets the
    // camera's matrix and normal winding back.
    device.SetViewMatrix(context.worldToCamera);
    device.SetNegativeScaleWinding(false);
    // Released only now, after the lighting step has read its entries.
    ReleaseDeferredLightList(lights);
}
