// Collision meshes from a 20,000-triangle grid (101 x 101 vertices): cooked from the engine mesh
// through CreateMeshFromMesh (extraction, welding, cooking into a stream and reading the record
// back, which builds Bullet's search structure), and made from the cooked bytes through
// CreateMeshFromCookedData, each against building btBvhTriangleMeshShape directly from the same
// positions and indices. Every made mesh is released inside the timed part, as the direct build's
// shape is deleted.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/Physics3D/PhysicsKit.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Physics/PhysicsWorld.h"
#include "Runtime/Core/MainThread.h"

using namespace physx;

namespace
{
constexpr int kSide = 101;

struct Grid
{
    Grid()
    {
        SetCurrentThreadAsMainThread();
        // The physics world's objects as its start-up makes them, without the rest of the engine.
        PhysicsWorld& world = GetPhysicsWorld();
        world.foundation = PxCreateFoundation(PX_PHYSICS_VERSION, GetPhysicsAllocator(), GetPhysicsErrorStream());
        world.physics = PxCreatePhysics(PX_PHYSICS_VERSION, *world.foundation, PxTolerancesScale());
        world.cooking = PxCreateCooking(PX_PHYSICS_VERSION, *world.foundation, PxCookingParams(PxTolerancesScale()));
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                positions.push_back(Vector3f(static_cast<float>(x), static_cast<float>((x * 7 + z * 3) % 5) * 0.1f, static_cast<float>(z)));
        for (int z = 0; z + 1 < kSide; ++z)
            for (int x = 0; x + 1 < kSide; ++x)
            {
                const uint16_t a = static_cast<uint16_t>(z * kSide + x);
                const uint16_t b = static_cast<uint16_t>(a + 1);
                const uint16_t c = static_cast<uint16_t>(a + kSide);
                const uint16_t d = static_cast<uint16_t>(c + 1);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        indices32.assign(indices.begin(), indices.end());
        mesh.SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, true);
        CookMeshToBytes(&mesh, false, PxPlatform::ePC, cooked);
    }
    ~Grid()
    {
        PhysicsWorld& world = GetPhysicsWorld();
        world.cooking->release();
        world.physics->release();
        world.foundation->release();
        world = PhysicsWorld();
    }

    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices;
    std::vector<int> indices32;
    std::vector<uint8_t> cooked;
    Mesh mesh;
};

Grid* s_Grid;

Grid& GetGrid()
{
    if (s_Grid == nullptr)
        s_Grid = new Grid();
    return *s_Grid;
}

void BM_CreateMeshFromMesh(benchmark::State& state)
{
    Grid& grid = GetGrid();
    Matrix4x4f identity;
    identity.SetIdentity();
    for (auto _ : state)
    {
        PxTriangleMesh* made = static_cast<PxTriangleMesh*>(CreateMeshFromMesh(&grid.mesh, false, identity, 0));
        if (made == nullptr || made->getNbTriangles() != 20000)
        {
            state.SkipWithError("the grid did not cook");
            break;
        }
        made->release();
    }
}
BENCHMARK(BM_CreateMeshFromMesh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BulletBvhDirect(benchmark::State& state)
{
    Grid& grid = GetGrid();
    for (auto _ : state)
    {
        btTriangleIndexVertexArray* array =
            new btTriangleIndexVertexArray(static_cast<int>(grid.indices32.size() / 3), grid.indices32.data(), 3 * sizeof(int),
                                           static_cast<int>(grid.positions.size()), &grid.positions[0].x, sizeof(Vector3f));
        btBvhTriangleMeshShape* shape = new btBvhTriangleMeshShape(array, true, true);
        benchmark::DoNotOptimize(shape);
        delete shape;
        delete array;
    }
}
BENCHMARK(BM_BulletBvhDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cooked bytes read back and Bullet's own build take turns inside one run, one of each per
// iteration, so both meet the same machine.
void BM_CookedDataBesideBulletBvh(benchmark::State& state)
{
    Grid& grid = GetGrid();
    bool accepted = true;
    std::vector<double> wall[2];
    BenchRatios::TakeTurns(
        state, wall, nullptr, [](int) {},
        [&](int side) {
            if (side == 0)
            {
                PxTriangleMesh* made = static_cast<PxTriangleMesh*>(
                    CreateMeshFromCookedData(false, grid.cooked.data(), static_cast<int32_t>(grid.cooked.size())));
                accepted = accepted && made != nullptr;
                if (made != nullptr)
                    made->release();
            }
            else
            {
                btTriangleIndexVertexArray* array = new btTriangleIndexVertexArray(
                    static_cast<int>(grid.indices32.size() / 3), grid.indices32.data(), 3 * sizeof(int), static_cast<int>(grid.positions.size()),
                    &grid.positions[0].x, sizeof(Vector3f));
                btBvhTriangleMeshShape* shape = new btBvhTriangleMeshShape(array, true, true);
                benchmark::DoNotOptimize(shape);
                delete shape;
                delete array;
            }
        });
    if (!accepted)
        state.SkipWithError("the cooked bytes were refused");
    static const char* const kSides[2] = {"cooked", "bullet"};
    BenchRatios::SetSideCounters(state, wall, nullptr, kSides, "ms", 1e3);
}
// 20 pairs a repetition, whatever the minimum time asked: about 0.6 s.
BENCHMARK(BM_CookedDataBesideBulletBvh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
}  // namespace

int main(int argc, char** argv)
{
    // On a shared machine the repetitions take turns, so that a change of load
    // falls on all of them alike.
    const int result = BenchRatios::RunInterleavedAndPrintRatios(argc, argv,
        {{"a 20,000-triangle grid, CreateMeshFromMesh / btBvhTriangleMeshShape from the arrays", "BM_CreateMeshFromMesh",
          "BM_BulletBvhDirect", "<= 1.5"},
         {"the same grid, CreateMeshFromCookedData / btBvhTriangleMeshShape from the arrays", "BM_CookedDataBesideBulletBvh",
          "BM_CookedDataBesideBulletBvh", "<= 1.2", "cooked_ms", "bullet_ms"}});
    // The grid's Bullet memory goes through the foundation: everything goes before it.
    delete s_Grid;
    return result;
}
