#include "Runtime/Physics/PhysicsModule.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
void CreatePhysicsModule(ModuleCallbacks&)
{
    SetIPhysics(PalvoNewObject<PhysicsModule>(kMemPhysics, 16, __FILE__, __LINE__));
}

void DestroyPhysicsModule(ModuleCallbacks&)
{
    PhysicsModule* module = static_cast<PhysicsModule*>(GetIPhysics());
    SetIPhysics(nullptr);
    PalvoDeleteObject(module, kMemPhysics);
}

void RegisterPhysicsModuleOnce(void*)
{
    RegisterPhysicsModule();
}

InitCleanupRegistrar s_PhysicsModuleRegistrar(&RegisterPhysicsModuleOnce, nullptr);
}  // namespace

void RegisterPhysicsModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.startup.Register(&CreatePhysicsModule);
    callbacks.shutdown.Register(&DestroyPhysicsModule);
}

void PhysicsModule::SetRigidbodyState(Object*, const RigidbodyState&)
{
}

void PhysicsModule::GetRigidbodyState(Object*, RigidbodyState&)
{
}

Vector3f PhysicsModule::GetRigidbodyVelocity(Object*)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsSdk() != nullptr ? GetPhysicsManagerPtr() : nullptr;
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
}

void PhysicsModule::SetCapsuleHeight(Object*, float)
{
}

KovraObject* PhysicsModule::CreateManagedCollision(const void*)
{
    return nullptr;
}

int32_t PhysicsModule::GetColliderMaterialID(Object*)
{
    return 0;
}

int32_t PhysicsModule::GetMeshColliderMeshID(Object*)
{
    return 0;
}

void* PhysicsModule::CreateMeshFromMesh(Mesh*, bool, const Matrix4x4f&, int)
{
    return nullptr;
}

void PhysicsModule::CookMeshToBytes(Mesh*, int, std::vector<uint8_t>&)
{
}

void PhysicsModule::UpdateClothFromSkin(Object*, void*, void*, void*, void*, bool)
{
}

// The kit makes no height fields or collision meshes yet, so there is nothing to release.
void PhysicsModule::ReleaseHeightField(void*)
{
}

void* PhysicsModule::CreateHeightField(const void*)
{
    return nullptr;
}

void PhysicsModule::ReleaseTriangleMesh(void*)
{
}

void PhysicsModule::ReleaseConvexMesh(void*)
{
}

void* PhysicsModule::CreateMeshFromCookedData(bool, const void*, int32_t)
{
    return nullptr;
}

void PhysicsModule::FreeCookedData(void* data)
{
    ::operator delete(data);
}
