/*
 * Deforms meshes by bones and blend shapes, on the CPU or the GPU, and draws them from a vertex
 * buffer held by each renderer. Visible, active renderers sit in one shared list;
 * UpdateAllSkinnedMeshes walks it for cloth or non-cloth renderers, PrepareSkin fills a job record
 * and SubmitSkin hands it to the device. Render and FillRenderNode skin on the spot when that is
 * still due. Bone matrices come from the renderer's bone list or, if it is empty, from an animator
 * skeleton bound on demand. Geometry jobs fill the vertex buffer asynchronously, so
 * WaitForGeometryJob must precede drawing, resizing or deleting it.
 */
#include "Runtime/Camera/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Camera/BlendshapePropertyBinding.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Mesh/Skinning.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Utilities/Hashes.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(SkinnedMeshRenderer)
PALVO_IMPLEMENT_TRANSFERS(SkinnedMeshRenderer)

namespace
{
constexpr float kMinimumBlendWeight = 0.0001f;
constexpr int kStackBones = 31;
constexpr int32_t kAnimatorClassID = 95;
constexpr uint32_t kStackGeometryEntries = 24;
// Stream 0 of a skinned mesh: position, normal, tangent.
constexpr uint32_t kSkinnedChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);

// The head is a sentinel of a circular list and links to itself on first use, so inserting and
// removing need no case for an empty list. A renderer outside the list has null links instead.
SkinnedListNode& SkinList()
{
    static SkinnedListNode head;
    if (head.next == nullptr)
        head.prev = head.next = &head;
    return head;
}

SkinnedMeshRenderer* AsSkinned(void* receiver)
{
    // A void pointer carries no type, so it is first read as the Component it is taken to have
    // been passed as, and only then cast down.
    return static_cast<SkinnedMeshRenderer*>(static_cast<Palvo::Component*>(receiver));
}

void OnBecameVisibleMessage(void* receiver, int, MessageData&)
{
    AsSkinned(receiver)->BecameVisible();
}

void OnBecameInvisibleMessage(void* receiver, int, MessageData&)
{
    AsSkinned(receiver)->BecameInvisible();
}

void OnMeshDeleteMessage(void* receiver, int, MessageData&)
{
    AsSkinned(receiver)->SetMesh(nullptr);
}

void OnMeshModifiedMessage(void*, int, MessageData&) {}

// Bone matrices live on the stack for up to 31 bones, else in temporary memory.
class BoneMatrixStorage
{
public:
    explicit BoneMatrixStorage(int count)
    {
        // 31 bones still fit the stack array, 32 go to the heap. The heap block is raw memory, so
        // a matrix must be written before it is read.
        if (count > kStackBones)
            m_Heap = static_cast<Matrix4x4f*>(PALVO_MALLOC_ALIGNED(kMemTempAlloc, sizeof(Matrix4x4f) * size_t(count), 16));
    }
    ~BoneMatrixStorage()
    {
        if (m_Heap != nullptr)
            PALVO_FREE(kMemTempAlloc, m_Heap);
    }
    Matrix4x4f* Data() { return m_Heap != nullptr ? m_Heap : m_Stack; }
    bool OnHeap() const { return m_Heap != nullptr; }

private:
    Matrix4x4f m_Stack[kStackBones];
    Matrix4x4f* m_Heap = nullptr;
};

AABB FromMinMax(const MinMaxAABB& box)
{
    // Turns corners into centre and half size: 2 to 6 on an axis becomes centre 4, extent 2. An
    // empty box with infinite corners would give NaN here, so callers must filter it out first.
    return AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}

// The normals and tangents the deformation writes: float channels of stream 0.
struct SkinnedChannelLayout
{
    bool hasNormals;
    bool hasTangents;
    int normalOffset;
    int tangentOffset;
};

// A channel counts only as float data in stream 0, the stream that the deformation rewrites. In
// any other place or format it is reported as absent with offset 0, so test the flag and not the
// offset, which can be 0 for either reason.
SkinnedChannelLayout GetSkinnedChannelLayout(const VertexData& vertexData)
{
    const ChannelInfo& normal = vertexData.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = vertexData.GetChannel(kShaderChannelTangent);
    SkinnedChannelLayout layout{};
    layout.hasNormals = vertexData.HasChannel(kShaderChannelNormal) && normal.stream == 0 && normal.format == kChannelFormatFloat;
    layout.hasTangents = vertexData.HasChannel(kShaderChannelTangent) && tangent.stream == 0 && tangent.format == kChannelFormatFloat;
    layout.normalOffset = layout.hasNormals ? static_cast<int>(normal.offset) : 0;
    layout.tangentOffset = layout.hasTangents ? static_cast<int>(tangent.offset) : 0;
    return layout;
}

bool DeviceSkinsOnGPU()
{
    // The device is tested first because the capabilities and settings matter only with one.
    // Missing player settings mean CPU skinning.
    if (!IsGfxDevice() || !GetGraphicsCaps().hasTransformFeedback)
        return false;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->gpuSkinning;
}
}

void SkinnedMeshRendererUserNode::HandleMeshMessage(Mesh&, MeshMessage message)
{
    if (message == kMeshDidModifyDelete)
    {
        // Render and FillRenderNode test m_CachedMesh for null, so clearing it here keeps them
        // away from a mesh that is being deleted.
        Unlink();
        owner->m_CachedMesh = nullptr;
        owner->m_BlendShapeCount = 0;
    }
}

SkinnedMeshRenderer::SkinnedMeshRenderer(int32_t memoryLabel, ObjectCreationMode mode)
    : Renderer(kRendererKindSkinnedMesh, memoryLabel, mode)
{
    // The embedded nodes carry a pointer back to the renderer, because list walks and mesh
    // messages reach only the node.
    m_MeshUser.owner = this;
    m_ListNode.owner = this;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // Work under this fence must be finished before the members it may use are destroyed.
    if (!m_JobFence.IsEmpty())
        SyncJobFence(m_JobFence);
    LeaveList();
}

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnBecameVisible, &OnBecameVisibleMessage, 0);
    RegisterClassMessage(kClassID, kOnBecameInvisible, &OnBecameInvisibleMessage, 0);
    RegisterClassMessage(kClassID, kOnDidModifyMeshDelete, &OnMeshDeleteMessage, kOnDidModifyMeshDelete.parameterType);
    RegisterClassMessage(kClassID, kOnDidModifyMesh, &OnMeshModifiedMessage, 0);
    RegisterRenamedField("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    // A field this class does not keep: its data is skipped.
    RegisterRenamedField("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    CreateBlendshapePropertyBinding();
}

void SkinnedMeshRenderer::CleanupClass()
{
    DestroyBlendshapePropertyBinding();
    SkinnedListNode& head = SkinList();
    // Each pass unlinks the first node, so the list shrinks until the sentinel points to itself
    // again.
    while (head.next != &head)
        head.next->owner->LeaveList();
}

void SkinnedMeshRenderer::LeaveList()
{
    // A null link marks a renderer that is not in the list, which makes repeated calls harmless;
    // cleanup, deactivation and the destructor all call this.
    if (m_ListNode.next == nullptr)
        return;
    m_ListNode.prev->next = m_ListNode.next;
    m_ListNode.next->prev = m_ListNode.prev;
    m_ListNode.prev = m_ListNode.next = nullptr;
}

void SkinnedMeshRenderer::UpdateListMembership()
{
    const Palvo::GameObject* go = GetGameObjectPtr();
    // All conditions must hold: reported visible, enabled, and on an active game object. Call this
    // after a change to any of them, since nothing else adds a renderer to the list.
    const bool member = m_SkinVisible != 0 && GetEnabled() && go != nullptr && go->IsActiveInHierarchy();
    if (member == IsInSkinList())
        return;
    if (!member)
    {
        LeaveList();
        return;
    }
    SkinnedListNode& head = SkinList();
    // Inserted before the sentinel, that is at the tail, so renderers are skinned in the order in
    // which they joined.
    m_ListNode.prev = head.prev;
    m_ListNode.next = &head;
    head.prev->next = &m_ListNode;
    head.prev = &m_ListNode;
}

int SkinnedMeshRenderer::CountSkinList()
{
    int count = 0;
    SkinnedListNode& head = SkinList();
    for (SkinnedListNode* n = head.next; n != &head; n = n->next)
        ++count;
    return count;
}

void SkinnedMeshRenderer::CleanupBeforeDestroy()
{
    m_MeshUser.Unlink();
    LeaveList();
    UnbindSkeleton();
    // A geometry job may still be writing into m_VertexBuffer, so it has to end before the buffer
    // is deleted below.
    WaitForGeometryJob();
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_PoseBuffer != nullptr)
            device.DeleteGPUSkinPoseBuffer(m_PoseBuffer);
        if (m_VertexBuffer != nullptr)
            device.DeleteBuffer(m_VertexBuffer);
    }
    // Without a device there is nothing to delete through, and the pointers are just dropped.
    m_PoseBuffer = nullptr;
    m_VertexBuffer = nullptr;
    Renderer::CleanupBeforeDestroy();
}

void SkinnedMeshRenderer::OnAfterLoad(int mode)
{
    // The pose buffer is made once and kept over repeated loads. Without it PrepareSkin never
    // chooses the GPU.
    if (m_PoseBuffer == nullptr && IsGfxDevice())
        m_PoseBuffer = GetGfxDevice().CreateGPUSkinPoseBuffer();
    Renderer::OnAfterLoad(mode);
    RefreshMesh();
    UpdateListMembership();
    MarkTransformDirty();
}

void SkinnedMeshRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    m_AABB = AABB::zero;
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
}

void SkinnedMeshRenderer::OnGameObjectDeactivated(int mode)
{
    Renderer::OnGameObjectDeactivated(mode);
    LeaveList();
    // The binding is made again on demand, the next time skeleton matrices are needed.
    UnbindSkeleton();
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    if (mesh == nullptr)
    {
        // The stored weights stay, but with a shape count of 0 GetBlendShapeWeight answers 0 for
        // every index.
        m_MeshUser.Unlink();
        m_CachedMesh = nullptr;
        m_BlendShapeCount = 0;
        return;
    }
    RefreshMesh();
}

void SkinnedMeshRenderer::SetRootBone(Transform* root)
{
    m_RootBone = root;
    MarkTransformDirty();
}

// Brings the cached mesh state in line with m_Mesh. It also has an effect when the mesh is the
// same: the blend shape count is read again and the skeleton binding dropped, while bounds, mesh
// user and cloth are renewed only for a different mesh.
void SkinnedMeshRenderer::RefreshMesh()
{
    Mesh* mesh = m_Mesh;
    const bool changed = mesh != m_CachedMesh;
    if (changed)
    {
        m_CachedMesh = mesh;
        m_DirtyAABB = true;
        MarkTransformDirty();
        m_MeshUser.Unlink();
        if (mesh != nullptr)
            mesh->AddUser(m_MeshUser);
    }
    m_BlendShapeCount = m_CachedMesh != nullptr ? static_cast<uint32_t>(m_CachedMesh->m_Shapes.channels.size()) : 0;
    if (changed && m_Cloth != nullptr)
    {
        // The cloth starts again from the new mesh's deformed vertices (weights counted on it).
        if (SkinJobInfo* record = PrepareSkin(kPrepareKeepVertexBuffer | kPrepareIntoCPUArray, nullptr))
        {
            // Executed on the calling thread because the cloth needs the result at once. No job
            // takes the record over, so it is destroyed here.
            SkinJob::Execute(*record);
            SendToCloth(true);
            SkinJob::Destroy(record);
        }
    }
    // The bone indices were looked up with the name hashes of the mesh at binding time, so they
    // have to be looked up again.
    UnbindSkeleton();
}

void SkinnedMeshRenderer::SetCloth(Object* cloth)
{
    m_Cloth = cloth;
    MarkTransformDirty();
}

// Passes the cloth pointers into m_CPUVertices, which PrepareSkin sizes and the skin job fills
// beforehand. The channels are interleaved and share one stride: with normals at offset 12 and a
// stride of 40, the normal of vertex 3 starts at byte 132. A missing channel is passed as null.
void SkinnedMeshRenderer::SendToCloth(bool reset)
{
    IPhysics* physics = GetIPhysics();
    if (m_Cloth == nullptr || physics == nullptr || m_CachedMesh == nullptr || m_CPUVertices.empty())
        return;
    const VertexData& vertexData = m_CachedMesh->GetVertexData();
    const SkinnedChannelLayout layout = GetSkinnedChannelLayout(vertexData);
    uint8_t* vertices = m_CPUVertices.data();
    physics->SetClothSkinnedVertices(m_Cloth, vertices, layout.hasNormals ? vertices + layout.normalOffset : nullptr,
                                     layout.hasTangents ? vertices + layout.tangentOffset : nullptr,
                                     static_cast<int>(vertexData.GetStream(0).stride), reset);
}

// The root bone wins over the renderer's own transform. The result is null only when there is no
// root bone and no transform on a game object, and callers check for that.
Transform* SkinnedMeshRenderer::GetRootTransform() const
{
    if (Transform* root = m_RootBone)
        return root;
    const Palvo::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    // The weight array can be shorter than the shape count, since it grows on first write, or
    // longer after a change to a mesh with fewer shapes. A negative index turns into a huge
    // unsigned value and fails the same test.
    const uint32_t limit = std::min(static_cast<uint32_t>(m_BlendShapeWeights.size()), m_BlendShapeCount);
    return static_cast<uint32_t>(index) < limit ? m_BlendShapeWeights[static_cast<size_t>(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float value)
{
    if (static_cast<uint32_t>(index) >= m_BlendShapeCount)
    {
        ErrorString(FormatString("Array index (%d) is out of bounds (size=%d)", index, static_cast<int>(m_BlendShapeCount)).c_str());
        return;
    }
    // The array grows to the full shape count at the first write, with 0 for the shapes not set
    // yet. It is never shrunk here.
    if (m_BlendShapeWeights.size() < m_BlendShapeCount)
        m_BlendShapeWeights.resize(m_BlendShapeCount, 0.0f);
    m_BlendShapeWeights[static_cast<size_t>(index)] = value;
}

void SkinnedMeshRenderer::BecameVisible()
{
    m_SkinVisible = 1;
    // Bounds that follow bones may have gone stale while the renderer was out of view.
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        MarkTransformDirty();
    UpdateListMembership();
    // If the list walk does not reach this renderer before it is drawn, this flag makes Render or
    // FillRenderNode skin it themselves.
    m_NeedsSkinning = 1;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_SkinVisible = 0;
    UpdateListMembership();
}

void SkinnedMeshRenderer::UpdateSceneMembership()
{
    const Palvo::GameObject* go = GetGameObjectPtr();
    if (GetEnabled() && go != nullptr && go->IsActiveInHierarchy() && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        // Bounds follow the bones: refreshed at every scene update.
        QueueSceneUpdate();
        MarkTransformDirty();
    }
    UpdateListMembership();
    Renderer::UpdateSceneMembership();
}

bool SkinnedMeshRenderer::CanSkinOnGPU() const
{
    return m_PoseBuffer != nullptr && DeviceSkinsOnGPU();
}

bool SkinnedMeshRenderer::IsBoneDriven() const
{
    // A missing mesh counts as bone-driven, so code that goes on to use the mesh still has to test
    // m_CachedMesh.
    return m_CachedMesh == nullptr || !m_CachedMesh->GetSkin().empty();
}

int SkinnedMeshRenderer::BonesPerVertex() const
{
    // A quality of 0 defers to the current quality level, and without quality settings one bone
    // per vertex is used.
    if (m_Quality != 0)
        return m_Quality;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrentPtr() != nullptr ? quality->GetCurrentPtr()->blendWeights : 1;
}

// Fills world matrices for boneCount bones. An empty bone list means that the animator's skeleton
// supplies them; a list shorter than boneCount fails. The result is false when not a single bone
// exists, so callers do not pose the mesh with identities alone.
bool SkinnedMeshRenderer::CalculateBoneWorldMatrices(Matrix4x4f* out, int boneCount)
{
    if (m_Bones.empty())
        return m_CachedMesh != nullptr && !m_CachedMesh->GetBindPoses().empty() && ComputeSkeletonMatrices(out, boneCount, true);
    if (static_cast<int>(m_Bones.size()) < boneCount)
        return false;
    bool any = false;
    for (int i = 0; i < boneCount; ++i)
    {
        if (Transform* bone = m_Bones[static_cast<size_t>(i)])
        {
            bone->GetCachedLocalToWorld(out[i]);
            any = true;
        }
        else
        {
            // A missing bone still needs a defined matrix, because vertices may refer to its
            // index.
            out[i].SetIdentity();
        }
    }
    return any;
}

// Unites the per-bone vertex boxes after moving each by its matrix, so the result is in the space
// the matrices lead to: world space for world matrices, root space once they have been multiplied
// by the root's inverse. Requires a cached mesh, and fails when bone indices or boxes do not cover
// boneCount.
bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f* matrices, int boneCount, MinMaxAABB& out)
{
    Mesh& mesh = *m_CachedMesh;
    if (!mesh.ValidateBoneIndices(boneCount))
        return false;
    const std::vector<MinMaxAABB>& boxes = mesh.GetCachedBonesBounds();
    if (static_cast<int>(boxes.size()) < boneCount)
        return false;
    const float inf = std::numeric_limits<float>::infinity();
    out = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    for (int i = 0; i < boneCount; ++i)
    {
        const MinMaxAABB& box = boxes[static_cast<size_t>(i)];
        // A box still at its inverted infinite start value belongs to a bone without vertices.
        // Converting it to centre and extent would add opposite infinities and spread NaN into the
        // result.
        if ((box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) || (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf))
            continue;
        AABB moved;
        TransformAABB(FromMinMax(box), matrices[i], moved);
        const Vector3f lo = moved.GetMin(), hi = moved.GetMax();
        for (int a = 0; a < 3; ++a)
        {
            out.m_Min[a] = std::min(out.m_Min[a], lo[a]);
            out.m_Max[a] = std::max(out.m_Max[a], hi[a]);
        }
    }
    return true;
}

// Computes the world matrix and both bounding boxes from the root transform rather than from the
// renderer's own. Bounds come from the live bones when m_UpdateWhenOffscreen asks for it and that
// succeeds, otherwise from the stored m_AABB, which is rebuilt first if it is dirty.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform* root = GetRootTransform();
    if (root == nullptr)
    {
        Renderer::UpdateTransformInfo();
        return;
    }
    Vector3f position;
    Quaternionf rotation;
    const int scaleKind = root->GetWorldPositionRotationAndType(position, rotation);
    const bool boneDriven = IsBoneDriven();
    Matrix4x4f rootMatrix;
    root->GetCachedLocalToWorld(rootMatrix);
    uint32_t type;
    // With bones, PrepareSkin works in the root's unscaled space, and with cloth it scales the
    // positions itself. The world matrix then holds position and rotation only, since the root's
    // scale would otherwise be applied twice.
    if (boneDriven || scaleKind == 0 || m_Cloth != nullptr)
    {
        Matrix4x4f world;
        world.SetTranslationRotation(position, rotation);
        type = static_cast<uint32_t>(scaleKind) & 4u;
        SetWorldMatrix(world, type);
    }
    else
    {
        type = static_cast<uint32_t>(root->GetCachedLocalToWorld(rootMatrix));
        SetWorldMatrix(rootMatrix, type);
    }
    // The matrix stays the same; only the flag is added to its type.
    if (BonesPerVertex() != 1)
        SetWorldMatrix(GetWorldMatrix(), GetTransformType() | kTransformTypeNonUniformScale);
    m_TransformDirty = 0;
    m_BoundsDirty = 0;

    const int boneCount = m_CachedMesh != nullptr ? static_cast<int>(m_CachedMesh->GetBindPoses().size()) : 0;
    // These bounds are computed in world space and then brought back into the root's position and
    // rotation frame. The stored m_AABB and its dirty flag are not touched, and a failure falls
    // through to them.
    if (m_UpdateWhenOffscreen && boneDriven && m_CachedMesh != nullptr)
    {
        BoneMatrixStorage matrices(boneCount);
        MinMaxAABB box;
        if (CalculateBoneWorldMatrices(matrices.Data(), boneCount) && CalculateBoneBounds(matrices.Data(), boneCount, box))
        {
            RendererTransformData& data = TransformData();
            AABB& world = WorldAABB();
            world = FromMinMax(box);
            InverseTransformAABB(world, position, rotation, data.localAABB);
            return;
        }
    }
    if (m_DirtyAABB)
    {
        if (m_CachedMesh != nullptr && m_CachedMesh->GetSkin().empty())
        {
            // Without skin weights the mesh's own box serves, with no bones to consult.
            m_AABB = m_CachedMesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
        else
        {
            BoneMatrixStorage matrices(boneCount);
            MinMaxAABB box;
            bool done = false;
            if (m_CachedMesh != nullptr && CalculateBoneWorldMatrices(matrices.Data(), boneCount))
            {
                // The bones are moved from world into the root's local space, so the stored box
                // stays usable while the root moves and need not be rebuilt for each transform
                // change.
                const Matrix4x4f toRoot = root->ComputeWorldToLocalMatrix();
                for (int i = 0; i < boneCount; ++i)
                {
                    Matrix4x4f local;
                    MultiplyMatrices3x4(toRoot, matrices.Data()[i], local);
                    matrices.Data()[i] = local;
                }
                done = CalculateBoneBounds(matrices.Data(), boneCount, box);
            }
            if (done)
            {
                m_AABB = FromMinMax(box);
                m_DirtyAABB = false;
            }
            else
            {
                // The dirty flag stays set, so the next update tries again, for example once an
                // animator can be bound.
                m_AABB = AABB::zero;
            }
        }
    }
    RendererTransformData& data = TransformData();
    AABB& world = WorldAABB();
    // m_AABB is in the root's local space, scale included. With a scale it goes through the full
    // matrix to world and back through position and rotation alone: an extent of 1 under a uniform
    // scale of 2 gives a local extent of 2. Without scale the two local spaces agree and the box
    // is copied.
    if (scaleKind != 0)
    {
        TransformAABB(m_AABB, rootMatrix, world);
        InverseTransformAABB(world, position, rotation, data.localAABB);
    }
    else
    {
        data.localAABB = m_AABB;
        TransformAABB(m_AABB, position, rotation, world);
    }
}

// Looks up this mesh's bones in the skeleton of an animator on this object or a parent. Any
// earlier binding is removed first, so the event callback is never registered twice. Returns true
// only with a non-empty index list.
bool SkinnedMeshRenderer::BindToAnimatorSkeleton()
{
    UnbindSkeleton();
    if (m_CachedMesh == nullptr)
        return false;
    Mesh& mesh = *m_CachedMesh;
    // Bind poses and name hashes are parallel arrays with one entry per bone; unequal lengths
    // would pair matrices with the wrong bones.
    if (mesh.GetBindPoses().size() != mesh.m_BoneNameHashes.size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh.GetInstanceID());
        return false;
    }
    Palvo::GameObject* go = GetGameObjectPtr();
    IAnimation* animation = GetIAnimation();
    Palvo::Component* animator = go != nullptr ? FindComponentOfClassInParents(*go, kAnimatorClassID) : nullptr;
    if (animator == nullptr || animation == nullptr)
        return false;
    // The fence is waited for before the index list and root index are replaced below.
    if (!m_JobFence.IsEmpty())
        SyncJobFence(m_JobFence);
    // Index 0 serves as the root when the animator sits on this very object. Otherwise the root
    // has to be found by hash.
    uint16_t root = 0;
    if (animator->GetGameObjectPtr() != go)
    {
        uint32_t hash = mesh.m_RootBoneNameHash;
        // A mesh without a root bone hash is looked up by the CRC32 of this object's path below
        // the animator. A hash of 0 stands for no hash, so an empty path ends the attempt.
        if (hash == 0)
        {
            Transform* from = static_cast<Transform*>(animator->GetGameObjectPtr()->FindTransform());
            Transform* to = static_cast<Transform*>(go->FindTransform());
            const std::string path = to != nullptr ? to->GetPathRelativeTo(from) : std::string();
            hash = CRC32End(CRC32Update(CRC32Begin(), path.data(), path.size()));
            if (hash == 0)
                return false;
        }
        if (!animation->GetSkeletonBoneIndex(animator, hash, root))
            return false;
    }
    std::vector<uint16_t> indices(mesh.m_BoneNameHashes.size());
    if (!indices.empty() && !animation->GetSkeletonBoneIndices(animator, mesh.m_BoneNameHashes.data(), indices.size(), indices.data()))
        indices.clear();
    m_SkeletonIndices.swap(indices);
    m_RootSkeletonIndex = root;
    // The animator and its callback are stored even when the index lookup gave nothing.
    // UnbindSkeleton keys on m_Animator, so it can still take the callback away.
    m_Animator = animator;
    Object::AddEventCallback(animator, &SkinnedMeshRenderer::OnAnimatorEvent, this);
    return !m_SkeletonIndices.empty();
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int eventKind)
{
    // The animator cleared its own bindings (cleaned up, deactivated or rebound).
    if (eventKind == 3)
        static_cast<SkinnedMeshRenderer*>(userData)->UnbindSkeleton();
}

void SkinnedMeshRenderer::UnbindSkeleton()
{
    if (m_Animator == nullptr)
        return;
    Object::RemoveEventCallback(m_Animator, &SkinnedMeshRenderer::OnAnimatorEvent, this);
    // The callback is gone and the fence done before the indices are freed.
    if (!m_JobFence.IsEmpty())
        SyncJobFence(m_JobFence);
    // Swapping with a temporary gives the memory back, which clear would keep as capacity.
    std::vector<uint16_t>().swap(m_SkeletonIndices);
    m_Animator = nullptr;
}

// Binds on demand, then has the animation module compute the matrices: world matrices for bounds
// when world is set, root-relative skin matrices for PrepareSkin when it is not. Fails if fewer
// bones are bound than boneCount asks for.
bool SkinnedMeshRenderer::ComputeSkeletonMatrices(Matrix4x4f* out, int boneCount, bool world)
{
    if (!HasSkeletonBinding() && !BindToAnimatorSkeleton())
        return false;
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || static_cast<int>(m_SkeletonIndices.size()) < boneCount || m_CachedMesh == nullptr)
        return false;
    return animation->ComputeSkeletonMatrices(m_Animator, m_SkeletonIndices.data(), size_t(boneCount), m_RootSkeletonIndex,
                                              m_CachedMesh->GetBindPoses().data(), world, out);
}

void SkinnedMeshRenderer::WaitForGeometryJob()
{
    // A fence of 0 means that no job is pending. It is reset after the wait, so calling this again
    // costs nothing.
    if (m_GeometryJobFence != 0 && IsGfxDevice())
        GetGfxDevice().WaitOnGeometryJobFence(m_GeometryJobFence);
    m_GeometryJobFence = 0;
}

// Collects what one deformation needs into a new record, choosing GPU or CPU and readying the
// destination. Null means that there is nothing to skin or that the bones could not be posed. A
// returned record belongs to the caller, who must destroy it or pass it on to SubmitSkin or a job.
SkinJobInfo* SkinnedMeshRenderer::PrepareSkin(int flags, JobBatch*)
{
    // Cleared before any check, so a null return clears it as well.
    m_NeedsSkinning = 0;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
        return nullptr;
    int bones = static_cast<int>(mesh->GetBindPoses().size());
    // Counts up to the last shape with a noticeable weight: 0, 0.5, 0 gives 2. Shape 0 stays in
    // the range so that indices still match the mesh's channels, and only the tail is dropped.
    const uint32_t k = std::min(static_cast<uint32_t>(m_BlendShapeWeights.size()), m_BlendShapeCount);
    int active = 0;
    for (uint32_t i = 0; i < k; ++i)
        if (m_BlendShapeWeights[i] > kMinimumBlendWeight)
            active = static_cast<int>(i) + 1;
    if (bones >= 1 && !mesh->ValidateBoneIndices(bones))
    {
        ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
        return nullptr;
    }
    bool boneSkinning = bones >= 1 && !mesh->GetSkin().empty();
    if (boneSkinning && m_Bones.empty() && !HasSkeletonBinding() && !BindToAnimatorSkeleton())
    {
        // No skeleton binding (no animator or animation module): deformed without bones.
        boneSkinning = false;
        bones = 0;
    }
    if (!boneSkinning)
        bones = 0;
    // The GPU pass receives bone matrices and a skin buffer but no shape weights, and the cloth
    // needs the vertices in CPU memory, so either of these forces the CPU path.
    const bool gpu = boneSkinning && (flags & kPrepareAllowGPU) != 0 && active == 0 && m_Cloth == nullptr && m_PoseBuffer != nullptr &&
                     DeviceSkinsOnGPU();
    const bool copyWeights = boneSkinning ? active > 0 : mesh->m_Shapes.channels.size() > 0;
    const int blendCount = copyWeights ? active : 0;

    const VertexData& vertexData = mesh->GetVertexData();
    const StreamInfo& stream = vertexData.GetStream(0);
    const uint32_t stride = stream.stride;
    const int vertexCount = static_cast<int>(mesh->GetVertexCount());
    if (stride == 0 || vertexData.GetDataPtr() == nullptr)
        return nullptr;

    SkinJobInfo* record = SkinJob::Create(bones, blendCount);
    record->boneCount = bones;
    record->blendShapeCount = blendCount;
    record->vertexCount = vertexCount;
    record->gpu = gpu ? 1 : 0;
    if (boneSkinning)
    {
        record->bonesPerVertex = BonesPerVertex();
        record->influences = mesh->GetSkinInfluences(record->bonesPerVertex);
        if (gpu)
            record->skinBuffer = mesh->GetSkinBuffer(record->bonesPerVertex);
        Transform* root = GetRootTransform();
        // The root's scale is left out to match the world matrix from UpdateTransformInfo, which
        // holds no scale for bone-driven meshes.
        const Matrix4x4f toRoot = root != nullptr ? root->GetUnscaledWorldToLocal() : Matrix4x4f().SetIdentity();
        bool made = record->influences != nullptr;
        if (made && m_Bones.empty())
        {
            // The animation module gives skin matrices relative to the root, bind poses applied.
            made = ComputeSkeletonMatrices(record->boneMatrices, bones, false);
        }
        else if (made)
        {
            made = CalculateBoneWorldMatrices(record->boneMatrices, bones);
            const std::vector<Matrix4x4f>& bindPoses = mesh->GetBindPoses();
            for (int i = 0; made && i < bones; ++i)
            {
                // A vertex passes through the bind pose into bone space, then through the bone to
                // world, then into the unscaled root space. The product is built in two steps
                // because the world matrix sits in the slot that receives the final result.
                Matrix4x4f boneInRoot;
                MultiplyMatrices3x4(toRoot, record->boneMatrices[i], boneInRoot);
                MultiplyMatrices3x4(boneInRoot, bindPoses[static_cast<size_t>(i)], record->boneMatrices[i]);
            }
        }
        if (!made)
        {
            // The record has not been handed to anyone yet, so it has to be freed here.
            SkinJob::Destroy(record);
            return nullptr;
        }
    }
    else if (m_Cloth != nullptr)
    {
        // The cloth works at the root's scale: the one matrix scales the positions.
        record->boneMatrices = record->MatrixStorage();
        if (Transform* root = GetRootTransform())
            root->GetWorldScaleMatrixAndType(record->boneMatrices[0]);
        else
            record->boneMatrices[0].SetIdentity();
    }
    if (blendCount > 0)
    {
        // The weights are copied into the record, so a later SetBlendShapeWeight, which may
        // reallocate its array, cannot disturb a queued job.
        std::memcpy(record->blendShapeWeights, m_BlendShapeWeights.data(), sizeof(float) * size_t(blendCount));
        record->blendShapes = &mesh->m_Shapes;
    }
    record->source = vertexData.GetDataPtr() + stream.offset;
    // The output keeps the layout of the mesh's stream 0, so it can take the place of that stream
    // when drawing.
    record->sourceStride = record->destinationStride = static_cast<int>(stride);

    // 1000 vertices with a stride of 40 need 40000 bytes.
    const size_t size = size_t(vertexCount) * stride;
    if ((flags & kPrepareKeepVertexBuffer) == 0 && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_VertexBuffer == nullptr)
        {
            m_VertexBuffer = device.CreateVertexBuffer();
            // A mode that no path selects, so the check below gives a new buffer its storage even
            // if its size happens to match.
            m_VertexBufferMode = -1;
        }
        const int mode = gpu ? 3 : (device.GetRenderer() == 0 ? 2 : 1);
        if (m_VertexBuffer != nullptr && (m_VertexBufferMode != mode || m_VertexBuffer->GetBufferSize() != size))
        {
            // An earlier job may still write into the old storage, so it must end before the
            // storage is replaced.
            WaitForGeometryJob();
            device.UpdateBuffer(m_VertexBuffer, GfxBuffer::kUsageDynamic, mode, size, nullptr, 0);
            m_VertexBufferMode = mode;
        }
    }
    if (!gpu)
    {
        const SkinnedChannelLayout layout = GetSkinnedChannelLayout(vertexData);
        record->hasNormals = layout.hasNormals ? 1 : 0;
        record->normalOffset = layout.normalOffset;
        record->hasTangents = layout.hasTangents ? 1 : 0;
        record->tangentOffset = layout.tangentOffset;
        // Only the cloth path and the reset in RefreshMesh deform into the CPU array. For the
        // others the destination is the mapped vertex buffer, known when the job starts.
        if ((flags & kPrepareIntoCPUArray) != 0)
        {
            m_CPUVertices.resize(size);
            record->destination = m_CPUVertices.data();
        }
    }
    return record;
}

// Takes over the record. A GPU record is used up and destroyed here; a CPU record goes on into a
// geometry job described by entry, which the caller must schedule when produced is true. When it
// is false, entry holds nothing to schedule. The previous job is waited for first, as both write
// the same vertex buffer.
void SkinnedMeshRenderer::SubmitSkin(SkinJobInfo* record, bool lastGPU, GeometryJobInstruction& entry, bool& produced)
{
    produced = false;
    WaitForGeometryJob();
    GfxDevice& device = GetGfxDevice();
    m_LastOnGPU = record->gpu;
    if (record->gpu)
    {
        // The bone matrices are read right below, so work that the record depends on has to be
        // complete.
        if (!record->dependency.IsEmpty())
        {
            SyncJobFence(record->dependency);
            record->dependency.Clear();
        }
        device.UpdateSkinPoseBuffer(m_PoseBuffer, record->boneMatrices, record->boneCount);
        // Only position, normal and tangent are skinned, and of these just the ones the mesh has.
        const uint32_t channels = m_CachedMesh->GetChannelMask() & kSkinnedChannels;
        MeshBuffers buffers;
        buffers.Clear();
        if (m_CachedMesh->GetMeshBuffers(buffers, channels) && buffers.streamCount > 0)
        {
            // The device runs the frame's passes together, at the last one.
            device.SkinOnGPU(buffers.streams[0], record->skinBuffer, m_PoseBuffer, m_VertexBuffer, record->vertexCount, record->bonesPerVertex,
                             channels, lastGPU);
            device.AddGPUSkinningStats(1, record->vertexCount);
        }
        else if (lastGPU)
        {
            // Nothing of this renderer's to skin, but the passes queued before it still run.
            device.SkinOnGPU(VertexStreamSource{}, nullptr, nullptr, nullptr, 0, record->bonesPerVertex, channels, true);
        }
        SkinJob::Destroy(record);
        return;
    }
    // With no buffer there is no destination for the job, so the record ends here.
    if (m_VertexBuffer == nullptr)
    {
        SkinJob::Destroy(record);
        return;
    }
    record->meshData = m_CachedMesh->AcquireSharedMeshData();
    record->destination = nullptr;  // the mapped buffer, handed in when the job starts
    // The renderer keeps the fence, which is how WaitForGeometryJob later finds this job.
    m_GeometryJobFence = device.GetGeometryJobFences().Allocate();
    entry = GeometryJobInstruction{};
    entry.fence = m_GeometryJobFence;
    // The job function gets this member's address here but the record's own address in the cloth
    // path of UpdateAllSkinnedMeshes, so the two addresses have to be the same.
    entry.data = &record->geometry;
    entry.vertexBuffer = m_VertexBuffer;
    entry.vertexOffset = 0;
    entry.vertexSize = static_cast<uint32_t>(m_VertexBuffer->GetBufferSize());
    produced = true;
}

// Skins one renderer outside the list walk. No flag is passed, so this is always the CPU path.
// True means that a record was submitted, not that the job has finished; callers wait before they
// draw.
bool SkinnedMeshRenderer::SkinNow()
{
    SkinJobInfo* record = PrepareSkin(0, nullptr);
    if (record == nullptr)
        return false;
    if (!IsGfxDevice())
    {
        // PrepareSkin can succeed without a device, but then there is nowhere to put the result.
        SkinJob::Destroy(record);
        return false;
    }
    GeometryJobInstruction entry;
    bool produced = false;
    SubmitSkin(record, true, entry, produced);
    if (produced)
        GetGfxDevice().ScheduleGeometryJobs(reinterpret_cast<GeometryJobFunc>(&SkinJob::Run), &entry, 1);
    return true;
}

// One call handles either the cloth renderers or the others. Preparation of all records comes
// first and submission second, because the last GPU record must be known before the first is
// submitted. The renderers handled are returned through processed, in list order; after the cloth
// call that list is meant for ApplyClothResults.
void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(bool nonCloth, std::vector<SkinnedMeshRenderer*>* processed)
{
    if (processed != nullptr)
        processed->clear();
    // Cloth renderers go on without a device, since their vertices go to CPU arrays.
    if (nonCloth && !IsGfxDevice())
        return;
    const int count = CountSkinList();
    std::vector<SkinJobInfo*> records;
    std::vector<SkinnedMeshRenderer*> renderers;
    records.reserve(size_t(count));
    renderers.reserve(size_t(count));
    JobBatch batch;
    int lastGPU = -1;
    SkinnedListNode& head = SkinList();
    for (SkinnedListNode* n = head.next; n != &head; n = n->next)
    {
        if ((n->owner->m_Cloth == nullptr) != nonCloth)
            continue;
        SkinJobInfo* record = n->owner->PrepareSkin(nonCloth ? kPrepareAllowGPU : kPrepareIntoCPUArray, &batch);
        if (record == nullptr)
            continue;
        if (record->gpu)
            lastGPU = static_cast<int>(records.size());
        records.push_back(record);
        renderers.push_back(n->owner);
    }
    batch.Kick();

    if (!nonCloth)
    {
        // Deformed on the job workers into the CPU arrays, then handed to the cloths in order.
        std::vector<JobFence> fences(records.size());
        for (size_t i = 0; i < records.size(); ++i)
            batch.ScheduleJob(fences[i], &SkinJob::Run, records[i]);
        batch.Kick();
        for (size_t i = 0; i < records.size(); ++i)
        {
            // The jobs run in parallel, but the cloths are fed one after another on this thread,
            // each after its own job is done.
            SyncJobFence(fences[i]);
            renderers[i]->SendToCloth(false);
        }
        if (processed != nullptr)
            *processed = renderers;
        return;
    }

    GeometryJobInstruction stackEntries[kStackGeometryEntries];
    GeometryJobInstruction* entries = stackEntries;
    // Up to 24 records use the stack array; more take temporary memory, freed after scheduling.
    // One slot per record is enough, since a record yields at most one entry.
    if (records.size() > kStackGeometryEntries)
        entries = static_cast<GeometryJobInstruction*>(PALVO_MALLOC(kMemTempAlloc, sizeof(GeometryJobInstruction) * records.size()));
    uint32_t produced = 0;
    for (size_t i = 0; i < records.size(); ++i)
    {
        bool made = false;
        // A slot is used up only when an entry was made, so the entries stay contiguous. If the
        // second of three records goes to the GPU, the first and third fill slots 0 and 1.
        renderers[i]->SubmitSkin(records[i], static_cast<int>(i) == lastGPU, entries[produced], made);
        if (made)
            ++produced;
    }
    if (produced > 0)
        GetGfxDevice().ScheduleGeometryJobs(reinterpret_cast<GeometryJobFunc>(&SkinJob::Run), entries, produced);
    if (entries != stackEntries)
        PALVO_FREE(kMemTempAlloc, entries);
    if (processed != nullptr)
        *processed = renderers;
}

// Runs after the physics step has worked on the vertices that UpdateAllSkinnedMeshes handed to the
// cloths. It uploads them for drawing and takes over the cloth's bounds. Renderers without CPU
// vertices are skipped.
void SkinnedMeshRenderer::ApplyClothResults(const std::vector<SkinnedMeshRenderer*>& processed)
{
    IPhysics* physics = GetIPhysics();
    for (SkinnedMeshRenderer* r : processed)
    {
        if (r->m_CPUVertices.empty())
            continue;
        if (r->m_VertexBuffer != nullptr && IsGfxDevice())
        {
            GfxDevice& device = GetGfxDevice();
            // Any pending job on this buffer must end before it is written from here.
            r->WaitForGeometryJob();
            const size_t size = r->m_CPUVertices.size();
            if (void* memory = device.BeginBufferWrite(r->m_VertexBuffer, 0, size))
            {
                std::memcpy(memory, r->m_CPUVertices.data(), size);
                device.EndBufferWrite(r->m_VertexBuffer, size);
            }
        }
        Vector3f center, extent;
        Transform* root = r->GetRootTransform();
        if (physics != nullptr && r->m_Cloth != nullptr && root != nullptr && physics->GetClothWorldBounds(r->m_Cloth, center, extent))
        {
            // The cloth reports its box in world space, while m_AABB is in the root's local space.
            // Clearing the dirty flag keeps UpdateTransformInfo from replacing it with a box made
            // from the bones.
            TransformAABB(AABB(center, extent), root->ComputeWorldToLocalMatrix(), r->m_AABB);
            r->m_DirtyAABB = false;
        }
        r->SetLocalAABBDirty();
    }
}

// Draws one subset at once, skinning first if that is still due. A mesh without skinnable data
// draws nothing.
void SkinnedMeshRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    if (m_CachedMesh == nullptr)
        return;
    if ((m_NeedsSkinning || m_VertexBuffer == nullptr) && !SkinNow())
        return;
    GfxDevice& device = GetGfxDevice();
    if (ShaderPropertySheet* properties = GetCustomProperties())
        device.ApplySharedShaderProperties(*properties);
    // SkinNow or the list walk may have left a job still filling the vertex buffer.
    WaitForGeometryJob();
    MeshBuffers buffers;
    buffers.Clear();
    if (!m_CachedMesh->GetMeshBuffers(buffers, channels.sourceMask) || buffers.streamCount == 0)
        return;
    // Only stream 0 is replaced by the deformed vertices; the other streams still come from the
    // shared mesh.
    buffers.streams[0].buffer = m_VertexBuffer;
    DrawMeshBuffersRaw(buffers, *m_CachedMesh, channels, GetSubsetIndex(subsetIndex));
}

// The deferred counterpart of Render: it records a node in the queue that DrawMeshRenderNode draws
// later. Returns kNoRenderNode when there is no mesh or it could not be skinned.
uint32_t SkinnedMeshRenderer::FillRenderNode(RenderNodeQueue& queue, uint32_t sourceList, uint32_t sourceIndex, int32_t tagID)
{
    if (m_CachedMesh == nullptr)
        return kNoRenderNode;
    // Changed mesh data is brought into its buffers first, as the node is drawn from them later.
    if ((m_CachedMesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty)) != 0)
        m_CachedMesh->CreateMeshBuffers();
    if ((m_NeedsSkinning || m_VertexBuffer == nullptr) && !SkinNow())
        return kNoRenderNode;
    WaitForGeometryJob();
    const uint32_t index = FillRenderNodeFromRenderer(queue, *this, sourceList, sourceIndex, tagID);
    const uint32_t offset = queue.AllocateNodeData(sizeof(MeshRenderNodePayload));
    // The node reference is taken after the payload has been allocated, so it would stay valid
    // even if allocating moved the queue's storage.
    RenderNode& node = queue.GetNode(index);
    node.rendererKind = kRendererKindSkinnedMesh;
    node.meshSortValue = static_cast<int32_t>(m_CachedMesh->GetMeshID());
    MeshRenderNodePayload::Init(*static_cast<MeshRenderNodePayload*>(queue.GetData(offset)), *m_CachedMesh, nullptr, GetInstanceID(),
                                m_VertexBuffer);
    node.customDataOffset = offset;
    node.customRender = &DrawMeshRenderNode;
    node.cleanup = &CleanupMeshRenderNode;
    return index;
}
