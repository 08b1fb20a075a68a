#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Physics3D/PhysicsKit.h"

class Collider;
class Rigidbody;
class WheelCollider;

// The process-wide wheel-vehicle state of the physics world: every vehicle with its body and
// wheels, the per-vehicle wheel results, the vehicles whose filter data must be refreshed, and
// the suspension-ray buffer with its batch query. Made with the main scene, released with it.
struct PhysicsVehicleState
{
    std::vector<physx::PxVehicleNoDrive*> vehicles;
    std::vector<physx::PxVehicleWheelQueryResult> wheelResults;
    std::vector<int> dirtyList;
    std::vector<uint32_t> dirtyBits;
    int wheelCount = 0;
    // Per vehicle: its body and its wheel colliders in wheel order, and the results' storage.
    std::vector<Rigidbody*> bodies;
    std::vector<std::vector<WheelCollider*>> wheels;
    std::vector<std::vector<physx::PxWheelQueryResult>> wheelResultStorage;
    // 40 header bytes, then capacity raycast results of 104 bytes, then capacity hits of 72.
    void* raycastBuffer = nullptr;
    uint32_t raycastCapacity = 0;
    physx::PxBatchQuery* batchQuery = nullptr;
    physx::PxVehicleDrivableSurfaceToTireFrictionPairs* frictionPairs = nullptr;
    // How many filter-data refreshes the last update made (one per dirty vehicle).
    int refreshes = 0;
};

constexpr uint32_t kVehicleRaycastHeaderBytes = 40;
constexpr uint32_t kVehicleRaycastResultBytes = 104;
constexpr uint32_t kVehicleRaycastHitBytes = 72;

PhysicsVehicleState& GetVehicleState();
// CreatePhysicsScene's vehicle step: arrays with room for 256, 256 dirty bits, a buffer for 128
// wheels and its batch query, and the friction table of one tire type on one surface type.
void PrepareVehicleState(physx::PxScene& scene);
// ReleasePhysicsScene's: buffer, batch query, friction table and every vehicle; arrays emptied.
void ReleaseVehicleState();
// Shutdown's: the arrays' storage.
void FreeVehicleStorage();

// Before each fixed step's simulation: filter-data refresh, buffer check, rays and the update.
void UpdateVehicles(float dt);
void MarkVehicleDirty(int index);
// A collider's shape goes: wheels touching it are in the air.
void ForgetWheelContactsOfCollider(const Collider& collider);
void UpdateVehicleSprungMasses(Rigidbody& body, physx::PxVehicleNoDrive& vehicle, float mass);
void UpdateWheelGeometry(WheelCollider& wheel);
void ReattachWheel(WheelCollider& wheel, Rigidbody& body);

// The batch query's pre-filter shader.
physx::PxQueryHitType::Enum VehicleRaycastPreFilter(physx::PxFilterData queryData, physx::PxFilterData shapeData, const void* constantBlock,
                                                    physx::PxU32 constantBlockSize, physx::PxHitFlags& hitFlags);

// A wheel joins its body's vehicle (made on the first wheel) or leaves it (gone with the last).
void AttachWheelToBody(WheelCollider& wheel, Rigidbody& body);
void DetachWheel(WheelCollider& wheel);
// The wheels of a body's vehicle, in wheel order; empty without one.
std::vector<WheelCollider*> WheelsOfBody(const Rigidbody& body);
