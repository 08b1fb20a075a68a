// The legacy animation probe's internal calls: its game object's animation states as the network
// provider reads them, and the event the clip fired.
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Receives the calls of the managed animation scripts and turns them into lines of text. For the
// probe, FirstState walks from the managed object to the animation on its game object and reads
// one state record, which the start and frame printers format. For the event target, the recorders
// write the handler's name followed by its argument. All lines end up in the shared ProbeLines
// list in call order. Each group has a registrar object that hands over the function binding its
// calls.
constexpr int32_t kAnimationClassID = 111;

// The line is kept in the list and also echoed to stdout, flushed at once so that it is visible
// even if the process ends abruptly afterwards.
void AnimationProbeLine(const std::string& text)
{
    ProbeLines().push_back(text);
    std::printf("probe: %s\n", text.c_str());
    std::fflush(stdout);
}

// The probe's Animation, its state count and first state's record; false without them.
bool FirstState(ScriptTests_AnimationProbe* probe, int& count, AnimationStateNetworkData& record)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    // The native object is looked up by instance ID. From here each step tests the one before, so
    // a null anywhere in the chain falls through to the single check below.
    Object* behaviour = probe != nullptr ? Object::IDToPointer(ScriptingObjectGetInstanceID(probe)) : nullptr;
    // static_cast checks nothing at run time, so the class test has to come first.
    Palvo::Component* component = behaviour != nullptr && behaviour->IsDerivedFrom<Palvo::Component>() ? static_cast<Palvo::Component*>(behaviour) : nullptr;
    Palvo::GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    Palvo::Component* animation = go != nullptr ? go->FindComponentOfClass(kAnimationClassID) : nullptr;
    if (provider == nullptr || animation == nullptr)
        return false;
    // The count is written even when the function then returns false, so callers use it only after
    // a true result.
    count = provider->GetNetworkStateCount(*animation);
    if (count < 1)
        return false;
    // The buffer is a single record, so the limit must stay 1. With three states the count says 3
    // while the record describes the first one.
    provider->GetNetworkStates(*animation, &record, 1);
    return true;
}

void AnimationProbe_PrintStart(ScriptTests_AnimationProbe* probe)
{
    int count = 0;
    // Starts zeroed, and is read only after FirstState has returned true.
    AnimationStateNetworkData record{};
    if (!FirstState(probe, count, record))
    {
        AnimationProbeLine("AnimationProbe start: no states");
        return;
    }
    AnimationProbeLine(FormatString("AnimationProbe start: states %d, enabled %d, weight %g", count, record.enabled, static_cast<double>(record.weight)));
}

void AnimationProbe_PrintFrame(ScriptTests_AnimationProbe* probe, int32_t frame)
{
    int count = 0;
    AnimationStateNetworkData record{};
    // The state is looked up afresh for each print, so an animation that is gone by this frame
    // gives the "no states" line instead of stale values.
    if (!FirstState(probe, count, record))
    {
        AnimationProbeLine(FormatString("AnimationProbe frame %d: no states", frame));
        return;
    }
    AnimationProbeLine(FormatString("AnimationProbe frame %d: enabled %d, weight %g, time %g", frame, record.enabled, static_cast<double>(record.weight),
                                    static_cast<double>(record.time)));
}

void AnimationProbe_PrintHit(PalvoEngine_AnimationEvent* event)
{
    if (event == nullptr)
    {
        AnimationProbeLine("AnimationProbe event Hit: no event");
        return;
    }
    // The converted text is held in a named string because the format call below uses its c_str
    // pointer. A null parameter prints as nothing here, whereas EventText writes the word null.
    const std::string text = event->m_StringParameter != nullptr ? ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(event->m_StringParameter)) : "";
    // Legacy is True for a source of exactly 1 and False for any other value. The state sender is
    // only tested for presence, never read.
    AnimationProbeLine(FormatString("AnimationProbe event Hit: int %d, float %g, string %s, legacy %s, state %s", event->m_IntParameter,
                                    static_cast<double>(event->m_FloatParameter), text.c_str(), event->m_Source == 1 ? "True" : "False",
                                    event->m_StateSender != nullptr ? "True" : "False"));
}

void RegisterAnimationProbeCalls()
{
    // Each entry ties together the managed name, the translated function that scripts call and the
    // native function that does the work. The parameters of the last two must agree.
    ScriptingAddInternalCall("ScriptTests.AnimationProbe::PrintStart", ScriptTests_AnimationProbe_PrintStart, &AnimationProbe_PrintStart);
    ScriptingAddInternalCall("ScriptTests.AnimationProbe::PrintFrame", ScriptTests_AnimationProbe_PrintFrame, &AnimationProbe_PrintFrame);
    ScriptingAddInternalCall("ScriptTests.AnimationProbe::PrintHit", ScriptTests_AnimationProbe_PrintHit, &AnimationProbe_PrintHit);
}

EngineCallRegistrar s_AnimationProbeCalls(&RegisterAnimationProbeCalls);
}  // namespace

namespace
{
// What the event handlers were given, one probe line each: "AnimationEvent <what> <argument>".
std::string EventText(System_String* text) { return text != nullptr ? ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(text)) : "null"; }

// Unlike AnimationProbeLine, the recorders only add to the list and echo nothing to stdout.
void AnimationEventTarget_RecordText(System_String* what, System_String* text)
{
    ProbeLines().push_back("AnimationEvent " + EventText(what) + " " + EventText(text));
}

void AnimationEventTarget_RecordInt(System_String* what, int32_t value)
{
    ProbeLines().push_back(FormatString("AnimationEvent %s %d", EventText(what).c_str(), value));
}

void AnimationEventTarget_RecordFloat(System_String* what, float value)
{
    ProbeLines().push_back(FormatString("AnimationEvent %s %g", EventText(what).c_str(), static_cast<double>(value)));
}

void AnimationEventTarget_RecordObject(System_String* what, PalvoEngine_Object* value)
{
    // An instance ID identifies the object without reading its name; 0 stands for a null
    // reference.
    ProbeLines().push_back(FormatString("AnimationEvent %s %d", EventText(what).c_str(), value != nullptr ? ScriptingObjectGetInstanceID(value) : 0));
}

// "AnimationEvent TakesEvent <address> source <n> state <True|False> int <i> string <s> time <t>".
void AnimationEventTarget_RecordEvent(PalvoEngine_AnimationEvent* event)
{
    if (event == nullptr)
    {
        ProbeLines().push_back("AnimationEvent TakesEvent null");
        return;
    }
    // The address shows whether two handlers were given the same event object, but it can differ
    // between runs, so comparisons of the text must allow for it. The temporary string from
    // EventText lives until the whole call has finished, which keeps its c_str valid.
    ProbeLines().push_back(FormatString("AnimationEvent TakesEvent %p source %d state %s int %d string %s time %g", static_cast<void*>(event),
                                        event->m_Source, event->m_StateSender != nullptr ? "True" : "False", event->m_IntParameter,
                                        EventText(event->m_StringParameter).c_str(), static_cast<double>(event->m_Time)));
}

void RegisterAnimationEventTargetCalls()
{
    ScriptingAddInternalCall("ScriptTests.AnimationEventTarget::RecordText", ScriptTests_AnimationEventTarget_RecordText, &AnimationEventTarget_RecordText);
    ScriptingAddInternalCall("ScriptTests.AnimationEventTarget::RecordInt", ScriptTests_AnimationEventTarget_RecordInt, &AnimationEventTarget_RecordInt);
    ScriptingAddInternalCall("ScriptTests.AnimationEventTarget::RecordFloat", ScriptTests_AnimationEventTarget_RecordFloat, &AnimationEventTarget_RecordFloat);
    // RecordObject takes the base object type, which is why the transform handler can use it.
    ScriptingAddInternalCall("ScriptTests.AnimationEventTarget::RecordObject", ScriptTests_AnimationEventTarget_RecordObject,
                             &AnimationEventTarget_RecordObject);
    ScriptingAddInternalCall("ScriptTests.AnimationEventTarget::RecordEvent", ScriptTests_AnimationEventTarget_RecordEvent, &AnimationEventTarget_RecordEvent);
}

EngineCallRegistrar s_AnimationEventTargetCalls(&RegisterAnimationEventTargetCalls);
}  // namespace
