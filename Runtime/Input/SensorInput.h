#pragma once

// What the application layer reports of the device beyond keys and touches: accelerometer
// samples queued per frame (from the motion queue's thread), the latest gyroscope and motion
// values, the latest location and heading, and joystick state. Nothing in the engine reads the
// queue, the motion samples, the location or the heading back yet; the joystick entries reach the
// input manager.

#include <cstdint>
#include <vector>

struct AccelerationEvent
{
    float x, y, z;
    float deltaTime;  // seconds since the previous sample; 0 for the first
};

constexpr int kMaxAccelerationEventsPerFrame = 120;

// The touch input's frame counter: it stamps the samples. Any thread may read it.
uint32_t GetInputFrameCounter();
void SetInputFrameCounter(uint32_t frame);

// Any thread. The first sample of a later frame starts a new queue; beyond 120 in one frame
// samples only update the last acceleration.
void PalvoSetAcceleration(float x, float y, float z, double timestamp);
void ResetAccelerationEvents();
std::vector<AccelerationEvent> GetAccelerationEvents();
void GetLastAcceleration(float& x, float& y, float& z);

struct MotionSamples
{
    float rotationRate[3];
    float rotationRateUnbiased[3];
    float gravity[3];
    float userAcceleration[3];
    float attitude[4];  // x, y, z, w
};

// Main thread. The index is the device's and is ignored: there is one.
void PalvoSetGyroRotationRate(int index, float x, float y, float z);
void PalvoSetGyroRotationRateUnbiased(int index, float x, float y, float z);
void PalvoSetGravity(int index, float x, float y, float z);
void PalvoSetUserAcceleration(int index, float x, float y, float z);
void PalvoSetGyroAttitude(int index, float x, float y, float z, float w);
MotionSamples GetMotionSamples();
void ResetMotionSamples();

struct LocationSample
{
    double timestamp;  // seconds since 1970
    float latitude, longitude, altitude;
    float horizontalAccuracy, verticalAccuracy;
};

struct HeadingSample
{
    float magneticHeading, trueHeading;  // degrees
    float rawX, rawY, rawZ;
    double timestamp;  // seconds since 1970
};

void PalvoSetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy, float verticalAccuracy);
void PalvoSetLastHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp);
LocationSample GetLastLocation();
HeadingSample GetLastHeading();

// Main thread; nothing happens before the input manager exists.
void PalvoSetJoystickPosition(int joystick, int axis, float value);
void PalvoSetKeyState(int keyCode, int pressed);
// 0 for an empty or unknown name.
int PalvoStringToKeyCode(const char* name);
