#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// FFmpeg behind the media layer: containers opened from files or memory, the first video track
// decoded frame by frame into BGRA, camera buffers (YUYV, MJPEG) converted, and movies written.
// The libraries are opened with the first call; every call answers false with a reason when they
// cannot be.

bool MediaCodecsAvailable(std::string* error = nullptr);

// Frames larger than this on either side are refused before anything is allocated for them.
constexpr int kMediaMaxFrameEdge = 4096;

struct MediaFrame
{
    int width = 0;
    int height = 0;
    // Presentation time as a rational: value / timescale seconds.
    int64_t ptsValue = 0;
    int32_t ptsTimescale = 1;
    std::vector<uint8_t> bgra;  // rows top-down, width * 4 bytes each
};

struct MediaStreamInfo
{
    bool hasVideo = false;
    int width = 0;
    int height = 0;
    // Duration as a rational; timescale 0 when unknown.
    int64_t durationValue = 0;
    int32_t durationTimescale = 0;
    int audioTracks = 0;
    bool decodable = false;
};

class MediaDecoder
{
public:
    // A file, or bytes the decoder copies (`data` non-null).
    static std::unique_ptr<MediaDecoder> OpenFile(const std::string& path, std::string& error);
    static std::unique_ptr<MediaDecoder> OpenMemory(const uint8_t* data, size_t size, std::string& error);
    virtual ~MediaDecoder() {}
    virtual const MediaStreamInfo& Info() const = 0;
    // Prepares the first video track's decoder; false with a reason.
    virtual bool StartVideo(std::string& error) = 0;
    // The next frame in presentation order: 1, 0 at the end, -1 on an error (with the reason).
    virtual int NextFrame(MediaFrame& frame, std::string& error) = 0;
};

// Camera buffers into BGRA (rows top-down): YUYV 4:2:2 (`stride` bytes a row) and MJPEG.
bool MediaConvertYUYVToBGRA(const uint8_t* yuyv, int width, int height, int stride, uint8_t* bgra);
bool MediaDecodeMJPEGToBGRA(const uint8_t* data, size_t size, int width, int height, uint8_t* bgra, std::string& error);

// Writes frames (BGRA, rows top-down, `width * height * 4` bytes each) `fps` a second with the
// named encoder ("ffv1", "libx264") into the container the path's extension names.
bool MediaWriteMovie(const std::string& path, const char* encoder, int width, int height, int fps,
                     const std::vector<std::vector<uint8_t>>& frames, std::string& error);
// Whether libavcodec has the named encoder.
bool MediaHasEncoder(const char* encoder);
