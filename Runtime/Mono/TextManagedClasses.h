#pragma once
// The managed classes the text and canvas code makes arrays of, and the font's rebuilt notice; a
// missing entry is null.
#include "Runtime/Mono/ScriptingApi.h"

struct TextManagedClasses
{
    ScriptingClass* characterInfo = nullptr;
    ScriptingClass* textGenerator = nullptr;
    ScriptingClass* uiCharInfo = nullptr;
    ScriptingClass* uiLineInfo = nullptr;
    ScriptingClass* uiVertex = nullptr;
    const ScriptingMethod* invokeTextureRebuilt = nullptr;

    // Filled on first use and again after the script host dropped its cached classes.
    static const TextManagedClasses& Get();
};
