/*
 * Drives the runtime's native array and byte buffer calls on real VM arrays and compares the raw
 * element memory, the return codes and the raised exceptions with what managed code should see.
 * Arrays are made through the VM or ArrayOf, cast to the managed type for the call, then read back
 * through their elements. Calls that may raise run inside RaisedBy, which hands back the
 * exception's type and message. The copy calls report a refused copy by returning 0, so those
 * tests also look at the destination where its contents matter.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "KovraSet/Ids.h"
#include "Tests/Kovra/ClassLibrary/ClassLibraryTestSupport.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"

using namespace classlib_tests;
using kovra_vm_tests::Raised;
using kovra_vm_tests::RaisedBy;
using kovra::vm::g_CoreClasses;
namespace array = mscorlib::System::Array;
namespace buffer = mscorlib::System::ByteBuffer;

namespace
{
    using ArrayCalls = RuntimeTest;

    // Both types name the same object in memory, so this changes the pointer's type and makes no
    // copy.
    System_Array* AsManaged(KovraArray* a) { return reinterpret_cast<System_Array*>(a); }

    // klass must describe T exactly, because Box reads the value through its address and the class
    // decides how those bytes are understood.
    template <typename T>
    System_Object* Boxed(KovraClass* klass, T value)
    {
        return reinterpret_cast<System_Object*>(kovra::vm::Object::Box(klass, &value));
    }

    // A boxed value may be stored in an element of another primitive type if the conversion
    // widens. Each row stores one value and checks either the converted bytes or the exception and
    // an unchanged element.
    TEST_F(ArrayCalls, StoresWidenOrRaise)
    {
        const auto& c = g_CoreClasses;
        struct Case
        {
            const char* what;
            KovraClass* element;
            System_Object* value;
            const char* raised;  // exception type, or null when stored
            // Signed and floating values are written as bit patterns: Int16 -2 becomes Int64 -2,
            // which is ~1, and Int64 -3 becomes the Double -3.0, which is 0xC008000000000000.
            uint64_t stored;     // the element's bytes (zero-extended) when stored
        };
        const Case cases[] = {
            {"byte into Int16", c.int16Class, Boxed<uint8_t>(c.byteClass, 200), nullptr, 200},
            {"UInt16 into Int16", c.int16Class, Boxed<uint16_t>(c.uint16Class, 5), "not a widening conversion", 0},
            {"Int16 into UInt32", c.uint32Class, Boxed<int16_t>(c.int16Class, 5), "not a widening conversion", 0},
            {"Int16 into Int64 sign-extends", c.int64Class, Boxed<int16_t>(c.int16Class, -2), nullptr, ~1ull},
            {"Char into UInt16", c.uint16Class, Boxed<char16_t>(c.charClass, u'A'), nullptr, 65},
            {"UInt32 into UInt16", c.uint16Class, Boxed<uint32_t>(c.uint32Class, 1), "not a widening conversion", 0},
            {"Int32 into Int32", c.int32Class, Boxed<int32_t>(c.int32Class, -7), nullptr, 0xFFFFFFF9u},
            {"Int64 into Double, no size test", c.doubleClass, Boxed<int64_t>(c.int64Class, -3), nullptr, 0xC008000000000000ull},
            {"UInt64 into Single", c.singleClass, Boxed<uint64_t>(c.uint64Class, 2), nullptr, 0x40000000u},
            {"Double into Single", c.singleClass, Boxed<double>(c.doubleClass, 1.5), "not a widening conversion", 0},
            {"Single into Double", c.doubleClass, Boxed<float>(c.singleClass, 1.5f), nullptr, 0x3FF8000000000000ull},
            {"Double into Int64", c.int64Class, Boxed<double>(c.doubleClass, 1.0), "not a widening conversion", 0},
            {"Int32 into Boolean", c.booleanClass, Boxed<int32_t>(c.int32Class, 1), "not a widening conversion", 0},
            {"String into Int32", c.int32Class, reinterpret_cast<System_Object*>(Text("1")), "System.InvalidCastException", 0},
            {"Boolean into Boolean", c.booleanClass, Boxed<bool>(c.booleanClass, true), nullptr, 1},
            {"null into Int32", c.int32Class, nullptr, nullptr, 0},
        };
        for (const Case& k : cases)
        {
            KovraArray* a = kovra::vm::Array::New(k.element, 2);
            // The filler shows whether the element was written. Without it, the null row, which
            // must store zero, would pass on a fresh array even if the call did nothing.
            std::memset(a->elements, 0x5A, 2 * a->klass->elementSize);
            // Storing at index 1 rather than 0 makes the call scale the index by the element size.
            Raised r = RaisedBy([&] { array::SetElementAtFlatIndex(AsManaged(a), k.value, 1); });
            // Starting from zero extends narrow elements to 64 bits, so Int32 -7 reads as
            // 0xFFFFFFF9 and not as a sign-extended value. The comparison expects little-endian
            // memory.
            uint64_t bytes = 0;
            std::memcpy(&bytes, a->elements + a->klass->elementSize, a->klass->elementSize);
            if (!k.raised)
            {
                // An empty type means that nothing was raised.
                EXPECT_EQ(r.type, "") << k.what << ": " << r.message;
                EXPECT_EQ(bytes, k.stored) << k.what;
            }
            else
            {
                // This text in the table stands for two checks, the exception type and its
                // message. Other entries give just the type.
                if (std::string(k.raised) == "not a widening conversion")
                {
                    EXPECT_EQ(r.type, "System.ArgumentException") << k.what;
                    EXPECT_EQ(r.message, "not a widening conversion") << k.what;
                }
                else EXPECT_EQ(r.type, k.raised) << k.what;
                // The filler is built at the element's own width, so a two-byte element is
                // compared with 0x5A5A and a four-byte one with 0x5A5A5A5A.
                uint64_t untouched = 0;
                std::memset(&untouched, 0x5A, a->klass->elementSize);
                EXPECT_EQ(bytes, untouched) << k.what << " (element unchanged)";
            }
        }
    }

    // Elements of a reference array hold object pointers, so a store checks the value's class and
    // converts nothing. Reading from a value array has to box the element to return an object.
    TEST_F(ArrayCalls, ReferenceStoresAndReads)
    {
        KovraArray* strings = kovra::vm::Array::New(g_CoreClasses.stringClass, 1);
        Raised r = RaisedBy([&] { array::SetElementAtFlatIndex(AsManaged(strings), Boxed<int32_t>(g_CoreClasses.int32Class, 1), 0); });
        EXPECT_EQ(r.type, "System.InvalidCastException");
        EXPECT_EQ(r.message, "Unable to cast object of type 'Int32' to type 'String'.");
        array::SetElementAtFlatIndex(AsManaged(strings), reinterpret_cast<System_Object*>(Text("x")), 0);
        EXPECT_EQ(Utf8(array::GetElementAtFlatIndex(AsManaged(strings), 0)), "x");
        KovraArray* ints = ArrayOf<int32_t>(g_CoreClasses.int32Class, {4, 5});
        System_Object* boxed = array::GetElementAtFlatIndex(AsManaged(ints), 1);
        EXPECT_EQ(reinterpret_cast<KovraObject*>(boxed)->klass, g_CoreClasses.int32Class);
        EXPECT_EQ(*static_cast<int32_t*>(kovra::vm::Object::Unbox(reinterpret_cast<KovraObject*>(boxed))), 5);
    }

    TEST_F(ArrayCalls, MultiDimensionalShape)
    {
        KovraClass* rank2 = kovra::vm::Class::GetArrayClass(g_CoreClasses.int32Class, 2);
        ASSERT_NE(rank2, nullptr);
        // The lower bounds make the valid indices 1 to 2 in the first dimension and 5 to 7 in the
        // second.
        const int32_t lengths[] = {2, 3}, lowers[] = {1, 5};
        KovraArray* a = kovra::vm::Array::NewWithBounds(rank2, lengths, lowers);
        // Each element holds 10 plus its flat position, so a value read back tells which position
        // the index arithmetic reached.
        for (int32_t i = 0; i < 6; ++i) reinterpret_cast<int32_t*>(a->elements)[i] = 10 + i;
        EXPECT_EQ(array::GetRankOfArray(AsManaged(a)), 2);
        EXPECT_EQ(array::GetDimensionLength(AsManaged(a), 1), 3);
        EXPECT_EQ(array::GetDimensionLowerBound(AsManaged(a), 1), 5);
        // Dimensions are numbered from 0, so 2 is the first number past the end of a rank 2 array.
        EXPECT_EQ(RaisedBy([&] { array::GetDimensionLength(AsManaged(a), 2); }).type, "System.IndexOutOfRangeException");
        EXPECT_EQ(RaisedBy([&] { array::GetDimensionLowerBound(AsManaged(a), -1); }).type, "System.IndexOutOfRangeException");
        // (2 - 1) * 3 + (7 - 5) = 5
        System_Object* e = array::GetElementAtIndices(AsManaged(a), ArrayOf<int32_t>(g_CoreClasses.int32Class, {2, 7}));
        EXPECT_EQ(*static_cast<int32_t*>(kovra::vm::Object::Unbox(reinterpret_cast<KovraObject*>(e))), 15);
        // Both indices are at their lower bounds, which is flat position 0.
        array::SetElementAtIndices(AsManaged(a), Boxed<int32_t>(g_CoreClasses.int32Class, 99), ArrayOf<int32_t>(g_CoreClasses.int32Class, {1, 5}));
        EXPECT_EQ(reinterpret_cast<int32_t*>(a->elements)[0], 99);

        struct Bad
        {
            std::vector<int32_t> indices;
            const char* raised;
        };
        // Each index must be checked against its own dimension. {1, 8} would come to (1 - 1) * 3 +
        // (8 - 5) = 3, a position inside the array, yet 8 is past the last column, 7. A wrong
        // number of indices is an argument error, not a range error.
        const Bad bad[] = {{{3, 5}, "System.IndexOutOfRangeException"}, {{1, 8}, "System.IndexOutOfRangeException"},
                           {{0, 5}, "System.IndexOutOfRangeException"}, {{1}, "System.ArgumentException"}};
        for (const Bad& b : bad)
            EXPECT_EQ(RaisedBy([&] { array::GetElementAtIndices(AsManaged(a), ArrayOf<int32_t>(g_CoreClasses.int32Class, b.indices)); }).type, b.raised);
        Raised nullGet = RaisedBy([&] { array::GetElementAtIndices(AsManaged(a), nullptr); });
        EXPECT_EQ(nullGet.type, "System.ArgumentNullException");
        // The value is null as well, but null is a legal value to store, as the null row in
        // StoresWidenOrRaise shows. The missing index array is what must raise.
        Raised nullSet = RaisedBy([&] { array::SetElementAtIndices(AsManaged(a), nullptr, nullptr); });
        EXPECT_EQ(nullSet.type, "System.ArgumentNullException");

        // The copy must carry over the shape as well as the data: the same rank 2 class, its own
        // bounds record with the lower bounds, and all 6 * 4 = 24 bytes.
        auto* copy = reinterpret_cast<KovraArray*>(array::CopyWholeArray(AsManaged(a)));
        ASSERT_NE(copy->bounds, nullptr);
        EXPECT_EQ(copy->klass, rank2);
        EXPECT_EQ(copy->bounds[1].lowerBound, 5);
        EXPECT_EQ(std::memcmp(copy->elements, a->elements, 24), 0);
        EXPECT_EQ(buffer::GetElementByteLength(AsManaged(a)), 24);

        // The range is a flat start and a count that ignore the dimensions, so 1 and 2 clear the
        // second and third elements. The 99 in front comes from the store above.
        array::ZeroElementRange(AsManaged(a), 1, 2);
        EXPECT_EQ(ElementsOf<int32_t>(a), (std::vector<int32_t>{99, 0, 0, 13, 14, 15}));
    }

    TEST_F(ArrayCalls, CreateOfShape)
    {
        // The call takes a managed type object, which the VM looks up from the class's by-value
        // type.
        auto typeOf = [](KovraClass* klass) { return reinterpret_cast<System_Type*>(kovra::vm::Reflection::GetTypeObject(klass->byvalType)); };
        KovraArray* lengths = ArrayOf<int32_t>(g_CoreClasses.int32Class, {2, 3});
        auto* made = reinterpret_cast<KovraArray*>(array::CreateOfShape(typeOf(g_CoreClasses.int32Class), lengths, ArrayOf<int32_t>(g_CoreClasses.int32Class, {1, 5})));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->klass->rank, 2);
        EXPECT_EQ(made->bounds[1].lowerBound, 5);
        // Three lengths ask for a rank 3 array of UInt16, a type the runtime cannot supply here.
        // The message names the element type and suggests a plain one-dimensional field whatever
        // the rank.
        KovraArray* rank3 = ArrayOf<int32_t>(g_CoreClasses.int32Class, {1, 1, 1});
        Raised r = RaisedBy([&] { array::CreateOfShape(typeOf(g_CoreClasses.uint16Class), rank3, nullptr); });
        EXPECT_EQ(r.type, "System.InvalidOperationException");
        EXPECT_EQ(r.message,
                  "Unable to create an array of type 'System.UInt16'. KOVRA needs to know about the array type at compile time, so please define a "
                  "private static field like this:\n\nprivate static System.UInt16[] _unused;\n\nin any MonoBehaviour class, and this exception should "
                  "go away.");
    }

    // A result of 1 means the elements were copied. A result of 0 means the call declined without
    // raising and left the destination as it was.
    TEST_F(ArrayCalls, FastCopies)
    {
        const auto& c = g_CoreClasses;
        KovraArray* ints = ArrayOf<int32_t>(c.int32Class, {1, 2, 3, 4});
        KovraArray* longs = ArrayOf<int64_t>(c.int64Class, {0, 0, 0, 0});
        // Int32 to Int64 would widen in a single store, but a byte copy cannot convert between
        // element sizes, so it is declined.
        EXPECT_EQ(array::CopyElementsByBytes(AsManaged(ints), 0, AsManaged(longs), 0, 2), 0);
        EXPECT_EQ(ElementsOf<int64_t>(longs), (std::vector<int64_t>{0, 0, 0, 0}));
        // overlapping, same array
        EXPECT_EQ(array::CopyElementsByBytes(AsManaged(ints), 0, AsManaged(ints), 1, 3), 1);
        // Elements 0 to 2 moved up by one. A plain forward copy would read elements it had already
        // overwritten and give 1, 1, 1, 1.
        EXPECT_EQ(ElementsOf<int32_t>(ints), (std::vector<int32_t>{1, 1, 2, 3}));
        // a negative index must not wrap into range
        EXPECT_EQ(array::CopyElementsByBytes(AsManaged(ints), -1, AsManaged(ints), 0, 1), 0);
        // Three elements from index 2 would end at 5, past the length of 4.
        EXPECT_EQ(array::CopyElementsByBytes(AsManaged(ints), 0, AsManaged(ints), 2, 3), 0);
        // list-to-array: boxed values unpacked, nulls leave zeros
        KovraArray* objects = kovra::vm::Array::New(c.objectClass, 3);
        reinterpret_cast<System_Object**>(objects->elements)[0] = Boxed<int32_t>(c.int32Class, 7);
        reinterpret_cast<System_Object**>(objects->elements)[2] = Boxed<int32_t>(c.int32Class, 9);
        // The fives show that the null in the middle slot is written as zero and not skipped.
        KovraArray* target = ArrayOf<int32_t>(c.int32Class, {5, 5, 5});
        EXPECT_EQ(array::CopyElementsByBytes(AsManaged(objects), 0, AsManaged(target), 0, 3), 1);
        EXPECT_EQ(ElementsOf<int32_t>(target), (std::vector<int32_t>{7, 0, 9}));
        // One element that is not an Int32 must refuse the whole copy. The 7 in slot 0 could be
        // unpacked, but the destination must not show a partial result.
        reinterpret_cast<System_Object**>(objects->elements)[1] = reinterpret_cast<System_Object*>(Text("no"));
        KovraArray* untouched = ArrayOf<int32_t>(c.int32Class, {5, 5, 5});
        EXPECT_EQ(array::CopyElementsByBytes(AsManaged(objects), 0, AsManaged(untouched), 0, 3), 0);
        EXPECT_EQ(ElementsOf<int32_t>(untouched), (std::vector<int32_t>{5, 5, 5}));
        // references: strings into objects copy, objects into strings do not
        KovraArray* strings = kovra::vm::Array::New(c.stringClass, 3);
        // The strings array was never filled, so objects holds only nulls after this copy. The
        // copy back is still refused, which shows that the element classes decide here and not the
        // contents.
        EXPECT_EQ(array::CopyElementsByBytes(AsManaged(strings), 0, AsManaged(objects), 0, 3), 1);
        EXPECT_EQ(array::CopyElementsByBytes(AsManaged(objects), 0, AsManaged(strings), 0, 3), 0);
    }

    // Offsets and counts are in bytes whatever the element types, so a copy may start in the
    // middle of an element.
    TEST_F(ArrayCalls, ByteCopies)
    {
        const auto& c = g_CoreClasses;
        // On a little-endian machine these two values lie in memory as the bytes 1 to 8, so each
        // copied byte shows where it came from.
        KovraArray* source = ArrayOf<int32_t>(c.int32Class, {0x04030201, 0x08070605});
        KovraArray* bytes = ArrayOf<uint8_t>(c.byteClass, {0, 0, 0, 0, 0, 0});
        EXPECT_EQ(buffer::CopyElementBytes(AsManaged(source), 1, AsManaged(bytes), 2, 4), 1);
        EXPECT_EQ(ElementsOf<uint8_t>(bytes), (std::vector<uint8_t>{0, 0, 2, 3, 4, 5}));
        EXPECT_EQ(buffer::CopyElementBytes(AsManaged(source), 0, AsManaged(bytes), 0, 9), 0);  // more than the source holds
        EXPECT_EQ(buffer::CopyElementBytes(AsManaged(source), 0, AsManaged(bytes), 4, 4), 0);  // past the destination
        // The offset plus the count does not fit in a signed 32-bit integer, so a sum in that type
        // could wrap negative and pass a range check.
        EXPECT_EQ(buffer::CopyElementBytes(AsManaged(source), 0x7FFFFFFF, AsManaged(bytes), 0, 2), 0);
        // The first five bytes, 0, 0, 2, 3, 4, move up by one within the same array.
        EXPECT_EQ(buffer::CopyElementBytes(AsManaged(bytes), 0, AsManaged(bytes), 1, 5), 1);  // overlap-safe
        EXPECT_EQ(ElementsOf<uint8_t>(bytes), (std::vector<uint8_t>{0, 0, 0, 2, 3, 4}));
        // A null array raises, unlike a bad range, which just returns 0.
        EXPECT_EQ(RaisedBy([&] { buffer::CopyElementBytes(nullptr, 0, AsManaged(bytes), 0, 1); }).type, "System.ArgumentNullException");
        EXPECT_EQ(buffer::GetElementByteLength(AsManaged(source)), 8);
    }

    TEST_F(ArrayCalls, FillFromFieldDataRefusesReferences)
    {
        KovraArray* strings = kovra::vm::Array::New(g_CoreClasses.stringClass, 1);
        // An empty handle is enough here, because the element type must be refused before the
        // field is looked at.
        System_RuntimeFieldHandle none{};
        Raised r = RaisedBy([&] { mscorlib::System::Runtime::CompilerServices::ArrayData::FillFromFieldData(AsManaged(strings), none); });
        EXPECT_EQ(r.type, "System.ArgumentException");
        EXPECT_EQ(r.message, "Cannot initialize array containing references");
        KovraArray* ints = kovra::vm::Array::New(g_CoreClasses.int32Class, 1);
        // This is an ordinary field with no initial data attached, so the fill has nothing to copy
        // from.
        const KovraFieldInfo* field = kovra::vm::Class::GetFieldFromName(g_CoreClasses.stringClass, "length");
        ASSERT_NE(field, nullptr);
        System_RuntimeFieldHandle handle;
        // The handle carries the field pointer itself, so the pointer's bytes are copied to the
        // start of the handle.
        std::memcpy(&handle, &field, sizeof field);
        Raised noData = RaisedBy([&] { mscorlib::System::Runtime::CompilerServices::ArrayData::FillFromFieldData(AsManaged(ints), handle); });
        EXPECT_EQ(noData.message, "Field doesn't have an RVA");
    }
}
