// Hand-written translated code of the class library's non-generic dictionary: a small table of
// keys in the order they were added, compared with Equals, and its enumerator of entries; and the
// non-generic list with its enumerator.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <cstring>

#include "Managed/mscorlib/Collections.h"

using namespace kovra::vm::translated;


// Key i belongs to value i, and both arrays have the same length at all times. Entries fill the
// places from 0 to count - 1 without gaps, with no null and no duplicate keys. The starting length
// must not be 0, because Store grows by doubling and 0 would stay 0.
void System_Collections_Hashtable__ctor(System_Collections_Hashtable* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    NullCheck(__this)->keys = NewArray(ClassOf(kovra::ids::kType_System_Object), 4);
    __this->values = NewArray(ClassOf(kovra::ids::kType_System_Object), 4);
}

int32_t System_Collections_Hashtable_get_Count(System_Collections_Hashtable* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->count;
}

// Looks through the keys one by one, so the cost grows with the count; lookups, stores and
// removals all pass through here. A null key raises, even on an empty table, and -1 means the key
// is absent.
int32_t System_Collections_Hashtable_IndexOfKey(System_Collections_Hashtable* __this, System_Object* key, const KovraMethodInfo*)
{
    if (!key) kovra::mscorlib::RaiseArgumentNullNamed(kovra::ids::kLiteral_ParameterKey);
    for (int32_t i = 0; i < NullCheck(__this)->count; ++i)
        if (kovra::mscorlib::ValuesEqual<System_Object*>(key, LoadElement<System_Object*>(__this->keys, i))) return i;
    return -1;
}

// Serves both Add and the indexer; the add flag decides only what happens when the key already
// exists. Add raises and leaves the table unchanged, while the indexer replaces the value.
void System_Collections_Hashtable_Store(System_Collections_Hashtable* __this, System_Object* key, System_Object* value, bool add, const KovraMethodInfo*)
{
    const int32_t found = System_Collections_Hashtable_IndexOfKey(__this, key, MethodOf(kovra::ids::kMethod_System_Collections_Hashtable_IndexOfKey));
    if (found >= 0)
    {
        if (add) kovra::mscorlib::RaiseArgument(kovra::ids::kLiteral_ParameterKey, kovra::ids::kLiteral_DuplicateKey);
        // Only the value changes. The key object stored first stays, and so does the entry's place
        // in the order.
        StoreReference(__this->values, found, reinterpret_cast<KovraObject*>(value));
        return;
    }
    if (uint32_t(__this->count) == __this->keys->length)
    {
        // A full table of 4 entries gets arrays of 8. Both are created before either field is
        // changed, so the two arrays are never left with different lengths.
        const int32_t grown = int32_t(__this->keys->length) * 2;
        KovraArray* keys = NewArray(ClassOf(kovra::ids::kType_System_Object), grown);
        KovraArray* values = NewArray(ClassOf(kovra::ids::kType_System_Object), grown);
        std::memcpy(keys->elements, __this->keys->elements, sizeof(KovraObject*) * size_t(__this->count));
        std::memcpy(values->elements, __this->values->elements, sizeof(KovraObject*) * size_t(__this->count));
        __this->keys = keys;
        __this->values = values;
    }
    // The new entry goes to the first free place, and count is raised only when both halves are
    // stored, so the places below count are always complete.
    StoreReference(__this->keys, __this->count, reinterpret_cast<KovraObject*>(key));
    StoreReference(__this->values, __this->count, reinterpret_cast<KovraObject*>(value));
    ++__this->count;
}

System_Object* System_Collections_Hashtable_get_Item(System_Collections_Hashtable* __this, System_Object* key, const KovraMethodInfo*)
{
    const int32_t found = System_Collections_Hashtable_IndexOfKey(__this, key, MethodOf(kovra::ids::kMethod_System_Collections_Hashtable_IndexOfKey));
    // A missing key gives null instead of raising. A stored null value looks the same, so callers
    // who must tell them apart need Contains.
    return found < 0 ? nullptr : LoadElement<System_Object*>(__this->values, found);
}

void System_Collections_Hashtable_set_Item(System_Collections_Hashtable* __this, System_Object* key, System_Object* value, const KovraMethodInfo*)
{
    System_Collections_Hashtable_Store(__this, key, value, false, MethodOf(kovra::ids::kMethod_System_Collections_Hashtable_Store));
}

void System_Collections_Hashtable_Add(System_Collections_Hashtable* __this, System_Object* key, System_Object* value, const KovraMethodInfo*)
{
    System_Collections_Hashtable_Store(__this, key, value, true, MethodOf(kovra::ids::kMethod_System_Collections_Hashtable_Store));
}

bool System_Collections_Hashtable_Contains(System_Collections_Hashtable* __this, System_Object* key, const KovraMethodInfo*)
{
    return System_Collections_Hashtable_IndexOfKey(__this, key, MethodOf(kovra::ids::kMethod_System_Collections_Hashtable_IndexOfKey)) >= 0;
}

bool System_Collections_Hashtable_ContainsKey(System_Collections_Hashtable* __this, System_Object* key, const KovraMethodInfo*)
{
    return System_Collections_Hashtable_IndexOfKey(__this, key, MethodOf(kovra::ids::kMethod_System_Collections_Hashtable_IndexOfKey)) >= 0;
}

// The later entries move up one place, so the order of the others stays.
void System_Collections_Hashtable_Remove(System_Collections_Hashtable* __this, System_Object* key, const KovraMethodInfo*)
{
    const int32_t found = System_Collections_Hashtable_IndexOfKey(__this, key, MethodOf(kovra::ids::kMethod_System_Collections_Hashtable_IndexOfKey));
    if (found < 0) return;
    // The count is lowered first, which makes last the index of the old final entry. Removing
    // entry 1 of 4 sets last to 3, moves entries 2 and 3 to places 1 and 2, and then clears place
    // 3.
    const int32_t last = --__this->count;
    for (int32_t i = found; i < last; ++i)
    {
        StoreReference(__this->keys, i, reinterpret_cast<KovraObject*>(LoadElement<System_Object*>(__this->keys, i + 1)));
        StoreReference(__this->values, i, reinterpret_cast<KovraObject*>(LoadElement<System_Object*>(__this->values, i + 1)));
    }
    // After the move the final entry is still in its old place as well. Clearing it keeps the
    // arrays from holding on to objects that the table no longer contains.
    StoreReference(__this->keys, last, nullptr);
    StoreReference(__this->values, last, nullptr);
}

// The enumerator refers to the table itself and takes no snapshot, so changes made during a walk
// show up in it.
KovraObject* System_Collections_Hashtable_GetEnumerator(System_Collections_Hashtable* __this, const KovraMethodInfo*)
{
    auto* enumerator = As<System_Collections_Hashtable_Enumerator>(NewObject(kovra::ids::kType_System_Collections_Hashtable_Enumerator));
    System_Collections_Hashtable_Enumerator__ctor(enumerator, NullCheck(__this), MethodOf(kovra::ids::kMethod_System_Collections_Hashtable_Enumerator__ctor));
    return reinterpret_cast<KovraObject*>(enumerator);
}

void System_Collections_Hashtable_Enumerator__ctor(System_Collections_Hashtable_Enumerator* __this, System_Collections_Hashtable* table,
                                                   const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    NullCheck(__this)->table = table;
    // Starts before the first entry, so MoveNext must be called once before anything is read.
    __this->index = -1;
}

bool System_Collections_Hashtable_Enumerator_MoveNext(System_Collections_Hashtable_Enumerator* __this, const KovraMethodInfo*)
{
    // Once past the end the index stays at count, however often this is called. With 2 entries it
    // goes from -1 to 0, 1 and 2; the last step returns false, and so does each later call.
    if (NullCheck(__this)->index >= NullCheck(__this->table)->count) return false;
    return ++__this->index < __this->table->count;
}

System_Object* System_Collections_Hashtable_Enumerator_get_Current(System_Collections_Hashtable_Enumerator* __this, const KovraMethodInfo*)
{
    // An index of -1 means MoveNext has not been called yet, and one at count or beyond means the
    // walk is over. Each case raises with its own message, before the arrays are read.
    if (NullCheck(__this)->index < 0) kovra::mscorlib::RaiseInvalidOperation(kovra::ids::kLiteral_EnumerationNotStarted);
    if (__this->index >= NullCheck(__this->table)->count) kovra::mscorlib::RaiseInvalidOperation(kovra::ids::kLiteral_EnumerationFinished);
    System_Collections_DictionaryEntry entry;
    System_Collections_DictionaryEntry__ctor(&entry, LoadElement<System_Object*>(__this->table->keys, __this->index),
                                             LoadElement<System_Object*>(__this->table->values, __this->index),
                                             MethodOf(kovra::ids::kMethod_System_Collections_DictionaryEntry__ctor));
    // The entry is built on the stack and boxed, so each call returns a new object. Reading Key or
    // Value directly avoids the box.
    return As<System_Object>(BoxValue(ClassOf(kovra::ids::kType_System_Collections_DictionaryEntry), &entry));
}

System_Object* System_Collections_Hashtable_Enumerator_get_Key(System_Collections_Hashtable_Enumerator* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->index < 0) kovra::mscorlib::RaiseInvalidOperation(kovra::ids::kLiteral_EnumerationNotStarted);
    if (__this->index >= NullCheck(__this->table)->count) kovra::mscorlib::RaiseInvalidOperation(kovra::ids::kLiteral_EnumerationFinished);
    return LoadElement<System_Object*>(__this->table->keys, __this->index);
}

System_Object* System_Collections_Hashtable_Enumerator_get_Value(System_Collections_Hashtable_Enumerator* __this, const KovraMethodInfo*)
{
    // The same two range checks as for Current and Key, since each of the three can be called on
    // its own in any state of the walk.
    if (NullCheck(__this)->index < 0) kovra::mscorlib::RaiseInvalidOperation(kovra::ids::kLiteral_EnumerationNotStarted);
    if (__this->index >= NullCheck(__this->table)->count) kovra::mscorlib::RaiseInvalidOperation(kovra::ids::kLiteral_EnumerationFinished);
    return LoadElement<System_Object*>(__this->table->values, __this->index);
}

void System_Collections_Hashtable_Enumerator_Reset(System_Collections_Hashtable_Enumerator* __this, const KovraMethodInfo*)
{
    NullCheck(__this)->index = -1;
}

// The entry is a value type, so __this points at the caller's storage, as with the local variable
// in get_Current, and no base constructor is run.
void System_Collections_DictionaryEntry__ctor(System_Collections_DictionaryEntry* __this, System_Object* key, System_Object* value, const KovraMethodInfo*)
{
    __this->_key = key;
    __this->_value = value;
}

System_Object* System_Collections_DictionaryEntry_get_Key(System_Collections_DictionaryEntry* __this, const KovraMethodInfo*)
{
    return __this->_key;
}

System_Object* System_Collections_DictionaryEntry_get_Value(System_Collections_DictionaryEntry* __this, const KovraMethodInfo*)
{
    return __this->_value;
}


// Items fill the places from 0 to _size - 1, and the array's length is the capacity. As with the
// table, it must start above 0 for the doubling in Add to work.
void System_Collections_ArrayList__ctor(System_Collections_ArrayList* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    NullCheck(__this)->_items = NewArray(ClassOf(kovra::ids::kType_System_Object), 4);
}

int32_t System_Collections_ArrayList_get_Count(System_Collections_ArrayList* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->_size;
}

System_Object* System_Collections_ArrayList_get_Item(System_Collections_ArrayList* __this, int32_t index, const KovraMethodInfo*)
{
    // One unsigned comparison covers both ends: -1 becomes 4294967295 and fails like any index
    // that is too large. The limit is _size and not the array's length, so spare places cannot be
    // read.
    if (uint32_t(index) >= uint32_t(NullCheck(__this)->_size))
        kovra::mscorlib::RaiseArgumentOutOfRange(kovra::ids::kLiteral_ParameterIndex, kovra::ids::kLiteral_IndexOutOfRange);
    return LoadElement<System_Object*>(__this->_items, index);
}

void System_Collections_ArrayList_set_Item(System_Collections_ArrayList* __this, int32_t index, System_Object* value, const KovraMethodInfo*)
{
    // Only existing items can be replaced. An index equal to _size raises, so the list grows
    // through Add alone.
    if (uint32_t(index) >= uint32_t(NullCheck(__this)->_size))
        kovra::mscorlib::RaiseArgumentOutOfRange(kovra::ids::kLiteral_ParameterIndex, kovra::ids::kLiteral_IndexOutOfRange);
    StoreReference(__this->_items, index, reinterpret_cast<KovraObject*>(value));
}

int32_t System_Collections_ArrayList_Add(System_Collections_ArrayList* __this, System_Object* value, const KovraMethodInfo*)
{
    // When all places are taken, the items move to an array of twice the length, such as from 4 to
    // 8. The old array is replaced only after the copy is complete.
    if (uint32_t(NullCheck(__this)->_size) == __this->_items->length)
    {
        KovraArray* items = NewArray(ClassOf(kovra::ids::kType_System_Object), int32_t(__this->_items->length) * 2);
        std::memcpy(items->elements, __this->_items->elements, sizeof(KovraObject*) * size_t(__this->_size));
        __this->_items = items;
    }
    StoreReference(__this->_items, __this->_size, reinterpret_cast<KovraObject*>(value));
    // Returns the new item's index, which is the size before the increment: the first Add on an
    // empty list returns 0.
    return __this->_size++;
}

KovraObject* System_Collections_ArrayList_GetEnumerator(System_Collections_ArrayList* __this, const KovraMethodInfo*)
{
    auto* enumerator = As<System_Collections_ArrayList_Enumerator>(NewObject(kovra::ids::kType_System_Collections_ArrayList_Enumerator));
    System_Collections_ArrayList_Enumerator__ctor(enumerator, NullCheck(__this), MethodOf(kovra::ids::kMethod_System_Collections_ArrayList_Enumerator__ctor));
    return reinterpret_cast<KovraObject*>(enumerator);
}

// Holds the list itself, so items added during a walk are reached too. The index starts before the
// first item.
void System_Collections_ArrayList_Enumerator__ctor(System_Collections_ArrayList_Enumerator* __this, System_Collections_ArrayList* list, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    NullCheck(__this)->list = list;
    __this->index = -1;
}

bool System_Collections_ArrayList_Enumerator_MoveNext(System_Collections_ArrayList_Enumerator* __this, const KovraMethodInfo*)
{
    // Keeps the index from running past _size when called again after the end. The size is read
    // anew on each call, not fixed at the start.
    if (NullCheck(__this)->index >= NullCheck(__this->list)->_size) return false;
    return ++__this->index < __this->list->_size;
}

System_Object* System_Collections_ArrayList_Enumerator_get_Current(System_Collections_ArrayList_Enumerator* __this, const KovraMethodInfo*)
{
    // Reading before the first MoveNext or after the last item raises instead of returning null,
    // because null is a valid item.
    if (NullCheck(__this)->index < 0) kovra::mscorlib::RaiseInvalidOperation(kovra::ids::kLiteral_EnumerationNotStarted);
    if (__this->index >= NullCheck(__this->list)->_size) kovra::mscorlib::RaiseInvalidOperation(kovra::ids::kLiteral_EnumerationFinished);
    return LoadElement<System_Object*>(__this->list->_items, __this->index);
}

void System_Collections_ArrayList_Enumerator_Reset(System_Collections_ArrayList_Enumerator* __this, const KovraMethodInfo*)
{
    // Goes back to the state before the first item, so MoveNext must be called again before
    // Current. The list itself is not touched.
    NullCheck(__this)->index = -1;
}
