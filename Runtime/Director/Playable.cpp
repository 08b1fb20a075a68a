#include "Runtime/Director/Playable.h"

#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

Playable::Playable(ScriptingObject* managed) : m_Managed(managed)
{
    m_Outputs.push_back(Output{0, nullptr});
    const ScriptingHooks* hooks = GetScriptingHooks();
    if (managed != nullptr && hooks != nullptr && hooks->gcHandleNewPinned != nullptr)
        m_Handle = hooks->gcHandleNewPinned(managed);
    m_ReleaseLink.next = nullptr;
    m_ReleaseLink.playable = this;
}

Playable::~Playable()
{
    const ScriptingHooks* hooks = GetScriptingHooks();
    if (m_Handle != 0 && hooks != nullptr && hooks->gcHandleFree != nullptr)
        hooks->gcHandleFree(m_Handle);
    m_Handle = 0;
}

// A plain node keeps no time of its own; time and play state go down to every connected input.
void Playable::SetTime(double time)
{
    for (const Input& input : m_Inputs)
        if (input.playable != nullptr)
            input.playable->SetTime(time);
}

double Playable::GetTime() const
{
    return 0.0;
}

void Playable::SetPlayState(int32_t state)
{
    m_PlayState = state;
    for (const Input& input : m_Inputs)
        if (input.playable != nullptr)
            input.playable->SetPlayState(state);
}

int32_t Playable::GetPlayState() const
{
    return m_PlayState;
}

// -1 appends with weight 1; an existing slot takes the source and keeps its weight.
bool Playable::SetInputConnection(Playable* source, int32_t index)
{
    if (index == -1)
    {
        m_Inputs.push_back(Input{1.0f, source});
        return true;
    }
    if (index < -1 || index >= GetInputCount())
        return false;
    m_Inputs[static_cast<size_t>(index)].playable = source;
    return true;
}

bool Playable::SetOutputConnection(Playable* target, int32_t index)
{
    if (index == -1)
        index = 0;
    if (index < 0 || index >= GetOutputCount())
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    Output& output = m_Outputs[static_cast<size_t>(index)];
    if (output.playable != nullptr)
    {
        ErrorString(FormatString("Cannot connect output %d, it is already connected, the tree topology will be invalid. Disconnect it first", index).c_str());
        return false;
    }
    output.playable = target;
    return true;
}

bool Playable::Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    if (target != nullptr && !target->SetInputConnection(source, targetInputPort))
        return false;
    if (source != nullptr && !source->SetOutputConnection(target, sourceOutputPort))
        return false;
    return true;
}

void Playable::Disconnect(Playable* target, int32_t inputPort)
{
    if (target == nullptr)
        return;
    if (inputPort < 0 || inputPort >= target->GetInputCount())
    {
        ErrorString(FormatString("Attempt to disconnect invalid input (%d)", inputPort).c_str());
        return;
    }
    Input& input = target->m_Inputs[static_cast<size_t>(inputPort)];
    if (input.playable != nullptr && !input.playable->m_Outputs.empty())
        input.playable->m_Outputs[0].playable = nullptr;
    input.playable = nullptr;
}

void Playable::ClearInputs(Playable* playable)
{
    if (playable == nullptr)
        return;
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
        Disconnect(playable, i);
    playable->m_Inputs.clear();
}

void Playable::SetInputWeight(Playable* playable, int32_t index, float weight)
{
    if (playable == nullptr || index < 0 || index >= playable->GetInputCount() || weight < 0.0f)
        return;
    playable->m_Inputs[static_cast<size_t>(index)].weight = weight;
}

float Playable::GetInputWeight(const Playable* playable, int32_t index)
{
    if (playable == nullptr || index < 0 || index >= playable->GetInputCount())
        return -1.0f;
    return playable->m_Inputs[static_cast<size_t>(index)].weight;
}

namespace
{
int32_t s_NextPlayableId = 0;
}

int32_t GenerateUniquePlayableId()
{
    return __atomic_add_fetch(&s_NextPlayableId, 1, __ATOMIC_SEQ_CST);
}
