/*
 * Keeps a component's manager membership in step with its enabled flag and its game object's
 * active state. Loading and SetEnabled pass the active state to UpdateEnabledState, which
 * registers or unregisters only on a real change, so the subclass calls always come in pairs.
 */
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GameCode/BehaviourManager.h"

PALVO_IMPLEMENT_CLASS(Behaviour)
PALVO_IMPLEMENT_TRANSFERS(Behaviour)

void Behaviour::InitializeClass() { CreateBehaviourManagers(); }
void Behaviour::CleanupClass() { DestroyBehaviourManagers(); }

void Behaviour::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    Palvo::GameObject* go = GetGameObjectPtr();
    UpdateEnabledState(go != nullptr && go->IsActiveInHierarchy());
}

// Leaves the manager but keeps m_Enabled, so a later UpdateEnabledState(true) can join again.
void Behaviour::OnGameObjectDeactivated(int mode)
{
    (void)mode;
    if (m_AddedToManager == 0)
        return;
    m_AddedToManager = 0;
    UnregisterFromManager();
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    Palvo::GameObject* go = GetGameObjectPtr();
    UpdateEnabledState(go != nullptr && go->IsActiveInHierarchy());
}

// Calling this again with nothing changed does nothing.
void Behaviour::UpdateEnabledState(bool active)
{
    const bool enabled = m_Enabled != 0;
    const bool added = m_AddedToManager != 0;
    // The flag changes before the subclass call, so a subclass that re-enters sees the new state.
    if (active && enabled && !added)
    {
        m_AddedToManager = 1;
        RegisterWithManager();
    }
    else if ((!enabled || !active) && added)
    {
        m_AddedToManager = 0;
        UnregisterFromManager();
    }
}
