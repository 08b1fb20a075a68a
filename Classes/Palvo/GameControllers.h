#pragma once

// Game controllers as the engine sees them: joystick axes and the keys "joystick J button B"
// (J = the controller's place in the list + 1) and "joystick button B" (any controller), polled
// once per frame after the touches.

#include "Platform/GameControllers/PlatformGameControllers.h"

void PalvoUpdateJoysticks();
// Sets "joystick J button B" and ORs the state into the aggregated "joystick button B".
void ReportAggregatedJoystickButton(int joystick, int button, bool pressed);
// One controller's axes and buttons for joystick J (the per-controller step of the poll).
void ReportController(PlatformGameController& controller, int joystick, bool paused);
// Back to before the first poll (tests).
void ResetGameControllers();
