/*
 * Implements List<T>, Dictionary<TKey, TValue>, the default equality comparer, arrays seen as
 * generic collections and Nullable<T>.Value as static functions over the run time's own object
 * structs. KOVRA_LIST at the end emits, for one shared form, the List functions, most of which
 * forward to ListCode. Changes to a list or dictionary bump its _version; enumerators copy that
 * number at the start and MoveNext compares it, so a walk over a changed collection raises. Lists
 * and arrays compare items through ValuesEqual, while a dictionary asks its _comparer, which a
 * constructor must set before the first lookup. Atomics guard the lazily made statics and nothing
 * else.
 */
#pragma once
// Bodies of the core library's generic collections, written once as templates and instantiated per
// shared form of their type arguments (Collections.cpp). T is the shared form's C++ type: the
// element size and how to compare come from it, every run-time type (the items array's class, the
// class of a boxed enumerator, the key comparer) comes from the generic-sharing data, so a
// List<String> running List<Object>'s code still holds a String[]. An assembly that lists an
// instance of another shared form instantiates these templates for it in its own code.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace kovra::mscorlib
{
    using namespace kovra::vm::translated;

    // The texts are the metadata file's literals (kovra::ids::kLiteral_...); kNoText for none.
    inline constexpr int32_t kNoText = -1;
    // None of these return, so the code after a guard may rely on the condition it tested without
    // an else branch. The parameter and message arguments are literal ids, not pointers to text.
    [[noreturn]] void RaiseArgumentOutOfRange(int32_t parameter, int32_t message);
    [[noreturn]] void RaiseArgument(int32_t parameter, int32_t message);
    [[noreturn]] void RaiseInvalidOperation(int32_t message);
    [[noreturn]] void RaiseNotSupported(int32_t message);
    [[noreturn]] void RaiseKeyNotFound();
    [[noreturn]] void RaiseArgumentNullNamed(int32_t parameter);

    // ---- equality of values ---------------------------------------------------------------------
    // References through their own Object.Equals and Object.GetHashCode; values bit for bit.
    template <typename T>
    inline bool ValuesEqual(T a, T b)
    {
        // The choice is made at compile time, so an instance for a value type contains no virtual
        // call and one for references contains no memcmp.
        if constexpr (std::is_pointer_v<T>)
        {
            // With a null on either side the answer is true just when both are null. This also
            // keeps a null receiver away from the virtual call below.
            if (!a || !b) return a == b;
            using Equals = bool (*)(System_Object*, System_Object*, const KovraMethodInfo*);
            // The slot is looked up on a, so an override of Equals in a's class decides and b is
            // merely its argument. Swapping the two could change the answer for classes whose
            // Equals is not symmetric.
            auto call = VirtualCall<Equals>(reinterpret_cast<KovraObject*>(a), kovra::ids::kSlot_System_Object_Equals);
            return call.function(reinterpret_cast<System_Object*>(a), reinterpret_cast<System_Object*>(b), call.method);
        }
        else
        {
            // Every byte of T takes part. ValueHash below reads the same bytes, so two values that
            // are equal here also hash alike, which a dictionary needs to find its keys.
            return std::memcmp(&a, &b, sizeof(T)) == 0;
        }
    }

    // Must stay consistent with ValuesEqual: whatever that calls equal has to give the same number
    // here. The result may be negative; DictionaryCode::HashOf removes the sign bit before using
    // it.
    template <typename T>
    inline int32_t ValueHash(T value)
    {
        if constexpr (std::is_pointer_v<T>)
        {
            // Null hashes to 0 without a call, matching ValuesEqual, where null equals null.
            if (!value) return 0;
            using Hash = int32_t (*)(System_Object*, const KovraMethodInfo*);
            auto call = VirtualCall<Hash>(reinterpret_cast<KovraObject*>(value), kovra::ids::kSlot_System_Object_GetHashCode);
            return call.function(reinterpret_cast<System_Object*>(value), call.method);
        }
        else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4)
        {
            // Integers of up to four bytes are their own hash, so 7 gives 7 and an int32_t of -1
            // gives -1. Wider integers go through the byte loop below.
            return int32_t(value);
        }
        else
        {
            // FNV-1a over the bytes of the value. The arithmetic is unsigned so that the
            // multiplication wraps; in signed arithmetic that overflow would be undefined.
            uint32_t hash = 2166136261u;
            const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
            for (size_t i = 0; i < sizeof(T); ++i) hash = (hash ^ bytes[i]) * 16777619u;
            return int32_t(hash);
        }
    }

    // An element store: references are checked against the array's element type.
    template <typename T>
    inline void StoreItem(KovraArray* array, int64_t index, T value)
    {
        // Goes through the checked store for references, which can raise. Callers therefore store
        // first and update sizes, chains and versions afterwards.
        if constexpr (std::is_pointer_v<T>) StoreReference(array, index, reinterpret_cast<KovraObject*>(value));
        else StoreValue<T>(array, index, value);
    }

    // A raw view of the element storage with no null, bounds or type check; the caller has to do
    // those. The pointer belongs to one array, so it must be taken again after Grow or Resize has
    // put a new array in place.
    template <typename T>
    inline T* Items(KovraArray* array)
    {
        return reinterpret_cast<T*>(array->elements);
    }

    // ---- EqualityComparer<T> --------------------------------------------------------------------
    template <typename Comparer, typename Statics, typename T>
    struct ComparerCode
    {
        // The class of the instance asked for (EqualityComparer<String> for a String key, even in
        // the code shared with Object).
        static Comparer* Default(const KovraMethodInfo* method)
        {
            // The statics are found through the class that declares the method passed in, so each
            // instance class has its own s_default even where the code is shared.
            KovraClass* klass = method->declaringClass;
            auto* statics = StaticFields<Statics>(klass);
            // The acquire load pairs with the release in the exchange below: a thread that sees
            // the pointer also sees the finished object behind it.
            Comparer* current = __atomic_load_n(&statics->s_default, __ATOMIC_ACQUIRE);
            if (current) return current;
            auto* made = As<Comparer>(NewObjectOfClass(ClassContext(klass, kovra::ids::kContext_System_Collections_Generic_EqualityComparer_1_Self)));
            Comparer* expected = nullptr;
            // Two threads may both find null and both make a comparer. The exchange lets one win;
            // the loser gets the winner's object in expected and returns that, so all callers end
            // up with the same instance and the spare one is dropped.
            if (__atomic_compare_exchange_n(&statics->s_default, &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return made;
            return expected;
        }

        // These two are the default comparer's behaviour. They have to be used as a pair, since a
        // dictionary compares keys only after their hashes have matched.
        static bool Equals(T x, T y) { return ValuesEqual<T>(x, y); }
        static int32_t Hash(T value) { return ValueHash<T>(value); }
    };

    // ---- List<T> --------------------------------------------------------------------------------
    template <typename List, typename Statics, typename Enumerator, typename T>
    struct ListCode
    {
        // Reads the array class from the list's own class, not from T: T is just the shared C++
        // form and cannot tell a String[] from an Object[].
        static KovraClass* ArrayClass(List* list)
        {
            return ClassContext(list->klass, kovra::ids::kContext_System_Collections_Generic_List_1_ItemArray);
        }

        // NewArray takes the class of the elements, not that of the array, hence the step through
        // elementClass.
        static KovraArray* NewItems(List* list, int32_t length) { return NewArray(ArrayClass(list)->elementClass, length); }

        // Sets nothing but _items. The shared array has length 0, so no element can ever be
        // written into it: the first Add or Insert finds _size equal to the length and calls Grow,
        // which gives the list an array of its own.
        static void Construct(List* list)
        {
            // One empty array per instance class, made on first use.
            auto* statics = StaticFields<Statics>(list->klass);
            // This null is also the value the exchange below expects to find, so empty serves both
            // as the test and as the comparand.
            KovraArray* empty = __atomic_load_n(&statics->s_emptyArray, __ATOMIC_ACQUIRE);
            if (!empty)
            {
                KovraArray* made = NewItems(list, 0);
                // If another thread was first, the exchange fails and writes that thread's array
                // into empty, which then replaces the one made here. On success empty is still
                // null, so it is set from made on the next line.
                if (!__atomic_compare_exchange_n(&statics->s_emptyArray, &empty, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) made = empty;
                empty = made;
            }
            list->_items = empty;
        }

        static void Construct(List* list, int32_t capacity)
        {
            // Tested before anything is allocated, so a negative capacity raises with _items still
            // untouched.
            if (capacity < 0) RaiseArgumentOutOfRange(ids::kLiteral_ParameterCapacity, ids::kLiteral_NonNegativeRequired);
            // Capacity 0 shares the empty array instead of allocating one for each list. The first
            // Grow then gives 4 slots, just as after the constructor without a capacity.
            if (capacity == 0) Construct(list);
            else list->_items = NewItems(list, capacity);
        }

        // Out of line and cold: Add's common path keeps no registers for it.
        [[gnu::noinline, gnu::cold]] static void Grow(List* list, int32_t minimum)
        {
            // Doubles the array: lengths run 0, 4, 8, 16 and so on, so a long run of Adds copies
            // each item a small constant number of times on average. A capacity of 5 grows to 10.
            // _size and _version are left to the caller.
            int32_t length = int32_t(list->_items->length);
            // Computed in 64 bits, because twice a large int32_t length would overflow before the
            // limit of 2146435071 below could be applied.
            int64_t wanted = length == 0 ? 4 : int64_t(length) * 2;
            if (wanted < minimum) wanted = minimum;
            if (wanted > 0x7FEFFFFF) wanted = 0x7FEFFFFF;
            KovraArray* items = NewItems(list, int32_t(wanted));
            // Copies without the element-type check: both arrays have the same class, so whatever
            // the old one held fits the new one. Just the first _size items are copied; the slots
            // after them stay as NewArray made them.
            if (list->_size) std::memcpy(items->elements, list->_items->elements, sizeof(T) * size_t(list->_size));
            // The old array is replaced, not changed. Code that took a pointer from Items before
            // this still points into the old one, which is why Add and Insert read _items again
            // after calling Grow.
            list->_items = items;
        }

        static T Get(List* list, int32_t index)
        {
            NullCheck(list);
            // One unsigned comparison covers both ends: index -1 becomes 4294967295 and fails like
            // any index past the end. The limit is _size, not the array length, so spare slots
            // cannot be read.
            if (__builtin_expect(uint32_t(index) >= uint32_t(list->_size), 0)) RaiseArgumentOutOfRange(ids::kLiteral_ParameterIndex, ids::kLiteral_IndexOutOfRange);
            return Items<T>(list->_items)[index];
        }

        static void Set(List* list, int32_t index, T item)
        {
            NullCheck(list);
            if (uint32_t(index) >= uint32_t(list->_size)) RaiseArgumentOutOfRange(ids::kLiteral_ParameterIndex, ids::kLiteral_IndexOutOfRange);
            // The store can raise for a reference of the wrong class. It comes before the version
            // change, so a refused item leaves both the list and its running enumerators valid.
            StoreItem<T>(list->_items, index, item);
            // Replacing an item counts as a change: an enumerator that is under way raises at its
            // next MoveNext, even though _size is the same.
            ++list->_version;
        }

        static void Add(List* list, T item)
        {
            NullCheck(list);
            int32_t size = list->_size;
            // A full array is the rare case, so the hint keeps the call to Grow off the straight
            // path. It must run before the store, which relies on slot number size being inside
            // the array.
            if (__builtin_expect(uint32_t(size) == list->_items->length, 0)) Grow(list, size + 1);
            // _size is inside the array: only a reference needs the element-type check.
            if constexpr (std::is_pointer_v<T>) StoreItem<T>(list->_items, size, item);
            else Items<T>(list->_items)[size] = item;
            // Raised after the store, so an item refused by the type check never becomes part of
            // the list.
            list->_size = size + 1;
            ++list->_version;
        }

        // Keeps the array and so the capacity. For types other than numbers and enums, the slots
        // from _size on are kept empty by RemoveAt and RemoveAll too, which is why clearing the
        // first _size slots is enough here.
        static void Clear(List* list)
        {
            NullCheck(list);
            // Cleared slots hold nothing for the collector. An array of numbers is never scanned
            // and its slots past _size are never read: it is left as it is.
            if constexpr (!std::is_arithmetic_v<T> && !std::is_enum_v<T>)
                if (list->_size) std::memset(list->_items->elements, 0, sizeof(T) * size_t(list->_size));
            list->_size = 0;
            ++list->_version;
        }

        // A linear search that returns the lowest matching index, or -1. The stored item is the
        // receiver of Equals and the searched one its argument; a null item finds the first null
        // slot.
        static int32_t IndexOf(List* list, T item)
        {
            NullCheck(list);
            T* items = Items<T>(list->_items);
            for (int32_t i = 0; i < list->_size; ++i)
                if (ValuesEqual<T>(items[i], item)) return i;
            return -1;
        }

        static void Insert(List* list, int32_t index, T item)
        {
            NullCheck(list);
            // Uses > where Get uses >=, because index equal to _size is valid and appends. With 3
            // items, 0 to 3 are accepted, while 4 and -1 raise.
            if (uint32_t(index) > uint32_t(list->_size)) RaiseArgumentOutOfRange(ids::kLiteral_ParameterIndex, ids::kLiteral_IndexWithinList);
            if (uint32_t(list->_size) == list->_items->length) Grow(list, list->_size + 1);
            // Taken after Grow, since a pointer from before it would lead into the replaced array.
            T* items = Items<T>(list->_items);
            // Checked before anything moves, so a refused item leaves the list as it was.
            if constexpr (std::is_pointer_v<T>)
                if (item && !IsStorable(list->_items, reinterpret_cast<KovraObject*>(item))) RaiseArrayTypeMismatch();
            // Source and target overlap, so this has to be memmove. With 3 items and index 1, two
            // items move from slots 1 and 2 to slots 2 and 3, leaving slot 1 free; at index _size
            // nothing moves.
            std::memmove(items + index + 1, items + index, sizeof(T) * size_t(list->_size - index));
            // A plain store is enough, as IsStorable has already accepted the reference above.
            items[index] = item;
            ++list->_size;
            ++list->_version;
        }

        // Closes the gap by moving the tail down one slot, so order is kept and the cost grows
        // with the number of items after index. The capacity does not shrink.
        static void RemoveAt(List* list, int32_t index)
        {
            NullCheck(list);
            if (uint32_t(index) >= uint32_t(list->_size)) RaiseArgumentOutOfRange(ids::kLiteral_ParameterIndex, ids::kLiteral_IndexOutOfRange);
            T* items = Items<T>(list->_items);
            // Lowered first, so that _size - index below is the number of items after the removed
            // one. With 4 items and index 1, _size becomes 3 and two items move from slots 2 and 3
            // to 1 and 2.
            --list->_size;
            std::memmove(items + index, items + index + 1, sizeof(T) * size_t(list->_size - index));
            // _size now names the slot that the last item left. Without the clearing it would keep
            // a second reference to that item and hold it alive for the collector.
            std::memset(items + list->_size, 0, sizeof(T));
            ++list->_version;
        }

        // Removes the first match and leaves later equal items in place. When nothing matches,
        // _version stays as it is and enumerators go on working.
        static bool Remove(List* list, T item)
        {
            int32_t index = IndexOf(list, item);
            if (index < 0) return false;
            RemoveAt(list, index);
            return true;
        }

        static void CopyTo(List* list, KovraArray* array, int32_t arrayIndex)
        {
            NullCheck(list);
            NullCheck(array);
            // The sum is made in 64 bits so that a large arrayIndex cannot wrap round to a small
            // number. An empty list may be copied to arrayIndex equal to the length, because
            // nothing is written.
            if (arrayIndex < 0 || int64_t(arrayIndex) + list->_size > int64_t(array->length))
                RaiseArgument(ids::kLiteral_ParameterArrayIndex, ids::kLiteral_DestinationTooShort);
            // Goes item by item through the checked store, since the target may have another
            // element class than the list's array. If an item is refused midway, the ones before
            // it have already been written.
            for (int32_t i = 0; i < list->_size; ++i) StoreItem<T>(array, arrayIndex + i, Items<T>(list->_items)[i]);
        }

        // The comparison of one sort. A delegate never changes, so one that is not combined is
        // bound once and its method called straight, as its Invoke would call it.
        template <typename Comparison, typename Invoke>
        struct SortComparison
        {
            Comparison* comparison;
            Invoke invoke;
            const KovraMethodInfo* invokeMethod;
            DelegateCall bound;

            int32_t Compare(const T& x, const T& y) const
            {
                // A combined delegate holds more than one method, so it has to go through its
                // Invoke, which takes the delegate itself as the first argument.
                if (bound.earlier) return invoke(comparison, x, y, invokeMethod);
                // With a target, the code pointer is called with that target in front of the two
                // items. Without one, the next line passes the items alone, so the two function
                // types must not be exchanged.
                if (bound.target) return reinterpret_cast<int32_t (*)(void*, T, T, const KovraMethodInfo*)>(bound.code)(bound.target, x, y, bound.method);
                return reinterpret_cast<int32_t (*)(T, T, const KovraMethodInfo*)>(bound.code)(x, y, bound.method);
            }
        };

        // Heap sort: unstable, as the class library's sort may be, and it never steps outside the
        // items it took at the start however the comparison answers (or changes the list meanwhile).
        template <typename Comparison, typename Invoke>
        static void Sort(List* list, Comparison* comparison, Invoke invoke, const KovraMethodInfo* invokeMethod)
        {
            NullCheck(list);
            if (!comparison) RaiseArgumentNullNamed(ids::kLiteral_ParameterComparison);
            KovraArray* array = list->_items;
            // Fixed for the whole sort, so a comparison that adds or removes items cannot move the
            // bounds. If the list grows meanwhile, the sort goes on in the array it took here.
            const int32_t count = int32_t(std::min<int64_t>(list->_size, int64_t(array->length)));
            T* items = Items<T>(array);
            // Lists of 0 or 1 items skip the heap and never call the comparison, yet _version
            // below still changes.
            if (count > 1)
            {
                const SortComparison<Comparison, Invoke> compare{comparison, invoke, invokeMethod, BoundCall(comparison)};
                // Builds a heap with the greatest item at the root, starting from the last item
                // that has a child. With 5 items that is index 1, then 0; items 2 to 4 are leaves
                // and already heaps.
                for (int32_t start = count / 2 - 1; start >= 0; --start) SiftDown(items, start, count, compare);
                // Swaps the greatest remaining item to the end and repairs the heap in front of
                // it. [2, 3, 1] becomes the heap [3, 2, 1]; the first swap gives [1, 2, 3] and the
                // repair [2, 1, 3]; the second swap gives [1, 2, 3], sorted.
                for (int32_t end = count - 1; end > 0; --end)
                {
                    T first = items[0];
                    items[0] = items[end];
                    items[end] = first;
                    SiftDown(items, 0, end, compare);
                }
            }
            ++list->_version;
        }

        // Keeps the items the predicate refuses, in order, over the items there were at the start;
        // the tail left behind is cleared so it holds nothing alive.
        template <typename Predicate, typename Invoke>
        static int32_t RemoveAll(List* list, Predicate* match, Invoke invoke, const KovraMethodInfo* invokeMethod)
        {
            NullCheck(list);
            if (!match) RaiseArgumentNullNamed(ids::kLiteral_ParameterMatch);
            KovraArray* array = list->_items;
            const int32_t count = int32_t(std::min<int64_t>(list->_size, int64_t(array->length)));
            T* items = Items<T>(array);
            // The next free place for a kept item, never ahead of i, so a write cannot overwrite
            // an item still to be tested. For [1, 2, 3, 4] and a predicate that matches even
            // numbers, 3 moves to slot 1, the tail is cleared and the result is 2.
            int32_t kept = 0;
            for (int32_t i = 0; i < count; ++i)
            {
                if (invoke(match, items[i], invokeMethod)) continue;
                if (kept != i) items[kept] = items[i];
                ++kept;
            }
            for (int32_t i = kept; i < count; ++i) items[i] = T{};
            list->_size = kept;
            // Changes even when no item matched, so enumerators started before the call raise
            // afterwards in any case.
            ++list->_version;
            return count - kept;
        }

        // Moves the item at root down until neither child is greater. It expects both subtrees
        // below root to be heaps already. end is exclusive, and no index at or past it is read,
        // whatever the comparison returns.
        template <typename Compare>
        static void SiftDown(T* items, int32_t root, int32_t end, const Compare& compare)
        {
            for (;;)
            {
                int32_t child = 2 * root + 1;
                if (child >= end) return;
                // Picks the greater of the two children; the second may not exist, so its index is
                // tested before it is compared. Swapping with the smaller one would put it above
                // its greater sibling and break the heap.
                if (child + 1 < end && compare.Compare(items[child], items[child + 1]) < 0) ++child;
                // Equal items stop the descent too, which saves swaps. Any result that is not
                // negative counts as being in order.
                if (!(compare.Compare(items[root], items[child]) < 0)) return;
                T held = items[root];
                items[root] = items[child];
                items[child] = held;
                root = child;
            }
        }

        static Enumerator GetEnumerator(List* list)
        {
            NullCheck(list);
            // Value initialisation sets _index to 0, which stands before the first item, and
            // _current to an empty value.
            Enumerator e{};
            e._list = list;
            e._version = list->_version;
            return e;
        }

        static KovraObject* GetBoxedEnumerator(List* list)
        {
            Enumerator e = GetEnumerator(list);
            // The boxed class comes from the list's own class, so the object reports the
            // enumerator type of the real element type and not that of the shared form.
            return Box(ClassContext(list->klass, kovra::ids::kContext_System_Collections_Generic_List_1_BoxedEnumerator), &e);
        }

        static bool MoveNext(Enumerator* e)
        {
            List* list = NullCheck(e->_list);
            // Tested before the end of the list is, so a change also raises on a call that would
            // otherwise have returned false.
            if (e->_version != list->_version) RaiseInvalidOperation(ids::kLiteral_CollectionModified);
            if (uint32_t(e->_index) < uint32_t(list->_size))
            {
                // _index names the next item, not the current one. The item is copied into
                // _current, so reading Current does not go back to the list.
                e->_current = Items<T>(list->_items)[e->_index];
                ++e->_index;
                return true;
            }
            // One past _size marks the walk as finished, and further calls keep returning false.
            // _current is emptied so that the enumerator does not hold on to the last item.
            e->_index = list->_size + 1;
            e->_current = T{};
            return false;
        }

        static void Reset(Enumerator* e)
        {
            // A reset does not pick up the new version: after a change to the list the enumerator
            // stays unusable and a new one is needed.
            if (e->_version != NullCheck(e->_list)->_version) RaiseInvalidOperation(ids::kLiteral_CollectionModified);
            e->_index = 0;
            e->_current = T{};
        }
    };

    // ---- Dictionary<TKey, TValue> ---------------------------------------------------------------
    // Chains over parallel arrays: _buckets[h % n] is the first entry of a chain plus one, _next the
    // next entry of the same chain (-1 ends it); freed entries form their own list through _next.
    template <typename Dictionary, typename Enumerator, typename Pair, typename Comparer, typename Key, typename Value>
    struct DictionaryCode
    {
        using Equals = bool (*)(Comparer*, Key, Key, const KovraMethodInfo*);
        using Hash = int32_t (*)(Comparer*, Key, const KovraMethodInfo*);

        // Allocates no tables; _buckets stays unset until the first Insert, and Find tests for
        // that. The free list is ended with -1 because 0 is the index of a real entry.
        static void Construct(Dictionary* d, const KovraMethodInfo*)
        {
            // EqualityComparer<TKey>.Default of the dictionary's own key type.
            const auto* getDefault = ClassContext<const KovraMethodInfo>(d->klass, kovra::ids::kContext_System_Collections_Generic_Dictionary_2_KeyComparer);
            using GetDefault = Comparer* (*)(const KovraMethodInfo*);
            // getDefault is also passed as the trailing argument, because Default finds its class,
            // and with it the key type, through the method it is given.
            d->_comparer = reinterpret_cast<GetDefault>(getDefault->methodPointer)(getDefault);
            d->_freeList = -1;
        }

        static void Construct(Dictionary* d, Comparer* comparer, const KovraMethodInfo* method)
        {
            // A null comparer is accepted and means the default one, so no later code needs to
            // test _comparer.
            if (!comparer)
            {
                Construct(d, method);
                return;
            }
            d->_comparer = comparer;
            d->_freeList = -1;
        }

        static int32_t HashOf(Dictionary* d, Key key)
        {
            if constexpr (std::is_pointer_v<Key>)
                if (!key) RaiseArgumentNullNamed(ids::kLiteral_ParameterKey);
            auto call = VirtualCall<Hash>(reinterpret_cast<KovraObject*>(d->_comparer),
                                          kovra::ids::kSlot_System_Collections_Generic_EqualityComparer_1_GetHashCode);
            // Dropping the sign bit keeps each stored hash at 0 or above, which leaves -1 free to
            // mark a freed entry. A comparer's result of -1 is stored as 2147483647.
            return call.function(d->_comparer, key, call.method) & 0x7FFFFFFF;
        }

        // Asks the dictionary's comparer and not ValuesEqual, so a comparer given to the
        // constructor decides. The caller passes the stored key first and the searched one second.
        static bool KeysEqual(Dictionary* d, Key a, Key b)
        {
            auto call = VirtualCall<Equals>(reinterpret_cast<KovraObject*>(d->_comparer),
                                            kovra::ids::kSlot_System_Collections_Generic_EqualityComparer_1_Equals);
            return call.function(d->_comparer, a, b, call.method);
        }

        // Returns the index of the entry in the parallel arrays, or -1. Get, TryGet, Insert and
        // Remove all start from it, so the null checks on the dictionary and the key made here
        // serve them too.
        static int32_t Find(Dictionary* d, Key key)
        {
            NullCheck(d);
            if constexpr (std::is_pointer_v<Key>)
                if (!key) RaiseArgumentNullNamed(ids::kLiteral_ParameterKey);
            // Comes after the key test, so a null key raises even for a dictionary that has never
            // held anything.
            if (!d->_buckets) return -1;
            int32_t hash = HashOf(d, key);
            int32_t* buckets = Items<int32_t>(d->_buckets);
            int32_t* hashes = Items<int32_t>(d->_hashCodes);
            int32_t* next = Items<int32_t>(d->_next);
            Key* keys = Items<Key>(d->_keys);
            // Buckets hold the index plus one, so 0 is an empty chain and the loop ends at once
            // with i at -1. With 3 buckets, hash 7 goes to bucket 1; a 3 stored there means the
            // chain starts at entry 2.
            for (int32_t i = buckets[uint32_t(hash) % d->_buckets->length] - 1; i >= 0; i = next[i])
                if (hashes[i] == hash && KeysEqual(d, keys[i], key)) return i;
            return -1;
        }

        // Makes all five arrays anew at one common length and rebuilds the chains, since hash %
        // size changes with the size: hash 7 is in bucket 1 of 3 but also in bucket 1 of 6, while
        // hash 5 moves from bucket 2 to bucket 5. Entries keep their indexes.
        static void Resize(Dictionary* d, int32_t size)
        {
            KovraClass* keyArray = ClassContext(d->klass, kovra::ids::kContext_System_Collections_Generic_Dictionary_2_KeyArray);
            KovraClass* valueArray = ClassContext(d->klass, kovra::ids::kContext_System_Collections_Generic_Dictionary_2_ValueArray);
            KovraClass* intClass = ClassOf(kovra::ids::kType_System_Int32);
            KovraArray* buckets = NewArray(intClass, size);
            KovraArray* hashes = NewArray(intClass, size);
            KovraArray* next = NewArray(intClass, size);
            KovraArray* keys = NewArray(keyArray->elementClass, size);
            KovraArray* values = NewArray(valueArray->elementClass, size);
            if (d->_count)
            {
                size_t n = size_t(d->_count);
                // _next and _buckets are not copied, as the loop below fills them for the new
                // size. Insert uses up freed entries before it calls this, so there is no free
                // list in the old _next to carry over.
                std::memcpy(hashes->elements, d->_hashCodes->elements, sizeof(int32_t) * n);
                std::memcpy(keys->elements, d->_keys->elements, sizeof(Key) * n);
                std::memcpy(values->elements, d->_values->elements, sizeof(Value) * n);
            }
            int32_t* b = Items<int32_t>(buckets);
            int32_t* h = Items<int32_t>(hashes);
            int32_t* x = Items<int32_t>(next);
            for (int32_t i = 0; i < d->_count; ++i)
            {
                if (h[i] < 0) continue;  // a freed entry
                uint32_t bucket = uint32_t(h[i]) % uint32_t(size);
                // Puts the entry at the head of its chain: the old head, or -1 for an empty
                // bucket, becomes its successor. This has to be read before the bucket is
                // overwritten.
                x[i] = b[bucket] - 1;
                b[bucket] = i + 1;
            }
            // The dictionary is switched over only when all the arrays are complete, so an
            // allocation that raises above leaves the old tables in use.
            d->_buckets = buckets;
            d->_hashCodes = hashes;
            d->_next = next;
            d->_keys = keys;
            d->_values = values;
        }

        // add chooses what an existing key means: true raises, false replaces its value. New keys
        // take the same path either way.
        static void Insert(Dictionary* d, Key key, Value value, bool add)
        {
            NullCheck(d);
            if constexpr (std::is_pointer_v<Key>)
                if (!key) RaiseArgumentNullNamed(ids::kLiteral_ParameterKey);
            int32_t found = Find(d, key);
            if (found >= 0)
            {
                if (add) RaiseArgument(ids::kLiteral_ParameterKey, ids::kLiteral_DuplicateKey);
                // Only the value is replaced. The entry keeps its first key object and its index,
                // so its place in an enumeration does not change.
                StoreItem<Value>(d->_values, found, value);
                ++d->_version;
                return;
            }
            int32_t hash = HashOf(d, key);
            int32_t index;
            if (d->_freeCount > 0)
            {
                // Takes the entry freed last. The next link of the free list must be read here,
                // because the same _next slot is overwritten with the chain link further down.
                index = d->_freeList;
                d->_freeList = Items<int32_t>(d->_next)[index];
                --d->_freeCount;
            }
            else
            {
                // The first insert makes 3 slots, after which a full table doubles to 6, 12, 24.
                // There are as many buckets as entries, so a full table averages one entry per
                // bucket.
                if (!d->_buckets || uint32_t(d->_count) == d->_buckets->length) Resize(d, d->_buckets ? int32_t(d->_buckets->length) * 2 : 3);
                index = d->_count++;
            }
            // Stored (and type-checked) before the entry joins its chain.
            StoreItem<Key>(d->_keys, index, key);
            StoreItem<Value>(d->_values, index, value);
            // Worked out after Resize may have run, since the number of buckets can have changed
            // since Find looked.
            uint32_t bucket = uint32_t(hash) % d->_buckets->length;
            int32_t* buckets = Items<int32_t>(d->_buckets);
            Items<int32_t>(d->_hashCodes)[index] = hash;
            Items<int32_t>(d->_next)[index] = buckets[bucket] - 1;
            // The last link to be set: from here on Find can reach the entry, whose key, value,
            // hash and successor are all in place.
            buckets[bucket] = index + 1;
            ++d->_version;
        }

        static Value Get(Dictionary* d, Key key)
        {
            int32_t found = Find(d, key);
            if (found < 0) RaiseKeyNotFound();
            return Items<Value>(d->_values)[found];
        }

        // Writes *value in both cases, giving an empty value for a missing key, so the caller
        // never sees what was there before. A null key still raises through Find.
        static bool TryGet(Dictionary* d, Key key, Value* value)
        {
            int32_t found = Find(d, key);
            *value = found < 0 ? Value{} : Items<Value>(d->_values)[found];
            return found >= 0;
        }

        static bool Remove(Dictionary* d, Key key)
        {
            int32_t found = Find(d, key);
            if (found < 0) return false;
            int32_t* hashes = Items<int32_t>(d->_hashCodes);
            int32_t* next = Items<int32_t>(d->_next);
            int32_t* buckets = Items<int32_t>(d->_buckets);
            // The bucket comes from the stored hash, so it must be read before that hash is
            // replaced by -1 below.
            uint32_t bucket = uint32_t(hashes[found]) % d->_buckets->length;
            // For the head of a chain the bucket takes over its successor. If there is none, next
            // is -1 and the bucket becomes 0, the mark for an empty chain.
            if (buckets[bucket] - 1 == found) buckets[bucket] = next[found] + 1;
            else
                for (int32_t i = buckets[bucket] - 1; i >= 0; i = next[i])
                    if (next[i] == found)
                    {
                        next[i] = next[found];
                        break;
                    }
            // The -1 makes MoveNext skip the entry. Key and value are emptied next, so that the
            // freed entry keeps no object alive.
            hashes[found] = -1;
            Items<Key>(d->_keys)[found] = Key{};
            Items<Value>(d->_values)[found] = Value{};
            // The entry has left its chain by now, so its _next slot can serve the free list.
            // Doing this before the unlinking above would lose the rest of the chain.
            next[found] = d->_freeList;
            d->_freeList = found;
            // _count stays as it is, since it is the number of slots taken so far, freed ones
            // included. After 5 inserts and 2 removals _count is 5, _freeCount is 2 and Count
            // gives 3.
            ++d->_freeCount;
            ++d->_version;
            return true;
        }

        static void Clear(Dictionary* d)
        {
            NullCheck(d);
            // Remove does not lower _count, so 0 means that no slot is in use. The test also keeps
            // a dictionary without tables from reaching _buckets.
            if (d->_count)
            {
                size_t n = d->_buckets->length;
                // Empty buckets make every old entry unreachable. _hashCodes and _next are left
                // alone: nothing reads them at or past _count, and Insert fills both when it takes
                // a slot again.
                std::memset(d->_buckets->elements, 0, sizeof(int32_t) * n);
                std::memset(d->_keys->elements, 0, sizeof(Key) * n);
                std::memset(d->_values->elements, 0, sizeof(Value) * n);
            }
            d->_count = 0;
            // The freed entries are forgotten together with the rest. A free list kept here would
            // hand out indexes beyond the new _count, which enumeration and Resize would not see.
            d->_freeList = -1;
            d->_freeCount = 0;
            ++d->_version;
        }

        static int32_t Count(Dictionary* d) { return NullCheck(d)->_count - d->_freeCount; }

        static Enumerator GetEnumerator(Dictionary* d)
        {
            NullCheck(d);
            Enumerator e{};
            e._dictionary = d;
            e._version = d->_version;
            return e;
        }

        static bool MoveNext(Enumerator* e)
        {
            Dictionary* d = NullCheck(e->_dictionary);
            if (e->_version != d->_version) RaiseInvalidOperation(ids::kLiteral_CollectionModified);
            // Walks the slots by index, not by chain. The order is that of insertion until a
            // removal; a key that reuses a freed slot then appears in the place of the removed
            // one.
            while (e->_index < d->_count)
            {
                int32_t i = e->_index++;
                if (Items<int32_t>(d->_hashCodes)[i] < 0) continue;
                e->_current.key = Items<Key>(d->_keys)[i];
                e->_current.value = Items<Value>(d->_values)[i];
                return true;
            }
            // Past _count, so further calls return false as long as the version matches. The pair
            // is emptied to let go of the last key and value.
            e->_index = d->_count + 1;
            e->_current = Pair{};
            return false;
        }
    };

    // ---- arrays through IList<T>, ICollection<T> and IEnumerable<T> -----------------------------
    template <typename Enumerator, typename T>
    struct ArrayCode
    {
        // The null check each array function needs, combined with the change to the struct that
        // has length and elements.
        static KovraArray* Self(System_Array* array) { return reinterpret_cast<KovraArray*>(NullCheck(array)); }

        static T Get(System_Array* array, int32_t index)
        {
            KovraArray* a = Self(array);
            // An array has no separate size, so its length is the limit. The unsigned comparison
            // refuses negative indexes as well.
            if (uint32_t(index) >= a->length) RaiseArgumentOutOfRange(ids::kLiteral_ParameterIndex, ids::kLiteral_IndexOutOfRange);
            return Items<T>(a)[index];
        }

        static void Set(System_Array* array, int32_t index, T item)
        {
            KovraArray* a = Self(array);
            if (uint32_t(index) >= a->length) RaiseArgumentOutOfRange(ids::kLiteral_ParameterIndex, ids::kLiteral_IndexOutOfRange);
            // The array may be of a more derived class than T suggests, so a reference is checked
            // on every store and can be refused.
            StoreItem<T>(a, index, item);
        }

        static int32_t IndexOf(System_Array* array, T item)
        {
            KovraArray* a = Self(array);
            for (uint32_t i = 0; i < a->length; ++i)
                if (ValuesEqual<T>(Items<T>(a)[i], item)) return int32_t(i);
            return -1;
        }

        // Copies the whole array, with the range tested in 64 bits before the first write. The
        // target's element class can differ, hence the checked store for each item.
        static void CopyTo(System_Array* array, KovraArray* target, int32_t index)
        {
            KovraArray* a = Self(array);
            NullCheck(target);
            if (index < 0 || int64_t(index) + a->length > int64_t(target->length)) RaiseArgument(ids::kLiteral_ParameterArrayIndex, ids::kLiteral_DestinationTooShort);
            for (uint32_t i = 0; i < a->length; ++i) StoreItem<T>(target, index + int64_t(i), Items<T>(a)[i]);
        }

        static KovraObject* GetEnumerator(System_Array* array, const KovraMethodInfo* method)
        {
            Enumerator e{};
            e._array = reinterpret_cast<System_Array*>(Self(array));
            // Starts before the first item, unlike the list's enumerator, whose _index names the
            // next one. Current uses this negative value to tell that MoveNext has not been
            // called.
            e._index = -1;
            // The enumerator class is looked up through the method and not through the array's
            // class, because here the element type is an argument of the method.
            return Box(MethodContext(method, kovra::ids::kContext_System_Array_InternalArray__IEnumerable_GetEnumerator_Enumerator), &e);
        }

        static bool MoveNext(Enumerator* e)
        {
            KovraArray* a = reinterpret_cast<KovraArray*>(NullCheck(e->_array));
            // At the end _index is set to the length and stays there on further calls. For an
            // empty array the first call compares 0 with 0, sets _index to 0 and returns false. No
            // version is needed, as an array's length does not change.
            if (e->_index + 1 >= int64_t(a->length))
            {
                e->_index = int32_t(a->length);
                return false;
            }
            ++e->_index;
            return true;
        }

        static T Current(Enumerator* e)
        {
            KovraArray* a = reinterpret_cast<KovraArray*>(NullCheck(e->_array));
            if (e->_index < 0) RaiseInvalidOperation(ids::kLiteral_EnumerationNotStarted);
            if (uint32_t(e->_index) >= a->length) RaiseInvalidOperation(ids::kLiteral_EnumerationFinished);
            // Reads the array at the time of the call, so a store made after MoveNext is seen. The
            // list's enumerator instead returns the copy it took in MoveNext.
            return Items<T>(a)[e->_index];
        }
    };

    // ---- Nullable<T> ----------------------------------------------------------------------------
    template <typename Nullable, typename T>
    struct NullableCode
    {
        static T Value(Nullable* n)
        {
            // Tested before value is read, so an empty nullable raises instead of giving the
            // default of T.
            if (!n->has_value) RaiseInvalidOperation(ids::kLiteral_NullableNoValue);
            return n->value;
        }
    };
}

// ---- List<T> and its enumerator, per shared form (I: the instance's name part, T: its C++ type,
// ADD: "_OutOfLine" where Add has an inline common case); used after
// `using namespace kovra::mscorlib` -----------------------------------------------------------------
#define KOVRA_LIST(I, T, ADD)                                                                                          \
    using List_##I = System_Collections_Generic_List_1_##I;                                                             \
    using ListEnumerator_##I = System_Collections_Generic_List_1_Enumerator_1_##I;                                      \
    using ListCode_##I = ListCode<List_##I, System_Collections_Generic_List_1_##I##_StaticFields, ListEnumerator_##I, T>; \
    void System_Collections_Generic_List_1_##I##__ctor(List_##I* __this, const KovraMethodInfo*)                       \
    {                                                                                                                    \
        ListCode_##I::Construct(__this);                                                                                 \
    }                                                                                                                    \
    void System_Collections_Generic_List_1_##I##__ctor_Int32(List_##I* __this, int32_t capacity, const KovraMethodInfo*) \
    {                                                                                                                    \
        ListCode_##I::Construct(__this, capacity);                                                                       \
    }                                                                                                                    \
    int32_t System_Collections_Generic_List_1_##I##_get_Count_OutOfLine(List_##I* __this, const KovraMethodInfo*)          \
    {                                                                                                                    \
        return NullCheck(__this)->_size;                                                                                 \
    }                                                                                                                    \
    int32_t System_Collections_Generic_List_1_##I##_get_Capacity(List_##I* __this, const KovraMethodInfo*)             \
    {                                                                                                                    \
        return int32_t(NullCheck(__this)->_items->length);                                                               \
    }                                                                                                                    \
    bool System_Collections_Generic_List_1_##I##_System_Collections_Generic_ICollection_1_T__get_IsReadOnly(            \
        List_##I*, const KovraMethodInfo*)                                                                               \
    {                                                                                                                    \
        return false;                                                                                                    \
    }                                                                                                                    \
    T System_Collections_Generic_List_1_##I##_get_Item_OutOfLine(List_##I* __this, int32_t index, const KovraMethodInfo*) \
    {                                                                                                                    \
        return ListCode_##I::Get(__this, index);                                                                         \
    }                                                                                                                    \
    void System_Collections_Generic_List_1_##I##_set_Item(List_##I* __this, int32_t index, T item, const KovraMethodInfo*) \
    {                                                                                                                    \
        ListCode_##I::Set(__this, index, item);                                                                          \
    }                                                                                                                    \
    void System_Collections_Generic_List_1_##I##_Add##ADD(List_##I* __this, T item, const KovraMethodInfo*)          \
    {                                                                                                                    \
        ListCode_##I::Add(__this, item);                                                                                 \
    }                                                                                                                    \
    void System_Collections_Generic_List_1_##I##_Clear(List_##I* __this, const KovraMethodInfo*)                       \
    {                                                                                                                    \
        ListCode_##I::Clear(__this);                                                                                     \
    }                                                                                                                    \
    bool System_Collections_Generic_List_1_##I##_Contains(List_##I* __this, T item, const KovraMethodInfo*)            \
    {                                                                                                                    \
        return ListCode_##I::IndexOf(__this, item) >= 0;                                                                 \
    }                                                                                                                    \
    void System_Collections_Generic_List_1_##I##_CopyTo(List_##I* __this, KovraArray* array, int32_t arrayIndex,       \
                                                        const KovraMethodInfo*)                                         \
    {                                                                                                                    \
        ListCode_##I::CopyTo(__this, array, arrayIndex);                                                                 \
    }                                                                                                                    \
    int32_t System_Collections_Generic_List_1_##I##_IndexOf(List_##I* __this, T item, const KovraMethodInfo*)          \
    {                                                                                                                    \
        return ListCode_##I::IndexOf(__this, item);                                                                      \
    }                                                                                                                    \
    void System_Collections_Generic_List_1_##I##_Insert(List_##I* __this, int32_t index, T item, const KovraMethodInfo*) \
    {                                                                                                                    \
        ListCode_##I::Insert(__this, index, item);                                                                       \
    }                                                                                                                    \
    bool System_Collections_Generic_List_1_##I##_Remove(List_##I* __this, T item, const KovraMethodInfo*)              \
    {                                                                                                                    \
        return ListCode_##I::Remove(__this, item);                                                                       \
    }                                                                                                                    \
    void System_Collections_Generic_List_1_##I##_RemoveAt(List_##I* __this, int32_t index, const KovraMethodInfo*)     \
    {                                                                                                                    \
        ListCode_##I::RemoveAt(__this, index);                                                                           \
    }                                                                                                                    \
    void System_Collections_Generic_List_1_##I##_Sort(List_##I* __this, System_Comparison_1_##I* comparison,           \
                                                      const KovraMethodInfo*)                                           \
    {                                                                                                                    \
        ListCode_##I::Sort(__this, comparison, &System_Comparison_1_##I##_Invoke,                                        \
                           MethodOf(kovra::ids::kMethod_System_Comparison_1_##I##_Invoke));                              \
    }                                                                                                                    \
    int32_t System_Collections_Generic_List_1_##I##_RemoveAll(List_##I* __this, System_Predicate_1_##I* match,         \
                                                          const KovraMethodInfo*)                                       \
    {                                                                                                                    \
        return ListCode_##I::RemoveAll(__this, match, &System_Predicate_1_##I##_Invoke,                                  \
                                       MethodOf(kovra::ids::kMethod_System_Predicate_1_##I##_Invoke));                   \
    }                                                                                                                    \
    ListEnumerator_##I System_Collections_Generic_List_1_##I##_GetEnumerator(List_##I* __this, const KovraMethodInfo*) \
    {                                                                                                                    \
        return ListCode_##I::GetEnumerator(__this);                                                                      \
    }                                                                                                                    \
    KovraObject* System_Collections_Generic_List_1_##I##_System_Collections_Generic_IEnumerable_1_T__GetEnumerator(     \
        List_##I* __this, const KovraMethodInfo*)                                                                        \
    {                                                                                                                    \
        return ListCode_##I::GetBoxedEnumerator(__this);                                                                 \
    }                                                                                                                    \
    void System_Collections_Generic_List_1_Enumerator_1_##I##__ctor(ListEnumerator_##I* __this, List_##I* list,        \
                                                                    const KovraMethodInfo*)                             \
    {                                                                                                                    \
        *__this = ListCode_##I::GetEnumerator(list);                                                                     \
    }                                                                                                                    \
    T System_Collections_Generic_List_1_Enumerator_1_##I##_get_Current(ListEnumerator_##I* __this, const KovraMethodInfo*) \
    {                                                                                                                    \
        return __this->_current;                                                                                         \
    }                                                                                                                    \
    bool System_Collections_Generic_List_1_Enumerator_1_##I##_MoveNext(ListEnumerator_##I* __this, const KovraMethodInfo*) \
    {                                                                                                                    \
        return ListCode_##I::MoveNext(__this);                                                                           \
    }                                                                                                                    \
    void System_Collections_Generic_List_1_Enumerator_1_##I##_Dispose(ListEnumerator_##I*, const KovraMethodInfo*)     \
    {                                                                                                                    \
    }                                                                                                                    \
    void System_Collections_Generic_List_1_Enumerator_1_##I##_System_Collections_Generic_IEnumerator_1_T__Reset(        \
        ListEnumerator_##I* __this, const KovraMethodInfo*)                                                              \
    {                                                                                                                    \
        ListCode_##I::Reset(__this);                                                                                     \
    }
