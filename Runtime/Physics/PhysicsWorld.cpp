/*
 * Owns the start, the teardown and the scenes of the 3D physics, all kept in one static
 * PhysicsWorld that the getters hand out. Starting makes the foundation, the physics object, the
 * cooking object and then the main scene, each needing the ones before it; shutdown goes back in
 * roughly the reverse order. Between the two, the player loop reaches the physics through hook
 * functions that look up the PhysicsManager on each call and do nothing when there is none. A
 * failed start leaves the physics pointer null, which is the test the scene functions and getters
 * rely on.
 */
#include "Runtime/Physics/PhysicsWorld.h"

#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics/CharacterControllerCallbacks.h"
#include "Runtime/Physics/ColliderFilterShader.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysXRaycast.h"
#include "Runtime/Physics/WheelVehicles.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
PhysicsWorld s_PhysicsWorld;

// Player-loop slots of the 3D physics.
enum PhysicsHookSlot : int
{
    // The values index the hooks array of PlayerLoopHooks directly, so they must agree with the
    // slots the player loop calls.
    kPhysicsHookStepFixed = 2,
    kPhysicsHookInterpolate = 3,
    kPhysicsHookTimeScaleZero = 4,
    kPhysicsHookLateFrame = 5,
    kPhysicsHookFirstFixedStep = 6,
};

// Start-up failures are errors that name no file and no object (mode flags 0x8011).
constexpr int kPhysicsStartupLogMode = 0x8011;

void PhysicsFirstFixedStepHook(int)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RestoreBodyPoses();
}

void PhysicsStepFixedHook(int)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->StepFixed();
}

void PhysicsInterpolateHook(int)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->Interpolate();
}

void PhysicsTimeScaleZeroHook(int)
{
}

// The smoothed delta time is brought up to date before the cloth update; each half runs even if
// the other's manager is missing.
void PhysicsLateFrameHook(int)
{
    if (const TimeManager* time = GetTimeManagerPtr())
        UpdatePhysicsSmoothedDeltaTime(time->GetDeltaTime());
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->LateClothUpdate();
}

void PhysicsSceneUnloaded()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ResetEmptyScene();
}

// Passing false empties the same slots that true fills, so a slot added here must be handled for
// both cases.
void InstallPhysicsHooks(bool install)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.hooks[kPhysicsHookFirstFixedStep] = install ? &PhysicsFirstFixedStepHook : nullptr;
    hooks.hooks[kPhysicsHookStepFixed] = install ? &PhysicsStepFixedHook : nullptr;
    hooks.hooks[kPhysicsHookInterpolate] = install ? &PhysicsInterpolateHook : nullptr;
    hooks.hooks[kPhysicsHookTimeScaleZero] = install ? &PhysicsTimeScaleZeroHook : nullptr;
    hooks.hooks[kPhysicsHookLateFrame] = install ? &PhysicsLateFrameHook : nullptr;
    CallbackArray<GlobalCallbackVoid>& unloaded = GetGlobalCallbacks().didUnloadLevel;
    // Removed first in both cases, so installing twice does not leave the unload callback
    // registered twice.
    unloaded.Unregister(&PhysicsSceneUnloaded);
    if (install)
        unloaded.Register(&PhysicsSceneUnloaded);
}

void CreatePhysicsObjects()
{
    PhysicsWorld& world = s_PhysicsWorld;
    // Started already (the classes were initialised twice without a clean-up between): the kit
    // makes one foundation at a time, and the objects made then stay.
    if (world.foundation != nullptr)
        return;
    world.foundation = physx::PxCreateFoundation(physx::PX_PHYSICS_VERSION, GetPhysicsAllocator(), GetPhysicsErrorStream());
    if (world.foundation == nullptr)
    {
        LogDebugMessage("Couldn't load physics", 0, "", 0, kPhysicsStartupLogMode, 0, 0);
        return;
    }
    // Every code but debug and performance warnings.
    world.foundation->setErrorLevel(0xFFFFFF7Du);
    // One scale serves the physics object, the cooking and, through getTolerancesScale, the
    // scenes, so their tolerances agree.
    physx::PxTolerancesScale scale;
    scale.length = 1.0f;
    scale.mass = 1000.0f;
    scale.speed = 10.0f;
    world.physics = physx::PxCreatePhysics(physx::PX_PHYSICS_VERSION, *world.foundation, scale, false, nullptr);
    if (world.physics == nullptr)
    {
        // The foundation stays in place after this failure, so another start returns at the check
        // above until ShutdownPhysicsWorld has released it.
        LogDebugMessage("Couldn't load physics", 0, "", 0, kPhysicsStartupLogMode, 0, 0);
        return;
    }
    if (!physx::PxInitExtensions(*world.physics))
        LogDebugMessage("PxInitExtensions failed!", 0, "", 0, kPhysicsStartupLogMode, 0, 0);
    // The cooked form is one for every target; the platform is recorded as the player's.
    physx::PxCookingParams cookingParams(scale);
    cookingParams.targetPlatform = physx::PxPlatform::eARM;
    world.cooking = physx::PxCreateCooking(physx::PX_PHYSICS_VERSION, *world.foundation, cookingParams);
    physx::PxInitVehicleSDK(*world.physics);
    CreatePhysicsScene(false);
    CreateControllerManager();
}
}  // namespace

PhysicsWorld& GetPhysicsWorld()
{
    return s_PhysicsWorld;
}

physx::PxPhysics* GetPhysicsSdk()
{
    return s_PhysicsWorld.physics;
}

physx::PxScene* GetPhysicsScene()
{
    // Tests the physics object as well as the scene, so callers need just one null check.
    return s_PhysicsWorld.physics != nullptr ? s_PhysicsWorld.scene : nullptr;
}

physx::PxCooking* GetPhysicsCooking()
{
    return s_PhysicsWorld.physics != nullptr ? s_PhysicsWorld.cooking : nullptr;
}

void StartPhysicsWorld()
{
    RegisterRenamedField("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    CreatePhysXRaycast();
    ResetPhysicsSmoothedDeltaTime();
    CreatePhysicsObjects();
    // Installed even when the kit failed: the fixed step still logs the colliders' warnings.
    InstallPhysicsHooks(true);
}

void ShutdownPhysicsWorld()
{
    // The hooks go first, so that the player loop cannot step or interpolate while the objects
    // below are being released.
    InstallPhysicsHooks(false);
    DestroyPhysXRaycast();
    PhysicsWorld& world = s_PhysicsWorld;
    if (world.physics != nullptr)
    {
        // Controllers live in the main scene, so their manager is released while that scene still
        // exists.
        ReleaseControllerManager();
        if (world.scene != nullptr)
            world.scene->setSimulationEventCallback(nullptr, 0);
        ReleasePhysicsScene();
        FreeVehicleStorage();
        if (world.cooking != nullptr)
        {
            world.cooking->release();
            world.cooking = nullptr;
        }
        // PhysX wants the extensions and the vehicle SDK closed while the physics object they were
        // opened with is still alive.
        physx::PxCloseExtensions();
        physx::PxCloseVehicleSDK();
        world.physics->release();
        world.physics = nullptr;
    }
    // A foundation made before the physics object failed is released too.
    if (world.foundation != nullptr)
    {
        // Last of all, since the physics and cooking objects were made from the foundation.
        world.foundation->release();
        world.foundation = nullptr;
    }
}

void CreatePhysicsScene(bool adaptiveForce)
{
    PhysicsWorld& world = s_PhysicsWorld;
    if (world.physics == nullptr)
        return;
    physx::PxSceneDesc desc(world.physics->getTolerancesScale());
    desc.gravity = physx::PxVec3(0.0f, -9.81f, 0.0f);
    desc.filterShader = &ColliderFilterShader;
    desc.cpuDispatcher = &GetPhysicsJobDispatcher();
    // The scene flag only permits continuous collision; PhysX applies it to bodies that carry
    // their own CCD flag as well.
    desc.flags = physx::PxSceneFlag::eENABLE_CCD | (adaptiveForce ? physx::PxSceneFlag::eADAPTIVE_FORCE : 0u);
    world.scene = world.physics->createScene(desc);
    if (world.scene == nullptr)
        return;
    RecreateControllerManager();
    world.scene->setGravity(physx::PxVec3(0.0f, -9.81f, 0.0f));
    physx::PxMaterial* first = nullptr;
    // Materials belong to the physics object and outlive a scene. The first scene therefore
    // creates one, while a later scene finds it and sets its values back instead of adding a
    // second.
    if (world.physics->getMaterials(&first, 1, 0) == 0)
        world.physics->createMaterial(1.0f, 1.0f, 0.01f);
    else
    {
        first->setStaticFriction(1.0f);
        first->setDynamicFriction(1.0f);
        first->setRestitution(0.01f);
    }
    PrepareVehicleState(*world.scene);
}

void ReleasePhysicsScene()
{
    PhysicsWorld& world = s_PhysicsWorld;
    // The vehicle state was prepared from the main scene, so it goes before that scene does.
    ReleaseVehicleState();
    if (world.clothScene != nullptr)
    {
        world.clothScene->fetchResults(false);
        world.clothScene->release();
        world.clothScene = nullptr;
    }
    if (world.scene != nullptr)
    {
        world.scene->release();
        world.scene = nullptr;
    }
}
