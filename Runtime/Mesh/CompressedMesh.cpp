/*
 * Packs mesh geometry and quaternion curves into bit vectors of reduced precision and expands them
 * again. Compress and Decompress mirror each other: the order of texture coordinate sets, the sign
 * lists and the rule that ends a vertex's bone weights are stored nowhere else, so a change on one
 * side needs the same change on the other. Decompress first checks that the stored counts agree,
 * then settles channels and skin, lays out the vertex data and fills it channel by channel. The
 * curve methods store times as differences and bound the counts before sizing arrays.
 */
#include "Runtime/Mesh/CompressedMesh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Mesh/Mesh.h"

MeshCompressionBitSizes GetMeshCompressionBitSizes(int level)
{
    static const MeshCompressionBitSizes kLevels[] = {{-1, -1, -1, -1}, {20, 8, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};
    // Levels outside 0 to 3 take the nearest row, so the table is never read out of bounds.
    return kLevels[std::clamp(level, 0, 3)];
}

void CompressedMesh::Compress(const Mesh& mesh, const MeshCompressionBitSizes& bitSizes)
{
    const VertexData& data = mesh.GetVertexData();
    const uint32_t n = mesh.GetVertexCount();
    const int count = static_cast<int>(n);
    // Positions are packed in place from the interleaved stream.
    uint32_t stride = 0;
    if (const uint8_t* positions = const_cast<Mesh&>(mesh).GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3, stride))
        m_Vertices.PackFloats(reinterpret_cast<const float*>(positions), 3, static_cast<int>(stride), count, bitSizes.positions, false);

    const std::vector<uint8_t>& indexBytes = mesh.GetIndexBuffer();
    // Indices are 16 bits wide, two bytes each in the index buffer.
    std::vector<uint16_t> indices(indexBytes.size() / 2);
    if (!indices.empty())
        std::memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
    m_Triangles.PackInts(indices.data(), static_cast<uint32_t>(indices.size()));

    m_UVInfo = 0;
    uint32_t totalDimension = 0;
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t d = data.GetChannel(kShaderChannelTexCoord0 + i).dimension;
        if (d == 0)
            continue;
        // Each set takes four bits: the low two hold the dimension minus 1 and the third marks the
        // set as present. Set 0 with 2 components and set 1 with 3 give 5 | (6 << 4) = 0x65.
        m_UVInfo |= (((d - 1) | 4u) << (4 * i));
        totalDimension += d;
    }
    if (totalDimension != 0 && n != 0)
    {
        // The sets lie one after another, not interleaved by vertex. With 100 vertices, a
        // 2-component set 0 fills floats 0 to 199 and a 3-component set 1 fills 200 to 499.
        // Decompress walks the same order.
        std::vector<float> uvs(static_cast<size_t>(n) * totalDimension);
        float* cursor = uvs.data();
        for (int i = 0; i < 4; ++i)
        {
            const int d = data.GetChannel(kShaderChannelTexCoord0 + i).dimension;
            if (d == 0)
                continue;
            mesh.GetUVs(i, cursor, d);
            cursor += static_cast<size_t>(n) * static_cast<size_t>(d);
        }
        // Everything is packed as one flat run of single chunks, since sets of different dimension
        // share the vector.
        m_UV.PackFloats(uvs.data(), static_cast<int>(n * totalDimension), 0, 1, bitSizes.uvs, true);
    }

    // Normals and tangents keep x and y; z comes back from the unit length and a sign.
    const auto packDirections = [&](int channel, int signsPerVertex, PackedBitVectorFloat& xy, PackedBitVectorInt& signs) {
        uint32_t channelStride = 0;
        const uint8_t* source = const_cast<Mesh&>(mesh).GetChannelPointer(channel, kChannelFormatFloat, channel == kShaderChannelTangent ? 4 : 3, channelStride);
        if (source == nullptr)
            return;
        std::vector<float> values(2ull * n);
        // A normal stores one sign, for z. A tangent stores two per vertex, z at 2v and w at 2v +
        // 1.
        std::vector<uint32_t> signValues(static_cast<size_t>(n) * signsPerVertex);
        for (uint32_t v = 0; v < n; ++v)
        {
            float c[4] = {0, 0, 0, 0};
            std::memcpy(c, source + static_cast<size_t>(v) * channelStride, sizeof(float) * (signsPerVertex == 2 ? 4 : 3));
            values[2 * v] = c[0];
            values[2 * v + 1] = c[1];
            signValues[static_cast<size_t>(v) * signsPerVertex] = c[2] > 0.0f ? 1u : 0u;
            // Only the sign of w is kept, so it comes back as exactly 1 or -1.
            if (signsPerVertex == 2)
                signValues[2 * v + 1] = c[3] > 0.0f ? 1u : 0u;
        }
        xy.PackFloats(values.data(), 2, 8, count, bitSizes.normals, false);
        signs.PackInts(signValues.data(), static_cast<uint32_t>(signValues.size()));
    };
    if (data.HasChannel(kShaderChannelNormal))
        packDirections(kShaderChannelNormal, 1, m_Normals, m_NormalSigns);
    if (data.HasChannel(kShaderChannelTangent))
        packDirections(kShaderChannelTangent, 2, m_Tangents, m_TangentSigns);

    if (data.HasChannel(kShaderChannelColor))
    {
        std::vector<float> colors(4ull * n);
        mesh.GetColors(colors.data());
        m_FloatColors.PackFloats(colors.data(), 4, 16, count, bitSizes.colors, false);
    }

    const std::vector<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.empty())
    {
        std::vector<uint32_t> weights, bones;
        for (const BoneInfluence& influence : skin)
        {
            // Index of the last non-zero weight, or 0 when slots 1 to 3 are all zero.
            int last = 0;
            for (int k = 3; k >= 1; --k)
            {
                if (influence.weight[k] != 0.0f)
                {
                    last = k;
                    break;
                }
            }
            int j = 0;
            uint32_t total = 0;
            // Weights are stored in 31sts, at most three per vertex. No count per vertex is
            // written: the reader ends a vertex when its sum reaches 31 or after the third weight.
            while (j <= last && total <= 30 && j < 3)
            {
                const float scaled = influence.weight[j] * 31.0f;
                // The fraction is cut off and the value held to 0..31. A negative or NaN weight
                // fails the comparison and becomes 0.
                const uint32_t q = scaled >= 0.0f ? static_cast<uint32_t>(std::min(scaled, 31.0f)) : 0u;
                weights.push_back(q);
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[j]));
                total += q;
                ++j;
            }
            // Rounding down leaves the sum short, and the last stored weight takes the rest so
            // that the reader sees 31. Weights 0.5 and 0.5 become 15 and 15, then 15 and 16. A
            // vertex whose weights are all zero ends up wholly on its first bone. With four
            // influences the fourth weight is implied and just its bone is stored: 0.4, 0.3, 0.2,
            // 0.1 become 12, 9, 6, leaving 4 for the fourth.
            if (last <= 2 && total <= 30)
                weights.back() += 31 - total;
            else if (last == 3 && total <= 30)
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[j]));
        }
        m_Weights.PackInts(weights.data(), static_cast<uint32_t>(weights.size()));
        m_BoneIndices.PackInts(bones.data(), static_cast<uint32_t>(bones.size()));
    }
}

namespace
{
// x and y of a unit direction come back; z from the length, its sign stored apart.
void RestoreUnitZ(float& x, float& y, float& z, bool positive)
{
    // Reduced precision can push x and y outside the unit circle, where the root would be NaN.
    // Then z is 0 and x and y are scaled back to length 1: (0.8, 0.61) gives zz = -0.0121 and
    // becomes about (0.795, 0.606). Inside the circle, (0.6, 0) gives z = 0.8.
    const float zz = 1.0f - x * x - y * y;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        z = 0.0f;
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
    }
    if (!positive)
        z = -z;
}

bool IsCompressedMeshSound(const CompressedMesh& m)
{
    const auto fits = [](const auto& vector) {
        // A bit size above 32 cannot be read; the bytes must hold every stored value.
        return vector.m_BitSize <= 32;
    };
    if (!fits(m.m_Vertices) || !fits(m.m_UV) || !fits(m.m_Normals) || !fits(m.m_Tangents) || !fits(m.m_Weights) || !fits(m.m_NormalSigns) ||
        !fits(m.m_TangentSigns) || !fits(m.m_FloatColors) || !fits(m.m_BoneIndices) || !fits(m.m_Triangles))
        return false;
    if (m.m_Vertices.m_NumItems % 3 != 0)
        return false;
    // The vertex count is not stored on its own: it follows from the positions, and the other
    // lists are measured against it. It is 64 bits wide so that the products below cannot
    // overflow.
    const uint64_t n = m.m_Vertices.m_NumItems / 3;
    if (!m.m_Normals.IsEmpty() && (m.m_Normals.m_NumItems != 2 * n || m.m_NormalSigns.m_NumItems != n))
        return false;
    if (!m.m_Tangents.IsEmpty() && (m.m_Tangents.m_NumItems != 2 * n || m.m_TangentSigns.m_NumItems != 2 * n))
        return false;
    if (m.m_FloatColors.m_NumItems != 0 && m.m_FloatColors.m_NumItems != 4 * n)
        return false;
    // Every list is read into an array of its own count: bound them by what a mesh can hold.
    // Indices are sized by their count: a count the bytes cannot hold (or a huge one in 0 bits) is corrupt.
    const PackedBitVectorInt& t = m.m_Triangles;
    const uint64_t triangleBits = static_cast<uint64_t>(t.m_NumItems) * t.m_BitSize;
    // 16 values per vertex are four texture coordinate sets of four components, and 4 per vertex
    // are four bone influences.
    if (triangleBits > static_cast<uint64_t>(t.m_Data.size()) * 8 || t.m_NumItems > (1u << 24) || m.m_UV.m_NumItems > 16 * n || m.m_Weights.m_NumItems > 4 * n ||
        m.m_BoneIndices.m_NumItems > 4 * n)
        return false;
    return true;
}
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    if (!IsCompressedMeshSound(*this))
    {
        ErrorString("Corrupt compressed mesh");
        return false;
    }
    const uint32_t n = m_Vertices.m_NumItems / 3;
    // Bit size 0 stores any count in no bytes: the count alone must not size the vertex data.
    if (n > Mesh::kMaxVertexCount)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return false;
    }

    std::vector<uint16_t> indices(m_Triangles.m_NumItems, 0);
    m_Triangles.UnpackInts(indices.data());

    ChannelFormatDimension formats[kShaderChannelCount];
    // A local copy of the defaults, in which the texture coordinate and colour entries may be
    // replaced below before the layout is made.
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    uint32_t channels = 0;
    if (!m_Vertices.IsEmpty())
        channels |= 1u << kShaderChannelVertex;
    if (!m_Normals.IsEmpty())
        channels |= 1u << kShaderChannelNormal;
    if (m_UVInfo != 0)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Reverses the packing in Compress: bits 5 mean present with dimension 2, bits 0 mean
            // no such set.
            const uint32_t bits = (m_UVInfo >> (4 * i)) & 0xFu;
            if ((bits & 4u) == 0)
                continue;
            channels |= 1u << (kShaderChannelTexCoord0 + i);
            formats[kShaderChannelTexCoord0 + i] = ChannelFormatDimension{kChannelFormatFloat, static_cast<uint8_t>((bits & 3u) + 1)};
        }
    }
    else if (!m_UV.IsEmpty())
    {
        // With no set description, the number of values decides: four floats per vertex mean two
        // sets, and any other count means one.
        channels |= 1u << kShaderChannelTexCoord0;
        if (m_UV.m_NumItems == 4ull * n)
            channels |= 1u << (kShaderChannelTexCoord0 + 1);
    }
    if (!m_Tangents.IsEmpty())
        channels |= 1u << kShaderChannelTangent;
    // Start and start plus range are the bounds of the packed values. Colours reaching outside
    // 0..1 would be clipped in 8-bit channels, so a start of 0 with a range of 2.5 selects float
    // colours.
    const bool floatColors = !m_FloatColors.IsEmpty() && (m_FloatColors.m_Start < 0.0f || m_FloatColors.m_Start + m_FloatColors.m_Range > 1.0f);
    if (!m_FloatColors.IsEmpty())
    {
        channels |= 1u << kShaderChannelColor;
        if (floatColors)
            formats[kShaderChannelColor] = ChannelFormatDimension{kChannelFormatFloat, 4};
    }

    // Skin first: the stream layout follows from whether the mesh has bone influences.
    std::vector<BoneInfluence> skin;
    if (!m_Weights.IsEmpty())
    {
        std::vector<uint32_t> weights(m_Weights.m_NumItems, 0), bones(m_BoneIndices.m_NumItems, 0);
        m_Weights.UnpackInts(weights.data());
        m_BoneIndices.UnpackInts(bones.data());
        // One entry per vertex from the start: if the weights run out early, the remaining
        // vertices keep the default influence.
        skin.assign(n, BoneInfluence{});
        size_t boneCursor = 0;
        // The weight and bone lists advance separately, because a fourth influence has a bone but
        // no stored weight. A bone list that runs out yields bone 0.
        const auto nextBone = [&]() -> int32_t { return boneCursor < bones.size() ? static_cast<int32_t>(bones[boneCursor++]) : 0; };
        uint32_t vertex = 0, slot = 0, total = 0;
        for (size_t w = 0; w < weights.size() && vertex < n; ++w)
        {
            BoneInfluence& influence = skin[vertex];
            influence.weight[slot] = static_cast<float>(weights[w]) / 31.0f;
            influence.boneIndex[slot] = nextBone();
            total += weights[w];
            ++slot;
            // Tested before the slot count, so the subtraction in the other branch works on a
            // total below 31 and cannot wrap. Stored 12, 9, 6 total 27 after three slots, and the
            // fourth weight becomes 4/31.
            if (total >= 31)
            {
                vertex += 1;
                slot = total = 0;
            }
            else if (slot == 3)
            {
                influence.weight[3] = static_cast<float>(31 - total) / 31.0f;
                influence.boneIndex[3] = nextBone();
                vertex += 1;
                slot = total = 0;
            }
        }
    }

    // Only the geometry comes from the record: the sub-meshes were read before it and stay.
    mesh.UnshareMeshData();
    mesh.SetBoneWeights(skin.data(), static_cast<uint32_t>(skin.size()));
    mesh.ResizeVertices(n, channels, channels, formats);
    // Cleared because the colours are about to be rewritten. It is set again at the end when 8-bit
    // colours were stored.
    mesh.SetStateFlags(static_cast<uint8_t>(mesh.GetStateFlags() & ~Mesh::kColorsInDeviceOrder));
    SharedMeshData& shared = mesh.GetSharedMeshData();
    shared.m_IndexBuffer.resize(indices.size() * 2);
    if (!indices.empty())
        std::memcpy(shared.m_IndexBuffer.data(), indices.data(), indices.size() * 2);

    VertexData& data = shared.m_VertexData;
    // A record without vertices is still a success. The index buffer has been replaced by this
    // point.
    if (n == 0 || data.GetDataPtr() == nullptr)
        return true;
    // Strides come from the layout just made, since channels are interleaved and their sizes
    // depend on the formats chosen above.
    const auto streamStride = [&](int channel) { return static_cast<int>(data.GetStream(data.GetChannel(channel).stream).stride); };
    m_Vertices.UnpackFloats(reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelVertex, 0)), 3, streamStride(kShaderChannelVertex), 0, static_cast<int>(n));

    // Counted in floats, not vertices: each set moves it on by its dimension times the vertex
    // count, matching the order in Compress.
    int start = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int channel = kShaderChannelTexCoord0 + i;
        if (!data.HasChannel(channel))
            continue;
        const int d = data.GetChannel(channel).dimension;
        m_UV.UnpackFloats(reinterpret_cast<float*>(data.GetChannelPointer(channel, 0)), d, streamStride(channel), start, static_cast<int>(n));
        start += d * static_cast<int>(n);
    }

    const auto unpackDirections = [&](int channel, const PackedBitVectorFloat& xy, const PackedBitVectorInt& signs, int signsPerVertex) {
        // The arrays match the stored lists exactly, because the check at the start required 2
        // values per vertex and the same number of signs as is sized here.
        std::vector<float> values(2ull * n, 0.0f);
        std::vector<uint32_t> signValues(static_cast<size_t>(n) * signsPerVertex, 0);
        xy.UnpackFloats(values.data(), 2, 8);
        signs.UnpackInts(signValues.data());
        const int stride = streamStride(channel);
        uint8_t* target = data.GetChannelPointer(channel, 0);
        for (uint32_t v = 0; v < n; ++v)
        {
            float c[4] = {values[2 * v], values[2 * v + 1], 0.0f, 0.0f};
            RestoreUnitZ(c[0], c[1], c[2], signValues[static_cast<size_t>(v) * signsPerVertex] != 0);
            if (signsPerVertex == 2)
                c[3] = signValues[2 * v + 1] != 0 ? 1.0f : -1.0f;
            // Copies four floats for a tangent and three for a normal. A fourth float for a normal
            // would run into whatever follows it in the stream.
            std::memcpy(target + static_cast<size_t>(v) * stride, c, sizeof(float) * (signsPerVertex == 2 ? 4 : 3));
        }
    };
    if (data.HasChannel(kShaderChannelNormal))
        unpackDirections(kShaderChannelNormal, m_Normals, m_NormalSigns, 1);
    if (data.HasChannel(kShaderChannelTangent))
        unpackDirections(kShaderChannelTangent, m_Tangents, m_TangentSigns, 2);

    if (data.HasChannel(kShaderChannelColor))
    {
        std::vector<float> colors(4ull * n, 0.0f);
        m_FloatColors.UnpackFloats(colors.data(), 4, 16);
        const int stride = streamStride(kShaderChannelColor);
        uint8_t* target = data.GetChannelPointer(kShaderChannelColor, 0);
        for (uint32_t v = 0; v < n; ++v)
        {
            // The copy size must match the format chosen before the resize: 16 bytes for four
            // floats, 4 bytes for a packed colour.
            if (floatColors)
                std::memcpy(target + static_cast<size_t>(v) * stride, &colors[4 * v], 16);
            else
            {
                const ColorRGBA32 c = ColorRGBAfToColorRGBA32(ColorRGBAf(colors[4 * v], colors[4 * v + 1], colors[4 * v + 2], colors[4 * v + 3]));
                std::memcpy(target + static_cast<size_t>(v) * stride, &c, 4);
            }
        }
        // The device's colour order is the stored order here: nothing to convert.
        if (!floatColors)
            mesh.SetStateFlags(static_cast<uint8_t>(mesh.GetStateFlags() | Mesh::kColorsInDeviceOrder));
    }
    return true;
}

void CompressedAnimationCurve::CompressQuaternionCurve(const QuaternionCurve& source)
{
    const auto& keys = source.curve.m_Curve;
    const uint32_t k = static_cast<uint32_t>(keys.size());
    float origin = 0.0f;
    for (const auto& key : keys)
        origin = std::min(origin, key.time);
    std::vector<uint32_t> differences(k);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < k; ++i)
    {
        // Times become whole hundredths, stored as the difference from the key before so that the
        // numbers stay small. Times 0, 0.5 and 1.25 become 0, 50 and 125, stored as 0, 50 and 75.
        // Anything finer is cut off: 0.337 is kept as 33.
        const float hundredths = (keys[i].time - origin) * 100.0f;
        // The cap is the largest float below 2^32. Converting a larger one to 32 bits would be
        // undefined.
        const uint32_t code = hundredths >= 0.0f ? static_cast<uint32_t>(std::min(hundredths, 4294967040.0f)) : 0u;
        differences[i] = code - previous;
        previous = code;
    }
    m_Times.PackInts(differences.data(), k);

    std::vector<float> rotations(4ull * k), slopes(8ull * k);
    bool sameSlopes = true;
    for (uint32_t i = 0; i < k; ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            rotations[4 * i + c] = keys[i].value[c];
            slopes[4 * i + c] = keys[i].inSlope[c];
            // Out-slopes fill the second half of the array, so that they can be left off as a
            // block.
            slopes[4ull * k + 4 * i + c] = keys[i].outSlope[c];
            sameSlopes = sameSlopes && keys[i].inSlope[c] == keys[i].outSlope[c];
        }
    }
    m_Values.PackQuaternions(rotations.data(), k);
    // Ten keys store 40 slopes when every in-slope equals its out-slope, otherwise 80. One
    // differing component is enough to store both halves for all keys.
    m_Slopes.PackFloats(slopes.data(), 1, 4, static_cast<int>(sameSlopes ? 4 * k : 8 * k), 6, false);
    m_PreInfinity = source.curve.m_PreInfinity;
    m_PostInfinity = source.curve.m_PostInfinity;
    m_Path = source.path;
}

void CompressedAnimationCurve::DecompressQuaternionCurve(QuaternionCurve& out) const
{
    // Counts are bounded by the bytes behind them before anything is sized from them. Zero-bit
    // times take no bytes: the stored rotations bound them instead.
    const uint32_t storedRotations = static_cast<uint32_t>(std::min<uint64_t>(m_Values.m_NumItems, m_Values.m_Data.size() / 4));
    // Stays 0 for a bit size above 32, which gives a curve without keys.
    uint32_t keyCount = 0;
    if (m_Times.m_BitSize == 0)
        keyCount = std::min(m_Times.m_NumItems, storedRotations);
    else if (m_Times.m_BitSize <= 32)
        keyCount = static_cast<uint32_t>(std::min<uint64_t>(m_Times.m_NumItems, m_Times.m_Data.size() * 8ull / m_Times.m_BitSize));
    std::vector<uint32_t> differences(keyCount, 0);
    if (m_Times.m_BitSize != 0 && keyCount != 0)
    {
        // Unpacking goes by the vector's own item count, so a copy with the bounded count keeps it
        // within the array.
        PackedBitVectorInt bounded = m_Times;
        bounded.m_NumItems = keyCount;
        bounded.UnpackInts(differences.data());
    }
    auto& keys = out.curve.m_Curve;
    keys.resize(keyCount);
    // Summed in double and scaled once per key, so rounding does not build up along the curve.
    // Differences 0, 50, 75 give 0, 0.5 and 1.25 again.
    double sum = 0.0;
    for (size_t i = 0; i < keyCount; ++i)
    {
        sum += differences[i];
        keys[i].time = static_cast<float>(sum * 0.01);
    }
    // Rotations and slopes only for the keys there are.
    const uint32_t n = keyCount;
    const uint32_t k = std::min(storedRotations, n);
    // Sized by the stored rotations rather than by k, because all of them are unpacked even when
    // there are fewer keys.
    std::vector<float> rotations(4ull * storedRotations + 4, 0.0f);
    PackedBitVectorQuaternion boundedValues = m_Values;
    boundedValues.m_NumItems = storedRotations;
    boundedValues.UnpackQuaternions(rotations.data());
    // Out-slopes follow all the in-slopes when every key has both.
    const bool allSlopes = m_Slopes.m_NumItems == 8ull * n;
    // Starts at zero, so slopes that are not stored or cannot be read come out flat.
    std::vector<float> slopes(8ull * n, 0.0f);
    if (m_Slopes.m_BitSize <= 32 && n != 0)
        m_Slopes.UnpackFloats(slopes.data(), 1, 4, 0, static_cast<int>(std::min<uint64_t>({m_Slopes.m_NumItems, 8ull * n, uint64_t(INT_MAX)})));
    for (uint32_t i = 0; i < k; ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            keys[i].value[c] = rotations[4 * i + c];
            keys[i].inSlope[c] = slopes[4 * i + c];
            keys[i].outSlope[c] = allSlopes ? slopes[4ull * n + 4 * i + c] : slopes[4 * i + c];
        }
    }
    // Keys the stored rotations do not reach hold still rather than a zero quaternion.
    for (size_t i = k; i < n; ++i)
    {
        keys[i].value = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        keys[i].inSlope = keys[i].outSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    out.curve.m_PreInfinity = m_PreInfinity;
    out.curve.m_PostInfinity = m_PostInfinity;
    // The keys were written directly into the curve's array, so anything cached from the earlier
    // keys no longer applies.
    out.curve.InvalidateCaches();
    out.path = m_Path;
}
