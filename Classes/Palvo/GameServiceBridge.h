#pragma once

// The application layer's side of the phone's game service, notifications and ads: the hooks the
// script bindings call, over the stand-in services. Answers the system makes on its own threads
// wait in a queue (method name, integer or none) and reach managed code on the main thread, one
// per frame, through the player loop's queued-request hook; the others are made at once.

#include <cstddef>

struct GameServiceFixture;

void InstallGameServiceBridge();
// Forgets queued answers, the cached photo and open leaderboard loads; the service stops.
void UninstallGameServiceBridge();

// The service of the fixture (the player's --game-service); without one it is unavailable.
void StartGameService(const GameServiceFixture& fixture);

// The oldest queued answer to managed code; false when none waits.
bool RunQueuedGameServiceAnswer();
size_t QueuedGameServiceAnswers();
// Returns once the service's worker has run every completion given so far (tests).
void WaitForGameServiceWorker();
