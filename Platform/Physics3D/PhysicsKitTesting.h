#pragma once

// Test seam of the kit: makes the next creations of a foundation or a physics object fail, as a
// missing or broken physics library would.
namespace physx
{
enum class PxCreationFailure
{
    eNONE,
    eFOUNDATION,
    ePHYSICS,
};

// Stays in force until set back to eNONE.
void PxSetCreationFailureForTesting(PxCreationFailure failure);

class PxScene;
// The Bullet world under a kit scene (a btCollisionWorld*), for yardsticks that query the same
// world through Bullet directly.
void* PxGetBulletWorldForTesting(PxScene& scene);
}
