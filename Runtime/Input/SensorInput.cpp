/*
 * Holds the latest motion, location and heading reports in three file-level records and forwards
 * joystick and key reports to the input manager. Setters overwrite the record and getters return
 * copies, so a sample that is not fetched before the next report is lost. There is no lock around
 * this state, so setters and getters must not run at the same time on different threads.
 */
#include "Runtime/Input/SensorInput.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"

namespace
{
MotionSamples InitialMotion()
{
    MotionSamples samples{};
    // The attitude starts as the identity quaternion (0, 0, 0, 1), since four zeros would not
    // describe a rotation.
    samples.attitude[3] = 1.0f;
    return samples;
}

MotionSamples s_Motion = InitialMotion();
LocationSample s_Location{};
HeadingSample s_Heading{};

void Store(float* out, float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
}

void PalvoSetGyroRotationRate(int, float x, float y, float z)
{
    Store(s_Motion.rotationRate, x, y, z);
}

void PalvoSetGyroRotationRateUnbiased(int, float x, float y, float z)
{
    Store(s_Motion.rotationRateUnbiased, x, y, z);
}

void PalvoSetGravity(int, float x, float y, float z)
{
    Store(s_Motion.gravity, x, y, z);
}

void PalvoSetUserAcceleration(int, float x, float y, float z)
{
    Store(s_Motion.userAcceleration, x, y, z);
}

void PalvoSetGyroAttitude(int, float x, float y, float z, float w)
{
    Store(s_Motion.attitude, x, y, z);
    s_Motion.attitude[3] = w;
}

MotionSamples GetMotionSamples()
{
    return s_Motion;
}

void ResetMotionSamples()
{
    s_Motion = InitialMotion();
    s_Location = LocationSample{};
    s_Heading = HeadingSample{};
}

void PalvoSetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy, float verticalAccuracy)
{
    s_Location = LocationSample{timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy};
}

void PalvoSetLastHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp)
{
    s_Heading = HeadingSample{magneticHeading, trueHeading, rawX, rawY, rawZ, timestamp};
}

LocationSample GetLastLocation()
{
    return s_Location;
}

HeadingSample GetLastHeading()
{
    return s_Heading;
}

void PalvoSetJoystickPosition(int joystick, int axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickAxis(joystick, axis, value);
}

void PalvoSetKeyState(int keyCode, int pressed)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(keyCode, pressed != 0);
}

int PalvoStringToKeyCode(const char* name)
{
    // Null has to be caught before the call below, which builds a std::string from the pointer.
    if (name == nullptr || *name == '\0')
        return 0;
    return KeyNameToCode(name);
}
