/*
 * Holds the 2D physics settings and pushes them into Box2D. Class set-up creates the physics world
 * and clean-up destroys it, while a level-unload callback is registered in between. Values reach
 * Box2D by two routes: gravity goes to the world in OnAfterLoad, and the rest goes to the global
 * b2_tuning through ApplyTuningValues. That method does no clamping, so CheckConsistency has to
 * run first on values that may be out of range.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <cstdio>

#include <box2d/b2_body.h>
#include <box2d/b2_common.h>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics2D/Physics2DManager.h"

PALVO_IMPLEMENT_CLASS(Physics2DSettings)
PALVO_IMPLEMENT_TRANSFERS(Physics2DSettings)

namespace Physics2DSettingsDetail
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kTuningLow = 0.0001f;
constexpr float kTuningHigh = 1000000.0f;

void ClampTo(float& value, float low, float high)
{
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
}
}

using namespace Physics2DSettingsDetail;

void Physics2DSettings::InitializeClass()
{
    RegisterRenamedField("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    GetGlobalCallbacks().didUnloadLevel.Register(&ResetEmptyWorld);
    CreatePhysics2DWorld();
}

void Physics2DSettings::CleanupClass()
{
    // Removed before the world is destroyed, so a level unload cannot call ResetEmptyWorld
    // afterwards.
    GetGlobalCallbacks().didUnloadLevel.Unregister(&ResetEmptyWorld);
    DestroyPhysics2DWorld();
}

void Physics2DSettings::ResetToDefaults()
{
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_DefaultMaterial = PPtr<PhysicsMaterial2DReference>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    // Takes effect at once through b2_tuning, whereas the gravity set above reaches an existing
    // world only in OnAfterLoad.
    ApplyTuningValues();
    // A set bit means the two layers collide, so every pair starts out colliding.
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
}

void Physics2DSettings::CheckConsistency()
{
    if (m_VelocityIterations < 1)
        m_VelocityIterations = 1;
    if (m_PositionIterations < 1)
        m_PositionIterations = 1;
    ClampTo(m_MinPenetrationForPenalty, 0.0001f, 1.0f);
    // Iterates over pointers so that ClampTo changes the members themselves rather than copies.
    for (float* value : {&m_VelocityThreshold, &m_MaxLinearCorrection, &m_MaxAngularCorrection, &m_MaxTranslationSpeed,
                         &m_MaxRotationSpeed, &m_BaumgarteScale, &m_BaumgarteTimeOfImpactScale, &m_TimeToSleep,
                         &m_LinearSleepTolerance, &m_AngularSleepTolerance})
        ClampTo(*value, kTuningLow, kTuningHigh);
}

void Physics2DSettings::OnAfterLoad(int)
{
    if (b2World* world = GetBox2DWorld())
    {
        world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
        // Sleeping bodies are not simulated and would ignore the new gravity until something woke
        // them. With zero gravity there is nothing new to react to, so they are left asleep.
        if (m_Gravity.x != 0.0f || m_Gravity.y != 0.0f)
        {
            for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
            {
                if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
                    body->SetAwake(true);
            }
        }
    }
    // Outside the world check because b2_tuning is global and does not need a world.
    ApplyTuningValues();
}

void Physics2DSettings::ApplyTuningValues() const
{
    b2TuningValues& t = b2_tuning;
    t.linearSlop = m_MinPenetrationForPenalty;
    t.velocityThreshold = m_VelocityThreshold;
    t.maxLinearCorrection = m_MaxLinearCorrection;
    // Angles are stored in degrees but Box2D works in radians: 8 degrees becomes about 0.14.
    t.maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians;
    t.maxTranslation = m_MaxTranslationSpeed;
    // The squared limits are stored separately, so they must be updated together with the plain
    // ones: 100 gives 10000.
    t.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    t.maxRotation = m_MaxRotationSpeed * kDegreesToRadians;
    t.maxRotationSquared = t.maxRotation * t.maxRotation;
    t.baumgarte = m_BaumgarteScale;
    t.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    t.timeToSleep = m_TimeToSleep;
    t.linearSleepTolerance = m_LinearSleepTolerance;
    t.angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians;
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1);
        ErrorString(message);
        return false;
    }
    // A stored matrix may be short: a missing entry lets every layer collide.
    const size_t entry = static_cast<size_t>(layerA);
    const uint32_t bits = entry < m_LayerCollisionMatrix.size() ? m_LayerCollisionMatrix[entry] : 0xFFFFFFFFu;
    // Bit layerB of entry layerA decides; the mirrored entry is not read. With entry 0 equal to
    // 0xFFFFFFFD, bit 1 is clear and the pair (0, 1) is ignored.
    return (bits & (1u << layerB)) == 0;
}

// Dereferences the manager directly, so it must already exist; code that may run without it uses
// GetPhysics2DSettingsPtr and tests for null.
Physics2DSettings& GetPhysics2DSettings()
{
    return *static_cast<Physics2DSettings*>(GetManagerByIndex(kPhysics2DSettings));
}

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return static_cast<Physics2DSettings*>(FindManagerByIndex(kPhysics2DSettings));
}
