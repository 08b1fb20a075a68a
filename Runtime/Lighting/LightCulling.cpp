/*
 * Picks the lights that matter to a camera and writes a record for each into one list, ordered as
 * directional lights, on-screen spots, on-screen points, off-screen spots and off-screen points.
 * CullLights filters the manager's lights, tests the local ones as spheres against the frustum in
 * jobs, packs the job results and then builds the records on the calling thread. Every record
 * holds a reference to its light's data, which ActiveLights::Release gives back. The jobs use
 * arrays that live in CullLights, so it waits for them before reading the results.
 */
#include "Runtime/Lighting/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Jobs/JobSplit.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
constexpr int kMaxLightBlocks = 16;

// Input and output of one culling run. The pointers borrow from CullLights; the struct itself is
// deleted by the combine step.
struct LightCullingJobData
{
    const LightCullParameters* camera;
    const Vector4f* spheres;
    const SharedLightData* const* lights;
    LightScreenRect* rects;
    // These three arrays have room for every sphere. A block writes from its own start index on,
    // so blocks do not overlap and need no lock.
    int32_t* visible;
    int32_t* offScreen;
    float* fades;
    JobBlockRange blocks[kMaxLightBlocks];
    int32_t visibleCounts[kMaxLightBlocks];
    int32_t offScreenCounts[kMaxLightBlocks];
    uint32_t blockCount;
    // The vectors behind the raw pointers above, needed to shrink them once the results are
    // packed.
    std::vector<int32_t>* visibleOut;
    std::vector<int32_t>* offScreenOut;
    std::vector<float>* fadesOut;
};

void LightCullingJobFunc(void* userData, uint32_t blockIndex)
{
    LightCullingJobData& job = *static_cast<LightCullingJobData*>(userData);
    const JobBlockRange& block = job.blocks[blockIndex];
    const int32_t first = static_cast<int32_t>(block.startIndex);
    int32_t visibleCount = 0;
    int32_t offCount = 0;
    for (int32_t i = first; i < first + static_cast<int32_t>(block.rangeSize); ++i)
    {
        const Vector4f& s = job.spheres[i];
        // Cleared first, so a light that fails the frustum or rectangle test does not count as on
        // screen.
        job.rects[i].onScreen = 0;
        const float d = CalculateFrustumOutsideDistance(job.camera->cullingPlanes, job.camera->planeCount, Vector3f(s.x, s.y, s.z));
        const float r = s.w;
        // The sphere reaches into the frustum when its centre is outside by less than its radius;
        // a centre inside has d = 0.
        if (d < r)
        {
            job.visible[first + visibleCount++] = i;
            const SharedLightData& light = *job.lights[i];
            // A sphere may touch the frustum while the light's real shape yields no rectangle.
            // Such a light stays in the visible list with onScreen 0, and CullLights moves it to
            // the off-screen group.
            if (light.m_Type == kLightSpot || light.m_Type == kLightPoint)
                job.rects[i].onScreen = CalculateLightScreenRect(*job.camera, light, job.rects[i].rect) ? 1 : 0;
        }
        else if (d < 2.0f * r)
        {
            job.offScreen[first + offCount] = i;
            // Falls from 1 at the frustum's edge to 0 one radius further out: with r = 10 and d =
            // 15 the fade is 0.5. From d = 20 on the light is dropped.
            job.fades[first + offCount] = 1.0f - (d - r) / r;
            ++offCount;
        }
    }
    job.visibleCounts[blockIndex] = visibleCount;
    job.offScreenCounts[blockIndex] = offCount;
}

void LightCullingCombineFunc(void* userData)
{
    LightCullingJobData* job = static_cast<LightCullingJobData*>(userData);
    int32_t visibleTotal = 0;
    int32_t offTotal = 0;
    // Packs the blocks' results to the front in place. Going through the blocks in order keeps the
    // write position at or below the read position: blocks starting at 0 and 4 with 2 and 3 hits
    // move entries 4..6 to 2..4. The order does not depend on which job ended first.
    for (uint32_t b = 0; b < job->blockCount; ++b)
    {
        const int32_t first = static_cast<int32_t>(job->blocks[b].startIndex);
        for (int32_t k = 0; k < job->visibleCounts[b]; ++k)
            job->visible[visibleTotal++] = job->visible[first + k];
        for (int32_t k = 0; k < job->offScreenCounts[b]; ++k)
        {
            job->offScreen[offTotal] = job->offScreen[first + k];
            job->fades[offTotal] = job->fades[first + k];
            ++offTotal;
        }
    }
    // Shrinks only after packing, so no result is cut off.
    job->visibleOut->resize(static_cast<size_t>(visibleTotal));
    job->offScreenOut->resize(static_cast<size_t>(offTotal));
    job->fadesOut->resize(static_cast<size_t>(offTotal));
    // The job data ends here; CullLights must not touch it after scheduling.
    delete job;
}

float Luminance(const SharedLightData& d)
{
    // The weights add up to 1, so a white light's luminance equals its intensity.
    return d.m_Intensity * (0.3f * d.m_Color.r + 0.59f * d.m_Color.g + 0.11f * d.m_Color.b);
}

// 0 for a light that is not lightmapped, 1 for a lightmapped one whose m_Lightmapping is 1, and 2
// for the rest. IsLightActiveForMask turns away the lights of kind 2, so the records built by
// CullLights have 0 or 1.
int32_t LightmapKind(const SharedLightData& d)
{
    if (d.m_Type == kLightArea)
        return 2;
    if (d.m_ActuallyLightmapped != 0)
        return d.m_Lightmapping == 1 ? 1 : 2;
    return 0;
}

ActiveLight MakeActiveLight(const Light& source)
{
    ActiveLight a{};
    // Takes the reference that ActiveLights::Release drops, so the returned record must go into
    // the list exactly once. Copies of the record share that single reference.
    a.light = source.AcquireLightData();
    const SharedLightData& d = *a.light;
    a.shadowCasterEntry = nullptr;
    a.lightmapKind = LightmapKind(d);
    a.cullingMask = d.m_CullingMask;
    a.hasCookie = d.m_HasCookie;
    a.renderMode = d.m_RenderMode;
    a.type = d.m_Type;
    a.luminance = Luminance(d);
    a.fade = 1.0f;
    return a;
}

void SetupDirectionalActiveLight(const Light& light, ActiveLights& out)
{
    ActiveLight a = MakeActiveLight(light);
    const float inf = std::numeric_limits<float>::infinity();
    a.castsVisibleShadows = 1;
    a.onScreen = 1;
    // Infinite extents let the light reach everything, wherever it stands.
    a.bounds = AABB(Vector3f(0, 0, 0), Vector3f(inf, inf, inf));
    a.screenRect = Rectf(0, 0, 1, 1);
    a.offScreen = 0;
    out.lights.push_back(a);
}

void SpotFrustumPoints(const SharedLightData& d, Vector3f points[5])
{
    const Vector3f position = d.m_LocalToWorld.GetPosition();
    const Vector3f right = d.m_LocalToWorld.GetAxisX();
    const Vector3f up = d.m_LocalToWorld.GetAxisY();
    const Vector3f forward = d.m_LocalToWorld.GetAxisZ();
    // Half the width of the far square. With a range of 10 and a cotangent of 1 it is 10, so the
    // square is 20 wide.
    const float side = d.m_Range / d.m_SpotCotangent;
    const Vector3f end = position + forward * d.m_Range;
    points[0] = position;
    // The four corners go round the square in order; CalculateLightScreenRect relies on this when
    // it joins neighbours into faces.
    points[1] = end - right * side - up * side;
    points[2] = end + right * side - up * side;
    points[3] = end + right * side + up * side;
    points[4] = end - right * side + up * side;
}

// A point's distance is positive on the side the normal points to. The normal must have unit
// length for the result to be a true distance.
struct ViewPlane
{
    Vector3f normal;
    float distance;
    float Distance(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

void SetupLocalActiveLight(const Light& light, const Vector4f& sphere, bool onScreen, int32_t index, const Rectf& rect, float fade,
                           const ViewPlane& viewPlane, const LightCullParameters& camera, bool shadowsPossible, ActiveLights& out)
{
    ActiveLight a = MakeActiveLight(light);
    const SharedLightData& d = *a.light;
    const Vector3f position = d.m_LocalToWorld.GetPosition();
    a.onScreen = onScreen ? 1 : 0;
    a.offScreen = onScreen ? 0 : 1;
    a.screenRect = rect;
    a.fade = fade;
    a.lightIndex = index;
    a.positionAndRange = Vector4f(position.x, position.y, position.z, d.m_Range);
    const float r = sphere.w;
    // The plane passes through the camera, so this is the light's depth along the view direction,
    // and t - r is the nearest depth its sphere can reach.
    const float t = viewPlane.Distance(position);
    float w = t - r;
    if (d.m_Type == kLightPoint)
    {
        a.bounds = AABB(position, Vector3f(d.m_Range, d.m_Range, d.m_Range));
        // The radius is widened by 1.27 and the plane moved by a thousandth, so that a near miss
        // still counts as touching. With r = 10 and a near plane at 0.3, a light at depth 12 gives
        // -0.7 and intersects.
        a.intersectsNearPlane = t - 1.27f * r <= camera.nearClip * 1.001f ? 1 : 0;
        a.intersectsFarPlane = t + 1.27f * r >= camera.farClip * 0.999f ? 1 : 0;
    }
    else
    {
        Vector3f points[5];
        SpotFrustumPoints(d, points);
        // A spot's depth range and bounds come from its pyramid's five points, which fit far
        // closer than the sphere around its tip.
        float zmin = viewPlane.Distance(points[0]);
        float zmax = zmin;
        Vector3f lo = points[0];
        Vector3f hi = points[0];
        for (int i = 1; i < 5; ++i)
        {
            const float z = viewPlane.Distance(points[i]);
            zmin = std::min(zmin, z);
            zmax = std::max(zmax, z);
            lo = Min(lo, points[i]);
            hi = Max(hi, points[i]);
        }
        a.intersectsNearPlane = zmin <= camera.nearClip * 1.001f ? 1 : 0;
        a.intersectsFarPlane = zmax >= camera.farClip * 0.999f ? 1 : 0;
        // Both values are lower limits for the nearest depth, so the larger is the closer one. A
        // spot at depth 20 facing away with a radius of 14 gives max(6, 20) = 20.
        w = std::max(w, zmin);
        if (w > camera.farClip)
        {
            // The light starts beyond the far plane. Its record is still added, with an empty
            // rectangle, so the group's count stays in step with the list.
            a.onScreen = 0;
            a.screenRect = Rectf(0, 0, 0, 0);
        }
        a.bounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }
    // Tells whether shadows could be seen at this distance; the light's own shadow setting is not
    // looked at here.
    if (w < camera.shadowDistance)
    {
        a.castsVisibleShadows = shadowsPossible ? 1 : 0;
        if (shadowsPossible && camera.shadowFadeType == 1)
        {
            const Vector3f fadeCentre(camera.shadowFadeSphere.x, camera.shadowFadeSphere.y, camera.shadowFadeSphere.z);
            // Shadows cannot show when the light's sphere and the fade sphere do not meet: radii
            // of 10 and 50 are apart once the centres are more than 60 from each other.
            if (Magnitude(Vector3f(sphere.x, sphere.y, sphere.z) - fadeCentre) > r + camera.shadowFadeSphere.w)
                a.castsVisibleShadows = 0;
        }
        else if (shadowsPossible && camera.shadowCullData != nullptr && !IsInShadowRange(*camera.shadowCullData, a.bounds))
            a.castsVisibleShadows = 0;
    }
    else
        a.castsVisibleShadows = 0;
    // A light of kind 1 is needed on screen just for its shadows, so without visible ones it gets
    // an empty rectangle and is no longer on screen.
    if (a.lightmapKind == 1 && a.castsVisibleShadows == 0)
    {
        a.onScreen = 0;
        a.screenRect = Rectf(0, 0, 0, 0);
    }
    out.lights.push_back(a);
}

// Clips a convex polygon to the side of the plane where dot(n, p) + d >= 0.
int ClipPolygon(const Vector3f* in, int count, const ViewPlane& plane, Vector3f* out)
{
    // Walks the edges in order and returns the new corner count. A polygon wholly behind the plane
    // gives 0. Cutting a convex polygon adds at most one corner, so out needs room for count + 1.
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = in[i];
        const Vector3f& b = in[(i + 1) % count];
        const float da = plane.Distance(a);
        const float db = plane.Distance(b);
        // A corner exactly on the plane counts as inside.
        if (da >= 0.0f)
            out[n++] = a;
        // The edge crosses the plane, so the crossing point is added. With da = 3 and db = -1 it
        // lies 3 / 4 of the way from a to b. The signs differ, so the divisor is not zero.
        if ((da >= 0.0f) != (db >= 0.0f))
            out[n++] = a + (b - a) * (da / (da - db));
    }
    return n;
}
}

void ActiveLights::Release()
{
    // Drops the one reference each record took in MakeActiveLight. This has to come before the
    // clear, which would lose the pointers.
    for (size_t i = 0; i < lights.size(); ++i)
        lights[i].light->Release();
    lights.clear();
    hasMainLight = 0;
    directionalCount = onScreenSpotCount = onScreenPointCount = offScreenSpotCount = offScreenPointCount = 0;
    hasDirectionalShadows = 0;
}

bool IsLightActiveForMask(const Light& light, uint32_t cullingMask)
{
    const SharedLightData& d = light.GetLightData();
    if (d.m_Type == kLightArea)
        return false;
    // A lightmapped light stays active only when m_Lightmapping is 1; other lightmapped lights are
    // left out here.
    if (d.m_ActuallyLightmapped != 0 && d.m_Lightmapping != 1)
        return false;
    if ((d.m_CullingMask & cullingMask) == 0)
        return false;
    // Written so that a NaN intensity lights nothing.
    if (!(d.m_Intensity >= 0.001f))
        return false;
    if (d.m_Type == kLightPoint)
        return d.m_Range >= 1e-8f;
    if (d.m_Type == kLightSpot)
        return !(d.m_Range < 0.001f || d.m_SpotAngle < 0.001f);
    // Directional lights have no range or angle to check.
    return true;
}

int FindBrightestLightIndex(Light* const* lights, int count)
{
    int best = -1;
    // Below any score a black light can have, so a light of luminance 0 can still be chosen. Equal
    // scores keep the earlier light, and -1 comes back when no light qualifies.
    float bestScore = -1.0f;
    for (int i = 0; i < count; ++i)
    {
        const SharedLightData& d = lights[i]->GetLightData();
        if (d.m_RenderMode == kLightRenderModeNotImportant)
            continue;
        float score = Luminance(d);
        if (d.m_Shadows.m_Type != 0)
            score *= 16.0f;
        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

Light* FindBrightestDirectionalLight(bool onlyActiveLights)
{
    LightManager* manager = GetLightManager();
    if (manager == nullptr)
        return nullptr;
    std::vector<Light*> lights;
    for (Light& light : *manager)
    {
        if (light.GetType() != kLightDirectional)
            continue;
        // The full mask lets any light with at least one layer bit through, since no camera is
        // involved here.
        if (onlyActiveLights && !IsLightActiveForMask(light, 0xFFFFFFFFu))
            continue;
        lights.push_back(&light);
    }
    const int index = FindBrightestLightIndex(lights.data(), static_cast<int>(lights.size()));
    return index >= 0 ? lights[static_cast<size_t>(index)] : nullptr;
}

float CalculateFrustumOutsideDistance(const Vector4f* planes, int planeCount, const Vector3f& p)
{
    // Returns 0 for a point inside all planes, otherwise the smallest distance among the planes it
    // is outside of: signed distances of -3, -5 and 2 give 3. The planes must face inwards and
    // have unit normals, because the result is compared with a radius.
    float result = 0.0f;
    bool outside = false;
    for (int i = 0; i < planeCount; ++i)
    {
        const float d = planes[i].x * p.x + planes[i].y * p.y + planes[i].z * p.z + planes[i].w;
        if (d < 0.0f)
        {
            // The flag marks the first plane found outside; without it the starting 0 would win
            // every min.
            result = outside ? std::min(result, -d) : -d;
            outside = true;
        }
    }
    return result;
}

bool CalculateLightScreenRect(const LightCullParameters& camera, const SharedLightData& light, Rectf& rect)
{
    // Builds the light's box or pyramid as faces, cuts them at the near plane, projects what is
    // left and takes the extremes. Cutting first matters, because a point behind the camera would
    // project to the wrong side. Six faces of four corners hold either shape.
    Vector3f faces[6][4];
    int faceSizes[6];
    int faceCount = 0;
    const Vector3f p = light.m_LocalToWorld.GetPosition();
    const float range = light.m_Range;
    if (light.m_Type == kLightPoint)
    {
        Vector3f c[8];
        AABB(p, Vector3f(range, range, range)).GetVertices(c);
        // Corners x fastest, then y, then z.
        const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        // The corner lists go round each face's edge, since ClipPolygon treats neighbours in the
        // list as joined.
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                faces[f][k] = c[quads[f][k]];
            faceSizes[f] = 4;
        }
        faceCount = 6;
    }
    else
    {
        Vector3f s[5];
        SpotFrustumPoints(light, s);
        for (int k = 0; k < 4; ++k)
            faces[0][k] = s[k + 1];
        faceSizes[0] = 4;
        // The four sides are triangles from the tip to two neighbouring far corners; the modulo
        // joins the last corner to the first.
        for (int k = 0; k < 4; ++k)
        {
            faces[k + 1][0] = s[0];
            faces[k + 1][1] = s[1 + k];
            faces[k + 1][2] = s[1 + (k + 1) % 4];
            faceSizes[k + 1] = 3;
        }
        faceCount = 5;
    }

    const float eye = Dot(camera.viewDirection, camera.cameraPosition) + camera.nearClip;
    // The cut lies slightly beyond the near plane, by an amount that grows with the numbers
    // involved. With the camera at the origin, a near plane at 0.3 and a range of 9.7, the shift
    // is 0.001.
    const ViewPlane clip{camera.viewDirection, -eye - 0.0001f * (range + std::fabs(eye))};
    float minX = std::numeric_limits<float>::infinity(), minY = minX;
    float maxX = -minX, maxY = -minX;
    for (int f = 0; f < faceCount; ++f)
    {
        // A face of four corners has at most five after one cut, so eight are enough.
        Vector3f clipped[8];
        const int n = ClipPolygon(faces[f], faceSizes[f], clip, clipped);
        for (int i = 0; i < n; ++i)
        {
            const Matrix4x4f& m = camera.worldToClip;
            const Vector3f& v = clipped[i];
            const float x = m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z + m.Get(0, 3);
            const float y = m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z + m.Get(1, 3);
            const float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
            // A w close to zero would blow up the division, so such a point is put at the centre.
            const float sx = std::fabs(w) <= 1e-7f ? 0.0f : x / w;
            const float sy = std::fabs(w) <= 1e-7f ? 0.0f : y / w;
            minX = std::min(minX, sx);
            maxX = std::max(maxX, sx);
            minY = std::min(minY, sy);
            maxY = std::max(maxY, sy);
        }
    }
    // Maps clip space -1..1 to 0..1 without clamping: x from -3 to 1 gives a left edge of -1 and a
    // width of 2.
    rect = Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
    // False when nothing lies beyond the near plane: the extremes are then still infinite, and the
    // rectangle must not be used.
    return maxX > minX || maxY > minY;
}

void CullLights(const LightCullParameters& camera, ActiveLights& out, const JobFence& dependency)
{
    // Gives back the references of the previous run, so the same list can be filled again for the
    // next camera.
    out.Release();
    LightManager* manager = GetLightManager();
    if (manager == nullptr || manager->IsEmpty())
        return;

    std::vector<Light*> directional;
    std::vector<Light*> local;
    std::vector<const SharedLightData*> localData;
    std::vector<Vector4f> spheres;
    std::vector<int32_t> shadowFlags;
    for (Light& light : *manager)
    {
        if (!IsLightActiveForMask(light, camera.cullingMask))
            continue;
        const SharedLightData& d = light.GetLightData();
        if (d.m_Type == kLightDirectional)
            directional.push_back(&light);
        else if (d.m_Type == kLightSpot || d.m_Type == kLightPoint)
        {
            const Vector3f p = d.m_LocalToWorld.GetPosition();
            // A spot's sphere is centred on its tip, so the range is stretched by the secant to
            // reach the rim of the cone and not just its middle.
            spheres.push_back(Vector4f(p.x, p.y, p.z, d.m_Type == kLightSpot ? d.m_Range * d.m_SpotSecant : d.m_Range));
            local.push_back(&light);
            // Borrowed pointers without a reference, so the records must stay in place until the
            // function ends. The local arrays share one index.
            localData.push_back(&d);
            shadowFlags.push_back(d.m_Shadows.m_Type != 0 ? 1 : 0);
        }
        else
            ErrorStringObject("Unsupported light type", d.m_OwnerInstanceID);
    }

    out.lights.reserve(directional.size() + local.size());
    const int main = FindBrightestLightIndex(directional.data(), static_cast<int>(directional.size()));
    // The main light goes in first, so with hasMainLight set it is the list's first entry.
    if (main >= 0)
        SetupDirectionalActiveLight(*directional[static_cast<size_t>(main)], out);
    for (size_t i = 0; i < directional.size(); ++i)
    {
        if (static_cast<int>(i) != main)
            SetupDirectionalActiveLight(*directional[i], out);
    }
    out.hasMainLight = main >= 0 ? 1 : 0;
    out.directionalCount = static_cast<int32_t>(directional.size());
    for (Light* light : directional)
    {
        if (light->GetLightData().m_Shadows.m_Type != 0)
            out.hasDirectionalShadows = 1;
    }

    const size_t n = spheres.size();
    // Sized for the worst case, in which every sphere lands in the same list.
    std::vector<int32_t> visible(n), offScreen(n);
    std::vector<float> fades(n);
    std::vector<LightScreenRect> rects(n);
    if (n != 0)
    {
        LightCullingJobData* job = new LightCullingJobData();
        job->camera = &camera;
        job->spheres = spheres.data();
        job->lights = localData.data();
        job->rects = rects.data();
        job->visible = visible.data();
        job->offScreen = offScreen.data();
        job->fades = fades.data();
        job->blockCount = SplitJobBlocks(job->blocks, n, 16);
        job->visibleOut = &visible;
        job->offScreenOut = &offScreen;
        job->fadesOut = &fades;
        JobFence fence;
        ScheduleJobForEachWithDependency(fence, &LightCullingJobFunc, job, job->blockCount, dependency, &LightCullingCombineFunc);
        // The job reads the camera and writes to local vectors, so it must end before they are
        // used or go out of scope. Afterwards the vectors have their packed sizes.
        SyncJobFence(fence);
    }
    else
    {
        visible.clear();
        offScreen.clear();
        fades.clear();
    }

    // Passes through the camera position, so distances to it are view depths.
    const ViewPlane viewPlane{camera.viewDirection, -Dot(camera.viewDirection, camera.cameraPosition)};
    const bool shadowsPossible = camera.shadowDistance > camera.nearClip;
    // Copied so that visible lights without a rectangle can be appended.
    std::vector<int32_t> offIndices(offScreen);
    std::vector<float> offFades(fades);
    // One pass per type keeps spots and points in separate runs, so a reader can find each group
    // from the counts alone.
    const int types[2] = {kLightSpot, kLightPoint};
    int32_t* onCounts[2] = {&out.onScreenSpotCount, &out.onScreenPointCount};
    for (int k = 0; k < 2; ++k)
    {
        const size_t before = out.lights.size();
        for (int32_t i : visible)
        {
            if (localData[static_cast<size_t>(i)]->m_Type != types[k])
                continue;
            const LightScreenRect& r = rects[static_cast<size_t>(i)];
            if (r.onScreen != 0)
            {
                // A light whose rectangle is thinner than this in either direction is dropped
                // altogether; it does not go to the off-screen group.
                if (r.rect.width > 0.00001f && r.rect.height > 0.00001f)
                    SetupLocalActiveLight(*local[static_cast<size_t>(i)], spheres[static_cast<size_t>(i)], true, i, r.rect, 1.0f, viewPlane,
                                          camera, shadowsPossible, out);
            }
            else
            {
                offIndices.push_back(i);
                // Its sphere still touches the frustum, so it keeps full strength.
                offFades.push_back(1.0f);
            }
        }
        *onCounts[k] = static_cast<int32_t>(out.lights.size() - before);
    }
    int32_t* offCounts[2] = {&out.offScreenSpotCount, &out.offScreenPointCount};
    for (int k = 0; k < 2; ++k)
    {
        const size_t before = out.lights.size();
        for (size_t j = 0; j < offIndices.size(); ++j)
        {
            // The fade belongs to position j in the off-screen list, while the light's data and
            // sphere are found by its index i.
            const size_t i = static_cast<size_t>(offIndices[j]);
            if (localData[i]->m_Type != types[k])
                continue;
            SetupLocalActiveLight(*local[i], spheres[i], false, offIndices[j], Rectf(0, 0, 0, 0), offFades[j], viewPlane, camera,
                                  shadowsPossible, out);
        }
        *offCounts[k] = static_cast<int32_t>(out.lights.size() - before);
    }
}
