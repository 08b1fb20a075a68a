#include "Tests/KovraGen/RuntimeDoubles.h"
#include "Tests/Common/FreshProcess.h"
#include "Tests/KovraGen/TestSupport.h"
#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Methods.h"
#include "libkovra/metadata/MetadataFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>

using namespace kovragen_tests;
namespace tc = kovra::vm::translated;

namespace
{
    template <typename F>
    std::string RaisedBy(F&& f)
    {
        try
        {
            f();
        }
        catch (const Raised& r)
        {
            return r.exception;
        }
        return "";
    }

    TEST(TranslatedCode, ManagedArithmetic)
    {
        EXPECT_EQ(tc::ShiftLeft<int32_t>(1, 33), 2);                  // count masked to 5 bits
        EXPECT_EQ(tc::ShiftLeft<int64_t>(1, 65), 2);                  // 6 bits for 64-bit values
        EXPECT_EQ(tc::ShiftLeft<int32_t>(-1, 31), INT32_MIN);
        EXPECT_EQ(tc::ShiftRight<int32_t>(-8, 34), -2);               // arithmetic
        EXPECT_EQ(tc::ShiftRight<uint32_t>(0x80000000u, 63), 1u);     // logical, masked
        EXPECT_EQ(tc::Divide<int32_t>(-7, 2), -3);
        EXPECT_EQ(tc::Remainder<int32_t>(-7, 2), -1);
        EXPECT_EQ(tc::Remainder<int32_t>(5, -1), 0);
        EXPECT_EQ(RaisedBy([] { tc::Divide<int32_t>(1, 0); }), "System.DivideByZeroException");
        EXPECT_EQ(RaisedBy([] { tc::Remainder<int64_t>(1, 0); }), "System.DivideByZeroException");
        EXPECT_EQ(RaisedBy([] { tc::Divide<int32_t>(INT32_MIN, -1); }), "System.OverflowException");
        EXPECT_EQ(RaisedBy([] { tc::Remainder<int64_t>(INT64_MIN, -1); }), "System.OverflowException");
        EXPECT_EQ(tc::Divide<uint32_t>(0xFFFFFFFFu, 0xFFFFFFFFu), 1u);
        EXPECT_EQ(RaisedBy([] { tc::AddChecked<int32_t>(INT32_MAX, 1); }), "System.OverflowException");
        EXPECT_EQ(RaisedBy([] { tc::SubtractChecked<uint32_t>(0, 1); }), "System.OverflowException");
        EXPECT_EQ(RaisedBy([] { tc::MultiplyChecked<int64_t>(INT64_MAX, 2); }), "System.OverflowException");
        EXPECT_EQ(tc::AddChecked<int32_t>(-5, 3), -2);
    }

    struct FloatCase
    {
        double value;
        int32_t toInt32;
        uint32_t toUInt32;
        int64_t toInt64;
    };

    TEST(TranslatedCode, FloatToIntegerIsDefinedEverywhere)
    {
        const FloatCase cases[] = {
            {2.9, 2, 2u, 2},
            {-2.9, -2, 0u, -2},
            {-2147483648.9, INT32_MIN, 0u, -2147483648LL},
            {2147483648.0, INT32_MIN, 2147483648u, 2147483648LL},
            {4294967296.0, INT32_MIN, 0u, 4294967296LL},
            {std::nan(""), INT32_MIN, 0u, INT64_MIN},
            {INFINITY, INT32_MIN, 0u, INT64_MIN},
            {-9.3e18, INT32_MIN, 0u, INT64_MIN},
        };
        for (const FloatCase& c : cases)
        {
            EXPECT_EQ(tc::FloatToInt<int32_t>(c.value), c.toInt32) << c.value;
            EXPECT_EQ(tc::FloatToInt<uint32_t>(c.value), c.toUInt32) << c.value;
            EXPECT_EQ(tc::FloatToInt<int64_t>(c.value), c.toInt64) << c.value;
        }
        EXPECT_EQ(tc::FloatToIntChecked<int64_t>(-9223372036854775808.0), INT64_MIN);
        EXPECT_EQ(RaisedBy([] { tc::FloatToIntChecked<int32_t>(std::nan("")); }), "System.OverflowException");
        EXPECT_EQ(RaisedBy([] { tc::FloatToIntChecked<uint8_t>(256.0); }), "System.OverflowException");
        EXPECT_EQ(RaisedBy([] { tc::ConvertChecked<uint8_t>(int32_t(-1)); }), "System.OverflowException");
        EXPECT_EQ(tc::ConvertChecked<int16_t>(int64_t(-32768)), -32768);
    }

    // An array of n 32-bit elements in plain memory, laid out as the runtime lays it out.
    struct TestArray
    {
        alignas(8) unsigned char bytes[32 + 8 * 8] = {};
        KovraArray* array() { return reinterpret_cast<KovraArray*>(bytes); }
        explicit TestArray(uint32_t n) { array()->length = n; }
    };

    TEST(TranslatedCode, ChecksRaiseTheManagedExceptions)
    {
        TestArray a(3);
        tc::StoreValue<int32_t>(a.array(), 2, 42);
        EXPECT_EQ(tc::LoadElement<int32_t>(a.array(), 2), 42);
        EXPECT_EQ(RaisedBy([&] { tc::LoadElement<int32_t>(a.array(), 3); }), "System.IndexOutOfRangeException");
        EXPECT_EQ(RaisedBy([&] { tc::LoadElement<int32_t>(a.array(), -1); }), "System.IndexOutOfRangeException");
        EXPECT_EQ(RaisedBy([] { tc::LoadElement<int32_t>(nullptr, 0); }), "System.NullReferenceException");
        EXPECT_EQ(RaisedBy([] { tc::NullCheck<KovraObject>(nullptr); }), "System.NullReferenceException");

        KovraObject fine{reinterpret_cast<KovraClass*>(0x10), nullptr}, other{reinterpret_cast<KovraClass*>(0x20), nullptr};
        g_Doubles.unstorableClass = other.klass;
        tc::StoreReference(a.array(), 0, &fine);
        tc::StoreReference(a.array(), 1, nullptr);  // null is always storable
        EXPECT_EQ(RaisedBy([&] { tc::StoreReference(a.array(), 0, &other); }), "System.ArrayTypeMismatchException");

        EXPECT_EQ(tc::CastClass(&fine, fine.klass), &fine);
        EXPECT_EQ(tc::CastClass(nullptr, fine.klass), nullptr);
        EXPECT_EQ(RaisedBy([&] { tc::CastClass(&fine, other.klass); }), "System.InvalidCastException");
        EXPECT_EQ(tc::AsInstance(&fine, other.klass), nullptr);
    }

    // A static constructor runs once in a process: its first run is a fresh process's.
    TEST(TranslatedCode, StaticFieldsRunTheStaticConstructorFirst)
    {
        PALVO_EXPECT_IN_FRESH_PROCESS({
            KovraTests_Square square{};
            g_Doubles.staticConstructorRuns = 0;
            KovraTests_Square__ctor(&square, 4, nullptr);
            KovraTests_Square__ctor(&square, 5, nullptr);
            EXPECT_EQ(g_Doubles.staticConstructorRuns, 1);
            int32_t created;
            std::memcpy(&created, g_Doubles.staticData + offsetof(KovraTests_Shape_StaticFields, s_created), sizeof created);
            EXPECT_EQ(created, 2);
            EXPECT_EQ(square.side, 5);
        });
    }

    // The registration reaches the runtime from static initialisation, with tables that match the file.
    TEST(Registration, TablesMatchTheMetadataFile)
    {
        ASSERT_EQ(g_Startup.count, 1);
        g_Startup.callbacks[0]();
        ASSERT_NE(g_Doubles.code, nullptr);
        ASSERT_NE(g_Doubles.metadata, nullptr);
        EXPECT_EQ(g_Startup.registrations[0], g_Doubles.code);  // the code tables name the registration
        std::vector<uint8_t> bytes = ReadBytes(TEST_SET_METADATA);
        ASSERT_GE(bytes.size(), 192u);
        KovraMetadataFileHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        const KovraMetadataTables& md = *g_Doubles.metadata;
        EXPECT_EQ(md.typeDefinitionSizesCount, uint32_t(h.typeDefinitions.size / 108));
        EXPECT_EQ(md.fieldOffsetsCount, uint32_t(h.fields.size / 12));
        EXPECT_EQ(md.methodUsagesCount, uint32_t(h.methods.size / 56) + 1 + md.methodSpecsCount);  // definitions, then specialisations
        EXPECT_EQ(md.methodUsages[0], 0u);

        // Every method definition with code points at its compiled function and an invoker.
        const KovraCodeTables& code = *g_Doubles.code;
        for (int32_t i = 0; i < h.methods.size / 56; ++i)
        {
            KovraMethodDefinition m;
            std::memcpy(&m, bytes.data() + h.methods.offset + i * 56, sizeof m);
            if (m.methodIndex < 0) continue;
            ASSERT_LT(uint32_t(m.methodIndex), code.methodPointersCount);
            ASSERT_GE(m.invokerIndex, 0);
            ASSERT_LT(uint32_t(m.invokerIndex), code.invokersCount);
            EXPECT_NE(code.methodPointers[m.methodIndex], nullptr);
        }
        KovraMethodDefinition lengthSquared;
        std::memcpy(&lengthSquared, bytes.data() + h.methods.offset + (kovra::ids::kMethod_KovraTests_Point_LengthSquared - 1) * 56,
                    sizeof lengthSquared);
        EXPECT_EQ(code.methodPointers[lengthSquared.methodIndex], reinterpret_cast<KovraMethodPointer>(&KovraTests_Point_LengthSquared));

        // Type records: by-value record of a definition carries its definition index and element type.
        const KovraType* point = md.types[kovra::ids::kType_KovraTests_Point];
        EXPECT_EQ(point->data.typeDefinitionIndex, kovra::ids::kTypeDef_KovraTests_Point);
        EXPECT_EQ(point->ElementType(), 0x11);
        EXPECT_FALSE(point->IsByRef());
        const KovraType* string = md.types[kovra::ids::kType_System_String];
        EXPECT_EQ(string->ElementType(), 0x0E);
    }

    // Sizes and offsets by the layout rule, worked out by hand: Packed holds 1-, 4- and 1-byte fields.
    TEST(Registration, LayoutOfPackedStructAndDerivedClass)
    {
        if (!g_Doubles.metadata) g_Startup.callbacks[0]();
        const KovraMetadataTables& md = *g_Doubles.metadata;
        EXPECT_EQ(md.fieldOffsets[kovra::ids::kField_KovraTests_Packed_a], 16);
        EXPECT_EQ(md.fieldOffsets[kovra::ids::kField_KovraTests_Packed_b], 20);
        EXPECT_EQ(md.fieldOffsets[kovra::ids::kField_KovraTests_Packed_c], 24);
        const KovraTypeDefinitionSizes& packed = md.typeDefinitionSizes[kovra::ids::kTypeDef_KovraTests_Packed];
        EXPECT_EQ(packed.instanceSize, 28);
        EXPECT_EQ(packed.nativeSize, 12);
        // Shape: header 16, kind at 16, the event's backing field Combined at 24; Square's side at 32; size 40.
        EXPECT_EQ(md.fieldOffsets[kovra::ids::kField_KovraTests_Shape_kind], 16);
        EXPECT_EQ(md.fieldOffsets[kovra::ids::kField_KovraTests_Shape_Combined], 24);
        EXPECT_EQ(md.fieldOffsets[kovra::ids::kField_KovraTests_Square_side], 32);
        EXPECT_EQ(md.typeDefinitionSizes[kovra::ids::kTypeDef_KovraTests_Square].instanceSize, 40);
        // Shape's statics: s_created at 0 (4 bytes); the thread-static field has offset -1.
        EXPECT_EQ(md.fieldOffsets[kovra::ids::kField_KovraTests_Shape_s_created], 0);
        EXPECT_EQ(md.fieldOffsets[kovra::ids::kField_KovraTests_Shape_t_perThread], -1);
        const KovraTypeDefinitionSizes& shape = md.typeDefinitionSizes[kovra::ids::kTypeDef_KovraTests_Shape];
        EXPECT_EQ(shape.staticFieldsSize, 4);
        EXPECT_EQ(shape.threadStaticFieldsSize, 4);
        // A struct whose only field is static takes 17 bytes.
        EXPECT_EQ(md.typeDefinitionSizes[kovra::ids::kTypeDef_System_IntPtr].instanceSize, 24);
    }

    TEST(Registration, InvokerCallsThroughTheMethodRecord)
    {
        if (!g_Doubles.metadata) g_Startup.callbacks[0]();
        std::vector<uint8_t> bytes = ReadBytes(TEST_SET_METADATA);
        KovraMetadataFileHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        KovraMethodDefinition def;
        std::memcpy(&def, bytes.data() + h.methods.offset + (kovra::ids::kMethod_KovraTests_Point_LengthSquared - 1) * 56, sizeof def);
        KovraMethodInfo info{};
        info.methodPointer = g_Doubles.code->methodPointers[def.methodIndex];
        KovraTests_Point point{3, 4};
        g_Doubles.code->invokers[def.invokerIndex](&info, &point, nullptr);
        EXPECT_EQ(g_Doubles.boxedInt32, 25);
    }

    int32_t g_NativeCalls = 0;
    int32_t NativeCheck(int32_t flag, KovraTests_Point* point)
    {
        ++g_NativeCalls;
        point->x += 1;
        return flag ? 7 : 0;  // any non-zero value reads back as true
    }

    // The wrapper keeps what it resolved for the process's life: the first call is a fresh process's.
    TEST(Registration, InternalCallResolvesOnceAndPassesBooleansAsIntegers)
    {
        PALVO_EXPECT_IN_FRESH_PROCESS({
            static_assert(std::is_same_v<kovra::icalls::KovraTests_Square_NativeCheck_ftn, int32_t (*)(int32_t, KovraTests_Point*)>);
            const char* name = "KovraTests.Square::NativeCheck(System.Boolean,KovraTests.Point&)";
            g_Doubles.internalCalls[name] = reinterpret_cast<void*>(&NativeCheck);
            KovraTests_Point p{1, 2};
            EXPECT_TRUE(KovraTests_Square_NativeCheck(true, &p, nullptr));
            EXPECT_FALSE(KovraTests_Square_NativeCheck(false, &p, nullptr));
            EXPECT_EQ(p.x, 3);
            EXPECT_EQ(g_NativeCalls, 2);
            ASSERT_EQ(g_Doubles.resolvedNames.size(), 1u);
            EXPECT_EQ(g_Doubles.resolvedNames[0], name);
        });
    }

    KovraTests_Point g_Place{0, 0};
    const void* g_PlaceReceiver = nullptr;
    void GetPlace(KovraTests_Marker2D* self, KovraTests_Point* value)
    {
        g_PlaceReceiver = self;
        *value = g_Place;
    }
    void SetPlace(KovraTests_Marker2D* self, KovraTests_Point* value)
    {
        g_PlaceReceiver = self;
        g_Place = *value;
    }

    // A value-type property and its externs' wrappers call through the externs' cells: a first
    // call that finds no function raises and leaves the cell to resolve again, each cell is
    // resolved once it does, and the receiver and the whole value cross.
    // Cells keep what they resolved for the process's life: the first calls are a fresh process's.
    TEST(Registration, StructFormCellsResolveOnTheFirstCallThatFindsTheirFunction)
    {
        PALVO_EXPECT_IN_FRESH_PROCESS({
            const std::string getName = "KovraTests.Marker2D::INTERNAL_get_place(KovraTests.Point&)";
            const std::string setName = "KovraTests.Marker2D::INTERNAL_set_place(KovraTests.Point&)";
            const size_t before = g_Doubles.resolvedNames.size();
            alignas(16) unsigned char storage[32] = {};
            auto* marker = reinterpret_cast<KovraTests_Marker2D*>(storage);

            EXPECT_EQ(RaisedBy([&] { KovraTests_Marker2D_get_place(marker, nullptr); }), "System.MissingMethodException");
            g_Doubles.internalCalls[getName] = reinterpret_cast<void*>(&GetPlace);
            g_Doubles.internalCalls[setName] = reinterpret_cast<void*>(&SetPlace);

            KovraTests_Marker2D_set_place(marker, KovraTests_Point{3, -4}, nullptr);
            EXPECT_EQ(g_PlaceReceiver, marker);
            EXPECT_EQ(g_Place.x, 3);
            EXPECT_EQ(g_Place.y, -4);
            g_PlaceReceiver = nullptr;
            KovraTests_Point read = KovraTests_Marker2D_get_place(marker, nullptr);
            EXPECT_EQ(g_PlaceReceiver, marker);
            EXPECT_EQ(read.x, 3);
            EXPECT_EQ(read.y, -4);
            KovraTests_Point moved{-7, 11};
            KovraTests_Marker2D_INTERNAL_set_place(marker, &moved, nullptr);
            KovraTests_Point out{0, 0};
            KovraTests_Marker2D_INTERNAL_get_place(marker, &out, nullptr);
            EXPECT_EQ(out.x, -7);
            EXPECT_EQ(out.y, 11);
            read = KovraTests_Marker2D_get_place(marker, nullptr);
            EXPECT_EQ(read.x, -7);
            EXPECT_EQ(read.y, 11);

            const std::vector<std::string> resolved(g_Doubles.resolvedNames.begin() + std::ptrdiff_t(before), g_Doubles.resolvedNames.end());
            EXPECT_EQ(resolved, (std::vector<std::string>{getName, setName, getName}));
        });
    }
}

namespace
{
    // Generic code exists once per shared form of its arguments; the tables lead from a method-usage
    // value through the method specialisation and the generic-method table to that code.
    TEST(Registration, GenericMethodTableReachesSharedCode)
    {
        if (!g_Doubles.metadata) g_Startup.callbacks[0]();
        const KovraMetadataTables& md = *g_Doubles.metadata;
        const KovraCodeTables& code = *g_Doubles.code;
        ASSERT_EQ(md.genericMethodTableCount, code.genericMethodPointersCount);
        // Specialisations named only by generic-context entries follow those with code.
        ASSERT_GE(md.methodSpecsCount, md.genericMethodTableCount);

        auto specOf = [&](uint32_t usage) {
            EXPECT_NE(usage & kovra::metadata::kMethodUsageGenericBit, 0u);
            uint32_t index = usage & ~kovra::metadata::kMethodUsageGenericBit;
            EXPECT_LT(index, md.methodUsagesCount);
            return md.methodUsages[index];
        };
        auto entryOf = [&](uint32_t specIndex) -> const KovraGenericMethodTableEntry& {
            for (uint32_t i = 0; i < md.genericMethodTableCount; ++i)
                if (md.genericMethodTable[i].methodSpecIndex == int32_t(specIndex)) return md.genericMethodTable[i];
            ADD_FAILURE() << "no generic-method table entry for method specialisation " << specIndex;
            return md.genericMethodTable[0];
        };

        uint32_t maxInt = specOf(kovra::ids::kMethod_KovraTests_Util_Max_Int32);
        const KovraMethodSpec& specialisation = md.methodSpecs[maxInt];
        EXPECT_EQ(uint32_t(specialisation.methodDefinitionIndex), kovra::ids::kMethod_KovraTests_Util_Max - 1);
        EXPECT_EQ(specialisation.classInstanceIndex, -1);
        ASSERT_GE(specialisation.methodInstanceIndex, 0);
        const KovraTypeArgumentList* args = md.genericInstances[specialisation.methodInstanceIndex];
        ASSERT_EQ(args->count, 1u);
        EXPECT_EQ(args->arguments[0]->ElementType(), 0x08);

        const KovraGenericMethodTableEntry& entry = entryOf(maxInt);
        EXPECT_EQ(code.genericMethodPointers[entry.methodPointerIndex], reinterpret_cast<KovraMethodPointer>(&KovraTests_Util_Max_Int32));
        KovraMethodInfo info{};
        info.methodPointer = code.genericMethodPointers[entry.methodPointerIndex];
        int32_t a = -4, b = 9;
        void* argv[] = {&a, &b};
        code.invokers[entry.invokerIndex](&info, nullptr, argv);
        EXPECT_EQ(g_Doubles.boxedInt32, 9);

        // Max<string> runs the body compiled for Object.
        const KovraMethodSpec& shared = md.methodSpecs[specOf(kovra::ids::kMethod_KovraTests_Util_Max_Object)];
        EXPECT_EQ(md.genericInstances[shared.methodInstanceIndex]->arguments[0]->ElementType(), 0x1C);

        // Box<string> is listed, but its constructor is the one of Box<object>.
        const KovraMethodSpec& box = md.methodSpecs[specOf(kovra::ids::kMethod_KovraTests_Box_1_System_Object__ctor)];
        EXPECT_EQ(uint32_t(box.methodDefinitionIndex), kovra::ids::kMethod_KovraTests_Box_1__ctor - 1);
        EXPECT_EQ(box.methodInstanceIndex, -1);
        EXPECT_EQ(md.genericInstances[box.classInstanceIndex]->arguments[0]->ElementType(), 0x1C);
        EXPECT_EQ(code.genericMethodPointers[entryOf(specOf(kovra::ids::kMethod_KovraTests_Box_1_System_Object__ctor)).methodPointerIndex],
                  reinterpret_cast<KovraMethodPointer>(&KovraTests_Box_1_System_Object__ctor));
    }
}

// Fields the runtime reads and writes directly in objects of the core library.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(System_Exception, trace_ips) == 16 && offsetof(System_Exception, inner_exception) == 24 &&
              offsetof(System_Exception, message) == 32);
static_assert(offsetof(System_ArgumentException, param_name) == sizeof(System_Exception), "first field after Exception's");
static_assert(offsetof(System_AppDomain, _mono_app_domain) == 24, "second pointer-sized field, after the base's reference");
static_assert(offsetof(System_Type, _impl) == 16, "the type record follows the header");
static_assert(offsetof(System_Runtime_Remoting_Contexts_Context, domain_id) == 16 &&
              offsetof(System_Runtime_Remoting_Contexts_Context, context_id) == 20);
static_assert(offsetof(System_String, length) == offsetof(KovraString, length) &&
              offsetof(System_String, start_char) == offsetof(KovraString, chars));
#pragma GCC diagnostic pop
