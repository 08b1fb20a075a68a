#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/ClassReference.h"

PALVO_DECLARE_CLASS_REFERENCE(PhysicsMaterial2DReference, 62, "PhysicsMaterial2D")

// The project's 2D physics settings: world gravity, solver iterations, the solver's tuning
// values, how queries treat triggers, and which layers collide.
class Physics2DSettings : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(Physics2DSettings, GlobalGameManager, 19)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr int kLayerCount = 32;

    Physics2DSettings(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode) {}
    ~Physics2DSettings() override = default;

    // Registers the old field name and the scene-unload reset, and creates the world; clean-up
    // destroys it.
    static void InitializeClass();
    static void CleanupClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    // Gives the world its gravity and the solver its tuning values.
    void OnAfterLoad(int mode) override;

    // The solver's tuning values taken from these settings (angles in radians).
    void ApplyTuningValues() const;

    // True when layers a and b never collide; out-of-range layers log an error and answer false.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Vector2f m_Gravity{0.0f, -9.81f};
    PPtr<PhysicsMaterial2DReference> m_DefaultMaterial;
    int32_t m_VelocityIterations = 8;
    int32_t m_PositionIterations = 3;
    float m_VelocityThreshold = 1.0f;
    float m_MaxLinearCorrection = 0.2f;
    float m_MaxAngularCorrection = 8.0f;
    float m_MaxTranslationSpeed = 100.0f;
    float m_MaxRotationSpeed = 360.0f;
    float m_MinPenetrationForPenalty = 0.01f;
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;
    float m_LinearSleepTolerance = 0.01f;
    float m_AngularSleepTolerance = 2.0f;
    bool m_QueriesHitTriggers = true;
    bool m_QueriesStartInColliders = true;
    bool m_ChangeStopsCallbacks = false;
    std::vector<uint32_t> m_LayerCollisionMatrix;
};

Physics2DSettings& GetPhysics2DSettings();
// Null before the global managers are loaded.
Physics2DSettings* GetPhysics2DSettingsPtr();

template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", 0x200000);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
    {
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
        transfer.Transfer(m_QueriesStartInColliders, "m_RaycastsStartInColliders");
    }
    else
    {
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
        transfer.Transfer(m_QueriesStartInColliders, "m_QueriesStartInColliders");
    }
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
}
