// The generic collections of the core library for the shared forms it lists: Int32 and Object
// (every reference type). Each instance's functions forward to the templates of Collections.h.
#include "Managed/mscorlib/Collections.h"

using namespace kovra::vm::translated;

namespace kovra::mscorlib
{
    namespace
    {
        System_String* Text(int32_t literal) { return literal == kNoText ? nullptr : As<System_String>(Literal(literal)); }
    }

    void RaiseArgumentOutOfRange(int32_t parameter, int32_t message)
    {
        auto* e = As<System_ArgumentOutOfRangeException>(NewObject(ids::kType_System_ArgumentOutOfRangeException));
        System_ArgumentOutOfRangeException__ctor_String_String(e, Text(parameter), Text(message),
                                                               MethodOf(ids::kMethod_System_ArgumentOutOfRangeException__ctor_String_String));
        Raise(e);
    }

    void RaiseArgument(int32_t parameter, int32_t message)
    {
        auto* e = As<System_ArgumentException>(NewObject(ids::kType_System_ArgumentException));
        System_ArgumentException__ctor_String_String(e, Text(message), Text(parameter), MethodOf(ids::kMethod_System_ArgumentException__ctor_String_String));
        Raise(e);
    }

    void RaiseArgumentNullNamed(int32_t parameter)
    {
        auto* e = As<System_ArgumentNullException>(NewObject(ids::kType_System_ArgumentNullException));
        System_ArgumentNullException__ctor_String(e, Text(parameter), MethodOf(ids::kMethod_System_ArgumentNullException__ctor_String));
        Raise(e);
    }

    void RaiseInvalidOperation(int32_t message)
    {
        auto* e = As<System_InvalidOperationException>(NewObject(ids::kType_System_InvalidOperationException));
        System_InvalidOperationException__ctor_String(e, Text(message), MethodOf(ids::kMethod_System_InvalidOperationException__ctor_String));
        Raise(e);
    }

    void RaiseNotSupported(int32_t message)
    {
        auto* e = As<System_NotSupportedException>(NewObject(ids::kType_System_NotSupportedException));
        System_NotSupportedException__ctor_String(e, Text(message), MethodOf(ids::kMethod_System_NotSupportedException__ctor_String));
        Raise(e);
    }

    void RaiseKeyNotFound()
    {
        auto* e = As<System_Collections_Generic_KeyNotFoundException>(NewObject(ids::kType_System_Collections_Generic_KeyNotFoundException));
        System_Collections_Generic_KeyNotFoundException__ctor_String(e, Text(ids::kLiteral_KeyNotFound),
                                                                     MethodOf(ids::kMethod_System_Collections_Generic_KeyNotFoundException__ctor_String));
        Raise(e);
    }
}

using namespace kovra::mscorlib;

void System_Collections_Generic_KeyNotFoundException__ctor_0(System_Collections_Generic_KeyNotFoundException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, As<System_String>(Literal(kovra::ids::kLiteral_KeyNotFound)),
                                        MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

void System_Collections_Generic_KeyNotFoundException__ctor_String(System_Collections_Generic_KeyNotFoundException* __this, System_String* message,
                                                                  const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

// ---- Nullable<T> --------------------------------------------------------------------------------
// I: the instance's name part, S: the argument's short name (overload suffixes), T: its C++ type.
#define KOVRA_NULLABLE(I, S, T)                                                                                         \
    void System_Nullable_1_##I##__ctor(System_Nullable_1_##I* __this, T value, const KovraMethodInfo*)                 \
    {                                                                                                                    \
        __this->value = value;                                                                                           \
        __this->has_value = true;                                                                                        \
    }                                                                                                                    \
    bool System_Nullable_1_##I##_get_HasValue(System_Nullable_1_##I* __this, const KovraMethodInfo*)                   \
    {                                                                                                                    \
        return __this->has_value;                                                                                        \
    }                                                                                                                    \
    T System_Nullable_1_##I##_get_Value(System_Nullable_1_##I* __this, const KovraMethodInfo*)                         \
    {                                                                                                                    \
        return NullableCode<System_Nullable_1_##I, T>::Value(__this);                                                    \
    }                                                                                                                    \
    T System_Nullable_1_##I##_GetValueOrDefault(System_Nullable_1_##I* __this, const KovraMethodInfo*)                 \
    {                                                                                                                    \
        return __this->has_value ? __this->value : T{};                                                                  \
    }                                                                                                                    \
    T System_Nullable_1_##I##_GetValueOrDefault_##S(System_Nullable_1_##I* __this, T defaultValue, const KovraMethodInfo*) \
    {                                                                                                                    \
        return __this->has_value ? __this->value : defaultValue;                                                         \
    }

KOVRA_NULLABLE(System_Int32, Int32, int32_t)

// ---- EqualityComparer<T> ------------------------------------------------------------------------
#define KOVRA_COMPARER(I, T)                                                                                            \
    using Comparer_##I = ComparerCode<System_Collections_Generic_EqualityComparer_1_##I,                                \
                                      System_Collections_Generic_EqualityComparer_1_##I##_StaticFields, T>;             \
    void System_Collections_Generic_EqualityComparer_1_##I##__ctor(System_Collections_Generic_EqualityComparer_1_##I*, \
                                                                   const KovraMethodInfo*)                              \
    {                                                                                                                    \
    }                                                                                                                    \
    System_Collections_Generic_EqualityComparer_1_##I* System_Collections_Generic_EqualityComparer_1_##I##_get_Default( \
        const KovraMethodInfo* method)                                                                                   \
    {                                                                                                                    \
        return Comparer_##I::Default(method);                                                                            \
    }                                                                                                                    \
    bool System_Collections_Generic_EqualityComparer_1_##I##_Equals(System_Collections_Generic_EqualityComparer_1_##I*, \
                                                                    T x, T y, const KovraMethodInfo*)                   \
    {                                                                                                                    \
        return Comparer_##I::Equals(x, y);                                                                               \
    }                                                                                                                    \
    int32_t System_Collections_Generic_EqualityComparer_1_##I##_GetHashCode(                                            \
        System_Collections_Generic_EqualityComparer_1_##I*, T obj, const KovraMethodInfo*)                               \
    {                                                                                                                    \
        return Comparer_##I::Hash(obj);                                                                                  \
    }

KOVRA_COMPARER(System_Int32, int32_t)
KOVRA_COMPARER(System_Object, System_Object*)

// Count, the indexer and a value list's Add have their common case inline in the generated
// header; these are their out-of-line bodies. A reference list's Add checks each store here.
KOVRA_LIST(System_Int32, int32_t, _OutOfLine)
KOVRA_LIST(System_Object, System_Object*, )

// ---- KeyValuePair<TKey, TValue>, Dictionary<TKey, TValue> and its enumerator ---------------------
#define KOVRA_DICTIONARY(I, K, V)                                                                                       \
    using Pair_##I = System_Collections_Generic_KeyValuePair_2_##I;                                                     \
    using Dictionary_##I = System_Collections_Generic_Dictionary_2_##I;                                                 \
    using DictionaryEnumerator_##I = System_Collections_Generic_Dictionary_2_Enumerator_2_##I;                          \
    using DictionaryCode_##I = DictionaryCode<Dictionary_##I, DictionaryEnumerator_##I, Pair_##I,                       \
                                              std::remove_pointer_t<decltype(Dictionary_##I::_comparer)>, K, V>;        \
    void System_Collections_Generic_KeyValuePair_2_##I##__ctor(Pair_##I* __this, K key, V value, const KovraMethodInfo*) \
    {                                                                                                                    \
        __this->key = key;                                                                                               \
        __this->value = value;                                                                                           \
    }                                                                                                                    \
    K System_Collections_Generic_KeyValuePair_2_##I##_get_Key(Pair_##I* __this, const KovraMethodInfo*)                \
    {                                                                                                                    \
        return __this->key;                                                                                              \
    }                                                                                                                    \
    V System_Collections_Generic_KeyValuePair_2_##I##_get_Value(Pair_##I* __this, const KovraMethodInfo*)              \
    {                                                                                                                    \
        return __this->value;                                                                                            \
    }                                                                                                                    \
    void System_Collections_Generic_Dictionary_2_##I##__ctor(Dictionary_##I* __this, const KovraMethodInfo* method)    \
    {                                                                                                                    \
        DictionaryCode_##I::Construct(__this, method);                                                                   \
    }                                                                                                                    \
    int32_t System_Collections_Generic_Dictionary_2_##I##_get_Count(Dictionary_##I* __this, const KovraMethodInfo*)    \
    {                                                                                                                    \
        return DictionaryCode_##I::Count(__this);                                                                        \
    }                                                                                                                    \
    V System_Collections_Generic_Dictionary_2_##I##_get_Item(Dictionary_##I* __this, K key, const KovraMethodInfo*)    \
    {                                                                                                                    \
        return DictionaryCode_##I::Get(__this, key);                                                                     \
    }                                                                                                                    \
    void System_Collections_Generic_Dictionary_2_##I##_set_Item(Dictionary_##I* __this, K key, V value,               \
                                                                const KovraMethodInfo*)                                 \
    {                                                                                                                    \
        DictionaryCode_##I::Insert(__this, key, value, false);                                                           \
    }                                                                                                                    \
    void System_Collections_Generic_Dictionary_2_##I##_Add(Dictionary_##I* __this, K key, V value, const KovraMethodInfo*) \
    {                                                                                                                    \
        DictionaryCode_##I::Insert(__this, key, value, true);                                                            \
    }                                                                                                                    \
    bool System_Collections_Generic_Dictionary_2_##I##_Remove(Dictionary_##I* __this, K key, const KovraMethodInfo*)   \
    {                                                                                                                    \
        return DictionaryCode_##I::Remove(__this, key);                                                                  \
    }                                                                                                                    \
    void System_Collections_Generic_Dictionary_2_##I##_Clear(Dictionary_##I* __this, const KovraMethodInfo*)           \
    {                                                                                                                    \
        DictionaryCode_##I::Clear(__this);                                                                               \
    }                                                                                                                    \
    bool System_Collections_Generic_Dictionary_2_##I##_ContainsKey(Dictionary_##I* __this, K key, const KovraMethodInfo*) \
    {                                                                                                                    \
        return DictionaryCode_##I::Find(__this, key) >= 0;                                                               \
    }                                                                                                                    \
    bool System_Collections_Generic_Dictionary_2_##I##_TryGetValue(Dictionary_##I* __this, K key, V* value,            \
                                                                   const KovraMethodInfo*)                              \
    {                                                                                                                    \
        return DictionaryCode_##I::TryGet(__this, key, value);                                                           \
    }                                                                                                                    \
    DictionaryEnumerator_##I System_Collections_Generic_Dictionary_2_##I##_GetEnumerator(Dictionary_##I* __this,       \
                                                                                         const KovraMethodInfo*)        \
    {                                                                                                                    \
        return DictionaryCode_##I::GetEnumerator(__this);                                                                \
    }                                                                                                                    \
    void System_Collections_Generic_Dictionary_2_Enumerator_2_##I##__ctor(DictionaryEnumerator_##I* __this,            \
                                                                          Dictionary_##I* dictionary, const KovraMethodInfo*) \
    {                                                                                                                    \
        *__this = DictionaryCode_##I::GetEnumerator(dictionary);                                                         \
    }                                                                                                                    \
    Pair_##I System_Collections_Generic_Dictionary_2_Enumerator_2_##I##_get_Current(DictionaryEnumerator_##I* __this,  \
                                                                                    const KovraMethodInfo*)             \
    {                                                                                                                    \
        return __this->_current;                                                                                         \
    }                                                                                                                    \
    bool System_Collections_Generic_Dictionary_2_Enumerator_2_##I##_MoveNext(DictionaryEnumerator_##I* __this,         \
                                                                             const KovraMethodInfo*)                    \
    {                                                                                                                    \
        return DictionaryCode_##I::MoveNext(__this);                                                                     \
    }

KOVRA_DICTIONARY(System_Object_System_Int32, System_Object*, int32_t)
KOVRA_DICTIONARY(System_Int32_System_Object, int32_t, System_Object*)
KOVRA_DICTIONARY(System_Object_System_Object, System_Object*, System_Object*)

// ---- arrays: System.Array's "InternalArray__" methods and the enumerator they hand out -----------
int32_t System_Array_InternalArray__ICollection_get_Count(System_Array* __this, const KovraMethodInfo*)
{
    return int32_t(reinterpret_cast<KovraArray*>(NullCheck(__this))->length);
}

bool System_Array_InternalArray__ICollection_get_IsReadOnly(System_Array*, const KovraMethodInfo*)
{
    return true;
}

void System_Array_InternalArray__ICollection_Clear(System_Array*, const KovraMethodInfo*)
{
    RaiseNotSupported(kovra::ids::kLiteral_FixedSizeCollection);
}

void System_Array_InternalArray__RemoveAt(System_Array*, int32_t, const KovraMethodInfo*)
{
    RaiseNotSupported(kovra::ids::kLiteral_FixedSizeCollection);
}

#define KOVRA_ARRAY(I, S, T)                                                                                            \
    using ArrayEnumerator_##I = System_Array_InternalEnumerator_1_##I;                                                  \
    using ArrayCode_##I = ArrayCode<ArrayEnumerator_##I, T>;                                                            \
    void System_Array_InternalArray__ICollection_Add_##S(System_Array*, T, const KovraMethodInfo*)                      \
    {                                                                                                                    \
        RaiseNotSupported(kovra::ids::kLiteral_FixedSizeCollection);                                                    \
    }                                                                                                                    \
    bool System_Array_InternalArray__ICollection_Contains_##S(System_Array* __this, T item, const KovraMethodInfo*)     \
    {                                                                                                                    \
        return ArrayCode_##I::IndexOf(__this, item) >= 0;                                                                \
    }                                                                                                                    \
    void System_Array_InternalArray__ICollection_CopyTo_##S(System_Array* __this, KovraArray* array, int32_t arrayIndex, \
                                                            const KovraMethodInfo*)                                     \
    {                                                                                                                    \
        ArrayCode_##I::CopyTo(__this, array, arrayIndex);                                                                \
    }                                                                                                                    \
    bool System_Array_InternalArray__ICollection_Remove_##S(System_Array*, T, const KovraMethodInfo*)                   \
    {                                                                                                                    \
        RaiseNotSupported(kovra::ids::kLiteral_FixedSizeCollection);                                                    \
    }                                                                                                                    \
    KovraObject* System_Array_InternalArray__IEnumerable_GetEnumerator_##S(System_Array* __this, const KovraMethodInfo* method) \
    {                                                                                                                    \
        return ArrayCode_##I::GetEnumerator(__this, method);                                                             \
    }                                                                                                                    \
    T System_Array_InternalArray__get_Item_##S(System_Array* __this, int32_t index, const KovraMethodInfo*)            \
    {                                                                                                                    \
        return ArrayCode_##I::Get(__this, index);                                                                        \
    }                                                                                                                    \
    void System_Array_InternalArray__set_Item_##S(System_Array* __this, int32_t index, T item, const KovraMethodInfo*) \
    {                                                                                                                    \
        ArrayCode_##I::Set(__this, index, item);                                                                         \
    }                                                                                                                    \
    int32_t System_Array_InternalArray__IndexOf_##S(System_Array* __this, T item, const KovraMethodInfo*)              \
    {                                                                                                                    \
        return ArrayCode_##I::IndexOf(__this, item);                                                                     \
    }                                                                                                                    \
    void System_Array_InternalArray__Insert_##S(System_Array*, int32_t, T, const KovraMethodInfo*)                      \
    {                                                                                                                    \
        RaiseNotSupported(kovra::ids::kLiteral_FixedSizeCollection);                                                    \
    }                                                                                                                    \
    void System_Array_InternalEnumerator_1_##I##__ctor(ArrayEnumerator_##I* __this, System_Array* array,               \
                                                       const KovraMethodInfo*)                                          \
    {                                                                                                                    \
        __this->_array = array;                                                                                          \
        __this->_index = -1;                                                                                             \
    }                                                                                                                    \
    T System_Array_InternalEnumerator_1_##I##_get_Current(ArrayEnumerator_##I* __this, const KovraMethodInfo*)         \
    {                                                                                                                    \
        return ArrayCode_##I::Current(__this);                                                                           \
    }                                                                                                                    \
    bool System_Array_InternalEnumerator_1_##I##_MoveNext(ArrayEnumerator_##I* __this, const KovraMethodInfo*)         \
    {                                                                                                                    \
        return ArrayCode_##I::MoveNext(__this);                                                                          \
    }                                                                                                                    \
    void System_Array_InternalEnumerator_1_##I##_Dispose(ArrayEnumerator_##I*, const KovraMethodInfo*)                 \
    {                                                                                                                    \
    }                                                                                                                    \
    void System_Array_InternalEnumerator_1_##I##_System_Collections_Generic_IEnumerator_1_T__Reset(                     \
        ArrayEnumerator_##I* __this, const KovraMethodInfo*)                                                             \
    {                                                                                                                    \
        __this->_index = -1;                                                                                             \
    }

KOVRA_ARRAY(System_Int32, Int32, int32_t)
KOVRA_ARRAY(System_Object, Object, System_Object*)

// ---- Stack --------------------------------------------------------------------------------------

void System_Collections_Stack__ctor_0(System_Collections_Stack* __this, const KovraMethodInfo*)
{
    System_Collections_Stack__ctor_Int32(__this, 16, MethodOf(kovra::ids::kMethod_System_Collections_Stack__ctor_Int32));
}

void System_Collections_Stack__ctor_Int32(System_Collections_Stack* __this, int32_t initialCapacity, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    if (initialCapacity < 0) RaiseArgumentOutOfRange(kovra::ids::kLiteral_ParameterInitialCapacity, kovra::ids::kLiteral_NonNegativeRequired);
    NullCheck(__this)->_array = NewArray(ClassOf(kovra::ids::kType_System_Object), initialCapacity);
}

int32_t System_Collections_Stack_get_Count(System_Collections_Stack* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->_size;
}

void System_Collections_Stack_Clear(System_Collections_Stack* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (__this->_size) std::memset(__this->_array->elements, 0, sizeof(KovraObject*) * size_t(__this->_size));
    __this->_size = 0;
    ++__this->_version;
}

System_Object* System_Collections_Stack_Peek(System_Collections_Stack* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (__this->_size == 0) RaiseInvalidOperation(kovra::ids::kLiteral_StackEmpty);
    return LoadElement<System_Object*>(__this->_array, __this->_size - 1);
}

System_Object* System_Collections_Stack_Pop(System_Collections_Stack* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (__this->_size == 0) RaiseInvalidOperation(kovra::ids::kLiteral_StackEmpty);
    ++__this->_version;
    const int32_t top = --__this->_size;
    System_Object* item = LoadElement<System_Object*>(__this->_array, top);
    StoreReference(__this->_array, top, nullptr);
    return item;
}

void System_Collections_Stack_Push(System_Collections_Stack* __this, System_Object* obj, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (uint32_t(__this->_size) == __this->_array->length)
    {
        const int64_t wanted = __this->_array->length == 0 ? 16 : int64_t(__this->_array->length) * 2;
        KovraArray* bigger = NewArray(ClassOf(kovra::ids::kType_System_Object), int32_t(wanted > 0x7FEFFFFF ? 0x7FEFFFFF : wanted));
        if (__this->_size) std::memcpy(bigger->elements, __this->_array->elements, sizeof(KovraObject*) * size_t(__this->_size));
        __this->_array = bigger;
    }
    StoreReference(__this->_array, __this->_size, reinterpret_cast<KovraObject*>(obj));
    ++__this->_size;
    ++__this->_version;
}
