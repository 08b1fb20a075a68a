#pragma once

// What the fuzz targets over engine objects share: the object model brought up as the player
// brings it up (without files or a device), the log kept quiet, and stored references turned into
// made-up instance IDs that name nothing live.

#include <cstdarg>
#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Core/MainThread.h"

namespace fuzz
{
inline int32_t MadeUpInstanceID(LocalSerializedObjectIdentifier pair)
{
    return int32_t(uint32_t(pair.pathID) * 2u + uint32_t(pair.fileID) * 100000u);
}

inline int QuietConsole(int, const char*, va_list)
{
    return 0;
}

inline void QuietLog()
{
    SetLogPreprocessCallback([](const std::string&, std::string&, std::string&, int, std::string&, int&, int, int) {});
}

inline void StartObjectModel()
{
    static PersistentManagerHooks hooks;
    SetCurrentThreadAsMainThread();
    QuietLog();
    SetConsoleLogCallback(&QuietConsole);
    RunInitCallbacks();
    RegisterAllClasses();
    InitializeManagerContext();
    CreateEngineMessageTables();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildEngineMessageTable();
    CheckedReadTransfer::RegisterPrimitiveConverters();
    hooks.localIdentifierToInstanceID = &MadeUpInstanceID;
    SetPersistentManagerHooks(&hooks);
}
}
