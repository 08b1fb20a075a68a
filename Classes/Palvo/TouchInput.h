#pragma once

// Touches: recorded into a live table of 128 slots as the system reports them, exported once per
// frame (before scripts run) into the frame table that scripts read. A slot's index is its
// touch's finger id.

#include <vector>

#include "Platform/Application/PlatformInput.h"
#include "Runtime/AppBridge/AppLayerServices.h"

constexpr int kMaxTouches = 128;

class PlatformView;

// Stylus angles and precise positions are read only when set; main switches it off.
extern bool g_PalvoStylusEnabled;

// Mode 0: the view's touches are ignored; 1: they are recorded in the main view's coordinates;
// any other mode: neither.
void PalvoSetViewTouchProcessing(PlatformView* view, int mode);
void PalvoDropViewTouchProcessing(PlatformView* view);

void InitInput();
void ResetTouches();
void ShutdownInput();
// How many times the input has been shut down in this process.
int ShutdownInputCount();
void ProcessTouchEvents(const std::vector<PlatformTouch>& changed, const std::vector<PlatformTouch>& all);
void UpdateTouches();

int GetTouchCount();
// False only when the index is above the frame's count.
bool GetTouchRecord(int index, TouchRecord* destination);
bool CopyTouch(int index, TouchRecord* destination);
int CountActiveTouches();
bool IsMousePresent();
