/*
 * Deletes engine objects in batches and finds the loaded objects that nothing live refers to.
 * CollectUnusedAssets snapshots the instance ID map into candidates, picks roots, maps the
 * remaining IDs to candidate indices, then marks outward from the roots, global managers,
 * callbacks and, with a script host, managed code. What stays unmarked goes by instance ID to
 * DeleteObjectsByInstanceID, which fills batches between BeginDeleteBatch and FinishDeleteBatch.
 * Clean-up runs on the calling thread under the registry lock; destructors run on the thread
 * behind s_BatchDelete, fed through a ring buffer, or inline when that pointer is null.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <atomic>
#include <ctime>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Threads/StreamingRingBuffer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kRingSize = 0x100000;

struct BatchDeleteState
{
    Thread thread;
    StreamingRingBuffer ring;
};

// Null means no thread. The batch functions choose ring or heap memory by this pointer, so it must
// not change between BeginDeleteBatch and FinishDeleteBatch.
BatchDeleteState* s_BatchDelete;
std::atomic<uint64_t> s_SubmittedBatches{0};

// Reads records of a count followed by that many pointers, the layout BeginDeleteBatch writes. A
// count of zero is the stop signal from StopBatchDeleteThread.
void* BatchDeleteLoop(void*)
{
    StreamingRingBuffer& ring = s_BatchDelete->ring;
    for (;;)
    {
        const uint32_t count = ring.ReadValue<uint32_t>();
        if (count == 0)
            return nullptr;
        Object* const* objects = static_cast<Object* const*>(ring.ReadData(count * sizeof(Object*), 8));
        for (uint32_t i = 0; objects != nullptr && i < count; ++i)
        {
            if (objects[i] != nullptr)
                Object::DeleteObjectInternal(objects[i]);
        }
        // Space is given back after the last pointer is used; released earlier, the writer could
        // reuse it while the loop still reads.
        ring.ReadReleaseData();
    }
}

int64_t Ticks()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double TicksToMilliseconds(int64_t ticks)
{
    return static_cast<double>(static_cast<float>(static_cast<double>(ticks) * 1e-9) * 1000.0f);
}
}

void StartBatchDeleteThread()
{
    if (s_BatchDelete != nullptr)
        return;
    s_BatchDelete = PALVO_NEW(BatchDeleteState, kMemGarbageCollector);
    // The loop reads the global state as soon as it starts, so pointer and ring are set up before
    // Launch.
    s_BatchDelete->ring.Create(StreamingRingBuffer::kModeRing, kRingSize);
    s_BatchDelete->thread.SetName("BatchDeleteObjects");
    s_BatchDelete->thread.SetPriority(kBelowNormalPriority);
    s_BatchDelete->thread.Launch(&BatchDeleteLoop, nullptr);
}

void StopBatchDeleteThread()
{
    if (s_BatchDelete == nullptr)
        return;
    // The zero count queues behind batches already submitted, so the loop deletes those before it
    // returns.
    s_BatchDelete->ring.WriteValue<uint32_t>(0);
    s_BatchDelete->ring.WriteSubmitData();
    s_BatchDelete->thread.WaitForExit(false);
    // Freed after the join, because the loop uses the ring inside this state until it returns.
    PALVO_DELETE(s_BatchDelete, kMemGarbageCollector);
    s_BatchDelete = nullptr;
}

bool IsBatchDeleteThreadRunning() { return s_BatchDelete != nullptr; }

uint64_t GetSubmittedDeleteBatchCount() { return s_SubmittedBatches.load(); }

// Opens a batch; the caller stores at most capacity pointers, sets size and calls
// FinishDeleteBatch. With the thread running, count and slots form one unfinished ring record, so
// batches must not overlap.
void BeginDeleteBatch(DeleteBatch& batch, size_t count)
{
    // Clamped to 1..256: 0 gives 1, 100 stays 100, 600 gives 256. A zero written to the ring would
    // end the deletion thread.
    const uint32_t c = static_cast<uint32_t>(count == 0 ? 1 : (count < kMaxDeleteBatchSize ? count : kMaxDeleteBatchSize));
    batch.capacity = c;
    batch.size = 0;
    if (s_BatchDelete != nullptr)
    {
        // Capacity goes out before the final size is known, so the reader walks the whole capacity
        // and unused slots must hold null.
        s_BatchDelete->ring.WriteValue<uint32_t>(c);
        batch.objects = static_cast<Object**>(s_BatchDelete->ring.WriteReserve(c * sizeof(Object*), 8));
    }
    else
    {
        batch.objects = static_cast<Object**>(
            AllocateLabelled(c * sizeof(Object*), kDefaultMemoryAlignment, kMemGarbageCollector, kAllocateOptionNone, __FILE__, __LINE__));
    }
}

void FinishDeleteBatch(DeleteBatch& batch)
{
    {
        ObjectRegistryLock lock;
        for (uint64_t i = 0; i < batch.size; ++i)
        {
            if (batch.objects[i] != nullptr)
                Object::CleanupForDestroy(batch.objects[i]);
        }
        // Reserved slots may hold leftovers, and both deletion paths visit them. With capacity 256
        // and size 200, slots 200 to 255 become null.
        for (uint64_t i = batch.size; i < batch.capacity; ++i)
            batch.objects[i] = nullptr;
    }
    s_SubmittedBatches.fetch_add(1);
    if (s_BatchDelete != nullptr)
    {
        s_BatchDelete->ring.WriteSubmitData();
    }
    else
    {
        for (uint64_t i = 0; i < batch.capacity; ++i)
        {
            if (batch.objects[i] != nullptr)
                Object::DeleteObjectInternal(batch.objects[i]);
        }
        FreeLabelled(batch.objects, kMemGarbageCollector);
    }
    batch.objects = nullptr;
    batch.size = batch.capacity = 0;
}

// Cuts the list into batches: 600 IDs go as 256, 256 and 88; an empty list does nothing. IDs
// should be distinct, as each slot is cleaned up and deleted on its own.
void DeleteObjectsByInstanceID(const int32_t* instanceIDs, size_t count)
{
    while (count > 0)
    {
        DeleteBatch batch;
        BeginDeleteBatch(batch, count);
        const size_t c = static_cast<size_t>(batch.capacity);
        for (size_t i = 0; i < c; ++i)
            batch.objects[i] = Object::IDToPointer(instanceIDs[i]);
        batch.size = c;
        FinishDeleteBatch(batch);
        instanceIDs += c;
        count -= c;
    }
}

// ---------------------------------------------------------------------------------------------
// Unused-asset collection

namespace
{
// Candidate flags pack the class ID into the low 29 bits and three switches above it: class 28,
// persistent and marked, is 0x6000001C.
constexpr uint32_t kClassMask = 0x1FFFFFFFu;
constexpr uint32_t kMarkedBit = 1u << 29;
constexpr uint32_t kPersistentBit = 1u << 30;
constexpr uint32_t kHideFlag32Bit = 1u << 31;
constexpr int kHideFlag32 = 32;
constexpr int32_t kMonoBehaviourClassID = 114;
constexpr int32_t kAssetBundleClassID = 142;

struct Candidate
{
    Object* object;
    uint32_t flags;
};

const UnusedAssetScriptingHooks* s_ScriptingHooks;

template<class T>
using GCVector = std::vector<T, stl_allocator<T, kMemDynamicArray>>;
}

struct GarbageCollectorMarkingState;

// Marks every reference it visits, leaving it unchanged.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorMarkingState* state) : m_State(state) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        MarkInstanceIDAsLive(instanceID, m_State);
        return instanceID;
    }

private:
    GarbageCollectorMarkingState* m_State;
};

struct GarbageCollectorMarkingState
{
    // The script host's walk over managed references while it runs; null without one.
    void* managedLiveness = nullptr;
    // Map values, root queue and work stack all hold indices into this array, so its entries must
    // keep their places once marking starts.
    GCVector<Candidate> candidates;
    GCVector<int32_t> rootQueue;
    std::unordered_map<int32_t, int32_t> candidateMap;
    std::atomic<int32_t> rootCounter{0};
    GCVector<int32_t> workStack;
    // Holds the address of this state, so the state must not be copied or moved. Declared ahead of
    // visitor, which takes the collector's address.
    GenericSlowGarbageCollector collector{this};
    RemapTransfer visitor{0x2002000u, false, &collector};
};

// Objects of these classes are leaves for marking. Listing a class that does hold references would
// let the objects it refers to be deleted while in use.
bool ClassHoldsNoReferences(int32_t classID)
{
    switch (classID)
    {
        case 27: case 28: case 43: case 78: case 84: case 89: case 115: case 117:
        case 142: case 147: case 149: case 150: case 158: case 171:
            return true;
        default:
            return false;
    }
}

// Marks one candidate and queues it for scanning. The bit is set before the push, so a cycle ends:
// when A and B refer to each other, the scan of B finds A marked and stops there.
void MarkInstanceIDAsLive(int32_t instanceID, GarbageCollectorMarkingState* state)
{
    if (instanceID == 0 || state == nullptr)
        return;
    std::unordered_map<int32_t, int32_t>::const_iterator it = state->candidateMap.find(instanceID);
    // Roots chosen before the map was built and dropped candidates are absent from it, so
    // references to them end here.
    if (it == state->candidateMap.end())
        return;
    Candidate& c = state->candidates[static_cast<size_t>(it->second)];
    if ((c.flags & kMarkedBit) != 0)
        return;
    c.flags |= kMarkedBit;
    if (!ClassHoldsNoReferences(static_cast<int32_t>(c.flags & kClassMask)))
        state->workStack.push_back(it->second);
}

void MarkObjectAsLive(Object* object, GarbageCollectorMarkingState* state)
{
    if (object != nullptr)
        MarkInstanceIDAsLive(object->GetInstanceID(), state);
}

namespace
{
void MarkGameObjectOf(Object* component, GarbageCollectorMarkingState* state)
{
    MarkObjectAsLive(static_cast<Palvo::Component*>(component)->GetGameObjectPtr(), state);
}

// Marks what one live candidate refers to, without recursion: new finds land on the work stack for
// PopAndScanUntilEmpty.
void ScanLiveObject(GarbageCollectorMarkingState& state, int32_t index)
{
    const Candidate c = state.candidates[static_cast<size_t>(index)];
    const bool persistent = (c.flags & kPersistentBit) != 0;
    switch (c.flags & kClassMask)
    {
        case Palvo::GameObject::kClassID:
        {
            if (!persistent)
                return;
            Palvo::GameObject& go = *static_cast<Palvo::GameObject*>(c.object);
            for (int i = 0; i < go.GetComponentCount(); ++i)
                MarkObjectAsLive(go.GetComponentPtrAtIndex(i), &state);
            return;
        }
        case kMonoBehaviourClassID:
            // With a liveness walk running, the host scans the behaviour and the game object is
            // marked here; otherwise the transfer below visits the references.
            if (state.managedLiveness != nullptr)
            {
                if (persistent)
                    MarkGameObjectOf(c.object, &state);
                s_ScriptingHooks->markScriptBehaviour(*c.object, state.managedLiveness, &state);
                return;
            }
            c.object->TransferRemap(state.visitor);
            return;
        case Transform::kClassID:
        {
            Transform& t = *static_cast<Transform*>(c.object);
            if (persistent)
                MarkGameObjectOf(&t, &state);
            // Children and parent are both followed, so one live transform reaches its whole
            // hierarchy from any point in it.
            for (int i = 0; i < t.GetChildCount(); ++i)
                MarkObjectAsLive(&t.GetChild(i), &state);
            MarkObjectAsLive(t.GetParent(), &state);
            return;
        }
        default:
            c.object->TransferRemap(state.visitor);
            return;
    }
}

void PopAndScanUntilEmpty(GarbageCollectorMarkingState& state)
{
    while (!state.workStack.empty())
    {
        const int32_t index = state.workStack.back();
        state.workStack.pop_back();
        ScanLiveObject(state, index);
    }
}

void AppendCandidate(int32_t, Object* object, void* userData)
{
    if (object == nullptr)
        return;
    uint32_t flags = static_cast<uint32_t>(object->GetClassIDFromHeader()) & kClassMask;
    if (object->IsPersistent())
        flags |= kPersistentBit;
    if ((object->GetHideFlags() & kHideFlag32) != 0)
        flags |= kHideFlag32Bit;
    static_cast<GCVector<Candidate>*>(userData)->push_back(Candidate{object, flags});
}

void MarkAsRoot(GarbageCollectorMarkingState& state, int32_t index)
{
    Candidate& c = state.candidates[static_cast<size_t>(index)];
    c.flags |= kMarkedBit;
    if (!ClassHoldsNoReferences(static_cast<int32_t>(c.flags & kClassMask)))
        state.rootQueue.push_back(index);
}

}

void SetUnusedAssetScriptingHooks(const UnusedAssetScriptingHooks* hooks)
{
    // Just the pointer is kept, so the table must outlive its registration; null removes it.
    s_ScriptingHooks = hooks;
}

void CollectUnusedAssets(bool includeManaged)
{
    // Managed references count only through a script host; without one only native ones do.
    const UnusedAssetScriptingHooks* scripting = includeManaged ? s_ScriptingHooks : nullptr;
    const int64_t t0 = Ticks();
    const int32_t startCount = static_cast<int32_t>(InstanceIDMapSize());
    GarbageCollectorMarkingState* state = PALVO_NEW(GarbageCollectorMarkingState, kMemGarbageCollector);
    GCVector<Candidate>& candidates = state->candidates;

    // Find live objects.
    const int64_t t1 = Ticks();
    candidates.reserve(InstanceIDMapSize());
    InstanceIDMapForEach(&AppendCandidate, &candidates);
    state->rootQueue.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size();)
    {
        Candidate& c = candidates[i];
        const int32_t classID = static_cast<int32_t>(c.flags & kClassMask);
        const bool persistent = (c.flags & kPersistentBit) != 0;
        bool remove = false;
        bool root = false;
        // Non-persistent game objects and transforms leave the list, so they are neither deleted
        // nor scanned. Other non-persistent components become roots, behaviours only when attached
        // to a game object; an unattached one must be referenced or carry the hide flag to
        // survive.
        if (!persistent && (classID == Palvo::GameObject::kClassID || classID == Transform::kClassID))
            remove = true;
        else if (!persistent && classID == kMonoBehaviourClassID && static_cast<Palvo::Component*>(c.object)->GetGameObjectPtr() != nullptr)
            root = true;
        else if (!persistent && classID != kMonoBehaviourClassID && Object::IsDerivedFrom(classID, Palvo::Component::kClassID))
            root = true;
        else if (classID == kAssetBundleClassID)
            remove = true;
        else
            root = (c.flags & kHideFlag32Bit) != 0;

        if (remove)
        {
            // Swap-remove without advancing i, so the moved entry is examined next: dropping B
            // from A, B, C, D leaves A, D, C. Queued root indices are all below i and stay valid.
            candidates[i] = candidates.back();
            candidates.pop_back();
            continue;
        }
        if (root)
            MarkAsRoot(*state, static_cast<int32_t>(i));
        ++i;
    }
    const int64_t t2 = Ticks();

    // Object mapping: only unmarked candidates can still be found.
    const int64_t t3 = Ticks();
    state->candidateMap.reserve(candidates.size() * 2);
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        if ((candidates[i].flags & kMarkedBit) == 0)
            state->candidateMap.emplace(candidates[i].object->GetInstanceID(), static_cast<int32_t>(i));
    }
    const int64_t t4 = Ticks();

    // Mark.
    const int64_t t5 = Ticks();
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr)
            continue;
        std::unordered_map<int32_t, int32_t>::const_iterator it = state->candidateMap.find(manager->GetInstanceID());
        // The marked test keeps a manager that fills two slots from being queued twice.
        if (it != state->candidateMap.end() && (candidates[static_cast<size_t>(it->second)].flags & kMarkedBit) == 0)
            MarkAsRoot(*state, it->second);
    }
    state->workStack.reserve(candidates.size());
    // Starts before any scan, because ScanLiveObject picks its behaviour path by managedLiveness.
    if (scripting != nullptr)
        state->managedLiveness = scripting->beginLiveness(static_cast<int32_t>(candidates.size()), state);
    state->rootCounter.store(static_cast<int32_t>(state->rootQueue.size()));
    GetGlobalCallbacks().unusedAssetMarking.Invoke(static_cast<void*>(state));
    if (state->managedLiveness != nullptr)
        scripting->markFromStatics(state->managedLiveness);
    for (;;)
    {
        // fetch_sub returns the old value: three roots give indices 2, 1, 0, and then -1 ends the
        // loop.
        const int32_t index = state->rootCounter.fetch_sub(1) - 1;
        if (index < 0)
            break;
        ScanLiveObject(*state, state->rootQueue[static_cast<size_t>(index)]);
        PopAndScanUntilEmpty(*state);
    }
    // Needed when there are no roots: marks from the callbacks or managed statics would otherwise
    // stay unscanned on the stack.
    PopAndScanUntilEmpty(*state);
    if (state->managedLiveness != nullptr)
    {
        // Managed code runs again in disableForUnload, so the walk must end before deletion
        // starts.
        scripting->endLiveness(state->managedLiveness);
        state->managedLiveness = nullptr;
    }
    const int64_t t6 = Ticks();

    if (static_cast<int32_t>(InstanceIDMapSize()) != startCount)
        LogDebugMessage("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.", 0,
                        __FILE__, __LINE__, kLogError, 0, 0);

    // Delete.
    const int64_t t7 = Ticks();
    // IDs rather than pointers, since a behaviour's OnDisable may destroy other entries; each ID
    // is resolved again before use.
    std::vector<int32_t> unused;
    std::vector<int32_t> unusedBehaviours;
    for (const Candidate& c : candidates)
    {
        if ((c.flags & kMarkedBit) != 0)
            continue;
        unused.push_back(c.object->GetInstanceID());
        if ((c.flags & kClassMask) == static_cast<uint32_t>(kMonoBehaviourClassID))
            unusedBehaviours.push_back(c.object->GetInstanceID());
    }
    PALVO_DELETE(state, kMemGarbageCollector);
    // A script being unloaded hears OnDisable first; it may destroy objects itself.
    if (s_ScriptingHooks != nullptr && s_ScriptingHooks->disableForUnload != nullptr)
        for (int32_t id : unusedBehaviours)
            if (Object* behaviour = Object::IDToPointer(id))
                s_ScriptingHooks->disableForUnload(*behaviour);
    DeleteObjectsByInstanceID(unused.data(), unused.size());
    const int64_t t8 = Ticks();

    // Clean-up has already run on this thread, so the count is current even if destructors are
    // pending. Going from 5000 to 4200 prints 800 unloaded.
    const int32_t current = static_cast<int32_t>(InstanceIDMapSize());
    ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", startCount - current, current);
    const int64_t t9 = Ticks();
    ConsolePrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                  TicksToMilliseconds(t9 - t0), TicksToMilliseconds(t2 - t1), TicksToMilliseconds(t4 - t3),
                  TicksToMilliseconds(t6 - t5), TicksToMilliseconds(t8 - t7));
}
