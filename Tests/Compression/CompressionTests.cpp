/*
 * Checks the LZ4 and LZMA codecs against hand-written blocks and library-made fixtures and, for
 * LZ4, against an outside decoder that reads our output. Tests that decode build a Decompressors
 * pair and mostly go through Decode, which also watches for a write past the destination. Sizes
 * travel by pointer: the caller passes the room it has and reads back what was used. Streaming
 * tests keep a state between calls, advance by the sizes the decoder reports and compare the
 * joined output with a known result.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Compression/Compression.h"
#include "Tests/Allocator/AllocationProbe.h"

// Compressed fixtures come from Python's lz4 and lzma modules (fixtures/make_fixtures.py).

namespace
{
typedef std::vector<uint8_t> Bytes;

// A file that cannot be opened reads as an empty vector, with no error raised, so a missing
// fixture shows up only in a later check.
Bytes Fixture(const char* name)
{
    std::string path(PALVO_SOURCE_DIR);
    path.append("/Tests/Compression/fixtures/").append(name);
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Text(const char* text)
{
    return Bytes(text, text + std::string(text).size());
}

// Owns one decoder of each kind for the length of a test. The destructor frees them under the
// label they were created with, and it also runs when a failed ASSERT leaves the test early.
struct Decompressors
{
    IDecompressor* lz4 = CreateDecompressor(kCompressionLz4, kMemFile);
    IDecompressor* lzma = CreateDecompressor(kCompressionLzma, kMemFile);
    ~Decompressors()
    {
        PALVO_DELETE(lz4, kMemFile);
        PALVO_DELETE(lzma, kMemFile);
    }
};

// Decodes the whole block into a buffer of the given capacity; empty on refusal.
bool Decode(IDecompressor* d, const Bytes& block, size_t capacity, Bytes& out, uint32_t* consumed = nullptr)
{
    // One byte more than the decoder is told about. It keeps 0xEE unless the decoder writes past
    // its destination.
    out.assign(capacity + 1, 0xEE);
    // Both sizes go in as limits and come back as results: bytes read from the block and bytes
    // written to the destination.
    uint32_t sourceSize = static_cast<uint32_t>(block.size());
    uint32_t destinationSize = static_cast<uint32_t>(capacity);
    if (!d->Decompress(block.data(), &sourceSize, out.data(), &destinationSize))
        return false;
    EXPECT_EQ(out[capacity], 0xEE) << "wrote past the destination";
    out.resize(destinationSize);
    if (consumed != nullptr)
        *consumed = sourceSize;
    return true;
}
}

TEST(Compression, FactoriesChooseByKind)
{
    struct Case
    {
        uint32_t kind;
        bool compressor;
        int decompressorType;   // -1: none
    };
    // The kind a decoder reports can differ from the kind asked for, as in the LZ4HC row. The last
    // row uses a number for which both factories must return null.
    const Case cases[] = {
        {kCompressionNone, false, -1},
        {kCompressionLzma, false, kCompressionLzma},
        {kCompressionLz4, true, kCompressionLz4},
        {kCompressionLz4HC, false, kCompressionLz4},   // read as LZ4; never written
        {4, false, -1},
    };
    for (const Case& c : cases)
    {
        ICompressor* compressor = CreateCompressor(c.kind, kMemFile);
        IDecompressor* decompressor = CreateDecompressor(c.kind, kMemFile);
        EXPECT_EQ(compressor != nullptr, c.compressor) << c.kind;
        if (compressor != nullptr)
        {
            EXPECT_EQ(compressor->GetCompressionType(), kCompressionLz4);
        }
        EXPECT_EQ(decompressor == nullptr ? -1 : static_cast<int>(decompressor->GetCompressionType()), c.decompressorType) << c.kind;
        PALVO_DELETE(compressor, kMemFile);
        PALVO_DELETE(decompressor, kMemFile);
    }
}

TEST(Compression, Lz4WorstCaseSizeAndNoStreaming)
{
    Lz4Compressor c;
    // The bound is n + n / 255 + 16 in whole numbers: 0 gives 16, and 255 gives 255 + 1 + 16 =
    // 272. 0x7E000000 is the largest input LZ4 takes, so one byte more gives 0.
    EXPECT_EQ(c.GetMaxCompressedSize(0), 16u);
    EXPECT_EQ(c.GetMaxCompressedSize(255), 255u + 1 + 16);
    EXPECT_EQ(c.GetMaxCompressedSize(0x7E000000u), 0x7E000000u + 0x7E000000u / 255 + 16);
    EXPECT_EQ(c.GetMaxCompressedSize(0x7E000001u), 0u);

    void* state = nullptr;
    EXPECT_FALSE(c.CreateStreamState(&state, 0));
    Lz4Decompressor d;
    EXPECT_FALSE(d.CreateStreamState(&state));
    uint32_t a = 1, b = 1;
    uint8_t byte = 0;
    EXPECT_FALSE(d.DecompressStream(&byte, &byte, &a, &byte, &b, true));
}

TEST(Compression, Lz4DecodesHandWrittenAndLibraryBlocks)
{
    Decompressors d;
    Bytes out;
    // Token 0x50: five literals, no match.
    ASSERT_TRUE(Decode(d.lz4, Bytes{0x50, 'h', 'e', 'l', 'l', 'o'}, 5, out));
    EXPECT_EQ(out, Text("hello"));
    // One literal 'a', then a match of 4 + 4 bytes at offset 1 (overlapping), then five literals.
    ASSERT_TRUE(Decode(d.lz4, Bytes{0x14, 'a', 0x01, 0x00, 0x50, 'b', 'c', 'd', 'e', 'f'}, 64, out));
    // The token 0x14 has 1 literal in its high half and match length 4 in its low half, to which
    // LZ4 adds 4. That gives 1 + 8 = 9 times 'a' and then five literals, 14 bytes in all.
    EXPECT_EQ(out, Text("aaaaaaaaabcdef"));

    const Bytes plain = Fixture("plain.bin");
    const Bytes block = Fixture("plain.lz4block");
    ASSERT_FALSE(plain.empty());
    ASSERT_TRUE(Decode(d.lz4, block, plain.size(), out));
    EXPECT_EQ(out, plain);
}

TEST(Compression, Lz4RefusesBadBlocksAndSizes)
{
    Decompressors d;
    const Bytes plain = Fixture("plain.bin");
    const Bytes block = Fixture("plain.lz4block");
    Bytes out;
    EXPECT_FALSE(Decode(d.lz4, Bytes(block.begin(), block.begin() + block.size() / 2), plain.size(), out)) << "truncated";
    EXPECT_FALSE(Decode(d.lz4, block, plain.size() - 1, out)) << "destination too small";
    // The offset 0x0005 reaches five bytes back when only one byte has been written.
    EXPECT_FALSE(Decode(d.lz4, Bytes{0x14, 'a', 0x05, 0x00, 0x50, 'b', 'c', 'd', 'e', 'f'}, 64, out)) << "match before the start";
    EXPECT_FALSE(Decode(d.lz4, Bytes{0x50, 'h', 'e'}, 64, out)) << "literals cut short";

    // Capacities the library cannot take are refused before it is called (no such buffer exists).
    uint8_t byte = 0;
    uint32_t sourceSize = 1;
    uint32_t destinationSize = 0x7FFFFFFFu;
    EXPECT_FALSE(d.lz4->Decompress(&byte, &sourceSize, &byte, &destinationSize));
    // The first call may have changed both sizes, so they are set again; now the source is the one
    // that is too large.
    sourceSize = 0x7FFFFFFFu;
    destinationSize = 1;
    EXPECT_FALSE(d.lz4->Decompress(&byte, &sourceSize, &byte, &destinationSize));
}

TEST(Compression, Lz4CompressorOutputDecodesWithTheLibraryTool)
{
    const Bytes plain = Fixture("plain.bin");
    Lz4Compressor c;
    // Room for the worst case. The size goes in as that room and comes back as the length of the
    // block, to which the buffer is then cut.
    Bytes block(c.GetMaxCompressedSize(static_cast<uint32_t>(plain.size())));
    uint32_t size = static_cast<uint32_t>(block.size());
    ASSERT_TRUE(c.Compress(plain.data(), static_cast<uint32_t>(plain.size()), block.data(), &size, 0));
    ASSERT_GT(size, 0u);
    ASSERT_LT(size, plain.size());
    block.resize(size);

    uint32_t small = 8;
    Bytes tiny(small);
    EXPECT_FALSE(c.Compress(plain.data(), static_cast<uint32_t>(plain.size()), tiny.data(), &small, 0)) << "output limit";
    uint32_t huge = 0x7FFFFFFFu;
    EXPECT_FALSE(c.Compress(plain.data(), 16, tiny.data(), &huge, 0));

    // Python's lz4 module decodes what we wrote.
    const char* tmp = std::getenv("PALVO_TEST_TMP");
    const std::string folder = tmp != nullptr ? tmp : "/tmp";
    std::system(("mkdir -p '" + folder + "'").c_str());
    const std::string blockPath = folder + "/ours.lz4block";
    const std::string plainPath = folder + "/ours.plain";
    // The stream is a temporary that ends with this statement, which closes the file. Otherwise
    // the Python process below could read a file that is not fully written out yet.
    std::ofstream(blockPath, std::ios::binary).write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    if (std::system("/usr/bin/python3 -c 'import lz4.block' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-lz4 is not installed";
    // A raw LZ4 block does not hold its plain size, so the size is passed as the third argument. A
    // nonzero exit code from Python fails the assertion below.
    const std::string command = "/usr/bin/python3 -c \"import lz4.block,sys; d=open(sys.argv[1],'rb').read(); "
                                "open(sys.argv[2],'wb').write(lz4.block.decompress(d, uncompressed_size=int(sys.argv[3])))\" '" +
                                blockPath + "' '" + plainPath + "' " + std::to_string(plain.size());
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(plainPath, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), plain);
}

TEST(Compression, LzmaDecodesLibraryBlock)
{
    Decompressors d;
    const Bytes plain = Fixture("plain.bin");
    const Bytes block = Fixture("plain.lzmablock");
    // LZMA packs the three settings as (pb * 5 + lp) * 9 + lc, here (2 * 5 + 0) * 9 + 3 = 93 =
    // 0x5D.
    ASSERT_EQ(block[0], 0x5D);   // lc 3, lp 0, pb 2
    Bytes out;
    uint32_t consumed = 0;
    ASSERT_TRUE(Decode(d.lzma, block, plain.size() + 100, out, &consumed));
    EXPECT_EQ(out, plain);
    EXPECT_EQ(consumed, block.size());

    // A smaller destination takes the first bytes: blocks need no end mark.
    ASSERT_TRUE(Decode(d.lzma, block, 1000, out));
    EXPECT_EQ(out, Bytes(plain.begin(), plain.begin() + 1000));
}

TEST(Compression, LzmaRefusesBadBlocks)
{
    Decompressors d;
    const Bytes plain = Fixture("plain.bin");
    const Bytes block = Fixture("plain.lzmablock");
    Bytes corrupt = block;
    // Bytes 0 to 4 are the properties, one for lc, lp and pb and four for the dictionary size; the
    // coded data starts at index 5.
    corrupt[5] = 0x80;   // the range coder's first byte is always 0
    Bytes badProperties = block;
    // Valid values end at (4 * 5 + 4) * 9 + 8 = 224, and this is 255.
    badProperties[0] = 0xFF;   // lc/lp/pb beyond their ranges

    struct Case
    {
        const char* what;
        Bytes block;
    };
    const Case cases[] = {
        {"truncated", Bytes(block.begin(), block.begin() + block.size() / 2)},
        {"corrupt", corrupt},
        {"bad properties", badProperties},
        {"shorter than the properties", Bytes(block.begin(), block.begin() + 3)},
        {"empty", Bytes()},
    };
    for (const Case& c : cases)
    {
        Bytes out;
        EXPECT_FALSE(Decode(d.lzma, c.block, plain.size(), out)) << c.what;
    }
}

TEST(Compression, LzmaStreamsInPieces)
{
    Decompressors d;
    const Bytes plain = Fixture("plain.bin");
    const Bytes block = Fixture("plain.lzmablock");
    void* state = nullptr;
    ASSERT_TRUE(d.lzma->CreateStreamState(&state));
    ASSERT_NE(state, nullptr);

    // Three bytes cannot hold the properties.
    uint32_t in = 3;
    uint8_t scratch[16];
    uint32_t outSize = sizeof(scratch);
    EXPECT_FALSE(d.lzma->DecompressStream(state, block.data(), &in, scratch, &outSize, false));
    EXPECT_FALSE(d.lzma->DecompressStream(nullptr, block.data(), &in, scratch, &outSize, false));

    // A fresh state decodes the whole stream fed in small pieces into a small window.
    ASSERT_TRUE(d.lzma->CreateStreamState(&state));
    Bytes out;
    size_t fed = 0;
    // The guard count ends the loop if the decoder stops making progress. Once the block is used
    // up, piece is 0 and last stays true, and further calls fetch the output that is still to
    // come.
    for (int guard = 0; guard < 100000 && out.size() < plain.size(); ++guard)
    {
        uint32_t piece = static_cast<uint32_t>(std::min<size_t>(97, block.size() - fed));
        uint8_t window[300];
        uint32_t produced = sizeof(window);
        const bool last = fed + piece == block.size();
        ASSERT_TRUE(d.lzma->DecompressStream(state, block.data() + fed, &piece, window, &produced, last));
        // The decoder has set piece to what it took, which can be less than it was offered; the
        // rest is offered again in the next round.
        fed += piece;
        out.insert(out.end(), window, window + produced);
    }
    EXPECT_EQ(out, plain);

    // A state reused after a full stream starts over.
    ASSERT_TRUE(d.lzma->CreateStreamState(&state));
    in = static_cast<uint32_t>(block.size());
    Bytes whole(plain.size());
    uint32_t produced = static_cast<uint32_t>(whole.size());
    ASSERT_TRUE(d.lzma->DecompressStream(state, block.data(), &in, whole.data(), &produced, true));
    EXPECT_EQ(whole, plain);
    d.lzma->ReleaseStreamState(state);
}

// A stream decoder's dictionary starts small and grows with its output, up to the size the
// stream gives, and then wraps: matches 80 KiB back decode across both.
TEST(Compression, LzmaStreamDictionaryGrowsThenWraps)
{
    Decompressors d;
    const Bytes block = Fixture("repeated.lzmablock");
    ASSERT_EQ(block[0], 0x5D);
    ASSERT_EQ(Bytes(block.begin() + 1, block.begin() + 5), (Bytes{0x00, 0x80, 0x01, 0x00})) << "a 96 KiB dictionary";
    // 245,760 bytes against a dictionary of 98,304 (0x00018000, stored low byte first), so the
    // dictionary has to wrap. The 80 KiB period is smaller than the dictionary, which keeps the
    // previous copy within reach.
    const size_t size = 3 * 80 * 1024;
    Bytes whole;
    ASSERT_TRUE(Decode(d.lzma, block, size, whole));
    ASSERT_EQ(whole.size(), size);
    for (size_t i = 0; i + 80 * 1024 < size; ++i)
        ASSERT_EQ(whole[i], whole[i + 80 * 1024]) << i;

    void* state = nullptr;
    ASSERT_TRUE(d.lzma->CreateStreamState(&state));
    Bytes out;
    size_t fed = 0;
    for (int guard = 0; guard < 10000 && out.size() < size; ++guard)
    {
        uint32_t piece = static_cast<uint32_t>(std::min<size_t>(10000, block.size() - fed));
        // The final call is the one whose window reaches the end of the data, as the archive
        // reader makes it.
        Bytes window(std::min<size_t>(128 * 1024, size - out.size()));
        uint32_t produced = static_cast<uint32_t>(window.size());
        // True only when the input ends with this piece and the window also covers the rest of the
        // output. One of the two alone is not yet the end.
        const bool last = fed + piece == block.size() && out.size() + window.size() == size;
        ASSERT_TRUE(d.lzma->DecompressStream(state, block.data() + fed, &piece, window.data(), &produced, last));
        fed += piece;
        out.insert(out.end(), window.begin(), window.begin() + produced);
    }
    d.lzma->ReleaseStreamState(state);
    EXPECT_EQ(out, whole);
}

// Stream properties that ask for a 1.3 GB dictionary allocate no such thing for a stream of
// 22 KiB; the stream still decodes.
TEST(Compression, LzmaStreamPropertiesAllocateWhatTheOutputNeeds)
{
    Decompressors d;
    const Bytes plain = Fixture("plain.bin");
    Bytes block = Fixture("plain.lzmablock");
    for (int i = 1; i < 5; ++i)
        block[i] = 0x51;   // dictionary size 0x51515151, little-endian
    AllocationProbe probe;
    void* state = nullptr;
    ASSERT_TRUE(d.lzma->CreateStreamState(&state));
    uint32_t in = static_cast<uint32_t>(block.size());
    Bytes out(plain.size());
    uint32_t produced = static_cast<uint32_t>(out.size());
    ASSERT_TRUE(d.lzma->DecompressStream(state, block.data(), &in, out.data(), &produced, true));
    d.lzma->ReleaseStreamState(state);
    EXPECT_EQ(out, plain);
    // 1 MiB is far above the 22 KiB of output and far below the dictionary size that the
    // properties ask for.
    EXPECT_LE(probe.LargestAllocation(), 1024u * 1024u);
}
