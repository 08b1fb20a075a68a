#pragma once

#include <string>

// The player's steps around a scene replacing the current one, as the scene loader calls them.
// The player fills the record at start-up; a null step is one the running program lacks.
struct LevelTransitionHooks
{
    void (*unloadPreviousLevel)();
    void (*finishLevelLoad)();
    void (*cleanupAfterSceneLoad)();
    void (*recordLoadedLevelPath)(const std::string& levelPath);
};

// Zeroed static storage: the player may fill it from a file initialiser.
LevelTransitionHooks& GetLevelTransitionHooks();
