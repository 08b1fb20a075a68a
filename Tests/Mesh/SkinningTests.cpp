/*
 * Runs small hand-built meshes through the skinning kernels and compares the output with values
 * worked out by hand. The tests fill a SkinJobInfo from SkinJob::Create with strides, offsets,
 * counts and raw pointers to buffers the test itself owns, so those buffers must outlive the run.
 * A record goes straight to Execute or ExecutePortable, or is scheduled with Run, in which case
 * its fence must be synced before the output is read. The last two tests leave records aside and
 * check vertex normals and the channel lookups of BlendShapeData.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/VectorKernels.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Skinning.h"
#include "Runtime/Core/MainThread.h"

namespace
{
// Hands a record back through SkinJob::Destroy, the counterpart of SkinJob::Create, instead of a
// plain delete.
struct RecordDeleter
{
    void operator()(SkinJobInfo* r) const { SkinJob::Destroy(r); }
};
using RecordPtr = std::unique_ptr<SkinJobInfo, RecordDeleter>;

// A record over position-only vertices (stride 12) and the given blend shapes.
RecordPtr BlendRecord(const std::vector<float>& source, std::vector<float>& out, const BlendShapeData& data, std::vector<float> weights)
{
    // No bones, but room for one weight per channel; the memcpy below depends on that room.
    RecordPtr r(SkinJob::Create(0, static_cast<int>(weights.size())));
    // Source, output and blend shape data are only pointed to, so the caller keeps them alive
    // until the record has run. The weights are copied into the record, so the parameter may go
    // away.
    r->source = reinterpret_cast<const uint8_t*>(source.data());
    r->destination = reinterpret_cast<uint8_t*>(out.data());
    r->sourceStride = r->destinationStride = 12;
    r->vertexCount = static_cast<int>(source.size() / 3);
    r->blendShapeCount = static_cast<int>(weights.size());
    r->blendShapes = &data;
    std::memcpy(r->blendShapeWeights, weights.data(), weights.size() * sizeof(float));
    return r;
}

BlendShapeVertex Delta(uint32_t index, Vector3f position)
{
    BlendShapeVertex v;
    v.index = index;
    v.vertex = position;
    return v;
}

// Channel "Two": frames at full weights 50 (+1 x) and 100 (+2 y); channel "One": one frame at 100 (+4 z).
BlendShapeData TwoChannels()
{
    BlendShapeData data;
    data.vertices = {Delta(0, {1, 0, 0}), Delta(0, {0, 2, 0}), Delta(0, {0, 0, 4})};
    // A shape is a first vertex and a vertex count, here one delta each. A channel's last two
    // numbers are its first frame and its frame count, so "Two" owns frames 0 and 1 and "One" owns
    // frame 2. The full weights run parallel to the shapes.
    data.shapes = {{0, 1, false, false}, {1, 1, false, false}, {2, 1, false, false}};
    data.channels = {{"Two", 0, 0, 2}, {"One", 0, 2, 1}};
    data.fullWeights = {50, 100, 100};
    return data;
}

TEST(SkinJobTest, BlendShapeWeightsPickAndMixFrames)
{
    const BlendShapeData data = TwoChannels();
    const std::vector<float> source = {10, 20, 30};
    struct Case
    {
        float two, one;
        float x, y, z;
    };
    // Weight 75 on "Two" lies halfway between the frames at 50 and 100, so it adds 0.5 * 1 to x
    // and 0.5 * 2 to y. Below the first frame the weight is scaled against that frame alone: 25 /
    // 50 = 0.5.
    const Case cases[] = {
        {0.0001f, 0.0001f, 10, 20, 30},   // exactly the threshold: nothing
        {75, 0, 10.5f, 21, 30},           // half of each frame
        {25, 0, 10.5f, 20, 30},           // first frame at 0.5
        {100, 0, 10, 22, 30},             // second frame fully, first not at all
        {150, 0, 10, 22, 30},             // past the last frame: the last frame, no other channel read
        {0, 150, 10, 20, 34},             // one frame, 1.5 capped at 1
        {75, 50, 10.5f, 21, 32},
    };
    for (const Case& c : cases)
    {
        // The -1 fill shows whether the output was written at all: even when no weight counts, the
        // source position has to arrive there.
        std::vector<float> out(3, -1.0f);
        RecordPtr r = BlendRecord(source, out, data, {c.two, c.one});
        SkinJob::Execute(*r);
        EXPECT_FLOAT_EQ(out[0], c.x) << c.two << " " << c.one;
        EXPECT_FLOAT_EQ(out[1], c.y) << c.two << " " << c.one;
        EXPECT_FLOAT_EQ(out[2], c.z) << c.two << " " << c.one;
    }
}

TEST(SkinJobTest, BlendShapeVertexIndicesPastTheVerticesAreSkipped)
{
    BlendShapeData data;
    // The mesh has two vertices of 12 bytes, so a delta for vertex 7 would land at byte 84 of a
    // 24-byte output. It has to be dropped while the delta for vertex 1 in the same shape still
    // applies.
    data.vertices = {Delta(1, {1, 1, 1}), Delta(7, {5, 5, 5})};
    data.shapes = {{0, 2, false, false}};
    data.channels = {{"A", 0, 0, 1}};
    data.fullWeights = {100};
    const std::vector<float> source = {0, 0, 0, 1, 1, 1};
    std::vector<float> out(6, 0.0f);
    RecordPtr r = BlendRecord(source, out, data, {100});
    SkinJob::Execute(*r);
    EXPECT_EQ(out, (std::vector<float>{0, 0, 0, 2, 2, 2}));
}

Matrix4x4f ScaleThenTranslate()
{
    // Scale 2, then translate (1, 2, 3).
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 2, 2));
    // The matrix is stored by columns, so elements 12 to 14 hold the translation. A point (1, 1,
    // 1) becomes (1 * 2 + 1, 1 * 2 + 2, 1 * 2 + 3) = (3, 4, 5).
    m.m_Data[12] = 1;
    m.m_Data[13] = 2;
    m.m_Data[14] = 3;
    return m;
}

TEST(SkinJobTest, OneBoneTransformsExactlyByItsMatrixOnBothKernels)
{
    // position (1, 1, 1), normal (0, 1, 0), tangent (1, 0, 0, -1); two vertices so the vector path
    // runs its loop and its last-vertex copy.
    const float vertex[10] = {1, 1, 1, 0, 1, 0, 1, 0, 0, -1};
    std::vector<float> source(vertex, vertex + 10);
    source.insert(source.end(), vertex, vertex + 10);
    // With one bone per vertex an influence is a bare bone index without a weight. Both vertices
    // name bone 1; bone 0 is the identity, so reading the wrong matrix would leave the position at
    // (1, 1, 1).
    const int32_t influences[2] = {1, 1};
    for (bool portable : {false, true})
    {
        std::vector<float> out(20, 0.0f);
        RecordPtr r(SkinJob::Create(2, 0));
        r->boneMatrices[0].SetIdentity();
        r->boneMatrices[1] = ScaleThenTranslate();
        r->boneCount = 2;
        r->bonesPerVertex = 1;
        r->influences = influences;
        r->source = reinterpret_cast<const uint8_t*>(source.data());
        r->destination = reinterpret_cast<uint8_t*>(out.data());
        r->sourceStride = r->destinationStride = 40;
        r->normalOffset = 12;
        r->tangentOffset = 24;
        r->hasNormals = r->hasTangents = 1;
        r->vertexCount = 2;
        portable ? SkinJob::ExecutePortable(*r) : SkinJob::Execute(*r);
        // Normals and tangents take the scale but not the translation, and are not brought back to
        // unit length: (0, 1, 0) becomes (0, 2, 0). The tangent's w is carried over as -1.
        const float expected[10] = {3, 4, 5, 0, 2, 0, 2, 0, 0, -1};
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(out[size_t(i)], expected[i % 10]) << "portable " << portable << " float " << i;
    }
}

TEST(SkinJobTest, TangentsWithoutNormalsAreNotWritten)
{
    // position, then tangent at byte 12: stride 28.
    const float source[7] = {1, 1, 1, 0.5f, 0.5f, 0.5f, 1};
    // The fill byte marks untouched memory: after the run the position's 12 bytes have changed and
    // the 16 tangent bytes must still be 0xCD.
    std::vector<uint8_t> out(28, 0xCD);
    const int32_t influence = 0;
    const Matrix4x4f bone = ScaleThenTranslate();
    RecordPtr r(SkinJob::Create(1, 0));
    *r->boneMatrices = bone;
    r->boneCount = 1;
    r->bonesPerVertex = 1;
    r->influences = &influence;
    r->source = reinterpret_cast<const uint8_t*>(source);
    r->destination = out.data();
    r->sourceStride = r->destinationStride = 28;
    r->tangentOffset = 12;
    r->hasTangents = 1;
    r->vertexCount = 1;
    SkinJob::Execute(*r);
    float position[3];
    std::memcpy(position, out.data(), 12);
    EXPECT_EQ(position[0], 3);
    EXPECT_EQ(position[1], 4);
    EXPECT_EQ(position[2], 5);
    for (size_t i = 12; i < 28; ++i)
        EXPECT_EQ(out[i], 0xCD) << i;
}

TEST(SkinJobTest, ExactSizeBuffersAndBothKernelsAgreeOnRandomInput)
{
    // The fixed seed gives the same input on repeated runs, so a mismatch can be reproduced.
    std::mt19937 random(71);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    Matrix4x4f bones[8];
    for (Matrix4x4f& m : bones)
        for (float& f : m.m_Data)
            f = value(random);
    for (int bonesPerVertex : {1, 2, 4})
    {
        for (int channels = 0; channels < 3; ++channels)
        {
            // One vertex exercises the end of the vector path alone, two and seven add its loop
            // before that end.
            for (int count : {1, 2, 7})
            {
                // Position only is 12 bytes, with a normal 24, and with a four-float tangent 40.
                const int stride = channels == 0 ? 12 : channels == 1 ? 24 : 40;
                std::vector<float> source(size_t(count * stride / 4));
                for (float& f : source)
                    f = value(random);
                // Influences are packed as bytes because their layout depends on the bone count:
                // the weights, then the indices, per vertex. That is 4 bytes for one bone (index
                // only), 16 for two and 32 for four.
                std::vector<uint8_t> influences;
                for (int v = 0; v < count; ++v)
                {
                    // These add up to 1 only with four bones; two bones use 0.4 and 0.3. That is
                    // enough here, as the kernels are compared with each other and not with a
                    // fixed result.
                    float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
                    int32_t idx[4];
                    // The remainder keeps each index within the eight matrices of the record.
                    for (int32_t& i : idx)
                        i = int32_t(random() % 8);
                    if (bonesPerVertex > 1)
                        influences.insert(influences.end(), reinterpret_cast<uint8_t*>(w), reinterpret_cast<uint8_t*>(w) + bonesPerVertex * 4);
                    influences.insert(influences.end(), reinterpret_cast<uint8_t*>(idx), reinterpret_cast<uint8_t*>(idx) + bonesPerVertex * 4);
                }
                // Exact sizes on the heap: a store past the last vertex is caught by the address checker.
                std::vector<float> vectorOut(source.size()), portableOut(source.size());
                for (bool portable : {false, true})
                {
                    RecordPtr r(SkinJob::Create(8, 0));
                    std::memcpy(r->boneMatrices, bones, sizeof(bones));
                    r->boneCount = 8;
                    r->bonesPerVertex = bonesPerVertex;
                    r->influences = influences.data();
                    r->source = reinterpret_cast<const uint8_t*>(source.data());
                    r->destination = reinterpret_cast<uint8_t*>(portable ? portableOut.data() : vectorOut.data());
                    r->sourceStride = r->destinationStride = stride;
                    // The offsets are set even when the channel is absent. For a 12-byte vertex,
                    // offset 12 is already the next vertex, so the two flags below are what keeps
                    // the kernels off it.
                    r->normalOffset = 12;
                    r->tangentOffset = 24;
                    r->hasNormals = channels >= 1;
                    r->hasTangents = channels == 2;
                    r->vertexCount = count;
                    portable ? SkinJob::ExecutePortable(*r) : SkinJob::Execute(*r);
                }
                for (size_t i = 0; i < source.size(); ++i)
                    EXPECT_NEAR(vectorOut[i], portableOut[i], 1e-5f)
                        << bonesPerVertex << " bones, channels " << channels << ", count " << count << ", float " << i;
            }
        }
    }
}

TEST(SkinJobTest, BlendShapesThenBonesAndTheSingleMatrixCase)
{
    BlendShapeData data;
    data.vertices = {Delta(0, {1, 0, 0})};
    data.shapes = {{0, 1, false, false}};
    data.channels = {{"A", 0, 0, 1}};
    data.fullWeights = {100};
    const std::vector<float> source = {0, 0, 0};
    const int32_t influence = 0;
    std::vector<float> out(3, 0.0f);
    RecordPtr r(SkinJob::Create(1, 1));
    r->boneMatrices[0].SetIdentity();
    r->boneMatrices[0].m_Data[13] = 5;
    r->boneCount = 1;
    r->bonesPerVertex = 1;
    r->influences = &influence;
    r->source = reinterpret_cast<const uint8_t*>(source.data());
    r->destination = reinterpret_cast<uint8_t*>(out.data());
    r->sourceStride = r->destinationStride = 12;
    r->vertexCount = 1;
    r->blendShapeCount = 1;
    r->blendShapes = &data;
    r->blendShapeWeights[0] = 100;
    SkinJob::Execute(*r);
    // The blend shape at full weight adds 1 to x and the bone then moves y by 5, so a result
    // missing either stage would differ.
    EXPECT_EQ(out, (std::vector<float>{1, 5, 0}));

    // Neither bones nor blend shapes, with one matrix: copied, then the first three floats turned
    // by its 3x3 part (the translation is not applied).
    const std::vector<float> plain = {1, 2, 3, 9};
    std::vector<float> copied(4, 0.0f);
    RecordPtr c(SkinJob::Create(0, 0));
    EXPECT_EQ(c->boneMatrices, nullptr);
    // A record created for no bones has a null matrix pointer. It is aimed at the record's own
    // storage, and the write below relies on one matrix fitting there.
    c->boneMatrices = c->MatrixStorage();
    *c->boneMatrices = ScaleThenTranslate();
    c->source = reinterpret_cast<const uint8_t*>(plain.data());
    c->destination = reinterpret_cast<uint8_t*>(copied.data());
    c->sourceStride = c->destinationStride = 16;
    c->vertexCount = 1;
    SkinJob::Execute(*c);
    // The scale of 2 turns (1, 2, 3) into (2, 4, 6); the fourth float lies outside the position
    // and stays 9 from the copy.
    EXPECT_EQ(copied, (std::vector<float>{2, 4, 6, 9}));
}

TEST(SkinJobTest, JobsOnWorkersWriteTheirOverrideAndReleaseTheMeshData)
{
    SetCurrentThreadAsMainThread();
    // The engine's allocators, as at start-up: records come from the job allocator on one thread
    // and are freed on another.
    GetMemoryManager().ThreadInitialize(0);
    CreateJobQueue(2);
    SharedMeshData* shared = new SharedMeshData();
    const std::vector<float> source = {1, 1, 1};
    const int32_t influence = 0;
    constexpr int kJobs = 16;
    // Sized once before scheduling, because the jobs keep pointers into these vectors.
    std::vector<std::vector<float>> outputs(kJobs, std::vector<float>(3, 0.0f));
    std::vector<JobFence> fences(kJobs);
    JobFence first;
    for (int j = 0; j < kJobs; ++j)
    {
        // A raw pointer, not a RecordPtr: the job takes the record over, and a deleter at the end
        // of the iteration could free it while a worker still reads it.
        SkinJobInfo* r = SkinJob::Create(1, 0);
        r->boneMatrices[0].SetIdentity();
        // A different x offset per job ties each output to its own record: job 5 must write (6, 1,
        // 1).
        r->boneMatrices[0].m_Data[12] = float(j);
        r->boneCount = 1;
        r->bonesPerVertex = 1;
        r->influences = &influence;
        r->source = reinterpret_cast<const uint8_t*>(source.data());
        // No destination is set here; the result is expected in the geometry's vertex data
        // instead.
        r->geometry.vertexData = outputs[size_t(j)].data();
        r->sourceStride = r->destinationStride = 12;
        r->vertexCount = 1;
        // The reference is taken before scheduling, since a worker may run the job and drop its
        // reference before ScheduleJob returns.
        shared->AddRef();
        r->meshData = shared;
        ScheduleJob(fences[size_t(j)], &SkinJob::Run, r);
    }
    for (JobFence& f : fences)
        SyncJobFence(f);
    for (int j = 0; j < kJobs; ++j)
        EXPECT_EQ(outputs[size_t(j)], (std::vector<float>{1.0f + float(j), 1, 1}));
    // Sixteen references were added and the jobs gave sixteen back, leaving the one from
    // construction, which the next line releases.
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release(kMemVertexData);
    DestroyJobQueue();
    GetMemoryManager().ThreadCleanup();
}

TEST(VertexNormalsTest, TrianglesWeighByAreaAndDegenerateOnesAddNothing)
{
    // Two triangles in the xy plane of different size sharing vertex 0, one tilted towards +x, and a
    // degenerate triangle (3, 3, 0) whose vertex 3 is in nothing else.
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 0, 0, 2};
    const uint32_t indices[] = {0, 1, 2, 3, 3, 0, 0, 4, 1};
    float normals[5 * 4];
    // Leaves a huge value in each float, so a sum that started from the old contents instead of
    // zero would show up.
    std::memset(normals, 0x7F, sizeof(normals));
    CalculateVertexNormals({reinterpret_cast<const uint8_t*>(positions), 12}, indices, 5, 3,
                           {reinterpret_cast<uint8_t*>(normals), 16});
    // (1,0,0)x(0,1,0) = (0,0,1); (0,0,2)x(1,0,0) = (0,2,0); vertex 0 sums to (0,2,1).
    const float s = 1.0f / std::sqrt(5.0f);
    // Vertices 0 and 1 belong to both real triangles and share the sum. Vertex 3 sums to zero and
    // must come out as zero, not as the NaN a division by its length would give.
    const float expected[5][3] = {{0, 2 * s, s}, {0, 2 * s, s}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}};
    for (int v = 0; v < 5; ++v)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(normals[v * 4 + c], expected[v][c], 1e-6f) << v << " " << c;
}

TEST(BlendShapeDataTest, ChannelLookups)
{
    BlendShapeData data = TwoChannels();
    data.channels[1].nameHash = 0xABCD;
    // Repeats a name on purpose: looking up "Two" must return the first match, 0, while the hash
    // still reaches index 2.
    data.channels.push_back({"Two", 0x1234, 0, 1});
    struct Case
    {
        const char* name;
        int index;
    };
    for (const Case& c : {Case{"Two", 0}, Case{"One", 1}, Case{"one", -1}, Case{"", -1}})
        EXPECT_EQ(data.GetChannelIndex(c.name), c.index) << c.name;
    EXPECT_EQ(data.GetChannelIndexByHash(0xABCD), 1);
    EXPECT_EQ(data.GetChannelIndexByHash(0x1234), 2);
    EXPECT_EQ(data.GetChannelIndexByHash(0x5555), -1);
    EXPECT_STREQ(data.GetChannelName(1), "One");
    // Three channels exist, so 3 is the first index past the end.
    EXPECT_STREQ(data.GetChannelName(3), "");
    EXPECT_STREQ(data.GetChannelName(-1), "");
    data.Clear();
    EXPECT_TRUE(data.channels.empty() && data.vertices.empty() && data.shapes.empty() && data.fullWeights.empty());
}
}
