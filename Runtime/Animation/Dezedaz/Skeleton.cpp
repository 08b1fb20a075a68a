/*
 * Allocates skeletons and poses, matches nodes between skeletons by id, and converts poses between
 * parent-relative (local) and skeleton-wide (global) form. A global transform is the parent's
 * global times the node's local, so the whole-pose functions make one forward pass and depend on
 * parents standing before their children. The chain functions treat a node and its ancestors up to
 * top: towards global they work from the top down, towards local from the node up. Whole transform
 * poses are computed two nodes at a time where the processor has AVX.
 */
#include "Runtime/Animation/Dezedaz/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Animation/Dezedaz/Records.h"

#include "Runtime/Animation/Dezedaz/XformMath.h"

#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define DEZEDAZ_PAIRED_GLOBAL_POSE 1
#endif

namespace dezedaz
{
using namespace math;

namespace
{
// The member pointer picks the array, so one body serves both pose types. Pose and array are
// separate allocations, which is why the destroy functions free both.
template<class Pose, class Element>
Pose* CreatePose(uint32_t count, OffsetPtr<Element> Pose::*array, memory::Allocator& allocator)
{
    Pose* pose = new (allocator.Allocate(sizeof(Pose), 8)) Pose();
    pose->nodeCount = count;
    (pose->*array).Set(records::NewArray<Element>(count, allocator));
    return pose;
}

int32_t Parent(const Skeleton& skeleton, int32_t node)
{
    return skeleton.nodeList[node].parentNode;
}

// Applies the parent's 3x3 part to v (its fourth component taken as 0).
float4 Apply3(const AffineMatrix& m, const float4& v)
{
    return m.x * v.x + m.y * v.y + m.z * v.z;
}

// The affine product p * l: l acts first, then p. The axes go through p's 3x3 part alone, while
// l's translation is also shifted by p.t. With p scaling by 2 and moving by 1 along x, an l.t.x of
// 3 becomes 1 + 2 * 3 = 7.
AffineMatrix MatrixMul(const AffineMatrix& p, const AffineMatrix& l)
{
    AffineMatrix r;
    r.x = Apply3(p, l.x);
    r.y = Apply3(p, l.y);
    r.z = Apply3(p, l.z);
    r.t = p.t + Apply3(p, l.t);
    return r;
}

// The inverse of m's 3x3 part by cofactors; the identity when it is (nearly) singular.
AffineMatrix Inverse3(const AffineMatrix& m)
{
    const float4 c0 = Cross3(m.y, m.z), c1 = Cross3(m.z, m.x), c2 = Cross3(m.x, m.y);
    // The triple product x . (y x z). It goes with the cube of a uniform scale, so a scale of 0.1
    // gives 0.001 and passes the test below.
    const float det = Dot3(m.x, c0);
    AffineMatrix inv;
    if (std::fabs(det) < 1e-6f)
        return inv;
    const float r = Rcp(det);
    // Rows of the inverse are the cofactor vectors over the determinant.
    inv.x = float4(c0.x, c1.x, c2.x, 0.0f) * r;
    inv.y = float4(c0.y, c1.y, c2.y, 0.0f) * r;
    inv.z = float4(c0.z, c1.z, c2.z, 0.0f) * r;
    return inv;
}

// Undoes XformMul for a known parent: as g.t = p.t + rotate(p.q, p.s * l.t), the offset is first
// turned back and then divided by the parent's scale. With p.s = 2, no rotation and an offset of 6
// along x, l.t.x comes to 3. The conjugate is the inverse just for a unit quaternion, so p.q must
// be normalised.
xform LocalOf(const xform& p, const xform& g)
{
    const float4 inverseScale = Rcp(p.s);
    xform l;
    l.t = inverseScale * QuatRotate(QuatConj(p.q), g.t - p.t);
    l.q = QuatNormalize(QuatMul(QuatConj(p.q), g.q));
    l.s = g.s * inverseScale;
    return l;
}
}  // namespace

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    Skeleton* skeleton = new (allocator.Allocate(sizeof(Skeleton), 8)) Skeleton();
    skeleton->nodeCount = nodeCount;
    skeleton->nodeList.Set(records::NewArray<SkeletonNode>(nodeCount, allocator));
    skeleton->nodeHashes.Set(records::NewArray<uint32_t>(nodeCount, allocator));
    skeleton->axesCount = axesCount;
    skeleton->axesList.Set(records::NewArray<Axes>(axesCount, allocator));
    return skeleton;
}

// Accepts null. The header goes last because it holds the offsets through which the arrays are
// found.
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (skeleton == nullptr)
        return;
    if (!skeleton->nodeList.IsNull())
        allocator.Deallocate(skeleton->nodeList.Get());
    if (!skeleton->nodeHashes.IsNull())
        allocator.Deallocate(skeleton->nodeHashes.Get());
    if (!skeleton->axesList.IsNull())
        allocator.Deallocate(skeleton->axesList.Get());
    allocator.Deallocate(skeleton);
}

int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id)
{
    const uint32_t* ids = skeleton.nodeHashes.Get();
    for (uint32_t i = 0; i < skeleton.nodeCount; ++i)
        if (ids[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

// map needs from.nodeCount entries; a node whose id is absent in `to` gets -1. Each lookup is a
// linear search, so the cost grows with the product of both node counts. If `to` holds an id
// twice, the lower node wins.
void BuildSkeletonIndexMap(int32_t* map, const Skeleton& from, const Skeleton& to)
{
    for (uint32_t i = 0; i < from.nodeCount; ++i)
        map[i] = FindSkeletonNode(to, from.nodeHashes[i]);
}

// reverse needs to.nodeCount entries, and targets that nothing maps to keep -1. When several nodes
// map to one target, the last one stays. With map {1, 2, -1} and three nodes in `to`, reverse
// becomes {-1, 0, 1}.
void BuildReverseIndexMap(int32_t* reverse, const int32_t* map, const Skeleton& from, const Skeleton& to)
{
    std::fill(reverse, reverse + to.nodeCount, -1);
    for (uint32_t i = 0; i < from.nodeCount; ++i)
        if (map[i] != -1)
            reverse[map[i]] = static_cast<int32_t>(i);
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return CreatePose(skeleton.nodeCount, &SkeletonPose::transforms, allocator);
}

SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return CreatePose(skeleton.nodeCount, &SkeletonMatrixPose::matrices, allocator);
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    if (!pose->transforms.IsNull())
        allocator.Deallocate(pose->transforms.Get());
    allocator.Deallocate(pose);
}

void DestroySkeletonPose(SkeletonMatrixPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    if (!pose->matrices.IsNull())
        allocator.Deallocate(pose->matrices.Get());
    allocator.Deallocate(pose);
}

// The columns are the rotated unit axes, each multiplied by its component of s, so scale acts
// first, then rotation, then translation. The formula needs a unit quaternion. A quarter turn
// about z, q = (0, 0, 0.7071, 0.7071), gives x = (0, 1, 0): 1 - 2 * 0.5 = 0 and 2 * 0.5 = 1.
AffineMatrix MatrixOf(const xform& x)
{
    const float qx = x.q.x, qy = x.q.y, qz = x.q.z, qw = x.q.w;
    AffineMatrix m;
    m.x = float4(1 - 2 * qy * qy - 2 * qz * qz, 2 * qx * qy + 2 * qw * qz, 2 * qx * qz - 2 * qw * qy, 0) * x.s.x;
    m.y = float4(2 * qx * qy - 2 * qw * qz, 1 - 2 * qx * qx - 2 * qz * qz, 2 * qy * qz + 2 * qw * qx, 0) * x.s.y;
    m.z = float4(2 * qx * qz + 2 * qw * qy, 2 * qy * qz - 2 * qw * qx, 1 - 2 * qx * qx - 2 * qy * qy, 0) * x.s.z;
    m.t = x.t;
    return m;
}

void CopySkeletonPose(const SkeletonPose& from, SkeletonPose& to)
{
    const uint32_t n = std::min(from.nodeCount, to.nodeCount);
    for (uint32_t i = 0; i < n; ++i)
        to.transforms[i] = from.transforms[i];
}

void SkeletonPoseToMatrices(const SkeletonPose& from, SkeletonMatrixPose& to)
{
    const uint32_t n = std::min(from.nodeCount, to.nodeCount);
    for (uint32_t i = 0; i < n; ++i)
        to.matrices[i] = MatrixOf(from.transforms[i]);
}

// indices[i] is the target node of the i-th source transform. Each index has to be a valid node of
// `to`, so an index map that still holds -1 cannot be passed as it is. A target named twice keeps
// the later transform.
void ScatterSkeletonPose(const SkeletonPose& from, SkeletonPose& to, uint32_t count, const int32_t* indices)
{
    for (uint32_t i = 0; i < count; ++i)
        to.transforms[indices[i]] = from.transforms[i];
}

void ScatterSkeletonPoseToMatrices(const SkeletonPose& from, SkeletonMatrixPose& to, uint32_t count, const int32_t* indices)
{
    for (uint32_t i = 0; i < count; ++i)
        to.matrices[indices[i]] = MatrixOf(from.transforms[i]);
}

#if defined(DEZEDAZ_PAIRED_GLOBAL_POSE)
namespace
{
// Two nodes' products at once in the 256-bit registers, where the processor has them: lane by
// lane the same operations in the same order as XformMul (and its QuatRotate, QuatMul and
// QuatNormalize), so each half gives the same bits as the one-node product.
#define DEZEDAZ_AVX __attribute__((target("avx")))
// low goes to the lower 128 bits and high to the upper. The aligned loads need both vectors on
// 16-byte boundaries.
DEZEDAZ_AVX inline __m256 PairLoad(const float4& low, const float4& high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(&low.x)), _mm_load_ps(&high.x), 1);
}
DEZEDAZ_AVX inline void PairStore(__m256 v, float4& low, float4& high)
{
    _mm_store_ps(&low.x, _mm256_castps256_ps128(v));
    _mm_store_ps(&high.x, _mm256_extractf128_ps(v, 1));
}
// a * b.yzx - a.yzx * b holds the cross product in the order z, x, y; the last shuffle turns it to
// x, y, z, and the mask clears w.
DEZEDAZ_AVX inline __m256 PairCross3(__m256 a, __m256 b, __m256 keepXYZ)
{
    const __m256 ayzx = _mm256_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1)), byzx = _mm256_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const __m256 t = _mm256_sub_ps(_mm256_mul_ps(a, byzx), _mm256_mul_ps(ayzx, b));
    return _mm256_and_ps(_mm256_shuffle_ps(t, t, _MM_SHUFFLE(3, 0, 2, 1)), keepXYZ);
}
// For x = 0 the estimate is infinite and refining it computes 0 * infinity, a NaN; in such lanes
// the raw estimate is kept. Only a NaN compares as unordered with itself.
DEZEDAZ_AVX inline __m256 PairKeepEstimateWhereNaN(__m256 refined, __m256 estimate)
{
    const __m256 bad = _mm256_cmp_ps(refined, refined, _CMP_UNORD_Q);
    return _mm256_or_ps(_mm256_and_ps(bad, estimate), _mm256_andnot_ps(bad, refined));
}
// Two Newton steps, e + 0.5 e (1 - x e e), sharpen the processor's rough estimate. For x = 4 and
// an estimate of 0.49, one step gives 0.49 + 0.245 * (1 - 0.9604) = 0.4997.
DEZEDAZ_AVX inline __m256 PairRsqrt(__m256 x)
{
    const __m256 half = _mm256_set1_ps(0.5f), one = _mm256_set1_ps(1.0f);
    const __m256 e = _mm256_rsqrt_ps(x);
    __m256 r = _mm256_add_ps(e, _mm256_mul_ps(_mm256_mul_ps(half, e), _mm256_sub_ps(one, _mm256_mul_ps(_mm256_mul_ps(x, e), e))));
    r = _mm256_add_ps(r, _mm256_mul_ps(_mm256_mul_ps(half, r), _mm256_sub_ps(one, _mm256_mul_ps(_mm256_mul_ps(x, r), r))));
    return PairKeepEstimateWhereNaN(r, e);
}
DEZEDAZ_AVX inline void PairXformMul(const xform& a0, const xform& a1, const xform& b0, const xform& b1, xform& r0, xform& r1)
{
    // set_epi32 lists lanes from the highest down, so the zeros stand in w of each half. negateW
    // likewise holds the sign bit of w alone.
    const __m256 keepXYZ = _mm256_castsi256_ps(_mm256_set_epi32(0, -1, -1, -1, 0, -1, -1, -1));
    const __m256 negateW = _mm256_castsi256_ps(_mm256_set_epi32(static_cast<int>(0x80000000u), 0, 0, 0, static_cast<int>(0x80000000u), 0, 0, 0));
    const __m256 aq = PairLoad(a0.q, a1.q), as = PairLoad(a0.s, a1.s), bq = PairLoad(b0.q, b1.q);
    // t = a.t + rotate(a.q, a.s * b.t), the rotation v + w c + u x c with c = 2 (u x v).
    const __m256 v = _mm256_mul_ps(as, PairLoad(b0.t, b1.t));
    const __m256 u = _mm256_and_ps(aq, keepXYZ);
    const __m256 c = _mm256_mul_ps(PairCross3(u, v, keepXYZ), _mm256_set1_ps(2.0f));
    const __m256 w = _mm256_shuffle_ps(aq, aq, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256 rotated = _mm256_add_ps(_mm256_add_ps(v, _mm256_mul_ps(c, w)), PairCross3(u, c, keepXYZ));
    PairStore(_mm256_add_ps(PairLoad(a0.t, a1.t), rotated), r0.t, r1.t);
    // q = normalize(a.q b.q).
    const __m256 t0 = _mm256_mul_ps(w, bq);
    const __m256 t1 = _mm256_mul_ps(_mm256_shuffle_ps(aq, aq, _MM_SHUFFLE(0, 2, 1, 0)), _mm256_shuffle_ps(bq, bq, _MM_SHUFFLE(0, 3, 3, 3)));
    const __m256 t2 = _mm256_mul_ps(_mm256_shuffle_ps(aq, aq, _MM_SHUFFLE(1, 0, 2, 1)), _mm256_shuffle_ps(bq, bq, _MM_SHUFFLE(1, 1, 0, 2)));
    const __m256 t3 = _mm256_mul_ps(_mm256_shuffle_ps(aq, aq, _MM_SHUFFLE(2, 1, 0, 2)), _mm256_shuffle_ps(bq, bq, _MM_SHUFFLE(2, 0, 2, 1)));
    // In each half, x = aw bx + ax bw + ay bz - az by and w = aw bw - ax bx - ay by - az bz. t1
    // and t2 are added in x, y and z but subtracted in w, hence the sign flip there.
    const __m256 q = _mm256_sub_ps(_mm256_add_ps(_mm256_add_ps(t0, _mm256_xor_ps(t1, negateW)), _mm256_xor_ps(t2, negateW)), t3);
    __m256 d = _mm256_mul_ps(q, q);
    // The first shuffle swaps neighbours, the second swaps pairs: squares (1, 2, 3, 4) become (3,
    // 3, 7, 7), then 10 in each lane.
    d = _mm256_add_ps(d, _mm256_shuffle_ps(d, d, _MM_SHUFFLE(2, 3, 0, 1)));
    d = _mm256_add_ps(d, _mm256_shuffle_ps(d, d, _MM_SHUFFLE(1, 0, 3, 2)));
    // Every lane of a half holds its dot product; a zero one gives the identity.
    const __m256 zero = _mm256_cmp_ps(d, _mm256_setzero_ps(), _CMP_EQ_OQ);
    const __m256 identity = _mm256_set_ps(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    const __m256 normalized = _mm256_mul_ps(q, PairRsqrt(d));
    PairStore(_mm256_or_ps(_mm256_and_ps(zero, identity), _mm256_andnot_ps(zero, normalized)), r0.q, r1.q);
    PairStore(_mm256_mul_ps(as, PairLoad(b0.s, b1.s)), r0.s, r1.s);
}

// Nodes i and i + 1 go together unless i + 1 is the child of i (its product needs i's first) or
// either has no parent.
DEZEDAZ_AVX void ComputeGlobalPosePaired(const SkeletonNode* nodes, uint32_t count, const xform* l, xform* g)
{
    uint32_t i = 1;
    while (i < count)
    {
        const int32_t parent = nodes[i].parentNode;
        if (i + 1 < count)
        {
            const int32_t next = nodes[i + 1].parentNode;
            // With parents before children, next != i means that next is below i and already
            // final. In the 18-node sample body node 2 is done alone, since 3 is its child, while
            // 4 (left foot) and 5 (right upper leg) form a pair.
            if (parent >= 0 && next >= 0 && next != int32_t(i))
            {
                PairXformMul(g[parent], g[next], l[i], l[i + 1], g[i], g[i + 1]);
                i += 2;
                continue;
            }
        }
        g[i] = parent < 0 ? l[i] : XformMul(g[parent], l[i]);
        ++i;
    }
}
#undef DEZEDAZ_AVX
}  // namespace
#endif

void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    if (skeleton.nodeCount == 0)
        return;
    // The arrays once, not through their offsets at every node.
    const SkeletonNode* nodes = skeleton.nodeList.Get();
    const xform* l = local.transforms.Get();
    xform* g = global.transforms.Get();
    g[0] = l[0];
#if defined(DEZEDAZ_PAIRED_GLOBAL_POSE)
    // The processor is asked once, at the first call. The build as a whole need not target AVX,
    // since the paired functions enable it by their own attribute.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        return ComputeGlobalPosePaired(nodes, skeleton.nodeCount, l, g);
#endif
    // Any node without a parent is a root of its own (skeleton data may hold more than one).
    for (uint32_t i = 1; i < skeleton.nodeCount; ++i)
    {
        const int32_t parent = nodes[i].parentNode;
        g[i] = parent < 0 ? l[i] : XformMul(g[parent], l[i]);
    }
}

// Unlike the transform version, matrices can hold the shear that arises when a rotated child sits
// under a parent with unequal scales.
void ComputeGlobalMatrixPose(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global)
{
    if (skeleton.nodeCount == 0)
        return;
    global.matrices[0] = local.matrices[0];
    for (uint32_t i = 1; i < skeleton.nodeCount; ++i)
    {
        const int32_t parent = Parent(skeleton, int32_t(i));
        global.matrices[i] = parent < 0 ? local.matrices[i] : MatrixMul(global.matrices[parent], local.matrices[i]);
    }
}

// Recurses up to top first and multiplies on the way back, so a parent is final before its child
// uses it. A root ends the climb even if top was not met. Nodes off the path are not written.
void ComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t top)
{
    const int32_t parent = Parent(skeleton, node);
    if (parent == -1)
    {
        global.transforms[node] = local.transforms[node];
        return;
    }
    if (node != top)
        ComputeGlobalChain(skeleton, local, global, parent, top);
    global.transforms[node] = XformMul(global.transforms[parent], local.transforms[node]);
}

void ComputeGlobalMatrixChain(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global, int32_t node, int32_t top)
{
    const int32_t parent = Parent(skeleton, node);
    if (parent == -1)
    {
        global.matrices[node] = local.matrices[node];
        return;
    }
    if (node != top)
        ComputeGlobalMatrixChain(skeleton, local, global, parent, top);
    global.matrices[node] = MatrixMul(global.matrices[parent], local.matrices[node]);
}

// Writes rotations alone: translations and scales in global stay as they were and need not match
// the new rotations. Normalising at each step keeps rounding errors from growing along the chain.
void ComputeGlobalRotations(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t top)
{
    const int32_t parent = Parent(skeleton, node);
    if (parent == -1)
    {
        global.transforms[node].q = local.transforms[node].q;
        return;
    }
    if (node != top)
        ComputeGlobalRotations(skeleton, local, global, parent, top);
    global.transforms[node].q = QuatNormalize(QuatMul(global.transforms[parent].q, local.transforms[node].q));
}

// Stops after top, or at a root if that comes first. Walking upwards also lets both poses be the
// same object: a parent's global is overwritten after its child has used it.
void ComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t top)
{
    const SkeletonNode* nodes = skeleton.nodeList.Get();
    const xform* g = global.transforms.Get();
    xform* l = local.transforms.Get();
    for (;;)
    {
        const int32_t parent = nodes[node].parentNode;
        if (parent == -1)
        {
            l[node] = g[node];
            return;
        }
        l[node] = LocalOf(g[parent], g[node]);
        if (node == top)
            return;
        node = parent;
    }
}

// The same walk with local = inverse(parent) * global. Where Inverse3 falls back to the identity
// for a nearly flat parent, the axes stay those of the global matrix and the translation is the
// plain difference.
void ComputeLocalMatrixChain(const Skeleton& skeleton, const SkeletonMatrixPose& global, SkeletonMatrixPose& local, int32_t node, int32_t top)
{
    for (;;)
    {
        const int32_t parent = Parent(skeleton, node);
        if (parent == -1)
        {
            local.matrices[node] = global.matrices[node];
            return;
        }
        const AffineMatrix& p = global.matrices[parent];
        const AffineMatrix& g = global.matrices[node];
        const AffineMatrix inv = Inverse3(p);
        AffineMatrix& l = local.matrices[node];
        l.x = Apply3(inv, g.x);
        l.y = Apply3(inv, g.y);
        l.z = Apply3(inv, g.z);
        l.t = Apply3(inv, g.t - p.t);
        if (node == top)
            return;
        node = parent;
    }
}

// The conjugate serves as the inverse, so parent rotations must be unit quaternions. Translations
// and scales in local are kept.
void ComputeLocalRotations(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t top)
{
    for (;;)
    {
        const int32_t parent = Parent(skeleton, node);
        if (parent == -1)
        {
            local.transforms[node].q = global.transforms[node].q;
            return;
        }
        local.transforms[node].q = QuatNormalize(QuatMul(QuatConj(global.transforms[parent].q), global.transforms[node].q));
        if (node == top)
            return;
        node = parent;
    }
}
}  // namespace dezedaz
