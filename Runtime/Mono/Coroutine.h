#pragma once
// A managed enumerator that a MonoBehaviour steps over several frames. Each wait is one delayed
// call or one completion callback holding a reference on the record.
#include <cstdint>

#include "Runtime/Mono/MonoBehaviour.h"

class AsyncOperation;

struct Coroutine
{
    CoroutineListNode links;
    ScriptingObject* enumerator = nullptr;
    uint32_t enumeratorHandle = 0;
    const ScriptingMethod* method = nullptr;
    const ScriptingMethod* moveNext = nullptr;
    const ScriptingMethod* current = nullptr;
    MonoBehaviour* owner = nullptr;
    int32_t refCount = 1;
    int32_t heldByManagedObject = 0;
    uint8_t finished = 0;
    Coroutine* waiter = nullptr;
    Coroutine* awaited = nullptr;
    AsyncOperation* operation = nullptr;

    static Coroutine* FromLinks(CoroutineListNode* node) { return reinterpret_cast<Coroutine*>(node); }

    static void Run(Coroutine* record);
    static void ProcessCurrent(Coroutine* record);
    static void HandleYieldedValue(Coroutine* record, ScriptingObject* value);
    static void ContinueCoroutine(Object* behaviour, void* record);
    static void Release(void* record);
    static void ReleaseFromManaged(Coroutine* record);
    // The finaliser of the managed Coroutine runs on the finalizer thread: the release is queued
    // to the main thread (records are main-thread data) and made in its next frame.
    static void ReleaseFromManagedOnAnyThread(Coroutine* record);
    static void Detach(Coroutine* record);
    // The behaviour's delayed-call key of a continuation.
    static void Schedule(Coroutine* record, int mode, float delay);
};

// How many records exist (tests check that finished coroutines are freed).
int GetLiveCoroutineCount();
// No finaliser runs once the runtime has shut down: the finished records that managed objects still
// held are freed, and releases still queued for them are dropped.
void FreeCoroutinesHeldAtShutdown();
