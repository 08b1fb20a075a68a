// A frame of 1,000 small cubes (mesh renderers of one material) culled and drawn by a camera
// through the render loops and the GLES device, against a minimal GL loop issuing the same draws
// on the same headless ES 3.2 context: the same program and buffers, one matrix upload and one
// indexed draw per cube. Both wait for GL to finish. Dynamic batching is off so the draws match;
// the camera's frame with batching on is measured beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ProgramsGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Graphics/MeshVertexFormat.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
constexpr int kSide = 10;
constexpr int kCubes = kSide * kSide * kSide;
constexpr int kScreen = 256;

const char kProgram[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "uniform vec4 _Color;\n"
    "#ifdef VERTEX\n"
    "in vec4 in_POSITION0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out vec4 color;\n"
    "void main() { color = _Color; }\n"
    "#endif\n";

// The light pre-pass's base and final passes, then a sub-shader with the forward pass (all the
// same program): a path takes the first sub-shader that has its passes, unless an earlier path's
// comes before it.
const char kShaderText[] =
    "Shader \"Bench/Unlit\" { Properties { _Color (\"C\", Color) = (1, 0.5, 0.25, 1) }"
    " SubShader { Pass { Tags { \"LightMode\"=\"PrePassBase\" }"
    " Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } }"
    " Pass { Tags { \"LightMode\"=\"PrePassFinal\" }"
    " Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } } }"
    " SubShader { Pass {"
    " Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } } } }";

struct Scene
{
    GfxDeviceGLES* device = nullptr;
    Camera* camera = nullptr;
    Mesh* mesh = nullptr;
    Material* material = nullptr;
    BuildSettings* settings = nullptr;
    std::vector<MeshRenderer*> renderers;
};

// The shader's pass gets the program as GLSL text for the device (one text for both stages).
Shader* MakeShader()
{
    Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
    shader->SetScript(kShaderText);
    VozoreVar::RuntimeShader* runtime = shader->GetRuntimeShader();
    for (int sub = 0; sub < runtime->GetSubShaderCount(); ++sub)
    {
        for (int p = 0; p < runtime->GetSubShader(sub).GetPassCount(); ++p)
        {
            VozoreVar::Pass& pass = runtime->GetSubShader(sub).GetPass(p);
            const struct
            {
                int stage;
                const char* text;
            } stages[] = {{kShaderStageVertex, kProgram}, {kShaderStageFragment, ""}};
            for (const auto& s : stages)
            {
                VozoreVar::Program* program = PALVO_NEW(VozoreVar::Program, kMemShader, 1, s.stage);
                program->AddSubProgram(new VozoreVar::SubProgram(kShaderGpuProgramGLES3, s.text, std::strlen(s.text), nullptr));
                pass.GetState().SetProgram(s.stage, program);
                program->Release();
            }
        }
    }
    return shader;
}

Mesh* MakeCube()
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back((i & 1) ? 0.2f : -0.2f, (i & 2) ? 0.2f : -0.2f, (i & 4) ? 0.2f : -0.2f);
    mesh->SetVertices(corners.data(), 8);
    mesh->SetSubMeshCount(1, false);
    const uint16_t indices[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    mesh->SetIndices(indices, 36, 0, kPrimitiveTriangles, true);
    return mesh;
}

Palvo::GameObject* MakeObject(const Vector3f& position)
{
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    t->ResetToDefaults();
    go->AddComponentInternal(t);
    t->SetLocalPosition(position);
    return go;
}

// 10 x 10 x 10 cubes of 0.4, 1 apart, around (0, 0, 20), all in a camera's view at the origin.
Scene& GetScene()
{
    static std::unique_ptr<Scene> s = [] {
        auto scene = std::make_unique<Scene>();
        SetupArgv(0, nullptr);
        SetCurrentThreadAsMainThread();
        std::string error;
        PlatformGLContextRequest request{kPlatformGLES, 3, 2};
        if (PlatformCreateHeadlessGLContext(request, error) == nullptr)
        {
            std::fprintf(stderr, "no headless GL context: %s\n", error.c_str());
            return scene;
        }
        RunInitCallbacks();
        RegisterAllClasses();
        InitializeManagerContext();
        CreateEngineMessageTables();
        InitializeAllClasses();
        PostInitializeAllClasses();
        BuildEngineMessageTable();
        // The screen first: the device's offscreen back buffer takes its size.
        SetScreenManagerFactory([]() { return new ScreenManager(kScreen, kScreen); });
        CreateScreenManager();
        CreateGfxTextureMap();
        scene->device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(4));
        SetGfxDevice(scene->device);
        SetRealGfxDevice(scene->device);
        // As device creation finishes the capabilities: the light pre-pass where the context allows.
        FinishGraphicsCapsInit(GetGraphicsCaps());
        CreateTempBufferPool();
        scene->settings = NewObjectWithInstanceID<BuildSettings>(kMemBaseObject);
        SetManagerByIndex(kBuildSettings, scene->settings);

        scene->mesh = MakeCube();
        scene->material = Material::CreateMaterial(MakeShader(), 0);
        for (int i = 0; i < kCubes; ++i)
        {
            const Vector3f at(static_cast<float>(i % kSide) - 4.5f, static_cast<float>((i / kSide) % kSide) - 4.5f,
                              20.0f + static_cast<float>(i / (kSide * kSide)) - 4.5f);
            Palvo::GameObject* go = MakeObject(at);
            MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
            go->AddComponentInternal(renderer);
            renderer->SetSharedMesh(scene->mesh->GetInstanceID());
            renderer->SetMaterialCount(1);
            PPtr<Material> material;
            material.SetInstanceID(scene->material->GetInstanceID());
            renderer->SetMaterial(material, 0);
            go->Activate();
            scene->renderers.push_back(renderer);
        }
        Palvo::GameObject* go = MakeObject(Vector3f(0, 0, 0));
        scene->camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        go->AddComponentInternal(scene->camera);
        go->Activate();
        scene->camera->OnAfterLoad(0);
        // The camera clears nothing, like the plain loop: the depth is cleared once, and the cubes
        // of every frame pass the depth test at their own depth again.
        scene->camera->SetClearFlags(Camera::kClearNothing);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        scene->device->SetViewport(RectInt{0, 0, kScreen, kScreen});
        scene->device->Clear(7, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        UpdateAllRenderers();
        return scene;
    }();
    return *s;
}

// The calling thread's CPU time over the timed loop, per iteration.
class ThreadCpuClock
{
public:
    ThreadCpuClock() : m_Start(Now()) {}
    void Report(benchmark::State& state) const
    {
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

// One camera frame: cull, render loops, device. Answers the visible renderers; the draw calls
// are counted by the device's statistics.
size_t CameraFrame(Scene& scene)
{
    scene.device->GetFrameStats().ResetDrawStats();
    CullResults results;
    scene.camera->Cull(results);
    const size_t visible = results.visibleNodes.size();
    scene.camera->RenderWithCullResults(results, GetGlobalShaderState(), kRenderFlagSetupTarget);
    scene.device->GetApi().glFinish();
    return visible;
}

void CameraFrames(benchmark::State& state, bool batching)
{
    Scene& scene = GetScene();
    if (scene.camera == nullptr)
    {
        state.SkipWithError("no headless context");
        return;
    }
    scene.settings->enableDynamicBatching = batching;
    size_t visible = CameraFrame(scene);
    ThreadCpuClock cpu;
    for (auto _ : state)
        visible = CameraFrame(scene);
    cpu.Report(state);
    state.counters["visible"] = static_cast<double>(visible);
    state.counters["draws"] = static_cast<double>(scene.device->GetFrameStats().GetDrawStats().calls);
}

void BM_CameraFrame(benchmark::State& state)
{
    CameraFrames(state, false);
}

void BM_CameraFrameDynamicBatching(benchmark::State& state)
{
    CameraFrames(state, true);
}

// The same frame with the camera on the light pre-pass: a normals base pass, no lights (a small
// stand-in light buffer), the final pass, and the camera-sized target copied to the screen.
void BM_CameraFramePrePass(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.camera == nullptr)
    {
        state.SkipWithError("no headless context");
        return;
    }
    const int path = scene.camera->GetRenderingPath();
    scene.camera->SetRenderingPath(2);
    if (scene.camera->CalculateRenderingPath() != 2)
    {
        scene.camera->SetRenderingPath(path);
        state.SkipWithError("the device has no light pre-pass");
        return;
    }
    CameraFrames(state, false);
    scene.camera->SetRenderingPath(path);
}

// The camera's program and the cube's buffers, bound once; then per cube its matrix and its draw.
struct RawGLFrame
{
    ApiWrapperGLES* api = nullptr;
    GLint mvp = -1;
    Matrix4x4f viewProjection;

    // False when the camera drew nothing to take the program from.
    bool Prepare(Scene& scene)
    {
        scene.settings->enableDynamicBatching = false;
        CameraFrame(scene);
        GfxDeviceGLES& device = *scene.device;
        GlslGpuProgramGLES* program = device.GetState().activeGpuProgram;
        if (program == nullptr)
            return false;
        api = &device.GetApi();
        mvp = api->glGetUniformLocation(program->GetGLProgram(), "glstate_matrix_mvp");
        // A draw through the device leaves the cube's attributes and index buffer bound.
        const VertexChannelBindings* channels = scene.material->SetPass(0, GetGlobalShaderState(), 1);
        MeshBuffers buffers;
        scene.mesh->GetMeshBuffers(buffers, channels->sourceMask);
        const DrawBuffersRange range = {kPrimitiveTriangles, 0, 36, 0, 0, 8, 1};
        device.SetWorldMatrix(scene.renderers[0]->GetWorldMatrix());
        device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.vertexDeclaration, *channels);
        viewProjection = device.GetDeviceProjectionMatrix();
        viewProjection *= scene.camera->GetWorldToCameraMatrix();
        return true;
    }

    void Draw(const Scene& scene) const
    {
        for (const MeshRenderer* renderer : scene.renderers)
        {
            Matrix4x4f m = viewProjection;
            m *= renderer->GetWorldMatrix();
            api->glUniformMatrix4fv(mvp, 1, GL_FALSE, m.GetPtr());
            api->glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
        }
        api->glFinish();
    }
};

// The scene and the raw GL side's program and buffers; false (the benchmark skipped) without them.
bool PrepareRawFrame(benchmark::State& state, Scene& scene, RawGLFrame& raw)
{
    if (scene.camera == nullptr)
    {
        state.SkipWithError("no headless context");
        return false;
    }
    if (!raw.Prepare(scene))
    {
        state.SkipWithError("the camera drew nothing");
        return false;
    }
    return true;
}

void BM_RawGLFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    RawGLFrame raw;
    if (!PrepareRawFrame(state, scene, raw))
        return;
    ThreadCpuClock cpu;
    for (auto _ : state)
        raw.Draw(scene);
    cpu.Report(state);
    state.counters["visible"] = static_cast<double>(scene.renderers.size());
    scene.device->InvalidateState();
}

// The camera's frame and the raw GL frame taking turns inside one run (each iteration one of
// each, the first of the two alternating), so both meet the same machine: a frame of 4 ms is
// short enough for one scheduler hiccup to move a whole repetition of either side alone. The
// counters are the median frame of each side (wall and the calling thread's CPU time).
void BM_CameraFrameBesideRawGL(benchmark::State& state)
{
    Scene& scene = GetScene();
    RawGLFrame raw;
    if (!PrepareRawFrame(state, scene, raw))
        return;
    CameraFrame(scene);
    std::vector<double> wall[2], cpu[2];
    BenchRatios::TakeTurns(
        state, wall, cpu, [](int) {},
        [&](int side) {
            if (side == 0)
                CameraFrame(scene);
            else
                raw.Draw(scene);
        });
    static const char* const kSides[2] = {"camera", "raw"};
    BenchRatios::SetSideCounters(state, wall, cpu, kSides, "us", 1e6);
    scene.device->InvalidateState();
}

BENCHMARK(BM_CameraFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawGLFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraFrameDynamicBatching)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraFramePrePass)->Unit(benchmark::kMicrosecond);
// 40 pairs of frames per repetition, whatever the minimum time asked: about 0.3 s.
BENCHMARK(BM_CameraFrameBesideRawGL)->Unit(benchmark::kMillisecond)->Iterations(40);
}

int main(int argc, char** argv)
{
    // The goal's line from the frames that took turns in one run.
    const char* pair = "BM_CameraFrameBesideRawGL";
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"a camera frame of 1,000 cubes / raw GL", pair, pair, "<= 1.3", "camera_us", "raw_us"},
                                           {"the same, calling thread's CPU time", pair, pair, "report", "camera_cpu_us", "raw_cpu_us"},
                                           {"with dynamic batching / raw GL", "BM_CameraFrameDynamicBatching", "BM_RawGLFrame", "report"},
                                           {"through the light pre-pass / forward", "BM_CameraFramePrePass", "BM_CameraFrame", "report"}});
}
