// The physics world with the engine: start-up and its failure, the kit's reports in the log, the
// player-loop hooks, the step through the job system, and the scene made afresh after an unload.
#include <cmath>

#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Time/TimeManager.h"
#include "Tests/Physics/PhysicsTestSupport.h"

using namespace physx;

namespace
{
// The helpers fetch the SDK and the scene anew on each call, because an unload can replace the
// scene. They dereference both, so they fit only tests in which physics has started.
class PhysicsWorldTest : public PhysicsTest
{
protected:
    // The time manager the step reads its fixed delta time from.
    void MakeTimeManager()
    {
        TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        SetManagerByIndex(kTimeManager, time);
    }

    // A sphere of radius 0.5 made with the SDK's first material and put into the current scene.
    // The caller keeps the pointer and releases the body when a test needs the scene empty again.
    PxRigidDynamic* AddSphere(float y)
    {
        PxPhysics& physics = *GetPhysicsSdk();
        PxMaterial* material = nullptr;
        physics.getMaterials(&material, 1);
        PxRigidDynamic* body = physics.createRigidDynamic(PxTransform(PxVec3(0.0f, y, 0.0f)));
        body->createShape(PxSphereGeometry(0.5f), *material);
        GetPhysicsScene()->addActor(*body);
        return body;
    }

    // The geometry takes half extents, so this is a 10 x 2 x 10 box centred at y = -1, with its
    // top at y = 0.
    PxRigidStatic* AddStaticBox()
    {
        PxPhysics& physics = *GetPhysicsSdk();
        PxMaterial* material = nullptr;
        physics.getMaterials(&material, 1);
        PxRigidStatic* box = physics.createRigidStatic(PxTransform(PxVec3(0.0f, -1.0f, 0.0f)));
        box->createShape(PxBoxGeometry(PxVec3(5.0f, 1.0f, 5.0f)), *material);
        GetPhysicsScene()->addActor(*box);
        return box;
    }

    // Compares exactly, as the values are stored and read back, not computed. The buffer holds one
    // pointer, so a count of 1 means there is at least one material. A failed ASSERT here leaves
    // only this helper, and the calling test goes on.
    static void ExpectMaterial(float staticFriction, float dynamicFriction, float restitution)
    {
        PxMaterial* first = nullptr;
        ASSERT_EQ(GetPhysicsSdk()->getMaterials(&first, 1), 1u);
        EXPECT_EQ(first->getStaticFriction(), staticFriction);
        EXPECT_EQ(first->getDynamicFriction(), dynamicFriction);
        EXPECT_EQ(first->getRestitution(), restitution);
    }
};

// The refusal has to be chosen before SetUp starts the object model, so the parameter goes through
// the constructor to the base fixture, which sets it first.
class PhysicsStartupFailureTest : public PhysicsTest, public ::testing::WithParamInterface<PxCreationFailure>
{
protected:
    PhysicsStartupFailureTest() : PhysicsTest(GetParam()) {}
};
}  // namespace

TEST_F(PhysicsWorldTest, StartUpMakesTheSceneInstallsTheHooksAndTheModule)
{
    ASSERT_NE(GetPhysicsSdk(), nullptr);
    PxScene* scene = GetPhysicsScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getGravity().y, -9.81f);
    EXPECT_TRUE(scene->getFlags() & PxSceneFlag::eENABLE_CCD);
    EXPECT_FALSE(scene->getFlags() & PxSceneFlag::eADAPTIVE_FORCE);
    EXPECT_EQ(scene->getCpuDispatcher(), &GetPhysicsJobDispatcher());
    // All bits but 0x02 and 0x80, PhysX's codes for debug warnings and performance warnings:
    // 0xFFFFFFFF - 0x82 = 0xFFFFFF7D.
    EXPECT_EQ(GetPhysicsWorld().foundation->getErrorLevel(), 0xFFFFFF7Du);
    // The first material as start-up leaves it, before a manager exists to give it other values.
    ExpectMaterial(1.0f, 1.0f, 0.01f);
    ASSERT_NE(GetPhysicsCooking(), nullptr);
    EXPECT_EQ(GetPhysicsCooking()->getParams().targetPlatform, PxPlatform::eARM);

    EXPECT_NE(GetIRaycast(), nullptr) << "the scene queries come with the world";
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    for (int slot = 2; slot <= 6; ++slot)
        EXPECT_NE(hooks.hooks[slot], nullptr) << slot;
    // Slots 7 and 8 belong to the 2D world: the 3D world's clean-up must leave them as they are.
    const auto slot7 = hooks.hooks[7];
    const auto slot8 = hooks.hooks[8];
    // Other modules of the program (the 2D world) may listen for unloads too: ours is one of them.
    const auto unloadListeners = GetGlobalCallbacks().didUnloadLevel.count;
    // Kept as a baseline: the count must be one lower after the shutdown and back at this value
    // after the restart.
    EXPECT_GE(unloadListeners, 1u);

    // A manager made with physics becomes the scene's event callback and sets the first material.
    PhysicsManager* manager = MakeManager();
    EXPECT_EQ(scene->getSimulationEventCallback(0), manager);
    ExpectMaterial(0.6f, 0.6f, 0.0f);

    // The interface exists only between the start-up and the shutdown callbacks; after the latter
    // it is null again.
    RunModuleStartupCallbacks();
    IPhysics* module = GetIPhysics();
    ASSERT_NE(module, nullptr);
    // Set without OnAfterLoad, so the scene has not been given this gravity: the module must
    // answer from the manager.
    manager->m_Gravity = Vector3f(0.0f, -2.0f, 1.0f);
    EXPECT_EQ(module->GetGravity().y, -2.0f);
    EXPECT_EQ(module->GetGravity().z, 1.0f);
    EXPECT_EQ(module->CreateMeshFromCookedData(true, nullptr, 0), nullptr);
    RunModuleShutdownCallbacks();
    EXPECT_EQ(GetIPhysics(), nullptr);

    // Clean-up takes the hooks and the unload callback out again.
    DestroyObjectLowLevel(manager);
    // Comes after the manager is destroyed, so the scene that held it as event callback is still
    // there when the manager goes.
    ShutdownPhysicsWorld();
    EXPECT_EQ(GetPhysicsSdk(), nullptr);
    EXPECT_EQ(GetIRaycast(), nullptr) << "the scene queries go with the world";
    EXPECT_EQ(hooks.hooks[2], nullptr);
    EXPECT_EQ(hooks.hooks[7], slot7) << "the 2D slots are not ours";
    EXPECT_EQ(hooks.hooks[8], slot8);
    EXPECT_EQ(GetGlobalCallbacks().didUnloadLevel.count, unloadListeners - 1);
    // Starting again installs ours only: the 2D slots keep what they held.
    StartPhysicsWorld();
    EXPECT_NE(GetIRaycast(), nullptr);
    EXPECT_NE(hooks.hooks[2], nullptr);
    EXPECT_EQ(hooks.hooks[7], slot7);
    EXPECT_EQ(hooks.hooks[8], slot8);
    EXPECT_EQ(GetGlobalCallbacks().didUnloadLevel.count, unloadListeners);
}

TEST_F(PhysicsWorldTest, AfterLoadAppliesGravityAndBounceToTheScene)
{
    PhysicsManager* manager = MakeManager();
    manager->m_Gravity = Vector3f(1.0f, 2.0f, 3.0f);
    manager->m_BounceThreshold = 5.0f;
    // Writing the fields alone does not reach the scene; this call passes them on. The three
    // gravity components differ, so a swapped x and z would show.
    manager->OnAfterLoad(kDidLoadFromDisk);
    PxScene* scene = GetPhysicsScene();
    EXPECT_EQ(scene->getGravity().x, 1.0f);
    EXPECT_EQ(scene->getGravity().z, 3.0f);
    EXPECT_EQ(scene->getBounceThresholdVelocity(), 5.0f);
}

TEST_F(PhysicsWorldTest, AnUnloadMakesTheSceneAfreshOnlyWhenNoActorIsLeft)
{
    PhysicsManager* manager = MakeManager();
    manager->m_Gravity = Vector3f(0.0f, -4.0f, 0.0f);
    manager->m_BounceThreshold = 3.0f;
    PxRigidStatic* box = AddStaticBox();

    // Marks on the scene and the first material that only a rebuild would undo.
    auto mark = [] {
        // These values differ from the manager's, so after each unload they tell a kept scene from
        // a rebuilt one.
        GetPhysicsScene()->setGravity(PxVec3(7.0f, 7.0f, 7.0f));
        GetPhysicsScene()->setBounceThresholdVelocity(9.0f);
        PxMaterial* first = nullptr;
        GetPhysicsSdk()->getMaterials(&first, 1);
        first->setDynamicFriction(0.9f);
    };
    mark();
    PxScene* before = GetPhysicsScene();
    // The static box is still in the scene, so the unload must leave scene and material alone,
    // marks included: dynamic friction stays 0.9 while the other two values are the manager's.
    GetGlobalCallbacks().didUnloadLevel.Invoke();
    EXPECT_EQ(GetPhysicsScene(), before);
    EXPECT_EQ(GetPhysicsScene()->getGravity().x, 7.0f);
    EXPECT_EQ(GetPhysicsScene()->getBounceThresholdVelocity(), 9.0f);
    ExpectMaterial(0.6f, 0.9f, 0.0f);

    // Releasing the actor also takes it out of the scene, which leaves the scene empty for the
    // next unload.
    box->release();
    GetGlobalCallbacks().didUnloadLevel.Invoke();
    // Not compared with the old pointer, since a new scene may get the same address. The lost
    // marks prove the rebuild instead.
    PxScene* fresh = GetPhysicsScene();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getGravity().x, 0.0f);
    // The manager's value, not the -9.81 of start-up: a rebuilt scene takes its settings and its
    // event callback from the manager.
    EXPECT_EQ(fresh->getGravity().y, -4.0f);
    EXPECT_EQ(fresh->getBounceThresholdVelocity(), 3.0f);
    EXPECT_EQ(fresh->getSimulationEventCallback(0), manager);
    ExpectMaterial(0.6f, 0.6f, 0.0f);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PhysicsWorldTest, TheFixedStepSimulatesThroughTheJobSystem)
{
    // Its defaults supply the 0.02 s step on which the expected height rests.
    MakeTimeManager();
    MakeManager();
    // With no worker the main thread runs the step itself; with workers either may.
    for (int workers : {0, 2})
    {
        CreateJobQueue(workers);
        PxRigidDynamic* sphere = AddSphere(10.0f);
        // Each call is one fixed step. Velocity grows before the position moves, so step n falls n
        // * 0.003924 m; the 50 steps add up to 1275 * 0.003924 = 5.0031 m.
        for (int i = 0; i < 50; ++i)
            GetPlayerLoopHooks().Call(2);
        // y = 10 - 9.81 * 0.02^2 * 50 * 51 / 2.
        EXPECT_NEAR(sphere->getGlobalPose().p.y, 4.9969f, 1e-4f) << workers << " workers";
        // The hook returns only once its step is finished, so the task is done and holds no
        // reference, and the queue can be destroyed below.
        EXPECT_TRUE(GetPhysicsStepTask().IsDone());
        EXPECT_EQ(GetPhysicsStepTask().getReference(), 0);
        // Removed so that the next pass drops its own sphere from the same height without touching
        // this one.
        sphere->release();
        DestroyJobQueue();
    }
    // After the steps, transform messages must be on and immediate destruction allowed again.
    EXPECT_TRUE(GetPhysicsManager().AreTransformMessagesEnabled());
    EXPECT_EQ(IsImmediateDestroyDisallowed(), 0);
}

TEST_F(PhysicsWorldTest, TheKitsReportsReachTheLogByCode)
{
    const struct
    {
        PxErrorCode::Enum code;
        int mode;  // 0: nothing logged
        bool fileAndLine;
    } cases[] = {
        {PxErrorCode::ePERF_WARNING, 0, false},         {PxErrorCode::eDEBUG_WARNING, 0, false},
        {PxErrorCode::eDEBUG_INFO, kLogLog, false},     {PxErrorCode::eINVALID_PARAMETER, kLogError, true},
        {PxErrorCode::eINVALID_OPERATION, kLogError, true}, {PxErrorCode::eOUT_OF_MEMORY, kLogError, true},
        {PxErrorCode::eINTERNAL_ERROR, kLogError, true}, {PxErrorCode::eABORT, kLogError, true},
    };
    for (const auto& c : cases)
    {
        PhysicsLog().clear();
        // Called on the stream directly, past the foundation's error level, so the two warning
        // codes must be dropped by the stream itself.
        GetPhysicsErrorStream().reportError(c.code, "kit says", "Kit/Source.cpp", 42);
        if (c.mode == 0)
        {
            EXPECT_TRUE(PhysicsLog().empty()) << c.code;
            continue;
        }
        ASSERT_EQ(PhysicsLog().size(), 1u) << c.code;
        const PhysicsLogEntry& e = PhysicsLog()[0];
        EXPECT_EQ(e.message, "kit says");
        EXPECT_EQ(e.mode, c.mode) << c.code;
        EXPECT_EQ(e.file, c.fileAndLine ? "Kit/Source.cpp" : "") << c.code;
        EXPECT_EQ(e.line, c.fileAndLine ? 42 : 0) << c.code;
    }
    // The kit's own refusals arrive the same way, from its source.
    PhysicsLog().clear();
    // A NaN in the position makes the transform invalid: the kit returns null and reports one
    // error.
    EXPECT_EQ(GetPhysicsSdk()->createRigidStatic(PxTransform(PxVec3(0.0f, NAN, 0.0f))), nullptr);
    ASSERT_EQ(PhysicsLog().size(), 1u);
    EXPECT_EQ(PhysicsLog()[0].mode, kLogError);
    EXPECT_NE(PhysicsLog()[0].file.find("Platform/Physics3D/"), std::string::npos);
}

TEST_F(PhysicsWorldTest, TheLateHookSmoothsTheFrameDelta)
{
    // The smoothed value outlives a single call, so the rows below need a known start.
    ResetPhysicsSmoothedDeltaTime();
    const struct
    {
        // Each row builds on the one before, so their order matters. The first gives its own 0.1;
        // later ones move a hundredth of the way to the new delta: 0.1 + 0.01 * (0.2 - 0.1) =
        // 0.101, then 0.101 * 0.99 = 0.09999.
        float active, smoothed;
    } frames[] = {{0.1f, 0.1f}, {0.2f, 0.101f}, {0.0f, 0.09999f}, {1.0f, 0.1089901f}};
    for (const auto& f : frames)
    {
        UpdatePhysicsSmoothedDeltaTime(f.active);
        EXPECT_NEAR(GetPhysicsSmoothedDeltaTime(), f.smoothed, 1e-6f) << f.active;
    }
}

TEST_P(PhysicsStartupFailureTest, PhysicsStaysOffAndTheStepStillLogsWarnings)
{
    EXPECT_EQ(GetPhysicsSdk(), nullptr);
    EXPECT_EQ(GetPhysicsScene(), nullptr);
    // Start-up ran before the fixture's own log listener: the object model's saw it, once.
    int failures = 0;
    for (const LoggedLine& line : LoggedLines())
    {
        if (line.message == "Couldn't load physics")
        {
            ++failures;
            EXPECT_EQ(line.mode, 0x8011);
        }
    }
    EXPECT_EQ(failures, 1);
    PhysicsManager* manager = MakeManager();

    PhysicsLog().clear();
    // Without a scene these calls must return quietly; even the negative contact offset logs
    // nothing.
    manager->ResetEmptyScene();
    manager->Interpolate();
    manager->LateClothUpdate();
    manager->SetDefaultContactOffset(-1.0f);
    EXPECT_TRUE(PhysicsLog().empty());
    EXPECT_EQ(GetPhysicsScene(), nullptr);

    ColliderWarningNode warning;
    warning.collider = manager;
    warning.text = "The collider's mesh is not readable.";
    manager->AddColliderWarning(warning);
    // The fixed-step hook is installed even though physics failed, and it still delivers the
    // queued warnings.
    GetPlayerLoopHooks().Call(2);
    ASSERT_EQ(PhysicsLog().size(), 1u);
    // The logged text is the node's text with a space added at the end.
    EXPECT_EQ(PhysicsLog()[0].message, "The collider's mesh is not readable. ");
    EXPECT_EQ(PhysicsLog()[0].mode, kLogError);
    EXPECT_EQ(PhysicsLog()[0].instanceID, manager->GetInstanceID());
    // The step unlinks the node it has logged. The node lives on this test's stack, so it must not
    // stay in the manager's list.
    EXPECT_FALSE(warning.IsInList());
    PhysicsLog().clear();
    manager->StepFixed();
    EXPECT_TRUE(PhysicsLog().empty()) << "each warning is logged once";
}

// Runs the test once for each stage at which start-up can be refused here; the names must be plain
// alphanumeric text for GoogleTest.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsStartupFailureTest, ::testing::Values(PxCreationFailure::eFOUNDATION, PxCreationFailure::ePHYSICS),
                         [](const ::testing::TestParamInfo<PxCreationFailure>& info) {
                             return info.param == PxCreationFailure::eFOUNDATION ? std::string("Foundation") : std::string("PhysicsObject");
                         });
