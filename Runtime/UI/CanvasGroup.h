#pragma once

#include <cstdint>

#include "Runtime/GameCode/Behaviour.h"

class Transform;

namespace UI
{
class Canvas;

// Fades (and, for the managed UI, switches off) a whole part of a UI hierarchy: its alpha
// multiplies the alpha of every element below it.
class CanvasGroup : public Behaviour
{
    PALVO_DECLARE_CLASS(CanvasGroup, Behaviour, 225)
    PALVO_DECLARE_TRANSFERS()

public:
    CanvasGroup(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode) {}
    ~CanvasGroup() override = default;

    // The parent and children messages.
    static void InitializeClass();
    static void CleanupClass();

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Alpha, "m_Alpha");
        transfer.Transfer(m_Interactable, "m_Interactable");
        transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
        transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
        transfer.Align();
    }

    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Stored settings as they stand, for tools and tests.
    void SetStoredInteractable(bool value) { m_Interactable = value; }
    void SetStoredBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }
    void SetStoredIgnoreParentGroups(bool value) { m_IgnoreParentGroups = value; }

    // "OnCanvasGroupChanged" to the group's subtree, while its game object is active.
    void NotifyChanged();

    // The product of the enabled groups from start up to, not including, stop (or the top), times
    // outer unless a group on the way ignores parent groups.
    static float GroupAlphaBetween(Transform* start, Transform* stop, float outer);

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// The alpha a canvas's elements all take from the groups above it and its parent canvases.
float GetInheritedAlpha(const Canvas& canvas);
}  // namespace UI
