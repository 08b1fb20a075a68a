/*
 * Turns a scene of parallelogram quads into the serialized blocks of each system and probe set.
 * Precompute first cuts the quads of all systems into clusters and output texels, then builds one
 * ray scene over all clusters, since a system can be lit and shadowed by any other. Only then does
 * it compute rows of weights: cluster to cluster, texel to cluster and probe to cluster, each an
 * analytic or sampled factor reduced by random visibility rays. Rows are stored as a list of row
 * starts plus a flat entry list, and name their targets by dependency number and index within that
 * system.
 */
#include "Platform/Radiosity/RadiosityPrecompute.h"

#include "Platform/Radiosity/RadiosityRays.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Radiosity
{
namespace
{
const float kPi = 3.14159265358979f;
// Weights below this are left out of the rows.
const float kSmallestWeight = 1e-6f;

Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
// A zero vector stays zero instead of dividing by zero; Precompute relies on this to recognise a
// quad without area.
Vec3 Normalize(const Vec3& a)
{
    const float l = Length(a);
    return l > 0.0f ? Scale(a, 1.0f / l) : Vec3{};
}

// A fixed sequence per pair of elements, so rows never depend on the order work is done in.
class Random
{
public:
    explicit Random(uint64_t seed) : m_State(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    float Next()
    {
        uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1) and
        // does not round up to 1.
        return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
    }

private:
    uint64_t m_State;
};

// The kind keeps the sequences of different uses apart when their index pairs coincide: 1 is
// cluster to cluster, 2 texel to cluster, 3 cluster environment, 4 texel environment and 5 probe
// to cluster. A new use needs its own kind.
uint64_t PairSeed(uint64_t a, uint64_t b, uint64_t kind)
{
    return (a * 0x100000001B3ull ^ b) * 31 + kind;
}

// One parallelogram piece of a quad. Corners run around the edge, so corners 1 and 3 are the
// neighbours of corner 0; PointOn and the form factors depend on that order, and the winding
// agrees with the normal.
struct Cluster
{
    Vec3 corners[4];
    Vec3 normal;
    Vec3 centre;
    float area;
    int system;
    uint32_t index;  // within its system
};

// The coordinates are 16 bits wide, which is why Precompute refuses larger outputs before it
// creates any texel.
struct Texel
{
    Vec3 position;
    Vec3 normal;
    uint16_t x, y;
};

// Adapts the clusters to RayScene, which takes them as a flat array of twelve floats each, four
// corners in order.
class RayCaster
{
public:
    // The flattened corners are a temporary that ends with this initialisation, so their pointer
    // is valid only while m_Scene is being constructed.
    explicit RayCaster(const std::vector<Cluster>& clusters) : m_Scene(Corners(clusters).data(), clusters.size()) {}

    // Whether the open segment from a to b meets a surface.
    bool Blocked(const Vec3& a, const Vec3& b)
    {
        // The direction is the whole segment, not a unit vector, so the limit is a fraction of its
        // length; staying just under 1 ends the ray before the surface at b.
        return Occluded(a, Sub(b, a), 1.0f - 1e-4f);
    }
    bool Occluded(const Vec3& origin, const Vec3& direction, float far)
    {
        const float o[3] = {origin.x, origin.y, origin.z};
        const float d[3] = {direction.x, direction.y, direction.z};
        return m_Scene.Occluded(o, d, far);
    }

private:
    static std::vector<float> Corners(const std::vector<Cluster>& clusters)
    {
        std::vector<float> corners;
        corners.reserve(clusters.size() * 12);
        for (const Cluster& c : clusters)
            for (const Vec3& v : c.corners)
                corners.insert(corners.end(), {v.x, v.y, v.z});
        return corners;
    }
    RayScene m_Scene;
};

// With u and v in [0, 1] this covers the whole parallelogram; 0.5 and 0.5 give its centre. Corner
// 2 is not needed, as it follows from the other three.
Vec3 PointOn(const Cluster& c, float u, float v)
{
    return Add(c.corners[0], Add(Scale(Sub(c.corners[1], c.corners[0]), u), Scale(Sub(c.corners[3], c.corners[0]), v)));
}

// The unoccluded share of rays from `from` (just off its surface) to random points of `to`.
float Visibility(RayCaster& rays, const Vec3& from, const Vec3& normal, const Cluster& to, int count, Random& random,
    const Cluster* fromCluster)
{
    // Without rays, everything counts as visible and the form factors stand unshadowed.
    // EnvironmentFractions does the reverse and reports zero.
    if (count <= 0)
        return 1.0f;
    int open = 0;
    for (int r = 0; r < count; ++r)
    {
        Vec3 start = from;
        // Given a source cluster, each ray starts at a new random point on it, so partial shadows
        // across the cluster average out. Texels pass null and keep their one fixed start.
        if (fromCluster != nullptr)
            start = PointOn(*fromCluster, random.Next(), random.Next());
        start = Add(start, Scale(normal, 1e-4f));
        // Both ends are lifted off their surfaces along the normals, so that neither the source
        // nor the target blocks its own ray.
        const Vec3 end = Add(PointOn(to, random.Next(), random.Next()), Scale(to.normal, 1e-4f));
        if (!rays.Blocked(start, end))
            ++open;
    }
    return static_cast<float>(open) / static_cast<float>(count);
}

float ClusterFormFactor(const Cluster& from, const Cluster& to)
{
    // Skips the sampling when each centre lies behind or in the plane of the other, as with two
    // clusters of one flat quad. If only one does, parts may still face each other, and the
    // per-sample tests decide.
    if (Dot(Sub(from.centre, to.centre), to.normal) <= 1e-6f && Dot(Sub(to.centre, from.centre), from.normal) <= 1e-6f)
        return 0.0f;
    return ParallelogramFormFactor(from.corners, to.corners, 4, 4);
}

float PointFormFactor(const Vec3& point, const Vec3& normal, const Cluster& to)
{
    // Clusters act from their front side only. The polygon integral discards the sign, so a point
    // behind the target has to be rejected here.
    if (Dot(Sub(point, to.corners[0]), to.normal) <= 1e-6f)
        return 0.0f;
    return PointToPolygonFormFactor(point, normal, to.corners, 4);
}

// The cosine-weighted share of each environment face that no surface hides.
void EnvironmentFractions(RayCaster& rays, const Vec3& point, const Vec3& normal, int count, Random& random, float out[6])
{
    for (int f = 0; f < kEnvironmentFaces; ++f)
        out[f] = 0.0f;
    if (count <= 0)
        return;
    // The helper axis must not be parallel to the normal or the cross product vanishes; normals
    // close to the x axis use y instead.
    const Vec3 helper = std::fabs(normal.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 t = Normalize(Cross(helper, normal));
    const Vec3 b = Cross(normal, t);
    const Vec3 start = Add(point, Scale(normal, 1e-4f));
    for (int r = 0; r < count; ++r)
    {
        const float u = random.Next(), v = random.Next();
        // Taking the square root of u for the radius makes the directions cosine-distributed, so
        // every ray carries the same weight. For u = 0.25 the radius is 0.5 and the height along
        // the normal 0.866.
        const float radius = std::sqrt(u), phi = 2.0f * kPi * v;
        const float lx = radius * std::cos(phi), ly = radius * std::sin(phi), lz = std::sqrt(std::max(0.0f, 1.0f - u));
        const Vec3 d = Add(Add(Scale(t, lx), Scale(b, ly)), Scale(normal, lz));
        if (rays.Occluded(start, d, std::numeric_limits<float>::infinity()))
            continue;
        const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
        // The largest component picks the face, in the order +x, -x, +y, -y, +z, -z; ties go to x,
        // then y. A direction of (0.1, -0.9, 0.4) lands on face 3.
        const int face = ax >= ay && ax >= az ? (d.x >= 0 ? 0 : 1) : ay >= az ? (d.y >= 0 ? 2 : 3) : (d.z >= 0 ? 4 : 5);
        // Blocked rays add nothing, so the six shares sum to the open part of the hemisphere,
        // about 1 when nothing is hidden.
        out[face] += 1.0f / static_cast<float>(count);
    }
}

// Copies a vector into kit memory, replacing what the array held. False means the allocation
// failed; an empty vector succeeds and leaves the array empty.
template<class T>
bool Fill(KitArray<T>& array, const std::vector<T>& values)
{
    if (!array.Resize(values.size()))
        return false;
    for (size_t i = 0; i < values.size(); ++i)
        array[i] = values[i];
    return true;
}
}  // namespace

float PointToPolygonFormFactor(const Vec3& point, const Vec3& normal, const Vec3* polygon, int count)
{
    // Clip to the half-space in front of the point, then the contour integral.
    Vec3 clipped[16];
    int n = 0;
    // Clipping emits at most two points per edge, so the limit of eight corners is what keeps the
    // sixteen slots of clipped from overflowing.
    if (count < 3 || count > 8)
        return 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const Vec3& a = polygon[i];
        const Vec3& b = polygon[(i + 1) % count];
        const float da = Dot(Sub(a, point), normal), db = Dot(Sub(b, point), normal);
        if (da >= 0.0f)
            clipped[n++] = a;
        if ((da >= 0.0f) != (db >= 0.0f))
        {
            // The signs differ here, so the divisor is not zero. With da = 1 and db = -3, t is
            // 0.25, a quarter of the way from a to b.
            const float t = da / (da - db);
            clipped[n++] = Add(a, Scale(Sub(b, a), t));
        }
    }
    if (n < 3)
        return 0.0f;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const Vec3 ra = Sub(clipped[i], point), rb = Sub(clipped[(i + 1) % n], point);
        const Vec3 c = Cross(ra, rb);
        const float length = Length(c);
        // An edge of no length, or one in line with the point, spans no angle; skipping it avoids
        // dividing by a vanishing length.
        if (length < 1e-12f)
            continue;
        // atan2 of sine and cosine parts stays accurate for tiny angles and covers those beyond 90
        // degrees.
        const double angle = std::atan2(static_cast<double>(length), static_cast<double>(Dot(ra, rb)));
        sum += angle * Dot(normal, c) / length;
    }
    // A polygon filling the whole hemisphere would sum to 2 pi and give 1. The absolute value
    // makes the winding irrelevant, so telling front from back is left to the callers.
    return static_cast<float>(std::fabs(sum) / (2.0 * kPi));
}

// Averages the point form factor over a grid of cell midpoints on a; four samples a side means 16
// points at 0.125, 0.375, 0.625 and 0.875 along each edge.
float ParallelogramFormFactor(const Vec3 a[4], const Vec3* b, int count, int samples)
{
    if (samples < 1 || count < 3)
        return 0.0f;
    const Vec3 u = Sub(a[1], a[0]), v = Sub(a[3], a[0]);
    const Vec3 normal = Normalize(Cross(u, v));
    // The front of b follows from the winding of its first, second and last corners, so b has to
    // be flat and wound like a cluster.
    const Vec3 bNormal = Normalize(Cross(Sub(b[1], b[0]), Sub(b[count - 1], b[0])));
    double sum = 0.0;
    for (int j = 0; j < samples; ++j)
        for (int i = 0; i < samples; ++i)
        {
            const Vec3 p = Add(a[0], Add(Scale(u, (i + 0.5f) / samples), Scale(v, (j + 0.5f) / samples)));
            // A sample behind b counts as zero but remains in the divisor, so a half-hidden a
            // yields a proportionally smaller average.
            if (Dot(Sub(p, b[0]), bNormal) <= 0.0f)
                continue;
            sum += PointToPolygonFormFactor(p, normal, b, count);
        }
    return static_cast<float>(sum / (static_cast<double>(samples) * samples));
}

// On false, error names the cause, and result may already hold the blocks of earlier systems, so
// it is not to be used.
bool Precompute(const PrecomputeScene& scene, PrecomputedScene& result, std::string& error)
{
    result = PrecomputedScene();
    const float size = scene.clusterSize > 0.0f ? scene.clusterSize : 0.25f;
    std::vector<Cluster> clusters;
    std::vector<std::vector<uint32_t>> systemClusters(scene.systems.size());  // indices into clusters
    std::vector<std::vector<Texel>> systemTexels(scene.systems.size());
    // Per system, the cluster under each albedo texel.
    std::vector<std::vector<uint32_t>> albedoClusters(scene.systems.size());
    for (size_t s = 0; s < scene.systems.size(); ++s)
    {
        const PrecomputeSystem& system = scene.systems[s];
        if (system.outputWidth > 0xFFFF || system.outputHeight > 0xFFFF)
        {
            error = "output larger than 65535 texels on a side";
            return false;
        }
        for (const PrecomputeQuad& quad : system.quads)
        {
            const Vec3 normal = Normalize(Cross(quad.edgeU, quad.edgeV));
            if (Length(normal) == 0.0f)
            {
                error = "a quad without area";
                return false;
            }
            // The small bias stops rounding from adding a cluster: an edge of 1 at size 0.25 stays
            // at 4 pieces, while 1.1 gives 5 pieces of 0.22. The material lookup and the debug
            // record below repeat this expression and must change with it.
            const int nu = std::max(1, static_cast<int>(std::ceil(Length(quad.edgeU) / size - 1e-4f)));
            const int nv = std::max(1, static_cast<int>(std::ceil(Length(quad.edgeV) / size - 1e-4f)));
            const Vec3 du = Scale(quad.edgeU, 1.0f / nu), dv = Scale(quad.edgeV, 1.0f / nv);
            for (int b = 0; b < nv; ++b)
                for (int a = 0; a < nu; ++a)
                {
                    Cluster c;
                    c.corners[0] = Add(quad.origin, Add(Scale(du, static_cast<float>(a)), Scale(dv, static_cast<float>(b))));
                    c.corners[1] = Add(c.corners[0], du);
                    c.corners[2] = Add(c.corners[1], dv);
                    c.corners[3] = Add(c.corners[0], dv);
                    c.normal = normal;
                    c.centre = Add(c.corners[0], Scale(Add(du, dv), 0.5f));
                    c.area = Length(Cross(du, dv));
                    c.system = static_cast<int>(s);
                    // Taken before the push, so it equals the cluster's place in its system's
                    // list; the list itself stores the position in the scene-wide array.
                    c.index = static_cast<uint32_t>(systemClusters[s].size());
                    systemClusters[s].push_back(static_cast<uint32_t>(clusters.size()));
                    clusters.push_back(c);
                }
            // The sums are made in 64 bits so that large offsets cannot wrap past the check. The
            // writes into covered below rely on it. A quad with no texels is allowed and still
            // contributes clusters.
            if (quad.texelWidth < 0 || quad.texelHeight < 0 || quad.texelX < 0 || quad.texelY < 0 ||
                static_cast<uint64_t>(quad.texelX) + quad.texelWidth > system.outputWidth ||
                static_cast<uint64_t>(quad.texelY) + quad.texelHeight > system.outputHeight)
            {
                error = "texels outside the system's output";
                return false;
            }
            const uint32_t firstCluster = static_cast<uint32_t>(systemClusters[s].size()) - static_cast<uint32_t>(nu * nv);
            std::vector<uint32_t>& covered = albedoClusters[s];
            // Allocated at the system's first quad; texels that no quad covers keep kNoCluster.
            // Where quads share a texel, the later one replaces the entry.
            if (covered.empty())
                covered.assign(static_cast<size_t>(system.outputWidth) * system.outputHeight, kNoCluster);
            for (int j = 0; j < quad.texelHeight; ++j)
                for (int i = 0; i < quad.texelWidth; ++i)
                {
                    // Maps the texel's centre to a cluster column: texel 5 of 8 over 3 clusters
                    // gives 2.06, so column 2. The minimum guards against rounding up to nu.
                    const int a = std::min(nu - 1, static_cast<int>((i + 0.5f) / quad.texelWidth * nu));
                    const int b = std::min(nv - 1, static_cast<int>((j + 0.5f) / quad.texelHeight * nv));
                    covered[static_cast<size_t>(quad.texelY + j) * system.outputWidth + static_cast<size_t>(quad.texelX + i)] =
                        firstCluster + static_cast<uint32_t>(b * nu + a);
                    Texel t;
                    t.position = Add(quad.origin, Add(Scale(quad.edgeU, (i + 0.5f) / quad.texelWidth),
                        Scale(quad.edgeV, (j + 0.5f) / quad.texelHeight)));
                    t.normal = normal;
                    t.x = static_cast<uint16_t>(quad.texelX + i);
                    t.y = static_cast<uint16_t>(quad.texelY + j);
                    systemTexels[s].push_back(t);
                }
        }
    }

    // Built only now because it needs the clusters of every system; clusters added later would
    // cast no shadow.
    RayCaster rays(clusters);
    const int rayCount = scene.visibilityRays;
    const size_t systemCount = scene.systems.size();
    // Dependency d of system s: 0 is s itself, then the others in scene order.
    auto dependencyOf = [](size_t s, size_t other) -> uint32_t {
        // For s = 2, system 2 becomes 0, systems 0 and 1 become 1 and 2, and system 3 stays 3.
        return other == s ? 0u : static_cast<uint32_t>(other < s ? other + 1 : other);
    };
    auto dependencies = [&](size_t s, KitArray<Guid>& out) {
        // This order must match dependencyOf, since the weight entries refer to positions in this
        // list.
        std::vector<Guid> guids{scene.systems[s].guid};
        for (size_t o = 0; o < systemCount; ++o)
            if (o != s)
                guids.push_back(scene.systems[o].guid);
        return Fill(out, guids);
    };

    result.systems.resize(systemCount);
    for (size_t s = 0; s < systemCount; ++s)
    {
        const PrecomputeSystem& system = scene.systems[s];
        const std::vector<uint32_t>& own = systemClusters[s];

        InputWorkspace input;
        VisibilityData visibility;
        MaterialData materials;
        input.system = visibility.system = materials.system = system.guid;
        if (!input.clusters.Resize(own.size()) || !materials.clusters.Resize(own.size()) ||
            !dependencies(s, visibility.dependencies))
        {
            error = "out of memory";
            return false;
        }
        // Row i spans entries from rowStart[i] up to rowStart[i + 1], so the list begins with 0
        // and is one longer than the number of rows.
        std::vector<uint32_t> rowStart{0};
        std::vector<WeightEntry> entries;
        // Clusters were appended quad by quad, so these two only move forward as i grows. With
        // quads of 4 and 6 clusters, i = 4 steps to the second quad and sets quadFirst to 4.
        size_t quadIndex = 0, quadFirst = 0;
        for (size_t i = 0; i < own.size(); ++i)
        {
            const Cluster& c = clusters[own[i]];
            ClusterGeometry& g = input.clusters[i];
            g.centre[0] = c.centre.x;
            g.centre[1] = c.centre.y;
            g.centre[2] = c.centre.z;
            g.normal[0] = c.normal.x;
            g.normal[1] = c.normal.y;
            g.normal[2] = c.normal.z;
            g.area = c.area;
            for (int k = 0; k < 4; ++k)
            {
                g.corners[k][0] = c.corners[k].x;
                g.corners[k][1] = c.corners[k].y;
                g.corners[k][2] = c.corners[k].z;
            }
            Random environment(PairSeed(own[i], 0, 3));
            EnvironmentFractions(rays, c.centre, c.normal, rayCount, environment, g.environment);

            // The quad this cluster came from gives its material.
            while (quadIndex < system.quads.size())
            {
                const PrecomputeQuad& q = system.quads[quadIndex];
                const size_t n = static_cast<size_t>(std::max(1, static_cast<int>(std::ceil(Length(q.edgeU) / size - 1e-4f)))) *
                    static_cast<size_t>(std::max(1, static_cast<int>(std::ceil(Length(q.edgeV) / size - 1e-4f))));
                if (i < quadFirst + n)
                    break;
                quadFirst += n;
                ++quadIndex;
            }
            for (int k = 0; k < 3; ++k)
            {
                materials.clusters[i].albedo[k] = system.quads[quadIndex].albedo[k];
                materials.clusters[i].emission[k] = system.quads[quadIndex].emission[k];
            }

            for (size_t j = 0; j < clusters.size(); ++j)
            {
                // A flat cluster cannot light itself.
                if (j == own[i])
                    continue;
                const Cluster& to = clusters[j];
                float f = ClusterFormFactor(c, to);
                // Testing before the rays spares tracing them for pairs that barely see each
                // other; the second test drops pairs that turn out to be hidden.
                if (f <= kSmallestWeight)
                    continue;
                Random random(PairSeed(own[i], j, 1));
                f *= Visibility(rays, c.centre, c.normal, to, rayCount, random, &c);
                if (f <= kSmallestWeight)
                    continue;
                entries.push_back(WeightEntry{dependencyOf(s, static_cast<size_t>(to.system)), to.index, f});
            }
            // Written even when the row gained nothing; equal neighbouring starts mark an empty
            // row.
            rowStart.push_back(static_cast<uint32_t>(entries.size()));
        }
        if (!Fill(visibility.bounce.rowStart, rowStart) || !Fill(visibility.bounce.entries, entries))
        {
            error = "out of memory";
            return false;
        }

        SystemCore core;
        core.system = system.guid;
        core.outputWidth = core.albedoWidth = system.outputWidth;
        core.outputHeight = core.albedoHeight = system.outputHeight;
        core.clusterCount = static_cast<uint32_t>(own.size());
        const std::vector<Texel>& texels = systemTexels[s];
        std::vector<TexelPosition> positions;
        std::vector<float> fractions;
        // The two lists are reused for the texel rows. The cluster rows were copied into
        // visibility above, so clearing is possible only from here on.
        rowStart.assign(1, 0);
        entries.clear();
        RGBXTexture directionality;
        directionality.width = system.outputWidth;
        directionality.height = system.outputHeight;
        if (!directionality.pixels.Resize(static_cast<size_t>(system.outputWidth) * system.outputHeight * 4) ||
            !dependencies(s, core.dependencies))
        {
            error = "out of memory";
            return false;
        }
        for (size_t t = 0; t < texels.size(); ++t)
        {
            const Texel& texel = texels[t];
            positions.push_back(TexelPosition{texel.x, texel.y});
            for (size_t j = 0; j < clusters.size(); ++j)
            {
                const Cluster& to = clusters[j];
                float f = PointFormFactor(texel.position, texel.normal, to);
                if (f <= kSmallestWeight)
                    continue;
                // The system number goes into the upper 32 bits, so texels with the same index in
                // different systems draw different sequences.
                Random random(PairSeed(t + (static_cast<uint64_t>(s) << 32), j, 2));
                f *= Visibility(rays, texel.position, texel.normal, to, rayCount, random, nullptr);
                if (f <= kSmallestWeight)
                    continue;
                entries.push_back(WeightEntry{dependencyOf(s, static_cast<size_t>(to.system)), to.index, f});
            }
            rowStart.push_back(static_cast<uint32_t>(entries.size()));
            float faces[kEnvironmentFaces];
            Random environment(PairSeed(t + (static_cast<uint64_t>(s) << 32), 0, 4));
            EnvironmentFractions(rays, texel.position, texel.normal, rayCount, environment, faces);
            fractions.insert(fractions.end(), faces, faces + kEnvironmentFaces);
            uint8_t* p = &directionality.pixels[(static_cast<size_t>(texel.y) * system.outputWidth + texel.x) * 4];
            // Maps each component from [-1, 1] to a byte: -1 becomes 0, 0 becomes 128 and 1
            // becomes 255. Pixels without a texel keep the zeros from Resize, alpha included.
            p[0] = static_cast<uint8_t>(std::lround((texel.normal.x * 0.5f + 0.5f) * 255.0f));
            p[1] = static_cast<uint8_t>(std::lround((texel.normal.y * 0.5f + 0.5f) * 255.0f));
            p[2] = static_cast<uint8_t>(std::lround((texel.normal.z * 0.5f + 0.5f) * 255.0f));
            p[3] = 255;
        }
        // The debug record: the cluster count of each quad.
        std::vector<uint8_t> debug;
        for (const PrecomputeQuad& q : system.quads)
        {
            const uint32_t n = static_cast<uint32_t>(std::max(1, static_cast<int>(std::ceil(Length(q.edgeU) / size - 1e-4f))) *
                std::max(1, static_cast<int>(std::ceil(Length(q.edgeV) / size - 1e-4f))));
            // Lowest byte first: a count of 300 is stored as 44, 1, 0, 0.
            for (int b = 0; b < 4; ++b)
                debug.push_back(static_cast<uint8_t>(n >> (8 * b)));
        }
        core.sections = kCoreSectionEnvironment | kCoreSectionDebug | kCoreSectionAlbedoClusters;
        // A system without quads did not reach the allocation in the first pass, yet its core
        // still gets one entry per output texel.
        if (albedoClusters[s].empty())
            albedoClusters[s].assign(static_cast<size_t>(system.outputWidth) * system.outputHeight, kNoCluster);
        if (!Fill(core.texels, positions) || !Fill(core.gather.rowStart, rowStart) || !Fill(core.gather.entries, entries) ||
            !Fill(core.environment, fractions) || !Fill(core.debug, debug) || !Fill(core.albedoClusters, albedoClusters[s]))
        {
            error = "out of memory";
            return false;
        }

        PrecomputedSystem& out = result.systems[s];
        MemoryStream iws, vis, caw, rsc, rgb;
        if (!WriteInputWorkspace(iws, input) || !WriteVisibilityData(vis, visibility) || !WriteMaterialData(caw, materials) ||
            !WriteSystemCore(rsc, core) || !directionality.Write(rgb))
        {
            error = "writing the blocks failed";
            return false;
        }
        // TakeBytes moves the buffers out, so the streams are finished with after this.
        out.inputWorkspace = iws.TakeBytes();
        out.visibility = vis.TakeBytes();
        out.materials = caw.TakeBytes();
        out.core = rsc.TakeBytes();
        out.directionality = rgb.TakeBytes();
        out.clusterCount = core.clusterCount;
        out.texelCount = static_cast<uint32_t>(texels.size());
    }

    // Probes: each visible cluster's solid angle times the first-order harmonics of its direction.
    for (const PrecomputeProbeSet& set : scene.probeSets)
    {
        ProbeSetCore core;
        core.probeSet = set.guid;
        std::vector<Guid> guids;
        for (const PrecomputeSystem& system : scene.systems)
            guids.push_back(system.guid);
        std::vector<uint32_t> rowStart{0};
        std::vector<ProbeWeight> weights;
        for (size_t p = 0; p < set.positions.size(); ++p)
        {
            const Vec3& position = set.positions[p];
            for (size_t j = 0; j < clusters.size(); ++j)
            {
                const Cluster& c = clusters[j];
                const Vec3 toCluster = Sub(c.centre, position);
                const float distance = Length(toCluster);
                // At the cluster's centre there is no direction, and the division by the squared
                // distance below would blow up.
                if (distance <= 1e-6f)
                    continue;
                const Vec3 d = Scale(toCluster, 1.0f / distance);
                const float facing = -Dot(d, c.normal);
                if (facing <= 0.0f)
                    continue;
                Random random(PairSeed(p, j, 5));
                int open = 0;
                // Probes use an eighth of the rays, 64 becoming 8, but at least one, so occlusion
                // is tested even when visibilityRays is 0.
                const int count = std::max(1, rayCount / 8);
                for (int r = 0; r < count; ++r)
                    if (!rays.Blocked(position, Add(PointOn(c, random.Next(), random.Next()), Scale(c.normal, 1e-4f))))
                        ++open;
                // Treats the cluster as a small patch seen from its centre: area 0.0625 facing the
                // probe at distance 2 gives 0.0156, halved if half the rays are blocked.
                const float solidAngle = c.area * facing / (distance * distance) * static_cast<float>(open) / count;
                if (solidAngle <= kSmallestWeight)
                    continue;
                ProbeWeight w;
                // Probe sets list the systems in plain scene order, so the system number serves
                // directly and dependencyOf must not be applied.
                w.dependency = static_cast<uint32_t>(c.system);
                w.cluster = c.index;
                w.harmonics[0] = solidAngle * 0.282095f;
                // The three directional terms are stored in the order y, z, x, with d pointing
                // from the probe to the cluster.
                w.harmonics[1] = solidAngle * 0.488603f * d.y;
                w.harmonics[2] = solidAngle * 0.488603f * d.z;
                w.harmonics[3] = solidAngle * 0.488603f * d.x;
                weights.push_back(w);
            }
            rowStart.push_back(static_cast<uint32_t>(weights.size()));
        }
        MemoryStream rpc;
        if (!Fill(core.dependencies, guids) || !Fill(core.rowStart, rowStart) || !Fill(core.entries, weights) ||
            !WriteProbeSetCore(rpc, core))
        {
            error = "writing the probe set failed";
            return false;
        }
        result.probeSets.push_back(rpc.TakeBytes());
    }
    return true;
}
}  // namespace Radiosity
