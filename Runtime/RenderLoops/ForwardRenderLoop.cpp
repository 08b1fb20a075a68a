/*
 * Draws a camera's visible records with forward shading, as either the opaque or the transparent
 * half of the frame. Preparation picks a sub-shader per record, builds its light set, lists its
 * usable passes, gathers the receiver bounds of shadow-casting lights and starts a sort job.
 * Rendering then draws the shadow maps, waits for the sort and walks the passes, applying state
 * when it changes and batching when it does not. Light sets, receiver flags and sort keys are
 * indexed by record, so the record array must keep its order and size from preparation until
 * drawing ends.
 */
#include "Runtime/RenderLoops/ForwardRenderLoop.h"

#include <cmath>
#include <cstring>
#include <map>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/RenderLoops/ObjectShaderParams.h"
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
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/Lighting/ShadowCascades.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/ShadowSupport.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarShader.h"

namespace
{
// Sizes the first reservation and nothing else: 100 records reserve 16000 bytes, and the array
// still grows when the sets need more.
constexpr size_t kLightSetBytesPerRecord = 160;

// Nearer and farther for any float: a NaN distance orders as the farthest.
float DistanceKey(float distance)
{
    // Larger sort distances are the nearer ones, so minus infinity is the far end. A raw NaN would
    // compare as a tie with everything, which breaks the consistent ordering a sort relies on.
    return std::isnan(distance) ? -INFINITY : distance;
}

uint32_t CoarseDistance(float distance)
{
    // The top byte holds the sign and the upper seven exponent bits, so a bucket spans a factor of
    // four. Distances from -2 down to just above -8 share 0xC0, and -8 starts 0xC1. Among negative
    // distances a smaller bucket is therefore nearer.
    uint32_t bits;
    std::memcpy(&bits, &distance, 4);
    return bits >> 24;
}

int32_t InstanceID(const Object* object)
{
    // A null object sorts as id 0, so records without a shader or material still have a place in
    // the order.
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
    // The flag is inverted into 0 for a first pass and 1 for a later one, so that an ascending
    // comparison puts first passes ahead.
    return Smaller((a & kForwardPassFirst) == 0 ? 1 : 0, (b & kForwardPassFirst) == 0 ? 1 : 0);
}

// Leaves the deciding comparison in result as well as returning it, so callers can test the return
// value inside a condition and then read the sign. Equal pointers skip the id lookups.
int ShaderAndMaterial(const DrawRecord& x, const DrawRecord& y, int& result)
{
    if (x.shader != y.shader && (result = Smaller(InstanceID(x.shader), InstanceID(y.shader))) != 0)
        return result;
    if (x.material != y.material && (result = Smaller(InstanceID(x.material), InstanceID(y.material))) != 0)
        return result;
    return 0;
}

const ActiveLights& EmptyLights()
{
    // Created on first use and never freed, so the reference stays valid for as long as the
    // program runs. It lets preparation work with a reference even when the loop was given no
    // lights.
    static const ActiveLights* s_Empty = new ActiveLights();
    return *s_Empty;
}

// Light sets of consecutive objects match when their lights match and their fades lie within 1e-6.
bool LightSetsEqual(const ForwardLightList& a, const ForwardLightList& b)
{
    // Records that share one unlit set take this exit.
    if (&a == &b)
        return true;
    // The harmonics are left out of the comparison on purpose: Render sets them per object, so two
    // objects that differ only there can still share applied state.
    if (a.mainLight != b.mainLight || a.perPixelCount != b.perPixelCount || a.perVertexCount != b.perVertexCount)
        return false;
    if (std::fabs(a.lastPixelLightFade - b.lastPixelLightFade) > 1e-6f || std::fabs(a.lastVertexLightFade - b.lastVertexLightFade) > 1e-6f)
        return false;
    // The pixel and vertex counts matched above, so one total serves to walk both arrays. Lights
    // are compared by address, not by content.
    const int n = a.GetTotalLightCount();
    const ActiveLight* const* la = a.GetLights();
    const ActiveLight* const* lb = b.GetLights();
    for (int i = 0; i < n; ++i)
        if (la[i] != lb[i])
            return false;
    return true;
}

// What must match between two consecutive passes for the second to reuse the state applied for the
// first. Render keeps one for the previous pass and fills another for the current one.
struct ForwardDrawState
{
    ObjectDrawState base;
    const VozoreVar::Pass* pass = nullptr;
    const ForwardLightList* lights = nullptr;
    bool receivesShadows = false;
    // False before the first pass and after additive lights, which forces the next pass to apply
    // everything again.
    bool valid = false;
};

bool ObjectDrawStateEquals(const ForwardDrawState& a, const ForwardDrawState& b)
{
    // The valid flags come first because lights is null in a state that was never filled, and the
    // last test dereferences it.
    return a.valid && b.valid && a.pass == b.pass && a.receivesShadows == b.receivesShadows && ObjectDrawStateBaseEquals(a.base, b.base) &&
           LightSetsEqual(*a.lights, *b.lights);
}

bool CastsShadows(const ActiveLight& light)
{
    // A light needs both a caster entry from culling and a shadow type other than 0. One that
    // fails either test gets no shadow map and draws unshadowed.
    return light.shadowCasterEntry != nullptr && light.light->m_Shadows.m_Type != 0;
}

void GrowBounds(MinMaxAABB& bounds, const AABB& box)
{
    bounds.m_Min = Min(bounds.m_Min, box.GetMin());
    bounds.m_Max = Max(bounds.m_Max, box.GetMax());
}

// Indices of the built-in shader parameters that shadow receiving writes, looked up by name once
// and then reused for each light.
struct ShadowReceiverBuiltins
{
    int world2Shadow = -1, lightPositionRange = -1, lightShadowData = -1, offsets = -1, fadeCenterAndType = -1;
    ShadowReceiverBuiltins()
    {
        // The name table has to exist before the lookups below can find anything in it.
        InitBuiltinParamNames();
        FindBuiltinMatrixParam("_World2Shadow", &world2Shadow);
        FindBuiltinVectorParam("_LightPositionRange", &lightPositionRange);
        FindBuiltinVectorParam("_LightShadowData", &lightShadowData);
        FindBuiltinVectorParam("_ShadowOffsets0", &offsets);
        FindBuiltinVectorParam("palvo_ShadowFadeCenterAndType", &fadeCenterAndType);
    }
};
const ShadowReceiverBuiltins& GetReceiverBuiltins()
{
    // Built at the first call, so the lookup happens when a shadowed loop first needs it and not
    // at program start.
    static const ShadowReceiverBuiltins builtins;
    return builtins;
}

bool UseScreenSpaceShadows()
{
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    // Without graphics settings the answer is no, and directional lights sample their shadow maps
    // directly.
    return graphics != nullptr && graphics->m_ShaderSettings.useScreenSpaceShadows;
}

bool SameSH(const SphericalHarmonicsL2& a, const SphericalHarmonicsL2& b)
{
    // A bytewise comparison treats +0 and -0 as different. That costs at most one redundant upload
    // and never skips a needed one.
    return std::memcmp(a.sh, b.sh, sizeof(a.sh)) == 0;
}

// Builds the light-list input from a visible node when culling left no ready-made one. It reads
// the layer and lightmap index through the renderer, so the node must have one.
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

// Sorted passes reach their records' nodes and renderers out of memory order: a few passes ahead
// the node is fetched, then (once it is in) its renderer.
constexpr size_t kPassNodesAhead = 16;
// Must stay smaller than the node distance: finding the renderer means reading its node, which
// would itself stall if the node had not been fetched some passes earlier.
constexpr size_t kPassRenderersAhead = 8;

// Inlined: out of line, a call whose only effect is a prefetch counts as having none and is dropped.
[[gnu::always_inline]] inline void PrefetchPassesAhead(const DrawRecordArray& records, const dynamic_array<ForwardPassRecord>& passes, size_t n)
{
    // The sum is compared with the size, not the size minus the distance, because that subtraction
    // would wrap around for lists shorter than 16 passes.
    if (n + kPassNodesAhead < passes.size())
    {
        const char* node = reinterpret_cast<const char*>(records[passes[n + kPassNodesAhead].recordIndex].node);
        __builtin_prefetch(node);
        __builtin_prefetch(node + 64);
        // The last byte is fetched too, since a node need not start on a cache line boundary and
        // its tail may lie on a further line.
        __builtin_prefetch(node + sizeof(VisibleNode) - 1);
    }
    if (n + kPassRenderersAhead < passes.size())
    {
        if (const BaseRenderer* renderer = records[passes[n + kPassRenderersAhead].recordIndex].node->renderer)
            renderer->PrefetchForDraw();
    }
}

// The queue-positioned renderables of the camera registry, each invoked once per call.
class RenderableWalk
{
public:
    RenderableWalk(const CullResults& results, int first) : m_Results(results), m_First(first)
    {
        // The map is ordered by queue and the iterator only moves forward, so calls must come with
        // rising limits and no renderable is invoked twice by one walk.
        const auto& map = GetCameraRegistry().GetRenderables();
        m_It = map.begin();
        m_End = map.end();
    }
    // Every renderable of a queue from the context's first up to `upTo` (inclusive).
    void InvokeUpTo(int upTo)
    {
        // With renderables at 2000 and 2500, a call with 2500 invokes both, and a later call with
        // 3000 resumes after them.
        for (; m_It != m_End && m_It->first <= upTo; ++m_It)
            Invoke();
    }
    // The rest below `last`.
    void InvokeBelow(int last)
    {
        // The bound is exclusive here: a renderable sitting exactly at last is left alone.
        for (; m_It != m_End && m_It->first < last; ++m_It)
            Invoke();
    }

private:
    void Invoke()
    {
        // Entries below the first queue or without an object are passed over, but the walk still
        // moves beyond them. The iterator stands on the entry while its callback runs, so that
        // entry must stay in the map until the callback returns.
        if (m_It->first >= m_First && m_It->second != nullptr)
            m_It->second->RenderRenderable(m_Results, GetGlobalShaderState());
    }

    const CullResults& m_Results;
    int m_First;
    std::multimap<int32_t, Renderable*>::const_iterator m_It;
    std::multimap<int32_t, Renderable*>::const_iterator m_End;
};

}  // namespace

bool IsForwardPassUsed(uint8_t optionsMask, uint8_t passOptions, int lightMode, bool lightmapped, bool rgbm, bool vertexMode,
                       bool hasAdditionalLights)
{
    // Each option the pass requires must be present in the mask. A pass with options 0 fits any
    // mask, while one with option 1 is refused when the mask is 0.
    if ((passOptions & optionsMask) != passOptions)
        return false;
    if (vertexMode)
    {
        // The three vertex modes exclude one another, so an object gets the variant matching its
        // lightmap state: unlit by lightmaps, plain lightmap or RGBM lightmap. Additional lights
        // play no part here.
        switch (lightMode)
        {
            case VozoreVar::kLightModeAlways: return true;
            case VozoreVar::kLightModeVertex: return !lightmapped;
            case VozoreVar::kLightModeVertexLM: return lightmapped && !rgbm;
            case VozoreVar::kLightModeVertexLMRGBM: return lightmapped && rgbm;
            default: return false;
        }
    }
    // Additive passes are listed just for objects that have per-pixel lights beyond the main one.
    // Modes not named here, including the vertex ones, are not drawn by the forward path.
    switch (lightMode)
    {
        case VozoreVar::kLightModeAlways:
        case VozoreVar::kLightModeForwardBase: return true;
        case VozoreVar::kLightModeForwardAdd: return hasAdditionalLights;
        default: return false;
    }
}

namespace
{
// The opaque order's keys before the distance all tie (as they do between the passes of one
// material pass): compared at once, without a branch per key.
bool OpaqueKeysTie(const DrawRecord& x, const DrawRecord& y, uint32_t passA, uint32_t passB, bool coarseDistance)
{
    // An XOR is zero exactly when two values match, so ORing them together leaves zero only if
    // every key ties. The coarse term stays 0 when that sort is off.
    const uint32_t coarse = coarseDistance ? CoarseDistance(x.sortDistance) ^ CoarseDistance(y.sortDistance) : 0u;
    // The queue difference is cut to 16 bits because the XOR yields an int. Of the pass data just
    // the first-pass flag and the low byte with the pass index count, since the other bits are not
    // sort keys.
    const uint32_t keys = (x.sortingKey ^ y.sortingKey) | static_cast<uint16_t>(x.queue ^ y.queue) | ((passA ^ passB) & (kForwardPassFirst | 0xFFu)) |
                          coarse | (x.lightmapIndices ^ y.lightmapIndices) | (x.staticBatchID ^ y.staticBatchID);
    return keys == 0 && x.shader == y.shader && x.material == y.material;
}

// Kept out of line so the tie path inlined into the sort stays small. Here r ends up holding the
// first comparison that is not a tie, and its sign is the answer.
[[gnu::noinline]] bool OpaqueLessByEveryKey(const DrawRecord& x, const DrawRecord& y, const ForwardPassRecord& a, const ForwardPassRecord& b,
                                            bool coarseDistance)
{
    int r;
    // First passes rank above distance and material, so within a sorting key and queue the base
    // passes of all objects come before any object's additive pass.
    if ((r = Smaller(x.sortingKey, y.sortingKey)) != 0 || (r = Smaller(x.queue, y.queue)) != 0 || (r = FirstPassFirst(a.data, b.data)) != 0)
        return r < 0;
    if (coarseDistance && (r = Smaller(CoarseDistance(x.sortDistance), CoarseDistance(y.sortDistance))) != 0)
        return r < 0;
    // Lightmaps and static batches come before shader and material, keeping records that can share
    // bindings next to each other. The batch arguments are swapped to put higher ids first, so
    // batched records precede those with id 0.
    if ((r = Smaller(x.lightmapIndices, y.lightmapIndices)) != 0 ||
        (r = Smaller(static_cast<int32_t>(y.staticBatchID), static_cast<int32_t>(x.staticBatchID))) != 0 || ShaderAndMaterial(x, y, r) != 0)
        return r < 0;
    // The exact distance ranks below the pass index, so it only orders objects drawn with the same
    // pass. The arguments are swapped because the larger distance is the nearer one.
    if ((r = Smaller(a.GetPassIndex(), b.GetPassIndex())) != 0 || (r = Smaller(DistanceKey(y.sortDistance), DistanceKey(x.sortDistance))) != 0 ||
        (r = Smaller(y.customSortKey, x.customSortKey)) != 0)
        return r < 0;
    // The record index settles whatever is left, so the result does not depend on how the sort
    // splits its work.
    return a.recordIndex < b.recordIndex;
}
[[gnu::always_inline]] inline bool OpaqueLess(const DrawRecord* records, bool coarseDistance, const ForwardPassRecord& a, const ForwardPassRecord& b)
{
    const DrawRecord& x = records[a.recordIndex];
    const DrawRecord& y = records[b.recordIndex];
    // When the leading keys tie, the slow path would arrive at the same last three comparisons. A
    // key added to one of these functions must be added to the tie test, the full comparison and
    // the uniform packing alike, or the paths would disagree.
    if (!OpaqueKeysTie(x, y, a.data, b.data, coarseDistance))
        return OpaqueLessByEveryKey(x, y, a, b, coarseDistance);
    int r;
    if ((r = Smaller(DistanceKey(y.sortDistance), DistanceKey(x.sortDistance))) != 0 || (r = Smaller(y.customSortKey, x.customSortKey)) != 0)
        return r < 0;
    return a.recordIndex < b.recordIndex;
}

// The same order, inlined into the sort.
struct InlinedOpaqueLess
{
    const DrawRecord* records;
    bool coarseDistance;
    bool operator()(const ForwardPassRecord& a, const ForwardPassRecord& b) const { return OpaqueLess(records, coarseDistance, a, b); }
};

// Passes whose records tie on every key before the distance (the objects of one material pass)
// order by coarse distance, distance (nearer first), custom key (larger first) and record: the
// first three packed per record into one ascending key, so a comparison reads no record.
struct KeyedOpaqueLess
{
    // Indexed by record, not by pass. That is enough because uniform passes share one pass index,
    // so a record owns at most one of them.
    const uint64_t* keys;
    bool operator()(const ForwardPassRecord& a, const ForwardPassRecord& b) const
    {
        const uint64_t x = keys[a.recordIndex];
        const uint64_t y = keys[b.recordIndex];
        // Equal keys fall back to the record index, just as the comparisons on whole records do.
        return x < y || (x == y && a.recordIndex < b.recordIndex);
    }
};

uint64_t PackedOpaqueKey(const DrawRecord& record, bool coarseDistance)
{
    // Nearer first: the distance as an ascending unsigned key, complemented; -0 is +0, NaN the farthest.
    float distance = DistanceKey(record.sortDistance);
    // The comparison is also true for -0, which is replaced by +0. Their bit patterns differ, so
    // without this they would get different keys although the float comparison calls them equal.
    if (distance == 0.0f)
        distance = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &distance, 4);
    // Negative floats grow in magnitude as their bits grow, so they are flipped. Positive ones get
    // the top bit and land above them. -2 becomes 0x3FFFFFFF and -8 becomes 0x3EFFFFFF, so the
    // nearer value is the larger one until the complement below reverses it.
    const uint32_t ascending = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    // Taken from the distance as stored, before NaN and -0 are replaced, because the comparisons
    // on whole records take their bucket from that value too.
    const uint64_t coarse = coarseDistance ? CoarseDistance(record.sortDistance) : 0u;
    // The bucket sits at bits 48 to 55, the distance at 16 to 47 and the custom key at 0 to 15.
    // For -2 the middle part is 0xC0000000 and for -8 it is 0xC1000000, so -2 sorts first. A
    // custom key of 5 gives 0xFFFA, ahead of 0xFFFF for 0; it must fit in 16 bits or it would
    // disturb the distance.
    return coarse << 48 | static_cast<uint64_t>(~ascending) << 16 | static_cast<uint64_t>(0xFFFFu - record.customSortKey);
}

// Packs each pass's key at its record while every pass ties with the first on the keys before
// the distance; false at the first that does not.
bool PackUniformOpaqueKeys(const ForwardPassRecord* passes, size_t count, const DrawRecord* records, bool coarseDistance, uint64_t* keys)
{
    // Reads the first pass unconditionally, so the list must not be empty.
    const DrawRecord& x = records[passes[0].recordIndex];
    const uint32_t passKeys = kForwardPassFirst | kForwardPassIndexMask;
    for (size_t i = 0; i < count; ++i)
    {
        const DrawRecord& y = records[passes[i].recordIndex];
        // The coarse bucket is not tested here because it is packed into the key. In the full
        // order it ranks above lightmaps and materials, but once those all tie it can sit directly
        // before the distance without changing the result.
        const uint32_t differ = (x.sortingKey ^ y.sortingKey) | static_cast<uint16_t>(x.queue ^ y.queue) |
                                ((passes[0].data ^ passes[i].data) & passKeys) | (x.lightmapIndices ^ y.lightmapIndices) |
                                (x.staticBatchID ^ y.staticBatchID);
        if (differ != 0 || x.shader != y.shader || x.material != y.material)
            return false;
        // Slots of records without a pass stay uninitialised. They are never read, as the
        // comparison reaches keys only through the passes' record indices.
        keys[passes[i].recordIndex] = PackedOpaqueKey(y, coarseDistance);
    }
    return true;
}
}  // namespace

bool ForwardPassLessOpaque::operator()(const ForwardPassRecord& a, const ForwardPassRecord& b) const
{
    // Shares the inlined comparison, so callers using this functor get the order the sort uses.
    return OpaqueLess(records, coarseDistance, a, b);
}

// Distance ranks directly after sorting key and queue because blending needs farther surfaces
// drawn first, so state changes cannot be minimised ahead of it. Ascending order does that: -10
// comes before -2.
bool ForwardPassLessTransparent::operator()(const ForwardPassRecord& a, const ForwardPassRecord& b) const
{
    const DrawRecord& x = records[a.recordIndex];
    const DrawRecord& y = records[b.recordIndex];
    int r;
    // The material slot ranks above the first-pass flag, so at equal distance and custom key the
    // passes of slot 0 are drawn before those of slot 1.
    if ((r = Smaller(x.sortingKey, y.sortingKey)) != 0 || (r = Smaller(x.queue, y.queue)) != 0 ||
        (r = Smaller(DistanceKey(x.sortDistance), DistanceKey(y.sortDistance))) != 0 || (r = Smaller(x.customSortKey, y.customSortKey)) != 0 ||
        (r = Smaller(x.materialSlot, y.materialSlot)) != 0 || (r = FirstPassFirst(a.data, b.data)) != 0)
        return r < 0;
    // The exact distances have tied by now, so this decides only between values that compare equal
    // yet differ in their bits, such as -0 and +0.
    if (coarseDistance && (r = Smaller(CoarseDistance(x.sortDistance), CoarseDistance(y.sortDistance))) != 0)
        return r < 0;
    // These keys matter among coinciding objects, where grouping by state no longer harms the
    // blending order.
    if ((r = Smaller(x.lightmapIndices, y.lightmapIndices)) != 0 ||
        (r = Smaller(static_cast<int32_t>(y.staticBatchID), static_cast<int32_t>(x.staticBatchID))) != 0 || ShaderAndMaterial(x, y, r) != 0 ||
        (r = Smaller(a.GetPassIndex(), b.GetPassIndex())) != 0)
        return r < 0;
    return a.recordIndex < b.recordIndex;
}

void SortForwardPassesOpaque(JobFence& fence, ForwardPassRecord* passes, size_t count, const DrawRecord* records, bool coarseDistance, int* jobsUsed,
                             dynamic_array<uint64_t>* keys, size_t recordCount)
{
    // Packed keys are optional and need at least one pass; without them the sort compares whole
    // records.
    if (keys != nullptr && count != 0)
    {
        // One slot per record, not per pass, since the keys are stored at record indices.
        // Recordless indices cannot occur as long as recordCount covers the whole array.
        keys->resize_uninitialized(recordCount);
        if (PackUniformOpaqueKeys(passes, count, records, coarseDistance, keys->data()))
        {
            // The job keeps a raw pointer into the key array, so neither it nor the passes may be
            // resized or freed before the fence has been waited on.
            RenderSort::ScheduleSort(fence, passes, count, KeyedOpaqueLess{keys->data()}, jobsUsed);
            return;
        }
        // A mixed list stops the packing partway, so the partial keys are dropped and the general
        // comparison is used.
        keys->clear();
    }
    RenderSort::ScheduleSort(fence, passes, count, InlinedOpaqueLess{records, coarseDistance}, jobsUsed);
}

void SortForwardPassesTransparent(JobFence& fence, ForwardPassRecord* passes, size_t count, const DrawRecord* records, bool coarseDistance,
                                  int* jobsUsed)
{
    // The comparison holds a pointer to the records, which must stay in place until the fence is
    // done.
    RenderSort::ScheduleSort(fence, passes, count, ForwardPassLessTransparent{records, coarseDistance}, jobsUsed);
}

void AddShadowReceiverBounds(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& worldToCamera, std::vector<ForwardShadowLight>& records,
                             float shadowDistance)
{
    // A light already listed just has its bounds widened, so the range test further down runs only
    // until the light is first accepted.
    for (ForwardShadowLight& record : records)
    {
        if (record.light == &light)
        {
            GrowBounds(record.receiverBounds, bounds);
            return;
        }
    }
    // A directional light has no position or range to test, so it is always accepted.
    if (light.light->m_Type != kLightDirectional)
    {
        // The light's sphere lies wholly beyond the shadow distance.
        const Vector3f position = light.light->m_LocalToWorld.GetPosition();
        const float viewDepth = worldToCamera.MultiplyPoint3(position).z;
        // View space looks along negative z, so the negated depth is the distance ahead of the
        // camera. With shadow distance 50 and range 10, a light 100 ahead is dropped because 50 is
        // less than 90, while one 55 ahead stays because its sphere begins at 45.
        if (shadowDistance < -viewDepth - light.light->m_Range)
            return;
    }
    ForwardShadowLight record;
    record.light = &light;
    GrowBounds(record.receiverBounds, bounds);
    records.push_back(record);
}

bool UseCoarseDistanceSort(int opaqueSortMode)
{
    // Mode 1 forces the coarse buckets on, mode 0 leaves the choice to the graphics capabilities,
    // and other modes turn them off.
    if (opaqueSortMode == 1)
        return true;
    return opaqueSortMode == 0 && !GetGraphicsCaps().skipDefaultOpaqueSorting;
}

// Keeps references to the context and records, so both must outlive the loop. A null light list is
// allowed and stands for no lights.
ForwardRenderLoop::ForwardRenderLoop(RenderLoopContext& context, DrawRecordArray& records, bool opaque, bool disableBatching,
                                     const ActiveLights* activeLights)
    : m_Context(context), m_Records(records), m_Opaque(opaque), m_DisableBatching(disableBatching), m_ActiveLights(activeLights),
      m_LightSets(kMemTempAlloc), m_LightSetOffsets(kMemTempAlloc), m_Passes(kMemTempAlloc), m_SortKeys(kMemTempAlloc)
{
}

ForwardRenderLoop::~ForwardRenderLoop()
{
    // A sort may still be running if the loop was prepared but not rendered. It works on member
    // arrays, so it has to finish before they are destroyed.
    SyncJobFence(m_SortFence);
    ReleaseShadowCasters();
}

// Returns a record only when its map was actually drawn or found in the cache. Callers take null
// to mean the light is drawn without shadows, which is also what lets receiver setup use the
// texture unchecked.
const ForwardShadowLight* ForwardRenderLoop::FindShadowLight(const ActiveLight* light) const
{
    if (light == nullptr)
        return nullptr;
    if (m_MainShadow.light == light)
        return m_MainShadow.texture != nullptr ? &m_MainShadow : nullptr;
    for (const ForwardShadowLight& record : m_ShadowLights)
        if (record.light == light)
            return record.texture != nullptr ? &record : nullptr;
    return nullptr;
}

// Either finds a cached map for each collected light or prepares a job to draw one. It must follow
// the pass over the records, when the receiver bounds are complete.
void ForwardRenderLoop::PrepareShadowLights()
{
    CullResults& results = const_cast<CullResults&>(*m_Context.cullResults);
    CameraShadowCache* cache = m_Context.shadowCache;
    auto prepare = [&](ForwardShadowLight& record) {
        // The cache is keyed by the light's owner, so a map stored by an earlier loop with the
        // same cache is reused and no job is prepared.
        record.cached = cache != nullptr ? CameraShadowCache::Find(*cache, record.light->light->m_OwnerInstanceID) : nullptr;
        if (record.cached != nullptr)
            return;
        MinMaxAABB bounds = record.receiverBounds;
        // A flat receiver has bounds of zero thickness; a floor at height 0 becomes -0.01 to 0.01.
        // Only the local copy is widened, not the record's bounds.
        const Vector3f widen(0.01f, 0.01f, 0.01f);
        bounds.m_Min = bounds.m_Min - widen;
        bounds.m_Max = bounds.m_Max + widen;
        record.header = PrepareShadowMapJob(results, *record.light, bounds);
    };
    if (m_MainShadow.light != nullptr)
    {
        prepare(m_MainShadow);
        // With neither a cached map nor a job the main shadow is emptied, so Render skips it.
        // Additional lights in that position stay listed and are skipped there by the same two
        // tests.
        if (m_MainShadow.cached == nullptr && m_MainShadow.header == nullptr)
            m_MainShadow = ForwardShadowLight();
    }
    for (ForwardShadowLight& record : m_ShadowLights)
        prepare(record);
}

// Publishes one light's shadow map, matrices, fade and filter offsets for the next pass to be
// applied. The record needs a texture, and the fade members must already have been computed by
// Render.
void ForwardRenderLoop::SetupShadowReceiver(const ForwardShadowLight& record, GlobalShaderState& state)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const ShadowReceiverBuiltins& ix = GetReceiverBuiltins();
    const SharedLightData& light = *record.light->light;
    values.GetMatrix(ix.world2Shadow) = record.matrices[0];
    // Directional lights have further cascades beyond the single matrix set above, and this also
    // chooses the matching keywords.
    if (light.m_Type == kLightDirectional)
        SetCascadedShadowShaderParams(device, record.matrices, record.cascadeCount, record.splitDistances, record.splitSpheres, state.keywords);
    record.texture->BindToProperty(state.properties, ShadowMapTextureName());
    if (light.m_Type == kLightPoint)
    {
        const Vector3f p = light.m_LocalToWorld.GetPosition();
        // Stores the inverse range, so a light of range 10 passes 0.1 as the fourth component.
        values.GetVector(ix.lightPositionRange) = Vector4f(p.x, p.y, p.z, 1.0f / light.m_Range);
    }
    Vector4f fade;
    CalculateLightShadowFade(*m_Context.camera, fade, light.m_Shadows.m_Strength, m_FadeDistance, m_FadeSphereDistance);
    values.GetVector(ix.lightShadowData) = fade;
    // Half a texel in each direction: a map 1024 wide gives 0.5 / 1024, about 0.000488. The four
    // vectors below are the corners around a sample.
    const float u = 0.5f / static_cast<float>(record.texture->GetWidth());
    const float v = 0.5f / static_cast<float>(record.texture->GetHeight());
    // The later offsets are reached by adding to the index of the first, so the four parameters
    // must have consecutive indices.
    values.GetVector(ix.offsets + 0) = Vector4f(-u, -v, 0.0f, 0.0f);
    values.GetVector(ix.offsets + 1) = Vector4f(u, -v, 0.0f, 0.0f);
    values.GetVector(ix.offsets + 2) = Vector4f(-u, v, 0.0f, 0.0f);
    values.GetVector(ix.offsets + 3) = Vector4f(u, v, 0.0f, 0.0f);
}

// Turns a directional light's shadow map into a screen-space mask, which then takes the map's
// place in the record. From here on receivers sample the mask.
void ForwardRenderLoop::CollectScreenSpaceShadows(ForwardShadowLight& record, GlobalShaderState& state)
{
    Camera& camera = *m_Context.camera;
    camera.SetupRender(state, 0);
    // Has to run while the record still holds the shadow map, since the collecting pass reads that
    // map and the texture is replaced below.
    SetupShadowReceiver(record, state);
    RenderTexture* mask = CollectScreenSpaceShadowTexture(camera, *record.light->light, record.texture, record.light->light->m_Shadows.m_Type, state);
    // If no mask could be made the texture becomes null, so FindShadowLight returns nothing and
    // the light draws unshadowed.
    record.texture = mask;
    record.collected = mask != nullptr;
    record.releaseAfterPass = mask != nullptr && camera.GetStereoEnabled();
}

// Fills the record with a map from the cache or from its prepared job, then collects it into a
// mask if the settings ask for it. If neither source exists, the texture stays null.
void ForwardRenderLoop::RenderLightShadowMap(ForwardShadowLight& record, bool soft, GlobalShaderState& state)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *m_Context.camera;
    const SharedLightData& light = *record.light->light;
    SetShadowKeywords(state.keywords, light.m_Type, light.m_Shadows.m_Type, false, soft);
    device.SetViewMatrix(m_Context.worldToCamera);
    const bool fromCache = record.cached != nullptr;
    if (fromCache)
    {
        const CachedShadowMap& c = *record.cached;
        record.texture = c.shadowMap;
        CopyShadowCascades(c.matrices, c, record);
        record.collected = c.collected;
    }
    else if (record.header != nullptr)
    {
        // The fence is waited on before the cascade data is copied out of the header, so no job is
        // still using the header at that point.
        ShadowMapJobHeader& h = *record.header;
        record.texture = RenderShadowMap(h, state);
        SyncJobFence(h.fence);
        CopyShadowCascades(h.shadowMatrices, h, record);
    }
    record.releaseAfterPass = false;
    // Collecting needs a directional light whose map has not been collected yet. A cached map is
    // collected here only in stereo; otherwise it is used as it was stored.
    if (UseScreenSpaceShadows() && record.texture != nullptr && light.m_Type == kLightDirectional && !record.collected &&
        (camera.GetStereoEnabled() || !fromCache))
    {
        // The fourth argument selects the collecting variant for this pass. The plain call near
        // the top passed false because it was for drawing the casters.
        SetShadowKeywords(state.keywords, light.m_Type, light.m_Shadows.m_Type, true, soft);
        CollectScreenSpaceShadows(record, state);
    }
    else
        ClearShadowKeywords(state.keywords);
    // Stored after the collection step, so the texture and the collected flag in the entry
    // describe the same thing. Maps that came from the cache are not inserted again.
    if (!fromCache && record.texture != nullptr && m_Context.shadowCache != nullptr)
    {
        CachedShadowMap c;
        c.shadowMap = record.texture;
        c.matrix = record.matrices[0];
        CopyShadowCascades(record.matrices, record, c);
        c.collected = record.collected;
        CameraShadowCache::Insert(*m_Context.shadowCache, light.m_OwnerInstanceID, c);
    }
}

void ForwardRenderLoop::ReleaseShadowCasters()
{
    ReleaseShadowMapJob(m_MainShadow.header);
    // The header is cleared so that a second call, such as the destructor's after Render, does not
    // release the same job twice.
    m_MainShadow.header = nullptr;
    for (ForwardShadowLight& record : m_ShadowLights)
    {
        ReleaseShadowMapJob(record.header);
        record.header = nullptr;
    }
}

const ForwardLightList* ForwardRenderLoop::GetLightSet(size_t recordIndex) const
{
    // The value 0xFFFFFFFF marks a record that preparation skipped, so it has no set. A returned
    // pointer leads into the light set buffer and is invalid once that buffer grows.
    if (recordIndex >= m_LightSetOffsets.size() || m_LightSetOffsets[recordIndex] == 0xFFFFFFFFu)
        return nullptr;
    return &GetForwardLightList(m_LightSets, m_LightSetOffsets[recordIndex]);
}

// Does everything that needs no drawing: sub-shader choice, light sets, pass list, shadow lights
// and the start of the sort. It writes the chosen sub-shader back into the records. It can run
// again, as it first drops the results of an earlier run.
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
    // Four per-pixel lights are allowed when there are no quality settings. The vertex-lit path
    // below sets this to 0.
    int pixelLightBudget = level != nullptr ? level->pixelLightCount : 4;
    const bool rgbm = caps.shaderLevel >= 30 && caps.isDesktopGL;
    const bool vertexLitPath = results.parameters.renderPath == 0;
    if (vertexLitPath)
        pixelLightBudget = 0;
    const uint8_t options = GetSoftVegetationOption();
    // Just the opaque loop receives shadows, and it also needs shadow culling data and a camera
    // whose shadows use the depth texture.
    m_ShadowsOn = m_Opaque && !vertexLitPath && results.shadowCullData != nullptr && camera.ShadowsUseDepthTexture();
    m_ShadowDistance = vertexLitPath ? 0.0f : camera.GetShadowDistance();
    // Jobs are released before the list is cleared, because clearing drops the only pointers to
    // their headers.
    ReleaseShadowCasters();
    m_MainShadow = ForwardShadowLight();
    m_ShadowLights.clear();

    const ActiveLights& lights = m_ActiveLights != nullptr ? *m_ActiveLights : EmptyLights();
    // The per-object light lists are written by a job, so they may not be read before this fence.
    SyncJobFence(const_cast<CullResults&>(results).lightListFence);
    // There is one more offset than nodes, so that each node's list ends where the next begins. If
    // the sizes disagree, the lists are not used at all.
    const bool haveLists = results.objectLightOffsets.size() == results.visibleNodes.size() + 1;

    ForwardLightSettings lightSettings;
    lightSettings.maxPixelLights = pixelLightBudget;
    const RenderSettings* renderSettings = GetRenderSettings();
    // Without render settings the ambient part of the harmonics starts from zero instead of being
    // left unset.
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
    // Sets are remembered as byte offsets because the buffer may move as it grows, which would
    // leave pointers dangling.
    dynamic_array<uint32_t>& lightSetOffsets = m_LightSetOffsets;
    lightSetOffsets.resize_uninitialized(recordCount);
    dynamic_array<ForwardPassRecord>& passes = m_Passes;
    passes.clear();
    // Room for one and a half passes per record, so 100 records reserve 150 and longer lists
    // reallocate.
    passes.reserve(recordCount + recordCount / 2);
    m_Receivers.resize_uninitialized(recordCount);
    // Cleared up front because records skipped in the loop below never write their flag.
    for (size_t i = 0; i < recordCount; ++i)
        m_Receivers[i] = 0;

    // One slot for forward and one for vertex mode; the marker means that set has not been built
    // yet.
    uint32_t sharedUnlitSets[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    for (size_t i = 0; i < recordCount; ++i)
    {
        DrawRecord& record = records[i];
        // Set before any early exit. A record left with this marker also adds no passes, so Render
        // never looks up its light set.
        lightSetOffsets[i] = 0xFFFFFFFFu;
        const VozoreVar::RuntimeShader* runtime = record.shader != nullptr ? record.shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            continue;
        const bool lightmapped = record.GetStaticLightmapIndex() < kLightmapIndexNone;
        bool vertexMode = vertexLitPath;
        int subShader = record.GetSubShaderIndex();
        if (subShader == kSubShaderNotChosen)
        {
            const int forward = runtime->pathSubShaderIndex[VozoreVar::kRenderPathForward];
            // Without a forward sub-shader the record falls back to the vertex-lit one that suits
            // its lightmap state, and is skipped if that is absent too.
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
            // The index shares its field with the mirrored bit, which has to survive the write.
            record.subShaderAndWinding = static_cast<uint16_t>((record.subShaderAndWinding & kDrawRecordMirrored) | subShader);
        }
        // Catches an index already stored in the record that this shader does not have.
        if (subShader >= runtime->GetSubShaderCount())
            continue;
        const VozoreVar::SubShader& sub = runtime->GetSubShader(subShader);

        // The flags tell the light list builder what the chosen passes can use; for instance, a
        // sub-shader without an additive pass cannot draw extra per-pixel lights.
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
            // The node's position in the visible array is also the index of its light list and its
            // prepared light node.
            const size_t nodeIndex = static_cast<size_t>(record.node - results.visibleNodes.data());
            const ObjectLightEntry* list = nullptr;
            uint32_t listCount = 0;
            if (haveLists && nodeIndex < results.visibleNodes.size())
            {
                // With offsets 0, 3, 3 the first node has lights 0 to 2 and the second has 3 - 3 =
                // 0 lights.
                const int32_t begin = results.objectLightOffsets[nodeIndex];
                list = results.objectLightList.data() + begin;
                listCount = static_cast<uint32_t>(results.objectLightOffsets[nodeIndex + 1] - begin);
            }
            const ObjectLightNode lightNode =
                haveLists && nodeIndex < results.lightNodes.size() ? results.lightNodes[nodeIndex] : MakeLightNode(*record.node);
            lightSetOffsets[i] = static_cast<uint32_t>(BuildForwardLightList(lightSets, list, listCount, lights, lightNode, lightSettings));
        }
        // This reference holds only until the next set is built, since that may move the buffer;
        // it is not kept beyond this iteration.
        const ForwardLightList& lightSet = GetForwardLightList(lightSets, lightSetOffsets[i]);
        const bool hasAdditional = lightSet.perPixelCount > 0;
        if (m_ShadowsOn && !vertexMode && record.node->renderer->GetReceiveShadows() != 0 &&
            IsInShadowRange(*results.shadowCullData, record.node->worldAABB))
        {
            m_Receivers[i] = 1;
            const ActiveLight* main = lightSet.mainLight;
            if (main != nullptr && CastsShadows(*main))
            {
                // The first shadow-casting main light met becomes the loop's main shadow. Objects
                // with a different main light register theirs in the additional list.
                if (m_MainShadow.light == nullptr)
                    m_MainShadow.light = main;
                if (main == m_MainShadow.light)
                    GrowBounds(m_MainShadow.receiverBounds, record.node->worldAABB);
                else
                    AddShadowReceiverBounds(record.node->worldAABB, *main, context.worldToCamera, m_ShadowLights, m_ShadowDistance);
            }
            // Additional lights are registered only if the additive passes sample shadows;
            // otherwise their maps would be drawn for nothing.
            if (sub.forwardAddNeedsShadows)
            {
                const ActiveLight* const* additional = lightSet.GetLights();
                for (int l = 0; l < lightSet.perPixelCount; ++l)
                {
                    const ActiveLight& light = *additional[l];
                    // A light that serves as the main shadow is skipped, as it already has a
                    // record of its own.
                    if (CastsShadows(light) && &light != m_MainShadow.light && light.castsVisibleShadows != 0)
                        AddShadowReceiverBounds(record.node->worldAABB, light, context.worldToCamera, m_ShadowLights, m_ShadowDistance);
                }
            }
        }

        int accepted = 0;
        // Counting stops at two because it only matters whether there is more than one. It must
        // precede the loop below, so that even the first pass can carry the flag.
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
            // The pass index takes the low bits and the light mode sits above it, so the index
            // must stay below the shift. Render and the sort unpack both from this word.
            uint32_t data = static_cast<uint32_t>(p) | (static_cast<uint32_t>(mode) << kForwardPassLightModeShift);
            if (first)
                data |= kForwardPassFirst;
            if (accepted >= 2)
                data |= kForwardPassOfSeveral;
            first = false;
            passes.push_back(ForwardPassRecord{&pass, static_cast<uint32_t>(i), data});
        }
    }

    // Comes after the record loop because the jobs need the receiver bounds of all objects, which
    // keep growing until then.
    if (m_ShadowsOn)
        PrepareShadowLights();
    const bool coarse = UseCoarseDistanceSort(camera.GetOpaqueSortMode());
    if (m_Opaque)
        SortForwardPassesOpaque(m_SortFence, passes.data(), passes.size(), records.data(), coarse, nullptr, &m_SortKeys, records.size());
    else
        SortForwardPassesTransparent(m_SortFence, passes.data(), passes.size(), records.data(), coarse);
}

// Draws what Prepare collected, so it must follow it. Shadow maps come first because they use
// other targets; after that the camera target is set up again, cleared if asked, and the sorted
// passes are drawn.
void ForwardRenderLoop::Render(bool clearFirst, uint32_t setupFlags)
{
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
    // Additive lights narrow the scissor to their screen area, so the caller's setting is saved
    // here and put back after those draws and at the end.
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();

    const bool soft = AreSoftShadowsEnabled();
    if (m_ShadowsOn)
    {
        Vector4f fadeCenter;
        // Also fills the two fade distances that receiver setup reads, so it has to come before
        // the first shadow map, whose collection may already need them.
        CalculateShadowFade(camera, fadeCenter, m_FadeDistance, m_FadeSphereDistance);
        device.GetBuiltinParamValues().GetVector(GetReceiverBuiltins().fadeCenterAndType) = fadeCenter;
        bool drawn = false;
        if (m_MainShadow.light != nullptr)
        {
            RenderLightShadowMap(m_MainShadow, soft, state);
            drawn = true;
        }
        for (ForwardShadowLight& record : m_ShadowLights)
        {
            if (record.cached == nullptr && record.header == nullptr)
                continue;
            RenderLightShadowMap(record, soft, state);
            drawn = true;
        }
        // Drawing shadow maps leaves other targets and matrices set, so the camera is set up
        // again. If nothing was drawn, that cost is saved.
        if (drawn)
        {
            camera.SetupRender(state, setupFlags | kRenderFlagSetupTarget);
            ClearShadowKeywords(state.keywords);
        }
    }

    device.SetViewMatrix(context.worldToCamera);
    // Follows the shadow maps on purpose: clearing earlier would be followed by a change of target
    // and back.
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
    // The pass order is final from here; nothing above may read the list. Waiting this late gives
    // the sort the time of the shadow and setup work.
    SyncJobFence(m_SortFence);

    DrawCallBatcher batcher(&context);
    batcher.ReservePending(passes.size());
    SetupObjectSH shSetter(batcher);
    SetupObjectLightmapST lightmapSetter(batcher);
    SetupObjectReflectionProbes probeSetter(batcher);
    SphericalHarmonicsL2 lastSH;
    lastSH.SetZero();
    const ReflectionProbeBlock defaultProbes = GetDefaultReflectionProbes();
    ReflectionProbeBlock lastProbes = MakeEmptyReflectionProbes();
    bool lastProbesDefault = lastProbes == defaultProbes;
    const LightmapSettings* lightmapSettings = GetLightmapSettings();
    SetLightmapDecodeValues(lightmapSettings, state.properties);
    uint32_t lastLightmaps = 0;
    // Index pair 0 is a valid value and equals the initial one, so a separate flag forces the
    // binding for the first record.
    bool lightmapsSet = false;

    LightShaderState lightState{state.keywords, state.properties};
    ForwardDrawState previous;
    const VertexChannelBindings* channels = nullptr;
    int lastQueue = context.renderQueueFirst;
    const Rectf viewport = camera.GetScreenViewportRect();
    SphericalHarmonicsL2 zeroSH;
    zeroSH.SetZero();
    const SphericalHarmonicsL2* lastSHSource = nullptr;

    const size_t passCount = passes.size();
    for (size_t n = 0; n < passCount; ++n)
    {
        PrefetchPassesAhead(records, passes, n);
        const ForwardPassRecord& passRecord = passes[n];
        const DrawRecord& record = records[passRecord.recordIndex];
        // Renderables positioned between two queues run between their records: one at 2500 comes
        // after records at 2000 and before those at 3000. Pending draws are flushed first to keep
        // that order. The queue can drop when the sorting key changes, so only a new highest value
        // triggers this.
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
        current.receivesShadows = m_Receivers[passRecord.recordIndex] != 0;
        current.valid = true;
        const int mode = passRecord.GetLightMode();
        BaseRenderer& renderer = *record.node->renderer;
        const bool staticallyBatched = record.staticBatchID != 0;
        bool changed = true;
        // Additive passes never reuse state, as they go through several lights and leave the last
        // one's setup behind.
        if (mode != VozoreVar::kLightModeForwardAdd && ObjectDrawStateEquals(current, previous))
        {
            changed = false;
            // The applied state is still right, but earlier draws are flushed so this object is
            // not merged with them. Static batches are exempt from the loop-wide switch and the
            // several-passes rule, though not from the shader's own setting tested next.
            const bool batchingOff = !staticallyBatched && (disableBatching || (passRecord.data & kForwardPassOfSeveral) != 0);
            if (batchingOff || record.shader->GetDisableBatching(record.node->lodFade))
                batcher.Flush();
        }
        else
        {
            // Pending objects were collected under the old state, so they must be drawn before any
            // of it changes.
            batcher.Flush();
            previous = current;
            SetLODFade(device, state.keywords, record.node->lodFade);
            SetWorldTransformSign(device, record.IsMirrored());
        }

        lightmapSetter.Setup(renderer, staticallyBatched);
        if (!lightmapsSet || record.lightmapIndices != lastLightmaps)
        {
            // Texture bindings apply to whole draws, so objects waiting with the old lightmaps go
            // out first.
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
        // Light sets stay as built while the loop draws: the harmonics last compared from the same
        // set are the same values.
        const SphericalHarmonicsL2& sh = mode == VozoreVar::kLightModeForwardBase ? lightSet.sh : zeroSH;
        // Comparing addresses first avoids comparing the coefficients for runs of passes that use
        // the same set or the zero harmonics.
        if (&sh != lastSHSource)
        {
            if (!SameSH(sh, lastSH))
            {
                shSetter.Set(sh);
                lastSH = sh;
            }
            lastSHSource = &sh;
        }
        if (UsesDefaultReflectionProbes(*record.node))
        {
            // The flag avoids comparing whole probe blocks in the common run of objects that use
            // the default probes.
            if (!lastProbesDefault)
            {
                if (defaultProbes != lastProbes)
                    probeSetter.Set(defaultProbes);
                lastProbes = defaultProbes;
                lastProbesDefault = true;
            }
        }
        else
        {
            const ReflectionProbeBlock probes = GetObjectReflectionProbes(*record.node, defaultProbes);
            if (probes != lastProbes)
            {
                probeSetter.Set(probes);
                lastProbes = probes;
            }
            lastProbesDefault = false;
        }

        const DrawTransform transform{&record.node->worldMatrix, record.node->transformType};
        if (mode == VozoreVar::kLightModeForwardAdd)
        {
            const int count = lightSet.perPixelCount;
            const ActiveLight* const* additional = lightSet.GetLights();
            for (int l = 0; l < count; ++l)
            {
                const ActiveLight& light = *additional[l];
                // The fade applies just to the last light in the list: with three lights the
                // factors are 1, 1 and the set's fade.
                const float fade = l == count - 1 ? lightSet.lastPixelLightFade : 1.0f;
                SetupForwardAddLight(*light.light, lightState, fade, device);
                const bool directional = light.light->m_Type == kLightDirectional;
                // A directional light reaches the whole screen, so only lights with a limited
                // screen area get a scissor.
                if (!directional)
                    SetLightScissorRect(light.screenRect, viewport, 0, device);
                if (current.receivesShadows && CastsShadows(light))
                {
                    if (const ForwardShadowLight* shadow = FindShadowLight(&light))
                    {
                        SetupShadowReceiver(*shadow, state);
                        SetShadowKeywords(state.keywords, light.light->m_Type, light.light->m_Shadows.m_Type, directional, soft);
                    }
                }
                // Applied once per light, after its parameters and shadow keywords are set,
                // because the keywords decide which shader variant is picked.
                const VertexChannelBindings* bindings =
                    record.material->ApplyPass(*passRecord.pass, state, record.shader, passRecord.GetPassIndex());
                // Drawn at once instead of batched, since the next light overwrites the parameters
                // this draw depends on.
                if (bindings != nullptr)
                    batcher.DrawRendererNow(renderer, transform, record.subsetIndex, *bindings);
                // Without this, a following light that has no shadow map would inherit the shadow
                // variant.
                ClearShadowKeywords(state.keywords);
                if (!directional)
                    RestoreScissor(scissorWasOn, savedScissor, device);
            }
            // The bindings belong to the last light's pass and must not be reused by a later
            // record.
            channels = nullptr;
            // The next object sets its lights and pass again.
            previous.valid = false;
            continue;
        }
        if (changed)
        {
            Matrix4x4f identity;
            identity.SetIdentity();
            // The range test depends on the vertex modes having consecutive values in the
            // enumeration.
            if (mode >= VozoreVar::kLightModeVertex && mode <= VozoreVar::kLightModeVertexLMRGBM)
            {
                device.SetWorldMatrix(identity);
                // At most eight lights are passed on, so a set of eleven loses its last three.
                const int n = lightSet.GetTotalLightCount() < 8 ? lightSet.GetTotalLightCount() : 8;
                SetupVertexLitLightsFromList(n, lightSet.GetLights(), lightState, device);
            }
            else if (mode == VozoreVar::kLightModeForwardBase)
            {
                SetupForwardBaseLights(lightSet, lightState, device);
                const ActiveLight* main = lightSet.mainLight;
                if (current.receivesShadows && main != nullptr)
                {
                    if (const ForwardShadowLight* shadow = FindShadowLight(main))
                    {
                        SetupShadowReceiver(*shadow, state);
                        const bool collecting = shadow == &m_MainShadow || main->light->m_Type == kLightDirectional;
                        SetShadowKeywords(state.keywords, main->light->m_Type, main->light->m_Shadows.m_Type, collecting, soft);
                    }
                }
            }
            else
            {
                // Other modes are drawn with zero lights, so nothing from the previous pass's
                // lights remains set.
                SetupVertexLitLights(0, nullptr, lightState, device);
            }
            // Runs after the lights and keywords are in place. Later records with equal state keep
            // using these bindings without applying the pass again.
            channels = record.material->ApplyPass(*passRecord.pass, state, record.shader, passRecord.GetPassIndex());
        }
        // A pass that could not be applied gives null, and the record is not drawn; following
        // records with the same state are skipped as well.
        if (channels != nullptr)
            batcher.AddRenderer(renderer, transform, record.subsetIndex, *channels);
        // The pass has already been applied with these keywords, so clearing them affects only
        // passes applied later.
        if (mode == VozoreVar::kLightModeForwardBase)
            ClearShadowKeywords(state.keywords);
    }
    // Draws the last batch before the scissor and view matrix are touched.
    batcher.Flush();
    ClearShadowKeywords(state.keywords);
    RestoreScissor(scissorWasOn, savedScissor, device);
    // Runs the renderables that no record's queue reached, including all in range when the pass
    // list is empty.
    renderables.InvokeBelow(context.renderQueueLast);
    // Renderables run foreign drawing code that may have changed the view, so it is set again for
    // the command buffers.
    device.SetViewMatrix(context.worldToCamera);
    camera.GetCommandBuffers().Execute(opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha, state);
    // Only masks collected in stereo carry the release flag, so other frames have nothing to give
    // back here.
    if (camera.GetStereoEnabled())
    {
        TempBufferPool* pool = GetTempBufferPool();
        auto release = [pool](ForwardShadowLight& record) {
            if (record.releaseAfterPass && record.texture != nullptr && pool != nullptr)
                pool->ReleaseTempBuffer(record.texture);
        };
        release(m_MainShadow);
        for (ForwardShadowLight& record : m_ShadowLights)
            release(record);
    }
    ReleaseShadowCasters();
}

void RenderForward(RenderLoopContext& context, DrawRecordArray& records, bool opaque, bool disableBatching, const ActiveLights* activeLights,
                   bool clearFirst, uint32_t setupFlags)
{
    // The loop lives for this one call, so preparation and drawing follow directly. Code that
    // holds a loop of its own can do other work between the two while the sort runs.
    ForwardRenderLoop loop(context, records, opaque, disableBatching, activeLights);
    loop.Prepare();
    loop.Render(clearFirst, setupFlags);
}
