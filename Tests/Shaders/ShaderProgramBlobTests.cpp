// Stored sub-program blobs: the reader's fields, bounds and malformed blobs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Tests/Shaders/ShaderTestSupport.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Appends little-endian words and padded strings, as the format writes them.
struct Blob
{
    Bytes bytes;
    Blob& W(uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return *this;
    }
    Blob& S(const std::string& s, uint8_t pad = 0)
    {
        W(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(pad);
        return *this;
    }
    // Header, no keywords, no program, the given bindings, then empty constant buffers and bindings.
    static Blob WithBinding(uint32_t source, uint32_t target)
    {
        Blob b;
        b.W(kGpuProgramBlobMagic).W(4).W(0).W(0).W(0).W(0).W(0).W(0).W(1).W(source).W(target).W(0).W(0);
        return b;
    }
};

std::unique_ptr<GpuProgramBinaryData> Read(const Bytes& b)
{
    return std::unique_ptr<GpuProgramBinaryData>(ReadGpuProgramBinaryData(b.data(), b.data() + b.size()));
}

// A record typed byte by byte: type 5, keyword "AB", program "hello", one binding, the loose
// parameters, one constant buffer, a texture, an unknown and a constant-buffer binding.
const Bytes kSmallRecord = {
    0xA6, 0xC8, 0x02, 0x0C,  // magic
    0x05, 0x00, 0x00, 0x00,  // type
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,  // unread
    0x01, 0x00, 0x00, 0x00,  // one keyword
    0x02, 0x00, 0x00, 0x00, 'A', 'B', 0xEE, 0xEE,  // "AB", padding of any value
    0x05, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o', 0x00, 0x00, 0x00,  // program of 5 bytes
    0x00, 0x01, 0x00, 0x00,  // extra source mask: channel 8
    0x01, 0x00, 0x00, 0x00,  // one channel binding
    0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // source 2 to target 1
    0x02, 0x00, 0x00, 0x00,  // two constant-buffer entries
    0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,  // loose: name "", size 16
    0x01, 0x00, 0x00, 0x00,  // one parameter
    0x02, 0x00, 0x00, 0x00, '_', 'A', 0x00, 0x00,  // "_A"
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,  // kind 0, rows 1, columns 3
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,  // vector, unread, location 8
    0x02, 0x00, 0x00, 0x00, 'c', 'b', 0x00, 0x00, 0x14, 0x00, 0x00, 0x00,  // "cb", size 20
    0x01, 0x00, 0x00, 0x00,  // one parameter
    0x02, 0x00, 0x00, 0x00, '_', 'M', 0x00, 0x00,  // "_M"
    0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00,  // kind 3, rows 4, columns (unused)
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,  // matrix, unread, location 32
    0x03, 0x00, 0x00, 0x00,  // three bindings
    0x02, 0x00, 0x00, 0x00, '_', 'T', 0x00, 0x00,  // "_T"
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0xFF,  // texture 1, 2D, no sampler
    0x01, 0x00, 0x00, 0x00, 'x', 0x00, 0x00, 0x00,  // "x"
    0x03, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,  // kind 3: skipped
    0x02, 0x00, 0x00, 0x00, 'c', 'b', 0x00, 0x00,  // "cb"
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // constant-buffer binding 2
};

class ShaderProgramBlobTest : public ShaderRecordingTest
{
};

TEST_F(ShaderProgramBlobTest, SmallRecordReadsFieldByField)
{
    auto record = Read(kSmallRecord);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->gpuProgramType, 5);
    EXPECT_EQ(record->gpuProgramIndex, -1);
    EXPECT_EQ(record->keywords.Count(), 1);
    EXPECT_TRUE(record->keywords.IsEnabled(GetShaderKeywordIndex("AB")));
    EXPECT_EQ(std::string(record->source.begin(), record->source.end()), "hello");
    EXPECT_EQ(record->channels.source[1], 2);
    EXPECT_EQ(record->channels.targetMask, 0x2u);
    EXPECT_EQ(record->channels.sourceMask, 0x104u);
    ASSERT_EQ(record->valueParams.size(), 1u);
    EXPECT_EQ(record->valueParams[0].name, "_A");
    EXPECT_EQ(record->valueParams[0].kind, 0);
    EXPECT_EQ(record->valueParams[0].index, 8);
    EXPECT_EQ(record->valueParams[0].columns, 3);
    EXPECT_TRUE(record->matrixParams.empty());
    ASSERT_EQ(record->constantBuffers.size(), 1u);
    const ParserConstantBuffer& cb = record->constantBuffers[0];
    EXPECT_EQ(cb.name, "cb");
    EXPECT_EQ(cb.size, 20);
    EXPECT_TRUE(cb.valueParams.empty());
    ASSERT_EQ(cb.matrixParams.size(), 1u);
    EXPECT_EQ(cb.matrixParams[0].name, "_M");
    EXPECT_EQ(cb.matrixParams[0].kind, 3);
    EXPECT_EQ(cb.matrixParams[0].rows, 4);
    EXPECT_EQ(cb.matrixParams[0].index, 32);
    ASSERT_EQ(record->textureParams.size(), 1u);
    EXPECT_EQ(record->textureParams[0].name, "_T");
    EXPECT_EQ(record->textureParams[0].index, 1);
    EXPECT_EQ(record->textureParams[0].dimension, 2);
    EXPECT_EQ(record->textureParams[0].samplerIndex, -1);
    EXPECT_TRUE(record->bufferParams.empty());
    ASSERT_EQ(record->constantBufferBindings.size(), 1u);
    EXPECT_EQ(record->constantBufferBindings[0].name, "cb");
    EXPECT_EQ(record->constantBufferBindings[0].index, 2);

    // Trailing bytes change nothing.
    Bytes longer = kSmallRecord;
    longer.insert(longer.end(), {1, 2, 3, 4, 5});
    auto again = Read(longer);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->constantBufferBindings.size(), 1u);
}

TEST_F(ShaderProgramBlobTest, RecordCutAtAnyOffsetIsRefused)
{
    // Each cut copy lives in a buffer of its own length, so a read past it is caught.
    for (size_t length = 0; length < kSmallRecord.size(); ++length)
    {
        std::unique_ptr<uint8_t[]> cut(new uint8_t[length == 0 ? 1 : length]);
        std::memcpy(cut.get(), kSmallRecord.data(), length);
        std::unique_ptr<GpuProgramBinaryData> record(ReadGpuProgramBinaryData(cut.get(), cut.get() + length));
        EXPECT_EQ(record, nullptr) << "cut at " << length;
    }
}

TEST_F(ShaderProgramBlobTest, PeekReadsTheTypeOfAnyBlobWithTheMagic)
{
    const Bytes eight = {0xA6, 0xC8, 0x02, 0x0C, 0x04, 0x00, 0x00, 0x00};
    EXPECT_EQ(PeekGpuProgramBinaryType(eight.data(), eight.data() + 8), 4u);
    EXPECT_EQ(Read(eight), nullptr);
    EXPECT_EQ(PeekGpuProgramBinaryType(eight.data(), eight.data() + 4), 0u);
    const Bytes other = {0xA7, 0xC8, 0x02, 0x0C, 0x04, 0x00, 0x00, 0x00};
    EXPECT_EQ(PeekGpuProgramBinaryType(other.data(), other.data() + 8), 0u);
    Bytes wrongMagic = kSmallRecord;
    wrongMagic[0] = 0xA7;
    EXPECT_EQ(Read(wrongMagic), nullptr);
    EXPECT_EQ(GetBinarySubProgramType(kSmallRecord.data(), kSmallRecord.size()), 5u);
}

TEST_F(ShaderProgramBlobTest, ChannelBindingsOutsideTheTableAreMalformed)
{
    struct Case
    {
        uint32_t source, target;
        bool read;
        uint32_t targetMask, sourceMask;
    };
    const Case cases[] = {
        {0, 0, true, 0x1u, 0x1u},
        {31, 27, true, 1u << 27, 1u << 31},
        {3, 0xFFFFFFFFu, true, 0u, 0x8u},
        {0, 28, false, 0, 0},
        {0, 0x7FFFFFFFu, false, 0, 0},
        {32, 0, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        auto record = Read(Blob::WithBinding(c.source, c.target).bytes);
        ASSERT_EQ(record != nullptr, c.read) << c.source << " to " << c.target;
        if (record)
        {
            EXPECT_EQ(record->channels.targetMask, c.targetMask);
            EXPECT_EQ(record->channels.sourceMask, c.sourceMask);
        }
    }
}

TEST_F(ShaderProgramBlobTest, KeywordsProgramLengthsAndBindings)
{
    // The same keyword twice sets one bit; two names set two.
    Blob keywords;
    keywords.W(kGpuProgramBlobMagic).W(4).W(0).W(0).W(0).W(3).S("K_ONE").S("K_TWO").S("K_ONE").W(0).W(0).W(0).W(0).W(0);
    auto record = Read(keywords.bytes);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->keywords.Count(), 2);
    EXPECT_TRUE(record->source.empty());

    // A program or a string longer than the blob, even by a wrap-around of its padding.
    for (uint32_t length : {0xFFFFFFFFu, 0xFFFFFFFDu, 9u})
    {
        Blob program;
        program.W(kGpuProgramBlobMagic).W(4).W(0).W(0).W(0).W(0).W(length).W(0).W(0).W(0).W(0);
        EXPECT_EQ(Read(program.bytes), nullptr) << length;
        Blob name;
        name.W(kGpuProgramBlobMagic).W(4).W(0).W(0).W(0).W(1).W(length).W(0).W(0).W(0).W(0).W(0);
        EXPECT_EQ(Read(name.bytes), nullptr) << length;
    }

    // Texture sampler from the upper 24 bits; buffer bindings; a huge count with no entries.
    Blob bindings;
    bindings.W(kGpuProgramBlobMagic).W(4).W(0).W(0).W(0).W(0).W(0).W(0).W(0).W(0).W(2);
    bindings.S("_T").W(0).W(5).W(0x00000302u).S("_B").W(2).W(6).W(0);
    record = Read(bindings.bytes);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->textureParams.size(), 1u);
    EXPECT_EQ(record->textureParams[0].dimension, 2);
    EXPECT_EQ(record->textureParams[0].samplerIndex, 3);
    ASSERT_EQ(record->bufferParams.size(), 1u);
    EXPECT_EQ(record->bufferParams[0].index, 6);
    Blob huge;
    huge.W(kGpuProgramBlobMagic).W(4).W(0).W(0).W(0).W(0xFFFFFFFFu);
    EXPECT_EQ(Read(huge.bytes), nullptr);

    std::string text = "unchanged";
    const Bytes cut = {0x08, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e'};
    const uint8_t* cursor = cut.data();
    EXPECT_FALSE(ReadPaddedBlobString(cursor, cut.data() + cut.size(), text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(cursor, cut.data());
    const Bytes five = {0x05, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 0xFF};
    cursor = five.data();
    EXPECT_TRUE(ReadPaddedBlobString(cursor, five.data() + five.size(), text));
    EXPECT_EQ(text, "abcde");
    EXPECT_EQ(cursor, five.data() + 12);
}
}
