#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
struct Entry
{
    std::string message;
    std::string stack;
    int logType;
};

std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

void RecordEntry(const char* message, const char* stack, int logType, bool)
{
    Entries().push_back(Entry{message, stack, logType});
}

class ScriptingInvocationTest : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        GetGlobalCallbacks().logCallbacks.Register(&RecordEntry);
        Entries().clear();
    }

    void TearDown() override
    {
        GetGlobalCallbacks().logCallbacks.Unregister(&RecordEntry);
        ScriptingHostTest::TearDown();
    }
};

TEST_F(ScriptingInvocationTest, AResultComesBackBoxed)
{
    ScriptingInvocation invocation("ScriptTests.dll", "ScriptTests", "Probe", "Add");
    ASSERT_NE(invocation.method, nullptr);
    invocation.arguments.AddInt(2);
    invocation.arguments.AddInt(40);
    KovraObject* result = invocation.Invoke();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(kovra_unbox_value(result)), 42);
    EXPECT_EQ(invocation.exception, nullptr);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(ScriptingInvocationTest, AThrowingMethodGivesNullKeepsTheExceptionAndLogsItOnce)
{
    for (bool logging : {true, false})
    {
        Entries().clear();
        ScriptingInvocation invocation("ScriptTests.dll", "ScriptTests", "Probe", "Throw");
        invocation.logInstanceID = 1234;
        invocation.logException = logging;
        invocation.arguments.AddString("boom");
        EXPECT_EQ(invocation.Invoke(), nullptr);
        ASSERT_NE(invocation.exception, nullptr);
        EXPECT_STREQ(kovra_name_of_class(kovra_class_of_object(invocation.exception)), "InvalidOperationException");
        if (!logging)
        {
            EXPECT_TRUE(Entries().empty());
            continue;
        }
        ASSERT_EQ(Entries().size(), 1u);
        EXPECT_EQ(Entries()[0].message, "InvalidOperationException: boom");
        EXPECT_EQ(Entries()[0].logType, kLogTypeException);
        EXPECT_NE(Entries()[0].stack.find("ScriptTests.Probe.Throw (System.String)\n"), std::string::npos) << Entries()[0].stack;
    }
}

TEST_F(ScriptingInvocationTest, ArgumentChecksAndAdjustment)
{
    struct Case
    {
        const char* method;
        int count;
        bool matches;
        int adjusted;
    };
    const Case cases[] = {
        {"Count", 0, true, 0}, {"Count", 2, false, 0}, {"Add", 2, true, 2}, {"Add", 1, false, 1}, {"Add", 3, false, 2},
    };
    for (const Case& c : cases)
    {
        ScriptingInvocation invocation("ScriptTests.dll", "ScriptTests", "Probe", c.method);
        for (int i = 0; i < c.count; ++i)
            invocation.arguments.AddInt(1);
        EXPECT_EQ(invocation.CheckArguments(), c.matches) << c.method << " " << c.count;
        invocation.AdjustArgumentCount();
        EXPECT_EQ(invocation.arguments.GetCount(), c.adjusted) << c.method << " " << c.count;
    }
    ScriptingInvocation none;
    EXPECT_FALSE(none.CheckArguments());
    EXPECT_EQ(none.InvokeIfArgumentsMatch(), nullptr);
}

TEST_F(ScriptingInvocationTest, EachAdderKeepsItsTypeCodeValueSlotAndPointer)
{
    ScriptingArguments block;
    EXPECT_EQ(block.GetCount(), 0);
    for (void* pointer : block.arguments)
        EXPECT_EQ(pointer, nullptr);

    KovraObject* object = ScriptingObjectNew(FindScriptingClass("", "ScriptTests", "Probe"));
    ScriptingArray* array = ScriptingArrayNew(FindScriptingClass("", "System", "Int32"), 4, 2);
    int32_t structValue = 5;
    block.AddBoolean(true);
    block.AddInt(-7);
    block.AddFloat(2.5f);
    block.AddString("h\xC3\xA9");
    block.AddObject(object);
    block.AddStruct(&structValue);
    block.AddArray(array);
    block.AddEnum(3);
    block.AddInt64(int64_t(1) << 40);
    block.AddIntPtr(&structValue);
    ASSERT_EQ(block.GetCount(), 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(block.types[i], i) << i;

    // Values sit in their slots and are passed by the slot's address.
    for (int i : {0, 1, 2, 7, 8, 9})
        EXPECT_EQ(block.arguments[i], &block.values[i]) << i;
    EXPECT_EQ(*static_cast<uint8_t*>(block.arguments[0]), 1);
    EXPECT_EQ(*static_cast<int32_t*>(block.arguments[1]), -7);
    EXPECT_EQ(*static_cast<float*>(block.arguments[2]), 2.5f);
    EXPECT_EQ(*static_cast<int32_t*>(block.arguments[7]), 3);
    EXPECT_EQ(*static_cast<int64_t*>(block.arguments[8]), int64_t(1) << 40);
    EXPECT_EQ(*static_cast<void**>(block.arguments[9]), &structValue);
    // References are passed as they are; a string is made from the text.
    EXPECT_EQ(ScriptingStringToUtf8(static_cast<ScriptingString*>(block.arguments[3])), "h\xC3\xA9");
    EXPECT_EQ(block.arguments[4], object);
    EXPECT_EQ(block.arguments[5], &structValue);
    EXPECT_EQ(block.arguments[6], array);
    block.AdjustArgumentCount(FindScriptingMethod("", "ScriptTests", "Probe", "Add"));
    EXPECT_EQ(block.GetCount(), 2);
}

TEST_F(ScriptingInvocationTest, TypedResultsAndTheirValuesAfterAnException)
{
    ScriptingInvocation add("ScriptTests.dll", "ScriptTests", "Probe", "Add");
    add.arguments.AddInt(2);
    add.arguments.AddInt(40);
    EXPECT_EQ(add.InvokeReturningInt(), 42);
    KovraObject* exception = reinterpret_cast<KovraObject*>(1);
    KovraObject* boxed = ScriptingMethodInvoke(add.method, nullptr, add.arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingObjectUnbox(boxed)), 42);

    for (int32_t value : {3, -1})
    {
        ScriptingInvocation positive("ScriptTests.dll", "ScriptTests", "Probe", "IsPositive");
        positive.arguments.AddInt(value);
        EXPECT_EQ(positive.InvokeReturningBool(), value > 0) << value;
    }

    ScriptingInvocation throwing("ScriptTests.dll", "ScriptTests", "Probe", "Throw");
    throwing.logException = false;
    throwing.arguments.AddString("boom");
    exception = nullptr;
    EXPECT_EQ(throwing.InvokeReturningInt(&exception), 0);
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(exception, throwing.exception);
    EXPECT_FALSE(throwing.InvokeReturningBool(&exception));
    EXPECT_NE(exception, nullptr);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(ScriptingInvocationTest, AStaticMethodGetsTheWrapperOfAnEngineObject)
{
    ProbeLines().clear();
    Palvo::GameObject* go = CreateGameObjectWithName("camera holder");
    EXPECT_EQ(InvokeStaticWithEngineObject(FindScriptingMethod("", "ScriptTests", "Probe", "TakeEngineObject"), go), nullptr);
    EXPECT_EQ(TakeProbeLines(), (std::vector<std::string>{"TakeEngineObject camera holder"}));
    EXPECT_NE(go->GetManagedWrapper(), nullptr);
}

TEST_F(ScriptingInvocationTest, AnExceptionEntryCarriesThePrefixAndThePostprocessedTrace)
{
    ScriptingInvocation throwing("ScriptTests.dll", "ScriptTests", "Probe", "Throw");
    throwing.logException = false;
    throwing.arguments.AddString("boom");
    throwing.Invoke();
    ASSERT_NE(throwing.exception, nullptr);

    ManagedExceptionInfo info;
    ExtractManagedExceptionInfo(throwing.exception, info);
    EXPECT_EQ(info.message, "InvalidOperationException: boom");
    EXPECT_NE(info.unprocessedStackTrace.find("  at ScriptTests.Probe.Throw (System.String) [0x00000] in <unknown file>:0\n"), std::string::npos)
        << info.unprocessedStackTrace;
    EXPECT_EQ(info.stackTrace.rfind("ScriptTests.Probe.Throw (System.String)\n", 0), 0u) << info.stackTrace;
    EXPECT_EQ(info.errorNumber, 0);
    EXPECT_EQ(info.file, "currently not available on kovra");
    EXPECT_EQ(info.line, -1);
    // Post-processing first handed the engine assembly its project folder.
    auto* statics = kovra::vm::translated::StaticFields<PalvoEngine_StackTraceUtility_StaticFields>(
        FindScriptingClass("", "PalvoEngine", "StackTraceUtility"));
    EXPECT_EQ(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(statics->s_ProjectFolder)), "KOVRATOBEIMPLEMENTED");

    LogManagedException(throwing.exception, 9, "while testing: ");
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].message, "while testing: InvalidOperationException: boom");
    EXPECT_EQ(Entries()[0].logType, kLogTypeException);
    EXPECT_EQ(Entries()[0].stack, info.stackTrace);
}

void LogFromNative(int32_t mode)
{
    LogDebugMessage("probe", 0, "Probe.cpp", 7, mode, 0, 0);
}

// The call joins this program's engine call list: every declared call has a registration.
void RegisterLogFromNative()
{
    ScriptingAddInternalCall("ScriptTests.Probe::LogFromNative", ScriptTests_Probe_LogFromNative, &LogFromNative);
}
EngineCallRegistrar s_LogFromNative(&RegisterLogFromNative);

TEST_F(ScriptingInvocationTest, TheLogHookAddsTheManagedTraceOnTheMainThreadWhileAScriptRuns)
{
    InstallScriptingLogHook();
    const ScriptingMethod* logFromNative = FindScriptingMethod("ScriptTests.dll", "ScriptTests", "Probe", "LogFromNative");
    ASSERT_NE(logFromNative, nullptr);
    auto logThroughScript = [logFromNative](int32_t mode) {
        void* arguments[1] = {&mode};
        KovraObject* exception = nullptr;
        kovra_runtime_invoke(logFromNative, nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr);
    };
    struct Case
    {
        int mode;
        bool onWorker;
        const char* stack;
    };
    const Case cases[] = {
        // The file location the hook appends in brackets is stripped by post-processing.
        {kLogError, false, "ScriptTests.Probe:LogFromNative (Int32)\n"},
        {kLogError | 0x4000, false, "ScriptTests.Probe:LogFromNative (Int32)\n"},
        {kLogError | 0x40000, false, ""},
        {kLogError, true, ""},
    };
    for (const Case& c : cases)
    {
        Entries().clear();
        if (c.onWorker)
        {
            std::thread worker([&] {
                ASSERT_NE(ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain()), nullptr);
                logThroughScript(c.mode);
                ScriptingThreadAttachScopeLeave();
            });
            worker.join();
        }
        else
            logThroughScript(c.mode);
        ASSERT_EQ(Entries().size(), 1u) << c.mode;
        EXPECT_EQ(Entries()[0].message, "probe");
        EXPECT_EQ(Entries()[0].stack, c.stack) << c.mode << (c.onWorker ? " worker" : "");
    }
    // Outside managed code there is no trace to add.
    Entries().clear();
    LogFromNative(kLogError);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].stack, "");
    UninstallScriptingLogHook();
}

TEST_F(ScriptingInvocationTest, ConstructorsRunWithTheirExceptionDroppedHandedBackOrLogged)
{
    ScriptingClass* probe = FindScriptingClass("", "ScriptTests", "LifecycleProbe");
    KovraObject* object = ScriptingObjectNew(probe);
    ASSERT_NE(object, nullptr);
    ScriptingObjectRunDefaultConstructor(object);
    KovraObject* exception = reinterpret_cast<KovraObject*>(1);
    ScriptingObjectRunDefaultConstructorWithException(object, &exception);
    EXPECT_EQ(exception, nullptr);
    ScriptingObjectConstruct(object);
    ScriptingObjectConstruct(nullptr);
    EXPECT_TRUE(Entries().empty());

    KovraObject* throwing = ScriptingObjectNew(FindScriptingClass("", "ScriptTests", "ThrowsOnConstruction"));
    ASSERT_NE(throwing, nullptr);
    ScriptingObjectRunDefaultConstructor(throwing);
    EXPECT_TRUE(Entries().empty());
    ScriptingObjectRunDefaultConstructorWithException(throwing, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(kovra_name_of_class(kovra_class_of_object(exception)), "InvalidOperationException");
    EXPECT_TRUE(Entries().empty());
    ScriptingObjectConstruct(throwing);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].message, "InvalidOperationException: ctor");
    Entries().clear();

    ScriptingStringArg argument{ScriptingStringNew("h\xC3\xA9")};
    EXPECT_FALSE(argument.IsNull());
    EXPECT_EQ(argument.ToUtf8(), "h\xC3\xA9");
    EXPECT_EQ(argument.ToStdString(), "h\xC3\xA9");
    EXPECT_TRUE(ScriptingStringArg{nullptr}.IsNull());
    EXPECT_EQ(ScriptingStringArg{nullptr}.ToUtf8(), "");
    EXPECT_EQ(ScriptingStringToUtf8(ScriptingStringNewWithLength("abc", 2)), "ab");
}
}
