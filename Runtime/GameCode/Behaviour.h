#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"

// A component that can be switched on and off. While enabled on an active game object it is a
// member of whatever drives it; the subclass decides what joining means.
class Behaviour : public Palvo::Component
{
    PALVO_DECLARE_ABSTRACT_CLASS(Behaviour, Palvo::Component, 8)
    PALVO_DECLARE_TRANSFERS()

public:
    Behaviour(int32_t memoryLabel, ObjectCreationMode mode) : Component(memoryLabel, mode) {}
    ~Behaviour() override = default;

    // Creates and deletes the behaviour managers.
    static void InitializeClass();
    static void CleanupClass();

    void OnAfterLoad(int mode) override;
    void OnGameObjectDeactivated(int mode) override;

    // slots 27-29: called by the managers
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // slot 30
    virtual void SetEnabled(bool enabled);
    // slots 31, 32: join and leave the subclass's manager or list
    virtual void RegisterWithManager() = 0;
    virtual void UnregisterFromManager() = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Enabled, "m_Enabled", 257);
        transfer.Align();
    }

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_AddedToManager != 0; }
    // Joins or leaves so that the behaviour is added exactly while enabled and active.
    void UpdateEnabledState(bool active);

private:
    uint8_t m_Enabled = 1;
    uint8_t m_AddedToManager = 0;
};
