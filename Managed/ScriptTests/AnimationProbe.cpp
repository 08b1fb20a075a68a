// Hand-written translated code of the legacy animation probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Passes component messages, animation events and state callbacks on to static recording calls,
// which hold the output logic. Constructors only chain to their base class. A handler adds a name
// literal and forwards its argument, so the first word of a recorded line tells which handler ran.
// The recorders of the event target also serve the second component and the routine, which keeps
// the lines in one format. The only state kept here is the update counter of the probe.
void ScriptTests_AnimationProbe__ctor(ScriptTests_AnimationProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// PrintStart(this);
void ScriptTests_AnimationProbe_Start(ScriptTests_AnimationProbe* __this, const KovraMethodInfo*)
{
    // The probe passes itself because the receiving side finds the game object, and from it the
    // animation, through this managed instance.
    ScriptTests_AnimationProbe_PrintStart(__this, MethodOf(kovra::ids::kMethod_ScriptTests_AnimationProbe_PrintStart));
}

// if (++updates == 50) PrintFrame(this, updates);
void ScriptTests_AnimationProbe_Update(ScriptTests_AnimationProbe* __this, const KovraMethodInfo*)
{
    // The new count is stored before it is tested and passed on, so the call that takes it from 49
    // to 50 is the one that prints, and it prints frame 50.
    __this->updates = __this->updates + 1;
    // Equality rather than a lower bound makes this a single report: at 51 the test fails again.
    if (__this->updates == 50)
        ScriptTests_AnimationProbe_PrintFrame(__this, __this->updates, MethodOf(kovra::ids::kMethod_ScriptTests_AnimationProbe_PrintFrame));
}

// PrintHit(animationEvent);
void ScriptTests_AnimationProbe_Hit(ScriptTests_AnimationProbe*, PalvoEngine_AnimationEvent* animationEvent, const KovraMethodInfo*)
{
    // No instance goes along, since all that is printed comes from the event. A null event may be
    // forwarded: PrintHit tests for it and prints a line of its own.
    ScriptTests_AnimationProbe_PrintHit(animationEvent, MethodOf(kovra::ids::kMethod_ScriptTests_AnimationProbe_PrintHit));
}

void ScriptTests_AnimationEventTarget__ctor(ScriptTests_AnimationEventTarget* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// RecordText("Plain", "");
void ScriptTests_AnimationEventTarget_Plain(ScriptTests_AnimationEventTarget*, const KovraMethodInfo*)
{
    // A handler without a parameter still uses the two-string recorder, so a second literal takes
    // the argument's place. Passing nullptr instead would be recorded as the word null.
    ScriptTests_AnimationEventTarget_RecordText(As<System_String>(Literal(kovra::ids::kLiteral_AnimationEventPlain)),
                                                As<System_String>(Literal(kovra::ids::kLiteral_AnimationEventEmpty)),
                                                MethodOf(kovra::ids::kMethod_ScriptTests_AnimationEventTarget_RecordText));
}

// RecordInt("TakesInt", value);
void ScriptTests_AnimationEventTarget_TakesInt(ScriptTests_AnimationEventTarget*, int32_t value, const KovraMethodInfo*)
{
    // The number travels unboxed and is written in decimal, so a value of 7 ends the recorded line
    // with 7.
    ScriptTests_AnimationEventTarget_RecordInt(As<System_String>(Literal(kovra::ids::kLiteral_AnimationEventTakesInt)), value,
                                               MethodOf(kovra::ids::kMethod_ScriptTests_AnimationEventTarget_RecordInt));
}

// RecordFloat("TakesFloat", value);
void ScriptTests_AnimationEventTarget_TakesFloat(ScriptTests_AnimationEventTarget*, float value, const KovraMethodInfo*)
{
    // The value stays a float up to the recorder, which widens it for %g: 0.5 is written as 0.5,
    // without trailing zeros.
    ScriptTests_AnimationEventTarget_RecordFloat(As<System_String>(Literal(kovra::ids::kLiteral_AnimationEventTakesFloat)), value,
                                                 MethodOf(kovra::ids::kMethod_ScriptTests_AnimationEventTarget_RecordFloat));
}

// RecordText("TakesString", value);
void ScriptTests_AnimationEventTarget_TakesString(ScriptTests_AnimationEventTarget*, System_String* value, const KovraMethodInfo*)
{
    // The string is forwarded without a null check because the recorder writes a null string as
    // the word null.
    ScriptTests_AnimationEventTarget_RecordText(As<System_String>(Literal(kovra::ids::kLiteral_AnimationEventTakesString)), value,
                                                MethodOf(kovra::ids::kMethod_ScriptTests_AnimationEventTarget_RecordText));
}

// RecordInt("TakesMode", (int)mode);
void ScriptTests_AnimationEventTarget_TakesMode(ScriptTests_AnimationEventTarget*, int32_t mode, const KovraMethodInfo*)
{
    // The mode arrives as a plain int32, so it is recorded by number and not by name: a mode of 2
    // is written as 2.
    ScriptTests_AnimationEventTarget_RecordInt(As<System_String>(Literal(kovra::ids::kLiteral_AnimationEventTakesMode)), mode,
                                               MethodOf(kovra::ids::kMethod_ScriptTests_AnimationEventTarget_RecordInt));
}

// RecordObject("TakesTransform", target);
void ScriptTests_AnimationEventTarget_TakesTransform(ScriptTests_AnimationEventTarget*, PalvoEngine_Transform* target, const KovraMethodInfo*)
{
    // The recorder writes the transform's instance ID, or 0 for null, so a null target can be
    // passed straight on.
    ScriptTests_AnimationEventTarget_RecordObject(As<System_String>(Literal(kovra::ids::kLiteral_AnimationEventTakesTransform)), target,
                                                  MethodOf(kovra::ids::kMethod_ScriptTests_AnimationEventTarget_RecordObject));
}

// RecordEvent(animationEvent);
void ScriptTests_AnimationEventTarget_TakesEvent(ScriptTests_AnimationEventTarget*, PalvoEngine_AnimationEvent* animationEvent, const KovraMethodInfo*)
{
    // This handler gives no name literal: RecordEvent has the word TakesEvent in its own text, so
    // another caller would be recorded under that name too.
    ScriptTests_AnimationEventTarget_RecordEvent(animationEvent, MethodOf(kovra::ids::kMethod_ScriptTests_AnimationEventTarget_RecordEvent));
}

// RecordInt("TakesTwo", first);
void ScriptTests_AnimationEventTarget_TakesTwo(ScriptTests_AnimationEventTarget*, int32_t first, int32_t, const KovraMethodInfo*)
{
    // Only the first number is recorded. The second parameter is unnamed and dropped, so a call
    // with 3 and 9 leaves a line ending in 3.
    ScriptTests_AnimationEventTarget_RecordInt(As<System_String>(Literal(kovra::ids::kLiteral_AnimationEventTakesTwo)), first,
                                               MethodOf(kovra::ids::kMethod_ScriptTests_AnimationEventTarget_RecordInt));
}

// return new AnimationEventRoutine();
KovraObject* ScriptTests_AnimationEventTarget_Routine(ScriptTests_AnimationEventTarget*, const KovraMethodInfo*)
{
    // Allocation and construction are separate steps: the object comes from its type ID here and
    // its constructor is called explicitly next, before anyone else sees it.
    auto* routine = As<ScriptTests_AnimationEventRoutine>(NewObject(kovra::ids::kType_ScriptTests_AnimationEventRoutine));
    ScriptTests_AnimationEventRoutine__ctor(routine, MethodOf(kovra::ids::kMethod_ScriptTests_AnimationEventRoutine__ctor));
    // Nothing is recorded yet. The line for the routine appears when the receiver calls MoveNext,
    // so its presence shows that the returned object was really driven.
    return routine;
}

void ScriptTests_AnimationEventSecond__ctor(ScriptTests_AnimationEventSecond* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// AnimationEventTarget.RecordText("Second", "");
void ScriptTests_AnimationEventSecond_Plain(ScriptTests_AnimationEventSecond*, const KovraMethodInfo*)
{
    // This handler has the same method name as the one on the event target but another first
    // literal, so the lines show which of the two components was called.
    ScriptTests_AnimationEventTarget_RecordText(As<System_String>(Literal(kovra::ids::kLiteral_AnimationEventSecond)),
                                                As<System_String>(Literal(kovra::ids::kLiteral_AnimationEventEmpty)),
                                                MethodOf(kovra::ids::kMethod_ScriptTests_AnimationEventTarget_RecordText));
}

void ScriptTests_AnimationEventRoutine__ctor(ScriptTests_AnimationEventRoutine* __this, const KovraMethodInfo*)
{
    // The routine chains to the plain object constructor and not to the component one, so it
    // belongs to no game object.
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// AnimationEventTarget.RecordText("RoutineStep", ""); return false;
bool ScriptTests_AnimationEventRoutine_MoveNext(ScriptTests_AnimationEventRoutine*, const KovraMethodInfo*)
{
    // No position is kept between calls, so each call to MoveNext records the step again.
    ScriptTests_AnimationEventTarget_RecordText(As<System_String>(Literal(kovra::ids::kLiteral_AnimationEventRoutineStep)),
                                                As<System_String>(Literal(kovra::ids::kLiteral_AnimationEventEmpty)),
                                                MethodOf(kovra::ids::kMethod_ScriptTests_AnimationEventTarget_RecordText));
    // False on the first call ends the iteration: a caller that stops there leaves exactly one
    // record.
    return false;
}

// return null;
System_Object* ScriptTests_AnimationEventRoutine_get_Current(ScriptTests_AnimationEventRoutine*, const KovraMethodInfo*)
{
    // The routine yields no value, so there is nothing to hand out before, during or after its
    // step.
    return nullptr;
}

// Empty because the routine holds no position that would have to be rewound.
void ScriptTests_AnimationEventRoutine_Reset(ScriptTests_AnimationEventRoutine*, const KovraMethodInfo*) {}

void ScriptTests_StateEnterThree__ctor(ScriptTests_StateEnterThree* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// The form without a controller parameter. Its body is empty, so being called leaves no line; the
// signature is all that sets it apart from the form below.
void ScriptTests_StateEnterThree_OnStateEnter(ScriptTests_StateEnterThree*, PalvoEngine_Animator*, PalvoEngine_AnimatorStateInfo, int32_t,
                                              const KovraMethodInfo*)
{
}

void ScriptTests_StateEnterFour__ctor(ScriptTests_StateEnterFour* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// PrintFour(layerIndex, animator != null, controller != null);
void ScriptTests_StateEnterFour_OnStateEnter(ScriptTests_StateEnterFour*, PalvoEngine_Animator* animator, PalvoEngine_AnimatorStateInfo, int32_t layerIndex,
                                             PalvoEngine_AnimatorControllerPlayable* controller, const KovraMethodInfo*)
{
    // The two pointers are reduced to whether they are set, so the printing side has nothing to
    // dereference. With layer 0, an animator and no controller it receives 0, true, false.
    ScriptTests_StateEnterFour_PrintFour(layerIndex, animator != nullptr, controller != nullptr, MethodOf(kovra::ids::kMethod_ScriptTests_StateEnterFour_PrintFour));
}

void ScriptTests_StateEnterWrong__ctor(ScriptTests_StateEnterWrong* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// The second argument is an int32 here, where the other two OnStateEnter forms take an
// AnimatorStateInfo. The body is empty, so a call would leave no line.
void ScriptTests_StateEnterWrong_OnStateEnter(ScriptTests_StateEnterWrong*, PalvoEngine_Animator*, int32_t, int32_t, const KovraMethodInfo*) {}
