// Camera capture: presets, frame-rate ranges, rotation, permission, the device list, and camera
// buffers converted to BGRA.
#include <gtest/gtest.h>

#include <linux/videodev2.h>
#include <sys/mman.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Capture/PlatformCapture.h"
#include "Platform/Capture/V4L2Stream.h"
#include "Platform/Media/MediaCodecs.h"

namespace
{
// Checks camera capture at three levels: the functions that pick sizes and rates or convert
// pixels, whole sessions fed by synthetic or queued frames, and V4L2 streaming from a device held
// in memory. A session is made by PalvoInitCameraCapture and started, and
// PalvoCaptureDisplayLinkTick then brings its frames to the main thread, so frame numbers and
// pixels are read after a tick. Mode, permission and orientation source are global and are put
// back after each test. The V4L2 tests also swap the system calls for fakes that share one device,
// whose mutex guards it between the test and the capture thread.
class CaptureTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The permission test ends in a state where no session can be made, so the tests after it
        // depend on this cleanup.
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
    // 496 lies 144 from both 352 and 640, and the smaller wins. 5000 is past the largest preset
    // and takes the last one, or the one before it when index 3 may not be used.
    const Case cases[] = {{496, false, 0}, {1000, false, 2}, {5000, false, 3}, {5000, true, 2}, {0, false, 0}, {640, false, 1}};
    for (const Case& c : cases)
    {
        std::string failure;
        // Without captures the lambda converts to a plain function pointer, so its state travels
        // through the context argument.
        auto canUse = [](int index, void* context) { return !(*static_cast<bool*>(context) && index == 3); };
        // The context is a non-const pointer, so it needs a copy of the const case's flag.
        bool without = c.without1920;
        EXPECT_EQ(c.preset, PalvoPickCapturePreset(c.width, canUse, &without, failure)) << c.width;
        EXPECT_EQ("", failure);
    }
    EXPECT_EQ(352, kPalvoCapturePresets[0].width);
    EXPECT_EQ(288, kPalvoCapturePresets[0].height);
    EXPECT_EQ(720, kPalvoCapturePresets[2].height);
    EXPECT_EQ(1080, kPalvoCapturePresets[3].height);
    std::string failure;
    // With every preset refused the result is -1 and the failure text is set; a successful pick
    // leaves the text empty.
    EXPECT_EQ(-1, PalvoPickCapturePreset(640, [](int, void*) { return false; }, nullptr, failure));
    EXPECT_EQ("Cannot pick capture preset", failure);
}

TEST_F(CaptureTest, FrameRateRangeIsTheNearestTheFirstOnATie)
{
    const PalvoFrameRateRange ranges[2] = {{2, 30}, {2, 60}};
    std::string failure;
    // 60 is reached only by the second range. 24 lies inside both and 1 lies just below both, so
    // those two go to the first.
    EXPECT_EQ(1, PalvoPickFrameRateRange(60, ranges, 2, failure));
    EXPECT_EQ(0, PalvoPickFrameRateRange(24, ranges, 2, failure));
    EXPECT_EQ(0, PalvoPickFrameRateRange(1, ranges, 2, failure));
    EXPECT_EQ("", failure);
    // A count of 0 fails even though the pointer is valid.
    EXPECT_EQ(-1, PalvoPickFrameRateRange(30, ranges, 0, failure));
    EXPECT_EQ("Cannot pick frame rate range", failure);
}

// Changed while the sessions exist, so the rotation has to be worked out from the current
// orientation at each call and not kept from when the session was made.
int s_Orientation = 1;
int TestOrientation() { return s_Orientation; }

TEST_F(CaptureTest, RotationFollowsTheOrientationAndTheCameraSide)
{
    // The order in this string sets the device indices used below: 0 is the back camera, 1 the
    // front.
    ASSERT_TRUE(PalvoCaptureSelectMode("synthetic,synthetic-front"));
    PalvoCaptureSetOrientationSource(&TestOrientation);
    void* back = PalvoInitCameraCapture(0, 640, 480, 30, nullptr);
    void* front = PalvoInitCameraCapture(1, 640, 480, 30, nullptr);
    ASSERT_NE(nullptr, back);
    ASSERT_NE(nullptr, front);
    // One row per orientation from 1 to 4, with the back camera first and the front second. The
    // two sides agree in the first two rows and are 180 degrees apart in the others.
    const int want[4][2] = {{90, 90}, {270, 270}, {0, 180}, {180, 0}};
    for (int o = 1; o <= 4; ++o)
    {
        s_Orientation = o;
        EXPECT_EQ(want[o - 1][0], PalvoCameraCaptureVideoRotationDeg(back)) << "orientation " << o;
        EXPECT_EQ(want[o - 1][1], PalvoCameraCaptureVideoRotationDeg(front)) << "orientation " << o;
    }
    // Starting from -1 shows that the call writes zeros and does not leave the arguments alone.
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
    // The front camera is named first here, and the device list must keep that order.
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

    // Kinds 1 and 2 start out as 1 and kind 3 as 2. The calls below change what kind 1 reports.
    EXPECT_EQ(1, PalvoGetAVCapturePermission(1));
    EXPECT_EQ(1, PalvoGetAVCapturePermission(2));
    EXPECT_EQ(2, PalvoGetAVCapturePermission(3));
    PalvoCaptureSetPermission(0);
    EXPECT_EQ(0, PalvoGetAVCapturePermission(1));
    // With permission 0 a session can still be made; only with 2 does the call return null.
    void* undecided = PalvoInitCameraCapture(0, 640, 480, 30, nullptr);
    EXPECT_NE(nullptr, undecided);
    PalvoStopCameraCapture(undecided);
    PalvoCaptureSetPermission(2);
    EXPECT_EQ(2, PalvoGetAVCapturePermission(1));
    EXPECT_EQ(nullptr, PalvoInitCameraCapture(0, 640, 480, 30, nullptr));
}

// One call of the frame handler: the context pointer given when the session was made, and whether
// the call came on the test's own thread.
struct Delivery
{
    void* context;
    bool onMainThread;
};
std::vector<Delivery> s_Deliveries;
std::thread::id s_MainThread;

void RecordDelivery(void*, void* context)
{
    s_Deliveries.push_back({context, std::this_thread::get_id() == s_MainThread});
}

// The first blue, green, red, alpha bytes of the capture's latest frame.
std::vector<uint8_t> FirstPixel(void* controller, int width, int height)
{
    // The read fills the whole picture, so the buffer must hold all of it although four bytes are
    // kept: 64x48 takes 12288 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    PalvoCameraCaptureReadToMemory(controller, pixels.data(), width, height);
    return std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4);
}

TEST_F(CaptureTest, FramesMadeOnCaptureThreadsReachTheMainThreadInOrder)
{
    // Set before the handler is installed, because each delivery is compared with it.
    s_MainThread = std::this_thread::get_id();
    s_Deliveries.clear();
    PalvoCaptureSetFrameHandler(&RecordDelivery);
    ASSERT_TRUE(PalvoCaptureSelectMode("synthetic,synthetic-front"));
    // Only the addresses matter: they tell the two sessions apart in the deliveries.
    int backTag = 0, frontTag = 0;
    void* back = PalvoInitCameraCapture(0, 64, 48, 60, &backTag);
    void* front = PalvoInitCameraCapture(1, 32, 16, 30, &frontTag);
    PalvoStartCameraCapture(back);
    PalvoStartCameraCapture(front);
    // 60 fps: every tick; 30 fps: ticks 1, 3, 5 ...
    for (int tick = 1; tick <= 40; ++tick)
        PalvoCaptureDisplayLinkTick();
    EXPECT_EQ(40, PalvoCameraCaptureFrameNumber(back));
    EXPECT_EQ(20, PalvoCameraCaptureFrameNumber(front));
    // Frame 40: R = 1600 mod 256 = 64; frame 20: R = 800 mod 256 = 32.
    EXPECT_EQ((std::vector<uint8_t>{191, 0, 64, 255}), FirstPixel(back, 64, 48));
    EXPECT_EQ((std::vector<uint8_t>{223, 0, 32, 255}), FirstPixel(front, 32, 16));
    // 40 frames from the back camera and 20 from the front, with none lost or delivered twice.
    ASSERT_EQ(60u, s_Deliveries.size());
    for (const Delivery& d : s_Deliveries)
        EXPECT_TRUE(d.onMainThread);
    // Both sessions have a frame on the first tick, and the back camera, made and started first,
    // is delivered first.
    EXPECT_EQ(&backTag, s_Deliveries[0].context);
    EXPECT_EQ(&frontTag, s_Deliveries[1].context);

    // A paused session ends its thread; started again, a new one goes on from the next frame.
    PalvoPauseCameraCapture(front);
    // The paused front session must stay at 20 through this tick.
    PalvoCaptureDisplayLinkTick();
    EXPECT_EQ(20, PalvoCameraCaptureFrameNumber(front));
    PalvoStartCameraCapture(front);
    PalvoCaptureDisplayLinkTick();
    EXPECT_EQ(21, PalvoCameraCaptureFrameNumber(front));
    // Red is 72 and not 40, so the restarted session made frame 21 and did not begin again at
    // frame 1.
    EXPECT_EQ((std::vector<uint8_t>{(255 - 72), 0, 72, 255}), FirstPixel(front, 32, 16));  // R = 840 mod 256
    PalvoStopCameraCapture(front);
    PalvoStopCameraCapture(back);
    PalvoCaptureSetFrameHandler(nullptr);
}

TEST_F(CaptureTest, DeviceBuffersAreConvertedAndReadBottomRowFirst)
{
    void* capture = PalvoInitCameraCapture(0, 4, 2, 30, nullptr);
    ASSERT_NE(nullptr, capture);
    const uint8_t bgra[32] = {
        // top row: blue, green, red, white
        255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255,
        // bottom row: black, grey, yellow, half-transparent cyan
        0, 0, 0, 255, 128, 128, 128, 255, 0, 255, 255, 255, 255, 255, 0, 128};
    EXPECT_FALSE(PalvoCameraCaptureQueueBuffer(capture, kPalvoCaptureBGRA, bgra, sizeof(bgra), 4, 2, 16));  // not started
    PalvoStartCameraCapture(capture);
    // Each refused call from here on has a single thing wrong. This one is consistent in itself,
    // as 8 bytes times 4 rows is 32, but it is not the session's 4x2.
    EXPECT_FALSE(PalvoCameraCaptureQueueBuffer(capture, kPalvoCaptureBGRA, bgra, sizeof(bgra), 2, 4, 8));   // another size
    // Four BGRA pixels need 16 bytes a row.
    EXPECT_FALSE(PalvoCameraCaptureQueueBuffer(capture, kPalvoCaptureBGRA, bgra, sizeof(bgra), 4, 2, 12));  // short rows
    // Two rows of 16 bytes need 32, one more than is given.
    EXPECT_FALSE(PalvoCameraCaptureQueueBuffer(capture, kPalvoCaptureBGRA, bgra, 31, 4, 2, 16));            // short buffer
    EXPECT_FALSE(PalvoCameraCaptureQueueBuffer(capture, 7, bgra, sizeof(bgra), 4, 2, 16));
    // Queueing only hands the buffer over; the frame counts once a tick has delivered it.
    ASSERT_TRUE(PalvoCameraCaptureQueueBuffer(capture, kPalvoCaptureBGRA, bgra, sizeof(bgra), 4, 2, 16));
    PalvoCaptureDisplayLinkTick();
    EXPECT_EQ(1, PalvoCameraCaptureFrameNumber(capture));
    uint8_t out[32] = {};
    PalvoCameraCaptureReadToMemory(capture, out, 4, 2);
    // The two rows change places while the bytes within each row stay the same, including the
    // alpha of 128.
    const uint8_t want[32] = {0, 0, 0, 255, 128, 128, 128, 255, 0, 255, 255, 255, 255, 255, 0, 128,
                              255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(std::vector<uint8_t>(want, want + 32), std::vector<uint8_t>(out, out + 32));
    // Fed by buffers, the session makes no synthetic frames of its own.
    PalvoCaptureDisplayLinkTick();
    PalvoCaptureDisplayLinkTick();
    EXPECT_EQ(1, PalvoCameraCaptureFrameNumber(capture));

    // YUYV rows with padding (stride 12): top row limited-range red, bottom row white.
    const uint8_t yuyv[24] = {81, 90, 81, 240, 81, 90, 81, 240, 9, 9, 9, 9, 235, 128, 235, 128, 235, 128, 235, 128, 9, 9, 9, 9};
    ASSERT_TRUE(PalvoCameraCaptureQueueBuffer(capture, kPalvoCaptureYUYV, yuyv, sizeof(yuyv), 4, 2, 12));
    PalvoCaptureDisplayLinkTick();
    EXPECT_EQ(2, PalvoCameraCaptureFrameNumber(capture));
    PalvoCameraCaptureReadToMemory(capture, out, 4, 2);
    // The bottom row is read first, so bytes 0 to 15 are white and the rest red, where only the
    // red and alpha bytes are 255. The margin of 2 leaves room for rounding in the colour
    // conversion.
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(i < 16 ? 255 : (i % 4 == 2 || i % 4 == 3 ? 255 : 0), out[i], 2) << "byte " << i;
    // A damaged MJPEG buffer is dropped: the frame before stays.
    const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01};
    // Queueing succeeds because the damage is found only on decoding; the frame number that stays
    // at 2 shows the drop. A compressed buffer has no row length, hence the 0.
    ASSERT_TRUE(PalvoCameraCaptureQueueBuffer(capture, kPalvoCaptureMJPEG, junk, sizeof(junk), 4, 2, 0));
    PalvoCaptureDisplayLinkTick();
    EXPECT_EQ(2, PalvoCameraCaptureFrameNumber(capture));
    PalvoStopCameraCapture(capture);
}

// A V4L2 device in memory: YUYV 320x240 and 640x480, MJPEG 1280x720, 30 or 15 frames a second,
// four mmap buffers; `frames` buffers of `frame` bytes come once streaming; one call can fail.
struct FakeDevice
{
    // Taken by every fake call, since the capture thread can be inside one while the test changes
    // the device.
    std::mutex mutex;
    std::condition_variable ready;
    // Opens minus closes; like the count of mappings below, it must be back at 0 once a stream is
    // closed or has failed to open.
    int openFds = 0;
    int mapped = 0;
    // The request that fails with EIO; 0 matches none of those handled below.
    unsigned long failRequest = 0;
    bool failMap = false;
    bool streaming = false;
    v4l2_fract interval{};
    // Each buffer holds 1280 * 720 * 2 = 1843200 bytes, enough for any size the device lists. The
    // vectors must not be resized while mapped, because FakeMmap hands out pointers into them.
    std::vector<std::vector<uint8_t>> storage = std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(1280 * 720 * 2));
    // Indices of the buffers the device may fill, oldest first. An index leaves on DQBUF and
    // returns only when the caller queues it again.
    std::deque<uint32_t> queued;
    // Copied into a buffer for each delivery, so it must not be larger than one of them.
    std::vector<uint8_t> frame;
    // Frames still to be delivered: DQBUF counts it down, and FakePoll waits for it to rise above
    // 0.
    int frames = 0;
};
// The fakes are plain functions without a context argument, so they find the device through this
// pointer.
FakeDevice* s_Device;

int FakeOpen(const char*, int)
{
    std::lock_guard<std::mutex> lock(s_Device->mutex);
    ++s_Device->openFds;
    // Any valid descriptor number will do, as the other fakes ignore it.
    return 42;
}
int FakeClose(int)
{
    std::lock_guard<std::mutex> lock(s_Device->mutex);
    --s_Device->openFds;
    return 0;
}
int FakeIoctl(int, unsigned long request, void* argument)
{
    FakeDevice& d = *s_Device;
    std::lock_guard<std::mutex> lock(d.mutex);
    // Tested before the switch, so a failing request leaves the device unchanged.
    if (request == d.failRequest)
    {
        errno = EIO;
        return -1;
    }
    // Set in advance for the plain -1 returns below. EINVAL is how V4L2 marks the end of an
    // enumeration, as well as a request it does not know.
    errno = EINVAL;
    switch (request)
    {
        case VIDIOC_ENUM_FRAMESIZES:
        {
            auto* size = static_cast<v4l2_frmsizeenum*>(argument);
            const uint32_t yuyv[2][2] = {{320, 240}, {640, 480}};
            size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
            // The caller counts the index up until the call fails, so YUYV ends after two sizes
            // and MJPEG after one.
            if (size->pixel_format == V4L2_PIX_FMT_YUYV && size->index < 2)
                size->discrete = {yuyv[size->index][0], yuyv[size->index][1]};
            else if (size->pixel_format == V4L2_PIX_FMT_MJPEG && size->index == 0)
                size->discrete = {1280, 720};
            else
                return -1;
            return 0;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS:
        {
            auto* interval = static_cast<v4l2_frmivalenum*>(argument);
            if (interval->index > 1)
                return -1;
            interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
            // The fraction is seconds per frame, so 1/30 means 30 frames a second. Every format
            // and size gets the same two rates.
            interval->discrete = {1, interval->index == 0 ? 30u : 15u};
            return 0;
        }
        case VIDIOC_S_FMT:
        {
            auto* format = static_cast<v4l2_format*>(argument);
            // YUYV uses two bytes a pixel, so 320 pixels make 640 bytes; compressed MJPEG has no
            // row length.
            format->fmt.pix.bytesperline = format->fmt.pix.pixelformat == V4L2_PIX_FMT_YUYV ? format->fmt.pix.width * 2 : 0;
            return 0;
        }
        case VIDIOC_S_PARM: d.interval = static_cast<v4l2_streamparm*>(argument)->parm.capture.timeperframe; return 0;
        // Grants four buffers whatever number was asked for, matching the size of the storage.
        case VIDIOC_REQBUFS: static_cast<v4l2_requestbuffers*>(argument)->count = 4; return 0;
        case VIDIOC_QUERYBUF:
        {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            buffer->length = static_cast<uint32_t>(d.storage[0].size());
            // The offset is simply the buffer's index. The caller passes it on to mmap, where
            // FakeMmap uses it to pick the storage.
            buffer->m.offset = buffer->index;
            return 0;
        }
        case VIDIOC_QBUF: d.queued.push_back(static_cast<v4l2_buffer*>(argument)->index); return 0;
        case VIDIOC_DQBUF:
        {
            // A frame needs a running stream, a frame left to give and a queued buffer to put it
            // in. Otherwise EAGAIN says there is nothing yet, which is not a device failure.
            if (!d.streaming || d.frames == 0 || d.queued.empty())
            {
                errno = EAGAIN;
                return -1;
            }
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            buffer->index = d.queued.front();
            d.queued.pop_front();
            std::memcpy(d.storage[buffer->index].data(), d.frame.data(), d.frame.size());
            buffer->bytesused = static_cast<uint32_t>(d.frame.size());
            --d.frames;
            return 0;
        }
        case VIDIOC_STREAMON: d.streaming = true; return 0;
        case VIDIOC_STREAMOFF: d.streaming = false; return 0;
        default: return -1;
    }
}
void* FakeMmap(void*, size_t, int, int, int, off_t offset)
{
    std::lock_guard<std::mutex> lock(s_Device->mutex);
    if (s_Device->failMap)
    {
        errno = ENOMEM;
        // mmap reports failure with MAP_FAILED, which is not a null pointer.
        return MAP_FAILED;
    }
    ++s_Device->mapped;
    return s_Device->storage[static_cast<size_t>(offset)].data();
}
int FakeMunmap(void*, size_t)
{
    std::lock_guard<std::mutex> lock(s_Device->mutex);
    --s_Device->mapped;
    return 0;
}
int FakePoll(pollfd* fds, nfds_t, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(s_Device->mutex);
    // Waiting gives up the mutex, so the test can add a frame meanwhile. The condition also covers
    // a frame that is already there and wakeups without one.
    const bool has = s_Device->ready.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return s_Device->frames > 0; });
    fds->revents = has ? POLLIN : 0;
    return has ? 1 : 0;
}
// The entries are matched by position, so their order must follow the fields of PalvoV4L2Ops.
const PalvoV4L2Ops kFakeOps = {&FakeOpen, &FakeClose, &FakeIoctl, &FakeMmap, &FakeMunmap, &FakePoll};

class V4L2Test : public CaptureTest
{
protected:
    void SetUp() override
    {
        // Set before the fakes are installed, because each of them follows this pointer.
        s_Device = &m_Device;
        PalvoV4L2SetOps(&kFakeOps);
    }
    void TearDown() override
    {
        // Capture is reset first, while the fakes and their device are still in place for any call
        // it makes.
        CaptureTest::TearDown();
        PalvoV4L2SetOps(nullptr);
        s_Device = nullptr;
    }
    // GoogleTest builds a new fixture for each test, so every test begins with an unused device.
    FakeDevice m_Device;
};

TEST_F(V4L2Test, TheNearestSizeAndRateOfTheTwoFormats)
{
    struct Case
    {
        int width, height, fps;
        uint32_t format;
        int gotWidth, gotHeight, rate;
    };
    // The nearest rate may lie on either side: 60 gets 30, 10 gets 15 (5 away against 20), and 24
    // gets 30 (6 away against 9). The last size is nearest to the one that only MJPEG offers.
    const Case cases[] = {
        {300, 200, 30, V4L2_PIX_FMT_YUYV, 320, 240, 30},
        {640, 480, 60, V4L2_PIX_FMT_YUYV, 640, 480, 30},
        {640, 480, 10, V4L2_PIX_FMT_YUYV, 640, 480, 15},
        {1280, 700, 24, V4L2_PIX_FMT_MJPEG, 1280, 720, 30},
    };
    for (const Case& c : cases)
    {
        PalvoV4L2Stream stream;
        std::string error;
        ASSERT_TRUE(stream.Open("/dev/video0", c.width, c.height, c.fps, error)) << error;
        EXPECT_EQ(c.format, stream.PixelFormat()) << c.width;
        EXPECT_EQ(c.gotWidth, stream.Width()) << c.width;
        EXPECT_EQ(c.gotHeight, stream.Height()) << c.width;
        EXPECT_EQ(c.rate, stream.Rate()) << c.width;
        EXPECT_EQ(4, m_Device.mapped);
        EXPECT_TRUE(m_Device.streaming);
        // Close has to undo all of Open: stop the stream, unmap the four buffers and close the
        // descriptor.
        stream.Close();
        EXPECT_EQ(0, m_Device.openFds);
        EXPECT_EQ(0, m_Device.mapped);
        EXPECT_FALSE(m_Device.streaming);
    }
}

TEST_F(V4L2Test, EveryFailedCallClosesTheDevice)
{
    struct Case
    {
        unsigned long request;
        bool map;
        const char* error;
    };
    // The cases follow the steps of opening, so later ones fail with more to undo; at STREAMON the
    // buffers are already mapped. A failed size enumeration looks like an empty list and so gets a
    // message of its own. The other endings are the system's texts for EIO and ENOMEM.
    const Case cases[] = {
        {VIDIOC_ENUM_FRAMESIZES, false, "no YUYV or MJPEG frame sizes"},
        {VIDIOC_S_FMT, false, "VIDIOC_S_FMT failed: Input/output error"},
        {VIDIOC_S_PARM, false, "VIDIOC_S_PARM failed: Input/output error"},
        {VIDIOC_REQBUFS, false, "VIDIOC_REQBUFS failed: Input/output error"},
        {VIDIOC_QUERYBUF, false, "VIDIOC_QUERYBUF failed: Input/output error"},
        {VIDIOC_QBUF, false, "VIDIOC_QBUF failed: Input/output error"},
        {VIDIOC_STREAMON, false, "VIDIOC_STREAMON failed: Input/output error"},
        {0, true, "mmap failed: Cannot allocate memory"},
    };
    for (const Case& c : cases)
    {
        // Both switches are set for each case, which also clears the failure of the case before.
        m_Device.failRequest = c.request;
        m_Device.failMap = c.map;
        PalvoV4L2Stream stream;
        std::string error;
        EXPECT_FALSE(stream.Open("/dev/video0", 640, 480, 30, error)) << c.error;
        EXPECT_EQ(c.error, error);
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(0, m_Device.openFds) << c.error;
        EXPECT_EQ(0, m_Device.mapped) << c.error;
    }
}

TEST_F(V4L2Test, DeviceFramesStreamOnTheCaptureThreadIntoBGRA)
{
    // 320x240 limited-range red YUYV (Y 81, U 90, V 240), 640 bytes a row.
    m_Device.frame.resize(320 * 240 * 2);
    // Four bytes hold two pixels, each with its own Y and both sharing U and V.
    for (size_t i = 0; i < m_Device.frame.size(); i += 4)
    {
        const uint8_t pair[4] = {81, 90, 81, 240};
        std::memcpy(&m_Device.frame[i], pair, 4);
    }
    // Lists the device by hand, so the test does not depend on the cameras of the machine.
    PalvoCaptureSetDevices({{"Fake Camera", 0, "/dev/video0"}});
    void* capture = PalvoInitCameraCapture(0, 300, 200, 30, nullptr);
    ASSERT_NE(nullptr, capture);
    PalvoStartCameraCapture(capture);
    // The device gives one frame at a time; frames come when it has them: tick until each is in
    // (the deadline is a hang guard only).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (long want = 1; want <= 3; ++want)
    {
        {
            std::lock_guard<std::mutex> lock(m_Device.mutex);
            // Changed under the mutex because FakePoll reads it on the capture thread; the notify
            // then wakes a poll that is already waiting.
            m_Device.frames = 1;
        }
        m_Device.ready.notify_all();
        // The frame number moves only when a tick delivers, so the loop must keep ticking while
        // the capture thread works.
        while (PalvoCameraCaptureFrameNumber(capture) < want && std::chrono::steady_clock::now() < giveUp)
        {
            PalvoCaptureDisplayLinkTick();
            std::this_thread::yield();
        }
    }
    ASSERT_EQ(3, PalvoCameraCaptureFrameNumber(capture));
    int w = 0, h = 0;
    PalvoCameraCaptureExtents(capture, &w, &h);
    // 300x200 was asked for; the extents are those of the device's nearest size.
    EXPECT_EQ(320, w);
    EXPECT_EQ(240, h);
    std::vector<uint8_t> pixels(320 * 240 * 4);
    PalvoCameraCaptureReadToMemory(capture, pixels.data(), 320, 240);
    const uint8_t want[4] = {0, 0, 255, 255};
    // The first and last pixels stand for the whole picture. It has a single colour, so the row
    // order plays no part.
    for (size_t i : {size_t{0}, pixels.size() - 4})
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(want[k], pixels[i + static_cast<size_t>(k)], 2) << i;
    PalvoStopCameraCapture(capture);
    // Read without the mutex, so stopping must already have ended the capture thread's use of the
    // device.
    EXPECT_EQ(0, m_Device.openFds);
    EXPECT_EQ(0, m_Device.mapped);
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
    // Four pixels need 8 bytes a row, and 6 is too few.
    EXPECT_FALSE(MediaConvertYUYVToBGRA(yuyv, 4, 1, 6, bgra));  // rows shorter than the width
    // A row length of 10000 would fit this width, so it is the width itself that is refused.
    EXPECT_FALSE(MediaConvertYUYVToBGRA(yuyv, 5000, 1, 10000, bgra));
}

TEST(CameraBuffers, DamagedMJPEGIsRefused)
{
    const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01};
    uint8_t bgra[16] = {};
    std::string error;
    // Damaged data must come back as false with an error text.
    EXPECT_FALSE(MediaDecodeMJPEGToBGRA(junk, sizeof(junk), 2, 2, bgra, error));
    EXPECT_FALSE(error.empty());
    // An empty buffer is refused as well.
    EXPECT_FALSE(MediaDecodeMJPEGToBGRA(junk, 0, 2, 2, bgra, error));
}
}  // namespace
