#pragma once
// Start-up and shutdown of the managed runtime in the player.
#include <string>

// Registers the engine's internal calls, hands the runtime its directories and command line and
// starts it. False when the runtime refused to start (its metadata file is missing or damaged).
bool InitializeScriptingRuntime(const std::string& configDirectory, const std::string& dataDirectory, int argc, const char* argv[]);
// Removes the log hook, then shuts the runtime down.
void CleanupScriptingRuntime();
bool IsScriptingRuntimeInitialized();

// The log hook that adds the managed stack trace to messages logged while a script runs.
void InstallScriptingLogHook();
void UninstallScriptingLogHook();

// One line about what the script manager found: assemblies, required classes and methods.
std::string ScriptingReport();
