// The video probe's internal calls: a texture player over the application layer's movie
// services, its polls as probe lines, then a full-screen movie cancelled by a touch.
#include <cstdint>
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/AppBridge/MovieServices.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

namespace
{
void VideoProbeLine(const std::string& line)
{
    ProbeLines().push_back(line);
    std::printf("probe: %s\n", line.c_str());
    std::fflush(stdout);
}

// Progress of the single probe run. Step moves through waiting for the player, polling the
// texture, full screen and done; the three flags pick the phase.
struct VideoProbeState
{
    // Handle from createTexturePlayer; null before loading, after a failed load and once the
    // polling has ended.
    void* player = nullptr;
    int polls = 0;
    bool started = false;
    bool fullScreen = false;
    bool done = false;
};
VideoProbeState s_Video;

// Returns a temporary string, so a c_str() taken directly from it is valid only until the call
// that uses it returns.
std::string RawPath(const char* name)
{
    return GetDataFolderPath() + "/Raw/" + name;
}

void VideoProbe_StartTexture()
{
    const MovieServices& movies = GetMovieServices();
    // This one pointer stands for the whole service table: the other entries are called without a
    // test of their own, so a table that sets it must set them too.
    if (movies.createTexturePlayer == nullptr)
    {
        VideoProbeLine("VideoProbe no movie services");
        return;
    }
    // Resetting the state first lets a repeated start count its polls from zero with all flags
    // cleared.
    s_Video = VideoProbeState();
    s_Video.player = movies.createTexturePlayer(RawPath("colours.avi").c_str());
    if (s_Video.player == nullptr)
        VideoProbeLine("VideoProbe cannot load colours.avi");
}

void VideoProbe_Step()
{
    const MovieServices& movies = GetMovieServices();
    if (s_Video.done || movies.createTexturePlayer == nullptr)
        return;
    if (s_Video.fullScreen)
    {
        // The first Step after the full-screen call lands here, writes the last line and sets
        // done, so later Steps return at once.
        VideoProbeLine("VideoProbe resumed at display-link frame " + std::to_string(movies.fullscreenResumedAtFrame()));
        s_Video.done = true;
        return;
    }
    if (s_Video.player == nullptr)
        return;
    if (!s_Video.started)
    {
        const int state = movies.texturePlayerState(s_Video.player);
        // State 0 means still loading: the Step ends without a line and the next one asks again.
        // State 2 ends the probe, and other values count as ready.
        if (state == 0)
            return;
        if (state == 2)
        {
            VideoProbeLine("VideoProbe colours.avi failed");
            s_Video.done = true;
            return;
        }
        int width = 0, height = 0;
        double seconds = 0;
        movies.texturePlayerInfo(s_Video.player, &width, &height, &seconds);
        char text[96];
        std::snprintf(text, sizeof(text), "VideoProbe ready %dx%d %.4f s", width, height, seconds);
        VideoProbeLine(text);
        // On success control falls through, so the first poll happens in the same Step as the
        // "ready" line.
        s_Video.started = movies.playToTexture(s_Video.player);
        if (!s_Video.started)
        {
            VideoProbeLine("VideoProbe cannot play to a texture");
            s_Video.done = true;
            return;
        }
    }
    uint8_t rgb[3] = {0, 0, 0};
    const int got = movies.pollTexture(s_Video.player, rgb);
    if (got == 0)
        VideoProbeLine("VideoProbe poll none");
    else if (got == 2)
        VideoProbeLine("VideoProbe poll same");
    else
        VideoProbeLine("VideoProbe poll " + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]));
    // Polls without a new picture count as well. The first six return here and the seventh goes on
    // to the full-screen movie, so a run has seven poll lines.
    if (++s_Video.polls < 7)
        return;
    // The texture player is gone before the full-screen movie is requested, and clearing the
    // pointer keeps the freed handle from being used again.
    movies.destroyTexturePlayer(s_Video.player);
    s_Video.player = nullptr;
    const char* kind = movies.playFullscreen(RawPath("long.avi").c_str(), true);
    VideoProbeLine(std::string("VideoProbe full screen ") + (kind != nullptr ? kind : "none"));
    s_Video.fullScreen = true;
}

void RegisterVideoProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.VideoProbe::StartTexture", ScriptTests_VideoProbe_StartTexture, &VideoProbe_StartTexture);
    ScriptingAddInternalCall("ScriptTests.VideoProbe::Step", ScriptTests_VideoProbe_Step, &VideoProbe_Step);
}

// The constructor of this static object receives the function that binds both calls.
EngineCallRegistrar s_VideoProbeCalls(&RegisterVideoProbeCalls);
}  // namespace
