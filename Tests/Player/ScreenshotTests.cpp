// Screenshots on the recording device: super-sized captures (the renderings in order, each
// camera's sub-pixel shift, texture biases and anisotropy limits while they render, sRGB writes
// off around the GUI slot only, the interleaved picture), cameras and textures destroyed between
// renderings, pictures too large to make, and the writer: a capture waiting for the previous
// file, failed reads and files that cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/Camera/RenderLoopTestSupport.h"
#include "Tests/Textures/PNGFileSupport.h"

namespace
{
// What the test's player-loop slots do; the slot number comes first.
std::function<void(int slot, int argument)>& SlotAction()
{
    static std::function<void(int, int)> action;
    return action;
}

template<int Slot>
void RunSlot(int argument)
{
    if (SlotAction())
        SlotAction()(Slot, argument);
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

class ScreenshotTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        GetCameraRegistry() = CameraRegistry();
        m_SavedHooks = GetPlayerLoopHooks();
        for (int slot : {15, 16, 12, 42, 13})
            GetPlayerLoopHooks().hooks[slot] = nullptr;
        GetPlayerLoopHooks().hooks[15] = &RunSlot<15>;
        GetPlayerLoopHooks().hooks[16] = &RunSlot<16>;
        GetPlayerLoopHooks().hooks[12] = &RunSlot<12>;
        GetPlayerLoopHooks().hooks[42] = &RunSlot<42>;
        GetPlayerLoopHooks().hooks[13] = &RunSlot<13>;
        SlotAction() = nullptr;
        Texture::GetGlobalAnisoLimits(m_SavedMinAniso, m_SavedMaxAniso);
        const char* base = std::getenv("PALVO_TEST_TMP");
        folder = std::string(base != nullptr ? base : "/tmp") + "/screenshot-" + std::to_string(::getpid());
        ::mkdir(base != nullptr ? base : "/tmp", 0755);
        ::mkdir(folder.c_str(), 0755);
        UseCamera(480, 640);
    }
    void TearDown() override
    {
        WaitForScreenshotWriter();
        SlotAction() = nullptr;
        device.captureScreenshot = nullptr;
        GetPlayerLoopHooks() = m_SavedHooks;
        Texture::SetGlobalAnisoLimits(m_SavedMinAniso, m_SavedMaxAniso);
        for (const std::string& file : files)
            std::remove(file.c_str());
        ::rmdir(folder.c_str());
        RenderLoopTest::TearDown();
        GetCameraRegistry() = CameraRegistry();
    }

    std::string File(const std::string& name)
    {
        files.push_back(folder + "/" + name);
        return files.back();
    }

    // The device reads rendering k (from 0) as `fill(k, pixels, width, height)` does.
    void AnswerCaptures(std::function<void(int, uint8_t*, int, int)> fill)
    {
        captures = 0;
        device.captureScreenshot = [this, fill](int, int, int width, int height, uint8_t* pixels) {
            fill(captures++, pixels, width, height);
            return true;
        };
    }

    Texture2D* MakeTexture2D(bool mips)
    {
        Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        EXPECT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, mips ? static_cast<uint32_t>(Texture2D::kMipChain) : 0u, 1, mips ? -1 : 1, nullptr));
        return WithBias(texture);
    }
    template<class T>
    T* WithBias(T* texture)
    {
        GLTextureSettings settings = texture->GetSettings();
        settings.m_MipBias = 0.5f;
        texture->SetSettings(settings);
        return texture;
    }

    std::string folder;
    std::vector<std::string> files;
    int captures = 0;
    PlayerLoopHooks m_SavedHooks{};
    int m_SavedMinAniso = 1, m_SavedMaxAniso = 16;
};

// What one rendering saw when slot 12 ran, just before the cameras rendered.
struct RenderingSeen
{
    float perspective02, perspective12, orthographic03, orthographic13;
    float biases[4];
    int minAniso, maxAniso;
};
}  // namespace

TEST_F(ScreenshotTest, SuperSizeRendersEveryShiftedFrameWithSharperTexturesAndRestoresEverything)
{
    Camera* perspective = MakeSceneCamera("Perspective");
    Camera* orthographic = MakeSceneCamera("Orthographic");
    orthographic->SetOrthographic(true);
    ASSERT_EQ(GetCameraRegistry().GetOnscreenCameras().size(), 2u);
    const Rectf perspectiveViewport = perspective->GetNormalizedViewportRect();
    const Matrix4x4f perspectiveBase = perspective->GetProjectionMatrix();
    const Matrix4x4f orthographicBase = orthographic->GetProjectionMatrix();

    Texture2D* mipped = MakeTexture2D(true);
    Texture2D* single = MakeTexture2D(false);
    Cubemap* cube = NewObjectWithInstanceID<Cubemap>(kMemTexture);
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, nullptr));
    WithBias(cube);
    Texture3D* volume = NewObjectWithInstanceID<Texture3D>(kMemTexture);
    ASSERT_TRUE(volume->InitTexture(16, 16, 16, kTexFormatRGBA32, true));
    WithBias(volume);
    ASSERT_TRUE(mipped->HasMipMaps() && cube->HasMipMaps() && volume->HasMipMaps() && !single->HasMipMaps());
    const Texture* textures[4] = {mipped, single, cube, volume};
    Texture::SetGlobalAnisoLimits(2, 9);

    std::vector<std::string> slots;
    std::vector<RenderingSeen> seen;
    SlotAction() = [&](int slot, int argument) {
        slots.push_back(std::to_string(slot) + (slot == 42 || slot == 13 ? "@" + std::to_string(argument) : "") +
                        (device.GetSRGBWrite() ? " sRGB" : ""));
        if (slot != 12)
            return;
        RenderingSeen s{};
        s.perspective02 = perspective->GetProjectionMatrix().Get(0, 2);
        s.perspective12 = perspective->GetProjectionMatrix().Get(1, 2);
        s.orthographic03 = orthographic->GetProjectionMatrix().Get(0, 3);
        s.orthographic13 = orthographic->GetProjectionMatrix().Get(1, 3);
        for (int t = 0; t < 4; ++t)
            s.biases[t] = textures[t]->GetSettings().m_MipBias;
        Texture::GetGlobalAnisoLimits(s.minAniso, s.maxAniso);
        seen.push_back(s);
    };
    AnswerCaptures([](int k, uint8_t* pixels, int width, int height) {
        for (int p = 0; p < width * height; ++p)
            pixels[p * 4] = static_cast<uint8_t>(k), pixels[p * 4 + 1] = pixels[p * 4 + 2] = 0, pixels[p * 4 + 3] = 255;
    });
    device.SetSRGBWrite(true);
    device.ClearCalls();

    const std::string path = File("super.png");
    RequestScreenshot(path, 2);
    CaptureScreenshotNow();
    EXPECT_FALSE(IsScreenshotPending());

    // Four renderings, (i, j) = (0, 0), (0, 1), (1, 0), (1, 1); sRGB writes off only for the GUI.
    std::vector<std::string> expectedSlots;
    for (int k = 0; k < 4; ++k)
        expectedSlots.insert(expectedSlots.end(), {"15 sRGB", "16 sRGB", "12 sRGB", "42@0", "13@0 sRGB"});
    EXPECT_EQ(slots, expectedSlots);
    ASSERT_EQ(seen.size(), 4u);
    // Offsets of a 480 x 640 viewport: dx = (j / 2 - 0.5) / 240, dy = (i / 2 - 0.5) / 320.
    const float shifts[4][2] = {{-0.5f / 240.0f, -0.5f / 320.0f}, {0.0f, -0.5f / 320.0f}, {-0.5f / 240.0f, 0.0f}, {0.0f, 0.0f}};
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR(seen[k].perspective02 - perspectiveBase.Get(0, 2), shifts[k][0], 1e-7f);
        EXPECT_NEAR(seen[k].perspective12 - perspectiveBase.Get(1, 2), shifts[k][1], 1e-7f);
        EXPECT_NEAR(seen[k].orthographic03 - orthographicBase.Get(0, 3), -shifts[k][0], 1e-7f);
        EXPECT_NEAR(seen[k].orthographic13 - orthographicBase.Get(1, 3), -shifts[k][1], 1e-7f);
        // Lowered by 1 + log2(2) only for the 2D texture with mipmaps.
        EXPECT_FLOAT_EQ(seen[k].biases[0], -1.5f);
        EXPECT_FLOAT_EQ(seen[k].biases[1], 0.5f);
        EXPECT_FLOAT_EQ(seen[k].biases[2], 0.5f);
        EXPECT_FLOAT_EQ(seen[k].biases[3], 0.5f);
        EXPECT_EQ(seen[k].minAniso, 16);
        EXPECT_EQ(seen[k].maxAniso, 16);
    }

    // The device sampled the 2D texture with the lower bias under the raised limits, then as before.
    std::vector<GfxCall> params;
    for (const GfxCall& call : device.CallsOf(kGfxOpSetTextureParams))
        if (call.Int(0) == static_cast<int64_t>(mipped->GetTextureID()))
            params.push_back(call);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_DOUBLE_EQ(params[0].Float(5), -1.5);
    EXPECT_EQ(params[0].Int(4), 16);
    EXPECT_DOUBLE_EQ(params[1].Float(5), 0.5);
    EXPECT_EQ(params[1].Int(4), 2);

    const std::vector<GfxCall> reads = device.CallsOf(kGfxOpCaptureScreenshot);
    ASSERT_EQ(reads.size(), 4u);
    for (const GfxCall& read : reads)
    {
        EXPECT_EQ(read.Int(0), 0);
        EXPECT_EQ(read.Int(1), 0);
        EXPECT_EQ(read.Int(2), 480);
        EXPECT_EQ(read.Int(3), 640);
    }

    for (int t = 0; t < 4; ++t)
        EXPECT_FLOAT_EQ(textures[t]->GetSettings().m_MipBias, 0.5f) << t;
    int minAniso = 0, maxAniso = 0;
    Texture::GetGlobalAnisoLimits(minAniso, maxAniso);
    EXPECT_EQ(minAniso, 2);
    EXPECT_EQ(maxAniso, 9);
    EXPECT_TRUE(perspective->IsProjectionImplicit());
    EXPECT_TRUE(orthographic->IsProjectionImplicit());
    EXPECT_EQ(perspective->GetNormalizedViewportRect().width, perspectiveViewport.width);
    EXPECT_TRUE(device.GetSRGBWrite());

    WaitForScreenshotWriter();
    int width = 0, height = 0;
    const std::vector<uint8_t> png = ReadPNG(path, width, height);
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 1280);
    EXPECT_TRUE(LoggedErrors().empty());
}

// Work pixel (r, c) of rendering (i, j) lands on picture pixel (2 r + i, 2 c + j), rows counted from
// the bottom as the device reads them. Red is 10 (2 r + c) + 2 i + j. The rendering without shift
// is (1, 1): the odd rows and odd columns of the picture; the file starts at the top row, so there
// they are its even rows.
TEST_F(ScreenshotTest, RenderingsAreInterleavedIntoThePicture)
{
    UseCamera(2, 2);
    MakeSceneCamera("Main Camera");
    AnswerCaptures([](int k, uint8_t* pixels, int width, int height) {
        ASSERT_EQ(width, 2);
        ASSERT_EQ(height, 2);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
            {
                uint8_t* p = pixels + (r * 2 + c) * 4;
                p[0] = static_cast<uint8_t>(10 * (2 * r + c) + k);
                p[1] = 0;
                p[2] = 0;
                p[3] = 255;
            }
    });
    const std::string path = File("interleaved.png");
    RequestScreenshot(path, 2);
    CaptureScreenshotNow();
    WaitForScreenshotWriter();
    int width = 0, height = 0;
    const std::vector<uint8_t> png = ReadPNG(path, width, height);
    ASSERT_EQ(width, 4);
    ASSERT_EQ(height, 4);

    const int imageRows[4][4] = {{0, 1, 10, 11}, {2, 3, 12, 13}, {20, 21, 30, 31}, {22, 23, 32, 33}};
    const int fileRows[4][4] = {{22, 23, 32, 33}, {20, 21, 30, 31}, {2, 3, 12, 13}, {0, 1, 10, 11}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
            EXPECT_EQ(png[static_cast<size_t>((row * 4 + column) * 3)], fileRows[row][column]);
            EXPECT_EQ(png[static_cast<size_t>(((3 - row) * 4 + column) * 3)], imageRows[row][column]);
            EXPECT_EQ(png[static_cast<size_t>((row * 4 + column) * 3 + 1)], 0);
        }
}

// A script between the renderings destroys a camera and a texture: the rest of the capture and
// the restore skip them, and the picture is still written.
TEST_F(ScreenshotTest, CamerasAndTexturesDestroyedBetweenRenderingsAreSkipped)
{
    Camera* kept = MakeSceneCamera("Kept");
    Camera* doomed = MakeSceneCamera("Doomed");
    Texture2D* texture = MakeTexture2D(true);
    const int32_t doomedID = doomed->GetInstanceID();
    int calls = 0;
    SlotAction() = [&](int slot, int) {
        if (slot == 15 && ++calls == 2)
        {
            DestroyObjectLowLevel(&doomed->GetGameObject());
            DestroyObjectLowLevel(doomed);
            DestroyObjectLowLevel(texture);
        }
    };
    AnswerCaptures([](int, uint8_t* pixels, int width, int height) { std::fill(pixels, pixels + width * height * 4, uint8_t(90)); });
    const std::string path = File("destroyed.png");
    RequestScreenshot(path, 2);
    CaptureScreenshotNow();
    EXPECT_EQ(captures, 4);
    EXPECT_EQ(Object::IDToPointer(doomedID), nullptr);
    EXPECT_TRUE(kept->IsProjectionImplicit());
    WaitForScreenshotWriter();
    int width = 0, height = 0;
    EXPECT_FALSE(ReadPNG(path, width, height).empty());
    EXPECT_EQ(width, 960);
    EXPECT_TRUE(LoggedErrors().empty());
}

// A read that fails, at either size, and a picture too large to make: the message, no file, and
// the request gone.
TEST_F(ScreenshotTest, FailedCapturesAreReportedAndLeaveNothing)
{
    MakeSceneCamera("Main Camera");
    const struct
    {
        int superSize;
        int screenWidth, screenHeight;
        int failingRead;  // -1: every read succeeds
        int reads;
    } cases[] = {{1, 480, 640, 0, 1}, {2, 480, 640, 0, 1}, {2, 480, 640, 2, 3}, {2, 16384, 16384, -1, 0}, {8, 4096, 4096, -1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.superSize) + " " + std::to_string(c.screenWidth) + " " + std::to_string(c.failingRead));
        UseCamera(static_cast<float>(c.screenWidth), static_cast<float>(c.screenHeight));
        int reads = 0;
        device.captureScreenshot = [&](int, int, int, int, uint8_t*) { return reads++ != c.failingRead; };
        LoggedLines().clear();
        const std::string path = File("failed.png");
        RequestScreenshot(path, c.superSize);
        CaptureScreenshotNow();
        WaitForScreenshotWriter();
        EXPECT_EQ(reads, c.reads);
        EXPECT_FALSE(IsScreenshotPending());
        EXPECT_FALSE(FileExists(path));
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Failed to capture screen shot"});
    }
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenIsReported)
{
    AnswerCaptures([](int, uint8_t* pixels, int width, int height) { std::fill(pixels, pixels + width * height * 4, uint8_t(7)); });
    RequestScreenshot(folder + "/missing/folder/shot.png", 1);
    CaptureScreenshotNow();
    WaitForScreenshotWriter();
    EXPECT_FALSE(IsScreenshotPending());
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Failed to store screen shot"});
}

// The first file is a pipe nobody reads until the second capture has read its frame: that capture
// returns only once the first file is stored.
TEST_F(ScreenshotTest, ASecondCaptureWaitsUntilTheFirstFileIsWritten)
{
    const std::string pipe = File("blocked.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> secondRead{false};
    AnswerCaptures([&](int k, uint8_t* pixels, int width, int height) {
        std::fill(pixels, pixels + width * height * 4, uint8_t(k * 100));
        if (k == 1)
            secondRead = true;
    });
    std::vector<uint8_t> drained;
    std::thread reader([&] {
        // A condition, not a time: the second capture has read its frame.
        while (!secondRead.load())
            std::this_thread::yield();
        const int fd = ::open(pipe.c_str(), O_RDONLY);
        uint8_t buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof(buffer))) > 0;)
            drained.insert(drained.end(), buffer, buffer + n);
        if (fd >= 0)
            ::close(fd);
    });

    const int storedBefore = CountStoredScreenshots();
    RequestScreenshot(pipe, 1);
    CaptureScreenshotNow();  // the writer now waits for a reader of the pipe
    const std::string second = File("second.png");
    RequestScreenshot(second, 1);
    CaptureScreenshotNow();
    EXPECT_EQ(CountStoredScreenshots() - storedBefore, 1) << "the first file was stored before the second capture returned";
    WaitForScreenshotWriter();
    reader.join();
    EXPECT_EQ(CountStoredScreenshots() - storedBefore, 2);
    ASSERT_GE(drained.size(), 8u);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, drained.begin()));
    int width = 0, height = 0;
    EXPECT_FALSE(ReadPNG(second, width, height).empty());
    EXPECT_TRUE(LoggedErrors().empty());
}
