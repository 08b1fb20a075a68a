// Hand-written translated code of the hum probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Finds an audio source on a child object at start and plays it once, on the 120th update. Update
// reads the hum field that Start fills, so Start has to run before the count gets there. After the
// play, PrintPlay puts the event on record through an internal call.
void ScriptTests_HumProbe__ctor(ScriptTests_HumProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// hum = transform.Find("Hum").GetComponent("AudioSource") as AudioSource;
void ScriptTests_HumProbe_Start(ScriptTests_HumProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_Transform* transform = PalvoEngine_Component_get_transform(NullCheck(__this), MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform));
    PalvoEngine_Transform* child = PalvoEngine_Transform_Find(NullCheck(transform), As<System_String>(Literal(kovra::ids::kLiteral_HumProbeHum)),
                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_Find));
    PalvoEngine_Component* component = PalvoEngine_Component_GetComponent_String(
        NullCheck(child), As<System_String>(Literal(kovra::ids::kLiteral_HumProbeAudioSource)), MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponent_String));
    // A component of another type leaves hum null instead of raising here; the NullCheck in Update
    // meets it only when the count reaches 120.
    __this->hum = AsInstance<PalvoEngine_AudioSource>(component, ClassOf(kovra::ids::kType_PalvoEngine_AudioSource));
}

// if (++updates == 120) { hum.Play(); PrintPlay(); }
void ScriptTests_HumProbe_Update(ScriptTests_HumProbe* __this, const KovraMethodInfo*)
{
    __this->updates = __this->updates + 1;
    // Tested for equality, so the play is not repeated: the count goes on to 121 and no longer
    // matches.
    if (__this->updates == 120)
    {
        PalvoEngine_AudioSource_Play_0(NullCheck(__this->hum), MethodOf(kovra::ids::kMethod_PalvoEngine_AudioSource_Play_0));
        ScriptTests_HumProbe_PrintPlay(MethodOf(kovra::ids::kMethod_ScriptTests_HumProbe_PrintPlay));
    }
}
