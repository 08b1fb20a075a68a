// The CPU skin job over 10,000 vertices (four bones each, position, normal and tangent, 32 bones)
// against a plain loop of the same blend: what the record, its kernel choice and the last-vertex
// copy cost beside the arithmetic.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Skinning.h"

namespace
{
constexpr int kVertices = 10000;
constexpr int kBones = 32;

struct SkinFixture
{
    std::vector<float> source;
    std::vector<float> destination;
    std::vector<BoneInfluence> influences;
    std::vector<Matrix4x4f> bones;

    SkinFixture() : source(size_t(kVertices) * 10), destination(size_t(kVertices) * 10), influences(kVertices), bones(kBones)
    {
        std::mt19937 random(10000);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (float& f : source)
            f = value(random);
        for (Matrix4x4f& m : bones)
            for (float& f : m.m_Data)
                f = value(random);
        for (BoneInfluence& b : influences)
            b = BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {int(random() % kBones), int(random() % kBones), int(random() % kBones), int(random() % kBones)}};
    }
};

SkinFixture& Fixture()
{
    static SkinFixture fixture;
    return fixture;
}

void BM_SkinJobExecute(benchmark::State& state)
{
    SkinFixture& f = Fixture();
    for (auto _ : state)
    {
        SkinJobInfo* record = SkinJob::Create(kBones, 0);
        std::memcpy(record->boneMatrices, f.bones.data(), sizeof(Matrix4x4f) * kBones);
        record->boneCount = kBones;
        record->bonesPerVertex = 4;
        record->influences = f.influences.data();
        record->source = reinterpret_cast<const uint8_t*>(f.source.data());
        record->destination = reinterpret_cast<uint8_t*>(f.destination.data());
        record->sourceStride = record->destinationStride = 40;
        record->normalOffset = 12;
        record->tangentOffset = 24;
        record->hasNormals = record->hasTangents = 1;
        record->vertexCount = kVertices;
        SkinJob::Execute(*record);
        SkinJob::Destroy(record);
        benchmark::DoNotOptimize(f.destination.data());
        benchmark::ClobberMemory();
    }
}

// The same blend written as a plain loop over the same data.
void BM_SkinPlainLoop(benchmark::State& state)
{
    SkinFixture& f = Fixture();
    for (auto _ : state)
    {
        const float* src = f.source.data();
        float* dst = f.destination.data();
        for (int v = 0; v < kVertices; ++v, src += 10, dst += 10)
        {
            const BoneInfluence& b = f.influences[size_t(v)];
            float m[16];
            for (int e = 0; e < 16; ++e)
                m[e] = b.weight[0] * f.bones[size_t(b.boneIndex[0])].m_Data[e] + b.weight[1] * f.bones[size_t(b.boneIndex[1])].m_Data[e] +
                       b.weight[2] * f.bones[size_t(b.boneIndex[2])].m_Data[e] + b.weight[3] * f.bones[size_t(b.boneIndex[3])].m_Data[e];
            for (int r = 0; r < 3; ++r)
            {
                dst[r] = m[r] * src[0] + m[4 + r] * src[1] + m[8 + r] * src[2] + m[12 + r];
                dst[3 + r] = m[r] * src[3] + m[4 + r] * src[4] + m[8 + r] * src[5];
                dst[6 + r] = m[r] * src[6] + m[4 + r] * src[7] + m[8 + r] * src[8];
            }
            dst[9] = src[9];
        }
        benchmark::DoNotOptimize(f.destination.data());
        benchmark::ClobberMemory();
    }
}
}

BENCHMARK(BM_SkinJobExecute);
BENCHMARK(BM_SkinPlainLoop);

int main(int argc, char** argv)
{
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv, {{"SkinJob::Execute over 10,000 vertices / a plain loop of the same blend", "BM_SkinJobExecute", "BM_SkinPlainLoop", "<= 1.0"}});
}
