#pragma once
// Calling managed code from the runtime: constructors, static constructors, and the dispatch of
// virtual and interface calls.
#include <cstdint>

#include "libkovra/vm/Records.h"

// The method a dispatch lookup chose and the receiver to pass it.
struct KovraCallTarget
{
    void* receiver;
    const KovraMethodInfo* method;
};

namespace kovra::vm::Runtime
{
    // Runs the class's parameterless ".ctor" (found in the class or its parents) on the object, or on
    // the value after the header for a value type. A managed exception is dropped, or handed back.
    void RunDefaultConstructor(KovraObject* object);
    void RunDefaultConstructorCatching(KovraObject* object, KovraObject** exception);

    // Runs the class's static constructor once; other threads wait until it finished, the thread that
    // runs it passes straight through. A constructor that throws still counts as run.
    void RunStaticConstructor(KovraClass* klass);
    inline bool StaticConstructorPending(const KovraClass* klass)
    {
        return (__atomic_load_n(&klass->flags, __ATOMIC_RELAXED) & kClassHasStaticConstructor) &&
               __atomic_load_n(&klass->cctorFinished, __ATOMIC_ACQUIRE) != 1;
    }

    // System.ExecutionEngineException when the method has no compiled code.
    void RaiseIfMethodHasNoCode(const KovraMethodInfo* method);

    KovraCallTarget GetVirtualInvokeData(uint16_t slot, KovraObject* object);
    KovraCallTarget GetInterfaceInvokeData(uint16_t slot, KovraClass* interfaceClass, KovraObject* object);
}

namespace kovra::vm::Method
{
    inline const char* Name(const KovraMethodInfo* method) { return method->name; }
    inline const KovraType* ReturnType(const KovraMethodInfo* method) { return method->returnType; }
    inline KovraClass* DeclaringClass(const KovraMethodInfo* method) { return method->declaringClass; }
    inline uint8_t GetParamCount(const KovraMethodInfo* method) { return method->parameterCount; }
    inline const KovraType* ParameterType(const KovraMethodInfo* method, uint32_t position)
    {
        return position < method->parameterCount ? method->parameters[position].parameterType : nullptr;
    }
    inline bool IsGeneric(const KovraMethodInfo* method) { return method->isGeneric; }
    inline bool IsInflated(const KovraMethodInfo* method) { return method->isInflated; }
    inline bool IsInstance(const KovraMethodInfo* method) { return !(method->flags & 0x10); }
}

namespace kovra::vm::Field
{
    inline const char* Name(const KovraFieldInfo* field) { return field->name; }
    inline const KovraType* Type(const KovraFieldInfo* field) { return field->type; }
    inline KovraClass* Parent(const KovraFieldInfo* field) { return field->parent; }
    inline int32_t Offset(const KovraFieldInfo* field) { return field->offset; }
    inline uint16_t Flags(const KovraFieldInfo* field) { return uint16_t(field->type->Attributes()); }
    inline bool IsInstance(const KovraFieldInfo* field) { return !(Flags(field) & 0x10); }
    inline bool IsNormalStatic(const KovraFieldInfo* field) { return (Flags(field) & 0x50) == 0x10 && field->offset != -1; }
    inline bool IsThreadStatic(const KovraFieldInfo* field) { return (Flags(field) & 0x50) == 0x10 && field->offset == -1; }
}
