// The class library's thread calls that do not start threads.
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/Thread.h"

namespace kovra::icalls::mscorlib::System::Threading::Thread
{
    void CreateThreadLock(System_Threading_Thread* thread) { vm::Thread::CreateLock(thread); }
    void ReleaseNativeParts(System_Threading_Thread* thread, intptr_t handle) { vm::Thread::ReleaseNativeParts(thread, reinterpret_cast<void*>(handle)); }
    System_Threading_Thread* GetCurrentThreadObject() { return static_cast<System_Threading_Thread*>(vm::Thread::Current()); }
    int32_t GetDomainNumber() { return vm::Domain::Current()->domainId; }
    // The runtime's state operations are atomic, so the thread's lock is not needed around them.
    void SetStateBits(System_Threading_Thread* thread, int32_t bits) { vm::Thread::SetState(thread, bits); }
    void ClearStateBits(System_Threading_Thread* thread, int32_t bits) { vm::Thread::ClearState(thread, bits); }

    void SetNameOnce(System_Threading_Thread* thread, System_String* name)
    {
        const auto* record = reinterpret_cast<const KovraString*>(name);
        vm::Thread::SetName(thread, record ? record->chars : nullptr, record ? record->length : 0);
    }

    int32_t NextManagedThreadNumber() { return vm::Thread::NextManagedId(); }
    void DoNothing(System_Threading_Thread*, System_Object*) {}

    System_Object* GetCachedCulture(System_Threading_Thread* thread) { return static_cast<System_Object*>(vm::Thread::GetCachedCulture(thread, false)); }
    System_Object* GetCachedInterfaceCulture(System_Threading_Thread* thread) { return static_cast<System_Object*>(vm::Thread::GetCachedCulture(thread, true)); }
    void CacheCulture(System_Threading_Thread* thread, System_Object* culture) { vm::Thread::CacheCulture(thread, culture, false); }
    void CacheInterfaceCulture(System_Threading_Thread* thread, System_Object* culture) { vm::Thread::CacheCulture(thread, culture, true); }
    KovraArray* GetStoredCultureBytes(System_Threading_Thread* thread)
    {
        return static_cast<KovraArray*>(vm::Thread::GetStoredCultureBytes(thread, false));
    }
    KovraArray* GetStoredInterfaceCultureBytes(System_Threading_Thread* thread)
    {
        return static_cast<KovraArray*>(vm::Thread::GetStoredCultureBytes(thread, true));
    }
}

namespace kovra::icalls::mscorlib::System::Threading::Thread
{
    intptr_t StartManagedThread(System_Threading_Thread* thread, System_MulticastDelegate* start)
    {
        return reinterpret_cast<intptr_t>(vm::Thread::StartManaged(thread, start, nullptr));
    }
}
