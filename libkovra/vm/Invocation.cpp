#include "libkovra/vm/Invocation.h"

#include "libkovra/os/Threading.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/TypeName.h"

#include <cstring>
#include <vector>

namespace kovra::vm::Runtime
{
    namespace
    {
        os::FastMutex& StaticConstructorMutex()
        {
            static os::FastMutex* mutex = new os::FastMutex();
            return *mutex;
        }

        inline KovraObject* Invoke(const KovraMethodInfo* method, void* receiver, void** arguments)
        {
            // The common case tested here: only a method without code takes the call that raises.
            if (__builtin_expect(!method->methodPointer, 0)) Runtime::RaiseIfMethodHasNoCode(method);
            if (!method->invoker)
                Exception::RaiseNotSupported(__FILE__, __LINE__, "Invoke", "the method has no invoker");
            return method->invoker(method, receiver, arguments);
        }

        void CallDefaultConstructor(KovraObject* object, KovraObject** exception)
        {
            const KovraMethodInfo* constructor = Class::GetMethodFromName(object->klass, ".ctor", 0);
            if (!constructor) return;
            void* receiver = Class::IsValueType(constructor->declaringClass) ? static_cast<void*>(object + 1) : object;
            try
            {
                RaiseIfMethodHasNoCode(constructor);
                constructor->invoker(constructor, receiver, nullptr);
            }
            catch (const KovraExceptionWrapper& wrapper)
            {
                if (exception) *exception = wrapper.exception();
            }
        }

        KovraCallTarget TargetOf(const KovraMethodInfo* method, KovraObject* object)
        {
            if (__builtin_expect(!method->methodPointer, 0)) RaiseIfMethodHasNoCode(method);
            KovraClass* declaring = method->declaringClass;
            bool unboxed = Class::IsValueType(declaring) && !Class::IsEnum(declaring);
            return {unboxed ? static_cast<void*>(object + 1) : object, method};
        }
    }

    KovraObject* CallMethod(const KovraMethodInfo* method, void* receiver, void** arguments, KovraObject** exception)
    {
        if (exception) *exception = nullptr;
        try
        {
            return Invoke(method, receiver, arguments);
        }
        catch (const KovraExceptionWrapper& wrapper)
        {
            if (exception) *exception = wrapper.exception();
            return nullptr;
        }
    }

    KovraObject* CallDelegate(KovraObject* delegate, void** arguments, KovraObject** exception)
    {
        if (exception) *exception = nullptr;
        const KovraMethodInfo* invoke = Class::GetMethodFromName(delegate->klass, "Invoke", -1);
        return invoke ? CallMethod(invoke, delegate, arguments, exception) : nullptr;
    }

    KovraObject* CallWithArgumentPointers(const KovraMethodInfo* method, void* receiver, void** arguments, KovraObject** exception)
    {
        KovraClass* declaring = method->declaringClass;
        if (declaring && Class::IsNullable(declaring) && Method::IsInstance(method))
            Exception::RaiseNotSupported(__FILE__, __LINE__, "CallWithArgumentPointers", "calls on Nullable receivers come with generic instances");
        if (!declaring || std::strcmp(method->name, ".ctor") != 0 || declaring == g_CoreClasses.stringClass)
            return CallMethod(method, receiver, arguments, exception);
        if (receiver)
        {
            KovraObject* result = CallMethod(method, receiver, arguments, exception);
            if (exception && *exception) return result;
            // A reference-type receiver is the object itself; a value is boxed.
            return Class::IsValueType(declaring) ? Object::Box(declaring, receiver) : static_cast<KovraObject*>(receiver);
        }
        if (exception) *exception = nullptr;
        KovraObject* object = nullptr;
        try
        {
            object = Object::New(declaring);
            Invoke(method, Class::IsValueType(declaring) ? static_cast<void*>(object + 1) : object, arguments);
        }
        catch (const KovraExceptionWrapper& wrapper)
        {
            if (exception) *exception = wrapper.exception();
        }
        return object;
    }

    KovraObject* CallWithBoxedArguments(const KovraMethodInfo* method, void* receiver, KovraObject** arguments, int32_t count,
                                        KovraObject** exception)
    {
        KovraObject* result;
        if (!arguments) result = CallWithArgumentPointers(method, receiver, nullptr, exception);
        else if (count < 1)
        {
            void* none[1] = {nullptr};
            result = CallWithArgumentPointers(method, receiver, none, exception);
        }
        else
        {
            uint32_t parameters = method->parameterCount;
            std::vector<void*> pointers(parameters ? parameters : 1);
            // Zero values for null arguments of value types; they hold no references.
            std::vector<std::vector<uint64_t>> zeros;
            zeros.reserve(parameters);
            struct WriteBack
            {
                KovraObject** slot;
                KovraClass* klass;
                void* storage;
            };
            std::vector<WriteBack> writeBack;
            for (uint32_t i = 0; i < parameters; ++i)
            {
                const KovraType* type = method->parameters[i].parameterType;
                KovraClass* klass = Class::FromType(type);
                Class::Init(klass);
                KovraObject** slot = i < uint32_t(count) ? &arguments[i] : nullptr;
                KovraObject* argument = slot ? *slot : nullptr;
                if (Class::IsValueType(klass))
                {
                    if (klass->genericClass && Class::IsNullable(klass))
                    {
                        // The value is unboxed into storage of its own; a by-reference one is boxed back.
                        zeros.emplace_back((klass->instanceSize + 7) / 8 + 1, 0);
                        pointers[i] = zeros.back().data();
                        Object::UnboxNullable(argument, klass, pointers[i]);
                        if (type->IsByRef() && slot) writeBack.push_back({slot, klass, pointers[i]});
                    }
                    else if (type->IsByRef() && slot)
                    {
                        if (!argument) *slot = argument = Object::New(klass);
                        pointers[i] = Object::Unbox(argument);
                    }
                    else if (argument) pointers[i] = Object::Unbox(argument);
                    else
                    {
                        zeros.emplace_back((klass->instanceSize + 7) / 8 + 1, 0);
                        pointers[i] = zeros.back().data();
                    }
                }
                else pointers[i] = type->IsByRef() && slot ? static_cast<void*>(slot) : argument;
            }
            result = CallWithArgumentPointers(method, receiver, pointers.data(), exception);
            for (const WriteBack& w : writeBack) *w.slot = Object::BoxNullable(w.klass, w.storage);
        }
        if (method->returnType && method->returnType->ElementType() == 0x0F && !(exception && *exception))
        {
            // The invoker hands an unmanaged pointer back as it is.
            KovraObject* pointer = Object::New(g_CoreClasses.pointerClass);
            void* data = result;
            std::memcpy(pointer + 1, &data, sizeof data);
            KovraObject* type = Reflection::GetTypeObject(method->returnType);
            std::memcpy(reinterpret_cast<uint8_t*>(pointer + 1) + sizeof data, &type, sizeof type);
            return pointer;
        }
        return result;
    }

    KovraObject* CallWithObjectArray(const KovraMethodInfo* method, void* receiver, KovraArray* arguments, KovraObject** exception)
    {
        if (!arguments) return CallWithBoxedArguments(method, receiver, nullptr, 0, exception);
        return CallWithBoxedArguments(method, receiver, reinterpret_cast<KovraObject**>(arguments->elements), int32_t(arguments->length),
                                      exception);
    }

    void RunDefaultConstructor(KovraObject* object) { CallDefaultConstructor(object, nullptr); }

    void RunDefaultConstructorCatching(KovraObject* object, KovraObject** exception)
    {
        if (exception) *exception = nullptr;
        CallDefaultConstructor(object, exception);
    }

    void RunStaticConstructor(KovraClass* klass)
    {
        if (!(klass->flags & kClassHasStaticConstructor)) return;
        if (__atomic_load_n(&klass->cctorFinished, __ATOMIC_SEQ_CST) == 1) return;
        uint64_t self = os::Thread::CurrentThreadId();
        bool claimed = false;
        {
            os::FastMutexLock lock(StaticConstructorMutex());
            if (__atomic_load_n(&klass->cctorFinished, __ATOMIC_SEQ_CST) == 1) return;
            if (__atomic_load_n(&klass->cctorStarted, __ATOMIC_SEQ_CST) != 1)
            {
                __atomic_exchange_n(&klass->cctorThread, self, __ATOMIC_SEQ_CST);
                __atomic_exchange_n(&klass->cctorStarted, 1, __ATOMIC_SEQ_CST);
                claimed = true;
            }
            else if (__atomic_load_n(&klass->cctorThread, __ATOMIC_SEQ_CST) == self)
                return;  // asked again from inside the constructor
        }
        if (!claimed)
        {
            while (__atomic_load_n(&klass->cctorFinished, __ATOMIC_SEQ_CST) != 1) os::Thread::Sleep(1);
            return;
        }
        KovraObject* failure = nullptr;
        if (const KovraMethodInfo* constructor = Class::GetStaticConstructor(klass))
        {
            try
            {
                Invoke(constructor, nullptr, nullptr);
            }
            catch (const KovraExceptionWrapper& wrapper)
            {
                failure = wrapper.exception();
            }
        }
        // The class counts as initialised whether or not its constructor failed.
        __atomic_exchange_n(&klass->cctorFinished, 1, __ATOMIC_SEQ_CST);
        __atomic_exchange_n(&klass->cctorThread, uint64_t(0), __ATOMIC_SEQ_CST);
        if (failure)
        {
            std::string message = utils::FormatToString("The type initializer for '%s' threw an exception.", Type::GetName(klass->byvalType, 0).c_str());
            Exception::Raise(Exception::GetTypeInitializationException(message.c_str(), failure));
        }
    }

    void RaiseIfMethodHasNoCode(const KovraMethodInfo* method)
    {
        if (method->methodPointer) return;
        std::string name = method->declaringClass ? Method::QualifiedName(method) : std::string(method->name);
        Exception::Raise(Exception::GetExecutionEngineException(
            utils::FormatToString("Attempting to call method '%s' for which no ahead of time (AOT) code was generated.", name.c_str()).c_str()));
    }

    KovraCallTarget GetVirtualInvokeData(uint16_t slot, KovraObject* object) { return TargetOf(object->klass->vtable[slot], object); }

    KovraCallTarget GetInterfaceInvokeData(uint16_t slot, KovraClass* interfaceClass, KovraObject* object)
    {
        int32_t offset = Class::GetInterfaceOffset(object->klass, interfaceClass);
        if (offset < 0)
        {
            // Translated code makes interface calls only on objects that implement the interface.
            Exception::Raise(Exception::GetInvalidCastException(Exception::FormatInvalidCastMessage(object->klass, interfaceClass).c_str()));
        }
        return TargetOf(object->klass->vtable[offset + slot], object);
    }
}

namespace kovra::vm::Method
{
    std::string QualifiedName(const KovraMethodInfo* method)
    {
        std::string name = Type::GetName(method->declaringClass->byvalType, 2) + "::" + method->name;
        if (method->isInflated)
            name += GenericInflation::FormatArgumentList(static_cast<const KovraGenericMethodInstance*>(method->genericData)->context.methodArguments);
        return name;
    }
}
