#pragma once
// A controller inside a playable graph: its runtime records, its subtree (a layer mixer of one
// transition mixer per layer), one state-machine update per preparation pass, the layer weights,
// curve-driven parameters, parameter and state queries, and the sender of behaviour messages.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/Animation/StateMachineMessages.h"

class RuntimeAnimatorController;

enum ParameterStatus : int32_t
{
    kParameterDone = 1,
    kParameterTypeMismatch = 2,
    kParameterNotFound = 4,
    kParameterControllerInvalid = 8,
    kParameterDrivenByCurve = 16,
    kParameterNoControllerPlayable = 64,
};

// What the controller playable asks of the script host: instantiating a behaviour for an animator
// (false: no script behaviour, skipped; else its own id when shared, a clone's id, or 0) and
// destroying one that is not shared.
struct StateMachineBehaviourHooks
{
    bool (*instantiate)(int32_t behaviourID, int32_t& instanceID) = nullptr;
    void (*destroy)(int32_t behaviourID) = nullptr;
};
void SetStateMachineBehaviourHooks(const StateMachineBehaviourHooks& hooks);

class AnimatorControllerPlayable : public AnimationPlayable, public IStateMachineBehaviourSender
{
public:
    struct Memory
    {
        virtual ~Memory() {}
        const dezedaz::ControllerConstant* constant = nullptr;
        dezedaz::ControllerInput* input = nullptr;
        dezedaz::ControllerMemory* memory = nullptr;
        dezedaz::ControllerWorkspace* workspace = nullptr;
    };

    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    void PrepareFrame(const PlayableFrameInfo& info) override;
    void Release() override;
    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input, dezedaz::AnimationNodeState& output) override;
    void CollectClips(std::vector<AnimationClip*>& clips) override;
    void PrepareEvaluation(const AnimationEvaluationConstant& constant, dezedaz::AnimationNodeState* state) override;
    void CollectControllerPlayables(std::vector<AnimationPlayable*>& playables) override;
    void CreateStateMachineBehaviours(Object* owner) override;
    void DestroyStateMachineBehaviours() override;
    void Unbind() override;
    void CollectDependencies(std::vector<Object*>& dependencies) override;
    Object* GetAsset() const override;
    void DestroySelf(dezedaz::memory::Allocator& allocator) override;

    int32_t GetFloat(uint32_t id, float& value) const;
    int32_t SetFloat(uint32_t id, const float& value);
    int32_t GetInteger(uint32_t id, int32_t& value) const;
    int32_t SetInteger(uint32_t id, const int32_t& value);
    int32_t GetBool(uint32_t id, bool& value) const;
    int32_t SetBool(uint32_t id, const bool& value);
    int32_t ResetTrigger(uint32_t id) { return SetBool(id, false); }
    int32_t SetTrigger(uint32_t id) { return SetBool(id, true); }

    bool HasStateMachineBehaviours() const { return !m_Behaviours.empty(); }
    const std::vector<int32_t>& GetStateMachineBehaviours() const { return m_Behaviours; }

    // The sender's side.
    bool IsValid() const override { return m_Data.memory != nullptr; }
    bool HasBehaviours() const override { return HasStateMachineBehaviours(); }
    const std::vector<int32_t>& GetBehaviours() const override { return m_Behaviours; }
    const StateMachineBehaviourLookup* GetBehaviourLookup() const override;

    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const { return m_Controller; }
    void AdvanceController(const PlayableFrameInfo& info);
    void UpdateStateMachines(float deltaTime);
    void MarkEvaluated();
    void SetSpeed(float speed);

    uint32_t GetLayerCount() const;
    bool ValidateLayerIndex(int32_t index) const;
    bool IsInTransition(int32_t layer) const;
    dezedaz::StateMachineMemory* GetStateMachineMemory(int32_t layer) const;
    // which: 0 current, 1 next (while in transition), 2 the state left last.
    bool GetStateInfo(int32_t layer, int32_t which, StateInfoRecord& record) const;
    bool FillStateInfo(int32_t layer, int32_t stateIndex, StateInfoRecord& record) const;
    const Memory& GetControllerData() const { return m_Data; }
    const BehaviourMessageDispatcher& GetDispatcher() const { return m_Dispatcher; }
    // The transition mixer of a state machine's motion set, or null.
    AnimationMixerPlayable* GetTransitionMixer(uint32_t machine, uint32_t motionSet) const;

private:
    struct LayerTableEntry
    {
        AnimationMixerPlayable** mixers;
        uint32_t motionSetCount;
    };

    void RebuildController();
    void FreeControllerData();
    void BuildGraph();
    void CheckControllerConstant();
    AnimationLayerMixerPlayable* LayerMixer() const;
    const int32_t* ParameterToCurve() const;
    // The parameter's entry, or a status.
    int32_t FindParameter(uint32_t id, bool write, const dezedaz::ValueConstant*& entry) const;

    RuntimeAnimatorController* m_Controller = nullptr;
    Memory m_Data;
    std::vector<int32_t> m_Behaviours;
    BehaviourMessageDispatcher m_Dispatcher;
    LayerTableEntry* m_LayerTable = nullptr;
    uint32_t m_StateMachineCount = 0;
};
