#pragma once

class Mesh;

// A mesh's cooked collision meshes, shared by every collider that uses the mesh at its own
// scale: made on demand (or after loading, as the usage flags ask) through the physics module,
// released only by Cleanup.
class CollisionMeshData
{
public:
    // Kinds of the physics module's cooking.
    enum Kind
    {
        kTriangleMesh = 0,
        kConvexMesh = 1,
    };

    CollisionMeshData() = default;
    ~CollisionMeshData() { Cleanup(); }
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // The cooked mesh of that kind, cooked first when absent; null when cooking fails (tried
    // again at the next request) or without a physics module.
    void* GetSharedTriangleMesh(Mesh& mesh);
    void* GetSharedConvexMesh(Mesh& mesh);
    // Usage flag 4 cooks the triangle mesh, then flag 2 the convex mesh, where absent.
    void CreateRequestedMeshes(Mesh& mesh, int usageFlags);
    // The geometry changed while a cooked mesh exists: colliders cook their own from now on.
    void MarkChanged();
    bool HasChanged() const { return m_Changed; }
    // Releases both meshes through the physics module.
    void Cleanup();

    void* GetTriangleMesh() const { return m_TriangleMesh; }
    void* GetConvexMesh() const { return m_ConvexMesh; }
    // Meshes made from baked bytes as the mesh is read take the place of cooked ones.
    void TakeBakedMeshes(void* convex, void* triangles);

private:
    void* Cook(Mesh& mesh, Kind kind);

    void* m_ConvexMesh = nullptr;
    void* m_TriangleMesh = nullptr;
    bool m_Changed = false;
};
