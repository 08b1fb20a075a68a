#pragma once
// Object locks. An object's monitor word is null while nobody holds or waits on it; a record from a
// lock-free pool is attached while it is in use and goes back when the last holder leaves.
#include <cstdint>

#include "libkovra/metadata/Records.h"

namespace kovra::vm::Monitor
{
    // Limits in milliseconds: -1 waits without a limit, 0 does not wait.
    void Enter(KovraObject* object);
    bool TryEnter(KovraObject* object, int32_t timeoutMs);
    void Exit(KovraObject* object);
    // False only when the wait ended by its limit. The lock is held again on return.
    bool Wait(KovraObject* object, int32_t timeoutMs);
    void Pulse(KovraObject* object);
    bool IsLocked(KovraObject* object);
    // True when the calling thread holds the object's lock.
    bool IsOwnedByCurrentThread(KovraObject* object);
}
