#pragma once

// The device's motion and location reaching the engine: accelerometer samples from the motion
// queue's thread, the per-frame gyroscope read and the location delegate. Values are turned to
// the content's orientation first.

#include "Platform/Motion/PlatformMotion.h"

// Gyroscope and device-motion updates start only when set; main switches them off.
extern bool g_PalvoGyroscopeEnabled;

// Graphics started: the queue and the motion manager; the accelerometer at the player's
// frequency when the manager is new and the device has one.
void PalvoInitMotionSensors();
// Termination: updates stop, the manager and then the queue go.
void PalvoStopMotionSensors();
void PalvoUpdateGyroscope();
// Motion state back to before the first start (tests).
void ResetMotionSensors();

// Orientation 2 gives (-x, -y), 3 (-y, x), 4 (y, -x); others leave the pair.
void CompensateForOrientation(int orientation, float& x, float& y);
// Both compass headings turned by the content's orientation, in [0, 360).
float CompensateHeading(int orientation, float heading);
// The attitude times the orientation's quaternion (x, y, z, w), for orientations 2 to 4.
void CompensateAttitude(int orientation, float* attitude);

class LocationServiceDelegate : public PlatformLocationDelegate
{
public:
    void DidUpdateLocations(const std::vector<PlatformLocation>& locations) override;
    void DidUpdateHeading(const PlatformHeading& heading) override;
    bool ShouldDisplayHeadingCalibration() override { return false; }
    void DidFail() override;

    // 0 at start, 2 after an update, 3 after a failure.
    int LocationStatus() const { return m_LocationStatus; }
    int HeadingStatus() const { return m_HeadingStatus; }
    // What starting the service would ask for: about a kilometre, every 500 metres.
    static constexpr float kDesiredAccuracy = 1000.0f;
    static constexpr float kDistanceFilter = 500.0f;

private:
    int m_LocationStatus = 0;
    int m_HeadingStatus = 0;
};
