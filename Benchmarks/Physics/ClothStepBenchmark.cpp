// One cloth step of a 32 x 32 patch held along its first row, with a motion constraint on every
// particle and four collision spheres under it, through the kit's scene; against Bullet's soft
// body stepping the same particles, links and bending links itself, without the projections.
#include <benchmark/benchmark.h>
#include <BulletSoftBody/btSoftBody.h>

#include <cstdlib>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/Physics3D/PhysicsKit.h"

using namespace physx;

namespace
{
constexpr int kSide = 32;
constexpr float kSpacing = 0.05f;
constexpr float kStep = 1.0f / 60.0f;

class PlainAllocator : public PxAllocatorCallback
{
public:
    // std::aligned_alloc wants a size that is a multiple of the alignment, so the request is
    // rounded up to the next 16: 20 bytes become 32, and 32 stay 32. Such memory goes back through
    // std::free.
    void* allocate(size_t size, const char*, const char*, int) override { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void deallocate(void* ptr) override { std::free(ptr); }
};

class QuietErrors : public PxErrorCallback
{
public:
    void reportError(PxErrorCode::Enum, const char*, const char*, int) override {}
};

// Ignores the filter data and gives each pair the same flags, so nothing is suppressed here.
PxFilterFlags PlainShader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData, PxPairFlags& flags)
{
    flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

// Row by row, so particle (r, c) has index r * kSide + c, which Triangles() relies on. An inverse
// weight of 0 pins the first row; the others get 1.
std::vector<PxClothParticle> Particles()
{
    std::vector<PxClothParticle> particles;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            particles.push_back(PxClothParticle(PxVec3(c * kSpacing, 0.0f, r * kSpacing), r == 0 ? 0.0f : 1.0f));
    return particles;
}

std::vector<PxU16> Triangles()
{
    std::vector<PxU16> triangles;
    for (int r = 0; r + 1 < kSide; ++r)
        for (int c = 0; c + 1 < kSide; ++c)
        {
            // The corners of one grid cell. For r = 0, c = 0 they are 0, 1, 32 and 33, giving
            // triangles (0, 1, 32) and (1, 33, 32) that share the edge 1-32. The largest index is
            // 1023, so 16 bits are enough.
            const PxU16 a = PxU16(r * kSide + c), b = PxU16(a + 1), d = PxU16(a + kSide), e = PxU16(d + 1);
            triangles.insert(triangles.end(), {a, b, d, b, e, d});
        }
    return triangles;
}

// The foundation lives for the whole program: both sides' Bullet allocations go through it.
struct Kit
{
    Kit()
    {
        foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
        physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &PlainShader;
        scene = physics->createScene(desc);
        const std::vector<PxClothParticle> particles = Particles();
        const std::vector<PxU16> triangles = Triangles();
        PxClothMeshDesc mesh;
        mesh.points.count = PxU32(particles.size());
        // The stride steps over whole particles, so the mesh reads each position in place and
        // skips the weight beside it.
        mesh.points.stride = sizeof(PxClothParticle);
        mesh.points.data = particles.data();
        mesh.triangles.count = PxU32(triangles.size() / 3);
        mesh.triangles.stride = 6;
        mesh.triangles.data = triangles.data();
        fabric = PxClothFabricCreate(*physics, mesh, PxVec3(0.0f, -1.0f, 0.0f));
        cloth = physics->createCloth(PxTransform(), *fabric, particles.data(), 0);
        std::vector<PxClothParticleMotionConstraint> motion(particles.size());
        for (size_t i = 0; i < motion.size(); ++i)
        {
            motion[i].pos = particles[i].pos;
            // Each particle may stray 0.4 from its starting point. The sphere tops are at -0.3 +
            // 0.2 = -0.1, so the falling patch can reach them before this limit stops it.
            motion[i].radius = 0.4f;
        }
        cloth->setMotionConstraints(motion.data());
        const PxClothCollisionSphere spheres[4] = {{PxVec3(0.4f, -0.3f, 0.4f), 0.2f},
                                                   {PxVec3(1.2f, -0.3f, 0.4f), 0.2f},
                                                   {PxVec3(0.4f, -0.3f, 1.2f), 0.2f},
                                                   {PxVec3(1.2f, -0.3f, 1.2f), 0.2f}};
        cloth->setCollisionSpheres(spheres, 4);
        scene->addActor(*cloth);
    }

    PlainAllocator allocator;
    QuietErrors errors;
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxScene* scene = nullptr;
    PxClothFabric* fabric = nullptr;
    PxCloth* cloth = nullptr;
};

Kit& TheKit()
{
    // Built on the first call, which both benchmarks make ahead of their timed loops, so set-up is
    // not measured.
    static Kit kit;
    return kit;
}

void BM_KitClothStep(benchmark::State& state)
{
    Kit& kit = TheKit();
    for (auto _ : state)
    {
        kit.scene->simulate(kStep);
        // Blocks until the step has finished; the results must be fetched before the next
        // simulate. The cloth is not put back between iterations, so each step continues from the
        // last.
        kit.scene->fetchResults(true);
    }
}

void BM_SoftBodyStep(benchmark::State& state)
{
    // Called only for its effect: the foundation has to exist before Bullet allocates anything
    // below.
    TheKit();
    btSoftBodyWorldInfo info;
    info.air_density = 0;
    info.m_gravity = btVector3(0, -9.81f, 0);
    info.m_sparsesdf.Initialize();
    const std::vector<PxClothParticle> particles = Particles();
    std::vector<btVector3> positions;
    std::vector<btScalar> masses;
    for (const PxClothParticle& p : particles)
    {
        positions.push_back(btVector3(p.pos.x, p.pos.y, p.pos.z));
        // Bullet takes masses, not inverse weights, and treats mass 0 as fixed, so the pinned row
        // stays pinned without a division by zero.
        masses.push_back(p.invWeight > 0 ? 1 / p.invWeight : 0);
    }
    btSoftBody* body = new btSoftBody(&info, int(positions.size()), positions.data(), masses.data());
    const std::vector<PxU16> t = Triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3)
    {
        // The last argument skips a link that already exists, so an edge shared by two triangles
        // is not made stiffer by a second link.
        body->appendLink(t[i], t[i + 1], nullptr, true);
        body->appendLink(t[i + 1], t[i + 2], nullptr, true);
        body->appendLink(t[i + 2], t[i], nullptr, true);
        body->appendFace(t[i], t[i + 1], t[i + 2]);
    }
    // Distance 2 joins nodes that are two links apart. This has to follow the loop above, since it
    // works from the links already there.
    body->generateBendingConstraints(2, body->appendMaterial());
    body->m_cfg.piterations = 1;
    body->m_cfg.kDP = 0;
    // Recomputes rest lengths and link constants, so it comes after the last link has been added.
    body->updateConstants();
    for (auto _ : state)
    {
        // The order matters: the prediction applies gravity and moves the nodes, the solver pulls
        // the links back towards their rest lengths, and the last call finishes the step. No
        // Bullet world is involved.
        body->predictMotion(kStep);
        body->solveConstraints();
        body->integrateMotion();
    }
    // The body keeps a pointer to info, so it is deleted while info is still in scope.
    delete body;
}

BENCHMARK(BM_KitClothStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftBodyStep)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    // The names must match the functions registered above, as the ratio looks its two sides up by
    // them.
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"cloth step, 32 x 32 with motion constraints and four spheres, kit / soft body's own step", "BM_KitClothStep", "BM_SoftBodyStep", "<= 1.4"}});
}
