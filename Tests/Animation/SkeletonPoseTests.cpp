// Skeletons and their poses: node lookup, index maps, copies, matrices and the conversions
// between local and global poses.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/Dezedaz/Skeleton.h"
#include "Runtime/Animation/Dezedaz/XformMath.h"
#include "Tests/Animation/DezedazTestSupport.h"

using namespace dezedaz;

namespace
{

// A chain 0 <- 1 <- 2 <- ... with the given ids.
Skeleton* Chain(ExactAllocator& allocator, std::vector<uint32_t> ids)
{
    // An empty id list is allowed and gives a skeleton of zero nodes, which the copy test uses for
    // its empty pose.
    Skeleton* skeleton = CreateSkeleton(static_cast<uint32_t>(ids.size()), 0, allocator);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        skeleton->nodeHashes[i] = ids[i];
        // The cast comes before the subtraction so that node 0 gets -1, the mark of a root;
        // subtracting from an unsigned zero would wrap instead. Three ids give the parents -1, 0,
        // 1.
        skeleton->nodeList[i].parentNode = static_cast<int32_t>(i) - 1;
    }
    return skeleton;
}

// Sets the translation alone, so rotation and scale keep what a default xform holds. The tests
// count on that being the identity: a child built this way must end up with exactly its parent's
// rotation and scale. The fourth component is 0, which the exact float4 comparisons include.
xform Translation(float x, float y, float z)
{
    xform t;
    t.t = float4(x, y, z, 0);
    return t;
}

// Takes ownership of the skeleton handed in and adds one local and one global pose sized from it.
// It holds the allocator by reference, so the allocator must be declared first in a test and
// outlive this object. Matrix poses are not covered; a test that creates them destroys them
// itself.
struct Poses
{
    ExactAllocator& allocator;
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;
    Poses(ExactAllocator& a, Skeleton* s) : allocator(a), skeleton(s), local(CreateSkeletonPose(*s, a)), global(CreateSkeletonPose(*s, a)) {}
    ~Poses()
    {
        // Both poses were created from the skeleton, so they go first and the skeleton last.
        DestroySkeletonPose(local, allocator);
        DestroySkeletonPose(global, allocator);
        DestroySkeleton(skeleton, allocator);
    }
};
}  // namespace

// Builds the forward map by id, then inverts it, using a target skeleton in which id 5 occurs
// twice.
TEST(SkeletonPose, NodesAreFoundByTheFirstEqualIdAndMapsFollowThem)
{
    ExactAllocator allocator;
    Skeleton* from = Chain(allocator, {7, 5, 9});
    Skeleton* to = Chain(allocator, {3, 5, 5, 7});
    // Id 5 stands at nodes 1 and 2 of `to`; the lower index is the answer.
    EXPECT_EQ(FindSkeletonNode(*to, 5), 1);
    EXPECT_EQ(FindSkeletonNode(*to, 7), 3);
    EXPECT_EQ(FindSkeletonNode(*to, 9), -1);
    int32_t map[3];
    // The map has one entry per node of `from` and holds the index in `to`: 7 is found at 3, 5 at
    // 1, and 9 is absent, hence -1.
    BuildSkeletonIndexMap(map, *from, *to);
    EXPECT_EQ(map[0], 3);
    EXPECT_EQ(map[1], 1);
    EXPECT_EQ(map[2], -1);
    int32_t reverse[4];
    // The reverse map has one entry per node of `to`. Entry map[0] = 3 puts 0 at index 3 and
    // map[1] = 1 puts 1 at index 1, while the -1 is skipped. Node 2, the second 5, stays at -1
    // because the forward map never pointed to it.
    BuildReverseIndexMap(reverse, map, *from, *to);
    const int32_t expected[4] = {-1, 1, -1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reverse[i], expected[i]) << i;
    // A later node of `from` mapped to the same node wins.
    const int32_t twice[3] = {2, 2, -1};
    // Nodes 0 and 1 of `from` both claim node 2, so the later one, 1, must remain there.
    BuildReverseIndexMap(reverse, twice, *from, *to);
    EXPECT_EQ(reverse[2], 1);
    DestroySkeleton(from, allocator);
    DestroySkeleton(to, allocator);
}

TEST(SkeletonPose, PosesStartAsIdentitiesAndCopyTheSmallerCount)
{
    ExactAllocator allocator;
    Skeleton* three = Chain(allocator, {1, 2, 3});
    Skeleton* five = Chain(allocator, {1, 2, 3, 4, 5});
    Skeleton* none = Chain(allocator, {});
    SkeletonPose* small = CreateSkeletonPose(*three, allocator);
    SkeletonPose* large = CreateSkeletonPose(*five, allocator);
    SkeletonPose* empty = CreateSkeletonPose(*none, allocator);
    SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(*five, allocator);
    // A pose without nodes has a null transform array, so there is no element to read, not even
    // the first.
    EXPECT_TRUE(empty->transforms.IsNull());
    ExpectIdentity(large->transforms[4]);
    EXPECT_EQ(matrices->matrices[4].z, float4(0, 0, 1, 0));
    EXPECT_EQ(matrices->matrices[4].t, float4(0, 0, 0, 0));
    for (uint32_t i = 0; i < 3; ++i)
        small->transforms[i] = Translation(float(i + 1), 0, 0);
    // A marker just past the three nodes that the copy may touch; if the copy ran over the larger
    // count, this value would be lost.
    large->transforms[3] = Translation(0, 9, 0);
    // Copies min(3, 5) = 3 transforms, so node 2 receives x = 3 while nodes 3 and 4 keep what they
    // had.
    CopySkeletonPose(*small, *large);
    EXPECT_EQ(large->transforms[2].t, float4(3, 0, 0, 0));
    EXPECT_EQ(large->transforms[3].t, float4(0, 9, 0, 0));
    ExpectIdentity(large->transforms[4]);
    // Scattered into the larger pose by index, and as matrices.
    const int32_t indices[3] = {4, 0, 2};
    // Source node i goes to node indices[i] of the target: x = 1 lands in node 4, x = 2 in node 0
    // and x = 3 in node 2.
    ScatterSkeletonPose(*small, *large, 3, indices);
    EXPECT_EQ(large->transforms[4].t, float4(1, 0, 0, 0));
    EXPECT_EQ(large->transforms[0].t, float4(2, 0, 0, 0));
    ScatterSkeletonPoseToMatrices(*small, *matrices, 3, indices);
    EXPECT_EQ(matrices->matrices[2].t, float4(3, 0, 0, 0));
    // Index 1 is not in the list, so this matrix still has the zero translation it was created
    // with.
    EXPECT_EQ(matrices->matrices[1].t, float4(0, 0, 0, 0));
    DestroySkeletonPose(matrices, allocator);
    DestroySkeletonPose(empty, allocator);
    DestroySkeletonPose(large, allocator);
    DestroySkeletonPose(small, allocator);
    // Destroying a null pose is allowed. The cast picks the overload, since a bare nullptr would
    // fit both the transform pose and the matrix pose.
    DestroySkeletonPose(static_cast<SkeletonPose*>(nullptr), allocator);
    DestroySkeleton(none, allocator);
    DestroySkeleton(five, allocator);
    DestroySkeleton(three, allocator);
}

TEST(SkeletonPose, TheMatrixOfAQuarterTurnAboutZ)
{
    xform x;
    // A quaternion holds the sine and cosine of half the angle, so equal z and w parts mean 45
    // degrees doubled, a quarter turn.
    x.q = float4(0, 0, kHalfSqrt2, kHalfSqrt2);
    x.s = float4(2, 3, 4, 1);
    x.t = float4(5, 6, 7, 1);
    const AffineMatrix m = MatrixOf(x);
    // Each of x, y and z is the image of that axis, scaled first and then turned. The x axis times
    // 2 points along y, and the y axis times 3 points along negative x. The unequal scales would
    // show up a scale applied after the rotation.
    ExpectFloat4Near(m.x, float4(0, 2, 0, 0), 1e-6f, "x");
    ExpectFloat4Near(m.y, float4(-3, 0, 0, 0), 1e-6f, "y");
    ExpectFloat4Near(m.z, float4(0, 0, 4, 0), 1e-6f, "z");
    // The translation passes through untouched, its fourth component included, which is why this
    // comparison can be exact.
    EXPECT_EQ(m.t, float4(5, 6, 7, 1));
}

TEST(SkeletonPose, WholePosesComposeParentFirst)
{
    ExactAllocator allocator;
    Poses p(allocator, Chain(allocator, {1, 2, 3}));
    p.local->transforms[0].q = float4(0, 0, kHalfSqrt2, kHalfSqrt2);
    p.local->transforms[0].s = float4(2, 2, 2, 1);
    p.local->transforms[1] = Translation(1, 0, 0);
    p.local->transforms[2] = Translation(0, 1, 0);
    // Node 1's offset (1, 0, 0) doubles to (2, 0, 0) and turns to (0, 2, 0). Node 2's offset (0,
    // 1, 0) doubles and turns to (-2, 0, 0), and is then added to node 1's global position, giving
    // (-2, 2, 0).
    ComputeGlobalPose(*p.skeleton, *p.local, *p.global);
    // The root's quarter turn about z and scale 2 carry the children: x becomes y, y becomes -x.
    ExpectFloat4Near(p.global->transforms[1].t, float4(0, 2, 0, 0), 1e-6f, "1");
    ExpectFloat4Near(p.global->transforms[2].t, float4(-2, 2, 0, 0), 1e-6f, "2");
    ExpectFloat4Near(p.global->transforms[2].q, float4(0, 0, kHalfSqrt2, kHalfSqrt2), 1e-6f, "2 q");
    EXPECT_EQ(p.global->transforms[2].s, float4(2, 2, 2, 1));

    SkeletonMatrixPose* localMatrices = CreateSkeletonMatrixPose(*p.skeleton, allocator);
    SkeletonMatrixPose* globalMatrices = CreateSkeletonMatrixPose(*p.skeleton, allocator);
    // The same pose goes through matrices: locals are converted first, then composed, and must
    // agree with the transform route.
    SkeletonPoseToMatrices(*p.local, *localMatrices);
    ComputeGlobalMatrixPose(*p.skeleton, *localMatrices, *globalMatrices);
    ExpectFloat4Near(globalMatrices->matrices[2].t, float4(-2, 2, 0, 0), 1e-6f, "matrix 2");
    ExpectFloat4Near(globalMatrices->matrices[2].x, float4(0, 2, 0, 0), 1e-6f, "matrix 2 x");
    DestroySkeletonPose(localMatrices, allocator);
    DestroySkeletonPose(globalMatrices, allocator);
}

// Siblings, which the whole-pose walk may compose two at a time, each get their own product, and
// a product whose rotation has zero length gets the identity rotation.
TEST(SkeletonPose, SiblingsComposeEachWithTheirParent)
{
    ExactAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(5, 0, allocator);
    // Four children share the root, and each has a different offset, so a product written to the
    // wrong sibling would show.
    const int32_t parents[] = {-1, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
        skeleton->nodeList[i].parentNode = parents[i];
    Poses p(allocator, skeleton);
    p.local->transforms[0].q = float4(0, 0, kHalfSqrt2, kHalfSqrt2);
    p.local->transforms[0].s = float4(2, 2, 2, 1);
    p.local->transforms[0].t = float4(0, 0, 5, 0);
    p.local->transforms[1] = Translation(1, 0, 0);
    p.local->transforms[2] = Translation(0, 1, 0);
    p.local->transforms[3] = Translation(0, 0, 1);
    p.local->transforms[4] = Translation(0, 0, -1);
    // A zero quaternion makes the product's length zero as well, so normalising it would divide by
    // zero. The translation is unaffected, as it uses only the parent's rotation and scale: 5 + 2
    // * -1 = 3.
    p.local->transforms[4].q = float4(0, 0, 0, 0);
    ComputeGlobalPose(*p.skeleton, *p.local, *p.global);
    ExpectFloat4Near(p.global->transforms[1].t, float4(0, 2, 5, 0), 1e-6f, "1");
    ExpectFloat4Near(p.global->transforms[2].t, float4(-2, 0, 5, 0), 1e-6f, "2");
    ExpectFloat4Near(p.global->transforms[3].t, float4(0, 0, 7, 0), 1e-6f, "3");
    ExpectFloat4Near(p.global->transforms[4].t, float4(0, 0, 3, 0), 1e-6f, "4");
    ExpectFloat4Near(p.global->transforms[2].q, float4(0, 0, kHalfSqrt2, kHalfSqrt2), 1e-6f, "2 q");
    // The fallback is the identity itself, not the parent's quarter turn, and is exact.
    EXPECT_EQ(p.global->transforms[4].q, float4(0, 0, 0, 1));
    EXPECT_EQ(p.global->transforms[2].s, float4(2, 2, 2, 1));
}

// The whole-pose walk gives, bit for bit, each node's product with its parent taken one at a time
// in index order, over every shape it may pair differently: siblings, a child of the node just
// before it, a second root, an odd count, and a zero rotation, an overlong rotation, an infinite
// translation, a NaN and a zero scale among the values.
TEST(SkeletonPose, WholePosesMatchTheOneNodeProductBitForBit)
{
    ExactAllocator allocator;
    // Each parent has a lower index than its child, which lets one pass in index order find every
    // parent already composed. Nodes 0 and 5 are roots.
    const int32_t parents[] = {-1, 0, 0, 2, 3, -1, 5, 5, 1, 8, 2, 9, 6, 0};
    constexpr uint32_t kCount = sizeof(parents) / sizeof(parents[0]);
    Skeleton* skeleton = CreateSkeleton(kCount, 0, allocator);
    for (uint32_t i = 0; i < kCount; ++i)
        skeleton->nodeList[i].parentNode = parents[i];
    Poses p(allocator, skeleton);
    for (uint32_t i = 0; i < kCount; ++i)
    {
        // Each node gets its own rotation, translation and scale, so mixing up two nodes changes
        // the bits. The constant 0.25 in the quaternion below keeps its length above zero for the
        // normalisation.
        const float a = 0.1f * float(i) + 0.05f;
        xform& x = p.local->transforms[i];
        x.t = float4(0.3f * float(i), -0.2f, 0.7f / float(i + 1), 0.0f);
        x.q = math::QuatNormalize(float4(a, 0.5f - a, 0.25f, 1.0f - a));
        x.s = float4(1.0f + 0.01f * float(i), 0.9f, 1.1f, 1.0f);
    }
    // The special values are written after the loop, which would otherwise overwrite them. Nodes 7
    // and 10 have no children, while node 9's infinity flows on into node 11, whose own scale is
    // zero.
    p.local->transforms[7].q = float4(0, 0, 0, 0);
    p.local->transforms[9].t = float4(std::numeric_limits<float>::infinity(), 0, 0, 0);
    p.local->transforms[10].s = float4(std::numeric_limits<float>::quiet_NaN(), 1, 1, 1);
    p.local->transforms[11].s = float4(0, 0, 0, 0);
    // Its product's squared length overflows: the refinement fails and the raw estimate stands.
    p.local->transforms[12].q = float4(1e20f, 0, 0, 1);
    ComputeGlobalPose(*p.skeleton, *p.local, *p.global);

    std::vector<xform> expected(kCount);
    for (uint32_t i = 0; i < kCount; ++i)
        expected[i] = parents[i] < 0 ? p.local->transforms[i] : math::XformMul(expected[size_t(parents[i])], p.local->transforms[i]);
    // Compares bytes because a float comparison would reject equal NaNs and would accept -0 for
    // +0.
    for (uint32_t i = 0; i < kCount; ++i)
        EXPECT_EQ(std::memcmp(&p.global->transforms[i], &expected[i], sizeof(xform)), 0) << "node " << i;
}

TEST(SkeletonPose, AChainUpdatesFromItsTopDownToItsNode)
{
    ExactAllocator allocator;
    Poses p(allocator, Chain(allocator, {1, 2, 3, 4}));
    for (uint32_t i = 0; i < 4; ++i)
    {
        p.local->transforms[i] = Translation(1, 0, 0);
        // The value 50 marks global entries not yet computed, so the checks below can tell which
        // nodes a call wrote.
        p.global->transforms[i] = Translation(50, 0, 0);
    }
    p.global->transforms[1] = Translation(5, 0, 0);
    // node = top: only node 2, from its parent's global transform as it stands.
    ComputeGlobalChain(*p.skeleton, *p.local, *p.global, 2, 2);
    EXPECT_EQ(p.global->transforms[2].t, float4(6, 0, 0, 0));
    EXPECT_EQ(p.global->transforms[1].t, float4(5, 0, 0, 0));
    EXPECT_EQ(p.global->transforms[3].t, float4(50, 0, 0, 0));
    // top = the root: the whole path.
    ComputeGlobalChain(*p.skeleton, *p.local, *p.global, 3, 0);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(p.global->transforms[i].t, float4(float(i + 1), 0, 0, 0)) << i;

    SkeletonMatrixPose* localMatrices = CreateSkeletonMatrixPose(*p.skeleton, allocator);
    SkeletonMatrixPose* globalMatrices = CreateSkeletonMatrixPose(*p.skeleton, allocator);
    SkeletonPoseToMatrices(*p.local, *localMatrices);
    // The range ends at node 2, so matrix 3 keeps the zero translation of a new pose.
    ComputeGlobalMatrixChain(*p.skeleton, *localMatrices, *globalMatrices, 2, 0);
    EXPECT_EQ(globalMatrices->matrices[2].t, float4(3, 0, 0, 0));
    EXPECT_EQ(globalMatrices->matrices[3].t, float4(0, 0, 0, 0));

    // Rotations alone.
    p.local->transforms[1].q = float4(0, 0, kHalfSqrt2, kHalfSqrt2);
    p.local->transforms[2].q = float4(0, 0, kHalfSqrt2, kHalfSqrt2);
    // Two quarter turns make the half turn (0, 0, 1, 0). Translations stay as they were: a full
    // recomposition would have moved node 2 to (2, 1, 0), not left it at (3, 0, 0).
    ComputeGlobalRotations(*p.skeleton, *p.local, *p.global, 2, 0);
    ExpectFloat4Near(p.global->transforms[2].q, float4(0, 0, 1, 0), 1e-6f, "half turn");
    EXPECT_EQ(p.global->transforms[2].t, float4(3, 0, 0, 0));
    // The way back: the source is now the global pose, and the parent's quarter turn is removed
    // from the half turn.
    ComputeLocalRotations(*p.skeleton, *p.global, *p.local, 2, 1);
    ExpectFloat4Near(p.local->transforms[2].q, float4(0, 0, kHalfSqrt2, kHalfSqrt2), 1e-6f, "back");
    DestroySkeletonPose(localMatrices, allocator);
    DestroySkeletonPose(globalMatrices, allocator);
}

TEST(SkeletonPose, AParentOfScaleTwoHalvesLocalTranslationAndScale)
{
    ExactAllocator allocator;
    Poses p(allocator, Chain(allocator, {1, 2, 3}));
    p.global->transforms[0] = Translation(1, 0, 0);
    p.global->transforms[1] = Translation(1, 0, 0);
    p.global->transforms[1].s = float4(2, 2, 2, 1);
    p.global->transforms[2] = Translation(5, 2, 0);
    p.global->transforms[2].s = float4(2, 2, 2, 1);
    // Node 2 lies (4, 2, 0) from its parent; divided by the parent's scale of 2 this is (2, 1, 0),
    // and its own scale becomes 2 / 2 = 1.
    ComputeLocalChain(*p.skeleton, *p.global, *p.local, 2, 0);
    ExpectFloat4Near(p.local->transforms[2].t, float4(2, 1, 0, 0), 1e-6f, "node 2");
    ExpectFloat4Near(p.local->transforms[2].s, float4(1, 1, 1, 1), 1e-6f, "node 2 s");
    // Against a unit-scale parent the same offset is twice as long, the scale twice as large.
    ExpectFloat4Near(p.local->transforms[1].t, float4(0, 0, 0, 0), 1e-6f, "node 1");
    ExpectFloat4Near(p.local->transforms[1].s, float4(2, 2, 2, 1), 1e-6f, "node 1 s");
    // The root has no parent to remove, so its local transform equals its global one.
    EXPECT_EQ(p.local->transforms[0].t, float4(1, 0, 0, 0));

    // A rotated parent: the offset comes back in the parent's frame.
    p.global->transforms[1].q = float4(0, 0, kHalfSqrt2, kHalfSqrt2);
    // The offset (4, 2, 0) is turned back a quarter to (2, -4, 0) and then halved to (1, -2, 0).
    // Node 2 is unrotated in global space, so its local rotation has to cancel the parent's.
    ComputeLocalChain(*p.skeleton, *p.global, *p.local, 2, 2);
    ExpectFloat4Near(p.local->transforms[2].t, float4(1, -2, 0, 0), 1e-6f, "rotated");
    ExpectFloat4Near(p.local->transforms[2].q, float4(0, 0, -kHalfSqrt2, kHalfSqrt2), 1e-6f, "rotated q");

    SkeletonMatrixPose* globalMatrices = CreateSkeletonMatrixPose(*p.skeleton, allocator);
    SkeletonMatrixPose* localMatrices = CreateSkeletonMatrixPose(*p.skeleton, allocator);
    SkeletonPoseToMatrices(*p.global, *globalMatrices);
    ComputeLocalMatrixChain(*p.skeleton, *globalMatrices, *localMatrices, 2, 2);
    ExpectFloat4Near(localMatrices->matrices[2].t, float4(1, -2, 0, 0), 1e-5f, "matrix rotated");
    // The child's x axis (2, 0, 0) turns back to (0, -2, 0) and is halved by the parent's scale.
    ExpectFloat4Near(localMatrices->matrices[2].x, float4(0, -1, 0, 0), 1e-5f, "matrix x");
    DestroySkeletonPose(localMatrices, allocator);
    DestroySkeletonPose(globalMatrices, allocator);
}

TEST(SkeletonPose, ADegenerateParentMatrixInvertsToTheIdentity)
{
    ExactAllocator allocator;
    Skeleton* skeleton = Chain(allocator, {1, 2});
    SkeletonMatrixPose* global = CreateSkeletonMatrixPose(*skeleton, allocator);
    SkeletonMatrixPose* local = CreateSkeletonMatrixPose(*skeleton, allocator);
    AffineMatrix& parent = global->matrices[0];
    // Three zero axes give a determinant of zero, so this matrix has no inverse. The translation
    // is set apart from them to show that it is still used.
    parent.x = parent.y = parent.z = float4(0, 0, 0, 0);
    parent.t = float4(1, 2, 3, 0);
    AffineMatrix& child = global->matrices[1];
    child.x = float4(0, 2, 0, 0);
    child.y = float4(-2, 0, 0, 0);
    child.z = float4(0, 0, 2, 0);
    child.t = float4(4, 6, 8, 0);
    ComputeLocalMatrixChain(*skeleton, *global, *local, 1, 0);
    EXPECT_EQ(local->matrices[1].x, float4(0, 2, 0, 0));
    EXPECT_EQ(local->matrices[1].y, float4(-2, 0, 0, 0));
    EXPECT_EQ(local->matrices[1].z, float4(0, 0, 2, 0));
    // Only the axes fall back to the identity. The parent's position is still subtracted: (4, 6,
    // 8) - (1, 2, 3) = (3, 4, 5).
    EXPECT_EQ(local->matrices[1].t, float4(3, 4, 5, 0));
    EXPECT_EQ(local->matrices[0].t, float4(1, 2, 3, 0));
    DestroySkeletonPose(local, allocator);
    DestroySkeletonPose(global, allocator);
    DestroySkeleton(skeleton, allocator);
}
