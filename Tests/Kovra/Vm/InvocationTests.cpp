#include "Tests/Kovra/Vm/VmTestSupport.h"

#include <atomic>
#include <thread>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Tests/Common/FreshProcess.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/InternalCalls.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/Type.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;

namespace
{
    KovraClass* TypeClass(int32_t typeIndex) { return MetadataCache::GetClassFromTypeIndex(typeIndex); }
    KovraClass* Ticker() { return TypeClass(kovra::ids::kType_KovraTests_Ticker); }
    std::string ClassName(KovraObject* o) { return o ? std::string(o->klass->namespaze) + "." + o->klass->name : std::string(); }

    int32_t Unboxed(KovraObject* boxed)
    {
        int32_t value;
        std::memcpy(&value, Object::Unbox(boxed), sizeof value);
        return value;
    }

    class StaticConstructors : public VmTest
    {
    };

    TEST_F(StaticConstructors, OwnStaticsProceedAndTwoThreadsMeetOnce)
    {
        KovraClass* slow = TypeClass(kovra::ids::kType_KovraTests_Slow);
        std::atomic<int> seen[2] = {-1, -1};
        auto touch = [&](int i) {
            kovra::gc::GarbageCollector::RegisterThread(nullptr);
            Runtime::RunStaticConstructor(slow);
            seen[i] = static_cast<KovraTests_Slow_StaticFields*>(slow->staticFields)->s_value;
            kovra::gc::GarbageCollector::UnregisterThread();
        };
        std::thread a(touch, 0), b(touch, 1);
        a.join();
        b.join();
        // The one that waited returns only after the constructor finished: both see its single run.
        EXPECT_EQ(seen[0], 42);
        EXPECT_EQ(seen[1], 42);
    }

    TEST_F(StaticConstructors, AThrowingOneRaisesOnceWithItsExceptionInside)
    {
        KovraClass* faulty = TypeClass(kovra::ids::kType_KovraTests_Faulty);
        KovraObject* raised = nullptr;
        try
        {
            Runtime::RunStaticConstructor(faulty);
        }
        catch (const KovraExceptionWrapper& w)
        {
            raised = w.exception();
        }
        ASSERT_NE(raised, nullptr);
        EXPECT_EQ(ClassName(raised), "System.TypeInitializationException");
        EXPECT_EQ(Utf8(Exception::GetMessage(raised)), "The type initializer for 'KovraTests.Faulty' threw an exception.");
        KovraObject* inner = Exception::GetInnerException(raised);
        EXPECT_EQ(ClassName(inner), "System.InvalidOperationException");
        EXPECT_EQ(Utf8(Exception::GetMessage(inner)), "faulty static constructor");
        EXPECT_EQ(RaisedBy([&] { Runtime::RunStaticConstructor(faulty); }).type, "");
    }

    class Invocation : public VmTest
    {
    };

    TEST_F(Invocation, AbstractMethodStoresExecutionEngineException)
    {
        KovraClass* shape = TypeClass(kovra::ids::kType_KovraTests_Shape);
        const KovraMethodInfo* area = Class::GetMethodFromName(shape, "Area", 0);
        ASSERT_NE(area, nullptr);
        KovraObject* exception = nullptr;
        EXPECT_EQ(Runtime::CallMethod(area, nullptr, nullptr, &exception), nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(ClassName(exception), "System.ExecutionEngineException");
        EXPECT_EQ(Utf8(Exception::GetMessage(exception)),
                  "Attempting to call method 'KovraTests.Shape::Area' for which no ahead of time (AOT) code was generated.");
    }

    TEST_F(Invocation, BoxedArguments)
    {
        // A value type's constructor without a receiver gives the new boxed value.
        KovraClass* point = TypeClass(kovra::ids::kType_KovraTests_Point);
        const KovraMethodInfo* ctor = Class::GetMethodFromName(point, ".ctor", 2);
        ASSERT_NE(ctor, nullptr);
        int32_t x = 3, y = -4;
        KovraObject* args[] = {Object::Box(g_CoreClasses.int32Class, &x), Object::Box(g_CoreClasses.int32Class, &y)};
        KovraObject* exception = nullptr;
        KovraObject* made = Runtime::CallWithBoxedArguments(ctor, nullptr, args, 2, &exception);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->klass, point);
        auto* value = static_cast<KovraTests_Point*>(Object::Unbox(made));
        EXPECT_EQ(value->x, 3);
        EXPECT_EQ(value->y, -4);

        // A null for a by-reference value parameter is replaced by a new box the call wrote to.
        const KovraMethodInfo* bump = Class::GetMethodFromName(Ticker(), "Bump", 1);
        KovraObject* byRef[] = {nullptr};
        Runtime::CallWithBoxedArguments(bump, nullptr, byRef, 1, &exception);
        EXPECT_EQ(exception, nullptr);
        ASSERT_NE(byRef[0], nullptr);
        EXPECT_EQ(byRef[0]->klass, g_CoreClasses.int32Class);
        EXPECT_EQ(Unboxed(byRef[0]), 1);
    }

    TEST_F(Invocation, ValueTypeReceiverIsTheValueAfterTheHeader)
    {
        KovraClass* point = TypeClass(kovra::ids::kType_KovraTests_Point);
        KovraTests_Point p{5, 12};
        KovraObject* boxed = Object::Box(point, &p);
        const KovraMethodInfo* length = Class::GetMethodFromName(point, "LengthSquared", 0);
        KovraObject* exception = nullptr;
        KovraObject* result = Runtime::CallMethod(length, reinterpret_cast<uint8_t*>(boxed) + 16, nullptr, &exception);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Unboxed(result), 169);
    }

    TEST_F(Invocation, DelegateBoundToAnInstance)
    {
        KovraObject* ticker = Object::New(Ticker());
        reinterpret_cast<KovraTests_Ticker*>(ticker)->count = 5;
        const KovraMethodInfo* add = Class::GetMethodFromName(Ticker(), "Add", 2);
        KovraObject* combine = Object::New(TypeClass(kovra::ids::kType_KovraTests_Combine));
        Type::ConstructDelegate(combine, ticker, add->methodPointer, add);
        int32_t a = 2, b = 3;
        void* args[] = {&a, &b};
        KovraObject* exception = nullptr;
        KovraObject* result = Runtime::CallDelegate(combine, args, &exception);
        EXPECT_EQ(exception, nullptr);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Unboxed(result), 10);
    }

    class Exceptions : public VmTest
    {
    };

    TEST_F(Exceptions, CastMessagesUseSimpleNames)
    {
        KovraClass* square = TypeClass(kovra::ids::kType_KovraTests_Square);
        KovraClass* corner = TypeClass(kovra::ids::kType_KovraTests_Square_Corner);
        EXPECT_EQ(Exception::FormatInvalidCastMessage(square, g_CoreClasses.stringClass), "Unable to cast object of type 'Square' to type 'String'.");
        EXPECT_EQ(Exception::FormatInvalidCastMessage(g_CoreClasses.int32Class, corner), "Unable to cast object of type 'Int32' to type 'Corner'.");
        EXPECT_EQ(Exception::FormatInvalidCastMessage(nullptr, square), "");
        EXPECT_EQ(Exception::FormatInvalidCastMessage(square, nullptr), "");
    }

    TEST(UnsupportedCalls, OneFormForEveryText)
    {
        EXPECT_EQ(Exception::UnsupportedCallText("libkovra/icalls/mscorlib/System.Threading/Mutex.cpp", 26, "Mutex::CreateMutex_internal",
                                                 "Named mutexes are not supported", Exception::Reason::kQuoted),
                  "libkovra/icalls/mscorlib/System.Threading/Mutex.cpp(26) : Unsupported internal call for KOVRA:Mutex::CreateMutex_internal - "
                  "\"Named mutexes are not supported\"");
        EXPECT_EQ(Exception::UnsupportedCallText("libkovra/icalls/mscorlib/System.Reflection.Emit/TypeBuilder.cpp", 21,
                                                 "TypeBuilder::create_generic_class", "System.Reflection.Emit is not supported.", Exception::Reason::kPlain),
                  "libkovra/icalls/mscorlib/System.Reflection.Emit/TypeBuilder.cpp(21) : Unsupported internal call for "
                  "KOVRA:TypeBuilder::create_generic_class - System.Reflection.Emit is not supported.");
        EXPECT_EQ(Exception::NotSupportedMessage("/src/palvo/libkovra/vm/ThreadPool.cpp", 904, "AsyncReadHandler",
                                                 "Async Process operations are not supported by Kovra"),
                  "libkovra/vm/ThreadPool(904) : Unsupported internal call for KOVRA:AsyncReadHandler - "
                  "\"Async Process operations are not supported by Kovra\"");
    }

    TEST_F(Exceptions, FactoriesMakeTheirClassesAndTexts)
    {
        struct Case
        {
            KovraObject* exception;
            const char* type;
            const char* message;
        };
        const Case cases[] = {
            {Exception::GetArgumentException("count", "bad count"), "System.ArgumentException", "bad count"},
            {Exception::GetArgumentNullException("name"), "System.ArgumentNullException", ""},
            {Exception::GetInvalidCastException("no"), "System.InvalidCastException", "no"},
            {Exception::GetIndexOutOfRangeException(), "System.IndexOutOfRangeException", ""},
            {Exception::GetTypeLoadException(), "System.TypeLoadException", ""},
            {Exception::GetOverflowException("too big"), "System.OverflowException", "too big"},
            {Exception::GetFormatException("bad"), "System.FormatException", "bad"},
            {Exception::GetNotSupportedException("never"), "System.NotSupportedException", "never"},
            {Exception::GetArrayTypeMismatchException(), "System.ArrayTypeMismatchException", ""},
            {Exception::GetEntryPointNotFoundException("Fn"), "System.EntryPointNotFoundException", "Fn"},
            {Exception::GetDllNotFoundException("libx"), "System.DllNotFoundException", "libx"},
            {Exception::GetInvalidOperationException("state"), "System.InvalidOperationException", "state"},
            {Exception::GetMissingMethodException("A.B::C"), "System.MissingMethodException", "A.B::C"},
            {Exception::GetExecutionEngineException("aot"), "System.ExecutionEngineException", "aot"},
            {Exception::GetNestingTooDeepException(), "System.NotSupportedException", Exception::kNestingTooDeepMessage},
            {Exception::GetDivideByZeroException(), "System.DivideByZeroException", ""},
        };
        for (const Case& c : cases)
        {
            ASSERT_NE(c.exception, nullptr) << c.type;
            EXPECT_EQ(ClassName(c.exception), c.type);
            EXPECT_EQ(Utf8(Exception::GetMessage(c.exception)), c.message) << c.type;
        }
        EXPECT_EQ(Utf8(Exception::GetParameterName(cases[0].exception)), "count");
        EXPECT_EQ(Utf8(Exception::GetParameterName(cases[1].exception)), "name");
    }

    // Explode -> Raise; Rethrow catches, allocates, collects and raises the same exception again.
    TEST_F(Exceptions, ReraiseKeepsTheFirstTraceAndTheObject)
    {
        const KovraMethodInfo* rethrow = Class::GetMethodFromName(Ticker(), "Rethrow", 0);
        KovraObject* exception = nullptr;
        Runtime::CallMethod(rethrow, nullptr, nullptr, &exception);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(ClassName(exception), "System.InvalidOperationException");
        EXPECT_EQ(Utf8(Exception::GetMessage(exception)), "ticker failed");
        std::vector<std::string> trace;
        for (const KovraMethodInfo* m : Exception::GetTraceMethods(exception)) trace.push_back(Method::QualifiedName(m));
        EXPECT_EQ(trace, (std::vector<std::string>{"KovraTests.Ticker::Explode", "KovraTests.Ticker::Rethrow"}));
    }

    // Raised from native code with no managed frame on the stack: an empty trace, no frames.
    TEST_F(Exceptions, ARaiseWithoutManagedFramesHasAnEmptyTrace)
    {
        KovraObject* exception = Exception::GetArgumentException("count", "none");
        ASSERT_NE(exception, nullptr);
        try
        {
            Exception::Raise(exception);
        }
        catch (const KovraExceptionWrapper& wrapper)
        {
            EXPECT_EQ(wrapper.exception(), exception);
        }
        ASSERT_NE(Exception::GetTraceArray(exception), nullptr);
        EXPECT_EQ(Exception::GetTraceArray(exception)->length, 0u);
        EXPECT_TRUE(Exception::GetTraceMethods(exception).empty());
    }

    struct Notified
    {
        int calls = 0;
        KovraObject* sender = nullptr;
        KovraObject* exception = nullptr;
        bool terminating = false;
        bool raise = false;
    } g_Notified;

    void OnUnhandled(KovraObject* sender, KovraObject* e, const KovraMethodInfo*)
    {
        ++g_Notified.calls;
        g_Notified.sender = sender;
        auto* args = reinterpret_cast<System_UnhandledExceptionEventArgs*>(e);
        g_Notified.exception = reinterpret_cast<KovraObject*>(args->exception);
        g_Notified.terminating = args->m_isTerminating;
        if (g_Notified.raise) Exception::Raise(Exception::GetInvalidOperationException("from the handler"));
    }

    TEST_F(Exceptions, UnhandledNotification)
    {
        g_Notified = {};
        KovraObject* thrown = Exception::GetInvalidOperationException("lost");
        EXPECT_EQ(RaisedBy([&] { Exception::NotifyUnhandled(thrown); }).type, "");  // nobody listens
        EXPECT_EQ(g_Notified.calls, 0);

        KovraObject* appDomain = Domain::Root()->domain;
        KovraClass* handlerClass = Class::FindByName(g_CoreClasses.corlib, "System", "UnhandledExceptionEventHandler");
        KovraObject* handler = Object::New(handlerClass);
        const KovraMethodInfo* any = Class::GetMethodFromName(Ticker(), "Nothing", 0);
        Type::ConstructDelegate(handler, nullptr, reinterpret_cast<KovraMethodPointer>(&OnUnhandled), any);
        const KovraMethodInfo* add = Class::GetMethodFromName(g_CoreClasses.appDomainClass, "add_UnhandledException", 1);
        void* addArgs[] = {handler};
        KovraObject* exception = nullptr;
        Runtime::CallMethod(add, appDomain, addArgs, &exception);
        ASSERT_EQ(exception, nullptr);

        Exception::NotifyUnhandled(thrown);
        EXPECT_EQ(g_Notified.calls, 1);
        EXPECT_EQ(g_Notified.sender, appDomain);
        EXPECT_EQ(g_Notified.exception, thrown);
        EXPECT_TRUE(g_Notified.terminating);

        g_Notified.raise = true;
        EXPECT_EQ(RaisedBy([&] { Exception::NotifyUnhandled(thrown); }).type, "");
        EXPECT_EQ(g_Notified.calls, 2);
    }

    void NativePing(int32_t) {}

    // The registry is the process's and keeps every name: a fresh process has none of these.
    TEST(InternalCallRegistry, NamesWithAndWithoutParameters)
    {
        PALVO_EXPECT_IN_FRESH_PROCESS({
            int f1 = 0, f2 = 0, f3 = 0;
            InternalCalls::Add("A.B::M", &f1);
            EXPECT_EQ(InternalCalls::Resolve("A.B::M(System.Int32)"), &f1);
            EXPECT_EQ(InternalCalls::Resolve("A.B::N()"), nullptr);
            InternalCalls::Add("A.B::M(System.Int32)", &f2);
            EXPECT_EQ(InternalCalls::Resolve("A.B::M(System.Int32)"), &f2);
            EXPECT_EQ(InternalCalls::Resolve("A.B::M(System.String)"), &f1);
            InternalCalls::Add("A.B::M", &f3);
            EXPECT_EQ(InternalCalls::Resolve("A.B::M"), &f3);
        });
    }

    // Registrations stay for the process's life, and the wrapper keeps what it resolved: a fresh
    // process has neither.
    TEST_F(Invocation, UnregisteredInternalCallRaisesUntilRegistered)
    {
        PALVO_EXPECT_IN_FRESH_PROCESS({
            Raised missing = RaisedBy([] { KovraTests_Native_Ping(1, nullptr); });
            EXPECT_EQ(missing.type, "System.MissingMethodException");
            EXPECT_EQ(missing.message, "KovraTests.Native::Ping(System.Int32)");
            InternalCalls::Add("KovraTests.Native::Ping", reinterpret_cast<void*>(&NativePing));
            EXPECT_EQ(RaisedBy([] { KovraTests_Native_Ping(1, nullptr); }).type, "");
        });
    }
}
