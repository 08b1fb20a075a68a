#pragma once
// The managed classes native animation code builds values of (events, state and clip
// information, bones), looked up once and again after the script host dropped its caches.
#include "Runtime/Hooks/ScriptingTypes.h"

struct AnimationManagedClasses
{
    ScriptingClass* animationEvent = nullptr;
    ScriptingClass* animationState = nullptr;
    ScriptingClass* animator = nullptr;
    ScriptingClass* animatorClipInfo = nullptr;
    ScriptingClass* animatorStateInfo = nullptr;
    ScriptingClass* animatorTransitionInfo = nullptr;
    ScriptingClass* animatorControllerPlayable = nullptr;
    ScriptingClass* humanBone = nullptr;
    ScriptingClass* skeletonBone = nullptr;
};

// Filled on first use (required classes that are missing are reported and stay null).
const AnimationManagedClasses& GetAnimationManagedClasses();
