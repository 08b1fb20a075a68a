/*
 * Puts the 3D physics behind the engine's IPhysics pointer. A static registrar hooks a pair of
 * callbacks: startup installs the module object, shutdown takes it away again. Callers hand over
 * plain Object and void pointers, so the methods here check for null, the class or the physics
 * object where they need to, then cast and forward to the body, cloth, cooking or kit code. The
 * one piece of state kept in this code is the collision converter; everything else lives in the
 * components and the manager.
 */
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Cloth.h"

#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsWorld.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Null until someone sets it, and CreateManagedCollision returns null for that long. It belongs to
// the process, not to the module object, so destroying the module leaves it set.
ManagedCollisionConverter s_CollisionConverter;

void CreatePhysicsModule(ModuleCallbacks&)
{
    SetIPhysics(PalvoNewObject<PhysicsModule>(kMemPhysics, 16, __FILE__, __LINE__));
}

// The pointer is cleared before the delete, so code that runs during destruction finds no module
// instead of a half-destroyed one. The memory label must stay the one CreatePhysicsModule
// allocates with.
void DestroyPhysicsModule(ModuleCallbacks&)
{
    PhysicsModule* module = static_cast<PhysicsModule*>(GetIPhysics());
    SetIPhysics(nullptr);
    PalvoDeleteObject(module, kMemPhysics);
}

// Run whenever the module lists are made afresh (after an engine shutdown), not once a process.
StaticModuleRegistrar s_PhysicsModuleRegistrar(&RegisterPhysicsModule);
}  // namespace

void RegisterPhysicsModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.startup.Register(&CreatePhysicsModule);
    callbacks.shutdown.Register(&DestroyPhysicsModule);
}

void SetManagedCollisionConverter(ManagedCollisionConverter converter)
{
    s_CollisionConverter = converter;
}

ManagedCollisionConverter GetManagedCollisionConverter()
{
    return s_CollisionConverter;
}

void PhysicsModule::SetRigidbodyState(Object* object, const RigidbodyState& state)
{
    Rigidbody* body = Rigidbody::Of(object);
    if (body == nullptr || GetPhysicsSdk() == nullptr)
        return;
    body->SetPosition(state.position);
    body->SetRotation(state.rotation);
    body->SetVelocity(state.velocity);
    body->SetAngularVelocity(state.angularVelocity);
}

// On any early return the state is left untouched and nothing reports it, so the caller must fill
// in defaults first.
void PhysicsModule::GetRigidbodyState(Object* object, RigidbodyState& state)
{
    Rigidbody* body = Rigidbody::Of(object);
    if (body == nullptr || GetPhysicsSdk() == nullptr || body->GetActor() == nullptr)
        return;
    state.position = body->GetPosition();
    state.rotation = body->GetRotation();
    state.velocity = body->GetVelocity();
    state.angularVelocity = body->GetAngularVelocity();
}

// A zero vector stands both for a body at rest and for no body or no physics object; callers can't
// tell them apart.
Vector3f PhysicsModule::GetRigidbodyVelocity(Object* object)
{
    Rigidbody* body = Rigidbody::Of(object);
    if (body == nullptr || GetPhysicsSdk() == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return body->GetVelocity();
}

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsSdk() != nullptr ? GetPhysicsManagerPtr() : nullptr;
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
}

void PhysicsModule::SetCapsuleHeight(Object*, float)
{
}

// The untyped pointer must be a PhysicsCollisionRecord, since the cast can't check it.
KovraObject* PhysicsModule::CreateManagedCollision(const void* collision)
{
    if (collision == nullptr || s_CollisionConverter == nullptr)
        return nullptr;
    return s_CollisionConverter(*static_cast<const PhysicsCollisionRecord*>(collision));
}

int32_t PhysicsModule::GetColliderMaterialID(Object*)
{
    return 0;
}

int32_t PhysicsModule::GetMeshColliderMeshID(Object* meshCollider)
{
    if (meshCollider == nullptr || meshCollider->GetClassID() != MeshCollider::kClassID)
        return 0;
    return static_cast<MeshCollider*>(meshCollider)->GetMeshID();
}

void* PhysicsModule::CreateMeshFromMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform, int options)
{
    // The leading :: selects the free function. Without it the name would resolve to this method,
    // which would call itself without end.
    return ::CreateMeshFromMesh(mesh, convex, transform, options);
}

// The module's entry has no kind: it cooks the triangle mesh.
void PhysicsModule::CookMeshToBytes(Mesh* mesh, int targetPlatform, std::vector<uint8_t>& bytes)
{
    ::CookMeshToBytes(mesh, false, targetPlatform, bytes);
}

// The stride argument points at the byte stride; the count is the renderer's and passes unread.
void PhysicsModule::UpdateClothFromSkin(Object* cloth, void* vertices, void* normals, void* stride, void*, bool readBack)
{
    // The class test is an exact match and guards the cast below; the stride is refused when null
    // because it is dereferenced.
    if (cloth == nullptr || cloth->GetClassID() != Cloth::kClassID || stride == nullptr)
        return;
    Cloth& component = static_cast<Cloth&>(*cloth);
    component.UpdateFromSkin(vertices, normals, *static_cast<const int*>(stride));
    if (readBack)
        component.ReadBack();
}

void PhysicsModule::SetClothSkinnedVertices(Object* cloth, void* positions, void* normals, void*, int stride, bool reset)
{
    // The other method wants a pointer to the stride, so the address of the by-value parameter is
    // passed; it is read before this call returns. A true reset arrives as readBack and so runs
    // ReadBack after the update.
    UpdateClothFromSkin(cloth, positions, normals, &stride, nullptr, reset);
}

bool PhysicsModule::GetClothWorldBounds(Object* cloth, Vector3f& center, Vector3f& extent)
{
    // On false, center and extent keep whatever the caller had in them.
    if (cloth == nullptr || cloth->GetClassID() != Cloth::kClassID || static_cast<Cloth*>(cloth)->GetSdkCloth() == nullptr)
        return false;
    const AABB& bounds = static_cast<Cloth*>(cloth)->GetBounds();
    center = bounds.m_Center;
    extent = bounds.m_Extent;
    return true;
}

// The kit makes no height fields yet, so there is nothing to release.
void PhysicsModule::ReleaseHeightField(void*)
{
}

void* PhysicsModule::CreateHeightField(const void*)
{
    return nullptr;
}

// After the physics object's release every mesh is gone with it, so there is nothing to release.
void PhysicsModule::ReleaseTriangleMesh(void* mesh)
{
    if (mesh != nullptr && GetPhysicsSdk() != nullptr)
        static_cast<physx::PxTriangleMesh*>(mesh)->release();
}

// A void pointer doesn't say which kind of mesh it holds, so the caller must remember it and pick
// the matching release method.
void PhysicsModule::ReleaseConvexMesh(void* mesh)
{
    if (mesh != nullptr && GetPhysicsSdk() != nullptr)
        static_cast<physx::PxConvexMesh*>(mesh)->release();
}

void* PhysicsModule::CreateMeshFromCookedData(bool convex, const void* data, int32_t byteCount)
{
    return ::CreateMeshFromCookedData(convex, data, byteCount);
}

// Plain operator delete runs no destructors and accepts null; the buffer must have come from the
// matching operator new.
void PhysicsModule::FreeCookedData(void* data)
{
    ::operator delete(data);
}
