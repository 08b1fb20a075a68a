#pragma once
// The component that plays a controller's state machines (or a script's animation graph) on its
// game object through a director binding: its stored form, its avatar records, the generic
// bindings of the controller's clips to the hierarchy, its own controller playable, visibility
// culling, triggers, and the frame pipeline whose heavy steps run as job batches.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Vector3.h"

class AnimatorControllerPlayable;
class Renderer;
class Transform;
struct AnimatorBoundSet;
struct SkeletonTransformBindings;

// The avatar asset Animators refer to. No such asset is stored in this engine's data, so a
// reference never resolves and every Animator binds with the default avatar.
class Avatar : public NamedObject
{
public:
    static constexpr int32_t kClassID = 90;
    static constexpr const char* kClassName = "Avatar";
    Avatar() = delete;
};

struct AnimatorClipInfo
{
    int32_t clipInstanceID;
    float weight;
};

// What "OnAnimatorMoveBuiltin" carries; a receiver sets handled to move the object itself.
struct AnimatorMoveBuiltin
{
    float deltaPosition[3];
    float rotation[4];
    float gravityWeight;
    uint8_t handled;
};

class Animator : public DirectorPlayer
{
    PALVO_DECLARE_CLASS(Animator, DirectorPlayer, 95)
    PALVO_DECLARE_TRANSFERS()

public:
    enum CullingMode : int32_t
    {
        kAlwaysAnimate = 0,
        kCullUpdateTransforms = 1,
        kCullCompletely = 2,
    };
    enum UpdateMode : int32_t
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };

    Animator(int32_t memoryLabel, ObjectCreationMode mode);
    ~Animator() override;
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void OnGameObjectDeactivated(int mode) override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    void GetPlayerCallbacks(std::vector<PlayerCallback>& callbacks) override;
    void OnGraphTopologyChanged(PlayableFrameInfo& info, Playable* root, int32_t outputPort) override;
    int32_t GetTimeUpdateMode() const override { return m_UpdateMode == kUpdateUnscaledTime ? 2 : 1; }
    void SelectUpdateKind() override;
    virtual void OnTransformChanged(int32_t changes);
    virtual const std::vector<int32_t>* GetStateMachineBehaviours() const;

    void Rebind();
    void ClearBindings();
    bool IsBound();
    // Bound without rebinding.
    bool IsBoundNow() const { return m_AvatarSet.bound && m_Bindings.generic != nullptr; }
    const dezedaz::AvatarConstant* GetAvatarConstant();
    Avatar* GetAvatar() const { return nullptr; }
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    bool IsHuman() const;
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible != 0; }
    static int32_t StringToHash(const char* text, size_t length);
    int32_t SetTrigger(uint32_t id);
    int32_t ResetTrigger(uint32_t id);
    void ReportParameterError(int32_t code, const std::string& name) const;
    void SetSpeed(float speed) { m_Speed = speed; }
    // An avatar built in memory (no avatar asset exists), used in place of the default one from
    // the next binding on; the caller keeps it alive.
    void SetBuiltAvatar(const dezedaz::AvatarConstant* avatar) { m_BuiltAvatar = avatar; }

    void SetupVisibilityCulling();
    void ReleaseCullingRenderers();
    static void OnRendererEvent(void* userData, Object* sender, int kind);

    // The frame pipeline.
    static void PrepareCallback(std::vector<EvaluateRecord>& records);
    static void ProcessCallback(std::vector<EvaluateRecord>& records);
    static void UpdateAnimators(std::vector<EvaluateRecord>& records, bool prepare, bool process, bool forced);
    static void EvaluateJob(void* animator);
    static void HumanPoseJob(void* animator);
    static void IKJob(void* animator);
    static void WriteJob(void* animator);
    void SetControllerPlayable(Playable* root);
    void UpdateControllerNow();
    void FirePendingEvents();
    bool SendStateMachineMessages(uint32_t mask);
    void ApplyRootMotion();
    void ApplyBuiltinRootMotion();
    void SendAnimatorIK(int32_t layer);

    JobFence& GetJobFence() { return m_JobFence; }
    AnimatorControllerPlayable* GetOwnControllerPlayable() const { return m_OwnControllerPlayable; }
    AnimationPlayable* GetCurrentControllerPlayable() const { return m_CurrentControllerPlayable; }
    const std::vector<AnimationPlayable*>& GetControllerPlayables() const { return m_ControllerPlayables; }
    const std::vector<int32_t>& GetCullingRenderers() const { return m_CullingRenderers; }
    const AnimatorBoundSet* GetGenericBindings() const { return m_Bindings.generic; }
    dezedaz::AvatarMemory* GetAvatarMemory() const { return m_AvatarSet.memory; }
    dezedaz::AvatarOutput* GetAvatarOutput() const { return m_AvatarSet.output; }
    dezedaz::AvatarEvalWorkspace* GetAvatarWorkspace() const { return m_AvatarSet.workspace; }
    const AnimationEvaluationConstant& GetEvaluationConstant() const { return m_EvaluationConstant; }
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    // What the pipeline did to this Animator, for tests: jobs run by kind (evaluate, human pose,
    // IK, write) and the number of pose writes that changed something.
    uint32_t GetJobRuns(int kind) const { return m_JobRuns[kind]; }

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = kAlwaysAnimate;
    int32_t m_UpdateMode = kUpdateNormal;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

private:
    struct AvatarSet
    {
        dezedaz::AvatarConstant* constant = nullptr;
        dezedaz::AvatarInput* input = nullptr;
        dezedaz::AvatarOutput* output = nullptr;
        dezedaz::AvatarMemory* memory = nullptr;
        dezedaz::AvatarEvalWorkspace* workspace = nullptr;
        SkeletonTransformBindings* skeleton = nullptr;
        // An optimised hierarchy's local matrices, the write job's scratch.
        dezedaz::SkeletonMatrixPose* localMatrixPose = nullptr;
        uint8_t ownsDefaultAvatar = 0;
        uint8_t bound = 0;
        dezedaz::memory::DezedazAllocator allocator;
        AvatarSet();
    };
    struct BindingsSet
    {
        AnimatorBoundSet* generic = nullptr;
        AnimationSetBindings* set = nullptr;
        // A set built from a script graph's clips is the Animator's; a controller's is not.
        uint8_t ownsSet = 0;
        dezedaz::ValueArray* defaults = nullptr;
        dezedaz::memory::DezedazAllocator allocator;
        BindingsSet();
    };

    void SetupAvatar(const dezedaz::AvatarConstant* constant);
    void SetupBindings();
    void SetupControllerPlayable();
    void CollectAnimationClips();
    void FillEvaluationConstant();
    void FreeAvatarSet();
    void ReleaseRuntimeData();
    void ClearGenericBindings();
    void ClearControllerPlayables();
    void WriteDefaultValues();
    Transform* FindAvatarRoot();
    void CollectCullingRenderers(Transform& transform);
    bool AnyRendererVisible() const;
    bool IsActiveAndEnabled() const;
    void WaitForJobs();
    void EvaluateNow();
    void ComputeRootMotion();

    AnimationEvaluationConstant m_EvaluationConstant;
    uint8_t m_Visible = 0;
    int32_t m_CallbackFlags = 0;
    dezedaz::memory::DezedazAllocator m_Allocator;
    AvatarSet m_AvatarSet;
    BindingsSet m_Bindings;
    JobFence m_JobFence;
    Vector3f m_DeltaPosition = Vector3f(0, 0, 0);
    Vector3f m_Velocity = Vector3f(0, 0, 0);
    Vector3f m_AngularVelocity = Vector3f(0, 0, 0);
    float m_Speed = 1.0f;
    std::vector<int32_t> m_CullingRenderers;
    std::vector<int32_t> m_MaterialRenderers;
    MutualReferenceList m_References{this};
    std::vector<ClipInfoRecord> m_PendingEvents;
    std::vector<AnimationPlayable*> m_ControllerPlayables;
    std::vector<AnimationClip*> m_AnimationClips;
    AnimatorControllerPlayable* m_OwnControllerPlayable = nullptr;
    AnimationPlayable* m_CurrentControllerPlayable = nullptr;
    uint32_t m_JobRuns[4] = {0, 0, 0, 0};
    // The tree the evaluation last bound whole, and the tree-change count it saw before.
    const AnimationPlayable* m_BoundTree = nullptr;
    uint32_t m_BoundTreeChanges = 0;
    const dezedaz::AvatarConstant* m_BuiltAvatar = nullptr;
};

class IAnimation;
// The module's engine interface, made apart from the module lists (tests).
IAnimation* CreateAnimationModuleInterfaceForTesting();
void DestroyAnimationModuleInterfaceForTesting(IAnimation* module);

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        // Older data said "animate physics" with a flag; absent, the mode stays as it is.
        bool animatePhysics = m_UpdateMode == kUpdateAnimatePhysics;
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        if (animatePhysics != (m_UpdateMode == kUpdateAnimatePhysics))
            m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
    }
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", 0x800000);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", 0x800000);
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", 0x800000);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization", 0x800000);
    transfer.Align();
}
