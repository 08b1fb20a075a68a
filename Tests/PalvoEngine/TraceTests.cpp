// Trace texts through the runtime: frames formatted with and without locations, exception chains,
// post-processing of the runtime's trace text line by line, and the engine's exception.
#include <gtest/gtest.h>

#include <string>

#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace trace_tests
{
using namespace kovra::vm::translated;

// Runs the managed stack-trace utility on hand-built frames, on exceptions really raised by
// managed fixtures and on literal text, and compares the resulting strings exactly. The fixture's
// helpers cross the managed boundary: they build managed inputs, call the utility and copy the
// results back into std::string. The utility keeps its project folder between calls, so it is set
// again before each test, and one test leaves it empty. A typical path is Caught, then Extract,
// then Postprocess, where each step takes what the one before returned.
class ManagedTraces : public EngineApiTest
{
protected:
    // The base set-up comes first because Str needs the runtime to create a managed string.
    // Setting the folder here also undoes the empty one left by BadInputGetsItsErrors, with which
    // every trace line that reaches the replacement would raise.
    void SetUp() override
    {
        EngineApiTest::SetUp();
        PalvoEngine_StackTraceUtility_SetProjectFolder(Str("/proj/"), nullptr);
    }

    // Strip defaults to true, so a test must pass false to see text kept from the stop marker on.
    // The text goes through c_str(), so it must not contain a NUL.
    static std::string Postprocess(const std::string& text, bool strip = true)
    {
        return Text(PalvoEngine_StackTraceUtility_PostprocessStacktrace(Str(text.c_str()), strip, nullptr));
    }

    // Fills a frame's fields directly instead of capturing a real stack, so a test can pair any
    // method with any file and line. A null file stays a null managed string, which the formatter
    // treats as having no location.
    static System_Diagnostics_StackFrame* Frame(uint32_t method, const char* file, int32_t line)
    {
        auto* frame = As<System_Diagnostics_StackFrame>(NewObject(kovra::ids::kType_System_Diagnostics_StackFrame));
        const KovraMethodInfo* record = MethodOf(method);
        frame->methodBase = As<System_Reflection_MethodBase>(
            System_Reflection_MonoMethod_FromMethodRecord(reinterpret_cast<intptr_t>(record), 0, nullptr));
        frame->fileName = file != nullptr ? Str(file) : nullptr;
        frame->lineNumber = line;
        return frame;
    }

    struct Extracted
    {
        std::string message, trace;
    };
    // Both outputs start as null and are filled by the same call. An exception raised by the
    // utility passes through to the caller, which the bad-argument tests rely on.
    static Extracted Extract(System_Object* exception)
    {
        System_String* message = nullptr;
        System_String* trace = nullptr;
        PalvoEngine_StackTraceUtility_ExtractStringFromExceptionInternal(exception, &message, &trace, nullptr);
        return Extracted{Text(message), Text(trace)};
    }
    // Turns a managed throw into an object that can be inspected. It returns null when nothing was
    // raised, and a C++ exception of another type is not caught here.
    static System_Object* Caught(void (*raise)(const KovraMethodInfo*))
    {
        try
        {
            raise(nullptr);
        }
        catch (const KovraExceptionWrapper& raised)
        {
            return As<System_Object>(raised.exception());
        }
        return nullptr;
    }
};

// Namespace, type and method, the parameter type names, then the location without the project
// folder; frames of the logging classes end right after their parameter list.
TEST_F(ManagedTraces, FramesAreFormattedAndExcludedClassesHaveNoLocation)
{
    auto* trace = As<System_Diagnostics_StackTrace>(NewObject(kovra::ids::kType_System_Diagnostics_StackTrace));
    // No constructor is run on the trace, so its frame array is supplied by hand, with one slot
    // for each of the four stores below.
    trace->frames = NewArray(ClassOf(kovra::ids::kType_System_Diagnostics_StackFrame), 4);
    StoreReference(trace->frames, 0, Frame(kovra::ids::kMethod_PalvoEngine_Debug_Log, "/proj/Assets/Debug.cs", 3));
    StoreReference(trace->frames, 1, Frame(kovra::ids::kMethod_ScriptTests_TraceFixtures_Inner, "/proj/Assets/Fixtures.cs", 7));
    StoreReference(trace->frames, 2, Frame(kovra::ids::kMethod_System_String_Concat_String_String, "/elsewhere/String.cs", 12));
    StoreReference(trace->frames, 3, Frame(kovra::ids::kMethod_ScriptTests_TraceFixtures_Outer, nullptr, 0));
    // Frame 0 has a file and line but prints neither, because its class is excluded. Frame 1 loses
    // the leading /proj/, frame 2 lies outside that folder and keeps its full path, and frame 3
    // has no file to print.
    EXPECT_EQ(Text(PalvoEngine_StackTraceUtility_FormatStackFrames(trace, nullptr)),
              "PalvoEngine.Debug:Log (Object)\n"
              "ScriptTests.TraceFixtures:Inner () (at Assets/Fixtures.cs:7)\n"
              "System.String:Concat (String, String) (at /elsewhere/String.cs:12)\n"
              "ScriptTests.TraceFixtures:Outer ()\n");
    EXPECT_EQ(RaisedBy([] { PalvoEngine_StackTraceUtility_FormatStackFrames(nullptr, nullptr); }).className, "NullReferenceException");
}

// A real exception: the runtime's trace text, innermost first, then post-processed into the
// engine's lines (the call prefix, offset and missing-file marker gone).
TEST_F(ManagedTraces, ARealExceptionsTraceIsPostprocessedIntoTheEnginesLines)
{
    System_Object* exception = Caught(&ScriptTests_TraceFixtures_Outer);
    ASSERT_NE(exception, nullptr);
    const std::string raw = Text(System_Exception_get_StackTrace(As<System_Exception>(exception), nullptr));
    EXPECT_EQ(raw,
              "  at ScriptTests.TraceFixtures.Inner () [0x00000] in <unknown file>:0\n"
              "  at ScriptTests.TraceFixtures.Outer () [0x00000] in <unknown file>:0\n");
    // The dot between type and method survives here, unlike the colon written by
    // FormatStackFrames: post-processing edits the text and does not rebuild it from methods.
    EXPECT_EQ(Postprocess(raw), "ScriptTests.TraceFixtures.Inner ()\nScriptTests.TraceFixtures.Outer ()\n");
    const Extracted extracted = Extract(exception);
    EXPECT_EQ(extracted.message, "PalvoException: innermost");
    EXPECT_EQ(Postprocess(extracted.trace), "ScriptTests.TraceFixtures.Inner ()\nScriptTests.TraceFixtures.Outer ()\n");
}

// Three in a chain: the innermost's message, its trace first, each outer one announced.
TEST_F(ManagedTraces, AChainGivesTheInnermostMessageAndRethrowLines)
{
    const Extracted extracted = Extract(Caught(&ScriptTests_TraceFixtures_Chain));
    EXPECT_EQ(extracted.message, "PalvoException: innermost");
    const std::string& t = extracted.trace;
    // The search for Chain runs from the end, to find its last mention. A missing rethrow line
    // gives npos, the largest size_t, which breaks the strict ordering checked below.
    const size_t inner = t.find("TraceFixtures.Inner"), middle = t.find("Rethrow as PalvoException: middle\n"),
                 outer = t.find("Rethrow as PalvoException: outer\n"), chain = t.rfind("TraceFixtures.Chain");
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(t.rfind("  at ScriptTests.TraceFixtures.Inner", 0), 0u) << "the innermost trace first";
    EXPECT_TRUE(inner < middle && middle < outer && outer < chain) << t;
    // The innermost exception is reported through the message output, so it gets no rethrow line
    // of its own.
    EXPECT_EQ(t.find("Rethrow as PalvoException: innermost"), std::string::npos);

    EXPECT_EQ(Extract(Caught(&ScriptTests_TraceFixtures_Blank)).message, "PalvoException") << "a blank message gives the bare type";
}

// Lines filtered and rewritten; with the strip flag everything after the stop marker goes, and of
// consecutive logging lines only the last stays, cut before its location unless it is the last line.
TEST_F(ManagedTraces, PostprocessingFiltersAndRewritesLines)
{
    struct Case
    {
        const char* name;
        const char* input;
        bool strip;
        const char* output;
    };
    // In "logging lines" the Debug line goes because another logging line follows, and the Logger
    // line loses " (at b.cs:2)" because A:B comes after it. In "file location and slashes" the
    // offset goes, /proj/ is removed, the backslash becomes a slash and the rest is wrapped as
    // "(at Assets/Foo.cs:12)". Output lines end in a newline even where the input's last line has
    // none.
    const Case cases[] = {
        {"blank and unmanaged lines", "\n   \n<0x1234> native\nA:B ()\n", true, "A:B ()\n"},
        {"stop marker", "A:B ()\n--- end of script frames\nC:D ()\n", true, "A:B ()\n"},
        {"stop marker kept without strip", "A:B ()\n--- end of script frames x\n", false, "A:B ()\n--- end of script frames x\n"},
        {"wrappers", "  at (wrapper internal-call) PalvoEngine.Debug.Log (System.Object) [0x00000] in <unknown file>:0\n  at X.Y () [0x00000] in <unknown file>:0\n",
         true, "X.Y ()\n"},
        {"bracketed line", "[Something]\nA:B ()\n", true, "A:B ()\n"},
        {"logging lines", "PalvoEngine.Debug:Log (Object) (at a.cs:1)\nPalvoEngine.Logger:Log (Object) (at b.cs:2)\nA:B ()\n", true,
         "PalvoEngine.Logger:Log (Object)\nA:B ()\n"},
        {"logging last line", "A:B ()\nPalvoEngine.Debug:Log (Object) (at a.cs:1)", true, "A:B ()\nPalvoEngine.Debug:Log (Object) (at a.cs:1)\n"},
        {"file location and slashes", "  at A.B () [0x0001a] in /proj/Assets\\Foo.cs:12\n", true, "A.B () (at Assets/Foo.cs:12)\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Postprocess(c.input, c.strip), c.output) << c.name;
}

// Null text gives empty; a long text is processed whole; an empty project folder makes the
// replacement refuse (the host sets its placeholder first); bad arguments get their errors.
TEST_F(ManagedTraces, BadInputGetsItsErrors)
{
    // Called directly because the Postprocess helper takes a std::string and cannot pass null.
    EXPECT_EQ(Text(PalvoEngine_StackTraceUtility_PostprocessStacktrace(nullptr, true, nullptr)), "");
    std::string huge;
    // Each line is 42 characters, so the input is 840,000 characters long and must come back as
    // 20,000 lines of 7, with nothing cut off.
    for (int i = 0; i < 20000; ++i)
        huge += "  at A.B () [0x00000] in <unknown file>:0\n";
    std::string expected;
    for (int i = 0; i < 20000; ++i)
        expected += "A.B ()\n";
    EXPECT_EQ(Postprocess(huge), expected);

    EXPECT_EQ(RaisedText([] { Extract(nullptr); }), "ArgumentException: ExtractStringFromExceptionInternal called with null exception");
    // A managed string is a valid object, so this gets past the null check and fails on the
    // object's actual class.
    EXPECT_EQ(RaisedText([] { Extract(reinterpret_cast<System_Object*>(Str("text"))); }),
              "ArgumentException: ExtractStringFromExceptionInternal called with an object that is not an exception");
    // A plain object fails the cast inside the call. Null passes a managed cast, so the next check
    // sees the later dereference fail instead.
    EXPECT_EQ(RaisedBy([] { PalvoEngine_StackTraceUtility_IsExcludedFrameType(As<System_Object>(NewObject(kovra::ids::kType_System_Object)), nullptr); }).className,
              "InvalidCastException");
    EXPECT_EQ(RaisedBy([] { PalvoEngine_StackTraceUtility_IsExcludedFrameType(nullptr, nullptr); }).className, "NullReferenceException");

    // This has to follow the long-text check, which needs a usable folder. The next test's SetUp
    // restores it.
    PalvoEngine_StackTraceUtility_SetProjectFolder(Str(""), nullptr);
    EXPECT_EQ(RaisedText([] { Postprocess("A:B ()\n"); }), "ArgumentException: String cannot be of zero length.");
    EXPECT_EQ(Postprocess(""), "") << "no line reaches the replacement";
}

// Its constructors set the hresult; the one without a message has the default message.
TEST_F(ManagedTraces, TheEnginesExceptionCarriesItsHResult)
{
    auto* plain = As<PalvoEngine_PalvoException>(NewObject(kovra::ids::kType_PalvoEngine_PalvoException));
    PalvoEngine_PalvoException__ctor_0(plain, nullptr);
    auto* said = As<PalvoEngine_PalvoException>(NewObject(kovra::ids::kType_PalvoEngine_PalvoException));
    PalvoEngine_PalvoException__ctor_String(said, Str("said"), nullptr);
    auto* chained = As<PalvoEngine_PalvoException>(NewObject(kovra::ids::kType_PalvoEngine_PalvoException));
    PalvoEngine_PalvoException__ctor_String_Exception(chained, Str("outer"), plain, nullptr);
    // The HResult is a signed 32-bit value and negative here, so it is cast to unsigned to compare
    // with the hexadecimal constant.
    for (PalvoEngine_PalvoException* e : {plain, said, chained})
        EXPECT_EQ(uint32_t(System_Exception_get_HResult(e, nullptr)), 0x80004003u);
    EXPECT_EQ(Text(System_Exception_get_Message(plain, nullptr)), "An engine error occurred.");
    // Compares pointers: the inner exception must be the very object passed in.
    EXPECT_EQ(System_Exception_get_InnerException(chained, nullptr), plain);
}
}
