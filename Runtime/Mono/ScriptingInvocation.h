#pragma once
// Calls from engine code into managed code: a managed exception never escapes; it is kept and
// written to the log with its managed stack trace.
#include <cstdint>
#include <string>

#include "Runtime/Mono/ScriptingTypes.h"

struct ScriptingArguments
{
    static constexpr int kMaxArguments = 10;
    void* arguments[kMaxArguments] = {};
    int count = 0;

    void AddPointer(void* pointer) { arguments[count++] = pointer; }
    int GetCount() const { return count; }
    bool MatchesParameterCount(const ScriptingMethod* method) const;
    // Drops extra arguments from the end when the method takes fewer.
    void AdjustArgumentCount(const ScriptingMethod* method);
};

struct ScriptingInvocation
{
    const ScriptingMethod* method = nullptr;
    KovraObject* object = nullptr;
    int32_t logInstanceID = 0;
    bool logException = true;
    KovraObject* exception = nullptr;
    ScriptingArguments arguments;

    ScriptingInvocation() = default;
    explicit ScriptingInvocation(const ScriptingMethod* m) : method(m) {}
    ScriptingInvocation(const char* assembly, const char* namespaze, const char* className, const char* methodName);
    ScriptingInvocation(ScriptingClass* klass, const char* methodName);

    // Flag bit 0: the arguments are managed objects the runtime converts to the parameter types.
    KovraObject* Invoke(int flags = 0);
    KovraObject* InvokeIgnoringException() { return Invoke(0); }
    bool CheckArguments() const { return method != nullptr && arguments.MatchesParameterCount(method); }
    KovraObject* InvokeIfArgumentsMatch() { return CheckArguments() ? Invoke(0) : nullptr; }
    void AdjustArgumentCount() { arguments.AdjustArgumentCount(method); }
};

// A call without arguments: the per-frame messages. Nothing to fill but the target.
struct ScriptingInvocationNoArgs
{
    const ScriptingMethod* method = nullptr;
    KovraObject* object = nullptr;
    int32_t logInstanceID = 0;
    KovraObject* exception = nullptr;
    // The method passed ScriptingMethodIsDirectlyCallable: its code is called without the
    // runtime's general invoke.
    bool direct = false;

    ScriptingInvocationNoArgs(const ScriptingMethod* m, KovraObject* o, int32_t instanceID, bool directCall = false)
        : method(m), object(o), logInstanceID(instanceID), direct(directCall)
    {
    }
    // Logs a managed exception (as ScriptingInvocation does) and answers the result, null after one.
    KovraObject* InvokeIgnoringException();
};

// An instance method with code, without parameters and without a result.
bool ScriptingMethodIsDirectlyCallable(const ScriptingMethod* method);

// Writes one exception entry (mode 0x20104) with the managed message and stack trace.
void LogManagedException(KovraObject* exception, int32_t instanceID, const char* prefix);
// How many invocations are running on the main thread (the log hook adds traces only then).
int GetMainThreadScriptDepth();
