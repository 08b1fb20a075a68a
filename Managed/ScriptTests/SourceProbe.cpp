// Hand-written translated code of the source probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

void ScriptTests_SourceProbe__ctor(ScriptTests_SourceProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// return transform.Find(name).GetComponent("AudioSource") as AudioSource;
PalvoEngine_AudioSource* ScriptTests_SourceProbe_FindSource(ScriptTests_SourceProbe* __this, System_String* name, const KovraMethodInfo*)
{
    // Each receiver is null-checked just before it is used, so a missing child is caught at the
    // GetComponent call below and not later inside it.
    PalvoEngine_Transform* transform = PalvoEngine_Component_get_transform(NullCheck(__this), MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform));
    PalvoEngine_Transform* child = PalvoEngine_Transform_Find(NullCheck(transform), name, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_Find));
    PalvoEngine_Component* component = PalvoEngine_Component_GetComponent_String(
        NullCheck(child), As<System_String>(Literal(kovra::ids::kLiteral_SourceProbeAudioSource)), MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponent_String));
    // This is a checked cast, unlike the plain As used for the literal: a component of another
    // class gives null instead of a wrongly typed pointer.
    return AsInstance<PalvoEngine_AudioSource>(component, ClassOf(kovra::ids::kType_PalvoEngine_AudioSource));
}

// speaker = FindSource("Speaker"); beeper = FindSource("Beeper");
void ScriptTests_SourceProbe_Start(ScriptTests_SourceProbe* __this, const KovraMethodInfo*)
{
    // The method info is fetched once and passed to both lookups, which differ just in the child's
    // name.
    const KovraMethodInfo* find = MethodOf(kovra::ids::kMethod_ScriptTests_SourceProbe_FindSource);
    // The found sources are kept in fields, so Update does not search for them again. Start has to
    // run before the thirtieth update.
    __this->speaker = ScriptTests_SourceProbe_FindSource(__this, As<System_String>(Literal(kovra::ids::kLiteral_SourceProbeSpeaker)), find);
    __this->beeper = ScriptTests_SourceProbe_FindSource(__this, As<System_String>(Literal(kovra::ids::kLiteral_SourceProbeBeeper)), find);
}

// if (++updates == 30) { speaker.Play(); PrintPlay(false, 0); }
// else if (updates == 60) { beeper.Play(44100); PrintPlay(true, 44100); }
void ScriptTests_SourceProbe_Update(ScriptTests_SourceProbe* __this, const KovraMethodInfo*)
{
    // The count goes up before the tests, so the first update sees 1. The tests are for equality,
    // so each source is started on one update and not on all the later ones.
    __this->updates = __this->updates + 1;
    const KovraMethodInfo* print = MethodOf(kovra::ids::kMethod_ScriptTests_SourceProbe_PrintPlay);
    if (__this->updates == 30)
    {
        // The source is checked here, not in Start, so a source that was not found shows up at
        // update 30 or 60. The line is printed after Play has returned.
        PalvoEngine_AudioSource_Play_0(NullCheck(__this->speaker), MethodOf(kovra::ids::kMethod_PalvoEngine_AudioSource_Play_0));
        ScriptTests_SourceProbe_PrintPlay(false, 0, print);
    }
    else if (__this->updates == 60)
    {
        // The same delay is passed to Play and to the print call; change both together, or the
        // line will no longer tell what was played.
        PalvoEngine_AudioSource_Play_UInt64(NullCheck(__this->beeper), 44100, MethodOf(kovra::ids::kMethod_PalvoEngine_AudioSource_Play_UInt64));
        ScriptTests_SourceProbe_PrintPlay(true, 44100, print);
    }
}
