#pragma once
// The base of the controller assets an Animator plays. No concrete controller is stored in data;
// a subclass answers these operations from constants it builds.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/StateMachineEvaluation.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/MutualReferenceList.h"

struct AnimationSetBindings;
namespace dezedaz
{
struct ControllerConstant;
}

// The controller's clips bound together, and per parameter the position of the curve value that
// drives it (-1: none; a null map drives nothing).
struct ControllerAnimationSet
{
    AnimationSetBindings* bindings = nullptr;
    const int32_t* parameterToCurve = nullptr;
};

class RuntimeAnimatorController : public NamedObject
{
    PALVO_DECLARE_ABSTRACT_CLASS(RuntimeAnimatorController, NamedObject, 93)

public:
    RuntimeAnimatorController(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode) {}
    ~RuntimeAnimatorController() override = default;

    void CleanupBeforeDestroy() override;

    virtual const dezedaz::ControllerConstant* GetControllerConstant() = 0;
    virtual const ControllerAnimationSet* GetAnimationSetBindings() = 0;
    // Instance ids of the clips.
    virtual const std::vector<int32_t>& GetAnimationClips() = 0;
    virtual void GetUnusedOperation() {}
    virtual const std::vector<int32_t>& GetBehaviours() = 0;
    virtual const StateMachineBehaviourLookup* GetBehaviourLookup() = 0;
    virtual const std::vector<ClipOverride>& GetClipOverrides() = 0;

    MutualReferenceList& GetDependents() { return m_Dependents; }

protected:
    MutualReferenceList m_Dependents;
};
