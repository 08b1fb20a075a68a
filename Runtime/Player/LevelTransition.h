#pragma once

#include <string>

// The player's steps around a scene replacing the current one.

// Destroys the previous level's game objects, except those hidden with the don't-save flag (the
// scene loader marks what must survive) and persistent ones, then drops the finished scenes.
void UnloadPreviousLevel();
// Brings the engine up to date once a level's objects are in.
void FinishLevelLoad();
// Bookkeeping hooks of scene activation that have nothing to do in this player.
void CleanupAfterSceneLoad();
void RecordLoadedLevelPath(const std::string& levelPath);
