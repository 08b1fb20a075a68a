// Webcam textures over the stand-in capture layer, on the recording device: device lists and
// their unique names, captures and their errors, frames on the virtual clock, the CPU copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Capture/PlatformCapture.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/VideoTexture.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// Puts the capture layer and the global device pointers into a known state around each test.
class WebCamTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        LoggedLines().clear();
        PalvoCaptureReset();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        // The base teardown runs while the recording device is still installed, so anything it
        // releases can still reach a device.
        ObjectModelTest::TearDown();
        PalvoCaptureReset();
        // The device is a member and dies with the fixture, so both global pointers must be
        // cleared before that.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }
    // Only stores the requested size and rate; the tests start the capture themselves with Play.
    WebCamTexture* Make(int width, int height, float fps)
    {
        WebCamTexture* texture = NewObjectWithInstanceID<WebCamTexture>(kMemTexture);
        texture->SetRequestedWidth(width);
        texture->SetRequestedHeight(height);
        texture->SetRequestedFPS(fps);
        return texture;
    }

    RecordingGfxDevice device{kRendererOpenGLES3};
};
}

TEST_F(WebCamTest, DeviceNamesAreMadeUnique)
{
    PalvoCaptureSetDevices({{"Cam", 1, ""}, {"Cam", 0, ""}, {"Cam", 0, ""}, {"Other", 0, ""}});
    const std::vector<WebCamDeviceInfo> devices = EnumerateWebCamDevices();
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].name, "Cam");
    EXPECT_TRUE(devices[0].frontFacing);
    EXPECT_EQ(devices[1].name, "Cam 1");
    // The third Cam collides twice, with Cam and then with Cam 1, and keeps both suffixes.
    EXPECT_EQ(devices[2].name, "Cam 1 2");
    EXPECT_EQ(devices[3].name, "Other");

    WebCamTexture* texture = Make(4, 4, 30);
    EXPECT_EQ(texture->GetDefaultDeviceName(), "Cam");
    texture->SetDeviceName("Cam 1");
    // The result is an index into the enumerated list, so the made-up unique name has to be used
    // for the lookup.
    EXPECT_EQ(texture->FindWebCamDevice(), 1);
    texture->SetDeviceName("Missing");
    EXPECT_EQ(texture->FindWebCamDevice(), -1);
    // Comparing the whole list also shows that the successful lookup logged no error.
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Cannot find webcam device Missing."});
}

TEST_F(WebCamTest, WithoutCamerasPlayingCreatesNothing)
{
    ASSERT_TRUE(PalvoCaptureSelectMode("none"));
    // An unknown mode is refused and leaves the earlier choice in force, as the empty device list
    // confirms.
    EXPECT_FALSE(PalvoCaptureSelectMode("x"));
    EXPECT_TRUE(EnumerateWebCamDevices().empty());
    WebCamTexture* texture = Make(4, 4, 30);
    EXPECT_EQ(texture->GetDefaultDeviceName(), "no camera available.");
    // Before any capture the orientation queries answer with their errors.
    EXPECT_EQ(texture->GetVideoRotationAngle(), 0);
    EXPECT_FALSE(texture->IsVideoVerticallyMirrored());
    texture->Play();
    // Playing only records the request. IsCreated tells whether a capture exists, so the two can
    // differ when no camera is found.
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{
                                  "Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0",
                                  "Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false",
                                  "No available webcams are found. Either there is no webcam connected, or they are all in use by other "
                                  "applications (like Skype).",
                              }));
}

TEST_F(WebCamTest, FramesArriveOnTheClockAndReadBackAsBGRA)
{
    WebCamTexture* texture = Make(4, 2, 30);
    texture->Play();
    ASSERT_TRUE(texture->IsCreated());
    // The back camera held upright (no orientation source: portrait) turns by 90 degrees; no
    // frame has made a texture yet, so nothing is flipped.
    EXPECT_EQ(texture->GetVideoRotationAngle(), 90);
    EXPECT_FALSE(texture->IsVideoVerticallyMirrored());

    // 30 frames a second on a 60-tick clock: frames at ticks 1, 3, 5.
    std::vector<bool> updated;
    for (int tick = 1; tick <= 4; ++tick)
    {
        // The order matters: the tick delivers a frame, the update takes it over, and only then
        // does the flag describe this round.
        PalvoCaptureDisplayLinkTick();
        BaseVideoTexture::UpdateVideoTextures();
        updated.push_back(texture->GetDidUpdateThisFrame());
    }
    EXPECT_EQ(updated, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(texture->GetDataWidth(), 4);
    EXPECT_EQ(texture->GetDataHeight(), 2);

    // Frame 2: R = 80, as blue, green, red, alpha bytes.
    const uint32_t* pixels = texture->GetImageBuffer();
    ASSERT_NE(pixels, nullptr);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels);
    // 4 x 2 pixels of four bytes each, all of the same colour.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(std::vector<uint8_t>(bytes + i * 4, bytes + i * 4 + 4), (std::vector<uint8_t>{175, 0, 80, 255})) << i;
    EXPECT_EQ(texture->GetImageBuffer(), pixels);  // still valid: the same copy

    texture->Pause();
    // These are ticks 5 and 6. A frame would have been due at tick 5, so one tick on an off beat
    // could not prove that the pause works.
    PalvoCaptureDisplayLinkTick();
    PalvoCaptureDisplayLinkTick();
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture->GetDidUpdateThisFrame());
    // Stop gives up the capture as well as the playing state, so the texture no longer counts as
    // created.
    texture->Stop();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_FALSE(texture->IsPlaying());
}
