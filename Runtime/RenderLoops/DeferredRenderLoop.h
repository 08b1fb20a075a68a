#pragma once

// The deferred shading loop (rendering path 3): opaque records write their surfaces into a
// G-buffer and mark the stencil, lights are drawn as screen-space passes over it, and a final
// pass copies the accumulated light into the camera target. Records whose shader has no deferred
// sub-shader come back as leftovers for the forward loop.

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/AABB.h"

struct ActiveLights;
class BaseRenderer;
class DrawCallBatcher;
class SetupObjectSH;
struct SphericalHarmonicsL2;
class GfxDevice;
struct DeviceStencilState;
struct GlobalShaderState;
struct VertexChannelBindings;
namespace VozoreVar
{
class SubShader;
}

// Stencil bits of the G-buffer and light passes.
enum : int
{
    kGBufferStencilWritten = 0x80,
    kGBufferStencilNoLightmap = 0x40,
    kGBufferStencilNoShadows = 0x20,
    kLightVolumeStencilBit = 0x10,
    kGBufferStencilWriteMask = 0xEF,
};

// The G-buffer targets' built-in kinds are 10 + index.
constexpr int kBuiltinGBufferFirst = 10;
constexpr int kGBufferTargetCount = 4;

// The layers that some light excludes, and the stencil bit (3, 2, 1, 0 for the first four of
// them; -1 for none) of each layer.
struct LightLayerTable
{
    uint32_t mask = 0;
    int bits[32];
    int count = 0;
};

// Over every light of the light manager: the layers one of them does not light (mask 0 lights
// every layer). 0 without lights.
uint32_t GetLayersExcludedByLights();
void BuildLightLayerStencilTable(LightLayerTable& table, uint32_t mask);
// The bits of the layers a light with that culling mask excludes.
int ComputeLightLayerStencilBits(uint32_t cullingMask, const LightLayerTable& table);

// The order both deferred loops share before their own tie-breaks: sorting key, queue, the
// coarse distance bucket (the float's top eight bits) when asked, lightmaps, then static batches
// higher first. Negative, zero or positive, as a before, ties with or follows b.
int CompareDeferredRecordKeys(const DrawRecord& a, const DrawRecord& b, bool coarseDistance);

struct DeferredDrawRecordLess
{
    bool coarseDistance;
    bool operator()(const DrawRecord& a, const DrawRecord& b) const;
};
// Sorts the records in place on the job system; the fence is done when they are in order.
// jobsUsed, when given, receives the number of partition jobs.
void SortDeferredDrawRecords(JobFence& fence, DrawRecord* records, size_t count, bool coarseDistance, int* jobsUsed = nullptr);

// A record's G-buffer stencil reference.
int GetGBufferStencilRef(bool lightmappedOrProbeLit, bool inShadowRange, int layer, const LightLayerTable& table);

// What the G-buffer pass hands on.
struct GBufferResult
{
    RenderTexture* textures[kGBufferTargetCount] = {};
    bool leftoverReceivers = false;
    bool valid = false;
};

GBufferResult RenderDeferredGBuffer(RenderLoop& loop, DrawRecordArray& records, RenderTexture* target, const LightLayerTable& table,
                                    DrawRecordArray& leftovers, MinMaxAABB& receiverBounds, bool hdr, bool reflections);
void RenderDeferredFinalPass(RenderLoop& loop, RenderTexture* target, RenderTexture* lightBuffer);

// Draws the opaque records deferred; depth, depthNormals and ownDepth go on to the depth
// textures drawn after the forward leftovers.
void DoDeferredShadingLoop(RenderLoop& loop, DrawRecordArray& records, DrawRecordArray& leftovers, RenderTexture*& depth,
                           RenderTexture*& depthNormals, const ActiveLights* activeLights, bool& ownDepth);

// Helpers both deferred loops share.
void SetBuiltinVectorValue(const char* name, const Vector4f& value);
// The render settings' ambient as "palvo_Ambient", made linear in linear colour space.
void SetDeferredAmbient();
bool IsRecordInShadowRange(const DrawRecord& record, const Matrix4x4f& worldToCamera, float shadowDistance);
void GrowReceiverBounds(MinMaxAABB& bounds, const AABB& box);
bool IsRendererProbeLitWithoutLightmap(const BaseRenderer& renderer);
// The renderer's harmonics (its light probes when probe-lit, else the ambient ones), set when they
// differ from the last ones.
void SetObjectHarmonics(BaseRenderer& renderer, const AABB& worldBounds, const SphericalHarmonicsL2& ambient, bool probeLit, SetupObjectSH& setter,
                        SphericalHarmonicsL2& last);
// Empty on both sides: nothing grew the bounds.
bool ReceiverBoundsEmpty(const MinMaxAABB& bounds);

// Draws a record's passes of one light mode with its stencil reference. A pass is applied again
// only when the pass, the reference or the record's base state changed since the last record.
struct StencilledPassDrawer
{
    GfxDevice& device;
    DrawCallBatcher& batcher;
    GlobalShaderState& state;
    const DeviceStencilState* stencil;
    int previousPass = -1;
    int previousRef = -1;
    const VertexChannelBindings* channels = nullptr;

    // receiverBounds, when given, grows by the record's bounds for each pass drawn.
    void Draw(const DrawRecord& record, BaseRenderer& renderer, VozoreVar::SubShader& sub, int lightMode, int reference,
              bool stateChanged, MinMaxAABB* receiverBounds);
};

// The loop's lighting material, made from the graphics settings' shader (null when it has none).
Material* GetDeferredShadingMaterial();
