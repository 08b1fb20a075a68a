/*
 * Decides for a pair of shapes whether PhysX suppresses it, and otherwise which notifications and
 * contact detection it gets. It works from the filter words that CreateShapeOnBodyActor writes, so
 * the bit layout must match that code.
 */
#include "Runtime/Physics/ColliderFilterShader.h"

#include "Runtime/Physics/PhysicsManager.h"

namespace
{
constexpr physx::PxU32 kFilterCollisionsOff = 0x10;
constexpr physx::PxU32 kFilterLayerMask = 0xFF;
}  // namespace

physx::PxFilterFlags ColliderFilterShader(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData filterData0,
                                          physx::PxFilterObjectAttributes attributes1, physx::PxFilterData filterData1,
                                          physx::PxPairFlags& pairFlags)
{
    pairFlags = 0;
    // Either side alone can switch the pair off, before any layer or ignore lookup.
    if ((filterData0.word2 | filterData1.word2) & kFilterCollisionsOff)
        return physx::PxFilterFlag::eSUPPRESS;
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        if (manager->GetIgnoreLayerCollision(static_cast<int>(filterData0.word0 & kFilterLayerMask),
                                             static_cast<int>(filterData1.word0 & kFilterLayerMask)) ||
            manager->GetIgnoreCollision(filterData0, filterData1))
            return physx::PxFilterFlag::eSUPPRESS;
    }
    // The contact notifications the colliders asked for sit above the layer byte.
    const physx::PxPairFlags notifications = (filterData0.word0 | filterData1.word0) >> 8;
    if (((attributes0 | attributes1) & physx::PxFilterObjectFlag::eTRIGGER) == 0)
        pairFlags = notifications | physx::PxPairFlag::eSOLVE_CONTACT | physx::PxPairFlag::eDETECT_DISCRETE_CONTACT;
    else
        pairFlags = notifications | physx::PxPairFlag::eNOTIFY_TOUCH_FOUND | physx::PxPairFlag::eNOTIFY_TOUCH_LOST;
    // A body in continuous mode 1 against a static actor, or in mode 2 against anything else.
    const physx::PxU32 a = filterData0.word2;
    const physx::PxU32 b = filterData1.word2;
    // Bits 0 and 1 of word 2 hold the actor kind, bits 2 and 3 the kinds it wants CCD against, and
    // the shift lines them up. Mode 1 is 6, and 6 >> 2 = 1 meets a static 1 but not a dynamic 2.
    // Mode 2 is 14, and 14 >> 2 = 3 meets both.
    if (((a & (b >> 2)) | (b & (a >> 2))) & 0x3FF3)
        pairFlags |= physx::PxPairFlag::eDETECT_CCD_CONTACT | physx::PxPairFlag::eSOLVE_CONTACT;
    return physx::PxFilterFlag::eDEFAULT;
}
