#pragma once

// The player's pause state for the modules below the player. The player gives its query at
// start-up; until then (or in a program without the player) every module reads running (0).
typedef int (*PlayerPauseQuery)();
void SetPlayerPauseQuery(PlayerPauseQuery query);
int QueryPlayerPause();
