/*
 * Checks how native value records such as curves, gradients, offsets and GUI styles are tied to
 * managed objects, called from managed code and streamed as script fields. Expected and stored
 * streams are built by hand, value by value, so the serializer is compared with a layout written
 * out independently of it. The fixture creates the managed objects, reaches the native record
 * behind each one, and counts a read as good only if it used the whole stream. The reading tests
 * centre on which objects are reused, created or replaced. A last test needs no scripting host and
 * remaps the references inside a bare style record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Layouts.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/Mono/EngineCallTable.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptFieldTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/InternalCalls.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
// Little-endian stream bytes, value by value.
struct StreamBytes
{
    Bytes bytes;
    // Returns the builder, so that a chain of calls reads in stream order. The bytes are copied as
    // they lie in memory, which gives little-endian output on a little-endian machine.
    StreamBytes& I32(int32_t v) { return Raw(&v, 4); }
    StreamBytes& F32(float v) { return Raw(&v, 4); }
    // Adds no padding: callers write the filling zeros themselves, as in {3, 2, 0, 0}.
    StreamBytes& U8(std::initializer_list<uint8_t> values)
    {
        bytes.insert(bytes.end(), values);
        return *this;
    }
    StreamBytes& Raw(const void* p, size_t n)
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    // A reference outside a serialized file: the instance ID, then 8 bytes of 0.
    StreamBytes& Reference(int32_t instanceID) { return I32(instanceID).I32(0).I32(0); }
    // Length, text, then zeros up to a multiple of four: "Box" becomes 3, 0, 0, 0, B, o, x, 0. The
    // padding is worked out from the whole buffer, so a string must be appended to the builder
    // that holds the stream from its start. An empty string is just the four bytes of its length.
    StreamBytes& String(const std::string& text)
    {
        I32(static_cast<int32_t>(text.size()));
        Raw(text.data(), text.size());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // Takes a flat list whose length must be a multiple of four, since the count is the length
    // divided by four: {1, 2, 0, 0} is one key at time 1 with value 2.
    StreamBytes& Curve(std::vector<float> keys)  // time, value, in, out per key
    {
        I32(static_cast<int32_t>(keys.size() / 4));
        for (float f : keys)
            F32(f);
        // The two infinity modes and the rotation order, the same values that a curve has after
        // Init.
        return I32(2).I32(2).I32(4);
    }
    // A style with black text, no references, zero offsets, rich text on and width stretching.
    StreamBytes& Style(const std::string& name, int32_t fontSize)
    {
        String(name);
        // Each state is an empty background reference of 12 bytes and a text colour of four
        // floats, 0, 0, 0, 1, so 28 bytes in all.
        for (int state = 0; state < 8; ++state)
            Reference(0).F32(0).F32(0).F32(0).F32(1);
        // Sixteen ints are four offsets with four sides each.
        for (int offset = 0; offset < 16; ++offset)
            I32(0);
        // The font reference comes after all the backgrounds, the order in which the remapping
        // test visits them too.
        Reference(0);
        I32(fontSize).I32(0).I32(0);
        U8({0, 1, 0, 0});
        I32(0).I32(0);
        F32(0).F32(0).F32(0).F32(0);
        // Filled up to four bytes, so whatever follows the style, such as an array count or the
        // next name, starts on a multiple of four.
        return U8({1, 0, 0, 0});
    }
};

// Objects from NewTest and NewEngine have been constructed and own a native record where their
// class has one. An object from ScriptingObjectNew has none until an Init call gives it one.
class ValueClasses : public ScriptStyleTest
{
protected:
    static ScriptingClass* EngineClass(const char* name) { return FindScriptingClass("PalvoEngine.dll", "PalvoEngine", name); }

    template<class T>
    static T* NewTest(const char* name)
    {
        // Nothing checks that T fits the class name; a wrong pair would read fields at wrong
        // offsets.
        return reinterpret_cast<T*>(NewScriptValueObject(TestClass(name)));
    }
    template<class T>
    static T* NewEngine(const char* name)
    {
        return reinterpret_cast<T*>(NewScriptValueObject(EngineClass(name)));
    }
    template<class T, class Managed>
    static T* Native(Managed* object)
    {
        // Gives the record itself, not a copy, so a test can change the managed object's value
        // through it. T is not checked against the object's class.
        return ScriptValueObjectGet<T>(reinterpret_cast<ScriptingObject*>(object));
    }

    // True when the whole stream was read without a fault.
    static bool Read(const Bytes& bytes, void* instance, const char* className)
    {
        MemoryCacheReader source(bytes.data(), bytes.size(), 16);
        StreamedReadTransfer reader(0, kMemBaseObject);
        reader.GetCache().InitRead(source, 0, bytes.size());
        TransferScriptInstance(reader, static_cast<KovraObject*>(instance), TestClass(className), nullptr);
        // Both conditions are needed: a reader that expects too little data ends without a fault
        // but leaves bytes behind, and only the position reveals that.
        return !reader.GetCache().HasFailed() && reader.GetCache().GetPosition() == bytes.size();
    }

    // Builds the transfer commands for a streamed write without running them, and lists the field
    // names in command order. A field that is not selected gets no command and so is missing from
    // the result.
    static std::vector<std::string> FieldNames(const char* className)
    {
        CommandBuildContext context;
        context.walkedClass = context.builtClass = TestClass(className);
        context.common = &GetCommonScriptingClasses();
        context.key.kind = kScriptTransferStreamedWrite;
        FieldTransferCommandList list;
        BuildClassTransferCommands(context, list, false);
        std::vector<std::string> names;
        for (const FieldTransferCommand& command : list)
            names.push_back(command.args.fieldName);
        return names;
    }

    // Resolves a call by its registered name and skips the generated managed wrapper. The function
    // type is taken on trust, so F has to be the type generated for that same name.
    template<class F>
    static F Call(const char* name)
    {
        return reinterpret_cast<F>(kovra::vm::InternalCalls::Resolve(name));
    }
};

// ---- internal calls ----------------------------------------------------------------------------
TEST_F(ValueClasses, CallTableIsDeclaredAndRegistered)
{
    ExpectEngineCallsDeclaredAndRegistered({
        "PalvoEngine.AnimationCurve::Init", "PalvoEngine.AnimationCurve::Cleanup", "PalvoEngine.Gradient::Init",
        "PalvoEngine.Gradient::Cleanup", "PalvoEngine.RectOffset::Init", "PalvoEngine.RectOffset::Cleanup",
        "PalvoEngine.RectOffset::get_left", "PalvoEngine.RectOffset::set_left", "PalvoEngine.RectOffset::get_right",
        "PalvoEngine.RectOffset::set_right", "PalvoEngine.RectOffset::get_top", "PalvoEngine.RectOffset::set_top",
        "PalvoEngine.RectOffset::get_bottom", "PalvoEngine.RectOffset::set_bottom", "PalvoEngine.RectOffset::get_horizontal",
        "PalvoEngine.RectOffset::get_vertical",
    });
}

TEST_F(ValueClasses, CurveInitDropsKeysThatAreNotFiniteAndSortsTheRest)
{
    const float nan = std::nanf("");
    // Four keys of time, value, in and out slope. The second has a time that is not a number and
    // the fourth an infinite value, so only the keys at times 2 and 1 remain, and they are out of
    // order.
    const float keys[] = {2, 20, 0, 0, nan, 1, 0, 0, 1, 10, 0, 0, 3, INFINITY, 0, 0};
    ScriptingArray* array = ScriptingArrayNew(EngineClass("Keyframe"), 0, 4);
    // Copies straight into the array's storage, which relies on a managed Keyframe being exactly
    // four floats, 16 bytes.
    std::memcpy(ScriptingArrayElementAddress(array, 0, 16), keys, sizeof(keys));
    // Allocated without running a constructor, so the record found below can only come from the
    // Init call.
    auto* curve = reinterpret_cast<PalvoEngine_AnimationCurve*>(ScriptingObjectNew(EngineClass("AnimationCurve")));
    Call<kovra::icalls::PalvoEngine_AnimationCurve_Init_ftn>("PalvoEngine.AnimationCurve::Init")(curve, array);
    const AnimationCurve* native = Native<AnimationCurve>(curve);
    ASSERT_NE(native, nullptr);
    ASSERT_EQ(native->GetKeyCount(), 2);
    EXPECT_EQ(native->GetKey(0).time, 1.0f);
    EXPECT_EQ(native->GetKey(0).value, 10.0f);
    EXPECT_EQ(native->GetKey(1).time, 2.0f);
    EXPECT_EQ(native->GetKey(1).value, 20.0f);
    EXPECT_EQ(native->m_PreInfinity, 2);
    EXPECT_EQ(native->m_RotationOrder, 4);
    // The evaluation cache starts at an infinite time, which no finite time equals.
    EXPECT_TRUE(std::isinf(native->m_EvalCache.time));
}

TEST_F(ValueClasses, RectOffsetCallsReadTheRecordAndRaiseGetRefWithoutOne)
{
    auto* offset = NewEngine<PalvoEngine_RectOffset>("RectOffset");
    Call<kovra::icalls::PalvoEngine_RectOffset_set_left_ftn>("PalvoEngine.RectOffset::set_left")(offset, 3);
    Call<kovra::icalls::PalvoEngine_RectOffset_set_right_ftn>("PalvoEngine.RectOffset::set_right")(offset, 4);
    // Negative sides are allowed and count in the sum: vertical is -1 + 6 = 5, horizontal is 3 + 4
    // = 7.
    Call<kovra::icalls::PalvoEngine_RectOffset_set_top_ftn>("PalvoEngine.RectOffset::set_top")(offset, -1);
    Call<kovra::icalls::PalvoEngine_RectOffset_set_bottom_ftn>("PalvoEngine.RectOffset::set_bottom")(offset, 6);
    EXPECT_EQ(Call<kovra::icalls::PalvoEngine_RectOffset_get_horizontal_ftn>("PalvoEngine.RectOffset::get_horizontal")(offset), 7);
    EXPECT_EQ(Call<kovra::icalls::PalvoEngine_RectOffset_get_vertical_ftn>("PalvoEngine.RectOffset::get_vertical")(offset), 5);
    EXPECT_EQ(Call<kovra::icalls::PalvoEngine_RectOffset_get_top_ftn>("PalvoEngine.RectOffset::get_top")(offset), -1);
    EXPECT_EQ(*Native<RectOffset>(offset), (RectOffset{3, 4, -1, 6}));

    // No record (the constructor never ran) and no object.
    auto* bare = reinterpret_cast<PalvoEngine_RectOffset*>(ScriptingObjectNew(EngineClass("RectOffset")));
    for (PalvoEngine_RectOffset* receiver : {bare, static_cast<PalvoEngine_RectOffset*>(nullptr)})
    {
        try
        {
            Call<kovra::icalls::PalvoEngine_RectOffset_get_left_ftn>("PalvoEngine.RectOffset::get_left")(receiver);
            // Records the missing exception without leaving the loop, so the null receiver is
            // still tried after the bare one.
            ADD_FAILURE() << "no exception";
        }
        catch (const KovraExceptionWrapper& wrapper)
        {
            EXPECT_STREQ(kovra_name_of_class(kovra_class_of_object(wrapper.exception())), "NullReferenceException");
            EXPECT_EQ(MessageOf(wrapper), "GetRef");
        }
    }
}

// ---- selection -----------------------------------------------------------------------------------
TEST_F(ValueClasses, StyleFieldsAreSelectedOnlyThroughTheGUIModule)
{
    // A single style and an array of styles are both selected while the module is present.
    EXPECT_EQ(FieldNames("StyleHolder"), (std::vector<std::string>{"style", "styles"}));
    SetIIMGUI(nullptr);
    // Without the module the style class is an ordinary class, and not a serializable one.
    EXPECT_EQ(FieldNames("StyleHolder"), std::vector<std::string>{});
}

// ---- streamed write and read ---------------------------------------------------------------------
TEST_F(ValueClasses, NullCurvesWriteTheDefaultCurveAndStayNull)
{
    auto* holder = NewTest<ScriptTests_CurveHolder>("CurveHolder");
    auto* keyed = NewEngine<PalvoEngine_AnimationCurve>("AnimationCurve");
    // One key at time 1 with value 2, put in natively; its slopes are expected as 0 in the stream.
    Native<AnimationCurve>(keyed)->m_Curve.assign({Keyframe(1.0f, 2.0f)});
    // Element 0 is left null, so the array covers a null and a filled element in one write.
    holder->curves = ScriptingArrayNew(EngineClass("AnimationCurve"), 0, 2);
    ScriptingArraySetElement(holder->curves, 1, reinterpret_cast<KovraObject*>(keyed));
    // Stored after the curves: its value lands in the right place only if they wrote the right
    // number of bytes.
    holder->after = 9;

    StreamBytes expected;
    expected.Curve({});                                     // the null field: no keys, modes 2 and 2, order 4
    expected.I32(2).Curve({}).Curve({1, 2, 0, 0});          // the null element, then the keyed curve
    expected.I32(9);
    EXPECT_EQ(Write(holder, "CurveHolder"), expected.bytes);
    // The default curve exists in the stream only; writing must not put new objects into the
    // fields it reads.
    EXPECT_EQ(holder->curve, nullptr);
    EXPECT_EQ(ScriptingArrayGetElement(holder->curves, 0), nullptr);
}

TEST_F(ValueClasses, ReadingIntoNullFieldsStoresNewObjects)
{
    // A gradient of three colour keys and two alpha keys.
    StreamBytes bytes;
    // A stream holds eight colours whatever the number of keys in use, so three are set here and
    // five zeros follow.
    bytes.U8({255, 0, 0, 255}).U8({0, 255, 0, 128}).U8({0, 0, 255, 0});
    for (int i = 3; i < 8; ++i)
        bytes.I32(0);
    // Eight times of 16 bits, low byte first: 0xFF, 0x7F is 0x7FFF, about half of the range, and
    // 0xFF, 0xFF is its end.
    bytes.U8({0, 0, 0xFF, 0x7F, 0xFF, 0xFF}).U8({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // ctime0-2, then 0
    bytes.U8({0, 0, 0xFF, 0xFF}).U8({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});        // atime0-1, then 0
    // The two key counts, one byte each, then two bytes of filling. They come last, and they alone
    // tell how many of the eight slots are in use.
    bytes.U8({3, 2, 0, 0});
    auto* holder = NewTest<ScriptTests_GradientHolder>("GradientHolder");
    ASSERT_TRUE(Read(bytes.bytes, holder, "GradientHolder"));
    const Gradient* gradient = Native<Gradient>(holder->gradient);
    // The field had no gradient before the read, so a record here means that a new object was
    // created and stored.
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->m_NumColorKeys, 3);
    EXPECT_EQ(gradient->m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient->m_Keys[1], ColorRGBA32(0, 255, 0, 128));
    EXPECT_EQ(gradient->m_ColorTimes[1], 0x7FFF);
    EXPECT_EQ(gradient->m_AlphaTimes[1], 0xFFFF);
}

TEST_F(ValueClasses, OffsetArraysOfTheStoredLengthAreReusedWithTheirElements)
{
    auto* holder = NewTest<ScriptTests_OffsetHolder>("OffsetHolder");
    ScriptingArray* array = ScriptingArrayNew(EngineClass("RectOffset"), 0, 2);
    KovraObject* first = NewScriptValueObject(EngineClass("RectOffset"));
    // Only the first element is filled; the second stays null to show what a reused array does
    // with a gap.
    ScriptingArraySetElement(array, 0, first);
    holder->offsets = array;

    StreamBytes same;
    same.I32(1).I32(2).I32(3).I32(4);
    // A count of 2 equals the length of the existing array, which is the condition for keeping it.
    same.I32(2).I32(5).I32(6).I32(7).I32(8).I32(9).I32(10).I32(11).I32(12);
    same.I32(0);  // the list: empty
    ASSERT_TRUE(Read(same.bytes, holder, "OffsetHolder"));
    EXPECT_EQ(*Native<RectOffset>(holder->offset), (RectOffset{1, 2, 3, 4}));
    // Same array and same first element: the values are read into the existing record, so
    // references held elsewhere stay valid.
    ASSERT_EQ(holder->offsets, array);
    EXPECT_EQ(ScriptingArrayGetElement(array, 0), first);
    EXPECT_EQ(*Native<RectOffset>(first), (RectOffset{5, 6, 7, 8}));
    ASSERT_NE(ScriptingArrayGetElement(array, 1), nullptr);  // the null element got a new object
    EXPECT_EQ(*Native<RectOffset>(ScriptingArrayGetElement(array, 1)), (RectOffset{9, 10, 11, 12}));

    StreamBytes other;
    other.I32(0).I32(0).I32(0).I32(0);
    // A count of 1 differs from the length of 2. The array is replaced, and its old elements are
    // not carried over although one of them would fit.
    other.I32(1).I32(-1).I32(-2).I32(-3).I32(-4);
    other.I32(1).I32(13).I32(14).I32(15).I32(16);
    ASSERT_TRUE(Read(other.bytes, holder, "OffsetHolder"));
    ASSERT_NE(holder->offsets, array);
    ASSERT_EQ(ScriptingArrayLength(holder->offsets), 1);
    EXPECT_NE(ScriptingArrayGetElement(holder->offsets, 0), first);
    EXPECT_EQ(*Native<RectOffset>(ScriptingArrayGetElement(holder->offsets, 0)), (RectOffset{-1, -2, -3, -4}));
    auto* list = reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(holder->offsetList);
    ASSERT_NE(list, nullptr);
    // The length is taken from _size, since the backing array of a list may be longer than its
    // contents.
    EXPECT_EQ(list->_size, 1);
    EXPECT_EQ(*Native<RectOffset>(ScriptingArrayGetElement(list->_items, 0)), (RectOffset{13, 14, 15, 16}));
    // And back: the same bytes.
    EXPECT_EQ(Write(holder, "OffsetHolder"), other.bytes);
}

TEST_F(ValueClasses, StylesStreamInTheirStoredLayoutAndRunTheirHookAfterEachRead)
{
    auto* holder = NewTest<ScriptTests_StyleHolder>("StyleHolder");
    holder->style = NewTest<ScriptTests_TestStyle>("TestStyle");
    // A reference to the record, so the two assignments below change the managed style itself.
    GUIStyle& style = *Native<GUIStyle>(holder->style);
    style.m_Name = "Box";
    style.m_FontSize = 12;
    // The hook counter is not reset here, so the checks work with differences from this value.
    const int32_t before = AfterDeserializeCalls();

    StreamBytes expected;
    // The zero after the style is the count of the array field, which holds no styles.
    expected.Style("Box", 12).I32(0);
    const Bytes written = Write(holder, "StyleHolder");
    EXPECT_EQ(written, expected.bytes);
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 8), (Bytes{3, 0, 0, 0, 'B', 'o', 'x', 0}));
    EXPECT_EQ(AfterDeserializeCalls(), before);

    StreamBytes stored;
    // One style for the single field, then an array of two. The empty name shortens the first
    // array element, so the second is found only if names are read at their real length.
    stored.Style("Title", 20).I32(2).Style("", 0).Style("b", 3);
    auto* fresh = NewTest<ScriptTests_StyleHolder>("StyleHolder");
    ASSERT_TRUE(Read(stored.bytes, fresh, "StyleHolder"));
    // One call for the single style and one for each of the two array elements. The write above
    // added none.
    EXPECT_EQ(AfterDeserializeCalls(), before + 3);
    ASSERT_NE(fresh->style, nullptr);
    EXPECT_EQ(Native<GUIStyle>(fresh->style)->m_Name, "Title");
    EXPECT_EQ(Native<GUIStyle>(fresh->style)->m_FontSize, 20);
    ASSERT_EQ(ScriptingArrayLength(fresh->styles), 2);
    EXPECT_EQ(Native<GUIStyle>(ScriptingArrayGetElement(fresh->styles, 1))->m_Name, "b");
    EXPECT_EQ(Native<GUIStyle>(ScriptingArrayGetElement(fresh->styles, 1))->m_FontSize, 3);
}

TEST_F(ValueClasses, NestedArraysKeepAnArrayOfTheStoredCount)
{
    auto* holder = NewTest<ScriptTests_ItemHolder>("ItemHolder");
    ScriptingArray* array = ScriptingArrayNew(TestClass("Item"), 0, 3);
    // One element exists beforehand and two are null, so a single read covers both reuse and
    // creation.
    KovraObject* kept = NewScriptValueObject(TestClass("Item"));
    ScriptingArraySetElement(array, 0, kept);
    holder->items = array;

    StreamBytes three;
    // Each item is a name and a count. The names have lengths 1, 2 and 0, so the padding differs
    // from item to item.
    three.I32(3).String("a").I32(1).String("bb").I32(2).String("").I32(3);
    ASSERT_TRUE(Read(three.bytes, holder, "ItemHolder"));
    ASSERT_EQ(holder->items, array);
    EXPECT_EQ(ScriptingArrayGetElement(array, 0), kept);
    auto* second = reinterpret_cast<ScriptTests_Item*>(ScriptingArrayGetElement(array, 1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(second->name)), "bb");
    EXPECT_EQ(second->count, 2);

    StreamBytes two;
    two.I32(2).String("x").I32(7).String("y").I32(8);
    ASSERT_TRUE(Read(two.bytes, holder, "ItemHolder"));
    // Two stored items do not fit an array of three, so a new array takes its place instead of the
    // old one being cut or left with a spare element.
    ASSERT_NE(holder->items, array);
    EXPECT_EQ(ScriptingArrayLength(holder->items), 2);
    EXPECT_EQ(reinterpret_cast<ScriptTests_Item*>(ScriptingArrayGetElement(holder->items, 1))->count, 8);
}

TEST_F(ValueClasses, StoredCountsBeyondTheDataMarkTheReadCorrupt)
{
    // A million styles in 8 bytes: refused before anything is allocated.
    StreamBytes bytes;
    // The leading style is complete, so the fault can only come from the count, which has just
    // four bytes of data after it.
    bytes.Style("", 0).I32(1000000).I32(0);
    auto* holder = NewTest<ScriptTests_StyleHolder>("StyleHolder");
    EXPECT_FALSE(Read(bytes.bytes, holder, "StyleHolder"));
    // The refused array still leaves an empty one in the field, not null.
    ASSERT_NE(holder->styles, nullptr);
    EXPECT_EQ(ScriptingArrayLength(holder->styles), 0);
}
}  // namespace

namespace
{
// ---- the style record ----------------------------------------------------------------------------
class RecordingIDs : public GenerateIDFunctor
{
public:
    // The IDs in the order they were asked for, which is how the test sees the order of the visit.
    std::vector<int32_t> ids;
    std::vector<uint32_t> flags;
    // The offset of 100 makes a remapped ID differ from every old one, while still showing which
    // reference it came from.
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) override
    {
        ids.push_back(oldInstanceID);
        flags.push_back(metaFlags);
        return oldInstanceID + 100;
    }
};

TEST(GUIStyleRecord, RemappingVisitsTheEightBackgroundsThenTheFont)
{
    GUIStyle style;
    // Lists the states in the order the transfer has to visit them; the IDs 1 to 8 below follow
    // this order.
    GUIStyleState* states[] = {&style.m_Normal, &style.m_Hover, &style.m_Active, &style.m_Focused,
                               &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
    for (int i = 0; i < 8; ++i)
        states[i]->background.SetInstanceID(i + 1);
    style.m_Font.SetInstanceID(9);
    RecordingIDs functor;
    RemapTransfer remap(0, true, &functor);
    remap.Transfer(style, "style", 0x800);
    EXPECT_EQ(functor.ids, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The flags given for the whole style must reach each of the nine references unchanged.
    EXPECT_EQ(functor.flags, std::vector<uint32_t>(9, 0x800u));
    // The results are written back into the record: hover is second, so 2 becomes 102, and the
    // font's 9 becomes 109.
    EXPECT_EQ(style.m_Hover.background.GetInstanceID(), 102);
    EXPECT_EQ(style.m_Font.GetInstanceID(), 109);
}
}  // namespace
