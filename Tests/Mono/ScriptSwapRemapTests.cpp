// The byte-swapped read of script fields, reference remapping over them, and cloning.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/GameCode/GameCodeTestSupport.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/Mono/ScriptFieldTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
// Looks in the test assembly alone; engine and system classes go through FindScriptingClass
// directly.
ScriptingClass* TestClass(const char* name)
{
    return FindScriptingClass("ScriptTests.dll", "ScriptTests", name);
}

// Runs the constructor, so fields that it sets do not start at zero. T is not checked against the
// class and must be its layout.
template<class T>
T* New(const char* name)
{
    KovraObject* object = ScriptingObjectNew(TestClass(name));
    ScriptingObjectConstruct(object);
    return reinterpret_cast<T*>(object);
}

// Takes a void pointer so that typed string fields and the untyped elements of an array can both
// be passed without a cast at the call.
std::string Text(void* string)
{
    return ScriptingStringToUtf8(static_cast<ScriptingString*>(string));
}

// Copies the array at its full length, so comparing the result with a vector checks the length
// too. An empty array skips the copy because it has no element 0 to take the address of. sizeof(T)
// must be the element size of the array.
template<class T>
std::vector<T> Elements(KovraArray* array)
{
    std::vector<T> out(static_cast<size_t>(ScriptingArrayLength(array)));
    if (!out.empty())
        std::memcpy(out.data(), ScriptingArrayElementAddress(array, 0, sizeof(T)), out.size() * sizeof(T));
    return out;
}

// The length counts elements, not bytes. Reference elements start as null, which the remapping
// tests rely on for their empty slots.
KovraArray* NewArray(const char* namespaze, const char* name, int32_t length)
{
    return ScriptingArrayNew(FindScriptingClass("", namespaze, name), 0, length);
}

// A 32-bit value most significant byte first, for ids only known at run time.
void PutBigEndian(Bytes& bytes, uint32_t value)
{
    // The shifts 24, 16, 8 and 0 turn 0x01020304 into 01 02 03 04. shift has to be signed, as the
    // loop ends when it falls below 0.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// The position counts from the start of the data; failed tells whether the reader met corrupt
// input.
struct ReadResult
{
    size_t position;
    bool failed;
};

// 16-byte blocks: several values cross a block boundary and take the gathering path.
ReadResult ReadSwapped(const Bytes& bytes, void* instance, const char* className, unsigned flags = 0)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    StreamedReadSwappedTransfer reader(flags, kMemBaseObject);
    reader.GetCache().InitRead(source, 0, bytes.size());
    TransferScriptInstance(reader, static_cast<KovraObject*>(instance), TestClass(className), nullptr);
    // Both values are taken out before reader and source go away at the end of the function.
    return {reader.GetCache().GetPosition(), reader.GetCache().HasFailed()};
}

// Fixture for swapped reads into bare managed objects; they need the scripting host and the two
// assemblies but no components.
class ScriptSwappedRead : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        // Cleared after loading, so that messages logged by LoadManager do not count for a test.
        LoggedLines().clear();
    }
};

TEST_F(ScriptSwappedRead, EveryKindReadsItsBytesReversedAtItsPlace)
{
    // The offsets matter. With 16-byte blocks the double at 44 to 51 has four bytes on each side
    // of the edge at 48, and the data of the short array runs from 28 to 33 across the edge at 32.
    // Moving a field would move these crossings.
    const Bytes stored = {
        0x01, 0x00, 0x00, 0x00,                                      // 0: bool, aligned
        0x7F, 0x00, 0x00, 0x00,                                      // 4: byte, aligned
        0x01, 0x02, 0x03, 0x04,                                      // 8: int
        0x00, 0x00, 0x00, 0x05, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0, 0, 0,  // 12: byte[5] and 3 padding bytes
        0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x01, 0x00, 0xFF, 0xFE, 0, 0,  // 24: short[3] and 2 padding bytes
        0x11, 0x22, 0x33, 0x44,                                      // 36: Color32, bytes as stored
        0x11, 0x22, 0x33, 0x44,                                      // 40: LayerMask, one reversed word
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,              // 44: double
        // 52: Matrix4x4 row by row: e01 = 1, e10 = 2, e23 = 3, e32 = 4, the rest 0
        0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x40, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x40, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x80, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0x00, 0x05, 'a', 'b', 0x00, 'c', 'd', 0, 0, 0,  // 116: a string with a zero byte
    };
    // Guards the hand-counted offsets: the string starts at 116 and takes 4 + 5 + 3 bytes, which
    // ends at 128.
    ASSERT_EQ(stored.size(), 128u);
    auto* probe = New<ScriptTests_SwappedProbe>("SwappedProbe");
    // shorts already has the stored length 3, bytes has 2 against 5 stored. One test thus covers
    // both the array that is kept and the one that is replaced.
    KovraArray* shorts = NewArray("System", "Int16", 3);
    KovraArray* bytes = NewArray("System", "Byte", 2);
    probe->shorts = shorts;
    probe->bytes = bytes;

    ReadResult result = ReadSwapped(stored, probe, "SwappedProbe");
    EXPECT_EQ(result.position, stored.size());
    EXPECT_FALSE(result.failed);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->small, 0x7F);
    EXPECT_EQ(probe->number, 0x01020304);
    EXPECT_NE(probe->bytes, bytes);  // another length: a new array
    EXPECT_EQ(Elements<uint8_t>(probe->bytes), (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0D, 0x0E}));
    EXPECT_EQ(probe->shorts, shorts);  // the stored length: the same array
    // Each short is reversed on its own: 00 01 gives 1, 01 00 gives 256 and FF FE gives -2.
    EXPECT_EQ(Elements<int16_t>(shorts), (std::vector<int16_t>{1, 256, -2}));
    // Color32 and LayerMask have the same four stored bytes. The colour is four single bytes and
    // keeps their order; reversed as one word, r would be 0x44.
    EXPECT_EQ(probe->color.r, 0x11);
    EXPECT_EQ(probe->color.a, 0x44);
    int32_t mask;
    std::memcpy(&mask, &probe->mask, 4);
    EXPECT_EQ(mask, 0x11223344);
    uint8_t wide[8];
    std::memcpy(wide, &probe->wide, 8);
    // All eight bytes are reversed as one value. Two separate reversals of four bytes would give
    // 4, 3, 2, 1, 8, 7, 6, 5.
    EXPECT_EQ(std::vector<uint8_t>(wide, wide + 8), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    // Row r, column c lies at 52 + 4 * (4 * r + c): m01 at 56, m10 at 68, m23 at 96 and m32 at
    // 108. The four values differ, so a read by columns would show up as m01 = 2.
    EXPECT_EQ(probe->matrix.m01, 1.0f);
    EXPECT_EQ(probe->matrix.m10, 2.0f);
    EXPECT_EQ(probe->matrix.m23, 3.0f);
    EXPECT_EQ(probe->matrix.m32, 4.0f);
    EXPECT_EQ(probe->matrix.m00 + probe->matrix.m11 + probe->matrix.m03 + probe->matrix.m30, 0.0f);
    // The managed text ends at the zero byte, but the reader still steps over all five stored
    // bytes and the padding; otherwise the position above could not be 128.
    EXPECT_EQ(Text(probe->text), "ab");
}

TEST_F(ScriptSwappedRead, ArraysListsNestedClassesAndReferences)
{
    TextAsset* asset = NewObjectWithInstanceID<TextAsset>(kMemBaseObject);
    // 12 + 4 + 12 + 8 bytes for the first four fields, then the count 2 and the two triples of 16
    // and 12 bytes, 64 in all. 0x3F000000 is 0.5f and 0x40000000 is 2.0f; the second triple ends
    // with a string length of 0.
    Bytes stored = {
        0, 0, 0, 1, 0, 0, 0, 1, 'x', 0, 0, 0,            // names: {"x"}
        0, 0, 0, 0,                                      // bytes: empty
        0, 0, 0, 2, 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFE,  // ints: {7, -2}
        0, 0, 0, 1, 0, 0, 1, 0,                          // list: {256}
        0, 0, 0, 2,                                      // triples: two elements
        0, 0, 0, 0x15, 0x3F, 0, 0, 0, 0, 0, 0, 1, 't', 0, 0, 0,
        0, 0, 0, 0x16, 0x40, 0, 0, 0, 0, 0, 0, 0,
    };
    auto* probe = New<ScriptTests_ArrayProbe>("ArrayProbe");
    ReadResult result = ReadSwapped(stored, probe, "ArrayProbe");
    EXPECT_EQ(result.position, stored.size());
    EXPECT_FALSE(result.failed);
    ASSERT_NE(probe->names, nullptr);
    EXPECT_EQ(Text(ScriptingArrayGetElement(probe->names, 0)), "x");
    EXPECT_EQ(ScriptingArrayLength(probe->bytes), 0);
    EXPECT_EQ(Elements<int32_t>(probe->ints), (std::vector<int32_t>{7, -2}));
    ASSERT_NE(probe->list, nullptr);
    EXPECT_EQ(probe->list->_size, 1);
    // Elements goes by the length of _items, not by _size, so this also shows that the list has no
    // spare capacity after a read.
    EXPECT_EQ(Elements<int32_t>(reinterpret_cast<KovraArray*>(probe->list->_items)), (std::vector<int32_t>{256}));
    ASSERT_NE(probe->triples, nullptr);
    ASSERT_EQ(ScriptingArrayLength(probe->triples), 2);
    auto* first = reinterpret_cast<ScriptTests_Triple*>(ScriptingArrayGetElement(probe->triples, 0));
    auto* second = reinterpret_cast<ScriptTests_Triple*>(ScriptingArrayGetElement(probe->triples, 1));
    EXPECT_EQ(first->a, 21);
    EXPECT_EQ(first->b, 0.5f);
    EXPECT_EQ(Text(first->c), "t");
    EXPECT_EQ(second->a, 22);
    EXPECT_EQ(second->b, 2.0f);

    // The same count again keeps the array and its element objects.
    KovraArray* triples = probe->triples;
    // Reads into the probe that the first read has filled; its triples array already has the
    // stored count of 2.
    ReadSwapped(stored, probe, "ArrayProbe");
    EXPECT_EQ(probe->triples, triples);
    EXPECT_EQ(reinterpret_cast<ScriptTests_Triple*>(ScriptingArrayGetElement(triples, 0)), first);

    // A struct field in place, struct elements in place; a reference as (file ID, path ID).
    Bytes pairs = {0, 0, 0, 9, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 0};
    // In pairs, single is (9, 8), the array has one element (10, 20), and the final count of 0
    // belongs to triples: 8 + 4 + 8 + 4 = 24 bytes.
    auto* structs = New<ScriptTests_StructArrayProbe>("StructArrayProbe");
    EXPECT_EQ(ReadSwapped(pairs, structs, "StructArrayProbe").position, pairs.size());
    EXPECT_EQ(structs->single.x, 9);
    EXPECT_EQ(structs->single.y, 8);
    ASSERT_EQ(ScriptingArrayLength(structs->pairs), 1);
    // The stride is the size of a whole Pair, two ints side by side, so both values are reached
    // from the address of element 0.
    const auto* pair = static_cast<const int32_t*>(ScriptingArrayElementAddress(structs->pairs, 0, 2 * sizeof(int32_t)));
    EXPECT_EQ(pair[0], 10);
    EXPECT_EQ(pair[1], 20);

    // Each reference takes 12 bytes, four for the file ID and eight for the path ID. The first is
    // all zero and gives a null field.
    Bytes references;
    PutBigEndian(references, 0);
    references.insert(references.end(), 8, 0);
    // The signed id is cast to uint32_t, which keeps its bits even when it is negative.
    PutBigEndian(references, static_cast<uint32_t>(asset->GetInstanceID()));
    // A path ID other than zero, to show that it has no effect on which object is found.
    references.insert(references.end(), {0, 0, 0, 0, 0, 0, 0, 0x2A});
    auto* refs = New<ScriptTests_ReferenceProbe>("ReferenceProbe");
    EXPECT_EQ(ReadSwapped(references, refs, "ReferenceProbe").position, references.size());
    EXPECT_EQ(refs->script, nullptr);
    EXPECT_EQ(reinterpret_cast<KovraObject*>(refs->any), GetOrCreateManagedWrapper(asset));
}

TEST_F(ScriptSwappedRead, AGradientReadsTimesReversedAndColoursAsStored)
{
    // A gradient is built from four parts: 32 bytes of keys, 16 of colour times, 16 of alpha times
    // and 4 for the counts and their padding, 68 in all. The keys and counts are single bytes and
    // the times are 16-bit values, so byte order shows in the times alone.
    Bytes one = {0x11, 0x22, 0x33, 0x44};   // key0; key1 to key7 follow as zeros
    one.insert(one.end(), 28, 0);
    one.insert(one.end(), {0x00, 0x01, 0xFF, 0xFE});  // ctime0, ctime1; the rest zero
    one.insert(one.end(), 12, 0);
    one.insert(one.end(), {0x00, 0x02});  // atime0; the rest zero
    one.insert(one.end(), 14, 0);
    one.insert(one.end(), {2, 3, 0, 0});  // the key counts, aligned
    ASSERT_EQ(one.size(), 68u);
    // The same bytes serve twice, once for the field and once for the single array element behind
    // its count: 68 + 4 + 68 = 140.
    Bytes stored = one;
    stored.insert(stored.end(), {0, 0, 0, 1});  // gradients: one element
    stored.insert(stored.end(), one.begin(), one.end());

    ScriptingClass* gradientClass = FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "Gradient");
    // These live on the stack and are lent to the managed objects. The objects are allocated
    // without running a constructor, and get their native pointer from ScriptValueObjectSetNative.
    Gradient single, element;
    KovraObject* singleObject = ScriptingObjectNew(gradientClass);
    KovraObject* elementObject = ScriptingObjectNew(gradientClass);
    ScriptValueObjectSetNative(singleObject, &single);
    ScriptValueObjectSetNative(elementObject, &element);
    auto* probe = New<ScriptTests_ValueSwapProbe>("ValueSwapProbe");
    probe->gradient = reinterpret_cast<PalvoEngine_Gradient*>(singleObject);
    // One slot, to match the stored count of 1. With another length the array would be replaced
    // and the values would not arrive in element.
    probe->gradients = ScriptingArrayNew(gradientClass, 0, 1);
    ScriptingArraySetElement(probe->gradients, 0, elementObject);
    KovraArray* gradients = probe->gradients;

    ReadResult result = ReadSwapped(stored, probe, "ValueSwapProbe");
    // The checks from here to the detaching at the end are EXPECT and not ASSERT: an early return
    // would leave the managed objects pointing at gradients that are gone from the stack.
    EXPECT_EQ(result.position, stored.size());
    EXPECT_FALSE(result.failed);
    for (const Gradient* read : {&single, &element})
    {
        EXPECT_EQ(read->m_Keys[0].r, 0x11);
        EXPECT_EQ(read->m_Keys[0].a, 0x44);
        EXPECT_EQ(read->m_ColorTimes[0], 1);
        // The times are unsigned, so FF FE is 65534 here, whereas the same bytes gave -2 in the
        // short array.
        EXPECT_EQ(read->m_ColorTimes[1], 0xFFFE);
        EXPECT_EQ(read->m_AlphaTimes[0], 2);
        EXPECT_EQ(read->m_NumColorKeys, 2);
        EXPECT_EQ(read->m_NumAlphaKeys, 3);
    }
    // The stored length: the same array and element object.
    EXPECT_EQ(probe->gradients, gradients);
    EXPECT_EQ(ScriptingArrayGetElement(gradients, 0), elementObject);
    EXPECT_EQ(reinterpret_cast<KovraObject*>(probe->gradient), singleObject);
    // The natives are the test's: the managed objects must not free them.
    ScriptValueObjectSetNative(singleObject, nullptr);
    ScriptValueObjectSetNative(elementObject, nullptr);
}

TEST_F(ScriptSwappedRead, ImpossibleCountsMarkTheDataCorrupt)
{
    // The first case ends after 16 bytes with a count of 0x7FFFFFFF for bytes. The second has four
    // empty fields in 16 bytes and then -1 as the count of triples, so both the limit and the sign
    // of a count are covered.
    const Bytes cases[] = {
        {0, 0, 0, 1, 0, 0, 0, 1, 'x', 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF},  // a byte count past the data
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},  // a negative nested count
    };
    for (const Bytes& stored : cases)
    {
        // A fresh probe per case, so that no array from the case before can be reused.
        auto* probe = New<ScriptTests_ArrayProbe>("ArrayProbe");
        ReadResult result = ReadSwapped(stored, probe, "ArrayProbe");
        EXPECT_TRUE(result.failed);
        EXPECT_LE(result.position, stored.size());
    }
}

// The native style in the other byte order: every number reversed, single bytes and the name's
// bytes as stored, a reference as (file ID, path ID) whose file ID is the instance ID here.
TEST(SwappedNativeValues, AStyleAndItsOffsetsReadTheirFieldsInStoredOrder)
{
    // The style adds up to 352 bytes: 8 for the name, 8 states of 28, 64 for the offsets, 12 for
    // the font reference, 12 for size, style and alignment, 4 for two flags, then 8 + 8 + 8 + 4
    // for the rest.
    Bytes stored = {0, 0, 0, 2, 'h', 'i', 0, 0};  // m_Name, aligned
    // State n gets n as its background id, so a state read out of order shows up: m_Normal must
    // have 1 and m_OnFocused 8.
    for (uint32_t state = 1; state <= 8; ++state)
    {
        PutBigEndian(stored, state);  // m_Background: file ID, then a 64-bit path ID
        stored.insert(stored.end(), 8, 0);
        stored.insert(stored.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0});  // m_TextColor (0, 0, 0, 1)
    }
    // offset * 4 + side runs from 1 to 16 without a repeat. The first offset holds 1 to 4 and the
    // last, m_Overflow, 3 * 4 + 1 = 13 to 16.
    for (uint32_t offset = 0; offset < 4; ++offset)  // m_Border (1, 2, 3, 4), m_Margin (5, ...) ...
        for (uint32_t side = 1; side <= 4; ++side)
            PutBigEndian(stored, offset * 4 + side);
    stored.insert(stored.end(), {0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0x2A});  // m_Font: the path ID is dropped
    stored.insert(stored.end(), {0, 0, 0, 0x0C, 0, 0, 0, 1, 0, 0, 0, 4});  // m_FontSize, m_FontStyle, m_Alignment
    stored.insert(stored.end(), {1, 0, 0, 0});                              // m_WordWrap, m_RichText, aligned
    stored.insert(stored.end(), {0, 0, 0, 1, 0, 0, 0, 2});                  // m_TextClipping, m_ImagePosition
    stored.insert(stored.end(), {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0});         // m_ContentOffset (1, 2)
    stored.insert(stored.end(), {0x40, 0x40, 0, 0, 0x40, 0x80, 0, 0});      // m_FixedWidth 3, m_FixedHeight 4
    stored.insert(stored.end(), {0, 1, 0, 0});                              // m_StretchWidth, m_StretchHeight, aligned
    ASSERT_EQ(stored.size(), 352u);

    MemoryCacheReader source(stored.data(), stored.size(), 16);
    StreamedReadSwappedTransfer reader(0, kMemBaseObject);
    reader.GetCache().InitRead(source, 0, stored.size());
    GUIStyle style;
    // The native value is handed to the reader directly. No managed object or command list takes
    // part, which is why this test needs no fixture.
    reader.Transfer(style, "style");
    EXPECT_EQ(reader.GetCache().GetPosition(), stored.size());
    EXPECT_EQ(style.m_Name, "hi");
    EXPECT_EQ(style.m_Normal.background.GetInstanceID(), 1);
    EXPECT_EQ(style.m_OnFocused.background.GetInstanceID(), 8);
    EXPECT_EQ(style.m_Hover.textColor.a, 1.0f);
    EXPECT_EQ(style.m_Border, (RectOffset{1, 2, 3, 4}));
    EXPECT_EQ(style.m_Overflow, (RectOffset{13, 14, 15, 16}));
    EXPECT_EQ(style.m_Font.GetInstanceID(), 9);
    EXPECT_EQ(style.m_FontSize, 12);
    EXPECT_EQ(style.m_Alignment, 4);
    // The two flags are stored as 1 and 0, and the stretch flags further down as 0 and 1.
    // Differing neighbours reveal a swapped order that equal values would hide.
    EXPECT_TRUE(style.m_WordWrap);
    EXPECT_FALSE(style.m_RichText);
    EXPECT_EQ(style.m_ImagePosition, 2);
    EXPECT_EQ(style.m_ContentOffset.y, 2.0f);
    EXPECT_EQ(style.m_FixedHeight, 4.0f);
    EXPECT_FALSE(style.m_StretchWidth);
    EXPECT_TRUE(style.m_StretchHeight);
}

// ---- remapping -----------------------------------------------------------------------------------
// Answers the mapped id and records every call.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    // Maps old ids to new ones. An id that is missing here is answered with itself, which leaves
    // its reference as it was.
    std::map<int32_t, int32_t> map;
    // One entry per call in the order of the calls, holding the id before mapping and the flags in
    // force.
    std::vector<std::pair<int32_t, uint32_t>> calls;

    int32_t GenerateInstanceID(int32_t id, uint32_t metaFlags) override
    {
        calls.emplace_back(id, metaFlags);
        // Uses find because operator[] would add unknown ids to the map with the value 0 and so
        // turn their references into null.
        auto it = map.find(id);
        return it != map.end() ? it->second : id;
    }
};

// Fixture for remapping over bare objects and over components that are cloned.
class ScriptRemap : public ScriptFieldProbeTest
{
protected:
    static std::vector<std::string> RemapFieldNames(const char* className)
    {
        CommandBuildContext context;
        context.walkedClass = context.builtClass = TestClass(className);
        context.common = &GetCommonScriptingClasses();
        // Remapping goes with referencesOnly = 1, so fields that cannot hold an object never reach
        // the list.
        context.key = ScriptFieldTransferKey{kScriptTransferRemap, 1};
        FieldTransferCommandList list;
        BuildClassTransferCommands(context, list, false);
        std::vector<std::string> names;
        for (const FieldTransferCommand& command : list)
            names.push_back(command.args.fieldName != nullptr ? command.args.fieldName : "<callback>");
        return names;
    }

    // Stands for the Transform of go, not for go itself. A native object keeps one wrapper, so
    // tests may compare these pointers to see whether two references name the same object.
    static PalvoEngine_Transform* Wrapper(Palvo::GameObject* go)
    {
        return reinterpret_cast<PalvoEngine_Transform*>(GetOrCreateManagedWrapper(GetTransformOf(*go)));
    }

    // The id that the functor sees for a field set with Wrapper(go); both go through the
    // Transform.
    static int32_t ID(Palvo::GameObject* go) { return GetTransformOf(*go)->GetInstanceID(); }

    // With writeBack false the functor is asked but its answers are not stored. outerFlags stands
    // in for flags that an enclosing transfer has pushed.
    static void Remap(void* instance, const char* className, RecordingFunctor& functor, bool writeBack, uint32_t outerFlags = 0)
    {
        RemapTransfer remap(0, writeBack, &functor);
        // Pushed before the transfer begins, so that the flags are in force for each field: 0x4000
        // combined with a field's 0x800 reaches the functor as 0x4800.
        if (outerFlags != 0)
            remap.PushMetaFlags(outerFlags);
        TransferScriptInstance(remap, static_cast<KovraObject*>(instance), TestClass(className), nullptr);
    }
};

TEST_F(ScriptRemap, OnlyFieldsThatCanHoldReferencesAreListed)
{
    EXPECT_TRUE(RemapFieldNames("WriteProbe").empty());  // numbers, strings and vectors only
    // holder and holders are listed with the target inside them, because their class can lead to
    // an object. Its field n is left out. The callbacks of the probe itself enclose the whole
    // list.
    EXPECT_EQ(RemapFieldNames("RemapProbe"),
              (std::vector<std::string>{"<callback>", "target", "objects", "holder", "target", "holders", "target", "<callback>"}));

    // A remap over such a script reaches the functor not at all.
    RecordingFunctor functor;
    Remap(New<ScriptTests_WriteProbe>("WriteProbe"), "WriteProbe", functor, true);
    EXPECT_TRUE(functor.calls.empty());
}

TEST_F(ScriptRemap, AWritingRemapStoresTheMappedObjectsUnderTheCombinedFlags)
{
    Palvo::GameObject* a = MakeGameObject("A");
    Palvo::GameObject* b = MakeGameObject("B");
    Palvo::GameObject* c = MakeGameObject("C");
    auto* probe = New<ScriptTests_RemapProbe>("RemapProbe");
    probe->target = Wrapper(a);
    probe->objects = NewArray("PalvoEngine", "Object", 3);
    // Slot 1 stays null on purpose, and so does slot 1 of holders further down. The first is a
    // plain reference, the second a nested object, and the two are treated differently.
    ScriptingArraySetElement(probe->objects, 0, reinterpret_cast<KovraObject*>(Wrapper(a)));
    ScriptingArraySetElement(probe->objects, 2, reinterpret_cast<KovraObject*>(Wrapper(c)));
    probe->holder = New<ScriptTests_RemapHolder>("RemapHolder");
    probe->holder->target = Wrapper(c);
    probe->holders = ScriptingArrayNew(TestClass("RemapHolder"), 0, 2);
    auto* element = New<ScriptTests_RemapHolder>("RemapHolder");
    element->target = Wrapper(a);
    ScriptingArraySetElement(probe->holders, 0, reinterpret_cast<KovraObject*>(element));
    KovraArray* objects = probe->objects;

    RecordingFunctor functor;
    // A alone is mapped. C is passed to the functor as well but comes back unchanged, which
    // separates being visited from being changed.
    functor.map[ID(a)] = ID(b);
    Remap(probe, "RemapProbe", functor, true, 0x4000);
    // Each reference in field order; a null slot is id 0; the outer flags with each field's 0x800.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {ID(a), 0x4800}, {ID(a), 0x4800}, {0, 0x4800}, {ID(c), 0x4800}, {ID(c), 0x4800}, {ID(a), 0x4800}, {0, 0x4800}};
    // Seven calls: target, the three slots of objects, the target of holder, and one target for
    // each of the two holders. The last has id 0 because the missing holder is constructed first
    // and then visited like the other.
    EXPECT_EQ(functor.calls, expected);
    EXPECT_EQ(probe->target, Wrapper(b));
    EXPECT_EQ(probe->objects, objects);  // the array is kept
    EXPECT_EQ(ScriptingArrayGetElement(objects, 0), reinterpret_cast<KovraObject*>(Wrapper(b)));
    EXPECT_EQ(ScriptingArrayGetElement(objects, 1), nullptr);
    EXPECT_EQ(ScriptingArrayGetElement(objects, 2), reinterpret_cast<KovraObject*>(Wrapper(c)));
    EXPECT_EQ(probe->holder->target, Wrapper(c));
    // element is the object put into slot 0 before, so the remap changed it in place and did not
    // swap in a copy.
    EXPECT_EQ(element->target, Wrapper(b));
    // The null element got a constructed object; the array kept its length.
    ASSERT_EQ(ScriptingArrayLength(probe->holders), 2);
    auto* made = reinterpret_cast<ScriptTests_RemapHolder*>(ScriptingArrayGetElement(probe->holders, 1));
    ASSERT_NE(made, nullptr);
    // n is set by the constructor, so 3 shows that the new element was constructed and not just
    // allocated.
    EXPECT_EQ(made->n, 3);
    // Each callback ran once for the probe, no matter how many references it holds.
    EXPECT_EQ(probe->before, 1);
    EXPECT_EQ(probe->after, 1);
}

TEST_F(ScriptRemap, ACollectingRemapKeepsTheFieldsAndTheirNullArrays)
{
    Palvo::GameObject* a = MakeGameObject("A");
    Palvo::GameObject* b = MakeGameObject("B");
    auto* probe = New<ScriptTests_RemapProbe>("RemapProbe");
    probe->target = Wrapper(a);
    RecordingFunctor functor;
    functor.map[ID(a)] = ID(b);
    Remap(probe, "RemapProbe", functor, false);
    // No outer flags were pushed this time, so just the field's own 0x800 arrives.
    EXPECT_EQ(functor.calls.front(), (std::pair<int32_t, uint32_t>{ID(a), 0x800}));
    // The functor answered with the id of B, yet the field still names A: its answer is dropped
    // when nothing is written back.
    EXPECT_EQ(probe->target, Wrapper(a));
    EXPECT_EQ(probe->objects, nullptr);
    EXPECT_EQ(probe->holders, nullptr);
    EXPECT_EQ(probe->before, 1);
    EXPECT_EQ(probe->after, 0);  // OnAfterDeserialize only when results are written back

    // Its map is empty, so each id is answered with itself. What changes in this second pass comes
    // from writing back alone: the null arrays become arrays of length 0.
    RecordingFunctor writing;
    Remap(probe, "RemapProbe", writing, true);
    ASSERT_NE(probe->objects, nullptr);
    EXPECT_EQ(ScriptingArrayLength(probe->objects), 0);
    ASSERT_NE(probe->holders, nullptr);
    EXPECT_EQ(ScriptingArrayLength(probe->holders), 0);
}

TEST_F(ScriptRemap, ACloneTargetsTheTransformInsideTheClonedHierarchy)
{
    Palvo::GameObject* props = MakeGameObject("Props");
    // Being a child of Props puts Crate inside the cloned hierarchy. Outside has no parent and
    // will not be copied.
    Palvo::GameObject* crate = MakeGameObject("Crate", props);
    Palvo::GameObject* outside = MakeGameObject("Outside");
    std::string error;
    auto* behaviour = static_cast<MonoBehaviour*>(AddComponentWithScriptClass(*props, MonoBehaviour::kClassID, TestClass("FieldProbe"), &error));
    ASSERT_NE(behaviour, nullptr) << error;
    auto* probe = reinterpret_cast<ScriptTests_FieldProbe*>(behaviour->GetInstance());
    probe->target = Wrapper(crate);
    probe->count = 7;

    auto* clone = static_cast<Palvo::GameObject*>(CloneObjectAndRename(*props));
    ASSERT_NE(clone, nullptr);
    Transform* cloneTransform = GetTransformOf(*clone);
    // Checked before child 0 is taken, and fatal, since GetChild(0) needs a child to be there.
    ASSERT_EQ(cloneTransform->GetChildCount(), 1);
    Palvo::GameObject* crateClone = cloneTransform->GetChild(0).GetGameObjectPtr();
    ASSERT_NE(crateClone, crate);
    ScriptTests_FieldProbe* copy = nullptr;
    // The behaviour is found by its class ID because the clone has other components too.
    for (int i = 0; i < clone->GetComponentCount(); ++i)
        if (clone->GetComponentClassIDAtIndex(i) == MonoBehaviour::kClassID)
            copy = reinterpret_cast<ScriptTests_FieldProbe*>(static_cast<MonoBehaviour&>(clone->GetComponentAtIndex(i)).GetInstance());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 7);
    // The field was copied as a reference to Crate and then remapped to Crate's own clone.
    EXPECT_EQ(copy->target, Wrapper(crateClone));
    EXPECT_EQ(probe->target, Wrapper(crate));  // the source is untouched

    // A target outside the hierarchy stays what it was.
    probe->target = Wrapper(outside);
    auto* second = static_cast<Palvo::GameObject*>(CloneObjectAndRename(*props));
    ASSERT_NE(second, nullptr);
    // copy still points at the script of the first clone here, whose target is the cloned crate.
    // If this loop found nothing, the check after it would fail and not pass by chance.
    for (int i = 0; i < second->GetComponentCount(); ++i)
        if (second->GetComponentClassIDAtIndex(i) == MonoBehaviour::kClassID)
            copy = reinterpret_cast<ScriptTests_FieldProbe*>(static_cast<MonoBehaviour&>(second->GetComponentAtIndex(i)).GetInstance());
    EXPECT_EQ(copy->target, Wrapper(outside));
    EXPECT_TRUE(LoggedErrors().empty());
}
// ---- value classes ---------------------------------------------------------------------------------
class ScriptValueSwapRemap : public ScriptStyleTest
{
protected:
    // Reaches the native style behind a managed one. The result is a pointer to the live value, so
    // changes made through it are what the transfer sees.
    static GUIStyle* StyleOf(void* object) { return ScriptValueObjectGet<GUIStyle>(static_cast<ScriptingObject*>(object)); }
};

TEST_F(ScriptValueSwapRemap, AStyleFieldHandsNineIdsAndNullStyleElementsAreMade)
{
    auto* holder = New<ScriptTests_StyleHolder>("StyleHolder");
    holder->style = New<ScriptTests_TestStyle>("TestStyle");
    GUIStyle& style = *StyleOf(holder->style);
    // Listed in the order in which the transfer visits the backgrounds; the ids 10 to 17 below are
    // expected back in this very order.
    GUIStyleState* states[] = {&style.m_Normal, &style.m_Hover, &style.m_Active, &style.m_Focused,
                               &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
    for (int i = 0; i < 8; ++i)
        states[i]->background.SetInstanceID(10 + i);
    style.m_Font.SetInstanceID(30);
    // The single slot is left null, so the remap has to make a style for it.
    holder->styles = ScriptingArrayNew(TestClass("TestStyle"), 0, 1);
    // The counter runs on across tests, so the check at the end compares with this starting value.
    const int32_t before = AfterDeserializeCalls();

    RecordingFunctor functor;
    functor.map[30] = 31;
    RemapTransfer remap(0, true, &functor);
    TransferScriptInstance(remap, reinterpret_cast<KovraObject*>(holder), TestClass("StyleHolder"), nullptr);
    std::vector<std::pair<int32_t, uint32_t>> expected;
    // Nine ids per style, eight backgrounds and the font, so 18 calls. The made style has no
    // references yet and hands in nine zeros.
    for (int32_t id : {10, 11, 12, 13, 14, 15, 16, 17, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        expected.emplace_back(id, 0x800);
    EXPECT_EQ(functor.calls, expected);  // the field's eight backgrounds and font, then the default element's
    // 30 was the one id with an entry in the map, so the font alone changes.
    EXPECT_EQ(StyleOf(holder->style)->m_Font.GetInstanceID(), 31);
    ASSERT_NE(ScriptingArrayGetElement(holder->styles, 0), nullptr);
    // One call for the style in the field and one for the style made in the array.
    EXPECT_EQ(AfterDeserializeCalls(), before + 2);
}

TEST_F(ScriptValueSwapRemap, AnOffsetReadIntoANullFieldIsStoredAsANewObject)
{
    // Four ints for offset, a count and four ints for offsets, and a count of 0 for the list: 16 +
    // 20 + 4 = 40 bytes.
    const Bytes stored = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4,  // offset (1, 2, 3, 4)
                          0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8,  // offsets: one element
                          0, 0, 0, 0};  // offsetList: empty
    auto* holder = New<ScriptTests_OffsetHolder>("OffsetHolder");
    ReadResult result = ReadSwapped(stored, holder, "OffsetHolder");
    EXPECT_EQ(result.position, stored.size());
    EXPECT_FALSE(result.failed);
    ASSERT_NE(holder->offset, nullptr);
    EXPECT_EQ(*ScriptValueObjectGet<RectOffset>(reinterpret_cast<ScriptingObject*>(holder->offset)), (RectOffset{1, 2, 3, 4}));
    ASSERT_EQ(ScriptingArrayLength(holder->offsets), 1);
    // The array was made by the read as well, and its element carries a native offset of its own,
    // with values apart from those of the field.
    EXPECT_EQ(*ScriptValueObjectGet<RectOffset>(ScriptingArrayGetElement(holder->offsets, 0)), (RectOffset{5, 6, 7, 8}));
}
}  // namespace
