// Hand-written translated code of the playable probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Drives a small playable from a behaviour's Start and Update. Start creates the playable, keeps
// it in the behaviour and has the slots printed; each Update then passes a running count and that
// same object to Step. The playable itself just counts its PrepareFrame calls.
void ScriptTests_TickPlayable__ctor(ScriptTests_TickPlayable* __this, const KovraMethodInfo*)
{
    PalvoEngine_Experimental_Director_Playable__ctor_0(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable__ctor_0));
}

// ticks = ticks + 1;
void ScriptTests_TickPlayable_PrepareFrame(ScriptTests_TickPlayable* __this, PalvoEngine_Experimental_Director_FrameData, const KovraMethodInfo*)
{
    __this->ticks = __this->ticks + 1;
}

void ScriptTests_PlayableProbe__ctor(ScriptTests_PlayableProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// tick = new TickPlayable();
// PrintSlots();
void ScriptTests_PlayableProbe_Start(ScriptTests_PlayableProbe* __this, const KovraMethodInfo*)
{
    // NewObject comes first and the constructor is then called on its result, as two separate
    // steps; the field is set after the constructor has run.
    auto* tick = As<ScriptTests_TickPlayable>(NewObject(kovra::ids::kType_ScriptTests_TickPlayable));
    ScriptTests_TickPlayable__ctor(tick, MethodOf(kovra::ids::kMethod_ScriptTests_TickPlayable__ctor));
    __this->tick = tick;
    ScriptTests_PlayableProbe_PrintSlots(MethodOf(kovra::ids::kMethod_ScriptTests_PlayableProbe_PrintSlots));
}

// updates = updates + 1;
// Step(updates, tick);
void ScriptTests_PlayableProbe_Update(ScriptTests_PlayableProbe* __this, const KovraMethodInfo*)
{
    // The count goes up before the call, so from a field of 0 the first Step receives 1.
    __this->updates = __this->updates + 1;
    ScriptTests_PlayableProbe_Step(__this->updates, __this->tick, MethodOf(kovra::ids::kMethod_ScriptTests_PlayableProbe_Step));
}
