/*
 * Writes small archives through ArchiveStorageWriter and checks them from both sides: byte for
 * byte against files built by hand, and by reading them back. A write goes Open, BeginBlock,
 * AddData in one or more pieces, AddNode for the ranges, then Finish, which hands back the CRC of
 * the data. The remaining tests break that order or its limits, and look for the false return and,
 * in most cases, the logged text.
 */
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Utilities/Hashes.h"
#include "Tests/Archive/ArchiveTestSupport.h"

namespace
{
// Ten bytes in blocks of 4: LZ4 cannot shrink them, so they are stored with kind 2 kept.
bool WriteSmallArchive(const std::string& path, bool directoryAfterHeader, bool web, uint32_t* crc)
{
    // The data arrives as 7 and 3 bytes although a block holds 4, so the writer itself has to cut
    // it into 4, 4 and 2. Node "x" covers bytes 0 to 5 and thus ends inside the second block.
    ArchiveStorageWriter writer;
    return writer.Open(path.c_str(), directoryAfterHeader, web) && writer.BeginBlock(false, kCompressionLz4, 1, 4) &&
           writer.AddData("ABCDEFG", 7) && writer.AddData("HIJ", 3) && writer.AddNode("x", 0, 0, 6) &&
           writer.AddNode("y/z", 4, 6, 4) && writer.Finish(crc);
}
}

TEST(ArchiveWriter, WritesHeaderDirectoryAndDataByTheTables)
{
    // Directory: 16 + 4 + 3 * 10 bytes of blocks, 4 + (21 + 1) + (21 + 3) bytes of nodes = 100.
    ByteBuilder directory;
    directory.Raw(Bytes(16)).U32(3);
    // Per block: uncompressed size, compressed size, flags. The two sizes agree because the bytes
    // are stored unshrunk.
    directory.U32(4).U32(4).U16(2).U32(4).U32(4).U16(2).U32(2).U32(2).U16(2);
    // Per node: offset, size, flags, then the name with its ending zero, so "x" takes 8 + 8 + 4 +
    // 2 = 22 bytes.
    directory.U32(2).U64(0).U64(6).U32(0).Str("x").U64(6).U64(4).U32(4).Str("y/z");
    ASSERT_EQ(directory.bytes.size(), 100u);
    const Bytes data = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'};

    struct Case
    {
        const char* name;
        bool directoryAfterHeader;
        bool web;
        Bytes expected;
    };
    // The header is 46 bytes, so the total is 46 + 100 + 10 = 156; the web form has 48 and gives
    // 158. Moving the directory behind the data adds 0x80 to the flags, and the web form adds
    // 0x100 on top.
    const Case cases[] = {
        {"directory after header", true, false,
         ByteBuilder().Str("PalvoFS").U32(6).Str("5.x.x").Str("5.3.1f1").U64(156).U32(100).U32(100).U32(0x40)
             .Raw(directory.bytes).Raw(data).bytes},
        {"directory at end", false, false,
         ByteBuilder().Str("PalvoFS").U32(6).Str("5.x.x").Str("5.3.1f1").U64(156).U32(100).U32(100).U32(0xC0)
             .Raw(data).Raw(directory.bytes).bytes},
        // The web-signature header counts 48 bytes; one zero byte follows its 47.
        {"web signature", false, true,
         ByteBuilder().Str("PalvoWeb").U32(6).Str("5.x.x").Str("5.3.1f1").U64(158).U32(100).U32(100).U32(0x1C0).U8(0)
             .Raw(data).Raw(directory.bytes).bytes},
    };
    for (const Case& c : cases)
    {
        TestFolder folder;
        const std::string path = folder / "small.palvo3d";
        uint32_t crc = 0;
        ASSERT_TRUE(WriteSmallArchive(path, c.directoryAfterHeader, c.web, &crc)) << c.name;
        // One CRC for all three layouts: it must not depend on the header or on where the
        // directory lies.
        EXPECT_EQ(crc, 0x321E6D05u) << c.name;
        EXPECT_EQ(ReadFileBytes(path), c.expected) << c.name;
        // The writer works in path + ".tmp"; after Finish only the final name may remain.
        EXPECT_FALSE(FileExists(path + ".tmp")) << c.name;
    }
}

// Node ranges are half-open: "a" takes bytes 10 to 19, so a start at 19 collides and a start at 20
// does not.
TEST(ArchiveWriter, RefusesDuplicateAndOverlappingNodes)
{
    TestFolder folder;
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open((folder / "nodes.palvo3d").c_str(), false, false));
    ErrorCapture errors;
    EXPECT_TRUE(writer.AddNode("a", 0, 10, 10));
    // Bytes 100 and up are free, so it is the name alone that gets this refused.
    EXPECT_FALSE(writer.AddNode("a", 0, 100, 1));
    EXPECT_TRUE(errors.Contains("Node 'a' already exists in the archive"));
    EXPECT_FALSE(writer.AddNode("b", 0, 19, 5));
    EXPECT_TRUE(errors.Contains("Node 'b' overlaps with existing node 'a' in the archive"));
    EXPECT_FALSE(writer.AddNode("c", 0, 0, 11));
    // The refused "b" above must not have reserved its name, or this call would fail as a
    // duplicate.
    EXPECT_TRUE(writer.AddNode("b", 0, 20, 5)) << "adjacent after";
    EXPECT_TRUE(writer.AddNode("d", 0, 0, 10)) << "adjacent before";
    EXPECT_TRUE(writer.AddNode("e", 0, 40, 0));
    // a, b, d and the empty e; the three refused calls left nothing behind.
    EXPECT_EQ(writer.GetNodes().size(), 4u);
}

TEST(ArchiveWriter, ReportsMisuseAndUnwritablePaths)
{
    TestFolder folder;
    ErrorCapture errors;
    ArchiveStorageWriter early;
    const std::string path = folder / "early.palvo3d";
    ASSERT_TRUE(early.Open(path.c_str(), false, false));
    EXPECT_FALSE(early.AddData("x", 1));
    EXPECT_TRUE(errors.Contains("BeginBlock must be called before adding any data to the archive '" + path + "'!"));
    // With no block begun there is no final block to close, so Finish fails too.
    EXPECT_FALSE(early.Finish(nullptr));
    EXPECT_TRUE(errors.Contains("Unable to process final block of to archive file: '" + path + "'"));

    ArchiveStorageWriter streamed;
    ASSERT_TRUE(streamed.Open((folder / "s.palvo3d").c_str(), false, false));
    EXPECT_FALSE(streamed.BeginBlock(true, kCompressionLz4, 1, ArchiveStorageWriter::kStreamedBlockSize))
        << "LZ4 offers no streamed compression";
    EXPECT_FALSE(streamed.BeginBlock(false, kCompressionLzma, 1, 100)) << "no LZMA compressor";

    ArchiveStorageWriter nowhere;
    // The writer does not create missing folders, and the message names the ".tmp" file it tried
    // to open.
    const std::string bad = folder / "no/such/folder/x.palvo3d";
    EXPECT_FALSE(nowhere.Open(bad.c_str(), true, false));
    EXPECT_TRUE(errors.Contains("Unable to open archive file for writing: '" + bad + ".tmp'"));
}

TEST(ArchiveWriter, CompressedAndStreamedBlocksReadBack)
{
    TestFolder folder;
    const Bytes data = PatternBytes(0, 200000);
    struct Case
    {
        bool streamed;
        uint32_t kind;
        uint32_t blockSize;
        size_t blocks;
    };
    // 200000 bytes fill three blocks of 65536 and leave 3392 for a fourth; the streamed form keeps
    // them all in one block.
    const Case cases[] = {{false, kCompressionLz4, 65536, 4}, {true, kCompressionNone, ArchiveStorageWriter::kStreamedBlockSize, 1}};
    for (const Case& c : cases)
    {
        const std::string path = folder / "rt.palvo3d";
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), false, false));
        ASSERT_TRUE(writer.BeginBlock(c.streamed, c.kind, 1, c.blockSize));
        // Pieces of 70001, 70001 and 59998 bytes, so that no inner piece end falls on a block end.
        for (size_t at = 0; at < data.size(); at += 70001)
            ASSERT_TRUE(writer.AddData(data.data() + at, std::min<size_t>(70001, data.size() - at)));
        ASSERT_TRUE(writer.AddNode("all", 0, 0, data.size()));
        uint32_t crc = 0;
        ASSERT_TRUE(writer.Finish(&crc));
        // The CRC is taken over the uncompressed bytes, whatever the block's compression.
        EXPECT_EQ(crc, CRC32End(CRC32Update(CRC32Begin(), data.data(), data.size())));

        ReaderHolder reader;
        ASSERT_EQ(reader.Open(path), 0);
        ASSERT_EQ(reader->GetBlocks().size(), c.blocks);
        // The low bits hold the compression kind, and 0x40 marks a streamed block.
        EXPECT_EQ(reader->GetBlocks()[0].flags, (c.streamed ? 0x40 : 0) | c.kind);
        if (!c.streamed)
        {
            EXPECT_LT(reader->GetBlocks()[0].compressedSize, 65536u);
        }
        EXPECT_EQ(reader.Read(0, data.size()), data);
    }
}
