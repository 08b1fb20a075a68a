/*
 * Runs against a started runtime and checks how arrays are built, laid out and typed, along with
 * looking up assemblies by name. Array classes come from an element class and a rank, and the
 * object tests then check the memory that such a class leads to: header, elements, then optional
 * bounds. A larger part follows the generic interfaces of one-dimensional arrays through the
 * places that must agree on them: the interface list, the interface offsets, the subclass checks,
 * the type object and finally translated loops that call through them.
 */
#include "Tests/Kovra/Vm/VmTestSupport.h"

#include <algorithm>

// gc.h tests this macro while it is being included, so the definition has to come first.
#define GC_THREADS 1
#include <gc/gc.h>

#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Methods.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/Type.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;

namespace
{
    using Assemblies = VmTest;
    using Arrays = VmTest;

    TEST_F(Assemblies, FoundByName)
    {
        struct Case
        {
            const char* name;
            const char* found;  // image name, null when none
        };
        // A name matches with or without ".dll". An ".exe" ending is not stripped or swapped, so
        // "mscorlib.exe" finds nothing although mscorlib is loaded.
        const Case cases[] = {
            {"mscorlib", "mscorlib.dll"},
            {"mscorlib.dll", "mscorlib.dll"},
            {"KovraTests", "KovraTests.dll"},
            {"KovraTests.dll", "KovraTests.dll"},
            {"Missing.exe", nullptr},
            {"Missing", nullptr},
            {"mscorlib.exe", nullptr},
        };
        for (const Case& c : cases)
        {
            const KovraAssemblyDefinition* a = Assembly::Load(c.name);
            EXPECT_EQ(a ? std::string(Assembly::GetImage(a)->name) : "null", c.found ? c.found : "null") << c.name;
        }
        EXPECT_EQ(Assembly::GetLoadedAssembly("mscorlib.dll"), nullptr);  // assembly names only
        EXPECT_EQ(AssemblyName::AssemblyNameToString(&Assembly::Load("mscorlib")->aname),
                  "mscorlib, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null");
        // The token and flag are set on a local copy of the name. The token is printed as
        // lower-case hex in byte order, and the 0x100 flag is what adds the Retargetable part.
        KovraAssemblyNameDefinition named = Assembly::Load("KovraTests")->aname;
        const uint8_t token[8] = {0xb7, 0x7a, 0x5c, 0x56, 0x19, 0x34, 0xe0, 0x89};
        std::memcpy(named.publicKeyToken, token, 8);
        named.flags |= 0x100;
        EXPECT_EQ(AssemblyName::AssemblyNameToString(&named),
                  "KovraTests, Version=1.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089, Retargetable=Yes");
    }

    TEST_F(Arrays, OneDimensional)
    {
        KovraArray* empty = Array::New(g_CoreClasses.int32Class, 0);
        EXPECT_EQ(empty->length, 0u);
        EXPECT_EQ(empty->bounds, nullptr);
        // The elements start 32 bytes into the object, and the later address checks build on that.
        EXPECT_EQ(empty->elements - reinterpret_cast<uint8_t*>(empty), 32);
        // GC_size reports the size of the block the collector handed out, which may be larger than
        // the request, so the test accepts a range. The upper limit shows that an empty array does
        // not reserve space for elements.
        EXPECT_GE(GC_size(empty), 32u);
        EXPECT_LT(GC_size(empty), 64u);

        KovraArray* ints = Array::New(g_CoreClasses.int32Class, 5);
        EXPECT_EQ(Array::GetByteLength(ints), 20u);
        for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(*reinterpret_cast<int32_t*>(Array::GetElementAddress(ints, 4, i)), 0);
        EXPECT_STREQ(ints->klass->name, "Int32[]");

        KovraArray* strings = Array::New(g_CoreClasses.stringClass, 3);
        EXPECT_TRUE(Class::HasReferences(strings->klass));
        // The elements are references, so the size is that of a pointer and not of a String
        // object.
        EXPECT_EQ(strings->klass->elementSize, 8u);

        // A negative length is reported as an overflow, before any array is returned.
        Raised raised = RaisedBy([] { Array::New(g_CoreClasses.int32Class, -1); });
        EXPECT_EQ(raised.type, "System.OverflowException");
        EXPECT_EQ(raised.message, "Arithmetic operation resulted in an overflow.");
    }

    TEST_F(Arrays, WithBounds)
    {
        // Rank two stores 2 * 3 = 6 elements in one run. They take 24 bytes, so the bounds, one
        // entry per dimension, begin at 32 + 24 = 56.
        KovraClass* grid = Class::GetArrayClass(g_CoreClasses.int32Class, 2);
        KovraArray* a = Array::NewRankTwo(grid, 2, 3);
        EXPECT_EQ(a->length, 6u);
        ASSERT_NE(a->bounds, nullptr);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(a->bounds), reinterpret_cast<uint8_t*>(a) + 32 + 24);
        EXPECT_EQ(a->bounds[0].length, 2u);
        EXPECT_EQ(a->bounds[0].lowerBound, 0);
        EXPECT_EQ(a->bounds[1].length, 3u);
        EXPECT_EQ(a->bounds[1].lowerBound, 0);
        EXPECT_EQ(Array::GetByteLength(a), 24u);

        // Three bytes of elements: the bounds start at the next multiple of 4.
        KovraArray* bytes = Array::NewRankTwo(Class::GetArrayClass(g_CoreClasses.byteClass, 2), 1, 3);
        // 32 + 3 = 35, which rounds up to 36.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(bytes->bounds), reinterpret_cast<uint8_t*>(bytes) + 36);

        KovraClass* bounded = Class::GetBoundedArrayClass(g_CoreClasses.int32Class, 1, true);
        // NewWithBounds takes pointers to one value per dimension, so single variables serve for
        // rank one. Passing null for the lower bounds, as in the negative-length call further
        // down, is accepted too.
        const int32_t length = 4, five = 5, zero = 0;
        KovraArray* fromFive = Array::NewWithBounds(bounded, &length, &five);
        ASSERT_NE(fromFive->bounds, nullptr);
        EXPECT_EQ(fromFive->bounds[0].lowerBound, 5);
        EXPECT_EQ(fromFive->bounds[0].length, 4u);
        // With a lower bound of 0 this array carries no bounds even though its class is the
        // bounded one, so code must test bounds for null and not rely on the class.
        EXPECT_EQ(Array::NewWithBounds(bounded, &length, &zero)->bounds, nullptr);

        const int32_t negative[2] = {2, -3};
        EXPECT_EQ(RaisedBy([&] { Array::NewWithBounds(grid, negative, nullptr); }).type, "System.OverflowException");
        // More elements than the length word holds: refused before anything is asked of the collector.
        EXPECT_EQ(RaisedBy([&] { Array::NewRankTwo(grid, 0x10000, 0x10000); }).type, "System.OutOfMemoryException");
    }

    TEST_F(Arrays, Classes)
    {
        const KovraCoreClasses& c = g_CoreClasses;
        KovraClass* ints = Class::GetArrayClass(c.int32Class, 1);
        // Asking again must return the same pointer, because classes are compared by address.
        EXPECT_EQ(Class::GetArrayClass(c.int32Class, 1), ints);
        EXPECT_EQ(Class::GetArrayClass(c.int32Class, 2), Class::GetArrayClass(c.int32Class, 2));
        // A bounded array of rank one is a class of its own, with its own name and element type
        // code, and is not interchangeable with the plain Int32[].
        KovraClass* bounded = Class::GetBoundedArrayClass(c.int32Class, 1, true);
        EXPECT_NE(bounded, ints);
        EXPECT_STREQ(bounded->name, "Int32[*]");
        EXPECT_STREQ(Class::GetArrayClass(c.int32Class, 2)->name, "Int32[,]");
        EXPECT_STREQ(Class::GetArrayClass(c.int32Class, 3)->name, "Int32[,,]");
        EXPECT_EQ(ints->byvalType->ElementType(), kovra::metadata::kElementSzArray);
        EXPECT_EQ(bounded->byvalType->ElementType(), kovra::metadata::kElementArray);
        EXPECT_EQ(ints->parent, c.arrayClass);

        struct CastCase
        {
            KovraClass* element;
            KovraClass* cast;
        };
        KovraClass* shade = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Shade);
        // Integer types of equal width share one cast class, signed for 16, 32 and 64 bits but
        // unsigned for 8. This is what lets an Int32[] variable hold a UInt32[].
        const CastCase cases[] = {
            {c.int32Class, c.int32Class}, {c.uint32Class, c.int32Class}, {c.sbyteClass, c.byteClass},  {c.uint16Class, c.int16Class},
            {c.uint64Class, c.int64Class}, {c.intptrClass, c.int64Class}, {c.stringClass, c.stringClass}, {shade, c.byteClass},
        };
        for (const CastCase& k : cases)
        {
            KovraClass* array = Class::GetArrayClass(k.element, 1);
            Class::Init(array);
            EXPECT_EQ(array->castClass, k.cast) << k.element->name;
        }
        // Synthesised methods of a two-dimensional array.
        KovraClass* grid = Class::GetArrayClass(c.int32Class, 2);
        Class::Init(grid);
        // The counts are read after Init. Get is at index 4 and takes one index per dimension, so
        // two here; the vtable is as long as that of System.Array, so the added methods take no
        // slots.
        EXPECT_EQ(grid->methodCount, 5);
        EXPECT_STREQ(grid->methods[4]->name, "Get");
        EXPECT_EQ(grid->methods[4]->parameterCount, 2);
        EXPECT_EQ(grid->vtableCount, c.arrayClass->vtableCount);
    }

    // "IList`1<Square>" for the class of IList<Square>; a plain class by its name.
    std::string Described(const KovraClass* klass)
    {
        // Without a generic class there are no arguments to print. Just the first argument is
        // shown, which is enough for the one-parameter interfaces these tests compare.
        if (!klass->genericClass) return klass->name;
        const KovraTypeArgumentList* arguments = klass->genericClass->context.classArguments;
        return std::string(klass->name) + "<" + Class::FromType(arguments->arguments[0])->name + ">";
    }

    std::vector<std::string> ListedInterfaces(KovraClass* array)
    {
        std::vector<std::string> listed;
        // The iterator starts as null, is moved on by GetInterfaces, and the loop ends when that
        // returns null.
        void* iterator = nullptr;
        while (KovraClass* i = Class::GetInterfaces(array, &iterator)) listed.push_back(Described(i));
        return listed;
    }

    // The pairs an array adds after System.Array's: IList, ICollection and IEnumerable of each class
    // of the element chain (the element, its interfaces, then each parent and its interfaces).
    std::vector<std::string> ChainPairs(KovraClass* array)
    {
        // The offsets are read after Init, and the walk starts at the count of System.Array
        // because its own pairs come first in the table.
        Class::Init(array);
        std::vector<std::string> pairs;
        for (uint16_t p = g_CoreClasses.arrayClass->interfaceOffsetsCount; p < array->interfaceOffsetsCount; ++p)
            pairs.push_back(Described(array->interfaceOffsets[p].interfaceType));
        return pairs;
    }

    // The order of both loops matters: the result is compared element by element with the order in
    // which the array class stores its pairs.
    std::vector<std::string> Triples(std::initializer_list<const char*> chain)
    {
        std::vector<std::string> out;
        for (const char* c : chain)
            for (const char* i : {"IList`1<", "ICollection`1<", "IEnumerable`1<"}) out.push_back(std::string(i) + c + ">");
        return out;
    }

    TEST_F(Arrays, GenericInterfacesOfOneDimensionalArrays)
    {
        KovraClass* square = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Square);
        // The two lists differ on purpose. A Square[] reports 3 interfaces but stores 5 * 3 = 15
        // pairs, so that a call through the interface of a base, such as IEnumerable<IShape>,
        // finds its offset.
        struct Case
        {
            KovraClass* element;
            std::vector<std::string> implemented;
            std::vector<std::string> pairs;
        } cases[] = {
            // Square : Shape, IDisposable; Shape : IShape.
            {square, Triples({"Square"}), Triples({"Square", "IDisposable", "Shape", "IShape", "Object"})},
            // A value-type element stands alone.
            {g_CoreClasses.int32Class, Triples({"Int32"}), Triples({"Int32"})},
            {g_CoreClasses.stringClass, Triples({"String"}), Triples({"String", "Object"})},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.element->name);
            KovraClass* array = Class::GetArrayClass(c.element, 1);
            EXPECT_EQ(ListedInterfaces(array), c.implemented);
            EXPECT_EQ(ChainPairs(array), c.pairs);
        }
        // Arrays of other forms list none.
        EXPECT_TRUE(ListedInterfaces(Class::GetArrayClass(square, 2)).empty());
        EXPECT_TRUE(ListedInterfaces(Class::GetBoundedArrayClass(square, 1, true)).empty());
    }

    TEST_F(Arrays, SubclassOfTheGenericInterfacesOfTheElementChain)
    {
        KovraClass* square = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Square);
        KovraClass* ishape = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_IShape);
        auto ilist = [](KovraClass* argument) {
            const KovraType* type = argument->byvalType;
            return MetadataCache::ClassForTypeArguments(g_CoreClasses.genericIListClass, &type, 1);
        };
        auto enumerable = [](KovraClass* argument) {
            const KovraType* type = argument->byvalType;
            return MetadataCache::ClassForTypeArguments(g_CoreClasses.genericIEnumerableClass, &type, 1);
        };
        KovraClass* squares = Class::GetArrayClass(square, 1);
        KovraClass* ints = Class::GetArrayClass(g_CoreClasses.int32Class, 1);
        // Square[] counts as IList<Object> because the chain of Square ends in Object. Int32[]
        // does not, since the chain of a value type stops at the element itself.
        struct Case
        {
            KovraClass* array;
            KovraClass* candidate;
            bool subclass;
        } cases[] = {
            {squares, ilist(g_CoreClasses.objectClass), true}, {squares, ilist(square), true},  {squares, enumerable(ishape), true},
            {squares, ilist(g_CoreClasses.stringClass), false}, {ints, ilist(g_CoreClasses.int32Class), true},
            {ints, ilist(g_CoreClasses.objectClass), false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.array->name) + " / " + Described(c.candidate));
            // The two calls take their arguments in opposite order: array first here, target first
            // in IsAssignableFrom. They must give the same answer.
            EXPECT_EQ(kovra_class_is_subclass_of(c.array, c.candidate, true), c.subclass);
            EXPECT_EQ(Class::IsAssignableFrom(c.candidate, c.array), c.subclass);
        }
        EXPECT_FALSE(kovra_class_is_subclass_of(squares, ilist(square), false)) << "interfaces only when asked";
    }

    // Type.GetInterfaces of an array: its three interfaces (System.Array adds none).
    TEST_F(Arrays, TypeObjectListsTheArrayInterfaces)
    {
        KovraClass* squares = Class::GetArrayClass(MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Square), 1);
        auto* type = reinterpret_cast<System_MonoType*>(Reflection::GetTypeObject(squares->byvalType));
        KovraArray* listed = kovra::icalls::mscorlib::System::MonoType::ListInterfaces(type);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < listed->length; ++i)
            names.push_back(Described(Reflection::ClassOfTypeObject(reinterpret_cast<KovraObject**>(listed->elements)[i])));
        // Sorting keeps the comparison independent of the order in which the call returns the
        // interfaces.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"ICollection`1<Square>", "IEnumerable`1<Square>", "IList`1<Square>"}));
    }

    // Translated foreach loops over arrays: an Int32[] as IEnumerable<Int32>, a Square[] as
    // IEnumerable<IShape> (an interface of the element's base).
    TEST_F(Arrays, ForEachThroughTheGenericInterfaces)
    {
        KovraArray* numbers = Array::New(g_CoreClasses.int32Class, 4);
        // The values are 10, 11, 12 and 13, which add up to 46.
        for (int32_t i = 0; i < 4; ++i) reinterpret_cast<int32_t*>(numbers->elements)[i] = 10 + i;
        EXPECT_EQ(KovraTests_ArrayLoops_Sum(reinterpret_cast<KovraObject*>(numbers), nullptr), 46);
        EXPECT_EQ(KovraTests_ArrayLoops_Sum(reinterpret_cast<KovraObject*>(Array::New(g_CoreClasses.int32Class, 0)), nullptr), 0);

        KovraClass* square = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Square);
        KovraArray* squares = Array::New(square, 2);
        const uint8_t sides[] = {2, 3};
        for (int i = 0; i < 2; ++i)
        {
            // The object is created first and its constructor is then called by hand, with its
            // method looked up by index as the last argument.
            auto* s = reinterpret_cast<KovraTests_Square*>(Object::New(square));
            KovraTests_Square__ctor(s, sides[i], MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_Square__ctor));
            reinterpret_cast<KovraObject**>(squares->elements)[i] = s;
        }
        // The areas are 2 * 2 and 3 * 3.
        EXPECT_EQ(KovraTests_ArrayLoops_TotalArea(reinterpret_cast<KovraObject*>(squares), nullptr), 4 + 9);
        // Passing no array must surface as a managed exception that RaisedBy can catch, not as a
        // crash.
        EXPECT_EQ(RaisedBy([] { KovraTests_ArrayLoops_Sum(nullptr, nullptr); }).type, "System.NullReferenceException");
    }
}
