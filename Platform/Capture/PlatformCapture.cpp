/*
 * Runs camera captures whose frames are generated, streamed from a V4L2 device, handed in as
 * buffers or read from recorded pictures, and announces them to one handler as GL textures. A
 * started capture that is not a recording gets its own thread, which turns requests or device
 * buffers into BGRA and appends them to one mutex-guarded queue. PalvoCaptureDisplayLinkTick is
 * the heartbeat: it posts requests, waits for their answers, drains the queue, uploads textures
 * and only then calls the handler. Capture threads carry a controller's address but never read its
 * fields, so the controller and device lists have no lock and belong to the ticking thread.
 * Pausing or stopping joins the thread before dropping its frames.
 */
#include "Platform/Capture/PlatformCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "Platform/Application/PlatformImage.h"
#include "Platform/Capture/RecordedFrames.h"
#include "Platform/Capture/V4L2Stream.h"
#include <linux/videodev2.h>
#include "Platform/GLContext/PlatformGLContext.h"
#include "Platform/Media/MediaCodecs.h"

namespace
{
struct Controller;

// Work for a session's capture thread: make synthetic frame `number`, or convert a device buffer.
struct CaptureRequest
{
    long number;
    int width;
    int height;
    int format;  // -1 synthetic, else a PalvoCaptureBufferFormat
    int stride;
    std::vector<uint8_t> bytes;
};

// A frame made on a capture thread, waiting for the main thread: BGRA, rows top first.
struct CapturedFrame
{
    Controller* owner;
    long session;
    int width;
    int height;
    bool ok;
    std::vector<uint8_t> bgra;
};

// Frames queued to the main thread, and the requests not yet answered (the tick waits for
// them so that runs do not depend on thread timing).
std::mutex s_QueueMutex;
// Signalled after each queued frame. The tick's wait tests s_Outstanding, not whether s_Queue
// holds something.
std::condition_variable s_QueueChanged;
std::deque<CapturedFrame> s_Queue;
// Guarded by s_QueueMutex, like s_Queue. Only requests that go through Post are counted; frames
// read from a device stream are not, so the tick takes whichever of those are ready and does not
// wait for more.
long s_Outstanding;

void MakeFrame(Controller* owner, long session, CaptureRequest& request, bool answered);

// One capture thread per started session.
class CaptureSession
{
public:
    // A device stream, when given, is read on the thread until the session ends.
    CaptureSession(Controller* owner, long id, std::unique_ptr<PalvoV4L2Stream> stream = nullptr)
        : m_Owner(owner), m_Id(id), m_Stream(std::move(stream)), m_Thread([this] { m_Stream != nullptr ? Stream() : Run(); })
    {
    }
    // The flag is set under the mutex so that the thread cannot miss it between testing its wait
    // condition and falling asleep. After the join no further frame of this session can be made.
    // The caller must not hold s_QueueMutex here, because the thread may still need it to queue
    // its last frames.
    ~CaptureSession()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Wake.notify_one();
        m_Thread.join();
    }
    void Post(CaptureRequest request)
    {
        {
            // Counted before the thread can see the request, so the decrement in MakeFrame cannot
            // come ahead of this increment. The two mutexes are taken one after the other, never
            // nested, which leaves no lock order to get wrong.
            std::lock_guard<std::mutex> queueLock(s_QueueMutex);
            ++s_Outstanding;
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(std::move(request));
        }
        m_Wake.notify_one();
    }

private:
    // Serves posted requests one at a time, in posting order. The lock is released before
    // MakeFrame, so Post does not have to wait for a conversion to finish.
    void Run()
    {
        for (;;)
        {
            CaptureRequest request;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return m_Stopping || !m_Requests.empty(); });
                // Requests already posted are answered before the thread ends.
                if (m_Requests.empty())
                    return;
                request = std::move(m_Requests.front());
                m_Requests.pop_front();
            }
            MakeFrame(m_Owner, m_Id, request, true);
        }
    }

    // Given to Next with the session as `context`. The bytes are copied into a request so that
    // device buffers go through the same conversion as posted ones; its number stays 0 because
    // only synthetic frames use it. Passing false to MakeFrame keeps it from lowering a count that
    // Post never raised. Any pixel format other than YUYV is treated as MJPEG.
    static void TakeBuffer(const uint8_t* bytes, size_t size, void* context)
    {
        CaptureSession& s = *static_cast<CaptureSession*>(context);
        CaptureRequest request{0, s.m_Stream->Width(), s.m_Stream->Height(),
                               s.m_Stream->PixelFormat() == V4L2_PIX_FMT_YUYV ? kPalvoCaptureYUYV : kPalvoCaptureMJPEG, s.m_Stream->Stride(),
                               std::vector<uint8_t>(bytes, bytes + size)};
        // A short YUYV buffer is dropped rather than read past its end.
        if (request.format == kPalvoCaptureYUYV && size / static_cast<size_t>(request.stride) < static_cast<size_t>(request.height))
            return;
        MakeFrame(s.m_Owner, s.m_Id, request, false);
    }
    void Stream()
    {
        for (;;)
        {
            {
                // Looked at once between calls to Next, so the join in the destructor lasts until
                // the current call returns.
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (m_Stopping)
                    break;
            }
            std::string error;
            // A negative result ends the loop and the thread finishes by itself. The session
            // object stays until EndSession destroys it, and joining a finished thread returns at
            // once.
            if (m_Stream->Next(20, &TakeBuffer, this, error) < 0)
            {
                std::fprintf(stderr, "Camera: %s; the capture stops\n", error.c_str());
                break;
            }
        }
        m_Stream->Close();
    }

    // Only a label put on frames, compared by address; the thread must not read through it, since
    // the main thread changes the controller without a lock.
    Controller* m_Owner;
    long m_Id;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<CaptureRequest> m_Requests;
    bool m_Stopping = false;
    std::unique_ptr<PalvoV4L2Stream> m_Stream;
    // Must stay the last member: members are built in declaration order, and the thread starts at
    // once and uses the mutex, queue, flag and stream above it.
    std::thread m_Thread;
};

// Ids only count up, and PalvoCaptureReset leaves the counter alone, so an id is not handed out
// again. 0 is the value in a controller that has not had a session yet.
long s_NextSession = 1;

// State of one capture, allocated by PalvoInitCameraCapture and freed by PalvoStopCameraCapture or
// PalvoCaptureReset. Its address is both the handle that callers hold and the owner mark on queued
// frames. A non-empty devicePath selects a device stream, a recording plays without a thread, and
// with neither the generator is used.
struct Controller
{
    int width;
    int height;
    bool frontFacing;
    int interval;  // ticks between frames
    void* context;
    bool started;
    // An absolute s_Tick value, not a countdown, so s_Tick may only be set back once no
    // controllers are left.
    long nextTick;
    long frame;  // frames delivered
    // Texture name, 0 until the first upload; later frames and restarts after a pause reuse it.
    unsigned texture;
    // Recorded frames: the recording, the index the next tick plays, the index and pixels shown
    // (RGBA, rows top first).
    std::shared_ptr<const PalvoRecording> recording;
    // Moves on for skipped frames too, while shownIndex moves only when a picture loads. With
    // frame 0 shown and frame 1 missing, position is 2 and shownIndex is still 0.
    int position;
    int shownIndex;
    std::vector<uint8_t> rgba;
    // Synthetic and device frames: the session's capture thread, its id (frames of an ended
    // session are dropped), whether device buffers feed it instead of the generator, and the
    // latest frame (BGRA, rows top first).
    std::unique_ptr<CaptureSession> session;
    long sessionId;
    bool fedByBuffers;
    // Number of the last synthetic frame asked for. It is raised before use, so the first request
    // is number 1.
    long requested;
    std::vector<uint8_t> bgra;
    std::string devicePath;  // V4L2
    int rate;
};

// Capture thread: the frame's pixels, queued to the main thread.
void MakeFrame(Controller* owner, long session, CaptureRequest& request, bool answered)
{
    // `ok` starts true and only a failed conversion clears it. A failed frame is queued all the
    // same, so that the request count still goes down; the tick then drops it.
    CapturedFrame frame{owner, session, request.width, request.height, true, {}};
    frame.bgra.resize(static_cast<size_t>(request.width) * static_cast<size_t>(request.height) * 4);
    if (request.format < 0)
    {
        // Frame 1 gives red 40 and blue 215; frame 7 gives 280 % 256 = 24 and blue 231. The inner
        // remainder keeps the product small for large numbers and does not alter the result.
        const uint8_t red = static_cast<uint8_t>((40 * (request.number % 256)) % 256);
        for (size_t i = 0; i < frame.bgra.size(); i += 4)
        {
            frame.bgra[i] = static_cast<uint8_t>(255 - red);
            frame.bgra[i + 1] = 0;
            frame.bgra[i + 2] = red;
            frame.bgra[i + 3] = 255;
        }
    }
    else if (request.format == kPalvoCaptureBGRA)
    {
        // Copied row by row because the source stride may be wider than width * 4.
        // PalvoCameraCaptureQueueBuffer has already checked that the bytes cover stride times
        // height.
        const size_t row = static_cast<size_t>(request.width) * 4;
        for (int y = 0; y < request.height; ++y)
            std::memcpy(frame.bgra.data() + static_cast<size_t>(y) * row, request.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(request.stride), row);
    }
    else if (request.format == kPalvoCaptureYUYV)
        frame.ok = MediaConvertYUYVToBGRA(request.bytes.data(), request.width, request.height, request.stride, frame.bgra.data());
    else
    {
        std::string error;
        frame.ok = MediaDecodeMJPEGToBGRA(request.bytes.data(), request.bytes.size(), request.width, request.height, frame.bgra.data(), error);
        if (!frame.ok)
            std::fprintf(stderr, "Camera: MJPEG frame dropped: %s\n", error.c_str());
    }
    {
        // The push and the decrement share one lock, so when the tick sees s_Outstanding at 0, the
        // answers to those requests are already in the queue.
        std::lock_guard<std::mutex> lock(s_QueueMutex);
        // A device does not wait for the main thread: beyond two untaken frames, the oldest goes.
        if (!answered && std::count_if(s_Queue.begin(), s_Queue.end(), [owner](const CapturedFrame& f) { return f.owner == owner; }) >= 2)
            s_Queue.erase(std::find_if(s_Queue.begin(), s_Queue.end(), [owner](const CapturedFrame& f) { return f.owner == owner; }));
        s_Queue.push_back(std::move(frame));
        if (answered)
            --s_Outstanding;
    }
    s_QueueChanged.notify_all();
}

struct DeviceEntry
{
    PalvoCaptureDevice device;
    std::shared_ptr<const PalvoRecording> recording;  // frames:DIR; null for the synthetic camera
};

// An entry's position here is the device number given to PalvoInitCameraCapture. Replacing the
// list does not disturb existing controllers, which keep a copy of the path and a shared hold on
// the recording.
std::vector<DeviceEntry>& Devices()
{
    static std::vector<DeviceEntry> devices{{{"Synthetic Camera", 0, ""}, nullptr}};
    return devices;
}

// Reported as it stands for media code 1; the value 2 makes PalvoInitCameraCapture refuse.
int s_Permission = 1;
// While null, the orientation counts as 1, which PalvoCaptureRotationFor turns into 90 degrees.
int (*s_OrientationSource)() = nullptr;
// Synthetic devices' frame-rate ranges, as a phone's camera formats offer them.
const PalvoFrameRateRange kSyntheticRanges[2] = {{2, 30}, {2, 60}};

void SetSynthetic()
{
    Devices() = {{{"Synthetic Camera", 0, ""}, nullptr}};
}

// Holds the live controllers in the order they were made, which is also the order in which a tick
// delivers their queued frames.
std::vector<Controller*>& Controllers()
{
    static std::vector<Controller*> controllers;
    return controllers;
}

PalvoCameraFrameHandler s_Handler;
long s_Tick;

// Same formula as the generator in MakeFrame; the two must stay in step, because this one stands
// for frame 0 before a real frame has arrived.
uint8_t FrameRed(int frame) { return static_cast<uint8_t>((40 * frame) % 256); }

// GL entry points of the current context, looked up on first use.
typedef unsigned GLuintT;
typedef int GLintT;
// Filled anew for each upload or delete and not kept, so the pointers come from the context that
// is current at that moment.
struct GLFunctions
{
    void (*genTextures)(int, GLuintT*);
    void (*deleteTextures)(int, const GLuintT*);
    void (*bindTexture)(unsigned, GLuintT);
    void (*activeTexture)(unsigned);
    void (*getIntegerv)(unsigned, GLintT*);
    void (*texImage2D)(unsigned, GLintT, GLintT, int, int, GLintT, unsigned, unsigned, const void*);
    void (*texParameteri)(unsigned, unsigned, GLintT);
    void (*pixelStorei)(unsigned, GLintT);
    void (*bindBuffer)(unsigned, GLuintT);
    const unsigned char* (*getString)(unsigned);
};

constexpr unsigned kTexture2D = 0x0DE1, kTextureBinding2D = 0x8069, kActiveTexture = 0x84E0, kTexture0 = 0x84C0, kRGBA = 0x1908,
                   kUnsignedByte = 0x1401, kMinFilter = 0x2801, kMagFilter = 0x2800, kLinear = 0x2601, kWrapS = 0x2802, kWrapT = 0x2803,
                   kClampToEdge = 0x812F, kUnpackAlignment = 0x0CF5, kPixelUnpackBuffer = 0x88EC, kPixelUnpackBufferBinding = 0x88EF, kVersion = 0x1F02;

// Returns false without a current context or when a required entry point is missing. bindBuffer
// and getString are left out of the test because UploadFrame checks them for null itself.
bool LoadGL(GLFunctions& gl)
{
    if (PlatformGetCurrentGLContext() == nullptr)
        return false;
    auto get = [](const char* name) { return PlatformGetGLProcAddress(name); };
    gl.genTextures = reinterpret_cast<decltype(gl.genTextures)>(get("glGenTextures"));
    gl.deleteTextures = reinterpret_cast<decltype(gl.deleteTextures)>(get("glDeleteTextures"));
    gl.bindTexture = reinterpret_cast<decltype(gl.bindTexture)>(get("glBindTexture"));
    gl.activeTexture = reinterpret_cast<decltype(gl.activeTexture)>(get("glActiveTexture"));
    gl.getIntegerv = reinterpret_cast<decltype(gl.getIntegerv)>(get("glGetIntegerv"));
    gl.texImage2D = reinterpret_cast<decltype(gl.texImage2D)>(get("glTexImage2D"));
    gl.texParameteri = reinterpret_cast<decltype(gl.texParameteri)>(get("glTexParameteri"));
    gl.pixelStorei = reinterpret_cast<decltype(gl.pixelStorei)>(get("glPixelStorei"));
    gl.bindBuffer = reinterpret_cast<decltype(gl.bindBuffer)>(get("glBindBuffer"));
    gl.getString = reinterpret_cast<decltype(gl.getString)>(get("glGetString"));
    return gl.genTextures && gl.deleteTextures && gl.bindTexture && gl.activeTexture && gl.getIntegerv && gl.texImage2D && gl.texParameteri &&
           gl.pixelStorei;
}

// Fills the controller's texture with the frame (RGBA, rows bottom first, as textures hold
// them). The engine shadows the GL state it set, so every binding touched here is put back as
// it was.
void UploadFrame(Controller& c, const std::vector<uint8_t>& pixels)
{
    GLFunctions gl{};
    if (c.context == nullptr || !LoadGL(gl))
        return;
    GLintT activeUnit = 0, bound = 0, alignment = 4, unpackBuffer = 0;
    // The active unit is read first and unit 0 selected next, because the 2D texture binding
    // belongs to a unit: asked earlier, GL would report the binding of whatever unit the engine
    // had active.
    gl.getIntegerv(kActiveTexture, &activeUnit);
    gl.activeTexture(kTexture0);
    gl.getIntegerv(kTextureBinding2D, &bound);
    gl.getIntegerv(kUnpackAlignment, &alignment);
    // ES 2.0 has no unpack buffers: asking would leave an error for the engine to find.
    const unsigned char* version = gl.getString != nullptr ? gl.getString(kVersion) : nullptr;
    const bool es2 = version != nullptr && std::strncmp(reinterpret_cast<const char*>(version), "OpenGL ES 2.", 12) == 0;
    if (gl.bindBuffer != nullptr && !es2)
        gl.getIntegerv(kPixelUnpackBufferBinding, &unpackBuffer);
    // With an unpack buffer bound, glTexImage2D would take the pixel pointer as an offset into
    // that buffer, so it is unbound for the upload.
    if (unpackBuffer != 0)
        gl.bindBuffer(kPixelUnpackBuffer, 0);
    if (c.texture == 0)
        gl.genTextures(1, &c.texture);
    gl.bindTexture(kTexture2D, c.texture);
    // RGBA rows are a multiple of 4 bytes long, so alignment 4 reads them without padding at any
    // width.
    gl.pixelStorei(kUnpackAlignment, 4);
    // The whole image is specified again for each frame, which lets a recording change picture
    // size from one frame to the next.
    gl.texImage2D(kTexture2D, 0, static_cast<GLintT>(kRGBA), c.width, c.height, 0, kRGBA, kUnsignedByte, pixels.data());
    // Only level 0 is supplied. GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete, so a linear filter is set.
    gl.texParameteri(kTexture2D, kMinFilter, static_cast<GLintT>(kLinear));
    gl.texParameteri(kTexture2D, kMagFilter, static_cast<GLintT>(kLinear));
    gl.texParameteri(kTexture2D, kWrapS, static_cast<GLintT>(kClampToEdge));
    gl.texParameteri(kTexture2D, kWrapT, static_cast<GLintT>(kClampToEdge));
    gl.pixelStorei(kUnpackAlignment, alignment);
    gl.bindTexture(kTexture2D, static_cast<GLuintT>(bound));
    if (unpackBuffer != 0)
        gl.bindBuffer(kPixelUnpackBuffer, static_cast<GLuintT>(unpackBuffer));
    // Restored last, since the texture binding above had to be put back while unit 0 was still
    // active.
    gl.activeTexture(static_cast<unsigned>(activeUnit));
}

// Clearing the name makes a second call do nothing and lets a later upload generate a new texture.
void DeleteTexture(Controller& c)
{
    GLFunctions gl{};
    if (c.texture != 0 && LoadGL(gl))
        gl.deleteTextures(1, &c.texture);
    c.texture = 0;
}

// Turns a caller's handle into a controller by looking its address up in the list. An unknown,
// stopped or null handle gives null and is never dereferenced, which is why the entry points start
// here.
Controller* Find(void* controller)
{
    std::vector<Controller*>& all = Controllers();
    return std::find(all.begin(), all.end(), controller) != all.end() ? static_cast<Controller*>(controller) : nullptr;
}

// Main thread: a frame from the capture thread becomes the controller's, sampled into its texture.
void SampleFrame(Controller& c, CapturedFrame& frame)
{
    // The pixels are moved, not copied, and fit width times height because a request carries the
    // controller's size and that size does not change while a session runs.
    c.bgra = std::move(frame.bgra);
    // Without a GL context only the BGRA copy is kept; PalvoCameraCaptureReadToMemory still serves
    // it.
    if (c.context == nullptr)
        return;
    std::vector<uint8_t> rgba(c.bgra.size());
    const size_t row = static_cast<size_t>(c.width) * 4;
    for (int y = 0; y < c.height; ++y)
    {
        const uint8_t* from = c.bgra.data() + static_cast<size_t>(y) * row;
        // Flips the rows while the loop below swaps red and blue: at height 480, row 0 lands in
        // row 479.
        uint8_t* to = rgba.data() + static_cast<size_t>(c.height - 1 - y) * row;
        for (size_t x = 0; x < row; x += 4)
        {
            to[x] = from[x + 2];
            to[x + 1] = from[x + 1];
            to[x + 2] = from[x];
            to[x + 3] = from[x + 3];
        }
    }
    UploadFrame(c, rgba);
}

// Ends the controller's capture thread; frames it made and the main thread has not taken are dropped.
void EndSession(Controller& c)
{
    if (c.session == nullptr)
        return;
    // Joins the thread before the queue is cleaned, so nothing of this session can be added
    // afterwards. The lock is taken only after the join, because the thread needs it to finish its
    // last frame and would otherwise deadlock with this one.
    c.session.reset();
    std::lock_guard<std::mutex> lock(s_QueueMutex);
    for (auto it = s_Queue.begin(); it != s_Queue.end();)
        it = it->owner == &c ? s_Queue.erase(it) : it + 1;
}

// The recording's next frame, when there is one to show: false for a tick past the end (the last
// frame stays) and for a frame that is missing or cannot be read, which is said once and skipped.
bool NextRecordedFrame(Controller& c)
{
    const PalvoRecording& recording = *c.recording;
    if (c.position >= recording.FrameCount())
        return false;
    // The index is used up before loading, so an unreadable frame costs one tick and is not tried
    // again.
    const int index = c.position++;
    const std::string path = recording.FramePath(index);
    std::string reason = "no such file";
    PlatformImage image;
    if (!recording.present[static_cast<size_t>(index)] || !PlatformLoadPNG(path, image, &reason))
    {
        std::fprintf(stderr, "Recorded Frames: %s: %s; frame %d is skipped\n", path.c_str(), reason.c_str(), index);
        return false;
    }
    // The controller changes only after the picture has loaded, so a failed frame leaves the
    // previous size, pixels and shownIndex in place.
    c.width = image.width;
    c.height = image.height;
    c.rgba = std::move(image.rgba);
    c.shownIndex = index;
    if (c.context != nullptr)
    {
        std::vector<uint8_t> bottomUp(c.rgba.size());
        const size_t row = static_cast<size_t>(c.width) * 4;
        for (int y = 0; y < c.height; ++y)
            std::memcpy(bottomUp.data() + static_cast<size_t>(c.height - 1 - y) * row, c.rgba.data() + static_cast<size_t>(y) * row, row);
        UploadFrame(c, bottomUp);
    }
    return true;
}

// The size a recording's capture reports before its first frame: the first frame that reads.
void FirstRecordedSize(Controller& c)
{
    // Stays 0 by 0 when no frame of the recording can be read. The picture loaded here gives only
    // its size; its pixels are dropped and playback still begins at index 0.
    c.width = 0;
    c.height = 0;
    for (int index = 0; index < c.recording->FrameCount(); ++index)
    {
        PlatformImage image;
        if (c.recording->present[static_cast<size_t>(index)] && PlatformLoadPNG(c.recording->FramePath(index), image))
        {
            c.width = image.width;
            c.height = image.height;
            return;
        }
    }
}
}

void PalvoCaptureSetDevices(const std::vector<PalvoCaptureDevice>& devices)
{
    Devices().clear();
    for (const PalvoCaptureDevice& device : devices)
        Devices().push_back({device, nullptr});
}

// Parses a comma-separated list into a local vector and replaces the device list only when the
// whole of it was understood, so a failure returns false with `error` set and the old devices
// still in place. "none" counts only as the entire mode; as one item of a list it is an error.
bool PalvoCaptureSelectMode(const char* mode, std::string& error)
{
    static const char kFrames[] = "frames:";
    if (mode == nullptr)
        mode = "";
    if (std::strcmp(mode, "none") == 0)
    {
        Devices().clear();
        return true;
    }
    // A list of sources, their devices in the order named.
    std::vector<DeviceEntry> devices;
    const std::string all = mode;
    size_t start = 0;
    do
    {
        // For "synthetic,v4l2" the comma is at 9, so the first item is characters 0 to 8 and the
        // next search starts at 10. The last item finds no comma, which sets start to npos and
        // ends the loop.
        const size_t comma = all.find(',', start);
        const std::string item = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? std::string::npos : comma + 1;
        if (item == "synthetic")
            devices.push_back({{"Synthetic Camera", 0, ""}, nullptr});
        else if (item == "synthetic-front")
            devices.push_back({{"Synthetic Front Camera", 1, ""}, nullptr});
        else if (item == "v4l2")
        {
            for (const PalvoCaptureDevice& d : PalvoListV4L2Devices())
                devices.push_back({d, nullptr});
        }
        else if (item.compare(0, sizeof(kFrames) - 1, kFrames) == 0 && item.size() > sizeof(kFrames) - 1)
        {
            auto recording = std::make_shared<PalvoRecording>();
            std::string reason;
            if (!PalvoOpenRecording(item.c_str() + sizeof(kFrames) - 1, *recording, reason))
            {
                error = item + ": " + reason;
                return false;
            }
            devices.push_back({{"Recorded Frames", 0, ""}, std::move(recording)});
        }
        else
        {
            error = "'" + item + "' is no camera: synthetic, synthetic-front, v4l2, none or frames:DIR";
            return false;
        }
    } while (start != std::string::npos);
    Devices() = std::move(devices);
    return true;
}

void PalvoCaptureSetPermission(int permission)
{
    s_Permission = permission;
}

// Only code 1 follows the configured permission. Code 2 gives 1 and any other code gives 2, the
// value that PalvoInitCameraCapture takes as a refusal.
int PalvoGetAVCapturePermission(int mediaCode)
{
    if (mediaCode == 1)
        return s_Permission;
    // Audio has no authorisation query here: authorised.
    return mediaCode == 2 ? 1 : 2;
}

void PalvoCaptureSetOrientationSource(int (*source)())
{
    s_OrientationSource = source;
}

const PalvoCapturePreset kPalvoCapturePresets[4] = {{352, 288}, {640, 480}, {1280, 720}, {1920, 1080}};

// Picks the preset whose width is nearest to `width` among those `canUse` accepts; a null `canUse`
// accepts all four. Heights play no part. Returns -1 and sets `failure` when none is accepted.
int PalvoPickCapturePreset(int width, bool (*canUse)(int index, void* context), void* context, std::string& failure)
{
    int best = -1;
    // A far-off start value lets the first usable preset win. The comparison is strict, so a tie
    // keeps the earlier one: width 496 is 144 away from both 352 and 640 and picks index 0.
    long bestWidth = -10000;
    for (int i = 0; i < 4; ++i)
    {
        const long distance = std::labs(static_cast<long>(width) - kPalvoCapturePresets[i].width);
        if (distance < std::labs(static_cast<long>(width) - bestWidth) && (canUse == nullptr || canUse(i, context)))
        {
            best = i;
            bestWidth = kPalvoCapturePresets[i].width;
        }
    }
    if (best < 0)
        failure = "Cannot pick capture preset";
    return best;
}

// Returns the index of the range that needs the smallest change to hold `fps`, or -1 with
// `failure` set for a null or empty list.
int PalvoPickFrameRateRange(float fps, const PalvoFrameRateRange* ranges, int count, std::string& failure)
{
    if (ranges == nullptr || count <= 0)
    {
        failure = "Cannot pick frame rate range";
        return -1;
    }
    int best = 0;
    float bestDistance = -1.0f;
    for (int i = 0; i < count; ++i)
    {
        // The distance is 0 inside a range. With the synthetic ranges, 60 is 30 away from the
        // first and 0 from the second, giving index 1; 30 fits both, and the strict comparison
        // keeps index 0.
        const float clamped = std::min(std::max(fps, ranges[i].minimumRate), ranges[i].maximumRate);
        const float distance = std::fabs(fps - clamped);
        if (bestDistance < 0.0f || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Front and back cameras differ only for orientations 3 and 4, where 0 and 180 change places. Any
// value outside 2 to 4 gives 90.
int PalvoCaptureRotationFor(int orientation, bool frontFacing)
{
    switch (orientation)
    {
        case 2: return 270;
        case 3: return frontFacing ? 180 : 0;
        case 4: return frontFacing ? 0 : 180;
        default: return 90;
    }
}

bool PalvoCaptureSelectMode(const char* mode)
{
    std::string error;
    return PalvoCaptureSelectMode(mode, error);
}

// The name pointer refers into the device list, so the callback must not replace that list while
// the loop is running.
void PalvoEnumerateVideoDevices(void* listContext, PalvoVideoDeviceCallback callback)
{
    if (callback == nullptr)
        return;
    for (const DeviceEntry& entry : Devices())
        callback(listContext, entry.device.name.c_str(), entry.device.frontFacing);
}

void PalvoCaptureSetFrameHandler(PalvoCameraFrameHandler handler) { s_Handler = handler; }

// Returns a handle to a capture that is not yet started, or null for a device number out of range
// or a refused permission. A width or height that is not positive becomes 640 or 480.
void* PalvoInitCameraCapture(int device, int width, int height, int fps, void* context)
{
    if (device < 0 || device >= static_cast<int>(Devices().size()))
        return nullptr;
    if (PalvoGetAVCapturePermission(1) == 2)
        return nullptr;
    // The braces zero the fields, so `started`, the counters, the texture and the session id begin
    // at 0.
    Controller* c = new Controller{};
    c->width = width > 0 ? width : 640;
    c->height = height > 0 ? height : 480;
    c->frontFacing = Devices()[static_cast<size_t>(device)].device.frontFacing != 0;
    // The rate asked, within the device's range closest to it.
    std::string failure;
    const float asked = fps > 0 ? static_cast<float>(fps) : 30.0f;
    const int range = PalvoPickFrameRateRange(asked, kSyntheticRanges, 2, failure);
    const float rate = std::min(std::max(asked, kSyntheticRanges[range].minimumRate), kSyntheticRanges[range].maximumRate);
    // Taken as 60 ticks a second and truncated: rate 30 gives 2 and rate 24 gives 2.5, so 2.
    // Asking for 120 is first held to 60, which gives 1.
    c->interval = std::max(1, static_cast<int>(60.0f / rate));
    c->context = context;
    // A device stream is asked for the rate before clamping; the synthetic ranges shape only
    // `interval`.
    c->rate = static_cast<int>(asked);
    c->devicePath = Devices()[static_cast<size_t>(device)].device.path;
    c->shownIndex = -1;
    c->recording = Devices()[static_cast<size_t>(device)].recording;
    if (c->recording != nullptr)
    {
        // A recording plays one picture per tick, whatever rate was asked.
        c->interval = 1;
        FirstRecordedSize(*c);
    }
    Controllers().push_back(c);
    return c;
}

void PalvoStartCameraCapture(void* controller)
{
    if (Controller* c = Find(controller); c != nullptr && !c->started)
    {
        c->started = true;
        // The first frame falls due on the next tick, not on the one that may be running now.
        c->nextTick = s_Tick + 1;
        if (!c->devicePath.empty())
        {
            // The device streams on the session's thread at the size and rate it could give.
            auto stream = std::make_unique<PalvoV4L2Stream>();
            std::string error;
            if (!stream->Open(c->devicePath.c_str(), c->width, c->height, c->rate, error))
            {
                std::fprintf(stderr, "Camera: %s\n", error.c_str());
                return;
            }
            // The stream's own size replaces the one asked for before the session exists, so that
            // SampleFrame and the frames agree on it.
            c->width = stream->Width();
            c->height = stream->Height();
            // Keeps the tick from posting synthetic requests to a session that reads a device.
            c->fedByBuffers = true;
            c->sessionId = s_NextSession++;
            c->session = std::make_unique<CaptureSession>(c, c->sessionId, std::move(stream));
        }
        else if (c->recording == nullptr)
        {
            c->sessionId = s_NextSession++;
            c->session = std::make_unique<CaptureSession>(c, c->sessionId);
        }
    }
}

// The texture, last pixels, frame count and recording position survive, so starting again
// continues a recording where it stopped.
void PalvoPauseCameraCapture(void* controller)
{
    if (Controller* c = Find(controller))
    {
        c->started = false;
        EndSession(*c);
    }
}

// The session ends before the delete because queued frames are matched by address, and a later
// controller could be allocated at the same one.
void PalvoStopCameraCapture(void* controller)
{
    Controller* c = Find(controller);
    if (c == nullptr)
        return;
    std::vector<Controller*>& all = Controllers();
    all.erase(std::find(all.begin(), all.end(), c));
    EndSession(*c);
    DeleteTexture(*c);
    delete c;
}

void PalvoCameraCaptureExtents(void* controller, int* width, int* height)
{
    Controller* c = Find(controller);
    // A camera's size is known from its first frame; a recording's from its first picture.
    const bool known = c != nullptr && (c->frame > 0 || c->recording != nullptr);
    if (width != nullptr)
        *width = known ? c->width : 0;
    if (height != nullptr)
        *height = known ? c->height : 0;
}

// Writes the latest frame as BGRA with the bottom row first. `destination` must hold width *
// height * 4 bytes. Nothing is written unless the size equals the controller's current one, so
// callers ask PalvoCameraCaptureExtents first.
void PalvoCameraCaptureReadToMemory(void* controller, void* destination, int width, int height)
{
    Controller* c = Find(controller);
    if (c == nullptr || destination == nullptr || width != c->width || height != c->height)
        return;
    if (c->recording != nullptr)
    {
        // Fails before the first picture has been shown, when the size is already known but `rgba`
        // is still empty.
        if (c->rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
            return;
        uint8_t* out = static_cast<uint8_t*>(destination);
        for (int y = 0; y < height; ++y)
        {
            // Recorded pictures are RGBA with the top row first, so rows are reversed and red and
            // blue swapped on the way out.
            const uint8_t* from = c->rgba.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
            uint8_t* to = out + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
            for (int x = 0; x < width; ++x, from += 4, to += 4)
            {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = from[3];
            }
        }
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t row = static_cast<size_t>(width) * 4;
    if (c->bgra.size() == row * static_cast<size_t>(height))
    {
        for (int y = 0; y < height; ++y)
            std::memcpy(out + static_cast<size_t>(y) * row, c->bgra.data() + static_cast<size_t>(height - 1 - y) * row, row);
        return;
    }
    // Before the first frame: the generator's frame 0 (a device's capture writes nothing).
    if (c->fedByBuffers)
        return;
    const uint8_t red = FrameRed(0);
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i)
    {
        out[i * 4 + 0] = static_cast<uint8_t>(255 - red);
        out[i * 4 + 1] = 0;
        out[i * 4 + 2] = red;
        out[i * 4 + 3] = 255;
    }
}

int PalvoCameraCaptureVideoRotationDeg(void* controller)
{
    Controller* c = Find(controller);
    if (c == nullptr)
        return 0;
    return PalvoCaptureRotationFor(s_OrientationSource != nullptr ? s_OrientationSource() : 1, c->frontFacing);
}

// GL textures hold the frame's rows top first: flipped for GL's bottom-up rows.
int PalvoCameraCaptureVerticallyMirrored(void* controller)
{
    Controller* c = Find(controller);
    return c != nullptr && c->texture != 0 ? 1 : 0;
}

// Fills focal lengths and centre in the order fx, fy, cx, cy and returns 1, or returns 0 for an
// unknown handle or a null array.
int PalvoCameraCaptureIntrinsics(void* controller, float intrinsics[4])
{
    Controller* c = Find(controller);
    if (c == nullptr || intrinsics == nullptr)
        return 0;
    if (c->recording != nullptr && c->recording->hasIntrinsics)
    {
        intrinsics[0] = c->recording->fx;
        intrinsics[1] = c->recording->fy;
        intrinsics[2] = c->recording->cx;
        intrinsics[3] = c->recording->cy;
        return 1;
    }
    // Assumes a vertical field of view of 60 degrees with the centre in the middle of the picture.
    // At 640 by 480, f is 240 / tan(30°), about 415.7, and the centre is 320, 240.
    const float f = static_cast<float>(0.5 * c->height / std::tan(30.0 * M_PI / 180.0));
    intrinsics[0] = f;
    intrinsics[1] = f;
    intrinsics[2] = 0.5f * static_cast<float>(c->width);
    intrinsics[3] = 0.5f * static_cast<float>(c->height);
    return 1;
}

long PalvoCameraCaptureFrameNumber(void* controller)
{
    Controller* c = Find(controller);
    return c != nullptr ? c->frame : 0;
}

int PalvoCameraCaptureRecordedIndex(void* controller)
{
    Controller* c = Find(controller);
    return c != nullptr ? c->shownIndex : -1;
}

// Returns 1 with the pose of the picture now shown, 0 when the recording marks that picture as
// having none, and -1 otherwise. The arrays are written only for 1, and either may be null.
int PalvoCameraCaptureTruePose(void* controller, float rotation[3], float translation[3])
{
    Controller* c = Find(controller);
    if (c == nullptr || c->recording == nullptr || c->shownIndex < 0)
        return -1;
    const PalvoRecordedPose& pose = c->recording->PoseOf(c->shownIndex);
    if (pose.kind != PalvoRecordedPose::kPose)
        return pose.kind == PalvoRecordedPose::kNone ? 0 : -1;
    for (int i = 0; i < 3; ++i)
    {
        if (rotation != nullptr)
            rotation[i] = pose.rotation[i];
        if (translation != nullptr)
            translation[i] = pose.translation[i];
    }
    return 1;
}

// Advances the captures by one tick and calls the handler for the frames that became ready. It
// blocks until the posted requests are answered, so it must run without s_QueueMutex held.
void PalvoCaptureDisplayLinkTick()
{
    ++s_Tick;
    // Due synthetic captures ask their capture threads for a frame; recordings play here.
    const std::vector<Controller*> all = Controllers();
    std::vector<Controller*> recorded;
    for (Controller* c : all)
    {
        if (!c->started || s_Tick < c->nextTick)
            continue;
        // Counted from the current tick: with interval 2, a capture due at tick 5 is next due at
        // tick 7.
        c->nextTick = s_Tick + c->interval;
        if (c->recording != nullptr)
            recorded.push_back(c);
        else if (c->session != nullptr && !c->fedByBuffers)
            c->session->Post({++c->requested, c->width, c->height, -1, 0, {}});
    }
    // The frames due this tick, in the order the threads made them.
    std::deque<CapturedFrame> frames;
    {
        std::unique_lock<std::mutex> lock(s_QueueMutex);
        s_QueueChanged.wait(lock, [] { return s_Outstanding == 0; });
        // Swapping empties the queue under the lock, so sampling and the handler run without it
        // and device threads can go on queueing.
        frames.swap(s_Queue);
    }
    // Threads finish in any order: deliver in the order the captures were made, each one's frames in turn.
    auto rank = [](const CapturedFrame& f) {
        const std::vector<Controller*>& list = Controllers();
        return std::find(list.begin(), list.end(), f.owner) - list.begin();
    };
    // A stable sort keeps one capture's frames in the order they were queued.
    std::stable_sort(frames.begin(), frames.end(), [&](const CapturedFrame& a, const CapturedFrame& b) { return rank(a) < rank(b); });
    std::vector<Controller*> delivered;
    for (CapturedFrame& frame : frames)
    {
        Controller* c = Find(frame.owner);
        // Frames of another session and failed conversions are passed over and do not raise the
        // frame number.
        if (c == nullptr || frame.session != c->sessionId || !frame.ok)
            continue;
        ++c->frame;
        SampleFrame(*c, frame);
        delivered.push_back(c);
    }
    // Recorded pictures follow the queued frames. One that is skipped or past the end brings no
    // handler call.
    for (Controller* c : recorded)
        if (NextRecordedFrame(*c))
        {
            ++c->frame;
            delivered.push_back(c);
        }
    // A handler may stop captures.
    for (Controller* c : delivered)
        if (Find(c) != nullptr && s_Handler != nullptr)
            s_Handler(reinterpret_cast<void*>(static_cast<uintptr_t>(c->texture)), c->context);
}

// Takes a caller's picture in place of a generated one and returns true once it is posted; it
// reaches the handler at a later tick. The capture must have a session and the size must match the
// controller's. The bytes are copied, so the caller may reuse its buffer on return.
bool PalvoCameraCaptureQueueBuffer(void* controller, int format, const void* bytes, size_t size, int width, int height, int stride)
{
    Controller* c = Find(controller);
    if (c == nullptr || c->session == nullptr || bytes == nullptr || width != c->width || height != c->height)
        return false;
    if (format == kPalvoCaptureBGRA || format == kPalvoCaptureYUYV)
    {
        // Dividing by the stride avoids a product that could overflow. YUYV at 640 by 480 with
        // stride 1280 needs 614400 bytes; one byte less gives 479 whole rows and is refused. The
        // stride test comes first, which keeps a short stride out of the division.
        const size_t least = static_cast<size_t>(width) * (format == kPalvoCaptureBGRA ? 4 : 2);
        if (stride < 0 || static_cast<size_t>(stride) < least || size / static_cast<size_t>(stride) < static_cast<size_t>(height))
            return false;
    }
    else if (format != kPalvoCaptureMJPEG || size == 0)
        return false;
    // From here on ticks no longer post synthetic requests, so generated frames do not mix with
    // the caller's.
    c->fedByBuffers = true;
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    c->session->Post({0, width, height, format, stride, std::vector<uint8_t>(from, from + size)});
    return true;
}

// Ends and frees all captures, then restores the starting tick, permission and device list. The
// frame handler and the orientation source are kept, and handles given out earlier are no longer
// found.
void PalvoCaptureReset()
{
    for (Controller* c : Controllers())
    {
        EndSession(*c);
        DeleteTexture(*c);
        delete c;
    }
    Controllers().clear();
    s_Tick = 0;
    s_Permission = 1;
    SetSynthetic();
}
