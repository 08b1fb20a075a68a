// Hand-written translated code of the trace texts and the engine's exception.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace palvo_traces
{
// Takes the id of a string literal, not characters. The helpers below accept such ids as well, so
// callers pass constants from kovra::ids and the lookup happens here.
System_String* Text(int32_t literal)
{
    return As<System_String>(Literal(literal));
}

// String.Concat treats null as an empty string, so either side may be null. The exception text
// code relies on this when an outer exception has a trace but an inner one has none.
System_String* Concat(System_String* a, System_String* b)
{
    return System_String_Concat_String_String(a, b, MethodOf(kovra::ids::kMethod_System_String_Concat_String_String));
}

bool StartsWith(System_String* s, int32_t literal)
{
    return System_String_StartsWith(s, Text(literal), MethodOf(kovra::ids::kMethod_System_String_StartsWith));
}

bool EndsWith(System_String* s, int32_t literal)
{
    return System_String_EndsWith(s, Text(literal), MethodOf(kovra::ids::kMethod_System_String_EndsWith));
}

bool Contains(System_String* s, int32_t literal)
{
    return System_String_Contains(s, Text(literal), MethodOf(kovra::ids::kMethod_System_String_Contains));
}

// Searches from the given index and yields -1 when the value is absent. Callers must test for -1
// before using the result as a position or a length.
int32_t IndexOf(System_String* s, System_String* value, int32_t from)
{
    return System_String_IndexOf_String_Int32(s, value, from, MethodOf(kovra::ids::kMethod_System_String_IndexOf_String_Int32));
}

bool Equal(System_String* a, System_String* b)
{
    return System_String_op_Equality(a, b, MethodOf(kovra::ids::kMethod_System_String_op_Equality));
}

System_String* Empty()
{
    // The length 0 is what makes the string empty; the variable only supplies a valid address for
    // the call.
    const char16_t none = 0;
    return As<System_String>(NewStringUtf16(&none, 0));
}

// Allocation and construction are two separate steps: NewObject gives the raw object and the
// constructor call then sets it up. The builder must not be used between them. The capacity is a
// starting size, not a limit.
System_Text_StringBuilder* NewBuilder(int32_t capacity)
{
    auto* builder = As<System_Text_StringBuilder>(NewObject(kovra::ids::kType_System_Text_StringBuilder));
    System_Text_StringBuilder__ctor_Int32(builder, capacity, MethodOf(kovra::ids::kMethod_System_Text_StringBuilder__ctor_Int32));
    return builder;
}

void Append(System_Text_StringBuilder* builder, System_String* text)
{
    System_Text_StringBuilder_Append_String(builder, text, MethodOf(kovra::ids::kMethod_System_Text_StringBuilder_Append_String));
}

void AppendLiteral(System_Text_StringBuilder* builder, int32_t literal)
{
    Append(builder, Text(literal));
}

System_String* Built(System_Text_StringBuilder* builder)
{
    return System_Text_StringBuilder_ToString(builder, MethodOf(kovra::ids::kMethod_System_Text_StringBuilder_ToString));
}

// Goes through the virtual slot rather than calling the base getter directly, so an exception
// class that overrides StackTrace supplies its own text. The result can be null, as for an
// exception that was never thrown, and callers handle that.
System_String* ExceptionTrace(System_Exception* e)
{
    using Getter = System_String* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<Getter>(e, kovra::ids::kSlot_System_Exception_get_StackTrace);
    return call.function(call.receiver, call.method);
}

System_String* ExceptionMessage(System_Exception* e)
{
    using Getter = System_String* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<Getter>(e, kovra::ids::kSlot_System_Exception_get_Message);
    return call.function(call.receiver, call.method);
}

// Never returns, which lets callers use it as a guard without a return after it. The null argument
// is the parameter name, so the exception carries a message only.
[[noreturn]] void RaiseArgument(int32_t message)
{
    auto* e = As<System_ArgumentException>(NewObject(kovra::ids::kType_System_ArgumentException));
    System_ArgumentException__ctor_String_String(e, Text(message), nullptr, MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_String_String));
    Raise(e);
}

System_Diagnostics_StackTrace* NewStackTrace(int32_t skip)
{
    auto* trace = As<System_Diagnostics_StackTrace>(NewObject(kovra::ids::kType_System_Diagnostics_StackTrace));
    // The true asks for file information. Without it the frames would have no file name or line
    // number, and the formatted trace would lose its locations.
    System_Diagnostics_StackTrace__ctor_Int32_Boolean(trace, skip, true, MethodOf(kovra::ids::kMethod_System_Diagnostics_StackTrace__ctor_Int32_Boolean));
    return trace;
}

bool IsSystemLine(System_String* line)
{
    return PalvoEngine_StackTraceUtility_IsExcludedFrameType(line, MethodOf(kovra::ids::kMethod_PalvoEngine_StackTraceUtility_IsExcludedFrameType));
}

// Frames of the logging classes and the assertions carry no location.
bool IsExcludedClass(System_String* name, System_String* namespaze)
{
    // Name and namespace must both match. A class that shares a name with one of these but lives
    // in another namespace keeps its location. The three logging classes share one namespace,
    // while the assertion class is tested against its own.
    const int32_t logging[] = {kovra::ids::kLiteral_TraceExcludedDebug, kovra::ids::kLiteral_TraceExcludedLogger, kovra::ids::kLiteral_TraceExcludedLogHandler};
    for (int32_t literal : logging)
        if (Equal(name, Text(literal)) && Equal(namespaze, Text(kovra::ids::kLiteral_TraceExcludedNamespace))) return true;
    return Equal(name, Text(kovra::ids::kLiteral_TraceExcludedAssert)) && Equal(namespaze, Text(kovra::ids::kLiteral_TraceExcludedAssertNamespace));
}
}

using namespace palvo_traces;

// Starts the folder as an empty string, which FormatStackFrames takes to mean that file paths are
// written whole.
void PalvoEngine_StackTraceUtility__cctor(const KovraMethodInfo*)
{
    StaticFields<PalvoEngine_StackTraceUtility_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_StackTraceUtility))->s_ProjectFolder = Empty();
}

// Stores the reference as given, with no check for null and no separator added. The folder should
// end with its separator if shortened paths are not to begin with one. Both formatting methods
// read the field once before their loops.
void PalvoEngine_StackTraceUtility_SetProjectFolder(System_String* folder, const KovraMethodInfo*)
{
    StaticFields<PalvoEngine_StackTraceUtility_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_StackTraceUtility))->s_ProjectFolder = folder;
}

System_String* PalvoEngine_StackTraceUtility_ExtractStackTrace(const KovraMethodInfo*)
{
    // The skip count of 1 leaves out the nearest frame, so that the trace starts at the code that
    // asked for it rather than at this method.
    return PalvoEngine_StackTraceUtility_FormatStackFrames(NewStackTrace(1), MethodOf(kovra::ids::kMethod_PalvoEngine_StackTraceUtility_FormatStackFrames));
}

// "Namespace.Type:Method (A, B)", then " (at file:line)" unless the frame has no file or is one of
// the excluded classes', each frame on a line of its own.
System_String* PalvoEngine_StackTraceUtility_FormatStackFrames(System_Diagnostics_StackTrace* stackTrace, const KovraMethodInfo*)
{
    System_Text_StringBuilder* builder = NewBuilder(255);
    const int32_t count = System_Diagnostics_StackTrace_get_FrameCount(NullCheck(stackTrace), MethodOf(kovra::ids::kMethod_System_Diagnostics_StackTrace_get_FrameCount));
    // Read once before the loop, so every frame of one trace is shortened against the same folder.
    System_String* folder = StaticFields<PalvoEngine_StackTraceUtility_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_StackTraceUtility))->s_ProjectFolder;
    for (int32_t i = 0; i < count; ++i)
    {
        System_Diagnostics_StackFrame* frame = System_Diagnostics_StackTrace_GetFrame(stackTrace, i, MethodOf(kovra::ids::kMethod_System_Diagnostics_StackTrace_GetFrame));
        System_Reflection_MethodBase* method_ = System_Diagnostics_StackFrame_GetMethod(NullCheck(frame), MethodOf(kovra::ids::kMethod_System_Diagnostics_StackFrame_GetMethod));
        // A frame without a method, or whose method has no declaring type, is dropped here before
        // anything is appended, so it leaves neither a partial nor a blank line.
        if (!method_) continue;
        System_Type* type = System_Reflection_MethodBase_get_DeclaringType(method_, MethodOf(kovra::ids::kMethod_System_Reflection_MethodBase_get_DeclaringType));
        if (!type) continue;
        System_String* namespaze = System_Type_get_Namespace(type, MethodOf(kovra::ids::kMethod_System_Type_get_Namespace));
        // Types in the global namespace have a null or empty namespace. Skipping the separator as
        // well keeps their names from starting with one.
        if (!System_String_IsNullOrEmpty(namespaze, MethodOf(kovra::ids::kMethod_System_String_IsNullOrEmpty)))
        {
            Append(builder, namespaze);
            AppendLiteral(builder, kovra::ids::kLiteral_TraceNamespaceSeparator);
        }
        using NameGetter = System_String* (*)(void*, const KovraMethodInfo*);
        auto typeName = VirtualCall<NameGetter>(type, kovra::ids::kSlot_System_Type_get_Name);
        System_String* name = typeName.function(typeName.receiver, typeName.method);
        Append(builder, name);
        AppendLiteral(builder, kovra::ids::kLiteral_TraceMemberSeparator);
        Append(builder, System_Reflection_MethodBase_get_Name(method_, MethodOf(kovra::ids::kMethod_System_Reflection_MethodBase_get_Name)));
        AppendLiteral(builder, kovra::ids::kLiteral_TraceParametersOpen);
        // method_.GetParameters()
        using GetParameters = KovraArray* (*)(void*, const KovraMethodInfo*);
        auto getParameters = VirtualCall<GetParameters>(reinterpret_cast<KovraObject*>(method_), kovra::ids::kSlot_System_Reflection_MethodBase_GetParameters);
        KovraArray* parameters = NullCheck(getParameters.function(getParameters.receiver, getParameters.method));
        for (uint32_t k = 0; k < parameters->length; ++k)
        {
            if (k > 0) AppendLiteral(builder, kovra::ids::kLiteral_TraceParameterSeparator);
            System_Type* parameterType = System_Reflection_ParameterInfo_get_ParameterType(LoadElement<System_Reflection_ParameterInfo*>(parameters, k),
                                                                                           MethodOf(kovra::ids::kMethod_System_Reflection_ParameterInfo_get_ParameterType));
            auto parameterName = VirtualCall<NameGetter>(NullCheck(parameterType), kovra::ids::kSlot_System_Type_get_Name);
            Append(builder, parameterName.function(parameterName.receiver, parameterName.method));
        }
        AppendLiteral(builder, kovra::ids::kLiteral_TraceClose);
        System_String* file = System_Diagnostics_StackFrame_GetFileName(frame, MethodOf(kovra::ids::kMethod_System_Diagnostics_StackFrame_GetFileName));
        // The unshortened file name decides whether there is a location at all. Without one the
        // line ends after the parameter list, and the line number is not asked for.
        if (file && !IsExcludedClass(name, namespaze))
        {
            AppendLiteral(builder, kovra::ids::kLiteral_TraceLocationOpen);
            // Only a leading match is cut, so the same text further along the path stays. With
            // folder "C:/Game/" (8 characters), "C:/Game/Src/A.cs" becomes "Src/A.cs". The length
            // test skips the work for an empty folder, which every path would match.
            if (folder && folder->length > 0 && System_String_StartsWith(file, folder, MethodOf(kovra::ids::kMethod_System_String_StartsWith)))
                file = System_String_Substring_Int32(file, folder->length, MethodOf(kovra::ids::kMethod_System_String_Substring_Int32));
            Append(builder, file);
            AppendLiteral(builder, kovra::ids::kLiteral_TraceMemberSeparator);
            int32_t line = System_Diagnostics_StackFrame_GetFileLineNumber(frame, MethodOf(kovra::ids::kMethod_System_Diagnostics_StackFrame_GetFileLineNumber));
            Append(builder, System_Int32_ToString(&line, MethodOf(kovra::ids::kMethod_System_Int32_ToString)));
            AppendLiteral(builder, kovra::ids::kLiteral_TraceClose);
        }
        // Written after each kept frame, the last included, so a non-empty result ends with a line
        // break.
        AppendLiteral(builder, kovra::ids::kLiteral_TraceLineBreak);
    }
    return Built(builder);
}

// (string)line starts with one of the six system prefixes, tested in order.
bool PalvoEngine_StackTraceUtility_IsExcludedFrameType(System_Object* line, const KovraMethodInfo*)
{
    // The parameter is declared as a plain object, so it is cast to a string and checked for null
    // before its characters are read.
    System_String* text = NullCheck(CastClass<System_String>(line, ClassOf(kovra::ids::kType_System_String)));
    const int32_t prefixes[] = {kovra::ids::kLiteral_TraceSystemLogHandler, kovra::ids::kLiteral_TraceSystemLogger, kovra::ids::kLiteral_TraceSystemDebug,
                                kovra::ids::kLiteral_TraceSystemUtility, kovra::ids::kLiteral_TraceSystemLogCallback, kovra::ids::kLiteral_TraceSystemPrint};
    for (int32_t prefix : prefixes)
        if (StartsWith(text, prefix)) return true;
    return false;
}

// Cleans a raw trace in two passes: the first splits and trims the lines, the second drops or
// rewrites each one and appends what is left. The flag governs the stop marker, the collapsing of
// system lines and the bracketed lines. The unmanaged marker, the wrapper lines and all the
// rewriting apply either way. Null input gives an empty string.
System_String* PalvoEngine_StackTraceUtility_PostprocessStacktrace(System_String* oldString, bool stripEngineInternalInformation, const KovraMethodInfo*)
{
    if (!oldString) return Empty();
    KovraArray* separators = NewArray(ClassOf(kovra::ids::kType_System_Char), 1);
    StoreValue<char16_t>(separators, 0, u'\n');
    KovraArray* lines = System_String_Split(oldString, separators, MethodOf(kovra::ids::kMethod_System_String_Split));
    const int32_t count = int32_t(lines->length);
    // Trimmed lines go back into the array before the main loop because that loop also looks ahead
    // at line i + 1. The prefix tests need this too, since an indented line would not start with
    // the expected text. Trimming also removes a carriage return left by splitting at the line
    // feed.
    for (int32_t i = 0; i < count; ++i)
        StoreReference(lines, i, System_String_Trim(LoadElement<System_String*>(lines, i), MethodOf(kovra::ids::kMethod_System_String_Trim)));
    System_Text_StringBuilder* builder = NewBuilder(oldString->length);
    System_String* folder = StaticFields<PalvoEngine_StackTraceUtility_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_StackTraceUtility))->s_ProjectFolder;
    for (int32_t i = 0; i < count; ++i)
    {
        System_String* line = LoadElement<System_String*>(lines, i);
        if (line->length == 0 || (&line->start_char)[0] == u'\n' || StartsWith(line, kovra::ids::kLiteral_TraceUnmanagedMarker)) continue;
        // Ends the loop rather than skipping one line, so everything below the stop marker is left
        // out too.
        if (stripEngineInternalInformation && StartsWith(line, kovra::ids::kLiteral_TraceStopMarker)) break;
        // Collapses a run of system lines to its last one. For system lines S1 and S2 followed by
        // user line U, S1 is dropped because S2 follows it, S2 stays but is cut at its location,
        // and U is untouched. The test against count - 1 keeps the look-ahead inside the array and
        // means the final line is never dropped or cut here.
        if (stripEngineInternalInformation && i < count - 1 && IsSystemLine(line))
        {
            if (IsSystemLine(LoadElement<System_String*>(lines, i + 1))) continue;
            const int32_t at = IndexOf(line, Text(kovra::ids::kLiteral_TraceLocationMarker), 0);
            // Keeps the characters before the marker. When the marker is missing the line stays
            // whole, as -1 is no valid length.
            if (at != -1) line = System_String_Substring_Int32_Int32(line, 0, at, MethodOf(kovra::ids::kMethod_System_String_Substring_Int32_Int32));
        }
        if (Contains(line, kovra::ids::kLiteral_TraceWrapperInternalCall) || Contains(line, kovra::ids::kLiteral_TraceWrapperDelegateInvoke) ||
            Contains(line, kovra::ids::kLiteral_TraceWrapperRuntimeInvoke))
            continue;
        if (stripEngineInternalInformation && StartsWith(line, kovra::ids::kLiteral_TraceOpeningBracket) && EndsWith(line, kovra::ids::kLiteral_TraceClosingBracket))
            continue;
        // The count 3 is tied to the length of the prefix literal. If one changes, the other must
        // follow, or the cut leaves part of the prefix or eats into the name.
        if (StartsWith(line, kovra::ids::kLiteral_TraceCallPrefix))
            line = System_String_Remove(line, 0, 3, MethodOf(kovra::ids::kMethod_System_String_Remove));
        const int32_t offset = IndexOf(line, Text(kovra::ids::kLiteral_TraceOffsetOpening), 0);
        // The search begins at the opening found above, so a closing bracket earlier in the line
        // cannot be paired with it. Either text missing gives -1 and the line is left alone.
        const int32_t closing = offset != -1 ? IndexOf(line, Text(kovra::ids::kLiteral_TraceClosingBracket), offset) : -1;
        // The + 1 takes the closing bracket as well. With the opening at 10 and the bracket at 15,
        // 6 characters go, positions 10 to 15.
        if (closing != -1) line = System_String_Remove(line, offset, closing - offset + 1, MethodOf(kovra::ids::kMethod_System_String_Remove));
        const char16_t none = 0;
        System_String* empty = As<System_String>(NewStringUtf16(&none, 0));
        line = System_String_Replace_String_String(line, Text(kovra::ids::kLiteral_TraceMissingFile), empty, MethodOf(kovra::ids::kMethod_System_String_Replace_String_String));
        line = System_String_Replace_String_String(line, folder, empty, MethodOf(kovra::ids::kMethod_System_String_Replace_String_String));
        line = System_String_Replace_Char_Char(line, u'\\', u'/', MethodOf(kovra::ids::kMethod_System_String_Replace_Char_Char));
        // Takes the last occurrence, so if the marker text also appears earlier in the line, that
        // part remains in the head.
        const int32_t marker = System_String_LastIndexOf(line, Text(kovra::ids::kLiteral_TraceFileMarker), MethodOf(kovra::ids::kMethod_System_String_LastIndexOf));
        if (marker != -1)
        {
            // Once the 5 marker characters are gone, the same index splits the line. With the
            // marker at 12 in a 40-character line, 35 characters remain: the head is 0 to 11 and
            // the tail, the file and line number, is 12 to 34. The tail is then wrapped in the
            // location form that FormatStackFrames also uses.
            line = System_String_Remove(line, marker, 5, MethodOf(kovra::ids::kMethod_System_String_Remove));
            System_String* head = System_String_Substring_Int32_Int32(line, 0, marker, MethodOf(kovra::ids::kMethod_System_String_Substring_Int32_Int32));
            System_String* tail = System_String_Substring_Int32(line, marker, MethodOf(kovra::ids::kMethod_System_String_Substring_Int32));
            line = Concat(Concat(Concat(head, Text(kovra::ids::kLiteral_TraceLocationOpen)), tail), Text(kovra::ids::kLiteral_TraceClose));
        }
        Append(builder, line);
        AppendLiteral(builder, kovra::ids::kLiteral_TraceLineBreak);
    }
    return Built(builder);
}

// Walks from the given exception through its inner ones and builds both texts on the way. Each
// deeper trace goes in front, so the root cause comes first. With A wrapping B, the trace becomes
// B's trace, a line break, the rethrow prefix with A's text, a line break, then A's trace.
// Afterwards the stack of the current call is added. A null or non-exception argument raises
// before either output is written.
void PalvoEngine_StackTraceUtility_ExtractStringFromExceptionInternal(System_Object* exceptiono, System_String** message, System_String** stackTrace,
                                                                     const KovraMethodInfo*)
{
    if (!exceptiono) RaiseArgument(kovra::ids::kLiteral_TraceNullException);
    auto* e = As<System_Exception>(IsInstance(exceptiono, ClassOf(kovra::ids::kType_System_Exception)));
    if (!e) RaiseArgument(kovra::ids::kLiteral_TraceNotAnException);
    System_String* own = ExceptionTrace(e);
    // Doubles the outer trace's length to leave room for the rest: 300 characters give a capacity
    // of 600. An exception without a trace starts at 512.
    System_Text_StringBuilder* builder = NewBuilder(own ? own->length * 2 : 512);
    *message = Empty();
    System_String* trace = Empty();
    for (System_Exception* current = e; current;
         current = System_Exception_get_InnerException(current, MethodOf(kovra::ids::kMethod_System_Exception_get_InnerException)))
    {
        System_String* currentTrace = ExceptionTrace(current);
        // While nothing is collected yet, a null trace is replaced by an empty string, since the
        // length of trace is read again on the next pass. Later passes can hand a null to Concat.
        trace = trace->length == 0 ? (currentTrace ? currentTrace : Empty()) : Concat(Concat(currentTrace, Text(kovra::ids::kLiteral_TraceLineBreak)), trace);
        using NameGetter = System_String* (*)(void*, const KovraMethodInfo*);
        System_Type* type = System_Object_GetTypeObject(current, MethodOf(kovra::ids::kMethod_System_Object_GetTypeObject));
        auto typeName = VirtualCall<NameGetter>(type, kovra::ids::kSlot_System_Type_get_Name);
        System_String* errorText = typeName.function(typeName.receiver, typeName.method);
        System_String* said = ExceptionMessage(current);
        if (!said) said = Empty();
        // Trimming is only for the test. A blank message leaves the type name alone, without a
        // dangling separator, while any other message is appended with its own spacing. The
        // assignment below overwrites the previous one, so the caller receives the innermost
        // exception's text.
        if (System_String_Trim(said, MethodOf(kovra::ids::kMethod_System_String_Trim))->length != 0)
            errorText = Concat(Concat(errorText, Text(kovra::ids::kLiteral_TraceTypeMessageSeparator)), said);
        *message = errorText;
        // The rethrow line is added only when a deeper exception follows. It marks where that
        // exception's trace, prepended on the next pass, gives way to the current one.
        if (System_Exception_get_InnerException(current, MethodOf(kovra::ids::kMethod_System_Exception_get_InnerException)))
            trace = Concat(Concat(Concat(Text(kovra::ids::kLiteral_TraceRethrowPrefix), errorText), Text(kovra::ids::kLiteral_TraceLineBreak)), trace);
    }
    Append(builder, Concat(trace, Text(kovra::ids::kLiteral_TraceLineBreak)));
    // The exception traces say where things were thrown; this part adds how the program reached
    // the present call, with the nearest frame skipped.
    Append(builder, PalvoEngine_StackTraceUtility_FormatStackFrames(NewStackTrace(1), MethodOf(kovra::ids::kMethod_PalvoEngine_StackTraceUtility_FormatStackFrames)));
    *stackTrace = Built(builder);
}

// ---- PalvoException ------------------------------------------------------------------------------
void PalvoEngine_PalvoException__ctor_0(PalvoEngine_PalvoException* __this, const KovraMethodInfo*)
{
    System_Exception__ctor_String(__this, Text(kovra::ids::kLiteral_EngineExceptionMessage), MethodOf(kovra::ids::kMethod_System_Exception__ctor_String));
    // Set after the base constructor, which assigns a general code of its own that would otherwise
    // stay. The unsigned constant exceeds the int32_t range, so the cast yields -2147467261 with
    // the same bits.
    System_Exception_set_HResult(__this, int32_t(0x80004003u), MethodOf(kovra::ids::kMethod_System_Exception_set_HResult));
}

void PalvoEngine_PalvoException__ctor_String(PalvoEngine_PalvoException* __this, System_String* message, const KovraMethodInfo*)
{
    System_Exception__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_Exception__ctor_String));
    // Same code as in the default constructor, so callers can recognise the exception by HResult
    // whichever message it carries.
    System_Exception_set_HResult(__this, int32_t(0x80004003u), MethodOf(kovra::ids::kMethod_System_Exception_set_HResult));
}

void PalvoEngine_PalvoException__ctor_String_Exception(PalvoEngine_PalvoException* __this, System_String* message, System_Exception* innerException, const KovraMethodInfo*)
{
    System_Exception__ctor_String_Exception(__this, message, innerException, MethodOf(kovra::ids::kMethod_System_Exception__ctor_String_Exception));
    // The code belongs to this exception alone; the inner exception keeps its own HResult.
    System_Exception_set_HResult(__this, int32_t(0x80004003u), MethodOf(kovra::ids::kMethod_System_Exception_set_HResult));
}

// Sets no HResult, unlike the other constructors. The base constructor restores the saved value
// from info, and assigning one here would overwrite it.
void PalvoEngine_PalvoException__ctor_SerializationInfo_StreamingContext(PalvoEngine_PalvoException* __this, System_Runtime_Serialization_SerializationInfo* info,
                                                                         System_Runtime_Serialization_StreamingContext context, const KovraMethodInfo*)
{
    System_Exception__ctor_SerializationInfo_StreamingContext(__this, info, context,
                                                              MethodOf(kovra::ids::kMethod_System_Exception__ctor_SerializationInfo_StreamingContext));
}
