#pragma once

#include "Runtime/Hooks/ScriptingTypes.h"

// The managed classes whose objects the 3D physics makes, looked up in the engine assembly on first
// use and again after every domain reload; the optional ones are null when missing.
struct PhysicsScriptingClasses
{
    ScriptingClass* clothSphereColliderPair = nullptr;
    ScriptingClass* collision = nullptr;
    ScriptingClass* contactPoint = nullptr;
    ScriptingClass* controllerColliderHit = nullptr;
    ScriptingClass* raycastHit = nullptr;
};

const PhysicsScriptingClasses& GetPhysicsScriptingClasses();

// The five registrations of the physics calls, run from the engine's call list.
void RegisterPhysicsBindings();
