#include "Tests/Kovra/Vm/VmTestSupport.h"

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/Members.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/String.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;

namespace
{
    class FieldValues : public VmTest
    {
    protected:
        // The field of a class by its type definition, without running anything of the class.
        static const KovraFieldInfo* FieldOf(int32_t typeDefinition, const char* name)
        {
            KovraClass* klass = MetadataCache::ClassForDefinition(typeDefinition);
            Class::SetupFields(klass);
            const KovraFieldInfo* field = Class::GetFieldFromName(klass, name);
            EXPECT_NE(field, nullptr) << name;
            return field;
        }

        static std::string ClassName(const KovraObject* object)
        {
            return object ? std::string(object->klass->namespaze) + "." + object->klass->name : "(null)";
        }
    };

    // Literals from their default-value data, thread-statics as null, statics after the static
    // constructor, instance fields from the object; references as themselves.
    TEST_F(FieldValues, BoxedValues)
    {
        KovraObject* max = Field::BoxedValue(FieldOf(kovra::ids::kTypeDef_System_Int32, "MaxValue"), nullptr);
        EXPECT_EQ(ClassName(max), "System.Int32");
        ASSERT_NE(max, nullptr);
        EXPECT_EQ(*static_cast<int32_t*>(Object::Unbox(max)), 2147483647);

        KovraObject* unit = Field::BoxedValue(FieldOf(kovra::ids::kTypeDef_KovraTests_Shape, "Unit"), nullptr);
        EXPECT_EQ(ClassName(unit), "System.String");
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(unit)), "cm");

        // An enumeration's member is boxed as the enumeration: Dark = 10.
        KovraObject* dark = Field::BoxedValue(FieldOf(kovra::ids::kTypeDef_KovraTests_Shade, "Dark"), nullptr);
        EXPECT_EQ(ClassName(dark), "KovraTests.Shade");
        ASSERT_NE(dark, nullptr);
        EXPECT_EQ(*static_cast<uint8_t*>(Object::Unbox(dark)), 10);

        EXPECT_EQ(Field::BoxedValue(FieldOf(kovra::ids::kTypeDef_KovraTests_Shape, "t_perThread"), nullptr), nullptr);

        // The static constructor runs first: it counts itself in the field read.
        const KovraFieldInfo* runs = FieldOf(kovra::ids::kTypeDef_KovraTests_Counted, "s_runs");
        KovraObject* counted = Field::BoxedValue(runs, nullptr);
        ASSERT_NE(counted, nullptr);
        EXPECT_EQ(*static_cast<int32_t*>(Object::Unbox(counted)), 1);

        KovraObject* square = Object::New(MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Square));
        reinterpret_cast<KovraTests_Square*>(square)->side = 7;
        KovraObject* side = Field::BoxedValue(FieldOf(kovra::ids::kTypeDef_KovraTests_Square, "side"), square);
        EXPECT_EQ(ClassName(side), "System.Byte");
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(*static_cast<uint8_t*>(Object::Unbox(side)), 7);
        EXPECT_EQ(RaisedBy([&] { Field::BoxedValue(FieldOf(kovra::ids::kTypeDef_KovraTests_Square, "side"), nullptr); }).type,
                  "System.NullReferenceException");
    }

    // A static read sets the class up but leaves its static constructor for later; a literal is
    // decoded; a thread-static field is not read.
    TEST_F(FieldValues, StaticReads)
    {
        const KovraFieldInfo* runs = FieldOf(kovra::ids::kTypeDef_KovraTests_Counted, "s_runs");
        int32_t value = -1;
        Field::ReadStaticValue(runs, &value);
        EXPECT_EQ(value, 0);
        EXPECT_TRUE(Runtime::StaticConstructorPending(runs->parent));

        KovraString* unit = nullptr;
        Field::ReadStaticValue(FieldOf(kovra::ids::kTypeDef_KovraTests_Shape, "Unit"), &unit);
        EXPECT_EQ(Utf8(unit), "cm");

        int32_t untouched = 99;
        Field::ReadStaticValue(FieldOf(kovra::ids::kTypeDef_KovraTests_Shape, "t_perThread"), &untouched);
        EXPECT_EQ(untouched, 99);

        EXPECT_NE(Field::DefaultValueData(FieldOf(kovra::ids::kTypeDef_KovraTests_Shape, "Unit")), nullptr);
        EXPECT_EQ(Field::DefaultValueData(runs), nullptr);
    }

    // Writes take a reference as itself and a value by its address; reads copy the value or the
    // stored reference.
    TEST_F(FieldValues, InstanceReadsAndWrites)
    {
        KovraObject* square = Object::New(MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Square));
        const KovraFieldInfo* side = FieldOf(kovra::ids::kTypeDef_KovraTests_Square, "side");
        uint8_t nine = 9, read = 0;
        Field::WriteValue(square, side, &nine);
        Field::ReadValue(square, side, &read);
        EXPECT_EQ(read, 9);
        EXPECT_EQ(reinterpret_cast<KovraTests_Square*>(square)->side, 9);

        KovraObject* holder = Object::New(MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_FarReference));
        const KovraFieldInfo* last = FieldOf(kovra::ids::kTypeDef_KovraTests_FarReference, "last");
        KovraObject* text = reinterpret_cast<KovraObject*>(String::New("kept"));
        Field::WriteValue(holder, last, text);
        KovraObject* back = nullptr;
        Field::ReadValue(holder, last, &back);
        EXPECT_EQ(back, text);
    }

    // Per element type: a null source gives zeros; a reference is dereferenced or taken as the
    // address; a by-reference type stores the address.
    TEST_F(FieldValues, CopyValueByElementType)
    {
        const KovraType* int64 = g_CoreClasses.int64Class->byvalType;
        int64_t wide = -1;
        Field::CopyValue(int64, &wide, nullptr, true);
        EXPECT_EQ(wide, 0);
        const int64_t source = 0x0102030405060708;
        Field::CopyValue(int64, &wide, &source, true);
        EXPECT_EQ(wide, 0x0102030405060708);

        const KovraType* string = g_CoreClasses.stringClass->byvalType;
        KovraString* stored = String::New("s");
        KovraString* copied = nullptr;
        Field::CopyValue(string, &copied, &stored, true);
        EXPECT_EQ(copied, stored);
        void* address = nullptr;
        Field::CopyValue(string, &address, &stored, false);
        EXPECT_EQ(address, &stored);

        Field::CopyValue(g_CoreClasses.int32Class->thisArgType, &address, &source, true);
        EXPECT_EQ(address, &source);

        // A structure: its value size, zeros for null. Point is two Int32 fields.
        const KovraType* point = MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Point)->byvalType;
        KovraTests_Point from{3, 4}, to{1, 1};
        Field::CopyValue(point, &to, &from, true);
        EXPECT_EQ(to.x, 3);
        EXPECT_EQ(to.y, 4);
        Field::CopyValue(point, &to, nullptr, true);
        EXPECT_EQ(to.x, 0);
        EXPECT_EQ(to.y, 0);

        // An enumeration copies its underlying type: Shade is a Byte, the next byte stays.
        uint8_t shade[2] = {0, 0x55};
        const uint8_t dark[2] = {10, 10};
        Field::CopyValue(MetadataCache::ClassForDefinition(kovra::ids::kTypeDef_KovraTests_Shade)->byvalType, shade, dark, true);
        EXPECT_EQ(shade[0], 10);
        EXPECT_EQ(shade[1], 0x55);
    }
}
