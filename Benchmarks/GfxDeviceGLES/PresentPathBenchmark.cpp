// One frame through the present path (frame start on the display's engine surfaces, a clear,
// prepare-present and present, without the read-back) against the least a GLES program does
// for the same frame on the same kind of surface: bind, clear, drop depth and stencil. Both
// sides end with glFinish, so the driver's work is inside the timing. ES 3.2, 640x1136.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Classes/Palvo/DisplaySurfaceGLES.h"
#include "Classes/Palvo/PresentBridge.h"
#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 1136;

struct Fixture
{
    GfxDeviceGLES* device = nullptr;
    PalvoDisplaySurfaceGLES surface;
    GLuint rawFramebuffer = 0;
    GLuint rawColor = 0;
    GLuint rawDepth = 0;
};

// Stands in for the swap: the frame is handed over, nothing is read back.
void KeepFrame(PlatformView*, uint32_t, int, int) {}

Fixture& Get()
{
    static Fixture f;
    static bool made = false;
    if (made)
        return f;
    made = true;
    SetupArgv(0, nullptr);
    std::string error;
    PlatformGLContextRequest request{kPlatformGLES, 3, 2};
    if (PlatformCreateHeadlessGLContext(request, error) == nullptr)
    {
        std::fprintf(stderr, "no headless GL context: %s\n", error.c_str());
        return f;
    }
    CreateGfxTextureMap();
    f.device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(4));
    SetGfxDevice(f.device);
    SetRealGfxDevice(f.device);
    g_MultisampleSupported = g_DiscardSupportedGLES = g_PackedDepthStencilSupportedGLES = true;
    SetLayerPresenterGLES(&KeepFrame);
    PalvoDisplaySurfaceGLES& s = f.surface;
    s.api = apiOpenGLES3;
    s.systemWidth = s.targetWidth = kWidth;
    s.systemHeight = s.targetHeight = kHeight;
    CreateSystemSurfaceGLES(s);
    CreateTargetSurfaceGLES(s);
    CreateDepthSurfaceGLES(s);
    CreateEngineSurfacesGLES(s);
    PalvoSetBackBufferSurfaces(s.engineColorBuffer, s.engineDepthBuffer);

    ApiWrapperGLES& api = f.device->GetApi();
    api.glGenRenderbuffers(1, &f.rawColor);
    api.glBindRenderbuffer(GL_RENDERBUFFER, f.rawColor);
    api.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    api.glGenRenderbuffers(1, &f.rawDepth);
    api.glBindRenderbuffer(GL_RENDERBUFFER, f.rawDepth);
    api.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    api.glGenFramebuffers(1, &f.rawFramebuffer);
    BindFramebufferGLES(api, 0, f.rawFramebuffer);
    api.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, f.rawColor);
    api.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, f.rawDepth);
    api.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, f.rawDepth);
    f.device->InvalidateState();
    return f;
}

void BM_PresentPath(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.device == nullptr)
    {
        state.SkipWithError("no GLES device");
        return;
    }
    PalvoDisplaySurfaceGLES& s = f.surface;
    for (auto _ : state)
    {
        f.device->BeginFrame();
        PalvoStartFrame(s.engineColorBuffer, s.engineDepthBuffer);
        f.device->Clear(3, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        f.device->EndFrame();
        PreparePresentGLES(s);
        PresentSurfaceGLES(s);
        f.device->GetApi().glFinish();
    }
}

void BM_MinimalGLES(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.device == nullptr)
    {
        state.SkipWithError("no GLES device");
        return;
    }
    ApiWrapperGLES& api = f.device->GetApi();
    const GLenum depthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    for (auto _ : state)
    {
        api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.rawFramebuffer);
        api.glViewport(0, 0, kWidth, kHeight);
        // The engine side may leave depth writes or the scissor off; without setting its own
        // state the clear here would skip depth and do less work than the frame it is set against.
        api.glDisable(GL_SCISSOR_TEST);
        api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        api.glDepthMask(GL_TRUE);
        api.glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        api.glClearDepthf(1.0f);
        api.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        api.glInvalidateFramebuffer(GL_DRAW_FRAMEBUFFER, 2, depthStencil);
        api.glBindRenderbuffer(GL_RENDERBUFFER, f.rawColor);
        api.glFinish();
    }
    // The device's shadow of the bindings is stale after raw calls.
    f.device->InvalidateState();
}

BENCHMARK(BM_PresentPath)->UseRealTime();
BENCHMARK(BM_MinimalGLES)->UseRealTime();
}

int main(int argc, char** argv)
{
    // The driver's worker threads make whichever side runs first pay for their start and for the
    // load of the moment: the repetitions of the two sides are interleaved.
    return BenchRatios::RunInterleavedAndPrintRatios(argc, argv,
                                          {{"present path frame / minimal GLES frame", "BM_PresentPath", "BM_MinimalGLES", "<= 1.3"}});
}
