/*
 * Runs translated generic collection code (List, Dictionary, Nullable, and arrays seen through
 * their interfaces) directly from C++ and compares contents, private fields and raised exceptions
 * with exact expectations. Objects are allocated through the runtime and then constructed by an
 * explicit call to the translated constructor. Reference-type instances such as List<String> run
 * the code of the Object instance, so several tests check that the object's class, its sharing
 * data or the method record supplies the real type argument. Interface methods are looked up first
 * and then called with both the function and the method record found. A last test walks the table
 * of generic instances and invokes each entry once.
 */
#include "Tests/Kovra/Vm/VmTestSupport.h"

#include <cstdlib>
#include <functional>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/TranslatedCode.h"
#include "libkovra/vm/Type.h"
#include "libkovra/vm/TypeName.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;
using kovra::vm::translated::InterfaceCall;
using kovra::vm::translated::MethodOf;

namespace
{
    using Collections = VmTest;
    namespace ids = kovra::ids;

    using IntList = System_Collections_Generic_List_1_System_Int32;
    using SharedList = System_Collections_Generic_List_1_System_Object;
    using StringIntMap = System_Collections_Generic_Dictionary_2_System_Object_System_Int32;
    using IntObjectMap = System_Collections_Generic_Dictionary_2_System_Int32_System_Object;

    // Turns a type index from the ids header into its runtime class. Tests use it for generic
    // definitions and closed instances alike.
    KovraClass* C(int32_t usage) { return MetadataCache::GetClassFromTypeIndex(usage); }
    // Builds a managed string and returns it as System_Object*, the type the shared code takes for
    // reference arguments. Repeated calls with the same text serve as equal keys that are separate
    // objects.
    System_Object* S(const char* text) { return reinterpret_cast<System_Object*>(String::New(text)); }

    // Allocation and construction are separate steps: Object::New gives an object of the class,
    // and the constructor must run before any member is used, since it installs the empty _items
    // array.
    IntList* NewIntList()
    {
        auto* list = reinterpret_cast<IntList*>(Object::New(C(ids::kType_System_Collections_Generic_List_1_System_Int32)));
        // The constructor gets its own method record here, while the member calls in the tests
        // pass null for that last parameter.
        System_Collections_Generic_List_1_System_Int32__ctor(list, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Int32__ctor));
        return list;
    }

    // A List<String>: its object's class is List<String>, its code List<Object>'s.
    SharedList* NewStringList()
    {
        // The class given to Object::New is what makes this a list of strings. The constructor on
        // the next line is the Object instance's, so it has to find the element type through the
        // object.
        auto* list = reinterpret_cast<SharedList*>(Object::New(C(ids::kType_System_Collections_Generic_List_1_System_String)));
        System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
        return list;
    }

    // Checks the list's fields after each operation, then growth, index checks, null receivers and
    // the enumerator's version check. All parts use one list, so the later expected numbers depend
    // on the earlier calls.
    TEST_F(Collections, ListOfInt32ChangesItsVersionAndChecksIndices)
    {
        IntList* list = NewIntList();
        // Stands for the method record in the member calls below, which work on Int32 without
        // needing one.
        const KovraMethodInfo* none = nullptr;
        EXPECT_EQ(list->_version, 0);
        // A new list has an array of length 0 rather than a null _items, so the length can be read
        // at once.
        EXPECT_EQ(list->_items->length, 0u);
        struct Step
        {
            // One operation and the state expected after it: what labels a failure, run performs
            // the call, and the rest are the size, version and contents to find.
            const char* what;
            std::function<void()> run;
            int32_t size, version;
            std::vector<int32_t> items;
        };
        // The steps build on each other and must stay in this order. A successful change adds one
        // to the version, including set_Item and Clear, while removing an absent value or reading
        // adds nothing: Remove 7 gives 7, Remove 99 and the read leave 7, and Clear gives 8.
        const Step steps[] = {
            {"Add 5", [&] { System_Collections_Generic_List_1_System_Int32_Add(list, 5, none); }, 1, 1, {5}},
            {"Add 7", [&] { System_Collections_Generic_List_1_System_Int32_Add(list, 7, none); }, 2, 2, {5, 7}},
            {"set [0] = 9", [&] { System_Collections_Generic_List_1_System_Int32_set_Item(list, 0, 9, none); }, 2, 3, {9, 7}},
            {"Insert 4 at 0", [&] { System_Collections_Generic_List_1_System_Int32_Insert(list, 0, 4, none); }, 3, 4, {4, 9, 7}},
            {"Insert 8 at the end", [&] { System_Collections_Generic_List_1_System_Int32_Insert(list, 3, 8, none); }, 4, 5, {4, 9, 7, 8}},
            {"RemoveAt 1", [&] { System_Collections_Generic_List_1_System_Int32_RemoveAt(list, 1, none); }, 3, 6, {4, 7, 8}},
            {"Remove 7", [&] { EXPECT_TRUE(System_Collections_Generic_List_1_System_Int32_Remove(list, 7, none)); }, 2, 7, {4, 8}},
            {"Remove 99 (absent)", [&] { EXPECT_FALSE(System_Collections_Generic_List_1_System_Int32_Remove(list, 99, none)); }, 2, 7, {4, 8}},
            {"read [1]", [&] { EXPECT_EQ(System_Collections_Generic_List_1_System_Int32_get_Item(list, 1, none), 8); }, 2, 7, {4, 8}},
            {"Clear", [&] { System_Collections_Generic_List_1_System_Int32_Clear(list, none); }, 0, 8, {}},
        };
        for (const Step& step : steps)
        {
            step.run();
            EXPECT_EQ(list->_size, step.size) << step.what;
            EXPECT_EQ(list->_version, step.version) << step.what;
            // Copies just the first _size elements. The array is usually longer than the list, and
            // slots past the count are not part of its contents.
            std::vector<int32_t> items(reinterpret_cast<int32_t*>(list->_items->elements), reinterpret_cast<int32_t*>(list->_items->elements) + list->_size);
            EXPECT_EQ(items, step.items) << step.what;
        }

        // Growth: 4 slots, then doubled.
        for (int32_t i = 0; i < 5; ++i) System_Collections_Generic_List_1_System_Int32_Add(list, i, none);
        // The list never held more than four items in the steps above, so the fifth Add here is
        // the one that doubles the storage from 4 to 8.
        EXPECT_EQ(System_Collections_Generic_List_1_System_Int32_get_Capacity(list, none), 8);
        EXPECT_EQ(System_Collections_Generic_List_1_System_Int32_IndexOf(list, 3, none), 3);

        // Indices at or past _size (and negative ones) are refused, though the array is larger.
        for (int32_t index : {5, 6, -1, int32_t(0x80000000u)})
        {
            // With 5 items in 8 slots, indices 5 and 6 would still land inside the array, so the
            // check has to be against _size. The two negative values show that the sign is covered
            // as well.
            Raised r = RaisedBy([&] { System_Collections_Generic_List_1_System_Int32_get_Item(list, index, none); });
            EXPECT_EQ(r.type, "System.ArgumentOutOfRangeException") << index;
            EXPECT_EQ(r.message, "Index was out of range. Must be non-negative and less than the size of the collection.");
            // The setter must refuse the same indices. If it let one through, the version compared
            // further down would also be off.
            EXPECT_EQ(RaisedBy([&] { System_Collections_Generic_List_1_System_Int32_set_Item(list, index, 1, none); }).type,
                      "System.ArgumentOutOfRangeException");
        }
        // Insert accepts an index equal to the count, as the step that put 8 at index 3 of 3 items
        // shows. With 5 items, 6 is therefore the first index refused.
        EXPECT_EQ(RaisedBy([&] { System_Collections_Generic_List_1_System_Int32_Insert(list, 6, 1, none); }).type, "System.ArgumentOutOfRangeException");
        // A null list: the inline accessors leave it to the methods' bodies, which raise.
        IntList* const missing = nullptr;
        SharedList* const missingShared = nullptr;
        // Covers both the Int32 instance and the shared Object instance, since each has functions
        // of its own.
        for (const auto& call : std::vector<std::function<void()>>{
                 [&] { System_Collections_Generic_List_1_System_Int32_get_Count(missing, none); },
                 [&] { System_Collections_Generic_List_1_System_Int32_get_Item(missing, 0, none); },
                 [&] { System_Collections_Generic_List_1_System_Int32_Add(missing, 1, none); },
                 [&] { System_Collections_Generic_List_1_System_Object_get_Count(missingShared, none); },
                 [&] { System_Collections_Generic_List_1_System_Object_get_Item(missingShared, 0, none); }})
            EXPECT_EQ(RaisedBy(call).type, "System.NullReferenceException");
        // Clear left the version at 8 and the five Adds brought it to 13. None of the refused
        // calls in between may have counted.
        EXPECT_EQ(list->_version, 13);

        // Enumerating while the list changes.
        auto e = System_Collections_Generic_List_1_System_Int32_GetEnumerator(list, none);
        // The enumerator is a struct held by value in this frame, so its methods take its address
        // and advance it in place. It has to be moved once before get_Current gives the first
        // item, which is 0.
        EXPECT_TRUE(System_Collections_Generic_List_1_Enumerator_1_System_Int32_MoveNext(&e, none));
        EXPECT_EQ(System_Collections_Generic_List_1_Enumerator_1_System_Int32_get_Current(&e, none), 0);
        // Raises the version from 13 to 14 behind the enumerator's back. The next MoveNext must
        // notice the difference and raise instead of continuing.
        System_Collections_Generic_List_1_System_Int32_Add(list, 1, none);
        Raised changed = RaisedBy([&] { System_Collections_Generic_List_1_Enumerator_1_System_Int32_MoveNext(&e, none); });
        EXPECT_EQ(changed.type, "System.InvalidOperationException");
        EXPECT_EQ(changed.message, "Collection was modified; enumeration operation may not execute.");
    }

    // Each Add that finds the storage full moves to a new array: 4 slots, then twice as many, with
    // every value kept across each step, for a list of values and one of references.
    TEST_F(Collections, ListsGrowingPastEachCapacityStep)
    {
        const KovraMethodInfo* none = nullptr;
        // Count after the Add, capacity then: at each step's edge and just past it.
        const std::map<int32_t, int32_t> capacityAt = {{1, 4},   {4, 4},    {5, 8},    {8, 8},    {9, 16},   {16, 16},
                                                       {17, 32}, {32, 32},  {33, 64},  {64, 64},  {65, 128}, {128, 128},
                                                       {129, 256}, {200, 256}};
        // The two lists grow in step, so one table of capacities serves both the value instance
        // and the shared reference instance.
        IntList* values = NewIntList();
        SharedList* strings = NewStringList();
        // Before the first Add the capacity is 0. The first 4 slots are made on demand.
        EXPECT_EQ(System_Collections_Generic_List_1_System_Int32_get_Capacity(values, none), 0);
        std::vector<System_Object*> added;
        for (int32_t n = 0; n < 200; ++n)
        {
            // n * 3 + 1 is never 0, running from 1 to 598, so a slot left unwritten by a move to a
            // larger array cannot pass for a stored value.
            System_Collections_Generic_List_1_System_Int32_Add(values, n * 3 + 1, none);
            // Keeps the pointer of each string, so that the check after the loop can compare
            // identity and not just text.
            added.push_back(S(std::to_string(n).c_str()));
            System_Collections_Generic_List_1_System_Object_Add(strings, added.back(), none);
            // The table is keyed by the count after the Add, hence n + 1. For n = 4 the fifth item
            // has just gone in and the capacity must be 8; counts without an entry are skipped.
            auto at = capacityAt.find(n + 1);
            if (at == capacityAt.end()) continue;
            EXPECT_EQ(System_Collections_Generic_List_1_System_Int32_get_Capacity(values, none), at->second) << n + 1;
            EXPECT_EQ(System_Collections_Generic_List_1_System_Object_get_Capacity(strings, none), at->second) << n + 1;
        }
        // The counts are asserted, not just expected, because the loop below indexes up to 199 in
        // both lists.
        ASSERT_EQ(System_Collections_Generic_List_1_System_Int32_get_Count(values, none), 200);
        ASSERT_EQ(System_Collections_Generic_List_1_System_Object_get_Count(strings, none), 200);
        for (int32_t i = 0; i < 200; ++i)
        {
            ASSERT_EQ(System_Collections_Generic_List_1_System_Int32_get_Item(values, i, none), i * 3 + 1) << i;
            // Compares pointers: growing must carry over the same string objects.
            ASSERT_EQ(System_Collections_Generic_List_1_System_Object_get_Item(strings, i, none), added[size_t(i)]) << i;
        }
        // 200 Adds give version 200, so moving to a larger array does not count as a change of its
        // own.
        EXPECT_EQ(values->_version, 200);
    }

    // Add's common path writes the count and the version together: a version at either end of its
    // range wraps as an int does and carries nothing into the count, with room left (3 of 4 slots
    // taken) and with the storage full (4 of 4, the growing path).
    TEST_F(Collections, AddWrapsTheVersionAndKeepsTheCount)
    {
        const KovraMethodInfo* none = nullptr;
        // Pairs of the version before and after one Add. From -1 the 32 bits go to 0, the case
        // where a carry could leak into a neighbouring count; from 0x7FFFFFFF they go to the
        // lowest int.
        const std::pair<int32_t, int32_t> versions[] = {{-1, 0}, {0x7FFFFFFF, int32_t(0x80000000u)}};
        for (const auto& [before, after] : versions)
            for (int32_t filled : {3, 4})
            {
                // A fresh list for each of the four combinations, so that 3 items sit in 4 slots
                // and 4 items fill them exactly.
                IntList* list = NewIntList();
                for (int32_t i = 0; i < filled; ++i) System_Collections_Generic_List_1_System_Int32_Add(list, 10 + i, none);
                // Written straight into the field after the filling, because each Add above
                // changes the version itself.
                list->_version = before;
                System_Collections_Generic_List_1_System_Int32_Add(list, 42, none);
                // With 3 filled and a version of -1, the result is count 4, version 0 and capacity
                // 4. With 4 filled it is count 5, version 0 and capacity 8.
                EXPECT_EQ(list->_size, filled + 1) << before << " " << filled;
                EXPECT_EQ(list->_version, after) << before << " " << filled;
                EXPECT_EQ(System_Collections_Generic_List_1_System_Int32_get_Capacity(list, none), filled == 4 ? 8 : 4);
                // The old values 10, 11, 12 and so on must still be in place, and 42 must sit
                // right after them at index filled.
                for (int32_t i = 0; i < filled; ++i) EXPECT_EQ(System_Collections_Generic_List_1_System_Int32_get_Item(list, i, none), 10 + i);
                EXPECT_EQ(System_Collections_Generic_List_1_System_Int32_get_Item(list, filled, none), 42);
            }
    }

    // Shows that shared code keeps the real element type: the backing array is a String[], stores
    // of other objects are refused, and the boxed enumerator is also one of String.
    TEST_F(Collections, ListOfStringHoldsAStringArray)
    {
        SharedList* list = NewStringList();
        // The one-dimensional array class of String. Comparing class pointers works because the
        // same class is returned for the same element and rank.
        KovraClass* stringArray = Class::GetArrayClass(g_CoreClasses.stringClass, 1);
        // The empty array every List<String> starts with is a String[] of its own instance class.
        EXPECT_EQ(list->_items->klass, stringArray);
        EXPECT_EQ(list->_items->length, 0u);
        // Two new lists hold the very same empty array, so it is shared by the instance and not
        // allocated per list.
        EXPECT_EQ(NewStringList()->_items, list->_items);
        // The counterpart with a real List<Object>: the same constructor code runs, yet its empty
        // array is an Object[].
        auto* objects = reinterpret_cast<SharedList*>(Object::New(C(ids::kType_System_Collections_Generic_List_1_System_Object)));
        System_Collections_Generic_List_1_System_Object__ctor(objects, nullptr);
        EXPECT_EQ(objects->_items->klass, Class::GetArrayClass(g_CoreClasses.objectClass, 1));

        // The fifth letter makes the list outgrow its first 4 slots, so the class check that
        // follows looks at an array made by the growing path.
        for (const char* letter : {"a", "b", "c", "d", "e"}) System_Collections_Generic_List_1_System_Object_Add(list, S(letter), nullptr);
        EXPECT_EQ(list->_items->klass, stringArray);
        EXPECT_EQ(list->_size, 5);

        // Another object in a String[]: refused, and the list is as it was.
        auto* holder = reinterpret_cast<System_Object*>(Object::New(C(ids::kType_KovraTests_Holder)));
        // Taken before the three refused stores, to show afterwards that none of them touched the
        // version.
        int32_t version = list->_version;
        // The element type is checked on the store and must fail before the count or the version
        // changes, otherwise the list would claim an item it does not hold.
        EXPECT_EQ(RaisedBy([&] { System_Collections_Generic_List_1_System_Object_Add(list, holder, nullptr); }).type, "System.ArrayTypeMismatchException");
        EXPECT_EQ(RaisedBy([&] { System_Collections_Generic_List_1_System_Object_Insert(list, 0, holder, nullptr); }).type,
                  "System.ArrayTypeMismatchException");
        EXPECT_EQ(RaisedBy([&] { System_Collections_Generic_List_1_System_Object_set_Item(list, 0, holder, nullptr); }).type,
                  "System.ArrayTypeMismatchException");
        EXPECT_EQ(list->_size, 5);
        EXPECT_EQ(list->_version, version);
        // Index 0 was the target of both the refused Insert and the refused set_Item, so this
        // shows that nothing was shifted or overwritten.
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(System_Collections_Generic_List_1_System_Object_get_Item(list, 0, nullptr))), "a");

        // Equality of strings is by their units: a fresh "c" is found.
        EXPECT_EQ(System_Collections_Generic_List_1_System_Object_IndexOf(list, S("c"), nullptr), 2);
        // Removes by an equal string, not the stored object. The remaining four letters move down
        // one place, so "b" is now at index 0 and slot 4 becomes free.
        EXPECT_TRUE(System_Collections_Generic_List_1_System_Object_Remove(list, S("a"), nullptr));
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(System_Collections_Generic_List_1_System_Object_get_Item(list, 0, nullptr))), "b");
        EXPECT_EQ(list->_size, 4);
        // The slot a removal frees holds nothing for the collector.
        EXPECT_EQ(reinterpret_cast<KovraObject**>(list->_items->elements)[4], nullptr);

        // Through IEnumerable<String>: a boxed List<String>.Enumerator<String>.
        const KovraType* string = g_CoreClasses.stringClass->byvalType;
        // Closes the generic interface over String. The arguments are passed as an array of types
        // with its length, here a single one.
        KovraClass* enumerable = MetadataCache::ClassForTypeArguments(g_CoreClasses.genericIEnumerableClass, &string, 1);
        using GetEnumerator = KovraObject* (*)(KovraObject*, const KovraMethodInfo*);
        // Looks up the list's implementation by interface and slot. The result holds the function
        // to call and the method record, and that record has to be passed as the last argument.
        auto call = InterfaceCall<GetEnumerator>(reinterpret_cast<KovraObject*>(list), enumerable, ids::kSlot_System_Collections_Generic_IEnumerable_1_GetEnumerator);
        KovraObject* boxed = call.function(reinterpret_cast<KovraObject*>(list), call.method);
        ASSERT_NE(boxed, nullptr);
        EXPECT_EQ(Type::GetName(boxed->klass->byvalType, 0), "System.Collections.Generic.List.Enumerator<System.String>");
    }

    // What shared code reads instead of its C++ types.
    TEST_F(Collections, GenericSharingDataOfInstances)
    {
        // Only the class is needed here; no list is created.
        KovraClass* strings = C(ids::kType_System_Collections_Generic_List_1_System_String);
        // The sharing data is read only after Class::Init, and the same is done below for the
        // dictionary and the array class.
        Class::Init(strings);
        ASSERT_NE(strings->genericSharingData, nullptr);
        // The entries are untyped pointers whose kind depends on the index: this one is a type,
        // the array and enumerator entries are classes, and the dictionary's comparer entry is a
        // method. A cast must match its index.
        auto* item = static_cast<const KovraType*>(strings->genericSharingData[ids::kContext_System_Collections_Generic_List_1_Item]);
        EXPECT_TRUE(TypeCompare(item, g_CoreClasses.stringClass->byvalType));
        EXPECT_EQ(strings->genericSharingData[ids::kContext_System_Collections_Generic_List_1_ItemArray], Class::GetArrayClass(g_CoreClasses.stringClass, 1));
        auto* enumerator = static_cast<const KovraClass*>(strings->genericSharingData[ids::kContext_System_Collections_Generic_List_1_BoxedEnumerator]);
        // Must be non-null, since the type argument is read through it two lines on.
        ASSERT_NE(enumerator->genericClass, nullptr);
        EXPECT_STREQ(enumerator->name, "Enumerator`1");
        EXPECT_TRUE(TypeCompare(enumerator->genericClass->context.classArguments->arguments[0], g_CoreClasses.stringClass->byvalType));

        // A method entry: EqualityComparer<String>.get_Default, running EqualityComparer<Object>'s code.
        KovraClass* map = C(ids::kType_System_Collections_Generic_Dictionary_2_System_String_System_Int32);
        Class::Init(map);
        auto* getDefault = static_cast<const KovraMethodInfo*>(map->genericSharingData[ids::kContext_System_Collections_Generic_Dictionary_2_KeyComparer]);
        const KovraType* string = g_CoreClasses.stringClass->byvalType;
        EXPECT_STREQ(getDefault->name, "get_Default");
        // The record belongs to EqualityComparer<String>, closed here from the definition,
        // although the code it points to is the one compiled for Object.
        EXPECT_EQ(getDefault->declaringClass, MetadataCache::ClassForTypeArguments(C(ids::kType_System_Collections_Generic_EqualityComparer_1), &string, 1));
        EXPECT_EQ(getDefault->methodPointer, reinterpret_cast<KovraMethodPointer>(&System_Collections_Generic_EqualityComparer_1_System_Object_get_Default));
        using GetDefault = KovraObject* (*)(const KovraMethodInfo*);
        // get_Default takes no receiver, so the method record is its only argument and the only
        // way for the shared code to learn that String is meant.
        KovraObject* comparer = reinterpret_cast<GetDefault>(getDefault->methodPointer)(getDefault);
        // The comparer's class follows the record, not the code that ran: it is
        // EqualityComparer<String>.
        EXPECT_EQ(comparer->klass, getDefault->declaringClass);
        EXPECT_EQ(reinterpret_cast<GetDefault>(getDefault->methodPointer)(getDefault), comparer);  // made once

        // A generic method's entry: the array enumerator class of its own method argument (the first
        // binding is IEnumerable<Int32>'s, those of ValueType and Object follow).
        KovraClass* ints = Class::GetArrayClass(g_CoreClasses.int32Class, 1);
        Class::Init(ints);
        const KovraMethodInfo* bound = nullptr;
        // Several methods of the array class share this name, one per element interface, so the
        // loop stops at the first match. Going on would end at a binding for another argument.
        for (uint16_t i = 0; i < ints->methodCount && !bound; ++i)
            if (std::string(ints->methods[i]->name) == "System.Collections.Generic.IEnumerable`1.GetEnumerator") bound = ints->methods[i];
        ASSERT_NE(bound, nullptr);
        // For this bound method the definition data is a table of classes indexed by the method's
        // own context ids, unlike the class-level tables above.
        auto* arrayEnumerator = static_cast<const KovraClass* const*>(bound->definitionData)[ids::kContext_System_Array_InternalArray__IEnumerable_GetEnumerator_Enumerator];
        EXPECT_STREQ(arrayEnumerator->name, "InternalEnumerator`1");
        EXPECT_TRUE(TypeCompare(arrayEnumerator->genericClass->context.classArguments->arguments[0], g_CoreClasses.int32Class->byvalType));
    }

    // Takes one dictionary through growth, removal, reuse, refusals, enumeration and clearing.
    // Later counts rely on which keys the earlier parts left.
    TEST_F(Collections, DictionaryOfStringToInt32)
    {
        // The object's class has String keys while the code is that of Object keys. Object keys
        // and Int32 values are the layout the C++ struct describes.
        auto* map = reinterpret_cast<StringIntMap*>(Object::New(C(ids::kType_System_Collections_Generic_Dictionary_2_System_String_System_Int32)));
        System_Collections_Generic_Dictionary_2_System_Object_System_Int32__ctor(map, nullptr);
        // Enough keys to grow the table several times; looked up through equal, distinct strings.
        for (int32_t i = 0; i < 40; ++i) System_Collections_Generic_Dictionary_2_System_Object_System_Int32_Add(map, S(std::to_string(i).c_str()), i * 10, nullptr);
        EXPECT_EQ(System_Collections_Generic_Dictionary_2_System_Object_System_Int32_get_Count(map, nullptr), 40);
        // The key array is a String[] even though the constructor got a null method record, so the
        // key type came from the object's class.
        EXPECT_EQ(map->_keys->klass, Class::GetArrayClass(g_CoreClasses.stringClass, 1));
        EXPECT_EQ(System_Collections_Generic_Dictionary_2_System_Object_System_Int32_get_Item(map, S("17"), nullptr), 170);
        // Removes the 20 even keys, each through a newly made string, and leaves the 20 odd ones.
        for (int32_t i = 0; i < 40; i += 2) EXPECT_TRUE(System_Collections_Generic_Dictionary_2_System_Object_System_Int32_Remove(map, S(std::to_string(i).c_str()), nullptr));
        // "0" went in the loop above. Removing it again reports false and must not lower the
        // count.
        EXPECT_FALSE(System_Collections_Generic_Dictionary_2_System_Object_System_Int32_Remove(map, S("0"), nullptr));
        EXPECT_EQ(System_Collections_Generic_Dictionary_2_System_Object_System_Int32_get_Count(map, nullptr), 20);
        for (int32_t i = 0; i < 40; ++i)
        {
            // Starts at -1 so that a miss shows that TryGetValue writes the out value: for key 4
            // it becomes 0, for key 5 it becomes 50.
            int32_t value = -1;
            bool found = System_Collections_Generic_Dictionary_2_System_Object_System_Int32_TryGetValue(map, S(std::to_string(i).c_str()), &value, nullptr);
            EXPECT_EQ(found, i % 2 == 1) << i;
            EXPECT_EQ(value, i % 2 ? i * 10 : 0) << i;
        }
        // Freed entries are taken again; overwriting keeps the count.
        System_Collections_Generic_Dictionary_2_System_Object_System_Int32_Add(map, S("new"), 1, nullptr);
        // The key is already there, so set_Item replaces 1 with 2, whereas Add would raise as the
        // duplicate case below does.
        System_Collections_Generic_Dictionary_2_System_Object_System_Int32_set_Item(map, S("new"), 2, nullptr);
        EXPECT_EQ(System_Collections_Generic_Dictionary_2_System_Object_System_Int32_get_Item(map, S("new"), nullptr), 2);
        EXPECT_TRUE(System_Collections_Generic_Dictionary_2_System_Object_System_Int32_ContainsKey(map, S("39"), nullptr));
        // The 20 odd keys and "new" make 21.
        EXPECT_EQ(System_Collections_Generic_Dictionary_2_System_Object_System_Int32_get_Count(map, nullptr), 21);

        struct Refusal
        {
            // One call that must raise. A null message means that only the exception's type is
            // compared.
            const char* what;
            std::function<void()> run;
            const char* type;
            const char* message;
        };
        // The keys fit the state above: "0" is even and was removed, "1" is odd and still present.
        const Refusal refusals[] = {
            {"missing key", [&] { System_Collections_Generic_Dictionary_2_System_Object_System_Int32_get_Item(map, S("0"), nullptr); },
             "System.Collections.Generic.KeyNotFoundException", "The given key was not present in the dictionary."},
            {"duplicate key", [&] { System_Collections_Generic_Dictionary_2_System_Object_System_Int32_Add(map, S("1"), 5, nullptr); },
             "System.ArgumentException", "An item with the same key has already been added."},
            {"null key", [&] { System_Collections_Generic_Dictionary_2_System_Object_System_Int32_Add(map, nullptr, 5, nullptr); },
             "System.ArgumentNullException", nullptr},
        };
        for (const Refusal& r : refusals)
        {
            // Each refusal runs against the same map, and the enumeration that follows expects 21
            // pairs, so a refused Add must not leave an entry behind.
            Raised raised = RaisedBy(r.run);
            EXPECT_EQ(raised.type, r.type) << r.what;
            if (r.message)
            {
                EXPECT_EQ(raised.message, r.message) << r.what;
            }
        }

        // The enumerator gives every pair once.
        std::map<std::string, int32_t> seen;
        // A struct enumerator in this frame, passed by address. The map must stay unchanged until
        // the loop ends.
        auto e = System_Collections_Generic_Dictionary_2_System_Object_System_Int32_GetEnumerator(map, nullptr);
        while (System_Collections_Generic_Dictionary_2_Enumerator_2_System_Object_System_Int32_MoveNext(&e, nullptr))
        {
            auto pair = System_Collections_Generic_Dictionary_2_Enumerator_2_System_Object_System_Int32_get_Current(&e, nullptr);
            // emplace reports false for a key it already holds, so a pair given twice fails here.
            // The size check after the loop catches a pair that was left out.
            EXPECT_TRUE(seen.emplace(Utf8(reinterpret_cast<KovraString*>(pair.key)), pair.value).second);
        }
        EXPECT_EQ(seen.size(), 21u);
        EXPECT_EQ(seen["new"], 2);
        EXPECT_EQ(seen["39"], 390);

        System_Collections_Generic_Dictionary_2_System_Object_System_Int32_Clear(map, nullptr);
        EXPECT_EQ(System_Collections_Generic_Dictionary_2_System_Object_System_Int32_get_Count(map, nullptr), 0);
        EXPECT_FALSE(System_Collections_Generic_Dictionary_2_System_Object_System_Int32_ContainsKey(map, S("1"), nullptr));
    }

    // The mirror case, with value keys and shared reference values, aimed at keys that collide.
    TEST_F(Collections, DictionaryOfInt32ToObject)
    {
        auto* map = reinterpret_cast<IntObjectMap*>(Object::New(C(ids::kType_System_Collections_Generic_Dictionary_2_System_Int32_System_Object)));
        System_Collections_Generic_Dictionary_2_System_Int32_System_Object__ctor(map, nullptr);
        System_Object* values[3] = {S("zero"), S("one"), S("two")};
        // Keys that share buckets: 0, 7, 14 ... in a table of 7.
        for (int32_t i = 0; i < 6; ++i) System_Collections_Generic_Dictionary_2_System_Int32_System_Object_Add(map, i * 7, values[i % 3], nullptr);
        // Key i * 7 holds values[i % 3]: 14 comes from i = 2 and 35 from i = 5, so both lead to
        // values[2], compared by pointer.
        EXPECT_EQ(System_Collections_Generic_Dictionary_2_System_Int32_System_Object_get_Item(map, 14, nullptr), values[2]);
        EXPECT_TRUE(System_Collections_Generic_Dictionary_2_System_Int32_System_Object_Remove(map, 7, nullptr));
        // Two entries of one collision group are taken out, first 7 and then 0. The others must
        // stay reachable, which the lookup of 35 checks.
        EXPECT_TRUE(System_Collections_Generic_Dictionary_2_System_Int32_System_Object_Remove(map, 0, nullptr));
        EXPECT_EQ(System_Collections_Generic_Dictionary_2_System_Int32_System_Object_get_Item(map, 35, nullptr), values[2]);
        // Starts as a real object, so the null expected after the failed lookup must have been
        // written by TryGetValue.
        System_Object* out = values[0];
        EXPECT_FALSE(System_Collections_Generic_Dictionary_2_System_Int32_System_Object_TryGetValue(map, 7, &out, nullptr));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(RaisedBy([&] { System_Collections_Generic_Dictionary_2_System_Int32_System_Object_get_Item(map, 0, nullptr); }).type,
                  "System.Collections.Generic.KeyNotFoundException");
        // Six keys were added and two removed; the failed lookups add nothing.
        EXPECT_EQ(System_Collections_Generic_Dictionary_2_System_Int32_System_Object_get_Count(map, nullptr), 4);
    }

    // A dictionary instance nobody listed, made by 8 attached threads at once: one class, one key
    // comparer of the key's own class, and each thread's dictionary works.
    TEST_F(Collections, UnlistedInstanceFromEightThreads)
    {
        // The open definition Dictionary<,>; each thread closes it over the arguments below.
        KovraClass* definition = C(ids::kType_System_Collections_Generic_Dictionary_2);
        // Read by all threads and never written after this. It outlives them because they are
        // joined before the function returns.
        const KovraType* args[] = {C(ids::kType_KovraTests_Holder)->byvalType, g_CoreClasses.int32Class->byvalType};
        std::atomic<int> ready{0};
        // Each thread writes only the slot of its own number, and the vectors are never resized
        // while threads run, so no lock is needed.
        std::vector<const void*> classes(8), comparers(8);
        // -1 is none of the values 0 to 7 that the threads store, so a slot left unwritten is
        // noticed.
        std::vector<int32_t> found(8, -1);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                // Comes before the first runtime allocation on this thread, and is paired with
                // UnregisterThread as the last step.
                kovra::gc::GarbageCollector::RegisterThread(nullptr);
                ready.fetch_add(1);
                // Spins until all eight threads have arrived, so that they ask for the class at
                // nearly the same moment. The count must equal the number of threads started, or
                // the loop would not end.
                while (ready.load() < 8) {}
                KovraClass* klass = MetadataCache::ClassForTypeArguments(definition, args, 2);
                // Holder keys are references, so this dictionary has the same layout and runs the
                // same shared code as the one with String keys.
                auto* map = reinterpret_cast<StringIntMap*>(Object::New(klass));
                System_Collections_Generic_Dictionary_2_System_Object_System_Int32__ctor(map, nullptr);
                auto* key = reinterpret_cast<System_Object*>(Object::New(C(ids::kType_KovraTests_Holder)));
                System_Collections_Generic_Dictionary_2_System_Object_System_Int32_Add(map, key, t, nullptr);
                found[size_t(t)] = System_Collections_Generic_Dictionary_2_System_Object_System_Int32_get_Item(map, key, nullptr);
                classes[size_t(t)] = klass;
                // Read from the finished map, since the constructor is what sets the comparer.
                comparers[size_t(t)] = map->_comparer;
                kovra::gc::GarbageCollector::UnregisterThread();
            });
        // The results may be read only after every thread has been joined.
        for (std::thread& t : threads) t.join();
        // Collapsing the eight pointers into a set leaves one element only if all threads got the
        // same class; the comparers are judged the same way.
        EXPECT_EQ(std::set<const void*>(classes.begin(), classes.end()).size(), 1u);
        EXPECT_EQ(std::set<const void*>(comparers.begin(), comparers.end()).size(), 1u);
        for (int t = 0; t < 8; ++t) EXPECT_EQ(found[size_t(t)], t);
        auto* comparer = static_cast<const KovraObject*>(comparers[0]);
        EXPECT_EQ(Type::GetName(comparer->klass->byvalType, 0), "System.Collections.Generic.EqualityComparer<KovraTests.Holder>");
        // A further dictionary from the class the threads agreed on. The const_cast undoes the
        // const added by storing the pointer as const void*.
        auto* keys = reinterpret_cast<StringIntMap*>(Object::New(static_cast<KovraClass*>(const_cast<void*>(classes[0]))));
        System_Collections_Generic_Dictionary_2_System_Object_System_Int32__ctor(keys, nullptr);
        System_Collections_Generic_Dictionary_2_System_Object_System_Int32_Add(keys, reinterpret_cast<System_Object*>(Object::New(C(ids::kType_KovraTests_Holder))), 1, nullptr);
        // The key array has to be a Holder[], not an Object[], also for an instance created at run
        // time.
        EXPECT_EQ(keys->_keys->klass, Class::GetArrayClass(C(ids::kType_KovraTests_Holder), 1));
    }

    // Arrays take their generic interface methods from System.Array's generic helpers, so these
    // calls check that the right binding is found and that the element type still governs stores.
    TEST_F(Collections, ArraysThroughTheirGenericInterfaces)
    {
        // String[] as IList<String> and ICollection<String>: System.Array's methods for Object.
        KovraArray* letters = Array::New(g_CoreClasses.stringClass, 3);
        const char* texts[] = {"x", "y", "z"};
        // Writes straight into the element storage, which skips the type check that set_Item makes
        // further down, so only strings may be put here.
        for (uint32_t i = 0; i < 3; ++i) reinterpret_cast<KovraObject**>(letters->elements)[i] = reinterpret_cast<KovraObject*>(S(texts[i]));
        auto* array = reinterpret_cast<KovraObject*>(letters);
        const KovraType* string = g_CoreClasses.stringClass->byvalType;
        // get_Item, set_Item and IndexOf are slots of IList<String>, while get_Count and Add
        // belong to ICollection<String>. A slot number is valid only with its own interface.
        KovraClass* list = MetadataCache::ClassForTypeArguments(g_CoreClasses.genericIListClass, &string, 1);
        KovraClass* collection = MetadataCache::ClassForTypeArguments(g_CoreClasses.genericICollectionClass, &string, 1);

        using GetItem = KovraObject* (*)(KovraObject*, int32_t, const KovraMethodInfo*);
        using SetItem = void (*)(KovraObject*, int32_t, KovraObject*, const KovraMethodInfo*);
        using IndexOf = int32_t (*)(KovraObject*, KovraObject*, const KovraMethodInfo*);
        using GetCount = int32_t (*)(KovraObject*, const KovraMethodInfo*);
        using Add = void (*)(KovraObject*, KovraObject*, const KovraMethodInfo*);
        auto get = InterfaceCall<GetItem>(array, list, ids::kSlot_System_Collections_Generic_IList_1_get_Item);
        EXPECT_STREQ(get.method->name, "System.Collections.Generic.IList`1.get_Item");
        // The bound method belongs to the array's own class, here String[], and not to
        // System.Array or to the interface.
        EXPECT_EQ(get.method->declaringClass, array->klass);
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(get.function(array, 1, get.method))), "y");
        auto indexOf = InterfaceCall<IndexOf>(array, list, ids::kSlot_System_Collections_Generic_IList_1_IndexOf);
        // The "z" searched for is a new string, so the match is by content.
        EXPECT_EQ(indexOf.function(array, reinterpret_cast<KovraObject*>(S("z")), indexOf.method), 2);
        auto count = InterfaceCall<GetCount>(array, collection, ids::kSlot_System_Collections_Generic_ICollection_1_get_Count);
        EXPECT_EQ(count.function(array, count.method), 3);

        auto set = InterfaceCall<SetItem>(array, list, ids::kSlot_System_Collections_Generic_IList_1_set_Item);
        KovraObject* holder = Object::New(C(ids::kType_KovraTests_Holder));
        EXPECT_EQ(RaisedBy([&] { set.function(array, 0, holder, set.method); }).type, "System.ArrayTypeMismatchException");
        // Index 3 is the first past the end of three elements. Through the interface it raises the
        // argument exception rather than an index one.
        EXPECT_EQ(RaisedBy([&] { get.function(array, 3, get.method); }).type, "System.ArgumentOutOfRangeException");
        auto add = InterfaceCall<Add>(array, collection, ids::kSlot_System_Collections_Generic_ICollection_1_Add);
        // An array cannot grow, and that refusal is what arrives here even though the item is also
        // of the wrong type for a String[].
        Raised fixed = RaisedBy([&] { add.function(array, holder, add.method); });
        EXPECT_EQ(fixed.type, "System.NotSupportedException");
        EXPECT_EQ(fixed.message, "Collection was of a fixed size.");

        // Int32[] through IEnumerable<Int32> and IEnumerator<Int32>.
        KovraArray* numbers = Array::New(g_CoreClasses.int32Class, 4);
        // Stores 1, 2, 4 and 8. They add up to 15, and a single value missed or read twice would
        // give another sum.
        for (int32_t i = 0; i < 4; ++i) reinterpret_cast<int32_t*>(numbers->elements)[i] = 1 << i;
        const KovraType* int32 = g_CoreClasses.int32Class->byvalType;
        using GetEnumerator = KovraObject* (*)(KovraObject*, const KovraMethodInfo*);
        using MoveNext = bool (*)(void*, const KovraMethodInfo*);
        using Current = int32_t (*)(void*, const KovraMethodInfo*);
        auto enumerate = InterfaceCall<GetEnumerator>(reinterpret_cast<KovraObject*>(numbers),
                                                      MetadataCache::ClassForTypeArguments(g_CoreClasses.genericIEnumerableClass, &int32, 1),
                                                      ids::kSlot_System_Collections_Generic_IEnumerable_1_GetEnumerator);
        // The enumerator comes back as an object, a boxed struct, so its methods are again found
        // by interface lookup.
        KovraObject* e = enumerate.function(reinterpret_cast<KovraObject*>(numbers), enumerate.method);
        ASSERT_NE(e, nullptr);
        KovraClass* enumerator = MetadataCache::ClassForTypeArguments(C(ids::kType_System_Collections_Generic_IEnumerator_1), &int32, 1);
        int32_t sum = 0;
        for (;;)
        {
            // A boxed struct's interface methods take the value after the header.
            auto next = InterfaceCall<MoveNext>(e, enumerator, ids::kSlot_System_Collections_Generic_IEnumerator_1_MoveNext);
            // MoveNext comes before get_Current in each round, and it changes the value inside the
            // box, so the same e has to be used throughout.
            if (!next.function(Object::Unbox(e), next.method)) break;
            auto current = InterfaceCall<Current>(e, enumerator, ids::kSlot_System_Collections_Generic_IEnumerator_1_get_Current);
            sum += current.function(Object::Unbox(e), current.method);
        }
        EXPECT_EQ(sum, 15);

        // Int64 has no instance of the shared code: the call raises, naming the method.
        KovraArray* longs = Array::New(g_CoreClasses.int64Class, 1);
        const KovraType* int64 = g_CoreClasses.int64Class->byvalType;
        KovraClass* longList = MetadataCache::ClassForTypeArguments(g_CoreClasses.genericIListClass, &int64, 1);
        // The lookup itself raises: the lambda never calls the function, so the error comes before
        // any element is touched.
        Raised missing = RaisedBy([&] { InterfaceCall<GetItem>(reinterpret_cast<KovraObject*>(longs), longList, ids::kSlot_System_Collections_Generic_IList_1_get_Item); });
        EXPECT_EQ(missing.type, "System.ExecutionEngineException");
        EXPECT_EQ(missing.message,
                  "Attempting to call method 'System.Int64[]::System.Collections.Generic.IList`1.get_Item<System.Int64>' for which no ahead of time (AOT) code was generated.");
    }

    // First the members on plain structs, then the passing of a nullable by reference, where it
    // travels as a boxed value or null.
    TEST_F(Collections, NullableMembersAndByReferenceArguments)
    {
        // Zeroed fields mean no value, so get_Value has to raise and GetValueOrDefault returns the
        // 7 it was given.
        System_Nullable_1_System_Int32 empty{};
        Raised r = RaisedBy([&] { System_Nullable_1_System_Int32_get_Value(&empty, nullptr); });
        EXPECT_EQ(r.type, "System.InvalidOperationException");
        EXPECT_EQ(r.message, "Nullable object must have a value.");
        EXPECT_EQ(System_Nullable_1_System_Int32_GetValueOrDefault_Int32(&empty, 7, nullptr), 7);
        System_Nullable_1_System_Int32 full{};
        System_Nullable_1_System_Int32__ctor(&full, 3, nullptr);
        EXPECT_TRUE(System_Nullable_1_System_Int32_get_HasValue(&full, nullptr));
        // With a value present the default of 7 is ignored and 3 comes back.
        EXPECT_EQ(System_Nullable_1_System_Int32_GetValueOrDefault_Int32(&full, 7, nullptr), 3);

        // A by-reference Nullable<Int32> argument: no value in, a boxed Int32 back; then one more.
        KovraClass* ticker = C(ids::kType_KovraTests_Ticker);
        // Found by name and by its parameter count of 1; the result is asserted because it is null
        // when nothing matches.
        const KovraMethodInfo* bump = Class::GetMethodFromName(ticker, "BumpMaybe", 1);
        ASSERT_NE(bump, nullptr);
        KovraObject* args[] = {nullptr};
        KovraObject* exception = nullptr;
        // The call replaces args[0] with the value the method left in its by-reference parameter.
        // The receiver is null, and anything raised would arrive in exception.
        Runtime::CallWithBoxedArguments(bump, nullptr, args, 1, &exception);
        ASSERT_EQ(exception, nullptr);
        ASSERT_NE(args[0], nullptr);
        // The box is a plain Int32, not a Nullable<Int32>: a nullable with a value is boxed as the
        // value itself.
        EXPECT_EQ(args[0]->klass, g_CoreClasses.int32Class);
        EXPECT_EQ(*static_cast<int32_t*>(Object::Unbox(args[0])), 1);
        int32_t five = 5;
        // The second round passes a value in: 5 goes in boxed and 6 comes back, where the empty
        // input gave 1.
        args[0] = Object::Box(g_CoreClasses.int32Class, &five);
        Runtime::CallWithBoxedArguments(bump, nullptr, args, 1, &exception);
        EXPECT_EQ(*static_cast<int32_t*>(Object::Unbox(args[0])), 6);
    }

    using ListedInstances = VmTest;

    // Every instance the test set lists has code and an invoker and runs once through its record
    // (receivers made by their parameterless constructor, arguments zero); whatever it raises, it is
    // never the exception of an instance without code.
    TEST_F(ListedInstances, EveryListedInstanceRuns)
    {
        const KovraMetadataTables* tables = MetadataCache::MetadataRegistration();
        // Without this an empty table would let the loop run zero times and the test pass with
        // nothing checked.
        ASSERT_GT(tables->genericMethodTableCount, 0u);
        for (uint32_t i = 0; i < tables->genericMethodTableCount; ++i)
        {
            const KovraMethodInfo* method = MetadataCache::GenericMethodForSpec(tables->genericMethodTable[i].methodSpecIndex);
            ASSERT_NE(method, nullptr);
            // Built before the checks, so that a failure names the instance and not just its
            // index.
            std::string name = Method::QualifiedName(method);
            EXPECT_NE(method->methodPointer, nullptr) << name;
            EXPECT_NE(method->invoker, nullptr) << name;
            // Each parameter gets 8 * 8 = 64 zeroed bytes of its own, so a value passed this way
            // has to fit in 64 bytes.
            std::vector<std::vector<uint64_t>> values(method->parameterCount, std::vector<uint64_t>(8, 0));
            // One slot more than there are parameters, so the array is not empty for a method that
            // takes none.
            std::vector<void*> args(method->parameterCount + 1u, nullptr);
            // Values and by-reference parameters get the address of their zeroed buffer. A plain
            // reference parameter keeps its null entry, which stands for a null argument.
            for (uint8_t p = 0; p < method->parameterCount; ++p)
                if (!Type::IsReference(method->parameters[p].parameterType) || method->parameters[p].parameterType->IsByRef()) args[p] = values[p].data();
            KovraClass* owner = method->declaringClass;
            KovraObject* receiver = nullptr;
            // A method with this flag set is called with a null receiver; the others need an
            // object that suits their class.
            if (!(method->flags & 0x10))
            {
                if (owner == g_CoreClasses.arrayClass)
                {
                    // System.Array's methods run on an array of their method argument.
                    auto* instance = static_cast<const KovraGenericMethodInstance*>(method->genericData);
                    // Int32 is the element type when the method has no generic arguments of its
                    // own.
                    KovraClass* element = instance && instance->context.methodArguments
                                              ? Class::FromType(instance->context.methodArguments->arguments[0])
                                              : g_CoreClasses.int32Class;
                    receiver = reinterpret_cast<KovraObject*>(Array::New(element, 2));
                }
                else
                {
                    receiver = Object::New(owner);
                    // May find nothing, in which case the receiver is used as Object::New returned
                    // it. Value types skip the constructor too.
                    const KovraMethodInfo* ctor = Class::GetMethodFromName(owner, ".ctor", 0);
                    KovraObject* failed = nullptr;
                    // What the constructor raises goes into failed and does not stop the test; the
                    // method is still called on that receiver.
                    if (ctor && !Class::IsValueType(owner)) Runtime::CallMethod(ctor, receiver, nullptr, &failed);
                }
            }
            // Methods of a value type work on the value after the object header, so they get the
            // unboxed address; methods of a class get the object itself.
            void* self = receiver && Class::IsValueType(owner) ? Object::Unbox(receiver) : receiver;
            KovraObject* exception = nullptr;
            Runtime::CallMethod(method, self, args.data(), &exception);
            if (exception)
            {
                // Null or zero arguments make many kinds of exception legitimate. Only this class
                // name, compared without its namespace, marks an instance that has no code.
                EXPECT_STRNE(exception->klass->name, "ExecutionEngineException") << name;
            }
        }
    }
}
