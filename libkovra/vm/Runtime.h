#pragma once
// Runtime start-up and shutdown, the host's configuration, the directories derived from it, and
// the table of core classes every other part of the runtime uses directly.
#include <cstdint>
#include <mutex>
#include <string>

#include "libkovra/metadata/Records.h"

struct KovraImageRecord;

// The core library's image and the 63 classes of it the runtime reaches directly, in the order
// start-up fills them. A class the core library lacks stays null.
struct KovraCoreClasses
{
    const KovraImageRecord* corlib;
    KovraClass* objectClass;
    KovraClass* voidClass;
    KovraClass* booleanClass;
    KovraClass* byteClass;
    KovraClass* sbyteClass;
    KovraClass* int16Class;
    KovraClass* uint16Class;
    KovraClass* int32Class;
    KovraClass* uint32Class;
    KovraClass* uintptrClass;
    KovraClass* intptrClass;
    KovraClass* int64Class;
    KovraClass* uint64Class;
    KovraClass* singleClass;
    KovraClass* doubleClass;
    KovraClass* charClass;
    KovraClass* stringClass;
    KovraClass* enumClass;
    KovraClass* arrayClass;
    KovraClass* delegateClass;
    KovraClass* multicastDelegateClass;
    KovraClass* asyncResultClass;
    KovraClass* monoAsyncCallClass;
    KovraClass* manualResetEventClass;
    KovraClass* typeClass;
    KovraClass* monoTypeClass;
    KovraClass* threadClass;
    KovraClass* appDomainClass;
    KovraClass* appDomainSetupClass;
    KovraClass* fieldInfoClass;
    KovraClass* methodInfoClass;
    KovraClass* propertyInfoClass;
    KovraClass* eventInfoClass;
    KovraClass* monoEventInfoClass;
    KovraClass* stringBuilderClass;
    KovraClass* stackFrameClass;
    KovraClass* stackTraceClass;
    KovraClass* typedReferenceClass;
    KovraClass* genericIListClass;
    KovraClass* genericICollectionClass;
    KovraClass* genericIEnumerableClass;
    KovraClass* nullableClass;
    KovraClass* versionClass;
    KovraClass* cultureInfoClass;
    KovraClass* assemblyClass;
    KovraClass* assemblyNameClass;
    KovraClass* enumInfoClass;
    KovraClass* monoFieldClass;
    KovraClass* monoMethodClass;
    KovraClass* monoMethodInfoClass;
    KovraClass* monoPropertyInfoClass;
    KovraClass* parameterInfoClass;
    KovraClass* moduleClass;
    KovraClass* unmanagedMarshalClass;
    KovraClass* pointerClass;
    KovraClass* exceptionClass;
    KovraClass* systemExceptionClass;
    KovraClass* argumentExceptionClass;
    KovraClass* marshalByRefObjectClass;
    KovraClass* waitHandleClass;
    KovraClass* safeHandleClass;
    KovraClass* sortKeyClass;
    KovraClass* customAttributeDataClass;
};

namespace kovra::vm
{
    extern KovraCoreClasses g_CoreClasses;
}

namespace kovra::vm::Runtime
{
    constexpr int kCoreClassCount = 63;
    constexpr const char* kRootDomainName = "KOVRA Root Domain";

    // Configuration, written by the host before start-up.
    void StoreConfigDirectory(const char* path);
    void StoreDataDirectory(const char* path);
    void StoreArguments(char** argv, int32_t argc);
    // The host's unhandled-exception policy: kept, not acted on.
    void StoreUnhandledExceptionPolicy(int32_t policy);
    int32_t UnhandledExceptionPolicy();

    // Start-up: false, after printing one line that names the file and the fault, when the metadata
    // file is missing or damaged or does not belong to the registered code.
    bool Init(const char* domainName, const char* frameworkVersion = "v2.0.50727");
    void Terminate();

    std::string ConfigDirectory();
    // The stored data directory; else the executable's directory joined with "Data"; else, without
    // an executable path, the directory of the first argument.
    std::string DataDirectory();
    std::string DataDirectoryFor(const std::string& stored, const std::string& executablePath);
    std::string MetadataDirectory();
    const char* FrameworkVersionDirectory();
    int32_t Argc();
    char** Argv();
    // The managed string configuration directory + "/mono/" + framework version + "/machine.config".
    KovraString* MachineConfigPath();

    // Core classes found at start-up (null entries not counted).
    int CoreClassesFound();

    // Counts start-ups in this process. The runtime may be stopped and started again, and the
    // records of one start (and their addresses) do not outlive it: a cache of them compares this.
    uint32_t StartCount();
}

namespace kovra::vm
{
    // A value worked out from the records of the current start, worked out again after each start.
    template <typename T>
    class PerStartValue
    {
    public:
        template <typename Compute>
        const T& Get(Compute compute)
        {
            const uint32_t start = Runtime::StartCount();
            if (__atomic_load_n(&m_Start, __ATOMIC_ACQUIRE) != start)
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (__atomic_load_n(&m_Start, __ATOMIC_RELAXED) != start)
                {
                    m_Value = compute();
                    __atomic_store_n(&m_Start, start, __ATOMIC_RELEASE);
                }
            }
            return m_Value;
        }

    private:
        T m_Value{};
        uint32_t m_Start = ~0u;
        std::mutex m_Mutex;
    };
}
