#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class Material;
class RenderTexture;
class Shader;
class ShaderPropertySheet;
struct CullResults;
struct ShadowCullData;
struct VisibleNode;
struct CameraShadowCache;

// Records of queue 2500 or less are opaque; opaque work runs with the queue range 0..2501,
// transparent work with 2501..5000.
constexpr int kRenderQueueOpaqueLast = 2500;
constexpr int kRenderQueueTransparentFirst = 2501;
constexpr int kRenderQueueLast = 5000;

// Bits 0-14 of a record's sub-shader field: the sub-shader drawn, all ones until a loop chooses;
// bit 15: the node's transform mirrors (front faces flip).
constexpr uint16_t kSubShaderNotChosen = 0x7FFF;
constexpr uint16_t kSubShaderIndexMask = 0x7FFF;
constexpr uint16_t kDrawRecordMirrored = 0x8000;

// One material slot of a visible renderer.
struct DrawRecord
{
    Material* material;
    int16_t queue;
    uint16_t subsetIndex;
    uint16_t subShaderAndWinding;
    uint16_t materialSlot;
    uint32_t lightmapIndices;  // static in the low half, dynamic in the high half; 0xFFFE and above none
    uint32_t staticBatchID;
    float sortDistance;  // larger is nearer
    float viewDepth;  // along the view axis, positive in front
    const VisibleNode* node;
    Shader* shader;  // the replacement shader when one is in use
    uint16_t customSortKey;
    uint32_t sortingKey;

    int GetSubShaderIndex() const { return subShaderAndWinding & kSubShaderIndexMask; }
    bool IsMirrored() const { return (subShaderAndWinding & kDrawRecordMirrored) != 0; }
    uint16_t GetStaticLightmapIndex() const { return static_cast<uint16_t>(lightmapIndices & 0xFFFFu); }
};
typedef dynamic_array<DrawRecord> DrawRecordArray;

// A replacement shader with the tag that picks its sub-shaders (-1: no tag).
struct ReplacementData
{
    Shader* shader = nullptr;
    int32_t tag = -1;
};

struct RenderLoopContext
{
    Camera* camera = nullptr;
    const CullResults* cullResults = nullptr;
    const ShadowCullData* shadowCullData = nullptr;
    CameraShadowCache* shadowCache = nullptr;
    Matrix4x4f worldToCamera;
    Vector3f cameraPosition;
    bool sortAlongView = false;
    bool hasReplacementShader = false;
    int renderQueueFirst = 0;
    int renderQueueLast = kRenderQueueTransparentFirst;
};

// Built-in render-texture kinds the loops register (1 answers the active texture, 2 the camera's
// current target).
constexpr int kBuiltinRenderTextureCount = 15;

// One per camera: what its render paths keep between frames, and the camera's image filters.
struct RenderLoop
{
    explicit RenderLoop(Camera& camera);

    RenderLoopContext context;
    ImageFilters imageFilters;
    DrawRecordArray opaqueRecords;
    DrawRecordArray transparentRecords;
    RenderTexture* builtinTextures[kBuiltinRenderTextureCount] = {};
    // The camera-sized target a deferred path draws into for a camera drawing to the back buffer.
    RenderTexture* deferredTarget = nullptr;

    // The context for a render; empties both record arrays and the built-in slots.
    static void SetupContext(RenderLoop& loop, const CullResults& results, CameraShadowCache* shadowCache);
    static void SetBuiltinTexture(RenderLoop& loop, int kind, RenderTexture* texture);
    static RenderTexture* GetBuiltinTexture(const RenderLoop& loop, int kind);
    // Gives every registered texture back to the temporary pool.
    static void ReleaseBuiltinTextures(RenderLoop& loop);
    static void RenderImageFilters(RenderLoop& loop, RenderTexture* source, bool opaqueOnly);
    static void RenderForwardLeftovers(int path, RenderLoop& loop, const CullResults& results, bool ownDepth, RenderTexture* depth,
                                       RenderTexture* depthNormals, DrawRecordArray& leftovers);
    static void RenderDepthTexturesAfterForward(Camera& camera, RenderTexture* depth, RenderTexture* depthNormals, DrawRecordArray& records,
                                                const ReplacementData& replacement, bool ownDepth, int a, int flag2, ShaderPropertySheet& sheet);
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);
// The camera's image filters (never null).
ImageFilters* GetRenderLoopImageFilters(RenderLoop& loop);

// Turns every visible node into records, split at queue 2500 (step 3 of a render).
void BuildDrawRecords(RenderLoop& loop, const CullResults& results, const ReplacementData& replacement);
// Renders one camera's culled scene with the loop of the rendering path.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, CameraShadowCache* shadowCache);

// One light's shadow map kept for later passes of the camera (or its other eye): the texture
// (a directional light's collected mask, else the map), its world-to-shadow matrices and split
// data.
struct CachedShadowMap
{
    RenderTexture* shadowMap = nullptr;
    Vector4f shadowParams;
    Matrix4x4f matrix;
    int32_t value = 0;
    Matrix4x4f matrices[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4];
    int32_t cascadeCount = 1;
    bool collected = false;  // the texture is a screen-space mask
};

// A map's cascade matrices, split spheres and distances and their count, between the job's
// header, the loops' records and the camera's cache (whose field names agree but for the matrices).
template <class From, class To>
void CopyShadowCascades(const Matrix4x4f (&matrices)[4], const From& from, To& to)
{
    for (int i = 0; i < 4; ++i)
    {
        to.matrices[i] = matrices[i];
        to.splitSpheres[i] = from.splitSpheres[i];
    }
    for (int i = 0; i < 5; ++i)
        to.splitDistances[i] = from.splitDistances[i];
    to.cascadeCount = from.cascadeCount;
}

// The shadow maps a camera keeps while it renders, by light key; empty until shadows are drawn.
// The render loops fill and clear it (the operations live with them).
struct CameraShadowCache
{
    std::map<int32_t, CachedShadowMap> entries;

    size_t GetEntryCount() const { return entries.size(); }

    static CameraShadowCache* Create();
    static void Destroy(CameraShadowCache* cache);
    // Gives every stored shadow map back to the temporary pool and empties the cache.
    static void Clear(CameraShadowCache& cache);
    static const CachedShadowMap* Find(const CameraShadowCache& cache, int32_t lightKey);
    // A key already present keeps its first record.
    static void Insert(CameraShadowCache& cache, int32_t lightKey, const CachedShadowMap& record);
};
