// Draw-call throughput: a GLSL program with the built-in matrices drawing a small indexed quad
// through the GLES device, against raw GL making the same draws (its own matrix product, one
// matrix upload, one indexed draw) on the same headless ES 3.2 context. Each iteration draws 64
// quads, each with its own world matrix, and waits for GL to finish.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ProgramsGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// Both benchmarks share one lazily built fixture holding the device, program, buffers and
// matrices, and both load the program, projection and view through SetDeviceProgram before their
// timed loop. The device side then sets a world matrix and calls DrawBuffers for each quad. The
// raw side lets a single untimed device draw put the GL state in place, then calls GL directly and
// finishes by invalidating what the device remembers. main runs the two sides and prints their
// ratio twice, by wall time and by CPU time.
constexpr int kDraws = 64;

// One text serves both stages: the VERTEX and FRAGMENT branches pick the main of each, while the
// matrix uniform is declared outside them.
const char kProgram[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\n"
    "in vec4 in_POSITION0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out vec4 color;\n"
    "void main() { color = vec4(1.0, 0.5, 0.25, 1.0); }\n"
    "#endif\n";

// The defaults matter: when no context can be made, the fixture keeps its null program, and that
// is what both benchmarks test before they touch the device.
struct Fixture
{
    GfxDeviceGLES* device = nullptr;
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES* program = nullptr;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    Matrix4x4f projection;
    Matrix4x4f view;
    Matrix4x4f worlds[kDraws];
    GLint mvpLocation = -1;
};

// Built on the first call and shared by every later one, so a failed setup is not tried again.
// Callers get a reference even then and must check the program first.
Fixture& Get()
{
    static std::unique_ptr<Fixture> f = [] {
        auto x = std::make_unique<Fixture>();
        SetupArgv(0, nullptr);
        InitPropertyNameTable();
        std::string error;
        PlatformGLContextRequest request{kPlatformGLES, 3, 2};
        if (PlatformCreateHeadlessGLContext(request, error) == nullptr)
        {
            std::fprintf(stderr, "no headless GL context: %s\n", error.c_str());
            return x;
        }
        CreateGfxTextureMap();
        x->device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(4));
        SetGfxDevice(x->device);
        SetRealGfxDevice(x->device);
        // The size leaves out the literal's terminating zero.
        x->program = static_cast<GlslGpuProgramGLES*>(CreateGpuProgram(kShaderGpuProgramGLES3, kProgram, sizeof(kProgram) - 1, x->output));
        RenderSurfaceBase* color = x->device->CreateRenderColorSurface(x->device->CreateTextureID(), 64, 64, 1, 1, kTexDim2D, 0, 0);
        RenderSurfaceSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        x->device->SetRenderTargets(setup);
        x->device->SetRasterState(x->device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
        // A unit square at z = 0 with three floats per corner, which is where the 12-byte stride
        // in the stream sources comes from.
        const float quad[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        // Two triangles sharing the diagonal 0-2. The 16-bit type has to agree with
        // GL_UNSIGNED_SHORT in the raw draw.
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        x->vertices = x->device->CreateVertexBuffer();
        x->device->UpdateBuffer(x->vertices, 0, 0, sizeof(quad), quad, 0);
        x->indices = x->device->CreateIndexBuffer();
        x->device->UpdateBuffer(x->indices, 0, 0, sizeof(indices), indices, 0);
        VertexChannelLayout layout;
        std::memset(&layout, 0, sizeof(layout));
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        x->declaration = x->device->GetVertexDeclaration(layout);
        x->projection.SetOrtho(0.0f, 64.0f, 0.0f, 64.0f, -1.0f, 1.0f);
        x->view.SetIdentity();
        // An 8 by 8 grid with a step of 8 units: i = 10 lands at (16, 8) and i = 63 at (56, 56),
        // so each unit quad stays inside the 0 to 64 projection.
        for (int i = 0; i < kDraws; ++i)
            x->worlds[i].SetTranslate(Vector3f(static_cast<float>(i % 8) * 8.0f, static_cast<float>(i / 8) * 8.0f, 0.0f));
        x->mvpLocation = x->device->GetApi().glGetUniformLocation(x->program->GetGLProgram(), "glstate_matrix_mvp");
        return x;
    }();
    return *f;
}

// The calling thread's CPU time over the timed loop, per iteration: the driver's own threads and
// the load of the moment land in wall time, not here.
class ThreadCpuClock
{
public:
    // The clock starts at construction, so it is made right before the loop to keep setup out of
    // the figure. Report must run on the same thread, because the clock counts the calling thread
    // only.
    ThreadCpuClock() : m_Start(Now()) {}
    void Report(benchmark::State& state) const
    {
        // Guards the division when no iteration ran. For example, 0.002 s over 100 iterations
        // gives 20 microseconds.
        if (state.iterations() > 0)
            state.counters["thread_cpu_us"] = (Now() - m_Start) * 1e6 / static_cast<double>(state.iterations());
    }

private:
    static double Now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    double m_Start;
};

void SetDeviceProgram(Fixture& f)
{
    std::vector<uint8_t> values;
    ShaderPropertySheet sheet;
    f.output.parameters->PrepareValues(&sheet, nullptr, values, 0, nullptr, nullptr);
    // The three arrays run in parallel by stage: the program, its parameters and its values all
    // sit at index 1, and the other entries are null. The values pointer is taken after
    // PrepareValues, since filling the vector can move its storage.
    GpuProgram* stages[kShaderTypeCount] = {nullptr, f.program};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, f.output.parameters};
    const uint8_t* blocks[kShaderTypeCount] = {nullptr, values.data()};
    f.device->SetShadersThreadable(stages, parameters, blocks);
    f.device->SetProjectionMatrix(f.projection);
    f.device->SetViewMatrix(f.view);
}

void BM_DeviceDraws(benchmark::State& state)
{
    Fixture& f = Get();
    // Also covers a missing context, where Get returns before the program is assigned.
    if (f.program == nullptr || !f.program->IsSupported())
    {
        state.SkipWithError("no program");
        return;
    }
    SetDeviceProgram(f);
    const VertexStreamSource stream = {f.vertices, 12};
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4, 1};
    ThreadCpuClock cpu;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            f.device->SetWorldMatrix(f.worlds[i]);
            f.device->DrawBuffers(f.indices, &stream, 1, &range, 1, f.declaration, *f.output.channelBindings);
        }
        f.device->GetApi().glFinish();
    }
    cpu.Report(state);
}

void BM_RawGLDraws(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.program == nullptr || !f.program->IsSupported())
    {
        state.SkipWithError("no program");
        return;
    }
    // The same program, buffers and attribute set up once, as a hand-written GL loop keeps them.
    SetDeviceProgram(f);
    const VertexStreamSource stream = {f.vertices, 12};
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4, 1};
    // This untimed draw leaves the program, buffers and attribute bound; the raw loop binds
    // nothing itself and depends on them.
    f.device->DrawBuffers(f.indices, &stream, 1, &range, 1, f.declaration, *f.output.channelBindings);
    ApiWrapperGLES& api = f.device->GetApi();
    ThreadCpuClock cpu;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            // Builds projection * (view * world), the order the shader needs as it multiplies the
            // position from the right.
            Matrix4x4f mvp = f.projection;
            Matrix4x4f worldView = f.view;
            worldView *= f.worlds[i];
            mvp *= worldView;
            api.glUniformMatrix4fv(f.mvpLocation, 1, GL_FALSE, mvp.GetPtr());
            // With an index buffer bound, the null pointer is a byte offset of 0 into it.
            api.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        api.glFinish();
    }
    cpu.Report(state);
    // The raw uploads changed the matrix uniform behind the device's back, so its remembered state
    // must be dropped before the next device run.
    f.device->InvalidateState();
}

BENCHMARK(BM_DeviceDraws);
BENCHMARK(BM_RawGLDraws);
}

// The benchmark names and "thread_cpu_us" are plain strings that must stay in step with the
// registered functions and the counter set in Report.
int main(int argc, char** argv)
{
    // Wall time includes the driver's worker threads: the repetitions of the two sides are
    // interleaved so a change of load reaches both, and the calling thread's CPU time is given beside.
    return BenchRatios::RunInterleavedAndPrintRatios(argc, argv,
                                          {{"draw calls through the device / raw GL", "BM_DeviceDraws", "BM_RawGLDraws", "<= 1.5"},
                                           {"draw calls through the device / raw GL, calling thread's CPU time", "BM_DeviceDraws", "BM_RawGLDraws",
                                            "report", "thread_cpu_us"}});
}
