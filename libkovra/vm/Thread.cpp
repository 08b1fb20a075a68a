/*
 * Keeps the runtime's list of managed threads and carries a thread from start or attachment to its
 * end. Attach serves threads that already run, and StartManaged creates new ones that run
 * StartRoutine; both pass through Initialize and later Uninitialize on the thread itself. Native
 * state such as the lock, the name and the static table hangs off fields of the managed thread
 * object, reached by offsets looked up by name. The list mutex guards the list, the thread-static
 * block sizes and the attached locks, while a thread's own lock covers its name, cached cultures
 * and interruption. At shutdown AbortAllThreads empties the list before FreeThreadList drops it.
 */
#include "libkovra/vm/Thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/os/Threading.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/StackTrace.h"

namespace kovra::vm::Thread
{
    namespace
    {
        // Holds the calling thread's managed object. The slot is allocated once and not deleted,
        // so threads that are still running while the process exits can go on using it.
        os::ThreadLocalValue& CurrentSlot()
        {
            static os::ThreadLocalValue* slot = new os::ThreadLocalValue();
            return *slot;
        }

        // Guards g_List, g_Count, g_Capacity, g_BlockSizes and AttachedLocks. Like the slot above,
        // it is never destroyed.
        os::FastMutex& ListMutex()
        {
            static os::FastMutex* mutex = new os::FastMutex();
            return *mutex;
        }

        // The list lives in fixed collector memory: a listed thread object stays alive.
        KovraObject** g_List;
        // Entries from 0 to g_Count - 1 are in use, and g_Count never exceeds g_Capacity.
        uint32_t g_Count;
        uint32_t g_Capacity;
        // Never destroyed: a pool thread may still attach while the process exits.
        std::vector<uint32_t>& g_BlockSizes = *new std::vector<uint32_t>();

        // Offsets of the fields of System.Threading.Thread the runtime reads and writes.
        struct Fields
        {
            // An offset of -1 means the class has no such field. The accessors below treat offsets
            // of 0 or less as absent, so a missing field reads as zero and a write to it is
            // dropped.
            int32_t osThread = -1;
            int32_t osThreadId = -1;
            int32_t staticData = -1;
            int32_t context = -1;
            int32_t state = -1;
            int32_t lock = -1;
            int32_t name = -1;
            int32_t nameLength = -1;
            int32_t stackSize = -1;
            int32_t interruption = -1;
            int32_t cultures = -1;
            int32_t cultureBytes = -1;
            int32_t cultureBytesLength = -1;
            int32_t interfaceCultureBytes = -1;
            int32_t interfaceCultureBytesLength = -1;
            int32_t poolThread = -1;
        };

        // The offsets come from the metadata of the current start, so PerStartValue works them out
        // again after a restart instead of keeping stale ones.
        const Fields& ThreadFields()
        {
            static PerStartValue<Fields> s_Fields;
            return s_Fields.Get([] {
                Fields f;
                KovraClass* klass = g_CoreClasses.threadClass;
                auto offset = [&](const char* name) {
                    // Without a thread class the offsets all stay -1 and no lookup is made.
                    const KovraFieldInfo* field = klass ? Class::GetFieldFromName(klass, name) : nullptr;
                    return field ? field->offset : -1;
                };
                f.osThread = offset("system_thread_handle");
                f.osThreadId = offset("thread_id");
                f.staticData = offset("static_data");
                f.context = offset("current_appcontext");
                f.state = offset("state");
                f.lock = offset("synch_cs");
                f.name = offset("name");
                f.nameLength = offset("name_len");
                f.stackSize = offset("stack_size");
                f.interruption = offset("interruption_requested");
                f.cultures = offset("cached_culture_info");
                f.cultureBytes = offset("serialized_culture_info");
                f.cultureBytesLength = offset("serialized_culture_info_len");
                f.interfaceCultureBytes = offset("serialized_ui_culture_info");
                f.interfaceCultureBytesLength = offset("serialized_ui_culture_info_len");
                f.poolThread = offset("threadpool_thread");
                return f;
            });
        }

        // T must have the size of the managed field, because sizeof(T) bytes are copied whatever
        // the field's declared type. An absent field gives a zero value or a null pointer, which
        // callers take as not set.
        template <typename T>
        T ReadField(KovraObject* thread, int32_t offset)
        {
            T value{};
            if (offset > 0) std::memcpy(&value, reinterpret_cast<uint8_t*>(thread) + offset, sizeof(T));
            return value;
        }

        template <typename T>
        void WriteField(KovraObject* thread, int32_t offset, T value)
        {
            if (offset > 0) std::memcpy(reinterpret_cast<uint8_t*>(thread) + offset, &value, sizeof(T));
        }

        // Locks that Attach made, also held here: the thread objects that point to them live in
        // collector memory, which the leak checker does not see.
        std::vector<os::FastMutex*>& AttachedLocks()
        {
            static auto* locks = new std::vector<os::FastMutex*>();
            return *locks;
        }

        // Null until CreateLock has run and again after ReleaseNativeParts; users of the lock then
        // go on without locking.
        os::FastMutex* LockOf(KovraObject* thread) { return ReadField<os::FastMutex*>(thread, ThreadFields().lock); }

        // Holds the thread's own lock when it has one (the lock is recursive).
        struct ThreadLock
        {
            // The pointer is remembered, so the destructor unlocks the lock that was taken and
            // does not read the field again.
            os::FastMutex* lock;
            explicit ThreadLock(KovraObject* thread) : lock(LockOf(thread))
            {
                if (lock) lock->Lock();
            }
            ~ThreadLock()
            {
                if (lock) lock->Unlock();
            }
            ThreadLock(const ThreadLock&) = delete;
            ThreadLock& operator=(const ThreadLock&) = delete;
        };

        // Gives the address of the field rather than a copy, so that the flag can be read and
        // written atomically in place.
        int32_t* InterruptionFlag(KovraObject* thread)
        {
            int32_t offset = ThreadFields().interruption;
            return offset > 0 ? reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(thread) + offset) : nullptr;
        }

        // The caller holds the list mutex. A full list doubles, starting from one entry:
        // capacities run 1, 2, 4, 8. The + 1 matters for the first entry, where twice zero would
        // still be zero.
        void Append(KovraObject* thread)
        {
            if (g_Count == g_Capacity)
            {
                uint32_t capacity = std::max<uint32_t>(g_Capacity * 2, g_Count + 1);
                auto* list = static_cast<KovraObject**>(gc::AllocateFixed(sizeof(KovraObject*) * capacity, 0));
                if (g_Count) std::memcpy(list, g_List, sizeof(KovraObject*) * g_Count);
                gc::FreeFixed(g_List);
                g_List = list;
                g_Capacity = capacity;
            }
            g_List[g_Count++] = thread;
        }

        // The caller holds the list mutex. Later entries move down one place, so the order is
        // kept: removing index 1 of 4 moves two pointers. A thread that is no longer listed
        // changes nothing, which happens when AbortAllThreads has already taken it off.
        void Remove(KovraObject* thread)
        {
            for (uint32_t i = 0; i < g_Count; ++i)
                if (g_List[i] == thread)
                {
                    std::memmove(&g_List[i], &g_List[i + 1], sizeof(KovraObject*) * (g_Count - i - 1));
                    // The freed last slot is cleared because the list is scanned memory: a
                    // leftover pointer would keep a thread object alive.
                    g_List[--g_Count] = nullptr;
                    return;
                }
        }

        // The table and its blocks are fixed collector memory: scanned, and freed with the thread.
        void** StaticTable(KovraObject* thread, bool create)
        {
            void** table = ReadField<void**>(thread, ThreadFields().staticData);
            if (!table && create)
            {
                table = static_cast<void**>(gc::AllocateFixed(sizeof(void*) * kThreadStaticSlots, 0));
                WriteField(thread, ThreadFields().staticData, table);
            }
            return table;
        }

        // The caller holds the list mutex. Only empty slots are filled, so a repeated call keeps
        // the blocks a thread already uses: after slots 0 to 2 are filled, registering a fourth
        // size allocates slot 3 alone. The null test needs new tables to start out zeroed.
        void GiveStaticBlocks(KovraObject* thread)
        {
            void** table = StaticTable(thread, true);
            if (!table) return;
            for (size_t slot = 0; slot < g_BlockSizes.size(); ++slot)
                if (!table[slot]) table[slot] = gc::AllocateFixed(g_BlockSizes[slot], 0);
        }
    }

    KovraObject* Current() { return static_cast<KovraObject*>(CurrentSlot().GetValue()); }

    // A thread that is already attached gets its existing object back, and the domain argument is
    // then ignored.
    KovraObject* Attach(KovraDomainRecord* domain)
    {
        if (KovraObject* thread = Current()) return thread;
        int stackHint = 0;
        // The collector must know this stack before the allocation below: until the thread is
        // listed, the new object may be referenced from here alone.
        gc::GarbageCollector::RegisterThread(&stackHint);
        os::Thread* osThread = os::Thread::GetCurrentThread();
        KovraObject* thread = Object::New(g_CoreClasses.threadClass);
        // Stored before Initialize, which may call RequestInterrupt, and that needs the OS thread
        // to queue its callback on.
        WriteField(thread, ThreadFields().osThread, osThread);
        CreateLock(thread);
        {
            os::FastMutexLock lock(ListMutex());
            AttachedLocks().push_back(LockOf(thread));
        }
        Initialize(thread, domain);
        return thread;
    }

    // Must run on the thread being set up, since the current-thread slot and the stack-frame list
    // belong to the calling thread.
    void Initialize(KovraObject* thread, KovraDomainRecord* domain)
    {
        CurrentSlot().SetValue(thread);
        StackTrace::InitializeStackFrames();
        if (domain) SetCurrentContext(thread, domain->defaultContext);
        {
            // Listing the thread and giving it its blocks happen under one hold of the mutex. A
            // concurrent AddThreadStaticData therefore runs either before, and its size is seen
            // here, or after, and it finds the thread in the list; no block is missed.
            os::FastMutexLock lock(ListMutex());
            Append(thread);
            GiveStaticBlocks(thread);
        }
        // Asked for before the thread ran: delivered now that it has an OS thread.
        int32_t* flag = InterruptionFlag(thread);
        if (flag && __atomic_load_n(flag, __ATOMIC_ACQUIRE)) RequestInterrupt(thread);
    }

    // Must run on the ending thread itself: the collector registration, the OS thread record, the
    // frame list and the slot it gives up are those of the caller.
    void Uninitialize(KovraObject* thread)
    {
        gc::GarbageCollector::UnregisterThread();
        {
            // The static blocks are freed under the same mutex that takes the thread off the list,
            // because AddThreadStaticData writes into the tables of listed threads.
            os::FastMutexLock lock(ListMutex());
            Remove(thread);
            if (void** table = StaticTable(thread, false))
            {
                for (int32_t slot = 0; slot < kThreadStaticSlots; ++slot) gc::FreeFixed(table[slot]);
                gc::FreeFixed(table);
                WriteField<void**>(thread, ThreadFields().staticData, nullptr);
            }
        }
        // Drops the cultures, so a thread object that managed code still holds does not keep them
        // alive.
        WriteField<KovraObject*>(thread, ThreadFields().cultures, nullptr);
        os::Thread::DetachCurrentThread();
        StackTrace::CleanupStackFrames();
        CurrentSlot().SetValue(nullptr);
    }

    // Attached threads own the lock Attach made for them.
    void Detach(KovraObject* thread)
    {
        Uninitialize(thread);
        {
            os::FastMutexLock lock(ListMutex());
            auto& locks = AttachedLocks();
            // The lock is taken out of the vector before ReleaseNativeParts deletes it and clears
            // the field. In the other order LockOf would return null here, and the vector would
            // keep a pointer to a deleted lock.
            locks.erase(std::remove(locks.begin(), locks.end(), LockOf(thread)), locks.end());
        }
        // The null handle means that no OS thread record is deleted here.
        ReleaseNativeParts(thread, nullptr);
    }

    // Returns the slot that GetThreadStaticData takes; slots are numbered from 0 in order of
    // registration. Threads already listed get their block before this returns, and later ones get
    // it in Initialize.
    int32_t AddThreadStaticData(uint32_t size)
    {
        os::FastMutexLock lock(ListMutex());
        int32_t slot = int32_t(g_BlockSizes.size());
        if (slot >= kThreadStaticSlots)
        {
            // Every thread's table has this many slots: a further block would be written past it.
            std::fprintf(stderr, "kovra: too many thread-static blocks (the limit is %d)\n", int(kThreadStaticSlots));
            std::abort();
        }
        g_BlockSizes.push_back(size);
        for (uint32_t i = 0; i < g_Count; ++i) GiveStaticBlocks(g_List[i]);
        return slot;
    }

    // The slot must be one that AddThreadStaticData returned. The result is null on a thread that
    // is not attached or has no table. No lock is taken, as the thread reads its own table.
    void* GetThreadStaticData(int32_t slot)
    {
        KovraObject* thread = Current();
        void** table = thread ? StaticTable(thread, false) : nullptr;
        return table ? table[slot] : nullptr;
    }

    // Forgets the old list pointer without freeing it, so an earlier list has to go through
    // FreeThreadList first. Append allocates the new one when the first thread arrives.
    void CreateThreadList()
    {
        os::FastMutexLock lock(ListMutex());
        g_List = nullptr;
        g_Count = g_Capacity = 0;
    }

    void FreeThreadList()
    {
        os::FastMutexLock lock(ListMutex());
        gc::FreeFixed(g_List);
        g_List = nullptr;
        g_Count = g_Capacity = 0;
        // With the sizes gone, slot numbers start from 0 again at the next start-up.
        g_BlockSizes.clear();
        g_BlockSizes.shrink_to_fit();
        // The thread that shuts down keeps no managed thread past the runtime.
        if (KovraObject* thread = Current()) ReleaseNativeParts(thread, nullptr);
        // Current now returns null here, so a later Attach on this thread builds a new object
        // instead of returning one from the stopped runtime.
        CurrentSlot().SetValue(nullptr);
        AttachedLocks().clear();
    }

    int32_t ListedCount()
    {
        os::FastMutexLock lock(ListMutex());
        return int32_t(g_Count);
    }

    void SetCurrentContext(KovraObject* thread, KovraObject* context) { WriteField(thread, ThreadFields().context, context); }
    KovraObject* GetCurrentContext(KovraObject* thread) { return ReadField<KovraObject*>(thread, ThreadFields().context); }

    // Other threads may change other bits of the same word at the same moment, so the bits are
    // merged in one atomic step. State 4 with bits 1 becomes 5. A null thread is ignored.
    void SetState(KovraObject* thread, int32_t bits)
    {
        int32_t offset = thread ? ThreadFields().state : -1;
        if (offset > 0) __atomic_or_fetch(reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(thread) + offset), bits, __ATOMIC_ACQ_REL);
    }

    // The counterpart of SetState: state 5 with bits 1 becomes 4, and bits that were not set stay
    // clear.
    void ClearState(KovraObject* thread, int32_t bits)
    {
        int32_t offset = thread ? ThreadFields().state : -1;
        if (offset > 0) __atomic_and_fetch(reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(thread) + offset), ~bits, __ATOMIC_ACQ_REL);
    }

    // A null thread or an absent state field reads as 0, which is no bit set.
    int32_t GetState(KovraObject* thread)
    {
        int32_t offset = thread ? ThreadFields().state : -1;
        return offset > 0 ? __atomic_load_n(reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(thread) + offset), __ATOMIC_ACQUIRE) : 0;
    }

    // An existing lock is kept, since another thread may hold it or wait on it.
    void CreateLock(KovraObject* thread)
    {
        if (!LockOf(thread)) WriteField(thread, ThreadFields().lock, new os::FastMutex());
    }

    // Each field is cleared once its memory is freed, so a second call meets null instead of a
    // stale pointer. The thread's lock must not be held here, because whoever holds it would later
    // unlock a deleted object. The handle is the os::Thread that StartManaged returned, or null to
    // delete none.
    void ReleaseNativeParts(KovraObject* thread, void* osThreadHandle)
    {
        delete ReadField<os::FastMutex*>(thread, ThreadFields().lock);
        WriteField<os::FastMutex*>(thread, ThreadFields().lock, nullptr);
        gc::FreeFixed(ReadField<char16_t*>(thread, ThreadFields().name));
        WriteField<char16_t*>(thread, ThreadFields().name, nullptr);
        WriteField<int32_t>(thread, ThreadFields().nameLength, 0);
        delete static_cast<os::Thread*>(osThreadHandle);
    }

    void SetName(KovraObject* thread, const char16_t* name, int32_t length)
    {
        os::FastMutex* lock = ReadField<os::FastMutex*>(thread, ThreadFields().lock);
        if (lock) lock->Lock();
        // Unlocks on the early return as well as at the end, and also when raising the exception
        // unwinds this function.
        struct Unlock
        {
            os::FastMutex* lock;
            ~Unlock()
            {
                if (lock) lock->Unlock();
            }
        } unlock{lock};
        // The stored length marks a thread as named. An empty name stores nothing, so a real name
        // can still be given afterwards.
        if (ReadField<int32_t>(thread, ThreadFields().nameLength) > 0)
            Exception::Raise(Exception::GetInvalidOperationException("Thread name can only be set once."));
        if (length <= 0) return;
        // Collector memory: the name of a thread still running at exit is not reported as lost.
        auto* copy = static_cast<char16_t*>(gc::AllocateFixed((size_t(length) + 1) * sizeof(char16_t), 0));
        std::memcpy(copy, name, size_t(length) * sizeof(char16_t));
        // The conversion to UTF-8 below receives no length, so it depends on this terminator.
        copy[length] = 0;
        WriteField(thread, ThreadFields().name, copy);
        WriteField(thread, ThreadFields().nameLength, length);
        // Linux keeps 15 bytes of it, and only names the calling thread: the full name stays here.
        if (os::Thread* osThread = ReadField<os::Thread*>(thread, ThreadFields().osThread))
            osThread->SetName(utils::ConvertUtf16ToUtf8(copy).c_str());
    }

    std::u16string GetName(KovraObject* thread)
    {
        const char16_t* name = ReadField<char16_t*>(thread, ThreadFields().name);
        // The stored length decides how many units are copied, not the terminator.
        return name ? std::u16string(name, size_t(ReadField<int32_t>(thread, ThreadFields().nameLength))) : std::u16string();
    }

    // The first call returns 1. The counter is not reset when the runtime is stopped and started
    // again, so numbering continues across starts.
    int32_t NextManagedId()
    {
        static int32_t s_Counter = 0;
        return __atomic_add_fetch(&s_Counter, 1, __ATOMIC_SEQ_CST);
    }

    namespace
    {
        // In fixed, scanned collector memory: the objects it names stay alive until the thread runs.
        struct StartRecord
        {
            KovraObject* thread;
            KovraDomainRecord* domain;
            KovraObject* startDelegate;
            KovraObject* argument;
            // Released by StartRoutine once the thread has run, or by StartManaged when the OS
            // thread could not be started.
            os::Semaphore* started;
        };

        // The body of a started thread: waits for its creator, registers and initializes itself,
        // calls the delegate, then marks itself stopped and undoes the set-up.
        void StartRoutine(void* argument)
        {
            auto* record = static_cast<StartRecord*>(argument);
            // The creator has finished filling the thread object once this returns.
            record->started->Wait(false);
            // Copied out because the record is freed before the last use of the thread below.
            KovraObject* thread = record->thread;
            int stackHint = 0;
            // Registration comes before Initialize, which allocates collector memory and puts the
            // thread in the list.
            gc::GarbageCollector::RegisterThread(&stackHint);
            Initialize(thread, record->domain);
            // A name set before the start had no OS thread to go to, so it is applied now from the
            // thread itself.
            std::u16string name = GetName(thread);
            if (!name.empty()) os::Thread::GetCurrentThread()->SetName(utils::ConvertUtf16ToUtf8(name.c_str()).c_str());
            void* arguments[] = {record->argument};
            KovraObject* exception = nullptr;
            try
            {
                // A null argument passes no argument array at all, rather than an array holding
                // null.
                Runtime::CallDelegate(record->startDelegate, record->argument ? arguments : nullptr, &exception);
                if (exception) Exception::NotifyUnhandled(exception);
            }
            catch (const TempAbortWorkaroundException&)
            {
                // ThrowAbort ends a thread with this exception. Catching it here lets the normal
                // clean-up below run, so an aborted thread ends with both the aborted and the
                // stopped bit set.
                SetState(thread, kStateAborted);
            }
            SetState(thread, kStateStopped);
            delete record->started;
            gc::FreeFixed(record);
            Uninitialize(thread);
        }
    }

    // Returns the os::Thread as an opaque handle, which ReleaseNativeParts can delete later, or
    // null when the OS thread could not be started.
    void* StartManaged(KovraObject* thread, KovraObject* startDelegate, KovraObject* argument)
    {
        os::FastMutex* lock = ReadField<os::FastMutex*>(thread, ThreadFields().lock);
        if (lock) lock->Lock();
        // The semaphore starts at 0, so the new thread blocks until the Post below. The current
        // domain is read here, on the creating thread, and that is the one the new thread starts
        // in.
        auto* record = static_cast<StartRecord*>(gc::AllocateFixed(sizeof(StartRecord), 0));
        *record = {thread, Domain::Current(), startDelegate, argument, new os::Semaphore(0, 1)};
        auto* osThread = new os::Thread();
        int32_t stackSize = ReadField<int32_t>(thread, ThreadFields().stackSize);
        // Zero or a negative size leaves the stack size of the os::Thread unchanged.
        if (stackSize > 0) osThread->SetStackSize(size_t(stackSize));
        if (osThread->Run(&StartRoutine, record) != 0)
        {
            delete osThread;
            delete record->started;
            if (lock) lock->Unlock();
            return nullptr;
        }
        // These fields are filled before the Post, so the new thread finds its OS thread in place
        // when Initialize delivers a pending interrupt.
        WriteField(thread, ThreadFields().osThread, osThread);
        ClearState(thread, kStateUnstarted);
        // The identity the new thread has for itself (kovra::os::Thread::CurrentThreadId there).
        WriteField(thread, ThreadFields().osThreadId, int64_t(osThread->GetNativeHandle()));
        // From here on the new thread owns the record and frees it, so nothing below may touch it.
        record->started->Post(1);
        if (lock) lock->Unlock();
        return osThread;
    }
}

namespace kovra::vm::Thread
{
    void* GetOsThread(KovraObject* thread) { return ReadField<os::Thread*>(thread, ThreadFields().osThread); }

    // May be called from another thread. The flag is set before the callback is queued, because
    // CheckInterrupt does nothing without it. If there is no OS thread yet, the flag stays set and
    // Initialize repeats the request.
    void RequestInterrupt(KovraObject* thread)
    {
        ThreadLock lock(thread);
        if (int32_t* flag = InterruptionFlag(thread)) __atomic_store_n(flag, 1, __ATOMIC_RELEASE);
        if (auto* osThread = static_cast<os::Thread*>(GetOsThread(thread)))
            osThread->QueueCallback([](void*) { CheckInterrupt(); }, nullptr);
    }

    // Acts on the calling thread, which is why RequestInterrupt queues it on the target instead of
    // calling it directly.
    void CheckInterrupt()
    {
        KovraObject* thread = Current();
        if (!thread) return;
        {
            ThreadLock lock(thread);
            int32_t* flag = InterruptionFlag(thread);
            // A thread that is not waiting keeps its flag, so a later check during a wait still
            // finds the request.
            if (!flag || !__atomic_load_n(flag, __ATOMIC_ACQUIRE) || !(GetState(thread) & kStateWaitSleepJoin)) return;
            // The request is used up before the exception is raised. Two requests made before a
            // check set the same flag and lead to one exception.
            __atomic_store_n(flag, 0, __ATOMIC_RELEASE);
            ClearState(thread, kStateWaitSleepJoin);
        }
        // Raised after the inner scope has ended, so the thread's lock is no longer held while the
        // exception travels.
        Exception::Raise(Exception::GetThreadInterruptedException());
    }

    namespace
    {
        // Runs on the thread being ended and unwinds its managed code up to the catch in
        // StartRoutine.
        void ThrowAbort(void*) { throw TempAbortWorkaroundException(); }

        // The last listed thread, read under the list's mutex: ending threads remove themselves
        // while shutdown walks the list.
        KovraObject* LastListed()
        {
            os::FastMutexLock lock(ListMutex());
            return g_Count ? g_List[g_Count - 1] : nullptr;
        }

        // The caller holds the list mutex. Pointers are compared without being followed, so a
        // thread that has already left the list can be asked about.
        bool Listed(KovraObject* thread)
        {
            for (uint32_t i = 0; i < g_Count; ++i)
                if (g_List[i] == thread) return true;
            return false;
        }

        // By now the thread may have removed itself, or a new one may have been appended behind
        // it. Testing the last entry again avoids dropping a different thread.
        void RemoveIfLast(KovraObject* thread)
        {
            os::FastMutexLock lock(ListMutex());
            if (g_Count && g_List[g_Count - 1] == thread) g_List[--g_Count] = nullptr;
        }

        // False once the thread has left the list. Its OS thread is touched only under the list's
        // mutex: a thread the runtime did not start frees its OS record once it has left the list.
        // The state word is read atomically, without the thread's lock (which a detaching thread frees).
        bool AskToEnd(KovraObject* thread)
        {
            os::FastMutexLock lock(ListMutex());
            if (!Listed(thread)) return false;
            auto* osThread = static_cast<os::Thread*>(GetOsThread(thread));
            // Without an OS thread, or with a finished one, there is nothing left to wait for, so
            // the caller stops asking.
            if (!osThread || osThread->GetState() == os::Thread::kFinished) return false;
            // A foreground thread gets no request but still returns true, so the caller keeps
            // waiting until it ends by itself.
            if (GetState(thread) & kStateBackground) osThread->QueueCallback(&ThrowAbort, nullptr);
            return true;
        }
    }

    // Works from the end of the list until it is empty, which also covers threads that attach
    // meanwhile. The caller and the finalizer thread are taken off without waiting and put back at
    // the end: from finalizer, caller, A, B it ends B, then A, and leaves finalizer, caller.
    void AbortAllThreads()
    {
        // Waiting for the calling thread would never end, so it is recognised and passed over. It
        // is null when the caller is not attached.
        KovraObject* caller = Current();
        KovraObject* finalizer = nullptr;
        while (KovraObject* thread = LastListed())
        {
            if (gc::GarbageCollector::IsFinalizerThread(thread))
                finalizer = thread;
            else if (thread != caller)
                // Foreground threads are waited for; background ones are asked again every 10 ms.
                while (AskToEnd(thread)) os::Thread::Sleep(10);
            // Needed for the caller and the finalizer, which do not leave by themselves here: the
            // loop would otherwise find the same last entry forever.
            RemoveIfLast(thread);
        }
        os::FastMutexLock lock(ListMutex());
        if (finalizer) Append(finalizer);
        if (caller) Append(caller);
    }

    void SetPoolThread(KovraObject* thread, bool value) { WriteField<uint8_t>(thread, ThreadFields().poolThread, value ? 1 : 0); }
    bool IsPoolThread(KovraObject* thread) { return thread && ReadField<uint8_t>(thread, ThreadFields().poolThread) != 0; }

    // The array has eight cells: 0 to 3 for the culture and 4 to 7 for the interface culture. The
    // first filled cell of the group is returned, or null when the group is empty or nothing has
    // been cached.
    KovraObject* GetCachedCulture(KovraObject* thread, bool interfaceCulture)
    {
        ThreadLock lock(thread);
        auto* slots = ReadField<KovraArray*>(thread, ThreadFields().cultures);
        if (!slots) return nullptr;
        auto* cells = reinterpret_cast<KovraObject**>(slots->elements);
        for (int i = interfaceCulture ? 4 : 0, end = i + 4; i < end; ++i)
            if (cells[i]) return cells[i];
        return nullptr;
    }

    void CacheCulture(KovraObject* thread, KovraObject* culture, bool interfaceCulture)
    {
        ThreadLock lock(thread);
        auto* slots = ReadField<KovraArray*>(thread, ThreadFields().cultures);
        if (!slots)
        {
            slots = Array::New(g_CoreClasses.objectClass, 8);
            WriteField(thread, ThreadFields().cultures, slots);
        }
        auto* cells = reinterpret_cast<KovraObject**>(slots->elements);
        int first = interfaceCulture ? 4 : 0;
        // Replaces the first filled cell, the same one GetCachedCulture would return, so the new
        // culture is what the next read gives.
        for (int i = first; i < first + 4; ++i)
            if (cells[i])
            {
                cells[i] = culture;
                return;
            }
        // An empty group is filled from its last cell: 3 for the culture, 7 for the interface
        // culture.
        cells[first + 3] = culture;
    }

    // Returns a new managed array, so changes to it do not reach the stored bytes. Null means that
    // nothing is stored, while stored bytes of length 0 give an empty array. The lock keeps
    // pointer and length a matching pair against others that hold it.
    KovraObject* GetStoredCultureBytes(KovraObject* thread, bool interfaceCulture)
    {
        ThreadLock lock(thread);
        const Fields& f = ThreadFields();
        auto* bytes = ReadField<uint8_t*>(thread, interfaceCulture ? f.interfaceCultureBytes : f.cultureBytes);
        int32_t length = ReadField<int32_t>(thread, interfaceCulture ? f.interfaceCultureBytesLength : f.cultureBytesLength);
        if (!bytes) return nullptr;
        KovraArray* copy = Array::New(g_CoreClasses.byteClass, length);
        if (length > 0) std::memcpy(copy->elements, bytes, size_t(length));
        return copy;
    }
}
