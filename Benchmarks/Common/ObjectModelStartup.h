#pragma once
// The object model brought up in the player's start-up order, once per benchmark process, and the
// script manager of the product set over it.
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Core/MainThread.h"

namespace BenchStartup
{
// `registerClasses` registers the benchmark's own classes beside the build's.
inline void StartObjectModel(void (*registerClasses)() = nullptr)
{
    SetCurrentThreadAsMainThread();
    RunInitCallbacks();
    RegisterEngineClassList();
    if (registerClasses != nullptr)
        registerClasses();
    BuildClassRegistry();
    InitializeManagerContext();
    CreateEngineMessageTables();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildEngineMessageTable();
}
}
