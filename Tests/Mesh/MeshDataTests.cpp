#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/MeshVertexFormat.h"
#include "Runtime/Mesh/TransformVertices.h"
#include "Runtime/Mesh/VertexData.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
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

std::vector<float> AsFloats(const std::vector<uint8_t>& bytes)
{
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

float Bits(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}
}

TEST(VertexDataTest, StreamsStartOnSixteenByteBoundaries)
{
    const uint32_t streams[4] = {0x03, 0x08, 0, 0};
    VertexData ten;
    ten.CalculateLayout(10, 0x0B, 0, streams, kDefaultChannelFormats);
    EXPECT_EQ(ten.GetStream(0).stride, 24);
    EXPECT_EQ(ten.GetStream(0).offset, 0u);
    EXPECT_EQ(ten.GetStream(1).stride, 8);
    EXPECT_EQ(ten.GetStream(1).offset, 240u);
    EXPECT_EQ(ten.GetDataSize(), 320u);
    EXPECT_EQ(ten.GetVertexSize(), 32u);
    VertexData eleven;
    eleven.CalculateLayout(11, 0x0B, 0, streams, kDefaultChannelFormats);
    EXPECT_EQ(eleven.GetStream(1).offset, 272u);
    EXPECT_EQ(eleven.GetDataSize(), 360u);
}

TEST(TransformVerticesTest, KernelAndPortablePathsWriteTheBatchLayout)
{
    const uint32_t word = 0x11223344u;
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
        std::vector<uint8_t> source(c.source.size() * 4 + 16);
        std::memcpy(source.data(), c.source.data(), c.source.size() * 4);
        std::vector<uint8_t> out(c.expected.size() * 4 + 16, 0xCC);
        TransformVerticesStrided(out.data(), matrix, 1, source.data(), c.normalOffset, c.tangentOffset, c.stride,
                                 c.extraSize != 0 ? source.data() + 12 : nullptr, c.extraSize, c.stride, c.flags);
        out.resize(c.expected.size() * 4);
        const std::vector<float> got = AsFloats(out);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(std::memcmp(&got[i], &c.expected[i], 4), 0) << c.name << " float " << i << ": " << got[i];
    }
}

TEST(TransformVerticesTest, SpriteVerticesFaceAwayAlongZ)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1, 2, 3));
    const float source[5] = {0.5f, -0.5f, 0.0f, 0.25f, 0.75f};
    const float color = Bits(0x80402010u);
    struct SpriteCase
    {
        bool normals, tangents;
        std::vector<float> expected;
    };
    const std::vector<SpriteCase> cases = {
        {false, false, {1.5f, 1.5f, 3, color, 0.25f, 0.75f}},
        {false, true, {1.5f, 1.5f, 3, color, 0.25f, 0.75f}},  // tangents only with normals
        {true, false, {1.5f, 1.5f, 3, 0, 0, -1, color, 0.25f, 0.75f}},
        {true, true, {1.5f, 1.5f, 3, 0, 0, -1, color, 0.25f, 0.75f, 1, 0, 0, -1}},
    };
    for (const SpriteCase& c : cases)
    {
        std::vector<uint8_t> out(13 * 4 + 4, 0xCC);
        TransformSpriteVertices(out.data(), matrix, source, 1, 0x80402010u, c.normals, c.tangents);
        EXPECT_EQ(out[c.expected.size() * 4], 0xCC) << c.normals << c.tangents << ": nothing past the vertex";
        out.resize(c.expected.size() * 4);
        const std::vector<float> got = AsFloats(out);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(got[i] == c.expected[i] || std::memcmp(&got[i], &c.expected[i], 4) == 0)  // the colour by its bits
                << c.normals << c.tangents << " float " << i << ": " << got[i];
    }
}

TEST(TransformVerticesTest, BothPathsWriteTheSameBytesForRandomVertices)
{
    std::mt19937 random(20261218);
    std::uniform_real_distribution<float> value(-50.0f, 50.0f);
    const int kVertices = 7;
    // Position only, with normal, with normal and tangent; 0-5 extra words between them.
    for (int channels = 0; channels < 3; ++channels)
    {
        for (uint32_t words = 0; words <= 5; ++words)
        {
            const int normalOffset = channels >= 1 ? 12 : -1;
            const uint32_t extraOffset = channels >= 1 ? 24 : 12;
            const int tangentOffset = channels == 2 ? static_cast<int>(extraOffset + words * 4) : -1;
            const uint32_t stride = extraOffset + words * 4 + (channels == 2 ? 16 : 0);
            std::vector<float> source(stride / 4 * kVertices);
            for (float& f : source)
                f = value(random);
            Matrix4x4f matrix;
            for (int i = 0; i < 16; ++i)
                matrix.GetPtr()[i] = value(random);
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source.data());
            const void* extra = words != 0 ? bytes + extraOffset : nullptr;
            std::vector<uint8_t> kernel(stride * kVertices + 8, 0xAB), generic(stride * kVertices + 8, 0xAB);
            TransformVerticesStrided(kernel.data(), matrix, kVertices, bytes, normalOffset, tangentOffset, stride, extra, words * 4, stride, 0);
            TransformVerticesGeneric(generic.data(), matrix, kVertices, bytes, normalOffset, tangentOffset, stride, extra, words * 4, stride, 0);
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
    VertexDeclaration* declaration = format.GetVertexDeclaration(0x1B);  // + normal, uv1
    const auto* recorded = static_cast<const RecordingVertexDeclaration*>(declaration);
    ASSERT_NE(recorded, nullptr);
    const ChannelInfo normal = recorded->layout.channels[kShaderChannelNormal];
    EXPECT_EQ((std::vector<int>{normal.stream, normal.offset, normal.format, normal.dimension}), (std::vector<int>{1, 0, kChannelFormatColor, 4}))
        << "normal (0, 0, 1) from the kind-1 default stream";
    const ChannelInfo uv0 = recorded->layout.channels[kShaderChannelTexCoord0];
    const ChannelInfo uv1 = recorded->layout.channels[kShaderChannelTexCoord0 + 1];
    EXPECT_EQ(std::memcmp(&uv0, &uv1, sizeof(ChannelInfo)), 0) << "uv1 borrows uv0";
    const size_t asked = device.calls.size();
    EXPECT_EQ(format.GetVertexDeclaration(0x1B), declaration);
    EXPECT_EQ(device.calls.size(), asked) << "the second answer comes from the cache";
    SetGfxDevice(nullptr);
}
