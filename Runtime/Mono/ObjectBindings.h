#pragma once
// The object model's internal calls and the pieces of them that other calls and tests share.
#include <cstdint>
#include <string>

#include "Runtime/Hooks/ScriptingTypes.h"

// The log entry of DebugLogHandler.Internal_Log: its file name, and the mode of each log type
// (unknown types log as assertions).
extern const char* const kDebugLogBindingsFile;
int DebugLogTypeToMode(int32_t logType);

// PalvoEngine.PalvoException with the message.
[[noreturn]] void ScriptingRaiseEngineException(const std::string& message);
// A tag name to its number: null raises System.NullReferenceException "Tag: tag name is null.", an
// unknown name PalvoEngine.PalvoException "Tag: <name> is not defined.".
int ScriptingStringToTag(ScriptingString* name);

// An instance ID of a live object, or of an object of a loaded file whose class is concrete.
bool DoesObjectWithInstanceIDExist(int32_t instanceID);
// The first resource registered under the path (backslashes read as slashes) whose object is of
// the class, or a GameObject carrying a component of that type; null when none is.
ScriptingObject* LoadResourceOfClass(std::string path, ScriptingClass* requested, ScriptingObject* systemType);

void RegisterObjectModelBindings();
