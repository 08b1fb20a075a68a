#pragma once

// Shadow maps: one light's depth (or encoded distance) texture for one camera's frame, prepared
// on the main thread, its casters and matrices worked out in one job, and drawn through the
// device's asynchronous-command entry once that job is done.

#include <cstdint>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/GfxDeviceAsyncCommand.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

class RenderTexture;
class Shader;
class SharedMaterialData;
struct ActiveLight;
struct CullResults;
struct GlobalShaderState;
struct GraphicsCapabilities;

constexpr int kMaxShadowCascades = 4;

// One caster with at least one drawable part.
struct ShadowCasterData
{
    const AABB* worldBounds;
    float lodFade;
    int32_t nodeIndex;  // into the header's render-node queue
    int32_t mask;  // bit i: may draw into cube face or cascade i
    int64_t firstPart;
    int64_t endPart;
};

// One sub-mesh of a caster drawn with its material's shadow-caster pass.
struct ShadowCasterPartData
{
    int32_t subMeshIndex;
    int32_t subShaderIndex;
    Shader* shader;  // the replacement shader when the camera has one
    SharedMaterialData* material;
};

// One cascade of a directional light's map.
struct ShadowCascadeInfo
{
    bool enabled = false;
    Matrix4x4f lightToWorld;  // light x, y, z axes and the cascade origin
    Matrix4x4f worldToLight;  // looks down -z
    Matrix4x4f projection;
    Matrix4x4f viewProjection;
    Matrix4x4f shadowMatrix;
    Vector3f sphereCenter{0.0f, 0.0f, 0.0f};  // stable fit
    float sphereRadius = -1e9f;
    float texelWidth = 0.0f;
    float texelHeight = 0.0f;
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    float orthoNear = 0.0f;
    float orthoFar = 0.0f;
};

// Where a render node's caster came from: its world bounds and its LOD fade.
struct ShadowCasterSource
{
    const AABB* worldBounds;
    float lodFade;
};

// One light's shadow map for one camera and frame. The main thread fills it and schedules the
// job; it reads the header's lists again only after the job's fence. Made with one reference (the
// render loop's); the device's command entry drops one more that RenderShadowMap takes for it.
class ShadowMapJobHeader : public GfxDeviceAsyncCommand::Arg
{
public:
    ShadowMapJobHeader();
    ~ShadowMapJobHeader() override;

    CullResults* cullResults = nullptr;
    const ActiveLight* activeLight = nullptr;
    ShadowCullData camera;  // copied, so the job never reads the camera
    MinMaxAABB receiverBounds;
    int32_t width = 0;
    int32_t height = 0;
    bool isCube = false;
    int32_t resolutionShift = 0;
    int32_t format = 3;
    MinMaxAABB casterBounds;  // casters inside the camera planes, directional lights only
    dynamic_array<ShadowCasterData> casters{kMemTempJobAlloc};
    dynamic_array<ShadowCasterPartData> parts{kMemTempJobAlloc};
    int32_t lightType = 1;
    float range = 0.0f;
    int32_t shadowType = 0;
    float bias = 0.0f;
    float normalBias = 0.0f;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f direction{0.0f, 0.0f, 1.0f};
    RenderNodeQueue renderNodes;
    dynamic_array<ShadowCasterSource> sources{kMemTempJobAlloc};  // one per render node
    Matrix4x4f shadowMatrices[kMaxShadowCascades];
    RenderTexture* shadowMap = nullptr;
    int32_t keywordWord = 0;
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties{kMemTempJobAlloc};
    JobFence fence;
    ShadowCascadeInfo cascades[kMaxShadowCascades];
    Vector4f splitSpheres[kMaxShadowCascades];  // centre and radius squared
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitFractions[kMaxShadowCascades + 1] = {};
    int32_t gridColumns = 1;
    int32_t gridRows = 1;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t cascadeCounter = 0;
    int32_t cascadeCount = 1;
    Matrix4x4f faceViews[6];
    Matrix4x4f faceProjections[6];
    Vector3f faceDirections[6];
    Matrix4x4f spotView;
    Matrix4x4f spotProjection;

    // Copies of what the job needs of the camera, the light and the quality level.
    Matrix4x4f cameraProjection;  // for the camera's effective near and far
    Matrix4x4f cameraToWorld;
    float sphereOffsetRatio = 0.0f;
    int32_t shadowProjection = 1;
    float shadowNearPlaneOffset = 0.0f;
    Matrix4x4f lightMatrix;  // the light's unscaled local-to-world
    float spotCotangent = 1.0f;
    float lightNearPlane = 0.2f;
};

// The light's map job, scheduled, or null when the light gets no map: empty receiver bounds, no
// caster, no usable format, no room in the memory budget. Main thread.
ShadowMapJobHeader* PrepareShadowMapJob(CullResults& results, const ActiveLight& light, const MinMaxAABB& receiverBounds);
// The job: the casters' drawable parts and the light's view and projection matrices.
void ShadowMapJobFunc(void* header);
// Takes the map from the temporary pool and has the device draw it once the job is done; null
// when no texture could be made. Main thread.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, GlobalShaderState& state);
void RenderShadowMapCommand(GfxDeviceAsyncCommand::Arg* header);
// Gives the render loop's reference back.
void ReleaseShadowMapJob(ShadowMapJobHeader* header);

// Steps before the casters: the camera's data and the light's copied into the header, the map's
// resolution shift, split distances, cascade count and tile grid.
void SetupShadowMapHeader(ShadowMapJobHeader& header, CullResults& results, const ActiveLight& light, const MinMaxAABB& receiverBounds);

// Size, format and memory budget: the map's width, height, format and cube flag; false when the
// light gets no map. lightRect is the light's screen rectangle in viewport units.
bool ChooseShadowMapSizeAndFormat(ShadowMapJobHeader& header, const Rectf& lightRect, const GraphicsCapabilities& caps, int64_t budgetKB);

// The cascade count a level asks for, as its consistency check keeps stored levels: below 1 is 1,
// 3 is 2, above 4 is 4.
int ClampShadowCascadeCount(int count);
// 3 minus the resolution, which is first kept within 0..3.
int CalculateShadowResolutionShift(int resolution);
// The smallest power of two at or above x (1 for 0); values past 2^30 give 2^30.
uint32_t NextShadowMapPowerOfTwo(double x);
// Borders 0..count between the camera's near clip plane and the shadow distance, the rest each
// 1.01 times the one before; count the cascades used.
void CalculateShadowSplits(bool orthographic, int lightType, float nearClip, float shadowDistance, int cascadeCount, float split2,
                           const Vector3f& split4, float distances[kMaxShadowCascades + 1], float fractions[kMaxShadowCascades + 1],
                           int& usedCascades);
// Width and height of the map before the format and the budget are applied.
int CalculateShadowMapSize(int lightType, const Rectf& lightRect, float viewportWidth, float viewportHeight, int resolutionShift,
                           const GraphicsCapabilities& caps);
// The map's format; false when the light gets no map (a point light without cube targets or
// a renderable format).
bool ChooseShadowMapFormat(int lightType, const GraphicsCapabilities& caps, int& format);
// Kilobytes the map may take: 0.3 of the video memory left by the device's textures.
int64_t CalculateShadowMapBudgetKB(const GraphicsCapabilities& caps, int64_t renderTextureBytes, int64_t textureBytes);
// Halves the size until the map fits the budget; false when it ends at 4 pixels or less.
bool FitShadowMapToBudget(int& width, int& height, int format, bool cube, int64_t budgetKB);
// The per-face view matrices, projections and directions of a point light's cube map.
void CalculateCubeFaceMatrices(const Vector3f& position, float nearPlane, float range, Matrix4x4f views[6], Matrix4x4f projections[6],
                               Vector3f directions[6]);
// A spot light's view, projection and world-to-shadow-texture matrix.
void CalculateSpotShadowMatrices(const Matrix4x4f& worldToLocal, float spotCotangent, float nearPlane, float range, Matrix4x4f& view,
                                 Matrix4x4f& projection, Matrix4x4f& shadowMatrix);
// x, y and z each scaled by 0.5 and offset by 0.5.
Matrix4x4f GetShadowTextureScaleOffset();
