/*
 * Collects arguments for managed calls, runs the calls, and turns any managed exception they end
 * with into a log entry. ScriptingInvocation pairs a method with an argument block, while
 * ScriptingInvocationNoArgs takes a shorter path for parameterless calls. Both keep the exception
 * in a member and can pass it to LogManagedException. Logging itself calls managed code to extract
 * the message and tidy the trace, so those helpers must not report their own failures in a way
 * that leads back into themselves without end.
 */
#include "Runtime/Mono/ScriptingInvocation.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/metadata/Records.h"

namespace
{
// SetProjectFolder runs once per runtime, before the first trace is post-processed.
bool s_ProjectFolderSet;
}

// AddValue is told just the kind, so the slot at the current count has to be filled before it is
// called; the other value kinds follow the same order.
void ScriptingArguments::AddBoolean(bool value)
{
    values[count].boolean = value ? 1 : 0;
    AddValue(kBoolean);
}

void ScriptingArguments::AddInt(int32_t value)
{
    values[count].int32 = value;
    AddValue(kInt);
}

void ScriptingArguments::AddFloat(float value)
{
    values[count].single = value;
    AddValue(kFloat);
}

void ScriptingArguments::AddString(const char* utf8)
{
    AddReference(kString, ScriptingStringNew(utf8));
}

void ScriptingArguments::AddObject(KovraObject* object)
{
    AddReference(kObject, object);
}

// Only an address is passed, without a size, so the value behind it must stay alive until the call
// has run. A managed method can also write through it, which is how ExtractManagedExceptionInfo
// gets its two strings back.
void ScriptingArguments::AddStruct(void* value)
{
    AddReference(kStruct, value);
}

void ScriptingArguments::AddArray(ScriptingArray* array)
{
    AddReference(kArray, array);
}

void ScriptingArguments::AddEnum(int32_t value)
{
    values[count].int32 = value;
    AddValue(kEnum);
}

void ScriptingArguments::AddInt64(int64_t value)
{
    values[count].int64 = value;
    AddValue(kInt64);
}

void ScriptingArguments::AddIntPtr(void* value)
{
    values[count].pointer = value;
    AddValue(kIntPtr);
}

bool ScriptingArguments::MatchesParameterCount(const ScriptingMethod* method) const
{
    return method != nullptr && static_cast<uint32_t>(count) == kovra_method_get_param_count(method);
}

// Only ever lowers the count: three arguments for a one-parameter method become one, while one
// argument for a two-parameter method stays one and still fails MatchesParameterCount.
void ScriptingArguments::AdjustArgumentCount(const ScriptingMethod* method)
{
    if (method == nullptr)
        return;
    const int parameters = static_cast<int>(kovra_method_get_param_count(method));
    if (parameters < count)
        count = parameters;
}

ScriptingInvocation::ScriptingInvocation(const char* assembly, const char* namespaze, const char* className, const char* methodName)
    : method(FindScriptingMethod(assembly, namespaze, className, methodName))
{
}

// A count of -1 accepts any number of parameters, so with overloads the first one found is taken.
// A null class leaves the method null.
ScriptingInvocation::ScriptingInvocation(ScriptingClass* klass, const char* methodName)
    : method(klass != nullptr ? ScriptingFindMethod(klass, methodName, -1) : nullptr)
{
}

// Bit 1 of flags sends the arguments as objects; otherwise the block's pointers go through as they
// are. Null is returned after an exception but also for a method that yields nothing or null, so
// callers tell these apart by the exception member, which is reset on each call.
KovraObject* ScriptingInvocation::Invoke(int flags)
{
    exception = nullptr;
    KovraObject* result;
    if (flags & 1)
        result = kovra_invoke_with_object_arguments(method, object, reinterpret_cast<KovraObject**>(arguments.arguments), arguments.count,
                                                    &exception);
    else
        result = ScriptingMethodInvoke(method, object, arguments, &exception);
    if (exception != nullptr)
    {
        if (logException)
            LogManagedException(exception, logInstanceID, "");
        return nullptr;
    }
    return result;
}

KovraObject* ScriptingInvocation::Invoke(KovraObject** exceptionOut, int flags)
{
    if (exceptionOut != nullptr)
        *exceptionOut = nullptr;
    KovraObject* result = Invoke(flags);
    if (exceptionOut != nullptr)
        *exceptionOut = exception;
    return result;
}

// False stands for a managed false, a null result and an exception alike; exceptionOut separates
// the last case.
bool ScriptingInvocation::InvokeReturningBool(KovraObject** exceptionOut, int flags)
{
    KovraObject* result = Invoke(exceptionOut, flags);
    return exception == nullptr && result != nullptr && *static_cast<const uint8_t*>(ScriptingObjectUnbox(result)) != 0;
}

int32_t ScriptingInvocation::InvokeReturningInt(KovraObject** exceptionOut, int flags)
{
    KovraObject* result = Invoke(exceptionOut, flags);
    return exception == nullptr && result != nullptr ? *static_cast<const int32_t*>(ScriptingObjectUnbox(result)) : 0;
}

KovraObject* InvokeStaticWithEngineObject(const ScriptingMethod* method, Object* object)
{
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(GetOrCreateManagedWrapper(object));
    return invocation.Invoke(0);
}

namespace
{
constexpr int kElementTypeVoid = 1;

// An instance method without parameters or result is called through its code directly: this is
// the per-frame path of every script, and the runtime's general invoke adds a call chain and an
// argument block it does not need. Exceptions are caught as the runtime's invoke catches them.
KovraObject* CallDirectly(const KovraMethodInfo* method, KovraObject* object, KovraObject** exception)
{
    try
    {
        reinterpret_cast<void (*)(KovraObject*, const KovraMethodInfo*)>(method->methodPointer)(object, method);
    }
    catch (const KovraExceptionWrapper& wrapper)
    {
        *exception = wrapper.exception();
    }
    return nullptr;
}
}

bool ScriptingMethodIsDirectlyCallable(const ScriptingMethod* method)
{
    return method != nullptr && method->methodPointer != nullptr && method->parameterCount == 0 && kovra_method_flag_instance(method) &&
           kovra_type_get_type(method->returnType) == kElementTypeVoid;
}

// The exception is kept from the caller's control flow but is still logged, and it remains
// readable in the member afterwards.
KovraObject* ScriptingInvocationNoArgs::InvokeIgnoringException()
{
    exception = nullptr;
    KovraObject* result = direct ? CallDirectly(method, object, &exception) : kovra_runtime_invoke(method, object, nullptr, &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, logInstanceID, "");
        return nullptr;
    }
    return result;
}

void PostprocessManagedStackTrace(const std::string& text, std::string& result)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (!s_ProjectFolderSet)
    {
        // Set before the call because a failing SetProjectFolder is logged below, which comes back
        // into this function; the flag stops that second pass from calling it again.
        s_ProjectFolderSet = true;
        if (const ScriptingMethod* setFolder = common.Method("StackTraceUtility", "SetProjectFolder"))
        {
            ScriptingInvocation invocation(setFolder);
            invocation.arguments.AddString("KOVRATOBEIMPLEMENTED");
            invocation.logException = false;
            if (invocation.Invoke() == nullptr && invocation.exception != nullptr)
                LogManagedException(invocation.exception, 0, "");
        }
    }
    const ScriptingMethod* postprocess = common.Method("StackTraceUtility", "PostprocessStacktrace");
    // Here and after a failed call, result keeps whatever the caller had in it.
    if (postprocess == nullptr)
        return;
    ScriptingArguments arguments;
    arguments.AddString(text.c_str());
    arguments.AddBoolean(true);
    KovraObject* exception = nullptr;
    KovraObject* processed = ScriptingMethodInvoke(postprocess, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        // Printed plainly, since LogManagedException would postprocess another trace and could
        // fail here again without end.
        ConsolePrintf("Failed to postprocess stacktrace\n");
        return;
    }
    result = ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(processed));
}

void ExtractManagedExceptionInfo(KovraObject* exception, ManagedExceptionInfo& info)
{
    if (const ScriptingMethod* extract = GetCommonScriptingClasses().Method("StackTraceUtility", "ExtractStringFromExceptionInternal"))
    {
        KovraString* message = nullptr;
        KovraString* trace = nullptr;
        ScriptingArguments arguments;
        arguments.AddObject(exception);
        // The managed method fills these two locals through their addresses; a string it leaves
        // null becomes empty text below.
        arguments.AddStruct(&message);
        arguments.AddStruct(&trace);
        KovraObject* inner = nullptr;
        ScriptingMethodInvoke(extract, nullptr, arguments, &inner);
        if (inner != nullptr)
        {
            std::string text = "Couldn't extract exception string from exception (another exception of class '";
            text += ScriptingClassGetName(ScriptingObjectGetClass(inner));
            text += "' was thrown while processing the stack trace)";
            // Logged as a plain message naming just the class: extracting text from this second
            // exception would use the very method that has just thrown.
            LogDebugMessage(text.c_str(), 0, "", 430, kLogError, 0, 0);
            return;
        }
        info.message = ScriptingStringToUtf8(message);
        info.unprocessedStackTrace = ScriptingStringToUtf8(trace);
        PostprocessManagedStackTrace(info.unprocessedStackTrace, info.stackTrace);
    }
    info.errorNumber = 0;
    info.file = "currently not available on kovra";
    info.line = -1;
}

// The prefix goes directly before the message with no separator, so "Load: " and "bad data" give
// "Load: bad data"; null or empty adds nothing.
void LogManagedException(KovraObject* exception, int32_t instanceID, const char* prefix)
{
    ManagedExceptionInfo info;
    ExtractManagedExceptionInfo(exception, info);
    if (prefix != nullptr && prefix[0] != '\0')
        info.message = prefix + info.message;
    DispatchLogEntry(info.message, info.stackTrace, info.unprocessedStackTrace, info.errorNumber, info.file, info.line, 0x20104, instanceID);
}

// Needed when a new runtime replaces the old one: with the flag still set, SetProjectFolder would
// not be called in the new runtime.
void ResetManagedStackTraceSetup()
{
    s_ProjectFolderSet = false;
}
