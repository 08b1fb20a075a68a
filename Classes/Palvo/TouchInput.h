#pragma once

// Touches: recorded into a live table of 128 slots as the system reports them, exported once per
// frame (before scripts run) into the frame table that scripts read. A slot's index is its
// touch's finger id.

#include <vector>

#include "Platform/Application/PlatformInput.h"
#include "Runtime/AppBridge/AppLayerServices.h"

constexpr int kMaxTouches = 128;

void InitInput();
void ResetTouches();
void ShutdownInput();
void ProcessTouchEvents(const std::vector<PlatformTouch>& changed, const std::vector<PlatformTouch>& all);
void UpdateTouches();

int GetTouchCount();
// False only when the index is above the frame's count.
bool GetTouchRecord(int index, TouchRecord* destination);
bool CopyTouch(int index, TouchRecord* destination);
int CountActiveTouches();
bool IsMousePresent();
