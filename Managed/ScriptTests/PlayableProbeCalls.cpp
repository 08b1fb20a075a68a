// The playable probe's internal calls: the director's frame-loop slots, a script playable's life
// through the released-playables queue, and a mixer and a layer mixer of clip playables over the
// animation set of "Walk" and "Hold" bound to "Walker", the mixer's result written through it.
#include <cstdio>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/Dezedaz/ValueArray.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Checks playables from native code and reports each result as a line, both in the shared list and
// on stdout. PrintSlots lists the frame-loop slots that are filled. Step acts on the first two
// updates: the first queues the script playable's native node for destruction, the second prints
// the live counts and runs BuildAndWrite. That function binds two clips to a hierarchy through a
// ProbeGraph, evaluates a mixer, writes its values to the transforms and then evaluates a layer
// mixer over the same state.
void PlayableProbeLine(const std::string& line)
{
    ProbeLines().push_back(line);
    std::printf("probe: %s\n", line.c_str());
    std::fflush(stdout);
}

// Compares names by content and returns the first clip that matches, or null when none does.
AnimationClip* PlayableProbeClip(const char* name)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(AnimationClip::kClassID, objects, true);
    for (Object* object : objects)
        if (std::string(static_cast<AnimationClip*>(object)->GetName()) == name)
            return static_cast<AnimationClip*>(object);
    return nullptr;
}

// Live count taken in update 1 and kept until update 2, where it is printed beside the new count.
size_t s_ScriptPlayablesBefore = 0;

void PlayableProbe_PrintSlots()
{
    // The director exists once the first playable does; the slots are the frame loop's.
    DirectorManager::Get();
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    std::string line = "PlayableProbe director slots";
    // Both ends are included, and empty slots are skipped: with just 23 and 25 filled the line
    // ends in " 23 25".
    for (int slot = 23; slot <= 31; ++slot)
        if (hooks.hooks[slot] != nullptr)
            line += FormatString(" %d", slot);
    PlayableProbeLine(line);
}

// Owns what one evaluation needs: the bindings, the bound hierarchy, the default values, the node
// state and the playables. The destructor frees them all, so a local instance cleans up when its
// scope ends. The raw pointers have one owner, so an instance must not be copied.
struct ProbeGraph
{
    // Declared first, so it is destroyed last; the destructor body still needs it to free the
    // members below.
    dezedaz::memory::DezedazAllocator allocator{kMemAnimation};
    AnimationSetBindings* set = nullptr;
    AnimatorBoundSet* bound = nullptr;
    dezedaz::ValueArray* defaults = nullptr;
    dezedaz::AnimationNodeState* state = nullptr;
    AnimationEvaluationConstant constant;
    std::vector<AnimationPlayable*> playables;

    template<class T>
    T* Make()
    {
        T* p = PALVO_NEW(T, kMemAnimation);
        // Being in this list is what gets a playable deleted by the destructor, so the caller must
        // not delete it.
        playables.push_back(p);
        return p;
    }
    AnimationClipPlayable* Clip(AnimationClip* clip)
    {
        AnimationClipPlayable* p = Make<AnimationClipPlayable>();
        p->SetClip(clip);
        // The clip is given a fixed time, so the value does not depend on how long the frames
        // took.
        p->SetTime(0.5);
        p->SetPlayState(0);
        return p;
    }
    // Body's x after one evaluation of the tree.
    float Evaluate(AnimationPlayable& root)
    {
        const AnimationEvaluationInput input;
        // The order matters: the tree is bound to the constant first, then prepared, and the
        // output is cleared before the root writes into it. Without the clearing, the second
        // evaluation would start from the values the first left in the shared state.
        BindTree(root, constant);
        root.PrepareEvaluation(constant, nullptr);
        ClearOutput(constant, input, *state);
        root.Evaluate(constant, input, *state);
        FinishOutput(constant, input, *state);
        // With no positions in the layout there is no first element to read, so the result is 0.
        return state->genericValues->m_PositionCount > 0 ? state->genericValues->m_PositionValues[0].x : 0.0f;
    }
    ~ProbeGraph()
    {
        // Goes from the newest playable to the oldest. Clips are made after the mixer they feed,
        // so they are released, detached and deleted before it. All playables go before the state
        // and the bindings are destroyed.
        for (auto it = playables.rbegin(); it != playables.rend(); ++it)
        {
            (*it)->Release();
            Playable::Detach(*it);
            PALVO_DELETE(*it, kMemAnimation);
        }
        // From here on, things are freed in the reverse of the order in which BuildAndWrite
        // creates them: state, defaults, bound set, then the set itself. The null tests cover a
        // graph that was only partly filled.
        if (state != nullptr)
            dezedaz::DestroyAnimationNodeState(state, allocator);
        if (defaults != nullptr)
            dezedaz::DestroyValueArray(defaults, allocator);
        if (bound != nullptr)
            DestroyAnimatorBoundSet(bound, allocator);
        if (set != nullptr)
            DestroyAnimationSetBindings(set, allocator);
    }
};

void BuildAndWrite()
{
    Palvo::GameObject* walker = Palvo::FindActiveGameObject("Walker");
    AnimationClip* clips[2] = {PlayableProbeClip("Walk"), PlayableProbeClip("Hold")};
    // Tested before the graph is made, so a missing object or clip costs one line and leaves
    // nothing to free.
    if (walker == nullptr || clips[0] == nullptr || clips[1] == nullptr)
    {
        PlayableProbeLine("PlayableProbe: no walker or clips");
        return;
    }
    Transform& root = *static_cast<Transform*>(walker->FindTransform());
    ProbeGraph graph;
    graph.set = CreateAnimationSetBindings(clips, 2, graph.allocator);
    const dezedaz::AvatarConstant avatar;
    graph.bound = BindAnimationSetToHierarchy(*graph.set, root, avatar, nullptr, true, graph.allocator);
    AnimationEvaluationConstant& constant = graph.constant;
    // The layout has to be set before the default array and the node state are created, as both
    // are built from it.
    constant.valueArrayConstant = graph.set->clipSet->valueLayout;
    // The hierarchy's values as bound are the defaults.
    graph.defaults = dezedaz::CreateValueArray(constant.valueArrayConstant, graph.allocator);
    dezedaz::CopyValueArray(*graph.bound->values->values, *graph.defaults);
    constant.defaultValues = graph.defaults;
    constant.clipBindings = graph.set->clipSet->clipEntries;
    constant.clipBindingCount = static_cast<int32_t>(graph.set->clipSet->clipCount);
    constant.integerStride = graph.set->clipSet->integerStride;
    constant.gravityWeightIndex = graph.set->clipSet->gravityWeightIndex;
    // Made last, once the constant has its layout, defaults, clip entries and indices.
    graph.state = CreateNodeStateFor(constant, graph.allocator);

    AnimationMixerPlayable* mixer = graph.Make<AnimationMixerPlayable>();
    ConnectAnimation(graph.Clip(clips[0]), mixer, -1, -1);
    ConnectAnimation(graph.Clip(clips[1]), mixer, -1, -1);
    // Input 0 is Walk and input 1 is Hold, following the order of the two connections; the weights
    // add up to 1.
    Playable::SetInputWeight(mixer, 0, 0.75f);
    Playable::SetInputWeight(mixer, 1, 0.25f);
    const float mixed = graph.Evaluate(*mixer);
    PlayableProbeLine(FormatString("PlayableProbe mixer Walk 0.75 Hold 0.25 at 0.5 s: x %g", static_cast<double>(mixed)));
    // Must come before the layer evaluation below, which overwrites the values in the same state.
    // The transforms therefore receive the mixer's result, while the layered one is just printed.
    WriteBoundTransforms(*graph.bound, *graph.state->genericValues, nullptr);
    Transform::FlushChangeFlags(root);

    AnimationLayerMixerPlayable* layers = graph.Make<AnimationLayerMixerPlayable>();
    // The clips are connected the other way round here: Hold is the base at index 0 and Walk is
    // layer 1. The additive flag and the weight of 0.5 below, both at index 1, therefore apply to
    // Walk.
    ConnectAnimation(graph.Clip(clips[1]), layers, -1, -1);
    ConnectAnimation(graph.Clip(clips[0]), layers, -1, -1);
    layers->GetLayerInfo(1)->additive = 1;
    Playable::SetInputWeight(layers, 1, 0.5f);
    const float layered = graph.Evaluate(*layers);
    PlayableProbeLine(FormatString("PlayableProbe layers Hold then Walk additive 0.5 at 0.5 s: x %g", static_cast<double>(layered)));
}

// Update 1 releases the script playable; update 2 reports, the release having gone through a phase.
void PlayableProbe_Step(int32_t update, PalvoEngine_Experimental_Director_Playable* tick)
{
    DirectorManager& director = DirectorManager::Get();
    if (update == 1)
    {
        // Read before the node is queued, so that the count still includes it.
        s_ScriptPlayablesBefore = director.GetLivePlayableCount();
        // Takes the native pointer and leaves zero in the managed object in one atomic step, so a
        // later exchange on that field gets null and cannot queue the same node twice. A null
        // managed object, or one whose pointer is already zero, queues nothing.
        Playable* node = tick != nullptr ? reinterpret_cast<Playable*>(__atomic_exchange_n(&tick->m_Ptr, 0, __ATOMIC_ACQ_REL)) : nullptr;
        if (node != nullptr)
            DirectorManager::DestroyPlayableLater(node);
    }
    else if (update == 2)
    {
        PlayableProbeLine(FormatString("PlayableProbe script playables %zu, after release %zu", s_ScriptPlayablesBefore,
                                       director.GetLivePlayableCount()));
        BuildAndWrite();
    }
}

void RegisterPlayableProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.PlayableProbe::PrintSlots", ScriptTests_PlayableProbe_PrintSlots, &PlayableProbe_PrintSlots);
    ScriptingAddInternalCall("ScriptTests.PlayableProbe::Step", ScriptTests_PlayableProbe_Step, &PlayableProbe_Step);
}

EngineCallRegistrar s_PlayableProbeCalls(&RegisterPlayableProbeCalls);
}  // namespace
