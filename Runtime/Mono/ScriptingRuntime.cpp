/*
 * Starts and shuts down the managed runtime and ties the engine's log to the scripts. Start-up
 * registers the internal calls, configures the runtime and sets s_Initialized from the result of
 * kovra_init; cleanup and the report depend on that flag. The log has two paths, both put in place
 * by InstallScriptingLogHook rather than by start-up: one hook fills in a message's managed stack
 * trace, the other passes log lines to the scripts' callback. Cleanup order matters: hooks and
 * caches go before kovra_shutdown, while most native objects that scripts held are freed after it.
 */
#include "Runtime/Mono/ScriptingRuntime.h"

#include <cstdio>
#include <vector>

#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ObjectBindings.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Core/MainThread.h"
#include "libkovra/vm/EmbeddingApi.h"

namespace
{
bool s_Initialized;
void ScriptingLogStackTraceHook(const std::string&, std::string& strippedStackTrace, std::string& fullStackTrace, int, std::string& file,
                                int& line, int mode, int)
{
    // Extraction runs managed code, so it needs the main thread and a thread the runtime knows. On
    // these early returns both trace strings keep what the caller put in them.
    if (!CurrentThreadIsMainThread() || ScriptingGetCurrentThread() == nullptr || (mode & 0x40000) != 0)
        return;
    ScriptingClass* utility = FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "StackTraceUtility");
    const ScriptingMethod* extract = utility != nullptr ? ScriptingFindMethodWithFlags(utility, "ExtractStackTrace", 0, 0) : nullptr;
    if (extract == nullptr)
        return;
    KovraObject* exception = nullptr;
    ScriptingArguments none;
    // Invoked directly with its own exception slot: ScriptingInvocation logs an exception by
    // default, and that entry could lead back into this hook.
    KovraObject* result = ScriptingMethodInvoke(extract, nullptr, none, &exception);
    if (exception != nullptr)
    {
        ConsolePrintf("Failed to extract kovra stacktrace from Log message\n");
        return;
    }
    fullStackTrace = ScriptingStringToUtf8(reinterpret_cast<KovraString*>(result));
    if (fullStackTrace.empty())
        return;
    if ((mode & 0x4000) == 0)
    {
        char suffix[64];
        std::snprintf(suffix, sizeof(suffix), " line %d]", line);
        fullStackTrace += "\n[";
        fullStackTrace += file;
        fullStackTrace += suffix;
    }
    PostprocessManagedStackTrace(fullStackTrace, strippedStackTrace);
}
}

// The engine's by-name deliveries (displays, ads) through the runtime while it runs.
void InstallPlatformEventScripting();
void UninstallPlatformEventScripting();

bool InitializeScriptingRuntime(const std::string& configDirectory, const std::string& dataDirectory, int argc, const char* argv[])
{
    // Comes before kovra_init, so the calls are in place before any managed code can run. The
    // registrations are made even when the runtime then refuses to start.
    RegisterEngineCallList();
    kovra_configure_arguments(argc, argv, nullptr);
    kovra_configure_config_directory(configDirectory.c_str());
    kovra_configure_data_directory(dataDirectory.c_str());
    // The runtime may refuse its metadata file: reported, not ignored.
    s_Initialized = kovra_init("KOVRA Root Domain") != 0;
    // These hooks are taken out again by CleanupScriptingRuntime under the same flag, so a failed
    // start leaves nothing to undo.
    if (s_Initialized)
    {
        InstallScriptingHooks();
        InstallPlatformEventScripting();
    }
    return s_Initialized;
}

namespace
{
std::vector<EngineCallRegistration>& EngineCallRegistrations()
{
    // A function-local static is built on first use, so registrars that are static objects in
    // other source files can add to it whatever the order of static initialisation.
    static std::vector<EngineCallRegistration> registrations;
    return registrations;
}
}

EngineCallRegistrar::EngineCallRegistrar(EngineCallRegistration registration)
{
    // Only stored here. The function runs at the next RegisterEngineCallList, so a registrar must
    // be constructed before InitializeScriptingRuntime to have its calls ready at start-up.
    EngineCallRegistrations().push_back(registration);
}

void RegisterSceneLoadingBindings();
void RegisterApplicationBindings();
void RegisterAudioVideoBindings();
void UnregisterAudioVideoBindings();
void RegisterCameraBindings();
void RegisterDirectorBindings();
// The director's nodes still held by scripts, with their handles, before the runtime goes.
void ReleasePlayablesHeldByScripts();
void RegisterMeshBindings();
void RegisterGraphicsBindings();
void RegisterTextureBindings();
void RegisterNetworkingBindings();
void RegisterGameCenterBindings();
void RegisterNotificationBindings();
void RegisterPhysicsBindings();
void RegisterPhysics2DBindings();
void RegisterCanvasBindings();
void RegisterTextBindings();
void RegisterGUIBindings();
void RegisterAnimatorBindings();
// No finaliser runs after the runtime shut down: what managed objects held is given back then.
void ReleaseOperationsHeldByScripts();
void ReleaseGUIEventsHeldByScripts();
void ReleaseTextGeneratorsHeldByScripts();
void ReleaseNotificationsHeldByScripts();
void ReleaseLeaderboardsHeldByScripts();
void ReleaseKeyboardsHeldByScripts();

void RegisterEngineCallList()
{
    RegisterManagedWrapperBindings();
    RegisterScriptComponentCalls();
    RegisterValueClassBindings();
    RegisterSceneLoadingBindings();
    RegisterApplicationBindings();
    RegisterAudioVideoBindings();
    RegisterTransformBindings();
    RegisterMathBindings();
    RegisterObjectModelBindings();
    RegisterCameraBindings();
    RegisterDirectorBindings();
    RegisterMeshBindings();
    RegisterGraphicsBindings();
    RegisterTextureBindings();
    RegisterNetworkingBindings();
    RegisterGameCenterBindings();
    RegisterNotificationBindings();
    RegisterPhysicsBindings();
    RegisterPhysics2DBindings();
    RegisterCanvasBindings();
    RegisterTextBindings();
    RegisterGUIBindings();
    RegisterAnimatorBindings();
    // The registrars run after the engine's own list, so they can register a name a second time
    // and replace the built-in function. Among themselves they run in order of construction.
    for (EngineCallRegistration registration : EngineCallRegistrations())
        registration();
}

void CleanupScriptingRuntime()
{
    // Stands before the s_Initialized check because the hook has its own flag and can be installed
    // without a runtime. Going first, it also keeps lines logged during shutdown from calling into
    // managed code.
    UninstallScriptingLogHook();
    if (!s_Initialized)
        return;
    UninstallPlatformEventScripting();
    UninstallScriptingHooks();
    UnregisterAudioVideoBindings();
    ClearScriptingCaches();
    ReleasePlayablesHeldByScripts();
    // The releases below must stay below. ReleaseTextGeneratorsHeldByScripts, for one, deletes
    // generators without clearing the managed m_Ptr; a Dispose running afterwards would delete the
    // same generator again.
    kovra_shutdown();
    ReleaseOperationsHeldByScripts();
    ReleaseGUIEventsHeldByScripts();
    ReleaseTextGeneratorsHeldByScripts();
    ReleaseNotificationsHeldByScripts();
    ReleaseLeaderboardsHeldByScripts();
    ReleaseKeyboardsHeldByScripts();
    FreeCoroutinesHeldAtShutdown();
    FreeScriptValueRecords();
    s_Initialized = false;
    ResetManagedStackTraceSetup();
}

bool IsScriptingRuntimeInitialized()
{
    return s_Initialized;
}

// Whether the log hook is ours: a manager destroyed without a runtime (the content tools, tests)
// must not take away a hook somebody else installed.
static bool s_LogHookInstalled = false;

namespace
{
// Each log line, once, to the scripts' log callbacks (PalvoEngine.Application::CallLogCallback), on
// the thread that logged it; a thread the runtime does not know cannot run managed code.
void ForwardLogLineToScripts(const char* message, const char* strippedStackTrace, int logType, bool onMainThread)
{
    if (GetMonoManagerPtr() == nullptr || kovra_thread_current() == nullptr)
        return;
    ScriptingInvocation invocation(FindScriptingMethod("PalvoEngine.dll", "PalvoEngine", "Application", "CallLogCallback"));
    if (invocation.method == nullptr)
        return;
    // If the callback throws, logging the exception would produce a new log line, which would come
    // back here and could throw again without end.
    invocation.logException = false;
    invocation.arguments.AddString(message);
    invocation.arguments.AddString(strippedStackTrace);
    invocation.arguments.AddEnum(logType);
    invocation.arguments.AddBoolean(onMainThread);
    invocation.Invoke();
}
}

void InstallScriptingLogHook()
{
    SetLogPreprocessCallback(&ScriptingLogStackTraceHook);
    // Unregistering first keeps a repeated install from delivering each line twice.
    GetGlobalCallbacks().logCallbacks.Unregister(&ForwardLogLineToScripts);
    GetGlobalCallbacks().logCallbacks.Register(&ForwardLogLineToScripts);
    s_LogHookInstalled = true;
}

void UninstallScriptingLogHook()
{
    if (!s_LogHookInstalled)
        return;
    SetLogPreprocessCallback(nullptr);
    GetGlobalCallbacks().logCallbacks.Unregister(&ForwardLogLineToScripts);
    s_LogHookInstalled = false;
}

std::string ScriptingReport()
{
    // Counts whose source is absent stay 0: assemblies and scripts without a manager, classes and
    // methods without a running runtime.
    int assemblies = 0, opened = 0, classes = 0, classesFound = 0, methods = 0, methodsFound = 0, scripts = 0, scriptsFound = 0;
    if (MonoManager* manager = GetMonoManagerPtr())
    {
        scripts = static_cast<int>(manager->GetScripts().size());
        scriptsFound = CountResolvedScripts(*manager);
        for (int i = 0; i < manager->GetAssemblyCount(); ++i)
        {
            ++assemblies;
            opened += manager->GetAssemblyImage(i) != nullptr;
        }
    }
    if (s_Initialized)
    {
        const CommonScriptingClasses& common = GetCommonScriptingClasses();
        for (int i = 0; i < CommonScriptingClasses::kEntryCount; ++i)
        {
            // The found table runs parallel to kEntries, so one index serves both. Entries of a
            // kind other than the two required ones are left out of the totals.
            const bool found = common.found[static_cast<size_t>(i)] != nullptr;
            if (CommonScriptingClasses::kEntries[i].kind == CommonScriptingClasses::kRequiredClass)
            {
                ++classes;
                classesFound += found;
            }
            else if (CommonScriptingClasses::kEntries[i].kind == CommonScriptingClasses::kRequiredMethod)
            {
                ++methods;
                methodsFound += found;
            }
        }
    }
    // Large enough for any counts: 74 fixed characters and eight numbers of at most 11 characters
    // make 162, plus the terminator.
    char line[200];
    std::snprintf(line, sizeof(line), "scripting: %d/%d assemblies, %d/%d required classes, %d/%d required methods, %d/%d scripts", opened,
                  assemblies, classesFound, classes, methodsFound, methods, scriptsFound, scripts);
    return line;
}
