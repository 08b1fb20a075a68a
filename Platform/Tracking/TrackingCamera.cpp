// The kit's camera entry points over the capture layer: a tk_camera is a capture controller.
#include "Platform/Capture/PlatformCapture.h"
#include "Platform/Tracking/TrackingKit.h"

namespace
{
// The handle is the controller pointer under another type; nothing is wrapped or allocated around
// it, so the casts go both ways without loss.
void* ControllerOf(tk_camera* camera) { return static_cast<void*>(camera); }

// Called once for each device; the first argument is the counter that tk_camera_count passes in.
void CountDevice(void* count, const char*, int) { ++*static_cast<int*>(count); }
}

extern "C" {

int tk_camera_count(void)
{
    int count = 0;
    PalvoEnumerateVideoDevices(&count, &CountDevice);
    return count;
}

tk_camera* tk_camera_open(int index, int width, int height, int fps)
{
    void* controller = PalvoInitCameraCapture(index, width, height, fps, nullptr);
    // Capture starts as part of opening; when no controller could be made, the null goes back to
    // the caller.
    if (controller != nullptr)
        PalvoStartCameraCapture(controller);
    return static_cast<tk_camera*>(controller);
}

void tk_camera_close(tk_camera* camera) { PalvoStopCameraCapture(ControllerOf(camera)); }

long tk_camera_frame_number(tk_camera* camera) { return PalvoCameraCaptureFrameNumber(ControllerOf(camera)); }

void tk_camera_size(tk_camera* camera, int* width, int* height) { PalvoCameraCaptureExtents(ControllerOf(camera), width, height); }

int tk_camera_read_bgra(tk_camera* camera, uint8_t* destination, int width, int height)
{
    // Both start at 0, so extents that were not filled in fail the test below.
    int w = 0, h = 0;
    PalvoCameraCaptureExtents(ControllerOf(camera), &w, &h);
    // The size has to match the camera's exactly, as nothing is scaled here; callers ask
    // tk_camera_size first. Frame number 0 is taken to mean that no picture has arrived, and the
    // destination is then left untouched.
    if (destination == nullptr || w <= 0 || h <= 0 || w != width || h != height || PalvoCameraCaptureFrameNumber(ControllerOf(camera)) == 0)
        return 0;
    PalvoCameraCaptureReadToMemory(ControllerOf(camera), destination, width, height);
    return 1;
}

int tk_camera_intrinsics(tk_camera* camera, float intrinsics[4]) { return PalvoCameraCaptureIntrinsics(ControllerOf(camera), intrinsics); }

int tk_camera_recorded_index(tk_camera* camera) { return PalvoCameraCaptureRecordedIndex(ControllerOf(camera)); }

int tk_camera_true_pose(tk_camera* camera, float rotation[3], float translation[3])
{
    return PalvoCameraCaptureTruePose(ControllerOf(camera), rotation, translation);
}
}
