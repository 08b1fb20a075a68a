/*
 * Drives one Animator from binding to final pose: Rebind builds the avatar buffers, then the
 * clip-curve bindings, then the controller playable, and the later steps read what the earlier
 * ones made. Each frame UpdateAnimators takes a batch of Animators through two phases. Prepare
 * evaluates playable trees in jobs, then fires clip events, state machine messages and root motion
 * on the calling thread; process solves human poses and IK and writes Transforms, object
 * references and floats. Scripts called in between may unbind or rebind an Animator, so IsBoundNow
 * is tested again after such calls. m_AvatarX in the avatar memory is the shared root pose that
 * both the Transform and root motion keep up to date.
 */
#include "Runtime/Animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Dezedaz/AvatarSteps.h"
#include "Runtime/Animation/Dezedaz/Skeleton.h"
#include "Runtime/Animation/Dezedaz/ValueNames.h"
#include "Runtime/Animation/Dezedaz/XformMath.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

PALVO_IMPLEMENT_CLASS(Animator)
PALVO_IMPLEMENT_TRANSFERS(Animator)

using namespace dezedaz;
using namespace dezedaz::math;

namespace
{
float4 ToFloat4(const Vector3f& v)
{
    // Positions carry w = 0, so a sum or difference of them stays a plain 3D vector; scales kept
    // in m_AvatarX are built by hand with w = 1 instead.
    return float4(v.x, v.y, v.z, 0.0f);
}
float4 ToFloat4(const Quaternionf& q)
{
    return float4(q.x, q.y, q.z, q.w);
}
Vector3f ToVector3(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}
Quaternionf ToQuaternion(const float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

float Dot3(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float4 Scaled(const float4& v, float k)
{
    return float4(v.x * k, v.y * k, v.z * k, 0.0f);
}

float4 Cross3(const float4& a, const float4& b)
{
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

// An exposed Transform's local values under node 0 from the two global matrices.
void WriteExposedTransform(Transform& transform, const AffineMatrix& root, const AffineMatrix& node, bool scale)
{
    // The inverse of root's 3x3 by cofactors (columns x, y, z), the identity when singular.
    const float4 &a = root.x, &b = root.y, &c = root.z;
    // The cross products of the columns are the rows of the inverse times the determinant: r0 is
    // perpendicular to b and c, and its dot with a is det. For columns (2,0,0), (0,4,0), (0,0,5),
    // r0 is (20,0,0) and det is 40, so the first inverse row becomes (0.5,0,0).
    const float4 r0 = Cross3(b, c), r1 = Cross3(c, a), r2 = Cross3(a, b);
    const float det = Dot3(a, r0);
    float4 inv0(1, 0, 0, 0), inv1(0, 1, 0, 0), inv2(0, 0, 1, 0);  // rows of the inverse
    // The determinant scales with volume, so a uniform root scale of 0.005 gives 1.25e-7 and falls
    // below the limit. The identity rows then stay in place and the division by a near-zero value
    // is skipped.
    if (std::fabs(det) >= 1e-6f)
    {
        inv0 = Scaled(r0, 1.0f / det);
        inv1 = Scaled(r1, 1.0f / det);
        inv2 = Scaled(r2, 1.0f / det);
    }
    auto apply = [&](const float4& v) { return float4(Dot3(inv0, v), Dot3(inv1, v), Dot3(inv2, v), 0.0f); };
    // Subtracting the root's translation first and then applying the inverse 3x3 equals
    // multiplying by the inverse of the whole affine matrix. The axes below are directions, so
    // they take the 3x3 part only.
    const float4 position = apply(float4(node.t.x - root.t.x, node.t.y - root.t.y, node.t.z - root.t.z, 0.0f));
    const float4 a1 = apply(node.x), a2 = apply(node.y), a3 = apply(node.z);
    float4 x = a1, y = float4(a2.x - a1.x * Dot3(a1, a2), a2.y - a1.y * Dot3(a1, a2), a2.z - a1.z * Dot3(a1, a2), 0.0f);
    const float lx = std::sqrt(Dot3(x, x)), ly = std::sqrt(Dot3(y, y));
    // An axis of no length, as from a node scaled to zero, can't be normalised. Both axes fall
    // back to the identity, which gives the identity rotation and no division by zero.
    if (lx <= 1e-6f || ly <= 1e-6f)
    {
        x = float4(1, 0, 0, 0);
        y = float4(0, 1, 0, 0);
    }
    else
    {
        x = Scaled(x, 1.0f / lx);
        y = Scaled(y, 1.0f / ly);
    }
    // z is rebuilt from x and y instead of taken from a3, so the basis can't come out left-handed.
    // A node mirrored along z, with a3 = (0,0,-1), still gets z = (0,0,1), and the mirror shows up
    // as a scale of -1.
    const float4 z = Cross3(x, y);
    // mij: row i of column j; columns x, y, z.
    const float m00 = x.x, m10 = x.y, m20 = x.z, m01 = y.x, m11 = y.y, m21 = y.z, m02 = z.x, m12 = z.y, m22 = z.z;
    float4 q;
    // The branch is chosen so that the component built from the diagonal is at least 1, which
    // keeps the length below away from zero. The identity takes the first branch and gives
    // (0,0,0,4), normalised to (0,0,0,1). A half turn about x has m00 = 1 and m11 = m22 = -1,
    // takes the second and gives (4,0,0,0), normalised to (1,0,0,0).
    if (m00 >= 0.0f && m11 + m22 >= 0.0f)
        q = float4(m21 - m12, m02 - m20, m10 - m01, 1 + m00 + m11 + m22);
    else if (m00 >= 0.0f)
        q = float4(1 + m00 - m11 - m22, m10 + m01, m20 + m02, m21 - m12);
    else if (m11 - m22 >= 0.0f)
        q = float4(m10 + m01, 1 - m00 + m11 - m22, m21 + m12, m02 - m20);
    else
        q = float4(m20 + m02, m21 + m12, 1 - m00 - m11 + m22, m10 - m01);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q = float4(q.x / length, q.y / length, q.z / length, q.w / length);
    transform.SetLocalPosition(ToVector3(position));
    transform.SetLocalRotation(ToQuaternion(q));
    // Without the flag the Transform keeps the local scale it has; only position and rotation are
    // replaced.
    if (scale)
        transform.SetLocalScale(Vector3f(Dot3(a1, x), Dot3(a2, y), Dot3(a3, z)));
}

// One batch: a job per Animator, scheduled as one group and waited for at once.
void RunBatch(JobFunc function, const std::vector<Animator*>& animators)
{
    // Returning here means an empty batch never touches the job queue or a fence.
    if (animators.empty())
        return;
    if (GetJobQueue() == nullptr)
    {
        // With no job queue the same function runs inline, one Animator after another in list
        // order, so callers get finished results in both cases.
        for (Animator* animator : animators)
            function(animator);
        return;
    }
    // On the stack up to 124 entries; above that one array kept for every later batch (batches
    // run on the main thread only, one at a time).
    constexpr size_t kStackEntries = 124;
    JobFunctionPair stackEntries[kStackEntries];
    static std::vector<JobFunctionPair> s_HeapEntries;
    JobFunctionPair* entries = stackEntries;
    if (animators.size() > kStackEntries)
    {
        // The array only grows, so a later smaller batch reuses it and entries past the batch's
        // size are leftovers; the count handed to the scheduler is what bounds the batch.
        if (s_HeapEntries.size() < animators.size())
            s_HeapEntries.resize(animators.size());
        entries = s_HeapEntries.data();
    }
    for (size_t i = 0; i < animators.size(); ++i)
        entries[i] = JobFunctionPair{function, animators[i]};
    // The main thread waits for the batch at once: its jobs go straight to the ready stack rather
    // than through a worker's expansion of the pending queue.
    JobFence fence;
    // The wait happens before this function returns, so the entries, which may sit in this stack
    // frame, and the callers' lists outlive the jobs that use them.
    ScheduleJobMultiple(fence, entries, static_cast<uint32_t>(animators.size()), kJobStartNow);
    SyncJobFence(fence);
}

// The list itself while every Animator on it is still bound (the usual case), else the bound ones
// copied into scratch.
const std::vector<Animator*>& StillBound(const std::vector<Animator*>& animators, std::vector<Animator*>& scratch)
{
    // For [A, B, C] with B unbound, the first loop stops at i = 1, scratch takes the prefix [A],
    // and the second loop starts after B and adds C. The result may refer to scratch itself, so it
    // holds only until the next call with the same scratch.
    size_t i = 0;
    while (i < animators.size() && animators[i]->IsBoundNow())
        ++i;
    if (i == animators.size())
        return animators;
    scratch.assign(animators.begin(), animators.begin() + static_cast<std::ptrdiff_t>(i));
    for (++i; i < animators.size(); ++i)
        if (animators[i]->IsBoundNow())
            scratch.push_back(animators[i]);
    return scratch;
}

// Only controller playables put themselves on an Animator's controller list.
AnimatorControllerPlayable* AsController(AnimationPlayable* playable)
{
    // The cast is unchecked, so the pointer must come from a controller list; a null entry stays
    // null, which is why callers test the result.
    return static_cast<AnimatorControllerPlayable*>(playable);
}

bool AnyBehaviours(const std::vector<AnimationPlayable*>& playables)
{
    for (AnimationPlayable* p : playables)
        if (AsController(p)->HasBehaviours())
            return true;
    return false;
}

// Holds back immediate destruction of objects while script handlers run, so that raw pointers in
// the loops around them stay usable. The earlier value is put back rather than 0, so a guard
// opened inside another doesn't lift the outer one early.
struct DestroyGuard
{
    // Member initialisers run before the constructor body, so this reads the value from before the
    // guard sets it to 1.
    int previous = IsImmediateDestroyDisallowed();
    DestroyGuard() { SetDisallowImmediateDestroy(1); }
    ~DestroyGuard() { SetDisallowImmediateDestroy(previous); }
};

void OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    // A message without data counts as no change bits, and OnTransformChanged then updates
    // nothing.
    const int32_t changes = data.data != nullptr ? *static_cast<const int32_t*>(data.data) : 0;
    // A void pointer may only be cast back to the type it was made from, so the cast goes through
    // Component first and then down to Animator.
    static_cast<Animator*>(static_cast<Palvo::Component*>(receiver))->OnTransformChanged(changes);
}

void OnModifiedMessage(void* receiver, int, MessageData&)
{
    // Only drops the bindings. An Animator that is still playing gets them back when the next
    // update calls IsBound, so several asset changes in one frame cost one rebuild.
    static_cast<Animator*>(static_cast<Palvo::Component*>(receiver))->ClearBindings();
}

void OnDidAddComponentMessage(void* receiver, int, MessageData& data)
{
    const Object* added = static_cast<const Object*>(data.data);
    // A new Renderer may change whether the Animator counts as visible, so the whole renderer list
    // is collected again; other component types are ignored.
    if (added != nullptr && added->IsDerivedFrom<Renderer>())
        static_cast<Animator*>(static_cast<Palvo::Component*>(receiver))->SetupVisibilityCulling();
}
}  // namespace

Animator::AvatarSet::AvatarSet() : allocator(kMemAnimation) {}
Animator::BindingsSet::BindingsSet() : allocator(kMemAnimation) {}

Animator::Animator(int32_t memoryLabel, ObjectCreationMode mode) : DirectorPlayer(memoryLabel, mode), m_Allocator(kMemAnimation) {}

Animator::~Animator()
{
    // Both calls null what they free, so after CleanupBeforeDestroy there is nothing left for them
    // to release a second time.
    FreeAvatarSet();
    ClearGenericBindings();
}

void Animator::InitializeClass()
{
    RegisterClassMessage(kClassID, kOnTransformChanged, &OnTransformChangedMessage, kOnTransformChanged.parameterType);
    // A change to a controller, motion or avatar makes bound pointers and curve layouts out of
    // date, so all four messages share the handler that clears the bindings.
    RegisterClassMessage(kClassID, kOnDidModifyAnimatorController, &OnModifiedMessage, 0);
    RegisterClassMessage(kClassID, kOnDidModifyMotion, &OnModifiedMessage, 0);
    RegisterClassMessage(kClassID, kOnDidDeleteMotion, &OnModifiedMessage, 0);
    RegisterClassMessage(kClassID, kOnDidModifyAvatar, &OnModifiedMessage, 0);
    RegisterClassMessage(kClassID, kOnDidAddComponent, &OnDidAddComponentMessage, kOnDidAddComponent.parameterType);
    InitializeCRC32Table();
}

void Animator::CleanupClass() {}

void Animator::CleanupBeforeDestroy()
{
    MutualReferenceList::UnlinkAll(m_References);
    // The game object may already be gone: nothing here reads it.
    ReleaseRuntimeData();
    Stop();
    // The renderers hold this Animator as callback user data, so the callbacks have to come off
    // before the object goes.
    ReleaseCullingRenderers();
    if (m_OwnControllerPlayable != nullptr)
    {
        // Both pointers may name the same playable. The current one is cleared first so that it
        // isn't left pointing at a destroyed tree.
        if (m_CurrentControllerPlayable == m_OwnControllerPlayable)
            m_CurrentControllerPlayable = nullptr;
        Stop();
        ReleaseTree(*m_OwnControllerPlayable);
        // The tree goes back to m_Allocator, the same allocator SetupControllerPlayable made it
        // from.
        m_OwnControllerPlayable->DestroyTree(m_Allocator);
        m_OwnControllerPlayable = nullptr;
    }
    DirectorPlayer::CleanupBeforeDestroy();
}

void Animator::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // The current playable is runtime state, so it starts empty after a load and Rebind sets it
    // again from the controller. In an inactive hierarchy Rebind does nothing and it stays null.
    m_CurrentControllerPlayable = nullptr;
    Rebind();
    SetupVisibilityCulling();
}

void Animator::ResetToDefaults()
{
    m_CullingMode = kAlwaysAnimate;
    m_ApplyRootMotion = false;
    m_UpdateMode = kUpdateNormal;
    m_HasTransformHierarchy = true;
}

void Animator::OnGameObjectDeactivated(int mode)
{
    Super::OnGameObjectDeactivated(mode);
    m_MaterialRenderers.clear();
    // Deactivation drops everything bound rather than pausing it, so the next activation works
    // with newly built buffers and bindings.
    ClearBindings();
    ReleaseCullingRenderers();
}

bool Animator::IsActiveAndEnabled() const
{
    const Palvo::GameObject* go = GetGameObjectPtr();
    return GetEnabled() && go != nullptr && go->IsActiveInHierarchy();
}

void Animator::RegisterWithManager()
{
    // With an own controller playable, playing resumes from it. The current tree is then bound
    // again, whether it is that playable or a graph set by a script.
    if (IsActiveAndEnabled() && m_OwnControllerPlayable != nullptr)
        Play(m_OwnControllerPlayable, nullptr);
    if (m_CurrentControllerPlayable != nullptr)
        BindTree(*m_CurrentControllerPlayable, m_EvaluationConstant);
}

void Animator::UnregisterFromManager()
{
    Stop();
}

void Animator::GetPlayerCallbacks(std::vector<PlayerCallback>& callbacks)
{
    // Each Animator registers a prepare and a process callback, with the process one numbered
    // right after its prepare. The 0 or 3 for prepare is the same choice SelectUpdateKind makes,
    // so the two have to change together.
    const bool physics = m_UpdateMode == kUpdateAnimatePhysics;
    callbacks.push_back(PlayerCallback{&Animator::PrepareCallback, physics ? 0 : 3});
    callbacks.push_back(PlayerCallback{&Animator::ProcessCallback, physics ? 1 : 4});
}

void Animator::OnGraphTopologyChanged(PlayableFrameInfo&, Playable*, int32_t)
{
    // An own playable that has no controller yet has nothing to bind, so the change is ignored.
    if (m_OwnControllerPlayable != nullptr && m_OwnControllerPlayable->GetController() == nullptr)
        return;
    if (m_CurrentControllerPlayable == nullptr)
        return;
    // A tree that asks for a rebind needs new curve bindings, but the avatar buffers can stay, so
    // only the generic part and the playables are rebuilt. If the Animator isn't bound at all, the
    // full Rebind runs instead.
    if (m_CurrentControllerPlayable->NeedsRebind())
    {
        // Has to come before the clear: it reads the generic bindings and the default values that
        // ClearGenericBindings frees. Values driven by curves that leave the new set would
        // otherwise stay at their last animated value.
        WriteDefaultValues();
        ClearGenericBindings();
        ClearControllerPlayables();
        SetupBindings();
        SetupControllerPlayable();
    }
    else if (!IsBoundNow())
    {
        WriteDefaultValues();
        Rebind();
    }
    // Tested again because the calls above may have changed the current playable.
    if (m_CurrentControllerPlayable != nullptr)
        BindTree(*m_CurrentControllerPlayable, m_EvaluationConstant);
}

void Animator::SelectUpdateKind()
{
    if (m_Binding != nullptr)
        SetUpdateKind(*m_Binding, m_UpdateMode == kUpdateAnimatePhysics ? 0 : 3);
}

void Animator::OnTransformChanged(int32_t changes)
{
    // Before the avatar memory exists there is no copy to keep up to date; SetupAvatar reads the
    // whole pose itself.
    if (!m_AvatarSet.bound || m_AvatarSet.memory == nullptr)
        return;
    Palvo::GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    if (transform == nullptr)
        return;
    xform& x = m_AvatarSet.memory->m_AvatarX;
    // Bit 1 stands for position, bit 2 for rotation and bit 8 for scale. With both low bits set,
    // one call reads both values. For changes = 9 the position branch runs and then the scale
    // block, and the rotation is left as it was.
    if ((changes & 3) == 3)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetWorldPositionAndRotation(position, rotation);
        x.t = ToFloat4(position);
        x.q = ToFloat4(rotation);
    }
    else if (changes & 1)
        x.t = ToFloat4(transform->GetWorldPosition());
    else if (changes & 2)
        x.q = ToFloat4(transform->GetWorldRotation());
    if (changes & 8)
    {
        const Vector3f s = transform->GetLossyScale();
        x.s = float4(s.x, s.y, s.z, 1.0f);
    }
}

const std::vector<int32_t>* Animator::GetStateMachineBehaviours() const
{
    // The returned list belongs to the own playable, so the pointer is good only while that
    // playable lives and keeps its behaviours.
    if (GetRuntimeAnimatorController() != nullptr && m_OwnControllerPlayable != nullptr)
        return &m_OwnControllerPlayable->GetStateMachineBehaviours();
    return nullptr;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller;
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // Stored before Rebind because the setup steps read the controller from here. In an inactive
    // hierarchy Rebind returns early, and the new controller is picked up at the next bind.
    m_Controller = PPtr<RuntimeAnimatorController>(controller);
    Rebind();
}

bool Animator::IsHuman() const
{
    // Only an avatar carries a human description; none is stored in data.
    return m_BuiltAvatar != nullptr && dezedaz::IsHuman(*m_BuiltAvatar);
}

const AvatarConstant* Animator::GetAvatarConstant()
{
    // Binds on demand, but the result can still be null: Rebind does nothing while the game object
    // is inactive.
    if (!m_AvatarSet.bound)
        Rebind();
    return m_AvatarSet.constant;
}

bool Animator::IsBound()
{
    // This is more than a test: it may rebuild every set. Pointers into the avatar or generic sets
    // taken before the call can be stale after it, so read them again; IsBoundNow is the check to
    // use where a rebind isn't wanted.
    if (!m_AvatarSet.bound || m_Bindings.generic == nullptr)
        Rebind();
    // The playable's speed is refreshed on each call, so a change of m_Speed reaches it at the
    // next update without a rebind.
    if (GetRuntimeAnimatorController() != nullptr && m_OwnControllerPlayable != nullptr)
        m_OwnControllerPlayable->SetSpeed(m_Speed);
    return IsBoundNow();
}

// ---- binding ----

void Animator::Rebind()
{
    // An inactive Animator returns before anything is cleared, so whatever state it has stays as
    // it is.
    Palvo::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return;
    // The order is fixed. SetupBindings reads the avatar constant and skeleton and replaces
    // buffers in the avatar output, and SetupControllerPlayable binds the tree with a constant
    // filled from both sets. Clearing first keeps old buffers from leaking.
    ClearBindings();
    SetupAvatar(m_BuiltAvatar);
    SetupBindings();
    SetupControllerPlayable();
}

Transform* Animator::FindAvatarRoot()
{
    Palvo::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
}

void Animator::SetupAvatar(const AvatarConstant* constant)
{
    memory::Allocator& allocator = m_AvatarSet.allocator;
    // Without a built avatar a default constant is created, so later steps don't need a null case
    // for it. The owner flag tells FreeAvatarSet to destroy this one; a built avatar is only
    // borrowed.
    if (constant == nullptr)
    {
        m_AvatarSet.constant = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
        m_AvatarSet.ownsDefaultAvatar = 1;
        constant = m_AvatarSet.constant;
    }
    else
        m_AvatarSet.constant = const_cast<AvatarConstant*>(constant);
    m_AvatarSet.memory = CreateAvatarMemory(*constant, allocator);
    m_AvatarSet.input = CreateAvatarInput(*constant, allocator);
    m_AvatarSet.workspace = CreateAvatarEvalWorkspace(*constant, allocator);
    // The motion output is asked for only when something can produce or use root motion: a human
    // avatar, a motion node or m_ApplyRootMotion. Without it ComputeRootMotion returns early and
    // the deltas stay zero.
    const bool motion = dezedaz::IsHuman(*constant) || constant->motionNodeIndex != -1 || m_ApplyRootMotion;
    m_AvatarSet.output = CreateAvatarOutput(*constant, m_HasTransformHierarchy, motion, allocator);
    // The local matrix pose serves only the optimised hierarchy, where WriteJob composes node
    // matrices itself. Without a skeleton it stays null and WriteJob stops before using it.
    if (!m_HasTransformHierarchy && !constant->m_AvatarSkeleton.IsNull() && constant->m_AvatarSkeleton->nodeCount != 0)
        m_AvatarSet.localMatrixPose = CreateSkeletonMatrixPose(*constant->m_AvatarSkeleton, allocator);
    if (Transform* root = FindAvatarRoot())
    {
        // With a Transform hierarchy every skeleton node can map to a Transform; without one only
        // the exposed nodes are bound. WriteJob makes the same split, so both must agree on
        // m_HasTransformHierarchy.
        m_AvatarSet.skeleton = m_HasTransformHierarchy ? BindSkeletonTransforms(*root, *constant, allocator) : BindExposedTransforms(*root, *constant, allocator);
        Palvo::GameObject* go = GetGameObjectPtr();
        if (Transform* own = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr)
        {
            // The root pose starts from the Transform's world values, so the first frame of root
            // motion moves on from where the object stands.
            Vector3f position;
            Quaternionf rotation;
            own->GetWorldPositionAndRotation(position, rotation);
            const Vector3f scale = own->GetLossyScale();
            m_AvatarSet.memory->m_AvatarX.t = ToFloat4(position);
            m_AvatarSet.memory->m_AvatarX.q = ToFloat4(rotation);
            m_AvatarSet.memory->m_AvatarX.s = float4(scale.x, scale.y, scale.z, 1.0f);
        }
    }
    // Set last, and also when no root Transform was found, so bound means the buffers exist and
    // not that a skeleton was bound.
    m_AvatarSet.bound = 1;
}

void Animator::CollectAnimationClips()
{
    m_AnimationClips.clear();
    // A graph put in by a script names its own clips. With the own controller playable, or none,
    // the controller's clip IDs are used instead.
    if (m_CurrentControllerPlayable != nullptr && m_CurrentControllerPlayable != m_OwnControllerPlayable)
    {
        m_CurrentControllerPlayable->CollectClips(m_AnimationClips);
        return;
    }
    if (RuntimeAnimatorController* controller = GetRuntimeAnimatorController())
    {
        const std::vector<int32_t>& ids = controller->GetAnimationClips();
        m_AnimationClips.reserve(ids.size());
        for (int32_t id : ids)
        {
            // An entry is added for each ID whether or not it resolves to a clip, so the list can
            // hold null clips and its users have to test for them.
            PPtr<AnimationClip> clip;
            clip.SetInstanceID(id);
            m_AnimationClips.push_back(clip);
        }
    }
}

void Animator::SetupBindings()
{
    CollectAnimationClips();
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    AnimationSetBindings* set = nullptr;
    const ControllerConstant* controllerConstant = nullptr;
    if (controller != nullptr)
    {
        controllerConstant = controller->GetControllerConstant();
        const ControllerAnimationSet* controllerSet = controller->GetAnimationSetBindings();
        set = controllerSet != nullptr ? controllerSet->bindings : nullptr;
        MutualReferenceList::Link(controller->GetDependents(), m_References);
        // The controller owns its binding set and several Animators may use it, so
        // ClearGenericBindings must not destroy it. The branch below builds a set from the clips
        // of a script's graph and marks it as owned.
        m_Bindings.ownsSet = 0;
    }
    else if (m_CurrentControllerPlayable != nullptr)
    {
        set = CreateAnimationSetFromClips(m_AnimationClips.data(), static_cast<uint32_t>(m_AnimationClips.size()), m_Bindings.allocator);
        m_Bindings.ownsSet = 1;
        // Linking each clip with m_References lets a change to one of them reach this Animator;
        // ClearBindings undoes the links.
        for (AnimationClip* clip : m_AnimationClips)
            if (clip != nullptr)
                clip->AddUser(m_References);
    }
    m_Bindings.set = set;
    Transform* root = FindAvatarRoot();
    // Without clips, root or avatar nothing can be bound. The evaluation constant is still
    // refilled, which resets it to empty so that no pointers of an earlier bind remain in it.
    if (set == nullptr || set->clipSet == nullptr || root == nullptr || m_AvatarSet.constant == nullptr)
    {
        FillEvaluationConstant();
        return;
    }
    // Callers may arrive with a set from an earlier bind, so it is freed here before its pointer
    // is overwritten.
    if (m_Bindings.generic != nullptr)
        DestroyAnimatorBoundSet(m_Bindings.generic, m_Bindings.allocator);
    if (m_HasTransformHierarchy || m_AvatarSet.skeleton == nullptr)
        m_Bindings.generic = BindAnimationSetToHierarchy(*set, *root, *m_AvatarSet.constant, controllerConstant,
                                                         m_AllowConstantClipSamplingOptimization, m_Bindings.allocator);
    else
        m_Bindings.generic = BindAnimationSetToOptimizedHierarchy(*set, *root, *m_AvatarSet.constant, controllerConstant, *m_AvatarSet.skeleton,
                                                                  m_AllowConstantClipSamplingOptimization, m_Bindings.allocator);
    const ValueArrayConstant* layout = set->clipSet->valueLayout;
    // The defaults begin with the clip set's layout and then take the values held by the bound
    // set, when it has any. WriteDefaultValues later puts these back on the objects.
    m_Bindings.defaults = CreateValueArray(layout, m_Bindings.allocator);
    if (m_Bindings.generic->values != nullptr && m_Bindings.generic->values->values != nullptr)
        CopyValueArray(*m_Bindings.generic->values->values, *m_Bindings.defaults);
    AvatarOutput& output = *m_AvatarSet.output;
    // The output was created from the avatar alone, but its value array and mask must match the
    // clip set's layout, index for index. They are replaced with the avatar allocator because
    // FreeAvatarSet frees them through it.
    DestroyValueArray(output.genericValues, m_AvatarSet.allocator);
    DestroyValueArrayMask(output.writtenMask, m_AvatarSet.allocator);
    output.genericValues = CreateValueArray(layout, m_AvatarSet.allocator);
    output.writtenMask = CreateValueArrayMask(layout, m_AvatarSet.allocator);
    // Starting the output from the defaults gives each slot a usable value before the first
    // evaluation has written anything.
    CopyValueArray(*m_Bindings.defaults, *output.genericValues);
    FillEvaluationConstant();
}

void Animator::FillEvaluationConstant()
{
    AnimationEvaluationConstant& c = m_EvaluationConstant;
    // Cleared before the early return, so an Animator without bindings gets an empty constant. The
    // pointers set below are borrowed from the two sets, so this has to run again whenever one of
    // them is rebuilt.
    c = AnimationEvaluationConstant();
    if (m_Bindings.generic == nullptr || m_Bindings.set == nullptr || m_Bindings.set->clipSet == nullptr)
        return;
    const ControllerClipSet& clips = *m_Bindings.set->clipSet;
    c.valueArrayConstant = clips.valueLayout;
    c.defaultValues = m_Bindings.defaults;
    c.avatarConstant = m_AvatarSet.constant;
    c.transformBindings = m_Bindings.generic->values != nullptr ? m_Bindings.generic->values->nodeSlots : nullptr;
    c.clipBindings = clips.clipEntries;
    c.clipBindingCount = static_cast<int32_t>(clips.clipCount);
    c.gravityWeightIndex = clips.gravityWeightIndex;
    c.integerStride = clips.integerStride;
    c.curveCountsGiven = m_Bindings.generic->constantsTrimmed;
    // Only a non-human avatar with a motion node sets this flag; a human avatar sets humanoid
    // instead, so the two are never both 1.
    c.rootMotion = (!IsHuman() && m_AvatarSet.constant != nullptr && m_AvatarSet.constant->motionNodeIndex != -1) ? 1 : 0;
    c.humanoid = IsHuman() ? 1 : 0;
    c.oneHumanPoseOnly = m_AvatarSet.input != nullptr ? m_AvatarSet.input->skipHumanPoseOutput : 0;
}

void Animator::SetupControllerPlayable()
{
    if (RuntimeAnimatorController* controller = GetRuntimeAnimatorController())
    {
        // The playable is made once and reused by later rebinds, so its address stays the same
        // while the controller behind it changes.
        if (m_OwnControllerPlayable == nullptr)
            m_OwnControllerPlayable = NewAnimationPlayable<AnimatorControllerPlayable>(m_Allocator);
        m_OwnControllerPlayable->SetController(controller);
        m_CurrentControllerPlayable = m_OwnControllerPlayable;
        m_OwnControllerPlayable->CreateStateMachineBehaviours(this);
        // Playing it again is needed only when it isn't already the binding's first root; a rebind
        // during playback therefore leaves the running graph in place.
        const bool playing = m_Binding != nullptr && !m_Binding->roots.empty() && m_Binding->roots[0] == m_OwnControllerPlayable;
        if (IsActiveAndEnabled() && !playing)
            Play(m_OwnControllerPlayable, nullptr);
    }
    else if (m_CurrentControllerPlayable != nullptr)
        m_CurrentControllerPlayable->CreateStateMachineBehaviours(this);
    FillEvaluationConstant();
    if (m_CurrentControllerPlayable != nullptr)
    {
        // Bound only after the constant has been filled, as the tree is given that constant's
        // pointers.
        BindTree(*m_CurrentControllerPlayable, m_EvaluationConstant);
        // An empty list means it was dropped by ClearControllerPlayables or never gathered; a
        // filled one is kept as it is.
        if (m_ControllerPlayables.empty())
            m_CurrentControllerPlayable->CollectControllerPlayables(m_ControllerPlayables);
    }
}

void Animator::WaitForJobs()
{
    // Jobs such as skinning may read the avatar buffers, so this must run before those are freed
    // or written. The fence is cleared after the wait, so a second call returns at once.
    if (!m_JobFence.IsEmpty())
    {
        SyncJobFence(m_JobFence);
        m_JobFence.Clear();
    }
}

void Animator::FreeAvatarSet()
{
    memory::Allocator& allocator = m_AvatarSet.allocator;
    if (m_AvatarSet.skeleton != nullptr)
        DestroySkeletonTransformBindings(m_AvatarSet.skeleton, allocator);
    // These pointers aren't tested, so two releases in a row, as when a deactivated Animator is
    // destroyed, hand null to the destroy functions.
    DestroyAvatarOutput(m_AvatarSet.output, allocator);
    DestroySkeletonPose(m_AvatarSet.localMatrixPose, allocator);
    m_AvatarSet.localMatrixPose = nullptr;
    DestroyAvatarEvalWorkspace(m_AvatarSet.workspace, allocator);
    DestroyAvatarInput(m_AvatarSet.input, allocator);
    DestroyAvatarMemory(m_AvatarSet.memory, allocator);
    // Only the default avatar made in SetupAvatar is destroyed; a built avatar belongs to its
    // asset and just loses the pointer.
    if (m_AvatarSet.ownsDefaultAvatar)
        DestroyAvatarConstant(m_AvatarSet.constant, allocator);
    m_AvatarSet.skeleton = nullptr;
    m_AvatarSet.output = nullptr;
    m_AvatarSet.workspace = nullptr;
    m_AvatarSet.input = nullptr;
    m_AvatarSet.memory = nullptr;
    m_AvatarSet.constant = nullptr;
    m_AvatarSet.ownsDefaultAvatar = 0;
    m_AvatarSet.bound = 0;
}

void Animator::ClearGenericBindings()
{
    m_AnimationClips.clear();
    if (m_Bindings.generic != nullptr)
        DestroyAnimatorBoundSet(m_Bindings.generic, m_Bindings.allocator);
    if (m_Bindings.defaults != nullptr)
        DestroyValueArray(m_Bindings.defaults, m_Bindings.allocator);
    // Runs after the bound set and defaults are gone, as both were built from this set's layout. A
    // set borrowed from the controller is left alone.
    if (m_Bindings.ownsSet && m_Bindings.set != nullptr)
        DestroyAnimationSetBindings(m_Bindings.set, m_Bindings.allocator);
    m_Bindings.generic = nullptr;
    m_Bindings.defaults = nullptr;
    m_Bindings.set = nullptr;
    m_Bindings.ownsSet = 0;
    // The evaluation constant held borrowed copies of these pointers, which no longer point at
    // live data once the sets are freed.
    m_EvaluationConstant.valueArrayConstant = nullptr;
    m_EvaluationConstant.defaultValues = nullptr;
    m_EvaluationConstant.clipBindings = nullptr;
    m_EvaluationConstant.clipBindingCount = 0;
}

void Animator::ClearControllerPlayables()
{
    // When the own playable is also the current one it gets both calls; a script's graph is only
    // unbound, since this Animator doesn't own it.
    if (m_OwnControllerPlayable != nullptr)
        m_OwnControllerPlayable->Release();
    if (m_CurrentControllerPlayable != nullptr)
        m_CurrentControllerPlayable->Unbind();
    // Swapping with an empty vector gives the memory back, which clear() would not do. The empty
    // list also makes the next setup or trigger call gather it again.
    std::vector<AnimationPlayable*>().swap(m_ControllerPlayables);
}

void Animator::ReleaseRuntimeData()
{
    // Listeners are told first, while the data they may hold pointers to still exists. The wait
    // for jobs comes next, before anything those jobs read is freed.
    Object::InvokeEventCallbacks(this, 3);
    WaitForJobs();
    FreeAvatarSet();
    ClearGenericBindings();
    ClearControllerPlayables();
    if (m_CurrentControllerPlayable != nullptr)
        m_CurrentControllerPlayable->DestroyStateMachineBehaviours();
}

void Animator::ClearBindings()
{
    ReleaseRuntimeData();
    // An active Animator keeps playing, so its next update can bind it again through IsBound. Only
    // an inactive or disabled one is taken off the player.
    if (!IsActiveAndEnabled())
        Stop();
    MutualReferenceList::UnlinkAll(m_References);
}

void Animator::WriteDefaultValues()
{
    // Needs the bindings and defaults still in place, so it must run before they are cleared; on
    // an unbound Animator it does nothing.
    if (m_Bindings.generic == nullptr || m_Bindings.defaults == nullptr)
        return;
    WriteBoundObjectReferences(*m_Bindings.generic, *m_Bindings.defaults);
    WriteBoundFloats(*m_Bindings.generic, *m_Bindings.defaults);
    WriteBoundTransforms(*m_Bindings.generic, *m_Bindings.defaults, nullptr);
}

// ---- culling ----

void Animator::CollectCullingRenderers(Transform& transform)
{
    Palvo::GameObject& go = transform.GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        // Only the first Renderer of each game object is recorded, then the loop stops. The ID is
        // stored rather than the pointer, so a Renderer destroyed later resolves to null instead
        // of dangling.
        Palvo::Component* component = go.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom<Renderer>())
        {
            m_CullingRenderers.push_back(component->GetInstanceID());
            // The Renderer keeps this Animator as user data; ReleaseCullingRenderers has to take
            // the callback off again before the Animator goes.
            Object::AddEventCallback(component, &Animator::OnRendererEvent, this);
            break;
        }
    }
    for (int i = 0; i < transform.GetChildCount(); ++i)
        CollectCullingRenderers(transform.GetChild(i));
}

void Animator::SetupVisibilityCulling()
{
    Palvo::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return;
    // Taking the old callbacks off first keeps a Renderer from being registered twice when the
    // list is rebuilt.
    ReleaseCullingRenderers();
    // In this mode no Renderer is watched at all, so visibility is fixed at 1 and process always
    // runs.
    if (m_CullingMode == kAlwaysAnimate)
    {
        m_Visible = 1;
        return;
    }
    if (Transform* root = static_cast<Transform*>(go->FindTransform()))
        CollectCullingRenderers(*root);
    // Found renderers keep the state until one of them reports.
    if (m_CullingRenderers.empty())
        m_Visible = 0;
}

void Animator::ReleaseCullingRenderers()
{
    // A Renderer that is already gone resolves to null and is skipped, as there is nothing left to
    // unregister from.
    for (int32_t id : m_CullingRenderers)
        if (Object* renderer = Object::IDToPointer(id))
            Object::RemoveEventCallback(renderer, &Animator::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

bool Animator::AnyRendererVisible() const
{
    for (int32_t id : m_CullingRenderers)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && object->IsDerivedFrom<Renderer>() && static_cast<Renderer*>(object)->IsVisible())
            return true;
    }
    return false;
}

void Animator::OnRendererEvent(void* userData, Object* sender, int kind)
{
    Animator& self = *static_cast<Animator*>(userData);
    switch (kind)
    {
        // One visible Renderer is enough, so no others are looked at.
        case 0:
            self.SetVisible(true);
            break;
        // Another Renderer may still be on screen, so the whole list is asked before the Animator
        // counts as hidden.
        case 1:
            self.SetVisible(self.AnyRendererVisible());
            break;
        // The sender is leaving, so it comes off the list before visibility is worked out and
        // can't count as visible itself. The last entry is moved into its place: removing A from
        // [A, B, C] leaves [C, B], which is fine as the order isn't used.
        case 2:
        {
            const int32_t id = sender != nullptr ? sender->GetInstanceID() : 0;
            auto found = std::find(self.m_CullingRenderers.begin(), self.m_CullingRenderers.end(), id);
            if (found != self.m_CullingRenderers.end())
            {
                *found = self.m_CullingRenderers.back();
                self.m_CullingRenderers.pop_back();
            }
            self.SetVisible(self.AnyRendererVisible());
            break;
        }
        default:
            break;
    }
}

void Animator::SetVisible(bool visible)
{
    const bool was = m_Visible != 0;
    m_Visible = visible ? 1 : 0;
    // Only a change from hidden to visible goes on; repeated reports while visible do no extra
    // work.
    if (was || !visible)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // While time stands still there is nothing to catch up on, and IsBound comes last because it
    // may rebuild the bindings.
    if (delta == 0.0f || m_Binding == nullptr || !IsBound())
        return;
    // Decides whether prepare has to run as well. A completely culled Animator skipped it while
    // hidden, while other modes kept evaluating and need only the process step. It is read before
    // the next line sets m_FirstEval, or it would be true each time.
    const bool first = m_CullingMode == kCullCompletely || (m_AvatarSet.memory != nullptr && m_AvatarSet.memory->m_FirstEval);
    m_AvatarSet.memory->m_FirstEval = 1;
    if (m_OwnControllerPlayable == nullptr)
        return;
    // UpdateAnimators takes its step from the binding's clock, so the clock is advanced first. The
    // single record then runs this Animator alone and forced, so a pose is written at once instead
    // of at the next frame.
    AdvanceTime(*m_Binding, delta);
    std::vector<EvaluateRecord> records{EvaluateRecord{m_Binding, this, -1, m_OwnControllerPlayable}};
    UpdateAnimators(records, first, true, true);
}

// ---- script surface ----

int32_t Animator::StringToHash(const char* text, size_t length)
{
    // No text hashes to 0, so 0 can also mean that no name was given.
    if (text == nullptr || length == 0)
        return 0;
    // The cast keeps the bits, so a hash with its top bit set comes out negative; SetTrigger's
    // uint32_t id turns it back into the same value.
    return static_cast<int32_t>(CRC32OfText(text, length));
}

int32_t Animator::SetTrigger(uint32_t id)
{
    if (m_CurrentControllerPlayable == nullptr)
        return kParameterNoControllerPlayable;
    // The list is gathered on demand, as it is empty after the bindings were cleared. Only its
    // first entry receives the trigger, also when a graph holds several controllers.
    if (m_ControllerPlayables.empty())
        m_CurrentControllerPlayable->CollectControllerPlayables(m_ControllerPlayables);
    if (m_ControllerPlayables.empty())
        return kParameterNoControllerPlayable;
    AnimatorControllerPlayable* playable = AsController(m_ControllerPlayables[0]);
    return playable != nullptr ? playable->SetTrigger(id) : kParameterNoControllerPlayable;
}

int32_t Animator::ResetTrigger(uint32_t id)
{
    if (m_CurrentControllerPlayable == nullptr)
        return kParameterNoControllerPlayable;
    // Takes the same path as SetTrigger, so a trigger is set and reset on the same playable.
    // Errors come back as a code and nothing is logged here.
    if (m_ControllerPlayables.empty())
        m_CurrentControllerPlayable->CollectControllerPlayables(m_ControllerPlayables);
    if (m_ControllerPlayables.empty())
        return kParameterNoControllerPlayable;
    AnimatorControllerPlayable* playable = AsController(m_ControllerPlayables[0]);
    return playable != nullptr ? playable->ResetTrigger(id) : kParameterNoControllerPlayable;
}

void Animator::ReportParameterError(int32_t code, const std::string& name) const
{
    const char* format = nullptr;
    if (code == kParameterTypeMismatch)
        format = "Parameter type '%s' does not match.";
    else if (code == kParameterNotFound)
        format = "Parameter '%s' does not exist.";
    else if (code == kParameterDrivenByCurve)
        format = "Parameter '%s' is controlled by a curve.";
    // Codes without a text, such as kParameterNoControllerPlayable, are dropped without a warning.
    if (format == nullptr)
        return;
    // The fixed text is at most 38 characters, so 64 extra leave room for it and the terminator.
    // For the name "Speed" the buffer has 69 bytes and the curve message takes 43; the resize cuts
    // off the rest so no padding remains.
    std::string message(name.size() + 64, '\0');
    const int written = std::snprintf(message.data(), message.size(), format, name.c_str());
    message.resize(written > 0 ? static_cast<size_t>(written) : 0);
    WarningStringObject(message.c_str(), GetInstanceID());
}

// ---- the frame pipeline ----

void Animator::PrepareCallback(std::vector<EvaluateRecord>& records)
{
    UpdateAnimators(records, true, false, false);
}

void Animator::ProcessCallback(std::vector<EvaluateRecord>& records)
{
    UpdateAnimators(records, false, true, false);
}

void Animator::SetControllerPlayable(Playable* root)
{
    // Prepare calls this for each record, and normally the root is already the current playable,
    // so it returns here. A null root or another kind of playable changes nothing.
    if (root == m_CurrentControllerPlayable || root == nullptr || !root->IsAnimationPlayable())
        return;
    if (m_OwnControllerPlayable != nullptr && m_OwnControllerPlayable == m_CurrentControllerPlayable)
    {
        // A script put another graph in: the own controller goes.
        m_Controller = PPtr<RuntimeAnimatorController>();
        // Runs while the own playable still exists, since clearing releases it. The controller
        // reference was dropped before this, so a later bind doesn't make the own playable again.
        ClearBindings();
        ReleaseTree(*m_OwnControllerPlayable);
        m_OwnControllerPlayable->DestroyTree(m_Allocator);
        m_OwnControllerPlayable = nullptr;
    }
    // Only the pointer is set here; the IsBound call that follows in UpdateAnimators builds
    // bindings for the new graph if they are missing.
    m_CurrentControllerPlayable = static_cast<AnimationPlayable*>(root);
}

void Animator::UpdateControllerNow()
{
    if (m_OwnControllerPlayable == nullptr || m_AvatarSet.input == nullptr)
        return;
    ControllerMemory* memory = m_OwnControllerPlayable->GetControllerData().memory;
    // The flag is raised again when time really moves or the Animator is disabled.
    // SendStateMachineMessages skips a controller while it is 0, so a zero step on an enabled
    // Animator doesn't start its messages.
    if (memory != nullptr && memory->m_FirstEval == 0 && (m_AvatarSet.input->timeStep != 0.0f || !GetEnabled()))
        memory->m_FirstEval = 1;
    m_OwnControllerPlayable->UpdateStateMachines(m_AvatarSet.input->timeStep);
    // Updating the state machines may have made new playables, so the tree is bound again before
    // it is evaluated.
    BindTree(*m_OwnControllerPlayable, m_EvaluationConstant);
}

void Animator::ComputeRootMotion()
{
    const AvatarConstant* avatar = m_AvatarSet.constant;
    const MotionOutput* motion = m_AvatarSet.output != nullptr ? m_AvatarSet.output->motion : nullptr;
    if (avatar == nullptr || motion == nullptr)
        return;
    const bool human = dezedaz::IsHuman(*avatar);
    // Leaving here keeps the deltas at the zeros EvaluateNow has just set, so an avatar without a
    // root motion source doesn't move.
    if (!human && avatar->motionNodeIndex == -1 && !m_EvaluationConstant.rootMotion)
        return;
    const xform& x = m_AvatarSet.memory->m_AvatarX;
    const float4 q = m_AvatarSet.bound ? QuatNormalize(x.q) : float4(0, 0, 0, 1);
    float4 scale = x.s;
    // Human clips hold motion for a body of unit size, so the velocity is scaled by this avatar's
    // body scale as well as by the object's scale; w stays out of it.
    if (human && !avatar->humanInfo.IsNull())
        scale = scale * float4(avatar->humanInfo->bodyScale, avatar->humanInfo->bodyScale, avatar->humanInfo->bodyScale, 1.0f);
    const float dt = motion->m_DeltaTime;
    // The motion is in the avatar's own space and is scaled before it is turned. A velocity of
    // (0,0,2) with dt 0.02 and a total scale of 0.9 gives (0,0,0.036), and with the avatar turned
    // 90 degrees about y it becomes (0.036,0,0).
    m_DeltaPosition = ToVector3(QuatRotate(q, motion->m_Velocity * float4(dt, dt, dt, 0.0f) * scale));
    m_Velocity = ToVector3(QuatRotate(q, motion->m_Velocity * scale));
    // Turned like the others but not scaled, as a turning rate doesn't depend on body size.
    m_AngularVelocity = ToVector3(QuatRotate(q, motion->m_AngularVelocity));
    // Runs last because it gets the memory that holds m_AvatarX, whose rotation at the start of
    // the frame the values above are based on.
    IntegrateRootMotion(*avatar, *m_AvatarSet.input, *m_AvatarSet.output, *m_AvatarSet.memory, *m_AvatarSet.workspace);
}

void Animator::EvaluateNow()
{
    ++m_JobRuns[0];
    // Zeroed first, as ComputeRootMotion can return early and the last frame's motion would
    // otherwise be applied again.
    m_DeltaPosition = m_Velocity = m_AngularVelocity = Vector3f(0, 0, 0);
    AnimationPlayable* tree = m_OwnControllerPlayable != nullptr ? m_OwnControllerPlayable : m_CurrentControllerPlayable;
    AvatarInput& avatarInput = *m_AvatarSet.input;
    // Reset each time, so a flag from an earlier controller doesn't last once there is no
    // controller workspace to supply it.
    avatarInput.footGoalsOn = 0;
    if (m_OwnControllerPlayable != nullptr && GetRuntimeAnimatorController() != nullptr)
        if (const ControllerWorkspace* workspace = m_OwnControllerPlayable->GetControllerData().workspace)
            avatarInput.footGoalsOn = workspace->footGoals;
    AvatarOutput& output = *m_AvatarSet.output;
    if (tree != nullptr && output.genericValues != nullptr)
    {
        AnimationNodeState state;
        // The state points straight into the avatar output, so evaluating the tree fills the
        // buffers that the later write steps read, with no copy in between.
        state.genericValues = output.genericValues;
        state.writtenMask = output.writtenMask;
        state.motion = output.motion;
        state.finalPose = output.finalPose;
        state.extraPose = avatarInput.skipHumanPoseOutput ? nullptr : output.basePose;
        AnimationEvaluationInput input;
        input.avatarInput = &avatarInput;
        // State playables made by this frame's update are bound before they are evaluated; a tree
        // with no connection and no unbinding anywhere since its last whole bind is bound still.
        const uint32_t changes = AnimationTreeChanges();
        // The counter was read before the bind. If a tree elsewhere changes while this one is
        // binding, the stored number is already old and the next evaluation binds once more, so
        // the change isn't missed.
        if (tree != m_BoundTree || changes != m_BoundTreeChanges)
        {
            BindTree(*tree, m_EvaluationConstant);
            m_BoundTree = tree;
            m_BoundTreeChanges = changes;
        }
        tree->PrepareEvaluation(m_EvaluationConstant, nullptr);
        // The output still holds the last frame, so it is cleared before the tree writes to it,
        // and finished only after all weights are in.
        ClearOutput(m_EvaluationConstant, input, state);
        tree->Evaluate(m_EvaluationConstant, input, state);
        FinishOutput(m_EvaluationConstant, input, state);
    }
    PivotStep(*m_AvatarSet.constant, avatarInput, *m_AvatarSet.memory, *m_AvatarSet.workspace, output);
    ComputeRootMotion();
    // This may run on a worker, where scripts can't be called, so the clip records are only
    // gathered here; FirePendingEvents plays them once the batch is done. The tree's root counts
    // with full weight.
    if (m_CurrentControllerPlayable != nullptr)
        m_CurrentControllerPlayable->CollectClipInfo(m_PendingEvents, 1.0f);
}

void Animator::EvaluateJob(void* animator)
{
    static_cast<Animator*>(animator)->EvaluateNow();
}

void Animator::HumanPoseJob(void* data)
{
    Animator& self = *static_cast<Animator*>(data);
    ++self.m_JobRuns[1];
    // Stays true except for a controller whose layer count isn't 1 while the human pose output is
    // in use. With two layers, for example, the hand-off is told not to rely on the base pose.
    bool baseIsValid = true;
    if (!self.m_AvatarSet.input->skipHumanPoseOutput && self.GetRuntimeAnimatorController() != nullptr && self.m_OwnControllerPlayable != nullptr)
        if (const ControllerConstant* constant = self.m_OwnControllerPlayable->GetControllerData().constant)
            baseIsValid = constant->m_LayerCount == 1;
    HumanPoseHandOff(*self.m_AvatarSet.constant, *self.m_AvatarSet.input, *self.m_AvatarSet.output, *self.m_AvatarSet.memory, *self.m_AvatarSet.workspace,
                     baseIsValid);
}

void Animator::IKJob(void* data)
{
    Animator& self = *static_cast<Animator*>(data);
    AvatarEvalWorkspace& workspace = *self.m_AvatarSet.workspace;
    // UpdateAnimators sets this flag anew before each IK batch, so a human without an IK pass on
    // the current layer costs only this test. It isn't cleared here.
    if (!workspace.bodyPassPending)
        return;
    ++self.m_JobRuns[2];
    IKStep(*self.m_AvatarSet.constant, *self.m_AvatarSet.input, *self.m_AvatarSet.output, *self.m_AvatarSet.memory, workspace, workspace.hintsFromPose);
    HumanToSkeletonOutput(*self.m_AvatarSet.constant, *self.m_AvatarSet.input, *self.m_AvatarSet.output, *self.m_AvatarSet.memory, workspace);
}

void Animator::WriteJob(void* data)
{
    Animator& self = *static_cast<Animator*>(data);
    AvatarEvalWorkspace& workspace = *self.m_AvatarSet.workspace;
    if (!workspace.skeletonWritePending)
        return;
    // Cleared at once, so the last write batch over all processed Animators skips the humans whose
    // pose has already been written.
    workspace.skeletonWritePending = 0;
    ++self.m_JobRuns[3];
    const AvatarOutput& output = *self.m_AvatarSet.output;
    if (self.m_HasTransformHierarchy)
    {
        // The human pose goes out first and the curve-bound values after it, so a Transform that
        // both write keeps the curve value.
        if (dezedaz::IsHuman(*self.m_AvatarSet.constant) && output.outputPose != nullptr && self.m_AvatarSet.skeleton != nullptr)
            WriteSkeletonPoseToTransforms(*self.m_AvatarSet.skeleton, *output.outputPose, 1);
        Palvo::GameObject* go = self.GetGameObjectPtr();
        const Transform* own = go != nullptr ? static_cast<const Transform*>(go->FindTransform()) : nullptr;
        if (output.genericValues != nullptr)
            WriteBoundTransforms(*self.m_Bindings.generic, *output.genericValues, own);
        return;
    }
    // An optimised hierarchy: the matrix pose the skinning reads, and the exposed Transforms.
    const AvatarConstant& avatar = *self.m_AvatarSet.constant;
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    SkeletonMatrixPose* local = self.m_AvatarSet.localMatrixPose;
    SkeletonMatrixPose* global = output.outputMatrixPose;
    const uint32_t n = skeleton != nullptr ? skeleton->nodeCount : 0;
    if (n == 0 || local == nullptr || global == nullptr || avatar.defaultPose.IsNull())
        return;
    const bool human = dezedaz::IsHuman(avatar);
    const SkeletonPose& defaults = *avatar.defaultPose;
    const AnimatorBoundValues* bound = self.m_Bindings.generic != nullptr ? self.m_Bindings.generic->values : nullptr;
    // The slot table is used only if it covers every node the loop visits; otherwise all nodes
    // take the default pose rather than reading past its end.
    const TransformValueBinding* slots = bound != nullptr && bound->nodeCount >= n ? bound->nodeSlots : nullptr;
    const ValueArray* values = output.genericValues;
    for (uint32_t i = 1; i < n; ++i)
    {
        // Nodes that the human body drives are left alone, as defaults or curve values here would
        // overwrite their solved matrices.
        if (human && i < avatar.avatarToBodyCount && avatar.avatarToBodyNode[i] != -1)
            continue;
        // Each channel falls back on its own. With a position slot of 4 and a rotation slot of -1,
        // the position comes from the curves and the rotation from the default pose; a slot past
        // the end of its array also keeps the default.
        xform x = i < defaults.nodeCount ? defaults.transforms[i] : xform();
        if (slots != nullptr && values != nullptr)
        {
            const TransformValueBinding& slot = slots[i];
            if (slot.m_PositionIndex >= 0 && static_cast<uint32_t>(slot.m_PositionIndex) < values->m_PositionCount)
                x.t = values->m_PositionValues[slot.m_PositionIndex];
            if (slot.m_RotationIndex >= 0 && static_cast<uint32_t>(slot.m_RotationIndex) < values->m_QuaternionCount)
                x.q = values->m_QuaternionValues[slot.m_RotationIndex];
            if (slot.m_ScaleIndex >= 0 && static_cast<uint32_t>(slot.m_ScaleIndex) < values->m_ScaleCount)
                x.s = values->m_ScaleValues[slot.m_ScaleIndex];
        }
        local->matrices[i] = MatrixOf(x);
    }
    // The loop starts at node 1 because node 0 is the root, which takes the avatar's world pose
    // here. For a human it is left as the earlier steps set it.
    if (!human)
        local->matrices[0] = MatrixOf(self.m_AvatarSet.memory->m_AvatarX);
    // Needs each local matrix in place, the root included, since a node's global matrix builds on
    // those of its parents.
    ComputeGlobalMatrixPose(*skeleton, *local, *global);
    if (const SkeletonTransformBindings* exposed = self.m_AvatarSet.skeleton)
    {
        const AnimatorBoundSet* boundSet = self.m_Bindings.generic;
        for (uint32_t e = 0; e < exposed->exposedCount; ++e)
        {
            const ExposedTransform& entry = exposed->exposed[e];
            // A missing Transform or a node outside the skeleton is skipped, so one bad entry
            // doesn't stop the other exposed Transforms.
            if (entry.transform == nullptr || entry.boundNodeIndex < 0 || static_cast<uint32_t>(entry.boundNodeIndex) >= n)
                continue;
            const bool scale = boundSet != nullptr && e < boundSet->scaleInheritsCount && boundSet->scaleInheritsMask[e] != 0;
            WriteExposedTransform(*entry.transform, global->matrices[0], global->matrices[entry.boundNodeIndex], scale);
        }
    }
    // Tells readers that the matrices are complete. Prepare sets it back to 0 after waiting for
    // jobs, and the early return above leaves it at 0.
    self.m_AvatarSet.memory->m_SkeletonPoseOutputReady = 1;
}

void Animator::FirePendingEvents()
{
    if (m_CurrentControllerPlayable == nullptr)
        return;
    // Handlers run with immediate destruction held back, and only the evaluation job appends
    // here: the records stay in place, and so does the array's storage for the next frame.
    for (size_t r = 0; r < m_PendingEvents.size(); ++r)
    {
        const ClipInfoRecord record = m_PendingEvents[r];
        // Tested before each record, because the last handler may have deactivated or unbound the
        // Animator. The records left over are then dropped, not kept for the next frame.
        if (!IsBoundNow())
            break;
        if (record.clip == nullptr)
            continue;
        StateInfoRecord info;
        // The state info travels in the record as three pieces of 4, 4 and 1 words. They are put
        // back in that order and copied over as 36 bytes; the assert stops the build if the pieces
        // and StateInfoRecord drift apart in size.
        static_assert(sizeof(record.stateFieldsA) + sizeof(record.stateFieldsB) + sizeof(record.stateFieldC) == sizeof(StateInfoRecord));
        uint32_t words[9];
        std::copy(record.stateFieldsA, record.stateFieldsA + 4, words);
        std::copy(record.stateFieldsB, record.stateFieldsB + 4, words + 4);
        words[8] = record.stateFieldC;
        std::memcpy(static_cast<void*>(&info), words, sizeof words);
        const AnimatorClipInfo clipInfo{record.clipInstanceID, record.weight};
        // The sign of the speed gives the direction, so events between the two sample times also
        // fire when a clip plays backwards.
        record.clip->FireAnimationEvents(record.previousSampleTime, record.sampleTime, record.speed < 0.0f, this, &info, &clipInfo);
    }
    m_PendingEvents.clear();
}

bool Animator::SendStateMachineMessages(uint32_t mask)
{
    if (m_CurrentControllerPlayable == nullptr)
        return false;
    // Most Animators have no behaviours: no copy, nothing to walk.
    if (!AnyBehaviours(m_ControllerPlayables))
        return false;
    bool ran = false;
    // Behaviours may rebind the Animator, which rebuilds the list under the walk.
    const std::vector<AnimationPlayable*> playables = m_ControllerPlayables;
    for (AnimationPlayable* p : playables)
    {
        AnimatorControllerPlayable* playable = AsController(p);
        if (playable == nullptr || !playable->HasBehaviours())
            continue;
        const AnimatorControllerPlayable::Memory& data = playable->GetControllerData();
        // A controller without memory, or whose m_FirstEval is still 0, has no update to report,
        // so its behaviours hear nothing yet.
        if (data.memory == nullptr || data.memory->m_FirstEval == 0)
            continue;
        const ControllerConstant& constant = *data.constant;
        // Messages go out machine by machine, and within one by layer. With layers 0 and 2 on
        // machine 0 and layer 1 on machine 1, the order is 0, 2, 1. Both loops test the binding
        // because a behaviour may have cleared it.
        for (uint32_t i = 0; i < constant.machineCount && IsBoundNow(); ++i)
        {
            for (uint32_t j = 0; j < constant.m_LayerCount && IsBoundNow(); ++j)
            {
                if (constant.m_LayerArray[j]->machineIndex != i || playable->GetControllerData().memory == nullptr)
                    continue;
                const StateMachineOutput& output = *data.workspace->machineOutputs[i];
                const StateMachineMemory& memory = *data.memory->m_StateMachineMemory[i];
                // The exit bit tells whether the transition has finished. While going from state 3
                // to 5, the leave messages are about the current state 3 and the enter messages
                // about the next state 5. Once finished, 3 is the exit state and 5 the current
                // one.
                const bool exited = (output.leaveMessages & kOnStateExit) != 0;
                const uint32_t first = output.leaveMessages & mask & ~kNoMessages;
                const uint32_t second = output.enterMessages & mask & ~kNoMessages;
                StateInfoRecord info;
                // Bits 1 to 16 are sent in rising order. The call stands before "|| ran" on
                // purpose: the other way round, the first handled message would stop the later
                // ones from being sent at all.
                if (first != 0 && playable->FillStateInfo(static_cast<int32_t>(j), static_cast<int32_t>(exited ? memory.m_ExitStateIndex : memory.m_CurrentStateIndex), info))
                    for (uint32_t bit = 1; bit <= 16; bit <<= 1)
                        if (first & bit)
                            ran = SendStateMessage(playable->GetDispatcher(), info, static_cast<int32_t>(j), bit) || ran;
                // The handlers above may have torn down this playable, so it is checked before its
                // state is read again.
                if (second != 0 && playable->IsValid() &&
                    playable->FillStateInfo(static_cast<int32_t>(j), static_cast<int32_t>(exited ? memory.m_CurrentStateIndex : memory.m_NextStateIndex), info))
                    for (uint32_t bit = 1; bit <= 16; bit <<= 1)
                        if (second & bit)
                            ran = SendStateMessage(playable->GetDispatcher(), info, static_cast<int32_t>(j), bit) || ran;
            }
        }
    }
    return ran;
}

void Animator::ApplyRootMotion()
{
    // ApplyBuiltinRootMotion does nothing unless this bit is set, so a handler can call it during
    // this step but a call at another time has no effect. It is cleared at the end.
    m_CallbackFlags |= 2;
    Palvo::GameObject* go = GetGameObjectPtr();
    bool handled = false;
    // The mask bit shows that some component receives the move message. Sending it counts as
    // handled, so a script that listens takes over and has to apply the motion itself.
    if (go != nullptr && (go->GetMessageMask() & 0x40) != 0)
    {
        MessageData data;
        go->SendEngineMessage(kOnAnimatorMove, data);
        handled = true;
    }
    bool moved = false;
    if (AnyBehaviours(m_ControllerPlayables))
    {
        DestroyGuard guard;
        moved = SendStateMachineMessages(kOnStateMove);
    }
    // The handlers may have changed or removed the game object, so both pointers are fetched
    // again.
    go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    // Built-in motion and the root's own curve values are written only if neither a component nor
    // a state machine behaviour took charge.
    if (!handled && !moved && transform != nullptr)
    {
        if (m_ApplyRootMotion)
            ApplyBuiltinRootMotion();
        if (m_Bindings.generic != nullptr && m_AvatarSet.output != nullptr && m_AvatarSet.output->genericValues != nullptr)
        {
            const bool skip = m_ApplyRootMotion;
            if (HasRootTransformValues(*m_Bindings.generic, skip))
                WriteRootTransformValues(*m_Bindings.generic, *m_AvatarSet.output->genericValues, *transform, skip);
        }
    }
    // Whoever moved the Transform, the avatar pose takes over its real position and rotation. The
    // next frame's root motion then starts there and doesn't pull the object back to a computed
    // place.
    if (m_AvatarSet.bound && m_AvatarSet.memory != nullptr && transform != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetWorldPositionAndRotation(position, rotation);
        m_AvatarSet.memory->m_AvatarX.t = ToFloat4(position);
        m_AvatarSet.memory->m_AvatarX.q = ToFloat4(rotation);
    }
    m_CallbackFlags &= ~2;
}

void Animator::ApplyBuiltinRootMotion()
{
    if ((m_CallbackFlags & 2) == 0)
        return;
    Palvo::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    AnimatorMoveBuiltin payload{};
    payload.deltaPosition[0] = m_DeltaPosition.x;
    payload.deltaPosition[1] = m_DeltaPosition.y;
    payload.deltaPosition[2] = m_DeltaPosition.z;
    const float4 q = m_AvatarSet.bound && m_AvatarSet.memory != nullptr ? QuatNormalize(m_AvatarSet.memory->m_AvatarX.q) : float4(0, 0, 0, 1);
    payload.rotation[0] = q.x;
    payload.rotation[1] = q.y;
    payload.rotation[2] = q.z;
    payload.rotation[3] = q.w;
    payload.gravityWeight = m_AvatarSet.output != nullptr && m_AvatarSet.output->motion != nullptr ? m_AvatarSet.output->motion->m_GravityWeight : 0.0f;
    // Another component may take the motion over, for instance to move with collisions. It reads
    // the delta and rotation from the payload and sets handled, and the Transform is then left to
    // it.
    MessageData data(kMessageDataAnimatorMoveBuiltin, &payload);
    go->SendEngineMessage(kOnAnimatorMoveBuiltin, data);
    if (payload.handled)
        return;
    // When root curves are bound and no motion came out this frame, the Transform isn't touched
    // here; ApplyRootMotion writes the root curve values next.
    const bool rootCurves = m_Bindings.generic != nullptr && (m_Bindings.generic->rootPositionSlot >= 0 || m_Bindings.generic->rootRotationSlot >= 0);
    if (rootCurves && m_Velocity.x == 0.0f && m_Velocity.y == 0.0f && m_Velocity.z == 0.0f && m_AngularVelocity.x == 0.0f &&
        m_AngularVelocity.y == 0.0f && m_AngularVelocity.z == 0.0f)
        return;
    Transform* transform = static_cast<Transform*>(go->FindTransform());
    if (transform == nullptr)
        return;
    if (m_AvatarSet.bound && m_AvatarSet.memory != nullptr)
        transform->SetWorldPositionAndRotation(ToVector3(m_AvatarSet.memory->m_AvatarX.t), ToQuaternion(q));
    else
        transform->SetWorldPositionAndRotation(Vector3f(0, 0, 0), ToQuaternion(q));
}

void Animator::SendAnimatorIK(int32_t layer)
{
    Palvo::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && (go->GetMessageMask() & 0x80) != 0)
    {
        // The message points at this function's own parameter, so receivers can use the layer
        // number only during the call.
        MessageData data(kMessageDataInt, &layer);
        go->SendEngineMessage(kOnAnimatorIK, data);
    }
    DestroyGuard guard;
    SendStateMachineMessages(kOnStateIK);
}

void Animator::UpdateAnimators(std::vector<EvaluateRecord>& records, bool prepare, bool process, bool forced)
{
    std::vector<Animator*> scratch;
    // The step comes from the first record's binding and serves the whole batch; an empty batch or
    // a record without a binding gives 0.
    const float d = records.empty() || records[0].binding == nullptr
                        ? 0.0f
                        : static_cast<float>(records[0].binding->frameInfo.time - records[0].binding->frameInfo.lastTime);
    if (prepare)
    {
        std::vector<Animator*> updated;
        updated.reserve(records.size());
        for (EvaluateRecord& record : records)
        {
            if (record.root == nullptr || record.player == nullptr)
                continue;
            Animator& animator = *static_cast<Animator*>(record.player);
            // Must come before IsBound, which binds whatever graph is current by then.
            animator.SetControllerPlayable(record.root);
            // Hidden Animators are still prepared, so state machines, events and root motion go
            // on. Only kCullCompletely stops that, and even then the first evaluation runs.
            if ((animator.GetEnabled() || forced) && animator.IsBound() &&
                (animator.m_CullingMode != kCullCompletely || animator.m_AvatarSet.memory->m_FirstEval || animator.m_Visible))
                updated.push_back(&animator);
        }
        // Unscaled time for the Animators that ask for it (the binding's own clock is scaled or not
        // by the same mode).
        const TimeManager* time = GetTimeManagerPtr();
        const float u = time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : d;
        for (Animator* animator : updated)
        {
            animator->m_AvatarSet.input->timeStep = animator->m_UpdateMode == kUpdateUnscaledTime ? u : d;
            animator->m_AvatarSet.input->linearVelocityBlend = animator->m_LinearVelocityBlending ? 1 : 0;
            // A skinning job may still read the pose.
            animator->WaitForJobs();
            // Reset only after the wait, so a job that is still reading the pose never sees the
            // flag drop under it.
            animator->m_AvatarSet.memory->m_SkeletonPoseOutputReady = 0;
            if (forced)
                animator->UpdateControllerNow();
        }
        // All trees are evaluated before the first handler runs, so scripts see finished results
        // for each Animator of the batch and never run beside the jobs.
        RunBatch(&Animator::EvaluateJob, StillBound(updated, scratch));
        {
            DestroyGuard guard;
            for (Animator* animator : updated)
            {
                if (!animator->IsBoundNow())
                    continue;
                animator->FirePendingEvents();
                // An event handler may have unbound this Animator, so the state messages need a
                // new test.
                if (animator->IsBoundNow())
                    animator->SendStateMachineMessages(kOnStateEnter | kOnStateExit | kOnStateUpdate);
            }
        }
        // A loop of its own, so no object moves by root motion before all events and state
        // messages of the batch are out.
        for (Animator* animator : updated)
        {
            if (!animator->IsBoundNow())
                continue;
            animator->ApplyRootMotion();
            for (AnimationPlayable* p : animator->m_ControllerPlayables)
                if (AnimatorControllerPlayable* playable = AsController(p))
                    playable->MarkEvaluated();
        }
    }
    if (process)
    {
        std::vector<Animator*> processed, humans;
        processed.reserve(records.size());
        humans.reserve(records.size());
        // The highest layer count in the batch, which sets how many IK rounds all humans go
        // through together.
        uint32_t layers = 0;
        for (EvaluateRecord& record : records)
        {
            if (record.player == nullptr)
                continue;
            Animator& animator = *static_cast<Animator*>(record.player);
            // Unlike prepare, process needs the Animator to be visible in all culling modes, since
            // it only produces what can be seen.
            if (!(forced || animator.GetEnabled()) || !animator.IsBound() || !animator.m_Visible)
                continue;
            processed.push_back(&animator);
            for (AnimationPlayable* p : animator.m_ControllerPlayables)
                if (AnimatorControllerPlayable* playable = AsController(p))
                    layers = std::max(layers, playable->GetLayerCount());
            AvatarEvalWorkspace& workspace = *animator.m_AvatarSet.workspace;
            if (dezedaz::IsHuman(*animator.m_AvatarSet.constant))
            {
                humans.push_back(&animator);
                // The first pass solves each human and takes its hints from the pose; the layer
                // rounds below turn that off and run only where a layer asks for IK.
                workspace.hintsFromPose = 1;
                workspace.bodyPassPending = 1;
            }
            workspace.skeletonWritePending = 1;
        }
        if (!humans.empty())
        {
            // The order is fixed: IK works on the handed-off human pose, and the write puts its
            // result on the Transforms before the IK messages go out, so handlers read this
            // frame's bones.
            RunBatch(&Animator::HumanPoseJob, StillBound(humans, scratch));
            RunBatch(&Animator::IKJob, StillBound(humans, scratch));
            RunBatch(&Animator::WriteJob, StillBound(humans, scratch));
            // With one human of three layers and another of one, three rounds run. In rounds 1 and
            // 2 the second has no such layer, so its flags are 0 and its jobs return at once.
            for (uint32_t i = 0; i < layers; ++i)
            {
                for (Animator* h : humans)
                {
                    bool ik = false;
                    for (AnimationPlayable* p : h->m_ControllerPlayables)
                    {
                        if (!h->IsBoundNow())
                            break;
                        AnimatorControllerPlayable* playable = AsController(p);
                        if (playable != nullptr && playable->IsValid() && playable->GetLayerCount() > i &&
                            playable->GetControllerData().constant->m_LayerArray[i]->ikPassEnabled)
                            ik = true;
                    }
                    // The handlers set goals for this layer first; the IK and write batches after
                    // the inner loop then solve and show them before the next layer's handlers
                    // run.
                    if (ik)
                        h->SendAnimatorIK(static_cast<int32_t>(i));
                    if (!h->IsBoundNow())
                        continue;
                    AvatarEvalWorkspace& workspace = *h->m_AvatarSet.workspace;
                    workspace.hintsFromPose = 0;
                    workspace.bodyPassPending = ik ? 1 : 0;
                    workspace.skeletonWritePending = ik ? 1 : 0;
                }
                RunBatch(&Animator::IKJob, StillBound(humans, scratch));
                RunBatch(&Animator::WriteJob, StillBound(humans, scratch));
            }
        }
        // The humans' write flags are already 0 here, so this batch does its work for the other
        // Animators only.
        RunBatch(&Animator::WriteJob, StillBound(processed, scratch));
        DestroyGuard guard;
        for (Animator* animator : processed)
        {
            Palvo::GameObject* go = animator->GetGameObjectPtr();
            // Handlers ran since the list was made, so an Animator may have been deactivated or
            // unbound in the meantime.
            if (go == nullptr || !go->IsActiveInHierarchy() || !animator->IsBoundNow())
                continue;
            const AvatarOutput& output = *animator->m_AvatarSet.output;
            // Object references and floats reach arbitrary components, so they are written here
            // one by one and not in the parallel write job.
            if (output.genericValues != nullptr)
            {
                WriteBoundObjectReferences(*animator->m_Bindings.generic, *output.genericValues);
                WriteBoundFloats(*animator->m_Bindings.generic, *output.genericValues);
            }
            if (Transform* root = static_cast<Transform*>(go->FindTransform()))
                Transform::FlushChangeFlags(root->GetRoot());
            // With a zero step, as while the game is paused, the first evaluation still counts as
            // pending, so a completely culled Animator gets prepared again next time.
            if (d != 0.0f)
                animator->m_AvatarSet.memory->m_FirstEval = 0;
        }
    }
}
