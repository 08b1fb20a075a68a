#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"

// A body's state as the network layer reads and writes it.
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

// The 3D physics module as the engine core holds it (GetIPhysics). Operations on bodies,
// colliders, cloth and cooked meshes answer as without the physics object until those exist.
class PhysicsModule final : public IPhysics
{
public:
    void SetRigidbodyState(Object* body, const RigidbodyState& state) override;
    void GetRigidbodyState(Object* body, RigidbodyState& state) override;
    Vector3f GetRigidbodyVelocity(Object* body) override;
    Vector3f GetGravity() override;
    void SetCapsuleHeight(Object* capsuleCollider, float height) override;
    KovraObject* CreateManagedCollision(const void* collision) override;
    int32_t GetColliderMaterialID(Object* collider) override;
    int32_t GetMeshColliderMeshID(Object* meshCollider) override;
    void* CreateMeshFromMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform, int options) override;
    void CookMeshToBytes(Mesh* mesh, int targetPlatform, std::vector<uint8_t>& bytes) override;
    void UpdateClothFromSkin(Object* cloth, void* vertices, void* normals, void* stride, void* count, bool readBack) override;
    // The renderer's older form of the exchange: its flag reads the result back at once.
    void SetClothSkinnedVertices(Object* cloth, void* positions, void* normals, void* tangents, int stride, bool reset) override;
    bool GetClothWorldBounds(Object* cloth, Vector3f& center, Vector3f& extent) override;
    void ReleaseHeightField(void* heightField) override;
    void* CreateHeightField(const void* description) override;
    void ReleaseTriangleMesh(void* mesh) override;
    void ReleaseConvexMesh(void* mesh) override;
    void* CreateMeshFromCookedData(bool convex, const void* data, int32_t byteCount) override;
    void FreeCookedData(void* data) override;
};

// The script host's builder of managed Collision objects from delivered collision records, which it
// installs at start-up; without it the module answers null.
struct PhysicsCollisionRecord;
typedef KovraObject* (*ManagedCollisionConverter)(const PhysicsCollisionRecord& record);
void SetManagedCollisionConverter(ManagedCollisionConverter converter);
ManagedCollisionConverter GetManagedCollisionConverter();

// The module's entries in the engine's module lists: creation at start-up, destruction at shutdown.
void RegisterPhysicsModule();
