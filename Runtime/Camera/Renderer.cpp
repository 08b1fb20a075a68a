/*
 * Keeps a renderer component's entry in the renderer scene in step with its game object, and looks
 * after its materials, sub-mesh table, sorting key and bounds. A scene index of -1 means it is not
 * in the scene. Leaving the scene on disable or deactivation happens at once, but entering goes
 * through the pending list: the renderer is linked there, and UpdateDirtyRenderers later walks the
 * list and adds it with fresh bounds. Transform and bounds changes set dirty flags, which
 * UpdateTransformInfo acts on when it recomputes the matrix and boxes.
 */
#include "Runtime/Camera/Renderer.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RendererAnimationBinding.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

using Palvo::GameObject;

PALVO_IMPLEMENT_CLASS(Renderer)
PALVO_IMPLEMENT_TRANSFERS(Renderer)

namespace
{
// The head is itself a node of a circular list and points to itself when the list is empty, so
// linking and unlinking need no special case at the ends. The self-link is made on first use.
RendererListNode& PendingList()
{
    static RendererListNode head;
    if (head.next == nullptr)
        head.prev = head.next = &head;
    return head;
}

RendererListNode& DeferredList()
{
    static RendererListNode head;
    if (head.next == nullptr)
        head.prev = head.next = &head;
    return head;
}

bool InWaitingList(const RendererListNode& node)
{
    return node.IsInList();
}

void LinkFront(RendererListNode& list, RendererListNode& node)
{
    node.InsertBefore(*list.next);
}

void OnTransformChangedMessage(void* receiver, int, MessageData&)
{
    // The receiver is a Component pointer passed as void, so it is cast back to that first; a
    // direct cast to Renderer would skip the pointer adjustment that multiple bases can need.
    Renderer* renderer = static_cast<Renderer*>(static_cast<Palvo::Component*>(receiver));
    renderer->MarkTransformDirty();
}

void OnLayersChangedMessage(void* receiver, int, MessageData&)
{
    Renderer* renderer = static_cast<Renderer*>(static_cast<Palvo::Component*>(receiver));
    const int32_t index = renderer->GetSceneIndex();
    if (index != -1)
        GetRendererScene().GetNodes()[index].layer = renderer->GetLayer();
}
}

void RendererListNode::RemoveFromList()
{
    // A null link means the node is in no list, so removing it a second time does nothing.
    if (next == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

void RendererListNode::InsertBefore(RendererListNode& where)
{
    RemoveFromList();
    prev = where.prev;
    next = &where;
    where.prev->next = this;
    where.prev = this;
}

Renderer::Renderer(uint8_t kind, int32_t memoryLabel, ObjectCreationMode mode) : Component(memoryLabel, mode), BaseRenderer(kind)
{
    m_LightProbeUsage = 1;
    m_ReflectionProbeUsage = 1;
    m_PendingNode.owner = this;
}

Renderer::~Renderer()
{
    // The node is part of this object; left linked, it would leave the list pointing into freed
    // memory.
    m_PendingNode.RemoveFromList();
    // Destroyed without being deactivated (a low-level destroy, an unload): the scene must not
    // keep its node. No visibility message: the object is going.
    if (const int32_t index = GetSceneIndex(); index != -1)
    {
        GetRendererScene().RemoveRenderer(index);
        SetSceneIndex(-1);
    }
}

void Renderer::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnTransformChanged, &OnTransformChangedMessage, kMessageDataInt);
    RegisterClassMessage(kClassID, kOnLayersChanged, &OnLayersChangedMessage, 0);
    SetUpdateDirtyRenderersFunction(&Renderer::UpdateDirtyRenderers);
    CreateRendererAnimationBindings();
}

void Renderer::PostInitializeClass() {}

void Renderer::CleanupClass()
{
    SetUpdateDirtyRenderersFunction(nullptr);
    DestroyRendererAnimationBindings();
}

void Renderer::MarkTransformDirty()
{
    m_TransformDirty = 1;
    // World bounds depend on the matrix too, so a move also marks the bounds and tells the scene,
    // if the renderer is in it.
    SetLocalAABBDirty();
}

void Renderer::OnAfterLoad(int mode)
{
    Component::OnAfterLoad(mode);
    if ((mode & 1) == 0)
        EvaluateSceneMembership();
    // With bit 0, 2 or 3 set, the sorting layer's value is looked up again; mode 2 alone keeps the
    // stored one. Without a tag manager it is kept as well, whereas SetSortingLayerID falls back
    // to 0.
    if ((mode & 0xD) != 0)
    {
        if (TagManager* tags = GetTagManagerInstance())
            m_SortingLayerValue = static_cast<int16_t>(tags->SortingLayerValueFromID(static_cast<uint32_t>(m_SortingLayerID)));
    }
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
    {
        // Queued even when already in the scene, where EvaluateSceneMembership has nothing to do,
        // so the next walk also picks up loaded changes to bounds and layer.
        if (!InWaitingList(m_PendingNode))
            LinkFront(PendingList(), m_PendingNode);
    }
    else
    {
        m_PendingNode.RemoveFromList();
    }
    UpdateSortingKey();
}

void Renderer::SetSortingLayerID(int32_t id)
{
    m_SortingLayerID = id;
    TagManager* tags = GetTagManagerInstance();
    m_SortingLayerValue = tags != nullptr ? static_cast<int16_t>(tags->SortingLayerValueFromID(static_cast<uint32_t>(id))) : 0;
    UpdateSortingKey();
}

void Renderer::UpdateSortingKey()
{
    // Both 16-bit halves are biased so that an unsigned compare gives signed order, layer first.
    // Layer 0 with order 0 gives 0x80008000, layer 0 with order -1 gives 0x80007FFF, and layer -1
    // with order 5 gives 0x7FFF8005, below both.
    const uint32_t layer = (static_cast<uint32_t>(static_cast<uint16_t>(m_SortingLayerValue)) << 16) ^ 0x80000000u;
    const uint32_t order = static_cast<uint16_t>(static_cast<int32_t>(m_SortingOrder) + 0x8000);
    m_SortingKey = layer | order;
}

void Renderer::CheckConsistency()
{
    Component::CheckConsistency();
    const size_t count = m_Materials.size();
    // An empty table means slot i draws sub-mesh i, and it stays empty. Otherwise it follows the
    // material count: {4, 5} grown to three slots becomes {4, 5, 2}, and a smaller count cuts off
    // the end.
    if (!m_SubsetIndices.empty() && m_SubsetIndices.size() != count)
    {
        const size_t old = m_SubsetIndices.size();
        m_SubsetIndices.resize(count);
        for (size_t i = old; i < count; ++i)
            m_SubsetIndices[i] = static_cast<uint32_t>(i);
        SetLocalAABBDirty();
    }
}

Material* Renderer::GetInstantiatedMaterial(int index, bool allowInEditMode)
{
    if (index < 0)
        return nullptr;
    const size_t slot = static_cast<size_t>(index);
    Material* stored = slot < m_Materials.size() ? static_cast<Material*>(m_Materials[slot]) : nullptr;
    Material* instance = Material::GetInstantiatedMaterial(stored, GetInstanceID(), allowInEditMode);
    // Stored only when it is a different material, so later calls start from the instance.
    if (instance != nullptr && instance != stored)
    {
        if (m_Materials.size() <= slot)
            m_Materials.resize(slot + 1);
        m_Materials[slot] = PPtr<Material>(instance);
    }
    return instance;
}

ShaderPropertySheet* Renderer::GetWritablePropertySheet()
{
    ShaderPropertySheet* sheet = GetCustomProperties();
    // A count of 1 means nobody else holds the sheet and it can be edited in place. Otherwise, for
    // example while a render node holds it, the renderer switches to its own copy.
    if (sheet != nullptr && sheet->GetRefCount() == 1)
        return sheet;
    ShaderPropertySheet* own = sheet == nullptr ? PALVO_NEW(ShaderPropertySheet, kMemShader, kMemShader)
                                                : PALVO_NEW(ShaderPropertySheet, kMemShader, *sheet, kMemShader);
    SetCustomProperties(own);  // takes a reference and drops the shared one
    // Drops the creation reference, leaving the renderer's own; done before SetCustomProperties,
    // it would destroy the sheet.
    own->Release();
    return own;
}

void Renderer::ResetFromContext()
{
    Component::ResetFromContext();
    SetMaterialCount(1);
}

void Renderer::CleanupBeforeDestroy()
{
    m_PendingNode.RemoveFromList();
    Component::CleanupBeforeDestroy();
}

void Renderer::SetMessageMask(int mask)
{
    const int32_t index = GetSceneIndex();
    // Takes bit 4 of the mask, so 0x10 gives 1 and 0x0F gives 0; UpdateSceneBounds reads the same
    // bit when the renderer enters the scene.
    if (index != -1)
        GetRendererScene().GetNodes()[index].messageFlag = static_cast<uint8_t>((mask >> 4) & 1);
}

void Renderer::OnGameObjectDeactivated(int)
{
    RemoveFromScene();
    // Unlinked last, so that a link made by code reacting to the invisibility message is dropped
    // too.
    m_PendingNode.RemoveFromList();
}

void Renderer::RendererBecameVisible()
{
    m_Visible = 1;
    Object::InvokeEventCallbacks(this, 0);
    MessageData data;
    SendEngineMessage(kOnBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    m_Visible = 0;
    MessageData data;
    SendEngineMessage(kOnBecameInvisible, data);
    Object::InvokeEventCallbacks(this, 1);
}

void Renderer::SendWillRenderObject()
{
    MessageData data;
    SendEngineMessage(kOnWillRenderObject, data);
}

int32_t Renderer::GetLayer() const
{
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<int32_t>(go->GetLayer()) : 0;
}

Transform* Renderer::GetRenderTransform() const
{
    // A sub-mesh table marks the renderer as part of a static batch, whose geometry is placed by
    // the batch root and not by the object's own transform.
    if (!m_SubsetIndices.empty())
        return m_StaticBatchRoot;  // null: the identity
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
}

void Renderer::UpdateTransformInfo()
{
    // The order matters: matrix, then local bounds, then the world box made from both. This method
    // reads the dirty flags but does not reset them itself.
    if (m_TransformDirty)
    {
        if (Transform* transform = GetRenderTransform())
        {
            // What finding and reading the transform touches, for the next walk to prefetch, and
            // what the local bounds read: the subset table and the word after it (a subclass's
            // first field, a mesh renderer's mesh). Stored again only when the transform is
            // another: an unchanged line is not written back, and a stale hint only costs a
            // useless fetch.
            RendererTransformData& data = TransformData();
            const RendererRefreshHint transformHint(transform->GetWorldMatrixReadLine(), true);
            if (data.hints[1].bits != transformHint.bits)
            {
                if (const Palvo::GameObject* go = GetGameObjectPtr())
                    data.hints[0] = RendererRefreshHint(go->GetFrontTransformSlot(), false);
                data.hints[1] = transformHint;
                data.hints[2] = RendererRefreshHint(transform->GetWorldMatrixWriteLine(), true);
                data.hints[3] = RendererRefreshHint(&m_SubsetIndices, false);
            }
            data.transformType = static_cast<uint32_t>(transform->GetCachedLocalToWorld(data.worldMatrix));
        }
        else
        {
            Matrix4x4f identity;
            identity.SetIdentity();
            SetWorldMatrix(identity, 0);
        }
    }
    if (m_BoundsDirty)
        static_cast<BaseRenderer*>(this)->UpdateLocalAABB();
    TransformAABB(GetLocalAABB(), GetWorldMatrix(), WorldAABB());
}

int32_t Renderer::GetMaterialID(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size())
        return 0;
    return m_Materials[static_cast<size_t>(index)].GetInstanceID();
}

int Renderer::GetSubsetIndex(int materialIndex) const
{
    if (m_SubsetIndices.empty())
        return materialIndex;
    return static_cast<int>(m_SubsetIndices[static_cast<size_t>(materialIndex)]);
}

void Renderer::SetSubsetIndex(int materialIndex, int subMeshIndex)
{
    // The first override builds the plain table so the other slots keep their sub-mesh: with three
    // materials, SetSubsetIndex(1, 7) gives {0, 7, 2}. A non-empty table also makes
    // GetRenderTransform answer the batch root.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = static_cast<uint32_t>(i);
    }
    if (materialIndex >= 0 && static_cast<size_t>(materialIndex) < m_SubsetIndices.size())
        m_SubsetIndices[static_cast<size_t>(materialIndex)] = static_cast<uint32_t>(subMeshIndex);
    SetLocalAABBDirty();
}

void Renderer::ClearSubsetIndices()
{
    std::vector<uint32_t>().swap(m_SubsetIndices);
    SetLocalAABBDirty();
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || static_cast<size_t>(count) == m_Materials.size())
        return;
    m_Materials.resize(static_cast<size_t>(count));
    CheckConsistency();
    SetLocalAABBDirty();
}

void Renderer::SetLocalAABBDirty()
{
    m_BoundsDirty = 1;
    const int32_t index = GetSceneIndex();
    if (index != -1)
        GetRendererScene().MarkBoundsDirty(index);
}

bool Renderer::ShouldBeInScene() const
{
    const GameObject* go = GetGameObjectPtr();
    return m_Enabled != 0 && go != nullptr && go->IsActiveInHierarchy();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled ? 1 : 0;
    EvaluateSceneMembership();
}

void Renderer::EvaluateSceneMembership()
{
    const bool should = ShouldBeInScene();
    const bool in = GetSceneIndex() != -1;
    // A pending renderer that is disabled before the walk returns here and stays linked; it is
    // still not added, as UpdateSceneMembership checks again.
    if (should == in)
        return;
    if (in)
    {
        RemoveFromScene();
        m_PendingNode.RemoveFromList();
        Object::InvokeEventCallbacks(this, 1);
    }
    else if (!InWaitingList(m_PendingNode))
    {
        LinkFront(PendingList(), m_PendingNode);
    }
}

void Renderer::QueueSceneUpdate()
{
    LinkFront(PendingList(), m_PendingNode);
}

void Renderer::UpdateSceneMembership()
{
    if (ShouldBeInScene())
    {
        AddToScene();
        UpdateSceneBounds();
    }
    else
    {
        RemoveFromScene();
    }
}

void Renderer::AddToScene()
{
    if (GetSceneIndex() == -1)
        SetSceneIndex(GetRendererScene().AddRenderer(this));
}

void Renderer::RemoveFromScene()
{
    const int32_t index = GetSceneIndex();
    if (index == -1)
        return;
    const bool wasVisible = m_Visible != 0;
    GetRendererScene().RemoveRenderer(index);
    // Reset before the message goes out, so handlers find the renderer already outside the scene.
    SetSceneIndex(-1);
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::UpdateSceneBounds()
{
    const int32_t index = GetSceneIndex();
    if (index == -1)
        return;
    RendererScene& scene = GetRendererScene();
    AABB bounds;
    GetWorldAABB(bounds);
    scene.SetBounds(index, bounds);
    SceneNode& node = scene.GetNodes()[index];
    const GameObject* go = GetGameObjectPtr();
    node.messageFlag = static_cast<uint8_t>(go != nullptr ? (go->GetMessageMask() >> 4) & 1 : 0);
    node.layer = GetLayer();
    node.lodGroupIndex = 0;
    node.lodMask = 0;
}

void Renderer::UpdateDirtyRenderers(bool takeDeferred)
{
    RendererListNode& pending = PendingList();
    RendererListNode& deferred = DeferredList();
    if (takeDeferred)
    {
        while (deferred.next != &deferred)
            deferred.next->InsertBefore(pending);
    }
    // The walk takes the list as it stands; renderers linked again meanwhile wait in the
    // deferred list for the next call that takes it.
    RendererListNode walk;
    walk.prev = walk.next = &walk;
    while (pending.next != &pending)
        pending.next->InsertBefore(walk);
    while (walk.next != &walk)
    {
        RendererListNode* node = walk.next;
        // Unlinked before the update, so the update can queue the renderer again. Reading
        // walk.next afresh each round also copes with an update that takes other renderers out of
        // the walk.
        node->RemoveFromList();
        node->owner->UpdateSceneMembership();
    }
    // Left in the pending list, these would be taken by the next call even with takeDeferred
    // false.
    while (pending.next != &pending)
        pending.next->InsertBefore(deferred);
}

bool CalculateRendererBoundsInLocalSpace(const Palvo::GameObject& go, AABB& result)
{
    Renderer* renderer = static_cast<Renderer*>(go.FindComponentOfClass(Renderer::kClassID));
    if (renderer != nullptr)
    {
        // Brings a dirty transform or bounds up to date first: bounds not computed yet are not empty.
        AABB world;
        renderer->GetWorldAABB(world);
    }
    const Vector3f extent = renderer != nullptr ? renderer->GetLocalAABB().m_Extent : Vector3f(0, 0, 0);
    // Only a zero extent on all three axes counts as having no bounds; a flat box with extents 1,
    // 0, 1 is accepted.
    if (renderer == nullptr || (extent.x == 0.0f && extent.y == 0.0f && extent.z == 0.0f))
    {
        result = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return false;
    }
    Matrix4x4f toLocal;
    if (Transform* transform = static_cast<Transform*>(go.FindTransform()))
        toLocal = transform->ComputeWorldToLocalMatrix();
    else
        toLocal.SetIdentity();
    // Leads from the renderer's space through world space into the object's. In a static batch the
    // two differ: with the root at the origin and an unrotated, unscaled object at x = 5, a box
    // centred at x = 7 ends up at x = 2.
    toLocal *= renderer->GetWorldMatrix();
    TransformAABB(renderer->GetLocalAABB(), toLocal, result);
    return true;
}
