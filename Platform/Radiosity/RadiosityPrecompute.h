#pragma once

// The radiosity kit's precompute: planar quads of each system become clusters (patches of at most
// the cluster size on a side) and output texels; their form factors, by the analytic
// point-to-polygon formula times visibility (rays through Embree, fixed seeds), become the blocks.

#include "Platform/Radiosity/RadiosityBlocks.h"

#include <string>
#include <vector>

namespace Radiosity
{
struct Vec3
{
    float x = 0, y = 0, z = 0;
};

// The share of the cosine-weighted hemisphere over `normal` at `point` that the convex polygon
// covers (the part in front of the point only).
float PointToPolygonFormFactor(const Vec3& point, const Vec3& normal, const Vec3* polygon, int count);
// From parallelogram a (corners a0, a1, a2, a3; its front faces (a1 - a0) x (a3 - a0)) to the
// convex polygon b, by samples x samples points on a. Zero where a point lies behind b.
float ParallelogramFormFactor(const Vec3 a[4], const Vec3* b, int count, int samples);

struct PrecomputeQuad
{
    // Corners origin, origin + edgeU, origin + edgeU + edgeV, origin + edgeV; the front faces
    // edgeU x edgeV.
    Vec3 origin, edgeU, edgeV;
    float albedo[3] = {0, 0, 0};
    float emission[3] = {0, 0, 0};
    // Texel (texelX + i, texelY + j) of the system's output lies at the centre of cell (i, j) of a
    // texelWidth x texelHeight grid over the quad (i along edgeU).
    int texelX = 0, texelY = 0, texelWidth = 0, texelHeight = 0;
};

struct PrecomputeSystem
{
    Guid guid;
    uint32_t outputWidth = 0;
    uint32_t outputHeight = 0;
    std::vector<PrecomputeQuad> quads;
};

struct PrecomputeProbeSet
{
    Guid guid;
    std::vector<Vec3> positions;
};

struct PrecomputeScene
{
    std::vector<PrecomputeSystem> systems;
    std::vector<PrecomputeProbeSet> probeSets;
    float clusterSize = 0.25f;
    int visibilityRays = 64;
};

// A system's blocks in their stored form.
struct PrecomputedSystem
{
    std::vector<uint8_t> inputWorkspace;  // iws
    std::vector<uint8_t> visibility;      // vis
    std::vector<uint8_t> materials;       // caw
    std::vector<uint8_t> core;            // rsc
    std::vector<uint8_t> directionality;  // rgb
    uint32_t clusterCount = 0;
    uint32_t texelCount = 0;
};

struct PrecomputedScene
{
    std::vector<PrecomputedSystem> systems;
    std::vector<std::vector<uint8_t>> probeSets;  // rpc
};

// False with a reason for a scene it cannot work on.
bool Precompute(const PrecomputeScene& scene, PrecomputedScene& result, std::string& error);
}  // namespace Radiosity
