// The tracking data set reader and the poses.txt reader over any bytes. Byte 0 picks the reader
// (bit 0 clear: a data set, set: poses.txt); the rest is the file. A data set that is read must be
// written back to the same bytes, and every target must keep the rules; poses that are read keep
// theirs. With PALVO_FUZZ_WRITE_SEEDS set to a folder, the program writes its seeds there (two
// small data sets and three poses files) and ends.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Capture/RecordedFrames.h"
#include "Platform/Tracking/TrackingDataSet.h"
#include "Fuzz/Common/FuzzSeeds.h"

namespace
{
tk::TargetImage Target(const std::string& name, float width, int w, int h)
{
    tk::TargetImage t;
    t.name = name;
    t.width = width;
    t.imageWidth = w;
    t.imageHeight = h;
    for (int i = 0; i < w * h; ++i)
        t.pixels.push_back(static_cast<uint8_t>(i * 37));
    return t;
}

void WriteSeeds(const std::string& folder)
{
    std::string error;
    std::vector<uint8_t> bytes;
    tk::DataSet one;
    one.targets.push_back(Target("Poster", 1.0f, 16, 16));
    tk::WriteDataSet(one, bytes, error);
    WriteFuzzSeed(folder + "/dataset-one", 0, bytes);
    tk::DataSet two;
    two.targets.push_back(Target("A", 0.25f, 16, 20));
    two.targets.push_back(Target("\xC3\xA9tiquette", 3.5f, 24, 16));
    tk::WriteDataSet(two, bytes, error);
    WriteFuzzSeed(folder + "/dataset-two", 0, bytes);
    const char* const poses[] = {
        "554.256 554.256 240 320\n0 none\n1 0 0.1 0 0.4 0 2.5\n",
        "1 2 3 4\r\n\r\n9999 none\n0\t-0.5 0 1e-3 0 0 1\n",
        "554 554 240\n",
    };
    for (size_t i = 0; i < sizeof(poses) / sizeof(poses[0]); ++i)
    {
        const std::string text = poses[i];
        WriteFuzzSeed(folder + "/poses-" + std::to_string(i), 1, std::vector<uint8_t>(text.begin(), text.end()));
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("PALVO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if ((data[0] & 1) == 0)
    {
        tk::DataSet set;
        std::string error;
        if (!tk::ReadDataSet(data + 1, size - 1, set, error))
        {
            if (error.empty() || !set.targets.empty())
                __builtin_trap();
            return 0;
        }
        if (set.targets.size() > tk::kMaxTargets)
            __builtin_trap();
        for (const tk::TargetImage& t : set.targets)
        {
            if (t.name.empty() || t.name.size() > tk::kMaxNameBytes || !(t.width > 0.0f) || !std::isfinite(t.width) ||
                t.pixels.size() != static_cast<size_t>(t.imageWidth) * static_cast<size_t>(t.imageHeight))
                __builtin_trap();
        }
        std::vector<uint8_t> again;
        if (!tk::WriteDataSet(set, again, error) || again.size() != size - 1 || !std::equal(again.begin(), again.end(), data + 1))
            __builtin_trap();
        return 0;
    }
    PalvoRecording recording;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!PalvoParseRecordedPoses(text, recording, error))
    {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    if (!recording.hasIntrinsics || !(recording.fx > 0.0f) || !(recording.fy > 0.0f) || !std::isfinite(recording.cx) || !std::isfinite(recording.cy) ||
        recording.poses.size() > static_cast<size_t>(PalvoRecording::kMaxFrames))
        __builtin_trap();
    for (const PalvoRecordedPose& pose : recording.poses)
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(pose.rotation[i]) || !std::isfinite(pose.translation[i]))
                __builtin_trap();
    return 0;
}
