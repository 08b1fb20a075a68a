/*
 * Works out which lights reach each node and how much each light matters there.
 * ScheduleObjectLightLists decides on the calling thread which nodes need a list, splits the nodes
 * into blocks and schedules the job. Each block tests its nodes against the lights and collects
 * entries in its own array. CombineObjectLightLists joins these into one list with an offset per
 * node and deletes the job. Nodes, lights and both output arrays are borrowed, so they must stay
 * alive and in place until then.
 */
#include "Runtime/Lighting/ObjectLightLists.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Jobs/JobSplit.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr int kMaxBlocks = 16;
constexpr uint32_t kPairsPerBlock = 500;

// A block body writes only its own entries slot and the nodes and starts of its own range, so
// blocks can run side by side without locks.
struct ObjectLightListJob
{
    int32_t renderingPath;
    ObjectLightNode* nodes;
    uint32_t nodeCount;
    const ActiveLight* lights;
    // Running ends of the five light groups: directional, on-screen spot, on-screen point,
    // off-screen spot, off-screen point. Counts 1, 2, 3, 0, 4 give 1, 3, 6, 6, 10.
    int32_t groupEnds[5];
    std::vector<uint8_t> needsList;
    std::vector<int32_t> starts;
    JobBlockRange blocks[kMaxBlocks];
    std::vector<ObjectLightEntry> entries[kMaxBlocks];
    uint32_t blockCount;
    dynamic_array<ObjectLightEntry>* lightList;
    dynamic_array<int32_t>* lightOffsets;
};

// Half size of the axis-aligned box around a transformed box. Absolute matrix entries keep rotated
// axes from cancelling: a quarter turn about z makes (1, 2, 3) into (2, 1, 3).
Vector3f AbsExtent(const Matrix4x4f& m, const Vector3f& e)
{
    return Vector3f(std::fabs(m.Get(0, 0)) * e.x + std::fabs(m.Get(0, 1)) * e.y + std::fabs(m.Get(0, 2)) * e.z,
                    std::fabs(m.Get(1, 0)) * e.x + std::fabs(m.Get(1, 1)) * e.y + std::fabs(m.Get(1, 2)) * e.z,
                    std::fabs(m.Get(2, 0)) * e.x + std::fabs(m.Get(2, 1)) * e.y + std::fabs(m.Get(2, 2)) * e.z);
}

// Touching boxes do not count.
bool BoxesOverlapStrict(const AABB& a, const AABB& b)
{
    const Vector3f d = Abs(a.m_Center - b.m_Center);
    const Vector3f e = a.m_Extent + b.m_Extent;
    return d.x < e.x && d.y < e.y && d.z < e.z;
}

// Measures how far the centre lies beyond the box on each axis; a negative distance is inside and
// becomes 0. Touching counts: half size 1 at the origin and a centre at (3, 0, 0) give 2, so
// radius 2 passes with 4 <= 4.
bool BoxMeetsSphere(const AABB& box, const Vector3f& centre, float radius)
{
    const Vector3f d = Abs(centre - box.m_Center) - box.m_Extent;
    const Vector3f outside = Max(d, Vector3f(0, 0, 0));
    return SqrMagnitude(outside) <= radius * radius;
}

// The planes of clip space under m, inside where dot(n, p) + d >= 0.
void ClipPlanes(const Matrix4x4f& m, Vector4f planes[6])
{
    for (int i = 0; i < 3; ++i)
    {
        for (int s = 0; s < 2; ++s)
        {
            // Clip space holds points with -w <= x <= w, and likewise for y and z, so each row
            // yields the planes w + x and w - x.
            const float sign = s == 0 ? 1.0f : -1.0f;
            planes[i * 2 + s] = Vector4f(m.Get(3, 0) + sign * m.Get(i, 0), m.Get(3, 1) + sign * m.Get(i, 1), m.Get(3, 2) + sign * m.Get(i, 2),
                                         m.Get(3, 3) + sign * m.Get(i, 3));
        }
    }
}

// False only when the box lies wholly behind one plane, so a box just outside a corner can still
// pass. Normals need no unit length because d and r scale alike: normal (2, 0, 0), offset 0,
// centre x -3 and half size 2 give -6 + 4 = -2, a rejection.
bool BoxInsidePlanes(const AABB& box, const Vector4f planes[6])
{
    for (int i = 0; i < 6; ++i)
    {
        const Vector4f& p = planes[i];
        const float d = p.x * box.m_Center.x + p.y * box.m_Center.y + p.z * box.m_Center.z + p.w;
        const float r = std::fabs(p.x) * box.m_Extent.x + std::fabs(p.y) * box.m_Extent.y + std::fabs(p.z) * box.m_Extent.z;
        if (d + r < 0.0f)
            return false;
    }
    return true;
}

bool SpotReaches(const ActiveLight& light, const ObjectLightNode& node)
{
    if (!BoxesOverlapStrict(node.worldAABB, light.bounds))
        return false;
    const SharedLightData& d = *light.light;
    // The product takes the node's local space to the light's clip space, so the planes come out
    // in local space and the local box can be tested directly. The flip turns the light's forward
    // +z into the -z the projection looks along.
    Matrix4x4f projection;
    projection.SetPerspectiveFromCotangent(d.m_SpotCotangent, std::max(d.m_Range * 0.00001f, 0.0001f), d.m_Range);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f m = projection;
    m *= flip;
    m *= d.m_WorldToLocal;
    m *= node.localToWorld;
    Vector4f planes[6];
    ClipPlanes(m, planes);
    return BoxInsidePlanes(node.localAABB, planes);
}

bool PointReaches(const ActiveLight& light, const ObjectLightNode& node)
{
    const Vector3f centre(light.positionAndRange.x, light.positionAndRange.y, light.positionAndRange.z);
    const float radius = light.positionAndRange.w;
    if (!BoxMeetsSphere(node.worldAABB, centre, radius))
        return false;
    // The local box carried into world space by the renderer's matrix.
    const AABB transformed(node.localToWorld.MultiplyPoint3(node.localAABB.m_Center), AbsExtent(node.localToWorld, node.localAABB.m_Extent));
    return BoxMeetsSphere(transformed, centre, radius);
}

void ComputeObjectLightListsJob(void* userData, uint32_t blockIndex)
{
    ObjectLightListJob& job = *static_cast<ObjectLightListJob*>(userData);
    const JobBlockRange& block = job.blocks[blockIndex];
    std::vector<ObjectLightEntry>& entries = job.entries[blockIndex];
    for (uint64_t j = block.startIndex; j < block.startIndex + block.rangeSize; ++j)
    {
        ObjectLightNode& node = job.nodes[j];
        const size_t begin = entries.size();
        // Set before the skip below, so that a node without a list gets an empty range in the
        // combined offsets.
        job.starts[j] = static_cast<int32_t>(begin);
        if (job.needsList[j] == 0)
        {
            node.lightListFlag = 0;
            continue;
        }
        // A layer outside 0 to 31 gives no bit, which excludes every light for that node.
        const uint32_t layerBit = node.layer >= 0 && node.layer < 32 ? 1u << node.layer : 0u;
        const bool lightmapped = node.lightmapIndex < 0xFFFE || (job.renderingPath != kRenderPathVertexLit && node.probeLitWithoutLightmap != 0);
        const Vector3f p = node.worldAABB.m_Center;
        bool offScreenGroup = false;
        // Lives outside the group loop because each group carries on where the last one ended.
        int32_t index = 0;
        for (int group = 0; group < 5; ++group)
        {
            for (; index < job.groupEnds[group]; ++index)
            {
                const ActiveLight& light = job.lights[index];
                if ((lightmapped && light.lightmapKind == 1) || (light.cullingMask & layerBit) == 0)
                    continue;
                const bool spot = group == 1 || group == 3;
                if (group != 0 && !(spot ? SpotReaches(light, node) : PointReaches(light, node)))
                    continue;
                const SharedLightData& d = *light.light;
                float f;
                // Directional lights have no distance to fade over, so a fixed factor is used:
                // luminance 0.5 counts as 8 with shadows and 0.5 without, before the bias.
                if (group == 0)
                    f = d.m_Shadows.m_Type != 0 ? 16.0f : 1.0f;
                else
                {
                    const Vector3f delta = p - Vector3f(light.positionAndRange.x, light.positionAndRange.y, light.positionAndRange.z);
                    f = LightAttenuationForDistanceSquared(SqrMagnitude(delta), d.m_Range);
                }
                entries.push_back(ObjectLightEntry{index, light.luminance * f + GetRenderModeImportanceBias(light.renderMode)});
                if (group >= 3)
                    offScreenGroup = true;
            }
        }
        // Sorts this node's entries alone, most important first; those of earlier nodes lie before
        // begin. The order among equal values is unspecified.
        std::sort(entries.begin() + static_cast<ptrdiff_t>(begin), entries.end(),
                  [](const ObjectLightEntry& a, const ObjectLightEntry& b) { return a.importance > b.importance; });
        node.lightListFlag = offScreenGroup ? 1 : 0;
    }
}

void CombineObjectLightLists(void* userData)
{
    ObjectLightListJob* job = static_cast<ObjectLightListJob*>(userData);
    dynamic_array<ObjectLightEntry>& list = *job->lightList;
    dynamic_array<int32_t>& offsets = *job->lightOffsets;
    size_t total = 0;
    for (uint32_t b = 0; b < job->blockCount; ++b)
        total += job->entries[b].size();
    list.reserve(list.size() + total);
    offsets.resize_uninitialized(job->nodeCount + 1);
    for (uint32_t b = 0; b < job->blockCount; ++b)
    {
        const JobBlockRange& block = job->blocks[b];
        // Turns positions within a block into positions in the list. With an empty list and 7
        // entries from block 0, starts 0 and 3 in block 1 become 7 and 10.
        const int32_t base = static_cast<int32_t>(list.size());
        for (uint64_t j = block.startIndex; j < block.startIndex + block.rangeSize; ++j)
            offsets[j] = job->starts[j] + base;
        for (const ObjectLightEntry& e : job->entries[b])
            list.push_back(e);
    }
    // The closing offset lets the last node's entries end at offsets[j + 1] like those of the
    // others.
    offsets[job->nodeCount] = static_cast<int32_t>(list.size());
    delete job;
}
}

bool RendererNeedsObjectLights(const BaseRenderer& renderer, int32_t renderingPath)
{
    if (renderingPath == kRenderPathVertexLit || renderingPath == kRenderPathForwardLit)
        return true;
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        PPtr<Material> slot;
        slot.SetInstanceID(renderer.GetMaterialID(i));
        const Material* material = slot;
        // An empty slot is judged by the empty material, and skipped if there is none.
        if (material == nullptr)
            material = Material::GetEmptyMaterial();
        if (material == nullptr)
            continue;
        if (material->GetActualRenderQueue() > 2500)
            return true;
        // A shader the path's loop cannot draw is drawn by the forward loop after it.
        const Shader* shader = material->GetShader();
        const int index = shader == nullptr ? -1
                          : renderingPath == kRenderPathLightPrePass ? shader->GetPrePassSubShaderIndex()
                                                                     : shader->GetDeferredSubShaderIndex();
        if (index == -1)
            return true;
    }
    return false;
}

void ScheduleObjectLightLists(JobFence& fence, int32_t renderingPath, ObjectLightNode* nodes, uint32_t nodeCount,
                              const ActiveLights& lights, dynamic_array<ObjectLightEntry>& lightList,
                              dynamic_array<int32_t>& lightOffsets)
{
    const uint32_t lightCount = static_cast<uint32_t>(lights.lights.size());
    // Leaves both outputs and the fence as they were. Past this point there is at least one pair,
    // so c below is at least 1 and can be divided by.
    if (nodeCount == 0 || lightCount == 0)
        return;
    ObjectLightListJob* job = new ObjectLightListJob();
    job->renderingPath = renderingPath;
    job->nodes = nodes;
    job->nodeCount = nodeCount;
    job->lights = lights.lights.data();
    const int32_t counts[5] = {lights.directionalCount, lights.onScreenSpotCount, lights.onScreenPointCount, lights.offScreenSpotCount,
                               lights.offScreenPointCount};
    int32_t end = 0;
    for (int g = 0; g < 5; ++g)
    {
        end += counts[g];
        // Clamped so that counts adding up to more than the array holds cannot lead past its end.
        job->groupEnds[g] = std::min(end, static_cast<int32_t>(lightCount));
    }
    // Settled before scheduling, so the job bodies read one byte instead of following material and
    // shader references. A node without a renderer counts as needing a list.
    job->needsList.resize(nodeCount);
    for (uint32_t i = 0; i < nodeCount; ++i)
        job->needsList[i] = nodes[i].renderer == nullptr || RendererNeedsObjectLights(*nodes[i].renderer, renderingPath) ? 1 : 0;
    job->starts.resize(nodeCount);
    const uint64_t pairs = static_cast<uint64_t>(lightCount) * nodeCount;
    // Rounds up to one block per 500 pairs: 10 lights and 200 nodes give 2000 pairs, c = 4 and at
    // least 50 nodes a block. When c exceeds the node count the quotient is 0 and is raised to 1.
    const uint64_t c = (pairs + kPairsPerBlock - 1) / kPairsPerBlock;
    const uint64_t minimumBlock = std::max<uint64_t>(1, nodeCount / c);
    job->blockCount = SplitJobBlocks(job->blocks, nodeCount, minimumBlock);
    for (uint32_t b = 0; b < job->blockCount; ++b)
        job->entries[b].reserve(static_cast<size_t>(job->blocks[b].rangeSize) * 5);
    job->lightList = &lightList;
    job->lightOffsets = &lightOffsets;
    ScheduleJobForEach(fence, &ComputeObjectLightListsJob, job, job->blockCount, &CombineObjectLightLists);
}
