/*
 * Exercises the runtime's reflection layer on a small set of translated KovraTests classes: type
 * and method objects, parameter information, custom attributes, member listing, type lookup by
 * name, and the field-wise comparison of boxed values and enumerations. Small helpers turn a table
 * index into an initialised class, a type object or a method record. The tests then put the same
 * question through several routes (Reflection, the exported kovra_ functions and the class
 * library's internal calls) and expect matching answers. Object identity is a large part of what
 * is checked, so many expectations compare pointers and not contents.
 */
#include "Tests/Kovra/Vm/VmTestSupport.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "libkovra/gc/GCHandle.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/Members.h"
#include "libkovra/vm/ManifestResources.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/Type.h"
#include "libkovra/vm/String.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;
namespace calls = kovra::icalls::mscorlib;

namespace
{
    // Bits of System.Reflection.BindingFlags, passed as plain integers to the internal calls. They
    // are combined by OR, so kPublic | kInstance is 20.
    constexpr int32_t kIgnoreCase = 1, kDeclaredOnly = 2, kInstance = 4, kStatic = 8, kPublic = 16, kNonPublic = 32, kFlatten = 64;

    // Initialises the class before handing it out, so tests can allocate from it, box into it or
    // read its type records without a step of their own.
    KovraClass* ClassOf(int32_t typeIndex)
    {
        KovraClass* klass = MetadataCache::GetClassFromTypeIndex(typeIndex);
        Class::Init(klass);
        return klass;
    }
    // Goes straight from the type table to the type object. Unlike ClassOf, it does not call
    // Class::Init itself.
    KovraObject* TypeObjectOf(int32_t typeIndex) { return Reflection::GetTypeObject(MetadataCache::GetTypeFromIndex(typeIndex)); }
    // T only selects the struct through which the one type object is viewed. The cast is
    // unchecked: System_Type and System_MonoType both work here because the internal calls differ
    // in which of the two they declare.
    template <typename T>
    T* TypeAs(int32_t typeIndex)
    {
        return reinterpret_cast<T*>(TypeObjectOf(typeIndex));
    }
    System_String* Str(const char* text) { return reinterpret_cast<System_String*>(String::New(text)); }
    // A null object yields the text "null", so expectation tables can name a missing value like
    // any other class. A class without a namespace would come out with a leading dot.
    std::string NameOf(KovraObject* o) { return o ? std::string(o->klass->namespaze) + "." + o->klass->name : std::string("null"); }

    // Copies the references out of a managed array. A null array gives an empty vector, so a test
    // using this cannot tell null from an array of length zero. The elements must be references;
    // an array of bytes or ints would be misread.
    std::vector<KovraObject*> Items(KovraArray* array)
    {
        std::vector<KovraObject*> items;
        for (uint32_t i = 0; array && i < array->length; ++i) items.push_back(reinterpret_cast<KovraObject**>(array->elements)[i]);
        return items;
    }

    // Allocation and construction are separate steps: the constructor is called by hand on the new
    // object, and takes its own method record as the last argument, as the translated functions
    // expect.
    KovraObject* NewSquare(uint8_t side)
    {
        auto* square = reinterpret_cast<KovraTests_Square*>(Object::New(ClassOf(kovra::ids::kType_KovraTests_Square)));
        KovraTests_Square__ctor(square, side, MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_Square__ctor));
        return square;
    }

    // Maps a table index to a method record. Reflection::MethodOf goes from a method object to its
    // record instead, so the qualified and the unqualified name are not interchangeable.
    const KovraMethodInfo* MethodOf(uint32_t index) { return MetadataCache::GetMethodFromIndex(index); }

    // Adds nothing to StartedOnce; it gives the tests below a common suite name and their access
    // to the started runtime.
    class Reflect : public StartedOnce
    {
    };

    // Type objects are looked up by the contents of the type record, not by its address, so the
    // table's record and a stack copy must lead to one object. Managed code compares such objects
    // by reference, and a second object for one type would make equal types look different.
    TEST_F(Reflect, OneObjectPerTypeMethodAndParameterList)
    {
        const KovraType* square = MetadataCache::GetTypeFromIndex(kovra::ids::kType_KovraTests_Square);
        KovraType copy = *square;  // another record of the same type
        KovraObject* object = Reflection::GetTypeObject(square);
        EXPECT_EQ(Reflection::GetTypeObject(square), object);
        EXPECT_EQ(Reflection::GetTypeObject(&copy), object);
        EXPECT_EQ(kovra_type_get_object(&copy), object);
        EXPECT_EQ(kovra_reflection_object_of_type(square), object);
        EXPECT_EQ(kovra::vm::translated::TypeObject(kovra::ids::kType_KovraTests_Square), object);
        // The class library hands type records around as plain integers, so this route receives
        // the copy's address as an intptr_t and must still end at the same object.
        EXPECT_EQ(calls::System::Type::FromTypeRecord(reinterpret_cast<intptr_t>(&copy)), reinterpret_cast<System_Type*>(object));
        EXPECT_EQ(calls::System::Object::GetTypeObject(reinterpret_cast<System_Object*>(NewSquare(2))), reinterpret_cast<System_Type*>(object));
        // The way back is compared by TypeCompare and not by pointer, because the object may hold
        // a record other than the one it was asked with.
        EXPECT_TRUE(kovra::vm::TypeCompare(Reflection::TypeOf(object), square));

        const KovraMethodInfo* ctor = MethodOf(kovra::ids::kMethod_KovraTests_Square__ctor);
        // A null reflected class means the method is reflected on no particular class. The class
        // of the resulting object depends on the method: constructors give MonoCMethod, ordinary
        // methods MonoMethod and generic instances MonoGenericMethod.
        KovraObject* ctorObject = Reflection::GetMethodObject(ctor, nullptr);
        EXPECT_EQ(NameOf(ctorObject), "System.Reflection.MonoCMethod");
        EXPECT_EQ(Reflection::GetMethodObject(ctor, nullptr), ctorObject);
        EXPECT_EQ(Reflection::MethodOf(ctorObject), ctor);
        const KovraMethodInfo* area = MethodOf(kovra::ids::kMethod_KovraTests_Square_Area);
        EXPECT_EQ(NameOf(Reflection::GetMethodObject(area, nullptr)), "System.Reflection.MonoMethod");
        // Reflected on another class, the same method is another object.
        EXPECT_NE(Reflection::GetMethodObject(area, ClassOf(kovra::ids::kType_KovraTests_Shape)), Reflection::GetMethodObject(area, nullptr));
        const KovraMethodInfo* maxOfInt = MethodOf(kovra::ids::kMethod_KovraTests_Util_Max_Int32);
        KovraObject* generic = Reflection::GetMethodObject(maxOfInt, ClassOf(kovra::ids::kType_KovraTests_Shape));
        EXPECT_EQ(NameOf(generic), "System.Reflection.MonoGenericMethod");
        EXPECT_EQ(Reflection::GetMethodObject(maxOfInt, nullptr), generic) << "a generic instance ignores the reflected class";

        KovraArray* none1 = Reflection::GetParamObjects(area, nullptr);
        KovraArray* none2 = Reflection::GetParamObjects(area, nullptr);
        EXPECT_EQ(none1->length, 0u);
        EXPECT_NE(none1, none2) << "a parameterless method gets a new empty array each time";
        const KovraMethodInfo* tint = MethodOf(kovra::ids::kMethod_KovraTests_Square_Tint);
        // Tint has four parameters, and here both calls must return the same array, in contrast to
        // the parameterless case just above. Code that writes into such an array would therefore
        // change what later callers see.
        EXPECT_EQ(Reflection::GetParamObjects(tint, nullptr), Reflection::GetParamObjects(tint, nullptr));
    }

    // The first asker's record may be a temporary: the object must not keep it. Asked first with a
    // heap copy that is then freed, and another type asked from the same address afterwards.
    TEST_F(Reflect, ATypeObjectOutlivesTheRecordItWasFirstAskedWith)
    {
        KovraClass* shape = ClassOf(kovra::ids::kType_KovraTests_Shape);
        const KovraType* shared = shape->byvalType;
        const KovraType* ints = MetadataCache::GetTypeFromIndex(kovra::ids::kType_System_Int32);
        // On the heap so that the record can be rewritten and then freed while the type object
        // lives on.
        auto* temporary = new KovraType(*shared);
        KovraObject* object = Reflection::GetTypeObject(temporary);
        ASSERT_NE(object, nullptr);
        // Reused in place for another type: the answer follows the contents, not the address.
        *temporary = *ints;
        // The same address now describes Int32. A cache keyed by address would still answer with
        // the object of Shape; one that kept this pointer as its key would have had its Shape
        // entry changed underneath it.
        EXPECT_EQ(Reflection::GetTypeObject(temporary), Reflection::GetTypeObject(ints));
        EXPECT_NE(Reflection::GetTypeObject(temporary), object);
        delete temporary;
        // Asked after the delete on purpose: a lookup that still compared against the first
        // asker's record would now read freed memory.
        EXPECT_EQ(Reflection::GetTypeObject(shared), object);
        const KovraType* kept = Reflection::TypeOf(object);
        ASSERT_NE(kept, nullptr);
        EXPECT_TRUE(kovra::vm::TypeCompare(kept, shared));
        // The record behind the object must be complete enough to lead back to its class, not
        // merely compare equal.
        EXPECT_EQ(kovra::vm::Class::FromType(kept), shape);
    }

    // Type objects asked for from eight threads at once, each with records of its own for the same
    // types beside the shared ones: every answer is the one object of its type.
    TEST_F(Reflect, TypeObjectsFromEightThreadsAreOnePerType)
    {
        KovraClass* square = ClassOf(kovra::ids::kType_KovraTests_Square);
        // By value, by reference and a core type. The first two share a class and differ only in
        // the by-reference form, so they also check that this form is part of a type's identity.
        const KovraType* shared[] = {square->byvalType, square->thisArgType, MetadataCache::GetTypeFromIndex(kovra::ids::kType_System_Int32)};
        KovraObject* objects[3];
        // Fetched before the threads start, which gives the answers collected below a fixed object
        // to be compared with.
        for (int i = 0; i < 3; ++i) objects[i] = Reflection::GetTypeObject(shared[i]);
        constexpr int kThreads = 8, kRounds = 2000;
        std::atomic<int> ready{0};
        // Sized before the threads start and never resized afterwards. Each thread appends only to
        // the inner vector at its own index, so no lock is needed.
        std::vector<std::vector<KovraObject*>> seen(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // The thread makes itself known to the collector before it touches managed
                // objects, and takes itself off again as its last step. The two calls must stay
                // paired around the work.
                kovra::gc::GarbageCollector::RegisterThread(nullptr);
                // Copies on this thread's own stack: equal in contents to the shared records, but
                // at addresses no other thread uses.
                KovraType own[3] = {*shared[0], *shared[1], *shared[2]};
                ready.fetch_add(1);
                // Spins until all eight threads have arrived, so that the lookups overlap instead
                // of the first thread finishing before the last one starts.
                while (ready.load() < kThreads) {}
                for (int round = 0; round < kRounds; ++round)
                    for (int i = 0; i < 3; ++i)
                    {
                        // Two answers per type, the shared record first and the own copy second,
                        // make six entries per round. The checking loop below relies on exactly
                        // this order.
                        seen[size_t(t)].push_back(Reflection::GetTypeObject(shared[i]));
                        seen[size_t(t)].push_back(Reflection::GetTypeObject(&own[i]));
                    }
                kovra::gc::GarbageCollector::UnregisterThread();
            });
        // After the joins no thread writes to seen any more, so the main thread can read it
        // without locking. The comparisons are made here and not inside the threads.
        for (std::thread& t : threads) t.join();
        for (int i = 0; i < 3; ++i)
        {
            // Type i has its answers at 2 * i and 2 * i + 1 in each round, and rounds are six
            // entries apart. For i = 1 that is 2 and 3, then 8 and 9, and so on through the 12000
            // answers of a thread.
            KovraObject* object = objects[i];
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(Reflection::GetTypeObject(shared[i]), object);
            for (const std::vector<KovraObject*>& answers : seen)
                for (size_t at = size_t(2 * i); at < answers.size(); at += 6)
                {
                    // ASSERT and not EXPECT: the first wrong answer ends the test instead of
                    // printing up to thousands of equal failures.
                    ASSERT_EQ(answers[at], object) << "type " << i << ", answer " << at;
                    ASSERT_EQ(answers[at + 1], object) << "own record of type " << i << ", answer " << at + 1;
                }
        }
        EXPECT_NE(objects[0], objects[1]);
        EXPECT_NE(objects[0], objects[2]);
    }

    // Reads the ParameterInfo objects of a method whose four parameters all have defaults, one of
    // each kind: an enumeration, a string, null and a floating-point number. The constructor of
    // Square then serves as the case without a default.
    TEST_F(Reflect, ParameterDefaultsAndMissingMarkers)
    {
        const KovraMethodInfo* tint = MethodOf(kovra::ids::kMethod_KovraTests_Square_Tint);
        std::vector<KovraObject*> parameters = Items(Reflection::GetParamObjects(tint, nullptr));
        ASSERT_EQ(parameters.size(), 4u);
        auto info = [&](size_t i) { return reinterpret_cast<System_Reflection_ParameterInfo*>(parameters[i]); };
        struct Case
        {
            const char* name;
            // Class of the boxed default. For extra the default is a real null, which NameOf turns
            // into the text "null"; it must not be confused with the DBNull object that stands for
            // having no default.
            const char* valueClass;
        } cases[] = {{"shade", "KovraTests.Shade"}, {"label", "System.String"}, {"extra", "null"}, {"scale", "System.Double"}};
        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(cases[i].name);
            EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(info(i)->NameImpl)), cases[i].name);
            EXPECT_EQ(info(i)->PositionImpl, int32_t(i));
            EXPECT_EQ(NameOf(info(i)->DefaultValueImpl), cases[i].valueClass);
            // 0x0010 marks a parameter as optional and 0x1000 says it has a default value. Masking
            // first ignores other attribute bits, and comparing with the whole mask demands both.
            EXPECT_EQ(info(i)->AttrsImpl & 0x1010, 0x1010);
            // The parameter points back to the very method object that GetMethodObject returns, so
            // managed code reaches the same object from either side.
            EXPECT_EQ(reinterpret_cast<KovraObject*>(info(i)->MemberImpl), Reflection::GetMethodObject(tint, nullptr));
        }
        // The enumeration default is boxed as Shade, whose storage is one byte, so it is read as
        // uint8_t; 2 is the value of Medium. The string default on the next line is a reference
        // already and is not unboxed.
        EXPECT_EQ(*static_cast<uint8_t*>(Object::Unbox(info(0)->DefaultValueImpl)), 2);
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(info(1)->DefaultValueImpl)), "none");
        EXPECT_EQ(*static_cast<double*>(Object::Unbox(info(3)->DefaultValueImpl)), 1.5);
        EXPECT_EQ(reinterpret_cast<KovraObject*>(info(0)->ClassImpl), TypeObjectOf(kovra::ids::kType_KovraTests_Shade));

        // Without a default: DBNull.Value; marked optional: Missing.Value.
        std::vector<KovraObject*> side = Items(Reflection::GetParamObjects(MethodOf(kovra::ids::kMethod_KovraTests_Square__ctor), nullptr));
        ASSERT_EQ(side.size(), 1u);
        KovraObject* dbNull = reinterpret_cast<System_Reflection_ParameterInfo*>(side[0])->DefaultValueImpl;
        EXPECT_EQ(NameOf(dbNull), "System.DBNull");
        // Compared by reference, since managed code tests for a missing default by comparing with
        // the single DBNull.Value object.
        EXPECT_EQ(dbNull, Reflection::MissingMarker(false));
        EXPECT_EQ(NameOf(Reflection::MissingMarker(true)), "System.Reflection.Missing");
    }

    // Contrasts two ways of asking for an attribute. Square carries TagAttribute, which implements
    // ITag: asked for ITag, the class library's test says yes and the exact test says no. Asked
    // for MarkerAttribute, Square says no in both, although its base class Shape carries it, so
    // neither test looks at inherited attributes.
    TEST_F(Reflect, AttributesThroughBaseClassInterfaceAndOwnClass)
    {
        KovraClass* shape = ClassOf(kovra::ids::kType_KovraTests_Shape);
        KovraClass* square = ClassOf(kovra::ids::kType_KovraTests_Square);
        KovraClass* marker = ClassOf(kovra::ids::kType_KovraTests_MarkerAttribute);
        KovraClass* tag = ClassOf(kovra::ids::kType_KovraTests_TagAttribute);
        KovraClass* itag = ClassOf(kovra::ids::kType_KovraTests_ITag);
        KovraClass* attribute = ClassOf(kovra::ids::kType_System_Attribute);
        // found: the class library's test (derived classes and interfaces count); exact: the
        // runtime's and the host's class test.
        struct Case
        {
            KovraClass* owner;
            KovraClass* asked;
            bool found, exact;
        } cases[] = {
            {shape, marker, true, true},   {shape, attribute, true, false}, {shape, tag, false, false},  {square, itag, true, false},
            {square, tag, true, true},     {square, marker, false, false},  {square, attribute, true, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.owner->name) + " / " + c.asked->name);
            EXPECT_EQ(Reflection::HasAttribute(Reflection::GetClassAttributes(c.owner), c.asked), c.found);
            EXPECT_EQ(kovra_class_has_attribute(c.owner, c.asked), c.exact);
        }
        // A class without attributes has no list at all, so null must be accepted and mean "not
        // found".
        EXPECT_FALSE(Reflection::HasAttribute(nullptr, marker));

        // By token: a type definition by its row, a method by its record's token.
        const KovraImageRecord* image = shape->image;
        // Rows in metadata tokens count from one, so zero can serve as "not found yet" and also
        // ends the loop at the first match. A type at index 4 gets row 5 and the token 0x02000005,
        // where the top byte 0x02 selects the type definition table.
        uint32_t row = 0;
        for (uint32_t i = 0; i < image->typeCount && !row; ++i)
            if (Image::TypeAt(image, i) == shape) row = i + 1;
        EXPECT_EQ(CustomAttributes::ForToken(image, 0x02000000u | row), Reflection::GetClassAttributes(shape));
        const KovraMethodInfo* tint = MethodOf(kovra::ids::kMethod_KovraTests_Square_Tint);
        EXPECT_TRUE(Reflection::HasAttribute(CustomAttributes::ForToken(image, tint->token), marker));
        // The lists are compared by pointer: lookup by token and lookup by method record must end
        // at the same data.
        EXPECT_EQ(CustomAttributes::ForToken(image, tint->token), Reflection::GetMethodAttributes(tint));
        EXPECT_TRUE(kovra_method_has_attribute(tint, marker));
        // ForToken answers null for this field token, and on the next line for a type row far
        // beyond the end of the table. The second case needs a range check before the row is used
        // as an index.
        EXPECT_EQ(CustomAttributes::ForToken(image, 0x04000001u), nullptr);
        EXPECT_EQ(CustomAttributes::ForToken(image, 0x02FFFFFFu), nullptr);

        // An object of a class outside the core library reports its own class's attributes; a type
        // object those of the class it stands for.
        EXPECT_EQ(Reflection::GetCustomAttributesOf(NewSquare(1)), Reflection::GetClassAttributes(square));
        EXPECT_EQ(Reflection::GetCustomAttributesOf(TypeObjectOf(kovra::ids::kType_KovraTests_Shape)), Reflection::GetClassAttributes(shape));

        auto* shapeType = reinterpret_cast<System_Object*>(TypeObjectOf(kovra::ids::kType_KovraTests_Shape));
        auto* squareType = reinterpret_cast<System_Object*>(TypeObjectOf(kovra::ids::kType_KovraTests_Square));
        // A null filter asks for all attributes of the member. Shape carries just one.
        std::vector<KovraObject*> all = Items(calls::System::CustomAttributes::CreateAttributeObjects(shapeType, nullptr));
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(NameOf(all[0]), "KovraTests.MarkerAttribute");
        // The level shows that a real attribute object was built with its value set, not merely
        // allocated.
        EXPECT_EQ(reinterpret_cast<KovraTests_MarkerAttribute*>(all[0])->level, 2);
        // The filter follows the broad test: asking Square for MarkerAttribute gives nothing,
        // while asking for ITag on the next line finds the TagAttribute that implements it.
        // TestDefined must agree with both answers.
        EXPECT_TRUE(Items(calls::System::CustomAttributes::CreateAttributeObjects(squareType, TypeAs<System_Type>(kovra::ids::kType_KovraTests_MarkerAttribute))).empty());
        EXPECT_EQ(Items(calls::System::CustomAttributes::CreateAttributeObjects(squareType, TypeAs<System_Type>(kovra::ids::kType_KovraTests_ITag))).size(), 1u);
        EXPECT_TRUE(calls::System::CustomAttributes::TestDefined(squareType, TypeAs<System_Type>(kovra::ids::kType_KovraTests_ITag)));
        EXPECT_FALSE(calls::System::CustomAttributes::TestDefined(squareType, TypeAs<System_Type>(kovra::ids::kType_KovraTests_MarkerAttribute)));

        std::vector<KovraObject*> data = Items(calls::System::CustomAttributes::CreateAttributeData(squareType));
        ASSERT_EQ(data.size(), 1u);
        auto* first = reinterpret_cast<System_Reflection_CustomAttributeData*>(data[0]);
        EXPECT_EQ(NameOf(reinterpret_cast<KovraObject*>(first->ctorInfo)), "System.Reflection.MonoCMethod");
        // The attribute data identifies the attribute through its constructor, so the attribute
        // class is found as the declaring class of that method. The two argument lists stay null.
        EXPECT_EQ(Reflection::MethodOf(first->ctorInfo)->declaringClass, tag);
        EXPECT_EQ(first->ctorArgs, nullptr);
        EXPECT_EQ(first->namedArgs, nullptr);
        EXPECT_TRUE(Items(calls::System::CustomAttributes::CreateAttributeData(reinterpret_cast<System_Object*>(TypeObjectOf(kovra::ids::kType_KovraTests_Point)))).empty());
    }

    // A class, a method and a field each carrying TopRank (derived from Rank, implementing IRank),
    // asked for each of the three: only the exact class counts, through every entry point.
    TEST_F(Reflect, ExactClassAttributeTests)
    {
        KovraClass* ranked = ClassOf(kovra::ids::kType_KovraTests_Ranked);
        KovraClass* top = ClassOf(kovra::ids::kType_KovraTests_TopRankAttribute);
        KovraClass* rank = ClassOf(kovra::ids::kType_KovraTests_RankAttribute);
        KovraClass* irank = ClassOf(kovra::ids::kType_KovraTests_IRank);
        const KovraMethodInfo* promote = MethodOf(kovra::ids::kMethod_KovraTests_Ranked_Promote);
        const KovraFieldInfo* level = Class::GetFieldFromName(ranked, "level");
        const KovraFieldInfo* plain = Class::GetFieldFromName(ranked, "plain");
        // The lookups by name are checked before use, because the table below passes these
        // pointers on without looking at them again.
        ASSERT_NE(level, nullptr);
        ASSERT_NE(plain, nullptr);
        struct Case
        {
            const char* member;
            KovraClass* asked;
            bool exact;   // runtime, C entry points and their other names
            bool broad;   // the class library's test, for contrast
        } cases[] = {
            {"class", top, true, true},  {"class", rank, false, true},  {"class", irank, false, true},
            {"method", top, true, true}, {"method", rank, false, true}, {"method", irank, false, true},
            {"field", top, true, true},  {"field", rank, false, true},  {"field", irank, false, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.member) + " asked for " + c.asked->name);
            // Held as a std::string so that the comparisons below look at characters; comparing
            // two const char pointers would compare addresses.
            const std::string member = c.member;
            if (member == "class")
            {
                EXPECT_EQ(Class::HasAttribute(ranked, c.asked), c.exact);
                EXPECT_EQ(kovra_class_has_attribute(ranked, c.asked), c.exact);
                EXPECT_EQ(kovra_class_carries_attribute(ranked, c.asked), c.exact);
                // The last check in each branch uses the broad test on the same attribute list. It
                // shows that the attribute is there when the exact test says no, as for TopRank
                // asked for its base class Rank.
                EXPECT_EQ(Reflection::HasAttribute(Reflection::GetClassAttributes(ranked), c.asked), c.broad);
            }
            else if (member == "method")
            {
                EXPECT_EQ(Method::HasAttribute(promote, c.asked), c.exact);
                EXPECT_EQ(kovra_method_has_attribute(promote, c.asked), c.exact);
                EXPECT_EQ(kovra_method_carries_attribute(promote, c.asked), c.exact);
                EXPECT_EQ(Reflection::HasAttribute(Reflection::GetMethodAttributes(promote), c.asked), c.broad);
            }
            else
            {
                EXPECT_EQ(Field::HasAttribute(level, c.asked), c.exact);
                EXPECT_EQ(kovra_field_has_attribute(level, c.asked), c.exact);
                EXPECT_EQ(kovra_field_carries_attribute(level, c.asked), c.exact);
                EXPECT_EQ(Reflection::HasAttribute(Reflection::GetFieldAttributes(level), c.asked), c.broad);
            }
        }
        // The base attribute itself is found exactly where it is put; nothing is found on nothing.
        EXPECT_TRUE(kovra_field_has_attribute(plain, rank));
        // The exact test fails in this direction too: plain carries the base attribute Rank, which
        // is not a TopRank.
        EXPECT_FALSE(kovra_field_has_attribute(plain, top));
        EXPECT_FALSE(kovra_class_has_attribute(ClassOf(kovra::ids::kType_KovraTests_Point), top));
        // A null attribute class answers false instead of being followed.
        EXPECT_FALSE(kovra_method_has_attribute(promote, nullptr));
    }

    // The class of the record a type object holds, under both names; null for null and for an
    // object that is no type object.
    TEST_F(Reflect, ClassFromSystemType)
    {
        KovraClass* square = ClassOf(kovra::ids::kType_KovraTests_Square);
        KovraObject* type = TypeObjectOf(kovra::ids::kType_KovraTests_Square);
        EXPECT_EQ(kovra_class_from_system_type(type), square);
        EXPECT_EQ(kovra_class_of_reflection_type(type), square);
        EXPECT_EQ(Class::FromSystemType(type), square);
        EXPECT_EQ(kovra_class_from_system_type(nullptr), nullptr);
        EXPECT_EQ(kovra_class_from_system_type(NewSquare(2)), nullptr);
        // An array class is made on demand from its element class and rank. It has to survive the
        // same round trip from class to type object and back as a class from the type table.
        KovraClass* ints = Class::GetArrayClass(g_CoreClasses.int32Class, 1);
        EXPECT_EQ(kovra_class_from_system_type(kovra_type_get_object(ints->byvalType)), ints);
    }

    // Turns member objects into names that can be compared without regard to order. Fields give
    // the bare name; properties and methods are prefixed with their declaring class, so
    // Square.Area and Shape.Area stay distinct. Being a set, it also merges overloads of one name
    // within a class.
    std::set<std::string> Names(KovraArray* members, const char* field = "name")
    {
        std::set<std::string> names;
        for (KovraObject* member : Items(members))
        {
            // The kinds are told apart by asking in turn, which relies on each accessor answering
            // null for a member of another kind. A member that is none of the three, such as an
            // event, is left out without notice.
            if (const KovraFieldInfo* f = Reflection::FieldOf(member)) names.insert(f->name);
            else if (const KovraPropertyInfo* p = Reflection::PropertyOf(member)) names.insert(std::string(p->parent->name) + "." + p->name);
            else if (const KovraMethodInfo* m = Reflection::MethodOf(member)) names.insert(std::string(m->declaringClass->name) + "." + m->name);
        }
        (void)field;
        return names;
    }

    // Lists members under different flag combinations. Inherited statics appear only with
    // kFlatten, a query with neither kInstance nor kStatic finds nothing, and an override hides
    // the base method, so Area on Square gives Square.Area alone. Case is ignored if either the
    // kIgnoreCase bit or the separate bool argument asks for it.
    TEST_F(Reflect, MembersUnderBindingFlags)
    {
        // The same object in two views: the internal calls take it as System_MonoType for the
        // receiver and as System_Type for the reflected type, their last argument.
        auto* square = TypeAs<System_MonoType>(kovra::ids::kType_KovraTests_Square);
        auto* squareType = TypeAs<System_Type>(kovra::ids::kType_KovraTests_Square);
        auto* shape = TypeAs<System_MonoType>(kovra::ids::kType_KovraTests_Shape);
        auto* shapeType = TypeAs<System_Type>(kovra::ids::kType_KovraTests_Shape);
        using Set = std::set<std::string>;
        // The internal calls run while this table is being built, before the loop that names the
        // cases. The row with the protected parent field passes Shape as reflected type with
        // kDeclaredOnly and gets the parent's fields, although the receiver is Square.
        struct Case
        {
            const char* what;
            KovraArray* members;
            Set expected;
        } cases[] = {
            {"public statics of Square", calls::System::MonoType::ListFields(square, kPublic | kStatic, squareType), {}},
            {"flattened", calls::System::MonoType::ListFields(square, kPublic | kStatic | kFlatten, squareType), {"s_created", "t_perThread", "Unit"}},
            {"public instance fields", calls::System::MonoType::ListFields(square, kPublic | kInstance, squareType), {"side"}},
            {"protected parent field", calls::System::MonoType::ListFields(square, kNonPublic | kInstance | kDeclaredOnly, shapeType), {"kind", "Combined"}},
            {"neither instance nor static", calls::System::MonoType::ListFields(square, kPublic, squareType), {}},
            {"Area", calls::System::MonoType::ListMethods(square, Str("Area"), kPublic | kInstance, false, squareType), {"Square.Area"}},
            {"area ignoring case", calls::System::MonoType::ListMethods(square, Str("area"), kPublic | kInstance | kIgnoreCase, false, squareType), {"Square.Area"}},
            {"area by argument", calls::System::MonoType::ListMethods(square, Str("area"), kPublic | kInstance, true, squareType), {"Square.Area"}},
            {"area exactly", calls::System::MonoType::ListMethods(square, Str("area"), kPublic | kInstance, false, squareType), {}},
            {"Area of Shape", calls::System::MonoType::ListMethods(shape, Str("Area"), kPublic | kInstance, false, shapeType), {"Shape.Area"}},
            {"Name", calls::System::MonoType::ListProperties(square, Str("Name"), kPublic | kInstance, false, squareType), {"Square.Name"}},
            {"Name declared only", calls::System::MonoType::ListProperties(square, Str("Name"), kPublic | kInstance | kDeclaredOnly, false, squareType), {"Square.Name"}},
            {"constructors", calls::System::MonoType::ListConstructors(square, kPublic | kInstance, squareType), {"Square..ctor"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(Names(c.members), c.expected);
        }
        // The static constructor is listed only because kNonPublic and kStatic are both given; the
        // public instance query in the table finds .ctor instead.
        EXPECT_EQ(Names(calls::System::MonoType::ListConstructors(shape, kNonPublic | kStatic, shapeType)), Set{"Shape..cctor"});

        auto* field = reinterpret_cast<KovraObject*>(calls::System::MonoType::FindFieldByName(square, Str("side"), kPublic | kInstance));
        EXPECT_EQ(Reflection::ReflectedClassOfField(field), ClassOf(kovra::ids::kType_KovraTests_Square));
        // The single-field lookup follows the same rule as the listing: an inherited static field
        // is invisible until kFlatten is added.
        EXPECT_EQ(calls::System::MonoType::FindFieldByName(square, Str("s_created"), kPublic | kStatic), nullptr);
        EXPECT_NE(calls::System::MonoType::FindFieldByName(square, Str("s_created"), kPublic | kStatic | kFlatten), nullptr);
        // The event is declared on Shape but found through Square without kFlatten, because it is
        // an instance member.
        auto* event = reinterpret_cast<System_Reflection_MonoEvent*>(calls::System::MonoType::FindEventByName(square, Str("Combined"), kPublic | kInstance));
        ASSERT_NE(event, nullptr);
        // DescribeEvent fills in an object supplied by the caller, so one is allocated first.
        auto* eventInfo = reinterpret_cast<System_Reflection_MonoEventInfo*>(Object::New(ClassOf(kovra::ids::kType_System_Reflection_MonoEventInfo)));
        calls::System::Reflection::MonoEventInfo::DescribeEvent(event, eventInfo);
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(eventInfo->name)), "Combined");
        // The two types must not be mixed up: the declaring type is where the event is written,
        // the reflected type is the one it was looked up through.
        EXPECT_EQ(reinterpret_cast<KovraObject*>(eventInfo->declaring_type), TypeObjectOf(kovra::ids::kType_KovraTests_Shape));
        EXPECT_EQ(reinterpret_cast<KovraObject*>(eventInfo->reflected_type), TypeObjectOf(kovra::ids::kType_KovraTests_Square));
        EXPECT_NE(eventInfo->add_method, nullptr);
        // The event has no raise accessor, so the entry stays null, while the add accessor is
        // present.
        EXPECT_EQ(eventInfo->raise_method, nullptr);

        // A by-reference type has no members.
        auto* byRef = reinterpret_cast<System_MonoType*>(Reflection::GetTypeObject(ClassOf(kovra::ids::kType_KovraTests_Square)->thisArgType));
        // The same flags find Square.Area on the by-value type, so the empty result comes from the
        // by-reference form alone.
        EXPECT_TRUE(Items(calls::System::MonoType::ListMethods(byRef, nullptr, kPublic | kInstance, false, nullptr)).empty());
    }

    TEST_F(Reflect, TypeQueriesAndTheirEdges)
    {
        // thisArgType is the by-reference record of the class, which gives a type object of its
        // own, named with a trailing "&".
        auto* intByRef = reinterpret_cast<System_MonoType*>(Reflection::GetTypeObject(ClassOf(kovra::ids::kType_System_Int32)->thisArgType));
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(calls::System::MonoType::GetTypeName(intByRef))), "Int32&");
        EXPECT_TRUE(calls::System::MonoType::TestByReference(intByRef));
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(calls::System::MonoType::GetTypeNamespace(TypeAs<System_MonoType>(kovra::ids::kType_KovraTests_Square)))), "KovraTests");

        // The codes are those of System.TypeCode. An enumeration answers with the code of its
        // storage, so Shade gives 6 for Byte. Classes and structs without a code of their own give
        // 1 for Object, and so does Int32 by reference, which must not answer 9.
        struct Code
        {
            System_Type* type;
            int32_t code;
        } codes[] = {
            {TypeAs<System_Type>(kovra::ids::kType_KovraTests_Shade), 6},  {TypeAs<System_Type>(kovra::ids::kType_System_Int32), 9},
            {TypeAs<System_Type>(kovra::ids::kType_System_String), 18},    {TypeAs<System_Type>(kovra::ids::kType_System_Double), 14},
            {TypeAs<System_Type>(kovra::ids::kType_KovraTests_Square), 1}, {TypeAs<System_Type>(kovra::ids::kType_System_DBNull), 2},
            {TypeAs<System_Type>(kovra::ids::kType_KovraTests_Point), 1},  {reinterpret_cast<System_Type*>(intByRef), 1},
        };
        for (const Code& c : codes) EXPECT_EQ(calls::System::Type::GetLibraryTypeCode(c.type), c.code);
        // A code no type record carries answers Object instead of stopping the process.
        static KovraType odd;  // kept: the cache keeps the record it was asked with
        odd = *MetadataCache::GetTypeFromIndex(kovra::ids::kType_System_Int32);
        odd.bits = KovraType::MakeBits(0, 0x1A, false);
        EXPECT_EQ(calls::System::Type::GetLibraryTypeCode(reinterpret_cast<System_Type*>(Reflection::GetTypeObject(&odd))), 1);

        // One name is qualified by its assembly and one is bare; both must lead to the type object
        // that the type table gives.
        struct Name
        {
            const char* text;
            int32_t typeIndex;  // -1: not found
        } names[] = {{"KovraTests.Square, KovraTests", kovra::ids::kType_KovraTests_Square}, {"System.Int32", kovra::ids::kType_System_Int32}};
        for (const Name& n : names)
            EXPECT_EQ(reinterpret_cast<KovraObject*>(calls::System::Type::FromTypeNameText(Str(n.text), true, false)), TypeObjectOf(n.typeIndex)) << n.text;
        // The bracket is opened and never closed, so the text cannot be parsed. The second
        // argument decides how failure is reported: false gives null, true raises.
        EXPECT_EQ(calls::System::Type::FromTypeNameText(Str("KovraTests.Square[,"), false, false), nullptr);
        Raised invalid = RaisedBy([] { calls::System::Type::FromTypeNameText(Str("KovraTests.Square[,"), true, false); });
        EXPECT_EQ(invalid.type, "System.ArgumentException");
        EXPECT_EQ(invalid.message, "Invalid type name");
        EXPECT_EQ(calls::System::Type::FromTypeNameText(Str("KovraTests.Nowhere"), false, false), nullptr);
        // A well-formed name that matches nothing raises TypeLoadException, whereas malformed text
        // raises ArgumentException. Callers can tell the two failures apart by type.
        EXPECT_EQ(RaisedBy([] { calls::System::Type::FromTypeNameText(Str("KovraTests.Nowhere"), true, false); }).type, "System.TypeLoadException");

        auto* boxDefinition = reinterpret_cast<System_Type*>(Reflection::GetTypeObject(ClassOf(kovra::ids::kType_KovraTests_Box_1)->byvalType));
        // The generic arguments travel as a managed array of Type objects, one per type parameter,
        // and Box has one.
        KovraArray* ints = Array::New(g_CoreClasses.typeClass, 1);
        reinterpret_cast<KovraObject**>(ints->elements)[0] = TypeObjectOf(kovra::ids::kType_System_Int32);
        // Box of Int32 has an entry in the type table, and building it at run time must return
        // that same type object.
        EXPECT_EQ(reinterpret_cast<KovraObject*>(calls::System::Type::BuildGenericInstance(boxDefinition, ints)),
                  TypeObjectOf(kovra::ids::kType_KovraTests_Box_1_System_Int32));
        KovraArray* doubles = Array::New(g_CoreClasses.typeClass, 1);
        reinterpret_cast<KovraObject**>(doubles->elements)[0] = TypeObjectOf(kovra::ids::kType_System_Double);
        // Box of Double is a valid type in the language but cannot be built here, so the call
        // raises instead of returning a type that could not be used.
        Raised untranslated = RaisedBy([&] { calls::System::Type::BuildGenericInstance(boxDefinition, doubles); });
        EXPECT_EQ(untranslated.type, "System.NotSupportedException");
        // Only two fragments are looked for, the definition and the argument list, which leaves
        // the text between them free to change.
        EXPECT_NE(untranslated.message.find("Failed to construct generic type 'KovraTests.Box`1"), std::string::npos) << untranslated.message;
        EXPECT_NE(untranslated.message.find("with generic arguments [System.Double] at runtime."), std::string::npos) << untranslated.message;
    }

    // Value types are compared and hashed in two stages. The runtime settles the fields it can
    // judge itself and hands object fields back through an out array, because their Equals and
    // GetHashCode may be managed code.
    TEST_F(Reflect, ValueEqualityHashAndEnumerations)
    {
        KovraClass* entry = ClassOf(kovra::ids::kType_KovraTests_Entry);
        KovraObject* payloadA = NewSquare(1);
        KovraObject* payloadB = NewSquare(2);
        // Builds the struct on the stack and boxes a copy. Each call creates a new string, so two
        // entries with the key "k" are equal by contents and not by reference.
        auto boxEntry = [&](const char* key, KovraObject* payload) {
            KovraTests_Entry value{reinterpret_cast<System_String*>(String::New(key)), reinterpret_cast<System_Object*>(payload)};
            return reinterpret_cast<System_Object*>(Object::Box(entry, &value));
        };
        KovraArray* pairs = nullptr;
        // Equal strings: the object fields come back as a pair for the class library.
        EXPECT_EQ(calls::System::BoxedValue::CompareFields(boxEntry("k", payloadA), boxEntry("k", payloadB), &pairs), 0);
        // A result of 0 has two meanings, and the array tells them apart: non-null means the
        // listed objects still have to be compared, null means the values differ. The array holds
        // the left object followed by the right one.
        ASSERT_NE(pairs, nullptr);
        EXPECT_EQ(Items(pairs), (std::vector<KovraObject*>{payloadA, payloadB}));
        EXPECT_EQ(calls::System::BoxedValue::CompareFields(boxEntry("k", payloadA), boxEntry("j", payloadA), &pairs), 0);
        // pairs still held the array of the previous call, so this also checks that the out
        // argument is cleared when nothing is left to compare.
        EXPECT_EQ(pairs, nullptr) << "the string decides before the object is set aside";
        // Both fields are plain integers, so the runtime can decide alone and answers 1 for equal
        // boxes.
        KovraTests_Point p{3, 4};
        auto* point = reinterpret_cast<System_Object*>(Object::Box(ClassOf(kovra::ids::kType_KovraTests_Point), &p));
        auto* same = reinterpret_cast<System_Object*>(Object::Box(ClassOf(kovra::ids::kType_KovraTests_Point), &p));
        EXPECT_EQ(calls::System::BoxedValue::CompareFields(point, same, &pairs), 1);
        EXPECT_EQ(RaisedBy([&] { calls::System::BoxedValue::CompareFields(point, nullptr, &pairs); }).type, "System.ArgumentNullException");
        // The field hashes are combined by exclusive or: 3 ^ 4 is 7. With no object fields there
        // is nothing to hand back, and the array is null.
        EXPECT_EQ(calls::System::BoxedValue::HashFields(point, &pairs), 3 ^ 4);
        EXPECT_EQ(pairs, nullptr);
        // The one-character key hashes to its character code, 107. The payload is not part of this
        // number; it comes back in the array for the class library to add.
        EXPECT_EQ(calls::System::BoxedValue::HashFields(boxEntry("k", payloadA), &pairs), int32_t('k'));
        EXPECT_EQ(Items(pairs), std::vector<KovraObject*>{payloadA});

        // For characters the result is the difference of the codes, 97 - 99 = -2. The byte
        // enumeration further down gives only the sign: 10 against 1 yields 1 and not 9, so
        // callers may rely on the sign alone.
        char16_t a = u'a', c = u'c';
        KovraClass* charClass = ClassOf(kovra::ids::kType_System_Char);
        EXPECT_EQ(calls::System::Enum::CompareValues(reinterpret_cast<System_Enum*>(Object::Box(charClass, &a)),
                                                     reinterpret_cast<System_Object*>(Object::Box(charClass, &c))),
                  -2);
        KovraClass* shade = ClassOf(kovra::ids::kType_KovraTests_Shade);
        uint8_t dark = 10, light = 1;
        auto* darkBox = reinterpret_cast<System_Enum*>(Object::Box(shade, &dark));
        EXPECT_EQ(calls::System::Enum::CompareValues(darkBox, reinterpret_cast<System_Object*>(Object::Box(shade, &light))), 1);
        EXPECT_EQ(calls::System::Enum::HashValue(darkBox), 10);
        // The boxed value has the class of the storage, Byte, and no longer that of the
        // enumeration.
        EXPECT_EQ(NameOf(calls::System::Enum::GetBoxedValue(darkBox)), "System.Byte");
        int32_t wide = 0x102;  // truncated to the enumeration's byte
        auto* made = calls::System::Enum::FromIntegral(TypeAs<System_Type>(kovra::ids::kType_KovraTests_Shade),
                                                       reinterpret_cast<System_Object*>(Object::Box(ClassOf(kovra::ids::kType_System_Int32), &wide)));
        EXPECT_EQ(NameOf(made), "KovraTests.Shade");
        // 0x102 is 258, and its low byte is 2, the value of Medium.
        EXPECT_EQ(*static_cast<uint8_t*>(Object::Unbox(made)), 2);
        // Both arguments are checked for null: first a missing type, then a valid type with a
        // missing value.
        EXPECT_EQ(RaisedBy([] { calls::System::Enum::FromIntegral(nullptr, nullptr); }).type, "System.ArgumentNullException");
        EXPECT_EQ(RaisedBy([] { calls::System::Enum::FromIntegral(TypeAs<System_Type>(kovra::ids::kType_KovraTests_Shade), nullptr); }).type,
                  "System.ArgumentNullException");
        Raised notEnum = RaisedBy([] { calls::System::Enum::GetUnderlyingType(TypeAs<System_Type>(kovra::ids::kType_KovraTests_Square)); });
        EXPECT_EQ(notEnum.type, "System.ArgumentException");
        EXPECT_EQ(notEnum.message, "Type must be a type provided by the runtime.");

        // Starts out zeroed on the stack and is filled in by the call, including references to the
        // managed arrays read below.
        System_MonoEnumInfo info{};
        calls::System::Enum::ListNamesAndValues(TypeAs<System_Type>(kovra::ids::kType_KovraTests_Shade), &info);
        EXPECT_EQ(reinterpret_cast<KovraObject*>(info.utype), TypeObjectOf(kovra::ids::kType_System_Byte));
        std::vector<std::string> names;
        // Names and values are parallel arrays: Light is 1, Medium is 2 and Dark is 10, matched by
        // position.
        for (KovraObject* n : Items(info.names)) names.push_back(Utf8(reinterpret_cast<KovraString*>(n)));
        EXPECT_EQ(names, (std::vector<std::string>{"Light", "Medium", "Dark"}));
        auto* values = reinterpret_cast<KovraArray*>(info.values);
        ASSERT_EQ(values->length, 3u);
        // The values array is typed as the enumeration itself, although utype reports Byte.
        EXPECT_EQ(values->klass->elementClass, shade);
        // Elements occupy one byte each, the storage size of Shade, so the raw element memory can
        // be read as three uint8_t values. The length was checked above, before this range is
        // formed.
        EXPECT_EQ(std::vector<uint8_t>(values->elements, values->elements + 3), (std::vector<uint8_t>{1, 2, 10}));
    }
}
