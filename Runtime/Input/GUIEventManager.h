#pragma once

#include <deque>

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Input/GUIEventData.h"

// The queue through which mouse and touch events reach the immediate-mode GUI, in arrival
// order. Main thread only; the player loop empties it once per frame.
class GUIEventManager
{
public:
    static constexpr int32_t kTypeIgnored = 16;

    // Appends a copy; empty events (type 11) and type 16 are dropped.
    void QueueEvent(const GUIEventData& event);
    // False on an empty queue (the out record is left alone); else pops the oldest into it.
    bool GetNextEvent(GUIEventData& out);
    int GetEventCount() const { return static_cast<int>(m_Events.size()); }
    // 0 is the oldest; the index must be below the count.
    const GUIEventData& GetEvent(int index) const { return m_Events[static_cast<size_t>(index)]; }
    // Closes the gap: callers removing several remove from the highest position down.
    void RemoveEvent(int index);
    // The newest event of a display, or null.
    const GUIEventData* FindLastEventOfDisplay(int displayIndex) const;
    void Clear() { m_Events.clear(); }

private:
    std::deque<GUIEventData, stl_allocator<GUIEventData, kMemInput>> m_Events;
};

// Null before the engine's start-up callbacks have run.
GUIEventManager* GetGUIEventManagerInstance();
