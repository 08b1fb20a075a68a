// Skeleton pose compositions of the animation runtime against the same compositions written with
// Eigen's quaternions and vectors: 100 skeletons of 64 nodes, each a binary tree (node n's parent
// is (n - 1) / 2, so that siblings can be composed side by side as in a body's limbs), taken from
// local to global and the chain from the last node up to node 1 back to local. Retargeting a
// human pose onto the sample body is reported on its own.
#include <benchmark/benchmark.h>

#include <Eigen/Geometry>

#include <cmath>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Animation/Dezedaz/HumanRetarget.h"
#include "Runtime/Animation/Dezedaz/SampleHuman.h"
#include "Runtime/Animation/Dezedaz/Skeleton.h"

namespace
{
// Times pose composition over the same 6,400 node transforms in two forms, the runtime's skeleton
// poses and plain Eigen structures, both filled by one generator function. An iteration composes
// globals from the root downwards, then takes the parents out again along one chain and writes the
// result back to the locals, so the next iteration starts from nearly the same input. Parents have
// lower indices than their children, which lets a single forward pass compose the tree. The human
// pose conversion is timed without a counterpart.
constexpr int kSkeletons = 100;
constexpr uint32_t kNodes = 64;

// Every node a little turned, moved and scaled, so that no product is trivial.
dezedaz::xform NodeTransform(int s, uint32_t n)
{
    dezedaz::xform x;
    // The angle runs from 0.05 to 0.33 rad; skeleton 1, node 2 gives 33 % 29 = 4 and so 0.09.
    const float a = 0.01f * float((s * 7 + int(n) * 13) % 29) + 0.05f;
    const float h = 0.5f * a;
    x.t = dezedaz::float4(0.1f + 0.001f * float(n), 0.2f, -0.05f * float(s % 3), 0.0f);
    // A turn by a about the axis (0.6, 0.8, 0), which has length 1, so the quaternion is a unit
    // one. The Eigen side needs that, because it uses the conjugate as the inverse.
    x.q = dezedaz::float4(std::sin(h) * 0.6f, std::sin(h) * 0.8f, 0.0f, std::cos(h));
    // Scales stay between 1 and 1.004, so dividing by a parent's scale on the way back is well
    // defined.
    x.s = dezedaz::float4(1.0f + 0.001f * float(n % 5), 1.0f, 1.0f, 1.0f);
    return x;
}

// Owns its skeletons and poses through raw pointers, so it must not be copied. The allocator is a
// member and is still alive while the destructor gives everything back to it.
struct RuntimeSet
{
    dezedaz::memory::DezedazAllocator allocator{kMemAnimation};
    std::vector<dezedaz::Skeleton*> skeletons;
    std::vector<dezedaz::SkeletonPose*> locals, globals;

    RuntimeSet()
    {
        for (int s = 0; s < kSkeletons; ++s)
        {
            dezedaz::Skeleton* skeleton = dezedaz::CreateSkeleton(kNodes, 0, allocator);
            // Starts at 1 because the root has no parent, and the unsigned n - 1 would wrap at 0.
            for (uint32_t n = 1; n < kNodes; ++n)
                skeleton->nodeList[n].parentNode = int32_t((n - 1) / 2);
            dezedaz::SkeletonPose* local = dezedaz::CreateSkeletonPose(*skeleton, allocator);
            for (uint32_t n = 0; n < kNodes; ++n)
                local->transforms[n] = NodeTransform(s, n);
            skeletons.push_back(skeleton);
            locals.push_back(local);
            globals.push_back(dezedaz::CreateSkeletonPose(*skeleton, allocator));
        }
    }
    ~RuntimeSet()
    {
        for (int s = 0; s < kSkeletons; ++s)
        {
            dezedaz::DestroySkeletonPose(globals[s], allocator);
            dezedaz::DestroySkeletonPose(locals[s], allocator);
            dezedaz::DestroySkeleton(skeletons[s], allocator);
        }
    }
};

struct EigenNode
{
    Eigen::Vector3f t;
    Eigen::Quaternionf q;
    Eigen::Vector3f s;
};

// Holds the same trees and local transforms as RuntimeSet, index for index, so that both sides do
// the same compositions.
struct EigenSet
{
    std::vector<std::vector<int>> parents;
    std::vector<std::vector<EigenNode>> locals, globals;

    EigenSet()
    {
        for (int s = 0; s < kSkeletons; ++s)
        {
            std::vector<int> p(kNodes);
            std::vector<EigenNode> l(kNodes);
            for (uint32_t n = 0; n < kNodes; ++n)
            {
                // The root needs its own case: int(0u - 1) / 2 is -1 / 2 = 0, which would make it
                // its own parent.
                p[n] = n == 0 ? -1 : int(n - 1) / 2;
                const dezedaz::xform x = NodeTransform(s, n);
                // Eigen's constructor takes w first, while the runtime's float4 keeps it last.
                l[n] = EigenNode{Eigen::Vector3f(x.t.x, x.t.y, x.t.z), Eigen::Quaternionf(x.q.w, x.q.x, x.q.y, x.q.z), Eigen::Vector3f(x.s.x, x.s.y, x.s.z)};
            }
            parents.push_back(p);
            locals.push_back(l);
            // The copy just gives the globals their size; the first pass overwrites every node
            // before reading it.
            globals.push_back(l);
        }
    }
};

void BM_RuntimeGlobalThenLocalChain(benchmark::State& state)
{
    RuntimeSet set;
    for (auto _ : state)
    {
        for (int s = 0; s < kSkeletons; ++s)
        {
            // The chain reads the globals written here, so the two calls cannot change places.
            dezedaz::ComputeGlobalPose(*set.skeletons[s], *set.locals[s], *set.globals[s]);
            dezedaz::ComputeLocalChain(*set.skeletons[s], *set.globals[s], *set.locals[s], int32_t(kNodes - 1), 1);
        }
        benchmark::DoNotOptimize(set.locals[kSkeletons - 1]->transforms[kNodes - 1].q.x);
        benchmark::ClobberMemory();
    }
}

void BM_EigenGlobalThenLocalChain(benchmark::State& state)
{
    EigenSet set;
    for (auto _ : state)
    {
        for (int s = 0; s < kSkeletons; ++s)
        {
            const std::vector<int>& parent = set.parents[s];
            std::vector<EigenNode>& l = set.locals[s];
            std::vector<EigenNode>& g = set.globals[s];
            g[0] = l[0];
            for (uint32_t n = 1; n < kNodes; ++n)
            {
                const EigenNode& p = g[parent[n]];
                // The parent's scale applies before its rotation, and its position is added last.
                g[n].t = p.t + p.q * p.s.cwiseProduct(l[n].t);
                g[n].q = (p.q * l[n].q).normalized();
                g[n].s = p.s.cwiseProduct(l[n].s);
            }
            // The chain from the last node up to node 1, as the runtime's local chain walks it.
            for (int n = int(kNodes) - 1;; n = parent[n])
            {
                // The walk visits 63, 31, 15, 7, 3 and 1. It stops because node 1 is an ancestor
                // of the last node; with 63 nodes it would go 62, 30, 14, 6, 2, 0 and then use -1
                // as an index, so a new kNodes has to keep the last node under node 1.
                const EigenNode& p = g[parent[n]];
                const Eigen::Quaternionf inverse = p.q.conjugate();
                // Undoes the global step in reverse order: take off the parent's position, turn
                // back, then divide by its scale.
                l[n].t = (inverse * (g[n].t - p.t)).cwiseQuotient(p.s);
                l[n].q = (inverse * g[n].q).normalized();
                l[n].s = g[n].s.cwiseQuotient(p.s);
                if (n == 1)
                    break;
            }
        }
        benchmark::DoNotOptimize(set.locals[kSkeletons - 1][kNodes - 1].q.x());
        benchmark::ClobberMemory();
    }
}

void BM_HumanPoseToSkeletonPose(benchmark::State& state)
{
    dezedaz::memory::DezedazAllocator allocator(kMemAnimation);
    dezedaz::SampleHuman body = dezedaz::CreateSampleHuman(dezedaz::SampleHumanOptions(), allocator);
    // Both poses are laid out for the body's skeleton, so they are created after the body and
    // destroyed before it.
    dezedaz::SkeletonPose* local = dezedaz::CreateSkeletonPose(*body.skeleton, allocator);
    dezedaz::SkeletonPose* global = dezedaz::CreateSkeletonPose(*body.skeleton, allocator);
    dezedaz::HumanPose pose, work;
    pose.m_RootX = body.human->rootTransform;
    // The muscle values repeat every nine entries, from -0.08 to 0.08 in steps of 0.02, so the
    // pose is varied but small.
    for (int i = 0; i < dezedaz::kHumanMuscleCount; ++i)
        pose.m_DoFArray[i] = 0.02f * float(i % 9) - 0.08f;
    for (auto _ : state)
    {
        dezedaz::HumanPoseToSkeletonPose(*body.human, pose, nullptr, dezedaz::xform(), work, *local, *global);
        benchmark::DoNotOptimize(local->transforms[1].q.x);
        benchmark::ClobberMemory();
    }
    dezedaz::DestroySkeletonPose(global, allocator);
    dezedaz::DestroySkeletonPose(local, allocator);
    dezedaz::DestroySampleHuman(body, allocator);
}
}  // namespace

BENCHMARK(BM_RuntimeGlobalThenLocalChain);
BENCHMARK(BM_EigenGlobalThenLocalChain);
BENCHMARK(BM_HumanPoseToSkeletonPose);

int main(int argc, char** argv)
{
    // The ratio covers the two composition benchmarks; the human pose benchmark has a time of its
    // own and no bound.
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"global pose then local chain over 100 skeletons of 64 nodes / the same compositions with Eigen",
                                            "BM_RuntimeGlobalThenLocalChain", "BM_EigenGlobalThenLocalChain", "<= 1.0"}});
}
