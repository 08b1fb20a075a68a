#pragma once

// The few services of the running application object that the engine asks for directly.

// The number of screens of the running application (1 when none runs).
int PalvoGetDisplayCount();
// Asks the root view controller to follow the device orientation again (nothing when no
// application runs).
void PlatformAttemptRotationToDeviceOrientation();
// Whether the system may dim the screen after a while without input, and the switch.
bool PlatformIsIdleTimerEnabled();
void PlatformSetIdleTimerEnabled(bool enabled);
