// One 1280x720 H.264 frame into a GL texture per iteration: through the video player's
// curFrameTexture (reader, sample and pixel buffers, the texture cache's upload) against the
// decoder's frames converted to BGRA and uploaded with glTexSubImage2D into one texture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Classes/Palvo/DisplaySurface.h"
#include "Classes/Palvo/VideoPlayer.h"
#include "Classes/PalvoAppController.h"
#include "Platform/GLContext/PlatformGLContext.h"
#include "Platform/Media/MediaCodecs.h"
#include "Platform/Media/PlatformMedia.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 30;

struct Fixture
{
    bool ready = false;
    std::string movie;
};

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
        GfxDevice* device = CreateGfxDeviceGLES(4);
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        PalvoSetSelectedRenderingAPIForTests(apiOpenGLES3);
        // A moving gradient, so every frame decodes as a new picture.
        std::vector<std::vector<uint8_t>> frames(kFrames, std::vector<uint8_t>(size_t(kWidth) * kHeight * 4));
        for (int k = 0; k < kFrames; ++k)
            for (int y = 0; y < kHeight; ++y)
                for (int i = 0; i < kWidth; ++i)
                {
                    uint8_t* p = &frames[size_t(k)][(size_t(y) * kWidth + size_t(i)) * 4];
                    p[0] = uint8_t(i + 4 * k);
                    p[1] = uint8_t(y + 2 * k);
                    p[2] = uint8_t((i ^ y) + k);
                    p[3] = 255;
                }
        x.movie = "/tmp/palvo-media-benchmark-" + std::to_string(::getpid()) + ".mp4";
        if (!MediaWriteMovie(x.movie, "libx264", kWidth, kHeight, 30, frames, error))
        {
            std::fprintf(stderr, "cannot write the movie: %s\n", error.c_str());
            return x;
        }
        x.ready = true;
        return x;
    }();
    return f;
}

struct NullDelegate : VideoPlayerDelegate
{
    void onPlayerReady() override {}
    void onPlayerDidFinishPlayingVideo() override {}
    void onPlayerError(const PlatformMediaError*) override {}
};

// A player at the movie's start, its first poll made: that poll reads every frame up to the
// player's time and one more (three here), which is the start of playback, not a frame's cost.
// Each poll after it reads and uploads exactly one frame, as the direct side does.
std::unique_ptr<VideoPlayer> StartPlayer(NullDelegate& delegate)
{
    std::unique_ptr<VideoPlayer> player(new VideoPlayer());
    player->delegate = &delegate;
    player->loadVideo("file://" + Get().movie);
    PlatformMediaFinishPendingWork();
    player->playToTexture();
    PlatformMediaRunLoopTick();
    PlatformMediaRunLoopTick();
    player->curFrameTexture();
    return player;
}

void BM_VideoPlayerPoll(benchmark::State& state)
{
    if (!Get().ready)
    {
        state.SkipWithError("no GL context or movie");
        return;
    }
    NullDelegate delegate;
    std::unique_ptr<VideoPlayer> player = StartPlayer(delegate);
    for (auto _ : state)
    {
        // Two ticks are one frame of the 30-a-second movie: every poll samples a new frame.
        PlatformMediaRunLoopTick();
        PlatformMediaRunLoopTick();
        intptr_t texture = player->curFrameTexture();
        if (texture == 0)
        {
            state.PauseTiming();
            player = StartPlayer(delegate);
            PlatformMediaRunLoopTick();
            PlatformMediaRunLoopTick();
            state.ResumeTiming();
            texture = player->curFrameTexture();
        }
        benchmark::DoNotOptimize(texture);
    }
    player.reset();
    PlatformMediaReset();
}
BENCHMARK(BM_VideoPlayerPoll)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_DirectDecodeConvertUpload(benchmark::State& state)
{
    if (!Get().ready)
    {
        state.SkipWithError("no GL context or movie");
        return;
    }
    ApiWrapperGLES& gl = *GetActiveApiWrapperGLES();
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, kWidth, kHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    std::string error;
    std::unique_ptr<MediaDecoder> decoder;
    MediaFrame frame;
    // Opened with its first frame decoded and uploaded, like the player's first poll: the
    // timed frames are on both sides the movie's later ones (P frames), one per iteration.
    auto open = [&] {
        decoder = MediaDecoder::OpenFile(Get().movie, error);
        if (decoder != nullptr && decoder->StartVideo(error) && decoder->NextFrame(frame, error) == 1)
            gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE, frame.bgra.data());
    };
    open();
    for (auto _ : state)
    {
        if (decoder == nullptr || decoder->NextFrame(frame, error) != 1)
        {
            state.PauseTiming();
            open();
            state.ResumeTiming();
            if (decoder == nullptr || decoder->NextFrame(frame, error) != 1)
            {
                state.SkipWithError("cannot decode the movie");
                break;
            }
        }
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE, frame.bgra.data());
    }
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glDeleteTextures(1, &texture);
}
BENCHMARK(BM_DirectDecodeConvertUpload)->Unit(benchmark::kMillisecond)->MinTime(0.5);
}  // namespace

int main(int argc, char** argv)
{
    const int result = BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"a 1280x720 H.264 movie polled through curFrameTexture / the same decode, BGRA conversion and glTexSubImage2D made directly",
          "BM_VideoPlayerPoll", "BM_DirectDecodeConvertUpload", "<= 1.15"}});
    if (!Get().movie.empty())
        std::remove(Get().movie.c_str());
    return result;
}
