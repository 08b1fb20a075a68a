#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Graphics/GeometryJobs.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/Renderer.h"

class GfxBuffer;
class GPUSkinPoseBuffer;
class RenderNodeQueue;
class Transform;
struct SkinJobInfo;
struct VertexChannelBindings;
class SkinnedMeshRenderer;

// The skinned renderer's entry in its mesh's users list.
class SkinnedMeshRendererUserNode : public MeshUserNode
{
public:
    SkinnedMeshRenderer* owner = nullptr;
    void HandleMeshMessage(Mesh& mesh, MeshMessage message) override;
};

// Link in the list of skinned renderers deformed this frame.
struct SkinnedListNode
{
    SkinnedListNode* prev = nullptr;
    SkinnedListNode* next = nullptr;
    SkinnedMeshRenderer* owner = nullptr;
};

// A renderer (kind 2) that draws a mesh deformed by bone transforms and blend-shape weights from
// a vertex buffer of its own; its bounds follow the bones.
class SkinnedMeshRenderer : public Renderer
{
    PALVO_DECLARE_CLASS(SkinnedMeshRenderer, Renderer, 137)
    PALVO_DECLARE_TRANSFERS()

public:
    // Preparation flags.
    enum
    {
        kPrepareKeepVertexBuffer = 1,
        kPrepareIntoCPUArray = 2,
        kPrepareAllowGPU = 8,
    };

    SkinnedMeshRenderer(int32_t memoryLabel = kMemBaseObject, ObjectCreationMode mode = kCreateObjectDefault);
    ~SkinnedMeshRenderer() override;
    static void InitializeClass();
    static void PostInitializeClass() = delete;
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_Quality, "m_Quality", 0x800);
        transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 0x800);
        transfer.Align();
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_Bones, "m_Bones", 1);
        transfer.Align();
        transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
        transfer.Transfer(m_RootBone, "m_RootBone");
        transfer.Transfer(m_AABB, "m_AABB");
        transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
        transfer.Align();
    }

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void OnGameObjectDeactivated(int mode) override;
    void UpdateTransformInfo() override;
    void UpdateSceneMembership() override;
    virtual void BecameVisible();
    virtual void BecameInvisible();
    // Deforms first when needed; nothing is drawn when that fails.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    // Skins first when needed (no node when that fails); the node draws the skinned buffer.
    uint32_t FillRenderNode(RenderNodeQueue& queue, uint32_t sourceList, uint32_t sourceIndex, int32_t tagID) override;

    Mesh* GetMesh() const { return m_CachedMesh; }
    int32_t GetMeshInstanceID() const { return m_Mesh.GetInstanceID(); }
    // The stored reference and weights alone (content tools write them without resolving).
    void SetMeshInstanceID(int32_t id) { m_Mesh.SetInstanceID(id); }
    void SetStoredBlendShapeWeights(const std::vector<float>& weights) { m_BlendShapeWeights = weights; }
    void SetMesh(Mesh* mesh);
    // m_RootBone when it resolves, else the renderer's own transform.
    Transform* GetRootTransform() const;
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float value);
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    uint32_t GetBlendShapeCount() const { return m_BlendShapeCount; }
    void RefreshMesh();

    void SetBones(const std::vector<PPtr<Transform>>& bones) { m_Bones = bones; }
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetRootBone(Transform* root);
    void SetQuality(int quality) { m_Quality = quality; }
    int GetQuality() const { return m_Quality; }
    void SetUpdateWhenOffscreen(bool on) { m_UpdateWhenOffscreen = on; }
    const AABB& GetStoredAABB() const { return m_AABB; }
    bool GetDirtyAABB() const { return m_DirtyAABB; }
    bool IsInSkinList() const { return m_ListNode.next != nullptr; }
    bool NeedsSkinning() const { return m_NeedsSkinning != 0; }
    GfxBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
    GPUSkinPoseBuffer* GetPoseBuffer() const { return m_PoseBuffer; }
    // Whether the frame update may skin this renderer on the GPU: a pose buffer, the player setting
    // and the device's capability (it then does when no blend shape is active).
    bool CanSkinOnGPU() const;
    // Whether the last deformation ran on the GPU.
    bool WasSkinnedOnGPU() const { return m_LastOnGPU != 0; }
    // Bone-count: the mesh's bind poses; bone matrices in world space; false when no bone resolves.
    bool CalculateBoneWorldMatrices(Matrix4x4f* out, int boneCount);

    // The cloth (an object of the physics module) that simulates this renderer's vertices, or null.
    void SetCloth(Object* cloth);
    Object* GetCloth() const { return m_Cloth; }
    const std::vector<uint8_t>& GetCPUVertices() const { return m_CPUVertices; }

    // The members of the frame's list without cloth (nonCloth true: on the GPU or in the device's
    // geometry jobs) or with cloth (false: into their CPU arrays, handed to the cloth); processed
    // receives them in order.
    static void UpdateAllSkinnedMeshes(bool nonCloth, std::vector<SkinnedMeshRenderer*>* processed);
    // After the cloth step: each renderer's simulated vertices into its vertex buffer, its bounds
    // from the cloth's.
    static void ApplyClothResults(const std::vector<SkinnedMeshRenderer*>& processed);
    // The CPU array's positions (normals, tangents when present) to the cloth.
    void SendToCloth(bool reset);
    SkinJobInfo* PrepareSkin(int flags, JobBatch* batch);
    // Deforms this renderer now; false without a record.
    bool SkinNow();
    // The skeleton binding of renderers without a bone list; without an animation module there is none.
    bool BindToAnimatorSkeleton();
    void UnbindSkeleton();
    static int CountSkinList();
    bool HasSkeletonBinding() const { return m_Animator != nullptr && !m_SkeletonIndices.empty(); }
    const std::vector<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    uint16_t GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }

private:
    friend class SkinnedMeshRendererUserNode;
    // Submits one record: GPU at once, or one geometry-job entry for the device (produced).
    void SubmitSkin(SkinJobInfo* record, bool lastGPU, GeometryJobInstruction& entry, bool& produced);
    void UpdateListMembership();
    void LeaveList();
    bool CalculateBoneBounds(const Matrix4x4f* matrices, int boneCount, MinMaxAABB& out);
    bool IsBoneDriven() const;
    int BonesPerVertex() const;
    void WaitForGeometryJob();
    static void OnAnimatorEvent(void* userData, Object* animator, int eventKind);
    // The skin (world false) or world matrices of the bound skeleton's bones; binds first when unbound.
    bool ComputeSkeletonMatrices(Matrix4x4f* out, int boneCount, bool world);

    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    PPtr<Mesh> m_Mesh;
    std::vector<PPtr<Transform>> m_Bones;
    std::vector<float> m_BlendShapeWeights;
    PPtr<Transform> m_RootBone;
    AABB m_AABB = AABB::zero;
    bool m_DirtyAABB = true;

    Mesh* m_CachedMesh = nullptr;
    uint32_t m_BlendShapeCount = 0;
    uint8_t m_SkinVisible = 0;
    uint8_t m_NeedsSkinning = 0;
    uint8_t m_LastOnGPU = 0;
    int m_VertexBufferMode = 0;
    GfxBuffer* m_VertexBuffer = nullptr;
    GPUSkinPoseBuffer* m_PoseBuffer = nullptr;
    std::vector<uint8_t> m_CPUVertices;
    Object* m_Cloth = nullptr;
    uint32_t m_GeometryJobFence = 0;
    Object* m_Animator = nullptr;
    std::vector<uint16_t> m_SkeletonIndices;
    uint16_t m_RootSkeletonIndex = 0;
    JobFence m_JobFence;
    SkinnedMeshRendererUserNode m_MeshUser;
    SkinnedListNode m_ListNode;
};
