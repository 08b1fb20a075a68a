#include "Runtime/Mono/ScriptingInvocation.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Threads/MainThread.h"
#include "libkovra/vm/EmbeddingApi.h"

namespace
{
int s_MainThreadScriptDepth;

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
    const bool mainThread = CurrentThreadIsMainThread();
    if (mainThread)
        ++s_MainThreadScriptDepth;
    KovraObject* result;
    if (flags & 1)
        result = kovra_invoke_with_object_arguments(method, object, reinterpret_cast<KovraObject**>(arguments.arguments), arguments.count,
                                                    &exception);
    else
        result = kovra_runtime_invoke(method, object, arguments.arguments, &exception);
    if (mainThread)
        --s_MainThreadScriptDepth;
    if (exception != nullptr)
    {
        if (logException)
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
    return s_MainThreadScriptDepth;
}
