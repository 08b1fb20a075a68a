#pragma once

#include "Platform/Physics3D/PhysicsKit.h"

// The process-wide state of the 3D physics: the kit's foundation and physics object, the main
// scene every collider's shape lives in, and the scene that cloth uses. Created by the physics
// manager's class start-up, destroyed by its clean-up. A failed start-up leaves no physics object,
// and every physics operation then does nothing.
struct PhysicsWorld
{
    physx::PxFoundation* foundation = nullptr;
    physx::PxPhysics* physics = nullptr;
    physx::PxScene* scene = nullptr;
    physx::PxScene* clothScene = nullptr;
    physx::PxCooking* cooking = nullptr;
};

PhysicsWorld& GetPhysicsWorld();

physx::PxPhysics* GetPhysicsSdk();
physx::PxScene* GetPhysicsScene();
// The mesh cooking object, null without the physics object.
physx::PxCooking* GetPhysicsCooking();

// Class start-up and clean-up of the physics manager.
void StartPhysicsWorld();
void ShutdownPhysicsWorld();

// The main scene with gravity (0, -9.81, 0), the collider filter shader, the engine's job
// dispatcher and continuous collision; the first material is made (or set back) to friction 1,
// 1 and restitution 0.01.
void CreatePhysicsScene(bool adaptiveForce);
void ReleasePhysicsScene();
