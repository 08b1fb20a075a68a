#pragma once
// What the director needs of the script host, filled by the host at its start-up (the director
// sits below it). Null members, or no hooks at all, mean no script callbacks.
#include <cstdint>

#include "Runtime/Director/Playable.h"

struct DirectorScriptingHooks
{
    ScriptingClass* (*classOf)(ScriptingObject* object);
    ScriptingClass* (*parentOf)(ScriptingClass* klass);
    bool (*isGenericDefinition)(ScriptingClass* klass);
    // The managed Playable class, where method searches stop.
    ScriptingClass* (*playableClass)();
    // A method of exactly this name declared by the class itself, any parameter count.
    const ScriptingMethod* (*findOwnMethod)(ScriptingClass* klass, const char* name);
    // Managed exceptions are logged by the host and go no further.
    void (*invokePrepareFrame)(const ScriptingMethod* method, ScriptingObject* target, const ManagedFrameInfo& info);
    void (*invokeProcessFrame)(const ScriptingMethod* method, ScriptingObject* target, const ManagedFrameInfo& info,
                               ScriptingObject* playerData);
    void (*invokeOnSetTime)(const ScriptingMethod* method, ScriptingObject* target, float time);
    void (*invokeOnSetPlayState)(const ScriptingMethod* method, ScriptingObject* target, int32_t state);
    // Clears the managed object's native-pointer field.
    void (*clearNativePointer)(ScriptingObject* object);
};

void SetDirectorScriptingHooks(const DirectorScriptingHooks* hooks);
const DirectorScriptingHooks* GetDirectorScriptingHooks();
