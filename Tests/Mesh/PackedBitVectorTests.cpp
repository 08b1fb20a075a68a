/*
 * Checks how packed vectors turn floats, integers, rotations and curve times into short bit codes,
 * and how a compressed mesh is built from them and turned back into a mesh. Expected bytes are
 * written out by hand, so a change to the stored layout fails even when packing and unpacking
 * still agree with each other. The first tests drive the vectors alone. The mesh tests then go
 * through Compress and Decompress, or fill the record's vectors directly to reach states that
 * Compress is not used to produce here, including corrupt ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/Mesh/Mesh.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
typedef std::vector<uint8_t> PackedBytes;

// Fills the caller's mesh and returns the same reference. The two triangles share the diagonal
// 0-2, and all normals are equal. Later expectations rest on these numbers: the position range
// -1..1, the normals that need no bits, and the index bytes.
Mesh& QuadWithNormalsAndUVs(Mesh& mesh)
{
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    mesh.SetUVs(0, uvs, 2, 4);
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
    return mesh;
}
}

// A code is (value - start) / range * (2^bits - 1) + 0.5, truncated, and codes are laid down from
// the lowest bit upward.
TEST(PackedBitVectorTest, FloatPackingQuantizesToTheNearestStep)
{
    // The bits field is the size asked for and expectedBits the size stored; the two differ when
    // adjust is set or the request is above 32.
    struct Case
    {
        const char* name;
        std::vector<float> values;
        int bits;
        bool adjust;
        uint8_t expectedBits;
        float expectedStart, expectedRange;
        PackedBytes expectedData;
    };
    // With adjust set, the size follows the range. For range 4, 8 bits become 10 and the code of 4
    // is 1023 at bits 10 to 19, giving bytes 00 FC 0F. For range 0.5, 7 bits remain and 127 << 7
    // is 0x3F80, giving bytes 80 3F.
    const std::vector<Case> cases = {
        {"equal values need no bits", {2.5f, 2.5f, 2.5f}, 8, false, 0, 2.5f, 0.0f, {}},
        // codes 0, 3 (3.5 truncated), 2 (1.5 + 0.5) in two bits each: 00 11 10 -> 0b101100
        {"0, 1, 0.5 in two bits", {0.0f, 1.0f, 0.5f}, 2, false, 2, 0.0f, 1.0f, {0x2C}},
        {"range 4 adds two bits", {0.0f, 4.0f}, 8, true, 10, 0.0f, 4.0f, {0x00, 0xFC, 0x0F}},
        {"range 0.5 takes one away", {0.0f, 0.5f}, 8, true, 7, 0.0f, 0.5f, {0x80, 0x3F}},
        {"range 1 keeps the size", {0.0f, 1.0f}, 8, true, 8, 0.0f, 1.0f, {0x00, 0xFF}},
        {"sizes above 32 are clamped", {0.0f, 1.0f}, 40, false, 32, 0.0f, 1.0f, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        // a stored NaN takes no part in the range and packs as code 0: 00 00 11
        {"a NaN packs as the start", {0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f}, 2, false, 2, 0.0f, 1.0f, {0x30}},
        // -3e38 to 3e38 overflows to an infinite range: 32 bits, every code 0
        {"a range past the float limits", {-3e38f, 3e38f}, 8, true, 32, -3e38f, std::numeric_limits<float>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        PackedBitVectorFloat packed;
        // The arguments after the data are floats per item, stride in bytes, and number of items.
        // m_NumItems counts single floats, which equals the item count here because each item has
        // one float.
        packed.PackFloats(c.values.data(), 1, 4, static_cast<int>(c.values.size()), c.bits, c.adjust);
        EXPECT_EQ(packed.m_BitSize, c.expectedBits) << c.name;
        EXPECT_EQ(packed.m_NumItems, c.values.size()) << c.name;
        EXPECT_EQ(packed.m_Start, c.expectedStart) << c.name;
        EXPECT_EQ(packed.m_Range, c.expectedRange) << c.name;
        EXPECT_EQ(packed.m_Data, c.expectedData) << c.name;
    }

    // With no bits there are no bytes to read, so the values must come from m_Start alone.
    PackedBitVectorFloat equal;
    const float same[3] = {2.5f, 2.5f, 2.5f};
    equal.PackFloats(same, 1, 4, 3, 8, false);
    float out[3] = {0, 0, 0};
    equal.UnpackFloats(out, 1, 4);
    EXPECT_EQ((std::vector<float>(out, out + 3)), (std::vector<float>{2.5f, 2.5f, 2.5f})) << "bit size 0 unpacks the start";

    PackedBitVectorFloat none;
    // A count of 0 makes a null source acceptable. The minimum and maximum keep their starting
    // infinities, so the range is -inf - inf = -inf, and the size is still clamped from 40 to 32.
    none.PackFloats(nullptr, 1, 4, 0, 40, false);
    EXPECT_EQ(none.m_NumItems, 0u);
    EXPECT_EQ(none.m_Start, std::numeric_limits<float>::infinity());
    EXPECT_EQ(none.m_Range, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(none.m_BitSize, 32);
    EXPECT_TRUE(none.m_Data.empty());

    // Unpacking by step range / (2^bits - 1): codes 0, 3, 2 of range 1 -> 0, 1, 2/3.
    PackedBitVectorFloat three;
    const float values[3] = {0.0f, 1.0f, 0.5f};
    three.PackFloats(values, 1, 4, 3, 2, false);
    float back[3];
    three.UnpackFloats(back, 1, 4);
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_EQ(back[1], 1.0f);
    // 0.5 comes back as 0.6667: the step is 1/3, so rounding to a step can move a value by up to
    // 1/6.
    EXPECT_EQ(back[2], static_cast<float>(2.0 / 3.0));
}

// The bit size comes from the largest value, so one large entry widens every entry in the list.
TEST(PackedBitVectorTest, IntegersTakeTheBitsOfTheLargestAndStraddleBytes)
{
    // The largest value, 255, needs exactly 8 bits, so each code fills one byte and the packed
    // data equals the values.
    std::vector<uint32_t> ramp(256);
    PackedBytes rampBytes(256);
    for (uint32_t i = 0; i < 256; ++i)
    {
        ramp[i] = i;
        rampBytes[i] = static_cast<uint8_t>(i);
    }
    struct Case
    {
        const char* name;
        std::vector<uint32_t> values;
        uint8_t bits;
        PackedBytes data;
    };
    const std::vector<Case> cases = {
        {"0 and 1", {0, 1}, 1, {0x02}},
        {"0..255", ramp, 8, rampBytes},
        {"only zeros", {0, 0, 0}, 0, {}},
        // 101, 011, 111 from bit 0 upward: 11 011 101, then the last 1
        {"5, 3, 7 across a byte", {5, 3, 7}, 3, {0xDD, 0x01}},
        {"2^31 needs 32 bits", {0x80000000u}, 32, {0x00, 0x00, 0x00, 0x80}},
    };
    for (const Case& c : cases)
    {
        PackedBitVectorInt packed;
        packed.PackInts(c.values.data(), static_cast<uint32_t>(c.values.size()));
        EXPECT_EQ(packed.m_BitSize, c.bits) << c.name;
        EXPECT_EQ(packed.m_Data, c.data) << c.name;
        // The filler 99 matters for the list of zeros: with bit size 0 there is no data, yet
        // UnpackInts must still write the zeros.
        std::vector<uint32_t> back(c.values.size(), 99);
        packed.UnpackInts(back.data());
        EXPECT_EQ(back, c.values) << c.name;
    }

    // Stored data shorter than its count: unpacking stops at the end of the bytes.
    PackedBitVectorInt truncated;
    // Four items of 8 bits need four bytes, but two are given. The fields are set directly because
    // PackInts would store a matching count.
    truncated.m_NumItems = 4;
    truncated.m_BitSize = 8;
    truncated.m_Data = {7, 9};
    // The filler shows which entries were left untouched, and the 16-bit buffer exercises the
    // other output width.
    uint16_t out[4] = {0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE};
    truncated.UnpackInts(out);
    EXPECT_EQ((std::vector<uint16_t>(out, out + 4)), (std::vector<uint16_t>{7, 9, 0xEEEE, 0xEEEE}));
}

// Each rotation takes 32 bits: three for the index and sign of the largest component, 9 + 10 + 10
// for the others.
TEST(PackedBitVectorTest, RotationsKeepTheThreeSmallestComponents)
{
    // w = -1 is the largest and negative: code 7; x (after w) in 9 bits, y and z in 10, each
    // (0 + 1) * 0.5 * (2^bits - 1) truncated: 255, 511, 511.
    // 7 | 255 << 3 | 511 << 12 | 511 << 22 = 0x7FDFF7FF
    const float rotation[4] = {0.0f, 0.0f, 0.0f, -1.0f};
    // The word is stored lowest byte first, so 0x7FDFF7FF reads as FF F7 DF 7F.
    PackedBitVectorQuaternion packed;
    packed.PackQuaternions(rotation, 1);
    EXPECT_EQ(packed.m_Data, (PackedBytes{0xFF, 0xF7, 0xDF, 0x7F}));
    float back[4];
    packed.UnpackQuaternions(back);
    // An exact 0 has no code of its own: 0.5 * 511 = 255.5 is truncated to 255, which decodes
    // slightly below 0.
    EXPECT_NEAR(back[0], 255.0 / 255.5 - 1.0, 1e-7);  // -0.00196
    EXPECT_NEAR(back[1], 511.0 / 511.5 - 1.0, 1e-7);  // -0.00098
    EXPECT_NEAR(back[2], 511.0 / 511.5 - 1.0, 1e-7);
    // w is not stored. It follows from unit length and the sign bit: -sqrt(1 - 0.00196^2 - 2 *
    // 0.00098^2) is about -0.999997.
    EXPECT_NEAR(back[3], -0.999997f, 1e-6);
}

// Times lose everything below a hundredth, and a curve that starts before 0 is moved so that its
// first key lands on 0; the spacing between keys is kept.
TEST(PackedBitVectorTest, RotationCurveKeepsTimesInHundredths)
{
    struct Case
    {
        const char* name;
        std::vector<float> times;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"1.234 is stored as 123", {1.234f}, {1.23f}},
        {"a key before 0 shifts every key", {-0.5f, 0.5f}, {0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        QuaternionCurve curve;
        curve.path = "Root/Arm";
        for (float time : c.times)
            curve.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(time, Quaternionf(0, 0, 0, 1)));
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(curve);
        QuaternionCurve back;
        compressed.DecompressQuaternionCurve(back);
        ASSERT_EQ(back.curve.m_Curve.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(back.curve.m_Curve[i].time, c.expected[i]) << c.name;
        EXPECT_EQ(back.path, "Root/Arm");
    }
    QuaternionCurve one;
    one.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(1.234f, Quaternionf(0, 0, 0, 1)));
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(one);
    // 123 lies between 64 and 127, so it takes 7 bits and fits in one byte.
    EXPECT_EQ(compressed.m_Times.m_BitSize, 7);
    EXPECT_EQ(compressed.m_Times.m_Data, PackedBytes{123});
    // One key has one four-component slope on each side; storing both sides would make 8 items.
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 4u) << "equal in- and out-slopes are stored once";
}

// The weights of a vertex are whole numbers that add up to 31. A vertex's list ends once its sum
// reaches 31 or three weights are stored, so the lists have different lengths and must be decoded
// in vertex order.
TEST(CompressedMeshTest, SkinWeightsAreStoredInThirtyFirsts)
{
    Mesh mesh;
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(positions, 3);
    // The three vertices cover the three list lengths: one, two and three stored weights.
    const BoneInfluence skin[3] = {
        {{1.0f, 0, 0, 0}, {2, 0, 0, 0}},
        {{0.5f, 0.5f, 0, 0}, {1, 3, 0, 0}},
        {{0.25f, 0.25f, 0.25f, 0.25f}, {4, 5, 6, 7}},
    };
    mesh.SetBoneWeights(skin, 3);
    CompressedMesh compressed;
    compressed.Compress(mesh, GetMeshCompressionBitSizes(3));
    // 31 | 15, 16 | 7, 7, 7 (the fourth implied) in 5 bits each.
    std::vector<uint32_t> weights(compressed.m_Weights.m_NumItems);
    compressed.m_Weights.UnpackInts(weights.data());
    EXPECT_EQ(weights, (std::vector<uint32_t>{31, 15, 16, 7, 7, 7}));
    EXPECT_EQ(compressed.m_Weights.m_BitSize, 5);
    // 31 | 15 << 5 | 16 << 10 = 0x41FF, then 7 at bit 15: bytes FF C1 03 07 after the rest.
    EXPECT_EQ(compressed.m_Weights.m_Data[0], 0xFF);
    // The low bit of the next weight, 7, falls on bit 15: 0x41 | 0x80 = 0xC1.
    EXPECT_EQ(compressed.m_Weights.m_Data[1], 0xC1);
    std::vector<uint32_t> bones(compressed.m_BoneIndices.m_NumItems);
    compressed.m_BoneIndices.UnpackInts(bones.data());
    // The fourth bone of the last vertex is stored although its weight is implied, so there are
    // seven bones for six weights.
    EXPECT_EQ(bones, (std::vector<uint32_t>{2, 1, 3, 4, 5, 6, 7}));

    Mesh back;
    ASSERT_TRUE(compressed.Decompress(back));
    ASSERT_EQ(back.GetSkin().size(), 3u);
    const BoneInfluence& last = back.GetSkin()[2];
    // The stored weights 7 + 7 + 7 leave 31 - 21 = 10, so an original 0.25 comes back as about
    // 0.323.
    EXPECT_FLOAT_EQ(last.weight[3], 10.0f / 31.0f) << "the remainder of 31";
    EXPECT_EQ((std::vector<int>(last.boneIndex, last.boneIndex + 4)), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_FLOAT_EQ(back.GetSkin()[1].weight[1], 16.0f / 31.0f);
    EXPECT_EQ(back.GetSkin()[0].weight[0], 1.0f);
    uint32_t masks[4];
    back.GetVertexData().GetStreamMasks(masks);
    EXPECT_EQ(masks[0], 0x01u) << "skinned: position in stream 0";
}

TEST(CompressedMeshTest, QuadSurvivesLevelThree)
{
    Mesh mesh;
    QuadWithNormalsAndUVs(mesh);
    CompressedMesh compressed;
    compressed.Compress(mesh, GetMeshCompressionBitSizes(3));
    EXPECT_EQ(compressed.m_Vertices.m_BitSize, 10);
    EXPECT_EQ(compressed.m_UVInfo, 0x5u) << "uv0 present, dimension 2";
    // Just x and y of a normal are packed; both are 0 throughout, so their range is 0. The z is
    // rebuilt from unit length and the sign list.
    EXPECT_EQ(compressed.m_Normals.m_BitSize, 0) << "every normal is (0, 0, 1)";
    // One bit per normal, where 1 stands for a z that is not negative.
    EXPECT_EQ(compressed.m_NormalSigns.m_Data, PackedBytes{0x0F});
    EXPECT_EQ(compressed.m_Triangles.m_Data, (PackedBytes{0x24, 0x0E}));  // 0 1 2 0 | 2 3 in 2 bits

    // The record through the streamed writer and reader first: the clone must decompress alike.
    CompressedMesh clone;
    ReadStreamed<StreamedReadTransfer>(WriteStreamed(compressed), clone);
    // Both records face the same exact expectations, so a field lost in streaming shows up as a
    // difference in the clone.
    for (const CompressedMesh* record : {&compressed, &clone})
    {
        Mesh back;
        ASSERT_TRUE(record->Decompress(back));
        EXPECT_EQ(back.GetVertexCount(), 4u);
        // Bits 0, 1 and 3: position, normal and the first uv channel.
        EXPECT_EQ(back.GetChannelMask(), 0x0Bu);
        std::vector<Vector3f> positions(4), normals(4);
        back.GetVertices(positions.data());
        // x, y and z share one range (-1..1): z = 0 is code 512 of 1023, 1/1023 above 0.
        const float z = static_cast<float>(512.0 * 2.0 / 1023.0 - 1.0);
        EXPECT_EQ(positions[0], Vector3f(-1, -1, z));
        EXPECT_EQ(positions[2], Vector3f(1, 1, z));
        std::vector<float> uvs(8);
        back.GetUVs(0, uvs.data(), 2);
        // Exact equality holds because every uv lies at an end of the range 0..1, where quantizing
        // loses nothing.
        EXPECT_EQ(uvs, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
        const float* normal = reinterpret_cast<const float*>(back.GetVertexData().GetChannelPointer(kShaderChannelNormal, 3));
        EXPECT_EQ((std::vector<float>(normal, normal + 3)), (std::vector<float>{0, 0, 1}));
        // Indices come back as 16-bit values, low byte first.
        EXPECT_EQ(back.GetIndexBuffer(), (PackedBytes{0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0}));
    }
}

// The record is filled by hand for a single vertex. Every list has to match that count: two normal
// floats, one sign, four colour floats and four uv floats.
TEST(CompressedMeshTest, DecodingRules)
{
    // A packed normal longer than 1 is rescaled with z 0, negated by its sign 0 to -0.
    CompressedMesh record;
    const float origin[3] = {0, 0, 0};
    record.m_Vertices.PackFloats(origin, 3, 12, 1, 10, false);
    // The squared length is 1.28, so each component becomes 0.8 / sqrt(1.28) = sqrt(0.5).
    const float xy[2] = {0.8f, 0.8f};
    record.m_Normals.PackFloats(xy, 2, 8, 1, 8, false);
    const uint32_t sign = 0;
    record.m_NormalSigns.PackInts(&sign, 1);
    // Colours outside [0, 1] keep float storage.
    const float color[4] = {-0.5f, 0.5f, 1.5f, 1.0f};
    record.m_FloatColors.PackFloats(color, 4, 16, 1, 8, false);
    // No uv info and 4n values: two channels of two.
    const float uvs[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    record.m_UV.PackFloats(uvs, 4, 16, 1, 8, false);
    Mesh mesh;
    ASSERT_TRUE(record.Decompress(mesh));
    // Compared with the quad's 0x0B, bits 2 and 4 are added: the colour and the second uv channel.
    EXPECT_EQ(mesh.GetChannelMask(), 0x1Fu);
    const float* normal = reinterpret_cast<const float*>(mesh.GetVertexData().GetChannelPointer(kShaderChannelNormal, 0));
    EXPECT_FLOAT_EQ(normal[0], std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(normal[1], std::sqrt(0.5f));
    EXPECT_EQ(normal[2], 0.0f);
    // -0.0f compares equal to 0.0f, so the equality check above cannot see the negation; the sign
    // bit can.
    EXPECT_TRUE(std::signbit(normal[2]));
    EXPECT_EQ(mesh.GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatFloat);

    // Colours within [0, 1] come back as bytes.
    CompressedMesh inRange;
    inRange.m_Vertices = record.m_Vertices;
    // 0.5 becomes code 0.5 * 255 + 0.5 = 128 of 255, which returns as byte 128.
    const float gray[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    inRange.m_FloatColors.PackFloats(gray, 4, 16, 1, 8, false);
    Mesh colored;
    ASSERT_TRUE(inRange.Decompress(colored));
    ColorRGBA32 c;
    colored.GetColors32(&c);
    EXPECT_EQ(c, ColorRGBA32(0, 128, 255, 255));
}

// A rejected record must return false, log exactly one message and leave the target's earlier
// contents in place.
TEST(CompressedMeshTest, CorruptRecordsLeaveTheMeshAlone)
{
    struct Case
    {
        const char* name;
        // Damages one aspect of a sound record; the lambdas capture nothing, so they convert to a
        // plain function pointer.
        void (*spoil)(CompressedMesh&);
        const char* message;
    };
    const std::vector<Case> cases = {
        {"positions not in threes", [](CompressedMesh& m) { m.m_Vertices.m_NumItems = 4; }, "Corrupt compressed mesh"},
        {"normals of another count", [](CompressedMesh& m) { m.m_Normals.m_NumItems = 5; }, "Corrupt compressed mesh"},
        {"a bit size above 32", [](CompressedMesh& m) { m.m_Triangles.m_BitSize = 33; }, "Corrupt compressed mesh"},
        {"more indices than bytes", [](CompressedMesh& m) { m.m_Triangles.m_NumItems = 1000000; }, "Corrupt compressed mesh"},
        {"70,000 positions in 0 bits", [](CompressedMesh& m) {
             // Zero-bit items need no bytes, so a check of count against data cannot stop a huge
             // count; the vertex limit has to. The other lists are emptied so that their counts do
             // not mismatch first and give the other message.
             m.m_Vertices = PackedBitVectorFloat{};
             m.m_Vertices.m_NumItems = 3 * 70000;
             m.m_Normals = PackedBitVectorFloat{};
             m.m_NormalSigns = PackedBitVectorInt{};
             m.m_UV = PackedBitVectorFloat{};
             m.m_UVInfo = 0;
         },
         "Mesh.vertices is too large. A mesh may not have more than 65000 vertices."},
    };
    for (const Case& c : cases)
    {
        Mesh source;
        QuadWithNormalsAndUVs(source);
        CompressedMesh record;
        record.Compress(source, GetMeshCompressionBitSizes(2));
        c.spoil(record);
        Mesh target;
        // The one vertex already in the target tells an untouched mesh from one that was cleared
        // or half filled.
        const Vector3f one[1] = {{5, 6, 7}};
        target.SetVertices(one, 1);
        CapturedLog log;
        EXPECT_FALSE(record.Decompress(target)) << c.name;
        EXPECT_EQ(SerializeErrors(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(target.GetVertexCount(), 1u) << c.name;
    }

    // Weight and bone lists longer than the vertices never write past the skin.
    CompressedMesh record;
    const float origin[3] = {0, 0, 0};
    record.m_Vertices.PackFloats(origin, 3, 12, 1, 10, false);
    // Each 31 completes a vertex by itself, so the first weight finishes the only vertex and the
    // other three have nowhere to go.
    const uint32_t weights[4] = {31, 31, 31, 31};
    record.m_Weights.PackInts(weights, 4);
    Mesh mesh;
    ASSERT_TRUE(record.Decompress(mesh));
    ASSERT_EQ(mesh.GetSkin().size(), 1u);
    EXPECT_EQ(mesh.GetSkin()[0].weight[0], 1.0f);
    EXPECT_EQ(mesh.GetSkin()[0].boneIndex[0], 0) << "a missing bone reads as 0";
}
