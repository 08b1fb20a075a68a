#pragma once
// A behaviour that plays one root playable at a time through a binding the director runs. The
// animator derives from it and plugs its own phases, callbacks and topology handling in.
#include <cstdint>
#include <vector>

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/GameCode/Behaviour.h"

class DirectorPlayer : public Behaviour
{
    PALVO_DECLARE_ABSTRACT_CLASS(DirectorPlayer, Behaviour, 320)

public:
    DirectorPlayer(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode) {}
    ~DirectorPlayer() override = default;

    // Leaves the director's lists at once, then releases the binding.
    void CleanupBeforeDestroy() override;
    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}

    // ProcessFrame traversals in phase 2.
    virtual void GetPlayerCallbacks(std::vector<PlayerCallback>& callbacks);
    virtual void OnGraphTopologyChanged(PlayableFrameInfo& info, Playable* root, int32_t outputPort);
    virtual void ReservedPlayerHook() {}
    virtual int32_t GetTimeUpdateMode() const { return 1; }
    // Sets the binding's time when playing; returns the argument.
    virtual double SetTime(double time);
    // 0 when not playing.
    virtual double GetTime() const;
    virtual void Play(Playable* root, ScriptingObject* playerData);
    virtual void Stop();
    virtual void SelectUpdateKind();

    DirectorBinding* GetBinding() const { return m_Binding; }

    // The plain player's evaluation: ProcessFrame over every record's graph.
    static void EvaluateProcessFrame(std::vector<EvaluateRecord>& records);

protected:
    DirectorBinding* m_Binding = nullptr;
};
