/*
 * Exercises how a generic definition plus type arguments becomes a concrete type, class or method,
 * and how that result finds its code. Type records are first interned as argument lists; those
 * lists then key class instances, method instances and the lookup of code, which tries the exact
 * arguments and then the shared reference form. Because equal input must give the same record,
 * many checks compare pointers rather than contents. The later suites use such instances where the
 * runtime depends on them: array interfaces, nullable boxing, parsed type names and virtual calls.
 * Failures are checked by the type and usually the text of the raised managed exception.
 */
#include "Tests/Kovra/Vm/VmTestSupport.h"

#include <atomic>
#include <set>
#include <thread>

#include "KovraSet/Ids.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Type.h"
#include "libkovra/vm/TranslatedCode.h"
#include "libkovra/vm/TypeName.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;

namespace
{
    using Generics = VmTest;

    // The short helpers below take indexes from the generated ids. T yields the type record and C
    // the class for the same kind of index, so the two can be compared for one type.
    const KovraType* T(int32_t usage) { return MetadataCache::GetTypeFromIndex(usage); }
    KovraClass* C(int32_t usage) { return MetadataCache::GetClassFromTypeIndex(usage); }
    // Two calls with the same types give the same pointer, since the list is interned. That is why
    // the tests can compare List results with EXPECT_EQ directly.
    const KovraTypeArgumentList* List(std::initializer_list<const KovraType*> types)
    {
        std::vector<const KovraType*> v(types);
        return MetadataCache::InternTypeArguments(v.data(), uint32_t(v.size()));
    }
    // Builds a type record by hand for shapes a test needs in isolation. The data word is read
    // according to the element code: a generic parameter index cast to a pointer for 0x13 and
    // 0x1E, a generic class instance for 0x15. The record is returned by value, so a caller that
    // passes its address must keep the local alive.
    KovraType Made(const void* data, uint8_t code, bool byRef, uint32_t attrs = 0)
    {
        KovraType t{};
        t.data.word = const_cast<void*>(data);
        t.bits = KovraType::MakeBits(attrs, code, byRef);
        return t;
    }
    // The open definition of Max, found by name and its count of two parameters. It still needs a
    // method argument list before it can have code.
    const KovraMethodInfo* MaxDefinition()
    {
        return Class::GetMethodFromName(MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Util), "Max", 2);
    }

    // The by-reference flag takes part in both hash and equality, so Int32 and a reference to
    // Int32 are different keys in a table of types.
    TEST_F(Generics, TypeHashAndEquality)
    {
        const KovraType* int32 = T(kovra::ids::kType_System_Int32);
        KovraType byRef = *int32;
        // Bit 30 is the by-reference flag. Setting it on a copy leaves the shared Int32 record
        // unchanged.
        byRef.bits |= 1u << 30;
        EXPECT_EQ(TypeHash(int32), 3889501912u);  // 8 x 486187739
        // One more than the plain hash, from the flag alone.
        EXPECT_EQ(TypeHash(&byRef), 3889501913u);
        EXPECT_FALSE(TypeCompare(int32, &byRef));
        EXPECT_TRUE(TypeCompare(int32, T(kovra::ids::kType_System_Int32)));
    }

    // Substitution of arguments into the three kinds of type that can mention a generic parameter.
    // The context holds two lists, class arguments first and method arguments second, and either
    // may be null.
    TEST_F(Generics, Inflation)
    {
        KovraClass* box = MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Box_1);
        const KovraGenericContainerRecord* container = MetadataCache::GenericContainerAt(box->genericContainerIndex);
        const KovraType* int32 = T(kovra::ids::kType_System_Int32);
        const KovraType* string = T(kovra::ids::kType_System_String);
        // Only the class list is given, so a class parameter can be replaced while a method
        // parameter has nothing to take its place.
        KovraTypeArgumentContext classOnly{List({int32}), nullptr};

        // MVAR without a method list: the very record comes back.
        KovraType mvar = Made(reinterpret_cast<void*>(intptr_t(container->genericParameterStart)), 0x1E, false);
        EXPECT_EQ(GenericInflation::InflateType(&mvar, classOnly), &mvar);

        // VAR: the argument, with the VAR's attribute and by-reference bits.
        KovraType var = Made(reinterpret_cast<void*>(intptr_t(container->genericParameterStart)), 0x13, true, 0x0011);
        const KovraType* inflated = GenericInflation::InflateType(&var, classOnly);
        // The element code comes from the argument Int32 (0x08), while the by-reference flag and
        // attributes 0x0011 come from the parameter's own record. Losing either half would change
        // a field's or parameter's declared type.
        EXPECT_EQ(inflated->ElementType(), 0x08);
        EXPECT_TRUE(inflated->IsByRef());
        EXPECT_EQ(inflated->Attributes(), 0x0011u);

        // GENERICINST: Box<T> in the context <String> becomes Box<String>, the registration's record.
        KovraType plainVar = Made(reinterpret_cast<void*>(intptr_t(container->genericParameterStart)), 0x13, false);
        KovraType boxOfT = Made(GenericInflation::FindOrMakeGenericClass(kovra::ids::kTypeDef_KovraTests_Box_1, List({&plainVar})), 0x15, false);
        const KovraType* boxOfString = GenericInflation::InflateType(&boxOfT, {List({string}), nullptr});
        // TypeCompare would accept a structural twin. The two checks after it are stricter: the
        // instance and the class must be the very ones the registered Box<String> uses, or one
        // type would exist twice with separate statics and failing identity tests.
        EXPECT_TRUE(TypeCompare(boxOfString, T(kovra::ids::kType_KovraTests_Box_1_System_String)));
        EXPECT_EQ(boxOfString->data.genericClass, T(kovra::ids::kType_KovraTests_Box_1_System_String)->data.genericClass);
        EXPECT_EQ(Class::FromType(boxOfString), C(kovra::ids::kType_KovraTests_Box_1_System_String));
    }

    // Interning goes by contents and count, not by the address of the caller's array. The arrays a
    // and b are distinct but hold the same two types, so they must lead to one list.
    TEST_F(Generics, Interning)
    {
        const KovraType* a[] = {T(kovra::ids::kType_System_String), T(kovra::ids::kType_System_Int32)};
        const KovraType* b[] = {T(kovra::ids::kType_System_String), T(kovra::ids::kType_System_Int32)};
        const KovraTypeArgumentList* first = MetadataCache::InternTypeArguments(a, 2);
        EXPECT_EQ(MetadataCache::InternTypeArguments(b, 2), first);
        // A prefix is a different key: the first type alone must not match the list of two.
        EXPECT_NE(MetadataCache::InternTypeArguments(b, 1), first);
        const KovraTypeArgumentList* empty = MetadataCache::InternTypeArguments(nullptr, 0);
        // With a count of 0 the array is not considered, so a null pointer and a real array both
        // give the one empty list.
        EXPECT_EQ(MetadataCache::InternTypeArguments(a, 0), empty);
        EXPECT_EQ(empty->count, 0u);

        const KovraMethodInfo* max = MaxDefinition();
        const KovraGenericMethodInstance* one = MetadataCache::InternGenericMethod(max, nullptr, first);
        EXPECT_EQ(MetadataCache::InternGenericMethod(max, nullptr, MetadataCache::InternTypeArguments(b, 2)), one);
        // A null method list and an empty one stay separate keys, although neither holds a type.
        // Passing one for the other would therefore produce a second instance.
        EXPECT_NE(MetadataCache::InternGenericMethod(max, nullptr, nullptr), MetadataCache::InternGenericMethod(max, nullptr, empty));
        // Asking twice for the record of one instance must give the same pointer, because callers
        // compare method records by address.
        EXPECT_EQ(GenericMethod::MethodRecord(one), GenericMethod::MethodRecord(one));
    }

    // The shared form decides which argument lists can run the same code. A reference type becomes
    // Object and a primitive value type stays itself, so <String, Int32> turns into <Object,
    // Int32>.
    TEST_F(Generics, SharedForms)
    {
        const KovraType* object = T(kovra::ids::kType_System_Object);
        const KovraType* string = T(kovra::ids::kType_System_String);
        const KovraType* int32 = T(kovra::ids::kType_System_Int32);
        const KovraType* int64 = T(kovra::ids::kType_System_Int64);
        EXPECT_EQ(MetadataCache::ShareTypeArguments(List({string, int32})), List({object, int32}));
        // A generic class instance that is a reference type collapses to Object as a whole; its
        // own argument no longer matters.
        EXPECT_EQ(MetadataCache::ShareTypeArguments(List({T(kovra::ids::kType_KovraTests_Box_1_System_String)})), List({object}));
        EXPECT_EQ(MetadataCache::ShareTypeArguments(nullptr), nullptr);

        KovraClass* pairDefinition = MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Pair_2);
        const KovraType* stringLong[] = {string, int64};
        const KovraType* objectLong[] = {object, int64};
        KovraClass* pairOfString = MetadataCache::ClassForTypeArguments(pairDefinition, stringLong, 2);
        KovraClass* pairOfObject = MetadataCache::ClassForTypeArguments(pairDefinition, objectLong, 2);
        EXPECT_NE(pairOfString, pairOfObject);
        // Pair is kept rather than replaced by Object, and sharing goes on inside it: Pair<String,
        // Int64> becomes Pair<Object, Int64>. The expectation before this one shows that the two
        // remain different classes even though they share a form.
        EXPECT_EQ(MetadataCache::ShareTypeArguments(List({pairOfString->byvalType})), List({pairOfObject->byvalType}));
    }

    // Lookup of code for Max<T>, by exact arguments first and by the shared form second. The
    // invoker has to come from the same entry as the code, so both are checked for each case.
    TEST_F(Generics, CodeFromTheExactEntryElseTheSharedOne)
    {
        const KovraMethodInfo* max = MaxDefinition();
        const KovraMethodInfo* maxInt = MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_Util_Max_Int32);
        const KovraMethodInfo* maxObject = MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_Util_Max_Object);
        ASSERT_NE(maxInt->methodPointer, nullptr);
        ASSERT_NE(maxObject->methodPointer, nullptr);
        // Without this the table below could not tell an exact match from a shared one.
        EXPECT_NE(maxInt->methodPointer, maxObject->methodPointer);
        struct Case
        {
            int32_t argument;
            KovraMethodPointer code;
            KovraInvoker invoker;
        };
        // Int32 has its own entry. String and Holder have none and take the code for Object.
        // Double is a value type, so it cannot fall back to Object, and both results are null.
        const Case cases[] = {
            {kovra::ids::kType_System_Int32, maxInt->methodPointer, maxInt->invoker},
            {kovra::ids::kType_System_String, maxObject->methodPointer, maxObject->invoker},
            {kovra::ids::kType_KovraTests_Holder, maxObject->methodPointer, maxObject->invoker},
            {kovra::ids::kType_System_Double, nullptr, nullptr},
        };
        for (const Case& c : cases)
        {
            KovraTypeArgumentContext context{nullptr, List({T(c.argument)})};
            EXPECT_EQ(MetadataCache::GenericMethodCode(max, context), c.code) << c.argument;
            EXPECT_EQ(MetadataCache::GenericMethodInvoker(max, context), c.invoker) << c.argument;
        }
        // Calls through the records reach the instance's code.
        const KovraType* int32 = T(kovra::ids::kType_System_Int32);
        // The record made at run time picks up the registered code and an inflated signature: the
        // return type T has become Int32, code 0x08.
        const KovraMethodInfo* made = MetadataCache::MethodForTypeArguments(max, &int32, 1);
        EXPECT_EQ(made->methodPointer, maxInt->methodPointer);
        EXPECT_EQ(made->returnType->ElementType(), 0x08);
        int32_t x = 3, y = 9;
        // Value arguments are passed by address, and the Int32 result comes back boxed. Max of 3
        // and 9 gives 9 after unboxing.
        void* args[] = {&x, &y};
        KovraObject* exception = nullptr;
        KovraObject* result = Runtime::CallMethod(made, nullptr, args, &exception);
        ASSERT_EQ(exception, nullptr);
        EXPECT_EQ(*static_cast<int32_t*>(Object::Unbox(result)), 9);
    }

    // Creating the record for Max<Double> succeeds with a null code pointer. The error is raised
    // only when the method is checked for code, and the message spells out the full instance so
    // that the absent one can be identified.
    TEST_F(Generics, MissingInstanceRaisesNamingIt)
    {
        const KovraType* dbl = T(kovra::ids::kType_System_Double);
        const KovraMethodInfo* made = MetadataCache::MethodForTypeArguments(MaxDefinition(), &dbl, 1);
        EXPECT_EQ(made->methodPointer, nullptr);
        Raised r = RaisedBy([&] { Runtime::RaiseIfMethodHasNoCode(made); });
        EXPECT_EQ(r.type, "System.ExecutionEngineException");
        EXPECT_EQ(r.message,
                  "Attempting to call method 'KovraTests.Util::Max<System.Double>' for which no ahead of time (AOT) code was generated.");
    }

    // Expected layout of one instance. An instance field's offset counts from the start of the
    // object, so the first is 16; a static's offset counts from the class's static area; a
    // thread-static shows -1. actualSize ends at the last instance field, and instanceSize is that
    // rounded up for alignment.
    struct LayoutCase
    {
        int32_t type;
        std::vector<int32_t> offsets;  // in declaration order, statics included
        uint32_t actualSize;
        uint32_t instanceSize;
    };

    // Offsets must be computed from the actual arguments. For Triple<Byte, Int32, Byte> the fields
    // lie at 16, 20 and 24, the last one ends at 25, and rounding to the Int32 alignment of 4
    // gives 28. Box<String> has an 8-byte reference at 16 and a 4-byte field at 24, so it ends at
    // 28 and rounds to 32.
    TEST_F(Generics, ClassesAndLayoutOfInstances)
    {
        const LayoutCase cases[] = {
            {kovra::ids::kType_KovraTests_Box_1_System_Int32, {16, 20}, 24, 24},
            {kovra::ids::kType_KovraTests_Box_1_System_String, {16, 24}, 28, 32},
            {kovra::ids::kType_KovraTests_Pair_2_System_Byte_System_Int64, {16, 24}, 32, 32},
            {kovra::ids::kType_KovraTests_Triple_3_System_Byte_System_Int32_System_Byte, {16, 20, 24}, 25, 28},
            {kovra::ids::kType_KovraTests_Slot_1_System_Int64, {16, 0, -1}, 24, 24},
        };
        for (const LayoutCase& c : cases)
        {
            KovraClass* klass = C(c.type);
            ASSERT_NE(klass, nullptr);
            // No explicit initialisation happens here: a class obtained through its type index is
            // expected to be ready already, as an inflated class and not as a generic definition.
            EXPECT_TRUE(Class::IsInitialized(klass));
            EXPECT_TRUE(Class::IsInflated(klass));
            EXPECT_FALSE(Class::IsGeneric(klass));
            std::vector<int32_t> offsets;
            // The iterator must start as null; GetFields advances it and returns null after the
            // last field.
            void* iter = nullptr;
            while (const KovraFieldInfo* f = Class::GetFields(klass, &iter))
            {
                offsets.push_back(f->offset);
                // Fields belong to the instance, not to the generic definition they were inflated
                // from.
                EXPECT_EQ(f->parent, klass);
            }
            EXPECT_EQ(offsets, c.offsets) << klass->name;
            EXPECT_EQ(klass->actualSize, c.actualSize) << klass->name;
            EXPECT_EQ(klass->instanceSize, c.instanceSize) << klass->name;
        }
        KovraClass* boxOfString = C(kovra::ids::kType_KovraTests_Box_1_System_String);
        // The field declared as T has the String code 0x0E in this instance. Whether the class
        // holds references follows from the argument too, which is why Box<String> and Box<Int32>
        // differ below.
        EXPECT_EQ(Class::GetFieldFromName(boxOfString, "value")->type->ElementType(), 0x0E);
        EXPECT_TRUE(Class::HasReferences(boxOfString));
        EXPECT_FALSE(Class::HasReferences(C(kovra::ids::kType_KovraTests_Box_1_System_Int32)));
        KovraClass* slot = C(kovra::ids::kType_KovraTests_Slot_1_System_Int64);
        // The two areas are sized apart: 4 bytes for the ordinary static, and 8 for the
        // thread-static, which does not count towards the first.
        EXPECT_EQ(slot->staticFieldsSize, 4u);
        EXPECT_EQ(slot->threadStaticFieldsSize, 8u);
        EXPECT_NE(slot->staticFields, nullptr);
        EXPECT_EQ(Type::GetName(slot->byvalType, 0), "KovraTests.Slot<System.Int64>");
    }

    // Sharing applies to the code and not to the identity. Box<String> has its own constructor
    // record with itself as declaring class, while the code pointer is that of Box<Object>.
    TEST_F(Generics, ConstructorOfAReferenceInstanceRunsTheSharedBody)
    {
        KovraClass* boxOfString = C(kovra::ids::kType_KovraTests_Box_1_System_String);
        const KovraMethodInfo* ctor = Class::GetMethodFromName(boxOfString, ".ctor", 0);
        ASSERT_NE(ctor, nullptr);
        EXPECT_EQ(ctor->declaringClass, boxOfString);
        EXPECT_EQ(ctor->methodPointer, MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_Box_1_System_Object__ctor)->methodPointer);
        KovraObject* box = Object::New(boxOfString);
        KovraObject* exception = nullptr;
        Runtime::CallMethod(ctor, box, nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
        // The object keeps its exact class after the shared body has run on it.
        EXPECT_EQ(box->klass, boxOfString);
    }

    // The translator marks instances nested too deeply with the definition index -1.
    TEST_F(Generics, InstanceWithoutDefinitionRaisesTheNestingText)
    {
        // Making the instance with index -1 is accepted; the exception comes only when its class
        // is asked for.
        KovraGenericClassInstance* instance = GenericInflation::FindOrMakeGenericClass(-1, List({T(kovra::ids::kType_System_Int32)}));
        Raised r = RaisedBy([&] { GenericClass::GetClass(instance); });
        EXPECT_EQ(r.type, "System.NotSupportedException");
        EXPECT_EQ(r.message,
                  "KOVRA encountered a managed type which it cannot convert ahead-of-time. The type uses generic or array types which are nested "
                  "beyond the maximum depth which can be converted.");
    }

    // Format 1 keeps the arity mark and uses square brackets, while format 0 drops the mark and
    // uses angle brackets, both without a space after the comma. FormatArgumentList does put a
    // space there, and it gives an empty text for a null list.
    TEST_F(Generics, InstanceNames)
    {
        const KovraType* pair = T(kovra::ids::kType_KovraTests_Pair_2_System_Byte_System_Int64);
        EXPECT_EQ(Type::GetName(pair, 1), "KovraTests.Pair`2[System.Byte,System.Int64]");
        EXPECT_EQ(Type::GetName(pair, 0), "KovraTests.Pair<System.Byte,System.Int64>");
        EXPECT_EQ(GenericInflation::FormatArgumentList(nullptr), "");
        EXPECT_EQ(GenericInflation::FormatArgumentList(pair->data.genericClass->context.classArguments), "<System.Byte, System.Int64>");
    }

    // Eight threads ask for the same list, class and method at once, and all must receive the same
    // records. A lookup and insert that were not atomic could give two threads different pointers
    // for one type.
    TEST_F(Generics, InterningFromEightThreadsGivesOneRecord)
    {
        KovraClass* pairDefinition = MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Pair_2);
        const KovraType* args[] = {T(kovra::ids::kType_System_Int16), T(kovra::ids::kType_System_Char)};
        std::atomic<int> ready{0};
        // Sized in advance so that each thread writes only its own element; no lock is needed, and
        // join makes the results visible to this thread.
        std::vector<const void*> lists(8), classes(8), methods(8);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                // Registration with the collector encloses all the runtime work of the thread, so
                // unregistering has to stay the last step.
                kovra::gc::GarbageCollector::RegisterThread(nullptr);
                ready.fetch_add(1);
                // Spins until all eight have arrived, which makes the first requests overlap as
                // closely as possible.
                while (ready.load() < 8) {}
                lists[size_t(t)] = MetadataCache::InternTypeArguments(args, 2);
                classes[size_t(t)] = MetadataCache::ClassForTypeArguments(pairDefinition, args, 2);
                methods[size_t(t)] = MetadataCache::MethodForTypeArguments(MaxDefinition(), args, 1);
                kovra::gc::GarbageCollector::UnregisterThread();
            });
        for (std::thread& t : threads) t.join();
        // Eight equal pointers collapse into a set of one element; a duplicate record would make
        // it two or more.
        EXPECT_EQ(std::set<const void*>(lists.begin(), lists.end()).size(), 1u);
        EXPECT_EQ(std::set<const void*>(classes.begin(), classes.end()).size(), 1u);
        EXPECT_EQ(std::set<const void*>(methods.begin(), methods.end()).size(), 1u);
    }

    // The attribute cache for an index is built once, even when eight threads request it together,
    // and later requests return that same cache.
    TEST_F(Generics, AttributeCaches)
    {
        EXPECT_EQ(MetadataCache::AttributeCacheAt(0), nullptr);
        int32_t index = MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Shape)->customAttributeIndex;
        // Index 0 gives no cache, as checked above. A positive index is therefore required before
        // the threads start, since the result is dereferenced further down.
        ASSERT_GT(index, 0);
        std::atomic<int> ready{0};
        std::vector<KovraAttributeCache*> seen(8);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                kovra::gc::GarbageCollector::RegisterThread(nullptr);
                ready.fetch_add(1);
                while (ready.load() < 8) {}
                seen[size_t(t)] = MetadataCache::AttributeCacheAt(index);
                kovra::gc::GarbageCollector::UnregisterThread();
            });
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(std::set<KovraAttributeCache*>(seen.begin(), seen.end()).size(), 1u);
        KovraAttributeCache* cache = seen[0];
        ASSERT_EQ(cache->count, 1);
        EXPECT_STREQ(cache->attributes[0]->klass->name, "MarkerAttribute");
        EXPECT_EQ(MetadataCache::AttributeCacheAt(index), cache);
    }
}

namespace
{
    using GenericUses = VmTest;

    std::string InterfaceName(const KovraInterfaceOffsetPair& p) { return Type::GetName(p.interfaceType->byvalType, 0); }

    // A one-dimensional array implements the generic collection interfaces for its element class
    // and for each base class and interface of that element. Both the order of the pairs and their
    // vtable offsets are checked, because interface calls on an array go through these slots.
    TEST_F(GenericUses, ArrayInterfacesFollowTheElementChain)
    {
        KovraClass* array = Class::GetArrayClass(MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Square), 1);
        Class::Init(array);
        KovraClass* arrayBase = g_CoreClasses.arrayClass;
        ASSERT_GE(array->interfaceOffsetsCount, arrayBase->interfaceOffsetsCount);
        std::vector<std::string> names;
        std::vector<int32_t> offsets;
        // The table begins with the entries taken over from the array base class, so the generic
        // ones start after them.
        for (uint16_t i = arrayBase->interfaceOffsetsCount; i < array->interfaceOffsetsCount; ++i)
        {
            names.push_back(InterfaceName(array->interfaceOffsets[i]));
            offsets.push_back(array->interfaceOffsets[i].offset);
        }
        // Square, then IDisposable, then Shape and IShape, then System.Object; IList declares five
        // methods, ICollection seven, IEnumerable one.
        const std::vector<std::string> chain = {"KovraTests.Square", "System.IDisposable", "KovraTests.Shape", "KovraTests.IShape",
                                                "System.Object"};
        std::vector<std::string> expected;
        std::vector<int32_t> expectedOffsets;
        // Each type in the chain takes 5 + 7 + 1 = 13 slots. With B as the base count, the Square
        // interfaces start at B, B + 5 and B + 12, IList<IDisposable> starts at B + 13, and the
        // five types end at B + 65, which must equal the array's own vtable count.
        int32_t slot = arrayBase->vtableCount;
        for (const std::string& c : chain)
        {
            for (const char* d : {"IList", "ICollection", "IEnumerable"})
            {
                expected.push_back("System.Collections.Generic." + std::string(d) + "<" + c + ">");
                expectedOffsets.push_back(slot);
                slot += std::string(d) == "IList" ? 5 : std::string(d) == "ICollection" ? 7 : 1;
            }
        }
        EXPECT_EQ(names, expected);
        EXPECT_EQ(offsets, expectedOffsets);
        EXPECT_EQ(array->vtableCount, slot);

        KovraClass* strings = Class::GetArrayClass(g_CoreClasses.stringClass, 1);
        const KovraType* string = g_CoreClasses.stringClass->byvalType;
        KovraClass* listOfString = MetadataCache::ClassForTypeArguments(g_CoreClasses.genericIListClass, &string, 1);
        // The target comes first and the source second: a string array can be used as
        // IList<String> but not as IList<Int32>.
        EXPECT_TRUE(Class::IsAssignableFrom(listOfString, strings));
        const KovraType* int32 = g_CoreClasses.int32Class->byvalType;
        EXPECT_FALSE(Class::IsAssignableFrom(MetadataCache::ClassForTypeArguments(g_CoreClasses.genericIListClass, &int32, 1), strings));
    }

    // A nullable boxes either to null or to its plain underlying value, never to a boxed nullable.
    // Plain Int32 is accordingly assignable to it, while Int64 is not.
    TEST_F(GenericUses, NullableBoxingAndAssignability)
    {
        const KovraType* int32 = g_CoreClasses.int32Class->byvalType;
        KovraClass* nullable = MetadataCache::ClassForTypeArguments(g_CoreClasses.nullableClass, &int32, 1);
        EXPECT_TRUE(Class::IsAssignableFrom(nullable, g_CoreClasses.int32Class));
        EXPECT_FALSE(Class::IsAssignableFrom(nullable, g_CoreClasses.int64Class));
        // value at 16, has_value at 20
        ASSERT_EQ(nullable->fields[0].offset, 16);
        ASSERT_EQ(nullable->fields[1].offset, 20);
        // Field offsets include the 16 bytes in front of an object's data, so in this raw buffer
        // the value is at 0 and the flag at 20 - 16 = 4. The flag is still 0, so boxing gives null
        // in spite of the 42.
        uint8_t value[8] = {42, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(Object::Box(nullable, value), nullptr);
        value[4] = 1;
        KovraObject* boxed = Object::Box(nullable, value);
        ASSERT_NE(boxed, nullptr);
        EXPECT_EQ(boxed->klass, g_CoreClasses.int32Class);
        EXPECT_EQ(*static_cast<int32_t*>(Object::Unbox(boxed)), 42);

        // The fill values show exactly which bytes are written. Unboxing null clears just the flag
        // at 4 and leaves the old value bytes; unboxing 42 writes bytes 0 to 4. The padding keeps
        // its nines in both cases.
        uint8_t storage[8] = {7, 7, 7, 7, 1, 9, 9, 9};
        Object::UnboxNullable(nullptr, nullable, storage);
        const uint8_t cleared[8] = {7, 7, 7, 7, 0, 9, 9, 9};
        EXPECT_EQ(std::memcmp(storage, cleared, 8), 0);
        Object::UnboxNullable(boxed, nullable, storage);
        const uint8_t filled[8] = {42, 0, 0, 0, 1, 9, 9, 9};
        EXPECT_EQ(std::memcmp(storage, filled, 8), 0);
    }

    // Names with type arguments have to resolve to the same classes the metadata uses. The flag
    // throwOnError chooses between a null result and an exception for the same failure.
    TEST_F(GenericUses, ParsedGenericNamesResolve)
    {
        auto resolve = [](const char* text, bool throwOnError) {
            TypeNameParseInfo info;
            TypeNameParser parser(&info, text, false);
            EXPECT_TRUE(parser.Parse(true)) << text;
            return Class::ResolveParsedTypeName(info, throwOnError, false);
        };
        // The outer name carries no assembly here, only its argument does, and the lookup still
        // succeeds.
        const KovraType* list = resolve("System.Collections.Generic.IList`1[[System.Int32, mscorlib]]", false);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Type::GetName(list, 0), "System.Collections.Generic.IList<System.Int32>");
        const KovraType* box = resolve("KovraTests.Box`1[[System.Int32, mscorlib]], KovraTests", false);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Class::FromType(box), C(kovra::ids::kType_KovraTests_Box_1_System_Int32));

        // The parser itself refuses a miscounted name; a parsed record given one argument too many.
        TypeNameParseInfo miscounted;
        TypeNameParser parser(&miscounted, "KovraTests.Box`1[[System.Int32, mscorlib]], KovraTests", false);
        ASSERT_TRUE(parser.Parse(true));
        // The first argument is added again, so Box receives two arguments for its single
        // parameter. Changing the parsed record directly gets past the parser and reaches the
        // count check in the resolver.
        miscounted.genericArguments.push_back(miscounted.genericArguments[0]);
        EXPECT_EQ(Class::ResolveParsedTypeName(miscounted, false, false), nullptr);
        Raised r = RaisedBy([&] { Class::ResolveParsedTypeName(miscounted, true, false); });
        EXPECT_EQ(r.type, "System.ArgumentException");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and further text may follow the sentence.
        EXPECT_EQ(r.message.rfind("The number of generic arguments provided doesn't equal the arity of the generic type definition.", 0), 0u)
            << r.message;
        // Box itself exists, but its argument does not; failure of one argument fails the whole
        // name.
        EXPECT_EQ(resolve("KovraTests.Box`1[[KovraTests.Nowhere, KovraTests]], KovraTests", false), nullptr);
        EXPECT_EQ(RaisedBy([&] { resolve("KovraTests.Box`1[[KovraTests.Nowhere, KovraTests]], KovraTests", true); }).type,
                  "System.TypeLoadException");
    }
}

namespace
{
    using GenericCalls = VmTest;

    // A generic virtual call names the base method's instance, and the object's class then selects
    // the override, which needs an instance with the same method arguments. The function takes the
    // method record as its last parameter, so the function and method of one result must be used
    // together.
    TEST_F(GenericCalls, GenericVirtualCallsReachTheOverridesInstance)
    {
        using Echo = int32_t (*)(KovraObject*, int32_t, const KovraMethodInfo*);
        KovraObject* plain = Object::New(C(kovra::ids::kType_KovraTests_Echoer));
        KovraObject* loud = Object::New(C(kovra::ids::kType_KovraTests_LoudEchoer));
        // Both calls use the same index, Echoer's Echo<Int32>. The plain object returns 21
        // unchanged, while the override in LoudEchoer doubles it to 42.
        auto plainCall = translated::GenericVirtualCall<Echo>(plain, kovra::ids::kMethod_KovraTests_Echoer_Echo_Int32);
        auto loudCall = translated::GenericVirtualCall<Echo>(loud, kovra::ids::kMethod_KovraTests_Echoer_Echo_Int32);
        EXPECT_EQ(plainCall.function(plain, 21, plainCall.method), 21);
        EXPECT_EQ(loudCall.function(loud, 21, loudCall.method), 42);
        EXPECT_EQ(loudCall.method->declaringClass, C(kovra::ids::kType_KovraTests_LoudEchoer));

        // Echo<double> is listed for neither class.
        const KovraType* dbl = T(kovra::ids::kType_System_Double);
        // Building the record for Echo<Double> does not fail. The exception arises while the
        // virtual target is being resolved, before there is a function to call.
        const KovraMethodInfo* echoOfDouble =
            MetadataCache::MethodForTypeArguments(MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_Echoer_Echo), &dbl, 1);
        Raised r = RaisedBy([&] { translated::GenericVirtualMethod(plain, echoOfDouble); });
        EXPECT_EQ(r.type, "System.ExecutionEngineException");
        EXPECT_EQ(r.message,
                  "Attempting to call method 'KovraTests.Echoer::Echo<System.Double>' for which no ahead of time (AOT) code was generated.");
    }
}
