#pragma once
// Registering the engine's internal calls. Each goes through ScriptingAddInternalCall, which checks
// the native function against the signature kovragen derived from the managed declaration; a
// mismatch does not compile.
#include "KovraSet/InternalCalls.h"
#include "Runtime/Mono/ScriptingApi.h"

template<class Expected>
void ScriptingAddInternalCallChecked(const char* name, Expected function)
{
    ScriptingAddInternalCallUnchecked(name, reinterpret_cast<const void*>(function));
}

// ScriptingAddInternalCall("PalvoEngine.Object::Destroy", PalvoEngine_Object_Destroy, &Object_Destroy)
#define ScriptingAddInternalCall(ManagedName, CxxName, Function) \
    ScriptingAddInternalCallChecked<kovra::icalls::CxxName##_ftn>(ManagedName, Function)

// The engine's registration routines, each run once by RegisterEngineCallList before the runtime
// starts.
typedef void (*EngineCallRegistration)();
struct EngineCallRegistrar
{
    explicit EngineCallRegistrar(EngineCallRegistration registration);
};
void RegisterEngineCallList();

// Each family of internal calls registers from its own file.
void RegisterTransformBindings();
void RegisterMathBindings();
