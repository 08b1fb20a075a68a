/*
 * Implements object locks with records attached to an object's word by compare-and-swap. TryEnter
 * and Exit handle the uncontended and nested cases, and EnterSlow and ExitSlow handle sleeping
 * entrants, hand-over and misuse. A record leaves its object when the last hold ends with no
 * entrant counted and no waiter listed, and FinishDetach first drains entrants that joined too
 * late. Wait lists a record, gives up the lock completely, sleeps and enters again, while Pulse
 * unlists one waiter and signals it.
 */
#include "libkovra/vm/Monitor.h"

#include "libkovra/os/Threading.h"
#include "libkovra/utils/Memory.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Thread.h"

struct KovraMonitorWaitRecord
{
    // Must stay the first member: the pool hands back a node pointer that is cast straight to the
    // record.
    kovra::utils::TaggedStackNode poolLink;
    KovraMonitorWaitRecord* next;
    kovra::os::Event* event;
    int32_t inUse;
};

// An attached record is either owned or free with threads still interested in it. A pooled or
// cached one has the detached owner value, so an entrant holding a stale pointer cannot claim it
// by swapping free for its own id.
struct KovraMonitor
{
    // First member for the same cast as in the wait record.
    kovra::utils::TaggedStackNode poolLink;
    intptr_t owner;  // native thread id; 0 attached and free; -1 not attached
    // Holds by the owner, counted from 1. It stays 1 while the record is free or pooled, so taking
    // ownership never has to set it.
    int32_t recursion;
    kovra::os::Semaphore* entrySemaphore;
    // Threads counted in by EnterSlow and not yet out. The record must not be reused while this is
    // above zero.
    int32_t entryWaiters;
    // Set by entrants leaving a detached record, to cut short the sleep in FinishDetach. The count
    // decides and the event merely hurries.
    kovra::os::Event* flushEvent;
    // Newest waiter first. A non-empty list keeps the record attached even when nobody owns it.
    KovraMonitorWaitRecord* waitList;
};

namespace kovra::vm::Monitor
{
    namespace
    {
        // Both values share the owner field with native thread ids, so no thread id may equal 0 or
        // -1.
        constexpr intptr_t kFree = 0;
        constexpr intptr_t kDetached = -1;
        constexpr int32_t kWaitFlag = 0x20;

        // Records are never freed: an object's word may still be read by a late entrant.
        utils::TaggedStack* MonitorPool()
        {
            static utils::TaggedStack* pool = [] {
                auto* p = new utils::TaggedStack();
                p->Init();
                return p;
            }();
            return pool;
        }

        utils::TaggedStack* WaitPool()
        {
            static utils::TaggedStack* pool = [] {
                auto* p = new utils::TaggedStack();
                p->Init();
                return p;
            }();
            return pool;
        }

        // One record per thread in front of the shared pool: a thread that locks and unlocks an
        // object reuses its own record without touching the pool. The record goes back to the pool
        // when the thread ends.
        struct ThreadMonitorCache
        {
            KovraMonitor* record = nullptr;
            ~ThreadMonitorCache()
            {
                if (record) MonitorPool()->Push(&record->poolLink);
            }
        };
        thread_local ThreadMonitorCache t_MonitorCache;

        // Tries the thread's own record, then the shared pool, then the heap. Whatever the source,
        // the result is detached with a recursion of 1, and the caller must write the owner before
        // publishing it.
        KovraMonitor* TakeMonitor()
        {
            ThreadMonitorCache& cache = t_MonitorCache;
            if (KovraMonitor* cached = cache.record)
            {
                cache.record = nullptr;
                return cached;
            }
            if (utils::TaggedStackNode* node = MonitorPool()->Pop()) return reinterpret_cast<KovraMonitor*>(node);
            auto* m = new KovraMonitor{};
            m->owner = kDetached;
            m->recursion = 1;
            m->entrySemaphore = new os::Semaphore(0, 0x7fffffff);
            m->flushEvent = new os::Event(false, false);
            return m;
        }

        // The caller must have set the owner to detached and left the recursion at 1. The record
        // fills the thread's empty slot, or goes to the shared pool if that slot is taken.
        void ReturnMonitor(KovraMonitor* m)
        {
            ThreadMonitorCache& cache = t_MonitorCache;
            if (!cache.record)
            {
                cache.record = m;
                return;
            }
            MonitorPool()->Push(&m->poolLink);
        }

        KovraMonitorWaitRecord* TakeWaitRecord()
        {
            if (utils::TaggedStackNode* node = WaitPool()->Pop()) return reinterpret_cast<KovraMonitorWaitRecord*>(node);
            auto* w = new KovraMonitorWaitRecord{};
            w->event = new os::Event(false, false);
            return w;
        }

        // The native id, read once per thread: every enter and exit asks for it.
        thread_local intptr_t t_Self = 0;
        inline intptr_t Self()
        {
            intptr_t self = t_Self;
            // Zero means the id has not been read on this thread yet.
            if (__builtin_expect(self == 0, 0)) self = t_Self = intptr_t(os::Thread::CurrentThreadId());
            return self;
        }

        // The acquire load pairs with the swap that attaches a record, so a reader that sees the
        // pointer also sees the owner stored before it.
        KovraMonitor* WordOf(KovraObject* o) { return __atomic_load_n(&o->monitor, __ATOMIC_ACQUIRE); }
        intptr_t OwnerOf(KovraMonitor* m) { return __atomic_load_n(&m->owner, __ATOMIC_ACQUIRE); }

        os::WaitStatus Sleep(os::Semaphore& s, int32_t timeoutMs)
        {
            // Negative limits must take the unlimited call: cast to unsigned, -1 would become a
            // finite 4294967295.
            return timeoutMs < 0 ? s.Wait(true) : s.Wait(uint32_t(timeoutMs), true);
        }

        os::WaitStatus Sleep(os::Event& e, int32_t timeoutMs) { return timeoutMs < 0 ? e.Wait(true) : e.Wait(uint32_t(timeoutMs), true); }

        // The calling thread's managed state carries the wait flag while it sleeps here.
        struct WaitFlag
        {
            // Kept as a member so that the destructor clears the flag on the same thread object,
            // also when the sleep throws.
            KovraObject* thread = Thread::Current();
            WaitFlag() { Thread::SetState(thread, kWaitFlag); }
            ~WaitFlag() { Thread::ClearState(thread, kWaitFlag); }
        };

        // Guards Wait, Pulse and ExitSlow. The owner test reads through the record, so it depends
        // on the first Raise not returning. An attached but free record fails the second test.
        KovraMonitor* CheckOwned(KovraObject* o)
        {
            KovraMonitor* m = WordOf(o);
            if (!m) Exception::Raise(Exception::GetSynchronizationLockException("Object is not locked."));
            if (OwnerOf(m) != Self()) Exception::Raise(Exception::GetSynchronizationLockException("Object has not been locked by this thread."));
            return m;
        }
    }

    namespace
    {
        __attribute__((noinline)) bool EnterSlow(KovraObject* o, int32_t timeoutMs, intptr_t self);
        __attribute__((noinline)) void ExitSlow(KovraObject* o);
        __attribute__((noinline)) void FinishDetach(KovraMonitor* m);
    }

    // The result can be dropped: without a limit the call ends by taking the lock or by an
    // exception.
    void Enter(KovraObject* object) { TryEnter(object, -1); }

    // The uncontended cases inline (a free object with this thread's own record at hand, or a
    // nested lock); everything else takes the full loop.
    bool TryEnter(KovraObject* o, int32_t timeoutMs)
    {
        const intptr_t self = Self();
        if (KovraMonitor* m = WordOf(o))
        {
            if (OwnerOf(m) == self)
            {
                // No atomic is needed, as only the owner changes the count. Three nested enters
                // leave 3 and need three exits.
                ++m->recursion;
                return true;
            }
        }
        else if (KovraMonitor* n = t_MonitorCache.record)
        {
            // The owner is written before the swap publishes the record, otherwise another thread
            // could see an attached record with no owner.
            __atomic_store_n(&n->owner, self, __ATOMIC_RELAXED);
            KovraMonitor* expected = nullptr;
            if (__atomic_compare_exchange_n(&o->monitor, &expected, n, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            {
                // The record now belongs to the object, so the slot must be emptied or the next
                // lock would attach it to a second object.
                t_MonitorCache.record = nullptr;
                return true;
            }
            // Another thread attached its record first. This one stays in the slot and must look
            // detached again.
            __atomic_store_n(&n->owner, kDetached, __ATOMIC_RELAXED);
        }
        return EnterSlow(o, timeoutMs, self);
    }

    void Exit(KovraObject* o)
    {
        KovraMonitor* m = WordOf(o);
        // The short path needs a single hold, no entrant and no waiter. Anything else, including a
        // caller that does not own the lock, goes to ExitSlow.
        if (m != nullptr && OwnerOf(m) == Self() && m->recursion == 1 && __atomic_load_n(&m->entryWaiters, __ATOMIC_ACQUIRE) == 0 &&
            __atomic_load_n(&m->waitList, __ATOMIC_ACQUIRE) == nullptr)
        {
            // Clear the word first and read the count afterwards. An entrant counts itself first
            // and then rereads the word, so a late one is either seen here or finds the word
            // changed. The owner stays set meanwhile, which keeps that entrant from claiming the
            // record.
            __atomic_store_n(&o->monitor, static_cast<KovraMonitor*>(nullptr), __ATOMIC_SEQ_CST);
            if (__atomic_load_n(&m->entryWaiters, __ATOMIC_ACQUIRE) != 0)
            {
                FinishDetach(m);
                return;
            }
            __atomic_store_n(&m->owner, kDetached, __ATOMIC_RELEASE);
            ReturnMonitor(m);
            return;
        }
        ExitSlow(o);
    }

    namespace
    {
    // Each outer pass starts from the current word: attach a record if there is none, nest if it
    // is ours, or join the entrants of the attached one. A detach during the sleep sends the
    // thread round again with the new word.
    bool EnterSlow(KovraObject* o, int32_t timeoutMs, intptr_t self)
    {
        for (;;)
        {
            KovraMonitor* m = WordOf(o);
            if (!m)
            {
                KovraMonitor* n = TakeMonitor();
                __atomic_store_n(&n->owner, self, __ATOMIC_RELAXED);
                KovraMonitor* expected = nullptr;
                if (__atomic_compare_exchange_n(&o->monitor, &expected, n, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return true;
                __atomic_store_n(&n->owner, kDetached, __ATOMIC_RELAXED);
                ReturnMonitor(n);
                continue;
            }
            if (OwnerOf(m) == self)
            {
                ++m->recursion;
                return true;
            }
            if (timeoutMs == 0) return false;

            // From here until the count is taken back, the record cannot go to the pool, so its
            // semaphore may be slept on.
            __atomic_add_fetch(&m->entryWaiters, 1, __ATOMIC_ACQ_REL);
            bool detached = false;
            {
                WaitFlag flag;
                try
                {
                    for (;;)
                    {
                        // Checked after every wake-up, since FinishDetach posts the semaphore to
                        // drive entrants out, not to hand them the lock.
                        if (WordOf(o) != m)
                        {
                            detached = true;
                            break;
                        }
                        intptr_t free = kFree;
                        // A wake-up is no promise of ownership: another thread may have taken the
                        // lock first, and then this one sleeps again.
                        if (__atomic_compare_exchange_n(&m->owner, &free, self, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
                        {
                            __atomic_sub_fetch(&m->entryWaiters, 1, __ATOMIC_ACQ_REL);
                            return true;
                        }
                        if (Sleep(*m->entrySemaphore, timeoutMs) == os::kWaitTimeout)
                        {
                            bool last = __atomic_sub_fetch(&m->entryWaiters, 1, __ATOMIC_ACQ_REL) == 0;
                            // The last entrant to time out tries once more. An exit that counted
                            // it may have left the record free but attached, and taking it lets a
                            // later exit detach it.
                            if (last && WordOf(o) == m)
                            {
                                free = kFree;
                                return __atomic_compare_exchange_n(&m->owner, &free, self, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
                            }
                            // The word moved on while this thread was leaving, so a detaching
                            // thread may be waiting for the count to fall.
                            if (WordOf(o) != m) m->flushEvent->Set();
                            return false;
                        }
                    }
                }
                catch (...)
                {
                    // A sleep that throws must still uncount the thread, or FinishDetach would
                    // never see zero.
                    __atomic_sub_fetch(&m->entryWaiters, 1, __ATOMIC_ACQ_REL);
                    throw;
                }
            }
            if (detached)
            {
                __atomic_sub_fetch(&m->entryWaiters, 1, __ATOMIC_ACQ_REL);
                m->flushEvent->Set();
            }
        }
    }

    void ExitSlow(KovraObject* o)
    {
        KovraMonitor* m = CheckOwned(o);
        if (m->recursion > 1)
        {
            --m->recursion;
            return;
        }
        if (__atomic_load_n(&m->entryWaiters, __ATOMIC_ACQUIRE) != 0)
        {
            // Free the owner before posting. In the other order the woken thread could find the
            // lock still held and go back to sleep with its post used up.
            __atomic_store_n(&m->owner, kFree, __ATOMIC_SEQ_CST);
            m->entrySemaphore->Post(1);
            return;
        }
        // The record stays attached because the wait list hangs on it: Pulse and returning waiters
        // reach the list through the object's word.
        if (__atomic_load_n(&m->waitList, __ATOMIC_ACQUIRE))
        {
            __atomic_store_n(&m->owner, kFree, __ATOMIC_SEQ_CST);
            return;
        }
        __atomic_store_n(&o->monitor, static_cast<KovraMonitor*>(nullptr), __ATOMIC_SEQ_CST);
        // A thread that read the word just before the detach may have joined: wake it and let it leave.
        // The flush event only matters to this loop, so the uncontended path does not touch it.
        if (__atomic_load_n(&m->entryWaiters, __ATOMIC_ACQUIRE) != 0)
        {
            FinishDetach(m);
            return;
        }
        __atomic_store_n(&m->owner, kDetached, __ATOMIC_RELEASE);
        ReturnMonitor(m);
    }

    // Called by the owner once the word is null. It posts once per counted entrant, for example
    // two posts for two, and repeats until all have left. The 1 ms limit covers an entrant that
    // leaves without setting the event, as one does when its sleep throws.
    void FinishDetach(KovraMonitor* m)
    {
        m->flushEvent->Reset();
        while (int32_t waiters = __atomic_load_n(&m->entryWaiters, __ATOMIC_ACQUIRE))
        {
            m->entrySemaphore->Post(uint32_t(waiters));
            m->flushEvent->Wait(1, false);
        }
        __atomic_store_n(&m->owner, kDetached, __ATOMIC_RELEASE);
        ReturnMonitor(m);
    }
    }

    // Saves the nesting depth and drops it to 1 so that a single Exit really releases the lock. A
    // caller holding it three times gets 3 back on return. Entering again has no limit, so the
    // call may last longer than the timeout.
    bool Wait(KovraObject* o, int32_t timeoutMs)
    {
        KovraMonitor* m = CheckOwned(o);
        const int32_t recursion = m->recursion;
        m->recursion = 1;
        if (timeoutMs == 0)
        {
            Exit(o);
            Enter(o);
            // The word is read again because Exit may have detached the old record and Enter
            // attached another.
            WordOf(o)->recursion = recursion;
            return true;
        }
        KovraMonitorWaitRecord* w = TakeWaitRecord();
        w->inUse = 1;
        KovraMonitorWaitRecord* head = __atomic_load_n(&m->waitList, __ATOMIC_ACQUIRE);
        // The record must be listed before Exit. The next owner could otherwise pulse without
        // finding it, and Exit would detach the record the list hangs on.
        do
            w->next = head;
        while (!__atomic_compare_exchange_n(&m->waitList, &head, w, true, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE));
        Exit(o);

        bool timedOut = false;
        bool raised = false;
        KovraObject* remembered = nullptr;
        {
            WaitFlag flag;
            try
            {
                // A pulse that comes between Exit and this sleep leaves the event set, so it is
                // not lost.
                timedOut = Sleep(*w->event, timeoutMs) == os::kWaitTimeout;
            }
            catch (const KovraExceptionWrapper& e)
            {
                // Hold the exception back until the lock is owned again, because the caller's
                // cleanup will expect to release it.
                raised = true;
                remembered = e.exception();
            }
        }
        Enter(o);
        // After a pulse the list may have emptied and the record been replaced. The searches below
        // then find nothing, which is right, as Pulse already unlisted this waiter.
        m = WordOf(o);
        m->recursion = recursion;

        // Still listed: the wait ended by its limit or an exception. Only the owner changes the list now.
        KovraMonitorWaitRecord* cursor = __atomic_load_n(&m->waitList, __ATOMIC_ACQUIRE);
        if (cursor == w)
        {
            KovraMonitorWaitRecord* expected = w;
            if (!__atomic_compare_exchange_n(&m->waitList, &expected, w->next, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            {
                // A waiter pushed in front meanwhile: unlink from the new predecessor.
                for (cursor = expected; cursor && cursor->next != w; cursor = cursor->next) {}
                if (cursor) cursor->next = w->next;
            }
        }
        else
        {
            while (cursor && cursor->next != w) cursor = cursor->next;
            // With a list A, B, w the cursor stops at B, and B then points past w.
            if (cursor) cursor->next = w->next;
        }
        w->next = nullptr;
        w->inUse = 0;
        // A pulse may have set the event just after the sleep timed out, and the next user of the
        // record must not wake from it. Pulse signals while owning the lock, so nothing can set it
        // after this point.
        w->event->Reset();
        WaitPool()->Push(&w->poolLink);

        if (raised) Exception::Raise(remembered);
        return !timedOut;
    }

    // Takes the newest waiter off the list. That thread cannot continue before the caller exits,
    // since it has to enter again. With no waiter the pulse has no effect and is not remembered.
    void Pulse(KovraObject* o)
    {
        KovraMonitor* m = CheckOwned(o);
        KovraMonitorWaitRecord* head = __atomic_load_n(&m->waitList, __ATOMIC_ACQUIRE);
        while (head && !__atomic_compare_exchange_n(&m->waitList, &head, head->next, true, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {}
        if (!head) return;
        head->next = nullptr;
        head->event->Set();
    }

    bool IsLocked(KovraObject* o)
    {
        KovraMonitor* m = WordOf(o);
        if (!m) return false;
        intptr_t owner = OwnerOf(m);
        // A record can be attached with no owner, for instance when threads are only waiting on
        // it. The answer may be out of date as soon as it is returned.
        return owner != kFree && owner != kDetached;
    }

    bool IsOwnedByCurrentThread(KovraObject* o)
    {
        KovraMonitor* m = WordOf(o);
        return m && OwnerOf(m) == Self();
    }
}
