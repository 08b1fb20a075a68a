// The application's tracking assets (build --app): the data set "StreamingAssets/TrackingKit/
// Sample.tkds" with its target "Poster" and the poster's picture beside it; with --recording, the
// camera recording DIR/Recording the view maker draws along a typed pose table.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Tracking/TrackingDataSet.h"
#include "Platform/Tracking/TrackingViewMaker.h"
#include "Runtime/Textures/ImageDecoders.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

const char* const kAppTrackingFiles[2] = {"StreamingAssets/TrackingKit/Sample.tkds", "StreamingAssets/TrackingKit/Poster.png"};

namespace
{
// 512 x 384, 1 unit wide: 200 rectangles of random grey (xorshift32, seed 1) on mid grey.
tk::TargetImage Poster()
{
    return tk::MakeRectanglePoster("Poster", 1.0f, 512, 384, 200, 1);
}

void AppendBytes(void* context, const uint8_t* bytes, size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), bytes, bytes + count);
}

// An 8-bit RGB PNG of grey rows top first.
bool GreyPNG(const std::vector<uint8_t>& grey, int width, int height, std::vector<uint8_t>& out)
{
    // The writer takes the rows bottom first.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t v = grey[static_cast<size_t>(y) * width + x];
            uint8_t* p = &rgb[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
            p[0] = p[1] = p[2] = v;
        }
    return WritePNG(rgb.data(), width, height, width * 3, 3, &out, &AppendBytes);
}

bool WriteWhole(const std::string& path, const void* bytes, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// The recording: 120 frames of 480 x 640 through fx = fy = 554.256, (cx, cy) = (240, 320), a
// vertical field of view of 60 degrees.
constexpr int kRecordingFrames = 120;
constexpr int kRecordingWidth = 480;
constexpr int kRecordingHeight = 640;
const tk::Intrinsics kRecordingCamera{554.256, 554.256, 240.0, 320.0};

// The poster's pose at a frame (rotation as axis times angle, OpenCV camera axes, target units):
// none at 0-9; at (0, 0, 2.5) turning about its vertical from -20 degrees by 1 a frame at 10-49;
// none at 50-59; at (0.4, 0, 2.5) facing the camera at 60-119.
bool RecordingPose(int frame, tk::Pose& pose)
{
    const double kDegree = 3.14159265358979323846 / 180.0;
    pose = tk::Pose();
    if (frame >= 10 && frame <= 49)
    {
        pose.rotation[1] = (-20.0 + (frame - 10)) * kDegree;
        pose.translation[2] = 2.5;
        return true;
    }
    if (frame >= 60 && frame <= 119)
    {
        pose.translation[0] = 0.4;
        pose.translation[2] = 2.5;
        return true;
    }
    return false;
}
}

bool WriteAppTrackingAssets(const RecipeOptions& options, const std::string& dataFolder)
{
    if (!options.app)
        return true;
    tk::DataSet set;
    set.targets.push_back(Poster());
    std::vector<uint8_t> bytes, png;
    std::string reason;
    std::error_code error;
    std::filesystem::create_directories(dataFolder + "/StreamingAssets/TrackingKit", error);
    const tk::TargetImage& poster = set.targets[0];
    if (error || !tk::WriteDataSet(set, bytes, reason) || !GreyPNG(poster.pixels, poster.imageWidth, poster.imageHeight, png) ||
        !WriteWhole(dataFolder + "/" + kAppTrackingFiles[0], bytes.data(), bytes.size()) ||
        !WriteWhole(dataFolder + "/" + kAppTrackingFiles[1], png.data(), png.size()))
    {
        std::fprintf(stderr, "palvo-content build: cannot write the tracking data set under '%s' %s\n", dataFolder.c_str(), reason.c_str());
        return false;
    }
    return true;
}

bool WriteAppRecording(const std::string& folder)
{
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    if (error)
    {
        std::fprintf(stderr, "palvo-content build: cannot create '%s': %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    const tk::TargetImage poster = Poster();
    char line[160];
    std::snprintf(line, sizeof(line), "%.3f %.3f %.1f %.1f\n", kRecordingCamera.fx, kRecordingCamera.fy, kRecordingCamera.cx, kRecordingCamera.cy);
    std::string poses = line;
    for (int frame = 0; frame < kRecordingFrames; ++frame)
    {
        tk::ViewSettings view;
        view.width = kRecordingWidth;
        view.height = kRecordingHeight;
        view.intrinsics = kRecordingCamera;
        view.noise = 12;
        view.seed = static_cast<uint32_t>(frame + 1);
        tk::Pose pose;
        const bool shown = RecordingPose(frame, pose);
        std::vector<tk::ViewTarget> targets;
        if (shown)
            targets.push_back(tk::ViewTarget{&poster, pose});
        std::vector<uint8_t> png;
        char name[24];
        std::snprintf(name, sizeof(name), "/%04d.png", frame);
        if (!GreyPNG(tk::MakeView(view, targets), view.width, view.height, png) || !WriteWhole(folder + name, png.data(), png.size()))
        {
            std::fprintf(stderr, "palvo-content build: cannot write '%s%s'\n", folder.c_str(), name);
            return false;
        }
        if (shown)
            std::snprintf(line, sizeof(line), "%d %.9f %.9f %.9f %.6f %.6f %.6f\n", frame, pose.rotation[0], pose.rotation[1], pose.rotation[2],
                          pose.translation[0], pose.translation[1], pose.translation[2]);
        else
            std::snprintf(line, sizeof(line), "%d none\n", frame);
        poses += line;
    }
    if (!WriteWhole(folder + "/poses.txt", poses.data(), poses.size()))
    {
        std::fprintf(stderr, "palvo-content build: cannot write '%s/poses.txt'\n", folder.c_str());
        return false;
    }
    return true;
}
