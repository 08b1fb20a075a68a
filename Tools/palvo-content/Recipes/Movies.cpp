/*
 * Fills 64 x 48 frames of one plain colour in memory and hands them to MediaWriteMovie, which
 * encodes them into up to three movies at 30 frames a second. The writes run in order and stop at
 * the first failure, whose reason goes to stderr with a false result. With the movies option off
 * nothing is touched and the result is true.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Media/MediaCodecs.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

const char* const kMovieFiles[3] = {"Raw/colours.avi", "Raw/colours.mp4", "Raw/long.avi"};

namespace
{
const int kWidth = 64;
const int kHeight = 48;

std::vector<uint8_t> Solid(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 4);
    for (size_t i = 0; i < frame.size(); i += 4)
    {
        // Four bytes a pixel in the order blue, green, red, alpha: Solid(255, 0, 0) repeats 0, 0,
        // 255, 255.
        frame[i] = b;
        frame[i + 1] = g;
        frame[i + 2] = r;
        frame[i + 3] = 255;
    }
    return frame;
}
}

bool WriteMovies(const RecipeOptions& options, const std::string& dataFolder)
{
    if (!options.movies)
        return true;
    std::error_code error;
    std::filesystem::create_directories(dataFolder + "/Raw", error);
    const std::vector<std::vector<uint8_t>> colours = {Solid(255, 0, 0), Solid(0, 255, 0), Solid(0, 0, 255), Solid(255, 255, 255)};
    // Ten seconds that change colour every second, so a person watching sees it play.
    std::vector<std::vector<uint8_t>> long_;
    for (int i = 0; i < 300; ++i)
    {
        // Integer division holds a colour for 30 frames: frame 95 gives 3 * 25 = 75, so (75, 180,
        // 128). The last step is 225, within a byte.
        const uint8_t step = static_cast<uint8_t>((i / 30) * 25);
        long_.push_back(Solid(step, static_cast<uint8_t>(255 - step), 128));
    }
    std::string reason;
    bool ok = !error && MediaWriteMovie(dataFolder + "/" + kMovieFiles[0], "ffv1", kWidth, kHeight, 30, colours, reason);
    if (ok)
    {
        // A missing encoder leaves ok true, so the build goes on without this file.
        if (MediaHasEncoder("libx264"))
            ok = MediaWriteMovie(dataFolder + "/" + kMovieFiles[1], "libx264", kWidth, kHeight, 30, colours, reason);
        else
            std::fprintf(stderr, "palvo-content build: no H.264 encoder in libavcodec, colours.mp4 is not written\n");
    }
    ok = ok && MediaWriteMovie(dataFolder + "/" + kMovieFiles[2], "ffv1", kWidth, kHeight, 30, long_, reason);
    if (!ok)
        std::fprintf(stderr, "palvo-content build: cannot write the movies under '%s/Raw': %s\n", dataFolder.c_str(), reason.c_str());
    return ok;
}
