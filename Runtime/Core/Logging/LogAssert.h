#pragma once

#include <cstdarg>
#include <string>

// Bits of the log mode word that the logger reads.
enum LogMessageFlags : int
{
    kLogError = 0x1,
    kLogAssert = 0x2,
    kLogLog = 0x4,
    kLogFatal = 0x10,
    kLogAssetImportError = 0x40,
    kLogAssetImportWarning = 0x80,
    kLogScriptingError = 0x100,
    kLogScriptingWarning = 0x200,
    kLogScriptingLog = 0x400,
    kLogScriptCompileError = 0x800,
    kLogScriptCompileWarning = 0x1000,
    kLogStickyError = 0x2000,
    kLogNoFileAndLineInTrace = 0x4000,
    kLogMayIgnoreLineNumber = 0x8000,
    kLogScriptingException = 0x20000,
    kLogDontExtractStacktrace = 0x40000,
    kLogGraphicsError = 0x100000,
    kLogScriptingAssertion = 0x200000,
};

// Log types handed to log callbacks.
enum LogType : int
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

enum StackTraceLogType : int
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

void LogDebugMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID, int identifier);

// Hands a finished entry to the log callbacks and the console, without the pre-processing hook.
void DispatchLogEntry(const std::string& message, const std::string& strippedStack, const std::string& fullStack,
                      int errorNumber, const std::string& file, int line, int mode, int instanceID = 0);

typedef void (*LogPreprocessCallback)(const std::string& message, std::string& strippedStackTrace, std::string& fullStackTrace,
                                      int errorNumber, std::string& file, int& line, int mode, int instanceID);
void SetLogPreprocessCallback(LogPreprocessCallback callback);

// Entries of the log callback list (a GlobalCallbacks array).
typedef void (*LogEntryCallback)(const char* message, const char* strippedStackTrace, int logType, bool onMainThread);

// The engine's callback table hands its log callback list over when it is created; before that
// no callback can have been registered, so the logger calls none.
template<class Function>
struct CallbackArray;
void SetLogEntryCallbacks(const CallbackArray<LogEntryCallback>* callbacks);

// Answers non-zero to let the text through to standard output as well.
typedef int (*ConsoleLogCallback)(int consoleType, const char* format, va_list args);
void SetConsoleLogCallback(ConsoleLogCallback callback);

void ConsoleVPrintf(int consoleType, const char* format, va_list args);
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void SetStackTraceLogType(int type);
int GetStackTraceLogType();

int LogModeToLogType(int mode);
int LogModeToConsoleType(int mode);

void LogMessageOnce(const char* message, int mode, int instanceID);
void ClearLogMessageOnceSet();

// Prints text piece by piece; -1 means pieces of at most 1,023 characters.
void PrintLongText(const char* text, int longestPiece = -1);

// Releases what the logger still holds at engine shutdown.
void CleanupLogging();

#define ErrorString(message) LogDebugMessage((message), 0, __FILE__, __LINE__, kLogError, 0, 0)
#define ErrorStringObject(message, instanceID) LogDebugMessage((message), 0, __FILE__, __LINE__, kLogError, (instanceID), 0)
#define WarningString(message) LogDebugMessage((message), 0, __FILE__, __LINE__, kLogScriptingWarning, 0, 0)
#define WarningStringObject(message, instanceID) LogDebugMessage((message), 0, __FILE__, __LINE__, kLogScriptingWarning, (instanceID), 0)
#define LogString(message) LogDebugMessage((message), 0, __FILE__, __LINE__, kLogLog, 0, 0)
