/*
 * Negotiates a format, size and rate with a capture device, maps its buffers and passes filled
 * ones to a callback. Opening runs in the order the driver needs: set the format, set the
 * interval, request buffers, map and queue each, then start the stream. Each later wait takes one
 * filled buffer out, shows it to the callback and queues it again. System calls go through one
 * replaceable table shared by all streams, and closing undoes whatever part of the opening was
 * reached.
 */
#include "Platform/Capture/V4L2Stream.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
// open and ioctl are variadic in the C library, so they need wrappers with fixed parameters to fit
// the table's pointer types.
int SystemOpen(const char* path, int flags) { return ::open(path, flags); }
int SystemIoctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }

const PalvoV4L2Ops kSystemOps = {&SystemOpen, &::close, &SystemIoctl, &::mmap, &::munmap, &::poll};
const PalvoV4L2Ops* s_Ops = &kSystemOps;

// Repeats a call that a signal interrupted, so callers see just real results and errors.
int Xioctl(int fd, unsigned long request, void* argument)
{
    int result;
    do
        result = s_Ops->ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

// The size nearest the one asked among what the device offers for the format; false for none.
bool NearestSize(int fd, uint32_t format, int width, int height, uint32_t& bestWidth, uint32_t& bestHeight, long& bestDistance)
{
    bool found = false;
    auto consider = [&](uint32_t w, uint32_t h) {
        // Distance is the width difference plus the height difference. For 640x480 asked, 800x600
        // scores 160 + 120 = 280 and 320x240 scores 320 + 240 = 560, so 800x600 wins. The strict
        // comparison keeps the first of equals.
        const long distance = std::labs(static_cast<long>(w) - width) + std::labs(static_cast<long>(h) - height);
        if (!found || distance < bestDistance)
        {
            bestWidth = w;
            bestHeight = h;
            bestDistance = distance;
            found = true;
        }
    };
    // The driver ends the list by failing the call for an index past the last entry; the bound of
    // 256 stops the loop if it never does.
    for (uint32_t index = 0; index < 256; ++index)
    {
        v4l2_frmsizeenum size{};
        size.index = index;
        size.pixel_format = format;
        if (Xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) < 0)
            break;
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE)
        {
            consider(size.discrete.width, size.discrete.height);
            continue;
        }
        // Stepwise or continuous: the asked size clamped into the range, on the steps.
        const v4l2_frmsize_stepwise& s = size.stepwise;
        // Steps count from the minimum, not from 0, and round down. With a range of 160 to 1280 in
        // steps of 16, 650 asked becomes 160 + (490 / 16) * 16 = 640. A step of 0 or 1 skips the
        // division.
        auto clamp = [](int asked, uint32_t low, uint32_t high, uint32_t step) {
            uint32_t v = asked < 0 ? low : static_cast<uint32_t>(asked);
            v = v < low ? low : (v > high ? high : v);
            if (step > 1)
                v = low + (v - low) / step * step;
            return v;
        };
        consider(clamp(width, s.min_width, s.max_width, s.step_width), clamp(height, s.min_height, s.max_height, s.step_height));
        break;
    }
    return found;
}

// The interval whose rate is nearest `fps`; false when the device lists none.
bool NearestInterval(int fd, uint32_t format, uint32_t width, uint32_t height, int fps, v4l2_fract& best)
{
    bool found = false;
    double bestDistance = 0;
    auto consider = [&](const v4l2_fract& f) {
        // A zero in either part gives no usable rate, and a zero numerator would divide by zero
        // below.
        if (f.numerator == 0 || f.denominator == 0)
            return;
        // An interval is seconds per frame, so the rate is its inverse: 1001/30000 is about 29.97
        // frames a second.
        const double distance = std::abs(static_cast<double>(f.denominator) / f.numerator - fps);
        if (!found || distance < bestDistance)
        {
            best = f;
            bestDistance = distance;
            found = true;
        }
    };
    for (uint32_t index = 0; index < 256; ++index)
    {
        v4l2_frmivalenum interval{};
        interval.index = index;
        interval.pixel_format = format;
        interval.width = width;
        interval.height = height;
        if (Xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) < 0)
            break;
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE)
        {
            consider(interval.discrete);
            continue;
        }
        // A range: its ends are the candidates (the rate asked lies between them or beyond one).
        consider(interval.stepwise.min);
        consider(interval.stepwise.max);
        break;
    }
    return found;
}
}

void PalvoV4L2SetOps(const PalvoV4L2Ops* ops)
{
    // The table is kept by pointer and must outlive its use. Swapping it while a stream is open
    // sends that stream's later calls, its close included, to the new table.
    s_Ops = ops != nullptr ? ops : &kSystemOps;
}

bool PalvoV4L2Stream::Fail(const char* what, std::string& error)
{
    // errno is read into the message before closing makes further system calls.
    error = std::string(what) + " failed: " + std::strerror(errno);
    Close();
    return false;
}

bool PalvoV4L2Stream::Open(const char* path, int width, int height, int fps, std::string& error)
{
    // Lets an open stream be opened again: the old descriptor and mappings are released before the
    // members are overwritten.
    Close();
    // Non-blocking, so that taking a buffer when none is filled returns EAGAIN instead of stalling
    // the caller.
    m_Fd = s_Ops->open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_Fd < 0)
    {
        error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    // The two formats this layer converts; YUYV first on equal sizes (no decoding).
    const uint32_t formats[2] = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG};
    bool found = false;
    uint32_t format = 0, w = 0, h = 0;
    long bestDistance = 0;
    for (uint32_t candidate : formats)
    {
        uint32_t cw = 0, ch = 0;
        long distance = 0;
        // For 1280x720 asked, a YUYV best of 640x480 (distance 880) loses to an MJPEG 1280x720
        // (distance 0).
        if (NearestSize(m_Fd, candidate, width, height, cw, ch, distance) && (!found || distance < bestDistance))
        {
            found = true;
            format = candidate;
            w = cw;
            h = ch;
            bestDistance = distance;
        }
    }
    if (!found)
    {
        error = "no YUYV or MJPEG frame sizes";
        Close();
        return false;
    }
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = w;
    fmt.fmt.pix.height = h;
    fmt.fmt.pix.pixelformat = format;
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    if (Xioctl(m_Fd, VIDIOC_S_FMT, &fmt) < 0)
        return Fail("VIDIOC_S_FMT", error);
    // The driver may adjust the format: take what it set, as long as it is one we convert.
    if (fmt.fmt.pix.pixelformat != format || fmt.fmt.pix.width == 0 || fmt.fmt.pix.height == 0 || fmt.fmt.pix.width > 4096 ||
        fmt.fmt.pix.height > 4096)
    {
        error = "the device set another format";
        Close();
        return false;
    }
    m_PixelFormat = format;
    m_Width = static_cast<int>(fmt.fmt.pix.width);
    m_Height = static_cast<int>(fmt.fmt.pix.height);
    // YUYV rows may be padded, so the driver's row length is used; MJPEG is compressed and has no
    // rows, hence 0.
    m_Stride = format == V4L2_PIX_FMT_YUYV ? static_cast<int>(fmt.fmt.pix.bytesperline) : 0;
    // YUYV takes two bytes a pixel, so a 640 wide row needs at least 1280 bytes; a smaller
    // reported value is raised to that.
    if (format == V4L2_PIX_FMT_YUYV && m_Stride < m_Width * 2)
        m_Stride = m_Width * 2;
    v4l2_fract interval{};
    if (NearestInterval(m_Fd, format, fmt.fmt.pix.width, fmt.fmt.pix.height, fps, interval))
    {
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parm.parm.capture.timeperframe = interval;
        if (Xioctl(m_Fd, VIDIOC_S_PARM, &parm) < 0)
            return Fail("VIDIOC_S_PARM", error);
        const v4l2_fract& set = parm.parm.capture.timeperframe;
        // The driver writes back the interval it really set. Adding half the numerator rounds to
        // nearest: 1001/30000 gives (30000 + 500) / 1001 = 30.
        m_Rate = set.numerator != 0 ? static_cast<int>((set.denominator + set.numerator / 2) / set.numerator) : 0;
    }
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (Xioctl(m_Fd, VIDIOC_REQBUFS, &request) < 0)
        return Fail("VIDIOC_REQBUFS", error);
    // The driver may change the count. The upper bound protects the fixed member arrays; the lower
    // one leaves the device a buffer to fill while another is being read.
    if (request.count < 2 || request.count > kBufferCount)
    {
        error = "the device gave " + std::to_string(request.count) + " buffers";
        Close();
        return false;
    }
    for (uint32_t i = 0; i < request.count; ++i)
    {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (Xioctl(m_Fd, VIDIOC_QUERYBUF, &buffer) < 0)
            return Fail("VIDIOC_QUERYBUF", error);
        void* memory = s_Ops->mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_Fd, buffer.m.offset);
        if (memory == MAP_FAILED)
            return Fail("mmap", error);
        m_Buffers[i] = memory;
        m_Lengths[i] = buffer.length;
        // Updated straight after each mapping, so a failure at a later step or buffer unmaps
        // exactly those that exist.
        m_Mapped = static_cast<int>(i) + 1;
        if (Xioctl(m_Fd, VIDIOC_QBUF, &buffer) < 0)
            return Fail("VIDIOC_QBUF", error);
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Xioctl(m_Fd, VIDIOC_STREAMON, &type) < 0)
        return Fail("VIDIOC_STREAMON", error);
    m_Streaming = true;
    return true;
}

int PalvoV4L2Stream::Next(int timeoutMs, void (*sink)(const uint8_t* bytes, size_t size, void* context), void* context, std::string& error)
{
    if (m_Fd < 0)
    {
        error = "not streaming";
        return -1;
    }
    pollfd fds{m_Fd, POLLIN, 0};
    const int ready = s_Ops->poll(&fds, 1, timeoutMs);
    if (ready < 0)
    {
        // An interrupted wait counts as "no frame yet", so the caller simply calls again.
        if (errno == EINTR)
            return 0;
        error = std::string("poll failed: ") + std::strerror(errno);
        return -1;
    }
    if (ready == 0)
        return 0;
    if (fds.revents & (POLLERR | POLLHUP | POLLNVAL))
    {
        error = "the device went away";
        return -1;
    }
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (Xioctl(m_Fd, VIDIOC_DQBUF, &buffer) < 0)
    {
        // poll can report readiness and still leave nothing to take; that is no failure either.
        if (errno == EAGAIN)
            return 0;
        error = std::string("VIDIOC_DQBUF failed: ") + std::strerror(errno);
        return -1;
    }
    // The driver's index and byte count are checked before the buffer is read.
    if (buffer.index >= static_cast<uint32_t>(m_Mapped) || buffer.bytesused > m_Lengths[buffer.index])
    {
        error = "the device returned a buffer out of range";
        return -1;
    }
    // A frame the driver flags as damaged skips the sink but is still queued again below. The sink
    // must copy what it wants to keep, since the device may overwrite the memory once the buffer
    // is back in the queue.
    if (sink != nullptr && (buffer.flags & V4L2_BUF_FLAG_ERROR) == 0)
        sink(static_cast<const uint8_t*>(m_Buffers[buffer.index]), buffer.bytesused, context);
    if (Xioctl(m_Fd, VIDIOC_QBUF, &buffer) < 0)
    {
        error = std::string("VIDIOC_QBUF failed: ") + std::strerror(errno);
        return -1;
    }
    return 1;
}

void PalvoV4L2Stream::Close()
{
    // Makes closing repeatable: the destructor, a failed opening and an explicit call may follow
    // one another.
    if (m_Fd < 0)
        return;
    // The cleanup calls can change errno, so the caller's value is put back at the end.
    const int saved = errno;
    if (m_Streaming)
    {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Xioctl(m_Fd, VIDIOC_STREAMOFF, &type);  // closing stops it as well
        m_Streaming = false;
    }
    for (int i = 0; i < m_Mapped; ++i)
        s_Ops->munmap(m_Buffers[i], m_Lengths[i]);
    m_Mapped = 0;
    s_Ops->close(m_Fd);
    m_Fd = -1;
    errno = saved;
}
