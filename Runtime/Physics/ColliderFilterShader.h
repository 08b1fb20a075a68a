#pragma once

#include "Platform/Physics3D/PhysicsKit.h"

// Decides which pairs of shapes collide, from the words the colliders write on their shapes:
// word 0 the layer (low byte) and the contact notifications (above it), words 1 and 3 the
// collider, word 2 the actor kind, continuous-collision mode and the collisions-off bit (0x10).
// Runs on the thread that steps the scene; it only reads the layer matrix and ignore lists.
physx::PxFilterFlags ColliderFilterShader(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData filterData0,
                                          physx::PxFilterObjectAttributes attributes1, physx::PxFilterData filterData1,
                                          physx::PxPairFlags& pairFlags);
