#pragma once

#include <string>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Physics/Collider.h"

// A mesh collider: the convex hull or the triangles of a mesh at the Transform's world scale.
// It takes the mesh's shared cooked meshes when the scale allows, and cooks one of its own for a
// sheared or mirrored scale or a mesh edited since its cooking.
class MeshCollider : public Collider
{
    PALVO_DECLARE_CLASS(MeshCollider, Collider, 64)
    PALVO_DECLARE_TRANSFERS()

public:
    MeshCollider(int32_t memoryLabel, ObjectCreationMode mode);
    ~MeshCollider() override;

    // The mesh messages reach the collider through the mesh's list of users, not the message table.
    static void InitializeClass() {}
    static void CleanupClass() {}

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void SetIsTrigger(bool trigger) override;
    void CreateShape(Palvo::Component* excludedBody) override;
    void ScaleChanged() override;
    void ReleaseShape() override;
    void TransformChanged(int flags) override;

    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetSharedMesh(int32_t meshInstanceID);
    int32_t GetMeshID() const { return m_Mesh.GetInstanceID(); }
    Mesh* GetSharedMesh() const { return m_Mesh; }
    bool UsesSharedMesh() const { return m_SharedMesh; }
    bool IsMeshDirty() const { return m_MeshDirty; }

    bool m_Convex = false;
    PPtr<Mesh> m_Mesh;

private:
    class MeshUser final : public MeshUserNode
    {
    public:
        explicit MeshUser(MeshCollider& owner) : m_Owner(owner) {}
        void HandleMeshMessage(Mesh& mesh, MeshMessage message) override;

    private:
        MeshCollider& m_Owner;
    };

    // The kit mesh for the collider's mesh and scale, or null; the scale the shape applies.
    void* BuildSdkMesh(physx::PxVec3& scale);
    void ReleaseOwnMesh(void* sdkMesh) const;
    void QueueWarning(const char* text);

    int32_t m_BuiltMesh = 0;
    MeshUser m_User;
    ColliderWarningNode m_Warning;
    bool m_MeshDirty = true;
    bool m_SharedMesh = false;
};

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

// The description that follows a collider's queued warning: its hierarchy path, and for a mesh
// collider with a mesh the mesh's asset path and name.
std::string DescribeColliderForMessage(Object* collider);
