// The animation module's interface to the engine: other modules register their animation
// bindings through it when they set up their classes, and skinned renderers ask it for the bones
// of an Animator's optimised hierarchy and their matrices.
#include <cmath>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Dezedaz/Skeleton.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"

using namespace dezedaz;

namespace
{
// Null and objects of another type both come back as null, so callers need one test. The type
// check has to precede the static_cast, which checks nothing itself.
Animator* AsAnimator(Object* object)
{
    return object != nullptr && object->IsDerivedFrom<Animator>() ? static_cast<Animator*>(object) : nullptr;
}

Matrix4x4f ToMatrix(const AffineMatrix& m)
{
    Matrix4x4f out;
    // The axes and the translation become columns and the fourth row is 0, 0, 0, 1. A translation
    // of (1, 2, 3) therefore fills column 3 with 1, 2, 3, 1; the w components are not read.
    const float4* columns[4] = {&m.x, &m.y, &m.z, &m.t};
    for (int c = 0; c < 4; ++c)
    {
        out.Get(0, c) = columns[c]->x;
        out.Get(1, c) = columns[c]->y;
        out.Get(2, c) = columns[c]->z;
        out.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    return out;
}

// Row by column, so for column vectors b applies first and a second. The sums go to a separate
// matrix, so an operand may also be the variable that receives the result.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.Get(r, k) * b.Get(k, c);
            out.Get(r, c) = sum;
        }
    return out;
}

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The inverse of the root's rigid part: its first two columns made orthonormal.
Matrix4x4f InverseRigid(const Matrix4x4f& p)
{
    float x[3] = {p.Get(0, 0), p.Get(1, 0), p.Get(2, 0)};
    const float c2[3] = {p.Get(0, 1), p.Get(1, 1), p.Get(2, 1)};
    const float along = Dot(x, c2);
    float y[3] = {c2[0] - x[0] * along, c2[1] - x[1] * along, c2[2] - x[2] * along};
    const float lx = std::sqrt(Dot(x, x)), ly = std::sqrt(Dot(y, y));
    // An axis of almost no length cannot be divided by that length, so the rotation falls back to
    // the identity and just the translation is inverted.
    if (lx <= 1e-6f || ly <= 1e-6f)
    {
        x[0] = 1, x[1] = 0, x[2] = 0;
        y[0] = 0, y[1] = 1, y[2] = 0;
    }
    else
        for (int i = 0; i < 3; ++i)
        {
            x[i] /= lx;
            y[i] /= ly;
        }
    // The third axis is the cross product of the other two. The matrix's own third column is not
    // read, so a mirrored one is not carried over.
    const float z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    const float t[3] = {p.Get(0, 3), p.Get(1, 3), p.Get(2, 3)};
    // Axes laid out as rows give the transpose, which undoes a rotation. The translation must then
    // be negated and expressed in those axes: with no rotation and a root at (1, 2, 3), the last
    // column becomes -1, -2, -3.
    const float* rows[3] = {x, y, z};
    Matrix4x4f out;
    out.SetIdentity();
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            out.Get(r, c) = rows[r][c];
        out.Get(r, 3) = -Dot(rows[r], t);
    }
    return out;
}

class DezedazAnimation final : public IAnimation
{
public:
    void RegisterBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override
    {
        if (AnimationBindingRegistry* registry = GetAnimationBindingRegistry())
            registry->Register(classID, bindingKind, binding);
    }

    // The array lookup with a count of one. An unknown hash leaves 0xFFFF in index, while a
    // missing avatar or an animator with a transform hierarchy leaves index untouched; these cases
    // return false.
    bool GetSkeletonBoneIndex(Object* animator, uint32_t pathHash, uint16_t& index) override
    {
        return GetSkeletonBoneIndices(animator, &pathHash, 1, &index);
    }

    // Maps path hashes to skeleton node indices for animators without a transform hierarchy. It
    // stops at the first hash it cannot find: with three hashes and the second unknown, the first
    // index is filled, the second is 0xFFFF and the third is not written.
    bool GetSkeletonBoneIndices(Object* object, const uint32_t* hashes, size_t count, uint16_t* indices) override
    {
        Animator* animator = AsAnimator(object);
        if (animator == nullptr || animator->m_HasTransformHierarchy)
            return false;
        const AvatarConstant* avatar = animator->GetAvatarConstant();
        if (avatar == nullptr)
            return false;
        if (count == 0)
            return true;
        const Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
        for (size_t i = 0; i < count; ++i)
        {
            // A null skeleton counts as no match, so it ends in the same error as an unknown hash.
            const int32_t node = skeleton != nullptr ? FindSkeletonNode(*skeleton, hashes[i]) : -1;
            if (node < 0)
            {
                indices[i] = 0xFFFF;
                // No avatar asset exists, so the avatar has no name.
                ErrorStringObject("The input bones do not match the skeleton of the Avatar(NULL).\nPlease check if the Avatar is generated in "
                                  "optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
                                  0);
                return false;
            }
            indices[i] = static_cast<uint16_t>(node);
        }
        return true;
    }

    // Fills one matrix per index: global bone matrices when world is set, otherwise matrices
    // relative to the root node, times the bind pose if there is one. World mode ignores rootIndex
    // and bindPoses. Without a usable pose the result is false and out holds identities; if the
    // object is no Animator, out is not written.
    bool ComputeSkeletonMatrices(Object* object, const uint16_t* indices, size_t count, uint16_t rootIndex, const Matrix4x4f* bindPoses, bool world,
                                 Matrix4x4f* out) override
    {
        Animator* animator = AsAnimator(object);
        if (animator == nullptr)
            return false;
        // Jobs behind this fence may still be writing the pose, so they must finish before it is
        // read. Clearing the fence spares the next caller the wait.
        JobFence& fence = animator->GetJobFence();
        if (!fence.IsEmpty())
        {
            SyncJobFence(fence);
            fence.Clear();
        }
        // The pose written this frame, else the avatar's bind pose.
        const AvatarOutput* output = animator->GetAvatarOutput();
        const AvatarMemory* memory = animator->GetAvatarMemory();
        const AvatarConstant* avatar = animator->GetAvatarConstant();
        const SkeletonMatrixPose* pose = output != nullptr ? output->outputMatrixPose : nullptr;
        SkeletonMatrixPose* temporary = nullptr;
        memory::DezedazAllocator allocator(kMemTempJobAlloc);
        // The output buffer can exist before it has been filled, which the ready flag tells. Until
        // then the avatar's local pose is turned into matrices and chained into global ones in a
        // temporary that belongs to this call.
        if (pose != nullptr && (memory == nullptr || !memory->m_SkeletonPoseOutputReady) && avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() &&
            !avatar->m_AvatarSkeletonPose.IsNull())
        {
            const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
            SkeletonMatrixPose* local = CreateSkeletonMatrixPose(skeleton, allocator);
            temporary = CreateSkeletonMatrixPose(skeleton, allocator);
            SkeletonPoseToMatrices(*avatar->m_AvatarSkeletonPose, *local);
            ComputeGlobalMatrixPose(skeleton, *local, *temporary);
            DestroySkeletonPose(local, allocator);
            pose = temporary;
        }
        if (pose == nullptr || pose->nodeCount == 0)
        {
            ErrorString("no animated pose. thread failure.");
            for (size_t i = 0; i < count; ++i)
                out[i].SetIdentity();
            return false;
        }
        // A root index outside the pose means no root, and the bones then stay in the pose's own
        // space.
        const Matrix4x4f inverse = world || rootIndex >= pose->nodeCount ? Matrix4x4f().SetIdentity() : InverseRigid(ToMatrix(pose->matrices[rootIndex]));
        for (size_t i = 0; i < count; ++i)
        {
            const Matrix4x4f bone = indices[i] < pose->nodeCount ? ToMatrix(pose->matrices[indices[i]]) : Matrix4x4f().SetIdentity();
            // Read right to left: bind pose, then bone, then the root's inverse. With pure shifts
            // along x, a bind pose of -3, a bone at 5 and a root at 2 give -3 + 5 - 2 = 0.
            if (world)
                out[i] = bone;
            else
                out[i] = bindPoses != nullptr ? Multiply(Multiply(inverse, bone), bindPoses[i]) : Multiply(inverse, bone);
        }
        if (temporary != nullptr)
            DestroySkeletonPose(temporary, allocator);
        return true;
    }

    // Points at the fence inside the animator, not at a copy, so it lasts no longer than the
    // animator does. Null if the object is no Animator.
    JobFence* GetAnimatorJobFence(Object* object) override
    {
        Animator* animator = AsAnimator(object);
        return animator != nullptr ? &animator->GetJobFence() : nullptr;
    }
};

DezedazAnimation* s_Module;

// A module interface installed before start-up (a test's double) is left in place.
void CreateAnimationModule(ModuleCallbacks&)
{
    // The module object is made even when another interface is already installed; shutdown
    // compares pointers to tell which one is in use.
    s_Module = PALVO_NEW(DezedazAnimation, kMemAnimation);
    if (GetIAnimation() == nullptr)
        SetIAnimation(s_Module);
}

void DestroyAnimationModule(ModuleCallbacks&)
{
    // Uninstall before deleting, or the engine would keep a pointer to freed memory. An interface
    // that is not this module's own stays installed.
    if (GetIAnimation() == s_Module)
        SetIAnimation(nullptr);
    if (s_Module != nullptr)
        PALVO_DELETE(s_Module, kMemAnimation);
    s_Module = nullptr;
}

// The module's entry in the list that is never run.
void UnusedAnimationModuleCallback(ModuleCallbacks&) {}
}  // namespace

// The caller owns the result, which is not installed as the engine's interface.
IAnimation* CreateAnimationModuleInterfaceForTesting()
{
    return PALVO_NEW(DezedazAnimation, kMemAnimation);
}

// Takes an object made by the function above: the cast is unchecked, and the memory label must
// match the one used there.
void DestroyAnimationModuleInterfaceForTesting(IAnimation* module)
{
    PALVO_DELETE(static_cast<DezedazAnimation*>(module), kMemAnimation);
}

// Run with the module lists' one-time initialisation, so lists made afresh get it again.
void RegisterModule_Animation()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.unused.Register(&UnusedAnimationModuleCallback);
    callbacks.startup.Register(&CreateAnimationModule);
    callbacks.shutdown.Register(&DestroyAnimationModule);
}

namespace
{
// Constructed during static initialisation, which hands over the registration function without a
// call from elsewhere in this file.
StaticModuleRegistrar s_AnimationModuleRegistrar(&RegisterModule_Animation);
}
