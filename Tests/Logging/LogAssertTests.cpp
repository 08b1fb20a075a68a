/*
 * Sends messages through the logging functions and checks the text, type and number of what comes
 * out. For fixture tests CaptureConsole stands in for the console and stores each formatted line
 * in g_Console, while callbacks registered for log entries write to g_Entries. Trace type,
 * callbacks and the log-once set are global, so a test that changes them either undoes it at its
 * end or relies on SetUp doing so for the next one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
struct ConsoleLine
{
    int type;
    std::string text;
};
std::vector<ConsoleLine> g_Console;

int CaptureConsole(int type, const char* format, va_list args)
{
    char buffer[4096];
    // A line longer than 4095 characters is cut here; the texts of these tests are far shorter.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_Console.push_back({type, buffer});
    return 0;  // swallow: nothing reaches standard output
}

class LoggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Console.clear();
        SetConsoleLogCallback(&CaptureConsole);
        // EntryFormats ends with other trace types, and the type decides whether an error carries
        // its file and line, so each test starts from the same one.
        SetStackTraceLogType(kStackTraceLogScriptOnly);
    }
    void TearDown() override { SetConsoleLogCallback(nullptr); }
};
}

TEST_F(LoggingTest, EntryFormats)
{
    // An error number of 0 is left out of the block in brackets. Trace type None drops that block
    // for kLogError, but the two scripting modes keep it.
    struct Case
    {
        int errorNumber;
        int traceType;
        int mode;
        const char* expected;
    } cases[] = {
        {5, kStackTraceLogScriptOnly, kLogError, "boom\n \n(Error: 5 Filename: a Line: 10)\n\n"},
        {0, kStackTraceLogScriptOnly, kLogError, "boom\n \n(Filename: a Line: 10)\n\n"},
        {0, kStackTraceLogNone, kLogError, "boom\n"},
        {0, kStackTraceLogNone, kLogScriptingWarning, "boom\n \n(Filename: a Line: 10)\n\n"},
        {0, kStackTraceLogNone, kLogScriptingError, "boom\n \n(Filename: a Line: 10)\n\n"},
    };
    for (const Case& c : cases)
    {
        g_Console.clear();
        SetStackTraceLogType(c.traceType);
        LogDebugMessage("boom", c.errorNumber, "a", 10, c.mode, 0, 0);
        ASSERT_EQ(g_Console.size(), 1u);
        EXPECT_EQ(g_Console[0].text, c.expected) << "mode " << c.mode << " trace " << c.traceType;
    }
}

// The mode is a set of bits mapped to two separate scales: 0x804 logs as 0 but prints as 3, while
// 0x20000 logs as 4 and prints as 0. With several bits one decides, so 0x20001 still logs as 4.
TEST(LogModes, LogAndConsoleTypes)
{
    struct Case
    {
        int mode, logType, consoleType;
    } cases[] = {
        {1, 0, 0}, {0x11, 0, 0}, {0x8011, 0, 0}, {0x40001, 0, 0}, {4, 3, 3}, {0x804, 0, 3},
        {0x200, 2, 2}, {0x40200, 2, 2}, {0x100, 0, 0}, {0x20000, 4, 0}, {0x20001, 4, 0},
        {2, 1, 1}, {0x200000, 1, 1}, {0x80, 2, 2}, {0, 3, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LogModeToLogType(c.mode), c.logType) << std::hex << c.mode;
        EXPECT_EQ(LogModeToConsoleType(c.mode), c.consoleType) << std::hex << c.mode;
    }
}

namespace
{
std::vector<std::string> g_Entries;
void RecordingCallback(const char* message, const char*, int logType, bool onMainThread)
{
    g_Entries.push_back(std::string(message) + "|" + std::to_string(logType) + "|" + (onMainThread ? "main" : "other"));
}
// Logs from inside a log callback; if that message were passed on, this function would call itself
// without end.
void ReentrantCallback(const char* message, const char*, int, bool)
{
    g_Entries.push_back(message);
    LogDebugMessage("from inside", 0, "f", 1, kLogError, 0, 0);
}
// Gives the two traces different texts, so the test can tell that the full one reaches the
// console.
void Preprocess(const std::string&, std::string& stripped, std::string& full, int, std::string& file, int& line, int, int)
{
    stripped = "stripped";
    full = "trace line";
    file = "replaced.cpp";
    line = 99;
}
}

TEST_F(LoggingTest, CallbacksReceiveEntriesAndDoNotRecurse)
{
    g_Entries.clear();
    GetGlobalCallbacks().logCallbacks.Register(&RecordingCallback);
    GetGlobalCallbacks().logCallbacks.Register(&ReentrantCallback);
    LogDebugMessage("first", 0, "f", 1, kLogScriptingWarning, 0, 0);
    // One message makes two entries, one per callback in order of registration. The single console
    // line shows that the nested message is dropped there as well.
    ASSERT_EQ(g_Entries.size(), 2u) << "the log line from inside a callback is dropped";
    EXPECT_EQ(g_Entries[0], "first|2|main");
    EXPECT_EQ(g_Entries[1], "first");
    EXPECT_EQ(g_Console.size(), 1u);

    g_Entries.clear();
    // The second message also proves that the guard against recursion is released after the first.
    // The join comes before g_Entries is read.
    std::thread([] { LogDebugMessage("second", 0, "f", 1, kLogLog, 0, 0); }).join();
    ASSERT_EQ(g_Entries.size(), 2u);
    EXPECT_EQ(g_Entries[0], "second|3|other");
    // Registrations outlast the test, and a remaining ReentrantCallback would run on each later
    // message.
    GetGlobalCallbacks().logCallbacks.Clear();
}

TEST_F(LoggingTest, PreprocessorFillsTraceAndReplacesFileAndLine)
{
    SetLogPreprocessCallback(&Preprocess);
    LogDebugMessage("msg", 0, "orig.cpp", 1, kLogError, 0, 0);
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].text, "msg\ntrace line \n(Filename: replaced.cpp Line: 99)\n\n");

    g_Console.clear();
    SetStackTraceLogType(kStackTraceLogNone);
    LogDebugMessage("msg", 0, "orig.cpp", 1, kLogScriptingWarning, 0, 0);
    EXPECT_EQ(g_Console[0].text, "msg\n \n(Filename: replaced.cpp Line: 99)\n\n") << "trace type None empties both traces";
    SetLogPreprocessCallback(nullptr);
}

TEST_F(LoggingTest, ConsoleCallbackSwallowsEveryType)
{
    // Direct console output has a type of its own, 5, while a plain log message arrives as 3.
    ConsolePrintf("plain %d\n", 7);
    LogDebugMessage("x", 0, "f", 1, kLogLog, 0, 0);
    ASSERT_EQ(g_Console.size(), 2u);
    EXPECT_EQ(g_Console[0].type, 5);
    EXPECT_EQ(g_Console[0].text, "plain 7\n");
    EXPECT_EQ(g_Console[1].type, 3);
}

TEST_F(LoggingTest, LogMessageOnceByTextModeAndInstance)
{
    // This part must come before RunInitCallbacks, since without the set there is nothing to
    // remember a message in.
    LogMessageOnce("before start-up", kLogScriptingError, 0);
    LogMessageOnce("before start-up", kLogScriptingError, 0);
    EXPECT_EQ(g_Console.size(), 2u) << "without the set every call logs";

    RunInitCallbacks();  // creates the log-once set
    g_Console.clear();
    LogMessageOnce("once", kLogScriptingError, 3);
    LogMessageOnce("once", kLogScriptingError, 3);
    LogMessageOnce("once", kLogScriptingError, 4);
    LogMessageOnce("once", kLogError, 3);
    LogMessageOnce("once!", kLogScriptingError, 3);
    // Only the second of the five calls is a repeat; another instance, mode or text makes a new
    // message.
    EXPECT_EQ(g_Console.size(), 4u);
    EXPECT_EQ(g_Console[0].text, "once\n \n(Filename:  Line: 0)\n\n");

    // After clearing, a message already seen is logged again, as the fifth line.
    ClearLogMessageOnceSet();
    LogMessageOnce("once", kLogScriptingError, 3);
    EXPECT_EQ(g_Console.size(), 5u);
    RunCleanupCallbacks();
}

TEST_F(LoggingTest, PrintLongTextSplitsAtBreaksAndLength)
{
    // With a limit of 3, "defgh" is cut into "def" and "gh". Leading and doubled breaks give no
    // empty lines, and each piece gets its own newline.
    PrintLongText("\r\n\nabc\r\n\r\ndefgh\nij", 3);
    std::vector<std::string> lines;
    for (const ConsoleLine& l : g_Console)
        lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"abc\n", "def\n", "gh\n", "ij\n"}));
}
