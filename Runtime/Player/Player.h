#pragma once

#include <string>

// Engine start-up and shutdown, driven by the application layer:
// EngineStaticInitialize, SetupArgv, PlayerInitEngineNoGraphics, PlayerInitEngineGraphics,
// PlayerLoadFirstScene, frames of PlayerLoop, PlayerCleanup, EngineStaticCleanup.

enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPaused = 2,
};

void EngineStaticInitialize();
void EngineStaticCleanup();

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
bool InitializeEngine();
bool PlayerInitEngineGraphics();
bool InitializeEngineGraphics();
void PlayerLoadFirstScene();
// Loads the first scene of the build settings ("level0" with "sharedassets0.assets"). Synchronous
// loading waits for it and answers null; asynchronous loading answers the queued operation, of
// which the caller owns one reference. Null without the data.
class LoadSceneOperation* LoadFirstScene(bool asynchronous);

void SetPlayerPause(int state, bool sendCallbacks = true);
int GetPlayerPause();
void SetPlayerFocus(bool focused);
void SetRunInBackground(bool run);

bool PlayerCleanup(bool forceQuit);
bool PlayerSendQuit(bool forceQuit);
void CleanupEngine();
bool CleanupEngineGraphics();
void DestroyAllObjectsAtShutdown();
void UpdateMouseInsideScreen();

int GetRuntimePlatform();
void SleepTenMilliseconds();

bool IsEngineStaticInitialized();
bool IsGraphicsInitialized();

// File names of the player's data.
const std::string& GetPlayerDataArchiveName();
const std::string& GetGlobalGameManagersName();

// The text of "Initialize engine version: %s": the version and the source revision.
const char* GetEngineVersionText();
