// 1,000 fixed rays against 1,000 static boxes in the engine's physics scene: the scene-query
// object's closest hit and every hit, against Bullet's own rayTest with its closest-hit and
// all-hits callbacks on the very same Bullet world under the kit's scene.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/Physics3D/PhysicsKit.h"
#include "Platform/Physics3D/PhysicsKitTesting.h"
#include "Runtime/Physics/PhysXRaycast.h"
#include "Runtime/Physics/PhysicsWorld.h"
#include "Runtime/Core/MainThread.h"

using namespace physx;

namespace
{
// Neighbouring boxes stand 1 apart with half-widths of 0.4, so a gap of 0.2 keeps each one a
// separate hit along a ray.
constexpr int kBoxColumns = 40;
constexpr int kBoxRows = 25;
constexpr int kRays = 1000;
// Must reach past the last column: a ray starts at x = -3 and ends at x = 97, while the farthest
// box face is at 39.4.
constexpr float kLength = 100.0f;

// Rays along +x through the rows of boxes, each meeting a row of 40, at heights across the boxes.
Ray FixedRay(int k)
{
    // k % 25 picks the row and the next factor one of ten offsets, 0.1 to 0.28, inside the
    // half-depth of 0.4. Ray 260 gets z = 10.1 and y = -0.225.
    const float z = static_cast<float>(k % kBoxRows) + 0.1f + 0.02f * static_cast<float>(k / kBoxRows % 10);
    // The integer division moves y up every 250 rays: -0.45, -0.225, 0, 0.225. From ray 1,250 on,
    // y would be 0.675, above the box tops at 0.5, and the hit checks would fail.
    const float y = -0.45f + 0.9f * static_cast<float>(k / (kBoxRows * 10)) / 4.0f;
    return Ray(Vector3f(-3.0f, y, z), Vector3f(1.0f, 0.0f, 0.0f));
}

struct Scene
{
    Scene()
    {
        SetCurrentThreadAsMainThread();
        StartPhysicsWorld();
        PxPhysics& physics = *GetPhysicsSdk();
        PxMaterial* material = nullptr;
        // Borrows the first material the SDK holds, so one must exist once the physics world has
        // started; the pointer is dereferenced below without a check.
        physics.getMaterials(&material, 1, 0);
        for (int i = 0; i < kBoxColumns * kBoxRows; ++i)
        {
            // Columns run along x and rows along z: box 85 stands at x = 5, z = 2.
            PxRigidStatic* box = physics.createRigidStatic(PxTransform(PxVec3(static_cast<float>(i % kBoxColumns), 0.0f, static_cast<float>(i / kBoxColumns))));
            PxShape* shape = box->createShape(PxBoxGeometry(PxVec3(0.4f, 0.5f, 0.4f)), *material);
            shape->setSimulationFilterData(PxFilterData(0, 0, 1, 0));
            GetPhysicsScene()->addActor(*box);
        }
        world = static_cast<btCollisionWorld*>(PxGetBulletWorldForTesting(*GetPhysicsScene()));
        for (int k = 0; k < kRays; ++k)
            rays.push_back(FixedRay(k));
    }
    ~Scene() { ShutdownPhysicsWorld(); }

    // Borrowed from the engine's scene and not deleted here; unusable after ShutdownPhysicsWorld.
    btCollisionWorld* world;
    std::vector<Ray> rays;
};

// Built on the first call and shared by all four benchmarks, which only query it; destroyed at
// program exit.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

btVector3 ToBt(const Vector3f& v)
{
    return btVector3(v.x, v.y, v.z);
}

void BM_PhysXRaycastClosest(benchmark::State& state)
{
    Scene& scene = TheScene();
    IRaycast& queries = *GetIRaycast();
    int hits = 0;
    for (auto _ : state)
    {
        // Restarted each iteration, so the check after the loop sees one pass over the rays, not a
        // running sum.
        hits = 0;
        for (const Ray& ray : scene.rays)
        {
            RaycastHit hit;
            hits += queries.Raycast(ray, hit, kLength, 0xFFFFFFFFu, 0) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    if (hits != kRays)
        state.SkipWithError("every ray must hit");
}
BENCHMARK(BM_PhysXRaycastClosest);

// Bullet's own rayTest of every fixed ray with a fresh callback each; `count` reads its hits.
template<class Callback, class Count>
void RunBulletRays(benchmark::State& state, Count count, size_t expected)
{
    Scene& scene = TheScene();
    size_t total = 0;
    for (auto _ : state)
    {
        total = 0;
        for (const Ray& ray : scene.rays)
        {
            // Bullet takes two end points where the engine takes a ray and a length; the direction
            // has length 1, so both cover the same segment.
            const btVector3 from = ToBt(ray.m_Origin), to = ToBt(ray.GetPoint(kLength));
            // A callback keeps what it found, such as the closest fraction so far, so reusing one
            // would let an earlier ray affect the next.
            Callback callback(from, to);
            scene.world->rayTest(from, to, callback);
            total += count(callback);
        }
        benchmark::DoNotOptimize(total);
    }
    if (total != expected)
        state.SkipWithError("the rays found other hits than expected");
}

void BM_BulletClosestRayResult(benchmark::State& state)
{
    RunBulletRays<btCollisionWorld::ClosestRayResultCallback>(
        state, [](const btCollisionWorld::ClosestRayResultCallback& c) { return c.hasHit() ? size_t(1) : size_t(0); }, size_t(kRays));
}
BENCHMARK(BM_BulletClosestRayResult);

void BM_PhysXRaycastAll(benchmark::State& state)
{
    Scene& scene = TheScene();
    dynamic_array<RaycastHit> hits;
    size_t total = 0;
    for (auto _ : state)
    {
        total = 0;
        for (const Ray& ray : scene.rays)
        {
            // The array is shared by all rays, so it is emptied to make size() count this ray
            // alone.
            hits.clear();
            GetIRaycast()->RaycastAll(ray, hits, kLength, 0xFFFFFFFFu, 0);
            total += hits.size();
        }
        benchmark::DoNotOptimize(total);
    }
    // 1,000 rays times 40 boxes a row: 40,000 hits.
    if (total != static_cast<size_t>(kRays * kBoxColumns))
        state.SkipWithError("every ray must meet its row");
}
BENCHMARK(BM_PhysXRaycastAll);

void BM_BulletAllHitsRayResult(benchmark::State& state)
{
    RunBulletRays<btCollisionWorld::AllHitsRayResultCallback>(
        state, [](const btCollisionWorld::AllHitsRayResultCallback& c) { return static_cast<size_t>(c.m_collisionObjects.size()); },
        static_cast<size_t>(kRays * kBoxColumns));
}
BENCHMARK(BM_BulletAllHitsRayResult);
}  // namespace

int main(int argc, char** argv)
{
    // Builds the scene before any benchmark runs, which keeps its cost out of the timings.
    TheScene();
    // The names given here must match the benchmark functions, since BENCHMARK registers each
    // under its function's name.
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {BenchRatios::Comparison("PhysXRaycast::Raycast vs rayTest with ClosestRayResultCallback", "BM_PhysXRaycastClosest",
                                 "BM_BulletClosestRayResult", "<= 1.3"),
         BenchRatios::Comparison("PhysXRaycast::RaycastAll vs rayTest with AllHitsRayResultCallback", "BM_PhysXRaycastAll",
                                 "BM_BulletAllHitsRayResult", "<= 1.5")});
}
