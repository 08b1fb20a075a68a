#pragma once
// Native threads bound to managed System.Threading.Thread objects: the current thread, the list
// of attached threads (kept in fixed collector memory, so listed thread objects stay alive) and
// every thread's thread-static blocks.
#include <cstdint>
#include <string>

#include "libkovra/metadata/Records.h"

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
    constexpr int32_t kStateBackground = 4;
    constexpr int32_t kStateUnstarted = 8;
    constexpr int32_t kStateStopped = 16;
    constexpr int32_t kStateWaitSleepJoin = 32;
    constexpr int32_t kStateAborted = 256;

    // Thrown on a thread to end it (shutdown, the socket polling thread); the start routines of
    // the runtime's threads catch it and end the thread normally.
    struct TempAbortWorkaroundException
    {
    };

    // Marks an interruption and queues its delivery on the thread's OS thread; a thread that has
    // not run yet gets it once it is initialised.
    void RequestInterrupt(KovraObject* thread);
    // On the calling thread: a pending interruption while the thread waits (state 0x20) clears
    // both and raises System.Threading.ThreadInterruptedException; otherwise it stays pending.
    void CheckInterrupt();
    // Shutdown: waits for every other listed foreground thread and ends the background ones;
    // leaves the finalizer thread and the caller listed.
    void AbortAllThreads();
    // A full barrier. ThreadSanitizer does not model fences (GCC refuses them under it), so there
    // it is a sequentially consistent exchange, which is a full barrier on the hardware too.
    inline void MemoryBarrier()
    {
#if defined(__SANITIZE_THREAD__)
        static int s_BarrierWord;
        __atomic_exchange_n(&s_BarrierWord, 0, __ATOMIC_SEQ_CST);
#else
        __atomic_thread_fence(__ATOMIC_SEQ_CST);
#endif
    }
    // Pool and polling threads are marked so that their requests may start workers past the maximum.
    void SetPoolThread(KovraObject* thread, bool value);
    bool IsPoolThread(KovraObject* thread);
    void* GetOsThread(KovraObject* thread);

    // Cultures cached on the thread: slots 0-3 the current culture, 4-7 the interface culture.
    KovraObject* GetCachedCulture(KovraObject* thread, bool interfaceCulture);
    void CacheCulture(KovraObject* thread, KovraObject* culture, bool interfaceCulture);
    // A new byte array copied from the serialized culture bytes, or null when none are stored.
    KovraObject* GetStoredCultureBytes(KovraObject* thread, bool interfaceCulture);

    // 1 for the first call of the process, then 2, 3...
    int32_t NextManagedId();

    // The thread's current application context.
    void SetCurrentContext(KovraObject* thread, KovraObject* context);
    KovraObject* GetCurrentContext(KovraObject* thread);
}
