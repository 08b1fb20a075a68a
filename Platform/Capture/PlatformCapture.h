#pragma once

#include <string>
#include <vector>

// Camera capture for platforms without cameras of their own: a list of stand-in devices whose
// controllers make solid-colour frames on the display link's virtual clock (60 ticks a second).
// Frame k of a capture (k = 1, 2, ...) is (R, 0, 255 - R) with R = 40k mod 256; the first comes at
// the first tick after the capture starts, the next every 60 / fps ticks. A frame is a GL texture
// (made on the context current on the main thread; none without one) handed to the frame handler.

struct PalvoCaptureDevice
{
    std::string name;
    int frontFacing;
};

// The device list; "synthetic" (one device, "Synthetic Camera", not front-facing) until changed.
void PalvoCaptureSetDevices(const std::vector<PalvoCaptureDevice>& devices);
// "synthetic" or "none"; false for any other name.
bool PalvoCaptureSelectMode(const char* mode);

typedef void (*PalvoVideoDeviceCallback)(void* listContext, const char* name, int frontFacing);
void PalvoEnumerateVideoDevices(void* listContext, PalvoVideoDeviceCallback callback);

// The engine's receiver of frames: native texture (a GL texture name, 0 without GL) and the
// context given at creation. Called on the main thread from PalvoCaptureDisplayLinkTick.
typedef void (*PalvoCameraFrameHandler)(void* nativeTexture, void* context);
void PalvoCaptureSetFrameHandler(PalvoCameraFrameHandler handler);

// Null for an index outside the device list. Sizes below 1 take 640x480; a rate below 1 takes 30.
void* PalvoInitCameraCapture(int device, int width, int height, int fps, void* context);
void PalvoStartCameraCapture(void* controller);
void PalvoPauseCameraCapture(void* controller);
// Stops and releases the controller (and its texture).
void PalvoStopCameraCapture(void* controller);
void PalvoCameraCaptureExtents(void* controller, int* width, int* height);
// The latest frame as BGRA, rows bottom-up; nothing unless the sizes are the capture's.
void PalvoCameraCaptureReadToMemory(void* controller, void* destination, int width, int height);
int PalvoCameraCaptureVideoRotationDeg(void* controller);
int PalvoCameraCaptureVerticallyMirrored(void* controller);

// One display-link tick of the virtual clock (main thread): due captures deliver a frame.
void PalvoCaptureDisplayLinkTick();
// Drops every controller and the clock (process end and tests).
void PalvoCaptureReset();
