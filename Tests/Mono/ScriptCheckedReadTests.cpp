// The checked read of script fields, from stored trees and bytes typed by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Tests/Mono/ScriptFieldTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"

#include "KovraSet/Layouts.h"

namespace
{
// Flag given to the nodes that stand for script fields; some nodes combine it with further bits.
constexpr uint32_t kField = 0x800;

class ScriptCheckedRead : public ScriptFieldTest
{
protected:
    // Order matters at the end: the log is cleared after the assemblies are loaded, so tests that
    // look at logged errors see only what their own read produced.
    void SetUp() override
    {
        ScriptFieldTest::SetUp();
        // Start-up registers them once per process; a test run's clean-up empties the table.
        CheckedReadTransfer::RegisterPrimitiveConverters();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        LoggedLines().clear();
    }

    // Allocates an object of the named test class and runs its constructor, so a test starts from
    // the constructor's values and not from zeroed memory. The cast is unchecked: T must be the
    // layout struct of that same class, or the tests would look at the wrong offsets.
    template<class T>
    static T* New(const char* name)
    {
        KovraObject* object = ScriptingObjectNew(TestClass(name));
        ScriptingObjectConstruct(object);
        return reinterpret_cast<T*>(object);
    }

    // Runs the class's checked-read list against a stored tree whose root is the behaviour's node;
    // answers whether the read failed (data corrupt or cut short).
    static bool Read(const TypeTree& tree, const Bytes& bytes, void* instance, const char* className, unsigned flags = 0)
    {
        // The reader covers exactly the given bytes, and the transfer's cache is limited to the
        // same range. That limit is what turns a read beyond the data into a failure that
        // HasFailed reports.
        MemoryCacheReader source(bytes.data(), bytes.size(), 8);
        CheckedReadTransfer transfer(flags);
        transfer.GetCache().InitRead(source, 0, bytes.size());
        transfer.Setup(TypeTreeCursor{&tree, 0}, 0, bytes.size(), flags, 0);
        // The root node is opened by hand, as a behaviour's own transfer is not run here. Name and
        // type must agree with the root that Tree puts first; the script's fields are then looked
        // up among its children.
        transfer.BeginNode("Base", "MonoBehaviour", nullptr, true);
        TransferScriptInstance(transfer, static_cast<KovraObject*>(instance), TestClass(className), nullptr);
        transfer.EndNode();
        // Checked for failed reads as well: however early the data ends, each node and array that
        // was opened must have been closed again.
        EXPECT_FALSE(transfer.HasOpenNode());
        EXPECT_EQ(transfer.GetOpenArrayCount(), 0u);
        return transfer.GetCache().HasFailed();
    }

    // A tree of the root and these nodes one level below it or deeper.
    static TypeTree Tree(std::initializer_list<StoredNode> fields)
    {
        std::vector<StoredNode> nodes{{0, "MonoBehaviour", "Base", -1}};
        nodes.insert(nodes.end(), fields.begin(), fields.end());
        return MakeStoredTreeFrom(nodes);
    }
};

// ---- single values ----------------------------------------------------------------------------
TEST_F(ScriptCheckedRead, PrimitivesStoredUnderAnotherTypeGoThroughTheRegisteredConversions)
{
    // speed (float) stored as "int" 7; count (int) stored as "float" 2.5: no float-to-int exists;
    // flag (bool, expected "UInt8") stored as "bool".
    auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
    // A value that no read would give by accident: if count were converted after all, 2.5 would
    // become 2, and here 3 has to survive.
    probe->count = 3;
    TypeTree tree = Tree({{1, "int", "speed", 4, kField}, {1, "float", "count", 4, kField}, {1, "bool", "flag", 1, kField | 0x4000}});
    ByteFixture bytes;
    // The refused count still takes up its four bytes. The flag lies at offset 8, after 4 for
    // speed and 4 for count, so it is only found if the refused node is skipped in full.
    bytes.Int(7).Float(2.5f).Bool(true).Align();
    EXPECT_FALSE(Read(tree, bytes.bytes, probe, "CheckedProbe"));
    EXPECT_EQ(probe->speed, 7.0f);
    EXPECT_EQ(probe->count, 3);
    EXPECT_TRUE(probe->flag);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(ScriptCheckedRead, DataOfTheOtherByteOrderIsReversed)
{
    auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
    TypeTree tree = Tree({{1, "int", "count", 4, kField}, {1, "float", "speed", 4, kField}, {1, "UInt8", "flag", 1, kField | 0x4000}});
    // Big-endian bytes, as the swap flag promises: 00 00 00 05 is 5 and 3F C0 00 00 is 1.5f. The
    // flag is the single byte 01, where there is nothing to reverse, followed by three bytes of
    // padding.
    Bytes bytes = {0x00, 0x00, 0x00, 0x05, 0x3F, 0xC0, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_FALSE(Read(tree, bytes, probe, "CheckedProbe", kTransferSwapBytes));
    EXPECT_EQ(probe->count, 5);
    EXPECT_EQ(probe->speed, 1.5f);
    EXPECT_TRUE(probe->flag);
    // Array elements too, read at once in place.
    TypeTree ints = Tree({{1, "vector", "ints", -1, kField}, {2, "Array", "Array", -1, 0, true}, {3, "int", "size", 4}, {3, "int", "data", 4}});
    // The element count is swapped like the elements: 00 00 00 02 gives 2, then 00 00 01 02 is 258
    // and FF FF FF FE is -2. Read unswapped, the count alone would be 0x02000000, far more than
    // the data holds.
    Bytes swapped = {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_FALSE(Read(ints, swapped, probe, "CheckedProbe", kTransferSwapBytes));
    EXPECT_EQ(Elements<int32_t>(probe->ints), (std::vector<int32_t>{258, -2}));
}

// Covers values made of several children, where each child is looked up by name and converted on
// its own, so one value can be partly read, partly converted and partly left as it was.
TEST_F(ScriptCheckedRead, CompoundValuesAreMatchedChildByChild)
{
    struct Case
    {
        const char* what;
        uint16_t version;
        uint32_t stored;
        uint32_t expected;
    };
    // A version-1 mask's bit 5 stood for every layer from 16 up.
    const Case masks[] = {{"version 1", 1, 0x20, 0xFFFF0020u}, {"version 1 without bit 5", 1, 0x10, 0x10}, {"version 2", 2, 0x20, 0x20}};
    for (const Case& c : masks)
    {
        auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
        // The last value is the node's version, the only thing in the tree that differs between
        // the old and the new meaning of the bits.
        TypeTree tree = Tree({{1, "BitField", "mask", 4, kField, false, c.version}, {2, "unsigned int", "m_Bits", 4, kField | 0x400000}});
        ByteFixture bytes;
        bytes.UInt(c.stored);
        Read(tree, bytes.bytes, probe, "CheckedProbe");
        EXPECT_EQ(static_cast<uint32_t>(probe->mask.m_Mask), c.expected) << c.what;
    }

    // A Color32 field finds no "rgba" in a float colour and keeps its value; a Vector2 stored as
    // "Vector3f" takes "x" and "y"; a Bounds' missing extent keeps its value.
    auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
    // Set beforehand to values that differ from the stored ones, so the checks below can tell a
    // kept member from one that was read.
    probe->tint = PalvoEngine_Color32{1, 2, 3, 4};
    probe->box.m_Extents = PalvoEngine_Vector3{7.0f, 8.0f, 9.0f};
    TypeTree tree = Tree({{1, "ColorRGBA", "tint", 16, kField | 0x200000},
                          {2, "float", "r", 4, kField | 0x200000 | 1},
                          {2, "float", "g", 4, kField | 0x200000 | 1},
                          {2, "float", "b", 4, kField | 0x200000 | 1},
                          {2, "float", "a", 4, kField | 0x200000 | 1},
                          {1, "Vector3f", "size", 12, kField | 0x200000},
                          {2, "float", "x", 4, kField | 0x200000},
                          {2, "float", "y", 4, kField | 0x200000},
                          {2, "float", "z", 4, kField | 0x200000},
                          {1, "AABB", "box", 12, kField},
                          {2, "Vector3f", "m_Center", 12, kField | 0x200000},
                          {3, "float", "x", 4, kField | 0x200000},
                          {3, "int", "y", 4, kField | 0x200000},
                          {3, "float", "z", 4, kField | 0x200000}});
    ByteFixture bytes;
    // Three runs in tree order: 16 bytes for tint, which are passed over, then 12 for size, whose
    // z of 30 has no member in a Vector2, then 12 for the centre of box. A wrong skip in either of
    // the first two would shift the values after it.
    bytes.Float(0.5f).Float(0.5f).Float(0.5f).Float(1.0f);
    bytes.Float(10.0f).Float(20.0f).Float(30.0f);
    bytes.Float(1.0f).Int(2).Float(3.0f);
    EXPECT_FALSE(Read(tree, bytes.bytes, probe, "CheckedProbe"));
    EXPECT_EQ(probe->tint.r, 1);
    EXPECT_EQ(probe->tint.a, 4);
    EXPECT_EQ(probe->size.x, 10.0f);
    EXPECT_EQ(probe->size.y, 20.0f);
    EXPECT_EQ(probe->box.m_Center.y, 2.0f);  // "int" child converted
    EXPECT_EQ(probe->box.m_Extents.z, 9.0f);
}

// Only count is stored, so each other field shows what absence does: numbers, strings and arrays
// stay as they are, null included, while a null field of a nested class receives a constructed
// object.
TEST_F(ScriptCheckedRead, AbsentFieldsKeepTheirValuesAndANullNestedObjectIsMadeButNotRead)
{
    auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
    probe->speed = 1.25f;
    auto* label = ScriptingStringNew("kept");
    probe->label = reinterpret_cast<System_String*>(label);
    TypeTree tree = Tree({{1, "int", "count", 4, kField}});
    ByteFixture bytes;
    bytes.Int(4);
    EXPECT_FALSE(Read(tree, bytes.bytes, probe, "CheckedProbe"));
    EXPECT_EQ(probe->count, 4);
    EXPECT_EQ(probe->speed, 1.25f);
    // Compares the object itself and not its text, so a new string with equal characters would
    // fail.
    EXPECT_EQ(reinterpret_cast<ScriptingString*>(probe->label), label);
    EXPECT_EQ(probe->ints, nullptr);
    EXPECT_EQ(probe->list, nullptr);
    EXPECT_EQ(probe->triples, nullptr);
    ASSERT_NE(probe->triple, nullptr);
    EXPECT_EQ(probe->triple->a, 5);  // its constructor's value: nothing was read
}

// Fields of a nested class are matched by name, so neither the stored class name nor the stored
// order has to agree with the class. The missing b ends as 0, and a changes from its constructor's
// 5 to the stored 12.
TEST_F(ScriptCheckedRead, ANestedClassIsReadByItsFieldNames)
{
    auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
    // Stored under another class name, "c" before "a", "b" absent.
    TypeTree tree = Tree({{1, "OldTriple", "triple", -1, kField},
                          {2, "string", "c", -1, kField | 0x4000},
                          {3, "Array", "Array", -1, 0x4000, true},
                          {4, "int", "size", 4},
                          {4, "char", "data", 1},
                          {2, "int", "a", 4, kField}});
    ByteFixture bytes;
    bytes.String("abc").Int(12);
    EXPECT_FALSE(Read(tree, bytes.bytes, probe, "CheckedProbe"));
    ASSERT_NE(probe->triple, nullptr);
    EXPECT_EQ(probe->triple->a, 12);
    EXPECT_EQ(probe->triple->b, 0.0f);
    EXPECT_EQ(Text(probe->triple->c), "abc");
}

TEST_F(ScriptCheckedRead, AReferenceKeepsOnlyAnObjectOfTheFieldsClass)
{
    TextAsset* text = NewObjectWithInstanceID<TextAsset>(kMemBaseObject);
    auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
    TypeTree tree = Tree({{1, "PPtr<$Transform>", "target", 12, kField}, {2, "int", "m_FileID", 4, kField}, {2, "SInt64", "m_PathID", 8, kField}});
    ByteFixture bytes;
    // The reference names an existing object by its instance ID, so a null result is meant to come
    // from the class check and not from a dangling ID. The field starts out non-null below,
    // otherwise null at the end would not show that it was written.
    bytes.Int(text->GetInstanceID()).Long(0);
    probe->target = reinterpret_cast<PalvoEngine_Transform*>(probe);  // anything not null
    Read(tree, bytes.bytes, probe, "CheckedProbe");
    EXPECT_EQ(probe->target, nullptr);  // a TextAsset is no Transform
}

// ---- former names -------------------------------------------------------------------------------
TEST_F(ScriptCheckedRead, AFieldIsFoundUnderAFormerNameOnlyWhenItsOwnNameIsNotStored)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> names;
        int32_t expected;
    };
    const Case cases[] = {
        {"old name only", {"oldName"}, 4},
        {"both, old first", {"oldName", "renamed"}, 9},
        {"neither", {"other"}, 1},
    };
    for (const Case& c : cases)
    {
        auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
        probe->renamed = 1;
        // Starts with the root alone and appends one level-1 node per name, because the number of
        // stored fields differs from case to case.
        TypeTree tree = Tree({});
        ByteFixture bytes;
        for (size_t i = 0; i < c.names.size(); ++i)
        {
            TypeTreeNode node;
            node.level = 1;
            node.type = "int";
            node.name = c.names[i];
            node.byteSize = 4;
            tree.AddNode(node);
            // With two names the first gets 4 and the second 9, so the result shows which node was
            // used; a single name gets 4.
            bytes.Int(c.names.size() == 2 ? (i == 0 ? 4 : 9) : 4);
        }
        EXPECT_FALSE(Read(tree, bytes.bytes, probe, "CheckedProbe"));
        EXPECT_EQ(probe->renamed, c.expected) << c.what;
    }

    // Two former names: the one stored is used.
    auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
    // Only "second" is in the tree, so a lookup that gave up after the first former name would
    // leave the field without this text.
    TypeTree tree = Tree({{1, "string", "second", -1, kField | 0x4000}, {2, "Array", "Array", -1, 0x4000, true}, {3, "int", "size", 4}, {3, "char", "data", 1}});
    ByteFixture bytes;
    bytes.String("xy");
    EXPECT_FALSE(Read(tree, bytes.bytes, probe, "CheckedProbe"));
    EXPECT_EQ(Text(probe->retitled), "xy");
}

// ---- arrays -------------------------------------------------------------------------------------
TEST_F(ScriptCheckedRead, IntArraysAreReadByPositionOrElementByElementThroughConversion)
{
    struct Case
    {
        const char* what;
        const char* dataType;
        int32_t dataSize;
        Bytes elements;
    };
    // The elements are written little-endian and filled up to a multiple of four bytes: three
    // UInt8 values need one byte more, three SInt16 values two.
    const Case cases[] = {
        {"stored as int", "int", 4, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}},
        {"stored as UInt8", "UInt8", 1, {1, 2, 3, 0}},
        {"stored as SInt16", "SInt16", 2, {1, 0, 2, 0, 3, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
        // Three elements, just like the stored count, which is the condition for reuse; the nines
        // make an element that was not written stand out.
        KovraArray* held = Array<int32_t>("System", "Int32", {9, 9, 9});
        probe->ints = held;
        TypeTree tree = Tree({{1, "vector", "ints", -1, kField}, {2, "Array", "Array", -1, 0, true}, {3, "int", "size", 4}, {3, c.dataType, "data", c.dataSize}});
        ByteFixture bytes;
        bytes.Int(3).Raw(c.elements.data(), c.elements.size());
        EXPECT_FALSE(Read(tree, bytes.bytes, probe, "CheckedProbe")) << c.what;
        EXPECT_EQ(probe->ints, held) << c.what << ": an array of the stored length is reused";
        EXPECT_EQ(Elements<int32_t>(probe->ints), (std::vector<int32_t>{1, 2, 3})) << c.what;
    }
    // A held array of another length is left as it was: the values go into a fresh array.
    auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
    // Two elements against a stored count of three. Other code may still hold the old array, so
    // besides the new contents the test checks that the old one keeps its nines.
    KovraArray* shorter = Array<int32_t>("System", "Int32", {9, 9});
    probe->ints = shorter;
    TypeTree tree = Tree({{1, "vector", "ints", -1, kField}, {2, "Array", "Array", -1, 0, true}, {3, "int", "size", 4}, {3, "int", "data", 4}});
    ByteFixture bytes;
    bytes.Int(3).Int(4).Int(5).Int(6);
    EXPECT_FALSE(Read(tree, bytes.bytes, probe, "CheckedProbe"));
    EXPECT_NE(probe->ints, shorter);
    EXPECT_EQ(Elements<int32_t>(probe->ints), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(Elements<int32_t>(shorter), (std::vector<int32_t>{9, 9}));
}

TEST_F(ScriptCheckedRead, StoredElementsMissingChildrenAndEmptyArrays)
{
    // Vector3 elements stored with "x" and "y" only: z is 0, not what the old array held.
    auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
    // Three floats make one Vector3, so this is an array of two points, each with z = 9. Its
    // length equals the stored count of 2, and still the missing z has to come out as 0.
    probe->points = Array<float>("PalvoEngine", "Vector3", {0, 0, 9, 0, 0, 9}, 3);
    probe->ints = Array<int32_t>("System", "Int32", {7, 8});
    TypeTree tree = Tree({{1, "vector", "points", -1, kField},
                          {2, "Array", "Array", -1, 0, true},
                          {3, "int", "size", 4},
                          {3, "Vector3f", "data", 8, 0x200000},
                          {4, "float", "x", 4, 0x200000},
                          {4, "float", "y", 4, 0x200000},
                          {1, "vector", "ints", -1, kField},
                          {2, "Array", "Array", -1, 0, true},
                          {3, "int", "size", 4},
                          {3, "int", "data", 4},
                          {1, "vector", "list", -1, kField},
                          {2, "Array", "Array", -1, 0, true},
                          {3, "int", "size", 4},
                          {3, "int", "data", 4}});
    ByteFixture bytes;
    // Each element takes only 8 bytes, x and y: (1, 2) and (3, 4). The counts of 0 that follow
    // belong to ints and list.
    bytes.Int(2).Float(1).Float(2).Float(3).Float(4);
    bytes.Int(0);
    bytes.Int(0);
    EXPECT_FALSE(Read(tree, bytes.bytes, probe, "CheckedProbe"));
    EXPECT_EQ(Elements<float>(probe->points, 3), (std::vector<float>{1, 2, 0, 3, 4, 0}));
    // A stored count of 0 replaces the two held items with an empty array and not with null, which
    // differs from an absent field, where the old value would stay.
    ASSERT_NE(probe->ints, nullptr);
    EXPECT_EQ(ScriptingArrayLength(probe->ints), 0);
    // A null list field gets a list of no items.
    ASSERT_NE(probe->list, nullptr);
    EXPECT_EQ(probe->list->_size, 0);
}

TEST_F(ScriptCheckedRead, ArraysOfNestedClassesReadEachElementByItsFieldNames)
{
    // Triple[2] stored with "a" only: a fresh array, each element made by its constructor (b = 0, c
    // null, a then read). Pair[2] (fixed size) read by position into the same struct array.
    auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
    // Two numbers make one Pair, so this holds (0, 5) and (0, 6). Only x is stored, and as the
    // structs are filled in place y must survive: the end result is 31, 5, 32, 6. The missing z of
    // a Vector3 element, by contrast, becomes 0.
    KovraArray* pairs = Array<int32_t>("ScriptTests", "Pair", {0, 5, 0, 6}, 2);
    probe->pairs = pairs;
    // One null element against two stored ones, so the length differs and the held array cannot be
    // reused.
    probe->triples = Array<void*>("ScriptTests", "Triple", {nullptr});
    TypeTree tree = Tree({{1, "vector", "triples", -1, kField},
                          {2, "Array", "Array", -1, 0, true},
                          {3, "int", "size", 4},
                          {3, "Triple", "data", 4},
                          {4, "int", "a", 4, kField},
                          {1, "vector", "pairs", -1, kField},
                          {2, "Array", "Array", -1, 0, true},
                          {3, "int", "size", 4},
                          {3, "Pair", "data", 4},
                          {4, "int", "x", 4, kField}});
    ByteFixture bytes;
    bytes.Int(2).Int(21).Int(22);
    bytes.Int(2).Int(31).Int(32);
    EXPECT_FALSE(Read(tree, bytes.bytes, probe, "CheckedProbe"));
    ASSERT_EQ(ScriptingArrayLength(probe->triples), 2);
    for (int i = 0; i < 2; ++i)
    {
        auto* triple = reinterpret_cast<ScriptTests_Triple*>(ScriptingArrayGetElement(probe->triples, i));
        ASSERT_NE(triple, nullptr);
        EXPECT_EQ(triple->a, 21 + i);
        EXPECT_EQ(triple->c, nullptr);
    }
    EXPECT_EQ(probe->pairs, pairs);
    EXPECT_EQ(Elements<int32_t>(pairs, 2), (std::vector<int32_t>{31, 5, 32, 6}));
}

// ---- engine value classes -------------------------------------------------------------------------
TEST_F(ScriptCheckedRead, OffsetFieldsReadTheirNativeValueOnlyWhenTheStoredNodeMatches)
{
    ScriptingClass* offsetClass = FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "RectOffset");
    auto* holder = New<ScriptTests_OffsetHolder>("OffsetHolder");
    // Two slots, of which only the first is filled, so one read covers both an element that is
    // kept and one that has to be created.
    ScriptingArray* array = ScriptingArrayNew(offsetClass, 0, 2);
    KovraObject* first = NewScriptValueObject(offsetClass);
    ScriptingArraySetElement(array, 0, first);
    holder->offsets = array;
    // A null field gets a new object; an array of the stored length keeps itself and its elements
    // (fixed-size elements, read by position), its null element gets an object; "m_Top" of the
    // single offset is stored as "SInt16"; the list is absent and stays null.
    TypeTree tree = Tree({{1, "RectOffset", "offset", 14, kField},
                          {2, "int", "m_Left", 4},
                          {2, "int", "m_Right", 4},
                          {2, "SInt16", "m_Top", 2},
                          {2, "int", "m_Bottom", 4},
                          {1, "vector", "offsets", -1, kField},
                          {2, "Array", "Array", -1, 0, true},
                          {3, "int", "size", 4},
                          {3, "RectOffset", "data", 8},
                          {4, "int", "m_Left", 4},
                          {4, "int", "m_Bottom", 4}});
    ByteFixture bytes;
    // The single offset takes 14 bytes, since m_Top is the two-byte value 3, written as 03 00. A
    // reader that took four bytes for it would misplace m_Bottom and the array behind it.
    bytes.Int(1).Int(2).Raw("\x03\x00", 2).Int(4);
    // After the count of 2 each element has only m_Left and m_Bottom: 5 and 8, then 9 and 12. The
    // right and top members are not stored and stay 0 in both objects.
    bytes.Int(2).Int(5).Int(8).Int(9).Int(12);
    EXPECT_FALSE(Read(tree, bytes.bytes, holder, "OffsetHolder"));
    ASSERT_NE(holder->offset, nullptr);
    EXPECT_EQ(*ScriptValueObjectGet<RectOffset>(holder->offset), (RectOffset{1, 2, 3, 4}));
    ASSERT_EQ(holder->offsets, array);
    EXPECT_EQ(ScriptingArrayGetElement(array, 0), first);
    EXPECT_EQ(*ScriptValueObjectGet<RectOffset>(first), (RectOffset{5, 0, 0, 8}));
    ASSERT_NE(ScriptingArrayGetElement(array, 1), nullptr);
    EXPECT_EQ(*ScriptValueObjectGet<RectOffset>(ScriptingArrayGetElement(array, 1)), (RectOffset{9, 0, 0, 12}));
    EXPECT_EQ(holder->offsetList, nullptr);

    // Stored under another type, with no conversion: the field and the array stay as they were.
    auto* other = New<ScriptTests_OffsetHolder>("OffsetHolder");
    // The m_Left child would match by name, but the node above it has the type "Rectf", and that
    // decides: no object is created for the field. The array is refused in the same way for its
    // "staticvector" type.
    TypeTree retyped = Tree({{1, "Rectf", "offset", 16, kField}, {2, "int", "m_Left", 4}, {1, "staticvector", "offsets", 4, kField}});
    ByteFixture retypedBytes;
    retypedBytes.Int(1).Int(0);
    EXPECT_FALSE(Read(retyped, retypedBytes.bytes, other, "OffsetHolder"));
    EXPECT_EQ(other->offset, nullptr);
    EXPECT_EQ(other->offsets, nullptr);
}

// ---- bad input ----------------------------------------------------------------------------------
TEST_F(ScriptCheckedRead, FieldsStoredWithTheWrongTypeKeepTheirValuesButAFoundStringStores)
{
    auto* probe = New<ScriptTests_FieldProbe>("FieldProbe");
    probe->count = 7;
    probe->label = reinterpret_cast<System_String*>(ScriptingStringNew("hi"));
    probe->inner = New<ScriptTests_ProbeInner>("ProbeInner");
    probe->inner->n = 4;
    probe->inner->name = reinterpret_cast<System_String*>(ScriptingStringNew("x"));
    TypeTree tree = Tree({{1, "string", "count", -1, kField | 0x4000},
                          {2, "Array", "Array", -1, 0x4000, true},
                          {3, "int", "size", 4},
                          {3, "char", "data", 1},
                          {1, "float", "speed", 4, kField},
                          {1, "int", "label", 4, kField},
                          {1, "Vector3f", "inner", 12, kField | 0x200000},
                          {2, "float", "x", 4},
                          {2, "float", "y", 4},
                          {2, "float", "z", 4},
                          {1, "int", "mode", 4, kField}});
    ByteFixture bytes;
    // Usable values stand between the refused ones: speed after the text "12", and mode after the
    // int for label and the three floats for inner. They come out right only if each refused node
    // is skipped by its full stored size.
    bytes.String("12").Float(2.5f).Int(3).Float(1).Float(2).Float(3).Int(1);
    EXPECT_FALSE(Read(tree, bytes.bytes, probe, "FieldProbe"));
    EXPECT_EQ(probe->count, 7);
    EXPECT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(Text(probe->label), "");
    EXPECT_EQ(probe->inner->n, 4);
    EXPECT_EQ(Text(probe->inner->name), "x");
    EXPECT_EQ(probe->mode, 1);
}

// A count has to be compared with the remaining bytes before memory is requested for it. Otherwise
// a few damaged bytes could ask for an array of two thousand million elements.
TEST_F(ScriptCheckedRead, ASizeBeyondTheDataMarksTheReadCorruptAndAllocatesNothing)
{
    // Each stored count claims more elements than bytes are left; the first marks the data corrupt.
    struct Case
    {
        const char* what;
        TypeTree tree;
    };
    Case cases[] = {
        {"int[]", Tree({{1, "vector", "ints", -1, kField}, {2, "Array", "Array", -1, 0, true}, {3, "int", "size", 4}, {3, "int", "data", 4}})},
        {"Triple[]", Tree({{1, "vector", "triples", -1, kField}, {2, "Array", "Array", -1, 0, true}, {3, "int", "size", 4}, {3, "Triple", "data", 4}, {4, "int", "a", 4}})},
        {"string", Tree({{1, "string", "label", -1, kField | 0x4000}, {2, "Array", "Array", -1, 0x4000, true}, {3, "int", "size", 4}, {3, "char", "data", 1}})},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so the message from one case cannot satisfy the check of the
        // next.
        LoggedLines().clear();
        auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
        ByteFixture bytes;
        // The count 2147483647 is followed by just four more bytes, which is too little for each
        // of the element types here, even for single characters.
        bytes.Int(0x7FFFFFFF).Int(1);
        EXPECT_TRUE(Read(c.tree, bytes.bytes, probe, "CheckedProbe")) << c.what;
        EXPECT_TRUE(Logged("is corrupted!")) << c.what;
        // Both outcomes are accepted for the int array, null or an array of length 0; what must
        // not appear is one of the claimed length.
        if (probe->ints != nullptr)
        {
            EXPECT_EQ(ScriptingArrayLength(probe->ints), 0) << c.what;
        }
        EXPECT_EQ(probe->triples, nullptr) << c.what;
    }
}

TEST_F(ScriptCheckedRead, DataCutShortNeverReadsPastItsEnd)
{
    // Trees that promise more than the bytes hold: the read stops at the end with the data marked
    // corrupt (AddressSanitizer checks nothing past the buffer is touched).
    TypeTree tree = Tree({{1, "int", "count", 4, kField},
                          {1, "vector", "ints", -1, kField},
                          {2, "Array", "Array", -1, 0, true},
                          {3, "int", "size", 4},
                          {3, "int", "data", 4},
                          {1, "vector", "points", -1, kField},
                          {2, "Array", "Array", -1, 0, true},
                          {3, "int", "size", 4},
                          {3, "Vector3f", "data", 12},
                          {4, "float", "x", 4},
                          {4, "float", "y", 4},
                          {4, "float", "z", 4},
                          {1, "float", "speed", 4, kField}});
    ByteFixture full;
    // Forty bytes in all: count at 0, the size of ints at 4 and its elements from 8, the size of
    // points at 20 and its one element from 24, speed at 36.
    full.Int(1).Int(3).Int(1).Int(2).Int(3).Int(1).Float(1).Float(2).Float(3).Float(4);
    // Each cut falls inside a four-byte value: 2 in count, 6 in the size of ints, 14 in its second
    // element, 26 and 30 in x and y of the point, 38 in speed. Together they cover single values,
    // sizes, elements and compound children.
    for (size_t cut : {2u, 6u, 14u, 26u, 30u, 38u})
    {
        // The shortened data gets a buffer of its own instead of a smaller length over the full
        // one. Only then does a read beyond the cut leave the allocation, where AddressSanitizer
        // can notice it.
        Bytes bytes(full.bytes.begin(), full.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        auto* probe = New<ScriptTests_CheckedProbe>("CheckedProbe");
        EXPECT_TRUE(Read(tree, bytes, probe, "CheckedProbe")) << cut;
    }
}
}  // namespace
