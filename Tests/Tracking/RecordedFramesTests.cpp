// The recorded-frames capture device: a folder's frames played one a tick, read back as the
// synthetic camera's are (BGRA, rows bottom first), the last held; its poses.txt handed on as
// intrinsics and true poses; bad folders and poses.txt lines refused with their reason; missing
// and unreadable frames skipped with one warning each.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Platform/Application/PlatformImage.h"
#include "Platform/Capture/PlatformCapture.h"
#include "Platform/Capture/RecordedFrames.h"
#include "Tests/Tracking/TrackingTestSupport.h"

namespace
{
// The capture mode, controllers and frame handler are process-wide, so each test starts and ends
// with a reset. Its folder carries the test's name, which keeps the tests' files apart.
class RecordedFramesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PalvoCaptureReset();
        folder = trackingtest::FreshFolder(std::string("frames-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        // A handler left installed would still be called by frames of later tests.
        PalvoCaptureSetFrameHandler(nullptr);
        PalvoCaptureReset();
        std::filesystem::remove_all(folder);
    }

    // A 4 x 2 frame: the top row (r, g, b) everywhere, the bottom row its inverse.
    void WriteFrame(int index, uint8_t r, uint8_t g, uint8_t b, int width = 4, int height = 2)
    {
        PlatformImage image;
        image.width = width;
        image.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // The two rows differ so that a read in the wrong row order shows up, and unequal
                // r, g and b do the same for swapped channels.
                const bool top = y == 0;
                // 255 - r is an int, and without the cast the braced list of bytes would not
                // compile because of the narrowing.
                image.rgba.insert(image.rgba.end(), {top ? r : uint8_t(255 - r), top ? g : uint8_t(255 - g), top ? b : uint8_t(255 - b), 255});
            }
        char name[24];
        std::snprintf(name, sizeof(name), "/%04d.png", index);
        // ASSERT_TRUE requires a void function, and on failure it leaves this helper only, not the
        // test that called it.
        ASSERT_TRUE(PlatformSavePNG(image, folder + name));
    }
    // Binary mode keeps "\r\n" as written. The temporary stream closes at the end of the
    // statement, so the file is complete before the capture code opens it.
    void WriteText(const std::string& name, const std::string& text) { std::ofstream(folder + "/" + name, std::ios::binary) << text; }

    std::string folder;
};

int g_RecordedFrameCalls;
// Counts deliveries; the test sets the counter to zero before installing it.
void CountRecordedFrame(void*, void*) { ++g_RecordedFrameCalls; }

std::vector<uint8_t> Read(void* controller, int width = 4, int height = 2)
{
    // The 0xEE fill is a marker: a read that is refused leaves it in place, so the caller can tell
    // it from real pixels.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xEE);
    PalvoCameraCaptureReadToMemory(controller, pixels.data(), width, height);
    return pixels;
}

// BGRA of a 4 x 2 frame, rows bottom first: the bottom row (255 - r, ...) then the top row.
std::vector<uint8_t> Bgra(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> out;
    // For (10, 20, 30) the first four pixels are 225, 235, 245, 255 and the last four 30, 20, 10,
    // 255.
    for (int i = 0; i < 4; ++i)
        out.insert(out.end(), {uint8_t(255 - b), uint8_t(255 - g), uint8_t(255 - r), 255});
    for (int i = 0; i < 4; ++i)
        out.insert(out.end(), {b, g, r, 255});
    return out;
}
}

TEST_F(RecordedFramesTest, ThreeFramesAndTheirPosesComeInOrderAndTheThirdIsHeld)
{
    WriteFrame(0, 10, 20, 30);
    WriteFrame(1, 40, 50, 60);
    WriteFrame(2, 70, 80, 90);
    // Covers the three answers of PalvoCameraCaptureTruePose: frame 0 has a pose (1), frame 1 is
    // marked none (0) and frame 2 is not listed (-1). The "\r\n" and the blank line must not
    // disturb the parsing.
    WriteText("poses.txt", "554.256 554.256 240 320\n0 0.1 -0.2 0.3 0.4 0 2.5\r\n\n1 none\n");
    std::string error;
    ASSERT_TRUE(PalvoCaptureSelectMode(("frames:" + folder).c_str(), error)) << error;
    std::vector<std::string> names;
    PalvoEnumerateVideoDevices(&names, [](void* list, const char* name, int front) {
        // The lambda captures nothing, so it converts to a plain function pointer; the list
        // travels through the void* argument instead.
        static_cast<std::vector<std::string>*>(list)->push_back(std::string(name) + (front ? " (front)" : ""));
    });
    EXPECT_EQ(names, std::vector<std::string>{"Recorded Frames"});

    g_RecordedFrameCalls = 0;
    PalvoCaptureSetFrameHandler(&CountRecordedFrame);
    void* c = PalvoInitCameraCapture(0, 1280, 720, 30, nullptr);
    ASSERT_NE(c, nullptr);
    int width = 0, height = 0;
    PalvoCameraCaptureExtents(c, &width, &height);
    EXPECT_EQ(width, 4);  // the frames' size, whatever was asked
    EXPECT_EQ(height, 2);
    float k[4];
    ASSERT_EQ(PalvoCameraCaptureIntrinsics(c, k), 1);
    // The order is that of the first line in poses.txt: fx, fy, cx, cy.
    EXPECT_EQ(std::vector<float>(k, k + 4), (std::vector<float>{554.256f, 554.256f, 240.0f, 320.0f}));
    EXPECT_EQ(PalvoCameraCaptureFrameNumber(c), 0);
    // Before the first delivered frame there is no recorded index and no pose, and the pose query
    // accepts null outputs.
    EXPECT_EQ(PalvoCameraCaptureRecordedIndex(c), -1);
    EXPECT_EQ(PalvoCameraCaptureTruePose(c, nullptr, nullptr), -1);

    PalvoCaptureDisplayLinkTick();  // not started yet
    EXPECT_EQ(PalvoCameraCaptureFrameNumber(c), 0);
    PalvoStartCameraCapture(c);
    PalvoCaptureDisplayLinkTick();
    // The frame number counts deliveries from 1, while the recorded index is the number in the
    // file name, from 0.
    EXPECT_EQ(PalvoCameraCaptureFrameNumber(c), 1);
    EXPECT_EQ(PalvoCameraCaptureRecordedIndex(c), 0);
    EXPECT_EQ(Read(c), Bgra(10, 20, 30));
    float r[3], t[3];
    ASSERT_EQ(PalvoCameraCaptureTruePose(c, r, t), 1);
    EXPECT_EQ(std::vector<float>(r, r + 3), (std::vector<float>{0.1f, -0.2f, 0.3f}));
    EXPECT_EQ(std::vector<float>(t, t + 3), (std::vector<float>{0.4f, 0.0f, 2.5f}));

    // Paused, the recording waits.
    PalvoPauseCameraCapture(c);
    // This tick must neither deliver nor use up a frame: after the restart the next one is index
    // 1, not 2 and not 0 again.
    PalvoCaptureDisplayLinkTick();
    EXPECT_EQ(PalvoCameraCaptureFrameNumber(c), 1);
    PalvoStartCameraCapture(c);
    PalvoCaptureDisplayLinkTick();
    EXPECT_EQ(PalvoCameraCaptureRecordedIndex(c), 1);
    EXPECT_EQ(Read(c), Bgra(40, 50, 60));
    EXPECT_EQ(PalvoCameraCaptureTruePose(c, r, t), 0);  // "1 none"

    PalvoCaptureDisplayLinkTick();
    EXPECT_EQ(PalvoCameraCaptureRecordedIndex(c), 2);
    EXPECT_EQ(Read(c), Bgra(70, 80, 90));
    EXPECT_EQ(PalvoCameraCaptureTruePose(c, r, t), -1);  // not in poses.txt
    // Ticks past the end hold the last picture without counting as frames: the number stays 3 and
    // the handler has run three times, once per file.
    for (int i = 0; i < 3; ++i)
        PalvoCaptureDisplayLinkTick();
    EXPECT_EQ(PalvoCameraCaptureFrameNumber(c), 3);
    EXPECT_EQ(PalvoCameraCaptureRecordedIndex(c), 2);
    EXPECT_EQ(Read(c), Bgra(70, 80, 90));
    EXPECT_EQ(g_RecordedFrameCalls, 3);
    // Only at the frame's size.
    EXPECT_EQ(Read(c, 2, 4), std::vector<uint8_t>(32, 0xEE));
    // Stopping sets the frame number back to 0, whereas the pause above left it at 1.
    PalvoStopCameraCapture(c);
    EXPECT_EQ(PalvoCameraCaptureFrameNumber(c), 0);
}

TEST_F(RecordedFramesTest, MissingAndUnreadableFramesAreSkippedWithOneWarningEach)
{
    WriteFrame(0, 10, 20, 30);
    WriteFrame(2, 70, 80, 90);
    // The name is valid but the content is not, so this frame fails when it is decoded, unlike
    // 0001.png, which does not exist.
    WriteText("0003.png", "not a picture");
    WriteFrame(4, 1, 2, 3, 2, 2);  // another size
    WriteText("123.png", "");       // not a frame's name
    std::string error;
    ASSERT_TRUE(PalvoCaptureSelectMode(("frames:" + folder).c_str(), error)) << error;
    void* c = PalvoInitCameraCapture(0, 0, 0, 0, nullptr);
    ASSERT_NE(c, nullptr);
    PalvoStartCameraCapture(c);
    ::testing::internal::CaptureStderr();
    std::vector<int> indices;
    for (int i = 0; i < 7; ++i)
    {
        PalvoCaptureDisplayLinkTick();
        indices.push_back(PalvoCameraCaptureRecordedIndex(c));
    }
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    // A gap costs one tick, during which the previous frame is held: tick 2 finds no 0001 and
    // keeps 0, tick 3 shows 2, tick 4 fails on 0003 and keeps 2, tick 5 shows 4. The last two
    // ticks hold 4. Only 0, 2 and 4 count as delivered, hence the frame number 3.
    EXPECT_EQ(indices, (std::vector<int>{0, 0, 2, 2, 4, 4, 4}));
    EXPECT_EQ(PalvoCameraCaptureFrameNumber(c), 3);
    // The whole text is compared, so a repeated warning, or one about 123.png, would fail the
    // test.
    EXPECT_EQ(warnings, "Recorded Frames: " + folder + "/0001.png: no such file; frame 1 is skipped\n" + "Recorded Frames: " + folder +
                            "/0003.png: not a PNG file; frame 3 is skipped\n");
    int width = 0, height = 0;
    // The extents now follow frame 4, which is 2 x 2, and no longer the 4 x 2 of the first frame.
    PalvoCameraCaptureExtents(c, &width, &height);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    // Without poses.txt: the principal point at the centre, 60 degrees vertically.
    float k[4];
    ASSERT_EQ(PalvoCameraCaptureIntrinsics(c, k), 1);
    // Half the height over the tangent of half the angle: 1 / tan 30 = 1.7320508. The centre of a
    // 2 x 2 frame is (1, 1).
    EXPECT_NEAR(k[1], 1.7320508f, 1e-6f);
    EXPECT_EQ(k[0], k[1]);
    EXPECT_EQ(k[2], 1.0f);
    EXPECT_EQ(k[3], 1.0f);
}

TEST_F(RecordedFramesTest, BadFoldersAreRefusedAndTheDevicesStay)
{
    WriteText("file", "x");
    std::string error;
    // Starts from a known mode without cameras, so the last check can tell that no refused mode
    // replaced it.
    ASSERT_TRUE(PalvoCaptureSelectMode("none", error));
    struct Case
    {
        std::string mode;
        std::string error;
    };
    // In the third case the folder exists but holds only "file", which is no frame. A bare
    // "frames:" names no folder and gets the same answer as an unknown mode.
    const std::vector<Case> cases = {
        {"frames:" + folder + "/missing", "frames:" + folder + "/missing: no such folder"},
        {"frames:" + folder + "/file", "frames:" + folder + "/file: not a folder"},
        {"frames:" + folder, "frames:" + folder + ": no frames (0000.png, 0001.png, ...)"},
        {"frames:", "'frames:' is no camera: synthetic, synthetic-front, v4l2, none or frames:DIR"},
        {"webcam", "'webcam' is no camera: synthetic, synthetic-front, v4l2, none or frames:DIR"},
    };
    for (const Case& c : cases)
    {
        // The same string serves every case, so each refusal must replace the previous message
        // rather than add to it.
        EXPECT_FALSE(PalvoCaptureSelectMode(c.mode.c_str(), error));
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(PalvoInitCameraCapture(0, 0, 0, 0, nullptr), nullptr);  // still none
}

TEST_F(RecordedFramesTest, PosesLinesThatDoNotParseNameTheirLine)
{
    // With a valid frame in the folder, a refusal can only come from poses.txt.
    WriteFrame(0, 1, 2, 3);
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "no 'fx fy cx cy' line"},
        {"554 554 240\n", "line 1 '554 554 240': the first line is 'fx fy cx cy', four numbers"},
        {"\n0 554 240 320\n", "line 2 '0 554 240 320': fx and fy must be above 0"},
        {"nan 554 240 320\n", "line 1 'nan 554 240 320': the first line is 'fx fy cx cy', four numbers"},
        {"554 554 240 3e39\n", "line 1 '554 554 240 3e39': the first line is 'fx fy cx cy', four numbers"},
        {"554 554 240 320\n0 1 2 3 4 5\n", "line 2 '0 1 2 3 4 5': a pose line is 'index rx ry rz tx ty tz' or 'index none' (index 0 to 9999)"},
        {"554 554 240 320\n0 1 2 3 4 5 inf\n", "line 2 '0 1 2 3 4 5 inf': a pose line is 'index rx ry rz tx ty tz' or 'index none' (index 0 to 9999)"},
        {"554 554 240 320\n0 1 2 3 4 5 6x\n", "line 2 '0 1 2 3 4 5 6x': a pose line is 'index rx ry rz tx ty tz' or 'index none' (index 0 to 9999)"},
        {"554 554 240 320\n-1 none\n", "line 2 '-1 none': a pose line is 'index rx ry rz tx ty tz' or 'index none' (index 0 to 9999)"},
        {"554 554 240 320\n10000 none\n", "line 2 '10000 none': a pose line is 'index rx ry rz tx ty tz' or 'index none' (index 0 to 9999)"},
        {"554 554 240 320\n3 nothing\n", "line 2 '3 nothing': a pose line is 'index rx ry rz tx ty tz' or 'index none' (index 0 to 9999)"},
        {"554 554 240 320\n3 none\n\t3  none\n", "line 3 '\t3  none': frame 3 is given twice"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Opening the stream truncates the file, so nothing of the previous case remains.
        WriteText("poses.txt", c.text);
        std::string error;
        EXPECT_FALSE(PalvoCaptureSelectMode(("frames:" + folder).c_str(), error));
        // The table is const, so the tab is replaced in a copy.
        std::string expected = c.error;
        // Control characters are shown as '?'.
        for (char& ch : expected)
            if (ch == '\t')
                ch = '?';
        // The folder appears twice: first as part of the mode that was asked for, then in the path
        // of the file at fault.
        EXPECT_EQ(error, "frames:" + folder + ": " + folder + "/poses.txt: " + expected);
    }
    // Accepted although the indices are out of order, 9999 has no picture in the folder, and tabs
    // and double spaces separate the numbers.
    WriteText("poses.txt", "1 2 3 4\n9999 none\n0\t0 0 0  0 0 1\n");
    std::string error;
    EXPECT_TRUE(PalvoCaptureSelectMode(("frames:" + folder).c_str(), error)) << error;
}

TEST(SyntheticCameraIntrinsics, CentreAndSixtyDegreesOfTheCaptureSize)
{
    // This test has no fixture, so it resets the shared capture state itself, here and at the end.
    // It selects no mode and relies on the one in force after a reset.
    PalvoCaptureReset();
    void* c = PalvoInitCameraCapture(0, 640, 480, 30, nullptr);
    ASSERT_NE(c, nullptr);
    float k[4];
    ASSERT_EQ(PalvoCameraCaptureIntrinsics(c, k), 1);
    EXPECT_NEAR(k[0], 415.6922f, 1e-3f);  // 240 / tan 30
    EXPECT_NEAR(k[1], 415.6922f, 1e-3f);
    // The principal point is the centre of the requested 640 x 480. Both focal lengths come from
    // the height, so they are equal.
    EXPECT_EQ(k[2], 320.0f);
    EXPECT_EQ(k[3], 240.0f);
    EXPECT_EQ(PalvoCameraCaptureRecordedIndex(c), -1);
    EXPECT_EQ(PalvoCameraCaptureTruePose(c, nullptr, nullptr), -1);
    // A null controller is answered with 0, the value for no intrinsics.
    EXPECT_EQ(PalvoCameraCaptureIntrinsics(nullptr, k), 0);
    PalvoCaptureReset();
}
