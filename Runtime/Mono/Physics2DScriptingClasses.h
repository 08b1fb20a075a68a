#pragma once

#include "Runtime/Hooks/ScriptingTypes.h"

// The managed classes whose objects the 2D physics makes, looked up in the engine assembly on first
// use and again after every domain reload; the optional ones are null when missing.
struct Physics2DScriptingClasses
{
    ScriptingClass* collision2D = nullptr;
    ScriptingClass* contactPoint2D = nullptr;
    ScriptingClass* raycastHit2D = nullptr;
};

const Physics2DScriptingClasses& Get2DManagedClassCache();

// The 2D physics calls and the managed collision converter, run from the engine's call list.
void RegisterPhysics2DBindings();
