/*
 * Checks the archive format at the byte level: serialized headers and directory records are
 * compared with hand-built bytes, then read back from memory. Further tables check the offsets
 * derived from a header and how signatures are told apart. The last test writes bad archives to
 * disk and checks the result and log message of opening them. A signature must be read before the
 * rest of its header, since the second read goes on where the first stopped.
 */
#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Tests/Archive/ArchiveTestSupport.h"

namespace
{
// An accessor over a copy of the bytes.
struct MemoryStream
{
    // The memory entry is built from a pointer into this copy, so it has to live as long as the
    // accessor; callers may pass a temporary.
    Bytes data;
    FileAccessor accessor;
    explicit MemoryStream(const Bytes& bytes) : data(bytes)
    {
        accessor.Open(CreateMemoryFileEntry(kMemFile, kReadPermission, data.data(), data.size(), false), kReadPermission);
    }
    // The destructor body runs before the members are destroyed, so the accessor is closed while
    // the bytes still exist.
    ~MemoryStream() { accessor.Close(); }
};

// Writes the fields unchecked, so a test can state sizes or flags that no valid archive has. With
// "PalvoFS" the result is 8 + 4 + 6 + 8 + 8 + 12 = 46 bytes, and no directory follows unless the
// caller appends one.
ByteBuilder Header(const char* signature, uint32_t version, uint64_t total, uint32_t compressedDirectory,
                   uint32_t uncompressedDirectory, uint32_t flags)
{
    ByteBuilder b;
    b.Str(signature).U32(version).Str("5.x.x").Str("5.3.1f1").U64(total).U32(compressedDirectory).U32(uncompressedDirectory).U32(flags);
    return b;
}
}

TEST(ArchiveFormat, DefaultHeaderIsWrittenFieldByField)
{
    ArchiveHeader header;
    // Eight different bytes, so a swapped or dropped byte shows in the comparison.
    header.totalSize = 0x0102030405060708ull;
    header.compressedDirectorySize = 0x11;
    header.uncompressedDirectorySize = 0x22;
    header.flags = 0xC0;
    Bytes written;
    SerializeArchiveHeader(written, header);
    const Bytes expected = {
        'P', 'a', 'l', 'v', 'o', 'F', 'S', 0,          // signature
        0, 0, 0, 6,                                    // format version
        '5', '.', 'x', '.', 'x', 0,                    // player version
        '5', '.', '3', '.', '1', 'f', '1', 0,          // engine version
        1, 2, 3, 4, 5, 6, 7, 8,                        // total size
        0, 0, 0, 0x11, 0, 0, 0, 0x22, 0, 0, 0, 0xC0,   // directory sizes, flags
    };
    EXPECT_EQ(written, expected);
    EXPECT_EQ(header.GetHeaderSize(), expected.size());

    MemoryStream stream(written);
    ArchiveHeader read;
    // A default header already carries this signature; clearing it proves that the read fills it
    // in.
    read.signature.clear();
    ASSERT_EQ(ReadArchiveSignature(stream.accessor, read), 0);
    ASSERT_EQ(ReadArchiveHeader(stream.accessor, read), 0);
    EXPECT_EQ(read.signature, "PalvoFS");
    EXPECT_EQ(read.formatVersion, 6u);
    EXPECT_EQ(read.playerVersion, "5.x.x");
    EXPECT_EQ(read.engineVersion, "5.3.1f1");
    EXPECT_EQ(read.totalSize, header.totalSize);
    EXPECT_EQ(read.compressedDirectorySize, 0x11u);
    EXPECT_EQ(read.uncompressedDirectorySize, 0x22u);
    EXPECT_EQ(read.flags, 0xC0u);
}

TEST(ArchiveFormat, DirectoryRecordsAreWrittenFieldByField)
{
    uint8_t reserved[16];
    for (int i = 0; i < 16; ++i)
        reserved[i] = static_cast<uint8_t>(i);
    ArchiveBlockList blocks = {{0x100, 0x80, 0x42}};
    ArchiveNodeList nodes = {{0x10, 0x20, 4, "ab"}};
    Bytes written;
    SerializeBlocksInfo(written, reserved, blocks);
    SerializeNodes(written, nodes);
    Bytes expected(reserved, reserved + 16);
    ByteBuilder b;
    b.U32(1).U32(0x100).U32(0x80).U16(0x42);                        // block count and record
    b.U32(1).U64(0x10).U64(0x20).U32(4).Str("ab");                  // node count and record
    expected.insert(expected.end(), b.bytes.begin(), b.bytes.end());
    EXPECT_EQ(written, expected);
    // 16 reserved bytes, a 4-byte count and 10 bytes per block make 30. A node takes 8 + 8 + 4
    // bytes plus the path's NUL, 21 in all, and then its path characters.
    EXPECT_EQ(GetBlocksInfoSize(blocks), 30u);
    EXPECT_EQ(GetNodesSize(nodes), 4u + 21u + 2u);

    MemoryStream stream(written);
    uint8_t readReserved[16] = {};
    ArchiveBlockList readBlocks;
    ArchiveNodeList readNodes;
    ArchiveHeader header;
    ASSERT_EQ(ReadBlocksInfo(stream.accessor, readReserved, readBlocks), 0);
    ASSERT_EQ(ReadNodes(stream.accessor, header, readNodes), 0);
    EXPECT_EQ(0, std::memcmp(readReserved, reserved, 16));
    ASSERT_EQ(readBlocks.size(), 1u);
    EXPECT_EQ(readBlocks[0].GetCompression(), 2u);
    EXPECT_TRUE(readBlocks[0].IsStreamed());
    ASSERT_EQ(readNodes.size(), 1u);
    EXPECT_EQ(readNodes[0].path, "ab");
    EXPECT_EQ(readNodes[0].offset, 0x10u);

    // Every cut of the records is a short read.
    for (size_t cut = 0; cut < written.size(); ++cut)
    {
        MemoryStream shortStream(Bytes(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(cut)));
        int result = ReadBlocksInfo(shortStream.accessor, readReserved, readBlocks);
        // Cuts 0 to 29 end inside the 30-byte block list. Cuts 30 to 56 leave it whole, so there
        // ReadNodes has to notice the end; at 56 only the path's NUL is missing.
        if (result == 0)
            result = ReadNodes(shortStream.accessor, header, readNodes);
        EXPECT_EQ(result, 1) << "cut at " << cut;
    }
}

TEST(ArchiveFormat, DerivedOffsets)
{
    struct Case
    {
        uint32_t flags;
        uint64_t total;
        uint32_t directory;
        // Flag 0x80 puts the directory at the end: 1000 - 100 = 900, with the data right after the
        // header and the whole file needed. With a total of 0 that place is unknown and the bytes
        // needed are 0. Otherwise the directory follows the header and the data follows it: 46 +
        // 100 = 146.
        uint64_t headerSize, directoryOffset, dataOffset, needed;
    };
    // Header size: 5 + 7 + 7 + 27 = 46; with the web signature 5 + 7 + 36 = 48.
    const Case cases[] = {
        {0x40, 1000, 100, 46, 46, 146, 146},
        {0xC0, 1000, 100, 46, 900, 46, 1000},
        {0xC0, 0, 100, 46, kArchiveUnknownOffset, 46, 0},
        {0x140, 1000, 100, 48, 48, 148, 148},
    };
    for (const Case& c : cases)
    {
        ArchiveHeader header;
        if (c.flags & kArchiveLegacyWebSignature)
        {
            header.UseLegacyWebSignature();
            // The size must still come out as 48 rather than 46, so it cannot depend on the
            // signature string alone.
            header.signature = "PalvoFS";   // as a reader sees it
        }
        header.flags = c.flags;
        header.totalSize = c.total;
        header.compressedDirectorySize = header.uncompressedDirectorySize = c.directory;
        EXPECT_EQ(header.GetHeaderSize(), c.headerSize) << c.flags;
        EXPECT_EQ(header.GetDirectoryOffset(), c.directoryOffset) << c.flags;
        EXPECT_EQ(header.GetDataOffset(), c.dataOffset) << c.flags;
        EXPECT_EQ(header.GetBytesNeededForDirectory(), c.needed) << c.flags;
    }
}

TEST(ArchiveFormat, SignaturesAreClassified)
{
    struct Case
    {
        Bytes bytes;
        int result;
        const char* signature;
        uint32_t flags;      // starting from 0x3F
        uint64_t position;   // after the call
        bool isArchive;
    };
    // "PalvoFS" keeps the caller's flags, while the older signatures replace them. "PalvoWeb"
    // depends on the version behind it: 6 is reported as "PalvoFS" with 0x100, 3 stays "PalvoWeb"
    // with 0. The position is still 9, just past the NUL, so the version remains to be read by
    // ReadArchiveHeader.
    const Case cases[] = {
        {ByteBuilder().Str("PalvoFS").U32(6).bytes, 0, "PalvoFS", 0x3F, 8, true},
        {ByteBuilder().Str("PalvoRaw").U32(3).bytes, 0, "PalvoRaw", 0x40, 9, true},
        {ByteBuilder().Str("PalvoArchive").U64(0).bytes, 0, "PalvoArchive", 0x40, 13, true},
        {ByteBuilder().Str("PalvoWeb").U32(6).bytes, 0, "PalvoFS", 0x100, 9, true},
        {ByteBuilder().Str("PalvoWeb").U32(3).bytes, 0, "PalvoWeb", 0, 9, true},
        {ByteBuilder().Str("PalvoZip").U32(6).bytes, -1, "PalvoZip", 0x3F, 9, false},
        {Bytes{'P', 'a', 'l'}, -1, "", 0x3F, 3, false},   // no NUL before the end
    };
    for (const Case& c : cases)
    {
        MemoryStream stream(c.bytes);
        ArchiveHeader header;
        header.flags = 0x3F;
        EXPECT_EQ(ReadArchiveSignature(stream.accessor, header), c.result) << c.signature;
        if (c.result == 0)
        {
            EXPECT_EQ(header.signature, c.signature);
            EXPECT_EQ(header.flags, c.flags) << c.signature;
            EXPECT_EQ(stream.accessor.Tell(), c.position) << c.signature;
        }
        // The first call moved its stream, so this check starts on a fresh one.
        MemoryStream again(c.bytes);
        EXPECT_EQ(IsArchiveSignature(again.accessor), c.isArchive) << c.signature;
    }
}

// A download that is not an archive is still arriving: the signature read stops after the
// longest signature ("PalvoArchive", 12 bytes) plus the byte that shows it is none.
TEST(ArchiveFormat, ASignatureIsNotLookedForPastTheLongestOne)
{
    Bytes bytes(4096, 'x');
    // With this NUL the text is a terminated string, so an unbounded search would succeed in
    // finding an end, but only after 4097 bytes.
    bytes.push_back(0);
    MemoryStream stream(bytes);
    ArchiveHeader header;
    EXPECT_EQ(ReadArchiveSignature(stream.accessor, header), -1);
    EXPECT_EQ(stream.accessor.Tell(), 13u);
    MemoryStream again(bytes);
    EXPECT_FALSE(IsArchiveSignature(again.accessor));
    EXPECT_EQ(again.accessor.Tell(), 13u);
}

TEST(ArchiveFormat, OpeningReportsBadHeadersWithTheirResult)
{
    TestFolder folder;
    const Bytes good = Header("PalvoFS", 6, 0, 20, 20, 0x40).bytes;
    struct Case
    {
        const char* name;
        Bytes bytes;
        int result;
        bool headerMessage;
    };
    // The 30-byte cut ends halfway through the total size, which starts at byte 26. The shrinking
    // directory states 21 compressed bytes for 20 uncompressed ones. The last case promises 30
    // directory bytes but holds 24: the reserved bytes, a count of 1 and 4 bytes of the 10-byte
    // block record.
    const Case cases[] = {
        {"truncated header", Bytes(good.begin(), good.begin() + 30), 1, false},
        {"format version 7", Header("PalvoFS", 7, 0, 20, 20, 0x40).bytes, -1, true},
        {"directory grows smaller", Header("PalvoFS", 6, 0, 21, 20, 0x40).bytes, -1, true},
        {"flags out of range", Header("PalvoFS", 6, 0, 20, 20, 0x200).bytes, -1, true},
        {"unknown signature", Header("PalvoZip", 6, 0, 20, 20, 0x40).bytes, -1, true},
        {"truncated block list", ByteBuilder(Header("PalvoFS", 6, 0, 30, 30, 0x40)).Raw(Bytes(16)).U32(1).U32(5).bytes, 1, false},
    };
    for (const Case& c : cases)
    {
        const std::string path = folder / "case.palvo3d";
        WriteFileBytes(path, c.bytes);
        // A new capture for each case, so a message from an earlier one cannot satisfy the check.
        ErrorCapture errors;
        ReaderHolder reader;
        EXPECT_EQ(reader.Open(path), c.result) << c.name;
        EXPECT_EQ(errors.Contains("Unable to read header from archive file: " + path), c.headerMessage) << c.name;
    }

    ErrorCapture errors;
    ReaderHolder missing;
    EXPECT_EQ(missing.Open(folder / "missing.palvo3d"), -1);
    EXPECT_TRUE(errors.Contains("Unable to open archive file: " + (folder / "missing.palvo3d")));

    ReaderHolder unknownTotal;
    // The directory's place is counted back from the total size, so without a total it cannot be
    // found and the result is 1, not -1.
    EXPECT_EQ(unknownTotal.Open(FixturePath("stored-end-unknown.palvo3d")), 1) << "directory at the end, total size 0";
}
