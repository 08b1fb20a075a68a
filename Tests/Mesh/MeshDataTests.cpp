/*
 * Checks mesh vertex data on its way to a draw. It begins with the layout of channels in streams
 * and with the functions that transform vertices into a batch. It then follows vertex formats,
 * which join the streams of a mesh, of an additional mesh and of the device's default values into
 * one declaration. Channel sets are bit masks in which bit n stands for channel n, so 0x09 is
 * channels 0 and 3. The stream tests run on a recording device whose declarations keep their
 * layout, and a limit of four streams decides whether a draw is refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Graphics/MeshVertexFormat.h"
#include "Runtime/Graphics/TransformVertices.h"
#include "Runtime/Graphics/VertexData.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// One vertex put through TransformVerticesStrided. Offsets and sizes are in bytes, and an offset
// of -1 means the source lacks that channel. The length of the expected list also sets how much
// output is compared.
struct TransformCase
{
    const char* name;
    Vector3f scale;
    std::vector<float> source;  // one vertex
    int normalOffset, tangentOffset;
    uint32_t stride, extraSize;
    uint32_t flags;
    std::vector<float> expected;
};

// Copies the bytes instead of casting the pointer, which avoids reading a byte buffer through a
// float pointer. A remainder of fewer than four bytes is dropped.
std::vector<float> AsFloats(const std::vector<uint8_t>& bytes)
{
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

// Puts a raw word, such as a packed colour, into a float so that it can stand in a list of floats.
// The bits are kept, not the numeric value.
float Bits(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}
}

TEST(VertexDataTest, StreamsStartOnSixteenByteBoundaries)
{
    // Channels 0 and 1 go to stream 0 and channel 3 to stream 1; together they are the mask 0x0B.
    // With the default formats a vertex takes 12 + 12 bytes in the first stream and 8 in the
    // second.
    const uint32_t streams[4] = {0x03, 0x08, 0, 0};
    VertexData ten;
    ten.CalculateLayout(10, 0x0B, 0, streams, kDefaultChannelFormats);
    EXPECT_EQ(ten.GetStream(0).stride, 24);
    EXPECT_EQ(ten.GetStream(0).offset, 0u);
    EXPECT_EQ(ten.GetStream(1).stride, 8);
    // Ten vertices of 24 bytes end at 240, already a multiple of 16, so no gap is needed. The
    // second stream adds 80 bytes, 320 in all.
    EXPECT_EQ(ten.GetStream(1).offset, 240u);
    EXPECT_EQ(ten.GetDataSize(), 320u);
    EXPECT_EQ(ten.GetVertexSize(), 32u);
    VertexData eleven;
    eleven.CalculateLayout(11, 0x0B, 0, streams, kDefaultChannelFormats);
    // 11 * 24 = 264 is rounded up to 272. The end of the data is not rounded: 272 + 11 * 8 = 360.
    EXPECT_EQ(eleven.GetStream(1).offset, 272u);
    EXPECT_EQ(eleven.GetDataSize(), 360u);
}

TEST(TransformVerticesTest, KernelAndPortablePathsWriteTheBatchLayout)
{
    // The two words after the position have no meaning to the transform and must come out bit for
    // bit.
    const uint32_t word = 0x11223344u;
    // The matrix scales x by 2 in the middle cases. A tangent's x goes from 1 to 2 and its w of -1
    // is kept. A normal's x becomes 2 by the matrix and 0.5 by the inverse transpose, so neither
    // result is brought back to unit length. The last two cases have a bare position as source and
    // get the missing channels from the default flags.
    const std::vector<TransformCase> cases = {
        {"position and two extra words (kernel)", {1, 1, 1}, {1, 2, 3, Bits(word), Bits(word + 1)}, -1, -1, 20, 8, 0,
         {1, 2, 3, Bits(word), Bits(word + 1)}},
        {"tangent without normal (portable)", {2, 1, 1}, {1, 2, 3, 1, 1, 0, -1}, -1, 12, 28, 0, 0, {2, 2, 3, 2, 1, 0, -1}},
        {"inverse-transpose normals", {2, 1, 1}, {0, 0, 0, 1, 0, 0}, 12, -1, 24, 0, kTransformNormalsInverseTranspose, {0, 0, 0, 0.5f, 0, 0}},
        {"normals by the matrix", {2, 1, 1}, {0, 0, 0, 1, 0, 0}, 12, -1, 24, 0, 0, {0, 0, 0, 2, 0, 0}},
        {"default colour", {1, 1, 1}, {4, 5, 6}, -1, -1, 12, 0, kTransformDefaultColor, {4, 5, 6, Bits(0xFFFFFFFFu)}},
        {"default normal, uv0 and tangent", {1, 1, 1}, {0, 0, 0}, -1, -1, 12, 0,
         kTransformDefaultNormal | kTransformDefaultUV0 | kTransformDefaultTangent, {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1}},
    };
    for (const TransformCase& c : cases)
    {
        Matrix4x4f matrix;
        matrix.SetScale(c.scale);
        // Sixteen spare bytes follow the vertex in the source and in the output, so an access
        // wider than the last field stays inside the vectors. What lands there in the output is
        // cut off before the comparison.
        std::vector<uint8_t> source(c.source.size() * 4 + 16);
        std::memcpy(source.data(), c.source.data(), c.source.size() * 4);
        std::vector<uint8_t> out(c.expected.size() * 4 + 16, 0xCC);
        // Extra data is taken from byte 12, directly after the position; a case without any passes
        // null and size 0.
        TransformVerticesStrided(out.data(), matrix, 1, source.data(), c.normalOffset, c.tangentOffset, c.stride,
                                 c.extraSize != 0 ? source.data() + 12 : nullptr, c.extraSize, c.stride, c.flags);
        out.resize(c.expected.size() * 4);
        const std::vector<float> got = AsFloats(out);
        // Compared by bits, since the default colour 0xFFFFFFFF is a NaN as a float and would not
        // equal even itself.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(std::memcmp(&got[i], &c.expected[i], 4), 0) << c.name << " float " << i << ": " << got[i];
    }
}

TEST(TransformVerticesTest, SpriteVerticesFaceAwayAlongZ)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1, 2, 3));
    // A sprite vertex is a position and a uv. Translated by (1, 2, 3), the position (0.5, -0.5, 0)
    // becomes (1.5, 1.5, 3).
    const float source[5] = {0.5f, -0.5f, 0.0f, 0.25f, 0.75f};
    const float color = Bits(0x80402010u);
    struct SpriteCase
    {
        bool normals, tangents;
        std::vector<float> expected;
    };
    // The output order is position, normal, colour, uv, tangent. Leaving out the normal moves the
    // colour up from float 6 to float 3, so a reader of the batch has to know which channels were
    // asked for.
    const std::vector<SpriteCase> cases = {
        {false, false, {1.5f, 1.5f, 3, color, 0.25f, 0.75f}},
        {false, true, {1.5f, 1.5f, 3, color, 0.25f, 0.75f}},  // tangents only with normals
        {true, false, {1.5f, 1.5f, 3, 0, 0, -1, color, 0.25f, 0.75f}},
        {true, true, {1.5f, 1.5f, 3, 0, 0, -1, color, 0.25f, 0.75f, 1, 0, 0, -1}},
    };
    for (const SpriteCase& c : cases)
    {
        // The longest vertex has 3 + 3 + 1 + 2 + 4 = 13 floats. Four more bytes leave room for the
        // guard check even then.
        std::vector<uint8_t> out(13 * 4 + 4, 0xCC);
        TransformSpriteVertices(out.data(), matrix, source, 1, 0x80402010u, c.normals, c.tangents);
        // The first byte after the vertex, 24 for the six-float cases, must still hold the fill
        // value. This has to be read before the resize cuts it off.
        EXPECT_EQ(out[c.expected.size() * 4], 0xCC) << c.normals << c.tangents << ": nothing past the vertex";
        out.resize(c.expected.size() * 4);
        const std::vector<float> got = AsFloats(out);
        // Numeric equality lets -0 pass for 0.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(got[i] == c.expected[i] || std::memcmp(&got[i], &c.expected[i], 4) == 0)  // the colour by its bits
                << c.normals << c.tangents << " float " << i << ": " << got[i];
    }
}

TEST(TransformVerticesTest, BothPathsWriteTheSameBytesForRandomVertices)
{
    // A fixed seed repeats the same vertices on every run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261218);
    std::uniform_real_distribution<float> value(-50.0f, 50.0f);
    const int kVertices = 7;
    // Position only, with normal, with normal and tangent; 0-5 extra words between them.
    for (int channels = 0; channels < 3; ++channels)
    {
        for (uint32_t words = 0; words <= 5; ++words)
        {
            // Offsets follow from what comes before. With normal, tangent and 5 extra words, the
            // extra data starts at 24, the tangent at 24 + 20 = 44, and the stride is 60. With the
            // position alone and no extra words the stride is 12.
            const int normalOffset = channels >= 1 ? 12 : -1;
            const uint32_t extraOffset = channels >= 1 ? 24 : 12;
            const int tangentOffset = channels == 2 ? static_cast<int>(extraOffset + words * 4) : -1;
            const uint32_t stride = extraOffset + words * 4 + (channels == 2 ? 16 : 0);
            std::vector<float> source(stride / 4 * kVertices);
            for (float& f : source)
                f = value(random);
            Matrix4x4f matrix;
            // All sixteen elements are random, the bottom row included, so both paths must also
            // agree on matrices that are not plain moves, turns and scales.
            for (int i = 0; i < 16; ++i)
                matrix.GetPtr()[i] = value(random);
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source.data());
            const void* extra = words != 0 ? bytes + extraOffset : nullptr;
            // Eight bytes follow the last vertex in both outputs. Comparing the whole vectors
            // covers them too, and the check for 0xAB below catches the case where both paths
            // overrun alike.
            std::vector<uint8_t> kernel(stride * kVertices + 8, 0xAB), generic(stride * kVertices + 8, 0xAB);
            TransformVerticesStrided(kernel.data(), matrix, kVertices, bytes, normalOffset, tangentOffset, stride, extra, words * 4, stride, 0);
            TransformVerticesGeneric(generic.data(), matrix, kVertices, bytes, normalOffset, tangentOffset, stride, extra, words * 4, stride, 0);
            // Exact equality of bytes: a change to one path that merely rounds differently, such
            // as another order of additions, fails here.
            EXPECT_EQ(kernel, generic) << "channels " << channels << ", " << words << " extra words";
            EXPECT_EQ(kernel[stride * kVertices], 0xAB) << "output vertices are as long as the source's";
        }
    }
}

TEST(MeshVertexFormatTest, MissingChannelsReadDefaultStreamsAndAnswersAreKept)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    GetGraphicsCaps().requiredVertexChannels = 0x02;  // normals may be defaulted
    MeshVertexFormat& format = GetMeshVertexFormatManager().GetMeshVertexFormatForChannels(0x09);  // position, uv0
    // The mask asks for channels 0, 1, 3 and 4 while the format has 0 and 3. The missing normal
    // gets a stream of its own, number 1 after the mesh's stream 0; the missing uv1 needs no
    // stream.
    VertexDeclaration* declaration = format.GetVertexDeclaration(0x1B);  // + normal, uv1
    const auto* recorded = static_cast<const RecordingVertexDeclaration*>(declaration);
    ASSERT_NE(recorded, nullptr);
    const ChannelInfo normal = recorded->layout.channels[kShaderChannelNormal];
    EXPECT_EQ((std::vector<int>{normal.stream, normal.offset, normal.format, normal.dimension}), (std::vector<int>{1, 0, kChannelFormatColor, 4}))
        << "normal (0, 0, 1) from the kind-1 default stream";
    const ChannelInfo uv0 = recorded->layout.channels[kShaderChannelTexCoord0];
    const ChannelInfo uv1 = recorded->layout.channels[kShaderChannelTexCoord0 + 1];
    EXPECT_EQ(std::memcmp(&uv0, &uv1, sizeof(ChannelInfo)), 0) << "uv1 borrows uv0";
    // The count is taken after the first answer, so creating that declaration is not held against
    // the second request.
    const size_t asked = device.calls.size();
    EXPECT_EQ(format.GetVertexDeclaration(0x1B), declaration);
    EXPECT_EQ(device.calls.size(), asked) << "the second answer comes from the cache";
    SetGfxDevice(nullptr);
}

namespace
{
// Formats and buffers on a recording device, with the log captured so that a test can count error
// messages.
class MeshStreamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        // Bits 1 and 2. The tests below depend on this mask to get default streams for a normal or
        // colour that the mesh does not supply.
        GetGraphicsCaps().requiredVertexChannels = 0x06;  // normal and colour may be defaulted
        LoggedLines().clear();
        SetLogPreprocessCallback(&RecordLogLine);
        SetConsoleLogCallback(&QuietConsole);
    }
    void TearDown() override
    {
        SetLogPreprocessCallback(nullptr);
        SetConsoleLogCallback(nullptr);
        SetGfxDevice(nullptr);
    }

    static VertexChannelLayout Layout(std::initializer_list<std::pair<int, ChannelInfo>> channels)
    {
        // Channels that are not named stay zero, dimension included, which leaves them absent from
        // the layout.
        VertexChannelLayout layout = {};
        for (const auto& [channel, info] : channels)
            layout.channels[channel] = info;
        return layout;
    }
    static ChannelInfo Declared(VertexDeclaration* declaration, int channel)
    {
        // The cast holds because the recording device made the declaration; a null one must not be
        // passed in.
        return static_cast<const RecordingVertexDeclaration*>(declaration)->layout.channels[channel];
    }

    RecordingGfxDevice device;
};
}

TEST_F(MeshStreamsTest, ASecondLayoutsStreamsFollowTheFirstsAndDefaultsComeLast)
{
    // Position in stream 0, uv0 in stream 1; the second layout has its colour in its stream 0.
    MeshVertexFormat& first = GetMeshVertexFormatManager().GetMeshVertexFormat(
        Layout({{kShaderChannelVertex, {0, 0, kChannelFormatFloat, 3}}, {kShaderChannelTexCoord0, {1, 0, kChannelFormatFloat, 2}}}));
    MeshVertexFormat& second = GetMeshVertexFormatManager().GetMeshVertexFormat(Layout({{kShaderChannelColor, {0, 4, kChannelFormatColor, 4}}}));
    // The streams are counted, not the channels, and this count is where the second layout's
    // numbering starts.
    EXPECT_EQ(first.GetStreamCount(), 2);
    // The first layout has channels 0 and 3 and the second has 2, so channel 1, the normal, is
    // left for a default stream. That gives streams 0 and 1, then 2, then 3.
    VertexDeclaration* declaration = first.GetVertexDeclaration(0x0F, &second);  // position, normal, colour, uv0
    const ChannelInfo colour = Declared(declaration, kShaderChannelColor);
    EXPECT_EQ((std::vector<int>{colour.stream, colour.offset}), (std::vector<int>{2, 4})) << "the second layout's stream 0 is stream 2";
    const ChannelInfo normal = Declared(declaration, kShaderChannelNormal);
    EXPECT_EQ((std::vector<int>{normal.stream, normal.offset, normal.format, normal.dimension}), (std::vector<int>{3, 0, kChannelFormatColor, 4}))
        << "the normal's default stream after both layouts";
    EXPECT_EQ(Declared(declaration, kShaderChannelTexCoord0).stream, 1);
    // The second layout is part of what a kept declaration is found by. Otherwise this request
    // would get one whose colour reads a stream that is not bound.
    EXPECT_NE(first.GetVertexDeclaration(0x0F), declaration) << "without the second layout another answer";
}

TEST_F(MeshStreamsTest, StreamsPastFourRefuseTheDrawAndNoVerticesGiveNoBuffers)
{
    MeshVertexFormat& format = GetMeshVertexFormatManager().GetMeshVertexFormat(Layout({{kShaderChannelVertex, {0, 0, kChannelFormatFloat, 3}},
                                                                                        {kShaderChannelTexCoord0, {1, 0, kChannelFormatFloat, 2}},
                                                                                        {kShaderChannelTexCoord0 + 1, {2, 0, kChannelFormatFloat, 2}}}));
    // Made with new and given up through Release at the end of the test, not with delete.
    SharedMeshRenderingData* mesh = new SharedMeshRenderingData();
    SharedMeshRenderingData* additional = new SharedMeshRenderingData();
    for (int i = 0; i < 3; ++i)
        mesh->streams[i] = {device.CreateVertexBuffer(), 12};
    mesh->vertexFormat = &format;
    additional->streams[0] = {device.CreateVertexBuffer(), 4};
    additional->vertexFormat = &GetMeshVertexFormatManager().GetMeshVertexFormat(Layout({{kShaderChannelColor, {0, 0, kChannelFormatColor, 4}}}));

    // Three streams of the mesh and one additional: four, drawn.
    MeshBuffers out;
    out.Clear();
    // Channels 0, 2, 3 and 4 are wanted. The mesh offers 0, 3 and 4 (0x19) and the additional data
    // 2 (0x04), so no default stream is needed. The 6 is the vertex count.
    EXPECT_TRUE(mesh->GetMeshBuffers(out, 0x1D, 0x19, 6, additional, 0x04, nullptr));
    EXPECT_EQ(out.streamCount, 4);
    EXPECT_TRUE(LoggedErrors().empty());
    // Wanting the normal too needs a fifth (default) stream: refused, with one message.
    EXPECT_FALSE(mesh->GetMeshBuffers(out, 0x1F, 0x19, 6, additional, 0x04, nullptr));
    // The call before left four streams in the same struct, so this shows that a refusal clears
    // the output instead of leaving old buffers behind.
    EXPECT_EQ(out.streamCount, 0);
    EXPECT_EQ(out.vertexDeclaration, nullptr);
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{kTooManyVertexStreamsMessage}));

    // No vertices: nothing at all.
    LoggedLines().clear();
    // The mesh gets an index buffer so that the null found in the output means it was held back
    // and not merely absent.
    mesh->indexBuffer = device.CreateIndexBuffer();
    EXPECT_FALSE(mesh->GetMeshBuffers(out, 0x19, 0x19, 0, nullptr, 0, nullptr));
    EXPECT_EQ(out.indexBuffer, nullptr);
    EXPECT_EQ(out.streamCount, 0);
    // An empty mesh is an ordinary case: the answer is false as for a refusal, but nothing is
    // logged.
    EXPECT_TRUE(LoggedErrors().empty());
    mesh->Release();
    additional->Release();
}

TEST_F(MeshStreamsTest, DefaultStreamsForARangeReachItsLastVertex)
{
    MeshBuffers out;
    out.Clear();
    DrawBuffersRange range = {};
    // The last vertex read is 2 + 3 + 5 - 1 = 9, so the default streams need 10 elements. Counting
    // just the 5 vertices of the range would let the draw read past their end.
    range.baseVertex = 2;
    range.firstVertex = 3;
    range.vertexCount = 5;
    // Normal (kind 1) and colour (kind 0): two streams of 8-byte elements for 10 vertices, grown to 16.
    ASSERT_TRUE(AddDefaultVertexStreamsForRange(device, out, range, 0x07, 0x01));
    ASSERT_EQ(out.streamCount, 2);
    // The streams are added in channel order, normal before colour. Asking the device for a single
    // vertex gives back the buffer that has already grown.
    EXPECT_EQ(out.streams[0].buffer, device.GetDefaultVertexBuffer(1, 1));
    EXPECT_EQ(out.streams[1].buffer, device.GetDefaultVertexBuffer(0, 1));
    EXPECT_EQ(out.streams[0].stride, 8u);
    // Ten elements would take 80 bytes; grown to 16 they take 16 * 8 = 128.
    EXPECT_EQ(out.streams[0].buffer->GetBufferSize(), 128u);
}
