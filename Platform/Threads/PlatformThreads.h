#pragma once

#include <cstdint>

// Thread services of the phone's system that the engine's threads use: naming, the absolute-time
// counter and its time base.

// Names the calling thread (visible in ps -L and top -H). The naming function is looked up at run
// time; answers false when the system has none or refuses. Names are cut to the system's limit.
bool PalvoSetCurrentThreadName(const char* name);

// The calling thread's name as the system reports it (empty when unknown).
void PalvoGetCurrentThreadName(char* out, uint32_t capacity);

// A monotonic tick counter; ticks * numer / denom gives nanoseconds.
uint64_t PalvoGetAbsoluteTime();
void PalvoGetAbsoluteTimeBase(uint32_t* numer, uint32_t* denom);
