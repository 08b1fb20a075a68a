#pragma once
// Calling managed code from the runtime: constructors, static constructors, and the dispatch of
// virtual and interface calls.
#include <cstdint>
#include <string>

#include "libkovra/vm/Members.h"
#include "libkovra/metadata/Records.h"

// The method a dispatch lookup chose and the receiver to pass it.
struct KovraCallTarget
{
    void* receiver;
    const KovraMethodInfo* method;
};

namespace kovra::vm::Runtime
{
    // Generic invocation through the method's invoker. Element i of the argument array is the
    // argument itself for a reference parameter, the address of its value for a value-type or
    // by-reference one. A managed exception (a missing compiled body included) is caught, stored in
    // the out parameter when one is given, and the result is then null. Other failures pass.
    KovraObject* CallMethod(const KovraMethodInfo* method, void* receiver, void** arguments, KovraObject** exception);
    // The delegate's "Invoke" with the delegate as receiver.
    KovraObject* CallDelegate(KovraObject* delegate, void** arguments, KovraObject** exception);
    // Arguments as managed objects: value-type parameters read from their boxes (a null box gives a
    // zero value; a null for a by-reference value parameter is replaced in the caller's array by a
    // new object), an unmanaged-pointer result comes back as a System.Reflection.Pointer.
    KovraObject* CallWithBoxedArguments(const KovraMethodInfo* method, void* receiver, KovraObject** arguments, int32_t count,
                                        KovraObject** exception);
    KovraObject* CallWithObjectArray(const KovraMethodInfo* method, void* receiver, KovraArray* arguments, KovraObject** exception);
    // Constructors give their object: the boxed receiver's value, or a new object when no receiver is given.
    KovraObject* CallWithArgumentPointers(const KovraMethodInfo* method, void* receiver, void** arguments, KovraObject** exception);

    // Runs the class's parameterless ".ctor" (found in the class or its parents) on the object, or on
    // the value after the header for a value type. A managed exception is dropped, or handed back.
    void RunDefaultConstructor(KovraObject* object);
    void RunDefaultConstructorCatching(KovraObject* object, KovraObject** exception);

    // Runs the class's static constructor once; other threads wait until it finished, the thread that
    // runs it passes straight through. A constructor that throws still counts as run, and its
    // exception is raised once, as the inner exception of a System.TypeInitializationException.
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
