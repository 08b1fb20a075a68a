#include "libkovra/vm/WaitHandle.h"

#include <cstring>

#include "libkovra/vm/Class.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"

namespace kovra::vm::WaitHandle
{
    KovraObject* NewManualResetEvent(bool initialState)
    {
        static PerStartValue<const KovraMethodInfo*> s_Constructor;
        const KovraMethodInfo* constructor =
            s_Constructor.Get([] { return Class::GetMethodFromName(g_CoreClasses.manualResetEventClass, ".ctor", 1); });
        KovraObject* event = Object::New(g_CoreClasses.manualResetEventClass);
        void* arguments[] = {&initialState};
        KovraObject* exception = nullptr;
        Runtime::CallMethod(constructor, event, arguments, &exception);
        return event;
    }

    namespace
    {
        const KovraFieldInfo* OsHandleField()
        {
            static PerStartValue<const KovraFieldInfo*> s_Field;
            return s_Field.Get([] {
                KovraClass* klass = Class::FromName(g_CoreClasses.corlib, "System.Threading", "WaitHandle");
                return klass ? Class::GetFieldFromName(klass, "os_handle") : nullptr;
            });
        }
    }

    void ReleasePlatformHandle(KovraObject* waitHandle)
    {
        const KovraFieldInfo* field = OsHandleField();
        if (!field) return;
        delete GetPlatformHandle(waitHandle);
        os::Handle* none = nullptr;
        std::memcpy(reinterpret_cast<uint8_t*>(waitHandle) + field->offset, &none, sizeof none);
    }

    os::Handle* GetPlatformHandle(KovraObject* waitHandle)
    {
        const KovraFieldInfo* s_OsHandle = OsHandleField();
        static PerStartValue<const KovraFieldInfo*> s_SafeHandleField;
        const KovraFieldInfo* s_SafeHandle = s_SafeHandleField.Get([s_OsHandle] {
            KovraClass* klass = s_OsHandle ? nullptr : Class::FromName(g_CoreClasses.corlib, "System.Threading", "WaitHandle");
            return klass ? Class::GetFieldFromName(klass, "safe_wait_handle") : nullptr;
        });
        os::Handle* handle = nullptr;
        if (s_OsHandle)
            std::memcpy(&handle, reinterpret_cast<uint8_t*>(waitHandle) + s_OsHandle->offset, sizeof handle);
        else if (s_SafeHandle)
        {
            KovraObject* safe = nullptr;
            std::memcpy(&safe, reinterpret_cast<uint8_t*>(waitHandle) + s_SafeHandle->offset, sizeof safe);
            const KovraFieldInfo* field = safe ? Class::GetFieldFromName(safe->klass, "handle") : nullptr;
            if (field) std::memcpy(&handle, reinterpret_cast<uint8_t*>(safe) + field->offset, sizeof handle);
        }
        return handle;
    }
}
