/*
 * Ties a player to the director through m_Binding, which Play fills and Stop clears. Play drops
 * any earlier binding, then sets the new one's clock mode and update kind before registering it;
 * the time accessors work on that same binding. For evaluation, the director hands the static
 * callback a batch of records, each naming its own player and root.
 */
#include "Runtime/Director/DirectorPlayer.h"

void DirectorPlayer::CleanupBeforeDestroy()
{
    // GetIfCreated keeps a player's destruction from starting a new director after teardown.
    if (DirectorManager* manager = DirectorManager::GetIfCreated())
        manager->RemovePlayer(this);
    Stop();
    Behaviour::CleanupBeforeDestroy();
}

void DirectorPlayer::GetPlayerCallbacks(std::vector<PlayerCallback>& callbacks)
{
    callbacks.push_back(PlayerCallback{&DirectorPlayer::EvaluateProcessFrame, 2});
}

void DirectorPlayer::OnGraphTopologyChanged(PlayableFrameInfo&, Playable*, int32_t) {}

double DirectorPlayer::SetTime(double time)
{
    if (m_Binding != nullptr)
        SetBindingTime(*m_Binding, time);
    return time;
}

double DirectorPlayer::GetTime() const
{
    return m_Binding != nullptr ? m_Binding->frameInfo.time : 0.0;
}

void DirectorPlayer::Play(Playable* root, ScriptingObject* playerData)
{
    Stop();
    m_Binding = CreateDirectorBinding();
    SetTimeMode(*m_Binding, GetTimeUpdateMode());
    SelectUpdateKind();
    Bind(*m_Binding, root, this, -1, playerData);
    RegisterBinding(*m_Binding);
}

void DirectorPlayer::Stop()
{
    if (m_Binding == nullptr)
        return;
    ReleaseBinding(*m_Binding);
    m_Binding = nullptr;
}

void DirectorPlayer::SelectUpdateKind()
{
    if (m_Binding != nullptr)
        SetUpdateKind(*m_Binding, 2);
}

void DirectorPlayer::EvaluateProcessFrame(std::vector<EvaluateRecord>& records)
{
    for (EvaluateRecord& record : records)
    {
        // The null parent makes Traverse treat the record's playable as a root.
        GraphVisitor visitor = MakeEvaluationVisitor();
        Traverse(visitor, record.binding->frameInfo, record.root, nullptr, record.player, record.outputPort, 0, 1.0f);
    }
}
