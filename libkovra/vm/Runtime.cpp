/*
 * Starts and stops the runtime and keeps the settings it is started with. Init opens the metadata,
 * installs the collector's hooks, loads mscorlib.dll, fills g_CoreClasses through a table of
 * offsets and names, then builds the root domain on top of those classes. Terminate stops threads
 * first and ends in Unwind, the same metadata teardown that a failed Init uses. The Store
 * functions write to one process-wide configuration that outlives both, so settings can be stored
 * before Init and still hold for a later start. The directory getters work their answers out from
 * it on each call.
 */
#include "libkovra/vm/Runtime.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "libkovra/gc/GCHandle.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/os/Environment.h"
#include "libkovra/os/Threading.h"
#include "libkovra/utils/BlobConstant.h"
#include "libkovra/utils/Memory.h"
#include "libkovra/utils/PathUtils.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/ManifestResources.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/MetadataMemory.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/PlatformInvoke.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/StackTrace.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/Thread.h"
#include "libkovra/vm/ThreadPool.h"

namespace kovra::vm
{
    // Zeroed by Init before it is filled and again by Unwind, so outside a successful start the
    // slots are null. A slot also stays null when mscorlib lacks the class, so test a slot before
    // using it, as Init does.
    KovraCoreClasses g_CoreClasses;

    namespace
    {
        // The two directories are copied into strings, but argv is kept as the caller's pointer.
        // The array must therefore stay valid for as long as DataDirectory or Argv may be called.
        struct Configuration
        {
            std::string configDirectory;
            std::string dataDirectory;
            int32_t argc = 0;
            int32_t unhandledExceptionPolicy = 0;
            char** argv = nullptr;
            const char* frameworkVersion = "2.0";
            bool fallbackComputed = false;
            std::string fallbackDirectory;
        };

        // Made on first use and never deleted, so it can be used during static initialisation and
        // while static objects are being destroyed. Access to the members takes no lock.
        Configuration& Config()
        {
            static Configuration* config = new Configuration();
            return *config;
        }

        // Says where a class pointer lives inside KovraCoreClasses and under which name to look it
        // up. To add a core class, add the member, a table row and one to
        // Runtime::kCoreClassCount.
        struct CoreClassEntry
        {
            size_t offset;
            const char* namespaze;
            const char* name;
        };

#define KOVRA_CORE(member, ns, name) {offsetof(KovraCoreClasses, member), ns, name}
        // The explicit size makes surplus rows a compile error, but missing rows are silently
        // zero-filled. Such a row would have offset 0 and null names, so the loop in Init would
        // look up a null name and write to the start of the structure.
        const CoreClassEntry kCoreClassTable[Runtime::kCoreClassCount] = {
            KOVRA_CORE(objectClass, "System", "Object"),
            KOVRA_CORE(voidClass, "System", "Void"),
            KOVRA_CORE(booleanClass, "System", "Boolean"),
            KOVRA_CORE(byteClass, "System", "Byte"),
            KOVRA_CORE(sbyteClass, "System", "SByte"),
            KOVRA_CORE(int16Class, "System", "Int16"),
            KOVRA_CORE(uint16Class, "System", "UInt16"),
            KOVRA_CORE(int32Class, "System", "Int32"),
            KOVRA_CORE(uint32Class, "System", "UInt32"),
            KOVRA_CORE(uintptrClass, "System", "UIntPtr"),
            KOVRA_CORE(intptrClass, "System", "IntPtr"),
            KOVRA_CORE(int64Class, "System", "Int64"),
            KOVRA_CORE(uint64Class, "System", "UInt64"),
            KOVRA_CORE(singleClass, "System", "Single"),
            KOVRA_CORE(doubleClass, "System", "Double"),
            KOVRA_CORE(charClass, "System", "Char"),
            KOVRA_CORE(stringClass, "System", "String"),
            KOVRA_CORE(enumClass, "System", "Enum"),
            KOVRA_CORE(arrayClass, "System", "Array"),
            KOVRA_CORE(delegateClass, "System", "Delegate"),
            KOVRA_CORE(multicastDelegateClass, "System", "MulticastDelegate"),
            KOVRA_CORE(asyncResultClass, "System.Runtime.Remoting.Messaging", "AsyncResult"),
            KOVRA_CORE(monoAsyncCallClass, "System", "MonoAsyncCall"),
            KOVRA_CORE(manualResetEventClass, "System.Threading", "ManualResetEvent"),
            KOVRA_CORE(typeClass, "System", "Type"),
            KOVRA_CORE(monoTypeClass, "System", "MonoType"),
            KOVRA_CORE(threadClass, "System.Threading", "Thread"),
            KOVRA_CORE(appDomainClass, "System", "AppDomain"),
            KOVRA_CORE(appDomainSetupClass, "System", "AppDomainSetup"),
            KOVRA_CORE(fieldInfoClass, "System.Reflection", "FieldInfo"),
            KOVRA_CORE(methodInfoClass, "System.Reflection", "MethodInfo"),
            KOVRA_CORE(propertyInfoClass, "System.Reflection", "PropertyInfo"),
            KOVRA_CORE(eventInfoClass, "System.Reflection", "EventInfo"),
            KOVRA_CORE(monoEventInfoClass, "System.Reflection", "MonoEventInfo"),
            KOVRA_CORE(stringBuilderClass, "System.Text", "StringBuilder"),
            KOVRA_CORE(stackFrameClass, "System.Diagnostics", "StackFrame"),
            KOVRA_CORE(stackTraceClass, "System.Diagnostics", "StackTrace"),
            KOVRA_CORE(typedReferenceClass, "System", "TypedReference"),
            KOVRA_CORE(genericIListClass, "System.Collections.Generic", "IList`1"),
            KOVRA_CORE(genericICollectionClass, "System.Collections.Generic", "ICollection`1"),
            KOVRA_CORE(genericIEnumerableClass, "System.Collections.Generic", "IEnumerable`1"),
            KOVRA_CORE(nullableClass, "System", "Nullable`1"),
            KOVRA_CORE(versionClass, "System", "Version"),
            KOVRA_CORE(cultureInfoClass, "System.Globalization", "CultureInfo"),
            KOVRA_CORE(assemblyClass, "System.Reflection", "Assembly"),
            KOVRA_CORE(assemblyNameClass, "System.Reflection", "AssemblyName"),
            KOVRA_CORE(enumInfoClass, "System", "MonoEnumInfo"),
            KOVRA_CORE(monoFieldClass, "System.Reflection", "MonoField"),
            KOVRA_CORE(monoMethodClass, "System.Reflection", "MonoMethod"),
            KOVRA_CORE(monoMethodInfoClass, "System.Reflection", "MonoMethodInfo"),
            KOVRA_CORE(monoPropertyInfoClass, "System.Reflection", "MonoPropertyInfo"),
            KOVRA_CORE(parameterInfoClass, "System.Reflection", "ParameterInfo"),
            KOVRA_CORE(moduleClass, "System.Reflection", "Module"),
            KOVRA_CORE(unmanagedMarshalClass, "System.Reflection.Emit", "UnmanagedMarshal"),
            KOVRA_CORE(pointerClass, "System.Reflection", "Pointer"),
            KOVRA_CORE(exceptionClass, "System", "Exception"),
            KOVRA_CORE(systemExceptionClass, "System", "SystemException"),
            KOVRA_CORE(argumentExceptionClass, "System", "ArgumentException"),
            KOVRA_CORE(marshalByRefObjectClass, "System", "MarshalByRefObject"),
            KOVRA_CORE(waitHandleClass, "System.Threading", "WaitHandle"),
            KOVRA_CORE(safeHandleClass, "System.Runtime.InteropServices", "SafeHandle"),
            KOVRA_CORE(sortKeyClass, "System.Globalization", "SortKey"),
            KOVRA_CORE(customAttributeDataClass, "System.Reflection", "CustomAttributeData"),
        };
#undef KOVRA_CORE

        // Returns a reference, so Init can assign through it and CoreClassesFound can read through
        // it. Each offset in the table must belong to a KovraClass* member, because the cast
        // checks nothing.
        KovraClass*& CoreClassSlot(const CoreClassEntry& entry)
        {
            return *reinterpret_cast<KovraClass**>(reinterpret_cast<uint8_t*>(&g_CoreClasses) + entry.offset);
        }

        // Called by the collector through the runFinalizer hook. Only managed exceptions, which
        // arrive as KovraExceptionWrapper, are swallowed; any other C++ exception passes through
        // to the collector.
        void RunFinalizer(void* object)
        {
            auto* managed = static_cast<KovraObject*>(object);
            const KovraMethodInfo* finalizer = Class::GetFinalizer(managed->klass);
            // A class with no finalizer, or one whose finalizer has no compiled body or invoker,
            // is skipped without error.
            if (!finalizer || !finalizer->methodPointer || !finalizer->invoker) return;
            try
            {
                finalizer->invoker(finalizer, managed, nullptr);
            }
            catch (const KovraExceptionWrapper&)
            {
                // A finalizer's exception is dropped.
            }
        }

        // Starts from the hooks already set and replaces only the ones named here, so others keep
        // their values. Init runs this before it initialises the collector, so the callbacks are
        // in place by then.
        void InstallHooks()
        {
            gc::RuntimeHooks hooks = gc::GetRuntimeHooks();
            hooks.raiseArgumentNull = [](const char* parameter) { Exception::Raise(Exception::GetArgumentNullException(parameter)); };
            hooks.runFinalizer = RunFinalizer;
            // A thread attached by the collector joins the root domain. The managed thread object
            // comes back as an opaque pointer, which the collector later hands to detachThread.
            hooks.attachThread = []() -> void* { return Thread::Attach(Domain::Root()); };
            hooks.detachThread = [](void* thread) { Thread::Detach(static_cast<KovraObject*>(thread)); };
            hooks.gcEvent = [](int eventCode) { Profiler::GCEvent(eventCode); };
            hooks.heapResize = [](size_t size) { Profiler::GCHeapResize(size); };
            gc::SetRuntimeHooks(hooks);
            utils::SetBlobStringFactory([](const char* bytes, uint32_t count) -> void* { return String::NewFromUtf8(bytes, count); });
        }

        // The first pointer-sized field AppDomain declares holds the domain record.
        void LinkDomainObject(KovraObject* appDomain, KovraDomainRecord* domain)
        {
            KovraClass* klass = appDomain->klass;
            Class::SetupFields(klass);
            for (uint16_t i = 0; i < klass->fieldCount; ++i)
            {
                const KovraFieldInfo& f = klass->fields[i];
                if (f.type->Attributes() & 0x10) continue;
                // Copies the pointer itself, not the record it points to. The offset counts from
                // the start of the object, header included. If no field qualifies, the loop ends
                // and the object is left unlinked.
                std::memcpy(reinterpret_cast<uint8_t*>(appDomain) + f.offset, &domain, sizeof domain);
                return;
            }
        }

        // Everything start-up built before a fault is given back.
        void Unwind()
        {
            // The class table is cleared before the pools go, so no slot is left pointing at a
            // released class. CoreClassesFound gives 0 afterwards.
            Assembly::ForgetAll();
            Class::ReleaseCaches();
            MetadataCache::Release();
            g_CoreClasses = {};
            MetadataMemory::ReleasePools();
        }

        // A stored directory wins, then the executable's location, then argv[0]. With nothing
        // stored and the executable /opt/app/run, the result is /opt/app/Data. The argv[0]
        // fallback is the bare parent directory, with no Data added, and it stays empty while no
        // arguments are stored.
        std::string DataDirectoryFrom(const std::string& stored, const std::string& executable)
        {
            if (!stored.empty()) return stored;
            if (!executable.empty()) return utils::PathJoin(utils::PathParent(executable), "Data");
            Configuration& c = Config();
            if (!c.fallbackComputed && c.argc >= 1)
            {
                c.fallbackDirectory = utils::PathParent(c.argv[0] ? c.argv[0] : "");
                c.fallbackComputed = true;
            }
            return c.fallbackDirectory;
        }
    }

    namespace Runtime
    {
        // Null is stored as an empty string, which the getters treat as not set.
        void StoreConfigDirectory(const char* path) { Config().configDirectory = path ? path : ""; }
        void StoreDataDirectory(const char* path) { Config().dataDirectory = path ? path : ""; }

        // New arguments give a new fallback directory, computed once from them.
        void StoreArguments(char** argv, int32_t argc)
        {
            Config().argv = argv;
            Config().argc = argc;
            Config().fallbackComputed = false;
            Config().fallbackDirectory.clear();
        }

        void StoreUnhandledExceptionPolicy(int32_t policy) { Config().unhandledExceptionPolicy = policy; }
        int32_t UnhandledExceptionPolicy() { return Config().unhandledExceptionPolicy; }

        std::string DataDirectory() { return DataDirectoryFrom(Config().dataDirectory, os::Path::GetExecutablePath()); }

        // Applies the same rule to given inputs. With both empty it still falls back to the stored
        // arguments, so the result is not decided by the parameters alone.
        std::string DataDirectoryFor(const std::string& stored, const std::string& executable) { return DataDirectoryFrom(stored, executable); }

        // Without a stored directory this is etc under the data directory, so it follows later
        // changes to that one.
        std::string ConfigDirectory()
        {
            const std::string& stored = Config().configDirectory;
            return stored.empty() ? utils::PathJoin(DataDirectory(), "etc") : stored;
        }

        std::string MetadataDirectory() { return utils::PathJoin(DataDirectory(), "Metadata"); }
        const char* FrameworkVersionDirectory() { return Config().frameworkVersion; }
        int32_t Argc() { return Config().argc; }
        char** Argv() { return Config().argv; }

        // With the configuration directory /cfg and version 2.0 this gives
        // /cfg/mono/2.0/machine.config. The result is a managed string, so the runtime must be
        // started.
        KovraString* MachineConfigPath()
        {
            std::string path = ConfigDirectory() + "/mono/" + FrameworkVersionDirectory() + "/machine.config";
            return String::NewFromUtf8(path.data(), uint32_t(path.size()));
        }

        namespace
        {
            uint32_t g_StartCount;
        }

        // Code that caches records can save this number and drop its cache when the number
        // differs. The acquire load pairs with the increment in Init.
        uint32_t StartCount() { return __atomic_load_n(&g_StartCount, __ATOMIC_ACQUIRE); }

        // Each comparison adds 0 or 1. A result below kCoreClassCount means some classes were not
        // found, which Init does not treat as a failure.
        int CoreClassesFound()
        {
            int found = 0;
            for (const CoreClassEntry& entry : kCoreClassTable) found += CoreClassSlot(entry) != nullptr;
            return found;
        }

        // Returns false, with the reason on stderr, when the metadata cannot be opened or
        // mscorlib.dll is not in it. The second parameter is ignored. The start count goes up once
        // the metadata is open, so a start that fails later at mscorlib.dll still counts.
        bool Init(const char* domainName, const char*)
        {
            // Reflection objects of an earlier start name records that are gone.
            Reflection::ReleaseCaches();
            MetadataMemory::CreatePools();
            Config().frameworkVersion = "2.0";
            os::Thread::GetCurrentThread();
            utils::StartupCallbackSet::RunAll();
            std::string fault;
            if (!MetadataCache::Open(fault))
            {
                std::fprintf(stderr, "kovra: %s\n", fault.c_str());
                std::fflush(stderr);
                Unwind();
                return false;
            }
            // Caches of the previous start's records are stale from here on.
            __atomic_add_fetch(&g_StartCount, 1, __ATOMIC_ACQ_REL);
            InstallHooks();
            gc::GarbageCollector::Initialize();
            Thread::CreateThreadList();
            // Reflection objects are cached by the reflection layer as they are made.

            g_CoreClasses = {};
            const KovraAssemblyDefinition* corlib = Assembly::Load("mscorlib.dll");
            if (!corlib)
            {
                std::fprintf(stderr, "kovra: %s/%s: no assembly mscorlib.dll\n", MetadataDirectory().c_str(), MetadataCache::kFileName);
                std::fflush(stderr);
                Unwind();
                return false;
            }
            // Set after the structure was cleared and before the loop, which searches this image
            // for every class.
            g_CoreClasses.corlib = Assembly::GetImage(corlib);
            for (const CoreClassEntry& entry : kCoreClassTable)
                CoreClassSlot(entry) = Class::FindByName(g_CoreClasses.corlib, entry.namespaze, entry.name);
            // The other table classes are only looked up here; String is also initialised, before
            // the domain is set up.
            if (g_CoreClasses.stringClass) Class::Init(g_CoreClasses.stringClass);

            KovraDomainRecord* domain = Domain::Root();
            // The starting thread is attached before the first managed objects are allocated
            // below, and after the thread list has been created.
            Thread::Attach(domain);
            if (g_CoreClasses.appDomainSetupClass) domain->setup = Object::AllocateForClass(g_CoreClasses.appDomainSetupClass);
            if (g_CoreClasses.appDomainClass)
            {
                // The link goes both ways: the record points to the AppDomain object and the
                // object's field points back to the record. Without an AppDomain class both steps
                // are skipped.
                domain->domain = Object::AllocateForClass(g_CoreClasses.appDomainClass);
                LinkDomainObject(domain->domain, domain);
            }
            domain->domainId = 1;
            Domain::SetFriendlyName(domain, domainName);

            // Comes after the root domain and core classes are ready, since the attachThread and
            // runFinalizer hooks depend on them.
            gc::GarbageCollector::InitializeFinalizer();
            MetadataCache::PrepareLiteralAndGenericMethodTables();
            ThreadPool::ConfigureLimits(os::Environment::GetProcessorCount());
            os::Environment::SetEnvironmentVariable("MONO_REFLECTION_SERIALIZER", "yes");
            // Must come before the next call, which reads the defaultContext of the domain.
            Domain::MakeDefaultContext(domain);
            Domain::AssignThreadContext(domain->defaultContext);
            return true;
        }

        // The order matters: the pool and the threads stop before the native libraries they may be
        // calling are closed, and the resolved cells are forgotten straight after. Reflection
        // objects and stack-trace methods refer to metadata records, so their caches go before
        // Unwind releases those records.
        void Terminate()
        {
            ThreadPool::Shutdown();
            Thread::AbortAllThreads();
            os::LibraryLoader::CloseAll();
            PlatformInvoke::ForgetResolvedCells();
            gc::GarbageCollector::UninitializeFinalizers();
            Thread::FreeThreadList();
            gc::GCHandle::ReleaseTables();
            ResourceCache::Clear();
            Domain::Release();
            Reflection::ReleaseCaches();
            StackTrace::ReleaseMethods();
            gc::GarbageCollector::ForgetTypedObjects();
            Unwind();
        }
    }
}
