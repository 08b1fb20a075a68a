// The controller probe's internal calls: "Walker"'s Animator, the test controller it is given,
// and the probe lines of the controller probe, the state probe and the animator probe's event.
#include <cstdio>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Managed/ScriptTests/TestAnimatorController.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Utilities/Word.h"

namespace
{
void ControllerProbeLine(const std::string& line)
{
    ProbeLines().push_back(line);
    std::printf("probe: %s\n", line.c_str());
    std::fflush(stdout);
}

const char* Bool(bool value)
{
    return value ? "True" : "False";
}

AnimationClip* ControllerProbeClip(const char* name)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(AnimationClip::kClassID, objects, true);
    for (Object* object : objects)
        if (std::string(static_cast<AnimationClip*>(object)->GetName()) == name)
            return static_cast<AnimationClip*>(object);
    return nullptr;
}

Animator* WalkerAnimator()
{
    Palvo::GameObject* walker = Palvo::FindActiveGameObject("Walker");
    return walker != nullptr ? static_cast<Animator*>(walker->FindComponentOfExactClass(Animator::kClassID)) : nullptr;
}

const char* StateName(uint32_t hash)
{
    if (hash == test_controller::NameHash("Walk"))
        return "Walk";
    if (hash == test_controller::NameHash("Idle"))
        return "Idle";
    return "?";
}

PalvoEngine_Animator* ControllerProbe_FindWalker()
{
    Animator* animator = WalkerAnimator();
    return animator != nullptr ? reinterpret_cast<PalvoEngine_Animator*>(GetOrCreateManagedWrapper(animator)) : nullptr;
}

void ControllerProbe_PrintHashes(int32_t go, int32_t empty)
{
    ControllerProbeLine(FormatString("ControllerProbe hash Go %d, empty %d", go, empty));
}

void ControllerProbe_GiveController()
{
    Animator* animator = WalkerAnimator();
    AnimationClip* hold = ControllerProbeClip("Hold");
    AnimationClip* walk = ControllerProbeClip("Walk");
    if (animator == nullptr || hold == nullptr || walk == nullptr)
    {
        ControllerProbeLine("ControllerProbe: no walker or clips");
        return;
    }
    using namespace test_controller;
    Description d;
    d.parameters = {{"Go", dezedaz::kTriggerType}, {"Speed", dezedaz::kFloatType, 1.0f}};
    Machine m;
    m.states = {{"Idle", 0}, {"Walk", 1}};
    m.states[0].leaveUnanimated = true;
    m.states[1].leaveUnanimated = true;
    m.states[1].speedParameter = "Speed";
    Transition go;
    go.target = 1;
    go.conditions = {{dezedaz::kConditionIf, "Go"}};
    m.states[0].transitions = {go};
    d.machines = {m};
    d.layers = {{0, 0, 1.0f}};
    TestAnimatorController* controller = TestAnimatorController::Create(d, {hold, walk});
    // The state's behaviour is a template the Animator instantiates for itself.
    ScriptingClass* stateProbe = FindScriptingClass("ScriptTests.dll", "ScriptTests", "StateProbe");
    MonoBehaviour* behaviour = stateProbe != nullptr ? CreateScriptableObjectFromClass(stateProbe) : nullptr;
    if (behaviour != nullptr)
        controller->AddStateBehaviour("Walk", 0, behaviour->GetInstanceID());
    else
        ControllerProbeLine("ControllerProbe: no state probe");
    animator->SetRuntimeAnimatorController(controller);
}

void ControllerProbe_PrintController(int32_t before, int32_t after)
{
    ControllerProbeLine(FormatString("ControllerProbe controller before %s, after %s", Bool(before != 0), Bool(after != 0)));
}

void ControllerProbe_PrintState(int32_t frame)
{
    Animator* animator = WalkerAnimator();
    AnimatorControllerPlayable* playable = animator != nullptr ? animator->GetOwnControllerPlayable() : nullptr;
    StateInfoRecord info;
    bool go = true;
    if (playable == nullptr || !playable->GetStateInfo(0, 0, info) || playable->GetBool(test_controller::NameHash("Go"), go) != kParameterDone)
    {
        ControllerProbeLine(FormatString("ControllerProbe frame %d: no controller", frame));
        return;
    }
    ControllerProbeLine(FormatString("ControllerProbe frame %d: state %s, in transition %s, Go %s", frame, StateName(info.hashB),
                                     Bool(playable->IsInTransition(0)), Bool(go)));
}

void StateProbe_PrintEnter(int32_t shortNameHash, int32_t layer)
{
    ControllerProbeLine(FormatString("StateProbe enter %s, layer %d", StateName(static_cast<uint32_t>(shortNameHash)), layer));
}

void AnimatorProbe_PrintStep(int32_t value, int32_t firedByAnimator)
{
    ControllerProbeLine(FormatString("AnimatorProbe event Step: int %d, animator %s", value, Bool(firedByAnimator != 0)));
}

void StateEnterFour_PrintFour(int32_t layer, int32_t animator, int32_t controller)
{
    ControllerProbeLine(FormatString("StateEnterFour layer %d, animator %s, controller %s", layer, Bool(animator != 0), Bool(controller != 0)));
}

void RegisterControllerProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.ControllerProbe::FindWalker", ScriptTests_ControllerProbe_FindWalker, &ControllerProbe_FindWalker);
    ScriptingAddInternalCall("ScriptTests.ControllerProbe::PrintHashes", ScriptTests_ControllerProbe_PrintHashes, &ControllerProbe_PrintHashes);
    ScriptingAddInternalCall("ScriptTests.ControllerProbe::GiveController", ScriptTests_ControllerProbe_GiveController, &ControllerProbe_GiveController);
    ScriptingAddInternalCall("ScriptTests.ControllerProbe::PrintController", ScriptTests_ControllerProbe_PrintController,
                             &ControllerProbe_PrintController);
    ScriptingAddInternalCall("ScriptTests.ControllerProbe::PrintState", ScriptTests_ControllerProbe_PrintState, &ControllerProbe_PrintState);
    ScriptingAddInternalCall("ScriptTests.StateProbe::PrintEnter", ScriptTests_StateProbe_PrintEnter, &StateProbe_PrintEnter);
    ScriptingAddInternalCall("ScriptTests.StateEnterFour::PrintFour", ScriptTests_StateEnterFour_PrintFour, &StateEnterFour_PrintFour);
    ScriptingAddInternalCall("ScriptTests.AnimatorProbe::PrintStep", ScriptTests_AnimatorProbe_PrintStep, &AnimatorProbe_PrintStep);
}

EngineCallRegistrar s_ControllerProbeCalls(&RegisterControllerProbeCalls);
}  // namespace
