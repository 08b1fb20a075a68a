/*
 * Produces one light's shadow map in stages that share a reference-counted header.
 * PrepareShadowMapJob gathers the light's culled casters as render nodes, settles the map's size
 * and format and schedules ShadowMapJobFunc, which turns the nodes into drawable parts and works
 * out the light's views. RenderShadowMap then takes a temporary texture and issues
 * RenderShadowMapCommand, which clears the target and draws the casters for the spot view, each
 * cube face or each cascade tile. The header's fence puts the job ahead of whoever uses its
 * results. The sizing, format and matrix helpers towards the end work on their arguments alone.
 */
#include "Runtime/Lighting/ShadowMaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/RenderLoopHelpers.h"
#include "Runtime/Lighting/ShadowCascades.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowCasterDrawing.h"
#include "Runtime/Lighting/ShadowSupport.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Mesh/BillboardParameters.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
const float kShadowInfinity = std::numeric_limits<float>::infinity();

// An inverted box, such as the header's constructor sets, has had nothing merged into it. All
// three components of one corner must be infinite, so a box that is unbounded along a single axis
// still counts as filled.
bool IsEmptyShadowBox(const MinMaxAABB& box)
{
    return (box.m_Min.x == kShadowInfinity && box.m_Min.y == kShadowInfinity && box.m_Min.z == kShadowInfinity) ||
           (box.m_Max.x == -kShadowInfinity && box.m_Max.y == -kShadowInfinity && box.m_Max.z == -kShadowInfinity);
}

bool ScreenSpaceShadowsSetting()
{
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    return graphics != nullptr && graphics->m_ShaderSettings.useScreenSpaceShadows;
}

struct ShadowBuiltins
{
    int lightPositionRange = -1, worldSpaceLightPos0 = -1, lightShadowBias = -1;
    ShadowBuiltins()
    {
        InitBuiltinParamNames();
        FindBuiltinVectorParam("_LightPositionRange", &lightPositionRange);
        FindBuiltinVectorParam("_WorldSpaceLightPos0", &worldSpaceLightPos0);
        FindBuiltinVectorParam("palvo_LightShadowBias", &lightShadowBias);
    }
};
const ShadowBuiltins& GetShadowBuiltins()
{
    // Built on the first call, so the names are looked up once and later calls just read the
    // indices.
    static const ShadowBuiltins builtins;
    return builtins;
}

void LoadShadowView(GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    // Comes last, when both matrices are in place.
    UpdateDeviceClipPlanes(device);
}

void ClearShadowTarget()
{
    GraphicsHelper::Clear(7, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
}
}

// Answers null, with nothing left to release, when there are no receivers, no casters or no map
// that fits. Otherwise the caller holds a reference to the header and gives it back through
// ReleaseShadowMapJob.
ShadowMapJobHeader* PrepareShadowMapJob(CullResults& results, const ActiveLight& light, const MinMaxAABB& receiverBounds)
{
    ShadowCasterCullData* casters = static_cast<ShadowCasterCullData*>(light.shadowCasterEntry);
    if (IsEmptyShadowBox(receiverBounds) || casters == nullptr || results.shadowCullData == nullptr)
        return nullptr;
    ShadowMapJobHeader* header = PALVO_NEW(ShadowMapJobHeader, kMemTempJobAlloc);
    SetupShadowMapHeader(*header, results, light, receiverBounds);

    // The light's culling jobs write the outputs, so neither indices nor counts may be read before
    // this wait.
    casters->Wait();
    // Casters count as seen: a renderer visible only through its shadow is brought up to date too.
    // Scripts told so may destroy casters; their entries wait as pending removals, left out below.
    const ShadowCasterOutput& staticCasters = casters->outputs[kRendererListStatic];
    const ShadowCasterOutput& dynamicCasters = casters->outputs[kRendererListDynamic];
    // Comparing the count before and after the callbacks shows whether one of them queued a
    // removal; the per-node check below is skipped when none did.
    const uint32_t pendingBefore = GetRendererScene().GetPendingRemovalCount();
    GetGlobalCallbacks().cullingFinished.Invoke(
        SceneCullingResult{staticCasters.indices, staticCasters.count, dynamicCasters.indices, dynamicCasters.count});
    const bool removedWhileNotified = GetRendererScene().GetPendingRemovalCount() != pendingBefore;
    const uint32_t count = casters->GetCasterCount();
    if (count == 0)
    {
        // No job has been scheduled yet on this path, so the header can go at once.
        ReleaseShadowMapJob(header);
        return nullptr;
    }
    // Room for the largest case, in which each culled caster yields a node.
    header->renderNodes.Reserve(count, count * 128);
    header->sources.reserve(count);
    const CullingParameters& p = casters->parameters;
    for (int k = 0; k < kRendererListCount; ++k)
    {
        const ShadowCasterOutput& out = casters->outputs[k];
        const RendererCullList& list = p.lists[k];
        for (uint32_t i = 0; i < out.count; ++i)
        {
            const int32_t index = out.indices[i];
            const SceneNode& node = list.nodes[index];
            if (removedWhileNotified && node.removalPending != 0)
                continue;
            const uint32_t made = node.renderer->FillRenderNode(header->renderNodes, static_cast<uint32_t>(k), static_cast<uint32_t>(index),
                                                                header->camera.replacementTag);
            if (made == BaseRenderer::kNoRenderNode)
                continue;
            const float fade = results.GetRendererLODFade(node.lodTableIndex, node.lodGroupIndex, node.lodMask);
            // Sources run parallel to the render nodes: the entry for node n is at index n, which
            // is how ShadowMapJobFunc pairs them. The loop counter can't serve as the index,
            // because skipped casters get no node. The world bounds are pointed to, not copied, so
            // the culling lists must stay in place until the map is drawn.
            header->sources.resize_uninitialized(made + 1);
            header->sources[made] = ShadowCasterSource{&list.bounds[index], fade};
        }
    }

    GfxDevice* device = GetGfxDevicePtr();
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const int64_t renderTextures = device != nullptr ? device->GetFrameStats().GetScreenStats().renderTextureBytes : 0;
    // The size is settled before the job is scheduled, because the job works on the same header
    // from then on.
    if (!ChooseShadowMapSizeAndFormat(*header, light.screenRect, caps, CalculateShadowMapBudgetKB(caps, renderTextures, 0)))
    {
        ReleaseShadowMapJob(header);
        return nullptr;
    }
    // After this line the job writes to the header, so its results may be read only behind the
    // fence.
    ScheduleJob(header->fence, &ShadowMapJobFunc, header);
    return header;
}

// Reduces the render nodes to casters that have at least one part to draw, then works out the
// views for the light's type. It fills the header and leaves the graphics device alone, so it can
// run on a worker.
void ShadowMapJobFunc(void* argument)
{
    ShadowMapJobHeader& h = *static_cast<ShadowMapJobHeader*>(argument);
    const SharedLightData& d = *h.activeLight->light;
    h.position = d.m_LocalToWorld.GetPosition();
    h.direction = d.m_LocalToWorld.GetAxisZ();
    h.range = d.m_Range;
    h.shadowType = d.m_Shadows.m_Type;
    h.bias = d.m_Shadows.m_Bias;
    h.normalBias = d.m_Shadows.m_NormalBias;
    h.lightType = d.m_Type;

    Shader* replacement = h.camera.replacementShader;
    const uint32_t nodes = h.renderNodes.GetNodeCount();
    // Both limits are checked so that a node without a source entry is not paired with memory past
    // the array.
    for (uint32_t i = 0; i < nodes && i < h.sources.size(); ++i)
    {
        const RenderNode& node = h.renderNodes.GetNode(i);
        const RenderNodeMaterial* materials = h.renderNodes.GetMaterials(i);
        const int32_t* subsets = h.renderNodes.GetSubsetIndices(i);
        const int64_t first = static_cast<int64_t>(h.parts.size());
        for (int m = 0; m < node.materialCount; ++m)
        {
            SharedMaterialData* material = materials[m].sharedMaterialData;
            if (material == nullptr)
                continue;
            // The camera's replacement shader, if there is one, takes the place of the material's
            // own, while the part keeps the material for its properties and keywords. A negative
            // sub-shader index leaves the part out.
            Shader* shader = replacement != nullptr ? replacement : material->shader;
            if (shader == nullptr)
                continue;
            const int32_t sub = GetReplacementSubShaderIndex(material->shader, replacement, h.camera.replacementTag, materials[m].tagValue);
            if (sub < 0)
                continue;
            int pass = 0;
            // Asked here just to drop parts without a shadow-caster pass; RenderShadowCasters
            // looks the pass up again when it draws.
            if (shader->GetShadowCasterPassToUse(sub, pass) == nullptr)
                continue;
            h.parts.push_back(ShadowCasterPartData{subsets[m], sub, shader, material});
        }
        const int64_t end = static_cast<int64_t>(h.parts.size());
        // A caster's parts are stored in one run, so the range [first, end) describes them. A
        // caster with an empty range is not recorded.
        if (end == first)
            continue;
        const ShadowCasterSource& source = h.sources[i];
        // Mask 1 puts the caster into view 0, the one a spot light draws. Cube faces rewrite the
        // mask before each face.
        h.casters.push_back(ShadowCasterData{source.worldBounds, source.lodFade, static_cast<int32_t>(i), 1, first, end});
        // Only directional lights gather these bounds, and only from casters that meet the
        // camera's planes. The box starts inverted, so the first such caster sets both corners.
        if (h.lightType == 1 && IntersectAABBPlanes(*source.worldBounds, h.camera.cameraPlanes, 6))
        {
            const AABB& box = *source.worldBounds;
            h.casterBounds.m_Min = Min(h.casterBounds.m_Min, box.GetMin());
            h.casterBounds.m_Max = Max(h.casterBounds.m_Max, box.GetMax());
        }
    }
    // Without casters no view is worked out, and the matrices keep the values they were given
    // before the job.
    if (h.casters.empty())
        return;
    if (h.lightType == 0)
        CalculateSpotShadowMatrices(d.m_WorldToLocal, d.m_SpotCotangent, d.m_Shadows.m_NearPlane, h.range, h.spotView, h.spotProjection,
                                    h.shadowMatrices[0]);
    else if (h.lightType == 2)
        CalculateCubeFaceMatrices(h.position, d.m_Shadows.m_NearPlane, h.range, h.faceViews, h.faceProjections, h.faceDirections);
    else if (h.lightType == 1)
    {
        // The order matters: casters can be culled per cascade only once the cascades are fitted,
        // and the tiles are placed last.
        FitShadowCascades(h);
        CullShadowCastersPerCascade(h);
        PlaceShadowCascadesInTiles(h);
    }
}

// Answers the texture, or null when the pool is absent, has no buffer to give or the texture can't
// be created. The header must come from PrepareShadowMapJob, since width, height and format are
// taken from it as they stand.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& h, GlobalShaderState& state)
{
    TempBufferPool* pool = GetTempBufferPool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* map = pool->GetTempBuffer(h.width, h.height, 1, h.format, h.isCube ? kTempBufferCube : 0u, 1, 1);
    if (map == nullptr)
        return nullptr;
    map->SetName("Shadowmap");
    // Filter mode 1 needs format 3 together with either the screen-space setting or a shadow type
    // above 1; everything else gets mode 0.
    map->SetFilterMode(h.format == 3 && (ScreenSpaceShadowsSetting() || h.activeLight->light->m_Shadows.m_Type > 1) ? 1 : 0);
    map->ApplySettings();
    // A pooled texture may not be created on the device yet. If that fails, it goes back to the
    // pool so that it isn't lost.
    if (!map->IsCreated() && !map->Create())
    {
        pool->ReleaseTempBuffer(map);
        return nullptr;
    }
    // The command receives nothing but the header, so the target, keywords and properties are
    // stored there before it is issued.
    h.shadowMap = map;
    h.keywordWord = state.value;
    h.keywords = state.keywords;
    h.properties.CopyFrom(state.properties);
    // The device drops the reference it is handed once the command has run.
    h.AddRef();
    // The command gets the fence of the job that fills the casters and views it draws from.
    GetGfxDevice().ExecuteAsyncCommand(&RenderShadowMapCommand, &h, h.fence);
    state.properties.CopyFrom(h.properties);
    return map;
}

// Draws the whole map from the header. Wireframe is off meanwhile and restored at the end, and the
// backface mode is on for point lights only. Each branch loads the light's constants and a view
// before it calls RenderShadowCasters, which relies on both.
void RenderShadowMapCommand(GfxDeviceAsyncCommand::Arg* argument)
{
    ShadowMapJobHeader& h = *static_cast<ShadowMapJobHeader*>(argument);
    GfxDevice& device = GetGfxDevice();
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const ShadowBuiltins& ix = GetShadowBuiltins();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetUserBackfaceMode(h.lightType == 2);
    {
        // Billboards face the light while its casters draw.
        BillboardShaderParameterScope billboards(h.keywords, values);
        // OpenGL clip depth runs from -1 to 1, twice the length of a 0 to 1 range, so the same
        // bias has to be doubled there.
        const float clipDepthScale = caps.usesOpenGLClipSpace ? 2.0f : 1.0f;
        if (h.lightType == 2)
        {
            // The w part is the reciprocal of the range, which turns a distance into a 0 to 1
            // fraction by multiplication: a range of 20 gives 0.05.
            values.GetVector(ix.lightPositionRange) = Vector4f(h.position.x, h.position.y, h.position.z, 1.0f / h.range);
            // A w of 1 marks a position; the directional branch stores a direction with a w of 0.
            values.GetVector(ix.worldSpaceLightPos0) = Vector4f(h.position.x, h.position.y, h.position.z, 1.0f);
            Matrix4x4f identity;
            identity.SetIdentity();
            billboards.Set(true, identity, h.position);
            values.GetVector(ix.lightShadowBias) = Vector4f(h.bias * clipDepthScale, 0.0f, 0.0f, 0.0f);
            for (int face = 0; face < 6; ++face)
            {
                RenderTexture::SetActive(h.shadowMap, 0, face, 0);
                ClearShadowTarget();
                LoadShadowView(device, h.faceProjections[face], h.faceViews[face]);
                Matrix4x4f viewProjection = h.faceProjections[face];
                viewProjection *= h.faceViews[face];
                Plane planes[6];
                ExtractFrustumPlanes(viewProjection, planes);
                // Bit 0 is reused for each of the six faces. That works because
                // RenderShadowCasters has finished with the masks when it returns and the next
                // face overwrites them. The test uses the first four of the six planes, so the
                // last two reject nothing.
                for (ShadowCasterData& caster : h.casters)
                    caster.mask = IntersectAABBPlanes(*caster.worldBounds, planes, 4) ? 1 : 0;
                RenderShadowCasters(0, h.camera, h.keywords, h.casters.data(), h.casters.size(), h.parts.data(), h.renderNodes);
            }
        }
        else if (h.lightType == 1)
        {
            values.GetVector(ix.worldSpaceLightPos0) = Vector4f(h.direction.x, h.direction.y, h.direction.z, 0.0f);
            RenderTexture::SetActive(h.shadowMap, 0, -1, 0);
            // The cascades share one target, so it is cleared once before the tiles; clearing
            // inside the loop could wipe tiles already drawn.
            ClearShadowTarget();
            // The larger normal offset applies only if all four conditions hold: shadow type 2,
            // shader level 30 or more, the screen-space setting and soft shadows enabled.
            const bool softerNormals = h.shadowType == 2 && caps.shaderLevel >= 30 && ScreenSpaceShadowsSetting() && GetSoftShadowsEnabled();
            int k = 0;
            for (int row = 0; row < h.gridRows; ++row)
            {
                // The index advances in the loop header, so a skipped cascade still uses up its
                // tile. In a 2 by 2 grid, row 1, column 0 belongs to cascade 2 whether or not
                // cascade 1 was drawn.
                for (int column = 0; column < h.gridColumns; ++column, ++k)
                {
                    if (k >= h.cascadeCount || k >= kMaxShadowCascades || !h.cascades[k].enabled)
                        continue;
                    const ShadowCascadeInfo& cascade = h.cascades[k];
                    LoadShadowView(device, cascade.projection, cascade.worldToLight);
                    billboards.Set(false, cascade.worldToLight, h.position);
                    // Read after LoadShadowView, because it comes from this cascade's projection.
                    // Element 10 scales view depth to clip depth, so the bias is converted for
                    // each cascade's own depth range.
                    const float depthScale = device.GetDeviceProjectionMatrix()[10];
                    const float normalBias = h.normalBias * (softerNormals ? 2.5f : 1.0f);
                    // The normal offset grows with the texel size, so coarser cascades get a
                    // larger one. A normal bias of 0.4 with texels of 0.05 by 0.04 gives 0.02, or
                    // 0.05 with the 2.5 factor.
                    values.GetVector(ix.lightShadowBias) =
                        Vector4f(-h.bias * depthScale, 1.0f, normalBias * std::fmax(cascade.texelWidth, cascade.texelHeight), 0.0f);
                    RectInt tile{column * h.tileWidth, row * h.tileHeight, h.tileWidth, h.tileHeight};
                    // A single cascade is drawn one texel in from each side, so the outermost
                    // texels keep the cleared value: a 2048 tile becomes 2046 wide, starting at 1.
                    if (h.cascadeCount == 1)
                        tile = RectInt{tile.x + 1, tile.y + 1, tile.width - 2, tile.height - 2};
                    device.SetViewport(tile);
                    // Bit k of a caster's mask decides whether it is drawn into tile k.
                    RenderShadowCasters(k, h.camera, h.keywords, h.casters.data(), h.casters.size(), h.parts.data(), h.renderNodes);
                }
            }
        }
        else
        {
            values.GetVector(ix.worldSpaceLightPos0) = Vector4f(h.position.x, h.position.y, h.position.z, 1.0f);
            RenderTexture::SetActive(h.shadowMap, 0, -1, 0);
            ClearShadowTarget();
            LoadShadowView(device, h.spotProjection, h.spotView);
            billboards.Set(false, h.spotView, h.position);
            values.GetVector(ix.lightShadowBias) = Vector4f(h.bias * clipDepthScale, 0.0f, 0.0f, 0.0f);
            RenderShadowCasters(0, h.camera, h.keywords, h.casters.data(), h.casters.size(), h.parts.data(), h.renderNodes);
        }
    }
    device.SetUserBackfaceMode(false);
    device.SetWireframe(wireframe);
    // The nodes are not needed after the last draw, while the header may live on through other
    // references.
    h.renderNodes.Clear();
}

void ReleaseShadowMapJob(ShadowMapJobHeader* header)
{
    // Null is accepted. The call drops one reference, so a header that a pending command still
    // holds stays alive.
    if (header != nullptr)
        header->Release(kMemTempJobAlloc);
}

ShadowMapJobHeader::ShadowMapJobHeader()
{
    const Vector3f inf(kShadowInfinity, kShadowInfinity, kShadowInfinity);
    // Inverted boxes let Min and Max grow them from the first box merged, and IsEmptyShadowBox
    // recognises them while nothing has been.
    receiverBounds = MinMaxAABB(inf, -inf);
    casterBounds = MinMaxAABB(inf, -inf);
    for (Matrix4x4f& m : shadowMatrices)
        m.SetIdentity();
    for (Vector4f& s : splitSpheres)
        s = Vector4f(0.0f, 0.0f, 0.0f, -kShadowInfinity);
    for (ShadowCascadeInfo& c : cascades)
    {
        c.lightToWorld.SetIdentity();
        c.worldToLight.SetIdentity();
        c.projection.SetIdentity();
        c.viewProjection.SetIdentity();
        c.shadowMatrix.SetIdentity();
    }
    spotView.SetIdentity();
    spotProjection.SetIdentity();
    cameraProjection.SetIdentity();
    cameraToWorld.SetIdentity();
    lightMatrix.SetIdentity();
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // The job works on this object's memory, so it must have ended before the members are
    // destroyed.
    SyncJobFence(fence);
}

// Takes over what the job and the draw command need from the camera, the quality level and the
// light. The camera data is copied, but the culling results and the active light are kept as
// pointers and must outlive the header. The shadow cull data must exist, which PrepareShadowMapJob
// checks first.
void SetupShadowMapHeader(ShadowMapJobHeader& h, CullResults& results, const ActiveLight& light, const MinMaxAABB& receiverBounds)
{
    h.cullResults = &results;
    h.activeLight = &light;
    h.camera = *results.shadowCullData;
    h.receiverBounds = receiverBounds;
    const Camera& camera = *h.camera.camera;
    h.cameraProjection = camera.CalculateProjection(h.camera.nearClip, h.camera.farClip);
    h.cameraToWorld = camera.GetCameraToWorldMatrix();
    h.sphereOffsetRatio = GetShadowSphereOffsetRatio(camera);
    const QualitySetting* level = GetCurrentShadowQualityLevel();
    // Without a quality level the header gets projection mode 1, no near plane offset and a single
    // cascade.
    h.shadowProjection = level != nullptr ? level->shadowProjection : 1;
    h.shadowNearPlaneOffset = level != nullptr ? level->shadowNearPlaneOffset : 0.0f;

    const SharedLightData& d = *light.light;
    h.lightType = light.type;
    h.lightMatrix = d.m_LocalToWorld;
    h.spotCotangent = d.m_SpotCotangent;
    h.lightNearPlane = d.m_Shadows.m_NearPlane;
    h.resolutionShift = CalculateShadowResolutionShift(d.GetShadowResolution());

    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    const bool screenSpace = graphics != nullptr && graphics->m_ShaderSettings.useScreenSpaceShadows;
    // More than one cascade needs the screen-space setting as well as a quality level.
    const int asked = screenSpace && level != nullptr ? level->shadowCascades : 1;
    int count = 1;
    // The default four-way split of 1/15, 3/15 and 7/15 makes each cascade twice as long as the
    // one before: 1, 2, 4 and 8 fifteenths.
    CalculateShadowSplits(camera.GetOrthographic(), light.type, camera.GetNear(), h.camera.shadowDistance, asked,
                          level != nullptr ? level->shadowCascade2Split : 1.0f / 3.0f,
                          level != nullptr ? level->shadowCascade4Split : Vector3f(1.0f / 15.0f, 0.2f, 7.0f / 15.0f), h.splitDistances,
                          h.splitFractions, count);
    h.cascadeCount = count;
    // One cascade fills a 1 by 1 grid, two make 2 columns in 1 row, four make 2 by 2.
    h.gridColumns = count == 2 || count == 4 ? 2 : 1;
    h.gridRows = count == 4 ? 2 : 1;
    for (Vector4f& sphere : h.splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -kShadowInfinity);
    // The constructor set these matrices to identity; those past the last cascade in use become
    // zero.
    for (int i = count; i < kMaxShadowCascades; ++i)
        h.shadowMatrices[i].SetZero();
}

// The steps build on each other: the budget check needs the final format, the cube flag and the
// halved height. It answers false if no format is supported or the map would shrink too far.
bool ChooseShadowMapSizeAndFormat(ShadowMapJobHeader& h, const Rectf& lightRect, const GraphicsCapabilities& caps, int64_t budgetKB)
{
    const int size = CalculateShadowMapSize(h.lightType, lightRect, h.camera.viewportWidth, h.camera.viewportHeight, h.resolutionShift, caps);
    h.width = h.height = size;
    if (!ChooseShadowMapFormat(h.lightType, caps, h.format))
        return false;
    h.isCube = h.lightType == 2;
    // Two cascades sit side by side.
    if (!h.isCube && h.cascadeCount == 2)
        h.height /= 2;
    return FitShadowMapToBudget(h.width, h.height, h.format, h.isCube, budgetKB);
}

// The grid takes 1, 2 or 4 tiles, so 3 falls back to 2, and anything outside 1 to 4 goes to the
// nearer end.
int ClampShadowCascadeCount(int count)
{
    if (count < 1)
        return 1;
    if (count == 3)
        return 2;
    return count > 4 ? 4 : count;
}

int CalculateShadowResolutionShift(int resolution)
{
    // Each resolution step halves the map once less: 3 gives no shift, 0 gives a shift of 3 and so
    // an eighth of the side. Values out of range are clamped first.
    return 3 - std::clamp(resolution, 0, 3);
}

uint32_t NextShadowMapPowerOfTwo(double x)
{
    // Written as a negated compare so that NaN ends here too and gives 1.
    if (!(x > 1.0))
        return 1;
    // The cap keeps the doubling below inside 32 bits.
    if (x >= static_cast<double>(1u << 30))
        return 1u << 30;
    uint32_t p = 1;
    // A power of two is returned as it is: 1024 stays 1024, while 1025 gives 2048.
    while (static_cast<double>(p) < x)
        p <<= 1;
    return p;
}

void CalculateShadowSplits(bool orthographic, int lightType, float nearClip, float shadowDistance, int cascadeCount, float split2,
                           const Vector3f& split4, float distances[kMaxShadowCascades + 1], float fractions[kMaxShadowCascades + 1], int& usedCascades)
{
    usedCascades = 1;
    // Only a directional light seen by a perspective camera is split; all other cases use one
    // cascade that covers the whole distance.
    if (lightType == 1 && !orthographic)
        usedCascades = ClampShadowCascadeCount(cascadeCount);
    const int n = usedCascades;
    fractions[0] = 0.0f;
    fractions[n] = 1.0f;
    if (n == 4)
    {
        fractions[1] = split4.x;
        fractions[2] = split4.y;
        fractions[3] = split4.z;
    }
    else if (n == 2)
        fractions[1] = split2;
    distances[0] = nearClip;
    distances[n] = shadowDistance;
    for (int i = 1; i < n; ++i)
        distances[i] = nearClip + (shadowDistance - nearClip) * fractions[i];
    // Both rows stay strictly increasing past the last cascade.
    for (int i = n + 1; i <= kMaxShadowCascades; ++i)
    {
        distances[i] = distances[i - 1] * 1.01f;
        fractions[i] = fractions[i - 1] * 1.01f;
    }
}

int CalculateShadowMapSize(int lightType, const Rectf& lightRect, float viewportWidth, float viewportHeight, int resolutionShift,
                           const GraphicsCapabilities& caps)
{
    const bool plenty = caps.videoMemoryMB >= 480.0f;
    const double rectWidth = static_cast<double>(lightRect.width) * viewportWidth;
    const double rectHeight = static_cast<double>(lightRect.height) * viewportHeight;
    const uint32_t shift = static_cast<uint32_t>(std::clamp(resolutionShift, 0, 3));
    if (lightType == 0)
    {
        // The limit is the smaller of a memory-dependent cap and what the device supports.
        const int limit = std::min(plenty ? 2048 : 1024, caps.maxRenderTextureSize);
        // Twice the larger side of the light's screen rectangle, rounded up, then shifted. A light
        // 960 pixels wide gives 1920, then 2048, and 1024 with a shift of 1.
        const int p = static_cast<int>(NextShadowMapPowerOfTwo(2.0 * std::max(rectWidth, rectHeight)) >> shift);
        return p < 16 ? 16 : std::min(p, limit);
    }
    if (lightType == 1)
    {
        const float side = std::max(viewportWidth, viewportHeight);
        // The larger side's integer part, times 3.8, truncated.
        const double base = std::floor(std::floor(std::clamp(static_cast<double>(side), 0.0, 1e9)) * 3.8);
        const int limit = std::min(plenty ? 4096 : 2048, caps.maxRenderTextureSize);
        // The limit applies after the shift, so a lower resolution setting may change nothing: a
        // side of 1920 rounds up to 8192, and shifts of 0 and 1 both end at 4096 where the limit
        // is 4096.
        const int p = static_cast<int>(NextShadowMapPowerOfTwo(base) >> shift);
        return p < 32 ? 32 : std::min(p, limit);
    }
    if (lightType == 2)
    {
        const int limit = std::min(plenty ? 1024 : 512, caps.maxCubeMapSize);
        // Not doubled as for spot lights, since the result is the side of one face and the cube
        // has six.
        const int p = static_cast<int>(NextShadowMapPowerOfTwo(std::max(rectWidth, rectHeight)) >> shift);
        return p < 16 ? 16 : std::min(p, limit);
    }
    return 128;
}

// Lights other than type 2 are always given a format. For cubes the device must be able to render
// to a cube map, and a false result means there is no usable format.
bool ChooseShadowMapFormat(int lightType, const GraphicsCapabilities& caps, int& format)
{
    if (lightType != 2)
    {
        format = caps.hasNativeShadowMaps ? 3 : 1;
        return true;
    }
    if (!caps.hasRenderToCubemap)
        return false;
    if (caps.isOpenGLES)
    {
        format = 0;
        return caps.supportsRenderTextureFormat[0];
    }
    // Tried in this order, and the first supported candidate wins.
    for (int candidate : {14, 12, 15})
    {
        if (caps.supportsRenderTextureFormat[candidate])
        {
            format = candidate;
            return true;
        }
    }
    return false;
}

int64_t CalculateShadowMapBudgetKB(const GraphicsCapabilities& caps, int64_t renderTextureBytes, int64_t textureBytes)
{
    const double vramKB = std::floor(static_cast<double>(caps.videoMemoryMB) * 1024.0);
    const double free = vramKB - static_cast<double>((renderTextureBytes + textureBytes) / 1024);
    // The map may take 30 percent of what is left: 1024 MB with 256 MB in use leaves 786432 KB and
    // a budget of 235929 KB. With more in use than the device has, the result is negative and
    // FitShadowMapToBudget fails.
    return static_cast<int64_t>(std::floor(free * 0.3));
}

bool FitShadowMapToBudget(int& width, int& height, int format, bool cube, int64_t budgetKB)
{
    // A 16-bit depth buffer, no mip maps.
    const int dimension = cube ? 4 : 2;
    // The map must stay strictly below the budget. Both sides are halved together, so the shape
    // and the tile layout are kept.
    while (RenderTexture::GetRenderTextureMemorySize(width, height, 1, format, 1, dimension, false) / 1024 >= budgetKB)
    {
        const int oldWidth = width;
        const int oldHeight = height;
        width /= 2;
        height /= 2;
        // Judged by the sizes before halving: a side of 9 or less has just dropped to 4 or less,
        // which the test below turns down. Leaving the loop here therefore always means failure,
        // and the loop ends even for a negative budget.
        if (oldHeight < 10 || oldWidth <= 9)
            break;
    }
    return !(width < 5 || height <= 4);
}

// Maps clip coordinates from -1..1 to 0..1 on x, y and z by halving and adding a half: -1 gives 0,
// 0 gives 0.5 and 1 gives 1.
Matrix4x4f GetShadowTextureScaleOffset()
{
    Matrix4x4f m;
    m.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        m.Get(i, i) = 0.5f;
        m.Get(i, 3) = 0.5f;
    }
    return m;
}

void CalculateCubeFaceMatrices(const Vector3f& position, float nearPlane, float range, Matrix4x4f views[6], Matrix4x4f projections[6],
                               Vector3f directions[6])
{
    // Each entry holds the rows of a view rotation: right, up and backwards. Views look along
    // their negative z axis, so the face direction is the third row negated. That yields +x, -x,
    // +y, -y, +z, -z in order.
    static const Vector3f kRows[6][3] = {
        {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    Matrix4x4f translate;
    translate.SetTranslate(-position);
    for (int f = 0; f < 6; ++f)
    {
        views[f].SetBasisRows(kRows[f][0], kRows[f][1], kRows[f][2]);
        // The translation stands on the right, so points are moved relative to the light before
        // they are rotated.
        views[f] *= translate;
        // Six square views of 90 degrees cover all directions without gaps. The near plane is held
        // at 0.1 or more, and the far plane lies one percent past the range, so a caster right at
        // the range isn't clipped.
        projections[f].SetPerspective(90.0f, 1.0f, std::fmax(nearPlane, 0.1f), range * 1.01f);
        directions[f] = -kRows[f][2];
    }
}

void CalculateSpotShadowMatrices(const Matrix4x4f& worldToLocal, float spotCotangent, float nearPlane, float range, Matrix4x4f& view,
                                 Matrix4x4f& projection, Matrix4x4f& shadowMatrix)
{
    // The light looks along its local +z and the projection expects views along -z, hence the
    // flipped z axis.
    view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    view *= worldToLocal;
    projection.SetPerspectiveFromCotangent(spotCotangent, std::fmax(nearPlane, 0.1f), range);
    // Multiplied from the right, a world point goes through the view, then the projection, then
    // the scaling to 0..1, which makes the matrix usable for lookups in the map.
    shadowMatrix = GetShadowTextureScaleOffset();
    shadowMatrix *= projection;
    shadowMatrix *= view;
}
