#pragma once
// Native threads bound to managed System.Threading.Thread objects: the current thread, the list
// of attached threads (kept in fixed collector memory, so listed thread objects stay alive) and
// every thread's thread-static blocks.
#include <cstdint>
#include <string>

#include "libkovra/vm/Records.h"

struct KovraDomainRecord;

namespace kovra::vm::Thread
{
    constexpr int32_t kThreadStaticSlots = 2048;

    KovraObject* Current();
    // The calling thread's managed thread, made and initialised if it has none.
    KovraObject* Attach(KovraDomainRecord* domain);
    void Initialize(KovraObject* thread, KovraDomainRecord* domain);
    void Uninitialize(KovraObject* thread);
    void Detach(KovraObject* thread);

    // A new thread-static block of that size for every listed thread, and for threads listed later;
    // the result is its slot.
    int32_t AddThreadStaticData(uint32_t size);
    void* GetThreadStaticData(int32_t slot);

    void CreateThreadList();
    void FreeThreadList();
    int32_t ListedCount();

    // Bits of the managed thread's state word (0x20 while it waits); a null thread is ignored.
    void SetState(KovraObject* thread, int32_t bits);
    void ClearState(KovraObject* thread, int32_t bits);
    int32_t GetState(KovraObject* thread);

    // The thread's own recursive lock, guarding its state, name and cultures; made by the class
    // library after the thread object.
    void CreateLock(KovraObject* thread);
    // Frees the lock and the name copy; the OS thread too when the handle is not null.
    void ReleaseNativeParts(KovraObject* thread, void* osThreadHandle);
    // Raises System.InvalidOperationException when the thread already has a non-empty name.
    void SetName(KovraObject* thread, const char16_t* name, int32_t length);
    std::u16string GetName(KovraObject* thread);
    // Runs the delegate on a new OS thread attached to the runtime as this managed thread; the
    // OS thread object, or null when it could not be started. Ends with the Stopped bit (16).
    void* StartManaged(KovraObject* thread, KovraObject* startDelegate, KovraObject* argument);
    constexpr int32_t kStateStopped = 16;
    constexpr int32_t kStateUnstarted = 8;

    // 1 for the first call of the process, then 2, 3...
    int32_t NextManagedId();

    // The thread's current application context.
    void SetCurrentContext(KovraObject* thread, KovraObject* context);
    KovraObject* GetCurrentContext(KovraObject* thread);
}
