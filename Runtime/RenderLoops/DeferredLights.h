#pragma once

// The lights of the deferred loops: one screen-space pass per visible light over the G-buffer
// (or the normals buffer), drawn as a quad over the light's screen rectangle or as its volume
// mesh, with the stencil keeping it to the pixels it may light.

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class Material;
class Mesh;
class RenderTexture;
struct ActiveLight;
struct ActiveLights;
struct CachedShadowMap;
struct CameraShadowCache;
struct CullResults;
struct GlobalShaderState;
struct LightLayerTable;
struct RenderLoop;
struct VertexChannelBindings;
class GfxDevice;
class ShadowMapJobHeader;

struct DeferredLightEntry
{
    const ActiveLight* light = nullptr;
    // The light's shadow-map job over the receivers, when its map is not in the camera's cache.
    ShadowMapJobHeader* shadowCasterCulling = nullptr;
    const CachedShadowMap* cached = nullptr;
};

struct DeferredLightList
{
    dynamic_array<DeferredLightEntry> entries;
    DeferredLightEntry main;
    bool hasMain = false;
};

void BuildDeferredLightList(DeferredLightList& list, const ActiveLights* lights, CullResults* results, CameraShadowCache* cache,
                            const MinMaxAABB& receiverBounds);
void ReleaseDeferredLightList(DeferredLightList& list);

// 2 for an area light; 0 for a light not baked; 1 for a baked light of lightmapping mode 1, else 2.
int GetDeferredLightVariant(const ActiveLight& light);
// The light's drawing, as the loops hand it to the device: the light matrix and the stencil and
// raster states of each of its passes.
struct DeferredLightPasses
{
    int count = 1;
    int references[2] = {0x80, 0};
    int readMask = 0x80;
    bool marked = false;
    bool frontFaces = false;  // cull front, depth greater: the camera is inside the volume
};
DeferredLightPasses GetDeferredLightPasses(const ActiveLight& light, int layerBits);

// How a light's pass blends: "_SrcBlend"/"_DstBlend" adding (HDR) or multiplying, or as the pass says.
enum
{
    kLightBlendAdd = 0,
    kLightBlendMultiply = 1,
    kLightBlendFromPass = 2,
};
// One light's passes into the light buffer (with the target's depth), through the material's pass;
// a shadowed light first gets its map (from the cache or drawn now), which goes into the cache
// when a forward-drawn leftover receives shadows, else back to the pool after the light.
void RenderDeferredLightEntry(Camera& camera, const DeferredLightEntry& entry, int shadowQuality, RenderTexture* lightBuffer, RenderTexture* target,
                              const Vector4f& fade, const LightLayerTable& table, GlobalShaderState& state, Material& material, int materialPass,
                              int blendMode, bool leftoverReceivers, CameraShadowCache* cache);
// The current quality level's shadows setting (0 without quality settings).
int CurrentShadowQuality();

void RenderDeferredLights(RenderLoop& loop, DeferredLightList& list, RenderTexture* target, RenderTexture* lightBuffer, const Vector4f& fade,
                          const LightLayerTable& table, bool leftoverReceivers);

// Applies the empty material's pass with the stencil marking state; answers its channels.
const VertexChannelBindings* MarkLightVolumeStencil(GfxDevice& device, GlobalShaderState& state, int layerBits, int reference);
void DrawLightVolume(const Camera& camera, const ActiveLight& light, const Vector3f& position, const Matrix4x4f& lightMatrix, bool asQuad,
                     const VertexChannelBindings* channels);
// A volume mesh's positions and normals bound as the light and probe volumes' shaders read them.
void DrawVolumeMesh(Mesh& mesh, const Matrix4x4f& world);
void DrawScreenQuadWithRays(float x0, float x1, float y0, float y1, float depth, const Camera& camera, const VertexChannelBindings* channels);
// The three built-in light meshes, resolved once ("icosahedron.fbx", "icosphere.fbx", "pyramid.fbx").
void LoadBuiltinLightMeshes();
Mesh* GetBuiltinLightMesh(int index);
void SetLightCookie(const ActiveLight& light, Material& material);
// The light matrix "_LightMatrix0" of a point, directional or spot light; area lights keep it.
void SetDeferredLightMatrix(const ActiveLight& light, GfxDevice& device);
// The light's parameters on the shared sheet and the material.
void SetDeferredLightParameters(const ActiveLight& light, GlobalShaderState& state, Material& material, bool asQuad);
