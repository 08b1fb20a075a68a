#pragma once
// The product set's scripting runtime and a script manager over the engine and script-test
// assemblies, as the player loads them; a benchmark cannot run without them.
#include <cstdlib>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Core/MainThread.h"

namespace BenchStartup
{
inline void StartScriptManager()
{
    const char* argv[] = {""};
    if (!InitializeScriptingRuntime(PALVO_PRODUCT_DATA, PALVO_PRODUCT_DATA, 1, argv))
        std::abort();
    auto* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->m_AssemblyNames = {"PalvoEngine.dll", "ScriptTests.dll"};
    SetManagerByIndex(kMonoManager, manager);
    manager->OnAfterLoad(0);
}

// The main thread with its own temporary allocator (as the player has it), the object model and
// the script manager, in that order.
inline void StartScriptHost()
{
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    StartObjectModel();
    StartScriptManager();
}
}
