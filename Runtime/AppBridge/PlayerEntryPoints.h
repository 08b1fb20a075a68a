#pragma once

// The engine's entry points for the application layer: start-up in two stages, frames, pause
// and focus, shutdown, and the player settings the application reads. Main thread only.
// Start-up failures print "   <message>" and end the process with exit code 1.

#include <cstdarg>
#include <cstdint>

#include "Runtime/Graphics/NativePlugins.h"

// The engine runtime and the command line (every argument; the engine reads its own options).
void PalvoParseCommandLine(int argc, const char* const* argv);
// The engine without graphics on the bundle's data folder, "<bundle>/Data" unless one is given.
void PalvoStartEngineWithoutGraphics(const char* bundlePath, const char* dataFolder = nullptr);
// Graphics: the device for the selected rendering API (none while none was selected), the
// application's surface, the engine's graphics managers.
void PalvoStartEngineGraphics();
// The first scene, then the device's render timing starts.
void PalvoLoadFirstScene();
// Whether the first scene's files were missing or refused when opened (after saying which on
// standard error). The engine goes on with what it could read; a player started to show that
// scene stops.
bool PalvoFirstSceneFailed();
// Player clean-up and engine runtime shutdown; safe to call once after start-up.
void PalvoShutdownEngine();

void PalvoRunPlayerLoopDefault();
// One frame; afterwards, when a script asked to quit, the engine shuts down and the application
// ends through its quit path.
void PalvoRunPlayerLoop(bool noPresent);
void PalvoUpdateInput();
void PalvoSetPlayerFocus(bool focused);
void PalvoPause(bool paused);
bool PalvoIsPaused();
void PalvoSetWillResignActive();
void PalvoSetDidBecomeActive();
void PalvoFinishVideoOnResign();
void PalvoShowPendingKeyboard();
void PalvoFinishRendering();
// Asks the application to quit as a script does: the next frame shuts the engine down.
void PalvoRequestQuit();

// A rendering plug-in linked into the application: no library, these two entries; with a device
// already there the set-device entry hears event 0 at once. Answers what the registration does.
int PalvoRegisterRenderingPlugin(PluginDeviceEventFunc setDevice, PluginRenderEventFunc renderEvent);

// The build settings' graphics APIs as rendering-API codes (4 Metal, 3 GLES3, 2 GLES2), at most
// `maxCount` entries of the list looked at; 2 alone when none of them is one of the three.
int PalvoGetRenderingAPIs(int maxCount, int* apis);

typedef int (*PalvoConsoleCallback)(int consoleType, const char* format, va_list args);
// Every console line goes to the callback; a 0 answer swallows the line.
void PalvoSetConsoleCallback(PalvoConsoleCallback callback);

// Player settings, read at each call (defaults before the settings are loaded).
bool PalvoGetDisableDepthAndStencilBuffers();
bool PalvoGetUseOSAutorotation();
int PalvoGetAccelerometerFrequency();
int PalvoGetAppBackgroundBehavior();
// The current quality level's anti-aliasing (the default without quality settings), 0 to 4.
int PalvoGetDesiredMSAASampleCount(int defaultSampleCount);
bool PalvoGetSRGBRequested();
// The target frame rate: 30 when unset (0 or less), at most 60.
int PalvoGetTargetFrameRate();

// Engine side of the displays: the rendering API chosen by the application, which displays
// the engine renders into (only 0), the display list changed, and a display's size record.
int PalvoQueryRenderingAPI();
void PalvoUpdateDisplayList();
// The screens the managed display list is made of (the application layer's: the available ones,
// in the system's order, main first) and the rebuild of that list (the script host's). The count
// of handles written, at most `capacity`.
typedef int (*PalvoDisplayHandleSource)(intptr_t* handles, int capacity);
typedef void (*PalvoDisplayListRebuilder)(const intptr_t* handles, int count);
void PalvoSetDisplayHandleSource(PalvoDisplayHandleSource source);
void PalvoSetDisplayListRebuilder(PalvoDisplayListRebuilder rebuilder);
// The display's record of 22 values, the seventh and eighth its rendering size; null for an
// index above 7 or without a display.
int* PalvoRefreshDisplayRecord(int index);
int PalvoStartupInitValue();
