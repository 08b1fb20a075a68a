#pragma once

#include <string>
#include <vector>

// The process arguments, handed over once before the engine starts. An option is "-" followed
// by its name (ASCII case ignored); its values are the arguments after its first occurrence
// up to the next one that begins with "-".
void SetupArgv(int argc, const char* const* argv);
bool HasCommandLineArgument(const char* name);
std::vector<std::string> GetValuesForCommandLineArgument(const char* name);
std::string GetFirstValueForCommandLineArgument(const char* name);

bool IsInteractiveRun();
bool IsBatchmode();
bool IsAutomated();
bool IsNativeTestRun();
