// The kit's cloth stepped for real: fixed particles, motion constraints, collision spheres, the
// scene's cloth list, and refusals of bad particles and fabrics; every block given back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Physics3D/PhysicsKit.h"

using namespace physx;

namespace
{
// Keeps a running balance of blocks: an allocation adds one and freeing a non-null pointer takes
// one off. The fixture reads the balance after the foundation is released, so anything but zero
// means a block was leaked or freed twice.
class ClothBlocks : public PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        ++live;
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up to the next 16: a request of 20 becomes 35 and, with the low four bits cleared, 32.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* ptr) override
    {
        if (ptr != nullptr)
            --live;
        std::free(ptr);
    }
    int live = 0;
};

class ClothErrors : public PxErrorCallback
{
public:
    // Only the codes are kept, in the order they arrive. A test that provokes an error clears the
    // list first, so the count it then checks belongs to that one call.
    void reportError(PxErrorCode::Enum code, const char*, const char*, int) override { codes.push_back(code); }
    std::vector<PxErrorCode::Enum> codes;
};

PxFilterFlags PlainShader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData, PxPairFlags& flags)
{
    flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

// Nine particles a side leave eight gaps of 0.1 m, hence 0.8 m. Particles are stored row by row,
// so row r, column c is at r * kSide + c: the middle one is 4 * 9 + 4 = 40 and the far row starts
// at 72.
constexpr int kSide = 9;
constexpr float kSpacing = 0.1f;

float Distance(const PxVec3& a, const PxVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Holds one kit and one scene per test. Patch puts a cloth in the scene and leaves its starting
// particles in m_Rest; a test then alternates Step with Particles and compares the copy with
// m_Rest index by index.
class KitClothTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Foundation = PxCreateFoundation(PX_PHYSICS_VERSION, m_Blocks, m_Errors);
        ASSERT_NE(m_Foundation, nullptr);
        m_Physics = PxCreatePhysics(PX_PHYSICS_VERSION, *m_Foundation, PxTolerancesScale());
        ASSERT_NE(m_Physics, nullptr);
        PxSceneDesc desc(m_Physics->getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &PlainShader;
        m_Scene = m_Physics->createScene(desc);
        ASSERT_NE(m_Scene, nullptr);
    }
    void TearDown() override
    {
        // The scene and any cloth still in it are not released one by one; releasing the physics
        // object has to give them back. The foundation goes last because the physics object was
        // built on it, and only then does the block count mean anything.
        m_Physics->release();
        m_Foundation->release();
        EXPECT_EQ(m_Blocks.live, 0) << "every block the kit took went back";
    }

    // A 9 x 9 patch 0.8 m wide, hanging in the x-y plane (top row at y = 0) or lying flat (y = 0).
    PxCloth* Patch(bool hanging, bool fixTopRow)
    {
        m_Rest.clear();
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
            {
                const PxVec3 p = hanging ? PxVec3(c * kSpacing, -r * kSpacing, 0.0f) : PxVec3(c * kSpacing, 0.0f, r * kSpacing);
                // The second argument is the inverse weight: 0 makes a particle immovable by the
                // solver, 1 leaves it free. Row 0 is held only when fixTopRow is set.
                m_Rest.push_back(PxClothParticle(p, fixTopRow && r == 0 ? 0.0f : 1.0f));
            }
        std::vector<PxU16> triangles;
        for (int r = 0; r + 1 < kSide; ++r)
            for (int c = 0; c + 1 < kSide; ++c)
            {
                // Corners of one grid cell: a and b on row r, d and e below them. The first cell
                // gives 0, 1, 9, 10 and the triangles 0 1 9 and 1 10 9, which share the diagonal
                // from b to d. The 64 cells give 128 triangles.
                const PxU16 a = PxU16(r * kSide + c), b = PxU16(a + 1), d = PxU16(a + kSide), e = PxU16(d + 1);
                triangles.insert(triangles.end(), {a, b, d, b, e, d});
            }
        PxClothMeshDesc mesh;
        mesh.points.count = PxU32(m_Rest.size());
        // The points are read straight out of the particle array, whose elements begin with the
        // position; the stride steps over the inverse weight that follows it.
        mesh.points.stride = sizeof(PxClothParticle);
        mesh.points.data = m_Rest.data();
        mesh.triangles.count = PxU32(triangles.size() / 3);
        mesh.triangles.stride = 6;
        mesh.triangles.data = triangles.data();
        PxClothFabric* fabric = PxClothFabricCreate(*m_Physics, mesh, PxVec3(0.0f, -1.0f, 0.0f));
        EXPECT_NE(fabric, nullptr);
        if (fabric == nullptr)
            return nullptr;
        PxCloth* cloth = m_Physics->createCloth(PxTransform(), *fabric, m_Rest.data(), 0);
        // Drops the creator's reference at once. The cloth holds its own, so the fabric lives as
        // long as the cloth and the tests have no fabric to release.
        fabric->release();
        EXPECT_NE(cloth, nullptr);
        if (cloth != nullptr)
            m_Scene->addActor(*cloth);
        return cloth;
    }

    std::vector<PxClothParticle> Particles(PxCloth& cloth)
    {
        // The locked pointer is good only until unlock, so the particles are copied out first. The
        // lock must also be given back before the next step.
        PxClothParticleData* data = cloth.lockParticleData(PxDataAccessFlag::eREADABLE);
        std::vector<PxClothParticle> out(data->particles, data->particles + cloth.getNbParticles());
        data->unlock();
        return out;
    }

    void Step()
    {
        // A fatal assertion in a helper returns from the helper only, so after a failed step the
        // calling test carries on with its next line.
        ASSERT_TRUE(m_Scene->simulate(1.0f / 60.0f));
        ASSERT_TRUE(m_Scene->fetchResults(true));
    }

    ClothBlocks m_Blocks;
    ClothErrors m_Errors;
    PxFoundation* m_Foundation = nullptr;
    PxPhysics* m_Physics = nullptr;
    PxScene* m_Scene = nullptr;
    std::vector<PxClothParticle> m_Rest;
};
}  // namespace

TEST_F(KitClothTest, FixedParticlesStayWhileTheRestFalls)
{
    // Lying flat, held along its first row.
    PxCloth* cloth = Patch(false, true);
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(m_Scene->getNbActors(PxActorTypeFlag::eCLOTH), 1u);
    EXPECT_EQ(m_Scene->getNbActors(PxActorTypeFlag::eRIGID_DYNAMIC | PxActorTypeFlag::eRIGID_STATIC), 0u);
    for (int i = 0; i < 60; ++i)
        Step();
    const std::vector<PxClothParticle> now = Particles(*cloth);
    for (int c = 0; c < kSide; ++c)
    {
        // Compared exactly, without a tolerance: a particle of inverse weight 0 must not be
        // touched by gravity or by the constraints. The first kSide entries are the held row.
        EXPECT_EQ(now[c].pos.x, m_Rest[c].pos.x);
        EXPECT_EQ(now[c].pos.y, m_Rest[c].pos.y);
        EXPECT_EQ(now[c].pos.z, m_Rest[c].pos.z);
    }
    float lowest = 0.0f;
    for (const PxClothParticle& p : now)
    {
        EXPECT_TRUE(p.pos.isFinite());
        lowest = std::min(lowest, p.pos.y);
    }
    for (int c = 0; c < kSide; ++c)
        EXPECT_LT(now[8 * kSide + c].pos.y, -0.3f) << "the far row has swung down";
    // i % kSide is the held particle at the head of the same column: 75 is row 8, column 3, and is
    // measured against particle 3. The cloth between them is at most 0.8 m long, and 5 percent is
    // allowed for stretch.
    for (size_t i = 1; i < now.size(); ++i)
        EXPECT_LE(Distance(now[i].pos, now[i % kSide].pos), 0.8f * 1.05f) << "no longer than the cloth";
    const PxBounds3 bounds = cloth->getWorldBounds(1.0f);
    EXPECT_LE(bounds.minimum.y, lowest + 1e-5f);
    EXPECT_NEAR(bounds.maximum.y, 0.0f, 1e-5f);
    EXPECT_TRUE(m_Errors.codes.empty());
    cloth->release();
    EXPECT_EQ(m_Scene->getNbActors(PxActorTypeFlag::eCLOTH), 0u);
}

TEST_F(KitClothTest, MotionConstraintsHoldEveryParticleNearItsPlace)
{
    PxCloth* cloth = Patch(true, true);
    ASSERT_NE(cloth, nullptr);
    std::vector<PxClothParticleMotionConstraint> limits(m_Rest.size());
    for (size_t i = 0; i < limits.size(); ++i)
    {
        limits[i].pos = m_Rest[i].pos;
        limits[i].radius = 0.1f;
    }
    // No count is passed, so the array must hold one constraint for each particle, in particle
    // order.
    cloth->setMotionConstraints(limits.data());
    EXPECT_EQ(cloth->getNbMotionConstraints(), PxU32(m_Rest.size()));
    for (int frame = 0; frame < 60; ++frame)
    {
        Step();
        const std::vector<PxClothParticle> now = Particles(*cloth);
        for (size_t i = 0; i < now.size(); ++i)
            ASSERT_LE(Distance(now[i].pos, m_Rest[i].pos), 0.1f + 1e-4f) << "particle " << i << " frame " << frame;
    }
}

TEST_F(KitClothTest, ACollisionSphereUnderThePatchKeepsEveryParticleOutside)
{
    PxCloth* cloth = Patch(false, false);
    ASSERT_NE(cloth, nullptr);
    // The sphere's top is at y = -0.05, right under the middle particle at (0.4, 0, 0.4). Free
    // fall covers those 5 cm in about six steps, so by frame 10 the middle has landed.
    const PxClothCollisionSphere sphere{PxVec3(0.4f, -0.35f, 0.4f), 0.3f};
    cloth->setCollisionSpheres(&sphere, 1);
    for (int frame = 0; frame < 60; ++frame)
    {
        Step();
        for (const PxClothParticle& p : Particles(*cloth))
            ASSERT_GE(Distance(p.pos, sphere.pos), sphere.radius - 1e-3f) << "frame " << frame;
        if (frame == 10)
        {
            EXPECT_NEAR(Distance(Particles(*cloth)[4 * kSide + 4].pos, sphere.pos), sphere.radius, 1e-3f) << "the middle lies on the sphere";
        }
    }
}

TEST_F(KitClothTest, BadParticlesAndFabricsAreRefused)
{
    PxCloth* cloth = Patch(true, true);
    ASSERT_NE(cloth, nullptr);
    std::vector<PxClothParticle> bad = m_Rest;
    // Index 40 is the middle particle. One bad value among 81 must refuse the whole array, and
    // because NaN equals nothing, the comparison below would fail had it been stored.
    bad[40].pos.x = std::numeric_limits<float>::quiet_NaN();
    m_Errors.codes.clear();
    cloth->setParticles(bad.data(), nullptr);
    ASSERT_EQ(m_Errors.codes.size(), 1u);
    EXPECT_EQ(m_Errors.codes[0], PxErrorCode::eINVALID_PARAMETER);
    EXPECT_EQ(Particles(*cloth)[40].pos.x, m_Rest[40].pos.x) << "the particles kept";

    m_Errors.codes.clear();
    const PxClothParticle points[3] = {PxClothParticle(PxVec3(0, 0, 0), 1), PxClothParticle(PxVec3(1, 0, 0), 1), PxClothParticle(PxVec3(0, 1, 0), 1)};
    // Three points allow the indices 0 to 2, so 3 is the first one out of range.
    const PxU16 triangle[3] = {0, 1, 3};
    PxClothMeshDesc mesh;
    mesh.points.count = 3;
    mesh.points.stride = sizeof(PxClothParticle);
    mesh.points.data = points;
    mesh.triangles.count = 1;
    mesh.triangles.stride = 6;
    mesh.triangles.data = triangle;
    EXPECT_EQ(PxClothFabricCreate(*m_Physics, mesh, PxVec3(0, -1, 0)), nullptr) << "an index past the points";
    EXPECT_EQ(m_Errors.codes.size(), 1u);
}

TEST_F(KitClothTest, AStillClothSleepsUntilSomethingMovesIt)
{
    PxCloth* cloth = Patch(false, true);
    ASSERT_NE(cloth, nullptr);
    cloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    EXPECT_EQ(cloth->getSleepLinearVelocity(), 0.0f);
    Step();
    EXPECT_FALSE(cloth->isSleeping()) << "a threshold of 0 never sleeps";

    cloth->setSleepLinearVelocity(0.1f);
    Step();
    EXPECT_TRUE(cloth->isSleeping()) << "no particle moved";
    const PxTransform same;
    cloth->setTargetPose(same);
    // Five metres above the cloth, it can't touch it. What wakes the cloth is the change to the
    // sphere list, not a contact.
    const PxClothCollisionSphere far{PxVec3(0.0f, 5.0f, 0.0f), 0.1f};
    cloth->setCollisionSpheres(&far, 1);
    EXPECT_FALSE(cloth->isSleeping()) << "a new collision sphere";
    Step();
    EXPECT_TRUE(cloth->isSleeping());
    cloth->setTargetPose(same);
    cloth->setCollisionSpheres(&far, 1);
    Step();
    EXPECT_TRUE(cloth->isSleeping()) << "the same pose and spheres leave it asleep";

    // Gravity back: it wakes, and a step under it moves every free particle by g dt^2.
    cloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, false);
    EXPECT_FALSE(cloth->isSleeping());
    Step();
    EXPECT_FALSE(cloth->isSleeping()) << "9.81 / 60 m/s is above 0.1";
    // One step from rest moves a free particle by 9.81 / 3600, about 2.7 mm, well past the 1 mm
    // asked for here.
    EXPECT_LT(Particles(*cloth)[8 * kSide].pos.y, -1e-3f);

    // Asleep under a threshold it cannot reach, it hangs where it stopped.
    cloth->setSleepLinearVelocity(100.0f);
    Step();
    ASSERT_TRUE(cloth->isSleeping());
    const std::vector<PxClothParticle> stopped = Particles(*cloth);
    for (int i = 0; i < 5; ++i)
        Step();
    const std::vector<PxClothParticle> later = Particles(*cloth);
    for (size_t i = 0; i < later.size(); ++i)
        ASSERT_EQ(later[i].pos.y, stopped[i].pos.y) << i;
    // The threshold is still 100, so the cloth may go back to sleep at once. The check relies on
    // the step moving the particles before it puts them to sleep, and so looks after a single
    // step.
    cloth->wakeUp();
    Step();
    EXPECT_LT(Particles(*cloth)[8 * kSide].pos.y, stopped[8 * kSide].pos.y) << "woken, it falls on";
}
