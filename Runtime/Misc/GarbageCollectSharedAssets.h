#pragma once

#include <cstddef>
#include <cstdint>

class Object;

// Deletion in batches: the main thread detaches each object (id map, clean-up) and the
// "BatchDeleteObjects" thread runs the destructors and frees the memory. Without the thread the
// destructors run at once on the calling thread.
constexpr size_t kMaxDeleteBatchSize = 256;

struct DeleteBatch
{
    uint64_t capacity;
    uint64_t size;
    Object** objects;
};

void StartBatchDeleteThread();
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();

// Reserves a batch for min(count, 256) objects; count is at least 1.
void BeginDeleteBatch(DeleteBatch& batch, size_t count);
// Detaches the batch's objects on this thread and hands the batch to the deletion thread.
void FinishDeleteBatch(DeleteBatch& batch);
// Deletes the listed objects in batches of at most 256; vanished IDs are skipped.
void DeleteObjectsByInstanceID(const int32_t* instanceIDs, size_t count);
// Batches handed over since start-up (diagnostics).
uint64_t GetSubmittedDeleteBatchCount();

// Unused-asset collection: every loaded object that nothing live refers to is deleted.
struct GarbageCollectorMarkingState;
void CollectUnusedAssets(bool includeManaged);
// Marking entry points for classes' scan code and the marking callbacks of the global callbacks.
void MarkInstanceIDAsLive(int32_t instanceID, GarbageCollectorMarkingState* state);
void MarkObjectAsLive(Object* object, GarbageCollectorMarkingState* state);

// The script host's part of a collection that includes managed objects: a walk over what managed
// code references (the other managed threads stay stopped from begin to end; nothing managed may be
// allocated meanwhile), the scan of a script behaviour (its script, its instance and its
// coroutines' enumerators) and the unload step of an unused one. Null while no script host runs.
struct UnusedAssetScriptingHooks
{
    void* (*beginLiveness)(int32_t maxCount, GarbageCollectorMarkingState* state);
    void (*markFromStatics)(void* liveness);
    void (*markScriptBehaviour)(Object& behaviour, void* liveness, GarbageCollectorMarkingState* state);
    void (*endLiveness)(void* liveness);
    void (*disableForUnload)(Object& behaviour);
};
void SetUnusedAssetScriptingHooks(const UnusedAssetScriptingHooks* hooks);

// ClassIDs whose objects are marked but never scanned.
bool ClassHoldsNoReferences(int32_t classID);
