#include "Runtime/Mono/ScriptingInvocation.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Threads/MainThread.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Records.h"

namespace
{
// Counted per thread (no thread test on the per-frame path); read for the main thread only.
thread_local int t_ScriptDepth;

// Extracts "<Class>: <message>" and the trace through the engine assembly's helpers.
void ExtractExceptionText(KovraObject* exception, std::string& message, std::string& stackTrace)
{
    const ScriptingMethod* extract = GetCommonScriptingClasses().Method("StackTraceUtility", "ExtractStringFromExceptionInternal");
    if (extract == nullptr)
        return;
    KovraString* managedMessage = nullptr;
    KovraString* managedTrace = nullptr;
    void* arguments[3] = {exception, &managedMessage, &managedTrace};
    KovraObject* inner = nullptr;
    kovra_runtime_invoke(extract, nullptr, arguments, &inner);
    if (inner != nullptr)
    {
        std::string text = "Couldn't extract exception string from exception (another exception of class '";
        text += kovra_name_of_class(kovra_class_of_object(inner));
        text += "' was thrown while processing the stack trace)";
        LogDebugMessage(text.c_str(), 0, "", 430, kLogError, 0, 0);
        return;
    }
    message = ScriptingStringToUtf8(managedMessage);
    stackTrace = ScriptingStringToUtf8(managedTrace);
}
}

bool ScriptingArguments::MatchesParameterCount(const ScriptingMethod* method) const
{
    return method != nullptr && static_cast<uint32_t>(count) == kovra_method_get_param_count(method);
}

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

ScriptingInvocation::ScriptingInvocation(ScriptingClass* klass, const char* methodName)
    : method(klass != nullptr ? ScriptingFindMethod(klass, methodName, -1) : nullptr)
{
}

KovraObject* ScriptingInvocation::Invoke(int flags)
{
    exception = nullptr;
    ++t_ScriptDepth;
    KovraObject* result;
    if (flags & 1)
        result = kovra_invoke_with_object_arguments(method, object, reinterpret_cast<KovraObject**>(arguments.arguments), arguments.count,
                                                    &exception);
    else
        result = kovra_runtime_invoke(method, object, arguments.arguments, &exception);
    --t_ScriptDepth;
    if (exception != nullptr)
    {
        if (logException)
            LogManagedException(exception, logInstanceID, "");
        return nullptr;
    }
    return result;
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

KovraObject* ScriptingInvocationNoArgs::InvokeIgnoringException()
{
    exception = nullptr;
    ++t_ScriptDepth;
    KovraObject* result = direct ? CallDirectly(method, object, &exception) : kovra_runtime_invoke(method, object, nullptr, &exception);
    --t_ScriptDepth;
    if (exception != nullptr)
    {
        LogManagedException(exception, logInstanceID, "");
        return nullptr;
    }
    return result;
}

void LogManagedException(KovraObject* exception, int32_t instanceID, const char* prefix)
{
    std::string message;
    std::string stackTrace;
    ExtractExceptionText(exception, message, stackTrace);
    if (prefix != nullptr && prefix[0] != '\0')
        message = prefix + message;
    DispatchLogEntry(message, stackTrace, stackTrace, 0, "currently not available on kovra", -1, 0x20104, instanceID);
}

int GetMainThreadScriptDepth()
{
    return CurrentThreadIsMainThread() ? t_ScriptDepth : 0;
}
