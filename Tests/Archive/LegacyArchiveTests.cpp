/*
 * Opens fixture files of the three older archive forms and checks that each is mapped to the same
 * header, block and node lists as the current format. The forms differ in when the nodes are
 * known: the web form keeps its list inside the compressed stream, so it appears once reads have
 * decoded it, while the raw and archive forms have it at opening. Refused files give 1 or -1 from
 * Open.
 */
#include "Tests/Archive/ArchiveTestSupport.h"

namespace
{
// The legacy node list at the start of the fixtures' data spaces, written by hand.
Bytes LegacyList(const std::vector<std::pair<const char*, std::pair<uint32_t, uint32_t>>>& entries)
{
    // A count, then per entry the name with its ending zero, the offset and the size. Offsets
    // count from the start of the data space, so the list's own length is part of them.
    ByteBuilder b;
    b.U32(static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries)
        b.Str(e.first).U32(e.second.first).U32(e.second.second);
    return b.bytes;
}
}

TEST(LegacyArchive, WebStreamListsItsNodesOnceTheirBytesAreDecoded)
{
    // 4 + (9 + 8) + (9 + 8) bytes of node list, then the 5000 bytes of the two files.
    const Bytes list = LegacyList({{"CAB-data", {38, 3000}}, {"tex.resG", {3038, 2000}}});
    // The first file starts right behind the list, so its offset 38 holds only while the list is
    // 38 bytes long; the second follows at 38 + 3000 = 3038.
    ASSERT_EQ(list.size(), 38u);
    Bytes space = list;
    const Bytes body = PatternBytes(0, 5000);
    space.insert(space.end(), body.begin(), body.end());

    // Both versions carry the same 5038 bytes of data space; what differs is the header.
    for (uint32_t version : {3u, 1u})
    {
        const std::string path = FixturePath(version == 3 ? "legacy-web-v3.palvoweb" : "legacy-web-v1.palvoweb");
        const uint64_t fileSize = ReadFileBytes(path).size();
        ReaderHolder reader;
        ASSERT_EQ(reader.Open(path), 0) << version;
        const ArchiveHeader& header = reader->GetHeader();
        EXPECT_EQ(header.signature, "PalvoWeb");
        EXPECT_EQ(header.formatVersion, version);
        EXPECT_EQ(header.totalSize, version >= 2 ? fileSize : 0u) << "no size field before version 2";
        EXPECT_EQ(header.flags, 0u);
        ASSERT_EQ(reader->GetBlocks().size(), 1u);
        const ArchiveBlockInfo& block = reader->GetBlocks()[0];
        // The streamed bit 0x40 with compression kind 1.
        EXPECT_EQ(block.flags, 0x41);
        EXPECT_EQ(block.uncompressedSize, space.size());
        // The 8-byte size of the stream is never handed to the decoder.
        EXPECT_EQ(block.compressedSize, fileSize - header.GetDataOffset() - 8);
        EXPECT_FALSE(reader->IsDirectoryComplete());

        // The reader collects the list from the bytes that reads decode in order from 0; this
        // leaves it with bytes 0 to 9.
        EXPECT_EQ(reader.Read(0, 10), Bytes(space.begin(), space.begin() + 10));
        EXPECT_FALSE(reader->IsDirectoryComplete()) << "10 bytes hold no whole list";
        EXPECT_EQ(reader.Read(3000, 10), Bytes(space.begin() + 3000, space.begin() + 3010)) << "a gap is not collected";
        EXPECT_FALSE(reader->IsDirectoryComplete());
        // Goes on exactly at byte 10, where the collected part ended, and so completes the list.
        // It asks for 5038 bytes where 5028 are left, and expects just those.
        EXPECT_EQ(reader.Read(10, space.size()), Bytes(space.begin() + 10, space.end()));
        ASSERT_TRUE(reader->IsDirectoryComplete());
        const ArchiveNodeList& nodes = reader->GetNodes();
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(nodes[0].path, "CAB-data");
        EXPECT_EQ(nodes[0].offset, 38u);
        EXPECT_EQ(nodes[0].size, 3000u);
        EXPECT_EQ(nodes[0].flags, 4u) << "no extension: a serialized file";
        EXPECT_EQ(nodes[1].path, "tex.resG");
        EXPECT_EQ(nodes[1].flags, 0u);
    }
}

TEST(LegacyArchive, RawFormHasItsNodesAtOpening)
{
    ReaderHolder reader;
    ASSERT_EQ(reader.Open(FixturePath("legacy-raw-v4.palvoraw")), 0);
    EXPECT_EQ(reader->GetHeader().signature, "PalvoRaw");
    EXPECT_EQ(reader->GetHeader().formatVersion, 4u);
    ASSERT_TRUE(reader->IsDirectoryComplete());
    ASSERT_EQ(reader->GetBlocks().size(), 1u);
    // Streamed with kind 0: the data is not compressed, so the list can be read while opening.
    EXPECT_EQ(reader->GetBlocks()[0].flags, 0x40);
    const ArchiveNodeList& nodes = reader->GetNodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].path, "a.assets");
    // The ".assets" extension counts as a serialized file like a name with no extension does;
    // ".txt" does not.
    EXPECT_EQ(nodes[0].flags, 4u);
    EXPECT_EQ(nodes[1].path, "b.txt");
    EXPECT_EQ(nodes[1].flags, 0u);
    // The list takes 4 + (9 + 8) + (6 + 8) = 35 bytes, and the pattern starts right behind it.
    EXPECT_EQ(nodes[0].offset, 35u);
    EXPECT_EQ(reader.Read(35, 700), PatternBytes(0, 700));

    ReaderHolder badCount;
    EXPECT_EQ(badCount.Open(FixturePath("legacy-raw-badcount.palvoraw")), 1) << "count limit above the pair count";
}

TEST(LegacyArchive, ArchiveFormFiveMapsItsBlocks)
{
    ReaderHolder reader;
    ASSERT_EQ(reader.Open(FixturePath("legacy-archive-v5.palvoarchive")), 0);
    EXPECT_EQ(reader->GetHeader().signature, "PalvoArchive");
    EXPECT_EQ(reader->GetHeader().formatVersion, 5u);
    EXPECT_EQ(reader->GetHeader().flags, 0x40u);
    EXPECT_TRUE(reader->IsDirectoryComplete());
    const ArchiveBlockList& blocks = reader->GetBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].uncompressedSize, 4000u);
    // The file's streamed word is turned into block flags: 2 has bit 0 clear and gives no 0x40, 3
    // has it set and does. The 2 expected here is the compression kind.
    EXPECT_EQ(blocks[0].flags, 2) << "streamed word 2: bit 0 clear";
    EXPECT_EQ(blocks[1].uncompressedSize, 2000u);
    EXPECT_EQ(blocks[1].compressedSize, 2000u);
    EXPECT_EQ(blocks[1].flags, 0x40) << "streamed word 3";
    const ArchiveNodeList& nodes = reader->GetNodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1].path, "CAB-a.resG");
    // Lies 500 bytes into the second block, which covers 4000 to 5999.
    EXPECT_EQ(nodes[1].offset, 4500u);
    // Crosses the block end at 4000. This form has no node list in its data space, so the pattern
    // starts at 0.
    EXPECT_EQ(reader.Read(0, 6000), PatternBytes(0, 6000));

    ReaderHolder noBlocks;
    // An empty block list is no reason to refuse the file: the nodes are listed, but there is
    // nothing to read them from.
    ASSERT_EQ(noBlocks.Open(FixturePath("legacy-archive-noblocks.palvoarchive")), 0);
    EXPECT_TRUE(noBlocks->GetBlocks().empty());
    EXPECT_EQ(noBlocks->GetNodes().size(), 2u);
    // Starts as true so that the false below must come from the read.
    bool ok = true;
    noBlocks.Read(0, 1, &ok);
    EXPECT_FALSE(ok);

    ErrorCapture errors;
    ReaderHolder version4;
    // An unsupported version is an error (-1) with a logged message, unlike the 1 of the bad count
    // above.
    EXPECT_EQ(version4.Open(FixturePath("legacy-archive-v4.palvoarchive")), -1);
    EXPECT_TRUE(errors.Contains("Unable to read header from archive file:"));
}
