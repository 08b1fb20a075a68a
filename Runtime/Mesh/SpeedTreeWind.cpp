/*
 * Turns wind zones into shader vectors for trees. The player-loop hook passes the current time to
 * the manager, which sums the zones and gives the winds marked as used a direction and a strength.
 * SetDirectionAndStrength only starts a transition, dated by lastTime, and Advance then moves
 * along it, adds gusts, steps the oscillators and fills the vectors, so the setter runs first. The
 * random generator, the manager pointer, the property ids and the two cached hashes are shared by
 * the whole file, and StopWind resets all but the generator, which StartWind reseeds.
 */
#include "Runtime/Mesh/SpeedTreeWind.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// The loop's hook just before the scripts' Update.
constexpr int kWindHookSlot = 33;

// A xorshift generator with 128 bits of state. The state must not become all zero, since Next
// would then return 0 forever.
struct XorShift128
{
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ (t ^ (t >> 8));
        return w;
    }
};
XorShift128 s_Random;

// Gives the zero vector for zero input instead of dividing by zero, so opposite directions or
// zones that cancel out yield no direction rather than NaN.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0, 0, 0);
}

double Clamp01(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }

// The exponent reduces to 12g - 6, so g = 0 gives about 0.0025, 0.5 gives 0.5 and 1 gives about
// 0.9975. The ends are close to 0 and 1 but don't reach them.
double Sigmoid(double g) { return 1.0 / (1.0 + std::exp(-(6.0 * g - 6.0 * (1.0 - g)))); }

SpeedTreeWindManager* s_Manager = nullptr;

// The order matters: entry i below 15 names vectors[i], and WindlessHash relies on 16 being
// "_WindEnabled".
const char* const kWindPropertyNames[kSpeedTreeWindPropertyCount] = {
    "_ST_WindVector", "_ST_WindGlobal", "_ST_WindBranch", "_ST_WindBranchTwitch", "_ST_WindBranchWhip", "_ST_WindBranchAnchor",
    "_ST_WindBranchAdherences", "_ST_WindTurbulences", "_ST_WindLeaf1Ripple", "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch",
    "_ST_WindLeaf2Ripple", "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple", "_ST_WindAnimation", "_WindEnabled"};
// An index of -1 marks a name that hasn't been looked up yet.
FastPropertyName s_WindProperties[kSpeedTreeWindPropertyCount];
// Slot 0 holds the full hash and slot 1 the reduced one; 0 means not computed yet.
uint32_t s_WindlessHashes[2] = {0, 0};

void InitWindPropertyNames()
{
    for (int i = 0; i < kSpeedTreeWindPropertyCount; ++i)
        if (s_WindProperties[i].index == -1)
            s_WindProperties[i].Init(kWindPropertyNames[i]);
}

// Vector indices of the reduced set.
const int kReducedVectors[3] = {0, 1, 6};

uint32_t WindlessHash(bool full)
{
    uint32_t& hash = s_WindlessHashes[full ? 0 : 1];
    if (hash != 0)
        return hash;
    InitWindPropertyNames();
    // Returning before anything is cached lets a later call try again once the names have ids.
    for (const FastPropertyName& name : s_WindProperties)
        if (name.index == -1)
            return 0;
    ShaderPropertySheet* sheet = PALVO_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial);
    sheet->SetFloat(s_WindProperties[16].index, 0.0f);
    if (full)
    {
        // Stops at 15, so "_ST_WindAnimation" is left out of the sheet and doesn't take part in
        // the hash.
        for (int i = 0; i < 15; ++i)
            sheet->SetVector(s_WindProperties[i].index, Vector4f(0, 0, 0, 0));
    }
    else
    {
        for (int i : kReducedVectors)
            sheet->SetVector(s_WindProperties[i].index, Vector4f(0, 0, 0, 0));
    }
    // The hash has to be refreshed after the last value is set and before it is read.
    sheet->UpdateHash();
    hash = sheet->GetHash();
    sheet->Release();
    return hash;
}

void WindHook(int)
{
    if (s_Manager == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    s_Manager->Update(time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f);
}

void StartWind(void*)
{
    // Each start draws the same gusts.
    s_Random = XorShift128();
    InitWindPropertyNames();
    s_Manager = PALVO_NEW(SpeedTreeWindManager, kMemDefault);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // The slot is taken only when empty, so a hook that is already there stays in place.
    if (hooks.hooks[kWindHookSlot] == nullptr)
        hooks.hooks[kWindHookSlot] = &WindHook;
}

void StopWind(void*)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // Clears the slot only if it still holds this hook, so another owner's hook survives.
    if (hooks.hooks[kWindHookSlot] == &WindHook)
        hooks.hooks[kWindHookSlot] = nullptr;
    if (s_Manager != nullptr)
    {
        // Local winds are owned through this list and deleted with the manager. The SpeedTreeWind
        // objects that treeWinds points to are not deleted here.
        for (SpeedTreeWindManager::LocalWind* local : s_Manager->localWinds)
            PALVO_DELETE(local, kMemDefault);
        PALVO_DELETE(s_Manager, kMemDefault);
    }
    s_Manager = nullptr;
    // The name table goes at shutdown too: the next start looks the names up in the new one.
    for (FastPropertyName& name : s_WindProperties)
        name.index = -1;
    // The hashes were built from the old property ids, so they are dropped together with them.
    s_WindlessHashes[0] = s_WindlessHashes[1] = 0;
}
InitCleanupRegistrar s_WindRegistration(&StartWind, &StopWind, 0);
}

float SpeedTreeWindRandom()
{
    // Keeps 23 bits and scales by 2^-23. The largest result is 8388607/8388608, so 1 is never
    // returned, and each value fits a float exactly.
    return static_cast<float>(s_Random.Next() & 0x7FFFFFu) * (1.0f / 8388608.0f);
}

SpeedTreeWindManager* GetSpeedTreeWindManager() { return s_Manager; }

const char* GetSpeedTreeWindPropertyName(int index)
{
    return index >= 0 && index < kSpeedTreeWindPropertyCount ? kWindPropertyNames[index] : "";
}

int32_t GetSpeedTreeWindPropertyID(int index)
{
    if (index < 0 || index >= kSpeedTreeWindPropertyCount)
        return -1;
    InitWindPropertyNames();
    return s_WindProperties[index].index;
}

uint32_t GetWindlessFullPropertyHash() { return WindlessHash(true); }
uint32_t GetWindlessReducedPropertyHash() { return WindlessHash(false); }

// Reads a curve of ten evenly spaced samples, P[n] to P[n + 9], with linear interpolation. For s =
// 0.5 the scaled position is 4.5, giving the mean of P[n + 4] and P[n + 5].
float SpeedTreeWind::ReadCurve(int n, float s) const
{
    const float scaled = 9.0f * s;
    int i = static_cast<int>(std::floor(scaled));
    int j = i + 1;
    float f = scaled - static_cast<float>(i);
    // At s = 1 the index is already 9, and j would be 10, the first value past this curve. Both
    // indices are pinned to the last sample instead.
    if (i > 8)
    {
        i = j = 9;
        f = 0.0f;
    }
    else if (i < 0)
    {
        i = j = 0;
        f = 0.0f;
    }
    return (1.0f - f) * P[n + i] + f * P[n + j];
}

// Starts a transition from the current state to a new target; direction and strength have separate
// timings. Passing the same target again changes nothing, so it can be called every frame without
// restarting a running transition.
void SpeedTreeWind::SetDirectionAndStrength(float x, float y, float z, float newStrength)
{
    const double now = lastTime;
    const Vector3f d(x, y, z);
    if (d.x != targetDirection.x || d.y != targetDirection.y || d.z != targetDirection.z)
    {
        targetDirection = d;
        startDirection = direction;
        directionStart = now;
        // The halfway direction makes the turn go in two legs. For exactly opposite directions it
        // is the zero vector.
        middleDirection = NormalizeOrZero((direction + d) * 0.5f);
        // l is 0 for equal directions and 1 for opposite ones, so the turn takes between half and
        // all of directionResponse. A right angle gives l = 0.5 and 0.75 of the response time.
        const float l = 1.0f - (Dot(direction, d) + 1.0f) * 0.5f;
        directionEnd = now + directionResponse * l + directionResponse * 0.5f * (1.0f - l);
    }
    if (newStrength != targetStrength)
    {
        strengthStart = now;
        // The same scheme for strength: a change of 0.4 takes 0.4 + 0.5 * 0.6 = 0.7 of
        // strengthResponse.
        const float e = std::fabs(newStrength - strength);
        strengthEnd = now + strengthResponse * e + strengthResponse * 0.5f * (1.0f - e);
        startStrength = strength;
        targetStrength = newStrength;
    }
}

// Runs one gust as rise, hold and fall, using absolute end times. Advance calls it before updating
// strength, so it works with the strength of the previous step.
void SpeedTreeWind::UpdateGust(double t, double dt)
{
    // A new gust may be drawn once the last one has fallen, or while it is holding, in which case
    // it starts from the current gust value.
    if (gustFallEnd < t || (gustRiseEnd < t && t < gustHoldEnd))
    {
        const float r = SpeedTreeWindRandom();
        // With dt = 0 both sides are 0 and no gust starts. With a positive dt and P[322] = 5, the
        // test passes when r is above 0.95.
        if (dt * (1.0 - r) < P[322] * dt * 0.01)
        {
            gustStart = t;
            gustStartValue = gust;
            const float r1 = SpeedTreeWindRandom();
            // A random mix of P[323] and P[324], capped so that gust and strength together stay
            // within 1 at this moment.
            gustTarget = std::min<double>(P[323] * r1 + P[324] * (1.0f - r1), 1.0 - strength);
            const double q = strengthResponse;
            const double e = std::fabs(gustTarget - strength);
            const double u = q * e + q * 0.5 * (1.0 - e);
            const float r2 = SpeedTreeWindRandom();
            const double k = gustTarget > gust ? P[327] : P[328];
            // Lasts between u and 2u, scaled by k, which depends on whether the gust goes up or
            // down. The fall below lasts between 2u and 3u, scaled by P[328].
            gustRiseEnd = t + k * (u * r2 + 2.0 * u * (1.0 - r2));
            const float r3 = SpeedTreeWindRandom();
            gustHoldEnd = gustRiseEnd + P[325] * r3 + P[326] * (1.0f - r3);
            const float r4 = SpeedTreeWindRandom();
            gustFallEnd = gustHoldEnd + P[328] * (2.0 * u * r4 + 3.0 * u * (1.0 - r4));
        }
    }
    double value = gust;
    if (t < gustRiseEnd)
    {
        const double g = (t - gustStart) / (gustRiseEnd - gustStart);
        const double f = Sigmoid(g);
        // Past the fall's end g exceeds 1 and this can go negative; the clamp below then keeps the
        // gust at 0.
        value = gustStartValue * (1.0 - f) + gustTarget * f;
    }
    else if (t > gustHoldEnd && gustFallEnd > 0.0 && gustFallEnd > gustHoldEnd)
    {
        const double g = (t - gustHoldEnd) / (gustFallEnd - gustHoldEnd);
        const double f = 0.5 * g + 0.5 * Sigmoid(g);
        value = gustTarget * (1.0 - f);
    }
    gust = static_cast<float>(Clamp01(value));
}

// Moves the wind to time t and rewrites the vectors. When disabled it writes a resting pose and
// returns, leaving strength, direction, gust and oscillators as they were.
void SpeedTreeWind::Advance(bool enabled, double t)
{
    // lastTime is -1 until the first step, which therefore advances the oscillators by nothing
    // instead of by the whole time since start.
    const double dt = lastTime == -1.0 ? 0.0 : t - lastTime;
    lastTime = t;
    Vector4f* V = vectors;
    if (!enabled)
    {
        // Apart from V[5].w, the components saved here are ones the enabled path never computes,
        // so clearing them would lose them for good.
        const float keep5 = V[5].w;
        const Vector4f keep4 = V[4], keep6 = V[6], keep7 = V[7], keep8 = V[8], keep10 = V[10], keep11 = V[11], keep13 = V[13];
        for (Vector4f& v : vectors)
            v = Vector4f(0, 0, 0, 0);
        V[0] = Vector4f(1, 0, 0, 0);
        V[1] = Vector4f(0, 0, 1, 1);
        V[4].z = keep4.z;
        V[4].w = keep4.w;
        V[5].w = keep5;
        V[6].w = keep6.w;
        V[7].z = keep7.z;
        V[7].w = keep7.w;
        V[8] = Vector4f(0, 0, 1, keep8.w);
        V[10].w = keep10.w;
        V[11] = Vector4f(0, 0, 1, keep11.w);
        V[13].w = keep13.w;
        V[14] = Vector4f(0, 0, 0, 1);
        return;
    }
    if (gusting)
        UpdateGust(t, dt);

    // Equal times mean no turn is pending, so the target direction applies at once and the
    // division by zero is avoided.
    const double g = directionEnd == directionStart ? 1.0 : Clamp01((t - directionStart) / (directionEnd - directionStart));
    // Averages a linear and a smoothstep ramp. For g = 0.25, h is 0.125 + 0.078 = 0.203, which is
    // about 0.41 of the way through the first leg.
    const double h = 0.5 * g + 0.5 * g * g * (3.0 - 2.0 * g);
    Vector3f blended;
    if (h < 0.5)
    {
        const float a = static_cast<float>(2.0 * h);
        blended = startDirection * (1.0f - a) + middleDirection * a;
    }
    else
    {
        const float a = static_cast<float>(2.0 * (h - 0.5));
        blended = middleDirection * (1.0f - a) + targetDirection * a;
    }
    direction = NormalizeOrZero(blended);

    const double w = strengthEnd == strengthStart ? 0.0 : Clamp01((t - strengthStart) / (strengthEnd - strengthStart));
    const double smooth = w * w * (3.0 - 2.0 * w);
    strength = static_cast<float>(targetStrength * smooth + startStrength * (1.0 - smooth));

    const float s = static_cast<float>(Clamp01(static_cast<double>(gust) + strength));
    for (int k = 0; k < kOscillatorCount; ++k)
    {
        // Oscillator k takes its speed from the curve at P[10 * k]. Adding up increments, rather
        // than multiplying speed by time, keeps the phase continuous when the strength changes.
        const double increment = dt * static_cast<double>(ReadCurve(10 * k, s));
        increments[k] = static_cast<float>(increment);
        oscillators[k] = static_cast<float>(oscillators[k] + increment);
    }

    const Vector3f a(direction.x, direction.y + anchorOffset, direction.z);
    const Vector3f an = NormalizeOrZero(a);
    const Vector3f anchor = Vector3f(P[329], P[330], P[331]) + an * (P[332] * anchorDistanceScale);
    const float anchorLength = Magnitude(anchor);
    V[5] = anchorLength > 0.0f ? Vector4f(anchor.x / anchorLength, anchor.y / anchorLength, anchor.z / anchorLength, anchorLength)
                               : Vector4f(0, 0, 0, 0);

    const float* T = oscillators;
    auto C = [this, s](int n) { return ReadCurve(n, s); };
    V[0] = Vector4f(direction.x, direction.y, direction.z, s);
    V[1] = Vector4f(T[0], C(102), P[100] != 0.0f ? 1.0f / P[100] : 1.0f, P[101]);
    V[2] = Vector4f(T[1], C(122), T[2], C(155));
    V[3] = Vector4f(P[153], P[154], P[186], P[187]);
    V[4].x = C(142);
    V[4].y = C(175);
    V[6].x = C(112);
    V[6].y = C(132) * (optionA ? P[332] : 1.0f);
    V[6].z = C(165) * (optionB ? P[332] : 1.0f);
    V[7].x = P[152];
    V[7].y = P[185];
    V[8] = Vector4f(T[3], C(188), P[243], V[8].w);
    V[9] = Vector4f(T[4], C(198), C(208), C(218));
    const float c50 = C(50), c80 = C(80);
    const float kTiny = 1.0f / 8388608.0f;
    // c50 is the speed curve of oscillator 5, whose phase sits in the same vector. A speed near
    // zero gives 0 instead of a huge quotient; V[13] does the same with oscillator 8.
    V[10] = Vector4f(C(228), c50 < kTiny ? 0.0f : 10.0f * P[238] / c50, T[5], V[10].w);
    V[11] = Vector4f(T[6], C(244), P[299], V[11].w);
    V[12] = Vector4f(T[7], C(254), C(264), C(274));
    V[13] = Vector4f(C(284), c80 < kTiny ? 0.0f : 10.0f * P[294] / c80, T[8], V[13].w);
    V[14] = Vector4f(T[9], C(300), P[310], P[311]);
}

// Adds up the zones of one mode as direction times strength, so opposing zones cancel. The box is
// ignored for mode 0.
Vector3f SpeedTreeWindManager::GetWindZoneSum(const AABB& box, int mode) const
{
    Vector3f sum(0, 0, 0);
    for (const WindZoneEntry& zone : zones)
    {
        if (zone.mode != mode)
            continue;
        if (mode == 0)
        {
            sum += NormalizeOrZero(RotateVectorByQuat(zone.rotation, Vector3f(0, 0, 1))) * zone.strength;
            continue;
        }
        const float d2 = SqrDistancePointAABB(zone.position, box);
        // Skips zones whose radius doesn't reach the box: radius 10 and a squared distance of 36
        // give 0.64 and count, while 100 gives 0 and doesn't. There is no falloff, so a zone in
        // reach adds its full strength.
        if (1.0f - d2 / (zone.radius * zone.radius) <= 0.0f)
            continue;
        const Vector3f to(box.m_Center.x, box.m_Center.y + 0.5f * box.m_Extent.y, box.m_Center.z);
        sum += NormalizeOrZero(to - zone.position) * zone.strength;
    }
    return sum;
}

namespace
{
// Splits the sum into direction and strength: (0.3, 0, 0.4) becomes (0.6, 0, 0.8) with strength
// 0.5. Without wind the old target direction is kept, so the tree calms down without turning.
void Drive(SpeedTreeWind& wind, const Vector3f& g, float time)
{
    const float length = Magnitude(g);
    if (length > 0.000001f)
        wind.SetDirectionAndStrength(g.x / length, g.y / length, g.z / length, length);
    else
        wind.SetDirectionAndStrength(wind.targetDirection.x, wind.targetDirection.y, wind.targetDirection.z, 0.0f);
    wind.Advance(true, time);
}
}

void SpeedTreeWindManager::Update(float time)
{
    // The directional sum is the same for every tree, so it is computed once per time value.
    if (!m_SumValid || m_SumTime != time)
    {
        m_DirectionalSum = GetWindZoneSum(AABB::zero, 0);
        m_SumTime = time;
        m_SumValid = true;
    }
    for (TreeWind& entry : treeWinds)
    {
        if (entry.used)
        {
            Drive(*entry.wind, m_DirectionalSum, time);
            // The mark lasts for one update; it has to be set again for the wind to be driven next
            // time.
            entry.used = 0;
        }
        else
        {
            // Keeps the clock current, so a wind that comes back into use advances by one step and
            // not by the whole idle time.
            entry.wind->SetTime(time);
        }
    }
    for (LocalWind* local : localWinds)
    {
        if (local->used)
        {
            Drive(local->wind, m_DirectionalSum + GetWindZoneSum(local->area, 1), time);
            local->used = 0;
        }
        else
        {
            local->wind.SetTime(time);
        }
    }
    lastUpdateTime = time;
}
