/*
 * Keeps GUI events in a first-in, first-out queue of copies, held by one static manager object
 * that is created at start-up.
 */
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Core/InitCleanup.h"

namespace
{
StaticObject<GUIEventManager> s_GUIEventManager("GUIEventManager", "", kMemInput, 16, kStaticObjectCreateAtStartup);
}

void GUIEventManager::QueueEvent(const GUIEventData& event)
{
    if (event.type == GUIEventData::kTypeEmpty || event.type == kTypeIgnored)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::GetNextEvent(GUIEventData& out)
{
    if (m_Events.empty())
        return false;
    // The assignment duplicates the command text, so the pop that follows can destroy the queued
    // event without touching out.
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

void GUIEventManager::RemoveEvent(int index)
{
    if (index < 0 || index >= GetEventCount())
        return;
    // Later events move down one index, so positions taken before the call are stale.
    m_Events.erase(m_Events.begin() + index);
}

const GUIEventData* GUIEventManager::FindLastEventOfDisplay(int displayIndex) const
{
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
    {
        if (it->displayIndex == displayIndex)
            return &*it;
    }
    return nullptr;
}

GUIEventManager* GetGUIEventManagerInstance()
{
    return s_GUIEventManager.Peek();
}
