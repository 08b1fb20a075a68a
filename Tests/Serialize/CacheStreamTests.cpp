#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
Bytes Sequence(size_t n)
{
    Bytes b(n);
    std::iota(b.begin(), b.end(), uint8_t(0));
    return b;
}

// Counts how often the writer's sink hands out a block.
class CountingSink : public MemoryCacheWriter
{
public:
    CountingSink(Bytes& buffer, size_t blockSize) : MemoryCacheWriter(buffer, blockSize) {}
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override
    {
        locked.push_back(block);
        MemoryCacheWriter::LockCacheBlock(block, begin, end);
    }
    std::vector<int32_t> locked;
};
}

TEST(CacheStreamReader, ReadsAcrossBlockBoundariesAndAtPositions)
{
    const Bytes data = Sequence(32);
    MemoryCacheReader source(data.data(), data.size(), 8);
    CacheStreamReader reader;
    reader.InitRead(source, 0, data.size());

    // 8 bytes starting 3 before a block end: 3 from block 0, 5 from block 1.
    reader.SetPosition(5);
    uint8_t got[8];
    reader.Read(got, 8);
    EXPECT_EQ(Bytes(got, got + 8), Bytes({5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(reader.GetPosition(), 13u);

    // An int that straddles two blocks, then one inside a block, by absolute position.
    int32_t straddling = 0, inside = 0;
    reader.ReadInt32At(straddling, 22);
    EXPECT_EQ(straddling, 0x19181716);
    EXPECT_EQ(reader.GetPosition(), 26u);
    reader.ReadInt32At(inside, 0);
    EXPECT_EQ(inside, 0x03020100);
    EXPECT_EQ(reader.GetPosition(), 4u);

    // 64-bit reads: across a block boundary, and byte-reversed.
    uint64_t across = 0;
    reader.Read64At(&across, 4);
    uint64_t expected;
    std::memcpy(&expected, data.data() + 4, 8);
    EXPECT_EQ(across, expected);
    const Bytes ordered = {1, 2, 3, 4, 5, 6, 7, 8};
    MemoryCacheReader orderedSource(ordered.data(), ordered.size(), 8);
    CacheStreamReader swapped;
    swapped.InitRead(orderedSource, 0, ordered.size());
    uint64_t value = 0;
    swapped.ReadSwapped64(&value);
    EXPECT_EQ(value, 0x0102030405060708ull);
}

TEST(CacheStreamReader, ReadsPastTheRangeYieldZerosAndLogOnce)
{
    CapturedLog log;
    const Bytes data = Sequence(12);
    MemoryCacheReader source(data.data(), data.size(), 8);
    CacheStreamReader reader;
    reader.InitRead(source, 0, 10);
    reader.SetPosition(8);
    uint32_t v = 0xFFFFFFFF;
    reader.Read(&v, 4);  // 8..11 passes the range end at 10
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(reader.HasFailed());
    ASSERT_EQ(SerializeErrors().size(), 1u);
    EXPECT_EQ(SerializeErrors()[0], "The file 'MemoryStream' is corrupted! Remove it and launch palvo again!\n[Position out of bounds!]");

    // Every later read gives zeros, even inside the current block, with no further message.
    uint8_t b = 0xFF;
    reader.SetPosition(1);
    reader.ReadUInt8(b);
    EXPECT_EQ(b, 0);
    int32_t at = -1;
    reader.ReadInt32At(at, 0);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(SerializeErrors().size(), 1u);
}

TEST(CacheStreamReader, AlignSkipAndDirectReads)
{
    const Bytes data = Sequence(100);
    MemoryCacheReader source(data.data(), data.size(), 16);
    CacheStreamReader reader;
    reader.InitRead(source, 0, data.size());
    for (auto [from, to] : {std::pair<size_t, size_t>{5, 8}, {8, 8}, {15, 16}})
    {
        reader.SetPosition(from);
        reader.Align();
        EXPECT_EQ(reader.GetPosition(), to) << from;
    }
    reader.SetPosition(3);
    reader.Skip(30);
    EXPECT_EQ(reader.GetPosition(), 33u);

    // A long read: head through the cache, whole blocks directly, tail through the cache.
    Bytes got(70);
    reader.SetPosition(5);
    reader.ReadDirect(got.data(), got.size());
    EXPECT_EQ(got, Bytes(data.begin() + 5, data.begin() + 75));
    EXPECT_EQ(reader.GetPosition(), 75u);
}

TEST(CacheStreamReader, ReadsFromArraysOfBlocks)
{
    Bytes a = {0, 1, 2, 3}, b = {4, 5, 6, 7}, c = {8, 9};
    uint8_t* blocks[] = {a.data(), b.data(), c.data()};
    MemoryCacherReadBlocks source(blocks, 10, 4);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    source.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(end - begin, 2);  // the last block ends at the data's end

    CacheStreamReader reader;
    reader.InitRead(source, 0, 10);
    Bytes got(9);
    reader.SetPosition(1);
    reader.ReadDirect(got.data(), got.size());
    EXPECT_EQ(got, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(source.GetPathName(), "none");
}

TEST(CacheStreamWriter, WritesAcrossBlocksAndAligns)
{
    Bytes out;
    CountingSink sink(out, 8);
    CacheStreamWriter writer;
    writer.InitWrite(sink);
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    writer.Write(six, 6);
    writer.Align();  // two zero bytes
    EXPECT_EQ(writer.GetPosition(), 8u);
    // The value ending exactly at the block end went through the block-crossing write: the
    // writer already holds block 1.
    EXPECT_EQ(sink.locked, std::vector<int32_t>({0, 1}));
    const uint8_t eleven[11] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    writer.Write(eleven, 11);  // crosses into block 2
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(out, Bytes({1, 2, 3, 4, 5, 6, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

TEST(CacheStreamWriter, BlockMemoryWriterIsReadBackThroughItsBlocks)
{
    BlockMemoryCacheWriter sink(kMemSerialization);
    CacheStreamWriter writer;
    writer.InitWrite(sink);
    Bytes data(600);
    std::iota(data.begin(), data.end(), uint8_t(7));
    writer.Write(data.data(), data.size());
    writer.CompleteWriting();
    ASSERT_EQ(sink.GetFileLength(), 600u);

    MemoryCacherReadBlocks source(sink.GetBlocks(), 600, BlockMemoryCacheWriter::kBlockSize);
    CacheStreamReader reader;
    reader.InitRead(source, 0, 600);
    Bytes back(600);
    reader.ReadDirect(back.data(), back.size());
    EXPECT_EQ(back, data);
}
