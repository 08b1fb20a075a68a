#pragma once
// One frame of a controller's state machine: the current state's time, transitions by conditions
// and exit times (with interruptions and sub-state machine entry and exit nodes), the goto
// requests, and per motion set a transition mixer whose input 0 plays the current state and input
// 1 the destination, each state a mixer of one clip playable per blend-tree leaf.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Dezedaz/Controller.h"
#include "Runtime/Animation/StateMachineMessages.h"

class AnimationClip;

struct ClipOverride
{
    int32_t clipInstanceID;
    AnimationClip* replacement;
};

struct StateMachineInput
{
    float deltaTime = 0.0f;
    const std::vector<ClipOverride>* overrides = nullptr;
    // The controller's clips, by a leaf's clip index.
    const dezedaz::ControllerClipSet* clips = nullptr;
    float speed = 1.0f;
    const dezedaz::ValueArrayConstant* parameters = nullptr;
    dezedaz::ValueArray* values = nullptr;
    const float* motionSetWeights = nullptr;
    dezedaz::GotoStateRequest* gotoRequest = nullptr;
    uint32_t firstEvaluation = 0;
    // Null: no transition is tested.
    const BehaviourMessageDispatcher* dispatcher = nullptr;
    int32_t layerIndex = 0;
    dezedaz::memory::Allocator* allocator = nullptr;
};

bool TestCondition(const dezedaz::ConditionConstant& condition, const dezedaz::ValueArray& values, const dezedaz::ValueArrayConstant& parameters);

struct TransitionTest
{
    bool fired;
    float overshoot;
};
// t0 and t1: the source state's normalised times before and after this frame.
TransitionTest TestTransition(const dezedaz::TransitionConstant& transition, float t0, float t1, const dezedaz::ValueArray& values,
                              const dezedaz::ValueArrayConstant& parameters);

// statePlayables of the output: per motion set its transition mixer (an AnimationMixerPlayable
// with two inputs). Playables are made and destroyed through the input's allocator.
void EvaluateStateMachine(const dezedaz::StateMachineConstant& constant, const StateMachineInput& input, dezedaz::StateMachineOutput& output,
                          dezedaz::StateMachineMemory& memory, dezedaz::StateMachineWorkspace& workspace);

// The nine words a state's clips report: three hash ids, normalised time, duration, speed,
// speed modifier, fourth hash id, flag.
StateInfoRecord MakeStateInfo(const dezedaz::StateConstant& state, float normalizedTime, float duration, float speedModifier);
