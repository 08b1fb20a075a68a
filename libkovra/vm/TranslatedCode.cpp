// The runtime's side of the entry points translated code calls (libkovra/vm/TranslatedCode.h).
#include "libkovra/vm/TranslatedCode.h"

#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/InternalCalls.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/Thread.h"
#include "libkovra/vm/ThreadPool.h"
#include "libkovra/vm/Type.h"
#include "libkovra/vm/TypeName.h"
#include "libkovra/utils/StringUtils.h"

#include <cstring>

namespace kovra::vm::translated
{
    void RaiseNullReference() { Exception::RaiseNullReferenceException(); }
    void RaiseIndexOutOfRange() { Exception::Raise(Exception::GetIndexOutOfRangeException()); }

    void RaiseInvalidCast(KovraClass* from, KovraClass* to)
    {
        Exception::Raise(Exception::GetInvalidCastException(Exception::FormatInvalidCastMessage(from, to).c_str()));
    }

    void RaiseArrayTypeMismatch() { Exception::Raise(Exception::GetArrayTypeMismatchException()); }
    void RaiseOverflow() { Exception::Raise(Exception::GetOverflowException(Array::kOverflowMessage)); }
    void RaiseDivideByZero() { Exception::Raise(Exception::GetDivideByZeroException()); }
    void Raise(KovraObject* exception) { Exception::Raise(exception); }

    KovraClass** g_ClassesByUsage = nullptr;
    KovraClass* ClassOfUncached(int32_t typeIndex) { return MetadataCache::GetClassFromTypeIndex(typeIndex); }
    const KovraMethodInfo** g_MethodsByUsage = nullptr;
    const KovraMethodInfo* MethodOfUncached(uint32_t methodUsage) { return MetadataCache::GetMethodFromIndex(methodUsage); }
    KovraString* Literal(int32_t literalIndex) { return MetadataCache::GetStringLiteralFromIndex(literalIndex); }
    KovraObject* IsInstance(KovraObject* object, KovraClass* klass) { return Object::IsInst(object, klass); }

    bool IsStorable(KovraArray* array, KovraObject* value) { return Class::IsAssignableFrom(array->klass->elementClass, value->klass); }

    KovraObject* NewObject(int32_t typeIndex) { return Object::New(ClassOf(typeIndex)); }
    KovraObject* NewObjectOfClass(KovraClass* klass) { return Object::New(klass); }
    KovraArray* NewArray(KovraClass* elementClass, int32_t length) { return Array::New(elementClass, length); }
    KovraString* NewString(const char* utf8) { return String::New(utf8); }
    KovraString* NewStringUtf16(const char16_t* units, int32_t count) { return units ? String::NewUtf16(units, count) : nullptr; }
    KovraObject* Box(KovraClass* klass, const void* value) { return Object::Box(klass, value); }

    void* Unbox(KovraObject* object, KovraClass* klass)
    {
        if (!object) RaiseNullReference();
        // An enumeration unboxes as its underlying type and back.
        if (object->klass != klass && object->klass->castClass != klass->castClass) RaiseInvalidCast(object->klass, klass);
        return Object::Unbox(object);
    }

    KovraObject* BoxReturn(const KovraMethodInfo* method, const void* value) { return Object::Box(Class::FromType(method->returnType), value); }

    void RunStaticConstructor(KovraClass* klass) { Runtime::RunStaticConstructor(klass); }
    bool StaticConstructorPending(KovraClass* klass) { return Runtime::StaticConstructorPending(klass); }
    // A class shared code reads at run time (a generic instance nobody listed) may not be set up yet.
    void* StaticFieldData(KovraClass* klass)
    {
        if (!Class::IsInitialized(klass)) Class::Init(klass);
        return klass->staticFields;
    }

    KovraObject* BeginInvoke(KovraObject* delegate, void** arguments, KovraObject* callback, KovraObject* state)
    {
        return ThreadPool::Queue(NullCheck(delegate), arguments, callback, state);
    }

    KovraObject* EndInvoke(KovraObject* asyncResult, void** byRefs) { return ThreadPool::Wait(NullCheck(asyncResult), byRefs); }

    void* ThreadStaticFieldData(KovraClass* klass)
    {
        // Initialising the class registers its block; the slot is fixed from then on.
        if (klass->threadStaticOffset < 0) Class::Init(klass);
        return klass->threadStaticOffset < 0 ? nullptr : Thread::GetThreadStaticData(klass->threadStaticOffset);
    }

    const KovraMethodInfo* VirtualMethod(KovraObject* object, uint16_t slot) { return Runtime::GetVirtualInvokeData(slot, object).method; }

    const KovraMethodInfo* GenericVirtualMethod(KovraObject* object, const KovraMethodInfo* method)
    {
        const KovraMethodInfo* target = Object::GetVirtualMethod(object, method);
        Runtime::RaiseIfMethodHasNoCode(target);
        return target;
    }

    const KovraMethodInfo* InterfaceMethod(KovraObject* object, KovraClass* interfaceClass, uint16_t slot)
    {
        const KovraMethodInfo* method = Runtime::GetInterfaceInvokeData(slot, interfaceClass, object).method;
        // an array's interface method whose element type has no instance of the shared code
        if (!method->methodPointer) Runtime::RaiseIfMethodHasNoCode(method);
        return method;
    }

    void* ResolveInternalCall(const char* name)
    {
        if (void* function = InternalCalls::Resolve(name)) return function;
        Exception::Raise(Exception::GetMissingMethodException(name));
    }

    DelegateCall BoundCall(KovraObject* delegate)
    {
        const Delegate::Fields& f = Delegate::FieldOffsets();
        auto read = [&](int32_t offset) {
            void* value = nullptr;
            if (offset > 0) std::memcpy(&value, reinterpret_cast<uint8_t*>(NullCheck(delegate)) + offset, sizeof value);
            return value;
        };
        DelegateCall call{reinterpret_cast<KovraMethodPointer>(read(f.methodCode)), read(f.target),
                          static_cast<const KovraMethodInfo*>(read(f.method)), static_cast<KovraObject*>(read(f.earlier))};
        if (!call.code) RaiseNullReference();
        // A method of a value type bound to a boxed value takes the value's address.
        if (call.target && call.method && call.method->declaringClass && Class::IsValueType(call.method->declaringClass))
            call.target = static_cast<KovraObject*>(call.target) + 1;
        return call;
    }

    KovraObject* NewDelegate(int32_t delegateType, KovraObject* target, uint32_t methodUsage)
    {
        KovraObject* bound = NewObject(delegateType);
        const KovraMethodInfo* method = MethodOf(methodUsage);
        Type::ConstructDelegate(bound, target, method->methodPointer, method);
        return bound;
    }

    // Fixed collector memory: the attribute objects stay alive while their cache record holds them.
    KovraObject** NewAttributeArray(int32_t count)
    {
        return static_cast<KovraObject**>(gc::AllocateFixed(sizeof(KovraObject*) * size_t(count > 0 ? count : 1), 0));
    }

    KovraObject* TypeObject(int32_t typeIndex) { return MetadataCache::GetTypeObjectFromIndex(typeIndex); }
    KovraString* QualifyTypeName(KovraString* typeName, KovraString* assemblyName)
    {
        if (!assemblyName) return typeName;
        const std::string assembly = utils::ConvertUtf16ToUtf8(assemblyName->chars);
        return Type::QualifyWithAssembly(typeName, assembly.c_str());
    }
}
