#pragma once

#include <cstdint>

#include "Platform/Physics3D/PhysicsKit.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Utilities/dynamic_array.h"

// The candidate filter of the scene queries: the layer mask, the trigger rule, the body's collision
// switch and the colliders' ignore lists decide the hit type of each shape; hits at distance 0 (a
// ray that starts inside a collider) are dropped.
class CastFilter : public physx::PxQueryFilterCallback
{
public:
    CastFilter(physx::PxQueryHitType::Enum hitType, uint32_t layerMask, bool hitTriggers) : m_HitType(hitType), m_LayerMask(layerMask), m_HitTriggers(hitTriggers) {}

    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape, const physx::PxRigidActor* actor,
                                          physx::PxHitFlags& queryFlags) override;
    // Only for queries whose hits have a distance (rays and sweeps).
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& filterData, const physx::PxQueryHit& hit) override;

protected:
    physx::PxQueryHitType::Enum m_HitType;
    // Always null in this system.
    const physx::PxRigidActor* m_IgnoreActor = nullptr;
    uint32_t m_LayerMask;
    bool m_HitTriggers;
};

// Whether trigger colliders are reported: 0 (and any value but 1 and 2) follows the physics
// settings, 1 never, 2 always.
bool QueriesHitTriggers(int triggerInteraction);

// The engine's hit record of a kit hit: the collider from the shape, and for a triangle mesh the
// triangle's index before cooking.
RaycastHit ConvertRaycastHit(const physx::PxRaycastHit& hit);

// Appends every batch of touches the kit hands over to the result array.
class RaycastCallback : public physx::PxRaycastCallback
{
public:
    RaycastCallback(physx::PxRaycastHit* touchBuffer, physx::PxU32 touchBufferSize, dynamic_array<RaycastHit>& results)
        : physx::PxRaycastCallback(touchBuffer, touchBufferSize), m_Results(results)
    {
    }
    bool processTouches(const physx::PxRaycastHit* buffer, physx::PxU32 count) override;
    void finalizeQuery() override {}

private:
    dynamic_array<RaycastHit>& m_Results;
};

struct BroadphaseCandidate
{
    physx::PxRigidActor* actor;
    physx::PxShape* shape;
    int32_t faceIndex;
};

// Collects the shapes an overlap's broad phase offers and answers no hit for every one: height
// fields whatever the layer and trigger rules, the others while there is room and the cast
// filter takes them.
class CollectBroadphaseTerrain : public CastFilter
{
public:
    CollectBroadphaseTerrain(uint32_t layerMask, bool hitTriggers, BroadphaseCandidate* candidates, int capacity)
        : CastFilter(physx::PxQueryHitType::eTOUCH, layerMask, hitTriggers), m_HeightFields(kMemTempAlloc), m_Candidates(candidates), m_Capacity(capacity)
    {
    }
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape, const physx::PxRigidActor* actor,
                                          physx::PxHitFlags& queryFlags) override;
    // The candidates followed by the height fields, at most the capacity: the height fields are
    // written backwards from the last place, over candidates when both do not fit. Answers the count.
    int Finish();

private:
    dynamic_array<BroadphaseCandidate> m_HeightFields;
    BroadphaseCandidate* m_Candidates;
    int m_Capacity;
    int m_Count = 0;
};

// The engine core's raycast interface over the main physics scene.
class PhysXRaycast final : public IRaycast
{
public:
    int IntersectSegments(const RaycastSegment* segments, int count, SegmentHit* hits, uint32_t layerMask, bool includeDynamic, int maxCandidates,
                          int triggerInteraction, bool acceptZeroDistance) override;
    bool Raycast(const Ray& ray, RaycastHit& hit, float distance, uint32_t layerMask, int triggerInteraction) override;
    void RaycastAll(const Ray& ray, dynamic_array<RaycastHit, alignof(RaycastHit)>& hits, float distance, uint32_t layerMask,
                    int triggerInteraction) override;
    Palvo::GameObject* GetHitGameObject(const RaycastHit& hit) override;
};

// Created and registered with the physics world, deleted with it.
void CreatePhysXRaycast();
void DestroyPhysXRaycast();
