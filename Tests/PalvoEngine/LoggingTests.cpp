// Script logging through the static logger: its type filter, the unhandled-exception report, the
// application's log-callback slots, and ApiProbe's run in-process.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace
{
using namespace kovra::vm::translated;

// The log's entries as dispatched, exceptions included: "<log type> <message>".
std::vector<std::string>& Dispatched()
{
    // Built on the first call and shared by the callback, the fixture and the tests. The reference
    // returned lets clear() empty the one list they all use.
    static std::vector<std::string> lines;
    return lines;
}

// Registered as a plain function pointer, so it carries no fixture and has to write to the shared
// list. The second and fourth arguments are dropped; type 2 with "warning" is kept as "2 warning".
void RecordDispatched(const char* message, const char*, int logType, bool)
{
    Dispatched().push_back(std::to_string(logType) + " " + message);
}

class Logging : public EngineApiTest
{
protected:
    // The list is cleared last, so whatever the base set-up or an earlier test logged does not
    // count as output of the test about to run.
    void SetUp() override
    {
        EngineApiTest::SetUp();
        GetGlobalCallbacks().logCallbacks.Register(&RecordDispatched);
        Dispatched().clear();
    }
    // The callback comes off before the base tears down, so lines logged from there on are not
    // recorded. It pairs with the Register in SetUp, which runs again for each test.
    void TearDown() override
    {
        GetGlobalCallbacks().logCallbacks.Unregister(&RecordDispatched);
        EngineApiTest::TearDown();
    }
};

// The log methods take an object, so the string's pointer is only cast; no formatting happens
// here.
System_Object* Message(const char* text)
{
    return reinterpret_cast<System_Object*>(Str(text));
}

// The constructor used takes the message alone, so the inner exception is written straight into
// its field. Null ends the chain. Nested calls build a chain from the innermost exception
// outwards.
System_Exception* NewException(const char* message, System_Exception* inner)
{
    auto* e = As<System_InvalidOperationException>(NewObject(kovra::ids::kType_System_InvalidOperationException));
    System_InvalidOperationException__ctor_String(e, Str(message), MethodOf(kovra::ids::kMethod_System_InvalidOperationException__ctor_String));
    e->inner_exception = inner;
    return e;
}

KovraObject* StaticLogger()
{
    return PalvoEngine_Debug_get_logger(MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_get_logger));
}

// Returns a copy, so a test can rewrite entries, as the filter test does, and keep them after the
// shared list is cleared.
std::vector<std::string> Lines()
{
    return Dispatched();
}

// The engine's hook is a bare void(*)(), so the count has to live outside any fixture. A test sets
// it to 0 when it installs the handler.
int g_NativeHandlerCalls = 0;
void CountNativeHandler() { ++g_NativeHandlerCalls; }

TEST_F(Logging, TheLoggerFiltersByTypeButNeverFiltersExceptionsByType)
{
    auto* logger = As<PalvoEngine_Logger>(StaticLogger());
    ASSERT_NE(logger, nullptr);
    // The values the logger is expected to start with. The test changes both on the shared logger
    // and sets them back at its end.
    EXPECT_TRUE(logger->m_LogEnabled);
    EXPECT_EQ(logger->m_FilterLogType, 3);
    struct Case
    {
        bool enabled;
        int32_t filter;
        std::vector<std::string> expected;
    };
    // A filter lets through types up to its own number, and type 4, exceptions, as well. With
    // filter 2, types 0 and 2 pass, 3 is dropped and 4 still passes although it is larger. Only
    // the disabled logger stops the exception.
    const Case cases[] = {
        {true, 3, {"0 error", "2 warning", "3 message", "4 boom"}},
        {true, 2, {"0 error", "2 warning", "4 boom"}},
        {true, 0, {"0 error", "4 boom"}},
        {false, 3, {}},
    };
    for (const Case& c : cases)
    {
        PalvoEngine_Logger_set_logEnabled(logger, c.enabled, nullptr);
        PalvoEngine_Logger_set_filterLogType(logger, c.filter, nullptr);
        Dispatched().clear();
        PalvoEngine_Debug_LogError_Object(Message("error"), nullptr);
        PalvoEngine_Debug_LogWarning_Object(Message("warning"), nullptr);
        PalvoEngine_Debug_Log(Message("message"), nullptr);
        PalvoEngine_Debug_LogException_Exception(NewException("boom", nullptr), nullptr);
        std::vector<std::string> got = Lines();
        // The exception's entry carries more than its message.
        for (std::string& line : got)
            if (line.rfind("4 ", 0) == 0 && line.find("boom") != std::string::npos) line = "4 boom";
        EXPECT_EQ(got, c.expected) << "enabled " << c.enabled << ", filter " << c.filter;
    }
    PalvoEngine_Logger_set_logEnabled(logger, true, nullptr);
    PalvoEngine_Logger_set_filterLogType(logger, 3, nullptr);
}

TEST_F(Logging, NullMessagesAndFormatsThatNameAMissingArgument)
{
    auto* logger = As<PalvoEngine_Logger>(StaticLogger());
    // A null message is no error: it is logged as the text "Null" under type 3.
    PalvoEngine_Debug_Log(nullptr, nullptr);
    EXPECT_EQ(Lines(), std::vector<std::string>{"3 Null"});
    // One argument only, so {0} can be filled and {1} cannot.
    KovraArray* one = NewArray(ClassOf(kovra::ids::kType_System_Object), 1);
    StoreReference(one, 0, reinterpret_cast<KovraObject*>(Str("x")));
    // Drops the "3 Null" entry, so the emptiness check below speaks for the failing format alone.
    Dispatched().clear();
    const Raised raised = RaisedBy([&] { PalvoEngine_Logger_LogFormat(logger, 3, nullptr, Str("{0} and {1}"), one, nullptr); });
    EXPECT_EQ(raised.className, "FormatException");
    EXPECT_TRUE(Dispatched().empty());
    // Doubled braces stand for literal ones, so {{1}} asks for no second argument and comes out as
    // {1}.
    PalvoEngine_Logger_LogFormat(logger, 3, nullptr, Str("{0} and {{1}}"), one, nullptr);
    EXPECT_EQ(Lines(), std::vector<std::string>{"3 x and {1}"});
}

TEST_F(Logging, AnUnhandledChainLogsOneErrorPerExceptionOuterToInnerThenReachesTheEngine)
{
    ApplicationHooks& hooks = GetApplicationHooks();
    void (*saved)() = hooks.breakOnUnhandledException;
    hooks.breakOnUnhandledException = &CountNativeHandler;
    g_NativeHandlerCalls = 0;

    // Outer holds middle, which holds inner, so three lines are expected, in that order.
    System_Exception* chain = NewException("outer", NewException("middle", NewException("inner", nullptr)));
    auto* args = As<System_UnhandledExceptionEventArgs>(NewObject(kovra::ids::kType_System_UnhandledExceptionEventArgs));
    System_UnhandledExceptionEventArgs__ctor(args, reinterpret_cast<System_Object*>(chain), true, nullptr);
    PalvoEngine_UnhandledExceptionHandler_HandleUnhandledException(nullptr, args, nullptr);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // rfind with position 0 tests for a prefix. What follows the arrow is left unchecked here; the
    // innermost exception has no arrow, so its line is compared whole.
    EXPECT_EQ(lines[0].rfind("0 Unhandled Exception: System.InvalidOperationException: outer ---> ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("0 Inner Exception: System.InvalidOperationException: middle ---> ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "0 Inner Exception: System.InvalidOperationException: inner");
    EXPECT_EQ(g_NativeHandlerCalls, 1);

    // Something thrown that is no exception: nothing logged, the engine still hears of it.
    Dispatched().clear();
    // The constructor runs again on the same object to replace the exception it carries, this time
    // with a string. The counter is not reset, so the second report brings it to 2.
    System_UnhandledExceptionEventArgs__ctor(args, Message("not an exception"), true, nullptr);
    PalvoEngine_UnhandledExceptionHandler_HandleUnhandledException(nullptr, args, nullptr);
    EXPECT_TRUE(Dispatched().empty());
    EXPECT_EQ(g_NativeHandlerCalls, 2);
    hooks.breakOnUnhandledException = saved;
}

TEST_F(Logging, TheCatcherIsSubscribedToTheDomainsUnhandledExceptions)
{
    System_AppDomain* domain = System_AppDomain_get_CurrentDomain(MethodOf(kovra::ids::kMethod_System_AppDomain_get_CurrentDomain));
    ASSERT_NE(domain, nullptr);
    // With the event emptied first, a handler found afterwards can only come from
    // RegisterUECatcher, and one exception gives one report.
    domain->UnhandledException = nullptr;
    PalvoEngine_UnhandledExceptionHandler_RegisterUECatcher(nullptr);
    ASSERT_NE(domain->UnhandledException, nullptr);
    ApplicationHooks& hooks = GetApplicationHooks();
    // Swapped in after the last ASSERT, so a failed one cannot return with the counting handler
    // still installed.
    void (*saved)() = hooks.breakOnUnhandledException;
    hooks.breakOnUnhandledException = &CountNativeHandler;
    g_NativeHandlerCalls = 0;
    // Raised through the runtime's own notification, so the line is logged only if the
    // subscription works; the previous test calls the handler directly.
    kovra::vm::Exception::NotifyUnhandled(reinterpret_cast<KovraObject*>(NewException("escaped", nullptr)));
    EXPECT_EQ(Lines(), std::vector<std::string>{"0 Unhandled Exception: System.InvalidOperationException: escaped"});
    EXPECT_EQ(g_NativeHandlerCalls, 1);
    hooks.breakOnUnhandledException = saved;
}

// The main handler hears a line only when the flag says main thread, the threaded one hears it
// either way, and main goes first when both are set. The thread is just an argument here; none is
// started.
TEST_F(Logging, LogCallbacksHearLinesByThread)
{
    auto* statics = StaticFields<PalvoEngine_Application_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Application));
    auto* onMain = As<PalvoEngine_Application_LogCallback>(
        NewDelegate(kovra::ids::kType_PalvoEngine_Application_LogCallback, nullptr, kovra::ids::kMethod_ScriptTests_LogRecorder_OnMain));
    auto* onAny = As<PalvoEngine_Application_LogCallback>(
        NewDelegate(kovra::ids::kType_PalvoEngine_Application_LogCallback, nullptr, kovra::ids::kMethod_ScriptTests_LogRecorder_OnAny));
    struct Case
    {
        PalvoEngine_Application_LogCallback* main;
        PalvoEngine_Application_LogCallback* any;
        bool mainThread;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, {}},
        {onMain, nullptr, true, {"main: line 2"}},
        {onMain, nullptr, false, {}},
        {nullptr, onAny, false, {"any: line 2"}},
        {onMain, onAny, true, {"main: line 2", "any: line 2"}},
        {onMain, onAny, false, {"any: line 2"}},
    };
    for (const Case& c : cases)
    {
        statics->s_LogCallbackHandler = c.main;
        statics->s_LogCallbackHandlerThreaded = c.any;
        // The result is discarded: the call is there to empty the probe lines, so each case sees
        // only its own.
        TakeProbeLines();
        PalvoEngine_Application_CallLogCallback(Str("line"), Str("trace"), 2, c.mainThread, nullptr);
        EXPECT_EQ(TakeProbeLines(), c.expected) << (c.main != nullptr) << (c.any != nullptr) << c.mainThread;
    }
    // These are static fields and outlast the test; a handler left here would go on hearing later
    // tests' lines.
    statics->s_LogCallbackHandler = nullptr;
    statics->s_LogCallbackHandlerThreaded = nullptr;
}

// The host hands every log line once to the application's callbacks.
TEST_F(Logging, EachLogLineReachesTheScriptsCallbacksOnce)
{
    auto* statics = StaticFields<PalvoEngine_Application_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Application));
    statics->s_LogCallbackHandler = As<PalvoEngine_Application_LogCallback>(
        NewDelegate(kovra::ids::kType_PalvoEngine_Application_LogCallback, nullptr, kovra::ids::kMethod_ScriptTests_LogRecorder_OnMain));
    TakeProbeLines();
    // Goes in at the script's log call instead of CallLogCallback, so the whole way through the
    // host is covered. A line handed over twice would show as a second entry.
    PalvoEngine_Debug_LogWarning_Object(Message("careful"), nullptr);
    EXPECT_EQ(TakeProbeLines(), std::vector<std::string>{"main: careful 2"});
    statics->s_LogCallbackHandler = nullptr;
}

// ApiProbe's Start with a cube at (0, 0.5, 0): the log keeps the message and the warning, the
// probe lines are those the player prints.
TEST_F(Logging, ApiProbeLogsAndPrintsItsFindings)
{
    Palvo::GameObject* cube = NewGameObject("Cube");
    static_cast<Transform*>(cube->FindTransform())->SetWorldPosition(Vector3f(0.0f, 0.5f, 0.0f));
    auto* probe = As<ScriptTests_ApiProbe>(NewObject(kovra::ids::kType_ScriptTests_ApiProbe));
    TakeProbeLines();
    // Start is called directly on a bare probe object. Its output is checked in two places: log
    // entries in the recorded list, printed findings in the probe lines.
    ScriptTests_ApiProbe_Start(probe, nullptr);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"3 api: message", "2 api: warning"}));
    EXPECT_EQ(TakeProbeLines(), (std::vector<std::string>{
                                    "ApiProbe destroyed equals null True, alive False, id kept True",
                                    "ApiProbe vector (1.0, 2.0, 3.0)",
                                    "ApiProbe equal at 0.00001 False, at 0.000009 True",
                                    "ApiProbe round 2 4 -2 -4 0",
                                    "ApiProbe color32 255 0 127 255",
                                    "ApiProbe clone Cube(Clone) at (1.5, 0.5, -1.5)",
                                }));
    auto* logger = As<PalvoEngine_Logger>(StaticLogger());
    // Leaves the shared logger at filter 3, which the filter test expects on entry.
    PalvoEngine_Logger_set_filterLogType(logger, 3, nullptr);
}
}
