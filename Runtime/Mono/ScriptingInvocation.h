#pragma once
// Calls from engine code into managed code: a managed exception never escapes; it is kept and
// written to the log with its managed stack trace.
#include <cstdint>
#include <string>

#include "Runtime/Hooks/ScriptingTypes.h"

class Object;

// The argument block of one call: a value slot, an argument pointer and a type code per argument.
// Value types arrive at the method through their pointer; a reference argument is the pointer.
struct ScriptingArguments
{
    static constexpr int kMaxArguments = 10;
    enum TypeCode : int32_t
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
        kEnum = 7,
        kInt64 = 8,
        kIntPtr = 9,
    };
    union Value
    {
        uint8_t boolean;
        int32_t int32;
        float single;
        int64_t int64;
        void* pointer;
    };

    Value values[kMaxArguments] = {};
    void* arguments[kMaxArguments] = {};
    int32_t types[kMaxArguments] = {};
    int count = 0;

    // The adders do not check the capacity: callers never add more than ten.
    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    // A new managed string of the UTF-8 text.
    void AddString(const char* utf8);
    void AddObject(KovraObject* object);
    // The value must live until the call returns.
    void AddStruct(void* value);
    void AddArray(ScriptingArray* array);
    void AddEnum(int32_t value);
    void AddInt64(int64_t value);
    void AddIntPtr(void* value);

    int GetCount() const { return count; }
    bool MatchesParameterCount(const ScriptingMethod* method) const;
    // Drops extra arguments from the end when the method takes fewer.
    void AdjustArgumentCount(const ScriptingMethod* method);

private:
    void AddValue(TypeCode type) { types[count] = type; arguments[count] = &values[count]; ++count; }
    void AddReference(TypeCode type, void* pointer) { types[count] = type; arguments[count] = pointer; ++count; }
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
    // The exception of the call stays in `exception` (and in the caller's holder when given).
    KovraObject* Invoke(int flags = 0);
    KovraObject* Invoke(KovraObject** exceptionOut, int flags);
    // The value inside the boxed result; false and 0 after an exception.
    bool InvokeReturningBool(KovraObject** exceptionOut = nullptr, int flags = 0);
    int32_t InvokeReturningInt(KovraObject** exceptionOut = nullptr, int flags = 0);
    KovraObject* InvokeIgnoringException() { return Invoke(0); }
    bool CheckArguments() const { return method != nullptr && arguments.MatchesParameterCount(method); }
    KovraObject* InvokeIfArgumentsMatch() { return CheckArguments() ? Invoke(0) : nullptr; }
    void AdjustArgumentCount() { arguments.AdjustArgumentCount(method); }
};

// A static method called with the managed wrapper of an engine object (the camera callbacks).
KovraObject* InvokeStaticWithEngineObject(const ScriptingMethod* method, Object* object);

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

// What the log gets of a managed exception.
struct ManagedExceptionInfo
{
    std::string message;
    std::string stackTrace;  // post-processed
    std::string unprocessedStackTrace;
    int32_t errorNumber = 0;
    std::string file;
    int32_t line = 0;
};
void ExtractManagedExceptionInfo(KovraObject* exception, ManagedExceptionInfo& info);
// The engine assembly's rewrite of a managed trace; `result` is left as it was when that fails.
void PostprocessManagedStackTrace(const std::string& text, std::string& result);
// Writes one exception entry (mode 0x20104); a prefix goes directly before the message.
void LogManagedException(KovraObject* exception, int32_t instanceID, const char* prefix);
// The once-per-runtime call that hands the engine assembly its project folder runs again.
void ResetManagedStackTraceSetup();
