// The physics kit stepped for real: free fall, resting contact, the pair filter, materials and
// bounce, refusals, tasks, and memory taken from the host and all given back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Physics3D/PhysicsKit.h"
#include "Platform/Physics3D/PhysicsKitTesting.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Physics/PhysicsAdapters.h"

using namespace physx;

namespace
{
// Counts the blocks the kit holds at the moment. Tests hand it over by reference, so it must
// outlive the foundation, and they compare live with zero once the foundation has gone.
class CountingAllocator : public PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        ++live;
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* ptr) override
    {
        // Freeing null is allowed and gives nothing back, so it must not lower the count;
        // otherwise a real leak could be cancelled out.
        if (ptr != nullptr)
            --live;
        std::free(ptr);
    }
    int live = 0;
};

struct KitReport
{
    PxErrorCode::Enum code;
    std::string message;
    std::string file;
    int line;
};

class RecordingErrors : public PxErrorCallback
{
public:
    void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) override
    {
        // The texts are copied into strings, so a report can be read after the callback has
        // returned. A null file name becomes an empty string, because a std::string can't be built
        // from null.
        reports.push_back(KitReport{code, message, file != nullptr ? file : "", line});
    }
    std::vector<KitReport> reports;
};

// The filter shader is a plain function with no object behind it, so what it sees goes into these
// file-level variables. SetUp resets the counter but not the attributes, which mean something only
// after a pair has been filtered in the current test.
int s_ShaderCalls;
PxFilterObjectAttributes s_LastAttributes[2];

// Pairs whose layer words differ in bit 0 never touch; every other pair solves its contacts.
PxFilterFlags OddLayersApartShader(PxFilterObjectAttributes a0, PxFilterData d0, PxFilterObjectAttributes a1, PxFilterData d1,
                                   PxPairFlags& flags)
{
    ++s_ShaderCalls;
    s_LastAttributes[0] = a0;
    s_LastAttributes[1] = a1;
    // Only bit 0 of the exclusive or counts: layers 0 and 1 give 1 and are suppressed, while 0 and
    // 2 give 2, whose bit 0 is clear, and collide. A suppressed pair returns before the pair flags
    // are set.
    if ((d0.word0 ^ d1.word0) & 1)
        return PxFilterFlag::eSUPPRESS;
    flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

// Runs each task inside submitTask, on the thread that submits it, so there are no workers to wait
// for and the recorded order is fixed. The name is noted before the run, so a task submitted from
// within another is listed after it.
class CountingDispatcher : public PxCpuDispatcher
{
public:
    void submitTask(PxBaseTask& task) override
    {
        submitted.push_back(task.getName());
        task.run();
        // Releasing after the run lets go of the task's continuation. Without it, a completion
        // task waiting on the step would keep a reference and never run.
        task.release();
    }
    PxU32 getWorkerCount() const override { return 0; }
    std::vector<std::string> submitted;
};

class CountingTask : public PxLightCpuTask
{
public:
    void run() override { ++runs; }
    const char* getName() const override { return "Counting"; }
    int runs = 0;
};

class PhysicsKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_ShaderCalls = 0;
        m_Foundation = PxCreateFoundation(PX_PHYSICS_VERSION, m_Allocator, m_Errors);
        ASSERT_NE(m_Foundation, nullptr);
        m_Physics = PxCreatePhysics(PX_PHYSICS_VERSION, *m_Foundation, PxTolerancesScale());
        ASSERT_NE(m_Physics, nullptr);
        m_Material = m_Physics->createMaterial(0.6f, 0.6f, 0.0f);
        PxSceneDesc desc(m_Physics->getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &OddLayersApartShader;
        // Asked for in SetUp and not in a constructor: by now the derived fixture is fully built,
        // so its override is the one called and its dispatcher member exists.
        desc.cpuDispatcher = DispatcherForTest();
        m_Scene = m_Physics->createScene(desc);
        ASSERT_NE(m_Scene, nullptr);
    }

    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when either pointer may still be
        // null.
        if (m_Physics != nullptr)
            m_Physics->release();
        if (m_Foundation != nullptr)
            m_Foundation->release();
        EXPECT_EQ(m_Allocator.live, 0) << "every block the kit took went back";
    }

    virtual PxCpuDispatcher* DispatcherForTest() { return nullptr; }

    void Step(int count, float dt = 0.02f)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_TRUE(m_Scene->simulate(dt));
            ASSERT_TRUE(m_Scene->fetchResults(true));
        }
    }

    // The layer is written to the shape before the body joins the scene, so the first time the
    // shader sees a pair it already has the right words.
    PxRigidDynamic* Sphere(float y, float radius, PxU32 layer = 0, float x = 0.0f)
    {
        PxRigidDynamic* body = m_Physics->createRigidDynamic(PxTransform(PxVec3(x, y, 0.0f)));
        PxShape* shape = body->createShape(PxSphereGeometry(radius), *m_Material);
        shape->setSimulationFilterData(PxFilterData(layer, 0, 0, 0));
        m_Scene->addActor(*body);
        return body;
    }

    PxRigidStatic* Box(const PxVec3& centre, const PxVec3& halfExtents, PxU32 layer = 0, PxMaterial* material = nullptr)
    {
        PxRigidStatic* box = m_Physics->createRigidStatic(PxTransform(centre));
        PxShape* shape = box->createShape(PxBoxGeometry(halfExtents), material != nullptr ? *material : *m_Material);
        shape->setSimulationFilterData(PxFilterData(layer, 0, 0, 0));
        m_Scene->addActor(*box);
        return box;
    }

    CountingAllocator m_Allocator;
    RecordingErrors m_Errors;
    PxFoundation* m_Foundation = nullptr;
    PxPhysics* m_Physics = nullptr;
    PxMaterial* m_Material = nullptr;
    PxScene* m_Scene = nullptr;
};
}  // namespace

TEST_F(PhysicsKitTest, ASphereFallsBySemiImplicitEuler)
{
    PxRigidDynamic* sphere = Sphere(10.0f, 0.5f);
    // Fifty steps of 0.02 s make one second. The exact parabola would end at 10 - 4.905 = 5.095,
    // about 0.1 m higher, so the tolerance below tells this integration scheme from the exact one.
    Step(50);
    // After n steps y = y0 - g dt^2 n (n + 1) / 2: 10 - 9.81 * 0.0004 * 1275.
    EXPECT_NEAR(sphere->getGlobalPose().p.y, 4.9969f, 1e-4f);
    EXPECT_NEAR(sphere->getLinearVelocity().y, -9.81f, 1e-4f);
    EXPECT_TRUE(m_Errors.reports.empty());
}

TEST_F(PhysicsKitTest, ASphereRestsOnTopOfAStaticBoxAndTheShaderSeesEachNewPairOnce)
{
    // Box top at y = 1; a sphere of radius 0.5 dropped from y = 3 rests with its centre at 1.5.
    Box(PxVec3(0.0f, 0.5f, 0.0f), PxVec3(2.0f, 0.5f, 2.0f));
    PxRigidDynamic* sphere = Sphere(3.0f, 0.5f);
    // The sphere has 1.5 m to fall, which takes about 0.55 s; the rest of the three seconds lets
    // it settle.
    Step(150);
    EXPECT_NEAR(sphere->getGlobalPose().p.y, 1.5f, 0.01f);
    EXPECT_NEAR(sphere->getLinearVelocity().y, 0.0f, 0.05f);
    EXPECT_EQ(s_ShaderCalls, 1) << "the pair is filtered when it appears, not on every step";
    // The order in which the shader gets the two objects isn't assumed, so the attributes are
    // combined. A rigid static contributes no bits, which leaves the dynamic type alone unless
    // some further flag, such as trigger, is set.
    EXPECT_EQ(s_LastAttributes[0] | s_LastAttributes[1], PxFilterObjectType::eRIGID_DYNAMIC) << "one static, one dynamic, no trigger";
}

TEST_F(PhysicsKitTest, LayersTheShaderSeparatesNeverTouch)
{
    // Odd and even layers are kept apart: the layer-1 sphere falls through the layer-0 box and
    // lands on the layer-1 box below it; the layer-0 sphere beside it stays on the upper box.
    Box(PxVec3(0.0f, 4.5f, 0.0f), PxVec3(4.0f, 0.5f, 2.0f), 0);
    Box(PxVec3(0.0f, 0.5f, 0.0f), PxVec3(4.0f, 0.5f, 2.0f), 1);
    PxRigidDynamic* apart = Sphere(7.0f, 0.5f, 1, -2.0f);
    // Layer 2 and not 0, which shows that the shader looks at bit 0 and not at equal layers. Both
    // boxes reach from x = -4 to 4, so each sphere starts above both of them.
    PxRigidDynamic* together = Sphere(7.0f, 0.5f, 2, 2.0f);
    Step(150);
    EXPECT_NEAR(apart->getGlobalPose().p.y, 1.5f, 0.01f);
    EXPECT_NEAR(together->getGlobalPose().p.y, 5.5f, 0.01f);

    // Two static boxes overlapping never make a pair at all.
    const int before = s_ShaderCalls;
    // This pair is far from the earlier boxes, which end at x = 4. Both boxes are on layer 0 and
    // overlap from 9.5 to 11, so a pair formed between them would reach the shader and raise the
    // count.
    Box(PxVec3(10.0f, 0.0f, 0.0f), PxVec3(1.0f, 1.0f, 1.0f));
    Box(PxVec3(10.5f, 0.0f, 0.0f), PxVec3(1.0f, 1.0f, 1.0f));
    Step(2);
    EXPECT_EQ(s_ShaderCalls, before);
}

TEST_F(PhysicsKitTest, ContactMaterialsCombineAndSlidingUsesDynamicFriction)
{
    // A box sliding at 2 m/s loses mu * g * dt of speed per step; the two materials' dynamic
    // friction combine by the larger of their modes. Static friction (5) plays no part.
    struct Case
    {
        float floorFriction, boxFriction;
        PxCombineMode::Enum floorMode, boxMode;
        bool disable;
        float mu;
    };
    // Floor and box friction are the same in each row, so only the mode changes the result: the
    // average is 0.5, the smaller 0.2, the product 0.16 and the larger 0.8. In the third row
    // multiply outranks average, in the fourth max outranks min. The last row switches friction
    // off on one material, which is enough for both.
    const Case cases[] = {
        {0.2f, 0.8f, PxCombineMode::eAVERAGE, PxCombineMode::eAVERAGE, false, 0.5f},
        {0.2f, 0.8f, PxCombineMode::eMIN, PxCombineMode::eAVERAGE, false, 0.2f},
        {0.2f, 0.8f, PxCombineMode::eAVERAGE, PxCombineMode::eMULTIPLY, false, 0.16f},
        {0.2f, 0.8f, PxCombineMode::eMAX, PxCombineMode::eMIN, false, 0.8f},
        {0.2f, 0.8f, PxCombineMode::eAVERAGE, PxCombineMode::eAVERAGE, true, 0.0f},
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        PxMaterial* floorMaterial = m_Physics->createMaterial(5.0f, c.floorFriction, 0.0f);
        PxMaterial* boxMaterial = m_Physics->createMaterial(5.0f, c.boxFriction, 0.0f);
        floorMaterial->setFrictionCombineMode(c.floorMode);
        boxMaterial->setFrictionCombineMode(c.boxMode);
        boxMaterial->setFlag(PxMaterialFlag::eDISABLE_FRICTION, c.disable);
        Box(PxVec3(x, -0.5f, 0.0f), PxVec3(4.0f, 0.5f, 1.0f), 0, floorMaterial);
        // The floor's top is at y = 0 and the box is 0.25 m in half height, so it starts in
        // contact and doesn't drop first. From x - 3 it slides at most 0.4 m in the ten steps and
        // stays on its floor.
        PxRigidDynamic* box = m_Physics->createRigidDynamic(PxTransform(PxVec3(x - 3.0f, 0.25f, 0.0f)));
        box->createShape(PxBoxGeometry(PxVec3(0.25f, 0.25f, 0.25f)), *boxMaterial);
        box->setLinearVelocity(PxVec3(2.0f, 0.0f, 0.0f));
        m_Scene->addActor(*box);
        Step(10);
        // Ten steps last 0.2 s, so mu 0.5 leaves 2 - 0.981 = 1.019 m/s. Even mu 0.8 leaves about
        // 0.43 m/s: no box comes to a stop, where the formula would no longer hold.
        EXPECT_NEAR(box->getLinearVelocity().x, 2.0f - c.mu * 9.81f * 0.2f, 0.06f) << "mu " << c.mu;
        // Earlier floors and boxes stay in the scene. Floors are 8 m long, so a shift of 20 m
        // keeps the cases from touching.
        x += 20.0f;
    }
}

TEST_F(PhysicsKitTest, OnlyApproachesFasterThanTheBounceThresholdBounce)
{
    PxMaterial* bouncy = m_Physics->createMaterial(0.5f, 0.5f, 1.0f);
    Box(PxVec3(0.0f, -0.5f, 0.0f), PxVec3(10.0f, 0.5f, 2.0f), 0, bouncy);
    EXPECT_FLOAT_EQ(m_Scene->getBounceThresholdVelocity(), 2.0f) << "0.2 of the tolerance speed";
    // Dropped from 0.1 m above the floor the sphere meets it at about 1.4 m/s, from 1 m at 4.4 m/s.
    struct Drop
    {
        float x, height;
        bool bounces;
    } drops[] = {{-4.0f, 0.1f, false}, {4.0f, 1.0f, true}};
    PxRigidDynamic* spheres[2];
    for (int i = 0; i < 2; ++i)
    {
        // The radius is added to the height, so height is the gap between the sphere's underside
        // and the floor.
        spheres[i] = m_Physics->createRigidDynamic(PxTransform(PxVec3(drops[i].x, 0.5f + drops[i].height, 0.0f)));
        spheres[i]->createShape(PxSphereGeometry(0.5f), *bouncy);
        m_Scene->addActor(*spheres[i]);
    }
    float highest[2] = {0.0f, 0.0f};
    for (int step = 0; step < 40; ++step)
    {
        Step(1);
        // Only steps 26 to 39 count. By then both spheres have met the floor, after about 0.14 s
        // and 0.45 s (some 23 steps), and the fast one is still rising from its bounce.
        for (int i = 0; i < 2; ++i)
            highest[i] = step > 25 ? std::max(highest[i], spheres[i]->getLinearVelocity().y) : highest[i];
    }
    EXPECT_LT(highest[0], 0.1f) << "the slow sphere stays down";
    EXPECT_GT(highest[1], 1.0f) << "the fast sphere is on its way up again";
}

TEST_F(PhysicsKitTest, RefusalsAreReportedUnderTheErrorLevel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PxRigidDynamic* body = m_Physics->createRigidDynamic(PxTransform());
    struct Refusal
    {
        const char* what;
        // The attempts are lambdas without captures, since only those convert to a plain function
        // pointer. The NaN therefore comes in as the last argument. Each returns true when the kit
        // refused.
        bool (*attempt)(PxPhysics&, PxRigidDynamic&, PxMaterial&, float);
    } refusals[] = {
        {"static at a non-finite pose", [](PxPhysics& p, PxRigidDynamic&, PxMaterial&, float n) {
             return p.createRigidStatic(PxTransform(PxVec3(n, 0, 0))) == nullptr;
         }},
        {"box without volume", [](PxPhysics&, PxRigidDynamic& b, PxMaterial& m, float) {
             return b.createShape(PxBoxGeometry(PxVec3(1, 0, 1)), m) == nullptr;
         }},
        {"sphere of negative radius", [](PxPhysics&, PxRigidDynamic& b, PxMaterial& m, float) {
             return b.createShape(PxSphereGeometry(-1.0f), m) == nullptr;
         }},
        {"capsule of non-finite height", [](PxPhysics&, PxRigidDynamic& b, PxMaterial& m, float n) {
             return b.createShape(PxCapsuleGeometry(0.5f, n), m) == nullptr;
         }},
        {"shape at a non-finite local pose", [](PxPhysics&, PxRigidDynamic& b, PxMaterial& m, float n) {
             return b.createShape(PxSphereGeometry(1.0f), m, PxTransform(PxVec3(0, 0, 0), PxQuat(n, 0, 0, 1))) == nullptr;
         }},
    };
    for (const Refusal& r : refusals)
    {
        m_Errors.reports.clear();
        EXPECT_TRUE(r.attempt(*m_Physics, *body, *m_Material, nan)) << r.what;
        // Exactly one report per refusal, and a fatal check because the lines below read
        // reports[0].
        ASSERT_EQ(m_Errors.reports.size(), 1u) << r.what;
        EXPECT_EQ(m_Errors.reports[0].code, PxErrorCode::eINVALID_PARAMETER) << r.what;
        EXPECT_NE(m_Errors.reports[0].file.find("Platform/Physics3D/"), std::string::npos) << r.what;
        EXPECT_GT(m_Errors.reports[0].line, 0) << r.what;
    }
    // A pose refused leaves the old one; with parameter errors below the level nothing is said.
    body->setGlobalPose(PxTransform(PxVec3(1, 2, 3)));
    // The level is a mask of the codes to be reported. Inverting one code clears its bit and
    // leaves the others on.
    m_Foundation->setErrorLevel(~PxU32(PxErrorCode::eINVALID_PARAMETER));
    m_Errors.reports.clear();
    body->setGlobalPose(PxTransform(PxVec3(nan, 0, 0)));
    // The refused pose has y = 0 and the earlier one y = 2, so this tells which of them the body
    // kept.
    EXPECT_EQ(body->getGlobalPose().p.y, 2.0f);
    EXPECT_TRUE(m_Errors.reports.empty());
    EXPECT_EQ(body->getNbShapes(), 0u);
}

TEST_F(PhysicsKitTest, CreationChecksVersionAndOneFoundationAtATime)
{
    CountingAllocator other;
    RecordingErrors otherErrors;
    EXPECT_EQ(PxCreateFoundation(PX_PHYSICS_VERSION, other, otherErrors), nullptr) << "one foundation at a time";
    EXPECT_EQ(PxCreatePhysics(PX_PHYSICS_VERSION + 1, *m_Foundation, PxTolerancesScale()), nullptr);
    // The first material made stays first when later ones go.
    PxMaterial* second = m_Physics->createMaterial(0.1f, 0.1f, 0.1f);
    PxMaterial* third = m_Physics->createMaterial(0.2f, 0.2f, 0.2f);
    second->release();
    PxMaterial* listed[3] = {};
    // There is room for three, yet two are expected: the fixture's own material and the third. The
    // released one must leave neither a gap nor a changed order.
    ASSERT_EQ(m_Physics->getMaterials(listed, 3), 2u);
    EXPECT_EQ(listed[0], m_Material);
    EXPECT_EQ(listed[1], third);
    EXPECT_EQ(other.live, 0);
}

// Doesn't use the fixture, whose SetUp would already hold the one foundation allowed at a time.
// The setting is shared by the whole process and stays until it is cleared, so leaving it set
// would break tests that run later.
TEST(PhysicsKitSeam, TheSeamFailsCreationUntilCleared)
{
    CountingAllocator allocator;
    RecordingErrors errors;
    PxSetCreationFailureForTesting(PxCreationFailure::eFOUNDATION);
    EXPECT_EQ(PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors), nullptr);
    PxSetCreationFailureForTesting(PxCreationFailure::ePHYSICS);
    // With the failure moved on to the physics object, the foundation is created normally: the
    // setting hits only the creation it names.
    PxFoundation* foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
    ASSERT_NE(foundation, nullptr);
    EXPECT_EQ(PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale()), nullptr);
    PxSetCreationFailureForTesting(PxCreationFailure::eNONE);
    PxPhysics* physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
    ASSERT_NE(physics, nullptr);
    physics->release();
    foundation->release();
    EXPECT_EQ(allocator.live, 0);
}

namespace
{
class DispatchedKitTest : public PhysicsKitTest
{
protected:
    PxCpuDispatcher* DispatcherForTest() override { return &m_Dispatcher; }
    CountingDispatcher m_Dispatcher;
};
}  // namespace

TEST_F(DispatchedKitTest, AStepIsOneTaskAndReleasesTheCompletionTaskOnce)
{
    Sphere(10.0f, 0.5f);
    CountingTask completion;
    // Gives the task its first reference, held by the caller, and no task to follow it. simulate
    // adds one of its own, so completion runs only after both have been dropped.
    completion.setContinuation(*m_Scene->getTaskManager(), nullptr);
    ASSERT_TRUE(m_Scene->simulate(0.02f, &completion));
    // The dispatcher has already run the step inside the call above, but the scene counts it as
    // running until fetchResults collects it.
    EXPECT_FALSE(m_Scene->simulate(0.02f)) << "a second step while one runs is refused";
    EXPECT_EQ(completion.runs, 0) << "the caller's reference still holds it";
    completion.removeReference();
    EXPECT_EQ(completion.runs, 1);
    EXPECT_TRUE(m_Scene->fetchResults(true));
    EXPECT_FALSE(m_Scene->fetchResults(true)) << "nothing left to fetch";
    EXPECT_EQ(m_Dispatcher.submitted, (std::vector<std::string>{"Simulation Step", "Counting"}));
    // Of the refused second step and the empty second fetch, just one makes a report. The
    // zero-length step comes after this check, so it can't affect the count.
    ASSERT_EQ(m_Errors.reports.size(), 1u);
    EXPECT_EQ(m_Errors.reports[0].code, PxErrorCode::eINVALID_OPERATION);
    EXPECT_FALSE(m_Scene->simulate(0.0f)) << "a step needs a positive time";
}

// Uses the engine's own allocator and error stream in place of the counting ones. The label may
// hold memory before the test begins, so bytes and blocks are compared with their starting values
// and not with zero.
TEST(PhysicsKitMemory, TheEnginesPhysicsLabelIsBackAtItsStartAfterShutdown)
{
    BaseAllocator* label = GetMemoryManager().GetAllocator(kMemPhysics);
    ASSERT_NE(label, nullptr);
    const size_t bytesBefore = label->GetAllocatedMemorySize();
    const int blocksBefore = label->GetNumberOfAllocations();
    {
        PxFoundation* foundation = PxCreateFoundation(PX_PHYSICS_VERSION, GetPhysicsAllocator(), GetPhysicsErrorStream());
        ASSERT_NE(foundation, nullptr);
        PxPhysics* physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        PxMaterial* material = physics->createMaterial(0.5f, 0.5f, 0.0f);
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &OddLayersApartShader;
        PxScene* scene = physics->createScene(desc);
        PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(0.0f, -1.0f, 0.0f)));
        ground->createShape(PxBoxGeometry(PxVec3(30.0f, 1.0f, 30.0f)), *material);
        scene->addActor(*ground);
        for (int i = 0; i < 8; ++i)
        {
            PxRigidDynamic* body = physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 1.0f + 1.5f * static_cast<float>(i), 0.0f)));
            // The two geometries are different types, so both are cast to their base to give the
            // conditional one type. The temporaries last to the end of the full expression, which
            // covers the createShape call.
            body->createShape(i % 2 == 0 ? static_cast<const PxGeometry&>(PxSphereGeometry(0.5f))
                                         : static_cast<const PxGeometry&>(PxCapsuleGeometry(0.3f, 0.4f)),
                              *material);
            scene->addActor(*body);
        }
        // 600 spheres resting on the ground: more contacts than the kit keeps in its pools, so the
        // rest come from the host too, and go back.
        for (int i = 0; i < 600; ++i)
        {
            // Lays out 25 columns and 24 rows, 1 m apart: body 599 is at x = 26, z = 11. At 0.8 m
            // across the spheres don't touch each other, and at a height of 0.4 each one starts on
            // the ground's top at y = 0, clear of the column of bodies at x = 0.
            PxRigidDynamic* body =
                physics->createRigidDynamic(PxTransform(PxVec3(2.0f + static_cast<float>(i % 25), 0.4f, -12.0f + static_cast<float>(i / 25))));
            body->createShape(PxSphereGeometry(0.4f), *material);
            scene->addActor(*body);
        }
        EXPECT_GT(label->GetAllocatedMemorySize(), bytesBefore) << "the kit's memory is under the label";
        for (int i = 0; i < 30; ++i)
        {
            scene->simulate(0.02f);
            scene->fetchResults(true);
        }
        // Scene, actors, shapes and material are left to this call, and the foundation follows.
        // The equal totals below hold only if the release reaches all of them, along with the
        // extra contact memory.
        physics->release();
        foundation->release();
    }
    EXPECT_EQ(label->GetAllocatedMemorySize(), bytesBefore);
    EXPECT_EQ(label->GetNumberOfAllocations(), blocksBefore);
}
