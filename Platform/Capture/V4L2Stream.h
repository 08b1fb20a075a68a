#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Streaming from a V4L2 capture device: YUYV or MJPEG, the frame size nearest the one asked
// (VIDIOC_ENUM_FRAMESIZES) and the frame interval nearest the rate (VIDIOC_ENUM_FRAMEINTERVALS),
// mmap buffers (VIDIOC_REQBUFS, QUERYBUF, QBUF/DQBUF, STREAMON). Every call's result is checked;
// a failure closes the device and unmaps what was mapped.

// The system calls the stream makes; tests give a device of their own.
struct PalvoV4L2Ops
{
    int (*open)(const char* path, int flags);
    int (*close)(int fd);
    int (*ioctl)(int fd, unsigned long request, void* argument);
    void* (*mmap)(void* address, size_t length, int protection, int flags, int fd, off_t offset);
    int (*munmap)(void* address, size_t length);
    int (*poll)(pollfd* fds, nfds_t count, int timeoutMs);
};
// Null puts back the system's.
void PalvoV4L2SetOps(const PalvoV4L2Ops* ops);

class PalvoV4L2Stream
{
public:
    static constexpr int kBufferCount = 4;

    ~PalvoV4L2Stream() { Close(); }
    // Opens and starts streaming; false with the reason (the device then closed).
    bool Open(const char* path, int width, int height, int fps, std::string& error);
    // Waits up to `timeoutMs` for a frame and hands its bytes to `sink` before the buffer goes back
    // to the device: 1 a frame, 0 none yet, -1 a failure (with the reason).
    int Next(int timeoutMs, void (*sink)(const uint8_t* bytes, size_t size, void* context), void* context, std::string& error);
    void Close();

    bool IsOpen() const { return m_Fd >= 0; }
    uint32_t PixelFormat() const { return m_PixelFormat; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    int Stride() const { return m_Stride; }
    // The chosen interval as a rate (frames a second, rounded); 0 when the device gives none.
    int Rate() const { return m_Rate; }

private:
    bool Fail(const char* what, std::string& error);

    int m_Fd = -1;
    uint32_t m_PixelFormat = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_Stride = 0;
    int m_Rate = 0;
    bool m_Streaming = false;
    int m_Mapped = 0;
    void* m_Buffers[kBufferCount] = {};
    size_t m_Lengths[kBufferCount] = {};
};
