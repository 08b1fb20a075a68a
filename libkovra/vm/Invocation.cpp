#include "libkovra/vm/Invocation.h"

#include "libkovra/os/Threading.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"

namespace kovra::vm::Runtime
{
    namespace
    {
        os::FastMutex& StaticConstructorMutex()
        {
            static os::FastMutex* mutex = new os::FastMutex();
            return *mutex;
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
            RaiseIfMethodHasNoCode(method);
            KovraClass* declaring = method->declaringClass;
            bool unboxed = Class::IsValueType(declaring) && !Class::IsEnum(declaring);
            return {unboxed ? static_cast<void*>(object + 1) : object, method};
        }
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
        if (const KovraMethodInfo* constructor = Class::GetStaticConstructor(klass))
        {
            try
            {
                RaiseIfMethodHasNoCode(constructor);
                constructor->invoker(constructor, nullptr, nullptr);
            }
            catch (const KovraExceptionWrapper&)
            {
                // The class counts as initialised all the same.
            }
        }
        __atomic_exchange_n(&klass->cctorFinished, 1, __ATOMIC_SEQ_CST);
        __atomic_exchange_n(&klass->cctorThread, uint64_t(0), __ATOMIC_SEQ_CST);
    }

    void RaiseIfMethodHasNoCode(const KovraMethodInfo* method)
    {
        if (method->methodPointer) return;
        std::string name = method->declaringClass ? utils::FormatToString("%s%s%s::%s", method->declaringClass->namespaze,
                                                                           *method->declaringClass->namespaze ? "." : "",
                                                                           method->declaringClass->name, method->name)
                                                  : std::string(method->name);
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
