/*
 * Checks the type trees that TypeTreeTransfer builds when an object's Transfer method runs over
 * it, so the declaration comes from the same code that names the fields. Small records open and
 * close their root node by hand, while engine objects go through GenerateTypeTree. ExpectTree then
 * compares the nodes in declaration order with rows written out here, partly by helpers that add
 * the nodes of a string, a string vector or a hash. Those helpers leave the index at 0, so their
 * rows must pass through Numbered before the comparison.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
struct Sample
{
    static constexpr const char* kTransferTypeName = "Sample";
    int32_t a = 0;
    std::string s;
    std::vector<PPtr<Object>> refs;
    std::pair<int16_t, uint8_t> p;
    int32_t hidden = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Applies to the node that is open at the time, here the root: it gets version 3, while
        // the field "a" stays at 1.
        transfer.SetVersion(3);
        transfer.Transfer(a, "a");
        transfer.Transfer(s, "s");
        transfer.Transfer(refs, "refs");
        // The flag given for a field is passed down, so "first" and "second" carry 0x800 as well.
        transfer.Transfer(p, "p", 0x800);
        transfer.Transfer(hidden, "hidden", kMetaFlagDontNumber);
    }
};

struct Expected
{
    int level;
    const char* type;
    const char* name;
    // -1 where the size depends on the data, as for strings and arrays and for whatever contains
    // them.
    int32_t byteSize;
    uint32_t metaFlags;
    int isArray;
    // Place in the declaration order, or -1 for a node that is left unnumbered.
    int32_t index;
};

void ExpectTree(const TypeTree& tree, const std::vector<Expected>& expected)
{
    // Stops the loop from indexing past the shorter list. The assertion leaves only this helper,
    // so the calling test still runs its remaining lines.
    ASSERT_EQ(tree.NodeCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const TypeTreeNode& n = tree[static_cast<int>(i)];
        const Expected& e = expected[i];
        EXPECT_EQ(n.level, e.level) << i;
        EXPECT_EQ(n.type, e.type) << i;
        EXPECT_EQ(n.name, e.name) << i;
        EXPECT_EQ(n.byteSize, e.byteSize) << n.name;
        EXPECT_EQ(n.metaFlags, e.metaFlags) << n.name;
        EXPECT_EQ(n.isArray, e.isArray) << n.name;
        EXPECT_EQ(n.index, e.index) << n.name;
    }
}
}

TEST(TypeTreeTransfer, DeclaresFieldsWithSizesFlagsAndOffsets)
{
    Sample sample;
    TypeTree tree;
    // The object's address and size let the transfer tell fields inside the object from
    // temporaries, which is what the offset checks at the end depend on.
    TypeTreeTransfer transfer(kTransferUnnumberedMetaNodes, tree, &sample, sizeof(sample));
    // The root has to be open before the fields are transferred, so that they land at level 1 and
    // SetVersion has a node to act on.
    transfer.BeginNode("Base", "Sample", nullptr, 0);
    sample.Transfer(transfer);
    transfer.EndNode();

    // Sizes are those of the stored data, not of the C++ types: the pair takes 2 + 1 = 3 bytes
    // without padding, and a PPtr takes 4 + 8 = 12. The root's 0x8000 comes from the aligned
    // string inside it, whose own 0xC000 is 0x4000 and 0x8000 together.
    ExpectTree(tree, {
                         {0, "Sample", "Base", -1, 0x8000, 0, 0},
                         {1, "int", "a", 4, 0, 0, 1},
                         {1, "string", "s", -1, 0xC000, 0, 2},
                         {2, "Array", "Array", -1, 0x4001, 1, 3},
                         {3, "int", "size", 4, 0x1, 0, 4},
                         {3, "char", "data", 1, 0x1, 0, 5},
                         {1, "vector", "refs", -1, 0, 0, 6},
                         {2, "Array", "Array", -1, 0, 1, 7},
                         {3, "int", "size", 4, 0, 0, 8},
                         {3, "PPtr<Object>", "data", 12, 0, 0, 9},
                         {4, "int", "m_FileID", 4, 0x1, 0, 10},
                         {4, "SInt64", "m_PathID", 8, 0x1, 0, 11},
                         {1, "pair", "p", 3, 0x800, 0, 12},
                         {2, "SInt16", "first", 2, 0x800, 0, 13},
                         {2, "UInt8", "second", 1, 0x800, 0, 14},
                         {1, "int", "hidden", 4, 0x1000, 0, -1},
                     });
    EXPECT_EQ(tree[0].version, 3);
    EXPECT_EQ(tree[1].version, 1);
    // Offsets are recorded for fields inside the object, not for the temporary array element.
    EXPECT_EQ(tree.Offsets()[1], offsetof(Sample, a));
    EXPECT_EQ(tree.Offsets()[2], offsetof(Sample, s));
    // Node 10 is the "m_FileID" of an element of refs.
    EXPECT_EQ(tree.Offsets()[10], kNoFieldOffset);
    // Node 13 is "first", which lies at the very start of the pair and so shares the offset of p.
    EXPECT_EQ(tree.Offsets()[13], offsetof(Sample, p));
}

namespace
{
// The nodes of a string field at `level`: the string node aligned after (0x4000) with an aligned
// "Array" below it (0x8000), the "Array" node with its meta flag 1, "size" and "data".
void AddString(std::vector<Expected>& rows, int level, const char* name, uint32_t flags = 0)
{
    // The caller's flags are added to all four nodes, as a field's flags reach everything below
    // it.
    rows.push_back({level, "string", name, -1, flags | 0xC000, 0, 0});
    rows.push_back({level + 1, "Array", "Array", -1, flags | 0x4001, 1, 0});
    rows.push_back({level + 2, "int", "size", 4, flags | 1, 0, 0});
    rows.push_back({level + 2, "char", "data", 1, flags | 1, 0, 0});
}

// A vector of strings: each element aligned after, so the "Array" and the vector carry 0x8000.
void AddStringVector(std::vector<Expected>& rows, int level, const char* name, uint32_t flags = 0)
{
    rows.push_back({level, "vector", name, -1, flags | 0x8000, 0, 0});
    rows.push_back({level + 1, "Array", "Array", -1, flags | 0x8000, 1, 0});
    // "size" gets no 0x8000, because that bit marks the nodes that contain something aligned, and
    // a plain int contains nothing.
    rows.push_back({level + 2, "int", "size", 4, flags, 0, 0});
    AddString(rows, level + 2, "data", flags);
}

void AddHash(std::vector<Expected>& rows, int level, const char* name)
{
    // Rows keep only the pointers to their names, so the names must outlive this call, as string
    // literals do.
    static const char* const kBytes[16] = {"bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                           "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
    // The size is fixed at 16 because the bytes are declared as sixteen separate fields with no
    // "Array" node. One hash adds 17 rows.
    rows.push_back({level, "Hash128", name, 16, 0, 0, 0});
    for (const char* byte : kBytes)
        rows.push_back({level + 1, "UInt8", byte, 1, 0, 0, 0});
}

// Numbers every row in declaration order (these trees leave no node unnumbered).
std::vector<Expected> Numbered(std::vector<Expected> rows)
{
    // The argument is a copy, so the caller's rows keep their placeholder indices.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].index = static_cast<int32_t>(i);
    return rows;
}

struct Names
{
    static constexpr const char* kTransferTypeName = "Names";
    std::vector<std::string> names;
    // Follows the strings to show that their alignment flags do not spread to the next field.
    int32_t after = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(names, "names");
        transfer.Transfer(after, "after");
    }
};
}

TEST(TypeTreeTransfer, AVectorOfStringsAlignsAfterEachElement)
{
    Names record;
    TypeTree tree;
    TypeTreeTransfer transfer(0, tree, &record, sizeof(record));
    transfer.BeginNode("Base", "Names", nullptr, 0);
    record.Transfer(transfer);
    transfer.EndNode();
    std::vector<Expected> rows = {{0, "Names", "Base", -1, 0x8000, 0, 0}};
    // Adds seven rows, three for the vector and four for its string element, so "after" ends up
    // with index 8.
    AddStringVector(rows, 1, "names");
    rows.push_back({1, "int", "after", 4, 0, 0, 0});
    ExpectTree(tree, Numbered(rows));
}

class ObjectTypeTreeTest : public ObjectModelTest
{
};

TEST_F(ObjectTypeTreeTest, AGameObjectDeclaresItsComponentsAndState)
{
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    TypeTree tree;
    GenerateTypeTree(*go, tree, 0);
    // The link flag is given once for the field and shows up on all eight nodes of "m_Component".
    // The two members of the reference add their own 1 to it. The pair's 16 bytes are an int of 4
    // and a reference of 12.
    const uint32_t link = kTransferMetaFlagsGameObjectLink;
    ExpectTree(tree, {
                         {0, "GameObject", "Base", -1, 0x8000, 0, 0},
                         {1, "vector", "m_Component", -1, link, 0, 1},
                         {2, "Array", "Array", -1, link, 1, 2},
                         {3, "int", "size", 4, link, 0, 3},
                         {3, "pair", "data", 16, link, 0, 4},
                         {4, "int", "first", 4, link, 0, 5},
                         {4, "PPtr<Component>", "second", 12, link, 0, 6},
                         {5, "int", "m_FileID", 4, link | 1, 0, 7},
                         {5, "SInt64", "m_PathID", 8, link | 1, 0, 8},
                         {1, "unsigned int", "m_Layer", 4, 0, 0, 9},
                         {1, "string", "m_Name", -1, 0xC000, 0, 10},
                         {2, "Array", "Array", -1, 0x4001, 1, 11},
                         {3, "int", "size", 4, 1, 0, 12},
                         {3, "char", "data", 1, 1, 0, 13},
                         {1, "UInt16", "m_Tag", 2, 0, 0, 14},
                         {1, "bool", "m_IsActive", 1, 0, 0, 15},
                     });
    EXPECT_EQ(tree[0].version, 4);
}

TEST_F(ObjectTypeTreeTest, BuildSettingsAlignAfterEveryString)
{
    BuildSettings* settings = NewObjectWithInstanceID<BuildSettings>(kMemBaseObject);
    TypeTree tree;
    GenerateTypeTree(*settings, tree, 0);
    std::vector<Expected> rows = {{0, "BuildSettings", "Base", -1, 0x8000, 0, 0}};
    AddStringVector(rows, 1, "scenes");
    AddStringVector(rows, 1, "preloadedPlugins");
    rows.push_back({1, "bool", "enableDynamicBatching", 1, 0, 0, 0});
    rows.push_back({1, "bool", "isDebugBuild", 1, 0, 0, 0});
    rows.push_back({1, "bool", "usesOnMouseEvents", 1, 0, 0, 0});
    // Only the last of the four bools is aligned after. The earlier ones follow each other
    // directly, one byte each.
    rows.push_back({1, "bool", "hasClusterRendering", 1, 0x4000, 0, 0});
    AddString(rows, 1, "m_Version");
    AddString(rows, 1, "m_AuthToken");
    rows.push_back({1, "map", "runtimeClassHashes", -1, 0, 0, 0});
    rows.push_back({2, "Array", "Array", -1, 0, 1, 0});
    rows.push_back({3, "int", "size", 4, 0, 0, 0});
    // The pair has a fixed size, a 4-byte int and a 16-byte hash, although the map around it has
    // none. In the next map both halves are hashes, which gives 32.
    rows.push_back({3, "pair", "data", 20, 0, 0, 0});
    rows.push_back({4, "int", "first", 4, 0, 0, 0});
    AddHash(rows, 4, "second");
    rows.push_back({1, "map", "scriptHashes", -1, 0, 0, 0});
    rows.push_back({2, "Array", "Array", -1, 0, 1, 0});
    rows.push_back({3, "int", "size", 4, 0, 0, 0});
    rows.push_back({3, "pair", "data", 32, 0, 0, 0});
    AddHash(rows, 4, "first");
    AddHash(rows, 4, "second");
    rows.push_back({1, "vector", "m_GraphicsAPIs", -1, 0, 0, 0});
    rows.push_back({2, "Array", "Array", -1, 0, 1, 0});
    rows.push_back({3, "int", "size", 4, 0, 0, 0});
    rows.push_back({3, "int", "data", 4, 0, 0, 0});
    // Numbering runs through the whole tree: the two string vectors take 1 to 14, the bools 15 to
    // 18 and the two strings 19 to 26, so the first map starts at 27. The last node has index 90.
    ExpectTree(tree, Numbered(rows));
    EXPECT_EQ(tree[0].version, 2);
}
