// The Metal device on its layer against the GLES device, both on one headless EGL display: a
// 1024 x 1024 32-bit texture with its mips uploaded; an empty frame (frame start, clear, present,
// commit and wait against glFinish); a frame of 1,000 cubes (one mesh, a matrix and a colour per
// draw) through each device's own programs of the sample shader; and the time the Metal programs
// of the sample shader take to compile (translation, then the GL program of their pipeline).
// The ratios of the medians are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantValues.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/Argv.h"

namespace mtl = plat::mtl;

namespace
{
constexpr int kEdge = 1024, kMips = 11;
constexpr int kFrameWidth = 640, kFrameHeight = 1136;

struct Fixture
{
    GfxDeviceGLES* gles = nullptr;
    GfxDeviceMetal* metal = nullptr;
    mtl::Device* layerDevice = nullptr;
    mtl::CommandQueue* queue = nullptr;
    mtl::MetalLayer* layer = nullptr;
    RenderSurfaceBase* metalColor = nullptr;
    RenderSurfaceBase* metalDepth = nullptr;
    RenderSurfaceBase* glesColor = nullptr;
    RenderSurfaceSetup glesSetup{};
    std::vector<uint8_t> pixels;
};

Fixture& Get()
{
    static Fixture f = [] {
        Fixture x;
        SetupArgv(0, nullptr);
        CreateGfxTextureMap();
        // The Metal device first: the GLES device's capabilities, filled last, stay in force.
        x.layerDevice = mtl::Device::CreateSystemDefaultDevice().detach();
        if (x.layerDevice == nullptr)
        {
            std::fprintf(stderr, "no Metal layer device\n");
            return x;
        }
        static mtl::Device* s_Device = x.layerDevice;
        static mtl::CommandQueue* s_Queue = x.layerDevice->newCommandQueue().detach();
        x.queue = s_Queue;
        MetalApplicationHooks hooks{};
        hooks.metalDevice = []() { return s_Device; };
        hooks.metalCommandQueue = []() { return s_Queue; };
        SetMetalApplicationHooks(hooks);
        x.metal = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        x.layer = mtl::MetalLayer::layer().detach();
        x.layer->setDevice(x.layerDevice);
        x.layer->setDrawableSize(kFrameWidth, kFrameHeight);
        SetRealGfxDevice(x.metal);
        x.metalColor = MetalNewDummySurface(true, kFrameWidth, kFrameHeight, true);
        x.metalColor->flags = 0;
        x.metalDepth = MetalNewDummySurface(false, kFrameWidth, kFrameHeight, true);

        std::string error;
        PlatformGLContextRequest request{kPlatformGLES, 3, 2};
        if (PlatformCreateHeadlessGLContext(request, error) == nullptr)
        {
            std::fprintf(stderr, "no headless GL context: %s\n", error.c_str());
            return x;
        }
        x.gles = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(4));
        SetRealGfxDevice(x.gles);
        x.glesColor = x.gles->CreateRenderColorSurface(x.gles->CreateTextureID(), kFrameWidth, kFrameHeight, 1, 1, kTexDim2D, 0, 0);
        x.glesSetup.color[0] = x.glesColor;
        x.glesSetup.colorCount = 1;
        x.glesSetup.cubemapFace = -1;
        x.pixels.resize(CalculateImageSizeWithMipMaps(kEdge, kEdge, kTexFormatRGBA32));
        for (size_t i = 0; i < x.pixels.size(); ++i)
            x.pixels[i] = static_cast<uint8_t>(i * 7);
        return x;
    }();
    return f;
}

// One upload, ending when the driver has the texels: glFinish, and the Metal layer's device thread.
void UploadOnce(Fixture& f, GfxDevice* device, TextureID id, int format)
{
    device->UploadTexture2D(id, kTexDim2D, f.pixels.data(), f.pixels.size(), kEdge, kEdge, format, kMips, 0, 0, 0);
    if (device == f.gles)
        device->FinishRendering();
    else
        f.layerDevice->takeGLError();
}

void Upload(benchmark::State& state, GfxDevice* device, TextureID id, int format)
{
    Fixture& f = Get();
    if (device == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    SetRealGfxDevice(device);
    for (auto _ : state)
        UploadOnce(f, device, id, format);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.pixels.size()));
}

// The two devices' uploads taking turns inside one run (one of each per iteration, the first of
// the two alternating): an upload of 0.2 ms is a copy whose speed the other work on a loaded
// machine moves in bursts, which would otherwise fall on whole repetitions of one side. The
// counters are the median upload of each side.
void BM_UploadTexture2D_RGBA32_MetalBesideGLES(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.metal == nullptr || f.gles == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    std::vector<double> ms[2];
    const auto device = [&f](int side) { return side == 0 ? static_cast<GfxDevice*>(f.metal) : static_cast<GfxDevice*>(f.gles); };
    BenchRatios::TakeTurns(
        state, ms, nullptr, [&](int side) { SetRealGfxDevice(device(side)); },
        [&](int side) { UploadOnce(f, device(side), side == 0 ? 2003 : 1003, kTexFormatRGBA32); });
    static const char* const kSides[2] = {"metal", "gles"};
    BenchRatios::SetSideCounters(state, ms, nullptr, kSides, "ms", 1e3);
}

void BM_UploadTexture2D_RGBA32_GLES(benchmark::State& state) { Upload(state, Get().gles, 1001, kTexFormatRGBA32); }
void BM_UploadTexture2D_RGBA32_Metal(benchmark::State& state) { Upload(state, Get().metal, 2001, kTexFormatRGBA32); }
void BM_UploadTexture2D_BGRA32_GLES(benchmark::State& state) { Upload(state, Get().gles, 1002, kTexFormatBGRA32); }
void BM_UploadTexture2D_BGRA32_Metal(benchmark::State& state) { Upload(state, Get().metal, 2002, kTexFormatBGRA32); }

void BM_EmptyFrame_GLES(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.gles == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    SetRealGfxDevice(f.gles);
    for (auto _ : state)
    {
        f.gles->BeginFrame();
        f.gles->SetRenderTargets(f.glesSetup);
        f.gles->Clear(7, ColorRGBAf(0.2f, 0.3f, 0.5f, 1.0f), 1.0f, 0);
        f.gles->EndFrame();
        f.gles->PresentFrame();
        f.gles->FinishRendering();
    }
}

struct CubeDraws;
void MetalFrame(Fixture& f, CubeDraws* cubes);

void BM_EmptyFrame_Metal(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.metal == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    SetRealGfxDevice(f.metal);
    for (auto _ : state)
        MetalFrame(f, nullptr);
}

// ---- a frame of 1,000 cubes

constexpr int kCubes = 1000;

// The sample shader's GLES 3 text, as the content tool makes it (one text, both stages).
const char kGLESCubeProgram[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "uniform vec4 _Color;\n"
    "#ifdef VERTEX\n"
    "in vec4 in_POSITION0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n"
    "#endif\n";

// The stored text of a file's variant without keywords: the content tool keeps the lines of the
// "#ifdef" branches that name nothing defined, and the Metal layer takes no other directive.
std::string ReadShaderText(const char* name)
{
    std::ifstream in(std::string(PALVO_CONTENT_SHADERS_DIR) + "/" + name, std::ios::binary);
    std::string text, line;
    std::vector<bool> kept;
    while (std::getline(in, line))
    {
        const size_t first = line.find_first_not_of(" \t");
        const std::string trimmed = first == std::string::npos ? std::string() : line.substr(first);
        if (trimmed.rfind("#ifdef", 0) == 0 || trimmed.rfind("#ifndef", 0) == 0)
            kept.push_back(trimmed.rfind("#ifndef", 0) == 0);
        else if (trimmed.rfind("#else", 0) == 0 && !kept.empty())
            kept.back() = !kept.back();
        else if (trimmed.rfind("#endif", 0) == 0 && !kept.empty())
            kept.pop_back();
        else if (std::find(kept.begin(), kept.end(), false) == kept.end())
            text += line;
        text += '\n';
    }
    return text;
}

struct CubeScene
{
    Matrix4x4f projection, view;
    std::vector<Matrix4x4f> worlds;
    std::vector<std::unique_ptr<ShaderPropertySheet>> colors;  // one "_Color" per cube
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
};

// 24 vertices (four per face) and 36 indices of a unit cube; the cubes in a 40 x 25 grid.
const CubeScene& Scene()
{
    static const std::unique_ptr<CubeScene> scene = [] {
        auto s = std::make_unique<CubeScene>();
        InitPropertyNameTable();
        const int faces[6][4][3] = {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
                                    {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
                                    {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}};
        for (int f = 0; f < 6; ++f)
        {
            for (const auto& corner : faces[f])
                for (int c : corner)
                    s->vertices.push_back(0.5f * static_cast<float>(c));
            const uint16_t base = static_cast<uint16_t>(f * 4);
            for (uint16_t i : {0, 1, 2, 0, 2, 3})
                s->indices.push_back(static_cast<uint16_t>(base + i));
        }
        s->projection.SetPerspective(60.0f, static_cast<float>(kFrameWidth) / kFrameHeight, 0.3f, 1000.0f);
        s->view.SetTranslate(Vector3f(0.0f, 0.0f, -60.0f));
        const int32_t color = FastPropertyName::FromString("_Color");
        for (int i = 0; i < kCubes; ++i)
        {
            Matrix4x4f world;
            world.SetTranslate(Vector3f(static_cast<float>(i % 25 - 12) * 1.6f, static_cast<float>(i / 25 - 20) * 1.6f, 0.0f));
            s->worlds.push_back(world);
            auto sheet = std::make_unique<ShaderPropertySheet>();
            sheet->SetVector(color, Vector4f(static_cast<float>(i % 7) / 7.0f, static_cast<float>(i % 11) / 11.0f, 0.5f, 1.0f));
            s->colors.push_back(std::move(sheet));
        }
        return s;
    }();
    return *scene;
}

// One device's programs, parameters and buffers for the cubes.
struct CubeDraws
{
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    std::vector<uint8_t> values[kShaderTypeCount];
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexChannelBindings bindings{};
    bool ready = false;

    void MakeBuffers(GfxDevice& device)
    {
        const CubeScene& scene = Scene();
        vertices = device.CreateVertexBuffer();
        device.UpdateBuffer(vertices, 0, 0, scene.vertices.size() * 4, scene.vertices.data(), 0);
        indices = device.CreateIndexBuffer();
        device.UpdateBuffer(indices, 0, 0, scene.indices.size() * 2, scene.indices.data(), 0);
        VertexChannelLayout layout;
        std::memset(&layout, 0, sizeof(layout));
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device.GetVertexDeclaration(layout);
        device.SetBlendState(device.CreateBlendState(GfxBlendStateDesc{15, 1, 0, 1, 0, 0, 0, {}}));
        device.SetDepthState(device.CreateDepthState(GfxDepthStateDesc{1, 2}));
        device.SetRasterState(device.CreateRasterState(GfxRasterStateDesc{2, 0, 0.0f}));
    }

    // The same work on both devices: programs once, then per cube its matrix, its colour and a draw.
    void Draw(GfxThreadableDevice& device)
    {
        const CubeScene& scene = Scene();
        const uint8_t* blocks[kShaderTypeCount] = {};
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            blocks[stage] = values[stage].empty() ? nullptr : values[stage].data();
        device.SetShadersThreadable(programs, parameters, blocks);
        device.SetProjectionMatrix(scene.projection);
        device.SetViewMatrix(scene.view);
        const VertexStreamSource stream = {vertices, 12};
        const DrawBuffersRange range = {kPrimitiveTriangles, 0, 36, 0, 0, 24, 1};
        for (int i = 0; i < kCubes; ++i)
        {
            device.SetWorldMatrix(scene.worlds[static_cast<size_t>(i)]);
            device.ApplyShaderProperties(*scene.colors[static_cast<size_t>(i)]);
            device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, bindings);
        }
    }
};

CubeDraws& GLESCubes()
{
    static CubeDraws d = [] {
        CubeDraws x;
        Fixture& f = Get();
        if (f.gles == nullptr)
            return x;
        SetRealGfxDevice(f.gles);
        static CreateGpuProgramOutput output;
        GpuProgram* program = CreateGpuProgram(kShaderGpuProgramGLES3, kGLESCubeProgram, sizeof(kGLESCubeProgram) - 1, output);
        if (program == nullptr || !program->IsSupported() || output.parameters == nullptr)
            return x;
        x.programs[kShaderStageVertex] = program;
        x.parameters[kShaderStageVertex] = output.parameters;
        ShaderPropertySheet sheet;
        output.parameters->PrepareValues(&sheet, nullptr, x.values[kShaderStageVertex], 0, nullptr, nullptr);
        x.bindings = *output.channelBindings;
        x.MakeBuffers(*f.gles);
        x.ready = true;
        return x;
    }();
    return d;
}

CubeDraws& MetalCubes()
{
    static CubeDraws d = [] {
        CubeDraws x;
        Fixture& f = Get();
        if (f.metal == nullptr)
            return x;
        SetRealGfxDevice(f.metal);
        const std::string vertex = ReadShaderText("Sample-UnlitColor.vertex.metal");
        const std::string fragment = ReadShaderText("Sample-UnlitColor.fragment.metal");
        x.programs[kShaderStageVertex] = GpuProgramMetal::Create(kShaderGpuProgramMetalVS, vertex.data(), vertex.size());
        x.programs[kShaderStageFragment] = GpuProgramMetal::Create(kShaderGpuProgramMetalFS, fragment.data(), fragment.size());
        if (!x.programs[kShaderStageVertex]->IsSupported() || !x.programs[kShaderStageFragment]->IsSupported())
            return x;
        // The tables the content tool stores for these texts.
        static GpuProgramParameters vertexParameters, fragmentParameters;
        vertexParameters.AddConstantBuffer("Globals", 64);
        vertexParameters.AddMatrixParam(0, kMetalValueFloat, "glstate_matrix_mvp", 4, 4, 0, nullptr);
        vertexParameters.MakeReady();
        fragmentParameters.AddConstantBuffer("Globals", 16);
        fragmentParameters.AddVectorParam(0, kMetalValueFloat, 4, "_Color", 0, nullptr);
        fragmentParameters.MakeReady();
        x.parameters[kShaderStageVertex] = &vertexParameters;
        x.parameters[kShaderStageFragment] = &fragmentParameters;
        ShaderPropertySheet sheet;
        vertexParameters.PrepareValues(&sheet, nullptr, x.values[kShaderStageVertex], 0, nullptr, nullptr);
        fragmentParameters.PrepareValues(&sheet, nullptr, x.values[kShaderStageFragment], 0, nullptr, nullptr);
        x.bindings.Clear();
        x.bindings.Bind(0, 12);
        x.MakeBuffers(*f.metal);
        x.ready = true;
        return x;
    }();
    return d;
}

// One frame of the cubes on each device, ending when the GPU is done.
// One Metal frame: the drawable, a clear, the cubes when given, present and commit, waited for.
void MetalFrame(Fixture& f, CubeDraws* cubes)
{
    mtl::Ref<mtl::Drawable> drawable = f.layer->nextDrawable();
    MetalSetSurfaceTextures(f.metalColor, drawable->texture(), nullptr);
    MetalBeginSurfaceFrame(f.metalColor, f.metalDepth);
    f.metal->BeginFrame();
    f.metal->Clear(7, ColorRGBAf(0.2f, 0.3f, 0.5f, 1.0f), 1.0f, 0);
    if (cubes != nullptr)
        cubes->Draw(*f.metal);
    f.metal->EndFrame();
    f.metal->PresentFrame();
    MetalCurrentCommandBuffer()->presentDrawable(drawable.get());
    mtl::Ref<mtl::CommandBuffer> buffer = MetalTakeFrameCommandBuffer();
    buffer->commit();
    buffer->waitUntilCompleted();
}

void GLESCubesFrame(Fixture& f, CubeDraws& cubes)
{
    f.gles->BeginFrame();
    f.gles->SetRenderTargets(f.glesSetup);
    f.gles->Clear(7, ColorRGBAf(0.2f, 0.3f, 0.5f, 1.0f), 1.0f, 0);
    cubes.Draw(*f.gles);
    f.gles->EndFrame();
    f.gles->PresentFrame();
    f.gles->FinishRendering();
}


// The two devices' frames taking turns inside one run (one of each per iteration, the first of
// the two alternating), so both meet the same machine: the Metal frame's time is mostly its
// layer's GL thread, which a loaded machine delays in bursts that would otherwise fall on whole
// repetitions of one side. The counters are the median frame of each side. (Runs of Metal frames
// alone, as repetitions of their own, left the GLES frames of the same process two to five times
// slower afterwards; the frames are measured only this way.)
void BM_CubesFrame_MetalBesideGLES(benchmark::State& state)
{
    Fixture& f = Get();
    CubeDraws& glesCubes = GLESCubes();
    CubeDraws& metalCubes = MetalCubes();
    if (!glesCubes.ready || !metalCubes.ready)
    {
        state.SkipWithError("no programs");
        return;
    }
    std::vector<double> ms[2];
    BenchRatios::TakeTurns(
        state, ms, nullptr, [&f](int side) { SetRealGfxDevice(side == 0 ? static_cast<GfxDevice*>(f.metal) : static_cast<GfxDevice*>(f.gles)); },
        [&](int side) {
            if (side == 0)
                MetalFrame(f, &metalCubes);
            else
                GLESCubesFrame(f, glesCubes);
        });
    static const char* const kSides[2] = {"metal", "gles"};
    BenchRatios::SetSideCounters(state, ms, nullptr, kSides, "ms", 1e3);
}

// The sample shader's Metal programs from their texts, and the pipeline that compiles and links
// their GLSL on the layer's GL thread; beside it the GLES device's program of the same shader.
void BM_CompileSampleShader_Metal(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.metal == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    SetRealGfxDevice(f.metal);
    const std::string vertex = ReadShaderText("Sample-UnlitColor.vertex.metal");
    const std::string fragment = ReadShaderText("Sample-UnlitColor.fragment.metal");
    mtl::RenderPipelineDescriptor desc;
    desc.colorAttachments[0].pixelFormat = mtl::PixelFormatBGRA8Unorm;
    desc.vertexDescriptor.attributes[0] = {mtl::VertexFormatFloat3, 0, 1};
    desc.vertexDescriptor.layouts[1] = {12, mtl::VertexStepFunctionPerVertex, 1};
    for (auto _ : state)
    {
        std::unique_ptr<GpuProgram> vs(GpuProgramMetal::Create(kShaderGpuProgramMetalVS, vertex.data(), vertex.size()));
        std::unique_ptr<GpuProgram> fs(GpuProgramMetal::Create(kShaderGpuProgramMetalFS, fragment.data(), fragment.size()));
        desc.vertexFunction = mtl::Ref<mtl::Function>::retained(static_cast<GpuProgramMetal*>(vs.get())->GetFunction());
        desc.fragmentFunction = mtl::Ref<mtl::Function>::retained(static_cast<GpuProgramMetal*>(fs.get())->GetFunction());
        mtl::Error error;
        mtl::Ref<mtl::RenderPipelineState> pipeline = f.layerDevice->newRenderPipelineStateWithDescriptor(desc, &error);
        if (!pipeline)
        {
            state.SkipWithError(error.localizedFailureReason.c_str());
            return;
        }
    }
}

void BM_CompileSampleShader_GLES(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.gles == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    SetRealGfxDevice(f.gles);
    for (auto _ : state)
    {
        CreateGpuProgramOutput output;
        std::unique_ptr<GpuProgram> program(CreateGpuProgram(kShaderGpuProgramGLES3, kGLESCubeProgram, sizeof(kGLESCubeProgram) - 1, output));
        if (program == nullptr || !program->IsSupported())
        {
            state.SkipWithError("no GLES program");
            return;
        }
    }
}

BENCHMARK(BM_UploadTexture2D_RGBA32_GLES)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadTexture2D_RGBA32_Metal)->UseRealTime()->Unit(benchmark::kMillisecond);
// 200 pairs of uploads per repetition, whatever the minimum time asked: about 0.1 s.
BENCHMARK(BM_UploadTexture2D_RGBA32_MetalBesideGLES)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_UploadTexture2D_BGRA32_GLES)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadTexture2D_BGRA32_Metal)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyFrame_GLES)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame_Metal)->UseRealTime()->Unit(benchmark::kMicrosecond);
// 30 pairs of frames per repetition, whatever the minimum time asked: about 0.3 s.
BENCHMARK(BM_CubesFrame_MetalBesideGLES)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CompileSampleShader_Metal)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileSampleShader_GLES)->UseRealTime()->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    BenchRatios::MedianReporter reporter;
    BenchRatios::RunTakingTurns(argc, argv, reporter);
    // The lines with goals from the two sides taking turns in one run.
    const char* upload = "BM_UploadTexture2D_RGBA32_MetalBesideGLES";
    const char* cubes = "BM_CubesFrame_MetalBesideGLES";
    BenchRatios::PrintRatio(reporter, {"UploadTexture2D RGBA32 1024x1024 with mips, Metal / GLES", upload, upload, "<= 1.2", "metal_ms", "gles_ms"});
    BenchRatios::PrintRatio(reporter, {"UploadTexture2D BGRA32 1024x1024 with mips, Metal / GLES", "BM_UploadTexture2D_BGRA32_Metal",
                                       "BM_UploadTexture2D_BGRA32_GLES", "report"});
    BenchRatios::PrintRatio(reporter, {"empty frame, Metal / GLES", "BM_EmptyFrame_Metal", "BM_EmptyFrame_GLES", "<= 1.3"});
    BenchRatios::PrintRatio(reporter, {"frame of 1,000 cubes, Metal / GLES", cubes, cubes, "<= 1.3", "metal_ms", "gles_ms"});
    BenchRatios::PrintRatio(reporter, {"sample shader compile (programs and pipeline), Metal / GLES program", "BM_CompileSampleShader_Metal",
                                       "BM_CompileSampleShader_GLES", "report"});
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
