/*
 * Checks what class setup produces from the metadata: field offsets and sizes, collector
 * descriptors, vtables with interface offsets, and lookup of methods and fields. Test types are
 * fetched by index and their results compared with values worked out by hand, so a change to those
 * types shifts the expected numbers too. One test starts the runtime on altered metadata, and
 * another races eight threads into the same initialisation. The assignability table at the end
 * rests on the parents, interfaces and array cast classes set up before.
 */
#include "Tests/Kovra/Vm/VmTestSupport.h"

#include <atomic>
#include <set>
#include <thread>

#include "KovraSet/Ids.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/MetadataCache.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;

namespace
{
    KovraClass* TypeClass(int32_t typeIndex) { return MetadataCache::GetClassFromTypeIndex(typeIndex); }
    // The declaring class is part of the text, so a result shows whether a method was inherited or
    // overridden. A null method becomes "null" and can sit in the same tables.
    std::string Named(const KovraMethodInfo* m)
    {
        return m ? std::string(m->declaringClass->name) + "::" + m->name + "/" + std::to_string(m->parameterCount) : "null";
    }

    using ClassSetup = VmTest;

    struct LayoutCase
    {
        int32_t type;
        std::vector<int32_t> offsets;  // instance fields in declaration order
        // This is where the last field ends, while instanceSize is that end rounded up to the
        // alignment of the fields. Packed has its last field at 24 with one byte, so 25 and, in
        // steps of 4, 28.
        uint32_t actualSize;
        uint32_t instanceSize;
    };

    TEST_F(ClassSetup, FieldLayout)
    {
        // The first field sits at 16, the size that a type without fields takes over from its
        // parent. A type with static fields alone has nothing in its instances yet is given one
        // byte, 16 + 1 = 17. The second field of Tagged runs from 24 to 40, so it is a 16-byte
        // structure stored in place.
        const LayoutCase cases[] = {
            {kovra::ids::kType_KovraTests_Packed, {16, 20, 24}, 25, 28},
            {kovra::ids::kType_KovraTests_OnlyStatics, {}, 17, 17},
            {kovra::ids::kType_System_Void, {}, 16, 16},  // no fields at all: the parent's size
            {kovra::ids::kType_KovraTests_Holder, {16, 24}, 32, 32},
            {kovra::ids::kType_KovraTests_Tagged, {16, 24}, 40, 40},
        };
        for (const LayoutCase& c : cases)
        {
            KovraClass* klass = TypeClass(c.type);
            std::vector<int32_t> offsets;
            void* iter = nullptr;
            // Attribute bit 0x10 marks a static field; those are skipped because they have no
            // place in the instance.
            while (const KovraFieldInfo* f = Class::GetFields(klass, &iter))
                if (!(f->type->Attributes() & 0x10)) offsets.push_back(f->offset);
            EXPECT_EQ(offsets, c.offsets) << klass->name;
            EXPECT_EQ(klass->actualSize, c.actualSize) << klass->name;
            EXPECT_EQ(klass->instanceSize, c.instanceSize) << klass->name;
        }
    }

    TEST_F(ClassSetup, ReferencesAndDescriptors)
    {
        // The two flags are separate answers. Types without references have no descriptor, but
        // FarReference has none either although it does hold a reference, so a zero descriptor
        // must not be read as "no references".
        struct Case
        {
            int32_t type;
            bool references;
            bool typed;
        };
        const Case cases[] = {
            {kovra::ids::kType_KovraTests_Holder, true, true},
            {kovra::ids::kType_KovraTests_Tagged, true, true},  // through the structure it embeds
            {kovra::ids::kType_KovraTests_Named, true, true},
            {kovra::ids::kType_KovraTests_Plain, false, false},
            {kovra::ids::kType_KovraTests_Point, false, false},
            {kovra::ids::kType_KovraTests_Square, true, true},  // the inherited event field
            {kovra::ids::kType_System_String, false, false},
            {kovra::ids::kType_KovraTests_NearReference, true, true},  // last reference in the 29th word
            {kovra::ids::kType_KovraTests_FarReference, true, false},  // in the 30th: no descriptor
        };
        for (const Case& c : cases)
        {
            KovraClass* klass = TypeClass(c.type);
            EXPECT_EQ(Class::HasReferences(klass), c.references) << klass->name;
            EXPECT_EQ(klass->gcDescriptor != 0, c.typed) << klass->name;
        }
        // The embedded structure's reference is found at its place in the object.
        KovraClass* tagged = TypeClass(kovra::ids::kType_KovraTests_Tagged);
        EXPECT_EQ(Class::GetFieldFromName(tagged, "tag")->offset, 24);
    }

    TEST_F(ClassSetup, SquareVTableAndInterfaces)
    {
        KovraClass* square = TypeClass(kovra::ids::kType_KovraTests_Square);
        // Slots 0 to 3 come from Object, with Finalize overridden, and 4 and 5 are the virtual
        // methods for area and name. The same two appear again in 6 and 7 as the block for IShape,
        // and 8 is the block for IDisposable. An interface call adds the method's position to the
        // start of its block, hence the offsets 6 and 8 below.
        const char* expected[] = {"Object::Equals/1", "Object::GetHashCode/0", "Object::ToString/0", "Square::Finalize/0", "Square::Area/0",
                                  "Square::get_Name/0", "Square::Area/0", "Square::get_Name/0", "Square::System.IDisposable.Dispose/0"};
        ASSERT_EQ(square->vtableCount, std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(Named(square->vtable[i]), expected[i]) << i;
        KovraClass* shape = TypeClass(kovra::ids::kType_KovraTests_Shape);
        KovraClass* ishape = TypeClass(kovra::ids::kType_KovraTests_IShape);
        KovraClass* disposable = TypeClass(kovra::ids::kType_System_IDisposable);
        EXPECT_EQ(Class::GetInterfaceOffset(square, ishape), 6);
        EXPECT_EQ(Class::GetInterfaceOffset(square, disposable), 8);
        // -1 means the class does not implement the interface; that Square does so has no effect
        // on its parent.
        EXPECT_EQ(Class::GetInterfaceOffset(shape, disposable), -1);
        EXPECT_EQ(square->vtable[4]->slot, 4);  // an override keeps the slot of the method it overrides
        EXPECT_EQ(Class::GetFinalizer(square), square->vtable[3]);
        // Shape yields null, so a class that does not override Finalize is not treated as needing
        // one.
        EXPECT_EQ(Class::GetFinalizer(shape), nullptr);
    }

    TEST_F(ClassSetup, MethodLookup)
    {
        KovraClass* dog = TypeClass(kovra::ids::kType_KovraTests_Dog);
        KovraClass* animal = TypeClass(kovra::ids::kType_KovraTests_Animal);
        struct Case
        {
            KovraClass* klass;
            const char* name;
            int32_t count;
            uint32_t flags;
            const char* found;
        };
        // A count of -1 accepts any number of parameters, and flags of 0 accept any method.
        // Nonzero flags must be present: with 0x10 no Speak qualifies in Dog or its parents, so
        // the result is null. The search tries the class itself before it moves up, which is how
        // Equals is found in Object.
        const Case cases[] = {
            {dog, "Speak", -1, 0, "Dog::Speak/0"},      // the first of that name, in the class itself
            {dog, "Speak", 1, 0, "Dog::Speak/1"},       // the class before its parent
            {animal, "Speak", 1, 0, "Animal::Speak/1"},
            {dog, "Speak", 2, 0, "null"},
            {dog, "Make", -1, 0x10, "Animal::Make/0"},  // found in the parent, static
            {dog, "Speak", -1, 0x10, "null"},
            {dog, "Equals", 1, 0, "Object::Equals/1"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(Named(Class::GetMethodFromNameFlags(c.klass, c.name, c.count, c.flags)), c.found) << c.name << " " << c.count;
        // Name and count do not show which overload was taken, so the parameter type is checked as
        // well.
        EXPECT_EQ(Class::GetMethodFromNameFlags(dog, "Speak", 1, 0)->parameters[0].parameterType->ElementType(), kovra::metadata::kElementString);
        EXPECT_TRUE(Class::HasDefaultConstructor(dog));
        // A constructor with parameters, such as the one of Square, does not count as a default
        // constructor.
        EXPECT_FALSE(Class::HasDefaultConstructor(TypeClass(kovra::ids::kType_KovraTests_Square)));
        // The field is found through Square, but its parent names the class that declares it.
        EXPECT_STREQ(Class::GetFieldFromName(TypeClass(kovra::ids::kType_KovraTests_Square), "kind")->parent->name, "Shape");
    }

    TEST_F(ClassSetup, StaticConstructorNeedsTheFlag)
    {
        KovraClass* counted = TypeClass(kovra::ids::kType_KovraTests_Counted);
        EXPECT_EQ(Named(Class::GetStaticConstructor(counted)), "Counted::.cctor/0");
        EXPECT_EQ(Class::GetStaticConstructor(TypeClass(kovra::ids::kType_KovraTests_Dog)), nullptr);
    }

    // A ".cctor" that the type definition does not flag is not the static constructor.
    TEST(ClassSetupPatched, StaticConstructorWithoutTheFlag)
    {
        const int32_t shape = kovra::ids::kTypeDef_KovraTests_Shape;
        // A plain TEST is used so that the fixture's own setup does not run; the runtime is
        // started here on the patched copy.
        StartRuntime(PatchedDataDir("NoStaticConstructorFlag", [&](auto& b, auto& h) {
            // Finds the definition's flag word: the start of the table, plus 108 bytes per record,
            // plus 104 within the record. Clearing bit 3 alone leaves the .cctor method itself in
            // place, so it can still be found by name below.
            size_t at = size_t(h.typeDefinitions.offset) + 108 * size_t(shape) + 104;
            PutInt(b, at, GetInt(b, at) & ~(1 << 3));
        }));
        KovraClass* klass = MetadataCache::ClassForDefinition(shape);
        EXPECT_NE(Class::GetMethodFromName(klass, ".cctor", -1), nullptr);
        EXPECT_EQ(Class::GetStaticConstructor(klass), nullptr);
    }

    TEST_F(ClassSetup, InitFromEightThreadsSetsUpOnce)
    {
        KovraClass* counted = MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Counted);
        // The race means something only if nothing has initialised Counted before, so the test
        // stops here otherwise.
        ASSERT_FALSE(Class::IsInitialized(counted));
        std::atomic<int> ready{0};
        std::vector<const void*> seen(8);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                // A thread registers with the collector before it enters the runtime and
                // unregisters as its last step.
                kovra::gc::GarbageCollector::RegisterThread(nullptr);
                ready.fetch_add(1);
                // Spinning until all eight have arrived makes the Init calls start as close
                // together as possible.
                while (ready.load() < 8) {}
                Class::Init(counted);
                // Each thread writes to its own element of a vector that is already full size, so
                // no lock is needed.
                seen[size_t(t)] = counted->vtable;
                kovra::gc::GarbageCollector::UnregisterThread();
            });
        for (std::thread& t : threads) t.join();
        EXPECT_TRUE(Class::IsInitialized(counted));
        // One distinct address among the eight means that no thread saw a second or unfinished
        // vtable.
        EXPECT_EQ(std::set<const void*>(seen.begin(), seen.end()).size(), 1u);
        // A second setup would list the class twice, so the test counts its entries instead of
        // just looking for one.
        int blocks = 0;
        for (KovraClass* c : Class::GetStaticFieldClasses()) blocks += c == counted;
        EXPECT_EQ(blocks, 1);
    }

    TEST_F(ClassSetup, IsAssignableFrom)
    {
        const KovraCoreClasses& c = g_CoreClasses;
        auto array = [](KovraClass* element, uint32_t rank = 1) { return Class::GetArrayClass(element, rank); };
        KovraClass* square = TypeClass(kovra::ids::kType_KovraTests_Square);
        KovraClass* shape = TypeClass(kovra::ids::kType_KovraTests_Shape);
        KovraClass* ishape = TypeClass(kovra::ids::kType_KovraTests_IShape);
        KovraClass* disposable = TypeClass(kovra::ids::kType_System_IDisposable);
        struct Case
        {
            KovraClass* target;
            KovraClass* source;
            bool assignable;
        };
        // Arrays of references follow their elements, so Object[] accepts String[] but not the
        // reverse. Arrays of integers go by cast class, which ignores the sign but not the width:
        // Int32[] takes UInt32[] and refuses Int64[]. The rank has to match as well.
        const Case cases[] = {
            {array(c.int32Class), array(c.uint32Class), true},
            {array(c.int64Class), array(c.uint64Class), true},
            {array(c.objectClass), array(c.stringClass), true},
            {array(c.int32Class), array(c.int64Class), false},
            {array(c.stringClass), array(c.objectClass), false},
            {array(c.int32Class), array(c.int32Class, 2), false},
            {c.arrayClass, array(c.int32Class), true},
            {c.objectClass, array(c.int32Class), true},
            {shape, square, true},
            {square, shape, false},
            {c.objectClass, square, true},
            {ishape, square, true},  // implemented by the parent
            {disposable, square, true},
            {disposable, shape, false},
            {TypeClass(kovra::ids::kType_KovraTests_Animal), TypeClass(kovra::ids::kType_KovraTests_Dog), true},
        };
        for (const Case& k : cases) EXPECT_EQ(Class::IsAssignableFrom(k.target, k.source), k.assignable) << k.target->name << " <- " << k.source->name;
        // The last argument decides whether interfaces count; parents count either way.
        EXPECT_TRUE(Class::IsSubclassOf(square, ishape, true));
        EXPECT_FALSE(Class::IsSubclassOf(square, ishape, false));
        EXPECT_TRUE(Class::IsSubclassOf(square, shape, false));
    }
}
