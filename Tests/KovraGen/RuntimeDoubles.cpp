// Stand-ins for the runtime entry points that translated code and the registration call, so the
// generated code of the runtime's test set can be linked and run without the runtime.
#include "Tests/KovraGen/RuntimeDoubles.h"
#include "libkovra/utils/Memory.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/TranslatedCode.h"
#include "libkovra/vm/InternalCalls.h"
#include "libkovra/vm/PlatformInvoke.h"

#include <cstdlib>
#include <cstring>

namespace kovragen_tests
{
    Doubles g_Doubles;
    constinit StartupCallbacks g_Startup{};
}
using kovragen_tests::g_Startup;
using kovragen_tests::g_Doubles;
using kovragen_tests::Raised;

namespace kovra::utils
{
    const void* StartupCallbackSet::Register(const void* registration, Callback callback)
    {
        if (g_Startup.count < 8)
        {
            g_Startup.registrations[g_Startup.count] = registration;
            g_Startup.callbacks[g_Startup.count++] = callback;
        }
        return registration;
    }
}

namespace kovra::gc
{
    // The test set's Ticker.Rethrow collects between catching and rethrowing.
    void GarbageCollector::Collect() {}
}

namespace kovra::vm::MetadataCache
{
    void AcceptRegistration(const KovraCodeTables* code, const KovraMetadataTables* metadata)
    {
        g_Doubles.code = code;
        g_Doubles.metadata = metadata;
    }
}

namespace kovra::vm::translated
{
    void RaiseNullReference() { throw Raised{"System.NullReferenceException"}; }
    void RaiseIndexOutOfRange() { throw Raised{"System.IndexOutOfRangeException"}; }
    void RaiseInvalidCast(KovraClass*, KovraClass*) { throw Raised{"System.InvalidCastException"}; }
    void RaiseArrayTypeMismatch() { throw Raised{"System.ArrayTypeMismatchException"}; }
    void RaiseOverflow() { throw Raised{"System.OverflowException"}; }
    void RaiseDivideByZero() { throw Raised{"System.DivideByZeroException"}; }
    void Raise(KovraObject*) { throw Raised{"managed"}; }

    KovraClass** g_ClassesByUsage = nullptr;
    KovraClass* ClassOfUncached(int32_t typeIndex) { return reinterpret_cast<KovraClass*>(intptr_t(typeIndex) + 0x1000); }
    const KovraMethodInfo** g_MethodsByUsage = nullptr;
    const KovraMethodInfo* MethodOfUncached(uint32_t) { return nullptr; }
    KovraString* Literal(int32_t) { return nullptr; }
    KovraObject* IsInstance(KovraObject* object, KovraClass* klass) { return object->klass == klass ? object : nullptr; }
    bool IsStorable(KovraArray*, KovraObject* value) { return value->klass != g_Doubles.unstorableClass; }
    KovraObject* NewObject(int32_t) { return nullptr; }
    KovraObject* NewObjectOfClass(KovraClass*) { return nullptr; }
    KovraArray* NewArray(KovraClass*, int32_t) { return nullptr; }
    KovraString* NewString(const char*) { return nullptr; }
    KovraString* NewStringUtf16(const char16_t*, int32_t) { return nullptr; }
    KovraObject* Box(KovraClass*, const void*) { return nullptr; }
    void* Unbox(KovraObject* object, KovraClass*) { return reinterpret_cast<char*>(object) + sizeof(KovraObject); }
    KovraObject* BoxReturn(const KovraMethodInfo*, const void* value)
    {
        std::memcpy(&g_Doubles.boxedInt32, value, sizeof(int32_t));
        return nullptr;
    }
    void RunStaticConstructor(KovraClass*) { ++g_Doubles.staticConstructorRuns; }
    bool StaticConstructorPending(KovraClass*) { return g_Doubles.staticConstructorRuns == 0; }
    void* StaticFieldData(KovraClass*) { return g_Doubles.staticData; }
    const KovraMethodInfo* VirtualMethod(KovraObject*, uint16_t) { return nullptr; }
    const KovraMethodInfo* InterfaceMethod(KovraObject*, KovraClass*, uint16_t) { return nullptr; }
    const KovraMethodInfo* GenericVirtualMethod(KovraObject*, const KovraMethodInfo*) { return nullptr; }
    void* ResolveInternalCall(const char* name)
    {
        g_Doubles.resolvedNames.push_back(name);
        auto it = g_Doubles.internalCalls.find(name);
        if (it == g_Doubles.internalCalls.end()) throw Raised{"System.MissingMethodException"};
        return it->second;
    }
    // Delegates are not bound here: an Invoke call fails as a null delegate would.
    DelegateCall BoundCall(KovraObject*) { throw Raised{"System.NullReferenceException"}; }
    KovraObject* NewDelegate(int32_t, KovraObject*, uint32_t) { throw Raised{"System.NotSupportedException"}; }
    KovraObject* BeginInvoke(KovraObject*, void**, KovraObject*, KovraObject*) { throw Raised{"System.NotSupportedException"}; }
    KovraObject* EndInvoke(KovraObject*, void**) { throw Raised{"System.NotSupportedException"}; }
    void* ThreadStaticFieldData(KovraClass*) { return nullptr; }
    KovraObject** NewAttributeArray(int32_t) { return nullptr; }
    KovraObject* TypeObject(int32_t) { return nullptr; }
}

// Platform calls are not made without the runtime: resolving one fails as a missing library would.
namespace kovra::vm::PlatformInvoke
{
    void* Resolve(const EntryPointRequest&, void**) { throw kovragen_tests::Raised{"System.DllNotFoundException"}; }
    char* MarshalStringToUtf8(KovraString*) { return nullptr; }
    KovraString* MarshalUtf8ToString(const char*) { return nullptr; }
    void MarshalStringBuilderResult(KovraObject*, const char*) {}
    void MarshalStringArray(KovraArray* strings, char** native)
    {
        for (uint32_t i = 0; i <= strings->length; ++i) native[i] = nullptr;
    }
    void MarshalFreeArray(void** native, int32_t) { std::free(native); }
    void MarshalFree(void* native) { std::free(native); }
}

namespace kovra::vm::MarshalMemory
{
    void* Allocate(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
}
