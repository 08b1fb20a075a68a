#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;

// Names the mesh a game object shows; keeps the object's mesh renderer in step with it.
class MeshFilter : public Palvo::Component
{
    PALVO_DECLARE_CLASS(MeshFilter, Palvo::Component, 33)
    PALVO_DECLARE_TRANSFERS()

public:
    MeshFilter(int32_t memoryLabel, ObjectCreationMode mode) : Component(memoryLabel, mode) {}
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Mesh, "m_Mesh", 0x800);
    }

    void OnAfterLoad(int mode) override;

    void SetSharedMesh(int32_t meshID);
    int32_t GetSharedMesh() const { return m_Mesh.GetInstanceID(); }
    void SetMesh(Mesh* mesh);
    // The filter's own copy of its mesh, made on first access and kept as its mesh.
    Mesh* GetInstantiatedMesh();
    // Passes the filter's mesh to the object's mesh renderer when it holds another.
    void SyncToRenderer();

private:
    PPtr<Mesh> m_Mesh;
};
