/*
 * Steps managed enumerators for a MonoBehaviour: CreateCoroutine builds a record and runs its
 * first step at once, and each yielded value decides what resumes it. A resume enters Run through
 * ContinueCoroutine, or directly when an awaited coroutine finishes. Lifetime rests on refCount:
 * the creator, a running step and a pending wait hold one reference each, and the Release that
 * reaches zero ends the record. A managed Coroutine object is not counted; its flag keeps the
 * finished record in memory until the managed side lets go. Stopping cancels matching delayed
 * calls first and then detaches the record.
 */
#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cstring>
#include <string>
#include <unordered_set>

#include "KovraSet/Layouts.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Threads/MainThreadCallQueue.h"

namespace
{
constexpr int kModeError = 1;
constexpr int kModeLog = 4;
// Also used for WaitForSeconds, with the seconds as the delay, and for the fallbacks that simply
// try again a frame later.
constexpr int kNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame;

// Raised in CreateCoroutine and lowered in FreeRecord, so a finished record that a managed object
// still holds counts as live.
std::atomic<int> s_LiveCoroutines{0};

void Log(const std::string& message, int mode, int32_t instanceID)
{
    LogDebugMessage(message.c_str(), 0, "", 0, mode, instanceID, 0);
}

int32_t OwnerID(const Coroutine* record)
{
    return record->owner != nullptr ? record->owner->GetInstanceID() : 0;
}

ScriptingClass* EngineClass(const char* name)
{
    return GetCommonScriptingClasses().Class("PalvoEngine", name);
}

// A class lookup that gave null answers false here, so the value falls through to the later cases
// of HandleYieldedValue.
bool Derives(ScriptingClass* klass, ScriptingClass* parent)
{
    return klass != nullptr && parent != nullptr && ScriptingClassIsSubclassOf(klass, parent);
}

// The native pointer a managed Coroutine, WWW or AsyncOperation holds in its first field.
void* FirstPointerField(ScriptingObject* object)
{
    // Reads just past the object header, the same place where CreateManagedCoroutine writes the
    // record pointer.
    void* value = nullptr;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + sizeof(KovraObject), sizeof(value));
    return value;
}

// Records a managed Coroutine object points at (main thread only), and the runtime they belong to:
// a release queued by a finaliser of an earlier runtime finds another generation and is dropped.
std::unordered_set<Coroutine*> s_HeldRecords;
std::atomic<uint32_t> s_HeldGeneration{0};

void FreeRecord(Coroutine* record)
{
    // Erased together with the delete, so the held set does not keep the address of a freed record
    // for a late queued release to match.
    s_HeldRecords.erase(record);
    delete record;
    s_LiveCoroutines.fetch_sub(1);
}

class QueuedCoroutineRelease : public MainThreadCall
{
public:
    QueuedCoroutineRelease(Coroutine* record, uint32_t generation) : m_Record(record), m_Generation(generation) {}
    void Call() override
    {
        // The record may have been freed since the call was queued, so it is looked up by address
        // and not dereferenced until both checks pass.
        if (m_Generation == s_HeldGeneration.load() && s_HeldRecords.count(m_Record) != 0)
            Coroutine::ReleaseFromManaged(m_Record);
    }

private:
    Coroutine* m_Record;
    uint32_t m_Generation;
};

ScriptingClass* IEnumeratorClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCoreTypes().ienumerator : nullptr;
}

bool MethodNameIs(const Coroutine* record, const char* name)
{
    // Records made straight from an enumerator have no method, so a stop by name does not match
    // them.
    return record->method != nullptr && std::strcmp(ScriptingMethodGetName(record->method), name) == 0;
}

// What a stop request looks for; only the field selected by kind is read, the others stay null.
struct ContinuationMatch
{
    enum Kind
    {
        kByName,
        kByEnumerator,
        kByRecord,
    } kind;
    const char* name;
    ScriptingObject* enumerator;
    Coroutine* record;
};

bool MatchContinuation(void* userData, void* matchData)
{
    const Coroutine* record = static_cast<const Coroutine*>(userData);
    const ContinuationMatch& match = *static_cast<const ContinuationMatch*>(matchData);
    switch (match.kind)
    {
    case ContinuationMatch::kByName:
        return MethodNameIs(record, match.name);
    case ContinuationMatch::kByEnumerator:
        return record->enumerator == match.enumerator;
    case ContinuationMatch::kByRecord:
        return record == match.record;
    }
    return false;
}

// Reaches coroutines that wait on a delayed call. Those waiting on another coroutine or an
// operation have no such call and are dealt with by Detach.
void CancelContinuations(MonoBehaviour& owner, const ContinuationMatch& match)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerInstance())
        calls->CancelCalls(owner.GetInstanceID(), &Coroutine::ContinueCoroutine, &MatchContinuation, const_cast<ContinuationMatch*>(&match));
}

// The oldest record of the list that matches: records are linked in at the front.
template<class Predicate>
Coroutine* FindOldest(CoroutineListNode& head, Predicate matches)
{
    // Started in the order A, B, C the list runs C, B, A from the head, so head.prev is A and the
    // walk goes from oldest to newest.
    for (CoroutineListNode* node = head.prev; node != &head; node = node->prev)
        if (matches(Coroutine::FromLinks(node)))
            return Coroutine::FromLinks(node);
    return nullptr;
}
}

int GetLiveCoroutineCount()
{
    return s_LiveCoroutines.load();
}

// Takes over a reference the caller has already added. Release is registered as the call's
// clean-up; without a manager the reference is dropped here and nothing will resume the record.
void Coroutine::Schedule(Coroutine* record, int mode, float delay)
{
    DelayedCallManager* calls = GetDelayedCallManagerInstance();
    if (calls == nullptr)
    {
        Release(record);
        return;
    }
    calls->ScheduleCall(&ContinueCoroutine, OwnerID(record), record, &Coroutine::Release, mode, delay, 0.0f);
}

// Resolves MoveNext and Current on the enumerator's own class, then runs the first step before
// returning. The result is null both when the start fails and when no wait is left after that
// step.
Coroutine* MonoBehaviour::CreateCoroutine(ScriptingObject* enumerator, const ScriptingMethod* method)
{
    const MonoManager* manager = GetMonoManagerPtr();
    const ScriptingMethod* moveNext = nullptr;
    const ScriptingMethod* current = nullptr;
    if (enumerator != nullptr && manager != nullptr)
    {
        moveNext = ScriptingObjectGetVirtualMethod(enumerator, manager->GetCoreTypes().ienumeratorMoveNext);
        current = ScriptingObjectGetVirtualMethod(enumerator, manager->GetCoreTypes().ienumeratorCurrent);
    }
    if (moveNext == nullptr || current == nullptr)
    {
        std::string message = "Coroutine couldn't be started!";
        if (method != nullptr)
        {
            message = "Coroutine '";
            message += ScriptingMethodGetName(method);
            message += "' couldn't be started!";
        }
        Log(message, kModeLog, GetInstanceID());
        return nullptr;
    }
    Coroutine* record = new Coroutine();
    s_LiveCoroutines.fetch_add(1);
    record->enumerator = enumerator;
    // The record keeps a raw pointer and stops compare it by address, so the enumerator must stay
    // alive and unmoved until Release frees the handle.
    record->enumeratorHandle = ScriptingGCHandleNewPinned(enumerator);
    record->method = method;
    record->moveNext = moveNext;
    record->current = current;
    record->owner = this;
    record->links.InsertAfter(m_Coroutines);

    Coroutine::Run(record);
    // Read before Release, which may free the record. A first yield of null leaves 2 (creation
    // plus the delayed call) and the record is returned; an enumerator that ends at once leaves 1,
    // so Release frees it.
    const int count = record->refCount;
    Coroutine::Release(record);
    return count >= 2 ? record : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutineIfEnumerator(ScriptingObject* returned, const ScriptingMethod* method)
{
    const ScriptingType* type = method != nullptr ? ScriptingMethodGetReturnType(method) : nullptr;
    ScriptingClass* declared = type != nullptr ? ScriptingClassFromType(type) : nullptr;
    // The declared return type must be exactly IEnumerator; a method declared with another type is
    // not started even if the object it returns could be enumerated.
    if (declared == nullptr || declared != IEnumeratorClass())
        return nullptr;
    return CreateCoroutine(returned, method);
}

ScriptingObject* MonoBehaviour::StartCoroutineManaged(ScriptingObject* enumerator)
{
    Palvo::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
    {
        std::string message = "Coroutine couldn't be started because the the game object '";
        message += GetName();
        message += "' is inactive!";
        Log(message, kModeError, GetInstanceID());
        return nullptr;
    }
    // A coroutine that finishes within its first step gives a null record and therefore a null
    // managed object, with no error logged for it.
    return CreateManagedCoroutine(CreateCoroutine(enumerator, nullptr));
}

Coroutine* MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObject* argument)
{
    // Checked before the method lookup, so an inactive object is what gets reported even when the
    // name is unknown too.
    Palvo::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
    {
        std::string message = "Coroutine '";
        message += name;
        message += "' couldn't be started because the the game object '";
        message += GetName();
        message += "' is inactive!";
        Log(message, kModeError, GetInstanceID());
        return nullptr;
    }
    const ScriptingMethod* method = FindMethod(name);
    if (method == nullptr)
    {
        std::string message = "Coroutine '";
        message += name;
        message += "' couldn't be started!";
        Log(message, kModeError, GetInstanceID());
        return nullptr;
    }
    return CallMethodOrCoroutine(method, argument);
}

ScriptingObject* MonoBehaviour::StartCoroutineByNameManaged(const char* name, ScriptingObject* argument)
{
    return CreateManagedCoroutine(StartCoroutineByName(name, argument));
}

ScriptingObject* MonoBehaviour::CreateManagedCoroutine(Coroutine* record)
{
    if (record == nullptr)
        return nullptr;
    ScriptingObject* object = ScriptingObjectNew(EngineClass("Coroutine"));
    if (object == nullptr)
        return nullptr;
    // From here the last Release leaves the memory in place with finished set, so a script can
    // still yield on a coroutine that has ended.
    record->heldByManagedObject = 1;
    s_HeldRecords.insert(record);
    std::memcpy(reinterpret_cast<char*>(object) + sizeof(KovraObject), &record, sizeof(record));
    return object;
}

// Calls MoveNext once and acts on the outcome: set up the next wait, or resume the waiter when the
// enumerator is done. The caller keeps its own reference and drops it afterwards.
void Coroutine::Run(Coroutine* record)
{
    ++record->refCount;
    ScriptingInvocation invocation(record->moveNext);
    invocation.object = record->enumerator;
    invocation.logInstanceID = OwnerID(record);
    const bool more = invocation.InvokeReturningBool();
    const bool raised = invocation.exception != nullptr;
    // Taken before Release, after which the record may be gone. Normally it is 2, the caller's
    // reference plus this one; 1 means the caller's was dropped during MoveNext, so the record
    // must not be touched again.
    const int count = record->refCount;
    // Holds one more reference while the record is used below.
    Release(record);
    // After an exception no new wait is set up, and a waiter is not resumed; it loses its
    // reference when this record ends.
    if (count == 1 || raised)
        return;
    if (more)
    {
        // A null owner means the coroutine was detached during MoveNext, so the yielded value is
        // ignored.
        if (record->owner != nullptr)
            ProcessCurrent(record);
        return;
    }
    if (Coroutine* waiter = record->waiter)
    {
        // Both links are cleared before the waiter runs: its next step may await something else,
        // and this record's final Release must not drop the waiter's reference a second time.
        waiter->awaited = nullptr;
        record->waiter = nullptr;
        if (waiter->owner != nullptr)
            Run(waiter);
        Release(waiter);
    }
}

void Coroutine::ProcessCurrent(Coroutine* record)
{
    ScriptingInvocation invocation(record->current);
    invocation.object = record->enumerator;
    invocation.logInstanceID = OwnerID(record);
    ScriptingObject* value = invocation.Invoke();
    // get_Current may have raised, or stopped this coroutine (destroying its owner stops it).
    if (invocation.exception != nullptr || record->owner == nullptr)
        return;
    // Yielding null waits for the next frame; the added reference belongs to that delayed call.
    if (value == nullptr)
    {
        ++record->refCount;
        Schedule(record, kNextFrameMode, 0.0f);
        return;
    }
    HandleYieldedValue(record, value);
}

// Each wait set up here owns one reference, added before Schedule because Schedule may drop it
// immediately.
void Coroutine::HandleYieldedValue(Coroutine* record, ScriptingObject* value)
{
    ScriptingClass* klass = ScriptingObjectGetClass(value);
    if (Derives(klass, EngineClass("WaitForSeconds")))
    {
        float seconds = 0.0f;
        // WaitForSeconds keeps its float as the first field, so a value of 2.5 schedules the call
        // with a delay of 2.5.
        std::memcpy(&seconds, reinterpret_cast<const char*>(value) + sizeof(KovraObject), sizeof(seconds));
        ++record->refCount;
        Schedule(record, kNextFrameMode, seconds);
        return;
    }
    if (Derives(klass, EngineClass("WaitForFixedUpdate")))
    {
        ++record->refCount;
        Schedule(record, kRunFixedFrameRate, 0.0f);
        return;
    }
    if (Derives(klass, EngineClass("WaitForEndOfFrame")))
    {
        ++record->refCount;
        Schedule(record, kEndOfFrame, -1.0f);
        return;
    }
    if (Derives(klass, IEnumeratorClass()))
    {
        // Added before the inner coroutine starts, since its first step runs script code inside
        // CreateCoroutine. The reference then belongs to the wait on inner, or to the delayed call
        // below if inner is null.
        ++record->refCount;
        Coroutine* inner = record->owner->CreateCoroutine(value, nullptr);
        if (inner != nullptr)
        {
            inner->waiter = record;
            record->awaited = inner;
            return;
        }
        Schedule(record, kNextFrameMode, 0.0f);
        return;
    }
    if (Derives(klass, EngineClass("Coroutine")))
    {
        Coroutine* other = static_cast<Coroutine*>(FirstPointerField(value));
        // Nothing is left to wait for, so the coroutine goes on within the same frame and needs no
        // extra reference.
        if (other == nullptr || other->finished != 0)
        {
            ContinueCoroutine(record->owner, record);
            return;
        }
        // There is one waiter slot. No reference is taken on this path, so the second coroutine is
        // not resumed and ends when its caller's reference goes.
        if (other->waiter != nullptr)
        {
            Log("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!", kModeLog,
                OwnerID(record));
            return;
        }
        ++record->refCount;
        other->waiter = record;
        record->awaited = other;
        return;
    }
    ScriptingClass* operationClass = EngineClass("AsyncOperation");
    if (Derives(klass, operationClass) && FirstPointerField(value) != nullptr)
    {
        AsyncOperation* operation = static_cast<AsyncOperation*>(FirstPointerField(value));
        ++record->refCount;
        // An operation already done, or one whose callback slot is taken, turns into a one-frame
        // wait with the reference added above.
        if (operation->IsDone())
        {
            Schedule(record, kNextFrameMode, 0.0f);
            return;
        }
        if (operation->HasCompletionCallback())
        {
            Log("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.",
                kModeError, OwnerID(record));
            Schedule(record, kNextFrameMode, 0.0f);
            return;
        }
        operation->SetCompletionCallback(&ContinueCoroutine, record->owner, record, &Coroutine::Release);
        if (record->operation != nullptr)
            record->operation->Release();
        record->operation = operation;
        operation->Retain();
        return;
    }
    // Values of any other kind are treated like a yielded null.
    ++record->refCount;
    Schedule(record, kNextFrameMode, 0.0f);
}

void Coroutine::ContinueCoroutine(Object* behaviour, void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    // A detached record has no owner and must not run again. The wait's reference is not dropped
    // here but by the Release registered beside this callback.
    if (record->owner == nullptr || record->owner != behaviour)
    {
        Log("Coroutine continue failure", kModeError, behaviour != nullptr ? behaviour->GetInstanceID() : 0);
        return;
    }
    Run(record);
}

// Drops one reference; at zero it breaks the links to other records, the list and the operation
// before the memory can go.
void Coroutine::Release(void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    if (--record->refCount > 0)
        return;
    record->finished = 1;
    // The waiter is released, not run. If A waits on B and B on C, ending C this way drops B's
    // wait reference, and if that was B's last, A's in turn.
    if (Coroutine* waiter = record->waiter)
    {
        record->waiter = nullptr;
        waiter->awaited = nullptr;
        Release(waiter);
    }
    if (record->awaited != nullptr)
    {
        // Clears the back link so that the awaited coroutine does not resume this ended record
        // when it finishes.
        record->awaited->waiter = nullptr;
        record->awaited = nullptr;
    }
    record->links.Unlink();
    if (AsyncOperation* operation = record->operation)
    {
        record->operation = nullptr;
        // The callback carries this record as its user data, so it is removed before the operation
        // is let go.
        operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    if (record->enumeratorHandle != 0)
        ScriptingGCHandleFree(record->enumeratorHandle);
    record->enumeratorHandle = 0;
    record->enumerator = nullptr;
    if (record->heldByManagedObject == 0)
        FreeRecord(record);
}

// With no references left the record is a finished shell and is freed now. Otherwise only the flag
// is cleared, and the last Release frees it.
void Coroutine::ReleaseFromManaged(Coroutine* record)
{
    if (record == nullptr || record->heldByManagedObject == 0)
        return;
    if (record->refCount == 0)
    {
        if (record->links.IsInList())
        {
            ErrorString("coroutine->IsInList()");
            record->links.Unlink();
        }
        FreeRecord(record);
        return;
    }
    record->heldByManagedObject = 0;
    s_HeldRecords.erase(record);
}

void Coroutine::ReleaseFromManagedOnAnyThread(Coroutine* record)
{
    if (record == nullptr)
        return;
    // The held set belongs to the main thread, so other threads read just the atomic generation
    // and leave the lookup to the queued call.
    if (CurrentThreadIsMainThread())
    {
        if (s_HeldRecords.count(record) != 0)
            ReleaseFromManaged(record);
        return;
    }
    // Without the engine's queue (shut down) the record is freed with the runtime.
    if (MainThreadCallQueue* queue = GetMainThreadCallQueue())
        queue->Enqueue(PALVO_NEW(QueuedCoroutineRelease, kMemMessageLoop, record, s_HeldGeneration.load()));
}

void FreeCoroutinesHeldAtShutdown()
{
    // Iterates over a copy because FreeRecord erases from the set.
    for (Coroutine* record : std::unordered_set<Coroutine*>(s_HeldRecords))
    {
        if (record->refCount != 0)
        {
            // Still waiting: its last release frees it.
            record->heldByManagedObject = 0;
            continue;
        }
        record->links.Unlink();
        FreeRecord(record);
    }
    s_HeldRecords.clear();
    s_HeldGeneration.fetch_add(1);
}

// Stops a record without cancelling delayed calls, which the callers do first. A coroutine it was
// awaiting keeps running; only the link between them is cut.
void Coroutine::Detach(Coroutine* record)
{
    record->links.Unlink();
    record->owner = nullptr;
    if (Coroutine* awaited = record->awaited)
    {
        awaited->waiter = nullptr;
        record->awaited = nullptr;
        // This wait has no delayed call whose clean-up would drop its reference, so it is dropped
        // here.
        Release(record);
    }
    else if (record->operation != nullptr)
        Release(record);
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    ContinuationMatch match{ContinuationMatch::kByName, name, nullptr, nullptr};
    CancelContinuations(*this, match);
    // Only the oldest match still in the list is detached, even if several coroutines run the same
    // method.
    if (Coroutine* record = FindOldest(m_Coroutines, [name](Coroutine* c) { return MethodNameIs(c, name); }))
        Coroutine::Detach(record);
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObject* enumerator)
{
    if (enumerator == nullptr)
        return;
    ContinuationMatch match{ContinuationMatch::kByEnumerator, nullptr, enumerator, nullptr};
    CancelContinuations(*this, match);
    if (Coroutine* record = FindOldest(m_Coroutines, [enumerator](Coroutine* c) { return c->enumerator == enumerator; }))
        Coroutine::Detach(record);
}

void MonoBehaviour::StopCoroutineRecord(Coroutine* record)
{
    if (record == nullptr)
        return;
    ContinuationMatch match{ContinuationMatch::kByRecord, nullptr, nullptr, record};
    CancelContinuations(*this, match);
    Coroutine::Detach(record);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.IsEmptyHead())
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerInstance())
        calls->CancelCallsOfObject(GetInstanceID(), &Coroutine::ContinueCoroutine, nullptr);
    // Detach unlinks before it does anything else, so each pass shortens the list. The head is
    // read afresh because a release can unlink further records.
    while (!m_Coroutines.IsEmptyHead())
        Coroutine::Detach(Coroutine::FromLinks(m_Coroutines.next));
}
