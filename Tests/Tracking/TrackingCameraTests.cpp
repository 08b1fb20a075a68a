// The kit's own path from a recording to poses: the view maker's frames written as PNG files with
// their poses.txt, played by the recorded-frames device, read through the kit's camera entry
// points (each new frame once, BGRA bottom up) and handed to a tracker, whose poses match the
// recording's true ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Platform/Application/PlatformImage.h"
#include "Platform/Capture/PlatformCapture.h"
#include "Tests/Tracking/TrackingTestSupport.h"

namespace
{
// Writes three recorded frames, one without the poster and two with it turned by one degree
// between them, plays them back and checks what the camera and the tracker report. The fixture
// gives each test a fresh folder and resets the capture state before and after, because that state
// is reached through free functions and not held by the fixture. Order matters in the test: the
// files are complete before the mode is selected, and a tick comes before each look at the frame
// number.
class TrackingCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PalvoCaptureReset();
        folder = trackingtest::FreshFolder("kit-recording");
    }
    void TearDown() override
    {
        PalvoCaptureReset();
        std::filesystem::remove_all(folder);
    }
    std::string folder;
};
}

TEST_F(TrackingCameraTest, RecordingPlayedThroughTheKitsCameraGivesItsTruePoses)
{
    const tk::TargetImage poster = trackingtest::Poster();
    const std::vector<tk::Pose> poses{trackingtest::PoseOf(-20, 0, 0, 0, 0, 2.5), trackingtest::PoseOf(-19, 0, 0, 0, 0, 2.5)};
    std::ofstream text(folder + "/poses.txt");
    // The first line holds fx, fy, cx and cy; frame 0 is marked as having no pose, so it has no
    // true pose to give later.
    text << "554.256 554.256 240 320\n0 none\n";
    for (int frame = 0; frame < 3; ++frame)
    {
        std::vector<tk::ViewTarget> targets;
        if (frame > 0)
        {
            // Two poses serve three frames: frame 1 takes poses[0], frame 2 takes poses[1].
            const tk::Pose& p = poses[static_cast<size_t>(frame - 1)];
            targets.push_back({&poster, p});
            char line[200];
            std::snprintf(line, sizeof(line), "%d %.9g %.9g %.9g %.9g %.9g %.9g\n", frame, p.rotation[0], p.rotation[1], p.rotation[2], p.translation[0],
                          p.translation[1], p.translation[2]);
            text << line;
        }
        const std::vector<uint8_t> grey = trackingtest::View(targets, 8, static_cast<uint32_t>(frame + 1));
        PlatformImage image;
        image.width = 480;
        image.height = 640;
        for (uint8_t g : grey)
            image.rgba.insert(image.rgba.end(), {g, g, g, 255});
        char name[24];
        std::snprintf(name, sizeof(name), "/%04d.png", frame);
        ASSERT_TRUE(PlatformSavePNG(image, folder + name));
    }
    // Closed here so that buffered lines reach the file before the device reads it.
    text.close();
    std::string error;
    ASSERT_TRUE(PalvoCaptureSelectMode(("frames:" + folder).c_str(), error)) << error;

    ASSERT_EQ(tk_camera_count(), 1);
    EXPECT_EQ(tk_camera_open(1, 640, 480, 30), nullptr);
    // Asks for 640 x 480, yet the recorded frames keep their own 480 x 640, as checked below.
    tk_camera* camera = tk_camera_open(0, 640, 480, 30);
    ASSERT_NE(camera, nullptr);
    float k[4];
    ASSERT_EQ(tk_camera_intrinsics(camera, k), 1);
    // With false the tracker gets no intrinsics of its own; those read from the camera are set
    // next.
    trackingtest::Tracker t({poster}, false);
    tk_tracker_set_intrinsics(t.tracker, k[0], k[1], k[2], k[3]);
    std::vector<uint8_t> bgra(480 * 640 * 4);
    EXPECT_EQ(tk_camera_read_bgra(camera, bgra.data(), 480, 640), 0);  // no frame yet

    long seen = 0;
    std::vector<int> statuses, indices;
    // Five ticks for three frames: a tick without a new frame number is skipped, and the indices
    // must still be 0, 1, 2 with no repeat.
    for (int tick = 0; tick < 5; ++tick)
    {
        PalvoCaptureDisplayLinkTick();
        const long number = tk_camera_frame_number(camera);
        if (number == seen)
            continue;
        seen = number;
        int width = 0, height = 0;
        tk_camera_size(camera, &width, &height);
        ASSERT_EQ(width, 480);
        ASSERT_EQ(height, 640);
        ASSERT_EQ(tk_camera_read_bgra(camera, bgra.data(), width, height), 1);
        ASSERT_EQ(tk_tracker_process_bgra(t.tracker, bgra.data(), width, height), 0);
        statuses.push_back(tk_tracker_status(t.tracker, 0));
        indices.push_back(tk_camera_recorded_index(camera));
        float trueRotation[3], trueTranslation[3], rotation[3], translation[3];
        const int given = tk_camera_true_pose(camera, trueRotation, trueTranslation);
        EXPECT_EQ(given, indices.back() == 0 ? 0 : 1);
        if (given == 1)
        {
            ASSERT_EQ(tk_tracker_pose(t.tracker, 0, rotation, translation), 1);
            tk::Pose truth;
            for (int i = 0; i < 3; ++i)
                truth.rotation[i] = trueRotation[i], truth.translation[i] = trueTranslation[i];
            const trackingtest::PoseError e = trackingtest::ErrorOf(truth, rotation, translation);
            EXPECT_LT(e.degrees, 1.0);
            EXPECT_LT(e.distance, 0.01);
        }
    }
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
    // 1 is not found, 2 found afresh, 3 followed from the frame before.
    EXPECT_EQ(statuses, (std::vector<int>{1, 2, 3}));
    // Swapped sides need the same number of bytes, so only a check of each side can refuse them.
    EXPECT_EQ(tk_camera_read_bgra(camera, bgra.data(), 640, 480), 0);
    tk_camera_close(camera);
}
