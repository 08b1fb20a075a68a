// The CPU skin job over 10,000 vertices (four bones each, position, normal and tangent, 32 bones)
// against a plain loop of the same blend: what the record, its kernel choice and the last-vertex
// copy cost beside the arithmetic. And the frame's update of 100 visible skinned renderers of 1,000
// vertices each (preparation, jobs, geometry jobs on the recording device) against the skin jobs
// of the same meshes into as many buffers. Both sides run on a job queue without workers, so the
// jobs run on the benchmark's thread either way and the ratio is what the update adds to them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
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

void SkinJobOnce(SkinFixture& f)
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

// The same blend written as a plain loop over the same data.
void PlainLoopOnce(SkinFixture& f)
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

void BM_SkinJobExecute(benchmark::State& state)
{
    SkinFixture& f = Fixture();
    for (auto _ : state)
        SkinJobOnce(f);
}

void BM_SkinPlainLoop(benchmark::State& state)
{
    SkinFixture& f = Fixture();
    for (auto _ : state)
        PlainLoopOnce(f);
}

// The skin job and the plain loop taking turns inside one run, one blend each, the first of the
// two alternating: a repetition of either side alone, 50 ms, could meet a loaded stretch of the
// machine the other side never sees. The counters are each side's median blend.
void BM_SkinJobBesidePlainLoop(benchmark::State& state)
{
    SkinFixture& f = Fixture();
    std::vector<double> wall[2], cpu[2];
    BenchRatios::TakeTurns(
        state, wall, cpu, [](int) {},
        [&](int side) {
            if (side == 0)
                SkinJobOnce(f);
            else
                PlainLoopOnce(f);
        });
    static const char* const kSides[2] = {"job", "loop"};
    BenchRatios::SetSideCounters(state, wall, cpu, kSides, "us", 1e6);
}

constexpr int kRenderers = 100;
constexpr int kRendererVertices = 1000;
constexpr int kRendererBones = 8;

// The recording device without its call log: a buffer write goes straight to the buffer's memory,
// as a driver's mapping would, rather than being copied into the log when it ends.
class QuietGfxDevice : public RecordingGfxDevice
{
public:
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        RecordingBuffer& b = *static_cast<RecordingBuffer*>(buffer);
        return offset + size <= b.memory.size() ? b.memory.data() + offset : nullptr;
    }
    void EndBufferWrite(GfxBuffer*, size_t) override {}
    void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs, uint32_t count) override
    {
        GfxDevice::ScheduleGeometryJobs(function, jobs, count);
    }
    void WaitOnGeometryJobFence(uint32_t fence) override { GfxDevice::WaitOnGeometryJobFence(fence); }
    void WaitOnAllGeometryJobs() override { GfxDevice::WaitOnAllGeometryJobs(); }
};

// The object model, a job queue without workers and the quiet device, with 100 visible skinned
// renderers.
struct FrameFixture
{
    QuietGfxDevice device;
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<Mesh*> meshes;
    std::vector<Matrix4x4f> skinMatrices;

    FrameFixture()
    {
        SetCurrentThreadAsMainThread();
        GetMemoryManager().ThreadInitialize(0);
        RunInitCallbacks();
        RegisterEngineClassList();
        BuildClassRegistry();
        InitializeManagerContext();
        CreateEngineMessageTables();
        InitializeAllClasses();
        PostInitializeAllClasses();
        BuildEngineMessageTable();
        GetRuntimeSceneManager()->CreateInitialScene();
        CreateJobQueue(0);
        SetGfxDevice(&device);

        std::mt19937 random(100);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::vector<PPtr<Transform>> bones;
        for (int b = 0; b < kRendererBones; ++b)
        {
            Transform* t = NewTransform("Bone");
            t->SetLocalPosition(Vector3f(value(random), value(random), value(random)));
            bones.push_back(PPtr<Transform>(t));
        }
        std::vector<Matrix4x4f> poses(kRendererBones);
        for (Matrix4x4f& m : poses)
            m.SetIdentity();
        for (int r = 0; r < kRenderers; ++r)
        {
            Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
            std::vector<Vector3f> positions(kRendererVertices), normals(kRendererVertices, Vector3f(0, 0, 1));
            std::vector<Vector4f> tangents(kRendererVertices, Vector4f(1, 0, 0, 1));
            std::vector<BoneInfluence> skin(kRendererVertices);
            std::vector<uint16_t> indices;
            for (int v = 0; v < kRendererVertices; ++v)
            {
                positions[size_t(v)] = Vector3f(value(random), value(random), value(random));
                skin[size_t(v)] = BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f},
                                                {int(random() % kRendererBones), int(random() % kRendererBones), int(random() % kRendererBones),
                                                 int(random() % kRendererBones)}};
                indices.push_back(uint16_t(v));
            }
            indices.resize(indices.size() / 3 * 3);
            mesh->SetVertices(positions.data(), kRendererVertices);
            mesh->SetNormals(normals.data(), kRendererVertices);
            mesh->SetTangents(tangents.data(), kRendererVertices);
            mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, true);
            mesh->SetBoneWeights(skin.data(), kRendererVertices);
            mesh->SetBindPoses(poses.data(), kRendererBones);
            mesh->m_BoneNameHashes.assign(kRendererBones, 0);
            meshes.push_back(mesh);
            Transform* t = NewTransform("Skinned");
            SkinnedMeshRenderer* renderer = NewObjectWithInstanceID<SkinnedMeshRenderer>(kMemBaseObject);
            t->GetGameObjectPtr()->AddComponentInternal(renderer);
            renderer->SetBones(bones);
            renderer->SetMesh(mesh);
            renderer->SetQuality(4);
            renderer->OnAfterLoad(0);
            renderer->BecameVisible();
            renderers.push_back(renderer);
        }
        skinMatrices.resize(kRendererBones);
        for (int b = 0; b < kRendererBones; ++b)
            bones[size_t(b)]->GetCachedLocalToWorld(skinMatrices[size_t(b)]);
        // The first frame makes the renderers' vertex buffers; later frames only write them.
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        device.WaitOnAllGeometryJobs();
        device.calls.clear();
    }

    static Transform* NewTransform(const char* name)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        go->Activate();
        return t;
    }
};

FrameFixture& Frame()
{
    static FrameFixture* fixture = new FrameFixture();
    return *fixture;
}

void UpdateFrame(FrameFixture& f)
{
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    f.device.WaitOnAllGeometryJobs();
}

// The same meshes' skin jobs alone, one after another on this thread, each into a buffer of its
// own as the renderers' vertex buffers are.
void SkinJobsFrame(FrameFixture& f, std::vector<std::vector<uint8_t>>& outputs)
{
    for (size_t m = 0; m < f.meshes.size(); ++m)
    {
        Mesh* mesh = f.meshes[m];
        std::vector<uint8_t>& output = outputs[m];
        SkinJobInfo* record = SkinJob::Create(kRendererBones, 0);
        std::memcpy(record->boneMatrices, f.skinMatrices.data(), sizeof(Matrix4x4f) * kRendererBones);
        record->boneCount = kRendererBones;
        record->bonesPerVertex = 4;
        record->influences = mesh->GetSkinInfluences(4);
        const VertexData& data = mesh->GetVertexData();
        record->source = data.GetDataPtr() + data.GetStream(0).offset;
        record->destination = output.data();
        record->sourceStride = record->destinationStride = data.GetStream(0).stride;
        record->normalOffset = 12;
        record->tangentOffset = 24;
        record->hasNormals = record->hasTangents = 1;
        record->vertexCount = kRendererVertices;
        SkinJob::Execute(*record);
        SkinJob::Destroy(record);
    }
    benchmark::DoNotOptimize(outputs.data());
    benchmark::ClobberMemory();
}

std::vector<std::vector<uint8_t>> FrameOutputs(const FrameFixture& f)
{
    return std::vector<std::vector<uint8_t>>(f.meshes.size(), std::vector<uint8_t>(size_t(kRendererVertices) * 40));
}

void BM_UpdateAllSkinnedMeshes(benchmark::State& state)
{
    FrameFixture& f = Frame();
    for (auto _ : state)
        UpdateFrame(f);
    if (!f.device.calls.empty())
        state.SkipWithError("the quiet device logged a call");
}

void BM_SkinJobsOfTheFrame(benchmark::State& state)
{
    FrameFixture& f = Frame();
    std::vector<std::vector<uint8_t>> outputs = FrameOutputs(f);
    for (auto _ : state)
        SkinJobsFrame(f, outputs);
}

// The update and the skin jobs alone taking turns inside one run, a frame each, the first of the
// two alternating: a repetition of either side alone, 50 ms, could meet a loaded stretch of the
// machine the other side never sees. The counters are each side's median frame.
void BM_UpdateBesideSkinJobs(benchmark::State& state)
{
    FrameFixture& f = Frame();
    std::vector<std::vector<uint8_t>> outputs = FrameOutputs(f);
    std::vector<double> wall[2], cpu[2];
    BenchRatios::TakeTurns(
        state, wall, cpu, [](int) {},
        [&](int side) {
            if (side == 0)
                UpdateFrame(f);
            else
                SkinJobsFrame(f, outputs);
        });
    if (!f.device.calls.empty())
        state.SkipWithError("the quiet device logged a call");
    static const char* const kSides[2] = {"update", "jobs"};
    BenchRatios::SetSideCounters(state, wall, cpu, kSides, "us", 1e6);
}
}

BENCHMARK(BM_SkinJobExecute);
BENCHMARK(BM_SkinPlainLoop);
// 1,000 pairs of blends a repetition, whatever the minimum time asked: about 0.2 s.
BENCHMARK(BM_SkinJobBesidePlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK(BM_UpdateAllSkinnedMeshes)->UseRealTime();
BENCHMARK(BM_SkinJobsOfTheFrame)->UseRealTime();
// 200 pairs of frames a repetition, whatever the minimum time asked: about 0.35 s.
BENCHMARK(BM_UpdateBesideSkinJobs)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv)
{
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"SkinJob::Execute over 10,000 vertices / a plain loop of the same blend", "BM_SkinJobBesidePlainLoop", "BM_SkinJobBesidePlainLoop",
          "<= 1.0", "job_us", "loop_us"},
         {"the same, calling thread's CPU time", "BM_SkinJobBesidePlainLoop", "BM_SkinJobBesidePlainLoop", "report", "job_cpu_us",
          "loop_cpu_us"},
         {"UpdateAllSkinnedMeshes over 100 renderers of 1,000 vertices / their skin jobs alone", "BM_UpdateBesideSkinJobs",
          "BM_UpdateBesideSkinJobs", "<= 1.3", "update_us", "jobs_us"},
         {"the same, calling thread's CPU time", "BM_UpdateBesideSkinJobs", "BM_UpdateBesideSkinJobs", "report", "update_cpu_us",
          "jobs_cpu_us"}});
}
