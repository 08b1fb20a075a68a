#pragma once
// Controllers built in memory for tests and probes: no controller asset class exists, so a
// description (parameters, state machines of single-clip states, layers) becomes the runtime's
// controller constant in an arena the caller keeps.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Dezedaz/Controller.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"

class AnimationClip;

namespace test_controller
{
struct Parameter
{
    Parameter(std::string n, uint32_t t, float v = 0.0f) : name(std::move(n)), type(t), value(v) {}
    std::string name;
    uint32_t type;  // dezedaz::ValueType: float, int, bool or trigger
    float value = 0.0f;
};

struct Condition
{
    Condition(uint32_t t, std::string p, float v = 0.0f) : test(t), parameter(std::move(p)), threshold(v) {}
    uint32_t test;  // dezedaz::ConditionTest
    std::string parameter;
    float threshold = 0.0f;  // read as an int for equals and not equal
};

struct Transition
{
    uint32_t target = 0;  // a state index, or kSubMachineNodeCodeBase + a node
    std::vector<Condition> conditions;
    float duration = 0.0f;
    float offset = 0.0f;
    bool hasExitTime = false;
    float exitTime = 0.0f;
    bool fixedDuration = false;
    uint32_t interruptBy = 0;
    bool onlyEarlier = false;
    bool allowSelf = false;
};

struct State
{
    State(std::string n = std::string(), int32_t c = -1) : name(std::move(n)), clip(c) {}
    std::string name;
    int32_t clip = -1;  // the one leaf's clip index; -1: no motion
    float speed = 1.0f;
    std::string speedParameter;
    bool leaveUnanimated = false;
    std::vector<Transition> transitions;
};

struct Branch
{
    Branch(uint32_t t = 0, std::vector<Condition> c = {}) : target(t), conditions(std::move(c)) {}
    uint32_t target = 0;
    std::vector<Condition> conditions;
};

struct SubMachineNode
{
    bool entry = true;
    std::string path;
    std::vector<Branch> branches;
};

struct Machine
{
    std::vector<State> states;
    std::vector<Transition> anyState;
    std::vector<SubMachineNode> nodes;
    uint32_t motionSets = 1;
};

struct Layer
{
    Layer(uint32_t m = 0, uint32_t slot = 0, float w = 0.0f) : machine(m), motionSlot(slot), weight(w) {}
    uint32_t machine = 0;
    uint32_t motionSlot = 0;
    float weight = 0.0f;
    uint32_t blendKind = dezedaz::kLayerOverride;
    bool ikPass = false;
    bool syncByWeight = false;
};

struct Description
{
    std::vector<Parameter> parameters;
    std::vector<Machine> machines;
    std::vector<Layer> layers;
};

uint32_t NameHash(const std::string& name);
// A state's ids: the name for the first two, "Base Layer.<name>" for the third and fourth.
uint32_t StateFullPathHash(const std::string& name);
dezedaz::ControllerConstant* BuildControllerConstant(const Description& description, dezedaz::memory::Allocator& arena);
}  // namespace test_controller

// A controller over a built constant: class 93, never stored or registered. The clips are bound
// together once; behaviours and the curve-driven parameters are set by whoever builds it.
class TestAnimatorController : public RuntimeAnimatorController
{
public:
    TestAnimatorController(int32_t memoryLabel, ObjectCreationMode mode);
    ~TestAnimatorController() override;
    // Created with a fresh instance id; the object model destroys it as any other object.
    static TestAnimatorController* Create(const test_controller::Description& description, const std::vector<AnimationClip*>& clips);

    const dezedaz::ControllerConstant* GetControllerConstant() override { return m_Constant; }
    const ControllerAnimationSet* GetAnimationSetBindings() override { return &m_Set; }
    const std::vector<int32_t>& GetAnimationClips() override { return m_Clips; }
    const std::vector<int32_t>& GetBehaviours() override { return m_Behaviours; }
    const StateMachineBehaviourLookup* GetBehaviourLookup() override { return &m_Lookup; }
    const std::vector<ClipOverride>& GetClipOverrides() override { return m_Overrides; }

    // The behaviour with this instance id on the state of that name in a layer.
    void AddStateBehaviour(const std::string& state, int32_t layer, int32_t behaviourID);
    void SetParameterCurve(const std::string& parameter, int32_t valuePosition);
    // A new constant (the old one stays valid until the controller goes): playables rebuild.
    void Rebuild(const test_controller::Description& description);
    // No constant at all.
    void DropConstant() { m_Constant = nullptr; }

private:
    dezedaz::memory::ChainedAllocator m_Arena{16384};
    dezedaz::memory::DezedazAllocator m_BindingAllocator;
    dezedaz::ControllerConstant* m_Constant = nullptr;
    ControllerAnimationSet m_Set;
    std::vector<int32_t> m_ParameterToCurve;
    std::vector<int32_t> m_Clips;
    std::vector<int32_t> m_Behaviours;
    StateMachineBehaviourLookup m_Lookup;
    std::vector<ClipOverride> m_Overrides;
};
