#pragma once
// A node of the playable graph: its managed object (kept alive by a pinned handle while the node
// lives), play state, inputs (weight and node, empty slots kept) and outputs (exactly one, made
// with the node). Connections follow the graph's rules and report refusals to the log.
#include <cstdint>
#include <vector>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Threads/AtomicContainers.h"

class Playable
{
public:
    struct Input
    {
        float weight;
        Playable* playable;
    };
    struct Output
    {
        int32_t zero;
        Playable* playable;
    };

    // A node for the managed object (null for none): play state 1, one unconnected output.
    explicit Playable(ScriptingObject* managed);
    virtual ~Playable();

    // In this order, as the graph's subclasses override them.
    virtual void SetTime(double time);
    virtual double GetTime() const;
    virtual void SetPlayState(int32_t state);
    virtual int32_t GetPlayState() const;
    virtual bool SetInputConnection(Playable* source, int32_t index);
    virtual bool SetOutputConnection(Playable* target, int32_t index);

    ScriptingObject* GetManagedObject() const { return m_Managed; }
    const std::vector<Input>& GetInputs() const { return m_Inputs; }
    const std::vector<Output>& GetOutputs() const { return m_Outputs; }
    int32_t GetInputCount() const { return static_cast<int32_t>(m_Inputs.size()); }
    int32_t GetOutputCount() const { return static_cast<int32_t>(m_Outputs.size()); }

    // The input's connection at target, then the output's at source; false at the first refusal.
    static bool Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort);
    // The entry and its weight stay; the former input forgets its output.
    static void Disconnect(Playable* target, int32_t inputPort);
    static void ClearInputs(Playable* playable);
    // Stored only for an index in [0, count) and a weight not below 0.
    static void SetInputWeight(Playable* playable, int32_t index, float weight);
    // -1 outside [0, count).
    static float GetInputWeight(const Playable* playable, int32_t index);
    static ScriptingObject* GetManagedObject(const Playable* playable) { return playable != nullptr ? playable->m_Managed : nullptr; }

    // The director manager's queue of released nodes links them through this.
    struct ReleaseLink : AtomicStackNode
    {
        Playable* playable;
    };
    ReleaseLink& GetReleaseLink() { return m_ReleaseLink; }

private:
    ScriptingObject* m_Managed = nullptr;
    uint32_t m_Handle = 0;
    int32_t m_PlayState = 1;
    std::vector<Input> m_Inputs;
    std::vector<Output> m_Outputs;
    ReleaseLink m_ReleaseLink{};
};

// The process-wide counter of playable ids; safe from any thread, the first value is 1.
int32_t GenerateUniquePlayableId();
