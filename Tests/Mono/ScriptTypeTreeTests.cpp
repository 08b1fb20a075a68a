/*
 * Checks the type trees recorded for script classes: a test picks a class from the script test
 * assembly, runs its fields through a TypeTreeTransfer and compares the recorded nodes with tables
 * written by hand. A table is a flat list in depth-first order, the same order as the tree, so
 * ExpectSubtree can match the two position by position. TreeOfFields supplies the trees for a
 * class with or without an instance, and the last test also builds one from a real MonoBehaviour
 * through GenerateTypeTree. Besides the layout, the tests pin down side effects: which null fields
 * stay null, that callbacks do not run, and which nodes note a field offset.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Tests/GameCode/GameCodeTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
// Aligned bits: the data is padded after this node (A), a node below it is (C).
constexpr uint32_t A = 0x4000;
constexpr uint32_t C = 0x8000;
// Together 0xC000. ExpectSubtree uses it to split metaFlags in two, so a failure tells whether the
// alignment or the other flags differ.
constexpr uint32_t kAlignedBits = A | C;

// One node as the tables give it; `level` counts from the node it is compared under.
struct Node
{
    // 0 is the compared node itself, so a table can be used at whatever depth its node sits in the
    // real tree.
    int level;
    const char* type;
    const char* name;
    // -1 where the size depends on the data: strings, arrays and whatever contains one of them. A
    // fixed-size parent has the plain sum of its children, without padding: TreeInner, an int and
    // a byte, is 4 + 1 = 5.
    int32_t byteSize;
    int version;
    uint32_t flags;    // meta flags without the aligned bits
    uint32_t aligned;  // the aligned bits
};
using Nodes = std::vector<Node>;

// The node at `index` and everything below it, against the table.
void ExpectSubtree(const TypeTree& tree, int index, const Nodes& expected, const std::string& what)
{
    // ASSERT leaves this helper only, not the test that called it, so a missing field fails by
    // itself and the remaining cases still run.
    ASSERT_GE(index, 0) << what << ": no node";
    const int base = tree[index].level;
    int end = index + 1;
    // Everything below a node follows it directly, so the subtree ends at the first node that is
    // not deeper. With levels 1, 2, 3, 3, 1 starting at the first, `end` stops at the second 1 and
    // the subtree has four nodes.
    while (end < tree.NodeCount() && tree[end].level > base)
        ++end;
    // Fatal, because the loop below indexes the tree by the size of the table and would run past
    // the subtree if it were shorter.
    ASSERT_EQ(end - index, static_cast<int>(expected.size())) << what << ": node count";
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const TypeTreeNode& n = tree[index + static_cast<int>(i)];
        const Node& e = expected[i];
        const std::string where = what + " node " + std::to_string(i) + " " + e.name;
        EXPECT_EQ(n.level - base, e.level) << where;
        EXPECT_EQ(n.name, e.name) << where;
        EXPECT_EQ(n.type, e.type) << where;
        EXPECT_EQ(n.byteSize, e.byteSize) << where;
        EXPECT_EQ(n.version, e.version) << where;
        EXPECT_EQ(n.metaFlags & ~kAlignedBits, e.flags) << where;
        EXPECT_EQ(n.metaFlags & kAlignedBits, e.aligned) << where;
    }
}

// The table of a string's inner nodes, below a node at `level` carrying `flags`.
Nodes StringBody(int level, uint32_t flags)
{
    // `level` is that of the string node, which the caller lists itself. For a string at level 2,
    // "Array" is at 3 and "size" and "data" are at 4. All three add bit 1 to the flags passed in,
    // so 0x800 becomes 0x801.
    return {{level + 1, "Array", "Array", -1, 1, flags | 1, A}, {level + 2, "int", "size", 4, 1, flags | 1, 0},
            {level + 2, "char", "data", 1, 1, flags | 1, 0}};
}

// Joins the parts in the order given and leaves their levels alone, so each part must already be
// written for the depth at which it ends up.
Nodes Concat(std::initializer_list<Nodes> parts)
{
    Nodes out;
    for (const Nodes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Hosts the script runtime on top of the game code fixture and loads both assemblies anew for
// every test.
class ScriptTypeTrees : public ScriptingHostTestOn<GameCodeTest>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn<GameCodeTest>::SetUp();
        manager = &LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        // Loading may log lines of its own; dropping them here leaves a test with only what it
        // caused itself.
        LoggedLines().clear();
    }

    static ScriptingClass* TestClass(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }

    // The script fields of an instance (or of the class alone) under a root node as a behaviour
    // opens it.
    static TypeTree TreeOfFields(ScriptingClass* klass, KovraObject* instance, const MonoScriptCache* cache = nullptr)
    {
        TypeTree tree;
        TypeTreeTransfer transfer(0, tree);
        // The script fields need an open parent. This one becomes node 0, which is why the tests
        // look fields up with FindChild(0, ...). It is opened with flags 0, so whatever flags it
        // ends up with came from below.
        transfer.BeginNode("Base", "MonoBehaviour", nullptr, 0);
        // A null `instance` is allowed: the nodes then come from the class alone. `cache` is
        // optional too.
        TransferScriptInstance(transfer, instance, klass, cache);
        transfer.EndNode();
        return tree;
    }

    // Allocation and construction are separate calls, and the constructor has to run for the
    // object to start with the values its class gives it.
    static KovraObject* NewConstructed(ScriptingClass* klass)
    {
        KovraObject* object = ScriptingObjectNew(klass);
        ScriptingObjectConstruct(object);
        return object;
    }

    // Set in SetUp to the manager that LoadManager returns by reference, so it is not to be
    // deleted here.
    MonoManager* manager = nullptr;
};

// ---- every field kind --------------------------------------------------------------------------------
TEST_F(ScriptTypeTrees, EachFieldKindDeclaresItsNodes)
{
    const uint32_t F = 0x800;  // every script field
    // Carried, with F, by the vectors, the quaternion and the float colour, and by their
    // components. Rectf, Matrix4x4f and the packed colour do not have it, although Rectf is four
    // floats just like Vector4f.
    const uint32_t V = 0x200000;
    // A field that is a single node. In the cases below the one- and two-byte types are aligned
    // and the four- and eight-byte ones are not, since only the short ones leave the data at an
    // uneven place.
    auto primitive = [](const char* name, const char* type, int32_t size, uint32_t flags, uint32_t aligned) {
        return Nodes{{0, type, name, size, 1, flags, aligned}};
    };
    // The components are at level 1, so this fits only a value that is itself at level 0. Deeper
    // ones, as in "bounds" and "points", are written out.
    auto floats = [](std::initializer_list<const char*> names, uint32_t flags) {
        Nodes out;
        for (const char* name : names)
            out.push_back({1, "float", name, 4, 1, flags, 0});
        return out;
    };
    // Covers vectors whose element is a single node. The vector and its "Array" take separate
    // alignment because they differ: for bools the "Array" is A and the vector A | C, for other
    // short elements the vector alone is A.
    auto vectorOf = [](const char* name, int32_t dataSize, const char* dataType, uint32_t flags, uint32_t vectorAligned, uint32_t arrayAligned) {
        return Nodes{{0, "vector", name, -1, 1, flags, vectorAligned},
                     {1, "Array", "Array", -1, 1, flags, arrayAligned},
                     {2, "int", "size", 4, 1, flags, 0},
                     {2, dataType, "data", dataSize, 1, flags, 0}};
    };
    // The parent's 64 bytes are the sixteen floats added below, 16 * 4.
    Nodes matrix = {{0, "Matrix4x4f", "matrix", 64, 1, F, 0}};
    for (const char* name : {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"})
        matrix.push_back({1, "float", name, 4, 1, F, 0});
    // The inside of an object reference held directly by a field: 4 + 8 bytes make the parent's
    // 12. Like a string's inner nodes, these add bit 1 to the parent's flags.
    const Nodes reference = {{1, "int", "m_FileID", 4, 1, F | 1, 0}, {1, "SInt64", "m_PathID", 8, 1, F | 1, 0}};

    // Fields are looked up by name, so the order here is free and says nothing about the order in
    // the class. A field added to TreeProbe is not checked until it gets a case. Two cases share
    // the type name "ColorRGBA" and differ in layout: `tint` is version 1 with four floats (16
    // bytes), `tint32` is version 2 with one unsigned int (4 bytes).
    const struct
    {
        const char* field;
        Nodes nodes;
    } cases[] = {
        {"flag", primitive("flag", "UInt8", 1, 0x900, A)},
        {"letter", primitive("letter", "UInt16", 2, 0x2000800, A)},
        {"byteMode", primitive("byteMode", "UInt8", 1, F, A)},
        {"intMode", primitive("intMode", "int", 4, F, 0)},
        {"tiny", primitive("tiny", "SInt8", 1, F, A)},
        {"octet", primitive("octet", "UInt8", 1, F, A)},
        {"small", primitive("small", "SInt16", 2, F, A)},
        {"word", primitive("word", "UInt16", 2, F, A)},
        {"unsignedValue", primitive("unsignedValue", "unsigned int", 4, F, 0)},
        {"big", primitive("big", "SInt64", 8, F, 0)},
        {"bigUnsigned", primitive("bigUnsigned", "UInt64", 8, F, 0)},
        {"real", primitive("real", "float", 4, F, 0)},
        {"precise", primitive("precise", "double", 8, F, 0)},
        {"text", Concat({{{0, "string", "text", -1, 1, F, C}}, StringBody(0, F)})},
        {"planar", Concat({{{0, "Vector2f", "planar", 8, 1, F | V, 0}}, floats({"x", "y"}, F | V)})},
        {"position", Concat({{{0, "Vector3f", "position", 12, 1, F | V, 0}}, floats({"x", "y", "z"}, F | V)})},
        {"spatial", Concat({{{0, "Vector4f", "spatial", 16, 1, F | V, 0}}, floats({"x", "y", "z", "w"}, F | V)})},
        {"rotation", Concat({{{0, "Quaternionf", "rotation", 16, 1, F | V, 0}}, floats({"x", "y", "z", "w"}, F | V)})},
        {"area", Concat({{{0, "Rectf", "area", 16, 2, F, 0}}, floats({"x", "y", "width", "height"}, F)})},
        {"matrix", matrix},
        {"bounds", {{0, "AABB", "bounds", 24, 1, F, 0},
                    {1, "Vector3f", "m_Center", 12, 1, F | V, 0},
                    {2, "float", "x", 4, 1, F | V, 0},
                    {2, "float", "y", 4, 1, F | V, 0},
                    {2, "float", "z", 4, 1, F | V, 0},
                    {1, "Vector3f", "m_Extent", 12, 1, F | V, 0},
                    {2, "float", "x", 4, 1, F | V, 0},
                    {2, "float", "y", 4, 1, F | V, 0},
                    {2, "float", "z", 4, 1, F | V, 0}}},
        {"tint", Concat({{{0, "ColorRGBA", "tint", 16, 1, F | V, 0}}, floats({"r", "g", "b", "a"}, F | V | 1)})},
        {"tint32", {{0, "ColorRGBA", "tint32", 4, 2, F, 0}, {1, "unsigned int", "rgba", 4, 1, F | 1, 0}}},
        {"mask", {{0, "BitField", "mask", 4, 2, F, 0}, {1, "unsigned int", "m_Bits", 4, 1, F | 0x400000, 0}}},
        {"target", Concat({{{0, "PPtr<$Transform>", "target", 12, 1, F, 0}}, reference})},
        // Bytes align inside the vector and after it, other short values after it only.
        {"flags", vectorOf("flags", 1, "UInt8", 0x900, A | C, A)},
        {"tinies", vectorOf("tinies", 1, "SInt8", F, A, 0)},
        {"letters", vectorOf("letters", 2, "UInt16", 0x2000800, A, 0)},
        {"ints", vectorOf("ints", 4, "int", F, 0, 0)},
        {"list", vectorOf("list", 4, "int", F, 0, 0)},
        // Only the element string's own "Array" is aligned; its parents carry the mark of it.
        {"names", Concat({{{0, "vector", "names", -1, 1, F, C},
                           {1, "Array", "Array", -1, 1, F, C},
                           {2, "int", "size", 4, 1, F, 0},
                           {2, "string", "data", -1, 1, F, C}},
                          StringBody(2, F)})},
        // An element's own flags are added as in a single value.
        {"points", {{0, "vector", "points", -1, 1, F, 0},
                    {1, "Array", "Array", -1, 1, F, 0},
                    {2, "int", "size", 4, 1, F, 0},
                    {2, "Vector3f", "data", 12, 1, F | V, 0},
                    {3, "float", "x", 4, 1, F | V, 0},
                    {3, "float", "y", 4, 1, F | V, 0},
                    {3, "float", "z", 4, 1, F | V, 0}}},
        {"targets", {{0, "vector", "targets", -1, 1, F, 0},
                     {1, "Array", "Array", -1, 1, F, 0},
                     {2, "int", "size", 4, 1, F, 0},
                     {2, "PPtr<$Transform>", "data", 12, 1, F, 0},
                     {3, "int", "m_FileID", 4, 1, F | 1, 0},
                     {3, "SInt64", "m_PathID", 8, 1, F | 1, 0}}},
        // A nested class: its fields' nodes inside a node typed with the class name.
        {"inner", {{0, "TreeInner", "inner", 5, 1, F, C}, {1, "int", "n", 4, 1, F, 0}, {1, "UInt8", "on", 1, 1, 0x900, A}}},
        {"pair", {{0, "Pair", "pair", 8, 1, F, 0}, {1, "int", "x", 4, 1, F, 0}, {1, "int", "y", 4, 1, F, 0}}},
        // Arrays of a nested class: typed with the class name, one "Generic Mono" element.
        {"items", Concat({{{0, "TreeItem", "items", -1, 1, F, C},
                           {1, "Array", "Array", -1, 1, F, C},
                           {2, "int", "size", 4, 1, F, 0},
                           {2, "Generic Mono", "data", -1, 1, F, C},
                           {3, "string", "name", -1, 1, F, C}},
                          StringBody(3, F),
                          {{3, "int", "count", 4, 1, F, 0}}})},
        {"pairs", {{0, "Pair", "pairs", -1, 1, F, 0},
                   {1, "Array", "Array", -1, 1, F, 0},
                   {2, "int", "size", 4, 1, F, 0},
                   {2, "Generic Mono", "data", 8, 1, F, 0},
                   {3, "int", "x", 4, 1, F, 0},
                   {3, "int", "y", 4, 1, F, 0}}},
    };
    KovraObject* probe = NewConstructed(TestClass("TreeProbe"));
    const TypeTree tree = TreeOfFields(TestClass("TreeProbe"), probe);
    // All cases read the one tree made above, so generating it once is enough.
    for (const auto& c : cases)
        ExpectSubtree(tree, tree.FindChild(0, c.field), c.nodes, c.field);
    // Compared whole rather than masked: no other flag of a field may reach the root.
    EXPECT_EQ(tree[0].metaFlags, C);  // the bools' alignment shows on the root
    EXPECT_TRUE(LoggedErrors().empty());
}

// Compares only the direct children, by name and type, in order. Nodes further down, such as the
// keys inside m_Curve, are left unchecked.
TEST_F(ScriptTypeTrees, CurvesAndGradientsDeclareTheEngineValue)
{
    const TypeTree tree = TreeOfFields(TestClass("TreeProbe"), nullptr);
    struct Child
    {
        const char* name;
        const char* type;
    };
    auto expectChildren = [&](const char* field, const char* type, const std::vector<Child>& children) {
        const int node = tree.FindChild(0, field);
        ASSERT_GE(node, 0) << field;
        EXPECT_EQ(tree[node].type, type);
        EXPECT_EQ(tree[node].metaFlags & ~kAlignedBits, 0x800u) << field;
        // Joined as "name:type", one comparison covers count, order and types, and a failure
        // prints both lists in full.
        std::vector<std::string> got, want;
        // FirstChild and NextSibling give -1 when there is no further node, so a node without
        // children yields an empty list.
        for (int c = tree.FirstChild(node); c != -1; c = tree.NextSibling(c))
            got.push_back(tree[c].name + ":" + tree[c].type);
        for (const Child& child : children)
            want.push_back(std::string(child.name) + ":" + child.type);
        EXPECT_EQ(got, want) << field;
    };
    expectChildren("curve", "AnimationCurve",
                   {{"m_Curve", "vector"}, {"m_PreInfinity", "int"}, {"m_PostInfinity", "int"}, {"m_RotationOrder", "int"}});
    // The order is in groups, not key by key: eight colours, eight colour times, eight alpha
    // times, then the two counts, 26 children in all.
    std::vector<Child> gradient;
    const char* const keys[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    const char* const ctimes[] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
    const char* const atimes[] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};
    for (const char* key : keys)
        gradient.push_back({key, "ColorRGBA"});
    for (const char* time : ctimes)
        gradient.push_back({time, "UInt16"});
    for (const char* time : atimes)
        gradient.push_back({time, "UInt16"});
    gradient.push_back({"m_NumColorKeys", "UInt8"});
    gradient.push_back({"m_NumAlphaKeys", "UInt8"});
    expectChildren("gradient", "GradientNEW", gradient);
    const int counts = tree.FindChild(tree.FindChild(0, "gradient"), "m_NumAlphaKeys");
    // Only the last child is checked for alignment. Up to there the gradient takes 8 * 4 + 16 * 2
    // + 2 = 66 bytes, so what follows needs padding.
    EXPECT_EQ(tree[counts].metaFlags & kAlignedBits, A);  // the gradient ends aligned
    // Four bytes mean the packed colour. The type name cannot show this, because the 16-byte float
    // colour is called "ColorRGBA" as well.
    EXPECT_EQ(tree[tree.FindChild(tree.FindChild(0, "gradient"), "key0")].byteSize, 4);
}

// ---- engine records -----------------------------------------------------------------------------------
// A GUI module whose style class is the tests' wrapper of the native style.
class StyleModule : public IIMGUI
{
public:
    // Not owned, and null until the test sets it, which must happen before any tree with a style
    // is generated.
    KovraClass* styleClass = nullptr;
    int32_t GetGUITargetDisplayMask(KovraClass*) override { return 0; }
    void AddGUIBehaviour(void*) override {}
    bool CallBehaviourOnGUI(int, BehaviourGUIState*, bool, int, const KovraMethodInfo*, void*, int32_t) override { return false; }
    // The one answer the test depends on; the other overrides do nothing and return zero or false.
    KovraClass* GetGUIStyleClass() override { return styleClass; }
};

// The nodes of a RectOffset at `level` (its four ints below it).
Nodes RectOffsetNodes(int level, const char* name, uint32_t flags)
{
    // `level` is the RectOffset's own: 0 for a plain field, 1 inside a style, 2 as the element of
    // a vector. Its 16 bytes are the four ints.
    Nodes out = {{level, "RectOffset", name, 16, 1, flags, 0}};
    for (const char* side : {"m_Left", "m_Right", "m_Top", "m_Bottom"})
        out.push_back({level + 1, "int", side, 4, 1, flags, 0});
    return out;
}

TEST_F(ScriptTypeTrees, OffsetsAndStylesDeclareTheirStoredLayout)
{
    StyleModule gui;
    gui.styleClass = TestClass("TestStyle");
    // The module is a local object registered by pointer, so it has to be unregistered before the
    // test returns. That is done as soon as both trees exist, ahead of the first ASSERT that could
    // leave the test early.
    SetIIMGUI(&gui);
    const uint32_t F = 0x800;
    const uint32_t V = 0x200000;
    // Cast to the generated layout so that the `style` field can be read directly at the end of
    // the test.
    auto* holder = reinterpret_cast<ScriptTests_StyleHolder*>(NewConstructed(TestClass("StyleHolder")));
    const TypeTree styles = TreeOfFields(TestClass("StyleHolder"), reinterpret_cast<KovraObject*>(holder));
    const TypeTree offsets = TreeOfFields(TestClass("OffsetHolder"), nullptr);
    SetIIMGUI(nullptr);

    ExpectSubtree(offsets, offsets.FindChild(0, "offset"), RectOffsetNodes(0, "offset", F), "offset");
    ExpectSubtree(offsets, offsets.FindChild(0, "offsets"),
                  Concat({{{0, "vector", "offsets", -1, 1, F, 0}, {1, "Array", "Array", -1, 1, F, 0}, {2, "int", "size", 4, 1, F, 0}},
                          RectOffsetNodes(2, "data", F)}),
                  "offsets");

    // The style: 26 children in stored order; states are a background reference and a float colour.
    Nodes style = Concat({{{0, "GUIStyle", "style", -1, 1, F, C}, {1, "string", "m_Name", -1, 1, F, A | C}}, StringBody(1, F)});
    // Each state adds nine nodes, and its 28 bytes are the 12 of the reference and the 16 of the
    // float colour.
    for (const char* state : {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"})
        style = Concat({style,
                        {{1, "GUIStyleState", state, 28, 1, F, 0},
                         {2, "PPtr<Texture2D>", "m_Background", 12, 1, F, 0},
                         {3, "int", "m_FileID", 4, 1, F | 1, 0},
                         {3, "SInt64", "m_PathID", 8, 1, F | 1, 0},
                         {2, "ColorRGBA", "m_TextColor", 16, 1, F | V, 0},
                         {3, "float", "r", 4, 1, F | V | 1, 0},
                         {3, "float", "g", 4, 1, F | V | 1, 0},
                         {3, "float", "b", 4, 1, F | V | 1, 0},
                         {3, "float", "a", 4, 1, F | V | 1, 0}}});
    for (const char* offset : {"m_Border", "m_Margin", "m_Padding", "m_Overflow"})
        style = Concat({style, RectOffsetNodes(1, offset, F)});
    // The bools come in pairs and only the second of a pair is aligned, so the two bytes are
    // padded once, together. These are typed "bool", whereas a script's own bool field is recorded
    // as "UInt8".
    style = Concat({style,
                    {{1, "PPtr<Font>", "m_Font", 12, 1, F, 0},
                     {2, "int", "m_FileID", 4, 1, F | 1, 0},
                     {2, "SInt64", "m_PathID", 8, 1, F | 1, 0},
                     {1, "int", "m_FontSize", 4, 1, F, 0},
                     {1, "int", "m_FontStyle", 4, 1, F, 0},
                     {1, "int", "m_Alignment", 4, 1, F, 0},
                     {1, "bool", "m_WordWrap", 1, 1, F, 0},
                     {1, "bool", "m_RichText", 1, 1, F, A},
                     {1, "int", "m_TextClipping", 4, 1, F, 0},
                     {1, "int", "m_ImagePosition", 4, 1, F, 0},
                     {1, "Vector2f", "m_ContentOffset", 8, 1, F | V, 0},
                     {2, "float", "x", 4, 1, F | V, 0},
                     {2, "float", "y", 4, 1, F | V, 0},
                     {1, "float", "m_FixedWidth", 4, 1, F, 0},
                     {1, "float", "m_FixedHeight", 4, 1, F, 0},
                     {1, "bool", "m_StretchWidth", 1, 1, F, 0},
                     {1, "bool", "m_StretchHeight", 1, 1, F, A}}});
    ExpectSubtree(styles, styles.FindChild(0, "style"), style, "style");
    // A count made apart from the table: the name, 8 states, 4 offsets and the 13 entries from
    // m_Font on make 26.
    int children = 0;
    for (int c = styles.FirstChild(styles.FindChild(0, "style")); c != -1; c = styles.NextSibling(c))
        ++children;
    EXPECT_EQ(children, 26);
    // An array of styles: the same style under "data"; references nowhere but in the style.
    const int array = styles.FindChild(0, "styles");
    ASSERT_GE(array, 0);
    EXPECT_EQ(styles[array].type, "vector");
    const int data = styles.FindChild(styles.FindChild(array, "Array"), "data");
    ASSERT_GE(data, 0);
    EXPECT_EQ(styles[data].type, "GUIStyle");
    // Counts from "data" to the end of the whole tree, which equals one style only because
    // `styles` is the last field of StyleHolder. A field added after it would break this line.
    EXPECT_EQ(styles.NodeCount() - data, static_cast<int>(style.size()));

    // Describing a style reads nothing into it: no after-read call, the field stays null.
    using namespace kovra::vm::translated;
    // The counter is a static field of the class, so it would catch the call on any TestStyle,
    // including a temporary one.
    EXPECT_EQ(StaticFields<ScriptTests_TestStyle_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_TestStyle))->afterDeserializeCalls, 0);
    // This differs from an ordinary nested class, where a null field is filled with a new object
    // even while a tree is generated.
    EXPECT_EQ(holder->style, nullptr);
    EXPECT_TRUE(LoggedErrors().empty());
}

// ---- instances ---------------------------------------------------------------------------------------
TEST_F(ScriptTypeTrees, WithoutAnInstanceTheNodesAreTheSameAndNoOffsetIsNoted)
{
    KovraObject* probe = NewConstructed(TestClass("TreeProbe"));
    const TypeTree with = TreeOfFields(TestClass("TreeProbe"), probe);
    const TypeTree without = TreeOfFields(TestClass("TreeProbe"), nullptr);
    // Fatal, because the loop uses one index for both trees.
    ASSERT_EQ(with.NodeCount(), without.NodeCount());
    for (int i = 0; i < with.NodeCount(); ++i)
    {
        const TypeTreeNode& a = with[i];
        const TypeTreeNode& b = without[i];
        EXPECT_TRUE(a.level == b.level && a.type == b.type && a.name == b.name && a.byteSize == b.byteSize && a.version == b.version &&
                    a.metaFlags == b.metaFlags && a.isArray == b.isArray && a.index == b.index)
            << i << " " << a.name;
        // Offsets() runs parallel to the nodes. Without an object there is no memory to point
        // into, so every entry, the root's included, must be empty.
        EXPECT_EQ(without.Offsets()[i], kNoFieldOffset) << i << " " << b.name;
    }
    // With the instance, fields note their place in it (second range); strings and containers
    // are not the engine's and note none.
    auto offsetOf = [&](const char* field) { return with.Offsets()[with.FindChild(0, field)]; };
    ScriptingClass* klass = TestClass("TreeProbe");
    // The expected value is the runtime's own offset of the field with the second-range bit set on
    // top. A nested class such as `pair` and a reference such as `target` follow the same rule as
    // a plain number.
    for (const char* field : {"flag", "intMode", "position", "pair", "target"})
        EXPECT_EQ(offsetOf(field), uint32_t(ScriptingFieldGetOffset(ScriptingClassGetFieldByName(klass, field))) | kSecondRangeOffsetBit) << field;
    const int area = with.FindChild(0, "area");
    // A component notes its own place, not its parent's: "height" comes after x, y and width, so
    // it is 3 * 4 = 12 bytes past the start of `area`.
    EXPECT_EQ(with.Offsets()[with.FindChild(area, "height")],
              (uint32_t(ScriptingFieldGetOffset(ScriptingClassGetFieldByName(klass, "area"))) + 12) | kSecondRangeOffsetBit);
    for (const char* field : {"text", "ints", "items"})
        EXPECT_EQ(offsetOf(field), kNoFieldOffset) << field;
}

TEST_F(ScriptTypeTrees, GeneratingStoresNothingAndCallsNoCallback)
{
    auto* probe = reinterpret_cast<ScriptTests_CallbackProbe*>(NewConstructed(TestClass("CallbackProbe")));
    // A known value that OnBeforeSerialize would change, which makes a call to it visible below.
    probe->value = 1;
    // The tree is thrown away; only what generating does to the object matters here.
    TreeOfFields(TestClass("CallbackProbe"), reinterpret_cast<KovraObject*>(probe));
    EXPECT_EQ(probe->value, 1);  // OnBeforeSerialize did not run
    EXPECT_EQ(probe->order, 0);  // nor OnAfterDeserialize
    // A null nested object is made, as in every stream; null arrays stay null.
    EXPECT_NE(probe->inner, nullptr);
    auto* arrays = reinterpret_cast<ScriptTests_ArrayProbe*>(NewConstructed(TestClass("ArrayProbe")));
    // The constructor leaves these fields null, and describing them must not allocate empty arrays
    // or lists.
    TreeOfFields(TestClass("ArrayProbe"), reinterpret_cast<KovraObject*>(arrays));
    EXPECT_EQ(arrays->ints, nullptr);
    EXPECT_EQ(arrays->triples, nullptr);
    EXPECT_EQ(arrays->list, nullptr);
}

// ---- a behaviour's whole tree ---------------------------------------------------------------------
TEST_F(ScriptTypeTrees, TheFieldProbeBehaviourTree)
{
    MonoScript* script = MonoScript::CreateForClass(TestClass("FieldProbe"));
    // Registered before the component is added, so that the class already has its script when the
    // behaviour is made.
    manager->AddScript(*script);
    Palvo::GameObject* go = MakeGameObject("Props");
    std::string error;
    auto* behaviour = static_cast<MonoBehaviour*>(AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, TestClass("FieldProbe"), &error));
    // Fatal, because the behaviour is dereferenced below. `error` carries the reason given by
    // AddComponentWithScriptClass.
    ASSERT_NE(behaviour, nullptr) << error;

    const uint32_t F = 0x800;
    // Levels start at 1 here, so the same table can follow either the full behaviour head or a
    // bare root. The string `name` inside `inner` is at level 2 and its body therefore at 3 and 4;
    // being of variable size, it also makes `inner` -1.
    const Nodes fields = Concat({{{1, "int", "count", 4, 1, F, 0}, {1, "float", "speed", 4, 1, F, 0}, {1, "string", "label", -1, 1, F, C}},
                                 StringBody(1, F),
                                 {{1, "int", "mode", 4, 1, F, 0},
                                  {1, "vector", "list", -1, 1, F, 0},
                                  {2, "Array", "Array", -1, 1, F, 0},
                                  {3, "int", "size", 4, 1, F, 0},
                                  {3, "int", "data", 4, 1, F, 0},
                                  {1, "ProbeInner", "inner", -1, 1, F, C},
                                  {2, "int", "n", 4, 1, F, 0},
                                  {2, "string", "name", -1, 1, F, C}},
                                 StringBody(2, F),
                                 {{1, "PPtr<$Transform>", "target", 12, 1, F, 0},
                                  {2, "int", "m_FileID", 4, 1, F | 1, 0},
                                  {2, "SInt64", "m_PathID", 8, 1, F | 1, 0},
                                  {1, "vector", "values", -1, 1, F, 0},
                                  {2, "Array", "Array", -1, 1, F, 0},
                                  {3, "int", "size", 4, 1, F, 0},
                                  {3, "float", "data", 4, 1, F, 0}}});
    // The engine's own fields lack the 0x800 of script fields. The bit 1 that a reference's inner
    // nodes add shows under m_Script, where 0 becomes 1, but not under m_GameObject, whose 0x10041
    // already contains it. m_Name is aligned itself as well as inside (A | C), while a script's
    // string carries C alone.
    const Nodes behaviourHead = Concat({{{0, "MonoBehaviour", "Base", -1, 1, 0, C},
                                         {1, "PPtr<GameObject>", "m_GameObject", 12, 1, 0x10041, 0},
                                         {2, "int", "m_FileID", 4, 1, 0x10041, 0},
                                         {2, "SInt64", "m_PathID", 8, 1, 0x10041, 0},
                                         {1, "UInt8", "m_Enabled", 1, 1, 0x101, A},
                                         {1, "PPtr<MonoScript>", "m_Script", 12, 1, 0, 0},
                                         {2, "int", "m_FileID", 4, 1, 1, 0},
                                         {2, "SInt64", "m_PathID", 8, 1, 1, 0},
                                         {1, "string", "m_Name", -1, 1, 0, A | C}},
                                        StringBody(1, 0)});
    TypeTree tree;
    GenerateTypeTree(*behaviour, tree, 0);
    // Starting at node 0 takes in the whole tree, so an extra node at any place, even after the
    // last field, fails the count.
    ExpectSubtree(tree, 0, Concat({behaviourHead, fields}), "FieldProbe");
    const int count = tree.FindChild(0, "count");
    // A field of a live behaviour notes its offset by the same rule as one reached through
    // TreeOfFields.
    EXPECT_EQ(tree.Offsets()[count], uint32_t(ScriptingFieldGetOffset(ScriptingClassGetFieldByName(TestClass("FieldProbe"), "count"))) |
                                         kSecondRangeOffsetBit);

    // The class alone, through its script's cached list, gives the same field nodes.
    const TypeTree alone = TreeOfFields(TestClass("FieldProbe"), nullptr, behaviour->GetScriptCache());
    // Only the root precedes the fields here, because TreeOfFields does not write the engine's
    // part of a behaviour. The root's C comes from the strings among the fields.
    ExpectSubtree(alone, 0, Concat({{{0, "MonoBehaviour", "Base", -1, 1, 0, C}}, fields}), "FieldProbe without an instance");
    EXPECT_TRUE(LoggedErrors().empty());
}
}  // namespace
