/*
 * Fits a directional light's shadow cascades to the camera, sorts casters into them and produces
 * the matrices and values shaders read. FitShadowCascades must come first: it fills each cascade's
 * light transform, projection, split range and sphere in the shared job header.
 * CullShadowCastersPerCascade then uses these to give each caster a bit mask, and
 * PlaceShadowCascadesInTiles maps the matrices into the atlas grid. The enabled flag steers the
 * later steps past cascades that could not be fitted. Separate helpers compute the shadow fade
 * sphere and fade ramp from the camera.
 */
#include "Runtime/Lighting/ShadowCascades.h"

#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/ShadowSupport.h"
#include "Runtime/Lighting/SharedLightData.h"

namespace
{
Vector3f CameraViewDirection(const Camera& camera)
{
    // A camera looks along its negative Z axis, so the axis is negated as well as normalized. A
    // degenerate matrix gives the zero vector instead of a division by almost nothing.
    const Vector3f back = camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(back);
    return length <= 1e-5f ? Vector3f(0.0f, 0.0f, 0.0f) : -back / length;
}

// An untouched box still has its inverted infinite start values; finding them on one whole side is
// enough to call it empty.
bool IsEmptyBox(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) || (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

Vector3f CascadeTransformWithDivide(const Matrix4x4f& m, const Vector3f& p)
{
    // The bottom matrix row gives w for the perspective divide. A w near zero has no finite
    // result, so the origin is returned instead of infinities.
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return m.MultiplyPoint3(p) / w;
}

// Leaves a valid identity transform and a small orthographic projection behind, so that the fields
// hold usable numbers although the cascade is switched off.
void ResetCascade(ShadowCascadeInfo& cascade)
{
    cascade.lightToWorld.SetIdentity();
    cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    cascade.enabled = false;
}

// Starts inverted, so the first value sets both ends; adding 3 and -1 gives centre 1 and size 4.
// Centre and size mean nothing until a value has been added.
struct AxisRange
{
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    void Add(float v)
    {
        lo = std::fmin(lo, v);
        hi = std::fmax(hi, v);
    }
    float Centre() const { return (lo + hi) * 0.5f; }
    float Size() const { return hi - lo; }
};

// The planes of cascade k's slice that bound its casters (none with one cascade).
int BuildCascadeCasterPlanes(const ShadowMapJobHeader& h, int k, int count, ShadowCasterPlanes& out)
{
    out.count = 0;
    if (count == 1)
        return 0;
    const ShadowCullData& c = h.camera;
    const ShadowCascadeInfo& cascade = h.cascades[k];
    // Works on a copy, because the shadow planes in the header are shared by all cascades.
    Plane planes[6];
    for (int i = 0; i < 6; ++i)
        planes[i] = c.shadowPlanes[i];
    planes[4].distance += cascade.splitNear - c.nearClip;
    // Pulls the far plane from the shadow distance back to the end of this slice: with a distance
    // of 100 and splitFar 25, its distance term changes by -75.
    planes[5].distance += cascade.splitFar - c.shadowDistance;
    // The four side planes are always selected, the near plane only for the first cascade and the
    // far plane only for the last.
    const uint8_t selection[6] = {1, 1, 1, 1, static_cast<uint8_t>(k == 0 ? 1 : 0), static_cast<uint8_t>(k == count - 1 ? 1 : 0)};
    // Orthographic cameras never get more than one cascade.
    return CalculateShadowCasterCullingPlanes(false, planes, c.clipToWorld, c.cameraPosition, kLightDirectional, h.direction, out, selection,
                                              cascade.splitNear / c.nearClip, cascade.splitFar / c.farClip);
}
}

float GetShadowSphereOffsetRatio(const Camera& camera)
{
    if (camera.GetOrthographic())
        return 0.4f;
    // The ratio falls in a line from 0.4 at a field of view of 0 to 0 at 180 degrees: 60 degrees
    // gives 0.4 * 2/3, about 0.267. The tests below clamp angles outside that range.
    const float x = 1.0f - camera.GetFov() / 180.0f;
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 0.4f;
    return 0.4f * x;
}

int GetShadowFadeSphere(const Camera& camera, Vector3f& centre, float& distance)
{
    const QualitySetting* level = GetCurrentShadowQualityLevel();
    // Only projection setting 1 uses a sphere. On this exit centre and distance are untouched, so
    // the caller must have set its own values before.
    if (level == nullptr || level->shadowProjection != 1)
        return 0;
    const float r = GetShadowSphereOffsetRatio(camera);
    const float d = camera.GetShadowDistance();
    // The sphere is pushed forward by r * d and has radius (1 - r) * d, so along the view it ends
    // exactly at d. With d = 100 and r = 0.267 the centre lies 26.7 ahead and the radius is 73.3.
    centre = camera.GetPosition() + CameraViewDirection(camera) * (r * d);
    distance = (1.0f - r) * d;
    return 1;
}

void GetShadowFadeCenterAndType(const Camera& camera, Vector4f& centreAndType, float& distance, float& fadeDistance)
{
    // These defaults must be in place before GetShadowFadeSphere, which changes them only when it
    // returns 1.
    distance = fadeDistance = camera.GetShadowDistance();
    Vector3f centre = camera.GetPosition();
    const int type = GetShadowFadeSphere(camera, centre, fadeDistance);
    centreAndType = Vector4f(centre.x, centre.y, centre.z, static_cast<float>(type));
}

void CalculateLightShadowFade(const Camera& camera, Vector4f& out, float strength, float distance, float fadeDistance)
{
    if (fadeDistance > 0.0f)
    {
        // Fading covers the last fifth of the shadow distance. z and w form a ramp t * z + w that
        // is 0 at g and 1 at fadeDistance: with both distances 100, g = 80, z = 0.05 and w = -4,
        // so t = 90 gives 0.5. With no fade distance the ramp is a constant 1, which avoids
        // dividing by zero.
        const float g = fadeDistance - 0.2f * distance;
        out.x = 1.0f - strength;
        out.y = camera.GetFar() / distance;
        out.z = 1.0f / (fadeDistance - g);
        out.w = -g * out.z;
    }
    else
        out = Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
}

void FitShadowCascades(ShadowMapJobHeader& h)
{
    const ShadowCullData& c = h.camera;
    // The projection setting picks the fit: 1 bounds each slice with a sphere, 0 clips it to the
    // receivers, and other values take the slice's corners as they are.
    const bool stable = h.shadowProjection == 1;
    const bool close = h.shadowProjection == 0;
    const Vector3f x = h.lightMatrix.GetAxisX();
    const Vector3f y = h.lightMatrix.GetAxisY();
    const Vector3f z = h.lightMatrix.GetAxisZ();
    const float nearClip = c.nearClip;
    const float farClip = c.farClip;
    const float d = c.shadowDistance;
    const int count = h.cascadeCount;
    h.tileWidth = h.width / h.gridColumns;
    h.tileHeight = h.height / h.gridRows;
    const float tileWidth = static_cast<float>(h.tileWidth);
    const float tileHeight = static_cast<float>(h.tileHeight);
    Matrix4x4f inverseProjection;
    Matrix4x4f::InvertGeneral(h.cameraProjection, inverseProjection);
    // The stable fit builds its corners in camera space, so that turning the camera cannot change
    // the sphere's size; the other fits work in world space from the start.
    const Matrix4x4f& toCorners = stable ? inverseProjection : c.clipToWorld;
    dynamic_array<Vector3f> clipped(kMemTempJobAlloc);

    int k = 0;
    for (int row = 0; row < h.gridRows; ++row)
    {
        for (int column = 0; column < h.gridColumns; ++column, ++k)
        {
            // The grid can have more cells than there are cascades; k still counts every cell, row
            // by row, in the order PlaceShadowCascadesInTiles repeats.
            if (k >= count || k >= kMaxShadowCascades)
                continue;
            ShadowCascadeInfo& cascade = h.cascades[k];
            cascade.shadowMatrix.SetIdentity();
            cascade.sphereCenter = Vector3f(0.0f, 0.0f, 0.0f);
            // Outside the stable fit the sphere stays at the origin with this radius, and its
            // square, 1e18, is what reaches splitSpheres.
            cascade.sphereRadius = -1e9f;
            // With no casters there is nothing to fit, and the infinite bounds would spoil the
            // arithmetic below.
            if (IsEmptyBox(h.casterBounds))
            {
                ResetCascade(cascade);
                continue;
            }

            float rangeFactor = 1.0f;
            if (stable)
            {
                const Vector4f clipCorner(1.0f, 1.0f, 1.0f, 1.0f);
                const float w = inverseProjection[3] + inverseProjection[7] + inverseProjection[11] + inverseProjection[15];
                if (std::fabs(w) > 1e-7f)
                {
                    const Vector3f v = inverseProjection.MultiplyPoint3(Vector3f(clipCorner.x, clipCorner.y, clipCorner.z)) / w;
                    const float a = Magnitude(v) / farClip;
                    const float r = h.sphereOffsetRatio;
                    // Finds the depth at which the ray to a far corner leaves the fade sphere, as
                    // a fraction of d. A point at depth t is a * t from the camera, and (a * t)^2
                    // - 2 * r * t + r^2 = (1 - r)^2 is solved for the larger t. At a = 1 this
                    // gives 1; at a = 1.25 and r = 0.25 about 0.748, so with d = 100 the cascades
                    // end at depth 74.8.
                    rangeFactor = (r + std::sqrt(r * r + a * a * ((1.0f - r) * (1.0f - r) - r * r))) / (a * a);
                }
            }
            // The part of the near-to-far range that receives shadows: near 1, far 1001 and d *
            // rangeFactor = 101 give 0.1.
            const float f = (d * rangeFactor - nearClip) / (farClip - nearClip);
            // Written as a negated comparison so that NaN, as from equal clip planes, is skipped
            // along with tiny and negative ranges.
            if (!(f > 1e-5f))
                continue;

            Vector3f frustum[8];
            // Near corners come first and far corners second, in the same order, so i and i + 4
            // are the two ends of one frustum edge.
            static const Vector3f kClip[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
            for (int i = 0; i < 8; ++i)
                frustum[i] = CascadeTransformWithDivide(toCorners, kClip[i]);
            // splitFractions needs one more entry than there are cascades. With f = 0.1, near 1,
            // far 1001 and fractions 0 and 0.25, the first slice runs from depth 1 to 26.
            const float from = f * h.splitFractions[k];
            const float to = f * h.splitFractions[k + 1];
            cascade.splitNear = nearClip + (farClip - nearClip) * from;
            cascade.splitFar = nearClip + (farClip - nearClip) * to;
            Vector3f slice[8];
            GetFrustumSlice(frustum, from, to, slice);

            if (close)
            {
                ClipFrustumToBoxAndExtrude(slice, z, h.receiverBounds, clipped);
                // An empty result means that the slice holds no receiver, so this cascade is
                // switched off while the others go on.
                if (clipped.empty())
                {
                    ResetCascade(cascade);
                    continue;
                }
            }

            const Vector3f m = h.casterBounds.m_Min;
            const Vector3f M = h.casterBounds.m_Max;
            const float half = Magnitude(M - m) * 0.5f;
            // Half the diagonal reaches every corner of the caster box from its centre, so
            // stepping back 1.2 times that puts all casters ahead of the origin: half = 10 gives
            // an origin 12 behind and at least 2 of room. This origin is only a reference point
            // for the measurements below and is replaced later.
            Vector3f origin = (m + M) * 0.5f - z * (half * 1.2f);
            cascade.lightToWorld.SetPositionAndBasis(origin, x, y, z);

            // Depth covers casters and receivers together, while width and height further down
            // follow the camera's slice only.
            MinMaxAABB depthBox(Min(m, h.receiverBounds.m_Min), Max(M, h.receiverBounds.m_Max));
            Vector3f depthCorners[8];
            depthBox.GetVertices(depthCorners);
            AxisRange depth;
            for (const Vector3f& p : depthCorners)
                depth.Add(Dot(p - origin, z));
            const float mid = depth.Centre();
            const float halfDepth = depth.Size() * 0.5f;

            AxisRange xr, yr;
            float width = 0.0f, height = 0.0f;
            if (stable)
            {
                Vector3f centre;
                float radius = 0.0f;
                CalculateFrustumSliceBoundingSphere(slice, centre, radius);
                // The centre is still in camera space here, so its absolute z is a view depth. The
                // split may end further out than the slice, since the sphere bulges past it, but
                // not beyond the shadow distance.
                cascade.splitFar = std::fmin(d, std::fabs(centre.z) + radius);
                const Vector3f world = h.cameraToWorld.MultiplyPoint3(centre);
                cascade.sphereCenter = world;
                cascade.sphereRadius = radius;
                const float sx = Dot(world - origin, x);
                const float sy = Dot(world - origin, y);
                xr.lo = sx - radius;
                xr.hi = sx + radius;
                yr.lo = sy - radius;
                yr.hi = sy + radius;
                // Taking the size from the radius rather than from projected corners keeps the
                // texel size the same when the camera or the light turns.
                width = height = 2.0f * radius;
            }
            else
            {
                const Vector3f* points = close ? clipped.data() : slice;
                const size_t n = close ? clipped.size() : 8;
                for (size_t i = 0; i < n; ++i)
                {
                    xr.Add(Dot(points[i] - origin, x));
                    yr.Add(Dot(points[i] - origin, y));
                }
                width = xr.Size();
                height = yr.Size();
            }
            if (count > 1)
            {
                // Several cascades get a margin of ten texels, five on each side: a width of 100
                // over 1000 texels becomes 101. The texel size is computed afterwards and includes
                // it.
                width += width / tileWidth * 10.0f;
                height += height / tileHeight * 10.0f;
            }
            cascade.texelWidth = width / tileWidth;
            cascade.texelHeight = height / tileHeight;

            // The cascade's origin moves in whole texels, so a stable cascade does not shimmer.
            const Vector3f centre = origin + x * xr.Centre() + y * yr.Centre() + z * mid;
            // The remainder is taken in double because world coordinates can be large beside a
            // texel: at 10.37 with texels of 0.25 it is 0.12, and the centre moves to 10.25. Depth
            // is not snapped.
            const double u = std::fmod(static_cast<double>(Dot(centre, x)), static_cast<double>(cascade.texelWidth));
            const double v = std::fmod(static_cast<double>(Dot(centre, y)), static_cast<double>(cascade.texelHeight));
            origin = centre - x * static_cast<float>(u) - y * static_cast<float>(v) - z * (halfDepth * 1.1f);
            cascade.lightToWorld.SetPositionAndBasis(origin, x, y, z);

            // The origin lies 1.1 half depths before the centre, so the contents run from 0.1 to
            // 2.1 half depths. With halfDepth = 50 that is 5 to 105, between a near plane at 5 and
            // a far plane at 110. A positive offset moves the near plane towards the light, even
            // below zero, which an orthographic projection allows.
            cascade.orthoNear = halfDepth * 0.1f - std::fmax(h.shadowNearPlaneOffset, 0.0f);
            cascade.orthoFar = halfDepth * 2.2f;
            cascade.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, cascade.orthoNear, cascade.orthoFar);
            // The view matrix looks down negative Z, so the Z axis is flipped in a copy before
            // inverting; lightToWorld itself keeps the light's direction.
            Matrix4x4f lookingDown = cascade.lightToWorld;
            lookingDown.Get(0, 2) = -z.x;
            lookingDown.Get(1, 2) = -z.y;
            lookingDown.Get(2, 2) = -z.z;
            Matrix4x4f::InvertGeneral(lookingDown, cascade.worldToLight);
            // The products apply from right to left: world to light, then projection, then the
            // texture scale and offset.
            cascade.viewProjection = cascade.projection;
            cascade.viewProjection *= cascade.worldToLight;
            cascade.shadowMatrix = GetShadowTextureScaleOffset();
            cascade.shadowMatrix *= cascade.viewProjection;
            cascade.enabled = true;
            // The header arrays get their own copies, which the tile step later changes while
            // cascade.shadowMatrix stays as fitted. The sphere's w holds the squared radius.
            h.shadowMatrices[k] = cascade.shadowMatrix;
            h.splitSpheres[k] = Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z, cascade.sphereRadius * cascade.sphereRadius);
            ++h.cascadeCounter;
        }
    }
}

void CullShadowCastersPerCascade(ShadowMapJobHeader& h)
{
    const int n = h.cascadeCount;
    const bool stable = h.shadowProjection == 1;
    // A single cascade in this mode needs no sorting, and the casters keep the masks they already
    // have.
    if (n == 1 && h.shadowProjection == 0)
        return;
    const Vector3f x = h.lightMatrix.GetAxisX();
    const Vector3f y = h.lightMatrix.GetAxisY();
    ShadowCasterPlanes planes[kMaxShadowCascades];
    float centreX[kMaxShadowCascades] = {}, centreY[kMaxShadowCascades] = {};
    for (int k = 0; k < n && k < kMaxShadowCascades; ++k)
    {
        const ShadowCascadeInfo& cascade = h.cascades[k];
        if (!cascade.enabled)
            continue;
        if (stable)
        {
            // Only the two axes across the light are used. Leaving out depth makes the test a
            // cylinder along the light, so a caster far towards the light still counts.
            centreX[k] = Dot(cascade.sphereCenter, x);
            centreY[k] = Dot(cascade.sphereCenter, y);
        }
        BuildCascadeCasterPlanes(h, k, n, planes[k]);
    }
    for (ShadowCasterData& caster : h.casters)
    {
        // Begins with all cascades set, binary 111 for three, and removes bits. Disabled cascades
        // are skipped, so their bits stay set.
        int32_t mask = (1 << n) - 1;
        const AABB& box = *caster.worldBounds;
        for (int k = 0; k < n && k < kMaxShadowCascades; ++k)
        {
            const ShadowCascadeInfo& cascade = h.cascades[k];
            if (!cascade.enabled)
                continue;
            if (stable)
            {
                const float dx = Dot(box.m_Center, x) - centreX[k];
                const float dy = Dot(box.m_Center, y) - centreY[k];
                // Treats the box as a sphere around its centre. With a half diagonal of 2 and a
                // radius of 10 the reach is 12; offsets of 9 and 9 give 162 > 144, and the bit is
                // cleared.
                const float reach = Magnitude(box.m_Extent) + cascade.sphereRadius;
                if (dx * dx + dy * dy > reach * reach)
                    mask &= ~(1 << k);
            }
            // The plane test runs only for bits still set, and not for a single cascade, which has
            // no planes.
            if (n > 1 && (mask & (1 << k)) != 0 && !IntersectAABBPlanes(box, planes[k].planes, planes[k].count))
                mask &= ~(1 << k);
        }
        caster.mask = mask;
    }
}

void PlaceShadowCascadesInTiles(ShadowMapJobHeader& h)
{
    const int n = h.cascadeCount;
    int k = 0;
    for (int row = 0; row < h.gridRows; ++row)
    {
        for (int column = 0; column < h.gridColumns; ++column, ++k)
        {
            if (k >= n || k >= kMaxShadowCascades)
                continue;
            if (!h.cascades[k].enabled)
            {
                h.shadowMatrices[k].SetIdentity();
                continue;
            }
            // Shrinks the matrix's output to one cell and shifts it there. In a 2 by 2 grid,
            // cascade 3 gets scale 0.5 and offset 0.5 on both axes, so (0.4, 0.6) lands at (0.7,
            // 0.8). The matrices are changed in place, so this must run once per fit.
            Matrix4x4f tile;
            tile.SetIdentity();
            tile.Get(0, 0) = 1.0f / static_cast<float>(h.gridColumns);
            tile.Get(1, 1) = 1.0f / static_cast<float>(h.gridRows);
            tile.Get(0, 3) = static_cast<float>(column) / static_cast<float>(h.gridColumns);
            tile.Get(1, 3) = static_cast<float>(row) / static_cast<float>(h.gridRows);
            tile *= h.shadowMatrices[k];
            h.shadowMatrices[k] = tile;
        }
    }
    int lowest = kMaxShadowCascades - 1;
    for (int i = 0; i < n && i < kMaxShadowCascades; ++i)
    {
        if (h.cascades[i].enabled)
        {
            lowest = i;
            break;
        }
    }
    // Copied by value, since the loop below writes to the same array. Unused entries take the
    // first enabled cascade's matrix, because SetCascadedShadowShaderParams reads all four
    // whatever the count.
    const Matrix4x4f fill = h.shadowMatrices[lowest];
    for (int i = 0; i < kMaxShadowCascades; ++i)
        if (i >= n || !h.cascades[i].enabled)
            h.shadowMatrices[i] = fill;
}

void SetCascadedShadowShaderParams(GfxDevice& device, const Matrix4x4f shadowMatrices[4], int cascadeCount, const float splitDistances[5],
                                   const Vector4f splitSpheres[4], ShaderKeywordSet& keywords)
{
    struct Indices
    {
        int matrices[3] = {-1, -1, -1};
        int splitsNear = -1, splitsFar = -1, spheres[4] = {-1, -1, -1, -1}, radii = -1, scales = -1;
        Indices()
        {
            InitBuiltinParamNames();
            FindBuiltinMatrixParam("_World2Shadow1", &matrices[0]);
            FindBuiltinMatrixParam("_World2Shadow2", &matrices[1]);
            FindBuiltinMatrixParam("_World2Shadow3", &matrices[2]);
            FindBuiltinVectorParam("_LightSplitsNear", &splitsNear);
            FindBuiltinVectorParam("_LightSplitsFar", &splitsFar);
            FindBuiltinVectorParam("palvo_ShadowSplitSpheres0", &spheres[0]);
            FindBuiltinVectorParam("palvo_ShadowSplitSpheres1", &spheres[1]);
            FindBuiltinVectorParam("palvo_ShadowSplitSpheres2", &spheres[2]);
            FindBuiltinVectorParam("palvo_ShadowSplitSpheres3", &spheres[3]);
            FindBuiltinVectorParam("palvo_ShadowSplitSqRadii", &radii);
            FindBuiltinVectorParam("palvo_ShadowCascadeScales", &scales);
        }
    };
    // The names are looked up once, on the first call, and the indices are kept for the life of
    // the program.
    static const Indices ix;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 3; ++i)
        values.GetMatrix(ix.matrices[i]) = shadowMatrices[i + 1];
    // Five boundaries make four ranges: 1, 10, 30, 60, 100 give near values 1, 10, 30, 60 and far
    // values 10, 30, 60, 100.
    values.GetVector(ix.splitsNear) = Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]);
    values.GetVector(ix.splitsFar) = Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]);
    for (int i = 0; i < 4; ++i)
        values.GetVector(ix.spheres[i]) = splitSpheres[i];
    values.GetVector(ix.radii) = Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w);
    // Each scale compares a cascade with the first: column lengths of 0.1 and 0.025 give about 4.
    // The small addition keeps a zero matrix from causing a division by zero.
    const float first = Magnitude(shadowMatrices[0].GetAxisX()) + 1e-6f;
    float scales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 1; i < 4; ++i)
        scales[i] = first / (Magnitude(shadowMatrices[i].GetAxisX()) + 1e-6f);
    values.GetVector(ix.scales) = Vector4f(scales[0], scales[1], scales[2], scales[3]);
    // The keyword is set or cleared on every call, so a set reused from another light carries no
    // old state over.
    if (cascadeCount < 2)
        keywords.Enable(kKeywordShadowsSingleCascade);
    else
        keywords.Disable(kKeywordShadowsSingleCascade);
}
