#include "Runtime/Logging/LogAssert.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Threads/MainThread.h"

namespace
{
LogPreprocessCallback s_PreprocessCallback;
ConsoleLogCallback s_ConsoleCallback;
int s_StackTraceLogType = kStackTraceLogScriptOnly;
thread_local bool t_InsideLogger;

struct LogOnceEntry
{
    std::string message;
    int mode;
    int instanceID;

    bool operator<(const LogOnceEntry& o) const
    {
        if (instanceID != o.instanceID)
            return instanceID < o.instanceID;
        if (mode != o.mode)
            return mode < o.mode;
        return message < o.message;  // byte-wise; on a common prefix the shorter first
    }
};

typedef std::set<LogOnceEntry, std::less<LogOnceEntry>, stl_allocator<LogOnceEntry, kMemUtility>> LogOnceSet;

StaticObject<LogOnceSet> s_LogOnceSet("LogMessages", "", kMemUtility, 16, kStaticObjectCreateAtStartup);

void PrintEntry(int consoleType, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintEntry(int consoleType, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(consoleType, format, args);
    va_end(args);
}

}

int LogModeToLogType(int mode)
{
    if (mode & kLogScriptingException)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x200002)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

int LogModeToConsoleType(int mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x200002)
        return 1;
    return 0;
}

void DispatchLogEntry(const std::string& message, const std::string& strippedStack, const std::string& fullStack,
                      int errorNumber, const std::string& file, int line, int mode, int)
{
    if (t_InsideLogger)
        return;  // a callback that logs does not recurse
    t_InsideLogger = true;

    const int logType = LogModeToLogType(mode);
    const CallbackArray<LogEntryCallback>& callbacks = GetGlobalCallbacks().logCallbacks;
    const bool onMainThread = CurrentThreadIsMainThread();
    for (uint32_t i = 0; i < callbacks.count; ++i)
        callbacks.functions[i](message.c_str(), strippedStack.c_str(), logType, onMainThread);

    std::string consoleText = message;
    consoleText += '\n';
    consoleText += fullStack;

    const int consoleType = LogModeToConsoleType(mode);
    if (errorNumber != 0)
        PrintEntry(consoleType, "%s \n(Error: %i Filename: %s Line: %i)\n\n", consoleText.c_str(), errorNumber, file.c_str(), line);
    else if (s_StackTraceLogType != kStackTraceLogNone || (mode & 0x300) != 0)
        PrintEntry(consoleType, "%s \n(Filename: %s Line: %i)\n\n", consoleText.c_str(), file.c_str(), line);
    else
        PrintEntry(consoleType, "%s\n", message.c_str());

    t_InsideLogger = false;
}

void LogDebugMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID, int)
{
    std::string text = message != nullptr ? message : "";
    std::string strippedStack;
    std::string fullStack;
    std::string fileText = file != nullptr ? file : "";
    if (s_PreprocessCallback != nullptr)
    {
        // The callback gets a copy: it may fill the traces and replace file and line, never the message.
        std::string copy = text;
        s_PreprocessCallback(copy, strippedStack, fullStack, errorNumber, fileText, line, mode, instanceID);
    }
    if (s_StackTraceLogType == kStackTraceLogNone)
    {
        strippedStack.clear();
        fullStack.clear();
    }
    DispatchLogEntry(text, strippedStack, fullStack, errorNumber, fileText, line, mode);
}

void SetLogPreprocessCallback(LogPreprocessCallback callback)
{
    s_PreprocessCallback = callback;
}

void SetConsoleLogCallback(ConsoleLogCallback callback)
{
    s_ConsoleCallback = callback;
}

void ConsoleVPrintf(int consoleType, const char* format, va_list args)
{
    if (s_ConsoleCallback != nullptr)
    {
        va_list copy;
        va_copy(copy, args);
        const int pass = s_ConsoleCallback(consoleType, format, copy);
        va_end(copy);
        if (pass == 0)
            return;
    }
    std::vfprintf(stdout, format, args);
    std::fflush(stdout);
}

void ConsolePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(5, format, args);
    va_end(args);
}

void SetStackTraceLogType(int type)
{
    s_StackTraceLogType = type;
}

int GetStackTraceLogType()
{
    return s_StackTraceLogType;
}

void LogMessageOnce(const char* message, int mode, int instanceID)
{
    if (LogOnceSet* set = s_LogOnceSet.Peek())
    {
        if (!set->insert(LogOnceEntry{message != nullptr ? message : "", mode, instanceID}).second)
            return;
    }
    LogDebugMessage(message, 0, "", 0, mode, instanceID, 0);
}

void ClearLogMessageOnceSet()
{
    if (LogOnceSet* set = s_LogOnceSet.Peek())
        set->clear();
}

void PrintLongText(const char* text, int longestPiece)
{
    if (text == nullptr)
        return;
    const size_t longest = longestPiece < 0 ? 1023 : static_cast<size_t>(longestPiece);
    if (longest == 0)
        return;
    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    std::string piece;
    while (*p != '\0')
    {
        size_t n = 0;
        while (p[n] != '\0' && p[n] != '\r' && p[n] != '\n' && n < longest)
            ++n;
        piece.assign(p, n);
        ConsolePrintf("%s\n", piece.c_str());
        p += n;
        if (*p == '\r' || *p == '\n')
        {
            while (*p == '\r' || *p == '\n')
                ++p;
        }
    }
}

void CleanupLogging()
{
    s_PreprocessCallback = nullptr;
    s_ConsoleCallback = nullptr;
}
