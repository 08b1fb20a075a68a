/*
 * Calls the managed runtime's internal calls directly from C++ and checks what each hands back: a
 * value, the identity of an object, or a raised managed exception. Results are turned into UTF-8
 * text or compared as raw object pointers, so a test can tell an equal object from the same
 * object. Exceptions are captured by RaisedBy, whose result has an empty type when nothing was
 * raised. The tests share one process and its runtime state, which is why one of them resets the
 * domain's object and another runs its body in a fresh process.
 */
#include <gtest/gtest.h>

#include "Tests/Common/FreshProcess.h"

#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "KovraSet/Ids.h"
#include "Tests/Kovra/ClassLibrary/ClassLibraryTestSupport.h"
#include "libkovra/os/Environment.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/Thread.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace classlib_tests;
using kovra_vm_tests::Raised;
using kovra_vm_tests::RaisedBy;
namespace sys = mscorlib::System;

namespace
{
    using RuntimeCalls = RuntimeTest;

    // Goes from a generated type id to its class and then to the reflection object of the class's
    // by-value type, which is the form the activation calls take as their argument.
    System_Type* TypeObjectOf(int32_t typeUsage)
    {
        KovraClass* klass = kovra::vm::translated::ClassOf(typeUsage);
        return reinterpret_cast<System_Type*>(kovra::vm::Reflection::GetTypeObject(klass->byvalType));
    }

    TEST_F(RuntimeCalls, DisplayNameIsFixedAndNewEachTime)
    {
        System_String* first = sys::RuntimeInfo::GetDisplayName();
        System_String* second = sys::RuntimeInfo::GetDisplayName();
        EXPECT_EQ(Utf8(first), "Palvo KOVRA (Dec 17 2015 15:19:33)");
        EXPECT_EQ(Utf8(second), Utf8(first));
        // Compares addresses, not text: the two strings read the same but must be separate
        // objects, so an implementation that caches one string fails here.
        EXPECT_NE(first, second);
    }

    TEST_F(RuntimeCalls, Environment)
    {
        EXPECT_EQ(Utf8(sys::Environment::GetLineSeparator()), "\n");
        EXPECT_EQ(sys::Environment::GetPlatformCode(), 4);
        EXPECT_FALSE(Utf8(sys::Environment::GetOperatingSystemRelease()).empty());
        EXPECT_EQ(Utf8(sys::Environment::GetEmptyFolderPath(5)), "");
        EXPECT_EQ(sys::Environment::QueryFalseFlag(), 0);
        ::setenv("CLASSLIB_SET", "value", 1);
        ::setenv("CLASSLIB_EMPTY", "", 1);
        ::unsetenv("CLASSLIB_MISSING");
        EXPECT_EQ(Utf8(sys::Environment::GetVariable(Text("CLASSLIB_SET"))), "value");
        // A variable that is set but empty reads as null, just like the unset one below, so
        // callers of GetVariable cannot tell the two apart.
        EXPECT_EQ(sys::Environment::GetVariable(Text("CLASSLIB_EMPTY")), nullptr);
        EXPECT_EQ(sys::Environment::GetVariable(Text("CLASSLIB_MISSING")), nullptr);
        // The expected path is put together from the runtime's own directory settings, so the test
        // holds wherever the runtime is configured to look.
        EXPECT_EQ(Utf8(sys::Environment::GetMachineConfigurationPath()),
                  kovra::vm::Runtime::ConfigDirectory() + "/mono/" + kovra::vm::Runtime::FrameworkVersionDirectory() + "/machine.config");
    }

    // "/" for an unset HOME is shown by the class-library end-to-end run, started without HOME.
    TEST_F(RuntimeCalls, HomeDirectoryIsTheLayers)
    {
        // Compares with the OS layer instead of a literal path, so the result does not depend on
        // the account or machine that runs the test.
        EXPECT_EQ(Utf8(sys::Environment::GetHomeDirectory()), kovra::os::Environment::GetHomeDirectory());
    }

    // Eight threads ask for the domain object at once, and all must receive the one object that
    // ends up stored in the domain record.
    TEST_F(RuntimeCalls, OneDomainObjectForConcurrentFirstCallers)
    {
        KovraDomainRecord* domain = kovra::vm::Domain::Current();
        // Drops the stored object so that the threads below really are first callers. With an
        // object still in place they would merely read it, and the race to create it would go
        // untested.
        domain->domain = nullptr;
        // Sized before the threads start, so the vector does not reallocate under them. Each
        // thread writes only its own slot, which is why no lock is needed.
        std::vector<System_AppDomain*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&seen, i, domain] {
                // The new thread is attached to the domain before it makes a runtime call and
                // detached by the same thread afterwards, since the call under test hands out a
                // managed object.
                KovraObject* thread = kovra::vm::Thread::Attach(domain);
                // Odd indexes ask for the current domain and even ones for the root domain. Both
                // entry points must agree, so the race also runs between the two of them.
                seen[size_t(i)] = i % 2 ? sys::AppDomain::GetCurrentDomainObject() : sys::AppDomain::GetRootDomainObject();
                kovra::vm::Thread::Detach(thread);
            });
        // The slots and the domain record are read only after every thread has been joined.
        for (std::thread& t : threads) t.join();
        // Without this check, eight null results would satisfy the equality loop that follows.
        ASSERT_NE(seen[0], nullptr);
        for (System_AppDomain* d : seen) EXPECT_EQ(d, seen[0]);
        EXPECT_EQ(reinterpret_cast<KovraObject*>(seen[0]), domain->domain);
        EXPECT_EQ(reinterpret_cast<KovraObject*>(seen[0])->klass, kovra::vm::g_CoreClasses.appDomainClass);
        EXPECT_EQ(Utf8(sys::AppDomain::GetDomainFriendlyName(seen[0])), "KOVRA Root Domain");
        EXPECT_EQ(reinterpret_cast<KovraObject*>(sys::AppDomain::GetThreadContext()), kovra::vm::Domain::ThreadContext());
        EXPECT_EQ(sys::AppDomain::GetThreadDefaultContext(), sys::AppDomain::GetThreadContext());
    }

    TEST_F(RuntimeCalls, AssembliesAreNeverLoadedFromDisk)
    {
        System_AppDomain* domain = sys::AppDomain::GetCurrentDomainObject();
        // An unknown assembly name is answered with null and not with an exception. The next two
        // lines expect the same for a name made only of commas and for a null name.
        EXPECT_EQ(sys::AppDomain::LoadAssemblyByName(domain, Text("NotTranslated, Version=1.0.0.0")), nullptr);
        EXPECT_EQ(sys::AppDomain::LoadAssemblyByName(domain, Text(",,,")), nullptr);
        EXPECT_EQ(sys::AppDomain::LoadAssemblyByName(domain, nullptr), nullptr);
        System_Reflection_Assembly* tests = sys::AppDomain::LoadAssemblyByName(domain, Text("KovraTests, Version=1.0.0.0, Culture=neutral"));
        ASSERT_NE(tests, nullptr);
        // The full display name with version and culture must lead to the same reflection object
        // as the bare name "KovraTests", so pointer equality is the check.
        EXPECT_EQ(reinterpret_cast<KovraObject*>(tests), kovra::vm::Reflection::GetAssemblyObject(kovra::vm::Assembly::Load("KovraTests")));
    }

    // Covers three outcomes: a normal type gives an instance whose constructor has not run, a type
    // whose static constructor fails gives null without an exception reaching the caller, and a
    // null type gives null.
    TEST_F(RuntimeCalls, ObjectsWithoutConstructor)
    {
        // A failed static constructor is the runtime's for the process: checked in a fresh one.
        PALVO_EXPECT_IN_FRESH_PROCESS({
            auto* counted = reinterpret_cast<KovraTests_Counted*>(sys::Activation::CreateObjectWithoutConstructor(TypeObjectOf(kovra::ids::kType_KovraTests_Counted)));
            ASSERT_NE(counted, nullptr);
            EXPECT_EQ(counted->value, 0);  // zero-filled, no constructor run
            Raised r = RaisedBy([] { EXPECT_EQ(sys::Activation::CreateObjectWithoutConstructor(TypeObjectOf(kovra::ids::kType_KovraTests_Faulty)), nullptr); });
            EXPECT_EQ(r.type, "");
            EXPECT_EQ(sys::Activation::CreateObjectWithoutConstructor(nullptr), nullptr);
        });
    }

    TEST_F(RuntimeCalls, CancelFinalizerNeedsAnObject)
    {
        // A null argument must surface as a managed exception. The second half of the test shows
        // that an ordinary object passes through the same call with nothing raised.
        Raised r = RaisedBy([] { sys::Collector::CancelFinalizer(nullptr); });
        EXPECT_EQ(r.type, "System.ArgumentNullException");
        KovraObject* o = kovra::vm::Object::New(kovra::vm::g_CoreClasses.objectClass);
        EXPECT_EQ(RaisedBy([o] { sys::Collector::CancelFinalizer(reinterpret_cast<System_Object*>(o)); }).type, "");
    }

    // Every row pairs a call with the complete message it must raise: common prefix, source path
    // with a number in parentheses, fixed middle part, method name and reason. The number is
    // compared like the rest of the text, so a message that reports a different one fails its row.
    TEST_F(RuntimeCalls, UnsupportedCallsRaiseTheirFixedText)
    {
        namespace emit = sys::Reflection::Emit;
        namespace remoting = sys::Runtime::Remoting;
        const std::string head = "libkovra/icalls/mscorlib/";
        const std::string mid = " : Unsupported internal call for KOVRA:";
        struct Case
        {
            // std::function gives the lambdas, each of which has its own type, a common type that
            // one array can hold.
            std::function<void()> call;
            std::string text;
        };
        // The quotation marks belong to the expected message. The two reasons below have none, so
        // the quoting has to be kept row by row.
        const std::string notKovra = "\"This icall is not supported by kovra.\"";
        const std::string emitReason = "System.Reflection.Emit is not supported.";
        const std::string remotingReason = "System.Runtime.Remoting is not supported.";
        // Most arguments are null or zero because the calls are expected to raise whatever they
        // are given. The named mutex and event rows differ: they pass a real name, which is what
        // their message is about.
        const Case cases[] = {
            {[] { sys::AppDomain::InternalGetProcessGuid(nullptr); },
             head + "System/AppDomain.cpp(103)" + mid + "AppDomain::InternalGetProcessGuid - \"This icall is only used in System.Runtime.Remoting.RemotingConfiguraiton.ProcessId.\""},
            {[] { sys::AppDomain::InternalSetContext(nullptr); },
             head + "System/AppDomain.cpp(125)" + mid + "AppDomain::InternalSetContext - \"This icall is only used in the System.Runtime.Remoting namespace.\""},
            {[] { sys::String::RedirectToCreateString(nullptr); },
             head + "System/String.cpp(24)" + mid + "String::RedirectToCreateString - \"All String constructors should be redirected to String.CreateString.\""},
            {[] { sys::Reflection::MonoGenericCMethod::get_ReflectedType(nullptr); },
             head + "System.Reflection/MonoGenericCMethod.cpp(22)" + mid + "MonoGenericCMethod::get_ReflectedType - " + notKovra},
            {[] { sys::Reflection::MonoGenericMethod::get_ReflectedType(nullptr); },
             head + "System.Reflection/MonoGenericMethod.cpp(22)" + mid + "MonoGenericMethod::get_ReflectedType - " + notKovra},
            {[] { sys::Reflection::MonoPropertyInfo::GetTypeModifiers(nullptr, 0); },
             head + "System.Reflection/MonoPropertyInfo.cpp(52)" + mid + "MonoPropertyInfo::GetTypeModifiers - " + notKovra},
            {[] { emit::MethodBuilder::MakeGenericMethod(nullptr, nullptr); },
             head + "System.Reflection.Emit/MethodBuilder.cpp(21)" + mid + "MethodBuilder::MakeGenericMethod - " + emitReason},
            {[] { emit::ModuleBuilder::RegisterToken(nullptr, nullptr, 0); },
             head + "System.Reflection.Emit/ModuleBuilder.cpp(26)" + mid + "ModuleBuilder::RegisterToken - " + emitReason},
            {[] { emit::ModuleBuilder::getToken(nullptr, nullptr); }, head + "System.Reflection.Emit/ModuleBuilder.cpp(48)" + mid + "ModuleBuilder::getToken - " + emitReason},
            {[] { emit::TypeBuilder::create_generic_class(nullptr); },
             head + "System.Reflection.Emit/TypeBuilder.cpp(21)" + mid + "TypeBuilder::create_generic_class - " + emitReason},
            {[] { emit::TypeBuilder::create_runtime_class(nullptr, nullptr); },
             head + "System.Reflection.Emit/TypeBuilder.cpp(26)" + mid + "TypeBuilder::create_runtime_class - " + emitReason},
            {[] { emit::TypeBuilder::get_IsGenericParameter(nullptr); },
             head + "System.Reflection.Emit/TypeBuilder.cpp(38)" + mid + "TypeBuilder::get_IsGenericParameter - " + emitReason},
            {[] { emit::TypeBuilder::setup_internal_class(nullptr, nullptr); },
             head + "System.Reflection.Emit/TypeBuilder.cpp(44)" + mid + "TypeBuilder::setup_internal_class - " + emitReason},
            {[] { remoting::Activation::ActivationServices::EnableProxyActivation(nullptr, 1); },
             head + "System.Runtime.Remoting.Activation/ActivationServices.cpp(28)" + mid + "ActivationServices::EnableProxyActivation - " + remotingReason},
            {[] { remoting::Proxies::RealProxy::InternalGetTransparentProxy(nullptr, nullptr); },
             head + "System.Runtime.Remoting.Proxies/RealProxy.cpp(23)" + mid + "RealProxy::InternalGetTransparentProxy - " + remotingReason},
            {[] { remoting::RemotingServices::GetVirtualMethod(nullptr, nullptr); },
             head + "System.Runtime.Remoting/RemotingServices.cpp(21)" + mid + "RemotingServices::GetVirtualMethod - " + remotingReason},
            {[] { remoting::Proxies::RealProxy::InternalGetProxyType(nullptr, nullptr); },
             head + "System.Runtime.Remoting.Proxies/RealProxy.cpp(29)" + mid + "RealProxy::InternalGetProxyType - " + remotingReason},
            {[] {
                 // Gives the call a valid place for its output, so the row tests the refusal of
                 // the name and not a null pointer.
                 bool created = false;
                 sys::Threading::Mutex::CreateMutex_internal(0, Text("name"), &created);
             },
             head + "System.Threading/Mutex.cpp(26)" + mid + "Mutex::CreateMutex_internal - \"Named mutexes are not supported\""},
            {[] {
                 bool created = false;
                 sys::Threading::NativeEventCalls::CreateEvent_internal(0, 0, Text("name"), &created);
             },
             head + "System.Threading/NativeEventCalls.cpp(44)" + mid + "NativeEventCalls::CreateEvent_internal - \"Named events are not supported.\""},
        };
        for (const Case& c : cases)
        {
            Raised r = RaisedBy(c.call);
            // Prints the expected text on a mismatch, since a bare type comparison inside the loop
            // would not show which row failed.
            EXPECT_EQ(r.type, "System.NotSupportedException") << c.text;
            EXPECT_EQ(r.message, c.text);
        }
    }

    TEST_F(RuntimeCalls, ConstantAnswers)
    {
        namespace answers = sys::ConstantAnswers;
        // Taking the functions as plain pointers in one list works because they share a signature.
        // Each must answer 0 both for a path that normally exists on a Unix system and for null,
        // so the answer cannot come from looking at the disk.
        for (auto* call : {answers::FalseForPathA, answers::FalseForPathB, answers::FalseForPathC, answers::FalseForPathD, answers::FalseForPathE})
        {
            EXPECT_EQ(call(Text("/etc/passwd")), 0);
            EXPECT_EQ(call(nullptr), 0);
        }
        // A string stands in for an arbitrary object here; the cast only adapts the pointer type.
        EXPECT_EQ(answers::FalseForObject(reinterpret_cast<System_Object*>(Text("x"))), 0);
        EXPECT_EQ(answers::NullFrameList(2), nullptr);
        EXPECT_EQ(answers::FalseFlag(), 0);
        EXPECT_EQ(answers::NullToken(), nullptr);
        EXPECT_EQ(answers::NullTokenName(nullptr), nullptr);
        EXPECT_EQ(sys::Runtime::CompilerServices::StringLayout::GetFirstCharacterOffset(), 20);
    }
}
