// Hand-written translated code of the audio probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

namespace
{
// Listens to the static audio configuration event from Awake until OnDestroy and passes each
// change on to PrintChange. Both ends read the delegate in the AudioSettings static field, combine
// it with or remove from it a handler, and store the result back.
PalvoEngine_AudioSettings_StaticFields* AudioSettingsStatics()
{
    return StaticFields<PalvoEngine_AudioSettings_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_AudioSettings));
}

// Builds a new delegate on each call, with a null target because the handler is static. Removal
// still works, since delegates compare by target and method and not by identity.
System_Delegate* Handler()
{
    return As<System_Delegate>(NewDelegate(kovra::ids::kType_PalvoEngine_AudioSettings_AudioConfigurationChangeHandler, nullptr,
                                           kovra::ids::kMethod_ScriptTests_AudioProbe_OnAudioConfigurationChanged));
}
}

void ScriptTests_AudioProbe__ctor(ScriptTests_AudioProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// AudioSettings.OnAudioConfigurationChanged += OnAudioConfigurationChanged;
void ScriptTests_AudioProbe_Awake(ScriptTests_AudioProbe*, const KovraMethodInfo*)
{
    auto* statics = AudioSettingsStatics();
    // Combine changes neither operand, so its result must be stored. With no earlier subscriber
    // the result is just this handler.
    System_Delegate* combined = System_Delegate_Combine(reinterpret_cast<System_Delegate*>(statics->OnAudioConfigurationChanged), Handler(),
                                                        MethodOf(kovra::ids::kMethod_System_Delegate_Combine));
    statics->OnAudioConfigurationChanged = reinterpret_cast<PalvoEngine_AudioSettings_AudioConfigurationChangeHandler*>(combined);
}

// AudioSettings.OnAudioConfigurationChanged -= OnAudioConfigurationChanged;
void ScriptTests_AudioProbe_OnDestroy(ScriptTests_AudioProbe*, const KovraMethodInfo*)
{
    auto* statics = AudioSettingsStatics();
    // Yields null when this was the last handler, which leaves the event empty.
    System_Delegate* left = System_Delegate_Remove(reinterpret_cast<System_Delegate*>(statics->OnAudioConfigurationChanged), Handler(),
                                                   MethodOf(kovra::ids::kMethod_System_Delegate_Remove));
    statics->OnAudioConfigurationChanged = reinterpret_cast<PalvoEngine_AudioSettings_AudioConfigurationChangeHandler*>(left);
}

void ScriptTests_AudioProbe_OnAudioConfigurationChanged(bool deviceWasChanged, const KovraMethodInfo*)
{
    ScriptTests_AudioProbe_PrintChange(deviceWasChanged, MethodOf(kovra::ids::kMethod_ScriptTests_AudioProbe_PrintChange));
}
