#pragma once

// The forward loop: draw records drawn with the forward (or vertex-lit) passes of their shaders,
// lit per object, sorted on the job system and drawn through the draw-call batcher.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Jobs/JobQueue.h"

struct ActiveLight;
struct ActiveLights;
struct ForwardLightList;
struct GlobalShaderState;
class ShadowMapJobHeader;
namespace VozoreVar
{
class Pass;
}

enum : uint32_t
{
    kForwardPassIndexMask = 0xFFu,
    kForwardPassLightModeShift = 8,
    kForwardPassFirst = 1u << 24,  // the first accepted pass of its record
    kForwardPassOfSeveral = 1u << 25,  // its record has more than one accepted pass
};

struct ForwardPassRecord
{
    VozoreVar::Pass* pass;
    uint32_t recordIndex;
    uint32_t data;

    int GetPassIndex() const { return static_cast<int>(data & kForwardPassIndexMask); }
    int GetLightMode() const { return static_cast<int>((data >> kForwardPassLightModeShift) & 0xFFu); }
};

// Whether a pass of that light mode is drawn: its required options must all be in the mask;
// vertex-pass mode takes ALWAYS, VERTEX unlit by lightmaps, VERTEXLM or VERTEXLMRGBM for
// lightmapped objects by the RGBM flag; pixel mode ALWAYS, FORWARDBASE, and FORWARDADD when the
// object has additional pixel lights.
bool IsForwardPassUsed(uint8_t optionsMask, uint8_t passOptions, int lightMode, bool lightmapped, bool rgbm, bool vertexMode,
                       bool hasAdditionalLights);

// The two orders of pass records, over the draw records they index.
struct ForwardPassLessOpaque
{
    const DrawRecord* records;
    bool coarseDistance;
    bool operator()(const ForwardPassRecord& a, const ForwardPassRecord& b) const;
};
struct ForwardPassLessTransparent
{
    const DrawRecord* records;
    bool coarseDistance;
    bool operator()(const ForwardPassRecord& a, const ForwardPassRecord& b) const;
};

// Sorts on the job system; the fence is done when the records are in order. jobsUsed, when
// given, receives the number of partition jobs. With keys (room for recordCount, kept until the
// fence is done) passes that tie on every key before the distance sort by a key packed per record.
void SortForwardPassesOpaque(JobFence& fence, ForwardPassRecord* passes, size_t count, const DrawRecord* records, bool coarseDistance,
                             int* jobsUsed = nullptr, dynamic_array<uint64_t>* keys = nullptr, size_t recordCount = 0);
void SortForwardPassesTransparent(JobFence& fence, ForwardPassRecord* passes, size_t count, const DrawRecord* records, bool coarseDistance,
                                  int* jobsUsed = nullptr);

// The coarse-distance flag of a camera's opaque sort mode: 1 on, 0 on unless the device needs
// no front-to-back sort, other modes off.
bool UseCoarseDistanceSort(int opaqueSortMode);

// A light whose shadows the pass draws: the receivers' bounds, the cached data or the map job,
// and the texture the receivers sample with its matrices and split data.
struct ForwardShadowLight
{
    const ActiveLight* light = nullptr;
    MinMaxAABB receiverBounds{Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY)};
    const CachedShadowMap* cached = nullptr;
    ShadowMapJobHeader* header = nullptr;
    RenderTexture* texture = nullptr;
    Matrix4x4f matrices[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4];
    int32_t cascadeCount = 1;
    bool collected = false;
    bool releaseAfterPass = false;
};

// Grows the light's record by the object's bounds, or appends one; a local light wholly beyond
// the shadow distance gets none.
void AddShadowReceiverBounds(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& worldToCamera, std::vector<ForwardShadowLight>& records,
                             float shadowDistance);

// The loop's working state for one call: light sets, pass records and the sort's fence.
class ForwardRenderLoop
{
public:
    ForwardRenderLoop(RenderLoopContext& context, DrawRecordArray& records, bool opaque, bool disableBatching, const ActiveLights* activeLights);
    ~ForwardRenderLoop();
    ForwardRenderLoop(const ForwardRenderLoop&) = delete;
    ForwardRenderLoop& operator=(const ForwardRenderLoop&) = delete;

    // Chooses sub-shaders, builds each record's light set and pass records and starts the sort.
    void Prepare();
    void Render(bool clearFirst, uint32_t setupFlags);

    // After Prepare: the pass records, in order once the sort's fence is done.
    JobFence& GetSortFence() { return m_SortFence; }
    const dynamic_array<ForwardPassRecord>& GetPassRecords() const { return m_Passes; }
    const ForwardLightList* GetLightSet(size_t recordIndex) const;
    // After Prepare: the main shadow light (no light when there is none) and the others.
    const ForwardShadowLight& GetMainShadowLight() const { return m_MainShadow; }
    const std::vector<ForwardShadowLight>& GetShadowLights() const { return m_ShadowLights; }

private:
    void PrepareShadowLights();
    void RenderLightShadowMap(ForwardShadowLight& record, bool soft, GlobalShaderState& state);
    void CollectScreenSpaceShadows(ForwardShadowLight& record, GlobalShaderState& state);
    void SetupShadowReceiver(const ForwardShadowLight& record, GlobalShaderState& state);
    // The record with a texture the light's receivers sample, or null.
    const ForwardShadowLight* FindShadowLight(const ActiveLight* light) const;
    void ReleaseShadowCasters();

    RenderLoopContext& m_Context;
    DrawRecordArray& m_Records;
    bool m_Opaque;
    bool m_DisableBatching;
    const ActiveLights* m_ActiveLights;
    dynamic_array<uint8_t> m_LightSets;
    dynamic_array<uint32_t> m_LightSetOffsets;
    dynamic_array<ForwardPassRecord> m_Passes;
    dynamic_array<uint64_t> m_SortKeys;  // per record, for a sort of passes tying before the distance
    JobFence m_SortFence;
    bool m_ShadowsOn = false;
    float m_ShadowDistance = 0.0f;
    float m_FadeDistance = 0.0f;  // the camera's shadow distance
    float m_FadeSphereDistance = 0.0f;  // its fade distance (the sphere's radius with stable fit)
    dynamic_array<uint8_t> m_Receivers;  // per record: receives shadows
    ForwardShadowLight m_MainShadow;
    std::vector<ForwardShadowLight> m_ShadowLights;
};

// Draws the records. Opaque picks the opaque order and events 10/11 (else 16/17); with
// disableBatching only statically batched objects batch; clearFirst clears the camera target
// first. The sub-shader each record draws is stored in it.
void RenderForward(RenderLoopContext& context, DrawRecordArray& records, bool opaque, bool disableBatching, const ActiveLights* activeLights,
                   bool clearFirst, uint32_t setupFlags);
