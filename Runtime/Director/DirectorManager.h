#pragma once
// The director's owner of script playables: nodes are created and destroyed on the main thread;
// a release from any thread (a finaliser's) queues the node, and the main thread destroys what was
// queued once a frame (player-loop hook 26) and at the script host's shutdown.
#include <cstddef>
#include <vector>

#include "Runtime/Director/Playable.h"

class DirectorManager
{
public:
    static DirectorManager& Get();

    Playable* CreatePlayable(ScriptingObject* managed);
    // Disconnects every input and every output first, then frees the node.
    void DestroyPlayable(Playable* playable);
    // Any thread: the node is destroyed by the next DestroyReleasedPlayables.
    void QueueRelease(Playable* playable);
    // Main thread.
    void DestroyReleasedPlayables();
    // Main thread, before the runtime goes: the queued nodes and every node still held by script.
    void DestroyAllPlayables();
    size_t GetLivePlayableCount() const { return m_Live.size(); }

private:
    DirectorManager() = default;
    AtomicStack m_Released;
    // Main thread only.
    std::vector<Playable*> m_Live;
};
