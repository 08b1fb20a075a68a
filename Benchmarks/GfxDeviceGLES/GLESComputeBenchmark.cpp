// Compute through the GLES device against the same GL calls made directly, on a headless ES 3.2
// context: a chain of dispatches where each reads the buffer the previous one wrote (a barrier
// each), and 1 MiB written to a compute buffer and read back.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// With an even count the chain also carries over from one iteration to the next: dispatch 999
// writes chain[(999 + 1) & 1], which is chain[0], and dispatch 0 of the next iteration reads
// chain[0].
constexpr int kDispatches = 1000;
constexpr size_t kMiB = 1 << 20;

// One group runs 64 invocations, each adding 1 to its own uint, so a dispatch of 1 x 1 x 1 touches
// 64 * 4 = 256 bytes in each buffer. Bindings 0 and 1 must agree with the slots both dispatch
// loops bind.
const char kKernel[] =
    "#version 310 es\n"
    "layout(local_size_x = 64) in;\n"
    "layout(std430, binding = 0) buffer In { uint v[]; };\n"
    "layout(std430, binding = 1) buffer Out { uint o[]; };\n"
    "void main() { uint i = gl_GlobalInvocationID.x; o[i] = v[i] + 1u; }\n";

struct Fixture
{
    GfxDeviceGLES* device = nullptr;
    ComputeProgramHandle kernel = nullptr;
    ComputeBufferID chain[2] = {0, 0};
    ComputeBufferID big = 0;
    GLuint rawBuffers[2] = {0, 0};
    GLuint rawBig = 0;
    std::vector<uint8_t> bytes, readBack;
};

// Built on the first call and shared by all four benchmarks. If no context can be made, the
// fixture comes back with device and kernel still null, which the dispatch benchmarks turn into a
// skip.
Fixture& Get()
{
    static Fixture f = [] {
        Fixture x;
        SetupArgv(0, nullptr);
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
        // The size leaves out the string's terminating zero.
        x.kernel = x.device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kKernel), sizeof(kKernel) - 1);
        for (ComputeBufferID& id : x.chain)
        {
            id = x.device->CreateComputeBufferID();
            // 64 elements of 4 bytes, the same 256 bytes the raw buffers below get, so both sides
            // dispatch over equal storage.
            x.device->CreateComputeBuffer(id, 64, 4, 0);
        }
        x.big = x.device->CreateComputeBufferID();
        x.device->CreateComputeBuffer(x.big, kMiB / 4, 4, 0);
        ApiWrapperGLES& api = x.device->GetApi();
        const std::vector<uint8_t> zeros(kMiB, 0);
        for (GLuint& name : x.rawBuffers)
            name = CreateBufferGLES(api, kBufferTargetCopyWrite, 256, zeros.data(), GL_DYNAMIC_COPY);
        x.rawBig = CreateBufferGLES(api, kBufferTargetCopyWrite, kMiB, zeros.data(), GL_DYNAMIC_COPY);
        // Filling both vectors here touches their memory before any timing starts.
        x.bytes.assign(kMiB, 0x5A);
        x.readBack.assign(kMiB, 0);
        return x;
    }();
    return f;
}

void BM_DeviceDispatchChain(benchmark::State& state)
{
    Fixture& f = Get();
    // Tested before the device is used: kernel is null when there was no context as well as when
    // the program could not be made.
    if (f.kernel == nullptr)
    {
        state.SkipWithError("no compute");
        return;
    }
    for (auto _ : state)
    {
        for (int k = 0; k < kDispatches; ++k)
        {
            // The two buffers swap roles by the parity of k: k = 0 reads chain[0] and writes
            // chain[1], k = 1 reads chain[1] and writes chain[0].
            const ComputeBufferBinding in{f.chain[k & 1], 0, -1, 0};
            const ComputeBufferBinding out{f.chain[(k + 1) & 1], 1, -1, 0};
            f.device->UpdateComputeResources(0, nullptr, 0, nullptr, 1, &in, 1, &out);
            f.device->DispatchComputeProgram(f.kernel, 1, 1, 1);
        }
        // Waits for the GPU inside the timed loop; without it only the submission of the
        // dispatches would be measured.
        f.device->GetApi().glFinish();
    }
}

void BM_RawGLDispatchChain(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.kernel == nullptr)
    {
        state.SkipWithError("no compute");
        return;
    }
    ApiWrapperGLES& api = f.device->GetApi();
    // The very program the device made, so both sides run the same kernel. It stays bound for the
    // whole loop.
    api.glUseProgram(static_cast<ComputeProgramGLES*>(f.kernel)->name);
    for (auto _ : state)
    {
        for (int k = 0; k < kDispatches; ++k)
        {
            api.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, f.rawBuffers[k & 1]);
            api.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, f.rawBuffers[(k + 1) & 1]);
            // Makes the previous dispatch's storage writes visible to this one's reads; without it
            // the chain would have no defined result.
            api.glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
            api.glDispatchCompute(1, 1, 1);
        }
        api.glFinish();
    }
    // The raw calls changed the program and the storage bindings behind the device's back, so what
    // it remembers of them must not be relied on by a later benchmark.
    f.device->InvalidateState();
}

void BM_DeviceBufferRoundTrip(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state)
    {
        f.device->SetComputeBufferData(f.big, f.bytes.data(), kMiB);
        f.device->GetComputeBufferData(f.big, f.readBack.data(), kMiB);
        benchmark::DoNotOptimize(f.readBack.data());
    }
}

void BM_RawGLBufferRoundTrip(benchmark::State& state)
{
    Fixture& f = Get();
    ApiWrapperGLES& api = f.device->GetApi();
    for (auto _ : state)
    {
        api.glBindBuffer(GL_COPY_WRITE_BUFFER, f.rawBig);
        api.glBufferSubData(GL_COPY_WRITE_BUFFER, 0, kMiB, f.bytes.data());
        // Mapping for reading waits until the upload above has taken effect, so this loop needs no
        // glFinish.
        const void* mapped = api.glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, kMiB, GL_MAP_READ_BIT);
        if (mapped != nullptr)
            std::memcpy(f.readBack.data(), mapped, kMiB);
        api.glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        benchmark::DoNotOptimize(f.readBack.data());
    }
    f.device->InvalidateState();
}

BENCHMARK(BM_DeviceDispatchChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGLDispatchChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceBufferRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawGLBufferRoundTrip)->Unit(benchmark::kMicrosecond);
}

// The benchmark names are matched as strings, so renaming a function above means renaming it here
// too.
int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"1,000 chained dispatches, device / raw GL", "BM_DeviceDispatchChain", "BM_RawGLDispatchChain", "<= 1.25"},
         {"1 MiB compute buffer set and read, device / raw GL", "BM_DeviceBufferRoundTrip", "BM_RawGLBufferRoundTrip", "<= 1.1"}});
}
