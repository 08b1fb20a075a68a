#include <gtest/gtest.h>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/BaseClasses/StreamingInfo.h"
#include "Runtime/Utilities/StreamedResource.h"
#include "Tests/Serialize/SerializeTestSupport.h"

// Values that name data kept outside their object: a streamed resource (a byte range of a data
// file, 64-bit offset and size) and a streaming info (32-bit offset and size of a resource image).

namespace
{
StreamedResource Resource(const char* source, uint64_t offset, uint64_t size)
{
    StreamedResource r;
    r.m_Source = source;
    r.m_Offset = offset;
    r.m_Size = size;
    return r;
}

StreamingInfo Info(uint32_t offset, uint32_t size, const char* path)
{
    StreamingInfo info;
    info.offset = offset;
    info.size = size;
    info.path = path;
    return info;
}

template<class T>
void ExpectBothByteOrders(T value, const Bytes& little, const Bytes& big)
{
    EXPECT_EQ(WriteStreamed(value), little);
    T native{};
    ReadStreamed<StreamedReadTransfer>(little, native);
    EXPECT_EQ(native, value);
    T swapped{};
    ReadStreamed<StreamedReadSwappedTransfer>(big, swapped);
    EXPECT_EQ(swapped, value);
}

struct TreeRow
{
    int level;
    const char* type;
    const char* name;
    int32_t byteSize;
    uint32_t metaFlags;
};

template<class T>
void ExpectTypeTree(T& value, const char* rootType, const std::vector<TreeRow>& rows)
{
    TypeTree tree;
    TypeTreeTransfer transfer(0, tree, &value, sizeof(value));
    transfer.BeginNode("Base", rootType, nullptr, 0);
    value.Transfer(transfer);
    transfer.EndNode();
    ASSERT_EQ(tree.NodeCount(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const TypeTreeNode& n = tree[static_cast<int>(i)];
        EXPECT_EQ(n.level, rows[i].level) << i;
        EXPECT_EQ(n.type, rows[i].type) << i;
        EXPECT_EQ(n.name, rows[i].name) << i;
        EXPECT_EQ(n.byteSize, rows[i].byteSize) << i << " " << n.name;
        EXPECT_EQ(n.metaFlags, rows[i].metaFlags) << i << " " << n.name;
    }
}

class StoredValueTest : public ::testing::Test
{
protected:
    void SetUp() override { RunInitCallbacks(); }
    void TearDown() override { RunCleanupCallbacks(); }
    CapturedLog m_Log;
};
}

TEST(StreamedValues, StreamedResourceBytesInBothByteOrders)
{
    // "snd", one pad byte, then the 64-bit offset and size.
    ExpectBothByteOrders(Resource("snd", 0x0102030405060708ull, 0x10),
                         {3, 0, 0, 0, 's', 'n', 'd', 0, 8, 7, 6, 5, 4, 3, 2, 1, 0x10, 0, 0, 0, 0, 0, 0, 0},
                         {0, 0, 0, 3, 's', 'n', 'd', 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0x10});
    ExpectBothByteOrders(Resource("", 0, 0), Bytes(20, 0), Bytes(20, 0));
}

TEST(StreamedValues, StreamingInfoBytesInBothByteOrders)
{
    // 32-bit offset and size, the path's length and bytes, padding to 4.
    ExpectBothByteOrders(Info(0x10, 0x203, "a.resG"),
                         {0x10, 0, 0, 0, 3, 2, 0, 0, 6, 0, 0, 0, 'a', '.', 'r', 'e', 's', 'G', 0, 0},
                         {0, 0, 0, 0x10, 0, 0, 2, 3, 0, 0, 0, 6, 'a', '.', 'r', 'e', 's', 'G', 0, 0});
    ExpectBothByteOrders(Info(0, 0, ""), Bytes(12, 0), Bytes(12, 0));
}

TEST(StreamedValues, TypeTreesAlignAfterTheirStrings)
{
    StreamedResource resource;
    ExpectTypeTree(resource, "StreamedResource",
                   {
                       {0, "StreamedResource", "Base", -1, 0x8000},
                       {1, "string", "m_Source", -1, 0xC001},
                       {2, "Array", "Array", -1, 0x4001},
                       {3, "int", "size", 4, 0x1},
                       {3, "char", "data", 1, 0x1},
                       {1, "UInt64", "m_Offset", 8, 0x1},
                       {1, "UInt64", "m_Size", 8, 0x1},
                   });
    StreamingInfo info;
    ExpectTypeTree(info, "StreamingInfo",
                   {
                       {0, "StreamingInfo", "Base", -1, 0x8000},
                       {1, "unsigned int", "offset", 4, 0},
                       {1, "unsigned int", "size", 4, 0},
                       {1, "string", "path", -1, 0xC000},
                       {2, "Array", "Array", -1, 0x4001},
                       {3, "int", "size", 4, 0x1},
                       {3, "char", "data", 1, 0x1},
                   });
}

TEST(StreamedValues, StreamedResourcesCompareByPathOffsetAndSize)
{
    const std::string path = "Data/sharedassets0.streamed";
    const StreamedResource a = Resource(path.c_str(), 64, 128);
    struct Case
    {
        StreamedResource other;
        bool equal;
    };
    const Case cases[] = {
        {Resource(std::string(path).c_str(), 64, 128), true},   // a separate copy of the path
        {Resource(path.c_str(), 64, 129), false},
        {Resource(path.c_str(), 65, 128), false},
        {Resource("Data/sharedassets1.streamed", 64, 128), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(a == c.other, c.equal) << c.other.m_Source << " " << c.other.m_Offset << " " << c.other.m_Size;
        EXPECT_EQ(a != c.other, !c.equal);
    }
}

TEST_F(StoredValueTest, AStoredResourceWithoutItsSizeKeepsTheSize)
{
    // Stored little-endian: "m_Source" "ab" then "m_Offset" 5; no "m_Size".
    const TypeTree tree = MakeStoredTree({{0, "StreamedResource", "Base", -1, 0x8000},
                                          {1, "string", "m_Source", -1, 0xC001},
                                          {2, "Array", "Array", -1, 0x4001, true},
                                          {3, "int", "size", 4, 1},
                                          {3, "char", "data", 1, 1},
                                          {1, "UInt64", "m_Offset", 8, 1}});
    const Bytes bytes = {2, 0, 0, 0, 'a', 'b', 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
    StreamedResource read = Resource("old", 1, 77);
    ReadChecked(tree, bytes, read, 0, "StreamedResource");
    EXPECT_EQ(read, Resource("ab", 5, 77));
    EXPECT_TRUE(SerializeErrors().empty());
}

TEST_F(StoredValueTest, AStoredStreamingInfoIsReadInTheOtherByteOrder)
{
    // Big-endian: size first (stored out of order), then offset and path.
    const TypeTree tree = MakeStoredTree({{0, "StreamingInfo", "Base", -1, 0x8000},
                                          {1, "unsigned int", "size", 4},
                                          {1, "unsigned int", "offset", 4},
                                          {1, "string", "path", -1, 0xC000},
                                          {2, "Array", "Array", -1, 0x4001, true},
                                          {3, "int", "size", 4, 1},
                                          {3, "char", "data", 1, 1}});
    const Bytes bytes = {0, 0, 1, 0, 0, 0, 0, 0x20, 0, 0, 0, 3, 'x', '.', 'r', 0};
    StreamingInfo read;
    ReadChecked(tree, bytes, read, kTransferSwapBytes, "StreamingInfo");
    EXPECT_EQ(read, Info(0x20, 0x100, "x.r"));
    EXPECT_TRUE(SerializeErrors().empty());
}
