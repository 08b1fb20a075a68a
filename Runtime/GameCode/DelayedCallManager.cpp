/*
 * Keeps calls that are to run later, ordered by due time, and runs the ones that are due when
 * Update is called with a matching mode. A record names its object by ID, which is resolved just
 * before the call, so a record whose object is gone only gets its clean-up. Calls and clean-ups
 * may schedule or cancel records themselves. For that reason records leave the container before
 * foreign code runs, and Update's next position is kept in a member that removals can move on.
 */
#include "Runtime/GameCode/DelayedCallManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Time/TimeManager.h"

PALVO_IMPLEMENT_CLASS(DelayedCallManager)
PALVO_IMPLEMENT_TRANSFERS(DelayedCallManager)

DelayedCallManager::DelayedCallManager(int32_t memoryLabel, ObjectCreationMode mode)
    : GlobalGameManager(memoryLabel, mode), m_Next(m_Calls.end())
{
}

DelayedCallManager::~DelayedCallManager() = default;

void DelayedCallManager::CleanupBeforeDestroy()
{
    ClearAll();
    Super::CleanupBeforeDestroy();
}

void DelayedCallManager::ClearAll()
{
    // Calls may cancel or schedule while this runs: take the records out first.
    Container calls;
    // After the swap m_Next would point into the local container, so it is reset, which also ends
    // an Update in progress. Calls scheduled from here on land in the emptied member and stay
    // there.
    calls.swap(m_Calls);
    m_Next = m_Calls.end();
    for (auto& entry : calls)
    {
        const Callback& c = entry.second;
        if ((c.mode & kRunOnClearAll) != 0)
        {
            if (Object* object = Object::IDToPointer(c.objectID))
                c.call(object, c.userData);
        }
        // The clean-up is owed whether or not the call ran, since it is the last use of the user
        // data.
        if (c.cleanup != nullptr)
            c.cleanup(c.userData);
    }
}

// The returned pointer is valid until the record is erased. A repeating record is replaced by a
// copy at each run, so its pointer ends with the first run. The due time is also the container's
// key, so changing it through the pointer does not move the record.
DelayedCallManager::Callback* DelayedCallManager::ScheduleCall(CallFunction call, int32_t objectID, void* userData,
                                                               CleanupFunction cleanup, int mode, float delay, float repeatRate)
{
    double base = 0.0;
    int32_t frame = -1;
    if (TimeManager* time = GetTimeManagerPtr())
    {
        const double fixed = time->GetFixedTime().m_CurFrameTime;
        const double dynamic = time->GetDynamicTime().m_CurFrameTime;
        const bool onFixed = (mode & kRunFixedFrameRate) != 0;
        const bool onDynamic = (mode & kRunDynamicFrameRate) != 0;
        // A call allowed on both clocks counts from the one that is behind: fixed 4.98, dynamic
        // 5.00 and a delay of 1 give a due time of 5.98.
        if (onFixed && onDynamic)
            base = std::min(fixed, dynamic);
        else if (onFixed)
            base = fixed;
        else if (onDynamic)
            base = dynamic;
        else
            base = time->GetCurTime();
        if ((mode & kWaitForNextFrame) != 0)
            frame = time->GetFrameCount() + 1;
    }
    else if ((mode & kWaitForNextFrame) != 0)
    {
        frame = 1;
    }

    Callback c;
    c.time = base + static_cast<double>(delay);
    c.frame = frame;
    c.repeatRate = repeatRate;
    c.repeat = repeatRate != 0.0f;
    c.userData = userData;
    c.call = call;
    c.cleanup = cleanup;
    c.objectID = objectID;
    c.mode = mode;
    c.timeStamp = m_UpdateCounter;
    // Equal due times keep their scheduling order: a multimap inserts after equal keys.
    return &m_Calls.emplace(c.time, c)->second;
}

// Moves Update's next position off the record before erasing it, as erasing invalidates only
// iterators to that record. The clean-up runs last, when a nested cancel can no longer find the
// record.
void DelayedCallManager::Remove(Container::iterator it)
{
    if (m_Next == it)
        ++m_Next;
    const CleanupFunction cleanup = it->second.cleanup;
    void* userData = it->second.userData;
    m_Calls.erase(it);
    if (cleanup != nullptr)
        cleanup(userData);
}

void DelayedCallManager::Update(int modeMask)
{
    double t = 0.0;
    int32_t frame = 0;
    if (TimeManager* time = GetTimeManagerPtr())
    {
        t = time->GetCurTime();
        frame = time->GetFrameCount();
    }
    // New records carry the current counter value, so one scheduled by a call during this update
    // equals the stamp and waits for a later update, even with no delay.
    const int32_t stamp = ++m_UpdateCounter;

    Container::iterator it = m_Calls.begin();
    while (it != m_Calls.end() && it->first <= t)
    {
        m_Next = std::next(it);
        Callback& c = it->second;
        if ((c.mode & modeMask) == 0 || c.timeStamp == stamp || frame < c.frame)
        {
            it = m_Next;
            continue;
        }
        Object* object = Object::IDToPointer(c.objectID);
        if (object != nullptr && c.repeat)
        {
            // The next run is inserted before the call, so the call can cancel its own repetition.
            // The next position was taken earlier: a lone record due at 1.0 with rate 0.5, met at
            // time 2.2, runs once and waits with due time 1.5.
            Callback copy = c;
            copy.time += static_cast<double>(copy.repeatRate);
            if ((copy.mode & kWaitForNextFrame) != 0)
                copy.frame = frame + 1;
            m_Calls.emplace(copy.time, copy);
            m_Calls.erase(it);
            copy.call(object, copy.userData);
        }
        else if (object != nullptr)
        {
            const Callback run = c;
            m_Calls.erase(it);
            run.call(object, run.userData);
            if (run.cleanup != nullptr)
                run.cleanup(run.userData);
        }
        else
        {
            const Callback gone = c;
            m_Calls.erase(it);
            if (gone.cleanup != nullptr)
                gone.cleanup(gone.userData);
        }
        it = m_Next;
    }
    m_Next = m_Calls.end();
}

// A null match function accepts any user data, so every record of this object and function is
// cancelled.
void DelayedCallManager::CancelCalls(int32_t objectID, CallFunction call, MatchFunction match, void* matchData)
{
    for (Container::iterator it = m_Calls.begin(); it != m_Calls.end();)
    {
        Container::iterator current = it++;
        const Callback& c = current->second;
        if (c.objectID != objectID || c.call != call)
            continue;
        if (match != nullptr && !match(c.userData, matchData))
            continue;
        // The clean-up may cancel further records: start again from a position that stays valid.
        Remove(current);
        it = m_Calls.begin();
    }
}

void DelayedCallManager::CancelCallsOfObject(int32_t objectID, CallFunction first, CallFunction second)
{
    for (Container::iterator it = m_Calls.begin(); it != m_Calls.end();)
    {
        Container::iterator current = it++;
        const Callback& c = current->second;
        if (c.objectID == objectID && (c.call == first || c.call == second))
        {
            Remove(current);
            it = m_Calls.begin();
        }
    }
}

bool DelayedCallManager::HasDelayedCall(int32_t objectID, CallFunction call, MatchFunction match, void* matchData) const
{
    for (const auto& entry : m_Calls)
    {
        const Callback& c = entry.second;
        if (c.objectID == objectID && c.call == call && (match == nullptr || match(c.userData, matchData)))
            return true;
    }
    return false;
}

DelayedCallManager* GetDelayedCallManagerInstance()
{
    Object* manager = GetManagerPtrFromContext(kDelayedCallManager);
    return manager != nullptr && manager->GetClassIDFromHeader() == DelayedCallManager::kClassID
               ? static_cast<DelayedCallManager*>(manager)
               : nullptr;
}

// Requires the manager to exist; callers that may run without it use the pointer version and test
// for null.
DelayedCallManager& GetDelayedCallManager() { return *GetDelayedCallManagerInstance(); }

namespace
{
void DestroyDelayed(Object* object, void*) { DestroyObjectImmediate(object, false); }
}

void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManagerInstance();
    if (manager == nullptr)
        return;
    // The object is stored by ID, so one destroyed earlier is simply not found when the call comes
    // due. With the clear-all flag, objects still waiting are destroyed when the manager is
    // cleared.
    manager->ScheduleCall(&DestroyDelayed, object != nullptr ? object->GetInstanceID() : 0, nullptr, nullptr,
                          kRunFixedFrameRate | kRunDynamicFrameRate | kRunOnClearAll, delay, 0.0f);
}
