#pragma once

// The legacy animation component: plays a list of legacy clips on its game object's hierarchy
// through one state per clip, blending the states' curves into the bound properties.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class Renderer;
class Transform;

// Play modes.
enum AnimationPlayMode : int32_t
{
    kStopSameLayer = 0,
    kPlayQueuedWhenFree = 1,
    kStopAll = 4,
};

// One property the states' curves animate, as bound in the hierarchy.
struct BoundCurve
{
    int32_t targetInstanceID = 0;
    // The field's address, or (material kinds) the material index in its low 32 bits.
    uint64_t word = 0;
    uint32_t kindWord = 0;
    uint32_t activeStateMask = 0;
    Object* target = nullptr;

    uint32_t Kind() const { return kindWord & 0xF; }
    void* Address() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(word)); }
};

// Bound-curve kinds.
enum BoundCurveKind : uint32_t
{
    kCurveKindNone = 0,
    kCurveKindPosition = 1,
    kCurveKindRotation = 2,
    kCurveKindScale = 3,
    kCurveKindFloat = 5,
    kCurveKindBool = 6,
    kCurveKindBlendShape = 7,
    kCurveKindGameObjectActive = 8,
    kCurveKindMaterialReference = 9,
    kCurveKindSpriteReference = 10,
    kCurveKindMaterialFloat = 11,
    kCurveKindMaterialVector = 12,
    kCurveKindMaterialScaleOffset = 13,
};

// A clone waiting to start.
struct QueuedAnimation
{
    int32_t playMode;
    float fadeLength;
    AnimationState* state;
};

// The intrusive node by which a component joins one of the two update lists.
struct LegacyAnimationNode
{
    LegacyAnimationNode* prev = nullptr;
    LegacyAnimationNode* next = nullptr;
    class Animation* owner = nullptr;
    bool IsLinked() const { return next != nullptr; }
    void Unlink();
    void InsertBefore(LegacyAnimationNode& where);
};

class Animation : public Behaviour
{
    PALVO_DECLARE_CLASS(Animation, Behaviour, 111)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr int kMaxActiveStates = 32;
    enum : uint32_t
    {
        kRebuildCurves = 1,
        kResortStates = 2,
    };
    enum CullingType : int32_t
    {
        kCullingAlwaysAnimate = 0,
        kCullingBasedOnRenderers = 1,
    };

    Animation(int32_t memoryLabel, ObjectCreationMode mode);
    ~Animation() override;
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void OnGameObjectDeactivated(int mode) override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    void UpdateAnimation(double time);
    void BuildAnimationStates();
    AnimationState* FindStateWithClip(AnimationClip* clip);
    AnimationState* GetState(const std::string& name);
    bool PlayDefaultClip(int32_t playMode);
    void Play(AnimationState* state, int32_t playMode);
    void CrossFade(AnimationState* state, int32_t playMode, bool clearQueue, float fadeLength);
    AnimationState* QueueCrossFade(AnimationState* state, bool playNow, int32_t playMode, float fadeLength);
    AnimationState* CloneStateForQueue(AnimationState* state);
    void StopAllAndClearQueue();
    void Sample();
    void ClearBoundCurves();
    void SetVisible(bool visible);
    void AddSynchronizedLayer(int32_t layer) { m_SyncLayers.push_back(layer); }

    // Curve binding.
    void RebuildBoundCurves();
    void ValidateBoundCurves();

    // Sampling.
    bool BuildActiveStateMasks();
    void BlendActiveStates();
    void BlendAllStates();
    void BlendAdditiveStates();
    void NotifyAnimatedTransforms();

    // Renderer culling.
    void RebuildRendererList();
    void ClearRendererList();
    void RecomputeVisibility();
    static void OnRendererEvent(void* userData, Object* sender, int kind);

    bool IsLinked() const { return m_Node.IsLinked(); }
    LegacyAnimationNode& GetNode() { return m_Node; }
    const std::vector<AnimationState*>& GetStates() const { return m_States; }
    const std::vector<QueuedAnimation>& GetQueue() const { return m_Queue; }
    const std::vector<BoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*>& GetAnimatedTransforms() const { return m_AnimatedTransforms; }
    int32_t GetTransformChangeMask() const { return m_TransformChangeMask; }
    const std::vector<Renderer*>& GetRenderers() const { return m_Renderers; }
    int GetActiveCount() const { return m_ActiveCount; }
    uint32_t GetChangeFlags() const { return m_ChangeFlags; }
    bool IsVisible() const { return m_Visible; }

    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = 0;
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;

private:
    void ProcessQueue(bool& needsSample);
    void CollectRenderers(Transform& transform);
    void SortStates();
    void DestroyStates();

    bool m_Visible = false;
    std::vector<Transform*> m_AnimatedTransforms;
    int32_t m_TransformChangeMask = 0;
    std::vector<Renderer*> m_Renderers;
    std::vector<BoundCurve> m_BoundCurves;
    std::vector<AnimationState*> m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int m_ActiveCount = 0;
    uint32_t m_ChangeFlags = 0;
    LegacyAnimationNode m_Node;
    std::vector<int32_t> m_SyncLayers;
    std::vector<QueuedAnimation> m_Queue;
};

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", 0x800);
    transfer.Transfer(m_Animations, "m_Animations", 0x800);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        bool onlyIfVisible = m_CullingType != 0;
        transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
        m_CullingType = onlyIfVisible ? kCullingBasedOnRenderers : kCullingAlwaysAnimate;
    }
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", 0x800);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    // Culling types beyond the two there are animate only while visible.
    if (transfer.IsReading() && m_CullingType != kCullingAlwaysAnimate)
        m_CullingType = kCullingBasedOnRenderers;
}

// The first component of the class on the game object (ClassID 114 with a script: the script
// component whose script class is the script's or derives from it, else the first of the class).
Palvo::Component* FindComponentByClassAndScript(Palvo::GameObject& gameObject, int32_t classID, int32_t scriptInstanceID);
// How the script host tells whether a script component's class is (or derives from) a script's class.
typedef bool (*ScriptComponentMatchFunction)(Palvo::Component& component, int32_t scriptInstanceID);
void SetScriptComponentMatchFunction(ScriptComponentMatchFunction function);
// How the generic binding finds a script component's managed instance (the second range of offsets).
typedef void* (*ScriptInstanceFunction)(Object& component);
void SetScriptInstanceFunction(ScriptInstanceFunction function);

// Binding helpers shared with tests.
int32_t CalculateCurveIDHash(const std::string& path, const std::string& attribute);
bool BindCurve(int32_t classID, Object& target, const std::string& attribute, uint64_t& word, uint32_t& kindWord);
bool SetBoundCurveValue(const BoundCurve& bound, float value);
bool TypeNameEquals(const char* a, const char* b);
void CleanupAnimationTypeTreeCache();

// Weights of the states of one bound curve (layers first, then normalised); shared with tests.
void CalculateLayerWeights(AnimationState* const* states, const bool* participates, int count, float* weights);

// The legacy animation module: the two update lists, their loop hook, the network provider,
// the state-machine message slots.
struct LegacyAnimationList
{
    LegacyAnimationNode frame;
    LegacyAnimationNode fixedStep;
    static LegacyAnimationList* Get();
    static void Update(LegacyAnimationList& list);
};

namespace AnimationHooks
{
void Initialize();
void Cleanup();
}
