// Trace texts in the engine's form: the current stack frame by frame, an exception chain's message
// and trace, and the runtime's trace text filtered and rewritten line by line; the engine's own
// exception. The runtime writes a frame as "  at Namespace.Type.Method (Parameter.Types) [0x00000]
// in <unknown file>:0" and marks internal calls and delegate invocations as wrappers.
using System;
using System.Diagnostics;
using System.Runtime.Serialization;

[assembly: StringLiteral("TraceNamespaceSeparator", ".")]
[assembly: StringLiteral("TraceMemberSeparator", ":")]
[assembly: StringLiteral("TraceParametersOpen", " (")]
[assembly: StringLiteral("TraceParameterSeparator", ", ")]
[assembly: StringLiteral("TraceClose", ")")]
[assembly: StringLiteral("TraceLocationOpen", " (at ")]
[assembly: StringLiteral("TraceLineBreak", "\n")]
[assembly: StringLiteral("TraceExcludedNamespace", "PalvoEngine")]
[assembly: StringLiteral("TraceExcludedDebug", "Debug")]
[assembly: StringLiteral("TraceExcludedLogger", "Logger")]
[assembly: StringLiteral("TraceExcludedLogHandler", "DebugLogHandler")]
[assembly: StringLiteral("TraceExcludedAssertNamespace", "PalvoEngine.Assertions")]
[assembly: StringLiteral("TraceExcludedAssert", "Assert")]
[assembly: StringLiteral("TraceSystemLogHandler", "PalvoEngine.DebugLogHandler:")]
[assembly: StringLiteral("TraceSystemLogger", "PalvoEngine.Logger:")]
[assembly: StringLiteral("TraceSystemDebug", "PalvoEngine.Debug:")]
[assembly: StringLiteral("TraceSystemUtility", "PalvoEngine.StackTraceUtility:")]
[assembly: StringLiteral("TraceSystemLogCallback", "PalvoEngine.Application:CallLogCallback")]
[assembly: StringLiteral("TraceSystemPrint", "PalvoEngine.MonoBehaviour:print")]
[assembly: StringLiteral("TraceUnmanagedMarker", "<0x")]
[assembly: StringLiteral("TraceStopMarker", "--- end of script frames")]
[assembly: StringLiteral("TraceLocationMarker", " (at")]
[assembly: StringLiteral("TraceWrapperInternalCall", "(wrapper internal-call)")]
[assembly: StringLiteral("TraceWrapperDelegateInvoke", "(wrapper delegate-invoke)")]
[assembly: StringLiteral("TraceWrapperRuntimeInvoke", "(wrapper runtime-invoke)")]
[assembly: StringLiteral("TraceOpeningBracket", "[")]
[assembly: StringLiteral("TraceClosingBracket", "]")]
[assembly: StringLiteral("TraceCallPrefix", "at ")]
[assembly: StringLiteral("TraceOffsetOpening", "[0x")]
[assembly: StringLiteral("TraceMissingFile", "  in <unknown file>:0")]
[assembly: StringLiteral("TraceFileMarker", "  in ")]
[assembly: StringLiteral("TraceBackslash", "\\")]
[assembly: StringLiteral("TraceSlash", "/")]
[assembly: StringLiteral("TraceTypeMessageSeparator", ": ")]
[assembly: StringLiteral("TraceRethrowPrefix", "Rethrow as ")]
[assembly: StringLiteral("TraceNullException", "ExtractStringFromExceptionInternal called with null exception")]
[assembly: StringLiteral("TraceNotAnException", "ExtractStringFromExceptionInternal called with an object that is not an exception")]
[assembly: StringLiteral("EngineExceptionMessage", "An engine error occurred.")]

namespace PalvoEngine
{
    public static class StackTraceUtility
    {
        static string s_ProjectFolder;
        static StackTraceUtility();
        public static void SetProjectFolder(string folder);
        // The current stack without this method's own frame.
        public static string ExtractStackTrace();
        static bool IsExcludedFrameType(object line);
        public static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation);
        // The innermost exception's message; the chain's traces, innermost first, each outer
        // exception announced by a rethrow line, then the stack where the text is extracted.
        public static void ExtractStringFromExceptionInternal(object exceptiono, out string message, out string stackTrace);
        static string FormatStackFrames(StackTrace stackTrace);
    }

    public class PalvoException : Exception
    {
        public PalvoException();
        public PalvoException(string message);
        public PalvoException(string message, Exception innerException);
        protected PalvoException(SerializationInfo info, StreamingContext context);
    }
}
