#pragma once

#include <cstdint>

#include "Platform/Physics3D/PhysicsKit.h"
#include "Runtime/Math/Vector3.h"

namespace Palvo
{
class Component;
}

// The character controllers' side of the physics world: one controller manager for the main
// scene, and the two process-wide callbacks a controller's move reports to. A controller's user
// data is its component; no such component class is registered in this build, so the manager
// stays empty in the player.

// A hit of a moving controller, kept until its component delivers "OnControllerColliderHit".
struct ControllerColliderHitRecord
{
    // The collider of the shape hit, or the other controller's component.
    Palvo::Component* objectHit;
    Vector3f point;
    Vector3f normal;
    Vector3f direction;
    float length;
};

class ControllerFilterCallback final : public physx::PxControllerFilterCallback
{
public:
    ~ControllerFilterCallback() override {}
    bool filter(const physx::PxController& a, const physx::PxController& b) override;
};

class ControllerHitReport final : public physx::PxUserControllerHitReport
{
public:
    void onShapeHit(const physx::PxControllerShapeHit& hit) override;
    void onControllerHit(const physx::PxControllersHit& hit) override;
    void onObstacleHit(const physx::PxControllerObstacleHit&) override {}
    ~ControllerHitReport() override;

    int32_t GetHitCount() const { return m_Count; }
    const ControllerColliderHitRecord* GetHits() const { return m_Hits; }
    // The component takes the records after each move and empties the array.
    void ClearHits() { m_Count = 0; }

private:
    void Record(const physx::PxControllerHit& hit, Palvo::Component* objectHit);

    ControllerColliderHitRecord* m_Hits = nullptr;
    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
};

ControllerFilterCallback& GetControllerFilterCallback();
ControllerHitReport& GetControllerHitReport();

// The manager of the main scene, null before the world starts and after it stops.
physx::PxControllerManager* GetControllerManager();
void CreateControllerManager();
void ReleaseControllerManager();
// Only when a manager exists: released and made again for the current main scene.
void RecreateControllerManager();
