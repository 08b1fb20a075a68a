#pragma once

// The script host's side of the legacy animation, installed with the scripting hooks.

#include "Runtime/Hooks/ScriptingTypes.h"

class AnimationState;

void InstallLegacyAnimationHooks();
void UninstallLegacyAnimationHooks();
// A state's script-visible object (made on first use) and the state behind such an object.
KovraObject* GetManagedAnimationState(AnimationState& state);
AnimationState* GetNativeAnimationState(KovraObject* managed);
// The animator's side (AnimatorScriptBindings.cpp): behaviour messages, behaviour instances and
// animation events.
void InstallAnimatorScriptHooks();
void UninstallAnimatorScriptHooks();
