/*
 * Checks vertex buffers from three sides: copying channels between formats, resizing and laying
 * out interleaved channels, and reading and writing the stored form. Channels are named by bits in
 * a mask, so bit 0 is position, bit 2 colour, bit 3 the first texture coordinate and bit 7 the
 * tangent. The copy tests wrap plain arrays as one-channel views, while the stream tests assemble
 * bytes with the small writers below and compare them with what the reader and writer do. Channel
 * tables of older lengths are brought to the eight-channel layout while reading, and tables that
 * do not fit are refused with an error and an empty mask.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Graphics/VertexData.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
// A one-channel view of a caller's array, as the mesh uses to copy channels in and out.
template<class T>
void ViewChannel(VertexData& view, std::vector<T>& values, uint32_t vertices, int channel, uint8_t format, uint8_t dimension)
{
    // The view works directly on the caller's memory, so what is copied into it appears in the
    // vector. The vector therefore has to outlive the view and must not be resized while it is in
    // use.
    view.InitExternalChannel(values.data(), vertices, channel, ChannelFormatDimension{format, dimension});
}

// Low byte first, so 0x85 becomes 85 00 00 00.
void PutU32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Goes through the bit pattern, so -1.0f is stored as 00 00 80 BF without any rounding.
void PutFloat(Bytes& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

// The streamed form: mask, count, records, data size, the bytes.
Bytes VertexDataStream(uint32_t mask, uint32_t vertices, const std::vector<ChannelInfo>& records, const Bytes& data, uint32_t storedSize)
{
    // The stored size is written as given and not taken from the data, so the two are separate
    // inputs; the callers here pass the payload's length.
    Bytes out;
    PutU32(out, mask);
    PutU32(out, vertices);
    PutU32(out, static_cast<uint32_t>(records.size()));
    // Four bytes per record, in the order stream, offset, format, dimension. Eight records make 32
    // bytes, six make 24, and an empty table leaves just its zero count.
    for (const ChannelInfo& r : records)
        out.insert(out.end(), {r.stream, r.offset, r.format, r.dimension});
    PutU32(out, storedSize);
    out.insert(out.end(), data.begin(), data.end());
    // Pads to a multiple of four. The header consists of whole words, so the padding depends on
    // the payload alone: 64 bytes need none, 63 bytes get one zero.
    while (out.size() % 4 != 0)
        out.push_back(0);
    return out;
}
}

// CopyChannelsFrom returns the mask of the channels it could not convert: 0 means everything asked
// for was copied. The sections go through float to bytes, bytes to float, widening, halves and an
// unsupported pair.
TEST(VertexDataTest, ChannelCopiesConvertBetweenFormats)
{
    struct Case
    {
        const char* name;
        std::vector<float> floats;
        uint8_t format;
        std::vector<uint8_t> expected;
    };
    // Traced for signed bytes: -0.5 * 127 + 0.5 = -63, which is 0xC1, and -1.5 is clamped to -1,
    // giving floor(-126.5) = -127, which is 0x81. For colour bytes: 0.5 * 255 + 0.5 = 128, and 0.2
    // * 255 + 0.5 = 51.5 is cut to 51.
    const std::vector<Case> toBytes = {
        {"signed bytes: clamp, then floor(x * 127 + 0.5)", {1.5f, -1.5f, 0.5f, -0.5f}, kChannelFormatByte, {127, 0x81, 64, 0xC1}},
        {"colour bytes: clamp, then x * 255 + 0.5 truncated", {0.5f, -0.25f, 2.0f, 0.2f}, kChannelFormatColor, {128, 0, 255, 51}},
    };
    for (const Case& c : toBytes)
    {
        std::vector<float> source = c.floats;
        // 0xEE is none of the expected results, so a byte the copy skipped would stand out.
        std::vector<uint8_t> target(4, 0xEE);
        VertexData from, to;
        ViewChannel(from, source, 1, kShaderChannelColor, kChannelFormatFloat, 4);
        ViewChannel(to, target, 1, kShaderChannelColor, c.format, 4);
        // Mask 0x04 is bit 2, the colour channel that both views were set up with; the mask and
        // the channel number have to agree.
        EXPECT_EQ(to.CopyChannelsFrom(1, 0x04, from), 0u) << c.name;
        EXPECT_EQ(target, c.expected) << c.name;
    }

    // Colour x4 into float x4: byte / 255.
    std::vector<uint8_t> color = {0, 51, 255, 128};
    std::vector<float> wide(4, -1.0f);
    VertexData colorView, wideView;
    ViewChannel(colorView, color, 1, kShaderChannelColor, kChannelFormatColor, 4);
    ViewChannel(wideView, wide, 1, kShaderChannelColor, kChannelFormatFloat, 4);
    wideView.CopyChannelsFrom(1, 0x04, colorView);
    EXPECT_EQ(wide, (std::vector<float>{0.0f, 0.2f, 1.0f, 128.0f / 255.0f}));

    // Float x2 into float x4 zeroes components 3 and 4; halves widen exactly.
    std::vector<float> two = {3.0f, 4.0f};
    // Prefilled with -1 so that the zeros in components 3 and 4 can only come from the copy.
    std::vector<float> four(4, -1.0f);
    VertexData twoView, fourView;
    ViewChannel(twoView, two, 1, kShaderChannelTexCoord0, kChannelFormatFloat, 2);
    ViewChannel(fourView, four, 1, kShaderChannelTexCoord0, kChannelFormatFloat, 4);
    fourView.CopyChannelsFrom(1, 0x08, twoView);
    EXPECT_EQ(four, (std::vector<float>{3.0f, 4.0f, 0.0f, 0.0f}));

    // Covers a normal value, a negative one, the smallest subnormal half and infinity; a
    // conversion that treats the exponent alike in all four cases would get the last two wrong.
    std::vector<uint16_t> halves = {0x3C00, 0xC000, 0x0001, 0x7C00};  // 1, -2, 2^-24, infinity
    std::vector<float> widened(4);
    VertexData halfView, widenedView;
    ViewChannel(halfView, halves, 1, kShaderChannelTangent, kChannelFormatFloat16, 4);
    ViewChannel(widenedView, widened, 1, kShaderChannelTangent, kChannelFormatFloat, 4);
    widenedView.CopyChannelsFrom(1, 0x80, halfView);
    EXPECT_EQ(widened, (std::vector<float>{1.0f, -2.0f, std::ldexp(1.0f, -24), std::numeric_limits<float>::infinity()}));

    // Signed bytes to colour bytes is no known conversion: reported, the target untouched.
    std::vector<uint8_t> signedBytes = {1, 2, 3, 4};
    std::vector<uint8_t> untouched(4, 0xEE);
    VertexData signedView, untouchedView;
    ViewChannel(signedView, signedBytes, 1, kShaderChannelColor, kChannelFormatByte, 4);
    ViewChannel(untouchedView, untouched, 1, kShaderChannelColor, kChannelFormatColor, 4);
    // Set up before the copy so that the message logged during it can be compared afterwards.
    CapturedLog log;
    // The unsupported channel's own bit comes back, which lets a caller tell which channels
    // failed.
    EXPECT_EQ(untouchedView.CopyChannelsFrom(1, 0x04, signedView), 0x04u);
    EXPECT_EQ(SerializeErrors(), std::vector<std::string>{"Unsupported conversion of vertex formats"});
    EXPECT_EQ(untouched, std::vector<uint8_t>(4, 0xEE));
}

// One buffer is taken through growth, default filling, byte swapping and a partial copy, so each
// step depends on the state left by the one before.
TEST(VertexDataTest, ResizeKeepsValuesAndDefaultsFillColourWhite)
{
    VertexData data;
    data.Resize(2, 0x01, 0, kSingleStreamMasks, kDefaultChannelFormats);
    // This pointer is not used after the next Resize. Adding a channel changes the stride, so the
    // positions are fetched again through GetChannelPointer.
    float* p = reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelVertex, 1));
    p[0] = 7.0f;
    data.Resize(3, 0x05, 0, kSingleStreamMasks, kDefaultChannelFormats);  // add colour
    // Position takes 12 bytes and colour 4, so vertex 1 moves from byte 12 to byte 16 and its
    // value has to be carried along.
    EXPECT_EQ(data.GetStream(0).stride, 16);
    EXPECT_EQ(reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelVertex, 1))[0], 7.0f);
    // Vertex 2 did not exist before the resize; its position starts at zero.
    EXPECT_EQ(reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelVertex, 2))[0], 0.0f);
    // The range is a first vertex and a count: 1 and 2 cover vertices 1 and 2. Filling overwrites
    // existing data, so the 7 stored in vertex 1 goes back to 0 while colour becomes white.
    data.FillDefaultValues(1, 2, 0x05);
    const uint8_t* color = data.GetChannelPointer(kShaderChannelColor, 2);
    EXPECT_EQ((std::vector<uint8_t>(color, color + 4)), std::vector<uint8_t>(4, 0xFF));
    EXPECT_EQ(reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelVertex, 1))[0], 0.0f);
    EXPECT_EQ(data.GetChannelPointer(kShaderChannelColor, 0)[0], 0) << "vertex 0 is outside the range";

    // Swapping bytes turns floats around, never colour bytes.
    float* first = reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelVertex, 0));
    first[0] = 1.0f;  // 00 00 80 3F
    // Reverses the bytes within each float but leaves the colour channel as it is, since its
    // components are single bytes and have no byte order.
    data.SwapEndianness();
    const uint8_t* swapped = data.GetChannelPointer(kShaderChannelVertex, 0);
    EXPECT_EQ((std::vector<uint8_t>(swapped, swapped + 4)), (std::vector<uint8_t>{0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(data.GetChannelPointer(kShaderChannelColor, 2)[0], 0xFF);

    // Builds a second buffer from the channels in the mask alone; the colour of vertex 2 must
    // survive although its offset and stride differ without the position.
    VertexData subset(data, 0x04);
    EXPECT_EQ(subset.GetChannelMask(), 0x04u);
    EXPECT_EQ(subset.GetChannelPointer(kShaderChannelColor, 2)[3], 0xFF);
}

// Offsets follow channel order, and the return value is the resulting vertex size. 0x8D selects
// bits 0, 2, 3 and 7, so the running sum is 0, 12, 16, 24 and ends at 40.
TEST(VertexDataTest, InterleavedHelpersPlaceChannelsInOrder)
{
    uint8_t offsets[kShaderChannelCount] = {};
    // position 12, colour 4, uv0 8, tangent 16
    EXPECT_EQ(ComputeChannelOffsets(0x8D, kDefaultChannelFormats, offsets), 40u);
    EXPECT_EQ((std::vector<int>{offsets[0], offsets[2], offsets[3], offsets[7]}), (std::vector<int>{0, 12, 16, 24}));
    ChannelFormatDimension halfUV[kShaderChannelCount];
    // Copies the whole default table first, so that replacing one entry leaves the other channels
    // with their usual formats.
    std::memcpy(halfUV, kDefaultChannelFormats, sizeof(halfUV));
    halfUV[kShaderChannelTexCoord0] = ChannelFormatDimension{kChannelFormatFloat16, 2};
    ChannelInfo records[kShaderChannelCount] = {};
    // uv0 from the first table (4 bytes), position and normal from the defaults.
    EXPECT_EQ(ComputeInterleavedChannelLayoutWithDefaults(0x08, halfUV, 0x03, kDefaultChannelFormats, records), 28u);
    // Position and normal take 24 bytes and come first although they are chosen by the second
    // mask; the half-precision pair adds 4, for 28 in all.
    EXPECT_EQ(records[kShaderChannelTexCoord0].offset, 24);
    EXPECT_EQ(records[kShaderChannelTexCoord0].format, kChannelFormatFloat16);
    // An empty mask is valid input and gives a vertex size of 0.
    EXPECT_EQ(ComputeInterleavedChannelLayout(0, kDefaultChannelFormats, records), 0u);
}

// Reads tables with eight, six, seven and no records, plus damaged ones, and checks the channel
// mask, the split into streams and the logged error for each.
TEST(VertexDataTest, StoredChannelTablesOfEachLength)
{
    struct Case
    {
        const char* name;
        uint32_t mask;
        std::vector<ChannelInfo> records;
        uint32_t dataSize;
        uint32_t expectedMask;
        uint32_t expectedStreams[2];
        std::vector<std::string> errors;
    };
    // The row without records adds up like this: 0x2F loses bit 5 and gains bit 7, giving 0x8F;
    // stream 0 takes 2 * 40 = 80 bytes and stream 1 takes 2 * 12 = 24, so 104. In the rows for
    // stream 4 and dimension 5 the data size fits two vertices, so the size is not what gets them
    // refused. The second row is used again after the loop as cases[1], so its place in the list
    // matters.
    const std::vector<Case> cases = {
        // position, normal in stream 0 (stride 24), uv0 in stream 1 at 48: 64 bytes for 2 vertices
        {"8 records", 0x0B, {{0, 0, 0, 3}, {0, 12, 0, 3}, {}, {1, 0, 0, 2}, {}, {}, {}, {}}, 64, 0x0B, {0x03, 0x08}, {}},
        // position, colour (3 becomes 4) and the tangent as record 5: stride 32
        {"6 records", 0x85, {{0, 0, 0, 3}, {}, {0, 12, 2, 3}, {}, {}, {0, 16, 0, 4}}, 64, 0x85, {0x85, 0}, {}},
        {"7 records", 0x01, {{0, 0, 0, 3}, {}, {}, {}, {}, {}, {}}, 24, 0, {0, 0}, {"Unknown shader channel count"}},
        // bit 5 was the tangent: 0x8F with position, normal, tangent (40) and colour, uv0 at 80 (12)
        {"no records", 0x2F, {}, 104, 0x8F, {0x83, 0x0C}, {}},
        // faults the reader refuses like an unknown table
        {"bytes unlike the layout", 0x0B, {{0, 0, 0, 3}, {0, 12, 0, 3}, {}, {1, 0, 0, 2}, {}, {}, {}, {}}, 63, 0, {0, 0}, {"Unknown shader channel count"}},
        {"stream 4", 0x01, {{4, 0, 0, 3}, {}, {}, {}, {}, {}, {}, {}}, 24, 0, {0, 0}, {"Unknown shader channel count"}},
        {"format 5", 0x01, {{0, 0, 5, 3}, {}, {}, {}, {}, {}, {}, {}}, 24, 0, {0, 0}, {"Unknown shader channel count"}},
        {"dimension 5", 0x01, {{0, 0, 0, 5}, {}, {}, {}, {}, {}, {}, {}}, 40, 0, {0, 0}, {"Unknown shader channel count"}},
        {"offset past the stride", 0x01, {{0, 30, 0, 3}, {}, {}, {}, {}, {}, {}, {}}, 24, 0, {0, 0}, {"Unknown shader channel count"}},
    };
    for (const Case& c : cases)
    {
        Bytes payload(c.dataSize);
        // Byte i holds the value i. The longest payload has 104 bytes, so no value repeats and a
        // shifted copy cannot pass the comparison.
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(i);
        const Bytes stream = VertexDataStream(c.mask, 2, c.records, payload, c.dataSize);
        VertexData data;
        CapturedLog log;
        ReadStreamed<StreamedReadTransfer>(stream, data);
        EXPECT_EQ(SerializeErrors(), c.errors) << c.name;
        EXPECT_EQ(data.GetChannelMask(), c.expectedMask) << c.name;
        EXPECT_EQ(data.GetStream(0).channelMask, c.expectedStreams[0]) << c.name;
        EXPECT_EQ(data.GetStream(1).channelMask, c.expectedStreams[1]) << c.name;
        // Holds for the refused tables too: they lose their channels, but the data size read from
        // the stream stays.
        EXPECT_EQ(data.GetDataSize(), c.dataSize) << c.name;
        // The bytes are compared for the accepted tables; a refused table is checked by its error,
        // its empty mask and its size.
        if (c.errors.empty())
        {
            EXPECT_EQ(std::memcmp(data.GetDataPtr(), payload.data(), payload.size()), 0) << c.name;
        }
    }

    // 6 records: tangent in channel 7, uv2 and uv3 empty, colour widened to 4.
    const Bytes six = VertexDataStream(0x85, 2, cases[1].records, Bytes(64), 64);
    VertexData data;
    ReadStreamed<StreamedReadTransfer>(six, data);
    // The tangent was the sixth record, index 5, and has to move to channel 7. Its offset of 16
    // comes from the record unchanged: 12 for position plus 4 for colour.
    EXPECT_EQ(data.GetChannel(kShaderChannelTangent).offset, 16);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).dimension, 4);
    EXPECT_EQ(data.GetChannel(5).dimension, 0);
    EXPECT_EQ(data.GetChannel(6).dimension, 0);
    // No records: uv0 follows colour in stream 1, which starts at 80 (2 x 40).
    const Bytes none = VertexDataStream(0x2F, 2, {}, Bytes(104), 104);
    VertexData defaults;
    ReadStreamed<StreamedReadTransfer>(none, defaults);
    // A stream's offset counts from the start of the buffer, a channel's offset from the start of
    // its stream's vertex. The first vertex's uv0 therefore lies at 80 + 4 = 84.
    EXPECT_EQ(defaults.GetStream(1).offset, 80u);
    EXPECT_EQ(defaults.GetChannel(kShaderChannelTexCoord0).offset, 4);
    EXPECT_EQ(defaults.GetChannel(kShaderChannelTexCoord0).format, kChannelFormatFloat);
}

// Compares one written vertex with bytes put together by hand, then reads the same vertex back in
// both byte orders.
TEST(VertexDataTest, WritesEveryRecordAndTheBytes)
{
    VertexData data;
    data.Resize(1, 0x01, 0, kSingleStreamMasks, kDefaultChannelFormats);
    float* p = reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelVertex, 0));
    p[0] = 1.0f;
    p[1] = 2.0f;
    p[2] = -1.0f;
    Bytes expected;
    PutU32(expected, 0x01);
    PutU32(expected, 1);
    // Eight records are written although one channel is in use; the seven unused ones follow as 7
    // * 4 = 28 zero bytes.
    PutU32(expected, 8);
    expected.insert(expected.end(), {0, 0, 0, 3});
    expected.insert(expected.end(), 28, 0);
    PutU32(expected, 12);
    PutFloat(expected, 1.0f);
    PutFloat(expected, 2.0f);
    PutFloat(expected, -1.0f);
    const Bytes written = WriteStreamed(data);
    EXPECT_EQ(written, expected);
    // The other byte order: every 32-bit header value reversed, floats too; the mesh swaps the
    // vertex bytes after reading.
    const Bytes bigEndian = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0xBF, 0x80, 0, 0};
    VertexData swapped;
    // This reader turns the 32-bit header values around but leaves the vertex bytes in the stored
    // order, so SwapEndianness has to follow before the floats are read. The channel records
    // consist of single bytes and look alike in both orders.
    ReadStreamed<StreamedReadSwappedTransfer>(bigEndian, swapped);
    swapped.SwapEndianness();
    const float* q = reinterpret_cast<const float*>(swapped.GetChannelPointer(kShaderChannelVertex, 0));
    EXPECT_EQ((std::vector<float>(q, q + 3)), (std::vector<float>{1.0f, 2.0f, -1.0f}));
    VertexData same;
    // Reads the writer's own output back with the plain reader, where no swap may be applied.
    ReadStreamed<StreamedReadTransfer>(written, same);
    EXPECT_EQ(reinterpret_cast<float*>(same.GetChannelPointer(kShaderChannelVertex, 0))[2], -1.0f);
}
