#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// The wind of one tree: follows a target direction and strength with smooth transitions and
// random gusts, advances ten oscillators and fills the fifteen shader vectors.
class SpeedTreeWind
{
public:
    static constexpr int kParameterCount = 333;
    static constexpr int kVectorCount = 15;
    static constexpr int kOscillatorCount = 10;

    void SetDirectionAndStrength(float x, float y, float z, float strength);
    void Advance(bool enabled, double time);
    void SetTime(double time) { lastTime = time; }
    // Curve starting at P[n], read at strength s (0..1).
    float ReadCurve(int n, float s) const;

    float strengthResponse = 1.0f;
    float directionResponse = 1.0f;
    float anchorOffset = 0.0f;
    float anchorDistanceScale = 1.0f;
    float P[kParameterCount] = {};
    uint8_t optionA = 0;
    uint8_t optionB = 0;

    float strength = 0.0f;
    Vector3f direction{1, 0, 0};
    double lastTime = -1.0;
    uint8_t gusting = 0;
    float gust = 0.0f;
    double gustTarget = 0.0;
    double gustRiseEnd = 0.0;
    double gustFallEnd = 0.0;
    double gustStart = 0.0;
    double gustStartValue = 0.0;
    double gustHoldEnd = 0.0;

    float targetStrength = 0.0f;
    double strengthStart = 0.0;
    double strengthEnd = 0.0;
    float startStrength = 0.0f;

    Vector3f targetDirection{1, 0, 0};
    Vector3f middleDirection{1, 0, 0};
    double directionStart = 0.0;
    double directionEnd = 0.0;
    Vector3f startDirection{1, 0, 0};

    float increments[kOscillatorCount] = {};
    float oscillators[kOscillatorCount] = {};
    Vector4f vectors[kVectorCount] = {};

private:
    void UpdateGust(double time, double dt);
};

// The next number of the gusts' shared generator, in [0, 1).
float SpeedTreeWindRandom();

// A wind zone as the manager reads it: mode 0 directional (along its forward axis), 1 spherical.
struct WindZoneEntry
{
    int mode = 0;
    float radius = 1.0f;
    float strength = 1.0f;
    Vector3f position{0, 0, 0};
    Quaternionf rotation;
};

// Every tree wind and local wind, updated once per frame from the wind zones.
class SpeedTreeWindManager
{
public:
    struct TreeWind
    {
        SpeedTreeWind* wind;
        uint8_t used;
    };
    struct LocalWind
    {
        AABB area;
        SpeedTreeWind wind;
        uint8_t used;
    };

    void Update(float time);
    Vector3f GetWindZoneSum(const AABB& box, int mode) const;

    std::vector<TreeWind> treeWinds;
    std::vector<LocalWind*> localWinds;
    std::vector<WindZoneEntry> zones;
    float lastUpdateTime = 0.0f;

private:
    Vector3f m_DirectionalSum{0, 0, 0};
    float m_SumTime = -1.0f;
    bool m_SumValid = false;
};

// The wind's shader property names, in order: the fifteen vectors "_ST_WindVector" ..
// "_ST_WindFrondRipple", then "_ST_WindAnimation" and "_WindEnabled".
constexpr int kSpeedTreeWindPropertyCount = 17;
const char* GetSpeedTreeWindPropertyName(int index);
// The property id of that name (interned on first use).
int32_t GetSpeedTreeWindPropertyID(int index);
// Hashes of property sheets holding "_WindEnabled" 0 and zero vectors: every wind vector (full) or
// "_ST_WindVector", "_ST_WindGlobal" and "_ST_WindBranchAdherences" (reduced); 0 before the name
// table exists.
uint32_t GetWindlessFullPropertyHash();
uint32_t GetWindlessReducedPropertyHash();

// The process-wide manager (made at start-up, null before and after); its update runs through
// the player loop before the scripts' Update.
SpeedTreeWindManager* GetSpeedTreeWindManager();
