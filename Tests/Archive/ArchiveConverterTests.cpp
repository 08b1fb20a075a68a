/*
 * Streams archive fixtures through ArchiveStorageConverter and checks the written file, the
 * callbacks, the CRC and the reported sizes. Convert feeds a fixture in pieces, Listener opens the
 * output from inside the header callback, and Conversion carries the results back to the test.
 * Feed's result tells how far the stream is: 1 asks for more input, 0 means the archive is
 * complete, and a negative value is a failure. Finish comes after the last Feed and tells whether
 * the conversion succeeded.
 */
#include "Runtime/Archive/ArchiveStorageConverter.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Utilities/Hashes.h"
#include "Tests/Archive/ArchiveTestSupport.h"

namespace
{
struct Listener : IArchiveStorageConverterListener
{
    std::string path;
    uint32_t kind = kCompressionLz4;
    uint32_t blockSize = 128 * 1024;
    int headers = 0;
    size_t nodes = 0;
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++headers;
        // The output is opened from this callback, so a stream whose header is never accepted
        // leaves headers at 0 and OpenOutput uncalled.
        return converter.OpenOutput(path.c_str(), kind, blockSize);
    }
    bool OnNodeListReady(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        nodes = converter.GetNodes()->size();
        return true;
    }
};

struct Conversion
{
    bool finished = false;
    // Starts at a nonzero filler, so the exact-copy check for a CRC of 0 passes only if Finish
    // wrote the value.
    uint32_t crc = 0xDEADBEEF;
    Bytes output;
    int headers = 0;
    size_t nodes = 0;
};

// chunk must not be 0, because the loop advances by it. The last piece is cut to what is left:
// 1000 bytes with a chunk of 777 are fed as 777 and then 223.
Conversion Convert(const std::string& fixture, const std::string& output, uint32_t kind, size_t chunk, bool thread)
{
    const Bytes input = ReadFileBytes(FixturePath(fixture));
    Listener listener;
    listener.path = output;
    listener.kind = kind;
    Conversion result;
    {
        // The inner scope destroys the converter before the output is read back and the listener's
        // counters are copied, which matters most when it runs with a thread.
        ArchiveStorageConverter converter(&listener, thread);
        for (size_t at = 0; at < input.size(); at += chunk)
        {
            const int fed = converter.Feed(input.data() + at, std::min(chunk, input.size() - at));
            EXPECT_GE(fed, 0) << fixture << " at " << at;
            if (fed < 0)
                return result;
        }
        result.finished = converter.Finish(&result.crc);
    }
    result.output = ReadFileBytes(output);
    result.headers = listener.headers;
    result.nodes = listener.nodes;
    return result;
}
}

TEST(ArchiveConverter, ChunkSizeDoesNotChangeTheOutput)
{
    struct Case
    {
        const char* fixture;
        uint32_t kind;
        bool exactCopy;
        size_t nodes;
        uint64_t dataSize;
    };
    // dataSize is the length of the uncompressed data compared further down. The exact-copy row
    // can leave it 0 because its branch continues before the value is used.
    const Case cases[] = {
        {"lz4.palvo3d", kCompressionLz4, true, 2, 0},                // LZ4 blocks are kept as they are
        {"lz4.palvo3d", kCompressionNone, false, 2, 135168},         // recompressed into one stored streamed block
        {"lzma-streamed.palvo3d", kCompressionLz4, false, 2, 301000},
        {"legacy-web-v3.palvoweb", kCompressionNone, false, 2, 5038},
    };
    TestFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        const Conversion whole = Convert(c.fixture, folder / "whole.palvo3d", c.kind, 1 << 20, false);
        const Conversion bytes = Convert(c.fixture, folder / "bytes.palvo3d", c.kind, 1, false);
        const Conversion threaded = Convert(c.fixture, folder / "threaded.palvo3d", c.kind, 777, true);
        ASSERT_TRUE(whole.finished);
        ASSERT_TRUE(bytes.finished);
        ASSERT_TRUE(threaded.finished);
        EXPECT_EQ(bytes.output, whole.output);
        EXPECT_EQ(threaded.output, whole.output);
        EXPECT_EQ(whole.headers, 1);
        EXPECT_EQ(bytes.nodes, c.nodes);
        EXPECT_EQ(whole.nodes, c.nodes);
        if (c.exactCopy)
        {
            EXPECT_EQ(whole.output, ReadFileBytes(FixturePath(c.fixture)));
            EXPECT_EQ(whole.crc, 0u);
            continue;
        }
        ReaderHolder original, converted;
        ASSERT_EQ(original.Open(FixturePath(c.fixture)), 0);
        ASSERT_EQ(converted.Open(folder / "whole.palvo3d"), 0);
        const Bytes data = original.Read(0, c.dataSize);
        EXPECT_EQ(converted.Read(0, c.dataSize), data);
        // For a converted archive the CRC covers the uncompressed data, not the bytes of the
        // output file, so it can be computed from what the original's reader returns.
        EXPECT_EQ(whole.crc, CRC32End(CRC32Update(CRC32Begin(), data.data(), data.size())));
        EXPECT_EQ(converted->GetNodes().size(), c.nodes);
        for (const ArchiveBlockInfo& block : converted->GetBlocks())
        {
            if (c.kind == kCompressionNone)
            {
                EXPECT_EQ(block.flags, 0x40) << "one stored streamed block";
                EXPECT_EQ(block.uncompressedSize, c.dataSize);
            }
            else
            {
                EXPECT_EQ(block.GetCompression(), c.kind);
                EXPECT_LE(block.uncompressedSize, 128u * 1024u);
            }
        }
        if (c.kind != kCompressionNone)
        {
            // 301000 bytes in blocks of 131072 make two full blocks and a last one of 38856.
            EXPECT_EQ(converted->GetBlocks().size(), 3u) << "128 KiB blocks";
        }
    }
}

TEST(ArchiveConverter, UnreadableStreamsKeepWaitingOrFail)
{
    TestFolder folder;
    Listener listener;
    listener.path = folder / "out.palvo3d";
    {
        // Directory at the end and no total size: the directory's place is never known.
        const Bytes input = ReadFileBytes(FixturePath("stored-end-unknown.palvo3d"));
        ArchiveStorageConverter converter(&listener, false);
        for (uint8_t byte : input)
            EXPECT_EQ(converter.Feed(&byte, 1), 1);
        EXPECT_EQ(converter.GetArchiveSize(), 0u);
        EXPECT_FALSE(converter.Finish(nullptr));
    }
    {
        const Bytes input = ByteBuilder().Str("PalvoArchive").U64(0).U64(0).bytes;
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_EQ(converter.Feed(input.data(), input.size()), -1) << "no format-6 header";
    }
    // Both converters above share this listener, so the 0 covers the waiting stream as well as the
    // rejected one.
    EXPECT_EQ(listener.headers, 0);
}

TEST(ArchiveConverter, ReportsSizesOnceTheHeaderIsParsed)
{
    TestFolder folder;
    Listener listener;
    listener.path = folder / "out.palvo3d";
    const Bytes input = ReadFileBytes(FixturePath("stored.palvo3d"));
    ArchiveStorageConverter converter(&listener, false);
    EXPECT_EQ(converter.GetExpectedOutputSize(), 0u);
    EXPECT_EQ(converter.GetNodes(), nullptr);
    // The 509 bytes go in as 100, 200 and 209. The sizes are still unknown after the first piece
    // and known after the second; the third completes the archive, which turns Feed's result to 0.
    EXPECT_EQ(converter.Feed(input.data(), 100), 1);
    EXPECT_EQ(converter.GetArchiveSize(), 0u);
    EXPECT_EQ(converter.Feed(input.data() + 100, 200), 1) << "data still missing";
    EXPECT_EQ(converter.GetArchiveSize(), input.size());
    // An exact copy's data is the whole file (509 bytes); then a 46-byte header, 50 bytes of blocks
    // and 113 of nodes.
    EXPECT_EQ(converter.GetExpectedOutputSize(), 509u + 46u + 50u + 113u);
    ASSERT_NE(converter.GetNodes(), nullptr);
    EXPECT_EQ(converter.Feed(input.data() + 300, input.size() - 300), 0);
    uint64_t total = 0;
    EXPECT_FLOAT_EQ(converter.GetProgress(&total), 1.0f);
    EXPECT_EQ(total, input.size());
    EXPECT_TRUE(converter.Finish(nullptr));
    // The finished file has 509 bytes although 718 were predicted, so GetExpectedOutputSize is an
    // estimate that can exceed the real size.
    EXPECT_EQ(ReadFileBytes(folder / "out.palvo3d"), input);
}
