// Hand-written translated code of the runtime's test assembly.
#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Methods.h"

#include <ctime>
#include <string>
#include <thread>

#include "Managed/mscorlib/Collections.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Exception.h"

using namespace kovra::vm::translated;

void KovraTests_Point__ctor(KovraTests_Point* __this, int32_t x, int32_t y, const KovraMethodInfo*)
{
    __this->x = x;
    __this->y = y;
}

int32_t KovraTests_Point_LengthSquared(KovraTests_Point* __this, const KovraMethodInfo*)
{
    return __this->x * __this->x + __this->y * __this->y;
}

void KovraTests_MarkerAttribute__ctor(KovraTests_MarkerAttribute* __this, int32_t level, const KovraMethodInfo*)
{
    __this->level = level;
}

System_String* KovraTests_MarkerAttribute_get_Note(KovraTests_MarkerAttribute*, const KovraMethodInfo*)
{
    return nullptr;
}

void KovraTests_MarkerAttribute_set_Note(KovraTests_MarkerAttribute*, System_String*, const KovraMethodInfo*)
{
}

void KovraTests_Shape__ctor(KovraTests_Shape* __this, const KovraMethodInfo*)
{
    // The count includes derived objects, because the constructor of Square runs this body too.
    StaticFields<KovraTests_Shape_StaticFields>(ClassOf(kovra::ids::kType_KovraTests_Shape))->s_created++;
    __this->kind = 0;
}

System_String* KovraTests_Shape_get_Name(KovraTests_Shape*, const KovraMethodInfo*)
{
    return As<System_String>(Literal(kovra::ids::kLiteral_Greeting));
}

void KovraTests_Shape_add_Combined(KovraTests_Shape* __this, KovraTests_Combine* value, const KovraMethodInfo*)
{
    // The field holds one delegate: adding a second replaces the first, and removing one that is
    // not held changes nothing.
    __this->Combined = value;
}

void KovraTests_Shape_remove_Combined(KovraTests_Shape* __this, KovraTests_Combine* value, const KovraMethodInfo*)
{
    if (__this->Combined == value) __this->Combined = nullptr;
}

void KovraTests_Shape__cctor(const KovraMethodInfo*)
{
}

void KovraTests_Square__ctor(KovraTests_Square* __this, uint8_t side, const KovraMethodInfo*)
{
    // The base part is set up first, as in C#: it counts the object and clears kind before side is
    // written.
    KovraTests_Shape__ctor(__this, MethodOf(kovra::ids::kMethod_KovraTests_Shape__ctor));
    __this->side = side;
}

int32_t KovraTests_Square_Area(KovraTests_Square* __this, const KovraMethodInfo*)
{
    // The bytes widen to int32 before the product, so the largest side, 255, gives 65025 and the
    // overflow check does not fire.
    return MultiplyChecked<int32_t>(__this->side, __this->side);
}

System_String* KovraTests_Square_get_Name(KovraTests_Square* __this, const KovraMethodInfo*)
{
    // the base property through its vtable slot would recurse here: call the base body directly
    return KovraTests_Shape_get_Name(__this, nullptr);
}

void KovraTests_Square_System_IDisposable_Dispose(KovraTests_Square*, const KovraMethodInfo*)
{
}

// The signature matters more than the body: KovraTests_ReflectionChecks_Run reads the default
// values of these four parameters through reflection. Changing their order or number changes what
// it prints.
uint8_t KovraTests_Square_Tint(KovraTests_Square*, uint8_t shade, System_String*, System_Object*, double, const KovraMethodInfo*)
{
    return shade;
}

void KovraTests_Square_Finalize(KovraTests_Square*, const KovraMethodInfo*)
{
}

void KovraTests_Square_Corner__ctor(KovraTests_Square_Corner* __this, const KovraMethodInfo*)
{
    __this->where = KovraTests_Point{0, 0};
}

void KovraTests_Box_1_System_Int32__ctor(KovraTests_Box_1_System_Int32* __this, const KovraMethodInfo*)
{
    __this->count = 1;
}

void KovraTests_Box_1_System_Object__ctor(KovraTests_Box_1_System_Object* __this, const KovraMethodInfo*)
{
    __this->count = 1;
}

int32_t KovraTests_Util_Max_Int32(int32_t a, int32_t b, const KovraMethodInfo*)
{
    return a > b ? a : b;
}

// Reference types share this body; ordering by address stands in for a comparison here.
System_Object* KovraTests_Util_Max_Object(System_Object* a, System_Object* b, const KovraMethodInfo*)
{
    return a > b ? a : b;
}

void KovraTests_Holder__ctor(KovraTests_Holder*, const KovraMethodInfo*)
{
}

void KovraTests_Echoer__ctor(KovraTests_Echoer*, const KovraMethodInfo*)
{
}

void KovraTests_LoudEchoer__ctor(KovraTests_LoudEchoer*, const KovraMethodInfo*)
{
}

int32_t KovraTests_Echoer_Echo_Int32(KovraTests_Echoer*, int32_t value, const KovraMethodInfo*)
{
    return value;
}

int32_t KovraTests_LoudEchoer_Echo_Int32(KovraTests_LoudEchoer*, int32_t value, const KovraMethodInfo*)
{
    // Doubling makes the override visible: Echo of 5 gives 10 here and 5 from the base class, so
    // the result tells which body a virtual call reached.
    return value * 2;
}

void KovraTests_Plain__ctor(KovraTests_Plain*, const KovraMethodInfo*)
{
}

void KovraTests_Tagged__ctor(KovraTests_Tagged*, const KovraMethodInfo*)
{
}

void KovraTests_NearReference__ctor(KovraTests_NearReference*, const KovraMethodInfo*)
{
}

void KovraTests_FarReference__ctor(KovraTests_FarReference*, const KovraMethodInfo*)
{
}

// Reads its own static field, which must not run the constructor a second time.
void KovraTests_Counted__cctor(const KovraMethodInfo*)
{
    // Adding one, and not setting the field to one, is what exposes a repeated run: a second pass
    // would leave 2.
    StaticFields<KovraTests_Counted_StaticFields>(ClassOf(kovra::ids::kType_KovraTests_Counted))->s_runs++;
}

void KovraTests_Counted__ctor(KovraTests_Counted* __this, const KovraMethodInfo*)
{
    __this->value = 1;
}

System_String* KovraTests_Animal_Speak_0(KovraTests_Animal*, const KovraMethodInfo*)
{
    return As<System_String>(NewString("..."));
}

System_String* KovraTests_Animal_Speak_Int32(KovraTests_Animal*, int32_t, const KovraMethodInfo*)
{
    return As<System_String>(NewString("... ..."));
}

KovraTests_Animal* KovraTests_Animal_Make(const KovraMethodInfo*)
{
    // The constructor is not called here. Its body is empty, so the object is complete as
    // allocated.
    return As<KovraTests_Animal>(NewObject(kovra::ids::kType_KovraTests_Animal));
}

void KovraTests_Animal__ctor(KovraTests_Animal*, const KovraMethodInfo*)
{
}

System_String* KovraTests_Dog_Speak_0(KovraTests_Dog*, const KovraMethodInfo*)
{
    return As<System_String>(NewString("Woof"));
}

System_String* KovraTests_Dog_Speak_String(KovraTests_Dog*, System_String* how, const KovraMethodInfo*)
{
    return how;
}

void KovraTests_Dog__ctor(KovraTests_Dog*, const KovraMethodInfo*)
{
}

namespace
{
    // The object is allocated from typeIndex, but the constructor that runs is the one of
    // InvalidOperationException. The index must therefore name that class or one derived from it.
    KovraObject* NewException(int32_t typeIndex, const char* message)
    {
        auto* exception = As<System_InvalidOperationException>(NewObject(typeIndex));
        System_InvalidOperationException__ctor_String(exception, As<System_String>(NewString(message)),
                                                      MethodOf(kovra::ids::kMethod_System_InvalidOperationException__ctor_String));
        return exception;
    }
}

void KovraTests_Faulty__cctor(const KovraMethodInfo*)
{
    // The exception leaves the static constructor itself, so the class never finishes its
    // initialization.
    Raise(NewException(kovra::ids::kType_System_InvalidOperationException, "faulty static constructor"));
}

void KovraTests_Faulty__ctor(KovraTests_Faulty*, const KovraMethodInfo*)
{
}

void KovraTests_Slow__cctor(const KovraMethodInfo*)
{
    // Reading its own static from inside its constructor proceeds.
    auto* statics = StaticFields<KovraTests_Slow_StaticFields>(ClassOf(kovra::ids::kType_KovraTests_Slow));
    // The pause of 50 milliseconds holds the initialization open long enough for another thread to
    // reach the class meanwhile. The value is written only afterwards, so a thread that did not
    // wait for the constructor would read the field without the added 42.
    timespec pause{0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    statics->s_value = statics->s_value + 42;
}

void KovraTests_Waiter__ctor(KovraTests_Waiter*, const KovraMethodInfo*)
{
}

void KovraTests_Waiter_Run(KovraTests_Waiter* __this, const KovraMethodInfo*)
{
    // A managed exception from the wait is kept in the object and does not escape from the method.
    // A normal return writes result and leaves caught as it was, so the two fields together tell
    // how the wait ended.
    try
    {
        __this->result = kovra::icalls::mscorlib::System::Threading::WaitHandle::WaitForHandle(nullptr, __this->handle, __this->timeout, false);
    }
    catch (const KovraExceptionWrapper& wrapper)
    {
        __this->caught = static_cast<System_Object*>(wrapper.exception());
    }
}

void KovraTests_Ticker__ctor(KovraTests_Ticker*, const KovraMethodInfo*)
{
}

void KovraTests_Ticker_Update(KovraTests_Ticker* __this, const KovraMethodInfo*)
{
    // The new count is stored before the native call and passed to it, so updates from a count of
    // zero report 7, 14, 21 and so on.
    __this->count = __this->count + 7;
    KovraTests_Native_Ping(__this->count, MethodOf(kovra::ids::kMethod_KovraTests_Native_Ping));
}

// The body does not touch the object, which is why Rethrow can call it with a null receiver.
void KovraTests_Ticker_Explode(KovraTests_Ticker*, const KovraMethodInfo*)
{
    Raise(NewException(kovra::ids::kType_System_InvalidOperationException, "ticker failed"));
}

void KovraTests_Ticker_Fail(KovraTests_Ticker* __this, const KovraMethodInfo*)
{
    // Goes through a second method so that the exception crosses one more managed call before it
    // reaches a handler.
    KovraTests_Ticker_Explode(__this, MethodOf(kovra::ids::kMethod_KovraTests_Ticker_Explode));
}

void KovraTests_Ticker_Nothing(const KovraMethodInfo*)
{
}

void KovraTests_Ticker_Bump(int32_t* value, const KovraMethodInfo*)
{
    *value = *value + 1;
}

// No value becomes 1, a value grows by one.
void KovraTests_Ticker_BumpMaybe(System_Nullable_1_System_Int32* value, const KovraMethodInfo*)
{
    // The flag is tested before it is set. In the other order an empty nullable would count as
    // filled, and its leftover value would grow by one instead of becoming 1.
    value->value = value->has_value ? value->value + 1 : 1;
    value->has_value = true;
}

// Catches what Explode throws, allocates and collects, then throws it again.
void KovraTests_Ticker_Rethrow(const KovraMethodInfo*)
{
    try
    {
        KovraTests_Ticker_Explode(nullptr, MethodOf(kovra::ids::kMethod_KovraTests_Ticker_Explode));
    }
    catch (const KovraExceptionWrapper& caught)
    {
        // Only the travelling exception's own cell holds it here.
        for (int i = 0; i < 2000; ++i) NewString("garbage between catch and rethrow");
        kovra::gc::GarbageCollector::Collect();
        // The object is fetched from the wrapper after the collection, so what is thrown again is
        // the object that had to survive it.
        Raise(caught.exception());
    }
}

int32_t KovraTests_Ticker_Add(KovraTests_Ticker* __this, int32_t a, int32_t b, const KovraMethodInfo*)
{
    return __this->count + a + b;
}

// ---- ThreadChecks ---------------------------------------------------------------------------------

namespace
{
    // lock (obj) { body }: the monitor is left on the way out, also when the body throws.
    template <typename Body>
    void Locked(System_Object* obj, Body body)
    {
        // Enter stays outside the try block: if it throws, the monitor was not taken, and the
        // handler must not leave it.
        System_Threading_Monitor_Enter(obj, MethodOf(kovra::ids::kMethod_System_Threading_Monitor_Enter));
        try
        {
            body();
        }
        catch (...)
        {
            // Catching everything covers C++ exceptions as well as managed ones, and the bare
            // throw passes on the original unchanged.
            System_Threading_Monitor_Exit(obj, MethodOf(kovra::ids::kMethod_System_Threading_Monitor_Exit));
            throw;
        }
        // The normal exit is also outside the try block. Inside it, an exception from Exit would
        // reach the handler and leave the monitor a second time.
        System_Threading_Monitor_Exit(obj, MethodOf(kovra::ids::kMethod_System_Threading_Monitor_Exit));
    }
}

void KovraTests_ThreadChecks__ctor(KovraTests_ThreadChecks*, const KovraMethodInfo*)
{
}

namespace
{
    // An object[] of the items, for the checks' Print calls (formatted by the host).
    KovraArray* Values(std::initializer_list<KovraObject*> items)
    {
        // The length comes from the list, so an empty list gives an empty array and not null. The
        // reflection checks rely on this when they print a line without values.
        KovraArray* array = NewArray(ClassOf(kovra::ids::kType_System_Object), int32_t(items.size()));
        int32_t i = 0;
        for (KovraObject* item : items) StoreReference(array, i++, item);
        return array;
    }

    // The literal's text is the format and the items are its values, so their number and order
    // must match the placeholders in that text.
    void PrintCheck(int32_t literal, std::initializer_list<KovraObject*> items)
    {
        KovraTests_ThreadChecks_Print(As<System_String>(Literal(literal)), Values(items), MethodOf(kovra::ids::kMethod_KovraTests_ThreadChecks_Print));
    }

    KovraObject* Text(const char* utf8) { return NewString(utf8); }
    KovraObject* Number(int32_t value) { return Box(ClassOf(kovra::ids::kType_System_Int32), &value); }
    KovraObject* RaisedMessage(const KovraExceptionWrapper& e) { return As<System_Exception>(e.exception())->message; }

    namespace threading = kovra::icalls::mscorlib::System::Threading;
    // The value of ThreadState.Unstarted, the state of a managed thread before Start.
    constexpr int32_t kUnstarted = 8;

    // A started managed thread: new Thread(target.Method).Start().
    struct StartedThread
    {
        System_Threading_Thread* thread;
        intptr_t osThread;
    };

    // The Thread constructor is not called, so its work is done by hand: the lock is created and
    // the state set to unstarted before the start call. The delegate binds the target object to
    // the method index. The caller has to keep both the thread object and the returned handle, as
    // JoinThread needs the two together.
    StartedThread StartThread(KovraObject* target, uint32_t method)
    {
        KovraObject* start = NewDelegate(kovra::ids::kType_System_Threading_ThreadStart, target, method);
        auto* thread = As<System_Threading_Thread>(NewObject(kovra::ids::kType_System_Threading_Thread));
        threading::Thread::CreateThreadLock(thread);
        threading::Thread::SetStateBits(thread, kUnstarted);
        return {thread, threading::Thread::StartManagedThread(thread, As<System_MulticastDelegate>(start))};
    }

    void JoinThread(StartedThread started)
    {
        KovraTests_ThreadChecks_JoinThread(started.thread, started.osThread, MethodOf(kovra::ids::kMethod_KovraTests_ThreadChecks_JoinThread));
    }

    // Waits until the condition holds when read inside the object's monitor.
    template <typename Condition>
    void WaitInside(System_Object* obj, Condition condition)
    {
        // Polls, and leaves the monitor between tries so that the watched thread can get in.
        // Reading inside the monitor carries the proof: a thread that sets its flag and calls Wait
        // without leaving the monitor first cannot be observed until Wait has released it. A true
        // condition therefore means that the thread is already waiting. There is no time limit, so
        // a condition that never comes true hangs the run.
        for (;;)
        {
            bool done = false;
            Locked(obj, [&] { done = condition(); });
            if (done) return;
            std::this_thread::yield();
        }
    }

    System_Object* NewChecks()
    {
        auto* checks = As<KovraTests_ThreadChecks>(NewObject(kovra::ids::kType_KovraTests_ThreadChecks));
        KovraTests_ThreadChecks__ctor(checks, MethodOf(kovra::ids::kMethod_KovraTests_ThreadChecks__ctor));
        return checks;
    }
}

// Each waiter takes its number, waits to be pulsed, then notes its number behind the earlier ones.
void KovraTests_ThreadChecks_WaitForPulse(KovraTests_ThreadChecks* __this, const KovraMethodInfo*)
{
    Locked(__this, [&] {
        // The number is taken under the monitor, so the first thread to enter gets 1 and the
        // second gets 2.
        const int32_t me = ++__this->waiting;
        System_Threading_Monitor_Wait_Object(__this, MethodOf(kovra::ids::kMethod_System_Threading_Monitor_Wait_Object));
        // Wait has taken the monitor again by now, so the two threads cannot mix their updates.
        // Waking 1 and then 2 turns 0 into 1 and then 12; the opposite order gives 2 and then 21.
        __this->woken = __this->woken * 10 + me;
    });
}

void KovraTests_ThreadChecks_ReadThreadStatic(KovraTests_ThreadChecks* __this, const KovraMethodInfo*)
{
    auto* statics = ThreadStaticFields<KovraTests_ThreadChecks_ThreadStaticFields>(ClassOf(kovra::ids::kType_KovraTests_ThreadChecks));
    // Writes this thread's copy of the field and reads it back. The result goes into the shared
    // object, because the starting thread cannot see this copy.
    statics->t_value = 2;
    __this->workerSaw = statics->t_value;
}

// Waits inside the monitor until interrupted; notes what ended the wait and whether the monitor
// was held again afterwards.
void KovraTests_ThreadChecks_WaitToBeInterrupted(KovraTests_ThreadChecks* __this, const KovraMethodInfo*)
{
    Locked(__this, [&] {
        // Set while the monitor is held and before the wait begins, so the starting thread, which
        // reads it inside the monitor, sees it only once Wait has let go.
        __this->ready = true;
        try
        {
            System_Threading_Monitor_Wait_Object(__this, MethodOf(kovra::ids::kMethod_System_Threading_Monitor_Wait_Object));
        }
        catch (const KovraExceptionWrapper& e)
        {
            __this->caught = As<System_Object>(e.exception());
            // This has to be asked inside the handler, before Locked leaves the monitor;
            // afterwards the answer would be false whatever Wait did.
            __this->held = System_Threading_Monitor_IsEntered(__this, MethodOf(kovra::ids::kMethod_System_Threading_Monitor_IsEntered));
        }
    });
}

// Notes the name of the thread it runs on.
int32_t KovraTests_ThreadChecks_Add(KovraTests_ThreadChecks*, int32_t a, int32_t b, const KovraMethodInfo*)
{
    // The name is copied into a static field because the method runs on another thread, and the
    // caller prints it after the call has ended. The stored length is passed along, so the text
    // need not end in a zero.
    System_Threading_Thread* current = threading::Thread::GetCurrentThreadObject();
    StaticFields<KovraTests_ThreadChecks_StaticFields>(ClassOf(kovra::ids::kType_KovraTests_ThreadChecks))->s_poolThreadName =
        As<System_String>(NewStringUtf16(reinterpret_cast<const char16_t*>(current->name), current->name_len));
    return a + b;
}

void KovraTests_ThreadChecks_Run(const KovraMethodInfo*)
{
    namespace ids = kovra::ids;
    // Leaving a monitor nobody holds.
    try
    {
        // A new object that no other code refers to cannot have an owner, so this Exit is the
        // misuse under test.
        System_Threading_Monitor_Exit(As<System_Object>(NewObject(ids::kType_System_Object)), MethodOf(ids::kMethod_System_Threading_Monitor_Exit));
        PrintCheck(ids::kLiteral_TcLock, {Text("nothing raised")});
    }
    catch (const KovraExceptionWrapper& e)
    {
        PrintCheck(ids::kLiteral_TcLock, {RaisedMessage(e)});
    }

    // Two waiters, each inside Wait before the next starts; one pulse wakes one of them.
    {
        auto* gate = As<KovraTests_ThreadChecks>(NewChecks());
        StartedThread first = StartThread(gate, ids::kMethod_KovraTests_ThreadChecks_WaitForPulse);
        // The second thread starts only after the first is waiting. This fixes their numbers, and
        // it also fixes their places in the wait queue.
        WaitInside(gate, [&] { return gate->waiting == 1; });
        StartedThread second = StartThread(gate, ids::kMethod_KovraTests_ThreadChecks_WaitForPulse);
        WaitInside(gate, [&] { return gate->waiting == 2; });
        // Pulse is allowed only to the thread that holds the monitor, hence the lock around a
        // single call. The woken thread can go on only after this lock is left.
        auto pulse = [&] { Locked(gate, [&] { System_Threading_Monitor_Pulse(gate, MethodOf(ids::kMethod_System_Threading_Monitor_Pulse)); }); };
        pulse();
        // The second pulse waits until the first woken thread has noted its number. Sent at once,
        // it could let both threads race for the monitor, and the digits would no longer show
        // which one each pulse chose.
        WaitInside(gate, [&] { return gate->woken != 0; });
        pulse();
        JoinThread(first);
        JoinThread(second);
        // 12 means the longest waiting thread woke first, 21 the most recent one. Any other value
        // means that a wake-up was lost or doubled.
        PrintCheck(ids::kLiteral_TcPulse, {Text(gate->woken == 21 ? "last" : gate->woken == 12 ? "first" : "no")});
    }

    // One thread-static field, two threads.
    {
        auto* checks = As<KovraTests_ThreadChecks>(NewChecks());
        auto* statics = ThreadStaticFields<KovraTests_ThreadChecks_ThreadStaticFields>(ClassOf(ids::kType_KovraTests_ThreadChecks));
        // Written before the worker starts. With separate storage the line shows 1 and 2; if both
        // threads shared one field, the worker's write would make it 2 and 2.
        statics->t_value = 1;
        // The join comes before both values are read, so the worker has finished its write and the
        // comparison is meaningful.
        JoinThread(StartThread(checks, ids::kMethod_KovraTests_ThreadChecks_ReadThreadStatic));
        PrintCheck(ids::kLiteral_TcThreadStatic, {Number(statics->t_value), Number(checks->workerSaw)});
    }

    // A waiting thread interrupted: the wait ends in the exception with the monitor held again.
    {
        auto* waiter = As<KovraTests_ThreadChecks>(NewChecks());
        StartedThread started = StartThread(waiter, ids::kMethod_KovraTests_ThreadChecks_WaitToBeInterrupted);
        // Seen inside the monitor: the waiter has let it go, so it waits.
        WaitInside(waiter, [&] { return waiter->ready; });
        // Sent only after the waiter is known to be inside Wait, so the interrupt ends a wait in
        // progress and does not arrive before it.
        KovraTests_ThreadChecks_InterruptThread(started.thread, MethodOf(ids::kMethod_KovraTests_ThreadChecks_InterruptThread));
        JoinThread(started);
        // Read after the join, when the waiter can no longer change it. It stays null if Wait
        // returned without an exception, and the line then says nothing.
        const KovraObject* caught = waiter->caught;
        const std::string name = caught ? std::string(caught->klass->namespaze) + "." + caught->klass->name : std::string("nothing");
        PrintCheck(ids::kLiteral_TcInterrupt, {Text(name.c_str()), Text(waiter->held ? "held" : "free")});
    }

    // The thread pool: a result, a by-reference argument, a second EndInvoke.
    {
        auto* adder = As<KovraTests_Combine>(NewDelegate(ids::kType_KovraTests_Combine, NewChecks(), ids::kMethod_KovraTests_ThreadChecks_Add));
        // The arguments 2 and 3 should come back as 5. No callback or state object is passed, so
        // EndInvoke is the only way the result is collected.
        KovraObject* call = KovraTests_Combine_BeginInvoke(adder, 2, 3, nullptr, nullptr, MethodOf(ids::kMethod_KovraTests_Combine_BeginInvoke));
        const int32_t sum = KovraTests_Combine_EndInvoke(adder, call, MethodOf(ids::kMethod_KovraTests_Combine_EndInvoke));
        // The thread name is read after EndInvoke, since Add stores it while it runs on the pool
        // thread.
        PrintCheck(ids::kLiteral_TcAsync,
                   {Number(sum), StaticFields<KovraTests_ThreadChecks_StaticFields>(ClassOf(ids::kType_KovraTests_ThreadChecks))->s_poolThreadName});

        // Bump is static, so the delegate has no target.
        auto* bumper = As<KovraTests_Bumper>(NewDelegate(ids::kType_KovraTests_Bumper, nullptr, ids::kMethod_KovraTests_Ticker_Bump));
        int32_t value = 7;
        KovraObject* bumped = KovraTests_Bumper_BeginInvoke(bumper, &value, nullptr, nullptr, MethodOf(ids::kMethod_KovraTests_Bumper_BeginInvoke));
        // The same address goes to both calls: BeginInvoke reads the argument from it, and
        // EndInvoke hands the changed value back through it. The local therefore has to outlive
        // the whole call, and 7 should become 8.
        KovraTests_Bumper_EndInvoke(bumper, &value, bumped, MethodOf(ids::kMethod_KovraTests_Bumper_EndInvoke));
        PrintCheck(ids::kLiteral_TcAsyncRef, {Number(value)});

        // A fresh call is made so that only this one is ended twice. The first EndInvoke is the
        // regular one and its result is not needed; the second, on the same call object, is the
        // check.
        KovraObject* once = KovraTests_Combine_BeginInvoke(adder, 1, 1, nullptr, nullptr, MethodOf(ids::kMethod_KovraTests_Combine_BeginInvoke));
        KovraTests_Combine_EndInvoke(adder, once, MethodOf(ids::kMethod_KovraTests_Combine_EndInvoke));
        try
        {
            KovraTests_Combine_EndInvoke(adder, once, MethodOf(ids::kMethod_KovraTests_Combine_EndInvoke));
            PrintCheck(ids::kLiteral_TcEndTwice, {Text("nothing raised")});
        }
        catch (const KovraExceptionWrapper& e)
        {
            PrintCheck(ids::kLiteral_TcEndTwice, {RaisedMessage(e)});
        }
    }

    // Platform calls: a function of the test library, and one it does not have.
    try
    {
        // The value is fetched while the argument list is being built, so if the platform call
        // raises, nothing has been printed yet and the handler prints the only line.
        PrintCheck(ids::kLiteral_TcPlatformCall, {Number(KovraTests_ThreadChecks_Answer(MethodOf(ids::kMethod_KovraTests_ThreadChecks_Answer)))});
    }
    catch (const KovraExceptionWrapper& e)
    {
        PrintCheck(ids::kLiteral_TcPlatformCall, {RaisedMessage(e)});
    }
    try
    {
        KovraTests_ThreadChecks_NoEntry(MethodOf(ids::kMethod_KovraTests_ThreadChecks_NoEntry));
        PrintCheck(ids::kLiteral_TcNoEntry, {Text("nothing raised")});
    }
    catch (const KovraExceptionWrapper& e)
    {
        PrintCheck(ids::kLiteral_TcNoEntry, {RaisedMessage(e)});
    }

    // Named mutexes are not supported.
    try
    {
        bool created = false;
        System_Threading_Mutex_CreateMutex_internal(false, As<System_String>(Text("kovra-e2e")), &created,
                                                    MethodOf(ids::kMethod_System_Threading_Mutex_CreateMutex_internal));
        PrintCheck(ids::kLiteral_TcNamedMutex, {Text("nothing raised")});
    }
    catch (const KovraExceptionWrapper& e)
    {
        PrintCheck(ids::kLiteral_TcNamedMutex, {RaisedMessage(e)});
    }
}

// ---- GenericDemo ----------------------------------------------------------------------------------
namespace
{
    using IntList = System_Collections_Generic_List_1_System_Int32;
    using SharedList = System_Collections_Generic_List_1_System_Object;

    // UTF-8 of a managed string (pairs of surrogates joined).
    std::string Utf8(System_String* text)
    {
        // There is no null check here; Join tests both the separator and each item before it calls
        // this.
        const auto* s = reinterpret_cast<KovraString*>(text);
        std::string out;
        for (int32_t i = 0; i < s->length; ++i)
        {
            uint32_t c = s->chars[i];
            // A high surrogate joins only with a low one right behind it, and the bound on i keeps
            // the look ahead inside the string. For example, D83D and DE00 give 10000 + F400 + 200
            // = 1F600 in hexadecimal. The increment skips the second unit, which would otherwise
            // be encoded again. A surrogate without its partner is left as it is and takes the
            // three-byte form below.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < s->length && s->chars[i + 1] >= 0xDC00 && s->chars[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (s->chars[++i] - 0xDC00);
            // The size of the code point picks one to four bytes. The first byte carries the
            // length mark and the top bits, and each later byte carries six bits: hexadecimal E9
            // becomes C3 A9.
            if (c < 0x80) out += char(c);
            else if (c < 0x800) out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
            else if (c < 0x10000) out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
            else out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        }
        return out;
    }
}

System_Collections_Generic_List_1_System_Int32* KovraTests_GenericDemo_Numbers(const KovraMethodInfo*)
{
    auto* list = As<IntList>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_System_Int32));
    System_Collections_Generic_List_1_System_Int32__ctor(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Int32__ctor));
    // The list holds 1, 2 and 3, so Sum over it gives 6.
    for (int32_t i = 1; i <= 3; ++i)
        System_Collections_Generic_List_1_System_Int32_Add(list, i, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Int32_Add));
    return list;
}

int32_t KovraTests_GenericDemo_Sum(System_Collections_Generic_List_1_System_Int32* list, const KovraMethodInfo*)
{
    // The count is read once, so the list must not change length while the loop runs. An empty
    // list gives 0.
    int32_t count = System_Collections_Generic_List_1_System_Int32_get_Count(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Int32_get_Count));
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += System_Collections_Generic_List_1_System_Int32_get_Item(list, i, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Int32_get_Item));
    return sum;
}

// List<string> runs List<object>'s code; the object's own class gives it a String[].
System_Collections_Generic_List_1_System_String* KovraTests_GenericDemo_Letters(const KovraMethodInfo*)
{
    // The allocation names the string list while the constructor and Add are those of the object
    // list. Allocating the object list here would give the result the wrong runtime class.
    auto* list = As<SharedList>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_System_String));
    System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    for (const char* letter : {"a", "b", "c"})
        System_Collections_Generic_List_1_System_Object_Add(list, As<System_Object>(NewString(letter)),
                                                            MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
    // Only the static type changes: callers get the same object under its string list name.
    return reinterpret_cast<System_Collections_Generic_List_1_System_String*>(list);
}

// Walks the list with its struct enumerator.
System_String* KovraTests_GenericDemo_Join(System_Collections_Generic_List_1_System_String* strings, System_String* separator, const KovraMethodInfo*)
{
    // Only the list must not be null. A null separator is accepted and joins the items with
    // nothing between them.
    auto* list = reinterpret_cast<SharedList*>(NullCheck(strings));
    // The enumerator is a struct on this stack frame and is passed by address, because MoveNext
    // keeps its position in it. Advancing a copy would leave the loop on the same item.
    auto e = System_Collections_Generic_List_1_System_Object_GetEnumerator(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_GetEnumerator));
    std::string joined;
    bool first = true;
    while (System_Collections_Generic_List_1_Enumerator_1_System_Object_MoveNext(
        &e, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_Enumerator_1_System_Object_MoveNext)))
    {
        // The separator goes before every item except the first, so none trails at the end. A null
        // item adds no text but keeps its separator: a, null and b joined with a dash give a--b.
        if (!first && separator) joined += Utf8(separator);
        first = false;
        auto* item = System_Collections_Generic_List_1_Enumerator_1_System_Object_get_Current(
            &e, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_Enumerator_1_System_Object_get_Current));
        if (item) joined += Utf8(reinterpret_cast<System_String*>(item));
    }
    return As<System_String>(NewString(joined.c_str()));
}

KovraArray* KovraTests_GenericDemo_Tens(const KovraMethodInfo*)
{
    KovraArray* tens = NewArray(ClassOf(kovra::ids::kType_System_Int32), 3);
    // Fills the slots with 10, 20 and 30.
    for (int32_t i = 0; i < 3; ++i) StoreValue<int32_t>(tens, i, 10 * (i + 1));
    return tens;
}

// ---- Trail -----------------------------------------------------------------------------------------

void KovraTests_Trail__ctor(KovraTests_Trail*, const KovraMethodInfo*)
{
}

void KovraTests_Trail_One(KovraTests_Trail* __this, const KovraMethodInfo*)
{
    // Each method of this class appends one decimal digit, so the field records which ones ran and
    // in what order: One, Two and Three from zero leave 123. Nine digits fit an int32 whatever
    // they are.
    __this->trail = __this->trail * 10 + 1;
}

void KovraTests_Trail_Two(KovraTests_Trail* __this, const KovraMethodInfo*)
{
    __this->trail = __this->trail * 10 + 2;
}

void KovraTests_Trail_Three(KovraTests_Trail* __this, const KovraMethodInfo*)
{
    __this->trail = __this->trail * 10 + 3;
}

void KovraTests_Trail_Fail(KovraTests_Trail* __this, const KovraMethodInfo*)
{
    // The digit is added before the exception is raised, so the trail proves that the method was
    // reached although it did not return.
    __this->trail = __this->trail * 10 + 4;
    kovra::mscorlib::RaiseInvalidOperation(kovra::ids::kLiteral_TrailFailure);
}

// Appends a and answers a * 100 + b.
int32_t KovraTests_Trail_Digit(KovraTests_Trail* __this, int32_t a, int32_t b, const KovraMethodInfo*)
{
    // A call with 3 and 7 appends 3 and returns 307, so the result shows that both arguments
    // arrived in order. Since a is appended as one digit, it should lie between 0 and 9.
    __this->trail = __this->trail * 10 + a;
    return a * 100 + b;
}

void KovraTests_Trail_Handle(KovraTests_Trail* __this, System_Object*, System_UnhandledExceptionEventArgs*, const KovraMethodInfo*)
{
    // The digit 9 is used by no other fixed step of the trail, so it marks the handler's run
    // clearly.
    __this->trail = __this->trail * 10 + 9;
}

int32_t KovraTests_Trail_Descending(int32_t x, int32_t y, const KovraMethodInfo*)
{
    // The larger number sorts first: x = 5 and y = 3 give -1. Comparing instead of subtracting
    // keeps the sign right for operands far apart, where a difference would overflow.
    return y < x ? -1 : y > x ? 1 : 0;
}

int32_t KovraTests_Trail_ByLength(System_String* x, System_String* y, const KovraMethodInfo*)
{
    // Lengths are never negative, so their difference cannot overflow. Different strings of equal
    // length compare as equal, and a null string raises instead of sorting.
    return NullCheck(x)->length - NullCheck(y)->length;
}

int32_t KovraTests_Trail_AlwaysLess(int32_t, int32_t, const KovraMethodInfo*)
{
    // Breaks the contract of a comparison on purpose: x is less than y and y is less than x, and
    // even an element is less than itself. A sort given this method cannot rely on the answers to
    // find its bounds.
    return -1;
}

int32_t KovraTests_Trail_Throwing(int32_t, int32_t, const KovraMethodInfo*)
{
    // There is no return value because this call does not come back, so a sort sees the exception
    // on its very first comparison.
    kovra::mscorlib::RaiseInvalidOperation(kovra::ids::kLiteral_TrailNoOrder);
}

namespace
{
    // foreach (T item in items) body(item): GetEnumerator, then MoveNext and Current until the end;
    // the enumerator is disposed on every way out.
    template <typename T, typename Body>
    void ForEach(KovraObject* items, KovraClass* enumerable, KovraClass* enumerator, Body body)
    {
        using GetEnumerator = KovraObject* (*)(void*, const KovraMethodInfo*);
        using MoveNext = bool (*)(void*, const KovraMethodInfo*);
        using Current = T (*)(void*, const KovraMethodInfo*);
        using Dispose = void (*)(void*, const KovraMethodInfo*);
        // Each lookup yields a function, the receiver to pass to it and its method info. The three
        // belong together, so the receiver is taken from the lookup and not from the variable the
        // lookup was made on.
        auto get = InterfaceCall<GetEnumerator>(items, enumerable, kovra::ids::kSlot_System_Collections_Generic_IEnumerable_1_GetEnumerator);
        KovraObject* e = get.function(get.receiver, get.method);
        auto dispose = [&] {
            // With no enumerator there is nothing to dispose. Without this test the clean-up would
            // make an interface call on null and could replace the exception already on its way.
            if (!e) return;
            auto call = InterfaceCall<Dispose>(e, ClassOf(kovra::ids::kType_System_IDisposable), kovra::ids::kSlot_System_IDisposable_Dispose);
            call.function(call.receiver, call.method);
        };
        try
        {
            for (;;)
            {
                auto next = InterfaceCall<MoveNext>(e, enumerator, kovra::ids::kSlot_System_Collections_Generic_IEnumerator_1_MoveNext);
                // MoveNext comes before the first Current, since an enumerator starts in front of
                // its first item. An empty sequence ends here without a call to body.
                if (!next.function(next.receiver, next.method)) break;
                auto current = InterfaceCall<Current>(e, enumerator, kovra::ids::kSlot_System_Collections_Generic_IEnumerator_1_get_Current);
                body(current.function(current.receiver, current.method));
            }
        }
        catch (...)
        {
            // Reached when MoveNext, Current or the body throws. The enumerator is disposed first,
            // then the same exception goes on to the caller.
            dispose();
            throw;
        }
        // This stays outside the try block, so an exception from Dispose itself does not lead to a
        // second Dispose.
        dispose();
    }
}

int32_t KovraTests_ArrayLoops_Sum(KovraObject* items, const KovraMethodInfo*)
{
    int32_t total = 0;
    // The items are reached only through the interface, so an array and a list take the same path.
    // An empty sequence gives 0.
    ForEach<int32_t>(items, ClassOf(kovra::ids::kType_System_Collections_Generic_IEnumerable_1_System_Int32),
                     ClassOf(kovra::ids::kType_System_Collections_Generic_IEnumerator_1_System_Int32), [&](int32_t item) { total += item; });
    return total;
}

int32_t KovraTests_ArrayLoops_TotalArea(KovraObject* shapes, const KovraMethodInfo*)
{
    int32_t total = 0;
    ForEach<KovraObject*>(shapes, ClassOf(kovra::ids::kType_System_Collections_Generic_IEnumerable_1_KovraTests_IShape),
                          ClassOf(kovra::ids::kType_System_Collections_Generic_IEnumerator_1_KovraTests_IShape), [&](KovraObject* shape) {
                              using Area = int32_t (*)(void*, const KovraMethodInfo*);
                              // The lookup is made for each shape, because the elements may be of
                              // different classes with their own Area. Squares with sides 2 and 3
                              // add up to 4 + 9 = 13.
                              auto area = InterfaceCall<Area>(shape, ClassOf(kovra::ids::kType_KovraTests_IShape), kovra::ids::kSlot_KovraTests_IShape_Area);
                              total += area.function(area.receiver, area.method);
                          });
    return total;
}

int32_t KovraTests_GenericDemo_Count(KovraObject* list, const KovraMethodInfo*)
{
    using GetCount = int32_t (*)(KovraObject*, const KovraMethodInfo*);
    // The body that runs is chosen by the class of the object passed in, so anything that
    // implements the collection interface for int32 can be counted.
    auto call = InterfaceCall<GetCount>(list, ClassOf(kovra::ids::kType_System_Collections_Generic_ICollection_1_System_Int32),
                                        kovra::ids::kSlot_System_Collections_Generic_ICollection_1_get_Count);
    return call.function(list, call.method);
}

int32_t KovraTests_GenericDemo_Item(KovraObject* list, int32_t index, const KovraMethodInfo*)
{
    using GetItem = int32_t (*)(KovraObject*, int32_t, const KovraMethodInfo*);
    // The index is passed on as given; checking its range is left to the implementation that the
    // lookup finds.
    auto call = InterfaceCall<GetItem>(list, ClassOf(kovra::ids::kType_System_Collections_Generic_IList_1_System_Int32),
                                       kovra::ids::kSlot_System_Collections_Generic_IList_1_get_Item);
    return call.function(list, index, call.method);
}

// Echo<double> is named by this call but no code exists for it.
double KovraTests_GenericDemo_EchoDouble(double value, const KovraMethodInfo*)
{
    auto* echoer = As<KovraTests_Echoer>(NewObject(kovra::ids::kType_KovraTests_Echoer));
    KovraTests_Echoer__ctor(echoer, MethodOf(kovra::ids::kMethod_KovraTests_Echoer__ctor));
    using Echo = double (*)(KovraTests_Echoer*, double, const KovraMethodInfo*);
    // The method is looked up by its index and the receiver's class at run time. A direct call is
    // impossible, as there is no function of that name to link to.
    auto call = GenericVirtualCall<Echo>(echoer, kovra::ids::kMethod_KovraTests_Echoer_Echo_Double);
    return call.function(echoer, value, call.method);
}

void KovraTests_TagAttribute__ctor(KovraTests_TagAttribute*, const KovraMethodInfo*)
{
}

void KovraTests_RankAttribute__ctor(KovraTests_RankAttribute*, const KovraMethodInfo*)
{
}

void KovraTests_TopRankAttribute__ctor(KovraTests_TopRankAttribute*, const KovraMethodInfo*)
{
}

void KovraTests_Ranked__ctor(KovraTests_Ranked*, const KovraMethodInfo*)
{
}

void KovraTests_Ranked_Promote(KovraTests_Ranked* __this, const KovraMethodInfo*)
{
    ++__this->level;
}

void KovraTests_Probe__ctor(KovraTests_Probe*, const KovraMethodInfo*)
{
}

void KovraTests_ReflectionChecks_HoldProbes(int32_t count, const KovraMethodInfo*)
{
    // A count of zero gives an empty array, which is still stored in the static field below.
    KovraArray* probes = NewArray(ClassOf(kovra::ids::kType_KovraTests_Probe), count);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* probe = As<KovraTests_Probe>(NewObjectOfClass(ClassOf(kovra::ids::kType_KovraTests_Probe)));
        KovraTests_Probe__ctor(probe, MethodOf(kovra::ids::kMethod_KovraTests_Probe__ctor));
        // The number equals the position in the array, so each probe can be told apart later.
        probe->id = i;
        StoreReference(probes, i, probe);
    }
    // The static field keeps the array, and through it all the probes, alive after the method
    // returns. Another call replaces the array, and this field then no longer holds the earlier
    // probes.
    StaticFields<KovraTests_ReflectionChecks_StaticFields>(ClassOf(kovra::ids::kType_KovraTests_ReflectionChecks))->s_probes = probes;
}

namespace
{
    // BindingFlags.Instance | BindingFlags.Public
    constexpr int32_t kPublicInstance = 4 | 16;

    void Print(int32_t literal, std::initializer_list<KovraObject*> items)
    {
        KovraTests_ReflectionChecks_Print(As<System_String>(Literal(literal)), Values(items),
                                          MethodOf(kovra::ids::kMethod_KovraTests_ReflectionChecks_Print));
    }

    System_MonoType* TypeOfSet(int32_t typeIndex) { return As<System_MonoType>(TypeObject(typeIndex)); }

    // Lists the public instance methods with the given name and returns the first one. At least
    // one must match, as element 0 is read without looking at the length. The whole list is handed
    // out only when the caller passes a place for it.
    System_Reflection_MonoMethod* FirstMethod(int32_t typeIndex, int32_t nameLiteral, KovraArray** all)
    {
        System_MonoType* type = TypeOfSet(typeIndex);
        KovraArray* methods = System_MonoType_ListMethods(type, As<System_String>(Literal(nameLiteral)), kPublicInstance, false, type,
                                                          MethodOf(kovra::ids::kMethod_System_MonoType_ListMethods));
        if (all) *all = methods;
        return LoadElement<System_Reflection_MonoMethod*>(methods, 0);
    }

    KovraObject* MessageOf(const KovraExceptionWrapper& raised) { return As<System_Exception>(raised.exception())->message; }
}

void KovraTests_ReflectionChecks_Run(const KovraMethodInfo*)
{
    auto* square = As<KovraTests_Square>(NewObjectOfClass(ClassOf(kovra::ids::kType_KovraTests_Square)));
    // A side of 3 makes the expected area 9 in the reflected call further down.
    KovraTests_Square__ctor(square, 3, MethodOf(kovra::ids::kMethod_KovraTests_Square__ctor));

    System_Type* fromObject = System_Object_GetTypeObject(square, MethodOf(kovra::ids::kMethod_System_Object_GetTypeObject));
    // Compares references and not names: the type object reached from an instance must be the very
    // one reached from the type index. The line is printed only on a match, so a failure shows as
    // a missing line.
    if (fromObject == As<System_Type>(TypeObject(kovra::ids::kType_KovraTests_Square))) Print(kovra::ids::kLiteral_RcType, {});

    KovraArray* areaMethods = nullptr;
    System_Reflection_MonoMethod* area = FirstMethod(kovra::ids::kType_KovraTests_Square, kovra::ids::kLiteral_Area, &areaMethods);
    System_Exception* exception = nullptr;
    // Area takes no arguments, so the argument array may be null. The result comes back as an
    // object and is printed without unboxing.
    KovraObject* areaValue = System_Reflection_MonoMethod_InvokeReflected(area, square, nullptr, &exception,
                                                                          MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_InvokeReflected));
    Print(kovra::ids::kLiteral_RcInvoke, {areaValue});

    System_Reflection_MonoMethodInfo info{};
    System_Reflection_MonoMethod_DescribeMethod(area->mhandle, &info, MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_DescribeMethod));
    // The length is the number of methods found under the name Area, and parent is the type
    // recorded for the method in its description.
    Print(kovra::ids::kLiteral_RcMethods, {BoxValue(ClassOf(kovra::ids::kType_System_Int32), int32_t(areaMethods->length)), info.parent});

    KovraArray* attributes = System_CustomAttributes_CreateAttributeObjects(
        As<System_Object>(TypeObject(kovra::ids::kType_KovraTests_Shape)), nullptr, MethodOf(kovra::ids::kMethod_System_CustomAttributes_CreateAttributeObjects));
    // The cast raises if the first attribute found is not a marker, so reading level afterwards
    // cannot touch an object of another class.
    auto* marker = CastClass<KovraTests_MarkerAttribute>(LoadElement<System_Object*>(attributes, 0),
                                                         ClassOf(kovra::ids::kType_KovraTests_MarkerAttribute));
    Print(kovra::ids::kLiteral_RcAttribute, {System_Object_GetTypeObject(marker, MethodOf(kovra::ids::kMethod_System_Object_GetTypeObject)),
                                             BoxValue(ClassOf(kovra::ids::kType_System_Int32), marker->level)});

    System_Reflection_MonoMethod* tint = FirstMethod(kovra::ids::kType_KovraTests_Square, kovra::ids::kLiteral_Tint, nullptr);
    KovraArray* parameters =
        System_Reflection_MonoMethod_ListParameters(tint->mhandle, tint, MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_ListParameters));
    // Position i follows the declared order of Tint's parameters: shade, the string, the object
    // and the double.
    auto defaultOf = [&](int32_t i) { return LoadElement<System_Reflection_ParameterInfo*>(parameters, i)->DefaultValueImpl; };
    Print(kovra::ids::kLiteral_RcDefaults, {defaultOf(0), defaultOf(1), defaultOf(2), defaultOf(3)});

    System_MonoEnumInfo shades{};
    System_Enum_ListNamesAndValues(As<System_Type>(TypeObject(kovra::ids::kType_KovraTests_Shade)), &shades,
                                   MethodOf(kovra::ids::kMethod_System_Enum_ListNamesAndValues));
    // The values come back in a field of a general type and are read as single bytes, the storage
    // size of this enum. Another underlying type would need another element type here.
    auto* values = reinterpret_cast<KovraArray*>(shades.values);
    auto name = [&](int32_t i) { return LoadElement<System_String*>(shades.names, i); };
    // The byte is boxed as the enum's class and not as a number, so the printing side receives a
    // Shade value.
    auto value = [&](int32_t i) { return BoxValue(ClassOf(kovra::ids::kType_KovraTests_Shade), LoadElement<uint8_t>(values, i)); };
    // Three names and three values are read by fixed position, so the enum must have at least that
    // many members.
    Print(kovra::ids::kLiteral_RcEnum, {name(0), value(0), name(1), value(1), name(2), value(2)});

    KovraTests_Point point{1, 2};
    // Point is a value type, and writing a field through reflection needs an object as target,
    // hence the box.
    KovraObject* boxedPoint = BoxValue(ClassOf(kovra::ids::kType_KovraTests_Point), point);
    auto* x = As<System_Reflection_MonoField>(System_MonoType_FindFieldByName(TypeOfSet(kovra::ids::kType_KovraTests_Point),
                                                                              As<System_String>(Literal(kovra::ids::kLiteral_FieldX)), kPublicInstance,
                                                                              MethodOf(kovra::ids::kMethod_System_MonoType_FindFieldByName)));
    try
    {
        // A string does not convert to the int32 field x, so the write should raise. Only the
        // handler prints, and a write that went through would leave the line out.
        System_Reflection_MonoField_WriteValue(x, As<System_Object>(boxedPoint), As<System_Object>(Literal(kovra::ids::kLiteral_Greeting)),
                                               MethodOf(kovra::ids::kMethod_System_Reflection_MonoField_WriteValue));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        Print(kovra::ids::kLiteral_RcSetField, {MessageOf(raised)});
    }

    try
    {
        // An instance method invoked without a target. The message is taken from the exception
        // thrown by the call, not from the out variable passed to it.
        System_Reflection_MonoMethod_InvokeReflected(area, nullptr, nullptr, &exception,
                                                     MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_InvokeReflected));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        Print(kovra::ids::kLiteral_RcNoTarget, {MessageOf(raised)});
    }

    System_Reflection_MethodBase* frameMethod = nullptr;
    int32_t il = 0, native = 0, line = 0, column = 0;
    System_String* file = nullptr;
    // Only the method is used afterwards; the remaining variables are there because the call needs
    // places for them. Nothing is printed when no frame exists at this depth. The depth counts
    // calls, so an extra managed method in between would change the name printed.
    if (System_Diagnostics_StackFrame_DescribeFrame(2, false, &frameMethod, &il, &native, &file, &line, &column,
                                                    MethodOf(kovra::ids::kMethod_System_Diagnostics_StackFrame_DescribeFrame)))
    {
        auto* described = CastClass<System_Reflection_MonoMethod>(frameMethod, ClassOf(kovra::ids::kType_System_Reflection_MonoMethod));
        Print(kovra::ids::kLiteral_RcFrame,
              {System_Reflection_MonoMethod_GetMethodName(described, MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_GetMethodName))});
    }
}
