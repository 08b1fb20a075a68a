/*
 * Runs delegate calls asynchronously on two worker pools, one for ordinary calls and one for I/O,
 * with a polling thread that holds socket calls until their socket is ready. Queue packs a call
 * into a result object and sends it to a pool or to the polling thread, which later hands it to
 * the I/O pool. A worker takes the result, runs the delegate, stores the outcome, sets the
 * completed flag, runs the callback and signals the wait handle. Wait ends the call: it blocks
 * until completion, raises a stored exception, or copies by-reference values back and returns the
 * result. Each pool's queue, worker list and limits are changed under its queue lock, while the
 * result object's own monitor orders completion against waiting.
 */
#include "libkovra/vm/ThreadPool.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "libkovra/gc/GCHandle.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/os/Socket.h"
#include "libkovra/os/Threading.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/Monitor.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/Thread.h"
#include "libkovra/vm/WaitHandle.h"

namespace kovra::vm::ThreadPool
{
    namespace
    {
        // Queue nodes live in fixed collector memory, so a queued result stays alive.
        struct QueueNode
        {
            KovraObject* result;
            QueueNode* next;
        };

        // The state of one pool. Apart from the idle counter and the semaphore, which work without
        // it, the fields are changed under queueLock once the pool is set up.
        struct KovraThreadPoolRecord
        {
            Limits limits;
            // Workers that are inside the semaphore wait in WorkLoop. QueueToPool compares it with
            // the queue length to choose between waking a worker and starting one.
            std::atomic<int32_t> idle{0};
            os::Semaphore* work = nullptr;
            os::FastMutex* queueLock = nullptr;
            // Singly linked, first in, first out. head and tail are both null when the queue is
            // empty, and Take resets tail when it removes the last node.
            QueueNode* head = nullptr;
            QueueNode* tail = nullptr;
            // The number of nodes in the list, changed together with it under the lock.
            int64_t queued = 0;
            // Started and not yet ended; the managed threads of those that have named themselves.
            int32_t started = 0;
            // Holds a managed thread only between its Attach and its Detach in WorkerMain, so it
            // can be shorter than started while a new worker is still on its way up.
            std::vector<KovraObject*> workers;
            // OS threads of ended workers, freed once they have finished (a joiner may still hold one).
            std::vector<os::Thread*> ended;
        };

        // Both pools are made on the first call, and the language makes that initialisation happen
        // once even when threads race for it. The array is never deleted, so a worker still
        // running while the process ends can go on using its pool.
        KovraThreadPoolRecord& Pool(bool io)
        {
            static KovraThreadPoolRecord* pools = [] {
                auto* p = new KovraThreadPoolRecord[2];
                p[0].limits = {"Worker Pool", 0, 4};
                p[1].limits = {"Async I/O Pool", 0, 4};
                for (int i = 0; i < 2; ++i)
                {
                    p[i].work = new os::Semaphore(0, 0x7fffffff);
                    p[i].queueLock = new os::FastMutex();
                }
                return p;
            }();
            return pools[io ? 1 : 0];
        }

        // Offsets of the class library's fields, looked up once by name.
        struct Offsets
        {
            int32_t state, handle, delegate, arguments, call, completed, endCalled;
            int32_t callback, callState, result, exception, outArguments;
        };

        // Gives -1 for a null class or an unknown field. Read and Write treat such an offset as
        // absent, so a missing field reads as zero and a write to it is dropped.
        int32_t OffsetOf(KovraClass* klass, const char* name)
        {
            const KovraFieldInfo* field = klass ? Class::GetFieldFromName(klass, name) : nullptr;
            return field ? field->offset : -1;
        }

        const Offsets& Fields()
        {
            static PerStartValue<Offsets> s_Offsets;
            return s_Offsets.Get([] {
                KovraClass* a = g_CoreClasses.asyncResultClass;
                KovraClass* c = g_CoreClasses.monoAsyncCallClass;
                // The call record's fields by role: the callback delegate in "cb_target", the
                // exception in "msg".
                return Offsets{OffsetOf(a, "async_state"), OffsetOf(a, "handle"),    OffsetOf(a, "async_delegate"),
                               OffsetOf(a, "gchandle"),    OffsetOf(a, "object_data"), OffsetOf(a, "completed"),
                               OffsetOf(a, "endinvoke_called"), OffsetOf(c, "cb_target"), OffsetOf(c, "state"),
                               OffsetOf(c, "res"),         OffsetOf(c, "msg"),       OffsetOf(c, "out_args")};
            });
        }

        // Copies the bytes at the offset, so T must have exactly the width of the managed field. A
        // null object or an offset that is not positive gives a zero value.
        template <typename T>
        T Read(KovraObject* object, int32_t offset)
        {
            T value{};
            if (object && offset > 0) std::memcpy(&value, reinterpret_cast<uint8_t*>(object) + offset, sizeof(T));
            return value;
        }

        template <typename T>
        void Write(KovraObject* object, int32_t offset, T value)
        {
            if (object && offset > 0) std::memcpy(reinterpret_cast<uint8_t*>(object) + offset, &value, sizeof(T));
        }

        // Does not test the offset as Read and Write do: the result must not be null and its class
        // must have the completed field. The address is needed itself because the flag is accessed
        // atomically.
        uint8_t* CompletedFlag(KovraObject* result) { return reinterpret_cast<uint8_t*>(result) + Fields().completed; }

        const KovraMethodInfo* InvokeOf(KovraObject* delegate) { return Class::GetMethodFromName(delegate->klass, "Invoke", -1); }

        void WorkerMain(void* argument);

        // The socket asynchronous result (the state object of socket calls).
        struct SocketOffsets
        {
            int32_t handle, buffer, offset, size, flags, total, blocking, error, operation, link;
        };

        // One set of offsets serves every call, so klass must be the class of a socket call's
        // state object.
        const SocketOffsets& SocketFields(KovraClass* klass)
        {
            static PerStartValue<SocketOffsets> s_Offsets;
            return s_Offsets.Get([klass] {
                return SocketOffsets{OffsetOf(klass, "handle"), OffsetOf(klass, "buffer"), OffsetOf(klass, "offset"),
                                     OffsetOf(klass, "size"),   OffsetOf(klass, "flags"),  OffsetOf(klass, "total"),
                                     OffsetOf(klass, "blocking"), OffsetOf(klass, "error"), OffsetOf(klass, "operation"),
                                     OffsetOf(klass, "ares")};
            });
        }

        KovraClass* g_SocketCall;
        KovraClass* g_ProcessReader;
        KovraClass* g_FileWrite;
        KovraClass* g_FileRead;

        // Works by identity with the class that Queue remembered. Queue stores that class before
        // it queues the first socket call, so a worker that takes the call finds it set.
        bool IsSocketCall(KovraObject* delegate)
        {
            KovraClass* known = __atomic_load_n(&g_SocketCall, __ATOMIC_ACQUIRE);
            return known && delegate->klass == known;
        }

        // Poll event of each socket operation code: 1 readable, 4 writable, 0 none.
        int16_t EventOf(int32_t operation)
        {
            // On Linux these values equal POLLIN and POLLOUT and go into pollfd unchanged.
            // Operation 2, a receive, gives 1 and operation 4, a send, gives 4. The upper bound of
            // 8 matches the nine entries.
            static const int16_t kEvents[] = {1, 4, 1, 1, 4, 4, 1, 4, 1};
            return operation >= 0 && operation <= 8 ? kEvents[operation] : 0;
        }

        // Error of an operation on a handle that names no socket.
        constexpr int32_t kInvalidHandle = 6;

        // Does the native part of a receive (2) or a send (4) and leaves the byte count and error
        // in the state object before RunCall invokes the delegate. Other operations are left
        // untouched for the delegate.
        void RunSocketOperation(KovraObject* state)
        {
            const SocketOffsets& s = SocketFields(state->klass);
            int32_t operation = Read<int32_t>(state, s.operation);
            if (operation != 2 && operation != 4) return;
            auto handle = uint32_t(Read<intptr_t>(state, s.handle));
            auto* buffer = Read<KovraArray*>(state, s.buffer);
            int32_t offset = Read<int32_t>(state, s.offset), size = Read<int32_t>(state, s.size);
            int done = 0;
            int32_t error = 0;
            // Acquire and Release bracket the use of the socket. Release is called only on the
            // path where Acquire gave a socket.
            os::Socket* socket = os::SocketHandleTable::Acquire(handle);
            if (!socket)
                error = kInvalidHandle;
            else
            {
                // The sum is made in 64 bits, so two large int32 values cannot wrap round and pass
                // the test. With a length of 10, offset 8 and size 2 are inside, while offset 8
                // and size 4 give 12 and are not.
                bool inside = buffer && offset >= 0 && size >= 0 && uint64_t(offset) + uint64_t(size) <= buffer->length;
                uint8_t* bytes = inside ? buffer->elements + offset : nullptr;
                int failed = !inside ? 1
                             : operation == 2 ? socket->Receive(bytes, size, Read<int32_t>(state, s.flags), &done)
                                              : socket->Send(bytes, size, Read<int32_t>(state, s.flags), &done);
                // The socket's last error is read only if the socket was really used; a range
                // outside the buffer gets a fixed code instead. It is read before Release, while
                // the socket is still held.
                if (failed) error = inside ? int32_t(socket->GetLastError()) : 10014;
                os::SocketHandleTable::Release(handle);
            }
            // Both fields are written on failure too, so a reused state object does not keep the
            // total or error of an earlier operation.
            Write<int32_t>(state, s.total, done);
            Write<int32_t>(state, s.error, error);
        }

        // Must be called with the pool's queue lock held, because it changes ended and started. It
        // first frees the OS threads of ended workers, which cannot delete their own thread object
        // while they still run on it.
        void StartWorker(KovraThreadPoolRecord& pool)
        {
            // erase returns the next element, so the iterator moves on only when nothing was
            // erased. A thread listed here may still be on its way out of WorkerMain; it then
            // stays for a later call.
            for (auto it = pool.ended.begin(); it != pool.ended.end();)
                if ((*it)->GetState() == os::Thread::kFinished && (*it)->Join(0) == 0)
                {
                    delete *it;
                    it = pool.ended.erase(it);
                }
                else
                    ++it;
            auto* thread = new os::Thread();
            if (thread->Run(&WorkerMain, &pool) != 0)
            {
                // The node is already in the queue and QueueToPool does not post when it chose to
                // start a worker, so the post is made here to let an existing worker take the
                // node.
                delete thread;
                pool.work->Post(1);
                return;
            }
            // Counted here by the starter, under the lock, and not by the new thread. Requests
            // that follow at once therefore already see it against the maximum.
            ++pool.started;
        }

        // Appends the result and then either starts a worker or posts the semaphore, not both: a
        // new worker looks at the queue before it first waits and needs no post.
        void QueueToPool(KovraThreadPoolRecord& pool, KovraObject* result)
        {
            auto* node = static_cast<QueueNode*>(gc::AllocateFixed(sizeof(QueueNode), 0));
            node->result = result;
            node->next = nullptr;
            bool start;
            {
                // With an empty queue tail is null and the node becomes the head; otherwise it is
                // linked behind the tail.
                os::FastMutexLock lock(*pool.queueLock);
                (pool.tail ? pool.tail->next : pool.head) = node;
                pool.tail = node;
                int64_t queued = ++pool.queued;
                int32_t idle = pool.idle.load();
                // A worker is started only if the waiting ones cannot cover the queue. With 2 idle
                // and 2 queued a post is enough; a third queued result gives 3 > 2 and starts a
                // worker, provided the maximum is not reached or the caller is itself a pool
                // thread.
                start = queued > idle && (pool.started < pool.limits.maximum || Thread::IsPoolThread(Thread::Current()));
                if (start) StartWorker(pool);
            }
            // The semaphore keeps the count, so a post made between a worker's look at the queue
            // and its wait is not lost: that wait returns at once.
            if (!start) pool.work->Post(1);
        }

        // Removes the oldest result, or gives null when the queue is empty. A worker can be woken
        // and still get null, because a busy worker may have taken the node first.
        KovraObject* Take(KovraThreadPoolRecord& pool)
        {
            os::FastMutexLock lock(*pool.queueLock);
            QueueNode* node = pool.head;
            if (!node) return nullptr;
            pool.head = node->next;
            if (!pool.head) pool.tail = nullptr;
            --pool.queued;
            KovraObject* result = node->result;
            gc::FreeFixed(node);
            return result;
        }

        // Runs one queued call from start to end on a worker. The order is fixed: invoke, store
        // the outcome, set the flag, run the callback, signal the waiter.
        void RunCall(KovraObject* result)
        {
            const Offsets& f = Fields();
            KovraObject* delegate = Read<KovraObject*>(result, f.delegate);
            KovraObject* call = Read<KovraObject*>(result, f.call);
            if (IsSocketCall(delegate)) RunSocketOperation(Read<KovraObject*>(result, f.state));
            // The handle made by Queue keeps the argument array, and with it the boxed arguments,
            // alive while native pointers into them are in use. It is freed only after the call.
            uint32_t handle = Read<uint32_t>(result, f.arguments);
            auto* arguments = static_cast<KovraArray*>(gc::GCHandle::GetTarget(handle));
            const KovraMethodInfo* invoke = InvokeOf(delegate);
            int32_t count = invoke->parameterCount;
            int32_t byRefCount = 0;
            // IsByRef adds 0 or 1. For Invoke(int a, ref int b, out string c) the count is 3 and
            // byRefCount is 2; b gets out cell 0 and c gets out cell 1.
            for (int32_t i = 0; i < count; ++i) byRefCount += invoke->parameters[i].parameterType->IsByRef();
            KovraArray* outArguments = byRefCount ? Array::New(g_CoreClasses.objectClass, byRefCount) : nullptr;
            Write(call, f.outArguments, outArguments);
            auto** cells = arguments ? reinterpret_cast<KovraObject**>(arguments->elements) : nullptr;
            auto** outCells = outArguments ? reinterpret_cast<KovraObject**>(outArguments->elements) : nullptr;
            std::vector<void*> native(static_cast<size_t>(count));
            for (int32_t i = 0, k = 0; i < count; ++i)
            {
                const KovraType* type = invoke->parameters[i].parameterType;
                KovraClass* klass = Class::FromType(type);
                bool value = klass && Class::IsValueType(klass);
                KovraObject* argument = cells[i];
                // The callee gets the address inside the box and writes there. The out cell keeps
                // that same address, not an object, and Wait later copies the value's bytes from
                // it.
                if (type->IsByRef() && value)
                {
                    native[size_t(i)] = Object::Unbox(argument);
                    outCells[k++] = static_cast<KovraObject*>(native[size_t(i)]);
                }
                else if (type->IsByRef())
                {
                    // For a reference type the callee gets the address of the out cell itself, so
                    // a reference it assigns lands directly in the array that Wait reads. The cell
                    // starts with the argument passed in.
                    outCells[k] = argument;
                    native[size_t(i)] = &outCells[k++];
                }
                else
                    native[size_t(i)] = value ? Object::Unbox(argument) : argument;
            }
            // An exception of the delegate is caught into this variable and stored with the call;
            // Wait raises it on the thread that ends the call.
            KovraObject* exception = nullptr;
            KovraObject* returned = Runtime::CallMethod(invoke, delegate, count ? native.data() : nullptr, &exception);
            gc::GCHandle::Free(handle);
            // Cleared so that the result no longer carries the number of a freed handle.
            Write<uint32_t>(result, f.arguments, 0);
            Write(call, f.result, returned);
            Write(call, f.exception, exception);
            // The stored result and exception are visible before the flag: readers look without the lock.
            __atomic_store_n(CompletedFlag(result), uint8_t(1), __ATOMIC_SEQ_CST);
            if (KovraObject* callback = Read<KovraObject*>(call, f.callback))
            {
                void* callbackArguments[] = {result};
                KovraObject* callbackException = nullptr;
                Runtime::CallDelegate(callback, callbackArguments, &callbackException);
                Write(call, f.exception, callbackException);
            }
            // Wait looks at the flag and creates its handle under this same lock. Either it sees
            // the flag set and does not block, or its handle is already stored when the lock is
            // taken here and gets signalled; no wake-up falls between.
            Monitor::Enter(result);
            if (KovraObject* waitHandle = Read<KovraObject*>(result, f.handle))
                if (os::Handle* h = WaitHandle::GetPlatformHandle(waitHandle)) h->Signal();
            Monitor::Exit(result);
        }

        // Runs results until the worker is no longer needed, and returns only when the pool has
        // more workers than its minimum and a timed wait has passed without a result.
        void WorkLoop(KovraThreadPoolRecord& pool)
        {
            bool waited = false;
            for (;;)
            {
                if (KovraObject* result = Take(pool))
                {
                    RunCall(result);
                    // A result taken starts the idle period afresh, so a busy worker does not end.
                    waited = false;
                    continue;
                }
                bool above;
                {
                    os::FastMutexLock lock(*pool.queueLock);
                    above = pool.started > pool.limits.minimum;
                }
                // With a minimum of 8 and 9 started, an idle worker first finds waited false and
                // makes one timed wait. If it then still finds the queue empty and the pool above
                // its minimum, it leaves.
                if (above && waited) return;
                waited = waited || above;
                // Counts the worker as idle for exactly the length of the wait. The destructor
                // also runs when an exception leaves the wait, so the count stays right when the
                // thread is ended there.
                struct Idle
                {
                    std::atomic<int32_t>& count;
                    explicit Idle(std::atomic<int32_t>& c) : count(c) { count.fetch_add(1); }
                    ~Idle() { count.fetch_sub(1); }
                } idle(pool.idle);
                if (waited)
                    pool.work->Wait(5000, true);
                else
                    pool.work->Wait(true);
            }
        }

        // The start routine of a worker: attach, register, work, unregister, detach. It ends when
        // WorkLoop returns or when the abort exception passes through it; both ways lead to the
        // same clean-up.
        void WorkerMain(void* argument)
        {
            auto& pool = *static_cast<KovraThreadPoolRecord*>(argument);
            KovraObject* thread = Thread::Attach(Domain::Root());
            Thread::SetState(thread, Thread::kStateBackground);
            Thread::SetPoolThread(thread, true);
            {
                // Named under the queue lock: whoever sees the worker listed sees its name.
                os::FastMutexLock lock(*pool.queueLock);
                pool.workers.push_back(thread);
                std::string name = pool.limits.name;
                name += " Thread #";
                // The number is the worker's place in the list when it joins, so the first is
                // "Worker Pool Thread #0". It is not an identity: after a worker has ended, a
                // later one can get a number already used.
                name += std::to_string(pool.workers.size() - 1);
                std::u16string wide(name.begin(), name.end());
                Thread::SetName(thread, wide.c_str(), int32_t(wide.size()));
            }
            try
            {
                WorkLoop(pool);
            }
            catch (const Thread::TempAbortWorkaroundException&)
            {
            }
            {
                // Taken out of the list before Detach, and started is lowered in the same locked
                // step, so QueueToPool sees the free place. The OS thread goes to ended for
                // StartWorker to delete.
                os::FastMutexLock lock(*pool.queueLock);
                pool.workers.erase(std::find(pool.workers.begin(), pool.workers.end(), thread));
                --pool.started;
                pool.ended.push_back(static_cast<os::Thread*>(Thread::GetOsThread(thread)));
            }
            Thread::Detach(thread);
        }

        // The socket polling thread: requests wait here until their socket is ready.
        struct PollingRecord
        {
            os::FastMutex lock;
            std::vector<uint32_t> queue;  // strong collector handles of the waiting results
            // Null until QueueToPolling has started the thread, and null again once Shutdown has
            // joined it.
            std::atomic<os::Thread*> thread{nullptr};
            os::Event started{true, false};
            // The two ends of the pipe that interrupts the poll, -1 while there is no pipe. A byte
            // of 1 means new requests are queued and 0 means the thread must end.
            int readEnd = -1;
            int writeEnd = -1;
        };

        PollingRecord& Polling()
        {
            static auto* record = new PollingRecord();
            return *record;
        }

        // A write interrupted by a signal is repeated, since a lost byte would leave the polling
        // thread asleep in poll.
        void WriteByte(uint8_t value)
        {
            while (::write(Polling().writeEnd, &value, 1) < 0 && errno == EINTR)
            {
            }
        }

        // Owns one collector handle and one reference on the socket. PollLoop gives both back when
        // the socket is ready or when the thread ends.
        struct Waiting
        {
            uint32_t handle;      // strong collector handle of the result
            uint32_t socket;      // socket table handle, 0 when none was acquired
            int16_t wanted;
        };

        // Each round takes in new requests, polls their sockets together with the pipe, and passes
        // the ready ones to the I/O pool. It has no normal return; a 0 byte in the pipe ends it
        // through the abort exception.
        void PollLoop()
        {
            PollingRecord& polling = Polling();
            std::vector<Waiting> waiting;
            std::vector<pollfd> descriptors;
            for (;;)
            {
                // A request whose descriptor has no socket would never be reported by the poll: it
                // goes to the I/O pool at once, where its operation fails with the handle error.
                std::vector<uint32_t> ready;
                {
                    os::FastMutexLock lock(polling.lock);
                    for (uint32_t handle : polling.queue)
                    {
                        auto* result = static_cast<KovraObject*>(gc::GCHandle::GetTarget(handle));
                        KovraObject* state = Read<KovraObject*>(result, Fields().state);
                        const SocketOffsets& so = SocketFields(state->klass);
                        auto socketHandle = uint32_t(Read<intptr_t>(state, so.handle));
                        // This reference is kept for as long as the request waits, so the table
                        // entry is held across polls.
                        if (!os::SocketHandleTable::Acquire(socketHandle))
                        {
                            ready.push_back(handle);
                            continue;
                        }
                        waiting.push_back({handle, socketHandle, EventOf(Read<int32_t>(state, so.operation))});
                    }
                    polling.queue.clear();
                }
                for (uint32_t handle : ready)
                {
                    // Queued before the handle is freed, so the result is held by the queue node
                    // when the handle lets go. This runs after the polling lock is released, so
                    // the two locks are not held together.
                    QueueToPool(Pool(true), static_cast<KovraObject*>(gc::GCHandle::GetTarget(handle)));
                    gc::GCHandle::Free(handle);
                }
                // Entry 0 is the pipe, so the socket of waiting[i] is at descriptors[i + 1]. The
                // list is rebuilt each round because waiting changes.
                descriptors.assign(1, pollfd{polling.readEnd, POLLIN, 0});
                for (const Waiting& w : waiting)
                {
                    os::Socket* socket = os::SocketHandleTable::Acquire(w.socket);
                    // poll ignores a negative descriptor and leaves its revents 0. The entry is
                    // still added, which keeps the indexes in step with waiting.
                    descriptors.push_back(pollfd{socket ? socket->GetDescriptor() : -1, w.wanted, 0});
                    if (socket) os::SocketHandleTable::Release(w.socket);
                }
                while (::poll(descriptors.data(), descriptors.size(), -1) < 0 && errno == EINTR)
                {
                }
                if (descriptors[0].revents)
                {
                    // Starts as 1, so a read that gives nothing is not taken for the order to end.
                    // One byte is read per round; bytes left in the pipe make the next poll return
                    // at once.
                    uint8_t byte = 1;
                    ssize_t got = ::read(polling.readEnd, &byte, 1);
                    if (got == 1 && byte == 0)
                    {
                        for (const Waiting& w : waiting)
                        {
                            os::SocketHandleTable::Release(w.socket);
                            gc::GCHandle::Free(w.handle);
                        }
                        throw Thread::TempAbortWorkaroundException();
                    }
                }
                std::vector<Waiting> still;
                for (size_t i = 0; i < waiting.size(); ++i)
                {
                    // Not only the wanted event counts: poll also reports errors and hang-ups, and
                    // such a request goes to the pool as well, where its operation meets the
                    // condition.
                    if (!descriptors[i + 1].revents)
                    {
                        still.push_back(waiting[i]);
                        continue;
                    }
                    os::SocketHandleTable::Release(waiting[i].socket);
                    QueueToPool(Pool(true), static_cast<KovraObject*>(gc::GCHandle::GetTarget(waiting[i].handle)));
                    gc::GCHandle::Free(waiting[i].handle);
                }
                waiting.swap(still);
            }
        }

        void PollingMain(void*)
        {
            PollingRecord& polling = Polling();
            KovraObject* thread = Thread::Attach(Domain::Root());
            Thread::SetState(thread, Thread::kStateBackground);
            Thread::SetPoolThread(thread, true);
            std::u16string name = u"Socket I/O Polling Thread";
            Thread::SetName(thread, name.c_str(), int32_t(name.size()));
            try
            {
                int ends[2];
                if (::pipe2(ends, O_CLOEXEC) != 0)
                {
                    // The event is set on this path too, or the caller waiting in QueueToPolling
                    // would stay blocked. writeEnd is still -1 then, which sends that caller to
                    // the I/O pool.
                    polling.started.Set();
                    Exception::Raise(Exception::GetExecutionEngineException("Initialization socket polling thread for thread pool failed!"));
                }
                polling.readEnd = ends[0];
                polling.writeEnd = ends[1];
                // Set only after both pipe ends are stored, because a caller released by it goes
                // on to use writeEnd.
                polling.started.Set();
                PollLoop();
            }
            catch (const Thread::TempAbortWorkaroundException&)
            {
            }
            catch (const KovraExceptionWrapper&)
            {
            }
            Thread::Detach(thread);
        }

        // Hands a socket call to the polling thread, which is started by the first such call.
        void QueueToPolling(KovraObject* result)
        {
            PollingRecord& polling = Polling();
            if (!polling.thread.load())
            {
                {
                    os::FastMutexLock lock(polling.lock);
                    // Tested again under the lock: of two callers that both saw null, the second
                    // finds the thread the first one stored and does not start another.
                    if (!polling.thread.load())
                    {
                        auto* thread = new os::Thread();
                        if (thread->Run(&PollingMain, nullptr) == 0)
                            polling.thread.store(thread);
                        else
                            delete thread;
                    }
                }
                polling.started.Wait(false);
            }
            if (polling.writeEnd < 0)
            {
                // No polling thread: the call runs at once on the I/O pool.
                QueueToPool(Pool(true), result);
                return;
            }
            {
                // The request is queued before the byte is written. The polling thread either
                // finds it while emptying the queue or is woken by the byte and finds it in the
                // next round.
                os::FastMutexLock lock(polling.lock);
                polling.queue.push_back(gc::GCHandle::New(result, false));
            }
            WriteByte(1);
        }

        // True for a class of that name nested directly in the named class of the System image,
        // which may be listed with or without its .dll ending. The names must match exactly.
        bool IsNested(KovraClass* klass, const char* name, const char* enclosing)
        {
            if (!klass || std::strcmp(klass->name, name) != 0 || !klass->declaringType) return false;
            const char* image = klass->image ? Image::Name(klass->image) : "";
            return (std::strcmp(image, "System") == 0 || std::strcmp(image, "System.dll") == 0) &&
                   std::strcmp(klass->declaringType->name, enclosing) == 0;
        }

        // The first class that matches is kept; later tests compare identity only.
        bool Matches(KovraClass* klass, KovraClass*& remembered, const char* name, const char* enclosing)
        {
            // The acquire load pairs with the release store below, so a thread that sees the
            // pointer also sees what was written before it.
            KovraClass* known = __atomic_load_n(&remembered, __ATOMIC_ACQUIRE);
            if (known) return klass == known;
            if (!IsNested(klass, name, enclosing)) return false;
            __atomic_store_n(&remembered, klass, __ATOMIC_RELEASE);
            return true;
        }
    }

    void ConfigureLimits(int32_t processors)
    {
        for (bool io : {false, true})
        {
            os::FastMutexLock lock(*Pool(io).queueLock);
            Pool(io).limits.minimum = processors;
            // With 8 processors the minimum is 8 and the maximum 8 * 10 + 20 = 100.
            Pool(io).limits.maximum = processors * 10 + 20;
        }
    }

    const Limits& WorkerLimits() { return Pool(false).limits; }
    const Limits& IOLimits() { return Pool(true).limits; }

    // The values are stored as given, without a range check. Running workers are not stopped: the
    // maximum counts at the next queued result, the minimum when a worker next finds the queue
    // empty.
    void SetLimits(bool ioPool, int32_t minimum, int32_t maximum)
    {
        os::FastMutexLock lock(*Pool(ioPool).queueLock);
        Pool(ioPool).limits.minimum = minimum;
        Pool(ioPool).limits.maximum = maximum;
    }

    int32_t WorkerCount(bool ioPool)
    {
        os::FastMutexLock lock(*Pool(ioPool).queueLock);
        return int32_t(Pool(ioPool).workers.size());
    }

    // Gives null for an index outside the list. The list can shrink between WorkerCount and this
    // call, so a caller that walks it must expect null.
    KovraObject* WorkerAt(bool ioPool, int32_t index)
    {
        os::FastMutexLock lock(*Pool(ioPool).queueLock);
        auto& workers = Pool(ioPool).workers;
        return index >= 0 && size_t(index) < workers.size() ? workers[size_t(index)] : nullptr;
    }

    // Acquire makes the result and exception that RunCall stored before the flag visible to a
    // caller that gets true, without taking the result's lock.
    bool IsCompleted(KovraObject* asyncResult) { return __atomic_load_n(CompletedFlag(asyncResult), __ATOMIC_ACQUIRE) != 0; }

    // Every argument must already be an object, with value types boxed, because the pointers go
    // straight into an object array. Returns as soon as the call is queued.
    KovraObject* Queue(KovraObject* delegate, void** arguments, KovraObject* callback, KovraObject* state)
    {
        const Offsets& f = Fields();
        KovraObject* call = Object::New(g_CoreClasses.monoAsyncCallClass);
        Write(call, f.callback, callback);
        Write(call, f.callState, state);
        const KovraMethodInfo* invoke = InvokeOf(delegate);
        int32_t count = invoke ? invoke->parameterCount : 0;
        KovraArray* argumentArray = Array::New(g_CoreClasses.objectClass, count);
        for (int32_t i = 0; i < count; ++i)
            reinterpret_cast<KovraObject**>(argumentArray->elements)[i] = static_cast<KovraObject*>(arguments[i]);
        KovraObject* result = Object::New(g_CoreClasses.asyncResultClass);
        Write(result, f.delegate, delegate);
        Write<uint32_t>(result, f.arguments, gc::GCHandle::New(argumentArray, true));
        Write(result, f.call, call);
        Write(result, f.state, state);

        if (Matches(delegate->klass, g_ProcessReader, "AsyncReadHandler", "Process"))
        {
            // RunCall normally frees this handle, but this result is not queued, so it is freed
            // before the exception is raised.
            gc::GCHandle::Free(Read<uint32_t>(result, f.arguments));
            Exception::RaiseUnsupportedCall("libkovra/vm/ThreadPool", 904, "AsyncReadHandler",
                                            "Async Process operations are not supported by Kovra", Exception::Reason::kQuoted);
        }
        if (state && Matches(delegate->klass, g_SocketCall, "SocketAsyncCall", "Socket"))
        {
            const SocketOffsets& s = SocketFields(state->klass);
            // Links the state object back to its result before queueing, since a worker may run
            // the call at once.
            Write(state, s.link, result);
            int32_t operation = Read<int32_t>(state, s.operation);
            // These operations do not wait for readiness: they go straight to an I/O worker. The
            // blocking flag matters only for operation 1.
            if ((operation == 1 && Read<uint8_t>(state, s.blocking)) || operation >= 10)
                QueueToPool(Pool(true), result);
            else
                QueueToPolling(result);
            return result;
        }
        bool io = Matches(delegate->klass, g_FileWrite, "WriteDelegate", "FileStream") ||
                  Matches(delegate->klass, g_FileRead, "ReadDelegate", "FileStream");
        QueueToPool(Pool(io), result);
        return result;
    }

    // byRefs has one entry for each by-reference parameter, not for each parameter. May be called
    // once per result; a second call raises System.InvalidOperationException.
    KovraObject* Wait(KovraObject* asyncResult, void** byRefs)
    {
        const Offsets& f = Fields();
        Monitor::Enter(asyncResult);
        // Tested and set under the result's lock, so of two threads ending the same call at once
        // exactly one goes on.
        if (Read<uint8_t>(asyncResult, f.endCalled))
        {
            Monitor::Exit(asyncResult);
            Exception::Raise(Exception::GetInvalidOperationException("Cannot call EndInvoke() repeatedly or concurrently on the same AsyncResult!"));
        }
        Write<uint8_t>(asyncResult, f.endCalled, 1);
        // Asked while the lock is held. If the flag is not yet set, the handle is stored before
        // the lock is released, and RunCall, which takes the lock after setting the flag, finds
        // it.
        if (IsCompleted(asyncResult))
            Monitor::Exit(asyncResult);
        else
        {
            KovraObject* waitHandle = Read<KovraObject*>(asyncResult, f.handle);
            if (!waitHandle)
            {
                waitHandle = WaitHandle::NewManualResetEvent(false);
                Write(asyncResult, f.handle, waitHandle);
            }
            Monitor::Exit(asyncResult);
            WaitHandle::GetPlatformHandle(waitHandle)->Wait();
            // The class library gives no way to reach this handle: its OS part goes now, once the
            // signalling thread has left the result's lock.
            Monitor::Enter(asyncResult);
            WaitHandle::ReleasePlatformHandle(waitHandle);
            Monitor::Exit(asyncResult);
        }
        KovraObject* call = Read<KovraObject*>(asyncResult, f.call);
        // Raising leaves the method here, so after a failed call the caller's by-reference
        // variables are not written.
        if (KovraObject* exception = Read<KovraObject*>(call, f.exception)) Exception::Raise(exception);
        if (auto* outArguments = Read<KovraArray*>(call, f.outArguments))
        {
            const KovraMethodInfo* invoke = InvokeOf(Read<KovraObject*>(asyncResult, f.delegate));
            auto** cells = reinterpret_cast<KovraObject**>(outArguments->elements);
            for (int32_t i = 0, k = 0; i < invoke->parameterCount; ++i)
            {
                const KovraType* type = invoke->parameters[i].parameterType;
                if (!type->IsByRef()) continue;
                KovraClass* klass = Class::FromType(type);
                if (klass && Class::IsValueType(klass))
                {
                    uint32_t alignment = 0;
                    // The cell holds the address of the value inside its box, so the value's bytes
                    // are copied and not the pointer. For ref int this copies 4 bytes.
                    std::memcpy(byRefs[k], cells[k], size_t(Class::GetValueSize(klass, &alignment)));
                }
                else
                    *static_cast<KovraObject**>(byRefs[k]) = cells[k];
                // Counts by-reference parameters only, in the same order in which RunCall filled
                // the cells.
                ++k;
            }
        }
        return Read<KovraObject*>(call, f.result);
    }

    // Ends the polling thread and resets its record so that a later socket call can start a new
    // one. The worker pools are not touched here.
    void Shutdown()
    {
        // The classes recognised are this start's records; a later start has records of its own.
        for (KovraClass** remembered : {&g_SocketCall, &g_ProcessReader, &g_FileWrite, &g_FileRead})
            __atomic_store_n(remembered, nullptr, __ATOMIC_RELEASE);
        PollingRecord& polling = Polling();
        os::Thread* thread = polling.thread.load();
        if (!thread) return;
        if (polling.writeEnd >= 0) WriteByte(0);
        // Joined before the pipe is closed and the thread object deleted, because the polling
        // thread reads from the pipe until it ends.
        thread->Join();
        polling.thread.store(nullptr);
        delete thread;
        for (int* end : {&polling.readEnd, &polling.writeEnd})
            if (*end >= 0)
            {
                ::close(*end);
                *end = -1;
            }
        // Otherwise the next QueueToPolling that starts a thread would pass its wait before the
        // new pipe exists.
        polling.started.Reset();
    }

    // Judged by the stored thread object alone, which is set when the OS thread has been started
    // and cleared by Shutdown after the join.
    bool PollingThreadRuns() { return Polling().thread.load() != nullptr; }
}
