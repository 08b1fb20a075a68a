#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Camera capture for platforms without cameras of their own: a list of stand-in devices whose
// controllers deliver frames on the display link's virtual clock (60 ticks a second). A started
// synthetic or device capture makes its frames on a capture thread of its own; they are queued to
// the main thread, where the tick waits for the frames it asked for and samples them into textures.
// The synthetic camera: frame k of a capture (k = 1, 2, ...) is (R, 0, 255 - R) with
// R = 40k mod 256; the first comes at the first tick after the capture starts, the next every
// 60 / fps ticks. Recorded frames ("frames:DIR", RecordedFrames.h): one frame of the recording per
// tick while the capture runs, from 0000.png, whatever rate is asked; the last is held after the
// end; a missing or unreadable frame is skipped with one warning. A frame is a GL texture (made
// on the context current on the main thread; none without one, nor for a capture made with a
// null context) handed to the frame handler.

struct PalvoCaptureDevice
{
    std::string name;
    int frontFacing;
    std::string path;  // a V4L2 device's node; empty for the others
};

// The device list; "synthetic" (one device, "Synthetic Camera", not front-facing) until changed.
// A mode is "none" or a comma-separated list of sources, their devices in that order:
// "synthetic", "synthetic-front" ("Synthetic Front Camera", front-facing), "v4l2" (the machine's
// video capture devices, V4L2CaptureDevices.h) and "frames:DIR".
void PalvoCaptureSetDevices(const std::vector<PalvoCaptureDevice>& devices);
// "synthetic", "none" or "frames:DIR" (one device, "Recorded Frames", not front-facing, playing
// the recording in DIR); false for anything else, with the reason in `error` (for frames:DIR,
// the folder or its poses.txt: see PalvoOpenRecording).
bool PalvoCaptureSelectMode(const char* mode, std::string& error);
bool PalvoCaptureSelectMode(const char* mode);

typedef void (*PalvoVideoDeviceCallback)(void* listContext, const char* name, int frontFacing);
void PalvoEnumerateVideoDevices(void* listContext, PalvoVideoDeviceCallback callback);

// The engine's receiver of frames: native texture (a GL texture name, 0 without GL) and the
// context given at creation. Called on the main thread from PalvoCaptureDisplayLinkTick.
typedef void (*PalvoCameraFrameHandler)(void* nativeTexture, void* context);
void PalvoCaptureSetFrameHandler(PalvoCameraFrameHandler handler);

// Null for an index outside the device list. Sizes below 1 take 640x480; a rate below 1 takes 30.
// A recording's frames keep their own size: the first frame's until one of another size comes.
void* PalvoInitCameraCapture(int device, int width, int height, int fps, void* context);
void PalvoStartCameraCapture(void* controller);
void PalvoPauseCameraCapture(void* controller);
// Stops and releases the controller (and its texture).
void PalvoStopCameraCapture(void* controller);
void PalvoCameraCaptureExtents(void* controller, int* width, int* height);
// The latest frame as BGRA, rows bottom-up; nothing unless the sizes are the capture's (nor, for a
// device, before its first frame).
void PalvoCameraCaptureReadToMemory(void* controller, void* destination, int width, int height);
int PalvoCameraCaptureVideoRotationDeg(void* controller);
int PalvoCameraCaptureVerticallyMirrored(void* controller);

// The device's intrinsics in pixels, fx, fy, cx, cy: a recording's poses.txt gives them; otherwise
// the principal point at the centre of the capture's frame and a vertical field of view of 60
// degrees. 0 (nothing written) for an unknown controller, else 1.
int PalvoCameraCaptureIntrinsics(void* controller, float intrinsics[4]);
// The frames delivered so far (0 before the first): a reader that keeps the number it last saw
// sees each new frame once.
long PalvoCameraCaptureFrameNumber(void* controller);
// The recording's index of the frame delivered last; -1 before the first and for other devices.
int PalvoCameraCaptureRecordedIndex(void* controller);
// That frame's true pose in poses.txt: 1 with the rotation (axis times angle) and translation,
// 0 when the line says none, -1 when no pose is given (and for other devices).
int PalvoCameraCaptureTruePose(void* controller, float rotation[3], float translation[3]);

// The camera permission PalvoGetAVCapturePermission answers for video: 0 undecided, 1 granted
// (the default), 2 denied. A denied camera does not open (PalvoInitCameraCapture answers null).
void PalvoCaptureSetPermission(int permission);
// Media code 1 video, 2 audio (always authorised here); 2 for any other code.
int PalvoGetAVCapturePermission(int mediaCode);
// The content orientation (1-4) the rotation follows; portrait without a source.
void PalvoCaptureSetOrientationSource(int (*source)());
// Rotation in degrees for an orientation, back or front camera.
int PalvoCaptureRotationFor(int orientation, bool frontFacing);

// The session presets by requested width (the nearest; equal distances keep the smaller), among
// those `canUse` accepts (all when null); -1 with "Cannot pick capture preset" in `failure`.
struct PalvoCapturePreset
{
    int width;
    int height;
};
extern const PalvoCapturePreset kPalvoCapturePresets[4];
int PalvoPickCapturePreset(int width, bool (*canUse)(int index, void* context), void* context, std::string& failure);
// The range nearest the rate (by the rate clamped into each), the first of equals; -1 with
// "Cannot pick frame rate range" when there is none. Synthetic devices offer 2-30 and 2-60.
struct PalvoFrameRateRange
{
    float minimumRate;
    float maximumRate;
};
int PalvoPickFrameRateRange(float fps, const PalvoFrameRateRange* ranges, int count, std::string& failure);

// The machine's V4L2 video capture devices (/dev/video0 ... /dev/video63 answering
// VIDIOC_QUERYCAP with the capture capability), by card name, none front-facing.
std::vector<PalvoCaptureDevice> PalvoListV4L2Devices();

// A device's buffer for a started capture (V4L2 streaming; tests): copied, converted to BGRA on
// the session's capture thread and delivered at the next tick; from then on the session makes no
// synthetic frames. False (nothing queued) for a capture not started, sizes other than the
// capture's, rows shorter than the width or fewer bytes than the rows.
enum PalvoCaptureBufferFormat
{
    kPalvoCaptureBGRA = 0,
    kPalvoCaptureYUYV = 1,
    kPalvoCaptureMJPEG = 2,
};
bool PalvoCameraCaptureQueueBuffer(void* controller, int format, const void* bytes, size_t size, int width, int height, int stride);

// One display-link tick of the virtual clock (main thread): due captures deliver a frame.
void PalvoCaptureDisplayLinkTick();
// Drops every controller and the clock (process end and tests).
void PalvoCaptureReset();
