#pragma once

#include "Runtime/Mono/ScriptingApi.h"

// The managed classes and methods the audio and video module calls by name, looked up on first
// request and kept until the script host clears its caches. Missing entries are null.
struct AudioScriptingClasses
{
    const ScriptingMethod* invokePCMReaderCallback = nullptr;
    const ScriptingMethod* invokePCMSetPositionCallback = nullptr;
    const ScriptingMethod* invokeOnAudioConfigurationChanged = nullptr;
    ScriptingClass* webCamDevice = nullptr;
};
const AudioScriptingClasses& GetAudioScriptingClasses();
// How often the record was built (a rebuild follows each clear).
int GetAudioScriptingClassBuildCount();

// The module's twelve internal calls, one registration each, and the hooks the audio module calls
// scripts through; the host takes the hooks back when it stops.
void RegisterAudioVideoBindings();
void UnregisterAudioVideoBindings();
