// One skinned mesh of 65,000 vertices (four bones each of 32, position, normal and tangent) on the
// GLES device of a headless ES 3.2 context, skinned the two ways a renderer can: on the GPU (pose
// upload and a transform-feedback pass) and on the CPU (the skin job into the mapped vertex
// buffer). Each side waits until the context has finished, so both end with the skinned vertices
// in a buffer the GPU can draw from.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Skinning.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
constexpr int kVertices = 65000;
constexpr int kBones = 32;
// Ten floats of 4 bytes: position at byte 0, normal at 12, tangent with its fourth component at
// 24, which ends at 40. The generated vertices and the offsets given to the skin job have to agree
// with this.
constexpr int kStride = 40;

// Shared by both benchmarks and filled once by Get. A null device means there is no context. The
// pose is created last, so it is also null after an early return.
struct Fixture
{
    GfxDeviceGLES* device = nullptr;
    GPUSkinPoseBuffer* pose = nullptr;
    GfxBuffer* source = nullptr;
    GfxBuffer* influenceBuffer = nullptr;
    GfxBuffer* gpuDestination = nullptr;
    GfxBuffer* cpuDestination = nullptr;
    std::vector<float> vertices;
    std::vector<BoneInfluence> influences;
    std::vector<Matrix4x4f> bones;
};

// The lambda runs on the first call and its result is kept, so the set-up falls outside the timed
// loops, which start after the call.
Fixture& Get()
{
    static Fixture f = [] {
        Fixture x;
        SetupArgv(0, nullptr);
        RunInitCallbacks();
        std::string error;
        PlatformGLContextRequest request{kPlatformGLES, 3, 2};
        if (PlatformCreateHeadlessGLContext(request, error) == nullptr)
        {
            std::fprintf(stderr, "no headless GL context: %s\n", error.c_str());
            return x;
        }
        CreateGfxTextureMap();
        x.device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(4));
        SetGfxDevice(x.device);
        SetRealGfxDevice(x.device);

        std::mt19937 random(65000);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        x.bones.resize(kBones);
        // With w at 1 before normalizing, the quaternion's length is at least 1, so the division
        // is never by zero.
        for (Matrix4x4f& m : x.bones)
            m.SetTranslationRotationScale(Vector3f(value(random), value(random), value(random)),
                                          Normalize(Quaternionf(value(random), value(random), value(random), 1.0f)), Vector3f(1, 1, 1));
        for (int v = 0; v < kVertices; ++v)
        {
            // The added 2 puts z between 1 and 3 before normalizing. The normal is thus never zero
            // and never parallel to the y axis, so the cross product on the next line also has a
            // length to divide by.
            const Vector3f n = Normalize(Vector3f(value(random), value(random), value(random) + 2.0f));
            const Vector3f t = Normalize(Cross(n, Vector3f(0, 1, 0)));
            for (float f : {value(random), value(random), value(random), n.x, n.y, n.z, t.x, t.y, t.z, 1.0f})
                x.vertices.push_back(f);
            // The weights sum to 1, and the remainder by 32 keeps each bone index within 0 to 31.
            // Two of a vertex's four indices may be equal.
            x.influences.push_back(BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f},
                                                 {int(random() % kBones), int(random() % kBones), int(random() % kBones), int(random() % kBones)}});
        }
        const size_t bytes = x.vertices.size() * 4;
        auto buffer = [&](const void* data, size_t size, int usage, int mode) {
            GfxBuffer* b = x.device->CreateVertexBuffer();
            x.device->UpdateBuffer(b, usage, mode, size, data, 0);
            return b;
        };
        x.source = buffer(x.vertices.data(), bytes, GfxBuffer::kUsageStatic, 0);
        x.influenceBuffer = buffer(x.influences.data(), x.influences.size() * sizeof(BoneInfluence), GfxBuffer::kUsageStatic, 0);
        // The modes a renderer gives its vertex buffer: 3 written by the GPU, 1 written by the CPU.
        x.gpuDestination = buffer(nullptr, bytes, GfxBuffer::kUsageDynamic, 3);
        x.cpuDestination = buffer(nullptr, bytes, GfxBuffer::kUsageDynamic, 1);
        x.pose = x.device->CreateGPUSkinPoseBuffer();
        return x;
    }();
    return f;
}

void BM_SkinOnGPU(benchmark::State& state)
{
    Fixture& f = Get();
    // The pose is null both without a context and when the device gave no pose buffer, so this
    // test covers the two cases.
    if (f.pose == nullptr)
    {
        state.SkipWithError("no transform feedback");
        return;
    }
    for (auto _ : state)
    {
        f.device->UpdateSkinPoseBuffer(f.pose, f.bones.data(), kBones);
        f.device->SkinOnGPU(VertexStreamSource{f.source, kStride}, f.influenceBuffer, f.pose, f.gpuDestination, kVertices, 4, 0x83u, true);
        // glFinish returns once the submitted commands are complete. Without it the loop would
        // time little more than their submission.
        f.device->GetApi().glFinish();
    }
    // A pass that wrote nothing would be timed as a fast one: the last vertex against the CPU's.
    SkinJobInfo* record = SkinJob::Create(kBones, 0);
    std::memcpy(record->boneMatrices, f.bones.data(), sizeof(Matrix4x4f) * kBones);
    float expected[10];
    record->boneCount = kBones;
    record->bonesPerVertex = 4;
    // Influence and source must belong to the same vertex: the vector ends at float 650,000, and
    // ten floats back is 649,990, the start of vertex 64,999.
    record->influences = &f.influences.back();
    record->source = reinterpret_cast<const uint8_t*>(f.vertices.data() + f.vertices.size() - 10);
    record->destination = reinterpret_cast<uint8_t*>(expected);
    record->sourceStride = record->destinationStride = kStride;
    record->normalOffset = 12;
    record->tangentOffset = 24;
    record->hasNormals = record->hasTangents = 1;
    record->vertexCount = 1;
    SkinJob::Execute(*record);
    SkinJob::Destroy(record);
    DataBufferGLES* data = static_cast<DrawBufferGLES*>(f.gpuDestination)->GetDataBuffer();
    // 64,999 * 40 = 2,599,960, the byte offset of the last vertex. The 12 bytes mapped from there
    // are its position, which is what the comparison covers.
    const size_t last = size_t(kVertices - 1) * kStride;
    const float* mapped = data != nullptr ? static_cast<const float*>(data->Map(last, 12, GL_MAP_READ_BIT)) : nullptr;
    // A missing buffer or a failed mapping counts as not written, and so does a NaN, since
    // comparing with it gives false. The mapped floats must be read here, before Unmap ends the
    // mapping.
    const bool written = mapped != nullptr && std::fabs(mapped[0] - expected[0]) < 1e-4f && std::fabs(mapped[1] - expected[1]) < 1e-4f &&
                         std::fabs(mapped[2] - expected[2]) < 1e-4f;
    if (data != nullptr)
        data->Unmap();
    if (!written)
        state.SkipWithError("the GPU pass did not write the skinned vertices");
}

void BM_SkinOnCPU(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.device == nullptr)
    {
        state.SkipWithError("no context");
        return;
    }
    const size_t bytes = f.vertices.size() * 4;
    for (auto _ : state)
    {
        // A new record for each iteration, so its creation, the matrix copy and its destruction
        // are part of the CPU time.
        SkinJobInfo* record = SkinJob::Create(kBones, 0);
        std::memcpy(record->boneMatrices, f.bones.data(), sizeof(Matrix4x4f) * kBones);
        record->boneCount = kBones;
        record->bonesPerVertex = 4;
        record->influences = f.influences.data();
        record->source = reinterpret_cast<const uint8_t*>(f.vertices.data());
        record->sourceStride = record->destinationStride = kStride;
        record->normalOffset = 12;
        record->tangentOffset = 24;
        record->hasNormals = record->hasTangents = 1;
        record->vertexCount = kVertices;
        // The job writes straight into the memory handed out here, so Execute has to finish before
        // EndBufferWrite ends the write.
        record->destination = static_cast<uint8_t*>(f.device->BeginBufferWrite(f.cpuDestination, 0, bytes));
        SkinJob::Execute(*record);
        SkinJob::Destroy(record);
        f.device->EndBufferWrite(f.cpuDestination, bytes);
        f.device->GetApi().glFinish();
    }
}

BENCHMARK(BM_SkinOnGPU)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SkinOnCPU)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    // The first name is the numerator, so a ratio below 1 means that the GPU way took less time.
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv, {{"GPU / CPU skinning of one 65,000-vertex mesh on ES 3.2", "BM_SkinOnGPU", "BM_SkinOnCPU", "report"}});
}
