/*
 * Keeps at most one cooked triangle mesh and one cooked convex mesh for a mesh, as opaque handles
 * owned by this object. Requests cook lazily and reuse the handle afterwards, baked meshes can
 * replace the handles, and Cleanup, which the destructor also runs, gives them back to the physics
 * module.
 */
#include "Runtime/Mesh/CollisionMeshData.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"

void* CollisionMeshData::Cook(Mesh& mesh, Kind kind)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return nullptr;
    // Cooked with an identity matrix, so no collider's scale is baked into the shared result.
    Matrix4x4f identity;
    identity.SetIdentity();
    return physics->CreateMeshFromMesh(&mesh, kind == kConvexMesh, identity, 0);
}

void* CollisionMeshData::GetSharedTriangleMesh(Mesh& mesh)
{
    if (m_TriangleMesh == nullptr)
        m_TriangleMesh = Cook(mesh, kTriangleMesh);
    return m_TriangleMesh;
}

void* CollisionMeshData::GetSharedConvexMesh(Mesh& mesh)
{
    if (m_ConvexMesh == nullptr)
        m_ConvexMesh = Cook(mesh, kConvexMesh);
    return m_ConvexMesh;
}

void CollisionMeshData::CreateRequestedMeshes(Mesh& mesh, int usageFlags)
{
    // Flags are independent bits: 6 cooks both kinds. The null test keeps an existing handle from
    // being overwritten and lost.
    if ((usageFlags & 4) != 0 && m_TriangleMesh == nullptr)
        m_TriangleMesh = Cook(mesh, kTriangleMesh);
    if ((usageFlags & 2) != 0 && m_ConvexMesh == nullptr)
        m_ConvexMesh = Cook(mesh, kConvexMesh);
}

void CollisionMeshData::MarkChanged()
{
    // With nothing cooked yet there is nothing stale: a later cook reads the geometry as it is
    // then.
    if (m_ConvexMesh != nullptr || m_TriangleMesh != nullptr)
        m_Changed = true;
}

void CollisionMeshData::Cleanup()
{
    IPhysics* physics = GetIPhysics();
    if (m_TriangleMesh != nullptr)
    {
        if (physics != nullptr)
            physics->ReleaseTriangleMesh(m_TriangleMesh);
        m_TriangleMesh = nullptr;
    }
    if (m_ConvexMesh != nullptr)
    {
        if (physics != nullptr)
            physics->ReleaseConvexMesh(m_ConvexMesh);
        m_ConvexMesh = nullptr;
    }
}

void CollisionMeshData::TakeBakedMeshes(void* convex, void* triangles)
{
    // A mesh read again over a live one must not lose the earlier handles.
    IPhysics* physics = GetIPhysics();
    // A null argument leaves the handle of that kind in place. A non-null one becomes owned here
    // and is released by Cleanup.
    if (convex != nullptr)
    {
        if (m_ConvexMesh != nullptr && physics != nullptr)
            physics->ReleaseConvexMesh(m_ConvexMesh);
        m_ConvexMesh = convex;
    }
    if (triangles != nullptr)
    {
        if (m_TriangleMesh != nullptr && physics != nullptr)
            physics->ReleaseTriangleMesh(m_TriangleMesh);
        m_TriangleMesh = triangles;
    }
}
