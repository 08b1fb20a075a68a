/*
 * Finds, for each shadowed light, the renderers whose shadows can fall into the camera's view
 * within the shadow distance. Per camera, the frustum is first reduced to shared shadow culling
 * data, and a record is made for each light that casts visible shadows. For each record, the
 * frustum planes and the light then give a set of caster planes, and jobs per renderer list write
 * the surviving indices into the record's storage. Records must exist before either culling
 * function runs, and their counts and indices hold only once the record's jobs are done.
 */
#include "Runtime/Lighting/ShadowCasterCulling.h"

#include <cmath>
#include <memory>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Jobs/JobSplit.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ShadowCascades.h"
#include "Runtime/Lighting/SharedLightData.h"

namespace
{
// Clip-space normals of the planes left, right, bottom, top, near, far.
const Vector3f kShadowClipNormals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
// The side planes in their cycle around the frustum: left, bottom, right, top.
const int kShadowSideCycle[4] = {0, 2, 1, 3};

// A w within 1e-7 of zero gives the origin instead of a division that would blow up.
Vector3f ShadowTransformWithDivide(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return m.MultiplyPoint3(p) / w;
}

// Gathers the inputs that all edge planes of one light share and appends to the caller's plane
// set. It holds pointers to the planes, the matrix and the output, so it must not outlive the call
// that builds it. Append does no bounds check; callers test Full after each addition.
struct CasterPlaneBuilder
{
    bool orthographic;
    const Plane* planes;
    const Matrix4x4f* clipToWorld;
    Vector3f cameraPosition;
    bool directional;
    Vector3f lightVector;
    float nearScale;
    float farScale;
    ShadowCasterPlanes* out;

    bool Full() const { return out->count >= kMaxShadowCasterPlanes; }
    void Append(const Plane& plane) { out->planes[out->count++] = plane; }

    // The plane through the edge shared by planes i and j and the light; m is a third plane
    // whose clip normal runs along the edge.
    void AddShadowCasterEdgePlane(int i, int j, int m)
    {
        // The sum of two clip normals is the middle of their shared edge on the clip cube, and
        // adding or subtracting m gives its ends. For left, top and far: (-1, 1, 0) becomes (-1,
        // 1, -1) and (-1, 1, 1).
        const Vector3f base = kShadowClipNormals[i] + kShadowClipNormals[j];
        const Vector3f clip[2] = {base - kShadowClipNormals[m], base + kShadowClipNormals[m]};
        Vector3f ends[2];
        for (int k = 0; k < 2; ++k)
        {
            ends[k] = ShadowTransformWithDivide(*clipToWorld, clip[k]);
            // Perspective corners slide along their ray from the camera, so a far corner ends at
            // the shadow distance instead of the far clip. With a far scale of 0.05, a corner 1000
            // units away moves to 50. Orthographic corners have no common origin to slide towards
            // and stay put.
            if (!orthographic)
                ends[k] = cameraPosition + (ends[k] - cameraPosition) * (clip[k].z < 0.0f ? nearScale : farScale);
        }
        Vector3f edge = ends[1] - ends[0];
        Vector3f normal;
        if (directional)
        {
            // Edge is brought to unit length so that the 0.001 limit below measures the angle to
            // the light and not the edge's size. An edge almost parallel to the light spans no
            // plane with it, and a zero-length edge gives a zero normal; both add nothing.
            const float length = Magnitude(edge);
            edge = length <= 1e-5f ? Vector3f(0.0f, 0.0f, 0.0f) : edge / length;
            normal = Cross(edge, lightVector);
            const float n = Magnitude(normal);
            if (n < 0.001f)
                return;
            normal = normal / n;
        }
        else
        {
            // Here lightVector is a position, so the plane runs through the edge and the light
            // itself. A light exactly on the edge's line gives a zero normal and no plane.
            normal = Cross(edge, lightVector - ends[0]);
            const float n = Magnitude(normal);
            if (n == 0.0f)
                return;
            normal = normal / n;
        }
        // The cross product's sign depends on the order of the ends, so the normal is turned to
        // the side both frustum planes face, which is inwards. Without this the plane could reject
        // the casters it should keep.
        if (Dot(normal, planes[i].normal + planes[j].normal) < 0.0f)
            normal = -normal;
        Append(Plane{normal, -Dot(normal, ends[0])});
    }
};
}

// Builds the volume that holds every possible caster: the frustum planes that still bound it as
// seen from the light, then planes through the silhouette edges between kept and dropped ones. A
// selection entry of 0 means the plane takes part. lightVector is a direction for directional
// lights and a position otherwise. Returns the plane count, also stored in out.
int CalculateShadowCasterCullingPlanes(bool orthographic, const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                       int lightType, const Vector3f& lightVector, ShadowCasterPlanes& out, const uint8_t selection[6],
                                       float nearScale, float farScale)
{
    out.count = 0;
    CasterPlaneBuilder b{orthographic, planes, &clipToWorld, cameraPosition, lightType == kLightDirectional, lightVector, nearScale, farScale, &out};
    bool back[6];
    bool usable[6];
    for (int i = 0; i < 6; ++i)
    {
        const bool selected = selection[i] == 0;
        usable[i] = true;
        if (b.directional)
        {
            // With inward normals, a negative dot means that light crosses this plane outwards, so
            // a caster beyond it can only throw its shadow further away. For light along (1, 0,
            // 0), the right plane (-1, 0, 0) gives -1 and is kept; the left gives 1 and is
            // dropped, which leaves room for casters on that side.
            back[i] = Dot(planes[i].normal, lightVector) < 0.0f;
            if (back[i] && selected)
                b.Append(planes[i]);
        }
        else
        {
            // The light's signed distance to the plane, positive inside. A light inside keeps the
            // plane, since a caster beyond it cannot shadow anything within.
            const float o = planes[i].distance + Dot(planes[i].normal, lightVector);
            back[i] = o > -0.01f;
            if (!back[i])
                continue;
            // A light within 0.01 of the plane counts as lying on it. Planes through its edges and
            // the light would nearly repeat the plane itself, so the edge passes below skip it.
            usable[i] = !(o < 0.01f);
            Plane plane = planes[i];
            // A light just outside the plane moves the plane onto itself.
            if (o < 0.0f)
                plane.distance = planes[i].distance - o;
            if (selected)
                b.Append(plane);
        }
        // Stopping at a full set is harmless to the result: each plane only narrows the volume, so
        // missing ones let extra casters through but lose none.
        if (b.Full())
            return out.count;
    }
    // Neighbours in the cycle share a side edge, and the mask wraps the last pair, top and left.
    // Only an edge between a kept and a dropped plane lies on the silhouette seen from the light.
    // The far plane's normal serves as the direction along these edges.
    for (int c = 0; c < 4; ++c)
    {
        const int j = kShadowSideCycle[c];
        const int k = kShadowSideCycle[(c + 1) & 3];
        if (selection[j] == 0 && back[j] != back[k] && usable[j] && usable[k])
        {
            b.AddShadowCasterEdgePlane(j, k, 5);
            if (b.Full())
                return out.count;
        }
    }
    // The same for the four edges around the near plane and the four around the far plane. The
    // next side in the cycle is perpendicular to side k, so its normal runs along the edge.
    for (int p = 4; p <= 5; ++p)
    {
        if (selection[p] != 0)
            continue;
        for (int c = 0; c < 4; ++c)
        {
            const int k = kShadowSideCycle[c];
            if (back[p] != back[k] && usable[p] && usable[k])
            {
                b.AddShadowCasterEdgePlane(p, k, kShadowSideCycle[(c + 1) & 3]);
                if (b.Full())
                    return out.count;
            }
        }
    }
    return out.count;
}

// Each output's count stays 0 until its list's last job has compacted the blocks, so wait for the
// record before reading the sum.
uint32_t ShadowCasterCullData::GetCasterCount() const
{
    uint32_t total = 0;
    for (const ShadowCasterOutput& o : outputs)
        total += o.count;
    return total;
}

// Fills the data that all of a camera's lights share. It keeps pointers to the camera and the
// parameters, not copies, so both must outlive the caster jobs that read them.
void PrepareShadowCullData(Camera& camera, const Vector3f& cameraPosition, const CullingParameters& parameters, Shader* replacementShader,
                           int32_t replacementTag, ShadowCullData& out)
{
    out.camera = &camera;
    out.cameraPosition = cameraPosition;
    const Vector3f back = camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(back);
    // The camera looks down its negative Z axis, hence the sign; a degenerate axis gives a zero
    // direction.
    out.viewDirection = length <= 1e-5f ? Vector3f(0.0f, 0.0f, 0.0f) : -back / length;
    out.shadowDistance = camera.GetShadowDistance();
    out.nearClip = camera.GetProjectionNear();
    out.farClip = camera.GetProjectionFar();
    // Passed later as the far scale of the edge planes: a shadow distance of 150 with a far clip
    // of 1000 gives 0.15.
    out.distanceRatio = out.shadowDistance / out.farClip;
    const Rectf viewport = camera.GetScreenViewportRect();
    out.viewportWidth = viewport.width;
    out.viewportHeight = viewport.height;

    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    out.shadowWorldToClip = out.cameraWorldToClip;
    Matrix4x4f::InvertGeneral(out.cameraWorldToClip, out.clipToWorld);
    Vector3f corners[8];
    GetFrustumCorners(out.clipToWorld, corners);
    bool converges = true;
    for (int i = 0; i < 4 && converges; ++i)
    {
        const Vector3f& n = corners[i];
        const Vector3f& f = corners[i + 4];
        // In an ordinary perspective frustum, a near corner pushed out from the camera by far /
        // near lands on its far corner. The squared limit of 0.01 allows a miss of a tenth of the
        // near-to-far edge: 10 units on an edge of 100.
        const Vector3f projected = cameraPosition + (n - cameraPosition) * (out.farClip / out.nearClip);
        converges = !(SqrMagnitude(projected - f) > 0.01f * SqrMagnitude(f - n));
    }
    if (!converges)
    {
        // When a corner misses, the shadow frustum is rebuilt from the camera's near and far
        // values, because the corner scaling relies on edges that meet at the camera.
        // cameraWorldToClip keeps the camera's own matrix.
        out.shadowWorldToClip = camera.CalculateProjection(out.nearClip, out.farClip);
        out.shadowWorldToClip *= camera.GetWorldToCameraMatrix();
        Matrix4x4f::InvertGeneral(out.shadowWorldToClip, out.clipToWorld);
    }

    float farBase = 0.0f;
    camera.CalculateCullingPlanes(out.shadowWorldToClip, out.shadowPlanes, farBase, true, out.shadowDistance);
    out.distanceOffset = farBase;
    for (int i = 0; i < 6; ++i)
        out.cameraPlanes[i] = out.shadowPlanes[i];
    // The camera's planes differ from the shadow planes only in the far one, which is put back to
    // the camera's far distance.
    out.cameraPlanes[5].distance = farBase + camera.GetFar();
    out.shadowRangePlane = out.shadowPlanes[5];

    Vector3f centre(0.0f, 0.0f, 0.0f);
    // Stays in place when there is no fade sphere, as the call then changes nothing. Its square,
    // 1e30, still fits a float.
    float radius = 1e15f;
    out.useSphere = GetShadowFadeSphere(camera, centre, radius) != 0;
    out.sphereCenter = centre;
    out.sphereRadius = radius;
    out.sphereInnerRadiusSqr = radius * radius;

    for (int i = 0; i < 32; ++i)
        out.shadowCullDistances[i] = camera.GetLayerCullDistance(i);
    out.layerSpherical = camera.GetLayerCullSpherical();
    out.cullingParameters = &parameters;
    out.replacementShader = replacementShader;
    out.replacementTag = replacementTag;
}

// Needs record.parameters already copied from the camera and no job of the record still running,
// since it resizes the arrays those jobs write to and replaces the planes they read.
void SetupLightShadowCullingParameters(const ActiveLight& light, const ShadowCullData& data, ShadowCasterCullData& record)
{
    const SharedLightData& d = *light.light;
    CullingParameters& p = record.parameters;
    for (int k = 0; k < kRendererListCount; ++k)
    {
        // Room for every node of the list, so each job block can write at its own start index. The
        // contents are undefined until then, and the count of 0 marks them as such.
        record.storage[k].resize_uninitialized(p.lists[k].count);
        record.outputs[k] = ShadowCasterOutput{record.storage[k].data(), 0};
    }
    const bool directional = light.type == kLightDirectional;
    const Vector3f lightVector = directional ? d.m_LocalToWorld.GetAxisZ() : d.m_LocalToWorld.GetPosition();
    const uint8_t none[6] = {0, 0, 0, 0, 0, 0};
    ShadowCasterPlanes planes;
    CalculateShadowCasterCullingPlanes(p.orthographic, data.shadowPlanes, data.clipToWorld, data.cameraPosition, light.type, lightVector, planes,
                                       none, 1.0f, data.distanceRatio);
    p.worldToClip = data.cameraWorldToClip;
    p.position = data.cameraPosition;
    for (int i = 0; i < planes.count; ++i)
        p.planes[i] = planes.planes[i];
    p.planeCount = planes.count;
    // Must follow the copy above, as the packed planes are built from p.planes.
    p.paddedPlaneCount = PackPlanesForSimd(p.planes, planes.count, p.packedPlanes);
    record.negatedLightDirection = directional ? -lightVector : Vector3f(0.0f, 0.0f, 0.0f);
}

bool IsBakedShadowLight(const SharedLightData& light, int renderingPath)
{
    return light.m_Type != kLightArea && light.m_ActuallyLightmapped != 0 && light.m_Lightmapping == 1 && renderingPath == 1;
}

// Gives each qualifying light in the range one record. results.shadowCasters owns it and the light
// holds a plain pointer, taken before the move empties the local one. Lights that already have an
// entry are skipped, so overlapping ranges add no duplicates.
void CollectShadowCastingLights(CullResults& results, int first, int end)
{
    if (results.activeLights == nullptr)
        return;
    dynamic_array<ActiveLight>& lights = results.activeLights->lights;
    const int count = static_cast<int>(lights.size());
    for (int i = first < 0 ? 0 : first; i < end && i < count; ++i)
    {
        ActiveLight& a = lights[static_cast<size_t>(i)];
        if (a.onScreen == 0 || a.castsVisibleShadows == 0 || a.light->m_Shadows.m_Type == 0 || a.shadowCasterEntry != nullptr)
            continue;
        auto record = std::make_shared<ShadowCasterCullData>();
        record->lightIndex = i;
        a.shadowCasterEntry = record.get();
        results.shadowCasters.push_back(std::move(record));
    }
}

namespace
{
// Selects the extra filter that follows the frustum and layer tests; the planes-only value adds
// none.
enum ShadowVolumeTest
{
    kShadowVolumeNone,  // the camera's lights: candidates within the caster planes
    kShadowVolumeSpot,
    kShadowVolumePoint,
    kShadowVolumePlanesOnly,
};

// One renderer list of one light; blocks write their casters from their own first index.
struct ShadowCasterCullJob
{
    const CullingParameters* parameters;  // the camera's, with the light's caster planes
    ShadowCasterCullInput input;
    int volumeTest;
    bool useCallback;
    const RendererCullList* list;
    ShadowCasterOutput* output;
    JobBlockRange blocks[16];
    uint32_t blockCounts[16];
    uint32_t blockCount;
};

// Blocks run side by side without locks: each writes only from its own start index and to its own
// count. Every step narrows the same stretch of indices, so the callback sees only what the
// filters left.
void ShadowCasterCullJobFunc(void* userData, uint32_t blockIndex)
{
    ShadowCasterCullJob& job = *static_cast<ShadowCasterCullJob*>(userData);
    const RendererCullList& list = *job.list;
    const uint32_t start = static_cast<uint32_t>(job.blocks[blockIndex].startIndex);
    const uint32_t end = start + static_cast<uint32_t>(job.blocks[blockIndex].rangeSize);
    int32_t* out = job.output->indices + start;
    uint32_t count = CollectNodesInFrustum(list.bounds, start, end, *job.parameters, out);
    count = FilterNodesVisibleInLayerRange(out, count, list.nodes, list.bounds, *job.parameters);
    switch (job.volumeTest)
    {
        case kShadowVolumeNone:
            count = FilterDirectionalShadowCasters(out, count, list.nodes, list.bounds, job.input);
            break;
        case kShadowVolumeSpot:
            count = FilterSpotShadowCasters(out, count, list.nodes, list.bounds, job.input);
            break;
        case kShadowVolumePoint:
            count = FilterPointShadowCasters(out, count, list.nodes, list.bounds, job.input);
            break;
        default:
            break;
    }
    const CullingParameters& p = *job.parameters;
    if (job.useCallback && p.cullingCallback != nullptr)
        count = p.cullingCallback(p.cullingCallbackUserData, list, out, count);
    job.blockCounts[blockIndex] = count;
}

// Runs after all blocks and closes the gaps between them: blocks starting at 0 and 64 with 10 and
// 5 survivors become 15 indices in a row.
void CompactShadowCasterOutputFunc(void* userData)
{
    ShadowCasterCullJob* job = static_cast<ShadowCasterCullJob*>(userData);
    job->output->count = CompactCulledBlocks(job->output->indices, job->blocks, job->blockCounts, job->blockCount);
    delete job;
}

// The caster input of a light: the shadow culling data, the baked-light rule and the light's mask.
ShadowCasterCullInput MakeCasterInput(const ActiveLight& light, const ShadowCullData& data, const CullingParameters& camera)
{
    ShadowCasterCullInput input;
    input.data = &data;
    input.excludeLightmapped = IsBakedShadowLight(*light.light, camera.renderPath);
    // A caster's layer must be in both masks: 0110 and 0011 leave 0010.
    input.casterLayerMask = light.light->m_CullingMask & camera.cullingMask;
    return input;
}

void ScheduleLightCasterCulling(ShadowCasterCullData& record, const ShadowCasterCullInput& input, int volumeTest, bool useCallback)
{
    const CullingParameters& p = record.parameters;
    const uint32_t lists = CountNonEmptyRendererLists(p);
    // With nothing to cull no fence set is opened, and the outputs keep their zero counts.
    if (lists == 0)
        return;
    // The set is opened for as many jobs as are added below, which is why the loop skips empty
    // lists.
    BeginJobFenceSet(record.jobGroup, lists);
    const JobFence none;
    for (int k = 0; k < kRendererListCount; ++k)
    {
        const RendererCullList& list = p.lists[k];
        if (list.count == 0)
            continue;
        ShadowCasterCullJob* job = new ShadowCasterCullJob();
        job->parameters = &p;
        job->input = input;
        job->volumeTest = volumeTest;
        job->useCallback = useCallback;
        job->list = &list;
        job->output = &record.outputs[k];
        job->blockCount = SplitJobBlocks(job->blocks, list.count, kMinimumShadowCasterBlockSize);
        AddJobForEachToFenceSet(record.jobGroup, &ShadowCasterCullJobFunc, job, job->blockCount, none, &CompactShadowCasterOutputFunc);
    }
    EndJobFenceSet(record.jobGroup);
}
}

namespace
{
// A shadowed light's record with its earlier jobs done and its planes set up; none without shadows.
ShadowCasterCullData* BeginLightCasterCulling(const ActiveLight& light, const ShadowCullData& data, const CullingParameters& camera)
{
    ShadowCasterCullData* record = static_cast<ShadowCasterCullData*>(light.shadowCasterEntry);
    if (record == nullptr)
        return nullptr;
    // Earlier jobs read these parameters and write to this storage, so they must finish before
    // either is overwritten.
    record->Wait();
    record->parameters = camera;
    SetupLightShadowCullingParameters(light, data, *record);
    return record;
}
}

// Schedules the jobs and returns without waiting. Lights without a record are passed over, and
// results.shadowCullData must stay alive until the jobs end.
void CullShadowCasters(int lightCount, const CullingParameters& camera, CullResults& results)
{
    if (lightCount <= 0 || camera.renderPath == 0 || results.activeLights == nullptr || results.shadowCullData == nullptr)
        return;
    const ShadowCullData& data = *results.shadowCullData;
    dynamic_array<ActiveLight>& lights = results.activeLights->lights;
    for (int i = 0; i < lightCount && i < static_cast<int>(lights.size()); ++i)
    {
        const ActiveLight& light = lights[static_cast<size_t>(i)];
        ShadowCasterCullData* record = BeginLightCasterCulling(light, data, camera);
        if (record == nullptr)
            continue;
        ScheduleLightCasterCulling(*record, MakeCasterInput(light, data, camera), kShadowVolumeNone, true);
    }
}

// Does the same for a range of lights with the parameters stored in results, but without the
// culling callback and with a volume test chosen by light type. Types other than spot and point
// rely on the caster planes alone.
void CullShadowCastersOfExtraLights(int first, int end, int renderingPath, CullResults& results)
{
    if (results.activeLights == nullptr || results.shadowCullData == nullptr || renderingPath == 0)
        return;
    const ShadowCullData& data = *results.shadowCullData;
    const CullingParameters& camera = results.parameters;
    dynamic_array<ActiveLight>& lights = results.activeLights->lights;
    for (int i = first < 0 ? 0 : first; i < end && i < static_cast<int>(lights.size()); ++i)
    {
        const ActiveLight& light = lights[static_cast<size_t>(i)];
        ShadowCasterCullData* record = BeginLightCasterCulling(light, data, camera);
        if (record == nullptr)
            continue;
        ShadowCasterCullInput input = MakeCasterInput(light, data, camera);
        const SharedLightData& d = *light.light;
        int test = kShadowVolumePlanesOnly;
        if (light.type == kLightSpot)
        {
            test = kShadowVolumeSpot;
            Matrix4x4f flip;
            // The light shines along its local +Z while the projection looks down -Z, so Z is
            // mirrored after the move into light space. Projection times this view then gives the
            // planes of the spot's frustum.
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            input.spotA = flip;
            input.spotA *= d.m_WorldToLocal;
            input.spotB.SetPerspectiveFromCotangent(d.m_SpotCotangent, 1e-4f, d.m_Range);
            Matrix4x4f clip = input.spotB;
            clip *= input.spotA;
            ExtractFrustumPlanes(clip, input.spotPlanes);
        }
        else if (light.type == kLightPoint)
        {
            test = kShadowVolumePoint;
            input.lightCenter = d.m_LocalToWorld.GetPosition();
            input.lightRadius = d.m_Range;
        }
        ScheduleLightCasterCulling(*record, input, test, false);
    }
}
