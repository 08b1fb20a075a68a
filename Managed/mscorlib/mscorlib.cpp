// Hand-written translated code of the mscorlib core types. Constructors the runtime fills itself
// are empty; the other bodies read and write the fields of the layout contract or call their
// internal calls.
#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Methods.h"

#include <cstring>

#include "Managed/mscorlib/Collections.h"

using namespace kovra::vm::translated;

void System_Threading_Thread__ctor(System_Threading_Thread*, const KovraMethodInfo*)
{
}

void System_Threading_WaitHandle__ctor(System_Threading_WaitHandle*, const KovraMethodInfo*)
{
}

void System_Threading_WaitHandle_Dispose(System_Threading_WaitHandle*, const KovraMethodInfo*)
{
}

void System_Threading_EventWaitHandle__ctor(System_Threading_EventWaitHandle*, const KovraMethodInfo*)
{
}

void System_Threading_ManualResetEvent__ctor(System_Threading_ManualResetEvent* __this, bool initialState, const KovraMethodInfo*)
{
    bool created = false;
    __this->os_handle = kovra::icalls::mscorlib::System::Threading::NativeEventCalls::CreateEvent_internal(true, initialState, nullptr, &created);
}

void System_Runtime_Remoting_Messaging_AsyncResult__ctor(System_Runtime_Remoting_Messaging_AsyncResult*, const KovraMethodInfo*)
{
}

System_Object* System_Runtime_Remoting_Messaging_AsyncResult_get_AsyncState(System_Runtime_Remoting_Messaging_AsyncResult* __this, const KovraMethodInfo*)
{
    return __this->async_state;
}

// The pool sets the flag without the result's lock.
bool System_Runtime_Remoting_Messaging_AsyncResult_get_IsCompleted(System_Runtime_Remoting_Messaging_AsyncResult* __this, const KovraMethodInfo*)
{
    return __atomic_load_n(&__this->completed, __ATOMIC_ACQUIRE);
}

void System_Runtime_Remoting_Contexts_Context__ctor(System_Runtime_Remoting_Contexts_Context*, const KovraMethodInfo*)
{
}

void System_Runtime_InteropServices_SafeHandle__ctor(System_Runtime_InteropServices_SafeHandle*, intptr_t, bool, const KovraMethodInfo*)
{
}

void System_Runtime_InteropServices_SafeHandle_Dispose(System_Runtime_InteropServices_SafeHandle*, const KovraMethodInfo*)
{
}

void System_Text_StringBuilder__ctor_0(System_Text_StringBuilder*, const KovraMethodInfo*)
{
}

void System_Diagnostics_StackFrame__ctor_0(System_Diagnostics_StackFrame*, const KovraMethodInfo*)
{
}

void System_Diagnostics_StackTrace__ctor_0(System_Diagnostics_StackTrace*, const KovraMethodInfo*)
{
}

void System_Globalization_CultureInfo__ctor(System_Globalization_CultureInfo*, int32_t, const KovraMethodInfo*)
{
}

void System_Globalization_SortKey__ctor(System_Globalization_SortKey*, const KovraMethodInfo*)
{
}

void System_Reflection_MemberInfo__ctor(System_Reflection_MemberInfo*, const KovraMethodInfo*)
{
}

void System_Reflection_MethodBase__ctor(System_Reflection_MethodBase*, const KovraMethodInfo*)
{
}

void System_Reflection_MethodInfo__ctor(System_Reflection_MethodInfo*, const KovraMethodInfo*)
{
}

void System_Reflection_ConstructorInfo__ctor(System_Reflection_ConstructorInfo*, const KovraMethodInfo*)
{
}

void System_Reflection_FieldInfo__ctor(System_Reflection_FieldInfo*, const KovraMethodInfo*)
{
}

void System_Reflection_PropertyInfo__ctor(System_Reflection_PropertyInfo*, const KovraMethodInfo*)
{
}

void System_Reflection_EventInfo__ctor(System_Reflection_EventInfo*, const KovraMethodInfo*)
{
}

void System_Reflection_MonoEventInfo__ctor(System_Reflection_MonoEventInfo*, const KovraMethodInfo*)
{
}

void System_Reflection_MonoField__ctor(System_Reflection_MonoField*, const KovraMethodInfo*)
{
}

void System_Reflection_MonoMethod__ctor(System_Reflection_MonoMethod*, const KovraMethodInfo*)
{
}

void System_Reflection_ParameterInfo__ctor(System_Reflection_ParameterInfo*, const KovraMethodInfo*)
{
}

void System_Reflection_Module__ctor(System_Reflection_Module*, const KovraMethodInfo*)
{
}

void System_Reflection_Assembly__ctor(System_Reflection_Assembly*, const KovraMethodInfo*)
{
}

void System_Reflection_AssemblyName__ctor(System_Reflection_AssemblyName*, const KovraMethodInfo*)
{
}

void System_Reflection_Pointer__ctor(System_Reflection_Pointer*, const KovraMethodInfo*)
{
}

void System_Reflection_CustomAttributeData__ctor_0(System_Reflection_CustomAttributeData*, const KovraMethodInfo*)
{
}

void System_Reflection_Emit_UnmanagedMarshal__ctor(System_Reflection_Emit_UnmanagedMarshal*, const KovraMethodInfo*)
{
}

void System_Object__ctor(System_Object*, const KovraMethodInfo*)
{
}

bool System_Object_Equals(System_Object* __this, System_Object* obj, const KovraMethodInfo*)
{
    return __this == obj;
}

// The identity hash: stable, since objects never move.
int32_t System_Object_GetHashCode(System_Object* __this, const KovraMethodInfo*)
{
    return System_Object_GetIdentityHash(__this, MethodOf(kovra::ids::kMethod_System_Object_GetIdentityHash));
}

// The full name of the object's type.
System_String* System_Object_ToString(System_Object* __this, const KovraMethodInfo*)
{
    System_Type* type = System_Object_GetTypeObject(__this, MethodOf(kovra::ids::kMethod_System_Object_GetTypeObject));
    return System_MonoType_FormatTypeName(As<System_MonoType>(type), true, false, MethodOf(kovra::ids::kMethod_System_MonoType_FormatTypeName));
}

void System_Object_Finalize(System_Object*, const KovraMethodInfo*)
{
}

void System_ValueType__ctor(System_ValueType*, const KovraMethodInfo*)
{
}

void System_Enum__ctor(System_Enum*, const KovraMethodInfo*)
{
}

// The name of the member whose value this is; a value no member has gives the number's text.
System_String* System_Enum_ToString(System_Enum* __this, const KovraMethodInfo*)
{
    System_Type* type = System_Object_GetTypeObject(NullCheck(__this), MethodOf(kovra::ids::kMethod_System_Object_GetTypeObject));
    System_MonoEnumInfo info{};
    System_Enum_ListNamesAndValues(type, &info, MethodOf(kovra::ids::kMethod_System_Enum_ListNamesAndValues));
    System_Object* value = System_Enum_GetBoxedValue(__this, MethodOf(kovra::ids::kMethod_System_Enum_GetBoxedValue));
    auto* values = reinterpret_cast<KovraArray*>(info.values);
    const uint32_t width = NullCheck(values)->klass->elementSize;
    const uint8_t* mine = reinterpret_cast<const uint8_t*>(reinterpret_cast<KovraObject*>(value) + 1);
    for (uint32_t i = 0; i < values->length; ++i)
        if (std::memcmp(values->elements + size_t(i) * width, mine, width) == 0) return LoadElement<System_String*>(info.names, i);
    using ToStringFunction = System_String* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<ToStringFunction>(reinterpret_cast<KovraObject*>(value), kovra::ids::kSlot_System_Object_ToString);
    return call.function(call.receiver, call.method);
}

int32_t System_String_get_Length(System_String* __this, const KovraMethodInfo*)
{
    return __this->length;
}

// Ordinal: the same units in the same order.
bool System_String_Equals(System_String* __this, System_Object* obj, const KovraMethodInfo*)
{
    if (reinterpret_cast<System_Object*>(__this) == obj) return true;
    if (!obj || obj->klass != __this->klass) return false;
    auto* other = reinterpret_cast<System_String*>(obj);
    return other->length == __this->length &&
           std::memcmp(&other->start_char, &__this->start_char, sizeof(char16_t) * size_t(__this->length)) == 0;
}

int32_t System_String_GetHashCode(System_String* __this, const KovraMethodInfo*)
{
    // The runtime's string hash: h = h * 31 + unit from 0.
    const char16_t* units = &__this->start_char;
    uint32_t hash = 0;
    for (int32_t i = 0; i < __this->length; ++i) hash = hash * 31u + units[i];
    return int32_t(hash);
}

bool System_String_op_Equality(System_String* a, System_String* b, const KovraMethodInfo*)
{
    if (a == b) return true;
    if (!a || !b) return false;
    return System_String_Equals(a, reinterpret_cast<System_Object*>(b), MethodOf(kovra::ids::kMethod_System_String_Equals));
}

bool System_String_op_Inequality(System_String* a, System_String* b, const KovraMethodInfo*)
{
    return !System_String_op_Equality(a, b, MethodOf(kovra::ids::kMethod_System_String_op_Equality));
}

bool System_String_IsNullOrEmpty(System_String* value, const KovraMethodInfo*)
{
    return !value || value->length == 0;
}

void System_Array__ctor(System_Array*, const KovraMethodInfo*)
{
}

int32_t System_Array_get_Length(System_Array* __this, const KovraMethodInfo*)
{
    return int32_t(reinterpret_cast<KovraArray*>(__this)->length);
}

void System_Delegate__ctor(System_Delegate*, System_Object*, System_String*, const KovraMethodInfo*)
{
}

namespace
{
    // A delegate's invocation list, earliest first: the delegates combined before it, then itself.
    KovraArray* InvocationListOf(System_Delegate* last)
    {
        int32_t count = 0;
        for (auto* d = As<System_MulticastDelegate>(last); d; d = d->prev) ++count;
        KovraArray* list = NewArray(ClassOf(kovra::ids::kType_System_MulticastDelegate), count);
        int32_t i = count;
        for (auto* d = As<System_MulticastDelegate>(last); d; d = d->prev) StoreReference(list, --i, d);
        return list;
    }

    System_MulticastDelegate** Entries(KovraArray* list)
    {
        return reinterpret_cast<System_MulticastDelegate**>(list->elements);
    }

    // One entry of a list equals another when it calls the same method on the same target.
    bool SameEntry(const System_MulticastDelegate* a, const System_MulticastDelegate* b)
    {
        return a->klass == b->klass && a->m_target == b->m_target && a->method == b->method && a->method_ptr == b->method_ptr;
    }

    // Copies of the entries, each linked to the one before it and the first to `before`; the last.
    // Every entry stays reachable from a caller's delegate while the copies are made.
    System_MulticastDelegate* AppendCopies(System_MulticastDelegate* before, const System_MulticastDelegate* const* first,
                                           const System_MulticastDelegate* const* end)
    {
        for (; first != end; ++first)
        {
            auto* copy = As<System_MulticastDelegate>(
                System_Object_CopyShallow(const_cast<System_MulticastDelegate*>(*first), MethodOf(kovra::ids::kMethod_System_Object_CopyShallow)));
            copy->prev = before;
            copy->kpm_next = nullptr;
            before = copy;
        }
        return before;
    }

    void RequireSameType(const System_Delegate* a, const System_Delegate* b)
    {
        if (a->klass != b->klass) kovra::mscorlib::RaiseArgument(kovra::mscorlib::kNoText, kovra::ids::kLiteral_DelegatesSameType);
    }
}

System_Delegate* System_Delegate_Combine(System_Delegate* a, System_Delegate* b, const KovraMethodInfo*)
{
    if (!a) return b;
    if (!b) return a;
    RequireSameType(a, b);
    KovraArray* appended = InvocationListOf(b);
    return AppendCopies(As<System_MulticastDelegate>(a), Entries(appended), Entries(appended) + appended->length);
}

System_Delegate* System_Delegate_Remove(System_Delegate* source, System_Delegate* value, const KovraMethodInfo*)
{
    if (!source) return nullptr;
    if (!value) return source;
    RequireSameType(source, value);
    KovraArray* listed = InvocationListOf(source);
    KovraArray* removedListed = InvocationListOf(value);
    System_MulticastDelegate** list = Entries(listed);
    System_MulticastDelegate** removed = Entries(removedListed);
    const size_t n = listed->length, m = removedListed->length;
    for (size_t j = n >= m ? n - m + 1 : 0; j-- > 0;)
    {
        bool match = true;
        for (size_t k = 0; k < m && match; ++k) match = SameEntry(list[j + k], removed[k]);
        if (!match) continue;
        System_MulticastDelegate* before = j ? list[j - 1] : nullptr;
        // The entries after the run are copied onto the ones before it, which are kept as they are.
        return AppendCopies(before, list + j + m, list + n);
    }
    return source;
}

KovraArray* System_Delegate_GetInvocationList(System_Delegate* __this, const KovraMethodInfo*)
{
    KovraArray* listed = InvocationListOf(NullCheck(__this));
    System_MulticastDelegate** list = Entries(listed);
    KovraArray* entries = NewArray(ClassOf(kovra::ids::kType_System_Delegate), int32_t(listed->length));
    for (uint32_t i = 0; i < listed->length; ++i)
    {
        System_MulticastDelegate* entry = list[i];
        if (entry->prev) entry = AppendCopies(nullptr, &list[i], &list[i] + 1);
        StoreReference(entries, int64_t(i), entry);
    }
    return entries;
}

bool System_Delegate_Equals(System_Delegate* __this, System_Object* obj, const KovraMethodInfo*)
{
    if (!obj || obj->klass != __this->klass) return false;
    KovraArray* mine = InvocationListOf(__this);
    KovraArray* theirs = InvocationListOf(As<System_Delegate>(obj));
    if (mine->length != theirs->length) return false;
    for (uint32_t i = 0; i < mine->length; ++i)
        if (!SameEntry(Entries(mine)[i], Entries(theirs)[i])) return false;
    return true;
}

int32_t System_Delegate_GetHashCode(System_Delegate* __this, const KovraMethodInfo*)
{
    const uint64_t code = uint64_t(__this->method_ptr);
    return int32_t(uint32_t(code >> 3) ^ uint32_t(code >> 35));
}

void System_MulticastDelegate__ctor(System_MulticastDelegate*, System_Object*, System_String*, const KovraMethodInfo*)
{
}

void System_DelegateData__ctor(System_DelegateData*, const KovraMethodInfo*)
{
}

void System_EventArgs__ctor(System_EventArgs*, const KovraMethodInfo*)
{
}

void System_UnhandledExceptionEventArgs__ctor(System_UnhandledExceptionEventArgs* __this, System_Object* exception, bool isTerminating,
                                              const KovraMethodInfo*)
{
    __this->exception = exception;
    __this->m_isTerminating = isTerminating;
}

System_Object* System_UnhandledExceptionEventArgs_get_ExceptionObject(System_UnhandledExceptionEventArgs* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->exception;
}

void System_Attribute__ctor(System_Attribute*, const KovraMethodInfo*)
{
}

void System_SerializableAttribute__ctor(System_SerializableAttribute*, const KovraMethodInfo*)
{
}

void System_ObsoleteAttribute__ctor_0(System_ObsoleteAttribute*, const KovraMethodInfo*)
{
}

void System_ObsoleteAttribute__ctor_String(System_ObsoleteAttribute* __this, System_String* message, const KovraMethodInfo*)
{
    __this->_message = message;
}

void System_ObsoleteAttribute__ctor_String_Boolean(System_ObsoleteAttribute* __this, System_String* message, bool error, const KovraMethodInfo*)
{
    __this->_message = message;
    __this->_error = error;
}

System_String* System_ObsoleteAttribute_get_Message(System_ObsoleteAttribute* __this, const KovraMethodInfo*)
{
    return kovra::vm::translated::NullCheck(__this)->_message;
}

bool System_ObsoleteAttribute_get_IsError(System_ObsoleteAttribute* __this, const KovraMethodInfo*)
{
    return kovra::vm::translated::NullCheck(__this)->_error;
}

void System_NonSerializedAttribute__ctor(System_NonSerializedAttribute*, const KovraMethodInfo*)
{
}

void System_ThreadStaticAttribute__ctor(System_ThreadStaticAttribute*, const KovraMethodInfo*)
{
}

void System_Runtime_InteropServices_DllImportAttribute__ctor(System_Runtime_InteropServices_DllImportAttribute* __this, System_String* dllName,
                                                             const KovraMethodInfo*)
{
    __this->_val = dllName;
}

void System_MarshalByRefObject__ctor(System_MarshalByRefObject*, const KovraMethodInfo*)
{
}

// A field-like event: the stored delegate replaced by one combined with (or without) the value,
// retried when another thread changed it meanwhile.
void System_AppDomain_add_UnhandledException(System_AppDomain* __this, System_UnhandledExceptionEventHandler* value, const KovraMethodInfo*)
{
    System_UnhandledExceptionEventHandler* seen = __atomic_load_n(&__this->UnhandledException, __ATOMIC_ACQUIRE);
    for (;;)
    {
        auto* next = reinterpret_cast<System_UnhandledExceptionEventHandler*>(System_Delegate_Combine(
            reinterpret_cast<System_Delegate*>(seen), reinterpret_cast<System_Delegate*>(value), MethodOf(kovra::ids::kMethod_System_Delegate_Combine)));
        if (__atomic_compare_exchange_n(&__this->UnhandledException, &seen, next, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return;
    }
}

void System_AppDomain_remove_UnhandledException(System_AppDomain* __this, System_UnhandledExceptionEventHandler* value, const KovraMethodInfo*)
{
    System_UnhandledExceptionEventHandler* seen = __atomic_load_n(&__this->UnhandledException, __ATOMIC_ACQUIRE);
    for (;;)
    {
        auto* next = reinterpret_cast<System_UnhandledExceptionEventHandler*>(System_Delegate_Remove(
            reinterpret_cast<System_Delegate*>(seen), reinterpret_cast<System_Delegate*>(value), MethodOf(kovra::ids::kMethod_System_Delegate_Remove)));
        if (__atomic_compare_exchange_n(&__this->UnhandledException, &seen, next, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return;
    }
}

void System_AppDomain_add_DomainUnload(System_AppDomain*, System_EventHandler*, const KovraMethodInfo*)
{
}

void System_AppDomain_remove_DomainUnload(System_AppDomain*, System_EventHandler*, const KovraMethodInfo*)
{
}

System_AppDomain* System_AppDomain_get_CurrentDomain(const KovraMethodInfo*)
{
    return System_AppDomain_GetCurrentDomainObject(MethodOf(kovra::ids::kMethod_System_AppDomain_GetCurrentDomainObject));
}

System_String* System_AppDomain_get_FriendlyName(System_AppDomain* __this, const KovraMethodInfo*)
{
    return System_AppDomain_GetDomainFriendlyName(NullCheck(__this), MethodOf(kovra::ids::kMethod_System_AppDomain_GetDomainFriendlyName));
}

void System_AppDomainSetup__ctor(System_AppDomainSetup*, const KovraMethodInfo*)
{
}

void System_Type__ctor(System_Type*, const KovraMethodInfo*)
{
}

void System_MonoType__ctor(System_MonoType*, const KovraMethodInfo*)
{
}

System_String* System_MonoType_get_Name(System_MonoType* __this, const KovraMethodInfo*)
{
    return System_MonoType_GetTypeName(NullCheck(__this), MethodOf(kovra::ids::kMethod_System_MonoType_GetTypeName));
}

void System_MonoTypeInfo__ctor(System_MonoTypeInfo*, const KovraMethodInfo*)
{
}

void System_MonoAsyncCall__ctor(System_MonoAsyncCall*, const KovraMethodInfo*)
{
}

void System_Version__ctor(System_Version* __this, int32_t major, int32_t minor, int32_t build, int32_t revision, const KovraMethodInfo*)
{
    __this->_Major = major;
    __this->_Minor = minor;
    __this->_Build = build;
    __this->_Revision = revision;
}

void System_Exception__ctor_0(System_Exception*, const KovraMethodInfo*)
{
}

void System_Exception__ctor_String(System_Exception* __this, System_String* message, const KovraMethodInfo*)
{
    __this->message = message;
}

void System_Exception__ctor_String_Exception(System_Exception* __this, System_String* message, System_Exception* innerException, const KovraMethodInfo*)
{
    __this->message = message;
    __this->inner_exception = innerException;
}

System_String* System_Exception_get_Message(System_Exception* __this, const KovraMethodInfo*)
{
    return __this->message;
}

System_Exception* System_Exception_get_InnerException(System_Exception* __this, const KovraMethodInfo*)
{
    return __this->inner_exception;
}

void System_SystemException__ctor_0(System_SystemException* __this, const KovraMethodInfo*)
{
    System_Exception__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_Exception__ctor_0));
}

void System_SystemException__ctor_String(System_SystemException* __this, System_String* message, const KovraMethodInfo*)
{
    System_Exception__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_Exception__ctor_String));
}

void System_Security_SecurityException__ctor_0(System_Security_SecurityException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_Security_SecurityException__ctor_String(System_Security_SecurityException* __this, System_String* message, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

void System_ArgumentException__ctor_0(System_ArgumentException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_ArgumentException__ctor_String_String(System_ArgumentException* __this, System_String* message, System_String* paramName, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
    __this->param_name = paramName;
}

System_String* System_ArgumentException_get_ParamName(System_ArgumentException* __this, const KovraMethodInfo*)
{
    return __this->param_name;
}

void System_ArgumentNullException__ctor_0(System_ArgumentNullException* __this, const KovraMethodInfo*)
{
    System_ArgumentException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_0));
}

void System_ArgumentNullException__ctor_String(System_ArgumentNullException* __this, System_String* paramName, const KovraMethodInfo*)
{
    System_ArgumentException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_0));
    __this->param_name = paramName;
}

void System_ArgumentOutOfRangeException__ctor_0(System_ArgumentOutOfRangeException* __this, const KovraMethodInfo*)
{
    System_ArgumentException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_0));
}

void System_ArgumentOutOfRangeException__ctor_String_String(System_ArgumentOutOfRangeException* __this, System_String* paramName, System_String* message,
                                                             const KovraMethodInfo*)
{
    System_ArgumentException__ctor_String_String(__this, message, paramName, MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_String_String));
}

void System_ArithmeticException__ctor_0(System_ArithmeticException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_ArithmeticException__ctor_String(System_ArithmeticException* __this, System_String* message, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

void System_OverflowException__ctor_0(System_OverflowException* __this, const KovraMethodInfo*)
{
    System_ArithmeticException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_ArithmeticException__ctor_0));
}

void System_OverflowException__ctor_String(System_OverflowException* __this, System_String* message, const KovraMethodInfo*)
{
    System_ArithmeticException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_ArithmeticException__ctor_String));
}

void System_DivideByZeroException__ctor(System_DivideByZeroException* __this, const KovraMethodInfo*)
{
    System_ArithmeticException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_ArithmeticException__ctor_0));
}

void System_NullReferenceException__ctor_0(System_NullReferenceException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_NullReferenceException__ctor_String(System_NullReferenceException* __this, System_String* message, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

void System_IndexOutOfRangeException__ctor_0(System_IndexOutOfRangeException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_IndexOutOfRangeException__ctor_String(System_IndexOutOfRangeException* __this, System_String* message, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

void System_InvalidCastException__ctor_0(System_InvalidCastException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_InvalidCastException__ctor_String(System_InvalidCastException* __this, System_String* message, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

void System_ArrayTypeMismatchException__ctor(System_ArrayTypeMismatchException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_OutOfMemoryException__ctor(System_OutOfMemoryException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_NotImplementedException__ctor(System_NotImplementedException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_NotSupportedException__ctor_0(System_NotSupportedException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_NotSupportedException__ctor_String(System_NotSupportedException* __this, System_String* message, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

void System_InvalidOperationException__ctor_0(System_InvalidOperationException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_InvalidOperationException__ctor_String(System_InvalidOperationException* __this, System_String* message, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

void System_FormatException__ctor_0(System_FormatException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_FormatException__ctor_String(System_FormatException* __this, System_String* message, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

void System_ExecutionEngineException__ctor_0(System_ExecutionEngineException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_ExecutionEngineException__ctor_String(System_ExecutionEngineException* __this, System_String* message, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

void System_TypeLoadException__ctor(System_TypeLoadException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_MemberAccessException__ctor(System_MemberAccessException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_MissingMemberException__ctor(System_MissingMemberException* __this, const KovraMethodInfo*)
{
    System_MemberAccessException__ctor(__this, MethodOf(kovra::ids::kMethod_System_MemberAccessException__ctor));
}

void System_MissingMethodException__ctor_0(System_MissingMethodException* __this, const KovraMethodInfo*)
{
    System_MissingMemberException__ctor(__this, MethodOf(kovra::ids::kMethod_System_MissingMemberException__ctor));
}

void System_MissingMethodException__ctor_String(System_MissingMethodException* __this, System_String* message, const KovraMethodInfo*)
{
    System_MissingMemberException__ctor(__this, MethodOf(kovra::ids::kMethod_System_MissingMemberException__ctor));
    __this->message = message;
}

void System_EntryPointNotFoundException__ctor_0(System_EntryPointNotFoundException* __this, const KovraMethodInfo*)
{
    System_TypeLoadException__ctor(__this, MethodOf(kovra::ids::kMethod_System_TypeLoadException__ctor));
}

void System_EntryPointNotFoundException__ctor_String(System_EntryPointNotFoundException* __this, System_String* message, const KovraMethodInfo*)
{
    System_TypeLoadException__ctor(__this, MethodOf(kovra::ids::kMethod_System_TypeLoadException__ctor));
    __this->message = message;
}

void System_DllNotFoundException__ctor_0(System_DllNotFoundException* __this, const KovraMethodInfo*)
{
    System_TypeLoadException__ctor(__this, MethodOf(kovra::ids::kMethod_System_TypeLoadException__ctor));
}

void System_DllNotFoundException__ctor_String(System_DllNotFoundException* __this, System_String* message, const KovraMethodInfo*)
{
    System_TypeLoadException__ctor(__this, MethodOf(kovra::ids::kMethod_System_TypeLoadException__ctor));
    __this->message = message;
}

void System_TypeInitializationException__ctor(System_TypeInitializationException* __this, System_String* fullTypeName, System_Exception* innerException,
                                             const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
    __this->type_name = fullTypeName;
    __this->inner_exception = innerException;
}

void System_Threading_Monitor_Enter(System_Object* obj, const KovraMethodInfo*)
{
    System_Threading_MonitorCalls_EnterLock(obj, MethodOf(kovra::ids::kMethod_System_Threading_MonitorCalls_EnterLock));
}

void System_Threading_Monitor_Exit(System_Object* obj, const KovraMethodInfo*)
{
    System_Threading_MonitorCalls_ExitLock(obj, MethodOf(kovra::ids::kMethod_System_Threading_MonitorCalls_ExitLock));
}

bool System_Threading_Monitor_Wait_Object(System_Object* obj, const KovraMethodInfo*)
{
    return System_Threading_MonitorCalls_WaitWithTimeout(obj, -1, MethodOf(kovra::ids::kMethod_System_Threading_MonitorCalls_WaitWithTimeout));
}

bool System_Threading_Monitor_Wait_Object_Int32(System_Object* obj, int32_t millisecondsTimeout, const KovraMethodInfo*)
{
    return System_Threading_MonitorCalls_WaitWithTimeout(obj, millisecondsTimeout,
                                                         MethodOf(kovra::ids::kMethod_System_Threading_MonitorCalls_WaitWithTimeout));
}

void System_Threading_Monitor_Pulse(System_Object* obj, const KovraMethodInfo*)
{
    System_Threading_MonitorCalls_WakeOneWaiter(obj, MethodOf(kovra::ids::kMethod_System_Threading_MonitorCalls_WakeOneWaiter));
}

bool System_Threading_Monitor_IsEntered(System_Object* obj, const KovraMethodInfo*)
{
    return System_Threading_MonitorCalls_TestOwned(obj, MethodOf(kovra::ids::kMethod_System_Threading_MonitorCalls_TestOwned));
}

void System_Threading_SynchronizationLockException__ctor_0(System_Threading_SynchronizationLockException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_Threading_ThreadInterruptedException__ctor(System_Threading_ThreadInterruptedException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_0));
}

void System_Threading_SynchronizationLockException__ctor_String(System_Threading_SynchronizationLockException* __this, System_String* message,
                                                                const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}
