/*
 * Deforms mesh vertices on the CPU as described by a SkinJobInfo record. SkinJob::Create allocates
 * the record, and Run executes and then destroys it. Execution waits for the record's dependency,
 * adds active blend shapes to a temporary copy of the source, and sends that copy or the source
 * itself through bone skinning or a single matrix into the destination. A vector kernel handles
 * tightly packed layouts and a portable loop the others. The file also computes vertex normals
 * from triangles and looks up blend-shape channels.
 */
#include "Runtime/Mesh/Skinning.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Math/VectorKernels.h"
#include "Runtime/Mesh/Mesh.h"

namespace
{
    // Rounds the record's size up to a multiple of 64, for example 200 to 256, so the matrices
    // behind it start on a 64-byte boundary of the block.
    constexpr size_t kHeaderBytes = (sizeof(SkinJobInfo) + 63) & ~size_t(63);
    // Blend weights at or below this count as zero, which also rules out negative ones.
    constexpr float kMinimumWeight = 0.0001f;

    // Goes through memcpy because the address is a byte offset into a vertex and need not be
    // aligned for floats.
    void AddScaled(uint8_t* at, const Vector3f& delta, float weight)
    {
        float v[3];
        std::memcpy(v, at, sizeof(v));
        v[0] += delta.x * weight;
        v[1] += delta.y * weight;
        v[2] += delta.z * weight;
        std::memcpy(at, v, sizeof(v));
    }

    // The matrix is stored by columns, with the translation in m[12] to m[14]. A w of 1 applies
    // it, for positions; a w of 0 leaves it out, for directions.
    void Transform3(const float* m, const float* in, float w, float* out)
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * w;
    }

    // Strided portable skinning: only the channels the record deforms are written.
    void SkinPortable(const SkinJobInfo& r, const uint8_t* source)
    {
        const bool normals = r.hasNormals != 0;
        // Tangents are skinned only along with normals; a record with tangents alone has just its
        // positions written.
        const bool tangents = normals && r.hasTangents != 0;
        const uint8_t* influences = static_cast<const uint8_t*>(r.influences);
        for (int v = 0; v < r.vertexCount; ++v)
        {
            float m[16];
            // With one bone per vertex the influence is a bare 4-byte bone index with no weight.
            if (r.bonesPerVertex == 1)
            {
                int32_t index;
                std::memcpy(&index, influences + size_t(v) * 4, 4);
                std::memcpy(m, r.boneMatrices[index].m_Data, sizeof(m));
            }
            else
            {
                // Otherwise a vertex has n float weights followed by n indices, 8 bytes per bone:
                // with 4 bones, vertex 3 starts at byte 96. BonesValid limits n to 4, the size of
                // the local arrays. The weights are used as they are, without scaling their sum to
                // 1.
                const int n = r.bonesPerVertex;
                const uint8_t* record = influences + size_t(v) * size_t(n) * 8;
                float weights[4];
                int32_t indices[4];
                std::memcpy(weights, record, size_t(n) * 4);
                std::memcpy(indices, record + size_t(n) * 4, size_t(n) * 4);
                for (int e = 0; e < 16; ++e)
                {
                    float sum = 0.0f;
                    for (int b = 0; b < n; ++b)
                        sum += weights[b] * r.boneMatrices[indices[b]].m_Data[e];
                    m[e] = sum;
                }
            }
            const uint8_t* src = source + size_t(v) * size_t(r.sourceStride);
            uint8_t* dst = r.destination + size_t(v) * size_t(r.destinationStride);
            float in[4], out[3];
            std::memcpy(in, src, 12);
            Transform3(m, in, 1.0f, out);
            std::memcpy(dst, out, 12);
            if (normals)
            {
                std::memcpy(in, src + r.normalOffset, 12);
                Transform3(m, in, 0.0f, out);
                std::memcpy(dst + r.normalOffset, out, 12);
            }
            if (tangents)
            {
                std::memcpy(in, src + r.tangentOffset, 16);
                Transform3(m, in, 0.0f, out);
                std::memcpy(dst + r.tangentOffset, out, 12);
                // The fourth tangent component is no part of the direction, so it is copied
                // through untransformed.
                std::memcpy(dst + r.tangentOffset + 12, in + 3, 4);
            }
        }
    }

    // The vector kernels read and write the packed layout position, [normal], [tangent].
    int PackedChannels(const SkinJobInfo& r)
    {
        // Returns -1 unless the layout matches a kernel exactly: 12 bytes for position, 24 with a
        // normal, 40 with a 16-byte tangent as well. Both strides must agree, and gaps or another
        // channel order send the record to SkinPortable.
        if (r.sourceStride != r.destinationStride)
            return -1;
        if (!r.hasNormals)
            return r.sourceStride == 12 && !r.hasTangents ? kTransformPosition : -1;
        if (!r.hasTangents)
            return r.sourceStride == 24 && r.normalOffset == 12 ? kTransformPositionNormal : -1;
        return r.sourceStride == 40 && r.normalOffset == 12 && r.tangentOffset == 24 ? kTransformPositionNormalTangent : -1;
    }

    void SkinVector(const SkinJobInfo& r, const uint8_t* source, int channels)
    {
        const SkinVerticesFunc kernel = SkinVerticesNEON[SkinVerticesIndex(r.bonesPerVertex, channels)];
        const size_t stride = size_t(r.sourceStride);
        const size_t influenceSize = r.bonesPerVertex == 1 ? 4 : size_t(r.bonesPerVertex) * 8;
        // Needs at least one vertex, or this would wrap around; ExecuteWith returns early on a
        // count of 0. With a single vertex the head is empty and only the copy below runs.
        const size_t head = size_t(r.vertexCount) - 1;
        if (head > 0)
            kernel(r.boneMatrices, source, source + head * stride, r.influences, r.destination);
        // The last vertex goes through local copies, so no store reaches past either buffer.
        alignas(16) uint8_t in[64] = {};
        // The accepted strides reach 40 bytes at most, which leaves 24 spare bytes in each buffer
        // for accesses beyond the vertex.
        alignas(16) uint8_t out[64] = {};
        std::memcpy(in, source + head * stride, stride);
        kernel(r.boneMatrices, in, in + stride, static_cast<const uint8_t*>(r.influences) + head * influenceSize, out);
        std::memcpy(r.destination + head * stride, out, size_t(r.destinationStride));
    }

    bool BonesValid(const SkinJobInfo& r)
    {
        // Three bones per vertex are not supported. A record that fails here is handled as having
        // no bones.
        return r.boneCount > 0 && r.boneMatrices != nullptr && r.influences != nullptr
            && (r.bonesPerVertex == 1 || r.bonesPerVertex == 2 || r.bonesPerVertex == 4);
    }

    // Without bones, the record's one matrix (when it has one) moves every position.
    void ApplySingleMatrix(const SkinJobInfo& r)
    {
        // Works in place on the destination, so the vertices must have been copied there first.
        // They were copied with the source stride, which is why it is used on both sides.
        if (r.boneMatrices != nullptr)
            TransformDirectionArrayStrided(r.boneMatrices[0], r.destination, size_t(r.sourceStride), r.destination, size_t(r.sourceStride),
                                           size_t(r.vertexCount));
    }

    void ExecuteWith(SkinJobInfo& r, bool allowVector)
    {
        if (!r.dependency.IsEmpty())
        {
            // The wait comes before the first look at the vertex data, which the dependency may
            // still be producing. Clearing the fence spares Destroy a second wait.
            SyncJobFence(r.dependency);
            r.dependency.Clear();
        }
        if (r.destination == nullptr || r.vertexCount <= 0 || r.source == nullptr)
            return;
        const size_t bytes = size_t(r.vertexCount) * size_t(r.sourceStride);
        const bool bones = BonesValid(r);
        if (r.blendShapeCount <= 0 && !bones)
        {
            // memmove allows the source and destination to overlap or be the same buffer.
            std::memmove(r.destination, r.source, bytes);
            ApplySingleMatrix(r);
            return;
        }
        uint8_t* blended = nullptr;
        const uint8_t* source = r.source;
        if (r.blendShapeCount > 0 && r.blendShapes != nullptr)
        {
            // Skinning needs the blended vertices as its input, so they are built in a separate
            // buffer that is freed on both ways out.
            blended = static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
            ApplyBlendShapes(r, blended);
            if (!bones)
            {
                // A record without bones that carries a matrix (a clothed mesh's root scale)
                // gets it whether or not a blend shape is active.
                std::memcpy(r.destination, blended, bytes);
                PALVO_FREE(kMemTempAlloc, blended);
                ApplySingleMatrix(r);
                return;
            }
            source = blended;
        }
        if (bones)
        {
            const int channels = allowVector ? PackedChannels(r) : -1;
            if (channels >= 0)
                SkinVector(r, source, channels);
            else
                SkinPortable(r, source);
        }
        if (blended != nullptr)
            PALVO_FREE(kMemTempAlloc, blended);
    }
}

Matrix4x4f* SkinJobInfo::MatrixStorage()
{
    // Valid only for records made by SkinJob::Create, which reserves this space behind the header.
    return reinterpret_cast<Matrix4x4f*>(reinterpret_cast<uint8_t*>(this) + kHeaderBytes);
}

SkinJobInfo* SkinJob::Create(int boneCount, int blendShapeCount)
{
    boneCount = std::max(boneCount, 0);
    blendShapeCount = std::max(blendShapeCount, 0);
    // One block holds the header, then the matrices, then the blend weights. Room for one matrix
    // is kept even with no bones: boneMatrices stays null then, but a caller can fill
    // MatrixStorage and point boneMatrices at it for ApplySingleMatrix.
    const size_t matrices = size_t(std::max(boneCount, 1)) * sizeof(Matrix4x4f);
    const size_t size = kHeaderBytes + matrices + size_t(blendShapeCount) * sizeof(float);
    void* block = PALVO_MALLOC_ALIGNED(kMemTempJobAlloc, size, 64);
    // Clears the header only, so its pointers and counts start at zero. The matrices and weights
    // hold arbitrary bytes until the caller fills them.
    std::memset(block, 0, kHeaderBytes);
    SkinJobInfo* record = static_cast<SkinJobInfo*>(block);
    if (boneCount > 0)
        record->boneMatrices = record->MatrixStorage();
    if (blendShapeCount > 0)
        record->blendShapeWeights = reinterpret_cast<float*>(static_cast<uint8_t*>(block) + kHeaderBytes + matrices);
    return record;
}

void SkinJob::Destroy(SkinJobInfo* record)
{
    if (record == nullptr)
        return;
    // The dependency may still be using the mesh data, so it must finish before that is released.
    if (!record->dependency.IsEmpty())
        SyncJobFence(record->dependency);
    if (record->meshData != nullptr)
        record->meshData->Release(kMemVertexData);
    // Frees the matrices and weights too, as they live in the same block.
    PALVO_FREE(kMemTempJobAlloc, record);
}

void SkinJob::Run(void* data)
{
    SkinJobInfo* record = static_cast<SkinJobInfo*>(data);
    // The geometry's vertex memory, when there is any, replaces the destination set earlier; it is
    // looked up only when the job runs.
    if (record->geometry.vertexData != nullptr)
        record->destination = static_cast<uint8_t*>(record->geometry.vertexData);
    Execute(*record);
    // Run consumes the record, so its pointer must not be used once the job has started.
    Destroy(record);
}

void SkinJob::Execute(SkinJobInfo& record)
{
    // Tangents without normals turn the vector path off, and SkinPortable then ignores the
    // tangents.
    ExecuteWith(record, !(record.hasTangents && !record.hasNormals));
}

void SkinJob::ExecutePortable(SkinJobInfo& record)
{
    ExecuteWith(record, false);
}

SkinJobInfo* SkinJobInfo::Allocate(int boneCount, int blendShapeCount) { return SkinJob::Create(boneCount, blendShapeCount); }
void SkinJobInfo::Deform(SkinJobInfo& record) { SkinJob::Execute(record); }
void SkinJobInfo::Release(SkinJobInfo* record) { SkinJob::Destroy(record); }

// Adds weighted deltas to the vertices already in output, so the base shape must be there first
// and several frames can be added in turn. Weights above 1 are capped. A channel is touched only
// if both the record and the shape have it, and tangents also need normals.
void ApplyBlendShapeFrame(const MeshBlendShape& shape, const BlendShapeData& data, const SkinJobInfo& record, uint8_t* output, float weight)
{
    if (weight <= kMinimumWeight)
        return;
    weight = std::min(weight, 1.0f);
    const size_t first = shape.firstVertex;
    const size_t last = std::min(data.vertices.size(), first + size_t(shape.vertexCount));
    const bool normals = record.hasNormals && shape.hasNormals;
    const bool tangents = normals && record.hasTangents && shape.hasTangents;
    const size_t stride = size_t(record.sourceStride);
    for (size_t i = first; i < last; ++i)
    {
        const BlendShapeVertex& v = data.vertices[i];
        // A vertex index past the record's vertices would write outside the buffer.
        if (v.index >= uint32_t(record.vertexCount))
            continue;
        uint8_t* at = output + size_t(v.index) * stride;
        AddScaled(at, v.vertex, weight);
        if (normals)
            AddScaled(at + record.normalOffset, v.normal, weight);
        if (tangents)
            AddScaled(at + record.tangentOffset, v.tangent, weight);
    }
}

void ApplyBlendShapes(const SkinJobInfo& record, uint8_t* output)
{
    std::memcpy(output, record.source, size_t(record.vertexCount) * size_t(record.sourceStride));
    const BlendShapeData& data = *record.blendShapes;
    const int channels = std::min<int>(record.blendShapeCount, static_cast<int>(data.channels.size()));
    const std::vector<float>& full = data.fullWeights;
    // A frame needs both a shape and a full weight, so the shorter list sets the limit for the
    // channel check below.
    const size_t frames = std::min(data.shapes.size(), full.size());
    for (int c = 0; c < channels; ++c)
    {
        const float w = record.blendShapeWeights[c];
        // Written as a negation so that a NaN weight is skipped as well.
        if (!(w > kMinimumWeight))
            continue;
        const MeshBlendShapeChannel& channel = data.channels[size_t(c)];
        if (channel.frameIndex < 0 || channel.frameCount <= 0 || size_t(channel.frameIndex) + size_t(channel.frameCount) > frames)
            continue;
        const size_t f = size_t(channel.frameIndex);
        const size_t n = size_t(channel.frameCount);
        // Below the first frame's full weight the shape fades in from the base: weight 25 with
        // full weight 50 applies it at 0.5. A channel with one frame always comes here; weight 150
        // of 100 gives 1.5, which ApplyBlendShapeFrame caps at 1.
        if (w < full[f] || n == 1)
        {
            ApplyBlendShapeFrame(data.shapes[f], data, record, output, w / full[f]);
            continue;
        }
        size_t k = 0;
        // Finds the pair of frames around the weight. With full weights 50 and 100, weight 75
        // stops at k = 0 and weight 120 moves on to k = 1, the last frame.
        while (k < n - 1 && full[f + k + 1] < w)
            ++k;
        if (k == n - 1)
        {
            // Above the last frame's full weight: the last frame, fully.
            ApplyBlendShapeFrame(data.shapes[f + n - 1], data, record, output, 1.0f);
            continue;
        }
        // Continuing that example, weight 75 gives t = 25 / 50 = 0.5, so both frames are added at
        // half strength. At exactly 100, t is 1 and the first frame's weight of 0 is skipped.
        const float t = (w - full[f + k]) / (full[f + k + 1] - full[f + k]);
        ApplyBlendShapeFrame(data.shapes[f + k], data, record, output, 1.0f - t);
        ApplyBlendShapeFrame(data.shapes[f + k + 1], data, record, output, t);
    }
}

void CalculateVertexNormals(ConstStridedPointer positions, const uint32_t* indices, uint32_t vertexCount, uint32_t triangleCount,
                            StridedPointer normals)
{
    const float zero[3] = {0, 0, 0};
    // The triangle loop accumulates into this array, so it has to start from zero.
    for (uint32_t v = 0; v < vertexCount; ++v)
        std::memcpy(normals.base + v * normals.stride, zero, sizeof(zero));
    auto position = [&](uint32_t i) {
        Vector3f p;
        std::memcpy(&p, positions.base + i * positions.stride, sizeof(p));
        return p;
    };
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = indices[t * 3], i1 = indices[t * 3 + 1], i2 = indices[t * 3 + 2];
        // One index out of range drops the whole triangle.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const Vector3f p0 = position(i0);
        // The cross product is left unnormalized: its length is twice the triangle's area, so
        // larger triangles weigh more in a shared vertex. The corners (0,0,0), (2,0,0), (0,2,0)
        // add (0,0,4), which ends as (0,0,1) if nothing else touches the vertex.
        const Vector3f n = Cross(position(i1) - p0, position(i2) - p0);
        for (uint32_t i : {i0, i1, i2})
            AddScaled(normals.base + i * normals.stride, n, 1.0f);
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        Vector3f n;
        std::memcpy(&n, normals.base + v * normals.stride, sizeof(n));
        const float lengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
        // Vertices with no triangle, or whose contributions cancel out, keep a zero normal instead
        // of dividing by zero.
        if (lengthSquared != 0.0f)
        {
            n *= 1.0f / std::sqrt(lengthSquared);
            std::memcpy(normals.base + v * normals.stride, &n, sizeof(n));
        }
    }
}

// --- Blend-shape data lookups ---

const char* BlendShapeData::GetChannelName(int index) const
{
    // A bad index gives an empty string, never null. Otherwise the pointer refers to the channel's
    // own name and is good only as long as that name is unchanged.
    if (index < 0 || size_t(index) >= channels.size())
        return "";
    return channels[size_t(index)].name.c_str();
}

int BlendShapeData::GetChannelIndex(const char* name) const
{
    // Linear search; with duplicate names the first channel wins, and -1 means no match.
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int BlendShapeData::GetChannelIndexByHash(uint32_t hash) const
{
    // Compares hashes alone, so of two channels with the same hash the first is returned.
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].nameHash == hash)
            return static_cast<int>(i);
    return -1;
}
