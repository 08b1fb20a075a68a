/*
 * Estimates the seconds left of a download by dividing the missing bytes by the average rate since
 * its start.
 */
#include "Runtime/WebRequest/DownloadTimeEstimate.h"

#include "Platform/System/PlatformSystem.h"

double EstimateDownloadTimeLeftAt(int32_t received, int32_t total, double startTime, double now)
{
    // Wrapping 32-bit arithmetic, as the counts are kept.
    int32_t left = static_cast<int32_t>(static_cast<uint32_t>(total) - static_cast<uint32_t>(received));
    if (left < 0)
        left = 0;
    double elapsed = now - startTime;
    // The floor avoids dividing by zero at the start: 50 of 150 bytes at 0 seconds count as 500 a
    // second, leaving 0.2 seconds.
    if (elapsed < 0.1)
        elapsed = 0.1;
    const double rate = static_cast<double>(received) / elapsed;
    return static_cast<double>(left) / rate;
}

double EstimateDownloadTimeLeft(int32_t received, int32_t total, double startTime)
{
    return EstimateDownloadTimeLeftAt(received, total, startTime, PalvoGetTimeSinceStartup());
}
