#include "libkovra/vm/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "libkovra/gc/GCHandle.h"
#include "libkovra/gc/GarbageCollector.h"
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

        struct KovraThreadPoolRecord
        {
            Limits limits;
            std::atomic<int32_t> idle{0};
            os::Semaphore* work = nullptr;
            os::FastMutex* queueLock = nullptr;
            QueueNode* head = nullptr;
            QueueNode* tail = nullptr;
            int64_t queued = 0;
            // Started and not yet ended; the managed threads of those that have named themselves.
            int32_t started = 0;
            std::vector<KovraObject*> workers;
            // OS threads of ended workers, freed once they have finished (a joiner may still hold one).
            std::vector<os::Thread*> ended;
        };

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

        int32_t OffsetOf(KovraClass* klass, const char* name)
        {
            const KovraFieldInfo* field = klass ? Class::GetFieldFromName(klass, name) : nullptr;
            return field ? field->offset : -1;
        }

        const Offsets& Fields()
        {
            static Offsets offsets = [] {
                KovraClass* a = g_CoreClasses.asyncResultClass;
                KovraClass* c = g_CoreClasses.monoAsyncCallClass;
                // The call record's fields by role: the callback delegate in "cb_target", the
                // exception in "msg".
                return Offsets{OffsetOf(a, "async_state"), OffsetOf(a, "handle"),    OffsetOf(a, "async_delegate"),
                               OffsetOf(a, "gchandle"),    OffsetOf(a, "object_data"), OffsetOf(a, "completed"),
                               OffsetOf(a, "endinvoke_called"), OffsetOf(c, "cb_target"), OffsetOf(c, "state"),
                               OffsetOf(c, "res"),         OffsetOf(c, "msg"),       OffsetOf(c, "out_args")};
            }();
            return offsets;
        }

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

        uint8_t* CompletedFlag(KovraObject* result) { return reinterpret_cast<uint8_t*>(result) + Fields().completed; }

        const KovraMethodInfo* InvokeOf(KovraObject* delegate) { return Class::GetMethodFromName(delegate->klass, "Invoke", -1); }

        void WorkerMain(void* argument);

        void StartWorker(KovraThreadPoolRecord& pool)
        {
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
                delete thread;
                pool.work->Post(1);
                return;
            }
            ++pool.started;
        }

        void QueueToPool(KovraThreadPoolRecord& pool, KovraObject* result)
        {
            auto* node = static_cast<QueueNode*>(gc::AllocateFixed(sizeof(QueueNode), 0));
            node->result = result;
            node->next = nullptr;
            bool start;
            {
                os::FastMutexLock lock(*pool.queueLock);
                (pool.tail ? pool.tail->next : pool.head) = node;
                pool.tail = node;
                int64_t queued = ++pool.queued;
                int32_t idle = pool.idle.load();
                start = queued > idle && (pool.started < pool.limits.maximum || Thread::IsPoolThread(Thread::Current()));
                if (start) StartWorker(pool);
            }
            if (!start) pool.work->Post(1);
        }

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

        void RunCall(KovraObject* result)
        {
            const Offsets& f = Fields();
            KovraObject* delegate = Read<KovraObject*>(result, f.delegate);
            KovraObject* call = Read<KovraObject*>(result, f.call);
            uint32_t handle = Read<uint32_t>(result, f.arguments);
            auto* arguments = static_cast<KovraArray*>(gc::GCHandle::GetTarget(handle));
            const KovraMethodInfo* invoke = InvokeOf(delegate);
            int32_t count = invoke->parameterCount;
            int32_t byRefCount = 0;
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
                if (type->IsByRef() && value)
                {
                    native[size_t(i)] = Object::Unbox(argument);
                    outCells[k++] = static_cast<KovraObject*>(native[size_t(i)]);
                }
                else if (type->IsByRef())
                {
                    outCells[k] = argument;
                    native[size_t(i)] = &outCells[k++];
                }
                else
                    native[size_t(i)] = value ? Object::Unbox(argument) : argument;
            }
            KovraObject* exception = nullptr;
            KovraObject* returned = Runtime::CallMethod(invoke, delegate, count ? native.data() : nullptr, &exception);
            gc::GCHandle::Free(handle);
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
            Monitor::Enter(result);
            if (KovraObject* waitHandle = Read<KovraObject*>(result, f.handle))
                if (os::Handle* h = WaitHandle::GetPlatformHandle(waitHandle)) h->Signal();
            Monitor::Exit(result);
        }

        void WorkLoop(KovraThreadPoolRecord& pool)
        {
            bool waited = false;
            for (;;)
            {
                if (KovraObject* result = Take(pool))
                {
                    RunCall(result);
                    waited = false;
                    continue;
                }
                bool above;
                {
                    os::FastMutexLock lock(*pool.queueLock);
                    above = pool.started > pool.limits.minimum;
                }
                if (above && waited) return;
                waited = waited || above;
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

        void WorkerMain(void* argument)
        {
            auto& pool = *static_cast<KovraThreadPoolRecord*>(argument);
            KovraObject* thread = Thread::Attach(Domain::Root());
            Thread::SetState(thread, Thread::kStateBackground);
            Thread::SetPoolThread(thread, true);
            size_t number;
            {
                os::FastMutexLock lock(*pool.queueLock);
                pool.workers.push_back(thread);
                number = pool.workers.size() - 1;
            }
            std::string name = std::string(pool.limits.name) + " Thread #" + std::to_string(number);
            std::u16string wide(name.begin(), name.end());
            Thread::SetName(thread, wide.c_str(), int32_t(wide.size()));
            try
            {
                WorkLoop(pool);
            }
            catch (const Thread::TempAbortWorkaroundException&)
            {
            }
            {
                os::FastMutexLock lock(*pool.queueLock);
                pool.workers.erase(std::find(pool.workers.begin(), pool.workers.end(), thread));
                --pool.started;
                pool.ended.push_back(static_cast<os::Thread*>(Thread::GetOsThread(thread)));
            }
            Thread::Detach(thread);
        }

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
            Pool(io).limits.maximum = processors * 10 + 20;
        }
    }

    const Limits& WorkerLimits() { return Pool(false).limits; }
    const Limits& IOLimits() { return Pool(true).limits; }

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

    KovraObject* WorkerAt(bool ioPool, int32_t index)
    {
        os::FastMutexLock lock(*Pool(ioPool).queueLock);
        auto& workers = Pool(ioPool).workers;
        return index >= 0 && size_t(index) < workers.size() ? workers[size_t(index)] : nullptr;
    }

    bool IsCompleted(KovraObject* asyncResult) { return __atomic_load_n(CompletedFlag(asyncResult), __ATOMIC_ACQUIRE) != 0; }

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

        static KovraClass* s_ProcessReader;
        static KovraClass* s_FileWrite;
        static KovraClass* s_FileRead;
        if (Matches(delegate->klass, s_ProcessReader, "AsyncReadHandler", "Process"))
        {
            gc::GCHandle::Free(Read<uint32_t>(result, f.arguments));
            Exception::RaiseUnsupportedCall("libkovra/vm/ThreadPool", 904, "AsyncReadHandler",
                                            "Async Process operations are not supported by Kovra", Exception::Reason::kQuoted);
        }
        bool io = Matches(delegate->klass, s_FileWrite, "WriteDelegate", "FileStream") ||
                  Matches(delegate->klass, s_FileRead, "ReadDelegate", "FileStream");
        QueueToPool(Pool(io), result);
        return result;
    }

    KovraObject* Wait(KovraObject* asyncResult, void** byRefs)
    {
        const Offsets& f = Fields();
        Monitor::Enter(asyncResult);
        if (Read<uint8_t>(asyncResult, f.endCalled))
        {
            Monitor::Exit(asyncResult);
            Exception::Raise(Exception::GetInvalidOperationException("Cannot call EndInvoke() repeatedly or concurrently on the same AsyncResult!"));
        }
        Write<uint8_t>(asyncResult, f.endCalled, 1);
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
                    std::memcpy(byRefs[k], cells[k], size_t(Class::GetValueSize(klass, &alignment)));
                }
                else
                    *static_cast<KovraObject**>(byRefs[k]) = cells[k];
                ++k;
            }
        }
        return Read<KovraObject*>(call, f.result);
    }

    void Shutdown() {}
}
