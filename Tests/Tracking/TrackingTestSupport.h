#pragma once

// Shared by the tracking tests: the poster they look for, poses from angles, and pose errors.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include "Platform/Tracking/TrackingDataSet.h"
#include "Platform/Tracking/TrackingKit.h"
#include "Platform/Tracking/TrackingViewMaker.h"

namespace trackingtest
{
// The recording's camera: 480 x 640, 60 degrees vertically.
inline tk::Intrinsics RecordingCamera() { return tk::Intrinsics{554.256, 554.256, 240.0, 320.0}; }

// 512 x 384 grey pixels, 1 unit wide: 200 rectangles of random grey on mid grey.
inline tk::TargetImage Poster(const std::string& name = "Poster", uint32_t seed = 1)
{
    return tk::MakeRectanglePoster(name, 1.0f, 512, 384, 200, seed);
}

// Turned by yaw about the target's vertical, then pitch about its horizontal, then roll about
// the view axis (degrees), at (x, y, z).
inline tk::Pose PoseOf(double yaw, double pitch, double roll, double x, double y, double z)
{
    const double d = CV_PI / 180.0;
    cv::Matx33d ry, rx, rz;
    cv::Rodrigues(cv::Vec3d(0.0, yaw * d, 0.0), ry);
    cv::Rodrigues(cv::Vec3d(pitch * d, 0.0, 0.0), rx);
    cv::Rodrigues(cv::Vec3d(0.0, 0.0, roll * d), rz);
    cv::Vec3d r;
    cv::Rodrigues(rz * rx * ry, r);
    tk::Pose pose;
    for (int i = 0; i < 3; ++i)
        pose.rotation[i] = r[i];
    pose.translation[0] = x;
    pose.translation[1] = y;
    pose.translation[2] = z;
    return pose;
}

// The app's recording, 120 frames: none at 0-9; at (0, 0, 2.5) turning about its vertical from
// -20 degrees by 1 a frame at 10-49; none at 50-59; at (0.4, 0, 2.5) facing the camera at 60-119.
inline bool RecordingPathPose(int frame, tk::Pose& pose)
{
    if (frame >= 10 && frame < 50)
        pose = PoseOf(-20.0 + (frame - 10), 0.0, 0.0, 0.0, 0.0, 2.5);
    else if (frame >= 60 && frame < 120)
        pose = PoseOf(0.0, 0.0, 0.0, 0.4, 0.0, 2.5);
    else
        return false;
    return true;
}

struct PoseError
{
    double degrees;
    double distance;  // of the translation, relative to the true distance
};

inline PoseError ErrorOf(const tk::Pose& truth, const float rotation[3], const float translation[3])
{
    cv::Matx33d a, b;
    cv::Rodrigues(cv::Vec3d(truth.rotation[0], truth.rotation[1], truth.rotation[2]), a);
    cv::Rodrigues(cv::Vec3d(rotation[0], rotation[1], rotation[2]), b);
    cv::Vec3d between;
    cv::Rodrigues(b * a.t(), between);
    const cv::Vec3d t(truth.translation[0], truth.translation[1], truth.translation[2]);
    const cv::Vec3d e(translation[0], translation[1], translation[2]);
    return PoseError{cv::norm(between) * 180.0 / CV_PI, cv::norm(e - t) / cv::norm(t)};
}

inline std::vector<uint8_t> DataSetBytes(const std::vector<tk::TargetImage>& targets)
{
    tk::DataSet set;
    set.targets = targets;
    std::vector<uint8_t> bytes;
    std::string error;
    tk::WriteDataSet(set, bytes, error);
    return bytes;
}

// A tracker of the given targets, in a data set named "Sample", seeing through the recording's camera.
class Tracker
{
public:
    explicit Tracker(const std::vector<tk::TargetImage>& targets, bool recordingCamera = true)
    {
        const std::vector<uint8_t> bytes = DataSetBytes(targets);
        dataset = tk_dataset_load_memory("Sample", bytes.data(), bytes.size(), nullptr, 0);
        tracker = tk_tracker_create();
        tk_tracker_add_dataset(tracker, dataset);
        if (recordingCamera)
        {
            const tk::Intrinsics k = RecordingCamera();
            tk_tracker_set_intrinsics(tracker, static_cast<float>(k.fx), static_cast<float>(k.fy), static_cast<float>(k.cx), static_cast<float>(k.cy));
        }
    }
    ~Tracker()
    {
        tk_tracker_destroy(tracker);
        tk_dataset_release(dataset);
    }
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    int See(const std::vector<uint8_t>& grey, int width = 480, int height = 640) { return tk_tracker_process_grey(tracker, grey.data(), width, height, 0); }

    tk_dataset* dataset = nullptr;
    tk_tracker* tracker = nullptr;
};

// An empty folder of that name under the test's scratch folder (made afresh).
inline std::string FreshFolder(const std::string& name)
{
    const char* base = std::getenv("PALVO_TEST_TMP");
    const std::string folder = std::string(base != nullptr ? base : "/tmp") + "/" + name;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

inline std::vector<uint8_t> View(const std::vector<tk::ViewTarget>& targets, int noise = 4, uint32_t seed = 1, double blur = 0.0)
{
    tk::ViewSettings settings;
    settings.intrinsics = RecordingCamera();
    settings.noise = noise;
    settings.seed = seed;
    settings.blur = blur;
    return tk::MakeView(settings, targets);
}
}
