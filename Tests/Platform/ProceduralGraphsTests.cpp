// The procedural-graph kit on its own: link, render, shuffles, formats, UID clashes, seeds and
// damaged assemblies. Expected bytes are worked out by hand from the node definitions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include <etc1.h>

#include "Platform/ProceduralGraphs/ProceduralGraphAssembly.h"
#include "Platform/ProceduralGraphs/ProceduralGraphs.h"

using namespace ProceduralGraphs;

namespace
{
// The tests reach this graph by fixed UIDs: 10 is the seed input, at index 0, and 11 is the noise
// output. The output is side x side, and a test that needs another shape changes outputs[0] before
// it pushes the graph.
AssemblyGraph NoiseGraph(uint16_t side)
{
    AssemblyInput seed;
    seed.uid = 10;
    seed.type = 4;
    seed.name = "$randomseed";
    AssemblyNode noise;
    noise.kind = kNodeNoise;
    noise.arg[0] = 0;
    noise.arg[1] = 4;
    return OneNodeGraph("Noise", {seed}, noise, 11, side, side);
}

// "Flat": output 1 (4 x 4) of one opaque colour.
AssemblyGraph FlatGraph(float r, float g, float b)
{
    // The colour goes in as FloatBits of each component, with alpha fixed at 1, so the tests need
    // to give only red, green and blue.
    AssemblyNode colour;
    colour.kind = kNodeConstantColor;
    colour.arg[0] = FloatBits(r);
    colour.arg[1] = FloatBits(g);
    colour.arg[2] = FloatBits(b);
    colour.arg[3] = FloatBits(1.0f);
    return OneNodeGraph("Flat", {}, colour, 1, 4, 4);
}

// The identity shuffle: channel c takes channel c of output uid, and the pair 0, 1 keeps its range
// as it is. Swapping the pair to 1, 0 inverts a channel. The braces zero the remaining fields,
// customFlag among them.
ChannelShuffle Plain(uint32_t uid)
{
    ChannelShuffle s{};
    for (uint32_t c = 0; c < 4; ++c)
        s.channels[c] = ChannelEntry{uid, c, 0.0f, 1.0f};
    return s;
}

// One call of the UID collision callback. As the two-push test expects them, kind 0 is an output
// and kind 1 an input. The equality operator is there so that whole vectors of clashes can be
// compared in order.
struct Clash
{
    uint32_t kind, oldUID, newUID;
    bool operator==(const Clash& o) const { return kind == o.kind && oldUID == o.oldUID && newUID == o.newUID; }
};

// Entry i of both vectors belongs to the same delivery. Receive has freed the memory that
// results[i].pixels points to, so tests must read the pixels from bytes[i] and use results only
// for size and format.
struct Delivered
{
    std::vector<OutputResult> results;
    std::vector<std::vector<uint8_t>> bytes;
};

// Memory comes from malloc because Receive gives the pixels back with free; the two must be
// changed together. The user pointer and the last argument are ignored.
void* Allocate(void*, size_t size, size_t)
{
    return std::malloc(size);
}

// The receiver owns the pixels it is handed. The bytes are copied out first, because the buffer is
// gone after the free at the end.
void Receive(void* user, Handle*, const OutputResult& result)
{
    Delivered& d = *static_cast<Delivered*>(user);
    d.results.push_back(result);
    d.bytes.emplace_back(result.pixels, result.pixels + result.size);
    std::free(result.pixels);
}

// Each test gets its own linker context, link handle and engine context. The engine handle starts
// null, because it can be made only from linked data, which a test produces later.
class ProceduralGraphsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkerContextCreate(&linker, kInterfaceVersion, kPlatform), kOk);
        // The callback is set before anything is pushed, so no renumbering goes unrecorded. The
        // lambda captures nothing, as a plain function pointer must, and finds the vector through
        // the user pointer.
        ASSERT_EQ(LinkerContextSetCallback(
                      linker, kCallbackUidCollision,
                      [](void* user, uint32_t kind, uint32_t o, uint32_t n) { static_cast<std::vector<Clash>*>(user)->push_back({kind, o, n}); }, &clashes),
                  kOk);
        ASSERT_EQ(LinkerHandleCreate(&link, linker), kOk);
        ASSERT_EQ(ContextCreate(&context, &Receive, &Allocate, &delivered), kOk);
    }
    void TearDown() override
    {
        // Handles go before the contexts they were made from. A test that never makes an engine
        // handle leaves this null.
        if (handle != nullptr)
            HandleRelease(handle);
        LinkerHandleRelease(link);
        LinkerContextRelease(linker);
        ContextRelease(context);
    }
    void Push(const std::vector<AssemblyGraph>& graphs)
    {
        // The serialised bytes live only until this helper returns, so the tests rely on the link
        // handle not needing them afterwards. A failed assertion here leaves the helper but not
        // the test that called it.
        const std::vector<uint8_t> bytes = WriteAssembly(graphs);
        ASSERT_EQ(LinkerHandlePushAssemblyMemory(link, bytes.data(), static_cast<uint32_t>(bytes.size())), kOk);
    }
    // Formats the output, selects it, links and makes the engine handle; the formatted UID.
    uint32_t LinkOne(uint32_t uid, const ChannelShuffle& shuffle, uint32_t format = 0, uint32_t mips = 1)
    {
        // The checks in this helper are EXPECT and not ASSERT, because ASSERT returns without a
        // value and this method has to return the UID.
        uint32_t formatted = 0;
        EXPECT_EQ(LinkerHandleSetOutputFormat(link, &formatted, format, mips, kOutputKindFormatted, shuffle), kOk);
        // Clearing first leaves uid as the one selected output, whatever was selected before.
        EXPECT_EQ(LinkerHandleSelectOutputs(link, kSelectClear, 0), kOk);
        EXPECT_EQ(LinkerHandleSelectOutputs(link, kSelectOutput, uid), kOk);
        const uint8_t* data = nullptr;
        size_t length = 0;
        EXPECT_EQ(LinkerHandleLink(link, &data, &length), kOk);
        // This overwrites the handle member, and TearDown releases just the last one, so a test
        // should link through this helper no more than once.
        EXPECT_EQ(HandleInit(&handle, context, data, length, nullptr), kOk);
        return formatted;
    }
    std::vector<uint8_t> Render(uint32_t formatted)
    {
        // The context holds the address of this member, so it is emptied in place. Afterwards
        // results[0] describes this run alone.
        delivered = Delivered();
        // Naming the output is itself a request to render it: a second call with no changed input
        // still delivers once, which the seed test depends on.
        EXPECT_EQ(HandleSetOutputs(handle, kSetOutputsUIDs, &formatted, 1, 0), kOk);
        EXPECT_EQ(HandleRun(handle, 0), kOk);
        EXPECT_EQ(delivered.results.size(), 1u);
        // With no delivery the result is an empty vector, so the caller's comparison fails instead
        // of indexing past the end.
        return delivered.bytes.empty() ? std::vector<uint8_t>() : delivered.bytes[0];
    }

    LinkerContext* linker = nullptr;
    LinkerHandle* link = nullptr;
    Context* context = nullptr;
    Handle* handle = nullptr;
    std::vector<Clash> clashes;
    Delivered delivered;
};

TEST_F(ProceduralGraphsTest, CheckerShufflesAndChannelOrder)
{
    Push({StoneGraph()});
    ChannelShuffle invertGreen = Plain(2);
    // Only green has its pair swapped. Both checker colours have green 255, so it becomes 0 in all
    // four pixels.
    invertGreen.channels[1] = ChannelEntry{2, 1, 1.0f, 0.0f};
    invertGreen.customFlag = 1;
    ChannelShuffle alphaFirst = Plain(2);
    // Each entry names the source channel for that position: 3, 0, 1, 2. Colour A, (255, 255, 0,
    // 255), therefore comes out as (255, 255, 255, 0).
    alphaFirst.channels[0] = ChannelEntry{2, 3, 0.0f, 1.0f};
    alphaFirst.channels[1] = ChannelEntry{2, 0, 0.0f, 1.0f};
    alphaFirst.channels[2] = ChannelEntry{2, 1, 0.0f, 1.0f};
    alphaFirst.channels[3] = ChannelEntry{2, 2, 0.0f, 1.0f};
    uint32_t plain = 0, inverted = 0, argb = 0;
    // Three formatted versions of one output go into a single link, which LinkOne cannot do. Each
    // gets a UID of its own for Render, while the selection below names the original output, 2.
    ASSERT_EQ(LinkerHandleSetOutputFormat(link, &plain, 0, 1, kOutputKindFormatted, Plain(2)), kOk);
    ASSERT_EQ(LinkerHandleSetOutputFormat(link, &inverted, 0, 1, kOutputKindFormatted, invertGreen), kOk);
    ASSERT_EQ(LinkerHandleSetOutputFormat(link, &argb, 0, 1, kOutputKindFormatted, alphaFirst), kOk);
    ASSERT_EQ(LinkerHandleSelectOutputs(link, kSelectClear, 0), kOk);
    ASSERT_EQ(LinkerHandleSelectOutputs(link, kSelectOutput, 2), kOk);
    const uint8_t* data = nullptr;
    size_t length = 0;
    ASSERT_EQ(LinkerHandleLink(link, &data, &length), kOk);
    ASSERT_EQ(HandleInit(&handle, context, data, length, nullptr), kOk);

    // Rows from v = 0: A, B / B, A with A = (255, 255, 0), B = (0, 255, 255).
    EXPECT_EQ(Render(plain), (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}));
    // These look at the plain run, so they have to come before the next Render replaces the
    // delivery.
    EXPECT_EQ(delivered.results[0].width, 2);
    EXPECT_EQ(delivered.results[0].format[0], 0);
    EXPECT_EQ(Render(inverted), (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(Render(argb), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
}

TEST_F(ProceduralGraphsTest, FullMipChainByBoxFilterAndInputValues)
{
    Push({StoneGraph()});
    // A mip count of 0 asks for the whole chain: 2 x 2 and 1 x 1 pixels, 16 + 4 = 20 bytes. Red
    // and blue average 127.5 on the small level, which rounds up to 0x80.
    const uint32_t formatted = LinkOne(2, Plain(2), 0, 0);
    // Level 1: the mean of A, B, B, A, rounded: (128, 255, 128, 255).
    EXPECT_EQ(Render(formatted), (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF,
                                                       0x80, 0xFF, 0x80, 0xFF}));
    // The result repeats the 0 that was asked for, not the two levels delivered.
    EXPECT_EQ(delivered.results[0].mipCount, 0);

    uint32_t uid = 0, type = 0;
    // Input index 1 is UID 4 of type 3. The graph has two inputs, so index 2 is the first one
    // refused.
    ASSERT_EQ(HandleGetInputDesc(handle, 1, &uid, &type), kOk);
    EXPECT_EQ(uid, 4u);
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(HandleGetInputDesc(handle, 2, &uid, &type), kErrorIndexPastEnd);
    const float red[4] = {1, 0, 0, 1};
    // The type passed must match the input's own; 4 against 3 is refused. A hint, by contrast, is
    // accepted with no value at all.
    EXPECT_EQ(HandleSetInput(handle, 0, 1, 4, red, nullptr), kErrorBadType);
    EXPECT_EQ(HandleSetInput(handle, kSetInputHint, 1, 3, nullptr, nullptr), kOk);
    ASSERT_EQ(HandleSetInput(handle, 0, 1, 3, red, nullptr), kOk);
    const std::vector<uint8_t> bytes = Render(formatted);
    ASSERT_EQ(bytes.size(), 20u);
    // Bytes 4 to 7 are the second pixel of the first row, which held colour B. It has turned red,
    // so this input supplies B.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8), (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
    // Nothing set since the last run: nothing rendered.
    delivered = Delivered();
    // HandleRun is called directly because Render would name the output again and so cause a
    // delivery.
    EXPECT_EQ(HandleRun(handle, 0), kOk);
    EXPECT_TRUE(delivered.results.empty());
}

TEST_F(ProceduralGraphsTest, TwoPushesOfOneAssemblyRenumberEveryOutputAndInput)
{
    Push({StoneGraph()});
    EXPECT_TRUE(clashes.empty());
    Push({StoneGraph()});
    // The graph uses UIDs 2, 3 and 4, so the copy continues with 5, 6 and 7. The output is
    // reported first, then the inputs in order.
    EXPECT_EQ(clashes, (std::vector<Clash>{{0, 2, 5}, {1, 3, 6}, {1, 4, 7}}));
    // The renumbered copy is a graph of its own: its output links under the new UID.
    const uint32_t formatted = LinkOne(5, Plain(5));
    uint32_t uid = 0, type = 0;
    ASSERT_EQ(HandleGetInputDesc(handle, 0, &uid, &type), kOk);
    // Input 0 of the linked data is 6 and not 3, which shows that the second copy was linked.
    EXPECT_EQ(uid, 6u);
    EXPECT_EQ(Render(formatted).size(), 16u);
}

TEST_F(ProceduralGraphsTest, SeedDecidesTheNoise)
{
    Push({NoiseGraph(16)});
    const uint32_t formatted = LinkOne(11, Plain(11));
    // The seeds differ in the first component only.
    const int32_t seven[4] = {7, 0, 0, 0}, eight[4] = {8, 0, 0, 0};
    ASSERT_EQ(HandleSetInput(handle, 0, 0, 4, seven, nullptr), kOk);
    const std::vector<uint8_t> first = Render(formatted);
    // No input is set between these two renders, so equal bytes show that the noise depends on
    // nothing that changes from run to run.
    const std::vector<uint8_t> again = Render(formatted);
    ASSERT_EQ(HandleSetInput(handle, 0, 0, 4, eight, nullptr), kOk);
    const std::vector<uint8_t> other = Render(formatted);
    ASSERT_EQ(first.size(), 16u * 16u * 4u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

// The run writes a noise output's bytes in the pass that computes it: they must be the node's own
// grey levels rounded to bytes, opaque, on every row and column of an output that is not square.
TEST_F(ProceduralGraphsTest, NoiseBytesAreTheEvaluatedGreyLevels)
{
    AssemblyGraph graph = NoiseGraph(12);
    // Width 12 and height 5 differ, so rows and columns that were mixed up would show in the
    // comparison.
    graph.outputs[0].height = 5;
    Push({graph});
    const uint32_t formatted = LinkOne(11, Plain(11));
    const int32_t seed[4] = {3, 0, 0, 0};
    ASSERT_EQ(HandleSetInput(handle, 0, 0, 4, seed, nullptr), kOk);
    const std::vector<uint8_t> bytes = Render(formatted);
    std::vector<float> grey(12 * 5 * 4);
    // The node is evaluated with the seed still set from the render. It gives four floats a pixel,
    // 12 x 5 x 4 = 240 in all.
    ASSERT_EQ(HandleEvaluateNode(handle, 11, grey.data(), grey.size()), kOk);
    ASSERT_EQ(bytes.size(), 12u * 5u * 4u);
    bool varies = false;
    for (size_t p = 0; p < 12 * 5; ++p)
    {
        SCOPED_TRACE(p);
        const float v = grey[p * 4];
        // Below 1, the rounding underneath stays under 255.5, so the cast always fits a byte. A
        // value of 0.5 gives 128.
        ASSERT_TRUE(v >= 0.0f && v < 1.0f);
        EXPECT_EQ(grey[p * 4 + 3], 1.0f);
        const uint8_t level = static_cast<uint8_t>(v * 255.0f + 0.5f);
        EXPECT_EQ(bytes[p * 4], level);
        EXPECT_EQ(bytes[p * 4 + 1], level);
        EXPECT_EQ(bytes[p * 4 + 2], level);
        EXPECT_EQ(bytes[p * 4 + 3], 0xFF);
        // A flat image could match its own grey levels too, so at least one pixel must differ from
        // the first.
        varies |= bytes[p * 4] != bytes[0];
    }
    EXPECT_TRUE(varies);
}

TEST_F(ProceduralGraphsTest, BakedConstantsLeaveTheInputListAndOutputSizeFollowsThem)
{
    AssemblyGraph graph = NoiseGraph(4);
    AssemblyInput size;
    size.uid = 12;
    size.type = 8;
    size.name = "$outputsize";
    graph.inputs.push_back(size);
    Push({graph});
    // The size is given as powers of two: 3 and 1 mean 8 wide and 2 high, in place of the graph's
    // 4 x 4.
    const int32_t log2Size[4] = {3, 1, 0, 0};
    // The value is baked in by the link, so it has to be set before LinkOne.
    ASSERT_EQ(LinkerHandleSetConstantInput(link, 12, log2Size), kOk);
    EXPECT_EQ(LinkerHandleSetConstantInput(link, 99, log2Size), kErrorUnknownUID);
    const uint32_t formatted = LinkOne(11, Plain(11));
    uint32_t uid = 0, type = 0;
    // Only the seed is left, at index 0.
    EXPECT_EQ(HandleGetInputDesc(handle, 1, &uid, &type), kErrorIndexPastEnd);
    EXPECT_EQ(Render(formatted).size(), 8u * 2u * 4u);
    // Both 8 x 2 and the original 4 x 4 take 64 bytes, so the byte count cannot tell them apart;
    // width and height can.
    EXPECT_EQ(delivered.results[0].width, 8);
    EXPECT_EQ(delivered.results[0].height, 2);
}

TEST_F(ProceduralGraphsTest, RefusedContextsFormatsAndSelections)
{
    LinkerContext* other = nullptr;
    EXPECT_EQ(LinkerContextCreate(&other, 65536, kPlatform), kErrorBadVersion);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(LinkerContextCreate(&other, kInterfaceVersion, 26), kErrorBadVersion);
    Push({StoneGraph()});
    uint32_t uid = 0;
    EXPECT_EQ(LinkerHandleSetOutputFormat(link, &uid, 7, 1, kOutputKindFormatted, Plain(2)), kErrorUnsupportedFormat);
    // The unknown UID here is inside the shuffle, and it is refused when the format is set, before
    // any link.
    EXPECT_EQ(LinkerHandleSetOutputFormat(link, &uid, 0, 1, kOutputKindFormatted, Plain(9)), kErrorUnknownUID);
    EXPECT_EQ(LinkerHandleSelectOutputs(link, kSelectOutput, 9), kErrorUnknownUID);
    // Four bytes are too few for linked data, and the engine must report that rather than read on.
    EXPECT_EQ(HandleInit(&handle, context, reinterpret_cast<const uint8_t*>("PGL1"), 4, nullptr), kErrorBadLinkedData);
}

TEST_F(ProceduralGraphsTest, BlockFormatOfOneColour)
{
    // A 4 x 4 output is a single 8-byte block: two 16-bit endpoints, low byte first, then four
    // bytes of indices.
    Push({FlatGraph(1.0f, 0.0f, 0.0f)});
    // Red is 565 0xF800 for both endpoints: every index 0.
    EXPECT_EQ(Render(LinkOne(1, Plain(1), 1, 1)), (std::vector<uint8_t>{0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}));
}

// Format 11 is ETC1: 8 bytes a 4 x 4 block on every level (a 2 x 2 and a 1 x 1 level take a block
// each); the reference decoder gives the flat colour back, on each level's own pixels, within
// ETC1's step of the base colour.
TEST_F(ProceduralGraphsTest, EtcFormatOfOneColourOnEveryLevel)
{
    Push({FlatGraph(0.0f, 0.5f, 1.0f)});
    const std::vector<uint8_t> bytes = Render(LinkOne(1, Plain(1), kKitFormatETC, 0));
    // The levels of 4, 2 and 1 pixels a side take one block each, so three blocks.
    ASSERT_EQ(bytes.size(), 3u * 8u);
    EXPECT_EQ(delivered.results[0].format[0], 11);
    EXPECT_EQ(delivered.results[0].format[1], 8);
    EXPECT_EQ(delivered.results[0].mipCount, 0);
    for (size_t level = 0; level < 3; ++level)
    {
        SCOPED_TRACE(level);
        uint8_t rgb[16 * 3];
        // Each block is decoded as a full 4 x 4 image of 3 bytes a pixel, 12 bytes a row, whatever
        // the size of its level.
        ASSERT_EQ(etc1_decode_image(bytes.data() + level * 8, rgb, 4, 4, 3, 12), 0);
        // Only the level's own pixels: the rest of a block is padding.
        const size_t side = size_t(4) >> level;
        for (size_t p = 0; p < 16; ++p)
        {
            // Pixel p is at column p % 4 and row p / 4. On level 1 the side is 2, so only pixels
            // 0, 1, 4 and 5 are compared.
            if (p % 4 >= side || p / 4 >= side)
                continue;
            EXPECT_NEAR(rgb[p * 3], 0, 8);
            EXPECT_NEAR(rgb[p * 3 + 1], 128, 8);
            EXPECT_NEAR(rgb[p * 3 + 2], 255, 8);
        }
    }
}

TEST(ProceduralGraphsAssembly, DamagedAssembliesAreRefused)
{
    const std::vector<uint8_t> good = WriteAssembly({StoneGraph()});
    ASSERT_EQ(CheckAssembly(good.data(), good.size()), kOk);
    std::vector<std::vector<uint8_t>> bad;
    // The cuts fall on an empty buffer, within the first four bytes, just before the graph's
    // offset at byte 8, within that offset, halfway through, and one byte short.
    for (size_t cut : {size_t(0), size_t(3), size_t(8), size_t(11), good.size() / 2, good.size() - 1})
        bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    std::vector<uint8_t> graphs = good;
    graphs[4] = 0xFF;  // graph count past the end
    bad.push_back(graphs);
    std::vector<uint8_t> offset = good;
    offset[8] = 0xF0;  // the graph's offset past the end
    bad.push_back(offset);
    std::vector<uint8_t> inputs = good;
    // The graph starts at byte 12 with a two-byte name length and the five letters of the name,
    // which puts the input count at byte 19.
    inputs[12 + 2 + 5] = 0x7F;  // the input count (after the name "Stone") past the end
    bad.push_back(inputs);
    std::vector<uint8_t> magic = good;
    magic[0] ^= 0x01;
    bad.push_back(magic);
    std::vector<uint8_t> node = good;
    // The checker has two inputs, so 9 is out of range although the buffer still has its full
    // length.
    node[node.size() - 16] = 9;  // the checker's first input index past the inputs
    bad.push_back(node);
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_EQ(CheckAssembly(bad[i].data(), bad[i].size()), kErrorBadAssembly) << i;
    // Every single bit flipped: refused or read whole, never past the buffer.
    for (size_t bit = 0; bit < good.size() * 8; ++bit)
    {
        std::vector<uint8_t> flipped = good;
        flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        // Some flips, such as one within the name, leave a readable assembly, so success is
        // allowed as well as refusal.
        const int result = CheckAssembly(flipped.data(), flipped.size());
        EXPECT_TRUE(result == kOk || result == kErrorBadAssembly) << bit;
    }
}
}  // namespace
