#include <atomic>
#include <thread>

#include "Tests/Allocator/AllocationProbe.h"
#include "Tests/Archive/ArchiveTestSupport.h"

namespace
{
// Fixed work buffers of a reader (streamed windows and their input, 128 KiB each) are the most
// it may allocate for a damaged file of a few hundred bytes.
constexpr size_t kMostForADamagedFile = 256 * 1024;

// What the fuzz target does with an archive: open it, read at the start and the middle of its
// data space, then read every node it lists while walking the list.
int OpenAndReadAll(ArchiveStorageReader* reader, const std::string& path, int* failedReads)
{
    const int result = reader->Open(path.c_str());
    *failedReads = 0;
    if (result != 0)
        return result;
    uint8_t buffer[4096];
    uint64_t count = 0;
    *failedReads += reader->Read(0, sizeof(buffer), buffer, &count) ? 0 : 1;
    if (reader->GetUncompressedTotal() > 0)
        *failedReads += reader->Read(reader->GetUncompressedTotal() / 2, sizeof(buffer), buffer, &count) ? 0 : 1;
    for (const ArchiveNode& node : reader->GetNodes())
        if (node.size > 0)
            *failedReads += reader->Read(node.offset, std::min<uint64_t>(node.size, sizeof(buffer)), buffer, &count) ? 0 : 1;
    return result;
}
}

// Inputs the archive fuzz target stopped on; each is now refused, or read as far as it goes,
// with no allocation of what its damaged sizes ask for.
TEST(DamagedArchive, FuzzFindingsAreRefusedCleanly)
{
    struct Case
    {
        const char* file;
        int result;
        int failedReads;
    };
    const Case cases[] = {
        // A whole LZMA block stated as 4 GiB from 4 GiB of input, in a 124-byte file.
        {"huge-block-size.bin", 0, 2},
        // "PalvoArchive" block counts that the remaining bytes cannot hold: a short read.
        {"legacy-block-count-1.bin", 1, 0},
        {"legacy-block-count-2.bin", 1, 0},
        // A "PalvoWeb" whose node list would complete during the reads that walk it; its one
        // streamed block does not decode.
        {"nodes-change-during-read.bin", 0, 2},
        // An LZMA block of no input bytes, and an LZMA directory of none.
        {"null-buffer-read-1.bin", 0, 2},
        {"null-buffer-read-2.bin", -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        ErrorCapture quiet;
        AllocationProbe probe;
        ReaderHolder reader;
        int failedReads = 0;
        EXPECT_EQ(OpenAndReadAll(reader.reader, FixturePath(std::string("fuzz/") + c.file), &failedReads), c.result);
        EXPECT_EQ(failedReads, c.failedReads);
        EXPECT_LE(probe.LargestAllocation(), kMostForADamagedFile);
#ifdef PALVO_ALLOCATION_PROBE
        EXPECT_GT(probe.LargestAllocation(), 0u) << "the probe sees allocations";
#endif
    }
}

namespace
{
ByteBuilder Format6Header(uint32_t directorySize)
{
    ByteBuilder b;
    b.Str("PalvoFS").U32(6).Str("5.x.x").Str("5.3.1f1").U64(0).U32(directorySize).U32(directorySize).U32(0x40);
    return b;
}

ByteBuilder LegacyRawHeader(uint32_t headerSize, uint32_t pairCount)
{
    // Format 3: no 16 bytes; a u32, the header size, the count limit, the pairs, the total size, a u32.
    ByteBuilder b;
    b.Str("PalvoRaw").U32(3).Str("5.x.x").Str("5.3.1f1").U32(0).U32(headerSize).U32(0).U32(pairCount);
    return b;
}
}

// Counts in every reader of the archive's directory are checked against the bytes that remain
// before anything is sized by them: each gives a short read (1), and for a node list the
// directory is left incomplete.
TEST(DamagedArchive, CountsBeyondTheRemainingBytes)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        int result;
        bool complete;
    };
    const Bytes reserved(16, 0);
    std::vector<Case> cases;
    // Format 6: a block count of 2^28 blocks (10 bytes each) in a 24-byte directory.
    cases.push_back({"block count", Format6Header(24).Raw(reserved).U32(0x10000000).U32(0).bytes, 1, false});
    // Format 6: one block, then 2^28 nodes (21 bytes and more each).
    cases.push_back({"node count", Format6Header(38).Raw(reserved).U32(1).U32(10).U32(10).U16(0).U32(0x10000000).Raw(Bytes(10, 7)).bytes,
                     0, false});
    // "PalvoRaw": 2^31 - 1 size pairs of 8 bytes.
    cases.push_back({"pair count", LegacyRawHeader(100, 0x7FFFFFFF).U32(10).U32(10).bytes, 1, false});
    // "PalvoRaw": its node list at the data offset (59) counts 2^31 - 1 nodes of 9 bytes and more.
    cases.push_back({"legacy node count", LegacyRawHeader(59, 1).U32(20).U32(20).U32(79).U32(0).U32(0x7FFFFFFF).Raw(Bytes(16, 0)).bytes,
                     0, false});
    // "PalvoArchive": header at 21, directory 46 bytes after it (data offset 0, no nodes), then
    // 2^31 - 1 blocks of 24 bytes of boundaries each.
    cases.push_back({"archive block count",
                     ByteBuilder()
                         .Str("PalvoArchive")
                         .U64(21)
                         .U32(5)
                         .Str("5.x.x")
                         .Str("5.3.1f1")
                         .Raw(reserved)
                         .U32(0)
                         .U32(0)
                         .U32(46)
                         .U32(0)
                         .U32(0)
                         .U32(0x7FFFFFFF)
                         .U64(0)
                         .U64(100)
                         .bytes,
                     1, false});
    TestFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "damaged.bin";
        WriteFileBytes(path, c.bytes);
        AllocationProbe probe;
        ReaderHolder reader;
        EXPECT_EQ(reader.Open(path), c.result);
        if (c.result == 0)
        {
            EXPECT_EQ(reader->IsDirectoryComplete(), c.complete);
        }
        EXPECT_TRUE(reader->GetNodes().empty());
        EXPECT_LE(probe.LargestAllocation(), kMostForADamagedFile);
    }
}
