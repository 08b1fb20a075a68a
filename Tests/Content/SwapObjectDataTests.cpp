/*
 * Builds a type tree by hand and has `SwapObjectData` walk a byte buffer along it, reversing
 * numbers in place according to the size of their nodes. The expected bytes are written out in
 * full, so a wrong offset anywhere shows up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/TypeTree.h"
#include "Tools/ContentLib/SerializedFileWriter.h"

namespace
{
// Nodes are added parent first, and `level` alone gives the nesting, so the order of the calls is
// part of the tree.
void Add(TypeTree& tree, uint8_t level, const char* type, const char* name, int32_t byteSize, uint32_t metaFlags = 0, uint8_t isArray = 0)
{
    TypeTreeNode node;
    node.level = level;
    node.type = type;
    node.name = name;
    node.byteSize = byteSize;
    node.metaFlags = metaFlags;
    node.isArray = isArray;
    tree.AddNode(node);
}

TEST(SwapObjectData, NumbersAreReversedAColour32KeepsItsBytes)
{
    TypeTree tree;
    Add(tree, 0, "MonoBehaviour", "Base", -1);
    Add(tree, 1, "ColorRGBA", "tint", 4);
    Add(tree, 2, "unsigned int", "rgba", 4);
    // `small` fills bytes 4 and 5; the align flag skips 6 and 7, so `speed` starts at 8.
    Add(tree, 1, "SInt16", "small", 2, kMetaFlagAlignBytes);
    Add(tree, 1, "float", "speed", 4);
    Add(tree, 1, "vector", "values", -1);
    Add(tree, 2, "Array", "Array", -1, 0, 1);
    Add(tree, 3, "int", "size", 4);
    Add(tree, 3, "UInt16", "data", 2);
    // The array's count at byte 12 is 2 in the old byte order and has to be read that way; two
    // 2-byte elements follow at 16 and 18.
    std::vector<uint8_t> data = {0x11, 0x22, 0x33, 0x44, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,
                                 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00};
    ASSERT_TRUE(SwapObjectData(tree, data));
    EXPECT_EQ(data, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x02, 0x01, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02}));

    // Data that does not follow the tree is refused.
    std::vector<uint8_t> shortData = {0x11, 0x22, 0x33, 0x44, 0x01, 0x02};
    // The 6 bytes end right after `small`, before its padding and `speed`.
    EXPECT_FALSE(SwapObjectData(tree, shortData));
}
}  // namespace
