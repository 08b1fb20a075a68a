#include "Runtime/Camera/RenderLoop.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
Shader* ResolveShader(int32_t id)
{
    PPtr<Shader> reference;
    reference.SetInstanceID(id);
    return reference;
}

Material* ResolveMaterial(int32_t id)
{
    if (id == 0)
        return nullptr;
    PPtr<Material> reference;
    reference.SetInstanceID(id);
    return reference;
}

int ShaderQueue(const Shader* shader)
{
    // A null shader, or one without a runtime part, counts as queue 2000, so callers need no
    // failure case.
    const VozoreVar::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->renderQueue : 2000;
}

// The opaque work of the path: the deferred loops hand back what they leave to the forward loop.
void RenderOpaque(RenderLoop& loop, int renderingPath)
{
    const CullResults& results = *loop.context.cullResults;
    if (renderingPath == 2 || renderingPath == 3)
    {
        // The deferred loops draw with the target's depth and stencil beside their own buffers,
        // which the back buffer's cannot be: a camera-sized target stands in until the end.
        Camera& camera = *loop.context.camera;
        if (camera.GetCurrentTargetTexture() == nullptr)
        {
            TempBufferPool* pool = GetTempBufferPool();
            RenderTexture* stand = pool != nullptr ? pool->GetTempBuffer(-1, -1, 2, 7, 0, 0, 1) : nullptr;
            // Without a pool, or if Create fails, loop.deferredTarget is not set: the deferred
            // loop goes on with the target it has and DoRenderLoop skips the final copy.
            if (stand != nullptr && stand->Create())
            {
                stand->SetName("Deferred Target");
                // From here on DoRenderLoop has to return the buffer to the pool. Releasing it in
                // this function would take the target away before the skybox and the transparent
                // pass.
                loop.deferredTarget = stand;
                camera.SetCurrentTargetTexture(stand);
                RenderTexture::SetActive(stand, 0, -1, 0);
            }
            else if (stand != nullptr)
            {
                pool->ReleaseTempBuffer(stand);
            }
        }
        // The chosen loop fills these four through references, so RenderForwardLeftovers can only
        // run after it.
        DrawRecordArray leftovers(kMemTempAlloc);
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool ownDepth = false;
        if (renderingPath == 3)
            DoDeferredShadingLoop(loop, loop.opaqueRecords, leftovers, depth, depthNormals, results.activeLights.get(), ownDepth);
        else
            DoPrePassRenderLoop(loop, loop.opaqueRecords, leftovers, depth, depthNormals, results.activeLights.get(), ownDepth);
        RenderLoop::RenderForwardLeftovers(renderingPath, loop, results, ownDepth, depth, depthNormals, leftovers);
        return;
    }
    RenderForward(loop.context, loop.opaqueRecords, true, false, results.activeLights.get(), true, 0);
}
}

namespace
{
// What a material slot gives its draw record; no shader: the slot makes no record.
struct SlotRecordValues
{
    int32_t materialID = 0;
    // Tells a filled cache from a new one. It does not say that the slot can be drawn; a non-null
    // shader says that.
    bool valid = false;
    Material* material = nullptr;
    Shader* shader = nullptr;
    int queue = 0;
    uint16_t subShader = kSubShaderNotChosen;
};

// The caller keeps empty between calls, so the empty material is not fetched again once found.
SlotRecordValues ResolveSlot(int32_t materialID, const ReplacementData& replacement, Material*& empty)
{
    SlotRecordValues values;
    Material* material = ResolveMaterial(materialID);
    if (material == nullptr)
    {
        if (empty == nullptr)
            empty = Material::GetEmptyMaterial();
        material = empty;
    }
    if (material == nullptr)
        return values;
    Shader* shader = material->GetShader();
    if (shader == nullptr)
        return values;
    // A custom queue of 0 or more wins over the shader's; a negative one leaves the choice to the
    // shader. With a replacement, custom -1 and a sub-shader queue of 2450 give 2450; if the
    // sub-shader answers -1 too, the replacement shader's queue is taken.
    int queue = material->GetCustomRenderQueue();
    if (replacement.shader != nullptr)
    {
        // The sub-shader is matched against the material's own shader, so this has to come before
        // shader is overwritten with the replacement.
        const int32_t chosen =
            ChooseReplacementSubShader(shader, replacement.shader, replacement.tag, replacement.tag >= 0 ? material->GetTag(replacement.tag) : -1);
        // No sub-shader fits: values.shader is still null, which makes BuildDrawRecords drop the
        // slot.
        if (chosen < 0)
            return values;
        values.subShader = static_cast<uint16_t>(chosen);
        if (queue < 0)
        {
            const VozoreVar::RuntimeShader* runtime = replacement.shader->GetRuntimeShader();
            const int own = runtime != nullptr ? runtime->GetSubShaderQueue(chosen) : -1;
            queue = own >= 0 ? own : ShaderQueue(replacement.shader);
        }
        shader = replacement.shader;
    }
    else if (queue < 0)
    {
        queue = ShaderQueue(shader);
    }
    values.material = material;
    values.shader = shader;
    values.queue = queue;
    return values;
}

// The distances have to fall in this order, as each step reads through pointers the one before
// brought in. At node 0 the loop touches the settings of node 8, the mesh and material list of
// node 4 and the list entries of node 2.
constexpr size_t kRecordRenderersAhead = 8;
constexpr size_t kRecordMeshesAhead = 4;
constexpr size_t kRecordMaterialEntriesAhead = 2;
}  // namespace

// Appends to the loop's two lists without clearing them. Each record keeps a pointer to its entry
// in results.visibleNodes, so that array must not grow or move while the records are in use.
void BuildDrawRecords(RenderLoop& loop, const CullResults& results, const ReplacementData& replacement)
{
    const RenderLoopContext& context = loop.context;
    const Matrix4x4f& m = context.worldToCamera;
    Material* empty = nullptr;
    SlotRecordValues cached;
    const size_t nodeCount = results.visibleNodes.size();
    for (size_t n = 0; n < nodeCount; ++n)
    {
        // Renderers lie scattered in memory: a few nodes ahead their settings are fetched, then
        // (with the table pointer in) what the renderer itself reads for its mesh and materials,
        // then (with the material list in) the list's entries.
        if (n + kRecordRenderersAhead < nodeCount && results.visibleNodes[n + kRecordRenderersAhead].renderer != nullptr)
            results.visibleNodes[n + kRecordRenderersAhead].renderer->PrefetchForDraw();
        if (n + kRecordMeshesAhead < nodeCount && results.visibleNodes[n + kRecordMeshesAhead].renderer != nullptr)
        {
            results.visibleNodes[n + kRecordMeshesAhead].renderer->PrefetchForBatch();
            results.visibleNodes[n + kRecordMeshesAhead].renderer->PrefetchMaterials();
        }
        if (n + kRecordMaterialEntriesAhead < nodeCount && results.visibleNodes[n + kRecordMaterialEntriesAhead].renderer != nullptr)
            results.visibleNodes[n + kRecordMaterialEntriesAhead].renderer->PrefetchMaterialEntries();
        const VisibleNode& node = results.visibleNodes[n];
        BaseRenderer& renderer = *node.renderer;
        if (renderer.GetCastShadows() == 3)
            continue;
        const Vector3f& c = node.worldAABB.m_Center;
        // View-space z of the bounds' centre, from the third row of a column-major matrix. The
        // camera looks along negative z: a centre 10 units ahead gives -10, and viewDepth below
        // stores it as 10.
        const float depth = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
        // Both forms fall with distance: 10 units straight ahead gives -10 along the view, or -100
        // as a squared distance. A bias of 2 turns -10 into -12, so the object sorts as if it were
        // farther away.
        float sortDistance = context.sortAlongView ? depth : -SqrMagnitude(context.cameraPosition - c);
        sortDistance -= renderer.GetSortingDistanceBias();
        const uint16_t mirrored = (node.transformType & kTransformTypeNegativeScale) != 0 ? kDrawRecordMirrored : 0;
        // One index takes the low 16 bits and the dynamic one the high 16: 3 and 5 pack to
        // 0x00050003.
        const uint32_t lightmaps = static_cast<uint32_t>(renderer.GetLightmapIndex()) | (static_cast<uint32_t>(renderer.GetLightmapIndexDynamic()) << 16);
        const int count = renderer.GetMaterialCount();
        for (int slot = 0; slot < count; ++slot)
        {
            // Neighbours mostly share a material: what it gives is worked out once per run of it.
            const int32_t materialID = renderer.GetMaterialID(slot);
            // The valid test keeps a first slot with material id 0 from matching the unfilled
            // cache. Only the last id is kept, even across renderers, so ids 5, 5, 9, 5 are
            // resolved three times.
            if (!cached.valid || cached.materialID != materialID)
            {
                cached = ResolveSlot(materialID, replacement, empty);
                // ResolveSlot returns a fresh value with id 0 and valid false, so both are set
                // after the call. A slot without a shader is cached too, which spares the rest of
                // its run the lookup.
                cached.materialID = materialID;
                cached.valid = true;
            }
            if (cached.shader == nullptr)
                continue;
            Material* const material = cached.material;
            Shader* const shader = cached.shader;
            const int queue = cached.queue;
            const uint16_t subShader = cached.subShader;
            DrawRecord record;
            record.material = material;
            record.queue = static_cast<int16_t>(queue);
            record.subsetIndex = static_cast<uint16_t>(renderer.GetSubsetIndex(slot));
            record.subShaderAndWinding = static_cast<uint16_t>(subShader | mirrored);
            record.materialSlot = static_cast<uint16_t>(slot);
            record.lightmapIndices = lightmaps;
            record.staticBatchID = static_cast<uint32_t>(renderer.GetStaticBatchMeshID());
            record.sortDistance = sortDistance;
            record.viewDepth = -depth;
            record.node = &node;
            record.shader = shader;
            record.customSortKey = renderer.GetCustomSortKey();
            record.sortingKey = renderer.GetSortingKey();
            (queue > kRenderQueueOpaqueLast ? loop.transparentRecords : loop.opaqueRecords).push_back(record);
        }
    }
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, CameraShadowCache* shadowCache)
{
    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    ReplacementData replacement;
    replacement.shader = results.replacementShaderID != 0 ? ResolveShader(results.replacementShaderID) : nullptr;
    // A tag of -1 keeps ResolveSlot from asking materials for a tag value. A replacement id that
    // resolves to no shader counts as no replacement.
    replacement.tag = replacement.shader != nullptr ? results.replacementTag : -1;
    // BuildDrawRecords takes the camera matrix, position and sort mode from the context, so the
    // setup comes first.
    RenderLoop::SetupContext(loop, results, shadowCache);
    BuildDrawRecords(loop, results, replacement);
    device.SetSRGBWrite(GetActiveColorSpace() == 1);

    RenderLoopContext& context = loop.context;
    Camera& camera = *context.camera;
    context.renderQueueFirst = 0;
    context.renderQueueLast = kRenderQueueTransparentFirst;
    RenderOpaque(loop, renderingPath);

    // The skybox has to be there before the transparent pass, whose objects blend over it.
    if (camera.GetClearFlags() == Camera::kClearSkybox)
        camera.RenderSkybox();
    RenderLoop::RenderImageFilters(loop, camera.GetTargetTexture(), true);

    context.renderQueueFirst = kRenderQueueTransparentFirst;
    context.renderQueueLast = kRenderQueueLast;
    RenderForward(context, loop.transparentRecords, false, false, results.activeLights.get(), false, 0);

    // Forward paths make their depth textures before the loop: nothing is added here.
    RenderLoop::RenderDepthTexturesAfterForward(camera, nullptr, nullptr, loop.transparentRecords, replacement, false, 0, 0,
                                                GetGlobalShaderState().properties);
    if (RenderTexture* stand = loop.deferredTarget)
    {
        // The stand-in's picture goes to the camera's rectangle of the back buffer.
        loop.deferredTarget = nullptr;
        camera.SetCurrentTargetTexture(nullptr);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        SetViewportFromRect(camera.GetScreenViewportRect());
        Graphics::BlitMaterial(stand, nullptr, GetBlitCopyMaterial(), -1, false, -1, Vector2f(1, 1), Vector2f(0, 0));
        if (TempBufferPool* pool = GetTempBufferPool())
            pool->ReleaseTempBuffer(stand);
    }
    // The results belong to the caller and may be destroyed after this call, so the context keeps
    // no pointer to them.
    context.cullResults = nullptr;
    context.shadowCullData = nullptr;
    device.SetWireframe(wireframe);
}

void RenderLoop::RenderForwardLeftovers(int path, RenderLoop& loop, const CullResults& results, bool ownDepth, RenderTexture* depth,
                                        RenderTexture* depthNormals, DrawRecordArray& leftovers)
{
    if (leftovers.empty())
        return;
    // Only path 3 looks at the fog setting. Fog is switched off just where it was on, so the
    // restore at the end never enables fog that the settings had off.
    RenderSettings* settings = path == 3 ? GetRenderSettings() : nullptr;
    const bool fog = settings != nullptr && settings->m_Fog;
    if (fog)
        settings->SetFogEnabled(false);
    RenderForward(loop.context, leftovers, true, true, results.activeLights.get(), false, 128);
    ReplacementData replacement;
    replacement.shader = results.replacementShaderID != 0 ? ResolveShader(results.replacementShaderID) : nullptr;
    replacement.tag = results.replacementTag;
    // The first 1 is the parameter a and rules out the depth branch, so this call can add the
    // leftovers to the depth-normals texture only.
    RenderDepthTexturesAfterForward(*loop.context.camera, depth, depthNormals, leftovers, replacement, ownDepth, 1, 1,
                                    GetGlobalShaderState().properties);
    if (fog)
        settings->SetFogEnabled(true);
}

void RenderLoop::RenderDepthTexturesAfterForward(Camera& camera, RenderTexture* depth, RenderTexture* depthNormals, DrawRecordArray& records,
                                                 const ReplacementData& replacement, bool ownDepth, int a, int flag2, ShaderPropertySheet& sheet)
{
    (void)sheet;
    // A null depth ends the call even if depthNormals is set. The call in DoRenderLoop passes null
    // for both and stops here.
    if (depth == nullptr || records.empty())
        return;
    GlobalShaderState& state = GetGlobalShaderState();
    const uint32_t setupFlags = flag2 != 0 ? 2u : 18u;
    GfxDevice& device = GetGfxDevice();
    if (a == 0 && GetGraphicsCaps().hasDepthRenderTextures && (camera.GetDepthTextureMode() & 1) != 0 && depth->Create())
    {
        RenderSurfaceBase* color = depth->GetColorSurface();
        // The active depth surface has to be read before SetRenderTargets changes what is active.
        RenderSurfaceBase* depthSurface = ownDepth ? depth->GetDepthSurface() : device.GetActiveRenderDepthSurface();
        RenderTexture::SetRenderTargets(1, &color, depthSurface, depth, 0, -1, 0);
        RenderDepthPassForRecords(records, replacement, false, state);
        camera.SetupRender(state, setupFlags);
    }
    if (depthNormals != nullptr && (camera.GetDepthTextureMode() & 2) != 0)
    {
        Shader* shader = GetDepthNormalsShader();
        if (shader != nullptr && depthNormals->Create())
        {
            RenderSurfaceBase* color = depthNormals->GetColorSurface();
            RenderSurfaceBase* depthSurface = device.GetActiveRenderDepthSurface();
            RenderTexture::SetRenderTargets(1, &color, depthSurface, depthNormals, 0, -1, 0);
            RenderReplacementPassForRecords(records, shader, "RenderType", state);
            camera.SetupRender(state, setupFlags);
        }
    }
}

void RenderLoop::RenderImageFilters(RenderLoop& loop, RenderTexture* source, bool opaqueOnly)
{
    Camera& camera = *loop.context.camera;
    GlobalShaderState& state = GetGlobalShaderState();
    // The command buffers of both events run even when the camera has no filters.
    camera.GetCommandBuffers().Execute(opaqueOnly ? kCameraEventBeforeImageEffectsOpaque : kCameraEventBeforeImageEffects, state);
    const bool intermediate = camera.NeedsIntermediateTarget();
    ImageFilters* filters = GetRenderLoopImageFilters(loop);
    bool direct = false;
    // A camera that draws straight to the back buffer leaves the filters no texture to read, so
    // the pixels drawn so far are grabbed into one. The opaque round does so only if there are
    // opaque filters; the later round grabs into the source that follows them.
    if (filters != nullptr && !filters->IsEmpty() && camera.RendersDirectlyToBackBuffer(intermediate))
    {
        direct = true;
        RenderTexture* copy = nullptr;
        if (opaqueOnly)
            copy = filters->GetOpaqueFilters().empty() ? nullptr : filters->GetFirstTarget();
        else
            copy = filters->GetSourceAfterOpaque(intermediate, true);
        if (copy != nullptr)
        {
            GetGfxDevice().ResetActiveSurfaceFlags();
            RectInt r = RectfToRectInt(camera.GetScreenViewportRect());
            // The grab is cut to the size of the copy: a viewport 1920 wide and a copy 1024 wide
            // read 1024 columns.
            r.width = r.width < copy->GetWidth() ? r.width : copy->GetWidth();
            r.height = r.height < copy->GetHeight() ? r.height : copy->GetHeight();
            copy->GrabPixels(r.x, r.y, r.width, r.height);
            copy->SetTexelSizeYSign(0);
        }
    }
    if (filters != nullptr)
    {
        // After the opaque round the filters' output, if there is one, becomes the camera's
        // current target, so later passes add to the filtered picture. In direct mode the current
        // target is left alone.
        filters->DoRender(source, intermediate, opaqueOnly, direct, camera.GetUsingHDR());
        // Without filter targets the current target stays what it was (the target texture).
        if (!direct && opaqueOnly)
            if (RenderTexture* after = filters->GetSourceAfterOpaque(intermediate, false))
                camera.SetCurrentTargetTexture(after);
    }
    camera.GetCommandBuffers().Execute(opaqueOnly ? kCameraEventAfterImageEffectsOpaque : kCameraEventAfterImageEffects, state);
}
