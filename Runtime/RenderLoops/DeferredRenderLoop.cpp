/*
 * Runs deferred shading for one camera: it sorts the draw records, fills four G-buffer targets and
 * the stencil, then applies reflections and lights in screen space. Records whose shader has no
 * deferred subshader are not drawn but handed back as leftovers. The stencil reference written
 * with each object links the two halves: it holds shadow range, lightmapping and light layer for
 * the later passes. With HDR the camera target itself is the fourth G-buffer target and collects
 * the light; otherwise a separate light buffer is combined by a final pass.
 */
#include "Runtime/RenderLoops/DeferredRenderLoop.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/RenderLoops/DeferredDepthTextures.h"
#include "Runtime/RenderLoops/DeferredLights.h"
#include "Runtime/RenderLoops/DeferredReflections.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RendererLightingInputs.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/RenderLoops/ObjectShaderParams.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderSort.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureDecodeValues.h"

namespace
{
int32_t LoopPropertyName(const char* name)
{
    return FastPropertyName::FromString(name);
}

// Same order as the G-buffer's textures; the fourth one doubles as the light buffer.
const char* const kGBufferNames[kGBufferTargetCount] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1", "_CameraGBufferTexture2",
                                                       "_CameraGBufferTexture3"};

// Null gives 0, so records without a material can be ordered too.
int32_t ObjectID(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Keeps the float's top eight bits, the sign and the upper seven exponent bits, so one bucket
// spans a factor of four. -1 (0xBF800000) gives 0xBF, -3 and -7 both give 0xC0, and -10 gives
// 0xC1; among negative distances the lower bucket is the one closer to zero.
uint32_t CoarseBucket(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, 4);
    return bits >> 24;
}

// A NaN distance orders as the farthest, so the comparison stays a strict order.
float DeferredDistanceKey(float distance)
{
    return std::isnan(distance) ? -INFINITY : distance;
}


// Above 1 a plain 2.2 power takes over, so bright colours are not clipped, and 1 maps to exactly
// 1. For example, 0.5 gives about 0.214 and 2 gives about 4.59.
float SRGBToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

// GetDeferredShadingMaterial fills this slot, and the final pass reads it as it stands, so the
// former has to run first.
PPtr<Material>& DeferredShadingMaterialSlot()
{
    static PPtr<Material> s_Slot;
    return s_Slot;
}

const BuiltinShaderSettings* GetShaderSetting(int kind)
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr ? &settings->GetBuiltinShaderSettings(kind) : nullptr;
}



}  // namespace

void SetBuiltinVectorValue(const char* name, const Vector4f& value)
{
    // The names must be set up before the lookup. A name that is not found is ignored and no value
    // changes.
    InitBuiltinParamNames();
    int index = -1;
    if (FindBuiltinVectorParam(name, &index))
        GetGfxDevice().GetBuiltinParamValues().GetVector(index) = value;
}

// A record's view depth against the shadow distance, also with its bounds pulled towards the camera.
bool IsRecordInShadowRange(const DrawRecord& record, const Matrix4x4f& worldToCamera, float shadowDistance)
{
    if (record.viewDepth <= shadowDistance)
        return true;
    // Elements 2, 6 and 10 are the matrix row that yields view depth, so the sum is the box's half
    // length along the view axis. With depth 55, shadow distance 50 and a half length of 6, 55 - 6
    // = 49 still counts as in range.
    const Vector3f& e = record.node->worldAABB.m_Extent;
    const float projected = std::fabs(worldToCamera[2]) * e.x + std::fabs(worldToCamera[6]) * e.y + std::fabs(worldToCamera[10]) * e.z;
    return record.viewDepth - projected <= shadowDistance;
}

// fmin and fmax answer the other operand when one is NaN, so a broken box cannot spoil the bounds.
// Starting from infinite, inverted corners, the first box replaces both.
void GrowReceiverBounds(MinMaxAABB& bounds, const AABB& box)
{
    const Vector3f lo = box.GetMin();
    const Vector3f hi = box.GetMax();
    bounds.m_Min = Vector3f(std::fmin(bounds.m_Min.x, lo.x), std::fmin(bounds.m_Min.y, lo.y), std::fmin(bounds.m_Min.z, lo.z));
    bounds.m_Max = Vector3f(std::fmax(bounds.m_Max.x, hi.x), std::fmax(bounds.m_Max.y, hi.y), std::fmax(bounds.m_Max.z, hi.z));
}

bool IsRendererProbeLitWithoutLightmap(const BaseRenderer& renderer)
{
    // Interpolated probes need the probes' cells, a single probe only their positions.
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr && RendererUsesLightProbes(renderer, settings->HasLightProbeTetrahedra(), settings->HasLightProbes());
}

void SetObjectHarmonics(BaseRenderer& renderer, const AABB& worldBounds, const SphericalHarmonicsL2& ambient, bool probeLit, SetupObjectSH& setter,
                        SphericalHarmonicsL2& last)
{
    SphericalHarmonicsL2 sh;
    GetRendererSH(renderer, worldBounds, ambient, probeLit, sh);
    // The caller carries the last harmonics from object to object, so neighbours with the same
    // coefficients cause no new setup. The comparison is by bytes and needs no tolerance.
    if (std::memcmp(sh.sh, last.sh, sizeof(sh.sh)) != 0)
    {
        setter.Set(sh);
        last = sh;
    }
}

// Draws a record with each pass of the given light mode. The pass and reference last applied stay
// in the object between records, so a run of alike records shares one state setup and can be
// batched. A caller that passes stateChanged must have flushed the batcher itself, because only a
// new pass or reference leads to a flush here.
void StencilledPassDrawer::Draw(const DrawRecord& record, BaseRenderer& renderer, VozoreVar::SubShader& sub, int lightMode, int reference,
                                bool stateChanged, MinMaxAABB* receiverBounds)
{
    const DrawTransform transform{&record.node->worldMatrix, record.node->transformType};
    for (int k = 0; k < sub.GetPassCount(); ++k)
    {
        VozoreVar::Pass& pass = sub.GetPass(k);
        if (pass.GetState().lightMode != lightMode)
            continue;
        bool apply = stateChanged;
        if (k != previousPass || reference != previousRef)
        {
            batcher.Flush();
            apply = true;
        }
        if (apply)
        {
            // The stencil is set after the pass, so that applying the pass cannot replace it. The
            // channels answered here are kept for the following records that need no new setup.
            channels = record.material->ApplyPass(pass, state, record.shader, k);
            device.SetStencilState(stencil, reference | device.GetStencilRefBits());
            previousPass = k;
            previousRef = reference;
        }
        // A record without a pass of this light mode never gets here, so it does not widen the
        // bounds.
        if (receiverBounds != nullptr)
            GrowReceiverBounds(*receiverBounds, record.node->worldAABB);
        if (channels != nullptr)
            batcher.AddRenderer(renderer, transform, record.subsetIndex, *channels);
    }
}

bool ReceiverBoundsEmpty(const MinMaxAABB& bounds)
{
    // The bounds start with the minimum at plus infinity and the maximum at minus infinity. A
    // corner still wholly at its starting value means that no box was added.
    const bool minEmpty = bounds.m_Min.x == INFINITY && bounds.m_Min.y == INFINITY && bounds.m_Min.z == INFINITY;
    const bool maxEmpty = bounds.m_Max.x == -INFINITY && bounds.m_Max.y == -INFINITY && bounds.m_Max.z == -INFINITY;
    return minEmpty || maxEmpty;
}

void SetDeferredAmbient()
{
    const RenderSettings* settings = GetRenderSettings();
    if (settings == nullptr)
        return;
    ColorRGBAf ambient = settings->GetAmbientSkyColorWithIntensity();
    // In this colour space the shaders expect linear light, so the three colour channels are
    // converted; alpha is passed through.
    if (GetActiveColorSpace() == 1)
        ambient = ColorRGBAf(SRGBToLinear(ambient.r), SRGBToLinear(ambient.g), SRGBToLinear(ambient.b), ambient.a);
    SetBuiltinVectorValue("palvo_Ambient", Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
}

uint32_t GetLayersExcludedByLights()
{
    LightManager* manager = GetLightManager();
    if (manager == nullptr)
        return 0;
    // Collects the layers that all lights share; a zero mask counts as every layer. Masks
    // 0xFFFFFFFF and 0xFFFFFEFF leave 0xFFFFFEFF, and the inverse, 0x100, says that some light
    // skips layer 8. With no lights the answer is 0.
    uint32_t lit = 0xFFFFFFFFu;
    for (Light& light : *manager)
    {
        const uint32_t mask = light.GetLightData().m_CullingMask;
        lit &= mask == 0 ? 0xFFFFFFFFu : mask;
    }
    return ~lit;
}

void BuildLightLayerStencilTable(LightLayerTable& table, uint32_t mask)
{
    // The four lowest layers of the mask get stencil bits 3 down to 0: mask 0x500 gives layer 8
    // bit 3 and layer 10 bit 2. Further layers keep -1 but are still counted, so the count can
    // exceed 4.
    table.mask = mask;
    table.count = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        table.bits[layer] = -1;
        if ((mask & (1u << layer)) == 0)
            continue;
        if (table.count < 4)
            table.bits[layer] = 3 - table.count;
        ++table.count;
    }
}

// Gathers the stencil bits of the layers this light leaves out, the same bits that
// GetGBufferStencilRef writes for objects on them. If layer 10 holds bit 2 and is the only one
// left out, the result is 4. Layers without a bit add nothing.
int ComputeLightLayerStencilBits(uint32_t cullingMask, const LightLayerTable& table)
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    int bits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && table.bits[layer] >= 0)
            bits |= 1 << table.bits[layer];
    return bits;
}

// A negative answer puts the first record ahead. Material and exact distance are not compared
// here; DeferredDrawRecordLess turns to them when this gives 0.
int CompareDeferredRecordKeys(const DrawRecord& a, const DrawRecord& b, bool coarseDistance)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey ? -1 : 1;
    if (a.queue != b.queue)
        return a.queue < b.queue ? -1 : 1;
    if (coarseDistance)
    {
        const uint32_t ca = CoarseBucket(a.sortDistance);
        const uint32_t cb = CoarseBucket(b.sortDistance);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.lightmapIndices != b.lightmapIndices)
        return a.lightmapIndices < b.lightmapIndices ? -1 : 1;
    // IDs are compared as signed numbers in descending order, so records with a positive batch ID
    // come before those with 0, which are not statically batched.
    const int32_t batchA = static_cast<int32_t>(a.staticBatchID);
    const int32_t batchB = static_cast<int32_t>(b.staticBatchID);
    if (batchA != batchB)
        return batchA > batchB ? -1 : 1;
    return 0;
}

bool DeferredDrawRecordLess::operator()(const DrawRecord& a, const DrawRecord& b) const
{
    if (const int c = CompareDeferredRecordKeys(a, b, coarseDistance))
        return c < 0;
    // Within one material the larger value goes first, and as the farthest end is minus infinity,
    // that is the nearer record. Drawing near objects first lets the depth test reject hidden
    // pixels. Different materials are ordered by ID, which keeps the records of each together.
    if (a.material == b.material)
        return DeferredDistanceKey(a.sortDistance) > DeferredDistanceKey(b.sortDistance);
    return ObjectID(a.material) < ObjectID(b.material);
}

void SortDeferredDrawRecords(JobFence& fence, DrawRecord* records, size_t count, bool coarseDistance, int* jobsUsed)
{
    // This only schedules the work: the records must stay in place, unread and unchanged, until
    // the fence is synced.
    RenderSort::ScheduleSort(fence, records, count, DeferredDrawRecordLess{coarseDistance}, jobsUsed);
}

int GetGBufferStencilRef(bool lightmappedOrProbeLit, bool inShadowRange, int layer, const LightLayerTable& table)
{
    // The flags name what an object lacks: one that has a lightmap or probes and lies in shadow
    // range carries just the written flag and its layer's bit.
    int reference = lightmappedOrProbeLit ? kGBufferStencilWritten : kGBufferStencilWritten | kGBufferStencilNoLightmap;
    if (!inShadowRange)
        reference |= kGBufferStencilNoShadows;
    // The range check keeps an unexpected layer number from indexing outside the table. A layer
    // that holds bit 3 adds 8.
    if (layer >= 0 && layer < 32 && table.bits[layer] >= 0)
        reference |= 1 << table.bits[layer];
    return reference;
}

Material* GetDeferredShadingMaterial()
{
    if (const BuiltinShaderSettings* setting = GetShaderSetting(GraphicsSettings::kDeferredShading))
        setting->CreateMaterial(DeferredShadingMaterialSlot(), 2);
    return DeferredShadingMaterialSlot();
}

GBufferResult RenderDeferredGBuffer(RenderLoop& loop, DrawRecordArray& records, RenderTexture* target, const LightLayerTable& table,
                                    DrawRecordArray& leftovers, MinMaxAABB& receiverBounds, bool hdr, bool reflections)
{
    GBufferResult result;
    RenderLoopContext& context = loop.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    device.SetNegativeScaleWinding(false);

    // The test accepts each pixel and stores the reference where the depth test passes, so the
    // flags of the frontmost object remain. The write mask keeps other stencil bits untouched.
    GfxStencilStateDesc stencilDesc{};
    stencilDesc.stencilEnable = 1;
    stencilDesc.readMask = 0xFF;
    stencilDesc.writeMask = kGBufferStencilWriteMask;
    stencilDesc.stencilFuncFront = stencilDesc.stencilFuncBack = 8;
    stencilDesc.stencilPassOpFront = stencilDesc.stencilPassOpBack = 2;
    stencilDesc.stencilFailOpFront = stencilDesc.stencilFailOpBack = 0;
    stencilDesc.stencilZFailOpFront = stencilDesc.stencilZFailOpBack = 0;
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);

    TempBufferPool* pool = GetTempBufferPool();
    const int wideFormat = caps.supportsRenderTextureFormat[8] ? 8 : 0;
    const int readWrite01 = caps.gbufferLinearAlbedoTargets ? 1 : 0;
    const int formats[kGBufferTargetCount] = {0, 0, wideFormat, wideFormat};
    const int readWrites[kGBufferTargetCount] = {readWrite01, readWrite01, 1, 1};
    for (int i = 0; i < kGBufferTargetCount; ++i)
    {
        // With HDR the light goes straight into the camera's target. That texture does not come
        // from the pool and must not be released with the others.
        if (i == 3 && hdr)
        {
            result.textures[i] = target;
            continue;
        }
        RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(-1, -1, 0, formats[i], 0, readWrites[i], 1) : nullptr;
        if (texture == nullptr || !texture->Create())
        {
            // The pool refused: nothing is drawn deferred this frame.
            if (texture != nullptr)
                pool->ReleaseTempBuffer(texture);
            // Each earlier buffer is unregistered before it goes back, so the built-in slots do
            // not refer to a texture that the pool may hand out again.
            for (int j = 0; j < i; ++j)
                if (result.textures[j] != target)
                {
                    RenderLoop::SetBuiltinTexture(loop, kBuiltinGBufferFirst + j, nullptr);
                    pool->ReleaseTempBuffer(result.textures[j]);
                }
            return GBufferResult();
        }
        texture->SetName("Deferred GBuffer");
        texture->SetFilterMode(0);
        RenderLoop::SetBuiltinTexture(loop, kBuiltinGBufferFirst + i, texture);
        result.textures[i] = texture;
    }
    result.valid = true;

    if (hdr)
    {
        RenderTexture::SetActive(target, 0, -1, 1);
        camera.Clear(true);
    }
    const bool clearNothing = camera.GetClearFlags() == Camera::kClearNothing;
    // A camera that clears nothing keeps its depth and stencil; the G-buffer's colours are zeroed
    // either way.
    const uint32_t clearMask = clearNothing ? 1u : 7u;
    const uint32_t targetFlags = (clearNothing ? 4u : 12u) | (hdr ? 1u : 0u);
    RenderSurfaceBase* colors[kGBufferTargetCount];
    RenderTexture* owners[kGBufferTargetCount];
    const int temporaries = hdr ? 3 : 4;
    for (int i = 0; i < kGBufferTargetCount; ++i)
    {
        owners[i] = result.textures[i];
        colors[i] = owners[i] != nullptr ? owners[i]->GetColorSurface() : nullptr;
    }
    RenderSurfaceBase* depthSurface = target != nullptr ? target->GetDepthSurface() : nullptr;
    // With HDR the first binding leaves out the fourth target, so that zeroing the temporaries
    // does not wipe the background the camera has just cleared into it. The second binding adds it
    // for drawing.
    RenderTexture::SetActiveMultiple(temporaries, colors, depthSurface, owners, 0, -1, targetFlags);
    GraphicsHelper::Clear(clearMask, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    if (hdr)
        RenderTexture::SetActiveMultiple(kGBufferTargetCount, colors, depthSurface, owners, 0, -1, targetFlags);

    device.SetViewMatrix(context.worldToCamera);
    camera.GetCommandBuffers().Execute(kCameraEventBeforeGBuffer, state);

    DrawCallBatcher batcher(&context);
    SetupObjectSH shSetter(batcher);
    SetupObjectLightmapST lightmapSetter(batcher);
    SetupObjectReflectionProbes probeSetter(batcher);
    SphericalHarmonicsL2 zeroSH;
    zeroSH.SetZero();
    SphericalHarmonicsL2 lastSH = zeroSH;
    const RenderSettings* renderSettings = GetRenderSettings();
    const SphericalHarmonicsL2 ambientSH = renderSettings != nullptr ? renderSettings->GetAmbientProbeInUse() : zeroSH;
    const ReflectionProbeBlock defaultProbes = GetDefaultReflectionProbes();
    ReflectionProbeBlock lastProbes = MakeEmptyReflectionProbes();
    if (reflections)
    {
        // The reflection pass lights every object: the G-buffer gets black probes for all of them.
        ReflectionProbeBlock black = MakeEmptyReflectionProbes();
        for (ReflectionProbeData& probe : black.probes)
        {
            probe.cubeTexture = GetBuiltinBlackCubeTextureID();
            probe.hdr = GetTextureDecodeValues(0, 0);
        }
        probeSetter.Set(black);
    }

    // An estimate of one leftover in sixteen: 1600 records reserve 100 places, and the array grows
    // past that if needed.
    leftovers.reserve(records.size() / 16);
    ObjectDrawState previous;
    bool havePrevious = false;
    StencilledPassDrawer passes{device, batcher, state, stencil};
    const float shadowDistance = camera.GetShadowDistance();
    for (DrawRecord& record : records)
    {
        const VozoreVar::RuntimeShader* runtime = record.shader != nullptr ? record.shader->GetRuntimeShader() : nullptr;
        int subShader = record.GetSubShaderIndex();
        // A subshader already chosen for the record wins over the shader's deferred one. A
        // negative index sends the record to the leftovers.
        if (subShader == kSubShaderNotChosen)
            subShader = record.shader != nullptr ? record.shader->GetDeferredSubShaderIndex() : -1;
        BaseRenderer& renderer = *record.node->renderer;
        const bool inRange = IsRecordInShadowRange(record, context.worldToCamera, shadowDistance);
        const bool receiver = inRange && renderer.GetReceiveShadows() != 0;
        // Leftovers keep their sorted order. The receivers among them still widen the bounds,
        // since they need shadows too, and the flag tells the light passes to keep the shadow maps
        // for them.
        if (subShader < 0 || runtime == nullptr || subShader >= runtime->GetSubShaderCount())
        {
            if (receiver)
            {
                GrowReceiverBounds(receiverBounds, record.node->worldAABB);
                result.leftoverReceivers = true;
            }
            leftovers.push_back(record);
            continue;
        }
        // The mirrored bit shares this field with the subshader index and has to survive the
        // write.
        record.subShaderAndWinding = static_cast<uint16_t>((record.subShaderAndWinding & kDrawRecordMirrored) | subShader);
        const bool probeLit = IsRendererProbeLitWithoutLightmap(renderer);

        ObjectDrawState current;
        current.Fill(record);
        bool changed = false;
        // Queued draws still rely on the old fade and winding, so they go out before either
        // changes. The first record always takes this branch, which sets the initial state.
        if (!havePrevious || !ObjectDrawStateBaseEquals(current, previous))
        {
            batcher.Flush();
            previous = current;
            havePrevious = true;
            SetLODFade(device, state.keywords, record.node->lodFade);
            SetWorldTransformSign(device, record.IsMirrored());
            changed = true;
        }
        else if (record.shader->GetDisableBatching(record.node->lodFade))
        {
            batcher.Flush();
        }

        const bool staticallyBatched = record.staticBatchID != 0;
        lightmapSetter.Setup(renderer, staticallyBatched);
        SetObjectHarmonics(renderer, record.node->worldAABB, ambientSH, probeLit, shSetter, lastSH);
        if (!reflections)
        {
            const ReflectionProbeBlock probes = GetObjectReflectionProbes(*record.node, defaultProbes);
            if (probes != lastProbes)
            {
                probeSetter.Set(probes);
                lastProbes = probes;
            }
        }

        VozoreVar::SubShader& sub = const_cast<VozoreVar::RuntimeShader*>(runtime)->GetSubShader(subShader);
        const bool lightmapped = record.GetStaticLightmapIndex() < kLightmapIndexNone;
        // The reference carries the shadow range alone; whether the renderer receives shadows
        // decides only if its box joins the receiver bounds.
        const int reference = GetGBufferStencilRef(lightmapped || probeLit, inRange, renderer.GetLayer(), table);
        passes.Draw(record, renderer, sub, VozoreVar::kLightModeDeferred, reference, changed, receiver ? &receiverBounds : nullptr);
    }
    // The last batch is still queued here and has to be drawn before the command buffers of the
    // next event see the G-buffer.
    batcher.Flush();
    camera.GetCommandBuffers().Execute(kCameraEventAfterGBuffer, state);
    return result;
}

void RenderDeferredFinalPass(RenderLoop& loop, RenderTexture* target, RenderTexture* lightBuffer)
{
    Camera& camera = *loop.context.camera;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();
    device.SetNegativeScaleWinding(false);
    RenderTexture::SetActive(target, 0, -1, 0);
    // Wireframe would reduce the full-screen draw to its edges, so it is off for this pass and
    // restored at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    state.properties.SetFloat(LoopPropertyName("_StencilNonBackground"), 128.0f);
    camera.Clear(true);
    const int32_t lightBufferName = LoopPropertyName("_LightBuffer");
    if (lightBuffer != nullptr)
        lightBuffer->BindToProperty(state.properties, lightBufferName);
    else
        state.properties.SetTexture(lightBufferName, GetBuiltinWhiteTexture());
    camera.GetCommandBuffers().Execute(kCameraEventBeforeFinalPass, state);
    // The source is null because the light comes in through "_LightBuffer". Without a material the
    // draw is skipped, yet the events before and after it still run.
    if (Material* material = DeferredShadingMaterialSlot())
        Graphics::BlitMaterial(nullptr, target, material, 1, false, -1, Vector2f(1, 1), Vector2f(0, 0));
    camera.GetCommandBuffers().Execute(kCameraEventAfterFinalPass, state);
    device.SetWireframe(wireframe);
}

void DoDeferredShadingLoop(RenderLoop& loop, DrawRecordArray& records, DrawRecordArray& leftovers, RenderTexture*& depth,
                           RenderTexture*& depthNormals, const ActiveLights* activeLights, bool& ownDepth)
{
    // Reset first, so that an early return leaves the caller with null textures and nothing to
    // release.
    depth = nullptr;
    depthNormals = nullptr;
    ownDepth = false;
    if (GetDeferredShadingMaterial() == nullptr)
        return;
    RenderLoopContext& context = loop.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();

    const int mode = camera.GetOpaqueSortMode();
    const bool coarse = UseCoarseDistanceSort(mode);
    // The sort may run alongside the setup below, none of which touches the records before
    // SyncJobFence.
    JobFence sortFence;
    SortDeferredDrawRecords(sortFence, records.data(), records.size(), coarse);

    // Shadow fading is the shadow system's: until it exists the fade vector is zero.
    const Vector4f fade(0, 0, 0, 0);
    SetDeferredAmbient();
    RenderTexture* target = camera.GetCurrentTargetTexture();
    if (target != nullptr)
        target->Create();
    // One table serves both the G-buffer references and the lights, which must agree on the bit
    // that stands for a layer.
    LightLayerTable table;
    BuildLightLayerStencilTable(table, GetLayersExcludedByLights());

    bool reflections = false;
    if (const BuiltinShaderSettings* setting = GetShaderSetting(GraphicsSettings::kDeferredReflections))
        reflections = setting->m_Mode != 0 && GetDeferredReflectionsMaterial() != nullptr;

    // The G-buffer and the screen-space passes set stencil states of their own, so those of the
    // shader passes are held off. Each way out from here on has to set this back to true.
    state.applyStencilState = false;
    SetBuiltinVectorValue("palvo_LightmapFade", Vector4f(fade.x, fade.y, 1, 1));
    SyncJobFence(sortFence);

    MinMaxAABB receivers(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
    const bool hdr = camera.GetUsingHDR();
    const GBufferResult gbuffer = RenderDeferredGBuffer(loop, records, target, table, leftovers, receivers, hdr, reflections);
    if (!gbuffer.valid)
    {
        state.applyStencilState = true;
        leftovers.clear();
        return;
    }
    depth = gbuffer.textures[0];
    if (!ReceiverBoundsEmpty(receivers))
    {
        // Gives flat receivers some thickness: a floor at height 0 becomes a box from -0.01 to
        // 0.01.
        receivers.m_Min = receivers.m_Min - Vector3f(0.01f, 0.01f, 0.01f);
        receivers.m_Max = receivers.m_Max + Vector3f(0.01f, 0.01f, 0.01f);
    }
    DeferredLightList lights;
    // Needs the finished receiver bounds, so it cannot run before the G-buffer pass has gone
    // through the records.
    BuildDeferredLightList(lights, activeLights, const_cast<CullResults*>(context.cullResults), context.shadowCache, receivers);

    const bool depthReadable = GetGraphicsCaps().hasDepthRenderTextures;
    if (depthReadable)
    {
        // Leftovers were not drawn into the G-buffer, so their depth is added when the camera asks
        // for a depth texture or when the main light is a directional one with shadows. The main
        // light, if there is one, is the first in the list.
        const bool wantsDepth = (camera.GetDepthTextureMode() & 1) != 0;
        const ActiveLight* main = activeLights != nullptr && activeLights->hasMainLight && !activeLights->lights.empty() ? &activeLights->lights[0] : nullptr;
        const bool shadowedSun = main != nullptr && main->type == kLightDirectional && main->light->m_Shadows.m_Type != 0;
        if (wantsDepth || shadowedSun)
        {
            RenderLeftoverDepth(loop, target, leftovers, depth->GetColorSurface(), target != nullptr ? target->GetDepthSurface() : nullptr, wantsDepth);
            if (hdr)
            {
                // The leftover pass was given another colour surface, so the camera's target is
                // bound again for what follows.
                RenderSurfaceBase* color = target != nullptr ? target->GetColorSurface() : nullptr;
                RenderTexture::SetActiveMultiple(1, &color, target != nullptr ? target->GetDepthSurface() : nullptr, &target, 0, -1, 0);
            }
        }
    }
    TextureID depthID = target != nullptr ? target->GetSecondTextureID() : 0;
    ResolveDeferredDepth(device, loop, target != nullptr ? target->GetDepthFormat() : 2, depth, depthID, ownDepth);
    if (depthReadable)
    {
        // Without a target texture the viewport gives the size. A zero size leads to a texel size
        // of 0 instead of a division by zero.
        const int width = target != nullptr ? target->GetWidth() : static_cast<int>(camera.GetScreenViewportRect().width);
        const int height = target != nullptr ? target->GetHeight() : static_cast<int>(camera.GetScreenViewportRect().height);
        const float texelWidth = width > 0 ? 1.0f / static_cast<float>(width) : 0.0f;
        const float texelHeight = height > 0 ? 1.0f / static_cast<float>(height) : 0.0f;
        for (const char* name : {"_CameraDepthTexture", "_LastCameraDepthTexture"})
            state.properties.SetTextureFromIDWithSize(LoopPropertyName(name), depthID, width, height, texelWidth, texelHeight);
    }

    // Reflections and lights read the G-buffer through these names, so the textures are bound
    // before either runs.
    for (int i = 0; i < kGBufferTargetCount; ++i)
        if (gbuffer.textures[i] != nullptr)
            state.properties.SetTexture(LoopPropertyName(kGBufferNames[i]), gbuffer.textures[i]);

    // A null buffer means no reflections this frame, and the lights go on without them. The fourth
    // texture is the light buffer, which with HDR is the camera's target.
    if (reflections)
        if (RenderTexture* buffer = RenderDeferredReflections(loop, target))
            CombineDeferredReflections(loop, buffer, gbuffer.textures[3]);

    // The G-buffer pass ran with 1 in the last two components; the lights get the fade vector
    // itself.
    SetBuiltinVectorValue("palvo_LightmapFade", fade);
    RenderDeferredLights(loop, lights, target, gbuffer.textures[3], fade, table, gbuffer.leftoverReceivers);
    state.applyStencilState = true;

    // With HDR the light is already in the target and nothing is left to combine, but command
    // buffers attached to the final pass still have to run.
    if (hdr)
    {
        camera.GetCommandBuffers().Execute(kCameraEventBeforeFinalPass, state);
        camera.GetCommandBuffers().Execute(kCameraEventAfterFinalPass, state);
    }
    else
    {
        RenderDeferredFinalPass(loop, target, gbuffer.textures[3]);
    }
    if ((camera.GetDepthTextureMode() & 2) != 0)
        depthNormals = RenderDepthNormalsFromGBuffer(loop);

    // Whatever is drawn next, such as the leftovers, finds the camera's target bound, its view
    // matrix set and the winding back to normal.
    RenderTexture::SetActive(target, 0, -1, 0);
    if (camera.GetClearStencilAfterLightingPass())
        device.Clear(4, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera);
    device.SetNegativeScaleWinding(false);
    SetWorldTransformSign(device, false);
    // Comes last because the light passes use the list's shadow jobs and cached maps. The early
    // returns above happen before the list is built, so they have nothing to release.
    ReleaseDeferredLightList(lights);
}
