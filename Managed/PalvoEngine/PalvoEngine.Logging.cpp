// Hand-written translated code of script logging: the facade hands every line to the static logger,
// which filters by type and passes the rest to its handler; the default handler formats the text
// and gives it to the engine's log. Also the application's per-line log callbacks and the catcher
// of unhandled managed exceptions.
#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

namespace palvo_logging
{
// Turns script log calls into dispatches on one logger object held in Debug's static fields, which
// the static constructor must fill before the first line is logged. A plain line goes from Debug
// through the logger's interface to the type test, is wrapped as a one-element argument array and
// reaches the handler, where text is formatted only after the test has passed. Exceptions take a
// parallel path that skips formatting and the type filter. Loggers and handlers are reached
// through virtual or interface slots, so replacements take effect at every step. The unhandled
// exception catcher feeds its lines back in as ordinary errors.
constexpr int32_t kLogTypeException = 4;

using LogFormatFunction = void (*)(void*, int32_t, PalvoEngine_Object*, System_String*, KovraArray*, const KovraMethodInfo*);
using LogExceptionFunction = void (*)(void*, System_Exception*, PalvoEngine_Object*, const KovraMethodInfo*);

// Goes through the getter's virtual slot instead of reading m_LogHandler, so a subclass that
// overrides the property decides which handler is used. The result may be null; callers check it
// before dispatching.
KovraObject* Handler(PalvoEngine_Logger* logger)
{
    using Getter = KovraObject* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<Getter>(reinterpret_cast<KovraObject*>(logger), kovra::ids::kSlot_PalvoEngine_Logger_get_logHandler);
    return call.function(call.receiver, call.method);
}

// Dispatches the type test virtually, so an override in a Logger subclass governs both Log and
// LogFormat. LogException does not come through here.
bool Allowed(PalvoEngine_Logger* logger, int32_t logType)
{
    using Test = bool (*)(void*, int32_t, const KovraMethodInfo*);
    auto call = VirtualCall<Test>(reinterpret_cast<KovraObject*>(logger), kovra::ids::kSlot_PalvoEngine_Logger_IsLogTypeAllowed);
    return call.function(call.receiver, logType, call.method);
}

// Expects a handler already checked for null by the caller. The lookup is by interface because the
// handler can be any class implementing ILogHandler, not just DebugLogHandler.
void HandlerLogFormat(KovraObject* handler, int32_t logType, PalvoEngine_Object* context, System_String* format, KovraArray* args)
{
    auto call = InterfaceCall<LogFormatFunction>(handler, ClassOf(kovra::ids::kType_PalvoEngine_ILogHandler), kovra::ids::kSlot_PalvoEngine_ILogHandler_LogFormat);
    call.function(call.receiver, logType, context, format, args, call.method);
}

KovraObject* StaticLogger()
{
    // Read afresh on each call, so a logger stored in the field later is used from the next line
    // on.
    return StaticFields<PalvoEngine_Debug_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Debug))->s_Logger;
}

// Enters the logger without a context object. With the default logger this lands in
// Logger_Log_LogType_Object, which forwards to the longer overload with a null context.
void LoggerLog(int32_t logType, System_Object* message)
{
    using Log = void (*)(void*, int32_t, System_Object*, const KovraMethodInfo*);
    auto call = InterfaceCall<Log>(StaticLogger(), ClassOf(kovra::ids::kType_PalvoEngine_ILogger), kovra::ids::kSlot_PalvoEngine_ILogger_Log_LogType_Object);
    call.function(call.receiver, logType, message, call.method);
}

void LoggerLogWithContext(int32_t logType, System_Object* message, PalvoEngine_Object* context)
{
    using Log = void (*)(void*, int32_t, System_Object*, PalvoEngine_Object*, const KovraMethodInfo*);
    auto call = InterfaceCall<Log>(StaticLogger(), ClassOf(kovra::ids::kType_PalvoEngine_ILogger), kovra::ids::kSlot_PalvoEngine_ILogger_Log_LogType_Object_Object);
    call.function(call.receiver, logType, message, context, call.method);
}

void LoggerLogException(System_Exception* exception, PalvoEngine_Object* context)
{
    // Looks up LogException on ILogHandler, while the other two helpers use ILogger. The object in
    // s_Logger therefore has to answer to both interfaces.
    auto call = InterfaceCall<LogExceptionFunction>(StaticLogger(), ClassOf(kovra::ids::kType_PalvoEngine_ILogHandler),
                                                    kovra::ids::kSlot_PalvoEngine_ILogHandler_LogException);
    call.function(call.receiver, exception, context, call.method);
}
}

using namespace palvo_logging;

// ---- Logger ---------------------------------------------------------------------------------------

// Through the virtual setters, so a subclass sees its own.
void PalvoEngine_Logger__ctor(PalvoEngine_Logger* __this, KovraObject* logHandler, const KovraMethodInfo*)
{
    // The base constructor runs before the setters, since an overriding setter is already
    // reachable through the slots below and may use the object.
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    using SetHandler = void (*)(void*, KovraObject*, const KovraMethodInfo*);
    auto handler = VirtualCall<SetHandler>(reinterpret_cast<KovraObject*>(__this), kovra::ids::kSlot_PalvoEngine_Logger_set_logHandler);
    handler.function(handler.receiver, logHandler, handler.method);
    using SetEnabled = void (*)(void*, bool, const KovraMethodInfo*);
    auto enabled = VirtualCall<SetEnabled>(reinterpret_cast<KovraObject*>(__this), kovra::ids::kSlot_PalvoEngine_Logger_set_logEnabled);
    enabled.function(enabled.receiver, true, enabled.method);
    using SetFilter = void (*)(void*, int32_t, const KovraMethodInfo*);
    auto filter = VirtualCall<SetFilter>(reinterpret_cast<KovraObject*>(__this), kovra::ids::kSlot_PalvoEngine_Logger_set_filterLogType);
    // The starting filter of 3 admits the types 0, 2 and 3 that Debug sends, as each is at most 3.
    // Exceptions need no room in it because the test lets them through separately.
    filter.function(filter.receiver, 3, filter.method);
}

KovraObject* PalvoEngine_Logger_get_logHandler(PalvoEngine_Logger* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_LogHandler; }
// Accepts null without complaint. The null check on the handler happens only when a line is about
// to be passed on, so a logger without a handler still drops disabled or filtered lines quietly.
void PalvoEngine_Logger_set_logHandler(PalvoEngine_Logger* __this, KovraObject* value, const KovraMethodInfo*) { NullCheck(__this)->m_LogHandler = value; }
bool PalvoEngine_Logger_get_logEnabled(PalvoEngine_Logger* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_LogEnabled; }
void PalvoEngine_Logger_set_logEnabled(PalvoEngine_Logger* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_LogEnabled = value; }
int32_t PalvoEngine_Logger_get_filterLogType(PalvoEngine_Logger* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_FilterLogType; }
// Stores the value without a range check. A filter of -1, for example, stops types 0 to 3 and
// leaves only exceptions.
void PalvoEngine_Logger_set_filterLogType(PalvoEngine_Logger* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_FilterLogType = value; }

// Exceptions pass every filter; other types pass while the filter is at least their value.
bool PalvoEngine_Logger_IsLogTypeAllowed(PalvoEngine_Logger* __this, int32_t logType, const KovraMethodInfo*)
{
    using GetEnabled = bool (*)(void*, const KovraMethodInfo*);
    auto enabled = VirtualCall<GetEnabled>(reinterpret_cast<KovraObject*>(__this), kovra::ids::kSlot_PalvoEngine_Logger_get_logEnabled);
    // The enabled switch comes first and outranks the exception rule: with logging off, even type
    // 4 is refused.
    if (!enabled.function(enabled.receiver, enabled.method)) return false;
    if (logType == kLogTypeException) return true;
    using GetFilter = int32_t (*)(void*, const KovraMethodInfo*);
    auto filter = VirtualCall<GetFilter>(reinterpret_cast<KovraObject*>(__this), kovra::ids::kSlot_PalvoEngine_Logger_get_filterLogType);
    // Lower numbers are more severe, so the comparison runs from filter down to type. With a
    // filter of 2, an error (0) and a warning (2) pass, while a plain log line (3) is refused.
    return filter.function(filter.receiver, filter.method) >= logType;
}

// Substitutes a fixed text for a null message, so logging null is legal. A null returned by the
// message's own ToString is not replaced and is handed on as it is.
System_String* PalvoEngine_Logger_GetString(System_Object* message, const KovraMethodInfo*)
{
    if (!message) return As<System_String>(Literal(kovra::ids::kLiteral_LogNullMessage));
    using ToStringFunction = System_String* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<ToStringFunction>(reinterpret_cast<KovraObject*>(message), kovra::ids::kSlot_System_Object_ToString);
    return call.function(call.receiver, call.method);
}

void PalvoEngine_Logger_Log_LogType_Object(PalvoEngine_Logger* __this, int32_t logType, System_Object* message, const KovraMethodInfo*)
{
    PalvoEngine_Logger_Log_LogType_Object_Object(__this, logType, message, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_Logger_Log_LogType_Object_Object));
}

void PalvoEngine_Logger_Log_LogType_Object_Object(PalvoEngine_Logger* __this, int32_t logType, System_Object* message, PalvoEngine_Object* context,
                                                  const KovraMethodInfo*)
{
    // Tested before any allocation or ToString call, so a refused line costs only the test and
    // runs none of the message's code.
    if (!Allowed(NullCheck(__this), logType)) return;
    KovraArray* args = NewArray(ClassOf(kovra::ids::kType_System_Object), 1);
    // The message text becomes an argument and not the format itself. Braces inside a message are
    // therefore printed as they are and not read as placeholders.
    StoreReference(args, 0, reinterpret_cast<KovraObject*>(PalvoEngine_Logger_GetString(message, MethodOf(kovra::ids::kMethod_PalvoEngine_Logger_GetString))));
    HandlerLogFormat(NullCheck(Handler(__this)), logType, context, As<System_String>(Literal(kovra::ids::kLiteral_LogOneArgument)), args);
}

// The caller's format and arguments travel untouched to the handler, which does the formatting. A
// refused line is never formatted.
void PalvoEngine_Logger_LogFormat(PalvoEngine_Logger* __this, int32_t logType, PalvoEngine_Object* context, System_String* format, KovraArray* args,
                                  const KovraMethodInfo*)
{
    if (!Allowed(NullCheck(__this), logType)) return;
    HandlerLogFormat(NullCheck(Handler(__this)), logType, context, format, args);
}

// Asks only whether logging is enabled. For the stock logger this agrees with the type test, which
// admits type 4 under any filter, but a subclass overriding IsLogTypeAllowed is not consulted for
// exceptions.
void PalvoEngine_Logger_LogException(PalvoEngine_Logger* __this, System_Exception* exception, PalvoEngine_Object* context, const KovraMethodInfo*)
{
    using GetEnabled = bool (*)(void*, const KovraMethodInfo*);
    auto enabled = VirtualCall<GetEnabled>(reinterpret_cast<KovraObject*>(NullCheck(__this)), kovra::ids::kSlot_PalvoEngine_Logger_get_logEnabled);
    if (!enabled.function(enabled.receiver, enabled.method)) return;
    KovraObject* handler = NullCheck(Handler(__this));
    auto call = InterfaceCall<LogExceptionFunction>(handler, ClassOf(kovra::ids::kType_PalvoEngine_ILogHandler), kovra::ids::kSlot_PalvoEngine_ILogHandler_LogException);
    call.function(call.receiver, exception, context, call.method);
}

// ---- DebugLogHandler ------------------------------------------------------------------------------

void PalvoEngine_DebugLogHandler__ctor(PalvoEngine_DebugLogHandler* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

void PalvoEngine_DebugLogHandler_LogFormat(PalvoEngine_DebugLogHandler*, int32_t logType, PalvoEngine_Object* context, System_String* format, KovraArray* args,
                                           const KovraMethodInfo*)
{
    // Formatting ends here: the engine receives one finished string, and the context object is
    // passed beside it without entering the text.
    System_String* text = System_String_Format(format, args, MethodOf(kovra::ids::kMethod_System_String_Format));
    PalvoEngine_DebugLogHandler_Internal_Log(logType, text, context, MethodOf(kovra::ids::kMethod_PalvoEngine_DebugLogHandler_Internal_Log));
}

// Hands over the exception object itself, not a text made from it, so no managed formatting takes
// place on this path.
void PalvoEngine_DebugLogHandler_LogException(PalvoEngine_DebugLogHandler*, System_Exception* exception, PalvoEngine_Object* context, const KovraMethodInfo*)
{
    PalvoEngine_DebugLogHandler_Internal_LogException(exception, context, MethodOf(kovra::ids::kMethod_PalvoEngine_DebugLogHandler_Internal_LogException));
}

// ---- Debug ----------------------------------------------------------------------------------------

void PalvoEngine_Debug__cctor(const KovraMethodInfo*)
{
    auto* handler = As<PalvoEngine_DebugLogHandler>(NewObject(kovra::ids::kType_PalvoEngine_DebugLogHandler));
    PalvoEngine_DebugLogHandler__ctor(handler, MethodOf(kovra::ids::kMethod_PalvoEngine_DebugLogHandler__ctor));
    auto* logger = As<PalvoEngine_Logger>(NewObject(kovra::ids::kType_PalvoEngine_Logger));
    PalvoEngine_Logger__ctor(logger, reinterpret_cast<KovraObject*>(handler), MethodOf(kovra::ids::kMethod_PalvoEngine_Logger__ctor));
    // Published last, after both constructors have run, so the field never holds a logger that
    // still lacks its handler or filter.
    static_cast<PalvoEngine_Debug_StaticFields*>(StaticFieldData(ClassOf(kovra::ids::kType_PalvoEngine_Debug)))->s_Logger = reinterpret_cast<KovraObject*>(logger);
}

KovraObject* PalvoEngine_Debug_get_logger(const KovraMethodInfo*) { return StaticLogger(); }
void PalvoEngine_Debug_Log(System_Object* message, const KovraMethodInfo*) { LoggerLog(3, message); }
// Errors carry 0, the lowest value used here, so any filter of zero or more lets them through;
// only the enabled switch can then stop them.
void PalvoEngine_Debug_LogError_Object(System_Object* message, const KovraMethodInfo*) { LoggerLog(0, message); }
void PalvoEngine_Debug_LogError_Object_Object(System_Object* message, PalvoEngine_Object* context, const KovraMethodInfo*) { LoggerLogWithContext(0, message, context); }
// Warnings carry 2: they pass with a filter of 2 or 3 and are stopped by 0 or 1.
void PalvoEngine_Debug_LogWarning_Object(System_Object* message, const KovraMethodInfo*) { LoggerLog(2, message); }
void PalvoEngine_Debug_LogWarning_Object_Object(System_Object* message, PalvoEngine_Object* context, const KovraMethodInfo*) { LoggerLogWithContext(2, message, context); }
void PalvoEngine_Debug_LogException_Exception(System_Exception* exception, const KovraMethodInfo*) { LoggerLogException(exception, nullptr); }
void PalvoEngine_Debug_LogException_Exception_Object(System_Exception* exception, PalvoEngine_Object* context, const KovraMethodInfo*) { LoggerLogException(exception, context); }

// ---- Application's log callbacks ------------------------------------------------------------------

// The main-thread handler hears lines logged on the main thread, the other every line.
void PalvoEngine_Application_CallLogCallback(System_String* logString, System_String* stackTrace, int32_t type, bool invokedOnMainThread, const KovraMethodInfo*)
{
    auto* statics = StaticFields<PalvoEngine_Application_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Application));
    const KovraMethodInfo* invoke = MethodOf(kovra::ids::kMethod_PalvoEngine_Application_LogCallback_Invoke);
    // A line logged on the main thread reaches both handlers, this one first. A line from another
    // thread skips this call and reaches only the second.
    if (invokedOnMainThread && statics->s_LogCallbackHandler)
        PalvoEngine_Application_LogCallback_Invoke(statics->s_LogCallbackHandler, logString, stackTrace, type, invoke);
    // The field is read after the first handler has returned, so a change that handler makes to it
    // already counts for this line. The local copy keeps the tested and the invoked delegate the
    // same.
    if (PalvoEngine_Application_LogCallback* threaded = statics->s_LogCallbackHandlerThreaded)
        PalvoEngine_Application_LogCallback_Invoke(threaded, logString, stackTrace, type, invoke);
}

// ---- Unhandled exceptions -------------------------------------------------------------------------

void PalvoEngine_UnhandledExceptionHandler_RegisterUECatcher(const KovraMethodInfo*)
{
    System_AppDomain* domain = System_AppDomain_get_CurrentDomain(MethodOf(kovra::ids::kMethod_System_AppDomain_get_CurrentDomain));
    // The target is null because the catcher is a static method; its first parameter is the
    // event's sender, not an instance.
    KovraObject* catcher = NewDelegate(kovra::ids::kType_System_UnhandledExceptionEventHandler, nullptr,
                                       kovra::ids::kMethod_PalvoEngine_UnhandledExceptionHandler_HandleUnhandledException);
    System_AppDomain_add_UnhandledException(NullCheck(domain), As<System_UnhandledExceptionEventHandler>(catcher),
                                            MethodOf(kovra::ids::kMethod_System_AppDomain_add_UnhandledException));
}

// Whatever was thrown, the engine's handler hears of it after the logging.
void PalvoEngine_UnhandledExceptionHandler_HandleUnhandledException(System_Object*, System_UnhandledExceptionEventArgs* args, const KovraMethodInfo*)
{
    System_Object* thrown = System_UnhandledExceptionEventArgs_get_ExceptionObject(NullCheck(args), MethodOf(kovra::ids::kMethod_System_UnhandledExceptionEventArgs_get_ExceptionObject));
    // A thrown object that is not a System_Exception gives null here. It is then not printed, as
    // PrintException needs an exception's ToString and inner exception.
    KovraObject* exception = IsInstance(reinterpret_cast<KovraObject*>(thrown), ClassOf(kovra::ids::kType_System_Exception));
    if (exception)
        PalvoEngine_UnhandledExceptionHandler_PrintException(As<System_String>(Literal(kovra::ids::kLiteral_UnhandledExceptionTitle)), As<System_Exception>(exception),
                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_UnhandledExceptionHandler_PrintException));
    PalvoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler(MethodOf(kovra::ids::kMethod_PalvoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler));
}

// One error line per exception of the chain, outer to inner.
void PalvoEngine_UnhandledExceptionHandler_PrintException(System_String* title, System_Exception* e, const KovraMethodInfo*)
{
    using ToStringFunction = System_String* (*)(void*, const KovraMethodInfo*);
    // For an exception A wrapping B, the first pass logs the caller's title with A's text and the
    // second logs the inner title with B's text. The loop ends when B has no inner exception.
    for (;;)
    {
        // The null check matters only on the first pass, for the caller's argument; later passes
        // start with an e already tested at the bottom of the loop.
        auto text = VirtualCall<ToStringFunction>(reinterpret_cast<KovraObject*>(NullCheck(e)), kovra::ids::kSlot_System_Object_ToString);
        System_String* line = System_String_Concat_String_String(title, text.function(text.receiver, text.method), MethodOf(kovra::ids::kMethod_System_String_Concat_String_String));
        // Logged as error text of type 0 and not through LogException, so these lines pass the
        // type filter like any other error and reach whatever handler the static logger holds.
        PalvoEngine_Debug_LogError_Object(reinterpret_cast<System_Object*>(line), MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_LogError_Object));
        e = System_Exception_get_InnerException(e, MethodOf(kovra::ids::kMethod_System_Exception_get_InnerException));
        if (!e) return;
        title = As<System_String>(Literal(kovra::ids::kLiteral_InnerExceptionTitle));
    }
}
