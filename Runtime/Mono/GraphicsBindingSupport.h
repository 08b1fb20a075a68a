#pragma once
// What the mesh, immediate-drawing and texture calls share: their logged errors and the arrays of
// engine value types they make and read.
#include <cstdint>
#include <string>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"

// A binding's error: no file, the binding's own line, mode 1.
inline void LogBindingError(const std::string& message, int line)
{
    LogDebugMessage(message.c_str(), 0, "", line, kLogError, 0, 0);
}

// An engine value type's class (Vector2, Vector3, Vector4, Color, Color32).
inline ScriptingClass* EngineValueClass(const char* name)
{
    return GetCommonScriptingClasses().Class("PalvoEngine", name);
}

template<class T>
ScriptingArray* NewValueArray(ScriptingClass* klass, uint32_t count)
{
    return ScriptingArrayNew(klass, static_cast<int32_t>(sizeof(T)), static_cast<int32_t>(count));
}

// The first element of an array of T.
template<class T>
T* ValueArrayElements(ScriptingArray* array)
{
    return static_cast<T*>(ScriptingArrayElementAddress(array, 0, static_cast<int32_t>(sizeof(T))));
}
