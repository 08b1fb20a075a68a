// Camera capture: presets, frame-rate ranges, rotation, permission, the device list, and camera
// buffers converted to BGRA.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Capture/PlatformCapture.h"
#include "Platform/Media/MediaCodecs.h"

namespace
{
class CaptureTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        PalvoCaptureSetOrientationSource(nullptr);
        PalvoCaptureReset();
    }
};

TEST_F(CaptureTest, PresetsAreTheNearestWidthTheSmallerOnATie)
{
    struct Case
    {
        int width;
        bool without1920;
        int preset;
    };
    const Case cases[] = {{496, false, 0}, {1000, false, 2}, {5000, false, 3}, {5000, true, 2}, {0, false, 0}, {640, false, 1}};
    for (const Case& c : cases)
    {
        std::string failure;
        auto canUse = [](int index, void* context) { return !(*static_cast<bool*>(context) && index == 3); };
        bool without = c.without1920;
        EXPECT_EQ(c.preset, PalvoPickCapturePreset(c.width, canUse, &without, failure)) << c.width;
        EXPECT_EQ("", failure);
    }
    EXPECT_EQ(352, kPalvoCapturePresets[0].width);
    EXPECT_EQ(288, kPalvoCapturePresets[0].height);
    EXPECT_EQ(720, kPalvoCapturePresets[2].height);
    EXPECT_EQ(1080, kPalvoCapturePresets[3].height);
    std::string failure;
    EXPECT_EQ(-1, PalvoPickCapturePreset(640, [](int, void*) { return false; }, nullptr, failure));
    EXPECT_EQ("Cannot pick capture preset", failure);
}

TEST_F(CaptureTest, FrameRateRangeIsTheNearestTheFirstOnATie)
{
    const PalvoFrameRateRange ranges[2] = {{2, 30}, {2, 60}};
    std::string failure;
    EXPECT_EQ(1, PalvoPickFrameRateRange(60, ranges, 2, failure));
    EXPECT_EQ(0, PalvoPickFrameRateRange(24, ranges, 2, failure));
    EXPECT_EQ(0, PalvoPickFrameRateRange(1, ranges, 2, failure));
    EXPECT_EQ("", failure);
    EXPECT_EQ(-1, PalvoPickFrameRateRange(30, ranges, 0, failure));
    EXPECT_EQ("Cannot pick frame rate range", failure);
}

int s_Orientation = 1;
int TestOrientation() { return s_Orientation; }

TEST_F(CaptureTest, RotationFollowsTheOrientationAndTheCameraSide)
{
    ASSERT_TRUE(PalvoCaptureSelectMode("synthetic,synthetic-front"));
    PalvoCaptureSetOrientationSource(&TestOrientation);
    void* back = PalvoInitCameraCapture(0, 640, 480, 30, nullptr);
    void* front = PalvoInitCameraCapture(1, 640, 480, 30, nullptr);
    ASSERT_NE(nullptr, back);
    ASSERT_NE(nullptr, front);
    const int want[4][2] = {{90, 90}, {270, 270}, {0, 180}, {180, 0}};
    for (int o = 1; o <= 4; ++o)
    {
        s_Orientation = o;
        EXPECT_EQ(want[o - 1][0], PalvoCameraCaptureVideoRotationDeg(back)) << "orientation " << o;
        EXPECT_EQ(want[o - 1][1], PalvoCameraCaptureVideoRotationDeg(front)) << "orientation " << o;
    }
    int w = -1, h = -1;
    PalvoCameraCaptureExtents(front, &w, &h);
    EXPECT_EQ(0, w);  // no frame yet
    EXPECT_EQ(0, h);
    PalvoStartCameraCapture(front);
    PalvoCaptureDisplayLinkTick();
    PalvoCameraCaptureExtents(front, &w, &h);
    EXPECT_EQ(640, w);
    EXPECT_EQ(480, h);
    PalvoStopCameraCapture(back);
    PalvoStopCameraCapture(front);
}

TEST_F(CaptureTest, DeviceListsAndPermission)
{
    std::vector<std::string> names;
    ASSERT_TRUE(PalvoCaptureSelectMode("synthetic-front,synthetic"));
    PalvoEnumerateVideoDevices(&names, [](void* list, const char* name, int front) {
        static_cast<std::vector<std::string>*>(list)->push_back(std::string(name) + (front ? " front" : " back"));
    });
    EXPECT_EQ((std::vector<std::string>{"Synthetic Front Camera front", "Synthetic Camera back"}), names);
    std::string error;
    EXPECT_FALSE(PalvoCaptureSelectMode("synthetic,x", error));
    EXPECT_EQ("'x' is no camera: synthetic, synthetic-front, v4l2, none or frames:DIR", error);
    // This machine may have no camera: the V4L2 source then adds nothing.
    EXPECT_TRUE(PalvoCaptureSelectMode("synthetic,v4l2"));

    EXPECT_EQ(1, PalvoGetAVCapturePermission(1));
    EXPECT_EQ(1, PalvoGetAVCapturePermission(2));
    EXPECT_EQ(2, PalvoGetAVCapturePermission(3));
    PalvoCaptureSetPermission(0);
    EXPECT_EQ(0, PalvoGetAVCapturePermission(1));
    void* undecided = PalvoInitCameraCapture(0, 640, 480, 30, nullptr);
    EXPECT_NE(nullptr, undecided);
    PalvoStopCameraCapture(undecided);
    PalvoCaptureSetPermission(2);
    EXPECT_EQ(2, PalvoGetAVCapturePermission(1));
    EXPECT_EQ(nullptr, PalvoInitCameraCapture(0, 640, 480, 30, nullptr));
}

TEST(CameraBuffers, YUYVBecomesBGRA)
{
    // Two pixels of limited-range BT.601 red (Y 81, U 90, V 240), then two of white (235, 128, 128).
    const uint8_t yuyv[8] = {81, 90, 81, 240, 235, 128, 235, 128};
    uint8_t bgra[16] = {};
    ASSERT_TRUE(MediaConvertYUYVToBGRA(yuyv, 4, 1, 8, bgra));
    const uint8_t want[16] = {0, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(want[i], bgra[i], 2) << "byte " << i;
    EXPECT_FALSE(MediaConvertYUYVToBGRA(yuyv, 4, 1, 6, bgra));  // rows shorter than the width
    EXPECT_FALSE(MediaConvertYUYVToBGRA(yuyv, 5000, 1, 10000, bgra));
}

TEST(CameraBuffers, DamagedMJPEGIsRefused)
{
    const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01};
    uint8_t bgra[16] = {};
    std::string error;
    EXPECT_FALSE(MediaDecodeMJPEGToBGRA(junk, sizeof(junk), 2, 2, bgra, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(MediaDecodeMJPEGToBGRA(junk, 0, 2, 2, bgra, error));
}
}  // namespace
