#pragma once

#include <limits>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationCurves.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Dezedaz/Memory.h"
#include "Runtime/Serialize/GenericBinding.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Hooks/ScriptingTypes.h"

namespace dezedaz
{
struct ClipMuscleConstant;
}
class Animator;
class AnimationClip;


// The stream option that keeps compressed rotation curves out of a clip's stored form.
constexpr unsigned kTransferNoCompressedRotationCurves = 0x2000000;

// The playing states of legacy animation components that use a clip: an intrusive list whose
// nodes the states own; the clip only walks, hands out and detaches them.
struct AnimationClipStateNode
{
    AnimationClipStateNode* prev = nullptr;
    AnimationClipStateNode* next = nullptr;
    AnimationState* state = nullptr;
    bool IsLinked() const { return next != nullptr; }
};

class AnimationClipStateList
{
public:
    AnimationClipStateList() { m_Head.prev = m_Head.next = &m_Head; }
    ~AnimationClipStateList() { DetachAll(); m_Head.prev = m_Head.next = nullptr; }
    AnimationClipStateList(const AnimationClipStateList&) = delete;
    AnimationClipStateList& operator=(const AnimationClipStateList&) = delete;

    bool IsEmpty() const { return m_Head.next == &m_Head; }
    // Links a node at the end, taking it out of any list it was in first.
    void PushBack(AnimationClipStateNode& node);
    static void Remove(AnimationClipStateNode& node);
    // Every node's links set to null; the list is empty.
    void DetachAll();
    AnimationClipStateNode* First() { return IsEmpty() ? nullptr : m_Head.next; }
    AnimationClipStateNode* Next(AnimationClipStateNode& node) { return node.next == &m_Head ? nullptr : node.next; }

private:
    AnimationClipStateNode m_Head;
};

// How the legacy animation module keeps its playing states in step with their clips: called with
// the clip after it loads, and with no clip before it is destroyed.
typedef void (*AnimationClipStateHook)(AnimationClip* clip, AnimationClipStateList& states);
void SetAnimationClipStateHook(AnimationClipStateHook hook);

// The animator's dispatch of one event to the scripts of its game object, installed by the
// module that runs scripts; without one, events fire nothing.
typedef void (*FireAnimationEventFunction)(AnimationEvent& event, Animator* animator, ScriptingObject* script, const StateInfoRecord* stateInfo,
                                           const AnimatorClipInfo* clipInfo);
void SetFireAnimationEventFunction(FireAnimationEventFunction function);
void FireAnimationEvent(AnimationEvent& event, Animator* animator, ScriptingObject* script, const StateInfoRecord* stateInfo,
                        const AnimatorClipInfo* clipInfo);

// One piece of animation: the editable curves and events the legacy component samples, and the
// muscle clip (compiled curves in a relocatable block in the clip's own arena) with the bindings
// the animator evaluates.
class AnimationClip : public Motion
{
    PALVO_DECLARE_CLASS(AnimationClip, Motion, 74)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr int kVersion = 6;
    static constexpr size_t kMuscleClipBlockSize = 4096;

    AnimationClip(int32_t memoryLabel, ObjectCreationMode mode);
    ~AnimationClip() override;
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void CheckConsistency() override {}
    void SetName(const char* name) override;

    float GetDuration() override;
    float GetAverageAngularSpeed() override;
    Vector3f GetAverageSpeed() override;
    float GetApparentSpeed() override;
    bool IsHumanMotion() override;
    bool IsLooping() override;
    bool IsLegacy() override { return m_Legacy; }
    // This clip's instance ID, as the one element of a new array.
    virtual std::vector<int32_t> CollectAnimationClips();

    // Null when there is none or its size is 0.
    dezedaz::ClipMuscleConstant* GetMuscleClip() const;
    // (start, stop) in seconds, computed once per load; inline, as playables ask every frame.
    std::pair<float, float> GetRange()
    {
        return m_CachedRange.first != std::numeric_limits<float>::infinity() ? m_CachedRange : ComputeRange();
    }
    // Fires the events the play head passed between the two times (m_Events sorted by time).
    void FireAnimationEvents(float fromTime, float toTime, bool reverse, Animator* animator, const StateInfoRecord* stateInfo,
                             const AnimatorClipInfo* clipInfo);
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& out) const;
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& curves);
    // Forgets the muscle clip, frees the arena and empties the binding constant.
    void ReleaseMuscleClip();
    // The muscle clip, created in the arena when there is none (after reserving
    // m_MuscleClipSize bytes, at most `reserveLimit`); null when the arena cannot give it.
    dezedaz::ClipMuscleConstant* GetOrCreateMuscleClip(size_t reserveLimit = SIZE_MAX);
    dezedaz::memory::ChainedAllocator& GetMuscleClipMemory() { return m_MuscleClipMemory; }
    AnimationClipStateList& GetLegacyStates() { return m_LegacyStates; }

    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    std::vector<QuaternionCurve> m_RotationCurves;
    std::vector<Vector3Curve> m_EulerCurves;
    std::vector<Vector3Curve> m_PositionCurves;
    std::vector<Vector3Curve> m_ScaleCurves;
    std::vector<FloatCurve> m_FloatCurves;
    std::vector<PPtrCurve> m_PPtrCurves;
    std::vector<AnimationEvent> m_Events;
    bool m_Legacy = false;
    dezedaz::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    AABB m_Bounds;

private:
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferMuscleClip(TransferFunction& transfer);
    // Older clips: root curves stored under the motion names, and bindings in the muscle clip.
    void RenameMotionCurvesToRoot();
    void AppendBindingsOfValues();
    std::pair<float, float> ComputeRange();

    dezedaz::memory::ChainedAllocator m_MuscleClipMemory{kMuscleClipBlockSize};
    AnimationClipStateList m_LegacyStates;
    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
};
