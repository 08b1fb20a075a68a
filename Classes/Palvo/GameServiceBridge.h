#pragma once

// The application layer's side of the phone's game service, notifications and ads: the hooks the
// script bindings call, over the stand-in services. Answers the system makes on its own threads
// wait in a queue (method name, integer or none) and reach managed code on the main thread, one
// per frame, through the player loop's queued-request hook; the others are made at once.

#include <cstddef>
#include <string>
#include <vector>

struct GameServiceFixture;

void InstallGameServiceBridge();
// Forgets queued answers, the cached photo and open leaderboard loads; the service stops.
void UninstallGameServiceBridge();

// The service of the fixture (the player's --game-service); without one it is unavailable.
void StartGameService(const GameServiceFixture& fixture);

// The person closes the presented sign-in or Game Center screen (the events' dismiss).
void DismissGameServiceScreen();
// The service reports that the local player signed out; nothing without a signed-in player.
void SignOutOfGameService();

// Queues an answer for a later frame, as the service's threads do.
void QueueGameServiceAnswer(const char* method, int value);

// The oldest queued answer to managed code; false when none waits.
bool RunQueuedGameServiceAnswer();
size_t QueuedGameServiceAnswers();
// Tests: every answer the bridge hands to scripts, as lines: "METHOD VALUE" for a direct one
// (profiles "SetUser INDEX ID friend 0|1", images "SetUserImage INDEX WxH format F"), "queue
// METHOD [VALUE]" when queued and "deliver METHOD [VALUE]" when a frame delivers it.
void TraceGameServiceAnswers(bool on);
std::vector<std::string> TakeGameServiceTrace();
// Returns once the service's worker has run every completion given so far (tests).
void WaitForGameServiceWorker();
