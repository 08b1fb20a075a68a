#pragma once
// The game clock and the delayed-call manager that runs coroutines (fades, the caret's blink), as
// the player has them, for the UI benchmarks and fuzz targets that start without a scene.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Time/TimeManager.h"

inline void StartGameClockAndDelayedCalls()
{
    auto* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
    time->ResetToDefaults();
    time->OnAfterLoad(kDefaultAwakeFromLoad);
    SetManagerByIndex(kTimeManager, time);
    time->ResetTime(true);
    SetManagerByIndex(kDelayedCallManager, NewObjectWithInstanceID<DelayedCallManager>(kMemBaseObject));
}
