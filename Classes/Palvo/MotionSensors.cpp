/*
 * Forwards accelerometer, location and heading readings to the engine after turning them to the
 * content's current orientation. PalvoInitMotionSensors creates the queue and manager and starts
 * the updates, and PalvoStopMotionSensors undoes both. Accelerometer samples arrive through a
 * handler on the queue, while PalvoUpdateGyroscope is called to push its values. The compensation
 * functions are shared by these paths and depend on nothing but their arguments.
 */
#include "Classes/Palvo/MotionSensors.h"

#include <cmath>
#include <memory>

#include "Classes/PalvoAppController.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/Input/SensorInput.h"

bool g_PalvoGyroscopeEnabled = true;

namespace
{
std::unique_ptr<PlatformOperationQueue> s_Queue;
std::unique_ptr<PlatformMotionManager> s_Manager;
// Nothing sets it, so gyroscope updates would run as fast as they come.
double s_GyroUpdateInterval = 0.0;
const bool kCompensateOrientation = true;

// Portrait, portrait upside down, landscape left, landscape right.
const float kOrientationQuaternions[4][4] = {
    {0, 0, 0, 1},
    {0, 0, 1, 0},
    {0, 0, 0.70710677f, -0.70710677f},
    {0, 0, -0.70710677f, -0.70710677f},
};

void AccelerometerHandler(const PlatformAccelerometerData& data)
{
    float x = static_cast<float>(data.x), y = static_cast<float>(data.y);
    // The content turns about the screen's normal, so z passes unchanged.
    CompensateForOrientation(PalvoCurrentOrientation(), x, y);
    PalvoSetAcceleration(x, y, static_cast<float>(data.z), data.timestamp);
}
}

void CompensateForOrientation(int orientation, float& x, float& y)
{
    // Both results read both inputs, so the originals are saved before either is overwritten.
    // Orientation 3 turns (0.5, -1) into (1, 0.5).
    const float ox = x, oy = y;
    switch (orientation)
    {
        case 2: x = -ox; y = -oy; break;
        case 3: x = -oy; y = ox; break;
        case 4: x = oy; y = -ox; break;
        default: break;
    }
}

float CompensateHeading(int orientation, float heading)
{
    float turn = 0.0f;
    switch (orientation)
    {
        case 2: turn = -180.0f; break;
        case 3: turn = -270.0f; break;
        case 4: turn = -90.0f; break;
        default: break;
    }
    // fmod keeps the sign of its dividend, so 360 is added before the turn. A heading of 10 with
    // orientation 4 gives 10 + 360 - 90 = 280; 350 with orientation 1 gives 710, which wraps to
    // 350.
    return std::fmod(heading + 360.0f + turn, 360.0f);
}

void CompensateAttitude(int orientation, float* a)
{
    // Keeps the table index within range. Orientation 1 also returns here, as its row is the
    // identity.
    if (orientation < 2 || orientation > 4)
        return;
    const float* q = kOrientationQuaternions[orientation - 1];
    // The quaternion product a * q, in that order; swapping the factors would give a different
    // rotation in general. The results wait in locals because the four sums read the old
    // components of a. An identity attitude with orientation 3 becomes that row itself, (0, 0,
    // 0.7071, -0.7071).
    const float x = a[3] * q[0] + a[0] * q[3] + a[1] * q[2] - a[2] * q[1];
    const float y = a[3] * q[1] - a[0] * q[2] + a[1] * q[3] + a[2] * q[0];
    const float z = a[3] * q[2] + a[0] * q[1] - a[1] * q[0] + a[2] * q[3];
    const float w = a[3] * q[3] - a[0] * q[0] - a[1] * q[1] - a[2] * q[2];
    a[0] = x;
    a[1] = y;
    a[2] = z;
    a[3] = w;
}

void PalvoInitMotionSensors()
{
    if (s_Queue == nullptr)
        s_Queue = std::make_unique<PlatformOperationQueue>();
    // Remembered before creation, so that a repeated call starts gyroscope and device-motion
    // updates again but leaves the accelerometer as it was.
    const bool created = s_Manager == nullptr;
    if (created)
        s_Manager = std::make_unique<PlatformMotionManager>();
    if (g_PalvoGyroscopeEnabled)
    {
        if (s_Manager->IsGyroAvailable())
            s_Manager->StartGyroUpdates(s_GyroUpdateInterval);
        if (s_Manager->IsDeviceMotionAvailable())
            s_Manager->StartDeviceMotionUpdates(s_GyroUpdateInterval);
    }
    if (!created || !s_Manager->IsAccelerometerAvailable())
        return;
    const int frequency = PalvoGetAccelerometerFrequency();
    // A frequency below 1 leaves the accelerometer off and keeps the division below from meeting
    // zero. A frequency of 60 gives an interval of 1/60 second.
    if (frequency >= 1)
    {
        s_Manager->StartAccelerometerUpdates(s_Queue.get(), &AccelerometerHandler);
        s_Manager->SetAccelerometerUpdateInterval(1.0 / frequency);
    }
}

void PalvoStopMotionSensors()
{
    if (s_Manager != nullptr)
    {
        // Updates stop before the manager goes, and the manager goes before the queue, because it
        // was handed a plain pointer to the queue that s_Queue owns.
        s_Manager->StopGyroUpdates();
        s_Manager->StopDeviceMotionUpdates();
        s_Manager->StopAccelerometerUpdates();
        s_Manager.reset();
    }
    s_Queue.reset();
}

void ResetMotionSensors()
{
    PalvoStopMotionSensors();
}

void PalvoUpdateGyroscope()
{
    // No gyroscope or device motion runs here: every vector reads zero, the attitude identity.
    const int orientation = PalvoCurrentOrientation();
    // In order: rotation rate, unbiased rotation rate, user acceleration and gravity.
    float vectors[4][3] = {};
    for (float* v : vectors)
        CompensateForOrientation(orientation, v[0], v[1]);
    PalvoSetGyroRotationRate(0, vectors[0][0], vectors[0][1], vectors[0][2]);
    PalvoSetGyroRotationRateUnbiased(0, vectors[1][0], vectors[1][1], vectors[1][2]);
    PalvoSetUserAcceleration(0, vectors[2][0], vectors[2][1], vectors[2][2]);
    PalvoSetGravity(0, vectors[3][0], vectors[3][1], vectors[3][2]);
    float attitude[4] = {0, 0, 0, 1};
    // For orientations 2 to 4 the engine therefore receives the orientation's own quaternion, not
    // the identity.
    CompensateAttitude(orientation, attitude);
    PalvoSetGyroAttitude(0, attitude[0], attitude[1], attitude[2], attitude[3]);
}

void LocationServiceDelegate::DidUpdateLocations(const std::vector<PlatformLocation>& locations)
{
    // Set even for an empty list, which leaves the engine's last location as it was.
    m_LocationStatus = 2;
    if (locations.empty())
        return;
    // Of several locations just the last in the list is passed on.
    const PlatformLocation& l = locations.back();
    PalvoSetLastLocation(l.timestamp, static_cast<float>(l.latitude), static_cast<float>(l.longitude), static_cast<float>(l.altitude),
                         static_cast<float>(l.horizontalAccuracy), static_cast<float>(l.verticalAccuracy));
}

void LocationServiceDelegate::DidUpdateHeading(const PlatformHeading& heading)
{
    m_HeadingStatus = 2;
    const int orientation = PalvoCurrentOrientation();
    float x = static_cast<float>(heading.x), y = static_cast<float>(heading.y);
    // The raw x and y are turned as a vector; the two compass angles need CompensateHeading
    // instead.
    CompensateForOrientation(orientation, x, y);
    float magnetic = static_cast<float>(heading.magneticHeading), trueHeading = static_cast<float>(heading.trueHeading);
    if (kCompensateOrientation)
    {
        magnetic = CompensateHeading(orientation, magnetic);
        trueHeading = CompensateHeading(orientation, trueHeading);
    }
    PalvoSetLastHeading(magnetic, trueHeading, x, y, static_cast<float>(heading.z), heading.timestamp);
}

void LocationServiceDelegate::DidFail()
{
    // One failure marks both services; a later update sets its own status back to 2.
    m_LocationStatus = 3;
    m_HeadingStatus = 3;
}
