/*
 * Decides which renderers a camera draws and which can cast shadows into a light's map. Small
 * per-node tests are shared by filters that compact index lists in place, keeping order. For the
 * camera, ScheduleSceneCullingJobs starts one job per non-empty list; its blocks write surviving
 * indices into separate stretches of one output array, and a final step closes the gaps, stores
 * the count and frees the job. Shadow filters work on lists handed to them and add a light-shaped
 * test to the common candidate test. The parameters, lists and results are borrowed by pointer, so
 * they must stay in place until the returned fence is done.
 */
#include "Runtime/Lighting/SceneCulling.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Jobs/JobSplit.h"

bool IsNodeVisible(const SceneNode& node, const CullingParameters& p)
{
    // The unsigned cast turns a negative layer into a huge value, so one comparison rejects both
    // ends before the shift, which would be undefined from 32 on.
    const uint32_t layer = static_cast<uint32_t>(node.layer);
    if (layer >= 32 || (p.cullingMask & (1u << layer)) == 0 || node.renderer == nullptr || node.removalPending != 0)
        return false;
    // A zero mask means the node takes no part in level-of-detail selection, so it needs no table
    // lookup.
    if (node.lodMask == 0)
        return true;
    // A node that names a table which does not exist is hidden rather than drawn at every level.
    if (node.lodTableIndex >= p.lodManagerCount || p.lodMasks == nullptr || p.lodMasks[node.lodTableIndex] == nullptr)
        return false;
    // One shared bit is enough: a group mask of binary 0010 shows a node with mask 0011 and hides
    // one with 0100.
    return (p.lodMasks[node.lodTableIndex][node.lodGroupIndex] & node.lodMask) != 0;
}

bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& bounds, const CullingParameters& p)
{
    // Masking with 31 keeps the lookup inside the table, but layer 33 would read entry 1;
    // IsNodeVisible is the test that rejects such layers.
    const float distance = p.layerFarDistances[static_cast<uint32_t>(node.layer) & 31u];
    // Measures to the centre of the box and ignores its size, comparing squares to save a root.
    // With a distance of 10, a centre exactly 10 away is kept (100 <= 100). Zero means no limit.
    if (p.layerCullMode == kLayerCullSpherical)
        return distance == 0.0f || SqrMagnitude(bounds.m_Center - p.position) <= distance * distance;
    if (p.layerCullMode == kLayerCullPlanar)
    {
        // Here the table entry becomes the plane's distance term as it stands, not a radius as in
        // the spherical mode.
        const Plane farPlane{p.farPlaneNormal, distance};
        return IntersectAABBPlanes(bounds, &farPlane, 1);
    }
    return true;
}

bool IsNodeVisibleInLayerRange(const SceneNode& node, const AABB& bounds, const CullingParameters& p)
{
    // The node test comes first, so an invalid layer is rejected before the distance lookup can
    // wrap it.
    return IsNodeVisible(node, p) && IsWithinLayerCullDistance(node, bounds, p);
}

// The output needs room for end - first entries. Indices are positions in the whole node array,
// not offsets from first.
uint32_t CollectVisibleNodes(const SceneNode* nodes, uint32_t first, uint32_t end, const CullingParameters& p, int32_t* out)
{
    uint32_t count = 0;
    for (uint32_t i = first; i < end; ++i)
    {
        if (IsNodeVisible(nodes[i], p))
            out[count++] = static_cast<int32_t>(i);
    }
    return count;
}

uint32_t CollectNodesInFrustum(const AABB* bounds, uint32_t first, uint32_t end, const CullingParameters& p, int32_t* out)
{
    uint32_t count = 0;
    for (uint32_t i = first; i < end; ++i)
    {
        if (IntersectAABBPackedPlanes(bounds[i], p.packedPlanes, p.paddedPlaneCount))
            out[count++] = static_cast<int32_t>(i);
    }
    return count;
}

// Reading and writing the same array works because kept never passes i: an entry is overwritten
// only after it has been read.
uint32_t FilterNodesByFrustum(int32_t* indices, uint32_t count, const AABB* bounds, const CullingParameters& p)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (IntersectAABBPackedPlanes(bounds[indices[i]], p.packedPlanes, p.paddedPlaneCount))
            indices[kept++] = indices[i];
    }
    return kept;
}

uint32_t FilterNodesByLayerCullDistance(int32_t* indices, uint32_t count, const SceneNode* nodes, const AABB* bounds, const CullingParameters& p)
{
    // Without layer distances the list is returned as it is and no node or box is touched.
    if (p.layerCullMode == kLayerCullNone)
        return count;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (IsWithinLayerCullDistance(nodes[indices[i]], bounds[indices[i]], p))
            indices[kept++] = indices[i];
    }
    return kept;
}

uint32_t FilterNodesVisibleInLayerRange(int32_t* indices, uint32_t count, const SceneNode* nodes, const AABB* bounds, const CullingParameters& p)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (IsNodeVisibleInLayerRange(nodes[indices[i]], bounds[indices[i]], p))
            indices[kept++] = indices[i];
    }
    return kept;
}

// Changes one bit and leaves the other seven, so several tests can share a byte: binary 0101 with
// bit 0010 becomes 0111 inside and stays 0101 when cleared outside. Without clearOutside, earlier
// hits remain and results add up over calls.
void UpdateSphereVisibilityBits(const Vector4f* spheres, uint32_t first, uint32_t end, uint8_t* visibility, const CullingParameters& p, uint8_t bit, bool clearOutside)
{
    for (uint32_t i = first; i < end; ++i)
    {
        const Vector4f& s = spheres[i];
        if (IntersectSpherePackedPlanes(Vector3f(s.x, s.y, s.z), s.w, p.packedPlanes, p.paddedPlaneCount))
            visibility[i] |= bit;
        else if (clearOutside)
            visibility[i] &= static_cast<uint8_t>(~bit);
    }
}

bool IsShadowCasterCandidate(const ShadowCasterCullInput& input, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    const uint32_t layer = static_cast<uint32_t>(node.layer);
    // The layer is checked here because it serves below both as a shift count and as an index into
    // the 32 distances.
    if (renderer == nullptr || renderer->GetCastShadows() == 0 || layer >= 32)
        return false;
    // Only 0xFFFF passes as not lightmapped; 0xFFFE is excluded as well.
    if (input.excludeLightmapped && renderer->GetLightmapIndex() != 0xFFFF)
        return false;
    if ((input.casterLayerMask & (1u << layer)) == 0)
        return false;
    const ShadowCullData& data = *input.data;
    const float distance = data.shadowCullDistances[layer];
    if (distance == 0.0f)
        return true;
    if (data.layerSpherical)
        return SqrMagnitude(bounds.m_Center - data.cameraPosition) <= distance * distance;
    // distanceOffset describes a far plane through the camera, so adding the layer's distance
    // moves it that far ahead. Camera at z = 5 looking along +z, inward normal (0, 0, -1): the
    // offset is 5, and with a distance of 10 the plane has 15, keeping everything up to z = 15.
    const Plane plane{data.shadowRangePlane.normal, distance + data.distanceOffset};
    return IntersectAABBPlanes(bounds, &plane, 1);
}

bool IsInShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    if (data.useSphere)
    {
        // A box whose centre is inside the sphere already touches it, so the dearer box test runs
        // only for the rest.
        if (SqrMagnitude(bounds.m_Center - data.sphereCenter) < data.sphereInnerRadiusSqr)
            return true;
        return IntersectAABBSphere(bounds, data.sphereCenter, data.sphereRadius);
    }
    return IntersectAABBPlanes(bounds, &data.shadowRangePlane, 1);
}

uint32_t FilterDirectionalShadowCasters(int32_t* indices, uint32_t count, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullInput& input)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (IsShadowCasterCandidate(input, nodes[indices[i]], bounds[indices[i]]))
            indices[kept++] = indices[i];
    }
    return kept;
}

uint32_t FilterPointShadowCasters(int32_t* indices, uint32_t count, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullInput& input)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const AABB& box = bounds[indices[i]];
        // The sphere test runs only for nodes that passed the candidate test, which rules out most
        // of the work for excluded layers and non-casters.
        if (IsShadowCasterCandidate(input, nodes[indices[i]], box) && IntersectAABBSphere(box, input.lightCenter, input.lightRadius))
            indices[kept++] = indices[i];
    }
    return kept;
}

uint32_t FilterSpotShadowCasters(int32_t* indices, uint32_t count, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullInput& input)
{
    // The light's world-to-clip product is the same for all casters, so it is built once before
    // the loop.
    Matrix4x4f lightClip = input.spotB;
    lightClip *= input.spotA;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const SceneNode& node = nodes[indices[i]];
        const AABB& box = bounds[indices[i]];
        // The cheap test on the world box goes first; it also guarantees, through the candidate
        // test, that node.renderer is not null below.
        if (!IsShadowCasterCandidate(input, node, box) || !IntersectAABBSixPlanes(box, input.spotPlanes))
            continue;
        // The renderer's own box against the light's frustum in the renderer's space.
        Matrix4x4f toClip = lightClip;
        // With the world matrix multiplied in, the extracted planes lie in the renderer's local
        // space. The local box is tighter than the world box: a unit cube turned by 45 degrees has
        // a world box about 1.41 wide, so this step can drop casters that the first test kept.
        toClip *= node.renderer->GetWorldMatrix();
        Plane planes[6];
        ExtractFrustumPlanes(toClip, planes);
        if (IntersectAABBSixPlanes(node.renderer->GetLocalAABB(), planes))
            indices[kept++] = indices[i];
    }
    return kept;
}

uint32_t CountNonEmptyRendererLists(const CullingParameters& p)
{
    uint32_t count = 0;
    for (const RendererCullList& list : p.lists)
        count += list.count != 0 ? 1 : 0;
    return count;
}

namespace
{
// One list's job: the blocks write their visible indices at their own start in the output; the
// combine step packs them behind block 0.
struct SceneCullingJob
{
    // Borrowed pointers, as are list, output and visibleCount; the job owns none of them.
    const CullingParameters* parameters;
    const RendererCullList* list;
    int32_t* output;
    uint32_t* visibleCount;
    // Fixed room for 16 blocks, so the split must not produce more. Each block writes only its own
    // entry of blockCounts, which lets blocks run at once without a lock.
    JobBlockRange blocks[16];
    uint32_t blockCounts[16];
    uint32_t blockCount;
};

void SceneCullingJobFunc(void* userData, uint32_t blockIndex)
{
    SceneCullingJob& job = *static_cast<SceneCullingJob*>(userData);
    const CullingParameters& p = *job.parameters;
    const RendererCullList& list = *job.list;
    const uint32_t start = static_cast<uint32_t>(job.blocks[blockIndex].startIndex);
    const uint32_t end = start + static_cast<uint32_t>(job.blocks[blockIndex].rangeSize);
    // A block can keep at most as many indices as it has renderers, so writing from its own start
    // never reaches the next block's stretch.
    int32_t* out = job.output + start;
    // The node test and the frustum test in one pass, the same indices as collecting first and
    // filtering after. The bounds come first: most renderers fail there, and the nodes of those
    // are then never read.
    uint32_t count = 0;
    for (uint32_t i = start; i < end; ++i)
    {
        if (IntersectAABBPackedPlanes(list.bounds[i], p.packedPlanes, p.paddedPlaneCount) && IsNodeVisible(list.nodes[i], p))
            out[count++] = static_cast<int32_t>(i);
    }
    count = FilterNodesByLayerCullDistance(out, count, list.nodes, list.bounds, p);
    if (p.cullingCallback != nullptr)
        count = p.cullingCallback(p.cullingCallbackUserData, list, out, count);
    job.blockCounts[blockIndex] = count;
}

void CompactCullingOutputFunc(void* userData)
{
    SceneCullingJob* job = static_cast<SceneCullingJob*>(userData);
    *job->visibleCount = CompactCulledBlocks(job->output, job->blocks, job->blockCounts, job->blockCount);
    // This step runs once all blocks have finished and is the last user of the job, which was
    // allocated when it was scheduled.
    delete job;
}
}

uint32_t CompactCulledBlocks(int32_t* output, const JobBlockRange* blocks, const uint32_t* blockCounts, uint32_t blockCount)
{
    if (blockCount == 0)
        return 0;
    uint32_t total = blockCounts[0];
    for (uint32_t b = 1; b < blockCount; ++b)
    {
        // Source and target can overlap, hence memmove: with counts 200 and 250 and starts 0 and
        // 256, entries 256 to 505 move to 200 to 449 and the total is 450. Blocks must be in
        // ascending order so that no move covers a later block not yet read.
        std::memmove(output + total, output + blocks[b].startIndex, blockCounts[b] * sizeof(int32_t));
        total += blockCounts[b];
    }
    return total;
}

JobFence ScheduleSceneCullingJobs(const CullingParameters& p, CullResults& results)
{
    JobFence fence;
    const uint32_t lists = CountNonEmptyRendererLists(p);
    for (int k = 0; k < kRendererListCount; ++k)
    {
        // Arrays get their full size before any job takes a pointer to their data, and are not
        // shrunk afterwards. Only the first visibleCounts[k] entries are meaningful; the rest are
        // uninitialized. Empty lists end with a count of zero.
        results.visibleCounts[k] = 0;
        results.visibleIndices[k].resize_uninitialized(p.lists[k].count);
    }
    if (lists == 0)
        return fence;
    // The fence set is opened with the exact number of jobs added below, which is why both loops
    // use the same non-empty test.
    BeginJobFenceSet(fence, lists);
    const JobFence none;
    for (int k = 0; k < kRendererListCount; ++k)
    {
        const RendererCullList& list = p.lists[k];
        if (list.count == 0)
            continue;
        SceneCullingJob* job = new SceneCullingJob();
        job->parameters = &p;
        job->list = &list;
        job->output = results.visibleIndices[k].data();
        job->visibleCount = &results.visibleCounts[k];
        job->blockCount = SplitJobBlocks(job->blocks, list.count, kMinimumCullingBlockSize);
        AddJobForEachToFenceSet(fence, &SceneCullingJobFunc, job, job->blockCount, none, &CompactCullingOutputFunc);
    }
    EndJobFenceSet(fence);
    return fence;
}
