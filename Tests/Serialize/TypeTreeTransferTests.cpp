#include <gtest/gtest.h>

#include <cstddef>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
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
        transfer.SetVersion(3);
        transfer.Transfer(a, "a");
        transfer.Transfer(s, "s");
        transfer.Transfer(refs, "refs");
        transfer.Transfer(p, "p", 0x800);
        transfer.Transfer(hidden, "hidden", kMetaFlagDontNumber);
    }
};

struct Expected
{
    int level;
    const char* type;
    const char* name;
    int32_t byteSize;
    uint32_t metaFlags;
    int isArray;
    int32_t index;
};

void ExpectTree(const TypeTree& tree, const std::vector<Expected>& expected)
{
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
    TypeTreeTransfer transfer(kTransferUnnumberedMetaNodes, tree, &sample, sizeof(sample));
    transfer.BeginNode("Base", "Sample", nullptr, 0);
    sample.Transfer(transfer);
    transfer.EndNode();

    ExpectTree(tree, {
                         {0, "Sample", "Base", -1, 0x8000, 0, 0},
                         {1, "int", "a", 4, 0, 0, 1},
                         {1, "string", "s", -1, 0x8000, 0, 2},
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
    EXPECT_EQ(tree.Offsets()[10], kNoFieldOffset);
    EXPECT_EQ(tree.Offsets()[13], offsetof(Sample, p));
}

class ObjectTypeTreeTest : public ObjectModelTest
{
};

TEST_F(ObjectTypeTreeTest, AGameObjectDeclaresItsComponentsAndState)
{
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    TypeTree tree;
    GenerateTypeTree(*go, tree, 0);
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
                         {1, "string", "m_Name", -1, 0x8000, 0, 10},
                         {2, "Array", "Array", -1, 0x4001, 1, 11},
                         {3, "int", "size", 4, 1, 0, 12},
                         {3, "char", "data", 1, 1, 0, 13},
                         {1, "UInt16", "m_Tag", 2, 0, 0, 14},
                         {1, "bool", "m_IsActive", 1, 0, 0, 15},
                     });
    EXPECT_EQ(tree[0].version, 4);
}
