// One SubstanceSystem::Update integrating 40 generated 256 x 256 RGBA32 outputs (one per
// material) against UploadTexture2DData of the same 40 images, on the GLES device of a headless
// ES 3.2 context. On both sides the pixels are produced outside the timed part, as the kit
// produces them into its buffers (the update gives those back, as it does in the engine); both
// sides end with glFinish.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUpload.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
constexpr int kOutputs = 40;
constexpr int kSize = 256;
constexpr size_t kBytes = size_t(kSize) * kSize * 4;

struct Fixture
{
    GfxDeviceGLES* device = nullptr;
    SubstanceSystem* system = nullptr;
    std::vector<ProceduralMaterial*> materials;
    std::vector<ProceduralTexture*> textures;
    std::vector<TextureID> plain;
    std::vector<std::vector<uint8_t>> images;
    // Where the plain side's pixels are produced, as the kit's are into their buffers.
    std::vector<std::vector<uint8_t>> produced;
};

Fixture& Get()
{
    static Fixture f = [] {
        Fixture x;
        SetupArgv(0, nullptr);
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
        x.system = new SubstanceSystem();
        SetSubstanceSystem(x.system);
        x.system->Start();
        x.system->WaitForAll();
        for (int i = 0; i < kOutputs; ++i)
        {
            // Loading behaviour 0: nothing is queued at load; the results arrive as posted.
            ProceduralMaterial* material = NewObjectWithInstanceID<ProceduralMaterial>(kMemMaterial);
            material->SetName("Bench");
            material->GetArchive() = NewObjectWithInstanceID<SubstanceArchive>(kMemSubstance);
            material->SetLoadingBehavior(0);
            ProceduralTexture* texture = NewObjectWithInstanceID<ProceduralTexture>(kMemTexture);
            texture->GetMaterialReference() = material;
            texture->GetOutput().format = 1;
            texture->OnAfterLoad(0);
            material->GetTextures().push_back(texture);
            material->OnAfterLoad(0);
            x.materials.push_back(material);
            x.textures.push_back(texture);
            // The plain textures are made as an engine texture is: storage of the size, then its
            // sampling settings (a texture without them is incomplete, and drivers upload into
            // such a texture on another path). The procedural textures have theirs.
            x.plain.push_back(x.device->CreateTextureID());
            const std::vector<uint8_t> blank(kBytes, 0);
            UploadTexture2DData(x.plain.back(), blank.data(), kBytes, kSize, kSize, kTexFormatRGBA32, 1, 2, 0, 0, 0, *x.device);
            x.device->SetTextureParams(x.plain.back(), 2, 1, 0, 1, 0.0f, false, 0, 2);
            std::vector<uint8_t> image(kBytes);
            for (size_t b = 0; b < kBytes; ++b)
                image[b] = static_cast<uint8_t>(b * 7 + i);
            x.images.push_back(std::move(image));
            x.produced.emplace_back(kBytes);
        }
        return x;
    }();
    return f;
}

// The first texel of a texture, read through a framebuffer attachment.
std::vector<uint8_t> FirstTexel(Fixture& f, TextureID texture)
{
    ApiWrapperGLES& api = f.device->GetApi();
    GLuint framebuffer = 0;
    api.glGenFramebuffers(1, &framebuffer);
    api.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLuint name = static_cast<GLuint>(reinterpret_cast<uintptr_t>(f.device->GetNativeTexturePointer(texture)));
    api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    std::vector<uint8_t> texel(4, 0xCD);
    api.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
    api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    api.glDeleteFramebuffers(1, &framebuffer);
    f.device->InvalidateState();
    return texel;
}

void PostResults(Fixture& f)
{
    for (int i = 0; i < kOutputs; ++i)
    {
        SubstanceCommand result;
        result.kind = 12;
        result.value = f.materials[size_t(i)]->GetInstanceID();
        result.second = f.textures[size_t(i)]->GetInstanceID();
        result.texture.width = result.texture.height = kSize;
        result.texture.mipCount = 1;
        result.texture.pixels = static_cast<uint8_t*>(f.system->OnMalloc(kBytes, 16));
        std::memcpy(result.texture.pixels, f.images[size_t(i)].data(), kBytes);
        f.system->PostCommand(result, true);
    }
}

void BM_IntegrateGenerated(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.device == nullptr)
    {
        state.SkipWithError("no context");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        PostResults(f);
        state.ResumeTiming();
        f.system->Update(false);
        f.device->GetApi().glFinish();
    }
    // An update that integrated nothing would be timed as a fast one.
    for (ProceduralTexture* texture : f.textures)
        if (texture->GetState() != kProceduralTextureGenerated || texture->GetGLWidth() != kSize)
        {
            state.SkipWithError("the update did not upload the outputs");
            return;
        }
    if (f.system->GetResultsWaiting() != 0)
        state.SkipWithError("results were left waiting");
    else if (FirstTexel(f, f.textures.back()->GetTextureID()) != std::vector<uint8_t>(f.images.back().begin(), f.images.back().begin() + 4))
        state.SkipWithError("the last output does not hold its pixels");
}

void BM_UploadTexture2DData(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.device == nullptr)
    {
        state.SkipWithError("no context");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kOutputs; ++i)
            std::memcpy(f.produced[size_t(i)].data(), f.images[size_t(i)].data(), kBytes);
        state.ResumeTiming();
        for (int i = 0; i < kOutputs; ++i)
            UploadTexture2DData(f.plain[size_t(i)], f.produced[size_t(i)].data(), kBytes, kSize, kSize, kTexFormatRGBA32, 1, 0, 0, 0, 0, *f.device);
        f.device->GetApi().glFinish();
    }
    if (FirstTexel(f, f.plain.back()) != std::vector<uint8_t>(f.images.back().begin(), f.images.back().begin() + 4))
        state.SkipWithError("the last texture does not hold its pixels");
}

BENCHMARK(BM_IntegrateGenerated)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UploadTexture2DData)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv, {{"Update integrating 40 generated 256x256 outputs / UploadTexture2DData of the same images", "BM_IntegrateGenerated",
                      "BM_UploadTexture2DData", "<= 1.15"}});
}
