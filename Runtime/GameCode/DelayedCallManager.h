#pragma once

#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/GameManager.h"

// When a delayed call may run: the player loop runs the manager with one of these as the mask.
enum DelayedCallMode : int32_t
{
    kRunFixedFrameRate = 1,        // in the fixed steps; due time on the fixed clock
    kRunDynamicFrameRate = 2,      // after Update and after LateUpdate; due time on the dynamic clock
    kRunStartupFrame = 4,          // at the start of the frame
    kWaitForNextFrame = 8,         // not before the next frame
    kAfterLoadingCompleted = 16,   // when a level has finished loading
    kEndOfFrame = 32,              // at the end of the frame
    kRunOnClearAll = 64,           // when the manager is cleared, if the object still exists
};

class DelayedCallManager : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(DelayedCallManager, GlobalGameManager, 98)
    PALVO_DECLARE_TRANSFERS()

public:
    typedef void (*CallFunction)(Object* object, void* userData);
    typedef void (*CleanupFunction)(void* userData);
    typedef bool (*MatchFunction)(void* userData, void* matchData);

    struct Callback
    {
        double time;
        int32_t frame;
        float repeatRate;
        bool repeat;
        void* userData;
        CallFunction call;
        CleanupFunction cleanup;
        int32_t objectID;
        int32_t mode;
        int32_t timeStamp;
    };

    DelayedCallManager(int32_t memoryLabel, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    void CleanupBeforeDestroy() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    // The slot after the manager slots.
    virtual void Update(int modeMask);

    Callback* ScheduleCall(CallFunction call, int32_t objectID, void* userData, CleanupFunction cleanup, int mode, float delay,
                           float repeatRate);
    void CancelCalls(int32_t objectID, CallFunction call, MatchFunction match = nullptr, void* matchData = nullptr);
    void CancelCallsOfObject(int32_t objectID, CallFunction first, CallFunction second);
    bool HasDelayedCall(int32_t objectID, CallFunction call, MatchFunction match = nullptr, void* matchData = nullptr) const;

    size_t GetCallCount() const { return m_Calls.size(); }
    // The records in due-time order (for inspection).
    template<class Visitor>
    void ForEachCall(Visitor visit) const
    {
        for (const auto& entry : m_Calls)
            visit(entry.second);
    }

private:
    typedef std::multimap<double, Callback> Container;

    void Remove(Container::iterator it);
    void ClearAll();

    Container m_Calls;
    int32_t m_UpdateCounter = 0;
    Container::iterator m_Next;
};

DelayedCallManager& GetDelayedCallManager();
// Null while the manager's slot is empty.
DelayedCallManager* GetDelayedCallManagerInstance();

// Destroys the object (under the engine's destroy rules) after the delay in seconds.
void DestroyObjectDelayed(Object* object, float delay);
