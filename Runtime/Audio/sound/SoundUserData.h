#pragma once

#include <cstdint>

#include "Runtime/Core/MainThread.h"

// The user data given to the sound layer for sounds and channels: a tag naming the type, then the
// object. Callbacks that find a record with another tag treat it as no object.
struct SoundUserData
{
    uint32_t m_Tag;
    void* m_Instance;
    const char* m_TypeText;
};

// The CRC-32 of the type text, computed once per type.
uint32_t SoundUserDataTag(const char* typeText);

// Logs "Function <text> may only be called from main thread!" off the main thread; false then.
// Every sound and channel operation passes here: on the main thread it costs the thread test.
bool ReportNotMainThread(const char* text);
inline bool CheckMainThread(const char* text) { return CurrentThreadIsMainThread() || ReportNotMainThread(text); }

// Ends the process (code 1) when a loop started at `startTime` has run more than 15 seconds.
void CheckStuckInLoop(double startTime, const char* file, int line);
// The guard reads the engine's time since start-up.
double StuckLoopStartTime();
#define SOUND_STUCK_LOOP_START() const double stuckLoopStart = StuckLoopStartTime()
#define SOUND_STUCK_LOOP_CHECK() CheckStuckInLoop(stuckLoopStart, __FILE__, __LINE__)
