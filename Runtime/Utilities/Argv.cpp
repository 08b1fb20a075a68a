/*
 * Keeps the process arguments and answers questions about them. SetupArgv must run before the
 * other functions: it stores the array that FindOption scans, then caches the run-mode flags, so
 * later flag queries need no scan. Until then the zeroed statics make the argument list look empty
 * and the flags false.
 */
#include "Runtime/Utilities/Argv.h"

#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
int s_Argc;
const char* const* s_Argv;
bool s_Batchmode;
bool s_Automated;
bool s_NativeTests;

// Gives the index of the first match, or -1. Just one dash is skipped, so "--batchmode" does not
// match "batchmode".
int FindOption(const char* name)
{
    for (int i = 0; i < s_Argc; ++i)
    {
        const char* arg = s_Argv[i];
        if (arg != nullptr && arg[0] == '-' && CompareCaseInsensitive(arg + 1, name) == 0)
            return i;
    }
    return -1;
}
}

void SetupArgv(int argc, const char* const* argv)
{
    // Only the pointer is kept, so the array and its strings must outlive every lookup.
    s_Argc = argc;
    s_Argv = argv;
    s_Batchmode = HasCommandLineArgument("batchmode");
    s_Automated = HasCommandLineArgument("automated");
    s_NativeTests = HasCommandLineArgument("runNativeTests");
    if (HasCommandLineArgument("stackTraceLogType"))
    {
        const std::string value = GetFirstValueForCommandLineArgument("stackTraceLogType");
        // Values match by exact case, unlike option names; other text, or no value, leaves the log
        // type as it was.
        if (value == "None")
            SetStackTraceLogType(kStackTraceLogNone);
        else if (value == "ScriptOnly")
            SetStackTraceLogType(kStackTraceLogScriptOnly);
        else if (value == "Full")
            SetStackTraceLogType(kStackTraceLogFull);
    }
}

bool HasCommandLineArgument(const char* name)
{
    return FindOption(name) >= 0;
}

std::vector<std::string> GetValuesForCommandLineArgument(const char* name)
{
    std::vector<std::string> values;
    const int at = FindOption(name);
    if (at < 0)
        return values;
    // A value such as "-5" ends the list, since its dash reads as the next option.
    for (int i = at + 1; i < s_Argc && s_Argv[i] != nullptr && s_Argv[i][0] != '-'; ++i)
        values.emplace_back(s_Argv[i]);
    return values;
}

std::string GetFirstValueForCommandLineArgument(const char* name)
{
    std::vector<std::string> values = GetValuesForCommandLineArgument(name);
    return values.empty() ? std::string() : values[0];
}

bool IsInteractiveRun()
{
    return !s_Batchmode && !s_Automated;
}

bool IsBatchmode()
{
    return s_Batchmode;
}

bool IsAutomated()
{
    return s_Automated;
}

bool IsNativeTestRun()
{
    return s_NativeTests;
}
