#include "Runtime/Director/DirectorManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
// The director's frame phase in the player loop.
constexpr int kDirectorHookSlot = 26;

void DestroyReleasedHook(int)
{
    DirectorManager::Get().DestroyReleasedPlayables();
}
}

DirectorManager& DirectorManager::Get()
{
    static DirectorManager manager;
    return manager;
}

Playable* DirectorManager::CreatePlayable(ScriptingObject* managed)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    if (hooks.hooks[kDirectorHookSlot] == nullptr)
        hooks.hooks[kDirectorHookSlot] = &DestroyReleasedHook;
    Playable* playable = PALVO_NEW(Playable, kMemDirector, managed);
    m_Live.push_back(playable);
    return playable;
}

void DirectorManager::DestroyPlayable(Playable* playable)
{
    if (playable == nullptr)
        return;
    Playable::ClearInputs(playable);
    // Parents forget it: their input slots stay, empty.
    for (const Playable::Output& output : playable->GetOutputs())
        if (Playable* parent = output.playable)
            for (int32_t i = 0; i < parent->GetInputCount(); ++i)
                if (parent->GetInputs()[static_cast<size_t>(i)].playable == playable)
                    Playable::Disconnect(parent, i);
    m_Live.erase(std::remove(m_Live.begin(), m_Live.end(), playable), m_Live.end());
    PALVO_DELETE(playable, kMemDirector);
}

void DirectorManager::QueueRelease(Playable* playable)
{
    if (playable != nullptr)
        m_Released.Push(&playable->GetReleaseLink());
}

void DirectorManager::DestroyReleasedPlayables()
{
    for (AtomicStackNode* node = m_Released.PopAll(); node != nullptr;)
    {
        AtomicStackNode* next = AtomicNodeLink(node);
        DestroyPlayable(static_cast<Playable::ReleaseLink*>(node)->playable);
        node = next;
    }
}

void DirectorManager::DestroyAllPlayables()
{
    DestroyReleasedPlayables();
    while (!m_Live.empty())
        DestroyPlayable(m_Live.back());
    m_Live.shrink_to_fit();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    if (hooks.hooks[kDirectorHookSlot] == &DestroyReleasedHook)
        hooks.hooks[kDirectorHookSlot] = nullptr;
}
