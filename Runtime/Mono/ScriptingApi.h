#pragma once
// The facade over the managed runtime: the only engine code that includes the runtime's C API.
#include <cstdint>
#include <string>

#include "Runtime/Mono/ScriptingTypes.h"

enum ScriptingMethodSearchFlags : int
{
    kScriptingInstanceMethodsOnly = 1,
    kScriptingStaticMethodsOnly = 2,
    kScriptingNoParametersOnly = 4,
    kScriptingDoNotSearchBase = 8,
};

// The first method of that name declared by the class (then by each base unless flag 8) whose
// parameter count is `count` (-1: any); generic method definitions are skipped.
const ScriptingMethod* ScriptingFindMethodWithFlags(ScriptingClass* klass, const char* name, int count, int flags);
const ScriptingMethod* ScriptingFindMethod(ScriptingClass* klass, const char* name, int count);
ScriptingClass* ScriptingClassFromName(const ScriptingImage* image, const char* namespaze, const char* name);
bool ScriptingClassIsSubclassOf(ScriptingClass* klass, ScriptingClass* parent);
const char* ScriptingClassGetName(ScriptingClass* klass);
const char* ScriptingClassGetNamespace(ScriptingClass* klass);
int32_t ScriptingClassArrayElementSize(ScriptingClass* arrayClass);
ScriptingClass* ScriptingArrayClassOf(ScriptingClass* elementClass);

// Null gives ""; a lone surrogate is written as its own three-byte sequence.
std::string ScriptingStringToUtf8(ScriptingString* string);
ScriptingString* ScriptingStringNew(const char* utf8);

// The new object without its constructor; null when the class is null or allocation raised.
KovraObject* ScriptingObjectNew(ScriptingClass* klass);

// Raise a managed exception; messages are cut at 5,119 characters.
[[noreturn]] void ScriptingRaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseException(const ScriptingImage* image, const char* namespaze, const char* name, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
template<class T>
T* ScriptingCheckNotNull(T* pointer)
{
    if (pointer == nullptr)
        ScriptingRaiseNullException("(null)");
    return pointer;
}
// The message a raise of that format would carry (the cut included).
std::string ScriptingFormatExceptionMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

void ScriptingAddInternalCallUnchecked(const char* name, const void* function);
