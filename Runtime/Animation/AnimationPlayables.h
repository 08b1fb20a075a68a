#pragma once
// The engine playables that compute animation: a pull through the graph in which every node
// evaluates its inputs into node states and combines them. Clip playables sample one clip at
// their own time, mixers sum their inputs by weight, pose playables hold a captured state, and
// layer mixers lay inputs one over another. They have no managed object and no callbacks.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Animation/Dezedaz/Avatar.h"
#include "Runtime/Animation/Dezedaz/Controller.h"
#include "Runtime/Animation/Dezedaz/Memory.h"
#include "Runtime/Director/Playable.h"

class AnimationClip;
class Object;
namespace dezedaz
{
struct ClipMuscleConstant;
struct ClipMemory;
struct ClipOutput;
}  // namespace dezedaz

// The same for every node of one tree during one evaluation; also the bind context.
struct AnimationEvaluationConstant
{
    const dezedaz::ValueArrayConstant* valueArrayConstant = nullptr;
    const dezedaz::ValueArray* defaultValues = nullptr;
    const dezedaz::AvatarConstant* avatarConstant = nullptr;
    const void* transformBindings = nullptr;
    const dezedaz::ControllerClipEntry* clipBindings = nullptr;
    int32_t clipBindingCount = 0;
    int32_t gravityWeightIndex = -1;
    int32_t integerStride = 0;
    uint8_t curveCountsGiven = 0;
    uint8_t rootMotion = 0;
    uint8_t humanoid = 0;
    uint8_t oneHumanPoseOnly = 0;
    int32_t animatorFields[2] = {-1, -1};
};

struct AnimationEvaluationInput
{
    const dezedaz::AvatarInput* avatarInput = nullptr;
    bool additive = false;
    const dezedaz::HumanPoseMask* humanPoseMask = nullptr;  // null: the full mask
    const dezedaz::ValueArray* referenceValues = nullptr;   // null: the constant's defaults
};

struct ClipInfoRecord
{
    AnimationClip* clip;
    float sampleTime;
    float previousSampleTime;
    uint32_t stateFieldsA[4];
    uint32_t stateFieldsB[4];
    uint32_t stateFieldC;
    int32_t clipInstanceID;
    float weight;
    float speed;
};

// A node state made for the constant's layout and flags, and its release.
dezedaz::AnimationNodeState* CreateNodeStateFor(const AnimationEvaluationConstant& constant, dezedaz::memory::Allocator& allocator);

class AnimationMixerPlayable;
class AnimationClipPlayable;
class AnimationLayerMixerPlayable;

// Counts the events that may leave an unbound playable in a bound tree (an input connected, a
// playable unbound), so that a walk binding a whole tree can be skipped while the count stands.
uint32_t AnimationTreeChanges();
void NoteAnimationTreeChange();

class AnimationPlayable : public Playable
{
public:
    AnimationPlayable() : Playable(nullptr) { MarkAnimationPlayable(); }

    bool CanPrepareOnWorker() const override { return false; }
    void Release() override;
    // A generic connection (a script's) asks for a rebind.
    bool SetInputConnection(Playable* source, int32_t index) override;

    virtual void Bind(const AnimationEvaluationConstant& context);
    virtual void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                          dezedaz::AnimationNodeState& output) = 0;
    virtual void CollectClips(std::vector<AnimationClip*>& clips);
    virtual void PrepareEvaluation(const AnimationEvaluationConstant& constant, dezedaz::AnimationNodeState* state);
    virtual void CollectClipInfo(std::vector<ClipInfoRecord>& records, float weight);
    virtual void CollectControllerPlayables(std::vector<AnimationPlayable*>& playables);
    virtual void CreateStateMachineBehaviours(Object* owner);
    virtual void DestroyStateMachineBehaviours();
    virtual void Unbind();
    virtual void CollectDependencies(std::vector<Object*>& dependencies);
    virtual bool NeedsRebind() const;
    virtual Object* GetAsset() const { return nullptr; }
    virtual void SetMessageMask(uint32_t) {}
    virtual void DestroyTree(dezedaz::memory::Allocator& allocator);
    virtual void DestroySelf(dezedaz::memory::Allocator& allocator);
    // Kind tests for the per-frame walks, cheaper than a cast through the type info.
    virtual AnimationMixerPlayable* AsMixer() { return nullptr; }
    virtual AnimationClipPlayable* AsClip() { return nullptr; }
    virtual AnimationLayerMixerPlayable* AsLayerMixer() { return nullptr; }

    bool IsBound() const { return m_Bound.load(std::memory_order_acquire) != 0; }
    void ClearInputChanged() { m_InputChanged = 0; }
    // The input's animation playable, or null (an empty slot, or something else).
    AnimationPlayable* AnimationInput(size_t index) const
    {
        Playable* input = GetInputs()[index].playable;
        return HoldsPlayable(input) && input->IsAnimationPlayable() ? static_cast<AnimationPlayable*>(input) : nullptr;
    }

protected:
    void SetBound(bool bound)
    {
        if (!bound)
            NoteAnimationTreeChange();
        m_Bound.store(bound ? 1 : 0, std::memory_order_release);
    }

    uint8_t m_InputChanged = 0;
    dezedaz::memory::DezedazAllocator m_Allocator{kMemAnimation};
    std::atomic<uint8_t> m_Bound{0};
};

// An engine playable in the owner's allocator; DestroyTree with the same allocator gives it back.
template<class T>
T* NewAnimationPlayable(dezedaz::memory::Allocator& allocator)
{
    return new (allocator.Allocate(sizeof(T), alignof(T))) T();
}

// Connections made by the owners of animation playables leave no rebind request.
bool ConnectAnimation(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort);
void DisconnectAnimation(AnimationPlayable* target, int32_t inputIndex);
void BindTree(AnimationPlayable& playable, const AnimationEvaluationConstant& context);
void ReleaseTree(AnimationPlayable& playable);
void EvaluateInputs(AnimationPlayable& playable, const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                    dezedaz::AnimationNodeState& output);
void ClearOutput(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input, dezedaz::AnimationNodeState& output);
void FinishOutput(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input, dezedaz::AnimationNodeState& output);

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    AnimationMixerPlayable* AsMixer() override { return this; }
    ~AnimationMixerPlayable() override;
    void Release() override;
    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  dezedaz::AnimationNodeState& output) override;

private:
    void DestroyScratch();

    // The blend's weights and the inputs' state, kept for the layout they were made for: a tree
    // is evaluated by one thread at a time, and a frame allocates nothing once warm.
    const dezedaz::ValueArrayConstant* m_ScratchLayout = nullptr;
    uint32_t m_ScratchFlags = 0;
    dezedaz::ValueArrayWeight* m_Weights = nullptr;
    dezedaz::AnimationNodeState* m_Scratch = nullptr;
};

class AnimationPosePlayable : public AnimationPlayable
{
public:
    ~AnimationPosePlayable() override;
    void Release() override;
    void Bind(const AnimationEvaluationConstant& context) override;
    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  dezedaz::AnimationNodeState& output) override;
    void PrepareEvaluation(const AnimationEvaluationConstant& constant, dezedaz::AnimationNodeState* state) override;

    void RequestCapture() { m_CaptureRequested = 1; }
    dezedaz::AnimationNodeState* GetStoredState() const { return m_Stored; }

private:
    uint8_t m_CaptureRequested = 0;
    dezedaz::AnimationNodeState* m_Stored = nullptr;
};

class AnimationClipPlayable : public AnimationPlayable
{
public:
    AnimationClipPlayable* AsClip() override { return this; }
    struct Memory
    {
        virtual ~Memory() {}
        const dezedaz::ClipMuscleConstant* clipData = nullptr;
        const dezedaz::ControllerClipEntry* clipBinding = nullptr;
        dezedaz::ClipMemory* clipMemory = nullptr;
        // The sampled curves, made with the clip memory.
        dezedaz::ClipOutput* curves = nullptr;
        uint32_t curveCount = 0;
    };

    // Memory still held (never released) goes with the playable.
    ~AnimationClipPlayable() override;
    void PrepareFrame(const PlayableFrameInfo& info) override;
    void SetTime(double time) override;
    double GetTime() const override { return static_cast<double>(m_Time); }
    void Release() override;
    void Bind(const AnimationEvaluationConstant& context) override;
    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  dezedaz::AnimationNodeState& output) override;
    void CollectClips(std::vector<AnimationClip*>& clips) override;
    void PrepareEvaluation(const AnimationEvaluationConstant& constant, dezedaz::AnimationNodeState* state) override;
    void CollectClipInfo(std::vector<ClipInfoRecord>& records, float weight) override;
    void Unbind() override;
    Object* GetAsset() const override;
    void SetMessageMask(uint32_t mask) override { m_MessageMask = mask; }
    uint32_t GetMessageMask() const { return m_MessageMask; }
    // What the state machine that owns the clip writes each frame.
    void SetStateTimes(float time, float previousTime)
    {
        m_Time = time;
        m_PreviousTime = previousTime;
    }
    void SetStateRecord(const void* record) { m_StateRecord = record; }
    void SetStateFields(const uint32_t (&fields)[9]) { std::copy(fields, fields + 9, m_StateFields); }

    void SetClip(AnimationClip* clip) { m_Clip = clip; }
    AnimationClip* GetClip() const { return m_Clip; }
    void SetSpeed(float speed) { m_Speed = speed; }
    void SetSamplingSpeed(float factor) { m_SamplingSpeed = factor; }
    void SetLeaveUnanimated(bool leave) { m_LeaveUnanimated = leave ? 1 : 0; }
    void SetCycleOffset(float offset) { m_CycleOffset = offset; }
    void SetMirror(bool mirror) { m_Mirror = mirror ? 1 : 0; }
    float GetPreviousTime() const { return m_PreviousTime; }
    const Memory& GetBindingState() const { return m_Binding; }

private:
    void DestroyClipMemory();
    float ClipLength() const;
    // Every case: motion, human poses, additive and loop-blend differences, the unbound clip.
    [[gnu::noinline]] void EvaluateWhole(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                         dezedaz::AnimationNodeState& output);
    void WriteCurveValues(const dezedaz::ClipMuscleConstant& muscle, float time, const AnimationEvaluationConstant& constant,
                          const AnimationEvaluationInput& input, dezedaz::AnimationNodeState& output);

    Memory m_Binding;
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
    float m_SamplingSpeed = 1.0f;
    uint8_t m_Mirror = 0;
    float m_CycleOffset = 0.0f;
    uint8_t m_LeaveUnanimated = 1;
    uint32_t m_MessageMask = 128;
    const void* m_StateRecord = nullptr;
    uint32_t m_StateFields[9] = {};
    AnimationClip* m_Clip = nullptr;
    float m_Speed = 1.0f;
    uint64_t m_LastUpdateId = UINT64_MAX;  // no id yet: the first preparation advances
};

struct LayerInfo
{
    uint8_t rootMotion = 0;
    uint8_t additive = 0;
    const dezedaz::ValueArrayMask* valueMask = nullptr;
    const dezedaz::HumanPoseMask* humanPoseMask = nullptr;
};

class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    AnimationLayerMixerPlayable* AsLayerMixer() override { return this; }
    ~AnimationLayerMixerPlayable() override;
    void Release() override;
    bool SetInputConnection(Playable* source, int32_t index) override;
    void Bind(const AnimationEvaluationConstant& context) override;
    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  dezedaz::AnimationNodeState& output) override;
    virtual LayerInfo* GetLayerInfo(int32_t index);

    void SetUseLayerStates(bool use) { m_UseLayerStates = use ? 1 : 0; }
    size_t GetLayerInfoCount() const { return m_LayerInfos.size(); }
    dezedaz::AnimationNodeState* GetLayerState(size_t index) const { return index < m_LayerStates.size() ? m_LayerStates[index] : nullptr; }

private:
    void DestroyLayerStates();

    std::vector<dezedaz::AnimationNodeState*> m_LayerStates;
    std::vector<LayerInfo> m_LayerInfos;
    uint8_t m_UseLayerStates = 1;
};
