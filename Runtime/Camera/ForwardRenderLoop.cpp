/*
 * Turns visible draw records into a sorted list of shader passes and draws them with their lights.
 * Prepare picks a sub-shader where none is chosen, builds light sets in one byte buffer, adds an
 * entry for each usable pass and starts a sort that may run as jobs. Render waits for that sort,
 * then walks the entries and reuses device state while neighbours match. Records, light sets and
 * passes refer to one another by index or offset, so none of the three arrays may change between
 * the two calls. RenderForward shows the needed order: construct, Prepare, Render.
 */
#include "Runtime/Camera/ForwardRenderLoop.h"

#include <cmath>
#include <cstring>
#include <map>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/Camera/ObjectShaderParams.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderSort.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/ForwardLightList.h"
#include "Runtime/Lighting/ForwardLightParams.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RendererLightingInputs.h"
#include "Runtime/Lighting/ObjectLightLists.h"
#include "Runtime/Lighting/RenderLoopHelpers.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarShader.h"

namespace
{
constexpr size_t kLightSetBytesPerRecord = 160;

// Nearer and farther for any float: a NaN distance orders as the farthest.
float DistanceKey(float distance)
{
    // Comparisons with a NaN are false, so Smaller would call it a tie with every other distance
    // while those still differ among themselves. A sort needs consistent ties; minus infinity
    // gives the NaN one fixed place.
    return std::isnan(distance) ? -INFINITY : distance;
}

// Keeps the sign and the upper seven exponent bits, so one bucket covers a factor of four in
// distance. For example -3 and -7 both give 0xC0, while -10 gives 0xC1 and comes later in
// ascending order.
uint32_t CoarseDistance(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, 4);
    return bits >> 24;
}

int32_t InstanceID(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// -1 when a orders first, 1 when b does, 0 for a tie.
template<class K>
int Smaller(K a, K b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int FirstPassFirst(uint32_t a, uint32_t b)
{
    return Smaller((a & kForwardPassFirst) == 0 ? 1 : 0, (b & kForwardPassFirst) == 0 ? 1 : 0);
}

// Stores the comparison in result as well as returning it: the callers test the return value
// inside an || chain and then read the sign from their own variable. Different pointers with equal
// IDs fall through as a tie.
int ShaderAndMaterial(const DrawRecord& x, const DrawRecord& y, int& result)
{
    if (x.shader != y.shader && (result = Smaller(InstanceID(x.shader), InstanceID(y.shader))) != 0)
        return result;
    if (x.material != y.material && (result = Smaller(InstanceID(x.material), InstanceID(y.material))) != 0)
        return result;
    return 0;
}

// Used when the loop was given no lights. It is made on first use and never freed, so references
// to it stay valid through shutdown.
const ActiveLights& EmptyLights()
{
    static const ActiveLights* s_Empty = new ActiveLights();
    return *s_Empty;
}

// Light sets of consecutive objects match when their lights match and their fades lie within 1e-6.
bool LightSetsEqual(const ForwardLightList& a, const ForwardLightList& b)
{
    if (&a == &b)
        return true;
    // The counts must agree before the loop below, which takes its length from a alone and indexes
    // both lists with it. Harmonics are not compared; Render tracks them separately, so objects
    // that differ only in them can share a pass setup.
    if (a.mainLight != b.mainLight || a.perPixelCount != b.perPixelCount || a.perVertexCount != b.perVertexCount)
        return false;
    if (std::fabs(a.lastPixelLightFade - b.lastPixelLightFade) > 1e-6f || std::fabs(a.lastVertexLightFade - b.lastVertexLightFade) > 1e-6f)
        return false;
    const int n = a.GetTotalLightCount();
    const ActiveLight* const* la = a.GetLights();
    const ActiveLight* const* lb = b.GetLights();
    for (int i = 0; i < n; ++i)
        if (la[i] != lb[i])
            return false;
    return true;
}

// What must match for two neighbouring entries to share one pass setup. The lights pointer leads
// into the loop's light-set buffer, so it holds only while that buffer does not grow.
struct ForwardDrawState
{
    ObjectDrawState base;
    const VozoreVar::Pass* pass = nullptr;
    const ForwardLightList* lights = nullptr;
    bool valid = false;
};

bool ObjectDrawStateEquals(const ForwardDrawState& a, const ForwardDrawState& b)
{
    // The valid flags are tested first because lights is null in an unfilled state and is
    // dereferenced at the end.
    return a.valid && b.valid && a.pass == b.pass && ObjectDrawStateBaseEquals(a.base, b.base) && LightSetsEqual(*a.lights, *b.lights);
}

// Compares bits, not values: 0 and -0 differ, which costs one extra Set, while a NaN with the same
// bits counts as equal and is not set again for each object.
bool SameSH(const SphericalHarmonicsL2& a, const SphericalHarmonicsL2& b)
{
    return std::memcmp(a.sh, b.sh, sizeof(a.sh)) == 0;
}

ObjectLightNode MakeLightNode(const VisibleNode& node)
{
    ObjectLightNode light{};
    light.localToWorld = node.worldMatrix;
    light.worldAABB = node.worldAABB;
    light.localAABB = node.localAABB;
    light.transformType = node.transformType;
    light.renderer = node.renderer;
    light.layer = node.renderer->GetLayer();
    light.lightmapIndex = node.renderer->GetLightmapIndex();
    light.lightListFlag = node.lightListFlag;
    return light;
}

// The queue-positioned renderables of the camera registry, each invoked once per call.
class RenderableWalk
{
public:
    RenderableWalk(const CullResults& results, int first) : m_Results(results), m_First(first)
    {
        const auto& map = GetCameraRegistry().GetRenderables();
        m_It = map.begin();
        m_End = map.end();
    }
    // Every renderable of a queue from the context's first up to `upTo` (inclusive).
    void InvokeUpTo(int upTo)
    {
        for (; m_It != m_End && m_It->first <= upTo; ++m_It)
            Invoke();
    }
    // The rest below `last`.
    void InvokeBelow(int last)
    {
        for (; m_It != m_End && m_It->first < last; ++m_It)
            Invoke();
    }

private:
    void Invoke()
    {
        // Entries below the first queue are stepped over here, so the walk can simply start at the
        // beginning of the map.
        if (m_It->first >= m_First && m_It->second != nullptr)
            m_It->second->RenderRenderable(m_Results, GetGlobalShaderState());
    }

    const CullResults& m_Results;
    int m_First;
    std::multimap<int32_t, Renderable*>::const_iterator m_It;
    std::multimap<int32_t, Renderable*>::const_iterator m_End;
};
}  // namespace

// In vertex mode the three vertex light modes exclude one another: a lightmapped object with rgbm
// set takes VertexLMRGBM, one without a lightmap takes Vertex. Otherwise ForwardBase runs and
// ForwardAdd needs at least one additional light. Prepare asks twice about the same pass, once to
// count and once to add, so the answer must depend on the arguments alone.
bool IsForwardPassUsed(uint8_t optionsMask, uint8_t passOptions, int lightMode, bool lightmapped, bool rgbm, bool vertexMode,
                       bool hasAdditionalLights)
{
    // Each option bit a pass asks for must be on: passOptions 1 under a mask of 0 gives 0, not 1,
    // and the pass is dropped. A pass that asks for nothing gets through under any mask.
    if ((passOptions & optionsMask) != passOptions)
        return false;
    if (vertexMode)
    {
        switch (lightMode)
        {
            case VozoreVar::kLightModeAlways: return true;
            case VozoreVar::kLightModeVertex: return !lightmapped;
            case VozoreVar::kLightModeVertexLM: return lightmapped && !rgbm;
            case VozoreVar::kLightModeVertexLMRGBM: return lightmapped && rgbm;
            default: return false;
        }
    }
    switch (lightMode)
    {
        case VozoreVar::kLightModeAlways:
        case VozoreVar::kLightModeForwardBase: return true;
        case VozoreVar::kLightModeForwardAdd: return hasAdditionalLights;
        default: return false;
    }
}

// Groups entries by state inside a queue: first passes go ahead of later ones, then come the
// distance buckets if wanted, lightmaps, static batch, shader and material. The exact distance
// counts only after all of those, nearest first.
bool ForwardPassLessOpaque::operator()(const ForwardPassRecord& a, const ForwardPassRecord& b) const
{
    const DrawRecord& x = records[a.recordIndex];
    const DrawRecord& y = records[b.recordIndex];
    int r;
    if ((r = Smaller(x.sortingKey, y.sortingKey)) != 0 || (r = Smaller(x.queue, y.queue)) != 0 || (r = FirstPassFirst(a.data, b.data)) != 0)
        return r < 0;
    if (coarseDistance && (r = Smaller(CoarseDistance(x.sortDistance), CoarseDistance(y.sortDistance))) != 0)
        return r < 0;
    // Static batch IDs compare as signed numbers with the operands swapped, so higher IDs go first
    // and the unbatched 0 follows the positive ones.
    if ((r = Smaller(x.lightmapIndices, y.lightmapIndices)) != 0 ||
        (r = Smaller(static_cast<int32_t>(y.staticBatchID), static_cast<int32_t>(x.staticBatchID))) != 0 || ShaderAndMaterial(x, y, r) != 0)
        return r < 0;
    if ((r = Smaller(a.GetPassIndex(), b.GetPassIndex())) != 0 || (r = Smaller(DistanceKey(y.sortDistance), DistanceKey(x.sortDistance))) != 0 ||
        (r = Smaller(y.customSortKey, x.customSortKey)) != 0)
        return r < 0;
    // The record index settles what is left, so the result does not depend on the sort being
    // stable or on how it is split among jobs.
    return a.recordIndex < b.recordIndex;
}

// Distance comes before state here: the farther object is drawn first so that nearer surfaces
// blend over it. Shader and material group only entries that tie on distance, custom key, material
// slot and the first-pass flag.
bool ForwardPassLessTransparent::operator()(const ForwardPassRecord& a, const ForwardPassRecord& b) const
{
    const DrawRecord& x = records[a.recordIndex];
    const DrawRecord& y = records[b.recordIndex];
    int r;
    if ((r = Smaller(x.sortingKey, y.sortingKey)) != 0 || (r = Smaller(x.queue, y.queue)) != 0 ||
        (r = Smaller(DistanceKey(x.sortDistance), DistanceKey(y.sortDistance))) != 0 || (r = Smaller(x.customSortKey, y.customSortKey)) != 0 ||
        (r = Smaller(x.materialSlot, y.materialSlot)) != 0 || (r = FirstPassFirst(a.data, b.data)) != 0)
        return r < 0;
    if (coarseDistance && (r = Smaller(CoarseDistance(x.sortDistance), CoarseDistance(y.sortDistance))) != 0)
        return r < 0;
    if ((r = Smaller(x.lightmapIndices, y.lightmapIndices)) != 0 ||
        (r = Smaller(static_cast<int32_t>(y.staticBatchID), static_cast<int32_t>(x.staticBatchID))) != 0 || ShaderAndMaterial(x, y, r) != 0 ||
        (r = Smaller(a.GetPassIndex(), b.GetPassIndex())) != 0)
        return r < 0;
    return a.recordIndex < b.recordIndex;
}

// The comparer keeps the bare records pointer and the sort works on the caller's passes, so both
// arrays must stay where they are until the fence is synced.
void SortForwardPassesOpaque(JobFence& fence, ForwardPassRecord* passes, size_t count, const DrawRecord* records, bool coarseDistance, int* jobsUsed)
{
    RenderSort::ScheduleSort(fence, passes, count, ForwardPassLessOpaque{records, coarseDistance}, jobsUsed);
}

void SortForwardPassesTransparent(JobFence& fence, ForwardPassRecord* passes, size_t count, const DrawRecord* records, bool coarseDistance,
                                  int* jobsUsed)
{
    RenderSort::ScheduleSort(fence, passes, count, ForwardPassLessTransparent{records, coarseDistance}, jobsUsed);
}

// Mode 1 forces the buckets, mode 0 leaves the choice to the device's capabilities, and any other
// mode turns them off.
bool UseCoarseDistanceSort(int opaqueSortMode)
{
    if (opaqueSortMode == 1)
        return true;
    return opaqueSortMode == 0 && !GetGraphicsCaps().skipDefaultOpaqueSorting;
}

ForwardRenderLoop::ForwardRenderLoop(RenderLoopContext& context, DrawRecordArray& records, bool opaque, bool disableBatching,
                                     const ActiveLights* activeLights)
    : m_Context(context), m_Records(records), m_Opaque(opaque), m_DisableBatching(disableBatching), m_ActiveLights(activeLights),
      m_LightSets(kMemTempAlloc), m_LightSetOffsets(kMemTempAlloc), m_Passes(kMemTempAlloc)
{
}

// A loop dropped without Render may still have sort jobs working on m_Passes, so they must finish
// before the members are freed.
ForwardRenderLoop::~ForwardRenderLoop()
{
    SyncJobFence(m_SortFence);
}

// Null for an index out of range and for a record that Prepare skipped. The pointer leads into
// m_LightSets, so another Prepare, which refills that buffer, makes it stale.
const ForwardLightList* ForwardRenderLoop::GetLightSet(size_t recordIndex) const
{
    if (recordIndex >= m_LightSetOffsets.size() || m_LightSetOffsets[recordIndex] == 0xFFFFFFFFu)
        return nullptr;
    return &GetForwardLightList(m_LightSets, m_LightSetOffsets[recordIndex]);
}

// Fills m_LightSetOffsets with one slot for each record, m_LightSets with the sets themselves and
// m_Passes with zero or more entries per record. A skipped record keeps the offset 0xFFFFFFFF and
// gets no pass, which is why Render can look up a set without checking the offset.
void ForwardRenderLoop::Prepare()
{
    RenderLoopContext& context = m_Context;
    DrawRecordArray& records = m_Records;
    Camera& camera = *context.camera;
    const CullResults& results = *context.cullResults;
    const GraphicsCapabilities& caps = GetGraphicsCaps();

    // Preparation. Shadows are not drawn yet: no shadow light, no receivers.
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentPtr() : nullptr;
    int pixelLightBudget = level != nullptr ? level->pixelLightCount : 4;
    const bool rgbm = caps.shaderLevel >= 30 && caps.isDesktopGL;
    const bool vertexLitPath = results.parameters.renderPath == 0;
    if (vertexLitPath)
        pixelLightBudget = 0;
    const uint8_t options = GetSoftVegetationOption();

    const ActiveLights& lights = m_ActiveLights != nullptr ? *m_ActiveLights : EmptyLights();
    // A job may still be writing the light lists; their offsets and entries must not be read
    // before this.
    SyncJobFence(const_cast<CullResults&>(results).lightListFence);
    // There is one offset more than there are nodes, so that each range ends where the next
    // begins. With offsets 0, 2, 5 the second node owns entries 2 to 4.
    const bool haveLists = results.objectLightOffsets.size() == results.visibleNodes.size() + 1;

    ForwardLightSettings lightSettings;
    lightSettings.maxPixelLights = pixelLightBudget;
    const RenderSettings* renderSettings = GetRenderSettings();
    if (renderSettings != nullptr)
        lightSettings.base = renderSettings->GetAmbientProbeInUse();
    else
        lightSettings.base.SetZero();
    const LightmapSettings* lightmapSettings = GetLightmapSettings();
    uint32_t probeFlags = 0;
    if (lightmapSettings != nullptr)
        probeFlags = (lightmapSettings->HasLightProbeTetrahedra() ? kForwardLightsProbesHaveTetrahedra : 0u) |
                     (lightmapSettings->HasLightProbes() ? kForwardLightsProbesHavePositions : 0u);

    const size_t recordCount = records.size();
    dynamic_array<uint8_t>& lightSets = m_LightSets;
    lightSets.clear();
    lightSets.reserve(recordCount * kLightSetBytesPerRecord);
    // Offsets are stored instead of pointers because the buffer can move while later sets are
    // appended.
    dynamic_array<uint32_t>& lightSetOffsets = m_LightSetOffsets;
    lightSetOffsets.resize_uninitialized(recordCount);
    dynamic_array<ForwardPassRecord>& passes = m_Passes;
    passes.clear();
    passes.reserve(recordCount + recordCount / 2);

    uint32_t sharedUnlitSets[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    for (size_t i = 0; i < recordCount; ++i)
    {
        DrawRecord& record = records[i];
        lightSetOffsets[i] = 0xFFFFFFFFu;
        const VozoreVar::RuntimeShader* runtime = record.shader != nullptr ? record.shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            continue;
        const bool lightmapped = record.GetStaticLightmapIndex() < kLightmapIndexNone;
        bool vertexMode = vertexLitPath;
        int subShader = record.GetSubShaderIndex();
        // A sub-shader chosen earlier is kept. Otherwise the forward one is taken, and an object
        // whose shader has none falls back to a vertex-lit one on its own, even while the camera
        // renders forward. With neither, the record is skipped.
        if (subShader == kSubShaderNotChosen)
        {
            const int forward = runtime->pathSubShaderIndex[VozoreVar::kRenderPathForward];
            if (vertexLitPath || forward < 0)
            {
                subShader = runtime->pathSubShaderIndex[lightmapped ? VozoreVar::kRenderPathVertexLM : VozoreVar::kRenderPathVertex];
                vertexMode = true;
                if (subShader < 0)
                    continue;
            }
            else
            {
                subShader = forward;
            }
            // The mirrored flag shares this field, so it is kept from the old value beside the new
            // index.
            record.subShaderAndWinding = static_cast<uint16_t>((record.subShaderAndWinding & kDrawRecordMirrored) | subShader);
        }
        if (subShader >= runtime->GetSubShaderCount())
            continue;
        const VozoreVar::SubShader& sub = runtime->GetSubShader(subShader);

        lightSettings.flags = (lightmapped ? kForwardLightsLightmapped : 0u) | (vertexMode ? kForwardLightsVertexLitPass : 0u) |
                              (!sub.hasForwardAddPass ? kForwardLightsNoAdditivePasses : 0u) | probeFlags;
        const bool probeLit = record.node->renderer != nullptr &&
                              RendererUsesLightProbes(*record.node->renderer, (probeFlags & kForwardLightsProbesHaveTetrahedra) != 0,
                                                      (probeFlags & kForwardLightsProbesHavePositions) != 0);
        if (lights.lights.empty() && !probeLit)
        {
            // Without lights the sets of one pass mode are all the same (no lights, the mode's
            // harmonics): one is built for each mode.
            uint32_t& shared = sharedUnlitSets[vertexMode ? 1 : 0];
            if (shared == 0xFFFFFFFFu)
                shared = static_cast<uint32_t>(BuildForwardLightList(lightSets, nullptr, 0, lights, MakeLightNode(*record.node), lightSettings));
            lightSetOffsets[i] = shared;
        }
        else if (lights.lights.empty())
        {
            // Probe-lit renderers have harmonics of their own.
            lightSetOffsets[i] = static_cast<uint32_t>(BuildForwardLightList(lightSets, nullptr, 0, lights, MakeLightNode(*record.node), lightSettings));
        }
        else
        {
            // The index comes from the node's place in visibleNodes, so records are expected to
            // point into that array. Both lookups below check the range; a miss means an empty
            // list or a light node built on the spot.
            const size_t nodeIndex = static_cast<size_t>(record.node - results.visibleNodes.data());
            const ObjectLightEntry* list = nullptr;
            uint32_t listCount = 0;
            if (haveLists && nodeIndex < results.visibleNodes.size())
            {
                const int32_t begin = results.objectLightOffsets[nodeIndex];
                list = results.objectLightList.data() + begin;
                listCount = static_cast<uint32_t>(results.objectLightOffsets[nodeIndex + 1] - begin);
            }
            const ObjectLightNode lightNode =
                haveLists && nodeIndex < results.lightNodes.size() ? results.lightNodes[nodeIndex] : MakeLightNode(*record.node);
            lightSetOffsets[i] = static_cast<uint32_t>(BuildForwardLightList(lightSets, list, listCount, lights, lightNode, lightSettings));
        }
        // A ForwardAdd pass draws once for each of these lights, so with a count of 0 it would
        // have nothing to draw and gets no entry.
        const bool hasAdditional = GetForwardLightList(lightSets, lightSetOffsets[i]).perPixelCount > 0;

        // Counted ahead of the loop that adds entries, because the first entry must already tell
        // whether others follow. Two are enough to know that, so counting stops there.
        int accepted = 0;
        for (int p = 0; p < sub.GetPassCount() && accepted < 2; ++p)
        {
            const VozoreVar::Pass& pass = sub.GetPass(p);
            if (IsForwardPassUsed(options, pass.RequiresSoftVegetation() ? 1 : 0, pass.GetState().lightMode, lightmapped, rgbm, vertexMode, hasAdditional))
                ++accepted;
        }
        bool first = true;
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            VozoreVar::Pass& pass = sub.GetPass(p);
            const int mode = pass.GetState().lightMode;
            if (!IsForwardPassUsed(options, pass.RequiresSoftVegetation() ? 1 : 0, mode, lightmapped, rgbm, vertexMode, hasAdditional))
                continue;
            // Packs pass index, light mode and flags into one word. A record with a base and an
            // add pass gives two entries: the first carries both flags, the second only
            // kForwardPassOfSeveral.
            uint32_t data = static_cast<uint32_t>(p) | (static_cast<uint32_t>(mode) << kForwardPassLightModeShift);
            if (first)
                data |= kForwardPassFirst;
            if (accepted >= 2)
                data |= kForwardPassOfSeveral;
            first = false;
            passes.push_back(ForwardPassRecord{&pass, static_cast<uint32_t>(i), data});
        }
    }

    const bool coarse = UseCoarseDistanceSort(camera.GetOpaqueSortMode());
    if (m_Opaque)
        SortForwardPassesOpaque(m_SortFence, passes.data(), passes.size(), records.data(), coarse);
    else
        SortForwardPassesTransparent(m_SortFence, passes.data(), passes.size(), records.data(), coarse);
}

// Draws what Prepare listed. The batcher holds draws back, so code here that changes keywords,
// textures or the winding must flush it first; otherwise queued objects would be drawn with the
// next object's state. The last... variables and previous remember what is set, so that equal
// neighbours skip the work.
void ForwardRenderLoop::Render(bool clearFirst, uint32_t setupFlags)
{
    (void)setupFlags;
    RenderLoopContext& context = m_Context;
    DrawRecordArray& records = m_Records;
    const bool opaque = m_Opaque;
    const bool disableBatching = m_DisableBatching;
    Camera& camera = *context.camera;
    const CullResults& results = *context.cullResults;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();
    RenderSettings* renderSettings = GetRenderSettings();
    const dynamic_array<uint8_t>& lightSets = m_LightSets;
    const dynamic_array<uint32_t>& lightSetOffsets = m_LightSetOffsets;
    const dynamic_array<ForwardPassRecord>& passes = m_Passes;

    RenderableWalk renderables(results, context.renderQueueFirst);
    ClearShadowKeywords(state.keywords);
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();

    device.SetViewMatrix(context.worldToCamera);
    if (clearFirst)
        camera.Clear(false);
    else
        device.ResetActiveSurfaceFlags();
    if (renderSettings != nullptr)
    {
        renderSettings->UpdateFog();
        renderSettings->SetupAmbientShaderGlobals();
    }
    camera.GetCommandBuffers().Execute(opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha, state);
    // The setup above reads no pass entry, so the sort may run alongside it; the loop below needs
    // it finished.
    SyncJobFence(m_SortFence);

    DrawCallBatcher batcher(&context);
    SetupObjectSH shSetter(batcher);
    SetupObjectLightmapST lightmapSetter(batcher);
    SetupObjectReflectionProbes probeSetter(batcher);
    SphericalHarmonicsL2 lastSH;
    lastSH.SetZero();
    const ReflectionProbeBlock defaultProbes = GetDefaultReflectionProbes();
    ReflectionProbeBlock lastProbes = MakeEmptyReflectionProbes();
    const LightmapSettings* lightmapSettings = GetLightmapSettings();
    SetLightmapDecodeValues(lightmapSettings, state.properties);
    // Zero can be a real pair of indices, so the flag, not the value, tells that nothing has been
    // set yet.
    uint32_t lastLightmaps = 0;
    bool lightmapsSet = false;

    LightShaderState lightState{state.keywords, state.properties};
    ForwardDrawState previous;
    const VertexChannelBindings* channels = nullptr;
    // Starting here makes renderables placed exactly at the first queue wait for a higher queue or
    // the end of the loop. With a start of 2000, records of queue 2000 invoke nothing; the first
    // one of 2450 invokes the renderables from 2000 through 2450.
    int lastQueue = context.renderQueueFirst;
    const Rectf viewport = camera.GetScreenViewportRect();
    SphericalHarmonicsL2 zeroSH;
    zeroSH.SetZero();

    for (const ForwardPassRecord& passRecord : passes)
    {
        const DrawRecord& record = records[passRecord.recordIndex];
        if (record.queue > lastQueue)
        {
            batcher.Flush();
            renderables.InvokeUpTo(record.queue);
            lastQueue = record.queue;
        }
        const ForwardLightList& lightSet = GetForwardLightList(lightSets, lightSetOffsets[passRecord.recordIndex]);
        ForwardDrawState current;
        current.base.Fill(record);
        current.pass = passRecord.pass;
        current.lights = &lightSet;
        current.valid = true;
        const int mode = passRecord.GetLightMode();
        BaseRenderer& renderer = *record.node->renderer;
        const bool staticallyBatched = record.staticBatchID != 0;
        bool changed = true;
        // An additive pass never reuses state, since it sets its lights one by one. For other
        // modes a match skips the light setup and ApplyPass below and lets the draw join the open
        // batch.
        if (mode != VozoreVar::kLightModeForwardAdd && ObjectDrawStateEquals(current, previous))
        {
            changed = false;
            // A match can still end the batch. Statically batched records are exempt from the
            // first two reasons, but the shader's own switch applies to them too. The pass stays
            // bound, so only the grouping is lost.
            const bool batchingOff = !staticallyBatched && (disableBatching || (passRecord.data & kForwardPassOfSeveral) != 0);
            if (batchingOff || record.shader->GetDisableBatching(record.node->lodFade))
                batcher.Flush();
        }
        else
        {
            batcher.Flush();
            previous = current;
            SetLODFade(device, state.keywords, record.node->lodFade);
            SetWorldTransformSign(device, record.IsMirrored());
        }

        lightmapSetter.Setup(renderer, staticallyBatched);
        // The value holds two 16-bit indices: 0x00010003 passes 3 first and 1 second.
        if (!lightmapsSet || record.lightmapIndices != lastLightmaps)
        {
            batcher.Flush();
            LightmapTextureBindings bindings;
            SetupLightmaps(lightmapSettings, static_cast<uint16_t>(record.lightmapIndices & 0xFFFF),
                           static_cast<uint16_t>(record.lightmapIndices >> 16), state.keywords, bindings);
            for (int slot = 0; slot < LightmapTextureBindings::kSlotCount; ++slot)
                if (bindings.set[slot])
                    batcher.SetBuiltinTexture(GetLightmapBuiltinTexEnv(slot), bindings.textures[slot], kTexDim2D);
            lastLightmaps = record.lightmapIndices;
            lightmapsSet = true;
        }
        // Only the ForwardBase pass carries the object's harmonics. Other modes get zeros, so that
        // additive lights do not add the same ambient light again.
        const SphericalHarmonicsL2& sh = mode == VozoreVar::kLightModeForwardBase ? lightSet.sh : zeroSH;
        if (!SameSH(sh, lastSH))
        {
            shSetter.Set(sh);
            lastSH = sh;
        }
        const ReflectionProbeBlock probes = GetObjectReflectionProbes(*record.node, defaultProbes);
        if (probes != lastProbes)
        {
            probeSetter.Set(probes);
            lastProbes = probes;
        }

        const DrawTransform transform{&record.node->worldMatrix, record.node->transformType};
        if (mode == VozoreVar::kLightModeForwardAdd)
        {
            // Each light is a full draw of the object outside the batcher. The flush above, which
            // an additive pass always reaches, keeps these draws behind the queued ones.
            const int count = lightSet.perPixelCount;
            const ActiveLight* const* additional = lightSet.GetLights();
            for (int l = 0; l < count; ++l)
            {
                const ActiveLight& light = *additional[l];
                // Of three lights the first two use a fade of 1 and the third uses
                // lastPixelLightFade.
                const float fade = l == count - 1 ? lightSet.lastPixelLightFade : 1.0f;
                SetupForwardAddLight(*light.light, lightState, fade, device);
                const bool directional = light.light->m_Type == kLightDirectional;
                // Drawing is limited to the light's own rectangle on screen; a directional light
                // has no such bounds and leaves the scissor alone.
                if (!directional)
                    SetLightScissorRect(light.screenRect, viewport, 0, device);
                // Applied anew for each light, after its keywords and properties are in place,
                // because these feed the pass. On null this light draws nothing, but the cleanup
                // below still runs.
                const VertexChannelBindings* bindings =
                    record.material->ApplyPass(*passRecord.pass, state, record.shader, passRecord.GetPassIndex());
                if (bindings != nullptr)
                    batcher.DrawRendererNow(renderer, transform, record.subsetIndex, *bindings);
                ClearShadowKeywords(state.keywords);
                if (!directional)
                    RestoreScissor(scissorWasOn, savedScissor, device);
            }
            channels = nullptr;
            // The next object sets its lights and pass again.
            previous.valid = false;
            continue;
        }
        if (changed)
        {
            Matrix4x4f identity;
            identity.SetIdentity();
            // Relies on VertexLM lying between the other two in the enum. The identity matrix
            // replaces any object transform left over before the lights are set. At most eight
            // lights are passed on: a set of 11 gives 8.
            if (mode >= VozoreVar::kLightModeVertex && mode <= VozoreVar::kLightModeVertexLMRGBM)
            {
                device.SetWorldMatrix(identity);
                const int n = lightSet.GetTotalLightCount() < 8 ? lightSet.GetTotalLightCount() : 8;
                SetupVertexLitLightsFromList(n, lightSet.GetLights(), lightState, device);
            }
            else if (mode == VozoreVar::kLightModeForwardBase)
            {
                SetupForwardBaseLights(lightSet, lightState, device);
            }
            else
            {
                SetupVertexLitLights(0, nullptr, lightState, device);
            }
            // The result is kept for following entries that match; when it is null, they are
            // skipped as well.
            channels = record.material->ApplyPass(*passRecord.pass, state, record.shader, passRecord.GetPassIndex());
        }
        if (channels != nullptr)
            batcher.AddRenderer(renderer, transform, record.subsetIndex, *channels);
        if (mode == VozoreVar::kLightModeForwardBase)
            ClearShadowKeywords(state.keywords);
    }
    // The last batch still needs the current keywords and scissor, so it goes out before either is
    // reset.
    batcher.Flush();
    ClearShadowKeywords(state.keywords);
    RestoreScissor(scissorWasOn, savedScissor, device);
    // Unlike InvokeUpTo this stops short of the given queue, so renderables at renderQueueLast
    // itself are left out.
    renderables.InvokeBelow(context.renderQueueLast);
    device.SetViewMatrix(context.worldToCamera);
    camera.GetCommandBuffers().Execute(opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha, state);
}

void RenderForward(RenderLoopContext& context, DrawRecordArray& records, bool opaque, bool disableBatching, const ActiveLights* activeLights,
                   bool clearFirst, uint32_t setupFlags)
{
    ForwardRenderLoop loop(context, records, opaque, disableBatching, activeLights);
    loop.Prepare();
    loop.Render(clearFirst, setupFlags);
}
