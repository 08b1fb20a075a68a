#include <chrono>
#include <thread>

#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Compression/Compression.h"
#include "Tests/Archive/ArchiveTestSupport.h"

TEST(ArchiveReader, StoredArchiveHeaderAndDirectory)
{
    for (const char* name : {"stored.palvo3d", "stored-end.palvo3d", "web6.palvo3d"})
    {
        ReaderHolder reader;
        ASSERT_EQ(reader.Open(FixturePath(name)), 0) << name;
        const ArchiveHeader& header = reader->GetHeader();
        const bool web = std::string(name) == "web6.palvo3d";
        const bool atEnd = std::string(name) == "stored-end.palvo3d";
        EXPECT_EQ(header.signature, "PalvoFS") << name;
        EXPECT_EQ(header.formatVersion, 6u);
        EXPECT_EQ(header.playerVersion, "5.x.x");
        EXPECT_EQ(header.engineVersion, "5.3.1f1");
        EXPECT_EQ(header.totalSize, web ? 511u : 509u);
        // 20 + 3 * 10 bytes of blocks; 4 + (21 + 5) + (21 + 8) + (21 + 3) + (21 + 9) bytes of nodes.
        EXPECT_EQ(header.compressedDirectorySize, 163u);
        EXPECT_EQ(header.uncompressedDirectorySize, 163u);
        EXPECT_EQ(header.flags, web ? 0x140u : atEnd ? 0xC0u : 0x40u);
        EXPECT_EQ(header.GetHeaderSize(), web ? 48u : 46u);
        EXPECT_EQ(reader->GetDataOffset(), web ? 48u + 163u : atEnd ? 46u : 46u + 163u);
        EXPECT_TRUE(reader->IsDirectoryComplete());
        EXPECT_FALSE(reader->HasCompressedStreamedBlocks());

        ASSERT_EQ(reader->GetBlocks().size(), 3u);
        for (const ArchiveBlockInfo& block : reader->GetBlocks())
        {
            EXPECT_EQ(block.uncompressedSize, 100u);
            EXPECT_EQ(block.compressedSize, 100u);
            EXPECT_EQ(block.flags, 0u);
        }
        EXPECT_EQ(reader->GetUncompressedTotal(), 300u);
        const ArchiveNodeList& nodes = reader->GetNodes();
        ASSERT_EQ(nodes.size(), 4u);
        struct Expected
        {
            uint64_t offset, size;
            uint32_t flags;
            const char* path;
        };
        const Expected expected[] = {{0, 50, 0, "a.bin"}, {50, 230, 4, "span.bin"}, {280, 0, 1, "dir"}, {280, 20, 0, "dir/c.txt"}};
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(nodes[i].offset, expected[i].offset);
            EXPECT_EQ(nodes[i].size, expected[i].size);
            EXPECT_EQ(nodes[i].flags, expected[i].flags);
            EXPECT_EQ(nodes[i].path, expected[i].path);
        }
        // A node that spans all three blocks.
        EXPECT_EQ(reader.Read(50, 230), PatternBytes(50, 230)) << name;
    }
}

TEST(ArchiveReader, EveryBlockKindReadsBack)
{
    struct Case
    {
        const char* name;
        uint64_t size;
        uint32_t kinds;   // bit per block kind present
    };
    const Case cases[] = {
        {"stored.palvo3d", 300, 1u << 0},
        {"lz4.palvo3d", 131072, 1u << 2},
        {"lz4-kind3.palvo3d", 65536, 1u << 3},
        {"lzma.palvo3d", 90000, 1u << 1},
        {"lzma-streamed.palvo3d", 301000, (1u << 1) | (1u << 0)},
    };
    for (const Case& c : cases)
    {
        ReaderHolder reader;
        ASSERT_EQ(reader.Open(FixturePath(c.name)), 0) << c.name;
        uint32_t kinds = 0;
        for (const ArchiveBlockInfo& block : reader->GetBlocks())
            kinds |= 1u << block.GetCompression();
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_EQ(reader.Read(0, c.size), PatternBytes(0, c.size)) << c.name;
        // Small reads walking across the blocks.
        for (uint64_t at = 0; at < c.size; at += c.size / 7 + 1)
            EXPECT_EQ(reader.Read(at, 33), PatternBytes(at, std::min<uint64_t>(33, c.size - at))) << c.name << " at " << at;
    }
}

TEST(ArchiveReader, ReadsAcrossBlocksAndAtTheEnd)
{
    ReaderHolder reader;
    ASSERT_EQ(reader.Open(FixturePath("stored.palvo3d")), 0);
    EXPECT_EQ(reader.Read(99, 102), PatternBytes(99, 102)) << "three blocks";
    EXPECT_EQ(reader.Read(250, 100), PatternBytes(250, 50)) << "short at the end of the data";
    bool ok = true;
    reader.Read(300, 1, &ok);
    EXPECT_FALSE(ok) << "at the total";
    reader.Read(1000, 1, &ok);
    EXPECT_FALSE(ok);
}

TEST(ArchiveReader, BlockThatDoesNotShrinkIsReadAsItIs)
{
    // The LZ4 archive's last block has kind 2 and equal sizes: its bytes are the stored ones.
    ReaderHolder reader;
    ASSERT_EQ(reader.Open(FixturePath("lz4.palvo3d")), 0);
    const ArchiveBlockInfo& last = reader->GetBlocks()[2];
    EXPECT_EQ(last.GetCompression(), 2u);
    EXPECT_EQ(last.compressedSize, last.uncompressedSize);
    const Bytes file = ReadFileBytes(FixturePath("lz4.palvo3d"));
    const uint64_t at = reader->GetDataOffset() + reader->GetCompressedStart(2);
    EXPECT_EQ(reader.Read(131072, 4096), Bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 4096)));
}

TEST(ArchiveReader, StreamedBlockIsDecodedInWindows)
{
    ReaderHolder reader;
    ASSERT_EQ(reader.Open(FixturePath("lzma-streamed.palvo3d")), 0);
    EXPECT_TRUE(reader->HasCompressedStreamedBlocks());
    EXPECT_EQ(reader->GetBlocks()[0].flags, 0x41);
    // The third window, reached by decoding forward from the start.
    EXPECT_EQ(reader.Read(270000, 100), PatternBytes(270000, 100));
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
    // Forward from the held window, into the stored block after it, short at the end of the data.
    EXPECT_EQ(reader.Read(270100, 40000), PatternBytes(270100, 30900));
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
    // Backwards needs a new entry that decodes from the block's start.
    EXPECT_EQ(reader.Read(10, 100), PatternBytes(10, 100));
    EXPECT_EQ(reader->GetCachedBlockCount(), 2u);
}

// Node files read through many LZ4 blocks, every byte right. Like any reader they keep each block
// they decoded from reuse for half a second after its last use: read again at once, nothing is
// decoded anew; once the entries have aged, another node reuses them instead of adding entries.
TEST(ArchiveReader, NodeFilesKeepBlocksForHalfASecond)
{
    constexpr uint32_t kBlock = 16 * 1024;
    constexpr uint64_t kSize = kBlock * 40 + 999;   // 41 blocks, the last one short
    TestFolder folder;
    const std::string path = folder / "many.palvo3d";
    const Bytes data = PatternBytes(0, kSize);
    {
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), true, false));
        ASSERT_TRUE(writer.BeginBlock(false, kCompressionLz4, 1, kBlock));
        ASSERT_TRUE(writer.AddData(data.data(), kSize));
        // "first" is blocks 0-19 exactly, "second" blocks 20-40.
        ASSERT_TRUE(writer.AddNode("first", 0, 0, kBlock * 20));
        ASSERT_TRUE(writer.AddNode("second", 0, kBlock * 20, kSize - kBlock * 20));
        ASSERT_TRUE(writer.Finish(nullptr));
    }
    ReaderHolder holder;
    ASSERT_EQ(holder.Open(path), 0);
    ArchiveStorageReader* reader = holder.reader;
    ArchiveFileSystem fs(folder.Path().c_str());
    ASSERT_TRUE(fs.AddReader(reader));
    auto readNode = [&](const char* name, uint64_t step) {
        Bytes all;
        FileEntry entry((folder / name).c_str());
        fs.AttachEntry(entry);
        EXPECT_TRUE(fs.Open(entry, kReadPermission, 0));
        Bytes chunk(step);
        uint64_t got = 0;
        while (fs.Read(entry, chunk.size(), chunk.data(), &got) && got > 0)
            all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        EXPECT_TRUE(fs.Close(entry));
        return all;
    };
    const Bytes firstHalf(data.begin(), data.begin() + kBlock * 20);
    const Bytes secondHalf(data.begin() + kBlock * 20, data.end());
    // Reads smaller than a block and larger than one, crossing block ends. The second read finds
    // every block of the first still decoded: one entry per block.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(readNode("first", 5000) == firstHalf);
    EXPECT_TRUE(readNode("first", kBlock * 2 + 77) == firstHalf);
    const auto firstDone = std::chrono::steady_clock::now();
    // Only when the reads took less than the half second is no entry old enough to be taken.
    if (firstDone - start < std::chrono::milliseconds(450))
    {
        EXPECT_EQ(reader->GetCachedBlockCount(), 20u);
    }

    // Once the twenty entries have aged, the other node's 21 blocks take them over and add one.
    std::this_thread::sleep_until(firstDone + std::chrono::milliseconds(600));
    EXPECT_TRUE(readNode("second", 5000) == secondHalf);
    EXPECT_LE(reader->GetCachedBlockCount(), 21u);
    EXPECT_TRUE(fs.RemoveReader(reader));
}

// A walk through many small LZ4 blocks reads their compressed bytes many blocks at a time. A
// damaged block among them still fails on its own, the blocks around it still read right, and two
// archives of the same layout walked in turn on one thread each give their own bytes, also after
// one of them has gone and another took its place.
TEST(ArchiveReader, WalkThroughSmallBlocks)
{
    constexpr uint32_t kBlock = 4096;
    constexpr uint64_t kSize = kBlock * 300 + 17;
    TestFolder folder;
    auto write = [&](const std::string& path, uint64_t start) {
        const Bytes data = PatternBytes(start, kSize);
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), true, false));
        ASSERT_TRUE(writer.BeginBlock(false, kCompressionLz4, 1, kBlock));
        ASSERT_TRUE(writer.AddData(data.data(), kSize));
        ASSERT_TRUE(writer.Finish(nullptr));
    };
    write(folder / "a.palvo3d", 0);
    write(folder / "b.palvo3d", 5);
    write(folder / "c.palvo3d", 11);
    // Block 150 of a copy of a: all 0xFF, a literal run longer than the block, which LZ4 refuses.
    Bytes damaged = ReadFileBytes(folder / "a.palvo3d");
    {
        ReaderHolder probe;
        ASSERT_EQ(probe.Open(folder / "a.palvo3d"), 0);
        ASSERT_EQ(probe->GetBlocks().size(), 301u);
        ASSERT_LT(probe->GetBlocks()[150].compressedSize, kBlock);
        const uint64_t at = probe->GetDataOffset() + probe->GetCompressedStart(150);
        std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(at), damaged.begin() + static_cast<std::ptrdiff_t>(at + probe->GetBlocks()[150].compressedSize), 0xFF);
    }
    WriteFileBytes(folder / "damaged.palvo3d", damaged);

    {
        ReaderHolder reader;
        ASSERT_EQ(reader.Open(folder / "damaged.palvo3d"), 0);
        for (uint64_t block = 0; block < 301; ++block)
        {
            bool ok = true;
            const uint64_t size = std::min<uint64_t>(kBlock, kSize - block * kBlock);
            const Bytes got = reader.Read(block * kBlock, size, &ok);
            EXPECT_EQ(ok, block != 150) << block;
            if (block != 150)
            {
                EXPECT_TRUE(got == PatternBytes(block * kBlock, size)) << block;
            }
        }
        // Asked again, the damaged block fails again.
        bool ok = true;
        reader.Read(150 * kBlock + 10, 10, &ok);
        EXPECT_FALSE(ok);
    }

    auto walkInTurn = [&](ReaderHolder& x, uint64_t xStart, ReaderHolder& y, uint64_t yStart) {
        for (uint64_t at = 0; at < kSize; at += kBlock)
        {
            const uint64_t size = std::min<uint64_t>(kBlock, kSize - at);
            EXPECT_TRUE(x.Read(at, size) == PatternBytes(xStart + at, size)) << at;
            EXPECT_TRUE(y.Read(at, size) == PatternBytes(yStart + at, size)) << at;
        }
    };
    {
        ReaderHolder a;
        ASSERT_EQ(a.Open(folder / "a.palvo3d"), 0);
        ReaderHolder b;
        ASSERT_EQ(b.Open(folder / "b.palvo3d"), 0);
        walkInTurn(a, 0, b, 5);
    }
    {
        ReaderHolder b;
        ASSERT_EQ(b.Open(folder / "b.palvo3d"), 0);
        EXPECT_TRUE(b.Read(0, kBlock) == PatternBytes(5, kBlock));
    }
    // Perhaps where b was, over a file laid out like b's: its second block is its own.
    ReaderHolder c;
    ASSERT_EQ(c.Open(folder / "c.palvo3d"), 0);
    EXPECT_TRUE(c.Read(kBlock, kBlock) == PatternBytes(11 + kBlock, kBlock));
    EXPECT_TRUE(c.Read(0, kSize) == PatternBytes(11, kSize));
}

// Big archives decode into large pages, which a reader that goes leaves for the next one: a second
// big archive read after the first has gone (and a third beside it) gets every byte right.
TEST(ArchiveReader, BigArchivesReadOneAfterAnother)
{
    constexpr uint64_t kSize = 9 * 1024 * 1024 + 4321;   // more than four large pages decoded
    TestFolder folder;
    auto write = [&](const std::string& path, uint64_t start, uint32_t blockSize) {
        const Bytes data = PatternBytes(start, kSize);
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), true, false));
        ASSERT_TRUE(writer.BeginBlock(false, kCompressionLz4, 1, blockSize));
        ASSERT_TRUE(writer.AddData(data.data(), kSize));
        ASSERT_TRUE(writer.Finish(nullptr));
    };
    write(folder / "a.palvo3d", 0, 128 * 1024);
    write(folder / "b.palvo3d", 7, 3 * 1024 * 1024);   // blocks larger than one large page
    write(folder / "c.palvo3d", 13, 64 * 1024);
    auto readAll = [&](ReaderHolder& reader) {
        Bytes all(kSize);
        uint64_t got = 0;
        EXPECT_TRUE(reader->Read(0, kSize, all.data(), &got));
        EXPECT_EQ(got, kSize);
        return all;
    };
    {
        ReaderHolder a;
        ASSERT_EQ(a.Open(folder / "a.palvo3d"), 0);
        EXPECT_TRUE(readAll(a) == PatternBytes(0, kSize));
    }
    ReaderHolder b;
    ASSERT_EQ(b.Open(folder / "b.palvo3d"), 0);
    ReaderHolder c;
    ASSERT_EQ(c.Open(folder / "c.palvo3d"), 0);
    EXPECT_TRUE(readAll(b) == PatternBytes(7, kSize));
    EXPECT_TRUE(readAll(c) == PatternBytes(13, kSize));
    EXPECT_TRUE(readAll(b) == PatternBytes(7, kSize));
}

TEST(ArchiveReader, CompressedDirectories)
{
    struct Case
    {
        const char* name;
        int result;
    };
    const Case cases[] = {
        {"dir-lz4.palvo3d", 0},
        {"dir-lzma.palvo3d", 0},
        {"dir-short.palvo3d", 1},   // one byte less than stated comes out
        {"dir-kind4.palvo3d", -1},
    };
    for (const Case& c : cases)
    {
        ErrorCapture errors;
        ReaderHolder reader;
        EXPECT_EQ(reader.Open(FixturePath(c.name)), c.result) << c.name;
        EXPECT_EQ(errors.Contains("Unable to read header from archive file:"), c.result == -1) << c.name;
        if (c.result == 0)
        {
            EXPECT_EQ(reader->GetNodes().size(), 4u) << c.name;
            EXPECT_EQ(reader.Read(0, 300), PatternBytes(0, 300)) << c.name;
        }
    }
}

TEST(ArchiveReader, DirectoryWithoutNodesAndUnknownBlockKind)
{
    ReaderHolder blocksOnly;
    ASSERT_EQ(blocksOnly.Open(FixturePath("blocks-only.palvo3d")), 0);
    EXPECT_TRUE(blocksOnly->IsDirectoryComplete());
    EXPECT_TRUE(blocksOnly->GetNodes().empty());
    EXPECT_EQ(blocksOnly.Read(0, 300), PatternBytes(0, 300));

    ReaderHolder unknown;
    ASSERT_EQ(unknown.Open(FixturePath("kind4-block.palvo3d")), 0);
    bool ok = true;
    unknown.Read(0, 10, &ok);
    EXPECT_FALSE(ok);
    unknown.Read(0, 10, &ok);
    EXPECT_FALSE(ok) << "still failing, still open";
}
