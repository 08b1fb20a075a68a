// Cloth on a skinned renderer's mesh: initialisation and its refusals, the property rules, the
// exchange with the skin, the cloth scene's life in the late update, and a patch stepped for real.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Physics/PhysicsTestSupport.h"

using namespace physx;

namespace
{
// Nine vertices a side give 81 particles and 8 x 8 cells, and a width of 8 x 0.1 = 0.8.
constexpr int kSide = 9;
constexpr float kSpacing = 0.1f;

// Fixture that builds cloth patches and drives them by hand. m_Mesh, m_Rest and m_Renderer
// describe the latest patch; since each patch has the same rest pose, m_Rest also serves for an
// earlier one.
class ClothTest : public PhysicsTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassIDFor<Cloth>();
        RegisterClassIDFor<SphereCollider>();
        RegisterClassIDFor<CapsuleCollider>();
    }

    void SetUp() override
    {
        PhysicsTest::SetUp();
        // The global device now points at a member of this fixture, so TearDown has to take it
        // away again before the fixture dies.
        SetGfxDevice(&m_Device);
        TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        SetManagerByIndex(kTimeManager, time);
        MakeManager();
        // The previous interface is kept so that TearDown can put it back; m_Module lives no
        // longer than the fixture.
        m_Saved = GetIPhysics();
        SetIPhysics(&m_Module);
    }

    void TearDown() override
    {
        // The steps undo SetUp in reverse order, and the device goes last so that it is still set
        // while the base class tears down.
        SetIPhysics(m_Saved);
        PhysicsTest::TearDown();
        SetGfxDevice(nullptr);
    }

    Palvo::GameObject* Make(const char* name, const Vector3f& position)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        go->Activate();
        t->SetWorldPosition(position);
        return go;
    }

    // A 9 x 9 patch 0.8 m wide lying flat at y = 0 (rows along z), on a skinned renderer.
    Cloth* Patch(const std::vector<uint16_t>* triangles = nullptr, bool withRenderer = true)
    {
        // Passing `triangles` replaces the grid's indices, and withRenderer = false leaves out the
        // component that initialisation demands. The cloth is returned uninitialised, so a test
        // can set coefficients and colliders first.
        Palvo::GameObject* go = Make("Patch", Vector3f(0.0f, 0.0f, 0.0f));
        m_Mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        m_Rest.clear();
        // The vertex at row r and column c has index r * 9 + c. Index 40, for example, is row 4,
        // column 4: the middle of the patch at (0.4, 0, 0.4).
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                m_Rest.push_back(Vector3f(c * kSpacing, 0.0f, r * kSpacing));
        m_Mesh->SetVertices(m_Rest.data(), static_cast<uint32_t>(m_Rest.size()));
        std::vector<uint16_t> indices;
        if (triangles != nullptr)
            indices = *triangles;
        else
            for (int r = 0; r + 1 < kSide; ++r)
                for (int c = 0; c + 1 < kSide; ++c)
                {
                    // Each cell becomes two triangles that share the edge b-d. The first cell has
                    // a = 0, b = 1, d = 9, e = 10, which gives (0, 1, 9) and (1, 10, 9).
                    const uint16_t a = uint16_t(r * kSide + c), b = uint16_t(a + 1), d = uint16_t(a + kSide), e = uint16_t(d + 1);
                    indices.insert(indices.end(), {a, b, d, b, e, d});
                }
        m_Mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, true);
        if (withRenderer)
        {
            m_Renderer = NewObjectWithInstanceID<SkinnedMeshRenderer>(kMemBaseObject);
            go->AddComponentInternal(m_Renderer);
            m_Renderer->SetMesh(m_Mesh);
        }
        Cloth* cloth = NewObjectWithInstanceID<Cloth>(kMemBaseObject);
        go->AddComponentInternal(cloth);
        return cloth;
    }

    // The top row fixed (max distance 0), every other particle free.
    void FixTopRow(Cloth& cloth)
    {
        // There is one coefficient per vertex, and its first value is the max distance. Call this
        // after Patch(), which fills m_Rest, and before Initialize(), which reads the
        // coefficients. Row 0 is indices 0 to 8.
        cloth.Coefficients().assign(m_Rest.size(), Cloth::Coefficient(Cloth::kUnlimited, Cloth::kUnlimited));
        for (int c = 0; c < kSide; ++c)
            cloth.Coefficients()[static_cast<size_t>(c)].first = 0.0f;
    }

    // One frame: the rest pose as the skinned vertices, the scene stepped, the result read back.
    void Frame(Cloth& cloth)
    {
        // ReadBack writes its result into the buffer passed here, so m_Skin must be filled
        // beforehand and must not be reallocated until the frame ends. Afterwards it holds
        // simulated positions, no longer the skinned input.
        cloth.UpdateFromSkin(m_Skin.data(), nullptr, sizeof(Vector3f));
        PxScene* scene = GetPhysicsWorld().clothScene;
        // A failed assertion returns from this helper alone; the calling test goes on.
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->simulate(1.0f / 60.0f));
        // Passing true waits for the step to finish, so ReadBack sees its results.
        ASSERT_TRUE(scene->fetchResults(true));
        cloth.ReadBack();
    }

    // Takes each log entry without the error bit, in log order; errors are checked through
    // Errors() instead.
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> out;
        for (const PhysicsLogEntry& e : PhysicsLog())
            if (!(e.mode & kLogError))
                out.push_back(e.message);
        return out;
    }

    RecordingGfxDevice m_Device;
    PhysicsModule m_Module;
    IPhysics* m_Saved = nullptr;
    Mesh* m_Mesh = nullptr;
    SkinnedMeshRenderer* m_Renderer = nullptr;
    // The patch's vertices as built; tests compare against them and copy them into m_Skin.
    std::vector<Vector3f> m_Rest;
    // Goes both ways: skinned positions into a frame, cloth positions out of it.
    std::vector<Vector3f> m_Skin;
};
}  // namespace

TEST_F(ClothTest, InitialisationRefusesWhatItCannotBuild)
{
    Cloth* bare = Patch(nullptr, false);
    bare->Initialize();
    // Comparing the whole list also proves that no second error was logged.
    EXPECT_EQ(Errors(), std::vector<std::string>{"Cannot initialize Cloth: Missing SkinnedMeshRenderer component"});
    EXPECT_EQ(bare->GetSdkCloth(), nullptr);

    PhysicsLog().clear();
    Cloth* fixed = Patch();
    // A max distance of 0 on every vertex leaves nothing to simulate. That counts as a warning,
    // not an error, and no SDK cloth is made.
    fixed->Coefficients().assign(m_Rest.size(), Cloth::Coefficient(0.0f, Cloth::kUnlimited));
    fixed->Initialize();
    EXPECT_EQ(fixed->GetSdkCloth(), nullptr);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"All cloth particles are fixed so the Cloth component is not initialized"});
}

TEST_F(ClothTest, DegenerateTrianglesGoAndTethersNeedFixedParticles)
{
    // A triangle that repeats an index is dropped whole, here (0, 1, 1).
    std::vector<uint16_t> triangles = {0, 1, 1, 2, 3, 4};
    RemoveDegenerateClothTriangles(triangles);
    EXPECT_EQ(triangles, (std::vector<uint16_t>{2, 3, 4}));
    // The first triangle (5, 5, 6) is overwritten by the last one, (1, 1, 2), which is degenerate
    // as well. Moving on without testing the same slot again would leave it in.
    std::vector<uint16_t> twice = {5, 5, 6, 7, 8, 9, 1, 1, 2};
    RemoveDegenerateClothTriangles(twice);
    EXPECT_EQ(twice, (std::vector<uint16_t>{7, 8, 9})) << "the moved-in last one is tested too";

    // With no coefficients set, no particle is fixed, so there is nothing to tether to and the
    // stiffness is 0.
    Cloth* cloth = Patch();
    cloth->Initialize();
    ASSERT_NE(cloth->GetSdkCloth(), nullptr);
    EXPECT_EQ(cloth->GetSdkCloth()->getTetherConfig().stiffness, 0.0f) << "no fixed particle";
    // The grid has no degenerate triangle, so all 8 x 8 cells keep their two triangles of three
    // indices, 384 in total.
    EXPECT_EQ(cloth->GetTriangles().size(), size_t(8 * 8 * 6));
    Cloth* held = Patch();
    FixTopRow(*held);
    held->Initialize();
    ASSERT_NE(held->GetSdkCloth(), nullptr);
    EXPECT_EQ(held->GetSdkCloth()->getTetherConfig().stiffness, 1.0f);
}

TEST_F(ClothTest, PropertiesAreCorrectedAndReported)
{
    Cloth* cloth = Patch();
    // Each row gives a setter, its getter, the value passed in, the value expected back and the
    // error, where null means accepted silently. Values outside the range are clamped and
    // reported: a friction of 3 is stored as 1. The collision mass scale has no upper limit here,
    // so 7 is kept. A stretching stiffness of 0 is reported yet reads back as 0.
    const struct
    {
        void (Cloth::*set)(float);
        float (Cloth::*get)() const;
        float value;
        float stored;
        const char* message;
    } cases[] = {
        {&Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 0.0f, 0.0f, "value must be greater than 0"},
        {&Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 1.5f, 1.0f, "value must be smaller than or equal to 1"},
        {&Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 0.5f, 0.5f, nullptr},
        {&Cloth::SetBendingStiffness, &Cloth::GetBendingStiffness, -1.0f, 0.0f, "value must be greater than or equal to 0"},
        {&Cloth::SetBendingStiffness, &Cloth::GetBendingStiffness, 2.0f, 1.0f, "value must be smaller than or equal to 1"},
        {&Cloth::SetDamping, &Cloth::GetDamping, -0.5f, 0.0f, "value must be greater than or equal to 0"},
        {&Cloth::SetFriction, &Cloth::GetFriction, 3.0f, 1.0f, "value must be smaller than or equal to 1"},
        {&Cloth::SetCollisionMassScale, &Cloth::GetCollisionMassScale, -2.0f, 0.0f, "value must be greater than or equal to 0"},
        {&Cloth::SetCollisionMassScale, &Cloth::GetCollisionMassScale, 7.0f, 7.0f, nullptr},
        {&Cloth::SetSleepThreshold, &Cloth::GetSleepThreshold, -1.0f, 0.0f, "value must be greater than or equal to 0"},
    };
    // The cloth is never initialised in this test, so the setters have to work without an SDK
    // cloth.
    for (const auto& c : cases)
    {
        // Clearing the log for each case ties the error list below to that case alone.
        PhysicsLog().clear();
        (cloth->*c.set)(c.value);
        EXPECT_EQ((cloth->*c.get)(), c.stored) << c.value;
        EXPECT_EQ(Errors(), c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.value;
    }
    PhysicsLog().clear();
    cloth->SetSolverFrequency(0);
    EXPECT_EQ(cloth->GetSolverFrequency(), 1u);
    EXPECT_EQ(Errors(), std::vector<std::string>{"value must be greater than or equal to 1"});
}

TEST_F(ClothTest, AFixedRowHoldsWhileTheRestFallsAndTheSceneGoesWithTheLastCloth)
{
    Cloth* cloth = Patch();
    FixTopRow(*cloth);
    cloth->Initialize();
    ASSERT_NE(cloth->GetSdkCloth(), nullptr);
    // Initialisation also makes the cloth known to the renderer on the same game object.
    EXPECT_EQ(m_Renderer->GetCloth(), cloth);
    // The skin is filled once and not reset in the loop, so each frame's output is the next
    // frame's input. The free particles have no distance limit, so this doesn't hold them back,
    // and the fixed row comes out as it went in.
    m_Skin = m_Rest;
    // Undamped, the far row swings down past the fixed row and back.
    std::vector<float> lowest(kSide, 0.0f);
    // Sixty steps of 1/60 s make one second. The far row is row 8, indices 72 to 80, and its
    // lowest point is kept because the last frame may catch it on the way up.
    for (int frame = 0; frame < 60; ++frame)
    {
        Frame(*cloth);
        for (int c = 0; c < kSide; ++c)
            lowest[c] = std::min(lowest[c], m_Skin[8 * kSide + c].y);
    }
    for (int c = 0; c < kSide; ++c)
    {
        // Exact equality is meant: fixed particles sit on their skinned positions, with no solver
        // drift to allow for.
        EXPECT_EQ(m_Skin[c].x, m_Rest[c].x) << "read back into the skin buffer exactly";
        EXPECT_EQ(m_Skin[c].y, m_Rest[c].y);
        EXPECT_EQ(m_Skin[c].z, m_Rest[c].z);
    }
    for (int c = 0; c < kSide; ++c)
        EXPECT_LT(lowest[c], -0.6f) << "the far row has fallen";
    EXPECT_TRUE(Errors().empty());

    Vector3f center, extent;
    ASSERT_TRUE(m_Module.GetClothWorldBounds(cloth, center, extent));
    // Centre plus extent is the top of the box, and the highest particles are those held at y = 0.
    EXPECT_NEAR(center.y + extent.y, 0.0f, 1e-4f) << "the cloth's top is the fixed row";

    // The cloth goes; the next late update releases the scene that no longer holds any.
    DestroyObjectLowLevel(cloth);
    // Destroying the cloth doesn't release the scene by itself; it is still there until the late
    // update runs.
    ASSERT_NE(GetPhysicsWorld().clothScene, nullptr);
    GetPhysicsManager().LateClothUpdate();
    EXPECT_EQ(GetPhysicsWorld().clothScene, nullptr);
}

TEST_F(ClothTest, MotionConstraintsAndASphereHoldTheParticles)
{
    Cloth* cloth = Patch();
    // Each particle may stray at most 0.1 from its skinned position.
    cloth->Coefficients().assign(m_Rest.size(), Cloth::Coefficient(0.1f, Cloth::kUnlimited));
    cloth->Initialize();
    ASSERT_NE(cloth->GetSdkCloth(), nullptr);
    m_Skin = m_Rest;
    for (int frame = 0; frame < 60; ++frame)
    {
        Frame(*cloth);
        for (size_t i = 0; i < m_Rest.size(); ++i)
            ASSERT_LE(Magnitude(m_Skin[i] - m_Rest[i]), 0.1f + 1e-4f) << "particle " << i << " frame " << frame;
        // Without this reset the next frame would take the fallen cloth as its skin, and the
        // limits would sink along with it instead of staying around the rest pose.
        m_Skin = m_Rest;
    }

    // A sphere collider under the free patch: no particle enters it.
    Cloth* free = Patch();
    free->Initialize();
    // The ball sits under the middle of the patch with its top at -0.4 + 0.3 = -0.1, so every
    // particle starts outside it.
    Palvo::GameObject* ball = Make("Ball", Vector3f(0.4f, -0.4f, 0.4f));
    SphereCollider* sphere = NewObjectWithInstanceID<SphereCollider>(kMemBaseObject);
    sphere->m_Radius = 0.3f;
    ball->AddComponentInternal(sphere);
    // A pair without a second collider stands for a single sphere, hence the count of 1 below.
    free->SphereColliderPairs().push_back({sphere, nullptr});
    // The cloth was already initialised without colliders; this second call is made so that it
    // takes in the pair just added.
    free->Initialize();
    ASSERT_NE(free->GetSdkCloth(), nullptr);
    EXPECT_EQ(free->GetSdkCloth()->getNbCollisionSpheres(), 1u);
    const Vector3f centre(0.4f, -0.4f, 0.4f);
    m_Skin = m_Rest;
    for (int frame = 0; frame < 60; ++frame)
    {
        Frame(*free);
        // The positions come from the cloth itself, and 1 mm of penetration is allowed for the
        // solver.
        for (const Vector3f& p : free->GetParticlePositions())
            ASSERT_GE(Magnitude(p - centre), 0.3f - 1e-3f) << "frame " << frame;
        m_Skin = m_Rest;
    }
}

TEST_F(ClothTest, ACapsuleColliderUnderThePatchIsTwoJoinedSpheresThatHoldItUp)
{
    Cloth* cloth = Patch();
    // Along x through (0.4, -0.4, 0.4) on a game object scaled by 0.5: radius 0.4 x 0.5 = 0.2,
    // height 2 x 0.5 = 1, cylinder 0.6, so its end spheres sit at x = 0.1 and 0.7.
    Palvo::GameObject* holder = Make("Holder", Vector3f(0.4f, -0.4f, 0.4f));
    static_cast<Transform*>(holder->FindTransform())->SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
    CapsuleCollider* capsule = NewObjectWithInstanceID<CapsuleCollider>(kMemBaseObject);
    capsule->m_Capsule.radius = 0.4f;
    capsule->m_Capsule.height = 2.0f;
    capsule->m_Capsule.direction = 0;
    holder->AddComponentInternal(capsule);
    cloth->CapsuleColliders().push_back(capsule);
    // The null entry must be passed over: the counts below are those of the one real capsule.
    cloth->CapsuleColliders().push_back(nullptr);
    cloth->Initialize();
    ASSERT_NE(cloth->GetSdkCloth(), nullptr);
    EXPECT_EQ(cloth->GetSdkCloth()->getNbCollisionSpheres(), 2u);
    EXPECT_EQ(cloth->GetSdkCloth()->getNbCollisionCapsules(), 1u);
    // The axis ends lie half the cylinder, 0.3, to either side of x = 0.4.
    const Vector3f a(0.1f, -0.4f, 0.4f), b(0.7f, -0.4f, 0.4f);
    // Distance from p to the capsule's axis. As the axis runs along x, the nearest point is p.x
    // clamped to its ends: for p at x = 0.9, t is cut from 0.8 to 0.6 and the distance is measured
    // from b.
    auto distance = [&](const Vector3f& p) {
        const float t = std::clamp(p.x - a.x, 0.0f, b.x - a.x);
        return Magnitude(p - (a + Vector3f(t, 0.0f, 0.0f)));
    };
    // Tracks the nearest approach, so that a patch which never came down to the capsule can't
    // pass.
    float closest = 1.0f;
    m_Skin = m_Rest;
    for (int frame = 0; frame < 60; ++frame)
    {
        Frame(*cloth);
        for (const Vector3f& p : cloth->GetParticlePositions())
        {
            ASSERT_GE(distance(p), 0.2f - 1e-3f) << "frame " << frame;
            closest = std::min(closest, distance(p));
        }
        m_Skin = m_Rest;
    }
    EXPECT_LT(closest, 0.2f + 1e-2f) << "the patch lies on the capsule";
    EXPECT_EQ(cloth->GetSdkCloth()->getNbCollisionCapsules(), 1u) << "kept through the frames' sphere updates";
}

TEST_F(ClothTest, ANonFiniteSkinnedPositionIsOneKitErrorAndTheParticlesStay)
{
    Cloth* cloth = Patch();
    FixTopRow(*cloth);
    cloth->Initialize();
    ASSERT_NE(cloth->GetSdkCloth(), nullptr);
    m_Skin = m_Rest;
    // One good frame first gives the particles valid positions to compare with.
    Frame(*cloth);
    const std::vector<Vector3f> before = cloth->GetParticlePositions();
    // One bad component in the middle vertex, which is a free particle.
    m_Skin[40].x = std::numeric_limits<float>::quiet_NaN();
    PhysicsLog().clear();
    // The upload is called without a step after it, so any change in the particles could come from
    // this call alone.
    cloth->UpdateFromSkin(m_Skin.data(), nullptr, sizeof(Vector3f));
    EXPECT_EQ(Errors().size(), 1u);
    // The SDK's own particles are read, since those are what the bad value must not reach. The
    // lock is held until unlock() below; the fatal check in between returns only when there is
    // nothing to unlock.
    PxClothParticleData* data = cloth->GetSdkCloth()->lockParticleData(PxDataAccessFlag::eREADABLE);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->particles[40].pos.x, before[40].x);
    EXPECT_TRUE(data->particles[40].pos.isFinite());
    data->unlock();
}
