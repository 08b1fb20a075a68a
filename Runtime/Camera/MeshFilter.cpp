/*
 * Keeps a game object's choice of mesh and hands it to the mesh renderer on the same object. The
 * choice travels as an instance ID: the setters store it and pass it on at once, while loading and
 * the component-added message go through SyncToRenderer, which passes it on only when the two IDs
 * differ. Class setup also installs the hooks through which primitive creation sets mesh and
 * material, and class cleanup removes them.
 */
#include "Runtime/Camera/MeshFilter.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"

PALVO_IMPLEMENT_CLASS(MeshFilter)
PALVO_IMPLEMENT_TRANSFERS(MeshFilter)

namespace
{
void OnDidAddComponent(void* receiver, int, MessageData&)
{
    // The void pointer is read as a Component first, so that the second cast can adjust the
    // address if the base does not sit at the start of the filter.
    static_cast<MeshFilter*>(static_cast<Palvo::Component*>(receiver))->SyncToRenderer();
}

MeshRenderer* FindMeshRenderer(const Palvo::Component& component)
{
    const Palvo::GameObject* go = component.GetGameObjectPtr();
    // The lookup is by exact class, so a component of a class derived from MeshRenderer is not
    // found. A filter without a game object gets null.
    return go != nullptr ? static_cast<MeshRenderer*>(go->FindComponentOfExactClass(MeshRenderer::kClassID)) : nullptr;
}

// Primitive creation hands the filter, the renderer and the default material over by class.
void SetPrimitiveMesh(Palvo::Component& filter, int32_t meshID)
{
    if (filter.IsDerivedFromClassID(MeshFilter::kClassID))
        static_cast<MeshFilter&>(filter).SetSharedMesh(meshID);
}

void SetPrimitiveMaterial(Palvo::Component& component, int32_t materialID, int index)
{
    // A negative index or a component that is no renderer is ignored. The slot count only grows:
    // index 2 on a renderer with one slot makes it three.
    if (index < 0 || !component.IsDerivedFromClassID(Renderer::kClassID))
        return;
    Renderer& renderer = static_cast<Renderer&>(component);
    // A renderer made without its reset has no slot yet.
    if (renderer.GetMaterialCount() <= index)
        renderer.SetMaterialCount(index + 1);
    PPtr<Material> material;
    material.SetInstanceID(materialID);
    renderer.SetMaterial(material, index);
}

int32_t GetPrimitiveMaterial()
{
    Material* material = Material::GetDefaultMaterial();
    return material != nullptr ? material->GetInstanceID() : 0;
}

const PrimitiveHooks kPrimitiveHooks{&SetPrimitiveMesh, &SetPrimitiveMaterial, &GetPrimitiveMaterial};
}

void MeshFilter::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnDidAddComponent, &OnDidAddComponent, kOnDidAddComponent.parameterType);
    // Older data names the mesh "m_LodMesh".
    RegisterRenamedField("MeshFilter", "m_LodMesh", "m_Mesh");
    SetPrimitiveHooks(&kPrimitiveHooks);
}

void MeshFilter::CleanupClass()
{
    // Hooks that something else installed in the meantime stay in place.
    if (GetPrimitiveHooks() == &kPrimitiveHooks)
        SetPrimitiveHooks(nullptr);
}

void MeshFilter::OnAfterLoad(int mode)
{
    Component::OnAfterLoad(mode);
    SyncToRenderer();
}

void MeshFilter::SetSharedMesh(int32_t meshID)
{
    m_Mesh.SetInstanceID(meshID);
    // Passed on even when the ID is unchanged, so the renderer resolves its reference again.
    if (MeshRenderer* renderer = FindMeshRenderer(*this))
        renderer->SetSharedMesh(meshID);
}

void MeshFilter::SetMesh(Mesh* mesh)
{
    SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* shared = m_Mesh;
    Mesh* own = Mesh::InstantiateForFilter(shared, *this);
    // A new copy goes through SetSharedMesh, so the renderer switches to it too and the next call
    // starts from the copy. A null result leaves the filter's mesh as it was.
    if (own != nullptr && own != shared)
        SetSharedMesh(own->GetInstanceID());
    return own;
}

void MeshFilter::SyncToRenderer()
{
    MeshRenderer* renderer = FindMeshRenderer(*this);
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh.GetInstanceID())
        renderer->SetSharedMesh(m_Mesh.GetInstanceID());
}
