#pragma once

#include <cstdint>

// Seconds a download still needs at the average rate so far: infinite before any byte arrived
// (not a number when the total is 0 too), 0 once more than the total arrived.
double EstimateDownloadTimeLeft(int32_t received, int32_t total, double startTime);
// The same with the present moment given, for callers that already read the clock.
double EstimateDownloadTimeLeftAt(int32_t received, int32_t total, double startTime, double now);
